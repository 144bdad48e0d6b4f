// "Quests": the open quests of the active profile as rows made from the UI file's item templates, the
// countdown to the next daily quest, and the mission manager kept running while the screen is up.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

// One open quest as the rows show it.
struct QuestRow
{
    // The definition's name (translated when shown) and icon; empty without a definition.
    String name;
    String icon;
    String description;
    String progressText;
    // The definition's reward before the plane scales it.
    int reward = 0;
};

// The mission manager's side of the screen; a member left null answers neutrally: no quests, no countdown,
// nothing added or replaced.
struct QuestsScreenServices
{
    void (*Update)(float dt);
    // Negative once the next daily quest is due.
    float (*GetSecondsUntilNextQuest)();
    void (*UpdateDailyQuests)();
    int (*GetNumberOfQuests)();
    bool (*GetQuest)(int index, QuestRow* row);
    // A random quest id, empty when there is none.
    String (*PickRandomQuest)();
    void (*AddMissionById)(const char* id);
    void (*SaveQuests)();
    void (*ReplaceQuest)(int index);
};
QuestsScreenServices& ScreenQuests_Services();

class ScreenQuests : public Screen
{
  public:
    ScreenQuests();
    ~ScreenQuests() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void UpdateLocalizations() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;

    void RebuildRows();
    // The row of a "replace_<n>" name; -1 when there is no number.
    static int ReplaceIndex(const char* name);

    String countdownFormat;
    String replaceText;
};

ScreenQuests* ScreenQuests_Register();
void ScreenQuests_Destroy();
