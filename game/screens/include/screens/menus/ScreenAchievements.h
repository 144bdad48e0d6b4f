// The achievements, "Achievements": every achievement of the game with its description, its progress and
// when it was unlocked, as the platform's service and the profile know them. The platform's dashboard on
// this system; the close button and Escape go back.
#pragma once

#include "framework/screens/Screen.h"

class ScreenAchievements : public Screen
{
  public:
    ScreenAchievements();
    ~ScreenAchievements() override;
    bool Preload() override;
    void Draw() override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;

    // Fills the rows from the achievements manager.
    void Refresh();
};

ScreenAchievements* ScreenAchievements_Register();
void ScreenAchievements_Destroy();
