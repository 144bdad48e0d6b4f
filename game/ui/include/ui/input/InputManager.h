// The game's input: per local player the sources that may drive the player and the scheme in use, the
// binding table from actions to engine input codes, the dead zone, the on-screen button size, rumble and
// the controller prompt images. Settings live in the active profile, which a later layer serves through
// InputHooks.
#pragma once

#include <cstdint>
#include <vector>

#include "cv/String.h"

// Indices of these tables number schemes, source kinds and actions everywhere.
extern const char* const InputSchemeNames[3];
extern const char* const InputActionNames[16];

enum InputAction : int32_t
{
    INPUT_ACTION_FIRE = 0,
    INPUT_ACTION_ABILITY = 1,
    INPUT_ACTION_RELOAD = 2,
    INPUT_ACTION_LEVEL_UP = 3,
    INPUT_ACTION_USE = 4,
    INPUT_ACTION_MELEE = 5,
    INPUT_ACTION_UP = 6,
    INPUT_ACTION_DOWN = 7,
    INPUT_ACTION_LEFT = 8,
    INPUT_ACTION_RIGHT = 9,
    INPUT_ACTION_BACK = 10,
    INPUT_ACTION_ACCEPT = 11,
    INPUT_ACTION_OPTIONS = 12,
    INPUT_ACTION_SHOW_INFO = 13,
    INPUT_ACTION_MOVE = 14,
    INPUT_ACTION_AIM = 15,
    INPUT_ACTION_COUNT = 16,
};

// Source kinds and control schemes share their numbers.
enum ControlScheme : int32_t
{
    CONTROL_SCHEME_WASDMOUSE = 0,
    CONTROL_SCHEME_GAMEPAD = 1,
    CONTROL_SCHEME_TOUCH = 2,
    CONTROL_SCHEME_UNDECIDED = 4,
};

struct InputSource
{
    int32_t kind = 0;
    int32_t device = 0;
};

struct VibrationRecord
{
    int32_t pad = -1;
    float duration = 0;
    float elapsed = 0;
    float strength = 0;
    int32_t motor = 0;
};

// Services of later layers; each member may be null (no profile, no features, no actors).
struct InputHooks
{
    // The active profile's values are read and written through the options layer (options/GameOptions.h).
    void (*removeProfileNode)(const char* array, const char* node) = nullptr;
    // null: the engine's product features.
    bool (*productFeatureExists)(const char* word) = nullptr;
    // Whether the player's actor exists, is in use and has hit points left.
    bool (*isPlayerAlive)(int32_t player) = nullptr;
    // null: the engine's extension call (the device vibration).
    const char* (*callExtension)(const char* name, const char* parameter) = nullptr;
};
InputHooks& Input_Hooks();
bool Input_ProductFeature(const char* word);

constexpr int kInputDeviceCount = 4;
constexpr int kInputKindCount = 3;
constexpr int kGamepadCodeBase = 800;
constexpr int kGamepadCodeEnd = 1056;

class InputManager
{
  public:
    InputManager();

    void SetupPlayers(int count);
    void ResetPlayerSources(int player);
    void AssignPlayerSources(int player, int kind1, int device1, int kind2, int device2);
    int GetPlayerScheme(int player) const;
    int GetPlayerGamepadIndex(int player) const;
    // Touch in some player's scheme, or the developer's override.
    bool IsUsingVirtualControls() const;
    // The developer's switch: the virtual controls count as used whatever the players' schemes.
    void ToggleVirtualControlsOverride() { virtualControlsOverride = !virtualControlsOverride; }
    bool GetVirtualControlsOverride() const { return virtualControlsOverride; }
    int GetNumberOfPlayers() const { return (int)schemes.size(); }
    const std::vector<InputSource>& GetPlayerSources(int player) const;

    bool IsActionPressed(int player, int action);
    // Whether a key or button (an engine input code, as a key-down event carries it) of one of the player's
    // keyboards or gamepads is bound to the action: a press too short to be seen held still counts.
    bool IsCodeBoundToAction(int player, int action, int code) const;
    void GetMoveDirection(int player, float* x, float* y);
    void GetAimDirection(int player, bool* valid, float* x, float* y);
    void GetMouseAimPoint(int player, bool* valid, float* x, float* y);
    int GetFirstBinding(int player, int kind, int action) const;
    int GetBinding(int action, int kind, int device) const;
    // Whether some action's keyboard-and-mouse binding uses the engine input code.
    bool IsKeyboardCodeBound(int code) const;
    // The device list itself (empty for indices outside the table).
    const std::vector<int>& GetBindings(int action, int kind, int device) const;
    String GetActionPrompt(int player, int action) const;
    String GetKeyPrompt(int code) const;
    const String& GetKeyImage(int code) const;
    static bool IsGamepadCode(int code);
    static int NormalizeGamepadCode(int code);

    void LoadSettings();
    bool SaveSettings();
    void ResetBindingsToDefaults();
    void SetDefaultBindings(int action);
    bool BindKeyToAction(int kind, int action, int code);

    float GetDeadZone() const { return deadZone; }
    void SetDeadZone(float value) { deadZone = value; }
    float GetButtonScale() const { return buttonScale; }
    void SetButtonScale(float value);
    bool GetGamepadVibration() const { return gamepadVibration; }
    void SetGamepadVibration(bool on);
    bool GetLockCursorToWindow() const;
    void SetLockCursorToWindow(bool on);

    void Vibrate(int player, int motor, float strength, float duration);
    void UpdateVibration(float dt);
    const std::vector<VibrationRecord>& GetVibrations() const { return vibrations; }

    bool IsTouchInUse() const { return touchInUse; }
    void GetLastCursorPosition(float* x, float* y) const
    {
        *x = lastCursorX;
        *y = lastCursorY;
    }

  private:
    bool LoadBindings(int action, int kind);
    int ResolveScheme() const;
    void ClearBindings();
    std::vector<int>& List(int action, int kind, int device);
    int SourceDevice(int player, int kind, bool* found) const;
    bool ValidPlayer(int player) const { return player >= 0 && player < (int)schemes.size(); }
    void KeyboardMove(int player, float* x, float* y);

    std::vector<int32_t> schemes;
    std::vector<int32_t> gamepads;
    std::vector<std::vector<InputSource>> sources;
    // [action][kind][device]
    std::vector<int> bindings[INPUT_ACTION_COUNT][kInputKindCount][kInputDeviceCount];
    std::vector<int32_t> keyboardRebindable;
    std::vector<int32_t> gamepadRebindable;
    std::vector<VibrationRecord> vibrations;
    String keyImages[256];
    float lastCursorX = 0;
    float lastCursorY = 0;
    bool gamepadVibration = true;
    float buttonScale = 1.0f;
    float deadZone = 0.33f;
    bool touchInUse = false;
    bool virtualControlsOverride = false;
};

InputManager& GetInputManager();
