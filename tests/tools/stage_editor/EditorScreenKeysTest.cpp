// The editor screen's keys: S, R and D start their drags (X, Y and Z switch the rotation axis, S, R, ESCAPE
// or a button press end them), CONTROL+C and CONTROL+V copy and paste, and C duplicates.
#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "stage_editor/ScreenStageEditor.h"

namespace
{
// Feeds hand-made key and pointer events to the shared stage editor and reads back its drag mode,
// its selection and the number of objects on the stage. This helper builds a key press, and the
// fixture's Press sends it and returns whether the editor took it. Held modifiers are not part of
// the event: a test sets CONTROL through the key state before the press and releases it
// afterwards. The editor lives longer than a test, so its drag, selection and undo stack are reset
// on both sides.
cv_event_t Key(int key)
{
    cv_event_t event{};
    event.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
    return event;
}

// Starts each test with one selected marker and no drag running, as the drag keys do nothing
// without a selection.
class EditorScreenKeysTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        editor.enterMode = STAGE_EDITOR_ENTER_NONE;
        editor.undoStack.Clear();
        editor.selection.Clear();
        editor.drag.End();
        marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
        editor.selection.Add(marker);
    }
    void TearDown() override
    {
        // The inspector must not outlive this test's stage objects.
        editor.inspector.object = nullptr;
        CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 0);
        editor.drag.End();
        editor.undoStack.Clear();
        editor.selection.Clear();
        StageFileFixture::TearDown();
    }
    bool Press(int key)
    {
        cv_event_t event = Key(key);
        return editor.OnInputEvent(&event);
    }

    // A reference to the one shared editor, not a copy, so anything a test leaves in it is seen by
    // the next.
    ScreenStageEditor& editor = GetStageEditor();
    StageObject* marker = nullptr;
};

TEST_F(EditorScreenKeysTest, DragKeysStartSwitchAndEndTheTools)
{
    EXPECT_TRUE(Press('S'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_SCALE);
    // The same key both starts and ends the drag, so the second press must bring the mode back to
    // none.
    EXPECT_TRUE(Press('S'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_NONE);
    EXPECT_TRUE(Press('R'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_ROTATE_Z);
    EXPECT_TRUE(Press('X'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_ROTATE_X);
    EXPECT_TRUE(Press('Y'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_ROTATE_Y);
    cv_event_t press{};
    press.type = CV_EVENT_POINTER_PRESSED;
    // The button is written as 16 bits, while the key index above is written as 32; the type
    // argument decides how the value is laid out in the event.
    CV_EventSet<uint16_t>(&press, CV_EVENT_AT_POINTER_BUTTON, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_TRUE(editor.OnInputEvent(&press));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_NONE);
    EXPECT_TRUE(Press('D'));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_HEIGHT);
    // 27 is the ESCAPE key.
    EXPECT_TRUE(Press(27));
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_NONE);

    // CONTROL+D deselects instead of starting the height drag; with nothing selected nothing starts.
    CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 1);
    EXPECT_TRUE(Press('D'));
    // Released before the press of S below, so that the missing selection, not the modifier, is
    // what stops the drag.
    CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 0);
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_NONE);
    EXPECT_EQ(editor.selection.Count(), 0);
    Press('S');
    EXPECT_EQ(editor.drag.mode, EDITOR_TRANSFORM_NONE);
}

TEST_F(EditorScreenKeysTest, CopyPasteAndDuplicateSelectTheNewObjects)
{
    CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 1);
    EXPECT_TRUE(Press('C'));
    EXPECT_TRUE(Press('V'));
    CV_Core_SetKeyState(EDITOR_KEY_CONTROL, 0);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 2);
    ASSERT_EQ(editor.selection.Count(), 1);
    // After the paste the selection holds the copy instead of the original.
    EXPECT_NE(editor.selection.Get(0), marker);

    // CONTROL is up now, so the same key duplicates the selection directly instead of copying it.
    EXPECT_TRUE(Press('C'));
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 3);
    ASSERT_EQ(editor.selection.Count(), 1);
    EXPECT_NE(editor.selection.Get(0), marker);
}

TEST_F(EditorScreenKeysTest, PlacementsDroppedOnThePanelAreDeletedElseKept)
{
    StageObject* light = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{10, 10, -120});
    editor.paletteSet.light.SetTarget(light);
    // Disabled first, so that ShowPlacedObjects has something to change.
    light->SetEnabled(false);
    editor.ShowPlacedObjects(true);
    EXPECT_TRUE(light->IsEnabled());
    // With false the placement stays on the stage: nothing is deleted, and the palette just lets
    // go of its target.
    EXPECT_EQ(editor.EndPalettePlacement(&stage, false), 0);
    EXPECT_EQ(editor.paletteSet.light.GetTarget(), nullptr);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 1);

    // A held prefab: the parent goes, its child with it; the cursor object goes too.
    StageObject* parent = stage.CreateMarker(Vector3{200, 200, 0}, 10.0f);
    StageObject* child = stage.CreateMarker(Vector3{}, 10.0f);
    child->SetParent(parent);
    Array<StageObject*> held;
    // Parent and child are both in the list, so the deletion must cope with a child that is
    // already gone with its parent.
    held.Add(parent);
    held.Add(child);
    editor.paletteSet.prefab.SetTargets(held);
    editor.paletteSet.light.SetTarget(light);
    int markers = stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER);
    // The result is 2 for the parent and the light. The child goes with its parent and is not
    // counted, although two markers disappear.
    EXPECT_EQ(editor.EndPalettePlacement(&stage, true), 2);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), markers - 2);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 0);
    EXPECT_EQ(editor.paletteSet.prefab.GetTargets().Count(), 0);
}

TEST_F(EditorScreenKeysTest, GMovesTheSelectionAndXKeepsItsY)
{
    EXPECT_TRUE(Press('G'));
    EXPECT_EQ(editor.selection.state, 7u);
    // X during a move limits it to the X axis: the state goes from 7, the free move, to 8.
    Press('X');
    EXPECT_EQ(editor.selection.state, 8u);
    // The pointer's Y changes along with its X, to 500 and then 720, so a marker that still
    // followed Y would leave 100.
    for (int x : {300, 520})
    {
        cv_event_t move{};
        move.type = CV_EVENT_POINTER_MOVED;
        CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_X, x);
        CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_Y, 200 + x);
        editor.OnInputEvent(&move);
        EXPECT_FLOAT_EQ(marker->transform.position.y, 100.0f);
    }
    cv_event_t press{};
    press.type = CV_EVENT_POINTER_PRESSED;
    CV_EventSet<uint16_t>(&press, CV_EVENT_AT_POINTER_BUTTON, EDITOR_KEY_MOUSE_LEFT);
    // The button press ends the move that G started, so both the state and keyMove must be reset.
    EXPECT_TRUE(editor.OnInputEvent(&press));
    EXPECT_EQ(editor.selection.state, 0u);
    EXPECT_FALSE(editor.keyMove);
}
} // namespace
