/*
 * Tests segments, and in one case a ray, against triangles, planes, boxes, spheres, circles,
 * cylinders and whole models, and reports where they meet. The functions keep no state between
 * calls, and on a miss they leave the caller's point and normal as they were. Box tests build six
 * inward-facing planes and look for the first one crossed from outside, while the model test runs
 * the triangle test over each usable surface and keeps the nearest hit. Several tests are
 * one-sided, so the order of a segment's ends and the winding of a triangle matter.
 */
#include "world/Geometry.h"

#include "content/Model.h"

// Hits only when the segment travels along e1 x e2, so the other side of a triangle is never
// struck. With v0 (0,0,0), v1 (1,0,0), v2 (0,1,0) and a segment from (0.25,0.25,-1) to
// (0.25,0.25,1), det is 2, u and v are both 0.5 and along is 0.5, which gives the point
// (0.25,0.25,0).
bool SegmentIntersectsTriangle(GeometryHit* result, const Vector3& start, const Vector3& end,
                               const Vector3& v0, const Vector3& v1, const Vector3& v2)
{
    result->hit = false;
    Vector3 d = V3Sub(end, start);
    Vector3 e1 = V3Sub(v1, v0);
    Vector3 e2 = V3Sub(v2, v0);
    Vector3 t = V3Sub(start, v0);
    Vector3 n = V3Cross(e1, e2);
    // Absolute tolerances: the barycentric terms stay scaled by det.
    float det = V3Dot(n, d);
    // One comparison turns away segments that run against the normal, parallel ones and NaN. As
    // det grows with the triangle's area and the segment's length, a tiny triangle met by a very
    // short segment is turned away too.
    if (!(det >= 0.1f))
    {
        return false;
    }
    float u = V3Dot(V3Cross(t, e2), d);
    float v = V3Dot(V3Cross(e1, t), d);
    if (u < -0.1f || v < -0.1f || u + v > det)
    {
        return false;
    }
    float along = -V3Dot(n, t) / det;
    if (along < 0.0f || along > 1.0f)
    {
        return false;
    }
    result->hit = true;
    result->point = V3Add(start, V3Scale(d, along));
    // Reversed so that the reported normal faces the side the segment came from.
    result->normal = V3Normalize(V3Scale(n, -1.0f));
    return true;
}

// Solves p1 + b*r = q1 + a*s with cross products; both fractions must lie in 0..1, so touching at
// an end counts. For (0,0)-(2,2) and (0,2)-(2,0), k is -8 and a and b are both 0.5. Parallel
// segments give k = 0 and are reported as not meeting, even when they overlap on one line.
bool SegmentsIntersect(const GeometryPoint2D& p1, const GeometryPoint2D& p2, const GeometryPoint2D& q1,
                       const GeometryPoint2D& q2)
{
    float rx = p2.x - p1.x;
    float ry = p2.y - p1.y;
    float sx = q2.x - q1.x;
    float sy = q2.y - q1.y;
    float k = sy * rx - sx * ry;
    if (k == 0.0f)
    {
        return false;
    }
    float a = ((p1.y - q1.y) * rx - (p1.x - q1.x) * ry) / k;
    float b = ((p1.y - q1.y) * sx - sy * (p1.x - q1.x)) / k;
    return a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f;
}

// Each face plane's normal points into the box, so dot(normal, p) + d is positive for a point
// inside. FindEntryFace relies on this sign to tell entering from leaving. A face number outside
// 0..5 gives a zero plane.
GeometryPlane GetBoxFacePlane(const GeometryBox& box, int face)
{
    GeometryPlane plane;
    switch (face)
    {
    case 0:
        plane.normal = V3(0, 0, 1);
        plane.d = -box.minimum.z;
        break;
    case 1:
        plane.normal = V3(0, 0, -1);
        plane.d = box.maximum.z;
        break;
    case 2:
        plane.normal = V3(1, 0, 0);
        plane.d = -box.minimum.x;
        break;
    case 3:
        plane.normal = V3(-1, 0, 0);
        plane.d = box.maximum.x;
        break;
    case 4:
        plane.normal = V3(0, 1, 0);
        plane.d = -box.minimum.y;
        break;
    case 5:
        plane.normal = V3(0, -1, 0);
        plane.d = box.maximum.y;
        break;
    default:
        plane.normal = V3(0, 0, 0);
        plane.d = -0.0f;
        break;
    }
    return plane;
}

namespace
{
bool CrossPlane(const GeometryPlane& plane, const Vector3& start, const Vector3& end, bool fromBehindOnly,
                Vector3* point)
{
    float startSide = V3Dot(plane.normal, start);
    float endSide = V3Dot(plane.normal, end);
    // Signed distances of the two ends from the plane. Equal signs mean no crossing, while an end
    // exactly on the plane makes the product zero and counts as one.
    float s = startSide + plane.d;
    float e = endSide + plane.d;
    if ((fromBehindOnly && s > 0.0f) || s * e > 0.0f)
    {
        return false;
    }
    // This equals s - e, so s / denominator is the fraction of the way along: s = -1 and e = 3
    // give -1 / -4 = 0.25. When both ends are practically level with the plane the division would
    // blow up, so the start is used instead.
    float denominator = startSide - endSide;
    if (fabsf(denominator) < 0.000001f)
    {
        *point = start;
    }
    else
    {
        *point = V3Add(start, V3Scale(V3Sub(end, start), s / denominator));
    }
    return true;
}

float OutsideAmount(float value, float minimum, float maximum)
{
    if (value < minimum)
    {
        return minimum - value;
    }
    if (value > maximum)
    {
        return value - maximum;
    }
    return 0.0f;
}

// The face through which the segment enters the box, or -1.
int FindEntryFace(const GeometryBox& box, const Vector3& start, const Vector3& end, Vector3* point,
                  GeometryPlane* plane)
{
    // The first accepted face wins, in the order of GetBoxFacePlane. A segment that starts
    // strictly inside the box is in front of all six planes and so finds no face.
    for (int face = 0; face < 6; ++face)
    {
        GeometryPlane facePlane = GetBoxFacePlane(box, face);
        Vector3 crossing;
        if (!CrossPlane(facePlane, start, end, true, &crossing))
        {
            continue;
        }
        // The crossing point must lie on the face itself, within one unit.
        float m = 1.0f;
        // The budget of 1 is reduced by the squared overshoot on each axis. Being 0.5 past in both
        // x and y leaves 0.5 and passes; 0.8 past in both leaves -0.28 and fails.
        float outside = OutsideAmount(crossing.x, box.minimum.x, box.maximum.x);
        m -= outside * outside;
        if (m > 0.0f)
        {
            outside = OutsideAmount(crossing.y, box.minimum.y, box.maximum.y);
            m -= outside * outside;
        }
        if (m > 0.0f)
        {
            outside = OutsideAmount(crossing.z, box.minimum.z, box.maximum.z);
            m -= outside * outside;
        }
        if (m > 0.0f)
        {
            *point = crossing;
            *plane = facePlane;
            return face;
        }
    }
    return -1;
}
} // namespace

bool SegmentCrossesPlaneFromBehind(const GeometryPlane& plane, const Vector3& start, const Vector3& end,
                                   Vector3* point)
{
    return CrossPlane(plane, start, end, true, point);
}

bool SegmentCrossesPlane(const GeometryPlane& plane, const Vector3& start, const Vector3& end, Vector3* point)
{
    return CrossPlane(plane, start, end, false, point);
}

// The normal handed back is the face plane's own, so it points into the box.
bool SegmentIntersectsBox(const GeometryBox& box, const Vector3& start, const Vector3& end, Vector3* point,
                          Vector3* normal)
{
    GeometryPlane plane;
    Vector3 crossing;
    if (FindEntryFace(box, start, end, &crossing, &plane) < 0)
    {
        return false;
    }
    *point = crossing;
    *normal = plane.normal;
    return true;
}

bool SegmentTouchesBox(const GeometryBox& box, const Vector3& start, const Vector3& end, Vector3* point)
{
    GeometryPlane plane;
    Vector3 crossing;
    if (FindEntryFace(box, start, end, &crossing, &plane) < 0)
    {
        return false;
    }
    *point = crossing;
    return true;
}

// Accepts only a plane whose normal agrees with the direction, which means the origin must lie
// behind or on it. The direction need not have unit length, since t counts multiples of it.
bool RayIntersectsPlane(const Vector3& origin, const Vector3& direction, const Vector3& planePoint,
                        const Vector3& planeNormal, Vector3* point)
{
    float h = V3Dot(direction, planeNormal);
    if (!(h > 0.000001f))
    {
        return false;
    }
    float t = V3Dot(V3Sub(planePoint, origin), planeNormal) / h;
    if (t < 0.0f)
    {
        return false;
    }
    *point = V3Add(origin, V3Scale(direction, t));
    return true;
}

bool SegmentIntersectsSphere(const Vector3& centre, const Vector3& a, const Vector3& b, Vector3* point,
                             float radius)
{
    Vector3 d = V3Sub(b, a);
    float length = V3Length(d);
    if (!(length > 0.0f))
    {
        return false; // a point has no direction to follow
    }
    Vector3 u = V3Scale(d, 1.0f / length);
    Vector3 w = V3Sub(a, centre);
    float m = V3Dot(u, w);
    // Points on the line at distance s from a meet the sphere where s = -m - sqrt(q) or -m +
    // sqrt(q). For radius 1 at the origin, a (-3,0,0) and b (3,0,0), m is -3 and q is 1, so the
    // near distance is 2 and the point is (-1,0,0).
    float q = m * m + radius * radius - V3LengthSquared(w);
    if (q < 0.0f)
    {
        return false;
    }
    if (m >= 0.0f && fabsf(q) < 0.000001f)
    {
        *point = V3Sub(a, V3Scale(u, m));
        return true;
    }
    float r = sqrtf(q);
    float distance;
    if (r + m > 0.0f)
    {
        // The near root lies behind a: the exit point counts.
        distance = r - m;
        if (distance < 0.0f || distance > length)
        {
            return false;
        }
    }
    else
    {
        distance = -(r + m);
        if (distance > length)
        {
            return false;
        }
    }
    *point = V3Add(a, V3Scale(u, distance));
    return true;
}

bool SegmentTouchesSphere(const Vector3& centre, const Vector3& a, const Vector3& b, float radius)
{
    float r2 = radius * radius;
    // Needed before the surface test, which misses a segment lying wholly inside the sphere
    // because its exit point is past the end.
    if (V3DistanceSquared(a, centre) < r2 || V3DistanceSquared(b, centre) < r2)
    {
        return true;
    }
    Vector3 point;
    return SegmentIntersectsSphere(centre, a, b, &point, radius);
}

bool SegmentIntersectsCircle(const GeometryPoint2D& a, const GeometryPoint2D& b,
                             const GeometryPoint2D& centre, float radius)
{
    float r2 = radius * radius;
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float wx = centre.x - a.x;
    float wy = centre.y - a.y;
    bool inside = wx * wx + wy * wy <= r2;
    if (fabsf(dx) + fabsf(dy) < 0.000001f)
    {
        return inside;
    }
    float dd = dx * dx + dy * dy;
    // cross / sqrt(dd) is the centre's distance from the line, so comparing squares avoids both
    // the root and the division. For (0,0)-(10,0), centre (5,3) and radius 4, 900 is not above
    // 1600, so the line is close enough.
    float cross = wy * dx - wx * dy;
    if (cross * cross > dd * r2)
    {
        return false;
    }
    float bx = b.x - centre.x;
    float by = b.y - centre.y;
    if (!inside && bx * bx + by * by > r2)
    {
        // With both ends outside, the centre's projection must fall between them. In the example
        // above it is 50 within 0..100; a centre at (20,3) would give 200 and miss.
        float along = wx * dx + wy * dy;
        return along >= 0.0f && along <= dd;
    }
    return true;
}

namespace
{
// The point where the segment reaches the plane z = level; the start when the segment lies in it.
Vector3 CrossLevel(const Vector3& start, const Vector3& end, float level)
{
    float dz = end.z - start.z;
    if (dz == 0.0f)
    {
        return start;
    }
    return V3Add(start, V3Scale(V3Sub(end, start), (level - start.z) / dz));
}
} // namespace

// The cylinder stands on the z axis and fills z from -height to 0, so callers must bring the
// segment into that space first.
bool SegmentIntersectsCylinder(const Vector3& start, const Vector3& end, float height, float radius,
                               Vector3* point, Vector3* normal)
{
    if (radius < 0.000001f || (start.z > 0.0f && end.z > 0.0f) || (start.z < -height && end.z < -height))
    {
        return false;
    }
    float r2 = radius * radius;
    Vector3 d = V3Sub(end, start);
    float a = d.x * d.x + d.y * d.y;
    bool vertical = fabsf(a) < 0.000001f;
    float t = 0.0f;
    if (!vertical)
    {
        // Quadratic for where the segment's x,y track meets the circle. From (-2,0,-1) to (2,0,-1)
        // with radius 1, a is 16, b is -16 and disc is 64, so t1 is 0.25 and the side is met at x
        // = -1.
        float b = 2.0f * (d.x * start.x + d.y * start.y);
        float disc = b * b - 4.0f * a * (start.x * start.x + start.y * start.y - r2);
        if (disc < 0.0f)
        {
            return false;
        }
        float root = sqrtf(disc);
        float t1 = (-b - root) / (2.0f * a);
        float t2 = (-b + root) / (2.0f * a);
        if (t1 > 1.0f && t2 > 1.0f)
        {
            return false;
        }
        if (t1 >= 0.0f)
        {
            t = t1;
        }
        else if (t2 >= 0.0f)
        {
            t = t2;
        }
        else
        {
            return false;
        }
    }
    else if (start.x * start.x + start.y * start.y >= r2)
    {
        return false; // a vertical segment outside the footprint
    }
    // The caps come before the side, so a segment that enters through a cap reports the cap and
    // not the place where it leaves through the wall. A crossing exactly on the rim is left to the
    // side test.
    if (start.z + height <= 0.0f && !(end.z + height < 0.0f))
    {
        Vector3 crossing = CrossLevel(start, end, -height);
        if (crossing.x * crossing.x + crossing.y * crossing.y < r2)
        {
            *point = crossing;
            *normal = V3(0, 0, -1);
            return true;
        }
    }
    if (start.z >= 0.0f && !(end.z > 0.0f))
    {
        Vector3 crossing = CrossLevel(start, end, 0.0f);
        if (crossing.x * crossing.x + crossing.y * crossing.y < r2)
        {
            *point = crossing;
            *normal = V3(0, 0, 1);
            return true;
        }
    }
    if (vertical)
    {
        return false; // a vertical segment never crosses the side
    }
    Vector3 side = V3Add(start, V3Scale(d, t));
    if (side.z < -height || side.z > 0.0f)
    {
        return false;
    }
    *point = side;
    *normal = V3(side.x / radius, side.y / radius, 0.0f);
    return true;
}

// The segment must be in the space of the model's vertex positions, as nothing is transformed
// here. Triangles are read three indices at a time and an incomplete last group is ignored.
// Squared distances are enough to rank hits, and on a tie the earlier triangle stays.
bool SegmentIntersectsModel(const Model* model, const Vector3& start, const Vector3& end, Vector3* point,
                            Vector3* normal)
{
    if (model == nullptr)
    {
        return false;
    }
    bool found = false;
    float best = 0.0f;
    for (int s = 0; s < model->surfaces.count; ++s)
    {
        const ModelSurface* surface = model->surfaces[s];
        if (surface == nullptr || surface->indexCount < 3 || surface->indices == nullptr ||
            surface->positions == nullptr)
        {
            continue;
        }
        const float* p = surface->positions;
        for (int i = 0; i + 2 < surface->indexCount; i += 3)
        {
            int i0 = surface->indices[i];
            int i1 = surface->indices[i + 1];
            int i2 = surface->indices[i + 2];
            if (i0 >= surface->vertexCount || i1 >= surface->vertexCount || i2 >= surface->vertexCount)
            {
                continue; // an index past the vertices names no triangle
            }
            GeometryHit hit;
            if (!SegmentIntersectsTriangle(&hit, start, end, V3(p[i0 * 3], p[i0 * 3 + 1], p[i0 * 3 + 2]),
                                           V3(p[i1 * 3], p[i1 * 3 + 1], p[i1 * 3 + 2]),
                                           V3(p[i2 * 3], p[i2 * 3 + 1], p[i2 * 3 + 2])))
            {
                continue;
            }
            float distance = V3DistanceSquared(hit.point, start);
            if (!found || distance < best)
            {
                found = true;
                best = distance;
                *point = hit.point;
                *normal = hit.normal;
            }
        }
    }
    return found;
}
