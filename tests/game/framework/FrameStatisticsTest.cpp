// Frame statistics: the frame rate windows, the phase timing, the reset of the per-frame counters, the
// developer keys and what the overlay draws.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>

#include "FrameworkTestSupport.h"
#include "cv/Input.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameStatistics.h"

using namespace fwtest;

namespace
{
// The test clock in milliseconds. It and the two values below live outside the fixture because the
// hook lambdas capture nothing and could not reach fixture members.
uint32_t s_now = 0;
// Null stands for no screen on top.
const char* s_top = nullptr;
bool s_settingsOpen = false;

// Takes the place of the text drawing function and records position and formatted text, so tests
// can compare what the overlay would show.
float RecordText(cv_font_t*, const float* x, const float* y, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Call("Text " + Format(*x) + "," + Format(*y) + " " + text);
    return 0.0f;
}

class FrameStatisticsTest : public FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // These variables outlive a single test, so each test has to start them afresh.
        s_now = 1000;
        s_top = "Stage";
        s_settingsOpen = false;
        api.GetTime = [] { return s_now; };
        // Set after the base SetUp, so that the fixture's own preparation cannot replace these
        // entries.
        graphics.DrawText = RecordText;
        graphics.GetViewportSize = [](int* w, int* h)
        {
            *w = 800;
            *h = 600;
        };
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        screens.GetTopScreenName = [] { return s_top; };
        screens.IsScreenInStack = [](const char* name)
        { return s_settingsOpen && strcmp(name, "EngineSettings") == 0; };
        screens.PushScreen = [](const char* name, int depth)
        { Call(std::string("Push ") + name + " " + std::to_string(depth)); };
    }

    void TearDown() override
    {
        // Only a test that draws the overlay starts the core. It is shut down before the base
        // class takes its environment apart.
        if (GetEmberlineCore().IsInitialized())
        {
            GetEmberlineCore().Shutdown();
        }
        FrameworkFixture::TearDown();
    }

    // Moves the clock first and counts afterwards, so the step is the length of the frame being
    // counted.
    void CountAfter(FrameStatistics& statistics, uint32_t milliseconds)
    {
        s_now += milliseconds;
        statistics.CountFrame();
    }
};
} // namespace

TEST_F(FrameStatisticsTest, ARateIsPublishedOnlyAfterMoreThanTheWindow)
{
    // The rate is frames divided by gathered seconds with the fraction dropped: 4 / 0.351 = 11.4
    // gives 11, and 6 / 0.45 = 13.3 gives 13. Publishing sets the frame count back to 0; otherwise
    // the frames remain, as with three frames in 0.048 s.
    const struct
    {
        std::vector<uint32_t> steps;
        int32_t fps;
        int32_t framesLeft;
    } cases[] = {
        {{350}, 0, 1},                      // exactly 0.35 s: not yet
        {{351}, 2, 0},                      // one frame over 0.351 s: 2.85 -> 2
        {{100, 100, 100, 51}, 11, 0},       // four frames over 0.351 s
        {{16, 16, 16}, 0, 3},               // still gathering
        {{10, 10, 10, 10, 10, 400}, 13, 0}, // six frames over 0.45 s
    };
    for (const auto& c : cases)
    {
        FrameStatistics statistics;
        // The clock runs on from row to row, so without this the first step would not be measured
        // from the row's own start.
        statistics.ResetFrameCounters(); // the window starts now on the test's clock
        for (uint32_t step : c.steps)
        {
            CountAfter(statistics, step);
        }
        EXPECT_EQ(statistics.fps, c.fps) << c.steps.size();
        EXPECT_EQ(statistics.frames, c.framesLeft) << c.steps.size();
        if (c.framesLeft == 0)
        {
            EXPECT_FLOAT_EQ(statistics.windowSeconds, 0.0f);
        }
    }
}

TEST_F(FrameStatisticsTest, TheLastRateStaysUntilTheNextWindowCloses)
{
    FrameStatistics statistics;
    statistics.ResetFrameCounters();
    // After 17 frames 0.34 s are gathered, too little; the 18th brings 0.36 s and publishes 18 /
    // 0.36 = 50. The other 12 frames leave 0.24 s in the next window.
    for (int i = 0; i < 30; ++i)
    {
        CountAfter(statistics, 20);
    }
    EXPECT_EQ(statistics.fps, 50) << "18 frames in 0.36 s";
    EXPECT_EQ(statistics.frames, 12);
    // A reset starts the next stretch at the reset: the five seconds before it are not counted.
    s_now += 5000;
    // The reset moves the last time forward but keeps the open window with its 12 frames and 0.24
    // s. Had the pause counted, the next frame would have closed the window at 5.34 s with a rate
    // of 2.
    statistics.ResetFrameCounters();
    CountAfter(statistics, 100);
    EXPECT_EQ(statistics.fps, 50) << "0.34 s gathered";
    CountAfter(statistics, 20);
    // 0.24 + 0.1 + 0.02 s hold 12 + 2 frames, and 14 / 0.36 = 38.9 is cut to 38.
    EXPECT_EQ(statistics.fps, 38) << "14 frames in 0.36 s";
}

TEST_F(FrameStatisticsTest, PhasesAddUpUntilTheCountersAreReset)
{
    FrameStatistics statistics;
    statistics.BeginPhase(FRAME_PHASE_UPDATE);
    EXPECT_TRUE(statistics.phases[FRAME_PHASE_UPDATE].active);
    EXPECT_EQ(statistics.phases[FRAME_PHASE_UPDATE].start, 1000u);
    s_now += 7;
    statistics.EndPhase(FRAME_PHASE_UPDATE);
    // A second stretch of the same phase adds to the total, 7 + 5 = 12, while start and end
    // describe the latest stretch.
    statistics.BeginPhase(FRAME_PHASE_UPDATE);
    s_now += 5;
    statistics.EndPhase(FRAME_PHASE_UPDATE);
    statistics.BeginPhase(FRAME_PHASE_MOVE);
    s_now += 3;
    statistics.EndPhase(FRAME_PHASE_MOVE);
    // Phases outside the seven are ignored.
    statistics.BeginPhase(FRAME_PHASE_COUNT);
    statistics.EndPhase(-1);
    EXPECT_FALSE(statistics.phases[FRAME_PHASE_UPDATE].active);
    EXPECT_EQ(statistics.phases[FRAME_PHASE_UPDATE].total, 12u);
    EXPECT_EQ(statistics.phases[FRAME_PHASE_UPDATE].end, 1012u);
    EXPECT_EQ(statistics.phases[FRAME_PHASE_MOVE].total, 3u);

    statistics.AddToCounter(FRAME_COUNTER_RAY_CASTS, 4);
    statistics.AddToCounter(FRAME_COUNTER_RAY_CASTS, 2);
    // The count constant is one past the last counter, so this call must leave the array alone,
    // just as the phase calls above do.
    statistics.AddToCounter(FRAME_COUNTER_COUNT, 9);
    EXPECT_EQ(statistics.counters[FRAME_COUNTER_RAY_CASTS], 6);
    // Left open on purpose: the reset has to drop a running phase together with its 40 ms, not
    // only clear finished totals.
    statistics.BeginPhase(FRAME_PHASE_DRAW);
    s_now += 40;
    statistics.ResetFrameCounters();
    EXPECT_EQ(statistics.lastTime, s_now);
    for (const FramePhase& phase : statistics.phases)
    {
        EXPECT_EQ(phase.total, 0u);
        EXPECT_FALSE(phase.active);
        EXPECT_EQ(phase.start, 0u);
    }
    for (int32_t counter : statistics.counters)
    {
        EXPECT_EQ(counter, 0);
    }
}

TEST_F(FrameStatisticsTest, DeveloperKeysOpenTheSettingsOverTheStageAndToggleTheDetails)
{
    FrameStatistics statistics;
    // A push needs all four conditions at once: developer mode, the stage on top, settings not yet
    // in the stack and a closed console. Each later row breaks one of them, and the last one has
    // no top screen at all.
    const struct
    {
        bool developer;
        const char* top;
        bool open;
        bool console;
        int pushes;
    } cases[] = {
        {true, "Stage", false, false, 1},    {true, "Stage", true, false, 0},
        {true, "MainMenu", false, false, 0}, {false, "Stage", false, false, 0},
        {true, "Stage", false, true, 0},     {true, nullptr, false, false, 0},
    };
    for (const auto& c : cases)
    {
        Calls().clear();
        program->parameters.developer_mode = c.developer ? 1 : 0;
        program->parameters.console_open = c.console ? 1 : 0;
        s_top = c.top;
        // Read by the IsScreenInStack hook, which answers for EngineSettings alone.
        s_settingsOpen = c.open;
        statistics.OnKeyDown('O');
        EXPECT_EQ(CountCalls("Push EngineSettings 0"), c.pushes) << (c.top != nullptr ? c.top : "none");
    }
    program->parameters.console_open = 0;
    program->parameters.developer_mode = 1;
    statistics.OnKeyDown('p');
    EXPECT_TRUE(statistics.detailsShown);
    statistics.OnKeyDown('P');
    EXPECT_TRUE(statistics.detailsShown) << "the capital letter is another key";
    statistics.OnKeyDown('p');
    EXPECT_FALSE(statistics.detailsShown);
    program->parameters.developer_mode = 0;
    // The details are hidden at this point, so an accepted key would turn them on and fail the
    // check.
    statistics.OnKeyDown('p');
    EXPECT_FALSE(statistics.detailsShown);
}

TEST_F(FrameStatisticsTest, TheOverlayShowsTheRateOnlyWhenAskedAndAfterStart)
{
    FrameStatistics statistics;
    // Set by hand, so the overlay has a known rate to show without any frames being counted.
    statistics.fps = 58;
    statistics.DrawOverlay();
    EXPECT_EQ(CountCalls("Text"), 0) << "the core has not started";

    ASSERT_TRUE(GetEmberlineCore().Initialize());
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    settings.SetBoolean("show_fps", false);
    // Drops whatever the start of the core recorded, so that only the overlay's calls are judged.
    Calls().clear();
    statistics.DrawOverlay();
    EXPECT_EQ(CountCalls("Text"), 0) << "show_fps off and details hidden";

    settings.SetBoolean("show_fps", true);
    Calls().clear();
    statistics.DrawOverlay();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetFont editor/ui/fonts/small.qfn", "Text 4,2 58"}));

    // show_fps is still on here, so this flag has to win over the setting.
    statistics.stopAtLoadingScreen = true;
    Calls().clear();
    statistics.DrawOverlay();
    EXPECT_EQ(CountCalls("Text"), 0) << "stopped at the loading screen";
}

TEST_F(FrameStatisticsTest, TheHooksServeTheGlobalRecord)
{
    FrameStatistics_InstallHooks();
    EmberlineServiceHooks& services = GetEmberlineHooks().services;
    // Asserted rather than expected, because the hooks are called below and a null one would crash
    // the run.
    ASSERT_NE(services.InitializeFrameStatistics, nullptr);
    ASSERT_NE(services.CountFrame, nullptr);
    ASSERT_NE(services.DrawStatisticsOverlay, nullptr);
    ASSERT_NE(services.ResetFrameCounters, nullptr);
    ASSERT_NE(services.StatisticsKeyDown, nullptr);
    // This record is shared by the whole process and may carry values from elsewhere, so the
    // checks compare with the state found here instead of fixed numbers.
    FrameStatistics& global = GetFrameStatistics();
    global.AddToCounter(FRAME_COUNTER_CATCH_UP_UPDATES, 3);
    services.ResetFrameCounters();
    EXPECT_EQ(global.counters[FRAME_COUNTER_CATCH_UP_UPDATES], 0);
    int before = global.frames;
    services.CountFrame();
    // A counted frame either adds one or closes the window, which sets the count back to 0; which
    // of the two depends on what the shared record had gathered.
    EXPECT_TRUE(global.frames == before + 1 || global.frames == 0);
    bool shown = global.detailsShown;
    program->parameters.developer_mode = 1;
    cv_event_t event;
    memset(&event, 0, sizeof(event));
    event.type = CV_EVENT_KEY_DOWN;
    // The hook receives a whole event and has to take the key from this slot before the toggle can
    // work.
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, 'p');
    services.StatisticsKeyDown(&event);
    EXPECT_NE(global.detailsShown, shown);
    // The second press also puts the shared flag back as it was found, so later users of the
    // record are not affected.
    services.StatisticsKeyDown(&event);
    EXPECT_EQ(global.detailsShown, shown);
}
