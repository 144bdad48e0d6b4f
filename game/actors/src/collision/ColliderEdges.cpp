/*
 * Builds a flat outline of line edges for collision, either edge by edge or by cutting a model's
 * triangles with a plane. Raw edges are gathered first; Finalize then orients them by their stored
 * normals, merges neighbours that run nearly the same way, and refreshes the radius and the joints
 * derived from them. ModelSlicer ends with that step, and so does the convex hull rebuild, which
 * replaces an outline with a simpler one around its points. Code that changes the edges by other
 * means has to run Finalize or UpdateRadiusAndJoints before radius and joints are read.
 */
#include "actors/collision/ColliderEdges.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "actors/ActorsLog.h"
#include "content/Model.h"

namespace
{
// Snaps to two decimals, so 1.236 becomes 1.24.
float RoundHundredths(float v)
{
    return roundf(v * 100.0f) / 100.0f;
}

// (p1.y - p0.y, p0.x - p1.x), normalised when the edge has length.
Vector2 RightHandNormal(const Vector2& p0, const Vector2& p1)
{
    // From (0,0) to (2,0) this gives (0,-2), normalised to (0,-1). Swapping the end points flips
    // the sign, which Finalize uses to turn an edge around. Coinciding points leave (0,0).
    Vector2 n;
    n.x = p1.y - p0.y;
    n.y = p0.x - p1.x;
    float length = sqrtf(n.x * n.x + n.y * n.y);
    if (length > 0.0f)
    {
        n.x /= length;
        n.y /= length;
    }
    return n;
}

float Distance(const Vector2& a, const Vector2& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return sqrtf(dx * dx + dy * dy);
}

float DistanceSquared(const Vector2& a, const Vector2& b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Compares per axis, a square of 0.01 around the point, so ends that differ by rounding noise
// still join.
bool SamePoint(const Vector2& a, const Vector2& b)
{
    return fabsf(a.x - b.x) < 0.01f && fabsf(a.y - b.y) < 0.01f;
}

// Merges r into q by the first rule that applies; false when they share no end point.
bool MergeInto(ColliderEdge* q, const ColliderEdge& r)
{
    // Whichever ends meet, the shared point disappears and q spans the two far ends. With q from
    // (0,0) to (1,0) and r from (1,0) to (2,0), the last rule applies and q becomes (0,0) to
    // (2,0). The caller has to remove r afterwards.
    if (SamePoint(q->p0, r.p0))
    {
        q->p0 = r.p1;
    }
    else if (SamePoint(q->p1, r.p1))
    {
        q->p1 = r.p0;
    }
    else if (SamePoint(q->p0, r.p1))
    {
        q->p0 = r.p0;
    }
    else if (SamePoint(q->p1, r.p0))
    {
        q->p1 = r.p1;
    }
    else
    {
        return false;
    }
    // The joined edge may run at a slightly different angle than either part, and later merge
    // tests compare this normal.
    q->normal = RightHandNormal(q->p0, q->p1);
    return true;
}

Vector2 Point(float x, float y)
{
    Vector2 p;
    p.x = x;
    p.y = y;
    return p;
}
} // namespace

void ColliderEdges::Assign(const ColliderEdges& other)
{
    if (this == &other)
    {
        return;
    }
    items.CopyFrom(other.items);
    joints.CopyFrom(other.joints);
    min_z = other.min_z;
    max_z = other.max_z;
    radius = other.radius;
    closed = other.closed;
}

// Stores the edge as given, including a normal chosen by the caller; nothing is rounded and radius
// and joints stay as they were.
void ColliderEdges::Append(const ColliderEdge& edge)
{
    items.Add(edge);
}

void ColliderEdges::AddEdge(const Vector2& p0, const Vector2& p1)
{
    ColliderEdge e;
    e.p0 = Point(RoundHundredths(p0.x), RoundHundredths(p0.y));
    e.p1 = Point(RoundHundredths(p1.x), RoundHundredths(p1.y));
    // Taken from the unrounded points, so rounding does not tilt it; on short edges the two can
    // differ noticeably.
    e.normal = RightHandNormal(p0, p1);
    items.Add(e);
}

void ColliderEdges::RemoveAt(int index)
{
    if (index >= 0 && index < items.count)
    {
        items.RemoveAt(index);
    }
}

// Brings raw edges into their final form. The stored normal decides which way an edge faces, and
// the end points are put in the order that yields it; this must precede merging, which compares
// normals.
void ColliderEdges::Finalize()
{
    for (ColliderEdge& e : items)
    {
        Vector2 n = RightHandNormal(e.p0, e.p1);
        // Opposite unit normals are 2 apart, far above the 0.1 allowed for rounding. An edge (0,0)
        // to (1,0) stored with normal (0,1) computes to (0,-1), so its ends are swapped and the
        // recomputed normal is (0,1).
        if (Distance(e.normal, n) > 0.1f)
        {
            Vector2 t = e.p0;
            e.p0 = e.p1;
            e.p1 = t;
            n = RightHandNormal(e.p0, e.p1);
        }
        e.normal = n;
    }

    // Every merge removes an edge, so the passes end.
    bool merged = items.count > 0;
    // A merge changes the normal and the ends of the surviving edge, so pairs rejected earlier may
    // fit now; passes repeat until one finds nothing.
    while (merged)
    {
        merged = false;
        for (int i = 0; i < items.count; ++i)
        {
            int j = 0;
            while (j < items.count)
            {
                // Unit normals less than 0.4 apart differ by about 23 degrees at most, so gentle
                // bends are straightened as well as collinear pieces.
                if (j == i || Distance(items[i].normal, items[j].normal) >= 0.4f ||
                    !MergeInto(&items[i], items[j]))
                {
                    ++j;
                    continue;
                }
                // j is not advanced here, because another edge now occupies this slot and has to
                // be tested too.
                items.RemoveAt(j);
                merged = true;
                if (j < i)
                {
                    // Removing an entry below i moves the surviving edge down one slot, so i
                    // follows it. This relies on RemoveAt keeping the order of the remaining
                    // edges.
                    --i;
                }
            }
        }
    }
    closed = false;
    UpdateRadiusAndJoints();
}

// Recomputes the values derived from the edges: radius is the largest distance of an end point
// from the local origin, and joints are the points where an edge meets another one. The loose ends
// of an open chain are not joints.
void ColliderEdges::UpdateRadiusAndJoints()
{
    radius = 0.0f;
    for (const ColliderEdge& e : items)
    {
        radius = fmaxf(radius, sqrtf(e.p0.x * e.p0.x + e.p0.y * e.p0.y));
        radius = fmaxf(radius, sqrtf(e.p1.x * e.p1.x + e.p1.y * e.p1.y));
    }
    joints.Empty();
    if (joints.capacity < items.count)
    {
        joints.SetCapacity(items.count);
    }
    for (int i = 0; i < items.count; ++i)
    {
        const Vector2 ends[2] = {items[i].p0, items[i].p1};
        for (const Vector2& p : ends)
        {
            bool shared = false;
            for (int j = 0; j < items.count && !shared; ++j)
            {
                // A squared distance below 0.01 means closer than 0.1, more generous than the 0.01
                // used for merging.
                shared = j != i &&
                         (DistanceSquared(p, items[j].p0) < 0.01f || DistanceSquared(p, items[j].p1) < 0.01f);
            }
            if (!shared)
            {
                continue;
            }
            bool known = false;
            for (const Vector2& k : joints)
            {
                // Exact comparison: two ends that meet within the tolerance but differ in value
                // are both recorded.
                known = known || (k.x == p.x && k.y == p.y);
            }
            if (!known)
            {
                joints.Add(p);
            }
        }
    }
}

// Yields a zero box for an empty outline, which also keeps the inverted FLT_MAX range of an empty
// slice from reaching the caller.
void ColliderEdges::GetBounds(Vector3* minimum, Vector3* maximum) const
{
    *minimum = Vector3();
    *maximum = Vector3();
    if (items.count == 0)
    {
        return;
    }
    // Starting at a real point rather than at zero keeps the origin out of the box when the
    // outline lies away from it.
    minimum->x = maximum->x = items[0].p0.x;
    minimum->y = maximum->y = items[0].p0.y;
    for (const ColliderEdge& e : items)
    {
        for (const Vector2& p : {e.p0, e.p1})
        {
            minimum->x = fminf(minimum->x, p.x);
            minimum->y = fminf(minimum->y, p.y);
            maximum->x = fmaxf(maximum->x, p.x);
            maximum->y = fmaxf(maximum->y, p.y);
        }
    }
    minimum->z = min_z;
    maximum->z = max_z;
}

// Gathers end points on whole coordinates, leaving out those near a point already taken. The first
// point in edge order wins.
Array<Vector2> ColliderEdges::CollectRoundedPoints() const
{
    Array<Vector2> points;
    if (items.count > 0)
    {
        points.SetCapacity(items.count * 2);
    }
    for (const ColliderEdge& e : items)
    {
        for (const Vector2& p : {e.p0, e.p1})
        {
            bool near = false;
            for (const Vector2& q : points)
            {
                // Compares the unrounded point with rounded ones, within about 0.7. After (10.2,
                // 5.1) was stored as (10, 5), the point (10.6, 5.2) has a squared distance of 0.4
                // and is dropped.
                near = near || DistanceSquared(p, q) < 0.5f;
            }
            if (!near)
            {
                points.Add(Point(roundf(p.x), roundf(p.y)));
            }
        }
    }
    return points;
}

// Angle from the positive y axis towards the positive x axis, between 0 and a full turn: (1,1)
// gives pi/4, (1,-1) gives 3*pi/4 and (-1,1) gives 7*pi/4. The near-zero cases avoid dividing by
// zero, and (0,0) yields 0.
float BearingAngle(float x, float y)
{
    const float pi = 3.14159265358979f;
    if (x > 0.0f)
    {
        if (fabsf(y) < 0.000001f)
        {
            return pi / 2;
        }
        return y > 0.0f ? atanf(x / y) : atanf(x / y) + pi;
    }
    if (fabsf(x) < 0.000001f)
    {
        return y >= 0.0f ? 0.0f : pi;
    }
    if (fabsf(y) < 0.000001f)
    {
        return 3 * pi / 2;
    }
    return y > 0.0f ? atanf(x / y) + 2 * pi : atanf(x / y) + pi;
}

// Walks around the points from the leftmost one, taking the smallest turn from the previous
// bearing each time until it is back at the start. On false the existing edges are untouched,
// since they are replaced only after the walk has closed.
bool ColliderEdges::SimplifyToConvexHull()
{
    Array<Vector2> points = CollectRoundedPoints();
    if (points.count < 3)
    {
        return false;
    }
    int start = 0;
    for (int i = 1; i < points.count; ++i)
    {
        if (points[i].x < points[start].x)
        {
            start = i;
        }
    }
    const double twoPi = 6.283185307179586;
    const int limit = 4 * items.count + 10;
    Array<int> hull;
    hull.Add(start);
    float b = 0.0f;
    // Collinear replacements do not add entries, so the walk's steps are bounded as well: a walk over
    // points that are not finite could otherwise go on replacing forever.
    for (int step = 0;; ++step)
    {
        const Vector2 c = points[hull[hull.count - 1]];
        int best = -1;
        float bestTurn = 0.0f;
        float bestBearing = 0.0f;
        for (int i = 0; i < points.count; ++i)
        {
            const Vector2& p = points[i];
            // Skips the current point itself and a copy of it, which have no usable bearing.
            if (DistanceSquared(p, c) < 0.001f)
            {
                continue;
            }
            // y is negated, so bearing 0 points towards smaller y. From the leftmost point the
            // walk therefore heads up and then right when y grows downward.
            float e = BearingAngle(p.x - c.x, -(p.y - c.y));
            // Adding a full turn keeps the difference from going negative: a bearing of 0.5 after
            // one of 6.0 counts as a turn of about 0.78.
            double sum = (double)e - (double)b + twoPi;
            if (sum >= twoPi)
            {
                sum -= twoPi;
            }
            float t = (float)sum;
            // The start point has to win clearly, so that a walk along a straight side does not close early.
            bool wins = best < 0 || (i == start ? t + 0.001f < bestTurn : t < bestTurn);
            if (wins)
            {
                best = i;
                bestTurn = t;
                bestBearing = e;
            }
        }
        if (best < 0)
        {
            return false;
        }
        // Nearly the same direction as the last side: the side is lengthened by replacing its end.
        // b keeps the bearing the side began with, so a slow curve cannot drift past the 0.01
        // limit unnoticed. The start entry is never replaced, as two entries are needed.
        if (hull.count >= 2 && fabsf(b - bestBearing) < 0.01f)
        {
            hull[hull.count - 1] = best;
        }
        else
        {
            hull.Add(best);
            b = bestBearing;
        }
        if (best == start)
        {
            break;
        }
        if (hull.count >= limit || step >= limit)
        {
            ActorsDeveloperPrint("Unable to generate better convex hull.");
            return false;
        }
    }

    items.Empty();
    items.shrinkOnRemove = false;
    for (int i = 0; i + 1 < hull.count; ++i)
    {
        AddEdge(points[hull[i]], points[hull[i + 1]]);
    }
    if (hull[hull.count - 1] != start)
    {
        AddEdge(points[hull[hull.count - 1]], points[start]);
    }
    // Also merges hull sides whose normals are close, so the result can have fewer sides than the
    // walk found.
    Finalize();
    return true;
}

// ---------------------------------------------------------------------------------------------------------

ColliderEdges ModelSlicer::SliceAtHeight(float z) const
{
    // The plane equation is a*x + b*y + c*z + d = 0, so a cut at height 50 needs d = -50.
    return SliceWithPlane(0.0f, 0.0f, 1.0f, -z);
}

// Cuts the transformed triangles and projects each cut onto the xy plane as one edge. Without a
// model the result has no edges and an inverted z range.
ColliderEdges ModelSlicer::SliceWithPlane(float a, float b, float c, float d) const
{
    ColliderEdges edges;
    edges.min_z = FLT_MAX;
    edges.max_z = -FLT_MAX;
    if (model == nullptr)
    {
        return edges;
    }
    GeometryPlane plane;
    plane.normal = V3(a, b, c);
    plane.d = d;
    const float* m = transform.m;
    for (const ModelSurface* surface : model->surfaces)
    {
        if (surface == nullptr || surface->indexCount < 3 || surface->indices == nullptr ||
            surface->positions == nullptr)
        {
            continue;
        }
        for (int t = 0; t + 2 < surface->indexCount; t += 3)
        {
            Vector3 q[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k)
            {
                int index = surface->indices[t + k];
                if (index >= surface->vertexCount)
                {
                    valid = false;
                    break;
                }
                const float* p = surface->positions + index * 3;
                // The matrix is stored by rows, with the translation in elements 3, 7 and 11.
                q[k] = V3(m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3],
                          m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
                          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]);
            }
            if (!valid)
            {
                continue;
            }
            for (const Vector3& v : q)
            {
                // Covers every triangle with valid indices, not just those the plane cuts, so the
                // range describes the height of the whole model.
                edges.min_z = fminf(edges.min_z, v.z);
                edges.max_z = fmaxf(edges.max_z, v.z);
            }
            Vector3 n = V3Normalize(V3Cross(V3Sub(q[1], q[0]), V3Sub(q[2], q[0])));
            const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            Vector3 crossings[3];
            int found = 0;
            for (const auto& side : sides)
            {
                Vector3 point;
                if (SegmentCrossesPlane(plane, q[side[0]], q[side[1]], &point))
                {
                    crossings[found++] = point;
                }
            }
            // A triangle gives an edge only when exactly two of its sides report a crossing; a
            // miss, a touch or three hits give none.
            if (found != 2)
            {
                continue;
            }
            const Vector3& r = crossings[0];
            const Vector3& s = crossings[1];
            // Cuts that shrink to a point in the xy plane have no direction and would carry no
            // usable normal.
            if (fabsf(r.x - s.x) < 0.01f && fabsf(r.y - s.y) < 0.01f)
            {
                continue;
            }
            ColliderEdge e;
            e.p0 = Point(r.x, r.y);
            e.p1 = Point(s.x, s.y);
            e.normal = RightHandNormal(e.p0, e.p1);
            // The normal points against the horizontal part of the triangle's normal.
            if (e.normal.x * n.x + e.normal.y * n.y > 0.0f)
            {
                e.normal.x = -e.normal.x;
                e.normal.y = -e.normal.y;
            }
            // Append keeps the flipped normal, which Finalize then uses to order the end points.
            edges.Append(e);
        }
    }
    edges.Finalize();
    return edges;
}
