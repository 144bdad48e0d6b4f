// The game's selection frame: four bracket corners around the selected component that pulse gently.
#pragma once

#include "framework/screens/ScreenManager.h"

struct cv_bitmap_t;

class BracketUICompSelector : public UICompSelector
{
  public:
    explicit BracketUICompSelector(const char* selectorName);
    ~BracketUICompSelector() override;
    void Draw(UIComp* comp, int layer, float alpha) override;

    // The bracket's inset from the component's edges at a point of the UI's second cycle (8.8 to 10.4).
    static float GetInset(float secondCycle);

    cv_bitmap_t* bracket = nullptr;
};

// The highlight bitmap of a component the selection frames follow (a button's, a check box's box, a
// slider's knob ...); null for other types or none set.
cv_bitmap_t* UICompSelector_GetHighlightBitmap(UIComp* comp);
