/*
 * Reads and updates the active profile's list of recent unlocks. The collecting function turns its
 * nodes into records, and the counting function uses a record's node id to find the same node
 * again and retire it after enough drops.
 */
#include "LatestUnlocks.h"

#include <cstdlib>

#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace modes
{
namespace
{
const char* const kArray = "LATEST_UNLOCKS";
}

Array<LatestUnlock> CollectLatestUnlocks()
{
    Array<LatestUnlock> unlocks;
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile == nullptr)
    {
        return unlocks;
    }
    int count = profile->GetNumberOfNodesInArray(kArray);
    for (int i = 0; i < count; ++i)
    {
        const char* node = profile->GetArrayNodeIdByIndex(kArray, i);
        if (node == nullptr)
        {
            continue;
        }
        const char* type = profile->GetArrayNodeValueByIndex(kArray, i, "type");
        const char* name = profile->GetArrayNodeValueByIndex(kArray, i, "name");
        LatestUnlock unlock;
        unlock.node.Assign(node);
        unlock.type.Assign(type != nullptr ? type : "");
        // A node lacking a type or name is still listed, with empty text in that field.
        unlock.name.Assign(name != nullptr ? name : "");
        unlocks.Add(unlock);
    }
    return unlocks;
}

void CountLatestUnlockDrop(const LatestUnlock& unlock)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    if (profile == nullptr)
    {
        return;
    }
    const char* text = profile->GetValue(kArray, unlock.node.CStr(), "dropped");
    int dropped = text != nullptr ? atoi(text) : 0;
    profile->SetValueFormat(kArray, unlock.node.CStr(), "dropped", "%d", dropped + 1);
    // The test uses the count from before this drop: 0 and 1 keep the node, while 2 means this is
    // the third drop and removes it.
    if (dropped >= 2)
    {
        profile->RemoveNode(kArray, unlock.node.CStr());
    }
}
} // namespace modes
