// Keyboard shortcuts mapped to their actions (edit boxes, CONTROL and SHIFT), decal sort layers kept within
// their range, and pasting that selects exactly what it made.
#include "../../game/world/StageFileTestSupport.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorShortcuts.h"
#include "stage_editor/EditorTransformTools.h"
#include "world/SODecal.h"

namespace
{
// Checks three helpers behind the editor's keyboard: Map, MoveSelectedDecalLayers and
// PasteAndSelect. Map needs no stage, as it gets the key, CONTROL, SHIFT and whether an edit box
// is in use as plain arguments and returns the action. The other two act on a selection, so their
// tests use a fixture with a stage of 10 x 10 tiles. In an edit box CONTROL with C or S gives no
// action, while Escape still leaves for test play.
TEST(EditorShortcutsTest, KeysMapToTheirActions)
{
    using namespace EditorShortcuts;
    struct Case
    {
        int key;
        bool control, shift, editing;
        EditorShortcut expected;
    };
    // The modifiers matter per key. C alone duplicates and with CONTROL copies, E needs SHIFT
    // whatever CONTROL is, and P ignores CONTROL. SHIFT turns CONTROL+Z from undo into redo.
    const Case cases[] = {
        {kEscape, false, false, false, EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY},
        {kEscape, false, false, true, EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY},
        {'C', true, false, true, EDITOR_SHORTCUT_NONE},
        {'S', true, false, true, EDITOR_SHORTCUT_NONE},
        {kPageUp, false, false, false, EDITOR_SHORTCUT_DECAL_LAYER_UP},
        {kPageDown, false, false, false, EDITOR_SHORTCUT_DECAL_LAYER_DOWN},
        {'C', true, false, false, EDITOR_SHORTCUT_COPY},
        {'C', false, false, false, EDITOR_SHORTCUT_DUPLICATE},
        {'V', true, false, false, EDITOR_SHORTCUT_PASTE},
        {'V', false, false, false, EDITOR_SHORTCUT_NONE},
        {'E', false, true, false, EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY},
        {'E', true, true, false, EDITOR_SHORTCUT_LEAVE_FOR_TEST_PLAY},
        {'E', false, false, false, EDITOR_SHORTCUT_NONE},
        {'P', false, false, false, EDITOR_SHORTCUT_PICK_PARENT},
        {'P', true, false, false, EDITOR_SHORTCUT_PICK_PARENT},
        {'F', true, false, false, EDITOR_SHORTCUT_SELECTION_FILTERS},
        {'O', false, false, false, EDITOR_SHORTCUT_ENGINE_SETTINGS},
        {'W', false, false, false, EDITOR_SHORTCUT_FLY_MODE},
        {'S', true, false, false, EDITOR_SHORTCUT_SAVE},
        // S, R, D, G and M alone belong to the transform tools.
        {'S', false, false, false, EDITOR_SHORTCUT_NONE},
        {'D', false, false, false, EDITOR_SHORTCUT_NONE},
        {'G', false, false, false, EDITOR_SHORTCUT_NONE},
        {'D', true, false, false, EDITOR_SHORTCUT_SELECT_NONE},
        {'A', true, false, false, EDITOR_SHORTCUT_SELECT_ALL},
        {'Z', true, false, false, EDITOR_SHORTCUT_UNDO},
        {'Z', true, true, false, EDITOR_SHORTCUT_REDO},
        {'Y', true, false, false, EDITOR_SHORTCUT_REDO},
        {'Z', false, false, false, EDITOR_SHORTCUT_NONE},
        {kDelete, false, false, false, EDITOR_SHORTCUT_DELETE},
        {0, true, true, false, EDITOR_SHORTCUT_NONE},
    };
    for (const Case& c : cases)
    {
        // All rows share one expectation, so the trace is what names the failing combination.
        SCOPED_TRACE(testing::Message() << "key " << c.key << " control " << c.control << " shift " << c.shift
                                        << " editing " << c.editing);
        EXPECT_EQ(Map(c.key, c.control, c.shift, c.editing), c.expected);
    }
}

class EditorShortcutsStageTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(10, 10, 60, 2));
    }
    EditorSelection selection;
};

// A step is added to the layer and the sum is then held within 0 to 2.
TEST_F(EditorShortcutsStageTest, DecalLayersStayWithinTheirRange)
{
    SODecal* decal = dynamic_cast<SODecal*>(
        stage.CreateDecal(Bitmap("decals/a.png"), Vector3{10, 10, 0}, Color{1, 1, 1, 1}, 0.0f, 1.0f));
    ASSERT_NE(decal, nullptr);
    StageObject* marker = stage.CreateMarker(Vector3{}, 10.0f);
    // The marker comes first in the selection to show that objects other than decals are skipped
    // and do not stop the loop.
    selection.Add(marker);
    selection.Add(decal);
    struct Case
    {
        int from, step, to;
    };
    // Layers that start out of range are pulled back in: 5 - 1 = 4 becomes 2, and -3 + 1 = -2
    // becomes 0.
    for (Case c :
         {Case{2, 1, 2}, Case{0, -1, 0}, Case{1, 1, 2}, Case{1, -1, 0}, Case{5, -1, 2}, Case{-3, 1, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.step);
        decal->sortLayer = c.from;
        EditorShortcuts::MoveSelectedDecalLayers(&selection, c.step);
        EXPECT_EQ(decal->sortLayer, c.to);
    }
    // Without a selection nothing can move, and the result is 0.
    EXPECT_EQ(EditorShortcuts::MoveSelectedDecalLayers(nullptr, 1), 0);
}

// The old selection is dropped even when the clipboard is empty, so a caller cannot count on it
// after a paste.
TEST_F(EditorShortcutsStageTest, PastingSelectsExactlyThePastedObjects)
{
    StageClipboard clipboard;
    StageObject* original = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
    selection.Add(original);
    // An empty clipboard pastes nothing and leaves the selection empty.
    EXPECT_EQ(EditorShortcuts::PasteAndSelect(&stage, &selection, &clipboard, 0, 0), 0);
    EXPECT_EQ(selection.Count(), 0);

    // Copy takes its own list of objects, so it works although the selection has just been
    // emptied.
    Array<StageObject*> copied;
    copied.Add(original);
    clipboard.Copy(&stage, copied);
    // The last two arguments are the target position. A lone object copied at (100, 100) lands
    // exactly on (300, 240).
    ASSERT_EQ(EditorShortcuts::PasteAndSelect(&stage, &selection, &clipboard, 300, 240), 1);
    StageObject* pasted = selection.Get(0);
    // The paste has to make a new object; selecting the original again would also give a count of
    // 1.
    ASSERT_NE(pasted, original);
    EXPECT_NEAR(pasted->transform.position.x, 300.0f, 0.01f);
    EXPECT_NEAR(pasted->transform.position.y, 240.0f, 0.01f);
}
} // namespace
