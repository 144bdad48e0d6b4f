// What may drop: the weapons and boosters of "loot-manager.xml" with their weights and tiers, the choice
// of the next supply drop (a recent unlock first, no weapon worse than the players carry), pick-ups and
// perk pick-ups.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/StringMap.h"

class ActorType;
class DMNode;
class SOActor;
class Stage;

struct LootEntry
{
    ActorType* type = nullptr;
    int32_t weight = 0;
    int32_t tier = 0;
};

class LootManager
{
  public:
    static LootManager& Get();

    LootManager();

    // Reloads the loot list; the ability pick-ups are scanned once per run.
    void Reset();
    // The first entry of the type; an all-zero entry when none.
    LootEntry FindEntry(const ActorType* type) const;
    // Null when nothing qualifies. excluded: the weapon every player carries, or null.
    ActorType* ChooseDrop(bool weaponAllowed, bool weaponForced, ActorType* excluded);
    // The pick-up at the point with a random angle, removed after ttl seconds (0: stays); null on failure.
    SOActor* SpawnPickup(Stage* stage, ActorType* type, float x, float y, float z, float ttl);
    // A pick-up granting one random perk, near the point unless exact.
    void DropPerkPickup(Stage* stage, bool exact, float x, float y, float z);

    // A drawn latest unlock's actor type (null when none or unknown); counts the draw either way.
    ActorType* PickLatestUnlock(bool weaponAllowed, bool abilitiesAllowed);
    void AddEntry(const DMNode* node);
    void ScanAbilityPickups();

    int32_t GetHighestTier() const { return highestTier; }
    const Array<LootEntry>& GetEntries() const { return entries; }
    const StringMap& GetAbilityPickups() const { return abilityPickups; }
    bool IsAbilityMapBuilt() const { return abilityMapBuilt; }
    // Back to program start (tests).
    void Clear();

  private:
    int32_t highestTier = 0;
    Array<LootEntry> entries;
    bool abilityMapBuilt = false;
    StringMap abilityPickups;
};
