// The screen "LoadingStage": queues the next stage's loading task once it is fully shown and on top, waits
// for the task and then switches to the screen "Stage".
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenLoadingStage : public Screen
{
  public:
    ScreenLoadingStage();
    ~ScreenLoadingStage() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    bool OnClick(UIComp*) override { return true; }
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    const char* GetStageFile() const { return stageFile.CStr(); }
    bool IsTaskQueued() const { return taskQueued; }
    bool IsSwitching() const { return switching; }

  private:
    // The level's content failed: back to the world map with the message.
    void GiveUp();
    bool IsNextStageLoaded() const;

    String stageFile;
    bool taskQueued = false;
    bool switching = false;
};

// Makes the screen and links it into the ring of screens (once; the program's start).
ScreenLoadingStage* ScreenLoadingStage_Register();
// Takes it out again (tests, program exit).
void ScreenLoadingStage_Destroy();
