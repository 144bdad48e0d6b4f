// The bitmap, billboard, beam and projectile renderers as far as their draw set-up shows without GL: what
// goes into the render queues, the strip and trail geometry, frames, bounds and the trail state.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/render/ActorRendererBitmap.h"
#include "actors/render/ActorRendererProjectile.h"
#include "cv/Bitmap.h"
#include "cv/HighLevelRenderer.h"
#include "world/Camera.h"
#include "world/RenderQueue.h"
#include "world/StageRenderer.h"

using namespace weapontest;

namespace
{
// A bitmap record with a size and, optionally, frames of the same size.
struct FakeBitmap
{
    // The record points into the vector, so frames must keep its size after this. With a frame
    // count of 0 the record has a null frame list.
    FakeBitmap(int width, int height, int frameCount = 0)
    {
        bitmap.width = width;
        bitmap.height = height;
        if (frameCount > 0)
        {
            frames.resize(frameCount);
            for (cv_bitmap_t& frame : frames)
            {
                frame.width = width;
                frame.height = height;
            }
            bitmap.frames = frames.data();
            bitmap.frame_count = frameCount;
        }
    }
    // Lets a test write actor->bitmapA = &a and get the engine's record instead of the address of
    // this wrapper.
    cv_bitmap_t* operator&() { return &bitmap; }
    cv_bitmap_t bitmap{};
    std::vector<cv_bitmap_t> frames;
};

// Adds up the quads over the blend modes and their buckets; a null bitmap counts the whole queue.
// Draws accumulate, so a second Draw in a test raises the count of the first.
int QuadsIn(RenderQueue* queue, cv_bitmap_t* bitmap = nullptr)
{
    int n = 0;
    for (int mode = 0; mode < RenderQueue::kBlendModes; ++mode)
    {
        for (int i = 0; i < queue->GetNumberOfBuckets(mode); ++i)
        {
            RenderQueueBucket* bucket = queue->GetBucket(mode, i);
            if (bitmap == nullptr || bucket->bitmap == bitmap)
            {
                n += bucket->items.Count();
            }
        }
    }
    return n;
}

BeamPoint Point(float x, float y, float z = 0.0f)
{
    BeamPoint point;
    point.end = Vector3{x, y, z};
    return point;
}
} // namespace

class ActorRendererBitmapTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        // The base SetUp comes first because the renderer set and the actor are built on its
        // stage. At z -50 the actor falls into the mid queue's range of heights.
        WeaponStageFixture::SetUp();
        stage.SetAmbientLight(1.0f, 1.0f, 1.0f);
        set = new StageRenderer(&stage);
        pass.renderer = set;
        actor = Spawn("actors/weapons/shooter.xml", Vector3{100, 100, -50});
        ASSERT_NE(actor, nullptr);
        actor->lifeState = ACTOR_LIFE_ALIVE;
    }
    void TearDown() override
    {
        // The set was built on the stage, so it goes before the base class tears that down.
        delete set;
        WeaponStageFixture::TearDown();
    }

    StageRenderer* set = nullptr;
    StageRenderContext pass;
    SOActor* actor = nullptr;
};

TEST_F(ActorRendererBitmapTest, TheFlatSpriteGoesIntoTheQueueOfItsHeightForEachLayer)
{
    ActorRendererBitmap renderer;
    FakeBitmap a(32, 16);
    FakeBitmap b(8, 8);
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue()), 0) << "nothing without layer A";
    actor->bitmapA = &a;
    actor->bitmapB = &b;
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &a), 1);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &b), 1);
    EXPECT_EQ(QuadsIn(set->GetGroundQueue()), 0);
    // A sprite of scale 1 covers the bitmap's size.
    RenderQueueBucket* bucket = set->GetMidQueue()->GetBucket(CV_BLEND_MODE_NORMAL, 0);
    // Bucket 0 holds layer A, 32 units wide, where layer B would give 8. Vertices 0 and 1 are the
    // ends of one horizontal edge.
    ASSERT_NE(bucket, nullptr);
    EXPECT_NEAR(bucket->items[0].v[1].x - bucket->items[0].v[0].x, 32.0f, 1e-4f);

    // The queue still holds the two quads of the earlier draw, so a total of 2 means this draw
    // added none.
    actor->lifeState = 3;
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue()), 2) << "other life states draw no sprite";
    EXPECT_EQ(renderer.GetBoundingRadius(actor), 32.0f);
    Vector3 extents = renderer.GetBoundingExtents(actor);
    EXPECT_NEAR(extents.x, 32.0f, 1e-4f);
    EXPECT_NEAR(extents.y, 16.0f, 1e-4f);
    EXPECT_NEAR(extents.z, 1.0f, 1e-4f);
    // The bitmaps live on the stack and die before TearDown runs, so the actor must let go of them
    // here.
    actor->bitmapA = nullptr;
    actor->bitmapB = nullptr;
}

TEST_F(ActorRendererBitmapTest, FramesFollowTheLifeProgressAndWrapAtTheEnd)
{
    FakeBitmap a(16, 16, 4);
    const struct
    {
        float progress;
        int frame;
    } cases[] = {{0.0f, 0}, {0.3f, 1}, {0.99f, 3}, {1.0f, 0}};
    for (const auto& c : cases)
    {
        // The frame is progress times frame count, cut to a whole number and wrapped: 0.3 x 4 =
        // 1.2 gives 1, 0.99 x 4 = 3.96 gives 3, and 1.0 x 4 = 4 wraps to 0.
        ActorRendererBitmap::SetFrameFromProgress(&a, c.progress);
        EXPECT_EQ(a.bitmap.current_frame, c.frame) << c.progress;
    }
    float scale = 2.0f;
    actor->lifeState = ACTOR_LIFE_BIRTH;
    actor->stateProgress = 0.25f;
    EXPECT_TRUE(ActorRendererBitmap::ScaleForLifeState(actor, &scale));
    EXPECT_EQ(scale, 1.0f);
}

TEST_F(ActorRendererBitmapTest, TheBillboardStandsOnItsPositionFacingTheCamera)
{
    cv_quad_t quad;
    // Up is negative z. The width is 8 x scale 2 = 16, centred on x 10, so the sides are at 2 and
    // 18. The height of 5 x 2 = 10 rises from the position, so the top is at z -10.
    ActorRendererBitmapBillboard::BuildQuad(Vector3{10, 20, 0}, Vector3{1, 0, 0}, Vector3{0, 0, -1}, 2.0f,
                                            8.0f, 5.0f, 0xffffffffu, &quad);
    EXPECT_EQ(quad.v[0].x, 2.0f);
    EXPECT_EQ(quad.v[0].z, -10.0f);
    EXPECT_EQ(quad.v[1].x, 18.0f);
    EXPECT_EQ(quad.v[2].z, 0.0f);
    EXPECT_EQ(quad.v[3].u, 1.0f);
    EXPECT_EQ(quad.v[3].v, 1.0f);
}

TEST_F(ActorRendererBitmapTest, TheBeamStripFollowsItsPointsWithAveragedSideOffsets)
{
    Array<BeamPoint> points;
    Array<cv_quad_t> quads;
    points.Add(Point(100, 0));
    // The width argument is the offset to either side, so 4 makes a strip 8 wide. Vertices 0 and 1
    // lie at the segment's start, 2 and 3 at its end.
    ASSERT_EQ(ActorRendererBeam::BuildStrip(Vector3{0, 0, -5}, points, 4.0f, &quads), 1);
    const cv_quad_t& only = quads[0];
    EXPECT_EQ(only.v[0].y, -4.0f);
    EXPECT_EQ(only.v[1].y, 4.0f);
    EXPECT_EQ(only.v[0].z, -5.0f);
    EXPECT_EQ(only.v[2].x, 100.0f);
    EXPECT_EQ(only.v[2].u, 1.0f);
    EXPECT_EQ(only.v[0].u, 0.0f);
    EXPECT_EQ(only.v[0].color, 0xffffffffu);

    // A point that repeats the previous one's x and y: its segment has no side, the neighbours are halved.
    points.Add(Point(100, 0, -20));
    // The joint averages the two side offsets, (4 + 0) / 2 = 2, and the last point takes the empty
    // segment's 0. u counts segments, 1 of 2 = 0.5, whatever their length. The call replaces the
    // strip that quads held before.
    ASSERT_EQ(ActorRendererBeam::BuildStrip(Vector3{0, 0, 0}, points, 4.0f, &quads), 2);
    EXPECT_EQ(quads[0].v[3].y, 2.0f);
    EXPECT_EQ(quads[0].v[2].u, 0.5f);
    EXPECT_EQ(quads[1].v[3].y, 0.0f);
    EXPECT_EQ(quads[1].v[3].z, -20.0f);
    EXPECT_EQ(quads[1].v[0].y, quads[0].v[2].y) << "each quad starts where the last one ended";

    const struct
    {
        float age;
        int frame;
    } frames[] = {{0.0f, 0}, {0.25f, 2}, {0.85f, 0}, {1.15f, 3}};
    for (const auto& f : frames)
    {
        // Age over interval, cut to a whole number, modulo 8 frames: 0.85 / 0.1 gives 8 and wraps
        // to 0, 1.15 / 0.1 gives 11 and wraps to 3.
        EXPECT_EQ(ActorRendererBeam::FrameAtAge(f.age, 0.1f, 8), f.frame) << f.age;
    }
}

namespace
{
// Serves both as the actor's AI and as the source of the beam, since the renderer reaches the
// points through the actor's AI.
class FakeBeam : public ActorAI, public BeamRenderSource
{
  public:
    FakeBeam() : ActorAI("FakeBeam") {}
    ActorAI* Clone() const override { return new FakeBeam(); }
    Vector3 GetBeamStart() const override { return Vector3{0, 0, -50}; }
    const Array<BeamPoint>& GetBeamPoints() const override { return points; }
    float GetBeamAnimationInterval() const override { return 0.0f; }
    float GetBeamMaxDistance() const override { return 400.0f; }
    Array<BeamPoint> points;
};
} // namespace

TEST_F(ActorRendererBitmapTest, TheBeamRendererQueuesEveryQuadForBothLayersByTheHeightOfItsEnd)
{
    FakeBeam brain;
    // The brain is on the stack, so ownsAI is false while it is installed. The saved AI and flag
    // go back before the brain goes out of scope.
    ActorAI* own = actor->ai;
    bool owned = actor->ownsAI;
    actor->ai = &brain;
    actor->ownsAI = false;
    FakeBitmap a(16, 12, 3);
    FakeBitmap b(16, 12);
    actor->bitmapA = &a;
    actor->bitmapB = &b;
    ActorRendererBeam renderer;
    EXPECT_EQ(renderer.GetBoundingRadius(actor), 400.0f);
    EXPECT_EQ(renderer.GetBoundingExtents(actor).y, 800.0f);
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue()), 0) << "no points, no strip";
    // The first segment ends at z -50 and goes to the mid queue. The second starts there but ends
    // at z -200, which puts it in the high queue.
    brain.points.Add(Point(100, 0, -50));
    brain.points.Add(Point(200, 0, -200));
    a.bitmap.current_frame = 2;
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &a), 1);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &b), 1);
    EXPECT_EQ(QuadsIn(set->GetHighQueue(), &a), 1);
    EXPECT_EQ(a.bitmap.current_frame, 2) << "an interval of 0 leaves the frames alone";
    actor->bitmapA = nullptr;
    actor->bitmapB = nullptr;
    actor->ai = own;
    actor->ownsAI = owned;
}

TEST_F(ActorRendererBitmapTest, TrailSegmentsAreClippedToTheTrailLengthAndFadeWithAge)
{
    BitmapProjectileRendererState state;
    BitmapProjectileTrailPoint fresh;
    // The trail begins at the position given to BuildTrail, so this segment runs from x 0 to 500.
    // Cut to 300 units back from its end, it starts at 500 - 300 = 200.
    fresh.x = 500.0f;
    state.points.Add(fresh);
    Array<cv_quad_t> quads;
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(ActorRendererBitmapProjectile::BuildTrail(Vector3{0, 0, 0}, state, 600.0f, 8.0f, white, &quads),
              1);
    EXPECT_NEAR(quads[0].v[0].x, 200.0f, 1e-3f) << "one segment of at most 300 units";
    EXPECT_EQ(quads[0].v[0].y, -4.0f);
    // Alpha is the top byte: 0 at the segment's start and 255 x 0.8 = 204 at its end, so the quad
    // fades along its length.
    EXPECT_EQ(quads[0].v[0].color >> 24, 0u);
    EXPECT_EQ(quads[0].v[2].color >> 24, (uint32_t)(255.0f * 0.8f));
    EXPECT_EQ(quads[0].v[2].color & 0xffffffu, 0xffffffu);

    // An old bend: 2 x 600 x 0.25 >= 300 gives a zero-length, invisible quad; the next segment starts there.
    state.points[0].age = 0.25f;
    BitmapProjectileTrailPoint next;
    next.x = 500.0f;
    next.y = 100.0f;
    state.points.Add(next);
    ASSERT_EQ(ActorRendererBitmapProjectile::BuildTrail(Vector3{0, 0, 0}, state, 600.0f, 8.0f, white, &quads),
              2);
    EXPECT_EQ(quads[0].v[0].x, 500.0f);
    EXPECT_EQ(quads[0].v[2].color >> 24, 0u);
    // This segment runs along y from (500, 0) to (500, 100), so half the thickness, 4, shifts x.
    // At 100 units it is short enough to stay whole.
    EXPECT_EQ(quads[1].v[0].x, 500.0f + 4.0f);
    EXPECT_EQ(quads[1].v[0].y, 0.0f);

    // At rest nothing fades.
    ActorRendererBitmapProjectile::BuildTrail(Vector3{0, 0, 0}, state, 0.0f, 8.0f, white, &quads);
    EXPECT_EQ(quads[0].v[2].color >> 24, (uint32_t)(255.0f * 0.8f));
}

TEST_F(ActorRendererBitmapTest, TheTrailStateTakesOnlyFloatKeyValuesAndEndsTheDeathWithoutPoints)
{
    SOActor* bolt = Spawn("actors/weapons/bolt.xml", Vector3{0, 0, -50});
    ActorRendererBitmapProjectile renderer;
    EXPECT_TRUE(renderer.IsDeathFinished(bolt));
    renderer.AttachActor(bolt);
    BitmapProjectileRendererState* state = ActorRendererBitmapProjectile::GetState(bolt);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->trailAlpha, 0.8f) << "an INTEGER trail_alpha is ignored";
    EXPECT_EQ(state->trailLength, 200.0f);
    EXPECT_EQ(state->trailThickness, 8.0f);
    EXPECT_TRUE(renderer.IsDeathFinished(bolt));
    EXPECT_EQ(renderer.GetBoundingRadius(bolt), 240.0f);
    renderer.DetachActor(bolt);
    EXPECT_EQ(bolt->rendererState, nullptr);
}

TEST_F(ActorRendererBitmapTest, TheProjectileDrawsItsSpriteAndItsTrailAdditively)
{
    ActorRendererBitmapProjectile renderer;
    renderer.AttachActor(actor);
    FakeBitmap a(16, 16);
    FakeBitmap b(4, 4);
    actor->bitmapA = &a;
    actor->bitmapB = &b;
    // The trail runs from the placed position to the point 100 units along x: one segment, drawn
    // with layer B, while the sprite takes layer A.
    actor->placedPosition = Vector3{0, 100, -50};
    BitmapProjectileTrailPoint point;
    point.x = 100.0f;
    point.y = 100.0f;
    point.z = -50.0f;
    ActorRendererBitmapProjectile::GetState(actor)->points.Add(point);
    renderer.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &a), 1);
    EXPECT_EQ(set->GetMidQueue()->GetNumberOfBuckets(CV_BLEND_MODE_ADDITIVE), 1);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &b), 1);

    // The plasma bolt counts its trail twice and shrinks its sprite with the colour's alpha.
    ActorRendererBitmapPlasmaProjectile plasma;
    actor->properties.color.a = 0.0f;
    // The trail state hangs on the actor, not on the renderer object, so the plasma renderer can
    // draw what the other one attached. Its two trail quads join the one already queued, 1 + 2 =
    // 3.
    plasma.Draw(actor, &pass);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &b), 3);
    actor->bitmapA = nullptr;
    actor->bitmapB = nullptr;
    renderer.DetachActor(actor);
}

TEST_F(ActorRendererBitmapTest, ThePlasmaGlowAddsAnAdditiveAndAMultiplyAddSpriteAndRestoresWhite)
{
    FakeBitmap shadow(10, 10);
    ActorType* type = actor->type;
    type->shadowBitmap = &shadow;
    type->shadowScale = 2.0f;
    // The lookup's lambda captures nothing and reads this static. It is assigned separately
    // because a static initialiser runs once, while the renderer set is new for each run.
    static RenderQueue* ground = nullptr;
    ground = set->GetGroundQueue();
    ActorRenderer_SetGroundQueueLookup([](StageRenderContext*) { return ground; });
    ActorRendererBitmapPlasmaProjectile plasma;
    stage.SetObjectPosition(actor, Vector3{100, 100, 0});
    plasma.DrawShadow(actor, &pass);
    EXPECT_EQ(ground->GetNumberOfBuckets(CV_BLEND_MODE_ADDITIVE), 1);
    EXPECT_EQ(ground->GetNumberOfBuckets(CV_BLEND_MODE_MULTIPLY_ADD), 1);
    RenderQueueBucket* glow = ground->GetBucket(CV_BLEND_MODE_ADDITIVE, 0);
    // 5 x scale 1 x shadow_scale 2: ten times the bitmap.
    EXPECT_NEAR(glow->items[0].v[1].x - glow->items[0].v[0].x, 100.0f, 1e-3f);
    float r, g, b, a;
    // The drawing leaves the global colour white but the alpha at 0.15, so the end of the test
    // puts alpha and blend mode back for later tests.
    CV_Graphics_GetColor(&r, &g, &b, &a);
    EXPECT_EQ(r, 1.0f);
    EXPECT_NEAR(CV_Graphics_GetAlpha(), 0.15f, 1e-6f);

    // High above the ground: no glow.
    ground->Clear();
    stage.SetObjectPosition(actor, Vector3{100, 100, 20});
    plasma.DrawShadow(actor, &pass);
    EXPECT_EQ(QuadsIn(ground), 0);
    // The lookup must go before TearDown deletes the set that the ground queue belongs to.
    ActorRenderer_SetGroundQueueLookup(nullptr);
    type->shadowBitmap = nullptr;
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

TEST_F(ActorRendererBitmapTest, TheBillboardGoesToTheSortedListWithLayerAOnly)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(stage.CreateCamera(Vector3{100, 300, -500}));
    ASSERT_NE(camera, nullptr);
    set->SetCamera(camera);
    FakeBitmap a(10, 20);
    FakeBitmap b(10, 20);
    actor->bitmapA = &a;
    actor->bitmapB = &b;
    ActorRendererBitmapBillboard renderer;
    renderer.Draw(actor, &pass);
    // The billboard waits in its own list, so the mid queue stays empty. Layer B is set to show
    // that it is ignored.
    ASSERT_EQ(set->GetBillboardItems()->GetCount(), 1);
    EXPECT_EQ(set->GetBillboardItems()->GetItem(0).bitmap, &a);
    EXPECT_EQ(QuadsIn(set->GetMidQueue()), 0);
    actor->bitmapA = nullptr;
    actor->bitmapB = nullptr;
}

TEST_F(ActorRendererBitmapTest, APlasmaBoltWithoutAlphaHasAnInvisibleSpriteButKeepsItsTrail)
{
    ActorRendererBitmapPlasmaProjectile plasma;
    plasma.AttachActor(actor);
    FakeBitmap a(16, 16);
    FakeBitmap b(4, 4);
    actor->bitmapA = &a;
    actor->bitmapB = &b;
    actor->properties.color.a = 0.0f;
    BitmapProjectileTrailPoint point;
    point.x = 150.0f;
    point.y = 100.0f;
    point.z = -50.0f;
    ActorRendererBitmapProjectile::GetState(actor)->points.Add(point);
    plasma.Draw(actor, &pass);
    // The sprite is still queued, but the plasma bolt scales it by the colour's alpha, so its
    // width is 0. The trail is additive, which leaves bucket 0 of the normal mode to the sprite.
    RenderQueueBucket* sprite = set->GetMidQueue()->GetBucket(CV_BLEND_MODE_NORMAL, 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->items[0].v[1].x - sprite->items[0].v[0].x, 0.0f);
    EXPECT_EQ(QuadsIn(set->GetMidQueue(), &b), 2);
    actor->bitmapA = nullptr;
    actor->bitmapB = nullptr;
    plasma.DetachActor(actor);
}
