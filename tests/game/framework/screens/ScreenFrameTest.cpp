// The screen manager's frame: the UI area and its scales, the time step, deletions once the top screen is
// fully shown, the loading indicator, drawing from the highest screen that hides those below and the screen
// render target.
#include "../ScreenTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

using namespace sctest;

namespace
{
class ScreenFrameTest : public ScreenFixture
{
};
} // namespace

TEST_F(ScreenFrameTest, TheUIAreaHasAMinimumSizeAndScalesAgainstTheReference)
{
    struct Case
    {
        int w, h;
        int width, height;
        float uiScale, scaleX, scaleY;
    };
    // Except at the reference size itself, uiScale is the larger of (width + 2) / 800 and (height
    // + 2) / 600: 1600 x 600 gives 1602 / 800, which is more than 602 / 600. scaleX and scaleY go
    // without the two extra pixels. The first row is raised to 16 x 16 before any scale is worked
    // out.
    const Case cases[] = {
        {10, 5, 16, 16, 18.0f / 600.0f, 16.0f / 800.0f, 16.0f / 600.0f},
        {800, 600, 800, 600, 1.0f, 1.0f, 1.0f},
        {1600, 1200, 1600, 1200, 1202.0f / 600.0f, 2.0f, 2.0f},
        {1600, 600, 1600, 600, 1602.0f / 800.0f, 2.0f, 1.0f},
    };
    ScreenManager& m = Manager();
    for (const Case& c : cases)
    {
        m.SetResolution(c.w, c.h);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_FLOAT_EQ(m.uiScale, c.uiScale);
        EXPECT_FLOAT_EQ(m.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(m.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(m.minScale, std::min(c.scaleX, c.scaleY));
        // The depth range follows the shorter side.
        EXPECT_EQ(m.depthRange, (float)std::min(c.width, c.height));
        // The UI layer sees the same area.
        EXPECT_EQ(UI_GetContext()->width, c.width);
    }
    // A smaller area sits in the middle of the display, halves rounded toward zero.
    m.SetResolution(601, 400);
    // The display is 800 x 600, so (800 - 601) / 2 = 99.5 becomes 99 and (600 - 400) / 2 is 100.
    EXPECT_EQ(m.offsetX, 99.0f);
    EXPECT_EQ(m.offsetY, 100.0f);
    m.centreInDisplay = false;
    // The offsets are worked out in SetResolution, so the same size is set again after the flag
    // changes.
    m.SetResolution(601, 400);
    EXPECT_EQ(m.offsetX, 0.0f);
}

TEST_F(ScreenFrameTest, ALongStepIsCutAndASkippedFrameRunsWithNoTime)
{
    ScreenManager& m = Manager();
    LogScreen* a = Shown("A");
    m.Update(500.0f);
    // A step is limited to 200, so 500 reaches the screen as 200.
    EXPECT_EQ(a->lastStep, 200.0f);
    m.SkipNextFrameTime();
    m.Update(0.5f);
    // The skip replaces one step by zero and is then used up; the next update passes its time on
    // in full.
    EXPECT_EQ(a->lastStep, 0.0f);
    m.Update(0.5f);
    EXPECT_EQ(a->lastStep, 0.5f);
}

TEST_F(ScreenFrameTest, TheUIClockAdvancesWithEachFrameExceptInTheEditor)
{
    ScreenManager& m = Manager();
    m.UpdateFrame(0.25f);
    EXPECT_EQ(m.uiTimeMs, 250);
    // Holds the clock as it stood before this frame, so the two values differ by the frame's
    // length, here 250 ms.
    EXPECT_EQ(m.previousUiTimeMs, 0);
    EXPECT_FLOAT_EQ(m.secondCycle, 0.25f);
    m.editorMode = true;
    m.UpdateFrame(0.25f);
    EXPECT_EQ(m.uiTimeMs, 250);
    // The clock stands still in the editor, but the previous value still catches up, so the
    // frame's length comes out as 0.
    EXPECT_EQ(m.previousUiTimeMs, 250);
}

// The UI editor's resize handle follows the first pointer: the component being resized reads the cursor
// from the UI context, which the frame keeps where the pointer is.
TEST_F(ScreenFrameTest, TheResizedComponentSeesThePointersPosition)
{
    // Notes the cursor at the moment the manager asks it to resize. The starting values of -1 make
    // the test fail if that call never comes.
    struct Resized : UIComp
    {
        void ResizeToCursor() override
        {
            seenX = UI_GetContext()->cursorX;
            seenY = UI_GetContext()->cursorY;
        }
        float seenX = -1.0f;
        float seenY = -1.0f;
    } comp;
    ScreenManager& m = Manager();
    m.editorMode = true;
    // Names the component being resized, which here belongs to no set.
    m.editorIsolated = &comp;
    m.pointers[0].x = 312.0f;
    m.pointers[0].y = 207.5f;
    m.UpdateFrame(0.1f);
    // The component lives on this test's stack, so the manager has to let go of it before it goes
    // out of scope.
    m.editorIsolated = nullptr;
    m.editorMode = false;
    EXPECT_FLOAT_EQ(comp.seenX, 312.0f);
    EXPECT_FLOAT_EQ(comp.seenY, 207.5f);
}

TEST_F(ScreenFrameTest, ComponentsQueuedForDeletionGoOnlyOnceTheTopScreenIsFullyShown)
{
    ScreenManager& m = Manager();
    Shown("A");
    LogScreen* b = MakeScreen("B");
    b->preloaded = true;
    LogComp* doomed = b->Add("doomed", 0.1f, 0.1f);
    m.PushScreen(b, 0);
    // The focus is left on the component on purpose: deleting it must also clear the pointer's
    // reference, or the reference would dangle.
    m.pointers[0].focusedComp = doomed;
    // Taken out of its set before it is queued, so that only the queue is left to delete it.
    b->uiSet->comps.RemoveAt(b->uiSet->comps.IndexOf(doomed));
    m.QueueDelete(doomed);
    m.Update(0.0f);
    m.Update(0.1f); // B is fading in
    EXPECT_EQ(Count("~doomed"), 0);
    m.Update(1.0f); // alpha reaches 1 in this update
    EXPECT_EQ(Count("~doomed"), 1);
    EXPECT_EQ(m.pointers[0].focusedComp, nullptr);
    EXPECT_EQ(m.deleteQueue.count, 0);
}

TEST_F(ScreenFrameTest, TheLoadingIndicatorFadesInAndOutOverAThirdOfASecond)
{
    ScreenManager& m = Manager();
    m.loadingIndicatorRequests = 1;
    m.UpdateFrame(0.2f);
    // The alpha changes by 3 a second: 0.2 s gives 0.6, and the next 0.2 s would give 1.2 but
    // stops at 1. Going down, 0.1 s takes off 0.3 and the long last step stops at 0.
    EXPECT_NEAR(m.loadingIndicatorAlpha, 0.6f, 1e-5f);
    m.UpdateFrame(0.2f);
    EXPECT_EQ(m.loadingIndicatorAlpha, 1.0f);
    m.loadingIndicatorRequests = 0;
    m.UpdateFrame(0.1f);
    EXPECT_NEAR(m.loadingIndicatorAlpha, 0.7f, 1e-5f);
    m.UpdateFrame(1.0f);
    EXPECT_EQ(m.loadingIndicatorAlpha, 0.0f);
}

TEST_F(ScreenFrameTest, DrawingStartsAtTheHighestScreenThatHidesThoseBelow)
{
    ScreenManager& m = Manager();
    Shown("A");
    LogScreen* b = Shown("B");
    Shown("C");
    Shown("D");
    Log().clear();
    m.Draw(0.016f);
    // The stack is drawn from the bottom up, so later screens cover earlier ones.
    std::vector<std::string> all = {"screen draw A", "screen draw B", "screen draw C", "screen draw D"};
    EXPECT_EQ(Log(), all);

    b->hidesScreensBelow = true;
    Log().clear();
    m.Draw(0.016f);
    std::vector<std::string> fromB = {"screen draw B", "screen draw C", "screen draw D"};
    EXPECT_EQ(Log(), fromB);

    // Only the hiding screen is drawn when it is on top.
    LogScreen* top = Shown("Top");
    top->hidesScreensBelow = true;
    Log().clear();
    m.Draw(0.016f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"screen draw Top"}));
    // Counts calls of Draw, not screens: three calls drew eight screens in all.
    EXPECT_EQ(m.drawCount, 3);
}

TEST_F(ScreenFrameTest, AComponentThatNeedsTheScreenDrawsTheWholeStackIntoTheScreenTargets)
{
    ScreenManager& m = Manager();
    // The display is made larger than the UI area, which gives offsets of (1000 - 800) / 2 = 100
    // and (700 - 600) / 2 = 50.
    program->parameters.width = 1000;
    program->parameters.height = 700;
    m.SetResolution(800, 600);
    LogScreen* a = Shown("A");
    Shown("B");
    a->Add("glass", 0.1f, 0.1f)->needsTarget = true;
    Log().clear();
    m.Draw(0.016f);
    // The component sits in the bottom screen, yet B goes into the targets as well. These have the
    // size of the UI area, not of the display, and the finished picture is placed at the area's
    // offset.
    std::vector<std::string> expected = {"create SMAN_RT_COLOR 8 800x600",
                                         "create SMAN_RT_DEPTH 3 800x600",
                                         "push targets",
                                         "screen draw A",
                                         "draw glass",
                                         "screen draw B",
                                         "pop targets",
                                         "draw target at 100,50"};
    EXPECT_EQ(Log(), expected);
    // The offset is back at its usual value after the drawing into the targets.
    EXPECT_EQ(m.offsetX, 100.0f);
    // The targets are made once.
    Log().clear();
    m.Draw(0.016f);
    EXPECT_EQ(Count("create SMAN_RT_COLOR 8 800x600"), 0);
}

TEST_F(ScreenFrameTest, ARefreshRequestIsServedBeforeTheNextDraw)
{
    ScreenManager& m = Manager();
    Shown("A");
    cv_event_t refresh = {};
    refresh.type = CV_EVENT_REFRESH;
    m.allScreensPreloaded = true;
    m.HandleInputEvent(&refresh);
    // The event only leaves a mark on the screen; the work waits for the next Draw, which serves
    // it even with a step of zero.
    EXPECT_TRUE(m.stack[0]->refreshRequested);
    m.Draw(0.0f);
    EXPECT_FALSE(m.stack[0]->refreshRequested);
}

TEST_F(ScreenFrameTest, ResolutionNamesPutTheSmallerSideFirst)
{
    EXPECT_STREQ(ScreenManager::GetResolutionName(1024, 768), "iPad, PC/Mac default");
    EXPECT_STREQ(ScreenManager::GetResolutionName(768, 1024), "iPad, PC/Mac default");
    EXPECT_STREQ(ScreenManager::GetResolutionName(1136, 640), "iPhone 5");
    // An unknown size gives an empty string, not null, so callers can print it without a check.
    EXPECT_STREQ(ScreenManager::GetResolutionName(1000, 700), "");
}

namespace
{
// Keeps the current colour and text angle as the graphics calls set them, and stores them with
// each rectangle or text at the moment it is drawn.
struct Drawn
{
    float r = 1, g = 1, b = 1, a = 1;
    std::vector<std::array<float, 8>> rects; // x, y, w, h, r, g, b, a
    std::vector<std::pair<std::string, float>> texts; // text and its angle
    float angle = 0.0f;
};
// The graphics functions are plain function pointers that carry no state, so they share this one
// record. Each case assigns a fresh one.
Drawn& Overlay()
{
    static Drawn drawn;
    return drawn;
}

// A constant width lets the overlay lay out its text without a font; GetFont returns null in this
// test.
float FixedTextWidth(cv_font_t*, const char*, ...)
{
    return 100.0f;
}

// Expands the format first, so the test can compare the final text. Text beyond 255 characters
// would be cut.
float RecordText(cv_font_t*, const float*, const float*, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Overlay().texts.emplace_back(text, Overlay().angle);
    return 0.0f;
}
} // namespace

TEST_F(ScreenFrameTest, TheResizeOverlayMarksANotchedPhonesCutOutsOnlyOnAVeryWideArea)
{
    program->parameters.developer_mode = 1;
    graphics.SetColor = [](const float* r, const float* g, const float* b)
    {
        Overlay().r = *r;
        Overlay().g = *g;
        Overlay().b = *b;
    };
    graphics.SetAlpha = [](const float* a) { Overlay().a = *a; };
    graphics.DrawRect = [](const float* x, const float* y, const float* w, const float* h)
    {
        Drawn& d = Overlay();
        d.rects.push_back({*x, *y, *w, *h, d.r, d.g, d.b, d.a});
    };
    graphics.GetFont = [](const char*) -> cv_font_t* { return nullptr; };
    graphics.GetTextWidth = FixedTextWidth;
    graphics.SetTextTransform = [](const float*, const float*, const float* angle) { Overlay().angle = *angle; };
    graphics.DrawText = RecordText;
    struct Case
    {
        int w, h;
        bool resizeMode;
        bool marks;
    };
    // Both conditions are needed: 1624 / 750 is about 2.17 and gets the marks only in resize mode,
    // while 1200 / 750 = 1.6 gets none even there.
    const Case cases[] = {{1624, 750, true, true}, {1624, 750, false, false}, {1200, 750, true, false}};
    ScreenManager& m = Manager();
    for (const Case& c : cases)
    {
        Overlay() = Drawn();
        // A reference equal to the area makes scaleY 1, so the side bars are 64 pixels wide.
        m.referenceWidth = c.w;
        m.referenceHeight = c.h;
        m.SetResolution(c.w, c.h);
        m.resizeMode = c.resizeMode;
        m.Draw(0.016f);
        int magenta = 0;
        bool leftBar = false;
        bool rightBar = false;
        for (const auto& r : Overlay().rects)
        {
            // The cut-outs are the magenta rectangles; whatever else the overlay draws is passed
            // over.
            if (r[4] == 1.0f && r[5] == 0.0f && r[6] == 1.0f)
            {
                ++magenta;
                leftBar = leftBar || (r[0] == m.offsetX && r[2] == 64.0f * m.scaleY && r[3] == (float)m.height &&
                                      r[7] == 0.2f);
                // The right bar ends at the area's right edge, so with a width of 1624 it starts
                // 1560 from the left one.
                rightBar = rightBar || (r[0] == m.offsetX + m.width - 64.0f * m.scaleY && r[7] == 0.2f);
            }
        }
        int notchTexts = 0;
        float angles = 0.0f;
        for (const auto& [text, angle] : Overlay().texts)
        {
            if (text == "iPhone X Notch")
            {
                ++notchTexts;
                // The absolute value keeps opposite turns from cancelling out: two quarter turns
                // add up to pi whichever way each one goes.
                angles += std::fabs(angle);
            }
        }
        // Two full bars, two middle bars and four corners; the text turned along each side bar.
        EXPECT_EQ(magenta, c.marks ? 8 : 0) << c.w << "x" << c.h << " " << c.resizeMode;
        EXPECT_EQ(leftBar && rightBar, c.marks);
        EXPECT_EQ(notchTexts, c.marks ? 2 : 0);
        EXPECT_NEAR(angles, c.marks ? (float)M_PI : 0.0f, 1e-5f);
        // The text transform is left plain for whatever draws next.
        EXPECT_EQ(Overlay().angle, 0.0f);
    }
}
