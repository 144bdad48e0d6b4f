// The parts of a stage frame that are not plain object draws: the ground with its shadows and highlights,
// the actors, the particle emitters, the dynamic shadow maps and the debug views. Each is asked to update
// once per frame and to render once per pass, and acts only where it concerns it.
#pragma once

#include "cv/Matrix4.h"
#include "cv/Vector3.h"

class StageRenderer;
class SOCamera;
class SOLight;

class RenderableCluster
{
  public:
    explicit RenderableCluster(StageRenderer* owner) : renderer(owner) {}
    virtual ~RenderableCluster() = default;
    RenderableCluster(const RenderableCluster&) = delete;
    RenderableCluster& operator=(const RenderableCluster&) = delete;

    // Pass 1..4.
    virtual void Render(int pass) { (void)pass; }
    // Once per frame, before the passes.
    virtual void Update() {}

    StageRenderer* renderer = nullptr;
};

class RenderableClusterStageGround : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    void Render(int pass) override;
    // The visible lights' glow bitmaps (after the pass-3 queues).
    void DrawLightGlows();

    // Where a light's specular highlight lies: the light mirrored in the ground plane as the camera sees it.
    static Vector3 ComputeHighlightPoint(const Vector3& camera, const Vector3& light);
};

class RenderableClusterStageActors : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    void Update() override;
};

class RenderableClusterStageParticleEmitters : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    void Update() override;
};

class RenderableClusterShadows : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    void Render(int pass) override;

    // The light's projection: near plane 10, far plane its radius.
    static Matrix4 BuildLightProjection(float radius);

  private:
    void RenderLight(SOLight* light);
};

class RenderableClusterDebug : public RenderableCluster
{
  public:
    using RenderableCluster::RenderableCluster;
    void Render(int pass) override;
};
