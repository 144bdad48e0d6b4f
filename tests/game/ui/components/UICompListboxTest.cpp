// List boxes: lines and their texts, keyboard selection and paging, the scroll animation with its
// spring-backs, pointer selection against drag scrolling, icons and properties.
#include <algorithm>
#include <vector>

#include "UITextTestSupport.h"
#include "cv/Input.h"
#include "ui/UICompListbox.h"

using uitest::FakeBitmap;
using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
// No Screen exists at this address. The pointer serves only to be passed along and compared, so
// nothing may read through it.
Screen* const kScreen = (Screen*)0x50;
// State shared with the hooks, which have no access to the fixture. It outlives a single test, so
// SetUp has to reset it.
std::vector<int> s_changes;
bool s_pressed = true;
bool s_buttonDown = true;

// Records the index selected before the change, one entry per call, so tests can check both the
// number of calls and their order.
void SelectionChanged(Screen* screen, UIComp*, int previous)
{
    EXPECT_EQ(screen, kScreen);
    s_changes.push_back(previous);
}

class UIListboxTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_changes.clear();
        s_pressed = true;
        s_buttonDown = true;
        UIHooks hooks;
        hooks.listboxSelectionChanged = SelectionChanged;
        hooks.isCompPressed = [](UIComp*) { return s_pressed; };
        hooks.isPointerButtonDown = [](PointerState*) { return s_buttonDown; };
        UI_SetHooks(&hooks);
        // Set before SetFont, as the tests expect the list to have taken its line height of 20
        // from the font.
        font.font.line_height = 20;
        list.ownerScreen = kScreen;
        list.SetFont(&font.font);
        list.SetSize(200, 400); // 18 whole lines between the paddings
    }
    void TearDown() override
    {
        // The key state is held outside the fixture, so without this a test that leaves it set
        // would affect the next one.
        CV_Core_SetKeyState(510, 0);
        UIFixture::TearDown();
    }
    void AddLines(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            list.AddLine(nullptr, "line %d", i);
        }
    }
    // Only y is set; x and the button stay 0. Returns whether the list took the event.
    bool Pointer(uint32_t type, int y)
    {
        cv_event_t event = {};
        event.type = type;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
        return list.OnInputEvent(&event);
    }

    // Members are destroyed in reverse order, so the list goes first while the font it points to
    // still exists. Keep list after font.
    TestFont font;
    TextRecorder recorder;
    UICompListbox list;
};
} // namespace

TEST_F(UIListboxTest, LinesKeepTheirTextsAndDataPerIndex)
{
    EXPECT_EQ(list.type, UICOMP_LISTBOX);
    EXPECT_EQ(list.lineHeight, 20);
    EXPECT_EQ(list.GetVisibleLineCount(), 18);
    EXPECT_EQ(list.AddLine(nullptr, "%s", "alpha"), 0);
    EXPECT_EQ(list.AddLine(nullptr, "%d", 42), 1);
    // SetLineText replaces the shown text but keeps initialText as it was when the line was added.
    // Indexes outside the list, such as 2 or -1 here, return false and change nothing.
    EXPECT_TRUE(list.SetLineText(0, "beta"));
    EXPECT_STREQ(list.GetLine(0)->text, "beta");
    EXPECT_STREQ(list.GetLine(0)->initialText, "alpha");
    EXPECT_FALSE(list.SetLineText(2, "x"));
    EXPECT_FALSE(list.SetLineText(-1, "x"));
    EXPECT_EQ(list.GetLine(2), nullptr);
    EXPECT_TRUE(list.SetLineSecondText(1, "%d pts", 7));
    EXPECT_STREQ(list.GetLine(1)->secondText, "7 pts");
    // A null format removes the second text and still counts as success.
    EXPECT_TRUE(list.SetLineSecondText(1, nullptr));
    EXPECT_EQ(list.GetLine(1)->secondText, nullptr);
    EXPECT_FALSE(list.SetLineSecondText(5, "x"));

    list.SelectLineByText("42");
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
    EXPECT_EQ(list.GetSelectedLine(), list.GetLine(1));
    // A search without a match clears the selection instead of keeping the old line.
    list.SelectLineByText("nothing");
    EXPECT_EQ(list.GetSelectedLineIndex(), -1);
    EXPECT_EQ(list.GetSelectedLine(), nullptr);
    list.SetLineText(0, nullptr); // lines without text are passed over
    list.SelectLineByText("beta");
    EXPECT_EQ(list.GetSelectedLineIndex(), -1);

    list.selectedLine = 1;
    // Removing the lines does not touch selectedLine, so the index 1 remains although no line is
    // left to go with it.
    list.RemoveAllLines();
    EXPECT_EQ(list.lines.count, 0);
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
}

TEST_F(UIListboxTest, KeysMoveTheSelectionAndTellTheScreen)
{
    AddLines(40);
    list.selectedLine = 0;
    // Keys 34 and 33 move by 9, half of the 18 visible lines: 0 to 9 to 18, and 19 back to 10.
    // Keys 40 and 38 move by one, while 35 and 36 go to the last and first line. The result is
    // held within 0 to 39.
    struct Step
    {
        int key;
        int selected;
        bool handled;
    } steps[] = {
        {34, 9, true},  {34, 18, true}, {40, 19, true}, {33, 10, true}, {38, 9, true},  {35, 39, true},
        {40, 39, true}, {36, 0, true},  {38, 0, true},  {37, 0, false}, {39, 0, false}, {13, 0, false},
    };
    int calls = 0;
    for (const Step& s : steps)
    {
        int before = list.selectedLine;
        EXPECT_EQ(list.OnArrowKey(s.key), s.handled) << s.key;
        EXPECT_EQ(list.selectedLine, s.selected) << s.key;
        // A handled key at either end reports as well, even though the selection stays where it
        // is, for example 39 with 39 as the previous index.
        if (s.handled)
        {
            ++calls;
            ASSERT_EQ((int)s_changes.size(), calls);
            EXPECT_EQ(s_changes.back(), before);
        }
    }
    // The last three steps are not handled and skip the checks in the loop, so a stray report from
    // them would show up only here.
    EXPECT_EQ((int)s_changes.size(), calls);
}

TEST_F(UIListboxTest, KeysOnAnEmptyList)
{
    // The keys count as handled even though there is no line to go to.
    EXPECT_TRUE(list.OnKeyDown(36));
    EXPECT_EQ(list.selectedLine, -1);
    EXPECT_TRUE(list.OnKeyDown(35));
    EXPECT_EQ(list.selectedLine, 0);
}

TEST_F(UIListboxTest, KeysKeepTheSelectionInView)
{
    AddLines(40);
    list.selectedLine = 17;
    list.OnKeyDown(40); // 18 is below the last whole line
    EXPECT_FLOAT_EQ(list.pendingScroll, 2.0f);
    // The key sets only pendingScroll; Update then carries it out bit by bit, so the list needs a
    // number of steps to arrive.
    for (int i = 0; i < 100; ++i)
    {
        list.Update(0.1f);
    }
    EXPECT_FLOAT_EQ(list.scroll, 2.0f);
    list.selectedLine = 1;
    list.OnKeyDown(38); // 0 is above the first shown line
    EXPECT_FLOAT_EQ(list.pendingScroll, -2.0f);
}

TEST_F(UIListboxTest, TheWheelGlidesAndTheEndsSpringBack)
{
    AddLines(30); // the last start is 30 - 18 = 12
    // 120 wheel units make one line, and a negative turn scrolls down: -240 gives +2.
    EXPECT_TRUE(list.OnMouseWheel(-240));
    EXPECT_FLOAT_EQ(list.pendingScroll, 2.0f);
    list.Update(0.01f); // 0.2 lines per step at the slowest
    EXPECT_FLOAT_EQ(list.scroll, 0.2f);
    // What a step adds to scroll it takes from pendingScroll, so the two keep adding up to the
    // target of 2.
    EXPECT_FLOAT_EQ(list.pendingScroll, 1.8f);
    for (int i = 0; i < 50; ++i)
    {
        list.Update(0.01f);
    }
    EXPECT_FLOAT_EQ(list.scroll, 2.0f);

    // Far beyond the end: the target is held at the end, then the list springs back to N - V.
    list.OnMouseWheel(-120 * 100);
    for (int i = 0; i < 400; ++i)
    {
        list.Update(0.01f);
    }
    // The spring slows toward its goal and need not hit it exactly, hence the tolerance.
    EXPECT_NEAR(list.scroll, 12.0f, 0.1f);

    // Above the top: back to 0, but not while a drag is under way.
    list.scroll = -3;
    list.pendingScroll = 0;
    // The drag flag must stop the spring, or the list would pull against the pointer.
    list.dragging = true;
    list.Update(0.1f);
    EXPECT_FLOAT_EQ(list.scroll, -3.0f);
    list.dragging = false;
    for (int i = 0; i < 100; ++i)
    {
        list.Update(0.01f);
    }
    EXPECT_NEAR(list.scroll, 0.0f, 0.1f);

    list.ScrollToSelectedLine();
    EXPECT_FLOAT_EQ(list.scroll, 0.0f);
    list.selectedLine = 20;
    list.ScrollToSelectedLine();
    EXPECT_FLOAT_EQ(list.scroll, 11.0f);
    list.selectedLine = 29;
    list.ScrollToSelectedLine();
    EXPECT_FLOAT_EQ(list.scroll, 12.0f);
}

TEST_F(UIListboxTest, SmallPointerMovesSelectLargerOnesScroll)
{
    AddLines(40);
    list.position = Vector3{0, 0, 0}; // top-left at the origin
    list.UpdateLayout();
    EXPECT_EQ(list.GetLineAtPosition(UIPoint{50, 19}), -1); // the top padding
    EXPECT_EQ(list.GetLineAtPosition(UIPoint{50, 20}), 0);
    EXPECT_EQ(list.GetLineAtPosition(UIPoint{50, 65}), 2);

    // Pointer moves count as a drag only while this key state is set; further down the same kind
    // of move is ignored once it is cleared.
    CV_Core_SetKeyState(510, 1);
    EXPECT_TRUE(Pointer(CV_EVENT_POINTER_PRESSED, 100));
    // Returning false leaves the move to OnDrag, which selects line (103 - 20) / 20 = 4.
    EXPECT_FALSE(Pointer(CV_EVENT_POINTER_MOVED, 103)); // 3 pixels: still a selection
    EXPECT_TRUE(list.OnDrag(nullptr, UIPoint{50, 103}));
    EXPECT_EQ(list.selectedLine, 4);
    EXPECT_FALSE(Pointer(CV_EVENT_POINTER_MOVED, 97));
    EXPECT_TRUE(Pointer(CV_EVENT_POINTER_MOVED, 90)); // more than 3: the list scrolls from here
    EXPECT_TRUE(list.dragging);
    // The scroll is measured from 90, where dragging began, and not from the press at 100: (90 -
    // 50) / 20 = 2 lines.
    EXPECT_TRUE(Pointer(CV_EVENT_POINTER_MOVED, 50));
    EXPECT_FLOAT_EQ(list.pendingScroll, 2.0f);
    EXPECT_TRUE(list.OnDrag(nullptr, UIPoint{50, 150}));
    EXPECT_EQ(list.selectedLine, 4); // no selection while scrolling
    // Letting go ends the drag and raises the remaining scroll from 2 to 8, so the list glides on
    // after the release.
    EXPECT_TRUE(Pointer(CV_EVENT_POINTER_RELEASED, 50));
    EXPECT_FALSE(list.dragging);
    EXPECT_FLOAT_EQ(list.pendingScroll, 8.0f); // thrown further

    // The button up or the list not pressed: nothing.
    CV_Core_SetKeyState(510, 0);
    Pointer(CV_EVENT_POINTER_PRESSED, 100);
    EXPECT_FALSE(Pointer(CV_EVENT_POINTER_MOVED, 150));
    s_pressed = false;
    // A drag already under way when the list is no longer pressed is ended by the next move, and
    // that move still counts as handled.
    list.dragging = true;
    EXPECT_TRUE(Pointer(CV_EVENT_POINTER_MOVED, 150));
    EXPECT_FALSE(list.dragging);
    s_buttonDown = false;
    EXPECT_TRUE(list.OnDrag(nullptr, UIPoint{50, 65}));
    EXPECT_EQ(list.selectedLine, 4);
}

TEST_F(UIListboxTest, WithoutFontOnlyTheFramesAreShown)
{
    UICompListbox bare;
    // The line is there to prove that Draw skips it: without a font there is nothing to write it
    // with. The line height falls back to 10.
    bare.AddLine(nullptr, "%s", "x");
    bare.UpdateLayout();
    EXPECT_EQ(bare.lineHeight, 10);
    EXPECT_EQ(bare.width, 200.0f);
    EXPECT_EQ(bare.height, 400.0f);
    EXPECT_EQ(bare.GetLineAtPosition(UIPoint{0, 25}), -1);
    bare.Draw();
    EXPECT_TRUE(recorder.quads.empty());

    FakeBitmap frame(120, 90);
    bare.bmFrame = &frame.record;
    // A content size of 0 makes the layout take the size from the frame bitmap, 120 x 90.
    bare.contentWidth = bare.contentHeight = 0;
    bare.UpdateLayout();
    EXPECT_EQ(bare.contentWidth, 120);
    EXPECT_EQ(bare.contentHeight, 90);
}

TEST_F(UIListboxTest, DrawingShowsTheLinesThatFitAndIconsShrinkToTheLine)
{
    AddLines(30);
    // The icon must fit into 20 - 2 = 18 pixels of height, so it is halved to 20 x 18. The column
    // is that width plus 2.
    FakeBitmap icon(40, 36); // twice as high as L - 2
    EXPECT_EQ(list.AddLine(&icon.record, "%s", "icon"), 30);
    EXPECT_EQ(list.iconColumnWidth, 22); // half of 40, plus 2
    list.Draw();
    // The test font has letters only: each line draws "line". 18 lines fit between the paddings.
    std::string codes = recorder.Codes();
    // One 'l' per ordinary line makes the count a count of lines. The word "icon" has no 'l', so
    // the icon line never adds to it.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 'l'), 18);
    EXPECT_EQ(codes.substr(0, 8), "lineline");

    // Scrolled half a line: the partly shown line above is drawn too (the scissor cuts it).
    recorder.Clear();
    list.scroll = 12.5f;
    list.Draw();
    codes = recorder.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 'l'), 18); // lines 12 to 29, then the icon line
    EXPECT_NE(codes.find("icon"), std::string::npos);
}

TEST_F(UIListboxTest, PropertiesAndCopies)
{
    const char* values[][2] = {
        {"listbox.content_width", "300"},  {"listbox.content_height", "240"},
        {"listbox.ninepatch_margin", "6"}, {"listbox.selected_line_index", "3"},
        {"listbox.text_color", "1,0,0,1"}, {"listbox.padding_left", "5"},
        {"listbox.padding_right", "6"},    {"listbox.padding_top", "7"},
        {"listbox.padding_bottom", "8"},   {"listbox.text_scale", "0.5"},
    };
    // The list keeps these values afterwards, and the checks on the copy build on them: 300 for
    // the content width, 8 for the bottom padding.
    ExpectPropertyTexts(list, values);
    UICompListbox* copy = (UICompListbox*)list.Clone("copy");
    EXPECT_EQ(copy->contentWidth, 300);
    EXPECT_EQ(copy->paddingBottom, 8);
    // The copy points to the same font object and has none of its own, so that font must outlive
    // both lists.
    EXPECT_EQ(copy->font, &font.font);
    EXPECT_EQ(copy->selectedLine, 0);       // not copied
    EXPECT_FLOAT_EQ(copy->textScale, 1.0f); // not copied
    EXPECT_EQ(copy->width, 300.0f);
    delete copy;
}
