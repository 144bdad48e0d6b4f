// The model particle batcher: groups by material, effect, blend mode and cell; batches of shared buffers.
#include "content/ModelParticleBatcher.h"

#include <cmath>
#include <cstring>

#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"
#include "cv/UnsetHook.h"

namespace
{
// Collects the surfaces of many model instances into shared vertex and index buffers, so that they
// can be drawn in few calls. Add picks a group by effect, blend mode, material and position, then
// appends the surface to a batch of that group and leaves its buffers locked. Flush unlocks and
// draws the groups of one pass, and Reset empties the batches while keeping their buffers for
// reuse. GPU calls go through the g_gpu table, which can be replaced.
cv_vertex_buffer_t* DefaultCreateVertexBuffer(int vertices)
{
    const cv_vertex_format_t format = {7};
    return CV_Graphics_CreateVertexBuffer(&format, nullptr, vertices, 1);
}

cv_index_buffer_t* DefaultCreateIndexBuffer(int indices)
{
    return CV_Graphics_CreateIndexBuffer(nullptr, indices, 1);
}

void DefaultDraw(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int indexCount)
{
    CV_Graphics_DrawVertexBufferRange(vertices, indices, 0, &indexCount);
}

// Filled by position, so the order has to follow the fields of ModelParticleBatcherGpu.
const ModelParticleBatcherGpu kDefaultGpu = {&DefaultCreateVertexBuffer, &DefaultCreateIndexBuffer,
                                             &CVI_LockVertexBuffer,      &CVI_LockIndexBuffer,
                                             &CVI_UnlockVertexBuffer,    &CVI_UnlockIndexBuffer,
                                             &CVI_DestroyVertexBuffer,   &CVI_DestroyIndexBuffer,
                                             &CV_Graphics_SetBlendMode,  &DefaultDraw};
ModelParticleBatcherGpu g_gpu = kDefaultGpu;

// Nearest multiple of 1024, halves away from zero.
float CellCentre(float c)
{
    return roundf(c / 1024.0f) * 1024.0f;
}
} // namespace

// Copies the table, so the caller's may go away afterwards; null brings the defaults back. Buffers
// are destroyed through the table in force at that time, so switch only while no batch holds
// buffers.
void ModelParticleBatcher_SetGpu(const ModelParticleBatcherGpu* gpu)
{
    g_gpu = gpu ? *gpu : kDefaultGpu;
}

// Returns the first group that matches and whose box holds the point, or makes a new one around
// it. An x of 700 rounds to the centre 1024 and gives a box from 512 to 1536. Both borders count
// as inside, so a point at 512 fits two neighbouring cells and goes to whichever group was made
// first.
ModelParticleBatcher::Group* ModelParticleBatcher::GetGroup(const ModelSurfaceMaterial* material,
                                                            ShaderEffect* effect, int blendMode,
                                                            const float* at)
{
    for (Group* g : groups)
    {
        if (g->blendMode != blendMode || g->effect != effect ||
            !BatchMaterial::Equals(&g->material, material))
        {
            continue;
        }
        bool inside = true;
        for (int i = 0; i < 3; ++i)
        {
            inside = inside && at[i] >= g->boxMin[i] && at[i] <= g->boxMax[i];
        }
        if (inside)
        {
            return g;
        }
    }
    Group* g = new Group();
    g->effect = effect;
    g->material = *material;
    g->blendMode = blendMode;
    for (int i = 0; i < 3; ++i)
    {
        float c = CellCentre(at[i]);
        g->boxMin[i] = c - 512;
        g->boxMax[i] = c + 512;
    }
    groups.Add(g);
    return g;
}

// Finds room for a whole surface, since one is never split over batches. The comparison is strict,
// so a batch always keeps at least one vertex and one index free. Null means the surface is too
// large for an empty batch or a buffer could not be made.
ModelParticleBatcher::Batch* ModelParticleBatcher::FindBatch(Group* group, int vertices, int indices)
{
    for (Batch& b : group->batches)
    {
        if (vertices < kBatchVertices - b.usedVertices && indices < kBatchIndices - b.usedIndices)
        {
            return &b;
        }
    }
    if (vertices > kBatchVertices - 1 || indices > 2047)
    {
        return nullptr;
    }
    Batch b;
    b.vertexBuffer = g_gpu.createVertexBuffer(kBatchVertices);
    b.indexBuffer = g_gpu.createIndexBuffer(kBatchIndices);
    if (b.vertexBuffer == nullptr || b.indexBuffer == nullptr)
    {
        // Either buffer may have been made without the other, so each is given back on its own.
        if (b.vertexBuffer)
        {
            g_gpu.destroyVertexBuffer(b.vertexBuffer);
        }
        if (b.indexBuffer)
        {
            g_gpu.destroyIndexBuffer(b.indexBuffer);
        }
        return nullptr;
    }
    group->batches.Add(b);
    // Points at the list's own entry, not at the local b, so that the caller's changes to the
    // counts last.
    return &group->batches[group->batches.Count() - 1];
}

void ModelParticleBatcher::Add(ModelInstance* instance, int blendMode)
{
    if (instance == nullptr || instance->model == nullptr)
    {
        return;
    }
    const Matrix4& t = instance->transform;
    // The translation of the transform. It only chooses the cell; the vertices are copied below as
    // they stand in vertexCopy.
    const float at[3] = {t.m[3], t.m[7], t.m[11]};
    for (int s = 0; s < instance->surfaces.Count(); ++s)
    {
        ModelInstanceSurface& item = instance->surfaces[s];
        ModelSurface* surface = item.surface;
        // A material set on the instance's surface goes before the one of the model's surface.
        ModelSurfaceMaterial* material =
            item.material ? item.material : (surface ? surface->material : nullptr);
        if (surface == nullptr || material == nullptr || item.vertexCopy == nullptr ||
            surface->indices == nullptr)
        {
            continue;
        }
        ShaderEffect* effect = FindMaterialShaderEffect(material, false, false);
        Group* group = GetGroup(material, effect, blendMode, at);
        Batch* batch = FindBatch(group, surface->vertexCount, surface->indexCount);
        if (batch == nullptr)
        {
            continue;
        }
        if (!batch->locked)
        {
            if (!g_gpu.lockVertexBuffer(batch->vertexBuffer))
            {
                continue;
            }
            if (!g_gpu.lockIndexBuffer(batch->indexBuffer))
            {
                // Both buffers are locked or neither is, because a single flag stands for the two.
                g_gpu.unlockVertexBuffer(batch->vertexBuffer);
                continue;
            }
            batch->locked = true;
        }
        memcpy(batch->vertexBuffer->data + (size_t)batch->usedVertices * 24, item.vertexCopy,
               (size_t)surface->vertexCount * 24);
        uint16_t* out = (uint16_t*)batch->indexBuffer->data + batch->usedIndices;
        for (int i = 0; i < surface->indexCount; ++i)
        {
            // The indices count from the surface's first vertex, so they are shifted by what the
            // batch already holds: after 4 vertices, index 2 becomes 6.
            out[i] = (uint16_t)(surface->indices[i] + batch->usedVertices);
        }
        batch->usedVertices += surface->vertexCount;
        batch->usedIndices += surface->indexCount;
    }
}

void ModelParticleBatcher::Flush(int pass)
{
    const ModelDrawServices& services = ModelDraw_Services();
    for (Group* g : groups)
    {
        if (CV_HookSet(services.bindEffect, "ModelDrawServices.bindEffect"))
        {
            services.bindEffect(g->effect);
        }
        // Groups of other passes keep their data and their locks until their own pass is flushed.
        if (g->material.pass != pass)
        {
            continue;
        }
        g_gpu.setBlendMode(g->blendMode);
        if (CV_HookSet(services.bindTextures, "ModelDrawServices.bindTextures"))
        {
            services.bindTextures(g->effect, &g->material);
        }
        for (Batch& b : g->batches)
        {
            // Unlocked before the draw, and also when nothing was added since the last lock.
            if (b.locked)
            {
                g_gpu.unlockVertexBuffer(b.vertexBuffer);
                g_gpu.unlockIndexBuffer(b.indexBuffer);
                b.locked = false;
            }
            if (b.usedIndices > 0)
            {
                g_gpu.draw(b.vertexBuffer, b.indexBuffer, b.usedIndices);
            }
        }
    }
}

// Starts the batches over without freeing anything. Call it after the last pass has been flushed,
// as what was not drawn by then is lost. A batch that is still locked stays so, and the next Add
// writes from its start.
void ModelParticleBatcher::Reset()
{
    for (Group* g : groups)
    {
        for (Batch& b : g->batches)
        {
            b.usedVertices = 0;
            b.usedIndices = 0;
        }
    }
}

void ModelParticleBatcher::ReleaseBuffers()
{
    for (Group* g : groups)
    {
        for (Batch& b : g->batches)
        {
            // A batch that was filled but not flushed is still locked and has to be unlocked
            // before it is destroyed.
            if (b.locked)
            {
                g_gpu.unlockVertexBuffer(b.vertexBuffer);
                g_gpu.unlockIndexBuffer(b.indexBuffer);
            }
            g_gpu.destroyVertexBuffer(b.vertexBuffer);
            g_gpu.destroyIndexBuffer(b.indexBuffer);
        }
        delete g;
    }
    // The groups are deleted, so their pointers must leave the list; a later Add builds new ones.
    groups.count = 0;
}
