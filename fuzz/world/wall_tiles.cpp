// A tileset and patterns database read from XML text, its rules built, and every tile of a small stage
// assembled. Actor types resolve to a fixed stand-in by name.
#include <cstddef>
#include <cstdint>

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
    return ((x * 7 + y * 3) & 3) == 0;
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
    DMDatabase database;
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    WallTileAssembler assembler("fuzz");
    assembler.LoadFromDatabases(&database, &database);
    assembler.HasOutput((ActorType*)(void*)&s_type);
    for (int y = -1; y <= 6; ++y)
    {
        for (int x = -1; x <= 6; ++x)
        {
            float angle;
            assembler.FindOutput(x, y, &angle);
        }
    }
    assembler.GetRandomDestroyedCap();
    WallTile_GetAllDestroyedCaps().count = 0;
    return 0;
}
