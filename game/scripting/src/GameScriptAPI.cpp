// The game script API: its registration in the order the console lists it, and the helpers its families
// share (handle lists, positions, damage type names).
#include <cstring>
#include <string>

#include "GameScriptNatives.h"
#include "GameScriptSupport.h"
#include "ScriptArgs.h"
#include "ScriptSupport.h"
#include "rules/director/GameDirector.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/SquirrelManager.h"

namespace
{
// Publishes the native functions to Squirrel scripts and holds conversions between script values
// and engine types. One table pairs each script-visible name with its function and help text, and
// RegisterGameScriptAPI walks it from top to bottom inside a single synchronize block. The damage
// type names serve both directions of conversion, with the position in the array as the number of
// the type. The explosion manager is found through a replaceable query kept in file-level state,
// with the game director as the fallback. The other helpers keep no state between calls.
const char* const kDamageTypeNames[] = {"NONE",  "PROJECTILE", "EXPLOSION", "MELEE", "FIRE",         "GAS",
                                        "LASER", "ELECTRIC",   "DASH",      "MISC",  "SELF_DESTRUCT"};
// Taken from the array itself, so it follows when a name is added; now it is 11 and the valid
// types are 0 to 10. A name inserted in the middle would shift the number of every name after it,
// for example LASER from 6 to 7.
const int kDamageTypeCount = (int)(sizeof(kDamageTypeNames) / sizeof(kDamageTypeNames[0]));

// Null means that no other owner is installed. It is set through
// GameScript_SetExplosionManagerQuery and read by GetExplosionManager on each call.
game_script_explosions_t explosionQuery = nullptr;

// One row of the registration table. The struct holds bare pointers and frees nothing, which fits
// the string literals it is filled with.
struct GameScriptFunction
{
    // The name given to the manager for scripts to call. It is a separate string from the
    // function's C++ name, so renaming the function does not rename it for scripts, and a typing
    // error here still compiles.
    const char* name;
    SQFUNCTION function;
    const char* returnType;
    // Descriptive text only as far as the natives are concerned: they read their arguments from
    // the stack by position. Changing the order here without changing the native would make the
    // help disagree with what the call accepts.
    const char* parameters;
    const char* help;
};

// The parameter text leaves out the hidden "this" that Squirrel puts at stack index 1, so the
// first parameter named sits at index 2. Game_GetRandomLocation, for example, reads its radius at
// 2 and its flag at 3. Natives that count from the top read the last parameter at -1: the sector
// query finds its actor there and its radius at -4. Rows are registered in the order written, so
// moving one also moves its place in the registration.
const GameScriptFunction kFunctions[] = {
    {"Game_CreateProjectile", gamenatives::Game_CreateProjectile, "",
     "so_handle handle, string actor_type, float angle_2D, float projectile_speed", "Creates a projectile."},
    {"Game_DealDamage", gamenatives::Game_DealDamage, "",
     "so_handle source, so_handle target, float damage, string damage_type",
     "Deals damage to target actor, by source actor."},
    {"Game_AddImpactToEnemies", gamenatives::Game_AddImpactToEnemies, "", "so_handle source, float force",
     "Adds physics force"},
    {"Game_DealDamageToActors", gamenatives::Game_DealDamageToActors, "",
     "so_handle source, array[so_handle] targets, float damage, string damage_type",
     "Deals damage to target actor, by source actor."},
    {"Game_QueryActorsInRadiusNotInFriendGroup", gamenatives::Game_QueryActorsInRadiusNotInFriendGroup,
     "array[so_handle,...]", "float radius, so_handle actor", "Query for all hostile actors in radius"},
    {"Game_QueryActorsInSectorNotInFriendGroup", gamenatives::Game_QueryActorsInSectorNotInFriendGroup,
     "array[so_handle,...]", "float radius, float central_angle, float direction, so_handle actor",
     "Query for all hostile actors in Sector"},
    {"Game_QueryActorsInRadiusInFriendGroup", gamenatives::Game_QueryActorsInRadiusInFriendGroup,
     "array[so_handle,...]", "float radius, so_handle actor", "Query for all friendly actors in radius"},
    {"Game_QueryMarkersById", gamenatives::Game_QueryMarkersById, "array[so_handle,...]", "string id",
     "Query for all markers with id"},
    {"Game_CreateOwnedActor", gamenatives::Game_CreateOwnedActor, "so_handle",
     "string actor_type,float x,float y,float z",
     "Creates actor of given type (filename) to given xyz position."},
    {"Game_SpawnLocalEffect", gamenatives::Game_SpawnLocalEffect, "", "so_handle target, string effect_name",
     "Spawns effect to actor's local system"},
    {"Game_PlayAnimation", gamenatives::Game_PlayAnimation, "", "so_handle target, string animation",
     "Plays the given animation, if found"},
    {"Game_StopAnimation", gamenatives::Game_StopAnimation, "", "so_handle target, string animation",
     "Stops the given animation, if found"},
    {"Game_DropPerk", gamenatives::Game_DropPerk, "", "int amount", "Drops [amount] perks near player"},
    {"Cheat_SkipLevel", gamenatives::Cheat_SkipLevel, "", "", "Skips the current level"},
    {"Cheat_DoupleXP", gamenatives::Cheat_DoupleXP, "", "", "doubles your current XP"},
    {"Cheat_GodMode", gamenatives::Cheat_GodMode, "", "", "Enables GOD Mode to players"},
    {"Game_GetCurrentHealth", gamenatives::Game_GetCurrentHealth, "", "so_handle actor",
     "Get SOActor's current Health"},
    {"Game_GetMaxHealth", gamenatives::Game_GetMaxHealth, "", "so_handle actor", "Get SOActor's Max Health"},
    {"Game_HealActor", gamenatives::Game_HealActor, "", "so_handle actor, float heal_amount", "Heals actor"},
    {"Game_AddPerk", gamenatives::Game_AddPerk, "",
     "so_handle target_actor, string perk_id, bool allow_duplicates", "Adds a perk to target actor"},
    {"Game_AddPowerup", gamenatives::Game_AddPowerup, "",
     "so_handle target_actor, string perk_id, bool allow_duplicates", "Adds a powerup to target actor"},
    {"Game_RemovePowerup", gamenatives::Game_RemovePowerup, "",
     "so_handle target_actor, string perk_id, bool remove_duplicates", "Removes powerup from target actor"},
    {"Game_TransformAllPowerupsToNukes", gamenatives::Game_TransformAllPowerupsToNukes, "", "",
     "Transforms all powerups to nukes"},
    {"Game_RequestNewGadgets", gamenatives::Game_RequestNewGadgets, "", "", "Refreshes Perk Screen"},
    {"Game_AckLevel", gamenatives::Game_AckLevel, "", "", "Acknowledges level up"},
    {"Game_KillObject", gamenatives::Game_KillObject, "", "so_handle actor", "Kills target object"},
    {"Game_GetModifier", gamenatives::Game_GetModifier, "", "so_handle actor, string modifier_name",
     "Gets modifier from the Actor"},
    {"Game_ForceModifierUpdates", gamenatives::Game_ForceModifierUpdates, "", "",
     "Forces Modifier Update for everyone"},
    {"Game_AddUIMessage", gamenatives::Game_AddUIMessage, "", "string message, string font_name",
     "Sets a message on UI"},
    {"Game_AddMonsterWave", gamenatives::Game_AddMonsterWave, "", "integer power, float wave_length",
     "Creates a new wave of monsters"},
    {"Game_GetGadgetInfo", gamenatives::Game_GetGadgetInfo, "", "string gadget_id",
     "Gets a map of Gadget information"},
    {"Game_GetAbilityInfo", gamenatives::Game_GetAbilityInfo, "", "string ability_id",
     "Gets a map of Ability information"},
    {"Game_GetMetaInfo", gamenatives::Game_GetMetaInfo, "", "string meta_id",
     "Gets a map of Meta Perk information"},
    {"Game_GetWeaponInfo", gamenatives::Game_GetWeaponInfo, "", "string weapon_id",
     "Gets a map of Weapon information"},
    {"Game_StartLoopingSound", gamenatives::Game_StartLoopingSound, "",
     "so_handle actor, string start_sound, string loop_sound, string end_sound",
     "Starts a looping sound and returns an ID."},
    {"Game_StopLoopingSound", gamenatives::Game_StopLoopingSound, "", "looping_sound_id",
     "Stops a looping sound."},
    {"Game_PauseLoopingSounds", gamenatives::Game_PauseLoopingSounds, "", "",
     "Pauses all currently playing looping sounds."},
    {"Game_ContinueLoopingSounds", gamenatives::Game_ContinueLoopingSounds, "", "",
     "Continues all previously paused looping sounds."},
    {"Game_SetTutorialLevelCompleted", gamenatives::Game_SetTutorialLevelCompleted, "", "",
     "Sets the current tutorial level completed."},
    {"Game_AddTooltip", gamenatives::Game_AddTooltip, "", "so_handle", "Sets a tooltip for a stage object."},
    {"Game_RemoveTooltip", gamenatives::Game_RemoveTooltip, "", "so_handle",
     "Removes a tooltip from a stage object."},
    {"Game_AddTargetArrow", gamenatives::Game_AddTargetArrow, "", "so_handle",
     "Adds a target arrow that points to a stage object."},
    {"Game_AddPrefab", gamenatives::Game_AddPrefab, "", "string prefab, float x, float y",
     "Places prefab at the specific location"},
    {"Game_ChangeCrystals", gamenatives::Game_ChangeCrystals, "", "int crystal_amount",
     "Add/Remove crystals"},
    {"Game_GiveWeapon", gamenatives::Game_GiveWeapon, "", "so_handle actor, string weapon_actor",
     "Gives specific weapon to target actor"},
    {"Game_ReviveRandomPlayer", gamenatives::Game_ReviveRandomPlayer, "", "", "Revives random player"},
    {"Game_ReviveAllPlayers", gamenatives::Game_ReviveAllPlayers, "", "", "Revives all dead players"},
    {"Game_IsAnyPlayerDead", gamenatives::Game_IsAnyPlayerDead, "boolean", "",
     "Is any player currently dead?"},
    {"Game_CloneStageObject", gamenatives::Game_CloneStageObject, "so_handle clone_handle",
     "so_handle source, float x, float y, float z", "Clones target stage object"},
    {"Game_ShakeScreen", gamenatives::Game_ShakeScreen, "",
     "float amplitude, float frequency, float duration", "Shakes the screen."},
    {"Game_CreateExplosion", gamenatives::Game_CreateExplosion, "",
     "float x, float y, float radius, float damage, string effect, so_handle owner",
     "Creates an explosion. Does not harm the owner or owner's friends."},
    {"Game_SetMechEnabled", gamenatives::Game_SetMechEnabled, "", "bool enabled",
     "Toggles wheather Player can use mech or not."},
    {"Game_SetTeleportEnabled", gamenatives::Game_SetTeleportEnabled, "", "bool enabled",
     "Toggles wheather Player can teleport or not."},
    {"Game_SetActorAwake", gamenatives::Game_SetActorAwake, "", "so_handle target_actor, bool awake",
     "Toggles whether actor is awake or not"},
    {"Game_ActorHasTag", gamenatives::Game_ActorHasTag, "boolean", "so_handle actor, string tag",
     "Checks if the actor has specific tag"},
    {"Game_GetCompScreenPositionX", gamenatives::Game_GetCompScreenPositionX, "float", "string comp_name",
     "Get Comp's Screen X"},
    {"Game_GetCompScreenPositionY", gamenatives::Game_GetCompScreenPositionY, "float", "string comp_name",
     "Get Comp's Screen Y"},
    {"Game_GetKillLevelRequirements", gamenatives::Game_GetKillLevelRequirements, "int",
     "string monster_type, int level", "Get kill count requirements for the monster"},
    {"Game_GetKillCount", gamenatives::Game_GetKillCount, "int", "string comp_name",
     "Get current kill count for the monster"},
    {"Game_GetKillLevel", gamenatives::Game_GetKillLevel, "int", "string comp_name",
     "Get current kill level for the monster"},
    {"UI_DrawProgressMeter", gamenatives::UI_DrawProgressMeter, "",
     "float x, float y, float progress, float alpha, string hex_color, float width, float height",
     "Draws a progress bar"},
    {"UI_DrawEpicPerkComp", gamenatives::UI_DrawEpicPerkComp, "", "string comp_name, string perk_id",
     "Draws perk with EPIC icon"},
    {"UI_DrawEpicPerk", gamenatives::UI_DrawEpicPerk, "",
     "string perk_id, float x, float y, float scale, float alpha", "Draws perk with EPIC icon"},
    {"UI_SetComponentTransform", gamenatives::UI_SetComponentTransform, "", "string comp_name",
     "Set UI transformation for selected component."},
    {"UI_PopComponentTransform", gamenatives::UI_PopComponentTransform, "", "",
     "Removes UI transformation from stack."},
    {"UI_GetUIScale", gamenatives::UI_GetUIScale, "float", "",
     "Returns reference scale based on screen size, useful for drawing UI."},
    {"Game_SetBossTimer", gamenatives::Game_SetBossTimer, "", "float seconds",
     "Set Visual Countdown till boss is spawned"},
    {"Game_SetBossActor", gamenatives::Game_SetBossActor, "", "so_handle boss_actor", "Handle to boss actor"},
    {"Game_IsActorAlive", gamenatives::Game_IsActorAlive, "bool", "so_handle", "Checks if actor is alive"},
    {"Game_UnlockAll", gamenatives::Game_UnlockAll, "", "", "Unlocks all, only in DEV mode"},
    {"Game_SetGameGoal", gamenatives::Game_SetGameGoal, "", "string goal_name",
     "Sets up a goal player has to comlpete before level is complete."},
    {"Game_CompleteGameGoal", gamenatives::Game_CompleteGameGoal, "", "string goal_name",
     "Marks a goal complete."},
    {"Game_GetMarkerPosition", gamenatives::Game_GetMarkerPosition, "array[x,y,z]", "string marker_id",
     "Gets the position of first marker with matching id."},
    {"Game_GetRandomLocation", gamenatives::Game_GetRandomLocation, "array[x,y,z]",
     "float radius, bool check_only_static_actors", "Gets a random position with enough of free space"},
    {"Game_AddTimeDilation", gamenatives::Game_AddTimeDilation, "",
     "string name, float duration, float slow_down", "Slows down the time for a short period"},
    {"Game_InitializeShield", gamenatives::Game_InitializeShield, "", "so_handle, float shield_amount",
     "Initializes regenerative shield"},
    {"Game_Restart", gamenatives::Game_Restart, "", "", "Restarts current stage"},
    {"Game_SetMetaDifficulty", gamenatives::Game_SetMetaDifficulty, "", "float value",
     "Sets the meta difficulty, 0 to inf"},
    {"Game_SetActorFlag", gamenatives::Game_SetActorFlag, "", "so_handle, string flag, bool state",
     "Sets actor flag"},
    {"Game_GetActorFlag", gamenatives::Game_GetActorFlag, "bool state", "so_handle, string flag",
     "Gets actor flag"},
    {"Game_SetPaused", gamenatives::Game_SetPaused, "", "bool paused", "Pauses active stage updates"},
    {"Quests_GetDescription", gamenatives::Quests_GetDescription, "", "integer quest_index",
     "Returns formatted quest description"},
    {"Game_EndGame", gamenatives::Game_EndGame, "", "", "Finished the stage with forfeit"},
    {"Meta_JumpToNextLevel", gamenatives::Meta_JumpToNextLevel, "", "r",
     "Jumps to next level of current chapter."},
    {"Meta_JumpToLevel", gamenatives::Meta_JumpToLevel, "", "integer level_number",
     "Jumps to level_number of current chapter."},
    {"Meta_PlaySurvival", gamenatives::Meta_PlaySurvival, "", "", "Starts Survival mode"},
    {"Game_IsMetaActive", gamenatives::Game_IsMetaActive, "", "string meta_id", "Is the meta perk active?"},
    {"StageObject_GetArrayById", gamenatives::StageObject_GetArrayById, "array[so_handle,...]", "string id",
     "Returns stage object array with given id."},
    {"StageObject_SetEmitInterval", gamenatives::StageObject_SetEmitInterval, "", "so_handle, float interval",
     "Sets Emitter's emitting interval"},
    {"StageObject_SetEmitting", gamenatives::StageObject_SetEmitting, "", "so_handle, bool enabled",
     "Sets Emitter's emitting status"},
    {"DM_ReleaseDatabase", gamenatives::DM_ReleaseDatabase, "", "string file_name", "Releases a database"},
    {"CV_CallExtension", gamenatives::CV_CallExtension, "string", "string key, string key",
     "Calls and returns an Extension Call"},
    {"CV_IsDeveloperModeActive", gamenatives::CV_IsDeveloperModeActive, "bool", "",
     "True, if developer mode"},
    {"Profile_SaveProfiles", gamenatives::Profile_SaveProfiles, "", "", "Saves profiles"},
    {"Stage_IsTestingStageFromEditor", gamenatives::Stage_IsTestingStageFromEditor, "boolean", "",
     "Returns true if testing from stage editor."},
    {"m_randi", gamenatives::m_randi, "int", "int from, int to",
     "Returns a random integer in a given range."},
    {"Game_DropWeight", gamenatives::Game_DropWeight, "", "so_handle actor, string actor_type",
     "Drops an actor to the stage."},
    {"Leaderboards_LoginLocalUsers", gamenatives::Leaderboards_LoginLocalUsers, "", "", "Logs in users."},
    {"Leaderboards_IsNativeViewSupported", gamenatives::Leaderboards_IsNativeViewSupported, "bool", "",
     "Does the platform hold own implementation for scores."},
    {"Leaderboards_ShowNativeView", gamenatives::Leaderboards_ShowNativeView, "", "string category",
     "Shows platform native code"},
};
} // namespace

namespace gamescript
{
// Walks the container with Squirrel's own iterator, which treats arrays and tables alike. The
// result is a new list, so later changes to the script's array do not reach it. Positions are not
// kept when an element is skipped: [3, "x", 4.7] gives 3 and 4, the float being cut to an integer.
// For a table only the values are taken, and their order should not be relied on.
Array<int32_t> ReadIntegerArray(HSQUIRRELVM vm, SQInteger index)
{
    Array<int32_t> values;
    if (!scriptargs::Exists(vm, index))
    {
        return values;
    }
    SQObjectType type = sq_gettype(vm, index);
    if (type != OT_ARRAY && type != OT_TABLE)
    {
        return values;
    }
    // Remembered so that the pushed container and iterator can be dropped together at the end,
    // whatever state the loop finishes in.
    SQInteger top = sq_gettop(vm);
    // The container is pushed before the iterator because a negative index counts from the current
    // top and would point at another slot after any other push.
    sq_push(vm, index);
    // A null iterator tells sq_next to start at the beginning; each call then updates it in place.
    sq_pushnull(vm);
    while (SQ_SUCCEEDED(sq_next(vm, -2)))
    {
        SQInteger value = 0;
        if (SQ_SUCCEEDED(sq_getinteger(vm, -1, &value)))
        {
            values.Add((int32_t)value);
        }
        // Each successful sq_next leaves a key and a value on the stack. Both must go, also for a
        // skipped element, so that the container is at -2 again for the next call.
        sq_pop(vm, 2);
    }
    sq_settop(vm, top);
    return values;
}

// The components are read one by one, so a bad one does not stop the others: 5, "a", 7 reports the
// y float and gives (5, 0, 7). The caller gets no failure result and cannot tell a reported 0 from
// one the script passed. A negative start works as well if it leaves room for all three, as -3
// does for the last three arguments.
Vector3 GetVector3(HSQUIRRELVM vm, SQInteger first)
{
    static const char* const kBad[] = {"GetVector3 - bad x float", "GetVector3 - bad y float",
                                       "GetVector3 - bad z float"};
    // Starts at zero because the loop writes only the components that could be read.
    float components[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        SQFloat value = 0.0f;
        if (scriptargs::Float(vm, first + i, &value))
        {
            components[i] = value;
        }
        else
        {
            SCRIPT_REPORT(1, "%s", kBad[i]);
        }
    }
    return Vector3{components[0], components[1], components[2]};
}

// Changes only the bytes of a to z, without asking the locale, so the result is the same on every
// machine and the bytes of multi-byte UTF-8 characters stay intact. "fire" becomes "FIRE", the
// spelling that the damage type lookup needs. Null gives an empty string.
String UpperCase(const char* text)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = (char)(c - 'a' + 'A');
        }
    }
    String result;
    result.Assign(upper.c_str());
    return result;
}

// Turns the angle into steps of 1/65536 of a circle, drops the whole turns and converts back. The
// result is therefore coarse by up to one step, about 0.0055 degrees. The angle must stay within
// roughly 205,000 radians either way, or the step count no longer fits the 32-bit integer.
float WrapAngle16(float angle)
{
    const double kTwoPi = 6.283185307179586;
    // The mask removes whole turns for negative angles too. Minus a quarter turn is about -16384
    // steps, which the mask makes 49152, the same direction as three quarters of a turn.
    int32_t binary = (int32_t)(angle * (65536.0 / kTwoPi)) & 0xFFFF;
    double wrapped = binary * (kTwoPi / 65536.0);
    // Steps above half a circle are moved to the negative side: 49152 steps are about 4.712
    // radians and become about -1.571. Exactly 32768 steps are not greater than half a circle and
    // stay at plus pi, which is why that end of the range is included.
    if (wrapped > kTwoPi * 0.5)
    {
        wrapped -= kTwoPi;
    }
    return (float)wrapped;
}

// Nothing is cached here: an installed query is asked again on every call, so its owner may change
// the manager between calls. Callers should not hold on to the result for longer than they need
// it. The fallback is the address of a reference and so is not null, while an installed query
// answers whatever it likes.
ExplosionManager* GetExplosionManager()
{
    // The running level's waves unless another owner is installed.
    return explosionQuery != nullptr ? explosionQuery() : &GameDirector::Get().GetExplosionManager();
}
} // namespace gamescript

// Replaces the earlier query without keeping it. Passing null brings back the game director's
// manager, which an owner should do before its own manager goes away.
void GameScript_SetExplosionManagerQuery(game_script_explosions_t query)
{
    explosionQuery = query;
}

// The range is checked first, so any integer may be passed: 6 gives "LASER", while -1 and 11 give
// an empty string and not null. The text is a literal that the caller must not free.
const char* GameScript_DamageTypeToString(int type)
{
    return type >= 0 && type < kDamageTypeCount ? kDamageTypeNames[type] : "";
}

// The comparison is exact and case-sensitive: "FIRE" gives 4, but "fire" gives 0. Null and unknown
// names also give 0, the number of "NONE", so a caller cannot tell a misspelled type from a
// deliberate "NONE".
int GameScript_DamageTypeFromString(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    for (int i = 0; i < kDamageTypeCount; ++i)
    {
        if (std::strcmp(kDamageTypeNames[i], text) == 0)
        {
            return i;
        }
    }
    return 0;
}

// A null manager leaves before the synchronize block is opened. Between begin and end there must
// be no return, or the block would stay open.
void RegisterGameScriptAPI(SquirrelManager* manager)
{
    if (manager == nullptr)
    {
        return;
    }
    ScriptBeginSynchronize();
    for (const GameScriptFunction& function : kFunctions)
    {
        // The strings passed are literals and stay valid for the whole run of the program.
        manager->RegisterFunction(function.name, function.function, function.returnType, function.parameters,
                                  function.help);
    }
    ScriptEndSynchronize();
}
