// The graphics options, "Performance": post processing, bloom, FXAA, the ultra-high-quality textures, the
// 30 fps mode, particle and resolution detail of the active profile, applied to the engine at every change.
// The texture option only takes effect at start-up, so leaving after changing it offers a restart.
#pragma once

#include "framework/screens/Screen.h"

class ScreenPerformance : public Screen
{
  public:
    ScreenPerformance();
    ~ScreenPerformance() override;
    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    void ApplySettings();
    void RestoreDefaults();

    bool restartRequired = false;
};

ScreenPerformance* ScreenPerformance_Register();
void ScreenPerformance_Destroy();
