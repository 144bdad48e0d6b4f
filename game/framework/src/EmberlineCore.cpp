// The framework core: its start in a fixed order, listeners, engine settings and developer entry points.
#include "framework/EmberlineCore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cv/File.h"
#include "cv/KeyValue.h"
#include "cv/Memory.h"
#include "cv/UnsetHook.h"
#include "framework/EditedFiles.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"

// Holds no usable ids until InternCommandWords has run during Initialize; code that compares
// command words reads them by CW_ slot.
CommandWordIds g_commandWordIds;

namespace
{
enum SettingKind
{
    KIND_BOOLEAN,
    KIND_INTEGER,
    KIND_FLOAT,
};

// One row of the settings table. A row's position is its setting number: GetEngineSettingName and
// cachedSettings use the same index, so the SETTING_ constants and the rows must stay in the same
// order.
struct SettingDeclaration
{
    const char* name;
    int kind;
    // The starting value for all three kinds: a boolean is true when this is not 0, and an integer
    // is cast from it, so 4 becomes 4.
    float value;
};

// Declared in this order; the developer mode decides show_fps.
const SettingDeclaration kSettings[ENGINE_SETTING_COUNT] = {
    {"show_fps", KIND_BOOLEAN, 0},
    {"rendering_enabled", KIND_BOOLEAN, 1},
    {"use_reference_spatial_database", KIND_BOOLEAN, 0},
    {"use_reference_frustum_queries", KIND_BOOLEAN, 0},
    {"resolution_detail", KIND_FLOAT, 1.0f},
    {"draw_ui", KIND_BOOLEAN, 1},
    {"draw_post_processing", KIND_BOOLEAN, 0},
    {"draw_post_processing_color_grading", KIND_BOOLEAN, 1},
    {"draw_bloom_filter", KIND_BOOLEAN, 0},
    {"draw_pixelated", KIND_BOOLEAN, 0},
    {"draw_reflections", KIND_BOOLEAN, 1},
    {"draw_shadows", KIND_BOOLEAN, 1},
    {"draw_specular_highlights", KIND_BOOLEAN, 1},
    {"draw_ground_grid", KIND_BOOLEAN, 1},
    {"draw_actors", KIND_BOOLEAN, 1},
    {"draw_static_actors", KIND_BOOLEAN, 1},
    {"draw_dynamic_actors", KIND_BOOLEAN, 1},
    {"draw_particles", KIND_BOOLEAN, 1},
    {"draw_decals", KIND_BOOLEAN, 1},
    {"draw_dynamic_shadows_test", KIND_BOOLEAN, 0},
    {"draw_skeletons", KIND_BOOLEAN, 0},
    {"draw_transparent_actors", KIND_BOOLEAN, 1},
    {"draw_normals", KIND_BOOLEAN, 0},
    {"draw_colliders", KIND_BOOLEAN, 0},
    {"draw_velocity_vectors", KIND_BOOLEAN, 0},
    {"draw_pathfinding_connections", KIND_BOOLEAN, 0},
    {"draw_stage_object_bounds", KIND_BOOLEAN, 0},
    {"cast_static_shadows_on_actors", KIND_BOOLEAN, 1},
    {"use_combined_model_atlases", KIND_BOOLEAN, 1},
    {"draw_combined_model_atlases", KIND_BOOLEAN, 1},
    {"draw_editor_grid", KIND_BOOLEAN, 1},
    {"editor_snap_moved_actors_on_ground", KIND_BOOLEAN, 0},
    {"leave_actor_decals", KIND_BOOLEAN, 1},
    {"play_sounds", KIND_BOOLEAN, 1},
    {"enabled_update", KIND_BOOLEAN, 1},
    {"enabled_collisions", KIND_BOOLEAN, 1},
    {"enabled_ai", KIND_BOOLEAN, 1},
    {"enabled_skinning", KIND_BOOLEAN, 1},
    {"enabled_lighting", KIND_BOOLEAN, 1},
    {"enabled_threads", KIND_BOOLEAN, 0},
    {"enabled_awake_optimizations", KIND_BOOLEAN, 1},
    {"max_lights_per_dynamic_actor", KIND_INTEGER, 4},
    {"camera_view_distance_multiplier", KIND_FLOAT, 1.0f},
    {"run_performance_measurement", KIND_BOOLEAN, 0},
};

// The words in the order they are interned, with the slot each one's index goes to. The two whirlwind
// words are interned in one order and kept in the other.
struct CommandWordEntry
{
    const char* word;
    int slot;
};

// The array is sized by COMMAND_WORD_COUNT, so a new word needs both a CW_ slot and a row here. A
// count raised without a row would leave an entry with a null word, which would then be handed to
// the interning hook.
const CommandWordEntry kCommandWords[COMMAND_WORD_COUNT] = {
    {"null", CW_NULL},
    {"fire", CW_FIRE},
    {"reload", CW_RELOAD},
    {"use", CW_USE},
    {"death_start", CW_DEATH_START},
    {"self_destruct", CW_SELF_DESTRUCT},
    {"melee_attack_start", CW_MELEE_ATTACK_START},
    {"melee_attack_end", CW_MELEE_ATTACK_END},
    {"melee_attack", CW_MELEE_ATTACK},
    {"dealt_damage", CW_DEALT_DAMAGE},
    {"ranged_attack_start", CW_RANGED_ATTACK_START},
    {"ranged_attack_end", CW_RANGED_ATTACK_END},
    {"ranged_attack", CW_RANGED_ATTACK},
    {"path_finding_target", CW_PATH_FINDING_TARGET},
    {"deal_melee_damage", CW_DEAL_MELEE_DAMAGE},
    {"adjust_ai_behavior", CW_ADJUST_AI_BEHAVIOR},
    {"death_slide_body_underground", CW_DEATH_SLIDE_BODY_UNDERGROUND},
    {"use_spell", CW_USE_SPELL},
    {"use_staff", CW_USE_STAFF},
    {"line_of_sight_to_target", CW_LINE_OF_SIGHT_TO_TARGET},
    {"start_spawn_enemy", CW_START_SPAWN_ENEMY},
    {"spawn_enemy", CW_SPAWN_ENEMY},
    {"register_spawner", CW_REGISTER_SPAWNER},
    {"unregister_spawner", CW_UNREGISTER_SPAWNER},
    {"player_died", CW_PLAYER_DIED},
    {"apply_modifiers", CW_APPLY_MODIFIERS},
    {"add_elite_upgrade", CW_ADD_ELITE_UPGRADE},
    {"add_powerup_upgrade", CW_ADD_POWERUP_UPGRADE},
    {"add_perk_upgrade", CW_ADD_PERK_UPGRADE},
    {"add_weapon", CW_ADD_WEAPON},
    {"add_ability", CW_ADD_ABILITY},
    {"remove_perk_upgrade", CW_REMOVE_PERK_UPGRADE},
    {"remove_powerups", CW_REMOVE_POWERUPS},
    {"initialize_player", CW_INITIALIZE_PLAYER},
    {"teleport_start", CW_TELEPORT_START},
    {"teleport", CW_TELEPORT},
    {"collect_start", CW_COLLECT_START},
    {"collect", CW_COLLECT},
    {"harvest_soul", CW_HARVEST_SOUL},
    {"reload_start", CW_RELOAD_START},
    {"reload_end", CW_RELOAD_END},
    {"crouch", CW_CROUCH},
    {"charge_start", CW_CHARGE_START},
    {"charge", CW_CHARGE},
    {"charge_end", CW_CHARGE_END},
    {"charge_collision", CW_CHARGE_COLLISION},
    {"beam_start", CW_BEAM_START},
    {"beam_end", CW_BEAM_END},
    {"beam_shutdown", CW_BEAM_SHUTDOWN},
    {"enable", CW_ENABLE},
    {"disable", CW_DISABLE},
    {"real_path", CW_REAL_PATH},
    {"level_up", CW_LEVEL_UP},
    {"seek_target", CW_SEEK_TARGET},
    {"start_dig", CW_START_DIG},
    {"start_dig_out", CW_START_DIG_OUT},
    {"dug_in", CW_DUG_IN},
    {"dug_out", CW_DUG_OUT},
    {"end_dig", CW_END_DIG},
    {"sweep_start", CW_SWEEP_START},
    {"sweep_end", CW_SWEEP_END},
    {"destroy_obstacles", CW_DESTROY_OBSTACLES},
    {"relocate", CW_RELOCATE},
    {"mech_take_off", CW_MECH_TAKE_OFF},
    {"mech_landing", CW_MECH_LANDING},
    {"weapon_changed", CW_WEAPON_CHANGED},
    {"mech_part_tutorial", CW_MECH_PART_TUTORIAL},
    {"whirlwind_attack", CW_WHIRLWIND_ATTACK},
    {"whirlwind_attack_start", CW_WHIRLWIND_ATTACK_START},
    {"tentacle_attack", CW_TENTACLE_ATTACK},
    {"tentacle_attack_end", CW_TENTACLE_ATTACK_END},
    {"weapon_lock_toggle", CW_WEAPON_LOCK_TOGGLE},
};

// What SetQualityLevel writes for one level name. Only the settings named in that method are
// touched; all others keep their values when the level changes.
struct QualityPreset
{
    const char* name;
    float resolutionDetail;
    bool bloom;
    bool reflections;
    bool shadows;
    bool decals;
    // Runs opposite to the quality: 0 goes with HIGH and 2 with LOW. It goes to the particle hook
    // and is not an engine setting.
    int particleDetail;
};

const QualityPreset kQualityPresets[] = {
    {"HIGH", 1.0f, true, true, true, true, 0},
    {"MEDIUM", 1.0f, true, false, true, true, 1},
    {"LOW", 0.5f, false, false, false, false, 2},
};

// The position here is the index into the core's `tags`, which LoadEngineAssets fills in the same
// order.
const char* const kTagNames[3] = {"GROUND_TEXTURE", "FOLIAGE", "POINT_NORMALS_UP"};

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}
} // namespace

// Null for a number outside the table, so callers may probe with any integer.
const char* GetEngineSettingName(int setting)
{
    return setting >= 0 && setting < ENGINE_SETTING_COUNT ? kSettings[setting].name : nullptr;
}

// Made on the first call and destroyed at process exit, which is when the destructor below runs.
EmberlineCore& GetEmberlineCore()
{
    static EmberlineCore core;
    return core;
}

// Deletes only listeners that are still in the list; after Shutdown the list is empty, so none is
// deleted twice.
EmberlineCore::~EmberlineCore()
{
    for (EmberlineListener* listener : listeners)
    {
        delete listener;
    }
}

// Polled between the steps of the start and of the asset loading, so that a quit request ends them
// early instead of waiting for the whole sequence.
bool EmberlineCore::IsQuitting() const
{
    return Framework_IsQuitSignalled();
}

// The core takes ownership: the listener must come from `new` and is deleted in Shutdown or in the
// destructor. The first one added becomes the active listener, and later ones leave that choice
// alone. Null is ignored.
void EmberlineCore::AddListener(EmberlineListener* listener)
{
    if (listener == nullptr)
    {
        return;
    }
    listeners.Add(listener);
    if (activeListener == nullptr)
    {
        activeListener = listener;
    }
}

// Compares names exactly, case included, and the first match in order of adding wins. An unknown
// or null name is reported as a warning and gives null.
EmberlineListener* EmberlineCore::FindListener(const char* name)
{
    for (EmberlineListener* listener : listeners)
    {
        const char* own = listener->GetName();
        if (name != nullptr && own != nullptr && strcmp(own, name) == 0)
        {
            return listener;
        }
    }
    Api()->Report(CV_LOG_WARNING, "Unknown listener '%s'.", name != nullptr ? name : "(null)");
    return nullptr;
}

// An unknown name leaves the active listener as it was; FindListener has already reported it.
void EmberlineCore::SetActiveListener(const char* name)
{
    EmberlineListener* listener = FindListener(name);
    if (listener != nullptr)
    {
        activeListener = listener;
    }
}

// Writes the whole table into the key-value store and keeps the pointer to each entry, so that
// GetSetting needs no search by name. The values set by name after the loop take precedence over
// the table.
void EmberlineCore::DeclareEngineSettings()
{
    for (int i = 0; i < ENGINE_SETTING_COUNT; ++i)
    {
        const SettingDeclaration& setting = kSettings[i];
        switch (setting.kind)
        {
        case KIND_BOOLEAN:
        {
            // The table's value for show_fps is not used: the counter starts on in developer mode
            // and off otherwise.
            bool value = i == SETTING_SHOW_FPS ? Framework_IsDeveloperMode() : setting.value != 0.0f;
            cachedSettings[i] = engineSettings.SetBoolean(setting.name, value);
            break;
        }
        case KIND_INTEGER:
            cachedSettings[i] = engineSettings.SetInteger(setting.name, (int32_t)setting.value);
            break;
        default:
            cachedSettings[i] = engineSettings.SetFloat(setting.name, setting.value);
            break;
        }
    }
    // The starting values differ from the table here: reflections go from on to off, and the view
    // distance multiplier goes from 1.0 to 0.7. A later SetQualityLevel("HIGH") turns bloom and
    // reflections on.
    engineSettings.SetBoolean("draw_bloom_filter", false);
    engineSettings.SetBoolean("draw_reflections", false);
    engineSettings.SetFloat("camera_view_distance_multiplier", 0.7f);
    if (Framework_IsDeveloperMode())
    {
        // The settings are no suggestions for the key-value store editor.
        for (int i = 0; i < engineSettings.GetNumberOfKeyValues(); ++i)
        {
            engineSettings.GetKeyValueByIndex(i)->UnregisterUsedKeyName();
        }
    }
}

// Asks the world for the id of each word in table order and stores it under the word's own slot,
// so the order of interning and the order of the slots are independent. Without the hook each slot
// gets 0, and the words can no longer be told apart by id.
void EmberlineCore::InternCommandWords()
{
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    for (const CommandWordEntry& entry : kCommandWords)
    {
        g_commandWordIds.ids[entry.slot] =
            CV_HookSet(world.InternCommandWord, "EmberlineWorldHooks.InternCommandWord")
                ? world.InternCommandWord(entry.word)
                : 0;
    }
}

// Collects the paths of the tile set files and then lets the world load its tile sets. The old
// list is emptied first, so calling this again does not list a file twice.
void EmberlineCore::LoadTileSets()
{
    tileSets.Free();
    cv_file_api_t* file = Api()->file;
    cv_string_list_t* found = file != nullptr ? file->FindFiles("tilesets/", "*.xml", true) : nullptr;
    for (int i = 0; found != nullptr && i < found->count; ++i)
    {
        // Keeps only files whose own name, or a folder below the first, starts with "tileset-":
        // "tilesets/cave/tileset-cave.xml" stays, "tilesets/cave/props.xml" is left out.
        if (found->items[i] != nullptr && strstr(found->items[i], "/tileset-") != nullptr)
        {
            tileSets.Add(String(found->items[i]));
        }
    }
    if (found != nullptr)
    {
        Api()->FreeStringList(found);
    }
    void (*loadTilesets)() = GetEmberlineHooks().world.LoadTilesets;
    if (loadTilesets != nullptr && !IsQuitting())
    {
        loadTilesets();
    }
}

// Brings the framework up once; a call after a completed start returns true without doing
// anything. The order matters: listeners and pools first, then the script machine and the stage
// object, then settings, scripts, actor registries and tile sets, and only then the stage's own
// initialisation. Each subsystem is reached through a hook, and one that is not set is skipped. A
// quit request noticed at one of the checks between the steps gives false.
bool EmberlineCore::Initialize()
{
    if (initialized)
    {
        return true;
    }
    EmberlineHooks& hooks = GetEmberlineHooks();
    cv_api_t* api = Api();

    console.Initialize();
    // The listeners have to be in the list before the loops below ask them to register their
    // functions, events, renderers and AIs. The editor's listener becomes the active one unless
    // another was added before the start.
    AddListener(new EmberlineListenerForEditor());
    AddListener(new EmberlineListenerPerformanceMeasurement());
    if (CV_HookSet(hooks.world.InitializeStageObjectPools, "EmberlineWorldHooks.InitializeStageObjectPools"))
    {
        hooks.world.InitializeStageObjectPools();
    }
    // A script machine that exists already is kept, and so is a stage in the next step.
    if (CV_HookSet(hooks.scripts.CreateVM, "EmberlineScriptHooks.CreateVM") && scriptMachine == nullptr)
    {
        scriptMachine = hooks.scripts.CreateVM();
    }
    if (CV_HookSet(hooks.world.CreateStage, "EmberlineWorldHooks.CreateStage") && stage == nullptr)
    {
        stage = hooks.world.CreateStage();
    }
    // The stage becomes current while it is still uninitialised, so the steps that follow can find
    // it but must not expect it to be set up; InitStage comes near the end.
    if (CV_HookSet(hooks.world.SetCurrentStage, "EmberlineWorldHooks.SetCurrentStage"))
    {
        hooks.world.SetCurrentStage(stage);
    }
    if (IsQuitting())
    {
        return false;
    }
    if (CV_HookSet(hooks.services.InitializeFrameStatistics,
                   "EmberlineServiceHooks.InitializeFrameStatistics"))
    {
        hooks.services.InitializeFrameStatistics();
    }
    DeclareEngineSettings();
    if (CV_HookSet(hooks.services.InitializeTaskQueue, "EmberlineServiceHooks.InitializeTaskQueue"))
    {
        hooks.services.InitializeTaskQueue();
    }
    if (IsQuitting())
    {
        return false;
    }
    if (CV_HookSet(hooks.content.InitializeParticleEffectManager,
                   "EmberlineContentHooks.InitializeParticleEffectManager"))
    {
        hooks.content.InitializeParticleEffectManager();
    }
    if (CV_HookSet(hooks.actors.LoadPhysicsMaterials, "EmberlineActorHooks.LoadPhysicsMaterials"))
    {
        hooks.actors.LoadPhysicsMaterials("physics-materials.xml");
    }
    if (IsQuitting())
    {
        return false;
    }

    // Created only once and then handed to the actor type registry, which gets a null mutex when
    // the engine offers no threading.
    if (actorTypeMutex == nullptr && api->threading != nullptr)
    {
        actorTypeMutex = api->threading->GetMutex(nullptr);
    }
    if (CV_HookSet(hooks.actors.SetActorTypeRegistryMutex, "EmberlineActorHooks.SetActorTypeRegistryMutex"))
    {
        hooks.actors.SetActorTypeRegistryMutex(actorTypeMutex);
    }
    // Script registration must not overlap the main thread's frame.
    api->threading->BeginSynchronize();
    if (CV_HookSet(hooks.scripts.RegisterStageScriptFunctions,
                   "EmberlineScriptHooks.RegisterStageScriptFunctions"))
    {
        hooks.scripts.RegisterStageScriptFunctions();
    }
    for (int i = 0; i < listeners.Count() && !IsQuitting(); ++i)
    {
        listeners[i]->RegisterScriptFunctions();
    }
    // Reached also when the loop stopped for a quit request. The check for quitting comes after
    // it, so the return cannot leave the synchronised section open.
    api->threading->EndSynchronize();
    if (IsQuitting())
    {
        return false;
    }

    if (CV_HookSet(hooks.actors.LoadFriendGroups, "EmberlineActorHooks.LoadFriendGroups"))
    {
        hooks.actors.LoadFriendGroups("friend-groups.xml");
    }
    if (IsQuitting())
    {
        return false;
    }

    // Comes before the listeners register their actor events, so that they can already use the ids
    // in g_commandWordIds.
    InternCommandWords();
    for (EmberlineListener* listener : listeners)
    {
        listener->RegisterActorEvents();
    }
    // From here the framework's own entries are registered before those of the listeners, for
    // renderers, animation controllers and AIs alike. A listener therefore finds the built-in ones
    // in place when its turn comes.
    if (CV_HookSet(hooks.actors.RegisterFrameworkRenderers, "EmberlineActorHooks.RegisterFrameworkRenderers"))
    {
        hooks.actors.RegisterFrameworkRenderers();
    }
    for (EmberlineListener* listener : listeners)
    {
        listener->RegisterActorRenderers();
    }
    if (CV_HookSet(hooks.actors.RegisterFrameworkAnimationControllers,
                   "EmberlineActorHooks.RegisterFrameworkAnimationControllers"))
    {
        hooks.actors.RegisterFrameworkAnimationControllers();
    }
    for (EmberlineListener* listener : listeners)
    {
        listener->RegisterAnimationControllers();
    }
    if (CV_HookSet(hooks.actors.RegisterFrameworkActorAIs, "EmberlineActorHooks.RegisterFrameworkActorAIs"))
    {
        hooks.actors.RegisterFrameworkActorAIs();
    }
    for (EmberlineListener* listener : listeners)
    {
        listener->RegisterActorAIs();
    }
    // Runs after the last AI has been registered, so the prototypes are reset against the complete
    // set.
    if (CV_HookSet(hooks.actors.ResetPrototypes, "EmberlineActorHooks.ResetPrototypes"))
    {
        hooks.actors.ResetPrototypes();
    }
    LoadTileSets();

    // From here on Update and Draw do their work, and a further call of Initialize returns at
    // once. The remaining steps, such as the stage and the listeners' notification, already run
    // with the core counted as started.
    initialized = true;
    if (IsQuitting())
    {
        return false;
    }
    if (stage != nullptr && CV_HookSet(hooks.world.InitStage, "EmberlineWorldHooks.InitStage"))
    {
        hooks.world.InitStage(stage, 16, 10, 60.0f, 2);
        // Remembers that InitStage really ran; Shutdown calls FreeStage only in that case, while
        // DestroyStage needs nothing but a stage.
        stageInitialized = true;
    }
    if (CV_HookSet(hooks.rules.SetActiveGame, "EmberlineRulesHooks.SetActiveGame"))
    {
        hooks.rules.SetActiveGame("Stage");
    }
    for (int i = 0; i < listeners.Count() && !IsQuitting(); ++i)
    {
        listeners[i]->OnFrameworkInitialized();
    }
    // The start-up script comes last, because it may call functions that the stage and the
    // listeners registered above.
    if (CV_HookSet(hooks.scripts.ExecFile, "EmberlineScriptHooks.ExecFile") && scriptMachine != nullptr)
    {
        hooks.scripts.ExecFile(scriptMachine, "autoexec.nut");
    }
    return true;
}

// Loads what the game needs before its first stage, with the listeners' own resources at the end.
// A quit request stops it between two steps and the rest stays unloaded; as nothing is returned, a
// caller that cares has to ask IsQuitting itself.
void EmberlineCore::LoadEngineAssets()
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    cv_api_t* api = Api();
    api->DeveloperPrint("Loading engine assets...");
    if (IsQuitting())
    {
        return;
    }
    assetsLoading = true;
    if (CV_HookSet(hooks.world.LoadGroundTileTypes, "EmberlineWorldHooks.LoadGroundTileTypes"))
    {
        hooks.world.LoadGroundTileTypes();
    }
    if (CV_HookSet(hooks.actors.PreloadAIPrototypes, "EmberlineActorHooks.PreloadAIPrototypes"))
    {
        hooks.actors.PreloadAIPrototypes();
    }
    if (IsQuitting())
    {
        return;
    }
    if (CV_HookSet(hooks.actors.PreloadRenderers, "EmberlineActorHooks.PreloadRenderers"))
    {
        hooks.actors.PreloadRenderers();
    }
    if (IsQuitting())
    {
        return;
    }
    // Without a graphics interface the bitmap and the font are not loaded, while the tags and the
    // listeners' resources still are.
    if (api->graphics != nullptr)
    {
        lightBitmap = api->graphics->LoadBitmap("lights/light-white.png", 4);
        smallFont = api->graphics->GetFont("editor/ui/fonts/small.qfn");
    }
    // A tag is 0 when the actors' hook is not set.
    for (int i = 0; i < 3; ++i)
    {
        tags[i] = CV_HookSet(hooks.actors.FindOrRegisterTag, "EmberlineActorHooks.FindOrRegisterTag")
                      ? hooks.actors.FindOrRegisterTag(kTagNames[i])
                      : 0;
    }
    for (int i = 0; i < listeners.Count() && !IsQuitting(); ++i)
    {
        listeners[i]->PreloadResources();
    }
}

// Fills slot 0 with the water effect and slot 1 with the generated-coordinates effect; code that
// draws the ground depends on these positions. Without the hook both slots stay as they were.
void EmberlineCore::CreateGroundEffects()
{
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    if (!CV_HookSet(services.CreateGroundEffect, "EmberlineServiceHooks.CreateGroundEffect"))
    {
        return;
    }
    groundEffects[0] = services.CreateGroundEffect("Water", "shaders/water.xml");
    groundEffects[1] = services.CreateGroundEffect("DiffuseGeneratedTC", "shaders/diffuse-generated-tc.xml");
}

// Does nothing before the start has completed or after Shutdown. The console is updated before the
// task queue, so lines printed by a task are first aged in the next frame.
void EmberlineCore::Update(float dt)
{
    if (!initialized)
    {
        return;
    }
    console.Update(dt);
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    if (CV_HookSet(services.UpdateTaskQueue, "EmberlineServiceHooks.UpdateTaskQueue"))
    {
        services.UpdateTaskQueue(dt);
    }
}

void EmberlineCore::Draw()
{
    if (initialized)
    {
        console.Draw();
    }
}

// Takes things down in order of use: the task queue stops before the stage goes, the stage goes
// before the actor registries, and the object pools go after everything above that may still refer
// to pooled objects. The listeners are deleted last.
void EmberlineCore::Shutdown()
{
    // The log is checked piece by piece, so that shutting down also works when no engine interface
    // has been set.
    if (Api() != nullptr && Api()->Log != nullptr)
    {
        Api()->Log(0, "EmberlineCore::Shutdown.");
    }
    EmberlineHooks& hooks = GetEmberlineHooks();
    if (CV_HookSet(hooks.services.ShutdownTaskQueue, "EmberlineServiceHooks.ShutdownTaskQueue"))
    {
        hooks.services.ShutdownTaskQueue();
    }
    if (stage != nullptr)
    {
        // Two steps: FreeStage undoes InitStage and is skipped for a stage that never got that
        // far, then DestroyStage removes the object made by CreateStage.
        if (stageInitialized && CV_HookSet(hooks.world.FreeStage, "EmberlineWorldHooks.FreeStage"))
        {
            hooks.world.FreeStage(stage);
        }
        if (CV_HookSet(hooks.world.DestroyStage, "EmberlineWorldHooks.DestroyStage"))
        {
            hooks.world.DestroyStage(stage);
        }
        stage = nullptr;
        stageInitialized = false;
    }
    // The world still holds the pointer it was given at the start; clearing it keeps it from
    // referring to the destroyed stage.
    if (CV_HookSet(hooks.world.SetCurrentStage, "EmberlineWorldHooks.SetCurrentStage"))
    {
        hooks.world.SetCurrentStage(nullptr);
    }
    // The director's players hold handles into the actor pool, which goes below; a later start in the same
    // process would read them.
    if (CV_HookSet(hooks.rules.ReleaseDirectorLevel, "EmberlineRulesHooks.ReleaseDirectorLevel"))
    {
        hooks.rules.ReleaseDirectorLevel();
    }
    if (CV_HookSet(hooks.actors.ClearActorAIRegistry, "EmberlineActorHooks.ClearActorAIRegistry"))
    {
        hooks.actors.ClearActorAIRegistry();
    }
    if (CV_HookSet(hooks.actors.ClearActorTypeRegistry, "EmberlineActorHooks.ClearActorTypeRegistry"))
    {
        hooks.actors.ClearActorTypeRegistry();
    }
    if (CV_HookSet(hooks.world.ShutdownStageObjectPools, "EmberlineWorldHooks.ShutdownStageObjectPools"))
    {
        hooks.world.ShutdownStageObjectPools();
    }
    for (EmberlineListener* listener : listeners)
    {
        delete listener;
    }
    // Emptying the list keeps the destructor from deleting the same listeners again, and the
    // active pointer is cleared because its listener is gone too.
    listeners.Free();
    activeListener = nullptr;
    // Nothing above is left to update or draw.
    initialized = false;
}

// Shows a formatted line on the game's console in developer mode only. The arguments must match
// the format as for printf.
void EmberlineCore::DeveloperPrint(const char* format, ...)
{
    if (!Framework_IsDeveloperMode() || format == nullptr)
    {
        return;
    }
    char text[4097];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4096 characters plus the closing zero.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    console.AddLine(1, text, 2.0f);
}

// Mode 1 tells the editor to restart the stage and reaches it through a timeline event; mode 2
// tells it to edit the current stage and puts its screen on the stack. Other values do nothing. In
// both modes the message goes out first, so the editor knows its mode before it is shown.
void EmberlineCore::OpenStageEditor(int mode)
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    if (mode == 1)
    {
        if (CV_HookSet(hooks.screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            hooks.screens.SendScreenMessage("StageEditor", "EnterMode", "RESTART_STAGE");
        }
        if (CV_HookSet(hooks.services.StartTimelineEvent, "EmberlineServiceHooks.StartTimelineEvent"))
        {
            hooks.services.StartTimelineEvent("StageEditor", false, 0, false);
        }
    }
    else if (mode == 2)
    {
        if (CV_HookSet(hooks.screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            hooks.screens.SendScreenMessage("StageEditor", "EnterMode", "EDIT_CURRENT_STAGE");
        }
        if (CV_HookSet(hooks.screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
        {
            hooks.screens.PushScreen("StageEditor", 0);
        }
    }
}

// Sets the file picker up through screen messages and then pushes it. The push has to come last,
// since the picker should have its folder, wildcard and reply key when it opens. The choice comes
// back later under `returnKey`, not from this call.
void EmberlineCore::OpenFilePicker(const char* returnKey, const char* folder, const char* wildcard,
                                   bool recurse, bool allowNone)
{
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("FilePicker", "ReturnMessageKey", returnKey);
        screens.SendScreenMessage("FilePicker", "SearchFolder", folder);
        screens.SendScreenMessage("FilePicker", "SearchWildcard", wildcard);
        // Sent only when an empty choice is allowed; there is no message that forbids it.
        if (allowNone)
        {
            screens.SendScreenMessage("FilePicker", "EnableSelectNone", "1");
        }
        screens.SendScreenMessage("FilePicker", "RecurseSubdirectories", recurse ? "1" : "0");
    }
    if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        screens.PushScreen("FilePicker", 0);
    }
}

void EmberlineCore::OpenSaveAsPicker(const char* returnKey, const char* wildcard, const char* suggestedPath)
{
    const char* path = suggestedPath != nullptr ? suggestedPath : "";
    if (strstr(path, "://") != nullptr)
    {
        path = strstr(path, "://") + 3;
    }
    if (strncmp(path, "data/", 5) == 0)
    {
        path += 5;
    }
    // Without a slash the whole path is the file name and the kind folder is empty, so the picker
    // opens on the root itself.
    const char* slash = strrchr(path, '/');
    const String kindFolder = slash != nullptr ? String(path, (int)(slash - path)) : String();
    // The applied mod's folder for that kind of file (made when missing), else the content folder's when it
    // may be written, else the documents folder. A typed name with folders in it starts at that root.
    String root("docs://");
    const String mod = EditedFile_AppliedModFolder();
    if (!mod.IsEmpty())
    {
        root = mod;
    }
    else if (CVI_IsContentWritable())
    {
        root = String("res://data");
    }
    String folder = root;
    if (!mod.IsEmpty() || CVI_IsContentWritable())
    {
        folder = kindFolder.IsEmpty() ? root : String::Format("%s/%s", root.CStr(), kindFolder.CStr());
        // The added slash makes the last folder count as one to create, because
        // EditedFile_CreateFoldersFor leaves out whatever follows the final slash.
        EditedFile_CreateFoldersFor(String::Format("%s/", folder.CStr()).CStr());
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        // Both messages go out before OpenFilePicker, which pushes the screen at its end.
        screens.SendScreenMessage("FilePicker", "SaveFileName", slash != nullptr ? slash + 1 : path);
        screens.SendScreenMessage("FilePicker", "SaveRootFolder", root.CStr());
    }
    OpenFilePicker(returnKey, folder.CStr(), wildcard, false, false);
}

// Applies the preset whose name matches exactly, case included. MEDIUM, for example, keeps the
// full resolution and the shadows but turns reflections off and sets particle detail 1. Null or an
// unknown name changes nothing.
void EmberlineCore::SetQualityLevel(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    for (const QualityPreset& preset : kQualityPresets)
    {
        if (strcmp(preset.name, name) != 0)
        {
            continue;
        }
        engineSettings.SetFloat("resolution_detail", preset.resolutionDetail);
        engineSettings.SetBoolean("draw_bloom_filter", preset.bloom);
        engineSettings.SetBoolean("draw_reflections", preset.reflections);
        engineSettings.SetBoolean("draw_shadows", preset.shadows);
        engineSettings.SetBoolean("leave_actor_decals", preset.decals);
        EmberlineContentHooks& content = GetEmberlineHooks().content;
        if (CV_HookSet(content.SetParticleDetailLevel, "EmberlineContentHooks.SetParticleDetailLevel"))
        {
            content.SetParticleDetailLevel(preset.particleDetail);
        }
        return;
    }
}

// Developer tool that writes each actor type file anew through the current loader and saver, for
// instance to bring all files to the same form. It changes files on disk and runs to the end in a
// single call.
void EmberlineCore::LoadAndSaveAllActorTypes()
{
    cv_api_t* api = Api();
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    api->DeveloperPrint("Loading and Saving All SOActor Types...");
    uint32_t start = api->GetTime();
    cv_string_list_t* files = api->file != nullptr ? api->file->FindFiles("actors", "*.xml", true) : nullptr;
    int count = 0;
    for (int i = 0; files != nullptr && i < files->count; ++i)
    {
        const char* path = files->items[i];
        // Animation sets lie below the same folder but are not actor types, so they must not go
        // through the actor loader.
        if (path == nullptr || strstr(path, "animation-sets/") != nullptr ||
            !CV_HookSet(actors.GetActorType, "EmberlineActorHooks.GetActorType"))
        {
            continue;
        }
        ActorType* type = actors.GetActorType(path, true);
        if (type != nullptr && CV_HookSet(actors.SaveActorType, "EmberlineActorHooks.SaveActorType"))
        {
            actors.SaveActorType(type);
        }
        ++count;
    }
    if (files != nullptr)
    {
        api->FreeStringList(files);
    }
    api->DeveloperPrint("Loaded and saved %d actor types took %d msecs.", count,
                        (int)(api->GetTime() - start));
}

// Null for a number outside the table. The typed getters below build on this and turn null into
// false or 0.
KeyValue* EmberlineCore::GetSetting(int setting) const
{
    return setting >= 0 && setting < ENGINE_SETTING_COUNT ? cachedSettings[setting] : nullptr;
}

// The type is checked before the cast, because reading another kind of entry as a boolean would be
// undefined. A setting of another type gives false.
bool EmberlineCore::GetSettingBool(int setting) const
{
    KeyValue* value = GetSetting(setting);
    return value != nullptr && value->GetType() == KEY_VALUE_TYPE_BOOLEAN &&
           static_cast<KeyValueBoolean*>(value)->value;
}

// Does not convert between types: max_lights_per_dynamic_actor is an integer, so asking for it
// here gives 0 and not 4.
float EmberlineCore::GetSettingFloat(int setting) const
{
    KeyValue* value = GetSetting(setting);
    return value != nullptr && value->GetType() == KEY_VALUE_TYPE_FLOAT
               ? static_cast<KeyValueFloat*>(value)->value
               : 0.0f;
}

// Likewise, a float setting such as resolution_detail gives 0 here instead of a rounded value.
int EmberlineCore::GetSettingInteger(int setting) const
{
    KeyValue* value = GetSetting(setting);
    return value != nullptr && value->GetType() == KEY_VALUE_TYPE_INTEGER
               ? static_cast<KeyValueInteger*>(value)->value
               : 0;
}
