// Target choice and pursuit: monsters spread over the players, keep dead targets for a frame, follow a
// nearby clone and report their line of sight only on changes; the players' side scores monsters by
// distance and aim; chasing gives up on targets it must not chase, stops short, re-plans after a teleport
// and with its reaction delay, walks its starting path; flanking changes sides and fades with distance.
#include <gtest/gtest.h>

#include <cmath>

#include "../BrainTestSupport.h"
#include "actors/behaviors/AIBehaviorChaseTarget.h"
#include "actors/behaviors/AIBehaviorSeekTarget.h"
#include "actors/types/ActorFlags.h"
#include "cv/KeyValuePath.h"

using namespace braintest;

class SeekAndChaseTest : public BrainFixture
{
  protected:
    // The line-of-sight words queued on the actor, in order.
    std::vector<bool> SightWords(SOActor* actor)
    {
        std::vector<bool> words;
        for (const StageMessage& m : actor->messages)
        {
            if (m.command == g_commandWords.line_of_sight_to_target)
            {
                words.push_back(m.flag);
            }
        }
        return words;
    }
    void AdvanceTo(uint32_t ms)
    {
        while (stage.GetTime() < ms)
        {
            stage.AdvanceClock(0.001f);
        }
    }
};

TEST_F(SeekAndChaseTest, MonstersSpreadOverThePlayers)
{
    struct Case
    {
        uint32_t serial;
        float phase;
        int players;
        int start;
    } cases[] = {{7, 0.9f, 1, 0}, {4, 0.0f, 2, 0},  {5, 0.0f, 2, 1},          {6, 0.0f, 2, 0},
                 {5, 0.5f, 2, 0}, {5, 0.99f, 3, 1}, {0xffffffffu, 0.0f, 2, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(AIBehaviorSeekEnemies::ComputeStartPlayer(c.serial, c.phase, c.players), c.start)
            << c.serial << " " << c.phase << " " << c.players;
    }

    SOActor* first = Hero(60, 60);
    SOActor* second = Hero(420, 420);
    SOActor* monster = Monster(240, 240);
    AIBehaviorSeekEnemies seek;
    seek.Reset();
    monster->randomPhase = 0.0f;
    seek.Update(monster, 0.0f);
    SOActor* expected = monster->GetSerial() % 2 == 0 ? first : second;
    EXPECT_EQ(Actors_GetTarget(monster), expected);
    // A dead start player is passed over for a living one.
    expected->properties.hitPoints = 0.0f;
    seek.Update(monster, 0.0f);
    EXPECT_EQ(Actors_GetTarget(monster), expected == first ? second : first);
}

TEST_F(SeekAndChaseTest, WithEveryPlayerDeadTheStartPlayerIsStillTaken)
{
    SOActor* hero = Hero(60, 60);
    SOActor* monster = Monster(240, 240);
    hero->properties.hitPoints = 0.0f;
    AIBehaviorSeekEnemies seek;
    seek.Reset();
    seek.Update(monster, 0.0f);
    EXPECT_EQ(monster->properties.target.Get<SOActor>(), hero) << "a dead target for this frame";
    EXPECT_EQ(Actors_GetTarget(monster), nullptr);

    // While a starting path is walked nothing changes.
    SOActor* monster2 = Monster(300, 300);
    monster2->keyValues.SetInteger("starting_path", 1);
    seek.Update(monster2, 0.0f);
    EXPECT_EQ(monster2->properties.target.Get<SOActor>(), nullptr);
}

TEST_F(SeekAndChaseTest, ANearbyCloneDrawsTheMonsterAndSightIsReportedOnChanges)
{
    SOActor* hero = Hero(100, 100);
    SOActor* monster = Monster(300, 100);
    AIBehaviorSeekEnemies seek;
    seek.Reset();
    AdvanceTo(1000);
    seek.Update(monster, 0.0f);
    EXPECT_EQ(Actors_GetTarget(monster), hero);
    EXPECT_EQ(SightWords(monster), std::vector<bool>{true}) << "the first test reports a seen target";
    monster->messages.Empty();
    AdvanceTo(3000);
    seek.Update(monster, 0.0f);
    EXPECT_TRUE(SightWords(monster).empty()) << "no change, no word";

    // A wall between them: the sight is lost.
    SOActor* wall = Wall(200, 100);
    AdvanceTo(5000);
    seek.Update(monster, 0.0f);
    EXPECT_EQ(SightWords(monster), std::vector<bool>{false});
    stage.DeleteStageObject(wall);

    // A clone within 100 (edge to edge) takes the monster at the next check.
    SOActor* clone = Make("actors/ai/hero.xml", 360, 100);
    clone->tags.Set(Actors_TagIndex("PLAYER_CLONE"));
    AdvanceTo(7000);
    seek.Update(monster, 0.0f);
    EXPECT_EQ(Actors_GetTarget(monster), clone);
}

TEST_F(SeekAndChaseTest, ThePlayersSideScoresMonstersByDistanceAndAim)
{
    SOActor* hero = Hero(100, 100);
    hero->properties.aimAngle = 0.0f; // aiming along +x
    SOActor* ahead = Monster(300, 100);
    SOActor* aside = Monster(100, 250);
    SOActor* dead = Monster(150, 100);
    dead->properties.hitPoints = 0.0f;
    SOActor* ally = Make("actors/ai/hero.xml", 120, 100);
    ally->tags = StageObjectTags();
    SOActor* stone = Monster(140, 100);
    stone->SetFlags(stone->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
    (void)ally;
    EXPECT_NEAR(AIBehaviorSeekMonsters::ScoreTarget(hero, ahead), 200.0f, 1e-3f);
    float angle = 3.14159265f / 2.0f;
    EXPECT_NEAR(AIBehaviorSeekMonsters::ScoreTarget(hero, aside), 150.0f * (1.0f + angle * angle / 4.0f),
                0.1f);

    AIBehaviorSeekMonsters seek;
    seek.DeclareParameters();
    seek.Reset();
    seek.Update(hero, 0.0f);
    EXPECT_EQ(Actors_GetTarget(hero), ahead) << "the aim outweighs the distance; the dead, the "
                                                "indestructible and friends are no candidates";

    // A score beyond the radius drops the target; "seek_target" finding nothing clears it.
    seek.radius = 100.0f;
    seek.Update(hero, 0.0f);
    EXPECT_EQ(Actors_GetTarget(hero), nullptr);
    seek.radius = 500.0f;
    seek.Update(hero, 0.0f);
    ASSERT_EQ(Actors_GetTarget(hero), ahead);
    stage.DeleteStageObject(ahead);
    stage.DeleteStageObject(aside);
    seek.OnMessage(hero, Word(g_commandWords.seek_target, true));
    EXPECT_EQ(hero->properties.target.Get<SOActor>(), nullptr);
}

TEST_F(SeekAndChaseTest, ChasingGivesUpOnTargetsItMustNotChase)
{
    SOActor* hero = Hero(400, 240);
    SOActor* monster = Monster(100, 240);
    Stage_RebuildPathfinding(&stage);
    AIBehaviorChaseTarget chase;
    chase.DeclareParameters();
    chase.Reset();
    chase.OnGameStart(monster);
    EXPECT_EQ(V3Length(chase.GetSteering(monster)), 0.0f) << "no target";

    Actors_SetTarget(monster, hero);
    Vector3 s = chase.GetSteering(monster);
    EXPECT_GT(s.x, 0.5f) << "toward the player";

    hero->properties.hitPoints = 0.0f;
    EXPECT_EQ(V3Length(chase.GetSteering(monster)), 0.0f) << "a dead target";
    hero->properties.hitPoints = 100.0f;

    SOActor* stranger = Make("actors/ai/hero.xml", 400, 400);
    Actors_SetTarget(monster, stranger);
    EXPECT_EQ(V3Length(chase.GetSteering(monster)), 0.0f) << "tagged PLAYER but nobody's actor";

    // A clone is run at directly, unnormalised, until it is within 60.
    stranger->tags.Set(Actors_TagIndex("PLAYER_CLONE"));
    s = chase.GetSteering(monster);
    EXPECT_NEAR(s.x, 300.0f, 1e-3f);
    EXPECT_NEAR(s.y, 160.0f, 1e-3f);
    stage.SetObjectPosition(stranger, Vector3{140, 240, 0});
    EXPECT_EQ(V3Length(chase.GetSteering(monster)), 0.0f);
}

TEST_F(SeekAndChaseTest, ChasingStopsShortOfASeenTargetAndReplansAfterATeleport)
{
    SOActor* hero = Hero(300, 240);
    SOActor* monster = Monster(100, 240);
    Stage_RebuildPathfinding(&stage);
    AIBehaviorChaseTarget chase;
    chase.DeclareParameters();
    chase.parameters.SetFloat("preferred_minimum_distance", 200.0f);
    chase.Reset();
    chase.OnGameStart(monster);
    EXPECT_EQ(chase.preferred_minimum_distance, 200.0f);
    Actors_SetTarget(monster, hero);
    AdvanceTo(1000);
    EXPECT_GT(V3Length(chase.GetSteering(monster)), 0.5f) << "without sight it keeps following its path";
    chase.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, true));
    EXPECT_EQ(V3Length(chase.GetSteering(monster)), 0.0f) << "seen and closer than 200 edge to edge";
    chase.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, false));
    EXPECT_EQ(chase.direct_steering[0], 0.0f);

    // Re-planning: never within 250 ms, and with a path only after the reaction delay.
    chase.path.Empty();
    chase.next_path_time = 1000;
    chase.reaction_time = 1000;
    EXPECT_FALSE(chase.IsReplanDue(1250, 0.0f, 0.0f));
    EXPECT_TRUE(chase.IsReplanDue(1251, 0.0f, 0.0f)) << "an empty path";
    chase.path.Add(Vector2{0, 0});
    EXPECT_FALSE(chase.IsReplanDue(1900, 0.0f, 0.0f));
    EXPECT_FALSE(chase.IsReplanDue(2000, 0.0f, 0.0f));
    EXPECT_TRUE(chase.IsReplanDue(2001, 0.0f, 0.0f));
    EXPECT_FALSE(chase.IsReplanDue(2001, 2000.0f, 1.0f)) << "far targets wait up to 250 ms more";

    // A jump of more than 60 units drops the path and plans at once.
    chase.path.Empty();
    chase.path.Add(Vector2{1, 1});
    chase.next_path_time = (int32_t)stage.GetTime();
    chase.last_target_position = hero->transform.worldPosition;
    stage.SetObjectPosition(hero, Vector3{300, 400, 0});
    chase.GetSteering(monster);
    ASSERT_GT(chase.path.Count(), 0);
    EXPECT_NE(chase.path[0].x, 1.0f) << "a fresh path";
    EXPECT_EQ(chase.last_target_position.y, 400.0f);
}

TEST_F(SeekAndChaseTest, AStartingPathIsWalkedWithItsSpeedUp)
{
    SOActor* hero = Hero(400, 400);
    SOActor* monster = Monster(100, 100);
    ASSERT_NE(monster->keyValues.Add("starting_path", 11, "130,100,0"), nullptr);
    AIBehaviorChaseTarget chase;
    chase.DeclareParameters();
    chase.Reset();
    chase.OnGameStart(monster);
    ASSERT_EQ(chase.starting_path.Count(), 1);
    EXPECT_EQ(rules.addedPerks, std::vector<std::string>{"STARTING_PATH_SPEEDUP"});
    ASSERT_EQ(monster->GetNumberOfQueuedMessages(), 1);
    EXPECT_EQ(monster->messages[0].command, g_commandWords.add_perk_upgrade);
    EXPECT_STREQ(monster->messages[0].text.CStr(), "STARTING_PATH_SPEEDUP");
    EXPECT_TRUE(monster->messages[0].flag);
    Actors_SetTarget(monster, hero);
    monster->messages.Empty();
    // Within 60 of its only point: the path ends, the perk goes and the key value with it.
    Vector3 s = chase.GetSteering(monster);
    EXPECT_EQ(V3Length(s), 0.0f);
    EXPECT_EQ(chase.starting_path.Count(), 0);
    ASSERT_EQ(monster->GetNumberOfQueuedMessages(), 1);
    EXPECT_EQ(monster->messages[0].command, g_commandWords.remove_perk_upgrade);
    EXPECT_EQ(monster->keyValues.GetKeyValue("starting_path"), nullptr);
}

TEST_F(SeekAndChaseTest, FlankingCirclesASeenTargetAndChangesSides)
{
    SOActor* hero = Hero(300, 100);
    SOActor* monster = Monster(100, 100);
    AIBehaviorFlanking flank;
    flank.Reset();
    Actors_SetTarget(monster, hero);
    EXPECT_EQ(V3Length(flank.GetSteering(monster)), 0.0f) << "no sight";
    flank.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, true));
    flank.side = 1.0f;
    Vector3 s = flank.GetSteering(monster);
    EXPECT_NEAR(s.y, 0.8f, 0.01f) << "nearly perpendicular, weight 1 - 0.001 x 200";
    EXPECT_LT(fabsf(s.x), 0.01f);
    flank.side = -1.0f;
    EXPECT_NEAR(flank.GetSteering(monster).y, -0.8f, 0.01f);
    // The target running against the flanking side stops it.
    hero->velocity = Vector3{0, 100, 0};
    EXPECT_EQ(V3Length(flank.GetSteering(monster)), 0.0f);
    hero->velocity = Vector3();
    stage.SetObjectPosition(hero, Vector3{1100, 100, 0});
    EXPECT_EQ(V3Length(flank.GetSteering(monster)), 0.0f) << "1000 away";

    // Phases: the side flips when the timer passes minus the phase length.
    flank.side = 1.0f;
    flank.phase_timer = 0.0f;
    flank.phase_length = 1.0f;
    flank.Update(monster, 0.9f);
    EXPECT_EQ(flank.side, 1.0f);
    flank.Update(monster, 0.2f);
    EXPECT_LT(flank.side, 0.0f);
    EXPECT_GE(flank.side, -1.0f);
    EXPECT_GE(flank.phase_timer, 3.0f);
    EXPECT_LE(flank.phase_timer, 5.0f);
    EXPECT_GE(flank.phase_length, 1.0f);
    EXPECT_LE(flank.phase_length, 3.0f);
    // Losing sight restarts the countdown.
    flank.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, false));
    EXPECT_EQ(flank.phase_timer, 0.0f);
}
