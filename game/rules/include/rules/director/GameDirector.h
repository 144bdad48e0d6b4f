// The one global object that runs a level: its players, its game mode, the counters of the running level
// and the level parameters the campaign chose, and the decision when the level is won or lost and what
// follows. Services of parts that are not in this layer (campaign, missions, screens, play log) come
// through DirectorServices; a member left null is skipped.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/collision/ActorPerks.h"
#include "rules/director/DirectorHudHooks.h"
#include "rules/director/KillStreakCounter.h"
#include "rules/director/MechManager.h"
#include "rules/director/SpawnQuota.h"
#include "rules/modes/GameMode.h"
#include "rules/modes/SupplyManager.h"
#include "world/CameraManager.h"

class Stage;
class StageObject;
class SOActor;
class ActorType;
class ParticleEffect;
class PerkDefinition;
struct StageMessage;
struct DamageRecord;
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
    // The stage clock when the run was lost (-1 while it goes on): the summary's time and the score's are
    // this one, whatever the summary waits for after it.
    int32_t endClock = -1;
    // Set by the player brain when a player teleports.
    bool playerTeleported = false;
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

// A named slow-down of the stage: held at its amount after a short fade-in, back to 1 over its last second.
struct TimeDilation
{
    String name;
    float currentFactor = 0.0f;
    // Real seconds left.
    float remaining = 0.0f;
    float duration = 0.0f;
    // 0 stops the stage, 1 changes nothing.
    float amount = 1.0f;
    bool noFadeIn = false;

    // Counts the real time down and computes the factor this entry asks for now.
    void Advance(float dt);
};

// One monster type of the encyclopedia with its kills before and during the level.
struct MonsterKillTally
{
    int32_t position = 0;
    String monsterType;
    int32_t killsBefore = 0;
    int32_t killsThisLevel = 0;
    int32_t killLevel = 0;
};

// One player of the game: its index, character, colour, actor, the mech it may ride, its perk ids and its
// current weapon type.
class Player
{
  public:
    Player(const char* characterFile, const Color& colour) : characterFile(characterFile), colour(colour) {}
    virtual ~Player() = default;
    // The per-frame work of the player's actor (regeneration, the mech).
    virtual void Update(Stage* stage, float dt)
    {
        (void)stage;
        (void)dt;
    }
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
    // The actor is the player's own or the mech he rides: what his hits and kills are credited from.
    bool IsOwnOrRidden(const SOActor* candidate) const
    {
        return candidate != nullptr && (GetActor() == candidate || GetMechOrOwnActor() == candidate);
    }
    void SetActor(SOActor* value) { actor = value; }
    void SetMech(SOActor* value) { mech = value; }
    SOActor* GetMech() const { return mech; }
    void SetRidingMech(bool value) { ridingMech = value; }
    bool IsRidingMech() const { return ridingMech && mech != nullptr; }
    int GetIndex() const { return index; }
    void SetIndex(int value) { index = value; }
    // The actor exists and has health above 0.
    bool IsActorAlive() const;
    // A record with player logic keeps the perks there (one list for the actor, the offers, the missions
    // and the level's results); a plain record keeps them here.
    virtual void AddPerk(const char* id);
    virtual const Array<String>& GetPerks() const { return perks; }
    // The perk ids joined by ';'.
    String GetPerksString() const;
    int GetNumberOfPerks() const { return GetPerks().Count(); }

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
    // A random perk id for the start perks; the meta perk level "start_perk".
    String (*DrawRandomPerk)();
    int (*GetStartPerkCount)();
    // Creates the mech for player 0 and mounts it (null: no mech).
    SOActor* (*SetupMech)(Stage* stage, Player* player);
    // The loot rank of a weapon actor type, -1 when it has none; a lower rank is a worse weapon.
    int (*GetLootRank)(const char* actorType);

    // The game modes and the spawn budget.
    bool (*IsMetaPerkActive)(const char* id);
    // Emits an effect by name at a position, turned about the vertical axis, scale 1.
    void (*EmitEffect)(Stage* stage, const char* effect, const Vector3& position, float angle);
    // A free position in the disc not seen by the living players (false when none).
    bool (*FindSpawnPositionInRadius)(Stage* stage, Vector3* position, const Vector3& centre, float radius,
                                      float clearance);
    // A random free stage position (false when none).
    bool (*FindRandomFreeStagePosition)(Stage* stage, Vector3* position, float clearance);
    void (*AddTargetPointer)(StageObject* object);
    // A pick-up of the type at the position, removed after the seconds (0: stays).
    SOActor* (*SpawnPickup)(Stage* stage, ActorType* type, const Vector3& position, float timeToLive);
    // The loot list: a drop (null for none), a weapon's tier (0 outside the list) and the highest tier.
    ActorType* (*ChooseLootDrop)(bool weaponAllowed, bool weaponForced, ActorType* common);
    int (*GetLootTier)(ActorType* type);
    int (*GetHighestLootTier)();
    // The mech: pathfinding cells around a point marked for recalculation, the shield perk's definition
    // registered, and the missions told of a ride.
    void (*InvalidatePathfinding)(Stage* stage, const Vector3& position, int flag, float radius);
    void (*RegisterMechShieldPerk)();
    void (*MissionsMechUsed)();
    bool (*IsCollectionRewardCollected)();
    // The camera: the point it follows, a focus move on an actor and whether one is running.
    bool (*GetCameraTarget)(Vector3* position);
    void (*FocusCameraOnActor)(StageObject* actor);
    bool (*IsCameraFocusMoving)();

    // The frame's neighbours.
    bool (*IsUsingTouchControls)();
    // The play-event logger, tooltips, explosion waves and camera of a frame (scaled step).
    void (*UpdateLevelServices)(Stage* stage, float dt);
    void (*UpdateMissions)(float dt);
    void (*UpdateTargetPointers)(float dt);
    // Game-wide timed modifiers to the stage clock, then the looping sounds.
    void (*UpdateGlobalModifiers)(Stage* stage, float dt);
    void (*UpdatePathfinding)(Stage* stage);
    // The colour-grading post effect: slow-motion strength, and the overlay table and amount.
    void (*SetSlowMotionStrength)(float strength);
    void (*SetColorGradingOverlay)(const char* table, float amount);
    // Path from the point to the player's actor (false when there is none).
    bool (*HasPathToPlayer)(Stage* stage, const Vector3& from, int playerIndex);
    bool (*IsSpotFree)(Stage* stage, const Vector3& position, float radius);

    // Kills.
    void (*DropPerkPickup)(Stage* stage, const Vector3& position);
    void (*MissionsMultikill)(int streakLevel);
    void (*MissionsEnemyKilled)(SOActor* actor);
    // The perk's definition serial number in the perk category, 0 without a definition.
    int (*GetPerkSerialNumber)(const char* perkId);
    // The local player's cached leaderboard score of the category, -1 when none.
    int (*GetLeaderboardScore)(const char* category);
    void (*SubmitLeaderboardScore)(int playerIndex, const char* category, const uint8_t* record, int size);
    void (*SendStatisticsEvent)(const char* name, int gameMode, int score);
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
    DirectorHudHooks& HudHooks() { return hud; }

    // Framework start: device tier, tags, playlist, player colours, tester flag.
    void Initialize();
    // The gamepad players' colours from the platform's answers for pads 0 to 3; the default order unless
    // exactly four known words come back.
    void ChoosePlayerColours(const char* (*answer)(int pad));
    const Color& GetPlayerColour(int index) const { return playerColours[index & 3]; }
    int GetPlayerColourCount() const { return playerColourCount; }
    int GetTagId(int tag) const { return tag >= 0 && tag < DIRECTOR_TAG_COUNT ? tagIds[tag] : 0; }
    bool IsTesterVersion() const { return testerVersion; }
    // Whether the HUD draws the touch controls; the controls screen switches it.
    bool GetShowVirtualControls() const { return showVirtualControls; }
    void SetShowVirtualControls(bool on) { showVirtualControls = on; }

    // The active profile's graphics settings ("!INFO"), device defaults for missing keys, into the engine
    // settings and the particle detail level.
    void ApplyGraphicsSettings();

    // The stage's colour-grading table (null or empty: the neutral one) as the plane changes it.
    static String ChooseColorGradingTable(const char* stageTable, int plane);
    const String& GetColorGradingTable() const { return colorGradingTable; }
    const char* GetColorGradingOverlayTable() const { return "color-grading/RGBTable-escape.png"; }
    // The overlay the screen tint shows now: the escape table, or the nuke table while a nuke runs.
    const char* GetActiveOverlayTable() const
    {
        return activeOverlayTable.IsEmpty() ? GetColorGradingOverlayTable() : activeOverlayTable.CStr();
    }
    void SetActiveOverlayTable(const char* table)
    {
        activeOverlayTable.Assign(table != nullptr ? table : "");
    }

    // Registers a new "DIFFICULTY_PERK" from the campaign's creature modifiers of the plane and difficulty
    // and the level's monster modifiers; the one it replaces is kept until the next level set-up, as actors
    // may still hold it.
    void SetupDifficultyPerk();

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
    // The crystal bitmap of the preload ("ui/gfx/crystal_shard.png"), held with the rest; null before it.
    cv_bitmap_t* GetCrystalBitmap() const;
    int GetNumberOfMechParts() const { return mechParts.Count(); }
    int GetNumberOfMechHudParts() const { return mechHudParts.Count(); }

    // The players one game holds at most.
    static constexpr int kMaxPlayers = 4;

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
    // A fresh game of one player: the director reset, the hero on the keyboard, mouse and first pad.
    void ResetToOnePlayer();
    int GetNumberOfPlayers() const { return players.Count(); }
    Player* GetPlayer(int index) const;
    Player* FindPlayerByActor(const SOActor* actor) const;
    // The same by the actor's serial (what a monster keeps of the actor that hit it last); null for 0.
    Player* FindPlayerByActorSerial(uint32_t serial) const;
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
    // The player's input settings (bindings, dead zone, button scale) applied again, after a display change.
    void ApplyInputSettings();
    // The profile's virtual-control options onto the controls: at start, at every level set-up and when the
    // active profile changes (the Controls screen only flips them while the player toggles them).
    void ApplyVirtualControlSettings();
    // Takes one level reward (capped at the current curve value).
    void AcknowledgeLevel();
    float GetAcknowledgedLevel() const { return acknowledgedLevel; }
    // Level-ups not yet taken.
    int GetPendingLevelUps() const;
    // The "level_up" stage command: the reward choice when one is pending.
    void OnLevelUpCommand();
    // Whether a key-down's code is the Level up key or button of a living player: its press opens the choice
    // as the command does, since a tap can be over before the hero's next look at the held keys, and a hint
    // over the level stops the hero.
    bool IsLevelUpKey(int code) const;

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

    // The director's tag on an object (false for null or a tag that was never registered).
    bool HasTag(const StageObject* object, int tag) const;
    bool TypeHasTag(const ActorType* type, int tag) const;

    // Spawn budget and area clearing.
    SpawnQuota& GetSpawnQuota() { return spawnQuota; }
    SupplyManager& GetSupplyManager() { return supplyManager; }
    MechManager& GetMechManager() { return mechManager; }
    // The level camera: reset at set-up, snapped to the players, updated every frame.
    CameraManager& GetCamera() { return camera; }
    // The expanding damage waves of the running level.
    ExplosionManager& GetExplosionManager() { return explosions; }
    // The game-wide timed modifiers: emptied at set-up, advanced with the frame; their sum.
    ActorPerks& GetGlobalModifierList() { return globalModifiers; }
    const ModifierSet* GetGlobalModifiers() const { return globalModifiers.GetModifiers(); }
    Vector3 GetMechPosition() const { return mechManager.GetPosition(); }
    // The engine setting "update_game_mode" is on and fewer enemies live than the cap allows.
    bool CanSpawnEnemies() const;
    // Collectibles inside the circle are moved elsewhere; other actors are pushed out.
    void ClearArea(float x, float y, float radius);
    // Hostile actors around the source are pushed away from it.
    void AddImpactToEnemies(SOActor* source, float radius);
    // Living stage actors tagged "STATUE".
    int CountLivingStatues() const;

    // Time dilation.
    void AddTimeDilation(const char* name, bool noFadeIn, float duration, float amount);
    const Array<TimeDilation>& GetTimeDilations() const { return timeDilations; }
    void RemoveAllTimeDilations() { timeDilations.Empty(); }
    // Drops the entries whose name begins with the prefix (a hint closed early ends its own slowdown).
    void RemoveTimeDilationsNamed(const char* prefix);
    // Advances the entries by the real frame time and sets the stage's time scale; the factor.
    float UpdateTimeDilation(Stage* stage, float dt);
    void SpawnRandomTentacle(Stage* stage);
    // The listener's drawing hooks.
    void DrawHUD();
    void DrawStageExtras();
    void DrawActorOverlay(SOActor* actor);
    // While the stage is paused: the camera and the HUD only.
    void UpdatePaused(Stage* stage, float dt);

    // Kills.
    void OnActorCreated(SOActor* actor);
    void OnActorGameStart(SOActor* actor);
    void OnActorKilled(SOActor* actor);
    void OnEnemyKilled(SOActor* actor);
    // The listener's damage hook: scales the damage by the target's kill level and the meta perk
    // "damage_boost", records the last-damage keys on the target and counts it for the attacking player.
    void OnDamageDealt(DamageRecord* record);
    // The death animation tag of a dying actor: "SELF_DESTRUCT", "NORMAL", "FULL" or "PARTIAL".
    const char* ChooseDeathTag(SOActor* actor) const;
    KillStreakCounter& GetKillStreak() { return killStreak; }
    Array<MonsterKillTally>& GetMonsterKillTally() { return monsterKillTally; }
    // "monsterpedia.xml"'s "base" of the monster type, 100 when missing.
    static int GetKillLevelBase(const char* monsterType);
    static int GetKillLevelRequirement(const char* monsterType, int level);
    static int GetKillLevelForCount(const char* monsterType, int kills);
    static int GetKillLevel(const char* monsterType);
    static int GetKillCount(const char* monsterType);
    // Builds the detail record and submits the score for every player.
    void SubmitSurvivalScore(int score);
    static constexpr int kScoreRecordSize = 188;
    void BuildSurvivalScoreRecord(int score, uint8_t* record) const;
    static uint32_t ComputeScoreRecordCheck(const uint8_t* record);
    int GetBestSurvivalScore() const { return bestSurvivalScore; }

    // Back to the state of program start (tests); keeps the services.
    void Clear();

  private:
    // The input for every player who may join, and the cursor kept inside the window for play.
    void SetupPlayersAndCursorForPlay();
    void EndLevel(Stage* stage);
    void PollCompletion(Stage* stage, float dt);
    void UpdateScreenTint(Stage* stage);
    void UpdateMonsterCounter();
    void ShowProgressTutorial();
    // Level set-up and game mode creation steps.
    void FreeRetiredDifficultyPerks();
    void AttachStageTooltipsAndArrows(Stage* stage);
    void SpawnMechPerkRings(Stage* stage);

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
    String activeOverlayTable;
    Array<PerkDefinition*> retiredDifficultyPerks;
    Array<ActorType*> preloadedActorTypes;
    Array<cv_sound_t*> preloadedSounds;
    Array<cv_bitmap_t*> preloadedBitmaps;
    Array<ParticleEffect*> preloadedEffects;
    Array<ActorType*> mechParts;
    Array<cv_bitmap_t*> mechHudParts;
    bool preloaded = false;
    bool extraPreloaded = false;
    DirectorServices services = {};
    DirectorHudHooks hud;
    SpawnQuota spawnQuota;
    SupplyManager supplyManager;
    MechManager mechManager;
    CameraManager camera;
    ExplosionManager explosions;
    ActorPerks globalModifiers;
    KillStreakCounter killStreak;
    Array<TimeDilation> timeDilations;
    Array<MonsterKillTally> monsterKillTally;
    bool virtualControlsShown = false;
    bool showVirtualControls = true;
};

// The actors' behaviour services of the spawn budget, the game mode and the level's counters, answered by
// the director.
void Rules_InstallBehaviorServices();
