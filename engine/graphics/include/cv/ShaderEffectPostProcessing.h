// The stage's post-processing: colour grading through two lookup tables (with FXAA and plain variants chosen
// by the settings) and bloom from a chain of blurred glow targets, held in one global record.
#pragma once

#include "cv/ShaderEffect.h"

class KeyValueBoolean;

class ShaderEffectPostProcessingColorGrading : public ShaderEffect
{
  public:
    explicit ShaderEffectPostProcessingColorGrading(const char* shaderFile);

    // Constants, lookup textures (units 1 and 2) and the program; a null effect does nothing.
    static void Apply(ShaderEffectPostProcessingColorGrading* effect, cv_bitmap_t* source);
    // Apply, then the bitmap as one opaque quad over the rectangle; the blend mode is the caller's.
    static void Draw(ShaderEffectPostProcessingColorGrading* effect, cv_bitmap_t* bitmap, float x, float y,
                     float width, float height);

    int32_t screenDimensionsConstant = -1;
    int32_t parametersConstant = -1;
    float firstParameter = 0.0f;
    cv_bitmap_t* firstTable = nullptr;
    cv_bitmap_t* secondTable = nullptr;
    // 0 at normal game speed; the share of the second table while time is slowed.
    float secondParameter = 0.0f;
};

class ShaderEffectPostProcessingBloom : public ShaderEffect
{
  public:
    ShaderEffectPostProcessingBloom();

    // Builds the glow levels from the source, binds "GLOW_0_25" (unit 1) and "GLOW_0_125" (unit 2) and makes
    // the bloom program current.
    static void PrepareGlow(ShaderEffectPostProcessingBloom* effect, cv_bitmap_t* source);
    // PrepareGlow from the glow source, blend mode REPLACE, then the bitmap as one opaque quad.
    static void Draw(ShaderEffectPostProcessingBloom* effect, cv_bitmap_t* bitmap, cv_bitmap_t* glowSource,
                     float x, float y, float width, float height);
};

struct PostProcessingEffects
{
    // The global record.
    static PostProcessingEffects* Get();
    // Creates the variants and the bloom effect (bloom and the colour-grading variants join the registry).
    static void Create();
    // Chooses the current colour-grading variant from "use_fxaa" and draw_post_processing_color_grading.
    static void SelectCurrent();
    // Deletes the effects and takes them out of the registry (tests, program exit).
    static void Destroy();

    ShaderEffectPostProcessingColorGrading* current = nullptr;
    ShaderEffectPostProcessingBloom* bloom = nullptr;
    ShaderEffectPostProcessingColorGrading* colorGradingFXAA = nullptr;
    ShaderEffectPostProcessingColorGrading* colorGrading = nullptr;
    ShaderEffectPostProcessingColorGrading* fxaaOnly = nullptr;
    ShaderEffectPostProcessingColorGrading* plain = nullptr;
    KeyValueBoolean* fxaaSetting = nullptr;
};
