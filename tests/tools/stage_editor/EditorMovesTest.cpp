// Moves of the selection with snapping and the Z lift, dropping onto the ground, marker colliders resized by
// the scale drag, and the brush and editor assets kept once.
#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "scripting/SquirrelManager.h"
#include "stage_editor/ScreenStageEditor.h"
#include "stage_editor/StageEditorResources.h"
#include "world/Camera.h"
#include "world/SOMarker.h"

namespace
{
// Moves one grabbed marker on a stage of 8 by 6 cells of 60 units and reads the result from its
// transform. A test sets a state number and perhaps a held key, then calls MoveGrabbed, mostly
// through MoveTo, which picks the grab offset for a wanted landing place. The later tests use the
// same stage to check colliders, the brush and the reload tools. Those reach objects shared by the
// whole process, such as the stage editor, the console and the key states, so what a test changes
// there has to be put back for the next one.
class EditorMovesTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        selection.Clear();
        selection.snapToGrid = false;
        marker = stage.CreateMarker(Vector3{100, 100, 0}, 10.0f);
        selection.Add(marker);
        // The marker is its own pivot with no offset, so the grab starts exactly at its position;
        // MoveTo replaces the offset for its moves.
        selection.grabPivot.Set(marker);
        selection.grabOffset = Vector3{};
    }
    void TearDown() override
    {
        // Key states outlive the test, so shift (16) or CONTROL (17) left down would change the
        // snapping of later tests.
        for (int key : {16, 17, (int)'A'})
        {
            CV_Core_SetKeyState(key, 0);
        }
        selection.state = 0;
        selection.snapToGrid = false;
        // Cleared before the base teardown, so that the selection no longer holds pointers to the
        // stage's objects by then.
        selection.Clear();
        StageFileFixture::TearDown();
    }
    // Moves the grabbed marker so that, unsnapped, it would land at x (the pointer stays put).
    void MoveTo(uint32_t state, float x, float y)
    {
        selection.state = state;
        Vector3 p = marker->transform.worldPosition;
        // The point under the pointer depends on depth, so it is taken at the marker's own Z.
        Vector3 w = stage.ScreenToWorld(kPointerX, kPointerY, p.z);
        // The offset is the target minus the point under the pointer. If the pointer maps to x =
        // 40 and the target is 95, the offset is 55, and the unsnapped move gives 40 + 55 = 95.
        selection.grabOffset = Vector3{x - w.x, y - w.y, 0.0f};
        selection.MoveGrabbed(&stage, kPointerX, kPointerY);
    }

    static constexpr float kPointerX = 300.0f;
    static constexpr float kPointerY = 200.0f;
    EditorSelection selection;
    StageObject* marker = nullptr;
};
} // namespace

TEST_F(EditorMovesTest, SnappedMovesKeepToTheGrid)
{
    struct Case
    {
        uint32_t state;
        bool snap;
        bool shift;
        float to;
        float x;
    };
    // The grid step is the cell size of 60, so 95 goes to 120 and -95 to -120; shift halves the
    // step to 30, which gives 90. States 7 and 8 snap X alike.
    for (Case c :
         {Case{7, false, false, 95, 95}, Case{7, true, false, 95, 120}, Case{7, true, false, -95, -120},
          Case{8, true, false, -95, -120}, Case{8, true, false, 95, 120}, Case{7, true, true, 95, 90}})
    {
        SCOPED_TRACE(std::to_string(c.state) + " to " + std::to_string(c.to));
        // Starting again from 100 keeps the result of one case from passing for the result of the
        // next.
        stage.SetObjectPosition(marker, Vector3{100, 100, 0});
        selection.snapToGrid = c.snap;
        CV_Core_SetKeyState(16, c.shift ? 1 : 0);
        MoveTo(c.state, c.to, 100.0f);
        EXPECT_FLOAT_EQ(marker->transform.position.x, c.x);
    }
    // CONTROL snaps as the setting does.
    selection.snapToGrid = false;
    // The last case left shift down; with it the step would be 30 and the result 90 instead of
    // 120.
    CV_Core_SetKeyState(16, 0);
    CV_Core_SetKeyState(17, 1);
    MoveTo(7, 95, 100);
    EXPECT_FLOAT_EQ(marker->transform.position.x, 120.0f);
}

TEST_F(EditorMovesTest, ZLiftsByThePointersVerticalMotion)
{
    selection.state = 10;
    // The lift works from the change since lastPointerY: from 200 to 190 is 10 pixels up, which
    // gives Z -20, two units per pixel with up being negative. The move then stores 190, so the
    // next one counts just the new motion.
    selection.lastPointerY = 200.0f;
    selection.MoveGrabbed(&stage, 300.0f, 190.0f);
    EXPECT_FLOAT_EQ(marker->transform.position.z, -20.0f);
    EXPECT_FLOAT_EQ(marker->transform.position.x, 100.0f);
    EXPECT_FLOAT_EQ(selection.lastPointerY, 190.0f);
}

TEST_F(EditorMovesTest, DroppingPutsTheSelectionOnTheGroundUnderThePointer)
{
    // The marker starts well off the ground, so a drop that set X and Y but left Z alone would
    // fail.
    stage.SetObjectPosition(marker, Vector3{100, 100, -300});
    selection.DropToSurface(&stage, kPointerX, kPointerY);
    Vector3 ground = stage.ScreenToGroundPosition(kPointerX, kPointerY);
    EXPECT_NEAR(marker->transform.position.x, ground.x, 0.01f);
    EXPECT_NEAR(marker->transform.position.y, ground.y, 0.01f);
    EXPECT_FLOAT_EQ(marker->transform.position.z, stage.GetGroundHeightAtPosition(ground.x, ground.y));
}

TEST_F(EditorMovesTest, ScalingAMarkerResizesItsCollider)
{
    SOMarker* m = static_cast<SOMarker*>(marker);
    // The cast holds only while the fixture backs the marker's collider with a FileTestCollider,
    // whose fields can be read directly.
    FileTestCollider* collider = reinterpret_cast<FileTestCollider*>(m->GetCollider());
    actors.InitBoxCollider(m->GetCollider(), Vector3{40, 20, 60});
    // A radius of 50 makes the X side 100, twice the radius. Y grows by the same factor of 2.5,
    // from 20 to 50, so the footprint keeps its proportions, and Z stays 60.
    EditorTransformDrag::ResizeMarkerCollider(m, 50.0f);
    EXPECT_EQ(collider->shape, 4);
    EXPECT_FLOAT_EQ(collider->box.x, 100.0f);
    EXPECT_FLOAT_EQ(collider->box.y, 50.0f);
    EXPECT_FLOAT_EQ(collider->box.z, 60.0f);
    actors.InitCylinderCollider(m->GetCollider(), 10.0f, 60.0f);
    EditorTransformDrag::ResizeMarkerCollider(m, 30.0f);
    EXPECT_FLOAT_EQ(collider->radius, 30.0f);
    EXPECT_FLOAT_EQ(collider->height, 10.0f);
}

TEST_F(EditorMovesTest, TheBrushKeepsOneMachineAndTheAssetsLoadOnce)
{
    GroundTileBrush brush;
    // Other machines may be alive already, so the counts below are compared with this one, not
    // with zero.
    int before = GetSquirrelManager().GetLiveVMCount();
    brush.Reset();
    brush.Reset();
    // The second Reset must replace the first machine, not add another. If the brush got no
    // machine, vm is null and the count must not have moved.
    EXPECT_EQ(GetSquirrelManager().GetLiveVMCount(), before + (brush.vm != nullptr ? 1 : 0));
    EXPECT_STREQ(brush.scriptPath.CStr(), "scripts/ground-tile-brushes/brush-paint.nut");
    brush.Release();
    EXPECT_EQ(GetSquirrelManager().GetLiveVMCount(), before);

    StageEditorResources& assets = GetStageEditorResources();
    assets.Load();
    int loads = assets.loadCount;
    assets.Load();
    EXPECT_EQ(assets.loadCount, loads);
    // The assets are shared, but as a repeated Load does not raise the count, it is 1 whether this
    // test or an earlier user loaded them.
    EXPECT_EQ(loads, 1);
    // These types have no icon, so callers of GetIconFile must be ready for null.
    for (uint32_t type : {0u, 3u, 5u})
    {
        EXPECT_EQ(StageEditorResources::GetIconFile(type), nullptr);
    }
    EXPECT_STREQ(StageEditorResources::GetIconFile(7), "editor/ui/gfx/tab-cameras.png");
}

TEST_F(EditorMovesTest, ReloadingModelsKeepsTheStageAndTheView)
{
    ScreenStageEditor& editor = GetStageEditor();
    // The reload tools refuse to run in STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE, as the next test
    // shows, so another mode is needed here.
    editor.enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
    editor.undoStack.Clear();
    SOCamera* main = static_cast<SOCamera*>(stage.GetMainCamera());
    stage.SetObjectPosition(main, Vector3{10, 20, -700});
    // Pushed after the camera has moved, so the saved state already holds Z -700 and the reload
    // finds nothing new to add.
    editor.undoStack.Push(&stage);
    uint32_t pushes = editor.undoStack.GetPushCount();
    int markers = stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER);
    editor.ReloadAllModels();
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), markers);
    EXPECT_EQ(editor.undoStack.Count(), 1) << "nothing changed since the last push";
    EXPECT_GE(editor.undoStack.GetPushCount(), pushes);
    // The camera is fetched again because a reload may rebuild the stage's objects, after which
    // the earlier pointer must not be used.
    main = static_cast<SOCamera*>(stage.GetMainCamera());
    EXPECT_FLOAT_EQ(main->transform.position.z, -700.0f);
    editor.enterMode = STAGE_EDITOR_ENTER_NONE;
    editor.undoStack.Clear();
    editor.selection.Clear();
}

TEST_F(EditorMovesTest, TheReloadToolsLeaveAPausedGamesStageAsItIs)
{
    ScreenStageEditor& editor = GetStageEditor();
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    console.Initialize();
    struct Tool
    {
        const char* name;
        // A pointer to member lets both tools go through the same checks.
        void (ScreenStageEditor::*reload)();
    };
    for (Tool tool : {Tool{"actor types", &ScreenStageEditor::ReloadAllActorTypes},
                      Tool{"models", &ScreenStageEditor::ReloadAllModels}})
    {
        SCOPED_TRACE(tool.name);
        // Cleared on each pass, so the single line expected below must come from this tool.
        console.Clear();
        editor.enterMode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
        editor.undoStack.Clear();
        int markers = stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER);
        // Without a marker on the stage, an unchanged count would prove nothing.
        ASSERT_GT(markers, 0);
        (editor.*tool.reload)();
        EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), markers);
        EXPECT_EQ(stage.GetStageObject(marker->GetHandle()), marker) << "the same object, not a rebuilt one";
        EXPECT_EQ(editor.undoStack.Count(), 0);
        ASSERT_EQ(console.GetLineCount(), 1);
        EXPECT_STREQ(console.GetLineText(0).CStr(),
                     "Reloading is not available while editing the paused game: it would empty the stage.");
    }
    console.Clear();
    editor.enterMode = STAGE_EDITOR_ENTER_NONE;
    editor.selection.Clear();
}
