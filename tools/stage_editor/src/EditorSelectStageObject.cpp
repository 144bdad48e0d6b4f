/*
 * Lets the user pick one stage object by clicking it in the view and reports the choice to the
 * screen below as a text message. Update moves the camera and refreshes the hovered object, and a
 * left press takes that object as the answer. The screen below can first send messages that set
 * the key of the answer and the prompt text. The answer has to go out before the pop, while this
 * screen is still on the stack.
 */
#include "stage_editor/EditorSelectStageObject.h"

#include <cstring>

#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "world/Camera.h"
#include "world/StageObject.h"

namespace
{
bool Is(const char* a, const char* b)
{
    return a != nullptr && strcmp(a, b) == 0;
}
} // namespace

ScreenStageEditorSelectStageObject::ScreenStageEditorSelectStageObject()
{
    // EditorSelection::UpdateHover compares the top screen's name with this string, so a change
    // here alone would stop objects from being hovered.
    SetName("StageEditorSelectStageObject");
    SOCamera* main = GetEditorMainCamera();
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
}

bool ScreenStageEditorSelectStageObject::Preload()
{
    chosen = nullptr;
    returnKey.Assign("SelectedStageObject");
    LoadUISet("editor/ui");
    return true;
}

void ScreenStageEditorSelectStageObject::OnEnter()
{
    SOCamera* main = GetEditorMainCamera();
    // The view is taken from the main camera again on entry, since that camera may have moved
    // after construction.
    camera.targetPosition = main != nullptr ? main->transform.position : Vector3{};
    for (bool& allowed : hover.typeFilter)
    {
        allowed = true;
    }
}

void ScreenStageEditorSelectStageObject::Update(float dt)
{
    camera.Update(dt);
    hover.UpdateHover();
}

void ScreenStageEditorSelectStageObject::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenStageEditorSelectStageObject::OnScreenMessage(const char* key, const char* value)
{
    if (Is(key, "ReturnMessageKey"))
    {
        returnKey.Assign(value != nullptr ? value : "");
    }
    else if (Is(key, "Message"))
    {
        UIComp* message = uiSet != nullptr ? GetComp("Message") : nullptr;
        if (message != nullptr)
        {
            ScreenManager::SetCompText(message, "%s", value != nullptr ? value : "");
        }
    }
}

String ScreenStageEditorSelectStageObject::FormatAnswer(const StageObject* object)
{
    String text;
    // Zero stands for no object, so "SelectNone" sends "0", whereas "Cancel" sends no message at
    // all.
    text.AppendFormat("%d", object != nullptr ? (int)object->GetHandle() : 0);
    return text;
}

void ScreenStageEditorSelectStageObject::SendAnswer()
{
    ScreenManager& manager = GetScreenManager();
    Screen* below = manager.PeekScreen(1);
    if (below != nullptr)
    {
        manager.SendScreenMessage(below, returnKey.CStr(), FormatAnswer(chosen).CStr());
    }
}

bool ScreenStageEditorSelectStageObject::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Is(name, "Cancel"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (Is(name, "SelectNone"))
    {
        chosen = nullptr;
        SendAnswer();
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

bool ScreenStageEditorSelectStageObject::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return false;
    }
    if (camera.OnInputEvent(event, false))
    {
        return true;
    }
    if (event->type != CV_EVENT_POINTER_PRESSED ||
        CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) != EDITOR_KEY_MOUSE_LEFT)
    {
        return false;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* under = manager.GetCursorComp();
    // A press on a known UI component must not also pick the object behind it.
    if (under != nullptr && under->type != UICOMP_UNKNOWN)
    {
        return true;
    }
    if (hover.hovered != nullptr)
    {
        chosen = hover.hovered;
        SendAnswer();
        manager.PopScreen(this, true);
    }
    // A press on empty space is consumed and leaves the screen open.
    return true;
}
