// The plane chooser on the game's own content (1280x720 headless renderer): every plane it lists can be
// pressed, by a player and by the automatic test player, which clicks only buttons it can see on screen.
#include <cstdio>
#include <cstdlib>

#include "HeadlessScreensTestSupport.h"
#include "editors/EditorsRegistration.h"
#include "cv/BitmapTable.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "screens/level/ScreenChooseGadget.h"
#include "screens/menus/ScreenPlanes.h"
#include "screens/level/ScreenPauseMenu.h"
#include "screens/menus/ScreenCollection.h"
#include "screens/menus/ScreenCredits.h"
#include "screens/menus/ScreenMainMenu.h"
#include "screens/menus/ScreenProfiles.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenUnlocks.h"
#include "screens/options/ScreenControls.h"
#include "screens/options/ScreenDisplayOptions.h"
#include "screens/options/ScreenGameplay.h"
#include "screens/options/ScreenPerformance.h"

using namespace contenttest;
using namespace headlesstest;

namespace
{
class PlanesHeadlessTest : public HeadlessScreensFixture
{
  protected:
    void RegisterScreens() override
    {
        ScreenPopupMessage::Register();
        ScreenMainMenu_Register();
        ScreenCredits_Register();
        ScreenGameplay_Register();
        ScreenPerformance_Register();
        ScreenDisplayOptions_Register();
        ScreenKeepDisplaySettings_Register();
        ScreenControls_Register();
        ScreenProfiles_Register();
        ScreenQuests_Register();
        ScreenCollection_Register();
        ScreenUnlocks_Register();
        ScreenPauseMenu_Register();
        ScreenChooseGadget_Register();
        ScreenPlanes_Register();
    }
};

} // namespace

// Before, the list's aligner spread three groups over 1400 pixels around the top of the scrolling field:
// only the middle plane was on screen, so neither a player nor the automatic test player could go back to
// the first plane once on the second.
TEST_F(PlanesHeadlessTest, EveryListedPlaneIsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    Screen* screen = Screen::FindScreen("Planes");
    ASSERT_NE(screen, nullptr);
    manager.PushScreenByName("Planes", 0);
    Run(40);
    ASSERT_TRUE(manager.IsScreenInStack(screen));
    for (int plane = 0; plane < 3; ++plane)
    {
        for (const char* part : {"plane_button_%d", "plane_title_%d", "plane_desc_%d"})
        {
            char name[64];
            snprintf(name, sizeof(name), part, plane);
            SCOPED_TRACE(name);
            UIComp* comp = screen->GetComp(name);
            ASSERT_NE(comp, nullptr);
            EXPECT_TRUE(comp->IsVisible());
            EXPECT_TRUE(comp->IsInsideVisibleArea());
            UIPoint topLeft = comp->GetTopLeft();
            EXPECT_GE(topLeft.x, -0.5f);
            EXPECT_GE(topLeft.y, -0.5f);
            EXPECT_LE(topLeft.x + comp->width, kWidth + 0.5f);
            EXPECT_LE(topLeft.y + comp->height, kHeight + 0.5f);
        }
    }
    PopAll();
    EXPECT_EQ(manager.GetTopScreen(), nullptr);
}
