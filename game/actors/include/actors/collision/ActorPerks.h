// Perks, timed powerups and elite upgrades of one actor, the sum of their modifiers and how that sum turns
// into the actor's stats; the scripted ones receive the actor's events.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "cv/Vector3.h"

class SOActor;
class ActorPerks;
struct ActorDamage;

// One perk, powerup or elite upgrade. The game rules own the definitions (and may derive from this record);
// the actors only point at them.
class PerkDefinition
{
  public:
    PerkDefinition() = default;
    virtual ~PerkDefinition() = default;
    PerkDefinition(const PerkDefinition&) = delete;
    PerkDefinition& operator=(const PerkDefinition&) = delete;

    // A perk of that id applying a copy of the modifiers (null gives none).
    void InitFromKeyValues(const char* id, const KeyValueStore* modifierValues);
    // Through the rules hooks: the script's "OnActivated" / "OnDeactivated" and the perk's prop.
    void Activate(SOActor* actor);
    void Deactivate(SOActor* actor);

    String id;
    ModifierSet modifiers;
    // Seconds.
    float duration = 0.0f;
    bool hasVirtualMachine = false;
    // The script's machine (opaque here), meaningful with hasVirtualMachine.
    void* virtualMachine = nullptr;
    // Of the powerups in one group only the earliest held counts; empty for none.
    String powerupGroup;
};

struct PowerupEntry
{
    PerkDefinition* definition = nullptr;
    // Stage time window in milliseconds; the entry stays while start <= now <= end.
    int32_t start_ms = 0;
    int32_t end_ms = 0;
    bool active = true;
};

class ActorPerks
{
  public:
    ActorPerks();
    ActorPerks(const ActorPerks&) = delete;
    ActorPerks& operator=(const ActorPerks&) = delete;

    void AddPerk(PerkDefinition* definition);
    // Nothing for a zero duration (seconds).
    void AddPowerup(PerkDefinition* definition, int32_t startMs, float duration);
    // The first perk (powerup) of the id is deactivated and leaves, and so does the first scripted entry of
    // the id.
    void RemovePerk(SOActor* actor, const char* id);
    void RemovePowerup(SOActor* actor, const char* id);
    void ClearPowerups(SOActor* actor);
    bool HasPerk(const char* id) const;
    bool HasPowerup(const char* id) const;
    // Empties the perks, the powerups, the scripted list and the sum.
    void Reset();
    const ModifierSet* GetModifiers() const { return &modifiers; }
    // Changes whenever the sum is worked out again or emptied, to a number no sum of any actor's perks had
    // before (0: never, the sum empty): a value read from the sum stands while this does.
    uint32_t GetModifiersRevision() const { return modifiersRevision; }
    // Removes expired powerups and holds back those waiting behind another of their group.
    void Update(SOActor* actor, float dt);
    void Recompute();

    bool IsDirty() const { return dirty; }
    int GetNumberOfPerks() const { return perks.Count(); }
    int GetNumberOfPowerups() const { return powerups.Count(); }
    int GetNumberOfScripted() const { return scripted.Count(); }
    const PowerupEntry* GetPowerup(int index) const;
    PerkDefinition* GetScripted(int index) const;
    // Null outside 0..count-1.
    PerkDefinition* GetPerk(int index) const;

    // Script events: each calls the function of that name in every scripted definition, in order.
    // Think first queues "apply_modifiers" on the actor when the last update removed a powerup.
    void Think(SOActor* actor, float dt);
    void OnStartDying(SOActor* actor);
    void OnDeath(SOActor* actor);
    void OnTeleport(SOActor* actor, const Vector3& from, const Vector3& to);
    void OnReloadStarted(SOActor* owner, SOActor* weapon, float reloadTime);
    void OnReloadEnded(SOActor* owner, SOActor* weapon);
    void OnDealtDamage(const ActorDamage* damage);
    void OnMultikill(SOActor* actor, int32_t streakLevel);
    void OnHit(SOActor* actor, SOActor* hitter);

  private:
    void RemoveScripted(const PerkDefinition* definition);
    void RemoveScriptedWithId(const char* id);
    void Dispatch(const char* function, const struct ActorScriptArgument* arguments, int count);

    bool dirty = false;
    uint32_t modifiersRevision = 0;
    // The stage clock at the last update (-1 before the first): waiting windows move by its steps.
    int64_t lastUpdateMs = -1;
    ModifierSet modifiers;
    Array<PerkDefinition*> perks;
    Array<PowerupEntry> powerups;
    Array<PerkDefinition*> scripted;
};

// The brain class that holds an actor's perks answers for it (the game's brain installs this); null gives
// no perks.
void Actors_SetPerksLookup(ActorPerks* (*lookup)(SOActor* actor));
ActorPerks* Actors_GetPerks(SOActor* actor);

// Writes the actor's hit points, damage, time scale (enemies), move speed and acceleration, turn speed and
// scale from a modifier sum and its type's attributes. A null set counts as empty.
void ModifierSet_ApplyToActor(const ModifierSet* set, SOActor* actor);
