// The unlock queue and the meta perks: the catalogue of unlockable weapons, perks, abilities and meta
// perks from "unlock-queue.xml" with their display data, unlocking in queue order with announcements to
// the level-ended screen, and the unlock and meta perk state of the active profile.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

struct cv_bitmap_t;

enum UnlockType : int32_t
{
    UNLOCK_WEAPON = 0,
    UNLOCK_PERK = 1,
    UNLOCK_ABILITY = 2,
    UNLOCK_META = 3,
};

struct UnlockEntry
{
    int32_t type = UNLOCK_ABILITY;
    String id;
    String title;
    String description;
    cv_bitmap_t* icon = nullptr;
    int32_t cost = 1;
};

// Parts outside this layer: the missions and the ability scripts. A member left null is skipped.
struct UnlockServices
{
    void (*OnMetaPerkReceived)(const char* id, bool purchased) = nullptr;
    // The ability's title, description and icon; false when there is no such ability.
    bool (*GetAbilityInfo)(const char* id, String* title, String* description, cv_bitmap_t** icon) = nullptr;
};

class UnlockManager
{
  public:
    static UnlockManager& Get();

    UnlockManager() = default;
    UnlockManager(const UnlockManager&) = delete;
    UnlockManager& operator=(const UnlockManager&) = delete;

    UnlockServices& Services() { return services; }

    // "DEFAULT", then "UNLOCKS", in file order; a missing file gives an empty catalogue.
    void LoadCatalogue();
    const UnlockEntry* FindEntry(const char* id) const;
    int GetNumberOfEntries() const { return entries.Count(); }
    const UnlockEntry* GetEntry(int index) const;

    // The id is the path less "actors/weapons/", "actors/pick-ups/" and ".xml".
    bool IsUnlocked(const char* path) const;
    bool IsEpicPerkSeen(const char* id) const;
    // Every default entry, then the first count entries of the queue.
    void UnlockUpTo(int count);
    // The count the highest completed level and plane give.
    void GrantProgressUnlocks();
    // True when newly unlocked; silent leaves out the meta perk grant, the latest unlock and the message.
    bool Unlock(const char* id, bool silent);

    void GrantMetaPerk(const char* id, bool on);
    bool IsMetaPerkActive(const char* id) const;
    int32_t GetMetaPerkLevel(const char* id) const;
    // The new level.
    int32_t RaiseMetaPerkLevel(const char* id);

    void Clear() { entries.Free(); }

  private:
    Array<UnlockEntry> entries;
    UnlockServices services;
};

// The unlocks behind the actors' player services and rules hooks and the campaign's services.
void Rules_InstallUnlocks();
