// The players' input through the input manager's bindings: the profile keeps the bindings and the director
// says who is alive and how many play.
#include "rules/director/InputWiring.h"

#include <cstring>

#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"

namespace
{
// The input manager gets its players on the first question of a level: player 0 on keyboard, mouse (and the
// touch controls where they are on) and every pad alone, or on those beside players on pads 0, 1 and 2.
void EnsureInputPlayers(int player)
{
    InputManager& input = GetInputManager();
    if (player < input.GetNumberOfPlayers() || player < 0 || player > 3)
    {
        return;
    }
    int count = GameDirector::Get().GetNumberOfPlayers();
    count = count > player + 1 ? count : player + 1;
    count = count < 4 ? count : 4;
    input.SetupPlayers(count);
    input.ResetPlayerSources(0);
    if (count > 1)
    {
        // Player 0 keeps keyboard and mouse, and the touch controls beside them where they are on.
        bool touch = Input_ProductFeature("VIRTUAL_CONTROLS");
        input.AssignPlayerSources(0, touch ? 2 : 0, 0, touch ? 0 : 4, 0);
        for (int p = 1; p < count; ++p)
        {
            input.AssignPlayerSources(p, 1, p - 1, 4, 0);
        }
    }
    if (Input_ProductFeature("VIRTUAL_CONTROLS") && GetVirtualControls().GetNumberOfControls() == 0)
    {
        GetVirtualControls().Initialize();
        GetVirtualControls().SetVisible(true, false);
    }
}
} // namespace

void Rules_InstallInput()
{
    InputHooks& hooks = Input_Hooks();
    hooks.removeProfileNode = [](const char* array, const char* node)
    {
        if (Profile* profile = ProfileManager::Get().GetActiveProfile())
        {
            profile->RemoveNode(array, node);
        }
    };
    hooks.isPlayerAlive = [](int32_t player)
    {
        SOActor* actor = GameDirector::Get().GetPlayerActor(player, false);
        return actor != nullptr && actor->IsAlive();
    };

    PlayerInputServices players;
    players.getMoveDirection = [](int32_t player, float* x, float* y, void*)
    {
        EnsureInputPlayers(player);
        GetInputManager().GetMoveDirection(player, x, y);
    };
    players.getAimDirection = [](int32_t player, float* x, float* y, void*)
    {
        EnsureInputPlayers(player);
        bool valid = false;
        GetInputManager().GetAimDirection(player, &valid, x, y);
        return valid;
    };
    players.getMouseAimPoint = [](int32_t player, float* x, float* y, void*)
    {
        EnsureInputPlayers(player);
        bool valid = false;
        GetInputManager().GetMouseAimPoint(player, &valid, x, y);
        return valid;
    };
    players.getPlayerScheme = [](int32_t player, void*) -> int32_t
    {
        EnsureInputPlayers(player);
        int scheme = GetInputManager().GetPlayerScheme(player);
        return scheme == CONTROL_SCHEME_GAMEPAD ? PLAYER_SCHEME_GAMEPAD
               : scheme == CONTROL_SCHEME_TOUCH ? PLAYER_SCHEME_TOUCH
                                                : PLAYER_SCHEME_KEYBOARD_MOUSE;
    };
    players.isActionPressed = [](int32_t player, int32_t action, void*)
    {
        EnsureInputPlayers(player);
        return GetInputManager().IsActionPressed(player, action);
    };
    players.isUsingVirtualControls = [](void*) { return GetInputManager().IsUsingVirtualControls(); };
    players.isControlPressed = [](const char* control, void*)
    { return GetVirtualControls().IsControlPressed(control); };
    players.setStickDeadZone = [](const char* stick, float value, void*)
    { GetVirtualControls().SetStickDeadZone(stick, value); };
    players.vibrate = [](int32_t player, int32_t mode, float strength, float seconds, void*)
    { GetInputManager().Vibrate(player, mode, strength, seconds); };
    Actors_SetPlayerInputServices(&players);
}
