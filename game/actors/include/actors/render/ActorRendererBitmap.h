// Renderers that draw actors as flat bitmaps: sprites lying in the ground plane ("Bitmap"), upright sprites
// facing the camera ("BitmapBillboard") and textured strips along a beam ("Beam").
#pragma once

#include <cstdint>

#include "actors/render/ActorRenderer.h"
#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/Vector3.h"

class Stage;
class StageRenderer;
struct cv_quad_t;

// One piece of a beam: where it starts and ends and the aim it was emitted with.
struct BeamPoint
{
    Vector3 start;
    Vector3 end;
    float unused = 0.0f;
    float heading = 0.0f;
};

// What a beam's brain shows the beam renderer.
class BeamRenderSource
{
  public:
    virtual ~BeamRenderSource() = default;
    virtual Vector3 GetBeamStart() const = 0;
    // Newest first: the first point is the one nearest the start.
    virtual const Array<BeamPoint>& GetBeamPoints() const = 0;
    // Seconds per bitmap frame; 0 leaves the frames alone.
    virtual float GetBeamAnimationInterval() const = 0;
    virtual float GetBeamMaxDistance() const = 0;
};

class ActorRendererBitmap : public ActorRenderer
{
  public:
    explicit ActorRendererBitmap(const char* name = "Bitmap")
        : ActorRenderer(name, ACTOR_RENDERER_KIND_BITMAP)
    {
    }
    float GetBoundingRadius(const SOActor* actor) const override;
    Vector3 GetBoundingExtents(const SOActor* actor) const override;
    Vector3 GetBoundingCenter(const SOActor* actor) const override;
    void Draw(SOActor* actor, StageRenderContext* pass) override;
    void DrawPreview(ActorType* type, bool drawCollider, float previewSize) override;
    void OnActorRemoved(SOActor* actor) override { (void)actor; }

    // The sprite scale for the actor's life state from a base scale; false when nothing is drawn in it.
    static bool ScaleForLifeState(const SOActor* actor, float* scale);
    // trunc(progress x frame count) on the bitmap (the graphics layer wraps it).
    static void SetFrameFromProgress(cv_bitmap_t* bitmap, float progress);
    // The actor's colour times the stage lighting at its world position, the lighting's alpha.
    static Color LitColor(const SOActor* actor);
    // The render queue for a height: of the pass's render set, else of the current stage's.
    static RenderQueue* QueueForHeight(StageRenderContext* pass, float z);
    static StageRenderer* RenderSet(StageRenderContext* pass);

  protected:
    // The preview of bitmap renderers; colour, shadow blend and alpha after the shadow are the variants'.
    static void DrawBitmapPreview(ActorType* type, bool drawCollider, float previewSize, const Color& color,
                                  int shadowBlend, float alphaAfterShadow);
};

class ActorRendererBitmapBillboard : public ActorRendererBitmap
{
  public:
    ActorRendererBitmapBillboard() : ActorRendererBitmap("BitmapBillboard") {}
    void Draw(SOActor* actor, StageRenderContext* pass) override;

    // The four corners of the upright quad: bottom edge centred on the position, right and up from the
    // camera.
    static void BuildQuad(const Vector3& position, const Vector3& right, const Vector3& up, float scale,
                          float width, float height, uint32_t color, cv_quad_t* quad);
};

class ActorRendererBeam : public ActorRenderer
{
  public:
    ActorRendererBeam() : ActorRenderer("Beam", ACTOR_RENDERER_KIND_BITMAP) {}
    float GetBoundingRadius(const SOActor* actor) const override;
    Vector3 GetBoundingExtents(const SOActor* actor) const override;
    Vector3 GetBoundingCenter(const SOActor* actor) const override;
    void Update(SOActor* actor, float dt) override { (void)actor, (void)dt; }
    void Draw(SOActor* actor, StageRenderContext* pass) override;
    void DrawOverlay(SOActor* actor) override { ActorRenderer::DrawOverlay(actor); }
    void DetachActor(SOActor* actor) override { (void)actor; }

    static const BeamRenderSource* GetSource(const SOActor* actor);
    // The strip's quads (n for n points) with half width w; u runs along the beam, v across it.
    static int BuildStrip(const Vector3& start, const Array<BeamPoint>& points, float halfWidth,
                          Array<cv_quad_t>* quads);
    // The frame of a bitmap sequence at an age for an interval (clamped into the frames).
    static int FrameAtAge(float age, float interval, int frameCount);
};
