/*
 * Draws a checkbox with an optional label and flips its value on a click. The source string stays
 * in text, while displayText holds the translated copy that is measured and drawn, so a change of
 * language can start again from the source. Layout combines the idle bitmap with the label into a
 * natural size, and drawing stacks the bitmaps by hover, press and value before putting the label
 * to their right.
 */
#include "ui/UICompCheckbox.h"

#include <cstdarg>
#include <cstdio>

#include "UICompSupport.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompCheckbox::UICompCheckbox()
{
    type = UICOMP_CHECKBOX;
    const int S = UIVALUE_SAVED;
    AddInteger("checkbox.value", S, &value);
    AddString("checkbox.text", S, &text);
    AddBoolean("checkbox.toggle_value_on_click", S, &toggleValueOnClick);
    AddFloat("checkbox.padding_before_text", S, &paddingBeforeText);
    AddBitmap("checkbox.bm_idle", S, &bmIdle);
    AddBitmap("checkbox.bm_over", S, &bmOver);
    AddBitmap("checkbox.bm_pressed", S, &bmPressed);
    AddBitmap("checkbox.bm_disabled", S, &bmDisabled);
    AddBitmap("checkbox.bm_marker", S, &bmMarker);
    AddFont("checkbox.font", S | UIVALUE_REINIT_ON_SET, &font);
    AddColor("checkbox.text_color", S, &textColor);
    AddFloat("checkbox.text_y_offset", S, &textYOffset);
}

void UICompCheckbox::SetText(const char* format, ...)
{
    // Output beyond 4095 bytes is cut to leave room for the terminator.
    char buffer[4096];
    buffer[0] = 0;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
    }
    // A null format and a format that yields nothing both end here, with source and translation
    // cleared together.
    if (buffer[0] == 0)
    {
        text.Clear();
        displayText.Clear();
        return;
    }
    text.Assign(buffer);
    displayText = UI_TranslateIf(localize, text.CStr());
    UpdateLayout();
    UI_ReportDynamicText(this, buffer);
}

void UICompCheckbox::SetFont(cv_font_t* newFont)
{
    font = newFont;
    UpdateLayout();
}

UIComp* UICompCheckbox::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompCheckbox::Initialize()
{
    UIComp::Initialize();
    if (!text.IsEmpty())
    {
        // Sending the saved text through SetText builds displayText and the layout from it. The
        // "%s" keeps a percent sign in the label from being read as a format.
        String current = text;
        SetText("%s", current.CStr());
    }
    else
    {
        text.Clear();
        displayText.Clear();
    }
}

void UICompCheckbox::UpdateLocalization()
{
    displayText = UI_TranslateIf(localize, text.CStr());
}

void UICompCheckbox::UpdateLayout()
{
    float w = 1.0f;
    float h = 1.0f;
    if (bmIdle != nullptr)
    {
        w = (float)bmIdle->width;
        h = (float)bmIdle->height;
    }
    if (!text.IsEmpty() && !displayText.IsEmpty())
    {
        float tw = 0.0f;
        float th = 0.0f;
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
        CV_Graphics_GetTextSize(font, &tw, &th, "%s", displayText.CStr());
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
        // A 32 by 32 box, padding 8 and a label of 100 by 20 give 140 by 32: widths add up,
        // heights take the larger.
        w = tw + paddingBeforeText + w;
        h = h > th ? h : th;
    }
    UI_SetNaturalSize(this, w, h);
}

void UICompCheckbox::Draw()
{
    float a = 0.0f;
    if (!UI_BeginPlainDraw(this, &a))
    {
        return;
    }
    bool act = IsActive();
    // Falls back to 1 as UpdateLayout does, so the label starts where the measured width assumed.
    float bw = bmIdle != nullptr ? (float)bmIdle->width : 1.0f;
    float zero = 0.0f;
    cv_bitmap_t* box = act ? bmIdle : bmDisabled;
    if (box != nullptr)
    {
        CV_Graphics_DrawBitmap(box, &zero, &zero);
    }
    if (bmOver != nullptr && hoverAmount > 0.0f)
    {
        // Overlay strength multiplies the component's alpha: 0.8 at half hover gives 0.4. The
        // setting persists, which is why the marker sets plain alpha again.
        UI_SetAlpha(a * hoverAmount);
        CV_Graphics_DrawBitmap(bmOver, &zero, &zero);
    }
    if (bmPressed != nullptr && hoverAmount > 0.0f && pressAmount > 0.0f)
    {
        UI_SetAlpha(a * pressAmount);
        CV_Graphics_DrawBitmap(bmPressed, &zero, &zero);
    }
    if (bmMarker != nullptr && value != 0)
    {
        UI_SetAlpha(a);
        CV_Graphics_DrawBitmap(bmMarker, &zero, &zero);
    }
    if (font != nullptr && !displayText.IsEmpty())
    {
        UI_SetColorAlpha(textColor.r, textColor.g, textColor.b, textColor.a * a);
        UI_SetTextAlign(0);
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
        float x = paddingBeforeText + bw;
        // Centres the label by font size: height 40, size 24 and no offset give 20 - 12 = 8.
        float y = textYOffset + height_before_scaling * 0.5f - (float)(font->size / 2);
        CV_Graphics_DrawText(font, &x, &y, "%s", displayText.CStr());
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    }
}

void UICompCheckbox::ApplyCacheMode(int mode)
{
    UI_ApplyBitmapCacheMode({&bmIdle, &bmOver, &bmPressed, &bmDisabled, &bmMarker}, mode);
    if (mode == 2)
    {
        UpdateLayout();
    }
}

bool UICompCheckbox::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompCheckbox* t = dynamic_cast<UICompCheckbox*>(templateComp))
    {
        bmIdle = t->bmIdle;
        bmOver = t->bmOver;
        bmPressed = t->bmPressed;
        bmDisabled = t->bmDisabled;
        bmMarker = t->bmMarker;
        font = t->font;
        // SetText also fills displayText, which a plain assignment would leave stale. The font is
        // copied before this because SetText measures with it.
        if (!t->text.IsEmpty())
        {
            String source = t->text;
            SetText("%s", source.CStr());
        }
        else
        {
            SetText(nullptr);
        }
        textColor = t->textColor;
        value = t->value;
        toggleValueOnClick = t->toggleValueOnClick;
        paddingBeforeText = t->paddingBeforeText;
        textYOffset = t->textYOffset;
    }
    // Needed although SetText may have run a layout: paddingBeforeText is copied after that.
    UpdateLayout();
    return true;
}

bool UICompCheckbox::OnClick()
{
    if (!toggleValueOnClick)
    {
        return false;
    }
    // Any nonzero value counts as checked and goes to 0.
    value = value == 0 ? 1 : 0;
    return true;
}
