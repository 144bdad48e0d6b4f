// The stage script API's stage-wide functions: re-initialising and naming the stage, its ambient light,
// music track and script, pasting other stage files, ground cells and heights, ground tile types, and wall
// tiles from tilesets and actor types. Wrong-typed arguments end a function silently.
#include <algorithm>
#include <cmath>

#include "ScriptSupport.h"
#include "StageScriptNatives.h"
#include "StageScriptSupport.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/DataManager.h"
#include "world/GroundGrid.h"
#include "world/GroundTileType.h"
#include "world/Tileset.h"

using namespace stagescript;

namespace
{
// The framework's first stage is made with these.
const int kCellSize = 60;
const int kGroundSubdivisions = 2;

// The cell at the two positions, when it lies on the current stage's grid.
StageCellTile* ReadCell(HSQUIRRELVM vm, SQInteger first, int* column, int* row)
{
    // The tests run in an order that later ones depend on: the column and row must be read before
    // the bounds check uses them, and the stage must have cells before any are looked up. Callers
    // take null as the one answer for bad arguments, no stage, no cells and a position off the
    // grid.
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, first, column, row) || stage == nullptr || !stage->HasCells() ||
        stage->IsCellOutOfBounds(*column, *row))
    {
        return nullptr;
    }
    return stage->GetCell(*column, *row);
}

// Moves each ground height vertex near the point toward its target by the taper weight.
template <typename Change> void ShapeGround(HSQUIRRELVM vm, Change change)
{
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat radius = 0.0f;
    SQFloat value = 0.0f;
    Stage* stage = GetCurrentStage();
    // The arguments are the last four on the stack: centre x and y, radius, then the value that
    // the change function interprets as an amount or a target height.
    if (!scriptargs::Run(vm, -4, &x, &y, &radius, &value) || stage == nullptr || !stage->HasCells())
    {
        return;
    }
    int across = 0;
    int down = 0;
    groundgrid::GetHeightGridSize(stage, &across, &down);
    float worldWidth = (float)stage->GetWorldWidth();
    float worldHeight = (float)stage->GetWorldHeight();
    // Both divisors used below are guarded here: the world size, and the vertex count less one. A
    // grid with a single vertex across would otherwise divide by zero.
    if (across < 2 || down < 2 || worldWidth <= 0.0f || worldHeight <= 0.0f)
    {
        return;
    }
    // Distances are measured in fractions of the stage, so centre and vertices share a 0 to 1
    // range on both axes. On a stage 1200 high, a radius of 300 gives a reach of 0.25.
    float reach = radius / worldHeight;
    float u = x / worldWidth;
    float v = y / worldHeight;
    bool changed = false;
    for (int row = 0; row < down; ++row)
    {
        for (int column = 0; column < across; ++column)
        {
            // Vertices run from edge to edge, so the last one sits at exactly 1. With five across,
            // column 2 lies at 2 / 4 = 0.5.
            float du = (float)column / (float)(across - 1) - u;
            float dv = (float)row / (float)(down - 1) - v;
            // The weight is the reach left over after the distance, so it peaks at the centre with
            // the reach itself and falls to zero at the rim. With a reach of 0.25, a vertex 0.1
            // away gets 0.15 and the centre gets 0.25. A zero or negative radius leaves every
            // weight at zero, and nothing is touched.
            float weight = std::clamp(reach - std::sqrt(du * du + dv * dv), 0.0f, 1.0f);
            if (weight > 0.0f)
            {
                float height = groundgrid::GetGridHeight(stage, column, row);
                groundgrid::SetGridHeight(stage, column, row, change(height, value, weight));
                changed = true;
            }
        }
    }
    // One refresh follows the whole pass instead of one per vertex, and a brush that reached no
    // vertex skips it.
    if (changed)
    {
        groundgrid::Refresh(stage);
    }
}

// Shared body of the two span queries. An index outside the type table pushes nothing, so the
// script receives null and not a span of zero.
SQInteger PushSpan(HSQUIRRELVM vm, bool alongX)
{
    SQInteger index = 0;
    // The range is tested on the full SQInteger before the cast to int, so a large value cannot
    // wrap into a valid index.
    if (!scriptargs::Integer(vm, -1, &index) || index < 0 || index >= GroundTileType::GetNumberOfTypes())
    {
        return 0;
    }
    GroundTileType* type = GroundTileType::GetByIndex((int)index);
    if (type == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, alongX ? type->widthCells : type->heightCells);
    return 1;
}
} // namespace

namespace stagenatives
{
// Works on the stage that is already current and re-initialises it in place; with no current stage
// nothing is created. Cell size and subdivisions are fixed here, and scripts choose only the width
// and height.
SQInteger Stage_Create(HSQUIRRELVM vm)
{
    int width = 0;
    int height = 0;
    Stage* stage = GetCurrentStage();
    if (scriptargs::Run(vm, -2, &width, &height) && stage != nullptr)
    {
        stage->Init(width, height, kCellSize, kGroundSubdivisions);
    }
    return 0;
}

SQInteger Stage_SetName(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    Stage* stage = GetCurrentStage();
    if (scriptargs::String(vm, -1, &name) && stage != nullptr)
    {
        stage->name.Assign(name);
    }
    return 0;
}

// Returning 0 tells Squirrel that nothing was pushed, so without a stage the script sees null. The
// width and height getters below behave the same way.
SQInteger Stage_GetCellSize(HSQUIRRELVM vm)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, stage->GetCellSize());
    return 1;
}

SQInteger Stage_GetWidth(HSQUIRRELVM vm)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, stage->GetWidth());
    return 1;
}

SQInteger Stage_GetHeight(HSQUIRRELVM vm)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, stage->GetHeight());
    return 1;
}

SQInteger Stage_SetAmbientLight(HSQUIRRELVM vm)
{
    SQFloat r = 0.0f;
    SQFloat g = 0.0f;
    SQFloat b = 0.0f;
    Stage* stage = GetCurrentStage();
    if (scriptargs::Run(vm, -3, &r, &g, &b) && stage != nullptr)
    {
        stage->SetAmbientLight(r, g, b);
    }
    return 0;
}

SQInteger Stage_SetMusicTrack(HSQUIRRELVM vm)
{
    const SQChar* track = nullptr;
    Stage* stage = GetCurrentStage();
    if (scriptargs::String(vm, -1, &track) && stage != nullptr)
    {
        stage->musicTrack.Assign(track);
    }
    return 0;
}

SQInteger Stage_SetStageScript(HSQUIRRELVM vm)
{
    const SQChar* script = nullptr;
    Stage* stage = GetCurrentStage();
    if (scriptargs::String(vm, -1, &script) && stage != nullptr)
    {
        stage->SetStageScript(script);
    }
    return 0;
}

// Unlike the size getters this pushes a value in every case: without a stage the answer is false,
// so a script can use it directly as a condition.
SQInteger Stage_IsStageEditorOpen(HSQUIRRELVM vm)
{
    Stage* stage = GetCurrentStage();
    sq_pushbool(vm, stage != nullptr && stage->editing ? SQTrue : SQFalse);
    return 1;
}

SQInteger Stage_PasteExternalStageToStage(HSQUIRRELVM vm)
{
    const SQChar* file = nullptr;
    SQFloat x = 0.0f;
    SQFloat y = 0.0f;
    SQFloat angle = 0.0f;
    Stage* stage = GetCurrentStage();
    DataManager* data = DataManager::GetFrameworkInstance();
    if (!scriptargs::Run(vm, -4, &file, &x, &y, &angle) || stage == nullptr || data == nullptr)
    {
        return 0;
    }
    // The file's database is looked up only after the stage and the arguments are known to be
    // usable, so a call that cannot paste does not ask for it.
    DMDatabase* database = data->GetDatabase(file);
    if (database == nullptr)
    {
        return 0;
    }
    // Scripts give the angle in degrees while the stage takes radians: 90 becomes about 1.571. The
    // paste must finish before the release below, since it reads from the database.
    stage->PasteExternalStage(database, x, y, (float)(angle * kDegreesToRadians));
    // An edited file is read again next time in developer mode; otherwise it stays for later pastes.
    if (ScriptIsDeveloperMode())
    {
        data->ReleaseDatabase(database);
    }
    return 0;
}

// Takes column, row, tile type, angle in degrees and scale. The type may be given as an index or
// as a string id, and the cell is written only after all five arguments have been read.
SQInteger Stage_SetGroundTile(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    if (!scriptargs::Run(vm, -5, &column, &row))
    {
        return 0;
    }
    GroundTileType* type = nullptr;
    SQInteger index = 0;
    const SQChar* id = nullptr;
    bool indexOutside = false;
    if (scriptargs::Integer(vm, -3, &index))
    {
        // The flag keeps a bad index apart from a null type. A bad index leaves the cell as it
        // was, while a null from the id lookup is still handed on to SetCell.
        indexOutside = index < 0 || index >= GroundTileType::GetNumberOfTypes();
        type = indexOutside ? nullptr : GroundTileType::GetByIndex((int)index);
    }
    else if (scriptargs::String(vm, -3, &id))
    {
        type = GroundTileType::GetById(id);
    }
    else
    {
        return 0;
    }
    SQFloat angle = 0.0f;
    SQFloat scale = 0.0f;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -2, &angle, &scale) || indexOutside || stage == nullptr || !stage->HasCells() ||
        stage->IsCellOutOfBounds(column, row))
    {
        return 0;
    }
    // Opaque white is passed as the cell's colour, so a script that wants a tint calls
    // Stage_SetGroundTileColor after placing the tile.
    stage->SetCell(column, row, type, (float)(angle * kDegreesToRadians), scale,
                   Color{1.0f, 1.0f, 1.0f, 1.0f});
    return 0;
}

SQInteger Stage_RemoveGroundTile(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    if (StageCellTile* cell = ReadCell(vm, -2, &column, &row))
    {
        // Only the type is cleared; the cell's other fields, its colour among them, stay as they
        // were. Stage_GetGroundTileType then returns null for this cell.
        cell->tileType = nullptr;
    }
    return 0;
}

SQInteger Stage_SetGroundTileColor(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    // Column and row sit at -5 and -4, which leaves the three colour components at -3 to -1 for
    // the loop below.
    StageCellTile* cell = ReadCell(vm, -5, &column, &row);
    if (cell == nullptr)
    {
        return 0;
    }
    // Each component is stored as it is read; alpha only once all three were.
    float* components[3] = {&cell->color.r, &cell->color.g, &cell->color.b};
    for (int i = 0; i < 3; ++i)
    {
        SQFloat value = 0.0f;
        if (!scriptargs::Float(vm, -3 + i, &value))
        {
            return 0;
        }
        *components[i] = value;
    }
    cell->color.a = 1.0f;
    return 0;
}

SQInteger Stage_GetGroundTileType(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    StageCellTile* cell = ReadCell(vm, -2, &column, &row);
    // An empty cell and a position off the grid look alike to the script: both give null.
    if (cell == nullptr || cell->tileType == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, cell->tileType->index);
    return 1;
}

SQInteger Stage_AdjustGroundHeightAtPosition(HSQUIRRELVM vm)
{
    // Adds a share of the amount, so repeated calls keep building up. A height of 10 with an
    // amount of 50 and a weight of 0.1 becomes 15; a negative amount digs.
    ShapeGround(vm, [](float height, float amount, float weight) { return height + amount * weight; });
    return 0;
}

SQInteger Stage_SetGroundHeightAtPosition(HSQUIRRELVM vm)
{
    // Moves the height part of the way to the target, so repeated calls approach it. A height of
    // 10 with a target of 50 and a weight of 0.1 becomes 14. As the weight is at most 1, a call
    // cannot overshoot.
    ShapeGround(vm,
                [](float height, float target, float weight) { return height + (target - height) * weight; });
    return 0;
}

SQInteger GroundTileType_GetTypeById(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!scriptargs::String(vm, -1, &id))
    {
        return 0;
    }
    GroundTileType* type = GroundTileType::GetById(id);
    if (type == nullptr)
    {
        return 0;
    }
    sq_pushinteger(vm, type->index);
    return 1;
}

SQInteger GroundTileType_GetSpanX(HSQUIRRELVM vm)
{
    return PushSpan(vm, true);
}

SQInteger GroundTileType_GetSpanY(HSQUIRRELVM vm)
{
    return PushSpan(vm, false);
}

SQInteger Stage_SetWallTileFromTileset(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    const SQChar* tileset = nullptr;
    Stage* stage = GetCurrentStage();
    if (scriptargs::Run(vm, -3, &column, &row, &tileset) && stage != nullptr)
    {
        // Cell coordinates become world units with the stage's own cell size and no half-cell
        // offset: with cells of 60, column 3 gives x = 180.
        float size = (float)stage->GetCellSize();
        TilesetManager::Get().SetWallTileFromTileset(tileset, (float)column * size, (float)row * size);
    }
    return 0;
}

SQInteger Stage_AddWallTileFromActorType(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    const SQChar* typeName = nullptr;
    SQFloat angle = 0.0f;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -4, &column, &row, &typeName, &angle) || stage == nullptr)
    {
        return 0;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType(typeName, true);
    if (type == nullptr)
    {
        return 0;
    }
    float size = (float)stage->GetCellSize();
    Vector3 point{(float)column * size, (float)row * size, 0.0f};
    // The third argument is true here, where Stage_CreateActor passes false for an ordinary actor.
    // The position is the cell coordinate times the cell size, at height zero, as for tileset
    // walls.
    return ReturnHandle(vm, stage->CreateActor(type, point, true, (float)(angle * kDegreesToRadians)));
}

SQInteger Stage_GetWallTileActorInTileset(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    const SQChar* tileset = nullptr;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -3, &column, &row, &tileset) || stage == nullptr)
    {
        return 0;
    }
    // The lookup takes the cell coordinates as they are, together with the cell size, so no world
    // position is worked out here.
    return ReturnHandle(
        vm, TilesetManager::Get().GetWallOfTilesetAtCell(stage->GetCellSize(), column, row, tileset));
}

SQInteger Stage_GetFirstWallTileActor(HSQUIRRELVM vm)
{
    int column = 0;
    int row = 0;
    Stage* stage = GetCurrentStage();
    if (!scriptargs::Run(vm, -2, &column, &row) || stage == nullptr)
    {
        return 0;
    }
    // No tileset is named, so the wall flag alone decides which actors in the cell count.
    return ReturnHandle(
        vm, TilesetManager::Get().GetFirstActorAtCell(stage->GetCellSize(), column, row, ACTOR_FLAG_WALL));
}

SQInteger ActorType_BelongsToTilesetCategory(HSQUIRRELVM vm)
{
    const SQChar* typeName = nullptr;
    const SQChar* category = nullptr;
    if (!scriptargs::Run(vm, -2, &typeName, &category))
    {
        return 0;
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType(typeName, true);
    // An unknown type name gives null, not false, so a script can tell a missing type from one
    // outside the category.
    if (type == nullptr)
    {
        return 0;
    }
    sq_pushbool(vm, TilesetManager::Get().BelongsToTilesetCategory(type, category) ? SQTrue : SQFalse);
    return 1;
}
} // namespace stagenatives
