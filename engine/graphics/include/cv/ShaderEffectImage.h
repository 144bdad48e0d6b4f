// The fixed image effects: separable Gaussian blur, high-pass (bright-part extraction), hue-saturation-
// brightness and the plain post-processing pass. They draw through the ordinary bitmap calls, inside whatever
// render target and transforms are current.
#pragma once

#include "cv/ShaderEffect.h"

class ShaderEffectGaussianBlur : public ShaderEffect
{
  public:
    static const int kTaps = 15;
    static const int kEntries = 16;

    ShaderEffectGaussianBlur();
    // Uploads the 15-tap kernel for one direction over the source's texel size.
    virtual void SetPassUniforms(cv_bitmap_t* source, bool horizontal);

    // Offsets (x, y, 0, 0) and weights (w, 0, 0, 0) of the 16 entries for a texel size.
    void ComputeKernel(bool horizontal, float texelWidth, float texelHeight, float offsets[kEntries][4],
                       float weights[kEntries][4]) const;
    // Blurs into a work target of the registry and returns it (the source itself when passCount < 1). Ends
    // with the default program selected.
    cv_bitmap_t* Blur(cv_bitmap_t* source);
    // Blur, alpha, then the result as one quad with `inset` texels cut from every edge.
    void DrawBlurred(cv_bitmap_t* source, float x, float y, float width, float height, float alpha,
                     float inset);

    float offsetScale = 1.0f;
    int32_t passCount = 1;
    float weightScale = 1.0f;
    int32_t offsetsConstant = -1;
    int32_t weightsConstant = -1;
};

class ShaderEffectHighPass : public ShaderEffect
{
  public:
    ShaderEffectHighPass();
    // Uploads "exponent" as (exponent, 0, 0, 0).
    virtual void SetPassUniforms(cv_bitmap_t* source);

    float exponent = 3.0f;
    int32_t exponentConstant = -1;
};

class ShaderEffectHueSaturationBrightness : public ShaderEffect
{
  public:
    ShaderEffectHueSaturationBrightness();
    // Draws the bitmap over the rectangle with the four values, the current colour and alpha; leaves the
    // effect's program selected.
    void Draw(cv_bitmap_t* bitmap, float x, float y, float width, float height);

    // Hue (turns), saturation and brightness; the fourth is passed on as it is.
    float values[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    int32_t valuesConstant = -1;
};

class ShaderEffectPostProcessing : public ShaderEffect
{
  public:
    ShaderEffectPostProcessing();
    void SetFrameUniforms() override {}
    // Draws the bitmap opaque over the rectangle; leaves the effect's program selected.
    void Draw(cv_bitmap_t* bitmap, float x, float y, float width, float height);
};

// One quad over (x, y, width, height) at the current depth, colour and alpha, with `inset` texels cut from
// every edge of the bitmap.
void DrawInsetQuad(cv_bitmap_t* bitmap, float x, float y, float width, float height, float inset);
// A quad over the rectangle with texture coordinates (0, 0)-(1, 1), the current depth and colour, and the
// given alpha byte.
void DrawEffectQuad(cv_bitmap_t* bitmap, float x, float y, float width, float height, uint32_t alphaByte);
// The effect's pass uniforms, its program, then the bitmap (when not null) with its top-left corner at
// (x, y) and the scale.
void DrawBitmapWithPassEffect(ShaderEffectHighPass* effect, cv_bitmap_t* bitmap, float x, float y,
                              float scale);
// The stage renderer's glow step: high-pass prefilter (optional) and blur of the source into a smaller
// destination target.
void DrawGlowLevel(cv_bitmap_t* source, cv_bitmap_t* destination, bool prefilter, int passes);
