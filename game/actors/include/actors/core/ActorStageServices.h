// The actor layer's side of the stage's services: what the stage asks of actors, actor types and colliders.
// The collider part is served here now; the SOActor part keeps the stage's "none" answers until actors
// exist.
#pragma once

#include "world/StageServices.h"

class ActorStageServices : public StageActorServices
{
  public:
    Collider* CreateCollider() override;
    void DestroyCollider(Collider* collider) override;
    void CopyCollider(Collider* destination, const Collider* source) override;
    void InitCylinderCollider(Collider* collider, float radius, float height) override;
    void GetColliderBounds(const Collider* collider, Vector3* centre, float* radius) override;
    bool ColliderIntersectsCircle(const Collider* collider, const Vector3& centre, float radius) override;
    void DrawColliderDebug(const Collider* collider, const Color& color) override;
    uint16_t GetDeathSlideCommand() override;
};

// The layer's instance.
ActorStageServices* Actors_GetStageServices();
// Hands the layer's instance to the stage (start-up).
void Actors_InstallStageServices();
