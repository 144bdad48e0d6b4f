// The profiles screen: slot texts and delete buttons, selecting and creating, deleting with the popup's
// answer, the last and the active profile, and slot numbers outside 0..3.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "screens/menus/ScreenProfiles.h"

using namespace menutest;

namespace
{
// Drives the profiles screen through its own handlers, with no frame loop. The fixture registers
// the screen and the popup and gives the screen hand-made buttons and a marker; the tests then
// call OnEnter, OnClick or OnScreenMessage and read the texts, the visibility, the popup queue and
// the ProfileManager. One slot number, 0 to 3, indexes the component names, the select and remove
// arrays and the profiles alike. Slot 0 holds the fixture's own profile, so tests that need a
// second one create it in another slot.
class ScreenProfilesTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        popup = ScreenPopupMessage::Register();
        screen = ScreenProfiles_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Profiles.xml");
        screen->uiSet->screen = screen;
        screen->UpdateLocalizations();
        for (int n = 0; n < 4; ++n)
        {
            select[n] = AddComp(screen, String::Format("SelectSlot_%d", n).CStr(), UICOMP_BUTTON);
            remove[n] = AddComp(screen, String::Format("DeleteSlot_%d", n).CStr(), UICOMP_BUTTON);
        }
        marker = AddComp(screen, "active_profile_marker", UICOMP_MARKER);
        // Popups wait in the queue, where the test reads them.
        Manager().allScreensPreloaded = false;
    }

    // The manager's state goes first, while the screen and popup it may still refer to exist. The
    // base fixture, set up first, is torn down last.
    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenProfiles_Destroy();
        delete popup;
        MenuFixture::TearDown();
    }

    static std::string Text(UIComp* comp) { return ScreenManager::GetCompText(comp).CStr(); }

    ScreenProfiles* screen = nullptr;
    ScreenPopupMessage* popup = nullptr;
    UIComp* select[4] = {};
    UIComp* remove[4] = {};
    UIComp* marker = nullptr;
};
} // namespace

TEST_F(ScreenProfilesTest, SlotsShowPlayTimeAndTheActiveMarker)
{
    ProfileManager& profiles = ProfileManager::Get();
    Profile* second = profiles.CreateProfile(2);
    ASSERT_NE(second, nullptr);
    // A new profile becomes the active one; slot 0 is chosen again.
    profiles.SetActiveProfile(0);
    // Times are in milliseconds: 307000 is 307 seconds, shown as 05:07. The hours part appears
    // only when needed, so 3600000 gives 01:00:00.
    profile->timeActive = 307000;
    second->timeActive = 3600000;
    screen->OnEnter();
    EXPECT_EQ(Text(select[0]), "Time played 05:07");
    EXPECT_EQ(Text(select[2]), "Time played 01:00:00");
    EXPECT_EQ(Text(select[1]), "Empty");
    EXPECT_FALSE(remove[0]->visible) << "the active profile";
    EXPECT_TRUE(remove[2]->visible);
    EXPECT_FALSE(remove[1]->visible);
    EXPECT_EQ(marker->parent, select[0]);
}

TEST_F(ScreenProfilesTest, TheLastAndTheActiveProfileAreNotDeleted)
{
    screen->OnEnter();
    screen->OnClick(remove[0]);
    EXPECT_EQ(Manager().popupQueue.count, 0);
    ProfileManager::Get().CreateProfile(1);
    // CreateProfile made slot 1 active. With two profiles and slot 0 active again, the refusal
    // below can only come from the rule for the active profile, not from the one for the last
    // profile.
    ProfileManager::Get().SetActiveProfile(0);
    screen->OnClick(remove[0]);
    EXPECT_EQ(Manager().popupQueue.count, 0);
    // No slot is remembered, so a "Delete" answer arriving now would have no target.
    EXPECT_EQ(screen->deletingSlot, -1);
}

TEST_F(ScreenProfilesTest, DeleteAsksAndOnlyDeleteRemoves)
{
    ProfileManager& profiles = ProfileManager::Get();
    profiles.CreateProfile(3)->timeActive = 61000;
    profiles.SetActiveProfile(0);
    screen->OnEnter();
    screen->OnClick(remove[3]);
    ASSERT_EQ(Manager().popupQueue.count, 1);
    const PopupMessageRecord* record = Manager().popupQueue[0];
    // The title counts slots from 1, so slot 3 is shown as #4.
    EXPECT_STREQ(record->title.CStr(), "Delete Profile in Slot #4?");
    EXPECT_STREQ(record->text.CStr(), "Time played 01:01");
    ASSERT_EQ(record->buttons.Count(), 2);
    EXPECT_STREQ(record->buttons[0].key.CStr(), "Delete");
    EXPECT_STREQ(record->buttons[1].key.CStr(), "Cancel");
    EXPECT_EQ(record->replyScreen, screen);

    // The test answers in the popup's place. Cancel keeps the profile but also keeps the
    // remembered slot: the Delete after it works without a new click.
    screen->OnScreenMessage("DeleteProfile", "Cancel");
    EXPECT_NE(profiles.GetProfile(3), nullptr);
    screen->OnScreenMessage("DeleteProfile", "Delete");
    EXPECT_EQ(profiles.GetProfile(3), nullptr);
    EXPECT_EQ(Text(select[3]), "Empty");
    // A late answer finds nothing to delete.
    screen->OnScreenMessage("DeleteProfile", "Delete");
    EXPECT_NE(profiles.GetProfile(0), nullptr);
}

TEST_F(ScreenProfilesTest, SelectingAnEmptySlotCreatesActivatesAndWritesIt)
{
    ProfileManager& profiles = ProfileManager::Get();
    Manager().PushScreen(screen, 0);
    screen->OnClick(select[1]);
    Profile* made = profiles.GetProfile(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(profiles.GetActiveProfile(), made);
    // The new profile is on disk as soon as the click returns, not at some later save.
    EXPECT_TRUE(CV_File_FileExists("user://profiles/1.xml"));
    EXPECT_TRUE(screen->leaving);
}

TEST_F(ScreenProfilesTest, SlotNumbersOutsideTheFourAreIgnored)
{
    // SlotOfName only parses: 7 comes back as 7, digits end at the first other character, and a
    // name without a number gives -1. Refusing slots above 3 is left to the click.
    EXPECT_EQ(ScreenProfiles::SlotOfName("SelectSlot_7"), 7);
    EXPECT_EQ(ScreenProfiles::SlotOfName("SelectSlot_2_big"), 2);
    EXPECT_EQ(ScreenProfiles::SlotOfName("SelectSlot"), -1);
    UIComp* seventh = AddComp(screen, "SelectSlot_7", UICOMP_BUTTON);
    screen->OnClick(seventh);
    // Starts at 1 because slot 0 is already taken by the fixture's profile.
    for (int n = 1; n < 4; ++n)
    {
        EXPECT_EQ(ProfileManager::Get().GetProfile(n), nullptr) << n;
    }
}
