// The stage file reader: a stage database into a stage, whole or pasted at a place and angle, and the
// stage's file entry points (load, save, snapshots, prefabs).
#include "world/StageDefinition.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/BlendMode.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/KeyValue.h"
#include "content/ParticleEffect.h"
#include "world/Camera.h"
#include "world/GroundTileType.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageLog.h"
#include "world/StageServices.h"
#include "framework/GameStage.h"

namespace
{
// Files give angles in degrees while object transforms, cells and the camera take radians, so each
// angle read below is multiplied by this. The angles passed to ReadAt, Paste and AddPrefab are in
// radians already.
const float kDegreesToRadians = 0.017453292519943295f;

// A thin wrapper with a plain function signature, so that its address can sit in a
// StageFileResources table; the next two work the same way.
cv_bitmap_t* EngineBitmap(const char* name)
{
    return CV_Graphics_GetBitmap(name);
}

cv_font_t* EngineFont(const char* name)
{
    return CV_Graphics_GetFont(name);
}

ParticleEffect* EngineEffect(const char* fileName)
{
    return ParticleEffectManager::GetInstance()->GetEffect(fileName);
}

// A null effect gives a null name, so callers need no check of their own first.
const char* EffectName(const ParticleEffect* effect)
{
    return effect != nullptr ? effect->GetName().CStr() : nullptr;
}

const StageFileResources kEngineResources = {&EngineBitmap, &EngineFont, &EngineEffect, &EffectName};
// The lookups in force. ReadObject goes through this copy for bitmaps, fonts and effects, so they
// can be swapped without touching the reader.
StageFileResources s_resources = kEngineResources;

// Takes a null node and answers null, so the readers below can be handed the result of GetNode
// directly even when the file lacks that node.
const char* Value(const DMNode* node, const char* key)
{
    return node != nullptr ? node->GetValue(key) : nullptr;
}

// The fallback stands in only for a missing attribute. Text that is present but is no number goes
// through atof and reads 0, so scale="abc" gives 0 and not the fallback of 1.
float ReadFloat(const DMNode* node, const char* key, float fallback)
{
    const char* text = Value(node, key);
    return text != nullptr ? (float)atof(text) : fallback;
}

int ReadInt(const DMNode* node, const char* key, int fallback)
{
    const char* text = Value(node, key);
    return text != nullptr ? atoi(text) : fallback;
}

// Matching is exact: "1", "true" and "TRUE" are true, and other text that is present, "True" or
// "yes" included, is false even where the fallback is true.
bool ReadBool(const DMNode* node, const char* key, bool fallback)
{
    const char* text = Value(node, key);
    if (text == nullptr)
    {
        return fallback;
    }
    return strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0;
}

// Three comma-separated floats; missing ones read 0, a part longer than 511 characters reads 0.
Vector3 ReadVector(const char* text)
{
    // Starting from zeros is what makes missing parts read 0: "0,1" fills two entries and leaves z
    // at 0. Null text skips the loop altogether.
    float parts[3] = {0.0f, 0.0f, 0.0f};
    const char* p = text;
    for (int i = 0; i < 3 && p != nullptr && *p != 0; ++i)
    {
        const char* comma = strchr(p, ',');
        size_t length = comma != nullptr ? (size_t)(comma - p) : strlen(p);
        if (length <= 511)
        {
            // Each part is copied out and terminated before atof; the length test above leaves
            // room for the closing zero in the 512 bytes.
            char buffer[512];
            memcpy(buffer, p, length);
            buffer[length] = 0;
            parts[i] = (float)atof(buffer);
        }
        p = comma != nullptr ? comma + 1 : nullptr;
    }
    Vector3 v{parts[0], parts[1], parts[2]};
    // A vector shorter than about 0.03 (squared length under 0.001) has no usable direction, so
    // the x axis replaces it. Null text ends here too. Longer vectors are returned as read, not
    // normalised.
    if (v.x * v.x + v.y * v.y + v.z * v.z < 0.001f)
    {
        v = Vector3{1.0f, 0.0f, 0.0f};
    }
    return v;
}

Matrix4 Translation(float x, float y)
{
    // Only the translation column is written, so this depends on a new Matrix4 starting as the
    // identity.
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    return m;
}

// Built by the same routine that object transforms use, so a pasted file turns in the same sense
// as an object with that z angle.
Matrix4 RotationZ(float angle)
{
    return StageObjectTransform::BuildLocalMatrix(Vector3{}, Vector3{0.0f, 0.0f, angle}, 1.0f);
}

// Treats p as a column vector with an implied fourth component of 1, so the translation in column
// 3 applies. In a product of matrices the rightmost one therefore acts first.
Vector3 Transform(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

// The z turn held in a placement matrix, from its first row. The identity gives atan2(0, 1) = 0,
// so a stage read in place keeps its headings. ReadObject subtracts the result from the file's
// angle.
float MatrixTurn(const Matrix4& m)
{
    return atan2f(m.At(0, 1), m.At(0, 0));
}

// The file's own rectangle in world units (16 cells of the stage's size when INFO does not say).
void FileSize(DMDatabase* database, int cellSize, float* w, float* h)
{
    // The cell size comes from the receiving stage, not from the file: 16 by 8 cells at a cell
    // size of 60 make 960 by 480. A missing INFO array or node falls back through ReadInt.
    const DMArray* info = database->GetArray("INFO");
    const DMNode* widthNode = info != nullptr ? info->GetNode("cells_width") : nullptr;
    const DMNode* heightNode = info != nullptr ? info->GetNode("cells_height") : nullptr;
    *w = (float)ReadInt(widthNode, "value", 16) * (float)cellSize;
    *h = (float)ReadInt(heightNode, "value", 16) * (float)cellSize;
}

// Attributes each kind reads; anything else (key values aside) is reported once per read.
const char* const kCommon[] = {"id", "ref_number", "parent",  "tags",    "x",     "y",
                               "z",  "angle_x",    "angle_y", "angle_z", "scale", nullptr};
// Indexed directly by object kind, so the rows must stay in the order of the SO_KIND values, with
// an empty row for kind 0. A row holds at most 23 names, since InList needs the closing null. An
// attribute newly read in ReadObject belongs here as well, or it is logged as unknown.
const char* const kKindKeys[SO_KIND_COUNT][24] = {
    {nullptr},
    {"type", "color_r", "color_g", "color_b", "intensity", "radius", "cast_shadows", "draw_hilight",
     "dynamic", "affects_dynamic_actors", "affects_static_actors", "bm_glow", nullptr},
    {"radius", "collider_type", "height", "size_x", "size_y", "size_z", "angle", "script",
     "command_word_to_send_on_actor_enter", "command_word_to_send_on_actor_leave",
     "only_trigger_actors_with_tags", nullptr},
    {"type", nullptr},
    {"radius", "play_type", "radius_inner", "radius_outer", "sound", "looping", "volume",
     "trigger_playing_once_per_level", "trigger_on_game_start", "trigger_on_enter_radius",
     "trigger_end_on_leave_radius", nullptr},
    {"bm", "fnt", "text", "color_r", "color_g", "color_b", "color_a", "blend_mode", "sort_layer", "normal",
     "right_vector", nullptr},
    {"emit_interval", "effect", "particle_spawn_alpha", "number_of_times_to_emit", nullptr},
    {"fov", "near_z", "far_z", nullptr},
};

// Walks until the null entry, so each list passed in must end with one.
bool InList(const char* const* list, const char* key)
{
    for (int i = 0; list[i] != nullptr; ++i)
    {
        if (strcmp(list[i], key) == 0)
        {
            return true;
        }
    }
    return false;
}

// Only logs; the node is left as it is and reading goes on. The kind is used as an index
// unchecked, so it must be below SO_KIND_COUNT, and the node must not be null.
void ReportUnknownAttributes(uint32_t kind, const DMNode* node, const char* arrayId)
{
    for (int i = 0; i < node->GetNumberOfValues(); ++i)
    {
        const char* key = node->GetValueKeyByIndex(i);
        // Names starting with "key_" are key values, which ReadContent hands to the object's own
        // store later, so they are not unknown.
        if (key == nullptr || strncmp(key, "key_", 4) == 0 || InList(kCommon, key) ||
            InList(kKindKeys[kind], key))
        {
            continue;
        }
        StageLog(1, "Stage file: unknown attribute '%s' in array '%s' skipped.", key, arrayId);
    }
}

// Used only to decide what ReadContent logs as unknown. An array listed here is not read unless
// ReadCells, ReadGroundHeights or ReadKind asks for it by name.
const char* const kKnownArrays[] = {
    "INFO",  "CELLS",        "GROUND_HEIGHTS",   "LIGHT",  "MARKER", "ACTOR", "SOUND_SOURCE",
    "DECAL", "GROUND_DECAL", "PARTICLE_EMITTER", "CAMERA", nullptr};

struct KindArray
{
    const char* id;
    uint32_t kind;
};
// The order in which objects are made.
const KindArray kReadOrder[] = {
    {"MARKER", SO_KIND_MARKER}, {"SOUND_SOURCE", SO_KIND_SOUND_SOURCE},         {"LIGHT", SO_KIND_LIGHT},
    {"DECAL", SO_KIND_DECAL},   {"PARTICLE_EMITTER", SO_KIND_PARTICLE_EMITTER}, {"CAMERA", SO_KIND_CAMERA},
    {"ACTOR", SO_KIND_ACTOR},
};
} // namespace

// The table is copied, so the caller's struct may go away afterwards, but the functions it points
// to must stay valid. Null puts the engine's own lookups back.
void StageFile_SetResources(const StageFileResources* resources)
{
    s_resources = resources != nullptr ? *resources : kEngineResources;
}

const StageFileResources& StageFile_GetResources()
{
    return s_resources;
}

// Builds a new list in creation order, which the caller deletes, as AddPrefab does. The list holds
// bare pointers, so deleting it leaves the objects in the stage.
Array<StageObject*>* StageDefinition::GetCreatedStageObjects() const
{
    Array<StageObject*>* list = new Array<StageObject*>();
    for (const Created& entry : created)
    {
        list->Add(entry.object);
    }
    return list;
}

// The two failures differ in what they leave behind: a missing file replaces the stage with an
// empty 8 by 8 one, while a file that cannot be read keeps the stage as it was. Both return false
// and are noted as level content failures.
bool StageDefinition::Load(const char* path)
{
    // Opened only to learn whether the file exists; it is closed again before the data manager
    // reads the path itself.
    cv_file_t* file = path != nullptr ? CV_File_OpenFile(path, "rb") : nullptr;
    if (file == nullptr)
    {
        StageReport(1, "StageDefinition::Load - file '%s' not found.", path != nullptr ? path : "(null)");
        GameStage_NoteLevelContentFailure(path, "is missing");
        stage->Init(8, 8, 60, 2);
        return false;
    }
    CV_File_CloseFile(file);
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(path);
    if (database == nullptr || database->GetNumberOfArrays() == 0)
    {
        // A file that does not parse leaves no arrays; the stage in play is kept rather than replaced.
        StageReport(1, "StageDefinition::Load - file '%s' is not a readable stage file.", path);
        GameStage_NoteLevelContentFailure(path, "is not a readable stage file");
        if (database != nullptr)
        {
            manager->ReleaseDatabase(database);
        }
        return false;
    }
    // ReadDatabase reports no result, so a database that has arrays but no INFO still makes Load
    // return true, with the empty 5 by 5 stage set up there.
    ReadDatabase(database);
    stage->fileName.Assign(path);
    // The release must come after the read, because the entries in created point at nodes inside
    // the database while ReadContent runs its passes.
    manager->ReleaseDatabase(database);
    return true;
}

// Parsing is finished before the stage is touched, so null, unparsable or array-less text returns
// false with the stage intact.
bool StageDefinition::ReadFromText(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    // A local database is enough: its nodes are needed only until ReadDatabase returns, and the
    // created objects stay with the stage.
    DMDatabase database;
    if (!database.LoadFromMemory(text, strlen(text)) || database.GetNumberOfArrays() == 0)
    {
        StageReport(1, "Stage text could not be parsed; the stage is left as it was.");
        return false;
    }
    ReadDatabase(&database);
    return true;
}

// Replaces the whole stage. Init comes first because the cells, ground and objects read later need
// a grid of the file's size, and the listener is told last, when parents and references are in
// place.
void StageDefinition::ReadDatabase(DMDatabase* database)
{
    DMArray* info = database != nullptr ? database->GetArray("INFO") : nullptr;
    if (info == nullptr)
    {
        StageConsolePrint("Invalid stage source.");
        stage->Init(5, 5, 60, 2);
        return;
    }
    int cellsWidth = ReadInt(info->GetNode("cells_width"), "value", 16);
    int cellsHeight = ReadInt(info->GetNode("cells_height"), "value", 16);
    if (!stage->Init(cellsWidth, cellsHeight, 60, 2))
    {
        // Dimensions no stage can have: an empty default stage instead of none.
        stage->Init(16, 16, 60, 2);
    }
    // The ambient node may be absent; the reads then all fall back to 1, which is white light.
    const DMNode* ambient = info->GetNode("ambient_light");
    stage->ambientLight = Color{ReadFloat(ambient, "r", 1.0f), ReadFloat(ambient, "g", 1.0f),
                                ReadFloat(ambient, "b", 1.0f), 1.0f};
    // Cells the file does not mention keep what this reset gives them, since ReadCells only visits
    // the nodes that are present.
    stage->ResetCells();
    const char* script = Value(info->GetNode("script"), "value");
    if (script != nullptr && script[0] != 0)
    {
        stage->SetStageScript(script);
    }
    stage->musicTrack.Assign(Value(info->GetNode("music_track"), "value"));
    stage->name.Assign(Value(info->GetNode("name"), "value"));
    ReadContent(database, Matrix4::Identity(), true);
    if (StageListener* listener = GetActiveStageListener())
    {
        listener->OnReadStageDefinition(stage, database);
    }
}

// Here x and y are the low corner of the box that encloses the turned file, whereas Paste takes
// its centre. Cells are always read along with the objects.
void StageDefinition::ReadAt(DMDatabase* database, float x, float y, float angle)
{
    if (database == nullptr)
    {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    FileSize(database, stage->GetCellSize(), &w, &h);
    float c = cosf(angle);
    float s = sinf(angle);
    // Acts right to left: the file's centre moves to the origin, is turned, then goes to the
    // middle of the enclosing box. For a 960 by 480 file turned a quarter, the box is 480 by 960
    // and the centre lands at x + 240, y + 480. With no turn the halves cancel and the result is a
    // plain shift by x, y.
    Matrix4 m =
        Translation(x + (fabsf(c * w) + fabsf(s * h)) / 2.0f, y + (fabsf(s * w) + fabsf(c * h)) / 2.0f) *
        RotationZ(angle) * Translation(-w / 2.0f, -h / 2.0f);
    // The product above would be the identity apart from rounding; setting it exactly keeps file
    // positions unchanged to the last bit.
    if (x == 0.0f && y == 0.0f && angle == 0.0f)
    {
        m = Matrix4::Identity();
    }
    ReadContent(database, m, true);
}

// Puts the middle of the file's rectangle at x, y and turns it about that point. With readCells
// false, only objects and the key values in INFO are taken, and the ground stays as it is.
void StageDefinition::Paste(DMDatabase* database, bool readCells, float x, float y, float angle)
{
    if (database == nullptr)
    {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    FileSize(database, stage->GetCellSize(), &w, &h);
    Matrix4 m = Translation(x, y) * RotationZ(angle) * Translation(-w / 2.0f, -h / 2.0f);
    ReadContent(database, m, readCells);
}

void StageDefinition::ReadCells(DMDatabase* database, const Matrix4& m)
{
    DMArray* cells = database->GetArray("CELLS");
    if (cells == nullptr || !stage->HasCells())
    {
        return;
    }
    float cellSize = (float)stage->GetCellSize();
    for (int i = 0; i < cells->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = cells->GetNodeByIndex(i);
        const char* type = Value(node, "type");
        if (type == nullptr)
        {
            continue;
        }
        float x = ReadFloat(node, "x", -0.5f);
        float y = ReadFloat(node, "y", -0.5f);
        // The cell's centre is transformed, not its corner, because a corner lies on a grid line
        // and rounding could tip it into a neighbour. With cells of 60, x = 3 gives 210; shifted
        // by 120 it is 330, and 330 / 60 = 5.5 falls in column 5.
        Vector3 p{(truncf(x) + 0.5f) * cellSize, (truncf(y) + 0.5f) * cellSize, 0.0f};
        Vector3 q = Transform(m, p);
        // A cell that lands left of or above the grid is outside it, not in its first column or row; so is
        // one whose place is no number or too far off to count in cells.
        float columnAt = q.x / cellSize;
        float rowAt = q.y / cellSize;
        // Well inside the range of int, so the casts below are defined for each value that passes.
        const float kFarthestCell = 1.0e9f;
        // Written as a negated range test on purpose: comparisons with NaN are false, so NaN is
        // skipped here, while a test for being outside the range would let it through.
        if (!(columnAt >= 0.0f && columnAt < kFarthestCell && rowAt >= 0.0f && rowAt < kFarthestCell))
        {
            continue;
        }
        int column = (int)columnAt;
        int row = (int)rowAt;
        if (stage->IsCellOutOfBounds(column, row))
        {
            continue;
        }
        Color color{ReadFloat(node, "r", 1.0f), ReadFloat(node, "g", 1.0f), ReadFloat(node, "b", 1.0f), 1.0f};
        stage->SetCell(column, row, GroundTileType::GetById(type),
                       ReadFloat(node, "a", 0.0f) * kDegreesToRadians, ReadFloat(node, "s", 1.0f), color);
    }
}

// Takes heights only if they fit the stage's ground grid exactly; otherwise it prints a message
// and changes nothing. The placement matrix is not involved, so heights always go to the same grid
// points as in the file.
void StageDefinition::ReadGroundHeights(DMArray* array)
{
    StageServices* services = GetStageServices();
    int gridWidth = 0;
    int gridHeight = 0;
    services->GetGroundHeightGridSize(stage, &gridWidth, &gridHeight);
    const char* widthText = array->GetValue("width");
    const char* heightText = array->GetValue("height");
    int width = widthText != nullptr ? atoi(widthText) : 0;
    int height = heightText != nullptr ? atoi(heightText) : 0;
    // The file must agree with the grid in width and height and hold exactly one node per row.
    // This also keeps the column and row indices below within the grid.
    if (width != gridWidth || height != gridHeight || array->GetNumberOfNodes() != height || width < 1)
    {
        StageConsolePrint("Loaded stage ground heights don't match the stage ground grid size.");
        return;
    }
    services->SetGroundFlat(stage, false);
    for (int row = 0; row < height; ++row)
    {
        const char* p = Value(array->GetNodeByIndex(row), "z");
        // A row is one comma-separated list. If it has too few numbers or no "z", the remaining
        // points of that row are not written.
        for (int column = 0; column < width && p != nullptr && *p != 0; ++column)
        {
            // atoi stops at the comma, so the text needs no cutting, and heights are whole
            // numbers: "12.7,3" sets 12 and then 3.
            services->SetGroundGridHeight(stage, column, row, (float)atoi(p));
            const char* comma = strchr(p, ',');
            p = comma != nullptr ? comma + 1 : nullptr;
        }
    }
    // Done once after all points are written, not for each height.
    services->RefreshGround(stage);
}

// Makes one object from its node, or returns null when it cannot be made, and the caller then
// drops the node. Reference number, tags, parent link and key values are left to ReadContent,
// since they need the other objects to exist.
StageObject* StageDefinition::ReadObject(uint32_t kind, const DMNode* node, const Matrix4& m)
{
    StageActorServices* actors = GetStageActorServices();
    // These defaults only place an object whose node gives no x or y. A sound source always gets z
    // = 0, whatever its node says.
    bool nearDefault =
        kind == SO_KIND_MARKER || kind == SO_KIND_SOUND_SOURCE || kind == SO_KIND_PARTICLE_EMITTER;
    float fallback = nearDefault ? 200.0f : 100.0f;
    bool hasParent = Value(node, "parent") != nullptr;
    Vector3 position{ReadFloat(node, "x", fallback), ReadFloat(node, "y", fallback),
                     kind == SO_KIND_SOUND_SOURCE ? 0.0f : ReadFloat(node, "z", 0.0f)};
    Vector3 angles{ReadFloat(node, "angle_x", 0.0f) * kDegreesToRadians,
                   ReadFloat(node, "angle_y", 0.0f) * kDegreesToRadians,
                   ReadFloat(node, "angle_z", 0.0f) * kDegreesToRadians};
    float scale = ReadFloat(node, "scale", 1.0f);
    Vector3 local = position;
    // A child's position is relative to its parent, which has been moved by the matrix itself.
    // Applying the matrix to the child as well would move it twice.
    if (!hasParent)
    {
        position = Transform(m, position);
    }
    float turn = MatrixTurn(m);
    const char* name = Value(node, "id");

    switch (kind)
    {
    case SO_KIND_MARKER:
    {
        float radius = ReadFloat(node, "radius", 160.0f);
        SOMarker* marker = static_cast<SOMarker*>(stage->CreateMarker(position, radius));
        if (marker == nullptr)
        {
            return nullptr;
        }
        marker->SetName(name);
        const char* collider = Value(node, "collider_type");
        // With any other collider type, or none, the marker keeps the collider that CreateMarker
        // gave it.
        if (collider != nullptr && strcmp(collider, "CYLINDER") == 0 && marker->GetCollider() != nullptr)
        {
            actors->InitCylinderCollider(marker->GetCollider(), radius, ReadFloat(node, "height", 10.0f));
        }
        else if (collider != nullptr && strcmp(collider, "BOX") == 0 && marker->GetCollider() != nullptr)
        {
            actors->InitBoxCollider(marker->GetCollider(), Vector3{ReadFloat(node, "size_x", 10.0f),
                                                                   ReadFloat(node, "size_y", 10.0f),
                                                                   ReadFloat(node, "size_z", 10.0f)});
        }
        // angle_z wins when both are given; angle counts only when angle_z is absent.
        float heading =
            Value(node, "angle_z") != nullptr ? angles.z : ReadFloat(node, "angle", 0.0f) * kDegreesToRadians;
        marker->transform.angles.z = heading - turn;
        if (const char* script = Value(node, "script"))
        {
            marker->SetScript(script);
        }
        marker->enterCommand = actors->FindCommandWord(Value(node, "command_word_to_send_on_actor_enter"));
        marker->leaveCommand = actors->FindCommandWord(Value(node, "command_word_to_send_on_actor_leave"));
        // Cleared first so that the requirement consists of the tags in the file alone.
        marker->requiredTags.Clear();
        if (const char* tags = Value(node, "only_trigger_actors_with_tags"))
        {
            actors->ParseTags(tags, &marker->requiredTags);
        }
        return marker;
    }
    case SO_KIND_SOUND_SOURCE:
    {
        float radius = ReadFloat(node, "radius", 160.0f);
        // The single radius supplies whatever is not given: radius 160 alone makes an inner radius
        // of 80 and an outer one of 160, and radius_inner or radius_outer each override their own
        // part.
        SOSoundSource* source = static_cast<SOSoundSource*>(
            stage->CreateSoundSource(position, ReadFloat(node, "radius_inner", radius * 0.5f),
                                     ReadFloat(node, "radius_outer", radius)));
        if (source == nullptr)
        {
            return nullptr;
        }
        source->SetName(name);
        const char* playType = Value(node, "play_type");
        // Positional is the default. A missing play type takes it silently, an unrecognised one
        // takes it with a report.
        source->playType = SO_SOUND_POSITIONAL;
        if (playType != nullptr && strcmp(playType, "AMBIENT_SOUND") == 0)
        {
            source->playType = SO_SOUND_AMBIENT;
        }
        else if (playType != nullptr && strcmp(playType, "CHANGE_MUSIC_TRACK") == 0)
        {
            source->playType = SO_SOUND_CHANGE_MUSIC_TRACK;
        }
        else if (playType != nullptr && strcmp(playType, "POSITIONAL_SOUND") != 0)
        {
            StageReport(1, "Unknown play type '%s', using POSITIONAL_SOUND instead.", playType);
        }
        if (const char* sound = Value(node, "sound"))
        {
            source->SetSound(sound);
        }
        source->looping = ReadBool(node, "looping", true);
        source->volume = ReadFloat(node, "volume", 1.0f);
        source->triggerPlayingOncePerLevel = ReadBool(node, "trigger_playing_once_per_level", false);
        source->triggerOnGameStart = ReadBool(node, "trigger_on_game_start", false);
        source->triggerOnEnterRadius = ReadBool(node, "trigger_on_enter_radius", true);
        source->triggerEndOnLeaveRadius = ReadBool(node, "trigger_end_on_leave_radius", true);
        source->transform.angles.z = angles.z;
        return source;
    }
    case SO_KIND_LIGHT:
    {
        const char* typeName = Value(node, "type");
        int32_t type = SO_LIGHT_TYPE_UNKNOWN;
        if (typeName != nullptr)
        {
            // A missing or unrecognised type does not skip the light here; it goes to CreateLight
            // as unknown, which decides whether there is a light.
            type = strcmp(typeName, "POINT") == 0         ? SO_LIGHT_TYPE_POINT
                   : strcmp(typeName, "DIRECTIONAL") == 0 ? SO_LIGHT_TYPE_DIRECTIONAL
                   : strcmp(typeName, "SPOT") == 0        ? SO_LIGHT_TYPE_SPOT
                                                          : SO_LIGHT_TYPE_UNKNOWN;
        }
        Color color{ReadFloat(node, "color_r", 1.0f), ReadFloat(node, "color_g", 1.0f),
                    ReadFloat(node, "color_b", 1.0f), 1.0f};
        SOLight* light = static_cast<SOLight*>(stage->CreateLight(type, color, position));
        if (light == nullptr)
        {
            return nullptr;
        }
        light->transform.angles = Vector3{angles.x, angles.y, angles.z - turn};
        light->transform.scale = scale;
        light->SetRadius(ReadFloat(node, "radius", 256.0f));
        light->castShadows = ReadBool(node, "cast_shadows", false);
        light->drawHilight = ReadBool(node, "draw_hilight", true);
        light->dynamic = ReadBool(node, "dynamic", false);
        light->affectsDynamicActors = ReadBool(node, "affects_dynamic_actors", true);
        light->affectsStaticActors = ReadBool(node, "affects_static_actors", true);
        light->intensity = ReadFloat(node, "intensity", 1.0f);
        if (const char* glow = Value(node, "bm_glow"))
        {
            light->glowBitmap = s_resources.getBitmap(glow);
        }
        return light;
    }
    case SO_KIND_DECAL:
    {
        Color color{ReadFloat(node, "color_r", 1.0f), ReadFloat(node, "color_g", 1.0f),
                    ReadFloat(node, "color_b", 1.0f), ReadFloat(node, "color_a", 1.0f)};
        float heading = angles.z - turn;
        SODecal* decal = nullptr;
        const char* bitmapName = Value(node, "bm");
        const char* fontName = Value(node, "fnt");
        const char* text = Value(node, "text");
        // A bitmap takes precedence over text. If bm is given but its bitmap is not found, no
        // decal is made, even when fnt and text are present too.
        if (bitmapName != nullptr)
        {
            cv_bitmap_t* bitmap = s_resources.getBitmap(bitmapName);
            if (bitmap != nullptr)
            {
                decal = static_cast<SODecal*>(stage->CreateDecal(bitmap, position, color, heading, scale));
            }
        }
        else if (fontName != nullptr && text != nullptr)
        {
            decal = static_cast<SODecal*>(
                stage->CreateDecal(s_resources.getFont(fontName), text, position, color, heading, scale));
        }
        if (decal == nullptr)
        {
            return nullptr;
        }
        int layer = ReadInt(node, "sort_layer", 1);
        // Held to the layers 0 to 2: a file value of -1 becomes 0 and 5 becomes 2.
        decal->sortLayer = layer < 0 ? 0 : (layer > 2 ? 2 : layer);
        // Only a parented decal reads its normal and right vector from the file; others keep what
        // CreateDecal set. Either vector becomes the x axis if it is missing.
        if (hasParent)
        {
            decal->transform.position = local;
            decal->normal = ReadVector(Value(node, "normal"));
            decal->rightVector = ReadVector(Value(node, "right_vector"));
        }
        decal->saved = true;
        if (const char* mode = Value(node, "blend_mode"))
        {
            decal->blendMode = CV_BlendModeFromString(mode);
        }
        return decal;
    }
    case SO_KIND_PARTICLE_EMITTER:
    {
        SOParticleEmitter* emitter = static_cast<SOParticleEmitter*>(stage->CreateParticleEmitter(position));
        if (emitter == nullptr)
        {
            return nullptr;
        }
        emitter->SetName(name);
        emitter->SetEmitInterval(ReadFloat(node, "emit_interval", 0.5f));
        emitter->GetCore().particle_spawn_alpha = ReadFloat(node, "particle_spawn_alpha", 1.0f);
        if (const char* effect = Value(node, "effect"))
        {
            emitter->SetEffect(s_resources.getEffect(effect));
        }
        emitter->transform.angles = Vector3{angles.x, angles.y, angles.z - turn};
        emitter->transform.scale = scale;
        emitter->GetCore().number_of_times_to_emit = ReadInt(node, "number_of_times_to_emit", -1);
        return emitter;
    }
    case SO_KIND_CAMERA:
    {
        SOCamera* camera = static_cast<SOCamera*>(stage->CreateCamera(position));
        if (camera == nullptr)
        {
            return nullptr;
        }
        camera->transform.angles = angles;
        // Whatever the file leaves out keeps the value the new camera already has. The field of
        // view is in degrees in the file and in radians in the camera.
        float nearZ = ReadFloat(node, "near_z", camera->GetNearZ());
        float farZ = ReadFloat(node, "far_z", camera->GetFarZ());
        float fov = Value(node, "fov") != nullptr ? ReadFloat(node, "fov", 0.0f) * kDegreesToRadians
                                                  : camera->GetFieldOfView();
        // Limits applied to values from the file and defaults alike: near at least 0.1, far from 1
        // to 1000000, field of view from 5 to 170 degrees. An fov of 200 becomes 170.
        nearZ = nearZ < 0.1f ? 0.1f : nearZ;
        farZ = farZ < 1.0f ? 1.0f : (farZ > 1000000.0f ? 1000000.0f : farZ);
        float lowFov = 5.0f * kDegreesToRadians;
        float highFov = 170.0f * kDegreesToRadians;
        fov = fov < lowFov ? lowFov : (fov > highFov ? highFov : fov);
        int screenWidth = 0;
        int screenHeight = 0;
        SOCamera_GetScreenSize(&screenWidth, &screenHeight);
        // Without a known screen size the aspect is 1, which avoids a division by zero; 1280 by
        // 720 gives about 1.78.
        float aspect = screenWidth > 0 && screenHeight > 0 ? (float)screenWidth / (float)screenHeight : 1.0f;
        camera->SetPerspective(nearZ, farZ, fov, aspect);
        // Must run before the next two lines, which read the world position and axis worked out
        // from the angles just set.
        camera->UpdateTransform();
        Vector3 eye = camera->transform.worldPosition;
        Vector3 right = camera->transform.GetWorldRightVector();
        // The camera looks along its world right vector. The 10 units only set a target point at
        // some distance on that line, and -z serves as up.
        camera->LookAt(eye,
                       Vector3{eye.x + right.x * 10.0f, eye.y + right.y * 10.0f, eye.z + right.z * 10.0f},
                       Vector3{0.0f, 0.0f, -1.0f});
        return camera;
    }
    case SO_KIND_ACTOR:
    {
        const char* typeName = Value(node, "type");
        // CreateActor loads the type for the stage, which gives it back when it is freed.
        ActorType* type = typeName != nullptr && typeName[0] != 0 ? actors->LookUpActorType(typeName) : nullptr;
        // An actor also needs a usable type and a stage with cells, as its cell is looked up
        // below. Only a type that was not found is logged; the other cases are skipped quietly.
        if (type == nullptr || !actors->IsTypeUsable(type) || !stage->HasCells())
        {
            if (type == nullptr)
            {
                StageLog(1, "Stage file: actor type '%s' not found; the actor is skipped.",
                         typeName != nullptr ? typeName : "");
            }
            return nullptr;
        }
        // A child's heading is relative to its parent, so the paste's turn is left out for it; an
        // actor without a parent takes the turn itself.
        float heading = hasParent ? angles.z : angles.z - turn;
        int column = 0;
        int row = 0;
        stage->GetCellIndexAtPosition(position.x, position.y, &column, &row);
        StageCellTile* cell = stage->GetCell(column, row);
        float dx = position.x - cell->corner.x;
        float dy = position.y - cell->corner.y;
        float distance = sqrtf(dx * dx + dy * dy);
        // Snaps an actor lying less than one unit from its cell's corner point exactly onto it,
        // leaving z alone. With the corner at (120, 60), an actor at (120.3, 60.4) is 0.5 away and
        // moves to (120, 60). A distance of 0 needs no move.
        if (distance > 0.0f && distance < 1.0f)
        {
            position.x = cell->corner.x;
            position.y = cell->corner.y;
        }
        StageObject* actor = stage->CreateActor(type, position, true, heading);
        if (actor == nullptr)
        {
            return nullptr;
        }
        actor->SetName(name);
        actors->OnActorReadFromStage(actor);
        // The file's scale is relative to the type's own: 2 in the file with a type scale of 1.5
        // gives 3.
        actor->SetScale(scale * actors->GetActorTypeScale(type));
        // A child gets its file position back here, untouched by the snapping above, which
        // compares against cells of the stage.
        actor->transform.position = hasParent ? local : position;
        actor->transform.angles = Vector3{angles.x, angles.y, heading};
        return actor;
    }
    default:
        return nullptr;
    }
}

// Makes the objects of one array and records each with its node, so that ReadContent's later
// passes can go back to the attributes. The node pointers are valid only while the database lives.
void StageDefinition::ReadKind(DMDatabase* database, const char* arrayId, const Matrix4& m)
{
    DMArray* array = database->GetArray(arrayId);
    uint32_t kind = StageObject::GetTypeIdByName(arrayId);
    // GROUND_DECAL is read only when there is no DECAL array; a file holding both has just DECAL
    // read.
    if (array == nullptr && strcmp(arrayId, "DECAL") == 0)
    {
        array = database->GetArray("GROUND_DECAL");
        kind = SO_KIND_DECAL;
    }
    if (array == nullptr)
    {
        return;
    }
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = array->GetNodeByIndex(i);
        ReportUnknownAttributes(kind, node, arrayId);
        StageObject* object = ReadObject(kind, node, m);
        // An object that could not be made gets no entry, so later passes skip it and references
        // to its number find nothing.
        if (object != nullptr)
        {
            created.Add(Created{object, node});
        }
    }
}

// Searches only the objects of the current read, so numbers in a pasted file cannot bind to
// objects already in the stage that use the same ones. If a number occurs twice, the object
// created first is found.
StageObject* StageDefinition::FindCreated(int refNumber) const
{
    for (const Created& entry : created)
    {
        if (entry.object->refNumber == refNumber)
        {
            return entry.object;
        }
    }
    return nullptr;
}

// Turns the ids that references were read with into object pointers. An id that matches no created
// object sets the reference to null.
void StageDefinition::ResolveReferences(KeyValueStore& store) const
{
    for (int i = 0; i < store.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = store.GetKeyValueByIndex(i);
        if (value == nullptr || value->GetType() != KEY_VALUE_TYPE_STAGE_OBJECT_REFERENCE)
        {
            continue;
        }
        // The type check above is what makes this cast valid.
        KeyValueStageObjectReference* reference = static_cast<KeyValueStageObjectReference*>(value);
        if (reference->HasPendingId())
        {
            reference->SetStageObject(FindCreated(reference->GetPendingId()));
        }
    }
}

// Shared by whole reads and pastes, in separate passes over created: make the objects, number and
// tag them, link parents, update transforms, then read key values. Each pass relies on the one
// before being complete for all objects, so they cannot be merged into one loop.
void StageDefinition::ReadContent(DMDatabase* database, const Matrix4& m, bool readCells)
{
    // Entries of an earlier read must go, as their nodes may belong to a released database and
    // their numbers could match this file's.
    created.Empty();
    for (int i = 0; i < database->GetNumberOfArrays(); ++i)
    {
        const char* id = database->GetArrayByIndex(i)->GetId();
        if (id == nullptr || !InList(kKnownArrays, id))
        {
            StageLog(1, "Stage file: unknown array '%s' skipped.", id != nullptr ? id : "(no id)");
        }
    }
    DMArray* info = database->GetArray("INFO");
    if (info != nullptr && info->GetNode("key_values") != nullptr)
    {
        // Happens for pasted files too. References among these values cannot be resolved yet, as
        // no object exists; the last line of this method does that.
        stage->keyValues.ReadFromNode(info->GetNode("key_values"));
    }
    if (readCells)
    {
        ReadCells(database, m);
        if (DMArray* heights = database->GetArray("GROUND_HEIGHTS"))
        {
            ReadGroundHeights(heights);
        }
    }
    for (const KindArray& entry : kReadOrder)
    {
        ReadKind(database, entry.id, m);
    }
    StageActorServices* actors = GetStageActorServices();
    for (const Created& entry : created)
    {
        // All numbers must be set before any parent is looked up, because a child can be made
        // before its parent: a marker attached to an actor, for example, comes first in the read
        // order.
        entry.object->refNumber = ReadInt(entry.node, "ref_number", -1);
        if (const char* tags = Value(entry.node, "tags"))
        {
            actors->ParseTags(tags, &entry.object->tags);
        }
    }
    for (const Created& entry : created)
    {
        const char* parent = Value(entry.node, "parent");
        if (parent != nullptr)
        {
            StageObject* found = FindCreated(atoi(parent));
            // An unknown parent number leaves the object without a parent, and an object naming
            // itself is refused, since that would make a parent chain without an end.
            if (found != nullptr && found != entry.object)
            {
                entry.object->SetParent(found);
            }
        }
    }
    for (const Created& entry : created)
    {
        // Runs after linking, so that transforms are worked out with the parents in place.
        entry.object->UpdateTransform();
        stage->SetObjectPosition(entry.object, entry.object->transform.position);
    }
    for (const Created& entry : created)
    {
        entry.object->keyValues.ReadFromNode(entry.node);
        // Resolved only now, when each object has its number, so a key value may refer to objects
        // made later than its owner.
        ResolveReferences(entry.object->keyValues);
    }
    ResolveReferences(stage->keyValues);
}

// The stage's entry points to its files.

void Stage::ReadStageDatabase(DMDatabase* database)
{
    StageDefinition definition(this);
    definition.ReadDatabase(database);
}

// Writes the current stage as text in the format that RestoreSnapshot reads back.
TextBuffer* Stage::TakeSnapshot()
{
    StageWriter writer(this);
    return writer.WriteStageXML();
}

// Replaces the stage's contents by those of the text. On false, for null or unparsable text, the
// stage has not been changed.
bool Stage::RestoreSnapshot(const char* text)
{
    StageDefinition definition(this);
    return definition.ReadFromText(text);
}

// Adds to the stage without clearing it; x and y are the low corner of the pasted area's enclosing
// box and the angle is in radians.
void Stage::PasteExternalStage(DMDatabase* database, float x, float y, float angle)
{
    StageDefinition definition(this);
    definition.ReadAt(database, x, y, angle);
}

// Adds the prefab's objects, centred on position and turned by angle in radians, and returns the
// top object. Only x and y of position are used; heights come from the file.
StageObject* Stage::AddPrefab(const char* prefabFileName, const Vector3& position, float angle)
{
    if (prefabFileName == nullptr)
    {
        return nullptr;
    }
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(prefabFileName);
    if (database == nullptr)
    {
        return nullptr;
    }
    StageDefinition definition(this);
    definition.Paste(database, false, position.x, position.y, angle);
    Array<StageObject*>* objects = definition.GetCreatedStageObjects();
    // The first object made need not be the root, since markers, sounds and lights are made before
    // actors, so the loop climbs its parents. If a light hangs on an actor, the actor is returned.
    // With several separate roots, the one above the first object is returned; with no objects,
    // null.
    StageObject* top = objects->Count() > 0 ? (*objects)[0] : nullptr;
    while (top != nullptr && top->GetParent() != nullptr)
    {
        top = top->GetParent();
    }
    // Frees only the list; the objects remain in the stage.
    delete objects;
    return top;
}

bool Stage::SaveToFile(const char* path)
{
    StageWriter writer(this);
    return writer.WriteStageFile(path);
}

// Returns false both when the file is missing and when it cannot be read; Load describes the state
// the stage is left in.
bool StageServices::LoadStageFile(Stage* stage, const char* path)
{
    StageDefinition definition(stage);
    return definition.Load(path);
}
