// Fixed-size pools of stage objects, one per kind, and weak handles to actors. An object is built the first
// time it is handed out and is then taken back and handed out again during play until the pool is destroyed;
// the pool hands out the serial numbers that make older handles go stale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "cv/Array.h"
#include "cv/KeyValue.h"
#include "world/StageObject.h"

class SOActor;

// The objects of one kind in one block of storage, built by the kind's class only as they are first handed
// out (the storage is reserved at once, untouched until then): from the last index down, so a pool hands out
// its objects in the order it would if all were built at once.
class StageObjectBlock
{
  public:
    virtual ~StageObjectBlock() = default;
    // Builds the object below the lowest built one; null when every object is built.
    virtual StageObject* BuildNext() = 0;
    // True when the object is one of the block's built objects (not merely inside its memory).
    virtual bool Contains(const StageObject* object) const = 0;
    int GetCount() const { return count; }
    int GetBuiltCount() const { return count - unbuilt; }

  protected:
    int count = 0;
    int unbuilt = 0;
};

template <class T> class StageObjectBlockOf : public StageObjectBlock
{
  public:
    explicit StageObjectBlockOf(int n)
    {
        objects = n > 0 ? std::allocator<T>().allocate((size_t)n) : nullptr;
        count = n;
        unbuilt = n;
    }
    ~StageObjectBlockOf() override
    {
        for (int i = unbuilt; i < count; ++i)
        {
            objects[i].~T();
        }
        if (objects != nullptr)
        {
            std::allocator<T>().deallocate(objects, (size_t)count);
        }
    }
    StageObjectBlockOf(const StageObjectBlockOf&) = delete;
    StageObjectBlockOf& operator=(const StageObjectBlockOf&) = delete;

    StageObject* BuildNext() override
    {
        if (unbuilt == 0)
        {
            return nullptr;
        }
        T* object = new (&objects[unbuilt - 1]) T();
        --unbuilt;
        return static_cast<StageObject*>(object);
    }
    bool Contains(const StageObject* object) const override
    {
        if (object == nullptr || unbuilt == count)
        {
            return false;
        }
        const char* first = reinterpret_cast<const char*>(&objects[unbuilt]);
        const char* at = reinterpret_cast<const char*>(object);
        if (at < first)
        {
            return false;
        }
        size_t index = (size_t)unbuilt + (size_t)(at - first) / sizeof(T);
        return index < (size_t)count && static_cast<const StageObject*>(&objects[index]) == object;
    }

  private:
    T* objects = nullptr;
};

typedef StageObjectBlock* (*StageObjectBlockFactory)(int count);
template <class T> StageObjectBlock* MakeStageObjectBlock(int count)
{
    return new StageObjectBlockOf<T>(count);
}

class StageObjectPool
{
  public:
    static constexpr uint32_t kLastSerial = 1073741824u;

    StageObjectPool() = default;
    ~StageObjectPool() { Destroy(); }
    StageObjectPool(const StageObjectPool&) = delete;
    StageObjectPool& operator=(const StageObjectPool&) = delete;

    // The one pool every stage takes its objects from.
    static StageObjectPool* Global();

    // The class the pools of a kind are built of; the actor layer registers SOActor, the world has its own
    // kinds (SOLight, SOMarker, SOSoundSource, SODecal, SOParticleEmitter, SOCamera) as defaults. A kind
    // without a class gets plain base objects of that kind; null restores the world's default. Takes effect
    // at the next Init.
    static void SetKindClass(uint32_t kind, StageObjectBlockFactory factory);
    static StageObjectBlockFactory GetKindClass(uint32_t kind);
    // The number of objects of a kind (the table sizes unless overridden, for instance by tests).
    static int GetDefaultSize(uint32_t kind);
    static void SetSize(uint32_t kind, int count);

    // Reserves the seven kind pools (their objects are built as they are first handed out) and lets key
    // values resolve stage-object handles.
    void Init();
    // Destroys every kind pool (the objects' destructors, the storage, the free lists).
    void Destroy();
    bool IsInitialized() const { return initialized; }

    // A reset object with a fresh serial, or null: id outside 1..7 (silently) or kind exhausted.
    StageObject* Allocate(uint32_t kind);
    // Takes back an object handed out by Allocate: released, serial 0, on top of the free list.
    void Free(StageObject* object);

    int GetCapacity(uint32_t kind) const;
    int GetFreeCount(uint32_t kind) const;
    uint32_t GetNextSerial() const { return nextSerial; }
    void SetNextSerial(uint32_t serial) { nextSerial = serial; }

  private:
    struct KindPool
    {
        uint32_t kind = 0;
        StageObjectBlock* block = nullptr;
        // Objects given back, the last one on top; handed out before the block builds another.
        Array<StageObject*> freeList;
    };

    uint32_t nextSerial = 1;
    KindPool pools[SO_KIND_COUNT];
    bool initialized = false;
};

// A handle to an object expected to be an actor: it answers only while the object is a live actor of kind
// ACTOR bound to an actor type.
struct ActorHandle : public StageObjectHandle
{
    ActorHandle() = default;
    explicit ActorHandle(StageObject* actor) { StageObjectHandle::Set(actor); }

    // The actor, typed by the caller's complete SOActor.
    template <class TActor = SOActor> TActor* Get() const { return static_cast<TActor*>(GetActorObject()); }
    StageObject* GetActorObject() const;
};
