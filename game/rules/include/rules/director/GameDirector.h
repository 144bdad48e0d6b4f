// The one global object that runs a level: its players, its game mode, the counters of the running level
// and the level parameters the campaign chose, and the decision when the level is won or lost and what
// follows. Services of parts that are not in this layer (campaign, missions, screens, play log) come
// through DirectorServices; a member left null is skipped.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"

class Stage;
class SOActor;
class ActorType;
class ParticleEffect;
struct StageMessage;
struct cv_sound_t;
struct cv_bitmap_t;

struct PlayerLevelStats
{
    int32_t kills = 0;
    int32_t itemsCollected = 0;
    float damageDealt = 0.0f;
    int32_t experienceEarned = 0;
    String killerType;
};

// Counters and flags of the running level; cleared as a whole at every level set-up.
struct LevelState
{
    int32_t statueTimer = 0;
    int32_t maxEnemies = 0;
    int32_t maxShooters = 20;
    int32_t livingShooters = 0;
    int32_t livingEnemies = 0;
    int32_t enemiesKilled = 0;
    int32_t statuesKilled = 0;
    int32_t batteries = 0;
    float endTimer = 0.0f;
    float winCheckTimer = 0.0f;
    int32_t statueAwakeningTime = 0;
    bool completedByCommand = false;
    bool won = false;
    bool lost = false;
    bool editorTestPlay = false;
    bool ended = false;
    bool tutorialGoalDone = false;
    bool objectivePlaced = false;
    bool objectiveTaken = false;
    int32_t statuesActivated = 0;
    int32_t wavesCompleted = 0;
    int32_t crystals = 0;
    int32_t nextTentacleTime = 0;
    PlayerLevelStats playerStats[4];

    // Max enemies goes back to the device default.
    void Reset();
};

// Written by the campaign before the stage loads.
struct LevelParameters
{
    bool survival = false;
    bool tutorialLevel = false;
    bool abilityLocked = false;
    bool greenCrystalHere = false;
    bool mechDisabled = false;
    bool teleportLocked = false;
    float waveTimer = 6.0f;
    int32_t spawnerCount = 4;
    int32_t levelCrystalCount = 0;
    float creatureCountMultiplier = 1.0f;
    int32_t level = 0;
    int32_t chapter = 0;
    int32_t difficulty = 0;
    // 0 a campaign level (waves mode), 1 survival.
    int32_t gameType = 0;
    ActorType* objectiveActorType = nullptr;
    String colorGrading;
};

// The level's game mode as the director drives it.
class GameMode
{
  public:
    virtual ~GameMode() = default;
    virtual void Start(Stage*) {}
    virtual void Update(Stage*, float) {}
    virtual bool CheckLevelCompleted(Stage* stage) = 0;
    // The completion poll waits while the camera focuses an actor and the boss still lives.
    virtual bool IsBossDead() const { return true; }
};

// One player of the game: its index, character, colour, actor, the mech it may ride, its perk ids and its
// current weapon type.
class Player
{
  public:
    Player(const char* characterFile, const Color& colour) : characterFile(characterFile), colour(colour) {}
    virtual ~Player() = default;
    virtual void ClearPerks()
    {
        perksCleared++;
        perks.Empty();
    }
    // Places the player's actor at the stage's marker "player_<index>"; false when nothing was spawned.
    virtual bool Spawn(Stage* stage);
    // The own actor, or the mech's when riding it and preferMech is set.
    SOActor* GetActor(bool preferMech = false) const
    {
        return preferMech && ridingMech && mech ? mech : actor;
    }
    SOActor* GetMechOrOwnActor() const { return GetActor(true); }
    void SetActor(SOActor* value) { actor = value; }
    void SetMech(SOActor* value) { mech = value; }
    SOActor* GetMech() const { return mech; }
    void SetRidingMech(bool value) { ridingMech = value; }
    bool IsRidingMech() const { return ridingMech && mech != nullptr; }
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }
    // The actor exists and has health above 0.
    bool IsActorAlive() const;
    void AddPerk(const char* id);
    // The perk ids joined by ';'.
    String GetPerksString() const;
    int GetNumberOfPerks() const { return perks.Count(); }
    const Array<String>& GetPerks() const { return perks; }

    String characterFile;
    Color colour;
    String currentWeapon;
    int perksCleared = 0;

  private:
    SOActor* actor = nullptr;
    SOActor* mech = nullptr;
    bool ridingMech = false;
    int32_t index = 0;
    Array<String> perks;
};

// What the director needs of the campaign, the missions, the screens and the platform.
struct DirectorServices
{
    // Game type 0 makes the waves mode, 1 the survival mode; null: the level runs without a game mode.
    GameMode* (*CreateGameMode)(int gameType);
    // Makes a player of the character (null: a plain Player).
    Player* (*CreatePlayer)(const char* characterFile, const Color& colour);
    // The campaign sets the level parameters and loads the stage.
    void (*StartCampaignLevel)(int levelIndex);
    void (*PlayCampaignSurvival)();
    int (*GetCurrentLevelIndex)();
    int (*GetLevelCount)();
    bool (*IsLevelCompleted)(int chapter, int level);
    bool (*IsBatteryLevel)();
    // The current level definition's outro file for the difficulty 0 to 2; null or empty when none.
    const char* (*GetOutroFile)(int difficulty);
    void (*OnCampaignLevelWon)();
    void (*ReportLevelPlayed)();
    void (*StoreCrystalLocation)();
    // Opens the level-ended screen with the result kind: 0 won, 1 lost, 2 survival ended.
    void (*ShowLevelEnded)(int resultKind, void (*onAction)(const char* action));
    void (*PopScreen)(const char* name);
    // True when the platform's own leaderboard view was shown.
    bool (*ShowPlatformLeaderboard)(const char* category);
    void (*ReturnToStageEditor)();
    void (*LogPlayEvent)(const char* text);
    void (*PlaySound)(const char* name);
    void (*SubmitSurvivalScore)(int score);
    void (*MissionsLevelStarted)();
    void (*MissionsLevelFinished)(int level, int chapter, int plane);
    void (*MissionsPlayerDied)();
    // Sends "mech_take_off" to the actor after the delay.
    void (*SendMechTakeOff)(Stage* stage, SOActor* actor, float delay);
    // Spawns the player's actor at its marker (null: the player has no actor).
    SOActor* (*SpawnPlayerActor)(Stage* stage, Player* player);
    // The missions: the survival score and a character level reached.
    void (*MissionsScore)(float score);
    void (*MissionsCharacterLevel)(int level);
    void (*MissionsItemCollected)(SOActor* pickup, int itemType);
    // The stage's level-up emitter and effect.
    void (*ShowLevelUpEffect)(Stage* stage);
    void (*PlayActorAnimation)(SOActor* actor, const char* name);
    void (*UpdateLevelUpDisplay)();
    void (*OfferLevelUpChoice)();
    void (*AddTimeDilation)(const char* name, float seconds, float amount);
    // A random perk id for the start perks; the meta perk level "start_perk".
    String (*DrawRandomPerk)();
    int (*GetStartPerkCount)();
    // Creates the mech for player 0 and mounts it (null: no mech).
    SOActor* (*SetupMech)(Stage* stage, Player* player);
    // The loot rank of a weapon actor type, -1 when it has none; a lower rank is a worse weapon.
    int (*GetLootRank)(const char* actorType);
};

// The rules' actor tags, in the order the director keeps their ids.
enum DirectorTag
{
    TAG_MECH,
    TAG_PLAYER,
    TAG_MECH_DESTRUCTIBLE,
    TAG_FLYING,
    TAG_LOW_HEIGHT,
    TAG_STATUE,
    TAG_COLLECTIBLE,
    TAG_NORMAL,
    TAG_PARTIAL,
    TAG_FULL,
    TAG_SELF_DESTRUCT,
    TAG_ONE_HANDED,
    TAG_PLAYER_CLONE,
    TAG_WEAPON,
    TAG_USABLE,
    TAG_ABILITY_PROJECTILE,
    TAG_WEAPON_PROJECTILE,
    TAG_CRYSTAL,
    TAG_BOSS,
    TAG_END_ON_DEATH,
    TAG_SHOOTER,
    TAG_SUMMONING_PROTECTION,
    TAG_POWERUP,
    TAG_EPIC,
    TAG_IMMUNE_TO_IMPULSE,
    DIRECTOR_TAG_COUNT,
};

class GameDirector
{
  public:
    static constexpr float kLevelEndDelay = 3.0f;
    static constexpr float kWinCheckInterval = 0.2f;
    static const Color kHeroColour;

    static GameDirector& Get();

    GameDirector() = default;
    GameDirector(const GameDirector&) = delete;
    GameDirector& operator=(const GameDirector&) = delete;
    ~GameDirector();

    DirectorServices& Services() { return services; }

    // Framework start: device tier, tags, playlist, player colours, tester flag.
    void Initialize();
    // The gamepad players' colours from the platform's answers for pads 0 to 3; the default order unless
    // exactly four known words come back.
    void ChoosePlayerColours(const char* (*answer)(int pad));
    const Color& GetPlayerColour(int index) const { return playerColours[index & 3]; }
    int GetPlayerColourCount() const { return playerColourCount; }
    int GetTagId(int tag) const { return tag >= 0 && tag < DIRECTOR_TAG_COUNT ? tagIds[tag] : 0; }
    bool IsTesterVersion() const { return testerVersion; }

    // The active profile's graphics settings ("!INFO"), device defaults for missing keys, into the engine
    // settings and the particle detail level.
    void ApplyGraphicsSettings();

    // The stage's colour-grading table (null or empty: the neutral one) as the plane changes it.
    static String ChooseColorGradingTable(const char* stageTable, int plane);
    const String& GetColorGradingTable() const { return colorGradingTable; }
    const char* GetColorGradingOverlayTable() const { return "color-grading/RGBTable-escape.png"; }

    // The resources every level uses by pointer, acquired once and held while the program runs; the extra
    // list is the main menu's.
    enum PreloadList
    {
        PRELOAD_ACTOR_TYPES,
        PRELOAD_SOUNDS,
        PRELOAD_BITMAPS,
        PRELOAD_PARTICLE_EFFECTS,
        PRELOAD_EXTRA_ACTOR_TYPES,
    };
    void PreloadResources();
    void PreloadExtraResources();
    static int GetPreloadListSize(int list);
    int GetNumberOfPreloadedActorTypes() const { return preloadedActorTypes.Count(); }
    int GetNumberOfPreloadedBitmaps() const { return preloadedBitmaps.Count(); }
    int GetNumberOfMechParts() const { return mechParts.Count(); }
    int GetNumberOfMechHudParts() const { return mechHudParts.Count(); }

    // Lifecycle.
    void Reset();
    void StartLevel(int levelIndex);
    void Restart();
    void PlaySurvival();
    void SetupLevel(Stage* stage);
    void CreateGameMode(Stage* stage);
    void OnLevelStarted(Stage* stage);
    void Update(Stage* stage, float dt);
    void CompleteLevel();
    void OnLevelWon();
    void GameOver();
    void EndGame();
    void OnLevelEndedAction(const char* action);
    void OnEditorEntered(bool testPlay);
    void OnEditorLeft(bool reset);
    void OnStageMessage(StageMessage* message);

    // Goals the level still needs.
    void AddGameGoal(const char* name);
    void RemoveGameGoal(const char* name);
    int GetGameGoalCount() const { return gameGoals.Count(); }

    // Players.
    Player* AddPlayer(const char* characterFile, const Color& colour);
    int GetNumberOfPlayers() const { return players.Count(); }
    Player* GetPlayer(int index) const;
    Player* FindPlayerByActor(const SOActor* actor) const;
    bool IsAnyPlayerAlive() const;
    void DeletePlayers();
    SOActor* GetPlayerActor(int index, bool preferMech) const;
    int GetPlayerIndexOfActor(const SOActor* actor) const;
    int CountLivingPlayers() const;
    // Every player's actor onto the stage, the start perks, then the mech; false without a stage.
    bool SpawnPlayers(Stage* stage);
    void OnItemCollected(SOActor* collector, SOActor* pickup, int itemType);
    // The active profile's count of the pick-up's type ("SUPPLIES").
    void CountSupplyCollected(SOActor* pickup);
    // Weapon pick-ups ranked below every player's current weapon destroy themselves.
    void RemoveObsoleteWeaponPickups();

    // Experience and levels.
    float XPToLevel(float xp) const;
    int GetLevel() const;
    int GetNextLevelNumber() const { return GetLevel(); }
    void AddXP(float amount);
    // Takes one level reward (capped at the current curve value).
    void AcknowledgeLevel();
    float GetAcknowledgedLevel() const { return acknowledgedLevel; }
    // Level-ups not yet taken.
    int GetPendingLevelUps() const;
    // The "level_up" stage command: the reward choice when one is pending.
    void OnLevelUpCommand();

    // The float "energy" of the actor's root owner.
    static float GetEnergy(SOActor* actor);
    static void ChangeEnergy(SOActor* actor, float delta, float minimum, float maximum);
    static void SetEnergy(SOActor* actor, float value);

    LevelState& GetLevelState() { return levelState; }
    LevelParameters& GetLevelParameters() { return parameters; }
    GameMode* GetGameMode() const { return gameMode; }
    Stage* GetStage() const { return stage; }
    const String& GetPendingOutro() const { return pendingOutro; }
    float GetExperience() const { return experience; }
    void SetExperience(float value) { experience = value; }
    int GetNumberOfLivingEnemies() const { return levelState.livingEnemies; }
    int GetNumberOfLivingShooters() const { return levelState.livingShooters; }
    // The device default of the living-enemy cap.
    static int GetDefaultMaxEnemies();

    // Back to the state of program start (tests); keeps the services.
    void Clear();

  private:
    void EndLevel(Stage* stage);

    Array<String> gameGoals;
    int32_t tagIds[DIRECTOR_TAG_COUNT] = {};
    Color playerColours[4];
    int32_t playerColourCount = 0;
    bool testerVersion = false;
    Color heroColour = kHeroColour;
    float acknowledgedLevel = 0.0f;
    LevelState levelState;
    LevelParameters parameters;
    Array<Player*> players;
    GameMode* gameMode = nullptr;
    float experience = 0.0f;
    int32_t bestSurvivalScore = 0;
    Stage* stage = nullptr;
    String pendingOutro;
    String colorGradingTable;
    Array<ActorType*> preloadedActorTypes;
    Array<cv_sound_t*> preloadedSounds;
    Array<cv_bitmap_t*> preloadedBitmaps;
    Array<ParticleEffect*> preloadedEffects;
    Array<ActorType*> mechParts;
    Array<cv_bitmap_t*> mechHudParts;
    bool preloaded = false;
    bool extraPreloaded = false;
    DirectorServices services = {};
};
