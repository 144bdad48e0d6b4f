// The game's top-level manager: brings the game's own subsystems up and down in a fixed order on top of the
// engine. The subsystems live in the layers above the runtime, which fill the hook table; a hook left
// unset is a subsystem this build does not have, and its step is skipped.
#pragma once

#include "cv/cv_api.h"

struct cv_game_manager_hooks_t
{
    // Pre-initialisation.
    void (*InitializeLua)();
    void (*InitializeSquirrel)();
    void (*InitializeAudio)();
    void (*StartProfileSaving)();

    // Initialisation.
    void (*InitializeLocalization)();
    void (*InitializeAccounts)();
    void (*InitializeProfiles)();
    void (*RegisterParticleLuaFunctions)();
    void (*InitializeGames)();
    void (*LoadLocalizationMapping)();
    void (*InitializeAutoPlayer)();
    void (*SetModelManagerMutex)(cv_mutex_t* mutex);
    void (*InitializeShaderEffects)();
    void (*MarkAutoPlayerProfile)();
    void (*InitializeAchievements)();
    void (*InitializeLeaderboards)();
    void (*RegisterAnalystFunctions)();
    void (*EnableAnalyst)();
    void (*InitializeScreenManager)(int reference_width, int reference_height);
    // The screen manager's UI area after its initialisation.
    void (*GetScreenManagerSize)(float* width, float* height);
    void (*StartNews)(int area_width, int area_height);
    void (*RegisterTimelineFunctions)();
    void (*SetActiveTimeline)(const char* file_name);

    // Shutdown.
    void (*ShutdownLocalization)();
    void (*ShutdownScreenManager)();
    void (*UnloadTimeline)();
    void (*ShutdownLua)();
    void (*ShutdownSquirrel)();
    void (*DisableAnalyst)();
    void (*StopProfileSaving)();
    void (*FreeAllModels)();
    void (*ShutdownAccounts)();
};

void CVI_SetGameManagerHooks(const cv_game_manager_hooks_t* hooks);
// Never null: unset members are null.
const cv_game_manager_hooks_t* CVI_GetGameManagerHooks();

// The settings record handed to initialisation.
struct GameSettings
{
    cv_parameters_t parameters = {};
};

class Manager
{
  public:
    // The descriptor whose flags the manager reads and writes; the current program when none is set.
    void SetProgram(cv_program_t* descriptor) { program = descriptor; }

    int PreInitialize();
    int Initialize(GameSettings* settings);
    void Shutdown();

  private:
    cv_program_t* Program() const;

    cv_program_t* program = nullptr;
};

// The program's one manager.
Manager& GetManager();
