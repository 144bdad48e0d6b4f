// The planes, "Planes": over the world map, one group per plane reached (at least three) with its picture,
// title, elder signs and what the plane changes; choosing one tells the world map to change plane.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

struct cv_bitmap_t;

class ScreenPlanes : public Screen
{
  public:
    enum Text
    {
        TEXT_DREAMLANDS,
        TEXT_NORMAL,
        TEXT_AETHER,
        TEXT_ELDRITCH,
        TEXT_CRYSTALS_PER_LEVEL,
        TEXT_NO_ELITES,
        TEXT_QUEST_REWARDS,
        TEXT_MONSTER_DAMAGE,
        TEXT_MONSTER_HEALTH,
        TEXT_COUNT,
    };
    static constexpr int kElderSignTotal = 31;

    ScreenPlanes();
    ~ScreenPlanes() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void UpdateLocalizations() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }

    // 3 below the third plane reached, else the highest plane plus one.
    static int GetPlaneCount(int highest);
    String GetPlaneTitle(int plane) const;
    String GetPlaneDescription(int plane) const;
    void BuildList();

    String texts[TEXT_COUNT];
    String crystalIcon;
    cv_bitmap_t* pictures[5] = {};
};

ScreenPlanes* ScreenPlanes_Register();
void ScreenPlanes_Destroy();
