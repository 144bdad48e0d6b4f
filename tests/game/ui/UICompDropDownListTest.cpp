// Drop-down lists: selection by index and id with its screen notification, keys while open, the pointer over
// the lines, opening and closing by clicks and Esc, an empty list, text fitting and the opening animation.
#include <vector>

#include "UITextTestSupport.h"
#include "cv/Input.h"
#include "ui/UICompDropDownList.h"

using uitest::FakeBitmap;
using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
Screen* const kScreen = (Screen*)0x70;
std::vector<int> s_changes;

class UIDropDownListTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_changes.clear();
        UIHooks hooks;
        hooks.dropDownListSelectionChanged = [](Screen* screen, UIComp*, int previous)
        {
            EXPECT_EQ(screen, kScreen);
            s_changes.push_back(previous);
        };
        UI_SetHooks(&hooks);
        list.ownerScreen = kScreen;
        list.localize = false;
        list.AddLine("low", "Low");
        list.AddLine("mid", "Medium");
        list.AddLine("high", "High");
    }
    void Open()
    {
        list.OnClick();
        ASSERT_TRUE(list.open);
    }

    UICompDropDownList list;
};

TEST_F(UIDropDownListTest, SelectionIsClampedAndNotifiedOnce)
{
    list.SetSelectedLineIndex(99);
    EXPECT_EQ(list.GetSelectedLineIndex(), 2);
    EXPECT_EQ(list.shownIndex, 2); // closed: shown at once
    list.SetSelectedLineIndex(99);
    ASSERT_EQ(s_changes.size(), 1u);
    EXPECT_EQ(s_changes[0], 0);
    list.SelectLineById("mid");
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
    list.SelectLineById("none"); // no such id: line 0
    EXPECT_EQ(list.GetSelectedLineIndex(), 0);
    list.SelectLineById(nullptr);
    EXPECT_EQ(list.GetSelectedLineIndex(), 0);
    EXPECT_STREQ(list.GetSelectedLine()->id.CStr(), "low");
}

TEST_F(UIDropDownListTest, KeysWhileOpenAndEscRestoresTheShownLine)
{
    EXPECT_FALSE(list.OnKeyDown(40)); // closed: keys are not handled
    EXPECT_FALSE(list.OnArrowKey(40));
    list.SetSelectedLineIndex(1);
    Open();
    EXPECT_TRUE(list.DrawsOnTop());
    struct Step
    {
        int key;
        int selected;
    } steps[] = {{34, 2}, {36, 0}, {40, 1}, {38, 0}, {38, 0}, {35, 2}, {33, 0}};
    for (const Step& s : steps)
    {
        EXPECT_TRUE(list.OnKeyDown(s.key)) << s.key;
        EXPECT_EQ(list.GetSelectedLineIndex(), s.selected) << s.key;
    }
    EXPECT_EQ(list.shownIndex, 1); // the box keeps showing the line from before opening
    EXPECT_FALSE(list.OnKeyDown(65));
    cv_event_t esc = {};
    esc.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&esc, CV_EVENT_AT_KEY_INDEX, 27);
    EXPECT_TRUE(list.OnInputEvent(&esc));
    EXPECT_FALSE(list.open);
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
}

TEST_F(UIDropDownListTest, PointerOverTheLinesSelectsAndAClickCloses)
{
    list.position = Vector3{0, 0, 0};
    list.UpdateLayout();
    Open();
    // Lines start below the box: line height 30 plus twice the top padding.
    struct Case
    {
        float x, y;
        int line;
    } cases[] = {{10, 37, -1},      {10, 38 + 31, 1}, {10, 38 + 5, 0}, {10, 38 + 65, 2},
                 {10, 38 + 95, -1}, {-1, 50, -1},     {290, 50, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(list.GetLineAtPosition(UIPoint{c.x, c.y}), c.line) << c.x << "," << c.y;
    }
    EXPECT_TRUE(list.OnHoverAt(UIPoint{10, 38 + 65}));
    EXPECT_EQ(list.GetSelectedLineIndex(), 2);
    EXPECT_TRUE(list.ContainsPoint(UIPoint{900, 700})); // open: takes every pointer event
    // Off the lines: no selection, and no notification for it.
    size_t changes = s_changes.size();
    list.OnHoverAt(UIPoint{10, 5});
    EXPECT_EQ(list.GetSelectedLineIndex(), -1);
    EXPECT_EQ(list.GetSelectedLine(), nullptr);
    EXPECT_EQ(s_changes.size(), changes);
    // A click outside the lines closes onto the shown line.
    list.OnClick();
    EXPECT_FALSE(list.open);
    EXPECT_EQ(list.GetSelectedLineIndex(), 0);
    // A click on a line shows it.
    Open();
    list.OnHoverAt(UIPoint{10, 38 + 35});
    list.OnClick();
    EXPECT_FALSE(list.open);
    EXPECT_EQ(list.shownIndex, 1);
    EXPECT_FALSE(list.OnHoverAt(UIPoint{10, 38 + 65})); // closed: hover does nothing
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
}

// The pointer resting on the box, as after the click that opened it, hovers it every frame: the keys' line
// stays chosen until the pointer moves, and with the pointer off the lines the keys step from the shown line.
TEST_F(UIDropDownListTest, APointerAtRestLeavesTheLineTheKeysChose)
{
    list.position = Vector3{0, 0, 0};
    list.UpdateLayout();
    list.SetSelectedLineIndex(1);
    Open();
    const UIPoint box{10, 5};
    list.OnHoverAt(box);
    list.OnHoverAt(UIPoint{10, 6});
    EXPECT_EQ(list.GetSelectedLineIndex(), -1);
    EXPECT_TRUE(list.OnKeyDown(40));
    EXPECT_EQ(list.GetSelectedLineIndex(), 2) << "one line on from the shown line";
    list.OnHoverAt(UIPoint{10, 6});
    EXPECT_EQ(list.GetSelectedLineIndex(), 2) << "a pointer at rest took the keys' line away";
    list.OnClick();
    EXPECT_FALSE(list.open);
    EXPECT_EQ(list.shownIndex, 2);
    Open();
    EXPECT_TRUE(list.OnKeyDown(38));
    EXPECT_EQ(list.GetSelectedLineIndex(), 1);
    list.OnHoverAt(UIPoint{10, 38 + 5});
    EXPECT_EQ(list.GetSelectedLineIndex(), 0) << "a moving pointer picks the line under it";
}

TEST_F(UIDropDownListTest, AnEmptyListIgnoresSelection)
{
    UICompDropDownList empty;
    empty.ownerScreen = kScreen;
    empty.SetSelectedLineIndex(3);
    empty.SelectLineById("x");
    EXPECT_EQ(empty.GetSelectedLineIndex(), 0);
    EXPECT_EQ(empty.GetSelectedLine(), nullptr);
    EXPECT_TRUE(s_changes.empty());
    empty.OnClick();
    EXPECT_TRUE(empty.open);
    EXPECT_TRUE(empty.OnKeyDown(40));
    EXPECT_EQ(empty.GetSelectedLineIndex(), 0);
    empty.Draw(); // no bitmap or font: nothing drawn
    list.RemoveAllLines();
    EXPECT_EQ(list.GetLineCount(), 0);
}

TEST_F(UIDropDownListTest, EditorModeKeepsItClosed)
{
    UI_GetContext()->editorMode = true;
    list.OnClick();
    EXPECT_FALSE(list.open);
    UI_GetContext()->editorMode = false;
}

TEST_F(UIDropDownListTest, LayoutFitsWideTextsAndLinesAppearInTurn)
{
    TestFont font;
    FakeBitmap frame(32, 32, "frame");
    list.font = &font.font;
    list.bmNinePatch = &frame.record;
    list.boxWidth = 132; // 100 pixels for text between the paddings
    list.RemoveAllLines();
    list.AddLine("a", "aaaaaaaaaaaaaaaaaaaa"); // 200 pixels: drawn at half scale
    list.AddLine("b", "bbbbb");
    list.UpdateLayout();
    EXPECT_FLOAT_EQ(list.lineHeight, 12);
    EXPECT_FLOAT_EQ(list.width, 132);
    EXPECT_FLOAT_EQ(list.height, 20);
    EXPECT_FLOAT_EQ(list.GetLine(0)->textScale, 0.5f);
    EXPECT_FLOAT_EQ(list.GetLine(1)->textScale, 1.0f);

    // Six lines opening over 0.2 s: each appears in turn, the last at full open amount.
    list.RemoveAllLines();
    for (const char* id : {"a", "b", "c", "d", "e", "f"})
    {
        list.AddLine(id, "b");
    }
    list.UpdateLayout();
    TextRecorder recorder;
    list.OnClick();
    std::vector<size_t> drawn;
    for (int frame = 0; frame < 5; ++frame)
    {
        list.Update(0.04f);
        recorder.Clear();
        list.Draw();
        drawn.push_back(recorder.quads.size());
    }
    EXPECT_FLOAT_EQ(list.openAmount, 1.0f);
    for (size_t i = 1; i < drawn.size(); ++i)
    {
        EXPECT_GE(drawn[i], drawn[i - 1]);
    }
    EXPECT_EQ(drawn.back(), 7u); // six lines and the shown line
    EXPECT_LT(drawn[2], 7u);
}

TEST_F(UIDropDownListTest, FactoryAndClone)
{
    UIComp* made = UI_NewComponentOfType(UICOMP_DROPDOWNLIST);
    ASSERT_NE(dynamic_cast<UICompDropDownList*>(made), nullptr);
    made->SetPropertyValueFromString("drop_down_list.padding_left", "7");
    UIComp* copy = made->Clone("copy");
    UICompDropDownList* d = dynamic_cast<UICompDropDownList*>(copy);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->paddingLeft, 7);
    delete copy;
    delete made;
}
} // namespace
