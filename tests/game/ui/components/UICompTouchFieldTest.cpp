// Touch fields and their scroll axes: elastic drag bending, fling decay, spring-back, locked and free
// axes, the hold time after a pinch, drag scrolling against presses on buttons inside the field, pinch zoom
// limits, the wheel, scroll-to and the properties that the geometry reads.
#include <cmath>

#include "../UITestSupport.h"
#include "cv/Input.h"
#include "ui/UICompTouchField.h"

namespace
{
Screen* const kScreen = (Screen*)0x60;
UIComp* s_under = nullptr;
int s_cancels = 0;

cv_event_t PointerEvent(int type, int index, int x, int y)
{
    cv_event_t event = {};
    event.type = (uint32_t)type;
    CV_EventSet<int8_t>(&event, CV_EVENT_AT_POINTER_INDEX, (int8_t)index);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
    return event;
}

class UITouchFieldTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_under = nullptr;
        s_cancels = 0;
        UIHooks hooks;
        hooks.getCompAtPosition = [](Screen*, float, float) { return s_under; };
        hooks.cancelPointerPresses = [] { ++s_cancels; };
        UI_SetHooks(&hooks);
        // A 200 x 100 area over 400 x 300 of content, top-left at the display origin.
        field.ownerScreen = kScreen;
        field.areaWidth = 200;
        field.areaHeight = 100;
        field.contentWidth = 400;
        field.contentHeight = 300;
        field.Initialize();
    }
    bool Send(int type, int x, int y, int index = 0)
    {
        cv_event_t event = PointerEvent(type, index, x, y);
        return field.OnInputEvent(&event);
    }
    void Run(float seconds, float dt = 1.0f / 60.0f)
    {
        for (float t = 0; t < seconds - 1e-5f; t += dt)
        {
            field.Update(dt);
        }
    }

    UICompTouchField field;
};

TEST(TouchFieldAxisTest, ElasticDragBendsPastTheLimits)
{
    struct Case
    {
        float offset;
        float shown;
    } cases[] = {{-40, -32}, {-100, -50}, {-300, -50}, {540, 532}, {600, 550}, {250, 250}};
    for (const Case& c : cases)
    {
        TouchFieldAxis axis;
        axis.tracking = true;
        axis.Drag(c.offset);
        EXPECT_FLOAT_EQ(axis.value, c.shown) << c.offset;
        EXPECT_EQ(axis.dragging, fabsf(c.offset) > 10.0f);
    }
}

TEST(TouchFieldAxisTest, ModesDecideHowTheLimitsAct)
{
    TouchFieldAxis clamped, locked, freeAxis, eased;
    clamped.mode = UIAXIS_CLAMPED;
    locked.mode = UIAXIS_LOCKED;
    freeAxis.mode = UIAXIS_FREE;
    eased.mode = UIAXIS_EASED;
    for (TouchFieldAxis* a : {&clamped, &locked, &freeAxis, &eased})
    {
        a->tracking = true;
        a->Drag(700);
        a->Update(0.1f);
    }
    EXPECT_FLOAT_EQ(clamped.value, 500);
    EXPECT_FLOAT_EQ(locked.value, 0);
    EXPECT_FLOAT_EQ(freeAxis.value, 700);
    EXPECT_FLOAT_EQ(eased.target, 500);
    EXPECT_FLOAT_EQ(eased.value, 500); // step 10 x dt x distance reaches the target in 0.1 s
    locked.tracking = false;
    locked.velocity = 1000;
    locked.Update(0.5f);
    EXPECT_FLOAT_EQ(locked.value, 0);
}

TEST(TouchFieldAxisTest, FlingDecaysByFortyThenAThousandAndStops)
{
    TouchFieldAxis axis;
    axis.mode = UIAXIS_FREE;
    axis.velocity = 2000;
    axis.Update(0.5f);
    EXPECT_NEAR(axis.velocity, 2000.0f / sqrtf(40.0f), 0.5f);
    EXPECT_NEAR(axis.value, 1000.0f, 0.01f);
    axis.velocity = 99;
    axis.Update(0.1f);
    EXPECT_NEAR(axis.velocity, 99.0f * powf(1000.0f, -0.1f), 0.01f);
    axis.Update(0.5f);
    EXPECT_EQ(axis.velocity, 0.0f); // below 10 it stops
}

TEST(TouchFieldAxisTest, ElasticValueSpringsBackOntoTheLimit)
{
    TouchFieldAxis axis;
    axis.value = -30;
    axis.Update(0.01f);
    EXPECT_NEAR(axis.value, -30.0f + 15.0f * 0.01f * 30.0f, 1e-4f);
    for (int i = 0; i < 200; ++i)
    {
        axis.Update(0.05f);
    }
    EXPECT_EQ(axis.value, 0.0f);
    axis.value = 560; // farther than 50 past max is held at max + 50
    axis.Update(0.001f);
    EXPECT_FLOAT_EQ(axis.value, 550);
}

TEST(TouchFieldAxisTest, ReleaseVelocityFromHistoryUnlessHeld)
{
    TouchFieldAxis axis;
    axis.tracking = true;
    axis.Update(0.1f);
    axis.Drag(20);
    axis.Update(0.1f); // value 0 -> 20 within the last step
    axis.Release();
    EXPECT_FALSE(axis.tracking);
    EXPECT_NEAR(axis.velocity, 100.0f, 1e-3f); // (20 - 0) / (2 x 0.1): value equals the newest sample

    TouchFieldAxis held;
    held.tracking = true;
    held.holdTime = 0.3f;
    held.Update(0.1f);
    held.Drag(40);
    held.Update(0.1f);
    held.Release();
    EXPECT_EQ(held.velocity, 0.0f);
}

TEST_F(UITouchFieldTest, LayoutSetsLimitsVisibleSizeAndProperties)
{
    EXPECT_FLOAT_EQ(field.xAxis.max, 200);
    EXPECT_FLOAT_EQ(field.yAxis.max, 200);
    EXPECT_FLOAT_EQ(field.width, 200);
    EXPECT_FLOAT_EQ(field.height, 100);
    EXPECT_FALSE(field.interactive);
    field.SetPropertyValueFromString("touchfield.value_y", "42");
    EXPECT_FLOAT_EQ(field.GetValueY(), 42);
    // Content smaller than the area: no scrolling room.
    field.contentWidth = 50;
    field.UpdateLayout();
    EXPECT_FLOAT_EQ(field.xAxis.max, 0);
    // A child moves up with the scroll.
    UIComp* child = Make("child", 10, 10);
    child->parent = &field;
    field.SetValueY(0);
    float before = child->GetPosition().y;
    field.SetValueY(30);
    EXPECT_FLOAT_EQ(child->GetPosition().y, before - 30);
    delete child;
}

TEST_F(UITouchFieldTest, DragScrollsAndFlingsWithTheFinger)
{
    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 100, 50));
    EXPECT_TRUE(field.dragging);
    EXPECT_TRUE(Send(CV_EVENT_POINTER_MOVED, 80, 40));
    EXPECT_TRUE(field.moved);
    field.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(field.xAxis.value, 20);
    EXPECT_FLOAT_EQ(field.yAxis.value, 10);
    EXPECT_GT(s_cancels, 0); // moved more than 10 units: children lose their press
    Send(CV_EVENT_POINTER_MOVED, 60, 40);
    field.Update(1.0f / 60.0f);
    EXPECT_TRUE(Send(CV_EVENT_POINTER_RELEASED, 60, 40));
    EXPECT_FALSE(field.dragging);
    EXPECT_GT(field.xAxis.velocity, 100.0f);
    float x = field.xAxis.value;
    Run(0.2f);
    EXPECT_GT(field.xAxis.value, x); // keeps going after the release
    Run(5.0f);
    EXPECT_EQ(field.xAxis.velocity, 0.0f);
    EXPECT_LE(field.xAxis.value, field.xAxis.max);
}

TEST_F(UITouchFieldTest, PressOnAButtonInsideDoesNotScrollUntilItLeavesTheThreshold)
{
    UIComp* button = Make("button", 40, 20);
    button->parent = &field;
    s_under = button;
    // The field takes the press too (the button gets its own through the screen manager).
    ASSERT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 100, 50));
    Send(CV_EVENT_POINTER_MOVED, 95, 47);
    field.Update(1.0f / 60.0f);
    EXPECT_FALSE(field.moved);
    EXPECT_FLOAT_EQ(field.xAxis.value, 0);
    Send(CV_EVENT_POINTER_MOVED, 70, 50);
    field.Update(1.0f / 60.0f);
    EXPECT_TRUE(field.moved);
    EXPECT_GT(field.xAxis.value, 0.0f);
    Send(CV_EVENT_POINTER_RELEASED, 70, 50);
    Run(5.0f);
    // A press on a button inside the field starts a drag; one on a component outside the field (drawn over
    // it) belongs to that component.
    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 100, 50));
    Send(CV_EVENT_POINTER_RELEASED, 100, 50);
    Run(5.0f);
    UIComp* overlay = Make("overlay", 40, 20);
    s_under = overlay;
    EXPECT_FALSE(Send(CV_EVENT_POINTER_PRESSED, 100, 50));
    delete overlay;
    // Outside the area nothing is taken.
    s_under = nullptr;
    EXPECT_FALSE(Send(CV_EVENT_POINTER_PRESSED, 300, 50));
    delete button;
}

TEST_F(UITouchFieldTest, SecondFingerIgnoredWithoutZoomRangeAndWheelScrolls)
{
    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 100, 50, 1));
    EXPECT_FALSE(field.pointerDown[1]);
    EXPECT_TRUE(field.OnMouseWheelAt(UIPoint{100, 50}, -120));
    EXPECT_TRUE(field.yAxis.animating);
    EXPECT_FLOAT_EQ(field.yAxis.target, 100);
    Run(0.25f);
    EXPECT_NEAR(field.yAxis.value, 100.0f, 1e-3f);
    EXPECT_FALSE(field.yAxis.animating);
    // The wheel target stays within the limits.
    field.OnMouseWheelAt(UIPoint{100, 50}, -1200);
    EXPECT_FLOAT_EQ(field.yAxis.target, 200);
}

TEST_F(UITouchFieldTest, PinchZoomHoldsAtMostATenthAboveMaxThenReturns)
{
    field.maxZoom = 2.0f;
    Send(CV_EVENT_POINTER_PRESSED, 50, 50, 0);
    Send(CV_EVENT_POINTER_PRESSED, 150, 50, 1);
    ASSERT_TRUE(field.pinching);
    Send(CV_EVENT_POINTER_MOVED, 800, 50, 1); // a spread far beyond max zoom
    Run(1.0f);
    EXPECT_NEAR(field.zoomFactor, 2.1f, 1e-4f);
    Send(CV_EVENT_POINTER_RELEASED, 800, 50, 1);
    EXPECT_FALSE(field.pinching);
    EXPECT_FLOAT_EQ(field.xAxis.holdTime, 0.3f);
    Run(0.5f); // the target has been out of range for long: back to max
    EXPECT_NEAR(field.zoomFactor, 2.0f, 1e-4f);
    // Pinching in stops at min zoom.
    Send(CV_EVENT_POINTER_RELEASED, 50, 50, 0);
    Send(CV_EVENT_POINTER_PRESSED, 50, 50, 0);
    Send(CV_EVENT_POINTER_PRESSED, 450, 50, 1);
    Send(CV_EVENT_POINTER_MOVED, 55, 50, 1);
    Run(1.0f);
    EXPECT_FLOAT_EQ(field.zoomFactor, 1.0f);
    EXPECT_FLOAT_EQ(field.visibleWidth, 200);
}

TEST_F(UITouchFieldTest, WheelZoomsWithAZoomRange)
{
    field.maxZoom = 2.0f;
    field.OnMouseWheelAt(UIPoint{0, 0}, 600);
    EXPECT_NEAR(field.targetZoom, 1.0f + 600 * 0.000833f, 1e-5f);
    Run(1.0f);
    EXPECT_NEAR(field.zoomFactor, 1.4998f, 1e-3f);
    EXPECT_NEAR(field.visibleWidth, 200.0f / field.zoomFactor, 1e-3f);
    EXPECT_NEAR(field.xAxis.value, 0.0f, 1e-3f); // the pivot at the top-left stays put
}

TEST_F(UITouchFieldTest, ScrollToPointLandsClampedAtOnceOrEases)
{
    field.ScrollToContentPoint(UIPoint{390, 10}, 0);
    EXPECT_FLOAT_EQ(field.xAxis.value, 200); // no empty space past the content
    EXPECT_FLOAT_EQ(field.yAxis.value, 0);
    field.ScrollToContentPoint(UIPoint{200, 150}, 0.3f);
    EXPECT_TRUE(field.scrollToActive);
    field.Update(0.15f);
    EXPECT_NEAR(field.xAxis.value, 150.0f, 1e-3f); // half way on the smooth step
    EXPECT_FALSE(field.OnMouseWheelAt(UIPoint{0, 0}, 120));
    field.Update(0.2f);
    EXPECT_FALSE(field.scrollToActive);
    EXPECT_FLOAT_EQ(field.xAxis.value, 100);
    EXPECT_FLOAT_EQ(field.yAxis.value, 100);
    // A screen point at the area's centre is the current view's centre.
    field.ScrollToPoint(UIPoint{100, 50}, 0);
    EXPECT_FLOAT_EQ(field.xAxis.value, 100);
    field.CenterOnPoint(UIPoint{0, 0});
    EXPECT_FLOAT_EQ(field.xAxis.value, 0);
    EXPECT_FLOAT_EQ(field.yAxis.value, 50);
}

TEST_F(UITouchFieldTest, LeavingTheScreenEndsTheDragKeepingTheFling)
{
    Send(CV_EVENT_POINTER_PRESSED, 100, 50);
    field.Update(1.0f / 60.0f);
    Send(CV_EVENT_POINTER_MOVED, 60, 50);
    field.Update(1.0f / 60.0f);
    field.OnLeave(nullptr);
    EXPECT_FALSE(field.dragging);
    EXPECT_FALSE(field.xAxis.tracking);
    EXPECT_GT(field.xAxis.velocity, 0.0f);
}

TEST_F(UITouchFieldTest, FactoryAndCloneKeepTheFieldsValues)
{
    UIComp* made = UI_NewComponentOfType(UICOMP_TOUCHFIELD);
    ASSERT_NE(dynamic_cast<UICompTouchField*>(made), nullptr);
    field.xAxis.mode = UIAXIS_CLAMPED;
    field.clipChildren = true;
    UIComp* copy = field.Clone("copy");
    UICompTouchField* f = dynamic_cast<UICompTouchField*>(copy);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->xAxis.mode, UIAXIS_CLAMPED);
    EXPECT_TRUE(f->clipChildren);
    EXPECT_FLOAT_EQ(f->contentWidth, 400);
    EXPECT_EQ(copy->FindClippingTouchField(), nullptr);
    delete copy;
    delete made;
}
} // namespace

namespace
{
UISet* s_set = nullptr;

TEST_F(UITouchFieldTest, AutomaticContentSizeFollowsTheChildren)
{
    UISet set("ui/field.xml");
    s_set = &set;
    UIHooks hooks = UI_GetHooks();
    hooks.getScreenUISet = [](Screen*) { return s_set; };
    UI_SetHooks(&hooks);
    UIComp* child = Make("child", 50, 30);
    child->parent = &field;
    child->position = Vector3{1.0f, 2.0f, 0};
    set.AddComp(child);
    UIComp* outsider = Make("outsider", 900, 900);
    set.AddComp(outsider);
    field.automaticContentWidth = true;
    field.automaticContentHeight = true;
    field.SetValueY(20); // the scroll moves child and origin alike
    field.Update(0.0f);
    EXPECT_FLOAT_EQ(field.contentWidth, 250);
    EXPECT_FLOAT_EQ(field.contentHeight, 230);
    EXPECT_FLOAT_EQ(field.xAxis.max, 50);
    EXPECT_FLOAT_EQ(field.yAxis.max, 130);
    s_set = nullptr;
}

TEST_F(UITouchFieldTest, ScreenTapKeepsTheContentStill)
{
    UIHooks hooks = UI_GetHooks();
    hooks.touchFieldTap = [](Screen*, UIComp*, float, float) { return true; };
    UI_SetHooks(&hooks);
    Send(CV_EVENT_POINTER_PRESSED, 100, 50);
    Send(CV_EVENT_POINTER_MOVED, 95, 50);
    EXPECT_FALSE(field.moved);
    EXPECT_FLOAT_EQ(field.dragOrigin.x, 95); // later drags are measured from here
    Send(CV_EVENT_POINTER_MOVED, 80, 50);
    field.Update(1.0f / 60.0f);
    EXPECT_TRUE(field.moved);
    EXPECT_FLOAT_EQ(field.xAxis.value, 15);
}
} // namespace
