// Ground tile type files: arbitrary bytes as one "ground-tiles/*.xml" file, read into a type (new, then the
// same again in place) with its textures, physics material, depth and tags. Bitmaps resolve to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cv/DataManager.h"
#include "world/GroundTileType.h"
#include "world/PhysicsMaterial.h"

namespace
{
cv_bitmap_t* NoBitmap(const char*)
{
    return nullptr;
}
} // namespace

// The registry keeps its types for the program's life; one material for the files to name.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GroundTileType::SetBitmapLoader(&NoBitmap);
    DataManager* manager = DataManager::GetFrameworkInstance();
    const char text[] = "<root><array id=\"stone\" friction=\"0.5\"/></root>";
    manager->CreateDatabase("physics-materials.xml")->LoadFromMemory(text, sizeof(text) - 1);
    PhysicsMaterial::LoadAll();
    manager->ReleaseDatabaseByName("physics-materials.xml");
    atexit(&GroundTileType::FreeAll);
    atexit(&PhysicsMaterial::FreeAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("ground-tiles/fuzz.xml");
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    if (GroundTileType::LoadFromDatabase("ground-tiles/fuzz", &database) != nullptr)
    {
        GroundTileType::LoadFromDatabase("ground-tiles/fuzz", &database);
        GroundTileType::GetById("ground-tiles/fuzz");
    }
    GroundTileType::FreeAll();
    return 0;
}
