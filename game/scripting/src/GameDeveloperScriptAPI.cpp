// The game script API's cheats, developer switches, extension calls, profile saving, database release,
// random integers and the platform leaderboards.
#include <cstdlib>
#include <cstring>

#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/brains/Player.h"
#include "actors/collision/ActorPerks.h"
#include "cv/DataManager.h"
#include "cv/KeyValueStore.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "screens/menus/LeaderboardsManager.h"

namespace
{
const char* kGodMode = "GOD_MODE";

// The engine's interface may be absent. Code that uses it tests this pointer first and then the
// single function it is about to call, as either can be null.
cv_api_t* Api()
{
    return Scripting_GetEngineApi();
}

cv_leaderboards_api_t* Leaderboards()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->leaderboards : nullptr;
}
} // namespace

namespace gamenatives
{
SQInteger Cheat_SkipLevel(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector::Get().CompleteLevel();
    return 0;
}

// Passes the present total to AddXP: with 1200 points of experience it asks for 1200 more, and
// with 0 it asks for nothing.
SQInteger Cheat_DoupleXP(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector& director = GameDirector::Get();
    director.AddXP(director.GetExperience());
    return 0;
}

// Registers the GOD_MODE definition with the perk manager if it is missing and then gives the perk
// to each player by its name. The order matters, because the players receive only the name and the
// definition behind it has to exist by then.
SQInteger Cheat_GodMode(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        if (player == nullptr)
        {
            continue;
        }
        PerkManager& perks = PerkManager::Get();
        // Made once; later calls hand the same definition out again.
        if (!perks.HasPerk(kGodMode, 0))
        {
            // The values live only until the end of this block, while the definition is created on
            // the heap and handed to the perk manager; nothing here deletes it afterwards.
            KeyValueStore values;
            values.SetFloat("health_increase", 1000.0f);
            PerkDefinition* definition = new PerkDefinition();
            definition->InitFromKeyValues(kGodMode, &values);
            perks.AddPerk(definition, 0);
        }
        MechManager& mech = director.GetMechManager();
        mech.SetMaxEnergy(10000.0f);
        mech.SetEnergy(true, 100000.0f);
        // Just one of the two ways is used per player: through the logic object where there is
        // one, and on the player itself otherwise.
        if (actors::Player* logic = Rules_GetPlayerLogic(player))
        {
            logic->AddPerk(kGodMode, true, true);
        }
        else
        {
            player->AddPerk(kGodMode);
        }
    }
    return 0;
}

// Does nothing outside developer mode. Otherwise it walks two arrays of the unlock database and
// writes marks into the active profile: "ack" for the entries of UNLOCKS and "seen" for the epic
// ones of DEFAULT. A second call writes the same values again.
SQInteger Game_UnlockAll(HSQUIRRELVM vm)
{
    (void)vm;
    if (!ScriptIsDeveloperMode())
    {
        return 0;
    }
    DataManager* data = DataManager::GetFrameworkInstance();
    DMDatabase* database = data != nullptr ? data->GetDatabase("unlock-queue.xml") : nullptr;
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (database != nullptr && profile != nullptr)
    {
        if (DMArray* unlocks = database->GetArray("UNLOCKS"))
        {
            for (int i = 0; i < unlocks->GetNodeCount(); ++i)
            {
                DMNode* node = unlocks->GetNodeByIndex(i);
                if (node != nullptr && node->GetId() != nullptr)
                {
                    profile->SetValue("UNLOCKS", node->GetId(), "ack", "1");
                }
            }
        }
        if (DMArray* defaults = database->GetArray("DEFAULT"))
        {
            for (int i = 0; i < defaults->GetNodeCount(); ++i)
            {
                DMNode* node = defaults->GetNodeByIndex(i);
                // The id is tested for null first because strstr cannot take one. The text "epic_"
                // may stand anywhere in the id, not just at its start.
                if (node != nullptr && node->GetId() != nullptr &&
                    std::strstr(node->GetId(), "epic_") != nullptr)
                {
                    profile->SetValue("EPIC", node->GetId(), "seen", "1");
                }
            }
        }
    }
    // Stands outside the test above, so the profiles are saved even when the database or the
    // active profile was not found.
    ProfileManager::Get().SaveAllProfiles();
    return 0;
}

SQInteger CV_IsDeveloperModeActive(HSQUIRRELVM vm)
{
    sq_pushbool(vm, ScriptIsDeveloperMode() ? SQTrue : SQFalse);
    return 1;
}

// Gives the extension's answer as a string. If an argument cannot be read, the engine offers no
// such call or the answer is null, nothing is pushed, and the script sees null.
SQInteger CV_CallExtension(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    const SQChar* parameter = nullptr;
    if (!scriptargs::Run(vm, 2, &name, &parameter))
    {
        return 0;
    }
    cv_api_t* api = Api();
    const char* result =
        api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
    if (result == nullptr)
    {
        return 0;
    }
    // Squirrel makes its own copy of the text, so the result does not have to outlive this call.
    sq_pushstring(vm, result, (SQInteger)std::strlen(result));
    return 1;
}

SQInteger Profile_SaveProfiles(HSQUIRRELVM vm)
{
    (void)vm;
    ProfileManager::Get().SaveAllProfiles();
    return 0;
}

SQInteger DM_ReleaseDatabase(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    DataManager* data = DataManager::GetFrameworkInstance();
    if (scriptargs::String(vm, 2, &name) && data != nullptr)
    {
        data->ReleaseDatabaseByName(name);
    }
    return 0;
}

// Gives a number between the two bounds, both included. For 3 and 7 the span is 5, so a draw of 12
// leaves 12 % 5 = 2 and the result is 5. The bounds are read from -2 and -1, so they must be the
// last two arguments.
SQInteger m_randi(HSQUIRRELVM vm)
{
    SQInteger from = 0;
    SQInteger to = 0;
    if (!scriptargs::Integer(vm, -2, &from))
    {
        SCRIPT_REPORT(1, "sqf_m_randi - bad integer for 'from' value");
        return 0;
    }
    if (!scriptargs::Integer(vm, -1, &to))
    {
        SCRIPT_REPORT(1, "sqf_m_randi - bad integer for 'to' value");
        return 0;
    }
    // Reversed bounds give a value between them all the same.
    const int32_t a = (int32_t)from;
    const int32_t b = (int32_t)to;
    int32_t low = a <= b ? a : b;
    int32_t high = a <= b ? b : a;
    // The span in 32 bits, wrapping as the game's integers do.
    int32_t span = (int32_t)((uint32_t)high - (uint32_t)low + 1u);
    int32_t r = rand();
    // The span wraps to 0 when the bounds cover all 32-bit values; a remainder by 0 is undefined,
    // so the draw is used as it is. A span of -1 gives 0 without dividing, the same as its
    // remainder would be.
    int32_t offset = span == 0 ? r : (span == -1 ? 0 : r % span);
    // Added as unsigned numbers because signed overflow is undefined in C++; the casts bring the
    // sum back into the signed range.
    sq_pushinteger(vm, (SQInteger)(int32_t)((uint32_t)low + (uint32_t)offset));
    return 1;
}

SQInteger Leaderboards_LoginLocalUsers(HSQUIRRELVM vm)
{
    (void)vm;
    // Through the manager, which remembers the log-in that score submissions wait for.
    LeaderboardsManager::Get().LoginLocalUsers();
    return 0;
}

// Pushes a result in any case: without leaderboards, or without this function in them, the script
// gets false and not null.
SQInteger Leaderboards_IsNativeViewSupported(HSQUIRRELVM vm)
{
    cv_leaderboards_api_t* leaderboards = Leaderboards();
    bool supported = leaderboards != nullptr && leaderboards->IsNativeViewSupported != nullptr &&
                     leaderboards->IsNativeViewSupported();
    sq_pushbool(vm, supported ? SQTrue : SQFalse);
    return 1;
}

// Reads the category from the top of the stack. Where the platform offers no such view the call
// ends silently, so a script that needs to know has to ask Leaderboards_IsNativeViewSupported
// first.
SQInteger Leaderboards_ShowNativeView(HSQUIRRELVM vm)
{
    const SQChar* category = nullptr;
    if (!scriptargs::String(vm, -1, &category))
    {
        SCRIPT_REPORT(1, "sqf_ShowNativeLeaderboardView - bad category");
        return 0;
    }
    cv_leaderboards_api_t* leaderboards = Leaderboards();
    if (leaderboards != nullptr && leaderboards->ShowNativeView != nullptr)
    {
        leaderboards->ShowNativeView(0, category);
    }
    return 0;
}
} // namespace gamenatives
