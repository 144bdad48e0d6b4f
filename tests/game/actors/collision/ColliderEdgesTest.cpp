/*
 * Feeds small hand-made outlines to an edge list and compares the resulting edges, joints, radius
 * and bounds with numbers worked out by hand. Edges enter through AddEdge, which rounds the points
 * and derives the normal, or through Append with a normal chosen by the test. Finalize or
 * SimplifyToConvexHull then turns, merges or replaces them and builds the joints. The slicer tests
 * cut a box model at a height and expect a list that is already finished, and the last test runs
 * such a slice through a collider's queries.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "../ActorsTestSupport.h"
#include "actors/collision/Collider.h"
#include "content/Model.h"

namespace
{
const float kPi = 3.14159265358979f;

Vector2 P(float x, float y)
{
    Vector2 p;
    p.x = x;
    p.y = y;
    return p;
}

// Stores the normal exactly as given, so a test can pass one that disagrees with the direction
// from p0 to p1.
ColliderEdge Edge(Vector2 p0, Vector2 p1, Vector2 normal)
{
    return ColliderEdge{p0, p1, normal};
}

// Edges in order around the given corners, each added with AddEdge.
ColliderEdges Outline(const std::vector<Vector2>& corners)
{
    ColliderEdges edges;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        // The modulo closes the outline: with four corners the last edge runs from corner 3 to
        // corner 4 % 4 = 0.
        edges.AddEdge(corners[i], corners[(i + 1) % corners.size()]);
    }
    return edges;
}

void ExpectPoint(const Vector2& p, float x, float y, const char* what = "")
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
}

// A closed box of 12 triangles wound so that e1 x e2 points into the box.
Model* MakeBoxModel(Vector3 lo, Vector3 hi)
{
    // The caller gets ownership of the model and has to delete it.
    Model* model = new Model();
    ModelSurface* s = new ModelSurface();
    const float c[8][3] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Six faces of two triangles make the 36 indices that Allocate asks for. The first face,
    // 0-1-2, has e1 along +x and e2 with a +y part, so the cross product is +z, into the box from
    // its lo.z side.
    const uint16_t quads[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                  {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    EXPECT_TRUE(s->Allocate(8, 36));
    memcpy(s->positions, c, sizeof(c));
    int n = 0;
    for (const auto& q : quads)
    {
        // Splitting along the diagonal q[0]-q[2] gives both halves the winding of the quad.
        const uint16_t tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
        for (uint16_t i : tri)
        {
            s->indices[n++] = i;
        }
    }
    model->AddSurface(s);
    for (int k = 0; k < 3; ++k)
    {
        model->boundsMin[k] = (&lo.x)[k];
        model->boundsMax[k] = (&hi.x)[k];
    }
    return model;
}
} // namespace

TEST(ColliderEdgesTest, AddEdgeRoundsPointsButNotTheNormal)
{
    ColliderEdges edges;
    edges.AddEdge(P(0.006f, 0.0f), P(1.234f, -0.006f));
    ASSERT_EQ(edges.Count(), 1);
    const ColliderEdge& e = edges.items[0];
    ExpectPoint(e.p0, 0.01f, 0.0f);
    // The normal is (dy, -dx) divided by its length. Taken from the rounded points, its x would be
    // about -0.0082 instead of -0.0049, far outside ExpectPoint's tolerance, so the check below
    // tells the two ways apart.
    ExpectPoint(e.p1, 1.23f, -0.01f);
    // From the unrounded points: (-0.006 - 0, 0.006 - 1.234) normalised.
    float length = std::sqrt(0.006f * 0.006f + 1.228f * 1.228f);
    ExpectPoint(e.normal, -0.006f / length, -1.228f / length);

    edges.AddEdge(P(-2.5f, 3.0f), P(-2.5f, 3.0f));
    ExpectPoint(edges.items[1].normal, 0.0f, 0.0f, "a zero-length edge keeps the zero normal");
    edges.AddEdge(P(-0.005f, 0.015f), P(0.125f, -0.125f));
    ExpectPoint(edges.items[2].p0, -0.01f, 0.02f, "halves round away from zero");
}

TEST(ColliderEdgesTest, FinalizeTurnsEdgesWhoseNormalPointsLeft)
{
    ColliderEdges edges;
    // Direction +x, whose right-hand normal is (0, -1); the stored normal says (0, 1).
    edges.Append(Edge(P(0, 0), P(10, 0), P(0, 1)));
    // Set to true beforehand, so the check for false below shows that Finalize cleared it.
    edges.closed = true;
    // Finalize swaps the ends and leaves the normal alone. From (10, 0) to (0, 0) the direction is
    // -x, and its right-hand normal (dy, -dx) is (0, 1), as stored.
    edges.Finalize();
    ASSERT_EQ(edges.Count(), 1);
    ExpectPoint(edges.items[0].p0, 10, 0);
    ExpectPoint(edges.items[0].p1, 0, 0);
    ExpectPoint(edges.items[0].normal, 0, 1, "the normal keeps pointing the same way");
    EXPECT_FALSE(edges.closed);
    EXPECT_EQ(edges.joints.Count(), 0) << "a single edge has no joints";
    EXPECT_FLOAT_EQ(edges.radius, 10.0f);
}

TEST(ColliderEdgesTest, MergingCollinearAndOverlappingEdges)
{
    // A merge drops the shared point and joins the two far ends: 0..5 and 5..10 give 0..10. In the
    // three-piece case 10..15 and 0..5 share no point until 5..10 has joined one of them, so the
    // result must not depend on the list order. The slanted edge in the last case carries its true
    // right-hand normal, (2.2, -5) / 5.4626, so it isn't turned either.
    const struct
    {
        const char* what;
        std::vector<ColliderEdge> in;
        std::vector<ColliderEdge> out;
    } cases[] = {
        {"following edges join",
         {Edge(P(0, 0), P(5, 0), P(0, -1)), Edge(P(5, 0), P(10, 0), P(0, -1))},
         {Edge(P(0, 0), P(10, 0), P(0, -1))}},
        {"overlap from a common end keeps the part between the far ends",
         {Edge(P(0, 0), P(10, 0), P(0, -1)), Edge(P(0, 0), P(5, 0), P(0, -1))},
         {Edge(P(5, 0), P(10, 0), P(0, -1))}},
        {"three pieces become one",
         {Edge(P(10, 0), P(15, 0), P(0, -1)), Edge(P(0, 0), P(5, 0), P(0, -1)),
          Edge(P(5, 0), P(10, 0), P(0, -1))},
         {Edge(P(0, 0), P(15, 0), P(0, -1))}},
        {"points within 0.01 count as equal",
         {Edge(P(0, 0), P(5, 0), P(0, -1)), Edge(P(5.005f, 0), P(10, 0), P(0, -1))},
         {Edge(P(0, 0), P(10, 0), P(0, -1))}},
        {"normals 0.4 apart never merge",
         {Edge(P(0, 0), P(5, 0), P(0, -1)), Edge(P(5, 0), P(10, 2.2f), P(0.4027f, -0.9153f))},
         {Edge(P(0, 0), P(5, 0), P(0, -1)), Edge(P(5, 0), P(10, 2.2f), P(0.4027f, -0.9153f))}},
    };
    for (const auto& c : cases)
    {
        ColliderEdges edges;
        for (const ColliderEdge& e : c.in)
        {
            edges.Append(e);
        }
        edges.Finalize();
        // ASSERT leaves the test on a wrong count, because the loop below indexes items by the
        // expected size.
        ASSERT_EQ(edges.Count(), (int)c.out.size()) << c.what;
        for (size_t i = 0; i < c.out.size(); ++i)
        {
            ExpectPoint(edges.items[i].p0, c.out[i].p0.x, c.out[i].p0.y, c.what);
            ExpectPoint(edges.items[i].p1, c.out[i].p1.x, c.out[i].p1.y, c.what);
            // Wider than ExpectPoint's tolerance, since the slanted normal is given to four
            // decimals.
            EXPECT_NEAR(edges.items[i].normal.x, c.out[i].normal.x, 1e-3f) << c.what;
            EXPECT_NEAR(edges.items[i].normal.y, c.out[i].normal.y, 1e-3f) << c.what;
        }
    }
}

TEST(ColliderEdgesTest, SquareHasFourJointsAndBounds)
{
    ColliderEdges edges = Outline({P(-10, -10), P(10, -10), P(10, 10), P(-10, 10)});
    // The height range is set by the caller. GetBounds takes x and y from the edges and z from
    // these two fields.
    edges.min_z = -50;
    edges.max_z = 5;
    edges.Finalize();
    EXPECT_EQ(edges.Count(), 4);
    EXPECT_EQ(edges.joints.Count(), 4);
    // The radius is the distance from the origin to the farthest corner: 10 * 10 + 10 * 10 = 200.
    EXPECT_FLOAT_EQ(edges.radius, std::sqrt(200.0f));
    Vector3 lo, hi;
    edges.GetBounds(&lo, &hi);
    EXPECT_EQ(lo.x, -10);
    EXPECT_EQ(lo.y, -10);
    EXPECT_EQ(lo.z, -50);
    EXPECT_EQ(hi.x, 10);
    EXPECT_EQ(hi.y, 10);
    EXPECT_EQ(hi.z, 5);

    ColliderEdges empty;
    empty.min_z = -100;
    // lo and hi still hold the square's box here, so the zeros below show that they are written
    // for an empty list too, and that min_z = -100 is ignored.
    empty.GetBounds(&lo, &hi);
    EXPECT_EQ(lo.z, 0.0f) << "an empty list has the zero box";
    EXPECT_EQ(hi.x, 0.0f);
    empty.Finalize();
    EXPECT_EQ(empty.radius, 0.0f);

    ColliderEdges copy;
    // Assigned to an existing list, so this exercises assignment and not copy construction. Joints
    // and height range must come along with the edges.
    copy = edges;
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.joints.Count(), 4);
    EXPECT_EQ(copy.min_z, -50);
}

// The angle starts at +y and grows clockwise within 0 to 2 pi, matching atan2(x, y) with a full
// turn added to negative results: (-1, 1) gives -pi/4 + 2 pi = 7 pi/4. The zero vector gives 0.
TEST(ColliderEdgesTest, BearingAngle)
{
    const struct
    {
        float x, y, expected;
    } cases[] = {
        {0, 1, 0},    {1, 1, kPi / 4},       {1, 0, kPi / 2},          {1, -1, 3 * kPi / 4},
        {0, -1, kPi}, {-1, -1, 5 * kPi / 4}, {-1, 0, 3 * kPi / 2},     {-1, 1, 7 * kPi / 4},
        {0, 0, 0},    {0.0000005f, -2, kPi}, {3, 0.0000005f, kPi / 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(BearingAngle(c.x, c.y), c.expected, 1e-5f) << c.x << ", " << c.y;
    }
}

TEST(ColliderEdgesTest, RoundedPointsDropNearDuplicates)
{
    ColliderEdges edges;
    edges.Append(Edge(P(0.2f, 0), P(0.6f, 0), P(0, -1)));
    edges.Append(Edge(P(10.4f, -3.5f), P(0.6f, 0.1f), P(0, 0)));
    // The four ends round to (0, 0), (1, 0), (10, -4) and (1, 0) again. A point one unit from a
    // kept one counts as a duplicate, so both (1, 0) go. -3.5 rounds away from zero to -4.
    Array<Vector2> points = edges.CollectRoundedPoints();
    ASSERT_EQ(points.Count(), 2);
    ExpectPoint(points[0], 0, 0);
    ExpectPoint(points[1], 10, -4);
}

TEST(ColliderEdgesTest, HullOfASquareWithAPointOnOneSide)
{
    // The bottom side comes in two pieces; its middle point lies on the hull's line and is dropped.
    ColliderEdges edges = Outline({P(0, 0), P(5, 0), P(10, 0), P(10, 10), P(0, 10)});
    ASSERT_TRUE(edges.SimplifyToConvexHull());
    ASSERT_EQ(edges.Count(), 4);
    // From the leftmost point over the lowest ones to the rightmost and back over the highest.
    ExpectPoint(edges.items[0].p0, 0, 0);
    ExpectPoint(edges.items[0].p1, 10, 0);
    ExpectPoint(edges.items[1].p1, 10, 10);
    ExpectPoint(edges.items[2].p1, 0, 10);
    ExpectPoint(edges.items[3].p1, 0, 0);
    // Normals point out of the square.
    ExpectPoint(edges.items[0].normal, 0, -1);
    // The walk runs counter-clockwise, which makes the right-hand normal the outward one:
    // direction (0, 10) gives (1, 0).
    ExpectPoint(edges.items[1].normal, 1, 0);
    ExpectPoint(edges.items[2].normal, 0, 1);
    ExpectPoint(edges.items[3].normal, -1, 0);
    // The hull call rebuilds the joints itself; the test makes no call to Finalize.
    EXPECT_EQ(edges.joints.Count(), 4);
}

TEST(ColliderEdgesTest, HullOfAConcaveOutline)
{
    // An L shape: the inner corner (5, 5) is not on the hull.
    ColliderEdges edges = Outline({P(0, 0), P(10, 0), P(10, 5), P(5, 5), P(5, 10), P(0, 10)});
    ASSERT_TRUE(edges.SimplifyToConvexHull());
    // Five hull corners remain, and the new edge from (10, 5) to (5, 10) bridges the notch.
    ASSERT_EQ(edges.Count(), 5);
    for (const ColliderEdge& e : edges.items)
    {
        EXPECT_FALSE(std::fabs(e.p0.x - 5) < 0.01f && std::fabs(e.p0.y - 5) < 0.01f);
        // Every other hull point lies behind (or on) each edge.
        for (const ColliderEdge& o : edges.items)
        {
            // Signed distance of the other point from this edge's line, positive on the outside.
            // For an edge's own start it is 0, hence a small tolerance instead of a strict
            // comparison.
            float side = e.normal.x * (o.p0.x - e.p0.x) + e.normal.y * (o.p0.y - e.p0.y);
            EXPECT_LE(side, 1e-3f);
        }
    }
}

TEST(ColliderEdgesTest, DegenerateHulls)
{
    // Fewer than three distinct points: nothing changes.
    ColliderEdges twoPoints;
    twoPoints.Append(Edge(P(0, 0), P(10, 0), P(0, -1)));
    // Rounded to whole units, these ends fall on (10, 0) and (0, 0), the points of the first edge,
    // leaving two distinct points. The check of 10.3 below shows that the rounding doesn't reach
    // the stored edges.
    twoPoints.Append(Edge(P(10.3f, 0.2f), P(0.1f, -0.1f), P(0, 1)));
    EXPECT_FALSE(twoPoints.SimplifyToConvexHull());
    EXPECT_EQ(twoPoints.Count(), 2);
    ExpectPoint(twoPoints.items[1].p0, 10.3f, 0.2f);

    ColliderEdges none;
    EXPECT_FALSE(none.SimplifyToConvexHull());

    // Collinear points: the walk goes out and back along the line and ends.
    ColliderEdges line = Outline({P(0, 0), P(5, 0), P(10, 0)});
    line.SimplifyToConvexHull();
    EXPECT_LE(line.Count(), 4);
    for (const ColliderEdge& e : line.items)
    {
        EXPECT_EQ(e.p0.y, 0.0f);
        EXPECT_EQ(e.p1.y, 0.0f);
    }
}

TEST(ModelSlicerTest, BoxSlicedAtMidHeight)
{
    Model* model = MakeBoxModel(Vector3{-10, -20, -60}, Vector3{10, 20, 0});
    // The plane cuts both triangles of each upright side, giving eight pieces. They come back
    // merged into four, with joints, so the result needs no further Finalize.
    ColliderEdges edges = ModelSlicer(model, Matrix4::Identity()).SliceAtHeight(-30.0f);
    EXPECT_EQ(edges.Count(), 4);
    EXPECT_FALSE(edges.closed);
    // The height range comes from the triangles, not from the slicing height.
    EXPECT_EQ(edges.min_z, -60.0f);
    EXPECT_EQ(edges.max_z, 0.0f);
    EXPECT_EQ(edges.joints.Count(), 4);
    for (const ColliderEdge& e : edges.items)
    {
        // Outward normals: the box's centre lies behind every side.
        float side = e.normal.x * (0 - e.p0.x) + e.normal.y * (0 - e.p0.y);
        EXPECT_LT(side, 0.0f);
    }

    // A transform moves the outline: x shifted by 100.
    Matrix4 shift;
    // Element 3 is the x translation. Setting nothing else relies on a new Matrix4 being the
    // identity.
    shift.m[3] = 100.0f;
    ColliderEdges moved = ModelSlicer(model, shift).SliceAtHeight(-30.0f);
    Vector3 lo, hi;
    moved.GetBounds(&lo, &hi);
    EXPECT_NEAR(lo.x, 90.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 110.0f, 1e-4f);

    // Above the model nothing is cut, but the height range still covers every triangle.
    ColliderEdges above = ModelSlicer(model, Matrix4::Identity()).SliceAtHeight(-100.0f);
    EXPECT_EQ(above.Count(), 0);
    EXPECT_EQ(above.min_z, -60.0f);

    // Indices beyond the vertices are skipped, not read.
    model->surfaces[0]->indices[0] = 500;
    ColliderEdges damaged = ModelSlicer(model, Matrix4::Identity()).SliceAtHeight(-30.0f);
    EXPECT_GE(damaged.Count(), 3);
    delete model;

    ColliderEdges nothing = ModelSlicer(nullptr, Matrix4::Identity()).SliceAtHeight(0.0f);
    EXPECT_EQ(nothing.Count(), 0);
    // With no triangles seen the range stays inverted, min_z above max_z.
    EXPECT_EQ(nothing.min_z, FLT_MAX);
    EXPECT_EQ(nothing.max_z, -FLT_MAX);
}

TEST(ColliderEdgesTest, HullWalkOverPointsThatAreNotFiniteEnds)
{
    // A file coordinate too large for a float reads as infinity.
    ColliderEdges edges;
    edges.AddEdge(P(-19, -INFINITY), P(220, 20));
    edges.AddEdge(P(-20, 20), P(-20, -20));
    ActorMessages messages;
    EXPECT_FALSE(edges.SimplifyToConvexHull());
    EXPECT_EQ(edges.Count(), 2) << "the outline is left as it was";
    EXPECT_TRUE(messages.Has("Unable to generate better convex hull.", -1)) << messages.All();
}

TEST(ModelSlicerTest, ColliderFromAModelSlice)
{
    Model* model = MakeBoxModel(Vector3{-10, -10, -40}, Vector3{10, 10, 0});
    Collider c;
    c.bounds_max = Vector3{1, 2, 3};
    // Replaces kind, model and edges, but not the box corners, which is why bounds_max is given
    // recognisable values first.
    c.InitFromModelSlice(model, Matrix4::Identity(), -20.0f);
    EXPECT_EQ(c.kind, COLLIDER_KIND_MESH);
    EXPECT_EQ(c.model, model);
    EXPECT_EQ(c.edges.Count(), 4);
    EXPECT_EQ(c.edges.min_z, -40.0f);
    EXPECT_EQ(c.bounds_max.z, 3.0f) << "the box corners stay as they were";
    // Ray casts of a mesh with a model go to its triangles.
    ColliderHit hit;
    ASSERT_TRUE(c.RayCast(&hit, Vector3{-50, 0, -20}, Vector3{50, 0, -20}));
    EXPECT_NEAR(hit.point.x, -10.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    Vector2 push;
    // The circle reaches in to 12 - 4 = 8 and the side is at 10, so the overlap is 2. Subtracting
    // the push puts the centre at 14, just touching.
    ASSERT_TRUE(c.PushOutCircle(P(12, 0), 4, &push));
    EXPECT_NEAR(push.x, -2.0f, 1e-4f);
    // Deleted after the last query, since the collider still points at the model.
    delete model;
}
