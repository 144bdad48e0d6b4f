// Intersection tests between segments, rays, planes, boxes, spheres, circles, cylinders, triangles and
// models, shared by movement, collision, raycasts, picking, lighting and decals. Single precision throughout;
// the world's up direction is -z.
#pragma once

#include "cv/Vector3.h"

class Model;

struct GeometryPoint2D
{
    float x = 0.0f;
    float y = 0.0f;
};

// An axis-aligned box.
struct GeometryBox
{
    Vector3 minimum;
    Vector3 maximum;
};

// The points p with n . p + d = 0; p lies in front when n . p + d > 0.
struct GeometryPlane
{
    Vector3 normal;
    float d = 0.0f;
};

struct GeometryHit
{
    bool hit = false;
    Vector3 point;
    Vector3 normal;
};

// One-sided: only triangles whose face normal (e2 x e1) points against the segment are hit.
bool SegmentIntersectsTriangle(GeometryHit* result, const Vector3& start, const Vector3& end,
                               const Vector3& v0, const Vector3& v1, const Vector3& v2);
// Parallel and collinear segments never intersect.
bool SegmentsIntersect(const GeometryPoint2D& p1, const GeometryPoint2D& p2, const GeometryPoint2D& q1,
                       const GeometryPoint2D& q2);
// Entry through one of the faces (0..5 in order), with the face's inward normal; a segment starting inside
// the box is not reported.
bool SegmentIntersectsBox(const GeometryBox& box, const Vector3& start, const Vector3& end, Vector3* point,
                          Vector3* normal);
bool SegmentTouchesBox(const GeometryBox& box, const Vector3& start, const Vector3& end, Vector3* point);
// Face 0 min z, 1 max z, 2 min x, 3 max x, 4 min y, 5 max y; the normal points into the box.
GeometryPlane GetBoxFacePlane(const GeometryBox& box, int face);
bool SegmentCrossesPlaneFromBehind(const GeometryPlane& plane, const Vector3& start, const Vector3& end,
                                   Vector3* point);
bool SegmentCrossesPlane(const GeometryPlane& plane, const Vector3& start, const Vector3& end,
                         Vector3* point);
// Only rays running along the normal count.
bool RayIntersectsPlane(const Vector3& origin, const Vector3& direction, const Vector3& planePoint,
                        const Vector3& planeNormal, Vector3* point);
// The first surface point along the segment from a.
bool SegmentIntersectsSphere(const Vector3& centre, const Vector3& a, const Vector3& b, Vector3* point,
                             float radius);
bool SegmentTouchesSphere(const Vector3& centre, const Vector3& a, const Vector3& b, float radius);
bool SegmentIntersectsCircle(const GeometryPoint2D& a, const GeometryPoint2D& b,
                             const GeometryPoint2D& centre, float radius);
// A cylinder around the z axis of its own frame from z = 0 up to z = -height.
bool SegmentIntersectsCylinder(const Vector3& start, const Vector3& end, float height, float radius,
                               Vector3* point, Vector3* normal);
// The hit nearest to the start over every triangle of every surface.
bool SegmentIntersectsModel(const Model* model, const Vector3& start, const Vector3& end, Vector3* point,
                            Vector3* normal);
