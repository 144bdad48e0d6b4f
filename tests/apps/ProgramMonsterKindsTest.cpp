// The later monster kinds and the hero's beam and spinner, each in the final chapter's level whose waves
// bring them, with the program's own wiring: one kind at a time is set down near the hero (the wave's other
// monsters are cleared away) and what makes it that kind must happen within a few seconds: the burrower digs
// in and climbs out with a twin, the warp caster blinks, the beamer sweeps its beam across the hero, the
// watcher fires its eye in its rhythm, the mender heals a wounded dagon, and so on. The hero's guns are
// picked up and fired through the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "framework/EmberlineCore.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
SOActor* Create(Stage* stage, const char* type, const Vector3& at, float angle = 0.0f)
{
    ActorType* found = ActorTypeRegistry::Global().GetActorType(type, true);
    return found != nullptr ? SOActor_From(stage->CreateActor(found, at, false, angle)) : nullptr;
}

float Dist(const Vector3& a, const Vector3& b)
{
    return sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

std::vector<SOActor*> ActorsOf(Stage* stage, const char* type)
{
    std::vector<SOActor*> found;
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetObjectOfKind(SO_KIND_ACTOR, i));
        if (actor != nullptr && actor->IsLive() && actor->GetActorType() != nullptr &&
            std::string(actor->GetActorType()->GetName()) == type)
        {
            found.push_back(actor);
        }
    }
    return found;
}

// What a case sees each frame.
struct Scene
{
    ProgramRun* run;
    Stage* stage;
    SOActor* hero;
    SOActor* kind; // the actor of the kind under test (null once it is gone)
    int frame;     // frames since it was set down
    bool heroHurt; // the hero lost hit points since the kind came
};

struct KindCase
{
    const char* name;
    const char* type;
    // Placed at this distance east of the hero.
    float distance;
    // Called once after the kind is set down (fillers, wounded friends...).
    std::function<void(Scene&)> setUp;
    // True once the behaviour has shown itself.
    std::function<bool(Scene&)> acted;
    int frames;
    // The wave's monsters stay (a crowd), instead of being cleared away.
    bool crowd = false;
};

std::ostream& operator<<(std::ostream& out, const KindCase& c)
{
    return out << c.name;
}

std::vector<KindCase> Cases()
{
    static Vector3 lastPosition;
    static float woundedHp = 0.0f;
    static SOActor* wounded = nullptr;
    static uint32_t woundedSerial = 0;
    static int hiddenFrames = 0;
    return {
        {"ChargerRushes", "actors/monsters/charger.xml", 480.0f, nullptr,
         [](Scene& s) { return s.kind != nullptr && Dist(s.kind->velocity, Vector3()) > 400.0f; }, 900},
        {"BurrowerDigsInAndComesUpWithATwin", "actors/monsters/burrower.xml", 380.0f,
         [](Scene& s)
         {
             hiddenFrames = 0;
             // A crowded stage: the burrower digs only among sixteen living monsters.
             for (int i = 0; i < 16; ++i)
             {
                 const Vector3 at = s.hero->transform.worldPosition;
                 if (SOActor* filler = Create(s.stage, "actors/monsters/dagon.xml",
                                              Vector3{at.x - 300.0f + 20.0f * (float)i, at.y - 250.0f, at.z}))
                 {
                     filler->timeScale = 0.0f;
                 }
             }
         },
         [](Scene& s)
         {
             if (s.kind != nullptr && !s.kind->IsEnabled())
             {
                 ++hiddenFrames;
             }
             if (hiddenFrames == 0 || s.kind == nullptr || !s.kind->IsEnabled())
             {
                 return false;
             }
             // Out again, with a twin climbing out where it went down.
             for (SOActor* other : ActorsOf(s.stage, "actors/monsters/burrower.xml"))
             {
                 if (other != s.kind &&
                     Dist(other->transform.worldPosition, s.kind->transform.worldPosition) < 40.0f)
                 {
                     return true;
                 }
             }
             return false;
         },
         1500, true},
        {"WarpCasterBlinks", "actors/monsters/warper.xml", 300.0f,
         [](Scene& s) { lastPosition = s.kind->transform.worldPosition; },
         [](Scene& s)
         {
             if (s.kind == nullptr)
             {
                 return false;
             }
             const Vector3 now = s.kind->transform.worldPosition;
             const bool jumped = Dist(now, lastPosition) > 60.0f;
             lastPosition = now;
             return jumped;
         },
         900},
        {"WarpCasterCallsAWhirlwind", "actors/monsters/warper.xml", 300.0f, nullptr,
         [](Scene& s) { return !ActorsOf(s.stage, "actors/props/whirlwind.xml").empty(); }, 1000},
        {"BeamerSweepsItsBeamAcrossTheHero", "actors/monsters/beamer.xml", 260.0f, nullptr,
         [](Scene& s) { return !ActorsOf(s.stage, "actors/projectiles/eye-beam.xml").empty() && s.heroHurt; },
         900},
        {"WatcherFiresItsEyeInRhythm", "actors/monsters/watcher.xml", 300.0f, nullptr,
         [](Scene& s) { return !ActorsOf(s.stage, "actors/projectiles/eye-beam.xml").empty(); }, 600},
        {"SpitterSpits", "actors/monsters/spitter.xml", 300.0f, nullptr,
         [](Scene& s) { return !ActorsOf(s.stage, "actors/projectiles/warp-bolt.xml").empty(); }, 900},
        {"BloaterBurstsByTheHeroAndLeavesAcid", "actors/monsters/bloater.xml", 260.0f, nullptr,
         [](Scene& s) {
             return s.kind == nullptr && s.heroHurt &&
                    !ActorsOf(s.stage, "actors/props/acid-pool.xml").empty();
         },
         900},
        {"MenderHealsAWoundedDagon", "actors/monsters/mender.xml", 420.0f,
         [](Scene& s)
         {
             const Vector3 at = s.kind->transform.worldPosition;
             wounded = Create(s.stage, "actors/monsters/dagon.xml", Vector3{at.x + 60.0f, at.y, at.z});
             ASSERT_NE(wounded, nullptr);
             wounded->timeScale = 0.0f;
             woundedSerial = wounded->GetSerial();
             wounded->properties.hitPoints = wounded->properties.maxHitPoints * 0.3f;
             woundedHp = wounded->properties.hitPoints;
         },
         [](Scene& s)
         {
             (void)s;
             return wounded != nullptr && wounded->GetSerial() == woundedSerial &&
                    wounded->properties.hitPoints > woundedHp + 1.0f;
         },
         600},
        {"SplitterBreaksIntoSplinters", "actors/monsters/splitter.xml", 300.0f, nullptr,
         [](Scene& s)
         {
             if (s.kind != nullptr && s.frame == 30)
             {
                 s.stage->KillActor(s.kind);
             }
             return ActorsOf(s.stage, "actors/monsters/splinter.xml").size() >= 3;
         },
         400},
        {"BroodMotherGivesBirth", "actors/monsters/brood-mother.xml", 420.0f, nullptr,
         [](Scene& s) { return !ActorsOf(s.stage, "actors/monsters/splinter.xml").empty(); }, 700},
        {"StalkersCloseIn", "actors/monsters/stalker.xml", 450.0f,
         [](Scene& s)
         {
             // A pack of three.
             const Vector3 at = s.kind->transform.worldPosition;
             Create(s.stage, "actors/monsters/stalker.xml", Vector3{at.x + 40.0f, at.y + 60.0f, at.z});
             Create(s.stage, "actors/monsters/stalker.xml", Vector3{at.x + 40.0f, at.y - 60.0f, at.z});
         },
         [](Scene& s)
         {
             return s.kind != nullptr &&
                    Dist(s.kind->transform.worldPosition, s.hero->transform.worldPosition) < 120.0f;
         },
         600},
    };
}

class ProgramMonsterKinds : public ::testing::TestWithParam<KindCase>
{
};

// The hero takes the gun where he stands and holds fire at a dagon: what the gun makes must appear and the
// dagon must be hurt.
struct GunCase
{
    const char* name;
    const char* weapon;
    const char* shot;
};

std::ostream& operator<<(std::ostream& out, const GunCase& c)
{
    return out << c.name;
}

class ProgramHeroGuns : public ::testing::TestWithParam<GunCase>
{
};

void ClearOthers(Stage* stage, SOActor* hero, const std::set<SOActor*>& keep)
{
    std::vector<SOActor*> others;
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetObjectOfKind(SO_KIND_ACTOR, i));
        if (actor != nullptr && actor != hero && actor->IsLive() && actor->IsAlive() &&
            keep.count(actor) == 0 && actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) &&
            !actor->GetFriendGroup().IsFriendOf(hero) && actor->timeScale > 0.0f &&
            actor->GetActorType() != nullptr &&
            std::string(actor->GetActorType()->GetName()).rfind("actors/monsters/", 0) == 0 &&
            std::string(actor->GetActorType()->GetName()) != "actors/monsters/splinter.xml")
        {
            others.push_back(actor);
        }
    }
    for (SOActor* actor : others)
    {
        stage->DeleteStageObject(actor);
    }
}

// Runs the final chapter's level; once the hero stands in it, place() sets the case down (returning the
// actors the wave clearing keeps) and step() is called every frame after, until it returns false.
void PlayFinalLevel(ProgramRun& run, const std::function<std::set<SOActor*>(Stage*, SOActor*)>& place,
                    const std::function<bool(Stage*, SOActor*, int, bool)>& step, bool crowd = false)
{
    bool started = false;
    int inLevel = 0;
    int frame = 0;
    std::set<SOActor*> keep;
    run.Run(
        [&](int)
        {
            if (!started)
            {
                const std::string top = ProgramRun::TopScreenName();
                if (top != "MainMenu" && top != "Intro")
                {
                    return true;
                }
                if (Profile* profile = ProfileManager::Get().GetActiveProfile())
                {
                    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
                }
                if (crowd)
                {
                    // Room under the monster cap for the crowd and the waves.
                    DeviceTierSettings::Get().maxEnemies = 300;
                }
                ProgramRun::StartCampaignLevel(4, 0);
                started = true;
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
            {
                return inLevel == 0 || ++inLevel < 4000;
            }
            Stage* stage = hero->stage;
            const bool hurt = hero->properties.hitPoints < hero->properties.maxHitPoints - 0.01f;
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            // A crowd gathers from the moment the kind is set down: no waves before.
            GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", !crowd || inLevel >= 120);
            if (++inLevel < 120)
            {
                if (!crowd)
                {
                    ClearOthers(stage, hero, keep);
                }
                return true;
            }
            if (inLevel == 120)
            {
                if (!crowd)
                {
                    ClearOthers(stage, hero, keep);
                }
                // Away from the parked mech, with open ground to the east.
                stage->SetObjectPosition(hero, Vector3{560.0f, 230.0f, hero->transform.worldPosition.z});
                keep = place(stage, hero);
                return true;
            }
            if (!crowd)
            {
                ClearOthers(stage, hero, keep);
            }
            ++frame;
            return step(stage, hero, frame, hurt && frame > 1);
        },
        12000);
}
// Every monster kind the game ships, by its file's name.
const std::vector<std::string>& EveryMonsterKind()
{
    static const std::vector<std::string> kinds = {
        "beamer", "bloater", "brood-mother", "burrower", "charger",  "crab",    "cultist", "dagon",
        "mender", "piggy",   "spitter",      "splinter", "splitter", "stalker", "warper",  "watcher"};
    return kinds;
}
} // namespace

TEST_P(ProgramMonsterKinds, ItsBehaviourShowsInTheFinalLevel)
{
    const KindCase& c = GetParam();
    ProgramRun run;
    SOActor* kind = nullptr;
    uint32_t serial = 0;
    bool acted = false;
    bool heroHurt = false;
    int frames = 0;
    PlayFinalLevel(
        run,
        [&](Stage* stage, SOActor* hero)
        {
            const Vector3 at = hero->transform.worldPosition;
            kind = Create(stage, c.type, Vector3{at.x + c.distance, at.y, at.z}, 3.14159265f);
            serial = kind != nullptr ? kind->GetSerial() : 0;
            std::set<SOActor*> keep = {kind};
            Scene scene{&run, stage, hero, kind, 0, false};
            if (kind != nullptr && c.setUp)
            {
                c.setUp(scene);
            }
            for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR); ++i)
            {
                SOActor* actor = SOActor_From(stage->GetObjectOfKind(SO_KIND_ACTOR, i));
                if (actor != nullptr && actor != hero)
                {
                    keep.insert(actor);
                }
            }
            return keep;
        },
        [&](Stage* stage, SOActor* hero, int frame, bool hurt)
        {
            frames = frame;
            heroHurt = heroHurt || hurt;
            SOActor* live =
                kind != nullptr && kind->IsLive() && kind->GetSerial() == serial && kind->IsAlive() ? kind
                                                                                                    : nullptr;
            Scene scene{&run, stage, hero, live, frame, heroHurt};
            acted = acted || c.acted(scene);
            return !acted && frame < c.frames;
        },
        c.crowd);
    ASSERT_NE(kind, nullptr) << c.type;
    EXPECT_TRUE(acted) << c.name << " did not show within " << c.frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramMonsterKinds, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_P(ProgramHeroGuns, TheGunFiresWhatItShouldAndHurtsADagon)
{
    const GunCase& c = GetParam();
    ProgramRun run;
    SOActor* dagon = nullptr;
    uint32_t serial = 0;
    float startHp = 0.0f;
    bool shotSeen = false;
    bool hurt = false;
    bool held = false;
    Vector3 spot;
    PlayFinalLevel(
        run,
        [&](Stage* stage, SOActor* hero)
        {
            const Vector3 at = hero->transform.worldPosition;
            Create(stage, c.weapon, at);
            spot = Vector3{at.x + 200.0f, at.y, at.z};
            dagon = Create(stage, "actors/monsters/dagon.xml", spot, 3.14159265f);
            serial = dagon != nullptr ? dagon->GetSerial() : 0;
            startHp = dagon != nullptr ? dagon->properties.maxHitPoints : 0.0f;
            return std::set<SOActor*>{dagon};
        },
        [&](Stage* stage, SOActor* hero, int frame, bool)
        {
            (void)hero;
            if (dagon == nullptr || dagon->GetSerial() != serial || !dagon->IsAlive())
            {
                hurt = true;
                return !shotSeen && frame < 900;
            }
            dagon->timeScale = 0.0f;
            dagon->velocity = Vector3();
            stage->SetObjectPosition(dagon, spot);
            hurt = hurt || dagon->properties.hitPoints < startHp - 0.5f;
            shotSeen = shotSeen || !ActorsOf(stage, c.shot).empty();
            const Vector3 pointer = stage->WorldToScreen(dagon->bounds.center);
            run.MouseMove(pointer.x, pointer.y);
            if (!held && frame > 60)
            {
                run.MouseDown(pointer.x, pointer.y);
                held = true;
            }
            return !(shotSeen && hurt) && frame < 900;
        });
    EXPECT_TRUE(shotSeen) << c.shot << " never appeared";
    EXPECT_TRUE(hurt) << "the dagon was not hurt";
}

INSTANTIATE_TEST_SUITE_P(Guns, ProgramHeroGuns,
                         ::testing::Values(GunCase{"ArcBeam", "actors/weapons/arc-beam.xml",
                                                   "actors/projectiles/arc-beam.xml"},
                                           GunCase{"Spinner", "actors/weapons/spinner.xml",
                                                   "actors/projectiles/spinner-shard.xml"}),
                         [](const ::testing::TestParamInfo<GunCase>& info) { return info.param.name; });

// The hero's rounds fly level at his gun's height: every monster kind the levels bring must stand in their
// way. Each kind in turn is set down 200 units east of the hero, held still, and shot at through the mouse
// until it is hurt. (The low kinds were once under the rounds: they were never hit and a level could not be
// finished.)
TEST(ProgramHeroShots, EveryMonsterKindIsHitByTheHerosRounds)
{
    const std::vector<std::string>& kinds = EveryMonsterKind();
    ProgramRun run;
    std::vector<SOActor*> placed;
    std::vector<uint32_t> serials;
    std::vector<std::string> missed;
    size_t current = 0;
    int since = 0;
    bool held = false;
    float side = 0.0f;
    Vector3 spot;
    Vector3 park;
    PlayFinalLevel(
        run,
        [&](Stage* stage, SOActor* hero)
        {
            const Vector3 at = hero->transform.worldPosition;
            spot = Vector3{at.x + 200.0f, at.y, at.z};
            park = Vector3{at.x - 420.0f, at.y + 300.0f, at.z};
            std::set<SOActor*> keep;
            for (const std::string& kind : kinds)
            {
                SOActor* actor =
                    Create(stage, ("actors/monsters/" + kind + ".xml").c_str(), park, 3.14159265f);
                placed.push_back(actor);
                serials.push_back(actor != nullptr ? actor->GetSerial() : 0);
                keep.insert(actor);
            }
            return keep;
        },
        [&](Stage* stage, SOActor* hero, int, bool)
        {
            if (current >= kinds.size())
            {
                return false;
            }
            // No waves, and so no end of the level, while the kinds are shot at.
            GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", false);
            // The kills bring a level-up, whose choice pauses the level: the first offer is taken.
            float px = 0.0f;
            float py = 0.0f;
            if (ProgramRun::TopScreenName() == "ChooseGadget")
            {
                if (ProgramRun::TopScreenReady() && ProgramRun::FindTopComp("SelectGadget_1", &px, &py))
                {
                    run.MouseMove(px, py);
                    run.MouseDown(px, py);
                    run.MouseUp(px, py);
                    held = false;
                }
                return true;
            }
            if (ProgramRun::TopScreenName() != "Stage")
            {
                // A tutorial overlay over the level takes the mouse.
                return true;
            }
            SOActor* actor = placed[current];
            bool gone = actor == nullptr || !actor->IsLive() || actor->GetSerial() != serials[current];
            bool hurt = gone || !actor->IsAlive() ||
                        actor->properties.hitPoints < actor->properties.maxHitPoints - 0.5f;
            if (hurt || ++since > 180)
            {
                if (!hurt)
                {
                    missed.push_back(kinds[current]);
                }
                if (!gone)
                {
                    stage->SetObjectPosition(actor, park);
                }
                ++current;
                since = 0;
                return current < kinds.size();
            }
            for (size_t i = 0; i < placed.size(); ++i)
            {
                if (placed[i] != nullptr && placed[i]->IsLive() && placed[i]->GetSerial() == serials[i])
                {
                    // The one shot at lives (a mender's guard after its summoning runs out); the others wait.
                    placed[i]->timeScale = i == current ? 1.0f : 0.0f;
                    placed[i]->velocity = Vector3();
                }
            }
            // The gun hangs at the hero's side, so his rounds fly beside the line he aims along: the kind
            // stands on their line, found from the rounds in flight.
            for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_ACTOR); ++i)
            {
                SOActor* round = SOActor_From(stage->GetObjectOfKind(SO_KIND_ACTOR, i));
                if (round != nullptr && round->IsLive() && round->GetActorType() != nullptr &&
                    std::string(round->GetActorType()->GetName()) ==
                        "actors/projectiles/quillon-projectile.xml")
                {
                    side = round->transform.worldPosition.y - hero->transform.worldPosition.y;
                    break;
                }
            }
            stage->SetObjectPosition(actor, Vector3{spot.x, spot.y + side, spot.z});
            // The hero stands where he was set down, unhurt; only his aim and his gun work.
            hero->SetFlags(hero->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
            hero->velocity = Vector3();
            stage->SetObjectPosition(hero, Vector3{spot.x - 200.0f, spot.y, hero->transform.worldPosition.z});
            const Vector3 pointer = stage->WorldToScreen(Vector3{spot.x, spot.y, 0.0f});
            run.MouseMove(pointer.x, pointer.y);
            if (!held)
            {
                run.MouseDown(pointer.x, pointer.y);
                held = true;
            }
            return true;
        });
    EXPECT_EQ(current, kinds.size()) << "the level ended before every kind was shot at";
    EXPECT_TRUE(missed.empty()) << "never hit: " << ::testing::PrintToString(missed);
}

// A killed monster of every kind plays its death and leaves the stage: no body stays behind for good, to be
// aimed at or to hold its place in the count of actors.
TEST(ProgramMonsterBodies, EveryKindsBodyLeavesTheStageAfterItsDeath)
{
    const std::vector<std::string>& kinds = EveryMonsterKind();
    ProgramRun run;
    std::vector<SOActor*> placed;
    std::vector<uint32_t> serials;
    std::vector<std::string> staying;
    PlayFinalLevel(
        run,
        [&](Stage* stage, SOActor* hero)
        {
            const Vector3 at = hero->transform.worldPosition;
            std::set<SOActor*> keep;
            for (size_t i = 0; i < kinds.size(); ++i)
            {
                const Vector3 spot{at.x + 150.0f + 60.0f * (float)(i % 8),
                                   at.y - 120.0f + 120.0f * (float)(i / 8), at.z};
                SOActor* actor = Create(stage, ("actors/monsters/" + kinds[i] + ".xml").c_str(), spot);
                placed.push_back(actor);
                serials.push_back(actor != nullptr ? actor->GetSerial() : 0);
                keep.insert(actor);
            }
            return keep;
        },
        [&](Stage*, SOActor* hero, int frame, bool)
        {
            hero->SetFlags(hero->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
            GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", false);
            if (frame == 20)
            {
                for (size_t i = 0; i < placed.size(); ++i)
                {
                    if (placed[i] != nullptr && placed[i]->IsLive() && placed[i]->GetSerial() == serials[i])
                    {
                        Actors_KillActor(placed[i]);
                    }
                }
            }
            if (frame < 20 + 900)
            {
                return true;
            }
            for (size_t i = 0; i < placed.size(); ++i)
            {
                if (placed[i] != nullptr && placed[i]->IsLive() && placed[i]->GetSerial() == serials[i])
                {
                    staying.push_back(kinds[i]);
                }
            }
            return false;
        });
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        EXPECT_NE(placed[i], nullptr) << kinds[i];
    }
    EXPECT_EQ(staying, std::vector<std::string>()) << "bodies still on the stage long after their death";
}
