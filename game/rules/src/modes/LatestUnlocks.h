// The active profile's "LATEST_UNLOCKS": recently unlocked items put first in the perk offers and the
// loot drops, each at most three times.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"

namespace modes
{
struct LatestUnlock
{
    String node;
    String type;
    String name;
};

// Every node in order; nothing without an active profile.
Array<LatestUnlock> CollectLatestUnlocks();
// "dropped" + 1; the node goes once it had been dropped twice before.
void CountLatestUnlockDrop(const LatestUnlock& unlock);
} // namespace modes
