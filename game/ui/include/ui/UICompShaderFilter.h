// Filters what lies beneath it: darkens it with the component colour, blurs it, or shifts its hue,
// saturation and brightness, over the whole UI area or a rectangle of its own. Blur and colour shift work on
// the screen manager's picture of the screens drawn so far ("SMAN_RT_COLOR").
#pragma once

#include "ui/UIComp.h"

class UICompShaderFilter : public UIComp
{
  public:
    UICompShaderFilter();
    // The name of a filter's own render target, "MEM_" and the whole address of its owner in hex.
    static String RenderTargetName(const void* owner);
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float) override {}
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void OnRefreshRequested() override {}
    void UpdateLayout() override;
    bool NeedsScreenRenderTarget() override;

    bool coversScreen = true;
    float rectangleWidth = 200;
    float rectangleHeight = 100;
    cv_bitmap_t* renderTarget = nullptr;
    bool faderEnabled = false;
    bool blurEnabled = true;
    float blurAmount = 1.13f;
    int blurPasses = 2;
    float blurBrightness = 1;
    bool colorShiftEnabled = false;
    float hue = 1;
    float saturation = 1;
    float brightness = 1;

  private:
    void DrawBlur(float a, float drawW, float drawH);
    void DrawColorShift(float a, float drawW, float drawH);
    void DrawScreenPicture(float scale, float offset);
};
