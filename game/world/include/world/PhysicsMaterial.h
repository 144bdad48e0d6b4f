// Physics materials: named surface properties of actors and ground tiles, and what happens (a sound, a
// decal on the hit actor, a hit effect) when an actor of one material hits an actor of another.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class DMArray;
class ParticleEffect;
class PhysicsMaterial;
class StageObject;
struct cv_bitmap_t;
struct cv_sound_t;

struct PhysicsMaterialReaction
{
    float velocity_threshold = 50.0f;
    PhysicsMaterial* other = nullptr;
    ParticleEffect* hit_effect = nullptr;
    Array<cv_bitmap_t*> decals;
    Array<cv_sound_t*> sounds;
};

// What a reaction does, so that the stage, the audio and the effects can be swapped in tests. The
// defaults play through the current stage, the engine's caches and the effect manager.
struct PhysicsMaterialHooks
{
    cv_bitmap_t* (*loadBitmap)(const char* name);
    cv_sound_t* (*loadSound)(const char* name);
    ParticleEffect* (*getEffect)(const char* fileName);
    void (*playSound)(cv_sound_t* sound, const Vector3& position, StageObject* mover);
    // Only asked for a STATIC hit actor when the setting allows decals.
    void (*placeDecal)(cv_bitmap_t* bitmap, StageObject* hit, const Vector3& position, const Vector3& normal);
    void (*spawnEffect)(ParticleEffect* effect, const Vector3& position, float heading);
    // The hit actor is STATIC and "leave_actor_decals" is on.
    bool (*wantsDecal)(StageObject* hit);
    // The actor's material, null when it has none.
    PhysicsMaterial* (*getMaterial)(StageObject* actor);
};

class PhysicsMaterial
{
  public:
    // Reads "physics-materials.xml" (or the named file) into the global list.
    static void LoadAll(const char* fileName = "physics-materials.xml");
    static PhysicsMaterial* GetByName(const char* name);
    static int GetNumberOfMaterials();
    static PhysicsMaterial* GetByIndex(int index);
    // Destroys every material (program exit, tests).
    static void FreeAll();
    // Null restores the defaults.
    static void SetHooks(const PhysicsMaterialHooks* hooks);
    static const PhysicsMaterialHooks& GetHooks();

    void Load(const DMArray* array);
    // Plays the first reaction to the moving actor's material at or above its threshold; the reaction
    // played, null when none.
    const PhysicsMaterialReaction* React(StageObject* hitActor, StageObject* movingActor,
                                         const Vector3& velocity, const Vector3& position,
                                         const Vector3& normal);

    String name;
    float friction = 0.5f;
    float restitution_coefficient = 0.5f;
    float density = 0.5f;
    float dampening_factor = 0.0f;
    Array<PhysicsMaterialReaction*> reactions;

    ~PhysicsMaterial();
};
