// The Unlocks screen's abilities as a player sees them on the shipped unlock queue: reached from the world
// map, the grid shows the hero's own Nova from the start and the Repulse as a padlock until the win whose
// unlock grants it; then its icon, and a click on it names it in the details.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "cv/Bitmap.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "ui/UIComp.h"
#include "ui/UICompButton.h"

using programtest::ProgramRun;
using programtest::Script;

namespace
{
struct Grid
{
    // The pictures of the first three ability slots ("" for a hidden slot) and the details' name.
    std::string slots[3];
    std::string name;
};

void ReadGrid(Grid* grid)
{
    Screen* top = Screen::FindScreen("Unlocks");
    for (int i = 0; i < 3 && top != nullptr; ++i)
    {
        UIComp* comp = top->GetComp(("unlock_" + std::to_string(i)).c_str());
        UICompButton* button =
            comp != nullptr && comp->type == UICOMP_BUTTON ? static_cast<UICompButton*>(comp) : nullptr;
        grid->slots[i] =
            button != nullptr && button->IsVisible() && button->bmIdle != nullptr ? button->bmIdle->name : "";
    }
    grid->name = top != nullptr ? ScreenManager::GetCompText(top->GetComp("unlock_name")).CStr() : "";
}

// A profile that has won the chapter's level (its first level is 0) and the unlocks those wins earn, as the
// game grants them to a returning player.
void WonUpTo(int chapter, int level)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    profile->SetAcknowledged("INTRO", "FirstEntry", true);
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED",
                      ("LEVEL_" + std::to_string(chapter) + "_" + std::to_string(level)).c_str(), "completed",
                      "1");
    UnlockManager::Get().GrantProgressUnlocks();
}
} // namespace

TEST(ProgramUnlocksAbilities, TheGridShowsTheAbilitiesTheQueueHasGranted)
{
    ProgramRun run;
    Script script(run);
    Grid before;
    Grid after;
    Grid repulse;
    script.WaitFor("MainMenu");
    // One win short of the Repulse: the win of the chapter's ninth level grants it.
    script.Do([] { WonUpTo(1, 8); });
    script.Click("MainMenu", "Play");
    // The map's first visit may open a note over it, which Esc closes.
    script.Add([](int) { return ProgramRun::IsScreenInStack("WorldMap"); });
    script.BackTo("WorldMap");
    script.Click("WorldMap", "Unlocks");
    script.Click("Unlocks", "show_abilities");
    script.Do([&] { ReadGrid(&before); });
    script.BackTo("WorldMap");
    script.Do([] { WonUpTo(1, 9); });
    script.Click("WorldMap", "Unlocks");
    script.Click("Unlocks", "show_abilities");
    script.Do([&] { ReadGrid(&after); });
    script.Click("Unlocks", "unlock_1");
    script.Do([&] { ReadGrid(&repulse); });
    run.Run([&](int frame) { return script.Step(frame); }, 12000);

    EXPECT_TRUE(script.Done()) << "stopped after " << script.clicks.size() << " clicks";
    EXPECT_EQ(before.slots[0], "abilities/icons/nova.png");
    EXPECT_EQ(before.slots[1], "abilities/icons/locked-icon.png");
    EXPECT_EQ(before.slots[2], "");
    EXPECT_EQ(before.name, "Nova");
    EXPECT_EQ(after.slots[0], "abilities/icons/nova.png");
    EXPECT_EQ(after.slots[1], "abilities/icons/repulse.png");
    EXPECT_EQ(repulse.name, "Repulse");
}
