// The stage: a grid of square ground cells and every stage object placed on it, with their kind lists and
// handle table, the stage clock, time scale and pause, and the messages queued on actors.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/KeyValueStore.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageDrawing.h"
#include "world/StageMessage.h"
#include "world/StageObject.h"
#include "world/StageQueries.h"

class ActorFriendGroup;
class ActorType;
class DebugHelper;
class DMDatabase;
class TextBuffer;
class GroundTileType;
class SpringSystem;
struct cv_bitmap_t;
struct cv_font_t;
class SOCamera;
class StageRenderer;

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
    // Type, colour (its alpha is the intensity) and radius 450.
    StageObject* CreateLight(int32_t lightType, const Color& color, const Vector3& position);
    StageObject* CreateSoundSource(const Vector3& position, float innerRadius, float outerRadius);
    // Ground decals at the position's x, y (z 0); null for a bitmap without size or an empty text.
    StageObject* CreateDecal(cv_bitmap_t* bitmap, const Vector3& position, const Color& color, float angle,
                             float scale);
    StageObject* CreateDecal(cv_font_t* font, const char* text, const Vector3& position, const Color& color,
                             float angle, float scale);
    // A bullet mark or splash stuck onto a parent (or the ground), oriented along the surface; not saved.
    // A parent keeps at most 12 decals: the first unsaved one goes.
    StageObject* CreateCollisionDecal(cv_bitmap_t* bitmap, const Vector3& position, const Vector3& normal,
                                      const Vector3& right, const Color& color, bool lit, StageObject* parent,
                                      float scale);
    StageObject* CreateParticleDecal(cv_bitmap_t* bitmap, const Vector3& position, const Color& color,
                                     bool keepBake, float angle, float scale);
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
    // Files the object in the spatial database again with its current bounds (inserts it when absent).
    void RefileStageObject(StageObject* object)
    {
        if (object != nullptr)
        {
            FileObject(object);
        }
    }

    void NotifyActorsStageLoaded();

    // Stage files (the reader and writer live in StageDefinition and StageWriter).
    // A whole stage database into this stage.
    void ReadStageDatabase(DMDatabase* database);
    // The whole stage file as text (the caller deletes it): the editor's undo point.
    TextBuffer* TakeSnapshot();
    // Rebuilds the stage from a snapshot; text that does not parse is reported and leaves the stage as it
    // was (false).
    bool RestoreSnapshot(const char* text);
    // Another stage's content placed with the corner of its turned rectangle at x, y.
    void PasteExternalStage(DMDatabase* database, float x, float y, float angle);
    // The objects of a stage file centred on the position and turned by the angle (no cells or heights);
    // the top-most ancestor of the first pasted object, null when nothing was pasted.
    StageObject* AddPrefab(const char* prefabFileName, const Vector3& position, float angle);
    bool SaveToFile(const char* path);

    // The stage's game script (through the stage services' script side). Init loads none, Free frees it.
    void SetStageScript(const char* scriptFileName);
    // Null when the stage has no script.
    const char* GetStageScriptFileName();
    // The script's hooks: play starts, each actor update pass, and, through the game's listener, actors
    // born and killed.
    void RunScriptGameStart();
    void RunScriptUpdate(float timeDelta);
    void RunScriptActorBirth(StageObject* actor);
    void RunScriptActorDeath(StageObject* actor);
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

    // The frame (StageUpdate.cpp): actor passes in sub-steps of at most a thirtieth of a second, then one
    // object pass; births, deaths and damage; the start of play. MoveActor (ActorMotion.cpp) moves an actor
    // from its previous-transform position by a displacement and settles its contacts.
    void Update(float timeDelta);
    void UpdateActors(float timeDelta);
    // Poses the awake actors the last frame did not draw (StageActorFrameServices::PoseIfUndrawn).
    void PoseUndrawnActors();
    void UpdateObjects(float timeDelta);
    void UpdateActor(StageObject* actor, float timeDelta);
    void UpdateVisibleParticleEmitters(float timeDelta);
    void KillActor(StageObject* actor);
    void DealDamage(StageObject* source, StageObject* target, int32_t damageType, float amount);
    void HealActor(StageObject* actor, float amount);
    void WakeActorFor(StageObject* actor, float seconds);
    void StartGame();
    void PrepareForPlay();
    // True when the move ends with the actor's transform and bounds worked out where it stands and nothing
    // told of the move since (no collision, hit or ground contact heard): placing it again would give the same.
    bool MoveActor(StageObject* actor, float dx, float dy, float dz);
    // Attenuated by the distance to the camera target (full within 0.6 reference widths, silent from 1.2),
    // panned by its x offset; the channel, or 0 when nothing plays.
    uint64_t PlaySoundAtPosition(const char* soundName, const Vector3& position, int32_t tag,
                                 StageObject* object, float volume, float frequencyFactor);
    // The bitmap of the key value "sky_reflection", else the dark water sky.
    void LoadSkyReflection();
    cv_bitmap_t* skyReflection = nullptr;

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

    // Actor queries: the number of actors written (at most 2048); spheres are centred at x, y, 0.
    int QueryActorsInRadius(StageObject** results, float x, float y, float radius);
    int QueryActorsInRadiusWithFlags(StageObject** results, uint32_t flagMask, float x, float y,
                                     float radius);
    int QueryActorsInRadiusInFriendGroup(StageObject** results, const ActorFriendGroup* group, float x,
                                         float y, float radius);
    int QueryActorsInRadiusNotInFriendGroup(StageObject** results, const ActorFriendGroup* group, float x,
                                            float y, float radius);
    int QueryActorsAlongSegment(StageObject** results, const Vector3& start, const Vector3& end,
                                uint32_t flagMask, bool includeProjectiles, float radius);
    // The closest living FRIEND_OR_FOE non-friend within the radius; the first of equals wins.
    StageObject* FindClosestActor(StageObject* actor, bool requireLineOfSight, float radius);
    // A pooled list (give it back with ReleaseActorList) of the actors with every required flag and tag.
    StageActorList* GetActorsWithFlagsAndTags(uint32_t requiredFlags, const StageObjectTags& tags);
    void ReleaseActorList(StageActorList* list);
    int GetNumberOfFreeActorLists() const { return freeActorLists.Count(); }
    int GetNumberOfActorListsInUse() const { return usedActorLists.Count(); }

    // Object queries.
    int QueryStageObjectsInsideRectangle(StageObject** results, int capacity, uint32_t kindMask, float x,
                                         float y, float width, float height);
    int QueryStageObjectsInRadius(StageObject** results, int capacity, uint32_t kindMask, float x, float y,
                                  float radius);
    StageObject* GetMarkerById(const char* id) const;
    int GetMarkersById(StageObject** results, int maximum, const char* id) const;
    StageObject* FindMarkerAtPosition(float x, float y, float radius);
    // The next of the eight 2048-entry result buffers, in turn.
    StageObject** AcquireQueryBuffer();

    // Line tests; true means nothing blocks.
    bool IsSegmentClear(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                        uint32_t excludedFlags);
    bool HasLineOfSight(StageObject* a, StageObject* b, uint32_t excludedFlags, float height);
    bool HasLineOfSightBetweenPoints(float x1, float y1, float x2, float y2, float height,
                                     uint32_t requiredFlags, uint32_t excludedFlags);
    bool IsSegmentClearIgnoringActor(const Vector3& start, const Vector3& end, StageObject* actor,
                                     uint32_t excludedFlags);
    bool IsCircleSweepClear(float startX, float startY, float endX, float endY, bool skipDestructibleWalls,
                            bool* touchingWall, int excludedTag, float radius, float z);
    StageRaycastResult Raycast(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                               uint32_t excludedFlags);
    StageObject* RaycastObject(const Vector3& start, const Vector3& end, Vector3* hitPoint,
                               uint32_t requiredFlags, uint32_t excludedFlags);
    StageRaycastResult RaycastExcluding(const Vector3& start, const Vector3& end, uint32_t requiredFlags,
                                        const Array<StageObjectHandle>& excluded);

    // The editor's pick under a screen point. Kind mask bit k selects kind k; bit 3 (actors) also picks
    // actors along the view ray by their colliders, bit 5 (decals) also the decals stuck on that actor.
    StageObject* PickStageObject(float screenX, float screenY, uint32_t kindMask, float pickRadius);

    // Screen and ground.
    // (0, 0, 0) when the view ray does not meet the plane (or there is no main camera).
    Vector3 ScreenToWorld(float screenX, float screenY, float planeZ);
    Vector3 ScreenToGroundPosition(float screenX, float screenY)
    {
        return ScreenToWorld(screenX, screenY, 0.0f);
    }
    Vector3 ScreenToWorldXY(float screenX, float screenY, float planeZ)
    {
        return ScreenToWorld(screenX, screenY, planeZ);
    }
    Vector3 WorldToScreen(const Vector3& point);
    Vector3 WorldToScreenXY(float x, float y) { return WorldToScreen(Vector3{x, y, 0.0f}); }
    // 50000 (a pit, far below) over a cell without ground or before Init.
    float GetGroundHeightAtPosition(float x, float y);
    void SetPositionByStackingOnTop(StageObject* object, float x, float y);

    // Lighting at a point from the ambient light and the lights that reach it.
    Color GetLightingAtPosition(const Vector3& position, bool staticLights, bool dynamicLights);
    Color GetLightingAtPositionWithNormal(const Vector3& position, const Vector3& normal, bool staticLights,
                                          bool dynamicLights);
    Color GetLightingAtPositionTwoSided(const Vector3& position, const Vector3& normal, bool staticLights,
                                        bool dynamicLights);
    // Lights whose reach touches the sphere, at most 512.
    int GetLightsNearPosition(StageObject** results, const Vector3& position, float radius);
    // The lights for an actor (buffer of 512): those for its kind (static or not); beyond the engine
    // setting max_lights_per_dynamic_actor, the nearest that many.
    int GetLightsAffectingActor(StageObject** results, StageObject* actor);
    // Orders the first 16 lights (at most) by distance to the position, nearest first.
    static void SortLightsByDistance(StageObject** lights, int count, const Vector3& position);

    // Created by Init, destroyed by Free; null while the stage is freed.
    SpringSystem* GetSpringSystem() const { return springSystem; }
    // The stage takes ownership; Free destroys every shape.
    void AddDebugShape(DebugHelper* shape);
    int GetNumberOfDebugShapes() const { return debugShapes.Count(); }
    DebugHelper* GetDebugShape(int index) const;
    // Deletes every debug shape, timed or not (helpers that rebuild their lines each step).
    void DeleteDebugShapes();

    // The number of Init calls so far (all stages).
    static int GetInitCount();
    // Whether the "ParticleEffectEditor" screen is on the screen stack (and, asked for a collision decal,
    // not being popped); decals made while editing survive only then. The framework installs it; unset,
    // the editor is never showing.
    typedef bool (*particle_editor_query_t)(bool collisionDecal);
    static void SetParticleEditorQuery(particle_editor_query_t query);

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
    // The script side's state of the stage script, released with scriptDestroy by the destructor.
    void* script = nullptr;
    void (*scriptDestroy)(void* script) = nullptr;

    // Drawing and the baked lighting (StageDrawing.cpp).
    StageRenderer* GetRenderer() { return drawing.GetRenderer(this); }
    // The frame through the render set; an invalid stage only clears the screen.
    void Render(SOCamera* camera);
    // Into a colour target and a depth target (a fresh "rt_depth" of the colour target's size when null).
    void RenderToTarget(SOCamera* camera, cv_bitmap_t* colorTarget, cv_bitmap_t* depthTarget);
    // Called back by the ground bake with the ground texture as render target.
    void DrawGroundForBake(int pass);
    // Draws the spring system and the debug shapes, then drops the timed shapes that have expired.
    void DrawDebugShapes();
    void RecalculateLighting();
    void SetAmbientLight(float r, float g, float b);
    void InvalidateLightsNearPosition(const Vector3& position, float radius);
    void RelightAroundLight(StageObject* light);
    void RelightObjectTree(StageObject* object);
    void AddLightingDirtyBox(const Vector3& boxMin, const Vector3& boxMax);
    void ProcessLightingDirtyBox();
    void UpdateDirtyLighting();
    // Lights reaching into the rectangle around the centre (at most 512).
    int GetLightsInRectangle(StageObject** results, const Vector3& centre, float rectangleWidth,
                             float rectangleHeight);
    StageDrawingState drawing;

  private:
    static bool IsParticleEditorShowing(bool collisionDecal);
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
    // The actor types this stage loaded, each with one use that the stage gives back when it is freed.
    Array<ActorType*> typesLoadedHere;
    Array<StageActorList*> freeActorLists;
    Array<StageActorList*> usedActorLists;
    // Eight buffers of 2048 entries, allocated with the stage.
    StageObject** queryRing = nullptr;
    int32_t queryRingIndex = 0;
};
