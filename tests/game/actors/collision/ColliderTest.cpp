/*
 * Checks a collider from its text form to its geometric answers. Type data built in memory goes
 * through Read, and Write puts it into a second database whose text is compared or read again. The
 * remaining tests set up shapes directly and ask for bounds, overlaps, push-out vectors and ray
 * hits at distances just inside and just outside the limits. Reports are caught by a message
 * collector that must exist before Read is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../ActorsTestSupport.h"
#include "actors/collision/Collider.h"
#include "cv/DataManager.h"
#include "content/Model.h"
#include "world/StageObject.h"

namespace
{
Vector2 P(float x, float y)
{
    Vector2 p;
    p.x = x;
    p.y = y;
    return p;
}

// An actor type file's database holding a COLLIDER array of (id, value) nodes.
struct TypeFile
{
    explicit TypeFile(const char* name = "actors/crate.xml") { db.SetName(name); }
    // Creates the array on first use, so a TypeFile without any Set call has no COLLIDER array,
    // which one of the type cases needs. Returning the object lets calls be chained.
    TypeFile& Set(const char* id, const char* value)
    {
        if (collider == nullptr)
        {
            collider = db.CreateArray("COLLIDER");
        }
        collider->SetNodeValue(id, "value", value);
        return *this;
    }
    // Adds one edge node as text. %g keeps six significant digits, so -10.004 reaches Read
    // unrounded and the rounding there can be tested.
    TypeFile& Edge(float x0, float y0, float x1, float y1)
    {
        if (edges == nullptr)
        {
            edges = db.CreateArray("COLLIDER_EDGES");
        }
        DMNode* node = edges->AddNode();
        node->SetValueFormatted("px0", "%g", (double)x0);
        node->SetValueFormatted("py0", "%g", (double)y0);
        node->SetValueFormatted("px1", "%g", (double)x1);
        node->SetValueFormatted("py1", "%g", (double)y1);
        return *this;
    }
    DMDatabase db;
    // Both pointers refer to arrays created by db and are not deleted here; null means not created
    // yet.
    DMArray* collider = nullptr;
    DMArray* edges = nullptr;
};

// Null if either the array or the node is absent, which is how the tests tell an omitted value
// from one written as "0.0".
const char* Value(DMDatabase& db, const char* id)
{
    DMArray* a = db.GetArray("COLLIDER");
    return a != nullptr ? a->GetNodeValue(id, "value") : nullptr;
}

// Sets the fields directly, without Read or InitCylinder. minZ and maxZ are relative to offset.z.
Collider Cylinder(float radius, float minZ, float maxZ, Vector3 offset = Vector3())
{
    Collider c;
    c.kind = COLLIDER_KIND_CYLINDER;
    c.radius_xy = radius;
    c.min_z = minZ;
    c.max_z = maxZ;
    c.cylinder_offset = offset;
    return c;
}
} // namespace

TEST(ColliderReadTest, NullAndUnknownTypesBecomeNone)
{
    // The literal NULL is a known name and gives just the conversion line, while an unknown name
    // gives its own report first. Names are case-sensitive, so "sphere" is unknown, and so is
    // "BOX", since a box is kept as a mesh.
    const struct
    {
        const char* type; // null: no COLLIDER array at all
        const char* report;
    } cases[] = {
        {"NULL", nullptr},
        {"BOX", "Unknown collider type 'BOX'"},
        {"sphere", "Unknown collider type 'sphere'"},
        {nullptr, "Unknown collider type '(null)'"},
    };
    for (const auto& c : cases)
    {
        TypeFile file;
        if (c.type != nullptr)
        {
            file.Set("type", c.type);
        }
        ActorMessages messages;
        Collider collider;
        collider.Read("crate", nullptr, &file.db);
        // NONE is what Read settles on. NULL remains the kind of a collider that was not set up or
        // was Reset.
        EXPECT_EQ(collider.kind, COLLIDER_KIND_NONE);
        const char* devLine = "Actor 'actors/crate.xml' has collider set to NULL. Converting it to NONE.";
        // The report, if there is one, comes before the conversion line, so the lines can be
        // checked by position: first the report, last the conversion.
        ASSERT_EQ(messages.lines.size(), c.report != nullptr ? 2u : 1u) << messages.All();
        if (c.report != nullptr)
        {
            EXPECT_EQ(messages.lines[0].text, c.report);
            EXPECT_EQ(messages.lines[0].severity, 1);
        }
        EXPECT_EQ(messages.lines.back().text, devLine);
        EXPECT_EQ(messages.lines.back().severity, -1);
        // Every query on NONE answers false.
        Vector2 push;
        Vector3 push3;
        EXPECT_FALSE(collider.IntersectsCircle(P(0, 0), 1000));
        EXPECT_FALSE(collider.IntersectsSegment(P(-100, 0), P(100, 0)));
        EXPECT_FALSE(collider.PushOutCircle(P(0, 0), 1000, &push));
        EXPECT_FALSE(collider.PushOutSphere(Vector3(), 1000, &push3));
        EXPECT_FALSE(collider.RayTest(V3(0, 0, -1000), V3(0, 0, 1000)));
    }
}

TEST(ColliderReadTest, CylinderDefaultsWriteBack)
{
    TypeFile file;
    // With just the type given, Read fills in radius 60 and the range -100 to 0.
    file.Set("type", "CYLINDER");
    Collider c;
    c.Read("crate", nullptr, &file.db);
    EXPECT_EQ(c.kind, COLLIDER_KIND_CYLINDER);
    EXPECT_EQ(c.radius_xy, 60.0f);
    EXPECT_EQ(c.min_z, -100.0f);
    EXPECT_EQ(c.max_z, 0.0f);
    EXPECT_EQ(c.cylinder_offset.x, 0.0f);

    DMDatabase out;
    c.Write(&out);
    DMArray* a = out.GetArray("COLLIDER");
    ASSERT_NE(a, nullptr);
    // Type, radius and the two heights; the three zero offsets are left out.
    EXPECT_EQ(a->GetNumberOfNodes(), 4);
    EXPECT_STREQ(Value(out, "type"), "CYLINDER");
    EXPECT_STREQ(Value(out, "radius_xy"), "60.0");
    EXPECT_STREQ(Value(out, "min_z"), "-100.0");
    EXPECT_STREQ(Value(out, "max_z"), "0.0");
    EXPECT_EQ(out.GetArray("COLLIDER_EDGES"), nullptr);
}

TEST(ColliderReadTest, TinyOffsetsAreLeftOut)
{
    const struct
    {
        float offset;
        const char* written; // null: not written
    } cases[] = {
        {0.0000005f, nullptr}, {0.00001f, "0.0"},
        {0.000001f, nullptr}, // the float nearest a millionth lies just below it
        {-2.25f, "-2.2"},      {12.25f, "12.2"},
    };
    for (const auto& c : cases)
    {
        Collider sphere;
        sphere.kind = COLLIDER_KIND_SPHERE;
        // y stays 0, so the missing offset_y below shows that each axis is judged separately.
        sphere.sphere_offset = V3(c.offset, 0, c.offset);
        DMDatabase out;
        sphere.Write(&out);
        const char* x = Value(out, "offset_x");
        if (c.written == nullptr)
        {
            EXPECT_EQ(x, nullptr) << c.offset;
        }
        else
        {
            ASSERT_NE(x, nullptr) << c.offset;
            EXPECT_STREQ(x, c.written) << c.offset;
            EXPECT_STREQ(Value(out, "offset_z"), c.written);
        }
        EXPECT_EQ(Value(out, "offset_y"), nullptr);
        EXPECT_STREQ(Value(out, "radius"), "60.0");
    }
}

TEST(ColliderReadTest, RoundTripsOfEveryShape)
{
    TypeFile file;
    // The numbers have at most one decimal, the precision Write uses, so the values read back can
    // be compared exactly.
    file.Set("type", "SPHERE").Set("radius", "25.5").Set("offset_x", "3").Set("offset_z", "-40");
    Collider sphere;
    sphere.Read("orb", nullptr, &file.db);
    EXPECT_EQ(sphere.kind, COLLIDER_KIND_SPHERE);
    EXPECT_EQ(sphere.sphere_radius, 25.5f);
    EXPECT_EQ(sphere.sphere_offset.x, 3.0f);
    EXPECT_EQ(sphere.sphere_offset.z, -40.0f);
    DMDatabase out;
    sphere.Write(&out);
    Collider back;
    back.Read("orb", nullptr, &out);
    EXPECT_EQ(back.kind, COLLIDER_KIND_SPHERE);
    EXPECT_EQ(back.sphere_radius, 25.5f);
    EXPECT_EQ(back.sphere_offset.z, -40.0f);

    TypeFile meshFile;
    meshFile.Set("type", "MESH").Set("min_z", "-80").Set("max_z", "-5");
    // The last end is 0.004 off the first start. Read rounds it to -10.00, which closes the
    // outline and gives the fourth joint.
    meshFile.Edge(-10, -10, 10, -10).Edge(10, -10, 10, 10).Edge(10, 10, -10, 10).Edge(-10, 10, -10.004f, -10);
    ActorMessages messages;
    Collider mesh;
    mesh.Read("wall", nullptr, &meshFile.db);
    EXPECT_TRUE(messages.Has("Using mesh collider without model!", -1)) << messages.All();
    ASSERT_EQ(mesh.edges.Count(), 4);
    EXPECT_EQ(mesh.edges.joints.Count(), 4);
    // The edges form a loop, yet the flag stays false: Read doesn't infer it from the geometry.
    EXPECT_FALSE(mesh.edges.closed);
    EXPECT_EQ(mesh.edges.min_z, -80.0f);
    // Without a model the box comes from the edges for x and y, and from the two height values for
    // z.
    EXPECT_EQ(mesh.bounds_min.x, -10.0f);
    EXPECT_EQ(mesh.bounds_max.z, -5.0f);
    DMDatabase meshOut;
    mesh.Write(&meshOut);
    EXPECT_STREQ(Value(meshOut, "min_z"), "-80.0");
    DMArray* edges = meshOut.GetArray("COLLIDER_EDGES");
    ASSERT_NE(edges, nullptr);
    ASSERT_EQ(edges->GetNumberOfNodes(), 4);
    // Coordinates are written with two decimals, the same step Read rounds to, so a second pass
    // changes nothing and the comparisons below can be exact.
    EXPECT_STREQ(edges->GetNodeByIndex(3)->GetValue("px1"), "-10.00");
    EXPECT_STREQ(edges->GetNodeByIndex(0)->GetValue("px0"), "-10.00");
    Collider meshBack;
    meshBack.Read("wall", nullptr, &meshOut);
    ASSERT_EQ(meshBack.edges.Count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(meshBack.edges.items[i].p0.x, mesh.edges.items[i].p0.x);
        EXPECT_EQ(meshBack.edges.items[i].p1.y, mesh.edges.items[i].p1.y);
    }

    // A mesh without edges writes no edge array.
    Collider bare;
    bare.kind = COLLIDER_KIND_MESH;
    DMDatabase bareOut;
    bare.Write(&bareOut);
    EXPECT_EQ(bareOut.GetArray("COLLIDER_EDGES"), nullptr);
    EXPECT_STREQ(Value(bareOut, "max_z"), "0.0");

    // Kind NULL writes its name.
    Collider unset;
    DMDatabase unsetOut;
    unset.Write(&unsetOut);
    EXPECT_STREQ(Value(unsetOut, "type"), "NULL");
}

TEST(ColliderReadTest, EdgeBudgetReport)
{
    // 50 edges pass silently and 51 bring the report, so the two counts pin the limit.
    for (int count : {50, 51})
    {
        TypeFile file;
        file.Set("type", "MESH");
        for (int i = 0; i < count; ++i)
        {
            // The pieces lie end to end on one line with the same normal, which Finalize would
            // merge into a single edge. The count checked below therefore also shows that Read
            // leaves them apart.
            file.Edge((float)i, 0, (float)i + 1, 0);
        }
        ActorMessages messages;
        Collider c;
        c.Read("big_wall", nullptr, &file.db);
        std::string report = "Performance warning: actor type 'big_wall' has 51 collider edges. Optimize the "
                             "collider to have less than 50 edges.";
        EXPECT_EQ(messages.Has(report, 1), count == 51) << messages.All();
        EXPECT_EQ(c.edges.Count(), count) << "every edge is still used, unmerged";
    }
}

TEST(ColliderReadTest, MeshWithoutEdgesAndWithModel)
{
    Model model;
    model.boundsMin[0] = 5;
    model.boundsMin[1] = 5;
    model.boundsMin[2] = -30;
    model.boundsMax[0] = 20;
    model.boundsMax[1] = 25;
    model.boundsMax[2] = -10;
    TypeFile file;
    file.Set("type", "MESH");
    ActorMessages messages;
    Collider c;
    c.Read("statue", &model, &file.db);
    EXPECT_EQ(c.model, &model);
    EXPECT_EQ(c.edges.Count(), 0);
    // Read leaves the default radius on an empty list; calling Finalize on one would give 0.
    EXPECT_EQ(c.edges.radius, 100.0f);
    EXPECT_EQ(messages.Count("without model"), 0);
    // The zero box of the empty edge list widens the model's box to the origin.
    EXPECT_EQ(c.bounds_min.x, 0.0f);
    EXPECT_EQ(c.bounds_min.z, -30.0f);
    EXPECT_EQ(c.bounds_max.x, 20.0f);
    EXPECT_EQ(c.bounds_max.z, 0.0f);

    // Missing edge attributes read as 0; garbage numbers as 0.
    TypeFile partial;
    partial.Set("type", "MESH").Set("min_z", "abc");
    DMArray* edges = partial.db.CreateArray("COLLIDER_EDGES");
    // The one attribute present is rounded to two decimals like a complete edge: 12.345 becomes
    // 12.35.
    edges->AddNode()->SetValue("px1", "12.345");
    Collider p;
    p.Read("partial", &model, &partial.db);
    ASSERT_EQ(p.edges.Count(), 1);
    EXPECT_EQ(p.edges.items[0].p0.x, 0.0f);
    EXPECT_FLOAT_EQ(p.edges.items[0].p1.x, 12.35f);
    EXPECT_EQ(p.edges.min_z, 0.0f);
}

TEST(ColliderShapeTest, InitShapes)
{
    Collider c;
    // Height 60 is split around the centre into -30..30, and the centre itself goes into the
    // offset, so its z of 3 doesn't show in min_z. The sphere fields and the edge radius are
    // filled in too.
    c.InitCylinder(V3(1, 2, 3), 10, 60);
    EXPECT_EQ(c.kind, COLLIDER_KIND_CYLINDER);
    EXPECT_EQ(c.min_z, -30.0f);
    EXPECT_EQ(c.max_z, 30.0f);
    EXPECT_EQ(c.sphere_radius, 10.0f);
    EXPECT_EQ(c.sphere_offset.y, 2.0f);
    EXPECT_EQ(c.edges.radius, 10.0f);

    // Takes a centre and full sizes. x spans 10 - 20 to 10 + 20, y spans -10 to 10 and z spans -20
    // - 20 to -20 + 20, which gives the bounds checked below.
    c.InitBox(V3(10, 0, -20), V3(40, 20, 40));
    EXPECT_EQ(c.kind, COLLIDER_KIND_MESH);
    EXPECT_TRUE(c.edges.closed);
    ASSERT_EQ(c.edges.Count(), 4);
    EXPECT_EQ(c.edges.joints.Count(), 4);
    // The last side was turned so that every normal is its right-hand normal.
    EXPECT_EQ(c.edges.items[3].p0.x, -10.0f);
    EXPECT_EQ(c.edges.items[3].p1.x, 30.0f);
    // From x = -10 to x = 30 the direction is +x, whose right-hand normal is (0, -1).
    EXPECT_EQ(c.edges.items[3].normal.y, -1.0f);
    EXPECT_EQ(c.edges.min_z, -40.0f);
    EXPECT_EQ(c.bounds_min.x, -10.0f);
    EXPECT_EQ(c.bounds_max.y, 10.0f);
    EXPECT_EQ(c.bounds_max.z, 0.0f);

    // Reset keeps the closed flag of the edge list and empties it.
    c.Reset();
    EXPECT_EQ(c.kind, COLLIDER_KIND_NULL);
    EXPECT_EQ(c.edges.Count(), 0);
    EXPECT_TRUE(c.edges.closed);
    EXPECT_EQ(c.edges.radius, 100.0f);
}

TEST(ColliderShapeTest, Bounds)
{
    ColliderBounds b;
    Collider sphere;
    sphere.kind = COLLIDER_KIND_SPHERE;
    sphere.sphere_radius = 5;
    sphere.sphere_offset = V3(1, 2, 3);
    sphere.ComputeBounds(&b);
    EXPECT_EQ(b.centre.z, 3.0f);
    EXPECT_EQ(b.half_extents.y, 5.0f);
    EXPECT_EQ(b.radius, 5.0f);
    EXPECT_EQ(b.half_height, 5.0f);

    Collider cyl = Cylinder(30, -80, 0, V3(0, 0, 10));
    cyl.ComputeBounds(&b);
    // The middle of -80..0 is -40, added to the offset of 10.
    EXPECT_EQ(b.centre.z, 10.0f - 40.0f);
    EXPECT_EQ(b.half_extents.x, 30.0f);
    EXPECT_EQ(b.half_extents.z, 40.0f);
    // Half diagonal of radius and half height: the root of 30 * 30 + 40 * 40 is 50.
    EXPECT_EQ(b.radius, 50.0f);
    EXPECT_EQ(b.radius_xy, 30.0f);

    Collider box;
    box.InitBox(V3(0, 0, -20), V3(6, 8, 40));
    box.ComputeBounds(&b);
    EXPECT_EQ(b.centre.z, -20.0f);
    // Half sizes 3 and 4 give a horizontal radius of 5.
    EXPECT_EQ(b.radius_xy, 5.0f);
    EXPECT_EQ(b.half_height, 20.0f);

    Collider none;
    none.kind = COLLIDER_KIND_NONE;
    // b still holds the box's numbers, so the zeros show that ComputeBounds clears it for a shape
    // without extent.
    none.ComputeBounds(&b);
    EXPECT_EQ(b.radius, 0.0f);
    EXPECT_EQ(b.centre.x, 0.0f);

    // Moved and scaled into the world: a quarter turn about z, scale 2, translation (100, 0, 0).
    cyl.ComputeBounds(&b);
    Matrix4 m;
    m.m[0] = 0;
    m.m[1] = -2;
    m.m[4] = 2;
    m.m[5] = 0;
    m.m[10] = 2;
    m.m[3] = 100;
    ColliderBounds w = b;
    w.Transform(m);
    // Half extents add up with absolute matrix entries, |0| * 30 + |-2| * 30 = 60. With the signs
    // kept, the quarter turn would make this one negative.
    EXPECT_EQ(w.half_extents.x, 60.0f);
    EXPECT_EQ(w.half_extents.z, 80.0f);
    EXPECT_EQ(w.radius, 100.0f);
    EXPECT_EQ(w.centre.x, 100.0f);
    // The centre goes through the whole matrix: -30 * 2 = -60 in z, and x picks up the translation
    // of 100.
    EXPECT_EQ(w.centre.z, -60.0f);
    // Starts from the untouched b, not from w, so the two ways of moving bounds are checked
    // independently.
    ColliderBounds t = b;
    t.TranslateScale(V3(5, 0, 0), 0.5f);
    EXPECT_EQ(t.centre.x, 5.0f);
    EXPECT_EQ(t.radius_xy, 15.0f);
    EXPECT_EQ(t.half_height, 20.0f);
}

TEST(ColliderQueryTest, CircleOverlapAtBoundaries)
{
    Collider cyl = Cylinder(10, -100, 0, V3(100, 0, 0));
    // The limit is the sum of the radii, 10 + 5, measured from the offset at x = 100.
    EXPECT_TRUE(cyl.IntersectsCircle(P(115, 0), 5)) << "touching counts";
    EXPECT_FALSE(cyl.IntersectsCircle(P(115.01f, 0), 5));

    // A closed box finds a small circle wholly inside; the same outline read from a file does not.
    Collider box;
    box.InitBox(V3(0, 0, -50), V3(100, 100, 100));
    // No side is within 2 of the circle, so this hit comes from the inside test that the closed
    // flag set by InitBox allows.
    EXPECT_TRUE(box.IntersectsCircle(P(0, 0), 2));
    EXPECT_FALSE(box.IntersectsCircle(P(200, 0), 2));
    TypeFile file;
    file.Set("type", "MESH")
        .Edge(50, -50, 50, 50)
        .Edge(50, 50, -50, 50)
        .Edge(-50, 50, -50, -50)
        .Edge(-50, -50, 50, -50);
    Collider open;
    // Collects the report about the missing model; its content is checked in another test.
    ActorMessages quiet;
    open.Read("open", nullptr, &file.db);
    EXPECT_FALSE(open.IntersectsCircle(P(0, 0), 2));
    // The side at x = 50 is 1 away and the radius is 2, so the edge test alone finds this one.
    EXPECT_TRUE(open.IntersectsCircle(P(49, 0), 2)) << "touching an edge";
}

TEST(ColliderQueryTest, SegmentTests)
{
    Collider cyl = Cylinder(10, -100, 0);
    EXPECT_TRUE(cyl.IntersectsSegment(P(-20, 10), P(20, 10))) << "tangent";
    EXPECT_FALSE(cyl.IntersectsSegment(P(-20, 10.01f), P(20, 10.01f)));
    Collider box;
    box.InitBox(V3(0, 0, 0), V3(20, 20, 20));
    EXPECT_TRUE(box.IntersectsSegment(P(-30, 0), P(30, 0)));
    // The segment ends 7 units short of both sides. The closed flag makes no difference here,
    // unlike for circles.
    EXPECT_FALSE(box.IntersectsSegment(P(-3, 0), P(3, 0))) << "no inside test for segments";
}

TEST(ColliderQueryTest, PushOutCircle)
{
    Vector2 push;
    Collider cyl = Cylinder(20, -100, 0, V3(10, 0, 0));
    // With the centre on the axis there is no direction to push in, so a fixed one along +x is
    // used, with the full reach 20 + 5 = 25.
    ASSERT_TRUE(cyl.PushOutCircle(P(10, 0), 5, &push));
    EXPECT_EQ(push.x, 25.0f) << "centre on the axis pushes by (R, 0)";
    EXPECT_EQ(push.y, 0.0f);
    ASSERT_TRUE(cyl.PushOutCircle(P(10, 20), 5, &push));
    // The centres are 20 apart and the radii sum to 25, leaving an overlap of 5.
    EXPECT_FLOAT_EQ(push.y, -5.0f) << "from the circle toward the shape";
    EXPECT_FALSE(cyl.PushOutCircle(P(10, 26), 5, &push));

    // A sphere pushes out around the owner's origin, but overlaps around its offset.
    Collider sphere;
    sphere.kind = COLLIDER_KIND_SPHERE;
    sphere.sphere_radius = 10;
    sphere.sphere_offset = V3(100, 0, 0);
    EXPECT_TRUE(sphere.IntersectsCircle(P(105, 0), 1));
    EXPECT_FALSE(sphere.PushOutCircle(P(105, 0), 1, &push));
    ASSERT_TRUE(sphere.PushOutCircle(P(5, 0), 1, &push));
    EXPECT_FLOAT_EQ(push.x, -6.0f);
    ColliderHit hit;
    // The ray also meets the sphere around the owner's origin. Around the offset at x = 100 this
    // ray, which ends at x = 50, would miss.
    EXPECT_TRUE(sphere.RayCast(&hit, V3(-50, 0, 0), V3(50, 0, 0)));
    EXPECT_FLOAT_EQ(hit.point.x, -10.0f);
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);

    Collider box;
    box.InitBox(V3(0, 0, 0), V3(20, 20, 20));
    // Overlapping the right side: pushed along its normal by the overlap.
    ASSERT_TRUE(box.PushOutCircle(P(12, 0), 4, &push));
    EXPECT_FLOAT_EQ(push.x, -2.0f);
    EXPECT_FLOAT_EQ(push.y, 0.0f);
    // A corner inside the circle wins first.
    ASSERT_TRUE(box.PushOutCircle(P(12, 12), 4, &push));
    EXPECT_LT(push.x, 0.0f) << "from the circle toward the corner";
    EXPECT_FLOAT_EQ(push.x, push.y);
    // The corner (10, 10) is the root of 8, about 2.83, from the centre, so the push is about 1.17
    // long. Joints are tried before sides; a side would give a push along one axis.
    EXPECT_NEAR(std::hypot(push.x, push.y), 4.0f - std::sqrt(8.0f), 1e-4f);
    ASSERT_TRUE(box.PushOutCircle(P(10, 10), 4, &push)) << "centre exactly on a joint";
    // At distance zero from the joint no direction exists either, so the push is the full radius
    // along +x.
    EXPECT_EQ(push.x, 4.0f);
    // Centre behind every touched edge: touched edges add nothing.
    EXPECT_FALSE(box.PushOutCircle(P(0, 0), 2, &push));
    EXPECT_FALSE(box.PushOutCircle(P(30, 0), 4, &push));
}

TEST(ColliderQueryTest, PushOutSphereKeepsTheSmallerPush)
{
    Collider cyl = Cylinder(60, -100, 0);
    Vector3 push;
    // Vertically the sphere reaches 1 below the end at z = 0, horizontally the overlap is 60 + 10
    // - 55 = 15. The smaller one is used and the other axes stay 0.
    ASSERT_TRUE(cyl.PushOutSphere(V3(55, 0, 9), 10, &push));
    EXPECT_EQ(push.x, 0.0f);
    EXPECT_EQ(push.y, 0.0f);
    EXPECT_FLOAT_EQ(push.z, -1.0f);

    ASSERT_TRUE(cyl.PushOutSphere(V3(65, 0, -50), 10, &push));
    // Horizontal overlap 70 - 65 = 5, against 60 to either end of the height range.
    EXPECT_FLOAT_EQ(push.x, -5.0f) << "deep inside the height range the horizontal push is smaller";
    EXPECT_EQ(push.z, 0.0f);

    ASSERT_TRUE(cyl.PushOutSphere(V3(0, 0, -105), 10, &push)) << "on the axis near the bottom";
    // The sphere reaches up to -95, which is 5 past the end at -100. On the axis the horizontal
    // overlap would be 70.
    EXPECT_FLOAT_EQ(push.z, 5.0f);
    EXPECT_EQ(push.x, 0.0f);

    EXPECT_FALSE(cyl.PushOutSphere(V3(0, 0, 10.5f), 10, &push)) << "above the top";
    EXPECT_FALSE(cyl.PushOutSphere(V3(0, 0, -111), 10, &push)) << "below the bottom";
    EXPECT_FALSE(cyl.PushOutSphere(V3(71, 0, -50), 10, &push));

    Collider box;
    box.InitBox(Vector3(), V3(10, 10, 10));
    EXPECT_FALSE(box.PushOutSphere(Vector3(), 10, &push)) << "cylinders only";
}

TEST(ColliderQueryTest, RayCasts)
{
    ColliderHit hit;
    // The cylinder spans offset.z + min_z .. offset.z + max_z.
    Collider cyl = Cylinder(10, -100, 0, V3(50, 0, 0));
    // Along the axis the ray meets the flat end first, and the normal points back toward the start
    // of the ray.
    ASSERT_TRUE(cyl.RayCast(&hit, V3(50, 0, -200), V3(50, 0, 0)));
    EXPECT_FLOAT_EQ(hit.point.z, -100.0f);
    EXPECT_EQ(hit.normal.z, -1.0f);
    ASSERT_TRUE(cyl.RayCast(&hit, V3(0, 0, -50), V3(100, 0, -50)));
    // The side facing the ray lies at the offset minus the radius, 50 - 10.
    EXPECT_FLOAT_EQ(hit.point.x, 40.0f);
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);
    EXPECT_FALSE(cyl.RayTest(V3(0, 20, -50), V3(100, 20, -50)));

    // A mesh without a model falls back to its box.
    Collider box;
    box.InitBox(V3(0, 0, -10), V3(20, 20, 20));
    ASSERT_TRUE(box.RayCast(&hit, V3(-50, 0, -10), V3(50, 0, -10)));
    EXPECT_FLOAT_EQ(hit.point.x, -10.0f);
    EXPECT_EQ(hit.normal.x, 1.0f) << "the entry face's inward normal";

    // World space through the owner's matrices.
    StageObject owner;
    // Position (1000, 0, 0), no rotation, scale 2. The world matrix is updated before the cast
    // because RayCastWorld works through the owner's matrices.
    owner.transform.Set(V3(1000, 0, 0), 0.0f, 2.0f);
    owner.transform.UpdateWorldMatrix();
    uint32_t counter = 0;
    Collider_SetTestCounter(&counter);
    ASSERT_TRUE(box.RayCastWorld(&hit, V3(900, 0, -20), V3(1100, 0, -20), &owner));
    // The local face at -10 lands at 1000 - 2 * 10 = 980.
    EXPECT_NEAR(hit.point.x, 980.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-6f) << "renormalised after the scale";
    EXPECT_FALSE(box.RayCastWorld(&hit, V3(900, 100, -20), V3(1100, 100, -20), &owner));
    // The miss is counted like the hit. The casts made earlier came before the counter was set.
    EXPECT_EQ(counter, 2u);
    // The counter is a local variable, so it has to be detached before the test ends.
    Collider_SetTestCounter(nullptr);
}
