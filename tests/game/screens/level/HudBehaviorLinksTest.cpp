// The behaviours reach the HUD through their services once the HUD is installed: messages, flying icons to
// named anchors and tooltips.
#include <gtest/gtest.h>

#include "actors/behaviors/BehaviorServices.h"
#include "cv/Bitmap.h"
#include "rules/director/GameDirector.h"
#include "screens/level/Hud.h"
#include "screens/level/HudInstall.h"
#include "screens/level/TargetPointers.h"
#include "screens/level/TooltipManager.h"

TEST(HudBehaviorLinks, FlyingIconsGoToTheirAnchorAndMessagesToTheHud)
{
    Hud& hud = Hud::Get();
    hud.Clear();
    Hud_InstallGameHooks();
    hud.crystalAnchor[0] = 40.0f;
    hud.crystalAnchor[1] = 30.0f;
    cv_bitmap_t bitmap{};

    BehaviorFlyingIcon icon;
    icon.anchor = "crystal_helper";
    icon.bitmap = &bitmap;
    icon.startX = 300.0f;
    icon.startY = 200.0f;
    icon.command = 7;
    icon.simple = true;
    BehaviorRules_AddFlyingIcon(icon);
    ASSERT_EQ(hud.GetFlyingIcons().Count(), 1);
    const HudFlyingIcon& flight = hud.GetFlyingIcons()[0];
    EXPECT_FLOAT_EQ(flight.start[0], 300.0f);
    EXPECT_FLOAT_EQ(flight.end[0], 40.0f);
    EXPECT_FLOAT_EQ(flight.end[1], 30.0f);
    EXPECT_EQ(flight.command, 0) << "a simple icon carries no command";

    // Unknown anchors and icons without a bitmap are dropped.
    icon.anchor = "nowhere";
    BehaviorRules_AddFlyingIcon(icon);
    icon.anchor = "player_9_weapon";
    BehaviorRules_AddFlyingIcon(icon);
    icon.anchor = "player_0_weapon";
    icon.bitmap = nullptr;
    BehaviorRules_AddFlyingIcon(icon);
    EXPECT_EQ(hud.GetFlyingIcons().Count(), 1);

    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    ASSERT_NE(services.showHudMessage, nullptr);
    services.showHudMessage("Wave incoming", 1, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, services.user);
    EXPECT_EQ(hud.GetMessages().Count(), 1);
    EXPECT_NE(services.addTooltip, nullptr);
    EXPECT_NE(services.removeTooltip, nullptr);

    // The director's pointers go to the HUD's target pointers; no object, no pointer.
    DirectorServices& director = GameDirector::Get().Services();
    ASSERT_NE(director.AddTargetPointer, nullptr);
    const int pointersBefore = TargetPointers::Get().GetCount();
    director.AddTargetPointer(nullptr);
    EXPECT_EQ(TargetPointers::Get().GetCount(), pointersBefore);

    hud.Clear();
    Actors_SetBehaviorServices(nullptr);
}
