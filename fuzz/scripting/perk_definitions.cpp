// Perk definitions: arbitrary bytes as two perk scripts of a temporary content folder ("data/perks/a.nut" and
// "data/perks/b.nut", so that the second repeats the first one's id), loaded by the perk manager through the
// game's own script hooks (the script run, its OnMetaDataRead keys and OnModifierRead values), then found by
// id and serial number and switched on and off for no actor.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include "cv/File.h"

#include "../TempContent.h"
#include "actors/types/ActorType.h"
#include "cv/DataManager.h"
#include "framework/FrameworkApi.h"
#include "rules/modes/PerkManager.h"
#include "scripting/PerkScripts.h"
#include "scripting/ScriptEngine.h"
#include "scripting/SquirrelManager.h"

namespace
{
std::string s_first;
std::string s_second;

int Silent(int, const char*, ...)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("perks");
    static cv_api_t api = *CVI_GetApi();
    api.Report = Silent;
    api.Log = Silent;
    Scripting_SetEngineApi(&api);
    Framework_SetEngineApi(&api);
    GetSquirrelManager().Init();
    Scripting_InstallPerkScripts();
    // Folders are listed on the content's data folder, as the game's are.
    CV_File_AddSearchPath("res://data", true);
    s_first = tempcontent::Native("res://data/perks/a.nut");
    s_second = tempcontent::Native("res://data/perks/b.nut");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
    {
        return 0;
    }
    tempcontent::Write(s_first, data, size);
    tempcontent::Write(s_second, data, size);
    PerkManager& perks = PerkManager::Get();
    perks.LoadAll();
    for (int category = 0; category < PERK_CATEGORY_COUNT; ++category)
    {
        for (int i = 0; i < perks.GetCount(category); ++i)
        {
            ScriptedPerkDefinition* perk = Perk_AsScripted(perks.GetByIndex(category, i));
            if (perk == nullptr || perk->id.IsEmpty() || perks.FindPerk(perk->id.CStr(), category) != perk)
            {
                __builtin_trap();
            }
            perks.FindPerkBySerialNumber(perk->serialNumber);
            perk->ComputePropMatrix();
            perk->ActivateOnActor(nullptr);
            perk->DeactivateOnActor(nullptr);
        }
    }
    // The same id twice is kept once.
    if (perks.GetCount(PERK_CATEGORY_PERKS) > 1)
    {
        __builtin_trap();
    }
    perks.Clear();
    ActorTypeRegistry::Global().Clear();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    return 0;
}
