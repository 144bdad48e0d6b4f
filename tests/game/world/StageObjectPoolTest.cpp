/*
 * Exercises the pool that hands out stage objects by kind, and the handles that refer to them.
 * Each allocation gives the object a new serial and each free sets it to 0, so a handle goes stale
 * as soon as its object is freed, even when the same memory is used again. Freed objects are
 * reused last in, first out, and slots never used are built only on first demand. Tests return
 * what they allocate, because the free counts are compared with the full size of 64.
 */
#include <gtest/gtest.h>

#include "StageTestSupport.h"
#include "world/SOLight.h"

class StageObjectPoolTest : public StageFixture
{
};

TEST_F(StageObjectPoolTest, KindsOutsideTheTableGiveNothingSilently)
{
    StageMessages messages;
    EXPECT_EQ(StageObjectPool::Global()->Allocate(0), nullptr);
    // Valid kinds run from 1 to 7, so 0 and 8 are the nearest ones outside on either side.
    EXPECT_EQ(StageObjectPool::Global()->Allocate(8), nullptr);
    EXPECT_TRUE(messages.lines.empty());
}

TEST_F(StageObjectPoolTest, ObjectsComeBackLastFreedFirstWithFreshSerials)
{
    StageObjectPool* pool = StageObjectPool::Global();
    StageObject* a = pool->Allocate(SO_KIND_LIGHT);
    StageObject* b = pool->Allocate(SO_KIND_LIGHT);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->IsType(SO_KIND_LIGHT));
    EXPECT_NE(a->serial, 0u);
    EXPECT_EQ(b->serial, a->serial + 1);
    // 64 lights less the two just taken.
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_LIGHT), 62);

    StageObjectHandle handle(a);
    EXPECT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.Matches(a));
    EXPECT_FALSE(handle.Matches(b));
    pool->Free(a);
    EXPECT_EQ(a->serial, 0u);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(handle.Matches(a));
    EXPECT_TRUE(handle.IsSet()) << "a stale handle still counts as set";

    StageObject* again = pool->Allocate(SO_KIND_LIGHT);
    // The same address as before but with a new serial, which is why the old handle must not
    // resolve to it.
    EXPECT_EQ(again, a);
    EXPECT_EQ(handle.Get(), nullptr) << "the old handle stays stale after reuse";
    StageObjectHandle fresh(again);
    EXPECT_EQ(fresh.Get(), again);

    StageObjectHandle none(nullptr);
    EXPECT_EQ(none.serial, 0u);
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.IsSet());
    // An empty handle matches nothing, not even a null object.
    EXPECT_FALSE(none.Matches(nullptr));
    pool->Free(again);
    pool->Free(b);
}

TEST_F(StageObjectPoolTest, FreeIgnoresForeignAndAlreadyFreeObjects)
{
    StageObjectPool* pool = StageObjectPool::Global();
    // Lives on the stack, so it belongs to none of the pool's blocks and must not enter a free
    // list.
    StageObject outside;
    pool->Free(&outside);
    pool->Free(nullptr);
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_LIGHT), 64);

    StageObject* light = pool->Allocate(SO_KIND_LIGHT);
    pool->Free(light);
    StageMessages messages;
    pool->Free(light);
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_LIGHT), 64) << "a second free must not list the object twice";
    EXPECT_EQ(messages.Count("already free"), 1);
    StageObject* first = pool->Allocate(SO_KIND_LIGHT);
    StageObject* second = pool->Allocate(SO_KIND_LIGHT);
    // Had the second free listed the light again, both calls would return the same object.
    EXPECT_NE(first, second);
    pool->Free(first);
    pool->Free(second);
}

TEST_F(StageObjectPoolTest, SerialsWrapAfterTheLastOne)
{
    StageObjectPool* pool = StageObjectPool::Global();
    pool->SetNextSerial(StageObjectPool::kLastSerial);
    StageObject* last = pool->Allocate(SO_KIND_MARKER);
    EXPECT_EQ(last->serial, 1073741824u);
    StageObject* wrapped = pool->Allocate(SO_KIND_MARKER);
    // Counting starts again at 1 and not 0, because 0 marks a free object.
    EXPECT_EQ(wrapped->serial, 1u);
    EXPECT_EQ(pool->GetNextSerial(), 2u);
    // A next serial already past the last one must wrap as well, not only one that steps over it.
    pool->SetNextSerial(StageObjectPool::kLastSerial + 1);
    StageObject* beyond = pool->Allocate(SO_KIND_MARKER);
    EXPECT_EQ(beyond->serial, 1u);
    pool->Free(last);
    pool->Free(wrapped);
    pool->Free(beyond);
}

TEST_F(StageObjectPoolTest, ActorHandlesAnswerOnlyLiveTypedActors)
{
    // A particle emitter despite the variable's name: what matters is that it is not an actor.
    StageObject* light = stage.CreateParticleEmitter(Vector3{});
    ActorHandle toEmitter(light);
    EXPECT_EQ(toEmitter.GetActorObject(), nullptr);
    EXPECT_TRUE(toEmitter.IsValid()) << "as a plain handle it still resolves";

    TestActor* actor = CreateActor("hero");
    ASSERT_NE(actor, nullptr);
    ActorHandle handle(actor);
    EXPECT_EQ(handle.Get<TestActor>(), actor);
    actor->type = nullptr;
    EXPECT_EQ(handle.Get<TestActor>(), nullptr) << "an actor without a type is not live";
    // Given a type again before the deletion, so that the null below is due to the deletion and
    // not to a missing type.
    actor->type = NewType();
    stage.DeleteStageObject(actor);
    EXPECT_EQ(handle.Get<TestActor>(), nullptr);
}

namespace
{
// A marker that counts the objects of its class built and destroyed.
struct CountedMarker : public StageObject
{
    CountedMarker() { ++built; }
    ~CountedMarker() override { ++destroyed; }
    static int built;
    static int destroyed;
};
int CountedMarker::built = 0;
int CountedMarker::destroyed = 0;
} // namespace

TEST_F(StageObjectPoolTest, ObjectsAreBuiltOnlyWhenFirstHandedOutAndInTheSameOrder)
{
    StageObjectPool* pool = StageObjectPool::Global();
    // The order the pool hands out its objects in, taken while the lights are still all unbuilt.
    std::vector<StageObject*> order;
    // Takes every light, so the order of the whole block is known and the next request must fail.
    for (int i = 0; i < 64; ++i)
    {
        order.push_back(pool->Allocate(SO_KIND_LIGHT));
        ASSERT_NE(order.back(), nullptr);
    }
    for (size_t i = 1; i < order.size(); ++i)
    {
        // Each object lies exactly one SOLight below the one handed out before it.
        EXPECT_EQ((const char*)order[i - 1] - (const char*)order[i], (ptrdiff_t)sizeof(SOLight))
            << "from the last object of the block down, as a block built at once handed them out";
    }
    EXPECT_EQ(pool->Allocate(SO_KIND_LIGHT), nullptr);
    pool->Free(order[10]);
    pool->Free(order[20]);
    // 10 was freed before 20, so 20 comes back first.
    EXPECT_EQ(pool->Allocate(SO_KIND_LIGHT), order[20]);
    EXPECT_EQ(pool->Allocate(SO_KIND_LIGHT), order[10]);
    // Both freed lights were taken again, so every entry is live and is given back exactly once.
    for (StageObject* object : order)
    {
        pool->Free(object);
    }

    StageObjectPool::SetKindClass(SO_KIND_MARKER, &MakeStageObjectBlock<CountedMarker>);
    CountedMarker::built = 0;
    CountedMarker::destroyed = 0;
    // The new class takes effect only when Init sets the blocks up again, so all markers must be
    // free at this point.
    pool->Init();
    EXPECT_EQ(CountedMarker::built, 0) << "nothing is built before it is handed out";
    EXPECT_EQ(pool->GetCapacity(SO_KIND_MARKER), 64);
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_MARKER), 64);
    StageObject* first = pool->Allocate(SO_KIND_MARKER);
    StageObject* second = pool->Allocate(SO_KIND_MARKER);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsType(SO_KIND_MARKER));
    EXPECT_EQ(CountedMarker::built, 2);
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_MARKER), 62);
    pool->Free(first);
    EXPECT_EQ(pool->GetFreeCount(SO_KIND_MARKER), 63);
    EXPECT_EQ(pool->Allocate(SO_KIND_MARKER), first);
    EXPECT_EQ(CountedMarker::built, 2) << "an object given back is handed out again, not built anew";

    pool->Free(first);
    pool->Free(second);
    pool->Destroy();
    // The other 62 slots never held an object, so running a destructor on them would be an error.
    EXPECT_EQ(CountedMarker::destroyed, 2) << "only the built objects are destroyed";
    // Restores the usual marker class and a working pool for the fixture's teardown.
    StageObjectPool::SetKindClass(SO_KIND_MARKER, nullptr);
    pool->Init();
}

// Runs with the default actor pool size, so that the real limit of 16384 is reached.
class FullActorPoolTest : public StageFixture
{
  protected:
    int ActorPoolSize() override { return StageObjectPool::GetDefaultSize(SO_KIND_ACTOR); }
};

TEST_F(FullActorPoolTest, TheActorAfterTheLastIsRefusedUntilOneIsFreed)
{
    StageObjectPool* pool = StageObjectPool::Global();
    ASSERT_EQ(pool->GetCapacity(SO_KIND_ACTOR), 16384);
    std::vector<StageObject*> live;
    for (int i = 0; i < 16384; ++i)
    {
        live.push_back(pool->Allocate(SO_KIND_ACTOR));
        ASSERT_NE(live.back(), nullptr);
    }
    // Created after the loop, so it records only what the refused request reports.
    StageMessages messages;
    EXPECT_EQ(pool->Allocate(SO_KIND_ACTOR), nullptr);
    EXPECT_TRUE(messages.Has("Out of free Stage Objects of type ACTOR. Maximum is 16384.", -10));
    pool->Free(live[100]);
    // The freed slot is the only one left, so the same pointer returns and the list of live actors
    // stays right for the loop below.
    EXPECT_EQ(pool->Allocate(SO_KIND_ACTOR), live[100]);
    for (StageObject* object : live)
    {
        pool->Free(object);
    }
}
