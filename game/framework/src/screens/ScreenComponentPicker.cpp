// The UI editor's pick list and the screen that shows it over the edited screen.
#include "framework/screens/ScreenComponentPicker.h"

#include <cstring>

#include "ScreenEngine.h"
#include "UIEditorSupport.h"
#include "cv/Input.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace screens;

namespace
{
// Shows a list of components, templates or component types over the edited screen and carries out
// the chosen row. ValuePicker holds the rows, their geometry and a result that goes from kOpen to
// kAccepted or kCancelled; ScreenComponentPicker fills it in BuildList, feeds it events and acts
// on the result in Update. The mode decides both what is listed and what Apply does, so mode,
// target and reference have to be set before the screen is entered. Input only records a choice
// for the next Update, apart from the reordering with Ctrl and the arrow keys, which takes effect
// at once.
const int kKeyReturn = 13;
const int kKeyControl = 17;
const int kKeyEscape = 27;
const int kKeyUp = 38;
const int kKeyDown = 40;

ScreenComponentPicker* s_picker = nullptr;

void SetTextScale(float scale)
{
    float angle = 0.0f;
    CV_SCREENS_GFX(if (g->SetTextTransform) g->SetTextTransform(&scale, &scale, &angle));
}

void SetTextAlignment(int32_t flags)
{
    CV_SCREENS_GFX(if (g->SetTextAlign) g->SetTextAlign(&flags));
}

void Color4(const float* c, float alphaScale = 1.0f)
{
    uieditor::SetColor(c[0], c[1], c[2], c[3] * alphaScale);
}

void Square(float x, float y, float size)
{
    DrawRect(x - size * 0.5f, y - size * 0.5f, size, size);
}

bool IsPointerEvent(uint32_t type)
{
    return type == CV_EVENT_POINTER_MOVED || type == CV_EVENT_POINTER_PRESSED ||
           type == CV_EVENT_POINTER_RELEASED;
}

void DisplaySize(float* w, float* h)
{
    ScreenManager& m = GetScreenManager();
    cv_program_t* program = Framework_GetProgram();
    // Width and height come from the same source: if either program dimension is missing, both are
    // taken from the manager.
    bool known = program != nullptr && program->parameters.width > 0 && program->parameters.height > 0;
    *w = known ? (float)program->parameters.width : (float)m.width;
    *h = known ? (float)program->parameters.height : (float)m.height;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// ValuePicker.

void ValuePicker::AddEntry(const char* text, UIComp* comp, bool marked)
{
    Entry entry;
    entry.text.Assign(text != nullptr ? text : "");
    // Null in rows that stand for no component, such as the types in add mode and the no-parent
    // row, so readers of an entry have to test it.
    entry.comp = comp;
    entry.marked = marked;
    entries.Add(entry);
}

// Measures afresh at full size on each call, then shrinks a list that is too tall. With a screen
// height of 600, a margin of 10 and a list height of 1000, textScale becomes (600 - 40) / 1000 =
// 0.56, and width, height and lineHeight shrink with it. Hit tests and drawing use these fields,
// so Layout has to run before them.
void ValuePicker::Layout(float screenWidth, float screenHeight, float pointerX, float pointerY)
{
    font = uieditor::Font();
    lineHeight = uieditor::LineHeight(font);
    width = uieditor::TextWidth(font, title.CStr());
    for (const Entry& entry : entries)
    {
        float w = uieditor::TextWidth(font, entry.text.CStr());
        width = w > width ? w : width;
    }
    height = lineHeight * (float)(entries.count + 1) + titleGap;
    textScale = 1.0f;
    if (height > screenHeight - 4.0f * margin && height > 0.0f)
    {
        textScale = (screenHeight - 4.0f * margin) / height;
        width *= textScale;
        height *= textScale;
        lineHeight *= textScale;
    }
    // The right and bottom limits are applied last and win over the left and top ones. As Update
    // calls this each time, a list dragged past an edge is pulled back.
    x = x < 2.0f * margin ? 2.0f * margin : x;
    y = y < 2.0f * margin ? 2.0f * margin : y;
    if (x + width + 2.0f * margin > screenWidth)
    {
        x = screenWidth - 2.0f * margin - width;
    }
    if (y + height + 2.0f * margin > screenHeight)
    {
        y = screenHeight - 2.0f * margin - height;
    }
    titleHover = pointerX >= x - margin && pointerX <= x + margin + width && pointerY >= y - margin &&
                 pointerY <= y + margin + lineHeight;
}

bool ValuePicker::InsideFrame(float px, float py) const
{
    return px >= x - margin && px <= x + width + margin && py >= y - margin && py <= y + height + margin;
}

// Row 0 means the title or no entry, and entry i is row i + 1. With y 100, titleGap 6 and
// lineHeight 20, a pointer at 150 gives 44 / 20, cut to row 2, which is entry 1. A line height of
// zero, as before any layout, gives 0 instead of a division by zero.
int ValuePicker::RowAt(float py) const
{
    if (lineHeight <= 0.0f)
    {
        return 0;
    }
    int row = (int)((py - (y + titleGap)) / lineHeight);
    return row < 0 || row > entries.count ? 0 : row;
}

void ValuePicker::Draw()
{
    SetTextAlignment(0);
    SetTextScale(textScale);
    SetBlendMode(1);
    Color4(frameColor);
    DrawRect(x - margin, y - margin, width + 2.0f * margin, height + 2.0f * margin);
    Color4(titleBarColor);
    DrawRect(x - 2.0f * margin, y - 2.0f * margin, width + 4.0f * margin, lineHeight + 2.0f * margin);
    if (titleHover)
    {
        uieditor::SetColor(titleBarColor[0], titleBarColor[1], titleBarColor[2], 1.0f);
        DrawRect(x - 2.0f * margin, y - 2.0f * margin, width + 4.0f * margin, lineHeight + 2.0f * margin);
    }
    Color4(titleTextColor);
    uieditor::DrawText(font, x, y, title.CStr());
    for (int i = 0; i < entries.count; ++i)
    {
        Entry& entry = entries[i];
        float rowY = y + titleGap + lineHeight * (float)(i + 1);
        if (i == selected)
        {
            Color4(entryColor, 0.25f);
            DrawRect(x, rowY - 2.0f, width, lineHeight);
        }
        Color4(entry.marked ? markedColor : entryColor);
        uieditor::DrawText(font, x + 3.0f, rowY, entry.text.CStr());
        // Kept so that ScreenComponentPicker::Draw can run a line to the row; it therefore has to
        // call this method first.
        entry.drawnX = x + 3.0f;
        entry.drawnY = rowY;
    }
    SetTextScale(1.0f);
    uieditor::SetColor(1, 1, 1, 1);
}

// A true result means the event is used up. False lets ScreenComponentPicker look at the edited
// screen behind the list: a press outside the frame sets kCancelled and returns false, and the
// caller may then turn it into kAccepted for the component under the pointer.
bool ValuePicker::HandleInputEvent(const cv_event_t* event)
{
    if (result != kOpen || event == nullptr)
    {
        return false;
    }
    uint32_t type = event->type;
    float px = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float py = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    if (IsPointerEvent(type))
    {
        bool onTitle =
            px >= x - margin && px <= x + margin + width && py >= y - margin && py <= y + margin + lineHeight;
        if (dragging && type == CV_EVENT_POINTER_RELEASED)
        {
            dragging = false;
            return false;
        }
        if (dragging && type == CV_EVENT_POINTER_MOVED)
        {
            // Moves by the distance since the last event. dragStart is then set to the present
            // position, otherwise the distance already covered would be added again with each
            // move.
            x += px - dragStart[0];
            y += py - dragStart[1];
            dragStart[0] = px;
            dragStart[1] = py;
            return true;
        }
        if (onTitle && type == CV_EVENT_POINTER_PRESSED &&
            CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == CV_INPUT_MOUSE_BUTTON_LEFT)
        {
            dragging = true;
            dragStart[0] = px;
            dragStart[1] = py;
            return true;
        }
        if (onTitle && type == CV_EVENT_POINTER_MOVED)
        {
            return true;
        }
    }
    if (type == CV_EVENT_KEY_DOWN)
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        int count = entries.count;
        switch (key)
        {
        case kKeyReturn:
            // Accepting with no row selected is allowed; Update then closes the picker without
            // calling Apply.
            result = kAccepted;
            return true;
        case kKeyEscape:
            result = kCancelled;
            return true;
        case kKeyUp:
            // Adding count keeps the left side of % from going negative. With 5 entries, Up from
            // row 0 gives (0 + 5 - 1 + 5) % 5 = 4, and Down from row 4 gives 10 % 5 = 0. An empty
            // list keeps -1, which avoids a modulo by zero.
            selected = count > 0 ? (selected + count - 1 + count) % count : -1;
            return true;
        case kKeyDown:
            selected = count > 0 ? (selected + 1 + count) % count : -1;
            return true;
        default:
            return false;
        }
    }
    if (type == CV_EVENT_POINTER_PRESSED &&
        CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) != CV_INPUT_MOUSE_BUTTON_LEFT)
    {
        result = kCancelled;
        return true;
    }
    if (type != CV_EVENT_POINTER_MOVED && type != CV_EVENT_POINTER_PRESSED)
    {
        return false;
    }
    if (!InsideFrame(px, py))
    {
        selected = -1;
        if (type == CV_EVENT_POINTER_PRESSED)
        {
            result = kCancelled;
        }
        return false;
    }
    int row = RowAt(py);
    if (row >= 1)
    {
        selected = row - 1;
        if (type == CV_EVENT_POINTER_PRESSED)
        {
            result = kAccepted;
        }
    }
    else if (type == CV_EVENT_POINTER_PRESSED)
    {
        // Reached for a press inside the frame but on no entry, such as in the gap under the
        // title; a left press on the title itself has already started a drag.
        result = kCancelled;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// ScreenComponentPicker.

ScreenComponentPicker::ScreenComponentPicker()
{
    SetName("ComponentPicker");
    // Makes GetControllingPlayerCount give 0 and AcceptsPlayerInput give false for this screen.
    selectorDisabled = true;
}

// The picker lives until exit; one destroyed earlier (a test's) is made anew by the next Register.
ScreenComponentPicker::~ScreenComponentPicker()
{
    if (s_picker == this)
    {
        s_picker = nullptr;
    }
}

// Makes the one instance on the first call and returns the same one afterwards. The base
// constructor links it into the ring and takes developerTool from SetMakingDeveloperTools, so that
// switch has to be set before the first call.
ScreenComponentPicker* ScreenComponentPicker::Register()
{
    if (s_picker == nullptr)
    {
        s_picker = new ScreenComponentPicker();
    }
    return s_picker;
}

ScreenComponentPicker* ScreenComponentPicker::Find()
{
    return s_picker;
}

bool ScreenComponentPicker::Preload()
{
    visibleOnly = false;
    target = nullptr;
    reference = nullptr;
    return true;
}

void ScreenComponentPicker::OnEnter()
{
    BuildList();
}

void ScreenComponentPicker::OnLeave()
{
    GetScreenManager().editorPropertiesTarget = nullptr;
}

// Runs on entry and again after a reordering. It resets the result, the drag and the selection
// each time, so a rebuilt list is open with no row selected. An unknown mode is reported and
// leaves the list empty.
void ScreenComponentPicker::BuildList()
{
    ScreenManager& m = GetScreenManager();
    picker.result = ValuePicker::kOpen;
    picker.dragging = false;
    picker.entries.count = 0;
    picker.title = String::Format("Pick Component to '%s'", mode.CStr());
    picker.selected = -1;
    Screen* top = m.GetTopScreen();
    if (top == nullptr)
    {
        return;
    }
    UISet* set = top->uiSet;
    if (mode == "inherit")
    {
        picker.title =
            String::Format("Pick Template to inherit for '%s'", target != nullptr ? target->name.CStr() : "");
        for (int i = 0; m.templateSet != nullptr && target != nullptr && i < m.templateSet->comps.count; ++i)
        {
            UIComp* t = m.templateSet->comps[i];
            if (t->type == target->type)
            {
                picker.AddEntry(t->name.CStr(), t, t == reference);
            }
        }
    }
    else if (mode == "add")
    {
        picker.title.Assign("Add new component of type:");
        for (int type = 1; type < UICOMP_TYPE_COUNT; ++type)
        {
            picker.AddEntry(UICompTypeToString(type), nullptr, false);
        }
    }
    else if (mode == "select")
    {
        picker.title.Assign("Select Active Component:");
        for (int i = 0; set != nullptr && i < set->comps.count; ++i)
        {
            UIComp* comp = set->comps[i];
            if (!visibleOnly || comp->IsVisible())
            {
                picker.AddEntry(comp->name.CStr(), comp, comp == m.editorSelected);
            }
        }
    }
    else if (mode == "parent")
    {
        picker.title =
            String::Format("Pick new parent for '%s'", target != nullptr ? target->name.CStr() : "");
        picker.AddEntry("<NO PARENT>", nullptr, target != nullptr && target->parent == nullptr);
        for (int i = 0; set != nullptr && i < set->comps.count; ++i)
        {
            UIComp* comp = set->comps[i];
            // Only components that stand before the target in the set are offered: in the set A,
            // B, C with target B that is A alone. A parent chosen here is therefore updated before
            // its child in the loop at the end of Apply. This test comes before the visibility
            // test so that a hidden target still ends the list.
            if (comp == target)
            {
                break;
            }
            if (!visibleOnly || comp->IsVisible())
            {
                picker.AddEntry(comp->name.CStr(), comp, target != nullptr && target->parent == comp);
            }
        }
    }
    else
    {
        UI_Report(1, "Picker has unknown 'for property' '%s'.", mode.CStr());
    }
}

// Does nothing for an index outside the list. In inherit mode the template is looked up again by
// the row's text, while parent and select use the entry's component, which for the no-parent row
// is null.
void ScreenComponentPicker::Apply()
{
    ScreenManager& m = GetScreenManager();
    int index = picker.selected;
    if (index < 0 || index >= picker.entries.count)
    {
        return;
    }
    ValuePicker::Entry& entry = picker.entries[index];
    Screen* top = m.GetTopScreen();
    bool edited = top != nullptr && top->uiSet != nullptr;
    if (mode == "inherit" && edited)
    {
        const char* text = entry.text.CStr();
        if (text[0] == 0 || text[0] == ' ')
        {
            return;
        }
        UIComp* templateComp = m.GetTemplate(text);
        if (templateComp == nullptr)
        {
            UI_Report(1, "ValuePicker template '%s' not found.", text);
            return;
        }
        m.ChangeComponentInheritTemplate(target, templateComp);
    }
    else if (mode == "parent" && edited)
    {
        m.ChangeComponentParent(target, entry.comp);
    }
    else if (mode == "select")
    {
        m.editorSelected = entry.comp;
        m.SetCursorFocus(&m.pointers[0], entry.comp);
        m.pointers[0].pressedComp = entry.comp;
    }
    else if (mode == "add")
    {
        m.CreateComponentAtPosition(top, entry.text.CStr(), addPosition[0], addPosition[1]);
    }
    // A new parent or template can shift other components too, so the whole set is refreshed
    // instead of the target alone.
    if (edited)
    {
        for (UIComp* comp : top->uiSet->comps)
        {
            comp->UpdateScale();
            comp->UpdateLayout();
        }
    }
}

void ScreenComponentPicker::Update(float)
{
    ScreenManager& m = GetScreenManager();
    float w, h;
    DisplaySize(&w, &h);
    picker.Layout(w, h, m.pointers[0].x, m.pointers[0].y);
    if (picker.result == ValuePicker::kAccepted && picker.selected >= 0 &&
        picker.selected < picker.entries.count)
    {
        Apply();
        // If something Apply calls leads back to BuildList, the result is kOpen again. The new
        // list then has to stay, so the closing steps below are skipped.
        if (picker.result == ValuePicker::kOpen)
        {
            return;
        }
    }
    if (picker.result == ValuePicker::kAccepted || picker.result == ValuePicker::kCancelled)
    {
        m.LeaveScreen(this);
        inStack = false;
        m.editorSubScreens.count = 0;
        picker.dragging = false;
        picker.entries.count = 0;
        picker.result = ValuePicker::kOpen;
        m.editorPropertiesTarget = nullptr;
    }
}

void ScreenComponentPicker::Draw()
{
    ScreenManager& m = GetScreenManager();
    if (picker.result != ValuePicker::kOpen)
    {
        m.editorPropertiesTarget = nullptr;
        return;
    }
    picker.Draw();
    uieditor::SetColor(1, 1, 1, 1);
    float titleX = picker.x - 2.0f * picker.margin;
    float titleY = picker.y + picker.lineHeight * 0.5f;
    bool fromTarget = (mode == "parent" || mode == "inherit") && target != nullptr;
    if (fromTarget || mode == "add")
    {
        UIPoint from = fromTarget ? target->GetPosition()
                                  : UIPoint{m.offsetX + addPosition[0], m.offsetY + addPosition[1]};
        DrawLine(from.x, from.y, titleX, titleY);
        Square(from.x, from.y, 7);
        Square(titleX, titleY, 7);
    }
    if ((mode == "parent" || mode == "select") && picker.selected >= 0 &&
        picker.selected < picker.entries.count && picker.entries[picker.selected].comp != nullptr)
    {
        const ValuePicker::Entry& entry = picker.entries[picker.selected];
        m.editorPropertiesTarget = entry.comp;
        UIPoint at = entry.comp->GetPosition();
        // Takes back the 3 units that ValuePicker::Draw adds before the text, so that the line
        // ends at the row's left edge.
        float rowX = entry.drawnX - 3.0f, rowY = entry.drawnY + picker.lineHeight * 0.5f;
        DrawLine(at.x, at.y, rowX, rowY);
        Square(at.x, at.y, 7);
        Square(rowX, rowY, 5);
    }
}

bool ScreenComponentPicker::OnInputEvent(cv_event_t* event)
{
    ScreenManager& m = GetScreenManager();
    uint32_t type = event->type;
    if (type == CV_EVENT_KEY_DOWN && mode == "select" && m.IsKeyHeld(kKeyControl))
    {
        int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == kKeyUp || key == kKeyDown)
        {
            m.ChangeComponentZOrder(m.editorSelected, key == kKeyUp ? -1 : 1);
            // The rows follow the set's order, so a changed order needs a new list. The moved
            // component stays marked because editorSelected still points to it.
            BuildList();
            return true;
        }
    }
    if (IsPointerEvent(type))
    {
        // The manager's pointer stays where it was while the picker has the input; hover follows the events.
        m.pointers[0].x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        m.pointers[0].y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    }
    // Nothing gets past the picker, as each path returns true. Only moves and presses that the
    // list left unused go on to the component search; add mode has no rows tied to components, so
    // it stops here.
    if (picker.HandleInputEvent(event) || mode == "add" ||
        (type != CV_EVENT_POINTER_MOVED && type != CV_EVENT_POINTER_PRESSED))
    {
        return true;
    }
    Screen* top = m.GetTopScreen();
    UISet* set = top != nullptr ? top->uiSet : nullptr;
    UIPoint point{(float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
                  (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y)};
    UIComp* found = nullptr;
    // Searches from the end because DrawComponents draws the set from the start, so of two
    // overlapping components the later one normally lies on top.
    for (int i = set != nullptr ? set->comps.count - 1 : -1; i >= 0 && found == nullptr; --i)
    {
        UIComp* comp = set->comps[i];
        if (comp->IsVisible() && comp->ContainsPoint(point))
        {
            found = comp;
        }
    }
    if (found == nullptr)
    {
        return true;
    }
    // A component that has no row, such as one behind the target in parent mode, leaves the
    // selection at the -1 that the list set for a pointer outside its frame. A press there is
    // still accepted below, and Update then closes the picker without applying anything.
    for (int i = 0; i < picker.entries.count; ++i)
    {
        if (picker.entries[i].comp == found)
        {
            picker.selected = i;
        }
    }
    if (type == CV_EVENT_POINTER_PRESSED)
    {
        picker.result = ValuePicker::kAccepted;
    }
    return true;
}
