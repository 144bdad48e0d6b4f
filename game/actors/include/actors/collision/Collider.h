// The collision shape of an actor type or a marker in its owner's local frame (x, y horizontal, z vertical):
// none, a sphere, an upright cylinder, or a mesh outline with a height range; its file arrays, bounds and
// the geometric queries of movement, ray casts, sweeps and marker tests.
#pragma once

#include <cstdint>

#include "actors/collision/ColliderEdges.h"
#include "cv/Color.h"
#include "cv/Matrix4.h"
#include "cv/Vector3.h"

class DMDatabase;
class Model;
class StageObject;

enum ColliderKind : int32_t
{
    // Invalid; read as NONE.
    COLLIDER_KIND_NULL = 0,
    COLLIDER_KIND_NONE = 1,
    COLLIDER_KIND_SPHERE = 2,
    COLLIDER_KIND_CYLINDER = 3,
    COLLIDER_KIND_MESH = 4,
};

// "NULL", "NONE", "SPHERE", "CYLINDER", "MESH"; "NULL" for any other value.
const char* ColliderKindToString(int32_t kind);

// Bounds in the owner's frame, or moved to the world.
struct ColliderBounds
{
    Vector3 centre;
    Vector3 half_extents;
    // Of the bounding sphere.
    float radius = 0.0f;
    float radius_xy = 0.0f;
    float half_height = 0.0f;

    // Through the top three rows of a row-major matrix.
    void Transform(const Matrix4& m);
    void TranslateScale(const Vector3& position, float scale);
};

struct ColliderHit
{
    Vector3 point;
    Vector3 normal;
};

class Collider
{
  public:
    // Mesh colliders of more edges get a performance report.
    static constexpr int kEdgeBudget = 50;

    Collider() { Reset(); }

    // Kind NULL and the default sizes; keeps the edge storage and the edge list's closed flag.
    void Reset();
    void InitCylinder(const Vector3& offset, float radius, float height);
    // A closed rectangle outline of the box's x and y with its z range; the box corners from centre +-
    // size/2.
    void InitBox(const Vector3& centre, const Vector3& size);
    // The outline of the model sliced at height z after the transform; the box corners stay as they were.
    void InitFromModelSlice(const Model* model, const Matrix4& transform, float z);

    // The arrays COLLIDER and COLLIDER_EDGES of an actor type file. The type's name goes into the reports
    // and its model becomes a mesh's model. Bad values are reported and read as defaults; never fails.
    void Read(const char* typeName, const Model* typeModel, const DMDatabase* database);
    void Write(DMDatabase* database) const;

    void ComputeBounds(ColliderBounds* bounds) const;

    // 2D tests in the owner's frame.
    bool IntersectsCircle(const Vector2& centre, float radius) const;
    bool IntersectsSegment(const Vector2& a, const Vector2& b) const;
    // The penetration vector from the circle toward the shape; the caller moves the circle back by it.
    bool PushOutCircle(const Vector2& centre, float radius, Vector2* push) const;
    // CYLINDER only: the smaller of the horizontal and the vertical push survives.
    bool PushOutSphere(const Vector3& centre, float radius, Vector3* push) const;

    // Segment from start to end in the owner's frame.
    bool RayCast(ColliderHit* hit, const Vector3& start, const Vector3& end) const;
    bool RayTest(const Vector3& start, const Vector3& end) const;
    // Start and end in world space, through the owner's world matrices.
    bool RayCastWorld(ColliderHit* hit, const Vector3& start, const Vector3& end,
                      const StageObject* owner) const;

    // The shape's lines in the current world transform.
    void DrawDebug(const Color& color) const;

    int32_t kind = COLLIDER_KIND_NULL;
    Vector3 sphere_offset;
    float sphere_radius = 60.0f;
    Vector3 cylinder_offset;
    float min_z = -100.0f;
    float max_z = 0.0f;
    float radius_xy = 60.0f;
    // MESH only, not owned: the actor type's model, used by ray casts.
    const Model* model = nullptr;
    ColliderEdges edges;
    // MESH only.
    Vector3 bounds_min;
    Vector3 bounds_max;
};

// The frame statistics' collider-test counter that RayCastWorld increments; null (the default) counts
// nowhere. The framework points it at its statistics at start-up.
void Collider_SetTestCounter(uint32_t* counter);
