// The brain of a continuous beam: the beam actor follows its owner, lays a chain of points outward (a
// straight beam that grows and bends like a hose, or a targeted beam curving onto a locked enemy), damages
// what it touches per second, emits hit and end effects, and retracts when shut down.
#pragma once

#include <cstdint>

#include "actors/brains/ActorAIBehavioral.h"
#include "actors/render/ActorRendererBitmap.h"
#include "cv/Array.h"
#include "world/StageObjectPool.h"

class ParticleEffect;

// One sample of a Bezier curve with the curve's length up to it.
struct BeamCurveSample
{
    float length = 0.0f;
    Vector3 point;
};

// What a clone of ActorAIBeam copies besides the behavioural brain's fields.
struct ActorAIBeamState
{
    // Newest first; does not shrink on removal.
    Array<BeamPoint> points;
    Vector3 start;
    Vector3 endPoint;
    float beamHeight = 0.0f;
    float stepTimer = 0.0f;
    float animationInterval = 0.1f;
    float beamSpeed = 1500.0f;
    float maxDistance = 400.0f;
    float damageDelay = 0.0f;
    float zOffset = 0.0f;
    int32_t maxPoints = 4;
    float stepInterval = 0.0f;
    float segmentLength = 0.0f;
    bool targetNearestEnemy = false;
    bool useOwnerAngle = true;
    float aimOffset = 0.0f;
    ParticleEffect* hitEffect = nullptr;
    float hitEffectInterval = 0.0f;
    uint32_t lastHitEffectTime = 0;
    ParticleEffect* endEffect = nullptr;
    float endEffectInterval = 0.0f;
    uint32_t lastEndEffectTime = 0;
    Vector3 hitPoint;
    float progress = 0.0f;
    ActorHandle lockedTarget;
    bool retracting = false;
};

class ActorAIBeam : public ActorAIBehavioralWithState<ActorAIBeam, ActorAIBeamState>, public BeamRenderSource
{
  public:
    static constexpr int kCurveSamples = 20;
    static constexpr float kPieceLength = 30.0f;

    explicit ActorAIBeam(const char* name = "Beam") : ActorAIBehavioralWithState(name) {}

    void OnGameStart(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void UpdateFacing(SOActor* actor, ActorInput* input, float dt) override;
    Vector3 ComputeAcceleration(SOActor* actor, const ActorInput* input) override;
    bool OnHitTarget(SOActor* actor, SOActor* target) override;
    void OnCollision(SOActor* actor, ActorContact* contact) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    Vector3 GetBeamStart() const override { return start; }
    const Array<BeamPoint>& GetBeamPoints() const override { return points; }
    float GetBeamAnimationInterval() const override { return animationInterval; }
    float GetBeamMaxDistance() const override { return maxDistance; }

    void ThinkStraight(SOActor* actor, SOActor* root, float dt);
    void ThinkTargeted(SOActor* actor, SOActor* root, float dt);
    // Damage per second times the time to a non-friend, with the owner's modifiers, and the hit effect.
    void DealBeamDamage(SOActor* actor, SOActor* hit, float time);
    void EmitEndEffect(SOActor* actor);
    // kCurveSamples points of the cubic Bezier curve with their running lengths.
    static void SampleBezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                             int count, Array<BeamCurveSample>* table);
    static Vector3 PointAtFraction(const Array<BeamCurveSample>& table, float t);
};
