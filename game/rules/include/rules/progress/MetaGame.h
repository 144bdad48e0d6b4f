// The campaign state's difficulty side: the chapter's difficulty ratings, the plane bases, the difficulty
// position within a level and the creature modifiers they give, the elite list, the weighted picks of a
// level's monsters and elites, and the plane factor of rewards.
#pragma once

#include "cv/Array.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"

class DMArray;

// One end (MINIMUM or MAXIMUM) of the chapter's DIFFICULTY array.
struct DifficultyRating
{
    int rating = 1;
    float speed = 0.0f;
    float damage = 0.0f;
    float meleeAttackSpeed = 0.0f;
    float health = 0.0f;
    float fireRate = 0.0f;
    float projectileDamage = 0.0f;
};

struct EliteEntry
{
    String upgrade;
    int probability = 1;
    int minDifficulty = 1;
    float power = 1.0f;
};

struct MonsterEntry
{
    String actorType;
    int probability = 1;
    int power = 1;
    String imagePath;
};

// The six creature modifiers in their order.
enum CreatureModifier
{
    CREATURE_SPEED,
    CREATURE_DAMAGE,
    CREATURE_MELEE_ATTACK_SPEED,
    CREATURE_HEALTH,
    CREATURE_FIRE_RATE,
    CREATURE_PROJECTILE_DAMAGE,
    CREATURE_MODIFIER_COUNT,
};

// What the difficulty needs of the game director and the stage. A member left null takes its default: one
// player, a stage loaded when the world layer has a current stage, and no difficulty perk to rebuild.
struct DifficultyDirectorHooks
{
    int (*GetNumberOfPlayers)();
    bool (*IsStageLoaded)();
    void (*SetupDifficultyPerk)();
};

class MetaGame
{
  public:
    static MetaGame& Get();

    void SetDirectorHooks(const DifficultyDirectorHooks& hooks) { director = hooks; }

    // MINIMUM and MAXIMUM of the chapter's DIFFICULTY array, then position 1; null leaves the ratings.
    void LoadDifficultyRatings(const DMArray* array);
    // The plane: stored as INFO/active_difficulty of the active profile, with its bases.
    void SetActiveDifficulty(int difficulty);
    int GetActiveDifficulty() const { return activeDifficulty; }
    void SetDifficultyPosition(float position);
    void IncreaseDifficultyPosition() { SetDifficultyPosition(difficultyPosition + 1.0f); }
    float GetDifficultyPosition() const { return difficultyPosition; }
    float GetCreatureModifier(int which) const;
    ModifierSet& GetCreatureModifierSet() { return creatureModifiers; }
    ModifierSet& GetMonsterModifierSet() { return monsterModifiers; }

    // The chapter's ELITES nodes in file order; null leaves the list.
    void LoadElites(const DMArray* array);
    const Array<EliteEntry>& GetElites() const { return elites; }
    // The current level's monsters (the campaign fills them at level start).
    Array<MonsterEntry>& GetLevelMonsters() { return levelMonsters; }
    // One pick weighted by probability; an empty entry when there is nothing to pick.
    MonsterEntry PickRandomMonster() const;
    EliteEntry PickRandomElite() const;

    static float GetQuestRewardMultiplier(int plane);
    // The reward times the factor of the highest plane reached (INFO/highest_difficulty of the active
    // profile).
    int GetMissionRewardForDifficulty(int reward) const;

    // Back to the state of program start (tests).
    void Reset();

  private:
    DifficultyDirectorHooks director = {};
    DifficultyRating minimum;
    DifficultyRating maximum = MaximumDefaults();
    float planeBases[CREATURE_MODIFIER_COUNT] = {0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f};
    float modifiers[CREATURE_MODIFIER_COUNT] = {};
    int activeDifficulty = 0;
    float difficultyPosition = 1.0f;
    ModifierSet creatureModifiers;
    ModifierSet monsterModifiers;
    Array<EliteEntry> elites;
    Array<MonsterEntry> levelMonsters;

    static DifficultyRating MaximumDefaults();
};
