// Blinking from place to place: a monster's teleport to a free spot around its player target
// ("MonsterTeleport"), and the hero's teleport with refilling charges, pick-ups and damage along the way,
// which becomes a dash on the mech ("Teleport"). "teleport_start" starts one; the start animation's
// "teleport" event makes the jump.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "cv/KeyValue.h"
#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class ParticleEffect;

// What a clone of AIBehaviorMonsterTeleport copies besides the base's fields.
struct AIBehaviorMonsterTeleportState
{
    ParticleEffect* startEffect = nullptr;
    float preferredDistance = 200.0f;
    // Seconds.
    float interval = 0.0f;
    bool requireLineOfSight = false;
    bool busy = false;
    int32_t lastTime = 0;
    Vector3 destination;
};

class AIBehaviorMonsterTeleport
    : public AIBehaviorWithState<AIBehaviorMonsterTeleport, AIBehaviorMonsterTeleportState>
{
  public:
    AIBehaviorMonsterTeleport() : AIBehaviorWithState("MonsterTeleport", FLAG_STEERING | FLAG_MESSAGES) {}
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // The best free spot around the player target, the actor's own position when none.
    virtual Vector3 FindDestination(SOActor* actor);
};

// What a clone of AIBehaviorTeleport copies besides the base's fields.
struct AIBehaviorTeleportState
{
    float preferredDistance = 200.0f;
    float minDistance = 60.0f;
    bool busy = false;
    Vector3 destination;
    int32_t lastTeleportTime = 0;
    // Seconds.
    float cooldownTime = 3.0f;
    float maxCharges = 3.0f;
    // Milliseconds.
    int32_t charge = 0;
    int32_t readyIndex = -1;
    ActorHandle owner;
    KeyValueFloat* cooldownRatioValue = nullptr;
    KeyValueFloat* maxChargesValue = nullptr;
    KeyValueFloat* teleportAngleValue = nullptr;
    KeyValueParticleEffect* readyEffects[3] = {nullptr, nullptr, nullptr};
    KeyValueFloat* readyIntervalValue = nullptr;
};

class AIBehaviorTeleport : public AIBehaviorWithState<AIBehaviorTeleport, AIBehaviorTeleportState>
{
  public:
    AIBehaviorTeleport() : AIBehaviorWithState("Teleport", FLAG_STEERING | FLAG_MESSAGES) {}
    ~AIBehaviorTeleport() override;
    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // As far as possible along "teleport_angle"; the actor's own position when nothing fits.
    virtual Vector3 FindDestination(SOActor* actor);
    // Pick-ups collected and, with the meta perk, enemies hurt along the jump.
    void ApplyPathEffects(SOActor* actor, const Vector3& from, const Vector3& to);

    // Milliseconds of one charge.
    int32_t OneCharge() const { return (int32_t)(cooldownTime * 1000.0f); }
    int32_t FullCharge() const { return (int32_t)(maxCharges * 1000.0f * cooldownTime); }

    // The chest effect on the stage; deleted with the behaviour, and never a clone's.
    StageObjectHandle readyEmitter;

  private:
    void DeleteReadyEmitter();
    float TeleportAngle() const;
};
