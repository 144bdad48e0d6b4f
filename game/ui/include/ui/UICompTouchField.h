// A scrollable and zoomable viewport: one finger drags its content with fling inertia and elastic edges,
// two fingers pinch to zoom when a zoom range is set, the wheel zooms or scrolls; code can scroll it to a
// point. Children sit on the content plane and are moved by the component geometry.
#pragma once

#include "cv/Array.h"
#include "ui/UIComp.h"

enum
{
    UIAXIS_ELASTIC = 0,
    UIAXIS_CLAMPED = 1,
    UIAXIS_LOCKED = 2,
    UIAXIS_EASED = 3,
    UIAXIS_FREE = 4,
};

// One scroll direction: a value with limits, a drag target, fling velocity, a short value history for the
// release velocity, an eased animation and a mode that decides how the limits act.
struct TouchFieldAxis
{
    bool enabled = true;
    float holdTime = 0;
    float value = 0;
    int32_t mode = UIAXIS_ELASTIC;
    float min = 0; // min and max stay adjacent: "touchfield.limits_*" is a float pair over them
    float max = 500;
    float target = 0;
    float velocity = 0;
    float dragAccumulator = 0;
    bool animating = false;
    float animationProgress = 0;
    float animationStart = 0;
    Array<float> history;
    bool dragging = false;
    bool tracking = false;
    float lastTimeStep = 0;
    bool targetApplied = false;
    float animationSpeed = 0;
    bool easeIn = false;
    bool easeOut = false;

    TouchFieldAxis() = default;
    TouchFieldAxis(const TouchFieldAxis&) = delete;
    TouchFieldAxis& operator=(const TouchFieldAxis&) = delete;
    ~TouchFieldAxis() { history.Free(); }
    void CopyFrom(const TouchFieldAxis& source);

    void Drag(float offset);
    void Update(float dt);
    void Release();

  private:
    void PushHistory(float v);
};

class UICompTouchField : public UIComp
{
  public:
    UICompTouchField();

    float GetValueY() const { return yAxis.value; }
    void SetValueY(float v);
    void CenterOnPoint(UIPoint point);
    void ScrollToPoint(UIPoint point, float duration);
    void ScrollToContentPoint(UIPoint point, float duration);
    bool ContainsPointInArea(float x, float y);
    void EndDrag();
    // The wheel at a display position (OnMouseWheel takes the context's cursor).
    bool OnMouseWheelAt(UIPoint position, int delta);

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
    void OnEnter(Screen*) override { EndDrag(); }
    void OnLeave(Screen*) override { EndDrag(); }
    void UpdateLayout() override;

    float contentWidth = 100;
    float contentHeight = 100;
    float visibleWidth = 100;
    float visibleHeight = 100;
    float areaWidth = 100;
    float areaHeight = 100;
    bool clipChildren = false;
    TouchFieldAxis xAxis;
    TouchFieldAxis yAxis;
    bool automaticContentWidth = false;
    bool automaticContentHeight = false;
    float zoomFactor = 1;
    float targetZoom = 1;
    float minZoom = 1;
    float maxZoom = 1;
    UIPoint zoomPivot;
    float zoomBounceTime = 2;
    bool moved = false;
    float dragThreshold = 10;
    bool pressInsideAreaOnly = true;
    UIPoint pointerPosition[2];
    bool pointerDown[2] = {false, false};
    bool dragging = false;
    UIPoint pressPosition;
    UIPoint lastPosition;
    UIPoint dragOrigin;
    bool pinching = false;
    float pinchDistance = 0;
    float pinchChange = 0;
    float pinchStartZoom = 1;
    bool scrollToActive = false;
    UIPoint scrollToStart;
    UIPoint scrollToTarget;
    float scrollToTime = 0;
    float scrollToDuration = 0.3f;

  private:
    void StartScrollTo(UIPoint contentTarget, float duration);
    void UpdateScrollTo(float dt);
    bool HasZoomRange() const;
    void UpdateZoom(float dt);
    bool AnyAxisAnimating() const { return xAxis.animating || yAxis.animating; }
};
