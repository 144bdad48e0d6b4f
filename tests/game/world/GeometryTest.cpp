/*
 * Checks the segment, ray and box routines with small cases whose answers can be worked out by
 * hand. Many tests loop over a local table, compare the returned bool and look at the point and
 * normal only after a hit. The conventions differ between shapes and are pinned here: triangles
 * are hit from one side only, box normals point inward and cylinder normals outward. The model
 * test builds on the triangle rules with several layers in one surface.
 */
#include <gtest/gtest.h>

#include "content/Model.h"
#include "world/Geometry.h"

namespace
{
void ExpectNear(const Vector3& actual, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// The caller must give the smaller corner first; nothing here sorts the coordinates.
GeometryBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    GeometryBox box;
    box.minimum = V3(x0, y0, z0);
    box.maximum = V3(x1, y1, z1);
    return box;
}

GeometryPoint2D P(float x, float y)
{
    GeometryPoint2D p;
    p.x = x;
    p.y = y;
    return p;
}

// Triangle in the plane z = 0 with N = e1 x e2 = (0, 0, 100): a segment running toward +z hits it.
const Vector3 kV0 = V3(0, 0, 0);
const Vector3 kV1 = V3(10, 0, 0);
const Vector3 kV2 = V3(0, 10, 0);
} // namespace

// The reported normal is N reversed and normalised, (0, 0, -1) for N = (0, 0, 100), so it faces
// the side the segment came from.
TEST(GeometryTriangle, OneSidedAlongTheNormal)
{
    GeometryHit hit;
    ASSERT_TRUE(SegmentIntersectsTriangle(&hit, V3(2, 2, -5), V3(2, 2, 5), kV0, kV1, kV2));
    EXPECT_TRUE(hit.hit);
    ExpectNear(hit.point, 2, 2, 0);
    ExpectNear(hit.normal, 0, 0, -1);

    // The same segment reversed runs against N.
    EXPECT_FALSE(SegmentIntersectsTriangle(&hit, V3(2, 2, 5), V3(2, 2, -5), kV0, kV1, kV2));
    // The struct still holds the earlier success, so this shows that a miss clears the flag.
    EXPECT_FALSE(hit.hit);
}

TEST(GeometryTriangle, EdgeCasesTable)
{
    struct Case
    {
        const char* what;
        Vector3 start, end, v0, v1, v2;
        bool hit;
    };
    // The determinant is the segment vector dotted with N, so it grows with segment length. The
    // last row gives 0.0009 * 100 = 0.09 and is rejected although it crosses the plane; the
    // parallel and degenerate rows give 0. "Stops short" meets the plane at parameter 5 / 4 and
    // "starts past" at -1 / 4, both outside 0 to 1, while ending exactly at 1 still counts.
    // "Clearly beside" has a scaled v of -5, well past the tolerance.
    const Case cases[] = {
        // v is -0.09 after scaling by det = 100, 0.009 beside the edge: inside the absolute tolerance.
        {"edge within tolerance", V3(2, -0.009f, -0.5f), V3(2, -0.009f, 0.5f), kV0, kV1, kV2, true},
        {"clearly beside the edge", V3(2, -0.5f, -0.5f), V3(2, -0.5f, 0.5f), kV0, kV1, kV2, false},
        {"stops short of the plane", V3(2, 2, -5), V3(2, 2, -1), kV0, kV1, kV2, false},
        {"starts past the plane", V3(2, 2, 1), V3(2, 2, 5), kV0, kV1, kV2, false},
        {"ends exactly on the plane", V3(2, 2, -5), V3(2, 2, 0), kV0, kV1, kV2, true},
        {"parallel to the plane", V3(-5, 2, 0), V3(15, 2, 0), kV0, kV1, kV2, false},
        {"degenerate triangle (collinear)", V3(2, 0, -5), V3(2, 0, 5), kV0, kV1, V3(20, 0, 0), false},
        {"degenerate triangle (one point)", V3(0, 0, -5), V3(0, 0, 5), kV0, kV0, kV0, false},
        {"det below 0.1 (short grazing segment)", V3(1, 1, -0.0004f), V3(1, 1, 0.0005f), kV0, kV1, kV2,
         false},
    };
    for (const Case& c : cases)
    {
        GeometryHit hit;
        EXPECT_EQ(SegmentIntersectsTriangle(&hit, c.start, c.end, c.v0, c.v1, c.v2), c.hit) << c.what;
        EXPECT_EQ(hit.hit, c.hit) << c.what;
    }
}

TEST(GeometrySegments2D, Table)
{
    struct Case
    {
        const char* what;
        GeometryPoint2D p1, p2, q1, q2;
        bool result;
    };
    // Both crossing parameters must lie in 0 to 1, ends included, so touching at (10, 0) counts.
    // In "would cross beyond the end" the lines meet at (5, 5), but the first segment stops at (4,
    // 4), giving parameter 1.25. Parallel lines have no single crossing point, and overlapping
    // collinear segments are reported as not intersecting too.
    const Case cases[] = {
        {"crossing", P(0, 0), P(10, 10), P(0, 10), P(10, 0), true},
        {"touching at an end", P(0, 0), P(10, 0), P(10, -5), P(10, 5), true},
        {"apart", P(0, 0), P(10, 0), P(0, 5), P(10, 6), false},
        {"would cross beyond the end", P(0, 0), P(4, 4), P(0, 10), P(10, 0), false},
        {"parallel", P(0, 0), P(10, 0), P(0, 1), P(10, 1), false},
        {"collinear and overlapping", P(0, 0), P(10, 0), P(5, 0), P(15, 0), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.result) << c.what;
    }
}

TEST(GeometryBox, FacePlanesPointInward)
{
    GeometryBox box = Box(-1, -2, -3, 4, 5, 6);
    struct Expected
    {
        float nx, ny, nz, d;
    };
    // Faces come in the order min z, max z, min x, max x, min y, max y. A point on a face
    // satisfies normal . p + d = 0, so d is minus the lower bound or plus the upper one: for face
    // 0, z = -3 gives -3 + 3 = 0.
    const Expected expected[] = {{0, 0, 1, 3},  {0, 0, -1, 6}, {1, 0, 0, 1},
                                 {-1, 0, 0, 4}, {0, 1, 0, 2},  {0, -1, 0, 5}};
    for (int face = 0; face < 6; ++face)
    {
        GeometryPlane plane = GetBoxFacePlane(box, face);
        ExpectNear(plane.normal, expected[face].nx, expected[face].ny, expected[face].nz);
        EXPECT_FLOAT_EQ(plane.d, expected[face].d) << face;
        // The box centre lies in front of every face.
        Vector3 centre = V3(1.5f, 1.5f, 1.5f);
        EXPECT_GT(V3Dot(plane.normal, centre) + plane.d, 0.0f) << face;
    }
    // A face index past 5 yields a zero normal and a d of negative zero. The sign needs its own
    // check because EXPECT_EQ treats both zeros as equal.
    GeometryPlane none = GetBoxFacePlane(box, 6);
    ExpectNear(none.normal, 0, 0, 0);
    EXPECT_EQ(none.d, 0.0f);
    EXPECT_TRUE(std::signbit(none.d));
}

TEST(GeometryBox, EntryThroughEachFaceGivesItsInwardNormal)
{
    GeometryBox box = Box(0, 0, 0, 10, 10, 10);
    struct Case
    {
        Vector3 start, end, point, normal;
    };
    // Each segment starts 5 units outside one face and ends at the centre, in the same face order
    // as GetBoxFacePlane. The expected normal points along the direction of travel, opposite to
    // the triangle test, whose normal faces the segment's start.
    const Case cases[] = {
        {V3(5, 5, -5), V3(5, 5, 5), V3(5, 5, 0), V3(0, 0, 1)},
        {V3(5, 5, 15), V3(5, 5, 5), V3(5, 5, 10), V3(0, 0, -1)},
        {V3(-5, 5, 5), V3(5, 5, 5), V3(0, 5, 5), V3(1, 0, 0)},
        {V3(15, 5, 5), V3(5, 5, 5), V3(10, 5, 5), V3(-1, 0, 0)},
        {V3(5, -5, 5), V3(5, 5, 5), V3(5, 0, 5), V3(0, 1, 0)},
        {V3(5, 15, 5), V3(5, 5, 5), V3(5, 10, 5), V3(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        Vector3 point, normal;
        ASSERT_TRUE(SegmentIntersectsBox(box, c.start, c.end, &point, &normal));
        ExpectNear(point, c.point.x, c.point.y, c.point.z);
        ExpectNear(normal, c.normal.x, c.normal.y, c.normal.z);
        // Without a normal to report, SegmentTouchesBox must still find the same entry point.
        Vector3 touch;
        ASSERT_TRUE(SegmentTouchesBox(box, c.start, c.end, &touch));
        ExpectNear(touch, c.point.x, c.point.y, c.point.z);
    }
}

TEST(GeometryBox, MissesAndTolerances)
{
    GeometryBox box = Box(0, 0, 0, 10, 10, 10);
    Vector3 point, normal;
    // Leaving the box is not an entry.
    EXPECT_FALSE(SegmentIntersectsBox(box, V3(5, 5, 5), V3(5, 5, 20), &point, &normal));
    // SegmentTouchesBox follows the same rule: a segment from the centre out through the max x
    // face does not count.
    EXPECT_FALSE(SegmentTouchesBox(box, V3(5, 5, 5), V3(25, 5, 5), &point));
    // Stopping before the face.
    EXPECT_FALSE(SegmentIntersectsBox(box, V3(5, 5, -10), V3(5, 5, -1), &point, &normal));
    // Crossing the face plane half a unit beside the box still counts (less than one unit outside) ...
    EXPECT_TRUE(SegmentIntersectsBox(box, V3(10.5f, 5, -5), V3(10.5f, 5, 5), &point, &normal));
    // x = 10.5 is only 0.5 outside the bound of 10, so the crossing of the plane z = 0 is credited
    // to that face.
    ExpectNear(normal, 0, 0, 1);
    // ... two units beside it does not.
    EXPECT_FALSE(SegmentIntersectsBox(box, V3(12, 5, -5), V3(12, 5, 5), &point, &normal));
    // Touching boxes: a segment running exactly along the shared face plane.
    EXPECT_TRUE(SegmentTouchesBox(box, V3(5, 5, 0), V3(5, 5, 0), &point));
    // Start and end are the same point here, so the test also has to accept a segment without
    // length that lies on a face.
    ExpectNear(point, 5, 5, 0);
}

TEST(GeometryPlane, CrossingRules)
{
    // With this normal and d = 0 the signed distance of a point is simply its z.
    GeometryPlane ground;
    ground.normal = V3(0, 0, 1);
    ground.d = 0;
    Vector3 point;
    // From behind (negative side) to the front.
    ASSERT_TRUE(SegmentCrossesPlaneFromBehind(ground, V3(0, 0, -2), V3(0, 0, 6), &point));
    // The distances are -2 and 6, so the crossing is at 2 / 8 of the way: z = -2 + 0.25 * 8 = 0.
    ExpectNear(point, 0, 0, 0);
    // From the front: only the two-sided test answers.
    EXPECT_FALSE(SegmentCrossesPlaneFromBehind(ground, V3(1, 0, 2), V3(1, 0, -6), &point));
    ASSERT_TRUE(SegmentCrossesPlane(ground, V3(1, 0, 2), V3(1, 0, -6), &point));
    ExpectNear(point, 1, 0, 0);
    // Both ends strictly on one side.
    EXPECT_FALSE(SegmentCrossesPlane(ground, V3(0, 0, 1), V3(0, 0, 3), &point));
    EXPECT_FALSE(SegmentCrossesPlane(ground, V3(0, 0, -1), V3(0, 0, -3), &point));
    // Parallel and in the plane: the start itself.
    ASSERT_TRUE(SegmentCrossesPlane(ground, V3(3, 4, 0), V3(9, 4, 0), &point));
    // Both distances are 0, so the usual ratio would be 0 / 0. Returning the start avoids that
    // division.
    ExpectNear(point, 3, 4, 0);
}

TEST(GeometryPlane, RayTable)
{
    struct Case
    {
        const char* what;
        Vector3 origin, direction;
        bool hit;
        Vector3 point;
    };
    const Vector3 planePoint = V3(0, 0, 10);
    const Vector3 planeNormal = V3(0, 0, 1);
    // The parameter is the distance to the plane along the normal divided by direction . normal,
    // so the direction need not have length 1: "along the normal" gives 10 / 2 = 5 and z = 5 * 2 =
    // 10. "Against the normal" would reach z = 10 as well, but is refused because the ray must run
    // with the normal. "Plane behind the origin" gives -10.
    const Case cases[] = {
        {"along the normal", V3(1, 2, 0), V3(0, 0, 2), true, V3(1, 2, 10)},
        {"slanted", V3(0, 0, 0), V3(1, 0, 1), true, V3(10, 0, 10)},
        {"parallel", V3(0, 0, 0), V3(1, 0, 0), false, Vector3{}},
        {"against the normal", V3(0, 0, 20), V3(0, 0, -1), false, Vector3{}},
        {"plane behind the origin", V3(0, 0, 20), V3(0, 0, 1), false, Vector3{}},
    };
    for (const Case& c : cases)
    {
        Vector3 point;
        ASSERT_EQ(RayIntersectsPlane(c.origin, c.direction, planePoint, planeNormal, &point), c.hit)
            << c.what;
        if (c.hit)
        {
            ExpectNear(point, c.point.x, c.point.y, c.point.z);
        }
    }
}

TEST(GeometrySphere, Table)
{
    const Vector3 centre = V3(10, 0, 0);
    struct Case
    {
        const char* what;
        Vector3 a, b;
        bool intersects;
        Vector3 point;
        bool touches;
    };
    // On the x axis the sphere of radius 2 spans 8 to 12. SegmentIntersectsSphere reports the
    // first surface point within the segment, so a start at the centre yields the exit at 12. From
    // 10 to 11 the surface is never reached and it answers false, while SegmentTouchesSphere
    // answers true because the segment lies inside. That is the only row where the two differ.
    const Case cases[] = {
        {"through", V3(0, 0, 0), V3(20, 0, 0), true, V3(8, 0, 0), true},
        {"stops before", V3(0, 0, 0), V3(7, 0, 0), false, Vector3{}, false},
        {"misses beside", V3(0, 5, 0), V3(20, 5, 0), false, Vector3{}, false},
        {"starts inside, exit within", V3(10, 0, 0), V3(20, 0, 0), true, V3(12, 0, 0), true},
        {"starts inside, exit beyond", V3(10, 0, 0), V3(11, 0, 0), false, Vector3{}, true},
        {"ends inside", V3(0, 0, 0), V3(10, 0, 0), true, V3(8, 0, 0), true},
        {"sphere behind the start", V3(20, 0, 0), V3(30, 0, 0), false, Vector3{}, false},
        {"zero length", V3(0, 0, 0), V3(0, 0, 0), false, Vector3{}, false},
    };
    for (const Case& c : cases)
    {
        Vector3 point;
        ASSERT_EQ(SegmentIntersectsSphere(centre, c.a, c.b, &point, 2.0f), c.intersects) << c.what;
        if (c.intersects)
        {
            ExpectNear(point, c.point.x, c.point.y, c.point.z);
        }
        EXPECT_EQ(SegmentTouchesSphere(centre, c.a, c.b, 2.0f), c.touches) << c.what;
    }
}

TEST(GeometryCircle, Table)
{
    struct Case
    {
        const char* what;
        GeometryPoint2D a, b;
        bool result;
    };
    const GeometryPoint2D centre = P(0, 0);
    // For the segment from (2, 0) to (5, 0) the line meets the circle at parameters -1 and -1 / 3,
    // and for (-5, 0) to (-2, 0) at 4 / 3 and 2, so both miss. A tangent counts as a hit. When
    // both ends coincide, the answer depends on the distance to the centre: 0.71 is inside the
    // radius of 1, 3 is not.
    const Case cases[] = {
        {"through", P(-5, 0.5f), P(5, 0.5f), true},
        {"line misses", P(-5, 3), P(5, 3), false},
        {"ahead of the segment", P(2, 0), P(5, 0), false},
        {"behind the segment", P(-5, 0), P(-2, 0), false},
        {"starts inside", P(0.5f, 0), P(5, 0), true},
        {"ends inside", P(-5, 0), P(0, 1), true},
        {"point inside", P(0.5f, 0.5f), P(0.5f, 0.5f), true},
        {"point outside", P(3, 0), P(3, 0), false},
        {"tangent", P(-5, 1), P(5, 1), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SegmentIntersectsCircle(c.a, c.b, centre, 1.0f), c.result) << c.what;
    }
}

// The cylinder stands on the origin, with its axis along z and its top at negative z. Normals
// point outward: +z on the ground cap, -z on the top cap and away from the axis on the side.
TEST(GeometryCylinder, CapsSideAndMisses)
{
    struct Case
    {
        const char* what;
        Vector3 start, end;
        bool hit;
        Vector3 point, normal;
    };
    // Height 10 (z from 0 up to -10), radius 2.
    const Case cases[] = {
        {"through the ground cap from below the ground", V3(0.5f, 0, 5), V3(-0.5f, 0, -5), true, V3(0, 0, 0),
         V3(0, 0, 1)},
        {"down through the top cap", V3(0.5f, 0, -15), V3(-0.5f, 0, -5), true, V3(0, 0, -10), V3(0, 0, -1)},
        {"into the side", V3(-5, 0, -3), V3(5, 0, -3), true, V3(-2, 0, -3), V3(-1, 0, 0)},
        {"beside it", V3(-5, 3, -3), V3(5, 3, -3), false, Vector3{}, Vector3{}},
        {"stops short of the side", V3(-5, 0, -3), V3(-3, 0, -3), false, Vector3{}, Vector3{}},
        {"entirely below the ground", V3(-5, 0, 1), V3(5, 0, 1), false, Vector3{}, Vector3{}},
        {"entirely above the top", V3(-5, 0, -11), V3(5, 0, -11), false, Vector3{}, Vector3{}},
        {"side crossing above the top", V3(-5, 0, -20), V3(15, 0, 0), false, Vector3{}, Vector3{}},
        {"vertical through the top cap", V3(0.5f, 0.5f, -15), V3(0.5f, 0.5f, -5), true, V3(0.5f, 0.5f, -10),
         V3(0, 0, -1)},
        {"vertical outside the footprint", V3(3, 0, -15), V3(3, 0, 5), false, Vector3{}, Vector3{}},
    };
    // The slanted rows cross their cap plane halfway, where x = 0. In "side crossing above the
    // top" z = x - 15, so the side would be met at z = -17 and z = -13, both above the top at -10,
    // and the top plane only at x = 5, outside the radius. Vertical segments never cross the side,
    // so only the caps can answer for them.
    for (const Case& c : cases)
    {
        Vector3 point, normal;
        ASSERT_EQ(SegmentIntersectsCylinder(c.start, c.end, 10.0f, 2.0f, &point, &normal), c.hit) << c.what;
        if (c.hit)
        {
            ExpectNear(point, c.point.x, c.point.y, c.point.z);
            ExpectNear(normal, c.normal.x, c.normal.y, c.normal.z);
        }
    }
    Vector3 point, normal;
    // The same segment hits the side at radius 2, so the miss here comes from the zero radius
    // alone.
    EXPECT_FALSE(SegmentIntersectsCylinder(V3(-5, 0, -3), V3(5, 0, -3), 10.0f, 0.0f, &point, &normal));
}

namespace
{
// Two quads facing -z (hit by segments running toward +z) at z = 0 and z = 5, plus one bad triangle.
void BuildLayeredModel(Model* model, bool withBadIndex)
{
    // The helper returns void because ASSERT_TRUE requires it. Surfaces are handed to the model as
    // raw pointers, and nothing here deletes them afterwards.
    ModelSurface* surface = new ModelSurface();
    ASSERT_TRUE(surface->Allocate(8, withBadIndex ? 15 : 12));
    const float positions[8][3] = {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5},
                                   {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    memcpy(surface->positions, positions, sizeof(positions));
    // The layer at z = 5 is listed before the one at z = 0, so a search that stopped at its first
    // hit would return the wrong layer. The final triple names vertex 900 of 8 and has to be
    // skipped without reading a position.
    const uint16_t indices[15] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 1, 900};
    memcpy(surface->indices, indices, sizeof(uint16_t) * (size_t)surface->indexCount);
    model->AddSurface(surface);
    // Two indices do not make a triangle, so this surface must contribute nothing to the search.
    ModelSurface* empty = new ModelSurface();
    ASSERT_TRUE(empty->Allocate(2, 2));
    model->AddSurface(empty);
}
} // namespace

TEST(GeometryModel, NearestTriangleWins)
{
    Model model;
    BuildLayeredModel(&model, true);
    Vector3 point, normal;
    // The segment meets z = 0 after 10 units and z = 5 after 15. At (3, 3) it passes through the
    // first triangle of each quad, since x + y = 6 is below 10.
    ASSERT_TRUE(SegmentIntersectsModel(&model, V3(3, 3, -10), V3(3, 3, 10), &point, &normal));
    ExpectNear(point, 3, 3, 0);
    ExpectNear(normal, 0, 0, -1);
    // Starting between the layers, only the far one is ahead.
    ASSERT_TRUE(SegmentIntersectsModel(&model, V3(3, 3, 2), V3(3, 3, 10), &point, &normal));
    ExpectNear(point, 3, 3, 5);
    // Running the other way, the one-sided triangles are not hit.
    EXPECT_FALSE(SegmentIntersectsModel(&model, V3(3, 3, 10), V3(3, 3, -10), &point, &normal));
    // A null model counts as a miss.
    EXPECT_FALSE(SegmentIntersectsModel(nullptr, V3(3, 3, -10), V3(3, 3, 10), &point, &normal));
}
