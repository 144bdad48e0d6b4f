// Actor types: what every actor of one kind shares, read from one actor type file and kept by path in the
// global registry with a use count and a load state.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "actors/collision/Collider.h"
#include "actors/collision/FriendGroups.h"
#include "actors/types/TagRegistry.h"
#include "cv/Array.h"
#include "cv/BlendMode.h"
#include "cv/Color.h"
#include "cv/KeyValueStore.h"
#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "framework/EmberlineTask.h"
#include "world/StageMessage.h"
#include "world/StageObjectPool.h"

class AIBehavior;
class ActorAI;
class ActorAnimationController;
class ActorRenderer;
class ActorType;
class DMArray;
class DMDatabase;
class Model;
class ParticleEffect;
class PhysicsMaterial;
class SkeletonAnimation;
struct cv_bitmap_t;
struct cv_mutex_t;

// The attribute record of a type; every actor copies it when it takes the type and may change its copy.
struct ActorProperties
{
    uint32_t flags = 0;
    PhysicsMaterial* physicsMaterial = nullptr;
    float mass = 100.0f;
    float gravityMultiplier = 1.0f;
    float turnSpeed = 1.0f;
    float moveAcceleration = 200.0f;
    float dampeningFactor = 0.0f;
    float restitutionCoefficient = 0.5f;
    float friction = 0.5f;
    float minimumDamageThreshold = 0.0f;
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
    ActorFriendGroup friendGroup;
    // The type owns its list; an actor's list holds shared objects and its own clones.
    Array<AIBehavior*> behaviors;
    float initialScale = 1.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    ParticleEffect* effectOnDeath = nullptr;
    float maxMoveSpeed = 200.0f;
    float aggroRadius = 500.0f;
    float friendAvoidanceRadius = 30.0f;
    float damage = 0.0f;
    float range = 100.0f;
    // Owned by whoever holds the record; null when none.
    KeyValueStore* customKeyValues = nullptr;

    // Per actor only (zero in a type).
    Vector3 aimPoint;
    // How far past the aim point's direction the aim turns, so that the shots, which leave the muzzle beside
    // the actor, go through what the cursor shows (0 unless aiming with a cursor).
    float aimTurnPast = 0.0f;
    float aimAngle = 0.0f;
    int32_t weaveSign = 0;
    ActorHandle target;
    uint16_t dyingCommand = 0;
    int32_t dyingTime = 0;
    bool sunk = false;

    // Every field but the behaviour list and the custom store back to the reset values.
    void ResetValues();
    // Every field but the behaviour list and the custom store.
    void CopyValuesFrom(const ActorProperties& other);
    // FLOAT copies of the physical values, for the stage editor's property panel; the caller owns it.
    KeyValueStore* ToKeyValueStore() const;
};

struct ActorTypeAnimationEvent
{
    String id;
    float triggerTime = 0.0f;
    // Only its command word is set.
    StageMessage message;
    String commandWordName;
    String boneId;
    int32_t boneIndex = -1;
    bool ignoreBoneOrientation = false;
    bool spawnEffectToLocalParticleSystem = false;
    ParticleEffect* effect = nullptr;
    float spawnEffectAngleZ = 0.0f;
    Vector3 spawnEffectOffset;
};

class ActorTypeAnimation
{
  public:
    ActorTypeAnimation() = default;
    ~ActorTypeAnimation();
    ActorTypeAnimation(const ActorTypeAnimation&) = delete;
    ActorTypeAnimation& operator=(const ActorTypeAnimation&) = delete;

    // Everything, events included (the skeletal animation is loaded again by name).
    void CopyFrom(const ActorTypeAnimation& other);
    void ClearEvents();
    // Gives back the model and the bitmap sequences.
    void ReleaseResources();
    // Length, command words and bone indices once the entry is read (typeModel may be null).
    void Resolve(const Model* typeModel);

    String name;
    String category;
    TagSet tags;
    ActorAnimationController* controller = nullptr;
    String controllerName;
    bool switchModel = false;
    cv_bitmap_t* bitmapSequenceA = nullptr;
    cv_bitmap_t* bitmapSequenceB = nullptr;
    Model* model = nullptr;
    // Owned.
    SkeletonAnimation* skeletonAnimation = nullptr;
    String boneGroupId;
    // 0 LOOP, 1 PLAY_ONCE.
    int32_t wrapMode = 1;
    float playbackSpeed = 1.0f;
    float length = 0.0f;
    float forcedLength = 0.0f;
    float fadeInDuration = 0.3f;
    float fadeOutDuration = 0.3f;
    bool playOnCreate = false;
    float playOnCreateDelay = 0.0f;
    bool pauseAtEnd = false;
    bool randomStart = false;
    // Owned.
    Array<ActorTypeAnimationEvent*> events;
};

struct ActorTypeProp
{
    String id;
    String boneId;
    ActorType* actorType = nullptr;
    float mountScale = 1.0f;
    Vector3 mountOffset;
    Vector3 mountRotation;
    Matrix4 mountMatrix;

    // T x S x Rx x Ry x Rz from the mount values.
    void ComputeMountMatrix();
};

enum ActorTypeLoadState : uint32_t
{
    ACTOR_TYPE_UNLOADED = 0,
    ACTOR_TYPE_LOADING = 1,
    ACTOR_TYPE_PARSED = 2,
    ACTOR_TYPE_DONE = 3,
};

class ActorType
{
  public:
    explicit ActorType(const char* path);
    ~ActorType();
    ActorType(const ActorType&) = delete;
    ActorType& operator=(const ActorType&) = delete;

    // Adds a use; the first use loads the type. A type another thread is loading is waited for; false (no
    // use added) when that load does not end within the wait limit.
    bool Acquire();
    // Drops a use (never below 0); the last gives back the model and bitmaps and marks the type unloaded.
    void Release();
    // Reads the file at once on the calling thread.
    void Load();
    // Marks the type loading and hands a load task to the task queue.
    static void QueueLoad(const char* path);
    // Everything but the name, use count and load state.
    void CopyFrom(const ActorType& other);

    // The file.
    void Parse(DMDatabase* database);
    static void ReadAttributes(ActorProperties* properties, const DMArray* array, const char* path);
    static void WriteAttributes(const ActorProperties& properties, DMArray* array);
    void ReadAnimations(Array<ActorTypeAnimation*>* list, const DMArray* array) const;
    // A new database registered under the type's path (or the given name) in the framework's data manager.
    DMDatabase* WriteToDatabase();
    DMDatabase* WriteToDatabaseNamed(const char* databaseName);
    // Writes the type to a file; where the game finds a file of the type, only what the edit changed is
    // changed in its copy, so that untouched values keep the file's own spelling and order. The edit is what
    // differs from `uneditedText` (this writer's text of the type before the edit), or, without it, from the
    // type as the file gives it. A file of the type that cannot be read (or holds no ATTRIBUTES) is never
    // written over: the save fails and says so.
    bool SaveTo(const char* path, const DMDatabase* uneditedText = nullptr);
    // To the file the game reads for the type (else under res://data/). `asNewFile`: the whole type, in place
    // of whatever the file held (a new type, or one whose replacement was confirmed).
    bool SaveToFile(bool asNewFile = false);
    String GetDefaultDisplayName() const;

    ActorTypeAnimation* FindAnimation(const char* animationName) const;
    const char* GetName() const { return name.CStr(); }
    int GetUseCount() const { return useCount; }
    // Loading or parsed on a thread other than the caller's.
    bool IsLoadingElsewhere() const;
    // False (with a report) when a load on another thread outlasts the wait limit.
    bool WaitWhileLoadingElsewhere();
    uint32_t GetLoadState() const { return loadState.load(); }
    void SetLoadState(uint32_t state) { loadState.store(state); }
    // Has a renderer, an AI and a name: actors can be made of it.
    bool IsUsable() const { return renderer != nullptr && ai != nullptr && !name.IsEmpty(); }
    // Tells the level being loaded that it needs this type and that its file is missing or unreadable.
    void NoteLevelContentFailure() const;

    TagSet tags;
    ActorProperties properties;
    cv_bitmap_t* shadowBitmap = nullptr;
    float shadowAngle = 0.0f;
    float shadowScale = 1.0f;
    float shadowAlpha = 1.0f;
    bool castsShadow = true;
    bool receivesShadow = true;
    bool hasReflection = false;
    float renderScale = 1.0f;
    cv_bitmap_t* initialBitmapA = nullptr;
    cv_bitmap_t* initialBitmapB = nullptr;
    cv_blend_mode_t blendMode = CV_BLEND_MODE_NORMAL;
    Model* model = nullptr;
    // Drawn in place of a model named by the file that could not be loaded, so that the actor is seen.
    Model* modelStandIn = nullptr;
    // The model actors of this type are drawn with: the type's own, its stand-in, or none.
    Model* GetDrawnModel() const;
    // Owned.
    Array<ActorTypeProp*> props;
    Collider collider;
    // Owned.
    Array<ActorTypeAnimation*> animations;
    String name;
    String displayName;
    // Shared, not owned.
    ActorRenderer* renderer = nullptr;
    // The type's own clone of the registered brain.
    ActorAI* ai = nullptr;
    String templates;

  private:
    friend class ActorTypeRegistry;
    friend class EmberlineTaskLoadActorType;

    void ResetRenderingParameters();
    void ReleaseResources();
    void DestroyBehaviors();
    // Back to no content (not usable) after its file could not be read.
    void ForgetContent();
    void DestroyAnimations();
    void DestroyProps();
    // The use count step of Acquire (under the registry's lock); true for the first use.
    bool AddUse();

    std::atomic<int32_t> useCount{0};
    std::atomic<uint32_t> loadState{ACTOR_TYPE_UNLOADED};
    // The thread that took the first use (under the registry's lock).
    std::thread::id loaderThread;
};

class ActorTypeRegistry
{
  public:
    ActorTypeRegistry() = default;
    ~ActorTypeRegistry();
    ActorTypeRegistry(const ActorTypeRegistry&) = delete;
    ActorTypeRegistry& operator=(const ActorTypeRegistry&) = delete;

    static ActorTypeRegistry& Global();

    // The record of the path (exact), created when missing; with load set, a type nobody uses yet is
    // acquired. Null for a null path.
    ActorType* GetActorType(const char* path, bool load);
    ActorType* FindOrCreate(const char* path);
    // Null when there is no record of the path.
    ActorType* Find(const char* path) const;
    int GetCount() const;
    ActorType* GetByIndex(int index) const;
    // Destroys every record.
    void Clear();

    // The framework's recursive engine mutex; without one a mutex of the registry's own serves.
    void SetMutex(cv_mutex_t* mutex) { engineMutex = mutex; }
    void Lock();
    void Unlock();

  private:
    ActorType* FindUnlocked(const char* path) const;

    Array<ActorType*> types;
    cv_mutex_t* engineMutex = nullptr;
};

// The background load of one type: Prepare and Finalize on the main thread, Process on the task queue's.
class EmberlineTaskLoadActorType : public EmberlineTask
{
  public:
    explicit EmberlineTaskLoadActorType(ActorType* type) : type(type) {}
    void Prepare() override;
    void Process() override;
    void Finalize() override;

    ActorType* type;
};

// Where ActorType::QueueLoad hands its tasks; the receiver owns them from then on. Null (the default) is
// the framework core's task queue.
typedef void (*actor_type_task_pusher_t)(EmberlineTaskLoadActorType* task);
void ActorType_SetTaskPusher(actor_type_task_pusher_t pusher);
// How long a user waits for a load running on another thread (60 s; tests shorten it).
void ActorType_SetLoadWaitMilliseconds(int milliseconds);

// Physics materials of "physics-materials.xml" belong to the stage's layer; Actors_InstallStageServices
// installs these lookups into it. Unset, no type has a material (and saving a type drops it).
typedef PhysicsMaterial* (*actor_physics_material_find_t)(const char* name);
typedef const char* (*actor_physics_material_name_t)(const PhysicsMaterial* material);
void ActorType_SetPhysicsMaterialLookup(actor_physics_material_find_t find,
                                        actor_physics_material_name_t name);
