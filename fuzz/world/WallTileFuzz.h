// Shared by the wall tile targets: actor types resolving to a fixed stand-in by name, a small current stage
// with a fixed pattern of walls, and every tile of it assembled by a loaded tileset.
#pragma once

#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"
#include "world/WallTile.h"

namespace wallfuzz
{
inline char s_type;

inline ActorType* StandIn()
{
    return (ActorType*)(void*)&s_type;
}

class NamedTypes : public StageActorServices
{
  public:
    ActorType* FindActorType(const char* name) override { return name[0] != '\0' ? StandIn() : nullptr; }
    const char* GetActorTypeName(ActorType*) override { return "wall"; }
};

// Made once, before any input, so that none of it is taken for a leak.
inline void Init(bool (*walls)(int tileSize, int x, int y, const char* category))
{
    static NamedTypes types;
    StageObjectPool::Global()->Init();
    SetStageActorServices(&types);
    WallTileAssembler::SetWallQuery(walls);
    Stage* stage = new Stage();
    stage->Init(6, 6, 60, 1);
    SetCurrentStage(stage);
}

inline void AssembleAll(WallTileAssembler& assembler)
{
    assembler.HasOutput(StandIn());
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
    WallTile_GetAllDestroyedCaps().count = 0;
}
} // namespace wallfuzz
