// The shipped content starts a player's build: the main menu, the world map, the Unlocks and Quests screens
// and the survival HUD show no developer item, and no key opens the developer console. Started with
// --developer (or beside a developer.xml that says so) the same build shows them all again, and the console
// opens on the backquote key, never on a key the controls bind (Tab is Level up). Each build runs in a
// child process of its own, since the engine runs once per process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "UiWalk.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

using programtest::ProgramRun;

namespace
{
// What one run showed; -1 where the walk never got there.
struct Seen
{
    int developerMode = -1;
    int menuDeveloperText = -1;
    int menuEditors = -1;
    int menuCharacters = -1;
    int mapCompleteAll = -1;
    int unlockAll = -1;
    int addQuest = -1;
    // Unlike the 0 or 1 answers around it, this is a count of draws, so a player's build that
    // reaches the level leaves 0 here.
    int survivalDebugTexts = -1;
    int consoleOnBackquote = -1;
    int consoleOnTab = -1;
    int tabReachedTheGame = -1;
};

// Both statics exist because the HUD hook is a plain function pointer and cannot carry captured
// state. Walk resets the count when it installs the hook and reads it 60 frames later.
int s_debugTexts = 0;
// The drawer that was installed before, kept so that the count does not change what is on the
// screen and so that Walk can put it back.
void (*s_drawDeveloperText)(const char*, float, float) = nullptr;

// Counts the survival mode's debug lines on their way to the HUD, which still draws them.
void CountDeveloperText(const char* text, float x, float y)
{
    ++s_debugTexts;
    // The hook may have been null when it was taken over; the line is then counted but not drawn.
    if (s_drawDeveloperText != nullptr)
    {
        s_drawDeveloperText(text, x, y);
    }
}

// Looks for a component by name on the top screen and drops its position. The answer is an int so
// that 0 (not there) stays distinct from the -1 of a place never reached.
int Shown(const char* name)
{
    float x = 0.0f;
    float y = 0.0f;
    return ProgramRun::FindTopComp(name, &x, &y) ? 1 : 0;
}

// Walks the places where a developer build shows its items, as a returning player reaches them.
void Walk(const std::vector<std::string>& args, Seen* seen)
{
    ProgramRun run(args);
    enum Step
    {
        kMenu,
        kConsole,
        kToMap,
        kMap,
        kUnlocks,
        kQuests,
        kSurvival,
        kDone
    };
    // The run calls the lambda once a frame, so the walk is a state machine whose progress lives
    // in these locals and outlasts each call.
    Step step = kMenu;
    bool prepared = false;
    // Frames in a row that the top screen has been at rest. Steps that change the screen set it
    // back to 0, so the next step waits for ten quiet frames again.
    int rest = 0;
    // The frame the current step counts from; the survival step uses 0 for "hook not installed
    // yet".
    int at = 0;
    programtest::HeldClick click;
    run.Run(
        [&](int frame)
        {
            std::vector<std::string> stack = programtest::ScreenStack();
            const std::string top = stack.empty() ? "" : stack[0];
            if (!prepared && top == "MainMenu" && ProfileManager::Get().GetActiveProfile() != nullptr)
            {
                // A returning player: the intro seen and the first level won, so Play opens the map.
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                profile->SetAcknowledged("INTRO", "FirstEntry", true);
                profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
                prepared = true;
            }
            // Escape goes out on every 30th frame only; on the frames between, the code below runs
            // as usual and the menu step waits until the top is MainMenu.
            if ((top == "Intro" || top == "QuillonGameIntro") && frame % 30 == 0)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                return true;
            }
            // A click is spread over several frames; while it is in progress no step may act.
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            // One frame not at rest starts the count again. Once it has reached ten, a step that
            // leaves it alone goes on the very next frame, which the console step needs because it
            // compares exact frame numbers.
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (rest < 10)
            {
                // Gives up at frame 20000, before the run's own limit of 24000. Fields not filled
                // by then keep their -1 and fail the test's comparisons.
                return frame < 20000;
            }
            // Closes the top screen with Escape and makes the next step wait for a new rest. The
            // map step names itself as next, so it looks again at whatever lies below.
            auto leave = [&](Step next)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                rest = 0;
                step = next;
            };
            switch (step)
            {
            case kMenu:
                // The profile must have been prepared before the walk goes on, or Play would not
                // lead to the world map.
                if (top != "MainMenu" || !prepared)
                {
                    return frame < 20000;
                }
                seen->developerMode = Framework_IsDeveloperMode() ? 1 : 0;
                seen->menuDeveloperText = Shown("developer_text");
                seen->menuEditors = Shown("Editors");
                seen->menuCharacters = Shown("Qrv");
                // The console's key, then the controls' Level up key.
                run.KeyDown(SDLK_BACKQUOTE);
                // A real keyboard sends both a key press and a text event for a character key, so
                // both are sent here.
                run.Text("`");
                run.KeyUp(SDLK_BACKQUOTE);
                at = frame;
                step = kConsole;
                return true;
            case kConsole:
            {
                cv_console_t* console = CVI_GetConsole();
                // Each stage has its own frame, so that the program can handle the input in
                // between. With the backquote pressed at frame 100, the console is read at 101,
                // Tab goes down at 102 and its effect is read at 103.
                if (frame == at + 1)
                {
                    seen->consoleOnBackquote = console->open;
                    // An open console is closed again before Tab is tried, so that the Tab check
                    // starts with the console shut in both builds.
                    if (console->open)
                    {
                        run.KeyDown(SDLK_BACKQUOTE);
                        run.KeyUp(SDLK_BACKQUOTE);
                    }
                    return true;
                }
                if (frame == at + 2)
                {
                    run.KeyDown(SDLK_TAB);
                    return true;
                }
                if (frame == at + 3)
                {
                    seen->consoleOnTab = console->open;
                    // 9 is SDL's key code for Tab. The state is read while the key is still held,
                    // so the release has to come after this line.
                    seen->tabReachedTheGame = (CV_Core_GetKeyState(9) & CV_KEY_DOWN) != 0 ? 1 : 0;
                    run.KeyUp(SDLK_TAB);
                    step = kToMap;
                }
                return true;
            }
            case kToMap:
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top == "MainMenu" && programtest::ControlCentre("Play", &x, &y))
                {
                    // Only starts the click; the check at the top of the lambda carries it on over
                    // the next frames, while the step already waits for the map.
                    click.Begin(run, x, y, frame);
                    step = kMap;
                }
                return frame < 20000;
            }
            case kMap:
                // The map's first visit may open a note or the collection over it.
                if (top == "DifficultyInfo" || top == "SurvivalNote" || top == "PopupMessage" ||
                    top == "Collection")
                {
                    leave(kMap);
                    return true;
                }
                if (top != "WorldMap")
                {
                    return frame < 20000;
                }
                seen->mapCompleteAll = Shown("cheat");
                // The screen is pushed directly instead of being reached by clicks, and popped
                // once it has been read, so that the next one is opened from the map too.
                GetScreenManager().PushScreenByName("Unlocks", 0);
                rest = 0;
                step = kUnlocks;
                return true;
            case kUnlocks:
                if (top != "Unlocks")
                {
                    return frame < 20000;
                }
                seen->unlockAll = Shown("unlocks_all");
                GetScreenManager().PopScreen(GetScreenManager().GetTopScreen(), true);
                GetScreenManager().PushScreenByName("Quests", 0);
                rest = 0;
                step = kQuests;
                return true;
            case kQuests:
                if (top != "Quests")
                {
                    return frame < 20000;
                }
                seen->addQuest = Shown("developer_add_quest");
                GetScreenManager().PopScreen(GetScreenManager().GetTopScreen(), true);
                MetaGame::Get().PlaySurvival();
                rest = 0;
                // The console step left a frame number here; without the reset the survival step
                // would take its hook for installed and never count a line.
                at = 0;
                step = kSurvival;
                return true;
            case kSurvival:
            {
                if (ProgramRun::Hero() == nullptr || !ProgramRun::IsScreenInStack("Stage"))
                {
                    return frame < 20000;
                }
                // A reference to the director's own hooks, so the assignments below take effect in
                // the running game.
                DirectorHudHooks& hud = GameDirector::Get().HudHooks();
                if (at == 0)
                {
                    // The old drawer has to be saved before the hook is replaced; in the other
                    // order CountDeveloperText would be saved as its own drawer and call itself
                    // without end.
                    s_drawDeveloperText = hud.DrawDeveloperText;
                    hud.DrawDeveloperText = CountDeveloperText;
                    s_debugTexts = 0;
                    at = frame;
                    return true;
                }
                if (frame < at + 60)
                {
                    return true;
                }
                seen->survivalDebugTexts = s_debugTexts;
                hud.DrawDeveloperText = s_drawDeveloperText;
                step = kDone;
                return false;
            }
            case kDone:
                return false;
            }
            return false;
        },
        24000);
}

struct Build
{
    const char* name;
    std::vector<std::string> args;
    // What the test expects of the build; only args reaches the program.
    bool developer;
};
} // namespace

TEST(ProgramPlayerBuild, OnlyADeveloperBuildShowsTheDeveloperItemsAndTheConsole)
{
    const std::vector<Build> builds = {{"the shipped build", {}, false},
                                       {"--developer", {"--developer"}, true}};
    std::vector<Seen> seen;
    std::vector<bool> ok;
    // What a child writes to its own memory is lost with it; the result comes back through out
    // alone.
    programtest::RunInChildren<Seen>(
        (int)builds.size(), [&](int i, Seen* out) { Walk(builds[(size_t)i].args, out); }, &seen, &ok);
    for (size_t i = 0; i < builds.size(); ++i)
    {
        const Build& build = builds[i];
        const Seen& s = seen[i];
        // The 0 or 1 fields are compared with this value, so a -1 fails for both builds: a place
        // never reached cannot pass for one that shows no developer item.
        const int on = build.developer ? 1 : 0;
        ASSERT_TRUE(ok[i]) << build.name << ": the run ended before it gave its result";
        EXPECT_EQ(s.developerMode, on) << build.name;
        EXPECT_EQ(s.menuDeveloperText, on) << build.name << ": the main menu's \"Developer mode\"";
        EXPECT_EQ(s.menuEditors, on) << build.name << ": the main menu's Editors";
        EXPECT_EQ(s.menuCharacters, on) << build.name << ": the main menu's Characters";
        EXPECT_EQ(s.mapCompleteAll, on) << build.name << ": the world map's Complete all";
        EXPECT_EQ(s.unlockAll, on) << build.name << ": the Unlocks screen's Unlock all";
        EXPECT_EQ(s.addQuest, on) << build.name << ": the Quests screen's Add a quest";
        // Needed before the next check, where -1 > 0 is false and would match the shipped build's
        // expectation.
        ASSERT_GE(s.survivalDebugTexts, 0) << build.name << ": no survival level was reached";
        EXPECT_EQ(s.survivalDebugTexts > 0, build.developer)
            << build.name << ": the survival HUD's debug text, drawn " << s.survivalDebugTexts << " times";
        EXPECT_EQ(s.consoleOnBackquote, on) << build.name << ": the console on the backquote key";
        // Expected to be 0 in both builds, since the developer's console must not open on Tab
        // either.
        EXPECT_EQ(s.consoleOnTab, 0) << build.name << ": Tab (Level up) opened the console";
        EXPECT_EQ(s.tabReachedTheGame, 1) << build.name << ": Tab did not reach the game";
    }
}

// A developer.xml beside prog.xml is a developer's personal switch: its DEVELOPER node turns developer mode on
// for a copy of the content without any command-line option.
TEST(ProgramPlayerBuild, ADeveloperXmlBesideProgXmlTurnsDeveloperModeOn)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's name over the X's, so this must be a writable array; made points
    // into it.
    char pattern[] = "/tmp/emberline-devxml-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    // The test works on a copy of the content, so the developer.xml it writes never lands in the
    // real assets folder.
    const fs::path content = fs::path(made) / "assets";
    std::error_code error;
    fs::copy(CV_ASSETS_DIR, content, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child starts.
    std::ofstream(content / "developer.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"PARAMETERS\">\n"
           "\t\t<node id=\"DEVELOPER\" developer_mode=\"true\" logging=\"true\" console=\"true\" "
           "console_toggle_key=\"BACKQUOTE\" />\n\t</array>\n</root>\n";
    struct Result
    {
        int developer = -1;
        int editors = -1;
    } result;
    bool ok = programtest::RunInChild<Result>(
        [&](Result* out)
        {
            // No --developer here: the file in the copied content is the only thing that asks for
            // developer mode.
            ProgramRun run({"--res", content.string()});
            int rest = 0;
            run.Run(
                [&](int frame)
                {
                    const std::string top = ProgramRun::TopScreenName();
                    if ((top == "Intro" || top == "QuillonGameIntro") && frame % 30 == 0)
                    {
                        run.KeyDown(SDLK_ESCAPE);
                        run.KeyUp(SDLK_ESCAPE);
                    }
                    // Counts only while the main menu is on top, so the Editors button is not
                    // looked for during the intro.
                    rest = top == "MainMenu" && programtest::TopAtRest() ? rest + 1 : 0;
                    if (rest < 10)
                    {
                        return true;
                    }
                    out->developer = Framework_IsDeveloperMode() ? 1 : 0;
                    out->editors = Shown("Editors");
                    return false;
                },
                6000);
        },
        &result);
    // The folder is removed before the result is asserted, because a failing ASSERT leaves the
    // test at once.
    fs::remove_all(made);
    ASSERT_TRUE(ok) << "the run ended before it gave its result";
    EXPECT_EQ(result.developer, 1);
    EXPECT_EQ(result.editors, 1) << "the main menu's Editors";
}

// A developer.xml that cannot be read leaves a player's build, and says so: stderr at once and the log once it
// is open name the file and what is wrong with it.
TEST(ProgramPlayerBuild, ADamagedDeveloperXmlIsNamedOnStderrAndInTheLog)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/emberline-devxml-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path content = fs::path(made) / "assets";
    std::error_code error;
    fs::copy(CV_ASSETS_DIR, content, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    // The DEVELOPER node lacks its closing '>'.
    std::ofstream(content / "developer.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"PARAMETERS\">\n"
           "\t\t<node id=\"DEVELOPER\" developer_mode=\"true\" \n\t</array>\n</root>\n";
    // Beside the content folder, not in it, so the program's content holds nothing but the damaged
    // file in addition.
    const fs::path said = fs::path(made) / "stderr.txt";
    struct Result
    {
        int developer = -1;
        int logged = -1;
    } result;
    // Stops at the opening bracket, so the details the parser gives after it are not part of the
    // comparison.
    const std::string notice = "developer.xml in the content folder '" + content.string() +
                               "' was not read: it is not a valid XML database (Parsing error (";
    bool ok = programtest::RunInChild<Result>(
        [&](Result* out)
        {
            // Redirected before the program starts, since the notice is expected at once. This
            // happens in the child, so the test's own stderr is untouched.
            if (freopen(said.c_str(), "w", stderr) == nullptr)
            {
                return;
            }
            ProgramRun run({"--res", content.string()});
            run.Run([&](int frame) { return frame < 30; }, 30);
            out->developer = Framework_IsDeveloperMode() ? 1 : 0;
            // The count has to start from 0; added to the initial -1, one matching line would give
            // 0.
            out->logged = 0;
            for (const std::string& line : run.LogLines())
            {
                // Adds 1 for each line that has the notice directly after the warning tag; the
                // test expects exactly one such line.
                out->logged += line.find("[WARNING] " + notice) != std::string::npos;
            }
        },
        &result);
    std::ifstream file(said);
    // The extra brackets around the first iterator keep this from being parsed as a function
    // declaration. The text is read before the folder that holds the file is removed.
    const std::string stderrText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fs::remove_all(made);
    ASSERT_TRUE(ok) << "the run ended before it gave its result";
    EXPECT_EQ(result.developer, 0);
    EXPECT_EQ(result.logged, 1);
    EXPECT_NE(stderrText.find(notice), std::string::npos) << stderrText;
}
