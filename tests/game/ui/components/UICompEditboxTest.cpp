// Edit boxes: the character filter, typing and pasting against the length limit, caret keys and deletions,
// the whole-text selection, UTF-8 characters kept whole, clipboard paste and copy, caret placement by
// pointer, number dragging, the scrolled view of a long text and the factory.
#include <string>
#include <vector>

#include "UITextTestSupport.h"
#include "cv/Input.h"
#include "ui/UICompEditbox.h"

using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
std::string s_clipboard;
std::vector<UIComp*> s_clicks;
bool s_focused = true;

class UIEditboxTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_clipboard.clear();
        s_clicks.clear();
        s_focused = true;
        UIHooks hooks;
        hooks.getClipboardText = [] { return String(s_clipboard.c_str()); };
        hooks.setClipboardText = [](const char* text) { s_clipboard = text; };
        hooks.focusAndClickComponent = [](UIComp* comp, PointerState*) { s_clicks.push_back(comp); };
        hooks.isPointerButtonDown = [](PointerState*) { return true; };
        hooks.isCompPressed = [](UIComp*) { return true; };
        hooks.isCompFocused = [](UIComp*) { return s_focused; };
        UI_SetHooks(&hooks);
        box.SetFont(&font.font);
        CV_Core_SetKeyState(16, 0);
        CV_Core_SetKeyState(17, 0);
    }
    void TearDown() override
    {
        CV_Core_SetKeyState(16, 0);
        CV_Core_SetKeyState(17, 0);
        UIFixture::TearDown();
    }
    void Type(const char* bytes)
    {
        for (const char* p = bytes; *p != 0; ++p)
        {
            box.OnCharacter((unsigned char)*p);
        }
    }
    std::string Text() const { return box.text.CStr(); }

    TestFont font;
    UICompEditbox box;
};

TEST_F(UIEditboxTest, CharacterFilter)
{
    struct Case
    {
        int c;
        bool plain;
        bool numbers;
    } cases[] = {{'a', true, false},  {'Z', true, false},   {'5', true, true},   {'-', true, true},
                 {'.', true, true},   {' ', true, false},   {'"', false, false}, {'#', false, false},
                 {'<', false, false}, {'\\', false, false}, {'|', false, false}, {'@', true, false},
                 {31, false, false},  {0xE9, true, false},  {'{', true, false},  {'+', false, false}};
    for (const Case& c : cases)
    {
        box.numbersOnly = false;
        EXPECT_EQ(box.IsCharacterAllowed(c.c), c.plain) << c.c;
        box.numbersOnly = true;
        EXPECT_EQ(box.IsCharacterAllowed(c.c), c.numbers) << c.c;
    }
    UICompEditbox noFont;
    EXPECT_FALSE(noFont.IsCharacterAllowed('a'));
    EXPECT_FALSE(noFont.OnCharacter('a'));
    EXPECT_TRUE(noFont.text.IsEmpty());
}

TEST_F(UIEditboxTest, NumbersOnlyAndCapsOnlyTranslateCharacters)
{
    box.numbersOnly = true;
    Type("1,5a ");
    EXPECT_EQ(Text(), "1.5");
    UICompEditbox caps;
    caps.SetFont(&font.font);
    caps.capsOnly = true;
    for (char c : std::string("AbC"))
    {
        caps.OnCharacter(c);
    }
    EXPECT_STREQ(caps.text.CStr(), "abc");
}

TEST_F(UIEditboxTest, TheLimitIsTestedOnTheLength)
{
    Type("abcdefghij");
    EXPECT_EQ(Text(), "abcdefgh");
    EXPECT_EQ(box.caret, 8);
    box.SetText("abc");
    box.caret = 1;
    Type("1234567");
    EXPECT_EQ(Text(), "a12345bc"); // inserting in the middle stops at the limit too
    EXPECT_EQ(box.caret, 6);
    // A selected text is replaced, so the limit counts from nothing.
    box.wholeTextSelected = true;
    Type("xyz");
    EXPECT_EQ(Text(), "xyz");
}

TEST_F(UIEditboxTest, CaretKeysAndDeletionAtBothEnds)
{
    Type("abc");
    box.OnKeyDown(8); // BACKSPACE at the end
    EXPECT_EQ(Text(), "ab");
    box.OnKeyDown(46); // DELETE at the end does nothing
    EXPECT_EQ(Text(), "ab");
    box.OnKeyDown(36); // HOME
    EXPECT_EQ(box.caret, 0);
    box.OnKeyDown(8); // BACKSPACE at the start does nothing
    EXPECT_EQ(Text(), "ab");
    box.OnKeyDown(46);
    EXPECT_EQ(Text(), "b");
    box.OnKeyDown(37); // LEFT stays at 0
    EXPECT_EQ(box.caret, 0);
    box.OnKeyDown(39);
    box.OnKeyDown(39); // RIGHT stops at the length
    EXPECT_EQ(box.caret, 1);
    EXPECT_TRUE(box.OnKeyDown(65)); // every key counts as handled
}

TEST_F(UIEditboxTest, WholeTextSelectionReplacesAndClears)
{
    box.SetText("name");
    box.OnFocusGained();
    EXPECT_TRUE(box.wholeTextSelected);
    box.OnPress(); // the press that brought the focus keeps the selection
    EXPECT_TRUE(box.wholeTextSelected);
    Type("x");
    EXPECT_EQ(Text(), "x");
    EXPECT_FALSE(box.wholeTextSelected);
    // SHIFT with a caret key selects all; BACKSPACE then empties.
    CV_Core_SetKeyState(16, 1);
    box.OnKeyDown(37);
    EXPECT_TRUE(box.wholeTextSelected);
    CV_Core_SetKeyState(16, 0);
    box.OnKeyDown(8);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(box.wholeTextSelected);
    // A double click toggles; an empty text never selects.
    box.OnDoubleClick();
    EXPECT_FALSE(box.wholeTextSelected);
    box.SetText("ab");
    box.OnDoubleClick();
    EXPECT_TRUE(box.wholeTextSelected);
    box.OnKeyDown(39); // RIGHT: caret to the end, selection gone
    EXPECT_FALSE(box.wholeTextSelected);
    EXPECT_EQ(box.caret, 2);
}

TEST_F(UIEditboxTest, ReturnEndsTheEntryWithAClick)
{
    Type("ab");
    box.caret = 0;
    EXPECT_TRUE(box.OnKeyDown(13));
    EXPECT_EQ(box.caret, 2);
    ASSERT_EQ(s_clicks.size(), 1u);
    EXPECT_EQ(s_clicks[0], &box);
    EXPECT_TRUE(box.OnCharacter(13));
    EXPECT_EQ(s_clicks.size(), 2u);
    EXPECT_EQ(Text(), "ab");
}

// A multi-line box (script text): Enter, as the platform's 10 or a keypad's 13, breaks the line at the caret
// and never ends the entry; brackets and operators are typed; the lines are drawn one under another.
TEST_F(UIEditboxTest, AMultiLineBoxBreaksLinesOnEnterAndDrawsEachLine)
{
    box.multiLine = true;
    box.maxChars = 9;
    Type("f(1)");
    box.OnCharacter(10);
    Type("g=2");
    box.caret = 1;
    box.OnCharacter(13);
    EXPECT_TRUE(box.OnKeyDown(13));
    EXPECT_TRUE(s_clicks.empty()) << "Enter does not end a multi-line entry";
    EXPECT_EQ(Text(), "f\n(1)\ng=2");
    EXPECT_FALSE(box.OnCharacter(10)) << "the line break counts against the limit";

    TextRecorder recorder;
    box.drawMode = UIEDITBOX_NINEPATCH;
    box.ninePatchWidth = 200;
    box.ninePatchHeight = 200;
    box.UpdateLayout();
    box.SetText("ab\ncd\nef");
    box.caret = 8;
    box.Draw();
    EXPECT_EQ(recorder.Codes(), "abcdef");

    box.multiLine = false;
    box.SetText("ab");
    box.OnCharacter(10);
    EXPECT_EQ(Text(), "ab") << "a one-line box takes no line break";
    EXPECT_FALSE(box.OnCharacter('('));
}

TEST_F(UIEditboxTest, Utf8CharactersAreNeverSplit)
{
    box.maxChars = 6;
    Type("ab\xC3\xA9"); // a, b, e acute
    EXPECT_EQ(box.caret, 4);
    // A three-byte character does not fit below the limit: neither its lead nor its tail is kept.
    Type("\xE2\x82\xAC");
    EXPECT_EQ(Text(), "ab\xC3\xA9");
    // An orphan continuation byte is refused.
    EXPECT_FALSE(box.OnCharacter(0xA9));
    box.OnKeyDown(37); // LEFT steps over the whole character
    EXPECT_EQ(box.caret, 2);
    box.OnKeyDown(46); // DELETE removes both bytes
    EXPECT_EQ(Text(), "ab");
    Type("\xC3\xA9");
    box.OnKeyDown(8); // BACKSPACE removes both bytes
    EXPECT_EQ(Text(), "ab");
    box.SetText("\xC3\xA9\xC3\xA9");
    box.caret = 4;
    box.OnKeyDown(36);
    box.OnKeyDown(39);
    EXPECT_EQ(box.caret, 2);
}

TEST_F(UIEditboxTest, PasteCutsOverLongTextOnACharacterBoundary)
{
    s_clipboard = "abcdefghijkl";
    box.Paste();
    EXPECT_EQ(Text(), "abcdefgh"); // the limit of typing: max chars 8 keeps 8
    EXPECT_EQ(box.caret, 8);
    box.SetText("xy");
    box.caret = 1;
    s_clipboard = "12";
    box.Paste();
    EXPECT_EQ(Text(), "x12y");
    EXPECT_EQ(box.caret, 3);
    // Multi-byte characters at the cut are dropped whole.
    box.SetText(nullptr);
    s_clipboard = "abcdefg\xC3\xA9";
    box.Paste();
    EXPECT_EQ(Text(), "abcdefg");
    box.SetText(nullptr);
    s_clipboard = "abcdef\xC3\xA9";
    box.Paste();
    EXPECT_EQ(Text(), "abcdef\xC3\xA9");
    // A selected text is replaced; CONTROL+C copies the whole text.
    box.SetText("old");
    box.wholeTextSelected = true;
    s_clipboard = "new";
    CV_Core_SetKeyState(17, 1);
    box.OnKeyDown('V');
    EXPECT_EQ(Text(), "new");
    EXPECT_FALSE(box.wholeTextSelected);
    box.SetText("copied");
    box.OnKeyDown('C');
    EXPECT_EQ(s_clipboard, "copied");
}

// Pasted text goes through the filter typing uses: refused characters are left out, the caps and numbers
// rules apply, and the limit counts the whole text wherever the caret is.
TEST_F(UIEditboxTest, PasteGoesThroughTheTypingFilter)
{
    const struct
    {
        bool numbers;
        bool caps;
        const char* before;
        int caret;
        const char* clip;
        const char* after;
    } cases[] = {
        {false, false, "", 0, "a\"b<c&d%e\\f|g", "abcdefg"},
        {false, false, "", 0, "line\none\ttab", "lineonet"},
        {true, false, "", 0, "12a,5 x-", "12.5-"},
        {false, true, "", 0, "AbC", "abc"},
        {false, false, "abcdef", 3, "123456", "abc12def"},
        {true, false, "1", 1,
         "\xC3\xA9"
         "2",
         "12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clip);
        box.numbersOnly = c.numbers;
        box.capsOnly = c.caps;
        box.wholeTextSelected = false;
        box.SetText(c.before[0] != 0 ? "%s" : nullptr, c.before);
        box.caret = c.caret;
        s_clipboard = c.clip;
        box.Paste();
        EXPECT_EQ(Text(), c.after);
        EXPECT_LE(box.text.Length(), box.maxChars);
    }
}

TEST_F(UIEditboxTest, PointerPlacesTheCaretBetweenCharacters)
{
    box.SetText("abcd"); // 10 pixels each; the box's top-left is at (0, 0)
    box.position = Vector3{0, 0, 0};
    box.UpdateLayout();
    UIPoint tl = box.GetTopLeft();
    struct Case
    {
        float x;
        int caret;
    } cases[] = {{0, 0}, {3.9f, 0}, {4.1f, 1}, {23, 2}, {25, 3}, {39, 4}, {100, 4}};
    for (const Case& c : cases)
    {
        box.OnDrag(nullptr, UIPoint{tl.x + c.x, tl.y});
        EXPECT_EQ(box.caret, c.caret) << c.x;
    }
    box.SetText(nullptr);
    box.OnDrag(nullptr, UIPoint{tl.x + 30, tl.y});
    EXPECT_EQ(box.caret, 0);
}

TEST_F(UIEditboxTest, DraggingOverANumericBoxChangesTheNumber)
{
    box.adjustByDragging = true;
    box.SetText("2.5");
    box.position = Vector3{0.5f, 0.5f, 0};
    box.UpdateLayout();
    UIPoint c = box.GetCenter();
    cv_event_t down = {};
    down.type = CV_EVENT_POINTER_PRESSED;
    CV_EventSet<int32_t>(&down, CV_EVENT_AT_POINTER_X, (int32_t)c.x);
    CV_EventSet<int32_t>(&down, CV_EVENT_AT_POINTER_Y, (int32_t)c.y);
    EXPECT_FALSE(box.OnInputEvent(&down));
    EXPECT_FLOAT_EQ(box.dragStep, 0.025f);
    cv_event_t move = {};
    move.type = CV_EVENT_POINTER_MOVED;
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_X, 110);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_PREVIOUS_X, 100);
    EXPECT_TRUE(box.OnInputEvent(&move));
    EXPECT_EQ(Text(), "2.75");
    EXPECT_EQ(s_clicks.size(), 1u);
    box.adjustByDragging = false;
    EXPECT_FALSE(box.OnInputEvent(&move));
}

TEST_F(UIEditboxTest, LongTextShowsItsEndAndCaretAtStartScrollsBack)
{
    TextRecorder recorder;
    box.drawMode = UIEDITBOX_NINEPATCH;
    box.ninePatchWidth = 40;
    box.ninePatchHeight = 20;
    box.maxChars = 20;
    box.UpdateLayout();
    box.SetText("abcdefgh");
    box.caret = 8;
    box.Draw();
    EXPECT_EQ(recorder.Codes(), "efgh");
    recorder.Clear();
    box.caret = 0;
    box.Draw();
    EXPECT_EQ(recorder.Codes(), "abcd");
    // Unfocused: the selection goes.
    box.wholeTextSelected = true;
    s_focused = false;
    box.Draw();
    EXPECT_FALSE(box.wholeTextSelected);
}

TEST_F(UIEditboxTest, FactoryCloneAndProperties)
{
    UIComp* made = UI_NewComponentOfType(UICOMP_EDITBOX);
    ASSERT_NE(dynamic_cast<UICompEditbox*>(made), nullptr);
    made->SetPropertyValueFromString("editbox.max_chars", "12");
    made->SetPropertyValueFromString("editbox.text", "hello");
    UIComp* copy = made->Clone("copy");
    UICompEditbox* e = dynamic_cast<UICompEditbox*>(copy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxChars, 12);
    EXPECT_STREQ(e->text.CStr(), "hello");
    EXPECT_FALSE(e->CanResizeWidth());
    delete copy;
    delete made;
}
} // namespace
