// The shipped HUD and ability files against what the level code does with them: the components the level
// writes text into are textboxes (any other type makes every frame log a wrong-type warning), and the
// abilities name their sounds without an extension and by a sound that exists.
#include <regex>
#include <string>

#include "../../content/ContentTestSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
class StageScreen : public Screen
{
  public:
    StageScreen() { SetName("Stage"); }
    ~StageScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

using StageHudContentTest = ContentFixture;
} // namespace

TEST_F(StageHudContentTest, TheTextsTheLevelWritesGoIntoTextboxes)
{
    ScreenManager& manager = GetScreenManager();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_NE(templates, nullptr);
    {
        StageScreen stage;
        ASSERT_TRUE(stage.LoadUISet("ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        // Present in the shipped file: the level number, the level-up text and the two counters.
        for (const char* name : {"level_textbox", "level_up_desc", "crystal_helper", "battery_helper"})
        {
            UIComp* comp = stage.GetComp(name);
            ASSERT_NE(comp, nullptr) << name;
            EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(UICOMP_TEXTBOX)) << name;
        }
        // The counters start hidden: the level shows the one its rules use.
        EXPECT_FALSE(stage.GetComp("crystal_helper")->IsVisible());
        EXPECT_FALSE(stage.GetComp("battery_helper")->IsVisible());
        // Optional ones are skipped when missing, but when there they take text too.
        for (const char* name : {"survival_score", "monster_count_txt", "boss_text"})
        {
            if (UIComp* comp = stage.GetComp(name))
            {
                EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(UICOMP_TEXTBOX)) << name;
            }
        }
    }
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(StageHudContentTest, AbilitySoundsAreNamedWithoutExtensionAndExist)
{
    const std::regex soundKey("activation_sound\\s*=\\s*\"([^\"]*)\"");
    int named = 0;
    for (const std::string& file : FindData("abilities/", "*.nut"))
    {
        SCOPED_TRACE(file);
        const std::string text = ReadBytes(DataPath(file));
        for (std::sregex_iterator it(text.begin(), text.end(), soundKey), end; it != end; ++it)
        {
            const std::string sound = (*it)[1].str();
            ++named;
            EXPECT_EQ(sound.find('.'), std::string::npos) << sound;
            EXPECT_TRUE(CV_File_FileExists((sound + ".wav").c_str())) << sound;
        }
    }
    EXPECT_GT(named, 0);
}
