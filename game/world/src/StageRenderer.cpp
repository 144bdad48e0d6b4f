// The stage's render set: visibility, the per-frame queues and the four passes over the clusters.
#include "world/StageRenderer.h"

#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/KeyValue.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderTable.h"
#include "cv/UnsetHook.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/Camera.h"
#include "world/RenderableCluster.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// StageRenderer_SetHooks(nullptr) copies this into s_hooks, so clearing the hooks takes the same
// path as installing them.
const StageRendererHooks s_emptyHooks;
StageRendererHooks s_hooks;

// Blend-mode order of every queue's buckets.
const int32_t kQueueOrder[6] = {2, 1, 4, 7, 5, 6};

enum
{
    kStateCulling = 1,
    kStateDepthTest = 2,
    kStateDepthWrites = 4,
};

void SetState(int index, int value)
{
    CV_Graphics_SetRenderStateValue(index, value);
}

// Puts shader, text, alpha, colour and blend mode back to neutral. Culling, depth test and depth
// writes are not touched here, so they carry over from one pass to the next until a SetState
// changes them.
void CommonReset()
{
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t align = 0;
    CV_Graphics_SetShader(nullptr);
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

// The offset is set before the projection matrix is read, so that the pushed matrix can take it
// into account. A push needs one matching PopCameraProjection on the same camera, which also puts
// the offset back to 0.
void PushCameraProjection(SOCamera* camera, float offset)
{
    camera->SetDepthOffset(offset);
    HighLevelRenderer::PushProjectionTransform(&camera->GetProjectionMatrix());
}

void PopCameraProjection(SOCamera* camera)
{
    HighLevelRenderer::PopProjectionTransform();
    camera->SetDepthOffset(0.0f);
}
} // namespace

// The table is copied, so the caller's struct need not outlive the call. Code that uses a hook
// tests it with CV_HookSet first, since a table may be only partly filled.
void StageRenderer_SetHooks(const StageRendererHooks* hooks)
{
    s_hooks = hooks != nullptr ? *hooks : s_emptyHooks;
}

const StageRendererHooks& StageRenderer_GetHooks()
{
    return s_hooks;
}

void StageRenderer_RestoreEngineDrawDepth()
{
    if (CV_HookSet(ShaderEffect_Hooks().setDefaultDrawDepth, "ShaderEffectHooks.setDefaultDrawDepth"))
    {
        ShaderEffect_Hooks().setDefaultDrawDepth();
    }
}

RenderQueue* StageRenderer_GetShadowQueue(StageRenderContext* context)
{
    return context != nullptr && context->renderer != nullptr ? context->renderer->GetShadowQueue() : nullptr;
}

// A setting that exists wins over defaultValue, even when it is off; the default counts only when
// the core has no such setting.
bool StageRenderer_IsSettingOn(int setting, bool defaultValue)
{
    EmberlineCore& core = GetEmberlineCore();
    if (core.GetSetting(setting) == nullptr)
    {
        return defaultValue;
    }
    return core.GetSettingBool(setting);
}

StageRenderer::StageRenderer(Stage* owner) : stage(owner)
{
    RenderQueue* queues[] = {&shadowQueue,    &groundQueue,    &midQueue,      &highQueue,
                             &decalQueues[0], &decalQueues[1], &decalQueues[2]};
    for (RenderQueue* queue : queues)
    {
        queue->SetOrder(kQueueOrder, 6);
    }
    for (Array<StageObject*>& list : visibleObjects)
    {
        list.shrinkOnRemove = true;
    }
    context.renderer = this;
    // The cluster list owns what is added to it, and its order is the order in which clusters
    // update and draw within a pass. groundCluster is a second, non-owning pointer, kept because
    // Render calls DrawLightGlows on it directly.
    groundCluster = new RenderableClusterStageGround(this);
    clusters.Add(groundCluster);
    clusters.Add(new RenderableClusterStageActors(this));
    clusters.Add(new RenderableClusterStageParticleEmitters(this));
    clusters.Add(new RenderableClusterShadows(this));
    clusters.Add(new RenderableClusterDebug(this));
}

StageRenderer::~StageRenderer()
{
    for (RenderableCluster* cluster : clusters)
    {
        delete cluster;
    }
    clusters.Free();
    if (sharedShadowDepthBuffer != nullptr)
    {
        CV_Graphics_ReleaseBitmap(sharedShadowDepthBuffer);
        sharedShadowDepthBuffer = nullptr;
    }
    if (CV_HookSet(s_hooks.releaseModelParticles, "StageRendererHooks.releaseModelParticles"))
    {
        s_hooks.releaseModelParticles(this);
    }
}

// Ownership passes to the renderer: the destructor deletes the cluster. It runs after those added
// before it.
void StageRenderer::AddCluster(RenderableCluster* cluster)
{
    if (cluster != nullptr)
    {
        clusters.Add(cluster);
    }
}

// Refills visibleObjects from the camera's frustum. The lists are emptied before the early return,
// so a stage without a database or a renderer without a camera ends up with nothing visible
// instead of last frame's pointers.
void StageRenderer::QueryVisibleObjects()
{
    for (Array<StageObject*>& list : visibleObjects)
    {
        list.Empty();
    }
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    if (database == nullptr || camera == nullptr)
    {
        return;
    }
    SpatialQuery query;
    // The second mask differs from the first by one cleared bit, bit 3 (value 8), so switching
    // actor drawing off keeps that kind out of the result. WakeVisibleActors then finds no actors
    // to wake either.
    query.kindMask = StageRenderer_IsSettingOn(SETTING_DRAW_ACTORS, true) ? 0xFFFFFFu : 0xFFFFF7u;
    query.includeProjectiles = true;
    query.maximumResults = 0;
    query.kindLists = visibleObjects;
    database->QueryFrustum(&query, camera);
}

void StageRenderer::WakeVisibleActors()
{
    StageActorServices* actors = GetStageActorServices();
    for (StageObject* actor : visibleObjects[SO_KIND_ACTOR])
    {
        actors->SetAwake(actor, 1);
    }
}

// The variant for a running stage: after the query it also advances the visuals of what was found
// by timeDelta. CollectVisibleObjects does the same without that step, so a stage being edited or
// paused gets a fresh set while its visuals stand still.
void StageRenderer::UpdateVisibleObjects(float timeDelta)
{
    QueryVisibleObjects();
    WakeVisibleActors();
    for (Array<StageObject*>& list : visibleObjects)
    {
        for (int i = 0; i < list.Count(); ++i)
        {
            list[i]->UpdateVisuals(timeDelta);
        }
    }
}

void StageRenderer::CollectVisibleObjects()
{
    QueryVisibleObjects();
    WakeVisibleActors();
}

// Height grows towards negative z. For example -150 goes to the high queue, -110 and -50 to the
// middle one, and -10, 0 or anything positive to the ground queue.
RenderQueue* StageRenderer::GetRenderQueueForHeight(float z)
{
    if (z < -110.0f)
    {
        return &highQueue;
    }
    if (z >= -10.0f)
    {
        return &groundQueue;
    }
    return &midQueue;
}

// Empties what the last frame queued and runs at the start of a frame's collection. Anything
// queued before this call in the same frame is lost.
void StageRenderer::ResetRenderQueues()
{
    RenderQueue* queues[] = {&shadowQueue,    &groundQueue,    &midQueue,      &highQueue,
                             &decalQueues[0], &decalQueues[1], &decalQueues[2]};
    for (RenderQueue* queue : queues)
    {
        queue->Clear();
    }
    if (CV_HookSet(s_hooks.resetModelParticles, "StageRendererHooks.resetModelParticles"))
    {
        s_hooks.resetModelParticles(this);
    }
    modelBatches.Clear();
    billboardItems.Clear();
    textItems.Clear();
}

// Goes further than the per-frame reset: it deletes the ModelBatch objects themselves and frees
// the pass lists, so that no list keeps a pointer to a deleted batch.
void StageRenderer::ClearRenderQueues()
{
    ResetRenderQueues();
    if (CV_HookSet(s_hooks.releaseModelParticles, "StageRendererHooks.releaseModelParticles"))
    {
        s_hooks.releaseModelParticles(this);
    }
    for (Array<ModelBatch*>& list : modelBatches.passes)
    {
        for (ModelBatch* batch : list)
        {
            delete batch;
        }
        list.Free();
    }
}

// The releaseModelParticles hook runs here and again inside ClearRenderQueues, with
// resetModelParticles between the two, so an installed hook must bear being called when there is
// nothing left to release.
void StageRenderer::ReleaseResources()
{
    combinedModels.Clear();
    if (CV_HookSet(s_hooks.releaseModelParticles, "StageRendererHooks.releaseModelParticles"))
    {
        s_hooks.releaseModelParticles(this);
    }
    ClearRenderQueues();
}

void StageRenderer::BuildCombinedModels()
{
    combinedModels.CompileAll();
}

// Does nothing for an actor for which the hook gives no entry or no instance. The position is the
// world position at the moment of the call, so the actor's transform has to be up to date;
// StartGame refreshes it first.
void StageRenderer::AddToCombinedModels(StageObject* actor)
{
    const void* key = nullptr;
    ModelInstance* instance = nullptr;
    if (actor == nullptr ||
        !CV_HookSet(s_hooks.getCombinedModelEntry, "StageRendererHooks.getCombinedModelEntry") ||
        !s_hooks.getCombinedModelEntry(actor, &key, &instance) || instance == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    const float position[3] = {p.x, p.y, p.z};
    combinedModels.Add(key, instance, position);
}

void StageRenderer::RemoveFromCombinedModels(StageObject* actor)
{
    const void* key = nullptr;
    ModelInstance* instance = nullptr;
    if (actor == nullptr ||
        !CV_HookSet(s_hooks.getCombinedModelEntry, "StageRendererHooks.getCombinedModelEntry") ||
        !s_hooks.getCombinedModelEntry(actor, &key, &instance) || instance == nullptr)
    {
        return;
    }
    // Removal goes by the instance alone, so the hook must still hand out the one that was added
    // for this actor.
    combinedModels.Remove(instance);
}

// Sets the state for one pass: 1 replaces colour and writes depth, 2 and 3 blend and test against
// that depth without writing it, and 4 ignores depth and so covers what came before. Passes 2 and
// 3 push a projection that EndPass pops, so the two calls must be paired and the camera must stay
// the same between them.
void StageRenderer::BeginPass(int pass)
{
    CommonReset();
    switch (pass)
    {
    case 1:
        for (int unit = 0; unit < 4; ++unit)
        {
            CV_Graphics_SetTextureUnitFilter(unit, 3, 3, 3);
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        SetState(kStateCulling, 2);
        SetState(kStateDepthTest, 1);
        SetState(kStateDepthWrites, 1);
        break;
    case 2:
        SetState(kStateCulling, 0);
        if (camera != nullptr)
        {
            PushCameraProjection(camera, 0.01f);
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        SetState(kStateDepthTest, 1);
        SetState(kStateDepthWrites, 0);
        break;
    // Culling is not set for this pass; it keeps the 0 from pass 2 unless something drawn in
    // between changed it.
    case 3:
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        if (camera != nullptr)
        {
            PushCameraProjection(camera, 0.01f);
        }
        SetState(kStateDepthTest, 1);
        SetState(kStateDepthWrites, 0);
        break;
    case 4:
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        CV_Graphics_SetTextureFilter(2);
        SetState(kStateDepthTest, 0);
        SetState(kStateDepthWrites, 0);
        break;
    default:
        break;
    }
}

void StageRenderer::EndPass(int pass)
{
    if ((pass == 2 || pass == 3) && camera != nullptr)
    {
        PopCameraProjection(camera);
    }
    CommonReset();
}

// Draws one frame in two halves: collection (visible set, PrepareDraw, listener, cluster updates),
// then four passes over the same clusters and queues. On the early return nothing is drawn and
// both measured times keep their previous values.
void StageRenderer::Render()
{
    if (!StageRenderer_IsSettingOn(SETTING_RENDERING_ENABLED, true) || camera == nullptr)
    {
        return;
    }
    uint32_t start = CV_Core_GetTime();
    if ((stage != nullptr && stage->editing) || renderSetDirty)
    {
        // The stage's update does not run while editing, nor while a paused stage's display changes.
        renderSetDirty = false;
        CollectVisibleObjects();
    }
    const float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    // Has to come before PrepareDraw, the listener and the cluster updates, because what these put
    // into the queues must last until the passes flush it.
    ResetRenderQueues();
    context.pass = 0;

    // Objects gone back to their pool since the collection leave the lists here.
    for (Array<StageObject*>& list : visibleObjects)
    {
        for (int i = 0; i < list.Count();)
        {
            StageObject* object = list[i];
            if (object->GetSerial() == 0)
            {
                // The last entry fills the gap and i stays put, so the entry moved here is checked
                // next. With A, freed, C the list becomes A, C; order within a list is therefore
                // not kept.
                list[i] = list[list.Count() - 1];
                list.RemoveLast();
                continue;
            }
            object->PrepareDraw();
            ++i;
        }
    }
    if (EmberlineListener* listener = GetEmberlineCore().GetActiveListener())
    {
        listener->OnRenderSetUpdate();
    }
    for (int i = 0; i < clusters.Count(); ++i)
    {
        clusters[i]->Update();
    }
    uint32_t drawStart = CV_Core_GetTime();
    collectionTime = drawStart - start;

    // Read once, so that the combined models get the same counter in all four passes.
    int32_t drawCounter = stage != nullptr ? stage->drawCounter : 0;
    for (int pass = 1; pass <= 4; ++pass)
    {
        context.pass = pass;
        BeginPass(pass);
        for (int i = 0; i < clusters.Count(); ++i)
        {
            clusters[i]->Render(pass);
        }
        modelBatches.DrawPass(pass);
        if (CV_HookSet(s_hooks.flushModelParticles, "StageRendererHooks.flushModelParticles"))
        {
            s_hooks.flushModelParticles(this, pass);
        }
        combinedModels.DrawPass(pass, drawCounter);
        // This pass writes no depth, so the flush order decides what lies on top: decals, ground,
        // billboards, middle, high, text and finally the light glows. Moving a flush changes the
        // layering.
        if (pass == 3)
        {
            for (RenderQueue& queue : decalQueues)
            {
                queue.Flush();
            }
            groundQueue.Flush();
            // Billboards blend over each other without depth writes, so they have to be put in
            // order for the current camera before they are flushed.
            billboardItems.SortByCamera(camera);
            billboardItems.Flush();
            midQueue.Flush();
            highQueue.Flush();
            textItems.Flush();
            groundCluster->DrawLightGlows();
        }
        EndPass(pass);
    }
    context.pass = 0;

    // Leaves depth testing, depth writes and culling off for whatever is drawn after the stage,
    // since CommonReset in EndPass does not change them.
    CV_Graphics_SetTextureFilter(2);
    SetState(kStateDepthTest, 0);
    SetState(kStateDepthWrites, 0);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    SetState(kStateCulling, 0);
    if (CV_HookSet(s_hooks.restoreDefaultDrawDepth, "StageRendererHooks.restoreDefaultDrawDepth"))
    {
        s_hooks.restoreDefaultDrawDepth();
    }
    drawTime = CV_Core_GetTime() - drawStart;
}
