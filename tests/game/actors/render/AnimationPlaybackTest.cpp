// Animation playback records (time, duration, fades), the animation list's lookups, prop mounting, and the
// animation controllers' blending of walk, strafe and twin-stick layers.
#include <gtest/gtest.h>

#include <cmath>

#include "../ActorTypeTestSupport.h"
#include "actors/core/ActorMotionServices.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/render/AnimationControllerTable.h"
#include "actors/types/ActorFlags.h"
#include "content/Skeleton.h"

using namespace actortest;

namespace
{
const float kPi = 3.14159265f;
const char* kCrate = "actors/test/crate.xml";

// The entry is allocated on the heap and belongs to the caller until it is added to a list. Tests
// that keep it out of a list delete it themselves.
ActorTypeAnimation* Entry(const char* name, float length, int wrapMode = ACTOR_ANIMATION_PLAY_ONCE)
{
    ActorTypeAnimation* entry = new ActorTypeAnimation();
    entry->name = name;
    entry->length = length;
    entry->wrapMode = wrapMode;
    return entry;
}
} // namespace

// Gives the tests one living actor of the crate type, the registered controllers and a clock they
// move by hand. Layers are plain records that a test begins with Play and passes to a controller
// itself, so nothing advances unless the test says so.
class AnimationFixture : public ActorStageFixture
{
  protected:
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        // Add looks controllers up by name in this registry, so they must be registered before a
        // test builds its entries.
        Actors_RegisterAnimationControllers(&ActorAnimationControllerRegistry::Global());
        type = Load(kCrate);
        actor = Create(type, Vector3{100, 100, 0}, true);
        ASSERT_NE(actor, nullptr);
        // The clock moves off 0 because a start time of 0 would be shifted to 1, which would upset
        // the tests that compare start with now.
        stage.AdvanceClock(1.0f);
    }
    void TearDown() override
    {
        stage.DeleteStageObject(actor);
        ActorStageFixture::TearDown();
        // The registry is global. Without the Clear, the next SetUp would register the controllers
        // a second time and their count would no longer match the class table. Entries point at
        // controllers, so the actor and the stage go first.
        ActorAnimationControllerRegistry::Global().Clear();
    }
    // An entry owned by the type.
    ActorTypeAnimation* Add(const char* name, float length, const char* controller = nullptr)
    {
        // Entries made here loop, so they schedule no fade-out that could lower the weights the
        // controller tests compare.
        ActorTypeAnimation* entry = Entry(name, length, ACTOR_ANIMATION_LOOP);
        if (controller != nullptr)
        {
            entry->controller = ActorAnimationControllerRegistry::Global().Find(controller);
        }
        ActorAnimationList::Add(&type->animations, entry);
        return entry;
    }
    // Begins a record at the current clock, in milliseconds; the delay is in seconds. first marks
    // the bottom layer, which has nothing beneath it to fade in over.
    ActorAnimationPlayback Play(ActorTypeAnimation* entry, float delay = 0.0f, bool first = true)
    {
        return ActorAnimationPlayback::Begin(actor, entry, (int32_t)stage.GetTime(), delay, 1.0f, first,
                                             0.0f);
    }
    // Moves the actor by (dx, dy) this frame, facing body, aiming at aim, with the matching velocity.
    void Move(float dx, float dy, float dt, float body, float aim = 0.0f)
    {
        // The old transform is saved before the position changes, so the difference between the
        // two is this frame's movement. A step of 0 gives zero velocity instead of a division by
        // zero.
        actor->previousTransform = actor->transform;
        actor->transform.position.x += dx;
        actor->transform.position.y += dy;
        actor->transform.SetAngle(body);
        actor->transform.UpdateWorldMatrix();
        actor->velocity = dt > 0.0f ? Vector3{dx / dt, dy / dt, 0} : Vector3{};
        actor->properties.aimAngle = aim;
    }

    // The actor gets a two-bone skeleton (root, head) with its pose and a hat on the head; UnmountHat undoes
    // it.
    ActorPropMount* MountHat()
    {
        // The pose is created from the skeleton, so bones and parent links must be complete before
        // that. The actor's model is left unset; a test that wants PrepareDraw to place the hat
        // sets it to hatModel.
        hatModel.skeleton = new Skeleton();
        hatModel.skeleton->AddBone("root", nullptr, Matrix4::Identity());
        hatModel.skeleton->AddBone("head", "root", Matrix4::Identity());
        hatModel.skeleton->LinkBoneParents();
        actor->modelInstance.pose = SkeletonPose::Create(hatModel.skeleton);
        return actor->AddPropWithId("hat", "head", Load("actors/test/big-spider.xml"));
    }
    void UnmountHat()
    {
        // The order matters: the prop goes first because it hangs on a bone, then the pose, then
        // the skeleton the pose was created from. The pointers are cleared so that TearDown
        // deletes the actor without any reference to freed data.
        actor->RemovePropWithId("hat");
        delete actor->modelInstance.pose;
        actor->modelInstance.model = nullptr;
        actor->modelInstance.pose = nullptr;
        delete hatModel.skeleton;
        hatModel.skeleton = nullptr;
    }

    ActorType* type = nullptr;
    SOActor* actor = nullptr;
    Model hatModel;
};

TEST_F(AnimationFixture, RecordsKeepTimeDurationAndElapsedSeconds)
{
    ActorTypeAnimation* entry = Entry("spin", 2.0f);
    int32_t now = (int32_t)stage.GetTime();

    // Speed 0.0005 counts as no speed for the duration, but time still passes at that speed.
    entry->playbackSpeed = 0.0005f;
    ActorAnimationPlayback slow = Play(entry);
    EXPECT_EQ(slow.start, now);
    EXPECT_EQ(slow.eventTime, now - 1);
    // Duration is length over speed, 2 / 2 = 1 second for the fast record below. A speed this
    // close to 0 is left out of the division, so the duration stays at the length of 2.
    EXPECT_FLOAT_EQ(slow.GetDuration(), 2.0f);
    EXPECT_EQ(slow.GetDurationMs(), 2000);
    entry->playbackSpeed = 2.0f;
    ActorAnimationPlayback fast = Play(entry);
    EXPECT_FLOAT_EQ(fast.GetDuration(), 1.0f);

    // A delayed record: nothing elapsed and a negative count of milliseconds until it starts.
    ActorAnimationPlayback delayed = Play(entry, 0.5f);
    EXPECT_EQ(delayed.start, now + 500);
    stage.AdvanceClock(0.25f);
    // Half of the 500 ms delay has passed, so the count is 250 - 500 = -250, while the elapsed
    // seconds are held at 0. At exactly 500 ms the record counts as started, still with 0 seconds.
    EXPECT_EQ(delayed.GetElapsedMs(), -250);
    EXPECT_EQ(delayed.GetElapsedSeconds(), 0.0f);
    EXPECT_FALSE(delayed.HasStarted());
    // Elapsed seconds are animation time, meaning clock time multiplied by the playback speed.
    EXPECT_NEAR(slow.GetElapsedSeconds(), 0.25f * 0.0005f, 1e-7f);
    stage.AdvanceClock(0.25f);
    EXPECT_TRUE(delayed.HasStarted());
    EXPECT_EQ(delayed.GetElapsedSeconds(), 0.0f);

    // pause_at_end: length 2 at speed 2 stops at 1 second, whatever the step.
    entry->pauseAtEnd = true;
    ActorAnimationPlayback paused = Play(entry);
    stage.AdvanceClock(0.5f);
    // 0.5 seconds at speed 2 is exactly the limit of 1. The following 1000 seconds change nothing.
    EXPECT_FLOAT_EQ(paused.GetElapsedSeconds(), 1.0f);
    stage.AdvanceClock(1000.0f);
    EXPECT_FLOAT_EQ(paused.GetElapsedSeconds(), 1.0f);
    // The flag is read from the entry at each query, not copied into the record. Once it is off,
    // the running record shows (0.5 + 1000) x 2 = 2001.
    entry->pauseAtEnd = false;
    EXPECT_NEAR(paused.GetElapsedSeconds(), 2001.0f, 0.01f) << "without it time runs on";

    // A start that lands on 0 is moved to 1; no entry has not started.
    ActorAnimationPlayback zero = ActorAnimationPlayback::Begin(actor, entry, 0, 0.0f, 1.0f, true, 0.0f);
    EXPECT_EQ(zero.start, 1);
    ActorAnimationPlayback none;
    none.actor = actor;
    EXPECT_FALSE(none.HasStarted());
    delete entry;
}

TEST_F(AnimationFixture, FadesInOnlyOverAnotherLayerAndOutBeforeTheEnd)
{
    ActorTypeAnimation* entry = Entry("swing", 1.0f);
    entry->fadeInDuration = 0.5f;
    entry->fadeOutDuration = 0.25f;
    entry->playbackSpeed = 2.0f;
    ActorAnimationPlayback first = Play(entry, 0.0f, true);
    EXPECT_FALSE(first.fadingIn) << "the first layer never fades in";
    ActorAnimationPlayback second = Play(entry, 0.0f, false);
    ASSERT_TRUE(second.fadingIn);
    ASSERT_TRUE(second.fadingOut);
    // The fade-out starts at length minus its duration, 1.0 - 0.25 = 0.75 seconds. The speed of 2
    // doesn't bring it forward to 375 ms.
    EXPECT_EQ(second.fadeOutStart, second.start + 750) << "from the length, whatever the speed";

    struct Case
    {
        float elapsed;
        float weight;
    } fadeIn[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {-0.1f, 1.0f}};
    // The fade-in weight is elapsed over 0.5, so 0.25 gives 0.5. A negative elapsed time gives
    // full weight, not a negative one.
    for (const Case& c : fadeIn)
    {
        EXPECT_FLOAT_EQ(second.GetFadeWeight(c.elapsed), c.weight) << c.elapsed;
    }
    second.loops = 1;
    EXPECT_FLOAT_EQ(second.GetFadeWeight(0.25f), 1.0f) << "only the first pass fades in";

    // The fade-out: 1 until it begins, then down to 0 over its duration, and 0 after a huge step.
    stage.AdvanceClock(0.5f);
    // The fade-out goes by the stage clock, not by the argument, which stays at 1.0 here. 500 ms
    // after the start is before 750, so the weight is 1; at 875 ms it is (1000 - 875) / 250 = 0.5.
    EXPECT_FLOAT_EQ(first.GetFadeWeight(1.0f), 1.0f);
    stage.AdvanceClock(0.375f);
    EXPECT_FLOAT_EQ(first.GetFadeWeight(1.0f), 0.5f);
    stage.AdvanceClock(100.0f);
    EXPECT_FLOAT_EQ(first.GetFadeWeight(1.0f), 0.0f);

    // A looping entry schedules no fade-out; a zero-length one with a fade ends at once.
    ActorTypeAnimation* loop = Entry("idle", 1.0f, ACTOR_ANIMATION_LOOP);
    EXPECT_FALSE(Play(loop).fadingOut);
    ActorTypeAnimation* empty = Entry("blink", 0.0f);
    ActorAnimationPlayback blink = Play(empty);
    EXPECT_EQ(blink.GetDurationMs(), 0);
    EXPECT_EQ(blink.GetElapsedSeconds(), 0.0f);
    EXPECT_FLOAT_EQ(blink.GetFadeWeight(0.0f), 0.0f);
    // Written straight into the record to reach the case of a fade-out that has begun but has no
    // duration. The weight must be 0 there, not the result of dividing by 0.
    blink.fadeOutDuration = 0.0f;
    blink.fadeOutStart = blink.start;
    stage.AdvanceClock(0.125f);
    EXPECT_FLOAT_EQ(blink.GetFadeWeight(0.0f), 0.0f) << "a zero fade-out duration divides nothing";
    delete entry;
    delete loop;
    delete empty;
}

TEST_F(AnimationFixture, ControllersStartAMillisecondEarlyExceptTheMechAlwaysStarted)
{
    ActorTypeAnimation* walk = Add("walk", 1.0f, "EnemyMove");
    ActorTypeAnimation* mech = Add("mech_walk", 1.0f, "MechTwinStick");
    int32_t now = (int32_t)stage.GetTime();
    ActorAnimationPlayback p = Play(walk);
    struct Case
    {
        int32_t ahead;
        bool started;
    } cases[] = {{0, true}, {1, true}, {2, false}, {1000, false}};
    for (const Case& c : cases)
    {
        // The start is written directly to skip the delay arithmetic. A start 1 ms ahead already
        // counts as started, 2 ms ahead does not.
        p.start = now + c.ahead;
        EXPECT_EQ(p.HasStarted(), c.started) << c.ahead;
    }
    ActorAnimationPlayback m = Play(mech);
    // The mech counts as started even with its start 100 seconds ahead.
    m.start = now + 100000;
    EXPECT_TRUE(m.HasStarted());
}

TEST_F(AnimationFixture, ListsAreSearchedByNameCategoryAndTag)
{
    ActorTypeAnimation* a = Add("attack", 1.0f);
    ActorTypeAnimation* b = Add("attack_big", 1.0f);
    // Names may repeat within a list. Find returns the earlier entry, while the searches by
    // category return both in list order.
    ActorTypeAnimation* c = Add("attack", 2.0f);
    a->category = "melee";
    c->category = "melee";
    b->category = "ranged";
    b->tags.Parse("LOUD");
    const Array<ActorTypeAnimation*>& list = type->animations;
    EXPECT_EQ(ActorAnimationList::Find(list, "attack"), a) << "the first of the name";
    EXPECT_EQ(ActorAnimationList::Find(list, "Attack"), nullptr) << "case-sensitive";
    EXPECT_EQ(ActorAnimationList::Find(list, nullptr), nullptr);
    Array<ActorTypeAnimation*> melee = ActorAnimationList::FindAllByCategory(list, "melee");
    ASSERT_EQ(melee.Count(), 2);
    EXPECT_EQ(melee[0], a);
    EXPECT_EQ(melee[1], c);
    EXPECT_EQ(ActorAnimationList::FindAllByCategory(list, nullptr).Count(), 0);
    Array<ActorTypeAnimation*> loud = ActorAnimationList::FindAllByTag(list, "LOUD");
    ASSERT_EQ(loud.Count(), 1);
    EXPECT_EQ(loud[0], b);

    // Searching by tag has a side effect: a name that the global tag registry doesn't know is
    // added to it, although no entry can match.
    uint32_t before = TagRegistry::Global().GetCount();
    EXPECT_EQ(ActorAnimationList::FindAllByTag(list, "NEVER_SEEN_BEFORE_TAG").Count(), 0);
    EXPECT_EQ(TagRegistry::Global().GetCount(), before + 1) << "the unknown tag is registered";
    EXPECT_EQ(ActorAnimationList::FindAllByTag(list, nullptr).Count(), 0);

    Array<ActorTypeAnimation*> own;
    // A bare array has to be prepared with Init before Add and Clear are used on it.
    ActorAnimationList::Init(&own);
    ActorAnimationList::Add(&own, Entry("x", 1.0f));
    ActorAnimationList::Clear(&own);
    EXPECT_EQ(own.Count(), 0);
}

TEST_F(AnimationFixture, ControllersAreFoundByNameAndUnknownNamesReported)
{
    ActorAnimationControllerRegistry& registry = ActorAnimationControllerRegistry::Global();
    const int count = (int)Actors_AnimationControllerClasses().size();
    ASSERT_EQ(registry.GetCount(), count);
    // Index order is the order of the class table, so the two can be compared entry by entry.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_STREQ(registry.GetByIndex(i)->name.CStr(), Actors_AnimationControllerClasses()[i].name);
    }
    EXPECT_EQ(registry.GetByIndex(count), nullptr);
    EXPECT_EQ(registry.GetByIndex(-1), nullptr);
    ActorMessages messages;
    EXPECT_EQ(registry.Find("playback"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    EXPECT_TRUE(messages.Has("Unknown SOActor Animation Controller 'playback'.", 1)) << messages.All();

    // "Playback" needs a skeletal animation and a skinned renderer; it plays anyway.
    ActorTypeAnimation* entry = Add("wave", 1.0f, "Playback");
    EXPECT_FALSE(entry->controller->ValidateAnimation(entry));
    EXPECT_TRUE(
        messages.Has("AnimationController 'Playback' requires skeleton animation for animation 'wave'.", -1))
        << messages.All();
    ActorAnimationList::ValidateAll(type->animations);
    // One report comes from the direct call above and one from ValidateAll, so repeated validation
    // reports again.
    EXPECT_EQ(messages.Count("requires skeleton animation"), 2);
    ActorAnimationPlayback p = Play(entry);
    // OnStart complains about the actor's renderer but doesn't stop the record, and without a
    // skeletal animation the layer doesn't claim the full body.
    entry->controller->OnStart(p);
    EXPECT_EQ(messages.Count("renderer should be set to ModelSkinned"), 1);
    EXPECT_FALSE(entry->controller->IsFullBody(p)) << "no skeletal animation";
}

TEST_F(AnimationFixture, EnemyMoveFadesItsWalkWithTheSpeed)
{
    ActorTypeAnimation* walk = Add("walk", 1.0f, "EnemyMove");
    walk->fadeOutDuration = 0.0f;
    ActorAnimationPlayback p = Play(walk);
    ActorAnimationController* c = walk->controller;
    // The speed is 1 / 0.1 = 10 and the threshold must be exceeded, so the weight stays 0. The
    // next step moves at 20 and gains 5 x 0.1 = 0.5.
    Move(1.0f, 0.0f, 0.1f, 0.0f);
    c->Update(p, 0.1f);
    EXPECT_FLOAT_EQ(p.weight, 0.0f) << "10 a second is not faster than 10";
    Move(2.0f, 0.0f, 0.1f, 0.0f);
    c->Update(p, 0.1f);
    EXPECT_FLOAT_EQ(p.weight, 0.5f) << "faster than 10 a second: 5 per second";
    // The phase grows with the distance covered, 0.005 per unit: 1 unit and then 2 units give
    // 0.015. The first step counts although its weight was 0.
    EXPECT_NEAR(p.phase, 10.0f * 0.1f * 0.005f + 20.0f * 0.1f * 0.005f, 1e-6f);
    c->Update(p, 0.1f);
    c->Update(p, 0.1f);
    EXPECT_FLOAT_EQ(p.weight, 1.0f) << "capped by the fade weight";
    // When the actor stands still the weight falls at 10 a second, twice as fast as it rises: 1 -
    // 10 x 0.05 = 0.5.
    Move(0.0f, 0.0f, 0.05f, 0.0f);
    c->Update(p, 0.05f);
    EXPECT_FLOAT_EQ(p.weight, 0.5f);
    c->Update(p, 0.05f);
    EXPECT_FLOAT_EQ(p.weight, 0.0f) << "standing: gone within 0.1 s";
    float phase = p.phase;
    // A step of zero or less returns without touching weight or phase.
    c->Update(p, 0.0f);
    c->Update(p, -1.0f);
    EXPECT_EQ(p.weight, 0.0f);
    EXPECT_EQ(p.phase, phase) << "no step, no change";
}

TEST_F(AnimationFixture, EnemyMoveWithStrafeChoosesByTheAngleBetweenFacingAndMovement)
{
    // This entry only carries the controller. What is shown comes from the entries named walk,
    // strafe_left and strafe_right, which the controller finds in the type's list.
    ActorTypeAnimation* self = Add("move", 10.0f, "EnemyMoveWithStrafe");
    ActorTypeAnimation* walk = Add("walk", 1.0f);
    ActorTypeAnimation* left = Add("strafe_left", 1.0f);
    ActorTypeAnimation* right = Add("strafe_right", 1.0f);
    ActorAnimationController* c = self->controller;
    struct Case
    {
        // Near 0 and near pi the actor walks; near a quarter turn it strafes to the side given by
        // the sign. 0.7 is close to pi/4 = 0.785 and -2.35 is close to -3pi/4 = -2.356, so both
        // fall into the bands where the previous choice is kept and small wobbles don't switch the
        // animation.
        float rel; // facing minus the direction of movement
        ActorTypeAnimation* before;
        ActorTypeAnimation* chosen;
    } cases[] = {
        {0.0f, left, walk},         {kPi / 2.0f, walk, left},
        {-kPi / 2.0f, walk, right}, {kPi - 0.01f, left, walk}, // backwards walks too
        {-kPi, right, walk},        {0.7f, left, left}, // in the band around pi/4 the previous choice stays
        {0.7f, walk, walk},         {-2.35f, left, left},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.rel);
        ActorAnimationPlayback p = Play(self);
        p.chosen = k.before;
        p.weight = 0.5f;
        Move(10.0f, 0.0f, 0.1f, k.rel);
        c->Update(p, 0.1f);
        EXPECT_EQ(p.chosen, k.chosen);
        // A kept choice gains 1 per second, 0.5 + 0.1 = 0.6. A switch drops the weight to 0, so
        // the new animation blends in from nothing.
        EXPECT_FLOAT_EQ(p.weight, k.before == k.chosen ? 0.6f : 0.0f) << "a switch starts from zero weight";
    }
    // At 5 units a second or slower it always walks; no step clears the weight.
    ActorAnimationPlayback p = Play(self);
    p.chosen = left;
    // 0.5 / 0.1 = 5 units a second is still slow, so walk wins although the actor faces a quarter
    // turn away from its movement.
    Move(0.5f, 0.0f, 0.1f, kPi / 2.0f);
    c->Update(p, 0.1f);
    EXPECT_EQ(p.chosen, walk);
    p.weight = 1.0f;
    c->Update(p, 0.0f);
    EXPECT_EQ(p.weight, 0.0f);
}

TEST_F(AnimationFixture, HumanoidTwinStickLegsFollowTheMovementAgainstTheAim)
{
    ActorTypeAnimation* self = Add("legs", 1.0f, "HumanoidTwinStick");
    ActorTypeAnimation* forward = Add("walk_forward", 1.0f);
    Add("strafe_left", 1.0f);
    ActorTypeAnimation* right = Add("strafe_right", 1.0f);
    ActorAnimationController* c = self->controller;
    // Fast enough for the legs to reach their target offset within a single step of 0.1 seconds.
    actor->properties.turnSpeed = 1000.0f;

    struct Case
    {
        // The aim is measured from the body, so with aim 0 the torso points along the body angle.
        // The actor moves along +x: a body at pi/2 then moves to its right and the legs turn by
        // -pi/2. At 0.7, less than pi/4 = 0.785, it still walks forward with no offset.
        float body;
        float aim;
        const char* chosen;
        float offset;
    } cases[] = {
        {0.0f, 0.0f, "walk_forward", 0.0f},
        {kPi / 2.0f, 0.0f, "strafe_right", -kPi / 2.0f},
        {-kPi / 2.0f, 0.0f, "strafe_left", kPi / 2.0f},
        {0.7f, 0.0f, "walk_forward", 0.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.chosen);
        ActorAnimationPlayback p = Play(self);
        // The previous angle equals the new one, so the body makes no turn of its own in this step
        // and the offset comes from the choice of animation alone.
        p.previousBodyAngle = k.body;
        Move(10.0f, 0.0f, 0.1f, k.body, k.aim);
        c->Update(p, 0.1f);
        ASSERT_NE(p.chosen, nullptr);
        EXPECT_STREQ(p.chosen->name.CStr(), k.chosen);
        EXPECT_NEAR(p.targetOffset, k.offset, 1e-5f);
        EXPECT_NEAR(p.currentOffset, k.offset, 0.02f) << "a fast turn reaches the target";
    }

    // Aim opposite the movement without "walk_backward": the legs keep their state for the frame.
    ActorAnimationPlayback p = Play(self);
    // These values are deliberately unlike what an update would produce, so a change to any of
    // them would show.
    p.chosen = right;
    p.targetOffset = -kPi / 2.0f;
    p.currentOffset = 0.3f;
    p.weight = 0.4f;
    Move(10.0f, 0.0f, 0.1f, kPi, 0.0f);
    c->Update(p, 0.1f);
    EXPECT_EQ(p.chosen, right);
    EXPECT_EQ(p.currentOffset, 0.3f);
    EXPECT_EQ(p.weight, 0.4f);
    // Compared by size because pi and -pi are the same direction and either may be stored.
    EXPECT_NEAR(std::fabs(p.previousBodyAngle), kPi, 1e-5f) << "the body angle is stored all the same";

    // With "walk_backward": opposite aim plays it with the offset pi, at either sign of the half turn.
    ActorTypeAnimation* backward = Add("walk_backward", 1.0f);
    // Both signs must give the target +pi. If the sign were passed on, the legs would swing a full
    // turn whenever the angle crossed the half turn.
    for (float body : {kPi, -kPi})
    {
        ActorAnimationPlayback q = Play(self);
        q.chosen = forward;
        Move(10.0f, 0.0f, 0.1f, body, 0.0f);
        c->Update(q, 0.1f);
        EXPECT_EQ(q.chosen, backward);
        EXPECT_NEAR(q.targetOffset, kPi, 1e-6f);
        EXPECT_GE(q.weight, 0.0f);
        EXPECT_LE(q.weight, 1.0f);
    }
    // Standing still: the phase holds.
    ActorAnimationPlayback still = Play(self);
    Move(0.0f, 0.0f, 0.1f, 0.0f, 0.0f);
    c->Update(still, 0.1f);
    EXPECT_EQ(still.phase, 0.0f);
    EXPECT_FLOAT_EQ(still.weight, 1.0f);
}

TEST(HumanoidTwinStickTest, TheTwistIsSampledAcrossTheHalfTurnOfTheTorso)
{
    struct Case
    {
        float t;
        float fraction;
    } cases[] = {
        {-kPi / 2.0f, 0.0f}, {0.0f, 0.5f}, {kPi / 4.0f, 0.75f},
        {kPi / 2.0f, 1.0f},  {-kPi, 0.0f}, {-2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The range from -pi/2 to pi/2 maps to 0 to 1 as (t + pi/2) / pi, so pi/4 gives 0.75.
        // Angles below the range are held at 0 instead of being wrapped round.
        EXPECT_NEAR(ActorAnimationControllerHumanoidTwinStick::GetTwistFraction(c.t), c.fraction, 1e-3f)
            << c.t;
    }
}

TEST_F(AnimationFixture, TwinStickPosesTurnTheirBonesAndSkipMissingOnes)
{
    ActorTypeAnimation* legs = Add("legs", 1.0f, "HumanoidTwinStick");
    ActorTypeAnimation* forward = Add("walk_forward", 1.0f);
    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("hip-root", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    actor->modelInstance.pose = pose;

    ActorAnimationPlayback p = Play(legs);
    p.chosen = forward;
    p.currentOffset = 0.0f;
    // Cleared so that the check below proves ApplyPose marks the pose as changed.
    pose->dirty = false;
    Move(0.0f, 0.0f, 0.1f, 0.0f, kPi / 2.0f);
    legs->controller->ApplyPose(p);
    // No "TorsoOnly" group: the hips turn by the aim against the body.
    EXPECT_NEAR(pose->bones[1].rotation[0], std::cos(-kPi / 4.0f), 1e-5f);
    EXPECT_NEAR(pose->bones[1].rotation[2], std::sin(-kPi / 4.0f), 1e-5f);
    EXPECT_NEAR(pose->bones[0].rotation[0], 1.0f, 1e-6f);
    EXPECT_TRUE(pose->dirty);

    // The mech turns "chest", which this skeleton lacks: only the root is written.
    ActorTypeAnimation* mech = Add("mech", 1.0f, "MechTwinStick");
    ActorAnimationPlayback m = Play(mech);
    m.currentOffset = 0.5f;
    mech->controller->ApplyPose(m);
    // A turn by the offset of 0.5 would give cos(0.25) = 0.969 here, so 1 shows that the root was
    // left alone.
    EXPECT_NEAR(pose->bones[0].rotation[0], 1.0f, 1e-6f) << "no skeletal animation: nothing applied";

    // The actor drops the pose before it is deleted, and the pose goes before the local skeleton
    // it was created from.
    actor->modelInstance.pose = nullptr;
    delete pose;
}

TEST_F(AnimationFixture, MechLegsCatchUpAndAStaticMechFadesOut)
{
    ActorTypeAnimation* mech = Add("mech", 1.0f, "MechTwinStick");
    mech->playbackSpeed = 1.5f;
    ActorAnimationController* c = mech->controller;
    actor->properties.turnSpeed = 2.0f;
    // STATIC selects the fade-out tried further down, so it is cleared for the moving part. One
    // record then runs through the whole test, and each step depends on the state the last one
    // left.
    actor->SetFlags(actor->GetFlags() & ~ACTOR_FLAG_STATIC);
    ActorAnimationPlayback p = Play(mech);
    // A speed of 0 is how a standing mech holds its cycle, so the first moving step has to restart
    // it.
    p.speed = 0.0f;
    // Moving: the cycle restarts at the current clock with the entry's speed.
    Move(10.0f, 0.0f, 0.1f, 0.0f);
    c->Update(p, 0.1f);
    EXPECT_EQ(p.start, (int32_t)stage.GetTime());
    EXPECT_FLOAT_EQ(p.speed, 1.5f);
    EXPECT_FLOAT_EQ(p.weight, 1.0f);
    // The body turns: the legs keep their world direction and then catch up.
    Move(10.0f, 0.0f, 0.1f, 0.5f);
    c->Update(p, 0.1f);
    // 0.5 rad behind, within a quarter turn: the rate is 2 x 0.3 per second.
    EXPECT_NEAR(p.currentOffset, -0.5f + 0.06f, 1e-3f);
    // Standing still holds the cycle.
    Move(0.0f, 0.0f, 0.1f, 0.5f);
    c->Update(p, 0.1f);
    EXPECT_EQ(p.speed, 0.0f);
    // A STATIC mech fades out at 10 a second; at weight 0 its legs reset.
    actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_STATIC);
    c->Update(p, 0.05f);
    EXPECT_FLOAT_EQ(p.weight, 0.5f);
    c->Update(p, 0.05f);
    EXPECT_FLOAT_EQ(p.weight, 0.0f);
    // Set only now, with the weight already at 0, because the reset happens in an update that
    // finds the layer faded out.
    p.currentOffset = 0.7f;
    c->Update(p, 0.05f);
    EXPECT_EQ(p.currentOffset, 0.0f);
    // A step back in time turns nothing.
    actor->SetFlags(actor->GetFlags() & ~ACTOR_FLAG_STATIC);
    p.weight = 1.0f;
    p.currentOffset = 0.5f;
    // Equal to the body angle, so the body has not turned and any change of the offset would come
    // from the negative step.
    p.previousBodyAngle = 0.5f;
    c->Update(p, -0.1f);
    EXPECT_NEAR(p.currentOffset, 0.5f, 1e-3f);
}

TEST_F(AnimationFixture, PropsOnBonesThatDoNotExistKeepTheirTransformAndFollowTheOwnersLight)
{
    SOActor* prop = Create(type, Vector3{5, 6, 7}, true);
    ASSERT_NE(prop, nullptr);
    Vector3 before = prop->transform.worldPosition;
    actor->modelInstance.SetAmbientColor(Color{0.1f, 0.2f, 0.3f, 1.0f});
    ActorPropMount mount;
    mount.prop = prop;
    mount.owner = actor;
    // One index below the range and two beyond it; in these cases the prop stays where it is, but
    // the owner's ambient colour is still copied.
    for (int bone : {-1, 3, 400})
    {
        mount.boneIndex = bone;
        mount.Update();
        EXPECT_EQ(prop->transform.worldPosition.x, before.x) << bone;
        EXPECT_EQ(prop->modelInstance.ambientColor.g, 0.2f) << "the lighting follows the owner";
    }
    // A mount with neither prop nor owner must get through Update without using either pointer.
    ActorPropMount empty;
    empty.Update();
    stage.DeleteStageObject(prop);
}

TEST_F(AnimationFixture, APropFollowsItsBoneAsPosedNotAtRest)
{
    Model model;
    model.skeleton = new Skeleton();
    model.skeleton->AddBone("root", nullptr, Matrix4::Identity());
    Matrix4 hand = Matrix4::Identity();
    // Column 3 holds the translation, so at rest the hand is 10 units along x from the root.
    hand.At(0, 3) = 10.0f;
    model.skeleton->AddBone("hand", "root", hand);
    model.skeleton->LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(model.skeleton);
    actor->modelInstance.pose = pose;
    actor->modelInstance.model = &model;
    Matrix4 placed = Matrix4::Identity();
    placed.At(0, 3) = 100.0f;
    placed.At(1, 3) = 200.0f;
    actor->modelInstance.SetTransform(placed);
    ActorPropMount* gun = actor->AddPropWithId("gun", "hand", Load("actors/test/big-spider.xml"));
    ASSERT_NE(gun, nullptr);
    pose->dirty = false;

    // An animation swings the root a quarter turn about z and lifts the hand: the hand leaves its rest place.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        float rotation[4];
        float lift;
        // The hand's 10 units along x are turned by the root and then moved by the placement (100,
        // 200). Unturned that gives (110, 200); a quarter turn makes it 10 along y, (100, 210).
        // The lift passes straight into z because the turn is about z.
        Vector3 expected;
    } cases[] = {
        {{1, 0, 0, 0}, 0.0f, Vector3{110, 200, 0}},
        {{h, 0, 0, h}, 0.0f, Vector3{100, 210, 0}},
        {{h, 0, 0, h}, -4.0f, Vector3{100, 210, -4}},
    };
    for (const Case& c : cases)
    {
        for (int k = 0; k < 4; ++k)
        {
            pose->bones[0].rotation[k] = c.rotation[k];
        }
        pose->bones[1].position[2] = c.lift;
        // Bone values are written directly, so the flag must be raised by hand. PrepareDraw works
        // out the bone for the prop but leaves the flag set.
        pose->dirty = true;
        actor->PrepareDraw();
        Vector3 at = gun->prop->transform.worldPosition;
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f) << c.lift;
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f) << c.lift;
        EXPECT_NEAR(at.z, c.expected.z, 1e-3f) << c.lift;
        EXPECT_TRUE(pose->dirty) << "the owner's own skinning still runs";
    }

    // The prop leaves first, then the actor lets go of model and pose, since the model is local
    // and pose and skeleton are deleted here.
    actor->RemovePropWithId("gun");
    actor->modelInstance.model = nullptr;
    actor->modelInstance.pose = nullptr;
    delete pose;
    delete model.skeleton;
    model.skeleton = nullptr;
}

TEST_F(AnimationFixture, TheOwnersDrawPreparationPlacesItsPropsOnTheirBones)
{
    ActorPropMount* hat = MountHat();
    ASSERT_NE(hat, nullptr);
    SkeletonPose* pose = actor->modelInstance.pose;
    hat->mountMatrix.At(2, 3) = -5.0f;
    pose->bones[1].position[0] = 40.0f;
    pose->bones[1].position[1] = 50.0f;
    actor->modelInstance.model = &hatModel;
    actor->PrepareDraw();
    Vector3 at = hat->prop->transform.worldPosition;
    EXPECT_EQ(at.x, 40.0f);
    EXPECT_EQ(at.y, 50.0f);
    EXPECT_EQ(at.z, -5.0f) << "the mount matrix acts after the bone";
    // The prop is not parented to the owner; its world transform is written directly, and the
    // inverse has to be kept in step with it, hence -40 for a position of 40.
    EXPECT_EQ(hat->prop->transform.parent, nullptr);
    EXPECT_EQ(hat->prop->transform.inverseWorldMatrix.At(0, 3), -40.0f);

    // The controllers advance the actor's layers with its visuals.
    ActorTypeAnimation* walk = Add("walk", 1.0f, "EnemyMove");
    actor->animations.Add(Play(walk));
    // 5 / 0.1 = 50 units a second is above the walk threshold of 10, so one update raises the
    // weight by 5 x 0.1 = 0.5.
    Move(5.0f, 0.0f, 0.1f, 0.0f);
    actor->UpdateVisuals(0.1f);
    EXPECT_FLOAT_EQ(actor->animations[0].weight, 0.5f);

    UnmountHat();
}

TEST_F(AnimationFixture, TheStagePosesAnActorTheLastFrameDidNotDraw)
{
    ActorPropMount* hat = MountHat();
    ASSERT_NE(hat, nullptr);
    SkeletonPose* pose = actor->modelInstance.pose;
    actor->modelInstance.model = &hatModel;
    StageActorFrameServices* frame = Actors_GetMotionServices();

    // Not drawn: the frame's start hangs the prop on its bone as the drawing would have.
    pose->bones[1].position[0] = 40.0f;
    pose->dirty = true;
    frame->PoseIfUndrawn(actor);
    EXPECT_EQ(hat->prop->transform.worldPosition.x, 40.0f);
    EXPECT_TRUE(pose->dirty) << "the skinning of a later draw still runs";

    // Drawn: the drawing placed it, and the next frame's start leaves it; the frame after poses it again.
    actor->PrepareDraw();
    pose->bones[1].position[0] = 60.0f;
    pose->dirty = true;
    frame->PoseIfUndrawn(actor);
    EXPECT_EQ(hat->prop->transform.worldPosition.x, 40.0f);
    frame->PoseIfUndrawn(actor);
    EXPECT_EQ(hat->prop->transform.worldPosition.x, 60.0f);

    // A prop is posed by its owner only.
    hat->prop->transform.worldPosition.x = 0.0f;
    frame->PoseIfUndrawn(hat->prop);
    EXPECT_EQ(hat->prop->transform.worldPosition.x, 0.0f);

    UnmountHat();
}
