// The engine frame: time-step clamps, Init once, Update only with a positive step, event dispatch before
// Update, pausing modules, the stack-balance reports and the frame transform.
#include "../HostTestSupport.h"

using cvtest::HostFixture;
using cvtest::Record;

namespace
{
// Indexed by the value put into drawPushes, so the order must match the stacks that the recording
// program's Draw pushes.
const char* const kStackReports[4] = {
    "cv_program_t::Draw() has made too many world transform pushes.",
    "cv_program_t::Draw() has made too many view transform pushes.",
    "cv_program_t::Draw() has made too many projection transform pushes.",
    "cv_program_t::Draw() has made too many render target pushes.",
};
} // namespace

// frame_step is both input and output here: each case writes a raw step, runs the clamp and reads
// the result from the same field.
TEST_F(HostFixture, TimeStepClamps)
{
    const struct
    {
        float given;
        bool reset;
        float expected;
    } cases[] = {
        {0.25f, false, 0.030303031f},                         // a stall counts as one frame at 33 Hz
        {0.2f, false, 0.2f},                                  // the limit itself stays
        {0.016f, false, 0.016f},      {-0.5f, false, 0.001f}, // a step backwards becomes a tiny one
        {0.1f, true, 0.0f},                                   // the reset flag makes the next step 0, once
    };
    for (const auto& c : cases)
    {
        g_cvRun.frame_step = c.given;
        // The reset wins over an otherwise valid step of 0.1. The check after the call shows that
        // the flag is used up, so only one frame is affected.
        g_cvRun.reset_step = c.reset ? 1 : 0;
        CVI_DetermineFrameTimeDelta();
        EXPECT_FLOAT_EQ(g_cvRun.frame_step, c.expected) << c.given;
        EXPECT_EQ(g_cvRun.reset_step, 0);
    }
    // Reported only in developer mode.
    EXPECT_EQ(CountLines("time delta is negative"), 0);
    g_cvState.developer_mode = 1;
    g_cvRun.frame_step = -0.5f;
    CVI_DetermineFrameTimeDelta();
    EXPECT_EQ(CountLines("CVI_DetermineFrameTimeDelta(): time delta is negative (-0.5)"), 1);
}

TEST_F(HostFixture, EngineMeasuredStepWaitsForTheFrameTimeLimit)
{
    g_cvRun.platform_supplies_step = 0;
    // The limit is in milliseconds, so the second call must not return before 0.003 s have passed.
    // Only a lower bound is checked, as a busy machine may take longer.
    program->parameters.frame_time_limit = 3;
    CVI_DetermineFrameTimeDelta(); // the first call starts the clock
    CVI_DetermineFrameTimeDelta();
    EXPECT_GE(g_cvRun.frame_step, 0.003f);
}

// Three frames: a normal one, one with a zero step and one whose 0.5 s step is cut to 1/33 s.
TEST_F(HostFixture, InitRunsOnceAndUpdateOnlyWithAPositiveStep)
{
    Frame(0.016f);
    g_cvRun.reset_step = 1;
    Frame(0.016f);
    Frame(0.5f);

    // The second frame shows up as a lone Draw: a zero step skips Update, but the picture is still
    // drawn.
    const std::vector<std::string> expected = {"Init", "Update", "Draw", "Draw", "Update", "Draw"};
    EXPECT_EQ(Record().calls, expected);
    EXPECT_EQ(Record().updates, (std::vector<float>{0.016f, 0.030303031f}));
    EXPECT_EQ(Record().draws, (std::vector<float>{0.016f, 0.0f, 0.030303031f}));
    EXPECT_EQ(g_cvRun.program_initialized, 1);

    std::vector<std::string> lines = cvtest::HistoryTexts();
    // Returns the index of the first history line containing the text, or -1, so that two lines
    // can be compared by position.
    auto at = [&](const std::string& text)
    {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i].find(text) != std::string::npos)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    int initializing = at("Initializing Program 'Test'..");
    int ok = at("Program initialization OK. Running program 'Test' version 1.2.");
    // Needed before the comparison below, which would also hold if the first message were missing
    // and its index -1.
    ASSERT_GE(initializing, 0);
    EXPECT_GT(ok, initializing);
    EXPECT_EQ(CountLines("Initializing Program"), 1);
}

TEST_F(HostFixture, FailedInitIsReportedOnceAndFramesGoOn)
{
    // Makes Init report failure. It is not tried again in the second frame, and Update and Draw
    // run all the same.
    Record().initResult = 0;
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_EQ(CountLines("[POPUP] Program initialization failed."), 1);
    EXPECT_EQ(CountLines("Program initialization OK"), 0);
    const std::vector<std::string> expected = {"Init", "Update", "Draw", "Update", "Draw"};
    EXPECT_EQ(Record().calls, expected);
}

TEST_F(HostFixture, QueuedEventsReachTheProgramBeforeUpdate)
{
    // Gets Init out of the way, so the calls recorded afterwards belong to one ordinary frame.
    Frame(0.016f);
    Record().calls.clear();
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_CHARACTER);
    CV_Core_PostInputEvent(&event);
    Frame(0.016f);
    const std::vector<std::string> expected = {"Event 1", "Update", "Draw"};
    EXPECT_EQ(Record().calls, expected);
}

TEST_F(HostFixture, APausingModuleMakesTheStepZero)
{
    // Static because the captureless factory returns its address and the engine goes on using the
    // module after that.
    static cv_extension_module_t module;
    // A static keeps its contents when the test is repeated in one process, so it is emptied
    // first.
    module = cv_extension_module_t();
    module.GetName = [](cv_extension_module_t*) { return "Pauser"; };
    // Reads the flag at each call, which lets the test pause between two frames.
    module.IsPausingProgram = [](cv_extension_module_t*) { return Record().paused != 0; };
    module.Update = [](cv_extension_module_t*, float dt)
    { Record().moduleCalls.push_back("Update " + std::to_string(dt)); };
    CVI_AddExtensionModuleFactory([]() { return &module; });
    // The factory has to be registered first, as this call is what creates the modules.
    CVI_InitializeExtensionModules();
    ASSERT_EQ(CVI_GetExtensionModuleCount(), 1);

    Frame(0.016f);
    Record().calls.clear();
    Record().paused = 1;
    Frame(0.016f);
    EXPECT_EQ(Record().calls, std::vector<std::string>{"Draw"});
    EXPECT_EQ(Record().draws.back(), 0.0f);
    // The pausing module is still updated, with a step of 0, so it gets the chance to end the
    // pause.
    EXPECT_EQ(Record().moduleCalls.back(), "Update " + std::to_string(0.0f));
}

TEST_F(HostFixture, UnbalancedDrawsAreReportedOncePerFrame)
{
    for (int stack = 0; stack < 4; ++stack)
    {
        // Each round starts with an empty history, or the counts would include the reports of
        // earlier rounds.
        CVI_FreeLogHistory(CVI_GetConsole());
        OpenLog(false, 0, false);
        // Selects the one stack that Draw leaves unbalanced; -1 below selects none.
        Record().drawPushes = stack;
        Frame(0.016f);
        Frame(0.016f);
        for (int report = 0; report < 4; ++report)
        {
            // Two frames give two reports for the unbalanced stack, and the other three must stay
            // silent.
            EXPECT_EQ(CountLines(std::string("[POPUP] ") + kStackReports[report]), report == stack ? 2 : 0)
                << stack << " " << report;
        }
    }
    // A balanced draw reports nothing.
    CVI_FreeLogHistory(CVI_GetConsole());
    OpenLog(false, 0, false);
    Record().drawPushes = -1;
    Frame(0.016f);
    EXPECT_EQ(CountLines("has made too many"), 0);
}

TEST_F(HostFixture, NoFrameBeforeTheEngineIsInitialised)
{
    g_cvRun.engine_initialized = 0;
    Frame(0.016f);
    // Not even Init may run, since an empty list is expected.
    EXPECT_TRUE(Record().calls.empty());
    g_cvRun.engine_initialized = 1;
    CVI_DestroyRendererImplementation();
    Frame(0.016f);
    EXPECT_TRUE(Record().calls.empty()); // no renderer: the frame does nothing
}

TEST_F(HostFixture, FrameTransformCentresTheProgramAndAppliesTheAutoscale)
{
    // Applies the matrix to a point in the plane: columns 0 and 1 scale and rotate, column 3
    // moves.
    auto map = [](const Matrix4& m, float x, float y)
    {
        return std::pair<float, float>(m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 3),
                                       m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 3));
    };
    g_cvDisplay.screen = {2048, 1536, 1, 4, 0, 0};
    program->parameters.width = 1024;
    program->parameters.height = 768;
    program->parameters.reference_width = 1024;
    program->parameters.reference_height = 768;
    g_cvState.autoscale = 1;
    g_cvDisplay.scale_x = 2.0f;
    g_cvDisplay.scale_y = 2.0f;
    Matrix4 m;
    CVI_BuildFrameTransform(&m);
    EXPECT_EQ(map(m, 0, 0), (std::pair<float, float>(0.0f, 0.0f)));
    // With a scale of 2 the far corner (1024, 768) lands exactly on the screen's corner, so no
    // border remains.
    EXPECT_EQ(map(m, 1024, 768), (std::pair<float, float>(2048.0f, 1536.0f)));

    // Without scaling the program sits in the middle of a larger screen.
    g_cvState.autoscale = 0;
    CVI_BuildFrameTransform(&m);
    // The border is split evenly: (2048 - 1024) / 2 = 512 and (1536 - 768) / 2 = 384.
    EXPECT_EQ(map(m, 0, 0), (std::pair<float, float>(512.0f, 384.0f)));
}
