// The behaviour that turns an actor into a gun: automatic fire on "ranged_attack_start", one shot per
// "ranged_attack", clips with reloads, recoil on the owner and the clip published on the root owner.
#pragma once

#include <cstdint>

#include "actors/core/AIBehavior.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "world/StageObjectPool.h"

struct cv_sound_t;

// What a clone of AIBehaviorProjectileWeapon copies besides the base's fields.
struct AIBehaviorProjectileWeaponState
{
    // Stage milliseconds of the last Fire.
    int32_t lastShotTime = 0;
    ProjectileShot shot;
    int32_t clipLeft = 0;
    bool reloading = false;
    ActorHandle boundOwner;
    cv_sound_t* reloadSound = nullptr;
    cv_sound_t* startSound = nullptr;
    cv_sound_t* loopSound = nullptr;
    cv_sound_t* endSound = nullptr;
    int32_t loopSoundId = 0;
    bool soundAllowed = true;
};

class AIBehaviorProjectileWeapon
    : public AIBehaviorWithState<AIBehaviorProjectileWeapon, AIBehaviorProjectileWeaponState>
{
  public:
    AIBehaviorProjectileWeapon() : AIBehaviorWithState("ProjectileWeapon", FLAG_MESSAGES) {}

    bool IsShareable() const override { return false; }
    void Reset() override;
    void DeclareParameters() override;
    void OnGameStart(SOActor* actor) override;
    void Update(SOActor* actor, float dt) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;

    // One shot: barrel test, clip bookkeeping, the owner's perks, the launcher, animations.
    void Fire(SOActor* weapon);
    // Publishes the clip on the root owner when it changed and passes the one-handed tag on.
    void BindOwner(SOActor* weapon);
    // The weapon index: the weapon actor's own "ranged_command_index" (created as 0).
    static int32_t GetWeaponIndex(SOActor* weapon);
    // "reload_time" x the root owner's "reload_time_increase" multiplier.
    static float ApplyReloadTimeModifier(SOActor* weapon, float reloadTime);

    // Each object has a launcher of its own: Clone does not copy it.
    ProjectileLauncher launcher;

  private:
    void StartLoopSound(SOActor* weapon);
    void StopLoopSound();
    // Writes the clip into the root owner's "clip_left" while it is the bound owner.
    void PublishClipLeft(SOActor* root);
    // The shot interval divided by the root owner's fire rate multiplier, in seconds.
    float FireInterval(SOActor* root) const;
};

// Declaring SOUND parameters (with no sound) the way the other declared parameters are marked.
KeyValueSound* Weapons_DeclareParameterSound(KeyValueStore* store, const char* name);
// A SOUND of a store, null when missing.
cv_sound_t* Weapons_GetSound(const KeyValueStore& store, const char* name);
// The actor type a path names, without loading it (the first actor made of it loads it).
ActorType* Weapons_FindActorType(const char* path);
