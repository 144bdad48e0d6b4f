/*
 * Shows a filterable list of strings and sends the picked one back to the screen that asked for
 * it. A request object delivered through OnScreenObjectMessage supplies the values, the current
 * value and the reply target; FillList rebuilds the list box from them, and Choose or SelectNone
 * sends the reply and closes the screen. Cancelling closes it without a reply. The request has to
 * arrive before a choice is made, since the reply key and reply screen come from it.
 */
#include "editors/ScreenEditorValueSelector.h"

#include <cstdint>
#include <cstring>

#include "cv/Input.h"
#include "cv/Core.h"
#include "editors/EditorCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

ScreenEditorValueSelector::ScreenEditorValueSelector()
{
    SetName("EditorValueSelector");
}

bool ScreenEditorValueSelector::Preload()
{
    Editor_PreloadScreen(this);
    press = EditorDoublePress();
    return true;
}

// Takes the request's fields into the selector's own members and rebuilds the list at once.
// OnEnter rebuilds it again with an empty filter, so the list is right whether the request comes
// before or after the screen is entered. A null value list leaves the selector empty instead of
// showing the values of an earlier request.
void ScreenEditorValueSelector::OnScreenObjectMessage(const char* key, void* object)
{
    if (!Editor_Is(key, "OpenValueSelector") || object == nullptr)
    {
        return;
    }
    const EditorValueSelectorRequest* request = static_cast<const EditorValueSelectorRequest*>(object);
    ScreenManager::SetCompText(uiSet != nullptr ? GetComp("Title") : nullptr, "%s",
                               request->title != nullptr ? request->title : "");
    values.Free();
    if (request->values != nullptr)
    {
        for (const String& value : *request->values)
        {
            values.Add(value);
        }
    }
    replyKey.Assign(request->replyKey);
    replyScreen = request->replyScreen;
    currentValue.Assign(request->currentValue);
    enableSelectNone = request->enableSelectNone;
    ScreenManager::SetCompVisible(uiSet != nullptr ? GetComp("SelectNone") : nullptr, enableSelectNone);
    FillList();
}

void ScreenEditorValueSelector::FillList()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
    if (list == nullptr)
    {
        return;
    }
    list->RemoveAllLines();
    for (const String& value : values)
    {
        if (Editor_MatchesFilter(value.CStr(), filter.CStr()))
        {
            list->AddLine(nullptr, "%s", value.CStr());
        }
    }
    // Each refill asks for currentValue again, not for the line that was highlighted before, so
    // changing the filter goes back to the value the request came with.
    list->SelectLineByText(currentValue.CStr());
    list->ScrollToSelectedLine();
}

void ScreenEditorValueSelector::OnEnter()
{
    filter.Assign("");
    ScreenManager::SetCompText(uiSet != nullptr ? GetComp("Filter") : nullptr, "%s", "");
    FillList();
}

void ScreenEditorValueSelector::Update(float dt)
{
    if (Editor_UpdateFilterFromBox(uiSet != nullptr ? GetComp("Filter") : nullptr, filter))
    {
        FillList();
    }
    press.Tick(dt);
}

// The reply goes out before the pop. The screen closes even when no line is selected or no reply
// screen is set; in that case nothing is sent.
void ScreenEditorValueSelector::Choose()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
    if (list != nullptr)
    {
        UIListboxLine* line = list->GetSelectedLine();
        if (line != nullptr && line->text != nullptr && replyScreen != nullptr)
        {
            CV_Core_DeveloperPrint("Sending selection message to screen %s: %s = %s", replyScreen->GetName(),
                                   replyKey.CStr(), line->text);
            GetScreenManager().SendScreenMessage(replyScreen, replyKey.CStr(), line->text);
        }
        else
        {
            CV_Core_DeveloperPrint("Failed sending selection message for line %x...",
                                   (unsigned)(uintptr_t)line);
        }
    }
    GetScreenManager().PopScreen(this, true);
}

void ScreenEditorValueSelector::SelectNone()
{
    if (replyScreen != nullptr)
    {
        CV_Core_DeveloperPrint("Sending selection message NONE to screen %s: %s = null",
                               replyScreen->GetName(), replyKey.CStr());
        // The null value tells the receiver that "none" was picked, as distinct from the text of a
        // line, so a screen that enables SelectNone has to handle null.
        GetScreenManager().SendScreenMessage(replyScreen, replyKey.CStr(), nullptr);
    }
    GetScreenManager().PopScreen(this, true);
}

void ScreenEditorValueSelector::Cancel()
{
    CV_Core_DeveloperPrint("Canceling selection...");
    GetScreenManager().PopScreen(this, true);
}

bool ScreenEditorValueSelector::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Editor_Is(name, "Select"))
    {
        Choose();
    }
    else if (Editor_Is(name, "SelectNone"))
    {
        SelectNone();
    }
    else if (Editor_Is(name, "Cancel") || Editor_Is(name, "fader"))
    {
        Cancel();
    }
    else
    {
        return false;
    }
    return true;
}

bool ScreenEditorValueSelector::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || uiSet == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    UICompListbox* list = GetComp<UICompListbox>("Values");
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        UIComp* filterBox = GetComp("Filter");
        if (filterBox != nullptr)
        {
            // A key press moves the focus to the filter box, so the user can type without clicking
            // it first. Escape (27) and Enter (13) are taken here; other keys are also passed to
            // the list.
            manager.FocusComp(filterBox);
        }
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 27)
        {
            manager.PopScreen(this, true);
        }
        else if (key == 13)
        {
            Choose();
        }
        else if (list != nullptr)
        {
            list->OnKeyDown(key);
        }
    }
    else if (event->type == CV_EVENT_POINTER_PRESSED && Editor_PressListLine(this, list, press, event))
    {
        Choose();
    }
    return true;
}

void ScreenEditorValueSelector::OnBackAction()
{
    Editor_ClickComp(this, "Cancel");
}
