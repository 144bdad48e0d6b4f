// Stage object pools: per-kind free lists over blocks built as they are first used, serial numbers, actor
// handles.
#include "world/StageObjectPool.h"

#include "cv/Clock.h"
#include "cv/Core.h"
#include "world/StageLog.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
// Read-only sizes for GetDefaultSize. SetSize changes the sizes in the kind table instead, so a
// changed size does not show up here.
const int kDefaultSizes[SO_KIND_COUNT] = {0, 512, 512, 16384, 128, 4096, 512, 32};

// Factory and object count by kind number, read by Init when it builds the blocks. A null factory
// makes Init build plain StageObject entries for that kind.
struct KindTable
{
    // The world's own kinds; the actor layer and the kinds built later register theirs.
    StageObjectBlockFactory factories[SO_KIND_COUNT] = {nullptr,
                                                        &MakeStageObjectBlock<SOLight>,
                                                        &MakeStageObjectBlock<SOMarker>,
                                                        nullptr,
                                                        &MakeStageObjectBlock<SOSoundSource>,
                                                        &MakeStageObjectBlock<SODecal>,
                                                        &MakeStageObjectBlock<SOParticleEmitter>,
                                                        &MakeStageObjectBlock<SOCamera>};
    int sizes[SO_KIND_COUNT] = {0, 512, 512, 16384, 128, 4096, 512, 32};
};

KindTable& GetKindTable()
{
    // Built on the first call, so a kind can be registered during static initialisation of another
    // source file and still find the table ready.
    static KindTable table;
    return table;
}

// Guards the kind-indexed arrays in the methods below: 0 is the unknown kind, and SO_KIND_COUNT is
// already one past the end.
bool IsRealKind(uint32_t kind)
{
    return kind >= 1 && kind < SO_KIND_COUNT;
}

StageObject* HookGetStageObject(int handleNumber, void*)
{
    Stage* stage = GetCurrentStage();
    return stage != nullptr && handleNumber > 0 ? stage->GetStageObject((so_handle)handleNumber) : nullptr;
}
uint32_t HookGetSerial(const StageObject* object, void*)
{
    return object->serial;
}
int HookGetHandleNumber(const StageObject* object, void*)
{
    return (int)object->handle;
}
} // namespace

StageObjectPool* StageObjectPool::Global()
{
    static StageObjectPool pool;
    return &pool;
}

// Only changes the table. Blocks that exist keep their class until the next Init. A null factory
// brings back the built-in entry, which may itself be null.
void StageObjectPool::SetKindClass(uint32_t kind, StageObjectBlockFactory factory)
{
    if (IsRealKind(kind))
    {
        // A second table that nothing writes to, so it still holds the initial factories after the
        // shared one has been changed.
        static const KindTable defaults;
        GetKindTable().factories[kind] = factory != nullptr ? factory : defaults.factories[kind];
    }
}

StageObjectBlockFactory StageObjectPool::GetKindClass(uint32_t kind)
{
    return IsRealKind(kind) ? GetKindTable().factories[kind] : nullptr;
}

int StageObjectPool::GetDefaultSize(uint32_t kind)
{
    return IsRealKind(kind) ? kDefaultSizes[kind] : 0;
}

// Takes effect at the next Init. Zero is accepted and gives a kind with no objects; a negative
// count leaves the old size in place.
void StageObjectPool::SetSize(uint32_t kind, int count)
{
    if (IsRealKind(kind) && count >= 0)
    {
        GetKindTable().sizes[kind] = count;
    }
}

// Can be called again: it drops the old blocks first, so every pointer to an object from before
// the call is dead afterwards. The serial counter is not restarted here, so numbering carries on.
void StageObjectPool::Init()
{
    Destroy();
    uint32_t start = CV_Core_GetTime();
    KindTable& table = GetKindTable();
    for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
    {
        KindPool& pool = pools[kind];
        pool.kind = kind;
        int count = table.sizes[kind];
        StageObjectBlockFactory factory = table.factories[kind];
        pool.block = factory != nullptr ? factory(count) : MakeStageObjectBlock<StageObject>(count);
        pool.freeList.shrinkOnRemove = false;
        // Reserves room for the whole block. The list cannot need more, because Free accepts only
        // objects of the block that are not on it already.
        pool.freeList.SetCapacity(count);
    }
    cv_key_value_stage_hooks_t hooks = {&HookGetStageObject, &HookGetSerial, &HookGetHandleNumber, nullptr};
    CVI_KeyValue_SetStageHooks(&hooks);
    initialized = true;
    StageDeveloperPrint("Initializing Stage Object pools took %d msecs.", (int)(CV_Core_GetTime() - start));
}

void StageObjectPool::Destroy()
{
    for (KindPool& pool : pools)
    {
        // The free list points into the block, so both go together. Until the next Init, Allocate
        // then returns null and Free ignores what it is given.
        delete pool.block;
        pool.block = nullptr;
        pool.freeList.Free();
    }
    initialized = false;
}

// Takes the most recently freed object first and builds a new one only when the free list is
// empty. Returns null for an unreal kind, before Init, or when the block is used up.
StageObject* StageObjectPool::Allocate(uint32_t kind)
{
    if (!IsRealKind(kind) || pools[kind].block == nullptr)
    {
        return nullptr;
    }
    KindPool& pool = pools[kind];
    StageObject* object = nullptr;
    if (pool.freeList.Count() > 0)
    {
        object = pool.freeList[pool.freeList.Count() - 1];
        pool.freeList.RemoveLast();
    }
    else
    {
        object = pool.block->BuildNext();
        if (object == nullptr)
        {
            StageConsolePrint("Out of free Stage Objects of type %s. Maximum is %d.",
                              StageObject::GetTypeName(kind), pool.block->GetCount());
            return nullptr;
        }
        // Kinds without a class of their own are plain base objects of the kind.
        if (object->kind == SO_KIND_UNKNOWN)
        {
            object->kind = kind;
        }
    }
    // Runs for new and reused objects alike, and before the serial is written, so the new number
    // stands whatever Reset does to that field.
    object->Reset();
    uint32_t serial = nextSerial;
    // Serials run from 1 to kLastSerial and then start again at 1. Zero is skipped because Free
    // uses it to mark an object as free.
    if (serial > kLastSerial)
    {
        serial = 1;
    }
    nextSerial = serial + 1;
    object->serial = serial;
    return object;
}

void StageObjectPool::Free(StageObject* object)
{
    if (object == nullptr || !IsRealKind(object->kind))
    {
        return;
    }
    KindPool& pool = pools[object->kind];
    // The kind only selects the pool; the block must also own the address. Objects made elsewhere
    // are ignored without a report.
    if (pool.block == nullptr || !pool.block->Contains(object))
    {
        return;
    }
    // A second free of the same object would put it on the list twice and hand it out to two owners.
    if (object->serial == 0)
    {
        StageReport(1, "StageObjectPool::Free: stage object of type %s is already free.",
                    StageObject::GetTypeName(object->kind));
        return;
    }
    object->Release();
    // Cleared after Release, so the object still carries its number while it is released. From
    // here on, handles that kept the old serial no longer match.
    object->serial = 0;
    pool.freeList.Add(object);
}

int StageObjectPool::GetCapacity(uint32_t kind) const
{
    return IsRealKind(kind) && pools[kind].block != nullptr ? pools[kind].block->GetCount() : 0;
}

int StageObjectPool::GetFreeCount(uint32_t kind) const
{
    if (!IsRealKind(kind) || pools[kind].block == nullptr)
    {
        return 0;
    }
    const KindPool& pool = pools[kind];
    // Returned objects plus those never built. With 512 in the block, 10 built and 3 returned,
    // this is 3 + 512 - 10 = 505, which leaves 7 in use.
    return pool.freeList.Count() + pool.block->GetCount() - pool.block->GetBuiltCount();
}

StageObject* ActorHandle::GetActorObject() const
{
    // The object is read before its serial is compared, so the pointer must still lead into a
    // living pool block. A freed or reused object is then told apart by its serial.
    if (object == nullptr || serial == 0 || object->GetKind() != SO_KIND_ACTOR)
    {
        return nullptr;
    }
    if (!GetStageActorServices()->HasActorType(object) || object->serial != serial)
    {
        return nullptr;
    }
    return object;
}
