// The level's lifecycle: set-up, start, the completion poll, won, lost, the level end after 3 s and the
// answer of the level-ended screen.
#include "rules/director/GameDirector.h"
#include "ui/input/VirtualControls.h"

#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/TagRegistry.h"
#include "actors/types/ActorFlags.h"
#include "actors/weapons/LoopingSoundList.h"
#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "framework/FrameworkHooks.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "actors/types/ActorType.h"
#include "../modes/ModeSupport.h"
#include "cv/UnsetHook.h"
#include "ui/UICompTextbox.h"
#include "options/GameOptions.h"

// The colour that the framework's AddPlayer hook gives to new players.
const Color GameDirector::kHeroColour = {0.2f, 0.85f, 0.2f, 1.0f};

namespace
{
// One player on the input manager, its sources back to their defaults.
void SetupSinglePlayerInput()
{
    // Sets the player count before resetting the sources of player 0. Each hook is tested on its
    // own, so one may be missing without stopping the other.
    EmberlineServiceHooks& hooks = GetEmberlineHooks().services;
    if (CV_HookSet(hooks.SetupPlayers, "EmberlineServiceHooks.SetupPlayers"))
    {
        hooks.SetupPlayers(1);
    }
    if (CV_HookSet(hooks.ResetPlayerSources, "EmberlineServiceHooks.ResetPlayerSources"))
    {
        hooks.ResetPlayerSources(0);
    }
}

// Null when no profile is active, so callers test the result before using it.
Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

// Null can mean that there is no active profile or that the value is not stored; callers cannot
// tell the two apart.
const char* ProfileValue(const char* array, const char* node, const char* key)
{
    Profile* profile = ActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}

// Null equals nothing, not even another null, so a missing profile value cannot match by accident.
bool Equals(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

void SwitchScreen(const char* name)
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
    {
        screens.SwitchScreen(name);
    }
}

// A plain function that ShowLevelEnded can take as its callback; it passes the chosen action on to
// the one director.
void LevelEndedCallback(const char* action)
{
    GameDirector::Get().OnLevelEndedAction(action);
}

// The stage's file name without "stages/" and ".xml".
String LevelName(const Stage* stage)
{
    const char* file = stage->fileName.CStr();
    // Only a leading folder is cut: "stages/arena/one.xml" becomes "arena/one", and a name without
    // the prefix stays as it is.
    if (strncmp(file, "stages/", 7) == 0)
    {
        file += 7;
    }
    String name(file);
    int length = name.Length();
    // The length test keeps the pointer from moving in front of the text of a short name. For
    // "arena01.xml" the length is 11, so 7 characters are kept and the result is "arena01".
    if (length >= 4 && strcmp(name.CStr() + length - 4, ".xml") == 0)
    {
        name = String::Format("%.*s", length - 4, name.CStr());
    }
    return name;
}
} // namespace

void LevelState::Reset()
{
    *this = LevelState();
    // The cap depends on the device, so it is set after the members' defaults. CreateGameMode then
    // replaces it with the player's stored cap where that applies.
    maxEnemies = GameDirector::GetDefaultMaxEnemies();
}

bool Player::IsActorAlive() const
{
    return actor != nullptr && actor->IsAlive();
}

int GameDirector::GetDefaultMaxEnemies()
{
    return DeviceTierSettings::Get().maxEnemies;
}

// Created on first use and destroyed at program exit, when the destructor clears the last level.
GameDirector& GameDirector::Get()
{
    static GameDirector director;
    return director;
}

// Clear does not free the retired difficulty perks, so they need their own call here. SetupLevel
// frees them too, before it sets up the next perk.
GameDirector::~GameDirector()
{
    Clear();
    FreeRetiredDifficultyPerks();
}

// Brings the director back to having no level, players or mode. The installed services, the HUD
// hooks and the camera are left alone, so the next level can be set up without installing anything
// again.
void GameDirector::Clear()
{
    // Nothing of the last level's stage stays referenced.
    explosions.Init(nullptr);
    globalModifiers.Reset();
    mechManager = MechManager();
    supplyManager = SupplyManager();
    spawnQuota.Clear();
    timeDilations.Empty();
    killStreak = KillStreakCounter();
    monsterKillTally.Empty();
    DeletePlayers();
    delete gameMode;
    // Set to null because CreateGameMode deletes the old mode before it makes a new one; a stale
    // pointer would be freed twice.
    gameMode = nullptr;
    gameGoals.Empty();
    levelState = LevelState();
    // The chapter, level and game type go back to their defaults here, so whoever starts a level
    // must set them after Clear, not before.
    parameters = LevelParameters();
    experience = 0.0f;
    acknowledgedLevel = 0.0f;
    bestSurvivalScore = 0;
    stage = nullptr;
    pendingOutro = String();
}

// Adds a player at the end of the list and returns null when four are already there. The director
// owns the result and deletes it in DeletePlayers, so a CreatePlayer service must return an object
// made with new that nobody else frees.
Player* GameDirector::AddPlayer(const char* characterFile, const Color& colour)
{
    if (players.Count() >= 4)
    {
        CV_Core_Log(CV_LOG_WARNING, "GameDirector: no room for a fifth player.");
        return nullptr;
    }
    const char* file = characterFile != nullptr ? characterFile : "";
    Player* player = CV_HookSet(services.CreatePlayer, "DirectorServices.CreatePlayer")
                         ? services.CreatePlayer(file, colour)
                         : nullptr;
    // Reached when the service is unset and also when it returns null, so a plain Player stands in
    // for both cases.
    if (player == nullptr)
    {
        player = new Player(file, colour);
    }
    // Taken before the player is added, so the index equals the position in the list: the first
    // player gets 0. GetPlayer and the player index in stage messages rely on this match.
    player->SetIndex(players.Count());
    players.Add(player);
    return player;
}

void GameDirector::ResetToOnePlayer()
{
    Reset();
    // Must follow Reset, which sets the input manager up for kMaxPlayers; in the other order the
    // single-player set-up would be overwritten. Reset also deletes the existing players, so the
    // hero added next is the only one.
    SetupSinglePlayerInput();
    AddPlayer("characters/quillon.xml", heroColour);
}

// Any index is accepted, and one out of range gives null instead of reading past the list.
Player* GameDirector::GetPlayer(int index) const
{
    return index >= 0 && index < players.Count() ? players[index] : nullptr;
}

Player* GameDirector::FindPlayerByActor(const SOActor* actor) const
{
    for (Player* player : players)
    {
        // Matches the player's own actor as well as the mech, so either one leads to the same
        // player. The null test is needed because a player without an actor would otherwise match
        // a null argument.
        if (actor != nullptr && (player->GetActor() == actor || player->GetMechOrOwnActor() == actor))
        {
            return player;
        }
    }
    return nullptr;
}

bool GameDirector::IsAnyPlayerAlive() const
{
    for (Player* player : players)
    {
        if (player->IsActorAlive())
        {
            return true;
        }
    }
    return false;
}

void GameDirector::DeletePlayers()
{
    for (Player* player : players)
    {
        delete player;
    }
    // Emptied at once so that no freed player stays in the list. Player pointers taken earlier are
    // invalid after this, which includes each Reset.
    players.Empty();
}

// Writes the graphics choices into the engine settings, with the device tier's values handed to
// GameOptions for each one. Reset calls it, so changed options are applied again whenever the
// director is reset.
void GameDirector::ApplyGraphicsSettings()
{
    const DeviceTierSettings& tier = DeviceTierSettings::Get();
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    bool post = GameOptions::PostProcessing(tier.postProcessing);
    settings.SetBoolean("draw_post_processing", post);
    settings.SetBoolean("draw_post_processing_color_grading", post);
    settings.SetBoolean("draw_bloom_filter", GameOptions::Bloom(tier.bloom));
    const char* resolution = GameOptions::ResolutionDetail(tier.resolutionDetail.CStr());
    // The option is text holding a percentage and the setting is a fraction: "75" becomes 0.75.
    settings.SetFloat("resolution_detail", (float)atof(resolution) * 0.01f);
    settings.SetBoolean("use_fxaa", GameOptions::Fxaa(tier.fxaa));
    const char* detail = GameOptions::Stored(GameOption::ParticleDetailLevel);
    // A stored choice wins over the device tier. Text that is not a number becomes 0 through atoi.
    ParticleEffectManager::GetInstance()->SetDetailLevel(detail != nullptr ? atoi(detail)
                                                                           : tier.particleDetailLevel);
    if (GetFeatureManager().ProductFeatureExists("MOBILE_PERFORMANCE_OPTIONS"))
    {
        cv_api_t* api = Framework_GetEngineApi();
        if (api != nullptr && api->CallExtension != nullptr)
        {
            // Sent in both modes, so turning the 30 FPS option off sets the interval back to 1.
            api->CallExtension("SetRenderFrameInterval", GameOptions::ThirtyFpsMode() ? "2" : "1");
        }
    }
}

// Prepares for new players but keeps the level state, the parameters, the game mode and the stage.
// SetupLevel depends on this: it may reset after the mode has been created. Afterwards there are
// no players until AddPlayer is called.
void GameDirector::Reset()
{
    ApplyGraphicsSettings();
    SetupPlayersAndCursorForPlay();
    // The ability hint counts down from 10 once per profile.
    if (Profile* profile = ActiveProfile())
    {
        // Only a missing value is written, so a count that has already started to run down is not
        // set back to 10.
        if (profile->GetValue("UI_HINTS", "ability", "value") == nullptr)
        {
            profile->SetValue("UI_HINTS", "ability", "value", "10");
        }
    }
    // The missions and the crystal balance are the active profile's, also after a profile switch.
    MissionManager::Get().FollowActiveProfile();
    DeletePlayers();
    MetaCrystals::Get().ReloadCrystals();
}

void GameDirector::SetupPlayersAndCursorForPlay()
{
    EmberlineServiceHooks& hooks = GetEmberlineHooks().services;
    if (CV_HookSet(hooks.SetupPlayers, "EmberlineServiceHooks.SetupPlayers"))
    {
        hooks.SetupPlayers(kMaxPlayers);
    }
    // The cursor is kept inside the window when the player's Controls option asks for it; a developer
    // works with other windows beside the game, so his cursor stays free.
    const bool lock = !Framework_IsDeveloperMode() &&
                      CV_HookSet(hooks.GetLockCursorToWindow, "EmberlineServiceHooks.GetLockCursorToWindow") &&
                      hooks.GetLockCursorToWindow();
    cv_api_t* api = Framework_GetEngineApi();
    // The extension is told "0" as well as "1", so an earlier clip is released when the option is
    // turned off. An unset GetLockCursorToWindow hook counts as off.
    if (api != nullptr && api->CallExtension != nullptr)
    {
        api->CallExtension("ClipCursor", lock ? "1" : "0");
    }
}

void GameDirector::StartLevel(int levelIndex)
{
    // Players come first, because the steps below work on the player list, and this function may
    // be called with none. Creating them here also means the later check in SetupLevel finds
    // players and does not mark the level as a test play.
    if (players.Count() == 0)
    {
        ResetToOnePlayer();
    }
    if (CV_HookSet(services.StartCampaignLevel, "DirectorServices.StartCampaignLevel"))
    {
        services.StartCampaignLevel(levelIndex);
    }
    for (Player* player : players)
    {
        // Perks belong to one run, so a restarted or following level begins without those picked
        // before.
        player->ClearPerks();
    }
    if (CV_HookSet(services.MissionsLevelStarted, "DirectorServices.MissionsLevelStarted"))
    {
        services.MissionsLevelStarted();
    }
}

void GameDirector::PlaySurvival()
{
    // As a level: started from the menus (the leaderboards' Play) with no player yet, it gets the hero, and is
    // no stage editor test play (whose Restart goes back to the editor).
    if (players.Count() == 0)
    {
        ResetToOnePlayer();
    }
    if (CV_HookSet(services.PlayCampaignSurvival, "DirectorServices.PlayCampaignSurvival"))
    {
        services.PlayCampaignSurvival();
    }
    for (Player* player : players)
    {
        player->ClearPerks();
    }
}

void GameDirector::Restart()
{
    // Game type 1 is survival, which has no level index to return to. Any other type starts the
    // campaign's current level again, or the level in the parameters when the campaign does not
    // offer its index.
    if (parameters.gameType == 1)
    {
        PlaySurvival();
        return;
    }
    StartLevel(CV_HookSet(services.GetCurrentLevelIndex, "DirectorServices.GetCurrentLevelIndex")
                   ? services.GetCurrentLevelIndex()
                   : parameters.level);
}

// Builds the level around a new stage, and the order matters: the mode resets the level state,
// then players, spawners and camera are placed, then whatever depends on the camera's view. With a
// null stage only the steps that need no stage objects are done.
void GameDirector::SetupLevel(Stage* newStage)
{
    stage = newStage;
    bestSurvivalScore = 0;
    if (Profile* profile = ActiveProfile())
    {
        // Removes the trophies recorded for the last level, so that they are not taken for this
        // level's.
        profile->RemoveArray("LAST_LEVEL_MONSTER_TROPHIES");
    }
    if (Framework_IsDeveloperMode())
    {
        // Layout edits show at the next level.
        GetVirtualControls().Initialize();
    }
    ApplyVirtualControlSettings();
    CreateGameMode(newStage);
    camera.Reset();
    if (CV_HookSet(hud.BindComponents, "DirectorHudHooks.BindComponents"))
    {
        hud.BindComponents();
    }
    // Has to come before the spawner actors are created below, since they register with this
    // quota.
    spawnQuota.ResetForLevel();
    LoopingSoundList::Global().StopAll();
    // A stage started directly (from the stage editor) gets the hero and runs as a test play.
    if (players.Count() == 0)
    {
        ResetToOnePlayer();
        // Set after CreateGameMode, which resets the level state and would wipe the flag. While it
        // is set, PollCompletion does not end the level, and Restart goes back to the editor.
        levelState.editorTestPlay = true;
    }
    if (newStage != nullptr)
    {
        FreeRetiredDifficultyPerks();
        SetupDifficultyPerk();
        colorGradingTable =
            ChooseColorGradingTable(newStage->keyValues.GetString("color_grading_bm_name", nullptr),
                                    MetaGame::Get().GetActiveDifficulty());
        if (!parameters.colorGrading.IsEmpty())
        {
            newStage->keyValues.SetString("color_grading_bm_name", parameters.colorGrading.CStr());
        }
        // The camera follows a "fixed_camera_position" marker when the stage has one (the last one wins);
        // a marker of an earlier stage is forgotten, its object may be gone.
        camera.SetFixedTarget(nullptr);
        // The buffer belongs to the stage and is used for both marker queries, so the results of
        // the first must be used up before the second one. Each query returns at most 2048
        // markers.
        StageObject** markers = newStage->AcquireQueryBuffer();
        int count = newStage->GetMarkersById(markers, 2048, "fixed_camera_position");
        for (int i = 0; i < count; ++i)
        {
            camera.SetFixedTarget(markers[i]);
        }
        // Every "spawn_enemies" marker gets a spawner actor, which registers itself with the spawn budget.
        ActorType* spawner = ActorTypeRegistry::Global().GetActorType("actors/props/spawner.xml", true);
        count = newStage->GetMarkersById(markers, 2048, "spawn_enemies");
        // The markers are copied out because creating actors in the loop below could run other
        // queries that write into the same buffer.
        Array<StageObject*> found;
        for (int i = 0; i < count; ++i)
        {
            found.Add(markers[i]);
        }
        for (StageObject* marker : found)
        {
            if (spawner != nullptr)
            {
                newStage->CreateActor(spawner, marker->transform.worldPosition, false,
                                      marker->transform.GetWorldAngle());
            }
        }
        SpawnPlayers(newStage);
        // Runs after the players are spawned, so the camera has actors to follow, and before the
        // mech perk rings, which test their spots against the camera's view.
        camera.Update(newStage, true, 0.0f);
        SpawnMechPerkRings(newStage);
        if (CV_HookSet(services.SetColorGradingOverlay, "DirectorServices.SetColorGradingOverlay"))
        {
            services.SetColorGradingOverlay(GetColorGradingOverlayTable(), 0.0f);
        }
        if (CV_HookSet(hud.UpdateLayout, "DirectorHudHooks.UpdateLayout"))
        {
            hud.UpdateLayout();
        }
    }
}

// Picks the table by plane. Planes 1 and 2 have their own, and from 3 on odd planes are red and
// even ones yellow: 3 is red, 4 yellow, 5 red. Only below plane 1 does the stage's own table
// count, with a fixed default when its name is null or empty.
String GameDirector::ChooseColorGradingTable(const char* stageTable, int plane)
{
    if (plane == 1)
    {
        return String("color-grading/RGBTable-deep_blue.png");
    }
    if (plane == 2)
    {
        return String("color-grading/RGBTable-deep_green.png");
    }
    if (plane >= 3)
    {
        return String(plane % 2 == 1 ? "color-grading/RGBTable-red.png"
                                     : "color-grading/RGBTable-yellow.png");
    }
    return String(stageTable != nullptr && stageTable[0] != '\0' ? stageTable
                                                                 : "color-grading/RGBTable16x1.png");
}

// Resets what belongs to a single level and starts the mode for the current game type. SetupLevel
// calls it before players exist, so nothing in here, including the mode's Start, can count on a
// player actor.
void GameDirector::CreateGameMode(Stage* newStage)
{
    levelState.Reset();
    int deviceDefault = GetDefaultMaxEnemies();
    int maxEnemies = deviceDefault;
    // A stored cap can only raise the device's own, up to 900. With a device default of 300, "150"
    // ends as 300, "500" stays 500 and "1200" becomes 900. The lower limit is applied last, so a
    // device default above 900 would win over the 900.
    if (const char* text = GameOptions::Stored(GameOption::MaxEnemies))
    {
        maxEnemies = atoi(text);
    }
    if (maxEnemies > 900)
    {
        maxEnemies = 900;
    }
    if (maxEnemies < deviceDefault)
    {
        maxEnemies = deviceDefault;
    }
    levelState.maxEnemies = maxEnemies;

    // The old mode is deleted before the new one is made, so the two do not exist side by side.
    // Without a factory the pointer becomes null, and code that uses the mode has to allow for
    // that, as PollCompletion does.
    delete gameMode;
    gameMode = CV_HookSet(services.CreateGameMode, "DirectorServices.CreateGameMode")
                   ? services.CreateGameMode(parameters.gameType)
                   : nullptr;
    if (parameters.gameType == 1)
    {
        // Survival ignores the profile's cap.
        levelState.maxEnemies = deviceDefault;
    }
    if (gameMode == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "GameDirector: the level runs without a game mode (game type %d).",
                    parameters.gameType);
    }
    else
    {
        // Starts after the enemy cap is final, but before the resets below. Experience, kill
        // streak, global modifiers, time dilations, tooltips and target pointers that a mode set
        // in Start would be lost again.
        gameMode->Start();
    }
    experience = 0.0f;
    acknowledgedLevel = 0.0f;
    killStreak.Reset(300);
    // Falls back to the stage already held when the caller passes none.
    explosions.Init(newStage != nullptr ? newStage : stage);
    globalModifiers.Reset();
    // A slow-down left by the previous level (one lost during a tutorial overlay) ends with it.
    timeDilations.Empty();
    if (CV_HookSet(hud.ClearTooltips, "DirectorHudHooks.ClearTooltips"))
    {
        hud.ClearTooltips();
    }
    if (CV_HookSet(hud.ClearTargetPointers, "DirectorHudHooks.ClearTargetPointers"))
    {
        hud.ClearTargetPointers();
    }
    if (Profile* profile = ActiveProfile())
    {
        // The rerolls are refilled at each level to the level of the perk, so unused ones do not
        // add up. The cast drops any fraction.
        profile->SetValueFormat("INFO", "rerolls_left", "value", "%d",
                                (int)ActorRules_GetMetaPerkLevel("reroll_perks"));
    }
    // The unlock queue's defaults are there from the start, not only from the first won level on: a new
    // profile's Quick Play or survival run has gadgets to offer at a level-up and weapons to drop.
    CampaignServices& campaign = MetaGame::Get().Services();
    if (CV_HookSet(campaign.UnlockUpTo, "CampaignServices.UnlockUpTo"))
    {
        campaign.UnlockUpTo(0);
    }
    // Comes after the tooltips and target pointers were cleared above; earlier, the new ones would
    // be removed at once.
    AttachStageTooltipsAndArrows(newStage != nullptr ? newStage : stage);
}

// The "mech" meta perk rings the first player's marker with dagons unseen by the players: ring i of 0 up
// to the plane makes 8 + 3i tries within 500 + 300i. A spot inside the camera's view at the start is left
// empty: in an arena smaller than the rings the players would begin with dagons at their side.
void GameDirector::SpawnMechPerkRings(Stage* target)
{
    // The conditions are tested from left to right, so each service is known to be set before it
    // is called. Stages tested from the editor and tutorial levels get no dagons, whatever the
    // perk says.
    StageObject* marker = target->GetMarkerById("player_1");
    if (marker == nullptr || target->testingFromEditor || parameters.tutorialLevel ||
        !CV_HookSet(services.IsMetaPerkActive, "DirectorServices.IsMetaPerkActive") ||
        !services.IsMetaPerkActive("mech") ||
        !CV_HookSet(services.FindSpawnPositionInRadius, "DirectorServices.FindSpawnPositionInRadius"))
    {
        return;
    }
    ActorType* dagon = ActorTypeRegistry::Global().GetActorType("actors/monsters/dagon.xml", true);
    if (dagon == nullptr)
    {
        return;
    }
    Vector3 centre = marker->transform.worldPosition;
    // The cast gives null when the main camera is of another type. The view test is then skipped
    // and any free spot is accepted.
    SOCamera* view = dynamic_cast<SOCamera*>(target->GetMainCamera());
    int plane = MetaGame::Get().GetActiveDifficulty();
    // Ring 0 is included, so plane 0 already has 8 tries within 500. Plane 2 has 8 + 11 + 14 = 33
    // tries, within 500, 800 and 1100. The search covers the whole disc around the marker, so the
    // rings overlap and the inner area is filled most densely.
    for (int ring = 0; ring <= plane; ++ring)
    {
        for (int attempt = 0; attempt < 8 + 3 * ring; ++attempt)
        {
            Vector3 position;
            // A try that finds no free spot, or one in view, is not repeated, so fewer dagons than
            // tries may appear. The view is tested with a radius of 60 against a clearance of 40,
            // which leaves a margin at the edge of the screen.
            if (services.FindSpawnPositionInRadius(target, &position, centre, 500.0f + 300.0f * (float)ring,
                                                   40.0f) &&
                (view == nullptr || !view->IsSphereInsideFrustum(position, 60.0f)))
            {
                target->CreateActor(dagon, position, false, 6.2831853f * (float)rand() / (float)RAND_MAX);
            }
        }
    }
}

// Goes once through the objects of the stage and gives each the tooltip and the arrow that its own
// values, its tags or its actor type ask for. It needs the objects to be on the stage already;
// those created later are not covered.
void GameDirector::AttachStageTooltipsAndArrows(Stage* target)
{
    if (target == nullptr)
    {
        return;
    }
    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
    uint32_t usable = (uint32_t)tagIds[TAG_USABLE];
    uint32_t arrowTag = TagRegistry::Global().FindOrRegister("ARROW");
    for (int i = 0; i < target->GetNumberOfStageObjects(); ++i)
    {
        StageObject* object = target->GetStageObjectByIndex(i);
        // Empty slots in the stage's object list are skipped.
        if (object == nullptr)
        {
            continue;
        }
        SOActor* actor = SOActor_From(object);
        const KeyValueStore* typeValues = actor != nullptr && actor->GetActorType() != nullptr
                                              ? actor->GetActorType()->properties.customKeyValues
                                              : nullptr;
        // The object's own text, else its actor type's, with every button token (17); a usable object
        // then gets the use action's prompt (4) in its place.
        const KeyValueStore* source =
            object->keyValues.GetString("tooltip", nullptr) != nullptr ? &object->keyValues
            : typeValues != nullptr && typeValues->GetString("tooltip", nullptr) != nullptr ? typeValues
                                                                                            : nullptr;
        // With no text on either the object or its type, source is null and this tooltip is left
        // out.
        if (CV_HookSet(behaviors.addTooltip, "ActorBehaviorServices.addTooltip") && source != nullptr)
        {
            behaviors.addTooltip(object, modes::Translate(source->GetString("tooltip", "")), 17,
                                 source->GetFloat("tooltip_scale", 1.0f), behaviors.user);
        }
        // True for a usable object without a text of its own, even if its type has one: that
        // object gets the type's text first and then this prompt. A usable object with its own
        // text keeps it.
        if (CV_HookSet(behaviors.addTooltip, "ActorBehaviorServices.addTooltip") &&
            source != &object->keyValues && object->tags.Test(usable))
        {
            behaviors.addTooltip(object, modes::Translate("{button}Activate"), 4, 1.0f, behaviors.user);
        }
        // Any one of three is enough: the object's own key, the ARROW tag or the actor type's key.
        // A false on the object therefore does not turn off an arrow that its type asks for.
        bool arrow = object->keyValues.GetBoolean("arrow", false) || object->tags.Test(arrowTag) ||
                     (typeValues != nullptr && typeValues->GetBoolean("arrow", false));
        if (arrow && CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
        {
            services.AddTargetPointer(object);
        }
    }
}

// Runs when play begins on a stage that has been set up. It empties the goals, announces the level
// and brings the stage screen's widgets in line with it.
void GameDirector::OnLevelStarted(Stage* newStage)
{
    stage = newStage;
    if (newStage != nullptr && services.LogPlayEvent != nullptr)
    {
        String event = String::Format("LevelStart:%s", LevelName(newStage).CStr());
        services.LogPlayEvent(event.CStr());
    }
    if (CV_HookSet(services.PlaySound, "DirectorServices.PlaySound"))
    {
        services.PlaySound("sfx/big_hit");
    }
    // Goals left over from the previous level are dropped here, so goals added before this call do
    // not survive it.
    gameGoals.Empty();
    if (CV_HookSet(services.IsLevelCompleted, "DirectorServices.IsLevelCompleted") &&
        services.IsLevelCompleted(parameters.chapter, parameters.level))
    {
        // A level that was completed before starts with its objective marked as both placed and
        // taken.
        levelState.objectivePlaced = true;
        levelState.objectiveTaken = true;
    }
    const LevelDefinition& definition = MetaGame::Get().GetLevel(MetaGame::Get().GetCurrentLevel());
    if (CV_HookSet(hud.ShowMessage, "DirectorHudHooks.ShowMessage") && !definition.title.IsEmpty())
    {
        hud.ShowMessage(modes::Translate(definition.title.CStr()), 6, Color{1.0f, 1.0f, 1.0f, 1.0f}, 4.0f);
    }
    if (modes::HasStageScreen())
    {
        // The widgets are set one by one, the hidden ones too, so that what an earlier level
        // showed on the same screen does not stay.
        modes::SetStageCompVisible("survival_score", false);
        modes::SetStageCompVisible("monsters_left", true);
        if (UICompTextbox* level = modes::StageTextbox("level_textbox"))
        {
            level->SetText("%d", GetLevel());
        }
        UpdateMonsterCounter();
        modes::SetStageCompVisible("battery_helper",
                                   CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") &&
                                       services.IsBatteryLevel());
        modes::SetStageCompVisible("crystal_helper", false);
    }
    if (CV_HookSet(hud.UpdateLevelUpDisplay, "DirectorHudHooks.UpdateLevelUpDisplay"))
    {
        hud.UpdateLevelUpDisplay();
    }
}

// Called with the elapsed scaled time. It first asks the mode at intervals whether the level is
// completed, then counts the delay between a win or loss and the level's end. A win found here
// starts that delay within the same call.
void GameDirector::PollCompletion(Stage* currentStage, float scaled)
{
    // The completion poll does not look at the lost flag: a mode that completes wins the level.
    bool focusing = CV_HookSet(services.IsCameraFocusMoving, "DirectorServices.IsCameraFocusMoving") &&
                    services.IsCameraFocusMoving();
    // While the camera is moving its focus the timer stands still, so a win does not interrupt the
    // shot. A dead boss lifts this hold. Once won is set the check does not run again.
    if (!levelState.won && gameMode != nullptr && !(focusing && !gameMode->IsBossDead()))
    {
        levelState.winCheckTimer += scaled;
        if (levelState.winCheckTimer >= kWinCheckInterval)
        {
            levelState.winCheckTimer = 0.0f;
            if (gameMode->CheckLevelCompleted())
            {
                // Set before the hooks and OnLevelWon are called, so they already see the level as
                // won.
                levelState.won = true;
                if (services.LogPlayEvent != nullptr)
                {
                    services.LogPlayEvent(currentStage->fileName.CStr());
                }
                if (CV_HookSet(hud.ShowMessage, "DirectorHudHooks.ShowMessage"))
                {
                    hud.ShowMessage(modes::Translate("Level Completed"), 5, Color{1.0f, 1.0f, 1.0f, 1.0f},
                                    4.0f);
                }
                if (CV_HookSet(services.MissionsLevelFinished, "DirectorServices.MissionsLevelFinished"))
                {
                    services.MissionsLevelFinished(parameters.level, parameters.chapter,
                                                   parameters.difficulty);
                }
                OnLevelWon();
            }
        }
    }
    // The timer must still be within the delay to enter, which lets EndLevel run once. With a
    // delay of 3, a timer of 2.99 and a step of 0.02 give 3.01 and end the level; in the next call
    // 3.01 is past the delay and the block is skipped.
    if ((levelState.won || levelState.lost) && !levelState.editorTestPlay &&
        levelState.endTimer <= kLevelEndDelay)
    {
        levelState.endTimer += scaled;
        if (levelState.endTimer > kLevelEndDelay)
        {
            EndLevel(currentStage);
        }
    }
}

// Stops the stage and its looping sounds, saves the profiles and shows the level-ended screen with
// LevelEndedCallback. The player's choice on that screen comes back through OnLevelEndedAction.
void GameDirector::EndLevel(Stage* currentStage)
{
    currentStage->SetPaused(true);
    levelState.ended = true;
    LoopingSoundList::Global().StopAll();
    ProfileManager::Get().SaveAllProfiles();
    // Tested before the loss, so a level with both flags set ends as won. The return at the end of
    // this block keeps the failure reports below away from a win.
    if (levelState.won)
    {
        // Emptied first, so the outro of an earlier win cannot show up when this level has none.
        pendingOutro = String();
        int difficulty = parameters.difficulty;
        // Only difficulties 0 to 2 are asked for an outro file. The file is just remembered here
        // and shown when the player closes the level-ended screen.
        if (difficulty >= 0 && difficulty <= 2 &&
            CV_HookSet(services.GetOutroFile, "DirectorServices.GetOutroFile"))
        {
            if (const char* outro = services.GetOutroFile(difficulty))
            {
                pendingOutro = outro;
            }
        }
        if (CV_HookSet(services.ShowLevelEnded, "DirectorServices.ShowLevelEnded"))
        {
            services.ShowLevelEnded(0, LevelEndedCallback);
        }
        // Comes after the level-ended screen has been shown, so a screen remains when the stage's
        // own is taken away.
        if (!pendingOutro.IsEmpty() && services.PopScreen != nullptr)
        {
            services.PopScreen("Stage");
        }
        if (CV_HookSet(services.OnCampaignLevelWon, "DirectorServices.OnCampaignLevelWon"))
        {
            services.OnCampaignLevelWon();
        }
        return;
    }
    if (CV_HookSet(services.ReportLevelPlayed, "DirectorServices.ReportLevelPlayed"))
    {
        services.ReportLevelPlayed();
    }
    if (services.LogPlayEvent != nullptr)
    {
        String event = String::Format("LevelFailed:%s", currentStage->fileName.CStr());
        services.LogPlayEvent(event.CStr());
    }
    if (CV_HookSet(services.ShowLevelEnded, "DirectorServices.ShowLevelEnded"))
    {
        // The first argument tells the screen the result: 0 is a win, 1 a loss with game type 0,
        // and 2 a loss with any other type.
        services.ShowLevelEnded(parameters.gameType == 0 ? 1 : 2, LevelEndedCallback);
    }
}

// Wins the level at once, without asking the mode. The missions are told here because
// PollCompletion skips its own win branch once won is set; its delay still counts and then ends
// the level. A level already lost stays lost.
void GameDirector::CompleteLevel()
{
    if (levelState.lost)
    {
        return;
    }
    if (CV_HookSet(services.MissionsLevelFinished, "DirectorServices.MissionsLevelFinished"))
    {
        services.MissionsLevelFinished(parameters.level, parameters.chapter, parameters.difficulty);
    }
    levelState.completedByCommand = true;
    levelState.won = true;
    for (Player* player : players)
    {
        if (player->IsActorAlive())
        {
            SOActor* actor = player->GetActor();
            // Adds one flag and keeps the others. Living players could otherwise die during the
            // end delay, and the last death would call GameOver on a won level.
            actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
        }
    }
    OnLevelWon();
}

// Shared by the completion poll and CompleteLevel, which both set won before calling it. A test
// play from the editor gets none of the effects below.
void GameDirector::OnLevelWon()
{
    if (levelState.editorTestPlay)
    {
        return;
    }
    // The win is heard as the loss is (GameOver's "sfx/thumps").
    if (CV_HookSet(services.PlaySound, "DirectorServices.PlaySound"))
    {
        services.PlaySound("sfx/ui/level-won");
    }
    // The slow-downs are removed and the stage's time scale is set to 1 directly, so the scene
    // after the win runs at normal speed.
    timeDilations.Empty();
    if (stage != nullptr)
    {
        stage->SetTimeScale(1.0f);
    }
    // No take-off when mechs are disabled or on a battery level. An unset IsBatteryLevel hook
    // counts as no battery level.
    if (parameters.mechDisabled ||
        (CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") && services.IsBatteryLevel()))
    {
        return;
    }
    for (Player* player : players)
    {
        if (player->IsActorAlive())
        {
            if (CV_HookSet(services.SendMechTakeOff, "DirectorServices.SendMechTakeOff"))
            {
                services.SendMechTakeOff(stage, player->GetActor(), 1.0f);
            }
            // Only the first living player takes off; the loop ends here even when the take-off
            // hook is unset.
            return;
        }
    }
}

// Marks the level as lost and records the score, but does not end it: PollCompletion sees the flag
// and calls EndLevel after the delay.
void GameDirector::GameOver()
{
    MusicManager::Get().StopMusic();
    if (CV_HookSet(services.PlaySound, "DirectorServices.PlaySound"))
    {
        services.PlaySound("sfx/thumps");
    }
    levelState.lost = true;
    levelState.endClock = stage != nullptr ? (int32_t)stage->GetTime() : 0;
    if (parameters.survival)
    {
        if (Profile* profile = ActiveProfile())
        {
            // Each number of players has its own record, so a run with two players is kept under
            // "survival_2".
            String node = String::Format("survival_%d", players.Count());
            const char* stored = profile->GetValue("HighScore", node.CStr(), "value");
            // A first run or a better one is stored, cut to a whole number: with "1200" stored, an
            // experience of 1350.8 writes "1350". The score is submitted below even when it is no
            // record.
            if (stored == nullptr || atof(stored) < experience)
            {
                profile->SetValueFormat("HighScore", node.CStr(), "value", "%d", (int)experience);
            }
        }
        SubmitSurvivalScore((int)experience);
        ProfileManager::Get().SaveAllProfiles();
    }
    if (CV_HookSet(services.MissionsPlayerDied, "DirectorServices.MissionsPlayerDied"))
    {
        services.MissionsPlayerDied();
    }
}

// Ends the level on request and not through a death, so GameOver's sound, high score and mission
// report do not happen here. A test play goes back to the editor and keeps its flags.
void GameDirector::EndGame()
{
    if (levelState.editorTestPlay)
    {
        if (services.ReturnToStageEditor != nullptr)
        {
            services.ReturnToStageEditor();
        }
        return;
    }
    levelState.lost = true;
    // Cleared because EndLevel tests won first and would otherwise treat the ended game as a win.
    levelState.won = false;
    // Just under the delay, so the level ends on the next frame.
    levelState.endTimer = 2.9999990f;
}

// Acts on the name of the chosen button. Names other than the three below do nothing, and null is
// ignored.
void GameDirector::OnLevelEndedAction(const char* action)
{
    if (action == nullptr)
    {
        return;
    }
    if (strcmp(action, "Restart") == 0)
    {
        if (stage != nullptr)
        {
            stage->SetPaused(true);
        }
        // A test play has no campaign level to start again, so it returns here in either case; the
        // editor opens only when its feature is enabled and the hook is set.
        if (levelState.editorTestPlay)
        {
            if (CV_Core_IsFeatureEnabled("STAGE_EDITOR") && services.ReturnToStageEditor != nullptr)
            {
                services.ReturnToStageEditor();
            }
            return;
        }
        Restart();
    }
    if (strcmp(action, "Close") == 0)
    {
        if (!parameters.survival &&
            CV_HookSet(services.StoreCrystalLocation, "DirectorServices.StoreCrystalLocation"))
        {
            services.StoreCrystalLocation();
        }
        if (!pendingOutro.IsEmpty())
        {
            EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
            if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
            {
                // The file and the return target are sent before the screen is pushed, so they are
                // in place when it opens.
                screens.SendScreenMessage("QuillonGameIntro", "IntroSourceFile", pendingOutro.CStr());
                screens.SendScreenMessage("QuillonGameIntro", "ReturnTarget", "LEVEL_SELECTION");
            }
            if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
            {
                screens.PushScreen("QuillonGameIntro", 0);
            }
            // Emptied after use, so closing again takes the normal way below and does not show the
            // outro twice.
            pendingOutro = String();
        }
        else
        {
            const char* status = ProfileValue("LastLevelResult", "status", "value");
            const char* go = ProfileValue("LastLevelResult", "goto", "value");
            int next = (CV_HookSet(services.GetCurrentLevelIndex, "DirectorServices.GetCurrentLevelIndex")
                            ? services.GetCurrentLevelIndex()
                            : parameters.level) +
                       1;
            int count = CV_HookSet(services.GetLevelCount, "DirectorServices.GetLevelCount")
                            ? services.GetLevelCount()
                            : 0;
            // The next level starts directly only after a won tutorial level whose stored result
            // asks for it. The index must stay below the count: with 3 levels and the current
            // index 2, next is 3 and the world map opens. Without a GetLevelCount hook the count
            // is 0, so the map opens too.
            if (Equals(status, "win") && Equals(go, "next_level") && parameters.tutorialLevel && next < count)
            {
                StartLevel(next);
            }
            else
            {
                SwitchScreen("WorldMap");
            }
        }
    }
    if (strcmp(action, "Leaderboards") == 0)
    {
        // The world map is opened first, so it lies beneath the leaderboard and is there when that
        // is closed.
        SwitchScreen("WorldMap");
        bool shown =
            CV_HookSet(services.ShowPlatformLeaderboard, "DirectorServices.ShowPlatformLeaderboard") &&
            services.ShowPlatformLeaderboard("survival_1");
        // The game's own leaderboard screen is used when the platform hook is unset and also when
        // it reports that it showed nothing.
        if (!shown)
        {
            EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
            if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
            {
                screens.PushScreen("Leaderboards", 0);
            }
        }
    }
}

void GameDirector::OnEditorEntered(bool testPlay)
{
    MusicManager::Get().StopMusic();
    LoopingSoundList::Global().StopAll();
    if (testPlay)
    {
        // Only set here, not cleared when testPlay is false. The next CreateGameMode resets the
        // whole level state and the flag with it.
        levelState.editorTestPlay = true;
    }
}

void GameDirector::OnEditorLeft(bool reset)
{
    if (reset)
    {
        Reset();
    }
}

// Handles the five commands meant for the director, one after the other; the first match returns.
// Each test also requires a command other than 0, so a command word whose id is 0 cannot match a
// message that carries no command.
void GameDirector::OnStageMessage(StageMessage* message)
{
    if (message != nullptr && message->command != 0 && message->command == g_commandWordIds.ids[CW_LEVEL_UP])
    {
        OnLevelUpCommand();
        return;
    }
    if (message != nullptr && message->command != 0 &&
        message->command == g_commandWordIds.ids[CW_REGISTER_SPAWNER])
    {
        spawnQuota.RegisterSpawner(message->sender.Get());
        return;
    }
    if (message != nullptr && message->command != 0 &&
        message->command == g_commandWordIds.ids[CW_UNREGISTER_SPAWNER])
    {
        spawnQuota.UnregisterSpawner(message->sender.Get());
        return;
    }
    if (message != nullptr && message->command != 0 &&
        message->command == g_commandWordIds.ids[CW_MECH_PART_TUTORIAL])
    {
        mechManager.ShowPartTutorial();
        return;
    }
    // The test is turned round: everything that is not a player's death leaves here, and the rest
    // of the function deals with that death.
    if (message == nullptr || message->command == 0 ||
        message->command != g_commandWordIds.ids[CW_PLAYER_DIED])
    {
        return;
    }
    int index = message->parameter;
    CV_Core_Log(CV_LOG_INFO, "Player %d died!", index);
    Player* player = GetPlayer(index);
    if (player == nullptr || player->GetActor() == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "GameDirector: no player actor for index %d.", index);
        return;
    }
    // GetPlayer has already ruled out a negative index, so only the upper end of the four stat
    // entries needs a test.
    if (index < 4)
    {
        // Read from the dead actor's own values while it still exists; the text is empty when no
        // damage dealer was recorded.
        const char* killer = player->GetActor()->keyValues.GetString("last_damage_dealer_type_id", "");
        levelState.playerStats[index].killerType = killer;
    }
    // The level is lost only when the last living player dies, so the others play on after a
    // single death.
    if (!IsAnyPlayerAlive())
    {
        GameOver();
    }
}

void GameDirector::AddGameGoal(const char* name)
{
    // Null is stored as an empty name, and the same name can be added more than once.
    gameGoals.Add(String(name != nullptr ? name : ""));
}

// Removes the first goal with this exact name, so a goal added twice has to be removed twice. Null
// or an unknown name changes nothing.
void GameDirector::RemoveGameGoal(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    int length = (int)strlen(name);
    for (int i = 0; i < gameGoals.Count(); ++i)
    {
        if (gameGoals[i].Length() == length && strcmp(gameGoals[i].CStr(), name) == 0)
        {
            gameGoals.RemoveAt(i);
            // Leaving right after the removal matters, because the following goals have moved down
            // by one and the loop would skip the next.
            return;
        }
    }
}
