// Stage file text read into a stage, whole and pasted as a prefab at an angle, then written and read back.
// Resources resolve to nothing; actor types are unknown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cv/DataManager.h"
#include "cv/TextBuffer.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"
#include "world/StageObjectPool.h"

namespace
{
cv_bitmap_t* NoBitmap(const char*)
{
    return nullptr;
}
cv_font_t* NoFont(const char*)
{
    return nullptr;
}
ParticleEffect* NoEffect(const char*)
{
    return nullptr;
}
const char* NoName(const ParticleEffect*)
{
    return nullptr;
}

} // namespace

// Pools and registries live for the whole run; made before any input so that they are not taken for leaks.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StageFileResources resources = {&NoBitmap, &NoFont, &NoEffect, &NoName};
    StageFile_SetResources(&resources);
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        StageObjectPool::SetSize(kind, 64);
    }
    StageObjectPool::Global()->Init();
    GroundTileType::Create("grass");
    // The registry keeps its types for the program's life; give them back before its storage goes.
    atexit(&GroundTileType::FreeAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Stage stage;
    stage.Init(4, 4, 60, 2);
    if (stage.RestoreSnapshot(text.c_str()))
    {
        TextBuffer* written = stage.TakeSnapshot();
        stage.RestoreSnapshot(written->CStr());
        delete written;
    }
    DMDatabase database;
    if (database.LoadFromMemory(text.data(), text.size()))
    {
        StageDefinition definition(&stage);
        definition.Paste(&database, size % 2 == 0, 100.0f, 100.0f, (float)(size % 7));
        definition.ReadAt(&database, 30.0f, 0.0f, 1.0f);
    }
    stage.Free();
    return 0;
}
