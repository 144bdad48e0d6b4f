// The in-game UI editor: switching it on and off, selecting by pointer and by picker, moving, resizing,
// scaling, re-parenting and re-templating components, the property sheet, key commands, the undo history and
// saving the edited UI file.
#include "../ScreenTestSupport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cv/DataManager.h"
#include "cv/File.h"
#include "framework/screens/ScreenComponentPicker.h"
#include "framework/screens/ScreenComponentProperties.h"
#include "ui/UICompRectangle.h"
#include "ui/UIValue.h"

using namespace sctest;

namespace
{
const int kShift = 16;
const int kControl = 17;
const int kAlt = 18;
const int kEscape = 27;
const int kReturn = 13;
const int kRight = 39;
const int kDown = 40;
const int kDelete = 46;

// What the platform's dialogs answer in a test: by dialog name; a missing name answers null (cancelled).
std::map<std::string, std::string>& Answers()
{
    static std::map<std::string, std::string> answers;
    return answers;
}

// Text measures of the fixture's font: 8 pixels a character, lines 16 high; nothing is drawn.
float FakeTextWidth(cv_font_t*, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The width follows the formatted text, so "Title" measures 40 pixels whichever font is
    // passed; text beyond 1023 characters is cut and not measured.
    return 8.0f * (float)strlen(text);
}

float FakeTextHeight(cv_font_t*, const char*, ...)
{
    return 16.0f;
}

float FakeDrawText(cv_font_t*, const float*, const float*, const char*, ...)
{
    return 0.0f;
}

// A button as far as the editor reads it: a text and a file property besides the base ones.
class TextButton : public UIComp
{
  public:
    explicit TextButton(const char* compName, float x = 0, float y = 0)
    {
        name = compName;
        type = UICOMP_BUTTON;
        // The properties are registered with the addresses of the members, so an edit made through
        // a property shows up directly in text and file.
        AddString("button.text", UIVALUE_SAVED, &text);
        AddFile("button.sound_file", UIVALUE_SAVED, &file);
        position.x = x;
        position.y = y;
        // Both sizes are set by hand because UpdateScale does nothing here and would not derive
        // one from the other.
        width = width_before_scaling = 100;
        height = height_before_scaling = 40;
        scale_type = UISCALE_ACTUAL_SIZE;
    }
    void UpdateScale() override {}
    String text;
    String file;
};

// Fixture for tests that drive the editor through key and pointer events on an 800 x 600 display.
// Component positions are fractions of that display, so x 0.1 is pixel 80 and y 0.1 is pixel 60.
class UIEditorTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Answers().clear();
        // The desktop of these tests shows its dialogs; the game's own prompt has tests of its own.
        Answers()["DialogsAvailable"] = "1";
        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            // The call is logged before an answer is looked up, so a cancelled dialog can be
            // counted too.
            fwtest::Call(std::string("CallExtension ") + name + " " +
                         (parameter != nullptr ? parameter : "null"));
            auto it = Answers().find(name);
            // The pointer belongs to the map entry and holds only until that answer is changed or
            // cleared.
            return it != Answers().end() ? it->second.c_str() : nullptr;
        };
        graphics.GetTextWidth = &FakeTextWidth;
        graphics.GetTextHeight = &FakeTextHeight;
        graphics.DrawText = &FakeDrawText;
        program->parameters.developer_mode = 1;
    }
    void TearDown() override
    {
        // Deleting null does nothing, so tests that never opened these screens need no special
        // case.
        delete ScreenComponentPicker::Find();
        delete ScreenComponentProperties::Find();
        ScreenFixture::TearDown();
    }

    // A shown screen "Edit" with three components a, b, c (100 x 40 at the given fractions), editor on.
    LogScreen* EditedScreen()
    {
        LogScreen* screen = Shown("Edit");
        a = screen->Add("a", 0.1f, 0.1f);   // (80, 60) .. (180, 100)
        b = screen->Add("b", 0.5f, 0.5f);   // (400, 300) .. (500, 340)
        c = screen->Add("c", 0.25f, 0.75f); // (200, 450) .. (300, 490)
        for (UIComp* comp : screen->uiSet->comps)
        {
            comp->ownerScreen = screen;
        }
        SwitchEditor();
        return screen;
    }

    // This toggles: the same call turns the editor on and off again, so a test has to keep track
    // of which state it is in.
    void SwitchEditor()
    {
        Key(kControl, true);
        Send(KeyEvent(CV_EVENT_KEY_DOWN, 'E'));
        Key(kControl, false);
    }

    void KeyDown(int key) { Send(KeyEvent(CV_EVENT_KEY_DOWN, key)); }
    void KeyTap(int key)
    {
        Send(KeyEvent(CV_EVENT_KEY_DOWN, key));
        Send(KeyEvent(CV_EVENT_KEY_UP, key));
    }
    void Move(int x, int y)
    {
        Send(PointerEvent(CV_EVENT_POINTER_MOVED, x, y));
        // An update of zero length lets the manager act on the new pointer place without advancing
        // any time.
        Manager().Update(0.0f);
    }
    void RightPress(int x, int y)
    {
        cv_event_t event = PointerEvent(CV_EVENT_POINTER_PRESSED, x, y);
        // The event is built as an ordinary press and only its button field is then overwritten.
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, CV_INPUT_MOUSE_BUTTON_RIGHT);
        Send(event);
    }
    // The editor's share of a frame: its screens are updated and drawn.
    void EditorFrame() { Manager().DrawEditorOverlay(0.0f); }

    // The picker must have been opened before, since the result of Find() is used unchecked.
    std::vector<std::string> EntryTexts()
    {
        std::vector<std::string> texts;
        for (const ValuePicker::Entry& entry : ScreenComponentPicker::Find()->picker.entries)
        {
            texts.push_back(entry.text.CStr());
        }
        return texts;
    }

    // A screen whose set is read from UI file text, with real component classes, for round trips.
    LogScreen* ScreenFromText(const char* screenName, const std::string& nodes)
    {
        LogScreen* screen = MakeScreen(screenName);
        screen->uiSet->LoadFromText(UIFile(nodes).c_str());
        // The set was filled from memory, so the screen is marked as preloaded by hand before it
        // is pushed; the two updates then bring it fully in.
        screen->preloaded = true;
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
        return screen;
    }

    // Set by EditedScreen() only; in tests that use ScreenFromText() or Shown() directly these
    // stay null.
    LogComp* a = nullptr;
    LogComp* b = nullptr;
    LogComp* c = nullptr;
};

// In pixels the box covers (80, 60) to (180, 110) and the bar (400, 300) to (600, 320).
const char kTwoRectangles[] =
    "<node name=\"box\" type=\"RECTANGLE\" position.x=\"0.1\" position.y=\"0.1\" "
    "rectangle.width=\"100\" rectangle.height=\"50\" scale_type=\"ACTUAL_SIZE\" />\n"
    "<node name=\"bar\" type=\"RECTANGLE\" position.x=\"0.5\" position.y=\"0.5\" "
    "rectangle.width=\"200\" rectangle.height=\"20\" scale_type=\"ACTUAL_SIZE\" />\n";
} // namespace

TEST_F(UIEditorTest, ControlEStartsAndEndsTheEditorWhichFreezesTheScreensAndTheClock)
{
    LogScreen* screen = Shown("Edit");
    LogComp* button = screen->Add("button", 0.1f, 0.1f);
    button->ownerScreen = screen;
    ScreenManager& m = Manager();
    SwitchEditor();
    EXPECT_TRUE(m.editorMode);
    // The switch key is not the text edit of a selected component.
    m.editorSelected = button;
    // A component is selected during this CONTROL+E, so an E taken as a plain letter command would
    // have asked for its text; the count below shows that it did not.
    SwitchEditor();
    EXPECT_FALSE(m.editorMode);
    SwitchEditor();
    EXPECT_EQ(fwtest::CountCalls("CallExtension EditValue: Component Text"), 0);

    size_t steps = screen->steps.size();
    int64_t clock = m.uiTimeMs;
    // Half a second passes, yet neither the screen's recorded steps nor the UI clock may move; the
    // same call after leaving the editor advances both.
    m.UpdateFrame(0.5f);
    EXPECT_EQ(screen->steps.size(), steps);
    EXPECT_EQ(m.uiTimeMs, clock);
    // Screen clicks do not happen while editing: a click selects.
    Click(100, 70);
    EXPECT_EQ(Count("click button"), 0);
    EXPECT_EQ(m.editorSelected, button);

    SwitchEditor();
    EXPECT_FALSE(m.editorMode);
    m.UpdateFrame(0.5f);
    EXPECT_GT(screen->steps.size(), steps);
    EXPECT_GT(m.uiTimeMs, clock);
}

TEST_F(UIEditorTest, AClickSelectsTheComponentUnderThePointerAndTabStepsThroughTheSet)
{
    EditedScreen();
    ScreenManager& m = Manager();
    Click(450, 320);
    EXPECT_EQ(m.editorSelected, b);
    Click(100, 70);
    EXPECT_EQ(m.editorSelected, a);
    // Empty space keeps the selection.
    Click(700, 20);
    EXPECT_EQ(m.editorSelected, a);

    // With no selection TAB has to begin at the head of the set, not after the last component
    // clicked.
    m.editorSelected = nullptr;
    KeyTap(9);
    m.Update(0.0f);
    EXPECT_EQ(m.editorSelected, a); // the first TAB selects the first component
    KeyTap(9);
    m.Update(0.0f);
    EXPECT_EQ(m.editorSelected, b);
    KeyTap(9);
    // The first of these two taps goes from b to c, and the second finds no further component and
    // stays there.
    KeyTap(9);
    EXPECT_EQ(m.editorSelected, c); // no wrap-around
    Key(kShift, true);
    KeyTap(9);
    Key(kShift, false);
    EXPECT_EQ(m.editorSelected, b);
}

TEST_F(UIEditorTest, ThePickerSelectsByKeysAndByClickingTheEditedScreen)
{
    EditedScreen();
    ScreenManager& m = Manager();
    KeyDown('D');
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(m.editorSubScreens.count, 1);
    EXPECT_STREQ(picker->picker.title.CStr(), "Select Active Component:");
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"a", "b", "c"}));
    // A second opener waits until the picker is closed.
    m.OpenComponentPicker("add", nullptr, false, 0, 0);
    // Had the second request been taken, the mode would now read "add".
    EXPECT_STREQ(picker->mode.CStr(), "select");

    KeyDown(kDown);
    // The list opens with nothing selected: the first DOWN reaches entry 0, the second entry 1,
    // which is b.
    KeyDown(kDown);
    KeyDown(kReturn);
    // RETURN only records the choice in the picker; the editor's next frame applies it and closes
    // the picker.
    EditorFrame();
    EXPECT_EQ(m.editorSelected, b);
    EXPECT_EQ(m.editorSubScreens.count, 0);

    // In select mode a press on a component of the edited screen takes it at once.
    KeyDown('D');
    // The point lies inside c, which covers (200, 450) to (300, 490), and not on the list.
    Press(250, 470);
    EditorFrame();
    EXPECT_EQ(m.editorSelected, c);
    EXPECT_EQ(m.editorSubScreens.count, 0);

    // ESCAPE closes without change; RETURN with nothing selected too.
    KeyDown('D');
    KeyDown(kEscape);
    EditorFrame();
    KeyDown('D');
    KeyDown(kReturn);
    EditorFrame();
    EXPECT_EQ(m.editorSelected, c);
    EXPECT_EQ(m.editorSubScreens.count, 0);
}

TEST_F(UIEditorTest, PickerKeysWrapAndPressesOutsideOrWithOtherButtonsCancel)
{
    EditedScreen();
    ScreenManager& m = Manager();
    m.OpenComponentPicker("select", nullptr, true, 600, 20);
    // The reference is kept across the reopenings below, which relies on the same picker object
    // being used each time.
    ValuePicker& list = ScreenComponentPicker::Find()->picker;
    EditorFrame(); // layout
    KeyDown(38);
    // With three entries this is what a step from -1 to -2 gives when wrapped by three: index 1.
    EXPECT_EQ(list.selected, 1); // UP from nothing: the second-to-last
    KeyDown(kDown);
    KeyDown(kDown);
    // From 1 the two steps go to 2 and then past the end to 0.
    EXPECT_EQ(list.selected, 0); // wraps
    // A press on the list's row picks that row.
    float rowY = list.y + list.titleGap + list.lineHeight * 2.5f;
    Press((int)(list.x + 5), (int)rowY);
    EXPECT_EQ(list.selected, 1);
    EXPECT_EQ(list.result, ValuePicker::kAccepted);
    EditorFrame();
    EXPECT_EQ(m.editorSelected, b);

    m.OpenComponentPicker("select", nullptr, true, 600, 20);
    EditorFrame();
    // The picker was reopened with the same arguments, so the row computed above is still in the
    // same place.
    RightPress((int)(list.x + 5), (int)rowY);
    EXPECT_EQ(list.result, ValuePicker::kCancelled);
    EditorFrame();
    EXPECT_EQ(m.editorSelected, b);

    // Outside the list and outside every component: cancelled, nothing applied.
    m.OpenComponentPicker("select", nullptr, true, 600, 20);
    EditorFrame();
    Press(790, 590);
    EXPECT_EQ(list.result, ValuePicker::kCancelled);
    EditorFrame();
    EXPECT_EQ(m.editorSelected, b);
    EXPECT_EQ(m.editorSubScreens.count, 0);
}

TEST_F(UIEditorTest, ATallListIsScaledToFitAndKeptOnScreen)
{
    ValuePicker list;
    list.title.Assign("Title");
    // Sixty entries at 16 pixels need 960 pixels, more than the 600 available, so the text has to
    // shrink.
    for (int i = 0; i < 60; ++i)
    {
        list.AddEntry("entry", nullptr, false);
    }
    // The wanted place is almost off the right edge and above the top, so both directions have to
    // be corrected.
    list.x = 790;
    list.y = -20;
    list.Layout(800, 600, 0, 0);
    EXPECT_LT(list.textScale, 1.0f);
    // The scaled list fills the display height except for two margins above it and two below.
    EXPECT_NEAR(list.height, 600.0f - 4.0f * list.margin, 1e-3f);
    EXPECT_LE(list.x + list.width + 2 * list.margin, 800.0f + 1e-3f);
    EXPECT_GE(list.y, 2 * list.margin);
}

TEST_F(UIEditorTest, ControlDragMovesTheComponentAndEscapeRestoresIt)
{
    EditedScreen();
    ScreenManager& m = Manager();
    Key(kControl, true);
    // The press is 20 pixels right of and 10 below the corner of a at (80, 60). The drag keeps
    // this offset, so a pointer at (200, 170) puts the corner at (180, 160).
    Press(100, 70);
    EXPECT_EQ(m.pointers[0].editorDragMode, 2);
    Move(200, 170);
    EXPECT_EQ(m.editorSelected, a);
    EXPECT_NEAR(a->GetPosition().x, 180.0f, 1e-3f);
    EXPECT_NEAR(a->GetPosition().y, 160.0f, 1e-3f);
    Release(200, 170);
    Key(kControl, false);
    Move(300, 300);
    EXPECT_NEAR(a->GetPosition().x, 180.0f, 1e-3f); // the drag ended with the release

    // A child moves in its parent's frame and keeps its pixel place under the pointer.
    m.ChangeComponentParent(c, b);
    Key(kControl, true);
    Press(250, 470);
    Move(260, 480);
    // The pointer has already moved c by 10 pixels here. ESCAPE puts it back, and the move that
    // follows while the button is still down must not pick the drag up again.
    Key(kEscape, true);
    Move(270, 490);
    Key(kEscape, false);
    Key(kControl, false);
    EXPECT_NEAR(c->GetPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(c->GetPosition().y, 450.0f, 1e-3f);
    // The placeholder stands in for the pressed component until the button is released, so the
    // abandoned press has no real component to act on.
    EXPECT_EQ(m.pointers[0].pressedComp, m.GetPlaceholder());
    Release(270, 490);
    Move(280, 500);
    EXPECT_NEAR(c->GetPosition().x, 200.0f, 1e-3f);
}

TEST_F(UIEditorTest, CornersScaleAndRotateTheSelectedComponent)
{
    EditedScreen();
    ScreenManager& m = Manager();
    m.editorSelected = a;
    // Bottom-right corner at (180, 100); the anchor at (80, 60).
    Press(181, 101);
    EXPECT_EQ(m.pointers[0].editorDragMode, 3);
    // Measured from the anchor, the press was at (101, 41) and the pointer is now at (202, 82),
    // twice as far, hence a scale of 2.
    Move(282, 142);
    EXPECT_NEAR(a->scale, 2.0f, 1e-3f);
    Release(282, 142);

    // Back to the original size, or the top-right corner would no longer be at (180, 60) for the
    // next press.
    a->scale = 1;
    Key(kAlt, true);
    Press(180, 60); // top-right corner, straight right of the anchor... rotated by the drag
    EXPECT_EQ(m.pointers[0].editorDragMode, 5);
    // The pointer goes from (100, 0) to (0, 100) relative to the anchor, which is 90 degrees; the
    // check takes the absolute value and leaves the sign open.
    Move(80, 160); // a quarter turn about the anchor
    Key(kAlt, false);
    EXPECT_NEAR(fabsf(a->angle.z), 3.14159265f / 2.0f, 1e-3f);
    Release(80, 160);
}

TEST_F(UIEditorTest, EdgesResizeComponentsThatCanChangeTheirSize)
{
    LogScreen* screen = ScreenFromText("Boxes", kTwoRectangles);
    SwitchEditor();
    ScreenManager& m = Manager();
    UIComp* box = screen->GetComp("box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->CanResizeWidth());
    m.editorSelected = box;
    // The right edge of the box (80, 60) .. (180, 110), away from the corners.
    Press(182, 85);
    EXPECT_EQ(m.pointers[0].editorDragMode, 6);
    Move(212, 85);
    EXPECT_NEAR(box->width_before_scaling, 130.0f, 1e-3f);
    EXPECT_NEAR(box->height_before_scaling, 50.0f, 1e-3f);
    Release(212, 85);
    // The box is now 130 wide, from 80 to 210, so x 130 is still well away from its corners.
    // Moving 20 pixels down turns the height of 50 into 70.
    Press(130, 111);
    EXPECT_EQ(m.pointers[0].editorDragMode, 7);
    Move(130, 131);
    EXPECT_NEAR(box->height_before_scaling, 70.0f, 1e-3f);
    Release(130, 131);
    // A component whose size follows its content gets no resize handle.
    LogComp* plain = new LogComp("plain", 0.5f, 0.1f, 100, 40); // (400, 60) .. (500, 100)
    screen->uiSet->AddComp(plain);
    plain->ownerScreen = screen;
    m.editorSelected = plain;
    // Two pixels beyond the edge would be a resize grip on a rectangle; here it is empty space,
    // which starts no drag and keeps the selection.
    Press(502, 80);
    EXPECT_EQ(m.pointers[0].editorDragMode, 0);
    Release(502, 80);
    EXPECT_EQ(m.editorSelected, plain);
}

TEST_F(UIEditorTest, ThePickerReparentsAndRetemplatesTheSelectedComponent)
{
    EditedScreen();
    ScreenManager& m = Manager();
    // Only components listed before the target can become its parent.
    m.editorSelected = a;
    KeyDown('P');
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"<NO PARENT>"}));
    KeyDown(kEscape);
    EditorFrame();

    m.editorSelected = c;
    KeyDown('P');
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    EXPECT_STREQ(picker->picker.title.CStr(), "Pick new parent for 'c'");
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"<NO PARENT>", "a", "b"}));
    // The mark shows the current parent, which for c is none.
    EXPECT_TRUE(picker->picker.entries[0].marked);
    KeyDown(kDown);
    // The mark is not the selection: counting from nothing, two steps land on entry 1, a. Counting
    // from the marked entry 0 they would have reached b.
    KeyDown(kDown);
    KeyDown(kReturn);
    EditorFrame();
    EXPECT_EQ(c->parent, a);
    // The new parent must not shift the component on the display, so its position is recalculated
    // relative to a.
    EXPECT_NEAR(c->GetPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(c->GetPosition().y, 450.0f, 1e-3f);

    // Templates of the target's type, the current one marked.
    UISet* templates = new UISet("ui/templates.xml");
    m.templateSet = templates;
    // The manager and the UI context each hold their own pointer to the template set, so both are
    // set.
    UI_GetContext()->templateSet = templates;
    TextButton* plain = new TextButton("PlainButton");
    TextButton* red = new TextButton("RedButton");
    red->color = Color{1, 0, 0, 1};
    templates->AddComp(plain);
    templates->AddComp(red);
    c->inherit = plain;
    KeyDown('I');
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"PlainButton", "RedButton"}));
    EXPECT_TRUE(picker->picker.entries[0].marked);
    KeyDown(kDown);
    // The marked entry 0 is again not the starting point; from there two steps in a list of two
    // would have wrapped back to PlainButton.
    KeyDown(kDown);
    KeyDown(kReturn);
    EditorFrame();
    EXPECT_EQ(c->inherit, red);
    // The green part is 0 in RedButton's colour, so c has taken over the template's values and not
    // only the link to it.
    EXPECT_EQ(c->color.g, 0.0f);
}

TEST_F(UIEditorTest, TheAddPickerCreatesTheChosenTypeWhereTheRightButtonWasPressed)
{
    LogScreen* screen = EditedScreen();
    ScreenManager& m = Manager();
    // This point is outside a, b and c, and nothing is selected, so the right button offers the
    // types to add.
    RightPress(600, 200);
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->mode.CStr(), "add");
    ASSERT_EQ(picker->picker.entries.count, 22);
    EXPECT_STREQ(picker->picker.entries[5].text.CStr(), "Image");
    // Image is entry 5, and the first step goes from nothing to entry 0, so six steps are needed.
    for (int i = 0; i < 6; ++i)
    {
        KeyDown(kDown);
    }
    KeyDown(kReturn);
    EditorFrame();
    UIComp* made = screen->GetComp("image_1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, UICOMP_IMAGE);
    // The new component is placed where the right button was pressed, not where the list was
    // drawn.
    EXPECT_NEAR(made->GetPosition().x, 600.0f, 1e-3f);
    EXPECT_NEAR(made->GetPosition().y, 200.0f, 1e-3f);
    EXPECT_EQ(m.editorSelected, made);

    // The right button on the selected component opens its property sheet instead.
    m.editorSelected = b;
    RightPress(450, 320);
    // The picker object still exists from the first half of the test; only its place in the stack
    // tells that it was not opened again.
    EXPECT_EQ(ScreenComponentPicker::Find()->inStack, false);
    ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->comp, b);
    EXPECT_EQ(m.editorPropertiesTarget, b);
}

TEST_F(UIEditorTest, ThePropertySheetListsAndEditsValuesThroughTheTextDialog)
{
    EditedScreen();
    ScreenManager& m = Manager();
    TextButton* button = new TextButton("ok", 0.1f, 0.8f);
    m.GetTopScreen()->uiSet->AddComp(button);
    m.editorSelected = button;
    // The sheet opens at the pointer. At x 700 it would stick out on the right, which is what the
    // bounds check below needs.
    Input().axes[CV_INPUT_MOUSE_X] = 700;
    Input().axes[CV_INPUT_MOUSE_Y] = 10;
    m.Update(0.0f);
    KeyDown('O');
    ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(m.editorSubScreens.count, 1);
    EXPECT_EQ(sheet->comp, button);
    EXPECT_EQ(m.editorPropertiesTarget, button);
    // Pushed inside the display.
    EXPECT_LE(sheet->x + sheet->totalWidth, 800.0f);
    EXPECT_GE(sheet->y, 0.0f);
    int listed = sheet->GetListedCount();
    int hidden = 0;
    for (int i = 0; i < button->GetNumProperties(); ++i)
    {
        // Hidden properties get no row, so the number of rows is the number of properties without
        // them.
        hidden += (button->GetPropertyByIndex(i)->flags & UIVALUE_HIDDEN) != 0 ? 1 : 0;
    }
    EXPECT_EQ(listed, button->GetNumProperties() - hidden);
    // The extra row is the title.
    EXPECT_EQ(sheet->totalHeight, sheet->rowHeight * (listed + 1));

    int alphaRow = -1;
    for (int i = 0; i < listed; ++i)
    {
        alphaRow = std::string(sheet->GetListed(i)->name) == "alpha" ? i : alphaRow;
    }
    ASSERT_GE(alphaRow, 0);
    // Row i starts i + 1 row heights below the top because of the title; the 2 pixels move the
    // press inside the row.
    int rowY = (int)sheet->y + (alphaRow + 1) * sheet->rowHeight + 2;
    int rowX = (int)sheet->x + 20;
    // A cancelled dialog changes nothing.
    Press(rowX, rowY);
    // The current value is handed to the dialog as its starting text. No answer is set yet, so
    // this press counts as cancelled.
    EXPECT_EQ(fwtest::CountCalls("CallExtension EditValue: alpha 1"), 1);
    EXPECT_EQ(button->alpha, 1.0f);
    Answers()["EditValue: alpha"] = "0.25";
    Press(rowX, rowY);
    EXPECT_EQ(button->alpha, 0.25f);

    // The title row drags the sheet and opens nothing.
    float x0 = sheet->x, y0 = sheet->y;
    Press(rowX, (int)sheet->y + 2);
    // The event is sent without an update after it, so the sheet has to follow the pointer as soon
    // as the move arrives.
    Send(PointerEvent(CV_EVENT_POINTER_MOVED, rowX + 10, (int)y0 + 2 + 20));
    EXPECT_NEAR(sheet->x, x0 + 10, 1e-3f);
    EXPECT_NEAR(sheet->y, y0 + 20, 1e-3f);
    Release(rowX + 10, (int)y0 + 22);
    EXPECT_EQ(fwtest::CountCalls("CallExtension EditValue: name"), 0);

    // A press outside closes it.
    Press((int)sheet->x - 5, (int)sheet->y - 5);
    EXPECT_EQ(m.editorSubScreens.count, 0);
    EXPECT_EQ(m.editorPropertiesTarget, nullptr);
}

TEST_F(UIEditorTest, ThePropertySheetShowsLongAndMultiLineValuesShortened)
{
    TextButton button("b");
    UIValue* text = button.FindProperty("button.text");
    // The 40-character value is cut after 36 characters and ends in a coloured "..."; line breaks
    // and tabs are shown as two-character escapes, so a value stays on one line.
    const struct
    {
        const char* value;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"short", "short"},
        {"0123456789012345678901234567890123456789",
         "012345678901234567890123456789012345|#00ff00|...|#ffffff| "},
        {"one\ntwo\tthree", "one\\ntwo\\tthree"},
    };
    for (const auto& c : cases)
    {
        button.text = c.value;
        EXPECT_STREQ(ScreenComponentProperties::DisplayText(text).CStr(), c.shown) << c.value;
    }
}

TEST_F(UIEditorTest, ChosenFilesBecomeSearchPathRelativeValues)
{
    TempDir temp;
    CV_File_AddSearchPath("docs://", true);
    // The kind decides how much of the path is kept. Sounds and plain files lose their extension
    // and fonts keep it. A shader effect is reduced to the part between "shaders/ui-" and ".xml";
    // elsewhere, as in gfx/, the call still succeeds but the value is empty. A file outside the
    // search paths makes the call fail.
    const struct
    {
        const char* path;
        int kind;
        bool ok;
        const char* value;
    } cases[] = {
        {"docs://sounds/boom.wav", UIVALUE_SOUND, true, "sounds/boom"},
        {"docs://music/theme.ogg", UIVALUE_FILE, true, "music/theme"},
        {"docs://shaders/ui-glow.xml", UIVALUE_SHADEREFFECT, true, "glow"},
        {"docs://gfx/ui-glow.xml", UIVALUE_SHADEREFFECT, true, ""},
        {"docs://fonts/big.qfn", UIVALUE_FONT, true, "fonts/big.qfn"},
        {"/tmp/elsewhere/boom.wav", UIVALUE_SOUND, false, ""},
    };
    for (const auto& c : cases)
    {
        String value;
        EXPECT_EQ(ScreenComponentProperties::RelativeValueForFile(c.path, c.kind, &value), c.ok) << c.path;
        EXPECT_STREQ(value.CStr(), c.value) << c.path;
    }

    // Through the sheet: a file outside every search path is reported and changes nothing.
    TextButton button("b");
    button.file = "kept";
    ScreenComponentProperties* sheet = ScreenComponentProperties::Register();
    // The sheet now points at a button that lives on this test's stack, so the pointer is cleared
    // again before the test ends; the sheet itself is deleted only in TearDown.
    sheet->comp = &button;
    Answers()["OpenFileDialog"] = "/tmp/elsewhere/boom.wav";
    // For a file property the left button opens the file dialog instead of the text dialog.
    sheet->EditProperty(button.FindProperty("button.sound_file"), CV_INPUT_MOUSE_BUTTON_LEFT);
    EXPECT_STREQ(button.file.CStr(), "kept");
    EXPECT_EQ(reports.Count("The file needs to be located under one of added CV search paths.\nThis isn't: "
                            "'/tmp/elsewhere/boom.wav'"),
              1);
    Answers()["OpenFileDialog"] = "docs://sounds/boom.wav";
    sheet->EditProperty(button.FindProperty("button.sound_file"), CV_INPUT_MOUSE_BUTTON_LEFT);
    EXPECT_STREQ(button.file.CStr(), "sounds/boom");
    EXPECT_EQ(fwtest::CountCalls("CallExtension OpenFileDialog Files"), 2);
    // The right button edits any kind as text.
    Answers()["EditValue: button.sound_file"] = "typed";
    sheet->EditProperty(button.FindProperty("button.sound_file"), CV_INPUT_MOUSE_BUTTON_RIGHT);
    EXPECT_STREQ(button.file.CStr(), "typed");
    sheet->comp = nullptr;
    CV_File_RemoveSearchPath("docs://");
}

TEST_F(UIEditorTest, KeysMoveDeleteCloneReorderAndRenameTheSelectedComponent)
{
    LogScreen* screen = EditedScreen();
    ScreenManager& m = Manager();
    m.editorSelected = a;
    KeyTap(kRight);
    // A plain arrow key moves by one pixel, from 80 to 81; with SHIFT the step is ten, as the move
    // from 60 to 70 below shows.
    EXPECT_NEAR(a->GetPosition().x, 81.0f, 1e-3f);
    Key(kShift, true);
    KeyTap(kDown);
    Key(kShift, false);
    EXPECT_NEAR(a->GetPosition().y, 70.0f, 1e-3f);

    // Names: trailing digits count on; the clone sits right after its source.
    const struct
    {
        const char* source;
        const char* clone;
    } names[] = {{"button9", "button10"}, {"panel", "panel2"}};
    for (const auto& n : names)
    {
        b->name = n.source;
        m.editorSelected = b;
        KeyTap('C');
        EXPECT_STREQ(m.editorSelected->name.CStr(), n.clone);
        // The source b is at index 1, so its clone belongs at 2, ahead of c.
        EXPECT_EQ(screen->uiSet->comps.IndexOf(m.editorSelected), 2);
        // The clone is moved by 0.05 of the display, from 0.5 to 0.55, so it does not cover its
        // source exactly.
        EXPECT_NEAR(m.editorSelected->position.x, 0.55f, 1e-5f);
        m.editorSelected = m.editorSelected;
        // The clone is removed so that the next pass starts from the same order.
        screen->uiSet->DeleteComp(m.editorSelected);
    }
    b->name = "button9";
    m.editorSelected = b;
    KeyTap('C');
    // Cloning selects the clone, so the source has to be selected again. Its next name, button10,
    // is taken by now, and the count goes on to button11.
    m.editorSelected = b;
    KeyTap('C');
    EXPECT_STREQ(m.editorSelected->name.CStr(), "button11");
    screen->uiSet->DeleteComp(screen->GetComp("button10"));
    screen->uiSet->DeleteComp(screen->GetComp("button11"));
    b->name = "b";

    // Z order: SHIFT+Z on the first does nothing; a child stops at its parent.
    m.editorSelected = a;
    Key(kShift, true);
    KeyTap('Z');
    Key(kShift, false);
    EXPECT_EQ(screen->uiSet->comps[0], a);
    m.ChangeComponentParent(c, b);
    // The call returns true although nothing moves: c sits right behind its parent b, and the step
    // is refused with a report.
    EXPECT_TRUE(m.ChangeComponentZOrder(c, -1));
    EXPECT_EQ(screen->uiSet->comps.IndexOf(c), 2);
    EXPECT_EQ(reports.Count("Component 'b' is 'c's parent. Can't move past that one."), 1);
    m.editorSelected = a;
    // Without SHIFT the step goes the other way, and a changes places with b.
    KeyTap('Z');
    EXPECT_EQ(screen->uiSet->comps.IndexOf(a), 1);

    // Names from the dialog; a cancelled dialog keeps the name.
    KeyTap('N');
    EXPECT_STREQ(a->name.CStr(), "a");
    Answers()["EditValue: Component Name"] = "renamed";
    KeyTap('N');
    EXPECT_STREQ(a->name.CStr(), "renamed");

    // Deleting the last selects the new last; deleting the only one leaves nothing.
    m.editorSelected = c;
    KeyTap(kDelete);
    EXPECT_EQ(screen->uiSet->GetNumComps(), 2);
    EXPECT_EQ(m.editorSelected, screen->uiSet->comps[1]);
    m.editorSelected = screen->uiSet->comps[0];
    // Two deletes in a row work only because the first one leaves the remaining component
    // selected.
    KeyTap(kDelete);
    KeyTap(kDelete);
    EXPECT_EQ(screen->uiSet->GetNumComps(), 0);
    EXPECT_EQ(m.editorSelected, nullptr);
}

TEST_F(UIEditorTest, NumpadAndShiftLettersSetTheAlignment)
{
    EditedScreen();
    ScreenManager& m = Manager();
    m.editorSelected = a;
    // The expected values all differ from one to the next, so a key that did nothing would be
    // noticed by the value left over from the case before it.
    const struct
    {
        int key;
        bool shift;
        int align;
    } cases[] = {{97, false, 1}, {101, false, 12}, {105, false, 2}, {'V', true, 8}, {'C', true, 0}};
    for (const auto& c : cases)
    {
        // SHIFT is set for each case because letters align only with it; a plain C would clone the
        // component.
        Key(kShift, c.shift);
        KeyTap(c.key);
        EXPECT_EQ(a->align, c.align) << c.key;
    }
    Key(kShift, false);
}

TEST_F(UIEditorTest, HistoryKeepsDistinctSnapshotsAndUndoesAndRedoesWithinItsBound)
{
    LogScreen* screen = ScreenFromText("Boxes", kTwoRectangles);
    UIComp* box = screen->GetComp("box");
    std::string first = UIWrittenText(*screen->uiSet);
    UIEditorHistory history;
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());
    history.AddSnapshot(screen);
    // The second snapshot equals the first and is not stored, so undo never spends a step on an
    // unchanged state.
    history.AddSnapshot(screen);
    EXPECT_EQ(history.GetCount(), 1);
    EXPECT_FALSE(history.Undo()); // one snapshot: nothing before it
    EXPECT_EQ(UIWrittenText(*screen->uiSet), first);

    box->position.x = 0.2f;
    history.AddSnapshot(screen);
    std::string second = UIWrittenText(*screen->uiSet);
    ASSERT_NE(second, first);
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(UIWrittenText(*screen->uiSet), first);
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(UIWrittenText(*screen->uiSet), second);
    EXPECT_FALSE(history.Redo());

    // A new change after an undo drops the redo branch.
    EXPECT_TRUE(history.Undo());
    // The component is looked up by name again, since restoring a snapshot may have rebuilt the
    // set and left the earlier box pointer stale.
    screen->GetComp("bar")->position.y = 0.9f;
    history.AddSnapshot(screen);
    // The first snapshot and this change remain; the undone one, with x at 0.2, is gone.
    EXPECT_EQ(history.GetCount(), 2);
    EXPECT_FALSE(history.Redo());
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(UIWrittenText(*screen->uiSet), first);

    // 31 changes keep the newest 30: 29 steps back.
    history.Clear();
    // The positions run from 0.00 to 0.30. The first snapshot is pushed out by the 31st, so 0.01
    // is the oldest state left.
    for (int i = 0; i < 31; ++i)
    {
        screen->GetComp("box")->position.x = 0.01f * (float)i;
        history.AddSnapshot(screen);
    }
    EXPECT_EQ(history.GetCount(), UIEditorHistory::kMaxSnapshots);
    // The position counts from one: 30 is the newest snapshot, and 29 undo steps lead to the
    // first.
    EXPECT_EQ(history.GetPosition(), 30);
    int steps = 0;
    while (history.Undo())
    {
        ++steps;
    }
    EXPECT_EQ(steps, 29);
    EXPECT_NEAR(screen->GetComp("box")->position.x, 0.01f, 1e-5f);

    // Another screen starts a new history.
    LogScreen* other = ScreenFromText("Other", kTwoRectangles);
    // Snapshots belong to one screen, so those of "Boxes" are dropped instead of being mixed with
    // the new ones.
    history.AddSnapshot(other);
    EXPECT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetSnapshotScreen(0), other);
}

TEST_F(UIEditorTest, ControlZUndoesAnEditAndShiftRedoesIt)
{
    LogScreen* screen = ScreenFromText("Boxes", kTwoRectangles);
    SwitchEditor();
    ScreenManager& m = Manager();
    std::string before = UIWrittenText(*screen->uiSet);
    Click(100, 70); // the snapshot of the button press is the state before any change
    ASSERT_EQ(m.editorSelected, screen->GetComp("box"));
    Key(kShift, true);
    KeyTap(kRight);
    Key(kShift, false);
    std::string after = UIWrittenText(*screen->uiSet);
    ASSERT_NE(after, before);
    // One snapshot is from the mouse press and one from after the key's move.
    EXPECT_EQ(m.undoHistory.GetCount(), 2);

    Key(kControl, true);
    KeyTap('Z');
    EXPECT_EQ(UIWrittenText(*screen->uiSet), before);
    // An undo must leave the screen fully entered and opaque, not start its entry again.
    EXPECT_TRUE(screen->enterDone);
    EXPECT_EQ(screen->alpha, 1.0f);
    KeyTap('Z'); // at the start: nothing more
    EXPECT_EQ(UIWrittenText(*screen->uiSet), before);
    Key(kShift, true);
    // CONTROL is still held from above, so this is CONTROL+SHIFT+Z and not the Z-order command.
    KeyTap('Z');
    Key(kShift, false);
    Key(kControl, false);
    EXPECT_EQ(UIWrittenText(*screen->uiSet), after);
    // The box started at pixel 80 and the redone step was ten pixels.
    EXPECT_NEAR(screen->GetComp("box")->GetPosition().x, 90.0f, 1e-3f);
}

// S writes the file the screen was read from with the edit in it: the attributes the file gave stay as
// they were (none of the writer's own added), and the file reads back as the edited screen.
TEST_F(UIEditorTest, SSavesTheEditIntoTheFileItReadAndItReadsBackEqual)
{
    TempDir temp;
    // The folder has to exist before the file can be written into it.
    ASSERT_EQ(system(("mkdir -p '" + NativePath("docs://ui") + "'").c_str()), 0);
    WriteBytes("docs://ui/Saved.xml", UIFile(kTwoRectangles));
    CV_File_AddSearchPath("docs://", true);
    ScreenManager& m = Manager();
    // An empty template set, so that the screen's own set does not become the templates.
    m.templateSet = new UISet("ui/templates.xml");
    UI_GetContext()->templateSet = m.templateSet;
    ScreenTemplate* screen = m.CreateScreenFromTemplate("Saved", "ui/Saved.xml");
    ASSERT_NE(screen, nullptr);
    owned.push_back(screen);
    ASSERT_TRUE(m.PreloadScreen(screen));
    ASSERT_EQ(screen->uiSet->GetNumComps(), 2);
    m.PushScreen(screen, 0);
    m.Update(0.0f);
    m.Update(1.0f);
    SwitchEditor();
    m.editorSelected = screen->GetComp("bar");
    Key(kShift, true);
    // Ten pixels of 800 are 0.0125, so the bar moves from 0.5 to 0.5125.
    KeyTap(kRight);
    Key(kShift, false);
    KeyTap('S');
    CV_File_RemoveSearchPath("docs://");

    std::string written = ReadBytes("docs://ui/Saved.xml");
    std::string expected = written;
    const std::string movedX = "position.x=\"0.5125\"";
    ASSERT_NE(expected.find(movedX), std::string::npos) << written;
    // The one intended change is turned back, so what is left must equal the original file.
    expected.replace(expected.find(movedX), movedX.size(), "position.x=\"0.5\"");
    DMDatabase asWritten;
    DMDatabase asRead;
    ASSERT_TRUE(asWritten.LoadFromMemory(expected.c_str(), expected.size()));
    const std::string file = UIFile(kTwoRectangles);
    ASSERT_TRUE(asRead.LoadFromMemory(file.c_str(), file.size()));
    // Both texts go through the same parser and writer, so the comparison is about nodes and
    // attributes and not about spacing. The returned buffers belong to the caller and are deleted
    // below.
    TextBuffer* a = asWritten.SaveToMemory();
    TextBuffer* b = asRead.SaveToMemory();
    EXPECT_EQ(std::string(a->CStr(), a->Length()), std::string(b->CStr(), b->Length()));
    delete a;
    delete b;
    UISet reread("ui/Saved.xml");
    ASSERT_TRUE(reread.LoadFromText(written.c_str()));
    ASSERT_EQ(reread.GetNumComps(), 2);
    EXPECT_NEAR(reread.GetComp("bar")->position.x, 0.5f + 10.0f / 800.0f, 1e-5f);
    // This compares the complete sets as the writer sees them, so a property lost in saving would
    // show up even if it is not the position.
    EXPECT_EQ(UIWrittenText(reread), UIWrittenText(*screen->uiSet));
}

TEST_F(UIEditorTest, AScreenshotOfNoSizeOnlyReportsTheSize)
{
    Manager().SaveScreenshot(0, 100);
    EXPECT_EQ(IndexOf("create SCREENSHOT_0x100 8 0x100"), -1);
    // The search for the start of the name also catches a render target created under some other
    // size.
    for (const std::string& line : Log())
    {
        EXPECT_EQ(line.find("create SCREENSHOT"), std::string::npos) << line;
    }
}

TEST_F(UIEditorTest, DeletingAComponentTheEditorScreensShowLeavesNoDanglingReference)
{
    LogScreen* screen = EditedScreen();
    ScreenManager& m = Manager();
    m.editorSelected = b;
    m.OpenComponentProperties(10, 10);
    ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
    ASSERT_EQ(sheet->comp, b);
    // The component is deleted behind the editor's back while three pointers refer to it: the
    // sheet's, the selection and the properties target.
    screen->uiSet->DeleteComp(b);
    EXPECT_EQ(sheet->comp, nullptr);
    EXPECT_EQ(m.editorSelected, nullptr);
    EXPECT_EQ(m.editorPropertiesTarget, nullptr);
    // The sheet stays open without a component, and both drawing it and closing it by key have to
    // cope with that.
    EditorFrame();
    KeyDown(kEscape);
    EXPECT_EQ(m.editorSubScreens.count, 0);

    m.editorSelected = c;
    KeyDown('P');
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    ASSERT_EQ(picker->target, c);
    screen->uiSet->DeleteComp(a);
    // Entry 0 is "<NO PARENT>", so entry 1 was a. The entry stays in the list and only its pointer
    // is cleared.
    EXPECT_EQ(picker->picker.entries[1].comp, nullptr);
    screen->uiSet->DeleteComp(c);
    EXPECT_EQ(picker->target, nullptr);
    // One step selects "<NO PARENT>", which is then accepted with no target left; the picker must
    // simply close.
    KeyDown(kDown);
    KeyDown(kReturn);
    EditorFrame();
    EXPECT_EQ(m.editorSubScreens.count, 0);
}
