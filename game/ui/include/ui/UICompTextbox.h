// One text in one font: measured from its text, wrapped at a set width or shrunk to fit it, aligned in its
// box, with an optional drop shadow, and translated while `localize` is set.
#pragma once

#include "ui/UIComp.h"

struct cv_font_t;

class UICompTextbox : public UIComp
{
  public:
    UICompTextbox();
    // printf-style; null does nothing. Longer results than 2047 characters are cut.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetFont(cv_font_t* newFont);
    // A font that is set and is not a placeholder ('!' name).
    bool HasFont() const;

    UIComp* Clone(const char* newName) override;
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int) override {}
    void ResizeToCursor() override;
    bool OnEditorInputEvent(const cv_event_t* event) override;
    void Initialize() override;
    void UpdateLayout() override;
    void UpdateLocalization() override;
    bool CopyFromTemplate(UIComp* templateComp) override;

    cv_font_t* font = nullptr;
    String text;        // as set
    String displayText; // what is drawn: the text, translated while localize is set
    String mappedTextId;
    int textboxWidth = 0; // wrap and box width, unscaled; 0: one line as wide as the text
    int textAlign = 0;    // RIGHT 1, BOTTOM 2, VCENTER 4, HCENTER 8
    bool fitInside = false;
    bool dynamicText = false;
    float shadowOffset[2] = {0, 0};
    float shadowAlpha = 1;
};
