/*
 * Shows a text label, either wrapped at a set width or shrunk to fit it on one scale. SetText is
 * the central path: it formats, unescapes and translates, keeps the plain string in text and the
 * shown one in displayText, then lays out. UpdateLayout and Draw read displayText, so a change to
 * text has no visible effect until SetText or UpdateLocalization has run. Both put the shared text
 * wrap and transform back to neutral, because the renderer keeps them between calls.
 */
#include "ui/UICompTextbox.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "UICompSupport.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "ui/UIContext.h"

UICompTextbox::UICompTextbox()
{
    type = UICOMP_TEXTBOX;
    // Labels take no input and the selector passes over them.
    active = false;
    interactive = false;
    const int S = UIVALUE_SAVED;
    AddFont("textbox.font", S, &font);
    AddBoolean("textbox.fit_inside_textbox", S, &fitInside);
    AddInteger("textbox.textbox_width", S, &textboxWidth);
    AddString("textbox.text", S | UIVALUE_REINIT_ON_SET, &text);
    AddString("textbox.mapped_text_id", S, &mappedTextId);
    AddBoolean("textbox.dynamic_text", S, &dynamicText);
    AddFlags("textbox.text_align", S, &textAlign, "RIGHT,BOTTOM,VCENTER,HCENTER");
    AddFloat("textbox.shadow_alpha", S, &shadowAlpha);
    AddFloat2("textbox.shadow_offset", S, shadowOffset);
}

bool UICompTextbox::HasFont() const
{
    return UI_IsRealFont(font);
}

void UICompTextbox::SetText(const char* format, ...)
{
    if (format == nullptr)
    {
        return;
    }
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the result to 2047 characters plus the terminator, so longer texts lose their
    // end.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);

    String newText;
    String newDisplay;
    if (!mappedTextId.IsEmpty())
    {
        LocalizationManager* localization = LocalizationManager::GetInstance();
        // With a mapped text id set, the formatted string is the key for the lookup and not the
        // text itself.
        newText = UI_Unescape(localization->GetMappedText(buffer));
        newDisplay = localize ? String(localization->TranslateMapped(buffer)) : newText;
        dynamicText = true;
    }
    else
    {
        newText = UI_Unescape(buffer);
        newDisplay = UI_TranslateIf(localize, newText.CStr());
    }
    // An empty old or new text counts as a change, even when both are empty. The flag decides only
    // about the developer report; the strings and the layout are refreshed either way.
    bool changed = text.IsEmpty() || newText.IsEmpty() || strcmp(text.CStr(), newText.CStr()) != 0;
    text = newText;
    displayText = newDisplay;
    // Without a real font there is nothing to measure. The strings are kept, and SetFont does the
    // layout later.
    if (HasFont())
    {
        UpdateLayout();
        if (changed)
        {
            UI_ReportDynamicText(this, buffer);
        }
    }
}

void UICompTextbox::SetFont(cv_font_t* newFont)
{
    font = newFont;
    if (!text.IsEmpty())
    {
        UpdateLayout();
    }
}

UIComp* UICompTextbox::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompTextbox::SetSize(float w, float)
{
    if (w > 0.0f)
    {
        // The width is cut to whole units with a floor of 10: 24.9 gives 24 and 3 gives 10.
        textboxWidth = (int)w < 10 ? 10 : (int)w;
    }
    String current = text;
    // Going through "%s" keeps percent signs in the label from being read as format directives.
    SetText("%s", current.CStr());
    UpdateLayout();
}

void UICompTextbox::Update(float)
{
    // A turned parent changes the wrap measure.
    if (inherit_angle)
    {
        UpdateScale();
    }
}

void UICompTextbox::UpdateLayout()
{
    float w = 0.0f;
    float h = 0.0f;
    if (HasFont() && !displayText.IsEmpty())
    {
        float mw = 0.0f;
        float mh = 0.0f;
        if (fitInside)
        {
            // Fitting measures the text unwrapped and at full size, so the height is that of the
            // unshrunk text even when Draw scales it down.
            UI_SetTextWrap(0.0f);
            UI_SetTextTransform(1.0f, 1.0f, 0.0f);
            CV_Graphics_GetTextSize(font, &mw, &mh, "%s", displayText.CStr());
            w = (float)textboxWidth;
            h = mh;
        }
        else
        {
            UI_SetTextWrap((float)textboxWidth);
            // The angle is applied just for this measurement and taken off again below.
            UI_SetTextTransform(1.0f, 1.0f, angle.z);
            CV_Graphics_GetTextSize(font, &mw, &mh, "%s", displayText.CStr());
            UI_SetTextTransform(1.0f, 1.0f, 0.0f);
            UI_SetTextWrap(0.0f);
            // A textbox width of 0 means no wrapping, and the box then takes the measured width.
            w = textboxWidth > 0 ? (float)textboxWidth : mw;
            h = mh;
        }
    }
    // Without a font or text the box falls back to 16 by 16, so it keeps a size.
    UI_SetNaturalSize(this, w != 0.0f ? w : 16.0f, h != 0.0f ? h : 16.0f);
}

void UICompTextbox::UpdateLocalization()
{
    displayText = UI_TranslateIf(localize, text.CStr());
}

void UICompTextbox::Draw()
{
    if (!HasFont() || displayText.IsEmpty())
    {
        return;
    }
    float drawAlpha = 0.0f;
    if (!BeginDrawState(&drawAlpha))
    {
        return;
    }
    float nw = width_before_scaling;
    float nh = height_before_scaling;
    float x = 0.0f;
    float y = 0.0f;
    // The anchor is in unscaled units inside the box: centring in a width of 200 puts x at 100.
    if (textAlign & UIALIGN_HCENTER)
    {
        x = nw * 0.5f;
    }
    if (textAlign & UIALIGN_RIGHT)
    {
        x += nw;
    }
    if (textAlign & UIALIGN_VCENTER)
    {
        y = nh * 0.5f;
    }
    if (textAlign & UIALIGN_BOTTOM)
    {
        y += nh;
    }
    UI_SetTextAlign(textAlign);
    if (fitInside)
    {
        UI_SetTextWrap(0.0f);
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
        float measured = CV_Graphics_GetTextWidth(font, "%s", displayText.CStr());
        // Text is shrunk but not enlarged: a box of 100 gives 0.4 for a text of 250 and 1 for a
        // text of 80. A measured width of 0 skips the division.
        float s = measured > 0.0f ? fminf(nw / measured, 1.0f) : 1.0f;
        UI_SetTextTransform(s, s, 0.0f);
    }
    else
    {
        UI_SetTextWrap((float)textboxWidth);
        UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    }
    // The shadow is drawn first so that the text covers it. Its alpha is multiplied by the drawing
    // alpha so that both fade together, and the colour is read beforehand because the text still
    // needs it.
    if (sqrtf(shadowOffset[0] * shadowOffset[0] + shadowOffset[1] * shadowOffset[1]) > 0.001f)
    {
        float r, g, b, a;
        CV_Graphics_GetColor(&r, &g, &b, &a);
        float black = 0.0f;
        float shadow = shadowAlpha * drawAlpha;
        CV_Graphics_SetColor(&black, &black, &black);
        CV_Graphics_SetAlpha(&shadow);
        float sx = x + shadowOffset[0];
        float sy = y + shadowOffset[1];
        CV_Graphics_DrawText(font, &sx, &sy, "%s", displayText.CStr());
        CV_Graphics_SetColor(&r, &g, &b);
        CV_Graphics_SetAlpha(&a);
    }
    CV_Graphics_DrawText(font, &x, &y, "%s", displayText.CStr());
    UI_SetTextTransform(1.0f, 1.0f, 0.0f);
    UI_SetTextAlign(0);
    UI_SetTextWrap(0.0f);
    EndDrawState();
}

void UICompTextbox::ResizeToCursor()
{
    if (!HasFont() || text.IsEmpty())
    {
        return;
    }
    UIPoint p = GetPosition();
    float d = fabsf(UI_GetContext()->cursorX - p.x);
    if (align & UIALIGN_HCENTER)
    {
        d *= 2.0f;
    }
    int w = totalScale != 0.0f ? (int)(d / totalScale) : 0;
    // A width under 10 becomes 0 and switches wrapping off, unlike in SetSize, where it becomes
    // 10.
    textboxWidth = w < 10 ? 0 : w;
    String current = text;
    SetText("%s", current.CStr());
    UpdateLayout();
}

bool UICompTextbox::OnEditorInputEvent(const cv_event_t* event)
{
    if (event == nullptr || event->type != CV_EVENT_KEY_DOWN)
    {
        return false;
    }
    if (CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 77) // 'M'
    {
        fitInside = !fitInside;
    }
    return true;
}

void UICompTextbox::Initialize()
{
    UIComp::Initialize();
    if (!text.IsEmpty())
    {
        // Running the loaded text through SetText builds displayText, which is not among the
        // registered values.
        String current = text;
        SetText("%s", current.CStr());
    }
}

bool UICompTextbox::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    UICompTextbox* t = dynamic_cast<UICompTextbox*>(templateComp);
    // A template of another class still counts as a success, since the base values have been taken
    // over.
    if (t == nullptr)
    {
        return true;
    }
    font = t->font;
    if (!text.IsEmpty())
    {
        UpdateLayout();
    }
    if (!t->text.IsEmpty())
    {
        String source = t->text;
        SetText("%s", source.CStr());
    }
    textboxWidth = t->textboxWidth;
    textAlign = t->textAlign;
    shadowOffset[0] = t->shadowOffset[0];
    shadowOffset[1] = t->shadowOffset[1];
    shadowAlpha = t->shadowAlpha;
    fitInside = t->fitInside;
    // This comes after SetText, which may have set the flag itself, so the template's value wins.
    dynamicText = t->dynamicText;
    // SetText laid the text out with the old width and fit setting, so the layout is done again.
    UpdateLayout();
    return true;
}
