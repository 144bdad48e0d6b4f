// Wall tile rules: patterns read from the shared patterns file, each with its three rotations, matched
// against a tile's neighbourhood on the current stage.
#include "world/WallTile.h"

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Chooses the actor type and angle of a wall tile from the three by three tiles around it. Loading
// turns each shared pattern that the tileset has an array for into four rules, one per quarter
// turn. FindOutput describes the surroundings as nine symbols and takes the first rule that
// matches, so rule order is priority. Floor is read from the current stage, while walls come
// through a query function installed from outside. Destroyed caps are kept per assembler and also
// in one list shared by all of them.
WallTileAssembler::WallQuery s_wallQuery = nullptr;
Array<ActorType*> s_allDestroyedCaps;

// Accepts a null database, so Load can go on to the default patterns path when the tileset is not
// found.
const char* NodeValue(DMDatabase* database, const char* arrayId, const char* nodeId, const char* key)
{
    return database != nullptr ? database->GetValue(arrayId, nodeId, key) : nullptr;
}

void AddOnce(Array<ActorType*>& list, ActorType* type)
{
    for (ActorType* existing : list)
    {
        if (existing == type)
        {
            return;
        }
    }
    list.Add(type);
}

// The actor types named by "output" in every node of the array, loaded through the actor layer.
void ReadOutputs(DMDatabase* database, const char* arrayId, Array<ActorType*>* outputs)
{
    int count = database->GetArrayNumberOfNodes(arrayId);
    for (int i = 0; i < count; ++i)
    {
        const char* name = database->GetArrayNodeValueByIndex(arrayId, i, "output");
        // Names the actor layer doesn't know are left out, so outputs can be shorter than the
        // array.
        ActorType* type = name != nullptr ? GetStageActorServices()->FindActorType(name) : nullptr;
        if (type != nullptr)
        {
            outputs->Add(type);
        }
    }
}
} // namespace

void WallTileAssembler::SetWallQuery(WallQuery query)
{
    s_wallQuery = query;
}

Array<ActorType*>& WallTile_GetAllDestroyedCaps()
{
    return s_allDestroyedCaps;
}

WallTileAssembler::WallTileAssembler(const char* tilesetId) : id(tilesetId != nullptr ? tilesetId : "") {}

WallTileAssembler::~WallTileAssembler()
{
    FreeRules();
}

// Resetting the count lets the list be refilled and keeps the destructor from deleting the same
// rules twice.
void WallTileAssembler::FreeRules()
{
    for (WallTileRule* rule : rules)
    {
        delete rule;
    }
    rules.count = 0;
}

// Only commas separate fields, so a line break doesn't end one, and just the first visible
// character of each counts: "WF, 0" gives 'W' and '0'. Missing fields stay zero, which matches no
// symbol GetCellKernel produces, so such a rule never applies to a tile.
void WallTileAssembler::ParseKernel(const char* text, char kernel[9])
{
    memset(kernel, 0, 9);
    if (text == nullptr)
    {
        return;
    }
    int field = 0;
    bool fieldStarted = false;
    for (const char* p = text; *p != '\0' && field < 9; ++p)
    {
        char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            continue;
        }
        if (c == ',')
        {
            ++field;
            fieldStarted = false;
            continue;
        }
        if (!fieldStarted)
        {
            kernel[field] = c;
            fieldStarted = true;
        }
    }
}

bool WallTileAssembler::Load()
{
    DataManager* manager = DataManager::GetFrameworkInstance();
    if (manager == nullptr)
    {
        return false;
    }
    if (database != nullptr)
    {
        database->Reload();
    }
    String path;
    path.AssignFormat("tilesets/tileset-%s.xml", id.CStr());
    database = manager->GetDatabase(path.CStr());
    const char* patternsPath = NodeValue(database, "INFO", "patterns", "value");
    DMDatabase* patterns = manager->GetDatabase(
        patternsPath != nullptr && patternsPath[0] != '\0' ? patternsPath : "tilesets/patterns.xml");
    LoadFromDatabases(database, patterns);
    // Reports only whether the tileset was found. Without patterns there are no rules, and
    // FindOutput returns null.
    return database != nullptr;
}

void WallTileAssembler::LoadFromDatabases(DMDatabase* tileset, DMDatabase* patterns)
{
    FreeRules();
    // Set before the early return, so HasOutput still works when the patterns are missing.
    database = tileset;
    if (patterns == nullptr || patterns->GetArray("KERNELS") == nullptr || tileset == nullptr)
    {
        return;
    }
    int caps = tileset->GetArrayNumberOfNodes("WALL_DESTROYED_CAP");
    for (int i = 0; i < caps; ++i)
    {
        const char* name = tileset->GetArrayNodeValueByIndex("WALL_DESTROYED_CAP", i, "output");
        ActorType* type = name != nullptr ? GetStageActorServices()->FindActorType(name) : nullptr;
        if (type != nullptr)
        {
            destroyedCaps.Add(type);
            // Several tilesets can name the same cap, but the shared list holds it once.
            AddOnce(s_allDestroyedCaps, type);
        }
    }
    const char* categoryText = NodeValue(tileset, "INFO", "category", "value");
    category = categoryText != nullptr ? categoryText : "";
    const char* sizeText = NodeValue(tileset, "INFO", "tile_size", "value");
    // Text that isn't a number becomes 0 and is caught by the check below.
    tileSize = sizeText != nullptr ? atoi(sizeText) : 60;
    // A zero or negative size would divide by zero when a world position is turned into a tile.
    if (tileSize < 1)
    {
        CV_Core_Log(1, "Tileset '%s': tile size %d replaced by 60.", id.CStr(), tileSize);
        tileSize = 60;
    }

    int kernels = patterns->GetArrayNumberOfNodes("KERNELS");
    for (int i = 0; i < kernels; ++i)
    {
        const char* tileId = patterns->GetArrayNodeValueByIndex("KERNELS", i, "tile_id");
        // Patterns are shared between tilesets; one that this tileset has no array for yields no
        // rule.
        if (tileId == nullptr || tileset->GetArray(tileId) == nullptr)
        {
            continue;
        }
        WallTileRule* rule = new WallTileRule();
        rule->tileId = tileId;
        const char* angleText = patterns->GetArrayNodeValueByIndex("KERNELS", i, "angle");
        // Pattern angles are in degrees and rules hold radians, so 90 becomes about 1.5708.
        rule->angle = angleText != nullptr ? (float)(atof(angleText) * 3.14159265358979323846 / 180.0) : 0.0f;
        ReadOutputs(tileset, tileId, &rule->outputs);
        ParseKernel(patterns->GetArrayNodeValueByIndex("KERNELS", i, "DATA"), rule->kernel);
        rules.Add(rule);

        // Each row lists, for every cell of the turned pattern, the cell of the original it is
        // copied from. A 'W' at index 0 moves to index 2, then 8, then 6, while the centre stays
        // at 4. The rows must stay in step with kAngles.
        static const int kTurns[3][9] = {
            {6, 3, 0, 7, 4, 1, 8, 5, 2}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 5, 8, 1, 4, 7, 0, 3, 6}};
        static const float kAngles[3] = {1.5707964f, 3.1415927f, 4.712389f};
        for (int t = 0; t < 3; ++t)
        {
            WallTileRule* turned = new WallTileRule();
            turned->tileId = rule->tileId;
            turned->outputs = rule->outputs;
            turned->angle = rule->angle + kAngles[t];
            for (int k = 0; k < 9; ++k)
            {
                turned->kernel[k] = rule->kernel[kTurns[t][k]];
            }
            // The turns follow the unturned rule, so a pattern that looks the same after turning
            // always matches with its own angle.
            rules.Add(turned);
        }
    }
}

// Compares names against the outputs of all arrays in the database, so destroyed caps count as
// part of the tileset too.
bool WallTileAssembler::HasOutput(ActorType* type) const
{
    const char* name = type != nullptr ? GetStageActorServices()->GetActorTypeName(type) : nullptr;
    if (name == nullptr || database == nullptr)
    {
        return false;
    }
    for (int a = 0; a < database->GetNumberOfArrays(); ++a)
    {
        DMArray* array = database->GetArrayByIndex(a);
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            const char* output = array->GetNodeValueByIndex(n, "output");
            if (output != nullptr && strcmp(output, name) == 0)
            {
                return true;
            }
        }
    }
    return false;
}

// Looks only at the first rule; if that one has no outputs the result is null, whatever later
// rules hold.
ActorType* WallTileAssembler::GetDefaultOutput() const
{
    return rules.count > 0 && rules[0]->outputs.count > 0 ? rules[0]->outputs[0] : nullptr;
}

void WallTileAssembler::GetCellKernel(int x, int y, char kernel[9]) const
{
    Stage* stage = GetCurrentStage();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            int tx = x - 1 + column;
            int ty = y - 1 + row;
            // '0' stands for a tile without floor or outside the stage.
            char symbol = '0';
            if (stage != nullptr)
            {
                int cx = tx;
                int cy = ty;
                if (stage->GetCellSize() != tileSize)
                {
                    // Tiles and stage cells may differ in size: tile 3 of size 60 starts at 180,
                    // which is cell 4 when cells are 40 wide. The product is taken in 64 bits so
                    // it can't overflow.
                    cx = (int)((int64_t)tx * tileSize / stage->GetCellSize());
                    cy = (int)((int64_t)ty * tileSize / stage->GetCellSize());
                }
                bool inside = cx >= 0 && cy >= 0 && cx < stage->GetWidth() && cy < stage->GetHeight();
                if (inside && stage->GetCell(cx, cy)->tileType != nullptr)
                {
                    symbol = 'F';
                }
            }
            // A wall overrides the floor beneath it, so this test comes last.
            if (s_wallQuery != nullptr && s_wallQuery(tileSize, tx, ty, category.CStr()))
            {
                symbol = 'W';
            }
            kernel[row * 3 + column] = symbol;
        }
    }
}

// '*' matches anything and 'E' matches either 'F' or '0', on both sides of the comparison. All
// nine cells must match.
bool WallTileAssembler::MatchesKernel(const WallTileRule& rule, const char kernel[9])
{
    for (int k = 0; k < 9; ++k)
    {
        char p = rule.kernel[k];
        char c = kernel[k];
        bool match = p == c || p == '*' || c == '*' || (p == 'E' && (c == 'F' || c == '0')) ||
                     (c == 'E' && (p == 'F' || p == '0'));
        if (!match)
        {
            return false;
        }
    }
    return true;
}

ActorType* WallTileAssembler::FindOutput(int x, int y, float* angle) const
{
    char kernel[9];
    GetCellKernel(x, y, kernel);
    // The centre counts as a wall whether or not one stands there, so an output can be chosen
    // before the wall is placed.
    kernel[4] = 'W';
    for (const WallTileRule* rule : rules)
    {
        if (!MatchesKernel(*rule, kernel))
        {
            continue;
        }
        *angle = rule->angle;
        // The first matching rule decides even when it has no outputs; later rules are not tried.
        if (rule->outputs.count == 0)
        {
            return nullptr;
        }
        int64_t sum = (int64_t)x + y;
        // The choice depends only on the position, so a tile gets the same variant each time and
        // its side neighbours get the next or previous one. With three outputs, tile (-3, 1) has
        // the sum -2, made 2, and takes outputs[2].
        return rule->outputs[(int)((sum < 0 ? -sum : sum) % rule->outputs.count)];
    }
    *angle = 0.0f;
    return nullptr;
}

ActorType* WallTileAssembler::GetRandomDestroyedCap() const
{
    // The count check also keeps the remainder from dividing by zero.
    return destroyedCaps.count > 0 ? destroyedCaps[rand() % destroyedCaps.count] : nullptr;
}
