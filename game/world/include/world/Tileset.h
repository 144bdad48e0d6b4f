// The tilesets of "tilesets/" by id, and the wall tiles they place on the current stage.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "world/WallTile.h"

class StageObject;

class TilesetManager
{
  public:
    struct Entry
    {
        String id;
        WallTileAssembler* assembler = nullptr;
    };

    static TilesetManager& Get();
    TilesetManager();
    ~TilesetManager();
    TilesetManager(const TilesetManager&) = delete;
    TilesetManager& operator=(const TilesetManager&) = delete;

    void LoadTilesets();
    void Reload();
    void Free();
    Entry* GetEntry(const char* id);
    WallTileAssembler* FindTilesetForActorType(ActorType* type);
    bool BelongsToTilesetCategory(ActorType* type, const char* category);
    void SetWallTileFromTileset(const char* id, float worldX, float worldY);
    void RemoveWallTile(int tileSize, float worldX, float worldY);
    void UpdateNeighbours(int tileSize, int x, int y, const char* category);

    // Actors standing exactly on the tile point of the current stage.
    StageObject* GetFirstActorAtCell(int tileSize, int x, int y, uint32_t flags);
    int GetActorsAtCell(StageObject** out, int tileSize, int x, int y);
    int GetDeadActorsAtCell(StageObject** out, int tileSize, int x, int y);
    StageObject* GetWallOfTilesetAtCell(int tileSize, int x, int y, const char* id);
    StageObject* GetWallOfCategoryAtCell(int tileSize, int x, int y, const char* category);
    void DeleteActorsAtCell(int tileSize, int x, int y);
    void DeleteWallsOfCategoryAtCell(int tileSize, int x, int y, const char* category);
    StageObject* CreateWallActorAtCell(int tileSize, int x, int y, ActorType* type, float scale, float angle);

    Array<Entry*> entries;
    Array<ActorType*>& allDestroyedCaps;
};

// Null for a null or empty id (silently) and for an unknown one (reported).
WallTileAssembler* GetWallTileAssemblerByTilesetId(const char* id);
// The tile of a world coordinate, halves rounded away from zero.
int Tileset_WorldToTile(float world, int tileSize);
