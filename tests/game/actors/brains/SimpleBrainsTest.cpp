// The simple chaser and the furniture brains: the chaser's unnormalised pull toward player 0, its ignored
// switch and lifetime; rotating blades in step with the clock and their knock-back; invisible walls for
// creatures only; the simple walker at rest; wall cells and angle matching; registration by name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../BrainTestSupport.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/brains/ActorAIObstacle.h"
#include "actors/brains/ActorAISimpleChasePlayer.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/render/ActorRendererModel.h"
#include "actors/render/ActorWorldHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/ActorFlags.h"
#include "cv/DataManager.h"
#include "world/StageRenderer.h"
#include "world/Tileset.h"

using namespace braintest;

namespace
{
const float kPi = 3.14159265358979f;
} // namespace

// Adds nothing to BrainFixture. It gives these tests their suite name and WallCapsTest a base
// whose SetUp and TearDown it extends.
class SimpleBrainsTest : public BrainFixture
{
};

TEST_F(SimpleBrainsTest, TheSimpleChaserPullsTowardPlayerZeroWhateverItsSwitch)
{
    SOActor* chaser = Monster(100, 100);
    ActorAISimpleChasePlayer brain;
    brain.Reset();
    ActorInput input;
    // The two values are distinct and non-zero, so a brain that cleared or overwrote the input
    // without a player would be noticed.
    input.movement = Vector3{0.25f, 0.5f, 0};
    brain.OnThink(chaser, &input, 0.1f, 1.0f);
    EXPECT_EQ(input.movement.x, 0.25f) << "no player: the input keeps what it held";
    EXPECT_EQ(input.movement.y, 0.5f);

    // The offset from (100, 100) to (400, 500) is (300, 400), with length 500. A normalised pull
    // would be (0.6, 0.8), so the exact values checked below can only be the raw offset.
    Hero(400, 500);
    brain.OnMessage(chaser, Word(g_commandWords.disable));
    EXPECT_FALSE(brain.enabled);
    // A lifetime is set and the clock moved on before the queue is emptied, so a message counted
    // after OnThink could only come from that call.
    chaser->keyValues.SetInteger("time_to_live", 1);
    stage.AdvanceClock(1.0f);
    chaser->messages.Empty();
    brain.OnThink(chaser, &input, 0.1f, 1.0f);
    EXPECT_EQ(input.movement.x, 300.0f) << "unnormalised, and the switch is not consulted";
    EXPECT_EQ(input.movement.y, 400.0f);
    EXPECT_EQ(chaser->GetNumberOfQueuedMessages(), 0) << "no lifetime check";

    // Game start only wakes the actor: no difficulty perk.
    rules.AddPerk(0, "DIFFICULTY_PERK");
    // The actor is put to sleep first, so that being awake afterwards is the work of OnGameStart.
    // The queue is still empty from before, which shows that the perk in the rules caused no
    // message.
    chaser->SetAwake(0);
    brain.OnGameStart(chaser);
    EXPECT_TRUE(chaser->IsAwake());
    EXPECT_EQ(chaser->GetNumberOfQueuedMessages(), 0);
    EXPECT_TRUE(brain.IsAlwaysActive());
    // The clone is a separate object that the caller deletes. It copies the state of the brain as
    // well as its type: the source was disabled above, so the clone is disabled too.
    ActorAI* clone = brain.Clone();
    EXPECT_NE(dynamic_cast<ActorAISimpleChasePlayer*>(clone), nullptr);
    EXPECT_FALSE(static_cast<GameActorAI*>(clone)->enabled);
    delete clone;
}

TEST_F(SimpleBrainsTest, RotatingObstaclesTurnWithTheClockAndThrowActorsBack)
{
    // A quarter turn at 750 ms means a full turn takes 3000 ms, so 3750 ms is one whole turn plus
    // 750 and must wrap to the same angle.
    EXPECT_FLOAT_EQ(ActorAIRotatingObstacle::AngleAt(750), kPi / 2.0f);
    EXPECT_FLOAT_EQ(ActorAIRotatingObstacle::AngleAt(3750), kPi / 2.0f);
    EXPECT_EQ(ActorAIRotatingObstacle::AngleAt(0), 0.0f);
    ActorAIRotatingObstacle blades;
    SOActor* a = Wall(100, 100);
    SOActor* b = Wall(300, 100);
    // The clock moves 750 ms while both thinks get a step of 0, so the angle can come only from
    // the clock. That is why two actors sharing one brain end up with exactly equal angles:
    // nothing is accumulated per actor.
    stage.AdvanceClock(0.75f);
    blades.OnThink(a, &a->input, 0.0f, 1.0f);
    blades.OnThink(b, &b->input, 0.0f, 1.0f);
    EXPECT_NEAR(a->transform.angles.z, kPi / 2.0f, 1e-3f);
    EXPECT_EQ(a->transform.angles.z, b->transform.angles.z);
    EXPECT_EQ(a->transform.position.x, 100.0f);

    // The runner stands to the left of the blades and the normal points along +x, from runner to
    // blades. The throw goes against the normal, so the expected velocity is -1000 on x, away from
    // the blades.
    SOActor* runner = Hero(40, 100);
    ActorContact contact;
    contact.actor = runner;
    contact.other = a;
    contact.normal = Vector3{1, 0, 0};
    blades.OnCollision(a, &contact);
    EXPECT_EQ(runner->velocity.x, -1000.0f);
}

TEST_F(SimpleBrainsTest, InvisibleWallsStopOnlyCreatures)
{
    ActorAIObstacleInvisibleWall wall;
    SOActor* creature = Monster(100, 100);
    SOActor* crate = Wall(200, 200);
    // The first argument is null throughout: the answer depends on the other actor alone, and a
    // null other actor counts as no collision.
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
    // Every axis starts at 1, so the zeros below show that the walker writes a rest into the
    // input. The simple chaser differs: without a player it leaves the input as it was.
    actor->input.movement = Vector3{1, 1, 1};
    walker.OnThink(actor, &actor->input, 0.1f, 1.0f);
    EXPECT_EQ(actor->input.movement.x, 0.0f);
    EXPECT_EQ(actor->input.movement.y, 0.0f);
    EXPECT_EQ(actor->input.movement.z, 0.0f);

    // A hostile combatant within the aggro radius: half a unit toward it.
    Monster(440, 240);
    // The Monster is 200 units away along x alone, so the whole half unit falls on x and y stays
    // 0.
    walker.OnThink(actor, &actor->input, 0.1f, 1.0f);
    EXPECT_NEAR(actor->input.movement.x, 0.5f, 1e-5f);
    EXPECT_NEAR(actor->input.movement.y, 0.0f, 1e-5f);
}

TEST_F(SimpleBrainsTest, WallCellsAndAngleMatching)
{
    // With cells of 60 a coordinate goes to the nearest cell centre: 89.5 / 60 is about 1.49 and
    // gives 1, 29.5 / 60 is about 0.49 and gives 0. The tie at -30, exactly -0.5, goes up to 0 and
    // not down to -1.
    struct Case
    {
        float world;
        int cell;
    } cases[] = {{-89.5f, -1}, {89.5f, 1}, {29.5f, 0}, {-30.0f, 0}, {120.0f, 2}, {-120.0f, -2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ActorAIWall::CellOf(c.world, 60), c.cell) << c.world;
    }
    // Angles are compared modulo a full turn: pi and -pi are 2 pi apart and match. The last case
    // bounds the tolerance, since a difference of 0.02 must already count as different.
    EXPECT_TRUE(ActorAIWall::AnglesMatch(kPi, -kPi));
    EXPECT_TRUE(ActorAIWall::AnglesMatch(kPi / 2.0f, kPi / 2.0f + 2.0f * kPi));
    EXPECT_FALSE(ActorAIWall::AnglesMatch(0.0f, 0.02f));

    // A wall type outside every tileset: reported, no caps.
    ActorMessages messages;
    ActorAIWall wall;
    SOActor* piece = Wall(120, 120);
    wall.SetupActor(piece, 1.0f);
    EXPECT_TRUE(piece->HasFlags(ACTOR_FLAG_WALL | ACTOR_FLAG_STAYS_ON_GROUND));
    // The count is taken after the piece exists, so an unchanged count after OnDeath means that no
    // cap was spawned.
    int before = stage.GetNumberOfActors();
    wall.OnDeath(piece);
    EXPECT_TRUE(
        messages.Has("Actor type 'actors/ai/wall.xml' is not associated with any wall tile assembler.", 1))
        << messages.All();
    EXPECT_EQ(stage.GetNumberOfActors(), before);
}

TEST_F(SimpleBrainsTest, TheFurnitureBrainsRegisterByName)
{
    const char* names[] = {"Obstacle", "ObstacleInvisibleWall", "RotatingObstacle", "Wall", "Simple"};
    for (const char* name : names)
    {
        // Each call hands back an object the caller must delete, and so does Clone. The null check
        // is an ASSERT because the lines after it dereference the result.
        ActorAI* made = Actors_CreateBrain(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->name.CStr(), name);
        EXPECT_TRUE(made->IsShareable()) << "one object serves every actor of a type";
        ActorAI* clone = made->Clone();
        EXPECT_STREQ(clone->name.CStr(), name);
        delete clone;
        delete made;
    }
    // The framework's registration step brings every one of them in.
    ActorAIRegistry framework;
    // The registry is a local one, separate from the global, so the names found in it can have
    // come only from this call.
    Actors_RegisterBrains(&framework, ActorClassStage::Framework);
    for (const char* name : names)
    {
        EXPECT_TRUE(framework.Has(name)) << name;
    }
    // The lookup needs the exact name: "Walls" does not fall back to "Wall", and both an unknown
    // and a null name give null.
    EXPECT_EQ(Actors_CreateBrain("Walls"), nullptr);
    EXPECT_EQ(Actors_CreateBrain(nullptr), nullptr);
    EXPECT_NE(ActorAIRegistry::Global().Find("SimpleChasePlayer"), nullptr);
    EXPECT_NE(ActorAIRegistry::Global().Find("Monster"), nullptr);
    EXPECT_NE(AIBehaviorRegistry::Global().Find("ChaseTarget"), nullptr);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("ChaseTarget")->flags, 3u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("Swing")->flags, 0u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("ChargeAttack")->flags, 3u);
    EXPECT_EQ(AIBehaviorRegistry::Global().Find("SeekEnemies")->flags, 2u);
}

// A tileset whose tiles are the test walls and whose destroyed caps are the test caps.
class WallCapsTest : public SimpleBrainsTest
{
  protected:
    // Builds the chain that ties a wall piece to its caps: a manager entry holds the assembler,
    // whose database names the wall type as a tile output and whose list holds the cap type. The
    // base SetUp has to run first, before any type is loaded.
    void SetUp() override
    {
        SimpleBrainsTest::SetUp();
        wallType = Load("actors/ai/wall.xml");
        capType = Load("actors/ai/cap.xml");
        DMDatabase* database = DataManager::GetFrameworkInstance()->CreateDatabase("tileset-walls-test");
        DMArray* tiles = database->CreateArray("TILES");
        // The output must be the same path as the type loaded above. A wall type that no tileset
        // lists gets the "not associated" report and no caps.
        tiles->SetNodeValue("piece", "output", "actors/ai/wall.xml");
        assembler = new WallTileAssembler("walls-test");
        assembler->database = database;
        assembler->category = "test";
        // This matches the factor of 60 in Piece and CapsAt, so a whole column and row there is
        // one cell here.
        assembler->tileSize = 60;
        assembler->destroyedCaps.Add(capType);
        TilesetManager::Entry* entry = new TilesetManager::Entry();
        entry->id = "walls-test";
        entry->assembler = assembler;
        TilesetManager::Get().entries.Add(entry);
        WallTile_GetAllDestroyedCaps().Add(capType);
    }
    // The tileset manager and the cap list are global and outlive the fixture, so they are emptied
    // here. Left filled, they would still list these types in later tests, including the one that
    // expects the wall type to belong to no tileset.
    void TearDown() override
    {
        TilesetManager::Get().Free();
        WallTile_GetAllDestroyedCaps().Empty();
        SimpleBrainsTest::TearDown();
    }
    SOActor* Piece(int column, int row) { return Wall(column * 60.0f, row * 60.0f); }
    // Scans the whole stage for actors of the cap type exactly at the centre of the cell. The
    // exact comparison works because small multiples of 60 have no rounding in a float; a cap
    // placed even slightly off centre would not be found.
    std::vector<SOActor*> CapsAt(int column, int row)
    {
        std::vector<SOActor*> caps;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (actor != nullptr && actor->GetActorType() == capType &&
                actor->transform.worldPosition.x == column * 60.0f &&
                actor->transform.worldPosition.y == row * 60.0f)
            {
                caps.push_back(actor);
            }
        }
        return caps;
    }

    ActorType* wallType = nullptr;
    ActorType* capType = nullptr;
    WallTileAssembler* assembler = nullptr;
};

TEST_F(WallCapsTest, ADestroyedPieceLeavesCapsFacingItsLiveNeighboursWhichTakeThemAlong)
{
    ActorAIWall wall;
    // The neighbours lie around the piece at (120, 120): east at (180, 120), south at (120, 60)
    // because y grows northward, and the hidden one to the west at (60, 120). The north side is
    // left empty.
    SOActor* piece = Piece(2, 2);
    SOActor* east = Piece(3, 2);
    SOActor* south = Piece(2, 1);
    SOActor* hidden = Piece(1, 2);
    hidden->SetFlags(hidden->GetFlags() | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR);
    piece->properties.hitPoints = 0.0f;
    wall.OnDeath(piece);
    std::vector<SOActor*> caps = CapsAt(2, 2);
    ASSERT_EQ(caps.size(), 2u) << "east and south; the hidden one gets none";
    for (SOActor* cap : caps)
    {
        EXPECT_EQ(cap->GetHitPoints(), 0.0f);
        EXPECT_TRUE(cap->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_PERMANENT));
        float angle = WrapAngle(cap->transform.GetWorldAngle());
        // A cap's angle tells which neighbour it faces: -pi/2 is east and half a turn is south.
        // Half a turn may come out of WrapAngle as pi or -pi, hence the absolute value. The owner
        // must agree with the angle.
        if (fabsf(angle + kPi / 2.0f) < 0.01f)
        {
            EXPECT_EQ(cap->owner.Get(), east);
        }
        else
        {
            EXPECT_NEAR(fabsf(angle), kPi, 0.01f);
            EXPECT_EQ(cap->owner.Get(), south);
        }
    }
    // The east neighbour goes next: the cap that faced it goes with it.
    stage.DeleteStageObject(piece);
    east->properties.hitPoints = 0.0f;
    wall.OnDeath(east);
    // The owner link decides which cap is taken along: the one owned by the east piece goes, while
    // the one owned by the south piece stays in the same cell.
    caps = CapsAt(2, 2);
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0]->owner.Get(), south);
    // A cap is never capped itself.
    int before = stage.GetNumberOfActors();
    // The south piece still stands next to this cell, so the unchanged count is not for want of a
    // live neighbour.
    wall.OnDeath(caps[0]);
    EXPECT_EQ(stage.GetNumberOfActors(), before);
}

// A cap left by a destroyed piece is a static model like the level's others: it joins the combined models as
// it is made and leaves them when its neighbour takes it along. A wall cap still capping a standing wall
// stays out; one whose wall is gone goes in.
TEST_F(WallCapsTest, ACapMadeDuringPlayIsFiledIntoTheCombinedModels)
{
    Actors_InstallWorldHooks();
    ActorType* modelCap = Load("actors/test/bad-renderer.xml");
    ASSERT_NE(modelCap->model, nullptr);
    // The flag is set on the type because the brain creates the cap, leaving the test no chance to
    // set it on the actor beforehand.
    modelCap->properties.flags |= ACTOR_FLAG_STATIC;
    ActorRendererModel modelRenderer("Model");
    ActorRenderer* typeRenderer = modelCap->renderer;
    // The type borrows a renderer that lives on this function's stack. The original pointer is
    // kept and put back at the end, because the type would otherwise point at a dead object.
    modelCap->renderer = &modelRenderer;
    // The usual cap is taken out of the assembler, so the model cap is the only one left to be
    // chosen.
    assembler->destroyedCaps.Empty();
    assembler->destroyedCaps.Add(modelCap);
    WallTile_GetAllDestroyedCaps().Add(modelCap);
    ActorAIWall wall;
    SOActor* piece = Piece(2, 2);
    SOActor* east = Piece(3, 2);
    piece->properties.hitPoints = 0.0f;
    wall.OnDeath(piece);
    SOActor* cap = nullptr;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor != nullptr && actor->GetActorType() == modelCap)
        {
            cap = actor;
        }
    }
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(cap->modelInstance.model, nullptr);
    // The group is remembered separately because the cap itself is gone when the group's count is
    // read again below.
    CombinedModel* group = cap->modelInstance.combinedModel;
    ASSERT_NE(group, nullptr) << "the new cap was not filed";
    EXPECT_EQ(group->instances.Count(), 1);
    // Its neighbour dies: the cap goes, and out of its group with it.
    stage.DeleteStageObject(piece);
    east->properties.hitPoints = 0.0f;
    wall.OnDeath(east);
    EXPECT_EQ(group->instances.Count(), 0);

    // The WALL_CAP rule, on a static model actor: filed only once the wall it carries is gone.
    SOActor* wallCap = SOActor_From(stage.CreateActor(modelCap, Vector3{600, 600, 0}, true, 0.0f));
    ASSERT_NE(wallCap, nullptr);
    wallCap->SetFlags(wallCap->GetFlags() | ACTOR_FLAG_WALL_CAP | ACTOR_FLAG_INDESTRUCTIBLE);
    // Cell (10, 10) is at (600, 600), right where the wall cap stands. The owner set next is the
    // wall that it caps.
    SOActor* capped = Piece(10, 10);
    wallCap->owner.Set(capped);
    stage.GetRenderer()->AddToCombinedModels(wallCap);
    EXPECT_EQ(wallCap->modelInstance.combinedModel, nullptr);
    stage.DeleteStageObject(capped);
    // The same call as before now succeeds. The only change is that the owner was deleted, so its
    // handle no longer leads to a standing wall.
    stage.GetRenderer()->AddToCombinedModels(wallCap);
    EXPECT_NE(wallCap->modelInstance.combinedModel, nullptr);
    stage.DeleteStageObject(wallCap);
    modelCap->renderer = typeRenderer;
}

TEST_F(SimpleBrainsTest, BrainTargetsAreKeptFoundNearbyOrBorrowedFromAFriend)
{
    SOActor* hunter = Hero(100, 100);
    // The prey will appear 100 units away, inside this radius of 150.
    hunter->properties.aggroRadius = 150.0f;
    EXPECT_EQ(ActorAI_FindTarget(hunter, 0, 0), nullptr) << "nobody around";
    SOActor* prey = Monster(200, 100);
    EXPECT_EQ(ActorAI_FindTarget(hunter, 0, 0), prey);
    // A living target is kept even beyond the aggro radius.
    stage.SetObjectPosition(prey, Vector3{450, 450, 0});
    // The prey is now (350, 350) away, about 495 units, so a new search within 150 could not find
    // it. The direction is normalised, which gives the square root of 0.5 on each axis.
    EXPECT_EQ(ActorAI_FindTarget(hunter, 0, 0), prey);
    Vector3 d = ActorAI_GetDirectionToTarget(hunter, 0);
    EXPECT_NEAR(d.x, sqrtf(0.5f), 1e-4f);
    EXPECT_NEAR(d.y, sqrtf(0.5f), 1e-4f);

    // A friend of the same type lends its target.
    SOActor* mate = Hero(110, 100);
    // With a radius of 10 the mate cannot find the prey itself. The hunter is 10 units away,
    // inside the friend radius of 30, so the target has to come from it, and it is then stored as
    // the mate's own.
    mate->properties.aggroRadius = 10.0f;
    mate->properties.friendAvoidanceRadius = 30.0f;
    EXPECT_EQ(ActorAI_FindTarget(mate, 0, 0), prey);
    EXPECT_EQ(mate->properties.target.Get<SOActor>(), prey);

    // A dying target is let go.
    prey->lifeState = ACTOR_LIFE_DYING;
    // Both other ways to a target are closed, the search by the small radius and the borrowing by
    // the mate's empty handle, so a null result shows that the dying target was dropped.
    hunter->properties.aggroRadius = 10.0f;
    mate->properties.target = ActorHandle();
    EXPECT_EQ(ActorAI_FindTarget(hunter, 0, 0), nullptr);
    EXPECT_EQ(hunter->properties.target.Get<SOActor>(), nullptr);
}

TEST_F(SimpleBrainsTest, UsableActorsShowTheBatteryCountOrReady)
{
    struct Shown
    {
        std::string text;
        int kind = 0;
    };
    // These are static because the hooks below are lambdas without captures, which can use static
    // locals but not ordinary ones.
    static Shown shown;
    static int batteries = 0;
    // Starts from the hooks already installed and replaces two, so the rest of the rules keep
    // working.
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    hooks.getCollectedBatteryCount = [](void*) { return batteries; };
    hooks.showTooltip = [](SOActor*, const char* text, int kind, float, void*)
    {
        shown.text = text;
        shown.kind = kind;
    };
    Actors_SetRulesHooks(&hooks);
    SOActor* machine = Hero(200, 200);
    ActorAIBehavioral* brain = static_cast<ActorAIBehavioral*>(machine->ai);
    brain->OnThink(machine, &machine->input, 0.1f, 1.0f);
    EXPECT_TRUE(shown.text.empty()) << "not USABLE";
    machine->tags.Set(Actors_TagIndex("USABLE"));
    batteries = 3;
    // Three batteries of the four needed are shown as a count. With the fourth the tooltip changes
    // kind, and its text is only required not to be empty.
    brain->OnThink(machine, &machine->input, 0.1f, 1.0f);
    EXPECT_EQ(shown.text, "3/4");
    EXPECT_EQ(shown.kind, 17);
    batteries = 4;
    brain->OnThink(machine, &machine->input, 0.1f, 1.0f);
    EXPECT_EQ(shown.kind, 4);
    EXPECT_FALSE(shown.text.empty());
}
