// The game manager: the fixed start and stop order of the game's subsystems.
#include "cv/Manager.h"

#include "cv/Core.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Threading.h"

namespace
{
// Holds no hooks until CVI_SetGameManagerHooks copies a table in; a null table empties it again.
cv_game_manager_hooks_t s_hooks = {};

// A subsystem without a hook is skipped silently, so a partly filled table still runs the whole
// sequence. Arguments are passed by value, which is why results come back through pointers, as
// with GetScreenManagerSize.
template <typename Hook, typename... Args> void Run(Hook hook, Args... args)
{
    if (hook != nullptr)
    {
        hook(args...);
    }
}
} // namespace

void CVI_SetGameManagerHooks(const cv_game_manager_hooks_t* hooks)
{
    s_hooks = hooks != nullptr ? *hooks : cv_game_manager_hooks_t();
}

const cv_game_manager_hooks_t* CVI_GetGameManagerHooks()
{
    return &s_hooks;
}

Manager& GetManager()
{
    static Manager manager;
    return manager;
}

cv_program_t* Manager::Program() const
{
    // May still be null when no program is current, so callers test the result.
    return program != nullptr ? program : CVI_GetCurrentProgram();
}

int Manager::PreInitialize()
{
    cv_program_t* descriptor = Program();
    if (descriptor != nullptr && descriptor->parameters.developer_mode)
    {
        CV_File_AddSearchPath("res://data-src", false);
    }
    Run(s_hooks.InitializeLua);
    Run(s_hooks.InitializeSquirrel);
    FeatureManager& features = GetFeatureManager();
    // Runs after the Lua and Squirrel hooks, since it registers script functions, and before the
    // START_FULLSCREEN query, which needs the feature list it loads.
    features.Initialize();
    if (descriptor != nullptr)
    {
        descriptor->parameters.windowed = features.ProductFeatureExists("START_FULLSCREEN") ? 0 : 1;
    }
    Run(s_hooks.InitializeAudio);
    Run(s_hooks.StartProfileSaving);
    return 1;
}

// PreInitialize must have run first: until the feature list is loaded, each feature query here
// answers false and its optional subsystem is left out.
int Manager::Initialize(GameSettings* settings)
{
    cv_program_t* descriptor = Program();
    FeatureManager& features = GetFeatureManager();
    Run(s_hooks.InitializeLocalization);
    Run(s_hooks.InitializeAccounts);
    Run(s_hooks.InitializeProfiles);
    // The automatic test player takes its own profile before anything reads or writes the active one (the
    // games' missions move the quest timer of the profile they start on): the player's profile, active for
    // the moment, stays as the player left it.
    Run(s_hooks.InitializeAutoPlayer);
    if (features.ProductFeatureExists("AUTO_TESTING_MODE"))
    {
        Run(s_hooks.MarkAutoPlayerProfile);
    }
    Run(s_hooks.RegisterParticleLuaFunctions);
    Run(s_hooks.InitializeGames);
    if (settings != nullptr && descriptor != nullptr)
    {
        settings->parameters = descriptor->parameters;
    }
    Run(s_hooks.LoadLocalizationMapping);
    cv_mutex_t* models = CV_Threading_GetMutex("MODELMAN");
    // The model manager gets its mutex before the shader effects start.
    Run(s_hooks.SetModelManagerMutex, models);
    Run(s_hooks.InitializeShaderEffects);
    if (features.ProductFeatureExists("ACHIEVEMENTS"))
    {
        Run(s_hooks.InitializeAchievements);
    }
    if (features.ProductFeatureExists("LEADERBOARDS"))
    {
        Run(s_hooks.InitializeLeaderboards);
    }
    Run(s_hooks.RegisterAnalystFunctions);
    if (features.ProductFeatureExists("ANALYST"))
    {
        Run(s_hooks.EnableAnalyst);
    }
    // Without a program the screen manager is started with a reference size of 0 by 0.
    int referenceWidth = descriptor != nullptr ? descriptor->parameters.reference_width : 0;
    int referenceHeight = descriptor != nullptr ? descriptor->parameters.reference_height : 0;
    Run(s_hooks.InitializeScreenManager, referenceWidth, referenceHeight);
    if (features.ProductFeatureExists("NEWS") && !features.ProductFeatureExists("NO_EXTERNAL_LINKS"))
    {
        float width = 0.0f;
        float height = 0.0f;
        // Needs the screen manager started above. A screen of 1024 by 768 gives news a size of 983
        // by 614, as the casts drop the fraction. Without this hook both sizes stay 0.
        Run(s_hooks.GetScreenManagerSize, &width, &height);
        Run(s_hooks.StartNews, (int)(width * 0.96f), (int)(height * 0.8f));
    }
    Run(s_hooks.RegisterTimelineFunctions);
    Run(s_hooks.SetActiveTimeline, "timeline.xml");
    return 1;
}

// The order is fixed and is not the reverse of the start: the scripts go down after the screen
// manager and the timeline, but before profile saving stops.
void Manager::Shutdown()
{
    CV_Core_Log(CV_LOG_SYSTEM, "Manager::Shutdown.");
    Run(s_hooks.ShutdownLocalization);
    Run(s_hooks.ShutdownScreenManager);
    Run(s_hooks.UnloadTimeline);
    Run(s_hooks.ShutdownLua);
    Run(s_hooks.ShutdownSquirrel);
    // Runs whether or not the ANALYST feature had it enabled, so the hook must cope with an
    // analyst that was not started.
    Run(s_hooks.DisableAnalyst);
    Run(s_hooks.StopProfileSaving);
    Run(s_hooks.FreeAllModels);
    Run(s_hooks.ShutdownAccounts);
}
