// The push button: a state bitmap (idle, over, pressed, disabled) blended by the hover and press amounts,
// with an optional icon and a text on top. Presses and clicks are the screen manager's; the button only
// shows them. Also the nine-patch routine the bar and list components share.
#pragma once

#include "ui/UIComp.h"

struct cv_font_t;
struct cv_quad_t;

enum
{
    UIBUTTON_FIXED_SIZE = 0,
    UIBUTTON_NINEPATCH = 1,
};

// Indices of the per-state colours and scales.
enum
{
    UIBUTTON_IDLE = 0,
    UIBUTTON_OVER = 1,
    UIBUTTON_PRESSED = 2,
    UIBUTTON_DISABLED = 3,
};

// Draws the bitmap as nine quads covering (x, y, w, h) with the four margins (bitmap pixels) as corners,
// in the current colour and depth. A size below a margin sum gives the margin sum.
void DrawNinePatchBitmap(cv_bitmap_t* bitmap, float x, float y, float w, float h, float left, float top,
                         float right, float bottom);
// The quads DrawNinePatchBitmap draws, rows from the top; false for a null or empty bitmap.
bool UI_BuildNinePatchQuads(const cv_bitmap_t* bitmap, float x, float y, float w, float h, float left,
                            float top, float right, float bottom, uint32_t argb, float depth,
                            cv_quad_t* quads);

class UICompButton : public UIComp
{
  public:
    UICompButton();
    // printf-style; null clears the text (and nothing else).
    void SetText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetFont(cv_font_t* newFont);
    void SetBitmapIdle(cv_bitmap_t* bitmap);
    void SetBitmapOver(cv_bitmap_t* bitmap);
    void SetBitmapPressed(cv_bitmap_t* bitmap);
    void SetBitmapDisabled(cv_bitmap_t* bitmap);
    void SetIconBitmap(cv_bitmap_t* bitmap);
    // The bitmap scale of the current blend of states.
    float GetStateScale();
    float GetTextStateScale();
    // Text and bitmap colours of the current blend: from idle (act) or disabled, toward over and pressed.
    void GetStateColors(bool act, Color* textColor, Color* bitmapColor);
    void DrawStateBitmap(cv_bitmap_t* bitmap, float factor);
    void DrawContent(float bitmapScale, float drawAlpha, float textScale, const Color& textColor);

    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return drawMode == UIBUTTON_NINEPATCH; }
    bool CanResizeHeight() override { return drawMode == UIBUTTON_NINEPATCH; }
    void SetSize(float w, float h) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;
    void UpdateLocalization() override;

    int drawMode = UIBUTTON_FIXED_SIZE;
    cv_bitmap_t* bmIdle = nullptr;
    cv_bitmap_t* bmOver = nullptr;
    cv_bitmap_t* bmPressed = nullptr;
    cv_bitmap_t* bmDisabled = nullptr;
    cv_bitmap_t* bmIcon = nullptr;
    cv_bitmap_t* bmIconDisabled = nullptr;
    float iconOffset[2] = {0, 0};
    float iconScale = 1;
    cv_font_t* font = nullptr;
    String text;
    String displayText;
    float textboxWidth = 0; // below 2: no dynamic text scale
    int textAlign = UIALIGN_VCENTER | UIALIGN_HCENTER;
    float textOffset[2] = {0, 0};
    bool adjustNinePatchWidth = false;
    int ninePatchMargin = 0;
    int ninePatchWidth = 0;
    int ninePatchHeight = 0;
    int ninePatchTextPadding = 40;
    bool saveIconBitmaps = true;
    float maxTextWidthPercentage = 95;
    Color iconColor = {1, 1, 1, 1};
    Color textColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    Color bitmapColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float scales[4] = {1, 1, 1, 1};
    bool drawContentFirst = false;
    float dynamicTextScaleLimits[2] = {1, 1};
    float dynamicTextScale = 1;
    float textScales[4] = {1, 1, 1, 1};
};
