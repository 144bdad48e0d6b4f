// The game's fixed player-visible texts, translated once per language: the HUD's messages, the menus' plane
// and mode names, the level-end texts. The main menu rebuilds the list at its preload and after every
// language change, which also lists every one of these texts for the translators.
#pragma once

#include "cv/String.h"

enum GameText
{
    TEXT_WEAPON,
    TEXT_PERK,
    TEXT_MULTI_KILL,
    TEXT_MEGA_KILL,
    TEXT_ULTRA_KILL,
    TEXT_MONSTER_KILL,
    TEXT_HAS_FALLEN,
    TEXT_MECH_READY,
    TEXT_CRITICAL_MASS,
    TEXT_LEVEL_COMPLETED,
    TEXT_PERK_GAINED,
    TEXT_STARS_ALIGN,
    TEXT_STORMHAVEN,
    TEXT_TIME_SCOPES,
    TEXT_LEVEL_UP_TIMES,
    TEXT_LEVEL_UP,
    TEXT_ACTIVATE,
    TEXT_ENERGY,
    TEXT_ABILITY_UNLOCKED,
    TEXT_WEAPON_UNLOCKED,
    TEXT_PERK_UNLOCKED,
    TEXT_FEATURE_UNLOCKED,
    TEXT_NORMAL_PLANE,
    TEXT_AETHER_PLANE,
    TEXT_ELDRITCH_PLANE,
    TEXT_DREAMLANDS,
    TEXT_SURVIVAL,
    TEXT_POINTS,
    TEXT_LEVEL_NUMBER,
    TEXT_KILLS,
    TEXT_SECONDS,
    TEXT_BONUS_POWERUP,
    TEXT_BONUS_PERK,
    TEXT_KILL_THE_DEEP_ONES,
    TEXT_HIGH,
    TEXT_MEDIUM,
    TEXT_LOW,
    GAME_TEXT_COUNT,
};

class GameTextList
{
  public:
    static GameTextList& Get();

    // Every source text through the localisation manager, in the table's order.
    void Rebuild();
    // The translation; the source text itself before the first rebuild; "" for an id out of range.
    const char* Text(int id) const;
    static const char* Source(int id);
    bool IsBuilt() const { return built; }
    // Back to the unbuilt state (tests).
    void Clear();

  private:
    String texts[GAME_TEXT_COUNT];
    bool built = false;
};
