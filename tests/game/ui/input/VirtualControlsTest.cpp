/*
 * Drives the on-screen touch controls from layout text to action, with no real screen or finger.
 * Each test writes control nodes to a temporary XML file, loads them into the object from
 * GetVirtualControls, feeds it hand-built pointer events and reads back presses, stick vectors and
 * positions. That object is shared: an InputManager made in a test sees the same touches without
 * being handed the controls. Time is shared too, as the controls read their clock from s_now, so a
 * test must move s_now itself before it can expect a timeout. Expected positions assume a 1024 x
 * 768 area.
 */
#include <cmath>
#include <cstring>

#include "../../../engine/data/DataTestSupport.h"
#include "InputTestSupport.h"
#include "cv/DataManager.h"

namespace
{
// The controls' clock in milliseconds. It lives at namespace scope so that the lambda given to
// VirtualControls_SetClock can read it without a capture.
uint32_t s_now = 10000;

// Ties each test to a fresh temporary folder, a reset clock and helpers that turn coordinates into
// events. The controls themselves are only referenced here, not owned, so state set on them
// belongs to the shared object and not to the fixture.
class VirtualControlsTest : public InputFixture
{
  protected:
    // The base fixture comes first, then the clock goes back to its start, since a test before
    // this one may have moved it on.
    void SetUp() override
    {
        InputFixture::SetUp();
        s_now = 10000;
        VirtualControls_SetClock([] { return s_now; });
    }
    // Drops the loaded data before the base fixture takes its own setup down, the reverse of the
    // order in SetUp.
    void TearDown() override
    {
        DataManager::GetFrameworkInstance()->ReleaseAll();
        InputFixture::TearDown();
    }
    // Writes the controls as the layout file and loads it.
    void Load(const std::string& nodes)
    {
        // Each Load writes to the same path, so whatever the data manager still holds from it is
        // released before the new text is read. The double tap test relies on this, as it loads
        // two layouts in a row.
        DataManager::GetFrameworkInstance()->ReleaseAll();
        WriteBytes(temp.File("virtual-controls.xml"),
                   "<?xml version=\"1.0\"?>\n<root>\n<array id=\"VIRTUAL_CONTROLS\">\n" + nodes +
                       "</array>\n</root>\n");
        controls.Load("user://virtual-controls.xml");
    }
    // Builds one pointer event and hands it straight to the controls, with no queue between.
    // Coordinates lose their fraction in the cast to int32_t, so 212.8 arrives as 212; tests that
    // expect exact vectors therefore use whole positions. The device defaults to unsaid, which the
    // controls treat like a finger: the tests that use Down, Move and Up depend on that.
    void Touch(int type, float x, float y, int pointer = 0, uint8_t device = CV_POINTER_DEVICE_UNSAID)
    {
        cv_event_t event;
        // Zeroed first so that the fields not set below hold no leftover stack bytes.
        memset(&event, 0, sizeof(event));
        event.type = (uint32_t)type;
        CV_EventSet<uint8_t>(&event, CV_EVENT_AT_POINTER_DEVICE, device);
        CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, (int8_t)pointer);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, (int32_t)x);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, (int32_t)y);
        controls.HandleInputEvent(&event);
    }
    void Down(float x, float y, int pointer = 0) { Touch(CV_EVENT_POINTER_PRESSED, x, y, pointer); }
    void Move(float x, float y, int pointer = 0) { Touch(CV_EVENT_POINTER_MOVED, x, y, pointer); }
    void Up(float x, float y, int pointer = 0) { Touch(CV_EVENT_POINTER_RELEASED, x, y, pointer); }
    std::pair<float, float> Stick(const char* name)
    {
        float x = 0, y = 0;
        controls.GetStickVector(name, &x, &y);
        return {x, y};
    }

    TempDir temp;
    VirtualControls& controls = GetVirtualControls();
};

// A stick in the middle of the 1024 x 768 area.
const char kCentreStick[] = "<node id=\"MOVE\" position_relative_to_screen_size_x=\"0.5\" "
                            "position_relative_to_screen_size_y=\"0.5\" circle_radius_inner=\"40\" "
                            "circle_radius_outer=\"100\" tags=\"VIRTUAL_STICK\"/>\n";

TEST_F(VirtualControlsTest, TheFilePlacesCirclesAndRectanglesAcrossTheFreeScreen)
{
    Load("<node id=\"MOVE\" type=\"CIRCLE\" position_relative_to_screen_size_y=\"1\" "
         "circle_radius_inner=\"40\" "
         "circle_radius_outer=\"60\" circle_positioning_radius=\"50\" stick_dead_zone=\"0.2\" "
         "stick_normalize_result=\"TRUE\" tags=\"VIRTUAL_STICK,ALLOW_TOUCH_TO_LEAVE_CONTROL\"/>\n"
         "<node position_relative_to_screen_size_x=\"0.5\"/>\n"
         "<node id=\"ABILITY\" type=\"RECTANGLE\" position_relative_to_screen_size_x=\"1\" "
         "position_relative_to_screen_size_y=\"1\" rectangle_width=\"30\" rectangle_height=\"20\" "
         "offset_x=\"-10\" "
         "offset_y=\"-5\" scale=\"1.5\" double_click_id=\"USE\" dead_zone_margin=\"4\" "
         "allow_moving_stick_within_dead_zone_margin=\"1\"/>\n"
         "<node id=\"USE\"/>\n");
    // Four nodes give three controls: the one without an id is skipped and takes no index, so
    // ABILITY is number 1 and USE number 2.
    ASSERT_EQ(controls.GetNumberOfControls(), 3);
    VirtualControl* move = controls.GetControl(0);
    EXPECT_EQ(move->shape, 0);
    // The relative position runs over the area left after keeping the positioning radius from each
    // border. For x, 0 gives 50; for y, 1 gives 768 - 50 = 718.
    EXPECT_FLOAT_EQ(move->position[0], 50);
    EXPECT_FLOAT_EQ(move->position[1], 718);
    EXPECT_FLOAT_EQ(move->defaultPosition[1], 718);
    EXPECT_FLOAT_EQ(move->stickDeadZone, 0.2f);
    EXPECT_TRUE(move->normalizeResult);
    EXPECT_TRUE(move->allowTouchToLeave);
    EXPECT_FALSE(move->allowTouchStartOutside);
    EXPECT_FALSE(move->doubleTapEnabled);
    VirtualControl* ability = controls.GetControl(1);
    EXPECT_EQ(ability->shape, 1);
    // A rectangle keeps its width and height from the border, then the offset is added: 1024 - 30
    // - 10 = 984 and 768 - 20 - 5 = 743. The values therefore act as half extents around the
    // centre.
    EXPECT_FLOAT_EQ(ability->position[0], 984);
    EXPECT_FLOAT_EQ(ability->position[1], 743);
    EXPECT_FLOAT_EQ(ability->scale, 1.5f);
    EXPECT_FLOAT_EQ(ability->positioningRadius, 0);
    EXPECT_TRUE(ability->doubleTapEnabled);
    EXPECT_STREQ(ability->doubleTapId.CStr(), "USE");
    EXPECT_TRUE(ability->allowMovingStickWithinMargin);
    VirtualControl* use = controls.GetControl(2);
    // With no sizes in the file both radii are 10, and the same 10 keeps the control off the
    // border.
    EXPECT_FLOAT_EQ(use->innerRadius, 10);
    EXPECT_FLOAT_EQ(use->outerRadius, 10);
    EXPECT_FLOAT_EQ(use->position[0], 10);

    // The button scale leaves the stick alone; a missing file keeps what was loaded.
    controls.SetButtonScale(2);
    // The button scale multiplies the file's own scale, 1.5 x 2 = 3, rather than replacing it.
    EXPECT_FLOAT_EQ(ability->scale, 3);
    EXPECT_FLOAT_EQ(move->scale, 1);
    controls.Load("user://none.xml");
    EXPECT_EQ(controls.GetNumberOfControls(), 3);
    // Starts at 1 so that the zeros below prove an unknown name writes the outputs instead of
    // leaving them alone.
    float x = 1, y = 1;
    controls.GetControlPosition("NOPE", &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    controls.SetControlEnabled("NOPE", false);
    EXPECT_FALSE(controls.IsControlPressed("NOPE"));
}

TEST_F(VirtualControlsTest, TagsAreWholeWords)
{
    // The last argument of HasTag makes the comma the only separator. "A VIRTUAL_STICK;B" is then
    // one long tag and does not match, while without it the space and the semicolon split it too.
    // The two near misses, one with a longer end and one with a longer start, would pass a plain
    // substring search.
    struct
    {
        const char* tags;
        bool any;
        bool commaOnly;
    } cases[] = {{"VIRTUAL_STICK", true, true},      {"A,VIRTUAL_STICK", true, true},
                 {"A VIRTUAL_STICK;B", true, false}, {"VIRTUAL_STICKS", false, false},
                 {"MY_VIRTUAL_STICK", false, false}, {"", false, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(VirtualControls::HasTag(c.tags, "VIRTUAL_STICK", false), c.any) << c.tags;
        EXPECT_EQ(VirtualControls::HasTag(c.tags, "VIRTUAL_STICK", true), c.commaOnly) << c.tags;
    }
}

TEST_F(VirtualControlsTest, StickVectorsScaleByTheInnerRadiusWithADeadZone)
{
    Load(kCentreStick);
    // With movable sticks on, the centre would jump to the finger and each vector would read zero.
    controls.SetMovableSticks(false);
    // The offset is divided by the inner radius of 40 and held to length 1: 20 gives 0.5, and 80
    // gives 2, cut to 1. An offset of 3 gives 0.075, which falls in the dead zone. The press at 80
    // still counts because the outer radius of 100 decides what is touched.
    struct
    {
        float dx;
        float x;
    } cases[] = {{20, 0.5f}, {80, 1.0f}, {3, 0.0f}, {-40, -1.0f}};
    for (const auto& c : cases)
    {
        Down(512 + c.dx, 384);
        ASSERT_TRUE(controls.IsControlPressed("MOVE")) << c.dx;
        auto v = Stick("MOVE");
        EXPECT_NEAR(v.first, c.x, 1e-5f) << c.dx;
        EXPECT_EQ(v.second, 0.0f);
        Up(512 + c.dx, 384);
        EXPECT_FALSE(controls.IsControlPressed("MOVE"));
        EXPECT_EQ(Stick("MOVE").first, 0.0f);
    }
    // Normalizing stretches any vector outside the dead zone to full length, so 20 / 40 = 0.5 now
    // reads as 1.
    controls.GetControl(0)->normalizeResult = true;
    Down(532, 384);
    EXPECT_NEAR(Stick("MOVE").first, 1.0f, 1e-5f);
    // The input manager moves a touch player with it.
    InputManager input;
    input.SetupPlayers(1);
    input.AssignPlayerSources(0, 2, 0, 4, 0);
    float x = 0, y = 0;
    input.GetMoveDirection(0, &x, &y);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_TOUCH);
}

TEST_F(VirtualControlsTest, MovableSticksComeUnderTheFingerInsideTheScreen)
{
    Load(kCentreStick +
         std::string("<node id=\"CORNER\" circle_radius_inner=\"40\" circle_radius_outer=\"60\" "
                     "tags=\"VIRTUAL_STICK\"/>\n"));
    // Away from every control nothing happens.
    Down(300, 100);
    EXPECT_FALSE(controls.IsControlPressed("MOVE"));
    EXPECT_FLOAT_EQ(controls.GetControl(0)->position[0], 512);
    Up(300, 100);
    s_now += 1000;
    Down(560, 400);
    EXPECT_TRUE(controls.IsControlPressed("MOVE"));
    EXPECT_FLOAT_EQ(controls.GetControl(0)->position[0], 560);
    EXPECT_FLOAT_EQ(controls.GetControl(0)->position[1], 400);
    // The centre is now exactly under the finger, so the stick is held but has no direction until
    // the finger moves.
    EXPECT_EQ(Stick("MOVE").first, 0.0f);
    // A second finger near the corner stick: it stays inside its positioning radius from the border.
    Down(20, 60, 1);
    EXPECT_TRUE(controls.IsControlPressed("CORNER"));
    // The finger's x of 20 is raised to 40, the inner radius, which serves as positioning radius
    // when the file gives none. Its y of 60 is already far enough in and is kept.
    EXPECT_FLOAT_EQ(controls.GetControl(1)->position[0], 40);
    EXPECT_FLOAT_EQ(controls.GetControl(1)->position[1], 60);
    // Without movable sticks they return to the file's places.
    controls.SetMovableSticks(false);
    EXPECT_FLOAT_EQ(controls.GetControl(0)->position[0], 512);
    EXPECT_FALSE(controls.IsControlPressed("MOVE"));
}

TEST_F(VirtualControlsTest, ADoubleTapPressesItsNameOnce)
{
    const std::string move =
        "<node id=\"MOVE\" position_relative_to_screen_size_x=\"0.5\" "
        "position_relative_to_screen_size_y=\"0.5\" circle_radius_inner=\"40\" "
        "circle_radius_outer=\"60\" double_click_id=\"TELEPORT\" tags=\"VIRTUAL_STICK\"/>\n";
    Load(move);
    Down(520, 390);
    Up(520, 390);
    s_now += 200;
    controls.Update(0.2f);
    // The second tap comes 200 ms after the first, inside the 500 ms window, and 10 units beside
    // it: the taps need not hit the same spot.
    Down(530, 392);
    EXPECT_TRUE(controls.IsControlPressed("TELEPORT"));
    // Asking consumes the double tap, so a second question in the same frame gets false. Callers
    // that need the answer twice must keep it.
    EXPECT_FALSE(controls.IsControlPressed("TELEPORT"));
    Up(530, 392);

    // Too late: the arm runs out after 500 ms.
    s_now += 2000;
    controls.Update(0);
    Down(600, 400);
    Up(600, 400);
    s_now += 600;
    controls.Update(0.6f);
    Down(600, 400);
    EXPECT_FALSE(controls.IsControlPressed("TELEPORT"));
    Up(600, 400);

    // A control of that name earlier in the file answers for itself.
    Load("<node id=\"TELEPORT\" position_relative_to_screen_size_x=\"0\"/>\n" + move);
    s_now += 2000;
    Down(520, 390);
    Up(520, 390);
    Down(520, 390);
    EXPECT_FALSE(controls.IsControlPressed("TELEPORT"));
}

TEST_F(VirtualControlsTest, ButtonsLetGoOfTouchesThatSlideOffUnlessTagged)
{
    Load("<node id=\"USE\" type=\"RECTANGLE\" position_relative_to_screen_size_x=\"0.5\" "
         "position_relative_to_screen_size_y=\"0.5\" rectangle_width=\"30\" rectangle_height=\"30\"/>\n"
         "<node id=\"RELOAD\" type=\"RECTANGLE\" position_relative_to_screen_size_x=\"0.2\" "
         "position_relative_to_screen_size_y=\"0.5\" rectangle_width=\"30\" rectangle_height=\"30\" "
         "tags=\"ALLOW_TOUCH_TO_LEAVE_CONTROL\"/>\n");
    float ux, uy, rx, ry;
    controls.GetControlPosition("USE", &ux, &uy);
    controls.GetControlPosition("RELOAD", &rx, &ry);
    Down(ux + 10, uy);
    Down(rx - 10, ry, 1);
    EXPECT_TRUE(controls.IsControlPressed("USE"));
    EXPECT_TRUE(controls.IsControlPressed("RELOAD"));
    // Both fingers end 100 units from their centres, far outside the half width of 30. Only the
    // tag on RELOAD keeps its hold.
    Move(ux + 100, uy);
    Move(rx - 100, ry, 1);
    EXPECT_FALSE(controls.IsControlPressed("USE"));
    EXPECT_TRUE(controls.IsControlPressed("RELOAD"));
    // Turning input off drops every hold and ignores touches.
    controls.SetInputEnabled(false);
    EXPECT_FALSE(controls.IsControlPressed("RELOAD"));
    Down(ux, uy, 2);
    EXPECT_FALSE(controls.IsControlPressed("USE"));
    controls.SetInputEnabled(true);
    // Disabled controls take no touch; pointers beyond the slots still press.
    controls.SetControlEnabled("USE", false);
    Down(ux, uy, 3);
    EXPECT_FALSE(controls.IsControlPressed("USE"));
    controls.SetControlEnabled("USE", true);
    Down(ux, uy, 9);
    EXPECT_TRUE(controls.IsControlPressed("USE"));
}

// On a machine with a mouse beside the touch screen the mouse aims and fires: it takes no control and moves
// no stick; a finger does.
TEST_F(VirtualControlsTest, TheMouseTakesNoControlAFingerDoes)
{
    Load(kCentreStick);
    float x, y;
    controls.GetControlPosition("MOVE", &x, &y);
    // Pressed 20 units off centre on purpose: a movable stick that took the mouse would shift, and
    // the position check below would show it.
    Touch(CV_EVENT_POINTER_PRESSED, x + 20, y, 0, CV_POINTER_DEVICE_MOUSE);
    Touch(CV_EVENT_POINTER_MOVED, x + 60, y, 0, CV_POINTER_DEVICE_MOUSE);
    EXPECT_FALSE(controls.IsControlPressed("MOVE"));
    EXPECT_EQ(Stick("MOVE"), std::make_pair(0.0f, 0.0f));
    float nx, ny;
    controls.GetControlPosition("MOVE", &nx, &ny);
    EXPECT_EQ(nx, x);
    Touch(CV_EVENT_POINTER_RELEASED, x + 60, y, 0, CV_POINTER_DEVICE_MOUSE);
    // The finger lands on the centre, so the movable stick stays where it is and the move of 20
    // gives 20 / 40 = 0.5.
    Touch(CV_EVENT_POINTER_PRESSED, x, y, 1, CV_POINTER_DEVICE_FINGER);
    Touch(CV_EVENT_POINTER_MOVED, x + 20, y, 1, CV_POINTER_DEVICE_FINGER);
    EXPECT_TRUE(controls.IsControlPressed("MOVE"));
    EXPECT_NEAR(Stick("MOVE").first, 0.5f, 0.01f);
}

TEST_F(VirtualControlsTest, TouchPlayersActThroughTheControls)
{
    Load(kCentreStick +
         std::string("<node id=\"ABILITY\" type=\"RECTANGLE\" position_relative_to_screen_size_x=\"1\" "
                     "position_relative_to_screen_size_y=\"1\" rectangle_width=\"40\" "
                     "rectangle_height=\"40\"/>\n<node id=\"AIM\" "
                     "position_relative_to_screen_size_x=\"1\" circle_radius_inner=\"40\" "
                     "circle_radius_outer=\"60\"/>\n"));
    InputManager input;
    input.SetupPlayers(1);
    input.AssignPlayerSources(0, 2, 0, 4, 0);
    ASSERT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_UNDECIDED);
    float ax, ay;
    controls.GetControlPosition("ABILITY", &ax, &ay);
    Down(ax, ay);
    // The first press only takes the player to touch.
    EXPECT_FALSE(input.IsActionPressed(0, INPUT_ACTION_ABILITY));
    EXPECT_EQ(input.GetPlayerScheme(0), CONTROL_SCHEME_TOUCH);
    EXPECT_TRUE(input.IsActionPressed(0, INPUT_ACTION_ABILITY));
    EXPECT_FALSE(input.IsActionPressed(0, INPUT_ACTION_FIRE));
    float mx, my;
    controls.GetControlPosition("AIM", &mx, &my);
    // AIM has no stick tag, so it does not move under the finger and the offset reads 30 / 40 =
    // 0.75. Holding it both aims and fires.
    Down(mx + 30, my, 1);
    EXPECT_TRUE(input.IsActionPressed(0, INPUT_ACTION_FIRE));
    bool valid = false;
    float x, y;
    input.GetAimDirection(0, &valid, &x, &y);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(x, 0.75f, 1e-5f);
    EXPECT_TRUE(input.IsUsingVirtualControls());
}
} // namespace
