// A bitmap drawn as a resizable frame: two corner points cut it into a 3 x 3 grid whose corners keep their
// size while the edges and the centre stretch.
#pragma once

#include "ui/UIComp.h"

struct cv_quad_t;

class UICompNinePatch : public UIComp
{
  public:
    UICompNinePatch();

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float) override {}
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    // The nine quads in the component's own frame, rows from the top, left to right; false without a
    // usable bitmap. Vertex colour: the component's colour with the drawing alpha.
    bool BuildQuads(cv_quad_t* quads, float drawAlpha, float depth) const;

    cv_bitmap_t* bitmap = nullptr;
    float upperLeftCorner[2] = {10, 10};  // bitmap pixels where the top-left corner piece ends
    float lowerRightCorner[2] = {90, 90}; // bitmap pixels where the bottom-right corner piece begins
    int rectangleWidth = 50;
    int rectangleHeight = 50;
};
