#include <algorithm>
#include <atomic>
#include <cstring>
#include <regex>
#include <sys/stat.h>
#include <thread>

#include "../CoreTestSupport.h"

using cvtest::CoreFixture;
using cvtest::HistoryTexts;
using cvtest::ReadLines;

namespace
{
int g_boxes = 0;
std::string g_lastBox;
int CountingBox(int, int, const char* text)
{
    ++g_boxes;
    g_lastBox = text;
    return CV_POPUP_OK;
}

class LogTest : public CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        g_boxes = 0;
        g_lastBox.clear();
        CVI_SetMessageBoxHandler(CountingBox);
    }

    // File lines after the banner and the rule.
    std::vector<std::string> FileLines() const
    {
        std::vector<std::string> lines = ReadLines(LogFilePath());
        return lines.size() >= 2 ? std::vector<std::string>(lines.begin() + 2, lines.end()) : lines;
    }
};

void RunOnEngineThread(const char* name, void (*body)())
{
    static std::atomic<int> done;
    static void (*s_body)();
    done = 0;
    s_body = body;
    uint32_t id = CV_Threading_CreateThread(
        name,
        [](void*)
        {
            s_body();
            done = 1;
        },
        nullptr, 0);
    ASSERT_NE(id, 0u);
    while (done.load() == 0)
    {
        std::this_thread::yield();
    }
    while (CVI_GetLiveThreadCount() > 0)
    {
        std::this_thread::yield();
    }
}
} // namespace

TEST_F(LogTest, ConsoleToggleKeyOnlyInDeveloperMode)
{
    g_cvState.console_toggle_key = 192;
    OpenLog(true, 0, false);
    EXPECT_EQ(CVI_GetConsole()->toggle_key, 192);
    CVI_FreeLogHistory(CVI_GetConsole());

    // A later run without developer mode has no toggle key.
    OpenLog(false, 0, false);
    EXPECT_EQ(CVI_GetConsole()->toggle_key, 0);
    EXPECT_EQ(CVI_GetConsole()->overlay, 0);
}

TEST_F(LogTest, FileStartsWithBannerAndRule)
{
    OpenLog(false, 0);
    std::vector<std::string> lines = ReadLines(LogFilePath());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(Vexlor CV \(API 15\.53\.09 \+ core 2337, built .+\))")))
        << lines[0];
    EXPECT_EQ(lines[1], std::string(64, '-'));
}

TEST_F(LogTest, MainThreadLinesHaveNoThreadColumn)
{
    OpenLog(false, 0);
    CV_Core_Log(CV_LOG_INFO, "plain %d", 1);
    CV_Core_Log(CV_LOG_WARNING, "careful");
    CV_Core_Log(CV_LOG_SYSTEM, "milestone");
    CV_Core_Log(5, "odd level");
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string time = R"(\[\d\d:\d\d\.\d\d\] )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("0001: " + time + "plain 1"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("0002: " + time + R"(\[WARNING\] careful)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("0003: " + time + R"(\[SYSTEM\] milestone)")))
        << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("0004: " + time + R"(\[UNKNOWN\] odd level)")))
        << lines[3];

    std::vector<std::string> history = HistoryTexts();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0], "plain 1");
    EXPECT_EQ(history[1], "[WARNING] careful");
    EXPECT_EQ(history[3], "odd level");
    EXPECT_STREQ(CVI_GetConsole()->history[0].thread_name, "MAIN");
}

TEST_F(LogTest, NamedThreadLinesCarryTheThreadName)
{
    OpenLog(false, 0);
    RunOnEngineThread("Loader",
                      []
                      {
                          CV_Core_Log(CV_LOG_INFO, "loading");
                          CV_Core_Log(CV_LOG_ERROR, "broken");
                      });
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(0001: \[\d\d:\d\d\.\d\d\] \[Loader\]> loading)")))
        << lines[0];
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(0002: \[\d\d:\d\d\.\d\d\] \[Loader\]> \[ERROR\] broken)")))
        << lines[1];
    EXPECT_STREQ(CVI_GetConsole()->history[0].thread_name, "Loader");
}

TEST_F(LogTest, ForeignThreadIsUnknownInHistoryAndUnnamedInFile)
{
    OpenLog(false, 0);
    std::thread([] { CV_Core_Log(CV_LOG_INFO, "from outside"); }).join();
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(0001: \[\d\d:\d\d\.\d\d\] from outside)")))
        << lines[0];
    EXPECT_STREQ(CVI_GetConsole()->history[0].thread_name, "UNKNOWN");
}

TEST_F(LogTest, VerboseThresholdDropsLowerLevels)
{
    OpenLog(false, 2);
    EXPECT_EQ(CV_Core_Log(CV_LOG_WARNING, "dropped"), 0);
    EXPECT_EQ(CVI_GetConsole()->level_counts[1], 0);
    EXPECT_EQ(CV_Core_Report(CV_LOG_WARNING, "dropped report"), CV_POPUP_FILTERED);
    // A console command is written at level 0 directly: counted, not recorded.
    CVI_WriteLogLine(CVI_GetConsole(), CV_LOG_INFO, "typed command");
    EXPECT_EQ(CVI_GetConsole()->level_counts[0], 1);
    EXPECT_GT(CV_Core_Log(CV_LOG_ERROR, "kept"), 0);
    EXPECT_EQ(HistoryTexts(), std::vector<std::string>{"[ERROR] kept"});
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(LogTest, MultiLineTextsAreSplit)
{
    OpenLog(false, 0);
    CV_Core_Log(CV_LOG_INFO, "first\nsecond\n");
    CV_Core_Log(CV_LOG_INFO, "\n");
    CV_Core_Log(CV_LOG_INFO, "a\n\nb");
    std::vector<std::string> history = HistoryTexts();
    EXPECT_EQ(history, (std::vector<std::string>{"first", "second", "a", "b"}));
    EXPECT_EQ(CVI_GetConsole()->history[0].line_number, 1u);
    EXPECT_EQ(CVI_GetConsole()->history[1].line_number, 2u);
}

TEST_F(LogTest, LevelsAboveSevenAreErrors)
{
    OpenLog(false, 0);
    CV_Core_Log(9, "nine");
    EXPECT_EQ(CVI_GetConsole()->level_counts[2], 1);
    EXPECT_EQ(HistoryTexts(), std::vector<std::string>{"[ERROR] nine"});
    EXPECT_NE(FileLines()[0].find("[ERROR] nine"), std::string::npos);
}

TEST_F(LogTest, LongMessageIsCutAtTheFormatBuffer)
{
    OpenLog(false, 0, false);
    std::string longText(5000, 'x');
    EXPECT_EQ(CV_Core_Log(CV_LOG_INFO, "%s", longText.c_str()), 4095);
    EXPECT_EQ(HistoryTexts()[0].size(), 4095u);
}

TEST_F(LogTest, HistoryIsCappedWithAMarkerLine)
{
    OpenLog(false, 0, false);
    for (int i = 1; i <= kCVLogHistoryLimit + 1; ++i)
    {
        CV_Core_Log(CV_LOG_INFO, "line %d", i);
    }
    const Array<cv_log_line_t>& history = CVI_GetConsole()->history;
    ASSERT_EQ(history.Count(), kCVLogHistoryLimit);
    EXPECT_STREQ(history[0].text, "...");
    EXPECT_EQ(history[0].line_number, 0u);
    EXPECT_EQ(history[0].thread_name, nullptr);
    EXPECT_STREQ(history[1].text, "line 3");
    EXPECT_STREQ(history[kCVLogHistoryLimit - 1].text, "line 8193");
}

TEST_F(LogTest, ScrolledViewKeepsItsLines)
{
    OpenLog(false, 0, false);
    CVI_GetConsole()->scroll_offset = 3;
    CV_Core_Log(CV_LOG_INFO, "new");
    EXPECT_EQ(CVI_GetConsole()->scroll_offset, 4);
}

TEST_F(LogTest, PlainReportPopsUpOncePerRun)
{
    OpenLog(true, 0);
    EXPECT_EQ(CV_Core_Report(CV_LOG_WARNING, "Disk %s", "full"), CV_POPUP_OK);
    EXPECT_EQ(CV_Core_Report(CV_LOG_WARNING, "Disk %s", "full"), CV_POPUP_OK);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_lastBox, "Disk full");
    // With buttons the box is shown every time.
    CVI_ShowPopup(CV_LOG_WARNING, CV_POPUP_BUTTONS_OK_CANCEL, "Retry?", 0);
    CVI_ShowPopup(CV_LOG_WARNING, CV_POPUP_BUTTONS_OK_CANCEL, "Retry?", 0);
    EXPECT_EQ(g_boxes, 3);
    std::vector<std::string> history = HistoryTexts();
    EXPECT_EQ(std::count(history.begin(), history.end(), "[WARNING] [POPUP] Disk full"), 2);
}

TEST_F(LogTest, OutsideDeveloperModeOnlyForcedPopupsShow)
{
    OpenLog(false, 0);
    EXPECT_EQ(CV_Core_Report(CV_LOG_ERROR, "quiet"), CV_POPUP_CONTINUE);
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(HistoryTexts().back(), "[ERROR] [POPUP] quiet");
    CVI_ShowPopup(CV_LOG_ERROR, 0, "loud", CV_POPUP_FLAG_FORCE);
    EXPECT_EQ(g_boxes, 1);
}

TEST_F(LogTest, NoPopupsFeatureSuppressesBoxes)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, "NO_POPUPS");
    OpenLog(true, 0);
    EXPECT_EQ(CVI_ShowPopup(CV_LOG_ERROR, 0, "hidden", CV_POPUP_FLAG_FORCE), CV_POPUP_CONTINUE);
    EXPECT_EQ(g_boxes, 0);
}

TEST_F(LogTest, DefaultMessageBoxAnswersAtOnce)
{
    CVI_SetMessageBoxHandler(nullptr);
    OpenLog(true, 0);
    EXPECT_EQ(CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_CANCEL_TRY_CONTINUE, "headless", 0),
              CV_POPUP_CONTINUE);
}

TEST_F(LogTest, WorkerPopupsWaitForTheMainThread)
{
    OpenLog(true, 0);
    RunOnEngineThread("Worker", [] { CV_Core_Report(CV_LOG_WARNING, "from worker"); });
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(CVI_GetPendingPopupCount(), 1);
    CVI_ShowPendingPopups();
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_lastBox, "from worker");
    EXPECT_EQ(CVI_GetPendingPopupCount(), 0);
}

TEST_F(LogTest, ConsoleSwitchOffLogsNothing)
{
    g_cvState.console = 0;
    g_cvState.logging = 1;
    g_cvState.logging_verbose_level = 0;
    CVI_OpenLog(CVI_GetConsole());
    CV_Core_Log(CV_LOG_ERROR, "lost");
    EXPECT_EQ(CVI_GetConsole()->history.Count(), 0);
    struct stat info;
    EXPECT_NE(stat((directory + "/test.log").c_str(), &info), 0);
}

TEST_F(LogTest, UnwritableFolderKeepsHistoryOnly)
{
    CVI_SetLogDirectory((directory + "/missing").c_str());
    OpenLog(false, 0);
    EXPECT_EQ(CVI_GetConsole()->log_to_file, 0);
    CV_Core_Log(CV_LOG_INFO, "still recorded");
    EXPECT_EQ(HistoryTexts(), std::vector<std::string>{"still recorded"});
}

TEST_F(LogTest, FileNames)
{
    snprintf(CVI_GetConfiguredProgram()->id, sizeof(CVI_GetConfiguredProgram()->id), "%s", "My Game 2");
    g_cvState.developer_mode = 0;
    EXPECT_STREQ(CVI_GetLogFileName().CStr(), "logs://My-Game-2.log");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "LOGS_IN_WORKING_DIR");
    EXPECT_STREQ(CVI_GetLogFileName().CStr(), "res://My-Game-2.log");
    g_cvState.developer_mode = 1;
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "FIXED_LOGNAME");
    EXPECT_STREQ(CVI_GetLogFileName().CStr(), "logs://My-Game-2.log");
}

TEST_F(LogTest, DatedNamesGetANumberWhenTaken)
{
    snprintf(CVI_GetConfiguredProgram()->id, sizeof(CVI_GetConfiguredProgram()->id), "%s", "My Game");
    g_cvState.developer_mode = 1;
    const std::regex dated(R"(logs://My-Game-\d{4}-\d\d-\d\d-\d\d-\d\d\.log)");
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string first = CVI_GetLogFileName().CStr();
        ASSERT_TRUE(std::regex_match(first, dated)) << first;
        std::ofstream(CVI_GetLogNativePath(first.c_str()).CStr()) << "taken";
        std::string second = CVI_GetLogFileName().CStr();
        std::string expected = first.substr(0, first.size() - 4) + "-1.log";
        if (second == expected)
        {
            return;
        }
        // The minute changed in between; try again.
    }
    FAIL() << "no numbered name";
}

TEST_F(LogTest, DeveloperModeLogStartsAndClosesWithSummary)
{
    OpenLog(true, 0);
    CV_Core_Log(CV_LOG_ERROR, "e");
    CV_Core_Log(CV_LOG_WARNING, "w");
    CVI_CloseLog(CVI_GetConsole());
    std::vector<std::string> history = HistoryTexts();
    ASSERT_GE(history.size(), 5u);
    EXPECT_TRUE(std::regex_match(history[0], std::regex(R"(Logging started on \d{4}-\d\d-\d\d\.)")))
        << history[0];
    // The start line itself is the one info line so far.
    EXPECT_EQ(history[3], "CORVID log: 1 errors, 1 warnings, 1 infos.");
    EXPECT_EQ(history[4], "0 files left open..");
}

TEST_F(LogTest, NothingReachesTheFileAfterTheClosingSummary)
{
    OpenLog(true, 0);
    CV_Core_Log(CV_LOG_INFO, "before the end");
    std::string path = LogFilePath();
    CVI_CloseLog(CVI_GetConsole());
    CV_Core_Log(CV_LOG_INFO, "a thread still finishing");
    std::vector<std::string> lines = cvtest::ReadLines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("0 files left open.."), std::string::npos) << lines.back();
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find("a thread still finishing"), std::string::npos);
    }
    // The line is still kept in the history.
    EXPECT_EQ(HistoryTexts().back(), "a thread still finishing");
}

TEST_F(LogTest, ShutdownSignalLogsOnceAndSetsQuit)
{
    OpenLog(false, 0, false);
    cv_program_t program = {};
    CVI_SetCurrentProgram(&program);
    EXPECT_FALSE(CV_Core_IsShutdownSignalled());
    CV_Core_SignalShutdown();
    CV_Core_SignalShutdown();
    EXPECT_TRUE(CV_Core_IsShutdownSignalled());
    EXPECT_EQ(program.parameters.quit, 1);
    std::vector<std::string> history = HistoryTexts();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        history[0], std::regex(R"(\[SYSTEM\] Signalling shutdown at \d+-\d+-\d+ \d\d:\d\d\.[ \d]\d)")))
        << history[0];
    CVI_SetCurrentProgram(nullptr);
}

TEST_F(LogTest, ConcurrentLinesAreAllNumbered)
{
    OpenLog(false, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    CV_Core_Log(CV_LOG_INFO, "thread %d line %d", t, i);
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(CVI_GetConsole()->history.Count(), 200);
    EXPECT_EQ(FileLines().size(), 200u);
}

TEST_F(LogTest, FileSubTableFailuresDoNotRecurse)
{
    CVI_SetLogDirectory(nullptr);
    cv_file_api_t* files = CVI_GetApi()->file;
    static int opens;
    static std::string writes;
    opens = 0;
    writes.clear();
    // The banner opens ("w"); every later append fails and complains through the log.
    files->OpenFile = [](const char* path, const char* mode) -> cv_file_t*
    {
        ++opens;
        if (strcmp(mode, "w") == 0)
        {
            return reinterpret_cast<cv_file_t*>(0x10);
        }
        CV_Core_Log(CV_LOG_WARNING, "cannot open '%s'", path);
        return nullptr;
    };
    files->WriteFile = [](const void* data, uint64_t size, cv_file_t*) -> uint64_t
    {
        writes.append(static_cast<const char*>(data), size);
        return size;
    };
    files->FlushFile = [](cv_file_t*) {};
    files->CloseFile = [](cv_file_t*) {};
    OpenLog(false, 0);
    EXPECT_STREQ(CVI_GetConsole()->log_file_path, "logs://test.log");
    EXPECT_EQ(writes.rfind("Vexlor CV (API 15.53.09", 0), 0u);
    CV_Core_Log(CV_LOG_INFO, "hello");
    EXPECT_EQ(HistoryTexts(), (std::vector<std::string>{"hello", "[WARNING] cannot open 'logs://test.log'"}));
    EXPECT_EQ(opens, 2);
}
