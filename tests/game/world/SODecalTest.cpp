// Decals: flat and oriented quads, colour packing and lighting, bounds, the save flag, creation refusals,
// the per-parent limit, queueing and ray tests, and the distance between actor edges.
#include <cmath>

#include "WorldQueryTestSupport.h"
#include "cv/Bitmap.h"
#include "world/RenderQueue.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "cv/Threading.h"
#include "world/StageLog.h"

namespace
{
class DecalTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        WorldQueryFixture::SetUp();
        // The name field takes a non-const pointer, so the literal is cast. It must not be written
        // to or freed.
        wide.name = const_cast<char*>("wide");
        wide.width = 64;
        wide.height = 32;
        empty.name = const_cast<char*>("empty");
        // One zero side is enough for a refusal, so the height is left valid.
        empty.width = 0;
        empty.height = 32;
        // The hook keeps a raw pointer to this fixture, so TearDown has to unset it before the
        // object goes away.
        Stage_SetReportHook(&DecalTest::Record, this);
    }
    void TearDown() override
    {
        Stage_SetReportHook(nullptr, nullptr);
        // The query belongs to the class and not to one stage, so an answer set by one test would
        // carry over into the next.
        Stage::SetParticleEditorQuery(nullptr);
        WorldQueryFixture::TearDown();
    }
    // The text is copied into a string, so the reports stay readable after the caller's buffer is
    // gone.
    static void Record(int, const char* text, void* user) { ((DecalTest*)user)->reports.push_back(text); }

    SODecal* Ground(float x, float y, float angle = 0.0f, float scale = 1.0f, Color color = Color{1, 1, 1, 1})
    {
        // The z of -30 is there to be ignored; the first test checks that the decal ends up at 0.
        return static_cast<SODecal*>(stage.CreateDecal(&wide, Vector3{x, y, -30}, color, angle, scale));
    }
    // Makes a mark as a collision would, facing x with its right vector along y. With a parent,
    // the position is in the parent's frame; null makes a mark without one.
    SODecal* Stuck(StageObject* parent, const Color& color = Color{1, 1, 1, 1})
    {
        return static_cast<SODecal*>(stage.CreateCollisionDecal(
            &wide, Vector3{0, 0, -10}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, color, false, parent, 1.0f));
    }

    cv_bitmap_t wide{};
    cv_bitmap_t empty{};
    std::vector<std::string> reports;
};

const uint32_t kSolidForDecals = STAGE_ACTOR_SOLID;

// Positions come from arithmetic and get a tolerance, while texture coordinates are plain 0 or 1
// and are compared exactly.
void ExpectCorner(const cv_vertex_2d_t& v, float x, float y, float z, float u, float tv)
{
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
    EXPECT_EQ(v.u, u);
    EXPECT_EQ(v.v, tv);
}
} // namespace

TEST_F(DecalTest, GroundDecalsLieFlatAtTheirScaleAndAngle)
{
    SODecal* decal = Ground(500, 400, 0.0f, 2.0f);
    ASSERT_NE(decal, nullptr);
    // The given z is not used: ground decals lie at z 0.
    EXPECT_EQ(decal->transform.position.z, 0.0f);
    const cv_quad_t& q = decal->GetQuad();
    // Half of 64 x 32 at scale 2 is 64 and 32, so corner 0 is (500 - 64, 400 - 32). The corners
    // run left to right, then top to bottom.
    ExpectCorner(q.v[0], 436, 368, 0, 0, 0);
    ExpectCorner(q.v[1], 564, 368, 0, 1, 0);
    ExpectCorner(q.v[2], 436, 432, 0, 0, 1);
    ExpectCorner(q.v[3], 564, 432, 0, 1, 1);
    // This radius is the longer half side, 64. The bounds radius checked below is half the
    // diagonal, about 71.6.
    EXPECT_EQ(decal->radius, 64.0f);
    // The box covers the quad: 128 x 64 (the world matrix carries the scale once).
    EXPECT_NEAR(decal->bounds.boxMin.x, 436.0f, 1e-3);
    EXPECT_NEAR(decal->bounds.boxMax.y, 432.0f, 1e-3);
    EXPECT_NEAR(decal->bounds.radius, sqrtf(64.0f * 64.0f + 32.0f * 32.0f), 1e-3);
    EXPECT_FALSE(stage.groundBaked);

    SODecal* turned = Ground(100, 100, (float)M_PI / 2, 1.0f);
    ASSERT_NE(turned, nullptr);
    // A quarter turn takes corner 0's offset from (-32, -16) to (16, -32), which gives (116, 68).
    // Corner 3 mirrors it through the centre.
    ExpectCorner(turned->GetQuad().v[0], 116, 68, 0, 0, 0);
    ExpectCorner(turned->GetQuad().v[3], 84, 132, 0, 1, 1);
}

TEST_F(DecalTest, ColoursPackTruncatedAndLitDecalsTakeTheStageLight)
{
    SODecal* decal = Ground(300, 300, 0.0f, 1.0f, Color{1.0f, 0.5f, 0.0f, 1.0f});
    ASSERT_NE(decal, nullptr);
    // Green 0.5 x 255 = 127.5 is cut to 127, which is 7F in the packed value.
    EXPECT_EQ(decal->GetPackedColor(), 0xFFFF7F00u);

    stage.ambientLight = Color{0.5f, 0.5f, 0.5f, 1.0f};
    const float white[4] = {1, 1, 1, 1};
    // The true asks for lighting. With white as the decal's colour, the packed result shows the
    // light alone: ambient 0.5 gives 7F in each colour channel.
    decal->BuildFlatQuad(&wide, Vector3{300, 300, 0}, white, true, 0.0f, 1.0f);
    EXPECT_EQ(decal->GetPackedColor(), 0xFF7F7F7Fu);
    SOLight* light =
        static_cast<SOLight*>(stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 0, 0, 1}, Vector3{}));
    ASSERT_NE(light, nullptr);
    light->SetRadius(100.0f);
    stage.SetObjectPosition(light, Vector3{300, 300, 0});
    // The colour is worked out while the quad is built, so the quad is built again once the light
    // is in place. The red light sits right on the decal and lifts red to FF, where it has to
    // stop, while green and blue keep the ambient 7F.
    decal->BuildFlatQuad(&wide, Vector3{300, 300, 0}, white, true, 0.0f, 1.0f);
    EXPECT_EQ(decal->GetPackedColor(), 0xFFFF7F7Fu);
}

TEST_F(DecalTest, OrientedDecalsFindARightVectorForEveryNormal)
{
    struct Case
    {
        const char* what;
        Vector3 normal;
        float angle;
    };
    // The first two normals lie along the reference axis -z. A cross product with that axis would
    // be zero there, so the right vector needs another source. The slanted normal already has
    // length 1, as 0.36 + 0.64 = 1.
    const Case cases[] = {
        {"facing up", {0, 0, -1}, 0.0f},
        {"facing up, turned", {0, 0, -1}, 1.0f},
        {"on a wall", {1, 0, 0}, 0.0f},
        {"on a slanted wall", {0.6f, 0, -0.8f}, 0.5f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Vector3 right = SODecal::DeriveRightVector(k.normal, k.angle);
        EXPECT_NEAR(V3Length(right), 1.0f, 1e-5);
        // The right vector must lie in the decal's plane whatever the angle, or the quad would
        // tilt out of the surface.
        EXPECT_NEAR(V3Dot(right, k.normal), 0.0f, 1e-5);
    }
    // On a wall facing x, the reference axis -z gives right = (0, 1, 0); a quarter turn swings it along z.
    Vector3 right = SODecal::DeriveRightVector(Vector3{1, 0, 0}, 0.0f);
    EXPECT_NEAR(right.y, 1.0f, 1e-5);
    Vector3 turned = SODecal::DeriveRightVector(Vector3{1, 0, 0}, (float)M_PI / 2);
    // Only the axis is checked, so the turn may go either way round.
    EXPECT_NEAR(fabsf(turned.z), 1.0f, 1e-5);

    QueryActor* wall = Actor(600, 600, STAGE_ACTOR_SOLID);
    ASSERT_NE(wall, nullptr);
    SODecal* mark = Stuck(wall);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetParent(), wall);
    // Collision marks start out unsaved, which sets them apart from placed decals when a parent
    // has too many.
    EXPECT_FALSE(mark->saved);
    // Corners in the parent's frame: position -+ 32 along right (y), -+ 16 along normal x right (z).
    const cv_quad_t& q = mark->GetQuad();
    // The mark's centre is at z -10, so its edges lie at -10 - 16 = -26 and -10 + 16 = 6.
    ExpectCorner(q.v[0], 0, -32, -26, 0, 0);
    ExpectCorner(q.v[3], 0, 32, 6, 1, 1);
}

TEST_F(DecalTest, UnsavedDecalsAreNeverWritten)
{
    SODecal* decal = Ground(200, 200);
    ASSERT_NE(decal, nullptr);
    EXPECT_TRUE(decal->IsSerializable());
    decal->saved = false;
    EXPECT_FALSE(decal->IsSerializable());
    // The saved flag is put back first, so that the next refusal can only come from the
    // serializable flag. Either one being off is enough to keep the decal out.
    decal->saved = true;
    decal->SetSerializable(false);
    EXPECT_FALSE(decal->IsSerializable());
}

TEST_F(DecalTest, DecalsWithoutSizeOrTextAreRefused)
{
    int before = stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL);
    EXPECT_EQ(stage.CreateDecal(&empty, Vector3{}, Color{}, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(stage.CreateDecal((cv_bitmap_t*)nullptr, Vector3{}, Color{}, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(stage.CreateDecal((cv_font_t*)nullptr, "", Vector3{}, Color{}, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(stage.CreateDecal((cv_font_t*)nullptr, nullptr, Vector3{}, Color{}, 0.0f, 1.0f), nullptr);
    // A refused decal must leave nothing behind in the stage.
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL), before);
    // Each refusal reports once, in call order: entry 0 is the empty bitmap, 1 the null bitmap, 2
    // the empty text and 3 the null text.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0],
              "Stage::CreateDecal attempting to create decal with bitmap of 0 width or height ('empty').");
    EXPECT_EQ(reports[2], "Stage::CreateDecal attempting to create decal with no text.");
}

TEST_F(DecalTest, AParentKeepsAtMostTwelveDecals)
{
    QueryActor* crate = Actor(800, 800, STAGE_ACTOR_SOLID);
    ASSERT_NE(crate, nullptr);
    // One saved decal stays however many marks follow.
    SODecal* label = Ground(800, 800);
    ASSERT_NE(label, nullptr);
    // The label becomes the first child, ahead of all the marks, so removal purely by age would
    // take it first.
    label->SetParent(crate);
    std::vector<SODecal*> marks;
    for (int i = 0; i < 12; ++i)
    {
        marks.push_back(Stuck(crate));
        ASSERT_NE(marks.back(), nullptr);
    }
    // The label and twelve marks would make 13, so the last mark pushed out the oldest unsaved
    // one, marks[0]. That pointer must not be used from here on.
    EXPECT_EQ(crate->CountChildrenOfKind(SO_KIND_DECAL), 12);
    EXPECT_EQ(crate->GetChild(0), label);
    EXPECT_EQ(crate->GetChild(1), marks[1]);
    SODecal* last = Stuck(crate);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(crate->CountChildrenOfKind(SO_KIND_DECAL), 12);
    EXPECT_EQ(crate->GetChild(0), label);
    // The thirteenth mark pushes out marks[1] and goes in at the end, so the twelve children are
    // the label, ten older marks and this one.
    EXPECT_EQ(crate->GetChild(11), last);
}

TEST_F(DecalTest, DecalsMadeWhileEditingLiveOnlyUnderTheParticleEditor)
{
    stage.editing = true;
    int before = stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL);
    // With editing on and no query set, both particle and collision decals are turned away.
    EXPECT_EQ(stage.CreateParticleDecal(&wide, Vector3{100, 100, 0}, Color{}, false, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(Stuck(nullptr), nullptr);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL), before);
    // The query is told whether the decal comes from a collision. This one agrees only to those
    // that do not, so the particle decal is made and the collision mark is still refused.
    Stage::SetParticleEditorQuery([](bool collision) { return !collision; });
    EXPECT_NE(stage.CreateParticleDecal(&wide, Vector3{100, 100, 0}, Color{}, true, 0.0f, 1.0f), nullptr);
    EXPECT_EQ(Stuck(nullptr), nullptr);
    stage.editing = false;
}

TEST_F(DecalTest, QueuedAndHitThroughTheirFrames)
{
    SODecal* decal = Ground(1000, 1000);
    ASSERT_NE(decal, nullptr);
    decal->blendMode = 5;
    RenderQueue queue;
    Matrix4 lift;
    // Row 2, column 3 holds the z translation. The decal lies at z 0, so its queued quad should
    // come out at -7.
    lift.At(2, 3) = -7.0f;
    decal->QueueRenderItem(&queue, lift);
    ASSERT_EQ(queue.GetNumberOfBuckets(5), 1);
    // The decal's own blend mode picks the bucket, here 5.
    RenderQueueBucket* bucket = queue.GetBucket(5, 0);
    EXPECT_EQ(bucket->bitmap, &wide);
    ASSERT_EQ(bucket->items.Count(), 1);
    EXPECT_NEAR(bucket->items[0].v[0].z, -7.0f, 1e-5);
    // At scale 1 the left edge is 1000 - 32 = 968.
    EXPECT_NEAR(bucket->items[0].v[0].x, 968.0f, 1e-3);

    Vector3 hit;
    // The point (1010, 1005) is inside the quad, which spans 968 to 1032 in x and 984 to 1016 in
    // y.
    bool down = decal->IntersectSegment(Vector3{1010, 1005, -50}, Vector3{1010, 1005, 50}, &hit);
    bool up = decal->IntersectSegment(Vector3{1010, 1005, 50}, Vector3{1010, 1005, -50}, &hit);
    // The quad is one-sided: exactly one direction meets it, at the hit point on the ground.
    EXPECT_NE(down, up);
    // Both calls write to the same hit variable, so if the second is the one that misses, it must
    // leave the first one's point alone.
    EXPECT_NEAR(hit.x, 1010.0f, 1e-3);
    EXPECT_NEAR(hit.z, 0.0f, 1e-3);
    // An x of 1100 lies past the right edge at 1032. Both directions are tried, so the miss cannot
    // be put down to the quad being one-sided.
    EXPECT_FALSE(decal->IntersectSegment(Vector3{1100, 1005, -50}, Vector3{1100, 1005, 50}, &hit));
    EXPECT_FALSE(decal->IntersectSegment(Vector3{1100, 1005, 50}, Vector3{1100, 1005, -50}, &hit));
}

TEST_F(DecalTest, DistanceBetweenActorEdges)
{
    QueryActor* a = Actor(100, 100, 0);
    QueryActor* b = Actor(200, 100, 0);
    ASSERT_TRUE(a && b);
    // Fixed radii make the result independent of the size the fixture gives its actors.
    a->bounds.radius = 20.0f;
    b->bounds.radius = 20.0f;
    float sum = 0.0f;
    float radiusB = 0.0f;
    // The centres are 100 apart and the radii add up to 40, leaving 60 between the edges. The
    // outputs return that sum and the second actor's radius.
    EXPECT_NEAR(SOActor_GetDistanceToActor(a, b, &sum, &radiusB), 60.0f, 1e-4);
    EXPECT_EQ(sum, 40.0f);
    EXPECT_EQ(radiusB, 20.0f);
}

TEST_F(DecalTest, TemporaryGroundDecalsGoOnceBakedIntoTheGround)
{
    // Threading is set up first, because the next line asks whether this is the main thread.
    CVI_InitThreading();
    ASSERT_TRUE(CV_Threading_IsMainThread());
    SODecal* placed = Ground(300, 300);
    StageObject* splash =
        stage.CreateParticleDecal(&wide, Vector3{400, 300, 0}, Color{1, 1, 1, 1}, false, 0, 1);
    QueryActor* wall = Actor(600, 600, kSolidForDecals);
    ASSERT_TRUE(placed && splash && wall);
    SODecal* mark = Stuck(wall);
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(stage.groundBaked);
    int before = stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL);
    stage.BakeGroundDecals();
    EXPECT_TRUE(stage.groundBaked);
    // Exactly one decal goes. The checks below find the placed decal and the wall's mark still
    // there, so it is the splash, whose pointer must not be used any more.
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL), before - 1);
    EXPECT_EQ(placed->GetStage(), &stage);
    // The mark is unsaved too, but it hangs on an actor and is not part of the ground, so baking
    // leaves it alone.
    EXPECT_EQ(mark->GetParent(), wall);
}
