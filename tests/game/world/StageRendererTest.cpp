// The stage's render set without GL: clusters and their order, what each pass draws and in which order,
// the visible lists (collection, waking, released objects), the queue by height, the highlight point, and
// the baked-lighting bookkeeping against a recording ground grid.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WorldQueryTestSupport.h"
#include "cv/Bitmap.h"
#include "world/DebugHelper.h"
#include "world/RenderQueue.h"
#include "world/RenderableCluster.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/StageDrawing.h"
#include "world/StageDrawingServices.h"
#include "world/StageRenderer.h"

namespace
{
// Replaces drawing, ground lighting and actor waking with fakes that append a line of text to one
// log, then compares that log with the expected order of work. The log is reached through a global
// pointer, which is set only while a fixture is up. A frame collects the visible objects first and
// then renders, and the clusters update before the passes. Baked lighting works in two stages: a
// change opens a partial relight and widens a dirty rectangle, and a later update fills that
// rectangle, applies the static lights to it and closes it. Two tests check pure calculations
// without a stage.
std::vector<std::string>* g_log = nullptr;

// Without a log the line is dropped, so a hook called while no fixture is up does nothing.
void Note(const std::string& line)
{
    if (g_log != nullptr)
    {
        g_log->push_back(line);
    }
}

// Fake bitmaps and a font that only name what was drawn.
cv_bitmap_t g_bitmaps[8];
// Names and bitmaps share their index, and the recording cluster adds the bitmaps by that index.
// Changing the order here changes the log that the pass test expects.
const char* const kBitmapNames[8] = {"decal0",    "decal1", "decal2", "ground",
                                     "billboard", "mid",    "high",   "shadow"};
// The font is only a handle: it borrows the address of the first bitmap and must not be read as a
// font.
cv_font_t* const kFont = reinterpret_cast<cv_font_t*>(&g_bitmaps[0]);

void RecordQuad(cv_bitmap_t* bitmap, const cv_quad_t*)
{
    for (int i = 0; i < 8; ++i)
    {
        // A bitmap is recognised by its address, so anything drawn from outside the array leaves
        // no line.
        if (bitmap == &g_bitmaps[i])
        {
            Note(kBitmapNames[i]);
        }
    }
}

void RecordText(cv_font_t*, float, float, const char* text)
{
    Note(std::string("text ") + text);
}

// Fills the queues as the objects' draws would, and notes every pass it is asked to render.
class RecordingCluster : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    // Puts one item into each queue, so a frame's log shows when that queue was drawn. The heights
    // 0, -50 and -200 fall on either side of the limits at -10 and -110 and thus select the
    // ground, mid and high queues.
    void Update() override
    {
        Note("update");
        cv_quad_t quad{};
        for (int layer = 0; layer < 3; ++layer)
        {
            renderer->GetDecalQueue(layer)->AddItem(&g_bitmaps[layer], quad, 1);
        }
        renderer->GetRenderQueueForHeight(0.0f)->AddItem(&g_bitmaps[3], quad, 1);
        renderer->GetBillboardItems()->AddItem(&g_bitmaps[4], quad, 1);
        renderer->GetRenderQueueForHeight(-50.0f)->AddItem(&g_bitmaps[5], quad, 1);
        renderer->GetRenderQueueForHeight(-200.0f)->AddItem(&g_bitmaps[6], quad, 1);
        renderer->GetShadowQueue()->AddItem(&g_bitmaps[7], quad, 1);
        const float white[4] = {1, 1, 1, 1};
        renderer->GetTextItems()->AddItem(0, 0, 0, 0, 1, kFont, "label", white, 1);
    }
    void Render(int pass) override { Note("cluster " + std::to_string(pass)); }
};

class RendererActorServices : public QueryActorServices
{
  public:
    // Keeps the calls in order instead of waking anything, so a test can see which actors were
    // woken and how often.
    void SetAwake(StageObject* actor, uint32_t) override { awake.push_back(actor); }
    std::vector<StageObject*> awake;
};

class StageRendererTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        WorldQueryFixture::SetUp();
        // Set after the base SetUp, so that the recording services are the ones in place for the
        // test.
        SetStageActorServices(&rendererActors);
        // The hooks below capture nothing, so they can find this test's log only through the
        // global pointer.
        g_log = &log;
        RenderQueueDrawHooks hooks;
        // The hooks that only change drawing state do nothing; just the quads and texts leave a
        // line.
        hooks.resetState = [] {};
        hooks.setBlendMode = [](int) {};
        hooks.drawQuad = RecordQuad;
        hooks.setColorRGBA = [](const float*) {};
        hooks.setTextTransform = [](float, float, float) {};
        hooks.setDepth = [](float) {};
        hooks.drawText = RecordText;
        RenderQueue_SetDrawHooks(&hooks);
        StageRendererHooks renderHooks;
        renderHooks.drawGround = [](Stage*, SOCamera*, int pass) { Note("ground " + std::to_string(pass)); };
        renderHooks.flushModelParticles = [](StageRenderer*, int pass)
        { Note("particles " + std::to_string(pass)); };
        StageRenderer_SetHooks(&renderHooks);
        for (cv_bitmap_t& bitmap : g_bitmaps)
        {
            bitmap.width = 8;
            bitmap.height = 8;
        }
        LookDownAt(1200.0f, 1200.0f);
        camera = static_cast<SOCamera*>(stage.GetMainCamera());
        renderer = stage.GetRenderer();
        // The camera is placed first and then given to the renderer, which collects visible
        // objects through it.
        renderer->SetCamera(camera);
    }
    void TearDown() override
    {
        // The hooks go first, then the log pointer: the log is a member of the fixture and must
        // not be reached once the fixture is gone.
        StageRenderer_SetHooks(nullptr);
        RenderQueue_SetDrawHooks(nullptr);
        g_log = nullptr;
        WorldQueryFixture::TearDown();
    }

    std::vector<std::string> Lines(const char* prefix)
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
        {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test: "text" matches "text label" but not a line that has the word
            // further on.
            if (line.rfind(prefix, 0) == 0)
            {
                lines.push_back(line);
            }
        }
        return lines;
    }

    RendererActorServices rendererActors;
    std::vector<std::string> log;
    SOCamera* camera = nullptr;
    StageRenderer* renderer = nullptr;
};
} // namespace

TEST_F(StageRendererTest, FiveClustersInTheirOrder)
{
    // The index is the place in the drawing order, so the types are checked one by one at fixed
    // positions.
    ASSERT_EQ(renderer->GetNumberOfClusters(), 5);
    EXPECT_EQ(renderer->GetCluster(0), renderer->GetGroundCluster());
    EXPECT_NE(dynamic_cast<RenderableClusterStageGround*>(renderer->GetCluster(0)), nullptr);
    EXPECT_NE(dynamic_cast<RenderableClusterStageActors*>(renderer->GetCluster(1)), nullptr);
    EXPECT_NE(dynamic_cast<RenderableClusterStageParticleEmitters*>(renderer->GetCluster(2)), nullptr);
    EXPECT_NE(dynamic_cast<RenderableClusterShadows*>(renderer->GetCluster(3)), nullptr);
    EXPECT_NE(dynamic_cast<RenderableClusterDebug*>(renderer->GetCluster(4)), nullptr);
    EXPECT_EQ(stage.GetRenderer(), renderer);
}

TEST_F(StageRendererTest, FreeingTheStageDropsItsCombinedModels)
{
    // A group left behind would point into model instances that go with their actors.
    renderer->GetCombinedModels()->groups.Add(new CombinedModel());
    // Confirms that the group is there before the stage is freed, so that the empty list
    // afterwards means something.
    ASSERT_EQ(renderer->GetCombinedModels()->groups.Count(), 1);
    stage.Free();
    EXPECT_EQ(renderer->GetCombinedModels()->groups.Count(), 0);
}

TEST_F(StageRendererTest, QueueByHeight)
{
    struct Case
    {
        float z;
        RenderQueue* expected;
    };
    // Both limits belong to the lower queue: -10 is still ground and -110 still mid, while 0.01
    // higher moves up one queue. A positive z, below the ground, also uses the ground queue.
    const Case cases[] = {
        {0.0f, renderer->GetGroundQueue()},   {-10.0f, renderer->GetGroundQueue()},
        {-10.01f, renderer->GetMidQueue()},   {-110.0f, renderer->GetMidQueue()},
        {-110.01f, renderer->GetHighQueue()}, {50.0f, renderer->GetGroundQueue()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(renderer->GetRenderQueueForHeight(c.z), c.expected) << c.z;
    }
    EXPECT_EQ(StageRenderer_GetShadowQueue(renderer->GetContext()), renderer->GetShadowQueue());
    // Without a context there is no queue to return, and the answer is null instead of a crash.
    EXPECT_EQ(StageRenderer_GetShadowQueue(nullptr), nullptr);
    // The decal layers are 0 to 2; an index on either side gives null, so a caller with a computed
    // layer has to check.
    EXPECT_EQ(renderer->GetDecalQueue(3), nullptr);
    EXPECT_EQ(renderer->GetDecalQueue(-1), nullptr);
}

TEST_F(StageRendererTest, PassesDrawInTheirOrder)
{
    // Added after the five built-in clusters, and filling the queues from its Update just as
    // visible objects would.
    renderer->AddCluster(new RecordingCluster(renderer));
    renderer->CollectVisibleObjects();
    renderer->Render();
    // The clusters update once before the passes; ground in passes 1 and 3; the batcher every pass; the
    // blob shadows with the ground in pass 3, then the queues, billboards and texts after the clusters.
    const std::vector<std::string> expected = {
        "update",    "ground 1",  "cluster 1",   "particles 1", "cluster 2", "particles 2", "ground 3",
        "shadow",    "cluster 3", "particles 3", "decal0",      "decal1",    "decal2",      "ground",
        "billboard", "mid",       "high",        "text label",  "cluster 4", "particles 4",
    };
    EXPECT_EQ(log, expected);

    // The next frame starts from empty queues.
    log.clear();
    // Render calls Update again, which adds one item per queue. If the queues kept the last
    // frame's items, each line would appear twice.
    renderer->Render();
    EXPECT_EQ(Lines("decal0").size(), 1u);
    EXPECT_EQ(Lines("text").size(), 1u);
}

TEST_F(StageRendererTest, VisibleObjectsAreCollectedWokenAndDroppedWhenReleased)
{
    QueryActor* seen = Actor(1200.0f, 1200.0f, 0);
    // Far from the point the camera looks at, so it must be neither collected nor woken.
    QueryActor* far = Actor(100.0f, 100.0f, 0);
    StageObject* light = stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{1210, 1190, -50});
    StageObject* gone = stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{1190, 1210, -50});
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(gone, nullptr);
    // Lights are filed again so that the collection, which searches by place, can find them.
    stage.RefileStageObject(light);
    stage.RefileStageObject(gone);

    renderer->CollectVisibleObjects();
    const Array<StageObject*>& actors = renderer->GetVisibleObjects(SO_KIND_ACTOR);
    ASSERT_EQ(actors.Count(), 1);
    EXPECT_EQ(actors[0], seen);
    // Only the collected actor is woken, and only once; the lights do not go through the actor
    // services.
    ASSERT_EQ(rendererActors.awake.size(), 1u);
    EXPECT_EQ(rendererActors.awake[0], seen);
    EXPECT_EQ(renderer->GetVisibleObjects(SO_KIND_LIGHT).Count(), 2);

    // Released after the collection: the next draw drops it from the list.
    stage.DeleteStageObject(gone);
    renderer->Render();
    const Array<StageObject*>& lights = renderer->GetVisibleObjects(SO_KIND_LIGHT);
    // The remaining light must survive the removal, not just the count.
    ASSERT_EQ(lights.Count(), 1);
    EXPECT_EQ(lights[0], light);
}

TEST_F(StageRendererTest, EditingCollectsAgainAtDraw)
{
    renderer->CollectVisibleObjects();
    // Created after the collection, so an ordinary draw, which reuses the collected lists, does
    // not show it.
    Actor(1200.0f, 1200.0f, 0);
    renderer->Render();
    EXPECT_EQ(renderer->GetVisibleObjects(SO_KIND_ACTOR).Count(), 0);
    // While editing, the draw collects by itself, so objects placed since the last collection
    // appear at once.
    stage.editing = true;
    renderer->Render();
    EXPECT_EQ(renderer->GetVisibleObjects(SO_KIND_ACTOR).Count(), 1);
    stage.editing = false;
}

TEST(StageRendererHighlight, MirrorPointOfTheLight)
{
    struct Case
    {
        Vector3 camera;
        Vector3 light;
        float x;
    };
    // The point is light + t * (camera - light) with t = light.z / (light.z + camera.z). In the
    // first case t is 1/11, so x is 110 * 10/11 = 100.
    const Case cases[] = {
        // t = -100 / -1100: the point lies between the light's foot and the camera's.
        {{0, 0, -1000}, {110, 0, -100}, 110.0f * (1.0f - 100.0f / 1100.0f)},
        // A light on the ground is its own highlight.
        {{0, 0, -1000}, {50, 0, 0}, 50.0f},
        // The light's z is the negated camera z: the divisor becomes 0.001.
        {{0, 0, -1000}, {1, 0, 1000}, 1.0f * (1.0f - 1000.0f / 0.001f)},
    };
    for (const Case& c : cases)
    {
        Vector3 p = RenderableClusterStageGround::ComputeHighlightPoint(c.camera, c.light);
        // The tolerance grows with the value: the last case expects about -999999, where a fixed
        // tolerance would be finer than a float can hold.
        EXPECT_NEAR(p.x, c.x, fabsf(c.x) * 1e-5f + 1e-4f);
        // The highlight lies on the ground plane whatever the heights of light and camera.
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(StageRendererShadows, LightProjectionMapsNearAndFarPlanes)
{
    Matrix4 p = RenderableClusterShadows::BuildLightProjection(410.0f);
    // Clip z / w is 0 at the near plane (10) and 1 at the far plane (the radius).
    auto depth = [&](float z) { return (p.At(2, 2) * z + p.At(2, 3)) / (p.At(3, 2) * z); };
    EXPECT_NEAR(depth(10.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(depth(410.0f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.At(1, 1), -0.41421354f);
    // A radius equal to the near plane stays finite.
    Matrix4 flat = RenderableClusterShadows::BuildLightProjection(10.0f);
    // With near and far both at 10 their difference is zero, and an unguarded division by it would
    // give infinity.
    EXPECT_TRUE(std::isfinite(flat.At(2, 2)));
}

// ---------------------------------------------------------------------------------------------------------
// Baked lighting.

namespace
{
class RecordingGround : public StageGroundLighting
{
  public:
    // Notes only the red part in whole hundredths, so 0.25 is logged as "ambient 25".
    void SetAmbientColor(Stage*, const Color& color) override
    {
        Note("ambient " + std::to_string((int)(color.r * 100.0f)));
    }
    // Lights are told apart by name in the log, so each test light needs one of its own.
    void ApplyLight(Stage*, SOLight* light) override { Note(std::string("apply ") + light->GetName()); }
    // The stage asks here whether a relight is already open. Begin and end switch the flag, so the
    // fake takes part in that decision and does not merely record.
    bool IsPartialRelightOpen(Stage*) override { return open; }
    void BeginPartialRelight(Stage*) override
    {
        open = true;
        Note("begin");
    }
    void ExpandDirtyRectByLight(Stage*, SOLight* light) override
    {
        Note(std::string("expand ") + light->GetName());
        const Vector3& p = light->transform.worldPosition;
        float r = light->GetRadius();
        rectMinX = std::min(rectMinX, p.x - r);
        rectMaxX = std::max(rectMaxX, p.x + r);
        rectMinY = std::min(rectMinY, p.y - r);
        rectMaxY = std::max(rectMaxY, p.y + r);
    }
    // Only noted: unlike a light, a box does not widen the fake's rectangle.
    void ExpandDirtyRectByBounds(Stage*, const Vector3&, const Vector3&) override { Note("expand box"); }
    void FillDirtyRectWithAmbient(Stage*, const Color&) override { Note("fill"); }
    // Reports the centre and the full size, not the corners: one light at 1000 with radius 200
    // gives x = 1000 and w = 400.
    void GetDirtyRect(Stage*, float* x, float* y, float* w, float* h) override
    {
        *x = 0.5f * (rectMinX + rectMaxX);
        *y = 0.5f * (rectMinY + rectMaxY);
        *w = rectMaxX - rectMinX;
        *h = rectMaxY - rectMinY;
    }
    void MarkDirtyRectBlocks(Stage*) override { Note("mark"); }
    // Closes the relight but leaves the rectangle's extent as it is.
    void EndPartialRelight(Stage*) override
    {
        open = false;
        Note("end");
    }

    bool open = false;
    // The rectangle starts inside out, so the first light's minimum and maximum replace these
    // values without a special case for an empty rectangle.
    float rectMinX = 1e9f, rectMaxX = -1e9f, rectMinY = 1e9f, rectMaxY = -1e9f;
};

// The relight hook captures nothing either, so the list of dirty actors is reached through this
// pointer.
std::vector<StageObject*>* g_dirtyActors = nullptr;

class StageLightingTest : public StageRendererTest
{
  protected:
    void SetUp() override
    {
        StageRendererTest::SetUp();
        // The recorder is installed after the base SetUp, which has already made the log
        // available.
        SetStageGroundLighting(&ground);
        g_dirtyActors = &dirty;
        StageRelightHooks hooks;
        hooks.markActorLightingDirty = [](StageObject* actor) { g_dirtyActors->push_back(actor); };
        Stage_SetRelightHooks(&hooks);
    }
    void TearDown() override
    {
        // Undone in reverse order, before the base teardown, because the hook and the ground point
        // to members of this fixture.
        Stage_SetRelightHooks(nullptr);
        g_dirtyActors = nullptr;
        SetStageGroundLighting(nullptr);
        StageRendererTest::TearDown();
    }
    SOLight* Light(const char* name, float x, float y, float radius, bool dynamic, bool shadows)
    {
        SOLight* light = static_cast<SOLight*>(
            stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{x, y, 0}));
        light->SetName(name);
        light->SetRadius(radius);
        light->dynamic = dynamic;
        light->castShadows = shadows;
        // Refiled last, once the radius is set, so that searches by reach find the light with its
        // final size.
        stage.RefileStageObject(light);
        return light;
    }

    RecordingGround ground;
    std::vector<StageObject*> dirty;
};
} // namespace

TEST_F(StageLightingTest, FullRecalculationAppliesTheStaticLightsOnly)
{
    Light("a", 500, 500, 100, false, false);
    Light("moving", 600, 500, 100, true, false);
    Light("b", 700, 500, 100, false, false);
    QueryActor* actor = Actor(500, 500, 0);
    // Making the lights may already have left lines in the log; only the recalculation is to be
    // compared.
    log.clear();
    stage.SetAmbientLight(0.25f, 0.5f, 0.5f);
    // A full recalculation first ends any partial relight, then sets the ambient colour and adds
    // the static lights on top. The moving light is left out because it is not baked.
    const std::vector<std::string> expected = {"end", "ambient 25", "apply a", "apply b"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0], actor);
    EXPECT_FLOAT_EQ(stage.ambientLight.g, 0.5f);
}

TEST_F(StageLightingTest, RelightOnlyAfterAChange)
{
    // Its reach spans 800 to 1200 on both axes. The light "near" overlaps that, "far" starts only
    // at 1900, and "dynamic" overlaps but is not baked.
    SOLight* moved = Light("moved", 1000, 1000, 200, false, false);
    Light("near", 1100, 1000, 200, false, false);
    Light("far", 2000, 2000, 100, false, false);
    Light("dynamic", 1000, 1050, 200, true, false);
    // 50 away from the moved light and so within its radius of 200; the second actor is about 707
    // away and must stay untouched.
    QueryActor* inReach = Actor(1050, 1000, 0);
    Actor(1500, 1500, 0);

    // Nothing changed: nothing to relight.
    log.clear();
    stage.UpdateDirtyLighting();
    EXPECT_TRUE(log.empty());

    // Only opens the relight and widens the rectangle; no light is applied until the next update.
    // The actors in reach are marked dirty at once.
    stage.RelightObjectTree(moved);
    const std::vector<std::string> opened = {"begin", "expand moved"};
    EXPECT_EQ(log, opened);
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0], inReach);

    // The next draw applies the static lights around the rectangle once and closes the relight.
    log.clear();
    stage.UpdateDirtyLighting();
    // Fill, at least one light, mark and end make four lines. Fewer would also make the index
    // size() - 2 below unreliable, so the test stops here.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "fill");
    EXPECT_EQ(log[log.size() - 2], "mark");
    EXPECT_EQ(log.back(), "end");
    std::vector<std::string> applied = Lines("apply");
    // The order in which the database returns the lights is not part of the rule, so the names are
    // sorted before comparing.
    std::sort(applied.begin(), applied.end());
    const std::vector<std::string> expected = {"apply moved", "apply near"};
    EXPECT_EQ(applied, expected);

    log.clear();
    // The relight is closed, so the same change must not be worked off twice.
    stage.UpdateDirtyLighting();
    EXPECT_TRUE(log.empty());
}

TEST_F(StageLightingTest, ObjectTreeRelightsEveryLightUnderIt)
{
    QueryActor* holder = Actor(800, 800, 0);
    SOLight* child = Light("child", 800, 800, 100, false, false);
    SOLight* quiet = Light("quiet", 820, 800, 100, false, false);
    // Both switches have to be off; the light is otherwise like its neighbour and hangs under the
    // same parent.
    quiet->affectsStaticActors = false;
    quiet->affectsDynamicActors = false;
    child->SetParent(holder);
    quiet->SetParent(holder);
    // Cleared after the parenting, so that only the relight of the tree is on record.
    log.clear();
    stage.RelightObjectTree(holder);
    // A light that affects no actor leaves the ground as it is.
    const std::vector<std::string> expected = {"begin", "expand child"};
    EXPECT_EQ(log, expected);
}

TEST_F(StageLightingTest, InvalidationNeedsAShadowCastingStaticLight)
{
    Light("plain", 1000, 1000, 200, false, false);
    log.clear();
    // The position is 50 from the light and well within its reach, yet nothing opens, because that
    // light casts no shadows.
    stage.InvalidateLightsNearPosition(Vector3{1050, 1000, 0}, 10);
    EXPECT_TRUE(log.empty());

    Light("shadows", 1020, 1000, 200, false, true);
    // Once one shadow caster is in reach, the plain light is expanded too: the area is darkened as
    // a whole, so it needs both lights again.
    stage.InvalidateLightsNearPosition(Vector3{1050, 1000, 0}, 10);
    std::vector<std::string> expanded = Lines("expand");
    std::sort(expanded.begin(), expanded.end());
    const std::vector<std::string> expected = {"expand plain", "expand shadows"};
    EXPECT_EQ(expanded, expected);
    // The relight stays open until an update works it off.
    EXPECT_TRUE(ground.open);
}

TEST_F(StageLightingTest, DirtyBoxBecomesAPartialRelightBeforePlayOnly)
{
    Light("shadows", 1000, 1000, 300, false, true);
    QueryActor* wall = Actor(1100, 1000, STAGE_ACTOR_STATIC);
    // Neither static nor inside the box, though within the light's reach, so it must not be
    // marked.
    Actor(1000, 1100, 0);
    log.clear();
    // The static actor in the box is marked at once, while the ground only remembers the box; the
    // log stays empty until it is processed.
    stage.AddLightingDirtyBox(Vector3{1080, 980, -40}, Vector3{1120, 1020, 0});
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0], wall);
    EXPECT_TRUE(log.empty());

    // Turns the remembered box into an open relight and forgets it, so a second call finds nothing
    // to do.
    stage.ProcessLightingDirtyBox();
    const std::vector<std::string> expected = {"begin", "expand box"};
    EXPECT_EQ(log, expected);
    // Taken once.
    log.clear();
    stage.ProcessLightingDirtyBox();
    EXPECT_TRUE(log.empty());

    // Once play has started, a new box no longer leads to a relight of the ground.
    stage.gameStarted = true;
    stage.AddLightingDirtyBox(Vector3{1080, 980, -40}, Vector3{1120, 1020, 0});
    stage.ProcessLightingDirtyBox();
    EXPECT_TRUE(log.empty());
}

TEST_F(StageLightingTest, LightsInRectangle)
{
    Light("inside", 1000, 1000, 50, false, false);
    // The rectangle is centred on 1000 and 200 wide, so it ends at 1100. This light reaches down
    // to 1140 - 50 = 1090 and counts; the next reaches only to 1110 and does not.
    Light("reaching", 1140, 1000, 50, false, false);
    Light("short", 1160, 1000, 50, false, false);
    // The query is given no capacity, so the array must leave ample room for the lights found.
    StageObject* found[512];
    int count = stage.GetLightsInRectangle(found, Vector3{1000, 1000, 0}, 200, 200);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
    {
        names.push_back(found[i]->GetName());
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"inside", "reaching"};
    EXPECT_EQ(names, expected);
}

TEST_F(StageLightingTest, LightingAtAPositionFromKnownLights)
{
    stage.ambientLight = Color{0.1f, 0.1f, 0.1f, 1.0f};
    SOLight* red = Light("red", 1000, 1000, 100, false, false);
    red->SetColor(1.0f, 0.0f, 0.0f);
    // White and at the same place as the red light, but affecting no actor. If it were counted,
    // green would rise above the ambient 0.1.
    SOLight* none = Light("none", 1000, 1000, 100, false, false);
    none->affectsStaticActors = false;
    none->affectsDynamicActors = false;
    struct Case
    {
        float x;
        float r;
    };
    // Half the radius: half the colour; the exact radius: nothing.
    const Case cases[] = {{1000, 1.0f}, {1050, 0.6f}, {1100, 0.1f}, {1200, 0.1f}};
    for (const Case& c : cases)
    {
        Color color = stage.GetLightingAtPosition(Vector3{c.x, 1000, 0}, true, true);
        EXPECT_NEAR(color.r, c.r, 1e-5f) << c.x;
        EXPECT_NEAR(color.g, 0.1f, 1e-5f) << c.x;
    }
}

TEST_F(StageLightingTest, TimedDebugShapesGoOnceExpired)
{
    struct Shape : DebugHelper
    {
        void Draw() override { ++draws; }
        int draws = 0;
    };
    Shape* lasting = new Shape;
    Shape* expired = new Shape;
    Shape* later = new Shape;
    // A time of 1 has already passed at the first draw, the largest 32-bit value is still to come,
    // and the shape left at its default does not expire.
    expired->time = 1;
    later->time = 0x7FFFFFFF;
    stage.AddDebugShape(lasting);
    stage.AddDebugShape(expired);
    stage.AddDebugShape(later);
    stage.DrawDebugShapes();
    // The expired shape is gone after the first draw. Its pointer is not read again, since the
    // stage took the shapes over.
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 2);
    stage.DrawDebugShapes();
    EXPECT_EQ(lasting->draws, 2);
    EXPECT_EQ(later->draws, 2);
}

TEST_F(StageLightingTest, StageServicesRelightMovedLightsAndRecalculateOnRequest)
{
    // Adds the relighting to the fixture's kind of stage services, so that moving a light through
    // the stage reaches the ground recorder.
    StageLightingServices<QueryStageServices> lighting;
    SetStageServices(&lighting);
    SOLight* light = Light("moved", 1000, 1000, 200, false, false);
    log.clear();
    // The place the light leaves, 800 to 1200 in x, needs its light removed, and the new one, 900
    // to 1300, needs it added, so both areas are expanded.
    stage.SetObjectPosition(light, Vector3{1100, 1000, 0});
    // Before and after the move.
    EXPECT_EQ(Lines("expand moved").size(), 2u);
    log.clear();
    // With null as the object the whole stage is recalculated. The leading "end" closes the
    // partial relight that the move opened, and the ambient red is 1.0.
    lighting.Relight(&stage, nullptr);
    const std::vector<std::string> expected = {"end", "ambient 100", "apply moved"};
    EXPECT_EQ(log, expected);
    // The lighting services are a local object, so the fixture's own are put back before it goes
    // out of scope.
    SetStageServices(&services);
}
