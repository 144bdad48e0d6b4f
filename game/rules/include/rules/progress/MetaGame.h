// The campaign state: the chapters of levels loaded from their files, which levels and chapters are open or
// completed on the plane being played, the level and survival starts that fill the game director's level
// parameters, the record of a won level and the move to the next plane. Its difficulty side: the chapter's
// difficulty ratings, the plane bases, the difficulty position within a level and the creature modifiers they
// give, the elite list, the weighted picks of a level's monsters and elites, and the plane factor of rewards.
#pragma once

#include "cv/Array.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"

class DMArray;
class DMDatabase;
class DMNode;
struct LevelParameters;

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

// One level of a chapter file, with the defaults of a missing node.
struct LevelDefinition
{
    LevelDefinition();
    LevelDefinition(const LevelDefinition&) = delete;
    LevelDefinition& operator=(const LevelDefinition&) = delete;

    float difficulty = 1.0f;
    String gameMode;
    String title;
    String preview;
    String stage;
    // The level's other stages ("stage_2", "stage_3", ...): survival plays one of its stages each time.
    Array<String> alternativeStages;
    String intro;
    String outro;
    String outroAether;
    String outroEldritch;
    String collectionCategory;
    String collectionPiece;
    String objectiveType;
    String colorGrading;
    Array<MonsterEntry> monsters;
    Array<EliteEntry> elites;
    // The chapter file's node; valid while the chapter database stays loaded.
    const DMNode* monsterMods = nullptr;
    KeyValueStore rules;

    // The rule defaults before a file's node_rules overwrite them.
    void PresetRules();
};

// What the campaign needs of parts outside this file (crystals, unlocks, kill counts, supplies, analytics,
// the play log, account presence). A member left null is skipped and its answer is 0 or false.
struct CampaignServices
{
    bool (*IsMetaPerkActive)(const char* name);
    // Crystals of the level already collected on the current plane.
    int (*GetCollectedCrystals)(int level, int chapter);
    // False when no green crystal location is stored.
    bool (*GetGreenCrystalLocation)(int* chapter, int* level);
    void (*UnlockUpTo)(int count);
    void (*ReloadKillCounts)();
    void (*SetSupplyInterval)(float seconds);
    void (*SendAnalyticsEvent)(const char* name, const char* const* keys, const int* values, int count);
    void (*LogPlayEventI)(const char* event, int value);
    void (*UpdateRichPresence)(const char* text);
};

class MetaGame
{
  public:
    enum
    {
        CHAPTER_SURVIVAL = -1,
        CHAPTER_TUTORIAL = 0,
        LAST_TUTORIAL_LEVEL = 2,
        LAST_CHAPTER_LEVEL = 9,
        FINAL_CHAPTER = 4,
    };

    static MetaGame& Get();
    MetaGame();
    ~MetaGame();
    MetaGame(const MetaGame&) = delete;
    MetaGame& operator=(const MetaGame&) = delete;

    void SetCampaignServices(const CampaignServices& value) { services = value; }
    CampaignServices& Services() { return services; }

    // Chapters and levels.
    // -1 survival, 0 the tutorial, 1 and above "meta-game/chapter%d.xml"; below -1 nothing is loaded.
    void SetChapter(int chapter);
    void LoadChapterFile(const char* path);
    // The levels, elites and ratings of a chapter database the caller keeps alive while the chapter is
    // loaded.
    void LoadChapterDatabase(DMDatabase* database);
    int GetCurrentChapter() const { return currentChapter; }
    int GetCurrentLevel() const { return currentLevel; }
    int GetLevelCount() const { return levels.Count(); }
    // Past the end: the empty default; negative: the first level, or the default when none is loaded.
    const LevelDefinition& GetLevel(int index) const;
    bool IsBatteryLevel() const { return currentLevel == 0 && currentChapter == FINAL_CHAPTER; }
    // The level's outro for the plane 0, 1 or 2 (empty otherwise).
    const char* GetOutroFile(int plane) const;

    // Progress on the active plane against the highest one reached.
    bool IsLevelAvailable(int chapter, int level) const;
    bool IsLevelCompleted(int chapter, int level) const;
    bool IsChapterCompleted(int chapter) const;
    int GetHighestDifficulty() const;
    // The translated name of the active plane; empty for a negative plane.
    const char* GetPlaneName() const;

    // Level life.
    // Level -1 after PrepareQuickPlay, with no campaign level started since, is Quick Play's arena again (its
    // Retry and Restart level).
    void StartLevel(int level);
    void PlaySurvival();
    // The stage the next survival plays: one of the survival level's stages, at random, not the one the
    // last survival played when it has more than one; the first arena when it names none.
    const char* PickSurvivalStage();
    // Quick Play's waves on the given stage: the waves, roster and rating of the first level that plays it,
    // in the current chapter or else the first chapter that has one (loaded then; the current chapter's first
    // level with monsters when no chapter has one).
    void PrepareQuickPlay(const char* stage);
    void OnLevelWon();
    void ReportLevelPlayed();
    void AdvanceDifficulty();
    // The start of a co-op game: a fresh seed, plane 0, no level, the tutorial loaded; the profile is left
    // alone.
    void Reset();
    // The level's place in the campaign plus the plane's offset, plus one.
    static int GetUnlockCount(int chapter, int level, int plane);
    // Crystals a level offers on the plane before what was already collected.
    int GetLevelCrystalOffer(int plane) const;

    void SetDirectorHooks(const DifficultyDirectorHooks& hooks) { director = hooks; }
    const DifficultyDirectorHooks& GetDirectorHooks() const { return director; }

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

    // Back to the state of program start (tests); keeps the services.
    void Clear();

  private:
    void FreeLevels();
    // The director's kill tally read anew from the active profile, before a level of any mode starts.
    void ReloadKillCounts();
    // What a level's file sets of its waves: spawners, wave timer, creature count, supplies, the monsters'
    // modifiers, the roster and the rating.
    void ApplyWaveRules(const LevelDefinition& definition, LevelParameters& parameters);
    // The index of the first level with monsters on the stage in the loaded chapter, or -1.
    int FindFirstLevelOnStage(const char* stage) const;
    bool ReadFlag(const char* array, const char* node) const;

    CampaignServices services = {};
    DMDatabase* chapterDatabase = nullptr;
    Array<LevelDefinition*> levels;
    LevelDefinition defaultLevel;
    int currentLevel = -1;
    int currentChapter = 0;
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
    String survivalStage;
    // The stage of the Quick Play prepared last; empty once a campaign level or survival starts.
    String quickPlayStage;
    // The loaded chapter's level whose waves Quick Play plays, or -1.
    int quickPlayLevel = -1;

    static DifficultyRating MaximumDefaults();
};
