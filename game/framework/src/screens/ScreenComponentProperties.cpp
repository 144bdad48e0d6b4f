// The UI editor's property sheet.
#include "framework/screens/ScreenComponentProperties.h"

#include <cstring>

#include "ScreenEngine.h"
#include "UIEditorSupport.h"
#include "cv/Input.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"

using namespace screens;

namespace
{
// Draws a table of one component's visible properties and lets the pointer scroll it, move it or
// start editing a row. Draw calls Measure, whose row height and widths then serve GetRowRect and
// RowAt, so pointer input finds no rows until the sheet has been drawn. A press on a row goes to
// EditProperty, which asks for text or a file and passes the answer to ApplyAnswer. Row indexes
// count only listed properties, and hidden ones have none.
const int kKeyEscape = 27;
const int kRightButton = 511;
const int kShownLength = 36;

ScreenComponentProperties* s_sheet = nullptr;

bool Listed(const UIValue* value)
{
    return value != nullptr && (value->flags & UIVALUE_HIDDEN) == 0;
}

void Square(float x, float y, float size)
{
    DrawRect(x - size * 0.5f, y - size * 0.5f, size, size);
}

// Every occurrence of the pattern taken out of the text.
String RemoveAll(const String& text, const char* pattern)
{
    // The pattern must not be empty, or the loop would never move on. Text that only joins up
    // after a removal is not looked at again: taking ".wav" out of "a.w.wavav" leaves "a.wav".
    String result;
    size_t length = strlen(pattern);
    const char* s = text.CStr();
    while (*s != 0)
    {
        if (strncmp(s, pattern, length) == 0)
        {
            s += length;
            continue;
        }
        result.Append(s, 1);
        ++s;
    }
    return result;
}

bool EndsWith(const String& text, const char* suffix)
{
    size_t n = text.Length(), m = strlen(suffix);
    return n >= m && strcmp(text.CStr() + n - m, suffix) == 0;
}

// An answered value given to a component that is still there, and the component made to show it.
void ApplyAnswer(Screen* owner, UIComp* target, UIValue* value, const char* text)
{
    // The answer may come after the component is gone, so nothing is set unless the owner still
    // holds it. The value is stored first, and the steps after it rebuild what the component
    // derives from it; an emitter also has its effect set again.
    if (!uieditor::IsStillThere(owner, target))
    {
        return;
    }
    value->SetFromString(text);
    UICompEmitter* emitter = target->type == UICOMP_EMITTER ? dynamic_cast<UICompEmitter*>(target) : nullptr;
    if (emitter != nullptr)
    {
        emitter->SetFX(emitter->effect);
    }
    target->Initialize();
    target->UpdateLocalization();
    target->UpdateLayout();
}

// The files the game's picker lists for a property kind.
const char* FileWildcard(int kind, const char** folder)
{
    *folder = "";
    switch (kind)
    {
    case UIVALUE_BITMAP:
        return "*.png;*.jpg;*.tga";
    case UIVALUE_FONT:
        return "*.qfn";
    case UIVALUE_SOUND:
        return "*.wav;*.ogg;*.mp3";
    case UIVALUE_FX:
        return "*.lua";
    case UIVALUE_MODEL:
        return "*.model";
    case UIVALUE_SHADEREFFECT:
        *folder = "shaders";
        return "*.xml";
    default:
        return "*.*";
    }
}

// The description the platform's file dialog shows for a property kind; null: the text dialog.
const char* FileDescription(int kind)
{
    // The choice made here also picks the dialog: a kind with a description gets the file picker
    // in EditProperty, and any other is edited as text.
    switch (kind)
    {
    case UIVALUE_BITMAP:
        return "All";
    case UIVALUE_FONT:
        return "Tamsin/Corvid Font Files";
    case UIVALUE_SOUND:
        return "All";
    case UIVALUE_FX:
        return "FX scripts";
    case UIVALUE_MODEL:
        return "Models ";
    case UIVALUE_SHADEREFFECT:
        return "Shader effects";
    case UIVALUE_FILE:
        return "Files";
    default:
        return nullptr;
    }
}
} // namespace

ScreenComponentProperties::ScreenComponentProperties()
{
    SetName("ComponentProperties");
    selectorDisabled = true;
}

ScreenComponentProperties::~ScreenComponentProperties()
{
    if (s_sheet == this)
    {
        s_sheet = nullptr;
    }
}

ScreenComponentProperties* ScreenComponentProperties::Register()
{
    if (s_sheet == nullptr)
    {
        s_sheet = new ScreenComponentProperties();
    }
    return s_sheet;
}

ScreenComponentProperties* ScreenComponentProperties::Find()
{
    return s_sheet;
}

bool ScreenComponentProperties::Preload()
{
    comp = nullptr;
    return true;
}

void ScreenComponentProperties::OnLeave()
{
    GetScreenManager().editorPropertiesTarget = nullptr;
}

int ScreenComponentProperties::GetListedCount() const
{
    int count = 0;
    for (int i = 0; comp != nullptr && i < comp->GetNumProperties(); ++i)
    {
        count += Listed(comp->GetPropertyByIndex(i)) ? 1 : 0;
    }
    return count;
}

// Counts the index down on listed properties only. With a shown, b hidden and c shown, index 1
// falls to 0 at a, skips b and returns c. A negative index, one past the end or a null component
// gives null.
UIValue* ScreenComponentProperties::GetListed(int index) const
{
    for (int i = 0; comp != nullptr && i < comp->GetNumProperties() && index >= 0; ++i)
    {
        UIValue* value = comp->GetPropertyByIndex(i);
        if (Listed(value) && index-- == 0)
        {
            return value;
        }
    }
    return nullptr;
}

// The result is a row index for GetListed and GetRowRect, not a position among all properties; -1
// means not found.
int ScreenComponentProperties::FindListed(const char* name) const
{
    for (int i = 0, listed = GetListedCount(); name != nullptr && i < listed; ++i)
    {
        const UIValue* value = GetListed(i);
        if (value->name != nullptr && strcmp(value->name, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

// The title takes the first row, hence the + 1. With y 100, rowHeight 20 and scroll 2, row 3
// starts at 100 + 2 * 20 - 3 = 137. Rows scrolled off the top give false, and the outputs are
// written only when the result is true.
bool ScreenComponentProperties::GetRowRect(int index, float* left, float* top, float* w, float* h) const
{
    if (index < scroll || index >= GetListedCount() || rowHeight <= 0)
    {
        return false;
    }
    // A row's text stands at its top; its band starts a little above the text.
    *left = x;
    *top = y + (float)((index - scroll + 1) * rowHeight) - 3.0f;
    *w = (float)totalWidth;
    *h = (float)rowHeight;
    return true;
}

// The bottom edge is left out of the test, so a point on the border of two rows belongs to the
// lower one alone. Rows start 3 above their text, so the last 3 units of the title row already
// count as the first row.
int ScreenComponentProperties::RowAt(float px, float py) const
{
    float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f;
    for (int i = scroll, listed = GetListedCount(); i < listed && GetRowRect(i, &left, &top, &w, &h); ++i)
    {
        if (px >= left && px <= left + w && py >= top && py < top + h)
        {
            return i;
        }
    }
    return -1;
}

// Line breaks and tabs become visible escapes so that a value stays on one line. The length is
// checked after that, so each of them counts as two characters towards kShownLength.
String ScreenComponentProperties::DisplayText(const UIValue* value)
{
    if (value == nullptr)
    {
        return String();
    }
    String text = value->ToString();
    String shown;
    for (const char* s = text.CStr(); *s != 0; ++s)
    {
        if (*s == '\n')
        {
            shown.Append("\\n");
        }
        else if (*s == '\t')
        {
            shown.Append("\\t");
        }
        else
        {
            shown.Append(s, 1);
        }
    }
    if (shown.Length() > kShownLength)
    {
        String cut = String::Format("%.*s", kShownLength, shown.CStr());
        cut.Append("|#00ff00|...|#ffffff| ");
        return cut;
    }
    return shown;
}

// The output is written only on success; a path for which no relative form is found leaves it as
// it was.
bool ScreenComponentProperties::RelativeValueForFile(const char* path, int kind, String* value)
{
    String relative;
    if (!uieditor::RelativeToSearchPath(path, &relative))
    {
        return false;
    }
    *value = ValueForFile(relative.CStr(), kind);
    return true;
}

// Turns a file path into the form a property stores. "sounds/click.wav" becomes "sounds/click".
// For a shader effect the part after "shaders/ui-" counts, so "shaders/ui-glow.xml" becomes
// "glow"; if the marker comes twice, only the text between the two is used, and if it is absent
// the result is empty.
String ScreenComponentProperties::ValueForFile(const char* file, int kind)
{
    String relative(file != nullptr ? file : "");
    static const char* const kSoundEndings[] = {".wav", ".mp3", ".ogg"};
    for (const char* ending : kSoundEndings)
    {
        if (EndsWith(relative, ending))
        {
            relative = RemoveAll(relative, ending);
        }
    }
    if (kind == UIVALUE_SHADEREFFECT)
    {
        const char* marker = "shaders/ui-";
        const char* found = strstr(relative.CStr(), marker);
        if (found == nullptr)
        {
            relative.Clear();
        }
        else
        {
            const char* start = found + strlen(marker);
            const char* further = strstr(start, marker);
            String effect =
                further != nullptr ? String::Format("%.*s", (int)(further - start), start) : String(start);
            relative = RemoveAll(effect, ".xml");
        }
    }
    return relative;
}

// The columns start at fixed minimums and only widen: a name 150 wide needs 170, so nameColumn
// goes from 120 to 170 and totalWidth becomes at least 10 + 170 + 100 = 280. The height covers all
// listed rows whatever the scroll position.
void ScreenComponentProperties::Measure()
{
    rowHeight = (int)uieditor::LineHeight(font) + 2;
    nameColumn = 120;
    valueColumn = 100;
    columnGap = 10;
    int listed = GetListedCount();
    totalHeight = rowHeight * (listed + 1);
    for (int i = 0; i < listed; ++i)
    {
        UIValue* value = GetListed(i);
        int nameWidth = (int)uieditor::TextWidth(font, value->name != nullptr ? value->name : "") + 20;
        int valueWidth = (int)uieditor::TextWidth(font, DisplayText(value).CStr()) + 10;
        nameColumn = nameWidth > nameColumn ? nameWidth : nameColumn;
        valueColumn = valueWidth > valueColumn ? valueWidth : valueColumn;
    }
    totalWidth = columnGap + nameColumn + valueColumn;
    margin = 2;
}

void ScreenComponentProperties::Draw()
{
    if (comp == nullptr)
    {
        return;
    }
    // Has to come before the background and the rows, which use the sizes it sets; values may have
    // changed since the last frame.
    Measure();
    float scale = 1.0f, angle = 0.0f;
    int32_t align = 0;
    CV_SCREENS_GFX(if (g->SetTextTransform) g->SetTextTransform(&scale, &scale, &angle));
    CV_SCREENS_GFX(if (g->SetTextAlign) g->SetTextAlign(&align));
    SetBlendMode(1);
    uieditor::SetColor(1, 1, 1, 1);
    UIPoint at = comp->GetPosition();
    DrawLine(at.x, at.y, x, y);
    Square(at.x, at.y, 7);
    Square(x, y, 7);
    uieditor::SetColor(0, 0, 0, 0.6f);
    DrawRect(x - margin, y - margin, (float)(totalWidth + 2 * margin), (float)(totalHeight + 2 * margin));
    uieditor::SetColor(1, 1, 1, 1);
    String title = String::Format("Properties for '%s'", comp->name.CStr());
    uieditor::DrawText(font, x, y, title.CStr());
    int listed = GetListedCount();
    const int hovered = RowAt(lastPointer[0], lastPointer[1]);
    float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f;
    for (int i = scroll; i < listed && GetRowRect(i, &left, &top, &w, &h); ++i)
    {
        UIValue* value = GetListed(i);
        float rowY = top + 3.0f;
        bool readOnly = (value->flags & UIVALUE_READ_ONLY) != 0;
        if (readOnly)
        {
            uieditor::SetColor(0.75f, 0.75f, 0.75f, 1);
        }
        else
        {
            if (i == hovered)
            {
                uieditor::SetColor(0.5f, 0.5f, 0.5f, 0.5f);
                DrawRect(left, top, w, h);
            }
            uieditor::SetColor(1, 1, 1, 1);
        }
        String shown = DisplayText(value);
        uieditor::DrawText(font, x + 8, rowY, value->name != nullptr ? value->name : "");
        float valueX = x + (float)(nameColumn + columnGap);
        uieditor::DrawText(font, valueX, rowY, shown.CStr());
        if (value->kind == UIVALUE_COLOR && value->GetValuePointer() != nullptr)
        {
            const Color* c = (const Color*)value->GetValuePointer();
            uieditor::SetColor(c->r, c->g, c->b, c->a);
            DrawRect(valueX + uieditor::TextWidth(font, shown.CStr()) + 10, rowY, 16, 16);
        }
    }
    uieditor::SetColor(1, 1, 1, 1);
}

bool ScreenComponentProperties::OnInputEvent(cv_event_t* event)
{
    ScreenManager& m = GetScreenManager();
    uint32_t type = event->type;
    float px = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float py = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    bool pointer = type == CV_EVENT_POINTER_MOVED || type == CV_EVENT_POINTER_PRESSED ||
                   type == CV_EVENT_POINTER_RELEASED;
    bool outside = px < x || px > x + totalWidth || py < y || py > y + totalHeight;
    // Escape and a press outside close the sheet. Leaving the screen also runs OnLeave, and the
    // sub-screen list is tested first because it may already be empty.
    if ((type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == kKeyEscape) ||
        (type == CV_EVENT_POINTER_PRESSED && outside))
    {
        m.LeaveScreen(this);
        if (m.editorSubScreens.count > 0)
        {
            m.editorSubScreens.RemoveLast();
        }
        dragging = false;
        return true;
    }
    if (type == CV_EVENT_POINTER_PRESSED && rowHeight > 0)
    {
        // The row test comes before the title test because the first row's band reaches into the
        // title row. A press that hits neither does nothing.
        const int row = RowAt(px, py);
        if (row >= 0)
        {
            EditProperty(GetListed(row), CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON));
        }
        else if (py < y + (float)rowHeight)
        {
            // The title row.
            dragging = true;
        }
    }
    else if (type == CV_EVENT_MOUSE_WHEEL && rowHeight > 0)
    {
        int delta = CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA);
        // The division drops the remainder, so a delta of 240 scrolls back two rows and one below
        // 120 does nothing. With 40 listed rows, a height of 600 and rows of 20, the last start is
        // 40 - 30 = 10. For a short list that limit is negative, which is why the clamp to 0 comes
        // second.
        scroll -= delta / 120;
        int last = GetListedCount() - m.height / rowHeight;
        scroll = scroll > last ? last : scroll;
        scroll = scroll < 0 ? 0 : scroll;
    }
    else if (type == CV_EVENT_POINTER_MOVED && dragging)
    {
        // lastPointer still holds the previous pointer position here; it is updated only at the
        // end, so the difference is the latest movement.
        x += px - lastPointer[0];
        y += py - lastPointer[1];
    }
    else if (type == CV_EVENT_POINTER_RELEASED)
    {
        dragging = false;
    }
    if (pointer)
    {
        lastPointer[0] = px;
        lastPointer[1] = py;
    }
    return true;
}

void ScreenComponentProperties::EditProperty(UIValue* value, int button)
{
    if (value == nullptr || comp == nullptr || (value->flags & UIVALUE_READ_ONLY) != 0)
    {
        return;
    }
    const char* name = value->name != nullptr ? value->name : "";
    // The right button drops the description, so even a file property can be typed in as text.
    const char* description = button == kRightButton ? nullptr : FileDescription(value->kind);
    // The game's own prompt and picker answer later: the component must still be there then.
    Screen* owner = comp->ownerScreen;
    // The callbacks get their own copies of the pointers instead of reading comp, which may point
    // to another component by the time the answer comes.
    UIComp* target = comp;
    if (description == nullptr)
    {
        String title;
        // This test comes before the one for enumerations, so a property with "script" in its name
        // gets the multiline title whatever its kind.
        if (strstr(name, "script") != nullptr)
        {
            title = String::Format("EditValueMultiline: %s", name);
        }
        else if (value->kind == UIVALUE_ENUMERATION)
        {
            // The cast relies on the kind test above it. The names go into the title so that the
            // user can see which values are possible.
            const char* names = static_cast<UIValueEnumeration*>(value)->names;
            title = String::Format("EditValue: %s (%s)", name, names != nullptr ? names : "");
        }
        else
        {
            title = String::Format("EditValue: %s", name);
        }
        String current = value->ToString();
        Screens_AskText(title.CStr(), current.CStr(),
                        [owner, target, value](const char* answer)
                        { ApplyAnswer(owner, target, value, answer); });
        return;
    }
    const char* folder = "";
    const char* wildcard = FileWildcard(value->kind, &folder);
    Screens_AskFile(description, folder, wildcard,
                    [owner, target, value](const char* file)
                    { ApplyAnswer(owner, target, value, ValueForFile(file, value->kind).CStr()); });
}
