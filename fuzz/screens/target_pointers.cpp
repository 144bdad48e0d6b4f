// Target pointer styles: arbitrary bytes as "pointers.xml" in the data manager, its "POINTERS" nodes chosen
// for the actor types they name and for a weapon, an ability pick-up, another pick-up and a monster path (the
// category nodes "Weapon", "Ability" and "Pickup"), each node's colour parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../ManagedDatabase.h"
#include "screens/level/TargetPointers.h"

namespace
{
void Choose(DMDatabase* database, const char* typeName)
{
    PointerStyle style;
    if (TargetPointers::ChooseStyle(database, typeName, &style) && (style.category < 0 || style.category > 3))
    {
        __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase* database = PutManagedDatabase("pointers.xml", data, size);
    if (database == nullptr)
    {
        return 0;
    }
    for (const char* type : {"actors/weapons/shotgun.xml", "actors/pick-ups/ability-repulse.xml",
                             "actors/pick-ups/battery.xml", "actors/monsters/dagon.xml", ""})
    {
        Choose(database, type);
    }
    const DMArray* nodes = database->GetArray("POINTERS");
    for (int i = 0; nodes != nullptr && i < nodes->GetNumberOfNodes() && i < 64; ++i)
    {
        const DMNode* node = nodes->GetNodeByIndex(i);
        const char* name = node->GetValue("actor_name");
        if (name != nullptr)
        {
            const std::string copy(name);
            Choose(database, copy.c_str());
        }
        TargetPointers::ParseColour(node->GetValue("color"));
    }
    ReleaseManagedDatabases();
    return 0;
}
