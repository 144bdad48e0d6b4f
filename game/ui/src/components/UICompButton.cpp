/*
 * Implements a button whose look blends between idle or disabled, over and pressed states,
 * together with the nine-patch drawing it uses. Setters and template copying change the inputs;
 * UpdateLayout measures the text, picks the natural size and sets dynamicTextScale. Draw combines
 * that scale with hoverAmount and pressAmount to scale and colour the state bitmaps, icon and
 * text. The member text holds the source string and displayText its localized form; layout and
 * drawing read displayText, so it has to be refreshed before UpdateLayout runs.
 */
#include "ui/UICompButton.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "UICompSupport.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderTable.h"
#include "ui/UIContext.h"

// Cuts the bitmap into a 3 by 3 grid and writes nine quads row by row, so quads must have room for
// nine. The corners keep their pixel size while the middle row and column take up the difference.
// Returns false and writes nothing when the bitmap has no area or either pointer is null.
bool UI_BuildNinePatchQuads(const cv_bitmap_t* bitmap, float x, float y, float w, float h, float left,
                            float top, float right, float bottom, uint32_t argb, float depth,
                            cv_quad_t* quads)
{
    if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0 || quads == nullptr)
    {
        return false;
    }
    float bw = (float)bitmap->width;
    float bh = (float)bitmap->height;
    const float columns[4] = {0.0f, left, bw - right, bw};
    const float rows[4] = {0.0f, top, bh - bottom, bh};
    // Everything from the second inner edge on is moved by the extra size. A bitmap 64 wide with
    // margins of 16, drawn at 200, gives sx = 136 and edges at 0, 16, 184 and 200. A target
    // narrower than both margins is widened to their sum so the corners cannot overlap.
    float sx = fmaxf(left + right, w) - bw;
    float sy = fmaxf(top + bottom, h) - bh;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            cv_quad_t& quad = quads[row * 3 + column];
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of corner picks the next column edge and bit 1 the next row edge, so the
                // vertices run row by row and not around the outline.
                int xi = column + (corner & 1);
                int yi = row + (corner >> 1);
                float px = x + columns[xi] + (xi >= 2 ? sx : 0.0f);
                float py = y + rows[yi] + (yi >= 2 ? sy : 0.0f);
                // Texture coordinates come from the unshifted columns and rows, which is what
                // stretches the middle parts.
                quad.v[corner] = cv_vertex_2d_t{px, py, depth, argb, columns[xi] / bw, rows[yi] / bh};
            }
        }
    }
    return true;
}

void DrawNinePatchBitmap(cv_bitmap_t* bitmap, float x, float y, float w, float h, float left, float top,
                         float right, float bottom)
{
    if (bitmap == nullptr)
    {
        return;
    }
    float r, g, b, a;
    CV_Graphics_GetColor(&r, &g, &b, &a);
    cv_quad_t quads[9];
    // Colour and depth are baked into the vertices, so the caller has to set the current colour
    // before calling.
    if (!UI_BuildNinePatchQuads(bitmap, x, y, w, h, left, top, right, bottom, UI_PackColor(r, g, b, a),
                                CV_Graphics_GetDepth(), quads))
    {
        return;
    }
    for (const cv_quad_t& quad : quads)
    {
        CV_Graphics_DrawBitmapQuad(bitmap, &quad);
    }
}

// ---------------------------------------------------------------------------------------------------------

UICompButton::UICompButton()
{
    type = UICOMP_BUTTON;
    const int S = UIVALUE_SAVED;
    const int R = UIVALUE_REINIT_ON_SET;
    AddFont("button.font", S, &font);
    AddString("button.text", S | R, &text);
    AddFloat("button.textbox_width", S, &textboxWidth);
    // The per-state arrays are indexed by the UIBUTTON constants, and CopyFromTemplate walks them
    // from 0 to 3.
    AddColor("button.text_color_idle", S, &textColors[UIBUTTON_IDLE]);
    AddColor("button.text_color_over", S, &textColors[UIBUTTON_OVER]);
    AddColor("button.text_color_pressed", S, &textColors[UIBUTTON_PRESSED]);
    AddColor("button.text_color_disabled", S, &textColors[UIBUTTON_DISABLED]);
    AddColor("button.bitmap_color_idle", S, &bitmapColors[UIBUTTON_IDLE]);
    AddColor("button.bitmap_color_over", S, &bitmapColors[UIBUTTON_OVER]);
    AddColor("button.bitmap_color_pressed", S, &bitmapColors[UIBUTTON_PRESSED]);
    AddColor("button.bitmap_color_disabled", S, &bitmapColors[UIBUTTON_DISABLED]);
    AddFloat("button.max_text_width_percentage", S, &maxTextWidthPercentage);
    AddFloat("button.scale_idle", S, &scales[UIBUTTON_IDLE]);
    AddFloat("button.scale_over", S, &scales[UIBUTTON_OVER]);
    AddFloat("button.scale_pressed", S, &scales[UIBUTTON_PRESSED]);
    AddFloat("button.scale_disabled", S, &scales[UIBUTTON_DISABLED]);
    AddFloat("button.text_scale_idle", S, &textScales[UIBUTTON_IDLE]);
    AddFloat("button.text_scale_over", S, &textScales[UIBUTTON_OVER]);
    AddFloat("button.text_scale_pressed", S, &textScales[UIBUTTON_PRESSED]);
    AddFloat("button.text_scale_disabled", S, &textScales[UIBUTTON_DISABLED]);
    AddFloat2("button.dynamic_text_scale_limits", S, dynamicTextScaleLimits);
    AddFloat2("button.text_offset", S, textOffset);
    AddFlags("button.text_align", S, &textAlign, "RIGHT,BOTTOM,VCENTER,HCENTER");
    AddBitmap("button.bm_icon", S, &bmIcon);
    AddBitmap("button.bm_icon_disabled", S, &bmIconDisabled);
    AddColor("button.icon_color", S, &iconColor);
    AddFloat2("button.icon_offset", S, iconOffset);
    AddFloat("button.icon_scale", S, &iconScale);
    AddBoolean("button.save_icon_bitmaps_to_ui_xml", S, &saveIconBitmaps);
    AddBitmap("button.bm_idle", S | R, &bmIdle);
    AddBitmap("button.bm_over", S, &bmOver);
    AddBitmap("button.bm_pressed", S, &bmPressed);
    AddBitmap("button.bm_disabled", S, &bmDisabled);
    AddEnumeration("button.draw_mode", S, &drawMode, "FIXED_SIZE,NINEPATCH");
    AddInteger("button.ninepatch_width", S | R, &ninePatchWidth);
    AddInteger("button.ninepatch_height", S | R, &ninePatchHeight);
    AddInteger("button.ninepatch_margin", S, &ninePatchMargin);
    AddBoolean("button.adjust_ninepatch_width_based_on_text_length", S, &adjustNinePatchWidth);
    AddInteger("button.ninepatch_text_padding", S, &ninePatchTextPadding);
    AddBoolean("button.draw_content_first", S, &drawContentFirst);
}

void UICompButton::SetText(const char* format, ...)
{
    if (format == nullptr)
    {
        text.Clear();
        displayText.Clear();
        return;
    }
    // Longer text is cut by vsnprintf to 4095 bytes plus the terminator.
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    text = UI_Unescape(buffer);
    displayText = UI_TranslateIf(localize, text.CStr());
    UpdateLayout();
    UI_ReportDynamicText(this, buffer);
}

void UICompButton::SetFont(cv_font_t* newFont)
{
    font = newFont;
    if (!text.IsEmpty())
    {
        UpdateLayout();
    }
}

// The idle bitmap is the one state bitmap that UpdateLayout measures, so this setter runs it and
// the other three do not. A null bitmap is passed on as the name "!NONE", even when none was set
// before.
void UICompButton::SetBitmapIdle(cv_bitmap_t* bitmap)
{
    if (bitmap != nullptr && bitmap == bmIdle)
    {
        return;
    }
    ChangeBitmap(&bmIdle, bitmap != nullptr ? bitmap->name : "!NONE");
    UpdateLayout();
}

void UICompButton::SetBitmapOver(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap != bmOver)
    {
        ChangeBitmap(&bmOver, bitmap != nullptr ? bitmap->name : "!NONE");
    }
}

void UICompButton::SetBitmapPressed(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap != bmPressed)
    {
        ChangeBitmap(&bmPressed, bitmap != nullptr ? bitmap->name : "!NONE");
    }
}

void UICompButton::SetBitmapDisabled(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap != bmDisabled)
    {
        ChangeBitmap(&bmDisabled, bitmap != nullptr ? bitmap->name : "!NONE");
    }
}

void UICompButton::SetIconBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap == bmIcon)
    {
        return;
    }
    if (bitmap != nullptr)
    {
        ChangeBitmap(&bmIcon, bitmap->name);
    }
    else
    {
        // Unlike the state bitmaps, a cleared icon becomes a null pointer, which DrawContent tests
        // for. The early return above ensures that bmIcon is not null here.
        ReleaseBitmap(bmIcon);
        bmIcon = nullptr;
    }
    UpdateLayout();
}

// Blends in two steps, first towards over and from there towards pressed, so pressAmount has no
// effect while hoverAmount is 0. With idle 1.0, over 1.1, pressed 0.9, full hover and half press,
// the result is 1.1 + 0.5 * (0.9 - 1.1) = 1.0.
float UICompButton::GetStateScale()
{
    float s = active ? scales[UIBUTTON_IDLE] : scales[UIBUTTON_DISABLED];
    if (hoverAmount > 0.0f)
    {
        s += hoverAmount * (scales[UIBUTTON_OVER] - s);
        if (pressAmount > 0.0f)
        {
            s += pressAmount * (scales[UIBUTTON_PRESSED] - s);
        }
    }
    return s;
}

float UICompButton::GetTextStateScale()
{
    float s = textScales[UIBUTTON_IDLE];
    if (hoverAmount > 0.0f)
    {
        s += hoverAmount * (textScales[UIBUTTON_OVER] - s);
        if (pressAmount > 0.0f)
        {
            s += pressAmount * (textScales[UIBUTTON_PRESSED] - s);
        }
    }
    return s;
}

namespace
{
Color Blend(const Color& from, const Color& to, float t)
{
    return Color{from.r * (1.0f - t) + to.r * t, from.g * (1.0f - t) + to.g * t,
                 from.b * (1.0f - t) + to.b * t, from.a * (1.0f - t) + to.a * t};
}
} // namespace

// Follows the same two steps as GetStateScale for both colours at once. The starting state comes
// from act, which Draw takes from IsActive, and both output pointers must be valid.
void UICompButton::GetStateColors(bool act, Color* textColor, Color* bitmapColor)
{
    int base = act ? UIBUTTON_IDLE : UIBUTTON_DISABLED;
    Color t = textColors[base];
    Color b = bitmapColors[base];
    if (hoverAmount > 0.0f)
    {
        t = Blend(t, textColors[UIBUTTON_OVER], hoverAmount);
        b = Blend(b, bitmapColors[UIBUTTON_OVER], hoverAmount);
        if (pressAmount > 0.0f)
        {
            t = Blend(t, textColors[UIBUTTON_PRESSED], pressAmount);
            b = Blend(b, bitmapColors[UIBUTTON_PRESSED], pressAmount);
        }
    }
    *textColor = t;
    *bitmapColor = b;
}

void UICompButton::DrawStateBitmap(cv_bitmap_t* bitmap, float factor)
{
    if (bitmap == nullptr)
    {
        return;
    }
    float s = GetStateScale() * factor;
    if (drawMode == UIBUTTON_FIXED_SIZE)
    {
        float x = width_before_scaling * 0.5f;
        float y = height_before_scaling * 0.5f;
        float angle = 0.0f;
        CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &s);
    }
    else if (drawMode == UIBUTTON_NINEPATCH)
    {
        float w = (float)ninePatchWidth;
        float h = (float)ninePatchHeight;
        float m = (float)ninePatchMargin;
        // Shifting the origin by half the growth keeps the centre fixed: at w = 200 and s = 1.1
        // the patch starts at -10 and is 220 wide. The margin is not multiplied by s, so the
        // corners keep their size.
        DrawNinePatchBitmap(bitmap, (0.5f - s * 0.5f) * w, (0.5f - s * 0.5f) * h, s * w, s * h, m, m, m, m);
    }
}

void UICompButton::DrawContent(float bitmapScale, float drawAlpha, float textScale, const Color& textColor)
{
    cv_bitmap_t* icon = (!active && bmIconDisabled != nullptr) ? bmIconDisabled : bmIcon;
    if (icon != nullptr)
    {
        UI_SetColorAlpha(iconColor.r, iconColor.g, iconColor.b, color.a * drawAlpha * iconColor.a);
        float x = width_before_scaling * 0.5f + iconOffset[0] * bitmapScale;
        float y = height_before_scaling * 0.5f + iconOffset[1] * iconScale * bitmapScale;
        float angle = 0.0f;
        float s = iconScale * bitmapScale;
        CV_Graphics_DrawBitmapRS(icon, &x, &y, &angle, &s);
    }
    if (font != nullptr && !displayText.IsEmpty())
    {
        UI_SetColorAlpha(textColor.r, textColor.g, textColor.b, color.a * drawAlpha * textColor.a);
        UI_SetTextAlign(textAlign);
        UI_SetTextTransform(textScale, textScale, 0.0f);
        // The offset grows with the button's state scale, so the text keeps its place relative to
        // the bitmap during hover and press.
        float x = width_before_scaling * 0.5f + bitmapScale * textOffset[0];
        float y = height_before_scaling * 0.5f + bitmapScale * textOffset[1];
        // Passing the text through "%s" keeps percent signs in it from being read as format codes.
        CV_Graphics_DrawText(font, &x, &y, "%s", displayText.CStr());
        // The text transform is shared renderer state, so it is reset or later text would inherit
        // this scale.
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    }
}

void UICompButton::Draw()
{
    float ea = GetEffectiveAlpha();
    bool act = IsActive();
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);

    // Measured at idle scale, so the fit below does not change while the button is hovered or
    // pressed.
    float dynamicScale = dynamicTextScale * textScales[UIBUTTON_IDLE];
    UI_SetTextTransform(dynamicScale, dynamicScale, 0.0f);
    float tw = (font != nullptr && !displayText.IsEmpty())
                   ? CV_Graphics_GetTextWidth(font, "%s", displayText.CStr())
                   : 0.0f;
    UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    float maxw = width_before_scaling * 0.01f * maxTextWidthPercentage;
    // Shrinks text that is too wide but never enlarges it. A button 200 wide with a limit of 80
    // percent allows 160, so text 200 wide gets 0.8.
    float fit = tw <= maxw ? 1.0f : maxw / tw;
    float textScale = fit * GetTextStateScale() * dynamicTextScale;
    float bitmapScale = GetStateScale();

    Color textColor;
    Color bitmapColor;
    GetStateColors(act, &textColor, &bitmapColor);
    cv_bitmap_t* base = act ? bmIdle : bmDisabled;
    if (base != nullptr && base->width < 1)
    {
        base = nullptr;
    }
    if (drawContentFirst)
    {
        DrawContent(bitmapScale, ea, textScale, textColor);
    }
    float a = ea * bitmapColor.a * color.a;
    // Content that is drawn last sits inside this test, so a bitmap colour with zero alpha hides
    // text and icon too, unless drawContentFirst is set.
    if (a > 0.0f)
    {
        UI_BindShaderEffect(this);
        float r = color.r * bitmapColor.r;
        float g = color.g * bitmapColor.g;
        float b = color.b * bitmapColor.b;
        if (UI_IsMultiplyingBlendMode(blend_mode))
        {
            r *= a;
            g *= a;
            b *= a;
        }
        UI_SetColorAlpha(r, g, b, a);
        DrawStateBitmap(base, 1.0f);
        // Over and pressed bitmaps are laid on top of the base with rising alpha, so the states
        // fade in instead of switching.
        if (hoverAmount > 0.0f)
        {
            float overAlpha = ea * color.a * bitmapColors[UIBUTTON_OVER].a;
            UI_SetAlpha(hoverAmount * overAlpha);
            DrawStateBitmap(bmOver, 1.0f);
            if (pressAmount > 0.0f)
            {
                // The pressed overlay fades with the over colour's alpha as well.
                UI_SetAlpha(pressAmount * overAlpha);
                DrawStateBitmap(bmPressed, 1.0f);
            }
        }
        if (!drawContentFirst)
        {
            DrawContent(bitmapScale, ea, textScale, textColor);
        }
        if (UI_GetContext()->editorMode)
        {
            UI_SetColorAlpha(1.0f, 1.0f, 0.0f, 1.0f);
            // Draws a line as long as the text box and a small cross at the text anchor as editor
            // guides. The locals are needed because CV_Graphics_DrawRect takes its values by
            // address.
            float ax = width_before_scaling * 0.5f + textOffset[0];
            float ay = height_before_scaling * 0.5f + textOffset[1];
            float lx = ax - textboxWidth * 0.5f;
            float one = 1.0f;
            float ten = 10.0f;
            CV_Graphics_DrawRect(&lx, &ay, &textboxWidth, &one);
            float cx = ax - 5.0f;
            float cy = ay - 5.0f;
            CV_Graphics_DrawRect(&cx, &ay, &ten, &one);
            CV_Graphics_DrawRect(&ax, &cy, &one, &ten);
        }
        if (shader_effect != nullptr)
        {
            // The shader would otherwise stay bound for whatever is drawn next.
            CV_Graphics_SetShader(nullptr);
        }
    }
    UI_SetColorAlpha(1.0f, 1.0f, 1.0f, 1.0f);
}

UIComp* UICompButton::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompButton::SetSize(float w, float h)
{
    if (drawMode != UIBUTTON_NINEPATCH)
    {
        return;
    }
    UI_TakePositiveSize(w, h, &ninePatchWidth, &ninePatchHeight);
    UpdateLayout();
}

void UICompButton::ResizeToCursor()
{
    if (drawMode == UIBUTTON_NINEPATCH && UI_CursorSize(this, &ninePatchWidth, &ninePatchHeight))
    {
        UpdateLayout();
    }
}

void UICompButton::ApplyCacheMode(int mode)
{
    // A new bitmap member has to be added to this list, or it misses the cache mode.
    UI_ApplyBitmapCacheMode({&bmIdle, &bmOver, &bmPressed, &bmDisabled, &bmIcon, &bmIconDisabled}, mode);
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompButton::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    UICompButton* t = dynamic_cast<UICompButton*>(templateComp);
    if (t == nullptr)
    {
        return true;
    }
    bmIdle = t->bmIdle;
    bmOver = t->bmOver;
    bmPressed = t->bmPressed;
    bmDisabled = t->bmDisabled;
    bmIcon = t->bmIcon;
    bmIconDisabled = t->bmIconDisabled;
    iconColor = t->iconColor;
    for (int i = 0; i < 4; ++i)
    {
        textColors[i] = t->textColors[i];
        bitmapColors[i] = t->bitmapColors[i];
        scales[i] = t->scales[i];
        textScales[i] = t->textScales[i];
    }
    dynamicTextScaleLimits[0] = t->dynamicTextScaleLimits[0];
    dynamicTextScaleLimits[1] = t->dynamicTextScaleLimits[1];
    font = t->font;
    // An empty template text leaves this button's own text alone. The font is copied before this
    // point because SetText runs UpdateLayout, which measures with it.
    if (!t->text.IsEmpty())
    {
        String source = t->text;
        SetText("%s", source.CStr());
    }
    textboxWidth = t->textboxWidth;
    textAlign = t->textAlign;
    textOffset[0] = t->textOffset[0];
    textOffset[1] = t->textOffset[1];
    iconOffset[0] = t->iconOffset[0];
    iconOffset[1] = t->iconOffset[1];
    iconScale = t->iconScale;
    maxTextWidthPercentage = t->maxTextWidthPercentage;
    saveIconBitmaps = t->saveIconBitmaps;
    drawContentFirst = t->drawContentFirst;
    control_mask = t->control_mask;
    drawMode = t->drawMode;
    adjustNinePatchWidth = t->adjustNinePatchWidth;
    ninePatchMargin = t->ninePatchMargin;
    ninePatchWidth = t->ninePatchWidth;
    ninePatchHeight = t->ninePatchHeight;
    // SetText laid the button out with some values not yet copied, so it is done again with the
    // full set.
    UpdateLayout();
    return true;
}

void UICompButton::UpdateLayout()
{
    bool hasText = !displayText.IsEmpty();
    float tw = 0.0f;
    float th = 0.0f;
    if (hasText)
    {
        // Measured at idle scale without dynamicTextScale, which is worked out from this width
        // further down.
        UI_SetTextTransform(textScales[UIBUTTON_IDLE], textScales[UIBUTTON_IDLE], 0.0f);
        CV_Graphics_GetTextSize(font, &tw, &th, "%s", displayText.CStr());
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    }
    bool hasBitmap = UI_IsRealBitmap(bmIdle);
    float w = 0.0f;
    float h = 0.0f;
    if (drawMode == UIBUTTON_FIXED_SIZE)
    {
        if (hasBitmap)
        {
            w = (float)(bmIdle->width > 0 ? bmIdle->width : 0);
            h = (float)(bmIdle->height > 0 ? bmIdle->height : 0);
        }
        if (UI_IsRealBitmap(bmIcon))
        {
            w = fmaxf(w, (float)bmIcon->width);
            h = fmaxf(h, (float)bmIcon->height);
        }
    }
    else if (drawMode == UIBUTTON_NINEPATCH)
    {
        if (adjustNinePatchWidth && font != nullptr && hasText)
        {
            // The width is written back to the member, so it replaces a value from SetSize or the
            // template. Text 120 wide with padding 20 gives 160.
            ninePatchWidth = (int)(tw + 2.0f * (float)ninePatchTextPadding);
        }
        if (ninePatchWidth < 2 * ninePatchMargin)
        {
            ninePatchWidth = 2 * ninePatchMargin;
        }
        if (ninePatchHeight < 2 * ninePatchMargin)
        {
            ninePatchHeight = 2 * ninePatchMargin;
        }
        w = ninePatchWidth < 1 ? 0.0f : (float)ninePatchWidth;
        h = ninePatchHeight < 1 ? 0.0f : (float)ninePatchHeight;
    }
    if (hasText)
    {
        // Text widens the natural size only when there is no idle bitmap.
        if (!hasBitmap)
        {
            w = fmaxf(w, tw);
            h = fmaxf(h, th);
        }
        if (textboxWidth < 2.0f)
        {
            dynamicTextScale = 1.0f;
        }
        else
        {
            // Scales the text to fill the box within the limits: a box of 150 and text 200 wide
            // give 0.75. Text without width takes the upper limit, which avoids a division by
            // zero.
            float f = tw > 0.0f ? textboxWidth / tw : dynamicTextScaleLimits[1];
            dynamicTextScale = f < dynamicTextScaleLimits[0] ? dynamicTextScaleLimits[0]
                                                             : fminf(f, dynamicTextScaleLimits[1]);
        }
    }
    UI_SetNaturalSize(this, w, h);
}

void UICompButton::UpdateLocalization()
{
    // The source string stays in text, so it can be translated anew at any time; the size is left
    // as it was.
    displayText = UI_TranslateIf(localize, text.CStr());
}
