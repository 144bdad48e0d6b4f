/*
 * Prepares the renderer for a component's own drawing and unbinds its shader afterwards. A false
 * return from BeginDrawState comes before anything is bound, so the caller can leave without
 * calling EndDrawState.
 */
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectUI.h"
#include "cv/ShaderTable.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "cv/UnsetHook.h"

bool UIComp::BeginDrawState(float* drawAlpha)
{
    float a = color.a * GetEffectiveAlpha();
    // Written before the visibility test, so the caller gets the alpha even when the result is
    // false.
    if (drawAlpha != nullptr)
    {
        *drawAlpha = a;
    }
    if (a <= 0.0f)
    {
        return false;
    }
    if (shader_effect != nullptr)
    {
        if (shader_effect->kind == SHADER_EFFECT_KIND_UI)
        {
            const UIHooks& hooks = UI_GetHooks();
            float transition = CV_HookSet(hooks.getTransitionValue, "UIHooks.getTransitionValue")
                                   ? hooks.getTransitionValue(this)
                                   : 1.0f;
            ShaderEffectUI::PrepareForComponent((ShaderEffectUI*)shader_effect, transition,
                                                &UI_GetContext()->secondCycle);
        }
        shader_effect->Bind();
    }
    bool premultiply = blend_mode >= 5 && blend_mode <= 8; // MULTIPLY, MULTIPLY_2X, MULTIPLY_ADD, MIX_ADD
    float rgba[4] = {color.r, color.g, color.b, a};
    if (premultiply)
    {
        // Colour is scaled by alpha for these modes: red 0.8 at alpha 0.5 is sent as 0.4, with
        // alpha still 0.5.
        rgba[0] *= a;
        rgba[1] *= a;
        rgba[2] *= a;
    }
    CV_Graphics_SetColorRGBA(rgba);
    CV_Graphics_SetAlpha(&rgba[3]);
    CV_Graphics_SetBlendMode(blend_mode);
    CV_Graphics_SetTextureFilter(pixel_filter);
    return true;
}

void UIComp::EndDrawState()
{
    if (shader_effect != nullptr)
    {
        CV_Graphics_SetShader(nullptr);
    }
}
