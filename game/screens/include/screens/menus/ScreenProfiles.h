// "Profiles": the four profile slots; choosing one makes it active (creating it in an empty slot) and resumes
// its saved game, and a profile that is not the active one can be deleted after a confirmation popup.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenProfiles : public Screen
{
  public:
    ScreenProfiles();
    ~ScreenProfiles() override;
    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override {}
    void UpdateLocalizations() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    void Refresh();
    // The number after the first '_' of a component name up to the next '_'; -1 without one.
    static int SlotOfName(const char* name);

    int deletingSlot = -1;
    String emptyText;
    String deleteCaption;
    String cancelCaption;
    String deleteQuestion;
    String timePlayed;
};

ScreenProfiles* ScreenProfiles_Register();
void ScreenProfiles_Destroy();
