// The controls screen.
#include "screens/options/ScreenControls.h"

#include <cmath>
#include <cstring>

#include "../menus/MenuSupport.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompScriptable.h"
#include "ui/UISet.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"

using namespace menus;

namespace
{
ScreenControls* s_screen = nullptr;

struct ActionRow
{
    const char* name;
    int index;
    bool gamepad;
};

// WEAPONLOCK is the manager's "reload" and TELEPORT its "melee".
const ActionRow kActions[] = {{"FIRE", INPUT_ACTION_FIRE, true},
                              {"ABILITY", INPUT_ACTION_ABILITY, true},
                              {"WEAPONLOCK", INPUT_ACTION_RELOAD, true},
                              {"LEVELUP", INPUT_ACTION_LEVEL_UP, true},
                              {"USE", INPUT_ACTION_USE, true},
                              {"TELEPORT", INPUT_ACTION_MELEE, true},
                              {"UP", INPUT_ACTION_UP, false},
                              {"DOWN", INPUT_ACTION_DOWN, false},
                              {"LEFT", INPUT_ACTION_LEFT, false},
                              {"RIGHT", INPUT_ACTION_RIGHT, false}};

constexpr int kEscape = 27;

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}

bool OptionOn(const char* node, bool missingOn)
{
    const char* text = ProfileValue("!INFO", node, "value");
    return text == nullptr ? missingOn : IsTrueText(text);
}

// Flips a profile option and answers its new state.
bool FlipOption(const char* node, bool missingOn)
{
    bool on = !OptionOn(node, missingOn);
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValue("!INFO", node, "value", on ? "1" : "0");
    }
    return on;
}

void SetOption(const char* node, bool on)
{
    if (Profile* profile = ActiveProfile())
    {
        profile->SetValue("!INFO", node, "value", on ? "1" : "0");
    }
}
} // namespace

ScreenControls::ScreenControls()
{
    SetName("Controls");
}

ScreenControls::~ScreenControls()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenControls::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Controls: the screen's UI file could not be loaded.");
    }
    return true;
}

int ScreenControls::ActionIndex(const char* actionName)
{
    for (const ActionRow& row : kActions)
    {
        if (actionName != nullptr && strcmp(row.name, actionName) == 0)
        {
            return row.index;
        }
    }
    return -1;
}

bool ScreenControls::IsBusy() const
{
    return fabsf(busy) >= 0.000001f;
}

void ScreenControls::OnEnter()
{
    waiting = false;
    busy = 0;
    action.Assign("");
    device = kDeviceNone;
    GetInputManager().LoadSettings();
    RefreshOptions();
    RefreshBindings();
}

void ScreenControls::OnLeave()
{
    GetInputManager().SaveSettings();
    ProfileManager::Get().SaveAllProfiles();
}

void ScreenControls::Update(float dt)
{
    busy = waiting ? 0.2f : Clamp01(busy - dt);
}

void ScreenControls::OnBackAction()
{
    if (!IsBusy())
    {
        GetScreenManager().PopScreen(this, true);
    }
}

void ScreenControls::RefreshOptions()
{
    InputManager& input = GetInputManager();
    ScreenManager::SetChecked(GetComp("ClipCursorToWindow"), input.GetLockCursorToWindow());
    ScreenManager::SetChecked(GetComp("GamepadVibration"), input.GetGamepadVibration());
    ScreenManager::SetChecked(GetComp("GamepadAutoFire"), OptionOn("enable_gamepad_autofire", false));
    ScreenManager::SetChecked(GetComp("TeleportDirection"),
                              OptionOn("use_aiming_direction_to_teleport", false));
    ScreenManager::SetChecked(GetComp("WeaponLock"), OptionOn("enable_weapon_lock", false));
    ScreenManager::SetChecked(GetComp("VirtualTeleportButton"),
                              OptionOn("enable_virtual_teleport_button", false));
    ScreenManager::SetChecked(GetComp("VirtualAbilityButton"),
                              OptionOn("enable_virtual_ability_button", false));
    ScreenManager::SetChecked(GetComp("MoveVirtualSticks"), OptionOn("move_virtual_sticks", true));
    ScreenManager::SetChecked(GetComp("ShowVirtualControls"), OptionOn("show_virtual_controls", true));
    ScreenManager::SetSliderValue(GetComp("Deadzone"), Clamp01(input.GetDeadZone() * 1.3333334f));
    ScreenManager::SetSliderValue(GetComp("ButtonScale"), 2.0f * input.GetButtonScale() - 1.5f);
}

void ScreenControls::RefreshBindings()
{
    InputManager& input = GetInputManager();
    for (const ActionRow& row : kActions)
    {
        for (int kind = kDeviceKeyboard; kind <= kDeviceGamepad; ++kind)
        {
            if (kind == kDeviceGamepad && !row.gamepad)
            {
                continue;
            }
            String name;
            name.AssignFormat("%s_%s", kind == kDeviceGamepad ? "Pad" : "Key", row.name);
            UIComp* button = GetComp(name.CStr());
            if (button == nullptr)
            {
                continue;
            }
            // The binding waiting for its new key says so.
            bool cleared = waiting && device == kind && strcmp(action.CStr(), row.name) == 0;
            String prompt = cleared ? String(menus::Translate(kind == kDeviceGamepad ? "Press a button"
                                                                                      : "Press a key or button"))
                                    : input.GetKeyPrompt(input.GetBinding(row.index, kind, 0));
            ScreenManager::SetCompText(button, "%s", prompt.CStr());
        }
    }
}

bool ScreenControls::BindAction(const char* actionName, int forDevice, int code)
{
    bool gamepadCode = InputManager::IsGamepadCode(code);
    if (forDevice == kDeviceGamepad)
    {
        if (!gamepadCode)
        {
            return false;
        }
        code = InputManager::NormalizeGamepadCode(code);
    }
    else if (forDevice != kDeviceKeyboard || gamepadCode)
    {
        return false;
    }
    int index = ActionIndex(actionName);
    if (index < 0)
    {
        return false;
    }
    return GetInputManager().BindKeyToAction(forDevice, index, code);
}

bool ScreenControls::OnClick(UIComp* comp)
{
    if (comp == nullptr || IsBusy())
    {
        return true;
    }
    InputManager& input = GetInputManager();
    VirtualControls& controls = GetVirtualControls();
    const char* name = comp->name.CStr();
    bool option = true;
    if (HasPrefix(name, "Ok"))
    {
        GetScreenManager().PopScreen(this, true);
        option = false;
    }
    else if (HasPrefix(name, "ClipCursorToWindow"))
    {
        bool on = !input.GetLockCursorToWindow();
        input.SetLockCursorToWindow(on);
        CallExtension("ClipCursor", on ? "1" : "0");
    }
    else if (HasPrefix(name, "GamepadVibration"))
    {
        input.SetGamepadVibration(!input.GetGamepadVibration());
    }
    else if (HasPrefix(name, "GamepadAutoFire"))
    {
        FlipOption("enable_gamepad_autofire", false);
    }
    else if (HasPrefix(name, "TeleportDirection"))
    {
        FlipOption("use_aiming_direction_to_teleport", false);
    }
    else if (HasPrefix(name, "WeaponLock"))
    {
        controls.SetControlEnabled("RELOAD", FlipOption("enable_weapon_lock", false));
    }
    else if (HasPrefix(name, "VirtualTeleportButton"))
    {
        bool on = FlipOption("enable_virtual_teleport_button", false);
        controls.SetControlEnabled("TELEPORT", on);
        controls.SetControlDoubleClickEnabled("MOVE", !on);
    }
    else if (HasPrefix(name, "VirtualAbilityButton"))
    {
        bool on = FlipOption("enable_virtual_ability_button", false);
        controls.SetControlEnabled("ABILITY", on);
        controls.SetControlDoubleClickEnabled("AIM", !on);
    }
    else if (HasPrefix(name, "MoveVirtualSticks"))
    {
        controls.SetMovableSticks(FlipOption("move_virtual_sticks", true));
    }
    else if (HasPrefix(name, "ShowVirtualControls"))
    {
        GameDirector::Get().SetShowVirtualControls(FlipOption("show_virtual_controls", true));
    }
    else if (HasPrefix(name, "ButtonScale"))
    {
        input.SetButtonScale(0.75f + 0.5f * Clamp01(ScreenManager::GetSliderValue(comp)));
    }
    else if (HasPrefix(name, "Deadzone"))
    {
        input.SetDeadZone(0.75f * Clamp01(ScreenManager::GetSliderValue(comp)));
    }
    else if (HasPrefix(name, "ResetDefaults"))
    {
        waiting = false;
        input.ResetBindingsToDefaults();
        input.SetDeadZone(0.33f);
        input.SetButtonScale(1.0f);
        input.SetLockCursorToWindow(true);
        input.SetGamepadVibration(true);
        for (const char* node :
             {"enable_weapon_lock", "enable_virtual_teleport_button", "enable_virtual_ability_button",
              "use_aiming_direction_to_teleport", "enable_gamepad_autofire"})
        {
            SetOption(node, false);
        }
        SetOption("move_virtual_sticks", true);
        SetOption("show_virtual_controls", true);
        controls.SetMovableSticks(true);
        controls.SetControlEnabled("RELOAD", false);
        controls.SetControlEnabled("TELEPORT", false);
        controls.SetControlEnabled("ABILITY", false);
        controls.SetControlDoubleClickEnabled("MOVE", true);
        controls.SetControlDoubleClickEnabled("AIM", true);
        RefreshBindings();
    }
    else
    {
        option = false;
    }
    if (option)
    {
        RefreshOptions();
    }
    if (!waiting && (HasPrefix(name, "Pad_") || HasPrefix(name, "Key_")))
    {
        const char* start = strchr(name, '_') + 1;
        const char* end = strchr(start, '_');
        action.Assign(start, end != nullptr ? (int)(end - start) : (int)strlen(start));
        device = HasPrefix(name, "Pad_") ? kDeviceGamepad : kDeviceKeyboard;
        waiting = true;
        RefreshBindings();
    }
    return true;
}

bool ScreenControls::OnInputEvent(cv_event_t* event)
{
    if (!waiting || event == nullptr)
    {
        return true;
    }
    int code = 0;
    if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        code = CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON);
    }
    else if (event->type == CV_EVENT_KEY_DOWN)
    {
        code = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
    }
    if (code == 0)
    {
        return true;
    }
    if (code != kEscape)
    {
        // Sticks report axes, not buttons: the wait goes on until a button comes.
        const char* keyName = KeyCodeToName(code);
        if (keyName == nullptr || keyName[0] == '\0' || strstr(keyName, "THUMB_X") != nullptr ||
            strstr(keyName, "THUMB_Y") != nullptr)
        {
            return true;
        }
        BindAction(action.CStr(), device, code);
    }
    waiting = false;
    RefreshBindings();
    return true;
}

ScreenControls* ScreenControls_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenControls();
    }
    return s_screen;
}

void ScreenControls_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
