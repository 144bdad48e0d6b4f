// The perk choices of a level-up and the single random perk of a pick-up or a start perk: every perk
// definition, less hidden, locked, unsuitable and just rerolled ones, shuffled, a recent unlock first.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class PerkOffers
{
  public:
    static PerkOffers& Get();

    PerkOffers();

    // Appends up to count perk ids to out.
    void BuildOffers(bool allowEpic, bool frontLatestUnlock, int32_t count, Array<String>* out);
    // Opens the screen "ChooseGadget" with the unspent level-ups, the players and three offers.
    void OfferLevelUpChoice();
    // A fresh list for the open choice screen (the script function Game_RequestNewGadgets).
    void RerollOffers();
    // One random perk of the filtered pool; empty when none is left.
    String DrawRandomPerk(bool allowEpic, bool frontLatestUnlock);

    // The pool steps, in the order every operation runs them.
    void BuildPerkPool();
    void FilterUnlocked();
    void FilterPool(bool allowEpic);
    void ShufflePool(bool frontLatestUnlock);
    const Array<String>& GetPool() const { return pool; }

  private:
    bool AllowOfferEpic() const;

    Array<String> pool;
};
