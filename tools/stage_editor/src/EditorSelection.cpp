// The editor's selected objects (by handle, so deleted objects drop out) and the object under the cursor.
#include <cstring>

#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

EditorSelection::EditorSelection() = default;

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
        picked = stage->PickStageObject(screenX, screenY, mask & ~(1u << SO_KIND_CAMERA), 16.0f);
    }
    return picked;
}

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
    hovered = (state >= 2 && state <= 10) ? nullptr : result;
    return result;
}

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

StageObject* EditorSelection::Get(int index) const
{
    return index >= 0 && index < handles.Count() ? handles[index].Get() : nullptr;
}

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
