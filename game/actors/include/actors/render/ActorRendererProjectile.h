// Renderers of bullets and plasma bolts: the projectile's bitmap layer A as a sprite and a fading trail,
// textured with layer B, from where the projectile was placed through every bend to where it is now. The
// projectile's brain records the bends in the renderer's per-actor state.
#pragma once

#include <cfloat>
#include <cstdint>

#include "actors/render/ActorRendererBitmap.h"
#include "cv/Array.h"

struct BitmapProjectileTrailPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Seconds.
    float age = 0.0f;
};

class BitmapProjectileRendererState : public ActorRendererState
{
  public:
    // Oldest first.
    Array<BitmapProjectileTrailPoint> points;
    // atan2 of the velocity when the last point was added; the largest float forces the first one.
    float lastDirection = FLT_MAX;
    float trailAlpha = 0.8f;
    float trailLength = 300.0f;
    float trailThickness = 8.0f;
    // The brain has handled the projectile's death once.
    bool dyingHandled = false;
};

class ActorRendererBitmapProjectile : public ActorRendererBitmap
{
  public:
    explicit ActorRendererBitmapProjectile(const char* name = "BitmapProjectile") : ActorRendererBitmap(name)
    {
    }
    float GetBoundingRadius(const SOActor* actor) const override;
    Vector3 GetBoundingExtents(const SOActor* actor) const override;
    Vector3 GetBoundingCenter(const SOActor* actor) const override;
    void DrawShadow(SOActor* actor, StageRenderContext* pass) override;
    void Draw(SOActor* actor, StageRenderContext* pass) override;
    void AttachActor(SOActor* actor) override;
    void DetachActor(SOActor* actor) override;
    void DrawPreview(ActorType* type, bool drawCollider, float previewSize) override;
    void OnActorRemoved(SOActor* actor) override { (void)actor; }
    bool IsDeathFinished(SOActor* actor) override;

    // The actor's trail state, null when it has none (another renderer's state counts as none).
    static BitmapProjectileRendererState* GetState(const SOActor* actor);
    // The trail quads from the placement point through the points (thickness in world units); each quad's
    // fresh end carries alpha trunc(255 x f x trail alpha) and the colour's red, green and blue.
    static int BuildTrail(const Vector3& placed, const BitmapProjectileRendererState& state, float speed,
                          float thickness, const Color& color, Array<cv_quad_t>* quads);

  protected:
    // The sprite scale and colour for this renderer; false when nothing more is drawn.
    virtual bool SpriteSetup(const SOActor* actor, float* spriteScale) const;
    virtual float TrailThickness(const SOActor* actor, const BitmapProjectileRendererState& state) const;
    virtual int TrailCopies() const { return 1; }
};

class ActorRendererBitmapPlasmaProjectile : public ActorRendererBitmapProjectile
{
  public:
    ActorRendererBitmapPlasmaProjectile() : ActorRendererBitmapProjectile("BitmapPlasmaProjectile") {}
    void DrawShadow(SOActor* actor, StageRenderContext* pass) override;

  protected:
    bool SpriteSetup(const SOActor* actor, float* spriteScale) const override;
    float TrailThickness(const SOActor* actor, const BitmapProjectileRendererState& state) const override;
    // Added twice: with additive blending the trail counts double.
    int TrailCopies() const override { return 2; }
};
