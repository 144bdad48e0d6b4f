// Time scopes: the slow idle turn, activation by a player with four energy points, the spin-up and the ready
// animation.
#include <cmath>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorTimescope.h"

namespace
{
using behaviortest::BehaviorFixture;
constexpr float kPi = 3.14159265358979f;

// Fixture around one scope at a time: each call of Scope points the member at the new actor's
// behaviour. A test with two scopes must therefore finish with the first before it makes the
// second.
class TimescopeTest : public BehaviorFixture
{
  protected:
    SOActor* Scope(float x, float y)
    {
        SOActor* actor = Make("actors/behaviors/scope.xml", x, y);
        scope = Find<AIBehaviorTimescope>(actor, "TimeScope");
        EXPECT_NE(scope, nullptr);
        scope->OnGameStart(actor);
        return actor;
    }
    // Names the user in the message's handle and leaves the sender alone. The behaviour accepts
    // either, and a later test covers the sender.
    StageMessage Use(SOActor* user)
    {
        StageMessage message = Word(g_commandWords.use);
        message.handle = StageObjectHandle(user);
        return message;
    }
    AIBehaviorTimescope* scope = nullptr;
};

TEST_F(TimescopeTest, PartAnglesWrapIn65536StepsIntoPlusMinusPi)
{
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {kPi + 0.1f, -kPi + 0.1f}, {7.0f, 7.0f - 2.0f * kPi}, {-0.5f, -0.5f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(AIBehaviorTimescope::WrapPartAngle(c.first), c.second, 2e-4f) << c.first;
    }
}

TEST_F(TimescopeTest, AScopeIdlesSlowlyUntilUsedAndThenSpinsUpToFullSpeed)
{
    SOActor* actor = Scope(240.0f, 240.0f);
    // The default passed in is true, so this also fails if the game start never wrote the key.
    EXPECT_FALSE(actor->keyValues.GetBoolean("always_spin", true));
    EXPECT_NEAR(scope->spinSpeed, 0.8f, 1e-5f);
    scope->Update(actor, 1.0f);
    // The acceleration is 0 until the scope is used, so a whole second of idling leaves the speed
    // as it was.
    EXPECT_NEAR(scope->spinSpeed, 0.8f, 1e-5f);
    EXPECT_NEAR(scope->partSpeeds[2], 1.0f, 1e-5f);

    actors::Player* record = nullptr;
    SOActor* hero = Player(200.0f, 240.0f, &record);
    players.energyCount = 4;
    scope->OnMessage(actor, Use(hero));
    EXPECT_FLOAT_EQ(scope->spinAcceleration, 1.0f);
    EXPECT_EQ(services.energySpent, 4);
    EXPECT_FALSE(Actors_HasTag(actor, "USABLE"));
    // The count lives in the stage's key values, shared by all scopes of the stage, and the HUD
    // text is built from it.
    EXPECT_EQ(stage.keyValues.GetInteger("timescopes_activated", 0), 1);
    ASSERT_EQ(services.hudMessages.size(), 1u);
    EXPECT_EQ(services.hudMessages[0], "1/4 Time Scopes activated.");
    EXPECT_EQ(Queued(hero, g_commandWords.add_powerup_upgrade).size(), 1u);
    // Once used, no longer usable.
    scope->OnMessage(actor, Use(hero));
    EXPECT_EQ(services.energySpent, 4);

    // From 0.8 to 20 at 1 per second takes 19.2 s, which is 192 steps of 0.1 s. The further second
    // afterwards shows that the speed is held at 20.
    for (int i = 0; i < 192; ++i)
    {
        scope->Update(actor, 0.1f);
    }
    EXPECT_NEAR(scope->spinSpeed, 20.0f, 1e-3f);
    scope->Update(actor, 1.0f);
    EXPECT_FLOAT_EQ(scope->spinSpeed, 20.0f);
}

TEST_F(TimescopeTest, TheCountGoesOnPastFour)
{
    SOActor* hero = Player(100.0f, 100.0f);
    players.energyCount = 8;
    // Starts as if four scopes had been used already. The next one makes it five, and the text
    // shows 5/4 because the count isn't capped.
    stage.keyValues.SetInteger("timescopes_activated", 4);
    SOActor* actor = Scope(240.0f, 240.0f);
    scope->OnMessage(actor, Use(hero));
    ASSERT_EQ(services.hudMessages.size(), 1u);
    EXPECT_EQ(services.hudMessages[0], "5/4 Time Scopes activated.");
    // A user that is no player's still activates the scope, without a powerup.
    SOActor* other = Scope(300.0f, 300.0f);
    SOActor* stranger = Make("actors/behaviors/imp.xml", 320.0f, 300.0f);
    scope->OnMessage(other, Use(stranger));
    // 4 + 1 + 1: the stranger's use counts just like the hero's.
    EXPECT_EQ(stage.keyValues.GetInteger("timescopes_activated", 0), 6);
    EXPECT_TRUE(Queued(stranger, g_commandWords.add_powerup_upgrade).empty());
}

TEST_F(TimescopeTest, APlayersUseWithFewerThanFourEnergyPointsIsIgnored)
{
    SOActor* hero = Player(200.0f, 240.0f);
    SOActor* actor = Scope(240.0f, 240.0f);
    players.energyCount = 3;
    scope->OnMessage(actor, Use(hero));
    EXPECT_EQ(services.energySpent, 0);
    EXPECT_TRUE(Actors_HasTag(actor, "USABLE"));
    EXPECT_EQ(stage.keyValues.GetInteger("timescopes_activated", 0), 0);
    // The player behaviour's "use" names the player as its sender.
    players.energyCount = 4;
    // The handle stays unset here, so the player can be found through the sender alone.
    StageMessage fromPlayer = Word(g_commandWords.use);
    fromPlayer.sender.Set(hero);
    scope->OnMessage(actor, fromPlayer);
    EXPECT_EQ(services.energySpent, 4);
    EXPECT_FALSE(Actors_HasTag(actor, "USABLE"));
}

TEST_F(TimescopeTest, TheReadyAnimationFollowsTheEnergyCount)
{
    SOActor* actor = Scope(240.0f, 240.0f);
    players.energyCount = 3;
    scope->Update(actor, 0.1f);
    EXPECT_EQ(actor->FindPlayingAnimationByCategory("ready_for_activation"), nullptr);
    players.energyCount = 4;
    scope->Update(actor, 0.1f);
    ActorAnimationPlayback* ready = actor->FindPlayingAnimationByCategory("ready_for_activation");
    ASSERT_NE(ready, nullptr);
    scope->Update(actor, 0.1f);
    // The update in between found the animation already playing and added no second one.
    EXPECT_EQ(actor->animations.Count(), 1);
    EXPECT_FALSE(ready->fadingOut);
    players.energyCount = 3;
    scope->Update(actor, 0.1f);
    ready = actor->FindPlayingAnimationByCategory("ready_for_activation");
    // When the energy drops, the animation is faded out over 0.1 s instead of being removed, so it
    // can still be found by its category.
    EXPECT_TRUE(ready->fadingOut);
    ASSERT_NE(ready, nullptr);
    EXPECT_FLOAT_EQ(ready->fadeOutDuration, 0.1f);
}

TEST_F(TimescopeTest, TheWooshComesEveryHalfTurnOfTheMiddlePart)
{
    SOActor* actor = Scope(240.0f, 240.0f);
    scope->spinSpeed = 0.8f;
    // Half a turn at 0.8 rad/s takes pi / 0.8 = 3.93 s. At 3.9 s the timer is still counting; at
    // 4.0 s the sound is due and the timer goes back to 0, without keeping the 0.07 s left over.
    scope->Update(actor, 3.9f);
    EXPECT_NEAR(scope->soundTimer, 3.9f, 1e-5f);
    scope->Update(actor, 0.1f);
    EXPECT_FLOAT_EQ(scope->soundTimer, 0.0f);
}
} // namespace
