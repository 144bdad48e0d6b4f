/*
 * Edits the animation entries of an actor type directly in an array that arrives by object
 * message. The list box selection is the master: RebuildList refills the box and derives the
 * current entry pointer from the selected line. Refresh copies that entry into the widgets and
 * ApplyFields copies the widgets back, so edits have to be applied before a refresh or a change of
 * entry. Clicks that need a choice open a picker or selector, and the answer arrives later in
 * OnScreenMessage under the key given with the request. The preview plays entries by name.
 */
#include <cstdlib>
#include <cstring>

#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorType.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"

namespace
{
// Yields null when the component is missing or is not a list box, so callers test the result. The
// type check has to precede the static_cast, which verifies nothing itself.
UICompListbox* AnimList(Screen* screen)
{
    UIComp* comp = screen->GetComp("Animations");
    return comp != nullptr && comp->type == UICOMP_LISTBOX ? static_cast<UICompListbox*>(comp) : nullptr;
}

const char* NameOr(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "<none>";
}

// Hands the slot over to a new bitmap after releasing the one it held. A null bitmap just empties
// the slot.
void ReplaceBitmap(cv_bitmap_t** slot, cv_bitmap_t* bitmap)
{
    if (*slot != nullptr && *slot != bitmap)
    {
        CV_Graphics_ReleaseBitmap(*slot);
    }
    *slot = bitmap;
}
} // namespace

// Removes and deletes the first entry with this name; later entries with the same name stay. An
// unknown name leaves the list unchanged.
void ActorAnimationList_RemoveByName(Array<ActorTypeAnimation*>* list, const char* name)
{
    if (list == nullptr || name == nullptr || list->Count() == 0)
    {
        return;
    }
    for (int i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i]->name.Equals(name))
        {
            // The pointer is saved before RemoveAt because the slot no longer refers to this entry
            // afterwards. The name argument may belong to the entry being deleted, so it must not
            // be read after the delete; returning at once ensures that and also ends a loop whose
            // indexes have shifted.
            ActorTypeAnimation* entry = (*list)[i];
            list->RemoveAt(i);
            delete entry;
            return;
        }
    }
}

ScreenActorTypeAnimations::ScreenActorTypeAnimations()
{
    SetName("ActorTypeAnimations");
    preview.Init();
}

bool ScreenActorTypeAnimations::Preload()
{
    LoadUISet("editor/ui");
    selectorDisabled = true;
    // The entry and its array stay null until a "SetAnimationSet" message supplies them, which is
    // why the other methods test both pointers.
    animation = nullptr;
    actor_type = nullptr;
    animation_list = nullptr;
    return true;
}

void ScreenActorTypeAnimations::OnScreenObjectMessage(const char* key, void* object)
{
    if (key != nullptr && strcmp(key, "SetAnimationSet") == 0)
    {
        // The object is cast without any check, so the sender must pass an Array of
        // ActorTypeAnimation pointers. The array is not copied: adding, removing and editing here
        // change the sender's data.
        animation_list = static_cast<Array<ActorTypeAnimation*>*>(object);
        animation = animation_list != nullptr && animation_list->Count() > 0 ? (*animation_list)[0] : nullptr;
        UICompListbox* list = AnimList(this);
        if (list != nullptr)
        {
            list->selectedLine = 0;
        }
    }
}

void ScreenActorTypeAnimations::OnEnter()
{
    Refresh();
    preview.Create(kActorTypePreviewStage, actor_type, this);
}

void ScreenActorTypeAnimations::OnLeave()
{
    preview.Release();
    // Validation on leaving happens only for a list edited together with an actor type; without
    // one the entries are left as they are.
    if (actor_type != nullptr && animation_list != nullptr)
    {
        ActorAnimationList::ValidateAll(*animation_list);
    }
}

void ScreenActorTypeAnimations::OnBecomeTopScreen()
{
    // Undoes the pause that the "Events" click sets before it pushes the events screen.
    preview.paused = false;
}

// Gives an index usable on animation_list, or -1 if there is no list box, no array or no valid
// selection. RemoveSelectedAnimation and DuplicateAnimation index the array with it directly.
int ScreenActorTypeAnimations::GetSelectedLine()
{
    UICompListbox* list = AnimList(this);
    if (list == nullptr || animation_list == nullptr)
    {
        return -1;
    }
    int index = list->GetSelectedLineIndex();
    // The index is checked against the array and the box because the two can differ in length
    // between a change to the array and the next RebuildList. With 3 entries but 2 lines, index 2
    // gives -1.
    return index >= 0 && index < animation_list->Count() && index < list->lines.Count() ? index : -1;
}

void ScreenActorTypeAnimations::Update(float dt)
{
    preview.Update(dt);
    // Removing and duplicating act on the selected line, so both buttons are active only while
    // that line maps to an entry.
    bool valid = GetSelectedLine() >= 0;
    ScreenManager::SetCompActive(GetComp("RemoveSelectedAnimation"), valid);
    ScreenManager::SetCompActive(GetComp("DuplicateAnimation"), valid);
    if (animation != nullptr)
    {
        if (animation->skeletonAnimation != nullptr)
        {
            // A forced length applies only to entries without a skeleton animation. Resetting it
            // on every update discards a value typed earlier, and the field is hidden for as long
            // as the clip is set.
            animation->forcedLength = 0.0f;
        }
        ScreenManager::SetCompVisible(GetComp("Anim_forced_animation_length_in_seconds"),
                                      animation->skeletonAnimation == nullptr);
    }
}

void ScreenActorTypeAnimations::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenActorTypeAnimations::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Preview") && actor_type != nullptr)
    {
        preview.DrawToComponent(comp);
    }
}

// Refills the box from the array and points the current entry at the selected line again. It
// leaves the detail widgets alone, so a caller that may land on another entry needs Refresh to
// show its values.
void ScreenActorTypeAnimations::RebuildList()
{
    UICompListbox* list = AnimList(this);
    if (list == nullptr)
    {
        return;
    }
    // The selection is read before the lines are removed and written back once they exist again,
    // so refilling the box does not move it.
    int selected = list->GetSelectedLineIndex();
    list->RemoveAllLines();
    for (int i = 0; animation_list != nullptr && i < animation_list->Count(); ++i)
    {
        // The name goes through "%s" so that a percent sign in it is printed and not taken as a
        // format specifier.
        list->AddLine(nullptr, "%s", (*animation_list)[i]->name.CStr());
    }
    list->selectedLine = selected;
    animation = animation_list != nullptr && selected >= 0 && selected < animation_list->Count()
                    ? (*animation_list)[selected]
                    : nullptr;
}

// Shows the current entry in the widgets, overwriting whatever they hold. Unsaved text is lost
// unless ApplyFields ran first.
void ScreenActorTypeAnimations::Refresh()
{
    RebuildList();
    if (animation == nullptr)
    {
        // With no entry the whole detail panel is hidden, and the preview is not told to show the
        // actor type.
        ScreenManager::SetCompVisible(GetComp("AnimInfo"), false);
        return;
    }
    const Model* typeModel = actor_type != nullptr ? actor_type->model : nullptr;
    animation->Resolve(typeModel);
    ScreenManager::SetCompVisible(GetComp("AnimInfo"), true);
    ActorTypeAnimation* a = animation;
    ContentEditor_SetText(this, "AnimId", "%s", a->name.CStr());
    ContentEditor_SetText(this, "AnimCategory", "%s", a->category.CStr());
    ContentEditor_SetText(this, "AnimTags", "%s", a->tags.Format().CStr());
    ContentEditor_SetText(this, "AnimController", "%s",
                          a->controller != nullptr ? a->controller->name.CStr() : "<none>");
    ScreenManager::SetCompVisible(GetComp("ActorTypeAnimSetTemplate"), actor_type != nullptr);
    if (actor_type != nullptr)
    {
        ContentEditor_SetText(this, "ActorTypeAnimSetTemplate", "%s", actor_type->templates.CStr());
    }
    ContentEditor_SetText(this, "AnimModel", "%s", a->model != nullptr ? a->model->name.CStr() : "<none>");
    if (a->skeletonAnimation != nullptr)
    {
        // The path is shortened in a local copy, so the clip keeps its full file name:
        // "models/animations/walk.xml" is shown as ".../walk.xml".
        String shown(a->skeletonAnimation->fileName.CStr());
        shown.Replace("models/animations/", ".../");
        ContentEditor_SetText(this, "AnimSkeletonAnimation", "%s", shown.CStr());
    }
    else
    {
        ContentEditor_SetText(this, "AnimSkeletonAnimation", "<none>");
    }
    ContentEditor_SetText(this, "AnimBitmap_a", "%s", NameOr(a->bitmapSequenceA));
    ContentEditor_SetText(this, "AnimBitmap_b", "%s", NameOr(a->bitmapSequenceB));
    // Mode 0 reads as LOOP and every other value as PLAY_ONCE.
    ContentEditor_SetText(this, "AnimWrapMode", "%s", a->wrapMode == 0 ? "LOOP" : "PLAY_ONCE");
    ContentEditor_SetText(this, "Anim_playback_speed", "%.2f", (double)a->playbackSpeed);
    ContentEditor_SetText(this, "Anim_fade_in_duration", "%.2f", (double)a->fadeInDuration);
    ContentEditor_SetText(this, "Anim_fade_out_duration", "%.2f", (double)a->fadeOutDuration);
    ContentEditor_SetText(this, "Anim_forced_animation_length_in_seconds", "%.2f", (double)a->forcedLength);
    ContentEditor_SetText(this, "Anim_play_on_create_delay", "%.1f", (double)a->playOnCreateDelay);
    ScreenManager::SetChecked(GetComp("Anim_play_on_create"), a->playOnCreate);
    ScreenManager::SetChecked(GetComp("Anim_pause_at_end"), a->pauseAtEnd);
    ScreenManager::SetChecked(GetComp("Anim_start_playing_at_random_time_key"), a->randomStart);
    ScreenManager::SetChecked(GetComp("Anim_switch_model_on_animation_start"), a->switchModel);
    UIComp* groups = GetComp("AnimBoneGroups");
    if (groups != nullptr && groups->type == UICOMP_DROPDOWNLIST)
    {
        UICompDropDownList* list = static_cast<UICompDropDownList*>(groups);
        list->RemoveAllLines();
        list->AddLine("", "<ALL BONES>");
        list->SetSelectedLineIndex(0);
        // Groups come from the skeleton of the actor type's model, not from the entry's own model.
        // With no model or no skeleton the loop body never runs and only the first line remains.
        const Skeleton* skeleton = typeModel != nullptr ? typeModel->skeleton : nullptr;
        for (int i = 0; skeleton != nullptr && i < skeleton->boneGroups.Count(); ++i)
        {
            const char* groupName = skeleton->boneGroups[i]->name.CStr();
            list->AddLine(groupName, groupName);
        }
        if (!a->boneGroupId.IsEmpty())
        {
            list->SelectLineById(a->boneGroupId.CStr());
        }
    }
    preview.ShowActorType(actor_type);
}

// Writes the widgets into the current entry. It must run while the widgets still show that entry;
// after a switch without Refresh it would store one entry's values in another.
void ScreenActorTypeAnimations::ApplyFields()
{
    if (animation == nullptr)
    {
        return;
    }
    ActorTypeAnimation* a = animation;
    String text;
    if (ContentEditor_GetText(this, "AnimId", &text))
    {
        a->name.Assign(text.CStr());
    }
    if (ContentEditor_GetText(this, "AnimCategory", &text))
    {
        a->category.Assign(text.CStr());
    }
    // Tags are cleared before the text is fetched, so when ContentEditor_GetText returns false the
    // entry ends up with no tags. If the widget itself is missing, the tags are kept.
    if (GetComp("AnimTags") != nullptr)
    {
        a->tags.Clear();
        if (ContentEditor_GetText(this, "AnimTags", &text))
        {
            a->tags.Parse(text.CStr());
        }
    }
    ContentEditor_ReadFloat(this, "Anim_playback_speed", &a->playbackSpeed);
    ContentEditor_ReadFloat(this, "Anim_fade_in_duration", &a->fadeInDuration);
    ContentEditor_ReadFloat(this, "Anim_fade_out_duration", &a->fadeOutDuration);
    ContentEditor_ReadFloat(this, "Anim_forced_animation_length_in_seconds", &a->forcedLength);
    ContentEditor_ReadFloat(this, "Anim_play_on_create_delay", &a->playOnCreateDelay);
    // The presence of the first check box stands for all four; without it the flags keep their
    // values.
    if (GetComp("Anim_play_on_create") != nullptr)
    {
        a->playOnCreate = ScreenManager::IsChecked(GetComp("Anim_play_on_create"));
        a->pauseAtEnd = ScreenManager::IsChecked(GetComp("Anim_pause_at_end"));
        a->randomStart = ScreenManager::IsChecked(GetComp("Anim_start_playing_at_random_time_key"));
        a->switchModel = ScreenManager::IsChecked(GetComp("Anim_switch_model_on_animation_start"));
    }
    // Resolved again because the fields above may have changed, using the same model as in
    // Refresh.
    a->Resolve(actor_type != nullptr ? actor_type->model : nullptr);
}

// Starts the entry by name, so a renamed entry must already be stored and the preview reloaded,
// the order that Commit follows.
void ScreenActorTypeAnimations::PlaySelected()
{
    if (animation != nullptr)
    {
        preview.PlayAnimation(animation->name.CStr());
    }
}

// Stores the edits, then makes the list and preview follow them. ApplyFields comes first because
// RebuildList may move the pointer to another line, and the typed values belong to the entry that
// was current until then.
void ScreenActorTypeAnimations::Commit()
{
    bool hadEntry = animation != nullptr;
    ApplyFields();
    RebuildList();
    preview.Reload();
    // Playback restarts only if an entry was current before and after the rebuild.
    if (hadEntry && animation != nullptr)
    {
        PlaySelected();
    }
}

void ScreenActorTypeAnimations::OnEditboxInput(UIComp* comp, int character)
{
    if (comp == nullptr || comp->type != UICOMP_EDITBOX)
    {
        return;
    }
    if (Editor_IsEnterCharacter(character))
    {
        Commit();
        // The commit is done, so the box goes back to plain white; any other character marks it as
        // edited.
        comp->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
    else
    {
        ContentEditor_MarkEdited(comp);
    }
}

// Leaving an edit box commits just as Enter does, so text typed before clicking elsewhere is kept.
void ScreenActorTypeAnimations::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        Commit();
        comp->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    }
}

bool ScreenActorTypeAnimations::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    if (event->type == CV_EVENT_KEY_DOWN || event->type == CV_EVENT_CHARACTER)
    {
        // Runs on each key-down or character event, which lets a name in the list follow the
        // typing. Only key 13 goes on to the full Commit with its preview reload and restart.
        ApplyFields();
        RebuildList();
        if (event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 13)
        {
            Commit();
        }
    }
    return true;
}

// Creates an entry with an unused name, adds it to the shared array and selects it. Returns null
// when no array has been set.
ActorTypeAnimation* ScreenActorTypeAnimations::AddAnimation()
{
    if (animation_list == nullptr)
    {
        return nullptr;
    }
    ActorTypeAnimation* entry = new ActorTypeAnimation();
    entry->name.Assign("new");
    // The name is settled before the entry is added, since Find would otherwise meet the entry
    // itself and the loop would not end. "new" is used if free, otherwise "name" plus a random
    // number until one is free.
    while (ActorAnimationList::Find(*animation_list, entry->name.CStr()) != nullptr)
    {
        entry->name.AssignFormat("name%d", rand());
    }
    ActorAnimationList::Add(animation_list, entry);
    animation = entry;
    UICompListbox* list = AnimList(this);
    if (list != nullptr)
    {
        list->selectedLine = animation_list->Count() - 1;
    }
    Refresh();
    if (list != nullptr)
    {
        // Selecting by text needs the new line to be in the box, which the first Refresh brings
        // about. The second Refresh then derives the current entry from that final selection.
        list->SelectLineByText(entry->name.CStr());
        Refresh();
    }
    return entry;
}

ActorTypeAnimation* ScreenActorTypeAnimations::DuplicateAnimation()
{
    int line = GetSelectedLine();
    if (line < 0)
    {
        return nullptr;
    }
    ActorTypeAnimation* source = (*animation_list)[line];
    ActorTypeAnimation* copy = new ActorTypeAnimation();
    // CopyFrom comes first and the unique name is assigned afterwards, so that the copy does not
    // end up with the source's name.
    copy->CopyFrom(*source);
    String name = String::Format("%s_copy", source->name.CStr());
    while (ActorAnimationList::Find(*animation_list, name.CStr()) != nullptr)
    {
        // The suffix repeats until the name is free: with "walk" and "walk_copy" present, a copy
        // of "walk" becomes "walk_copy_copy".
        name.Append("_copy");
    }
    copy->name = name;
    ActorAnimationList::Add(animation_list, copy);
    animation = copy;
    UICompListbox* list = AnimList(this);
    if (list != nullptr)
    {
        list->selectedLine = animation_list->Count() - 1;
    }
    Refresh();
    if (list != nullptr)
    {
        list->SelectLineByText(copy->name.CStr());
        Refresh();
    }
    return copy;
}

void ScreenActorTypeAnimations::RemoveSelectedAnimation()
{
    // The preview is released before the entry is deleted, so it is not still playing an entry
    // that is gone.
    preview.Release();
    int line = GetSelectedLine();
    if (line >= 0)
    {
        ActorAnimationList_RemoveByName(animation_list, (*animation_list)[line]->name.CStr());
    }
    UICompListbox* list = AnimList(this);
    if (list != nullptr && animation_list != nullptr &&
        list->GetSelectedLineIndex() == animation_list->Count())
    {
        list->selectedLine = list->GetSelectedLineIndex() - 1;
    }
    // The current pointer may still refer to the deleted entry up to here. Refresh derives it
    // anew, so nothing may use it between the removal and this call.
    Refresh();
}

bool ScreenActorTypeAnimations::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    // The result is not used, so a back click still runs on to ApplyFields and stores the pending
    // edits.
    LeaveOnBackClick(name);
    if (name.Equals("Animations"))
    {
        // The box already has its new selection while this pointer still holds the old entry;
        // comparing the two shows whether the widgets are out of date.
        ActorTypeAnimation* before = animation;
        RebuildList();
        preview.Reload();
        if (animation != before)
        {
            // Needed before the ApplyFields call further down, which would otherwise write the
            // previous entry's texts into the newly selected one.
            Refresh();
        }
        PlaySelected();
    }
    if (name.Equals("AnimBoneGroups") && animation != nullptr && comp->type == UICOMP_DROPDOWNLIST)
    {
        DropDownLine* line = static_cast<UICompDropDownList*>(comp)->GetSelectedLine();
        // The bone group is stored here because ApplyFields does not read this drop-down.
        animation->boneGroupId.Assign(line != nullptr ? line->id.CStr() : "");
        PlaySelected();
    }
    // Pending edits are stored before the button acts, so a duplicate includes them and the
    // Refresh calls below do not wipe them out.
    ApplyFields();
    if (name.Equals("AddAnimation"))
    {
        AddAnimation();
    }
    else if (name.Equals("DuplicateAnimation"))
    {
        DuplicateAnimation();
    }
    else if (name.Equals("Events"))
    {
        Refresh();
        // The preview stands still behind the events screen. The three objects are sent before the
        // push, so they are delivered ahead of that screen's opening.
        preview.paused = true;
        requests.sendObjectMessage("ActorTypeAnimationEvents", "ActorType", actor_type);
        requests.sendObjectMessage("ActorTypeAnimationEvents", "Anim", animation);
        requests.sendObjectMessage("ActorTypeAnimationEvents", "AnimSet", animation_list);
        requests.pushScreen("ActorTypeAnimationEvents", 0);
    }
    else if (name.Equals("AnimSkeletonAnimation"))
    {
        // The entry's own model takes precedence over the actor type's, the same choice made when
        // a loaded clip is bound in OnScreenMessage.
        const Model* model = animation != nullptr && animation->model != nullptr ? animation->model
                             : actor_type != nullptr                             ? actor_type->model
                                                                                 : nullptr;
        String wildcard("*.*");
        if (model != nullptr && model->skeleton != nullptr)
        {
            // Files are narrowed to those starting with the skeleton's name: a skeleton called
            // "biped" gives "biped*.xml". Holding key 17 lists every XML file.
            wildcard = CV_Core_GetKeyState(17) != 0 ? String("*.xml")
                                                    : String::Format("%s*.xml", model->skeleton->name.CStr());
        }
        requests.openFilePicker("SelectedAnimation", "models/animations", wildcard.CStr(), false, true);
    }
    else if (name.Equals("ActorTypeAnimSetTemplate"))
    {
        requests.openFilePicker("SelectedAnimationTemplate", "actors/animation-sets", "*.xml", true, true);
    }
    else if (name.Equals("AnimController"))
    {
        Array<String> names;
        ActorAnimationControllerRegistry& registry = ActorAnimationControllerRegistry::Global();
        for (int i = 0; i < registry.GetCount(); ++i)
        {
            names.Add(registry.GetByIndex(i)->name);
        }
        const char* current = animation != nullptr && animation->controller != nullptr
                                  ? animation->controller->name.CStr()
                                  : nullptr;
        requests.openValueSelector("Select Animation Controller", this, "SelectedAnimationController", names,
                                   current, true);
    }
    else if (name.Equals("AnimWrapMode"))
    {
        Array<String> names;
        names.Add(String("PLAY_ONCE"));
        names.Add(String("LOOP"));
        requests.openValueSelector(
            "Select Wrap Mode", this, "SelectedAnimationWrapMode", names,
            SkeletonAnimation::WrapModeToString(animation != nullptr ? animation->wrapMode : 1), false);
    }
    else if (name.Equals("AnimModel"))
    {
        requests.openFilePicker("SelectedModel", "models", "*.model", true, true);
    }
    else if (Editor_StartsWith(name.CStr(), "AnimBitmap_"))
    {
        // The suffix carries the slot through the picker: "AnimBitmap_a" asks with key
        // "SelectedBitmap_a", and OnScreenMessage reads the "a" to choose the slot.
        String key = String::Format("SelectedBitmap_%s", name.CStr() + strlen("AnimBitmap_"));
        requests.openFilePicker(key.CStr(), "", "*.png;*.jpg;*.tga;*.bms", true, true);
    }
    else if (name.Equals("RemoveSelectedAnimation"))
    {
        RemoveSelectedAnimation();
    }
    return true;
}

// Receives the answers to the pickers and selectors opened in OnClick. A null or zero-length value
// counts as no choice and empties the clip, controller, model or bitmap concerned.
void ScreenActorTypeAnimations::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    bool hasValue = value != nullptr && value[0] != 0;
    if (TakeActorType(key, value))
    {
        return;
    }
    // Handled ahead of the test for a current entry because the template belongs to the actor type
    // and can be set while the list is empty.
    if (strcmp(key, "SelectedAnimationTemplate") == 0)
    {
        if (actor_type != nullptr)
        {
            actor_type->templates.Assign(hasValue ? value : "");
        }
        Refresh();
        PlaySelected();
        return;
    }
    if (animation == nullptr)
    {
        return;
    }
    ActorTypeAnimation* a = animation;
    const Model* typeModel = actor_type != nullptr ? actor_type->model : nullptr;
    if (strcmp(key, "SelectedAnimation") == 0)
    {
        // The old clip is deleted before the new one is loaded, so a load that yields null leaves
        // the entry without a clip.
        SkeletonAnimation::Delete(a->skeletonAnimation);
        a->skeletonAnimation = hasValue ? SkeletonAnimation::LoadFromFile(value) : nullptr;
        const Model* model = a->model != nullptr ? a->model : typeModel;
        if (a->skeletonAnimation != nullptr && model != nullptr && model->skeleton != nullptr)
        {
            a->skeletonAnimation->BindToSkeleton(model->skeleton);
        }
    }
    else if (strcmp(key, "SelectedAnimationController") == 0)
    {
        a->controller = hasValue ? ActorAnimationControllerRegistry::Global().Find(value) : nullptr;
        // The name is kept in step with the pointer, so an unknown controller clears both.
        a->controllerName.Assign(a->controller != nullptr ? a->controller->name.CStr() : "");
    }
    else if (strcmp(key, "SelectedAnimationWrapMode") == 0)
    {
        a->wrapMode = SkeletonAnimation::WrapModeFromString(value);
    }
    else if (strcmp(key, "SelectedModel") == 0)
    {
        ModelManager* models = ModelManager::GetInstance();
        Model* chosen = hasValue ? models->GetModel(value) : nullptr;
        if (a->model != chosen)
        {
            models->ReleaseModel(a->model);
            a->model = chosen;
        }
        else if (chosen != nullptr)
        {
            // Choosing the model already in use obtains it a second time, so that extra reference
            // is given back and the entry keeps just one.
            models->ReleaseModel(chosen);
        }
    }
    else if (Editor_StartsWith(key, "SelectedBitmap_"))
    {
        const char* which = key + strlen("SelectedBitmap_");
        cv_bitmap_t* bitmap = hasValue ? CV_Graphics_GetBitmap(value) : nullptr;
        if (strcmp(which, "a") == 0)
        {
            ReplaceBitmap(&a->bitmapSequenceA, bitmap);
        }
        else if (strcmp(which, "b") == 0)
        {
            ReplaceBitmap(&a->bitmapSequenceB, bitmap);
        }
        else if (bitmap != nullptr)
        {
            // No slot takes a bitmap with another suffix, so it is released here instead of being
            // leaked.
            CV_Graphics_ReleaseBitmap(bitmap);
        }
    }
    else
    {
        // An unknown key changes nothing, so the refresh and the playback restart are skipped.
        return;
    }
    Refresh();
    PlaySelected();
}
