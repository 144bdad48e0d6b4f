// A hook called while unset: an error by name, once, in developer mode once the program has started; nothing
// outside developer mode, nor in a test that wires only part of the program.
#include <algorithm>

#include "../CoreTestSupport.h"
#include "cv/UnsetHook.h"

namespace
{
class UnsetHookTest : public cvtest::CoreFixture
{
  protected:
    // As the program leaves it at its start.
    void SetUp() override
    {
        cvtest::CoreFixture::SetUp();
        CV_Core_EnableUnsetHookReports(true);
    }
    void TearDown() override
    {
        CV_Core_EnableUnsetHookReports(false);
        cvtest::CoreFixture::TearDown();
    }

    int CountLines(const char* text)
    {
        std::vector<std::string> texts = cvtest::HistoryTexts();
        return (int)std::count_if(texts.begin(), texts.end(),
                                  [&](const std::string& line)
                                  { return line.find(text) != std::string::npos; });
    }
};
} // namespace

TEST_F(UnsetHookTest, DeveloperModeReportsEachMemberOnceByName)
{
    OpenLog(true, 0);
    int before = CV_Core_GetUnsetHookReportCount();
    CV_Core_ReportUnsetHook("TestTable.first");
    CV_Core_ReportUnsetHook("TestTable.first");
    CV_Core_ReportUnsetHook("TestTable.second");
    EXPECT_EQ(CountLines("Unset hook 'TestTable.first' called."), 1);
    EXPECT_EQ(CountLines("Unset hook 'TestTable.second' called."), 1);
    EXPECT_EQ(CV_Core_GetUnsetHookReportCount(), before + 2);
}

TEST_F(UnsetHookTest, OutsideDeveloperModeNothingIsReported)
{
    OpenLog(false, 0);
    int before = CV_Core_GetUnsetHookReportCount();
    CV_Core_ReportUnsetHook("TestTable.quiet");
    CV_Core_ReportUnsetHook(nullptr);
    EXPECT_EQ(CountLines("TestTable.quiet"), 0);
    EXPECT_EQ(CV_Core_GetUnsetHookReportCount(), before);
}

TEST_F(UnsetHookTest, NothingIsReportedBeforeTheProgramTurnsTheReportsOn)
{
    OpenLog(true, 0);
    CV_Core_EnableUnsetHookReports(false);
    int before = CV_Core_GetUnsetHookReportCount();
    CV_Core_ReportUnsetHook("TestTable.beforeStart");
    EXPECT_EQ(CountLines("TestTable.beforeStart"), 0);
    EXPECT_EQ(CV_Core_GetUnsetHookReportCount(), before);
    // Not remembered either: once on, the first call is reported.
    CV_Core_EnableUnsetHookReports(true);
    CV_Core_ReportUnsetHook("TestTable.beforeStart");
    EXPECT_EQ(CountLines("Unset hook 'TestTable.beforeStart' called."), 1);
}
