/*
 * Checks the renderer registry, the base renderer's default bounds and the round shadow drawn
 * under actors. The registry tests need no stage: renderers go in, get serials in order of
 * registration and come back by name, index or as the default. The shadow tests share a fixture
 * that gives a loaded type a bitmap, scale, alpha and angle. They first check the computed sprite
 * on its own, then send it through Draw into a queue supplied by the ground queue lookup. That
 * lookup is global, so the fixture clears it after a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../ActorTypeTestSupport.h"
#include "actors/types/ActorFlags.h"
#include "cv/Bitmap.h"
#include "world/RenderQueue.h"

using namespace actortest;

TEST(ActorRendererRegistryTest, RenderersAreFoundByNameAndUnknownNamesReported)
{
    ActorRendererRegistry registry;
    registry.Register(ActorRenderer_CreateFrameworkRenderer("Default", ACTOR_RENDERER_KIND_DEFAULT));
    registry.Register(ActorRenderer_CreateFrameworkRenderer("Model", ACTOR_RENDERER_KIND_MODEL));
    ActorRenderer* second = ActorRenderer_CreateFrameworkRenderer("Model", ACTOR_RENDERER_KIND_SKINNED_MODEL);
    registry.Register(second);
    // A null renderer is skipped, so four calls leave a count of 3 and the serials stay equal to
    // the indices. Equal names are both kept.
    registry.Register(nullptr);
    ASSERT_EQ(registry.GetCount(), 3);
    EXPECT_EQ(registry.GetByIndex(0)->serial, 0);
    EXPECT_EQ(registry.GetByIndex(2)->serial, 2);
    EXPECT_EQ(registry.GetDefault()->kind, ACTOR_RENDERER_KIND_DEFAULT);

    ActorMessages messages;
    EXPECT_EQ(registry.Find("Model")->kind, ACTOR_RENDERER_KIND_MODEL) << "the first of equal names wins";
    EXPECT_TRUE(messages.lines.empty());
    struct Case
    {
        const char* name;
        const char* report;
    } unknown[] = {
        {"model", "Unknown SOActor Renderer 'model'."},
        {"Sparkle", "Unknown SOActor Renderer 'Sparkle'."},
        {nullptr, "Unknown SOActor Renderer '(null)'."},
    };
    for (const Case& c : unknown)
    {
        // Names are case-sensitive, so "model" misses "Model". A null name is reported as '(null)'
        // and finds nothing.
        EXPECT_EQ(registry.Find(c.name), nullptr);
        EXPECT_TRUE(messages.Has(c.report, 1)) << messages.All();
    }
    EXPECT_EQ(registry.GetByIndex(3), nullptr);
}

TEST(ActorRendererTest, BaseBoundsAndPreviewText)
{
    ActorRenderer renderer("Default", ACTOR_RENDERER_KIND_DEFAULT);
    SOActor actor;
    actor.transform.position = Vector3{5, 6, 7};
    actor.transform.UpdateWorldMatrix();
    EXPECT_EQ(renderer.GetBoundingRadius(&actor), 16.0f);
    Vector3 extents = renderer.GetBoundingExtents(&actor);
    EXPECT_EQ(extents.x, 16.0f);
    EXPECT_EQ(extents.z, 16.0f);
    EXPECT_EQ(renderer.GetBoundingCenter(&actor).y, 6.0f);
    EXPECT_FALSE(renderer.HasModel());
    EXPECT_TRUE(renderer.IsDeathFinished(&actor));
    // Slashes turn into spaces and the extension is dropped, but the hyphen inside the name stays.
    EXPECT_STREQ(ActorRenderer::GetPreviewText("actors/monsters/big-spider.xml").CStr(),
                 "actors monsters big-spider");
    EXPECT_STREQ(ActorRenderer::GetPreviewText(nullptr).CStr(), "");
}

class BlobShadowTest : public ActorStageFixture
{
  protected:
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        memset(&bitmap, 0, sizeof(bitmap));
        bitmap.width = 32;
        bitmap.height = 32;
        type = Load("actors/test/crate.xml");
        type->shadowBitmap = &bitmap;
        type->shadowScale = 2.0f;
        type->shadowAlpha = 0.8f;
        type->shadowAngle = 0.5f;
    }
    void TearDown() override
    {
        // The bitmap is the test's own, not the engine's.
        type->shadowBitmap = nullptr;
        ActorRenderer_SetGroundQueueLookup(nullptr);
        ActorStageFixture::TearDown();
    }
    cv_bitmap_t bitmap;
    ActorType* type = nullptr;
};

TEST_F(BlobShadowTest, ShadowsFadeWithHeightAndSkipProps)
{
    // With shadow scale 2 and alpha 0.8, a height of 50 gives scale 2 x (1 + 50 / 400) = 2.25 and
    // alpha 0.5 x 0.8 x (1 - 50 / 100) = 0.2. Heights beyond 100 count as 100, so -400 matches
    // -100. Up is negative z; up to z 10 counts as on the ground, and 10.5 gives no shadow. At
    // alpha 0 the call still returns true.
    struct Case
    {
        float z;
        bool drawn;
        float scale;
        float alpha;
    } cases[] = {
        {0.0f, true, 2.0f * 1.0f, 0.5f * 0.8f},
        {10.0f, true, 2.0f * 1.0f, 0.5f * 0.8f},
        {10.5f, false, 0, 0},
        {-50.0f, true, 2.0f * (1.0f + 0.125f), 0.5f * 0.8f * 0.5f},
        {-100.0f, true, 2.0f * (1.0f + 0.25f), 0.0f},
        {-400.0f, true, 2.0f * (1.0f + 0.25f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SOActor* actor = Create(type, Vector3{40, 50, c.z}, true);
        ASSERT_NE(actor, nullptr);
        ActorShadowSprite sprite;
        EXPECT_EQ(ActorRenderer::ComputeBlobShadow(actor, &sprite), c.drawn) << c.z;
        if (c.drawn)
        {
            EXPECT_FLOAT_EQ(sprite.scale, c.scale) << c.z;
            EXPECT_FLOAT_EQ(sprite.alpha, c.alpha) << c.z;
            EXPECT_EQ(sprite.x, 40.0f);
            EXPECT_FLOAT_EQ(sprite.angle, 0.5f);
        }
        stage.DeleteStageObject(actor);
    }

    SOActor* prop = Create(type, Vector3{0, 0, 0}, true);
    prop->properties.flags |= ACTOR_FLAG_PROP;
    ActorShadowSprite sprite;
    EXPECT_FALSE(ActorRenderer::ComputeBlobShadow(prop, &sprite)) << "props never get the blob shadow";

    // This actor is still being born; at progress 0.25 its shadow has half the full scale.
    SOActor* newborn = Create(type, Vector3{0, 0, 0}, false);
    newborn->stateProgress = 0.25f;
    ASSERT_TRUE(ActorRenderer::ComputeBlobShadow(newborn, &sprite));
    EXPECT_FLOAT_EQ(sprite.scale, 2.0f * 0.5f) << "growing in while being born";
}

TEST_F(BlobShadowTest, TheShadowGoesIntoTheGroundQueue)
{
    // Static so that the lambda can reach it without a capture. It outlives the test, hence the
    // Clear before use.
    static RenderQueue queue;
    queue.Clear();
    ActorRenderer_SetGroundQueueLookup([](StageRenderContext*) { return &queue; });
    SOActor* actor = Create(type, Vector3{40, 50, 0}, true);
    actor->Draw(nullptr);
    EXPECT_EQ(queue.GetNumberOfBuckets(CV_BLEND_MODE_NORMAL), 1);
    RenderQueueBucket* bucket = queue.GetBucket(CV_BLEND_MODE_NORMAL, 0);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->items.Count(), 1);
    type->shadowBitmap = nullptr;
    queue.Clear();
    actor->Draw(nullptr);
    // Clear empties the buckets but keeps them, so bucket 0 still exists here and its item count
    // can be read.
    EXPECT_EQ(queue.GetBucket(CV_BLEND_MODE_NORMAL, 0)->items.Count(), 0) << "no bitmap, no shadow";
    type->shadowBitmap = &bitmap;
}
