// Performance measurement: the warm-up and measuring states, the frame rate, interference, the result
// popups, the upload line and request on the "PerfLogger" thread (no network: the request is recorded),
// and the results chart built from the endpoint's answer.
#include "../../../game/framework/ScreenTestSupport.h"
#include <memory>

#include "actors/core/ActorAI.h"
#include "editors/EditorsRegistration.h"
#include "editors/diagnostics/ActorAIPerformanceTestRunner.h"
#include "editors/diagnostics/PerfLogger.h"
#include "editors/diagnostics/ScreenPerformanceTests.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/ScreenPopupMessage.h"

namespace
{
// Holds both directions of the stubbed platform: the stubs from SetUp append what the logger asked
// for to the vectors, and read status, answer, host and gpu as their replies. A test changes a
// reply before it triggers the upload or download, then checks the vectors. SetUp assigns a fresh
// object, so the defaults below describe a working server and a GPU name with characters that the
// upload must strip.
struct Requests
{
    std::vector<std::string> threads;
    std::vector<std::string> urls;
    std::vector<std::string> contentTypes;
    int status = 200;
    std::string answer;
    std::string host = "http://perf.test/";
    std::string gpu = "Model; X1?";
};

// The stubs are lambdas without captures, so they cannot reach the fixture object. This
// function-local static is the one place that both they and the tests can see.
Requests& R()
{
    static Requests requests;
    return requests;
}

class PerfLoggerTest : public sctest::ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        R() = Requests();
        ScreenPopupMessage::Register();
        Editors_RegisterScreens();
        // The whole table is copied first, so entries other than CreateThread keep the functions
        // they had.
        threading = *api.threading;
        // Threads run at once, so that the test sees what they did.
        threading.CreateThread = [](const char* name, cv_thread_entry_t entry, void* argument,
                                    int) -> uint32_t
        {
            // The entry runs to its end before CreateThread returns, so a test can check the
            // request right after the call that started the thread. The result must not be 0,
            // which the "no thread" case below uses for a failed start.
            R().threads.push_back(name);
            entry(argument);
            return 9;
        };
        // The api points at the fixture's member and not at a copy, so a test that later replaces
        // threading.CreateThread takes effect at once.
        api.threading = &threading;
        api.SendHTTPRequest = [](int method, const char* url, const char* contentType, const void*,
                                 int length, cv_byte_buffer_t** response, volatile int*) -> int
        {
            R().urls.push_back(std::to_string(method) + " " + url + " " + std::to_string(length));
            R().contentTypes.push_back(contentType);
            *response = CV_Core_CreateByteBuffer((int)R().answer.size() + 1);
            // The buffer is one byte longer than the answer, and size is then set to the answer's
            // own length. With the default empty answer no byte is copied and size is 0.
            memcpy((*response)->data, R().answer.c_str(), R().answer.size());
            (*response)->size = (int32_t)R().answer.size();
            return R().status;
        };
        // Parameters other than the results host come back as null. The pointer leads into the
        // static recording, so it holds until the test assigns another host.
        api.GetProgramParameter = [](const char* name) -> const char*
        { return std::string(name) == kPerfResultsHostParameter ? R().host.c_str() : nullptr; };
        // The parameter is tested for null before a std::string is built from it, because building
        // one from null is undefined.
        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            return std::string(name) == "PlatformInfo" && parameter != nullptr &&
                           std::string(parameter) == "GPUDesc"
                       ? R().gpu.c_str()
                       : nullptr;
        };
        // These values reappear in the expected texts: the id in the request address, the title
        // and version in the result line, and the size as "1024x768" in the popup.
        snprintf(program->id, sizeof(program->id), "%s", "emberline");
        snprintf(program->title, sizeof(program->title), "%s", "T");
        snprintf(program->version, sizeof(program->version), "%s", "1.0");
        program->parameters.width = 1024;
        program->parameters.height = 768;
        // The logger is one global object, and Start is ignored while a measurement runs. A state
        // left over from another test would therefore block the next one.
        GetPerfLogger() = PerfLogger();
        PerfLogger_Requested() = false;
    }

    void TearDown() override
    {
        GetPerfLogger() = PerfLogger();
        PerfLogger_Requested() = false;
        ScreenFixture::TearDown();
    }

    // Popups pile up in the queue during a test, so the newest one is the last entry. Returns null
    // for an empty queue.
    static PopupMessageRecord* LastPopup()
    {
        ScreenManager& manager = GetScreenManager();
        return manager.popupQueue.Count() > 0 ? manager.popupQueue[manager.popupQueue.Count() - 1] : nullptr;
    }

    // A finished measurement: 1161 frames in 20001 ms.
    static void Measure(bool touched)
    {
        // Time is driven by hand. Warm-up runs from 1000 to 1500, and measuring starts at 1500.
        // The loop's 1160 updates are spread from 1500 to 21500, and the update at 21501 is
        // counted too and ends the run. That gives 1161 frames in 20001 ms, about 58.05 per
        // second, reported as 58.
        PerfLogger& logger = GetPerfLogger();
        sctest::Input().timeMs = 1000;
        logger.Start("FirstSeconds", 0.5f, 20.0f);
        if (touched)
        {
            // This comes before the first update, so input during the warm-up already spoils the
            // result.
            PerfLogger_OnLevelInput(8);
        }
        // Exactly 500 ms after the start. This update only switches to measuring and is not
        // counted as a frame.
        sctest::Input().timeMs = 1500;
        logger.Update();
        for (int i = 0; i < 1160; ++i)
        {
            // The last step, i = 1159, lands on 21500, which is exactly 20000 ms of measuring. The
            // run must still be open there, otherwise the count would stop at 1160.
            sctest::Input().timeMs = 1500 + (uint32_t)(i * 20000 / 1159);
            logger.Update();
        }
        sctest::Input().timeMs = 21501;
        logger.Update();
    }

    // The fixture's own copy of the threading table. It is a member because api.threading keeps
    // pointing at it for the whole test.
    cv_threading_api_t threading = {};
};
} // namespace

TEST_F(PerfLoggerTest, WarmsUpThenCountsFramesForTheDuration)
{
    PerfLogger& logger = GetPerfLogger();
    sctest::Input().timeMs = 1000;
    logger.Start("FirstSeconds", 0.5f, 20.0f);
    EXPECT_EQ(logger.state, PERF_WARMING_UP);
    // Start takes seconds and the logger keeps milliseconds: 0.5 becomes 500 and 20 becomes 20000.
    EXPECT_EQ(logger.warm_up, 500);
    EXPECT_EQ(logger.duration, 20000);
    // 499 ms have passed, one short of the warm-up. The next step at 1500 shows that the limit
    // itself already ends it.
    sctest::Input().timeMs = 1499;
    logger.Update();
    EXPECT_EQ(logger.state, PERF_WARMING_UP);
    // A second start while running is ignored.
    logger.Start("Other", 1.0f, 1.0f);
    EXPECT_STREQ(logger.name.CStr(), "FirstSeconds");
    sctest::Input().timeMs = 1500;
    logger.Update();
    EXPECT_EQ(logger.state, PERF_MEASURING);
    EXPECT_EQ(logger.frames, 0);
    // 5000 ms after measuring began at 1500, so 15 of the 20 seconds remain.
    sctest::Input().timeMs = 6500;
    EXPECT_FLOAT_EQ(logger.GetTimeLeft(), 15.0f);
    logger.Update();
    EXPECT_EQ(logger.frames, 1);

    // The rate is taken from the frames and the span between phase_start and end: 1160 frames in
    // 20000 ms are exactly 58 per second.
    logger.frames = 1160;
    logger.phase_start = 0;
    logger.end = 20000;
    EXPECT_EQ(logger.GetFrameRate(), 58);
    // With end equal to phase_start the span is zero, and the rate must be 0 instead of a division
    // by zero.
    logger.end = 0;
    EXPECT_EQ(logger.GetFrameRate(), 0);
}

TEST_F(PerfLoggerTest, TheResultPopupOffersToSendAnUntouchedResult)
{
    Measure(false);
    PerfLogger& logger = GetPerfLogger();
    EXPECT_EQ(logger.state, PERF_FINISHED);
    EXPECT_EQ(logger.frames, 1161);
    EXPECT_EQ(logger.GetFrameRate(), 58);
    EXPECT_FLOAT_EQ(logger.GetTimeLeft(), 0.0f);
    PopupMessageRecord* popup = LastPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->title.CStr(), "Measurement");
    // The popup shows the GPU text as the platform gave it, with the semicolon and question mark.
    // The cleaning applies to the uploaded line.
    EXPECT_STREQ(popup->text.CStr(), "RESULT: 58 FPS\n\nResolution: 1024x768\nGPU: 'Model; X1?'\n\n"
                                     "Send the result to Vexlor online database?");
    ASSERT_EQ(popup->buttons.Count(), 2);
    EXPECT_STREQ(popup->buttons[0].key.CStr(), "Yes");
    // The reply key and reply screen carry the answer back: pressing a button leads to
    // OnScreenMessage("SubmitResultsOnline", button key) on that screen, which other tests call
    // directly.
    EXPECT_STREQ(popup->replyKey.CStr(), "SubmitResultsOnline");
    EXPECT_EQ(popup->replyScreen, GetScreenPerformanceTests());
}

TEST_F(PerfLoggerTest, InputDuringTheTestCompromisesTheResultAndNothingIsSent)
{
    // Input outside a test changes nothing.
    PerfLogger_OnLevelInput(6);
    EXPECT_FALSE(GetPerfLogger().interfered);
    Measure(true);
    EXPECT_TRUE(GetPerfLogger().interfered);
    PopupMessageRecord* popup = LastPopup();
    ASSERT_NE(popup, nullptr);
    // A spoiled result is still shown, but with a single button, so the player gets no choice to
    // send it.
    EXPECT_STREQ(popup->text.CStr(), "Result compromised, try not interfere with the testing.\n\n"
                                     "RESULT: 58 FPS\n\nNot sending result to database.");
    ASSERT_EQ(popup->buttons.Count(), 1);
    EXPECT_STREQ(popup->buttons[0].key.CStr(), "Ok sorry");
    GetScreenPerformanceTests()->OnScreenMessage("SubmitResultsOnline", "Ok sorry");
    // The state is set by hand so that SendResult meets a finished measurement, whatever the reply
    // above did to it. Still no request may go out, and the logger must end up idle.
    GetPerfLogger().state = PERF_FINISHED;
    GetPerfLogger().SendResult();
    EXPECT_TRUE(R().urls.empty());
    EXPECT_EQ(GetPerfLogger().state, PERF_IDLE);
}

TEST_F(PerfLoggerTest, TheUploadPostsTheHexLineFromItsOwnThread)
{
    // The semicolon has to go because it separates the fields of the result line. Quotes,
    // apostrophe, ampersand and colon are dropped as well, while the space stays.
    EXPECT_STREQ(PerfLogger::CleanGpuText("Model; X1?").CStr(), "Model X1");
    EXPECT_STREQ(PerfLogger::CleanGpuText("\"A'&:B\"").CStr(), "AB");
    PerfUploadRecord record;
    record.programTitle = "T";
    record.programVersion = "1.0";
    record.gpu = "G";
    record.stage = "S";
    record.fps = 58;
    record.width = 1024;
    record.height = 768;
    EXPECT_STREQ(PerfLogger::BuildResultLine(record).CStr(),
                 "START;program_title=T;program_version=1.0;gpu=G;stage=S;fps=58;resolution=1024x768;END");
    // Each byte becomes two lower-case digits: A is 41, Z is 5a, the semicolon 3b. The byte 0xff
    // checks that a negative char is not widened to more than two digits.
    EXPECT_STREQ(PerfLogger::HexEncode("AZ;\xff").CStr(), "415a3bff");

    Measure(false);
    // The "Yes" runs the whole path within this call: the upload is started on the stubbed thread,
    // which sends the stubbed request before control returns here.
    GetScreenPerformanceTests()->OnScreenMessage("SubmitResultsOnline", "Yes");
    EXPECT_EQ(GetPerfLogger().state, PERF_IDLE);
    ASSERT_EQ(R().threads, std::vector<std::string>{"PerfLogger"});
    ASSERT_EQ(R().urls.size(), 1u);
    // The expected line is built with the logger's own functions, which were checked against
    // literal texts above. The stage keeps its default because no stage was set up for this
    // measurement.
    PerfUploadRecord sent;
    sent.programTitle = "T";
    sent.programVersion = "1.0";
    sent.gpu = "Model X1";
    sent.fps = 58;
    sent.width = 1024;
    sent.height = 768;
    std::string hex = PerfLogger::HexEncode(PerfLogger::BuildResultLine(sent).CStr()).CStr();
    // The hex form consists of digits and letters, so the line needs no escaping inside the
    // address even though it holds semicolons and equals signs.
    EXPECT_EQ(R().urls[0],
              "1 http://perf.test/cv-log/perf-logger.php?command=log&program_id=emberline&line=" + hex +
                  " 0");
    EXPECT_EQ(R().contentTypes[0], "application/x-www-form-urlencoded");
    // The follow-up popup has a reply key of its own, so answering it is not taken for another
    // request to send.
    EXPECT_STREQ(LastPopup()->replyKey.CStr(), "TestRan");

    // "No" sends nothing; neither does a missing or non-HTTP address.
    Measure(false);
    GetScreenPerformanceTests()->OnScreenMessage("SubmitResultsOnline", "No");
    // The count stays at the one request made by the "Yes" above.
    EXPECT_EQ(R().urls.size(), 1u);
    EXPECT_EQ(GetPerfLogger().state, PERF_IDLE);
    R().host = "file:///etc/passwd";
    Measure(false);
    GetPerfLogger().SendResult();
    EXPECT_EQ(R().urls.size(), 1u);
}

TEST_F(PerfLoggerTest, TheResultPopupSaysWhetherTheResultIsOnItsWayAndTheConsoleHowItEnded)
{
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    console.Initialize();
    // This text appears when the upload starts, before the outcome is known. That is why a refused
    // upload shows the same popup as a successful one and differs only in the console.
    const std::string sending =
        "The result is being sent to Vexlor online database. You can browse the results "
        "in Performance Tests screen.";
    // One full measurement and sending attempt per entry. The popup field is the text after the
    // "RESULT: 58 FPS" paragraph, and requests counts what reached the stubbed server, so a
    // refusal with status 500 still counts as 1.
    struct Case
    {
        const char* what;
        std::string host;
        int status;
        // False makes CreateThread return 0 without running the entry.
        bool threadStarts;
        bool touched;
        std::string popup;
        std::string console; // empty: no line
        size_t requests;
    } cases[] = {
        {"sent", "http://perf.test/", 200, true, false, sending, "The performance result has been sent.", 1},
        {"refused by the server", "http://perf.test/", 500, true, false, sending,
         "The performance result could not be sent (HTTP status 500).", 1},
        {"no address", "", 200, true, false, "The result was not sent: no results database is configured.",
         "", 0},
        {"not HTTP", "file:///etc/passwd", 200, true, false,
         "The result was not sent: the results address 'file:///etc/passwd' is not an http:// address.", "", 0},
        {"HTTPS", "https://perf.test/", 200, true, false,
         "The result was not sent: the results address 'https://perf.test/' is not an http:// address.", "", 0},
        {"no thread", "http://perf.test/", 200, false, false,
         "The result was not sent: the upload could not be started.", "", 0},
        {"interfered", "http://perf.test/", 200, true, true,
         "The result was not sent: the test was interfered with.", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        R() = Requests();
        R().host = c.host;
        R().status = c.status;
        if (!c.threadStarts)
        {
            // The replacement stays for the rest of the loop, as SetUp does not run between cases.
            // A case that needs the upload thread therefore has to stand before this one; the
            // interfered case after it is refused for another reason.
            threading.CreateThread = [](const char*, cv_thread_entry_t, void*, int) -> uint32_t { return 0; };
        }
        // Console and logger outlive a single case, so both are emptied to keep lines and state of
        // the previous case out of this one.
        console.Clear();
        GetPerfLogger() = PerfLogger();
        Measure(c.touched);
        // Called directly instead of through a button, so that the interfered case, whose popup
        // has no "Yes", takes the same way as the others.
        GetPerfLogger().SendResult();
        EXPECT_EQ(GetPerfLogger().state, PERF_IDLE);
        EXPECT_EQ(R().urls.size(), c.requests);
        PopupMessageRecord* popup = LastPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(std::string(popup->text.CStr()), "RESULT: 58 FPS\n\n" + c.popup);
        EXPECT_STREQ(popup->replyKey.CStr(), "TestRan");
        std::vector<std::string> lines;
        for (int i = 0; i < console.GetLineCount(); ++i)
        {
            // Lines with "Logger result" are left out, so the comparison covers just the lines
            // about the outcome of the sending.
            if (std::string(console.GetLineText(i).CStr()).find("Logger result") == std::string::npos)
            {
                lines.push_back(console.GetLineText(i).CStr());
            }
        }
        // An empty expected text stands for no line at all, not for one empty line.
        EXPECT_EQ(lines,
                  c.console.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.console});
    }
    // The console belongs to the global core, so its lines would otherwise be visible to later
    // tests.
    console.Clear();
}

TEST_F(PerfLoggerTest, AStageGameStartTakesTheRequestOnce)
{
    // Without a request a stage start must leave the logger alone. The null stage shows that the
    // function can do its work without one.
    PerfLogger_OnStageGameStart(nullptr);
    EXPECT_EQ(GetPerfLogger().state, PERF_IDLE);
    PerfLogger_Requested() = true;
    PerfLogger_OnStageGameStart(nullptr);
    // The request is used up by the start, so the next stage begins without a measurement unless
    // it is asked for again.
    EXPECT_FALSE(PerfLogger_Requested());
    EXPECT_EQ(GetPerfLogger().state, PERF_WARMING_UP);
    EXPECT_STREQ(GetPerfLogger().name.CStr(), "FirstSeconds");
}

TEST_F(PerfLoggerTest, ChartsAverageResultsPerChipResolutionAndDay)
{
    // Builds one row as the endpoint returns it: time stamp, program name and hex-encoded result
    // line, separated by semicolons and ended by a line break.
    auto line = [](const std::string& stamp, const std::string& name, const std::string& decoded)
    { return stamp + ";" + name + ";" + PerfLogger::HexEncode(decoded.c_str()).CStr() + "\n"; };
    auto result = [](const std::string& gpu, const std::string& stage, const std::string& fps)
    {
        // An empty fps leaves the whole field out, which is a different case from "fps=0". Both
        // are fed to the parser below.
        return "START;program_title=Emberline;program_version=1.0;gpu=" + gpu + ";stage=" + stage +
               (fps.empty() ? "" : ";fps=" + fps) + ";resolution=1600x900;END";
    };
    // Twelve rows: valid ones for several GPUs, days and stages, and rows with a foreign program
    // name, no rate, a zero rate, no START, an oversized field, too few fields and a short time
    // stamp. Seven get through the parser.
    std::string text = line("2026-12-01 10:00:00", "Emberline", result("GPU A", "arena", "60")) +
                       line("2026-12-01 18:30:00", "Emberline", result("GPU A", "arena", "50")) +
                       line("2026-12-02 09:00:00", "Emberline", result("GPU A", "arena", "30")) +
                       line("2026-12-02 09:00:00", "Emberline", result("GPU B", "arena", "80")) +
                       line("2026-12-02 09:00:00", "Emberline", result("GPU C", "other", "99")) +
                       line("2026-12-02 09:00:00", "Another", result("GPU D", "arena", "99")) +
                       line("2026-12-02 09:00:00", "Emberline", result("GPU E", "arena", "")) +
                       line("2026-12-02 09:00:00", "Emberline", result("GPU F", "arena", "0")) +
                       line("2026-12-02 09:00:00", "Emberline", "NOSTART;fps=70;END") +
                       "2026-12-02 09:00:00;Emberline;" + std::string(600, 'a') + "\n" + "garbage;line\n" +
                       line("2026", "Emberline", result("GPU G", "arena", "40"));
    Array<PerformanceResult> results;
    ScreenPerformanceTests::ParseResults(text.c_str(), &results);
    ASSERT_EQ(results.Count(), 7);
    // The time is cut to its first ten characters, the day, which is what the chart groups by. A
    // shorter stamp such as "2026" is kept as it is.
    EXPECT_STREQ(results[0].time.CStr(), "2026-12-01");
    EXPECT_STREQ(results[6].time.CStr(), "2026");
    EXPECT_STREQ(results[0].program_version.CStr(), "1.0");

    PerformanceChart chart;
    ScreenPerformanceTests::BuildChart("arena", results, &chart);
    EXPECT_STREQ(chart.title.CStr(), "arena");
    EXPECT_STREQ(chart.value_title.CStr(), "Average FPS");
    EXPECT_STREQ(chart.label_title.CStr(), "GPU");
    // GPU A appears twice because its results of two days are separate entries, while GPU C is
    // missing because it ran in another stage.
    ASSERT_EQ(chart.entries.Count(), 4);
    // Entries are sorted by falling average: 80, 55, 40, 30.
    EXPECT_STREQ(chart.entries[0]->label.CStr(), "GPU B @ 1600x900 (2026-12-02)");
    EXPECT_STREQ(chart.entries[1]->label.CStr(), "GPU A @ 1600x900 (2026-12-01)");
    // The two results of the first day are merged: (60 + 50) / 2 = 55. The 30 of the next day does
    // not pull this down.
    EXPECT_EQ(chart.entries[1]->average, 55);
    EXPECT_EQ(chart.entries[1]->minimum, 50);
    EXPECT_EQ(chart.entries[1]->maximum, 60);
    EXPECT_STREQ(chart.entries[2]->label.CStr(), "GPU G @ 1600x900 (2026)");
    EXPECT_STREQ(chart.entries[3]->label.CStr(), "GPU A @ 1600x900 (2026-12-02)");
    EXPECT_EQ(chart.minimum, 30);
    EXPECT_EQ(chart.maximum, 80);
    // The chart's average is the mean of the entries, not of the single results: 205 / 4 gives 51
    // in whole numbers, where the five results themselves would give 260 / 5 = 52.
    EXPECT_EQ(chart.average, (80 + 55 + 40 + 30) / 4);

    // The same chart object is used again, so BuildChart has to drop the earlier entries even when
    // no result matches.
    ScreenPerformanceTests::BuildChart("empty", results, &chart);
    EXPECT_EQ(chart.entries.Count(), 0);
    // Read in pairs: 41 is A, g2 is 0x02 because an invalid digit counts as zero, 42 is B, and the
    // lone 6 becomes the high digit, 0x60, a backquote. The literal is split because B is itself a
    // hex digit and would be read as part of the \x02 escape.
    EXPECT_STREQ(ScreenPerformanceTests::HexDecode("41g2426").CStr(), "A\x02"
                                                                      "B`");
    // A value ends at the next equals sign as well as at a semicolon, so "12=3" gives 12. A
    // missing key gives an empty text.
    EXPECT_STREQ(ScreenPerformanceTests::GetLineValue("START;fps=12=3;gpu=X;END", "fps").CStr(), "12");
    EXPECT_STREQ(ScreenPerformanceTests::GetLineValue("START;gpu=X;END", "fps").CStr(), "");
    EXPECT_STREQ(ScreenPerformanceTests::GetNameField("ShowChart,arena", 1).CStr(), "arena");
    // An overlong field is dropped completely and not cut to a shorter name, which could match a
    // different stage.
    EXPECT_STREQ(
        ScreenPerformanceTests::GetNameField(("ShowChart," + std::string(600, 'x')).c_str(), 1).CStr(), "");
}

TEST_F(PerfLoggerTest, TheChartDownloadRunsOffTheMainThreadAndOnlyA200Counts)
{
    ScreenPerformanceTests* tests = GetScreenPerformanceTests();
    R().status = 500;
    // The stubbed thread finishes the download inside this call, so the Update below already finds
    // the result of status 500 and must not open the chart screen.
    tests->ShowChart("arena");
    ASSERT_EQ(R().threads.size(), 1u);
    // The download uses a thread name different from the upload's.
    EXPECT_NE(R().threads[0], "PerfLogger");
    EXPECT_EQ(R().urls[0], "1 http://perf.test/cv-log/perf-logger.php?command=access&program_id=emberline 0");
    tests->Update(0.0f);
    EXPECT_FALSE(GetScreenManager().IsScreenInStack(GetScreenPerformanceChart()));
}

TEST_F(PerfLoggerTest, TheStageAndTheLevelScreenReachTheMeasurementThroughTheHookTables)
{
    // Both are static because the hook lambdas have no captures. The counter is set again below,
    // since a static initializer runs once even if the test is repeated in one process.
    static int started = 0;
    static const char* top = "Stage";
    started = 0;
    EmberlineHooks& hooks = GetEmberlineHooks();
    // The stubs go in before PerfLogger_InstallHooks, which puts its own functions in front and
    // passes calls on to what it found there.
    hooks.world.StartStageGame = [](Stage*) { ++started; };
    hooks.world.UpdateStage = [](Stage*, float) {};
    hooks.screens.HandleInputEvent = [](cv_event_t*) { return 1; };
    hooks.screens.GetTopScreenName = [] { return top; };
    PerfLogger_InstallHooks();
    // The second installation must not add anything: the stub is still reached once per call and
    // the benchmark brain is registered once.
    PerfLogger_InstallHooks();
    PerfLogger_Requested() = true;
    sctest::Input().timeMs = 1000;
    hooks.world.StartStageGame(nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(GetPerfLogger().state, PERF_WARMING_UP);
    // 600 ms after the start is enough to end the warm-up, and this update begins the measuring.
    // With no time passed since, the full 20 seconds are left.
    sctest::Input().timeMs = 1600;
    hooks.world.UpdateStage(nullptr, 0.016f);
    EXPECT_EQ(GetPerfLogger().state, PERF_MEASURING);
    EXPECT_FLOAT_EQ(hooks.screens.GetPerformanceTestSecondsLeft(), 20.0f);

    cv_event_t event = {};
    event.type = CV_EVENT_POINTER_MOVED;
    // The 1 comes from the stub, so the return value of the earlier handler is passed through.
    // Moving the pointer does not count as interference.
    EXPECT_EQ(hooks.screens.HandleInputEvent(&event), 1);
    EXPECT_FALSE(GetPerfLogger().interfered);
    // The hook asks for the top screen on each event, so the same key press is harmless over a
    // menu and spoils the result once the stage is on top.
    top = "MainMenu";
    event.type = CV_EVENT_KEY_DOWN;
    hooks.screens.HandleInputEvent(&event);
    EXPECT_FALSE(GetPerfLogger().interfered);
    top = "Stage";
    hooks.screens.HandleInputEvent(&event);
    EXPECT_TRUE(GetPerfLogger().interfered);

    // The benchmark brain is registered once and walks its actors in circles.
    int runners = 0;
    for (int i = 0; i < ActorAIRegistry::Global().GetCount(); ++i)
    {
        runners += ActorAIRegistry::Global().GetByIndex(i)->name.Equals("PerformanceTestRunner") ? 1 : 0;
    }
    EXPECT_EQ(runners, 1);
    ActorAIPerformanceTestRunner runner;
    // The brain is not shareable, so it offers Clone for separate copies. The caller owns the
    // copy, hence the unique_ptr.
    EXPECT_FALSE(runner.IsShareable());
    EXPECT_TRUE(runner.IsAlwaysActive());
    std::unique_ptr<ActorAI> clone(runner.Clone());
    EXPECT_STREQ(clone->name.CStr(), "PerformanceTestRunner");
    // The time enters as its remainder by 100, in steps of 0.01: 142 counts as 42, so the angle
    // grows by 0.5 * 0.42 = 0.21.
    EXPECT_FLOAT_EQ(ActorAIPerformanceTestRunner::NextAngle(1.0f, 0.5f, 142), 1.0f + 0.5f * 0.01f * 42.0f);
    // 6.28 + 0.99 = 7.27 exceeds a full turn, so one turn is taken off and about 0.987 remains.
    // The tolerance allows for float rounding.
    EXPECT_NEAR(ActorAIPerformanceTestRunner::NextAngle(6.28f, 1.0f, 99), 6.28f + 0.99f - 6.28318530718f,
                1e-5f);
    // The registry is global, so the brain is removed again to keep it out of other tests.
    ActorAIRegistry::Global().Clear();
}
