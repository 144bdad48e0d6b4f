// The survival level played end to end on the game's own content: the layers wired as the program wires
// them, the level started as the campaign starts it and run frame by frame through the stage game, with a
// scripted player who moves, aims at the nearest monster and fires.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "../../../content/ContentTestSupport.h"
#include "actors/brains/Player.h"
#include "actors/types/ActorFlags.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/ActorStageServices.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorStageGameHooks.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelManager.h"
#include "content/ModelShaderEffects.h"
#include "cv/ShaderEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/LootManager.h"
#include "rules/modes/PerkWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/ProgressHooks.h"
#include "screens/level/Hud.h"
#include "screens/level/HudInstall.h"
#include "screens/level/TargetPointers.h"
#include "screens/level/TooltipManager.h"
#include "world/GroundGrid.h"
#include "world/Pathfinding.h"
#include "world/StageParticles.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawingServices.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"

using namespace contenttest;

namespace
{
// Distance on the ground plane.
float Distance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool IsMonster(const SOActor* actor)
{
    return actor != nullptr && actor->type != nullptr &&
           strstr(actor->type->name.CStr(), "monsters/") != nullptr;
}

bool IsProjectile(const SOActor* actor)
{
    return actor != nullptr && actor->type != nullptr &&
           strstr(actor->type->name.CStr(), "projectiles/") != nullptr;
}

SOActor* Hero()
{
    return GameDirector::Get().GetPlayerActor(0, false);
}

// The nearest living monster to the hero, null when none.
SOActor* NearestMonster()
{
    Stage* stage = GetCurrentStage();
    SOActor* hero = Hero();
    SOActor* best = nullptr;
    float bestDistance = 1e30f;
    for (int i = 0; stage != nullptr && hero != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (!IsMonster(actor) || !actor->IsAlive())
        {
            continue;
        }
        float distance = Distance(actor->transform.worldPosition, hero->transform.worldPosition);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = actor;
        }
    }
    return best;
}

struct Script
{
    int frame = 0;
};

Script& Input()
{
    static Script script;
    return script;
}

// Walks a slow square for the first seconds, then stands; aims at the nearest monster and fires at it.
void InstallScriptedInput()
{
    PlayerInputServices input;
    input.getMoveDirection = [](int32_t player, float* x, float* y, void*)
    {
        *x = 0.0f;
        *y = 0.0f;
        int frame = Input().frame;
        if (player == 0 && frame < 240)
        {
            int side = (frame / 60) % 4;
            *x = side == 0 ? 1.0f : side == 2 ? -1.0f : 0.0f;
            *y = side == 1 ? 1.0f : side == 3 ? -1.0f : 0.0f;
        }
        else if (SOActor* target = player == 0 ? NearestMonster() : nullptr)
        {
            // A nudge toward the target keeps the hero close enough for his shots to land.
            const Vector3& to = target->transform.worldPosition;
            const Vector3& from = Hero()->transform.worldPosition;
            float length = Distance(to, from);
            *x = length > 0.0f ? 0.05f * (to.x - from.x) / length : 0.0f;
            *y = length > 0.0f ? 0.05f * (to.y - from.y) / length : 0.0f;
        }
    };
    input.getAimDirection = [](int32_t player, float* x, float* y, void*)
    {
        SOActor* target = player == 0 ? NearestMonster() : nullptr;
        SOActor* hero = Hero();
        if (target == nullptr || hero == nullptr)
        {
            *x = 0.0f;
            *y = 0.0f;
            return false;
        }
        const Vector3& to = target->transform.worldPosition;
        const Vector3& from = hero->transform.worldPosition;
        float length = Distance(to, from);
        *x = length > 0.0f ? (to.x - from.x) / length : 1.0f;
        *y = length > 0.0f ? (to.y - from.y) / length : 0.0f;
        return true;
    };
    input.getPlayerScheme = [](int32_t, void*) { return (int32_t)PLAYER_SCHEME_GAMEPAD; };
    input.isActionPressed = [](int32_t player, int32_t action, void*)
    { return player == 0 && action == PLAYER_ACTION_FIRE && NearestMonster() != nullptr; };
    Actors_SetPlayerInputServices(&input);
}

class LevelStageServices : public GroundGridStageServices<StageLightingServices<SpatialDatabaseStageServices>>
{
};

class LevelRunTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        // The unlock rules installed below would lock the loot of later tests in the process.
        savedPlayerServices = Actors_GetPlayerServices();
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        Input() = Script();
        // As the program wires the layers (its script managers aside).
        World_InstallFrameworkHooks();
        World_InstallStageGameHooks();
        SetStageServices(&services);
        Actors_InstallFrameworkHooks();
        Actors_InstallStageGameHooks();
        Rules_InstallProgressHooks();
        Rules_InstallDirector();
        Rules_InstallPerks();
        Hud_InstallGameHooks();
        InstallScriptedInput();

        FillActorRegistries();
        // As the framework's start-up: its command word ids and engine settings.
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        GroundTileType::LoadGroundTileTypes();
        MakeStage();
        TilesetManager::Get().LoadTilesets();
        GameDirector::Get().Initialize();
        GameDirector::Get().PreloadResources();
    }

    void TearDown() override
    {
        if (stageReady)
        {
            GameDirector::Get().Clear();
            // Tooltips and target pointers name actors of this fixture's pool, which goes with it.
            TooltipManager::Get().Clear();
            TargetPointers::Get().Clear();
            // The run's databases go with the fixture: nothing may keep pointing at them.
            MusicManager::Get().Reset();
            MetaGame::Get().Clear();
            // A lost level saves the profiles: their databases go with this fixture too.
            ProfileManager::Get().Shutdown();
            // The framework's stage release does this for the stages it makes.
            Stage_ReleasePathfinding(&stage);
            Stage_ReleaseParticleSystem(&stage);
        }
        Actors_SetPlayerInputServices(nullptr);
        Actors_SetPlayerServices(&savedPlayerServices);
        ContentFixture::TearDown();
        SetStageServices(nullptr);
    }

    LevelStageServices services;
    PlayerServices savedPlayerServices;
};
} // namespace

TEST_F(LevelRunTest, SurvivalOnTheArenaSpawnsTheHeroAndItsWavesCloseInOnHim)
{
    ASSERT_TRUE(standIns.empty()) << "every brain and behaviour the content names is registered";
    TakeProblems();
    // Survival's waves draw their kinds at random from many, some of which keep their distance: one fixed
    // draw, whatever ran before in this process, so that the run is the same every time.
    srand(5);

    // The campaign's survival start, then the stage game's level load as the stage loading screen asks it.
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    EXPECT_EQ(director.GetLevelParameters().gameType, 1);
    // On foot: survival would seat the hero in the mech, and this run follows his blaster.
    director.GetLevelParameters().mechDisabled = true;
    GameStage game;
    game.LoadLevel("stages/eldritch-land.xml");

    SOActor* hero = Hero();
    ASSERT_NE(hero, nullptr) << Join(TakeProblems());
    StageObject* start = stage.GetMarkerById("player_1");
    ASSERT_NE(start, nullptr);
    EXPECT_LT(Distance(hero->transform.worldPosition, start->transform.worldPosition), 1.0f)
        << "the hero starts at player_1";
    const Vector3 heroStart = hero->transform.worldPosition;
    std::vector<Vector3> spawners;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor != nullptr && actor->type != nullptr &&
            strstr(actor->type->name.CStr(), "spawner") != nullptr)
        {
            spawners.push_back(actor->transform.worldPosition);
        }
    }
    EXPECT_EQ((int)spawners.size(), director.GetSpawnQuota().GetNumberOfSpawners())
        << "a spawner on every spawn marker, each registered with the spawn budget";
    ASSERT_GE(spawners.size(), 2u);

    int mostMonsters = 0;
    int monstersAwayFromSpawners = 0;
    std::set<const SOActor*> seen;
    bool heroMoved = false;
    float firstDistance = -1.0f;
    float closest = 1e30f;
    const SOActor* watched = nullptr;
    // Shots from the blaster, monsters hit by them, and the hero's health under the monsters' blows.
    std::set<std::pair<const SOActor*, uint32_t>> shots;
    std::map<const SOActor*, float> monsterHealth;
    std::set<const SOActor*> monstersHit;
    const float heroHealth = hero->GetHitPoints();
    float lowestHeroHealth = heroHealth;
    for (int frame = 0; frame < 900; ++frame)
    {
        Input().frame = frame;
        game.Update(1.0f / 60.0f);
        ASSERT_EQ(Hero(), hero) << "the hero stays the director's player through the run";
        heroMoved = heroMoved || Distance(hero->transform.worldPosition, heroStart) > 100.0f;
        lowestHeroHealth = std::min(lowestHeroHealth, hero->GetHitPoints());
        int monsters = 0;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (IsProjectile(actor) && actor->IsLive())
            {
                shots.insert({actor, actor->GetSerial()});
            }
            if (IsMonster(actor))
            {
                auto known = monsterHealth.emplace(actor, actor->GetHitPoints()).first;
                if (actor->GetHitPoints() < known->second)
                {
                    monstersHit.insert(actor);
                }
                known->second = std::max(known->second, actor->GetHitPoints());
            }
            if (!IsMonster(actor) || !actor->IsAlive())
            {
                continue;
            }
            ++monsters;
            if (seen.insert(actor).second)
            {
                // A new monster stands at a spawner.
                float nearestSpawner = 1e30f;
                for (const Vector3& spawner : spawners)
                {
                    nearestSpawner =
                        std::min(nearestSpawner, Distance(actor->transform.worldPosition, spawner));
                }
                // Or beside the monster that brought it (a burrower's twin, a splitter's or a brood mother's
                // young, which come in threes).
                bool besideAnother = false;
                for (int j = 0; j < stage.GetNumberOfActors() && !besideAnother; ++j)
                {
                    SOActor* other = SOActor_From(stage.GetActorByIndex(j));
                    besideAnother = other != nullptr && other != actor && IsMonster(other) &&
                                    Distance(other->transform.worldPosition, actor->transform.worldPosition) < 120.0f;
                }
                monstersAwayFromSpawners += nearestSpawner > 150.0f && !besideAnother ? 1 : 0;
            }
        }
        mostMonsters = std::max(mostMonsters, monsters);
        // The first monster seen is watched: it closes in on the hero.
        SOActor* nearest = NearestMonster();
        if (watched == nullptr && nearest != nullptr)
        {
            watched = nearest;
            firstDistance = Distance(nearest->transform.worldPosition, hero->transform.worldPosition);
        }
        if (watched != nullptr && seen.count(watched) != 0 && watched->IsAlive() && watched->IsLive())
        {
            closest =
                std::min(closest, Distance(watched->transform.worldPosition, hero->transform.worldPosition));
        }
    }
    EXPECT_TRUE(heroMoved) << "the scripted stick moves the hero";
    EXPECT_GT(mostMonsters, 4) << "the survival waves summon monsters";
    EXPECT_EQ(monstersAwayFromSpawners, 0) << "monsters appear at the spawners or beside the one that brought them";
    ASSERT_NE(watched, nullptr);
    EXPECT_LT(closest, firstDistance * 0.5f) << "monsters move toward the hero";
    // The waves outnumber one standing hero: the level may end, but only once he has fallen.
    EXPECT_TRUE(!director.GetLevelState().ended || lowestHeroHealth <= 0.0f);
    EXPECT_GT(shots.size(), 5u) << "the hero's blaster fires";
    EXPECT_GE(monstersHit.size(), 2u) << "its shots hit monsters";
    EXPECT_LT(lowestHeroHealth, heroHealth) << "monsters that reach the hero hurt him";

    // Nothing the content names is missing from the registries, and the director's frame reported nothing.
    for (const std::string& problem : TakeProblems())
    {
        EXPECT_EQ(problem.find("Unknown SOActor"), std::string::npos) << problem;
        EXPECT_EQ(problem.find("no class to register"), std::string::npos) << problem;
    }
    // The level's HUD and stage extras draw over the GL context without a report.
    director.DrawStageExtras();
    director.DrawHUD();
    for (const std::string& problem : TakeProblems())
    {
        // The test's engine table leaves a few state setters out; those say so and draw on.
        EXPECT_NE(problem.find("not available"), std::string::npos) << problem;
    }
}

// Survival seats the hero in the mech: it starts charged with both guns on its hands, moves with the stick,
// fires fans of rounds at the monsters and drains its charge.
TEST_F(LevelRunTest, SurvivalSeatsTheHeroInTheChargedMechWhoseGunsFire)
{
    ASSERT_TRUE(standIns.empty());
    TakeProblems();
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    GameStage game;
    game.LoadLevel("stages/eldritch-land.xml");

    SOActor* mech = director.GetMechManager().GetMechActor();
    ASSERT_NE(mech, nullptr);
    EXPECT_EQ(director.GetPlayerActor(0, true), mech) << "the hero rides from the start";
    EXPECT_FLOAT_EQ(director.GetMechManager().GetEnergy(), director.GetMechManager().GetMaxEnergy());
    std::set<std::string> props;
    for (int i = 0; i < mech->GetNumberOfChildActors(); ++i)
    {
        SOActor* prop = mech->GetChildActor(i);
        props.insert(prop != nullptr && prop->type != nullptr ? prop->type->name.CStr() : "");
    }
    EXPECT_EQ(props.count("actors/weapons/mech-minigun.xml"), 1u);
    EXPECT_EQ(props.count("actors/weapons/mech-minigun.R.xml"), 1u);
    EXPECT_EQ(props.count("actors/player/quillon-cockpit.xml"), 1u);

    const Vector3 start = mech->transform.worldPosition;
    bool moved = false;
    std::set<std::pair<const SOActor*, uint32_t>> rounds;
    for (int frame = 0; frame < 360; ++frame)
    {
        Input().frame = frame;
        game.Update(1.0f / 60.0f);
        moved = moved || Distance(mech->transform.worldPosition, start) > 100.0f;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (actor != nullptr && actor->IsLive() && actor->type != nullptr &&
                actor->type->name.Equals("actors/projectiles/revolver-projectile.xml"))
            {
                rounds.insert({actor, actor->GetSerial()});
            }
        }
    }
    EXPECT_TRUE(moved) << "the stick walks the mech";
    EXPECT_GT(rounds.size(), 10u) << "the guns fire at the monsters";
    EXPECT_LT(director.GetMechManager().GetEnergy(), director.GetMechManager().GetMaxEnergy());
}

// The mech walks where the stick points and fires where the other stick aims: its guns hang from the chest,
// which its twin-stick controller turns toward the aim, as the hero's torso turns. Walked along +x and aimed
// at right angles to that, its rounds fly along the aim (within their fan of 0.3 and the stream's spread), not
// along the legs' heading; the rounds followed the legs, so a rider that walked past a monster hit nothing.
TEST_F(LevelRunTest, TheMechsRoundsFlyWhereItsRiderAimsNotWhereItWalks)
{
    ASSERT_TRUE(standIns.empty());
    TakeProblems();
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    GameStage game;
    game.LoadLevel("stages/eldritch-land.xml");
    SOActor* mech = director.GetMechManager().GetMechActor();
    ASSERT_NE(mech, nullptr);
    ASSERT_EQ(director.GetPlayerActor(0, true), mech);

    struct Case
    {
        float walkX, walkY, aimX, aimY;
    };
    for (const Case& c : {Case{1.0f, 0.0f, 0.0f, 1.0f}, Case{-1.0f, 0.0f, 0.0f, -1.0f}})
    {
        static Case s_case;
        s_case = c;
        SCOPED_TRACE("walk " + std::to_string(c.walkX) + "," + std::to_string(c.walkY) + " aim " +
                     std::to_string(c.aimX) + "," + std::to_string(c.aimY));
        PlayerInputServices input;
        input.getMoveDirection = [](int32_t player, float* x, float* y, void*)
        {
            *x = player == 0 ? s_case.walkX : 0.0f;
            *y = player == 0 ? s_case.walkY : 0.0f;
        };
        input.getAimDirection = [](int32_t player, float* x, float* y, void*)
        {
            *x = s_case.aimX;
            *y = s_case.aimY;
            return player == 0;
        };
        input.getPlayerScheme = [](int32_t, void*) { return (int32_t)PLAYER_SCHEME_GAMEPAD; };
        input.isActionPressed = [](int32_t player, int32_t action, void*)
        { return player == 0 && action == PLAYER_ACTION_FIRE; };
        Actors_SetPlayerInputServices(&input);

        const float aim = std::atan2(c.aimY, c.aimX);
        std::set<std::pair<const SOActor*, uint32_t>> seen;
        int rounds = 0;
        int alongTheAim = 0;
        for (int frame = 0; frame < 150; ++frame)
        {
            game.Update(1.0f / 60.0f);
            for (int i = 0; i < stage.GetNumberOfActors(); ++i)
            {
                SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
                if (actor == nullptr || !actor->IsLive() || actor->type == nullptr ||
                    !actor->type->name.Equals("actors/projectiles/revolver-projectile.xml") ||
                    !seen.insert({actor, actor->GetSerial()}).second || frame < 75)
                {
                    continue;
                }
                // Counted from 1.25 s on, once the aim and the chest have turned (the mech turns slowly).
                float heading = std::atan2(actor->velocity.y, actor->velocity.x);
                float off = std::fabs(std::remainder(heading - aim, 2.0f * 3.14159265f));
                rounds++;
                alongTheAim += off < 0.6f ? 1 : 0;
            }
        }
        float walked = std::atan2(mech->velocity.y, mech->velocity.x);
        EXPECT_LT(std::fabs(std::remainder(walked - std::atan2(c.walkY, c.walkX), 2.0f * 3.14159265f)), 0.2f)
            << "the legs walk where the stick points";
        ASSERT_GT(rounds, 10);
        EXPECT_GE(alongTheAim * 10, rounds * 9) << alongTheAim << " of " << rounds << " rounds along the aim";
    }
}

// One of the smaller arenas: the hero starts at its player_1 with a spawner on each spawn marker, monsters
// come, and a shotgun dropped beside him is collected, carried in place of the blaster and fired in fans.
TEST_F(LevelRunTest, ASmallerArenaPlaysAndAShotgunOnTheGroundIsCollectedAndFired)
{
    ASSERT_TRUE(standIns.empty());
    TakeProblems();
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    director.GetLevelParameters().mechDisabled = true;
    GameStage game;
    game.LoadLevel("stages/moss-gate.xml");

    SOActor* hero = Hero();
    ASSERT_NE(hero, nullptr) << Join(TakeProblems());
    StageObject* start = stage.GetMarkerById("player_1");
    ASSERT_NE(start, nullptr);
    EXPECT_LT(Distance(hero->transform.worldPosition, start->transform.worldPosition), 1.0f);
    int spawners = 0;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        spawners += actor != nullptr && actor->type != nullptr &&
                            strstr(actor->type->name.CStr(), "spawner") != nullptr
                        ? 1
                        : 0;
    }
    EXPECT_EQ(spawners, 3);
    actors::Player* logic = Rules_GetPlayerLogic(director.GetPlayer(0));
    ASSERT_NE(logic, nullptr);
    ASSERT_NE(logic->GetWeaponType(), nullptr);
    EXPECT_TRUE(logic->GetWeaponType()->name.Equals("actors/weapons/quillon-blaster.xml"));
    ActorType* shotgun = ActorTypeRegistry::Global().GetActorType("actors/weapons/shotgun.xml", true);
    ASSERT_NE(shotgun, nullptr);

    bool carried = false;
    int mostMonsters = 0;
    std::set<std::pair<const SOActor*, uint32_t>> shells;
    for (int frame = 0; frame < 600; ++frame)
    {
        Input().frame = frame;
        if (frame == 30)
        {
            // Where the hero started: open floor, no wall stands between them.
            const Vector3 at = start->transform.worldPosition;
            ASSERT_NE(LootManager::Get().SpawnPickup(&stage, shotgun, at.x, at.y, -20.0f, 0.0f), nullptr);
        }
        game.Update(1.0f / 60.0f);
        carried = carried || logic->GetWeaponType() == shotgun;
        int monsters = 0;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            // The supply drops' other weapons are taken away: this run follows the shotgun.
            if (actor != nullptr && actor->type != nullptr && actor->type != shotgun && actor->IsLive() &&
                !actor->HasFlags(ACTOR_FLAG_PROP) && strstr(actor->type->name.CStr(), "actors/weapons/") != nullptr)
            {
                stage.KillActor(actor);
                continue;
            }
            if (actor != nullptr && actor->IsLive() && actor->type != nullptr &&
                actor->type->name.Equals("actors/projectiles/shell-projectile.xml"))
            {
                shells.insert({actor, actor->GetSerial()});
            }
            monsters += IsMonster(actor) && actor->IsAlive() ? 1 : 0;
        }
        mostMonsters = std::max(mostMonsters, monsters);
    }
    EXPECT_TRUE(carried) << "the hero collects the shotgun lying beside him";
    EXPECT_GT(shells.size(), 12u) << "the shotgun fires fans of shells";
    EXPECT_GT(mostMonsters, 2) << "the waves come on this arena too";
    for (const std::string& problem : TakeProblems())
    {
        EXPECT_EQ(problem.find("Unknown SOActor"), std::string::npos) << problem;
    }
}

// The last level's "Level Completed" goes with it: the next level starts with an empty message queue, so its
// own name is the first message shown (a leftover one stood over the new level's fade-in and held its name
// back).
TEST_F(LevelRunTest, ALevelStartsWithoutTheMessagesOfTheLevelBefore)
{
    ASSERT_TRUE(standIns.empty());
    TakeProblems();
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    director.GetLevelParameters().mechDisabled = true;
    Hud& hud = Hud::Get();
    hud.ShowMessage("Level Completed", 5, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f);
    ASSERT_EQ(hud.GetMessages().Count(), 1);
    GameStage game;
    game.LoadLevel("stages/moss-gate.xml");
    ASSERT_NE(Hero(), nullptr) << Join(TakeProblems());
    for (const HudMessage& message : hud.GetMessages())
    {
        EXPECT_NE(message.kind, 5) << message.text.CStr();
    }
}

// A new level starts without the pointers of the level before: they name objects of a stage that is gone
// (of a program run before this one, in a process that starts the program again).
TEST_F(LevelRunTest, ALevelStartsWithoutThePointersOfTheLevelBefore)
{
    ASSERT_TRUE(standIns.empty());
    TakeProblems();
    GameDirector& director = GameDirector::Get();
    director.Reset();
    director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    MetaGame::Get().PlaySurvival();
    director.GetLevelParameters().mechDisabled = true;
    GameStage game;
    game.LoadLevel("stages/moss-gate.xml");
    ASSERT_NE(Hero(), nullptr) << Join(TakeProblems());
    TargetPointers& pointers = TargetPointers::Get();
    const uint32_t serial = Hero()->GetSerial();
    pointers.AddPointer(Hero(), serial);
    ASSERT_GT(pointers.GetCount(), 0);
    MetaGame::Get().PlaySurvival();
    game.LoadLevel("stages/moss-gate.xml");
    ASSERT_NE(Hero(), nullptr) << Join(TakeProblems());
    for (int i = 0; i < pointers.GetCount(); ++i)
    {
        EXPECT_NE(pointers.GetRecord(i).serial, serial) << "a pointer of the level before";
    }
}

// The program draws every model surface through a material effect of the shaders folder: each surface of
// the game's models finds one, lit (actors) and unlit, with its program built.
TEST_F(LevelRunTest, EveryModelSurfaceHasAMaterialEffectToDrawIt)
{
    ShaderEffectManager::Get()->Initialize();
    std::vector<std::string> models = FindData("models/", "*.xml");
    ASSERT_FALSE(models.empty());
    for (const std::string& path : models)
    {
        Model* model = ModelManager::GetInstance()->GetModel(path.c_str());
        ASSERT_NE(model, nullptr) << path;
        for (ModelSurface* surface : model->surfaces)
        {
            for (bool lit : {false, true})
            {
                ShaderEffectSurface described;
                ModelShaderEffects_DescribeMaterial(surface->material, &described);
                ShaderEffect* effect = ShaderEffectManager::Get()->FindMaterialEffect(&described, false, lit);
                ASSERT_NE(effect, nullptr) << path << (lit ? " lit" : " unlit");
                EXPECT_NE(effect->shader, nullptr) << path << " " << effect->name.CStr();
            }
        }
        ModelManager::GetInstance()->ReleaseModel(model);
    }
    ShaderEffectManager::Get()->Shutdown();
}
