// The layers above the framework plugged into it: the screen manager with the script managers behind its
// scripts, the shader effects, the world and the actors. Only the executable sees every layer at once, so
// the wiring lives here; the engine's game manager runs the steps at their points of start and shutdown.
#include <cstring>

#include "EmberlineHost.h"
#include "actors/ActorServices.h"
#include "actors/core/ActorFrameworkHooks.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/ActorStageServices.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorStageGameHooks.h"
#include "actors/core/AIBehavior.h"
#include "actors/types/ActorType.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"
#include "cv/AccountManager.h"
#include "cv/AudioManager.h"
#include "cv/Core.h"
#include "cv/Manager.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "content/ModelManager.h"
#include "content/ModelShaderEffects.h"
#include "content/ParticleEffect.h"
#include "content/ParticleFX.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectMaterial.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineTask.h"
#include "framework/FrameStatistics.h"
#include "framework/FrameworkApi.h"
#include "framework/GameTexts.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "framework/ScreenIntro.h"
#include "framework/ScreenLoadingStage.h"
#include "framework/Timeline.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "framework/screens/UIScriptFunctions.h"
#include "rules/director/GameDirector.h"
#include "rules/director/GameListener.h"
#include "rules/RulesServices.h"
#include "rules/missions/MissionLinks.h"
#include "rules/progress/GameManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/modes/PerkLinks.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/ProgressHooks.h"
#include "screens/level/HudInstall.h"
#include "screens/level/ScreenChooseGadget.h"
#include "screens/level/ScreenLevelEnded.h"
#include "screens/level/ScreenPauseMenu.h"
#include "screens/level/ScreenStage.h"
#include "screens/level/ScreenTutorialOverlay.h"
#include "screens/menus/ScreenLoading.h"
#include "scripting/LuaManager.h"
#include "screens/menus/ScreenCharacterSelectionCoop.h"
#include "screens/menus/ScreenAchievements.h"
#include "screens/menus/ScreenCredits.h"
#include "screens/menus/TemplateScreens.h"
#include "screens/menus/ScreenMainMenu.h"
#include "screens/menus/ScreenPlanes.h"
#include "screens/menus/MissionScreenLinks.h"
#include "screens/menus/NewsFeed.h"
#include "screens/menus/ScreenLeaderboards.h"
#include "screens/menus/ScreenProfiles.h"
#include "screens/menus/ScreenCollection.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenUnlocks.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/Script.h"
#include "scripting/ParticleFXLua.h"
#include "screens/menus/ScreenWhatsNew.h"
#include "screens/menus/ScreenWorldMap.h"
#include "screens/options/ScreenControls.h"
#include "screens/options/ScreenDisplayOptions.h"
#include "screens/options/ScreenGameplay.h"
#include "screens/options/ScreenPerformance.h"
#include "scripting/GameManagerLuaAPI.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "stage_editor/ScreenStageEditor.h"
#include "editors/EditorsRegistration.h"
#include "cv/LocalizationManager.h"
#include "editors/mods/ModManager.h"
#include "cv/Threading.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompModel.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"
#include "world/Camera.h"
#include "world/EmberlineTaskLoadNextStage.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"
#include "world/StageDrawingServices.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"
#include "world/StageObject.h"
#include "world/StageRenderer.h"
#include "world/GroundGrid.h"
#include "world/ModelWorldServices.h"
#include "world/WorldServices.h"
#include "world/StageServices.h"

namespace
{
// UI event scripts run in VMs of the program's Squirrel manager.
class SquirrelUIScriptRunner : public UIScriptRunner
{
  public:
    HSQUIRRELVM CreateVM() override { return GetSquirrelManager().CreateVM(); }
    void ReleaseVM(HSQUIRRELVM vm) override { GetSquirrelManager().ReleaseVM(vm); }
    void SetForeignPointer(HSQUIRRELVM vm, void* pointer) override
    {
        SquirrelManager::SetForeignPointer(vm, pointer);
    }
    bool ExecFile(HSQUIRRELVM vm, const char* path) override
    {
        return GetSquirrelManager().ExecFile(vm, path);
    }
    bool ExecString(HSQUIRRELVM vm, const char* text) override
    {
        return GetSquirrelManager().ExecString(vm, text);
    }
    bool FunctionExists(HSQUIRRELVM vm, const char* name) override
    {
        return GetSquirrelManager().FunctionExists(vm, name);
    }
    void CallFunction(HSQUIRRELVM vm, const char* name) override
    {
        GetSquirrelManager().CallFunction(vm, name);
    }
    void CallFunctionWithString(HSQUIRRELVM vm, const char* name, const char* text) override
    {
        GetSquirrelManager().CallFunctionWithString(vm, name, text);
    }
    // The components' optional hooks, through the manager so that they run within its budget.
    void CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value) override
    {
        if (GetSquirrelManager().FunctionExists(vm, name))
        {
            GetSquirrelManager().CallFunctionWithFloat(vm, name, value);
        }
    }
    void CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* a, const char* b) override
    {
        if (GetSquirrelManager().FunctionExists(vm, name))
        {
            GetSquirrelManager().CallFunctionWithStrings(vm, name, a, b);
        }
    }
};

// The screen scripts' calls with arguments of their own.
class SquirrelScreenScriptCalls : public ScreenScriptCalls
{
  public:
    bool CallWithFloat(HSQUIRRELVM vm, const char* function, float value) override
    {
        if (vm == nullptr || !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        GetSquirrelManager().CallFunctionWithFloat(vm, function, value);
        return true;
    }
    bool CallWithStrings(HSQUIRRELVM vm, const char* function, const char* a, const char* b) override
    {
        if (vm == nullptr || !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        GetSquirrelManager().CallFunctionWithStrings(vm, function, a, b);
        return true;
    }
    bool CallWithInts(HSQUIRRELVM vm, const char* function, const int* values, int count,
                      bool* result) override
    {
        if (vm == nullptr || (values == nullptr && count != 0) ||
            !GetSquirrelManager().FunctionExists(vm, function))
        {
            return false;
        }
        SquirrelManager& manager = GetSquirrelManager();
        // OnBackAction takes no arguments.
        if (count == 0)
        {
            manager.CallFunction(vm, function);
            *result = true;
            return true;
        }
        if (count == 1)
        {
            manager.CallFunctionWithInteger(vm, function, values[0]);
            *result = true;
            return true;
        }
        if (count == 2)
        {
            *result = manager.CallFunctionWithIntegersReturningBool(vm, function, values[0], values[1]);
            return true;
        }
        return false;
    }
    bool ExecMainString(const char* text) override
    {
        HSQUIRRELVM vm = GetSquirrelManager().GetMainVM();
        return vm != nullptr && text != nullptr && GetSquirrelManager().ExecString(vm, text);
    }
    bool ExecMainFile(const char* path) override
    {
        HSQUIRRELVM vm = GetSquirrelManager().GetMainVM();
        return vm != nullptr && path != nullptr && GetSquirrelManager().ExecFile(vm, path);
    }
};

// The stage's spatial index, scripts, lighting and ground grid. The index kind follows the engine setting at
// each stage's initialisation, so a change in the settings screen applies from the next stage on.
class EmberlineStageServices
    : public GroundGridStageServices<StageLightingServices<ScriptStageServices<SpatialDatabaseStageServices>>>
{
  public:
    void CreateSpatialDatabase(Stage* stage) override
    {
        EmberlineCore& core = GetEmberlineCore();
        useReferenceDatabase = core.GetSetting(SETTING_USE_REFERENCE_SPATIAL_DATABASE) != nullptr &&
                               core.GetSettingBool(SETTING_USE_REFERENCE_SPATIAL_DATABASE);
        SpatialDatabaseStageServices::CreateSpatialDatabase(stage);
    }
};

SquirrelUIScriptRunner s_uiScripts;
SquirrelScreenScriptCalls s_screenScripts;
EmberlineStageServices s_stageServices;
cv_game_manager_hooks_t s_chained = {};

void ScreenSize(int* width, int* height)
{
    ScreenManager& manager = GetScreenManager();
    *width = (int)manager.width;
    *height = (int)manager.height;
}

bool StageState(ShaderEffectStageState* state)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return false;
    }
    state->timeMs = stage->GetTime();
    if (StageObject* camera = stage->GetMainCamera())
    {
        Vector3 position = camera->transform.GetPosition();
        state->cameraPosition[0] = position.x;
        state->cameraPosition[1] = position.y;
        state->cameraPosition[2] = position.z;
    }
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    if (world.GetStageSize != nullptr)
    {
        world.GetStageSize(stage, &state->worldWidth, &state->worldDepth);
    }
    return true;
}

void InitializeShaderEffects()
{
    CV_Core_Log(CV_LOG_INFO, "Emberline: starting the shader effects.");
    ShaderEffectManager::Get()->Initialize();
    PostProcessingEffects::Create();
    // The variant follows the options every frame: at start-up "use_fxaa" is not written yet, and the
    // Graphics page changes it while the game runs.
    GetEmberlineHooks().services.SelectPostProcessing = PostProcessingEffects::SelectCurrent;
    ModelShaderEffects_Install();
    ShaderEffect_SetStageStateHook(StageState);
}

// After the screens are gone and before the script managers stop: the effects go in the reverse order of
// their start, and the stage's services with them.
void ShutdownScreenManager()
{
    if (s_chained.ShutdownScreenManager != nullptr)
    {
        s_chained.ShutdownScreenManager();
    }
    CV_Core_Log(CV_LOG_INFO, "Emberline: stopping the shader effects.");
    ShaderEffect_SetStageStateHook(nullptr);
    GetEmberlineHooks().services.SelectPostProcessing = nullptr;
    ModelShaderEffects_Uninstall();
    GroundEffects::Destroy();
    PostProcessingEffects::Destroy();
    // The screens outlive the effects (a second start in one process keeps them): no component keeps an
    // effect that is about to go.
    // The registry is a ring: each screen once.
    Screen* screen = Screen::GetFirstScreen();
    for (int n = 0; screen != nullptr && n < Screen::GetScreenCount(); ++n, screen = screen->next)
    {
        for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
        {
            screen->uiSet->GetCompByIndex(i)->shader_effect = nullptr;
        }
    }
    ShaderEffectManager::Get()->Shutdown();
    SetStageActorServices(nullptr);
    SetStageServices(nullptr);
    // The mods list belongs to this start's user folder: a later start in the same process reads its own.
    GetModManager().Reset();
    SOCamera_SetScreenSizeFunction(nullptr);
    ScreenManager_SetScriptCalls(nullptr);
    UI_SetScriptRunner(nullptr);
}

void* CreateGroundEffect(const char* name, const char*)
{
    // Both ground effects come as one record; the water asks first and creates it.
    GroundEffects* effects = GroundEffects::Get();
    if (effects->water == nullptr)
    {
        GroundEffects::Create();
    }
    if (name != nullptr && name[0] == 'W')
    {
        return effects->water;
    }
    return effects->diffuseGeneratedTC;
}
// This build has no loading screen: the framework starts on the main thread in the program's
// initialisation, as the loading screen does without multithreaded loading, instead of waiting for
// screens that nothing preloads.
bool (*s_initializeFramework)() = nullptr;

// The mods ticked in an earlier run are searched before the framework reads any of the game's data; their
// autoexec scripts run once the framework has its script machines.
bool InitializeFrameworkWithMods()
{
    // The stages the editor saves name this program and its version (prog.xml's) as their maker.
    if (const cv_program_t* program = Framework_GetProgram())
    {
        const String id = String::Format("%.*s", (int)strnlen(program->id, sizeof(program->id)), program->id);
        const String version =
            String::Format("%.*s", (int)strnlen(program->version, sizeof(program->version)), program->version);
        StageFile_SetCreator(id.CStr(), version.CStr());
    }
    GetModManager().MountEnabledMods();
    bool initialized =
        s_initializeFramework != nullptr ? s_initializeFramework() : GetEmberlineCore().Initialize();
    // The language's own folder went in front of the mods when the framework chose the language: a mod's
    // language.xml gives the texts, read again now that the mods are searched first.
    GetModManager().RestoreAppliedSearchPaths();
    if (LocalizationManager* localization = LocalizationManager::GetInstance())
    {
        localization->ReloadLanguageFile();
    }
    CV_Threading_BeginSynchronize();
    GetModManager().RunAutoexecs();
    CV_Threading_EndSynchronize();
    return initialized;
}

void StartFrameworkWithoutLoadingScreen()
{
    CV_Core_Log(CV_LOG_WARNING, "No loading screen: starting the framework on the main thread.");
    EmberlineCore& core = GetEmberlineCore();
    InitializeFrameworkWithMods();
    core.LoadEngineAssets();
    Screen::PreloadAll(false);
    // With no screen registered there was nothing to preload.
    GetScreenManager().allScreensPreloaded = true;
    core.CreateGroundEffects();
}

void (*s_pushScreen)(const char* name, int depth) = nullptr;

void PushScreen(const char* name, int depth)
{
    s_pushScreen(name, depth);
    if (name != nullptr && strcmp(name, "Loading") == 0 &&
        !GetScreenManager().IsScreenInStackByName("Loading"))
    {
        StartFrameworkWithoutLoadingScreen();
    }
}

// Accounts: the platform's account manager over the screen manager, the timeline and the campaign.
void InstallAccounts()
{
    cv_account_screen_hooks_t screens = {};
    screens.AreScreensReady = [] { return GetScreenManager().allScreensPreloaded.load(); };
    screens.SetInputSuspended = [](bool suspended) { GetScreenManager().inputDisabled = suspended; };
    screens.GetBusyCount = [] { return (int32_t)GetScreenManager().loadingIndicatorRequests; };
    screens.ChangeBusyCount = [](int32_t delta) { GetScreenManager().loadingIndicatorRequests += delta; };
    screens.IsTopScreenSettled = []
    {
        Screen* top = GetScreenManager().PeekScreen(0);
        return top == nullptr || (top->leaving ? top->alpha <= 0.0f : top->alpha >= 1.0f);
    };
    screens.GetScreenSize = [](int32_t* width, int32_t* height)
    {
        *width = GetScreenManager().width;
        *height = GetScreenManager().height;
    };
    screens.GetTextScale = [] { return GetScreenManager().uiScale; };
    screens.StartTimelineEvent = [](const char* id)
    {
        TimelineStartParameters parameters;
        parameters.resume = false;
        parameters.request = TIMELINE_REQUEST_DEFAULT;
        parameters.store = true;
        GetTimeline().StartEvent(id, parameters);
    };
    GetAccountManager().SetScreenHooks(screens);

    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    manager.InitializeAccounts = [] { GetAccountManager().Initialize(); };
    manager.ShutdownAccounts = [] { GetAccountManager().Shutdown(); };
    CVI_SetGameManagerHooks(&manager);

    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.SetupWelcomeText =
        [](cv_font_t* font, const float* primary, const float* secondary, float scale, float seconds)
    { GetAccountManager().SetNotificationStyle(font, primary, secondary, scale, seconds); };
    services.SetupReconnectPrompt =
        [](cv_font_t* font, const float* primary, const float* secondary, float scale, const char* image)
    { GetAccountManager().SetReconnectOverlayStyle(font, primary, secondary, image, scale); };
    services.IsGameRunning = [] { return GetAccountManager().IsGameRunning(); };
    services.UpdateAccounts = [](float dt)
    {
        const char* top = GetEmberlineHooks().screens.GetTopScreenName != nullptr
                              ? GetEmberlineHooks().screens.GetTopScreenName()
                              : nullptr;
        GetAccountManager().Update(top != nullptr && strcmp(top, "Stage") == 0, dt);
    };
    services.DrawAccounts = [] { GetAccountManager().Draw(); };
    services.HandleAccountEvent = [](cv_event_t* event) { return GetAccountManager().OnInputEvent(event); };
    services.IsAccountManagementOn = [] { return GetAccountManager().enabled; };
    services.IsAccountInteractionAllowed = [] { return GetAccountManager().interactionAllowed; };
    services.PairAccountGamepad = [](int gamepad) { GetAccountManager().PairGamepad(gamepad); };
    MetaGame::Get().Services().UpdateRichPresence = [](const char* text)
    { GetAccountManager().UpdateRichPresence(text); };
}

} // namespace

void EmberlineInstallLayers()
{
    // Screens: the manager's own hooks first (they fill the game manager's screen steps), then the
    // scripts behind the UI sets and screens.
    ScreenManager_InstallHooks();
    UI_SetScriptRunner(&s_uiScripts);
    ScreenManager_SetScriptCalls(&s_screenScripts);
    // The UI script functions go into every VM through the script manager's registry.
    UIScript_Hooks().registerFunction = [](const char* name, SQFUNCTION function, const char* returnType,
                                           const char* parameters, const char* help)
    { GetSquirrelManager().RegisterFunction(name, function, returnType, parameters, help); };
    UIScript_Hooks().getMainVM = [] { return GetSquirrelManager().GetMainVM(); };
    ScreenPopupMessage::Register();
    ScreenTextPrompt::Register();
    // The first screen: its loader thread starts the framework and preloads the screens.
    ScreenLoading_Register();
    // The loading screen is registered once per process and keeps its steps: a later start's install does not
    // chain the step onto itself.
    if (ScreenLoading_Steps().initializeFramework != InitializeFrameworkWithMods)
    {
        s_initializeFramework = ScreenLoading_Steps().initializeFramework;
        ScreenLoading_Steps().initializeFramework = InitializeFrameworkWithMods;
    }
    // The loading screen goes on to the main menu; the campaign is played from the world map.
    ScreenMainMenu_Register();
    // The intro the loading screen shows at the first start and the main menu's Play opens.
    ScreenIntro_Register();
    // The game text pass reads the ability and perk scripts' metadata and the actor types' texts.
    GameTextSources& texts = GameTexts_Sources();
    texts.readScriptMetaData =
        [](const char* path, void (*visit)(const char*, const char*, void*), void* user)
    {
        Script script(path);
        StringMap values = script.ReadMetaData();
        for (const StringMapEntry& entry : values)
        {
            visit(entry.key.CStr(), entry.value.CStr(), user);
        }
    };
    texts.readActorTypeTexts = [](const char* path, String* name, String* description, String* title)
    {
        ActorType* type = ActorTypeRegistry::Global().GetActorType(path, true);
        if (type == nullptr)
        {
            return false;
        }
        for (AIBehavior* behavior : type->properties.behaviors)
        {
            if (behavior != nullptr && behavior->name == "Collectible")
            {
                name->Assign(behavior->parameters.GetString("display_name", ""));
                break;
            }
        }
        const KeyValueStore* values = type->properties.customKeyValues;
        description->Assign(values != nullptr ? values->GetString("description", "") : "");
        title->Assign(values != nullptr ? values->GetString("title", "") : "");
        return true;
    };
    ScreenWorldMap_Register();
    // The notes and the monster encyclopedia the map pushes by name: UI files and event scripts only.
    TemplateScreens_Register();
    ScreenPlanes_Register();
    ScreenCharacterSelectionCoop_Register();
    ScreenCredits_Register();
    // The platform's achievements dashboard.
    ScreenAchievements_Register();
    ScreenGameplay_Register();
    ScreenPerformance_Register();
    ScreenDisplayOptions_Register();
    ScreenKeepDisplaySettings_Register();
    ScreenControls_Register();
    ScreenStage_Register();
    // The summary after a level; it becomes the director's level-ended view.
    ScreenLevelEnded_Register();
    ScreenTutorialOverlay_Register();
    // The pause menu over the level and the level-up perk choice.
    ScreenPauseMenu_Register();
    ScreenChooseGadget_Register();
    ScreenQuests_Register();
    ScreenProfiles_Register();
    // Leaderboards (they take the online answers the achievements leave), the news feed and what's new.
    ScreenLeaderboards_Register();
    ScreenVexlorNews_Register();
    ScreenWhatsNew_Register();
    // The unlocks and the collection; the unlocks screen's weapon numbers come from the script side.
    ScreenUnlocks_Register();
    ScreenUnlocks_Services().ComputeWeaponDPS = [](const char* path)
    {
        float exact = 0.0f;
        GameScript_ComputeWeaponDPS(path, &exact);
        return exact;
    };
    ScreenCollection_Register();
    // Developer mode: the stage editor and its sub-screens.
    StageEditor_RegisterScreens();
    // The content tools, mods and diagnostics reached from the editors menu.
    Editors_RegisterScreens();
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    s_pushScreen = screens.PushScreen;
    screens.PushScreen = PushScreen;

    // World, then actors over it, then the rules: each layer fills what the layers below it ask of it.
    World_InstallServices();
    SetStageServices(&s_stageServices);
    SOCamera_SetScreenSizeFunction(ScreenSize);
    Actors_InstallServices();
    Rules_InstallServices();
    // Lights relight the actors near them, also in the stage editor.
    StageEditor_InstallRelightHooks();
    // Missions and achievements behind the director's events, the quest screens and the banner steps.
    GameManager::Get().registerLuaFunctions = GameManagerLua_Register;
    Missions_InstallServices();
    MissionScreens_InstallServices();
    // The HUD goes behind the director's and the actors' HUD hooks once those layers have theirs in.
    Hud_InstallGameHooks();
    InstallAccounts();
    Scripting_InstallUIParticles();
    EmberlineInstallScreenServices();
    // UI effects named "*.lua" come from the FX library; the screen manager registers its Lua functions,
    // and the developer's Ctrl+E runs its definition files again.
    Scripting_InstallUIParticleFX();
    if (ScreenManager_Services().registerParticleLuaFunctions == nullptr)
    {
        ScreenManager_Services().registerParticleLuaFunctions = []
        { GetParticleFXSystem().RegisterLuaFunctions(); };
    }
    // The template set's own Lua state: it holds every Lua function the program registers (those added later
    // too) and answers the set as its owner. A second start lets the first state go; the Lua manager's
    // shutdown releases it.
    if (ScreenManager_Services().createTemplateLuaState == nullptr)
    {
        ScreenManager_Services().createTemplateLuaState = [](UISet* templates) -> void*
        {
            GetLuaManager().ReleaseLuaState(static_cast<lua_State*>(GetScreenManager().templateLuaState));
            GetScreenManager().templateLuaState = nullptr;
            lua_State* state = GetLuaManager().CreateLuaState();
            LuaManager::SetStateUserPointer(state, templates);
            return static_cast<void*>(state);
        };
    }
    if (GetEmberlineHooks().content.ReloadAllParticleEffects == nullptr)
    {
        GetEmberlineHooks().content.ReloadAllParticleEffects = [] { GetParticleFXSystem().ReloadAll(); };
    }
    // The framework's games registry runs the game the timeline and the core activate.
    EmberlineRulesHooks& rulesHooks = GetEmberlineHooks().rules;
    if (rulesHooks.SetActiveGame == nullptr)
    {
        rulesHooks.SetActiveGame = GameImplementation_SetActive;
    }
    rulesHooks.GetColorGradingTables = [](const char** level, const char** escape)
    {
        GameDirector& director = GameDirector::Get();
        *level = director.GetColorGradingTable().CStr();
        *escape = director.GetActiveOverlayTable();
    };

    cv_game_manager_hooks_t manager = *CVI_GetGameManagerHooks();
    s_chained = manager;
    manager.InitializeShaderEffects = InitializeShaderEffects;
    manager.ShutdownScreenManager = ShutdownScreenManager;
    // Shutdown step 8: the screens and stages are gone by now, so no instance still draws a model. The actor
    // types hold models of their own: they go first, so that none releases a freed model at exit.
    manager.FreeAllModels = []
    {
        ActorTypeRegistry::Global().Clear();
        ModelManager::GetInstance()->FreeAllModels();
    };
    CVI_SetGameManagerHooks(&manager);
    GetEmberlineHooks().services.CreateGroundEffect = CreateGroundEffect;
    EmberlineTaskQueue_InstallHooks();
    FrameStatistics_InstallHooks();
    // The stage loading screen queues the world's next-stage task.
    ScreenLoadingStage_Register();
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    services.CreateLoadNextStageTask = [](const char* file) -> EmberlineTask*
    { return new EmberlineTaskLoadNextStage(file); };
    services.IsNextStageLoaded = [] { return EmberlineTaskLoadNextStage::IsStageReady(); };
    services.SetNextStageLoaded = [](bool loaded) { EmberlineTaskLoadNextStage::SetStageReady(loaded); };

    // The timeline reads the profile and starts games through the rules layer's members of the table.
    Timeline_InstallHooks();
    ScreenTimeline_Register();
    TimelineServices& timeline = Timeline_Services();
    timeline.removeProfileValue = [](const char* array, const char* node, const char* key)
    {
        if (Profile* profile = ProfileManager::Get().GetActiveProfile())
        {
            profile->RemoveValue(array, node, key);
        }
    };
    timeline.queryProfile = [](const char* query) -> const char*
    {
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        return profile != nullptr ? profile->QueryValue(query) : nullptr;
    };
    // The saved progress: the event, its game and (where the game can save now) the game state.
    timeline.storeTimelineEvent = [](const char* /*name*/, const char* event)
    { GameManager::Get().StoreTimelineEvent(event); };
    timeline.stopMusic = [](float seconds) { AudioManager::Get()->StopMusic(seconds); };
    timeline.loadLevel = [](const char* level)
    {
        if (GameImplementation* game = GameImplementation_GetActive())
        {
            game->LoadLevel(level);
        }
    };
    timeline.setActiveGame = [](const char* name)
    {
        EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
        return rules.SetActiveGame != nullptr && rules.SetActiveGame(name);
    };
    // A resumed event loads the saved game state; a restart throws it away.
    timeline.hasSavedGame = [] { return GameManager::Get().SaveGameExists(); };
    timeline.loadSavedGame = [] { (void)GameManager::Get().LoadGameState(); };
    timeline.discardSavedGame = [] { GameManager::Get().DiscardSavedGame(); };
}
