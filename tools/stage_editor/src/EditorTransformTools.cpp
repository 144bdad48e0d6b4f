/*
 * Implements the editor's clipboard and its transform operations on selected stage objects. The
 * clipboard keeps copied objects as XML together with their average world position, so a paste can
 * land relative to any point. The free functions snap moved positions, clone objects with their
 * children, and change parents while keeping the place in the world. Parent changes and clones go
 * through world space, because an object's transform.position is relative to its parent.
 */
#include "stage_editor/EditorTransformTools.h"

#include <cmath>
#include <cstring>

#include "cv/DataManager.h"
#include "cv/TextBuffer.h"
#include "stage_editor/EditorCamera.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"
#include "world/StageObject.h"

StageClipboard::~StageClipboard()
{
    delete text;
}

// A null stage leaves the previous copy in place. Null entries count neither towards the sum nor
// the divisor: world positions (0, 0) and (100, 40) give the centre (50, 20), and a copy without
// objects gets (0, 0).
void StageClipboard::Copy(Stage* stage, const Array<StageObject*>& objects)
{
    if (stage == nullptr)
    {
        return;
    }
    delete text;
    StageWriter writer(stage);
    text = writer.WriteStageObjectsToXML(objects);
    float sumX = 0.0f, sumY = 0.0f;
    int counted = 0;
    for (int i = 0; i < objects.Count(); ++i)
    {
        if (objects[i] != nullptr)
        {
            float x = 0.0f, y = 0.0f;
            objects[i]->transform.GetWorldPositionXY(&x, &y);
            sumX += x;
            sumY += y;
            ++counted;
        }
    }
    centreX = counted > 0 ? sumX / (float)counted : 0.0f;
    centreY = counted > 0 ? sumY / (float)counted : 0.0f;
}

// The pasted objects are shifted by the target minus the copied centre, so their layout is kept:
// centre (50, 20) pasted at (300, 80) moves everything by (250, 60). Returns false for an empty
// clipboard or text that does not parse.
bool StageClipboard::Paste(Stage* stage, float x, float y)
{
    if (stage == nullptr || text == nullptr)
    {
        return false;
    }
    DMDatabase database;
    const char* data = text->CStr();
    if (!database.LoadFromMemory(data, strlen(data)))
    {
        return false;
    }
    stage->PasteExternalStage(&database, x - centreX, y - centreY, 0.0f);
    return true;
}

namespace EditorTransformTools
{
Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// Integer division: 60 gives 30, while a cell size of 1 gives 0, which SnapMovedPosition takes as
// no snapping.
int SnapStep(int cellSize, bool half)
{
    return half ? cellSize / 2 : cellSize;
}

// The modes are the selection's move states: 7 snaps x and y, 8 only x, 9 only y, and 10 returns
// the position as it is. With step 60, 95 becomes 120, and -30 becomes -60 because roundf takes
// halves away from zero.
Vector3 SnapMovedPosition(const Vector3& position, int mode, int step)
{
    if (step <= 0 || mode == 10)
    {
        return position;
    }
    float s = (float)step;
    Vector3 out = position;
    if (mode == 7)
    {
        out.x = roundf(position.x / s) * s;
        out.y = roundf(position.y / s) * s;
    }
    else if (mode == 8)
    {
        out.x = roundf(position.x / s) * s;
    }
    else if (mode == 9)
    {
        out.y = roundf(position.y / s) * s;
    }
    return out;
}

void CloneChildren(Stage* stage, StageObject* source, StageObject* clone)
{
    if (stage == nullptr || source == nullptr || clone == nullptr)
    {
        return;
    }
    // The list is copied: the clones join the clone, never the source, but the source may be edited by hooks.
    Array<StageObject*> children;
    for (int i = 0; i < source->GetNumberOfChildren(); ++i)
    {
        children.Add(source->GetChild(i));
    }
    for (int i = 0; i < children.Count(); ++i)
    {
        StageObject* child = children[i];
        if (child == nullptr)
        {
            continue;
        }
        Vector3 local = child->transform.position;
        StageObject* made = stage->CloneStageObject(child, local);
        if (made == nullptr)
        {
            continue;
        }
        made->SetParent(clone);
        // Set again after SetParent, so that the clone has the same parent-relative position as
        // its source.
        stage->SetObjectPosition(made, local);
        CloneChildren(stage, child, made);
    }
}

int DuplicateSelected(Stage* stage, EditorSelection* selection, const Vector3& groundPoint)
{
    StageObject* first = selection != nullptr ? selection->GetFirst() : nullptr;
    if (stage == nullptr || first == nullptr)
    {
        return 0;
    }
    Vector3 anchor = first->transform.position;
    float dx = groundPoint.x - anchor.x, dy = groundPoint.y - anchor.y;
    Array<StageObject*> clones;
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* source = selection->Get(i);
        // An object whose parent is also selected is skipped: CloneChildren already copies it
        // along with that parent.
        if (source == nullptr || (source->GetParent() != nullptr && selection->Contains(source->GetParent())))
        {
            continue;
        }
        Vector3 local = source->transform.position;
        Vector3 moved{local.x + dx, local.y + dy, local.z};
        if (StageObject* parent = source->GetParent())
        {
            moved = TransformPoint(parent->transform.ComputeWorldMatrix(), moved);
        }
        StageObject* clone = stage->CloneStageObject(source, moved);
        if (clone == nullptr)
        {
            continue;
        }
        stage->SetObjectPosition(clone, moved);
        clones.Add(clone);
        CloneChildren(stage, source, clone);
    }
    // The selection changes only after the loop, which still reads the sources from it.
    selection->Clear();
    for (int i = 0; i < clones.Count(); ++i)
    {
        selection->Add(clones[i]);
    }
    return clones.Count();
}

// Each object is turned into world values, detached, attached and turned into the new parent's
// values. A scale of 2 under a parent of 3 becomes 6, and then 4 under a parent of 1.5. A null
// parent only detaches.
void SetParentOfSelected(Stage* stage, EditorSelection* selection, StageObject* parent)
{
    if (stage == nullptr || selection == nullptr)
    {
        return;
    }
    for (int i = 0; i < selection->Count(); ++i)
    {
        StageObject* object = selection->Get(i);
        if (object == nullptr)
        {
            continue;
        }
        StageObjectTransform& t = object->transform;
        Vector3 position = t.position;
        if (StageObject* old = object->GetParent())
        {
            position = TransformPoint(old->transform.ComputeWorldMatrix(), position);
            t.angles.z += old->transform.GetWorldAngle();
            t.scale *= old->transform.GetWorldScale();
        }
        object->SetParent(nullptr);
        object->SetParent(parent);
        // The conversion runs only if the parent was really taken; otherwise the object keeps its
        // world values.
        if (parent != nullptr && object->GetParent() == parent)
        {
            parent->transform.UpdateWorldMatrix();
            position = TransformPoint(parent->transform.GetInverseWorldMatrix(), position);
            t.angles.z -= parent->transform.GetWorldAngle();
            float parentScale = parent->transform.GetWorldScale();
            // A parent without size would give an infinite scale: the object keeps its own.
            if (parentScale > 0.0f)
            {
                t.scale /= parentScale;
            }
        }
        stage->SetObjectPosition(object, position);
    }
}
} // namespace EditorTransformTools
