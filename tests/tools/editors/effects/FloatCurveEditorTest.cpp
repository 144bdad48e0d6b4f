// The float curve editor: curve texts in and out, the multiplier, adding, moving and removing nodes on the
// graph, the checks before a curve is sent, and the presets saved to and read from the preset file.
#include <gtest/gtest.h>

#include <cmath>

#include "EffectEditorsTestSupport.h"
#include "cv/Input.h"
#include "ui/UICompListbox.h"

using namespace edtest;

namespace
{
// The three presets are chosen for the tests below: two names share "fade" for the filter, "grow"
// has a peak of 4, and "fade_in" has a peak of 2.5, which is not a whole number. Tests also rely
// on the order, for example on "grow" being the second line.
const char* const kPresets =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"curves\">\n"
    " <node id=\"fade_out\" t0=\"0\" v0=\"1\" t1=\"1\" v1=\"0\" />\n"
    " <node id=\"grow\" t0=\"0\" v0=\"0\" t1=\"1\" v1=\"4\" />\n"
    " <node id=\"fade_in\" t0=\"0\" v0=\"0\" t1=\"0.5\" v1=\"2.5\" t2=\"1\" v2=\"1\" />\n"
    "</array>\n</root>\n";

class FloatCurveEditorTest : public EffectEditorsFixture
{
  protected:
    // Builds the editor with bare components in place of its UI file, then shows the asker, which
    // records the messages sent back. A component that the editor looks up has to be named in this
    // list to exist here.
    void SetUp() override
    {
        EffectEditorsFixture::SetUp();
        editor = Editor<ScreenEditorFloatCurveEditor>("EditorFloatCurveEditor");
        ASSERT_NE(editor, nullptr);
        GiveComps(editor, {{"Title", "TEXTBOX"},
                           {"Visual", "MARKER"},
                           {"Values", "LISTBOX"},
                           {"Filter", "EDITBOX"},
                           {"name", "EDITBOX"},
                           {"value_mul", "TEXTBOX"},
                           {"scale_edit", "RECTANGLE"},
                           {"Select", "BUTTON"},
                           {"Cancel", "BUTTON"},
                           {"save", "BUTTON"},
                           {"minus", "BUTTON"},
                           {"plus", "BUTTON"},
                           {"fader", "RECTANGLE"}});
        UIComp* visual = editor->GetComp("Visual");
        // The graph's place is worked out from this component, so it needs a real area before a
        // press can be aimed. If the graph filled all of it, a pixel would be 0.005 in t and 0.01
        // in v, which is why positions are compared with a tolerance after a move.
        visual->width = visual->width_before_scaling = 200.0f;
        visual->height = visual->height_before_scaling = 100.0f;
        asker = new ReplyScreen("CurveAsker");
        Show(asker);
    }
    void TearDown() override
    {
        // The stack is emptied without leave procedures: the preset thumbnails go back while their bitmap
        // table still stands, not in a later test's.
        if (editor != nullptr)
        {
            // The null check matters because the fixture's TearDown also runs when SetUp stopped
            // at its ASSERT.
            editor->OnLeave();
        }
        EffectEditorsFixture::TearDown();
        // The asker is deleted last, after the base fixture has emptied the stack that still
        // refers to it.
        delete asker;
    }

    // Can be called repeatedly in one test; each call gives the same editor a new curve. The third
    // argument is the key in front of "=" in the message the asker receives.
    void Open(const char* curve, bool limited = false)
    {
        editor->Open("alpha_curve", asker, "Parm,alpha_curve", curve, limited);
        Manager().Update(1.0f);
    }
    // Writes the nodes as the editor holds them, already divided by the multiplier and cut to four
    // significant digits: 2.5 under a multiplier of 3 reads 0.8333.
    std::string Nodes() const
    {
        std::string text;
        for (const FloatCurveNode& n : editor->nodes)
        {
            char item[64];
            snprintf(item, sizeof(item), "%s%.4g,%.4g", text.empty() ? "" : " ", (double)n.t, (double)n.v);
            text += item;
        }
        return text;
    }
    // The screen point of graph coordinates (t, v).
    void Point(float t, float v, float* x, float* y) const
    {
        float left, top, w, h;
        ASSERT_TRUE(editor->GetGraph(&left, &top, &w, &h));
        *x = left + t * w;
        *y = top + h - v * h;
    }
    // Aims in graph coordinates and rounds to whole pixels, as a real pointer event would. Button
    // 510 is the left one and 511 the right one. No release is sent, so a press that catches a
    // node leaves it dragged.
    void PressAt(float t, float v, int button = 510)
    {
        float x, y;
        Point(t, v, &x, &y);
        cv_event_t event = PointerEvent(CV_EVENT_POINTER_PRESSED, (int)lroundf(x), (int)lroundf(y));
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, (uint16_t)button);
        editor->OnInputEvent(&event);
    }
    void MoveTo(float t, float v)
    {
        float x, y;
        Point(t, v, &x, &y);
        cv_event_t event = PointerEvent(CV_EVENT_POINTER_MOVED, (int)lroundf(x), (int)lroundf(y));
        editor->OnInputEvent(&event);
    }
    void Click(const char* name) { editor->OnClick(editor->GetComp(name)); }

    ScreenEditorFloatCurveEditor* editor = nullptr;
    ReplyScreen* asker = nullptr;
};
} // namespace

TEST_F(FloatCurveEditorTest, CurveTextsAreReadAndWrittenWithoutLosingPrecision)
{
    // One array serves all the cases, so parsing also has to replace what the previous case left:
    // the last case, an empty text, must come out empty after a case with two nodes.
    Array<FloatCurveNode> nodes;
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"0,0;0.5,2.5;1,1", "0,0;0.5,2.5;1,1"},
        {"0.1234,123", "0.1234,123"}, // once written "0.12,1.2e+02": every open and Select changed the curve
        {"0;1,abc", "0,0;1,0"},       // no comma and no number both read 0
        {"0,1;;1,0", "0,1;1,0"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        FloatCurve_ParseText(c.in, &nodes);
        EXPECT_EQ(FloatCurve_FormatText(nodes, 1.0f).CStr(), std::string(c.out));
    }
}

TEST_F(FloatCurveEditorTest, OpeningNormalisesByAWholeMultiplierAndSelectSendsTheSameCurve)
{
    // The peak of 2.5 is rounded up to a multiplier of 3, so the nodes hold 2.5/3 = 0.8333 and 1/3
    // = 0.3333. Select multiplies them back, and the asker must get the very text that was opened.
    Open("0,0;0.5,2.5;1,1");
    EXPECT_EQ(editor->multiplier, 3.0f);
    EXPECT_EQ(Nodes(), "0,0 0.5,0.8333 1,0.3333");
    EXPECT_EQ(ScreenManager::GetCompText(editor->GetComp("value_mul")).CStr(), std::string("3"));
    EXPECT_TRUE(editor->GetComp("scale_edit")->visible);
    Click("Select");
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"Parm,alpha_curve=0,0;0.5,2.5;1,1"}));
    EXPECT_TRUE(HasRequest("pop EditorFloatCurveEditor"));
}

TEST_F(FloatCurveEditorTest, TheMultiplierStepsAndStaysAtOneForALimitedCurve)
{
    // The peak is 1, so the multiplier starts at 1; two steps up and one down leave 2. The steps
    // scale what is sent: the node at t=1 goes out as 1 * 2 = 2.
    Open("0,0;1,1");
    Click("plus");
    Click("plus");
    Click("minus");
    Manager().Update(0.1f);
    EXPECT_EQ(editor->multiplier, 2.0f);
    Click("Select");
    EXPECT_EQ(asker->messages.back(), "Parm,alpha_curve=0,0;1,2");

    // The last argument opens the curve as limited, which hides the scale controls. The buttons
    // are still clicked directly, to show that the multiplier holds at 1 in both directions even
    // when a click arrives.
    Open("0,0;1,1", true);
    EXPECT_FALSE(editor->GetComp("scale_edit")->visible);
    Click("plus");
    Manager().Update(0.1f);
    EXPECT_EQ(editor->multiplier, 1.0f);
    Click("minus");
    EXPECT_EQ(editor->multiplier, 1.0f);
}

TEST_F(FloatCurveEditorTest, ALeftClickAddsANodeOnlyClearOfItsNeighboursAndTheNewNodeFollowsThePointer)
{
    Open("0,0;0.5,0.5;1,1");
    // The press is 0.01 from the middle node in t but 0.3 away in v, so it is too far off to take
    // hold of the node and too near to add another.
    PressAt(0.51f, 0.2f); // within 0.02 of the middle node's t, away from the node
    EXPECT_EQ(editor->nodes.Count(), 3);
    // Here both neighbours are 0.25 away. The new node is inserted in order of t, at index 1, and
    // is dragged at once without a second press.
    PressAt(0.25f, 0.8f);
    EXPECT_EQ(editor->nodes.Count(), 4);
    EXPECT_EQ(editor->dragged_node, 1);
    MoveTo(0.3f, 0.6f);
    EXPECT_NEAR(editor->nodes[1].t, 0.3f, 0.01f);
    EXPECT_NEAR(editor->nodes[1].v, 0.6f, 0.02f);

    Open("0,0;0.8,0.5");
    PressAt(0.95f, 0.9f); // more than 0.02 right of the last node
    EXPECT_EQ(editor->nodes.Count(), 3);
    EXPECT_EQ(editor->dragged_node, 2);
    MoveTo(1.0f, 1.0f);
    // The release carries the position 0,0, far from the node. The node must still be at 1,1
    // afterwards, so a release ends the drag and moves nothing.
    cv_event_t release = PointerEvent(CV_EVENT_POINTER_RELEASED, 0, 0);
    editor->OnInputEvent(&release);
    EXPECT_EQ(editor->dragged_node, -1);
    EXPECT_EQ(editor->nodes[2].t, 1.0f);
    EXPECT_EQ(editor->nodes[2].v, 1.0f);
}

TEST_F(FloatCurveEditorTest, ARightClickRemovesANodeAndTooFewNodesFailSelect)
{
    Open("0,0;0.5,0.5;1,1");
    PressAt(0.5f, 0.5f, 511);
    EXPECT_EQ(Nodes(), "0,0 1,1");
    // Removing has no lower limit: an end node can go too, leaving a single node. The count is
    // checked when the curve is sent.
    PressAt(1.0f, 1.0f, 511);
    EXPECT_EQ(editor->nodes.Count(), 1);
    Click("Select");
    EXPECT_TRUE(HasRequest("popup Invalid curve / Must have at least 2 nodes."));
    EXPECT_FALSE(HasRequest("pop EditorFloatCurveEditor"));
    EXPECT_TRUE(asker->messages.empty());

    // Two nodes satisfy the count, so this curve gets as far as the check of its ends and fails
    // there because it starts at t=0.1.
    Open("0.1,0;1,1");
    Click("Select");
    EXPECT_TRUE(HasRequest("popup Invalid curve / Must start from t=0 and end at t=1."));
    EXPECT_TRUE(asker->messages.empty());
}

TEST_F(FloatCurveEditorTest, DraggingKeepsTheOrderAndShiftSnapsToTenths)
{
    Open("0,0;0.5,0.5;1,1");
    PressAt(0.5f, 0.5f);
    ASSERT_EQ(editor->dragged_node, 1);
    MoveTo(1.0f, 0.5f);
    // A dragged node stops 0.001 short of its neighbour: at 0.999 below the node at 1, and at
    // 0.001 above the node at 0. The times stay strictly rising, so the index being dragged stays
    // valid.
    EXPECT_FLOAT_EQ(editor->nodes[1].t, 1.0f - 0.001f);
    MoveTo(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(editor->nodes[1].t, 0.001f);
    // Key 16 is Shift. Its state is global and is put back right after the move, or later moves
    // would snap as well. The pointer at 0.33, 0.47 lands on 0.3, 0.5, and snapping removes the
    // pixel rounding, hence the much tighter tolerance.
    CV_Core_SetKeyState(16, 1);
    MoveTo(0.33f, 0.47f);
    CV_Core_SetKeyState(16, 0);
    EXPECT_NEAR(editor->nodes[1].t, 0.3f, 1e-5f);
    EXPECT_NEAR(editor->nodes[1].v, 0.5f, 1e-5f);
}

TEST_F(FloatCurveEditorTest, EscapeAndCancelSendNothing)
{
    Open("0,0;1,1");
    cv_event_t escape = KeyEvent(CV_EVENT_KEY_DOWN, 27);
    editor->OnInputEvent(&escape);
    Click("Cancel");
    Click("fader");
    // Escape (key 27), Cancel and the fader each ask to close, which makes three requests. The
    // stack here just records them, so the editor stays usable between the clicks.
    EXPECT_EQ(std::count(EffectRequests().begin(), EffectRequests().end(), "pop EditorFloatCurveEditor"), 3);
    EXPECT_TRUE(asker->messages.empty());
}

TEST_F(FloatCurveEditorTest, PresetsAreListedByFilterAndAChosenLineBecomesTheCurve)
{
    WriteDocs("editor/preset_curves.xml", kPresets);
    Open("0,0;1,1");
    UICompListbox* list = static_cast<UICompListbox*>(editor->GetComp("Values"));
    ASSERT_EQ(editor->presets.Count(), 3);
    EXPECT_EQ(list->lines.Count(), 3);
    // The trailing space is trimmed, and "fade" then matches two of the three presets.
    ScreenManager::SetCompText(editor->GetComp("Filter"), "fade ");
    Manager().Update(0.1f);
    EXPECT_EQ(ScreenManager::GetCompText(editor->GetComp("Filter")).CStr(), std::string("fade"));
    ASSERT_EQ(list->lines.Count(), 2);
    list->selectedLine = 1;
    editor->OnListboxSelectionChanged(list, -1);
    EXPECT_EQ(editor->preset_name.CStr(), std::string("fade_in"));
    EXPECT_EQ(editor->multiplier, 3.0f);
    Click("Select");
    EXPECT_EQ(asker->messages.back(), "Parm,alpha_curve=0,0;0.5,2.5;1,1");
}

TEST_F(FloatCurveEditorTest, SavingChecksNameAndCurveAndTheSavedPresetReadsBack)
{
    WriteDocs("editor/preset_curves.xml", kPresets);
    Open("0,0;0.5,0.5;1,3");
    // Each row breaks one rule and keeps the others, so the popup shows which check fired. The
    // last row repeats the points of "grow" under a free name, so curves are compared by their
    // real values and not by name.
    const struct
    {
        const char* name;
        const char* curve;
        const char* popup;
    } failures[] = {
        {"my curve", "0,0;1,1", "popup Invalid name / only use letters, numbers and underscores."},
        {"", "0,0;1,1", "popup Invalid name / only use letters, numbers and underscores."},
        {"grow", "0,0;1,1", "popup Invalid name / Name already in use."},
        {"one", "0,0", "popup Invalid curve / Must have at least 2 nodes."},
        {"late", "0.2,0;1,1", "popup Invalid curve / Must start from t=0 and end at t=1."},
        {"again", "0,0;1,4", "popup Duplicate curve / Identical curve preset already exists with name: grow"},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.name);
        // Cleared on each pass, so that the comparison below can demand this one popup and nothing
        // else.
        EffectRequests().clear();
        Open(f.curve);
        ScreenManager::SetCompText(editor->GetComp("name"), "%s", f.name);
        EXPECT_FALSE(editor->SavePreset());
        EXPECT_EQ(EffectRequests(), (std::vector<std::string>{f.popup}));
    }
    EXPECT_EQ(editor->presets.Count(), 3);

    Open("0,0;0.5,2;1,1");
    ScreenManager::SetCompText(editor->GetComp("name"), "bump_2");
    EXPECT_TRUE(editor->SavePreset());
    ASSERT_EQ(editor->presets.Count(), 4);
    // Read back from the file written.
    DataManager::GetFrameworkInstance()->ReleaseAll();
    ResetStack();
    Show(asker);
    Open("0,0;1,1");
    ASSERT_EQ(editor->presets.Count(), 4);
    // The new preset follows the three that were there. Formatting it with a multiplier of 1 gives
    // 0.5,2 again, so the file holds real values and not the halves the editor works with.
    const FloatCurvePreset& saved = editor->presets[3];
    EXPECT_EQ(saved.name.CStr(), std::string("bump_2"));
    EXPECT_EQ(FloatCurve_FormatText(saved.nodes, 1.0f).CStr(), std::string("0,0;0.5,2;1,1"));
}

TEST_F(FloatCurveEditorTest, ABrokenPresetFileGivesTheNodesItCanRead)
{
    // "half" has no v1, so reading ends after t0/v0 and the complete pair t2/v2 is not reached.
    // "none" has no points at all but still counts as a preset, with zero nodes.
    WriteDocs("editor/preset_curves.xml",
              "<?xml version=\"1.0\"?>\n<root>\n<array id=\"curves\">\n"
              " <node id=\"half\" t0=\"0\" v0=\"1\" t1=\"1\" t2=\"1\" v2=\"0\" />\n"
              " <node id=\"none\" />\n</array>\n</root>\n");
    Open("0,0;1,1");
    ASSERT_EQ(editor->presets.Count(), 2);
    EXPECT_EQ(editor->presets[0].nodes.Count(), 1); // stops at the first missing value
    EXPECT_EQ(editor->presets[1].nodes.Count(), 0);
}

TEST_F(FloatCurveEditorTest, AnUnreadablePresetFileGivesNoPresets)
{
    // The text breaks off inside an attribute. The editor must still open, with an empty list.
    WriteDocs("editor/preset_curves.xml", "<root><array id=\"curves\"><node id=");
    Open("0,0;1,1");
    EXPECT_EQ(editor->presets.Count(), 0);
    EXPECT_EQ(static_cast<UICompListbox*>(editor->GetComp("Values"))->lines.Count(), 0);
}

TEST_F(FloatCurveEditorTest, ADoublePressOnAPresetSendsItAndSlowPressesOnlySelect)
{
    WriteDocs("editor/preset_curves.xml", kPresets);
    Open("0,0;1,1");
    UICompListbox* list = static_cast<UICompListbox*>(editor->GetComp("Values"));
    list->position.x = 0.75f;
    list->position.y = 0.5f;
    list->width = list->width_before_scaling = 200.0f;
    list->height = list->height_before_scaling = 300.0f;
    editor->GetComp("Visual")->position.x = 0.2f;
    editor->uiSet->RefreshComps();
    // Lines of a fixed height, as a font would give them; the list is never drawn here.
    list->font = reinterpret_cast<cv_font_t*>(&asker);
    // The font pointer is just some non-null address, so nothing may draw with it. At 20 units a
    // line, the list's height of 300 has room for the three presets.
    list->lineHeight = 20;
    list->scroll = 0.0f;
    // A point on the second line that only the list covers.
    UIPoint point;
    bool found = false;
    const UIPoint centre = list->GetCenter();
    for (float y = centre.y - 150.0f; y < centre.y + 150.0f && !found; y += 1.0f)
    {
        point.x = centre.x;
        point.y = y;
        found = list->GetLineAtPosition(point) == 1 &&
                Manager().GetCompAtPosition(editor, point.x, point.y) == list;
    }
    ASSERT_TRUE(found);
    const int x = (int)point.x, y = (int)point.y;
    // The editor's clock moves on before the press, so the argument is the gap since the previous
    // press. The gap of 0.6 s is too long, so that press counts as a new first one, and the press
    // 0.2 s later completes the pair.
    auto press = [&](float afterSeconds)
    {
        editor->Update(afterSeconds);
        cv_event_t event = PointerEvent(CV_EVENT_POINTER_PRESSED, x, y);
        editor->OnInputEvent(&event);
    };
    press(0.0f);
    press(0.6f); // too slow: a new first press
    EXPECT_TRUE(asker->messages.empty());
    EXPECT_FALSE(HasRequest("pop EditorFloatCurveEditor"));
    press(0.2f);
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"Parm,alpha_curve=0,0;1,4"}));
    EXPECT_TRUE(HasRequest("pop EditorFloatCurveEditor"));
    // Takes the false font away before the list is torn down, as the pointer refers to something
    // that is no font.
    list->font = nullptr;
}
