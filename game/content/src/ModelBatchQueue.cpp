// The per-frame queue of model instance surfaces, filed by pass and by effect and material.
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/UnsetHook.h"

namespace
{
// Word order does not matter: equal counts plus every word of a being found in b mean the same
// set, as long as neither list repeats a word. {X, Y} matches {Y, X}, while {X} against {X, Y}
// already stops at the count.
bool SameTags(const MaterialTags& a, const MaterialTags& b)
{
    if (a.Count() != b.Count())
    {
        return false;
    }
    for (const String& word : a.words)
    {
        if (!b.Has(word.CStr()))
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Compares content, not addresses, so two separate materials with the same words and the same
// bitmap pointer in every slot can share a batch. A null on either side never matches, not even
// another null.
bool BatchMaterial::Equals(const ModelSurfaceMaterial* a, const ModelSurfaceMaterial* b)
{
    if (b == nullptr || a == nullptr)
    {
        return false;
    }
    if (!SameTags(a->tags, b->tags))
    {
        return false;
    }
    for (int i = 0; i < ModelSurfaceMaterial::TEXTURE_SLOT_COUNT; ++i)
    {
        if (a->slots[i].bitmap != b->slots[i].bitmap)
        {
            return false;
        }
    }
    return true;
}

ModelBatchQueue::~ModelBatchQueue()
{
    for (Array<ModelBatch*>& list : passes)
    {
        for (ModelBatch* batch : list)
        {
            delete batch;
        }
        list.Free();
    }
}

// Keeps the batches and drops only their surface pointers, so the next fill finds its effect and
// material pairs again without allocating. The pointers lead into the instances' own surface
// arrays, so they must be cleared before those arrays change or go away.
void ModelBatchQueue::Clear()
{
    for (Array<ModelBatch*>& list : passes)
    {
        for (ModelBatch* batch : list)
        {
            batch->surfaces.Empty();
        }
    }
}

// Searches the pass's list in order and appends on a miss, so batches draw in the order in which
// their pairs first appeared. The queue keeps ownership of the returned batch.
ModelBatch* ModelBatchQueue::FindOrCreateBatch(int pass, const ModelSurfaceMaterial* material,
                                               ShaderEffect* effect)
{
    if (pass < 0 || pass >= kPassCount || material == nullptr)
    {
        return nullptr;
    }
    Array<ModelBatch*>& list = passes[pass];
    for (ModelBatch* batch : list)
    {
        if (batch->effect == effect && BatchMaterial::Equals(material, &batch->material))
        {
            return batch;
        }
    }
    ModelBatch* batch = new ModelBatch();
    batch->effect = effect;
    // The batch holds its own copy, so later comparisons and DrawPass do not need the caller's
    // material pointer.
    batch->material = *material;
    list.Add(batch);
    return batch;
}

void ModelBatchQueue::AddModelInstance(ModelInstance* instance)
{
    if (instance == nullptr)
    {
        return;
    }
    for (ModelInstanceSurface& s : instance->surfaces)
    {
        // Passes outside 0..4 or surfaces without material have no list to go to.
        ModelBatch* batch = FindOrCreateBatch(s.pass, s.material, s.effect);
        if (batch != nullptr)
        {
            batch->AddSurface(&s);
        }
    }
}

void ModelBatchQueue::DrawPass(int pass)
{
    if (pass < 0 || pass >= kPassCount)
    {
        return;
    }
    const ModelDrawServices& services = ModelDraw_Services();
    for (ModelBatch* batch : passes[pass])
    {
        // Batches emptied by Clear stay in the list; skipping them here avoids binding an effect
        // for nothing.
        if (batch->surfaces.Count() == 0)
        {
            continue;
        }
        if (CV_HookSet(services.bindEffect, "ModelDrawServices.bindEffect"))
        {
            services.bindEffect(batch->effect);
        }
        if (CV_HookSet(services.bindTextures, "ModelDrawServices.bindTextures"))
        {
            services.bindTextures(batch->effect, &batch->material);
        }
        CV_Graphics_SetBlendMode(batch->material.blendMode);
        const uint32_t wanted = GetShaderEffectVertexFormat(batch->effect);
        for (ModelInstanceSurface* s : batch->surfaces)
        {
            // A buffer laid out for another vertex format cannot feed this effect, so the surface
            // is left out. A wanted value of 0 means no format is known, and then any buffer is
            // accepted.
            if (s->vertexBuffer == nullptr || (wanted != 0 && s->vertexBuffer->format != wanted))
            {
                continue;
            }
            if (CV_HookSet(services.setObjectUniforms, "ModelDrawServices.setObjectUniforms"))
            {
                services.setObjectUniforms(batch->effect, s);
            }
            if (CV_HookSet(services.render, "ModelDrawServices.render"))
            {
                services.render(batch->effect, s);
            }
        }
    }
}
