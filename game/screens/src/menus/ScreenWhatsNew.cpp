// The what's-new screen.
#include "screens/menus/ScreenWhatsNew.h"

#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UICompTextbox.h"
#include "ui/UISet.h"

namespace
{
ScreenWhatsNew* s_screen = nullptr;

constexpr int kMaxPart = 1022;

// A part of the version id as a number: 0 when missing or absurdly long.
int PartValue(const char* start, const char* end)
{
    int length = (int)(end - start);
    if (length <= 0 || length > kMaxPart)
    {
        return 0;
    }
    String part;
    part.Assign(start, length);
    return atoi(part.CStr());
}

cv_font_t* GameFont(int size)
{
    HudGame* game = Hud::Get().GetGame();
    return game != nullptr ? game->GetFont(size) : nullptr;
}
} // namespace

ScreenWhatsNew::ScreenWhatsNew()
{
    SetName("WhatsNew");
    lines.SetCapacity(32);
}

ScreenWhatsNew::~ScreenWhatsNew()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenWhatsNew::Preload()
{
    bool loaded = LoadUISet("ui/");
    if (!loaded)
    {
        CV_Core_Log(CV_LOG_WARNING, "WhatsNew: the screen's UI file could not be loaded.");
    }
    cv_graphics_api_t* g = menus::Graphics();
    if (energyIcon == nullptr && g != nullptr && g->GetBitmapWithCacheMode != nullptr)
    {
        energyIcon = g->GetBitmapWithCacheMode("ui/gfx/energy.png", 4);
    }
    return loaded;
}

void ScreenWhatsNew::OnEnter()
{
    BuildList();
}

void ScreenWhatsNew::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenWhatsNew::OnClick(UIComp* comp)
{
    if (comp != nullptr && strcmp(comp->name.CStr(), "close") == 0)
    {
        OnBackAction();
    }
    return true;
}

String ScreenWhatsNew::HeadingOf(const char* arrayId)
{
    String heading;
    if (arrayId == nullptr)
    {
        return heading;
    }
    const char* first = strchr(arrayId, '_');
    if (first == nullptr)
    {
        heading.Assign(arrayId);
        return heading;
    }
    const char* second = strchr(first + 1, '_');
    const char* secondEnd = second != nullptr ? second : first + 1 + strlen(first + 1);
    int major = PartValue(arrayId, first);
    int minor = PartValue(first + 1, secondEnd);
    int patch = 0;
    if (second != nullptr)
    {
        const char* third = strchr(second + 1, '_');
        patch = PartValue(second + 1, third != nullptr ? third : second + 1 + strlen(second + 1));
    }
    heading = String::Format("%d.%d.%d", major, minor, patch);
    return heading;
}

void ScreenWhatsNew::BuildList()
{
    lines.Empty();
    if (uiSet != nullptr)
    {
        uiSet->RemoveDynamicComps();
    }
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase("whatsnew.xml") : nullptr;
    int arrays = database != nullptr ? database->GetNumberOfArrays() : 0;
    for (int a = 0; a < arrays; ++a)
    {
        const DMArray* array = database->GetArrayByIndex(a);
        if (array == nullptr)
        {
            continue;
        }
        WhatsNewLine heading;
        heading.text = HeadingOf(array->GetId());
        heading.heading = true;
        lines.Add(heading);
        for (int n = 0; n < array->GetNodeCount(); ++n)
        {
            const char* text = array->GetNodeValueByIndex(n, "text");
            WhatsNewLine line;
            line.text.Assign(text != nullptr ? text : "");
            lines.Add(line);
        }
        if (a + 1 < arrays)
        {
            WhatsNewLine separator;
            separator.separator = true;
            lines.Add(separator);
        }
    }

    UIComp* field = GetComp("tf");
    if (field == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float y = -0.45f;
    for (const WhatsNewLine& line : lines)
    {
        if (line.separator)
        {
            y += 0.099999994f;
            continue;
        }
        UIComp* comp = manager.CreateComponentOnTopScreen("TEXTBOX", -0.45f, y);
        if (comp == nullptr || comp->type != UICOMP_TEXTBOX)
        {
            continue;
        }
        UICompTextbox* box = static_cast<UICompTextbox*>(comp);
        box->save_to_ui_xml = false;
        box->localize = false;
        box->parent = field;
        box->position.x = -0.45f;
        box->position.y = y;
        box->textboxWidth = 500;
        float gb = line.heading ? 0.7f : 1.0f;
        box->color = {1.0f, gb, gb, 1.0f};
        if (line.heading)
        {
            box->SetText("%s", line.text.CStr());
        }
        else
        {
            box->SetText("|img src='ui/gfx/energy.png'| %s", line.text.CStr());
        }
        box->SetFont(GameFont(line.heading ? 1 : 0));
        box->UpdateLayout();
        float fieldHeight = field->height > 0.0f ? field->height : 1.0f;
        y += box->height / fieldHeight + 0.02f;
    }
}

ScreenWhatsNew* ScreenWhatsNew_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenWhatsNew();
    }
    return s_screen;
}

void ScreenWhatsNew_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
