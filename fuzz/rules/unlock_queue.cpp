// The unlock queue and the collectibles: the input split at the first NUL into "unlock-queue.xml" and
// "meta-game/collectibles/collectibles.xml" (an empty one without a NUL) in the data manager. The unlock
// manager builds its catalogue (display texts of the meta perks from the collectibles' descriptions),
// unlocks the defaults and the whole queue into a fresh profile, grants, raises and takes back every meta
// perk (its pieces marked from the collectibles) and answers what is unlocked.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "QuietRulesApi.h"
#include "actors/types/ActorType.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"

namespace
{
const char kQueue[] = "unlock-queue.xml";
const char kCollectibles[] = "meta-game/collectibles/collectibles.xml";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("unlocks");
    quietrules::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t queueSize = split != nullptr ? (size_t)(split - data) : size;
    if (PutManagedDatabase(kQueue, data, queueSize) == nullptr ||
        PutManagedDatabase(kCollectibles, split != nullptr ? split + 1 : data,
                           split != nullptr ? size - queueSize - 1 : 0) == nullptr)
    {
        ReleaseManagedDatabases();
        return 0;
    }
    ProfileManager::Get().CreateProfile(0);
    UnlockManager& unlocks = UnlockManager::Get();
    unlocks.LoadCatalogue();
    for (int i = 0; i < unlocks.GetNumberOfEntries(); ++i)
    {
        const UnlockEntry* entry = unlocks.GetEntry(i);
        if (entry == nullptr || entry->type < UNLOCK_WEAPON || entry->type > UNLOCK_META)
        {
            __builtin_trap();
        }
        unlocks.FindEntry(entry->id.CStr());
    }
    unlocks.UnlockUpTo(1 << 20);
    for (int i = 0; i < unlocks.GetNumberOfEntries(); ++i)
    {
        const char* id = unlocks.GetEntry(i)->id.CStr();
        String weapon;
        weapon.AssignFormat("actors/weapons/%s.xml", id);
        unlocks.IsUnlocked(weapon.CStr());
        unlocks.IsEpicPerkSeen(id);
        unlocks.RaiseMetaPerkLevel(id);
        unlocks.IsMetaPerkActive(id);
        unlocks.GrantMetaPerk(id, false);
        unlocks.Unlock(id, false);
    }
    unlocks.GrantMetaPerk(nullptr, true);
    unlocks.Clear();
    ProfileManager::Get().Shutdown();
    ActorTypeRegistry::Global().Clear();
    ReleaseManagedDatabases();
    return 0;
}
