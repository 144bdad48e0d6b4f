// What the framework core and the program module use of the layers above the framework (content, world,
// actors, rules, screens, scripting) and of framework parts that plug in later (screen manager, timeline,
// task queue, frame statistics). Those layers fill the tables at start-up; a member left null is a service
// this build does not have, and the step that would call it is skipped.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

class Stage;
class SOActor;
class ActorType;
class ProfileChangeListener;
struct ScreenTintOverlay;

struct EmberlineWorldHooks
{
    void (*InitializeStageObjectPools)();
    void (*ShutdownStageObjectPools)();
    Stage* (*CreateStage)();
    void (*FreeStage)(Stage* stage);
    void (*DestroyStage)(Stage* stage);
    // Sets up the cell grid; ends with the active listener's OnStageInit.
    void (*InitStage)(Stage* stage, int cells_wide, int cells_high, float cell_size, int flags);
    void (*SetCurrentStage)(Stage* stage);
    Stage* (*GetCurrentStage)();
    // The word's index in the command word table; new words are appended.
    uint16_t (*InternCommandWord)(const char* word);
    void (*LoadGroundTileTypes)();
    void (*RebuildPathfinding)(Stage* stage);
    void (*MarkRenderSetDirty)(Stage* stage);
    // The stage editor has the stage.
    bool (*IsStageEditorOpen)(Stage* stage);
    // The stage's main camera.
    void (*SetCameraEulerAngles)(Stage* stage, float x, float y, float z);
    void (*SetCameraPerspective)(Stage* stage, float near_value, float far_value, float field_of_view,
                                 float aspect);
    void (*SetCameraPosition)(Stage* stage, float x, float y, float z);
    // The stage clock in milliseconds and its size in world units (cells times the cell size).
    uint32_t (*GetStageTime)(Stage* stage);
    void (*GetStageSize)(Stage* stage, float* width, float* depth);
    // Loads the wall tile sets of the "tilesets/" folder (after the core has listed them).
    void (*LoadTilesets)();
    // The stage game's frame.
    bool (*IsStagePaused)(Stage* stage);
    void (*UpdateStage)(Stage* stage, float dt);
    // A ".xml" stage file or a ".nut" stage script into the stage.
    void (*LoadStage)(Stage* stage, const char* file_name);
    void (*StartStageGame)(Stage* stage);
    // The render set with the main camera, between the listener's BeginStageDraw and EndStageDraw.
    void (*RenderStage)(Stage* stage);
    void (*PushCameraTransforms)(Stage* stage);
    void (*PopCameraTransforms)(Stage* stage);
    void (*DrawPathfindingConnections)(Stage* stage);
    void (*DrawDebugShapes)(Stage* stage);
    // The main camera's near plane, far plane and field of view; false without a camera.
    bool (*GetCameraPerspective)(Stage* stage, float* near_value, float* far_value, float* field_of_view);
    // The frame statistics' object counts: objects of a stage object type (1 to 7) and the type's name.
    int (*CountStageObjects)(Stage* stage, int type);
    const char* (*GetStageObjectTypeName)(int type);
};

struct EmberlineActorHooks
{
    void (*LoadPhysicsMaterials)(const char* file_name);
    void (*LoadFriendGroups)(const char* file_name);
    void (*SetActorTypeRegistryMutex)(cv_mutex_t* mutex);
    // The framework's own renderers, animation controllers and brains, from the actors layer's class
    // tables; each runs before the listeners register theirs.
    void (*RegisterFrameworkRenderers)();
    void (*RegisterFrameworkAnimationControllers)();
    void (*RegisterFrameworkActorAIs)();
    // Every behaviour prototype's DeclareParameters and Reset, then every AI prototype's OnRegistered and
    // Reset.
    void (*ResetPrototypes)();
    void (*PreloadAIPrototypes)();
    void (*PreloadRenderers)();
    void (*ClearActorAIRegistry)();
    void (*ClearActorTypeRegistry)();
    int (*FindOrRegisterTag)(const char* name);
    ActorType* (*GetActorType)(const char* name, bool load);
    void (*SaveActorType)(ActorType* type);
    // The contact rules of the default listener.
    bool (*IsProjectile)(SOActor* actor);
    // Whether the actor's friend group counts the other actor as a friend.
    bool (*IsFriendOf)(SOActor* actor, SOActor* other);
    // True while the actor is dying, with the seconds it has been dying.
    bool (*GetDyingSeconds)(SOActor* actor, float* seconds);
    // The actors of the stage's visible-actor list (the last drawn frame's).
    void (*ForEachVisibleActor)(Stage* stage, void (*visit)(SOActor* actor, void* context), void* context);
    // The overlay of the actor's renderer.
    void (*DrawRendererOverlay)(SOActor* actor);
};

struct EmberlineContentHooks
{
    void (*InitializeParticleEffectManager)();
    void (*SetParticleDetailLevel)(int level);
    void (*ReloadAllParticleEffects)();
};

struct EmberlineScriptHooks
{
    void* (*CreateVM)();
    void (*ReleaseVM)(void* vm);
    bool (*ExecFile)(void* vm, const char* path);
    void (*RegisterStageScriptFunctions)();
    // Console help: a registered constant's value, a registered function's documentation.
    bool (*FindConstant)(const char* name, String* value);
    bool (*FindFunction)(const char* name, String* return_type, String* parameters, String* help);
    // The registered functions by index, for the console's "help"; false past the last one.
    bool (*GetFunctionByIndex)(int index, String* name, String* return_type, String* parameters, String* help);
};

struct EmberlineRulesHooks
{
    bool (*SetActiveGame)(const char* name);
    void (*SetProfileChangeListener)(ProfileChangeListener* listener);
    // The active profile's values are read through the options layer (options/GameOptions.h).
    bool (*IsProfileNodeAcknowledged)(const char* array, const char* node);
    void (*AcknowledgeProfileNode)(const char* array, const char* node);
    void (*ResetDirector)();
    // Appends a player with the director's player colour.
    void (*AddPlayer)(const char* character_file);
    int (*GetNumberOfPlayers)();
    // The campaign's chapter, then the director starts that level of it.
    void (*SetChapter)(int chapter);
    void (*StartLevel)(int level);
    int (*GetHighestDifficulty)();
    void (*SetActiveDifficulty)(int difficulty);
    bool (*IsAchievementUnlocked)(const char* id);
    void (*UpdateMusic)(float dt);
    void (*SetDirectorFonts)(cv_font_t* small, cv_font_t* medium, cv_font_t* large);
    // The level's colour-grading lookup tables; a null name keeps the default.
    void (*GetColorGradingTables)(const char** level_table, const char** escape_table);
    // At shutdown, after the stage is gone and before the stage-object pools go: the director lets go of its
    // players and whatever else still points into the last level's actors.
    void (*ReleaseDirectorLevel)();
    // Once a level's stage has loaded and before its game starts: notes what else the level needs and could
    // not be loaded (GameStage_NoteLevelContentFailure), e.g. a monster of its waves loaded at start.
    void (*CheckLevelContent)();
};

struct EmberlineScreenHooks
{
    void (*Update)(float dt);
    void (*Draw)(float dt);
    int (*HandleInputEvent)(cv_event_t* event);
    bool (*IsIntervalElapsed)(float seconds);
    bool (*AreAllScreensPreloaded)();
    bool (*IsScreenInStack)(const char* name);
    // Null with an empty stack.
    const char* (*GetTopScreenName)();
    void (*SendScreenMessage)(const char* screen, const char* key, const char* value);
    // Preloads the screen when needed and pushes it on top at the depth.
    void (*PushScreen)(const char* name, int depth);
    void (*SwitchScreen)(const char* name);
    // Empties the stack from the top down and resets the pointer states.
    void (*RemoveAllScreens)();
    // Makes the game's bracket selector the screen manager's selector.
    void (*InstallSelector)();
    bool (*IsEditorMode)();
    bool (*IsResizeMode)();
    // Shows or hides the close buttons (template "SmallSquareXButton") of the stacked screens: shown in
    // pointer mode, and to gamepads when marked accessible unless the console controls are on.
    void (*UpdateCloseButtons)(bool console_controls);
    void (*DrawTintOverlay)(const ScreenTintOverlay* overlay);
    void (*UpdateHudLayout)();
    // The performance test overlay.
    cv_font_t* (*GetConsoleFont)();
    void (*GetScreenSize)(float* width, float* height);
    float (*GetDefaultDepth)();
    float (*GetPerformanceTestSecondsLeft)();
};

// Services the program module and the core call at fixed points of a frame or of the start.
struct EmberlineServiceHooks
{
    // Accounts: the texts take a primary and a secondary colour.
    void (*SetupWelcomeText)(cv_font_t* font, const float* primary, const float* secondary, float scale,
                             float seconds);
    void (*SetupReconnectPrompt)(cv_font_t* font, const float* primary, const float* secondary, float scale,
                                 const char* image_attributes);
    // False while the reconnect prompt waits for a controller.
    bool (*IsGameRunning)();
    void (*UpdateAccounts)(float dt);
    void (*DrawAccounts)();
    bool (*HandleAccountEvent)(cv_event_t* event);
    // The account manager's flags as it read them at start-up (null reads as off) and its pairing request.
    bool (*IsAccountManagementOn)();
    bool (*IsAccountInteractionAllowed)();
    void (*PairAccountGamepad)(int gamepad);
    // Timeline.
    void (*InstallTimelineProcessor)();
    void (*StartTimelineEvent)(const char* name, bool resume, int request, bool store);
    // Automatic test player.
    void (*CreateAutoPlayer)();
    // Post-processing variant for the current settings.
    void (*SelectPostProcessing)();
    // Input.
    void (*SetTopScreenIsStage)(bool stage);
    void (*UpdateVibration)(float dt);
    bool (*GetLockCursorToWindow)();
    void (*SetupPlayers)(int count);
    void (*ResetPlayerSources)(int player);
    // Frame statistics.
    void (*InitializeFrameStatistics)();
    void (*CountFrame)();
    void (*DrawStatisticsOverlay)();
    void (*ResetFrameCounters)();
    void (*StatisticsKeyDown)(cv_event_t* event);
    // Background task queue.
    void (*InitializeTaskQueue)();
    void (*UpdateTaskQueue)(float dt);
    void (*ShutdownTaskQueue)();
    // A built-in ground effect (needs the GL context).
    void* (*CreateGroundEffect)(const char* name, const char* file_name);
    // The stage loading screen's task (an EmberlineTask the queue owns) and the flag its finalise sets.
    class EmberlineTask* (*CreateLoadNextStageTask)(const char* stage_file);
    bool (*IsNextStageLoaded)();
    void (*SetNextStageLoaded)(bool loaded);
};

struct EmberlineHooks
{
    EmberlineWorldHooks world = {};
    EmberlineActorHooks actors = {};
    EmberlineContentHooks content = {};
    EmberlineScriptHooks scripts = {};
    EmberlineRulesHooks rules = {};
    EmberlineScreenHooks screens = {};
    EmberlineServiceHooks services = {};
};

// The one table; layers write their members at start-up.
EmberlineHooks& GetEmberlineHooks();
