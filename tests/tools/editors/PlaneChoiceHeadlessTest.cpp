// The plane chosen on the world map's planes screen, on the game's own content (1280x720 headless renderer):
// each group's picture button stands clear of its texts, a tap on the picture reaches the button, and the
// plane it chooses is the campaign's plane, kept in the profile across a restart of the program.
#include <cstdio>
#include <cstdlib>

#include "HeadlessScreensTestSupport.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "screens/menus/ScreenMainMenu.h"
#include "screens/menus/ScreenPlanes.h"
#include "screens/menus/ScreenWorldMap.h"
#include "ui/UICompTouchField.h"

using namespace contenttest;
using namespace headlesstest;

namespace
{
struct Rect
{
    float left, top, right, bottom;
};

Rect RectOf(UIComp* comp)
{
    UIPoint topLeft = comp->GetTopLeft();
    return {topLeft.x, topLeft.y, topLeft.x + comp->width, topLeft.y + comp->height};
}

bool Overlap(const Rect& a, const Rect& b)
{
    // Touching edges and half a pixel of rounding are no overlap.
    return a.left < b.right - 0.5f && b.left < a.right - 0.5f && a.top < b.bottom - 0.5f &&
           b.top < a.bottom - 0.5f;
}

std::string Describe(const char* name, const Rect& r)
{
    char line[160];
    snprintf(line, sizeof(line), "%s (%.0f,%.0f)-(%.0f,%.0f)", name, r.left, r.top, r.right, r.bottom);
    return line;
}

class PlaneChoiceHeadlessTest : public HeadlessScreensFixture
{
  protected:
    void RegisterScreens() override
    {
        ScreenPopupMessage::Register();
        ScreenMainMenu_Register();
        ScreenWorldMap_Register();
        ScreenPlanes_Register();
    }

    void TearDown() override
    {
        MetaGame::Get().Clear();
        HeadlessScreensFixture::TearDown();
    }

    // A profile that has reached the third plane and played the first tutorial level.
    static void ReachThirdPlane()
    {
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetValue("INFO", "highest_difficulty", "value", "2");
        profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
        // As the level that reached it left the profile: saved.
        ProfileManager::Get().SaveAllProfiles();
        ProfileManager::Get().WaitForSaving();
    }

    static std::string ProfileValue(const char* array, const char* node, const char* key)
    {
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        const char* value = profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
        return value != nullptr ? value : "(none)";
    }

    static UIComp* PlaneComp(Screen* screen, const char* format, int plane)
    {
        char name[64];
        snprintf(name, sizeof(name), format, plane);
        return screen->GetComp(name);
    }
};
} // namespace

// Before, each group was an aligner made in code with the default area and grid, which piled the picture,
// the title, the elder signs and the description into one small column, over each other.
TEST_F(PlaneChoiceHeadlessTest, EachPlanesPictureStandsClearOfItsTexts)
{
    // A new profile lists three planes; one that reached the sixth scrolls through six.
    for (int highest : {0, 5})
    {
        SCOPED_TRACE(highest);
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
        profile->SetValueFormat("INFO", "highest_difficulty", "value", "%d", highest);
        ScreenManager& manager = GetScreenManager();
        Screen* screen = Screen::FindScreen("Planes");
        ASSERT_NE(screen, nullptr);
        manager.PushScreenByName("Planes", 0);
        Run(40);
        ASSERT_TRUE(manager.IsScreenInStack(screen));
        EXPECT_EQ(Faults(TakeProblems()), std::vector<std::string>());
        const int count = ScreenPlanes::GetPlaneCount(highest);
        for (int plane = 0; plane < count; ++plane)
        {
            SCOPED_TRACE(plane);
            UIComp* button = PlaneComp(screen, "plane_button_%d", plane);
            UIComp* title = PlaneComp(screen, "plane_title_%d", plane);
            UIComp* signs = PlaneComp(screen, "plane_signs_%d", plane);
            UIComp* desc = PlaneComp(screen, "plane_desc_%d", plane);
            ASSERT_TRUE(button != nullptr && title != nullptr && signs != nullptr && desc != nullptr);
            ASSERT_TRUE(button->IsVisible() && title->IsVisible() && desc->IsVisible());
            const Rect pictureRect = RectOf(button);
            EXPECT_GT(pictureRect.right - pictureRect.left, 8.0f);
            EXPECT_GT(RectOf(desc).bottom - RectOf(desc).top, 8.0f);
            struct Part
            {
                const char* name;
                UIComp* comp;
            } const parts[] = {{"button", button}, {"title", title}, {"signs", signs}, {"desc", desc}};
            for (const Part& a : parts)
            {
                for (const Part& b : parts)
                {
                    if (&a < &b)
                    {
                        EXPECT_FALSE(Overlap(RectOf(a.comp), RectOf(b.comp)))
                            << Describe(a.name, RectOf(a.comp)) << " " << Describe(b.name, RectOf(b.comp));
                    }
                }
            }
            // Nor do the groups run into each other.
            if (UIComp* next = PlaneComp(screen, "plane_title_%d", plane + 1))
            {
                EXPECT_FALSE(Overlap(RectOf(desc), RectOf(next)))
                    << Describe("desc", RectOf(desc)) << " " << Describe("next title", RectOf(next));
                EXPECT_LT(pictureRect.bottom, RectOf(PlaneComp(screen, "plane_button_%d", plane + 1)).top);
            }
            // A tap on the picture's centre reaches the button, not a text over it.
            if (plane < 3)
            {
                UIPoint centre = {(pictureRect.left + pictureRect.right) * 0.5f,
                                  (pictureRect.top + pictureRect.bottom) * 0.5f};
                UIComp* hit = manager.FindComponentAtPoint(centre, false);
                ASSERT_NE(hit, nullptr);
                EXPECT_STREQ(hit->name.CStr(), button->name.CStr());
            }
        }
        // The field scrolls to the last plane, which comes on screen whole.
        auto* field = screen->GetComp<UICompTouchField>("tf");
        ASSERT_NE(field, nullptr);
        field->SetValueY(field->contentHeight - field->visibleHeight);
        Run(2);
        UIComp* last = PlaneComp(screen, "plane_desc_%d", count - 1);
        EXPECT_FALSE(OutsideScreen(last)) << Describe("last desc", RectOf(last));
        EXPECT_FALSE(OutsideScreen(PlaneComp(screen, "plane_button_%d", count - 1)));
        PopAll();
    }
}

// Choosing a plane makes it the campaign's, writes it to the profile, and a new start of the program finds
// it there: the main menu and the world map come up on the chosen plane.
TEST_F(PlaneChoiceHeadlessTest, TheChosenPlaneIsKeptAcrossARestart)
{
    ReachThirdPlane();
    ScreenManager& manager = GetScreenManager();
    manager.PushScreenByName("MainMenu", 0);
    Run(10);
    // As the main menu's Play leads to the map.
    PopAll();
    manager.PushScreenByName("WorldMap", 0);
    Run(20);
    Screen* map = Screen::FindScreen("WorldMap");
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(manager.IsScreenInStack(map));
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 0);

    manager.PushScreenByName("Planes", 0);
    Run(40);
    Screen* planes = Screen::FindScreen("Planes");
    UIComp* button = PlaneComp(planes, "plane_button_%d", 2);
    ASSERT_NE(button, nullptr);
    manager.ClickComponent(button, planes->uiSet);
    Run(40);
    EXPECT_FALSE(manager.IsScreenInStack(planes));
    EXPECT_TRUE(manager.IsScreenInStack(map));
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 2);
    EXPECT_EQ(ProfileValue("INFO", "active_difficulty", "value"), "2");

    // The player leaves the game from the map: the next start reads the profile from its file.
    PopAll();
    ProfileManager::Get().WaitForSaving();
    ProfileManager::Get().Shutdown();
    MetaGame::Get().Clear();
    ASSERT_EQ(MetaGame::Get().GetActiveDifficulty(), 0);
    ProfileManager::Get().LoadAllProfiles();
    EXPECT_EQ(ProfileValue("INFO", "active_difficulty", "value"), "2");

    manager.PushScreenByName("MainMenu", 0);
    Run(10);
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 2);
    // As the main menu's Play leads to the map.
    PopAll();
    manager.PushScreenByName("WorldMap", 0);
    Run(20);
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 2);
    EXPECT_EQ(ProfileValue("INFO", "active_difficulty", "value"), "2");
    PopAll();
}

// A new profile lists three planes, but only the first is reached: a plane above it is shown while the map
// is open, and the next entry comes back to the highest plane reached and keeps that in the profile.
TEST_F(PlaneChoiceHeadlessTest, APlaneAboveTheHighestReachedLastsUntilTheMapIsEnteredAgain)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    ScreenManager& manager = GetScreenManager();
    manager.PushScreenByName("WorldMap", 0);
    Run(20);
    manager.SendScreenMessage(Screen::FindScreen("WorldMap"), "change_plane", "1");
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 1);
    EXPECT_EQ(ProfileValue("INFO", "active_difficulty", "value"), "1");
    PopAll();
    manager.PushScreenByName("WorldMap", 0);
    Run(20);
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 0);
    EXPECT_EQ(ProfileValue("INFO", "active_difficulty", "value"), "0");
    PopAll();
}
