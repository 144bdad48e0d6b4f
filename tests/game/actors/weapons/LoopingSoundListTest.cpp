// The looping sound list: start, loop, end sounds at the actor, fades, pause and resume, the time scale
// followed by the channels' pitch, and loops released with their actor.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/weapons/LoopingSoundList.h"

using namespace weapontest;

class LoopingSoundListTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        // The position has three different coordinates, so a sound played at the origin instead of
        // at the actor would show.
        actor = Spawn("actors/weapons/shooter.xml", Vector3{10, 20, -30});
        ASSERT_NE(actor, nullptr);
    }
    SOActor* actor = nullptr;
    LoopingSoundList list;
    FakeSound start{"sfx/start"};
    FakeSound loop{"sfx/loop"};
    FakeSound end{"sfx/end"};
};

TEST_F(LoopingSoundListTest, StartPlaysTheStartOnceAndLoopsTheLoopAtTheActor)
{
    // The start sound is played before the loop, so it is the first record and the loop the
    // second. Only the loop's channel is set to repeat.
    int32_t id = list.Start(actor, &start, &loop, &end);
    EXPECT_GE(id, 1);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[0].sound, &start);
    EXPECT_EQ(sounds.plays[1].sound, &loop);
    EXPECT_EQ(sounds.plays[1].category, 5);
    EXPECT_EQ(sounds.plays[1].source, actor);
    EXPECT_EQ(sounds.plays[1].position.z, -30.0f);
    ASSERT_EQ(sounds.looping.size(), 1u);
    EXPECT_EQ(sounds.looping[0], sounds.plays[1].channel);
    EXPECT_EQ(list.GetCount(), 1);
    // Ids come from one counter and grow by one.
    EXPECT_EQ(list.Start(actor, nullptr, &loop, nullptr), id + 1);
}

TEST_F(LoopingSoundListTest, WithoutALoopOrAChannelOrAnActorThereIsNoEntry)
{
    // An id of 0 means that nothing was entered in the list. Real ids begin at 1.
    EXPECT_EQ(list.Start(actor, &start, nullptr, &end), 0);
    EXPECT_EQ(sounds.PlaysOf(&start), 1) << "the start sound still plays";
    // The loop now gets no channel, and without one there is nothing to stop or pause later, so no
    // entry is made.
    sounds.silent = &loop;
    EXPECT_EQ(list.Start(actor, nullptr, &loop, &end), 0);
    // Without an actor even the start sound is skipped, so its count stays at 1 from the first
    // call.
    EXPECT_EQ(list.Start(nullptr, &start, &loop, &end), 0);
    EXPECT_EQ(sounds.PlaysOf(&start), 1);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(LoopingSoundListTest, StopFadesTheLoopPlaysTheEndAndASecondStopDoesNothing)
{
    int32_t id = list.Start(actor, nullptr, &loop, &end);
    uint64_t channel = sounds.plays.back().channel;
    list.Stop(id);
    ASSERT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(sounds.stops[0].first, channel);
    EXPECT_FLOAT_EQ(sounds.stops[0].second, 0.2f);
    EXPECT_EQ(sounds.PlaysOf(&end), 1);
    EXPECT_EQ(list.GetCount(), 0);
    // The id was dropped by the first stop, and 0 never names an entry. Both calls must leave the
    // stop and end sound counts alone, so callers may stop twice.
    list.Stop(id);
    list.Stop(0);
    EXPECT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(sounds.PlaysOf(&end), 1);
}

TEST_F(LoopingSoundListTest, ALoopEndsSilentlyAtTheUpdateAfterItsActorDiesOrGoes)
{
    SOActor* other = Spawn("actors/weapons/shooter.xml", Vector3{0, 0, -30});
    list.Start(actor, nullptr, &loop, &end);
    list.Start(other, nullptr, &loop, &end);
    // One actor dies by losing its hit points, the other leaves the stage. The list notices both
    // only in Update, then stops the two channels without playing the end sound.
    actor->properties.hitPoints = 0.0f;
    stage.DeleteStageObject(other);
    list.Update();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(sounds.stops.size(), 2u);
    EXPECT_EQ(sounds.PlaysOf(&end), 0);
}

TEST_F(LoopingSoundListTest, ChannelsFollowAChangedTimeScaleOnce)
{
    list.Start(actor, nullptr, &loop, nullptr);
    list.Update();
    EXPECT_TRUE(sounds.frequencies.empty()) << "the scale is still 1";
    stage.SetTimeScale(0.5f);
    list.Update();
    // The second update finds the scale already applied, so only one change of pitch is recorded.
    list.Update();
    ASSERT_EQ(sounds.frequencies.size(), 1u);
    EXPECT_EQ(sounds.frequencies[0].second, 0.5f);
    EXPECT_EQ(list.GetTimeScale(), 0.5f);

    // After StopAll the list assumes 1 again: a new loop follows a scale that is not 1 at once.
    list.StopAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetTimeScale(), 1.0f);
    EXPECT_EQ(sounds.PlaysOf(&end), 0);
    list.Start(actor, nullptr, &loop, nullptr);
    list.Update();
    // The stage still runs at 0.5 while the list is back at 1, so the new loop causes a second
    // change. In the last part both are at 1 and the count stays at 2.
    EXPECT_EQ(sounds.frequencies.size(), 2u);
    stage.SetTimeScale(1.0f);
    list.StopAll();
    list.Start(actor, nullptr, &loop, nullptr);
    list.Update();
    EXPECT_EQ(sounds.frequencies.size(), 2u);
}

TEST_F(LoopingSoundListTest, PauseAndResumeReachEveryChannel)
{
    list.Start(actor, nullptr, &loop, nullptr);
    list.Start(actor, nullptr, &loop, nullptr);
    list.PauseAll();
    list.ResumeAll();
    // Two loops, each paused once and then resumed once, give four records: the pauses come first
    // as true, the resumes after them as false.
    ASSERT_EQ(sounds.paused.size(), 4u);
    EXPECT_TRUE(sounds.paused[0].second && sounds.paused[1].second);
    EXPECT_FALSE(sounds.paused[2].second || sounds.paused[3].second);
}
