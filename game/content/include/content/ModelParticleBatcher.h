// Model particles drawn in bulk: the already transformed vertices of every model particle's surfaces are
// copied into shared dynamic buffers grouped by material, shader effect, blend mode and a 1024-unit cell,
// and each group draws with one call per batch in its material's pass.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "content/ModelInstance.h"

struct cv_vertex_buffer_t;
struct cv_index_buffer_t;

// The buffer calls of the batcher; by default the graphics layer's. Tests may record them (null restores).
struct ModelParticleBatcherGpu
{
    cv_vertex_buffer_t* (*createVertexBuffer)(int vertices);
    cv_index_buffer_t* (*createIndexBuffer)(int indices);
    bool (*lockVertexBuffer)(cv_vertex_buffer_t* buffer);
    bool (*lockIndexBuffer)(cv_index_buffer_t* buffer);
    void (*unlockVertexBuffer)(cv_vertex_buffer_t* buffer);
    void (*unlockIndexBuffer)(cv_index_buffer_t* buffer);
    void (*destroyVertexBuffer)(cv_vertex_buffer_t* buffer);
    void (*destroyIndexBuffer)(cv_index_buffer_t* buffer);
    void (*setBlendMode)(int mode);
    void (*draw)(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int indexCount);
};
void ModelParticleBatcher_SetGpu(const ModelParticleBatcherGpu* gpu);

class ModelParticleBatcher
{
  public:
    static constexpr int kBatchVertices = 1024;
    static constexpr int kBatchIndices = 2560;

    struct Batch
    {
        bool locked = false;
        cv_vertex_buffer_t* vertexBuffer = nullptr;
        cv_index_buffer_t* indexBuffer = nullptr;
        int32_t usedVertices = 0;
        int32_t usedIndices = 0;
    };
    struct Group
    {
        ShaderEffect* effect = nullptr;
        ModelSurfaceMaterial material;
        int32_t blendMode = 0;
        float boxMin[3] = {0, 0, 0};
        float boxMax[3] = {0, 0, 0};
        Array<Batch> batches;
    };

    ModelParticleBatcher() = default;
    ~ModelParticleBatcher() { ReleaseBuffers(); }
    ModelParticleBatcher(const ModelParticleBatcher&) = delete;
    ModelParticleBatcher& operator=(const ModelParticleBatcher&) = delete;

    void Add(ModelInstance* instance, int blendMode);
    void Flush(int pass);
    void Reset();
    void ReleaseBuffers();

    Group* GetGroup(const ModelSurfaceMaterial* material, ShaderEffect* effect, int blendMode,
                    const float* at);
    // Null when the surface can never fit a batch or the buffers cannot be made.
    Batch* FindBatch(Group* group, int vertices, int indices);

    int GetNumberOfGroups() const { return groups.Count(); }
    Group* GetGroupAt(int index) const { return groups[index]; }

  private:
    Array<Group*> groups;
};
