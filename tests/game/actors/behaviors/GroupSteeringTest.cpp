// Friends keeping apart, moving at a target with a young sway, flocking, and digging in and out.
#include <cmath>
#include <cstring>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorDig.h"
#include "actors/behaviors/AIBehaviorGroupSteering.h"
#include "actors/types/ActorFlags.h"

namespace
{
using behaviortest::BehaviorFixture;
// Turns an actor's randomPhase, a share of a full turn, into an angle: 0.25 becomes 90 degrees.
constexpr float kTwoPi = 6.28318530717958f;

// Gives typed access to the three steering behaviours of one actor. Each is asked for its wish on
// its own, so a test sees a single contribution and not the blended movement.
class GroupSteeringTest : public BehaviorFixture
{
  protected:
    SOActor* Swarmer(float x, float y, float angle = 0.0f)
    {
        return Make("actors/behaviors/swarmer.xml", x, y, angle);
    }
    AIBehaviorAvoidFriends* Avoid(SOActor* a) { return Find<AIBehaviorAvoidFriends>(a, "AvoidFriends"); }
    AIBehaviorMoveTowards* Towards(SOActor* a) { return Find<AIBehaviorMoveTowards>(a, "MoveTowards"); }
    AIBehaviorSwarm* Swarm(SOActor* a) { return Find<AIBehaviorSwarm>(a, "Swarm"); }
};

TEST_F(GroupSteeringTest, AvoidFriendsPushesByHowDeepFriendsCrowdIn)
{
    struct Case
    {
        float offset;
        float expectedX;
    };
    // b = 30 + 20 = 50; the friend's radius is 20.
    const Case cases[] = {
        {40.0f, -40.0f * (1.0f - 20.0f / 50.0f) / 20.0f}, // h = 20: scaled push
        {5.0f, -5.0f},                                    // h = -15: the raw offset
        {80.0f, 0.0f},                                    // h = 60: out of reach
    };
    for (const Case& c : cases)
    {
        SOActor* a = Swarmer(200.0f, 200.0f);
        SOActor* b = Swarmer(200.0f + c.offset, 200.0f);
        // The neighbour list is first built 300 ms into the stage clock.
        stage.AdvanceClock(0.31f);
        Vector3 push = Avoid(a)->GetSteering(a);
        EXPECT_NEAR(push.x, c.expectedX, 1e-4f) << c.offset;
        EXPECT_NEAR(push.y, 0.0f, 1e-4f);
        EXPECT_EQ(push.z, 0.0f);
        // Both go before the next round, or the leftover swarmers would count as further friends.
        stage.DeleteStageObject(a);
        stage.DeleteStageObject(b);
    }
}

TEST_F(GroupSteeringTest, FriendsOnTopOfEachOtherPartAlongTheirOwnDirections)
{
    SOActor* a = Swarmer(200.0f, 200.0f);
    SOActor* b = Swarmer(200.0f, 200.0f);
    // A coincident friend is 20 units deep; make it exactly touching to reach the escape case.
    b->colliderBounds.radius_xy = 0.0f;
    // The escape direction comes from the actor's own phase, here straight along y. Without it,
    // two actors in the same spot would have no offset to push along.
    a->randomPhase = 0.25f;
    stage.AdvanceClock(0.31f);
    Vector3 push = Avoid(a)->GetSteering(a);
    EXPECT_NEAR(push.x, cosf(kTwoPi * 0.25f), 1e-5f);
    EXPECT_NEAR(push.y, sinf(kTwoPi * 0.25f), 1e-5f);
}

TEST_F(GroupSteeringTest, AvoidFriendsIgnoresOthersAndWorksWithoutAnAvoidanceRadius)
{
    SOActor* a = Swarmer(200.0f, 200.0f);
    Hero(230.0f, 200.0f);
    stage.AdvanceClock(0.31f);
    // The hero is 30 units away, closer than the friend added below, but is not a friend and so
    // has no effect.
    EXPECT_FLOAT_EQ(Avoid(a)->GetSteering(a).x, 0.0f);
    a->properties.friendAvoidanceRadius = 0.0f;
    SOActor* b = Swarmer(235.0f, 200.0f);
    // The neighbour list is kept for a while and the clock has not moved. Setting the next query
    // into the past forces a rebuild; otherwise the new friend would not be in the list.
    Avoid(a)->nextQueryTime = -1000;
    // b = 20: the friend's edge 15 units away still pushes.
    EXPECT_LT(Avoid(a)->GetSteering(a).x, 0.0f);
    (void)b;
}

// Walks one actor through the sources of its heading: its random direction, its present velocity,
// the target in sight, and the last heading once sight is lost.
TEST_F(GroupSteeringTest, MoveTowardsWithoutSightOrTargetKeepsItsWay)
{
    SOActor* a = Swarmer(200.0f, 200.0f);
    AIBehaviorMoveTowards* towards = Towards(a);
    // No sway, so the headings below can be compared without a sideways part.
    a->properties.weaveSign = 0;
    // At rest, no target: the fixed random direction.
    a->randomPhase = 0.125f;
    Vector3 v = towards->GetSteering(a);
    EXPECT_NEAR(v.x, cosf(kTwoPi * 0.125f), 1e-5f);
    EXPECT_NEAR(v.y, sinf(kTwoPi * 0.125f), 1e-5f);

    // A target never seen: the slow velocity as it is.
    SOActor* hero = Hero(400.0f, 200.0f);
    Actors_SetTarget(a, hero);
    // Slow, and at right angles to the target. The result keeps its length of 0.5, so this
    // velocity is passed on without being scaled to length 1.
    a->velocity = Vector3{0.0f, 0.5f, 0.0f};
    v = towards->GetSteering(a);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.5f, 1e-6f);

    // Seen once (after its first moment of age): straight at it, and that heading is kept out of sight.
    a->age = 3.0f;
    // Clears the earlier motion so that no momentum mixes into the heading towards the target.
    a->velocity = Vector3();
    towards->OnMessage(a, Word(g_commandWords.line_of_sight_to_target, true));
    v = towards->GetSteering(a);
    EXPECT_NEAR(v.x, 1.0f, 0.05f);
    towards->OnMessage(a, Word(g_commandWords.line_of_sight_to_target, false));
    // The target is now along y. Since x stays above 0.9 below, the old heading is used and the
    // hidden target's new place is not.
    stage.SetObjectPosition(hero, Vector3{200.0f, 400.0f, 0.0f});
    v = towards->GetSteering(a);
    EXPECT_GT(v.x, 0.9f);

    // A fast actor keeps some of its momentum.
    a->velocity = Vector3{0.0f, 100.0f, 0.0f};
    towards->OnMessage(a, Word(g_commandWords.line_of_sight_to_target, true));
    Vector3 fast = towards->GetSteering(a);
    // Momentum and the wish for the target are blended and then brought back to length 1, so a
    // fast actor does not steer more strongly.
    EXPECT_NEAR(sqrtf(fast.x * fast.x + fast.y * fast.y), 1.0f, 1e-4f);
}

TEST_F(GroupSteeringTest, OnlyAWeaveSignMakesYoungActorsSway)
{
    for (int sign : {0, 1, -1})
    {
        SOActor* a = Swarmer(200.0f, 200.0f);
        SOActor* hero = Hero(400.0f, 200.0f);
        Actors_SetTarget(a, hero);
        a->properties.weaveSign = sign;
        a->properties.friendAvoidanceRadius = 0.0f;
        a->randomPhase = 0.0f;
        a->age = 0.5f;
        Towards(a)->OnMessage(a, Word(g_commandWords.line_of_sight_to_target, true));
        Vector3 v = Towards(a)->GetSteering(a);
        // The target lies exactly along x, so y holds nothing but the sway. For sign 1 this is 2 x
        // 0.997 x 0.293 x 0.4, about 0.234; sign -1 mirrors it and sign 0 removes it.
        float expected = (float)sign * 2.0f * sinf(1.5f) * (1.0f - cosf(0.25f * 3.14159265f)) * 0.4f;
        EXPECT_NEAR(v.y, expected, 1e-4f) << sign;
        stage.DeleteStageObject(a);
        stage.DeleteStageObject(hero);
        rules.players.clear();
    }
}

TEST_F(GroupSteeringTest, ALoneSwarmerPushesAlongItsFacing)
{
    SOActor* a = Swarmer(200.0f, 200.0f, 0.5f);
    // Another type close by never joins.
    Make("actors/behaviors/imp.xml", 220.0f, 200.0f);
    AIBehaviorSwarm* swarm = Swarm(a);
    // Sets up the group's maximum distance, which the cohesion part later divides by.
    swarm->OnGameStart(a);
    EXPECT_FLOAT_EQ(swarm->maxDistance, 200.0f);
    stage.AdvanceClock(0.01f);
    swarm->Update(a, 0.0f);
    // The group includes the actor itself, so a lone swarmer has one member and not zero.
    ASSERT_EQ(swarm->members.Count(), 1);
    EXPECT_EQ(swarm->members[0].Get(), a);
    Vector3 v = swarm->GetSteering(a);
    // One member contributes 0.25 along its heading. The group's centre is the actor's own
    // position, so separation and cohesion add nothing.
    EXPECT_NEAR(v.x, 0.25f * cosf(0.5f), 1e-5f);
    EXPECT_NEAR(v.y, 0.25f * sinf(0.5f), 1e-5f);
    EXPECT_TRUE(swarm->seesCentre);

    // Between recomputations the cached wish comes back even when the group changed.
    SOActor* b = Swarmer(300.0f, 200.0f, 0.5f);
    swarm->members.Add(ActorHandle(b));
    Vector3 cached = swarm->GetSteering(a);
    EXPECT_FLOAT_EQ(cached.x, v.x);
    // Long enough for the cached wish to expire, so the next call works with the member added by
    // hand.
    stage.AdvanceClock(0.6f);
    Vector3 fresh = swarm->GetSteering(a);
    // Two aligned members: 0.25 x 2 along the heading; the centre 50 units ahead is within 60, so it pushes
    // back by 1, and cohesion pulls by 50 / 200.
    EXPECT_NEAR(fresh.x, 0.5f * cosf(0.5f) - 1.0f + 50.0f / 200.0f, 1e-4f);
}

TEST_F(GroupSteeringTest, SwarmSeparatesFromACrowdedCentre)
{
    SOActor* a = Swarmer(200.0f, 200.0f, 0.0f);
    // Faces the other way, so the two headings sum to zero and leave separation and cohesion alone
    // in the result: -1 + 0.1 = -0.9.
    SOActor* b = Swarmer(240.0f, 200.0f, 3.14159265f);
    AIBehaviorSwarm* swarm = Swarm(a);
    swarm->OnGameStart(a);
    stage.AdvanceClock(0.01f);
    swarm->Update(a, 0.0f);
    ASSERT_EQ(swarm->members.Count(), 2);
    Vector3 v = swarm->GetSteering(a);
    // Opposite headings cancel; the centre 20 units ahead pushes back by 1 and pulls by 20/200.
    EXPECT_NEAR(v.x, -1.0f + 20.0f / 200.0f, 1e-3f);
    (void)b;
}

// ---------------------------------------------------------------------------------------------------------
// Dig.

class DigTest : public BehaviorFixture
{
  protected:
    void SetUp() override
    {
        BehaviorFixture::SetUp();
        // Starts from the services the base fixture installed and replaces three of them, so the
        // rest keep working.
        ActorBehaviorServices s = Actors_GetBehaviorServices();
        s.getNumberOfLivingEnemies = [](void*) { return (int32_t)s_living; };
        s.reserveSpawns = [](int32_t n, bool, void*)
        {
            // Grants as much as there is room for, which may be less than was asked: with room for
            // 1, a request for 2 gets 1.
            int32_t granted = n < s_room ? n : s_room;
            s_reserved += granted;
            return granted;
        };
        s.releaseSpawns = [](int32_t n, bool, void*) { s_reserved -= n; };
        Actors_SetBehaviorServices(&s);
        // Static members outlive a single test, so they are set again before each one.
        s_living = 16;
        s_room = 10;
        s_reserved = 0;
    }
    // Leaves the actor ready to dig: the waiting time is set to end now and the clock then moves
    // slightly past it. The dig member always refers to the digger made last.
    SOActor* Digger(const char* path = "actors/behaviors/digger.xml")
    {
        SOActor* actor = Make(path, 200.0f, 200.0f, 0.3f);
        dig = Find<AIBehaviorDig>(actor, "Dig");
        EXPECT_NE(dig, nullptr);
        dig->OnGameStart(actor);
        dig->nextDigTime = (int32_t)stage.GetTime();
        stage.AdvanceClock(0.01f);
        return actor;
    }
    // Static because the service functions are plain pointers and their lambdas cannot capture the
    // fixture.
    static inline int s_living = 16;
    static inline int s_room = 10;
    static inline int s_reserved = 0;
    AIBehaviorDig* dig = nullptr;
};

TEST_F(DigTest, ADigStartsOnlyOnACrowdedStageWithRoomForTwo)
{
    struct Case
    {
        int living;
        int room;
        bool digs;
        int reservedAfter;
    };
    // 15 living enemies are one too few, and 16 are enough. In the last row just one of the two
    // places is granted; it has to be given back, which leaves 0 reserved.
    const Case cases[] = {{15, 10, false, 0}, {16, 10, true, 2}, {16, 1, false, 0}};
    for (const Case& c : cases)
    {
        s_living = c.living;
        s_room = c.room;
        s_reserved = 0;
        SOActor* actor = Digger();
        dig->Update(actor, 0.0f);
        EXPECT_EQ(dig->digging, c.digs) << c.living << " " << c.room;
        EXPECT_EQ(Queued(actor, g_commandWords.start_dig).size(), c.digs ? 1u : 0u);
        EXPECT_EQ(s_reserved, c.reservedAfter);
        // The next attempt waits a full interval.
        EXPECT_EQ(dig->nextDigTime, (int32_t)stage.GetTime() + 1000);
        stage.DeleteStageObject(actor);
    }
}

// Delivers each message of the cycle in turn: digging in, hidden underground, digging out, and
// finally the copy. Each step has to undo or continue what the previous one set.
TEST_F(DigTest, AFullCycleHidesTheDiggerAndBringsACopyUp)
{
    SOActor* actor = Digger();
    dig->Update(actor, 0.0f);
    ASSERT_TRUE(dig->digging);
    dig->OnMessage(actor, Word(g_commandWords.start_dig));
    // Being dug in is a delayed message and not an immediate state, which is what allows damage to
    // cancel it.
    StageDelayedMessage* dugIn = stage.FindDelayedCommand(actor, g_commandWords.dug_in);
    ASSERT_NE(dugIn, nullptr);
    EXPECT_NEAR((float)(dugIn->dueTime - dugIn->startTime), 500.0f, 1.0f);

    dig->OnMessage(actor, Word(g_commandWords.dug_in));
    // Underground the actor neither blocks others nor takes damage nor moves, and it is disabled.
    // Digging out has to reverse all of this.
    EXPECT_FALSE(actor->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_TRUE(actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE |
                                ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS));
    EXPECT_FALSE(actor->IsEnabled());
    ASSERT_NE(stage.FindDelayedCommand(actor, g_commandWords.start_dig_out), nullptr);

    dig->OnMessage(actor, Word(g_commandWords.start_dig_out));
    EXPECT_TRUE(actor->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_FALSE(actor->HasFlags(ACTOR_FLAG_STATIC));
    EXPECT_FALSE(actor->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
    EXPECT_TRUE(actor->IsEnabled());
    EXPECT_EQ(Queued(actor, g_commandWords.enable).size(), 1u);

    int before = CountActorsOfType("actors/behaviors/digger.xml");
    dig->OnMessage(actor, Word(g_commandWords.dug_out));
    EXPECT_EQ(CountActorsOfType("actors/behaviors/digger.xml"), before + 1);
    // New actors are appended, so the copy is the last one on the stage.
    SOActor* copy = SOActor_From(stage.GetActorByIndex(stage.GetNumberOfActors() - 1));
    ASSERT_NE(copy, nullptr);
    // The copy is turned a quarter turn from the digger's 0.3, so the two do not face the same
    // way.
    EXPECT_NEAR(copy->transform.GetWorldAngle(), 0.3f + 1.5707963f, 1e-5f);
    // The copy starts at the digging-out step, so it rises from the ground as well.
    EXPECT_EQ(Queued(copy, g_commandWords.start_dig_out).size(), 1u);
    // The two places reserved at the start are released once the copy exists.
    EXPECT_EQ(s_reserved, 0);
    EXPECT_FALSE(dig->digging);
    EXPECT_EQ(Queued(actor, g_commandWords.end_dig).size(), 1u);
}

TEST_F(DigTest, DamageWhileDiggingInCancelsAndGivesThePlacesBack)
{
    SOActor* actor = Digger();
    dig->Update(actor, 0.0f);
    dig->OnMessage(actor, Word(g_commandWords.start_dig));
    dig->OnMessage(actor, Word(g_commandWords.dealt_damage));
    EXPECT_EQ(stage.FindDelayedCommand(actor, g_commandWords.dug_in), nullptr);
    EXPECT_EQ(Queued(actor, g_commandWords.end_dig).size(), 1u);
    // The flag stays set after a cancelled dig, and the digger starts no other one below even
    // though its interval has long passed.
    EXPECT_TRUE(dig->digging);
    EXPECT_EQ(s_reserved, 0);
    dig->OnMessage(actor, Word(g_commandWords.dealt_damage));
    EXPECT_EQ(Queued(actor, g_commandWords.end_dig).size(), 2u);
    // The second hit sends another end message but releases nothing more; doing so again would
    // take the count to -2.
    EXPECT_EQ(s_reserved, 0);
    // It digs no more.
    stage.AdvanceClock(5.0f);
    dig->Update(actor, 0.0f);
    // The one message counted is the first, which is still in the queue.
    EXPECT_EQ(Queued(actor, g_commandWords.start_dig).size(), 1u);
}

// With no animation to time the digging in, nothing is scheduled and the actor never goes under.
// The reserved places must still be returned, or they would stay taken for good.
TEST_F(DigTest, WithoutADigInAnimationTheCycleStopsAndThePlacesGoBack)
{
    SOActor* actor = Digger("actors/behaviors/shallow-digger.xml");
    dig->Update(actor, 0.0f);
    ASSERT_TRUE(dig->digging);
    dig->OnMessage(actor, Word(g_commandWords.start_dig));
    EXPECT_EQ(stage.FindDelayedCommand(actor, g_commandWords.dug_in), nullptr);
    EXPECT_TRUE(dig->digging);
    EXPECT_EQ(s_reserved, 0);
}
} // namespace
