// The controls screen.
#include "screens/options/ScreenControls.h"

#include <cmath>
#include <cstring>

#include "../menus/MenuSupport.h"
#include "OptionBinding.h"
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
// Runs the controls screen: option checkboxes, two sliders of the input manager, and the rebinding
// of actions. A click on a "Pad_" or "Key_" node notes the action and device and starts a wait;
// OnInputEvent ends it with the next usable key or button, which goes through BindAction, and
// RefreshBindings redraws the prompts. Update holds the screen busy during the wait and briefly
// after it, and clicks and Back do nothing meanwhile. Input settings are loaded on entering, and
// saved with the profiles on leaving.
ScreenControls* s_screen = nullptr;

struct ActionRow
{
    // The part of a node's name after "Pad_" or "Key_", matched exactly by ActionIndex. OnClick
    // cuts that part at the next underscore, so a name here must hold none.
    const char* name;
    int index;
    // False makes RefreshBindings leave out the "Pad_" node; BindAction does not look at it.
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

// Ends a wait without binding, so this key cannot be given to an action from this screen.
constexpr int kEscape = 27;

bool HasPrefix(const char* name, const char* prefix)
{
    return strncmp(name, prefix, strlen(prefix)) == 0;
}

// What a changed option does at once, beside being stored.
void ApplyOption(GameOption option, bool on)
{
    VirtualControls& controls = GetVirtualControls();
    switch (option)
    {
    case GameOption::LockCursorToWindow:
        CallExtension("ClipCursor", on ? "1" : "0");
        break;
    case GameOption::GamepadVibration:
        GetInputManager().SetGamepadVibration(on);
        break;
    case GameOption::WeaponLock:
        controls.SetControlEnabled("RELOAD", on);
        break;
    case GameOption::VirtualTeleportButton:
        // The button and the double click on the stick stand in for each other: showing one turns
        // the other off, so one way to teleport stays. ABILITY and AIM are paired the same way
        // below.
        controls.SetControlEnabled("TELEPORT", on);
        controls.SetControlDoubleClickEnabled("MOVE", !on);
        break;
    case GameOption::VirtualAbilityButton:
        controls.SetControlEnabled("ABILITY", on);
        controls.SetControlDoubleClickEnabled("AIM", !on);
        break;
    case GameOption::MoveVirtualSticks:
        controls.SetMovableSticks(on);
        break;
    case GameOption::ShowVirtualControls:
        GameDirector::Get().SetShowVirtualControls(on);
        break;
    default:
        break;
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
        // A failed load is logged but still answered with true; RefreshBindings then passes over
        // the nodes it cannot find.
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
    // Also the answer for a null name; BindAction turns it into a refusal.
    return -1;
}

bool ScreenControls::IsBusy() const
{
    return fabsf(busy) >= 0.000001f;
}

void ScreenControls::OnEnter()
{
    // The same screen object serves every visit, so a wait left open by the last one is dropped
    // here. The settings must be loaded before the two refreshes, which read them.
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
    // After a wait the busy time runs down from 0.2 seconds, about 13 updates at 0.016 each, so
    // the press that ended the wait does not work a button or Back as well.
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
    optionbinding::ShowBoundOptions(*this);
    // The inverse of the sums in OnClick, and the two must change together. A dead zone of 0 to
    // 0.75 fills the slider, so 0.33 stands at 0.44; a button scale of 0.75 to 1.25 does too, so
    // 1.0 stands at 0.5.
    ScreenManager::SetSliderValue(GetComp("Deadzone"), Clamp01(input.GetDeadZone() * 1.3333334f));
    ScreenManager::SetSliderValue(GetComp("ButtonScale"), 2.0f * input.GetButtonScale() - 1.5f);
}

void ScreenControls::RefreshBindings()
{
    InputManager& input = GetInputManager();
    for (const ActionRow& row : kActions)
    {
        // Counts from one device kind to the other; a kind placed between them would be drawn as a
        // "Key" node.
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

// Code and device must agree: a gamepad takes gamepad codes, the keyboard takes the rest, mouse
// buttons included, and any other device is refused. False also stands for an unknown action or a
// refusal by the manager.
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
    // Stays true where the click changed a setting, so that the boxes and sliders are read afresh
    // below.
    bool option = true;
    if (HasPrefix(name, "Ok"))
    {
        GetScreenManager().PopScreen(this, true);
        option = false;
    }
    else if (optionbinding::FlipBoundCheckbox(comp))
    {
        // The flip has already happened in the condition above, so the box shows the new state,
        // and its success means RowOfNode finds a row here.
        ApplyOption(optionbinding::RowOfNode(name)->option, ScreenManager::IsChecked(comp));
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
        // Storing reads the nodes, so the defaults must be shown first. Without the storing,
        // RefreshOptions below would put the old values back on the screen.
        optionbinding::ShowBoundDefaults(*this);
        optionbinding::StoreBoundOptions(*this);
        // The defaults lock the cursor to the window, which a profile without the option does not.
        input.SetLockCursorToWindow(true);
        // A reset does not pass through ApplyOption, so the effects are set by hand, with the same
        // pairing of buttons and double clicks. The values are fixed here, not read from the rows:
        // a changed default in the table needs a look at these lines.
        input.SetGamepadVibration(true);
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
        // The prefix just matched holds an underscore, so the search cannot fail. "Key_FIRE" and
        // "Key_FIRE_2" both give FIRE.
        const char* start = strchr(name, '_') + 1;
        const char* end = strchr(start, '_');
        action.Assign(start, end != nullptr ? (int)(end - start) : (int)strlen(start));
        device = HasPrefix(name, "Pad_") ? kDeviceGamepad : kDeviceKeyboard;
        // Set before the redraw, which shows the "Press a key" text only during a wait.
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
    // Stays 0 for other kinds of event, which leave the wait open. The two kinds handled keep
    // their code in different attributes of different widths.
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
        // A code of the other device is refused in there; the wait ends all the same and the old
        // binding is shown again.
        BindAction(action.CStr(), device, code);
    }
    waiting = false;
    RefreshBindings();
    return true;
}

// Made on the first call and handed out again after that, until ScreenControls_Destroy; a later
// call would make a new one.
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
