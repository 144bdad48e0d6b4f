// One human player of the running game: the character, the current weapon and ability, the perks taken,
// the colour, the mech ride, and the references to the actor's key values that the HUD shows. The player
// outlives its actors; it spawns its actor at every level start.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/KeyValue.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class ActorType;
class ParticleEffect;
class SOActor;
class Stage;

// A player's character, read from a character file.
class CharacterDefinition
{
  public:
    CharacterDefinition();

    // The database's "CHARACTER" nodes "actor", "default_weapon", "default_ability" ("value" each; both
    // actor types loaded at once) and the "id"s of "PREINSTALLED_PERKS". A missing file only empties the
    // pre-installed perks.
    void Load(const char* fileName);
    // Both the actor type and the default weapon are set.
    bool IsValid() const { return actorType != nullptr && defaultWeapon != nullptr; }

    ActorType* actorType = nullptr;
    ActorType* defaultWeapon = nullptr;
    String defaultAbility;
    Array<String> preinstalledPerks;
    String mechWeapons[2];
};

// The actor's key values of one ability; the references belong to the actor's store.
struct AbilityState
{
    String id;
    KeyValueFloat* cooldownTimer = nullptr;
    KeyValueInteger* activationsLeft = nullptr;
    KeyValueInteger* activationsMax = nullptr;
};

class AbilityStateMap
{
  public:
    // The entry of the id (exact); a new one with null references when there is none or the id is null.
    AbilityState* GetOrAdd(const char* id);
    // Null when there is none.
    AbilityState* Find(const char* id) const;
    void Clear();
    int Count() const { return entries.Count(); }

  private:
    Array<AbilityState*> entries;

  public:
    AbilityStateMap() = default;
    ~AbilityStateMap() { Clear(); }
    AbilityStateMap(const AbilityStateMap&) = delete;
    AbilityStateMap& operator=(const AbilityStateMap&) = delete;
};

namespace actors
{
// The rules layer keeps a director record of its own named Player; this one lives in the actors' namespace.
class Player
{
  public:
    explicit Player(int32_t index);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void SetCharacter(const char* fileName);
    // Creates the player's actor for a level.
    void Spawn(Stage* stage);
    void SetWeapon(ActorType* type);
    void AddPerk(const char* id, bool apply, bool store);
    // duration in seconds; 0 runs the definition's full duration.
    void AddPowerup(const char* id, bool apply, float duration);
    void SetAbility(const char* id);
    void RefreshHudValues();
    // The mech actor when useMech is set and the player rides it, else the own actor; null when gone.
    SOActor* GetActor(bool useMech) const;
    void Update(Stage* stage, float dt);
    void MountMech(bool music);
    void DismountMech();
    // (-1, -1, -1) when no place fits.
    // False when there is no free spot for the mech near the hero.
    bool FindMechPlacement(SOActor* mech, SOActor* own, Vector3* placement) const;
    static void TransferPowerups(SOActor* from, SOActor* to);

    int32_t GetIndex() const { return index; }
    ActorType* GetWeaponType() const { return weaponType; }
    bool IsRidingMech() const { return ridingMech; }
    float GetTeleportMaxCharges() const;
    float GetTeleportCooldownRatio() const;
    float GetTeleportAngle() const;
    float GetAbilityCooldown(const char* id) const;
    int32_t GetAbilityActivationsLeft(const char* id) const;
    int32_t GetClipLeft() const;
    int32_t GetClipSize() const;
    int32_t GetEnergyLeft() const;
    int32_t GetEnergyMax() const;
    String GetPerksString() const;
    void ClearPerks() { perkIds.Empty(); }
    // At most every 200 ms, once at the current actor's position.
    void EmitEffect(ParticleEffect* effect);

    bool autoAim = false;
    int32_t index = 0;
    ActorHandle actor;
    CharacterDefinition character;
    Array<String> perkIds;
    ActorType* weaponType = nullptr;
    bool ridingMech = false;
    String abilityId;
    Color colour{1.0f, 1.0f, 1.0f, 1.0f};
    String characterFile;
    int32_t lastEffectTime = 0;
    bool weaponLock = false;
    KeyValueInteger* energyMax = nullptr;
    KeyValueInteger* energyLeft = nullptr;
    KeyValueInteger* clipLeft = nullptr;
    KeyValueInteger* clipSize = nullptr;
    KeyValueFloat* teleportMaxCharges = nullptr;
    KeyValueFloat* teleportCooldownRatio = nullptr;
    KeyValueFloat* teleportAngle = nullptr;
    AbilityStateMap abilityTimers;

  private:
    // The references point into this actor's store; they are read only while it is the current actor.
    SOActor* GetReferencedActor() const;
    StageObjectHandle hudActor;
    void SendToActor(SOActor* target, uint16_t command, const char* text, bool flag, float amount);
};
} // namespace actors
