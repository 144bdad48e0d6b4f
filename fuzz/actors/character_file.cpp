// Character files: arbitrary bytes as "characters/fuzz.xml" in the data manager, read by a player's character
// set-up (its actor, default weapon and ability, the pre-installed perks); the actor types it names are
// looked up in a temporary content folder, where the first one found is the input itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "actors/ActorsLog.h"
#include "actors/brains/Player.h"
#include "actors/types/ActorType.h"

namespace
{
const char kFile[] = "characters/fuzz.xml";

void Quiet(int, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("characters");
    Actors_SetReportHook(&Quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PutManagedDatabase(kFile, data, size) == nullptr)
    {
        return 0;
    }
    {
        actors::Player player(0);
        player.SetCharacter(kFile);
        const CharacterDefinition& character = player.character;
        for (const String& perk : character.preinstalledPerks)
        {
            (void)perk.CStr();
        }
        character.IsValid();
        // Read again over what the first read left.
        CharacterDefinition again;
        again.Load(kFile);
        again.Load("characters/missing.xml");
        if (again.preinstalledPerks.Count() != 0)
        {
            __builtin_trap();
        }
    }
    ActorTypeRegistry::Global().Clear();
    ReleaseManagedDatabases();
    return 0;
}
