// The one table of translated texts the HUD, the level-up display, the unlock messages, the plane names and
// the leaderboards print. Localize fills it through the localisation manager and, in the same pass, runs
// every player-visible text of the game's content through the translation once, under context comments,
// so that the record of missing texts lists every text of the game with its context.
#pragma once

#include "cv/String.h"

class LocalizationManager;

enum GameTextId
{
    GAME_TEXT_WEAPON_TOOLTIP,
    GAME_TEXT_PERK_TOOLTIP,
    GAME_TEXT_MULTI_KILL,
    GAME_TEXT_MEGA_KILL,
    GAME_TEXT_ULTRA_KILL,
    GAME_TEXT_MONSTER_KILL,
    GAME_TEXT_PLAYER_FALLEN,
    GAME_TEXT_MECH_READY,
    GAME_TEXT_CRITICAL_MASS,
    GAME_TEXT_LEVEL_COMPLETED,
    GAME_TEXT_PERK_GAINED,
    GAME_TEXT_STARS_COUNTDOWN,
    GAME_TEXT_STORMHAVEN_COUNTDOWN,
    GAME_TEXT_TIME_SCOPES,
    GAME_TEXT_LEVEL_UP_REPEATED,
    GAME_TEXT_LEVEL_UP,
    GAME_TEXT_ACTIVATE_PROMPT,
    GAME_TEXT_ENERGY,
    GAME_TEXT_ABILITY_UNLOCKED,
    GAME_TEXT_WEAPON_UNLOCKED,
    GAME_TEXT_PERK_UNLOCKED,
    GAME_TEXT_FEATURE_UNLOCKED,
    GAME_TEXT_NORMAL_PLANE,
    GAME_TEXT_AETHER_PLANE,
    GAME_TEXT_ELDRITCH_PLANE,
    GAME_TEXT_DREAMLANDS,
    GAME_TEXT_SURVIVAL,
    GAME_TEXT_POINTS,
    GAME_TEXT_LEADERBOARD_LEVEL,
    GAME_TEXT_LEADERBOARD_KILLS,
    GAME_TEXT_LEADERBOARD_SECONDS,
    GAME_TEXT_BONUS_POWERUP,
    GAME_TEXT_BONUS_PERK,
    GAME_TEXT_DEEP_ONES,
    GAME_TEXT_QUALITY_HIGH,
    GAME_TEXT_QUALITY_MEDIUM,
    GAME_TEXT_QUALITY_LOW,
    GAME_TEXT_COUNT,
};

// What the pass reads of the layers above the framework; a null member skips its part.
struct GameTextSources
{
    // The metadata of a script file (the table its OnMetaDataRead returns), pair by pair.
    void (*readScriptMetaData)(const char* path,
                               void (*visit)(const char* key, const char* value, void* user),
                               void* user) = nullptr;
    // An actor type's texts: the "display_name" of its first "Collectible" behaviour and its key values
    // "description" and "title" (empty when missing). False when the type does not load.
    bool (*readActorTypeTexts)(const char* path, String* displayName, String* description,
                               String* title) = nullptr;
};

class GameTexts
{
  public:
    // Fills the table and records every content text; a null manager means the global one.
    void Localize(LocalizationManager* localization = nullptr);
    // The table's text (the source text until the first pass); empty for an id outside the table.
    const char* Get(int id) const;
    // Back to the source texts (tests).
    void Clear();
    // The source text of an entry; null outside the table.
    static const char* GetSourceText(int id);

    String texts[GAME_TEXT_COUNT];
};

GameTexts& GetGameTexts();
GameTextSources& GameTexts_Sources();
