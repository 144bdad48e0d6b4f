// The behavioural brain: steering summed and clamped, disabled behaviours, facing and acceleration toward a
// seen target, the contact rules (collision damage, grenades on creatures) and the damage report.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../BrainTestSupport.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/ActorFlags.h"

using namespace braintest;

namespace
{
const float kPi = 3.14159265358979f;

// A fixed steering wish; shareable, so the actor's release leaves it to the test.
class FixedSteering : public AIBehavior
{
  public:
    // The flags tell the brain what to ask for: FLAG_STEERING for the wish, FLAG_MESSAGES for
    // OnMessage. Starts and updates come without any flag.
    FixedSteering(const Vector3& wish, uint32_t flags) : AIBehavior("Fixed", flags), wish(wish) {}
    // Takes over the wish and the flags; the counters and disableSelf begin afresh.
    AIBehavior* Clone() const override { return new FixedSteering(wish, flags); }
    void OnGameStart(SOActor*) override { ++starts; }
    void Update(SOActor* actor, float) override
    {
        ++updates;
        // Keeps the input as it was when the behaviour ran, so a test can tell whether the brain
        // had cleared it by then.
        seenMovement = actor->input.movement;
        // Switches itself off in the middle of a think, after the brain chose to update it and
        // before its steering would be added.
        if (disableSelf)
        {
            enabled = false;
        }
    }
    Vector3 GetSteering(SOActor*) override { return wish; }
    void OnMessage(SOActor*, const StageMessage&) override { ++messages; }

    Vector3 wish;
    bool disableSelf = false;
    int starts = 0;
    int updates = 0;
    int messages = 0;
    Vector3 seenMovement;
};
} // namespace

class ActorAIBehavioralTest : public BrainFixture
{
  protected:
    // The hero's brain with the given behaviours in its list.
    ActorAIBehavioral* Steered(SOActor* actor, std::vector<AIBehavior*> list)
    {
        // Drops the behaviours the hero had, so the sum comes from the test's list alone. The list
        // holds plain pointers, and the test stays the owner of what it passes in.
        actor->GetBehaviors().Empty();
        for (AIBehavior* b : list)
        {
            actor->GetBehaviors().Add(b);
        }
        return static_cast<ActorAIBehavioral*>(actor->ai);
    }
};

TEST_F(ActorAIBehavioralTest, SteeringIsSummedAndClampedToLengthOne)
{
    // A sum longer than 1 is scaled back to length 1 and keeps its direction; a shorter one is
    // left alone. {3, 4, 0} has length 5 and becomes {0.6, 0.8, 0}, while {0.5, 0.5, 0} has length
    // 0.71 and stays. Without wishes the result is zero.
    struct Case
    {
        std::vector<Vector3> wishes;
        Vector3 expected;
    } cases[] = {
        {{{1, 0, 0}, {1, 0, 0}}, {1, 0, 0}},
        {{{0.3f, 0, 0}}, {0.3f, 0, 0}},
        {{{3, 4, 0}}, {0.6f, 0.8f, 0}},
        {{{0.5f, 0, 0}, {0, 0.5f, 0}}, {0.5f, 0.5f, 0}},
        {{}, {0, 0, 0}},
    };
    SOActor* hero = Hero(100, 100);
    for (const Case& c : cases)
    {
        std::vector<FixedSteering*> owned;
        std::vector<AIBehavior*> list;
        for (const Vector3& w : c.wishes)
        {
            owned.push_back(new FixedSteering(w, AIBehavior::FLAG_STEERING));
            list.push_back(owned.back());
        }
        ActorAIBehavioral* brain = Steered(hero, list);
        // Leftover input that must not survive the think. The case with an empty list would still
        // show the 9s if the brain merely added to it.
        hero->input.movement = Vector3{9, 9, 9};
        brain->OnThink(hero, &hero->input, 0.1f, 1.0f);
        EXPECT_NEAR(hero->input.movement.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(hero->input.movement.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(hero->input.movement.z, c.expected.z, 1e-6f);
        if (!owned.empty())
        {
            EXPECT_EQ(owned[0]->seenMovement.x, 0.0f) << "the input is zeroed before the behaviours run";
        }
        for (FixedSteering* b : owned)
        {
            delete b;
        }
        // The list still holds the pointers just deleted, so it is emptied before the hero thinks
        // again or is released.
        hero->GetBehaviors().Empty();
    }
}

TEST_F(ActorAIBehavioralTest, DisabledAndSilentBehavioursAreLeftOutButStillStart)
{
    SOActor* hero = Hero(100, 100);
    // Has both flags, so being disabled is the one thing that keeps it out.
    FixedSteering off({1, 0, 0}, AIBehavior::FLAG_STEERING | AIBehavior::FLAG_MESSAGES);
    off.enabled = false;
    // Enabled but without flags: it is updated, yet neither its steering nor a message is asked of
    // it.
    FixedSteering swing({1, 0, 0}, 0);
    FixedSteering quitter({0, 1, 0}, AIBehavior::FLAG_STEERING);
    quitter.disableSelf = true;
    ActorAIBehavioral* brain = Steered(hero, {&off, &swing, &quitter});
    // The game start reaches disabled behaviours too, so one that is enabled later has been
    // started.
    brain->OnGameStart(hero);
    EXPECT_EQ(off.starts, 1);
    EXPECT_EQ(swing.starts, 1);
    brain->OnThink(hero, &hero->input, 0.1f, 1.0f);
    EXPECT_EQ(off.updates, 0);
    EXPECT_EQ(swing.updates, 1) << "a behaviour without flags is updated";
    EXPECT_EQ(quitter.updates, 1);
    // Both off and swing wish for +x, so a 0 here shows that neither was added.
    EXPECT_EQ(hero->input.movement.x, 0.0f);
    EXPECT_EQ(hero->input.movement.y, 0.0f) << "switched off by its own update: no steering";
    brain->OnMessage(hero, Word(g_commandWords.use));
    EXPECT_EQ(off.messages, 0);
    EXPECT_EQ(swing.messages, 0);
    // The three behaviours live on this function's stack while the hero lasts until the fixture's
    // teardown, so they must leave its list first.
    hero->GetBehaviors().Empty();
}

TEST_F(ActorAIBehavioralTest, ASeenTargetIsFacedBeforeTheActorRuns)
{
    SOActor* hero = Hero(100, 100);
    SOActor* monster = Monster(300, 100, kPi); // facing away from the target behind it
    ActorAIBehavioral* brain = static_cast<ActorAIBehavioral*>(monster->ai);
    Actors_SetTarget(monster, hero);
    monster->input.movement = Vector3{1, 0, 0};
    // Without line of sight: plain acceleration, facing toward the input.
    Vector3 a = brain->ComputeAcceleration(monster, &monster->input);
    EXPECT_FLOAT_EQ(a.x, 400.0f);
    brain->has_line_of_sight = true;
    monster->transform.angles.z = 0.0f; // the target straight behind
    a = brain->ComputeAcceleration(monster, &monster->input);
    EXPECT_EQ(a.x, 0.0f) << "120 degrees or more off: no acceleration";
    monster->transform.angles.z = kPi; // facing the target
    // The input leads away from the target and the acceleration is still full: with a target in
    // sight, what counts is how well the monster faces it.
    a = brain->ComputeAcceleration(monster, &monster->input);
    EXPECT_FLOAT_EQ(a.x, 400.0f);
    // The factor falls as 1 - sin(0.75 * angle). 60 degrees gives 1 - sin(45) = 0.29, and 120
    // degrees gives 1 - sin(90) = 0, where acceleration ends.
    EXPECT_NEAR(ActorAIBehavioral::ComputeFacingAccelerationFactor(kPi / 3.0f), 1.0f - sinf(kPi / 4.0f),
                1e-6f);

    // Turning: up to three times as fast when the goal is behind; the goal is the target, not the input.
    monster->transform.angles.z = 0.0f;
    // The angle was written directly, so the world matrix is brought up to date before the turn is
    // computed.
    monster->transform.UpdateWorldMatrix();
    brain->UpdateFacing(monster, &monster->input, 0.01f);
    // The target lies along -x, half a turn away, which WrapAngle gives as -pi.
    EXPECT_NEAR(WrapAngle(brain->desired_angle), -kPi, 1e-5f);
    // 6 rad/s for 0.01 s, tripled, makes 0.18 rad. The absolute value is taken because both ways
    // round are equally long for half a turn.
    EXPECT_NEAR(fabsf(monster->transform.angles.z), 6.0f * 0.01f * 3.0f, 1e-3f);
    // A goal within one step is reached, to the resolution of the 16-bit angle units.
    EXPECT_NEAR(ActorAIBehavioral::TurnTowards(0.0f, 0.01f, 6.0f, 1.0f), 0.01f, 2.0f * kPi / 65536.0f);
}

TEST_F(ActorAIBehavioralTest, HardCollisionsHurtTheMoverButNeverAPlayer)
{
    struct Case
    {
        float speed;
        float expected;
    } cases[] = {{300.0f, (300.0f - 220.0f) * 10.0f / 220.0f}, {210.0f, 0.0f}, {220.0f, 0.0f}};
    // For a top speed of 200 the limit is 220, and the damage is 10 times the excess over the
    // limit, divided by the limit: 80 * 10 / 220 = 3.64 at speed 300. Exactly at the limit it is
    // 0.
    for (const Case& c : cases)
    {
        EXPECT_NEAR(ActorAIBehavioral::ComputeCollisionDamage(c.speed, 200.0f, 1.0f), c.expected, 1e-4f);
    }
    // A top speed of 50 still has the limit of 100: (150 - 100) * 10 / 100 = 5, doubled by the
    // multiplier to 10.
    EXPECT_NEAR(ActorAIBehavioral::ComputeCollisionDamage(150.0f, 50.0f, 2.0f), 10.0f, 1e-4f)
        << "the limit is at least 100; the touched actor's multiplier scales it";

    SOActor* monster = Monster(100, 100);
    SOActor* wall = Wall(160, 100);
    monster->velocity = Vector3{300, 0, 0};
    // The contact is filled in by hand and passed to the brain directly, without any collision
    // step. Here actor is the one that moves and other is what it ran into.
    ActorContact contact;
    contact.actor = monster;
    contact.other = wall;
    monster->ai->OnCollision(monster, &contact);
    EXPECT_NEAR(monster->GetHitPoints(), 100.0f - 80.0f * 10.0f / 220.0f, 1e-3f);
    EXPECT_EQ(monster->lastDamage.type, DAMAGE_TYPE_MISC);

    SOActor* hero = Hero(300, 300);
    hero->velocity = Vector3{1000, 0, 0};
    // The contact still names the wall as the other side. At a limit of 220 a speed of 1000 would
    // cost about 35 hit points, so an unchanged 100 isn't a matter of rounding.
    contact.actor = hero;
    hero->ai->OnCollision(hero, &contact);
    EXPECT_EQ(hero->GetHitPoints(), 100.0f);
}

TEST_F(ActorAIBehavioralTest, AGrenadeOnACreatureLosesItsHorizontalSpeedAndPassesThrough)
{
    SOActor* grenade = Hero(100, 100);
    // The tag is what makes this actor count as a grenade; its body is an ordinary hero.
    grenade->tags.Set(Actors_TagIndex("GRENADE"));
    SOActor* monster = Monster(130, 100);
    grenade->velocity = Vector3{200, -100, 50};
    ActorContact contact;
    contact.actor = grenade;
    contact.other = monster;
    // It is the touched creature's brain that gets the contact, and it changes the grenade, not
    // its own actor.
    monster->ai->OnCollision(monster, &contact);
    // x and y keep a tenth of their speed and z is untouched, so the grenade drops almost where it
    // hit.
    EXPECT_NEAR(grenade->velocity.x, 20.0f, 1e-4f);
    EXPECT_NEAR(grenade->velocity.y, -10.0f, 1e-4f);
    EXPECT_EQ(grenade->velocity.z, 50.0f);
    // Without the solid flag it no longer bumps into the creature and passes on.
    EXPECT_FALSE(grenade->HasFlags(ACTOR_FLAG_SOLID));
    EXPECT_EQ(grenade->GetHitPoints(), 100.0f);
}

TEST_F(ActorAIBehavioralTest, DamageIsReportedWithItsTypeName)
{
    SOActor* monster = Monster(100, 100);
    // The last two types have no name. Their text is empty, but the number still travels in the
    // message's parameter.
    struct Case
    {
        int32_t type;
        const char* text;
    } cases[] = {
        {DAMAGE_TYPE_FIRE, "FIRE"}, {DAMAGE_TYPE_SELF_DESTRUCT, "SELF_DESTRUCT"}, {11, ""}, {-1, ""}};
    for (const Case& c : cases)
    {
        // Clears the report of the previous case, so that the first message is the one just sent.
        monster->messages.Empty();
        ActorDamage damage;
        damage.type = c.type;
        damage.amount = 0.0f;
        damage.target = ActorHandle(monster);
        monster->ai->OnDealtDamage(&damage);
        ASSERT_EQ(monster->GetNumberOfQueuedMessages(), 1);
        const StageMessage& m = monster->messages[0];
        EXPECT_EQ(m.command, g_commandWords.dealt_damage);
        EXPECT_STREQ(m.text.CStr(), c.text);
        EXPECT_EQ(m.parameter, c.type);
        EXPECT_EQ(m.amount, 0.0f) << "sent even for no damage";
    }
}
