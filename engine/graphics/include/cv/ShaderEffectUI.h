// UI shader effects: every file shaders/ui-<id>.xml is an effect <id> that UI components draw through. The
// effect feeds four standard vectors (transition, time, cursor, screen size) to its vertex and pixel stages.
#pragma once

#include "cv/ShaderEffect.h"

class ShaderEffectUI : public ShaderEffect
{
  public:
    ShaderEffectUI(const char* name, const char* shaderFile);

    // Looks up the eight constant indices only: UI effects keep priority 0.
    void ReadProgramInfo() override;

    // Before a component draws: the component's transition value and a time value (callers pass the screen
    // manager's secondCycle). A null effect or time pointer does nothing.
    static void PrepareForComponent(ShaderEffectUI* effect, float transitionValue, const float* timeValue);
    // Fills and uploads the four vectors; constants the program does not declare are skipped.
    static void SetConstants(ShaderEffectUI* effect, float timeValue, float transitionValue);

    enum
    {
        CONSTANT_TRANSITION_KEYS = 0,
        CONSTANT_TIME_KEYS = 1,
        CONSTANT_CURSOR_POS = 2,
        CONSTANT_SCREEN_SIZE = 3,
    };

    float transitionKeys[4] = {1, 1, 1, 1};
    float timeKeys[4] = {0, 0, 0, 0};
    int32_t vertexConstants[4] = {-1, -1, -1, -1};
    int32_t pixelConstants[4] = {-1, -1, -1, -1};
};
