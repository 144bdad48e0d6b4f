// Renderers that draw actors as 3D models through their model instance: "Model" for rigid models,
// "CollectibleModel" lighting collectibles full-bright, and "ModelSkinned" for skeletons posed by the
// animation controllers.
#pragma once

#include "actors/render/ActorRenderer.h"
#include "cv/Matrix4.h"

class ActorRendererModel : public ActorRenderer
{
  public:
    explicit ActorRendererModel(const char* name, int32_t kind = ACTOR_RENDERER_KIND_MODEL)
        : ActorRenderer(name, kind)
    {
    }

    float GetBoundingRadius(const SOActor* actor) const override;
    Vector3 GetBoundingExtents(const SOActor* actor) const override;
    Vector3 GetBoundingCenter(const SOActor* actor) const override;
    void Draw(SOActor* actor, StageRenderContext* pass) override;
    void UpdateModelTransform(SOActor* actor) override;
    void UpdateLighting(SOActor* actor) override;
    void UpdatePose(SOActor* actor) override;
    void AttachActor(SOActor* actor) override;
    void DetachActor(SOActor* actor) override;
    bool HasModel() const override { return true; }
    void DrawPreview(ActorType* type, bool drawCollider, float previewSize) override;

    // The instance matrix: the world matrix, scaled in model space unless the render scale is 1.
    static Matrix4 ComputeInstanceMatrix(const Matrix4& world, float renderScale);
    // The preview's world transform for a model box and preview size.
    static Matrix4 ComputePreviewTransform(const float* boxMin, const float* boxMax, float previewSize);

  protected:
    // Ambient colour of the stage and the lights that reach the actor; false when the actor gathers none.
    static bool BeginStageLighting(SOActor* actor);
    static void GatherLights(SOActor* actor);
    void BindModel(SOActor* actor, bool asStatic);
};

class ActorRendererCollectibleModel : public ActorRendererModel
{
  public:
    using ActorRendererModel::ActorRendererModel;
    void UpdateLighting(SOActor* actor) override;
};

// One per-bone shadow sprite of a skinned actor.
struct ActorBoneShadow
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    float alpha = 0.0f;
};

class ActorRendererModelSkinned : public ActorRendererModel
{
  public:
    explicit ActorRendererModelSkinned(const char* name)
        : ActorRendererModel(name, ACTOR_RENDERER_KIND_SKINNED_MODEL)
    {
    }

    float GetBoundingRadius(const SOActor* actor) const override;
    Vector3 GetBoundingExtents(const SOActor* actor) const override;
    Vector3 GetBoundingCenter(const SOActor* actor) const override;
    void Update(SOActor* actor, float dt) override;
    void DrawShadow(SOActor* actor, StageRenderContext* pass) override;
    void Draw(SOActor* actor, StageRenderContext* pass) override;
    void UpdateLighting(SOActor* actor) override;
    void UpdatePose(SOActor* actor) override;
    void AttachActor(SOActor* actor) override;
    bool HasModel() const override { return false; }
    bool IsDeathFinished(SOActor* actor) override;

    // The animation layers into the pose, from the highest fully blended full-body layer up.
    static void ApplyAnimationLayers(SOActor* actor);
    // The layers into the pose and the instance onto the world matrix; false without a posed skeleton.
    static bool PoseModel(SOActor* actor);
    // The shadow of one bone at world height z over ground height g; false when none is drawn.
    static bool ComputeBoneShadow(const SOActor* actor, float boneX, float boneY, float boneZ, float ground,
                                  ActorBoneShadow* shadow);
};
