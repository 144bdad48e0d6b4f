// The loading screen: its loader thread runs the start-up steps in order, the screen waits for them before it
// goes on, a failing step stops the loading with a report, and a quit ends the loader between two screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "../framework/ScreenTestSupport.h"
#include "cv/Features.h"
#include "framework/FrameworkHooks.h"
#include "screens/menus/ScreenLoading.h"

using namespace sctest;

namespace
{
// Runs the loading screen with its start-up steps replaced by stubs that write their names to a
// list, so a test can compare what ran and in which order. The steps may run on the loader's
// thread while the test reads, so the list is locked and the values that steer a running loader
// are atomic. SetUp resets these values, Push starts the loading, and RunUntil drives frames until
// a given step appears. TearDown asks for a quit and waits for the loader before it destroys what
// the loader uses.
std::mutex s_lock;
std::vector<std::string> s_steps;
// Preloads still to come. The call that brings it to 0 reports that all are done, so 3 gives
// exactly three "preload" steps.
std::atomic<int> s_screensLeft{0};
// While false, the preload step waits, which holds the loader at a known point.
std::atomic<bool> s_gate{true};
std::atomic<bool> s_quit{false};
std::atomic<bool> s_initOk{true};
std::atomic<int> s_preloads{0};
// Plain flags: the tests set the intro and account ones before Push starts the loader, so no
// thread reads them during the change.
bool s_introSeen = true;
bool s_accountsOn = false;
bool s_interactionAllowed = false;
bool s_switchFades = false;

void Step(const std::string& text)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_steps.push_back(text);
}

// Returns a copy taken under the lock, so a test can walk the list while the loader adds to it.
std::vector<std::string> Steps()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_steps;
}

class ScreenLoadingTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
        s_steps.clear();
        s_screensLeft = 3;
        s_gate = true;
        s_quit = false;
        s_initOk = true;
        s_preloads = 0;
        s_introSeen = true;
        s_switchFades = false;
        screen = ScreenLoading_Register();
        // Marked as preloaded so that the push doesn't run Preload; the tests that need it call it
        // themselves.
        screen->preloaded = true;
        ScreenLoadingSteps& steps = ScreenLoading_Steps();
        steps.createListener = [] { Step("listener"); };
        steps.initializeFramework = []
        {
            // Logged before the result is given, so a failing start still shows up as
            // "initialize".
            Step("initialize");
            return s_initOk.load();
        };
        steps.loadEngineAssets = [] { Step("assets"); };
        steps.preloadOneScreen = []
        {
            // The quit is checked too, or a loader held at the gate could not end and TearDown
            // would wait in vain.
            while (!s_gate && !s_quit)
            {
                CV_Threading_SleepMilliseconds(1);
            }
            ++s_preloads;
            Step("preload");
            bool done = --s_screensLeft <= 0;
            // No real screen is preloaded here, so the stub sets the manager's flag itself,
            // together with its result.
            GetScreenManager().allScreensPreloaded = done;
            return done;
        };
        steps.isQuitting = [] { return s_quit.load(); };
        steps.createGroundEffects = [] { Step("ground effects"); };
        steps.profilesReady = [](bool reload) { Step(reload ? "profiles reloaded" : "profiles ready"); };
        steps.isIntroSeen = [] { return s_introSeen; };
        // Only logs the call; s_introSeen stays as the test set it.
        steps.markIntroSeen = [] { Step("intro seen"); };
        steps.switchScreen = [](const char* names, bool fade)
        {
            Step(std::string("switch ") + names);
            s_switchFades = fade;
        };
        steps.resendAchievements = [] { Step("achievements resent"); };
        s_accountsOn = false;
        s_interactionAllowed = false;
        EmberlineServiceHooks& services = GetEmberlineHooks().services;
        services.IsAccountManagementOn = [] { return s_accountsOn; };
        services.IsAccountInteractionAllowed = [] { return s_interactionAllowed; };
        services.PairAccountGamepad = [](int gamepad) { Step("pair " + std::to_string(gamepad)); };
    }

    // The push already runs a first update: features go in before it.
    void Push(const char* features = nullptr)
    {
        // Replaces the whole list, and null clears it. A test that set a feature earlier must pass
        // it again here.
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, features);
        Manager().PushScreen(screen, 0);
    }

    void TearDown() override
    {
        // Ends a loader that still has screens to go or is held at the gate. It must stop before
        // the screen and the steps' hooks go away under it.
        s_quit = true;
        EXPECT_TRUE(screen->WaitForLoader(5000));
        // Reset first, so the manager isn't left holding a screen that has been destroyed.
        GetScreenManager().ResetState();
        ScreenLoading_Destroy();
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, nullptr);
        EmberlineServiceHooks& services = GetEmberlineHooks().services;
        services.IsAccountManagementOn = nullptr;
        services.IsAccountInteractionAllowed = nullptr;
        services.PairAccountGamepad = nullptr;
        ScreenFixture::TearDown();
    }

    // Frames until the text is among the steps (or the frames run out).
    bool RunUntil(const std::string& text, float dt, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // Updates before it looks, so at least one frame runs even if the text is already in
            // the list. With dt 0.25, 400 frames stand for up to 100 seconds of screen time.
            screen->Update(dt);
            for (const std::string& step : Steps())
            {
                if (step == text)
                {
                    return true;
                }
            }
        }
        return false;
    }

    int CountOf(const std::string& text)
    {
        std::vector<std::string> steps = Steps();
        return (int)std::count(steps.begin(), steps.end(), text);
    }

    static cv_event_t KeyUp(int32_t key)
    {
        cv_event_t up = {};
        up.type = CV_EVENT_KEY_UP;
        CV_EventSet<int32_t>(&up, CV_EVENT_AT_KEY_INDEX, key);
        return up;
    }

    // An event of type 43 with its kind in the payload at offset 8. The tests use kind 1 for a
    // completed sign-in and kind 2 for an undone pairing.
    static cv_event_t AccountEvent(int32_t kind)
    {
        cv_event_t event = {};
        event.type = 43;
        CV_EventSet<int32_t>(&event, 8, kind);
        return event;
    }

    ScreenLoading* screen = nullptr;
};
} // namespace

TEST_F(ScreenLoadingTest, TheLoaderStartsTheFrameworkThenPreloadsEveryScreenAndTheGameGoesOn)
{
    Push();
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 400));
    EXPECT_TRUE(screen->loaderStarted);
    EXPECT_TRUE(screen->WaitForLoader(1000));
    EXPECT_FALSE(screen->HasLoaderFailed());
    std::vector<std::string> expected = {"listener", "initialize", "assets",         "preload",
                                         "preload",  "preload",    "profiles ready", "ground effects"};
    std::vector<std::string> steps = Steps();
    // Eight expected steps and at least one more, the switch, which RunUntil has already seen.
    ASSERT_GE(steps.size(), expected.size() + 1);
    // Only the beginning is compared, since the steps after the ground effects aren't this test's
    // subject.
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + (long)expected.size()), expected);
    EXPECT_TRUE(screen->profilesLoaded);
}

TEST_F(ScreenLoadingTest, TheScreenWaitsUntilTheLoaderIsDone)
{
    s_gate = false;
    Push();
    for (int i = 0; i < 20; ++i)
    {
        screen->Update(1.0f);
    }
    // Hours of frames, but the loader is held: no profiles, no ground effects, no switch.
    EXPECT_TRUE(screen->IsLoaderRunning());
    EXPECT_FALSE(screen->proceed);
    // Twenty updates of one second have passed, yet the timer is still 0: it doesn't count while
    // the loader runs.
    EXPECT_EQ(screen->timer, 0.0f);
    for (const std::string& step : Steps())
    {
        // rfind from position 0 returns 0 only when the text starts with "switch", so a switch to
        // any screen is caught.
        EXPECT_NE(step.rfind("switch", 0), 0u) << step;
        EXPECT_NE(step, "profiles ready");
    }
    // Input before the end is not the base's to handle.
    cv_event_t down = {};
    down.type = CV_EVENT_KEY_DOWN;
    // Named with its class to get past the screen's own override, which takes every event and
    // would hide the base's answer.
    EXPECT_FALSE(screen->ScreenLoadingBase::OnInputEvent(&down));
    EXPECT_FALSE(screen->ScreenLoadingBase::OnClick(nullptr));

    // Opening the gate is all it takes to go on, which shows that the loader was what held the
    // screen.
    s_gate = true;
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 400));
}

TEST_F(ScreenLoadingTest, NextScreenByQuickPlayAndFirstStart)
{
    struct Case
    {
        bool introSeen;
        bool quickPlay;
        bool introScreen;
        const char* next;
        bool marksIntro;
        // Only the intro is reached through a fade to black; the menus follow the loading screen at once.
        bool fades;
    } cases[] = {{true, false, true, "switch MainMenu", false, false},
                 {true, true, true, "switch WorldMap", false, false},
                 {false, true, true, "switch QuillonGameIntro", true, true},
                 // A build without the intro screen goes on at once and keeps the intro for later.
                 {false, false, false, "switch MainMenu", false, false},
                 {false, true, false, "switch WorldMap", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.next);
        // Each case needs a new screen and loader, so the fixture is taken down and set up again
        // inside the test. The last SetUp is matched by the TearDown that the test framework runs.
        TearDown();
        SetUp();
        // The intro counts as part of the build when a screen of this name exists; otherwise the
        // pointer stays null.
        std::unique_ptr<LogScreen> intro(c.introScreen ? new LogScreen("QuillonGameIntro", false) : nullptr);
        s_introSeen = c.introSeen;
        if (c.quickPlay)
        {
            // Sent before the push, because the push already runs a first update.
            Manager().SendScreenMessage(screen, "QuickPlay", "");
        }
        Push();
        ASSERT_TRUE(RunUntil(c.next, 0.25f, 400));
        std::vector<std::string> steps = Steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "intro seen"), c.marksIntro ? 1 : 0);
        // Quick play is used up by the world map; the intro keeps it.
        EXPECT_EQ(screen->quickPlay, c.quickPlay && c.marksIntro);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "switch QuillonGameIntro"), c.marksIntro ? 1 : 0);
        EXPECT_EQ(s_switchFades, c.fades);
    }
}

TEST_F(ScreenLoadingTest, AFailingFrameworkStartIsReportedAndNothingIsPreloaded)
{
    s_initOk = false;
    Push();
    for (int i = 0; i < 10; ++i)
    {
        screen->Update(0.5f);
    }
    // No quit was asked for, so the loader has to end by itself after the failure.
    ASSERT_TRUE(screen->WaitForLoader(2000));
    EXPECT_TRUE(screen->HasLoaderFailed());
    EXPECT_EQ(s_preloads.load(), 0);
    // More frames after the loader has ended, so the screen has had time to notice and still must
    // not go on.
    for (int i = 0; i < 10; ++i)
    {
        screen->Update(0.5f);
    }
    EXPECT_FALSE(screen->proceed);
    std::vector<std::string> steps = Steps();
    // Compares the whole list: no assets, no preload and no switch after the failed start.
    EXPECT_EQ(steps, (std::vector<std::string>{"listener", "initialize"}));
}

TEST_F(ScreenLoadingTest, AQuitWhileLoadingEndsTheLoaderBetweenTwoScreens)
{
    // Far more screens than could be preloaded in the test, so only the quit can end the loader.
    s_screensLeft = 1000000;
    Push();
    screen->Update(0.1f);
    ASSERT_TRUE(screen->IsLoaderRunning());
    // Waits for two preloads, so the quit arrives in the middle of the work and not before it
    // starts.
    while (s_preloads.load() < 2)
    {
        CV_Threading_SleepMilliseconds(1);
    }
    s_quit = true;
    ASSERT_TRUE(screen->WaitForLoader(5000));
    int preloads = s_preloads.load();
    // A loader still running would add to the count during this pause.
    CV_Threading_SleepMilliseconds(20);
    EXPECT_EQ(s_preloads.load(), preloads);
    EXPECT_LT(preloads, 1000000);
    // Leaving the screen (the shutdown pops it) does not wait on a finished loader.
    screen->OnLeave();
    EXPECT_FALSE(screen->IsLoaderRunning());
}

TEST_F(ScreenLoadingTest, WithoutMultithreadedLoadingOneScreenIsPreloadedPerFrame)
{
    // The push runs the first frame: the framework starts and the first screen is preloaded.
    Push("NO_MULTITHREADED_LOADING");
    EXPECT_FALSE(screen->IsLoaderRunning());
    // Without a thread the steps have run inside Push, so the list can be compared at once and in
    // full.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"listener", "initialize", "assets", "preload"}));
    screen->Update(0.1f);
    // One more frame, one more screen: the second of three.
    EXPECT_EQ(s_preloads.load(), 2);
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 20));
}

TEST_F(ScreenLoadingTest, StopAtLoadingScreenStartsNoLoader)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "STOP_AT_LOADING_SCREEN");
    // Called directly, since SetUp marks the screen as preloaded and the push would skip it.
    screen->Preload();
    EXPECT_TRUE(screen->stopped);
    Push("STOP_AT_LOADING_SCREEN");
    for (int i = 0; i < 5; ++i)
    {
        screen->Update(0.5f);
    }
    EXPECT_FALSE(screen->loaderStarted);
    // Not even "listener" was logged, so the stop comes before the first step.
    EXPECT_TRUE(Steps().empty());
}

TEST_F(ScreenLoadingTest, WithoutAUIFileTheScreenStillPreloadsAndRuns)
{
    // The test data holds no UI file for the screen: reported, not fatal.
    EXPECT_TRUE(screen->Preload());
    Push();
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 400));
    // Has no result to check; drawing just has to get through without a UI.
    screen->Draw();
}

TEST_F(ScreenLoadingTest, AfterLoadingAKeyUpOfStartOrAOnAnyGamepadPairs)
{
    Push();
    // Small steps of 0.01 keep the screen's clock close to the moment the profiles are ready,
    // before it moves on to the next screen.
    ASSERT_TRUE(RunUntil("profiles ready", 0.01f, 400));
    // The codes of one gamepad lie 64 above those of the one before: 820, 884, 948 and 1012 are
    // one button on four gamepads, and 826 to 1018 the other. 821 is a different button, and 1076
    // = 820 + 4 * 64 would be a fifth gamepad.
    const struct
    {
        int key;
        bool pairs;
    } cases[] = {{820, true}, {826, true},  {884, true},  {890, true},  {948, true},
                 {954, true}, {1012, true}, {1018, true}, {821, false}, {1076, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Cleared for each case, or a pairing from the case before would make the next one look
        // paired.
        screen->paired = false;
        cv_event_t up = KeyUp(c.key);
        EXPECT_EQ(screen->ScreenLoadingBase::OnInputEvent(&up), c.pairs);
        EXPECT_EQ(screen->paired, c.pairs);
        // The screen itself takes every event.
        EXPECT_TRUE(screen->OnInputEvent(&up));
    }
    // A press while held by STOP_AT_LOADING_SCREEN lets the screen go on.
    screen->stopped = true;
    cv_event_t down = {};
    down.type = CV_EVENT_KEY_DOWN;
    EXPECT_TRUE(screen->ScreenLoadingBase::OnInputEvent(&down));
    EXPECT_FALSE(screen->stopped);
}

TEST_F(ScreenLoadingTest, TheMainMenuButtonSwitchesAndEveryClickIsTaken)
{
    ScreenManager_Services().switchScreens = [](const char* names) { Note(std::string("manager ") + names); };
    Push();
    UIComp button;
    button.name.Assign("MainMenu");
    EXPECT_TRUE(screen->OnClick(&button));
    EXPECT_EQ(Count("manager MainMenu"), 1);
    UIComp other;
    // Differs only in case: the click is taken, but the name doesn't match, so the count of
    // switches stays at 1.
    other.name.Assign("mainmenu");
    EXPECT_TRUE(screen->OnClick(&other));
    EXPECT_TRUE(screen->OnClick(nullptr));
    EXPECT_EQ(Count("manager MainMenu"), 1);
}

TEST_F(ScreenLoadingTest, WithAccountInteractionThePlayerPairsAndTheSignInLetsTheGameGoOn)
{
    s_accountsOn = true;
    s_interactionAllowed = true;
    Push();
    EXPECT_TRUE(screen->waitForPress);
    // Preloaded and seconds later: nothing goes on before a player pairs a gamepad and signs in.
    EXPECT_FALSE(RunUntil("profiles reloaded", 0.25f, 60));
    EXPECT_FALSE(screen->proceed);
    EXPECT_EQ(CountOf("pair 0"), 0);

    // 890 = 826 + 64, a button of the second gamepad, so the pairing names gamepad 1 and not 0.
    cv_event_t up = KeyUp(890);
    EXPECT_TRUE(screen->ScreenLoadingBase::OnInputEvent(&up));
    EXPECT_EQ(CountOf("pair 1"), 1);
    EXPECT_TRUE(screen->paired);

    cv_event_t signedIn = AccountEvent(1);
    // The base acts on the sign-in but returns false, so the result doesn't tell whether an
    // account event had an effect.
    EXPECT_FALSE(screen->ScreenLoadingBase::OnInputEvent(&signedIn));
    EXPECT_TRUE(screen->proceed);
    // Account management reloads the profiles and sends the achievements again.
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 20));
    EXPECT_EQ(CountOf("profiles reloaded"), 1);
    EXPECT_EQ(CountOf("achievements resent"), 1);
}

TEST_F(ScreenLoadingTest, WithoutAccountInteractionTheFirstGamepadIsPairedAfterASecond)
{
    s_accountsOn = true;
    Push();
    EXPECT_FALSE(screen->waitForPress);
    ASSERT_TRUE(RunUntil("pair 0", 0.25f, 400));
    EXPECT_GE(screen->timer, 1.0f);
    EXPECT_TRUE(screen->paired);
    // Pairing alone doesn't let the game go on; it takes the account event that follows.
    EXPECT_FALSE(screen->proceed);
    // An undone pairing goes on all the same where no one may be asked; a click pairs once more.
    cv_event_t undone = AccountEvent(2);
    EXPECT_FALSE(screen->ScreenLoadingBase::OnInputEvent(&undone));
    EXPECT_FALSE(screen->paired);
    EXPECT_TRUE(screen->proceed);
    EXPECT_TRUE(screen->ScreenLoadingBase::OnClick(nullptr));
    // One pairing came from the timer and one from the click.
    EXPECT_EQ(CountOf("pair 0"), 2);
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 20));
    EXPECT_EQ(CountOf("profiles reloaded"), 1);
}

TEST_F(ScreenLoadingTest, WithoutAccountManagementNothingIsPairedOrResent)
{
    // The interaction flag alone means nothing while account management is off.
    s_interactionAllowed = true;
    Push();
    EXPECT_FALSE(screen->waitForPress);
    ASSERT_TRUE(RunUntil("switch MainMenu", 0.25f, 400));
    cv_event_t up = KeyUp(826);
    screen->paired = false;
    // The key is still taken, but the checks below show that no gamepad was paired with an
    // account.
    EXPECT_TRUE(screen->ScreenLoadingBase::OnInputEvent(&up));
    EXPECT_EQ(CountOf("pair 0"), 0);
    EXPECT_EQ(CountOf("achievements resent"), 0);
    // Logged as "ready" and not "reloaded": the profiles are loaded again only under account
    // management.
    EXPECT_EQ(CountOf("profiles ready"), 1);
}
