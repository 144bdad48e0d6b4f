// The resize stage sub-screen: the current stage's cell grid grows or shrinks by one column or row on any
// side; objects move with the cells and are never deleted.
#pragma once

#include "framework/screens/Screen.h"

class Stage;

class ScreenStageEditorResizeStage : public Screen
{
  public:
    ScreenStageEditorResizeStage();
    bool Preload() override;
    void Update(float dt) override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;

    // Resizes the stage for a button name ("Right-", "Left+", ...); false for other names or a refused size.
    static bool ApplyButton(Stage* stage, const char* name);
};
