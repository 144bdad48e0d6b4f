// The game started as the executable starts it, in the test process: its first start reaches the intro or the
// main menu, and stopping it shuts the engine down cleanly, also when it starts again in the same process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

using programtest::ProgramRun;

namespace
{
// Missing-strings files below a folder.
std::vector<std::string> MissingStringsFiles(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        if (it->path().filename().string().rfind("language-new-strings-", 0) == 0)
        {
            found.push_back(it->path().string());
        }
    }
    return found;
}

// What a start shows on its way to the first screen after the loading screen: the frames the fade to black
// took (from the transition's push to its being fully black, -1 when it never got there), and for the main
// menu, the frame it was pushed and the first one it took a click while it still faded in.
struct StartFrames
{
    int screensPreloaded = -1;
    int transitionPushed = -1;
    int transitionBlack = -1;
    int menuPushed = -1;
    int menuClickedFading = -1;
    int menuAlphaAtClick = -1; // percent
    bool editorsOpened = false;
};

void Observe(int frame, StartFrames* seen)
{
    Screen* transition = Screen::FindScreen("TimelineTransition");
    ScreenManager& manager = GetScreenManager();
    if (seen->screensPreloaded < 0 && manager.allScreensPreloaded)
    {
        seen->screensPreloaded = frame;
    }
    if (seen->transitionPushed < 0 && transition != nullptr && manager.IsScreenInStack(transition))
    {
        seen->transitionPushed = frame;
    }
    if (seen->transitionPushed >= 0 && seen->transitionBlack < 0 && transition->alpha >= 1.0f)
    {
        seen->transitionBlack = frame;
    }
    if (seen->menuPushed < 0 && ProgramRun::IsScreenInStack("MainMenu"))
    {
        seen->menuPushed = frame;
    }
}
} // namespace

// With a locale from the environment the game in developer mode also lists its untranslated texts for the
// translators: in the user folder, never in the content folder.
TEST(ProgramRun, FirstStartReachesTheMenusAndShutsDownCleanly)
{
    const char* oldLocale = getenv("LC_ALL");
    std::string keptLocale = oldLocale != nullptr ? oldLocale : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    std::vector<std::string> contentBefore = MissingStringsFiles(CV_ASSETS_DIR);
    ProgramRun run({"--developer"});
    std::string reached;
    int code = run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (top == "MainMenu" || top == "Intro")
            {
                reached = top;
                return false;
            }
            return true;
        });
    if (oldLocale != nullptr)
    {
        setenv("LC_ALL", keptLocale.c_str(), 1);
    }
    else
    {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MissingStringsFiles(CV_ASSETS_DIR), contentBefore);
    std::vector<std::string> written = MissingStringsFiles(run.UserBase());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("language-new-strings-en.xml"), std::string::npos) << written[0];
    EXPECT_FALSE(reached.empty()) << "the game never left its loading screen";
    std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("Shutdown successful") != std::string::npos; }));
}

// The title theme and the playlist's loop are music the decoder reads: a start that reaches the menu and
// stays a while plays them without a decoding error.
TEST(ProgramRun, TheShippedMusicPlaysWithoutADecodingError)
{
    ProgramRun run;
    int menuFrame = -1;
    run.Run(
        [&](int frame)
        {
            std::string top = ProgramRun::TopScreenName();
            if (menuFrame < 0 && (top == "MainMenu" || top == "Intro"))
            {
                menuFrame = frame;
            }
            return menuFrame < 0 || frame < menuFrame + 240;
        });
    ASSERT_GE(menuFrame, 0) << "the game never left its loading screen";
    for (const std::string& line : run.LogLines())
    {
        EXPECT_EQ(line.find("could not be decoded"), std::string::npos) << line;
        EXPECT_EQ(line.find("unusable size"), std::string::npos) << line;
    }
}

TEST(ProgramRun, TheFirstLevelStartsWithItsHero)
{
    ProgramRun run;
    bool started = false;
    int heroFrame = 0;
    run.Run(
        [&](int frame)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started && (top == "MainMenu" || top == "Intro"))
            {
                ProgramRun::StartCampaignLevel(0, 0);
                started = true;
            }
            if (started && ProgramRun::Hero() != nullptr && ProgramRun::IsScreenInStack("Stage"))
            {
                heroFrame = frame;
                return false;
            }
            return true;
        });
    EXPECT_TRUE(started);
    EXPECT_GT(heroFrame, 0) << "the level never brought its hero";
}

// The program started again in the same process (as a host that restarts the game does) starts clean: the
// second start leaves its loading screen and plays into a level, as the first did.
TEST(ProgramRun, ASecondStartInTheSameProcessPlaysALevel)
{
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        ProgramRun run;
        int levelFrames = 0;
        int code = run.RunInLevel(
            [&](int frame)
            {
                levelFrames = frame;
                return frame < 60;
            },
            6000);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(levelFrames, 60) << "the level never brought its hero";
        // What the first start left behind showed as message boxes over the second one's menus.
        for (const std::string& line : run.LogLines())
        {
            EXPECT_EQ(line.find("[POPUP]"), std::string::npos) << line;
            EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
        }
    }
}

// A returning player (intro seen) goes from the loading screen to the main menu without a fade to black, and
// the menu takes a click while it still fades in (on developer mode's Editors button, which opens a screen
// of its own).
TEST(ProgramRun, AReturningPlayerReachesTheMenuWithoutAFadeToBlackAndUsesItAtOnce)
{
    ProgramRun run({"--developer"});
    StartFrames seen;
    bool pressed = false;
    float x = 0;
    float y = 0;
    run.Run(
        [&](int frame)
        {
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            if (ProgramRun::TopScreenName() == "Loading" && profile != nullptr)
            {
                profile->SetAcknowledged("INTRO", "FirstEntry", true);
            }
            Observe(frame, &seen);
            Screen* top = GetScreenManager().PeekScreen(0);
            if (pressed)
            {
                run.MouseUp(x, y);
                pressed = false;
                return true;
            }
            if (seen.menuClickedFading < 0 && top != nullptr && strcmp(top->GetName(), "MainMenu") == 0 &&
                top->alpha < 1.0f && ProgramRun::TopScreenReady() &&
                ProgramRun::FindTopButtonByText("Editors", &x, &y))
            {
                seen.menuClickedFading = frame;
                seen.menuAlphaAtClick = (int)(top->alpha * 100.0f);
                run.MouseMove(x, y);
                run.MouseDown(x, y);
                pressed = true;
                return true;
            }
            if (ProgramRun::TopScreenName() == "Editors")
            {
                seen.editorsOpened = true;
                return false;
            }
            return frame < 3000;
        });
    ASSERT_GE(seen.transitionPushed, 0);
    // The push's own frame may pass without time (a screen's first one does).
    EXPECT_LE(seen.transitionBlack - seen.transitionPushed, 2) << "the start faded to black first";
    ASSERT_GE(seen.menuPushed, 0);
    ASSERT_GE(seen.menuClickedFading, 0) << "the menu took no input before it was fully shown";
    EXPECT_LT(seen.menuAlphaAtClick, 100);
    EXPECT_TRUE(seen.editorsOpened) << "the click during the fade-in went nowhere";
}

// The first start still fades to black before the intro, as every screen change from something shown does.
TEST(ProgramRun, TheFirstStartFadesToBlackBeforeTheIntro)
{
    ProgramRun run;
    StartFrames seen;
    std::string reached;
    run.Run(
        [&](int frame)
        {
            Observe(frame, &seen);
            std::string top = ProgramRun::TopScreenName();
            if (top == "QuillonGameIntro" || top == "Intro")
            {
                reached = top;
                return false;
            }
            return true;
        });
    EXPECT_FALSE(reached.empty());
    ASSERT_GE(seen.transitionBlack, 0);
    // Half a second of the program's clock, which steps a sixtieth of a second a frame headless.
    EXPECT_GE(seen.transitionBlack - seen.transitionPushed, 25);
}

// A player's start leaves the developer tools' screens out of the loading screen's preloading (a player
// reaches none of them); a developer's start preloads every screen.
TEST(ProgramRun, APlayersStartPreloadsEveryScreenButTheDevelopersTools)
{
    for (bool developer : {false, true})
    {
        SCOPED_TRACE(developer ? "--developer" : "a player's build");
        ProgramRun run(developer ? programtest::DeveloperModeArgs() : std::vector<std::string>{});
        int tools = 0;
        int toolsPreloaded = 0;
        int gameScreens = 0;
        bool stageEditorIsATool = false;
        std::vector<std::string> gameScreensNotPreloaded;
        run.Run(
            [&](int frame)
            {
                if (ProgramRun::TopScreenName() != "MainMenu" || !ProgramRun::TopScreenReady())
                {
                    return frame < 3000;
                }
                Screen* screen = Screen::GetFirstScreen();
                for (int n = 0; screen != nullptr && n < Screen::GetScreenCount(); ++n, screen = screen->next)
                {
                    if (screen->developerTool)
                    {
                        ++tools;
                        toolsPreloaded += screen->preloaded ? 1 : 0;
                        stageEditorIsATool =
                            stageEditorIsATool || strcmp(screen->GetName(), "StageEditor") == 0;
                    }
                    else
                    {
                        ++gameScreens;
                        if (!screen->preloaded)
                        {
                            gameScreensNotPreloaded.push_back(screen->GetName());
                        }
                    }
                }
                return false;
            });
        ASSERT_GT(gameScreens, 0) << "the main menu was not reached";
        EXPECT_TRUE(gameScreensNotPreloaded.empty()) << gameScreensNotPreloaded.front();
        EXPECT_TRUE(stageEditorIsATool);
        EXPECT_GT(tools, 20);
        EXPECT_EQ(toolsPreloaded, developer ? tools : 0);
    }
}

// The main menu loads the modifiers' projectile types once it takes input, not in the frames before it does.
TEST(ProgramRun, TheMainMenuLoadsTheModifiersProjectileTypesOnceItTakesInput)
{
    ProgramRun run;
    const int preloadedAtStart = GameDirector::GetPreloadListSize(GameDirector::PRELOAD_ACTOR_TYPES);
    const int extra = GameDirector::GetPreloadListSize(GameDirector::PRELOAD_EXTRA_ACTOR_TYPES);
    int typesAtInput = -1;
    int typesLater = -1;
    int framesWithInput = 0;
    run.Run(
        [&](int frame)
        {
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            if (ProgramRun::TopScreenName() == "Loading" && profile != nullptr)
            {
                profile->SetAcknowledged("INTRO", "FirstEntry", true);
            }
            Screen* menu = Screen::FindScreen("MainMenu");
            if (menu == nullptr || !menu->inputOpened)
            {
                return frame < 3000;
            }
            int types = GameDirector::Get().GetNumberOfPreloadedActorTypes();
            typesAtInput = typesAtInput < 0 ? types : typesAtInput;
            typesLater = types;
            return ++framesWithInput < 3;
        });
    ASSERT_GE(typesAtInput, 0) << "the main menu took no input";
    EXPECT_EQ(typesAtInput, preloadedAtStart) << "the menu's first frames loaded the modifiers' types";
    EXPECT_EQ(typesLater, preloadedAtStart + extra);
}

// The loading screen lasts as long as the loading it covers: once every screen is preloaded, the next screen
// (the main menu for a returning player, the intro on a first start) is on its way within a few frames.
TEST(ProgramRun, TheLoadingScreenHoldsNothingBackOnceLoaded)
{
    for (bool introSeen : {true, false})
    {
        SCOPED_TRACE(introSeen ? "returning player" : "first start");
        ProgramRun run;
        StartFrames seen;
        run.Run(
            [&](int frame)
            {
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                if (introSeen && ProgramRun::TopScreenName() == "Loading" && profile != nullptr)
                {
                    profile->SetAcknowledged("INTRO", "FirstEntry", true);
                }
                Observe(frame, &seen);
                return seen.transitionPushed < 0 && frame < 3000;
            });
        ASSERT_GE(seen.screensPreloaded, 0);
        ASSERT_GE(seen.transitionPushed, 0);
        // The frame the loader's end is seen in, the profiles and ground effects of the next, the switch.
        EXPECT_LE(seen.transitionPushed - seen.screensPreloaded, 3);
    }
}
