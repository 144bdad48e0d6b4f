/*
 * Draws a filter over the screen picture: a plain colour rectangle, a blur, a colour shift, or
 * several of them. For blur and colour shift, Draw copies the bitmap SMAN_RT_COLOR into
 * renderTarget through DrawScreenPicture and draws that copy back through a shader effect.
 * ApplyCacheMode creates and releases this target, and without it only the rectangle can be drawn.
 * UpdateLayout keeps the rectangle at least one unit on each side, or derives it from the screen
 * size when the filter covers the screen.
 */
#include "ui/UICompShaderFilter.h"

#include <algorithm>
#include <cstdio>

#include "UICompSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectImage.h"
#include "cv/ShaderTable.h"
#include "ui/UIContext.h"

namespace
{
// Render-target sides from the rectangle size: values from UI files may be huge or not numbers at all.
int TargetSide(float value)
{
    // Written as a negated test because an ordered comparison with NaN is false, so NaN ends up
    // here too.
    if (!(value >= 1.0f))
    {
        return 1;
    }
    // The limit is tested before the cast, since casting a float beyond the range of int is
    // undefined.
    return value < 4096.0f ? (int)value : 4096;
}

// Draw calls this before its alpha test, so the graphics state is reset even when the filter shows
// nothing.
void ResetState()
{
    UI_SetTextTransform(1, 1, 0);
    UI_SetTextAlign(0);
    float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
}
} // namespace

UICompShaderFilter::UICompShaderFilter()
{
    type = UICOMP_SHADERFILTER;
    interactive = false;
    align = 0;
    width = 32;
    height = 32;
    AddBoolean("shaderfilter.covers_screen", UIVALUE_SAVED, &coversScreen);
    AddFloat("shaderfilter.rectangle_width", UIVALUE_SAVED, &rectangleWidth);
    AddFloat("shaderfilter.rectangle_height", UIVALUE_SAVED, &rectangleHeight);
    AddBoolean("shaderfilter.fader.enabled", UIVALUE_SAVED, &faderEnabled);
    AddBoolean("shaderfilter.blur.enabled", UIVALUE_SAVED, &blurEnabled);
    AddFloat("shaderfilter.blur.brightness", UIVALUE_SAVED, &blurBrightness);
    AddFloat("shaderfilter.blur.amount", UIVALUE_SAVED, &blurAmount);
    AddInteger("shaderfilter.blur.num_passes", UIVALUE_SAVED, &blurPasses);
    AddBoolean("shaderfilter.hsb.enabled", UIVALUE_SAVED, &colorShiftEnabled);
    AddFloat("shaderfilter.hsb.hue", UIVALUE_SAVED, &hue);
    AddFloat("shaderfilter.hsb.saturation", UIVALUE_SAVED, &saturation);
    AddFloat("shaderfilter.hsb.brightness", UIVALUE_SAVED, &brightness);
}

UIComp* UICompShaderFilter::Clone(const char* newName)
{
    UICompShaderFilter* copy = new UICompShaderFilter();
    copy->name.Assign(newName);
    copy->type = type;
    copy->CopyFromTemplate(this);
    copy->inherit = inherit;
    return copy;
}

void UICompShaderFilter::SetSize(float w, float h)
{
    UI_TakePositiveSize(w, h, &rectangleWidth, &rectangleHeight);
    UpdateLayout();
}

// renderTarget is not copied, because each filter creates and releases its own. The layout is
// refreshed even if the base copy fails.
bool UICompShaderFilter::CopyFromTemplate(UIComp* templateComp)
{
    bool copied = UIComp::CopyFromTemplate(templateComp);
    if (copied)
    {
        if (UICompShaderFilter* t = dynamic_cast<UICompShaderFilter*>(templateComp))
        {
            coversScreen = t->coversScreen;
            rectangleWidth = t->rectangleWidth;
            rectangleHeight = t->rectangleHeight;
            blurEnabled = t->blurEnabled;
            blurAmount = t->blurAmount;
            blurPasses = t->blurPasses;
            blurBrightness = t->blurBrightness;
            colorShiftEnabled = t->colorShiftEnabled;
            hue = t->hue;
            saturation = t->saturation;
            brightness = t->brightness;
            faderEnabled = t->faderEnabled;
        }
    }
    UpdateLayout();
    return copied;
}

void UICompShaderFilter::UpdateLayout()
{
    // Below one (or not a number) becomes one.
    rectangleWidth = rectangleWidth >= 1.0f ? rectangleWidth : 1.0f;
    rectangleHeight = rectangleHeight >= 1.0f ? rectangleHeight : 1.0f;
    width = width_before_scaling = rectangleWidth;
    height = height_before_scaling = rectangleHeight;
    UpdateScale();
    if (coversScreen)
    {
        const UIContext* ui = UI_GetContext();
        // A zero scale is replaced by one to avoid dividing by zero. On a screen 1920 wide with a
        // totalScale of 1.5, the rectangle becomes 1280 wide and width is 1920. The rectangle
        // fields are overwritten, so switching coversScreen off later keeps this size.
        float s = totalScale != 0.0f ? totalScale : 1.0f;
        width = (float)ui->width;
        height = (float)ui->height;
        width_before_scaling = rectangleWidth = width / s;
        height_before_scaling = rectangleHeight = height / s;
    }
    else
    {
        width *= totalScale;
        height *= totalScale;
    }
}

String UICompShaderFilter::RenderTargetName(const void* owner)
{
    // Every bit of the address: two filters must never share a target.
    return String::Format("MEM_%llx", (unsigned long long)(uintptr_t)owner);
}

// The fader alone needs no target, because it is a plain rectangle. An alpha of 0.001 or less
// counts as invisible.
bool UICompShaderFilter::NeedsScreenRenderTarget()
{
    return GetEffectiveAlpha() > 0.001f && (blurEnabled || colorShiftEnabled);
}

void UICompShaderFilter::ApplyCacheMode(int mode)
{
    if (mode == 3)
    {
        if (renderTarget != nullptr)
        {
            CV_Graphics_ReleaseBitmap(renderTarget);
            // Cleared so that Draw skips the filters and the next mode 2 creates a new target.
            renderTarget = nullptr;
        }
    }
    else if (mode == 2 && renderTarget == nullptr)
    {
        String targetName = RenderTargetName(this);
        cv_bitmap_desc_t desc = {};
        desc.format = 8;
        desc.type = 1;
        desc.mip_levels = 1;
        desc.width = TargetSide(rectangleWidth);
        desc.height = TargetSide(rectangleHeight);
        desc.depth = 1;
        desc.render_target = 1;
        renderTarget = CV_Graphics_CreateBitmap(targetName.CStr(), &desc);
    }
}

void UICompShaderFilter::Draw()
{
    ResetState();
    float a = GetEffectiveAlpha();
    if (a <= 0)
    {
        return;
    }
    float m = UI_GetContext()->minScale != 0.0f ? UI_GetContext()->minScale : 1.0f;
    // A covering filter has its width in screen pixels, so it is divided by minScale: 1920 at 1.5
    // gives 1280.
    float drawW = coversScreen ? width / m : rectangleWidth;
    float drawH = coversScreen ? height / m : rectangleHeight;
    if (faderEnabled)
    {
        CV_Graphics_SetColor(&color.r, &color.g, &color.b);
        CV_Graphics_SetAlpha(&a);
        float x = 0, y = 0;
        CV_Graphics_DrawRect(&x, &y, &drawW, &drawH);
    }
    if (!coversScreen)
    {
        // Once the fader is drawn, the size is cut to whole pixels within the target limits, so
        // that it agrees with the bitmap: 300.7 becomes 300.
        drawW = (float)TargetSide(rectangleWidth);
        drawH = (float)TargetSide(rectangleHeight);
    }
    cv_bitmap_t* screen = CV_Graphics_GetBitmap("SMAN_RT_COLOR");
    if (renderTarget == nullptr || screen == nullptr)
    {
        return;
    }
    if (blurEnabled)
    {
        DrawBlur(a, drawW, drawH);
    }
    // The colour shift refills renderTarget from SMAN_RT_COLOR and does not read what the blur
    // left in it.
    if (colorShiftEnabled)
    {
        DrawColorShift(a, drawW, drawH);
    }
}

// The screen picture drawn so that the component's top-left lands at (offset, offset) of the current target.
void UICompShaderFilter::DrawScreenPicture(float scale, float offset)
{
    cv_bitmap_t* screen = CV_Graphics_GetBitmap("SMAN_RT_COLOR");
    const UIContext* ui = UI_GetContext();
    UIPoint p = GetTopLeft();
    float depth = 0.3f * ui->depthRange;
    CV_Graphics_SetDepth(&depth);
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    // The bitmap is placed by its centre, hence the added half width. With scale 0.5, offset 4,
    // p.x 100 and a picture 1920 wide, cx is -46 + 480 = 434; the left edge lies at -46, and
    // picture column 100 lands at 4. Odd sizes add half a pixel.
    float cx = (offset / scale - p.x) * scale + (screen->width % 2 != 0 ? 0.5f : 0.0f) +
               screen->width * scale * 0.5f;
    float cy = (offset / scale - p.y) * scale + (screen->height % 2 != 0 ? 0.5f : 0.0f) +
               screen->height * scale * 0.5f;
    float zero = 0;
    CV_Graphics_DrawBitmapRS(screen, &cx, &cy, &zero, &scale);
    // The tiles below fill the margin that offset leaves around a full-screen picture; with offset
    // 0 there is none.
    if (!coversScreen || offset == 0)
    {
        return;
    }
    // Mirrored continuations around the picture, so the blur near the edges samples no black.
    float w = screen->width * scale;
    float h = screen->height * scale;
    float left = cx - w * 0.5f;
    float top = cy - h * 0.5f;
    uint32_t argb = UI_PackColor(color.r, color.g, color.b, 1.0f);
    float z = CV_Graphics_GetDepth();
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (dx == 0 && dy == 0)
            {
                continue;
            }
            float x0 = left + dx * w, y0 = top + dy * h;
            // Swapped coordinates make a neighbour meet the picture at the same texels: the left
            // tile ends with uv_left, where the picture begins.
            float u0 = dx == 0 ? screen->uv_left : screen->uv_right;
            float u1 = dx == 0 ? screen->uv_right : screen->uv_left;
            float v0 = dy == 0 ? screen->uv_top : screen->uv_bottom;
            float v1 = dy == 0 ? screen->uv_bottom : screen->uv_top;
            cv_quad_t quad;
            quad.v[0] = {x0, y0, z, argb, u0, v0};
            quad.v[1] = {x0 + w, y0, z, argb, u1, v0};
            quad.v[2] = {x0, y0 + h, z, argb, u0, v1};
            quad.v[3] = {x0 + w, y0 + h, z, argb, u1, v1};
            CV_Graphics_DrawBitmapQuad(screen, &quad);
        }
    }
}

void UICompShaderFilter::DrawBlur(float a, float drawW, float drawH)
{
    float m = UI_GetContext()->minScale != 0.0f ? UI_GetContext()->minScale : 1.0f;
    // The blur works at half size with a margin of 4 pixels on each side: a side of 1280 gives w2
    // = 640 and a bitmap of 648.
    float w2 = (float)(TargetSide(rectangleWidth) / 2);
    float h2 = (float)(TargetSide(rectangleHeight) / 2);
    CV_Graphics_ResizeBitmap(renderTarget, (int)(w2 + 8), (int)(h2 + 8));
    // The fields describe the part without its margin while the picture is taken and blurred. The
    // last two lines must put the full size back, so that they match the bitmap again.
    renderTarget->width = (int)w2;
    renderTarget->height = (int)h2;
    CV_Graphics_PushRenderTarget(renderTarget);
    DrawScreenPicture(0.5f / m, 4.0f);
    HighLevelRenderer::PopRenderTargets();
    float zero = 0;
    CV_Graphics_SetDepth(&zero);
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    float one = 1;
    // White, because DrawScreenPicture has already tinted the copy with color, and a second tint
    // would apply it twice.
    CV_Graphics_SetColor(&one, &one, &one);
    ShaderEffectManager* effects = ShaderEffectManager::Get();
    if (ShaderEffectGaussianBlur* blur = effects != nullptr ? effects->gaussianBlur : nullptr)
    {
        // The spread shrinks as the filter fades: an amount of 2 at alpha 0.5 gives 1.
        blur->offsetScale = blurAmount * a;
        blur->passCount = blurPasses;
        blur->weightScale = blurBrightness;
        // Five times the alpha, so the blurred picture reaches full alpha once a * color.a is 0.2,
        // and above that the fade shows only in the spread.
        float alpha = std::clamp(5 * a * color.a, 0.0f, 1.0f);
        blur->DrawBlurred(renderTarget, 0, 0, drawW, drawH, alpha, 4);
        CV_Graphics_SetShader(nullptr);
    }
    renderTarget->width = (int)(w2 + 8);
    renderTarget->height = (int)(h2 + 8);
}

void UICompShaderFilter::DrawColorShift(float a, float drawW, float drawH)
{
    float m = UI_GetContext()->minScale != 0.0f ? UI_GetContext()->minScale : 1.0f;
    // Sized again here, since a blur just before leaves the bitmap at about half size.
    CV_Graphics_ResizeBitmap(renderTarget, TargetSide(rectangleWidth), TargetSide(rectangleHeight));
    CV_Graphics_PushRenderTarget(renderTarget);
    DrawScreenPicture(1.0f / m, 0.0f);
    HighLevelRenderer::PopRenderTargets();
    float zero = 0;
    CV_Graphics_SetDepth(&zero);
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    float one = 1;
    CV_Graphics_SetColor(&one, &one, &one);
    ShaderEffectManager* effects = ShaderEffectManager::Get();
    if (ShaderEffectHueSaturationBrightness* hsb =
            effects != nullptr ? effects->hueSaturationBrightness : nullptr)
    {
        hsb->values[0] = hue;
        hsb->values[1] = saturation;
        hsb->values[2] = brightness;
        // Alpha alone carries the fade here; hue, saturation and brightness keep their full
        // strength.
        CV_Graphics_SetAlpha(&a);
        hsb->Draw(renderTarget, 0, 0, drawW, drawH);
        CV_Graphics_SetShader(nullptr);
    }
}
