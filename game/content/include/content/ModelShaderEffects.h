// The model code on the graphics layer's material effects: materials find their effect in the shader effect
// registry, and surface draws bind, feed and draw through it.
#pragma once

#include "content/Model.h"
#include "content/ModelInstance.h"
#include "cv/ShaderEffectMaterial.h"

// Installs the effect lookup and vertex format of materials (ModelServices) and the effect calls of surface
// draws (ModelDrawServices), keeping the draw services' other hooks.
void ModelShaderEffects_Install();
// Takes the effect hooks out again.
void ModelShaderEffects_Uninstall();

// What a material effect sees of a material: its textures by slot and its tag words.
void ModelShaderEffects_DescribeMaterial(const ModelSurfaceMaterial* material, ShaderEffectSurface* surface);
// What a material effect sees of a draw item; `lights` holds the item's point lights (8 at most).
void ModelShaderEffects_DescribeItem(const ModelDrawItem* item, ShaderEffectLighting* lighting,
                                     ShaderEffectLight lights[8], ShaderEffectDrawItem* out);
