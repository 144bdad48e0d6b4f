/*
 * Runs the main actor type screen: it shows one type from the global registry in edit boxes and
 * flag checkboxes beside a live preview, and writes edits straight into that shared type object.
 * Data goes out through Refresh and comes back through ApplyFields, while flags, physics material
 * and friend group are written as soon as they are clicked or chosen. Popups, pickers and value
 * selectors answer later through OnScreenMessage, so many actions begin in OnClick and end there.
 * Unsaved work is found by comparing the type's written text with a snapshot taken by MarkClean,
 * which must therefore run after a type is shown and before it is edited.
 */
#include <cstdlib>
#include <cstring>

#include "actors/collision/FriendGroups.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompTouchField.h"
#include "world/PhysicsMaterial.h"
#include "world/Stage.h"
#include "world/StageServices.h"

// Bits 8 and 16 are left out, so they get no checkbox. CreateFlagCheckboxes and ShowFlags both
// walk this list, which keeps the boxes made and the boxes ticked in step.
const int kActorTypeEditorFlagBits[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17};

namespace
{
// Ties an edit box to a float in ActorProperties through a member pointer, so one loop can show or
// read all the numeric attributes.
struct AttributeField
{
    const char* component;
    float ActorProperties::*field;
    // Handed to ContentEditor_ReadFloatOr as the fallback when the box is read.
    float noTextValue;
};

// ShowAttributes and ApplyFields both loop over this table, so a new float attribute needs one row
// here and a component of the same name in the UI set.
const AttributeField kAttributes[] = {
    {"Actor_max_hit_points", &ActorProperties::maxHitPoints, 100.0f},
    {"Actor_mass", &ActorProperties::mass, 100.0f},
    {"Actor_gravity_multiplier", &ActorProperties::gravityMultiplier, 1.0f},
    {"Actor_turn_speed", &ActorProperties::turnSpeed, 10.0f},
    {"Actor_move_acceleration", &ActorProperties::moveAcceleration, 1000.0f},
    {"Actor_max_move_speed", &ActorProperties::maxMoveSpeed, 500.0f},
    {"Actor_dampening_factor", &ActorProperties::dampeningFactor, 0.0f},
    {"Actor_restitution_coefficient", &ActorProperties::restitutionCoefficient, 0.5f},
    {"Actor_friction", &ActorProperties::friction, 0.5f},
    {"Actor_initial_scale", &ActorProperties::initialScale, 1.0f},
    {"Actor_friend_avoidance_radius", &ActorProperties::friendAvoidanceRadius, 1.0f},
    {"Actor_aggro_radius", &ActorProperties::aggroRadius, 1.0f},
    {"Actor_minimum_damage_threshold", &ActorProperties::minimumDamageThreshold, 1.0f},
    {"Actor_range", &ActorProperties::range, 1.0f},
    {"Actor_damage", &ActorProperties::damage, 1.0f},
};

const char* const kUnsavedTitle = "Unsaved changes";

// An actor type file reads when it is XML with the ATTRIBUTES array every type has.
bool ActorTypeFileReads(const char* path)
{
    DMDatabase database;
    // The array is asked for only after Load succeeds. XML that parses but has no ATTRIBUTES array
    // still counts as unreadable.
    return database.Load(path) && database.GetArray("ATTRIBUTES") != nullptr;
}

const char* const kActorTypeFileKind = "Actor type file";

// The chosen file comes back to OnScreenMessage under the key "FilePickerLoadActorType", so that
// string must be the same in both places.
void OpenActorTypePicker()
{
    ContentEditors_Requests().openFilePicker("FilePickerLoadActorType", "actors", "*.xml", true, false);
}

} // namespace

ScreenActorTypeEditor::ScreenActorTypeEditor()
{
    SetName("ActorTypeEditor");
    preview.Init();
}

bool ScreenActorTypeEditor::Preload()
{
    LoadUISet("editor/ui");
    ScreenManager::SetCompVisible(GetComp("ActorTypeInfo"), false);
    // The registry may have no type yet, which leaves this null; OnEnter then asks again.
    actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    selectorDisabled = true;
    return true;
}

// Order matters at the end: the checkboxes must exist before Refresh, because ShowFlags looks them
// up by name to tick them.
void ScreenActorTypeEditor::OnEnter()
{
    if (actor_type == nullptr)
    {
        actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    }
    EmberlineCore& core = GetEmberlineCore();
    EmberlineListener* listener = core.GetActiveListener();
    // Remembers who was listening before the editor took over. With no active listener the name
    // stays empty, and OnLeave then leaves the listener alone.
    saved_listener_name.Assign(listener != nullptr ? listener->GetName() : "");
    if (core.GetListenerCount() > 0)
    {
        core.SetActiveListener("Editor");
    }
    preview.Create(kActorTypePreviewStage, actor_type, this);
    preview.run_ai = true;
    CreateFlagCheckboxes();
    Refresh();
    WarnIfTypeFileUnreadable();
}

// Checks the file on disk, not the type in memory: a registered type can exist although its file
// does not read. It runs on entering, selecting and reloading.
void ScreenActorTypeEditor::WarnIfTypeFileUnreadable()
{
    if (actor_type != nullptr)
    {
        ContentEditor_WarnIfUnreadable(kActorTypeFileKind, FindFileInSearchPaths(actor_type->GetName()).CStr(),
                                       &ActorTypeFileReads);
    }
}

void ScreenActorTypeEditor::OnLeave()
{
    preview.Release();
    if (!saved_listener_name.IsEmpty())
    {
        GetEmberlineCore().SetActiveListener(saved_listener_name.CStr());
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    // A stage editor further down the stack is told to set its stage again from its top undo
    // state, since this screen and its preview have been working in between.
    if (requests.isScreenInStack("StageEditor"))
    {
        requests.sendMessage("StageEditor", "SetStageFromTopUndoState", nullptr);
    }
}

// Counterpart of OnScreenPushedOnTop, which releases the preview: when the covering screen goes
// away, the type is shown again with whatever was changed there.
void ScreenActorTypeEditor::OnBecomeTopScreen()
{
    preview.ShowActorType(actor_type);
}

void ScreenActorTypeEditor::OnScreenPushedOnTop(Screen*)
{
    preview.Release();
}

void ScreenActorTypeEditor::Update(float dt)
{
    preview.Update(dt);
    // Taken once the type is shown (the preview resolves parts of it), before the user can edit anything.
    if (clean_type != actor_type)
    {
        // Normally runs once per type, as clean_type then equals actor_type. If the type could not
        // be written, clean_type is null again and the next frame retries.
        MarkClean();
    }
    // The screens below stay visible while this one fades in or leaves; they are hidden only when
    // it covers them fully.
    if (alpha >= 1.0f && !leaving)
    {
        hidesScreensBelow = true;
    }
}

void ScreenActorTypeEditor::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenActorTypeEditor::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Preview"))
    {
        preview.DrawToComponent(comp);
    }
}

// Typing only marks the box as edited; the type changes on Enter, on loss of focus or through
// OnInputEvent. Half-typed numbers therefore don't reach the preview on each key.
void ScreenActorTypeEditor::OnEditboxInput(UIComp* comp, int character)
{
    if (comp == nullptr || comp->type != UICOMP_EDITBOX)
    {
        return;
    }
    if (Editor_IsEnterCharacter(character))
    {
        ApplyFields();
        preview.Reload();
    }
    else
    {
        ContentEditor_MarkEdited(comp);
    }
}

void ScreenActorTypeEditor::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        ApplyFields();
        preview.Reload();
    }
}

bool ScreenActorTypeEditor::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    if ((event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 13) ||
        event->type == CV_EVENT_POINTER_PRESSED)
    {
        // Applies pending text on key 13 or any pointer press, without the preview reload that the
        // edit box handlers do.
        ApplyFields();
    }
    return true;
}

// Can run on each entry: a checkbox that already exists is brought into line with the template and
// parent instead of being made twice.
void ScreenActorTypeEditor::CreateFlagCheckboxes()
{
    ScreenManager& manager = GetScreenManager();
    UIComp* parent = GetComp("AlignerFlags");
    for (int bit : kActorTypeEditorFlagBits)
    {
        const char* flagName = GetActorFlagName(bit);
        String name = String::Format("ActorFlag_%s", flagName);
        // The name is the prefix plus the flag's name. ShowFlags builds the same name to find the
        // box, and OnClick cuts the prefix off again to get the flag.
        UIComp* box = GetComp(name.CStr());
        if (box == nullptr)
        {
            box = Editor_CreateComp(this, "CHECKBOX", "EditorCheckbox", name.CStr(), parent);
        }
        else
        {
            UIComp* checkboxTemplate = manager.GetTemplate("EditorCheckbox");
            if (checkboxTemplate != nullptr)
            {
                manager.ChangeComponentInheritTemplate(box, checkboxTemplate);
            }
            if (parent != nullptr && box->parent != parent)
            {
                manager.ChangeComponentParent(box, parent);
            }
            box->save_to_ui_xml = false;
        }
        // Creation can fail; that flag is skipped and the others still get their boxes.
        if (box == nullptr)
        {
            continue;
        }
        box->SetPropertyValueFromString("align", "VCENTER");
        box->localize = false;
        if (box->type == UICOMP_CHECKBOX)
        {
            // The box flips its own tick on a click, while OnClick flips the bit in the type. Both
            // start from the state set by ShowFlags and so stay equal.
            static_cast<UICompCheckbox*>(box)->toggleValueOnClick = true;
        }
        ScreenManager::SetCompText(box, "%s", flagName);
    }
}

// Copies the type into the components and overwrites their text, so edits not yet applied are
// replaced. Without a type it hides the info panel and the save and reload controls, then stops.
void ScreenActorTypeEditor::Refresh()
{
    bool has = actor_type != nullptr;
    for (const char* name : {"TF", "SaveActorType", "SaveActorTypeAs", "ReloadAllActorTypes"})
    {
        ScreenManager::SetCompVisible(GetComp(name), has);
    }
    if (!has)
    {
        ScreenManager::SetCompVisibleWithAnimation(GetComp("ActorTypeInfo"), false);
        return;
    }
    ScreenManager::SetCompVisibleWithAnimation(GetComp("ActorTypeInfo"), true);
    // Acquired only while its use count is zero, so repeated refreshes don't acquire a type that
    // is already in use.
    if (actor_type->GetUseCount() == 0)
    {
        actor_type->Acquire();
    }
    ContentEditor_SetText(this, "ActorTypeFilename", "%s", actor_type->GetName());
    ContentEditor_SetText(this, "ActorName", "%s", actor_type->displayName.CStr());
    ShowAttributes();
    ShowFlags();
}

void ScreenActorTypeEditor::ShowAttributes()
{
    if (actor_type == nullptr)
    {
        return;
    }
    ActorProperties& p = actor_type->properties;
    for (const AttributeField& a : kAttributes)
    {
        // %g drops trailing zeros and keeps up to six significant digits: 100.0f shows as 100 and
        // 0.5f as 0.5.
        ContentEditor_SetText(this, a.component, "%g", (double)(p.*a.field));
    }
    ContentEditor_SetText(this, "PhysicsMaterial", "%s",
                          p.physicsMaterial != nullptr ? p.physicsMaterial->name.CStr() : "<select>");
    ContentEditor_SetText(this, "Actor_friend_group", "%s",
                          p.friendGroup.group != nullptr ? p.friendGroup.group->name.CStr() : "<select>");
    String tags = actor_type->tags.Format();
    // The added comma lets the user type the next tag straight away; with no tags the box stays
    // empty rather than showing a lone comma.
    ContentEditor_SetText(this, "Actor_tags", "%s%s", tags.CStr(), tags.IsEmpty() ? "" : ",");
}

void ScreenActorTypeEditor::ShowFlags()
{
    if (actor_type == nullptr)
    {
        return;
    }
    for (int bit : kActorTypeEditorFlagBits)
    {
        String name = String::Format("ActorFlag_%s", GetActorFlagName(bit));
        // Shifts the wanted bit down to position 0 and masks the rest. With flags 10 (binary
        // 1010), bits 1 and 3 give 1 and bits 0 and 2 give 0.
        ScreenManager::SetChecked(GetComp(name.CStr()), (actor_type->properties.flags >> bit) & 1u);
    }
}

// Reads the edit boxes into the type, the reverse of Refresh. Flags, physics material and friend
// group are not read here because their own handlers write them at once.
void ScreenActorTypeEditor::ApplyFields()
{
    if (actor_type == nullptr)
    {
        return;
    }
    String text;
    if (ContentEditor_GetText(this, "ActorName", &text))
    {
        actor_type->displayName.Assign(text.CStr());
    }
    ActorProperties& p = actor_type->properties;
    for (const AttributeField& a : kAttributes)
    {
        // A layout without this box leaves the attribute as it is instead of giving it the
        // fallback value.
        if (GetComp(a.component) != nullptr)
        {
            ContentEditor_ReadFloatOr(this, a.component, &(p.*a.field), a.noTextValue);
        }
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative scales;
    // each of them becomes 1.
    if (!(p.initialScale > 0.0f))
    {
        p.initialScale = 1.0f;
    }
    if (GetComp("Actor_tags") != nullptr)
    {
        // Cleared before the text is read, so a box that yields no text leaves the type without
        // tags. A layout that lacks the box keeps them.
        actor_type->tags.Clear();
        if (ContentEditor_GetText(this, "Actor_tags", &text))
        {
            // The box shows the tags with a comma after the last, ready for the next one: empty items are
            // no tags (parsed, each would register a tag without a name and change the type).
            String names;
            // For "red,,blue," the items are "red", an empty one and "blue", which gives
            // "red,blue". After the last comma, item points at the terminator and the loop ends.
            for (const char* item = text.CStr(); *item != 0;)
            {
                const char* comma = strchr(item, ',');
                int length = comma != nullptr ? (int)(comma - item) : (int)strlen(item);
                if (length > 0)
                {
                    // The item is not terminated at its comma, so the precision argument limits
                    // the copy to length characters.
                    names.AppendFormat("%s%.*s", names.IsEmpty() ? "" : ",", length, item);
                }
                // Steps over the comma only if there was one; adding 1 after the last item would
                // move past the terminator.
                item += length + (comma != nullptr ? 1 : 0);
            }
            actor_type->tags.Parse(names.CStr());
        }
    }
    // All boxes have been read by now, so none still holds text that the type lacks.
    ContentEditor_ClearEditedTints(this);
}

namespace
{
// The type as its file would hold it; false when it cannot be written.
bool WriteActorTypeText(ActorType* type, String* text)
{
    DMDatabase* database = type->WriteToDatabase();
    if (database == nullptr)
    {
        return false;
    }
    TextBuffer* written = database->SaveToMemory();
    // Released before the null check so that the database is given back whether or not the text
    // could be made.
    DataManager::GetFrameworkInstance()->ReleaseDatabase(database);
    if (written == nullptr)
    {
        return false;
    }
    text->Assign(written->CStr(), (int)written->Length());
    // SaveToMemory hands over the buffer, so it is deleted here once its text has been copied.
    delete written;
    return true;
}
} // namespace

// Takes the type's present state as the saved one. A usable type that cannot be written resets
// clean_type to null, which tells the other methods that no snapshot exists. An unusable type is
// recorded with an empty text.
void ScreenActorTypeEditor::MarkClean()
{
    clean_type = actor_type;
    clean_text.Clear();
    if (actor_type != nullptr && actor_type->IsUsable() && !WriteActorTypeText(actor_type, &clean_text))
    {
        clean_type = nullptr;
    }
}

// Compares written text, not a dirty flag: changing mass from 100 to 120 and back to 100 counts as
// no change. Edits still sitting in a box are not seen until ApplyFields has run.
bool ScreenActorTypeEditor::HasUnsavedChanges()
{
    if (actor_type == nullptr || !actor_type->IsUsable())
    {
        return false;
    }
    if (clean_type != actor_type)
    {
        // Not seen before: what it holds now is what was loaded.
        MarkClean();
        // MarkClean leaves clean_type null only if writing failed. That is reported as unsaved, so
        // the user is asked rather than losing work silently.
        return clean_type == nullptr;
    }
    String now;
    // A type that can no longer be written also counts as changed.
    return !WriteActorTypeText(actor_type, &now) || !now.Equals(clean_text.CStr());
}

bool ScreenActorTypeEditor::SaveEditsTo(const char* path)
{
    // Only what was edited since the type was taken changes in the file; the rest keeps its own spelling.
    DMDatabase before;
    // The snapshot is used only if it belongs to this type, holds text and loads again; otherwise
    // SaveTo gets no earlier state to compare with.
    bool known = clean_type == actor_type && !clean_text.IsEmpty() &&
                 before.LoadFromMemory(clean_text.CStr(), (uint64_t)clean_text.Length());
    return actor_type->SaveTo(path, known ? &before : nullptr);
}

// The click handler calls this without an argument. True comes only from OnScreenMessage, after
// the user chose to replace a file that does not read.
void ScreenActorTypeEditor::Save(bool replaceUnreadable)
{
    if (actor_type == nullptr)
    {
        return;
    }
    // A file that lies in a writable place (a mod, the documents folder) is saved where it is; one the game
    // reads from the read-only content folder goes where the tools may write.
    String target = ContentEditor_SaveTarget(actor_type->GetName());
    // Passing this screen lets the answer return under kContentEditorReplaceKey, which calls Save
    // again with true. Nothing is written on this first pass.
    if (!ContentEditor_MayWriteOver(kActorTypeFileKind, target.CStr(), replaceUnreadable, this,
                                    &ActorTypeFileReads))
    {
        return;
    }
    // An empty target counts as a failed save: the writer is not called, but the report below
    // still tells the user.
    const bool saved = !target.IsEmpty() && SaveEditsTo(target.CStr());
    // Said after the writer answered, so that a failure is not shown as a save in progress.
    if (saved)
    {
        // Only a successful save moves the snapshot; after a failure the edits still count as
        // unsaved.
        MarkClean();
    }
    ContentEditor_ReportSave(String::Format("Actor type '%s'", actor_type->GetName()).CStr(), target.CStr(),
                             saved, this);
}

void ScreenActorTypeEditor::SaveAs()
{
    if (actor_type == nullptr)
    {
        return;
    }
    const char* chosen =
        ContentEditor_AskSavePath("Actor (*.xml)", "SaveActorTypeAsFile", "*.xml", actor_type->GetName());
    if (chosen != nullptr)
    {
        SaveAsFile(chosen);
    }
}

// Writes the type under a new name and, if that file lies under a search path, switches the editor
// to it. The source type object stays in the registry with its edits.
void ScreenActorTypeEditor::SaveAsFile(const char* chosen)
{
    if (actor_type == nullptr || chosen == nullptr || chosen[0] == 0)
    {
        return;
    }
    String fileName(chosen);
    // Adds the extension only when it is missing: "tank" becomes "tank.xml", and "tank.xml" stays.
    if (!ContentEditor_EndsWith(fileName.CStr(), ".xml"))
    {
        fileName.Append(".xml");
    }
    if (strstr(fileName.CStr(), "://") == nullptr && fileName[0] != '/')
    {
        // A relative path is one inside the game's folders: the mod's when one is applied.
        String mod = EditedFile_AppliedModFolder();
        fileName = String::Format("%s/%s", mod.IsEmpty() ? "docs:/" : mod.CStr(), fileName.CStr());
    }
    // The folders must exist before the writer opens the file.
    EditedFile_CreateFoldersFor(fileName.CStr());
    if (!ContentEditor_MayWriteOver(kActorTypeFileKind, fileName.CStr(), false, nullptr, &ActorTypeFileReads))
    {
        return;
    }
    // The copy is the type's file as it lies with the edits: no default it left out is added.
    const bool saved = SaveEditsTo(fileName.CStr());
    ContentEditor_ReportSave(String::Format("Actor type '%s'", actor_type->GetName()).CStr(), fileName.CStr(),
                             saved);
    if (!saved)
    {
        return;
    }
    // A name under a search path becomes a type name relative to it.
    String relative;
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    for (int i = 0; paths != nullptr && i < paths->count; ++i)
    {
        const char* root = paths->items[i];
        size_t length = root != nullptr ? strlen(root) : 0;
        // With root "data", "data/actors/tank.xml" leaves "/actors/tank.xml", and dropping the
        // slashes gives "actors/tank.xml". Empty roots are skipped because they would match every
        // name, and the first match wins.
        if (length > 0 && strncmp(fileName.CStr(), root, length) == 0)
        {
            const char* rest = fileName.CStr() + length;
            while (*rest == '/')
            {
                ++rest;
            }
            relative.Assign(rest);
            break;
        }
    }
    if (paths != nullptr)
    {
        // The list belongs to the caller and is freed on both outcomes of the search. The name
        // found was taken from fileName, not from the list.
        CV_Core_FreeStringList(paths);
    }
    // Outside the search paths there is no type name to load by: the file is saved, but the editor
    // stays on the type it had.
    if (relative.IsEmpty())
    {
        return;
    }
    ActorType* copy = ActorTypeRegistry::Global().GetActorType(relative.CStr(), true);
    if (copy == nullptr)
    {
        return;
    }
    // The copy shows the name its file holds: a name only shown would be lost at the next start.
    actor_type = copy;
    // The copy has just been loaded from the file written above, so its present state is the saved
    // one.
    MarkClean();
    Refresh();
    preview.ShowActorType(actor_type);
}

void ScreenActorTypeEditor::SelectActorType(const char* name)
{
    if (name == nullptr || name[0] == 0)
    {
        return;
    }
    actor_type = ActorTypeRegistry::Global().GetActorType(name, true);
    // Forces a new snapshot even when the same type is picked again. It is taken in the next
    // Update, after the preview has shown the type.
    clean_type = nullptr;
    Refresh();
    preview.ShowActorType(actor_type);
    WarnIfTypeFileUnreadable();
}

// Returns true for a component handled here, also when there is no type to act on, and false for a
// null or unknown one.
bool ScreenActorTypeEditor::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    const char* typeName = actor_type != nullptr ? actor_type->GetName() : "";
    if (name.Equals("Back"))
    {
        if (HasUnsavedChanges())
        {
            String text = String::Format(
                "Actor type '%s' has unsaved changes.\n\nSave changes before leaving editor?", typeName);
            // The button text comes back as the value of a "SaveUnsavedChanges" message, so these
            // labels must match the strings compared in OnScreenMessage.
            requests.showPopup(kUnsavedTitle, text.CStr(), "Save,Exit,Cancel", this, "SaveUnsavedChanges");
        }
        else
        {
            requests.popScreen(this);
        }
    }
    else if (Editor_StartsWith(name.CStr(), "ActorFlag_"))
    {
        if (actor_type != nullptr)
        {
            uint32_t bits = ParseActorFlags(name.CStr() + strlen("ActorFlag_"));
            uint32_t& flags = actor_type->properties.flags;
            // Toggles the flag: flags 5 with bits 4 gives 1, and a second click gives 5 again. The
            // write goes through the reference into the type.
            flags = (flags & bits) != 0 ? (flags & ~bits) : (flags | bits);
            preview.Reload();
        }
    }
    else if (name.Equals("SelectActorType"))
    {
        if (HasUnsavedChanges())
        {
            String text =
                String::Format("Actor type '%s' has unsaved changes.\n\nSave changes before selecting "
                               "new actor type?",
                               typeName);
            requests.showPopup(kUnsavedTitle, text.CStr(), "Save,Don't Save Yet,Cancel", this,
                               "SaveUnsavedChangesAndSelectActorType");
        }
        else
        {
            OpenActorTypePicker();
        }
    }
    else if (name.Equals("ReloadActorType") || name.Equals("ReloadAllActorTypes"))
    {
        // Only the single reload needs a current type; reloading all goes through the registry and
        // works without one.
        if (name.Equals("ReloadActorType") && actor_type == nullptr)
        {
            return true;
        }
        Stage* current = GetCurrentStage();
        if (current != nullptr && current->HasCells())
        {
            current->Init(current->GetWidth(), current->GetHeight(), 60, 2);
        }
        // The preview is released before Load changes the types and created again afterwards, so
        // that it is built from the newly read data.
        preview.Release();
        if (name.Equals("ReloadActorType"))
        {
            actor_type->Load();
        }
        else
        {
            ActorTypeRegistry& registry = ActorTypeRegistry::Global();
            for (int i = 0; i < registry.GetCount(); ++i)
            {
                registry.GetByIndex(i)->Load();
            }
        }
        preview.Create(kActorTypePreviewStage, actor_type, this);
        Refresh();
        // What was just read is what the file holds: nothing is unsaved.
        MarkClean();
        WarnIfTypeFileUnreadable();
    }
    else if (name.Equals("SaveActorType"))
    {
        Save();
    }
    else if (name.Equals("SaveActorTypeAs"))
    {
        SaveAs();
    }
    else if (name.Equals("ActorEditCustomKeyValues"))
    {
        if (actor_type != nullptr)
        {
            if (actor_type->properties.customKeyValues == nullptr)
            {
                // Created on first use so that the editor receives a real object. It gets the
                // pointer itself, so its changes land directly in this type.
                actor_type->properties.customKeyValues = new KeyValueStore();
            }
            requests.sendObjectMessage("KeyValueStoreEditor", "KeyValueStore",
                                       actor_type->properties.customKeyValues);
            requests.pushScreen("KeyValueStoreEditor", 0);
        }
    }
    else if (name.Equals("AIProperties") || name.Equals("Animations") || name.Equals("Props") ||
             name.Equals("ColliderProperties") || name.Equals("RendererProperties"))
    {
        if (actor_type == nullptr)
        {
            return true;
        }
        const char* target = name.Equals("AIProperties")         ? "ActorTypeAIProperties"
                             : name.Equals("Animations")         ? "ActorTypeAnimations"
                             : name.Equals("Props")              ? "ActorTypePropsEditor"
                             : name.Equals("ColliderProperties") ? "ActorTypeColliderProperties"
                                                                 : "ActorTypeRendererProperties";
        // The target screen is told its type before it is pushed, so it does not enter with an
        // earlier one. The animations screen also gets a pointer to the type's own animation set.
        requests.sendMessage(target, "SetActorType", typeName);
        if (name.Equals("Animations"))
        {
            requests.sendObjectMessage(target, "SetAnimationSet", &actor_type->animations);
        }
        requests.pushScreen(target, 0);
    }
    else if (name.Equals("PhysicsMaterial"))
    {
        Array<String> names;
        for (int i = 0; i < PhysicsMaterial::GetNumberOfMaterials(); ++i)
        {
            names.Add(String(PhysicsMaterial::GetByIndex(i)->name.CStr()));
        }
        PhysicsMaterial* current = actor_type != nullptr ? actor_type->properties.physicsMaterial : nullptr;
        // The choice arrives later as a "SelectedPhysicsMaterial" message; until then the type is
        // unchanged.
        requests.openValueSelector("Select Physics Material", this, "SelectedPhysicsMaterial", names,
                                   current != nullptr ? current->name.CStr() : nullptr, false);
    }
    else if (name.Equals("Actor_friend_group"))
    {
        Array<String> names;
        for (int i = 0; i < GetNumberOfFriendGroups(); ++i)
        {
            names.Add(String(GetFriendGroupByIndex(i)->name.CStr()));
        }
        const FriendGroup* current =
            actor_type != nullptr ? actor_type->properties.friendGroup.group : nullptr;
        requests.openValueSelector("Select Friend Group", this, "SelectedFriendGroup", names,
                                   current != nullptr ? current->name.CStr() : nullptr, false);
    }
    else if (name.Equals("OpenActorXMLSource"))
    {
        if (actor_type != nullptr)
        {
            ContentEditor_OpenInFileManager(FindFileInSearchPaths(actor_type->GetName()).CStr());
        }
    }
    else if (name.Equals("AddNewActorType"))
    {
        requests.pushScreen("AddActorType", 0);
    }
    else
    {
        return false;
    }
    return true;
}

// Takes the delayed answers of popups, pickers and selectors. The user may have had no type
// selected, so the handlers check for one again before writing.
void ScreenActorTypeEditor::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    bool hasValue = value != nullptr && value[0] != 0;
    if (strcmp(key, "SaveActorTypeAsFile") == 0)
    {
        SaveAsFile(value);
    }
    else if (strcmp(key, kContentEditorNotSavedKey) == 0)
    {
        if (value != nullptr && strcmp(value, "Save As") == 0)
        {
            SaveAs();
        }
    }
    else if (strcmp(key, kContentEditorReplaceKey) == 0)
    {
        if (Editor_Is(value, kEditedFileReplaceButton))
        {
            Save(true);
        }
    }
    else if (strcmp(key, "ActorType") == 0 || strcmp(key, "FilePickerLoadActorType") == 0)
    {
        if (!hasValue)
        {
            return;
        }
        SelectActorType(value);
        // Only a pick from the file picker scrolls the panel back to the top; an "ActorType"
        // message leaves it where it is. The type is checked before the cast because the layout
        // decides what "TF" is.
        UICompTouchField* field = strcmp(key, "FilePickerLoadActorType") == 0 && GetComp("TF") != nullptr &&
                                          GetComp("TF")->type == UICOMP_TOUCHFIELD
                                      ? static_cast<UICompTouchField*>(GetComp("TF"))
                                      : nullptr;
        if (field != nullptr)
        {
            field->SetValueY(0.0f);
        }
    }
    else if (strcmp(key, "SelectedPhysicsMaterial") == 0)
    {
        if (actor_type != nullptr)
        {
            // An empty choice removes the material, and the box then shows "<select>".
            actor_type->properties.physicsMaterial = hasValue ? PhysicsMaterial::GetByName(value) : nullptr;
            Refresh();
        }
    }
    else if (strcmp(key, "SelectedFriendGroup") == 0)
    {
        if (actor_type != nullptr)
        {
            actor_type->properties.friendGroup.Set(hasValue ? FindFriendGroup(value) : nullptr);
            Refresh();
        }
    }
    else if (strcmp(key, "SaveUnsavedChanges") == 0)
    {
        if (!hasValue)
        {
            return;
        }
        // Exit closes without writing the file. "Cancel" matches neither branch, so the editor
        // stays open.
        if (strcmp(value, "Exit") == 0)
        {
            requests.popScreen(this);
        }
        else if (strcmp(value, "Save") == 0)
        {
            Save();
            requests.popScreen(this);
        }
    }
    else if (strcmp(key, "SaveUnsavedChangesAndSelectActorType") == 0)
    {
        if (!hasValue)
        {
            return;
        }
        // The picker opens with the edits left unsaved; "Cancel" matches neither branch and keeps
        // the current type.
        if (strcmp(value, "Don't Save Yet") == 0)
        {
            OpenActorTypePicker();
        }
        else if (strcmp(value, "Save") == 0)
        {
            Save();
            OpenActorTypePicker();
        }
    }
}
