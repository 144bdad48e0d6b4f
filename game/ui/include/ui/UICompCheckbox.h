// A box bitmap with a check mark shown while the value is set, and an optional text right of the box. With
// "checkbox.toggle_value_on_click" a click flips the value before the screen's handlers see it.
#pragma once

#include "ui/UIComp.h"

struct cv_font_t;

class UICompCheckbox : public UIComp
{
  public:
    UICompCheckbox();
    // printf-style; null or an empty result clears the text without a new layout. No escapes resolved.
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetFont(cv_font_t* newFont);
    bool IsChecked() const { return value != 0; }

    UIComp* Clone(const char* newName) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void Initialize() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;
    void UpdateLocalization() override;
    bool OnClick() override;

    cv_bitmap_t* bmIdle = nullptr;
    cv_bitmap_t* bmOver = nullptr;
    cv_bitmap_t* bmPressed = nullptr;
    cv_bitmap_t* bmDisabled = nullptr;
    cv_bitmap_t* bmMarker = nullptr;
    cv_font_t* font = nullptr;
    String text;
    String displayText;
    Color textColor = {1, 1, 1, 1};
    float paddingBeforeText = 12;
    float textYOffset = 0;
    bool toggleValueOnClick = false;
    int value = 0; // any value but 0 shows the marker
};
