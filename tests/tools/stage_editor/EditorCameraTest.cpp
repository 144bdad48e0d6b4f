// The editor camera's easing, keys, wheel, drags, orbit and centring, and picking the object under a point
// with the selection's type filter.
#include <cmath>

#include "../../game/world/WorldQueryTestSupport.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/ScreenStageEditor.h"
#include "world/Camera.h"

namespace
{
class EditorCameraTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first because the main camera is read from its stage. The camera
        // is placed before Stop, so each test starts at rest above (600, 600).
        WorldQueryFixture::SetUp();
        main = static_cast<SOCamera*>(stage.GetMainCamera());
        ASSERT_NE(main, nullptr);
        LookDownAt(600, 600);
        camera.Stop();
    }
    void TearDown() override
    {
        // Key states are set through a global call and would outlive the fixture, so a SHIFT left
        // down here would change the next test. A test that sets another key must add it to this
        // list.
        for (int key :
             {EDITOR_KEY_SHIFT, EDITOR_KEY_SPACE, EDITOR_KEY_LEFT, EDITOR_KEY_RIGHT, EDITOR_KEY_UP,
              EDITOR_KEY_DOWN, EDITOR_KEY_MOUSE_MIDDLE, EDITOR_KEY_MOUSE_DELTA_X, EDITOR_KEY_MOUSE_DELTA_Y})
        {
            CV_Core_SetKeyState(key, 0);
        }
        WorldQueryFixture::TearDown();
    }
    static cv_event_t Pointer(uint32_t type, int x, int y, uint16_t button)
    {
        cv_event_t event{};
        event.type = type;
        // The template argument fixes the width of the stored field: 32 bits for the coordinates,
        // 16 for the button. The event is zeroed first, so fields not set here read as 0.
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, button);
        return event;
    }
    static cv_event_t Wheel(int16_t delta)
    {
        cv_event_t event{};
        event.type = CV_EVENT_MOUSE_WHEEL;
        CV_EventSet<int16_t>(&event, CV_EVENT_AT_WHEEL_DELTA, delta);
        return event;
    }

    // Points at the stage's own camera; the fixture does not own it. EditorCamera holds a target,
    // and Update eases this camera towards it.
    SOCamera* main = nullptr;
    EditorCamera camera;
};

TEST_F(EditorCameraTest, ATimeStepOfZeroKeepsTheCameraWhileTheTargetMoves)
{
    Vector3 start = main->transform.position;
    camera.targetPosition = Vector3{900, 600, -1000};
    camera.Update(0.0f);
    EXPECT_FLOAT_EQ(main->transform.position.x, start.x);
    camera.Update(0.1f);
    // k is the share of the old position left after 0.1 s, about 0.2. Starting from x = 600, the
    // camera would reach 0.2 * 600 + 0.8 * 900, roughly 840.
    float k = powf(2.0f, -2.3253496f);
    EXPECT_NEAR(main->transform.position.x, k * start.x + (1 - k) * 900.0f, 0.01f);
}

TEST_F(EditorCameraTest, ArrowKeysPanFasterFromHigherUpAndOppositeKeysCancel)
{
    camera.targetPosition = Vector3{600, 600, -1000};
    CV_Core_SetKeyState(EDITOR_KEY_RIGHT, 1);
    camera.Update(0.0f);
    camera.Update(0.1f);
    // The pan is 50 units in 0.1 s, or 500 per second with the camera at z = -1000. The step of
    // zero before it adds nothing to the target.
    EXPECT_FLOAT_EQ(camera.targetPosition.x, 650.0f);
    CV_Core_SetKeyState(EDITOR_KEY_LEFT, 1);
    CV_Core_SetKeyState(EDITOR_KEY_DOWN, 1);
    camera.Update(0.1f);
    // RIGHT is still held, so adding LEFT leaves x at 650. DOWN has no opposite pressed and moves
    // y by the same 50, towards larger y.
    EXPECT_FLOAT_EQ(camera.targetPosition.x, 650.0f);
    EXPECT_FLOAT_EQ(camera.targetPosition.y, 650.0f);
}

TEST_F(EditorCameraTest, TheWheelZoomsAlongTheViewUnlessTheEventWasHandled)
{
    camera.targetPosition = main->transform.position;
    cv_event_t notch = Wheel(120);
    // The second argument says that something else already handled the event, in which case the
    // target stays put. The result is false even for a notch that does zoom, so it cannot be used
    // to tell whether the camera moved.
    EXPECT_FALSE(camera.OnInputEvent(&notch, true));
    EXPECT_FLOAT_EQ(camera.targetPosition.z, -1000.0f);
    EXPECT_FALSE(camera.OnInputEvent(&notch, false));
    // One notch from z = -1000 moves 100 units along the view, which points down (+z).
    EXPECT_NEAR(camera.targetPosition.z, -900.0f, 0.01f);
    // With SHIFT held the same unhandled notch leaves the target at -900.
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    EXPECT_FALSE(camera.OnInputEvent(&notch, false));
    EXPECT_NEAR(camera.targetPosition.z, -900.0f, 0.01f);
}

TEST_F(EditorCameraTest, AMiddleButtonDragMovesTheTargetAgainstThePointer)
{
    cv_event_t press = Pointer(CV_EVENT_POINTER_PRESSED, 400, 300, EDITOR_KEY_MOUSE_MIDDLE);
    cv_event_t move = Pointer(CV_EVENT_POINTER_MOVED, 450, 300, 0);
    cv_event_t release = Pointer(CV_EVENT_POINTER_RELEASED, 450, 300, EDITOR_KEY_MOUSE_MIDDLE);
    EXPECT_TRUE(camera.OnInputEvent(&press, false));
    EXPECT_TRUE(camera.dragging);
    EXPECT_TRUE(camera.OnInputEvent(&move, false));
    float afterMove = camera.targetPosition.x;
    // The pointer went 50 pixels right, so the target goes left of 600 and the ground appears to
    // follow the pointer. The release ends the drag without shifting the target again.
    EXPECT_LT(afterMove, 600.0f);
    EXPECT_TRUE(camera.OnInputEvent(&release, false));
    EXPECT_FALSE(camera.dragging);
    EXPECT_FLOAT_EQ(camera.targetPosition.x, afterMove);
    // SHIFT ends a drag.
    EXPECT_TRUE(camera.OnInputEvent(&press, false));
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    // SHIFT is checked on the move itself: the drag ends with no release event, and the move is
    // reported as not handled.
    EXPECT_FALSE(camera.OnInputEvent(&move, false));
    EXPECT_FALSE(camera.dragging);
}

TEST_F(EditorCameraTest, OrbitsTurnAboutTheFocusAndIgnorePointerWarps)
{
    GetScreenManager().applicationActive = true;
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_MIDDLE, 1);
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    // Orbiting is polled from key states rather than driven by events, and it starts here with the
    // middle button and SHIFT both down.
    camera.UpdateOrbit(0.0f);
    ASSERT_TRUE(camera.orbiting);
    // Nothing selected: the pivot lies 1000 units ahead, on the ground under the camera.
    EXPECT_NEAR(camera.orbitPivot.z, 0.0f, 0.01f);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_X, 501);
    // A jump of 501 in one update is treated as a warp and dropped, so the yaw stays at 0. The
    // steps of 400 below are accepted.
    camera.UpdateOrbit(0.0f);
    EXPECT_FLOAT_EQ(camera.orbitYaw, 0.0f);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_X, 0);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_Y, (uint32_t)2000);
    for (int i = 0; i < 5; ++i)
    {
        CV_Core_SetKeyState(EDITOR_KEY_MOUSE_DELTA_Y, 400);
        // The time step is zero, yet the pitch still changes, so the turn follows the pointer
        // delta and not elapsed time. Repeated steps stop exactly at kEditorPitchLimit.
        camera.UpdateOrbit(0.0f);
    }
    EXPECT_FLOAT_EQ(camera.orbitPitch, kEditorPitchLimit);
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 0);
    // Letting go of SHIFT ends the orbit although the middle button is still down.
    camera.UpdateOrbit(0.0f);
    EXPECT_FALSE(camera.orbiting);
}

TEST_F(EditorCameraTest, CentringAimsAtTheMiddleOfTheStageFromAbove)
{
    ASSERT_TRUE(stage.Init(8, 6, 60, 2));
    camera.CenterStage();
    // Without the editor's side panel there is no offset.
    EXPECT_FLOAT_EQ(camera.targetPosition.x, 240.0f);
    EXPECT_FLOAT_EQ(camera.targetPosition.y, 180.0f);
    EXPECT_FLOAT_EQ(camera.targetPosition.z, -1600.0f);
    Vector3 forward = main->GetForwardVector();
    EXPECT_GT(forward.z, 0.99f);
}

TEST_F(EditorCameraTest, TheFocusIsTheMeanOfTheSelectedBoundsOrTheOriginWhenAllAreGone)
{
    EditorSelection selection;
    StageObject* a = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{100, 100, 0});
    StageObject* b = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{300, 100, 0});
    stage.SetObjectPosition(a, Vector3{100, 100, 0});
    stage.SetObjectPosition(b, Vector3{300, 100, 0});
    selection.Add(a);
    selection.Add(b);
    Vector3 focus = ComputeSelectionFocusPoint(&stage, selection);
    EXPECT_NEAR(focus.x, 200.0f, 0.01f);
    EXPECT_NEAR(focus.y, 100.0f, 0.01f);
    stage.DeleteStageObject(a);
    stage.DeleteStageObject(b);
    // The selection still lists both lights here, since its Update has not run. The focus has to
    // leave out entries whose objects are gone, and with none left it falls back to the origin
    // instead of dividing by a count of zero.
    focus = ComputeSelectionFocusPoint(&stage, selection);
    EXPECT_FLOAT_EQ(focus.x, 0.0f);
    EXPECT_FLOAT_EQ(focus.y, 0.0f);
    // Update is what drops the entries of deleted objects, bringing the count to 0.
    selection.Update(0.0f);
    EXPECT_EQ(selection.Count(), 0);
}

TEST_F(EditorCameraTest, PickingFindsTheNearestAllowedObjectUnderThePoint)
{
    EditorSelection selection;
    StageObject* light = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{600, 600, 0});
    stage.SetObjectPosition(light, light->transform.position);
    Vector3 onScreen = stage.WorldToScreen(Vector3{600, 600, 0});
    // A light can be picked slightly off its centre: 3 pixels away hits, 40 pixels away misses.
    EXPECT_EQ(selection.PickAt(&stage, onScreen.x + 40, onScreen.y), nullptr);
    EXPECT_EQ(selection.PickAt(&stage, onScreen.x + 3, onScreen.y), light);
    // An actor on the same spot is nearer to the camera than the ground.
    QueryActor* crate = Actor(600, 600, 0);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(selection.PickAt(&stage, onScreen.x, onScreen.y), crate);
    // A false entry in typeFilter makes that kind invisible to picking, so the search goes on to
    // what lies behind it. Without actors the light is found again, and without lights as well
    // nothing is.
    selection.typeFilter[SO_KIND_ACTOR] = false;
    EXPECT_EQ(selection.PickAt(&stage, onScreen.x + 3, onScreen.y), light);
    selection.typeFilter[SO_KIND_LIGHT] = false;
    EXPECT_EQ(selection.PickAt(&stage, onScreen.x + 3, onScreen.y), nullptr);
    // Hovering only happens with the editor on top.
    selection.hovered = light;
    // A stale hovered object must be cleared as well as not returned, because HandlePointer acts
    // on that field.
    EXPECT_EQ(selection.UpdateHover(), nullptr);
    EXPECT_EQ(selection.hovered, nullptr);
}
} // namespace

namespace
{
// Reuses the camera fixture's view and event builders, since the pointer positions here depend on
// where the main camera stands.
class EditorSelectionTest : public EditorCameraTest
{
  protected:
    StageObject* Light(float x, float y, float r = 1.0f)
    {
        StageObject* light = stage.CreateLight(1, Color{r, 1, 1, 1}, Vector3{x, y, 0});
        stage.SetObjectPosition(light, Vector3{x, y, 0});
        return light;
    }
    cv_event_t At(uint32_t type, float worldX, float worldY, uint16_t button = EDITOR_KEY_MOUSE_LEFT)
    {
        // Projects a ground point to the screen and rounds to whole pixels, as events carry
        // integers. Converting back can therefore be slightly off, which is why moved objects are
        // compared within 2 units. Build the event after any camera change.
        Vector3 p = stage.WorldToScreen(Vector3{worldX, worldY, 0});
        return Pointer(type, (int)lroundf(p.x), (int)lroundf(p.y), button);
    }
    EditorSelection selection;
};

TEST_F(EditorSelectionTest, ClicksSelectAloneAddWithShiftAndStartMoves)
{
    StageObject* a = Light(500, 500);
    StageObject* b = Light(700, 700);
    cv_event_t press = At(CV_EVENT_POINTER_PRESSED, 500, 500);
    cv_event_t release = At(CV_EVENT_POINTER_RELEASED, 500, 500);
    // The tests set hovered by hand, as UpdateHover returns null without the editor on top. A
    // press acts on this field rather than on its own position, so the same press at (500, 500)
    // later serves for b too.
    selection.hovered = a;
    EXPECT_FALSE(selection.HandlePointer(&stage, &press));
    // State 7 follows a press on an object and lets later moves drag the selection; 1 is a box
    // being drawn and 0 is idle.
    EXPECT_EQ(selection.state, 7u);
    EXPECT_EQ(selection.Count(), 1);
    selection.HandlePointer(&stage, &release);
    EXPECT_EQ(selection.state, 0u);
    // SHIFT adds an unselected object; SHIFT on a selected one removes it without a move.
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    selection.hovered = b;
    selection.HandlePointer(&stage, &press);
    EXPECT_EQ(selection.Count(), 2);
    selection.HandlePointer(&stage, &release);
    selection.hovered = a;
    EXPECT_TRUE(selection.HandlePointer(&stage, &press));
    EXPECT_EQ(selection.state, 0u);
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.GetFirst(), b);
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 0);
    // A plain click on a selected object keeps the selection and moves it with the pointer.
    selection.Add(a);
    selection.hovered = b;
    cv_event_t grab = At(CV_EVENT_POINTER_PRESSED, 700, 700);
    selection.HandlePointer(&stage, &grab);
    EXPECT_EQ(selection.Count(), 2);
    cv_event_t drag = At(CV_EVENT_POINTER_MOVED, 740, 700, 0);
    EXPECT_TRUE(selection.HandlePointer(&stage, &drag));
    // The pointer travels from 700 to 740, and the same offset of 40 is applied to each selected
    // object: b goes to 740 and a from 500 to 540, keeping their distance.
    EXPECT_NEAR(b->transform.position.x, 740.0f, 2.0f);
    EXPECT_NEAR(a->transform.position.x, 540.0f, 2.0f);
    // The right button drops everything.
    cv_event_t right = At(CV_EVENT_POINTER_PRESSED, 0, 0, 511);
    selection.HandlePointer(&stage, &right);
    EXPECT_EQ(selection.Count(), 0);
    EXPECT_EQ(selection.state, 0u);
}

TEST_F(EditorSelectionTest, BoxesSelectTheSameEitherWayAndSkipFilteredKinds)
{
    StageObject* inside = Light(550, 550);
    Light(900, 900);
    StageObject* marker = stage.CreateMarker(Vector3{560, 560, 0}, 10.0f);
    selection.typeFilter[SO_KIND_MARKER] = false;
    // The corners are passed from high to low, so the rectangle must be put in order before
    // testing. The marker at (560, 560) lies inside but its kind is filtered out, and the light at
    // (900, 900) is outside.
    selection.SelectInRectangle(&stage, 600, 600, 500, 500);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.GetFirst(), inside);
    selection.Clear();
    cv_event_t press = At(CV_EVENT_POINTER_PRESSED, 500, 500);
    cv_event_t move = At(CV_EVENT_POINTER_MOVED, 600, 600, 0);
    cv_event_t release = At(CV_EVENT_POINTER_RELEASED, 600, 600);
    // Nothing is hovered, so this press starts a box instead of a move. The selection was cleared
    // first so that the final count comes from the box alone.
    selection.HandlePointer(&stage, &press);
    EXPECT_EQ(selection.state, 1u);
    EXPECT_TRUE(selection.HandlePointer(&stage, &move));
    EXPECT_TRUE(selection.HandlePointer(&stage, &release));
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_FALSE(selection.Contains(marker));
    // The main camera never joins, whatever the box.
    selection.typeFilter[SO_KIND_MARKER] = true;
    selection.SelectInRectangle(&stage, -100000, -100000, 100000, 100000);
    EXPECT_FALSE(selection.Contains(stage.GetMainCamera()));
}

TEST_F(EditorSelectionTest, SimilarObjectsShareKindAndLook)
{
    StageObject* white = Light(100, 100);
    StageObject* white2 = Light(200, 100);
    // Differs from the white lights in its red component alone, which is enough to make it unlike
    // them.
    StageObject* red = Light(300, 100, 0.5f);
    StageObject* gate = stage.CreateMarker(Vector3{}, 10.0f);
    StageObject* gate2 = stage.CreateMarker(Vector3{}, 10.0f);
    StageObject* unnamed = stage.CreateMarker(Vector3{}, 10.0f);
    gate->SetName("gate");
    gate2->SetName("gate");
    EXPECT_TRUE(EditorSelection::IsLike(white2, white));
    EXPECT_FALSE(EditorSelection::IsLike(red, white));
    EXPECT_FALSE(EditorSelection::IsLike(gate, white));
    EXPECT_TRUE(EditorSelection::IsLike(gate2, gate));
    // Markers are matched by name, and one without a name is not even like itself. Otherwise
    // selecting everything like it would gather unrelated unnamed markers.
    EXPECT_FALSE(EditorSelection::IsLike(unnamed, unnamed));
    selection.SelectAllLike(&stage, white);
    // The reference object counts too: white and white2 are selected, while the red light and the
    // markers are left out.
    EXPECT_EQ(selection.Count(), 2);
}
} // namespace
