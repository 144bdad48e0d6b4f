// Tileset files and their patterns: the input split at the first NUL into "tilesets/tileset-fuzz.xml" and
// the patterns file it names (or "tilesets/patterns.xml"), read by a tileset's own load through the data
// manager, its rules built and every tile of a small stage assembled. Actor types resolve to a fixed
// stand-in by name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cv/DataManager.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"
#include "world/WallTile.h"

namespace
{
char s_type;

class NamedTypes : public StageActorServices
{
  public:
    ActorType* FindActorType(const char* name) override
    {
        return name[0] != '\0' ? (ActorType*)(void*)&s_type : nullptr;
    }
    const char* GetActorTypeName(ActorType*) override { return "wall"; }
};

NamedTypes s_types;
Stage* s_stage = nullptr;

bool Walls(int, int x, int y, const char*)
{
    return ((x * 5 + y * 3) & 3) != 1;
}

// Every database the load left in the manager goes, so that the next input starts from none.
void ReleaseAll(DataManager* manager)
{
    Array<DMDatabase*> all;
    manager->CopyDatabaseList(&all);
    for (DMDatabase* database : all)
    {
        manager->ReleaseDatabase(database);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StageObjectPool::Global()->Init();
    SetStageActorServices(&s_types);
    WallTileAssembler::SetWallQuery(&Walls);
    s_stage = new Stage();
    s_stage->Init(6, 6, 60, 1);
    SetCurrentStage(s_stage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t tilesetSize = split != nullptr ? (size_t)(split - data) : size;
    const uint8_t* patterns = split != nullptr ? split + 1 : data + size;
    size_t patternsSize = size - tilesetSize - (split != nullptr ? 1 : 0);

    DataManager* manager = DataManager::GetFrameworkInstance();
    manager->CreateDatabase("tilesets/tileset-fuzz.xml")->LoadFromMemory(data, tilesetSize);
    manager->CreateDatabase("tilesets/patterns.xml")->LoadFromMemory(patterns, patternsSize);
    {
        WallTileAssembler assembler("fuzz");
        if (assembler.Load())
        {
            assembler.HasOutput((ActorType*)(void*)&s_type);
            assembler.GetDefaultOutput();
            for (int y = -1; y <= 6; ++y)
            {
                for (int x = -1; x <= 6; ++x)
                {
                    float angle;
                    assembler.FindOutput(x, y, &angle);
                }
            }
            assembler.GetRandomDestroyedCap();
        }
    }
    WallTile_GetAllDestroyedCaps().count = 0;
    ReleaseAll(manager);
    return 0;
}
