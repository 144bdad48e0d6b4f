// Colour grading and bloom post-processing, and the record that holds their variants.
#include "cv/ShaderEffectPostProcessing.h"

#include <initializer_list>

#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/HighLevelRenderer.h"
#include "cv/KeyValueStore.h"
#include "cv/ShaderEffectImage.h"
#include "cv/ShaderTable.h"

namespace
{
// Get, Create, SelectCurrent and Destroy all work on this one record, so a second
// PostProcessingEffects object would not change what they do.
PostProcessingEffects g_postProcessing;

// A program that is not ready is replaced by null, so callers need not test readiness before
// drawing.
void UseProgram(cv_shader_t* shader)
{
    CV_Graphics_SetShader(shader != nullptr && CV_Graphics_IsShaderReady(shader) ? shader : nullptr);
}

cv_bitmap_t* GlowTarget(const char* name, int width, int height)
{
    // Zeroing first gives the fields not set below a defined value.
    cv_bitmap_desc_t desc = {};
    desc.format = CV_TEXTURE_FORMAT_RGB8;
    desc.type = CV_TEXTURE_TYPE_2D;
    desc.mip_levels = 1;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.render_target = 1;
    return CV_Graphics_CreateBitmap(name, &desc);
}

void BindGlow(int unit, cv_bitmap_t* target)
{
    CV_Graphics_SetTextureBitmap(unit, target);
    CV_Graphics_SetTextureUnitFilter(unit, 2, 2, 2);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Colour grading

ShaderEffectPostProcessingColorGrading::ShaderEffectPostProcessingColorGrading(const char* file)
    : ShaderEffect("PostProcessingColorGrading", file)
{
    // The base constructor has run by now, so shader can be read. Looking the indices up once here
    // spares Apply a search by name on each draw.
    screenDimensionsConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "screen_dimensions");
    parametersConstant = CV_Graphics_GetShaderPixelConstantIndex(shader, "color_grading_and_blur_parameters");
}

// Sets the constants and tables first and binds the program last. With no effect it returns before
// touching any state, so the program bound earlier stays in place for the quad that Draw still
// draws.
void ShaderEffectPostProcessingColorGrading::Apply(ShaderEffectPostProcessingColorGrading* effect,
                                                   cv_bitmap_t* source)
{
    if (effect == nullptr)
    {
        return;
    }
    // The shader gets the size of the source texture, not of the quad being drawn. Without a
    // source both sizes are 0.
    const float dimensions[4] = {source != nullptr ? (float)source->texture_width : 0.0f,
                                 source != nullptr ? (float)source->texture_height : 0.0f, 0.0f, 0.0f};
    ShaderEffect_SetPixelConstant(effect->shader, effect->screenDimensionsConstant, dimensions,
                                  (int)sizeof(dimensions));
    KeyValueStore* settings = ShaderEffect_GetEngineSettings();
    // Missing settings count as FXAA on, the same default that GetBoolean is given.
    const bool fxaa = settings != nullptr ? settings->GetBoolean("use_fxaa", true) : true;
    const float parameters[4] = {effect->firstParameter, effect->secondParameter, 0.3f, fxaa ? 1.0f : 0.0f};
    ShaderEffect_SetPixelConstant(effect->shader, effect->parametersConstant, parameters,
                                  (int)sizeof(parameters));
    // An effect without tables leaves units 1 and 2 as they were.
    if (effect->firstTable != nullptr)
    {
        CV_Graphics_SetTextureBitmap(1, effect->firstTable);
        CV_Graphics_SetTextureUnitFilter(1, 2, 2, 2);
    }
    if (effect->secondTable != nullptr)
    {
        CV_Graphics_SetTextureBitmap(2, effect->secondTable);
        CV_Graphics_SetTextureUnitFilter(2, 2, 2, 2);
    }
    UseProgram(effect->shader);
}

void ShaderEffectPostProcessingColorGrading::Draw(ShaderEffectPostProcessingColorGrading* effect,
                                                  cv_bitmap_t* bitmap, float x, float y, float width,
                                                  float height)
{
    Apply(effect, bitmap);
    DrawEffectQuad(bitmap, x, y, width, height, 255);
}

// ---------------------------------------------------------------------------------------------------------
// Bloom

ShaderEffectPostProcessingBloom::ShaderEffectPostProcessingBloom()
    : ShaderEffect("PostProcessingBloom", "shaders/post-processing-bloom.xml")
{
}

// Draws smaller and smaller copies of the source, then binds the quarter and eighth levels to
// units 1 and 2 for the bloom program. The draws must keep their order, because each level is the
// input of the next. A null argument returns before the blend mode, units or program change.
void ShaderEffectPostProcessingBloom::PrepareGlow(ShaderEffectPostProcessingBloom* effect,
                                                  cv_bitmap_t* source)
{
    if (effect == nullptr || source == nullptr)
    {
        return;
    }
    cv_bitmap_t* quarter = nullptr;
    cv_bitmap_t* eighth = nullptr;
    // Without the feature the chain passes through a half-size level; with it that level is
    // skipped, which saves one target and one draw.
    if (!ShaderEffect_ProductFeatureExists("MOBILE_PERFORMANCE_OPTIONS"))
    {
        // Integer division rounds down at each step: a 1366x768 source gives 683x384, then 341x192
        // and 170x96.
        const int w2 = source->width / 2;
        const int h2 = source->height / 2;
        cv_bitmap_t* half = GlowTarget("GLOW_0_5", w2, h2);
        quarter = GlowTarget("GLOW_0_25", w2 / 2, h2 / 2);
        eighth = GlowTarget("GLOW_0_125", w2 / 4, h2 / 4);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        DrawGlowLevel(source, half, true, 1);
        DrawGlowLevel(half, quarter, false, 2);
        DrawGlowLevel(quarter, eighth, false, 5);
    }
    else
    {
        // The sizes agree with the other branch: 1366x768 gives 341x192 and then 170x96.
        const int w4 = source->width / 4;
        const int h4 = source->height / 4;
        quarter = GlowTarget("GLOW_0_25", w4, h4);
        eighth = GlowTarget("GLOW_0_125", w4 / 2, h4 / 2);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        DrawGlowLevel(source, quarter, true, 1);
        DrawGlowLevel(quarter, eighth, false, 4);
    }
    // Both branches have set these two by now. The half level is just a step on the way and is not
    // bound.
    BindGlow(1, quarter);
    BindGlow(2, eighth);
    UseProgram(effect->shader);
}

void ShaderEffectPostProcessingBloom::Draw(ShaderEffectPostProcessingBloom* effect, cv_bitmap_t* bitmap,
                                           cv_bitmap_t* glowSource, float x, float y, float width,
                                           float height)
{
    PrepareGlow(effect, glowSource);
    // Set again here because PrepareGlow returns early on a null effect or glow source, before it
    // reaches its own call.
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    DrawEffectQuad(bitmap, x, y, width, height, 255);
}

// ---------------------------------------------------------------------------------------------------------
// The record

PostProcessingEffects* PostProcessingEffects::Get()
{
    return &g_postProcessing;
}

void PostProcessingEffects::Create()
{
    PostProcessingEffects& p = g_postProcessing;
    // plain serves as the mark of a built record: Create fills it whatever the product features
    // are, and Destroy clears it.
    if (p.plain != nullptr)
    {
        // Created once; a second call starts over rather than leaking the first set.
        Destroy();
    }
    KeyValueStore* settings = ShaderEffect_GetEngineSettings();
    // The entry is kept, not its value, so SelectCurrent can read the setting as it stands at each
    // call. If it is null here, SelectCurrent looks for it again.
    p.fxaaSetting = settings != nullptr ? settings->GetKeyValueBoolean("use_fxaa") : nullptr;
    // These two are held by the record alone, while the bloom and graded effects are also added to
    // the manager.
    p.plain = new ShaderEffectPostProcessingColorGrading("shaders/post-processing.xml");
    p.fxaaOnly = new ShaderEffectPostProcessingColorGrading("shaders/post-processing-fxaa.xml");
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    p.bloom = new ShaderEffectPostProcessingBloom();
    manager->AddEffect(p.bloom);
    // Without this feature both graded pointers stay null, and SelectCurrent falls back to the
    // flat variants.
    if (ShaderEffect_ProductFeatureExists("COLOR_GRADING"))
    {
        p.colorGradingFXAA =
            new ShaderEffectPostProcessingColorGrading("shaders/post-processing-color-grading-fxaa.xml");
        p.colorGrading =
            new ShaderEffectPostProcessingColorGrading("shaders/post-processing-color-grading.xml");
        manager->AddEffect(p.colorGrading);
        manager->AddEffect(p.colorGradingFXAA);
    }
    // Runs last, since it picks among the pointers filled in above.
    SelectCurrent();
}

// The choice is stored in current, so this has to run again after either setting changes.
void PostProcessingEffects::SelectCurrent()
{
    PostProcessingEffects& p = g_postProcessing;
    KeyValueStore* settings = ShaderEffect_GetEngineSettings();
    if (p.fxaaSetting == nullptr)
    {
        p.fxaaSetting = settings != nullptr ? settings->GetKeyValueBoolean("use_fxaa") : nullptr;
        if (p.fxaaSetting == nullptr)
        {
            // Without the setting, current keeps its earlier choice.
            return;
        }
    }
    const bool f = p.fxaaSetting->value;
    const bool grading =
        settings != nullptr && settings->GetBoolean("draw_post_processing_color_grading", false);
    // The FXAA choice survives the fallback: with use_fxaa and grading both on but
    // colorGradingFXAA null, current becomes fxaaOnly.
    ShaderEffectPostProcessingColorGrading* graded = f ? p.colorGradingFXAA : p.colorGrading;
    ShaderEffectPostProcessingColorGrading* flat = f ? p.fxaaOnly : p.plain;
    // A product without the colour-grading variants draws the plain effect: with no effect at all the
    // stage would not be drawn.
    p.current = grading && graded != nullptr ? graded : flat;
}

void PostProcessingEffects::Destroy()
{
    PostProcessingEffects& p = g_postProcessing;
    ShaderEffectManager* manager = ShaderEffectManager::Get();
    // The casts give the list one element type. Deleting through the base pointer relies on
    // ShaderEffect having a virtual destructor.
    for (ShaderEffect* effect :
         {(ShaderEffect*)p.bloom, (ShaderEffect*)p.colorGradingFXAA, (ShaderEffect*)p.colorGrading,
          (ShaderEffect*)p.fxaaOnly, (ShaderEffect*)p.plain})
    {
        if (effect != nullptr)
        {
            // Taken out of the manager before the delete, so that the manager does not keep a
            // pointer to freed memory.
            manager->RemoveEffect(effect);
            delete effect;
        }
    }
    // Resets current and fxaaSetting along with the freed pointers, so Create can start afresh.
    p = PostProcessingEffects{};
}
