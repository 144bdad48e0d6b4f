// Loot lists: arbitrary bytes as "loot-manager.xml" in the data manager, read by the loot manager's reset
// (the weapon and booster lists with their weights and tiers), then drops drawn with every combination of
// the weapon switches. The actor types the lists may name live in a temporary content folder: a weapon, an
// ability pick-up and a booster.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "QuietRulesApi.h"
#include "actors/ActorsLog.h"
#include "actors/types/ActorType.h"
#include "cv/File.h"
#include "rules/modes/LootManager.h"

namespace
{
const char kFile[] = "loot-manager.xml";

const char kWeapon[] = "<root><array id=\"INFO\"><node id=\"name\" value=\"Gun\" />"
                       "<node id=\"tags\" value=\"WEAPON\" /></array></root>";
const char kAbility[] = "<root><array id=\"INFO\"><node id=\"name\" value=\"Nova\" />"
                        "<node id=\"tags\" value=\"COLLECTIBLE\" /></array><array id=\"AI_BEHAVIORS\">"
                        "<node id=\"Collectible\" key_STRING_collectible_type=\"ABILITY\" "
                        "key_STRING_value_string=\"nova\" /></array></root>";
const char kBooster[] = "<root><array id=\"INFO\"><node id=\"name\" value=\"Battery\" />"
                        "<node id=\"tags\" value=\"COLLECTIBLE\" /></array></root>";

void Quiet(int, const char*, void*) {}

void Put(const char* path, const char* text)
{
    tempcontent::Write(tempcontent::Native(path), text, strlen(text));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("loot");
    quietrules::Install();
    Actors_SetReportHook(&Quiet, nullptr);
    // Folders are listed on the content's data folder, as the game's are.
    CV_File_AddSearchPath("res://data", true);
    Put("res://data/actors/weapons/gun.xml", kWeapon);
    Put("res://data/actors/pick-ups/ability-nova.xml", kAbility);
    Put("res://data/actors/pick-ups/battery.xml", kBooster);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase(kFile, data, size) == nullptr)
    {
        return 0;
    }
    LootManager& loot = LootManager::Get();
    loot.Reset();
    for (const LootEntry& entry : loot.GetEntries())
    {
        if (entry.type == nullptr || entry.tier > loot.GetHighestTier())
        {
            __builtin_trap();
        }
        loot.FindEntry(entry.type);
    }
    for (int switches = 0; switches < 8; ++switches)
    {
        ActorType* excluded =
            (switches & 4) != 0 && loot.GetEntries().Count() > 0 ? loot.GetEntries()[0].type : nullptr;
        loot.ChooseDrop((switches & 1) != 0, (switches & 2) != 0, excluded);
    }
    loot.Clear();
    ActorTypeRegistry::Global().Clear();
    ReleaseManagedDatabases();
    return 0;
}
