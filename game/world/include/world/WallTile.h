// Walls assembled from tilesets: each tile looks at its 3 x 3 neighbourhood (walls, ground, nothing) and
// takes the actor type and rotation of the first pattern that matches.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class ActorType;
class DMDatabase;

struct WallTileRule
{
    String tileId;
    char kernel[9] = {};
    Array<ActorType*> outputs;
    float angle = 0.0f;
};

class WallTileAssembler
{
  public:
    // Whether a wall of the category stands at the tile (the tileset manager answers from the stage).
    typedef bool (*WallQuery)(int tileSize, int x, int y, const char* category);
    static void SetWallQuery(WallQuery query);

    explicit WallTileAssembler(const char* id);
    ~WallTileAssembler();
    WallTileAssembler(const WallTileAssembler&) = delete;
    WallTileAssembler& operator=(const WallTileAssembler&) = delete;

    // Opens "tilesets/tileset-<id>.xml" and its patterns file through the framework's data manager.
    bool Load();
    // Builds the rules from a tileset database and its patterns (null or without "KERNELS": no rules).
    void LoadFromDatabases(DMDatabase* tileset, DMDatabase* patterns);
    bool HasOutput(ActorType* type) const;
    ActorType* GetDefaultOutput() const;
    // Nine symbols, rows from the top-left.
    void GetCellKernel(int x, int y, char kernel[9]) const;
    static bool MatchesKernel(const WallTileRule& rule, const char kernel[9]);
    // Null (angle 0) when no rule matches.
    ActorType* FindOutput(int x, int y, float* angle) const;
    ActorType* GetRandomDestroyedCap() const;
    // The nine symbols of a "DATA" text; missing fields are NUL.
    static void ParseKernel(const char* text, char kernel[9]);

    char symbols[5] = {'W', 'E', 'F', '0', '*'};
    Array<WallTileRule*> rules;
    String id;
    String category;
    int32_t tileSize = 60;
    DMDatabase* database = nullptr;
    Array<ActorType*> destroyedCaps;

  private:
    void FreeRules();
};

// Every destroyed-wall cap of every tileset, each once (kept by the tileset manager).
Array<ActorType*>& WallTile_GetAllDestroyedCaps();
