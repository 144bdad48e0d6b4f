// What the stage keeps for drawing and for its baked lighting: its render set, the obstacle dirty box, and
// the ground grid's lighting and bake operations that the stage drives (installed by the ground grid; the
// defaults do nothing, so a stage without a grid draws and relights nothing of its ground).
#pragma once

#include "cv/Color.h"
#include "cv/Vector3.h"

class SOCamera;
class SOLight;
class Stage;
class StageObject;
class StageRenderer;

class StageGroundLighting
{
  public:
    virtual ~StageGroundLighting() = default;

    // The grid's ground draw for a render pass (blocks in 1, transparent tiles in 3). Without a grid there is
    // no baked ground texture: the visible ground decals go into the decal-layer queues in pass 3 instead.
    virtual void Draw(Stage* stage, SOCamera* camera, int pass);
    // Draws the not yet baked ground decals into the ground texture.
    virtual void BakeDecals(Stage*) {}
    virtual void SetAmbientColor(Stage*, const Color&) {}
    virtual void ApplyLight(Stage*, SOLight*) {}
    virtual bool IsPartialRelightOpen(Stage*) { return false; }
    virtual void BeginPartialRelight(Stage*) {}
    virtual void ExpandDirtyRectByLight(Stage*, SOLight*) {}
    virtual void ExpandDirtyRectByBounds(Stage*, const Vector3&, const Vector3&) {}
    // How far from under the light its light reaches on the ground.
    virtual float GetLightGroundReach(Stage*, SOLight* light);
    virtual void FillDirtyRectWithAmbient(Stage*, const Color&) {}
    // World centre and size of the dirty rectangle.
    virtual void GetDirtyRect(Stage*, float* centreX, float* centreY, float* width, float* height)
    {
        *centreX = *centreY = *width = *height = 0.0f;
    }
    virtual void MarkDirtyRectBlocks(Stage*) {}
    virtual void EndPartialRelight(Stage*) {}
};
StageGroundLighting* GetStageGroundLighting();
// Null restores the default.
void SetStageGroundLighting(StageGroundLighting* lighting);

// The actor and editor facts the relighting needs (installed by the actor layer and the stage editor).
struct StageRelightHooks
{
    void (*markActorLightingDirty)(StageObject* actor) = nullptr;
    // The stage editor relights the actor itself (shadows of a shadow-casting light); added once.
    void (*addEditorActorToRelight)(StageObject* actor) = nullptr;
};
void Stage_SetRelightHooks(const StageRelightHooks* hooks);
const StageRelightHooks& Stage_GetRelightHooks();

// A member of every stage.
class StageDrawingState
{
  public:
    StageDrawingState() = default;
    ~StageDrawingState();
    StageDrawingState(const StageDrawingState&) = delete;
    StageDrawingState& operator=(const StageDrawingState&) = delete;

    // Made on first use, deleted with the stage.
    StageRenderer* GetRenderer(Stage* stage);
    StageRenderer* PeekRenderer() const { return renderer; }

    // Obstacles changed before play, turned into a partial relight by the next object update.
    bool dirtyBoxValid = false;
    Vector3 dirtyBoxMin;
    Vector3 dirtyBoxMax;

  private:
    StageRenderer* renderer = nullptr;
};
