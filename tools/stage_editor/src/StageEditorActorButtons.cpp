/*
 * Connects three editor actions on a stage object to the value and text builders in
 * StageEditorActorInfo. Each action first turns the object into an SOActor and does nothing when
 * that yields null. The attribute action hands a new store to another screen and keeps the pointer
 * in actorAttributes, while the other two show a text popup.
 */
#include "actors/core/SOActor.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/ScreenStageEditor.h"
#include "stage_editor/StageEditorActorInfo.h"

void ScreenStageEditor::EditActorAttributes(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor == nullptr)
    {
        return;
    }
    // The undo point must come before the editor opens, since values in the store write straight
    // into the live actor as they are edited.
    PushUndoPoint();
    Screen* editorScreen = Screen::FindScreen("KeyValueStoreEditor");
    if (editorScreen == nullptr)
    {
        return;
    }
    // The key-value store editor edits the store in place and owns nothing, so the previous store goes
    // only once the editor has been handed the new one.
    ActorAttributeStore* previous = actorAttributes;
    ActorAttributeStore* store = StageEditorActorInfo::CreateAttributeStore(actor);
    actorAttributes = store;
    GetScreenManager().SendScreenObjectMessage(editorScreen, "KeyValueStore", store);
    delete previous;
    GetScreenManager().PushScreen(editorScreen, 0);
}

void ScreenStageEditor::ShowActorAnimationStack(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr)
    {
        String text = StageEditorActorInfo::AnimationStackText(actor);
        GetEmberlineCore().ShowPopup("Animation Stack", text.CStr(), nullptr, nullptr, nullptr);
    }
}

void ScreenStageEditor::ShowActorProps(StageObject* object)
{
    SOActor* actor = SOActor_From(object);
    if (actor != nullptr)
    {
        String text = StageEditorActorInfo::PropsText(actor);
        GetEmberlineCore().ShowPopup("Actor Props", text.CStr(), nullptr, nullptr, nullptr);
    }
}
