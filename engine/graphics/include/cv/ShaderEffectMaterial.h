// Model surface material effects: every file shaders/material-<id>.xml is an effect <id> that model surfaces
// draw through when they match it (skinning, lighting, textures, material tag).
#pragma once

#include "cv/ShaderEffect.h"

class ShaderEffectModelSurfaceMaterial : public ShaderEffect
{
  public:
    ShaderEffectModelSurfaceMaterial(const char* name, const char* shaderFile);
};
