// A place and an area that game code reads by name; a marker may also open or close a scissor rectangle for
// the components drawn after it.
#pragma once

#include "ui/UIComp.h"

class UICompMarker : public UIComp
{
  public:
    UICompMarker();
    bool UsesTransformMatrix() override { return false; }
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float) override {}
    void Draw() override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    float areaWidth = 64;
    float areaHeight = 64;
    bool enablesScissorRectangle = false;
    bool disablesScissorRectangle = false;
};
