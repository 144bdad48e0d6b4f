// The outline of a mesh collider: 2D edges with outward normals, the joints where edges meet, a height range
// and a horizontal radius; its cleanup, the convex hull of an outline and the slicing of a model into one.
#pragma once

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "cv/Vector3.h"
#include "world/Geometry.h"

class Model;

// The 2D point of the geometry tests, under the name the collider code uses.
using Vector2 = GeometryPoint2D;

struct ColliderEdge
{
    Vector2 p0;
    Vector2 p1;
    // After cleanup the unit right-hand normal: (p1.y - p0.y, p0.x - p1.x) normalised.
    Vector2 normal;
};

class ColliderEdges
{
  public:
    ColliderEdges() = default;
    ColliderEdges(const ColliderEdges& other) { Assign(other); }
    ColliderEdges& operator=(const ColliderEdges& other)
    {
        Assign(other);
        return *this;
    }

    // Copies the other list, reallocating only when the capacity is too small.
    void Assign(const ColliderEdges& other);
    int Count() const { return items.count; }
    // Coordinates and normal unchanged.
    void Append(const ColliderEdge& edge);
    // End points rounded to hundredths; the normal from the points as passed (zero for a zero-length edge).
    void AddEdge(const Vector2& p0, const Vector2& p1);
    void RemoveAt(int index);
    // Turns every edge so that its normal is its right-hand normal, merges collinear neighbours and
    // overlaps, clears closed, and recomputes radius and joints.
    void Finalize();
    void UpdateRadiusAndJoints();
    // End points' x and y extremes with the height range as z; all zero for an empty list.
    void GetBounds(Vector3* minimum, Vector3* maximum) const;
    // The distinct end points rounded to whole units, as the hull uses them.
    Array<Vector2> CollectRoundedPoints() const;
    // Replaces the edges by the convex hull of their end points; false (nothing changed) when there are
    // fewer than three distinct points or the walk does not close.
    bool SimplifyToConvexHull();

    Array<ColliderEdge> items;
    Array<Vector2> joints;
    float min_z = 0.0f;
    float max_z = 0.0f;
    float radius = 0.0f;
    // The outline encloses an area the collider's inside test may use (boxes only).
    bool closed = false;
};

// The angle of (x, y) from the +y axis toward the +x axis in 0 .. 2 pi, with near-axis cases snapped.
float BearingAngle(float x, float y);

// Cuts an outline out of a model's triangles.
class ModelSlicer
{
  public:
    ModelSlicer(const Model* model, const Matrix4& transform) : model(model), transform(transform) {}

    // The plane z = constant.
    ColliderEdges SliceAtHeight(float z) const;
    // The points P with a P.x + b P.y + c P.z + d = 0; an empty list without a model. The height range is
    // that of every transformed triangle; the slice is never closed.
    ColliderEdges SliceWithPlane(float a, float b, float c, float d) const;

    const Model* model;
    // Row-major; its top three rows are applied to the vertex positions.
    Matrix4 transform;
};
