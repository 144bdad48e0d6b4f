// The credits, "Credits": the lines of the UI file's touch field "TF" scroll upward by themselves until the
// player closes the screen, which then pops back or switches to the screens it was told to return to.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenCredits : public Screen
{
  public:
    ScreenCredits();
    ~ScreenCredits() override;
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Pops back without a return target, else switches to it (and forgets it).
    void Close();

    float scrollPosition = 0.0f;
    String returnTarget;
};

ScreenCredits* ScreenCredits_Register();
void ScreenCredits_Destroy();
