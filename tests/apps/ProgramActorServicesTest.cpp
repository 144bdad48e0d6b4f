// What the hero, the monsters and the spawners ask of the layers above the actors, answered by the program's
// own wiring in the first campaign level on the shipped content: the spawners join the spawn budget, the hero
// keeps every ability's charges, its rings follow the camera distance option, and its fallen body stops
// blocking after a moment.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/ActorDeath.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "scripting/AbilityManager.h"
#include "world/Stage.h"
#include "options/GameOptions.h"

using programtest::ProgramRun;

namespace
{
int LiveActorsOfType(Stage* stage, const char* type)
{
    int count = 0;
    for (int i = 0; stage != nullptr && i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        count += actor != nullptr && actor->IsLive() && actor->GetActorType() != nullptr &&
                         strcmp(actor->GetActorType()->GetName(), type) == 0
                     ? 1
                     : 0;
    }
    return count;
}

SOActor* Create(Stage* stage, const char* type, const Vector3& at)
{
    ActorType* found = ActorTypeRegistry::Global().GetActorType(type, true);
    return found != nullptr ? SOActor_From(stage->CreateActor(found, at, false, 0.0f)) : nullptr;
}

std::vector<PlayerRingArcs> s_rings;
} // namespace

// Every "spawn_enemies" marker of the level gets a spawner actor; each one is on the director's spawn budget,
// which the waves draw their spawn points from. The hero keeps the charges of every ability script the
// ability manager loaded.
TEST(ProgramActorServices, TheSpawnersJoinTheSpawnBudgetAndTheHeroKnowsTheAbilities)
{
    ProgramRun run;
    size_t abilities = 0;
    std::vector<std::string> missing;
    int markers = -1;
    int spawnerActors = -1;
    int onTheBudget = -1;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame < 5)
            {
                return true;
            }
            GameDirector& director = GameDirector::Get();
            Stage* stage = director.GetStage();
            std::vector<StageObject*> found(2048);
            markers = stage->GetMarkersById(found.data(), (int)found.size(), "spawn_enemies");
            spawnerActors = LiveActorsOfType(stage, "actors/props/spawner.xml");
            onTheBudget = director.GetSpawnQuota().GetNumberOfSpawners();
            actors::Player* hero = Rules_GetPlayerLogic(director.GetPlayer(0));
            abilities = AbilityManager::GetAbilities().size();
            for (Ability* ability : AbilityManager::GetAbilities())
            {
                AbilityState* state =
                    hero != nullptr ? hero->abilityTimers.Find(ability->id.CStr()) : nullptr;
                if (state == nullptr || state->activationsMax == nullptr)
                {
                    missing.push_back(ability->id.CStr());
                }
            }
            return false;
        });
    EXPECT_GT(markers, 0) << "the level has no spawn marker";
    EXPECT_EQ(spawnerActors, markers);
    EXPECT_EQ(onTheBudget, markers);
    EXPECT_GT(abilities, 0u);
    EXPECT_TRUE(missing.empty()) << missing.size() << " abilities without charges on the hero, first "
                                 << (missing.empty() ? "" : missing[0]);
}

// The hero's rings thicken when the camera stands behind the level's camera distance, which the player
// chose in the options (near: 650); at a fixed 1500 a camera pulled back to 1000 left them thin.
TEST(ProgramActorServices, TheHerosRingThickensBehindTheChosenCameraDistance)
{
    ProgramRun run;
    bool started = false;
    int levelFrames = 0;
    float served = -1.0f;
    s_rings.clear();
    run.Run(
        [&](int)
        {
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                if ((top == "MainMenu" || top == "Intro") && profile != nullptr)
                {
                    // What the gameplay options screen stores.
                    profile->SetValue("!INFO", GameOptions::Row(GameOption::CameraDistance).key, "value",
                                      "650");
                    ProgramRun::StartCampaignLevel(0, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || !ProgramRun::IsScreenInStack("Stage") || ++levelFrames < 30)
            {
                return true;
            }
            PlayerServices saved = Actors_GetPlayerServices();
            served = saved.getCameraDistance != nullptr ? saved.getCameraDistance(saved.user) : -1.0f;
            // The hero's health ring drawn once with the camera pulled back, its arcs recorded.
            PlayerServices recording = saved;
            recording.drawRingArcs = [](const PlayerRingArcs* arcs, void*) { s_rings.push_back(*arcs); };
            Actors_SetPlayerServices(&recording);
            StageObject* camera = GetCurrentStage()->GetMainCamera();
            float z = camera->transform.worldPosition.z;
            camera->transform.worldPosition.z = -1000.0f;
            ActorAIPlayer* brain = dynamic_cast<ActorAIPlayer*>(hero->GetAI());
            if (brain != nullptr)
            {
                const Vector3& at = hero->transform.worldPosition;
                brain->healthRing.Draw(at.x, at.y, nullptr, true, -10.0f, 1.0f, 1.0f);
            }
            camera->transform.worldPosition.z = z;
            Actors_SetPlayerServices(&saved);
            return false;
        });
    EXPECT_FLOAT_EQ(served, 650.0f);
    ASSERT_EQ(s_rings.size(), 2u) << "the hero's health ring drew no background and fill";
    for (const PlayerRingArcs& arcs : s_rings)
    {
        EXPECT_EQ(arcs.radius, 60);
        // k = (650 + 0.9 x 350) / 650 on a ring 20 wide.
        EXPECT_EQ(arcs.bandWidth, 29);
    }
}

// A killed hero lies in the way a moment while it falls: 0.2 s for a walking monster, 0.5 s for a shot,
// then both pass its body.
TEST(ProgramActorServices, AFallenHeroStopsBlockingAfterAMoment)
{
    ProgramRun run;
    SOActor* body = nullptr;
    SOActor* walker = nullptr;
    SOActor* shot = nullptr;
    uint32_t serials[3] = {0, 0, 0};
    bool made = false;
    float killedAt = 0.0f;
    struct Sample
    {
        float seconds;
        bool blocksTheWalker;
        bool blocksTheShot;
    };
    std::vector<Sample> samples;
    run.RunInLevel(
        [&](int frame)
        {
            Stage* stage = GetCurrentStage();
            EmberlineListener* listener = GetEmberlineCore().GetActiveListener();
            if (frame == 1)
            {
                body = ProgramRun::Hero();
                Vector3 at = body->transform.worldPosition;
                walker = Create(stage, "actors/monsters/crab.xml", Vector3{at.x + 600.0f, at.y, at.z});
                shot = Create(stage, "actors/projectiles/laser.xml", Vector3{at.x, at.y + 600.0f, at.z});
                made = walker != nullptr && shot != nullptr && shot->HasFlags(ACTOR_FLAG_PROJECTILE);
                if (made)
                {
                    serials[0] = body->serial;
                    serials[1] = walker->serial;
                    serials[2] = shot->serial;
                    Actors_KillActor(body);
                    killedAt = body->age;
                }
                return made;
            }
            bool live = true;
            SOActor* actors[3] = {body, walker, shot};
            for (int i = 0; i < 3; ++i)
            {
                live = live && actors[i]->IsLive() && actors[i]->serial == serials[i];
            }
            if (!live || !body->IsDying())
            {
                return false;
            }
            // The two stay where they are, out of each other's way.
            walker->velocity = Vector3();
            shot->velocity = Vector3();
            samples.push_back(Sample{body->age - killedAt, listener->ShouldActorsCollide(walker, body),
                                     listener->ShouldActorsCollide(shot, body)});
            return body->age - killedAt < 1.0f;
        });
    ASSERT_TRUE(made) << "no crab, or no laser shot to test with";
    bool early = false;
    bool between = false;
    bool late = false;
    for (const Sample& sample : samples)
    {
        if (sample.seconds < 0.15f)
        {
            early = true;
            EXPECT_TRUE(sample.blocksTheWalker) << sample.seconds;
            EXPECT_TRUE(sample.blocksTheShot) << sample.seconds;
        }
        else if (sample.seconds > 0.25f && sample.seconds < 0.45f)
        {
            between = true;
            EXPECT_FALSE(sample.blocksTheWalker) << sample.seconds;
            EXPECT_TRUE(sample.blocksTheShot) << sample.seconds;
        }
        else if (sample.seconds > 0.55f)
        {
            late = true;
            EXPECT_FALSE(sample.blocksTheWalker) << sample.seconds;
            EXPECT_FALSE(sample.blocksTheShot) << sample.seconds;
        }
    }
    EXPECT_TRUE(early && between && late) << samples.size() << " samples: the hero's fall ended early";
}
