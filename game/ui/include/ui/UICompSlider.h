// A horizontal or vertical bar with a value from 0 to 1, changed by the arrow keys in steps of 0.1 and by
// dragging; every change runs the screen manager's focus-and-click chain so that screens learn of it as of
// a click. Horizontal when wider than high; a vertical slider has 1 at the top.
#pragma once

#include "ui/UIComp.h"

enum
{
    UISLIDER_FIXED_SIZE = 0,
    UISLIDER_NINEPATCH = 1,
};

class UICompSlider : public UIComp
{
  public:
    UICompSlider();
    // The filled part of the bar (FIXED_SIZE mode).
    void DrawFill();
    // The fill's destination (x, y) and source rectangle in bitmap pixels; false when nothing is filled.
    bool GetFillSection(float* x, float* y, float* left, float* top, float* right, float* bottom);
    // The marker centre in the component's unscaled frame; (0, 0) without a fill bitmap.
    UIPoint GetMarkerPosition();
    // The orientation the value follows: natural width above natural height.
    bool IsHorizontal() const { return width_before_scaling > height_before_scaling; }

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return drawMode == UISLIDER_NINEPATCH; }
    bool CanResizeHeight() override { return drawMode == UISLIDER_NINEPATCH; }
    void SetSize(float w, float h) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;
    bool OnArrowKey(int key) override;
    bool OnDrag(PointerState* pointer, UIPoint point) override;

    float value = 0.5f;
    int drawMode = UISLIDER_FIXED_SIZE;
    cv_bitmap_t* bmPanel = nullptr;
    cv_bitmap_t* bmPanelOver = nullptr;
    cv_bitmap_t* bmFull = nullptr;
    cv_bitmap_t* bmMarker = nullptr;
    int ninePatchMargin = 0;
    int ninePatchWidth = 0;
    int ninePatchHeight = 0;
    float paddingStart = 0; // unscaled pixels before value 0 (left or bottom)
    float paddingEnd = 0;   // after value 1 (right or top)

  private:
    // FIXED_SIZE fill and marker follow the panel bitmap's shape (the fill's, then the natural size's,
    // without a panel).
    bool IsFixedHorizontal() const;
    void SetValueFromUser(float newValue, PointerState* pointer);
};
