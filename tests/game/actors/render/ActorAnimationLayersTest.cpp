// The actor's animation layers: start times, fades, loops, events, stopping and the controller's calls.
#include <gtest/gtest.h>

#include <cmath>

#include "../ActorTypeTestSupport.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/CommandWordTable.h"
#include "content/Model.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "content/Skeleton.h"
#include "world/StageObjectPool.h"

using namespace actortest;

namespace
{
// Path of the type each test's main actor is made from; tests add their own animation entries to
// the loaded type.
const char* kCrate = "actors/test/crate.xml";

// Counts the calls of a layer's start and end. One instance may serve several entries, so its
// counts are sums over all layers that use it.
class CountingController : public ActorAnimationController
{
  public:
    CountingController() : ActorAnimationController("Counting") {}
    // The cast to void marks the parameter as used; the comma then runs the increment as part of
    // the same statement.
    void OnStart(ActorAnimationPlayback& playback) override { (void)playback, ++starts; }
    void OnStop(ActorAnimationPlayback& playback) override { (void)playback, ++stops; }
    int starts = 0;
    int stops = 0;
};
} // namespace

// Gives each test one loaded type and one actor made from it. PlayAnimation looks names up in the
// type's list, so a test first adds entries to the type, then plays them on the actor, then moves
// time on with Step.
class AnimationLayersFixture : public ActorStageFixture
{
  protected:
    void SetUp() override
    {
        // Read before the base set-up and the load, so that TearDown can tell a table that was
        // empty before this test from one already in use.
        wordsBefore = CommandWordTable::Global().GetCount();
        ActorStageFixture::SetUp();
        type = Load(kCrate);
        actor = Create(type, Vector3{100, 100, 0}, true);
        ASSERT_NE(actor, nullptr);
    }
    void TearDown() override
    {
        // Null when a test has deleted the actor itself, or when creation failed in SetUp.
        if (actor != nullptr)
        {
            stage.DeleteStageObject(actor);
        }
        ActorStageFixture::TearDown();
        // Leave the process-wide table as found, for the tests that check a fresh start-up.
        if (wordsBefore == 0)
        {
            // Cleared only if it was empty at the start; otherwise words that were there before
            // this test would be lost.
            CommandWordTable::Global().Clear();
        }
    }
    // Appends an entry to the type's list, which holds it from then on; the tests never delete
    // one. Length and fade are in seconds, while the layers count in milliseconds. The fade-in is
    // set to zero, so no test has to reckon with one.
    ActorTypeAnimation* Add(const char* name, float length, int wrapMode, float fadeOut = 0.0f)
    {
        ActorTypeAnimation* entry = new ActorTypeAnimation();
        entry->name = name;
        entry->length = length;
        entry->wrapMode = wrapMode;
        entry->fadeOutDuration = fadeOut;
        entry->fadeInDuration = 0.0f;
        ActorAnimationList::Add(&type->animations, entry);
        return entry;
    }
    // The trigger is in seconds from the start of a pass. The command word must be a real one for
    // a message to be queued, so "TEST" is the default and tests of silent events replace it with
    // "null".
    void AddEvent(ActorTypeAnimation* entry, float trigger, uint16_t command)
    {
        ActorTypeAnimationEvent* event = new ActorTypeAnimationEvent();
        event->triggerTime = trigger;
        event->commandWordName = "TEST";
        event->message.command = command;
        entry->events.Add(event);
    }
    // Advances the clock by whole milliseconds and updates the layers.
    void Step(int ms)
    {
        // The clock takes float seconds but counts whole milliseconds, so the assertion catches a
        // step that rounding has shortened. The clock moves before the layers are updated, so that
        // they see the new time. A failed assertion here leaves only Step, not the calling test.
        uint32_t before = stage.GetTime();
        stage.AdvanceClock((float)ms * 0.001f);
        ASSERT_EQ(stage.GetTime(), before + (uint32_t)ms);
        actor->UpdateAnimations((float)ms * 0.001f);
    }
    // Reads the queue without taking anything out, so several commands can be counted one after
    // another.
    int CountMessages(uint16_t command) const
    {
        int n = 0;
        for (const StageMessage& m : actor->messages)
        {
            n += m.command == command ? 1 : 0;
        }
        return n;
    }

    // Shared by all actors made from it: an entry added here can be played by the fixture's actor
    // and by any actor created later.
    ActorType* type = nullptr;
    // A test that deletes it must set it to null, or TearDown deletes it again.
    SOActor* actor = nullptr;
    // A plain member, not a heap object: tests that lend it to an entry take the pointer back
    // before they end.
    CountingController controller;
    int wordsBefore = 0;
};

TEST_F(AnimationLayersFixture, StartsAtOneAtTimeZeroAndUnknownNamesChangeNothing)
{
    // The expected starts below, 1 and 250, hold only if the clock has not moved yet.
    ASSERT_EQ(stage.GetTime(), 0u);
    Add("idle", 1.0f, ACTOR_ANIMATION_LOOP);
    // Cleared by hand, so that the two failed calls can be seen to leave it alone and the
    // successful one to set it.
    actor->poseDirty = false;
    EXPECT_EQ(actor->PlayAnimation("missing"), nullptr);
    EXPECT_EQ(actor->PlayAnimation(nullptr), nullptr);
    EXPECT_EQ(actor->animations.Count(), 0);
    EXPECT_FALSE(actor->poseDirty);

    ActorAnimationPlayback* p = actor->PlayAnimation("idle");
    ASSERT_NE(p, nullptr);
    // The start is moved from 0 to 1, but the time up to which events are handled stays at 0.
    EXPECT_EQ(p->start, 1);
    EXPECT_EQ(p->eventTime, 0);
    EXPECT_TRUE(actor->poseDirty);
    EXPECT_EQ(actor->GetLatestAnimation(), p);

    // The delay goes in by pointer, in seconds: 0 + 0.25 s gives a start of 250, which is not zero
    // and so is not moved. At speed 2 the one-second animation lasts 1000 / 2 = 500 ms.
    float delay = 0.25f;
    ActorAnimationPlayback* later = actor->PlayAnimationWithDelay("idle", &delay, 2.0f);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->start, 250);
    EXPECT_FLOAT_EQ(later->speed, 2.0f);
    EXPECT_EQ(later->GetDurationMs(), 500);
}

// A play-once layer knows its end when it starts, so its fade-out is planned at once: 1000 ms of
// length less 300 ms of fade puts the fade's start at 700.
TEST_F(AnimationLayersFixture, PlayOnceFadesOnScheduleAndEndsAfterOnStop)
{
    stage.AdvanceClock(1.0f);
    ActorTypeAnimation* entry = Add("hit", 1.0f, ACTOR_ANIMATION_PLAY_ONCE, 0.3f);
    // Set before the animation is played, or OnStart would not be counted.
    entry->controller = &controller;
    ActorAnimationPlayback* p = actor->PlayAnimation("hit");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(controller.starts, 1);
    // True from the start, although the fade itself begins 700 ms later: the flag says that a fade
    // is planned, not that it is under way.
    EXPECT_TRUE(p->fadingOut);
    EXPECT_EQ(p->fadeOutStart, p->start + 700);
    int32_t start = p->start;

    // Faded on its own schedule, it is not stopped a second time.
    actor->StopAnimation("hit", 5.0f);
    EXPECT_FALSE(actor->animations[0].stopped);

    // The layer started at the present time, so the difference is 0 and this steps 999 ms. The
    // layer lives through its last millisecond and goes at exactly 1000, and only then is OnStop
    // called.
    Step(999 - (int)(stage.GetTime() - start));
    EXPECT_EQ(actor->animations.Count(), 1);
    EXPECT_EQ(controller.stops, 0);
    Step(1);
    EXPECT_EQ(actor->animations.Count(), 0);
    EXPECT_EQ(controller.stops, 1);
    entry->controller = nullptr;
}

// Fade and loop edges: zero lengths, steps far past the end.
TEST_F(AnimationLayersFixture, FadeAndLoopEdges)
{
    // The step is in milliseconds and is repeated as often as updates says; remains tells whether
    // the layer is still there afterwards, and loops how often it has wrapped by then.
    struct Case
    {
        const char* what;
        float length;
        int wrapMode;
        bool pauseAtEnd;
        int step;
        int updates;
        bool remains;
        int loops;
    };
    // The loop of 500 ms would fit 200 times into one step of 100000 ms, yet each update wraps it
    // once, so two updates give 2. The paused cases run 3 x 700 = 2100 ms, well past their end,
    // and still count no loop.
    const Case cases[] = {
        {"zero play-once ends at the first update", 0.0f, ACTOR_ANIMATION_PLAY_ONCE, false, 1, 1, false, 0},
        {"zero loop stays and does not wrap forever", 0.0f, ACTOR_ANIMATION_LOOP, false, 16, 3, true, 0},
        {"huge step wraps a loop once per update", 0.5f, ACTOR_ANIMATION_LOOP, false, 100000, 2, true, 2},
        {"huge step ends a play-once layer", 0.5f, ACTOR_ANIMATION_PLAY_ONCE, false, 100000, 1, false, 0},
        {"pause at end stays until stopped", 0.5f, ACTOR_ANIMATION_PLAY_ONCE, true, 700, 3, true, 0},
        {"pause-at-end loop does not wrap", 0.5f, ACTOR_ANIMATION_LOOP, true, 700, 3, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Layers point at their type's entries, so they are stopped before the list is cleared.
        actor->StopAllAnimations();
        // Without this, the name could still find the entry of the previous case.
        ActorAnimationList::Clear(&type->animations);
        ActorTypeAnimation* entry = Add("a", c.length, c.wrapMode);
        entry->pauseAtEnd = c.pauseAtEnd;
        ASSERT_NE(actor->PlayAnimation("a"), nullptr);
        for (int i = 0; i < c.updates; ++i)
        {
            Step(c.step);
        }
        // Has to be an assertion: the next check reads the first layer, which must exist.
        ASSERT_EQ(actor->animations.Count(), c.remains ? 1 : 0);
        if (c.remains)
        {
            EXPECT_EQ(actor->animations[0].loops, c.loops);
        }
    }
    // A paused layer goes once stopped.
    actor->StopAnimation("a", 0.0f);
    // A stop with no fade only marks the layer; the update that follows removes it. The layer here
    // is the one left by the last case, which pauses at its end.
    Step(1);
    EXPECT_EQ(actor->animations.Count(), 0);
    actor->StopAllAnimations();
}

// Each event fires once per pass, also when a frame crosses the loop's end.
TEST_F(AnimationLayersFixture, LoopEventsFireOncePerPass)
{
    // Each step divides 3000, so each run ends exactly at the end of the third pass. None is
    // longer than the 1000 ms loop, because a layer wraps at most once per update and longer steps
    // would lose passes.
    const int steps[] = {10, 250, 300, 600, 1000};
    for (int step : steps)
    {
        SCOPED_TRACE(step);
        actor->StopAllAnimations();
        // Messages stay queued from one step size to the next unless emptied, which would add up
        // the counts.
        actor->messages.Empty();
        ActorAnimationList::Clear(&type->animations);
        // Off stage time 0, where a start is moved to 1.
        stage.AdvanceClock(1.0f);
        ActorTypeAnimation* entry = Add("walk", 1.0f, ACTOR_ANIMATION_LOOP);
        // Near both ends of the loop, so that one frame can hold events of two passes. With steps
        // of 600, the update from 600 to 1200 must fire 42 at 900 in the first pass and 41 at 1100
        // in the second.
        AddEvent(entry, 0.1f, 41);
        AddEvent(entry, 0.9f, 42);
        ASSERT_NE(actor->PlayAnimation("walk"), nullptr);
        for (int t = 0; t < 3000; t += step)
        {
            Step(step);
        }
        EXPECT_EQ(CountMessages(41), 3);
        EXPECT_EQ(CountMessages(42), 3);
        // The last update lands exactly on 3000, and reaching the end already counts as a wrap.
        EXPECT_EQ(actor->animations[0].loops, 3);
    }
}

// Three layers that must stay silent for different reasons: one does not advance, one has no
// command word, and one has its event too far away in time.
TEST_F(AnimationLayersFixture, EventsNeedSpeedAndACommandWord)
{
    ActorTypeAnimation* still = Add("still", 1.0f, ACTOR_ANIMATION_LOOP);
    still->playbackSpeed = 0.0f;
    AddEvent(still, 0.1f, 41);
    ActorTypeAnimation* silent = Add("silent", 1.0f, ACTOR_ANIMATION_LOOP);
    AddEvent(silent, 0.1f, 43);
    // The word "null" stands for no message. It is set after AddEvent, which writes "TEST".
    silent->events[0]->commandWordName = "null";
    // So slow that its event lies past the end of the clock.
    ActorTypeAnimation* crawl = Add("crawl", 1.0f, ACTOR_ANIMATION_LOOP);
    // One second of animation at this speed takes 10,000,000 s, or 10^10 ms, more than a 32-bit
    // millisecond count can hold. The event time must not wrap round to a small number and fire
    // early.
    crawl->playbackSpeed = 1e-7f;
    AddEvent(crawl, 1.0f, 44);
    ASSERT_NE(actor->PlayAnimation("crawl"), nullptr);
    ASSERT_NE(actor->PlayAnimation("still"), nullptr);
    ASSERT_NE(actor->PlayAnimation("silent"), nullptr);
    // Runs 3000 ms, in which the silent layer passes its event three times, at 100, 1100 and 2100.
    for (int i = 0; i < 10; ++i)
    {
        Step(300);
    }
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);
    EXPECT_EQ(actor->animations.Count(), 3);
}

// The same animation may play in several layers at once, and each call to StopAnimation takes one
// of them.
TEST_F(AnimationLayersFixture, StopTakesTheFirstLayerNotFadingAndEndsItAfterItsFade)
{
    stage.AdvanceClock(1.0f);
    ActorTypeAnimation* entry = Add("walk", 1.0f, ACTOR_ANIMATION_LOOP);
    entry->controller = &controller;
    ASSERT_NE(actor->PlayAnimation("walk"), nullptr);
    ASSERT_NE(actor->PlayAnimation("walk"), nullptr);

    // The fade given here, 200 ms from now, is used in place of the entry's own, which is zero.
    actor->StopAnimation("walk", 0.2f);
    EXPECT_TRUE(actor->animations[0].stopped);
    EXPECT_FALSE(actor->animations[1].stopped);
    EXPECT_EQ(actor->animations[0].fadeOutStart, (int32_t)stage.GetTime());
    // The first is fading now: a second stop takes the other one, a third finds none.
    actor->StopAnimation("walk", 0.0f);
    EXPECT_TRUE(actor->animations[1].stopped);
    // Had this call taken the first layer again, its fade would have become 0; the unchanged 0.2
    // shows that a stopped layer is passed over.
    actor->StopAnimation("walk", 0.0f);
    EXPECT_FLOAT_EQ(actor->animations[0].fadeOutDuration, 0.2f);

    // The second layer has no fade and goes at the first update; the fade of 0.2 on the remaining
    // one proves that it is the first. That one lasts through 1 + 198 = 199 ms and ends at 200.
    Step(1);
    ASSERT_EQ(actor->animations.Count(), 1);
    EXPECT_FLOAT_EQ(actor->animations[0].fadeOutDuration, 0.2f);
    Step(198);
    EXPECT_EQ(actor->animations.Count(), 1);
    Step(1);
    EXPECT_EQ(actor->animations.Count(), 0);
    EXPECT_EQ(controller.stops, 2);

    // Stopping everything tells the controller of each layer.
    ASSERT_NE(actor->PlayAnimation("walk"), nullptr);
    ASSERT_NE(actor->PlayAnimation("walk"), nullptr);
    actor->StopAllAnimations();
    EXPECT_EQ(actor->animations.Count(), 0);
    // Two more calls on top of the earlier two, made at once: no update runs between the stop and
    // this check.
    EXPECT_EQ(controller.stops, 4);
    entry->controller = nullptr;
}

TEST_F(AnimationLayersFixture, FindsLayersByCategoryAndTag)
{
    ActorTypeAnimation* a = Add("a", 1.0f, ACTOR_ANIMATION_LOOP);
    // Categories are compared with regard to case, so "move" does not find this layer.
    a->category = "MOVE";
    ActorTypeAnimation* b = Add("b", 1.0f, ACTOR_ANIMATION_LOOP);
    b->tags.Set(5);
    ASSERT_NE(actor->PlayAnimation("a"), nullptr);
    ASSERT_NE(actor->PlayAnimation("b"), nullptr);
    EXPECT_EQ(actor->FindPlayingAnimationByCategory("MOVE"), &actor->animations[0]);
    EXPECT_EQ(actor->FindPlayingAnimationByCategory("move"), nullptr);
    EXPECT_EQ(actor->FindPlayingAnimationByCategory(nullptr), nullptr);
    EXPECT_EQ(actor->FindPlayingAnimationWithTag(5), &actor->animations[1]);
    EXPECT_EQ(actor->FindPlayingAnimationWithTag(6), nullptr);
    // A number far above the tags in use must simply find nothing.
    EXPECT_EQ(actor->FindPlayingAnimationWithTag(100000), nullptr);
    // Without a pose there are no bones; the bone matrix is the actor's own.
    EXPECT_EQ(actor->GetBoneIndex("hand"), -1);
    Matrix4 m = actor->GetBoneTransform("hand");
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(m.m[i], actor->transform.worldMatrix.m[i]);
    }
}

// Effects of events go to the actor's own systems, one per bone and orientation mode, freed with the actor.
TEST_F(AnimationLayersFixture, LocalEffectsGoToAttachedSystemsFreedWithTheActor)
{
    stage.AdvanceClock(1.0f);
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("actor-layer-test");
    ActorTypeAnimation* entry = Add("spark", 1.0f, ACTOR_ANIMATION_PLAY_ONCE);
    AddEvent(entry, 0.1f, 41);
    // Effect and message are independent: with the word "null" the event still spawns its effect
    // but queues nothing.
    entry->events[0]->effect = effect;
    entry->events[0]->spawnEffectToLocalParticleSystem = true;
    entry->events[0]->commandWordName = "null";
    ASSERT_NE(actor->PlayAnimation("spark"), nullptr);
    // The event lies at 100 ms. The first step ends at 50, before it, and the second at 150, past
    // it, so the system is created only when the event fires.
    Step(50);
    EXPECT_EQ(actor->particleSystems.Count(), 0);
    Step(100);
    ASSERT_EQ(actor->particleSystems.Count(), 1);
    // Index -1 means no bone: the system hangs on the actor itself.
    EXPECT_EQ(actor->particleSystems[0].boneIndex, -1);
    EXPECT_FALSE(actor->particleSystems[0].positionOnly);
    EXPECT_TRUE(actor->particleSystems[0].system->localSpace);
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);

    // Returns the system already kept for this bone and mode, or makes one. Asking for -1 with
    // false finds the event's system; asking with true adds a second, and asking again adds none.
    ParticleSystem* own = actor->GetLocalParticleSystem(-1, false);
    EXPECT_EQ(own, actor->particleSystems[0].system);
    ParticleSystem* upright = actor->GetLocalParticleSystem(-1, true);
    EXPECT_NE(upright, own);
    EXPECT_EQ(actor->GetLocalParticleSystem(-1, true), upright);
    EXPECT_EQ(actor->particleSystems.Count(), 2);

    // They follow the actor: position-only systems keep the world's orientation.
    actor->transform.SetAngle(1.0f);
    actor->transform.UpdateWorldMatrix();
    actor->UpdateLocalParticleSystems(0.016f);
    EXPECT_FLOAT_EQ(own->localToWorld.At(0, 3), 100.0f);
    EXPECT_FLOAT_EQ(upright->localToWorld.At(1, 3), 100.0f);
    EXPECT_FLOAT_EQ(upright->localToWorld.At(0, 0), 1.0f);
    EXPECT_NEAR(own->localToWorld.At(0, 0), std::cos(1.0f), 1e-5f);

    // Released to the pool, the actor gives its systems back (the leak checker sees the rest).
    actor->Release();
    EXPECT_EQ(actor->particleSystems.Count(), 0);
}

// Props play what their owner starts, stop with it and go back to the pool with it.
TEST_F(AnimationLayersFixture, PropsFollowTheOwnersLayersAndGoWithIt)
{
    stage.AdvanceClock(1.0f);
    ActorType* propType = Load("actors/test/big-spider.xml");
    ActorTypeAnimation* wave = Add("wave", 1.0f, ACTOR_ANIMATION_LOOP);
    wave->controller = &controller;
    // Built by hand, because Add puts entries only on the owner's type. It shares the owner's
    // controller, so each start and stop is counted once for the owner and once for the prop.
    ActorTypeAnimation* propWave = new ActorTypeAnimation();
    propWave->name = "wave";
    propWave->length = 1.0f;
    propWave->wrapMode = ACTOR_ANIMATION_LOOP;
    propWave->controller = &controller;
    ActorAnimationList::Add(&propType->animations, propWave);

    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("hand", "root", Matrix4::Identity());
    // Bones name their parents, so the links are made after all bones have been added. Indices
    // follow the order of adding: root is 0, hand is 1.
    skeleton.LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    actor->modelInstance.pose = pose;
    EXPECT_EQ(actor->GetBoneIndex("hand"), 1);

    // Taken before the prop is made. The prop uses up one free object, and deleting the owner
    // gives back two, the owner and the prop, so the count ends one higher.
    int freeBefore = StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR);
    ActorPropMount* mount = actor->AddPropWithId("sword", "hand", propType);
    ASSERT_NE(mount, nullptr);
    ASSERT_NE(mount->prop, nullptr);
    SOActor* prop = mount->prop;

    // The prop's type may play its own on creation.
    int propLayers = prop->animations.Count();
    EXPECT_EQ(actor->PlayAnimation("nothing"), nullptr);
    EXPECT_EQ(prop->animations.Count(), propLayers);
    // The owner's layer starts at 1000 + 500 = 1500, and the prop's must start at the same moment
    // to stay in step. The speed of 3 applies to the owner alone.
    float delay = 0.5f;
    ASSERT_NE(actor->PlayAnimationWithDelay("wave", &delay, 3.0f), nullptr);
    ASSERT_EQ(prop->animations.Count(), propLayers + 1);
    EXPECT_EQ(prop->GetLatestAnimation()->entry, propWave);
    EXPECT_EQ(prop->GetLatestAnimation()->start, actor->animations[0].start);
    EXPECT_FLOAT_EQ(prop->GetLatestAnimation()->speed, 1.0f) << "children play at their own speed";
    EXPECT_EQ(controller.starts, 2);

    // A particle system on the bone, and the owner returned to the pool with everything it carries.
    ParticleSystem* onHand = actor->GetLocalParticleSystem(1, false);
    ASSERT_NE(onHand, nullptr);
    stage.DeleteStageObject(actor);
    EXPECT_EQ(controller.stops, 2);
    EXPECT_EQ(StageObjectPool::Global()->GetFreeCount(SO_KIND_ACTOR), freeBefore + 1);
    // The actor can still be read, because deleting returns it to the pool instead of freeing its
    // memory.
    EXPECT_EQ(actor->particleSystems.Count(), 0);
    // The test made the pose and frees it, after the actor has gone. The pooled object must not
    // keep the old pointer for its next use.
    delete pose;
    actor->modelInstance.pose = nullptr;
    // Tells TearDown that there is nothing left to delete.
    actor = nullptr;
    wave->controller = nullptr;
    propWave->controller = nullptr;
}

TEST_F(AnimationLayersFixture, SetupPlaysTheAnimationsMarkedForCreation)
{
    stage.AdvanceClock(2.0f);
    // Added after the fixture's actor was created, so only the second actor, made below, starts
    // it: at 2000 + 500 = 2500. The entry without the mark stays unplayed.
    ActorTypeAnimation* idle = Add("idle", 1.0f, ACTOR_ANIMATION_LOOP);
    idle->playOnCreate = true;
    idle->playOnCreateDelay = 0.5f;
    Add("walk", 1.0f, ACTOR_ANIMATION_LOOP);
    SOActor* second = Create(type, Vector3{0, 0, 0}, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->animations.Count(), 1);
    EXPECT_EQ(second->animations[0].entry, idle);
    EXPECT_EQ(second->animations[0].start, 2500);
    stage.DeleteStageObject(second);
}

// A posed bone's world matrix is the actor's world matrix over the pose's root.
TEST_F(AnimationLayersFixture, BoneTransformsComeFromThePose)
{
    // Only the presence of a model matters here; it is taken away before the actor is released.
    Model model;
    actor->modelInstance.model = &model;
    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("hand", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    // The bone is moved 5 along x and the root 2 along y. The root is taken out by its inverse, so
    // the result lies 5 further in x but 2 back in y.
    pose->bones[1].world.At(0, 3) = 5.0f;
    Matrix4 root;
    root.At(1, 3) = 2.0f;
    pose->rootTransform = root;
    actor->modelInstance.pose = pose;
    Matrix4 m = actor->GetBoneTransform("hand");
    EXPECT_FLOAT_EQ(m.At(0, 3), actor->transform.worldMatrix.At(0, 3) + 5.0f);
    EXPECT_FLOAT_EQ(m.At(1, 3), actor->transform.worldMatrix.At(1, 3) - 2.0f);
    // An unknown bone gives the actor's own matrix even when there is a pose.
    Matrix4 own = actor->GetBoneTransform("tail");
    EXPECT_FLOAT_EQ(own.At(0, 3), actor->transform.worldMatrix.At(0, 3));

    // A skeleton without a pose: the bone turns with the actor away from its aim.
    actor->modelInstance.pose = nullptr;
    model.skeleton = &skeleton;
    // The aim is set 0.5 behind the actor's angle, and that difference is added to the angle once
    // more: z + (z - aim) = z + 0.5.
    actor->properties.aimAngle = actor->transform.angles.z - 0.5f;
    Matrix4 turned = actor->GetBoneTransform("hand");
    EXPECT_NEAR(turned.At(0, 0), std::cos(actor->transform.angles.z + 0.5f), 1e-5f);
    // The skeleton is declared after the model and so destroyed before it; the model must not
    // point at it by then. The actor likewise lets go of the model, which does not live until
    // TearDown.
    model.skeleton = nullptr;
    actor->modelInstance.model = nullptr;
    delete pose;
}
