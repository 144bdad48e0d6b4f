/*
 * Edits the list of props attached to an actor type: each has an id, a bone, an actor type of its
 * own and a mount offset, rotation and scale. The listbox line index doubles as the index into the
 * type's props array, so every change to the array is followed by a Refresh that rebuilds the
 * lines. ApplyFields carries the boxes into the selected prop and Refresh carries the prop back.
 * Changes go straight into the shared type object, and nothing here writes its file.
 */
#include <cstdlib>
#include <cstring>

#include "actors/types/ActorType.h"
#include "cv/Input.h"
#include "content/Model.h"
#include "content/Skeleton.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"

namespace
{
// Rotations are stored in radians but shown and typed in degrees: a stored 1.570796 shows as 90,
// and a typed 180 is stored as about 3.14159.
const double kRadiansToDegrees = 57.29577951308232;
const double kDegreesToRadians = 0.017453292519943295;

// Gives null when the layout lacks "Props" or it is not a listbox, so callers must check before
// using the list.
UICompListbox* PropList(Screen* screen)
{
    UIComp* comp = screen->GetComp("Props");
    return comp != nullptr && comp->type == UICOMP_LISTBOX ? static_cast<UICompListbox*>(comp) : nullptr;
}

bool HasPropId(const ActorType* type, const char* id)
{
    for (const ActorTypeProp* prop : type->props)
    {
        if (prop->id.Equals(id))
        {
            return true;
        }
    }
    return false;
}
} // namespace

ScreenActorTypePropsEditor::ScreenActorTypePropsEditor()
{
    SetName("ActorTypePropsEditor");
    preview.Init();
}

bool ScreenActorTypePropsEditor::Preload()
{
    LoadUISet("editor/ui");
    actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    selectorDisabled = true;
    return true;
}

void ScreenActorTypePropsEditor::OnEnter()
{
    preview.Create(kActorTypePreviewStage, actor_type, this);
    Refresh();
}

void ScreenActorTypePropsEditor::OnLeave()
{
    // Text still in the boxes is taken over before the screen goes, so leaving does not drop the
    // last edit.
    ApplyFields();
    preview.Release();
}

void ScreenActorTypePropsEditor::Update(float dt)
{
    preview.Update(dt);
}

void ScreenActorTypePropsEditor::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Preview"))
    {
        preview.DrawToComponent(comp);
    }
}

// Returns an index valid for the props array, or -1. Callers rely on a result of 0 or more also
// meaning that actor_type is not null.
int ScreenActorTypePropsEditor::GetSelectedProp()
{
    UICompListbox* list = PropList(this);
    if (list == nullptr || actor_type == nullptr || list->lines.Count() == 0)
    {
        return -1;
    }
    int index = list->GetSelectedLineIndex();
    // The list can briefly differ from the array, for instance after a prop was removed but before
    // Refresh, so the line is checked against the array as well.
    return index >= 0 && index < actor_type->props.Count() ? index : -1;
}

void ScreenActorTypePropsEditor::Refresh()
{
    preview.RefreshProps();
    UICompListbox* list = PropList(this);
    if (list != nullptr)
    {
        // Rebuilding the lines would lose the selection, so it is read first and put back after
        // the loop. If it no longer fits the array, GetSelectedProp gives -1 and the panel is
        // hidden.
        int selected = list->GetSelectedLineIndex();
        list->RemoveAllLines();
        for (int i = 0; actor_type != nullptr && i < actor_type->props.Count(); ++i)
        {
            list->AddLine(nullptr, "%s", actor_type->props[i]->id.CStr());
        }
        list->selectedLine = selected;
    }
    int index = GetSelectedProp();
    ScreenManager::SetCompVisible(GetComp("panel_prop"), index >= 0);
    ScreenManager::SetCompActive(GetComp("RemoveSelectedProp"), index >= 0);
    if (index < 0)
    {
        return;
    }
    const ActorTypeProp* prop = actor_type->props[index];
    ContentEditor_SetText(this, "Prop_id", "%s", prop->id.CStr());
    ContentEditor_SetText(this, "SetSelectedPropBoneId", "%s",
                          prop->boneId.IsEmpty() ? "<none>" : prop->boneId.CStr());
    String typeName(prop->actorType != nullptr ? prop->actorType->GetName() : "");
    // Shortened for display only: "actors/tank.xml" shows as "tank", while the prop keeps pointing
    // at the type itself.
    typeName.Replace("actors/", "");
    typeName.Replace(".xml", "");
    ContentEditor_SetText(this, "SetSelectedPropActorType", "%s",
                          prop->actorType != nullptr ? typeName.CStr() : "<none>");
    ContentEditor_SetText(this, "Prop_mount_offset_x", "%g", (double)prop->mountOffset.x);
    ContentEditor_SetText(this, "Prop_mount_offset_y", "%g", (double)prop->mountOffset.y);
    ContentEditor_SetText(this, "Prop_mount_offset_z", "%g", (double)prop->mountOffset.z);
    ContentEditor_SetText(this, "Prop_mount_scale", "%g", (double)prop->mountScale);
    ContentEditor_SetText(this, "Prop_mount_rotation_angles_x", "%g",
                          prop->mountRotation.x * kRadiansToDegrees);
    ContentEditor_SetText(this, "Prop_mount_rotation_angles_y", "%g",
                          prop->mountRotation.y * kRadiansToDegrees);
    ContentEditor_SetText(this, "Prop_mount_rotation_angles_z", "%g",
                          prop->mountRotation.z * kRadiansToDegrees);
}

// Ends in Refresh, so the boxes then show the values as stored, not as typed.
void ScreenActorTypePropsEditor::ApplyFields()
{
    int index = GetSelectedProp();
    if (index < 0)
    {
        return;
    }
    ActorTypeProp* prop = actor_type->props[index];
    String text;
    if (GetComp("Prop_id") != nullptr)
    {
        prop->id.Assign(ContentEditor_GetText(this, "Prop_id", &text) ? text.CStr() : "");
    }
    ContentEditor_ReadFloat(this, "Prop_mount_offset_x", &prop->mountOffset.x);
    ContentEditor_ReadFloat(this, "Prop_mount_offset_y", &prop->mountOffset.y);
    ContentEditor_ReadFloat(this, "Prop_mount_offset_z", &prop->mountOffset.z);
    ContentEditor_ReadFloat(this, "Prop_mount_scale", &prop->mountScale);
    const char* angles[3] = {"Prop_mount_rotation_angles_x", "Prop_mount_rotation_angles_y",
                             "Prop_mount_rotation_angles_z"};
    float* targets[3] = {&prop->mountRotation.x, &prop->mountRotation.y, &prop->mountRotation.z};
    for (int i = 0; i < 3; ++i)
    {
        // An angle whose box yields no text keeps its value. Text that is not a number becomes 0,
        // as atof returns 0 for it.
        if (ContentEditor_GetText(this, angles[i], &text))
        {
            *targets[i] = (float)(atof(text.CStr()) * kDegreesToRadians);
        }
    }
    // The matrix is worked out from offset, rotation and scale, so it must be computed again after
    // any of them changes; ResetTransform and AddProp do the same.
    prop->ComputeMountMatrix();
    Refresh();
}

ActorTypeProp* ScreenActorTypePropsEditor::AddProp()
{
    if (actor_type == nullptr)
    {
        return nullptr;
    }
    ActorTypeProp* prop = new ActorTypeProp();
    prop->id.Assign("new");
    // Ids must differ within a type: the first new prop is "new", and later ones get a random
    // number, drawn again until the id is free.
    while (HasPropId(actor_type, prop->id.CStr()))
    {
        prop->id.AssignFormat("new_%d", rand());
    }
    prop->boneId.Assign("root");
    prop->ComputeMountMatrix();
    // From here the type's array holds the prop; RemoveSelectedProp is where it is deleted again.
    actor_type->props.Add(prop);
    UICompListbox* list = PropList(this);
    if (list != nullptr)
    {
        // Selected before Refresh so that the panel fills from the new prop, and again after it
        // because Refresh writes back the index the list reported. With two props before, the
        // third gets index 2.
        list->selectedLine = actor_type->props.Count() - 1;
        Refresh();
        list->selectedLine = actor_type->props.Count() - 1;
    }
    return prop;
}

void ScreenActorTypePropsEditor::RemoveSelectedProp()
{
    int index = GetSelectedProp();
    if (index >= 0)
    {
        ActorTypeProp* prop = actor_type->props[index];
        // Taken out of the array before it is deleted, so the array never holds a pointer to a
        // freed prop.
        actor_type->props.RemoveAt(index);
        delete prop;
    }
    UICompListbox* list = PropList(this);
    if (list != nullptr)
    {
        int selected = list->GetSelectedLineIndex();
        list->selectedLine = selected > 0 ? selected - 1 : 0;
        Refresh();
    }
}

void ScreenActorTypePropsEditor::ResetTransform()
{
    int index = GetSelectedProp();
    if (index < 0)
    {
        return;
    }
    ActorTypeProp* prop = actor_type->props[index];
    prop->mountOffset = Vector3();
    prop->mountRotation = Vector3();
    prop->mountScale = 1.0f;
    prop->ComputeMountMatrix();
    Refresh();
}

// An empty name clears the prop's actor type. False means the type was refused as its own prop;
// true is also returned when no prop is selected and nothing changes.
bool ScreenActorTypePropsEditor::SetSelectedPropActorType(const char* name)
{
    ActorType* type =
        name != nullptr && name[0] != 0 ? ActorTypeRegistry::Global().GetActorType(name, true) : nullptr;
    if (type != nullptr && type == actor_type)
    {
        GetEmberlineCore().DeveloperPrint(
            "Can't add the actor type self as prop. Would result in infinite loop.");
        return false;
    }
    int index = GetSelectedProp();
    if (index >= 0)
    {
        actor_type->props[index]->actorType = type;
        Refresh();
    }
    return true;
}

void ScreenActorTypePropsEditor::OnFocusLost(PointerState*, UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_EDITBOX)
    {
        ApplyFields();
    }
}

bool ScreenActorTypePropsEditor::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    if (event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 13)
    {
        ApplyFields();
    }
    else if (event->type == CV_EVENT_POINTER_MOVED)
    {
        // While the pointer moves with an edit box held down, the fields are applied on each move,
        // so a value changed by dragging shows in the preview at once.
        UIComp* pressed = GetScreenManager().pointers[0].pressedComp;
        if (pressed != nullptr && pressed->type == UICOMP_EDITBOX)
        {
            ApplyFields();
        }
    }
    return true;
}

bool ScreenActorTypePropsEditor::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    // The tests below are separate ifs, not a chain, and all compare the same name. The "Prop_"
    // prefix does not match "Props", so choosing a line refreshes the panel without first writing
    // old box text into the newly chosen prop.
    LeaveOnBackClick(name);
    if (Editor_StartsWith(name.CStr(), "Prop_"))
    {
        ApplyFields();
    }
    if (name.Equals("Props"))
    {
        Refresh();
    }
    if (name.Equals("ResetTransform"))
    {
        ResetTransform();
    }
    if (name.Equals("AddProp"))
    {
        AddProp();
    }
    UICompListbox* list = PropList(this);
    bool lineChosen = list != nullptr && list->lines.Count() > 0 && list->GetSelectedLineIndex() >= 0;
    if (name.Equals("SetSelectedPropActorType") && lineChosen)
    {
        // The answer comes back as "SelectedPropActorType" and is applied to whichever prop is
        // selected at that time.
        requests.openFilePicker("SelectedPropActorType", "actors", "*.xml", true, false);
    }
    if (name.Equals("SetSelectedPropBoneId"))
    {
        int index = GetSelectedProp();
        const Model* model = actor_type != nullptr ? actor_type->model : nullptr;
        // Bone names come from the type's own model, so without a loaded model or skeleton there
        // is nothing to choose from and no selector opens.
        if (index >= 0 && model != nullptr && model->skeleton != nullptr)
        {
            Array<String> bones;
            for (const SkeletonBone& bone : model->skeleton->bones)
            {
                bones.Add(bone.name);
            }
            requests.openValueSelector("Select Bone Id", this, "SelectedPropBoneId", bones,
                                       actor_type->props[index]->boneId.CStr(), false);
        }
    }
    if (name.Equals("RemoveSelectedProp"))
    {
        RemoveSelectedProp();
    }
    return true;
}

void ScreenActorTypePropsEditor::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    // Tried first: when the message hands over an actor type, the list must be rebuilt, since the
    // old lines belong to the former type.
    if (TakeActorType(key, value))
    {
        Refresh();
    }
    else if (strcmp(key, "SelectedPropActorType") == 0)
    {
        SetSelectedPropActorType(value);
    }
    else if (strcmp(key, "SelectedPropBoneId") == 0)
    {
        int index = GetSelectedProp();
        if (index >= 0)
        {
            actor_type->props[index]->boneId.Assign(value != nullptr ? value : "");
            Refresh();
        }
    }
}
