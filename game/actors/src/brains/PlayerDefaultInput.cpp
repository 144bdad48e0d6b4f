// The engine-backed stand-in for the input manager: one keyboard-and-mouse player and gamepad players.
#include <cmath>

#include "actors/brains/PlayerServices.h"
#include "cv/Input.h"

namespace
{
bool Down(int index)
{
    // The state is a set of bits, so only the one for a held key is tested.
    return (CV_Core_GetKeyState(index) & CV_KEY_DOWN) != 0;
}

// Gamepad of a player: players 1 to 3 use pads 0 to 2.
int Pad(int32_t player)
{
    return player - 1;
}

void Stick(int pad, int axisX, float* x, float* y)
{
    float sx = CV_Core_GetAxisValue(CV_InputGamepad(pad, axisX));
    // The axis code after axisX must be the vertical axis of the same stick. Its sign is turned
    // for the caller.
    float sy = -CV_Core_GetAxisValue(CV_InputGamepad(pad, axisX + 1));
    float length = sqrtf(sx * sx + sy * sy);
    // Written as a negated comparison so that a NaN length also ends in the zero branch.
    if (!(length > kDefaultPlayerStickDeadZone))
    {
        *x = *y = 0.0f;
        return;
    }
    // Only lengths above 1 are shortened: (0.9, 0.9) has length 1.27 and becomes about (0.71,
    // 0.71). A half push stays half, and the dead zone is not subtracted.
    float scale = length > 1.0f ? 1.0f / length : 1.0f;
    *x = sx * scale;
    *y = sy * scale;
}

// Player 0 moves by keys and the others by the left stick. A player without a pad gets (0, 0).
void GetMoveDirection(int32_t player, float* x, float* y, void*)
{
    *x = *y = 0.0f;
    if (player == 0)
    {
        float dx = (Down('D') ? 1.0f : 0.0f) - (Down('A') ? 1.0f : 0.0f);
        float dy = (Down('W') ? 1.0f : 0.0f) - (Down('S') ? 1.0f : 0.0f);
        float length = sqrtf(dx * dx + dy * dy);
        // Opposite keys cancel to length 0, which must not be divided by. W with D gives (1, 1),
        // scaled to about (0.71, 0.71), so a diagonal is no faster.
        if (length > 0.0f)
        {
            *x = dx / length;
            *y = dy / length;
        }
        return;
    }
    if (Pad(player) >= 0 && Pad(player) < CV_INPUT_GAMEPAD_COUNT)
    {
        Stick(Pad(player), CV_INPUT_GAMEPAD_LEFT_THUMB_X, x, y);
    }
}

// False for player 0, who aims with the mouse, and for a stick inside its dead zone, where Stick
// leaves exact zeros to compare with.
bool GetAimDirection(int32_t player, float* x, float* y, void*)
{
    *x = *y = 0.0f;
    if (player <= 0 || Pad(player) >= CV_INPUT_GAMEPAD_COUNT)
    {
        return false;
    }
    Stick(Pad(player), CV_INPUT_GAMEPAD_RIGHT_THUMB_X, x, y);
    return *x != 0.0f || *y != 0.0f;
}

// Gives a pointer position, not a direction, and only to player 0.
bool GetMouseAimPoint(int32_t player, float* x, float* y, void*)
{
    if (player != 0)
    {
        *x = *y = 0.0f;
        return false;
    }
    *x = CV_Core_GetAxisValue(CV_InputPointerAxisX(0));
    *y = CV_Core_GetAxisValue(CV_InputPointerAxisY(0));
    return true;
}

int32_t GetPlayerScheme(int32_t player, void*)
{
    return player >= 1 && player <= 3 ? PLAYER_SCHEME_GAMEPAD : PLAYER_SCHEME_KEYBOARD_MOUSE;
}

// Reports the held state, so it stays true for as long as the button is down; a caller that wants
// single presses must compare with the previous frame.
bool IsActionPressed(int32_t player, int32_t action, void*)
{
    if (player == 0)
    {
        switch (action)
        {
        case PLAYER_ACTION_FIRE:
            return Down(CV_INPUT_MOUSE_BUTTON_LEFT) || Down(CV_InputPointerButtonLeft(0));
        case PLAYER_ACTION_ABILITY:
            return Down(CV_INPUT_MOUSE_BUTTON_RIGHT) || Down(CV_InputPointerButtonRight(0));
        case PLAYER_ACTION_RELOAD:
            return Down('R');
        case PLAYER_ACTION_LEVEL_UP:
            return Down('Q');
        case PLAYER_ACTION_USE:
            return Down('E');
        case PLAYER_ACTION_TELEPORT:
            return Down(' ');
        default:
            return false;
        }
    }
    int pad = Pad(player);
    if (pad < 0 || pad >= CV_INPUT_GAMEPAD_COUNT)
    {
        return false;
    }
    switch (action)
    {
    case PLAYER_ACTION_FIRE:
        // Triggers are axes, not buttons, and count as pressed from beyond half their travel;
        // exactly 0.5 does not.
        return CV_Core_GetAxisValue(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_RIGHT_TRIGGER)) > 0.5f;
    case PLAYER_ACTION_ABILITY:
        return CV_Core_GetAxisValue(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_LEFT_TRIGGER)) > 0.5f;
    case PLAYER_ACTION_RELOAD:
        return Down(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_X));
    case PLAYER_ACTION_LEVEL_UP:
        return Down(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_Y));
    case PLAYER_ACTION_USE:
        return Down(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_B));
    case PLAYER_ACTION_TELEPORT:
        return Down(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_A)) ||
               Down(CV_InputGamepad(pad, CV_INPUT_GAMEPAD_RIGHT_SHOULDER));
    default:
        return false;
    }
}
} // namespace

// The move callback stands for the whole set: if it is present nothing is touched, otherwise all
// callbacks are replaced together. A later Actors_SetPlayerInputServices still overrides these.
void Actors_InstallDefaultPlayerInput()
{
    if (Actors_GetPlayerInputServices().getMoveDirection != nullptr)
    {
        return;
    }
    PlayerInputServices services;
    services.getMoveDirection = GetMoveDirection;
    services.getAimDirection = GetAimDirection;
    services.getMouseAimPoint = GetMouseAimPoint;
    services.getPlayerScheme = GetPlayerScheme;
    services.isActionPressed = IsActionPressed;
    Actors_SetPlayerInputServices(&services);
}
