/*
 * Runs the stage's real markers over fake collider, actor and script services that note what they
 * are asked to do. The fixture installs the services and the listener, sets up pools and stage,
 * and makes one marker called "gate"; the tests then place or move actors and call Update by hand.
 * What a marker does shows in three places: the actors' message queues, the listener's events and
 * the list of script calls. TearDown frees the stage and the pool before it checks that no
 * collider is left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StageTestSupport.h"
#include "world/SOMarker.h"
#include "world/SpatialDatabase.h"

namespace
{
// Two different command words, so that enter and leave messages can be told apart in an actor's
// queue.
const uint16_t kEnter = 36;
const uint16_t kLeave = 37;

// The actor layer's collider, as far as markers use it: an upright cylinder.
struct FakeCollider
{
    float radius = 0;
    float height = 0;
};

class MarkerActorServices : public TestActorServices
{
  public:
    // Collider is only a handle in these tests: CreateCollider hands out a FakeCollider under that
    // type and this casts it back. The cast also drops const, so one helper serves both reading
    // and writing.
    static FakeCollider* F(const Collider* c)
    {
        return (FakeCollider*)reinterpret_cast<const FakeCollider*>(c);
    }

    float GetBoundingRadius(const StageObject*) override { return 10.0f; }
    Collider* CreateCollider() override
    {
        ++live;
        return reinterpret_cast<Collider*>(new FakeCollider());
    }
    // A null collider is accepted and not counted, so live falls only for a collider that was
    // really made.
    void DestroyCollider(Collider* c) override
    {
        if (c != nullptr)
        {
            --live;
            delete F(c);
        }
    }
    void CopyCollider(Collider* to, const Collider* from) override { *F(to) = *F(from); }
    void InitCylinderCollider(Collider* c, float radius, float height) override
    {
        F(c)->radius = radius;
        F(c)->height = height;
    }
    // The sphere around an upright cylinder centred on the origin: its radius is the root of
    // radius squared plus half the height squared. For 50 and 10 that is sqrt(2500 + 25), about
    // 50.25.
    void GetColliderBounds(const Collider* c, Vector3* centre, float* radius) override
    {
        *centre = Vector3{};
        *radius = sqrtf(F(c)->radius * F(c)->radius + F(c)->height * F(c)->height / 4);
    }
    // The circle's centre is measured from the cylinder's own axis, and height plays no part.
    // Touching counts: with radii 50 and 10, a centre 60 away still intersects.
    bool ColliderIntersectsCircle(const Collider* c, const Vector3& centre, float radius) override
    {
        return sqrtf(centre.x * centre.x + centre.y * centre.y) <= F(c)->radius + radius;
    }

    // Colliders created and not yet destroyed; the fixture expects 0 once everything is freed.
    int live = 0;
};

class MarkerStageServices : public SpatialDatabaseStageServices
{
  public:
    void* CreateScriptVM(const char* fileName) override
    {
        calls.push_back(std::string("run ") + fileName);
        // Any non-null pointer will do as the script machine's handle, because the calls below
        // ignore it.
        return this;
    }
    void ReleaseScriptVM(void*) override { calls.push_back("release"); }
    void CallScriptFunction(void*, const char* name) override { calls.push_back(name); }
    void CallScriptFunctionWithFloat(void*, const char* name, float value) override
    {
        // OnUpdate is left out, since it would fill the list with entries the tests do not
        // compare. Other values are cast to int first, so a handle of 3 reads "3" and not
        // "3.000000".
        if (std::string(name) != "OnUpdate")
        {
            calls.push_back(std::string(name) + " " + std::to_string((int)value));
        }
    }

    std::vector<std::string> calls;
};

struct MarkerListener : StageListener
{
    void OnActorEntersMarkerCollider(StageObject* actor, StageObject*) override
    {
        events.push_back(std::string("enter ") + actor->GetName());
    }
    void OnActorLeavesMarkerCollider(StageObject* actor, StageObject*) override
    {
        events.push_back(std::string("leave ") + actor->GetName());
    }
    std::vector<std::string> events;
};
} // namespace

class SOMarkerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The actor class and the pool sizes are chosen before Init, so that the pools are set up
        // from them. The sizes and the class are global settings, which is why TearDown puts the
        // defaults back.
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<TestActor>);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 32);
        }
        SetStageActorServices(&actors);
        SetStageServices(&services);
        StageObjectPool::Global()->Init();
        SetCurrentStage(&stage);
        SetActiveStageListener(&listener);
        ASSERT_TRUE(stage.Init(20, 20, 60, 2));
        marker = static_cast<SOMarker*>(stage.CreateMarker(Vector3{300, 300, 0}, 50));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // marker without checking it again.
        ASSERT_NE(marker, nullptr);
        marker->SetName("gate");
    }
    void TearDown() override
    {
        SetActiveStageListener(nullptr);
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        // This has to come after the stage and the pool are gone, and while the actor services are
        // still installed to take the colliders back.
        EXPECT_EQ(actors.live, 0) << "every collider is given back";
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
    }
    TestActor* Actor(const char* name, float x, float y)
    {
        // The fixture owns the actor types. They stay in the vector until it is destroyed, after
        // TearDown has freed the stage and the actors made from them.
        types.emplace_back(new TestActorType());
        TestActor* actor = static_cast<TestActor*>(
            stage.CreateActor(reinterpret_cast<ActorType*>(types.back().get()), Vector3{x, y, 0}, true, 0));
        actor->SetName(name);
        stage.SetObjectPosition(actor, Vector3{x, y, 0});
        return actor;
    }
    // Reads the queue without emptying it, so a later call shows the earlier commands too.
    std::vector<uint16_t> Commands(TestActor* actor)
    {
        std::vector<uint16_t> commands;
        for (const StageMessage& m : actor->queue)
        {
            commands.push_back(m.command);
        }
        return commands;
    }

    MarkerActorServices actors;
    MarkerStageServices services;
    MarkerListener listener;
    Stage stage;
    SOMarker* marker = nullptr;
    std::vector<std::unique_ptr<TestActorType>> types;
};

TEST_F(SOMarkerTest, CreatedMarkersHaveTheirCylinderAndBounds)
{
    EXPECT_TRUE(marker->IsType(SO_KIND_MARKER));
    EXPECT_FLOAT_EQ(MarkerActorServices::F(marker->GetCollider())->radius, 50);
    EXPECT_FLOAT_EQ(MarkerActorServices::F(marker->GetCollider())->height, 10);
    EXPECT_FLOAT_EQ(marker->bounds.center.x, 300);
    EXPECT_NEAR(marker->bounds.radius, sqrtf(2525), 1e-3f);
    stage.SetObjectScale(marker, 2);
    // Scaling the object scales its bounds as well: twice 50.25 is about 100.5.
    EXPECT_NEAR(marker->bounds.radius, 2 * sqrtf(2525), 1e-3f);
    EXPECT_FLOAT_EQ(marker->bounds.boxMin.x, 300 - marker->bounds.radius);
}

TEST_F(SOMarkerTest, EnterOnceLeaveOnceAndNothingForFreedActors)
{
    marker->enterCommand = kEnter;
    marker->leaveCommand = kLeave;
    TestActor* walker = Actor("walker", 320, 300);
    TestActor* doomed = Actor("doomed", 300, 330);
    TestActor* outside = Actor("outside", 600, 600);

    marker->Update(0.016f);
    EXPECT_EQ(Commands(walker), std::vector<uint16_t>{kEnter});
    EXPECT_EQ(walker->queue[0].sender.Get(), marker);
    EXPECT_EQ(Commands(doomed), std::vector<uint16_t>{kEnter});
    EXPECT_TRUE(outside->queue.empty());
    EXPECT_EQ(marker->GetNumberOfActorsInside(), 2);

    marker->Update(0.016f);
    EXPECT_EQ(walker->queue.size(), 1u) << "no second enter while inside";

    // The actor is deleted while the marker still counts it as inside. The next update has to drop
    // it without a leave event, which is why the list below has no "leave doomed".
    stage.DeleteStageObject(doomed);
    stage.SetObjectPosition(walker, Vector3{500, 300, 0});
    marker->Update(0.016f);
    EXPECT_EQ(Commands(walker), (std::vector<uint16_t>{kEnter, kLeave}));
    marker->Update(0.016f);
    // The walker is still outside, so a second update must not send leave again.
    EXPECT_EQ(walker->queue.size(), 2u);
    std::vector<std::string> events = {"enter walker", "enter doomed", "leave walker"};
    EXPECT_EQ(listener.events, events);
}

TEST_F(SOMarkerTest, StaticActorsProjectilesAndUntaggedActorsNeverTrigger)
{
    marker->enterCommand = kEnter;
    marker->requiredTags.Set(5);
    TestActor* wall = Actor("wall", 300, 300);
    // Bit 0 makes the actor static and bit 4 makes it a projectile. Both carry the required tag,
    // so the flag alone keeps them out.
    wall->flags = 1u << 0;
    wall->tags.Set(5);
    TestActor* bolt = Actor("bolt", 300, 300);
    bolt->flags = 1u << 4;
    bolt->tags.Set(5);
    TestActor* plain = Actor("plain", 300, 300);
    TestActor* tagged = Actor("tagged", 300, 300);
    tagged->tags.Set(5);
    // A tag beyond the required one does no harm; the actor only has to have those the marker asks
    // for.
    tagged->tags.Set(9);
    marker->Update(0.016f);
    EXPECT_TRUE(wall->queue.empty());
    EXPECT_TRUE(bolt->queue.empty());
    EXPECT_TRUE(plain->queue.empty());
    EXPECT_EQ(Commands(tagged), std::vector<uint16_t>{kEnter});
}

TEST_F(SOMarkerTest, ScriptsTrackActorsAndIdleMarkersIgnoreThem)
{
    TestActor* walker = Actor("walker", 300, 300);
    marker->Update(0.016f);
    EXPECT_EQ(marker->GetNumberOfActorsInside(), 0) << "no commands and no script: nothing is tracked";
    EXPECT_TRUE(listener.events.empty());

    marker->SetScript("stages/gate.nut");
    EXPECT_TRUE(marker->HasScript());
    marker->OnGameStart();
    marker->Update(0.016f);
    stage.SetObjectPosition(walker, Vector3{900, 900, 0});
    marker->Update(0.016f);
    std::string handle = std::to_string(walker->GetHandle());
    std::vector<std::string> calls = {"run stages/gate.nut", "OnGameStart",
                                      "OnActorEntersMarkerCollider " + handle,
                                      "OnActorLeavesMarkerCollider " + handle};
    // The whole list is compared, so the order of the calls counts and an additional call would
    // fail the test.
    EXPECT_EQ(services.calls, calls);
    EXPECT_TRUE(walker->queue.empty()) << "no command words: only the script hears";
    stage.DeleteStageObject(marker);
    EXPECT_EQ(services.calls.back(), "release");
}

TEST_F(SOMarkerTest, ClonesKeepTriggeringAfterTheirSourceIsGone)
{
    marker->enterCommand = kEnter;
    SOMarker* copy = static_cast<SOMarker*>(stage.CloneStageObject(marker, Vector3{900, 300, 0}));
    ASSERT_NE(copy, nullptr);
    // The copy needs a collider of its own, because the source's is destroyed with it below.
    EXPECT_NE(copy->GetCollider(), marker->GetCollider());
    EXPECT_FLOAT_EQ(MarkerActorServices::F(copy->GetCollider())->radius, 50);
    EXPECT_EQ(copy->enterCommand, kEnter);
    stage.DeleteStageObject(marker);
    // The walker is 10 units from the copy and 610 from where the source stood, so only the copy
    // can have triggered.
    TestActor* walker = Actor("walker", 910, 300);
    copy->Update(0.016f);
    EXPECT_EQ(Commands(walker), std::vector<uint16_t>{kEnter});
}
