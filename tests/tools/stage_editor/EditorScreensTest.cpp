// The editor's screens without their UI files: new stage sizes, pick filters by key, the fly camera's look
// and flight, the set position screen's messages, and the editor's own messages and relight queue.
#include <cmath>
#include <functional>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "stage_editor/EditorSubScreens.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/Camera.h"

namespace
{
// Drives the stage editor and its sub-screens through direct calls and screen messages on a stage
// of 8 x 6 tiles, then reads back the stage, the selection and the undo stack. The tests work on
// the editor that GetStageEditor() hands out, not on one of their own, so SetUp and TearDown bring
// its mode, undo stack, selection and type filters to a known state. Key states are set through
// CV_Core_SetKeyState and also outlast a test unless they are released. Tests that restore a stage
// state fetch objects again afterwards instead of using their old pointers.
class EditorScreensTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        main = static_cast<SOCamera*>(stage.GetMainCamera());
        ASSERT_NE(main, nullptr);
        // A mode left at EDIT_CURRENT_STAGE would make PushUndoPoint do nothing in the next test.
        editor.enterMode = STAGE_EDITOR_ENTER_NONE;
        editor.undoStack.Clear();
        editor.selection.Clear();
        for (bool& allowed : editor.selection.typeFilter)
        {
            allowed = true;
        }
    }
    void TearDown() override
    {
        // The inspector must not outlive this test's stage objects.
        editor.inspector.object = nullptr;
        // Some tests end with a key still down, such as 33 or W. A key left down would move the
        // camera in the next test that calls Fly.
        for (int key : {(int)'W', (int)'A', (int)'S', (int)'D', 33, 34, (int)EDITOR_KEY_SHIFT})
        {
            CV_Core_SetKeyState(key, 0);
        }
        editor.undoStack.Clear();
        editor.selection.Clear();
        editor.relightQueue.Empty();
        StageFileFixture::TearDown();
    }

    SOCamera* main = nullptr;
    ScreenStageEditor& editor = GetStageEditor();
};

// A refused size must leave the current stage alone, which the width of 8 from SetUp shows.
TEST_F(EditorScreensTest, ANewStageNeedsASizeEveryStageCanTake)
{
    struct Case
    {
        int width;
        int height;
        bool made;
    };
    // The accepted size comes last because it replaces the stage. After it the width is 4, and a
    // later refused case could not find the 8 it expects.
    for (Case c : {Case{0, 5, false}, Case{5, -1, false}, Case{100000, 4, false}, Case{4, 3, true}})
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(ScreenStageEditorNewStage::CreateStage(c.width, c.height), c.made);
        if (c.made)
        {
            EXPECT_EQ(stage.GetWidth(), c.width);
            EXPECT_EQ(stage.GetHeight(), c.height);
        }
        else
        {
            EXPECT_EQ(stage.GetWidth(), 8);
        }
    }
}

// Each key maps to one kind, and a key without a kind, such as Q, gives 0. A kind is both the
// index into typeFilter and the bit number in the type mask, so both views of the same flag are
// checked.
TEST_F(EditorScreensTest, FilterKeysToggleOneKindEach)
{
    struct Case
    {
        int key;
        uint32_t kind;
    };
    for (Case c : {Case{'L', SO_KIND_LIGHT}, Case{'M', SO_KIND_MARKER}, Case{'A', SO_KIND_ACTOR},
                   Case{'S', SO_KIND_SOUND_SOURCE}, Case{'D', SO_KIND_DECAL},
                   Case{'P', SO_KIND_PARTICLE_EMITTER}, Case{'C', SO_KIND_CAMERA}, Case{'Q', 0}})
    {
        EXPECT_EQ(ScreenEditorStageObjectSelectionFilters::GetTypeForKey(c.key), c.kind);
    }
    ScreenEditorStageObjectSelectionFilters filters;
    filters.ToggleType(SO_KIND_DECAL);
    EXPECT_FALSE(editor.selection.typeFilter[SO_KIND_DECAL]);
    EXPECT_EQ(editor.selection.GetTypeMask() & (1u << SO_KIND_DECAL), 0u);
    filters.ToggleType(SO_KIND_DECAL);
    EXPECT_TRUE(editor.selection.typeFilter[SO_KIND_DECAL]);
    // 0 is what GetTypeForKey gives for an unmapped key, so ToggleType must cope with it as well
    // as with 8. Neither call may disturb the MARKER flag read below.
    filters.ToggleType(0);
    filters.ToggleType(8);
    // Without its check boxes, "SelectNone" leaves every flag as it was.
    filters.SetAll(false);
    EXPECT_TRUE(editor.selection.typeFilter[SO_KIND_MARKER]);
}

// Speeds follow from the distances: 100 units in 0.5 seconds is 200 a second, and SHIFT makes it
// 1000. One large mouse jump is dropped whole, while many small ones add up until the pitch limit
// holds them.
TEST_F(EditorScreensTest, TheFlyCameraLooksAndFlies)
{
    ScreenEditorFlyMode fly;
    fly.Turn(0.0f, 2000.0f);
    EXPECT_FLOAT_EQ(fly.pitch, 0.0f);
    // Ten steps of 400 add up to more than the single 2000 above, yet they count because each step
    // is small enough.
    for (int i = 0; i < 10; ++i)
    {
        fly.Turn(0.0f, 400.0f);
    }
    EXPECT_FLOAT_EQ(fly.pitch, kEditorPitchLimit);
    // The jump is ignored and not clamped: the pitch stays at the upper limit and does not swing
    // to the lower one.
    fly.Turn(0.0f, -5000.0f);
    EXPECT_FLOAT_EQ(fly.pitch, kEditorPitchLimit);
    // With pitch and heading at 0, W flies along +x, which gives the round numbers below.
    fly.pitch = 0.0f;
    fly.heading = 0.0f;

    stage.SetObjectPosition(main, Vector3{100, 100, -300});
    CV_Core_SetKeyState('W', 1);
    fly.Fly(0.5f);
    EXPECT_NEAR(main->transform.position.x, 200.0f, 1e-3f);
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    fly.Fly(0.5f);
    EXPECT_NEAR(main->transform.position.x, 700.0f, 1e-3f);
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 0);
    // W and S cancel; W and A go diagonally.
    CV_Core_SetKeyState('S', 1);
    fly.Fly(0.5f);
    EXPECT_NEAR(main->transform.position.x, 700.0f, 1e-3f);
    CV_Core_SetKeyState('S', 0);
    CV_Core_SetKeyState('A', 1);
    fly.Fly(0.5f);
    // Both axes move the full 100 units, x from 700 to 800 and y from 100 to 0, so a diagonal
    // flight is not shortened to the straight speed.
    EXPECT_NEAR(main->transform.position.x, 800.0f, 1e-3f);
    EXPECT_NEAR(main->transform.position.y, 0.0f, 1e-3f);
    CV_Core_SetKeyState('W', 0);
    CV_Core_SetKeyState('A', 0);
    CV_Core_SetKeyState(33, 1);
    fly.Fly(1.0f);
    // Key 33 moves z towards the negative: -300 less 200 units in one second is -500.
    EXPECT_NEAR(main->transform.position.z, -500.0f, 1e-3f);
}

// OnEnter notes where the camera stands and OnLeave puts it back there, so the two calls must come
// as a pair around the flight.
TEST_F(EditorScreensTest, LeavingTheFlyCameraOutsideTheEditorRestoresTheCamera)
{
    stage.SetObjectPosition(main, Vector3{100, 200, -300});
    ScreenEditorFlyMode fly;
    fly.OnEnter();
    CV_Core_SetKeyState('W', 1);
    fly.Fly(1.0f);
    // Without this check the restored position would prove nothing, as a camera that had not moved
    // would pass too.
    EXPECT_NE(main->transform.position.x, 100.0f);
    fly.OnLeave();
    EXPECT_FLOAT_EQ(main->transform.position.x, 100.0f);
    EXPECT_FLOAT_EQ(main->transform.position.y, 200.0f);
    EXPECT_FLOAT_EQ(main->transform.position.z, -300.0f);
}

// Preload sets the default message key for the answer, and a ReturnMessageKey message replaces it.
TEST_F(EditorScreensTest, TheSetPositionScreenReadsValuesAndKeys)
{
    ScreenStageEditorSetPosition screen;
    screen.Preload();
    EXPECT_STREQ(screen.returnMessageKey.CStr(), "SelectedStageObject");
    // Two numbers are enough; z then ends at 0.
    screen.OnScreenMessage("Value", "12,-7");
    EXPECT_FLOAT_EQ(screen.position.x, 12.0f);
    EXPECT_FLOAT_EQ(screen.position.y, -7.0f);
    EXPECT_FLOAT_EQ(screen.position.z, 0.0f);
    screen.OnScreenMessage("ReturnMessageKey", "MoveGate");
    EXPECT_STREQ(screen.returnMessageKey.CStr(), "MoveGate");
    // A null value empties the key and does not keep "MoveGate".
    screen.OnScreenMessage("ReturnMessageKey", nullptr);
    EXPECT_STREQ(screen.returnMessageKey.CStr(), "");
}

TEST_F(EditorScreensTest, EnterModesAndUndoMessages)
{
    // Starting from another mode makes the reset by a null value visible.
    editor.enterMode = STAGE_EDITOR_ENTER_RESTART_STAGE;
    editor.OnScreenMessage("EnterMode", nullptr);
    EXPECT_EQ(editor.enterMode, STAGE_EDITOR_ENTER_NONE);
    editor.OnScreenMessage("EnterMode", "PLAY");
    EXPECT_EQ(editor.enterMode, STAGE_EDITOR_ENTER_NONE);
    editor.OnScreenMessage("EnterMode", "EDIT_CURRENT_STAGE");
    EXPECT_EQ(editor.enterMode, STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE);
    // Only "PushUndo" pushes while a running stage is edited.
    editor.PushUndoPoint();
    EXPECT_EQ(editor.undoStack.Count(), 0);
    editor.OnScreenMessage("PushUndo", "");
    EXPECT_EQ(editor.undoStack.Count(), 1);
    editor.OnScreenMessage("EnterMode", "RESTART_STAGE");
    EXPECT_EQ(editor.enterMode, STAGE_EDITOR_ENTER_RESTART_STAGE);

    StageObject* marker = stage.CreateMarker(Vector3{10, 10, 0}, 20.0f);
    editor.selection.Add(marker);
    // The message moves the selection and first pushes an undo state. The earlier states hold no
    // marker, so only a state pushed after its creation can bring back a marker at x = 10.
    editor.OnScreenMessage("SelectedStageObject", "300,60,0");
    EXPECT_FLOAT_EQ(marker->transform.position.x, 300.0f);
    editor.OnScreenMessage("PopUndo", "");
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 1);
    // The marker is looked up again because restoring a state may have replaced the object behind
    // the old pointer.
    EXPECT_FLOAT_EQ(stage.GetObjectOfKind(SO_KIND_MARKER, 0)->transform.position.x, 10.0f);
}

// Queueing is idempotent: an actor already waiting is not added again and null is ignored.
TEST_F(EditorScreensTest, TheRelightQueueHoldsEachActorOnceAndTheListNeedsItsComponent)
{
    StageObject* a = stage.CreateActor(actors.AddType("a"), Vector3{}, true, 0.0f);
    StageObject* b = stage.CreateActor(actors.AddType("b"), Vector3{}, true, 0.0f);
    editor.QueueActorForRelighting(a);
    editor.QueueActorForRelighting(a);
    editor.QueueActorForRelighting(nullptr);
    EXPECT_EQ(editor.relightQueue.Count(), 1);
    editor.QueueAllActorsForRelighting();
    EXPECT_EQ(editor.relightQueue.Count(), 2);
    // Queueing all actors keeps a in its place and appends b behind it.
    EXPECT_TRUE(editor.relightQueue[1].Matches(b));
    EXPECT_EQ(editor.RefreshObjectList(), 0);
}

// The far plane lies 5000 beyond the height: -400 gives 5400. From -600 on the near plane is half
// the height plus 100, so 600 gives 400 and 5000 gives 2600; closer to the ground it is 50.
TEST_F(EditorScreensTest, TheViewPlanesFollowTheCameraHeight)
{
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetViewNearPlane(-400.0f), 50.0f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetViewFarPlane(-400.0f), 5400.0f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetViewNearPlane(-600.0f), 400.0f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetViewFarPlane(-600.0f), 5600.0f);
    EXPECT_FLOAT_EQ(ScreenStageEditor::GetViewNearPlane(-5000.0f), 2600.0f);
}
} // namespace

namespace
{
// The EnterMode message itself pushes the state that OnEnter later restores, so it must be sent
// before play changes anything.
TEST_F(EditorScreensTest, EnteringToRestartBringsBackTheStageAsTheEditorLeftIt)
{
    StageObject* marker = stage.CreateMarker(Vector3{60, 60, 0}, 20.0f);
    marker->SetName("start");
    editor.OnScreenMessage("EnterMode", "RESTART_STAGE");
    ASSERT_EQ(editor.undoStack.Count(), 1);
    // Play changes the stage; entering again restores it and keeps the view.
    stage.DeleteStageObject(marker);
    stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{});
    // The main camera's position is the one change that has to survive the restore.
    stage.SetObjectPosition(main, Vector3{10, 20, -700});
    editor.OnEnter();
    EXPECT_TRUE(stage.editing);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 0);
    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 1);
    EXPECT_STREQ(stage.GetObjectOfKind(SO_KIND_MARKER, 0)->GetName(), "start");
    EXPECT_FLOAT_EQ(stage.GetMainCamera()->transform.position.z, -700.0f);
    editor.OnLeave();
    EXPECT_FALSE(stage.editing);
}

// In this mode neither the message nor OnEnter pushes or restores a state, so the light made in
// between stays.
TEST_F(EditorScreensTest, EditingInPlaceKeepsTheRunningStage)
{
    editor.OnScreenMessage("EnterMode", "EDIT_CURRENT_STAGE");
    stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{});
    editor.OnEnter();
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 1);
    EXPECT_EQ(editor.undoStack.Count(), 0);
    editor.OnLeave();
}
} // namespace

namespace
{
// OnClick picks its action by the component's name, so one bare UIComp can stand for both buttons.
TEST_F(EditorScreensTest, TheStageCameraAndASelectedCameraCopyEachOther)
{
    SOCamera* other = static_cast<SOCamera*>(stage.CreateCamera(Vector3{300, 200, -900}));
    ASSERT_NE(other, nullptr);
    other->SetPerspective(20.0f, 4000.0f, 0.5f, 1.0f);
    UIComp button;
    button.name.Assign("SetStageCameraToSelectedCamera");
    // Nothing selected: nothing copied.
    editor.OnClick(&button);
    EXPECT_NE(main->GetFarZ(), 4000.0f);
    editor.selection.Add(other);
    editor.OnClick(&button);
    EXPECT_FLOAT_EQ(main->GetFarZ(), 4000.0f);
    EXPECT_FLOAT_EQ(main->transform.position.x, 300.0f);
    // The editor camera's own target moves along with the stage camera.
    EXPECT_FLOAT_EQ(editor.camera.targetPosition.x, 300.0f);
    // Values are copied; the selected camera does not become the main one.
    EXPECT_EQ(stage.GetMainCamera(), main);

    main->SetPerspective(5.0f, 2500.0f, 1.0f, 1.0f);
    button.name.Assign("SetSelectedCameraFromStageCamera");
    editor.OnClick(&button);
    EXPECT_FLOAT_EQ(other->GetFarZ(), 2500.0f);
    // A marker selected instead changes nothing.
    editor.selection.Clear();
    editor.selection.Add(stage.CreateMarker(Vector3{}, 10.0f));
    // A new far plane of 1234 would show up in the other camera if the click still copied.
    main->SetPerspective(5.0f, 1234.0f, 1.0f, 1.0f);
    editor.OnClick(&button);
    EXPECT_FLOAT_EQ(other->GetFarZ(), 2500.0f);
}
} // namespace
