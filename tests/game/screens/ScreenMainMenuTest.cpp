// The main menu: entering it resets the game, Play leads to the world map or the first-start intro, the
// other buttons lead to their screens and links, the language list and the tester screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MenuTestSupport.h"
#include "screens/menus/ScreenMainMenu.h"
#include "ui/UICompDropDownList.h"
#include "options/GameOptions.h"

using namespace menutest;

namespace
{
class ScreenMainMenuTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        menu = ScreenMainMenu_Register();
        menu->preloaded = true;
        menu->uiSet = new UISet("ui/MainMenu.xml");
        menu->uiSet->screen = menu;
        for (const char* name : {"WorldMap", "QuillonGameIntro", "CharacterSelectionCoop", "Editors",
                                 "WhatsNew", "WelcomeTester", "ExitConfirm"})
        {
            StandIn(name);
        }
    }

    void TearDown() override
    {
        // The stack is emptied before the menu is destroyed; the other way round the manager would
        // still hold a pointer to a deleted screen.
        GetScreenManager().ResetState();
        ScreenMainMenu_Destroy();
        MenuFixture::TearDown();
    }

    // Clicks the named component and returns what OnClick answers. A component the menu does not
    // have yet is added first, so a test need not set up its buttons; the type counts only at that
    // moment. The second Click("Feedback") of a test reuses the component made by the first one.
    bool Click(const char* name, int type = UICOMP_BUTTON)
    {
        UIComp* comp = menu->GetComp(name);
        if (comp == nullptr)
        {
            comp = AddComp(menu, name, type);
        }
        return menu->OnClick(comp);
    }

    bool InStack(const char* name) { return Manager().IsScreenInStackByName(name); }

    ScreenMainMenu* menu = nullptr;
};

TEST_F(ScreenMainMenuTest, PlayGoesToTheWorldMapOnceTheTutorialIsBegunElseToTheIntro)
{
    // Either sign of progress is enough for the world map: a completed first level or a highest
    // difficulty of 1. A stored "0" counts like no value at all, so the last row goes to the intro
    // just as the empty profile does.
    struct Case
    {
        const char* completed;
        const char* highest;
        bool worldMap;
    } cases[] = {{"1", nullptr, true}, {nullptr, "1", true}, {nullptr, nullptr, false}, {"0", "0", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.completed ? c.completed : "-") + (c.highest ? c.highest : "-"));
        Events().clear();
        sctest::Log().clear();
        profile->RemoveArray("LEVEL_COMPLETED");
        // The third row's click acknowledges FirstEntry. If the mark stayed in the profile, the
        // same check in the fourth row would pass without Play having set it.
        profile->RemoveArray("INTRO");
        profile->RemoveValue("INFO", "highest_difficulty", "value");
        if (c.completed != nullptr)
        {
            profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", c.completed);
        }
        if (c.highest != nullptr)
        {
            profile->SetValue("INFO", "highest_difficulty", "value", c.highest);
        }
        EXPECT_FALSE(Click("Play"));
        EXPECT_EQ(GameDirector::Get().GetNumberOfPlayers(), 1);
        EXPECT_EQ(HasEvent("switch WorldMap"), c.worldMap);
        EXPECT_EQ(HasEvent("switch QuillonGameIntro"), !c.worldMap);
        EXPECT_EQ(profile->IsAcknowledged("INTRO", "FirstEntry"), !c.worldMap);
        // Counting the messages, instead of only looking for them, also catches one that is sent
        // twice. The intro is told both which file to run and where to go afterwards, and neither
        // message may go out on the way to the world map.
        EXPECT_EQ(sctest::Count("message QuillonGameIntro IntroSourceFile=tutorial-intro.xml"),
                  c.worldMap ? 0 : 1);
        EXPECT_EQ(sctest::Count("message QuillonGameIntro ReturnTarget=PLAY_LEVEL_0_0"), c.worldMap ? 0 : 1);
        if (!c.worldMap)
        {
            EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 0);
        }
    }
}

TEST_F(ScreenMainMenuTest, ButtonsLeadToTheirScreensAndLinks)
{
    Click("Editors");
    EXPECT_TRUE(InStack("Editors"));
    Click("PlayCoop");
    EXPECT_TRUE(InStack("CharacterSelectionCoop"));
    // The co-op button leaves the number of players at 0. That makes the later check for 1
    // meaningful, since the value can then only have come from the click on the intro button.
    EXPECT_EQ(GameDirector::Get().GetNumberOfPlayers(), 0);
    Click("QuillonGameIntro");
    EXPECT_TRUE(HasEvent("switch QuillonGameIntro"));
    EXPECT_EQ(GameDirector::Get().GetNumberOfPlayers(), 1);
    Click("GooglePlayGames");
    EXPECT_TRUE(HasEvent("extension GameCenter ShowDashboard"));

    // The links are settings of the build: without one nothing is opened.
    Events().clear();
    Click("Feedback");
    Click("Brightmoor");
    EXPECT_TRUE(Events().empty());
    // The feedback setting is put behind "mailto:" to form the link. The store setting's name ends
    // in the button's name in capitals, so the button Oskel reads STORE_ID_OSKEL, and its value
    // goes to the store extension unchanged.
    State().productValues["FEEDBACK_ADDRESS"] = "support@example.com";
    State().productValues["STORE_ID_OSKEL"] = "12345";
    Click("Feedback");
    Click("Oskel");
    EXPECT_TRUE(HasEvent("extension OpenURL mailto:support@example.com"));
    EXPECT_TRUE(HasEvent("extension OpenStoreWithAppId 12345"));

    // Any other name does nothing.
    Events().clear();
    // The clicks above have already pushed screens, so the depth is remembered and compared
    // instead of being expected to be zero.
    int stack = Manager().stack.Count();
    Click("Nothing");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Manager().stack.Count(), stack);
}

TEST_F(ScreenMainMenuTest, TheBackActionAsksToExitOnlyWithAnExitButton)
{
    menu->OnBackAction();
    EXPECT_FALSE(InStack("ExitConfirm"));
    State().productFeatures.push_back("EXIT_BUTTON");
    menu->OnBackAction();
    EXPECT_TRUE(InStack("ExitConfirm"));
}

TEST_F(ScreenMainMenuTest, TheLanguageListFollowsTheFilesTheProfileAndThePlatform)
{
    UICompDropDownList* list =
        static_cast<UICompDropDownList*>(AddComp(menu, "LanguageList", UICOMP_DROPDOWNLIST));
    // The order matters: the checks of the first and last line rely on it, and the last row below
    // copies the range from all to all + 10, so the array must keep exactly ten entries or that
    // row must change with it.
    const char* const all[] = {"en", "fr", "de", "es", "pt-BR", "ru", "tr", "ko", "ja", "zh-CN"};
    // Only a language whose texts ship is offered, in the menu's fixed order.
    struct Case
    {
        std::vector<std::string> shipped;
        const char* stored;
        const char* platform;
        const char* selected;
        const char* last;
    } cases[] = {{{"en"}, nullptr, "de", "en", "en"},
                 {{"en", "tr"}, nullptr, "tr", "tr", "tr"},
                 {{"en", "de", "ja"}, "ja", "de", "ja", "ja"},
                 {{all, all + 10}, nullptr, "xx", "en", "zh-CN"}};
    // The rows in turn: the platform's German does not ship, so English is chosen; Turkish ships
    // and nothing is stored, so the platform decides; a stored Japanese wins over the platform's
    // German although both ship; an unknown platform language falls back to English even with all
    // ten available.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected);
        for (const char* id : all)
        {
            std::string folder = directory + "/bundle/data-" + id;
            // A language counts as shipped when its folder holds a language.xml. Folders stay from
            // row to row, so mkdir may fail on an existing one and its result is ignored, while
            // the other branch removes a file that an earlier row wrote.
            if (std::find(c.shipped.begin(), c.shipped.end(), id) != c.shipped.end())
            {
                mkdir(folder.c_str(), 0755);
                std::ofstream(folder + "/language.xml") << "<root/>\n";
            }
            else
            {
                remove((folder + "/language.xml").c_str());
            }
        }
        profile->RemoveArray("!INFO");
        if (c.stored != nullptr)
        {
            profile->SetValue("!INFO", GameOptions::Row(GameOption::Language).key, "value", c.stored);
        }
        State().platformLanguage = c.platform;
        // The selection is moved to the first line so that one left by the row before, such as
        // Japanese at index 2, cannot pass for this row's result.
        list->SetSelectedLineIndex(0);
        menu->FillLanguageList();
        ASSERT_EQ(list->GetLineCount(), (int)c.shipped.size());
        ASSERT_NE(list->GetSelectedLine(), nullptr);
        EXPECT_STREQ(list->GetSelectedLine()->id.CStr(), c.selected);
        EXPECT_STREQ(list->GetLine(0)->id.CStr(), "en");
        EXPECT_STREQ(list->GetLine(list->GetLineCount() - 1)->id.CStr(), c.last);
    }
    // Each line: the flag, then the language's name.
    EXPECT_STREQ(list->GetLine(0)->text.CStr(), "|img src='localization/en.png' scale=0.2| English");
    // Index 9 exists because the list still holds the ten lines of the last row. A new last row
    // that ships fewer languages would break this check.
    EXPECT_STREQ(list->GetLine(9)->text.CStr(),
                 "|img src='localization/zh-CN.png' scale=0.2| Chinese (Simplified)");
    for (int i = 0; i < list->GetLineCount(); ++i)
    {
        std::string text = list->GetLine(i)->text.CStr();
        std::string flag =
            std::string("|img src='localization/") + list->GetLine(i)->id.CStr() + ".png' scale=0.2| ";
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a "starts with" test. The size check after it demands that a name follows the flag.
        EXPECT_EQ(text.rfind(flag, 0), 0u) << text;
        EXPECT_GT(text.size(), flag.size()) << text;
    }
}

TEST_F(ScreenMainMenuTest, EnteringResetsTheGameAndShowsTheTesterScreens)
{
    // The welcome screen needs only the tester feature. What's new needs that feature and no
    // console controls, which is why the third row expects the one without the other.
    struct Case
    {
        bool tester;
        bool consoleControls;
        int whatsNew;
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.whatsNew);
        Manager().ResetState();
        sctest::Log().clear();
        State().productFeatures.clear();
        if (c.tester)
        {
            State().productFeatures.push_back("TESTER_VERSION");
        }
        if (c.consoleControls)
        {
            State().productFeatures.push_back("CONSOLE_CONTROLS");
        }
        // No UI file here: the preload goes on without one.
        delete menu->uiSet;
        // The pointer is cleared after the delete so that Preload does not meet a deleted set, and
        // so that the test can tell afterwards whether it still has to supply one itself.
        menu->uiSet = nullptr;
        EXPECT_TRUE(menu->Preload());
        if (menu->uiSet == nullptr)
        {
            menu->uiSet = new UISet("ui/MainMenu.xml");
        }
        menu->uiSet->screen = menu;
        profile->SetValue("INFO", "active_difficulty", "value", "2");
        // The profile is marked dirty on purpose. Otherwise the later check that entering leaves
        // it clean would hold without the menu doing anything.
        profile->SetDirty(true);
        menu->OnEnter();
        EXPECT_EQ(InStack("WhatsNew"), c.whatsNew == 1);
        EXPECT_EQ(InStack("WelcomeTester"), c.tester);
        // Again: the tester welcome comes back every time, what's new only after a preload.
        Manager().ResetState();
        menu->OnEnter();
        EXPECT_FALSE(InStack("WhatsNew"));
        EXPECT_EQ(InStack("WelcomeTester"), c.tester);
        EXPECT_FALSE(profile->IsDirty());
        EXPECT_EQ(MetaGame::Get().GetCurrentChapter(), 1);
        EXPECT_EQ(MetaGame::Get().GetLevelCount(), 10);
        EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 2);
    }
}

TEST_F(ScreenMainMenuTest, TheVersionTextAndTheLogo)
{
    snprintf(program->version, sizeof(program->version), "%s", "1.4.2");
    UIComp* version = AddComp(menu, "version_text", UICOMP_TEXTBOX);
    UIComp* aligner = AddComp(menu, "developer_aligner", UICOMP_UNKNOWN);
    UIComp* logo = AddComp(menu, "dlc_logo", UICOMP_IMAGE);
    menu->UpdateLocalizations();
    menu->OnEnter();
    EXPECT_STREQ(ScreenManager::GetCompText(version).CStr(), "Version 1.4.2");
    EXPECT_FALSE(version->active);
    EXPECT_FALSE(aligner->visible);

    // A translated format with other conversions is used as text, never as a format of its own.
    menu->versionFormat.Assign("Version %d %s %n");
    // Only %s is replaced, here by 1.4.2, and the other conversions stay as plain characters.
    // Handed to printf as a format, %d would read an argument that was not passed and %n would
    // write through a pointer that does not exist.
    EXPECT_STREQ(menu->GetVersionText().CStr(), "Version %d 1.4.2 %n");

    // The burst: the logo hides while it lasts, the white logo is drawn ten times, half a second in all.
    menu->logoWhite = nullptr;
    menu->Update(0.1f);
    EXPECT_TRUE(menu->logoBurstStarted);
    EXPECT_FALSE(logo->visible);
    EXPECT_EQ(fwtest::CountCalls("LoadBitmap logo/dlc-logo-white.png 4"), 1);
    // Clearing the events leaves only those of the single Draw below, so the ten counted draws
    // belong to one frame.
    Events().clear();
    menu->Draw();
    int draws = 0;
    for (const std::string& event : Events())
    {
        draws += event.rfind("draw rs", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(draws, 10);
    // Five steps of 0.1 s use up the half second. Since 0.1f is not exact in binary, the rest is
    // compared with a small tolerance and not with zero. The logo is expected back only after one
    // more Update.
    for (int i = 0; i < 5; ++i)
    {
        menu->Update(0.1f);
        menu->Draw();
    }
    EXPECT_LT(menu->logoBurst, 1e-6f);
    menu->Update(0.1f);
    EXPECT_TRUE(logo->visible);
    // The pointer is dropped before TearDown destroys the menu, which then finds no white logo.
    menu->logoWhite = nullptr;
}

TEST_F(ScreenMainMenuTest, WithoutTheIntroScreenPlayStartsTheFirstTutorialLevel)
{
    Screen* intro = Screen::FindScreen("QuillonGameIntro");
    // The screen is taken out of the fixture's list before it is deleted, or the list would keep a
    // dangling pointer. With the intro gone, Play has to take its other path.
    owned.erase(std::find(owned.begin(), owned.end(), intro));
    delete intro;
    // The director's service is replaced by one that only records the level number, so the test
    // sees the request without a level being started.
    GameDirector::Get().Services().StartCampaignLevel = [](int level)
    { Event("director level " + std::to_string(level)); };
    Click("Play");
    EXPECT_TRUE(HasEvent("director level 0"));
    EXPECT_EQ(MetaGame::Get().GetCurrentChapter(), 0);
    EXPECT_FALSE(HasEvent("switch QuillonGameIntro"));
}
} // namespace
