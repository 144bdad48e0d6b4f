// The game script API: the game's rules, actors, HUD and progression as documented script functions.
#pragma once

class ExplosionManager;
class SquirrelManager;

// Registers the game script API; the game's framework listener runs it once at start-up.
void RegisterGameScriptAPI(SquirrelManager* manager);

// Where explosions from scripts go; unset (or null), the game director's manager of the running level.
typedef ExplosionManager* (*game_script_explosions_t)();
void GameScript_SetExplosionManagerQuery(game_script_explosions_t query);

// Damage type names 0..10 ("NONE" .. "SELF_DESTRUCT"); "" outside.
const char* GameScript_DamageTypeToString(int type);
// The first exact (case-sensitive) match, 0 for none and for null.
int GameScript_DamageTypeFromString(const char* text);

// The weapon's damage per second as the menus show it (rounded), and the exact estimate when asked for; the
// id is a file path when it contains ".xml", else a name under "actors/weapons/".
float GameScript_ComputeWeaponDPS(const char* id, float* exact);
