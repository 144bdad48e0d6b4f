// The display options: "DisplayOptions" lists the supported modes and the windowed toggle and applies a new
// mode; "KeepDisplaySettings" then counts 13 seconds down and restores the previous mode unless the player
// keeps the new one, which goes into the global settings of the profile index.
#pragma once

#include "cv/String.h"
#include "cv/cv_api.h"
#include "framework/screens/Screen.h"

class ScreenDisplayOptions : public Screen
{
  public:
    ScreenDisplayOptions();
    ~ScreenDisplayOptions() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void UpdateLocalizations() override;
    bool OnClick(UIComp* comp) override;
    // Esc and Back leave without applying.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    void RefreshResolutions();
    bool SelectResolution(int width, int height);
    void UpdateApplyButton();
    // Windowed and the chosen line as the display mode in use has them.
    void ShowModeInUse();

    String activeText;
    // After a Revert: the mode reverted from, and the frames left to wait for the old one (0: none).
    cv_parameters_t revertedFrom{};
    int modeInUsePending = 0;
};

class ScreenKeepDisplaySettings : public Screen
{
  public:
    static constexpr float kCountdown = 13.0f;

    ScreenKeepDisplaySettings();
    ~ScreenKeepDisplaySettings() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }

    void SaveSettings();
    // Back to the mode before the change, and away.
    void Revert();

    cv_parameters_t previous{};
    cv_parameters_t applied{};
    float countdown = 0;
};

// The mode the program runs in: the program descriptor's display parameters.
cv_parameters_t* DisplayOptions_CurrentParameters();

ScreenDisplayOptions* ScreenDisplayOptions_Register();
ScreenKeepDisplaySettings* ScreenKeepDisplaySettings_Register();
void ScreenDisplayOptions_Destroy();
