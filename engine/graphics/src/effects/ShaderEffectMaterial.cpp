// Model surface material effects.
#include "cv/ShaderEffectMaterial.h"

ShaderEffectModelSurfaceMaterial::ShaderEffectModelSurfaceMaterial(const char* effectName, const char* file)
    : ShaderEffect(effectName, file)
{
    kind = SHADER_EFFECT_KIND_MATERIAL;
}
