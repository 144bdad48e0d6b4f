// The stage's render set: the objects the camera sees, the queues into which stage objects put what they
// draw, and the renderable clusters that draw ground, actors, particle emitters, shadows and debug views in
// four passes (1 opaque, 2 and 3 blended over it, 4 without depth test).
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "content/ModelInstance.h"
#include "cv/Vector3.h"
#include "world/RenderQueue.h"
#include "world/StageObject.h"

class RenderableCluster;
class RenderableClusterStageGround;
class SOCamera;
class SOLight;
class Stage;
class StageRenderer;
struct cv_bitmap_t;

// What a stage object's draw operation receives: the render set and the pass being prepared (0 while the
// clusters update before the passes).
struct StageRenderContext
{
    StageRenderer* renderer = nullptr;
    int32_t pass = 0;
};

// What the render set asks of parts that are not built beside it (the ground grid, the particle system and
// its model-particle batcher, the actor layer, the screen manager). Every entry may stay null: the part is
// then skipped.
struct StageRendererHooks
{
    // The ground grid draws itself for the pass with the camera (blocks in pass 1, transparent tiles in 3);
    // unset, the installed StageGroundLighting draws.
    void (*drawGround)(Stage* stage, SOCamera* camera, int pass) = nullptr;
    // The ground blocks the main camera sees, drawn with the shader tag set of a shadow pass.
    void (*drawGroundBlocksWithTags)(Stage* stage, SOCamera* camera, const char* tag) = nullptr;
    // The stage's particle system after the emitters.
    void (*drawParticleSystem)(Stage* stage, StageRenderContext* context) = nullptr;
    // The model-particle batcher: per pass flush, empty keeping storage, release its buffers.
    void (*flushModelParticles)(StageRenderer* renderer, int pass) = nullptr;
    void (*resetModelParticles)(StageRenderer* renderer) = nullptr;
    void (*releaseModelParticles)(StageRenderer* renderer) = nullptr;
    // An actor's entry in the combined models: its renderer as group key and its model instance; false
    // when the actor does not take part.
    bool (*getCombinedModelEntry)(StageObject* actor, const void** rendererKey,
                                  ModelInstance** instance) = nullptr;
    // Actor facts of the debug views.
    Vector3 (*getActorVelocity)(StageObject* actor) = nullptr;
    void (*drawActorCollider)(StageObject* actor) = nullptr;
    void (*drawMarkerCollider)(StageObject* marker) = nullptr;
    // A visible actor drawn for a shadow pass (tag "SHADOW_GENERATION" or "SHADOW_TEST"); lightViewProjection
    // is null while generating.
    void (*drawActorWithShadowTag)(StageObject* actor, const char* tag,
                                   const Matrix4* lightViewProjection) = nullptr;
    // The screen manager's 2D drawing depth after the stage.
    void (*restoreDefaultDrawDepth)() = nullptr;
};
// Null restores the empty table.
void StageRenderer_SetHooks(const StageRendererHooks* hooks);
const StageRendererHooks& StageRenderer_GetHooks();
// What the program fills restoreDefaultDrawDepth with: the shader effects' default 2D depth.
void StageRenderer_RestoreEngineDrawDepth();

class StageRenderer
{
  public:
    static constexpr int kBillboardCapacity = 256;
    static constexpr int kTextCapacity = 128;
    static constexpr int kDecalLayers = 3;

    explicit StageRenderer(Stage* stage);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // The stage's object update: collects, wakes the visible actors and updates their visuals.
    void UpdateVisibleObjects(float timeDelta);
    // Collects the visible objects and wakes the visible actors (right before Render).
    void CollectVisibleObjects();
    // The next draw collects the set first (the display changed while the stage's update may not run).
    void MarkRenderSetDirty() { renderSetDirty = true; }
    void Render();

    // High above the ground (z < -110), at ground level (z >= -10), else the middle.
    RenderQueue* GetRenderQueueForHeight(float z);
    // Empties everything and frees the batch and batcher storage.
    void ClearRenderQueues();
    // Empties everything keeping the storage.
    void ResetRenderQueues();
    // The stage is freed: combined models and batcher buffers go, queues are cleared.
    void ReleaseResources();
    void BuildCombinedModels();
    void AddToCombinedModels(StageObject* actor);
    void RemoveFromCombinedModels(StageObject* actor);

    // Appended after the five own clusters (the renderer deletes it).
    void AddCluster(RenderableCluster* cluster);

    void BeginPass(int pass);
    void EndPass(int pass);

    // A ground decal's queue by its layer; null outside 0..2.
    RenderQueue* GetDecalQueue(int layer)
    {
        return layer >= 0 && layer < kDecalLayers ? &decalQueues[layer] : nullptr;
    }
    RenderQueue* GetShadowQueue() { return &shadowQueue; }
    RenderQueue* GetGroundQueue() { return &groundQueue; }
    RenderQueue* GetMidQueue() { return &midQueue; }
    RenderQueue* GetHighQueue() { return &highQueue; }
    BillboardItemBuffer* GetBillboardItems() { return &billboardItems; }
    TextItemBuffer* GetTextItems() { return &textItems; }
    ModelBatchQueue* GetModelBatches() { return &modelBatches; }
    CombinedModelList* GetCombinedModels() { return &combinedModels; }
    Stage* GetStage() const { return stage; }
    SOCamera* GetCamera() const { return camera; }
    void SetCamera(SOCamera* value) { camera = value; }
    const Array<StageObject*>& GetVisibleObjects(uint32_t kind) const { return visibleObjects[kind]; }
    int GetNumberOfClusters() const { return clusters.Count(); }
    RenderableCluster* GetCluster(int index) const { return clusters[index]; }
    RenderableClusterStageGround* GetGroundCluster() const { return groundCluster; }
    cv_bitmap_t* GetSharedShadowDepthBuffer() const { return sharedShadowDepthBuffer; }
    void SetSharedShadowDepthBuffer(cv_bitmap_t* bitmap) { sharedShadowDepthBuffer = bitmap; }
    // Collection and draw times of the last drawn frame (engine milliseconds).
    uint32_t GetCollectionTime() const { return collectionTime; }
    uint32_t GetDrawTime() const { return drawTime; }
    // What each object's draw gets during the current frame.
    StageRenderContext* GetContext() { return &context; }

  private:
    bool renderSetDirty = false;
    void QueryVisibleObjects();
    void WakeVisibleActors();

    Array<RenderableCluster*> clusters;
    Stage* stage = nullptr;
    SOCamera* camera = nullptr;
    RenderQueue shadowQueue;
    RenderQueue groundQueue;
    RenderQueue midQueue;
    RenderQueue highQueue;
    ModelBatchQueue modelBatches;
    RenderQueue decalQueues[kDecalLayers];
    CombinedModelList combinedModels;
    BillboardItemBuffer billboardItems{kBillboardCapacity};
    Array<StageObject*> visibleObjects[SO_KIND_COUNT];
    TextItemBuffer textItems{kTextCapacity};
    cv_bitmap_t* sharedShadowDepthBuffer = nullptr;
    RenderableClusterStageGround* groundCluster = nullptr;
    StageRenderContext context;
    uint32_t collectionTime = 0;
    uint32_t drawTime = 0;
};

// The blob-shadow queue of the render set drawing the context; null without one. The actor renderers' ground
// queue lookup answers this.
RenderQueue* StageRenderer_GetShadowQueue(StageRenderContext* context);

// The engine setting's value, or its default while the framework has not declared the settings.
bool StageRenderer_IsSettingOn(int setting, bool defaultValue);
