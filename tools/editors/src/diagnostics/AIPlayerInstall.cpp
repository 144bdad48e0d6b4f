// Where the automatic players meet the rest of the program: the screen manager's update, draw and input
// entry, the game manager's start-up, the program's player creation, the co-op actors' simulated input and
// the play logs' silence while the player runs.
#include "actors/brains/ActorAIPlayer.h"
#include "cv/Manager.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "editors/diagnostics/PlayLogging.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"

namespace
{
void Tick(float dt)
{
    AIPlayerManager& manager = AIPlayerManager::Get();
    // The stage editor switches the player off while it is open; it stays off after the editor closes.
    if (GetScreenManager().IsScreenInStackByName("StageEditor"))
    {
        manager.SetEnabled(false);
        return;
    }
    manager.Update(dt);
}

void CreateAutoPlayer()
{
    // Lives until the program ends; the manager does not own its players.
    static AutoPlayer* player = nullptr;
    if (player == nullptr)
    {
        player = new AutoPlayer();
        AIPlayerManager::Get().AddPlayer(player);
    }
}

void InstallCoopInput()
{
    PlayerAutoInputServices services;
    services.create = [](void*) -> void* { return new AutoPlayerInput(); };
    services.destroy = [](void* state, void*) { delete static_cast<AutoPlayerInput*>(state); };
    services.clone = [](const void* state, void*) -> void*
    { return new AutoPlayerInput(*static_cast<const AutoPlayerInput*>(state)); };
    services.reset = [](void* state, int32_t index, void*)
    { static_cast<AutoPlayerInput*>(state)->Reset(index); };
    services.update = [](void* state, SOActor*, float, void*)
    { static_cast<AutoPlayerInput*>(state)->Update(); };
    services.clearPendingPoints = [](void* state, void*)
    { static_cast<AutoPlayerInput*>(state)->path.Empty(); };
    Actors_SetPlayerAutoInputServices(&services);
}
} // namespace

void AIPlayer_Install()
{
    ScreenManagerServices& screens = ScreenManager_Services();
    screens.isAutoPlayerActive = [] { return AIPlayerManager::Get().IsEnabled(); };
    screens.tickAutoPlayer = Tick;
    screens.drawAutoPlayerOverlay = [] { AIPlayerManager::Get().DrawCursor(); };
    screens.autoPlayerInputEvent = [](cv_event_t* event)
    { return AIPlayerManager::Get().HandleInputEvent(event); };

    cv_game_manager_hooks_t hooks = *CVI_GetGameManagerHooks();
    hooks.InitializeAutoPlayer = [] { AIPlayerManager::Get().Initialize(); };
    hooks.MarkAutoPlayerProfile = [] { AIPlayerManager::Get().Start(); };
    CVI_SetGameManagerHooks(&hooks);

    GetEmberlineHooks().services.CreateAutoPlayer = CreateAutoPlayer;
    InstallCoopInput();
    PlayLog_Services().isAIPlayerEnabled = [] { return AIPlayerManager::Get().IsEnabled(); };
}
