// Actor type records, their use counts and load states, and the registry that keeps them by path.
#include "actors/types/ActorType.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "actors/ActorsLog.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "content/SkeletonAnimation.h"
#include "cv/Threading.h"
#include "cv/File.h"
#include "framework/FrameworkApi.h"
#include "framework/GameStage.h"

namespace
{
// While this is null, QueueLoad pushes to the queue from GetEmberlineTaskQueue.
actor_type_task_pusher_t g_taskPusher = nullptr;
// Upper bound for WaitWhileLoadingElsewhere, counted in sleeps of one millisecond.
int g_loadWaitMilliseconds = 60000;

// Used by the registry's Lock and Unlock as long as no engine mutex is set. Being recursive, it
// lets the thread that holds it lock it again.
std::recursive_mutex& OwnMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Takes the address of the pointer so that it can be cleared: a second call on the same field does
// nothing.
void ReleaseBitmap(cv_bitmap_t** bitmap)
{
    if (*bitmap != nullptr)
    {
        CV_Graphics_ReleaseBitmap(*bitmap);
        *bitmap = nullptr;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

void ActorProperties::ResetValues()
{
    // Defaults come from a newly built object, so they are defined in one place. Behaviors and
    // customKeyValues stay as they are, because CopyValuesFrom does not touch them.
    ActorProperties fresh;
    CopyValuesFrom(fresh);
}

// Leaves out behaviors and customKeyValues: each type deletes its own, so copying those pointers
// would have two types delete the same objects. ActorType::CopyFrom clones them separately. A new
// plain field must be added here, or neither a reset nor a copy of a type will carry it.
void ActorProperties::CopyValuesFrom(const ActorProperties& other)
{
    flags = other.flags;
    physicsMaterial = other.physicsMaterial;
    mass = other.mass;
    gravityMultiplier = other.gravityMultiplier;
    turnSpeed = other.turnSpeed;
    moveAcceleration = other.moveAcceleration;
    dampeningFactor = other.dampeningFactor;
    restitutionCoefficient = other.restitutionCoefficient;
    friction = other.friction;
    minimumDamageThreshold = other.minimumDamageThreshold;
    hitPoints = other.hitPoints;
    maxHitPoints = other.maxHitPoints;
    friendGroup = other.friendGroup;
    initialScale = other.initialScale;
    color = other.color;
    effectOnDeath = other.effectOnDeath;
    maxMoveSpeed = other.maxMoveSpeed;
    aggroRadius = other.aggroRadius;
    friendAvoidanceRadius = other.friendAvoidanceRadius;
    damage = other.damage;
    range = other.range;
    aimPoint = other.aimPoint;
    aimTurnPast = other.aimTurnPast;
    aimAngle = other.aimAngle;
    weaveSign = other.weaveSign;
    target = other.target;
    dyingCommand = other.dyingCommand;
    dyingTime = other.dyingTime;
    sunk = other.sunk;
}

// The caller owns the returned store. It holds only the float values listed here; flags, color,
// friend group and the rest are not written.
KeyValueStore* ActorProperties::ToKeyValueStore() const
{
    KeyValueStore* store = new KeyValueStore();
    store->SetFloat("mass", mass);
    store->SetFloat("gravity_multiplier", gravityMultiplier);
    store->SetFloat("turn_speed", turnSpeed);
    store->SetFloat("move_acceleration", moveAcceleration);
    store->SetFloat("max_move_speed", maxMoveSpeed);
    store->SetFloat("dampening_factor", dampeningFactor);
    store->SetFloat("restitution_coefficient", restitutionCoefficient);
    store->SetFloat("friction", friction);
    store->SetFloat("minimum_damage_threshold", minimumDamageThreshold);
    store->SetFloat("hit_points", hitPoints);
    store->SetFloat("max_hit_points", maxHitPoints);
    return store;
}

// ---------------------------------------------------------------------------------------------------------

ActorTypeAnimation::~ActorTypeAnimation()
{
    ClearEvents();
    SkeletonAnimation::Delete(skeletonAnimation);
    skeletonAnimation = nullptr;
    ReleaseResources();
}

// Covers the model and both bitmaps but not skeletonAnimation, which the destructor and CopyFrom
// delete themselves. Pointers are cleared as they are given back, so repeated calls are harmless.
void ActorTypeAnimation::ReleaseResources()
{
    if (model != nullptr)
    {
        ModelManager::GetInstance()->ReleaseModel(model);
        model = nullptr;
    }
    ReleaseBitmap(&bitmapSequenceA);
    ReleaseBitmap(&bitmapSequenceB);
}

void ActorTypeAnimation::ClearEvents()
{
    for (ActorTypeAnimationEvent* e : events)
    {
        delete e;
    }
    events.Free();
}

// Makes an independent entry: resources are acquired again and events are duplicated, so either
// entry can be destroyed first.
void ActorTypeAnimation::CopyFrom(const ActorTypeAnimation& other)
{
    // Without this check a self-copy would release the resources and delete the events it is about
    // to read.
    if (&other == this)
    {
        return;
    }
    name = other.name;
    category = other.category;
    tags = other.tags;
    controller = other.controller;
    controllerName = other.controllerName;
    switchModel = other.switchModel;
    // References of its own, given back when the entry goes.
    ReleaseResources();
    bitmapSequenceA =
        other.bitmapSequenceA != nullptr ? CV_Graphics_LoadBitmap(other.bitmapSequenceA->name, 4) : nullptr;
    bitmapSequenceB =
        other.bitmapSequenceB != nullptr ? CV_Graphics_LoadBitmap(other.bitmapSequenceB->name, 4) : nullptr;
    model = ModelManager::GetInstance()->AcquireModel(other.model);
    SkeletonAnimation::Delete(skeletonAnimation);
    // Requested again by file name instead of sharing the pointer, since both entries delete their
    // own.
    skeletonAnimation = other.skeletonAnimation != nullptr
                            ? SkeletonAnimation::LoadFromFile(other.skeletonAnimation->fileName.CStr())
                            : nullptr;
    boneGroupId = other.boneGroupId;
    wrapMode = other.wrapMode;
    playbackSpeed = other.playbackSpeed;
    length = other.length;
    forcedLength = other.forcedLength;
    fadeInDuration = other.fadeInDuration;
    fadeOutDuration = other.fadeOutDuration;
    playOnCreate = other.playOnCreate;
    playOnCreateDelay = other.playOnCreateDelay;
    pauseAtEnd = other.pauseAtEnd;
    randomStart = other.randomStart;
    ClearEvents();
    for (const ActorTypeAnimationEvent* e : other.events)
    {
        events.Add(new ActorTypeAnimationEvent(*e));
    }
}

// ---------------------------------------------------------------------------------------------------------

void ActorTypeProp::ComputeMountMatrix()
{
    // Starts from identity (indices 0, 5, 10 and 15 are the multiples of 5) and then overwrites
    // the upper left 3x3 block.
    auto rows = [](float m[16], const float(&r)[3][3])
    {
        for (int i = 0; i < 16; ++i)
        {
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                m[row * 4 + column] = r[row][column];
            }
        }
    };
    // out must not be a or b: its cells are written while the inputs are still being read. That is
    // why the products below go through separate arrays.
    auto multiply = [](const float a[16], const float b[16], float out[16])
    {
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    sum += a[row * 4 + k] * b[k * 4 + column];
                }
                out[row * 4 + column] = sum;
            }
        }
    };
    // The angles are in radians, as cosf and sinf take them.
    float cx = cosf(mountRotation.x), sx = sinf(mountRotation.x);
    float cy = cosf(mountRotation.y), sy = sinf(mountRotation.y);
    float cz = cosf(mountRotation.z), sz = sinf(mountRotation.z);
    float rx[16], ry[16], rz[16], ts[16], a[16], b[16];
    rows(rx, {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}});
    rows(ry, {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}});
    rows(rz, {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}});
    float s = mountScale;
    rows(ts, {{s, 0, 0}, {0, s, 0}, {0, 0, s}});
    // The offset goes into the fourth column, so the result is meant for column vectors as far as
    // translation is concerned.
    ts[3] = mountOffset.x;
    ts[7] = mountOffset.y;
    ts[11] = mountOffset.z;
    // The result is ts * rx * ry * rz. The offset sits in the leftmost factor, so neither scale
    // nor rotation changes it. With no rotation, scale 2 and offset (5, 0, 1), m[0], m[5] and
    // m[10] are 2, m[3] is 5, m[11] is 1 and m[15] is 1.
    multiply(ts, rx, a);
    multiply(a, ry, b);
    multiply(b, rz, mountMatrix.m);
}

// ---------------------------------------------------------------------------------------------------------

ActorType::ActorType(const char* path) : name(path)
{
    collider.Reset();
}

ActorType::~ActorType()
{
    ReleaseResources();
    DestroyBehaviors();
    DestroyAnimations();
    DestroyProps();
    delete properties.customKeyValues;
    properties.customKeyValues = nullptr;
    delete ai;
    ai = nullptr;
}

void ActorType::DestroyBehaviors()
{
    for (AIBehavior* behavior : properties.behaviors)
    {
        delete behavior;
    }
    properties.behaviors.Free();
}

// Used when Load finds no usable file. The type object stays valid for those who hold it, but with
// default values, no behaviors, no AI and no models, so GetDrawnModel returns null.
void ActorType::ForgetContent()
{
    DestroyBehaviors();
    properties.ResetValues();
    delete ai;
    ai = nullptr;
    ReleaseResources();
}

void ActorType::DestroyAnimations()
{
    for (ActorTypeAnimation* animation : animations)
    {
        delete animation;
    }
    animations.Free();
}

void ActorType::DestroyProps()
{
    for (ActorTypeProp* prop : props)
    {
        delete prop;
    }
    props.Free();
}

// Gives back only the type's own models and bitmaps. Parsed values, animations and props stay, so
// after the last Release the type still has them while its state is unloaded.
void ActorType::ReleaseResources()
{
    if (model != nullptr)
    {
        ModelManager::GetInstance()->ReleaseModel(model);
        model = nullptr;
    }
    if (modelStandIn != nullptr)
    {
        ModelManager::GetInstance()->ReleaseModel(modelStandIn);
        modelStandIn = nullptr;
    }
    ReleaseBitmap(&shadowBitmap);
    ReleaseBitmap(&initialBitmapA);
    ReleaseBitmap(&initialBitmapB);
}

void ActorType::ResetRenderingParameters()
{
    // A reload parses over a loaded type: what it held goes back first.
    ReleaseResources();
    shadowAngle = 0.0f;
    shadowScale = 1.0f;
    shadowAlpha = 1.0f;
    renderScale = 1.0f;
    blendMode = CV_BLEND_MODE_NORMAL;
    castsShadow = true;
    receivesShadow = true;
    hasReflection = false;
}

Model* ActorType::GetDrawnModel() const
{
    return model != nullptr && model->surfaces.Count() > 0 ? model : modelStandIn;
}

// With duplicate names the first entry in the list wins.
ActorTypeAnimation* ActorType::FindAnimation(const char* animationName) const
{
    if (animationName == nullptr)
    {
        return nullptr;
    }
    for (ActorTypeAnimation* animation : animations)
    {
        if (animation->name.Equals(animationName))
        {
            return animation;
        }
    }
    return nullptr;
}

// Returns true only to the caller that raises the count from 0 to 1, and that caller must then run
// Load. If two threads call this on an unused type, one gets true, the other gets false, and the
// count is 2. Count, loader thread and state change under one lock, so no other thread can see the
// first use without its loader.
bool ActorType::AddUse()
{
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    registry.Lock();
    int uses = ++useCount;
    if (uses == 1)
    {
        // From here until the load ends other threads wait for this one.
        loaderThread = std::this_thread::get_id();
        SetLoadState(ACTOR_TYPE_LOADING);
    }
    registry.Unlock();
    return uses == 1;
}

// A parsed type still counts as loading, because Load has yet to fill the vertex arrays. A use
// count of 0 means that the type was only queued and nobody is loading it yet. The loading thread
// itself gets false, so it can ask for its own type during a load without waiting for itself.
bool ActorType::IsLoadingElsewhere() const
{
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    registry.Lock();
    uint32_t state = GetLoadState();
    bool elsewhere = (state == ACTOR_TYPE_LOADING || state == ACTOR_TYPE_PARSED) && useCount > 0 &&
                     loaderThread != std::this_thread::get_id();
    registry.Unlock();
    return elsewhere;
}

// Returns false only on timeout. The registry lock is taken for each check and not held while
// sleeping, so the loader can get on with its work.
bool ActorType::WaitWhileLoadingElsewhere()
{
    int limit = g_loadWaitMilliseconds;
    // Counts sleeps, not clock time, so the real wait can be longer than the limit.
    for (int waited = 0; IsLoadingElsewhere(); ++waited)
    {
        if (waited >= limit)
        {
            ActorsDeveloperPrint("Actor type '%s' is still loading on another thread after %d ms.",
                                 name.CStr(), limit);
            return false;
        }
        CV_Threading_SleepMilliseconds(1);
    }
    return true;
}

// On true the caller holds one use and must pair it with Release; on false the use has been taken
// back and there is nothing to release. True does not mean that the file was good: a failed load
// also ends as done, with default content.
bool ActorType::Acquire()
{
    if (AddUse())
    {
        // The first use loads, also a type whose queued task has not started yet: its Process then finds
        // the use taken and loads nothing.
        Load();
        return true;
    }
    // Another thread took the first use and is loading it now: never hand out a half-parsed type.
    if (WaitWhileLoadingElsewhere())
    {
        return true;
    }
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    registry.Lock();
    // Takes back the use that AddUse counted above, since the caller gets no type.
    useCount = useCount > 0 ? useCount - 1 : 0;
    registry.Unlock();
    return false;
}

// The type object itself stays in the registry, so pointers to it remain valid until Clear. Only
// its resources go, and a later Acquire loads it again.
void ActorType::Release()
{
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    // The last use frees and marks the type under the lock: an Acquire on another thread then either comes
    // before (and keeps the type) or after (and loads it again), never in between.
    registry.Lock();
    // The clamp keeps an unmatched Release from taking the count below zero.
    useCount = useCount > 0 ? useCount - 1 : 0;
    if (useCount == 0)
    {
        ReleaseResources();
        SetLoadState(ACTOR_TYPE_UNLOADED);
    }
    registry.Unlock();
}

// Chooses the wording by whether the file exists: present but unusable, or not there at all.
void ActorType::NoteLevelContentFailure() const
{
    GameStage_NoteLevelContentFailure(name.CStr(), CV_File_FileExists(name.CStr())
                                                       ? "is not a readable actor type file"
                                                       : "is missing (an actor type the level spawns)");
}

// Expects the caller to have taken the first use through AddUse, which set the loading state. Each
// path through here ends in ACTOR_TYPE_DONE, failure included, because other threads wait until
// that state is reached.
void ActorType::Load()
{
    ActorsDeveloperPrint("Loading actor type %s assets..", name.CStr());
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = nullptr;
    {
        // A parse error names the copy of the file that was read: the mod's or the game's.
        String readFrom = FindFileInSearchPaths(name.CStr());
        // Falls back to the requested path when the search finds no file. readFrom is declared
        // before the scope object and so outlives it, which keeps the passed text valid.
        ReportContextScope reading(readFrom.IsEmpty() ? name.CStr() : readFrom.CStr());
        database = manager->GetDatabase(name.CStr());
    }
    // A database without arrays is treated like a missing file.
    if (database == nullptr || database->GetNumberOfArrays() == 0)
    {
        ActorsDeveloperPrint("Actor type '%s' file not found or invalid.", name.CStr());
        // What an earlier read of the file gave goes: a mod switched off, or a file broken since, must not
        // leave the last good copy in play.
        ForgetContent();
        // A level that spawns it cannot be played as made.
        NoteLevelContentFailure();
        if (database != nullptr)
        {
            // An empty record would otherwise stand for the file until the program ends.
            manager->ReleaseDatabase(database);
        }
        // Done also after a failure: waiting threads stop waiting, and QueueLoad does not queue
        // the type again until the last Release marks it unloaded.
        SetLoadState(ACTOR_TYPE_DONE);
        return;
    }
    Parse(database);
    // The record is given back in developer mode so that a later load can pick up an edited file.
    if (Framework_IsDeveloperMode())
    {
        manager->ReleaseDatabase(database);
    }
    // Waiting threads do not go on at this state; they are held until the vertex arrays are filled
    // as well.
    SetLoadState(ACTOR_TYPE_PARSED);
    if (model != nullptr)
    {
        model->FillVertexArrays();
    }
    SetLoadState(ACTOR_TYPE_DONE);
}

// Returns at once and hands out no type. The entry is created if the path is new, and the use is
// counted later, when the task's Process runs.
void ActorType::QueueLoad(const char* path)
{
    ActorType* type = ActorTypeRegistry::Global().GetActorType(path, false);
    if (type == nullptr || type->GetLoadState() != ACTOR_TYPE_UNLOADED)
    {
        return;
    }
    // Marked before the task runs, so that another request for the same path stops at the check
    // above. The use count is still 0, so an Acquire in the meantime loads the type itself instead
    // of waiting for the queue.
    type->SetLoadState(ACTOR_TYPE_LOADING);
    EmberlineTaskLoadActorType* task = new EmberlineTaskLoadActorType(type);
    if (g_taskPusher != nullptr)
    {
        g_taskPusher(task);
        return;
    }
    GetEmberlineTaskQueue().Push(task);
}

// The destination keeps its own name, use count and load state; only content is copied. Owned
// objects are cloned and shared resources are acquired again, so the two types can be released
// independently.
void ActorType::CopyFrom(const ActorType& other)
{
    if (&other == this)
    {
        return;
    }
    tags = other.tags;
    DestroyBehaviors();
    properties.CopyValuesFrom(other.properties);
    for (AIBehavior* behavior : other.properties.behaviors)
    {
        // A behavior whose Clone returns null is left out, so this function never adds a null
        // entry to the list.
        AIBehavior* clone = behavior->Clone();
        if (clone != nullptr)
        {
            properties.behaviors.Add(clone);
        }
    }
    delete properties.customKeyValues;
    properties.customKeyValues = nullptr;
    if (other.properties.customKeyValues != nullptr)
    {
        properties.customKeyValues = new KeyValueStore();
        properties.customKeyValues->CopyFrom(other.properties.customKeyValues);
    }
    // Resources are shared: take references of our own.
    ReleaseResources();
    shadowBitmap =
        other.shadowBitmap != nullptr ? CV_Graphics_LoadBitmap(other.shadowBitmap->name, 4) : nullptr;
    initialBitmapA =
        other.initialBitmapA != nullptr ? CV_Graphics_LoadBitmap(other.initialBitmapA->name, 4) : nullptr;
    initialBitmapB =
        other.initialBitmapB != nullptr ? CV_Graphics_LoadBitmap(other.initialBitmapB->name, 4) : nullptr;
    model = ModelManager::GetInstance()->AcquireModel(other.model);
    modelStandIn = ModelManager::GetInstance()->AcquireModel(other.modelStandIn);
    shadowAngle = other.shadowAngle;
    shadowScale = other.shadowScale;
    shadowAlpha = other.shadowAlpha;
    castsShadow = other.castsShadow;
    receivesShadow = other.receivesShadow;
    hasReflection = other.hasReflection;
    renderScale = other.renderScale;
    blendMode = other.blendMode;
    displayName = other.displayName;
    templates = other.templates;
    renderer = other.renderer;
    delete ai;
    ai = other.ai != nullptr ? other.ai->Clone() : nullptr;
    DestroyProps();
    for (const ActorTypeProp* prop : other.props)
    {
        props.Add(new ActorTypeProp(*prop));
    }
    DestroyAnimations();
    for (const ActorTypeAnimation* animation : other.animations)
    {
        // Goes through CopyFrom so that the new entry holds its own references; a plain copy of
        // the pointers would have both destructors give back the same resources.
        ActorTypeAnimation* copy = new ActorTypeAnimation();
        copy->CopyFrom(*animation);
        animations.Add(copy);
    }
    collider = other.collider;
}

// ---------------------------------------------------------------------------------------------------------

ActorTypeRegistry::~ActorTypeRegistry()
{
    Clear();
}

ActorTypeRegistry& ActorTypeRegistry::Global()
{
    static ActorTypeRegistry registry;
    return registry;
}

// engineMutex must not change between a Lock and its Unlock, or one mutex stays locked and the
// other is unlocked without being held.
void ActorTypeRegistry::Lock()
{
    if (engineMutex != nullptr)
    {
        CV_Threading_LockMutex(engineMutex);
    }
    else
    {
        OwnMutex().lock();
    }
}

void ActorTypeRegistry::Unlock()
{
    if (engineMutex != nullptr)
    {
        CV_Threading_UnlockMutex(engineMutex);
    }
    else
    {
        OwnMutex().unlock();
    }
}

// The caller must hold the lock, since another thread may be adding to the list.
ActorType* ActorTypeRegistry::FindUnlocked(const char* path) const
{
    if (path == nullptr)
    {
        return nullptr;
    }
    for (ActorType* type : types)
    {
        if (type->name.Equals(path))
        {
            return type;
        }
    }
    return nullptr;
}

// The lock covers the search only. The returned pointer stays valid because entries are not
// removed singly, only all together by Clear.
ActorType* ActorTypeRegistry::Find(const char* path) const
{
    const_cast<ActorTypeRegistry*>(this)->Lock();
    ActorType* type = FindUnlocked(path);
    const_cast<ActorTypeRegistry*>(this)->Unlock();
    return type;
}

ActorType* ActorTypeRegistry::FindOrCreate(const char* path)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    // Search and insertion share one lock, so two threads asking for the same new path get the
    // same object and not two entries.
    Lock();
    ActorType* type = FindUnlocked(path);
    if (type == nullptr)
    {
        type = new ActorType(path);
        types.Add(type);
    }
    Unlock();
    return type;
}

// Without load this only finds or creates the entry. With load it adds a use only if there was
// none: two calls in a row on a new path leave the count at 1, so the result is not a use that
// each caller may release. Null means a null path or a load on another thread that outlasted the
// wait.
ActorType* ActorTypeRegistry::GetActorType(const char* path, bool load)
{
    ActorType* type = FindOrCreate(path);
    if (type == nullptr || !load)
    {
        return type;
    }
    Lock();
    bool used = type->useCount != 0;
    Unlock();
    if (used)
    {
        // In use already: no use is added, but a load still running on another thread is waited for.
        return type->WaitWhileLoadingElsewhere() ? type : nullptr;
    }
    // Another thread may have taken the first use since the count was read. Acquire handles that:
    // it then waits for that load instead of starting a second one.
    return type->Acquire() ? type : nullptr;
}

int ActorTypeRegistry::GetCount() const
{
    const_cast<ActorTypeRegistry*>(this)->Lock();
    int count = types.Count();
    const_cast<ActorTypeRegistry*>(this)->Unlock();
    return count;
}

// Checks the index under the lock, so a loop over GetCount gets null, not a bad read, if the list
// was cleared in between.
ActorType* ActorTypeRegistry::GetByIndex(int index) const
{
    const_cast<ActorTypeRegistry*>(this)->Lock();
    ActorType* type = index >= 0 && index < types.Count() ? types[index] : nullptr;
    const_cast<ActorTypeRegistry*>(this)->Unlock();
    return type;
}

// Deletes the types whatever their use counts, so pointers handed out earlier must not be used
// afterwards.
void ActorTypeRegistry::Clear()
{
    Lock();
    for (ActorType* type : types)
    {
        delete type;
    }
    types.Free();
    Unlock();
}

// ---------------------------------------------------------------------------------------------------------

void EmberlineTaskLoadActorType::Prepare()
{
    ActorsDeveloperPrint("Preparing actor type %s..", type->GetName());
    // A type that came through QueueLoad is already marked as loading and returns here. Process
    // does not look at this state, so its load still runs.
    if (type->GetLoadState() != ACTOR_TYPE_UNLOADED)
    {
        ActorsDeveloperPrint("Actor type already loaded.");
        return;
    }
    type->SetLoadState(ACTOR_TYPE_LOADING);
}

void EmberlineTaskLoadActorType::Process()
{
    // The use is counted even when Acquire came first and Load is skipped, so after this call the
    // queued request holds a use of its own.
    if (type->AddUse())
    {
        type->Load();
    }
    ActorsDeveloperPrint("Processed actor type %s..", type->GetName());
}

void EmberlineTaskLoadActorType::Finalize()
{
    ActorsDeveloperPrint("Finalizing actor type %s..", type->GetName());
}

// Passing null goes back to the default queue.
void ActorType_SetTaskPusher(actor_type_task_pusher_t pusher)
{
    g_taskPusher = pusher;
}

// Zero or a negative value restores the default of 60000. A wait already running keeps its old
// limit, because it read the value when it began.
void ActorType_SetLoadWaitMilliseconds(int milliseconds)
{
    g_loadWaitMilliseconds = milliseconds > 0 ? milliseconds : 60000;
}
