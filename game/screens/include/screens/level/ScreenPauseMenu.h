// The pause menu, "PauseMenu": pushed over the running level by the Stage screen's "Pause" button (Esc, a
// pad's start button) and when the application loses focus. The level stands still while it is on top.
// Resume (or Esc, B, start) goes back to the level, Options opens the gameplay options over it, Restart
// starts the level again the way the level-ended screen does, and Quit asks ("QuitLevelConfirm") before it
// leaves the level (for the world map of a campaign level, else the main menu): a misclick must not lose
// the run.
#pragma once

#include "framework/screens/Screen.h"

class ScreenPauseMenu : public Screen
{
  public:
    ScreenPauseMenu();
    ~ScreenPauseMenu() override;
    bool Preload() override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    // "QuitToMainMenu" from the confirmation leaves the level.
    void OnScreenMessage(const char* key, const char* value) override;

    void Resume();
    void Restart();
    void Quit();
};

ScreenPauseMenu* ScreenPauseMenu_Register();
void ScreenPauseMenu_Destroy();
