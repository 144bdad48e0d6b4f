// Tileset files and their patterns: the input split at the first NUL into "tilesets/tileset-fuzz.xml" and
// "tilesets/patterns.xml", read by a tileset's own load through the data manager (which also follows a
// patterns file named inside), its rules built and every tile of a small stage assembled. Actor types
// resolve to a fixed stand-in by name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../ManagedDatabase.h"
#include "WallTileFuzz.h"

namespace
{
bool Walls(int, int x, int y, const char*)
{
    return ((x * 5 + y * 3) & 3) != 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wallfuzz::Init(&Walls);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t tilesetSize = split != nullptr ? (size_t)(split - data) : size;
    const uint8_t* patterns = split != nullptr ? split + 1 : data + size;
    PutManagedDatabase("tilesets/tileset-fuzz.xml", data, tilesetSize);
    PutManagedDatabase("tilesets/patterns.xml", patterns, (size_t)(data + size - patterns));
    {
        WallTileAssembler assembler("fuzz");
        if (assembler.Load())
        {
            wallfuzz::AssembleAll(assembler);
        }
    }
    ReleaseManagedDatabases();
    return 0;
}
