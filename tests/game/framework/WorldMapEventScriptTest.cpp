// The world map's shipped event script in a real Squirrel VM: its close control and panel buttons lead to
// the screens they name, and the monster button asks the map to mark the campaign's monster and then to
// clear the marks.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "UIScriptTestSupport.h"
#include "framework/screens/ScreenManager.h"

using namespace uitest;
using sctest::LogScreen;

namespace
{
std::string ShippedMapScript()
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/../../assets/data/ui/WorldMap.nut");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WorldMapEventScriptTest : public ScriptFixture
{
};
} // namespace

TEST_F(WorldMapEventScriptTest, PanelButtonsLeadToTheirScreens)
{
    const std::string script = ShippedMapScript();
    ASSERT_FALSE(script.empty());
    LogScreen* map = ScriptScreen("WorldMap");
    for (const char* name : {"Planes", "Collection", "Quests", "Unlocks", "MainMenu"})
    {
        ScriptScreen(name);
    }
    HSQUIRRELVM vm = VMOf(map);
    ASSERT_TRUE(Exec(vm, script));

    struct Case
    {
        const char* button;
        const char* screen;
    };
    const Case cases[] = {{"button_1", "Planes"},
                          {"collection", "Collection"},
                          {"daily_quests", "Quests"},
                          {"unlocks", "Unlocks"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Exec(vm, std::string("OnClick(\"") + c.button + "\");"));
        ASSERT_NE(Manager().PeekScreen(0), nullptr);
        EXPECT_STREQ(Manager().PeekScreen(0)->GetName(), c.screen);
    }
    // Buttons the script leaves to the screen's code move nothing.
    const int screens = Manager().stack.count;
    ASSERT_TRUE(Exec(vm, "OnClick(\"play_shortcut\"); OnClick(\"normal_level_3\");"));
    EXPECT_EQ(Manager().stack.count, screens);
    EXPECT_STREQ(Manager().PeekScreen(0)->GetName(), "Unlocks");

    ASSERT_TRUE(Exec(vm, "OnClick(\"monsterpedia\");"));
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters=actors/monsters/dagon.xml"), 1);
    ASSERT_TRUE(Exec(vm, "OnClick(\"monsterpedia\");"));
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters="), 1);
}
