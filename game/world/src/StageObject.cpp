// Stage object base: kind table, transforms, parent chains and the pool hooks.
#include "world/StageObject.h"

#include <cmath>
#include <cstring>

#include "cv/Core.h"
#include "world/StageLog.h"
#include "world/Stage.h"
#include "world/StageMessage.h"

namespace
{
const char* const kKindNames[SO_KIND_COUNT] = {"UNKNOWN",      "LIGHT", "MARKER",           "ACTOR",
                                               "SOUND_SOURCE", "DECAL", "PARTICLE_EMITTER", "CAMERA"};

void RemoveFirst(Array<StageObject*>& list, StageObject* object)
{
    int index = list.IndexOf(object);
    if (index >= 0)
    {
        list.RemoveAt(index);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Transform.

void StageObjectTransform::Reset()
{
    *this = StageObjectTransform();
}

void StageObjectTransform::ResetKeepingParent()
{
    StageObjectTransform* keep = parent;
    *this = StageObjectTransform();
    parent = keep;
}

void StageObjectTransform::Set(const Vector3& newPosition, float heading, float newScale)
{
    position = newPosition;
    angles = Vector3{0.0f, 0.0f, heading};
    scale = newScale;
}

void StageObjectTransform::GetPositionXY(float* x, float* y) const
{
    *x = position.x;
    *y = position.y;
}

bool StageObjectTransform::Equals(const StageObjectTransform& other) const
{
    return position.x == other.position.x && position.y == other.position.y &&
           position.z == other.position.z && angles.x == other.angles.x && angles.y == other.angles.y &&
           angles.z == other.angles.z && scale == other.scale;
}

void StageObjectTransform::ApplyMatrix(const Matrix4& m)
{
    Vector3 p = position;
    position.x = m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3);
    position.y = m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3);
    position.z = m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    angles.z = angles.z - atan2f(m.At(0, 1), m.At(0, 0));
}

Matrix4 StageObjectTransform::BuildLocalMatrix(const Vector3& position, const Vector3& angles, float scale)
{
    float cx = cosf(angles.x), sx = sinf(angles.x);
    float cy = cosf(angles.y), sy = sinf(angles.y);
    float cz = cosf(angles.z), sz = sinf(angles.z);
    Matrix4 rx;
    rx.At(1, 1) = cx;
    rx.At(1, 2) = sx;
    rx.At(2, 1) = -sx;
    rx.At(2, 2) = cx;
    Matrix4 ry;
    ry.At(0, 0) = cy;
    ry.At(0, 2) = -sy;
    ry.At(2, 0) = sy;
    ry.At(2, 2) = cy;
    Matrix4 rz;
    rz.At(0, 0) = cz;
    rz.At(0, 1) = -sz;
    rz.At(1, 0) = sz;
    rz.At(1, 1) = cz;
    Matrix4 rotation = rz * ry * rx;
    // T x S x R: scale the rotation rows, then put the translation in the fourth column.
    Matrix4 local;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            local.At(r, c) = rotation.At(r, c) * scale;
        }
    }
    local.At(0, 3) = position.x;
    local.At(1, 3) = position.y;
    local.At(2, 3) = position.z;
    return local;
}

Matrix4 StageObjectTransform::ComputeWorldMatrix() const
{
    Matrix4 local = BuildLocalMatrix(position, angles, scale);
    if (parent == nullptr)
    {
        return local;
    }
    return parent->ComputeWorldMatrix() * local;
}

void StageObjectTransform::UpdateWorldMatrix()
{
    worldMatrix = ComputeWorldMatrix();
    inverseWorldMatrix = worldMatrix;
    inverseWorldMatrix.Invert();
    worldPosition = Vector3{worldMatrix.At(0, 3), worldMatrix.At(1, 3), worldMatrix.At(2, 3)};
}

void StageObjectTransform::GetWorldPositionXY(float* x, float* y) const
{
    *x = worldPosition.x;
    *y = worldPosition.y;
}

float StageObjectTransform::GetWorldAngle() const
{
    float sum = 0.0f;
    for (const StageObjectTransform* t = this; t != nullptr; t = t->parent)
    {
        sum += t->angles.z;
    }
    return sum;
}

float StageObjectTransform::GetWorldScale() const
{
    float product = 1.0f;
    for (const StageObjectTransform* t = this; t != nullptr; t = t->parent)
    {
        product *= t->scale;
    }
    return product;
}

Vector3 StageObjectTransform::GetWorldRightVector() const
{
    return Vector3{worldMatrix.At(0, 0), worldMatrix.At(1, 0), worldMatrix.At(2, 0)};
}

Vector3 StageObjectTransform::GetWorldUpVector() const
{
    return Vector3{worldMatrix.At(0, 1), worldMatrix.At(1, 1), worldMatrix.At(2, 1)};
}

Vector3 StageObjectTransform::GetWorldForwardVector() const
{
    return Vector3{-worldMatrix.At(0, 2), -worldMatrix.At(1, 2), -worldMatrix.At(2, 2)};
}

// ---------------------------------------------------------------------------------------------------------
// Kind table.

const char* StageObject::GetTypeName(uint32_t id)
{
    if (id < 1 || id >= SO_KIND_COUNT)
    {
        return kKindNames[0];
    }
    return kKindNames[id];
}

uint32_t StageObject::GetTypeIdByName(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    for (uint32_t id = 1; id < SO_KIND_COUNT; ++id)
    {
        if (strcmp(kKindNames[id], name) == 0)
        {
            return id;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// Object.

StageObject::StageObject() = default;

StageObject::~StageObject()
{
    FreeDelayedMessages();
}

void StageObject::Reset()
{
    name.Clear();
    stage = nullptr;
    enabled = true;
    serial = 0;
    handle = 0;
    timeScale = 1.0f;
    creationTime = 0;
    parent = nullptr;
    gameStarted = false;
    spatialDatabaseEntry = nullptr;
    serializable = true;
    deletable = true;
    tags.Clear();
}

void StageObject::RefreshPosition()
{
    if (stage != nullptr)
    {
        stage->SetObjectPosition(this, transform.position);
    }
    else
    {
        UpdateTransform();
    }
}

void StageObject::DetachFromParent()
{
    RemoveFirst(parent->children, this);
    parent = nullptr;
    transform.parent = nullptr;
}

void StageObject::FreeDelayedMessages()
{
    for (int i = delayedMessages.Count() - 1; i >= 0; --i)
    {
        delete delayedMessages[i];
    }
    delayedMessages.Empty();
}

void StageObject::Release()
{
    if (parent != nullptr)
    {
        DetachFromParent();
        RefreshPosition();
    }
    for (int i = children.Count() - 1; i >= 0; --i)
    {
        StageObject* child = children[i];
        children.RemoveAt(i);
        child->parent = nullptr;
        child->transform.parent = nullptr;
        child->RefreshPosition();
    }
    children.Empty();
    FreeDelayedMessages();
    keyValues.Clear();
}

void StageObject::SetScale(float newScale)
{
    if (stage != nullptr)
    {
        stage->SetObjectTransform(this, transform.position, transform.angles.z, newScale);
    }
    else
    {
        transform.scale = newScale;
    }
}

void StageObject::CopyFrom(const StageObject* other)
{
    if (other == nullptr || other == this)
    {
        return;
    }
    // An object placed in a stage keeps what makes it itself there: its pool serial (the object id, which
    // stale-pointer checks compare), its handle, its owning stage and its started state (which decides
    // whether the stage starts it). A copy outside any stage, such as a backup, takes the id and the started
    // state. The creation time and the enabled and deletable flags stay the destination's own everywhere: a
    // copy of the main camera (which may not be deleted) or of a switched-off emitter is an ordinary object.
    if (stage == nullptr && handle == 0)
    {
        serial = other->serial;
        gameStarted = other->gameStarted;
    }
    // The parent link is settled by SetParent below, which needs the current one.
    StageObjectTransform* keepParent = transform.parent;
    transform = other->transform;
    transform.parent = keepParent;
    name.Assign(other->name.Data());
    timeScale = other->timeScale;
    // Only the source's values: what the destination held before is dropped, not merged.
    keyValues.Clear();
    keyValues.CopyFrom(&other->keyValues);
    bounds = other->bounds;
    tags = other->tags;
    serializable = other->serializable;
    // The children and the delayed messages stay each object's own (not shared): every object frees its own
    // messages and detaches its own children, so shared arrays would be freed twice.
    SetParent(other->parent);
}

void StageObject::UpdateTransformMatrix()
{
    transform.UpdateWorldMatrix();
}

void StageObject::UpdateTransform()
{
    UpdateTransformMatrix();
    for (int i = 0; i < children.Count(); ++i)
    {
        children[i]->UpdateTransform();
    }
    UpdateBounds();
}

void StageObject::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    bounds.center = p;
    bounds.radius = 16.0f;
    bounds.boxMin = Vector3{p.x - 16.0f, p.y - 16.0f, p.z - 16.0f};
    bounds.boxMax = Vector3{p.x + 16.0f, p.y + 16.0f, p.z + 16.0f};
}

void StageObject::SetParent(StageObject* newParent)
{
    if (newParent == parent)
    {
        return;
    }
    if (newParent == this)
    {
        StageReport(1, "StageObject::SetParent Trying to parent object %d to itself. Not doing that.",
                    (int)handle);
        return;
    }
    if (parent != nullptr && newParent != nullptr)
    {
        for (StageObject* up = parent->parent; up != nullptr; up = up->parent)
        {
            if (up == newParent)
            {
                StageReport(1,
                            "StageObject::SetParent Trying to parent stage object %d to its ancestor. Not "
                            "doing that.",
                            (int)handle);
                return;
            }
        }
    }
    for (StageObject* up = newParent; up != nullptr; up = up->parent)
    {
        if (up == this)
        {
            StageReport(1,
                        "StageObject::SetParent New parent is ancestor of this stage object (ref #%d). Not "
                        "setting reference as it would result in circular reference loop.",
                        (int)handle);
            return;
        }
    }
    if (parent != nullptr)
    {
        RemoveFirst(parent->children, this);
    }
    parent = newParent;
    if (newParent != nullptr)
    {
        transform.parent = &newParent->transform;
        newParent->children.Add(this);
    }
    else
    {
        transform.parent = nullptr;
    }
    RefreshPosition();
}

void StageObject::Unparent()
{
    if (parent == nullptr)
    {
        return;
    }
    Matrix4 parentWorld = parent->transform.ComputeWorldMatrix();
    RemoveFirst(parent->children, this);
    transform.ApplyMatrix(parentWorld);
    transform.parent = nullptr;
    parent = nullptr;
    RefreshPosition();
}

int StageObject::CountChildrenOfKind(uint32_t id) const
{
    int count = 0;
    for (int i = 0; i < children.Count(); ++i)
    {
        if (children[i]->kind == id)
        {
            ++count;
        }
    }
    return count;
}

StageObject* StageObject::GetChild(int index) const
{
    if (index < 0 || index >= children.Count())
    {
        return nullptr;
    }
    return children[index];
}
