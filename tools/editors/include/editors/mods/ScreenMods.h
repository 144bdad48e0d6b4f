// The mods screen: the known mods in up to sixteen rows with an enable check box each, the selected mod's
// details, and applying, playing, creating, publishing and unsubscribing. The applying screen it pushes
// reloads the game's data step by step so that the enabled mods take effect.
#pragma once

#include "cv/String.h"
#include "editors/mods/ModInfo.h"
#include "framework/screens/Screen.h"

const int kModRowCount = 16;

class ScreenMods : public Screen
{
  public:
    ScreenMods();
    ~ScreenMods() override = default;
    bool Preload() override;
    void OnDrawComponent(UIComp*) override {}
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBecomeTopScreen() override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Rows 1 to 15 from the templates of row 0, once per UI set.
    void MakeRows();
    void RefreshList();
    void ShowEnableStates();
    void SelectRow(int row);
    // Visible rows: from 0 up to the first missing one, at most sixteen.
    int CountRowComponents() const;

    bool list_ready = false;
    int selected_index = 0;
    ModInfo selected_mod;
    bool show_about = false;

  private:
    void Refresh();
    void SelectRowAbove(int old);
    void Play();
};

// The reload steps after the enabled mods changed; answers ("Reloaded", return message) to the screen below.
class ScreenApplyingMods : public Screen
{
  public:
    ScreenApplyingMods();
    ~ScreenApplyingMods() override = default;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override {}
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // The text shown while a step waits.
    static const char* GetStepText(int step);
    // The work done when a step ends.
    static void DoStepWork(int step);

    bool running = false;
    float elapsed = 0;
    bool done = false;
    float done_timer = 0;
    float step_timer = 0;
    String return_message;
    int step = 0;
};

// Builds the two screens once (later calls find them made).
void Mods_CreateScreens();
// The registered screens (null before Mods_RegisterScreens).
ScreenMods* GetScreenMods();
ScreenApplyingMods* GetScreenApplyingMods();
