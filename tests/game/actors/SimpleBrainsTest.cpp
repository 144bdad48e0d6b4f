// The simple chaser and the furniture brains: the chaser's unnormalised pull toward player 0, its ignored
// switch and lifetime; rotating blades in step with the clock and their knock-back; invisible walls for
// creatures only; the simple walker at rest; wall cells and angle matching; registration by name.
#include <gtest/gtest.h>

#include <cmath>

#include "BrainTestSupport.h"
#include "actors/brains/ActorAIObstacle.h"
#include "actors/brains/ActorAISimpleChasePlayer.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/types/ActorFlags.h"

using namespace braintest;

namespace
{
const float kPi = 3.14159265358979f;
} // namespace

// Adds nothing to BrainFixture; it gives these tests a suite name of their own.
class SimpleBrainsTest : public BrainFixture
{
};

TEST_F(SimpleBrainsTest, TheSimpleChaserPullsTowardPlayerZeroWhateverItsSwitch)
{
    SOActor* chaser = Monster(100, 100);
    ActorAISimpleChasePlayer brain;
    brain.Reset();
    ActorInput input;
    // The values are not zero, so a brain that cleared the input when there is no player would be
    // noticed.
    input.movement = Vector3{0.25f, 0.5f, 0};
    brain.OnThink(chaser, &input, 0.1f, 1.0f);
    EXPECT_EQ(input.movement.x, 0.25f) << "no player: the input keeps what it held";
    EXPECT_EQ(input.movement.y, 0.5f);

    // From (100, 100) to (400, 500) the difference is (300, 400), which is what the movement must
    // become. A normalised pull would be (0.6, 0.8).
    Hero(400, 500);
    brain.OnMessage(chaser, Word(g_commandWords.disable));
    EXPECT_FALSE(brain.enabled);
    // A lifetime of 1 and a clock moved on by a second would give a lifetime check something to
    // act on. The queue is emptied just before OnThink, so the count of 0 speaks for that call
    // alone.
    chaser->keyValues.SetInteger("time_to_live", 1);
    stage.AdvanceClock(1.0f);
    chaser->messages.Empty();
    brain.OnThink(chaser, &input, 0.1f, 1.0f);
    EXPECT_EQ(input.movement.x, 300.0f) << "unnormalised, and the switch is not consulted";
    EXPECT_EQ(input.movement.y, 400.0f);
    EXPECT_EQ(chaser->GetNumberOfQueuedMessages(), 0) << "no lifetime check";

    // Game start only wakes the actor: no difficulty perk.
    rules.AddPerk(0, "DIFFICULTY_PERK");
    // Put to sleep first, so that being awake afterwards can be credited to OnGameStart.
    chaser->SetAwake(0);
    brain.OnGameStart(chaser);
    EXPECT_TRUE(chaser->IsAwake());
    EXPECT_EQ(chaser->GetNumberOfQueuedMessages(), 0);
    EXPECT_TRUE(brain.IsAlwaysActive());
    ActorAI* clone = brain.Clone();
    EXPECT_NE(dynamic_cast<ActorAISimpleChasePlayer*>(clone), nullptr);
    // The disable message above switched the brain off, and the clone has to copy that state
    // instead of starting enabled.
    EXPECT_FALSE(static_cast<QrvActorAI*>(clone)->enabled);
    delete clone;
}

TEST_F(SimpleBrainsTest, RotatingObstaclesTurnWithTheClockAndThrowActorsBack)
{
    // The argument is in milliseconds, and the values fit one turn per 3000 of them: 750 is a
    // quarter turn, and 3750 is a whole turn and the same quarter.
    EXPECT_FLOAT_EQ(ActorAIRotatingObstacle::AngleAt(750), kPi / 2.0f);
    EXPECT_FLOAT_EQ(ActorAIRotatingObstacle::AngleAt(3750), kPi / 2.0f);
    EXPECT_EQ(ActorAIRotatingObstacle::AngleAt(0), 0.0f);
    ActorAIRotatingObstacle blades;
    SOActor* a = Wall(100, 100);
    SOActor* b = Wall(300, 100);
    stage.AdvanceClock(0.75f);
    // The time step passed is 0, so the turn can come only from the stage clock, here the 750 ms
    // of the case above. One brain object turns both walls, and they must end at exactly the same
    // angle.
    blades.OnThink(a, &a->input, 0.0f, 1.0f);
    blades.OnThink(b, &b->input, 0.0f, 1.0f);
    EXPECT_NEAR(a->transform.angles.z, kPi / 2.0f, 1e-3f);
    EXPECT_EQ(a->transform.angles.z, b->transform.angles.z);
    EXPECT_EQ(a->transform.position.x, 100.0f);

    SOActor* runner = Hero(40, 100);
    ActorContact contact;
    contact.actor = runner;
    contact.other = a;
    contact.normal = Vector3{1, 0, 0};
    blades.OnCollision(a, &contact);
    // The runner stands on the smaller x side and the normal points along +x, so it is thrown
    // against the normal, away from the blades.
    EXPECT_EQ(runner->velocity.x, -1000.0f);
}

TEST_F(SimpleBrainsTest, InvisibleWallsStopOnlyCreatures)
{
    ActorAIObstacleInvisibleWall wall;
    SOActor* creature = Monster(100, 100);
    SOActor* crate = Wall(200, 200);
    // The wall's own actor may be null, since the answer rests on the other one; a null other
    // actor is not stopped.
    EXPECT_TRUE(wall.CollidesWith(nullptr, creature));
    EXPECT_FALSE(wall.CollidesWith(nullptr, crate));
    EXPECT_FALSE(wall.CollidesWith(nullptr, nullptr));
}

TEST_F(SimpleBrainsTest, TheSimpleWalkerRestsWithoutTargetOrNeighbours)
{
    ActorAISimple walker;
    SOActor* actor = Hero(240, 240);
    walker.SetupActor(actor, 1.0f);
    EXPECT_TRUE(actor->HasFlags(ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE |
                                ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES | ACTOR_FLAG_STAYS_ON_GROUND));
    // Set to ones so that the zeros below show the walker writing a rest, not just leaving the
    // input alone.
    actor->input.movement = Vector3{1, 1, 1};
    walker.OnThink(actor, &actor->input, 0.1f, 1.0f);
    EXPECT_EQ(actor->input.movement.x, 0.0f);
    EXPECT_EQ(actor->input.movement.y, 0.0f);
    EXPECT_EQ(actor->input.movement.z, 0.0f);

    // A hostile combatant within the aggro radius: half a unit toward it.
    Monster(440, 240);
    walker.OnThink(actor, &actor->input, 0.1f, 1.0f);
    // The monster is 200 units away along x, yet the result is 0.5, so the direction is normalised
    // and then halved; distance does not scale it.
    EXPECT_NEAR(actor->input.movement.x, 0.5f, 1e-5f);
    EXPECT_NEAR(actor->input.movement.y, 0.0f, 1e-5f);
}

TEST_F(SimpleBrainsTest, WallCellsAndAngleMatching)
{
    // The cell is the nearest multiple of the cell size, so 89.5 / 60 = 1.49 gives 1 and 29.5 / 60
    // = 0.49 gives 0. At the tie of -30 / 60 = -0.5 the result is 0, not -1.
    struct Case
    {
        float world;
        int cell;
    } cases[] = {{-89.5f, -1}, {89.5f, 1}, {29.5f, 0}, {-30.0f, 0}, {120.0f, 2}, {-120.0f, -2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ActorAIWall::CellOf(c.world, 60), c.cell) << c.world;
    }
    // Angles match when they differ by whole turns: kPi and -kPi are one turn apart. A difference
    // of 0.02 radians is already too much.
    EXPECT_TRUE(ActorAIWall::AnglesMatch(kPi, -kPi));
    EXPECT_TRUE(ActorAIWall::AnglesMatch(kPi / 2.0f, kPi / 2.0f + 2.0f * kPi));
    EXPECT_FALSE(ActorAIWall::AnglesMatch(0.0f, 0.02f));

    // A wall type outside every tileset: reported, no caps.
    ActorMessages messages;
    ActorAIWall wall;
    SOActor* piece = Wall(120, 120);
    wall.SetupActor(piece, 1.0f);
    EXPECT_TRUE(piece->HasFlags(ACTOR_FLAG_WALL | ACTOR_FLAG_STAYS_ON_GROUND));
    // Counted before OnDeath, so that a cap put on the stage would show as a difference.
    int before = stage.GetNumberOfActors();
    wall.OnDeath(piece);
    EXPECT_TRUE(
        messages.Has("Actor type 'actors/ai/wall.xml' is not associated with any wall tile assembler.", 1))
        << messages.All();
    EXPECT_EQ(stage.GetNumberOfActors(), before);
}

// Checks two ways to a brain: made directly by the factory, where the test owns and deletes the
// object, and registered by name in the global registry.
TEST_F(SimpleBrainsTest, TheFurnitureBrainsRegisterByName)
{
    const char* names[] = {"Obstacle", "ObstacleInvisibleWall", "RotatingObstacle", "Wall", "Simple"};
    for (const char* name : names)
    {
        ActorAI* made = ActorAI_CreateObstacleFrameworkAI(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->name.CStr(), name);
        EXPECT_TRUE(made->IsShareable()) << "one object serves every actor of a type";
        ActorAI* clone = made->Clone();
        EXPECT_STREQ(clone->name.CStr(), name);
        delete clone;
        delete made;
        // The global registry already holds other brains, so the growth is checked and not the
        // total. It is exactly one only if the name was not registered before.
        int count = ActorAIRegistry::Global().GetCount();
        Actors_RegisterActorAI(name);
        EXPECT_EQ(ActorAIRegistry::Global().GetCount(), count + 1) << name;
    }
    EXPECT_EQ(ActorAI_CreateObstacleFrameworkAI("Walls"), nullptr);
    EXPECT_EQ(ActorAI_CreateObstacleFrameworkAI(nullptr), nullptr);
    // These names are not registered in this test's body, so they have to be in the global
    // registries by the time it starts.
    EXPECT_NE(ActorAIRegistry::Global().Find("SimpleChasePlayer"), nullptr);
    EXPECT_NE(ActorAIRegistry::Global().Find("Monster"), nullptr);
    EXPECT_NE(AIBehaviorRegistry::Global().Find("ChaseTarget"), nullptr);
    // Compared as whole values, so a behaviour that gains or loses a flag bit fails here.
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("ChaseTarget")->flags, 3u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("Swing")->flags, 0u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("ChargeAttack")->flags, 3u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("SeekEnemies")->flags, 2u);
}
