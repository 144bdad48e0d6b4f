// The screen "Stage" that hosts a running level: it decides every frame whether the level runs, forwards
// update, drawing and input to the stage game and the game's framework listener, and carries the level
// picture (the component "Stage") with the HUD components over it.
#pragma once

#include "framework/screens/Screen.h"

class ScreenStage : public Screen
{
  public:
    ScreenStage();
    ~ScreenStage() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnResolutionChanged(int width, int height) override;
    bool OnPress(UIComp* comp) override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Whether the level advances this frame, from the screen stack (and CONTROL in the free-fly camera).
    bool ShouldLevelRun() const;
    // The current stage is in editor mode or paused: taps do not reach the game.
    static bool IsStageLive();
};

// Makes the screen and links it into the ring of screens (once; the program's start).
ScreenStage* ScreenStage_Register();
// Takes it out again (tests, program exit).
void ScreenStage_Destroy();
