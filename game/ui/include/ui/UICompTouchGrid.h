// A paged scroller: a grid of equal steps along x and y with one step in view; a swipe moves the selection
// by whole steps and the content slides to it. The wheel moves the y selection.
#pragma once

#include "ui/UIComp.h"

struct TouchGridAxis
{
    bool enabled = true;
    int32_t stepCount = 1;
    int32_t selectedStep = 0;
    float stepSize = 64;
    float offset = 0;
    float targetOffset = 0;
    float dragAccumulator = 0;
    int32_t stepsThisDrag = 0;
};

class UICompTouchGrid : public UIComp
{
  public:
    UICompTouchGrid();

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ResizeToCursor() override;
    void Initialize() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    bool OnMouseWheel(int delta) override;
    bool OnInputEvent(const cv_event_t* event) override;
    void OnEnter(Screen*) override { dragging = false; }
    void OnLeave(Screen*) override { dragging = false; }
    void UpdateLayout() override;
    UIPoint GetGridScrollPosition() override { return UIPoint{xAxis.offset, yAxis.offset}; }

    TouchGridAxis xAxis;
    TouchGridAxis yAxis;
    float stepWidth = 64;
    float stepHeight = 64;
    float contentWidth = 64;
    float contentHeight = 64;
    bool dragging = false;
    UIPoint lastStepPosition;
    UIPoint currentPosition;

  private:
    // Whether a pointer presses the grid or one of its children (their presses would turn into clicks).
    bool IsPressedWithin();
    void DragAxis(TouchGridAxis* axis, float d);
};
