// Every boolean of the engine settings store as a check box, written back into the store, with the quality
// presets and the reload tools (shaders, particle effects, re-saving every actor type).
#pragma once

#include "framework/screens/Screen.h"

class ScreenEngineSettings : public Screen
{
  public:
    ScreenEngineSettings();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;

    // A "BOOLEAN_<name>" check box for every boolean value (made when missing).
    void CreateCheckboxes();
    // The check boxes from the store.
    void ShowValues();
    // The store from the check boxes.
    void WriteBack();
    // Run-time components are shown when their name contains the filter (all with an empty filter).
    void ApplyFilter(const char* filter);
};
