// The on-screen message console keeps each line for its time by the engine clock, logs lines that last,
// fades them over their last quarter second, draws them centred one below the other, adds nothing before
// it is initialised, and takes lines from other threads while the main thread updates.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FrameworkTestSupport.h"
#include "cv/Font.h"
#include "framework/OnScreenConsole.h"

namespace
{
// Fake engine clock in milliseconds, returned by the GetTime hook. Tests move it by hand, so a
// line expires at an exact moment and never because a test ran slowly.
uint32_t g_now = 1000;
std::vector<std::string> g_drawn;

// The fixed height of 16, with the font's line height of 20, makes the distance between drawn
// lines predictable.
float TextHeight(cv_font_t*, const char*, ...)
{
    return 16.0f;
}

// Records only where a text is drawn, cut to whole pixels, so the draw test can compare positions
// as plain strings.
float DrawText(cv_font_t*, const float* x, const float* y, const char*, ...)
{
    g_drawn.push_back(std::to_string((int)*x) + "," + std::to_string((int)*y));
    return 0.0f;
}

class OnScreenConsoleTest : public fwtest::FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // The clock and the drawn list are globals that outlive a test, so both start afresh here.
        g_now = 1000;
        g_drawn.clear();
        api.GetTime = []() { return g_now; };
        // Static, because the lambda below captures nothing and hands out the font's address after
        // SetUp has returned.
        static cv_font_t font = {};
        font.line_height = 20;
        graphics.GetFont = [](const char*) { return &font; };
        graphics.GetTextHeight = &TextHeight;
        graphics.DrawText = &DrawText;
        graphics.SetTextAlign = [](const int32_t*) {};
        graphics.SetTextWrapWidth = [](const float*) {};
        graphics.SetTextTransform = [](const float*, const float*, const float*) {};
        graphics.SetAlpha = [](const float*) {};
        graphics.SetColor = [](const float*, const float*, const float*) {};
        graphics.SetBlendMode = [](int) {};
        api.graphics = &graphics;
        program->parameters.width = 800;
    }
};

TEST_F(OnScreenConsoleTest, NothingIsAddedBeforeInitialize)
{
    OnScreenConsole console;
    EXPECT_EQ(console.AddLine(0, "early"), nullptr);
    EXPECT_EQ(console.GetLineCount(), 0);
    console.Initialize();
    OnScreenConsoleLine* line = console.AddLine(1, "later", 1.5f);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->level, 1);
    EXPECT_EQ(line->created, 1000);
    // Seconds go in and milliseconds are stored: 1.5 becomes 1500.
    EXPECT_EQ(line->duration, 1500);
}

TEST_F(OnScreenConsoleTest, LinesStayForTheirTimeAndOnlyLastingOnesAreLogged)
{
    OnScreenConsole console;
    console.Initialize();
    // A time of zero keeps the line out of the log, and the first Update removes it although the
    // clock has not moved.
    console.AddLine(0, "flash line", 0.0f);
    console.AddLine(0, "saving line");
    console.Printf(1, "Effect '%s' saved.", "fire");
    EXPECT_EQ(CountLines("flash line"), 0);
    EXPECT_EQ(CountLines("saving line"), 1);
    EXPECT_EQ(CountLines("Effect 'fire' saved."), 1);
    console.Update();
    ASSERT_EQ(console.GetLineCount(), 2);
    EXPECT_STREQ(console.GetLineText(0).CStr(), "saving line");
    // The default time is 2000 ms from creation at 1000. At 2999 the age is 1999 and both lines
    // stay; at 3000 it reaches 2000 and they go.
    g_now = 2999;
    console.Update();
    EXPECT_EQ(console.GetLineCount(), 2);
    g_now = 3000;
    console.Update();
    EXPECT_EQ(console.GetLineCount(), 0);
}

TEST_F(OnScreenConsoleTest, LinesFadeOverTheirLastQuarterSecond)
{
    OnScreenConsoleLine line;
    line.created = 1000;
    line.duration = 2000;
    struct Case
    {
        int now;
        float alpha;
    };
    // The line ends at 3000 and alpha is the time left over 250 ms, capped at 1. At 2750 exactly
    // 250 ms are left, so it is still 1; at 2875, 125 / 250 gives 0.5.
    for (Case c : {Case{1000, 1.0f}, Case{2750, 1.0f}, Case{2875, 0.5f}, Case{3000, 0.0f}})
    {
        EXPECT_NEAR(OnScreenConsole::GetLineAlpha(line, c.now), c.alpha, 1e-4f) << c.now;
    }
    // A line with no duration has nothing to fade over, so it stays fully visible at whatever time
    // it is drawn.
    line.duration = 0;
    EXPECT_FLOAT_EQ(OnScreenConsole::GetLineAlpha(line, 5000), 1.0f);
}

TEST_F(OnScreenConsoleTest, LinesAreDrawnCentredOneBelowTheOther)
{
    OnScreenConsole console;
    console.Initialize();
    console.AddLine(0, "first");
    console.AddLine(1, "second");
    // x is half the width of 800. The first y is 600 * 0.15 = 90, and the second is 90 + 16 + 20 /
    // 10 = 108.
    program->parameters.height = 600;
    console.Draw();
    // Below the titles' band at the top (0.15 of the height); each line moves the next down by its height
    // and a tenth of the line height.
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"400,90", "400,108"}));
}

TEST_F(OnScreenConsoleTest, LinesFromOtherThreadsWhileTheMainThreadUpdates)
{
    OnScreenConsole console;
    console.Initialize();
    std::atomic<bool> stop{false};
    std::thread main(
        [&]
        {
            while (!stop)
            {
                console.Update();
            }
        });
    // Four threads add 200 lines each. The clock stands still meanwhile, so no line may expire and
    // all 800 must survive the concurrent updates.
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t)
    {
        loaders.emplace_back(
            [&console]
            {
                for (int i = 0; i < 200; ++i)
                {
                    console.AddLine(0, "loading", 0.5f);
                }
            });
    }
    for (std::thread& loader : loaders)
    {
        loader.join();
    }
    stop = true;
    main.join();
    EXPECT_EQ(console.GetLineCount(), 800);
    // The plain clock variable is changed only after all threads have joined, since Update reads
    // it without a lock. 500 ms is exactly the lines' time.
    g_now += 500;
    console.Update();
    EXPECT_EQ(console.GetLineCount(), 0);
}

// A reader (a tool listing the notices) while loader threads add lines and the frame removes old ones: the
// count and the texts it gets are whole.
TEST_F(OnScreenConsoleTest, LinesAreReadWholeWhileOtherThreadsAddAndRemoveThem)
{
    OnScreenConsole console;
    console.Initialize();
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
    {
        writers.emplace_back(
            [&console, t]
            {
                for (int i = 0; i < 300; ++i)
                {
                    // The two texts differ in length and content, so a text mixed from both would
                    // fail the comparison in the reading loop.
                    console.AddLine(0, t == 0 ? "a line from a loader thread" : "another", 0.0f);
                }
            });
    }
    std::thread frame(
        [&]
        {
            while (!stop)
            {
                console.Clear();
            }
        });
    for (int round = 0; round < 3000; ++round)
    {
        const int count = console.GetLineCount();
        // The count may be out of date by the time a line is read, because the frame thread clears
        // in between. An index past the end then gives an empty text, which the check accepts.
        for (int i = 0; i < count; i += 7)
        {
            String text = console.GetLineText(i);
            OnScreenConsoleLine line;
            if (!text.IsEmpty())
            {
                EXPECT_TRUE(text.Equals("a line from a loader thread") || text.Equals("another"))
                    << text.CStr();
            }
            console.GetLine(i, &line);
        }
    }
    for (std::thread& writer : writers)
    {
        writer.join();
    }
    stop = true;
    frame.join();
    // At most 900 lines were ever added, so index 5000 is out of range whatever is left. A
    // negative index is refused before the null target matters.
    EXPECT_TRUE(console.GetLineText(5000).IsEmpty());
    EXPECT_FALSE(console.GetLine(-1, nullptr));
}
} // namespace
