// The framework's one core object: starts the framework once, keeps its listeners and which one is active,
// holds the engine settings the renderer, the stage and the editors read, owns the on-screen console and
// the framework's stage, and offers a few developer entry points.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "framework/OnScreenConsole.h"

class EmberlineListener;
class KeyValue;
class Screen;
class Stage;

// What EmberlineCore::OpenValueSelector hands the screen "EditorValueSelector" (object message
// "OpenValueSelector"); valid only during that call.
struct EditorValueSelectorRequest
{
    const char* title;
    Screen* replyScreen;
    const char* replyKey;
    const Array<String>* values;
    const char* currentValue;
    bool enableSelectNone;
};

// What EmberlineCore::OpenColorPicker hands the screen "ColorPicker" (object message "OpenColorPicker").
struct EditorColorPickerRequest
{
    const char* title;
    const char* replyKey;
    Color color;
};

// The engine settings, in the order Initialize declares them.
enum EngineSetting
{
    SETTING_SHOW_FPS,
    SETTING_RENDERING_ENABLED,
    SETTING_USE_REFERENCE_SPATIAL_DATABASE,
    SETTING_USE_REFERENCE_FRUSTUM_QUERIES,
    SETTING_RESOLUTION_DETAIL,
    SETTING_DRAW_UI,
    SETTING_DRAW_POST_PROCESSING,
    SETTING_DRAW_POST_PROCESSING_COLOR_GRADING,
    SETTING_DRAW_BLOOM_FILTER,
    SETTING_DRAW_PIXELATED,
    SETTING_DRAW_REFLECTIONS,
    SETTING_DRAW_SHADOWS,
    SETTING_DRAW_SPECULAR_HIGHLIGHTS,
    SETTING_DRAW_GROUND_GRID,
    SETTING_DRAW_ACTORS,
    SETTING_DRAW_STATIC_ACTORS,
    SETTING_DRAW_DYNAMIC_ACTORS,
    SETTING_DRAW_PARTICLES,
    SETTING_DRAW_DECALS,
    SETTING_DRAW_DYNAMIC_SHADOWS_TEST,
    SETTING_DRAW_SKELETONS,
    SETTING_DRAW_TRANSPARENT_ACTORS,
    SETTING_DRAW_NORMALS,
    SETTING_DRAW_COLLIDERS,
    SETTING_DRAW_VELOCITY_VECTORS,
    SETTING_DRAW_PATHFINDING_CONNECTIONS,
    SETTING_DRAW_STAGE_OBJECT_BOUNDS,
    SETTING_CAST_STATIC_SHADOWS_ON_ACTORS,
    SETTING_USE_COMBINED_MODEL_ATLASES,
    SETTING_DRAW_COMBINED_MODEL_ATLASES,
    SETTING_DRAW_EDITOR_GRID,
    SETTING_EDITOR_SNAP_MOVED_ACTORS_ON_GROUND,
    SETTING_LEAVE_ACTOR_DECALS,
    SETTING_PLAY_SOUNDS,
    SETTING_ENABLED_UPDATE,
    SETTING_ENABLED_COLLISIONS,
    SETTING_ENABLED_AI,
    SETTING_ENABLED_SKINNING,
    SETTING_ENABLED_LIGHTING,
    SETTING_ENABLED_THREADS,
    SETTING_ENABLED_AWAKE_OPTIMIZATIONS,
    SETTING_MAX_LIGHTS_PER_DYNAMIC_ACTOR,
    SETTING_CAMERA_VIEW_DISTANCE_MULTIPLIER,
    SETTING_RUN_PERFORMANCE_MEASUREMENT,
    ENGINE_SETTING_COUNT,
};

// The setting's name in the store.
const char* GetEngineSettingName(int setting);

// The command words the framework and the game use, one slot each, in slot order.
enum CommandWord
{
    CW_NULL,
    CW_FIRE,
    CW_RELOAD,
    CW_USE,
    CW_DEATH_START,
    CW_SELF_DESTRUCT,
    CW_MELEE_ATTACK_START,
    CW_MELEE_ATTACK_END,
    CW_MELEE_ATTACK,
    CW_DEALT_DAMAGE,
    CW_RANGED_ATTACK_START,
    CW_RANGED_ATTACK_END,
    CW_RANGED_ATTACK,
    CW_PATH_FINDING_TARGET,
    CW_DEAL_MELEE_DAMAGE,
    CW_ADJUST_AI_BEHAVIOR,
    CW_DEATH_SLIDE_BODY_UNDERGROUND,
    CW_USE_SPELL,
    CW_USE_STAFF,
    CW_LINE_OF_SIGHT_TO_TARGET,
    CW_START_SPAWN_ENEMY,
    CW_SPAWN_ENEMY,
    CW_REGISTER_SPAWNER,
    CW_UNREGISTER_SPAWNER,
    CW_PLAYER_DIED,
    CW_APPLY_MODIFIERS,
    CW_ADD_ELITE_UPGRADE,
    CW_ADD_POWERUP_UPGRADE,
    CW_ADD_PERK_UPGRADE,
    CW_ADD_WEAPON,
    CW_ADD_ABILITY,
    CW_REMOVE_PERK_UPGRADE,
    CW_REMOVE_POWERUPS,
    CW_INITIALIZE_PLAYER,
    CW_TELEPORT_START,
    CW_TELEPORT,
    CW_COLLECT_START,
    CW_COLLECT,
    CW_HARVEST_SOUL,
    CW_RELOAD_START,
    CW_RELOAD_END,
    CW_CROUCH,
    CW_CHARGE_START,
    CW_CHARGE,
    CW_CHARGE_END,
    CW_CHARGE_COLLISION,
    CW_BEAM_START,
    CW_BEAM_END,
    CW_BEAM_SHUTDOWN,
    CW_ENABLE,
    CW_DISABLE,
    CW_REAL_PATH,
    CW_LEVEL_UP,
    CW_SEEK_TARGET,
    CW_START_DIG,
    CW_START_DIG_OUT,
    CW_DUG_IN,
    CW_DUG_OUT,
    CW_END_DIG,
    CW_SWEEP_START,
    CW_SWEEP_END,
    CW_DESTROY_OBSTACLES,
    CW_RELOCATE,
    CW_MECH_TAKE_OFF,
    CW_MECH_LANDING,
    CW_WEAPON_CHANGED,
    CW_MECH_PART_TUTORIAL,
    CW_WHIRLWIND_ATTACK_START,
    CW_WHIRLWIND_ATTACK,
    CW_TENTACLE_ATTACK,
    CW_TENTACLE_ATTACK_END,
    CW_WEAPON_LOCK_TOGGLE,
    COMMAND_WORD_COUNT,
};

// The interned indices of the command words, by slot.
struct CommandWordIds
{
    uint16_t ids[COMMAND_WORD_COUNT] = {};
};
extern CommandWordIds g_commandWordIds;

class EmberlineCore
{
  public:
    EmberlineCore() = default;
    EmberlineCore(const EmberlineCore&) = delete;
    EmberlineCore& operator=(const EmberlineCore&) = delete;
    ~EmberlineCore();

    // The first listener ever added becomes the active one. The core owns its listeners.
    void AddListener(EmberlineListener* listener);
    // Reports "Unknown listener '%s'." and answers null for a name no listener has.
    EmberlineListener* FindListener(const char* name);
    void SetActiveListener(const char* name);
    EmberlineListener* GetActiveListener() const { return activeListener; }
    int GetListenerCount() const { return listeners.Count(); }
    EmberlineListener* GetListener(int index) const { return listeners[index]; }

    // Once; a quit signalled on the way ends it between steps and leaves the core uninitialised.
    bool Initialize();
    void LoadEngineAssets();
    void CreateGroundEffects();
    void Update(float dt);
    void Draw();
    void Shutdown();

    // Developer mode only: a console line for 2 seconds.
    void DeveloperPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 1 restarts the current stage in the stage editor, 2 edits the running stage; other modes do nothing.
    void OpenStageEditor(int mode);
    void OpenFilePicker(const char* returnKey, const char* folder, const char* wildcard, bool recurse,
                        bool allowNone);
    // The file picker naming a file to save (Save As where the desktop shows no dialog), its box holding the
    // suggested file's name: in the content folder's folder of the suggestion ("res://data/stages") when the
    // content folder is writable, else in the documents folder.
    void OpenSaveAsPicker(const char* returnKey, const char* wildcard, const char* suggestedPath);
    // The screen manager's popup: comma-separated captions (null: "OK"); the reply screen gets the reply key
    // with the pressed caption, or with no value when the popup is closed by the back action.
    void ShowPopup(const char* title, const char* text, const char* buttons, Screen* replyScreen,
                   const char* replyKey);
    // Fills and pushes "EditorValueSelector"; a null reply screen is the screen on top of the stack.
    void OpenValueSelector(const char* title, Screen* replyScreen, const char* replyKey,
                           const Array<String>& values, const char* currentValue, bool enableSelectNone);
    // Fills and pushes "ColorPicker"; the answer goes to the screen beneath the picker.
    void OpenColorPicker(const char* title, const char* replyKey, const Color& initial);
    // "HIGH", "MEDIUM" or "LOW"; another name changes nothing.
    void SetQualityLevel(const char* name);
    void LoadAndSaveAllActorTypes();

    bool IsInitialized() const { return initialized; }
    bool IsLoadingAssets() const { return assetsLoading; }
    KeyValueStore& GetEngineSettings() { return engineSettings; }
    // The cached value of a setting (declared by Initialize); null before.
    KeyValue* GetSetting(int setting) const;
    bool GetSettingBool(int setting) const;
    float GetSettingFloat(int setting) const;
    int GetSettingInteger(int setting) const;
    OnScreenConsole& GetConsole() { return console; }
    Stage* GetStage() const { return stage; }
    void* GetScriptMachine() const { return scriptMachine; }
    const Array<String>& GetTileSets() const { return tileSets; }
    int GetTag(int which) const { return tags[which]; }
    void* GetGroundEffect(int which) const { return groundEffects[which]; }

    // Declares the engine settings with their start values (part of Initialize).
    void DeclareEngineSettings();
    // Interns the command words into g_commandWordIds (part of Initialize).
    static void InternCommandWords();

    // A quit was signalled: long loads stop early.
    bool IsQuitting() const;

  private:
    void LoadTileSets();

    bool initialized = false;
    bool assetsLoading = false;
    EmberlineListener* activeListener = nullptr;
    Array<EmberlineListener*> listeners;
    void* scriptMachine = nullptr;
    cv_bitmap_t* lightBitmap = nullptr;
    cv_font_t* smallFont = nullptr;
    int tags[3] = {0, 0, 0}; // GROUND_TEXTURE, FOLIAGE, POINT_NORMALS_UP
    void* groundEffects[2] = {nullptr, nullptr};
    Array<String> tileSets;
    KeyValueStore engineSettings;
    cv_mutex_t* actorTypeMutex = nullptr;
    KeyValue* cachedSettings[ENGINE_SETTING_COUNT] = {};
    OnScreenConsole console;
    Stage* stage = nullptr;
    bool stageInitialized = false;
};

// The framework's one core.
EmberlineCore& GetEmberlineCore();
