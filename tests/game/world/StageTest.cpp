/*
 * Exercises a Stage from the outside: its grid, its objects and their handles, its clock, loading,
 * pausing and cleanup. Each test starts from the stage the fixture builds in SetUp and then drives
 * it through calls such as Init, Resize, Load and Free, with test doubles recording what the stage
 * asked of its surroundings. Many expected numbers follow from that starting grid of 10 by 6 cells
 * of size 60. The object pool is global, so the tests that check its free counts depend on every
 * object of that kind having gone back to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StageTestSupport.h"
#include "world/DebugHelper.h"
#include "world/EmberlineTaskLoadNextStage.h"
#include "world/SpringSystem.h"

// Gives every test a stage 600 wide and 360 high (10 * 60 by 6 * 60). Changing these dimensions
// shifts the expected camera place, cell centers and resize results throughout the tests.
class StageTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        // The override replaces the base version, so the base has to be called by hand, and before
        // the stage is used.
        StageFixture::SetUp();
        // A fatal failure here makes the framework skip the test body, so no test runs on a stage
        // that failed to build.
        ASSERT_TRUE(stage.Init(10, 6, 60, 2));
    }
};

TEST_F(StageTest, InitLeavesOnlyTheMainCamera)
{
    EXPECT_TRUE(stage.IsValid());
    EXPECT_EQ(stage.GetNumberOfStageObjects(), 1);
    StageObject* camera = stage.GetStageObject(1);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, stage.GetMainCamera());
    // Handle 0 never names an object here; the camera, as the first object made, gets 1.
    EXPECT_EQ(stage.GetStageObject(0), nullptr);
    EXPECT_TRUE(camera->IsType(SO_KIND_CAMERA));
    EXPECT_STREQ(camera->GetName(), "MAIN_CAMERA");
    EXPECT_FALSE(camera->IsSerializable());
    // The camera starts over the middle of the world: 600 / 2 = 300 and 360 / 2 = 180.
    EXPECT_FLOAT_EQ(camera->transform.worldPosition.x, 300);
    EXPECT_FLOAT_EQ(camera->transform.worldPosition.y, 180);
    EXPECT_FLOAT_EQ(camera->transform.worldPosition.z, -1600);
    stage.DeleteStageObject(camera);
    EXPECT_EQ(stage.GetStageObject(1), camera) << "the main camera refuses deletion";
    EXPECT_EQ(stage.GetTime(), 0u);
    EXPECT_EQ(stage.GetWorldWidth(), 600);
    EXPECT_EQ(stage.GetWorldHeight(), 360);
}

TEST_F(StageTest, InitRefusesDimensionsNoStageCanHave)
{
    StageMessages messages;
    // SetUp already built a valid stage, so these calls also show that a refused Init does not
    // keep the earlier one: afterwards the stage is invalid and has no cells. Each refusal gives
    // one report, hence 3 below.
    EXPECT_FALSE(stage.Init(0, 5, 60, 2));
    EXPECT_FALSE(stage.Init(5, 5, 0, 2));
    // Each dimension fits an int, but their product, 10,000,000,000 cells, does not fit in 32
    // bits.
    EXPECT_FALSE(stage.Init(100000, 100000, 60, 2));
    EXPECT_FALSE(stage.IsValid());
    EXPECT_FALSE(stage.HasCells());
    EXPECT_EQ(messages.Reports(), 3);
    // Without a grid, writing a cell must do nothing and reading one must give null, even through
    // the clamping getters, because there is no cell to clamp to.
    stage.SetCell(0, 0, nullptr, 1, 1, Color{});
    EXPECT_EQ(stage.GetCellAtPosition(10, 10), nullptr);
    EXPECT_EQ(stage.GetCellClamped(0, 0), nullptr);
    // A refused Init must not spoil the object: a later call with good dimensions succeeds.
    EXPECT_TRUE(stage.Init(4, 4, 60, 2));
}

TEST_F(StageTest, HandlesAreReusedAndOldHandlesGoStale)
{
    StageObject* a = stage.CreateParticleEmitter(Vector3{1, 1, 0});
    StageObject* b = stage.CreateParticleEmitter(Vector3{2, 2, 0});
    // The main camera holds handle 1, so the first objects a test creates get 2 and 3.
    EXPECT_EQ(a->GetHandle(), 2u);
    EXPECT_EQ(b->GetHandle(), 3u);
    StageObjectHandle old(a);
    stage.DeleteStageObject(a);
    EXPECT_EQ(stage.GetStageObject(2), nullptr);
    // The new camera takes over the freed number 2. The old handle must still give null, so a
    // StageObjectHandle cannot rely on the number alone; a plain lookup by number finds the new
    // object.
    StageObject* c = stage.CreateCamera(Vector3{});
    EXPECT_EQ(c->GetHandle(), 2u);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(stage.GetStageObject(2), c);
    EXPECT_EQ(stage.GetStageObject(99), nullptr);
}

TEST_F(StageTest, EnumerationGoesKindByKind)
{
    StageObject* camera = stage.GetMainCamera();
    StageObject* emitter = stage.CreateParticleEmitter(Vector3{});
    TestActor* actor = CreateActor("a");
    StageObject* marker = stage.CreateStageObject(SO_KIND_MARKER, Vector3{});
    StageObject* light = stage.CreateStageObject(SO_KIND_LIGHT, Vector3{});
    ASSERT_EQ(stage.GetNumberOfStageObjects(), 5);
    // Exactly the reverse of the creation order (camera, emitter, actor, marker, light), so a
    // stage that listed objects as they were created would fail at the first index.
    StageObject* expected[] = {light, marker, actor, emitter, camera};
    // The caller owns the returned array and deletes it. The objects still belong to the stage and
    // are looked up again after the delete.
    Array<StageObject*>* all = stage.GetAllStageObjects();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(stage.GetStageObjectByIndex(i), expected[i]) << i;
        EXPECT_EQ((*all)[i], expected[i]) << i;
    }
    delete all;
    EXPECT_EQ(stage.GetStageObjectByIndex(5), nullptr);
    EXPECT_EQ(stage.GetStageObjectByIndex(-1), nullptr);
    EXPECT_EQ(stage.GetNumberOfActors(), 1);
    EXPECT_EQ(stage.GetActorByIndex(0), actor);
    EXPECT_EQ(stage.GetActorByIndex(1), nullptr);
    EXPECT_EQ(stage.FindStageObjectByName("MAIN_CAMERA"), camera);
    EXPECT_EQ(stage.FindStageObjectByName(nullptr), nullptr);
    EXPECT_EQ(stage.FindStageObjectByName("nobody"), nullptr);
}

TEST_F(StageTest, TimeScaleIsClampedAndTheClockCarriesTheRemainder)
{
    struct Case
    {
        float scale;
        float stored;
    } cases[] = {{-1, 0}, {25, 10}, {0.5f, 0.5f}, {NAN, 0}};
    // The scale is held within 0 to 10, and NaN becomes 0. NaN comes last, so the scale is 0 when
    // the clock is advanced below; the clock still moves, which shows that AdvanceClock does not
    // apply the scale itself.
    for (const Case& c : cases)
    {
        stage.SetTimeScale(c.scale);
        EXPECT_FLOAT_EQ(stage.GetTimeScale(), c.stored) << c.scale;
    }
    // Each step is 0.4 ms. The running sums 0.4, 0.8 and 1.2 are cut to whole milliseconds, giving
    // 0, 0 and 1. Dropping the fraction at each call would keep the clock at 0 forever.
    uint32_t expected[] = {0, 0, 1};
    for (uint32_t ms : expected)
    {
        stage.AdvanceClock(0.0004f);
        EXPECT_EQ(stage.GetTime(), ms);
    }
    stage.AdvanceClock(0.25f);
    // 1.2 ms carried over plus 250 ms is 251.2, read as 251.
    EXPECT_EQ(stage.GetTime(), 251u);
    EXPECT_TRUE(stage.Init(2, 2, 60, 2));
    EXPECT_EQ(stage.GetTime(), 0u);
    EXPECT_FLOAT_EQ(stage.GetTimeScale(), 1.0f);
}

// A position is rounded to a whole number, divided by the cell size and clamped to the grid. So
// 59.4 becomes 59 and stays in column 0, while 59.5 becomes 60 and lands in column 1. At the far
// edge 599.9 becomes 600, which would be column 10, and is clamped to 9.
TEST_F(StageTest, CellRuleRoundsThenClamps)
{
    struct Case
    {
        float x, y;
        int column, row;
    } cases[] = {{0, 0, 0, 0},
                 {59.4f, 0, 0, 0},
                 {59.5f, 0, 1, 0},
                 {-100, -100, 0, 0},
                 {599.9f, 359.9f, 9, 5},
                 {5000, 30, 9, 0},
                 {125, 61, 2, 1},
                 // Past the int range and not a number: clamped as floats, never cast first.
                 {1e20f, 3e10f, 9, 5},
                 {-1e20f, -3e10f, 0, 0},
                 {INFINITY, -INFINITY, 9, 0},
                 {NAN, 125, 0, 2}};
    for (const Case& c : cases)
    {
        StageCellTile* cell = stage.GetCellAtPosition(c.x, c.y);
        EXPECT_EQ(cell->column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(cell->row, c.row) << c.x << "," << c.y;
    }
    // The cell lookup clamps, so it cannot tell a caller that a position lies outside; this check
    // can. The near edge 0 counts as inside, the far edge 600 does not.
    EXPECT_TRUE(stage.IsPositionInside(0, 0));
    EXPECT_FALSE(stage.IsPositionInside(600, 0));
    EXPECT_FALSE(stage.IsPositionInside(-0.1f, 5));
    EXPECT_TRUE(stage.IsCellOutOfBounds(10, 0));
    EXPECT_FALSE(stage.IsCellOutOfBounds(9, 5));
    EXPECT_EQ(stage.GetCellClamped(-3, 42), stage.GetCell(0, 5));
    StageCellTile* cell = stage.GetCell(3, 2);
    // A center lies half a cell past the cell's corner: 3 * 60 + 30 = 210 and 2 * 60 + 30 = 150.
    EXPECT_FLOAT_EQ(cell->center.x, 210);
    EXPECT_FLOAT_EQ(cell->center.y, 150);
    EXPECT_GE(cell->scale, 1.0f);
    EXPECT_LE(cell->scale, 1.1f);
    EXPECT_EQ(cell->tileType, nullptr);
}

TEST_F(StageTest, ResizeMovesObjectsAndCellsByTheOffset)
{
    StageMessages messages;
    // A refused resize leaves the existing grid as it was, so the width is still 10.
    EXPECT_FALSE(stage.Resize(0, 0, 0, 5));
    EXPECT_TRUE(messages.Has("Can't resize stage to dimensions 0 x 5.", 1));
    EXPECT_EQ(stage.GetWidth(), 10);

    // Only the address matters: the test compares the pointer after the move, and it does not
    // point to a real tile type. Resize code that read through tileType would break here.
    GroundTileType* tile = reinterpret_cast<GroundTileType*>(&messages);
    stage.SetCell(0, 1, tile, 1.25f, 1.5f, Color{0.1f, 0.2f, 0.3f, 1});
    StageObject* parent = stage.CreateParticleEmitter(Vector3{100, 100, 0});
    stage.SetObjectPosition(parent, Vector3{100, 100, 0});
    StageObject* child = stage.CreateParticleEmitter(Vector3{5, 0, 0});
    child->SetParent(parent);
    parent->keyValues.SetInteger("n", 1);
    KeyValue* spot = parent->keyValues.Add("spot", KEY_VALUE_TYPE_POSITION, "1 2 3");
    ASSERT_NE(spot, nullptr);
    // The value is read back instead of assumed, so the later check covers only the shift.
    Vector3 before = static_cast<KeyValuePosition*>(spot)->value;

    // The first two arguments shift the content by 2 columns and 0 rows, which is 2 * 60 = 120 in
    // x. The parent goes from 100 to 220 and the camera from 300 to 420; the camera is shifted,
    // not centered again, as the middle of the new world would be 360.
    EXPECT_TRUE(stage.Resize(2, 0, 12, 6));
    EXPECT_EQ(stage.GetWidth(), 12);
    EXPECT_EQ(stage.GetWorldWidth(), 720);
    EXPECT_FLOAT_EQ(parent->transform.position.x, 220);
    EXPECT_FLOAT_EQ(child->transform.position.x, 5) << "children keep their local place";
    // The child moves through its parent alone: 220 + 5 = 225. Shifting it as well would count the
    // offset twice.
    EXPECT_FLOAT_EQ(child->transform.worldPosition.x, 225);
    EXPECT_FLOAT_EQ(stage.GetMainCamera()->transform.position.x, 420);
    EXPECT_FLOAT_EQ(static_cast<KeyValuePosition*>(spot)->value.x, before.x + 120);
    // The cell set at column 0 is now at column 2. Its tile, angle and color travel with it, but
    // its center is worked out anew as 2 * 60 + 30 = 150. Columns 0 and 1 are new and have no
    // tile.
    StageCellTile* moved = stage.GetCell(2, 1);
    EXPECT_EQ(moved->tileType, tile);
    EXPECT_FLOAT_EQ(moved->angle, 1.25f);
    EXPECT_FLOAT_EQ(moved->color.b, 0.3f);
    EXPECT_FLOAT_EQ(moved->center.x, 150) << "place-derived fields follow the new place";
    EXPECT_EQ(stage.GetCell(0, 1)->tileType, nullptr);
    EXPECT_EQ(stage.GetCell(1, 1)->tileType, nullptr);
    EXPECT_TRUE(parent->IsInSpatialDatabase());
}

TEST_F(StageTest, LoadChoosesByExtension)
{
    StageMessages messages;
    // A null path is refused like a wrong extension, and so is ".xml", which has no name before
    // the dot. None of the four may reach the file loader.
    const char* refused[] = {"a.nu", "x.txt", nullptr, ".xml"};
    for (const char* path : refused)
    {
        stage.Load(path);
    }
    EXPECT_EQ(messages.Count("Supported extensions are xml and nut."), 4);
    EXPECT_TRUE(messages.Has("Unknown level extension 'x.txt'. Supported extensions are xml and nut.", 1));
    EXPECT_TRUE(services.loadedFiles.empty());

    stage.Load("stages/a.xml");
    ASSERT_EQ(services.loadedFiles.size(), 1u);
    EXPECT_EQ(services.loadedFiles[0], "stages/a.xml");

    // Freed first, so the 8 by 8 grid checked below cannot be left over from an earlier stage.
    stage.Free();
    stage.Load("stages/level.nut");
    ASSERT_EQ(services.scripts.size(), 1u);
    EXPECT_EQ(stage.GetWidth(), 8) << "a script that builds no grid leaves the default stage";
    EXPECT_EQ(stage.GetHeight(), 8);
    EXPECT_EQ(stage.GetCellSize(), 60);
    EXPECT_TRUE(messages.Has("Loading stage 'stages/level.nut'...", -2));
}

TEST_F(StageTest, DeletingAParentDeletesItsChildrenLastFirst)
{
    TestActor* parent = CreateActor("parent");
    TestActor* first = CreateActor("first");
    TestActor* second = CreateActor("second");
    first->SetParent(parent);
    second->SetParent(parent);
    TestActor* grandchild = CreateActor("grandchild");
    grandchild->SetParent(first);
    stage.DeleteStageObject(parent);
    // Children go before their parent, the last attached first. Deleting first in turn removes
    // grandchild before first itself, and parent goes at the very end.
    std::vector<std::string> order = {"second", "grandchild", "first", "parent"};
    EXPECT_EQ(actors.removed, order);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), 64);
}

TEST_F(StageTest, FreeEndsEvenWithObjectsThatRefuseDeletion)
{
    StageObject* stubborn = stage.CreateParticleEmitter(Vector3{});
    stubborn->SetDeletable(false);
    stage.DeleteStageObject(stubborn);
    // The refused object and the main camera remain.
    EXPECT_EQ(stage.GetNumberOfStageObjects(), 2);
    // Free overrides the refusal of both objects and returns them to the pool. A loop that kept
    // asking until the stage was empty would never end here.
    stage.Free();
    EXPECT_EQ(stage.GetNumberOfStageObjects(), 0);
    EXPECT_FALSE(stage.IsValid());
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_PARTICLE_EMITTER), 64);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_CAMERA), 64);
}

TEST_F(StageTest, CreateActorChecksItsType)
{
    EXPECT_EQ(stage.CreateActor(nullptr, Vector3{}, true, 0), nullptr);
    ActorType* unusable = NewType();
    reinterpret_cast<TestActorType*>(unusable)->usable = false;
    EXPECT_EQ(stage.CreateActor(unusable, Vector3{}, true, 0), nullptr);

    ActorType* lazy = NewType();
    reinterpret_cast<TestActorType*>(lazy)->loaded = false;
    StageObject* actor = stage.CreateActor(lazy, Vector3{10, 20, 0}, false, 0.5f);
    ASSERT_NE(actor, nullptr);
    // The type was not loaded, so the stage acquired it before creating the actor.
    EXPECT_EQ(reinterpret_cast<TestActorType*>(lazy)->acquired, 1);
    EXPECT_EQ(actors.setupModes.back(), 0);
    EXPECT_EQ(actors.awakened, 1) << "an actor that was not placed starts awake";
    EXPECT_TRUE(actor->IsInSpatialDatabase());

    ActorType* broken = NewType();
    reinterpret_cast<TestActorType*>(broken)->loaded = false;
    reinterpret_cast<TestActorType*>(broken)->loadsOnAcquire = false;
    // Acquiring does not guarantee a loaded type, so the stage has to check again afterwards and
    // give no actor.
    EXPECT_EQ(stage.CreateActor(broken, Vector3{}, true, 0), nullptr);
}

// A type the stage had to load is used by the stage until it is freed: the use goes back then (once, however
// many actors of it there were), and a type that was loaded already gets no use from the stage.
TEST_F(StageTest, FreeGivesBackTheTypesTheStageLoaded)
{
    ActorType* lazy = NewType();
    reinterpret_cast<TestActorType*>(lazy)->loaded = false;
    ActorType* broken = NewType();
    reinterpret_cast<TestActorType*>(broken)->loaded = false;
    reinterpret_cast<TestActorType*>(broken)->loadsOnAcquire = false;
    ActorType* loaded = NewType();
    ASSERT_NE(stage.CreateActor(lazy, Vector3{}, true, 0), nullptr);
    ASSERT_NE(stage.CreateActor(lazy, Vector3{10, 0, 0}, true, 0), nullptr);
    EXPECT_EQ(stage.CreateActor(broken, Vector3{}, true, 0), nullptr);
    ASSERT_NE(stage.CreateActor(loaded, Vector3{}, true, 0), nullptr);
    EXPECT_EQ(reinterpret_cast<TestActorType*>(lazy)->acquired, 1);
    // The failed load is still held as a use, so Free must give it back although no actor of this
    // type exists.
    EXPECT_EQ(reinterpret_cast<TestActorType*>(broken)->acquired, 1);
    stage.Free();
    EXPECT_EQ(reinterpret_cast<TestActorType*>(lazy)->acquired, 0);
    EXPECT_EQ(reinterpret_cast<TestActorType*>(broken)->acquired, 0);
    // Giving back a use the stage never took would move this count away from 0.
    EXPECT_EQ(reinterpret_cast<TestActorType*>(loaded)->acquired, 0);
    stage.Free();
    EXPECT_EQ(reinterpret_cast<TestActorType*>(lazy)->acquired, 0) << "a second free gave a use back again";
}

TEST_F(StageTest, CloneCopiesSettingsToTheNewPosition)
{
    TestActor* source = CreateActor("orc", Vector3{10, 10, 0});
    stage.SetObjectAngle(source, 1.0f);
    source->keyValues.SetString("loot", "gold");
    StageObject* copy = stage.CloneStageObject(source, Vector3{300, 200, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_TRUE(copy->IsType(SO_KIND_ACTOR));
    EXPECT_EQ(TestActorServices::A(copy)->type, source->type);
    EXPECT_STREQ(copy->GetName(), "orc");
    EXPECT_STREQ(copy->keyValues.GetString("loot", ""), "gold");
    EXPECT_FLOAT_EQ(copy->transform.worldPosition.x, 300);
    EXPECT_FLOAT_EQ(copy->transform.GetAngle(), 1.0f);

    StageObject* emitter = stage.CreateParticleEmitter(Vector3{});
    stage.SetObjectScale(emitter, 0);
    // A scale of 0 is raised to the smallest allowed value, so the clone below starts from a scale
    // that was already corrected.
    EXPECT_FLOAT_EQ(emitter->transform.scale, Stage::kMinimumScale);
    StageObject* emitterCopy = stage.CloneStageObject(emitter, Vector3{40, 0, 0});
    ASSERT_NE(emitterCopy, nullptr);
    EXPECT_TRUE(emitterCopy->IsType(SO_KIND_PARTICLE_EMITTER));
    EXPECT_FLOAT_EQ(emitterCopy->transform.position.x, 40);
    EXPECT_EQ(stage.CloneStageObject(nullptr, Vector3{}), nullptr);
}

TEST_F(StageTest, ReusedObjectsStartWithAFreshTransform)
{
    StageObject* emitter = stage.CreateParticleEmitter(Vector3{});
    stage.SetObjectTransform(emitter, Vector3{5, 5, 5}, 2.0f, 3.0f);
    stage.DeleteStageObject(emitter);
    StageObject* again = stage.CreateParticleEmitter(Vector3{1, 2, 3});
    // The pool hands out the object just deleted. Without this check the ones below could pass on
    // an untouched object and prove nothing about resetting.
    ASSERT_EQ(again, emitter);
    EXPECT_FLOAT_EQ(again->transform.GetAngle(), 0);
    EXPECT_FLOAT_EQ(again->transform.GetScale(), 1);
    EXPECT_FLOAT_EQ(again->transform.worldPosition.z, 3);
}

TEST_F(StageTest, StartedStagesStartNewObjects)
{
    struct Listener : StageListener
    {
        int inits = 0, frees = 0, created = 0, started = 0;
        void OnStageInit(Stage*) override { ++inits; }
        void OnStageFree(Stage*) override { ++frees; }
        void OnActorCreated(StageObject*) override { ++created; }
        void OnActorGameStart(StageObject*) override { ++started; }
    } listener;
    SetActiveStageListener(&listener);
    // Set directly, so the actor's start can come only from its creation in a stage that is
    // already running.
    stage.gameStarted = true;
    TestActor* actor = CreateActor("late");
    EXPECT_TRUE(actor->gameStarted);
    EXPECT_EQ(listener.created, 1);
    EXPECT_EQ(listener.started, 1);
    // Init on a live stage frees it first, which gives one free and one init. The Init in SetUp is
    // not counted because the listener was not registered yet.
    EXPECT_TRUE(stage.Init(3, 3, 60, 2));
    EXPECT_EQ(listener.frees, 1);
    EXPECT_EQ(listener.inits, 1);
    EXPECT_FALSE(stage.gameStarted);
}

TEST_F(StageTest, PauseReachesEveryObject)
{
    TestActor* a = CreateActor("a");
    TestActor* b = CreateActor("b");
    stage.SetPaused(true);
    EXPECT_TRUE(stage.IsPaused());
    EXPECT_TRUE(a->pausedSeen);
    EXPECT_TRUE(b->pausedSeen);
    stage.SetPaused(false);
    EXPECT_FALSE(stage.IsPaused());
    EXPECT_FALSE(a->pausedSeen);
}

TEST_F(StageTest, NextStageTaskFreesThenLoadsThenReports)
{
    EmberlineTaskLoadNextStage task("arena-2");
    // The counter is shared by all tasks, so the test compares with its earlier value instead of
    // with 0.
    int before = EmberlineTaskLoadNextStage::GetLoadsInProgress();
    // The three steps are called by hand in order. Prepare frees the current stage and counts the
    // load, Process asks for the named level, and Finalize takes the count back and reports the
    // stage ready.
    task.Prepare();
    EXPECT_FALSE(stage.IsValid());
    EXPECT_FALSE(EmberlineTaskLoadNextStage::IsStageReady());
    EXPECT_EQ(EmberlineTaskLoadNextStage::GetLoadsInProgress(), before + 1);
    task.Process();
    ASSERT_EQ(services.levels.size(), 1u);
    EXPECT_EQ(services.levels[0], "arena-2");
    task.Finalize();
    EXPECT_TRUE(EmberlineTaskLoadNextStage::IsStageReady());
    EXPECT_EQ(EmberlineTaskLoadNextStage::GetLoadsInProgress(), before);
}

TEST_F(StageTest, SpringsAndDebugShapesLiveUntilFree)
{
    // Counts its own destruction, so the int it points to must outlive the shape. The Init below
    // destroys both shapes while the local counter still exists.
    struct CountedShape : DebugHelper
    {
        explicit CountedShape(int* counter) : counter(counter) {}
        ~CountedShape() override { ++*counter; }
        int* counter;
    };
    ASSERT_NE(stage.GetSpringSystem(), nullptr);
    stage.GetSpringSystem()->AddPoint(Vector3{1, 2, 3}, 1.0f);
    int destroyed = 0;
    // The stage takes ownership of each shape and deletes it when the stage is replaced. A null
    // shape is ignored, so the count stays at 2 and index 2 is out of range.
    stage.AddDebugShape(new CountedShape(&destroyed));
    stage.AddDebugShape(new CountedShape(&destroyed));
    stage.AddDebugShape(nullptr);
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 2);
    EXPECT_EQ(stage.GetDebugShape(2), nullptr);
    ASSERT_TRUE(stage.Init(3, 3, 60, 2));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 0);
    ASSERT_NE(stage.GetSpringSystem(), nullptr);
    // The point added earlier is gone, so the springs were not carried over into the new stage.
    EXPECT_EQ(stage.GetSpringSystem()->GetNumberOfPoints(), 0)
        << "a new stage starts with a new spring system";
    stage.Free();
    EXPECT_EQ(stage.GetSpringSystem(), nullptr);
}
