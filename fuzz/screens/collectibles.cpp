// Collectibles: arbitrary bytes as "meta-game/collectibles/collectibles.xml" in the data manager, read by the
// collection screen (the descriptions with their costs and levels, each one's pieces) for a fresh profile;
// every collectible is priced at each level it can reach, bought while the crystals last, and described.
#include <cstddef>
#include <cstdint>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "../rules/QuietRulesApi.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/menus/ScreenCollection.h"

namespace
{
ScreenCollection* s_screen = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("collectibles");
    quietrules::Install();
    s_screen = ScreenCollection_Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase("meta-game/collectibles/collectibles.xml", data, size) == nullptr)
    {
        return 0;
    }
    ProfileManager::Get().CreateProfile(0);
    MetaCrystals::Get().ChangeCrystals(100000, false);
    ScreenCollection& screen = *s_screen;
    screen.LoadCollectibles();
    screen.AnyPurchasable();
    for (int i = 0; i < screen.list.Count() && i < 64; ++i)
    {
        const CollectibleInfo& info = screen.list[i];
        for (int level = 0; level < 4; ++level)
        {
            ScreenCollection::Price(info.cost, level);
        }
        ScreenCollection::Price(info.cost, info.levels);
        screen.selected = i;
        for (int purchase = 0; purchase < 3; ++purchase)
        {
            screen.Purchase();
        }
        screen.IsPurchasable(i);
        screen.FoundPieces(i);
        screen.ProgressText(i);
        screen.Level(i);
    }
    screen.list.Free();
    MetaCrystals::Get().ChangeCrystals(-MetaCrystals::Get().GetAetherCrystals(), false);
    ProfileManager::Get().Shutdown();
    ReleaseManagedDatabases();
    return 0;
}
