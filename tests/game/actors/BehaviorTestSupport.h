// Helpers of the spawner, pick-up and ability tests: the brain fixture with these behaviours registered, and
// the behaviour and player services answered by plain records the tests read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "BrainTestSupport.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "options/GameOptions.h"

namespace behaviortest
{
// What the rules, screens and scripts would be asked.
struct FakeServices
{
    std::vector<SOActor*> spawners;
    // One entry for each call: the number asked for and the shooter flag.
    std::vector<std::pair<int, bool>> releases;
    // A switch for the test: set it to false to see how a spawner acts when the rules refuse.
    bool canSpawn = true;
    int difficulty = 0;
    int difficultySteps = 0;
    std::vector<std::pair<float, float>> pulseWaves;
    std::vector<uint32_t> finalStages;
    int completedStatues = 0;
    std::vector<Vector3> perkDrops;
    std::vector<int> collected;
    int outdatedRemovals = 0;
    int suppliesCounted = 0;
    int levelCompleted = 0;
    int crystals = 0;
    int energyPoints = 0;
    int energySpent = 0;
    std::vector<std::string> hudMessages;
    std::vector<BehaviorFlyingIcon> icons;
    // Runs parallel to icons, entry for entry. It keeps its own copy of the anchor text, because
    // the pointer inside a stored icon need not outlive the call; a null anchor is stored as empty
    // text.
    std::vector<std::string> iconAnchors;
    std::vector<std::string> tutorials;
    // One text per object: a second tooltip on the same object replaces the first, and removing it
    // erases the entry, so the map shows what is on screen now and not the history.
    std::map<StageObject*, std::string> tooltips;
    std::vector<std::string> playEvents;
    std::map<std::string, std::string> perkNames;
    // Any bitmap by name: a distinct fake pointer per name.
    std::map<std::string, int> bitmaps;

    // Abilities.
    struct Ability
    {
        // Owns the id text. The definition's own id is filled in from here when a definition is
        // handed out.
        std::string id;
        BehaviorAbilityDefinition definition;
    };
    std::vector<Ability> abilities;
    // Stands for a running ability. The behaviours see it as an opaque pointer; the test reads the
    // totals and sets finished itself, as nothing here ever does.
    struct Instance
    {
        std::string id;
        float updated = 0.0f;
        int triggersDown = 0;
        int triggersUp = 0;
        bool finished = false;
        bool destroyed = false;
    };
    std::vector<Instance*> instances;
    // Makes createAbilityInstance return null without recording an instance, to test the failing
    // path.
    bool failCreate = false;

    // Instances are freed only here, so a test can still read one after the code has destroyed it.
    ~FakeServices()
    {
        for (Instance* instance : instances)
        {
            delete instance;
        }
    }
    // The returned reference points into the vector, so fill in the definition before the next
    // AddAbility, which may move the elements.
    Ability& AddAbility(const char* id)
    {
        abilities.push_back(Ability());
        Ability& ability = abilities.back();
        ability.id = id;
        return ability;
    }

    static FakeServices& Self(void* u) { return *(FakeServices*)u; }
    // Makes an address that is only good for comparing: 1 gives 0x1010 and 2 gives 0x1020. It
    // points at no bitmap and must not be read through.
    static cv_bitmap_t* Fake(int n) { return (cv_bitmap_t*)(uintptr_t)(0x1000 + 16 * n); }

    // The callbacks capture nothing and find their record through the user pointer, so this object
    // must stay in place until the services are cleared. Most of them just note the call.
    void Install()
    {
        ActorBehaviorServices s;
        s.user = this;
        s.addSpawner = [](SOActor* a, void* u) { Self(u).spawners.push_back(a); };
        s.releaseSpawns = [](int32_t n, bool shooter, void* u) { Self(u).releases.push_back({n, shooter}); };
        s.canSpawnEnemies = [](void* u) { return Self(u).canSpawn; };
        s.getActiveDifficulty = [](void* u) { return (int32_t)Self(u).difficulty; };
        s.raiseDifficultyStep = [](void* u) { Self(u).difficultySteps++; };
        s.addPulseSummoningWave = [](float p, float l, void* u) { Self(u).pulseWaves.push_back({p, l}); };
        s.recordStatueFinalStage = [](uint32_t t, void* u) { Self(u).finalStages.push_back(t); };
        s.countCompletedStatue = [](void* u) { Self(u).completedStatues++; };
        s.dropPerkPickup = [](bool, const Vector3& p, void* u) { Self(u).perkDrops.push_back(p); };
        s.onItemCollected = [](SOActor*, SOActor*, int32_t type, void* u)
        { Self(u).collected.push_back(type); };
        s.removeOutdatedWeaponPickups = [](void* u) { Self(u).outdatedRemovals++; };
        s.countSupplyCollected = [](SOActor*, void* u) { Self(u).suppliesCounted++; };
        s.setLevelCompleted = [](void* u) { Self(u).levelCompleted++; };
        s.addCrystal = [](void* u) { Self(u).crystals++; };
        s.addEnergyPoint = [](void* u) { Self(u).energyPoints++; };
        // Adds up the amounts, not the calls: spending 3 and then 2 leaves 5.
        s.spendEnergyPoints = [](int32_t n, void* u) { Self(u).energySpent += n; };
        s.showHudMessage = [](const char* text, int32_t, float, float, float, float, float, void* u)
        { Self(u).hudMessages.push_back(text); };
        s.addFlyingIcon = [](const BehaviorFlyingIcon* icon, void* u)
        {
            Self(u).icons.push_back(*icon);
            Self(u).iconAnchors.push_back(icon->anchor != nullptr ? icon->anchor : "");
        };
        s.showTutorial = [](const char* kind, const char* name, void* u)
        { Self(u).tutorials.push_back(std::string(kind) + ":" + name); };
        s.addTooltip = [](StageObject* o, const char* text, int32_t, float, void* u)
        { Self(u).tooltips[o] = text; };
        s.removeTooltip = [](StageObject* o, void* u) { Self(u).tooltips.erase(o); };
        s.addPlayEvent = [](const char* text, void* u) { Self(u).playEvents.push_back(text); };
        s.getPerkName = [](const char* id, void* u) -> const char*
        {
            auto it = Self(u).perkNames.find(id);
            // An unknown perk gives null. A known one gives a pointer into the map, good until
            // that entry is changed or erased.
            return it != Self(u).perkNames.end() ? it->second.c_str() : nullptr;
        };
        s.getBitmap = [](const char* name, void* u) -> cv_bitmap_t*
        {
            auto& map = Self(u).bitmaps;
            auto it = map.find(name);
            if (it == map.end())
            {
                // Names are numbered from 1 in the order they are first asked for, and asking
                // again finds the same number, so equal names give equal pointers and different
                // names differ.
                it = map.insert({name, (int)map.size() + 1}).first;
            }
            return Fake(it->second);
        };
        s.getNumberOfAbilities = [](void* u) { return (int32_t)Self(u).abilities.size(); };
        s.getAbility = [](int32_t i, BehaviorAbilityDefinition* out, void* u)
        {
            // An index outside the list returns false and leaves the output untouched.
            if (i < 0 || i >= (int)Self(u).abilities.size())
            {
                return false;
            }
            *out = Self(u).abilities[i].definition;
            // Set after the copy, which would otherwise overwrite it. The pointer refers to the
            // text held in the list and is good only while that entry stays where it is.
            out->id = Self(u).abilities[i].id.c_str();
            return true;
        };
        s.findAbility = [](const char* id, BehaviorAbilityDefinition* out, void* u)
        {
            // A linear search: if two abilities share an id, the one added first is found.
            for (Ability& a : Self(u).abilities)
            {
                if (a.id == id)
                {
                    *out = a.definition;
                    out->id = a.id.c_str();
                    return true;
                }
            }
            return false;
        };
        s.createAbilityInstance = [](SOActor*, const char* id, void* u) -> void*
        {
            if (Self(u).failCreate)
            {
                return nullptr;
            }
            Instance* instance = new Instance();
            // The id is noted as given and not looked up in abilities, so an instance can be made
            // for an ability that was never added.
            instance->id = id;
            Self(u).instances.push_back(instance);
            return instance;
        };
        // Only marks the instance. The memory stays until the destructor, which is also why the
        // other callbacks would still work on it.
        s.destroyAbilityInstance = [](void* i, void*) { ((Instance*)i)->destroyed = true; };
        // Sums the time steps, so updated is the total time the instance has run.
        s.updateAbilityInstance = [](void* i, float dt, void*) { ((Instance*)i)->updated += dt; };
        s.isAbilityInstanceFinished = [](void* i, void*) { return ((Instance*)i)->finished; };
        s.abilityTriggerDown = [](void* i, void*) { ((Instance*)i)->triggersDown++; };
        s.abilityTriggerUp = [](void* i, void*) { ((Instance*)i)->triggersUp++; };
        Actors_SetBehaviorServices(&s);
    }
};

// The player side: players by actor, the mech charge, meta perks, profile values and supplies.
struct FakePlayers
{
    // Looks up the record of an actor. The map does not own the records; the fixture deletes them
    // through its owned list.
    std::map<SOActor*, actors::Player*> byActor;
    std::map<std::string, std::string> profile;
    std::map<std::string, PlayerPerkInfo> perks;
    bool mechUnlocked = false;
    bool levelEnded = false;
    int gameMode = 0;
    float mechCharge = 0.0f;
    // The upper limit for setMechCharge, which a test may change.
    float mechCapacity = 100.0f;
    int suppliesDropped = 0;
    int energyCount = 0;

    static FakePlayers& Self(void* u) { return *(FakePlayers*)u; }
    // The profile the options layer reads and writes while these players are installed.
    inline static FakePlayers* profileOwner = nullptr;

    // Takes over the profile hooks as well as the player services. The profile hooks have no user
    // argument, so their state is reached through the static profileOwner, and the last Install
    // wins.
    void Install()
    {
        profileOwner = this;
        ProfileValueHooks& values = Options_ProfileValueHooks();
        values.getProfileValue = [](const char* a, const char* n, const char* k) -> const char*
        {
            // The three parts are joined with slashes, so array "a", node "n" and attribute "k"
            // are looked up as "a/n/k". A missing value gives null, not empty text.
            auto it = profileOwner->profile.find(std::string(a) + "/" + n + "/" + k);
            return it != profileOwner->profile.end() ? it->second.c_str() : nullptr;
        };
        values.setProfileValue = [](const char* a, const char* n, const char* k, const char* v)
        { profileOwner->profile[std::string(a) + "/" + n + "/" + k] = v; };
        PlayerServices s;
        s.user = this;
        s.findPlayerByActor = [](SOActor* a, void* u) -> actors::Player*
        {
            auto it = Self(u).byActor.find(a);
            return it != Self(u).byActor.end() ? it->second : nullptr;
        };
        s.hasLevelEnded = [](void* u) { return Self(u).levelEnded; };
        s.getEnergyCount = [](void* u) { return (int32_t)Self(u).energyCount; };
        s.getGameMode = [](void* u) { return (int32_t)Self(u).gameMode; };
        // Only the id "mech" can be active, and only when mechUnlocked is set; any other id gives
        // false.
        s.isMetaPerkActive = [](const char* id, void* u)
        { return Self(u).mechUnlocked && std::string(id) == "mech"; };
        s.findPerk = [](const char* id, int32_t category, PlayerPerkInfo* info, void* u)
        {
            // Tests must fill perks with the category in front: id "x" in category 1 is stored as
            // "1:x". When nothing is found, info stays unchanged.
            auto it = Self(u).perks.find(std::to_string(category) + ":" + id);
            if (it == Self(u).perks.end())
            {
                return false;
            }
            *info = it->second;
            return true;
        };
        s.getMechCharge = [](void* u) { return Self(u).mechCharge; };
        s.getMechChargeCapacity = [](void* u) { return Self(u).mechCapacity; };
        s.setMechCharge = [](bool, float v, void* u)
        {
            FakePlayers& p = Self(u);
            // Keeps the charge between 0 and the capacity: with a capacity of 100, setting 150
            // stores 100 and setting -5 stores 0.
            p.mechCharge = v < 0.0f ? 0.0f : (v > p.mechCapacity ? p.mechCapacity : v);
        };
        // Adds up the supplies asked for over all calls.
        s.dropSupplies = [](int32_t n, void* u) { Self(u).suppliesDropped += n; };
        Actors_SetPlayerServices(&s);
    }
};

// Extends the brain fixture with the two fake records. Tests set answers on services and players,
// run the stage, then read what was recorded.
class BehaviorFixture : public braintest::BrainFixture
{
  protected:
    void SetUp() override
    {
        BrainFixture::SetUp();
        // The count before registering marks where new entries start, so only those are declared
        // and reset; entries the base already prepared are left alone.
        int first = AIBehaviorRegistry::Global().GetCount();
        Actors_RegisterBehaviors(&AIBehaviorRegistry::Global());
        for (int i = first; i < AIBehaviorRegistry::Global().GetCount(); ++i)
        {
            AIBehaviorRegistry::Global().GetByIndex(i)->DeclareParameters();
            AIBehaviorRegistry::Global().GetByIndex(i)->Reset();
        }
        // Installed after the base SetUp on purpose: the players replace the profile hooks that
        // the base's rules installed, so profile values are read from players.profile and not from
        // rules.profile.
        services.Install();
        players.Install();
    }
    void TearDown() override
    {
        // The records are deleted and both services unset before the base frees the stage, so no
        // callback can reach them from then on. The profile hooks are reset by the base.
        for (auto& entry : owned)
        {
            delete entry;
        }
        Actors_SetBehaviorServices(nullptr);
        Actors_SetPlayerServices(nullptr);
        BrainFixture::TearDown();
    }

    // A hero of the fixture's behaviours with a player record of the next index.
    SOActor* Player(float x, float y, actors::Player** record = nullptr,
                    const char* path = "actors/behaviors/hero.xml")
    {
        SOActor* hero = Make(path, x, y);
        // The hero is entered on both sides: in the rules list, which the rules hooks count and
        // index, and in byActor, which the player services search. Code that asks either one finds
        // the same actor.
        rules.players.push_back(hero);
        // The index is the number of records made so far, so the first player is 0 and the second
        // is 1.
        actors::Player* player = new actors::Player((int32_t)owned.size());
        player->actor = ActorHandle(hero);
        // The fixture owns the record; callers get it through the optional out pointer and must
        // not delete it.
        owned.push_back(player);
        players.byActor[hero] = player;
        if (record != nullptr)
        {
            *record = player;
        }
        return hero;
    }

    template <typename T> static T* Find(SOActor* actor, const char* name)
    {
        for (AIBehavior* behavior : actor->GetBehaviors())
        {
            // The first behaviour with the name decides. If it is not a T the cast gives null and
            // the search does not go on, so null means either a missing behaviour or a wrong type.
            if (behavior->name == name)
            {
                return dynamic_cast<T*>(behavior);
            }
        }
        return nullptr;
    }

    int CountActorsOfType(const char* path)
    {
        int n = 0;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            // Counts living actors whose type name equals the path exactly; dead ones still on the
            // stage are left out. Slots that give no SOActor or an actor without a type are passed
            // over before the name is read.
            n += actor != nullptr && actor->GetActorType() != nullptr &&
                         strcmp(actor->GetActorType()->GetName(), path) == 0 && actor->IsAlive()
                     ? 1
                     : 0;
        }
        return n;
    }

    // The queued messages of a command word on the actor.
    static std::vector<StageMessage> Queued(SOActor* actor, uint16_t command)
    {
        // Returns copies in queue order and leaves the queue as it is. Call it before the messages
        // are delivered.
        std::vector<StageMessage> found;
        for (const StageMessage& message : actor->messages)
        {
            if (message.command == command)
            {
                found.push_back(message);
            }
        }
        return found;
    }

    FakeServices services;
    FakePlayers players;
    std::vector<actors::Player*> owned;
};
} // namespace behaviortest
