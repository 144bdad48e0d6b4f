// UI shader effects: the four standard vectors every UI program may declare.
#include "cv/ShaderEffectUI.h"

#include "cv/ShaderTable.h"

namespace
{
// Position links name and value: entry i here, index i in vertexConstants and pixelConstants, and
// vectors[i] in SetConstants must stay in the same order.
const char* const kConstantNames[4] = {"transition_keys", "time_keys", "cursor_pos", "screen_size"};
}

ShaderEffectUI::ShaderEffectUI(const char* effectName, const char* file) : ShaderEffect(effectName, file)
{
    kind = SHADER_EFFECT_KIND_UI;
}

// Each stage is looked up on its own, as a program may declare a vector in one stage and not in
// the other. SetConstants skips an index below 0.
void ShaderEffectUI::ReadProgramInfo()
{
    for (int i = 0; i < 4; ++i)
    {
        vertexConstants[i] = CV_Graphics_GetShaderVertexConstantIndex(shader, kConstantNames[i]);
        pixelConstants[i] = CV_Graphics_GetShaderPixelConstantIndex(shader, kConstantNames[i]);
    }
}

void ShaderEffectUI::PrepareForComponent(ShaderEffectUI* effect, float transitionValue,
                                         const float* timeValue)
{
    if (effect == nullptr || timeValue == nullptr)
    {
        return;
    }
    // Time and transition change places in this call.
    SetConstants(effect, *timeValue, transitionValue);
}

void ShaderEffectUI::SetConstants(ShaderEffectUI* effect, float timeValue, float transitionValue)
{
    if (effect == nullptr)
    {
        return;
    }
    ShaderEffectScreenState state;
    ShaderEffect_GetScreenState(&state);
    effect->timeKeys[0] = state.secondCycle;
    // The integer remainder is taken before the conversion to float, which keeps precision as the
    // time grows. The two values wrap every 10000 and 100000 ms: 12345 ms gives 0.2345 and
    // 0.12345.
    effect->timeKeys[1] = (float)(state.uiTimeMs % 10000) * 0.0001f;
    effect->timeKeys[2] = (float)(state.uiTimeMs % 100000) * 0.00001f;
    effect->timeKeys[3] = timeValue;
    // The other three components keep what they held.
    effect->transitionKeys[0] = transitionValue;
    // An empty UI area (nothing installed yet) gives 0 rather than a division by zero.
    const float cursor[4] = {state.cursorX, state.cursorY,
                             state.width > 0 ? (state.cursorX - state.offsetX) / state.width : 0.0f,
                             state.height > 0 ? (state.cursorY - state.offsetY) / state.height : 0.0f};
    const float screen[4] = {state.width, state.height, 0.0f, 0.0f};
    const float* vectors[4] = {effect->transitionKeys, effect->timeKeys, cursor, screen};
    // The keys above are stored even without a program; just the upload is skipped.
    if (effect->shader == nullptr)
    {
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (effect->vertexConstants[i] >= 0)
        {
            ShaderEffect_SetVertexConstant(effect->shader, effect->vertexConstants[i], vectors[i],
                                           4 * sizeof(float));
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        if (effect->pixelConstants[i] >= 0)
        {
            ShaderEffect_SetPixelConstant(effect->shader, effect->pixelConstants[i], vectors[i],
                                          4 * sizeof(float));
        }
    }
}
