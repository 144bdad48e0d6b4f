// Helpers of the player tests: a stage with the test hero's types, and the rules and input services
// answered by a plain record the tests fill.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ActorTypeTestSupport.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "world/SpatialDatabase.h"
#include "options/GameOptions.h"

namespace playertest
{
// Install hands the address of this record to the hooks as their user pointer, and they read the
// fields when called. A test can therefore change a field after Install and the next call sees it.
// The record has to outlive the installed hooks.
struct FakeRules
{
    bool abilitiesDisabled = false;
    bool teleportDisabled = false;
    bool mechDisabled = false;
    bool levelEnded = false;
    int players = 1;
    int energyCount = 0;
    bool teleported = false;
    // Keyed by the text that Key builds from its three parts, so a test filling it directly should
    // use Key as well.
    std::map<std::string, std::string> profile;
    // Keyed by category number, a colon and the id: perk "x" of category 2 is stored under "2:x".
    // A key without the category is never found.
    std::map<std::string, PlayerPerkInfo> perks;
    // Answers both the question whether a meta perk is active (level above 0) and the question for
    // its level, so the two cannot disagree. An id that is not listed reads as level 0.
    std::map<std::string, int> metaLevels;
    // The position in this list is the index getAbility takes; the number of activations is kept
    // apart in abilityActivations, under the same id.
    std::vector<std::string> abilityIds;
    std::map<std::string, int> abilityActivations;
    SOActor* mech = nullptr;
    float mechCharge = 0.0f;
    float mechCapacity = 100.0f;
    // Any value from 0 up means there is a rider; -1 means none.
    int mechRider = -1;
    // Set when the rider is released through the hook. Putting a new rider in does not clear it,
    // so a test that wants to see a second release has to reset it.
    bool mechReleased = false;
    bool mechUpdateResult = true;
    std::vector<std::string> music;
    int suppliesDropped = 0;
    int hudLayouts = 0;
    int perkIcons = 0;
    bool previewStage = false;
    // Holds a copy of the parameters struct, so a test can still read it after the caller's own
    // struct is gone.
    struct Explosion
    {
        SOActor* owner;
        Vector3 position;
        ExplosionParameters parameters;
    };
    std::vector<Explosion> explosions;
    std::vector<PlayerRingArcs> rings;
    std::map<SOActor*, actors::Player*> playersByActor;
    float cyclePhase = 0.0f;
    int reloadRings = 0;
    int aimCursors = 0;
    float regenerationDt = 0.0f;

    // Joins the parts with slashes, so "a", "b", "c" give "a/b/c". None of the three may be null,
    // as they are turned into strings without a check.
    static std::string Key(const char* a, const char* n, const char* k)
    {
        return std::string(a) + "/" + n + "/" + k;
    }

    // The profile the options layer reads and writes while these rules are installed.
    inline static FakeRules* profileOwner = nullptr;

    // Installs three sets of hooks: profile values, player services and rules.
    // PlayerFixture::TearDown takes all three out again.
    void Install()
    {
        // The profile hooks get no user pointer, so they find the record through this static. With
        // two records, the one installed last answers.
        profileOwner = this;
        ProfileValueHooks& values = Options_ProfileValueHooks();
        // A missing key gives null, which differs from a stored empty text. The pointer returned
        // leads into the map's own string and holds until that key is written again.
        values.getProfileValue = [](const char* a, const char* n, const char* k) -> const char*
        {
            auto it = profileOwner->profile.find(Key(a, n, k));
            return it != profileOwner->profile.end() ? it->second.c_str() : nullptr;
        };
        values.setProfileValue = [](const char* a, const char* n, const char* k, const char* v)
        { profileOwner->profile[Key(a, n, k)] = v; };
        PlayerServices s;
        s.user = this;
        s.areAbilitiesDisabled = [](void* u) { return Self(u).abilitiesDisabled; };
        s.isTeleportDisabled = [](void* u) { return Self(u).teleportDisabled; };
        s.isMechDisabled = [](void* u) { return Self(u).mechDisabled; };
        s.hasLevelEnded = [](void* u) { return Self(u).levelEnded; };
        s.getNumberOfPlayers = [](void* u) { return (int32_t)Self(u).players; };
        // Uses find and not the index operator, so asking for an unknown actor gives null and adds
        // no entry to the map.
        s.findPlayerByActor = [](SOActor* a, void* u) -> actors::Player*
        {
            auto it = Self(u).playersByActor.find(a);
            return it != Self(u).playersByActor.end() ? it->second : nullptr;
        };
        s.getEnergyCount = [](void* u) { return (int32_t)Self(u).energyCount; };
        s.setPlayerTeleported = [](void* u) { Self(u).teleported = true; };
        // When the perk is not listed the answer is false and info is left as the caller passed
        // it.
        s.findPerk = [](const char* id, int32_t category, PlayerPerkInfo* info, void* u)
        {
            auto it = Self(u).perks.find(std::to_string(category) + ":" + id);
            if (it == Self(u).perks.end())
            {
                return false;
            }
            *info = it->second;
            return true;
        };
        s.isMetaPerkActive = [](const char* id, void* u) { return Self(u).metaLevels[id] > 0; };
        s.getNumberOfAbilities = [](void* u) { return (int32_t)Self(u).abilityIds.size(); };
        // The range is checked before the list is read, so -1 or an index equal to the size gives
        // false. The id returned points into abilityIds and holds as long as that list is not
        // changed.
        s.getAbility = [](int32_t i, PlayerAbilityInfo* info, void* u)
        {
            if (i < 0 || i >= (int)Self(u).abilityIds.size())
            {
                return false;
            }
            info->id = Self(u).abilityIds[i].c_str();
            // An id without an entry in abilityActivations is added with 0, so a test need not
            // fill that map for abilities that were never used.
            info->numberOfActivations = Self(u).abilityActivations[Self(u).abilityIds[i]];
            return true;
        };
        // The first match in list order wins, and the ids are compared as text, not as pointers.
        // An unknown id gives false.
        s.findAbility = [](const char* id, PlayerAbilityInfo* info, void* u)
        {
            for (const std::string& a : Self(u).abilityIds)
            {
                if (a == id)
                {
                    info->id = a.c_str();
                    info->numberOfActivations = Self(u).abilityActivations[a];
                    return true;
                }
            }
            return false;
        };
        s.getMechActor = [](void* u) { return Self(u).mech; };
        s.getMechCharge = [](void* u) { return Self(u).mechCharge; };
        s.getMechChargeCapacity = [](void* u) { return Self(u).mechCapacity; };
        // Clamps to 0 and mechCapacity. With the capacity of 100, setting 130 stores 100 and
        // setting -5 stores 0. The leading bool plays no part.
        s.setMechCharge = [](bool, float v, void* u)
        {
            FakeRules& r = Self(u);
            r.mechCharge = v < 0.0f ? 0.0f : (v > r.mechCapacity ? r.mechCapacity : v);
        };
        s.mechHasRider = [](void* u) { return Self(u).mechRider >= 0; };
        s.setMechRider = [](int32_t i, bool, void* u) { Self(u).mechRider = i; };
        s.releaseMechRider = [](void* u)
        {
            Self(u).mechRider = -1;
            Self(u).mechReleased = true;
        };
        s.updateMech = [](float, void* u) { return Self(u).mechUpdateResult; };
        s.playMusicCategory = [](const char* c, void* u) { Self(u).music.push_back(c); };
        // Adds up the amounts and not the calls: dropping 2 and then 3 leaves 5.
        s.dropSupplies = [](int32_t n, void* u) { Self(u).suppliesDropped += n; };
        // Sums the time passed in over all calls, whichever actor they were for.
        s.updatePlayerRegeneration = [](SOActor*, float dt, void* u) { Self(u).regenerationDt += dt; };
        s.createExplosion = [](SOActor* owner, const Vector3& position, const ExplosionParameters* e, void* u)
        {
            Self(u).explosions.push_back(Explosion{owner, position, *e});
        };
        s.updateHudLayout = [](void* u) { Self(u).hudLayouts++; };
        s.addPerkIcon = [](int32_t, cv_bitmap_t*, float, void* u) { Self(u).perkIcons++; };
        s.drawReloadRing = [](SOActor*, void*, void* u)
        {
            Self(u).reloadRings++;
            return false;
        };
        s.drawAimCursor = [](SOActor*, void*, void* u) { Self(u).aimCursors++; };
        s.drawRingArcs = [](const PlayerRingArcs* a, void* u) { Self(u).rings.push_back(*a); };
        s.getScreenCyclePhase = [](void* u) { return Self(u).cyclePhase; };
        s.isPreviewStage = [](Stage*, void* u) { return Self(u).previewStage; };
        Actors_SetPlayerServices(&s);

        // The rules hooks are a separate struct with a user pointer of their own, which has to be
        // set here too for Self to work.
        ActorRulesHooks hooks;
        hooks.user = this;
        hooks.getMetaPerkLevel = [](const char* id, void* u) { return (int32_t)Self(u).metaLevels[id]; };
        Actors_SetRulesHooks(&hooks);
    }

    // The cast is right only because Install stored a FakeRules pointer as user.
    static FakeRules& Self(void* u) { return *(FakeRules*)u; }
};

// Works like FakeRules: the hooks read the fields when called. The player index is ignored
// throughout, so all players get the same input.
struct FakeInput
{
    float move[2] = {0, 0};
    bool aiming = false;
    float aim[2] = {0, 0};
    bool mouse = false;
    float mousePoint[2] = {0, 0};
    int scheme = PLAYER_SCHEME_KEYBOARD_MOUSE;
    // The length of 6 is repeated as the bound in isActionPressed; change the two together.
    bool actions[6] = {};
    bool virtualControls = false;
    bool aimControl = false;
    // Starts at -1 so that a test can tell a dead zone never set from one set to 0.
    float deadZone = -1.0f;
    int vibrations = 0;

    void Install()
    {
        PlayerInputServices s;
        s.user = this;
        s.getMoveDirection = [](int32_t, float* x, float* y, void* u)
        {
            *x = Self(u).move[0];
            *y = Self(u).move[1];
        };
        // Writes the direction in either case; the result says whether the player is aiming, so x
        // and y can be filled while the answer is false.
        s.getAimDirection = [](int32_t, float* x, float* y, void* u)
        {
            *x = Self(u).aim[0];
            *y = Self(u).aim[1];
            return Self(u).aiming;
        };
        s.getMouseAimPoint = [](int32_t, float* x, float* y, void* u)
        {
            *x = Self(u).mousePoint[0];
            *y = Self(u).mousePoint[1];
            return Self(u).mouse;
        };
        s.getPlayerScheme = [](int32_t, void* u) { return (int32_t)Self(u).scheme; };
        // The bounds are tested first, so action 6 or -1 reads as not pressed without touching the
        // array.
        s.isActionPressed = [](int32_t, int32_t a, void* u) { return a >= 0 && a < 6 && Self(u).actions[a]; };
        s.isUsingVirtualControls = [](void* u) { return Self(u).virtualControls; };
        // The control's name is ignored, so aimControl answers for whichever control is asked
        // about.
        s.isControlPressed = [](const char*, void* u) { return Self(u).aimControl; };
        s.setStickDeadZone = [](const char*, float v, void* u) { Self(u).deadZone = v; };
        s.vibrate = [](int32_t, int32_t, float, float, void* u) { Self(u).vibrations++; };
        Actors_SetPlayerInputServices(&s);
    }

    static FakeInput& Self(void* u) { return *(FakeInput*)u; }
};

// A stage with the test hero's types and the fake services.
class PlayerFixture : public actortest::ActorStageFixture
{
  protected:
    void SetUp() override
    {
        // Set before the base class sets up and cleared after it tears down, so the spatial
        // services are in place the whole time the base fixture works with its stage.
        SetStageServices(&spatial);
        ActorStageFixture::SetUp();
        // Room for reaches of several hundred units.
        stage.Free();
        // A fatal failure here ends SetUp before the fakes are installed. The framework then skips
        // the test body but still runs TearDown, which therefore has to cope with hooks that were
        // never set.
        ASSERT_TRUE(stage.Init(20, 20, 60, 2));
        rules.Install();
        input.Install();
    }
    void TearDown() override
    {
        Actors_SetPlayerServices(nullptr);
        Actors_SetPlayerInputServices(nullptr);
        Actors_SetRulesHooks(nullptr);
        // The hooks are reached by reference, so they are reset by assigning a default table.
        // FakeRules::profileOwner still points to this fixture's record, and the lambdas using it
        // must not stay installed once the fixture is gone.
        Options_ProfileValueHooks() = ProfileValueHooks();
        ActorStageFixture::TearDown();
        SetStageServices(nullptr);
    }

    // Reports a failed spawn with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The test goes on, and the caller may hold null.
    SOActor* Spawn(const char* path, const Vector3& position)
    {
        SOActor* actor = Create(Load(path), position, true);
        EXPECT_NE(actor, nullptr) << path;
        return actor;
    }

    // The transform is updated last, after position and angle have been given.
    StageObject* Marker(const char* id, const Vector3& position, float angle = 0.0f)
    {
        StageObject* marker = stage.CreateMarker(position, 10.0f);
        marker->SetName(id);
        stage.SetObjectAngle(marker, angle);
        marker->UpdateTransform();
        return marker;
    }

    // Takes the command words in queue order and leaves the queue as it is, so a test can compare
    // a whole sequence.
    static std::vector<uint16_t> Commands(SOActor* actor)
    {
        std::vector<uint16_t> commands;
        for (int i = 0; i < actor->messages.Count(); ++i)
        {
            commands.push_back(actor->messages[i].command);
        }
        return commands;
    }

    // nth counts from 0 and goes down on matches alone, as the command is compared first. With nth
    // 1, the first match lowers it to 0 and the second is returned; with too few matches the
    // result is null. The pointer leads into the actor's queue, so use it before the queue
    // changes.
    static const StageMessage* FindMessage(SOActor* actor, uint16_t command, int nth = 0)
    {
        for (int i = 0; i < actor->messages.Count(); ++i)
        {
            if (actor->messages[i].command == command && nth-- == 0)
            {
                return &actor->messages[i];
            }
        }
        return nullptr;
    }

    // Counts what is queued at this moment; messages already taken out of the queue are not
    // included.
    static int CountMessages(SOActor* actor, uint16_t command)
    {
        int n = 0;
        for (int i = 0; i < actor->messages.Count(); ++i)
        {
            n += actor->messages[i].command == command ? 1 : 0;
        }
        return n;
    }

    SpatialDatabaseStageServices spatial;
    FakeRules rules;
    FakeInput input;
};
} // namespace playertest
