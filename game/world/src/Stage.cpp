// The stage record: cells, objects and their handles, transforms, loading by extension, the clock.
#include "world/Stage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Audio.h"
#include "cv/Bitmap.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "world/StageLog.h"
#include "world/StageRenderer.h"
#include "cv/KeyValuePath.h"
#include "cv/Threading.h"
#include "world/Camera.h"
#include "world/DebugHelper.h"
#include "world/GroundGrid.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOSoundSource.h"
#include "world/SpringSystem.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"
#include "world/StageParticles.h"

namespace
{
// Actor flag bit 10: props follow their actor and are not filed on their own.
const uint32_t kActorFlagProp = 1u << 10;
// Larger grids than this are no stage (a bad file, not a level).
const int64_t kMaxCells = 4096 * 4096;

// Counts the calls to Init over all stages, including calls that are refused for bad dimensions.
int s_initCount = 0;

float RandomUnit()
{
    // Dividing by 2^31 maps rand() to 0..1 where RAND_MAX is 2147483647; the cast to float can
    // round the highest values up to exactly 1.
    return (float)((double)rand() / 2147483648.0);
}

int CellIndex(float coordinate, int cellSize)
{
    // Clamped while still a float: casting NaN or a value past the int range is undefined. Any position
    // this far out lies past the last cell anyway, and the caller clamps to the grid.
    const float limit = 1.0e9f;
    // Only NaN differs from itself, so this sends NaN to coordinate 0.
    if (!(coordinate == coordinate))
    {
        coordinate = 0.0f;
    }
    coordinate = coordinate > limit ? limit : (coordinate < -limit ? -limit : coordinate);
    // Rounds to the nearest whole unit before the division, which then cuts towards zero. With
    // cells of 60, 59.4 becomes 59 and gives cell 0, 59.6 becomes 60 and gives cell 1, and -200
    // gives -3.
    int rounded = coordinate >= 0.0f ? (int)(coordinate + 0.5f) : (int)(coordinate - 0.5f);
    return rounded / (cellSize > 0 ? cellSize : 1);
}

bool EndsWith(const char* text, const char* ending)
{
    size_t length = strlen(text);
    size_t endingLength = strlen(ending);
    // The length test comes first so that the pointer never lands before the start of the text.
    // The comparison is case-sensitive.
    return length >= endingLength && strcmp(text + length - endingLength, ending) == 0;
}
} // namespace

Stage::Stage()
{
    // Room for 16384 pointers, all null at the start. The stage owns the array and frees it in the
    // destructor.
    queryRing = new StageObject*[(size_t)8 * 2048]();
}

// Releases the memory the stage allocated itself. Stage objects are handed back to the pool by
// Free, not here.
Stage::~Stage()
{
    // The script is an opaque pointer that only its own callback can destroy; without a callback
    // the pointer is merely dropped.
    if (scriptDestroy != nullptr && script != nullptr)
    {
        scriptDestroy(script);
    }
    script = nullptr;
    delete[] queryRing;
    queryRing = nullptr;
    for (StageActorList* list : freeActorLists)
    {
        delete list;
    }
    for (StageActorList* list : usedActorLists)
    {
        delete list;
    }
    delete[] cells;
    cells = nullptr;
    delete springSystem;
    for (DebugHelper* shape : debugShapes)
    {
        delete shape;
    }
    // A stage destroyed without Free must not leave its grid or particles behind for a later stage at this
    // address.
    GroundGrid_FreeForStage(this);
    Stage_ReleaseParticleSystem(this);
}

void Stage::AddDebugShape(DebugHelper* shape)
{
    // The stage takes ownership: the shape is deleted by DeleteDebugShapes, Free or the
    // destructor. The same pointer must not be added twice, or it would be deleted twice.
    if (shape != nullptr)
    {
        debugShapes.Add(shape);
    }
}

DebugHelper* Stage::GetDebugShape(int index) const
{
    return index >= 0 && index < debugShapes.Count() ? debugShapes[index] : nullptr;
}

void Stage::DeleteDebugShapes()
{
    for (int i = debugShapes.Count() - 1; i >= 0; --i)
    {
        delete debugShapes[i];
    }
    debugShapes.Empty();
}

int Stage::GetInitCount()
{
    return s_initCount;
}

namespace
{
// One query shared by all stages. While it is null, IsParticleEditorShowing answers false.
Stage::particle_editor_query_t s_particleEditorQuery = nullptr;
}

void Stage::SetParticleEditorQuery(particle_editor_query_t query)
{
    s_particleEditorQuery = query;
}

bool Stage::IsParticleEditorShowing(bool collisionDecal)
{
    return s_particleEditorQuery != nullptr && s_particleEditorQuery(collisionDecal);
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle.

bool Stage::Init(int newWidth, int newHeight, int newCellSize, int pointsPerCell)
{
    ++s_initCount;
    paused = 0;
    freeActorLists.shrinkOnRemove = false;
    usedActorLists.shrinkOnRemove = false;
    // Runs before the dimensions are checked, so a refused Init still leaves the stage emptied,
    // with valid false and no cells. It also means that the listener hears OnStageFree before
    // OnStageInit, even on a first Init.
    Free();
    // The product is taken in 64 bits, as two large ints could overflow and slip under the limit.
    // 4096 x 4096 is still accepted.
    if (newWidth < 1 || newHeight < 1 || newCellSize < 1 || (int64_t)newWidth * newHeight > kMaxCells)
    {
        StageReport(1, "Stage::Init: invalid stage dimensions %d x %d (cell size %d).", newWidth, newHeight,
                    newCellSize);
        return false;
    }
    springSystem = new SpringSystem();
    GetStageServices()->LoadStageScript(this, nullptr);
    name.Clear();
    valid = true;
    timeScale = 1.0f;
    gameStarted = false;
    updateCounter = 0;
    drawCounter = 0;
    previousTime = 0;
    time = 0;
    timeRemainder = 0.0f;
    groundBaked = false;
    fileName.Clear();
    StageDeveloperPrint("Stage::Init #%d (%d, %d)", s_initCount, newWidth, newHeight);
    ambientLight = Color{1.0f, 1.0f, 1.0f, 1.0f};
    cameraTarget = Vector3{};
    // The sizes must be in place before the cells, the spatial database and the ground grid are
    // made; ResetCells reads width, height and cellSize.
    width = newWidth;
    height = newHeight;
    cellSize = newCellSize;
    worldWidth = width * cellSize;
    worldHeight = height * cellSize;
    gridPointsPerCell = pointsPerCell;
    // Free has already deleted the previous array, so nothing is lost by overwriting the pointer.
    cells = new StageCellTile[(size_t)width * (size_t)height];
    StageServices* services = GetStageServices();
    services->CreateSpatialDatabase(this);
    ResetCells();
    services->InitGroundGrid(this, gridPointsPerCell);
    groundBakePending = true;
    groundBaked = false;

    // Centred over the grid and above the ground, since negative z is up: 8 x 8 cells of 60 put it
    // at (240, 240, -1600).
    StageObject* camera =
        CreateStageObject(SO_KIND_CAMERA, Vector3{worldWidth / 2.0f, worldHeight / 2.0f, -1600.0f});
    if (camera != nullptr)
    {
        camera->UpdateTransform();
        camera->SetName("MAIN_CAMERA");
        camera->SetSerializable(false);
        // Keeps DeleteStageObject from removing the main camera during play. Free lifts this again
        // before it deletes the camera.
        camera->SetDeletable(false);
        if (SOCamera* main = dynamic_cast<SOCamera*>(camera))
        {
            int screenWidth = 0;
            int screenHeight = 0;
            SOCamera_GetScreenSize(&screenWidth, &screenHeight);
            // Cast to float before dividing, or 1920 / 1080 would come out as 1. Without a known
            // screen size the aspect falls back to 1.
            float aspect =
                screenWidth > 0 && screenHeight > 0 ? (float)screenWidth / (float)screenHeight : 1.0f;
            main->SetDefaults();
            main->SetPerspective(100.0f, 5000.0f, 0.5235988f, aspect);
        }
    }
    mainCamera = camera;
    // Told last, so the listener finds the grid, the services and the main camera in place.
    if (StageListener* listener = GetActiveStageListener())
    {
        listener->OnStageInit(this);
    }
    return true;
}

// Gives each cell its place in the grid and a fresh random look. It draws three numbers from
// rand() per cell, so it also advances the sequence for other users of rand().
void Stage::ResetCells()
{
    if (cells == nullptr)
    {
        return;
    }
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            StageCellTile& cell = cells[column + row * width];
            cell.column = column;
            cell.row = row;
            // With cells of 60, column 2 and row 1 have their corner at (120, 60) and their center
            // at (150, 90).
            cell.corner = Vector3{(float)(column * cellSize), (float)(row * cellSize), 0.0f};
            cell.center = Vector3{cell.corner.x + cellSize * 0.5f, cell.corner.y + cellSize * 0.5f, 0.0f};
            cell.pairX = cell.center.x;
            cell.pairY = cell.center.y;
            float r = RandomUnit() * 0.1f - 0.05f;
            // Brightness rises from 0.8 at the first cell to nearly 1.0 at the last, with up to
            // 0.05 of noise either way. Row 4 and column 4 of an 8 x 8 grid give 0.1 * (0.5 + 0.5)
            // + 0.8 = 0.9 before the noise.
            float grey = 0.1f * ((float)row / (float)height + (float)column / (float)width) + 0.8f + r;
            // The noise can lift cells near the far corner above 1, hence the clamp.
            grey = grey < 0.0f ? 0.0f : (grey > 1.0f ? 1.0f : grey);
            cell.color = Color{grey, grey, grey, 1.0f};
            cell.angle = RandomUnit() * 2.0f * (float)M_PI;
            cell.scale = 1.0f + RandomUnit() * 0.1f;
            cell.tileType = nullptr;
        }
    }
}

// Changes the grid size and shifts the old content by offsetX and offsetY cells. Bad dimensions
// are refused before anything is touched, so the stage stays as it was.
bool Stage::Resize(int offsetX, int offsetY, int newWidth, int newHeight)
{
    if (newWidth < 1 || newHeight < 1 || (int64_t)newWidth * newHeight > kMaxCells)
    {
        StageReport(1, "Can't resize stage to dimensions %d x %d.", newWidth, newHeight);
        return false;
    }
    // The offsets count cells while objects move in world units: an offset of 2 with cells of 60
    // moves them by 120. This must come before the unfiling below, because moving an object can
    // file it again.
    if (offsetX != 0 || offsetY != 0)
    {
        OffsetAllObjects(Vector3{(float)(offsetX * cellSize), (float)(offsetY * cellSize), 0.0f});
    }
    StageServices* services = GetStageServices();
    // Objects are taken out of the spatial database while the grid changes and put back
    // afterwards. Remembering which ones were filed keeps the others, such as props, out of it.
    Array<StageObject*> filed;
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (StageObject* object : kindLists[kind])
        {
            if (object->IsInSpatialDatabase())
            {
                filed.Add(object);
                services->UnfileObject(this, object);
            }
        }
    }
    // The old array and its width are kept until the copy is done; the width is needed to index
    // the old rows.
    StageCellTile* oldCells = cells;
    int oldWidth = width;
    int oldHeight = height;
    cells = new StageCellTile[(size_t)newWidth * (size_t)newHeight];
    width = newWidth;
    height = newHeight;
    worldWidth = width * cellSize;
    worldHeight = height * cellSize;
    ResetCells();
    if (oldCells != nullptr)
    {
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                // Looks up where this new cell was before the shift. With an offset of 2, new
                // column 2 takes old column 0, while new column 1 would need old column -1 and
                // keeps the fresh values from ResetCells.
                int oldColumn = column - offsetX;
                int oldRow = row - offsetY;
                if (oldColumn < 0 || oldRow < 0 || oldColumn >= oldWidth || oldRow >= oldHeight)
                {
                    continue;
                }
                const StageCellTile& from = oldCells[oldColumn + oldRow * oldWidth];
                StageCellTile& to = cells[column + row * width];
                // Column, row, corner and center are not copied, as ResetCells has already set
                // them for the new place.
                to.tileType = from.tileType;
                to.pairX = from.pairX;
                to.pairY = from.pairY;
                to.angle = from.angle;
                to.scale = from.scale;
                to.color = from.color;
            }
        }
    }
    delete[] oldCells;
    for (StageObject* object : filed)
    {
        services->FileObject(this, object);
    }
    services->ResizeGroundGrid(this, gridPointsPerCell, offsetX, offsetY);
    // Baked only after the objects are filed again and the ground grid has its new size.
    RunGroundBakeStep();
    services->Relight(this, nullptr);
    return true;
}

// Empties the stage in an order that matters: users of a resource go before the resource itself.
// Init calls it first, so it must also cope with a stage that never held anything.
void Stage::Free()
{
    StageDeveloperPrint("Freeing stage.");
    valid = false;
    // Made again on first use; a freed stage keeps no effects.
    Stage_ReleaseParticleSystem(this);
    gameStarted = false;
    // The same work as DeleteDebugShapes, except that the list is released with Free instead of
    // Empty.
    for (int i = debugShapes.Count() - 1; i >= 0; --i)
    {
        delete debugShapes[i];
    }
    debugShapes.Free();
    // Combined models point into the actors' model instances: they go before the actors do.
    if (StageRenderer* renderer = drawing.PeekRenderer())
    {
        renderer->ReleaseResources();
    }
    if (!editing)
    {
        testingFromEditor = false;
    }
    delete springSystem;
    springSystem = nullptr;
    StageServices* services = GetStageServices();
    services->FreeGroundGrid(this);
    keyValues.Clear();
    // Sounds are stopped while their source objects still exist; the loop further down deletes
    // those objects.
    for (StageObject* object : kindLists[SO_KIND_SOUND_SOURCE])
    {
        if (SOSoundSource* source = dynamic_cast<SOSoundSource*>(object))
        {
            source->Stop(0.5f);
        }
    }
    services->StopSoundSources(this);
    if (mainCamera != nullptr)
    {
        // Init made the camera undeletable, and DeleteStageObject would silently return without
        // this.
        mainCamera->SetDeletable(true);
        DeleteStageObject(mainCamera);
        mainCamera = nullptr;
    }
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        Array<StageObject*>& list = kindLists[kind];
        // Reads the count and the last entry anew on each pass, because deleting one object also
        // deletes its children, and these may sit in the same list.
        while (list.Count() > 0)
        {
            StageObject* object = list[list.Count() - 1];
            // An object that refuses deletion would keep this loop going for ever.
            object->SetDeletable(true);
            DeleteStageObject(object);
        }
        list.Empty();
    }
    // By now all stage objects are gone; the listener can't look up actors here any more.
    if (StageListener* listener = GetActiveStageListener())
    {
        listener->OnStageFree(this);
    }
    musicTrack.Clear();
    services->FreeStageScript(this);
    // Has to follow the deletions, since DeleteStageObject unfiles objects from this database.
    services->DestroySpatialDatabase(this);
    // No actor of the stage is left: what it alone used goes with it (another stage loads it again).
    StageActorServices* actors = GetStageActorServices();
    for (ActorType* type : typesLoadedHere)
    {
        actors->ReleaseType(type);
    }
    typesLoadedHere.Free();
    delete[] cells;
    cells = nullptr;
    if (handles.Count() == 0)
    {
        handles.Add(nullptr);
    }
    // The slots are cleared but the list keeps its length, so an old handle gives null until its
    // slot is handed out again.
    for (int i = 0; i < handles.Count(); ++i)
    {
        handles[i] = nullptr;
    }
}

void Stage::Load(const char* path)
{
    StageLog(0, "Loading stage '%s'...", path != nullptr ? path : "(null)");
    // A path needs at least one character before the four of the extension. The match is
    // case-sensitive, so "a.NUT" is refused. A refused path leaves the current stage untouched.
    if (path == nullptr || strlen(path) < 5 || (!EndsWith(path, ".nut") && !EndsWith(path, ".xml")))
    {
        StageReport(1, "Unknown level extension '%s'. Supported extensions are xml and nut.",
                    path != nullptr ? path : "(null)");
        return;
    }
    StageServices* services = GetStageServices();
    if (EndsWith(path, ".nut"))
    {
        uint32_t start = CV_Core_GetTime();
        services->ExecStageScript(this, path);
        // A script may set up the stage itself through Init. If there are still no cells, a
        // default of 8 x 8 cells of 60 is made, 480 x 480 world units.
        if (cells == nullptr)
        {
            Init(8, 8, 60, 2);
        }
        RunGroundBakeStep();
        StageDeveloperPrint("Running script '%s' took %d msecs.", path, (int)(CV_Core_GetTime() - start));
    }
    else
    {
        services->LoadStageFile(this, path);
        // Stage files are baked and lit here only while editing; scripts above are baked in either
        // case.
        if (editing)
        {
            RunGroundBakeStep();
            services->Relight(this, nullptr);
        }
    }
    // Reached from both branches, whatever the loader achieved; only an unsupported path skips it.
    NotifyActorsStageLoaded();
}

void Stage::NotifyActorsStageLoaded()
{
    StageActorServices* actors = GetStageActorServices();
    for (StageObject* actor : kindLists[SO_KIND_ACTOR])
    {
        actors->OnStageLoaded(actor);
    }
}

// Bakes the ground and then deletes the decals that the bake has absorbed. It works only on the
// main thread; elsewhere it just marks the bake as pending and returns, leaving groundBaked
// unchanged.
void Stage::RunGroundBakeStep()
{
    groundBakePending = false;
    if (!CV_Threading_IsMainThread())
    {
        groundBakePending = true;
        return;
    }
    GetStageServices()->BakeGround(this);
    // Temporary decals are part of the baked texture now.
    Array<StageObject*>& decals = kindLists[SO_KIND_DECAL];
    for (int i = decals.Count() - 1; i >= 0; --i)
    {
        // The index is tested again because deleting a decal takes its children along and can
        // shorten the list by more than one. Decals with a parent stay because they follow that
        // object, and serializable ones stay as objects of their own.
        if (i < decals.Count() && decals[i]->GetParent() == nullptr && !decals[i]->IsSerializable())
        {
            DeleteStageObject(decals[i]);
        }
    }
    // Set after the baking, as the last step; the CreateDecal methods clear it again.
    groundBaked = true;
}

// ---------------------------------------------------------------------------------------------------------
// Cells.

void Stage::GetCellIndexAtPosition(float x, float y, int* column, int* row) const
{
    int c = CellIndex(x, cellSize);
    int r = CellIndex(y, cellSize);
    // Clamping is needed even for positions inside the stage: in a stage 480 wide, x = 479.7
    // rounds to 480 and gives column 8, one past the last column 7. Positions far outside land on
    // the nearest edge cell in the same way.
    c = c < 0 ? 0 : (c > width - 1 ? width - 1 : c);
    r = r < 0 ? 0 : (r > height - 1 ? height - 1 : r);
    *column = c;
    *row = r;
}

// Out-of-range indices give the nearest edge cell, so null means only that there is no grid. Use
// IsCellOutOfBounds first where an outside cell must be told apart.
StageCellTile* Stage::GetCellClamped(int column, int row)
{
    if (cells == nullptr)
    {
        return nullptr;
    }
    column = column < 0 ? 0 : (column > width - 1 ? width - 1 : column);
    row = row < 0 ? 0 : (row > height - 1 ? height - 1 : row);
    // Cells are stored row by row: column 3 of row 2 in a grid 8 wide is index 19.
    return &cells[column + row * width];
}

StageCellTile* Stage::GetCellAtPosition(float x, float y)
{
    if (cells == nullptr)
    {
        return nullptr;
    }
    int column = 0;
    int row = 0;
    GetCellIndexAtPosition(x, y, &column, &row);
    return &cells[column + row * width];
}

bool Stage::IsCellOutOfBounds(int column, int row) const
{
    return column < 0 || row < 0 || column >= width || row >= height;
}

bool Stage::IsPositionInside(float x, float y) const
{
    // The far edges are outside: with a width of 480, x = 0 is inside and x = 480 is not. NaN
    // fails the comparisons and counts as outside.
    return x >= 0.0f && x < (float)worldWidth && y >= 0.0f && y < (float)worldHeight;
}

void Stage::SetCell(int column, int row, GroundTileType* tileType, float angle, float scale,
                    const Color& color)
{
    // Writes outside the grid are dropped without a report.
    if (cells == nullptr || IsCellOutOfBounds(column, row))
    {
        return;
    }
    StageCellTile& cell = cells[column + row * width];
    // Only the pointer is kept; the stage doesn't delete tile types.
    cell.tileType = tileType;
    cell.angle = angle;
    cell.scale = scale;
    cell.color = color;
}

// ---------------------------------------------------------------------------------------------------------
// Objects.

so_handle Stage::TakeHandle(StageObject* object)
{
    // Slot 0 is never given out.
    if (handles.Count() == 0)
    {
        handles.Add(nullptr);
    }
    int slot = -1;
    // Takes the lowest free slot: with 1, 2 and 3 used and 2 released, the next object gets 2. A
    // handle kept after its object was deleted can therefore name a different object later.
    for (int i = 1; i < handles.Count(); ++i)
    {
        if (handles[i] == nullptr)
        {
            slot = i;
            break;
        }
    }
    if (slot < 0)
    {
        handles.Add(nullptr);
        slot = handles.Count() - 1;
    }
    handles[slot] = object;
    object->handle = (so_handle)slot;
    return object->handle;
}

so_handle Stage::AssignHandle(StageObject* object)
{
    // Returns 0, the slot that is never given out, for a null object. A handle the object already
    // holds is not released here, so the caller releases it first with ReleaseHandle.
    return object != nullptr ? TakeHandle(object) : 0;
}

void Stage::ReleaseHandle(so_handle handle)
{
    if (handle > 0 && (int)handle < handles.Count())
    {
        // Clears only the slot; the object keeps its old number in its own handle field.
        handles[handle] = nullptr;
    }
}

// The common base of the other creators: takes an object from the shared pool and enters it in its
// kind list and the handle table. It neither files the object nor starts it, since the callers
// still have to set it up.
StageObject* Stage::CreateStageObject(uint32_t kind, const Vector3& position)
{
    StageObject* object = StageObjectPool::Global()->Allocate(kind);
    if (object == nullptr)
    {
        return nullptr;
    }
    // The kind is used directly as an index, so it must be below SO_KIND_COUNT.
    kindLists[kind].Add(object);
    TakeHandle(object);
    object->stage = this;
    object->creationTime = time;
    // A reused object must not keep the previous owner's turn and size.
    object->transform.Reset();
    object->transform.position = position;
    object->transform.UpdateWorldMatrix();
    object->UpdateTransform();
    return object;
}

// Called by the creators once an object is set up. In a running game it gets its OnGameStart at
// once; before that, only its transform is updated.
void Stage::StartIfRunning(StageObject* object)
{
    object->UpdateTransform();
    if (gameStarted && !object->gameStarted)
    {
        object->OnGameStart();
        if (object->IsType(SO_KIND_ACTOR))
        {
            if (StageListener* listener = GetActiveStageListener())
            {
                listener->OnActorGameStart(object);
            }
        }
        // Marks the object as started, so that a second call doesn't send OnGameStart again.
        object->gameStarted = true;
    }
}

StageObject* Stage::CreateActor(ActorType* type, const Vector3& position, bool placed, float angle)
{
    StageActorServices* actors = GetStageActorServices();
    if (type == nullptr || !actors->IsTypeUsable(type))
    {
        return nullptr;
    }
    if (!actors->IsTypeLoaded(type))
    {
        if (actors->AcquireType(type))
        {
            // Records only the types for which AcquireType returned true; Free releases exactly
            // these once the actors are gone.
            typesLoadedHere.Add(type);
        }
        // Asked again because acquiring may fail, and its return value only decides who releases
        // the type.
        if (!actors->IsTypeLoaded(type))
        {
            return nullptr;
        }
    }
    StageObject* actor = CreateStageObject(SO_KIND_ACTOR, position);
    if (actor == nullptr)
    {
        return nullptr;
    }
    actors->Setup(actor, type, this, position, placed ? 2 : 0, angle);
    // Only actors that were not placed are woken here; a clone is created as placed and skips
    // this.
    if (!placed)
    {
        actors->SetAwake(actor, 1);
    }
    // CreateStageObject doesn't file objects, so the actor enters the spatial database here,
    // before the listener hears of it.
    FileObject(actor);
    if (StageListener* listener = GetActiveStageListener())
    {
        listener->OnActorCreated(actor);
    }
    actor->UpdateTransform();
    // Comes after OnActorCreated, so the listener gets the creation before the game start.
    StartIfRunning(actor);
    actors->UpdateLighting(actor);
    actor->UpdateTransform();
    return actor;
}

StageObject* Stage::CreateMarker(const Vector3& position, float radius)
{
    StageObject* object = CreateStageObject(SO_KIND_MARKER, position);
    if (object == nullptr)
    {
        return nullptr;
    }
    // The position is written again after the reset, so the marker stands where it was asked for.
    object->transform.ResetKeepingParent();
    object->transform.position = position;
    if (SOMarker* marker = dynamic_cast<SOMarker*>(object))
    {
        marker->SetCylinder(radius);
    }
    StartIfRunning(object);
    return object;
}

StageObject* Stage::CreateLight(int32_t lightType, const Color& color, const Vector3& position)
{
    StageObject* object = CreateStageObject(SO_KIND_LIGHT, position);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (SOLight* light = dynamic_cast<SOLight*>(object))
    {
        light->lightType = lightType;
        light->SetColor(color.r, color.g, color.b);
        light->baseColorR = color.r;
        light->baseColorG = color.g;
        light->baseColorB = color.b;
        light->baseColorA = color.a;
        // Alpha doubles as the intensity: a color with a = 0.8 makes a light of intensity 0.8.
        light->intensity = color.a;
        light->dynamic = false;
        light->stateA = 0;
        light->stateB = 0;
        light->SetRadius(450.0f);
    }
    StartIfRunning(object);
    return object;
}

StageObject* Stage::CreateSoundSource(const Vector3& position, float innerRadius, float outerRadius)
{
    StageObject* object = CreateStageObject(SO_KIND_SOUND_SOURCE, position);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (SOSoundSource* source = dynamic_cast<SOSoundSource*>(object))
    {
        source->SetRadii(innerRadius, outerRadius);
    }
    StartIfRunning(object);
    return object;
}

StageObject* Stage::CreateDecal(cv_bitmap_t* bitmap, const Vector3& position, const Color& color, float angle,
                                float scale)
{
    // A null bitmap is caught by the same test, and the report then shows an empty name. No object
    // has been allocated yet, so nothing needs undoing.
    if (bitmap == nullptr || bitmap->width < 1 || bitmap->height < 1)
    {
        StageReport(1,
                    "Stage::CreateDecal attempting to create decal with bitmap of 0 width or height ('%s').",
                    bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "");
        return nullptr;
    }
    // The given height is ignored: flat decals lie on the ground plane at z = 0.
    Vector3 ground{position.x, position.y, 0.0f};
    StageObject* object = CreateStageObject(SO_KIND_DECAL, ground);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (SODecal* decal = dynamic_cast<SODecal*>(object))
    {
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        decal->BuildFlatQuad(bitmap, ground, rgba, false, angle, scale);
    }
    object->transform.position = ground;
    object->transform.angles.z = angle;
    object->transform.scale = scale < kMinimumScale ? kMinimumScale : scale;
    // A new decal isn't in the baked ground yet, so the bake no longer counts as current.
    groundBaked = false;
    StartIfRunning(object);
    return object;
}

StageObject* Stage::CreateDecal(cv_font_t* font, const char* text, const Vector3& position,
                                const Color& color, float angle, float scale)
{
    if (text == nullptr || text[0] == 0)
    {
        StageReport(1, "Stage::CreateDecal attempting to create decal with no text.");
        return nullptr;
    }
    // Text decals lie on z = 0 as well, whatever height was passed.
    Vector3 ground{position.x, position.y, 0.0f};
    StageObject* object = CreateStageObject(SO_KIND_DECAL, ground);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (SODecal* decal = dynamic_cast<SODecal*>(object))
    {
        decal->SetText(font, text);
        decal->color[0] = color.r;
        decal->color[1] = color.g;
        decal->color[2] = color.b;
        decal->color[3] = color.a;
    }
    object->transform.position = ground;
    object->transform.angles.z = angle;
    object->transform.scale = scale < kMinimumScale ? kMinimumScale : scale;
    groundBaked = false;
    StartIfRunning(object);
    return object;
}

// Builds on CreateDecal for the checks and the allocation, then replaces the flat quad with one
// oriented by normal and right. It can return null even after the decal was made, so the caller
// must test the result.
StageObject* Stage::CreateCollisionDecal(cv_bitmap_t* bitmap, const Vector3& position, const Vector3& normal,
                                         const Vector3& right, const Color& color, bool lit,
                                         StageObject* parent, float scale)
{
    StageObject* object = CreateDecal(bitmap, position, color, 0.0f, scale);
    SODecal* decal = dynamic_cast<SODecal*>(object);
    // A dynamic_cast of null is null, so this also covers a refused bitmap.
    if (decal == nullptr)
    {
        return object;
    }
    decal->saved = false;
    if (parent != nullptr)
    {
        decal->SetParent(parent);
    }
    else
    {
        groundBaked = false;
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    decal->BuildOrientedQuad(bitmap, position, normal, right, rgba, lit, scale);
    // A parent holds at most 12 decals before one has to go: adding the 13th deletes the first
    // child decal in the list that isn't marked saved. If all the older ones are saved, the new
    // decal itself is the one removed.
    if (parent != nullptr && parent->CountChildrenOfKind(SO_KIND_DECAL) > 12)
    {
        for (int i = 0; i < parent->GetNumberOfChildren(); ++i)
        {
            SODecal* child = dynamic_cast<SODecal*>(parent->GetChild(i));
            if (child != nullptr && !child->saved)
            {
                if (child == decal)
                {
                    // Both pointers are cleared before the deletion, so that a decal already back
                    // in the pool is neither used below nor returned.
                    decal = nullptr;
                    object = nullptr;
                }
                DeleteStageObject(child);
                // Deleting changes the list of children, so the loop stops instead of going on
                // with an outdated index.
                break;
            }
        }
    }
    // While editing, collision decals are kept only if the particle editor is showing.
    if (object != nullptr && editing && !IsParticleEditorShowing(true))
    {
        DeleteStageObject(object);
        return nullptr;
    }
    return object;
}

StageObject* Stage::CreateParticleDecal(cv_bitmap_t* bitmap, const Vector3& position, const Color& color,
                                        bool keepBake, float angle, float scale)
{
    StageObject* object = CreateDecal(bitmap, position, color, angle, scale);
    SODecal* decal = dynamic_cast<SODecal*>(object);
    if (decal == nullptr)
    {
        return object;
    }
    decal->saved = false;
    if (!keepBake)
    {
        groundBaked = false;
    }
    // The same editing rule as for collision decals, but asked with false, so the query can answer
    // differently for the two.
    if (editing && !IsParticleEditorShowing(false))
    {
        DeleteStageObject(object);
        return nullptr;
    }
    return object;
}

StageObject* Stage::CreateParticleEmitter(const Vector3& position)
{
    StageObject* emitter = CreateStageObject(SO_KIND_PARTICLE_EMITTER, position);
    if (emitter != nullptr)
    {
        StartIfRunning(emitter);
    }
    return emitter;
}

// Adds a further camera; mainCamera keeps pointing at the one made by Init.
StageObject* Stage::CreateCamera(const Vector3& position)
{
    StageObject* camera = CreateStageObject(SO_KIND_CAMERA, position);
    if (camera != nullptr)
    {
        StartIfRunning(camera);
    }
    return camera;
}

StageObject* Stage::CloneStageObject(StageObject* source, const Vector3& position)
{
    if (source == nullptr)
    {
        return nullptr;
    }
    StageObject* copy = nullptr;
    if (source->IsType(SO_KIND_ACTOR))
    {
        // Actors go through CreateActor because they need their type loaded and set up. An actor
        // whose type is unusable gives no copy.
        copy = CreateActor(GetStageActorServices()->GetActorType(source), position, true,
                           source->transform.angles.z);
    }
    else
    {
        copy = CreateStageObject(source->GetKind(), position);
        if (copy != nullptr)
        {
            StartIfRunning(copy);
        }
    }
    if (copy == nullptr)
    {
        return nullptr;
    }
    copy->CopyFrom(source);
    copy->keyValues.CopyFrom(&source->keyValues);
    // The copy goes where it was asked to, not onto its source.
    copy->transform.position = position;
    // Applies the position together with the angle and scale just copied from the source, so that
    // filing and lighting match them.
    SetObjectTransform(copy, position, copy->transform.angles.z, copy->transform.scale);
    StartIfRunning(copy);
    RunGroundBakeStep();
    return copy;
}

void Stage::RemoveFromKindList(StageObject* object)
{
    uint32_t kind = object->GetKind();
    if (kind >= SO_KIND_COUNT)
    {
        return;
    }
    int index = kindLists[kind].IndexOf(object);
    // An object that is not in its list is left alone.
    if (index >= 0)
    {
        kindLists[kind].RemoveAt(index);
    }
}

// Takes an object out of everything the stage keeps about it, then returns it to the pool.
// Children are deleted with it. An undeletable object is skipped without a report, and after a
// deletion the caller's pointer must not be used, since the pool hands objects out again.
void Stage::DeleteStageObject(StageObject* object)
{
    if (object == nullptr || !object->IsDeletable())
    {
        return;
    }
    StageServices* services = GetStageServices();
    // Done first, while the light still has its parent, its handle and its place in the lists.
    if (object->IsType(SO_KIND_LIGHT))
    {
        services->Relight(this, object);
    }
    // Leaves the parent's list of children, so that the parent doesn't keep a pointer to a pooled
    // object.
    if (object->GetParent() != nullptr)
    {
        object->Unparent();
    }
    // A child that refuses deletion stays attached; the pool's release detaches it.
    for (int i = object->GetNumberOfChildren() - 1; i >= 0; --i)
    {
        // Deleting one child may remove more than one, so the index is tested again before use.
        if (i < object->GetNumberOfChildren())
        {
            DeleteStageObject(object->GetChild(i));
        }
    }
    RemoveFromKindList(object);
    // The slot is cleared only if it still points to this object; after ReleaseHandle it may
    // belong to another one.
    if (object->handle > 0 && (int)object->handle < handles.Count() && handles[object->handle] == object)
    {
        handles[object->handle] = nullptr;
    }
    if (object->IsInSpatialDatabase())
    {
        services->UnfileObject(this, object);
    }
    if (object->IsType(SO_KIND_ACTOR))
    {
        GetStageActorServices()->OnRemoved(object);
    }
    // Clears the stage's own pointer, which would otherwise refer to a pooled object.
    if (object == mainCamera)
    {
        mainCamera = nullptr;
    }
    StageObjectPool::Global()->Free(object);
}

StageObject* Stage::GetStageObject(so_handle handle) const
{
    // The cast turns very large handles into negative numbers, which the first test rejects.
    // Handle 0 gives null because its slot stays empty.
    if ((int)handle < 0 || (int)handle >= handles.Count())
    {
        return nullptr;
    }
    return handles[handle];
}

int Stage::GetNumberOfStageObjects() const
{
    int count = 0;
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        count += kindLists[kind].Count();
    }
    return count;
}

StageObject* Stage::GetStageObjectByIndex(int index) const
{
    if (index < 0)
    {
        return nullptr;
    }
    // Treats the kind lists as one long list. With 3 objects of kind 1 and 2 of kind 2, index 4
    // passes the first list, becomes 1 and names the second object of kind 2. The index of an
    // object shifts when others come and go.
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        if (index < kindLists[kind].Count())
        {
            return kindLists[kind][index];
        }
        index -= kindLists[kind].Count();
    }
    return nullptr;
}

Array<StageObject*>* Stage::GetAllStageObjects() const
{
    // The caller owns the returned array and must delete it. It is a snapshot: later creations and
    // deletions don't show in it, and its pointers don't keep objects alive.
    Array<StageObject*>* all = new Array<StageObject*>();
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (StageObject* object : kindLists[kind])
        {
            all->Add(object);
        }
    }
    return all;
}

int Stage::GetNumberOfObjectsOfKind(uint32_t kind) const
{
    return kind >= 1 && kind < SO_KIND_COUNT ? kindLists[kind].Count() : 0;
}

StageObject* Stage::GetObjectOfKind(uint32_t kind, int index) const
{
    if (kind < 1 || kind >= SO_KIND_COUNT || index < 0 || index >= kindLists[kind].Count())
    {
        return nullptr;
    }
    return kindLists[kind][index];
}

StageObject* Stage::FindStageObjectByName(const char* text) const
{
    if (text == nullptr)
    {
        return nullptr;
    }
    // Walks the handle table, so among objects with the same name the one with the lowest slot is
    // found, which need not be the oldest.
    for (StageObject* object : handles)
    {
        if (object != nullptr && object->name.Equals(text))
        {
            return object;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Transforms.

void Stage::FileObject(StageObject* object)
{
    GetStageServices()->FileObject(this, object);
}

void Stage::ReapplyTransform(StageObject* object)
{
    const StageObjectTransform& t = object->transform;
    // Sends the object's own values through SetObjectTransform again, which refreshes its world
    // transform, filing and lighting without changing its place.
    SetObjectTransform(object, t.position, t.angles.z, t.scale);
}

// The one path through which the setters for position, angle and scale go, so that filing,
// children and lighting stay in step. Lighting is refreshed twice, around the change: first for
// the place the object leaves, then for the place it reaches.
void Stage::SetObjectTransform(StageObject* object, const Vector3& position, float angle, float scale)
{
    if (object == nullptr)
    {
        return;
    }
    StageServices* services = GetStageServices();
    StageActorServices* actors = GetStageActorServices();
    services->Relight(this, object);
    // Lights attached to the object are reapplied while it still stands at the old place, so the
    // area they lit there is refreshed as well. The loop near the end does the same for the new
    // place.
    for (int i = 0; i < object->GetNumberOfChildren(); ++i)
    {
        if (object->GetChild(i)->IsType(SO_KIND_LIGHT))
        {
            ReapplyTransform(object->GetChild(i));
        }
    }
    object->transform.position = position;
    object->transform.angles.z = angle;
    object->transform.scale = scale < kMinimumScale ? kMinimumScale : scale;
    object->UpdateTransform();
    bool isActor = object->IsType(SO_KIND_ACTOR);
    // Objects that aren't actors are always filed; GetFlags is asked only for actors.
    if (!isActor || (actors->GetFlags(object) & kActorFlagProp) == 0)
    {
        FileObject(object);
    }
    // Has to follow the object's own UpdateTransform, so that the children are worked out from the
    // new parent transform. Each call recurses, so grandchildren follow too.
    for (int i = 0; i < object->GetNumberOfChildren(); ++i)
    {
        ReapplyTransform(object->GetChild(i));
    }
    services->Relight(this, object);
    if (isActor)
    {
        actors->OnTransformSet(object);
    }
}

void Stage::SetObjectPosition(StageObject* object, const Vector3& position)
{
    if (object != nullptr)
    {
        SetObjectTransform(object, position, object->transform.angles.z, object->transform.scale);
    }
}

void Stage::SetObjectAngle(StageObject* object, float angle)
{
    if (object != nullptr)
    {
        SetObjectTransform(object, object->transform.position, angle, object->transform.scale);
    }
}

void Stage::SetObjectScale(StageObject* object, float scale)
{
    if (object != nullptr)
    {
        SetObjectTransform(object, object->transform.position, object->transform.angles.z, scale);
    }
}

// Shifts the whole content of the stage, including positions and path points stored as key values,
// which no transform update would reach. Resize uses it when the grid grows or shrinks on the near
// side.
void Stage::OffsetAllObjects(const Vector3& offset)
{
    Array<StageObject*> parentless;
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (StageObject* object : kindLists[kind])
        {
            KeyValueStore& values = object->keyValues;
            for (int i = 0; i < values.GetNumberOfKeyValues(); ++i)
            {
                KeyValue* value = values.GetKeyValueByIndex(i);
                if (value->GetType() == KEY_VALUE_TYPE_POSITION)
                {
                    Vector3& p = static_cast<KeyValuePosition*>(value)->value;
                    p = Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z};
                }
                else if (value->GetType() == KEY_VALUE_TYPE_PATH)
                {
                    for (PathPoint& point : static_cast<KeyValuePath*>(value)->points)
                    {
                        Vector3& p = point.position;
                        p = Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z};
                    }
                }
            }
            // Only objects without a parent are moved; children follow through SetObjectTransform,
            // and moving them here as well would shift them twice. The objects are collected
            // first, so the kind lists aren't being walked while the moves run.
            if (object->GetParent() == nullptr)
            {
                parentless.Add(object);
            }
        }
    }
    for (StageObject* object : parentless)
    {
        const StageObjectTransform& t = object->transform;
        // Built as a separate value, because t refers to the live transform that the call
        // overwrites.
        Vector3 moved{t.position.x + offset.x, t.position.y + offset.y, t.position.z + offset.z};
        SetObjectTransform(object, moved, t.angles.z, t.scale);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Clock and pause.

void Stage::AdvanceClock(float seconds)
{
    // A step of zero or less changes nothing, not even previousTime.
    if (seconds <= 0.0f)
    {
        return;
    }
    previousTime = (int32_t)time;
    // The clock counts whole milliseconds and saves the rest. Two steps of 0.0166 s add 16 each
    // and leave 0.0006 twice; the sum of 0.0012 then yields one more, so the clock has moved by
    // 33.
    uint32_t whole = (uint32_t)(seconds * 1000.0f);
    time += whole;
    timeRemainder += seconds - (float)whole / 1000.0f;
    if (timeRemainder >= 0.001f)
    {
        time += (uint32_t)(timeRemainder * 1000.0f);
        timeRemainder = 0.0f;
    }
}

void Stage::SetTimeScale(float scale)
{
    // Written as a negated test so that NaN, for which any comparison is false, ends up as 0 along
    // with the negative values.
    if (!(scale >= 0.0f))
    {
        scale = 0.0f;
    }
    timeScale = scale > kMaximumTimeScale ? kMaximumTimeScale : scale;
}

void Stage::SetPaused(bool value)
{
    // Compared as a truth value, since paused is stored as a number. Objects are told only of real
    // changes, so pausing twice calls their SetPaused once.
    if ((paused != 0) == value)
    {
        return;
    }
    paused = value ? 1 : 0;
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        for (StageObject* object : kindLists[kind])
        {
            object->SetPaused(value);
        }
    }
}
