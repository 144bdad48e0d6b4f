// The player brain and the player behaviour on a hero bound to its player, and the circular indicator.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "actors/behaviors/AIBehaviorPlayer.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/ActorAIPlayer.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/BrainTable.h"
#include "actors/brains/CircularIndicator.h"
#include "cv/HighLevelRenderer.h"
#include "framework/RingRenderer.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "cv/Input.h"
#include "world/StageServices.h"

using namespace playertest;
using actors::Player;

namespace
{
constexpr float kPi = 3.14159265358979f;

// Keeps a copy of each stage message, so a test can still read the command and parameter after the
// call that sent it has returned.
class ListenerMessages : public StageListener
{
  public:
    void OnStageMessage(const StageMessage& message) override { messages.push_back(message); }
    std::vector<StageMessage> messages;
};
} // namespace

// The brain and the behaviour are driven by direct calls rather than by running stage frames: hits
// go in through Damage(), button frames through Press(), time through Advance(). The registries
// are filled in SetUp(), so they are ready before Hero() spawns an actor that has to find its
// brain and behaviour there.
class ActorAIPlayerTest : public PlayerFixture
{
  protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // This local and the behavior local below hide the members of the same name. The members
        // stay null until Hero() fills them from the spawned actor.
        ActorAI* brain = Actors_CreateBrain("Player");
        brain->OnRegistered();
        brain->Reset();
        ActorAIRegistry::Global().Register(brain);
        AIBehavior* behavior = Actors_CreateBehavior("Player");
        behavior->DeclareParameters();
        behavior->Reset();
        AIBehaviorRegistry::Global().Register(behavior);
        SetActiveStageListener(&listener);
    }
    void TearDown() override
    {
        // Tests that never call Hero() leave player null, and deleting null does nothing.
        delete player;
        PlayerFixture::TearDown();
    }

    // A hero with the player brain and behaviour, bound to player #index, after game start.
    SOActor* Hero(int index = 0)
    {
        player = new Player(index);
        hero = Spawn("actors/player-test/hero-brain.xml", Vector3{240, 240, 0});
        player->actor = ActorHandle(hero);
        hero->OnGameStart();
        player->RefreshHudValues();
        brain = dynamic_cast<ActorAIPlayer*>(hero->ai);
        EXPECT_NE(brain, nullptr);
        // An actor without behaviours gives null here, so the expectation below reports it instead
        // of the index reading past an empty list.
        behavior = dynamic_cast<AIBehaviorPlayer*>(hero->GetBehaviors().Count() > 0 ? hero->GetBehaviors()[0]
                                                                                    : nullptr);
        EXPECT_NE(behavior, nullptr);
        // The link message carries the Player as a raw pointer in its data. The brain hands it on
        // to its behaviours, so this one message binds both objects.
        StageMessage link;
        link.command = g_commandWords.initialize_player;
        link.data = player;
        brain->OnMessage(hero, link);
        // Drops whatever spawning, game start and linking queued, so that later counts hold just
        // what the test itself causes.
        hero->messages.Empty();
        return hero;
    }

    // Calls the brain's own damage step and not stage.DealDamage(), so the hero's hit points stay
    // as they are. The brain may lower the amount through the pointer, and lastAmount keeps what
    // it left over: 5 of 5 on foot, 0 of 80 in the mech.
    void Damage(float amount)
    {
        ActorDamage damage;
        damage.amount = amount;
        damage.target = ActorHandle(hero);
        brain->OnDealtDamage(&damage);
        lastAmount = damage.amount;
    }

    // Takes milliseconds because the brain's flash times are in milliseconds, while the stage
    // clock is advanced in seconds.
    void Advance(int32_t ms) { stage.AdvanceClock((float)ms / 1000.0f); }

    // The button step of the behaviour, with the latest queued messages.
    std::vector<uint16_t> Press()
    {
        hero->messages.Empty();
        behavior->Update(hero, 1.0f / 60.0f);
        return Commands(hero);
    }

    ListenerMessages listener;
    Player* player = nullptr;
    SOActor* hero = nullptr;
    ActorAIPlayer* brain = nullptr;
    AIBehaviorPlayer* behavior = nullptr;
    // Starts at a value that no hit in these tests leaves behind, so a check made without a
    // Damage() call would fail.
    float lastAmount = -1.0f;
};

TEST_F(ActorAIPlayerTest, TheFlashStartsOnceWithinHitsOfAHundredAndFiftyMilliseconds)
{
    // The first argument is the time of the hit and the second the current time. A hit time of 0
    // means that there was no hit.
    EXPECT_EQ(ActorAIPlayer::ComputeFlashLevel(0, 100), 0.0f) << "no flash before a hit";
    EXPECT_EQ(ActorAIPlayer::ComputeFlashLevel(1000, 1000), 0.0f);
    EXPECT_EQ(ActorAIPlayer::ComputeFlashLevel(1000, 1100), 25.0f);
    EXPECT_EQ(ActorAIPlayer::ComputeFlashLevel(1000, 1200), 0.0f);

    Hero();
    // Moves the clock off 0 before the first hit, because a hit time of 0 would read as no hit at
    // all.
    Advance(1000);
    int32_t first = (int32_t)stage.GetTime();
    Damage(5.0f);
    EXPECT_EQ(brain->lastDamageTime, first);
    Advance(100);
    Damage(5.0f);
    EXPECT_EQ(brain->lastDamageTime, first) << "100 ms later: the same flash";
    Advance(200);
    Damage(5.0f);
    EXPECT_EQ(brain->lastDamageTime, first + 300) << "300 ms after the first: a new flash";
    EXPECT_EQ(lastAmount, 5.0f) << "on foot the hit points take the damage";
    // The controller shakes for every hit, even for the second one, which started no new flash.
    EXPECT_EQ(input.vibrations, 3);
}

TEST_F(ActorAIPlayerTest, RidingHitsDrainTheMechChargeThroughItsArmour)
{
    rules.metaLevels["mech_armor"] = 2;
    Hero();
    // Game start runs again, this time with the player linked. The armour level is asserted first
    // because the 8.1 charge that a hit of 80 costs below depends on it.
    hero->OnGameStart();
    ASSERT_EQ(brain->mechArmorLevel, 2);
    rules.mech = Spawn("actors/player-test/mech.xml", Vector3{60, 60, 0});
    rules.mechCharge = 50.0f;
    player->ridingMech = true;
    Damage(80.0f);
    EXPECT_NEAR(rules.mechCharge, 50.0f - 8.1f, 1e-4f);
    EXPECT_EQ(lastAmount, 0.0f);
    // Less than the 8.1 charge the same hit cost before, so a plain subtraction would end at -6.1.
    rules.mechCharge = 2.0f;
    Damage(80.0f);
    EXPECT_EQ(rules.mechCharge, 0.0f) << "never below 0";
}

TEST_F(ActorAIPlayerTest, TheDashHurtsEachCreatureOnceUntilTheNextTeleport)
{
    Hero();
    player->ridingMech = true;
    // The hero doubles as the mech, so contacts reported for the hero count as contacts of the
    // mech, and its velocity and damage are the ones the dash uses.
    rules.mech = hero;
    hero->properties.damage = 40.0f;
    hero->velocity = Vector3{300, 0, 0};
    SOActor* creatures[3];
    for (int i = 0; i < 3; ++i)
    {
        creatures[i] = Spawn("actors/player-test/monster.xml", Vector3{300.0f + 40 * i, 400, 0});
    }
    // Reports one contact with each of the three creatures, as a frame of overlapping would.
    // Calling it twice stands for a dash that stays in touch over two frames.
    auto dash = [&]()
    {
        for (SOActor* creature : creatures)
        {
            ActorContact contact;
            contact.actor = hero;
            contact.other = creature;
            brain->OnCollision(hero, &contact);
        }
    };
    dash();
    dash();
    for (SOActor* creature : creatures)
    {
        // One hit of 40 from 1000, although two rounds of contacts were reported. Without the
        // record of creatures already hurt this would be 920.
        EXPECT_FLOAT_EQ(creature->GetHitPoints(), 960.0f);
    }
    // The teleport message forgets which creatures were hurt, so the next contact takes another 40
    // from each.
    StageMessage teleport;
    teleport.command = g_commandWords.teleport;
    brain->OnMessage(hero, teleport);
    EXPECT_TRUE(rules.teleported);
    dash();
    EXPECT_FLOAT_EQ(creatures[0]->GetHitPoints(), 920.0f);

    // Too slow: 1.1 x 200 is the limit.
    hero->velocity = Vector3{220, 0, 0};
    // Teleporting again clears the record once more, so speed alone explains why the hit points
    // stay at 920. A speed equal to the limit does not hurt.
    brain->OnMessage(hero, teleport);
    dash();
    EXPECT_FLOAT_EQ(creatures[0]->GetHitPoints(), 920.0f);
}

TEST_F(ActorAIPlayerTest, RingColoursFollowThePlayerCount)
{
    Hero();
    EXPECT_EQ(brain->healthRing.colourEmpty, 0xFFFF0000u);
    EXPECT_EQ(brain->healthRing.colourFull, 0xFF00FF00u);
    EXPECT_EQ(brain->shieldRing.colourFull, 0xFF1966CCu);
    EXPECT_EQ(brain->playerIndex, 0);

    // Colours are worked out when the link message arrives, so after the player count and colour
    // change the link has to be sent again.
    rules.players = 2;
    player->colour = Color{0.2f, 0.8f, 1.0f, 1.0f};
    StageMessage link;
    link.command = g_commandWords.initialize_player;
    link.data = player;
    brain->OnMessage(hero, link);
    // Alpha is full and the channels are scaled by 255: 0.2 gives 51, 0.8 gives 204 and 1.0 gives
    // 255, packed with red above green above blue. With two players a ring has one colour whatever
    // its value, so the empty and full ends match.
    uint32_t expected = 0xFF000000u | (51u << 16) | (204u << 8) | 255u;
    EXPECT_EQ(brain->healthRing.colourEmpty, expected);
    EXPECT_EQ(brain->mechChargeRing.colourFull, expected);
    EXPECT_EQ(brain->healthRing.radius, 60.0f);
    EXPECT_EQ(brain->mechChargeRing.thickness, 30.0f);
}

TEST_F(ActorAIPlayerTest, LandingExplodesExceptOnAPreviewStage)
{
    Hero();
    StageMessage landing;
    landing.command = g_commandWords.mech_landing;
    // The preview case goes first, while the list of explosions is still empty. After that a size
    // of exactly 1 can come from the real landing alone.
    rules.previewStage = true;
    brain->OnMessage(hero, landing);
    EXPECT_TRUE(rules.explosions.empty());
    rules.previewStage = false;
    brain->OnMessage(hero, landing);
    ASSERT_EQ(rules.explosions.size(), 1u);
    const ExplosionParameters& p = rules.explosions[0].parameters;
    EXPECT_EQ(p.radius, 200.0f);
    EXPECT_EQ(p.damage, 200.0f);
    EXPECT_EQ(p.pushbackForce, 200.0f);
    EXPECT_EQ(p.speed, 0.0f) << "instant";
    // One check for three flags: it fails as soon as any of them is set.
    EXPECT_FALSE(p.hurtsPlayers || p.hurtsOwner || p.hurtsFriends);
    EXPECT_TRUE(p.shakeCamera);
    EXPECT_EQ(p.shakeDuration, 0.3f);
    EXPECT_EQ(p.shakeFrequency, 10.0f);
    EXPECT_EQ(rules.explosions[0].owner, hero);
    EXPECT_EQ(rules.explosions[0].position.x, hero->transform.worldPosition.x);
}

TEST_F(ActorAIPlayerTest, TheHeroFacesItsInputAtOnce)
{
    Hero();
    // This local hides the fixture's input. The fixture's object plays the part of the devices,
    // this one is the movement request handed straight to the brain.
    ActorInput input;
    input.movement = Vector3{0, 1, 0};
    brain->UpdateFacing(hero, &input, 1.0f / 60.0f);
    // The turn from the old angle to pi / 2 is complete after a single frame of 1/60 s, so no turn
    // speed limits it.
    EXPECT_NEAR(hero->transform.angles.z, kPi / 2.0f, 1e-6f);
    // The length is about 0.0071, under the 0.01 limit. Without that limit a stick close to rest
    // would swing the hero round to -pi / 4.
    input.movement = Vector3{0.005f, -0.005f, 0};
    brain->UpdateFacing(hero, &input, 1.0f / 60.0f);
    EXPECT_NEAR(hero->transform.angles.z, kPi / 2.0f, 1e-6f) << "shorter than 0.01 keeps the angle";

    // A disabled brain gives no acceleration even for full movement to the right.
    brain->enabled = false;
    input.movement = Vector3{1, 0, 0};
    Vector3 a = brain->ComputeAcceleration(hero, &input);
    EXPECT_EQ(a.x, 0.0f);
}

TEST_F(ActorAIPlayerTest, TeleportArrowsAtMostEight)
{
    TeleportArrow arrows[8];
    // The first argument is how many arrows to show and the second how many of them are ready.
    // Nine are cut to the eight the array holds, and with 3 ready the indexes 0 to 2 are set.
    EXPECT_EQ(ActorAIPlayer::ComputeTeleportArrows(9.0f, 3.0f, 0, 0, 0, 40.0f, 50, 0, arrows), 8);
    EXPECT_TRUE(arrows[2].ready);
    EXPECT_FALSE(arrows[3].ready);
    // w = trunc(50 x 0.8) = 40: arrow i at 40 + 22 i.
    EXPECT_NEAR(arrows[0].x, 62.0f, 1e-4f);
    EXPECT_NEAR(arrows[7].x, 40.0f + 22.0f * 8, 1e-3f);
    EXPECT_EQ(ActorAIPlayer::ComputeTeleportArrows(0.0f, 3.0f, 0, 0, 0, 40.0f, 50, 0, arrows), 0);
    // A count that is not a number shows nothing. Converting NaN to an integer is undefined, so it
    // has to be caught before the count is used as one.
    EXPECT_EQ(ActorAIPlayer::ComputeTeleportArrows(NAN, 3.0f, 0, 0, 0, 40.0f, 50, 0, arrows), 0);
    // Here the ready count is NaN: the arrows are still shown, but none is ready. The first call
    // left arrows[0] ready, so the false below proves that the flag is written afresh.
    EXPECT_EQ(ActorAIPlayer::ComputeTeleportArrows(3.0f, NAN, 0, 0, 0, 40.0f, 50, 0, arrows), 3);
    EXPECT_FALSE(arrows[0].ready);
    // A negative ready count acts like 0: both arrows are shown and neither is ready.
    EXPECT_EQ(ActorAIPlayer::ComputeTeleportArrows(2.0f, -5.0f, 0, 0, 0, 60.0f, 50, 250, arrows), 2);
    EXPECT_FALSE(arrows[0].ready);
    // t = 250: the first arrow is at the top of its wave, the second (250 ms behind) at 0.
    EXPECT_NEAR(arrows[0].pulse, 1.0f, 1e-5f);
    EXPECT_NEAR(arrows[1].pulse, 0.0f, 1e-5f);
    EXPECT_NEAR(arrows[0].tintAlpha, 0.1f, 1e-5f);
}

TEST_F(ActorAIPlayerTest, DyingReportsThePlayerAndClearsTheTint)
{
    Hero(2);
    hero->modelInstance.SetAdditiveColor(Color{30, 30, 30, 0});
    brain->OnStartDying(hero);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].command, g_commandWords.player_died);
    EXPECT_EQ(listener.messages[0].parameter, 2);
    // Dying puts one action on the brain's stack. It is asserted before Top() is used below.
    ASSERT_EQ(brain->actionStack.Count(), 1);
    StageMessage death;
    death.command = g_commandWords.death_start;
    // The action is given death_start by hand because no frame runs here to deliver it. The tint
    // is checked after that message.
    brain->actionStack.Top()->OnMessage(hero, death);
    EXPECT_EQ(hero->modelInstance.additiveColor.r, 0.0f);
}

TEST_F(ActorAIPlayerTest, ThinkUpdatesTheRingsAndTheFlashColour)
{
    Hero();
    hero->properties.hitPoints = 50.0f;
    rules.mechCharge = 15.0f;
    // The hit lands at 1000 ms and the brain thinks at 1100 ms, which is the point where the flash
    // level is 25. The same number then shows up as the red of the additive colour.
    Advance(1000);
    Damage(1.0f);
    Advance(100);
    ActorInput input;
    brain->OnThink(hero, &input, 0.5f, 1.0f);
    EXPECT_EQ(brain->healthRing.value, 50.0f);
    EXPECT_EQ(brain->healthRing.max, 100.0f);
    EXPECT_EQ(brain->mechChargeRing.max, 30.0f);
    EXPECT_FALSE(brain->shieldRing.visible) << "no shield capacity";
    EXPECT_EQ(hero->modelInstance.additiveColor.r, 25.0f);
}

TEST_F(ActorAIPlayerTest, BehaviourDoesNothingBeforeItsPlayerIsKnown)
{
    Hero();
    // Undoes the link made by Hero(). Movement and the fire button are both pressed, so the empty
    // results come from the missing player and not from idle input.
    behavior->player = nullptr;
    input.move[0] = 1.0f;
    input.actions[PLAYER_ACTION_FIRE] = true;
    Vector3 steering = behavior->GetSteering(hero);
    EXPECT_EQ(steering.x, 0.0f);
    EXPECT_TRUE(Press().empty());
}

TEST_F(ActorAIPlayerTest, TeleportDirectionFromMovementOrAim)
{
    Hero();
    ASSERT_EQ(behavior->player, player) << "the brain passes the link on to its behaviours";
    ASSERT_NE(behavior->teleportAngleValue, nullptr);
    // -1 lies outside both ranges written later, so it can be told apart from a real direction.
    EXPECT_EQ(behavior->teleportAngleValue->value, -1.0f);
    hero->properties.aimAngle = 0.5f;
    behavior->GetSteering(hero);
    // The range tells where the direction came from: below 2 pi it is a movement angle, while the
    // standing hero's aim of 0.5 is stored as about 6.78.
    EXPECT_NEAR(behavior->teleportAngleValue->value, 0.5f + 2 * kPi, 1e-3f) << "standing: aim + 2 pi";
    input.move[0] = 0.0f;
    input.move[1] = -1.0f;
    Vector3 steering = behavior->GetSteering(hero);
    EXPECT_EQ(steering.y, -1.0f);
    // Straight down is -pi / 2 and is wrapped up by 2 pi to 1.5 pi, so it cannot be mistaken for
    // the -1 mark or for an aim angle.
    EXPECT_NEAR(behavior->teleportAngleValue->value, 1.5f * kPi, 1e-5f) << "moving: [0, 2 pi)";
    // Upper case counts as on. The hero is still moving down, so the aim angle below shows that
    // the option wins over movement.
    GameOptions::SetText(GameOption::TeleportToAimDirection, "TRUE");
    behavior->GetSteering(hero);
    EXPECT_NEAR(behavior->teleportAngleValue->value, 0.5f + 2 * kPi, 1e-3f);
    GameOptions::SetText(GameOption::TeleportToAimDirection, "yes");
    input.virtualControls = true;
    input.move[1] = 0.0f;
    // A marker that neither rule would produce: the aim would give about 6.78. If it is still
    // there afterwards, nothing was written.
    behavior->teleportAngleValue->value = 1.0f;
    behavior->GetSteering(hero);
    EXPECT_EQ(behavior->teleportAngleValue->value, 1.0f) << "touch, standing: kept";
}

TEST_F(ActorAIPlayerTest, ButtonsFireOncePerPressAndFrozenActorsStartNothing)
{
    Hero();
    behavior->player = player;
    uint16_t start = g_commandWords.ranged_attack_start;
    uint16_t end = g_commandWords.ranged_attack_end;
    input.actions[PLAYER_ACTION_FIRE] = true;
    // The press sends a start and sets a latch, the latch keeps later frames silent, and letting
    // go sends the end.
    EXPECT_EQ(Press(), std::vector<uint16_t>{start});
    EXPECT_TRUE(Press().empty()) << "held";
    input.actions[PLAYER_ACTION_FIRE] = false;
    EXPECT_EQ(Press(), std::vector<uint16_t>{end});

    input.actions[PLAYER_ACTION_TELEPORT] = true;
    input.actions[PLAYER_ACTION_USE] = true;
    // Two buttons pressed in one frame both get through, with the teleport ahead of the use. The
    // comparison is exact, so a changed order fails.
    EXPECT_EQ(Press(), (std::vector<uint16_t>{g_commandWords.teleport_start, g_commandWords.use}));
    input.actions[PLAYER_ACTION_TELEPORT] = false;
    input.actions[PLAYER_ACTION_USE] = false;
    // A frame with the buttons up clears their latches, so the next press counts as new.
    Press();

    // Frozen: nothing starts, but a held fire button still ends.
    input.actions[PLAYER_ACTION_FIRE] = true;
    // Fire is latched while the hero still runs at normal time. The frozen frames below then have
    // a running shot to end.
    Press();
    hero->timeScale = 0.0f;
    input.actions[PLAYER_ACTION_TELEPORT] = true;
    EXPECT_TRUE(Press().empty());
    input.actions[PLAYER_ACTION_FIRE] = false;
    // The end must get through while frozen, or the weapon would still count as fired after the
    // button is up.
    EXPECT_EQ(Press(), std::vector<uint16_t>{end});
    hero->timeScale = 1.0f;
    // The teleport button goes up before the next unfrozen frame, so the press made while frozen
    // cannot turn into a late start.
    input.actions[PLAYER_ACTION_TELEPORT] = false;
    Press();

    // Teleporting switched off by the rules.
    rules.teleportDisabled = true;
    input.actions[PLAYER_ACTION_TELEPORT] = true;
    EXPECT_TRUE(Press().empty());
}

TEST_F(ActorAIPlayerTest, WeaponLockAutofireAndAbilityHints)
{
    Hero();
    behavior->player = player;
    input.actions[PLAYER_ACTION_RELOAD] = true;
    EXPECT_TRUE(Press().empty()) << "the weapon lock setting is off";
    GameOptions::SetWeaponLock(true);
    // The reload button has been down since the frame before, so this also shows that a press
    // ignored by the setting is not latched. Turning the setting on is enough to make it count.
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.weapon_lock_toggle});
    EXPECT_TRUE(Press().empty());
    input.actions[PLAYER_ACTION_RELOAD] = false;

    input.scheme = PLAYER_SCHEME_GAMEPAD;
    input.aiming = true;
    input.aim[0] = 1.0f;
    EXPECT_TRUE(Press().empty()) << "autofire is off";
    GameOptions::SetText(GameOption::GamepadAutofire, "true");
    // With autofire the aiming stick is the trigger: aiming sends the start and letting the stick
    // go sends the end, with the fire button up all the time.
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.ranged_attack_start});
    input.aiming = false;
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.ranged_attack_end});

    rules.abilityIds = {"abilities/nova.nut"};
    // The number of hints still to show is kept as text in the profile. Using the ability takes
    // one off, from "2" to "1".
    rules.profile["UI_HINTS/ability/value"] = "2";
    player->abilityId.Assign("abilities/nova.nut");
    input.actions[PLAYER_ACTION_ABILITY] = true;
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.ranged_attack_start});
    const StageMessage* sent = FindMessage(hero, g_commandWords.ranged_attack_start);
    // The ability shares its start command with the gun. Parameter 1 marks the ability, parameter
    // 0 the weapon, and the text names which ability to run.
    EXPECT_EQ(sent->parameter, 1);
    EXPECT_STREQ(sent->text.CStr(), "abilities/nova.nut");
    EXPECT_EQ(rules.profile["UI_HINTS/ability/value"], "1");
    // Boarding the mech ends the held ability.
    player->ridingMech = true;
    rules.mech = hero;
    // The ability button is still down, so the end comes from riding alone.
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.ranged_attack_end});
}

TEST_F(ActorAIPlayerTest, ReloadsRearmAHeldTrigger)
{
    Hero();
    behavior->player = player;
    input.actions[PLAYER_ACTION_FIRE] = true;
    Press();
    StageMessage reload;
    reload.command = g_commandWords.reload_start;
    reload.parameter = 0;
    reload.amount = 1.5f;
    // The start is delivered twice on purpose. The second one must not queue another end, or the
    // weapon would be re-armed twice.
    behavior->OnMessage(hero, reload);
    behavior->OnMessage(hero, reload);
    ASSERT_NE(stage.FindDelayedMessage(hero, g_commandWords.reload_end, 0), nullptr);
    EXPECT_EQ(hero->delayedMessages.Count(), 1) << "one pending end per weapon";

    // The end of the reload is handed over directly instead of waiting for the delayed one. As
    // fire is still held, it sends a new start for weapon 0 without a fresh press.
    hero->messages.Empty();
    StageMessage done;
    done.command = g_commandWords.reload_end;
    done.parameter = 0;
    behavior->OnMessage(hero, done);
    const StageMessage* again = FindMessage(hero, g_commandWords.ranged_attack_start);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parameter, 0);
    done.parameter = 1;
    hero->messages.Empty();
    behavior->OnMessage(hero, done);
    EXPECT_TRUE(hero->messages.Count() == 0) << "the ability was not held";

    // Disabled: firing stops and re-arms.
    StageMessage disable;
    disable.command = g_commandWords.disable;
    behavior->OnMessage(hero, disable);
    EXPECT_FALSE(behavior->fireLatch);
    // The queue was emptied before and the check above found it still empty, so both ends come
    // from the disable message, although just the fire button was held.
    EXPECT_EQ(CountMessages(hero, g_commandWords.ranged_attack_end), 2);
    EXPECT_EQ(Press(), std::vector<uint16_t>{g_commandWords.ranged_attack_start})
        << "held through: fires again";
}

TEST_F(ActorAIPlayerTest, ATriggerHeldThroughTheRideFiresAgainOnceEnabled)
{
    Hero();
    behavior->player = player;
    input.actions[PLAYER_ACTION_FIRE] = true;
    input.actions[PLAYER_ACTION_ABILITY] = true;
    Press();
    StageMessage disable;
    disable.command = g_commandWords.disable;
    // Disabling drops both latches while the buttons stay down, so the next Press() takes them for
    // new presses.
    behavior->OnMessage(hero, disable);
    // While the hero sits in the mech the held trigger latches again, but its start goes nowhere.
    Press();
    ASSERT_TRUE(behavior->fireLatch);

    StageMessage enable;
    // Enabling has to clear the latches again. Left set, they would say that the shots are already
    // running, and the held buttons would do nothing until they were released.
    enable.command = g_commandWords.enable;
    behavior->OnMessage(hero, enable);
    EXPECT_FALSE(behavior->fireLatch);
    EXPECT_FALSE(behavior->abilityLatch);
    std::vector<uint16_t> sent = Press();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), g_commandWords.ranged_attack_start), 2)
        << "the held fire and ability buttons start again on the first frame out";
    EXPECT_TRUE(Press().empty()) << "and only once";
}

TEST_F(ActorAIPlayerTest, UseBelowFourEnergyBoardsTheMech)
{
    Hero();
    // Lets the behaviour find the player that belongs to this actor when it handles the use
    // message.
    rules.playersByActor[hero] = player;
    rules.mech = Spawn("actors/player-test/mech.xml", Vector3{60, 60, 0});
    rules.mechCharge = 40.0f;
    // Stands 20 units from the hero and carries the tag, so it could be used in both halves of the
    // test. Just the energy count decides: 3 boards the mech and 4 uses the object.
    SOActor* usable = Spawn("actors/player-test/monster.xml", Vector3{260, 240, 0});
    usable->tags.Set(TagRegistry::Global().FindOrRegister("USABLE"));
    rules.energyCount = 3;
    StageMessage use;
    use.command = g_commandWords.use;
    behavior->OnMessage(hero, use);
    EXPECT_EQ(behavior->player, player);
    EXPECT_TRUE(player->IsRidingMech());
    EXPECT_EQ(CountMessages(usable, g_commandWords.use), 0);

    // Puts the hero back on foot, so that the last check shows the second use did not board again.
    player->DismountMech();
    rules.energyCount = 4;
    behavior->OnMessage(hero, use);
    EXPECT_EQ(CountMessages(usable, g_commandWords.use), 1);
    EXPECT_FALSE(player->IsRidingMech());
}

TEST_F(ActorAIPlayerTest, AimFromTheStickOrTheFacing)
{
    Hero();
    behavior->player = player;
    hero->properties.aimAngle = kPi / 2.0f;
    behavior->Update(hero, 0.016f);
    EXPECT_NEAR(hero->properties.aimPoint.x, 240.0f, 1e-3f);
    // With the stick idle the aim point lies 100 units from the hero along the aim angle: 240 +
    // 100 in y for pi / 2.
    EXPECT_NEAR(hero->properties.aimPoint.y, 340.0f, 1e-3f) << "default: along the aim angle";

    player->autoAim = true;
    input.aiming = true;
    // The stick vector is brought to length 1 and then scaled to 100 units: (3, 4) becomes (60,
    // 80), so the point is (300, 320). How far the stick is pushed does not change the distance.
    input.aim[0] = 3.0f;
    input.aim[1] = 4.0f;
    behavior->Update(hero, 0.016f);
    EXPECT_NEAR(hero->properties.aimPoint.x, 300.0f, 1e-3f);
    EXPECT_NEAR(hero->properties.aimPoint.y, 320.0f, 1e-3f);
    // Aiming by hand switches automatic aim off, although it was on before this frame.
    EXPECT_FALSE(player->autoAim);
    EXPECT_EQ(input.deadZone, 0.0f);

    // A zero stick vector reported as aiming keeps the facing aim.
    input.aim[0] = input.aim[1] = 0.0f;
    // The remembered direction is zeroed too, so no earlier aim can hide the case. Bringing a zero
    // vector to length 1 would divide by zero and put NaN into the aim point.
    behavior->lastAimDirection[0] = behavior->lastAimDirection[1] = 0.0f;
    behavior->Update(hero, 0.016f);
    EXPECT_FALSE(std::isnan(hero->properties.aimPoint.x));

    // Touch without aiming: a tap asks for automatic aim.
    input.aiming = false;
    input.scheme = PLAYER_SCHEME_TOUCH;
    behavior->Update(hero, 0.016f);
    EXPECT_TRUE(player->autoAim);
    EXPECT_EQ(input.deadZone, 0.8f);
}

TEST(CircularIndicatorTest, NothingBeforeTheFirstUpdate)
{
    CircularIndicator ring;
    PlayerRingArcs back, fill;
    // Without a first Update() there is no value to draw, so the call returns false instead of
    // filling the arcs.
    EXPECT_FALSE(ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1500, 0, &back, &fill));
    ring.Update(0.0f, 10.0f, 0.0f);
    // A maximum of 0 is raised to 0.001, so the share value / maximum never divides by zero.
    EXPECT_EQ(ring.max, 0.001f);
    EXPECT_TRUE(ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1500, 0, &back, &fill));
}

TEST(CircularIndicatorTest, SegmentsGapsAndPulse)
{
    // The maximum sets how many pieces the ring is cut into: 100 gives one piece without a gap,
    // 401 gives two, 1000 gives three, and 5000 still gives three.
    struct Case
    {
        float value, max;
        int segments;
        float gap;
    } cases[] = {
        {1000, 1000, 3, kPi / 32}, {100, 100, 1, 0.0f}, {401, 401, 2, kPi / 32}, {5000, 5000, 3, kPi / 32}};
    for (const Case& c : cases)
    {
        CircularIndicator ring;
        ring.Update(0.0f, c.value, c.max);
        // The shown value follows the real one over time, and no time passes here. Setting it
        // directly makes the ring full at once.
        ring.shownValue = c.value;
        PlayerRingArcs back, fill;
        ASSERT_TRUE(ring.ComputeArcs(5, 6, nullptr, true, -10, 1, 1, 1500, 0, &back, &fill));
        EXPECT_EQ(back.arcs, c.segments) << c.max;
        EXPECT_EQ(back.gap, c.gap) << c.max;
        EXPECT_NEAR(fill.sweep, 2 * kPi, 1e-5f);
        EXPECT_EQ(back.startAngle, kPi / 4);
        EXPECT_EQ(back.radius, 40);
        // Steady at 20 % and above: 0.6 A for the fill and 0.45 A for the background, A = 127.
        EXPECT_EQ(fill.colour >> 24, 76u);
        EXPECT_EQ(back.colour >> 24, 57u);
        EXPECT_EQ(fill.colour & 0xFFFFFF, 0x00FF00u) << "full: green";
    }
}

TEST(CircularIndicatorTest, TheShownValueGlidesInOneSecondAndLowRingsPulse)
{
    CircularIndicator ring;
    ring.Update(0.0f, 100.0f, 100.0f);
    ring.shownValue = 100.0f;
    for (int i = 0; i < 9; ++i)
    {
        ring.Update(0.1f, 0.0f, 100.0f);
    }
    // The glide runs at the full maximum per second, so each step of 0.1 s takes off 10 and nine
    // steps leave 10 of the 100.
    EXPECT_NEAR(ring.shownValue, 10.0f, 1e-3f);
    ring.Update(0.1f, 0.0f, 100.0f);
    EXPECT_EQ(ring.shownValue, 0.0f);
    ring.Update(0.1f, 0.0f, 100.0f);
    EXPECT_EQ(ring.shownValue, 0.0f) << "stops exactly";

    PlayerRingArcs back, fill, under;
    ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1500, 0, &back, &fill, &under);
    // The pulse swings between about 0.267 and 0.6. Its top equals the steady level, so a low ring
    // gets fainter but never brighter than a healthy one.
    float pulse = sinf(10.0f * ring.elapsed) / 6.0f + 0.43333334f;
    EXPECT_EQ(fill.colour >> 24, (uint32_t)floorf(pulse * 127.0f));
    EXPECT_EQ(fill.sweep, 0.0f);
    EXPECT_EQ(fill.colour & 0xFFFFFF, 0xFF0000u) << "empty: red";

    // A shown value above a lowered maximum jumps to the value.
    ring.shownValue = 100.0f;
    // No time passes in this update, so the change from 100 to 20 cannot be a glide.
    ring.Update(0.0f, 20.0f, 50.0f);
    EXPECT_EQ(ring.shownValue, 20.0f);
}

// A nearly empty ring never fades below 0.27 of its alpha and lies on a steady dark band a little wider
// than it, so that its red stays readable on a lit floor; from 20 % up there is no dark band.
TEST(CircularIndicatorTest, ALowRingKeepsItsOpacityOverADarkBand)
{
    struct Case
    {
        float value;
        float elapsed;
        uint32_t fillAlpha;
        uint32_t underAlpha;
    } cases[] = {
        {19.0f, 3.0f * kPi / 20.0f, 33, 127}, // the faintest point of the pulse: 127 x 0.2667
        {19.0f, kPi / 20.0f, 76, 127},        // its brightest, the steady level
        {0.0f, 0.0f, 55, 127},
        {20.0f, 3.0f * kPi / 20.0f, 76, 0},
        {100.0f, 0.0f, 76, 0},
    };
    for (const Case& c : cases)
    {
        CircularIndicator ring;
        ring.Update(0.0f, c.value, 100.0f);
        ring.shownValue = c.value;
        // Set after Update() so that the pulse stands at the chosen phase.
        ring.elapsed = c.elapsed;
        ring.radius = 60.0f;
        PlayerRingArcs back, fill, under;
        ASSERT_TRUE(ring.ComputeArcs(0, 0, nullptr, false, -10, 1, 1, 1500, 0, &back, &fill, &under));
        EXPECT_EQ(fill.colour >> 24, c.fillAlpha) << c.value << " at " << c.elapsed;
        EXPECT_EQ(under.colour, c.underAlpha << 24) << "black, " << c.value;
        // The dark band goes all the way round however little of the ring is filled.
        EXPECT_EQ(under.sweep, 2 * kPi);
        // 4 units past each edge of the band (radius and band width count as diameters).
        EXPECT_EQ(under.radius, 52);
        EXPECT_EQ(under.bandWidth, 36);
        EXPECT_EQ(under.depth, -10.0f);
    }
}

TEST(CircularIndicatorTest, RingsThickenWhenTheCameraPullsBackAndOverridesWin)
{
    CircularIndicator ring;
    ring.Update(0.0f, 50.0f, 100.0f);
    ring.shownValue = 50.0f;
    PlayerRingArcs back, fill;
    ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1500, -1500, &back, &fill);
    EXPECT_EQ(back.bandWidth, 20) << "camera at its distance: k = 1";
    ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1000, -1500, &back, &fill);
    // The factor 1.45 is applied to the band of 20 and the result cut to a whole number, 29.
    EXPECT_EQ(back.bandWidth, (int32_t)(20 * 1.45f));
    ring.ComputeArcs(0, 0, nullptr, false, 0, 1, 1, 1000, -5000, &back, &fill);
    EXPECT_EQ(back.bandWidth, 60) << "capped at three times";
    uint8_t override[3] = {0x10, 0x20, 0x30};
    ring.ComputeArcs(0, 0, override, false, 0, 1, 0.5f, 1500, 0, &back, &fill);
    // The override bytes run from the lowest channel up, so the first byte ends up as blue and the
    // last as red.
    EXPECT_EQ(fill.colour & 0xFFFFFF, 0x302010u);
    // An opacity of 0.5 halves 127 to 63 before the 0.6 is applied: 37.8, cut to 37.
    EXPECT_EQ(fill.colour >> 24, (uint32_t)floorf(63.0f * 0.6f));
}

namespace
{
struct FakeAutoInput
{
    // Differs from the -1 that a reset without a player passes, so a test can tell whether the
    // reset ran at all.
    int index = -2;
    int updates = 0;
    int clears = 0;
};
// Goes up on create and clone and down on destroy, so 0 at the end means every state was given
// back once.
int s_autoInputsAlive = 0;
} // namespace

// These tests build their own brains and actors and do not call Hero(), so the inherited player,
// hero, brain and behavior members stay null.
class PlayerVariantsTest : public ActorAIPlayerTest
{
};

TEST_F(PlayerVariantsTest, AClonesAimTurnsOnlyTowardATargetInSight)
{
    ActorAIPlayerClone clone;
    SOActor* actor = Spawn("actors/player-test/hero.xml", Vector3{100, 100, 0});
    actor->properties.turnSpeed = 3.0f;
    actor->properties.aimAngle = 0.0f;
    SOActor* target = Spawn("actors/player-test/monster.xml", Vector3{100, 300, 0});
    ActorInput input;
    clone.UpdateFacing(actor, &input, 0.1f);
    EXPECT_EQ(actor->properties.aimAngle, 0.0f) << "no target";
    actor->properties.target = ActorHandle(target);
    clone.UpdateFacing(actor, &input, 0.1f);
    EXPECT_EQ(actor->properties.aimAngle, 0.0f) << "target without line of sight";
    clone.has_line_of_sight = true;
    float t = 0.0f;
    // The time limit makes a clone that never turns fail the check below instead of looping for
    // ever.
    while (actor->properties.aimAngle < kPi / 2.0f - 1e-5f && t < 2.0f)
    {
        clone.UpdateFacing(actor, &input, 0.01f);
        t += 0.01f;
    }
    // A quarter turn at 3 radians per second takes 1.571 / 3 = 0.524 s. The tolerance covers the
    // steps of 0.01 s.
    EXPECT_NEAR(t, 0.52f, 0.015f);
    EXPECT_EQ(actor->transform.angles.z, 0.0f) << "the body keeps its angle";

    // A fixed seed makes draws from rand() repeat from run to run. The checks accept any angle in
    // [0, 2 pi), so they do not rely on which one comes up.
    srand(7);
    clone.OnGameStart(actor);
    EXPECT_GE(actor->properties.aimAngle, 0.0f);
    EXPECT_LT(actor->properties.aimAngle, 2.0f * kPi);
    // Game start turns the body to the drawn aim. During play the aim moves alone, as the check
    // before showed.
    EXPECT_NEAR(actor->transform.angles.z, actor->properties.aimAngle, 1e-5f);
}

TEST_F(PlayerVariantsTest, ACoopSlotReseedsItsInputSimulationForItsPlayer)
{
    PlayerAutoInputServices services;
    services.create = [](void*) -> void*
    {
        ++s_autoInputsAlive;
        return new FakeAutoInput();
    };
    services.destroy = [](void* state, void*)
    {
        --s_autoInputsAlive;
        delete (FakeAutoInput*)state;
    };
    // Cloning the brain must copy the state as well. If two brains shared one state, it would be
    // destroyed twice.
    services.clone = [](const void* state, void*) -> void*
    {
        ++s_autoInputsAlive;
        return new FakeAutoInput(*(const FakeAutoInput*)state);
    };
    services.reset = [](void* state, int32_t index, void*) { ((FakeAutoInput*)state)->index = index; };
    services.update = [](void* state, SOActor*, float, void*) { ((FakeAutoInput*)state)->updates++; };
    services.clearPendingPoints = [](void* state, void*) { ((FakeAutoInput*)state)->clears++; };
    Actors_SetPlayerAutoInputServices(&services);
    {
        ActorAIPlayerAutoCoop prototype;
        ActorAI* copy = prototype.Clone();
        ActorAIPlayerAutoCoop* brain = static_cast<ActorAIPlayerAutoCoop*>(copy);
        brain->Reset();
        FakeAutoInput* state = (FakeAutoInput*)brain->autoInput;
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->index, -1) << "before the link: no player";
        SOActor* actor = Spawn("actors/player-test/hero.xml", Vector3{100, 100, 0});
        // Lives on the stack, and the brain keeps to it through the link. The copy is deleted
        // before this player goes out of scope.
        Player coop(3);
        StageMessage link;
        link.command = g_commandWords.initialize_player;
        link.data = &coop;
        brain->OnMessage(actor, link);
        // The link message resets the existing state with the real player index. The state pointer
        // read earlier still shows the change, so the state was not replaced.
        EXPECT_EQ(state->index, 3);
        EXPECT_EQ(brain->playerIndex, 3);
        StageMessage teleport;
        teleport.command = g_commandWords.teleport;
        brain->OnMessage(actor, teleport);
        // After a teleport the points the simulation was heading for no longer fit the new
        // position, so they are dropped.
        EXPECT_EQ(state->clears, 1);
        ActorInput input;
        brain->OnThink(actor, &input, 0.016f, 1.0f);
        EXPECT_EQ(state->updates, 1);
        delete copy;
    }
    EXPECT_EQ(s_autoInputsAlive, 0);
    Actors_SetPlayerAutoInputServices(nullptr);
}

TEST_F(PlayerVariantsTest, FactoryKnowsThePlayerClasses)
{
    const char* names[] = {"Player", "PlayerClone", "PlayerAutoCoop"};
    for (const char* name : names)
    {
        ActorAI* brain = Actors_CreateBrain(name);
        ASSERT_NE(brain, nullptr) << name;
        EXPECT_STREQ(brain->name.CStr(), name);
        // A brain holds the state of one hero, such as its last damage time and its rings, so two
        // actors cannot use the same one.
        EXPECT_FALSE(brain->IsShareable());
        // The factory hands the object to the caller. It was not registered here, so the test
        // deletes it.
        delete brain;
    }
    EXPECT_EQ(Actors_CreateBrain("player"), nullptr) << "names are exact";
    EXPECT_EQ(Actors_CreateBrain(nullptr), nullptr);
    AIBehavior* behavior = Actors_CreateBehavior("Player");
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->flags, 3u);
    EXPECT_FALSE(behavior->IsShareable());
    delete behavior;
}

TEST(PlayerDefaultInputTest, KeyboardMovesPlayerZeroAndPadsBeyondTheirDeadZone)
{
    // Clears any services left installed, so the defaults are what answers below.
    Actors_SetPlayerInputServices(nullptr);
    Actors_InstallDefaultPlayerInput();
    float x, y;
    CV_Core_SetKeyState('W', CV_KEY_DOWN);
    CV_Core_SetKeyState('D', CV_KEY_DOWN);
    PlayerInput_GetMoveDirection(0, &x, &y);
    // Two keys at once give (1, 1), which is scaled to length 1. Without that, diagonal running
    // would be about 1.41 times as fast.
    EXPECT_NEAR(x, sqrtf(0.5f), 1e-6f);
    EXPECT_NEAR(y, sqrtf(0.5f), 1e-6f);
    // Key and axis states are global and outlive the test, so each one is put back after use.
    CV_Core_SetKeyState('W', 0);
    CV_Core_SetKeyState('D', 0);
    PlayerInput_GetMoveDirection(0, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(PlayerInput_GetPlayerScheme(0), PLAYER_SCHEME_KEYBOARD_MOUSE);
    EXPECT_EQ(PlayerInput_GetPlayerScheme(1), PLAYER_SCHEME_GAMEPAD);

    // Player 2 is pad 1: a small deflection is no aim, a full one is clamped to length 1.
    int aimX = CV_InputGamepad(1, CV_INPUT_GAMEPAD_RIGHT_THUMB_X);
    CV_Core_SetAxisValue(aimX, 0.2f);
    EXPECT_FALSE(PlayerInput_GetAimDirection(2, &x, &y));
    CV_Core_SetAxisValue(aimX, 1.0f);
    // Full right and full up have a length of about 1.41 before clamping. The raw axis is negative
    // upwards, so its sign is turned for the stage.
    CV_Core_SetAxisValue(aimX + 1, -1.0f);
    EXPECT_TRUE(PlayerInput_GetAimDirection(2, &x, &y));
    EXPECT_NEAR(sqrtf(x * x + y * y), 1.0f, 1e-5f);
    EXPECT_GT(y, 0.0f) << "stick up aims up the stage";
    CV_Core_SetAxisValue(aimX, 0.0f);
    CV_Core_SetAxisValue(aimX + 1, 0.0f);
    EXPECT_FALSE(PlayerInput_GetAimDirection(0, &x, &y)) << "the keyboard player aims with the mouse";
    // An index without a player or pad answers false rather than reading outside the input tables.
    EXPECT_FALSE(PlayerInput_GetAimDirection(7, &x, &y));

    CV_Core_SetKeyState(' ', CV_KEY_DOWN);
    EXPECT_TRUE(PlayerInput_IsActionPressed(0, PLAYER_ACTION_TELEPORT));
    CV_Core_SetKeyState(' ', 0);
    EXPECT_FALSE(PlayerInput_IsActionPressed(0, PLAYER_ACTION_TELEPORT));
    EXPECT_FALSE(PlayerInput_IsActionPressed(9, PLAYER_ACTION_FIRE));
    Actors_SetPlayerInputServices(nullptr);
}

TEST(CircularIndicatorTest, TheDefaultBandGoesThroughTheRingRenderer)
{
    struct Seen
    {
        int quads = 0;
        cv_quad_t first;
    } seen;
    RingRenderer_SetQuadSink(
        [](cv_bitmap_t*, const cv_quad_t* quad, void* user)
        {
            Seen* s = (Seen*)user;
            if (s->quads++ == 0)
            {
                s->first = *quad;
            }
        },
        &seen);
    PlayerRingArcs arcs;
    // Any pointer that is not null will do here, because the sink ignores the bitmap.
    arcs.bitmap = reinterpret_cast<cv_bitmap_t*>(0x40);
    arcs.radius = 40;
    arcs.bandWidth = 20;
    arcs.arcs = 1;
    arcs.centreX = 100;
    arcs.sweep = 2 * kPi;
    arcs.colour = 0x80112233u;
    // One piece over the whole circle: a full band, half of 0.2 rad segments and its mirror.
    EXPECT_EQ(PlayerRing_DrawDefault(arcs), 32);
    // From the centre at 100 the outer edge is (40 + 20) / 2 = 30 away and the inner edge 40 / 2 =
    // 20 away.
    EXPECT_NEAR(seen.first.v[0].x, 130.0f, 1e-3f) << "outer edge at half of diameter plus band";
    EXPECT_NEAR(seen.first.v[2].x, 120.0f, 1e-3f) << "inner edge at half the diameter";
    EXPECT_EQ(seen.first.v[3].color, 0x80112233u);
    arcs.arcs = 3;
    arcs.gap = kPi / 32;
    EXPECT_GT(PlayerRing_DrawDefault(arcs), 0);
    arcs.bitmap = nullptr;
    EXPECT_EQ(PlayerRing_DrawDefault(arcs), 0) << "no band bitmap, no ring";
    // The sink holds the address of the local seen, so it has to be taken out before the function
    // returns.
    RingRenderer_SetQuadSink(nullptr, nullptr);
}

TEST_F(ActorAIPlayerTest, AShieldTakesHitsFirstAndItsRingShowsWhatIsLeft)
{
    Hero();
    // The damage rules' shield: "shield_left" absorbs what it can.
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    hooks.modifyIncomingDamage = [](ActorDamage* damage, void*)
    {
        SOActor* target = damage->target.Get<SOActor>();
        KeyValueStore* custom = target != nullptr ? target->properties.customKeyValues : nullptr;
        float shield = custom != nullptr ? custom->GetFloat("shield_left", 0.0f) : 0.0f;
        // Takes the smaller of shield and hit, so the shield never goes below 0. With 30 left and
        // a hit of 50, 30 are absorbed and 20 reach the hit points: 100 - 20 = 80.
        float absorbed = shield < damage->amount ? shield : damage->amount;
        custom->SetFloat("shield_left", shield - absorbed);
        damage->amount -= absorbed;
    };
    Actors_SetRulesHooks(&hooks);
    ASSERT_NE(hero->properties.customKeyValues, nullptr);
    hero->properties.customKeyValues->SetFloat("shield_left", 30.0f);
    // Static because the lookup below is a plain function pointer, and a lambda without captures
    // can still reach static locals. They outlive the test, so the perks are reset before use.
    static ActorPerks perks;
    static PerkDefinition shield;
    KeyValueStore modifiers;
    modifiers.SetFloat("shield_max", 40.0f);
    shield.InitFromKeyValues("shield", &modifiers);
    perks.Reset();
    perks.AddPerk(&shield);
    // Run after the perk is added, so that the shield capacity of 40 counts in the totals the
    // brain reads.
    perks.Recompute();
    Actors_SetPerksLookup([](SOActor*) { return &perks; });

    stage.DealDamage(nullptr, hero, DAMAGE_TYPE_MELEE, 50.0f);
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 80.0f) << "30 of 50 went into the shield";
    EXPECT_FLOAT_EQ(hero->properties.customKeyValues->GetFloat("shield_left", -1.0f), 0.0f);
    // Refills part of the shield so that the ring has to show what is left, 10 of 40, and not just
    // the capacity.
    hero->properties.customKeyValues->SetFloat("shield_left", 10.0f);
    ActorInput input;
    brain->OnThink(hero, &input, 0.1f, 1.0f);
    EXPECT_TRUE(brain->shieldRing.visible);
    EXPECT_EQ(brain->shieldRing.value, 10.0f);
    EXPECT_EQ(brain->shieldRing.max, 40.0f) << "capacity = multiplier - 1";
    Actors_SetPerksLookup(nullptr);
}

TEST_F(ActorAIPlayerTest, ALethalHitUnderThePlayerBrainReportsThePlayersDeath)
{
    Hero(1);
    // Takes the full damage path of the stage, unlike the tests that call the brain directly, so
    // it covers the whole chain from the hit to the report.
    stage.DealDamage(nullptr, hero, DAMAGE_TYPE_PROJECTILE, 500.0f);
    EXPECT_TRUE(hero->IsDying());
    int deaths = 0;
    // Looks for the one command instead of checking the size of the list, so other stage messages
    // do not disturb the test. Exactly one report must come, carrying the player's index.
    for (const StageMessage& message : listener.messages)
    {
        if (message.command == g_commandWords.player_died)
        {
            ++deaths;
            EXPECT_EQ(message.parameter, 1);
        }
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(ActorAIPlayerTest, TakeOffChargesTheMechAndPutsThePlayerInIt)
{
    Hero();
    rules.mech = Spawn("actors/player-test/mech.xml", Vector3{60, 60, 0});
    rules.mech->SetFlags(rules.mech->GetFlags() & ~ACTOR_FLAG_SOLID);
    rules.mechCharge = 0.0f;
    // Stands for a flash still running from a hit on foot. Boarding must reset it to 0.
    brain->lastDamageTime = 500;
    StageMessage takeOff;
    takeOff.command = g_commandWords.mech_take_off;
    // The refused take-off goes first, while the charge is 0, so a refill made by mistake would
    // show.
    rules.mechDisabled = true;
    brain->OnMessage(hero, takeOff);
    EXPECT_EQ(rules.mechCharge, 0.0f) << "no mech on this level";

    rules.mechDisabled = false;
    brain->OnMessage(hero, takeOff);
    // The charge is filled up before the player sits in the mech, starting here from an empty one.
    EXPECT_EQ(rules.mechCharge, rules.mechCapacity);
    ASSERT_TRUE(player->IsRidingMech());
    EXPECT_TRUE(rules.music.empty()) << "no music change";
    EXPECT_EQ(brain->lastDamageTime, 0);
    EXPECT_NEAR(rules.mech->transform.GetAngle(), kPi / 2.0f, 1e-5f);
    EXPECT_EQ(CountMessages(rules.mech, g_commandWords.disable), 1);
}
