// Tilesets by id and the cell queries behind wall placement: walls are ordinary actors standing exactly
// on their tile's point of the current stage.
#include "world/Tileset.h"

#include <cmath>
#include <cstring>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "framework/EmberlineCore.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Places and removes wall actors on a tile grid. A world position becomes a tile, the tileset's
// assembler picks the actor type that suits the surroundings, old walls of the category give way
// to the new one, and the eight neighbours are chosen again. No wall grid is stored: queries
// search the current stage and keep the actors standing on the tile's point. The manager's entries
// own the assemblers, and building the manager installs the query through which assemblers see
// existing walls. Tilesets must be loaded before walls can be placed.
const int kCellHits = 64;
const int kWideHits = 2048;
const uint32_t kActorKindMask = 8;
// The actor flag that marks a wall tile.
const uint32_t kWallTileFlag = 1u << 1;

// The actors the box query returns that stand on the tile point; by squared distance, or plain distance
// for the wide queries.
int ActorsOnPoint(StageObject** out, int capacity, int tileSize, int x, int y, bool squared)
{
    // The box query is only a coarse search; the distance test below then packs the matches to the
    // front of out. This works in place because kept never passes i.
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    float px = (float)x * (float)tileSize;
    float py = (float)y * (float)tileSize;
    int count = stage->QueryStageObjectsInsideRectangle(out, capacity, kActorKindMask, px, py,
                                                        (float)tileSize, (float)tileSize);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3& p = out[i]->transform.worldPosition;
        float d = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py) + p.z * p.z;
        // The same limit gives two tolerances: squared queries accept about 0.032 units of
        // distance, plain ones only 0.001. An actor 0.02 away has d = 0.0004, so it passes the
        // first and fails the second. Height counts too, so a raised actor is not on the tile.
        if ((squared ? d : sqrtf(d)) < 0.001f)
        {
            out[kept++] = out[i];
        }
    }
    return kept;
}

// Zero hit points already count as dead.
bool Living(const StageObject* actor)
{
    return GetStageActorServices()->GetHitPoints(actor) > 0.0f;
}

bool WallQuery(int tileSize, int x, int y, const char* category)
{
    return TilesetManager::Get().GetWallOfCategoryAtCell(tileSize, x, y, category) != nullptr;
}
} // namespace

TilesetManager& TilesetManager::Get()
{
    static TilesetManager manager;
    return manager;
}

TilesetManager::TilesetManager() : allDestroyedCaps(WallTile_GetAllDestroyedCaps())
{
    // Until a query is installed, GetCellKernel can't report any walls, so the manager must exist
    // before outputs are looked up.
    WallTileAssembler::SetWallQuery(&WallQuery);
}

TilesetManager::~TilesetManager()
{
    Free();
}

int Tileset_WorldToTile(float world, int tileSize)
{
    // Tile points are centres, so the nearest one wins: with size 60, 89 gives tile 1 and 90 gives
    // tile 2. Halves round away from zero, so -90 gives -2. A size of zero or less falls back to
    // 60.
    float tile = roundf(world / (float)(tileSize > 0 ? tileSize : 60));
    // Far off any stage; kept in range for the conversion.
    if (!(fabsf(tile) < 1.0e9f))
    {
        // The negated comparison also catches NaN, which fails every comparison and ends up at the
        // positive limit.
        return tile < 0.0f ? -1000000000 : 1000000000;
    }
    return (int)tile;
}

// Deletes the assemblers with their entries, so assembler pointers obtained earlier must not be
// used after this or after Reload.
void TilesetManager::Free()
{
    for (Entry* entry : entries)
    {
        delete entry->assembler;
        delete entry;
    }
    entries.count = 0;
}

// Adds an entry when the id is unknown, with null treated as the empty id. Lookups that must not
// add one walk the entries themselves, as GetWallTileAssemblerByTilesetId does.
TilesetManager::Entry* TilesetManager::GetEntry(const char* id)
{
    const char* text = id != nullptr ? id : "";
    for (Entry* entry : entries)
    {
        if (strcmp(entry->id.CStr(), text) == 0)
        {
            return entry;
        }
    }
    Entry* entry = new Entry();
    entry->id = text;
    entries.Add(entry);
    return entry;
}

void TilesetManager::LoadTilesets()
{
    cv_string_list_t* list = CV_File_FindFiles("tilesets/", "*.xml", false);
    for (int i = 0; list != nullptr && i < list->count && !GetEmberlineCore().IsQuitting(); ++i)
    {
        const char* path = list->items[i];
        // Only files with this prefix count, and the rest of the name is the id:
        // "tilesets/tileset-brick.xml" gives "brick".
        const char* at = path != nullptr ? strstr(path, "/tileset-") : nullptr;
        if (at == nullptr)
        {
            continue;
        }
        String id(at + strlen("/tileset-"));
        const char* text = id.CStr();
        size_t length = strlen(text);
        if (length >= 4 && strcmp(text + length - 4, ".xml") == 0)
        {
            id = String(text, (int)length - 4);
        }
        WallTileAssembler* assembler = new WallTileAssembler(id.CStr());
        assembler->Load();
        Entry* entry = GetEntry(id.CStr());
        // If two files give the same id, the later one replaces the earlier assembler, which is
        // freed here.
        delete entry->assembler;
        entry->assembler = assembler;
    }
    CV_Core_FreeStringList(list);
}

void TilesetManager::Reload()
{
    Free();
    LoadTilesets();
}

// A null or empty id returns null quietly, while an unknown one is also reported.
WallTileAssembler* GetWallTileAssemblerByTilesetId(const char* id)
{
    if (id == nullptr || id[0] == '\0')
    {
        return nullptr;
    }
    for (TilesetManager::Entry* entry : TilesetManager::Get().entries)
    {
        if (strcmp(entry->id.CStr(), id) == 0 && entry->assembler != nullptr)
        {
            return entry->assembler;
        }
    }
    CV_Core_Report(1, "GetWallTileAssemblerByTilesetId: Unknown tileset id '%s'.", id);
    return nullptr;
}

// The first entry in load order wins when several tilesets list the same type.
WallTileAssembler* TilesetManager::FindTilesetForActorType(ActorType* type)
{
    for (Entry* entry : entries)
    {
        if (entry->assembler != nullptr && entry->assembler->HasOutput(type))
        {
            return entry->assembler;
        }
    }
    return nullptr;
}

// Checks every tileset rather than just the first that lists the type, so a type shared by two
// tilesets belongs to both categories.
bool TilesetManager::BelongsToTilesetCategory(ActorType* type, const char* category)
{
    if (category == nullptr)
    {
        return false;
    }
    for (Entry* entry : entries)
    {
        if (entry->assembler != nullptr && strcmp(entry->assembler->category.CStr(), category) == 0 &&
            entry->assembler->HasOutput(type))
        {
            return true;
        }
    }
    return false;
}

// All the given flags must be set on the actor; with flags 0 any living actor qualifies.
StageObject* TilesetManager::GetFirstActorAtCell(int tileSize, int x, int y, uint32_t flags)
{
    StageObject* hits[kCellHits];
    int count = ActorsOnPoint(hits, kCellHits, tileSize, x, y, true);
    for (int i = 0; i < count; ++i)
    {
        if (Living(hits[i]) && (GetStageActorServices()->GetFlags(hits[i]) & flags) == flags)
        {
            return hits[i];
        }
    }
    return nullptr;
}

// The out array needs room for kCellHits entries, since no count limit is passed in. The same
// holds for GetDeadActorsAtCell.
int TilesetManager::GetActorsAtCell(StageObject** out, int tileSize, int x, int y)
{
    StageObject* hits[kCellHits];
    int count = ActorsOnPoint(hits, kCellHits, tileSize, x, y, true);
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        if (Living(hits[i]))
        {
            out[n++] = hits[i];
        }
    }
    return n;
}

int TilesetManager::GetDeadActorsAtCell(StageObject** out, int tileSize, int x, int y)
{
    StageObject* hits[kCellHits];
    int count = ActorsOnPoint(hits, kCellHits, tileSize, x, y, true);
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!Living(hits[i]))
        {
            out[n++] = hits[i];
        }
    }
    return n;
}

StageObject* TilesetManager::GetWallOfTilesetAtCell(int tileSize, int x, int y, const char* id)
{
    WallTileAssembler* assembler = GetWallTileAssemblerByTilesetId(id);
    if (assembler == nullptr)
    {
        return nullptr;
    }
    // The static buffer keeps 2048 pointers off the stack but is shared by all calls, so this must
    // not run on two threads at once.
    static StageObject* hits[kWideHits];
    int count = ActorsOnPoint(hits, kWideHits, tileSize, x, y, false);
    for (int i = 0; i < count; ++i)
    {
        if (Living(hits[i]) && assembler->HasOutput(GetStageActorServices()->GetActorType(hits[i])))
        {
            return hits[i];
        }
    }
    return nullptr;
}

StageObject* TilesetManager::GetWallOfCategoryAtCell(int tileSize, int x, int y, const char* category)
{
    static StageObject* hits[kWideHits];
    int count = ActorsOnPoint(hits, kWideHits, tileSize, x, y, false);
    for (int i = 0; i < count; ++i)
    {
        if (Living(hits[i]) &&
            BelongsToTilesetCategory(GetStageActorServices()->GetActorType(hits[i]), category))
        {
            return hits[i];
        }
    }
    return nullptr;
}

void TilesetManager::DeleteActorsAtCell(int tileSize, int x, int y)
{
    StageObject* hits[kCellHits];
    // The actors are collected before the first deletion, so deleting never happens while the
    // stage is being searched.
    int count = GetActorsAtCell(hits, tileSize, x, y);
    for (int i = 0; i < count; ++i)
    {
        GetCurrentStage()->DeleteStageObject(hits[i]);
    }
}

void TilesetManager::DeleteWallsOfCategoryAtCell(int tileSize, int x, int y, const char* category)
{
    StageObject* hits[kCellHits];
    int count = GetActorsAtCell(hits, tileSize, x, y);
    for (int i = 0; i < count; ++i)
    {
        if (BelongsToTilesetCategory(GetStageActorServices()->GetActorType(hits[i]), category))
        {
            GetCurrentStage()->DeleteStageObject(hits[i]);
        }
    }
}

// Returns null without a type or stage, or when the stage creates no actor. The tile's point is
// its index times the tile size, the same spot ActorsOnPoint looks for.
StageObject* TilesetManager::CreateWallActorAtCell(int tileSize, int x, int y, ActorType* type, float scale,
                                                   float angle)
{
    Stage* stage = GetCurrentStage();
    if (type == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    StageObject* actor = stage->CreateActor(
        type, Vector3{(float)x * (float)tileSize, (float)y * (float)tileSize, 0.0f}, true, angle);
    if (actor == nullptr)
    {
        return nullptr;
    }
    StageActorServices* actors = GetStageActorServices();
    // The wall flag is added to the flags the actor already has, so those stay set.
    actors->SetFlags(actor, actors->GetFlags(actor) | kWallTileFlag);
    actor->SetScale(scale);
    return actor;
}

void TilesetManager::SetWallTileFromTileset(const char* id, float worldX, float worldY)
{
    WallTileAssembler* assembler = GetWallTileAssemblerByTilesetId(id);
    if (assembler == nullptr)
    {
        return;
    }
    int s = assembler->tileSize;
    int x = Tileset_WorldToTile(worldX, s);
    int y = Tileset_WorldToTile(worldY, s);
    float angle = 0.0f;
    // The output is looked up before anything is deleted, so a tile that matches no pattern keeps
    // its old walls.
    ActorType* type = assembler->FindOutput(x, y, &angle);
    if (type == nullptr)
    {
        CV_Core_Log(1, "Unable to find tile output for cell (%d,%d) from tileset '%s'.", x, y, id);
        return;
    }
    String category = assembler->category;
    DeleteWallsOfCategoryAtCell(s, x, y, category.CStr());
    CreateWallActorAtCell(s, x, y, type, 1.0f, angle);
    // Runs after the new wall exists, because the neighbours' patterns depend on seeing it.
    UpdateNeighbours(s, x, y, category.CStr());
}

// Removes every living actor on the point, not only walls. The null category lets neighbours of
// any tileset adapt to the gap.
void TilesetManager::RemoveWallTile(int tileSize, float worldX, float worldY)
{
    int x = Tileset_WorldToTile(worldX, tileSize);
    int y = Tileset_WorldToTile(worldY, tileSize);
    DeleteActorsAtCell(tileSize, x, y);
    UpdateNeighbours(tileSize, x, y, nullptr);
}

// A pattern covers three by three tiles, so a change affects only the eight tiles around it. The
// walls recreated here keep their tileset, and the update doesn't spread further.
void TilesetManager::UpdateNeighbours(int tileSize, int x, int y, const char* category)
{
    for (int ty = y - 1; ty <= y + 1; ++ty)
    {
        for (int tx = x - 1; tx <= x + 1; ++tx)
        {
            if (tx == x && ty == y)
            {
                continue;
            }
            StageObject* actors[kCellHits];
            // This is a snapshot, so walls created in the loop below are not processed again.
            int count = GetActorsAtCell(actors, tileSize, tx, ty);
            for (int i = 0; i < count; ++i)
            {
                WallTileAssembler* tileset =
                    FindTilesetForActorType(GetStageActorServices()->GetActorType(actors[i]));
                if (tileset == nullptr)
                {
                    continue;
                }
                // A tileset without a category never matches a given one; it is updated only when
                // category is null.
                if (category != nullptr &&
                    (tileset->category.CStr()[0] == '\0' || strcmp(tileset->category.CStr(), category) != 0))
                {
                    continue;
                }
                GetCurrentStage()->DeleteStageObject(actors[i]);
                float angle = 0.0f;
                ActorType* type = tileset->FindOutput(tx, ty, &angle);
                if (type != nullptr)
                {
                    CreateWallActorAtCell(tileSize, tx, ty, type, 1.0f, angle);
                }
            }
        }
    }
}
