/*
 * Shows a light in the editor as a tinted square, a circle for its radius and a label with the
 * radius; outside editor mode Draw paints nothing. The layout box starts from a fixed 48 by 48 and
 * does not depend on the radius. Draw changes shared renderer state, so it resets that state
 * before the marker and again before the label.
 */
#include "ui/UICompLight.h"

#include <algorithm>
#include <cmath>

#include "UICompSupport.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "ui/UIContext.h"

UICompLight::UICompLight()
{
    type = UICOMP_LIGHT;
    interactive = false;
    align = UIALIGN_VCENTER | UIALIGN_HCENTER;
    AddFloat("light.radius", UIVALUE_SAVED, &radius);
}

UIComp* UICompLight::Clone(const char* newName)
{
    UICompLight* copy = UI_CloneOf(this, newName);
    copy->radius = radius;
    return copy;
}

void UICompLight::SetSize(float w, float h)
{
    if (w > 0.0f || h > 0.0f)
    {
        // The larger side sets the light's reach, not its box: 40 by 20 gives a radius of 200.
        // Without a positive side the radius stays as it is.
        radius = 5.0f * std::max(w, h);
    }
    UpdateLayout();
}

bool UICompLight::CopyFromTemplate(UIComp* templateComp)
{
    bool copied = UIComp::CopyFromTemplate(templateComp);
    if (copied)
    {
        if (UICompLight* light = dynamic_cast<UICompLight*>(templateComp))
        {
            radius = light->radius;
        }
    }
    UpdateLayout();
    return copied;
}

void UICompLight::UpdateLayout()
{
    width = 48;
    height = 48;
    UpdateScale();
    width_before_scaling = width;
    height_before_scaling = height;
    width *= totalScale;
    height *= totalScale;
    if (scale_type == UISCALE_STRETCH_TO_COVER_SCREEN)
    {
        const UIContext* ui = UI_GetContext();
        width = (float)ui->width;
        height = (float)ui->height;
    }
}

void UICompLight::MarkerColor(float r, float g, float b, float out[3])
{
    float sum = r + g + b;
    // Scales the channels to an average of 1 before clamping, so that dim lights still show their
    // hue: (0.2, 0.1, 0.1) has k = 7.5 and becomes (1, 0.75, 0.75). Black gets k = 0 and stays
    // black.
    float k = sum != 0.0f ? 3.0f / sum : 0.0f;
    float in[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
    {
        out[i] = std::clamp(in[i] * k, 0.0f, 1.0f);
    }
}

namespace
{
void ResetDrawState()
{
    UI_SetTextTransform(1, 1, 0);
    UI_SetTextAlign(0);
    float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
}
} // namespace

void UICompLight::Draw()
{
    const UIContext* ui = UI_GetContext();
    if (ui->resizeMode)
    {
        UpdateLayout();
    }
    if (!ui->editorMode)
    {
        return;
    }
    UIPoint c = GetCenter();
    ResetDrawState();
    float rgb[3];
    MarkerColor(color.r, color.g, color.b, rgb);
    CV_Graphics_SetColor(&rgb[0], &rgb[1], &rgb[2]);
    float x = c.x - 10, y = c.y - 10, side = 20;
    CV_Graphics_DrawRect(&x, &y, &side, &side);
    float alpha = 0.6f;
    CV_Graphics_SetAlpha(&alpha);
    float r = radius * GetScale();
    // Larger circles get more segments: a scaled radius of 100 gives 60. The cap of 512 bounds the
    // number of lines drawn.
    int segments = std::min(512, (int)(r * 0.5f + 10));
    for (int i = 0; i < segments; ++i)
    {
        float a0 = 6.2831853f * (float)i / (float)segments;
        float a1 = 6.2831853f * (float)(i + 1) / (float)segments;
        float x0 = c.x + r * cosf(a0), y0 = c.y + r * sinf(a0);
        float x1 = c.x + r * cosf(a1), y1 = c.y + r * sinf(a1);
        CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
    }
    ResetDrawState();
    UI_SetTextAlign(UIALIGN_VCENTER | UIALIGN_HCENTER);
    if (cv_font_t* font = CV_Graphics_GetFont("core/console.qfn"))
    {
        float tx = c.x, ty = c.y + 20 * 1.2f;
        // The label shows the scaled radius that was drawn, not the stored field.
        CV_Graphics_DrawText(font, &tx, &ty, "%.1f", r);
    }
}
