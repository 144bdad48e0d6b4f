#include "editors/ScreenColorPicker.h"

#include <cstdlib>
#include <cstring>

#include "cv/HighLevelRenderer.h"
#include "editors/EditorCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"

namespace
{
const char* const kSliders[4] = {"SliderRed", "SliderGreen", "SliderBlue", "SliderAlpha"};

float* Channel(Color& color, int index)
{
    float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
    return channels[index];
}

int ToByte(float value)
{
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return (int)(value * 255.0f);
}
} // namespace

ScreenColorPicker::ScreenColorPicker()
{
    SetName("ColorPicker");
}

bool ScreenColorPicker::Preload()
{
    Editor_PreloadScreen(this, 4.0f);
    return true;
}

String ScreenColorPicker::FormatHex(const Color& c)
{
    return String::Format("%.2x%.2x%.2x%.2x", ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}

String ScreenColorPicker::FormatAnswer(const Color& c)
{
    return String::Format("%.2f,%.2f,%.2f,%.2f", (double)c.r, (double)c.g, (double)c.b, (double)c.a);
}

Color ScreenColorPicker::ParseColor(const char* text)
{
    Color out = {1.0f, 1.0f, 1.0f, 1.0f};
    if (text == nullptr)
    {
        return out;
    }
    const char* part = text;
    for (int i = 0; i < 4 && part != nullptr; ++i)
    {
        const char* comma = strchr(part, ',');
        const size_t length = comma != nullptr ? (size_t)(comma - part) : strlen(part);
        if (part[0] == 0 && i > 0)
        {
            // A final comma: this part and every later one read 0.
            for (int j = i; j < 4; ++j)
            {
                *Channel(out, j) = 0.0f;
            }
            break;
        }
        if (length < 512)
        {
            char field[512];
            memcpy(field, part, length);
            field[length] = 0;
            *Channel(out, i) = (float)atof(field);
        }
        part = comma != nullptr ? comma + 1 : nullptr;
    }
    return out;
}

void ScreenColorPicker::ShowColor()
{
    if (uiSet == nullptr)
    {
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        ScreenManager::SetSliderValue(GetComp(kSliders[i]), *Channel(color, i));
    }
    UIComp* preview = GetComp("PreviewColor");
    if (preview != nullptr)
    {
        preview->color = color;
    }
    ScreenManager::SetCompText(GetComp("HexCode"), "#%s", FormatHex(color).CStr());
}

void ScreenColorPicker::Update(float)
{
    if (uiSet == nullptr)
    {
        return;
    }
    // A missing slider keeps its channel: the UI file may lack one.
    for (int i = 0; i < 4; ++i)
    {
        UIComp* slider = GetComp(kSliders[i]);
        if (slider != nullptr && slider->type == UICOMP_SLIDER)
        {
            *Channel(color, i) = ScreenManager::GetSliderValue(slider);
        }
    }
    ShowColor();
}

void ScreenColorPicker::Draw()
{
    DrawComponents();
    Editor_ResetDrawState();
}

void ScreenColorPicker::OnEnter()
{
    ShowColor();
    answer.Clear();
    cancelled = false;
}

bool ScreenColorPicker::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Editor_Is(name, "Cancel") || Editor_Is(name, "fader"))
    {
        cancelled = true;
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    if (Editor_Is(name, "Select"))
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

void ScreenColorPicker::OnBackAction()
{
    cancelled = true;
    GetScreenManager().PopScreen(this, true);
}

void ScreenColorPicker::OnLeave()
{
    if (cancelled)
    {
        return;
    }
    answer = FormatAnswer(color);
    Editor_SendToScreenBelow(replyKey.CStr(), answer.CStr());
    replyKey.Clear();
}

void ScreenColorPicker::OnScreenMessage(const char* key, const char* value)
{
    if (Editor_Is(key, "ReturnMessageKey"))
    {
        replyKey.Assign(value);
    }
    else if (Editor_Is(key, "InitialColor"))
    {
        color = ParseColor(value);
    }
}

void ScreenColorPicker::OnScreenObjectMessage(const char* key, void* object)
{
    if (!Editor_Is(key, "OpenColorPicker") || object == nullptr)
    {
        return;
    }
    const EditorColorPickerRequest* request = static_cast<const EditorColorPickerRequest*>(object);
    color = request->color;
    replyKey.Assign(request->replyKey);
    ScreenManager::SetCompText(uiSet != nullptr ? GetComp("Title") : nullptr, "%s",
                               request->title != nullptr ? request->title : "");
}
