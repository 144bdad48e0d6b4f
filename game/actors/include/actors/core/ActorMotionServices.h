// The actor layer's side of the stage's frame and motion: an SOActor's frame state, its brain's hooks, its
// renderer's death state and its collider's push-out, as the stage's update and MoveActor ask for them.
#pragma once

#include "world/StageUpdate.h"

class ActorMotionServices : public StageActorFrameServices
{
  public:
    bool GetState(StageObject* object, StageActorState* state) override;
    bool IsAlwaysActive(StageObject* object) override;
    void Think(StageObject* object, float dt) override;
    void ProcessMessages(StageObject* object) override;
    void UpdateAnimations(StageObject* object, float dt) override;
    void PoseIfUndrawn(StageObject* object) override;
    void OnBirth(StageObject* object) override;
    void PreMove(StageObject* object, float* dt) override;
    void UpdateFacing(StageObject* object, float dt) override;
    Vector3 ComputeAcceleration(StageObject* object) override;
    void SetLastDamage(StageObject* object, const DamageRecord& record) override;
    void OnDealtDamage(StageObject* object, DamageRecord* record) override;
    bool GetDeathAnimation(StageObject* object, float* played, float* length) override;
    void OnGroundCollision(StageObject* object, const Vector3& normal) override;
    void OnCollision(StageObject* object, StageContact* contact) override;
    // Both actors of the contact made of a physics material: the hit one's material reacts to the mover's.
    void OnMaterialContact(StageObject* object, StageObject* other, const StageContact& contact) override;
    bool CollidesWith(StageObject* object, StageObject* other) override;
    void OnHit(StageObject* object, StageObject* projectile, StageContact* contact) override;
    bool OnHitTarget(StageObject* object, StageObject* target) override;
    bool ShouldActorsCollide(StageObject* object, StageObject* other) override;
    void PushApart(StageObject* object, StageObject* other) override;
    void Kill(StageObject* object) override;
    void FinishDeath(StageObject* object) override;
    bool IsDeathFinished(StageObject* object) override;
    bool PushOutCircle(StageObject* object, const Vector3& centre, float radius, Vector3* push) override;
};

// The layer's instance (installed with the stage services).
ActorMotionServices* Actors_GetMotionServices();
