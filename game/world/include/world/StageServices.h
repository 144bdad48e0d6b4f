// What the stage asks of the layers and parts that are built beside or above it: the actor layer, the
// framework's active listener, the spatial index, the stage file, scripts, the ground and the game. Each
// installs its own implementation at start-up; the defaults do nothing and answer "none".
#pragma once

#include <cstdint>

#include "cv/Color.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageObjectTags.h"

class ActorFriendGroup;
class ActorType;
class Collider;
class DMDatabase;
class Model;
class TextBuffer;
class Stage;
class StageObject;
struct StageMessage;

// The actor layer (SOActor, ActorType, ActorAI, ActorRenderer).
class StageActorServices
{
  public:
    virtual ~StageActorServices() = default;

    // The actor is bound to an actor type (live as an actor).
    virtual bool HasActorType(const StageObject*) { return false; }
    virtual ActorType* GetActorType(const StageObject*) { return nullptr; }
    // The type has its renderer, its AI and a name.
    virtual bool IsTypeUsable(ActorType*) { return false; }
    virtual bool IsTypeLoaded(ActorType*) { return false; }
    // Adds a use; the first use loads the type. False when no use was taken (a load elsewhere never ended).
    virtual bool AcquireType(ActorType*) { return false; }
    // Gives a use back; the last one frees what the type loaded.
    virtual void ReleaseType(ActorType*) {}
    // SOActor::Setup: type, stage, position, flags, hit points, AI set-up, transform.
    virtual void Setup(StageObject*, ActorType*, Stage*, const Vector3&, int, float) {}
    virtual void SetAwake(StageObject*, uint32_t) {}
    // ActorRenderer::UpdateLighting.
    virtual void UpdateLighting(StageObject*) {}
    virtual uint32_t GetFlags(const StageObject*) { return 0; }
    // After a teleport: the previous-transform copy follows and the model instance is marked dirty.
    virtual void OnTransformSet(StageObject*) {}
    // The render set drops the actor from its combined models.
    virtual void OnRemoved(StageObject*) {}
    // Life state 2 (dying).
    virtual bool IsDying(const StageObject*) { return false; }
    virtual int GetNumberOfChildActors(const StageObject*) { return 0; }
    virtual StageObject* GetChildActor(const StageObject*, int) { return nullptr; }
    // Appends a copy to the actor's message queue.
    virtual void QueueMessage(StageObject*, const StageMessage&) {}
    virtual void OnStageLoaded(StageObject*) {}
    // The command word of "death_slide_body_underground" (its built-in id unless the actor layer says).
    virtual uint16_t GetDeathSlideCommand() { return 16; }
    // The actor's bounding radius.
    virtual float GetBoundingRadius(const StageObject*) { return 0.0f; }
    // The model the actor is drawn with, or null.
    virtual Model* GetActorModel(const StageObject*) { return nullptr; }

    // Markers keep their collision shape in the actor layer's Collider; without it a marker is a named
    // place that triggers nothing.
    virtual Collider* CreateCollider() { return nullptr; }
    virtual void DestroyCollider(Collider*) {}
    virtual void CopyCollider(Collider*, const Collider*) {}
    // A cylinder of that radius and height (z from -height / 2 to +height / 2) around the origin.
    virtual void InitCylinderCollider(Collider*, float, float) {}
    // The bounding sphere of the shape in its own frame.
    virtual void GetColliderBounds(const Collider*, Vector3* centre, float* radius)
    {
        *centre = Vector3{};
        *radius = 0.0f;
    }
    virtual bool ColliderIntersectsCircle(const Collider*, const Vector3&, float) { return false; }
    virtual void DrawColliderDebug(const Collider*, const Color&) {}

    // What the stage's queries ask of an actor. Shapes are answered in the actor's own frame (the stage
    // moves the segment or circle there through the object's inverse world matrix).
    virtual void SetFlags(StageObject*, uint32_t) {}
    // The actor's group: the same object for as long as the actor lives (what it holds may change).
    virtual const ActorFriendGroup* GetFriendGroup(const StageObject*) { return nullptr; }
    // ActorFriendGroup::IsFriendOf; without a group nobody is a friend.
    virtual bool IsFriendOf(const ActorFriendGroup*, const StageObject*) { return false; }
    // ActorAI::HasLineOfSight of the actor's AI.
    virtual bool AIHasLineOfSight(StageObject*, StageObject*) { return false; }
    // The kind of the actor's collider (0 NULL, 1 NONE, 2 SPHERE, 3 CYLINDER, 4 MESH).
    virtual int GetColliderKind(const StageObject*) { return 0; }
    virtual bool ActorColliderIntersectsSegment(const StageObject*, const Vector3&, const Vector3&)
    {
        return false;
    }
    virtual bool ActorColliderIntersectsCircle(const StageObject*, const Vector3&, float) { return false; }
    // Collider::RayCastWorld: start and end in world space, the hit point and normal in world space.
    virtual bool RayCastActor(const StageObject*, const Vector3&, const Vector3&, Vector3*, Vector3*)
    {
        return false;
    }
    // Horizontal radius and half height of the actor's bounds; negative asks the stage to use the
    // bounding radius.
    virtual float GetHorizontalRadius(const StageObject*) { return -1.0f; }
    virtual float GetHalfHeight(const StageObject*) { return -1.0f; }
    // The centre of the actor's collider in world space; false asks the stage to use the bounding centre,
    // which also covers the actor's model.
    virtual bool GetColliderCentre(const StageObject*, Vector3*) { return false; }
    // The actor's model-surface list is empty or its first entry is flagged: it takes every light that
    // reaches it instead of the nearest few.
    virtual bool TakesAllLights(const StageObject*) { return false; }

    // What the stage file reads and writes of actors and tags.
    // The registry's type of that name, loaded when needed; null when there is none.
    virtual ActorType* FindActorType(const char*) { return nullptr; }
    // The type's record, loaded or not: a stage placing an actor of it loads it for as long as the stage lasts.
    virtual ActorType* LookUpActorType(const char*) { return nullptr; }
    virtual const char* GetActorTypeName(ActorType*) { return nullptr; }
    // The name the tools show for the type (its file name gives the type's name above).
    virtual const char* GetActorTypeDisplayName(ActorType*) { return nullptr; }
    virtual float GetActorTypeScale(ActorType*) { return 1.0f; }
    // The tags every actor of the type carries (a file keeps only the actor's own).
    virtual void GetActorTypeTags(ActorType*, StageObjectTags* tags) { tags->Clear(); }
    // The actor came from a stage file: it becomes PERMANENT and its facing and behaviours follow the
    // placement just read.
    virtual void OnActorReadFromStage(StageObject*) {}
    // Tag names, as text and back (unknown names are skipped by the parser).
    virtual String FormatTags(const StageObjectTags&) { return String(); }
    virtual void ParseTags(const char*, StageObjectTags*) {}
    // The index of a tag name in the actor layer's tag registry (registered when new); 0, which no object
    // carries by that name, when there is no registry or it is full.
    virtual uint32_t FindTag(const char*) { return 0; }
    // Command word names (0 is none).
    virtual const char* GetCommandWordName(uint16_t) { return nullptr; }
    virtual uint16_t FindCommandWord(const char*) { return 0; }
    // The shape of a collider: 3 with its cylinder radius and height, 4 with its box extent, else 0.
    virtual int GetColliderShape(const Collider*, float* radius, float* height, Vector3* boxSize)
    {
        (void)radius;
        (void)height;
        (void)boxSize;
        return 0;
    }
    // A box of that extent centred on the origin.
    virtual void InitBoxCollider(Collider*, const Vector3&) {}
    // The actor's hit points; above 0 while it lives.
    virtual float GetHitPoints(const StageObject*) { return 1.0f; }
};

// The framework's active listener, as far as the stage calls it.
class StageListener
{
  public:
    virtual ~StageListener() = default;
    virtual void OnStageInit(Stage*) {}
    virtual void OnStageFree(Stage*) {}
    virtual void OnActorCreated(StageObject*) {}
    virtual void OnActorGameStart(StageObject*) {}
    virtual void OnStageMessage(const StageMessage&) {}
    virtual void OnActorEntersMarkerCollider(StageObject*, StageObject*) {}
    virtual void OnActorLeavesMarkerCollider(StageObject*, StageObject*) {}
    // The stage file: the game appends its own arrays to a written stage and reads them back.
    virtual void OnWriteStage(Stage*, TextBuffer*) {}
    virtual void OnReadStageDefinition(Stage*, DMDatabase*) {}
};

// The stage's neighbours inside the world and above it.
class StageServices
{
  public:
    virtual ~StageServices() = default;

    // Spatial index: created by Stage::Init, destroyed by Stage::Free. File inserts or updates (the index
    // sets the object's entry), Unfile removes (and clears it).
    virtual void CreateSpatialDatabase(Stage*) {}
    virtual void DestroySpatialDatabase(Stage*) {}
    virtual void FileObject(Stage*, StageObject*) {}
    virtual void UnfileObject(Stage*, StageObject*) {}

    // Reads a stage file into the stage (the world's own reader, StageDefinition::Load).
    virtual bool LoadStageFile(Stage*, const char*);
    // Runs a ".nut" stage script that builds the stage through the script API.
    virtual bool ExecStageScript(Stage*, const char*) { return false; }
    // Bakes the ground with its decals (main thread only).
    virtual void BakeGround(Stage*) {}
    // Relights the area of an object and its children (lights moved or removed).
    virtual void Relight(Stage*, StageObject*) {}
    // The height grid's ground height at a point of a cell with ground (flat ground by default).
    virtual float GetGroundHeight(Stage*, float, float) { return 0.0f; }
    // Stops the playing channels of the stage's sound sources with a fade-out.
    virtual void StopSoundSources(Stage*) {}
    // Ground grid set-up and resize (heights by grid index).
    virtual void InitGroundGrid(Stage*, int) {}
    // The grid takes the new size; its heights move with the cells by the offset (in cells).
    virtual void ResizeGroundGrid(Stage*, int /*subdivisions*/, int /*offsetX*/, int /*offsetY*/) {}
    virtual void FreeGroundGrid(Stage*) {}
    // Script machines of markers: a new VM that has run the file (null when none could be made), its
    // release, and calls of root-table functions (failures are reported by the script side).
    virtual void* CreateScriptVM(const char*) { return nullptr; }
    virtual void ReleaseScriptVM(void*) {}
    virtual void CallScriptFunction(void*, const char*) {}
    virtual void CallScriptFunctionWithFloat(void*, const char*, float) {}
    // The game implementation "Stage" loads a level into the current stage (task-queue thread). Default:
    // activates the framework's game "Stage" and hands it the file; false when there is no such game.
    virtual bool LoadLevel(const char* stageName);

    // The stage's game script. The script side keeps its state in Stage::script and sets
    // Stage::scriptDestroy so that the stage can release it whatever services are installed later.
    // Load with null or "" leaves the stage without a script; Free releases the VM and keeps the name.
    virtual void LoadStageScript(Stage*, const char*) {}
    virtual void FreeStageScript(Stage*) {}
    // Null when the stage has no script name.
    virtual const char* GetStageScriptFileName(Stage*) { return nullptr; }
    virtual void StageScriptOnGameStart(Stage*) {}
    virtual void StageScriptOnUpdate(Stage*, float) {}
    virtual void StageScriptOnActorBirth(Stage*, StageObject*) {}
    virtual void StageScriptOnActorDeath(Stage*, StageObject*) {}

    // The ground's height grid as the stage file sees it: its size in points (0 x 0 without a grid),
    // whether it is flat, its heights, and a refresh after the file has set them.
    virtual void GetGroundHeightGridSize(Stage*, int* width, int* height)
    {
        *width = 0;
        *height = 0;
    }
    virtual bool IsGroundFlat(Stage*) { return true; }
    virtual void SetGroundFlat(Stage*, bool) {}
    virtual float GetGroundGridHeight(Stage*, int, int) { return 0.0f; }
    virtual void SetGroundGridHeight(Stage*, int, int, float) {}
    virtual void RefreshGround(Stage*) {}
};

StageActorServices* GetStageActorServices();
// Null restores the default.
void SetStageActorServices(StageActorServices* services);
// Null when no listener is active.
StageListener* GetActiveStageListener();
void SetActiveStageListener(StageListener* listener);
StageServices* GetStageServices();
// Null restores the default.
void SetStageServices(StageServices* services);

// The stage that scripts, actors and the game rules work on; editors point it at their own and restore it.
Stage* GetCurrentStage();
void SetCurrentStage(Stage* stage);
