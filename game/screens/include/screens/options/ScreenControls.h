// The controls, "Controls": rebinding the keys and pad buttons of ten game actions, the touch and gamepad
// options of the active profile, the stick dead zone, the on-screen button size and the defaults.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenControls : public Screen
{
  public:
    static constexpr int kDeviceKeyboard = 0;
    static constexpr int kDeviceGamepad = 1;
    static constexpr int kDeviceNone = 4;

    ScreenControls();
    ~ScreenControls() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;

    void RefreshOptions();
    void RefreshBindings();
    // False when the code does not suit the device or the action is not one of the table's.
    bool BindAction(const char* actionName, int forDevice, int code);
    // The input manager's action index of a screen action name; -1 for none.
    static int ActionIndex(const char* actionName);
    bool IsBusy() const;

    bool waiting = false;
    float busy = 0;
    String action;
    int device = kDeviceNone;
};

ScreenControls* ScreenControls_Register();
void ScreenControls_Destroy();
