// A point light placed in a UI file: a position, the component colour and a radius. Screens that draw 3D
// content read it; it shows itself only in the UI editor.
#pragma once

#include "ui/UIComp.h"

class UICompLight : public UIComp
{
  public:
    UICompLight();
    bool UsesTransformMatrix() override { return false; }
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float) override {}
    void Draw() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;
    // The editor marker's colour: the hue at full brightness.
    static void MarkerColor(float r, float g, float b, float out[3]);

    float radius = 60;
};
