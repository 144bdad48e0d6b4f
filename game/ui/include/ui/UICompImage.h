// One bitmap, or a bitmap sequence played in one of five modes; sized from the bitmap unless forced.
#pragma once

#include "ui/UIComp.h"

enum
{
    UIIMAGE_LOOP_FOREVER = 0,
    UIIMAGE_PINGPONG = 1,
    UIIMAGE_LOOP_ONCE = 2,
    UIIMAGE_LOOP_FOREVER_NONLINEAR = 3,
    UIIMAGE_STATIC = 4,
};

class UICompImage : public UIComp
{
  public:
    UICompImage();
    // Null gives the placeholder "!NONE".
    void SetBitmap(const char* fileName);

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return forceWidth > 0; }
    bool CanResizeHeight() override { return forceHeight > 0; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    float animKey = 0;
    cv_bitmap_t* bitmap = nullptr;
    int forceWidth = 0;
    int forceHeight = 0;
    int animMode = UIIMAGE_LOOP_FOREVER;
    float animLoopTime = 1;
    float animPauseTime = 0;
    int animFrame = 0;
};
