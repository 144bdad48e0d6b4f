// The gameplay options, "Gameplay": gore, screen shake, how long corpses stay, the cap of living enemies and
// the camera distance of the active profile, read at entry, written at every change, and the cap and the
// camera distance applied to a running level at once. Its "checkbox_<key>" and "slider_<key>" nodes are
// bound to the rows of the options table (options/GameOptionTable.inc) by name.
#pragma once

#include "framework/screens/Screen.h"

class ScreenGameplay : public Screen
{
  public:
    static constexpr int kMaxEnemiesLimit = 900;

    ScreenGameplay();
    ~ScreenGameplay() override;
    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }

    // The device tier's cap: the lowest the enemy slider reaches.
    static int GetMinimumEnemies();
    // The components from the values, the values from the components, and the defaults.
    void ShowValues();
    void Apply();
    // The values beside the sliders.
    void ShowTexts(float decay, int maxEnemies, float camera);
    void ResetValues();
};

ScreenGameplay* ScreenGameplay_Register();
void ScreenGameplay_Destroy();
