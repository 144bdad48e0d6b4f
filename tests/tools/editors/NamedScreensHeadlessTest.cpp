// The screens without a class of their own, opened as the world map opens them: pushed by name on the game's
// own content (1280x720 headless renderer, the game's templates and texts), they run and draw frames, report
// no warning or error, show their texts and keep every visible text and button inside the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessScreensTestSupport.h"
#include "screens/menus/TemplateScreens.h"

using namespace contenttest;
using namespace headlesstest;

namespace
{
class NamedScreensHeadlessTest : public HeadlessScreensFixture
{
  protected:
    void RegisterScreens() override
    {
        int count = 0;
        const char* const* names = TemplateScreens_GetNames(&count);
        for (int i = 0; i < count; ++i)
        {
            if (Screen::FindScreen(names[i]) == nullptr)
            {
                made.push_back(names[i]);
            }
        }
        TemplateScreens_Register();
    }

    // The screens made here go again: later tests meet only the program's own.
    void ForgetScreens() override
    {
        for (const std::string& name : made)
        {
            delete Screen::FindScreen(name.c_str());
        }
    }

    std::vector<std::string> made;
};
} // namespace

TEST_F(NamedScreensHeadlessTest, EveryNamedScreenOpensWithoutAReportAndKeepsItsTextsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    struct Case
    {
        const char* name;
        const char* button; // the control the automatic test player presses
        int texts;          // at least this many visible texts and labelled buttons
    };
    const Case cases[] = {{"SurvivalNote", "button_2", 4},
                          {"DifficultyInfo", "button_2", 4},
                          {"Monsterpedia", "Close", 10},
                          {"WelcomeTester", "button_1", 3},
                          {"ExitConfirm", "button_2", 4},
                          {"CharacterSelection", "button_1", 3},
                          {"QuitLevelConfirm", "button_2", 4}};
    int count = 0;
    TemplateScreens_GetNames(&count);
    EXPECT_EQ(count, (int)(sizeof(cases) / sizeof(cases[0])));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen* screen = Screen::FindScreen(c.name);
        ASSERT_NE(screen, nullptr);
        manager.PushScreenByName(c.name, 0);
        Run(40);
        EXPECT_TRUE(manager.IsScreenInStack(screen));
        ASSERT_NE(screen->uiSet, nullptr);
        EXPECT_NE(screen->uiSet->GetComp(c.button), nullptr);
        int shown = 0;
        const std::vector<std::string> off = OffScreen(screen, &shown);
        EXPECT_TRUE(off.empty()) << Join(off);
        EXPECT_GE(shown, c.texts);
        PopAll();
        EXPECT_EQ(manager.GetTopScreen(), nullptr);
        EXPECT_EQ(Join(Faults(TakeProblems())), "");
    }
}
