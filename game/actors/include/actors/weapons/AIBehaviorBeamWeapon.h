// The continuous-fire weapon: while the trigger is held it keeps one beam actor alive, drains energy at
// 1000 units per second of beam, shuts the beam down on release or when the energy is spent, and refills
// the energy through the same reload exchange as the projectile weapon.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "world/StageObjectPool.h"

struct cv_sound_t;

// What a clone of AIBehaviorBeamWeapon copies besides the base's fields.
struct AIBehaviorBeamWeaponState
{
    ActorType* beamType = nullptr;
    ActorHandle boundOwner;
    int32_t energyLeft = 0;
    int32_t energyMax = 0;
    float reloadTime = 0.5f;
    bool reloading = false;
    ActorHandle beam;
    cv_sound_t* reloadSound = nullptr;
    cv_sound_t* startSound = nullptr;
    cv_sound_t* loopSound = nullptr;
    cv_sound_t* endSound = nullptr;
    int32_t loopSoundId = 0;
};

class AIBehaviorBeamWeapon : public AIBehaviorWithState<AIBehaviorBeamWeapon, AIBehaviorBeamWeaponState>
{
  public:
    AIBehaviorBeamWeapon() : AIBehaviorWithState("BeamWeapon", FLAG_MESSAGES) {}

    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // A beam actor owned by the weapon, unless reloading, out of energy or one is alive already.
    void StartBeam(SOActor* weapon);
    void BindOwner(SOActor* weapon);
    // "beam_shutdown" to the beam, the loop sound stopped, the beam forgotten.
    void StopBeam(SOActor* weapon);
};
