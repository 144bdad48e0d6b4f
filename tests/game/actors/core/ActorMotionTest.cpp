// The stage's frame with real actors: births, brains and renderers through the actor layer's frame services,
// damage and deaths through Actors_KillActor and Actors_FinishDeath, and movement from velocity.
#include <gtest/gtest.h>

#include "../ActorTypeTestSupport.h"
#include "actors/core/ActorMotionServices.h"
#include "actors/types/ActorFlags.h"
#include "world/StageUpdate.h"

using namespace actortest;

namespace
{
const char* kSpider = "actors/test/big-spider.xml";
} // namespace

class ActorMotionTest : public ActorStageFixture
{
  protected:
    void TearDown() override
    {
        // Uninstalls the frame services before the fixture's own teardown, so later tests do not
        // find them still installed.
        SetStageActorFrameServices(nullptr);
        ActorStageFixture::TearDown();
    }
    SOActor* Spider(const Vector3& position = Vector3{100, 100, 0})
    {
        ActorType* type = Load(kSpider);
        // Set before the actor is created, so its calls go to the fixture's counting renderer,
        // whose removal count the death test reads.
        type->renderer = renderer;
        SOActor* actor = Create(type, position);
        // EXPECT is used since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_NE(actor, nullptr);
        return actor;
    }
};

TEST_F(ActorMotionTest, TheInstalledServicesSeeTheActorsState)
{
    EXPECT_EQ(GetStageActorFrameServices(), Actors_GetMotionServices());
    SOActor* actor = Spider();
    StageActorState state;
    ASSERT_TRUE(GetStageActorFrameServices()->GetState(actor, &state));
    // The state holds pointers into the actor, not copies, so what the stage writes through them
    // changes the actor itself.
    EXPECT_EQ(state.hitPoints, &actor->properties.hitPoints);
    EXPECT_EQ(state.velocity, &actor->velocity);
    EXPECT_EQ(*state.flags, actor->GetFlags());
    // Other kinds are no actors.
    StageObject* light = stage.CreateStageObject(SO_KIND_LIGHT, Vector3{});
    EXPECT_FALSE(GetStageActorFrameServices()->GetState(light, &state));
}

TEST_F(ActorMotionTest, ASpawnedActorIsBornOnItsFirstUpdateAndMovesWithItsVelocity)
{
    SOActor* actor = Spider();
    ASSERT_EQ(actor->lifeState, ACTOR_LIFE_BIRTH);
    stage.Update(1.0f / 60.0f);
    EXPECT_EQ(actor->lifeState, ACTOR_LIFE_ALIVE);
    EXPECT_NEAR(actor->age, 1.0f / 60.0f, 1e-6f);

    // The cells have no ground: nothing stops a level move.
    actor->velocity = Vector3{60, 0, 0};
    stage.Update(0.05f);
    // 60 units per second for 0.05 s is 3 units, from 100 to 103.
    EXPECT_NEAR(actor->transform.position.x, 103.0f, 0.05f);
    // The previous position trails by 0.025 s of travel, which is 1.5 units, so it is about 101.5
    // and not the 100 where the frame began.
    EXPECT_EQ(actor->previousTransform.position.x, actor->transform.position.x - actor->velocity.x * 0.025f);
}

TEST_F(ActorMotionTest, DamageBelowTheThresholdIsIgnoredAndLethalDamageEndsInDeletion)
{
    SOActor* actor = Spider();
    // The handle outlives the actor: after the deletion it yields null, where the raw pointer
    // would dangle.
    ActorHandle handle(actor);
    TestBrain* brain = static_cast<TestBrain*>(actor->ai);
    // 20 is below 50 and leaves the 250 hit points alone; 300 passes the threshold and exceeds
    // them.
    actor->properties.minimumDamageThreshold = 50.0f;
    stage.DealDamage(nullptr, actor, 2, 20.0f);
    EXPECT_EQ(actor->GetHitPoints(), 250.0f);
    EXPECT_EQ(actor->lastDamage.type, 2);
    EXPECT_EQ(actor->lastDamage.amount, 20.0f) << "recorded as dealt, before the base brain cut it";

    stage.DealDamage(nullptr, actor, 1, 300.0f);
    EXPECT_TRUE(actor->IsDying());
    // Read before the update, because the actor is gone afterwards. The last message is checked
    // through a static member for the same reason.
    EXPECT_EQ(brain->startDying, 1);
    EXPECT_EQ(actor->lastDamage.amount, 300.0f);
    // Dying actors do not move; the counting renderer lets the death finish at once.
    actor->velocity = Vector3{100, 0, 0};
    stage.Update(1.0f / 60.0f);
    EXPECT_EQ(handle.Get<SOActor>(), nullptr);
    EXPECT_EQ(TestBrain::s_lastReceived, g_commandWords.death_start) << "the last messages were handled";
    EXPECT_EQ(renderer->removed, 1);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
}

TEST_F(ActorMotionTest, IndestructibleActorsAndHealing)
{
    SOActor* actor = Spider();
    actor->properties.hitPoints = 100.0f;
    // 100 + 500 would be 600, but healing stops at the maximum.
    stage.HealActor(actor, 500.0f);
    EXPECT_EQ(actor->GetHitPoints(), actor->properties.maxHitPoints);
    // Added with OR so that the actor's other flags stay set.
    actor->properties.flags |= ACTOR_FLAG_INDESTRUCTIBLE;
    stage.DealDamage(nullptr, actor, 1, 1000.0f);
    EXPECT_FALSE(actor->IsDying());
}
