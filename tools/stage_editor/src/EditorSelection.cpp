// The editor's selected objects (by handle, so deleted objects drop out) and the object under the cursor.
#include <cmath>
#include <cstring>

#include "cv/Input.h"

#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/EmberlineCore.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorTransformTools.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "content/ParticleEmitterCore.h"
#include "world/Stage.h"
#include "world/StageServices.h"

EditorSelection::EditorSelection() = default;

// Packs the filter into bits, with bit i standing for kind i. If just entries 0 and 2 are on, the
// mask is 1 + 4 = 5.
uint32_t EditorSelection::GetTypeMask() const
{
    uint32_t mask = 0;
    for (int i = 0; i < 8; ++i)
    {
        mask |= typeFilter[i] ? (1u << i) : 0u;
    }
    return mask;
}

StageObject* EditorSelection::PickAt(Stage* stage, float screenX, float screenY) const
{
    if (stage == nullptr)
    {
        return nullptr;
    }
    uint32_t mask = GetTypeMask();
    StageObject* picked = stage->PickStageObject(screenX, screenY, mask, 16.0f);
    // The view ray starts at the main camera, which would always be nearest: it is never a pick.
    if (picked != nullptr && picked == stage->GetMainCamera())
    {
        // The second pick drops the whole camera kind, so it can't return another camera at this
        // spot either.
        picked = stage->PickStageObject(screenX, screenY, mask & ~(1u << SO_KIND_CAMERA), 16.0f);
    }
    return picked;
}

// Hovering works on just two screens, told apart by name. On any other top screen, or with none,
// the hovered object is cleared so that a later press can't act on a stale one.
StageObject* EditorSelection::UpdateHover()
{
    ScreenManager& manager = GetScreenManager();
    Screen* top = manager.GetTopScreen();
    const char* name = top != nullptr ? top->GetName() : "";
    if (strcmp(name, "StageEditor") != 0 && strcmp(name, "StageEditorSelectStageObject") != 0)
    {
        hovered = nullptr;
        return nullptr;
    }
    StageObject* result = PickAt(GetCurrentStage(), manager.pointers[0].x, manager.pointers[0].y);
    // During states 2 to 10 nothing counts as hovered, yet the caller still gets the pick. State
    // 1, the box selection, keeps its hovered object because HandlePointer adds it on release.
    hovered = (state >= 2 && state <= 10) ? nullptr : result;
    return result;
}

// Refuses null, objects already selected and the main camera of the object's stage. Callers can
// therefore add freely, and Remove can stop at its first match.
bool EditorSelection::Add(StageObject* object)
{
    if (object == nullptr || Contains(object))
    {
        return false;
    }
    Stage* stage = object->GetStage();
    if (stage != nullptr && stage->GetMainCamera() == object)
    {
        return false;
    }
    handles.Add(StageObjectHandle(object));
    return true;
}

void EditorSelection::RemoveAt(int index)
{
    if (index >= 0 && index < handles.Count())
    {
        handles.RemoveAt(index);
    }
}

bool EditorSelection::Remove(StageObject* object)
{
    for (int i = 0; i < handles.Count(); ++i)
    {
        if (handles[i].Matches(object))
        {
            handles.RemoveAt(i);
            return true;
        }
    }
    return false;
}

bool EditorSelection::Contains(const StageObject* object) const
{
    for (int i = 0; i < handles.Count(); ++i)
    {
        if (object != nullptr && handles[i].Matches(object))
        {
            return true;
        }
    }
    return false;
}

// Null means either an index out of range or an object that no longer exists, so callers must test
// the result even when looping up to Count().
StageObject* EditorSelection::Get(int index) const
{
    return index >= 0 && index < handles.Count() ? handles[index].Get() : nullptr;
}

// Replaces the selection, and with a null stage just empties it. Kinds of 8 and above are skipped
// before the filter is indexed, as it is read for eight kinds.
void EditorSelection::SelectAll(Stage* stage)
{
    handles.Empty();
    if (stage == nullptr)
    {
        return;
    }
    for (int i = 0; i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = stage->GetStageObjectByIndex(i);
        if (object != nullptr && object->GetKind() < 8 && typeFilter[object->GetKind()])
        {
            Add(object);
        }
    }
}

// Unlike SelectAll, this ignores the type filter: the requested kind is selected even when its
// filter entry is off.
void EditorSelection::SelectAllOfType(Stage* stage, uint32_t kind)
{
    handles.Empty();
    if (stage == nullptr)
    {
        return;
    }
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(kind); ++i)
    {
        Add(stage->GetObjectOfKind(kind, i));
    }
}

// Returns how many objects were deleted directly. With a parent and its child selected, parent
// first, the child's handle has failed by its turn and the result is 1. Objects that are skipped,
// such as those not deletable or on another stage, still leave the selection.
int EditorSelection::DeleteSelected(Stage* stage)
{
    int deleted = 0;
    // Handles are taken first: deleting a parent also takes its children, whose handles then fail.
    Array<StageObjectHandle> taken = handles;
    handles.Empty();
    hovered = nullptr;
    for (int i = 0; i < taken.Count(); ++i)
    {
        StageObject* object = taken[i].Get();
        if (stage == nullptr || object == nullptr || object->GetStage() != stage || !object->IsDeletable() ||
            object == stage->GetMainCamera())
        {
            continue;
        }
        stage->DeleteStageObject(object);
        ++deleted;
    }
    return deleted;
}

void EditorSelection::Update(float)
{
    // Going backwards keeps the indexes still to be visited unchanged when an entry is removed.
    for (int i = handles.Count() - 1; i >= 0; --i)
    {
        if (handles[i].Get() == nullptr)
        {
            handles.RemoveAt(i);
        }
    }
    if (hovered != nullptr && !hovered->IsLive())
    {
        hovered = nullptr;
    }
}

// Averages the centres of the selected objects' bounding boxes, each with equal weight. Boxes
// spanning 0 to 2 and 4 to 8 in x have centres 1 and 6, which gives 3.5. With nothing selected the
// point lies 1000 units ahead of the main camera. If no handle still resolves, the result is
// Vector3{}, which also avoids dividing by zero.
Vector3 ComputeSelectionFocusPoint(Stage* stage, const EditorSelection& selection)
{
    Array<StageObjectHandle> copy = selection.handles;
    if (copy.Count() == 0)
    {
        SOCamera* camera = stage != nullptr ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
        if (camera == nullptr)
        {
            return Vector3{};
        }
        Vector3 p = camera->transform.position;
        Vector3 f = camera->GetForwardVector();
        return Vector3{p.x + 1000.0f * f.x, p.y + 1000.0f * f.y, p.z + 1000.0f * f.z};
    }
    Vector3 sum;
    int n = 0;
    for (int i = 0; i < copy.Count(); ++i)
    {
        StageObject* object = copy[i].Get();
        if (object == nullptr)
        {
            continue;
        }
        sum.x += (object->bounds.boxMin.x + object->bounds.boxMax.x) * 0.5f;
        sum.y += (object->bounds.boxMin.y + object->bounds.boxMax.y) * 0.5f;
        sum.z += (object->bounds.boxMin.z + object->bounds.boxMax.z) * 0.5f;
        ++n;
    }
    return n > 0 ? Vector3{sum.x / n, sum.y / n, sum.z / n} : Vector3{};
}

Vector3 GetStageEditorFocusPoint()
{
    return ComputeSelectionFocusPoint(GetCurrentStage(), GetStageEditorSelection());
}

// Tests world positions in x and y and ignores height, so the corners must be world coordinates,
// not screen ones. It adds to the selection without clearing it.
void EditorSelection::SelectInRectangle(Stage* stage, float x1, float y1, float x2, float y2)
{
    if (stage == nullptr)
    {
        return;
    }
    // The corners may come in any order: x1 = 10 and x2 = 4 give left = 4 and right = 4 + 6 = 10.
    float left = fminf(x1, x2), top = fminf(y1, y2);
    float right = left + fabsf(x1 - x2), bottom = top + fabsf(y1 - y2);
    for (int i = 0; i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = stage->GetStageObjectByIndex(i);
        if (object == nullptr || object->GetKind() >= 8 || !typeFilter[object->GetKind()])
        {
            continue;
        }
        const Vector3& p = object->transform.worldPosition;
        if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom)
        {
            Add(object);
        }
    }
}

// Objects of different kinds are never alike. Within a kind, the test is on what the object shows
// or plays, and kinds without a case of their own match on kind alone. The casts below rely on the
// kind check made first.
bool EditorSelection::IsLike(StageObject* candidate, StageObject* object)
{
    if (candidate == nullptr || object == nullptr || candidate->GetKind() != object->GetKind())
    {
        return false;
    }
    switch (object->GetKind())
    {
    case SO_KIND_ACTOR:
    {
        StageActorServices* actors = GetStageActorServices();
        return actors != nullptr && actors->GetActorType(candidate) == actors->GetActorType(object);
    }
    case SO_KIND_PARTICLE_EMITTER:
        return static_cast<SOParticleEmitter*>(candidate)->GetCore().effect ==
               static_cast<SOParticleEmitter*>(object)->GetCore().effect;
    case SO_KIND_DECAL:
        return static_cast<SODecal*>(candidate)->bitmap == static_cast<SODecal*>(object)->bitmap;
    case SO_KIND_SOUND_SOURCE:
        return static_cast<SOSoundSource*>(candidate)->GetSound() ==
               static_cast<SOSoundSource*>(object)->GetSound();
    case SO_KIND_MARKER:
        // A marker with an empty name is like no other marker, so unnamed ones aren't selected
        // together.
        return object->GetName()[0] != 0 && strcmp(candidate->GetName(), object->GetName()) == 0;
    case SO_KIND_LIGHT:
    {
        const SOLight* a = static_cast<SOLight*>(candidate);
        const SOLight* b = static_cast<SOLight*>(object);
        // Colours are floats, so each channel gets a small tolerance instead of an exact
        // comparison.
        return fabsf(a->colorR - b->colorR) <= 0.000001f && fabsf(a->colorG - b->colorG) <= 0.000001f &&
               fabsf(a->colorB - b->colorB) <= 0.000001f && fabsf(a->colorA - b->colorA) <= 0.000001f;
    }
    default:
        return true;
    }
}

// Adds to the present selection and takes no notice of the type filter.
void EditorSelection::SelectAllLike(Stage* stage, StageObject* object)
{
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfStageObjects(); ++i)
    {
        StageObject* candidate = stage->GetStageObjectByIndex(i);
        if (IsLike(candidate, object))
        {
            Add(candidate);
        }
    }
}

namespace
{
Vector3 PointerOnPlane(Stage* stage, const cv_event_t* event, float z)
{
    float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    return stage->ScreenToWorld(x, y, z);
}
bool Held(int key)
{
    return CV_Core_GetKeyState(key) != 0;
}
} // namespace

// Measures the gap between pivot and pointer afresh at the pivot's present height, so the next
// move starts from where the pivot is now.
void EditorSelection::Regrab(Stage* stage, float px, float py)
{
    StageObject* pivot = grabPivot.Get();
    if (stage == nullptr || pivot == nullptr)
    {
        return;
    }
    Vector3 p = pivot->transform.worldPosition;
    Vector3 w = stage->ScreenToWorld(px, py, p.z);
    grabOffset = Vector3{p.x - w.x, p.y - w.y, p.z - w.z};
    lastPointerY = py;
}

// Puts the selected objects under the pointer: at the hit point if the ray from the main camera
// meets an actor, otherwise on the ground. The target doesn't depend on where an object stood
// before, so spacing between the selected objects isn't kept.
void EditorSelection::DropToSurface(Stage* stage, float px, float py)
{
    SOCamera* main = stage != nullptr ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
    if (main == nullptr)
    {
        return;
    }
    Vector3 from = main->transform.worldPosition;
    Vector3 to = stage->ScreenToWorld(px, py, 5000.0f);
    Vector3 ground = stage->ScreenToGroundPosition(px, py);
    // The height is looked up again at the found x and y, so the fallback point uses the stage's
    // own ground height there.
    ground.z = stage->GetGroundHeightAtPosition(ground.x, ground.y);
    for (int i = 0; i < Count(); ++i)
    {
        StageObject* object = Get(i);
        if (object == nullptr)
        {
            continue;
        }
        // The selected objects never catch the ray themselves.
        StageRaycastResult hit = stage->RaycastExcluding(from, to, 0, handles);
        bool onActor = hit.hit && hit.object != nullptr && hit.object->GetKind() == SO_KIND_ACTOR;
        stage->SetObjectPosition(object, onActor ? hit.point : ground);
    }
}

// Works out one shift from the pivot and applies it to the selected objects, which keeps their
// spacing unless snapping or stacking changes it.
void EditorSelection::MoveGrabbed(Stage* stage, float px, float py)
{
    StageObject* pivot = grabPivot.Get();
    if (stage == nullptr || pivot == nullptr || Count() == 0)
    {
        return;
    }
    Vector3 p = pivot->transform.worldPosition;
    Vector3 w = stage->ScreenToWorld(px, py, p.z);
    // The offset stops the pivot from jumping to the pointer. A pivot at x = 100 grabbed at 96 has
    // an offset of 4, and moving the pointer to 106 gives 106 + 4 - 100 = 10.
    Vector3 delta{w.x + grabOffset.x - p.x, w.y + grabOffset.y - p.y, grabOffset.z};
    // X and Y keep a move to one axis; Z lifts by the pointer's vertical motion.
    if (state == 8)
    {
        delta.y = 0.0f;
    }
    else if (state == 9)
    {
        delta.x = 0.0f;
    }
    else if (state == 10)
    {
        // Moving the pointer from y = 100 to 110 gives a z shift of 20. Storing the new y makes
        // the next event count just the motion since this one.
        delta = Vector3{0.0f, 0.0f, 2.0f * (py - lastPointerY)};
        lastPointerY = py;
    }
    bool snap = (snapToGrid || Held(17)) && state != 10;
    int step = EditorTransformTools::SnapStep(stage->GetCellSize(), Held(16));
    bool stack = Held('A') || GetEmberlineCore().GetSettingBool(SETTING_EDITOR_SNAP_MOVED_ACTORS_ON_GROUND);
    for (int i = 0; i < Count(); ++i)
    {
        StageObject* object = Get(i);
        bool childOfSelected = false;
        // Walks the whole parent chain, so a grandchild of a selected object is skipped too. It
        // already moves with its ancestor and would otherwise be shifted twice.
        for (StageObject* up = object != nullptr ? object->GetParent() : nullptr; up != nullptr;
             up = up->GetParent())
        {
            childOfSelected = childOfSelected || Contains(up);
        }
        if (object == nullptr || childOfSelected)
        {
            continue;
        }
        Vector3 q = object->transform.worldPosition;
        Vector3 target{q.x + delta.x, q.y + delta.y, q.z + delta.z};
        if (snap)
        {
            // Snapping has to come before the conversion to the parent's space, because the target
            // is still a world position here.
            target = EditorTransformTools::SnapMovedPosition(target, (int)state, step);
        }
        // A child's position is set relative to its parent, so the world target goes through the
        // parent's inverse matrix.
        if (object->GetParent() != nullptr)
        {
            target = EditorTransformTools::TransformPoint(object->GetParent()->transform.inverseWorldMatrix,
                                                          target);
        }
        if (stack)
        {
            // Just x and y are passed on, so the computed z has no effect while stacking is on.
            stage->SetPositionByStackingOnTop(object, target.x, target.y);
        }
        else
        {
            stage->SetObjectPosition(object, target);
        }
    }
    // Stacking may have changed the pivot's height, and the old offset was measured at the former
    // one.
    if (stack)
    {
        Regrab(stage, px, py);
    }
}

// Drives selection by pointer through the state field: 0 is idle, 1 is a box selection and 7 to 10
// are moves. A left press starts a box or a move, pointer motion feeds it, and the release returns
// to 0. The press relies on the hovered object, so UpdateHover has to run beforehand.
bool EditorSelection::HandlePointer(Stage* stage, const cv_event_t* event)
{
    if (stage == nullptr || event == nullptr)
    {
        return false;
    }
    uint16_t button = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
    bool shift = Held(EDITOR_KEY_SHIFT);
    if (event->type == CV_EVENT_POINTER_PRESSED && button == 511)
    {
        // States 2 to 6 are left running; just a box or a move is ended here.
        if (state == 1 || (state >= 7 && state <= 10))
        {
            state = 0;
        }
        Clear();
        return false;
    }
    if (event->type == CV_EVENT_POINTER_PRESSED && button == EDITOR_KEY_MOUSE_LEFT)
    {
        Vector3 point;
        StageObject* target = hovered != nullptr && hovered->IsLive() ? hovered : nullptr;
        if (target != nullptr)
        {
            point = PointerOnPlane(stage, event, target->transform.worldPosition.z);
            if (!Held(18)) // ALT boxes anyway
            {
                bool selected = Contains(target);
                if (selected && shift)
                {
                    Remove(target);
                    return true;
                }
                // A plain press on an object that is already selected keeps the selection, so a
                // whole group can be dragged by any member.
                if (!shift && !selected)
                {
                    Clear();
                }
                Add(target);
                StageObject* pivot = target;
                // MoveGrabbed skips an object whose parent is selected, so such a target makes a
                // poor reference for the shift. The first selected object takes over, and the
                // pointer is projected again at that object's height.
                if (pivot->GetParent() != nullptr && Contains(pivot->GetParent()) && GetFirst() != nullptr)
                {
                    pivot = GetFirst();
                    point = PointerOnPlane(stage, event, pivot->transform.worldPosition.z);
                }
                state = 7;
                grabPivot.Set(pivot);
                const Vector3& p = pivot->transform.worldPosition;
                grabOffset = Vector3{p.x - point.x, p.y - point.y, p.z - point.z};
            }
        }
        else
        {
            point = PointerOnPlane(stage, event, 0.0f);
        }
        // Stops a box from starting over a move begun just above or over another state already in
        // progress.
        if (state != 0)
        {
            return false;
        }
        state = 1;
        boxStart = boxEnd = point;
        if (!shift)
        {
            Clear();
        }
        return false;
    }
    if (event->type == CV_EVENT_POINTER_MOVED && state == 1)
    {
        boxEnd = PointerOnPlane(stage, event, 0.0f);
        // The selection is rebuilt on each motion, so objects that fall outside a shrinking box
        // drop out. With shift held, those it has once covered stay selected.
        if (!shift)
        {
            Clear();
        }
        SelectInRectangle(stage, boxStart.x, boxStart.y, boxEnd.x, boxEnd.y);
        return true;
    }
    if (event->type == CV_EVENT_POINTER_MOVED && state >= 7 && state <= 10)
    {
        MoveGrabbed(stage, (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X),
                    (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y));
        return true;
    }
    if (event->type == CV_EVENT_POINTER_RELEASED)
    {
        if (state == 1)
        {
            boxEnd = PointerOnPlane(stage, event, 0.0f);
            state = 0;
            // A press and release without motion selects the hovered object this way when ALT
            // skipped the normal selection.
            if (hovered != nullptr && hovered->IsLive())
            {
                Add(hovered);
            }
            return true;
        }
        if (state >= 7 && state <= 10)
        {
            state = 0;
        }
        // The move is over, so the pivot is let go. Ground decals are baked here, once per
        // release, and not on each motion event.
        grabPivot = StageObjectHandle();
        stage->BakeGroundDecals();
        for (int i = 0; i < Count(); ++i)
        {
            StageObject* object = Get(i);
            if (object != nullptr)
            {
                object->UpdateTransform();
            }
        }
        return false;
    }
    return false;
}
