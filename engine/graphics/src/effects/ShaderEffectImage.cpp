// The fixed image effects: Gaussian blur, high-pass, hue-saturation-brightness and plain post-processing,
// with the quad helpers and the glow step built from them.
#include "cv/ShaderEffectImage.h"

#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/HighLevelRenderer.h"
#include "cv/RenderState.h"
#include "cv/ShaderTable.h"

namespace
{
// This weight and the fourteen side weights add up to about 1, so a pass with a weight scale of 1
// keeps the overall brightness.
const float kCentreWeight = 0.18703534f;
const float kSideWeights[14] = {0.2359038f,     0.19968826f,  0.15125689f,   0.102523364f,  0.062183563f,
                                0.033749975f,   0.01639141f,  0.0071236775f, 0.0027703666f, 0.00096408464f,
                                0.00030021914f, 8.365782e-5f, 2.0860252e-5f, 4.654552e-6f};

// A program that failed to build leaves the default one selected, not whatever the last draw used.
void UseProgram(cv_shader_t* shader)
{
    CV_Graphics_SetShader(shader != nullptr && CV_Graphics_IsShaderReady(shader) ? shader : nullptr);
}

uint32_t AlphaByte(float alpha)
{
    // Written as a negated comparison so that NaN also ends up as 0, because converting NaN to an
    // integer is undefined. In range, the fraction is cut off: 0.5 gives 127.
    if (!(alpha > 0.0f))
    {
        return 0;
    }
    return alpha >= 1.0f ? 255u : (uint32_t)(int)(alpha * 255.0f);
}

void SetWhite()
{
    const float one = 1.0f;
    CV_Graphics_SetColor(&one, &one, &one);
}

// Corners are stored in the order (x, y), (x + width, y), (x, y + height), (x + width, y +
// height), and the texture coordinates follow the same order. All four take the current draw
// depth.
void Quad(cv_bitmap_t* bitmap, float x, float y, float width, float height, float u0, float v0, float u1,
          float v1, uint32_t color)
{
    cv_quad_t quad;
    const float depth = CV_Graphics_GetDepth();
    const float xs[4] = {x, x + width, x, x + width};
    const float ys[4] = {y, y, y + height, y + height};
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
    {
        quad.v[i].x = xs[i];
        quad.v[i].y = ys[i];
        quad.v[i].z = depth;
        quad.v[i].color = color;
        quad.v[i].u = us[i];
        quad.v[i].v = vs[i];
    }
    CV_Graphics_DrawBitmapQuad(bitmap, &quad);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Gaussian blur

ShaderEffectGaussianBlur::ShaderEffectGaussianBlur()
    : ShaderEffect("GaussianBlur", "shaders/gaussian-blur.xml")
{
    offsetsConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "sample_offsets");
    weightsConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "sample_weights");
}

void ShaderEffectGaussianBlur::ComputeKernel(bool horizontal, float texelWidth, float texelHeight,
                                             float offsets[kEntries][4], float weights[kEntries][4]) const
{
    // One texel along the blurred axis, in texture coordinates. The other axis keeps the zeros
    // written below, which makes each pass one-dimensional.
    const float step = offsetScale * (horizontal ? texelWidth : texelHeight);
    for (int i = 0; i < kEntries; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            offsets[i][k] = 0.0f;
            weights[i][k] = 0.0f;
        }
    }
    // The centre weight is not multiplied by weightScale. A scale of 1.5 therefore gives a total
    // of about 0.19 + 1.5 * 0.81 = 1.41, not 1.5.
    weights[0][0] = kCentreWeight;
    for (int i = 1; i < kTaps; ++i)
    {
        // Half-texel offsets let bilinear filtering average two texels per tap; taps alternate sides.
        const float distance = ((float)i - 0.5f) * ((i & 1) != 0 ? 1.0f : -1.0f);
        // Taps 1, 2 and 3 lie at +0.5, -1.5 and +2.5 steps. With a texture 100 wide and an offset
        // scale of 1.4, a step is 0.014, so the first two offsets are 0.007 and -0.021.
        offsets[i][horizontal ? 0 : 1] = distance * step;
        weights[i][0] = weightScale * kSideWeights[i - 1];
    }
}

void ShaderEffectGaussianBlur::SetPassUniforms(cv_bitmap_t* source, bool horizontal)
{
    if (source == nullptr)
    {
        return;
    }
    // Looked up per pass so that a reloaded program's constants are found.
    offsetsConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "sample_offsets");
    weightsConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "sample_weights");
    // Uses the texture's size and not the picture's, because texture coordinates span the whole
    // texture. A size of zero gives zero offsets instead of a division by zero.
    const float texelWidth = source->texture_width > 0 ? 1.0f / (float)source->texture_width : 0.0f;
    const float texelHeight = source->texture_height > 0 ? 1.0f / (float)source->texture_height : 0.0f;
    float offsets[kEntries][4];
    float weights[kEntries][4];
    ComputeKernel(horizontal, texelWidth, texelHeight, offsets, weights);
    // sizeof has to be taken here, where the arrays are local. Inside ComputeKernel the same names
    // are pointers.
    ShaderEffect_SetPixelConstant(shader, offsetsConstant, offsets, (int)sizeof(offsets));
    ShaderEffect_SetPixelConstant(shader, weightsConstant, weights, (int)sizeof(weights));
}

// Blurs by drawing back and forth between two render targets and returns the one holding the
// result. With no passes requested, or without two usable targets, it returns the source itself,
// so callers must not assume a new bitmap.
cv_bitmap_t* ShaderEffectGaussianBlur::Blur(cv_bitmap_t* source)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    const int sourceWidth = source->width;
    const int sourceHeight = source->height;
    if (passCount < 1)
    {
        // Only a render target's rectangle follows the upward-rows convention of the source rectangle.
        if ((source->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0)
        {
            CV_Graphics_SetBitmapSourceRectangle(source, 0, 0, sourceWidth, sourceHeight);
        }
        return source;
    }
    // Blend mode and depth are saved and put back at the end. Alpha and colour are not: they are
    // left at 1 and white, so a caller sets its own alpha after this call.
    const int blend = CV_Graphics_GetBlendMode();
    const float depth = CV_Graphics_GetDepth();
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    SetWhite();

    ShaderEffectManager* manager = ShaderEffectManager::Get();
    // The picture is drawn at 0, 0, so the 16 extra pixels lie past its far edges: a 100 by 50
    // source asks for 116 by 66.
    cv_bitmap_t* a = manager->GetGeneralUsageRenderTarget(sourceWidth + 16, sourceHeight + 16);
    cv_bitmap_t* b = manager->GetGeneralUsageRenderTarget(sourceWidth + 16, sourceHeight + 16);
    // Two different targets are required because each pass reads one while drawing into the other.
    if (a == nullptr || b == nullptr || a == b)
    {
        CV_Graphics_SetBlendMode(blend);
        return source;
    }
    ShaderEffect_SetDefaultDrawDepth();
    UseProgram(shader);

    const float zero = 0.0f;
    auto pass = [&](cv_bitmap_t* from, cv_bitmap_t* to, bool horizontal)
    {
        CV_Graphics_PushRenderTarget(to);
        // The margin around the picture must not carry an earlier user's pixels into the blur.
        CV_Graphics_ClearRGBA(0.0f, 0.0f, 0.0f, 0.0f);
        // Must come before the draw and be repeated for each pass, since the offsets depend on
        // both the direction and the texture being read.
        SetPassUniforms(from, horizontal);
        CV_Graphics_DrawBitmap(from, &zero, &zero);
        HighLevelRenderer::PopRenderTargets();
    };
    // Each round is a horizontal pass followed by a vertical one, so the result always ends in b.
    // A pass count of 3 makes six draws.
    pass(source, a, true);
    pass(a, b, false);
    for (int i = 1; i < passCount; ++i)
    {
        pass(b, a, true);
        pass(a, b, false);
    }

    CV_Graphics_SetDepth(&depth);
    CV_Graphics_SetShader(nullptr);
    SetWhite();
    CV_Graphics_SetBlendMode(blend);

    // Shrinks b to the picture's size so that the margin is left out when the caller draws it.
    // This waits until the last pass, because repeated rounds read b with its margin included.
    b->width = b->pixel_width = sourceWidth;
    b->height = b->pixel_height = sourceHeight;
    CV_Graphics_SetBitmapSourceRectangle(b, 0, 0, sourceWidth, sourceHeight);
    return b;
}

void ShaderEffectGaussianBlur::DrawBlurred(cv_bitmap_t* source, float x, float y, float width, float height,
                                           float alpha, float inset)
{
    cv_bitmap_t* result = Blur(source);
    // Set after Blur, which changes the alpha to 1 for its own draws. A null source comes back as
    // null and the quad helper then draws nothing.
    CV_Graphics_SetAlpha(&alpha);
    DrawInsetQuad(result, x, y, width, height, inset);
}

// ---------------------------------------------------------------------------------------------------------
// High-pass

ShaderEffectHighPass::ShaderEffectHighPass() : ShaderEffect("HighPass", "shaders/high-pass.xml")
{
    exponentConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "exponent");
}

void ShaderEffectHighPass::SetPassUniforms(cv_bitmap_t*)
{
    // Looked up again for each use, as in the blur. The single exponent travels in the first of
    // four floats.
    exponentConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "exponent");
    const float value[4] = {exponent, 0.0f, 0.0f, 0.0f};
    ShaderEffect_SetPixelConstant(shader, exponentConstant, value, (int)sizeof(value));
}

// ---------------------------------------------------------------------------------------------------------
// Hue, saturation, brightness

ShaderEffectHueSaturationBrightness::ShaderEffectHueSaturationBrightness()
    : ShaderEffect("HueSaturationBrightness", "shaders/hue-saturation-brightness.xml")
{
    valuesConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "hue_saturation_brightness");
}

void ShaderEffectHueSaturationBrightness::Draw(cv_bitmap_t* bitmap, float x, float y, float width,
                                               float height)
{
    SetFrameUniforms();
    valuesConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "hue_saturation_brightness");
    ShaderEffect_SetPixelConstant(shader, valuesConstant, values, (int)sizeof(values));
    UseProgram(shader);
    // Takes its opacity from the current alpha, unlike the plain post-processing draw, which
    // passes 255 and is opaque whatever alpha is set.
    DrawEffectQuad(bitmap, x, y, width, height, AlphaByte(CV_Graphics_GetAlpha()));
}

// ---------------------------------------------------------------------------------------------------------
// Plain post-processing

ShaderEffectPostProcessing::ShaderEffectPostProcessing()
    : ShaderEffect("PostProcessing", "shaders/post-processing.xml")
{
}

void ShaderEffectPostProcessing::Draw(cv_bitmap_t* bitmap, float x, float y, float width, float height)
{
    SetFrameUniforms();
    UseProgram(shader);
    DrawEffectQuad(bitmap, x, y, width, height, 255);
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

void DrawInsetQuad(cv_bitmap_t* bitmap, float x, float y, float width, float height, float inset)
{
    if (bitmap == nullptr)
    {
        return;
    }
    // Converts the inset from pixels to a fraction of the bitmap. An inset of 32 on a width of 192
    // gives 1/6, so the quad shows the middle 128 pixels stretched over its full width.
    const float du = bitmap->width > 0 ? inset / (float)bitmap->width : 0.0f;
    const float dv = bitmap->height > 0 ? inset / (float)bitmap->height : 0.0f;
    Quad(bitmap, x, y, width, height, du, dv, 1.0f - du, 1.0f - dv, g_cvRenderState.packedColor);
}

void DrawEffectQuad(cv_bitmap_t* bitmap, float x, float y, float width, float height, uint32_t alphaByte)
{
    // Keeps the low 24 bits of the current colour and replaces only the top byte: 0xFFFFFFFF with
    // an alpha byte of 128 becomes 0x80FFFFFF.
    const uint32_t color = (g_cvRenderState.packedColor & 0x00FFFFFFu) | (alphaByte & 0xFFu) << 24;
    Quad(bitmap, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, color);
}

void DrawBitmapWithPassEffect(ShaderEffectHighPass* effect, cv_bitmap_t* bitmap, float x, float y,
                              float scale)
{
    if (effect == nullptr)
    {
        return;
    }
    // The exponent and program are set before the bitmap check, so a null bitmap still leaves the
    // effect's program selected. The program also stays selected after a normal draw, and the
    // caller resets it.
    effect->SetPassUniforms(bitmap);
    UseProgram(effect->shader);
    if (bitmap == nullptr)
    {
        return;
    }
    // The draw call takes a centre, while x and y name the corner. Odd sizes get an extra half
    // pixel that is not scaled: width 101 at scale 1 and x = 0 gives 51.
    float cx = x + scale * (float)bitmap->width / 2.0f + ((bitmap->width & 1) != 0 ? 0.5f : 0.0f);
    float cy = y + scale * (float)bitmap->height / 2.0f + ((bitmap->height & 1) != 0 ? 0.5f : 0.0f);
    const float angle = 0.0f;
    CV_Graphics_DrawBitmapRS(bitmap, &cx, &cy, &angle, &scale);
}

// Scales the source into a bordered work target, optionally through the high-pass effect, then
// blurs that target and stretches its middle over the destination. It does nothing without a blur
// effect, but a missing high-pass effect only turns the prefilter off.
void DrawGlowLevel(cv_bitmap_t* source, cv_bitmap_t* destination, bool prefilter, int passes)
{
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    if (source == nullptr || destination == nullptr || source->height <= 0 ||
        manager->gaussianBlur == nullptr)
    {
        return;
    }
    // One factor, taken from the heights, serves both axes. An 800 by 400 source and a destination
    // 100 high give 0.25, so the work target is requested as 264 by 164: the 200 by 100 picture
    // plus 32 on every side.
    const float f = (float)destination->height / (float)source->height;
    const int blend = CV_Graphics_GetBlendMode();
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    cv_bitmap_t* work = manager->GetGeneralUsageRenderTarget((int)((float)source->width * f + 64.0f),
                                                             (int)((float)source->height * f + 64.0f));
    if (work == nullptr)
    {
        CV_Graphics_SetBlendMode(blend);
        return;
    }
    CV_Graphics_PushRenderTarget(work);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    float strength = 1.0f;
    const float one = 1.0f;
    if (!prefilter || manager->highPass == nullptr)
    {
        // Centres the scaled picture inside the 32 pixel border, at the same place the high-pass
        // branch reaches by passing 32, 32 as the corner.
        float cx = f * (float)source->width / 2.0f + 32.0f + ((source->width & 1) != 0 ? 0.5f : 0.0f);
        float cy = f * (float)source->height / 2.0f + 32.0f + ((source->height & 1) != 0 ? 0.5f : 0.0f);
        const float angle = 0.0f;
        CV_Graphics_DrawBitmapRS(source, &cx, &cy, &angle, &f);
    }
    else
    {
        CV_Graphics_SetAlpha(&one);
        // The effect object is shared through the manager, so 4 applies to this draw only and the
        // exponent is left at 3 for whoever uses it next.
        manager->highPass->exponent = 4.0f;
        DrawBitmapWithPassEffect(manager->highPass, source, 32.0f, 32.0f, f);
        manager->highPass->exponent = 3.0f;
        strength = 1.5f;
    }
    // Drawing into the work target has to end here, because the blur below reads it as a texture.
    HighLevelRenderer::PopRenderTargets();
    CV_Graphics_SetBlendMode(blend);
    CV_Graphics_SetAlpha(&one);
    SetWhite();
    // Pushed before the blur runs. Blur places its own targets on top and pops them, so the final
    // quad lands in the destination.
    CV_Graphics_PushRenderTarget(destination);
    ShaderEffectGaussianBlur* blur = manager->gaussianBlur;
    // These settings stay on the shared blur object after the call, so other code that uses it
    // should set all three for itself.
    blur->weightScale = strength;
    blur->offsetScale = 1.4f;
    blur->passCount = passes;
    // The inset of 32 matches the border added above and cuts it off again, leaving the blur room
    // to spread without showing the border in the destination.
    blur->DrawBlurred(work, 0.0f, 0.0f, (float)destination->width, (float)destination->height, 1.0f, 32.0f);
    HighLevelRenderer::PopRenderTargets();
    CV_Graphics_SetShader(nullptr);
}
