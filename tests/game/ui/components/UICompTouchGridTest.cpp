// Touch grids: page snapping by flicks and long drags, the ends of the grid, the wheel, the slide towards
// the selected step, presses outside the content, slides cancelling presses and the children's offsets.
#include <cmath>

#include "../UITestSupport.h"
#include "cv/Input.h"
#include "ui/UICompTouchGrid.h"

namespace
{
int s_resets = 0;
bool s_pressed = false;

cv_event_t GridEvent(int type, int x, int previousX, int index = 0)
{
    cv_event_t event = {};
    event.type = (uint32_t)type;
    CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, (int8_t)index);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, 10);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_PREVIOUS_X, previousX);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_PREVIOUS_Y, 10);
    return event;
}

class UITouchGridTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_resets = 0;
        s_pressed = false;
        UIHooks hooks;
        hooks.resetPointerStates = [] { ++s_resets; };
        hooks.isCompPressed = [](UIComp*) { return s_pressed; };
        UI_SetHooks(&hooks);
        // Three x-steps of 320 units at the display origin.
        grid.xAxis.stepCount = 3;
        grid.xAxis.stepSize = 320;
        grid.yAxis.stepSize = 100;
        grid.UpdateLayout();
    }
    bool Send(int type, int x, int previousX, int index = 0)
    {
        cv_event_t event = GridEvent(type, x, previousX, index);
        return grid.OnInputEvent(&event);
    }

    UICompTouchGrid grid;
};

TEST_F(UITouchGridTest, AQuarterFlickTakesOneStepThenWholeSteps)
{
    ASSERT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 200, 200));
    EXPECT_TRUE(Send(CV_EVENT_POINTER_MOVED, 119, 200)); // 81 units to the left
    EXPECT_EQ(grid.xAxis.selectedStep, 1);
    EXPECT_FLOAT_EQ(grid.xAxis.dragAccumulator, 61);
    EXPECT_FLOAT_EQ(grid.xAxis.targetOffset, 320);
    Send(CV_EVENT_POINTER_MOVED, 0, 259); // 259 more: 320 exactly is not beyond
    EXPECT_EQ(grid.xAxis.selectedStep, 1);
    Send(CV_EVENT_POINTER_MOVED, 0, 1);
    EXPECT_EQ(grid.xAxis.selectedStep, 2);
    Send(CV_EVENT_POINTER_MOVED, 0, 1000); // past the last step
    EXPECT_EQ(grid.xAxis.selectedStep, 2);
    EXPECT_TRUE(Send(CV_EVENT_POINTER_RELEASED, 0, 0));
    EXPECT_FALSE(grid.dragging);
    EXPECT_FALSE(Send(CV_EVENT_POINTER_MOVED, 50, 0)); // no press: not handled
}

TEST_F(UITouchGridTest, DraggingRightGoesBackAndStopsAtTheFirstStep)
{
    grid.xAxis.selectedStep = 1;
    Send(CV_EVENT_POINTER_PRESSED, 100, 100);
    Send(CV_EVENT_POINTER_MOVED, 130, 100);
    EXPECT_EQ(grid.xAxis.selectedStep, 0);
    Send(CV_EVENT_POINTER_MOVED, 1000, 0);
    EXPECT_EQ(grid.xAxis.selectedStep, 0);
    Send(CV_EVENT_POINTER_RELEASED, 1000, 1000);
    // A second pointer takes no part; a press outside the content is not taken.
    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 10, 10, 1));
    EXPECT_FALSE(grid.dragging);
    EXPECT_FALSE(Send(CV_EVENT_POINTER_PRESSED, 2000, 2000));
}

TEST_F(UITouchGridTest, WheelMovesTheYSelection)
{
    grid.yAxis.stepCount = 5;
    grid.UpdateLayout();
    EXPECT_TRUE(grid.OnMouseWheel(-360));
    EXPECT_EQ(grid.yAxis.selectedStep, 3);
    cv_event_t wheel = {};
    wheel.type = CV_EVENT_MOUSE_WHEEL;
    CV_EventSet<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, 240);
    EXPECT_TRUE(grid.OnInputEvent(&wheel));
    EXPECT_EQ(grid.yAxis.selectedStep, 1);
    EXPECT_FLOAT_EQ(grid.yAxis.targetOffset, 100);
    grid.OnMouseWheel(1200);
    EXPECT_EQ(grid.yAxis.selectedStep, 0);
}

TEST_F(UITouchGridTest, OffsetSlidesFastThenGentlyAndCancelsPressesOnTheWay)
{
    grid.xAxis.selectedStep = 2;
    grid.Initialize();
    EXPECT_FLOAT_EQ(grid.xAxis.targetOffset, 640);
    s_pressed = true;
    grid.Update(0.001f); // 0.001 x 0.01 x 320 x 600 units
    EXPECT_NEAR(grid.xAxis.offset, 1.92f, 1e-4f);
    EXPECT_EQ(s_resets, 1);
    s_pressed = false;
    for (int i = 0; i < 600; ++i)
    {
        grid.Update(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(grid.xAxis.offset, 640);
    // Children follow the offset in whole units.
    UIComp* child = Make("child", 10, 10);
    child->parent = &grid;
    UIPoint at = child->GetPosition();
    grid.xAxis.offset = 600.7f;
    EXPECT_FLOAT_EQ(child->GetPosition().x, at.x + 40.0f);
    delete child;
    // A disabled axis rests at 0; an out-of-range selection is clamped by Initialize.
    grid.xAxis.enabled = false;
    grid.Update(0.1f);
    EXPECT_EQ(grid.xAxis.offset, 0.0f);
    grid.xAxis.selectedStep = 9;
    grid.Initialize();
    EXPECT_EQ(grid.xAxis.selectedStep, 2);
}

TEST_F(UITouchGridTest, LayoutFactoryAndClone)
{
    EXPECT_FLOAT_EQ(grid.width, 320);
    EXPECT_FLOAT_EQ(grid.contentWidth, 960);
    EXPECT_FALSE(grid.interactive);
    UIComp* made = UI_NewComponentOfType(UICOMP_TOUCHGRID);
    ASSERT_NE(dynamic_cast<UICompTouchGrid*>(made), nullptr);
    EXPECT_FLOAT_EQ(made->width, 64 * made->totalScale);
    made->SetPropertyValueFromString("touchgrid.num_steps_axis_y", "4");
    UIComp* copy = made->Clone("copy");
    UICompTouchGrid* g = dynamic_cast<UICompTouchGrid*>(copy);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->yAxis.stepCount, 4);
    EXPECT_FLOAT_EQ(g->contentHeight, 256);
    delete copy;
    delete made;
}
} // namespace
