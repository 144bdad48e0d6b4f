// Helpers of the brain and behaviour tests: a stage with the world's spatial index and the game's monster
// brains and behaviours registered, stand-in players and perks behind the rules hooks, and frame stepping.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ActorTypeTestSupport.h"
#include "actors/brains/BrainSupport.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/brains/GameActorAI.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/ActorMotionServices.h"
#include "world/Pathfinding.h"
#include "world/SpatialDatabase.h"
#include "world/StageUpdate.h"
#include "options/GameOptions.h"

namespace braintest
{
// What the rules layer would answer: the players' actors, perk definitions by category and profile values.
struct StandInRules
{
    // Borrowed pointers in player order: the position is the player index the hooks use. The stage
    // owns the actors, so an entry is not removed when its actor is deleted.
    std::vector<SOActor*> players;
    // One map per perk category, 0 to 2. The definitions are owned here and deleted by the
    // destructor.
    std::map<std::string, PerkDefinition*> perks[3];
    std::map<std::string, std::string> profile;
    std::vector<std::string> addedPerks;
    int shakes = 0;
    float lastShake = 0.0f;

    ~StandInRules()
    {
        for (auto& category : perks)
        {
            for (auto& entry : category)
            {
                delete entry.second;
            }
        }
    }

    // Builds a definition with at most one float modifier; without a modifier name the set stays
    // empty and the value is ignored. The pointer returned stays owned by the rules.
    PerkDefinition* AddPerk(int category, const char* id, const char* modifier = nullptr, float value = 0.0f)
    {
        PerkDefinition* definition = new PerkDefinition();
        ModifierSet set;
        if (modifier != nullptr)
        {
            set.SetFloat(modifier, value);
        }
        definition->InitFromKeyValues(id, &set);
        perks[category][id] = definition;
        return definition;
    }

    void Install()
    {
        ActorRulesHooks hooks;
        hooks.user = this;
        hooks.getNumberOfPlayers = [](void* user) { return (int)((StandInRules*)user)->players.size(); };
        hooks.getPlayerActor = [](int index, void* user) -> SOActor*
        {
            auto* rules = (StandInRules*)user;
            // An index outside the list gives null.
            return index >= 0 && index < (int)rules->players.size() ? rules->players[index] : nullptr;
        };
        hooks.findPerk = [](const char* id, int category, void* user) -> PerkDefinition*
        {
            auto* rules = (StandInRules*)user;
            // Checked before the array is indexed, as it has just three categories.
            if (category < 0 || category > 2)
            {
                return nullptr;
            }
            auto found = rules->perks[category].find(id);
            return found != rules->perks[category].end() ? found->second : nullptr;
        };
        hooks.addPerk = [](PerkDefinition* definition, void* user)
        {
            auto* rules = (StandInRules*)user;
            // Logs the id, then takes ownership of the definition under category 0. A definition
            // already there with the same id is deleted first; if there is none, the lookup gives
            // null and the delete does nothing.
            rules->addedPerks.push_back(definition->id.CStr());
            delete rules->perks[0][definition->id.CStr()];
            rules->perks[0][definition->id.CStr()] = definition;
        };
        hooks.addCameraShake = [](float amplitude, float, float, void* user)
        {
            ((StandInRules*)user)->shakes++;
            ((StandInRules*)user)->lastShake = amplitude;
        };
        Actors_SetRulesHooks(&hooks);
        // The profile hooks carry no user pointer, so they reach this object through the static.
        // It has to be set before they are called.
        profileOwner = this;
        Options_ProfileValueHooks().getProfileValue = [](const char* array, const char* node,
                                                         const char* attribute) -> const char*
        {
            auto it = profileOwner->profile.find(std::string(array) + "/" + node + "/" + attribute);
            return it != profileOwner->profile.end() ? it->second.c_str() : nullptr;
        };
        Options_ProfileValueHooks().setProfileValue =
            [](const char* array, const char* node, const char* attribute, const char* value)
        { profileOwner->profile[std::string(array) + "/" + node + "/" + attribute] = value; };
    }

    // The profile the options layer reads and writes while these rules are installed.
    inline static StandInRules* profileOwner = nullptr;
};

class BrainFixture : public actortest::ActorStageFixture
{
  protected:
    void SetUp() override
    {
        // Set before the base SetUp, because the stage is initialised there and needs the spatial
        // index from its first object on.
        SetStageServices(&spatial);
        ActorStageFixture::SetUp();
        // After the fixture's own prototypes, as the game's listener registers after the framework's.
        int firstBrain = ActorAIRegistry::Global().GetCount();
        int firstBehavior = AIBehaviorRegistry::Global().GetCount();
        Actors_RegisterBrains(&ActorAIRegistry::Global(), ActorClassStage::Game);
        Actors_RegisterBehaviors(&AIBehaviorRegistry::Global());
        // The base SetUp ran InitializePrototypes before these entries existed, so they are
        // declared and reset here. Starting at the old count leaves the test behaviour alone.
        for (int i = firstBehavior; i < AIBehaviorRegistry::Global().GetCount(); ++i)
        {
            AIBehaviorRegistry::Global().GetByIndex(i)->DeclareParameters();
            AIBehaviorRegistry::Global().GetByIndex(i)->Reset();
        }
        for (int i = firstBrain; i < ActorAIRegistry::Global().GetCount(); ++i)
        {
            ActorAIRegistry::Global().GetByIndex(i)->OnRegistered();
            ActorAIRegistry::Global().GetByIndex(i)->Reset();
        }
        rules.Install();
        // A fixed seed, set last so that random draws made during setup do not shift the sequence
        // each test starts with.
        srand(7);
    }
    void TearDown() override
    {
        // The path data belongs to this stage, so it is released before the base frees the stage.
        Stage_ReleasePathfinding(&stage);
        SetStageActorFrameServices(nullptr);
        Actors_SetRulesHooks(nullptr);
        Options_ProfileValueHooks() = ProfileValueHooks();
        ActorStageFixture::TearDown();
        // Unset after the stage is gone, so the spatial index can still be reached while objects
        // are removed.
        SetStageServices(nullptr);
    }

    SOActor* Make(const char* path, float x, float y, float angle = 0.0f)
    {
        ActorType* type = Load(path);
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void. The test goes on after a failure, and the caller may get null.
        EXPECT_NE(type, nullptr);
        SOActor* actor = SOActor_From(stage.CreateActor(type, Vector3{x, y, 0.0f}, true, angle));
        EXPECT_NE(actor, nullptr);
        return actor;
    }
    SOActor* Monster(float x, float y, float angle = 0.0f)
    {
        return Make("actors/ai/monster.xml", x, y, angle);
    }
    SOActor* Hero(float x, float y)
    {
        SOActor* hero = Make("actors/ai/hero.xml", x, y);
        // Registers the hero as a player, so brains that ask the rules hooks can find it. The
        // first hero is player 0.
        rules.players.push_back(hero);
        return hero;
    }
    SOActor* Wall(float x, float y) { return Make("actors/ai/wall.xml", x, y); }

    // Messages queued on the actor (its brain and behaviours hear them).
    void Deliver(SOActor* actor) { actor->ProcessMessages(); }
    // Stage frames of dt seconds.
    void Run(float seconds, float dt = 1.0f / 30.0f)
    {
        // Steps whole frames until the time is covered. Run(0.1) makes 3 frames at the default dt,
        // and Run(0.05) makes 2, which is about 0.067 seconds. The small margin stops rounding in
        // the sum from adding an extra frame.
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt)
        {
            stage.Update(dt);
        }
    }
    StageMessage Word(uint16_t command, bool flag = false, const char* text = nullptr)
    {
        StageMessage message;
        message.command = command;
        message.flag = flag;
        // A null text becomes an empty one.
        message.text = text != nullptr ? text : "";
        return message;
    }

    // Registered by address, so TearDown has to unset it before the fixture's members are
    // destroyed.
    SpatialDatabaseStageServices spatial;
    StandInRules rules;
};
} // namespace braintest
