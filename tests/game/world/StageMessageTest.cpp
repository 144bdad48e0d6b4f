/*
 * Checks how a stage sends messages to actors, at once or after a delay, and to its listener.
 * Immediate ones land in the queue of the target and its child actors. Delayed ones wait in the
 * target's delayedMessages, sorted by due time in milliseconds, until a delivery pass finds the
 * clock past that time. The tests move the clock by hand, so each due time is exact.
 */
#include <gtest/gtest.h>

#include "StageTestSupport.h"

namespace
{
const uint16_t kDeathStart = 4;
const uint16_t kDeathSlide = 16;
const uint16_t kUse = 3;
const uint16_t kFire = 1;
} // namespace

class StageMessageTest : public StageFixture
{
  protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    }
    // Plays one frame: the clock moves first, then every actor's waiting messages are checked
    // against the new time. Turned round, a message would come one pass later.
    void Pass(float seconds)
    {
        stage.AdvanceClock(seconds);
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            stage.DeliverDelayedMessages(stage.GetActorByIndex(i));
        }
    }
};

TEST_F(StageMessageTest, ChildActorsGetTheMessageFirstWithTheSameTime)
{
    TestActor* parent = CreateActor("parent");
    TestActor* left = CreateActor("left");
    TestActor* right = CreateActor("right");
    TestActor* grandchild = CreateActor("grandchild");
    parent->childActors = {left, right};
    left->childActors = {grandchild};
    stage.AdvanceClock(0.123f);

    StageMessage message;
    message.command = kUse;
    message.text = "lever";
    // A planted value: the stage must overwrite it with its own clock, 0.123 s or 123 ms, for all
    // four actors.
    message.time = 999999;
    stage.SendMessage(parent, message);
    // Children go before their parent at each level, so the grandchild comes even before left.
    std::vector<std::string> order = {"grandchild", "left", "right", "parent"};
    EXPECT_EQ(actors.queuedOn, order);
    for (TestActor* a : {parent, left, right, grandchild})
    {
        ASSERT_EQ(a->queue.size(), 1u);
        EXPECT_EQ(a->queue[0].time, 123u);
        EXPECT_EQ(a->queue[0].command, kUse);
        EXPECT_STREQ(a->queue[0].text.CStr(), "lever");
    }
}

TEST_F(StageMessageTest, DyingActorsTakeOnlyTheSinkingDeathAndFreeOnesNothing)
{
    TestActor* actor = CreateActor("dying");
    actor->dying = true;
    stage.SendCommand(actor, kDeathStart);
    EXPECT_TRUE(actor->queue.empty());
    stage.SendCommand(actor, kDeathSlide);
    ASSERT_EQ(actor->queue.size(), 1u);
    EXPECT_EQ(actor->queue[0].command, kDeathSlide);

    TestActor* gone = CreateActor("gone");
    stage.DeleteStageObject(gone);
    // Cleared so that the list shows only what the send to the deleted actor does.
    actors.queuedOn.clear();
    stage.SendCommand(gone, kUse);
    EXPECT_TRUE(actors.queuedOn.empty());
}

TEST_F(StageMessageTest, DelayedMessagesQueueByDueTimeInSendingOrder)
{
    TestActor* actor = CreateActor("target");
    StageMessage message;
    message.command = kFire;
    message.parameter = 1;
    stage.SendDelayedMessage(actor, nullptr, message, 0.5f);
    message.parameter = 2;
    stage.SendDelayedMessage(actor, nullptr, message, 0.2f);
    message.parameter = 3;
    stage.SendDelayedMessage(actor, nullptr, message, 0.5f);
    ASSERT_EQ(actor->delayedMessages.Count(), 3);
    // Due times are 500, 200 and 500 ms, so the second message moves to the front, while the two
    // equal ones keep their sending order.
    int expected[] = {2, 1, 3};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(actor->delayedMessages[i]->message.parameter, expected[i]);
    }
    EXPECT_EQ(actor->delayedMessages[0]->dueTime, 200u);
    EXPECT_EQ(stage.FindDelayedMessage(actor, kFire, 3), actor->delayedMessages[2]);
    EXPECT_EQ(stage.FindDelayedMessage(actor, kFire, 4), nullptr);
    EXPECT_EQ(stage.FindDelayedCommand(actor, kFire), actor->delayedMessages[0]);
    EXPECT_EQ(stage.FindDelayedCommand(actor, kUse), nullptr);

    stage.RemoveDelayedMessage(actor, kFire);
    ASSERT_EQ(actor->delayedMessages.Count(), 2);
    EXPECT_EQ(actor->delayedMessages[0]->message.parameter, 1) << "only the earliest-due record goes";
    // Parameter 3 goes although 1 stands before it with the same command, so the value is really
    // compared.
    stage.RemoveDelayedMessageWithValue(actor, kFire, 3);
    ASSERT_EQ(actor->delayedMessages.Count(), 1);
    EXPECT_EQ(actor->delayedMessages[0]->message.parameter, 1);
    // Neither call finds a match, and both must leave the last record alone.
    stage.RemoveDelayedMessageWithValue(actor, kFire, 7);
    stage.RemoveDelayedMessage(actor, kUse);
    EXPECT_EQ(actor->delayedMessages.Count(), 1);
}

TEST_F(StageMessageTest, DelayedMessagesArriveOnlyAfterTheirDueTime)
{
    TestActor* actor = CreateActor("target");
    // 0.4 ms comes to 0 whole milliseconds, so the message is due at the very time it is sent.
    StageDelayedMessage* record = stage.SendDelayedCommand(actor, nullptr, kUse, 0.0004f);
    EXPECT_EQ(record->dueTime, record->startTime);
    Pass(0.0f);
    EXPECT_TRUE(actor->queue.empty()) << "not on the pass whose time equals the due time";
    Pass(0.001f);
    ASSERT_EQ(actor->queue.size(), 1u);
    // The message carries the time of delivery, 1 ms, not the time it was sent.
    EXPECT_EQ(actor->queue[0].time, 1u);
    EXPECT_EQ(actor->delayedMessages.Count(), 0);

    // Sent at 1 ms, so due at 11. The first pass reaches exactly 11 and delivers nothing; the
    // next, at 12, does.
    stage.SendDelayedCommand(actor, nullptr, kFire, 0.010f);
    Pass(0.010f);
    EXPECT_EQ(actor->queue.size(), 1u);
    Pass(0.001f);
    EXPECT_EQ(actor->queue.size(), 2u);
}

TEST_F(StageMessageTest, NegativeDelaysAreDueAtOnce)
{
    TestActor* actor = CreateActor("target");
    stage.AdvanceClock(0.1f);
    StageDelayedMessage* record = stage.SendDelayedCommand(actor, nullptr, kUse, -5.0f);
    // The delay counts as 0: due at the present 100 ms, not five seconds earlier.
    EXPECT_EQ(record->dueTime, 100u);
    Pass(0.001f);
    EXPECT_EQ(actor->queue.size(), 1u);
}

TEST_F(StageMessageTest, RecordsOfDeletedTargetsGoWithThem)
{
    TestActor* actor = CreateActor("target");
    stage.SendDelayedCommand(actor, nullptr, kUse, 0.01f);
    stage.DeleteStageObject(actor);
    EXPECT_EQ(actor->delayedMessages.Count(), 0);
}

TEST_F(StageMessageTest, ListenerMessagesNeedAListener)
{
    StageMessage message;
    message.command = 24;
    // With no listener set this must simply return. The single entry seen at the end also shows
    // that the message was not kept for a later listener.
    stage.SendMessageToListener(message);
    struct Listener : StageListener
    {
        std::vector<uint16_t> seen;
        void OnStageMessage(const StageMessage& m) override { seen.push_back(m.command); }
    } listener;
    SetActiveStageListener(&listener);
    stage.SendMessageToListener(message);
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], 24);
}
