/*
 * Edits the collider of one actor type in place, with a preview that draws the shape. Refresh
 * copies the collider into the widgets and ApplyFields copies them back, while the slicing, hull
 * and auto-detect actions rewrite the collider and then call Refresh. The collider kind is picked
 * in a value selector, whose answer returns through OnScreenMessage and decides which property
 * section is visible.
 */
#include <cstdlib>
#include <cstring>

#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/KeyValue.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/content/ContentEditorsCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"

namespace
{
// The order is fixed by the kind numbers: index i names kind i + 1, so "MESH" at index 3 is kind
// 4. A new name has to match its constant's position, and the literal 4 in both conversions has to
// grow with the table.
const char* const kKindNames[4] = {"NONE", "SPHERE", "CYLINDER", "MESH"};
} // namespace

// Turns a name into its kind number. "NULL" is accepted without a report, while an unknown name or
// a null pointer is reported and also gives the null kind.
int ColliderTypeFromString(const char* text)
{
    if (text != nullptr)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (strcmp(text, kKindNames[i]) == 0)
            {
                return i + 1;
            }
        }
        if (strcmp(text, "NULL") == 0)
        {
            return COLLIDER_KIND_NULL;
        }
    }
    CV_Core_Report(1, "Unknown collider type '%s'", text != nullptr ? text : "(null)");
    return COLLIDER_KIND_NULL;
}

// Reverse of ColliderTypeFromString; a number outside 1 to 4 reads as "NULL" and never indexes the
// table.
const char* ColliderTypeName(int kind)
{
    return kind >= 1 && kind <= 4 ? kKindNames[kind - 1] : "NULL";
}

ScreenActorTypeColliderProperties::ScreenActorTypeColliderProperties()
{
    SetName("ActorTypeColliderProperties");
    preview.Init();
}

bool ScreenActorTypeColliderProperties::Preload()
{
    LoadUISet("editor/ui");
    // The first registered type serves as the default until a message supplies another through
    // TakeActorType.
    actor_type = ActorTypeRegistry::Global().GetByIndex(0);
    selectorDisabled = true;
    // Starting height for GenerateBySlicing, equal to the one AutoDetect uses. It is no collider
    // property, so Refresh never overwrites it.
    ContentEditor_SetText(this, "MESH_edge_list_slice_generation_z", "-20");
    return true;
}

void ScreenActorTypeColliderProperties::OnEnter()
{
    Refresh();
}

void ScreenActorTypeColliderProperties::OnLeave()
{
    preview.Release();
}

void ScreenActorTypeColliderProperties::OnBecomeTopScreen()
{
    preview.ShowActorType(actor_type);
    // The preview is held still while the collider is edited.
    preview.paused = true;
}

void ScreenActorTypeColliderProperties::Update(float dt)
{
    preview.Update(dt);
}

void ScreenActorTypeColliderProperties::OnDrawComponent(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Preview") && actor_type != nullptr)
    {
        // Collider drawing is switched on just for this preview and the former value put back
        // afterwards, so drawing elsewhere keeps its own setting.
        bool saved = ContentEditor_SwapBooleanSetting(SETTING_DRAW_COLLIDERS, true);
        preview.DrawToComponent(comp);
        ContentEditor_SwapBooleanSetting(SETTING_DRAW_COLLIDERS, saved);
    }
}

void ScreenActorTypeColliderProperties::Refresh()
{
    if (actor_type == nullptr)
    {
        return;
    }
    const Collider& c = actor_type->collider;
    // At most one section shows, but the fields of every kind are filled below, so hidden ones are
    // current when the kind changes.
    ScreenManager::SetCompVisible(GetComp("Properties_CYLINDER"), c.kind == COLLIDER_KIND_CYLINDER);
    ScreenManager::SetCompVisible(GetComp("Properties_SPHERE"), c.kind == COLLIDER_KIND_SPHERE);
    ScreenManager::SetCompVisible(GetComp("Properties_MESH"), c.kind == COLLIDER_KIND_MESH);
    ContentEditor_SetText(this, "ColliderType", "%s", ColliderTypeName(c.kind));
    // Four significant digits are shown: -12.3456 appears as -12.35, and ApplyFields reads that
    // same text.
    ContentEditor_SetText(this, "CYLINDER_min_z", "%.4g", (double)c.min_z);
    ContentEditor_SetText(this, "CYLINDER_max_z", "%.4g", (double)c.max_z);
    ContentEditor_SetText(this, "CYLINDER_radius_xy", "%.4g", (double)c.radius_xy);
    ContentEditor_SetText(this, "CYLINDER_offset_x", "%.4g", (double)c.cylinder_offset.x);
    ContentEditor_SetText(this, "CYLINDER_offset_y", "%.4g", (double)c.cylinder_offset.y);
    ContentEditor_SetText(this, "CYLINDER_offset_z", "%.4g", (double)c.cylinder_offset.z);
    ContentEditor_SetText(this, "SPHERE_radius", "%.4g", (double)c.sphere_radius);
    ContentEditor_SetText(this, "MESH_edge_list_min_z", "%.4g", (double)c.edges.min_z);
    ContentEditor_SetText(this, "MESH_edge_list_max_z", "%.4g", (double)c.edges.max_z);
    ContentEditor_SetText(this, "MESH_EdgeListDetails", "%d edges", c.edges.Count());
}

// Writes the fields of all kinds, hidden sections included. The last argument of each read is the
// fallback value, for example 32 for a radius.
void ScreenActorTypeColliderProperties::ApplyFields()
{
    if (actor_type != nullptr)
    {
        Collider& c = actor_type->collider;
        ContentEditor_ReadFloatOr(this, "CYLINDER_min_z", &c.min_z, -60.0f);
        ContentEditor_ReadFloatOr(this, "CYLINDER_max_z", &c.max_z, 0.0f);
        ContentEditor_ReadFloatOr(this, "CYLINDER_radius_xy", &c.radius_xy, 32.0f);
        ContentEditor_ReadFloatOr(this, "CYLINDER_offset_x", &c.cylinder_offset.x, 0.0f);
        ContentEditor_ReadFloatOr(this, "CYLINDER_offset_y", &c.cylinder_offset.y, 0.0f);
        ContentEditor_ReadFloatOr(this, "CYLINDER_offset_z", &c.cylinder_offset.z, 0.0f);
        ContentEditor_ReadFloatOr(this, "SPHERE_radius", &c.sphere_radius, 32.0f);
        ContentEditor_ReadFloatOr(this, "MESH_edge_list_min_z", &c.edges.min_z, -60.0f);
        ContentEditor_ReadFloatOr(this, "MESH_edge_list_max_z", &c.edges.max_z, 0.0f);
    }
    ContentEditor_ClearEditedTints(this);
}

void ScreenActorTypeColliderProperties::GenerateBySlicing()
{
    // Only a mesh collider is built from a slice, so dragging the height field with another kind
    // selected changes nothing.
    if (actor_type == nullptr || actor_type->collider.kind != COLLIDER_KIND_MESH)
    {
        return;
    }
    float z = 0.0f;
    ContentEditor_ReadFloatOr(this, "MESH_edge_list_slice_generation_z", &z, 0.0f);
    Collider& c = actor_type->collider;
    if (actor_type->model != nullptr)
    {
        // A model is cut at height z. Without one, the first bitmap's size makes a box, so a 64 by
        // 32 bitmap passes 64, 32 and 1. With neither, the collider stays as it is.
        c.InitFromModelSlice(actor_type->model, Matrix4(), z);
    }
    else if (actor_type->initialBitmapA != nullptr)
    {
        cv_bitmap_t* bitmap = actor_type->initialBitmapA;
        c.InitBox(Vector3(), Vector3{(float)bitmap->width, (float)bitmap->height, 1.0f});
    }
    Refresh();
}

void ScreenActorTypeColliderProperties::SimplifyToConvexHull()
{
    if (actor_type == nullptr)
    {
        return;
    }
    actor_type->collider.edges.SimplifyToConvexHull();
    Refresh();
}

void ScreenActorTypeColliderProperties::AutoDetect()
{
    if (actor_type == nullptr)
    {
        return;
    }
    Collider& c = actor_type->collider;
    if (actor_type->model != nullptr)
    {
        c.InitFromModelSlice(actor_type->model, Matrix4(), -20.0f);
    }
    else
    {
        // With no model to measure, a standard cylinder is used, 120 units high with its top at 0.
        // The offset is not reset.
        c.kind = COLLIDER_KIND_CYLINDER;
        c.min_z = -120.0f;
        c.max_z = 0.0f;
        c.radius_xy = 30.0f;
    }
    Refresh();
}

void ScreenActorTypeColliderProperties::OnEditboxInput(UIComp* comp, int character)
{
    if (comp == nullptr)
    {
        return;
    }
    if (Editor_IsEnterCharacter(character))
    {
        ApplyFields();
    }
    else
    {
        ContentEditor_MarkEdited(comp);
    }
}

bool ScreenActorTypeColliderProperties::OnInputEvent(cv_event_t* event)
{
    preview.HandleInput(event);
    // Key 13 or any pointer press stores all fields, so a click on a button acts on the values
    // just typed.
    if ((event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 13) ||
        event->type == CV_EVENT_POINTER_PRESSED)
    {
        ApplyFields();
    }
    else if (event->type == CV_EVENT_POINTER_MOVED)
    {
        // Moving the pointer while the height field is held rebuilds the slice on every move, so
        // the outline follows the drag.
        UIComp* pressed = GetScreenManager().pointers[0].pressedComp;
        if (pressed != nullptr && pressed->name.Equals("MESH_edge_list_slice_generation_z"))
        {
            GenerateBySlicing();
        }
    }
    return true;
}

bool ScreenActorTypeColliderProperties::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const String& name = comp->name;
    if (comp->type == UICOMP_EDITBOX)
    {
        ApplyFields();
    }
    // Edits from a clicked edit box are already stored by now; a handled back click ends here and
    // reaches none of the actions below.
    if (LeaveOnBackClick(name))
    {
        return true;
    }
    if (name.Equals("GenerateEdgeListBySlicing"))
    {
        GenerateBySlicing();
    }
    else if (name.Equals("SimplifyEdgeListToConvexHull"))
    {
        SimplifyToConvexHull();
    }
    else if (name.Equals("AutoDetectColliderProperties"))
    {
        AutoDetect();
    }
    else if (name.Equals("ColliderType"))
    {
        Array<String> names;
        // The selector offers the four table names. "NULL" is not among them, though it can be
        // passed as the current value.
        for (const char* kind : kKindNames)
        {
            names.Add(String(kind));
        }
        requests.openValueSelector(
            "Select ColliderType", this, "SelectedColliderType", names,
            actor_type != nullptr ? ColliderTypeName(actor_type->collider.kind) : "NULL", false);
    }
    return true;
}

void ScreenActorTypeColliderProperties::OnScreenMessage(const char* key, const char* value)
{
    if (key == nullptr)
    {
        return;
    }
    if (TakeActorType(key, value))
    {
        // The widgets still show the previous type, and ApplyFields would write those values into
        // the new one if they were not refreshed.
        Refresh();
    }
    else if (strcmp(key, "SelectedColliderType") == 0)
    {
        if (actor_type != nullptr)
        {
            // An unknown name sets the null kind, and Refresh then hides all three property
            // sections.
            actor_type->collider.kind = ColliderTypeFromString(value);
            Refresh();
        }
    }
}
