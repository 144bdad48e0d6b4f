// The shipped event scripts of the world map and of the screens made from their UI files alone, each in a
// real Squirrel VM: the map's close control and panel buttons lead to the screens they name, the monster
// button opens the encyclopedia, whose rows ask the map to mark their monster; the notes, the tester greeting
// and the exit question close, lead on or quit as their buttons say.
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
std::string ShippedScript(const char* name)
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/../../assets/data/ui/" + name + ".nut");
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
    const std::string script = ShippedScript("WorldMap");
    ASSERT_FALSE(script.empty());
    LogScreen* map = ScriptScreen("WorldMap");
    for (const char* name : {"Planes", "Collection", "Quests", "Unlocks", "Monsterpedia", "MainMenu"})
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
                          {"unlocks", "Unlocks"},
                          {"monsterpedia", "Monsterpedia"}};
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
    EXPECT_STREQ(Manager().PeekScreen(0)->GetName(), "Monsterpedia");
}

TEST_F(WorldMapEventScriptTest, EncyclopediaRowsMarkTheirMonsterOnTheMap)
{
    const std::string script = ShippedScript("Monsterpedia");
    ASSERT_FALSE(script.empty());
    ScriptScreen("WorldMap");
    LogScreen* book = ScriptScreen("Monsterpedia");
    HSQUIRRELVM vm = VMOf(book);
    ASSERT_TRUE(Exec(vm, script));
    // The script's pops are deferred to the frame; the screen goes at once here for the next visit.
    auto leave = [book]()
    {
        Manager().PopScreen(book, false);
        book->leaving = false;
    };

    Manager().PushScreen(book, 0);
    ASSERT_TRUE(Exec(vm, "OnClick(\"show_crab\");"));
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters=crab"), 1);
    EXPECT_TRUE(book->leaving);
    leave();

    Manager().PushScreen(book, 0);
    ASSERT_TRUE(Exec(vm, "OnClick(\"hide_marks\");"));
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters="), 1);
    EXPECT_TRUE(book->leaving);
    leave();

    Manager().PushScreen(book, 0);
    ASSERT_TRUE(Exec(vm, "OnClick(\"Close\");"));
    EXPECT_TRUE(book->leaving);
    leave();
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters=crab"), 1);
    EXPECT_EQ(sctest::Count("message WorldMap display_monsters="), 1);
}

TEST_F(WorldMapEventScriptTest, MapNotesCloseOnEitherButtonAndLeadToThePlanesOrASurvivalRun)
{
    ScriptScreen("WorldMap");
    ScriptScreen("Planes");
    LogScreen* notes[] = {ScriptScreen("SurvivalNote"), ScriptScreen("DifficultyInfo")};
    for (LogScreen* note : notes)
    {
        const std::string script = ShippedScript(note->GetName());
        ASSERT_FALSE(script.empty());
        ASSERT_TRUE(Exec(VMOf(note), script));
    }
    // The game's start of a survival run, counted.
    ASSERT_TRUE(
        Exec(VMOf(notes[0]), "survivalRuns <- 0; function Meta_PlaySurvival() { ::survivalRuns++; }"));
    struct Case
    {
        int note;
        const char* button;
        const char* top; // the top screen afterwards: the leaving note, or what it led to
    };
    const Case cases[] = {{0, "button_1", "SurvivalNote"},
                          {0, "button_2", "SurvivalNote"},
                          {1, "button_2", "DifficultyInfo"},
                          {1, "button_1", "Planes"}};
    for (const Case& c : cases)
    {
        LogScreen* note = notes[c.note];
        SCOPED_TRACE(std::string(note->GetName()) + " " + c.button);
        Manager().PushScreen(note, 0);
        ASSERT_TRUE(Exec(VMOf(note), std::string("OnClick(\"") + c.button + "\");"));
        EXPECT_TRUE(note->leaving);
        ASSERT_NE(Manager().PeekScreen(0), nullptr);
        EXPECT_STREQ(Manager().PeekScreen(0)->GetName(), c.top);
        Manager().PopAllScreens(false);
        note->leaving = false;
    }
    // Continue starts the run, Back does not.
    EXPECT_TRUE(Exec(VMOf(notes[0]), "if (::survivalRuns != 1) throw \"survival runs: \" + ::survivalRuns;"));
}

TEST_F(WorldMapEventScriptTest, TesterGreetingClosesOnItsButton)
{
    ScriptScreen("MainMenu");
    LogScreen* greeting = ScriptScreen("WelcomeTester");
    const std::string script = ShippedScript("WelcomeTester");
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(Exec(VMOf(greeting), script));
    Manager().PushScreen(greeting, 0);
    ASSERT_TRUE(Exec(VMOf(greeting), "OnClick(\"title\");"));
    EXPECT_FALSE(greeting->leaving);
    ASSERT_TRUE(Exec(VMOf(greeting), "OnClick(\"button_1\");"));
    EXPECT_TRUE(greeting->leaving);
}

TEST_F(WorldMapEventScriptTest, ExitQuestionQuitsOrGoesBackToTheMenu)
{
    ScriptScreen("MainMenu");
    LogScreen* question = ScriptScreen("ExitConfirm");
    const std::string script = ShippedScript("ExitConfirm");
    ASSERT_FALSE(script.empty());
    HSQUIRRELVM vm = VMOf(question);
    // The engine's shutdown signal, as the script machine binds it in the program.
    ASSERT_TRUE(Exec(vm, "quits <- 0; function CV_SignalShutdown() { ::quits++; }"));
    ASSERT_TRUE(Exec(vm, script));
    Manager().PushScreen(question, 0);
    ASSERT_TRUE(Exec(vm, "OnClick(\"button_2\");"));
    EXPECT_TRUE(question->leaving);
    EXPECT_TRUE(Exec(vm, "if (quits != 0) throw \"quit on cancel\";"));
    Manager().PopAllScreens(false);
    question->leaving = false;

    Manager().PushScreen(question, 0);
    ASSERT_TRUE(Exec(vm, "OnClick(\"button_1\");"));
    EXPECT_TRUE(Exec(vm, "if (quits != 1) throw \"no quit\";"));
}
