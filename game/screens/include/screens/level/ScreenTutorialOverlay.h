// "TutorialOverlay": a see-through screen over the running level that points at one part of the HUD for
// three seconds. The hint comes as the message "TUTORIAL"; its arrows and texts slide in and bob.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenTutorialOverlay : public Screen
{
  public:
    static constexpr float kShowTime = 3.0f;

    ScreenTutorialOverlay();
    ~ScreenTutorialOverlay() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    bool OnClick(UIComp*) override { return true; }
    // Every event is taken; a press on a button of the level's HUD beneath (the "LEVEL UP!" the hint points
    // at, Pause) closes the hint and its slowdown at once, so the press goes on to that button.
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;
    // Esc over the level pauses it, as it does without the hint.
    void OnBackAction() override;

    // Hides everything, then shows and slides the components of the hint (an unknown hint shows nothing).
    void ShowHint(const char* hint);

    float remaining = 0.0f;
    Array<String> vertical;
    Array<String> horizontal;

  private:
    void Show(const char* name);
    void Slide(const char* name, bool vertically);
};

ScreenTutorialOverlay* ScreenTutorialOverlay_Register();
void ScreenTutorialOverlay_Destroy();
