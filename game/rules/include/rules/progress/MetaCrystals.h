// Progress collected rather than completed: the aether crystal balance, the green crystal hidden in one
// campaign level, the crystals collected per level, the current level's collection piece, elder signs and
// the kill counts of the monster encyclopedia. The values live in the active profile; the campaign, the
// director and the screens reach these through their service tables.
#pragma once

#include <cstdint>

// Parts outside this file. A member left null is skipped.
struct CrystalServices
{
    // MissionManager::OnItemsAdded (pick-up type, amount).
    void (*OnItemsAdded)(int itemType, int amount) = nullptr;
};

class MetaCrystals
{
  public:
    static MetaCrystals& Get();

    CrystalServices& Services() { return services; }

    // Adds, or spends when negative; false (nothing spent) when the balance would fall below 0.
    bool ChangeCrystals(int32_t amount, bool notifyMissions);
    int32_t GetAetherCrystals() const { return balance; }
    // The balance and the green crystal from the profile; places the crystal when it has no chapter yet.
    void ReloadCrystals();
    // Moves the green crystal away from the current level when it lies there; writes the location.
    void StoreCrystalLocation();
    int32_t GetGreenCrystalLevel() const { return greenLevel; }
    int32_t GetGreenCrystalChapter() const { return greenChapter; }
    // -1 for the current level or chapter. An expired record is removed and counts 0.
    int32_t GetCollectedCrystals(int32_t level, int32_t chapter) const;
    bool IsCollectionRewardCollected() const;
    // Elder signs of chapters 0 to 4, levels 0 to 9 on the plane.
    int32_t GetElderSignCount(int32_t plane) const;
    // The director's monster kill tally from the encyclopedia and the profile's kill counts.
    void LoadKillCounts();

  private:
    int32_t balance = 0;
    int32_t greenLevel = 0;
    int32_t greenChapter = 0;
    CrystalServices services;
};

// Fills the campaign's crystal and kill count services and the director's green crystal and collection
// services, and reloads the crystals whenever the director resets.
void Rules_InstallCrystals();
