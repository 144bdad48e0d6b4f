// Scale, rotate and height drags: factors at zero and extreme distances, CONTROL steps, quarter turns about
// the pivot, shared heights, SPACE resets, and empty selections that start nothing.
#include <cmath>

#include "../../game/world/StageFileTestSupport.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorTransformDrag.h"
#include "world/SOLight.h"

namespace
{
// Angles here are in radians, and kPi lets the expected values be written as fractions of a turn.
constexpr float kPi = 3.14159265f;

TEST(EditorTransformDragMath, FactorsAnglesAndSteps)
{
    struct Case
    {
        float distance, start;
        bool control;
        float factor;
    };
    // The factor is the pointer's distance over the starting distance, with 0.1 as its floor. A
    // start of 0 does not divide by zero: 0.5 gives 5, as a start of 0.1 would. CONTROL rounds to
    // tenths, so 1.2345 becomes 1.2, and the floor still holds after rounding, as 0.005 gives 0.1
    // and not 0. There is no upper cap at 1e9.
    for (Case c : {Case{0, 100, false, 0.1f}, Case{0.5f, 0, false, 5.0f}, Case{1.2345f, 1, true, 1.2f},
                   Case{200, 100, false, 2.0f}, Case{1e9f, 1, false, 1e9f}, Case{0.005f, 1, true, 0.1f}})
    {
        SCOPED_TRACE(testing::Message() << c.distance << " / " << c.start << " control " << c.control);
        // The tolerance scales with the expected factor because the cases run from 0.1 to 1e9,
        // where neighbouring floats are 64 apart.
        EXPECT_NEAR(EditorTransformDrag::ScaleFactor(c.distance, c.start, c.control), c.factor,
                    c.factor * 1e-5f);
    }
    // Angles come back as the equal turn nearest zero, sign kept: 1.5 pi loses a full turn and
    // -2.5 pi gains one, and both end at -0.5 pi.
    EXPECT_NEAR(EditorTransformDrag::ReduceAngle(1.5f * kPi), -0.5f * kPi, 1e-3f);
    EXPECT_NEAR(EditorTransformDrag::ReduceAngle(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EditorTransformDrag::ReduceAngle(-2.5f * kPi), -0.5f * kPi, 1e-3f);
    Vector3 pivot{0, 0, 0}, anchor{100, 0, 0};
    // A positive angle turns from the x axis towards the y axis, seen from the pivot.
    EXPECT_NEAR(EditorTransformDrag::RotationDelta(pivot, anchor, Vector3{0, 100, 0}, false), 0.5f * kPi,
                1e-3f);
    float fifty = 50.0f * kPi / 180.0f;
    Vector3 pointer{100 * cosf(fifty), 100 * sinf(fifty), 0};
    // With CONTROL held the 50 degree turn lands on a step, 45 degrees.
    EXPECT_NEAR(EditorTransformDrag::RotationDelta(pivot, anchor, pointer, true), 0.25f * kPi, 1e-4f);
    EXPECT_NEAR(EditorTransformDrag::RotationDelta(pivot, anchor, anchor, false), 0.0f, 1e-4f);
}

class EditorTransformDragTest : public StageFileFixture
{
  protected:
    // The base SetUp runs before the stage is initialised. A failed Init is fatal, so the test
    // body does not run on a half-built stage.
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(10, 10, 60, 2));
    }
    EditorSelection selection;
    EditorTransformDrag drag;
};

TEST_F(EditorTransformDragTest, AnEmptySelectionStartsNothing)
{
    drag.Begin(&selection, EDITOR_TRANSFORM_SCALE, Vector3{});
    EXPECT_EQ(drag.mode, EDITOR_TRANSFORM_NONE);
    // Updating after a Begin that started nothing must be harmless; the call passes by returning.
    drag.Update(&stage, &selection, Vector3{10, 10, 0}, EditorDragKeys{});
}

TEST_F(EditorTransformDragTest, ScalingFollowsThePointerAndSpaceResets)
{
    StageObject* emitter = stage.CreateParticleEmitter(Vector3{100, 0, 0});
    ASSERT_NE(emitter, nullptr);
    selection.Add(emitter);
    // The lone emitter is the pivot at x 100, so the anchor lies 100 away. A pointer at x 300 is
    // 200 away, which gives 200 / 100 = 2.
    drag.Begin(&selection, EDITOR_TRANSFORM_SCALE, Vector3{200, 0, 0});
    drag.Update(&stage, &selection, Vector3{300, 0, 0}, EditorDragKeys{});
    EXPECT_FLOAT_EQ(emitter->transform.scale, 2.0f);
    // Every frame works from the start: back at the anchor the scale is the saved one.
    drag.Update(&stage, &selection, Vector3{200, 0, 0}, EditorDragKeys{});
    EXPECT_FLOAT_EQ(emitter->transform.scale, 1.0f);
    // On the pivot the factor clamps to 0.1.
    drag.Update(&stage, &selection, Vector3{100, 0, 0}, EditorDragKeys{});
    EXPECT_FLOAT_EQ(emitter->transform.scale, 0.1f);
    EditorDragKeys space;
    space.space = true;
    // The pointer alone would give factor 2 here. SPACE wins over it: the saved scale 1 returns
    // and the drag ends.
    drag.Update(&stage, &selection, Vector3{300, 0, 0}, space);
    EXPECT_FLOAT_EQ(emitter->transform.scale, 1.0f);
    EXPECT_EQ(drag.mode, EDITOR_TRANSFORM_NONE);
}

TEST_F(EditorTransformDragTest, ALightOnThePivotGetsRadiusZero)
{
    // The cast gives null both for a failed creation and for another type, so the assertion below
    // covers the two.
    SOLight* light = dynamic_cast<SOLight*>(stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{100, 100, -120}));
    ASSERT_NE(light, nullptr);
    selection.Add(light);
    drag.Begin(&selection, EDITOR_TRANSFORM_SCALE, Vector3{200, 100, 0});
    // The light's depth of -120 does not count towards the distance, and the 0.1 floor of the
    // factor does not apply to a radius.
    drag.Update(&stage, &selection, Vector3{100, 100, 0}, EditorDragKeys{});
    EXPECT_FLOAT_EQ(light->GetRadius(), 0.0f);
    drag.Update(&stage, &selection, Vector3{100, 400, 0}, EditorDragKeys{});
    // The radius is the pointer's distance from the pivot itself, 300, not a multiple of an
    // earlier radius. That is why it can grow again after reaching 0.
    EXPECT_FLOAT_EQ(light->GetRadius(), 300.0f);
}

TEST_F(EditorTransformDragTest, AQuarterTurnAboutThePivotKeepsDistances)
{
    // The two markers mirror each other about the origin, which puts the pivot there, and the turn
    // takes them to y 100 and y -100.
    StageObject* a = stage.CreateMarker(Vector3{100, 0, 0}, 10.0f);
    StageObject* b = stage.CreateMarker(Vector3{-100, 0, 0}, 10.0f);
    selection.Add(a);
    selection.Add(b);
    drag.Begin(&selection, EDITOR_TRANSFORM_ROTATE_Z, Vector3{200, 0, 0});
    drag.Update(&stage, &selection, Vector3{0, 200, 0}, EditorDragKeys{});
    EXPECT_NEAR(a->transform.position.x, 0.0f, 0.05f);
    EXPECT_NEAR(a->transform.position.y, 100.0f, 0.05f);
    EXPECT_NEAR(b->transform.position.y, -100.0f, 0.05f);
    EXPECT_NEAR(a->transform.angles.z, 0.5f * kPi, 1e-3f);

    // About x and y the angle turns on from its own saved angle; the others stay.
    a->transform.angles.x = 0.25f * kPi;
    a->transform.angles.y = 0.125f * kPi;
    // A new Begin is needed after the angles were written by hand, since it saves the values that
    // the next updates start from.
    drag.Begin(&selection, EDITOR_TRANSFORM_ROTATE_X, Vector3{200, 0, 0});
    drag.Update(&stage, &selection, Vector3{-200, 0, 0}, EditorDragKeys{});
    // The sum is stored as it is, 1.25 pi, and is not reduced to -0.75 pi.
    EXPECT_NEAR(a->transform.angles.x, 0.25f * kPi + kPi, 1e-3f);
    EXPECT_NEAR(a->transform.angles.z, 0.5f * kPi, 1e-3f);
    drag.Begin(&selection, EDITOR_TRANSFORM_ROTATE_Y, Vector3{200, 0, 0});
    drag.Update(&stage, &selection, Vector3{0, 200, 0}, EditorDragKeys{});
    EXPECT_NEAR(a->transform.angles.y, 0.125f * kPi + 0.5f * kPi, 1e-3f);
    EXPECT_NEAR(a->transform.angles.x, 0.25f * kPi + kPi, 1e-3f);
}

TEST_F(EditorTransformDragTest, HeightDragsGiveEveryObjectTheFirstOnesHeight)
{
    // Each height doubles as the marker's x, so an object can still be told apart once all heights
    // are equal.
    float heights[] = {-10, -20, -30};
    for (float z : heights)
    {
        selection.Add(stage.CreateMarker(Vector3{z, 0, z}, 10.0f));
    }
    drag.Begin(&selection, EDITOR_TRANSFORM_HEIGHT, Vector3{0, 0, 0});
    // Moving the pointer 4 along y lifts the first object by 20, from -10 to 10, and the others
    // take that result instead of adding 20 to their own heights.
    drag.Update(&stage, &selection, Vector3{0, 4, 0}, EditorDragKeys{});
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(selection.Get(i)->transform.position.z, 10.0f);
        EXPECT_FLOAT_EQ(selection.Get(i)->transform.position.x, heights[i]);
    }
    EditorDragKeys control;
    control.control = true;
    // At the same rate of 5 per unit, 9 gives -10 + 45 = 35. CONTROL snaps the resulting height,
    // not the movement, to the 60 grid: 60.
    drag.Update(&stage, &selection, Vector3{0, 9, 0}, control);
    EXPECT_FLOAT_EQ(selection.Get(0)->transform.position.z, 60.0f);
    control.shift = true;
    // SHIFT halves the step to 30: -10 + 35 = 25 goes to 30, where a step of 60 would give 0.
    drag.Update(&stage, &selection, Vector3{0, 7, 0}, control);
    EXPECT_FLOAT_EQ(selection.Get(0)->transform.position.z, 30.0f);
}
} // namespace
