/*
 * Shows the key values of one store as rows of boxes and buttons, and writes edits back into it.
 * OnScreenObjectMessage sets the store and OnEnter builds the rows, so the message has to arrive
 * before the screen is entered. RebuildRows copies store to rows and Commit copies rows to store;
 * typed text that is not committed before a rebuild is lost. When a value needs a picker,
 * RowAction keeps it in a pending pointer and OnScreenMessage applies the reply to it. Rows and
 * values are matched by index alone, so adding or removing a value calls for a rebuild.
 */
#include "editors/ScreenKeyValueStoreEditor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"
#include "editors/EditorCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"
#include "world/Stage.h"
#include "world/StageObject.h"
#include "world/StageServices.h"

// One counter serves all instances. AddKey steps it for each name it tries, so a number is not
// handed out again in the same run, even after its key was renamed or deleted.
int32_t ScreenKeyValueStoreEditor::newKeyCounter = 0;

namespace
{
// The names made here are the link between a component and its value: RowName(3, "id") gives
// "value_3_id", and RowName(3, nullptr) gives "value_3" for the row itself. OnClick,
// GetNameSuggestions and Draw take the index back out of the name, so a change of format has to be
// made there as well.
String RowName(int index, const char* suffix)
{
    return suffix != nullptr ? String::Format("value_%d_%s", index, suffix)
                             : String::Format("value_%d", index);
}

// Cells take the position of their column heading, so moving a heading in the UI file moves its
// column. If the heading is missing, the cell stays where its template put it.
void CopyColumn(UIComp* cell, UIComp* heading)
{
    if (cell == nullptr || heading == nullptr)
    {
        return;
    }
    cell->position.x = heading->position.x;
    cell->position.y = heading->position.y;
}

// A property the component does not have is skipped, so a template of another kind loses some
// styling but the row is still built.
void SetProperty(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr && comp->FindProperty(property) != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}

// These types get a button in RebuildRows, and the click is answered by a case of the switch in
// RowAction. A type added here needs a case there too, or its button does nothing.
bool IsPickerType(int type)
{
    return type == KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE || type == KEY_VALUE_TYPE_BITMAP ||
           type == KEY_VALUE_TYPE_SOUND || type == KEY_VALUE_TYPE_ACTOR_TYPE ||
           type == KEY_VALUE_TYPE_PARTICLE_EFFECT || type == KEY_VALUE_TYPE_POSITION ||
           type == KEY_VALUE_TYPE_PATH;
}

// These types are typed into an edit box, and Commit parses the box text back for them alone.
bool IsTextType(int type)
{
    return type == KEY_VALUE_TYPE_FLOAT || type == KEY_VALUE_TYPE_INTEGER || type == KEY_VALUE_TYPE_STRING;
}
} // namespace

ScreenKeyValueStoreEditor::ScreenKeyValueStoreEditor()
{
    SetName("KeyValueStoreEditor");
}

// The screen starts with no store, so until OnScreenObjectMessage brings one, RebuildRows shows no
// rows and Commit and AddKey do nothing.
bool ScreenKeyValueStoreEditor::PreloadAs(const char* uiName)
{
    // Both instances load the one UI file, named after the first. The name stays: this runs on the loader
    // thread while the main thread looks screens up by name.
    String file = String::Format("editor/ui/%s.xml", uiName);
    LoadUISetFromFile(file.CStr());
    store = nullptr;
    stageObject = nullptr;
    pendingFile = nullptr;
    selectorDisabled = true;
    return true;
}

bool ScreenKeyValueStoreEditor::Preload()
{
    return PreloadAs("KeyValueStoreEditor");
}

// The separate name lets a lookup by name tell this screen from the first one, although both load
// the same UI file.
ScreenKeyValueStoreEditorSub::ScreenKeyValueStoreEditorSub()
{
    SetName("KeyValueStoreEditorSub");
}

bool ScreenKeyValueStoreEditorSub::Preload()
{
    return PreloadAs("KeyValueStoreEditor");
}

// The store is borrowed: this class keeps the pointer and does not delete the store, so the owner
// has to outlive the editing. "StageObject" also keeps the object, for the title, and edits its
// keyValues; a null object leaves no store. The rows are not rebuilt here.
void ScreenKeyValueStoreEditor::OnScreenObjectMessage(const char* key, void* object)
{
    if (Editor_Is(key, "KeyValueStore"))
    {
        store = static_cast<KeyValueStore*>(object);
        stageObject = nullptr;
    }
    else if (Editor_Is(key, "StageObject"))
    {
        stageObject = static_cast<StageObject*>(object);
        store = stageObject != nullptr ? &stageObject->keyValues : nullptr;
    }
    else
    {
        return;
    }
    // Picks pending for the previous store must not land in this one.
    pendingReference = nullptr;
    pendingPositionOrPath = nullptr;
    pendingFile = nullptr;
}

// The caption is made for display and is not parsed back: a path with three points reads "3 points
// - Edit...", and an empty bitmap name reads "NONE - Pick...". Each static_cast relies on GetType
// naming the real class of the value.
String ScreenKeyValueStoreEditor::GetValueButtonText(KeyValue* value)
{
    if (value == nullptr)
    {
        return String("");
    }
    switch (value->GetType())
    {
    case KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE:
    {
        StageObject* object = static_cast<KeyValueStageObjectReference*>(value)->GetStageObject();
        if (object == nullptr)
        {
            return String("NONE - Pick...");
        }
        String text =
            String::Format("#%d %s", (int)object->GetHandle(), StageObject::GetTypeName(object->GetKind()));
        // The cast to SOActor holds for this kind alone. The type name is shortened for the
        // button, so "actors/crate.xml" reads "crate".
        if (object->IsType(SO_KIND_ACTOR))
        {
            ActorType* type = static_cast<SOActor*>(object)->GetActorType();
            String typeName(type != nullptr ? type->GetName() : "");
            typeName.Replace("actors/", "");
            typeName.Replace(".xml", "");
            text.AppendFormat(": %s", typeName.CStr());
        }
        return text;
    }
    case KEY_VALUE_TYPE_PATH:
        return String::Format("%d points - Edit...", static_cast<KeyValuePath*>(value)->points.Count());
    default:
    {
        String text = value->GetValueAsString();
        return text.IsEmpty() ? String("NONE - Pick...") : text;
    }
    }
}

// Builds the rows from the store and does not look at what the boxes hold, so callers run Commit
// first where typed text has to survive. A component that cannot be created is left out and the
// rest of the row is still built.
void ScreenKeyValueStoreEditor::RebuildRows()
{
    if (uiSet == nullptr)
    {
        return;
    }
    // The rows of the previous build go first, as the new ones use the same names. A pointer to an
    // old row component must not be used after this call.
    uiSet->RemoveDynamicComps();
    UIComp* title = GetComp("StageObjectName");
    if (stageObject != nullptr)
    {
        ScreenManager::SetCompText(title, "%s #%d %s Key Values",
                                   StageObject::GetTypeName(stageObject->GetKind()),
                                   (int)stageObject->GetHandle(), stageObject->GetName());
    }
    else
    {
        ScreenManager::SetCompText(title, "%s", "Key Values");
    }
    // Without a store the old rows are already gone, so the layout is refreshed and the list stays
    // empty.
    if (store == nullptr)
    {
        uiSet->RefreshComps();
        return;
    }
    UIComp* group = GetComp("TitleGroup");
    UIComp* aligner = GetComp("ValueAligner");
    UIComp* headingId = GetComp("TitleId");
    UIComp* headingType = GetComp("TitleType");
    UIComp* headingValue = GetComp("TitleValue");
    UIComp* headingDelete = GetComp("TitleDelete");
    for (int i = 0; i < store->GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = store->GetKeyValueByIndex(i);
        UIComp* row = Editor_CreateComp(this, "MARKER", nullptr, RowName(i, nullptr).CStr(), aligner);
        if (row == nullptr)
        {
            continue;
        }
        row->align = 4;
        if (group != nullptr)
        {
            // The row takes its area from the title group, so that positions copied from the
            // headings fall in the same columns.
            SetProperty(row, "marker.area_width",
                        group->GetPropertyValueAsString("marker.area_width").CStr());
            SetProperty(row, "marker.area_height",
                        group->GetPropertyValueAsString("marker.area_height").CStr());
        }

        UIComp* id = Editor_CreateComp(this, "EDITBOX", "EditorEditboxWide", RowName(i, "id").CStr(), row);
        if (id != nullptr)
        {
            CopyColumn(id, headingId);
            id->align = 4;
            // Key names are data and have to appear exactly as stored, so they are kept out of
            // localization.
            id->localize = false;
            SetProperty(id, "editbox.ninepatch_width", "220");
            SetProperty(id, "editbox.ninepatch_height", "26");
            id->scale = 1.0f;
            // The name goes in as an argument to "%s" and not as the format, so a percent sign in
            // it is shown as it is.
            ScreenManager::SetCompText(id, "%s", value->GetName() != nullptr ? value->GetName() : "");
        }

        UIComp* type =
            Editor_CreateComp(this, "TEXTBOX", "EditorSmallTextbox", RowName(i, "type").CStr(), row);
        if (type != nullptr)
        {
            CopyColumn(type, headingType);
            type->align = 4;
            type->localize = false;
            type->scale = 0.8f;
            SetProperty(type, "textbox.textbox_width", "140");
            String typeName(KeyValueTypeToString(value->GetType()));
            typeName.Replace("_", " ");
            ScreenManager::SetCompText(type, "%s", typeName.CStr());
        }

        const int valueType = value->GetType();
        // A value whose type fits none of the three groups below keeps a null cell: its row has a
        // name, a type and a delete button, but nothing to edit the value with.
        UIComp* cell = nullptr;
        const String cellName = RowName(i, "value");
        if (valueType == KEY_VALUE_TYPE_BOOLEAN)
        {
            cell = Editor_CreateComp(this, "CHECKBOX", "EditorCheckbox", cellName.CStr(), row);
            if (cell != nullptr)
            {
                cell->scale = 0.8f;
                const bool on = static_cast<KeyValueBoolean*>(value)->value;
                ScreenManager::SetChecked(cell, on);
                ScreenManager::SetCompText(cell, "%s", on ? "true" : "false");
            }
        }
        else if (IsTextType(valueType))
        {
            cell = Editor_CreateComp(this, "EDITBOX", "EditorEditboxWide", cellName.CStr(), row);
            if (cell != nullptr)
            {
                SetProperty(cell, "editbox.max_chars", "128");
                SetProperty(cell, "editbox.ninepatch_width", "160");
                SetProperty(cell, "editbox.ninepatch_height", "26");
                cell->scale = 1.0f;
                ScreenManager::SetCompText(cell, "%s", value->GetValueAsString().CStr());
            }
        }
        else if (IsPickerType(valueType))
        {
            cell = Editor_CreateComp(this, "BUTTON", "EditorSmallButton", cellName.CStr(), row);
            if (cell != nullptr)
            {
                SetProperty(cell, "button.ninepatch_width", "244");
                cell->scale = 0.65f;
                for (const char* property : {"button.text_scale_idle", "button.text_scale_over",
                                             "button.text_scale_pressed", "button.text_scale_disabled"})
                {
                    SetProperty(cell, property, "1.3");
                }
                ScreenManager::SetCompText(cell, "%s", GetValueButtonText(value).CStr());
            }
        }
        if (cell != nullptr)
        {
            CopyColumn(cell, headingValue);
            cell->align = 4;
        }

        UIComp* remove =
            Editor_CreateComp(this, "BUTTON", "EditorSmallSquareButton", RowName(i, "delete").CStr(), row);
        if (remove != nullptr)
        {
            CopyColumn(remove, headingDelete);
            remove->localize = false;
            remove->scale = 0.75f;
            ScreenManager::SetCompText(remove, "%s", "X");
        }
    }
    uiSet->RefreshComps();
}

// Writes all rows back, not just the one being edited. It has to run while the rows still match
// the store index for index, that is, before a value is added or removed without a rebuild. Names
// are settled one row at a time from the top: with keys "a" and "b", typing "b" in the first row
// is refused because the second row still holds that name at that moment.
void ScreenKeyValueStoreEditor::Commit()
{
    if (store == nullptr || uiSet == nullptr)
    {
        return;
    }
    for (int i = 0; i < store->GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = store->GetKeyValueByIndex(i);
        UIComp* id = GetComp(RowName(i, "id").CStr());
        if (id != nullptr)
        {
            String text = ScreenManager::GetCompText(id);
            // A key needs a name to be found by, so an emptied box gets a random one. The loop
            // repeats until no key in the store has it, and the box is updated to show the result.
            if (text.IsEmpty())
            {
                do
                {
                    text = String::Format("id_%d", rand());
                } while (store->GetKeyValue(text.CStr()) != nullptr);
                ScreenManager::SetCompText(id, "%s", text.CStr());
            }
            // The clash test uses the cleaned-up name, as two different texts may become the same
            // key name. A holder equal to the value itself means that the name did not change,
            // which is allowed.
            String wanted = MakeValidKeyName(text.CStr());
            KeyValue* holder = store->GetKeyValue(wanted.CStr());
            if (holder != nullptr && holder != value)
            {
                // Two keys of one name would be one attribute in the saved file: one value would be lost.
                String notice = String::Format("Key name '%s' is already used; the key keeps the name '%s'.",
                                               wanted.CStr(), value->GetName());
                GetEmberlineCore().GetConsole().AddLine(0, notice.CStr(), 4.0f);
                ScreenManager::SetCompText(id, "%s", value->GetName());
            }
            else
            {
                value->SetName(wanted.CStr());
            }
            Editor_MarkEditbox(id, false);
        }
        UIComp* cell = GetComp(RowName(i, "value").CStr());
        // The type of the component is checked as well as that of the value, because the text on
        // buttons and checkboxes is a caption: "NONE - Pick..." must not be stored as a value.
        if (cell != nullptr && cell->type == UICOMP_EDITBOX && IsTextType(value->GetType()))
        {
            value->SetValueFromString(ScreenManager::GetCompText(cell).CStr());
            Editor_MarkEditbox(cell, false);
        }
    }
}

// Adds an empty value under a free name and returns it, or null if there is no store or the type
// name is unknown. The rows are not touched, so the caller has to rebuild them before the next
// Commit.
KeyValue* ScreenKeyValueStoreEditor::AddKey(const char* typeName)
{
    if (store == nullptr)
    {
        return nullptr;
    }
    const int type = KeyValueTypeFromString(typeName);
    if (type == KEY_VALUE_TYPE_INVALID)
    {
        return nullptr;
    }
    String name;
    // The counter knows nothing of names already in the store. If the store holds "new_0" and the
    // counter is at 0, the first try is taken and the key becomes "new_1".
    do
    {
        name = String::Format("new_%d", newKeyCounter++);
    } while (store->GetKeyValue(name.CStr()) != nullptr);
    KeyValue* value = store->Add(name.CStr(), type, "");
    if (value != nullptr)
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
    return value;
}

// Carries out a click on part of a row. A boolean is flipped on the spot; the picker types open
// another screen or a file picker and finish later in OnScreenMessage. The index is checked
// against the store, as it comes from a component name.
void ScreenKeyValueStoreEditor::RowAction(int index, const char* action)
{
    if (store == nullptr || index < 0 || index >= store->GetNumberOfKeyValues() || action == nullptr)
    {
        return;
    }
    KeyValue* value = store->GetKeyValueByIndex(index);
    if (Editor_Is(action, "delete"))
    {
        // The pending pointers refer to values inside the store, so any that point at this one are
        // cleared before it is deleted. A late picker reply would otherwise write through a
        // dangling pointer.
        if (value == pendingReference)
        {
            pendingReference = nullptr;
        }
        if (value == pendingPositionOrPath)
        {
            pendingPositionOrPath = nullptr;
        }
        if (value == pendingFile)
        {
            pendingFile = nullptr;
        }
        store->RemoveAndDelete(value);
        // There must be no Commit between the removal and the rebuild. After deleting row 1 of
        // three, store index 1 holds the former row 2, while the box "value_1_id" still shows the
        // deleted name and would be written into the wrong value.
        return;
    }
    // The picker's reply rebuilds the rows from the store, so text typed in other rows has to be
    // stored now. Commit adds and removes nothing, so the value pointer stays valid.
    Commit();
    if (!Editor_Is(action, "value"))
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    EmberlineCore& core = GetEmberlineCore();
    switch (value->GetType())
    {
    case KEY_VALUE_TYPE_BOOLEAN:
    {
        KeyValueBoolean* flag = static_cast<KeyValueBoolean*>(value);
        flag->value = !flag->value;
        break;
    }
    case KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE:
    {
        Screen* selector = Screen::FindScreen("StageEditorSelectStageObject");
        if (selector != nullptr)
        {
            // The selector is told which key to answer with before it is pushed. The same key is
            // tested in OnScreenMessage, so the two strings have to stay equal.
            manager.SendScreenMessage(selector, "ReturnMessageKey", "SelectStageObjectReference");
            manager.SendScreenMessage(selector, "Message", "Select stage object reference.");
            manager.PushScreen(selector, 0);
        }
        pendingReference = value;
        break;
    }
    case KEY_VALUE_TYPE_BITMAP:
        // The four file types share one pending pointer and one reply key, "SelectedValue"; they
        // differ in start folder and wildcard.
        pendingFile = value;
        core.OpenFilePicker("SelectedValue", "", "*.png;*.jpg", true, true);
        break;
    case KEY_VALUE_TYPE_SOUND:
        pendingFile = value;
        core.OpenFilePicker("SelectedValue", "", "*.wav;*.ogg;*.mp3", true, true);
        break;
    case KEY_VALUE_TYPE_ACTOR_TYPE:
        pendingFile = value;
        core.OpenFilePicker("SelectedValue", "actors/", "*.xml", true, true);
        break;
    case KEY_VALUE_TYPE_PARTICLE_EFFECT:
        pendingFile = value;
        core.OpenFilePicker("SelectedValue", "effects/", "*.xml", true, true);
        break;
    case KEY_VALUE_TYPE_POSITION:
    case KEY_VALUE_TYPE_PATH:
    {
        const bool isPath = value->GetType() == KEY_VALUE_TYPE_PATH;
        Screen* target = Screen::FindScreen(isPath ? "StageEditorEditPath" : "StageEditorSetPosition");
        if (target != nullptr)
        {
            manager.SendScreenMessage(target, "ReturnMessageKey",
                                      isPath ? "EditKeyValuePath" : "SetKeyValuePosition");
            manager.SendScreenMessage(target, "Message", isPath ? "Edit Path" : "Set key value position");
            // The target screen gets the current value as text and answers with text in the same
            // form, which OnScreenMessage hands to SetValueFromString.
            manager.SendScreenMessage(target, "Value", value->GetValueAsString().CStr());
            manager.PushScreen(target, 0);
        }
        pendingPositionOrPath = value;
        break;
    }
    default:
        break;
    }
}

// Returns true when the click was dealt with here. Row components are recognised by their name, so
// "value_3_delete" becomes index 3 and action "delete"; a click on the bare row has no action and
// is swallowed.
bool ScreenKeyValueStoreEditor::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    ScreenManager& manager = GetScreenManager();
    int index = -1;
    String action;
    if (Editor_ParseRowName(name, "value_", &index, &action))
    {
        if (!action.IsEmpty())
        {
            RowAction(index, action.CStr());
            // A click into an edit box must not rebuild, as that would remove the box the user is
            // about to type in. If a picker now covers this screen, the rebuild waits for its
            // reply.
            if (comp->type != UICOMP_EDITBOX && manager.GetTopScreen() == this)
            {
                RebuildRows();
            }
        }
        return true;
    }
    if (Editor_Is(name, "Back") || Editor_Is(name, "fader"))
    {
        // The box being typed in may still have focus, so its text is stored before the screen
        // goes.
        Commit();
        manager.PopScreen(this, true);
        return true;
    }
    if (Editor_StartsWith(name, "Add_"))
    {
        // The type name follows the four characters of "Add_": "Add_STAGE_OBJECT_REFERENCE" passes
        // "STAGE_OBJECT_REFERENCE".
        KeyValue* added = AddKey(name + 4);
        if (added != nullptr)
        {
            RebuildRows();
            // The new row is looked up by the last index, which counts on the store placing an
            // added value at the end.
            UIComp* last = GetComp(RowName(store->GetNumberOfKeyValues() - 1, "id").CStr());
            if (last != nullptr)
            {
                manager.FocusComp(last);
            }
        }
        return true;
    }
    return false;
}

void ScreenKeyValueStoreEditor::OnEditboxInput(UIComp* comp, int)
{
    Editor_MarkEditbox(comp, true);
}

void ScreenKeyValueStoreEditor::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        Commit();
    }
}

// Applies the answer of a picker to the value that was waiting for it. A reply with nothing
// pending is ignored, for instance when the value was deleted or another store was set in the
// meantime.
void ScreenKeyValueStoreEditor::OnScreenMessage(const char* key, const char* value)
{
    if (Editor_Is(key, "SelectStageObjectReference"))
    {
        if (pendingReference == nullptr)
        {
            return;
        }
        Stage* stage = GetCurrentStage();
        const int id = value != nullptr ? atoi(value) : 0;
        // An id of 0, a missing value or text that is not a number gives a null object, which
        // empties the reference.
        StageObject* object = stage != nullptr && id > 0 ? stage->GetStageObject((so_handle)id) : nullptr;
        static_cast<KeyValueStageObjectReference*>(pendingReference)->SetStageObject(object);
        RebuildRows();
    }
    else if (Editor_Is(key, "SetKeyValuePosition") || Editor_Is(key, "EditKeyValuePath"))
    {
        if (pendingPositionOrPath == nullptr)
        {
            return;
        }
        pendingPositionOrPath->SetValueFromString(value != nullptr ? value : "");
        RebuildRows();
    }
    else if (Editor_Is(key, "SelectedValue"))
    {
        if (pendingFile == nullptr)
        {
            return;
        }
        pendingFile->SetValueFromString(Editor_RemoveSoundExtensions(value).CStr());
        RebuildRows();
        // One file pick answers one request, so a further "SelectedValue" message finds nothing
        // pending.
        pendingFile = nullptr;
    }
}

// Fills lines with up to maximum key names already used for this value type that contain the typed
// text, and returns how many. The match is case-sensitive and may be anywhere in the name: "oo"
// finds "door". A result above zero also tells the caller that the store and the focused box exist
// and that the row index is in range.
int ScreenKeyValueStoreEditor::GetNameSuggestions(UIComp* focused, String* lines, int maximum)
{
    int index = -1;
    String action;
    if (store == nullptr || focused == nullptr || focused->type != UICOMP_EDITBOX ||
        !Editor_ParseRowName(focused->name.CStr(), "value_", &index, &action) || !action.Equals("id") ||
        index < 0 || index >= store->GetNumberOfKeyValues())
    {
        return 0;
    }
    String typed = ScreenManager::GetCompText(focused);
    // Empty text is contained in every name, so without this test an empty box would list them
    // all.
    if (typed.IsEmpty())
    {
        return 0;
    }
    const Array<String>& used = KeyValue::GetUsedKeyNames(store->GetKeyValueByIndex(index)->GetType());
    int count = 0;
    for (const String& name : used)
    {
        if (strstr(name.CStr(), typed.CStr()) != nullptr && count < maximum)
        {
            lines[count++] = name;
        }
    }
    return count;
}

// Tab puts the first suggestion into the focused name box. That changes the text of the box alone;
// the key is renamed at the next Commit.
bool ScreenKeyValueStoreEditor::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN)
    {
        return true;
    }
    const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    if (key == 9)
    {
        UIComp* focused = GetScreenManager().pointers[0].focusedComp;
        String first;
        if (GetNameSuggestions(focused, &first, 1) > 0)
        {
            ScreenManager::SetCompText(focused, "%s", first.CStr());
        }
    }
    else if (key == 13)
    {
        // Enter applies what was typed (as Tab and a click away do) before the rows show the store again.
        Commit();
        RebuildRows();
    }
    return true;
}

// Draws the components, then the list of name suggestions on top of them, below the focused box.
// With no suggestions or no font it stops early, so past that point the focused box and the store
// are known to exist.
void ScreenKeyValueStoreEditor::Draw()
{
    DrawComponents();
    UIComp* focused = GetScreenManager().pointers[0].focusedComp;
    String lines[16];
    const int count = GetNameSuggestions(focused, lines, 16);
    cv_font_t* font = count > 0 ? CV_Graphics_GetFont("editor/ui/fonts/small.qfn") : nullptr;
    if (font == nullptr)
    {
        return;
    }
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t noAlign = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&noAlign);
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_SetDepth(&zero);
    // From here to the pop, positions are in the box's own space, so the list follows the box's
    // place and scale. The pop has to match this push.
    Matrix4 world = focused->GetWorldMatrix();
    HighLevelRenderer::PushWorldTransform(&world);
    float widest = focused->width_before_scaling;
    for (int i = 0; i < count; ++i)
    {
        const float w = CV_Graphics_GetTextWidth(font, "%s", lines[i].CStr());
        widest = w > widest ? w : widest;
    }
    const float lineHeight = (float)font->line_height;
    // The background starts 4 units above the text and is 8 taller than it, leaving 4 on either
    // side. Three lines of height 20 give a box of 68.
    const float boxY = focused->height_before_scaling - 4.0f;
    const float boxWidth = widest + 8.0f;
    const float boxHeight = (float)count * lineHeight + 8.0f;
    const float half = 0.5f;
    CV_Graphics_SetColor(&zero, &zero, &zero);
    CV_Graphics_SetAlpha(&half);
    CV_Graphics_DrawRect(&zero, &boxY, &boxWidth, &boxHeight);
    CV_Graphics_SetColor(&one, &one, &one);
    // Skipping the six characters of "value_" leaves "3_id", which atoi reads as 3. The
    // suggestions came from the same list, so its first entry can be compared with them and drawn
    // at full opacity.
    const Array<String>& used =
        KeyValue::GetUsedKeyNames(store->GetKeyValueByIndex(atoi(focused->name.CStr() + 6))->GetType());
    const float textX = 5.0f;
    for (int i = 0; i < count; ++i)
    {
        const float alpha = used.Count() > 0 && lines[i].Equals(used[0].CStr()) ? 1.0f : 0.8f;
        CV_Graphics_SetAlpha(&alpha);
        const float textY = focused->height_before_scaling + (float)i * lineHeight;
        CV_Graphics_DrawText(font, &textX, &textY, "%s", lines[i].CStr());
    }
    HighLevelRenderer::PopWorldTransform();
    GetScreenManager().SetDefaultDrawDepth();
}

// Panel and fader are shown while this screen is on top and fade out under a picker.
void ScreenKeyValueStoreEditor::Update(float)
{
    if (uiSet == nullptr)
    {
        return;
    }
    const bool top = GetScreenManager().GetTopScreen() == this;
    UIComp* panel = GetComp("panel");
    ScreenManager::SetCompVisibleWithAnimation(panel, top);
    ScreenManager::SetCompVisibleWithAnimation(GetComp("fader"), top);
    if (panel != nullptr)
    {
        const float a = panel->visibilityAlpha;
        // Eases the slide with the fade: the offset is 0 at full visibility, about 0.29 at half
        // and 1 when hidden.
        panel->position_offset.y = 1.0f - cosf((1.0f - a) * 3.14159265f * 0.5f);
    }
}

void ScreenKeyValueStoreEditor::OnEnter()
{
    RebuildRows();
    pendingReference = nullptr;
    pendingPositionOrPath = nullptr;
    Screen* below = GetScreenManager().PeekScreen(1);
    // Picking a stage object needs a stage editor, so the button for adding such a reference is
    // shown only if the name of the screen below starts with "StageEditor".
    ScreenManager::SetCompVisible(uiSet != nullptr ? GetComp("Add_STAGE_OBJECT_REFERENCE") : nullptr,
                                  below != nullptr && Editor_StartsWith(below->GetName(), "StageEditor"));
}

void ScreenKeyValueStoreEditor::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}
