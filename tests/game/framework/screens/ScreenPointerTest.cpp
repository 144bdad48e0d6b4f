// Pointers and selectors: hover, press, click, double click and long press on components through the input
// events, the margin of a release, stale touch pointers, and selector cursors moved by keys between
// components and accepting with RETURN.
#include "../ScreenTestSupport.h"

using namespace sctest;

namespace
{
// The tests send pointer events or set keys, run frames with Manager().Update and read the outcome
// from the log and the pointer records. Two clocks are involved: Input().timeMs decides on double
// clicks, while the seconds passed to Update drive long presses, fades and the key repeat. A test
// that needs other devices sets Input().interfaces before it calls OneButton or Grid, since both
// update the input modes first.
class ScreenPointerTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // With preloading marked as done, pushed screens have nothing to wait for.
        Manager().allScreensPreloaded = true;
    }

    // A screen with one button at pixels (80, 60) .. (180, 100).
    LogScreen* OneButton()
    {
        Manager().UpdateInputModes(0.0f);
        LogScreen* screen = MakeScreen("S");
        screen->preloaded = true;
        button = screen->Add("ok", 0.1f, 0.1f);
        Manager().PushScreen(screen, 0);
        // The first Update starts the pushed screen without passing any time, the second gives it
        // a full second to fade in. Until it is fully shown, a screen like this one takes no
        // clicks.
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        // Drops what the push itself logged, so that the counts in a test start from zero.
        Log().clear();
        return screen;
    }

    // Four buttons: a row of three and one below the middle.
    LogScreen* Grid()
    {
        Manager().UpdateInputModes(0.0f);
        LogScreen* screen = MakeScreen("G");
        screen->preloaded = true;
        // On 800 by 600 pixels the row starts at x 80, 320 and 560 with y 300. The fourth button
        // shares x 320 with the middle one, so the way down and back up is straight.
        screen->Add("left", 0.1f, 0.5f);
        screen->Add("middle", 0.4f, 0.5f);
        screen->Add("right", 0.7f, 0.5f);
        screen->Add("below", 0.4f, 0.8f);
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        Log().clear();
        return screen;
    }

    // Set by OneButton; it stays null in tests that use Grid.
    LogComp* button = nullptr;
};

// Notes the keys it is given.
class KeyScreen : public LogScreen
{
  public:
    KeyScreen() : LogScreen("S") {}
    bool OnInputEvent(cv_event_t* event) override
    {
        // Only key downs are noted, so a key's release cannot add to the count.
        if (event->type == CV_EVENT_KEY_DOWN)
        {
            Note("key " + N());
        }
        return true;
    }
};
} // namespace

TEST_F(ScreenPointerTest, APressAndAReleaseOnAComponentClickIt)
{
    OneButton();
    Press(100, 80);
    // The press alone enters the component; no frame has run since the pointer arrived.
    EXPECT_EQ(Count("cursor enter ok"), 1);
    EXPECT_EQ(Count("press ok"), 1);
    EXPECT_EQ(Manager().pointers[0].pressedComp, button);
    EXPECT_TRUE(Manager().IsCompPressed(button));
    EXPECT_TRUE(Manager().IsCompHovered(button));
    Release(100, 80);
    // Only the last two entries matter: the component hears of the click before its screen does.
    // The entries for the cursor and the press guarantee that there are at least two.
    std::vector<std::string> tail(Log().end() - 2, Log().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"comp click ok", "click ok"}));
    // The release ends the press, but focus and cursor stay on the button.
    EXPECT_EQ(Manager().pointers[0].pressedComp, nullptr);
    EXPECT_EQ(Manager().pointers[0].focusedComp, button);
    EXPECT_EQ(Manager().GetCursorComp(), button);
}

TEST_F(ScreenPointerTest, ClicksWithin399MillisecondsMakeADoubleClickAnd400DoNot)
{
    OneButton();
    Click(100, 80);
    // The limit is exclusive: 399 ms after the last click still makes a double click, 400 ms does
    // not.
    Input().timeMs += 399;
    Click(100, 80);
    EXPECT_EQ(Count("double ok"), 1);
    Input().timeMs += 400;
    Click(100, 80);
    // The second click of a pair counts as a click too, so there are three clicks and one double
    // click.
    EXPECT_EQ(Count("click ok"), 3);
    EXPECT_EQ(Count("double ok"), 1);
}

TEST_F(ScreenPointerTest, AHeldPressRaisesOneLongPressAtTheLongPressTime)
{
    OneButton();
    Press(100, 80);
    // Steps of 0.25 are exact in floating point, so the third one reaches 0.75 without rounding;
    // at 0.5 nothing may be raised yet.
    Manager().Update(0.25f);
    Manager().Update(0.25f);
    EXPECT_EQ(Count("long ok"), 0);
    Manager().Update(0.25f); // exactly 0.75 s
    EXPECT_EQ(Count("comp long ok"), 1);
    EXPECT_EQ(Count("long ok"), 1);
    // Two more seconds of holding must not raise the long press again.
    for (int i = 0; i < 8; ++i)
    {
        Manager().Update(0.25f);
    }
    EXPECT_EQ(Count("long ok"), 1);
    // Nobody took the long press, so the release still clicks.
    Release(100, 80);
    EXPECT_EQ(Count("click ok"), 1);
}

TEST_F(ScreenPointerTest, AHandledLongPressEndsThePressWithoutAClick)
{
    OneButton();
    // The component itself now takes the long press, which ends the press, so the later release
    // finds nothing to click.
    button->longPressHandled = true;
    Press(100, 80);
    for (int i = 0; i < 4; ++i)
    {
        Manager().Update(0.25f);
    }
    EXPECT_EQ(Count("comp long ok"), 1);
    EXPECT_EQ(Count("long ok"), 0); // the screen is not asked
    Release(100, 80);
    EXPECT_EQ(Count("click ok"), 0);
}

TEST_F(ScreenPointerTest, AReleaseMoreThanTheMarginAwayGivesNoClick)
{
    struct Case
    {
        int x, y;
        bool clicked;
    };
    // The button ends at x 180. A release at 196 is 16 pixels past the edge and still clicks, 197
    // is one too many.
    const Case cases[] = {{190, 80, true}, {196, 80, true}, {197, 80, false}, {400, 400, false}};
    OneButton();
    for (const Case& c : cases)
    {
        Log().clear();
        // A second between the rounds keeps them from joining into double clicks.
        Input().timeMs += 1000;
        Press(100, 80);
        // The pointer is moved off the button while pressed, so the release is judged by its new
        // place.
        Send(PointerEvent(CV_EVENT_POINTER_MOVED, c.x, c.y));
        Release(c.x, c.y);
        EXPECT_EQ(Count("click ok"), c.clicked ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(ScreenPointerTest, MovingOverAndOffAComponentEntersAndLeavesIt)
{
    OneButton();
    Send(PointerEvent(CV_EVENT_POINTER_MOVED, 100, 80));
    // The first frame of a fresh pointer arms it (its button is up), the next one hovers.
    Manager().Update(0.016f);
    EXPECT_EQ(Count("cursor enter ok"), 0);
    Manager().Update(0.016f);
    EXPECT_EQ(Count("cursor enter ok"), 1);
    EXPECT_TRUE(Manager().IsCompHovered(button));
    Manager().Update(0.5f);
    // hoverAmount grows over time; half a second is enough to bring it above 0.9.
    EXPECT_GT(button->hoverAmount, 0.9f);
    Send(PointerEvent(CV_EVENT_POINTER_MOVED, 400, 400));
    Manager().Update(0.016f);
    EXPECT_EQ(Count("cursor leave ok"), 1);
    EXPECT_FALSE(Manager().IsCompHovered(button));
    // A pointer over nothing holds the placeholder and not null, so code that reads hoveredComp
    // must compare with it. GetCursorComp turns this case into null.
    EXPECT_EQ(Manager().pointers[0].hoveredComp, Manager().GetPlaceholder());
    EXPECT_EQ(Manager().GetCursorComp(), nullptr);
}

TEST_F(ScreenPointerTest, OnATouchDeviceNothingStaysHoveredAfterTheFingerIsLifted)
{
    Input().interfaces = "TOUCH";
    OneButton();
    Press(100, 80);
    EXPECT_TRUE(Manager().IsCompHovered(button));
    Release(100, 80);
    EXPECT_EQ(Count("click ok"), 1);
    Manager().Update(0.016f);
    // After the release and one frame the touch pointer is stale, and a stale pointer no longer
    // counts as hovering, wherever it was last.
    EXPECT_FALSE(Manager().pointers[0].IsFresh());
    EXPECT_FALSE(Manager().IsCompHovered(button));
}

TEST_F(ScreenPointerTest, OnlyTheTopScreenThatIsFullyShownTakesClicks)
{
    OneButton();
    LogScreen* over = MakeScreen("Over");
    over->preloaded = true;
    // The upper screen is empty and lets input through, so what stops the first click is its fade
    // alone.
    over->blocksInputBelow = false;
    Manager().PushScreen(over, 0);
    Manager().Update(0.0f);
    Manager().Update(0.1f); // still fading in
    Click(100, 80);
    EXPECT_EQ(Count("press ok"), 0);
    Manager().Update(1.0f);
    // Fully shown: the press goes through to the button below, but its screen is not the top.
    Click(100, 80);
    EXPECT_EQ(Count("press ok"), 1);
    EXPECT_EQ(Count("click ok"), 0);
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), button);
    // The search goes on to lower screens only while the ones above do not block input; now it
    // ends at the upper screen and finds nothing.
    over->blocksInputBelow = true;
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), nullptr);
}

// A screen may take input while it fades in (the main menu does): from its first drawn frame on, keys and
// clicks alike; others wait until they are fully shown.
TEST_F(ScreenPointerTest, AScreenThatTakesInputWhileFadingInIsClickedBeforeItIsFullyShown)
{
    for (bool early : {false, true})
    {
        SCOPED_TRACE(early ? "takes input while fading in" : "waits until fully shown");
        // Each round needs a new fixture. The first TearDown matches the SetUp that the test
        // framework ran before the body, and the last SetUp is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        Manager().UpdateInputModes(0.0f);
        KeyScreen* screen = new KeyScreen();
        owned.push_back(screen);
        screen->preloaded = true;
        screen->inputWhileFadingIn = early;
        screen->Add("ok", 0.1f, 0.1f);
        Manager().PushScreen(screen, 0);
        // Not yet drawn: nothing, either way.
        EXPECT_EQ(screen->alpha, 0.0f);
        // Even a screen that takes input early refuses it at alpha 0.
        EXPECT_FALSE(screen->FadeLetsInputIn());
        Manager().Update(0.0f);
        Manager().Update(0.1f);
        // Both bounds are needed: the click has to fall in the middle of the fade, or the two
        // rounds would not differ.
        ASSERT_GT(screen->alpha, 0.0f);
        ASSERT_LT(screen->alpha, 1.0f);
        Log().clear();
        Click(100, 80);
        EXPECT_EQ(Count("click ok"), early ? 1 : 0);
        Send(KeyEvent(CV_EVENT_KEY_DOWN, 'A'));
        EXPECT_EQ(Count("key S"), early ? 1 : 0);
        // Leaving, it takes nothing.
        Manager().PopScreen(screen, true);
        // The earlier click of the early round is cleared, so a count of 0 speaks for the leaving
        // screen alone.
        Log().clear();
        Click(100, 80);
        EXPECT_EQ(Count("click ok"), 0);
    }
}

TEST_F(ScreenPointerTest, ComponentsDrawnOnTopAreHitFirstAndHiddenOnesOnlyOnRequest)
{
    LogScreen* screen = OneButton();
    // List and cover both span (40, 30) to (340, 230) and so lie over the whole button. Among them
    // onTop wins first, then the component added last.
    LogComp* list = screen->Add("list", 0.05f, 0.05f, 300, 200);
    list->onTop = true;
    LogComp* cover = screen->Add("cover", 0.05f, 0.05f, 300, 200);
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), list);
    list->onTop = false;
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), cover);
    cover->visible = false;
    list->visible = false;
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), button);
    // With hidden components included, the order is the same as before, so the cover wins again
    // over the visible button.
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, true), cover);
    // An inactive component is not hit either, although it is still visible.
    button->active = false;
    EXPECT_EQ(Manager().FindComponentAtPoint(UIPoint{100, 80}, false), nullptr);
}

TEST_F(ScreenPointerTest, SelectorsMoveBetweenNeighboursAndStayAtTheEdge)
{
    Input().interfaces = "MOUSE,KEYBOARD";
    LogScreen* grid = Grid();
    ScreenManager& m = Manager();
    m.Update(0.016f);
    PointerState& selector = m.pointers[1];
    // The mouse is pointer 0 and the keyboard's selector pointer 1. The assertion stops the test
    // if the selector is missing.
    ASSERT_EQ(m.pointerCount, 2);
    EXPECT_TRUE(selector.isSelector);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("left"));

    Key(39, true); // RIGHT
    m.Update(0.016f);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("middle"));
    // Moving by key switches the mouse cursor off.
    EXPECT_FALSE(m.mouseCursorEnabled);
    m.Update(0.1f); // the repeat delay holds the cursor
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("middle"));
    // The key is still held. After 0.1 s the cursor had not moved again; 0.2 s more is past the
    // repeat delay and gives the second step.
    m.Update(0.2f);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("right"));
    // Further repeats find no neighbour to the right, and the selector stays instead of wrapping
    // round to the left.
    m.Update(0.3f);
    m.Update(0.3f);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("right"));
    Key(39, false);

    Key(37, true); // LEFT
    m.Update(0.016f);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("middle"));
    Key(37, false);
    m.Update(0.016f);
    Key(40, true); // DOWN
    m.Update(0.016f);
    EXPECT_EQ(selector.hoveredComp, grid->GetComp("below"));
    Key(40, false);
    // The screen keeps the selection as well, not only the pointer.
    EXPECT_EQ(grid->selectedComp, grid->GetComp("below"));

    // RETURN presses the selected component and its release clicks it.
    Key(13, true);
    // Keys take effect in Update, so both the press and the release need a frame of their own.
    m.Update(0.016f);
    EXPECT_EQ(Count("press below"), 1);
    Key(13, false);
    m.Update(0.016f);
    EXPECT_EQ(Count("click below"), 1);
}

TEST_F(ScreenPointerTest, TheDirectionSearchFindsTheNearestComponentAlongTheMove)
{
    struct Case
    {
        const char* from;
        float dx, dy;
        const char* to;
    };
    // No neighbour along the move gives null, and a move of (0, 0) gives the starting component
    // back.
    const Case cases[] = {
        {"middle", 1, 0, "right"},  {"middle", -1, 0, "left"}, {"middle", 0, 1, "below"},
        {"middle", 0, -1, nullptr}, {"right", 1, 0, nullptr},  {"below", 0, -1, "middle"},
        {"middle", 0, 0, "middle"},
    };
    LogScreen* grid = Grid();
    ScreenManager& m = Manager();
    // A record of the test's own, so the search does not depend on the manager's pointers.
    PointerState record;
    record.inputSource = 3;
    for (const Case& c : cases)
    {
        UIComp* found =
            m.FindComponentInDirection(&record, grid->uiSet, grid->GetComp(c.from), 4, c.dx, c.dy);
        EXPECT_EQ(found, c.to != nullptr ? grid->GetComp(c.to) : nullptr)
            << c.from << " " << c.dx << "," << c.dy;
    }
}

TEST_F(ScreenPointerTest, APushResetsThePointersSoNoPressSurvivesIt)
{
    OneButton();
    Press(100, 80);
    EXPECT_EQ(Manager().pointers[0].pressedComp, button);
    LogScreen* next = MakeScreen("Next");
    next->preloaded = true;
    Manager().PushScreen(next, 0);
    // The button was never released, yet the push alone clears the press without a frame. A
    // release that comes later has no pressed component left to click.
    EXPECT_EQ(Manager().pointers[0].pressedComp, nullptr);
    EXPECT_FALSE(Manager().pointers[0].buttonDown);
}

TEST_F(ScreenPointerTest, AConnectedGamepadKeepsTheDeviceAwakeAndFadesTheSelectorIn)
{
    Input().interfaces = "MOUSE,GAMEPAD";
    ScreenManager& m = Manager();
    m.UpdateInputModes(0.1f);
    // GAMEPAD in the list of interfaces is not enough; a pad counts as connected only once its
    // state says so.
    EXPECT_FALSE(m.gamepadConnected);
    EXPECT_EQ(m.selectorAlpha, 0.0f);
    // Each pad has 64 entries starting at 800, so pad 2 is read at 800 + 128 = 928.
    Input().keys[800 + 64 * 2] = 1; // gamepad 2 connected
    m.UpdateInputModes(0.1f);
    EXPECT_TRUE(m.gamepadConnected);
    EXPECT_EQ(fwtest::CountCalls("CallExtension DisableIdleTimer"), 1);
    // The selector fades in at 3 per second: 0.1 s gives 0.3. The full second that follows would
    // give 3.3 and is held at 1.
    EXPECT_NEAR(m.selectorAlpha, 0.3f, 1e-5f);
    m.UpdateInputModes(1.0f);
    EXPECT_EQ(m.selectorAlpha, 1.0f);
    Input().keys[800 + 64 * 2] = 0;
    m.UpdateInputModes(0.2f);
    EXPECT_EQ(fwtest::CountCalls("CallExtension EnableIdleTimer"), 1);
    // Fading out takes twice as long, 1.5 per second: 0.2 s takes 0.3 off and leaves 0.7.
    EXPECT_NEAR(m.selectorAlpha, 0.7f, 1e-5f);
}
