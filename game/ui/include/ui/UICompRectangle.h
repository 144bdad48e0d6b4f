// A rectangle filled with the component's colour: faders, dimming backgrounds, bars.
#pragma once

#include "ui/UIComp.h"

class UICompRectangle : public UIComp
{
  public:
    UICompRectangle();
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float) override {}
    void Draw() override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    float rectangleWidth = 0; // unscaled
    float rectangleHeight = 0;
};
