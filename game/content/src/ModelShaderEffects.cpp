// Materials and surface draws on the shader effect registry's material effects.
#include "content/ModelShaderEffects.h"

#include <cstring>

#include "cv/ShaderTable.h"
#include "content/Skeleton.h"

namespace
{
// Connects the model code to the shader effect registry by translating its data into the
// registry's own structures. Materials become a ShaderEffectSurface, used to find an effect and to
// bind textures, and draw items become a ShaderEffectDrawItem with lighting and bones.
// ModelShaderEffects_Install places these functions in the service tables that the model and draw
// code call, and ModelShaderEffects_Uninstall clears them again. The descriptions mostly point
// into the caller's data, so they are built for one call and not kept.
bool MaterialHasTag(const void* owner, const char* word)
{
    return owner != nullptr && static_cast<const ModelSurfaceMaterial*>(owner)->tags.Has(word);
}

// Checks the kind before the cast and gives null for an effect of another kind, which Render then
// leaves undrawn.
ShaderEffectModelSurfaceMaterial* AsMaterial(ShaderEffect* effect)
{
    return effect != nullptr && effect->kind == SHADER_EFFECT_KIND_MATERIAL
               ? dynamic_cast<ShaderEffectModelSurfaceMaterial*>(effect)
               : nullptr;
}

ShaderEffect* FindEffect(ModelSurfaceMaterial* material, bool skinned, bool lit)
{
    ShaderEffectSurface surface;
    ModelShaderEffects_DescribeMaterial(material, &surface);
    return ShaderEffectManager::Get()->FindMaterialEffect(&surface, skinned, lit);
}

// The vertex input mask of the effect's shader, or 0 when there is no effect or no shader.
uint32_t EffectFormat(const ShaderEffect* effect)
{
    return effect != nullptr && effect->shader != nullptr ? (uint32_t)effect->shader->vertex_input_mask : 0;
}

void BindEffect(ShaderEffect* effect)
{
    if (effect != nullptr)
    {
        effect->Bind();
    }
}

void BindTextures(ShaderEffect* effect, const ModelSurfaceMaterial* material)
{
    if (effect == nullptr)
    {
        return;
    }
    ShaderEffectSurface surface;
    ModelShaderEffects_DescribeMaterial(material, &surface);
    effect->BindTextures(&surface);
}

void SetObjectUniforms(ShaderEffect* effect, const ModelDrawItem* item)
{
    if (effect == nullptr)
    {
        return;
    }
    ShaderEffectLighting lighting;
    ShaderEffectLight lights[8];
    ShaderEffectDrawItem described;
    ModelShaderEffects_DescribeItem(item, &lighting, lights, &described);
    effect->SetObjectUniforms(&described);
}

void Render(ShaderEffect* effect, const ModelDrawItem* item)
{
    ShaderEffectModelSurfaceMaterial* material = AsMaterial(effect);
    if (material == nullptr || item == nullptr)
    {
        return;
    }
    // described points at lighting and lights, so the three must live until DrawSurface has
    // returned.
    ShaderEffectLighting lighting;
    ShaderEffectLight lights[8];
    ShaderEffectDrawItem described;
    ModelShaderEffects_DescribeItem(item, &lighting, lights, &described);
    material->DrawSurface(&described);
}

void SetFrameUniforms(ShaderEffect* effect)
{
    if (effect != nullptr)
    {
        effect->SetFrameUniforms();
    }
}

const ModelServices kModelServices = {&FindEffect, &EffectFormat};
} // namespace

// Clears the surface first, so a null material gives an empty description instead of old values.
void ModelShaderEffects_DescribeMaterial(const ModelSurfaceMaterial* material, ShaderEffectSurface* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    *surface = ShaderEffectSurface{};
    if (material == nullptr)
    {
        return;
    }
    // Starts at 1, so textures[0] keeps its cleared value.
    for (int slot = 1; slot < ModelSurfaceMaterial::TEXTURE_SLOT_COUNT; ++slot)
    {
        surface->textures[slot] = material->slots[slot].bitmap;
    }
    // Tags are not copied: the registry asks through hasTag and passes owner back. The material
    // must therefore outlive the description.
    surface->hasTag = MaterialHasTag;
    surface->owner = material;
}

// Fills out for one draw. The caller supplies lighting and lights because out may point at them
// afterwards, so they must last as long as out is used. A null item leaves out and lighting
// cleared.
void ModelShaderEffects_DescribeItem(const ModelDrawItem* item, ShaderEffectLighting* lighting,
                                     ShaderEffectLight lights[8], ShaderEffectDrawItem* out)
{
    if (out == nullptr || lighting == nullptr || lights == nullptr)
    {
        return;
    }
    *out = ShaderEffectDrawItem{};
    *lighting = ShaderEffectLighting{};
    if (item == nullptr)
    {
        return;
    }
    out->worldTransform = item->worldTransform;
    const float color[4] = {item->color.r, item->color.g, item->color.b, item->color.a};
    const float glow[4] = {item->secondColor.r, item->secondColor.g, item->secondColor.b,
                           item->secondColor.a};
    memcpy(out->materialColor, color, sizeof(color));
    memcpy(out->glowColor, glow, sizeof(glow));
    if (item->lightSetup != nullptr)
    {
        const ModelInstanceLightSetup& setup = *item->lightSetup;
        // The lit shader multiplies the texture by the light, so the colour multiplier tints through it.
        const Color& tint = setup.colorMultiplier;
        lighting->ambient[0] = setup.baseColor.r * tint.r;
        lighting->ambient[1] = setup.baseColor.g * tint.g;
        lighting->ambient[2] = setup.baseColor.b * tint.b;
        // The tint changes red, green and blue only; alpha passes through, here and for the
        // lights.
        lighting->ambient[3] = setup.baseColor.a;
        // The stage hands point lights only: position, radius and colour.
        const int count = setup.lightCount < 0 ? 0 : setup.lightCount > 8 ? 8 : setup.lightCount;
        for (int i = 0; i < count; ++i)
        {
            memcpy(lights[i].position, &setup.lights[i][0], 4 * sizeof(float));
            memcpy(lights[i].color, &setup.lights[i][4], 4 * sizeof(float));
            lights[i].color[0] *= tint.r;
            lights[i].color[1] *= tint.g;
            lights[i].color[2] *= tint.b;
        }
        lighting->point = lights;
        lighting->pointCount = count;
        // Without a light setup this stays as cleared, which sets an unlit item apart from one
        // with zero lights.
        out->lighting = lighting;
    }
    if (item->pose != nullptr && item->pose->bones.count > 0)
    {
        // Points at the skin member of the first bone, with the size of a whole bone as the
        // stride, so a reader steps over the other members without a copy. The pose must stay in
        // place until the draw is done.
        out->bones = &item->pose->bones[0].skin;
        out->boneCount = item->pose->bones.count;
        out->boneStride = (int32_t)sizeof(SkeletonPoseBone);
    }
    out->vertexBuffer = item->vertexBuffer;
    out->indexBuffer = item->indexBuffer;
}

void ModelShaderEffects_Install()
{
    Model_SetServices(&kModelServices);
    // Starts from the current table and replaces five entries, so that services set by others are
    // kept.
    ModelDrawServices draw = ModelDraw_Services();
    draw.bindEffect = &BindEffect;
    draw.bindTextures = &BindTextures;
    draw.setObjectUniforms = &SetObjectUniforms;
    draw.render = &Render;
    draw.setFrameUniforms = &SetFrameUniforms;
    ModelDraw_SetServices(&draw);
}

void ModelShaderEffects_Uninstall()
{
    // Clears just the entries that Install sets. Callers have to test an entry before using it, as
    // ModelParticleBatcher::Flush does.
    Model_SetServices(nullptr);
    ModelDrawServices draw = ModelDraw_Services();
    draw.bindEffect = nullptr;
    draw.bindTextures = nullptr;
    draw.setObjectUniforms = nullptr;
    draw.render = nullptr;
    draw.setFrameUniforms = nullptr;
    ModelDraw_SetServices(&draw);
}
