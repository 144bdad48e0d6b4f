// The stage: a grid of square ground cells and every stage object placed on it, with their kind lists and
// handle table, the stage clock, time scale and pause, and the messages queued on actors.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageMessage.h"
#include "world/StageObject.h"

class ActorType;
class DebugHelper;
class GroundTileType;
class SpringSystem;

// One ground cell. Column, row, corner and centre follow from its place; the rest is its content.
struct StageCellTile
{
    int32_t column = 0;
    int32_t row = 0;
    Vector3 corner;
    Vector3 center;
    int32_t flag = 1;
    // Null for a cell without ground (a pit).
    GroundTileType* tileType = nullptr;
    float pairX = 0.0f;
    float pairY = 0.0f;
    float angle = 0.0f;
    float scale = 1.0f;
    Color color;
};

class Stage
{
  public:
    static constexpr float kMinimumScale = 0.00001f;
    static constexpr float kMaximumTimeScale = 10.0f;

    Stage();
    // Frees members only: call Free first.
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Life cycle. Init frees the stage first; false (with a report, the stage left freed) for dimensions
    // no stage can have.
    bool Init(int newWidth, int newHeight, int newCellSize, int gridPointsPerCell);
    // Moves the contents by a cell offset; a width or height below 1 is refused.
    bool Resize(int offsetX, int offsetY, int newWidth, int newHeight);
    void Free();
    // ".xml" stage files and ".nut" stage scripts.
    void Load(const char* path);
    void ResetCells();
    bool IsValid() const { return valid; }

    // Cells and positions.
    StageCellTile* GetCell(int column, int row) { return &cells[column + row * width]; }
    StageCellTile* GetCellClamped(int column, int row);
    StageCellTile* GetCellAtPosition(float x, float y);
    // The clamped column and row under a world point.
    void GetCellIndexAtPosition(float x, float y, int* column, int* row) const;
    bool IsCellOutOfBounds(int column, int row) const;
    bool IsPositionInside(float x, float y) const;
    void SetCell(int column, int row, GroundTileType* tileType, float angle, float scale, const Color& color);
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetCellSize() const { return cellSize; }
    int GetWorldWidth() const { return worldWidth; }
    int GetWorldHeight() const { return worldHeight; }
    bool HasCells() const { return cells != nullptr; }

    // Objects.
    // Null when the pool of the kind is exhausted or the kind is not 1..7.
    StageObject* CreateStageObject(uint32_t kind, const Vector3& position);
    StageObject* CreateActor(ActorType* type, const Vector3& position, bool placed, float angle);
    // A marker whose collider is a cylinder of that radius and height 10.
    StageObject* CreateMarker(const Vector3& position, float radius);
    StageObject* CreateParticleEmitter(const Vector3& position);
    StageObject* CreateCamera(const Vector3& position);
    // A new object of the source's kind with its settings, at the position.
    StageObject* CloneStageObject(StageObject* source, const Vector3& position);
    // Children first, then the kind list, handle table and spatial index; back to the pool.
    void DeleteStageObject(StageObject* object);
    // Null outside the table.
    StageObject* GetStageObject(so_handle handle) const;
    // A handle for an object created outside CreateStageObject (an actor's prop).
    so_handle AssignHandle(StageObject* object);
    void ReleaseHandle(so_handle handle);
    int GetNumberOfStageObjects() const;
    // Counted kind by kind (lights first, cameras last); null past the end.
    StageObject* GetStageObjectByIndex(int index) const;
    // A new array (the caller owns it) in the same order.
    Array<StageObject*>* GetAllStageObjects() const;
    int GetNumberOfObjectsOfKind(uint32_t kind) const;
    StageObject* GetObjectOfKind(uint32_t kind, int index) const;
    int GetNumberOfActors() const { return GetNumberOfObjectsOfKind(SO_KIND_ACTOR); }
    StageObject* GetActorByIndex(int index) const { return GetObjectOfKind(SO_KIND_ACTOR, index); }
    // First object of the handle table with that name; null for a null name.
    StageObject* FindStageObjectByName(const char* text) const;
    StageObject* GetMainCamera() const { return mainCamera; }
    int GetHandleTableSize() const { return handles.Count(); }

    // Transforms.
    void SetObjectTransform(StageObject* object, const Vector3& position, float angle, float scale);
    void SetObjectPosition(StageObject* object, const Vector3& position);
    void SetObjectAngle(StageObject* object, float angle);
    void SetObjectScale(StageObject* object, float scale);
    void OffsetAllObjects(const Vector3& offset);

    void NotifyActorsStageLoaded();
    // Bakes the ground with its decals now (main thread) or at the next draw.
    void BakeGroundDecals() { RunGroundBakeStep(); }

    // Clock.
    uint32_t GetTime() const { return time; }
    // Adds a (time-scaled) actor-pass step to the clock.
    void AdvanceClock(float seconds);
    float GetTimeScale() const { return timeScale; }
    // Clamped to 0..10.
    void SetTimeScale(float scale);
    bool IsPaused() const { return paused != 0; }
    // Stores the flag and tells every object.
    void SetPaused(bool value);

    // Messages.
    void SendMessage(StageObject* actor, const StageMessage& message);
    void SendCommand(StageObject* actor, uint16_t command);
    void SendMessageToListener(const StageMessage& message);
    StageDelayedMessage* SendDelayedMessage(StageObject* target, StageObject* sender,
                                            const StageMessage& message, float delay);
    StageDelayedMessage* SendDelayedCommand(StageObject* target, StageObject* sender, uint16_t command,
                                            float delay);
    StageDelayedMessage* FindDelayedCommand(StageObject* object, uint16_t command) const;
    StageDelayedMessage* FindDelayedMessage(StageObject* object, uint16_t command, int32_t parameter) const;
    void RemoveDelayedMessage(StageObject* object, uint16_t command);
    void RemoveDelayedMessageWithValue(StageObject* object, uint16_t command, int32_t parameter);
    // Queues the actor's due delayed messages (once per update of the actor).
    void DeliverDelayedMessages(StageObject* actor);

    // Created by Init, destroyed by Free; null while the stage is freed.
    SpringSystem* GetSpringSystem() const { return springSystem; }
    // The stage takes ownership; Free destroys every shape.
    void AddDebugShape(DebugHelper* shape);
    int GetNumberOfDebugShapes() const { return debugShapes.Count(); }
    DebugHelper* GetDebugShape(int index) const;

    // The number of Init calls so far (all stages).
    static int GetInitCount();

    KeyValueStore keyValues;
    String fileName;
    String name;
    String musicTrack;
    Color ambientLight;
    Vector3 cameraTarget;
    // Owned by the stage services' spatial index.
    void* spatialDatabase = nullptr;
    int32_t updateCounter = 0;
    int32_t drawCounter = 0;
    bool groundBakePending = false;
    bool groundBaked = false;
    bool editing = false;
    bool testingFromEditor = false;
    bool gameStarted = false;

  private:
    so_handle TakeHandle(StageObject* object);
    void RemoveFromKindList(StageObject* object);
    void StartIfRunning(StageObject* object);
    void ReapplyTransform(StageObject* object);
    void FileObject(StageObject* object);
    void RunGroundBakeStep();

    StageCellTile* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cellSize = 60;
    int32_t worldWidth = 0;
    int32_t worldHeight = 0;
    int32_t gridPointsPerCell = 2;
    StageObject* mainCamera = nullptr;
    Array<StageObject*> handles;
    Array<StageObject*> kindLists[SO_KIND_COUNT];
    bool valid = false;
    float timeScale = 1.0f;
    int32_t previousTime = 0;
    uint32_t time = 0;
    float timeRemainder = 0.0f;
    int32_t paused = 0;
    SpringSystem* springSystem = nullptr;
    Array<DebugHelper*> debugShapes;
};
