// A tileset and patterns database read from XML text, its rules built, and every tile of a small stage
// assembled. Actor types resolve to a fixed stand-in by name.
#include <cstddef>
#include <cstdint>

#include "WallTileFuzz.h"
#include "cv/DataManager.h"

namespace
{
bool Walls(int, int x, int y, const char*)
{
    return ((x * 7 + y * 3) & 3) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wallfuzz::Init(&Walls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    WallTileAssembler assembler("fuzz");
    assembler.LoadFromDatabases(&database, &database);
    wallfuzz::AssembleAll(assembler);
    return 0;
}
