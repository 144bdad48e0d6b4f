// Ground tile type files: arbitrary bytes as one "ground-tiles/*.xml" file, its "INFO" node read into a type
// (new, then the same again in place) with its textures, physics material, depth and tags, as the ground
// tile loader does for each file. Bitmaps resolve to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../ManagedDatabase.h"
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
    const char text[] = "<root><array id=\"stone\" friction=\"0.5\"/></root>";
    PutManagedDatabase("physics-materials.xml", text, sizeof(text) - 1);
    PhysicsMaterial::LoadAll();
    ReleaseManagedDatabases();
    atexit(&GroundTileType::FreeAll);
    atexit(&PhysicsMaterial::FreeAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("ground-tiles/fuzz.xml");
    const DMArray* info = database.LoadFromMemory(data, size) ? database.GetArray("INFO") : nullptr;
    if (info == nullptr || info->GetNumberOfNodes() == 0)
    {
        return 0;
    }
    GroundTileType* type = GroundTileType::Create("ground-tiles/fuzz");
    type->ReadAttributes(info->GetNodeByIndex(0));
    GroundTileType::GetById("ground-tiles/fuzz")->ReadAttributes(info->GetNodeByIndex(0));
    GroundTileType::FreeAll();
    return 0;
}
