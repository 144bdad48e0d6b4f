// The game's menu screens as a player opens them: each is pushed by its name on the game's own content
// (1280x720 headless renderer, the game's templates and texts), runs and draws frames through the screen
// manager, reports no warning or error, and keeps every visible text and button inside the screen.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "HeadlessScreensTestSupport.h"
#include "editors/EditorsRegistration.h"
#include "cv/BitmapTable.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "screens/level/ScreenChooseGadget.h"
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
class GameMenusHeadlessTest : public HeadlessScreensFixture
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
    }
};
} // namespace

TEST_F(GameMenusHeadlessTest, EveryMenuOpensWithoutAReportAndKeepsItsTextsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    const char* const screens[] = {"MainMenu",   "Credits",        "Gameplay",  "Performance",
                                   "Controls",   "DisplayOptions", "Profiles",  "Quests",
                                   "Collection", "Unlocks",        "PauseMenu", "ChooseGadget"};
    // The pictures the slot screens swap in and out: a visit gives back every reference it took.
    const char* const pictures[] = {"ui/gfx/empty.png", "perks/icons/empty.png",
                                    "abilities/icons/locked-icon.png", "perks/icons/locked-icon.png"};
    auto references = [&pictures]()
    {
        std::vector<int> counts;
        for (const char* picture : pictures)
        {
            cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(picture, CV_CACHE_LOOKUP_ONLY);
            counts.push_back(bitmap != nullptr ? bitmap->reference_count : -1);
        }
        return counts;
    };
    for (const char* name : screens)
    {
        SCOPED_TRACE(name);
        Screen* screen = Screen::FindScreen(name);
        ASSERT_NE(screen, nullptr);
        const std::vector<int> before = references();
        manager.PushScreenByName(name, 0);
        Run(40);
        EXPECT_TRUE(manager.IsScreenInStack(screen));
        const std::vector<std::string> off = OffScreen(screen, nullptr, true);
        EXPECT_TRUE(off.empty()) << Join(off);
        PopAll();
        EXPECT_EQ(manager.GetTopScreen(), nullptr);
        EXPECT_EQ(references(), before);
        EXPECT_EQ(Join(Faults(TakeProblems())), "");
    }
}
