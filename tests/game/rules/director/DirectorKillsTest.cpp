// Kills: the living-enemy counts, kills per player and monster type with their experience, kill levels,
// the kill streak's timing and rewards, the boss's end of the level's monsters, crystals that break into
// crabs, the death animation tag and the survival score with its detail record.
#include <cstring>

#include "../RulesStageSupport.h"
#include "actors/types/ActorFlags.h"
#include "rules/modes/WavesMode.h"
#include "actors/collision/ActorRulesHooks.h"
#include "world/StageUpdate.h"

using namespace rulestest;

namespace
{
class DirectorKillsTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // Set after the base SetUp, which replaces the level parameters with default ones.
        Director().GetLevelParameters().difficulty = 2;
        DirectorServices& s = Director().Services();
        // Accepts the centre as a free spot every time, so a reward never fails for want of room.
        // One test sets this service to null to get the opposite case.
        s.FindSpawnPositionInRadius = [](Stage*, Vector3* position, const Vector3& centre, float, float)
        {
            *position = centre;
            return true;
        };
        // A supply drop asks the loot list; the test's list offers nothing.
        s.ChooseLootDrop = [](bool allowed, bool, ActorType*) -> ActorType*
        {
            // The first flag decides the entry: "supplies weapon" when it is set, plain "supplies"
            // when not. The null returned means no drop is chosen, so the log is the evidence of
            // the request.
            Events().push_back(std::string("supplies") + (allowed ? " weapon" : ""));
            return nullptr;
        };
        s.DropPerkPickup = [](Stage*, const Vector3&) { Events().push_back("perk"); };
        s.MissionsMultikill = [](int level) { Events().push_back("multikill " + std::to_string(level)); };
        // An entry is the text, the kind and the whole seconds, so "Multi Kill! 2 4" is kind 2
        // shown for 4 seconds. The cast drops fractions.
        Director().HudHooks().ShowMessage = [](const char* text, int kind, const Color&, float seconds) {
            Events().push_back(std::string(text) + " " + std::to_string(kind) + " " +
                               std::to_string((int)seconds));
        };
    }

    // Players take their index from the order of the calls: the first is playerStats[0], the
    // second playerStats[1].
    Player* AddPlayerWithActor(float x)
    {
        Player* player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        player->SetActor(AddActor("actors/rules/hero.xml", x, 100.0f));
        return player;
    }

    // The listener's kill of an enemy, credited to the actor when given.
    void Kill(SOActor* enemy, SOActor* killer = nullptr)
    {
        // Writes the same key that OnDamageDealt fills in, which the director reads to find the
        // player to credit. Without a killer the key is left as it is, so an earlier credited hit
        // still counts. Hit points are not touched here; the director is merely told of the death.
        if (killer != nullptr)
        {
            enemy->keyValues.SetInteger("last_damage_dealer_serial", (int32_t)killer->GetSerial());
        }
        Director().OnActorKilled(enemy);
    }

    // Streak kills each the given milliseconds after the last.
    void StreakKills(SOActor* victim, int n, float gapSeconds)
    {
        for (int i = 0; i < n; ++i)
        {
            // The gap is in seconds, so 0.25f means 250 ms. The clock moves first, then Update
            // gets its chance to end an expired chain, and only then does the kill count. With
            // OnKill before Update, a late kill would join the old chain. The victim can be the
            // same actor each time, as the streak counts calls.
            AdvanceClock(gapSeconds);
            Director().GetKillStreak().Update();
            Director().GetKillStreak().OnKill(victim);
        }
    }
};
} // namespace

// Follows the living counts up through OnActorGameStart and down through OnActorKilled. A shooter
// is in both counts: the imp and the shooter make two living enemies, one of them a shooter.
TEST_F(DirectorKillsTest, EnemiesAreCountedAtGameStartAndAtDeath)
{
    SOActor* imp = AddEnemy("actors/rules/imp.xml", 300.0f, 300.0f);
    SOActor* shooter = AddEnemy("actors/rules/shooter.xml", 400.0f, 300.0f);
    AddEnemy("actors/rules/crystal.xml", 500.0f, 300.0f);
    AddEnemy("actors/rules/hero.xml", 600.0f, 300.0f);
    LevelState& state = Director().GetLevelState();
    EXPECT_EQ(state.livingEnemies, 2) << "crystals and players are not enemies";
    EXPECT_EQ(state.livingShooters, 1);
    Kill(shooter);
    Kill(imp);
    EXPECT_EQ(state.livingEnemies, 0);
    EXPECT_EQ(state.livingShooters, 0);
    EXPECT_EQ(state.enemiesKilled, 2);
    // A death the director never counted as living leaves the count at zero.
    Kill(AddActor("actors/rules/imp.xml", 300.0f, 300.0f));
    // The last imp came from AddActor, so it was never added to the living count. The count holds
    // at 0 instead of going to -1, while the total of kills still rises from 2 to 3.
    EXPECT_EQ(state.livingEnemies, 0);
    EXPECT_EQ(state.enemiesKilled, 3);
}

// Separates three results of a kill: the credit of a player, the tally of the monster type and the
// experience of the game. Each can occur without the others, depending on the killer and on the
// victim's type.
TEST_F(DirectorKillsTest, KillsCountPerPlayerAndMonsterType)
{
    AddPlayerWithActor(100.0f);
    Player* second = AddPlayerWithActor(200.0f);
    // A type needs a row in the tally for its kills to give experience. The rows are added by
    // hand, imp at index 0 and ogre at index 1, and the checks below use those positions.
    MonsterKillTally imp;
    imp.monsterType = "imp";
    Director().GetMonsterKillTally().Add(imp);
    MonsterKillTally ogre;
    ogre.monsterType = "ogre";
    Director().GetMonsterKillTally().Add(ogre);

    Kill(AddEnemy("actors/rules/imp.xml", 300.0f, 300.0f), second->GetActor());
    Kill(AddEnemy("actors/rules/ogre.xml", 300.0f, 300.0f), second->GetActor());
    // This imp has no killer, so it raises the tally and the experience of the game but no
    // player's numbers.
    Kill(AddEnemy("actors/rules/imp.xml", 300.0f, 300.0f));
    LevelState& state = Director().GetLevelState();
    EXPECT_EQ(state.playerStats[0].kills, 0);
    EXPECT_EQ(state.playerStats[1].kills, 2);
    // An imp gives 50 and the ogre 200, so the second player has 250. The uncredited imp adds
    // another 50 to the game's total, which makes 300.
    EXPECT_EQ(state.playerStats[1].experienceEarned, 250);
    EXPECT_FLOAT_EQ(Director().GetExperience(), 300.0f) << "every kill gives the game its experience";
    EXPECT_EQ(Director().GetMonsterKillTally()[0].killsThisLevel, 2);
    EXPECT_EQ(Director().GetMonsterKillTally()[1].killsThisLevel, 1);

    // Not in the encyclopedia: counted, but no experience and no player kill.
    Kill(AddEnemy("actors/rules/shooter.xml", 300.0f, 300.0f), second->GetActor());
    // The shooter has no tally row, so the credit is dropped although a killer was given.
    EXPECT_EQ(state.playerStats[1].kills, 2);
    EXPECT_FLOAT_EQ(Director().GetExperience(), 300.0f);
    // A statue counts for its player but gives nothing.
    Kill(AddEnemy("actors/rules/statue.xml", 300.0f, 300.0f), second->GetActor());
    EXPECT_EQ(state.statuesKilled, 1);
    EXPECT_EQ(state.playerStats[1].kills, 3);
    EXPECT_EQ(state.playerStats[1].experienceEarned, 250);
    EXPECT_FLOAT_EQ(Director().GetExperience(), 300.0f);
}

// Level n needs base x n x n kills, so the level is the whole part of the square root of kills /
// base. The imp's base is 100: 399 kills give level 1 and 400 give level 2. The ogre's base is 25,
// so 100 kills already give level 2. Names without a base of their own use 100. A negative count
// gives -1.
TEST_F(DirectorKillsTest, KillLevelsFollowTheSquareOfTheLevel)
{
    struct Case
    {
        const char* type;
        int kills;
        int level;
    } cases[] = {
        {"imp", 99, 0},  {"imp", 100, 1},  {"imp", 399, 1},           {"imp", 400, 2},   {"imp", 900, 3},
        {"imp", 0, 0},   {"imp", -1, -1},  {"ghost", 100, 1},         {"nobody", 99, 0}, {"ogre", 24, 0},
        {"ogre", 25, 1}, {"ogre", 100, 2}, {"imp", 2000000000, 4472},
    };
    // The largest case guards against overflow: 2000000000 / 100 is 20000000, whose root is just
    // above 4472. Level 4473 would need 2000772900 kills.
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameDirector::GetKillLevelForCount(c.type, c.kills), c.level) << c.type << " " << c.kills;
    }
    // The inverse direction: 100 x 3 x 3 is 900 for the imp, and 25 x 2 x 2 is 100 for the ogre.
    EXPECT_EQ(GameDirector::GetKillLevelRequirement("imp", 3), 900);
    EXPECT_EQ(GameDirector::GetKillLevelRequirement("ghost", 3), 900) << "no base: 100";
    EXPECT_EQ(GameDirector::GetKillLevelRequirement("ogre", 2), 100);
    EXPECT_EQ(GameDirector::GetKillLevel("imp"), 0) << "no profile";
    EXPECT_EQ(GameDirector::GetKillCount("imp"), 0);
}

// Reset(300) sets the chain window in milliseconds. Kills 250 ms apart stay inside it, so 29 of
// them build the count without any reward and the thirtieth triggers it.
TEST_F(DirectorKillsTest, AStreakRewardsThirtyQuickKills)
{
    Director().GetKillStreak().Reset(300);
    SOActor* victim = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    StreakKills(victim, 29, 0.25f);
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 29);
    EXPECT_TRUE(Events().empty());
    StreakKills(victim, 1, 0.25f);
    // The order is part of the check: first the supply drop, then the mission count, then the
    // message.
    std::vector<std::string> expected = {"supplies weapon", "multikill 1", "Multi Kill! 2 4"};
    EXPECT_EQ(Events(), expected);

    // One gap of 301 ms ends the chain.
    AdvanceClock(0.301f);
    Director().GetKillStreak().Update();
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 0);
    // A count of 0 or 1 never times out.
    StreakKills(victim, 1, 0.0f);
    AdvanceClock(5.0f);
    Director().GetKillStreak().Update();
    // A single kill is not yet a chain, so five idle seconds leave it standing and the next kill
    // makes two.
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 1);
    StreakKills(victim, 1, 0.0f);
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 2);
    // The limit is exclusive. The gap of 301 ms above cleared the count, while one of 300 ms keeps
    // both kills.
    AdvanceClock(0.3f);
    Director().GetKillStreak().Update();
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 2) << "exactly the window still chains";
}

// Runs the same 120 kills in both kinds of level. The campaign goes through four tiers, supplies
// for the first two and perks for the last two. Survival has just the first two and then starts
// again.
TEST_F(DirectorKillsTest, CampaignStreaksGoOnToOneHundredTwentyAndSurvivalRestartsAtSixty)
{
    SOActor* victim = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    Director().GetKillStreak().Reset(300);
    StreakKills(victim, 120, 0.1f);
    std::vector<std::string> expected = {"supplies weapon",
                                         "multikill 1",
                                         "Multi Kill! 2 4",
                                         "supplies weapon",
                                         "multikill 2",
                                         "Mega Kill! 2 4",
                                         "perk",
                                         "multikill 3",
                                         "Ultra Kill! 3 4",
                                         "perk",
                                         "multikill 4",
                                         "Monster Kill! 3 4"};
    EXPECT_EQ(Events(), expected);
    // The last tier sets the count back to 0, so the next kill begins a new streak. The survival
    // part below relies on this and does no Reset of its own.
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 0);

    Events().clear();
    Director().GetLevelParameters().survival = true;
    StreakKills(victim, 120, 0.1f);
    EXPECT_EQ(EventCount("Ultra Kill! 3 4"), 0);
    // Two full rounds of sixty fit into 120 kills, so the second tier comes twice and the count
    // ends at 0 again.
    EXPECT_EQ(EventCount("Mega Kill! 2 4"), 2);
    EXPECT_EQ(Director().GetKillStreak().GetCount(), 0);

    // Without a free spot the message still comes, without the reward.
    Events().clear();
    // The supply drop needs a position and is left out without the service. The mission count and
    // the message do not depend on it. The count was 0, so these 30 kills reach the first tier
    // exactly.
    Director().Services().FindSpawnPositionInRadius = nullptr;
    StreakKills(victim, 30, 0.1f);
    expected = {"multikill 1", "Multi Kill! 2 4"};
    EXPECT_EQ(Events(), expected);
}

// One boss death has several effects: no waves remain, the spawn quota stops, the living monsters
// die, the streak stands still and enemies created later receive a self-destruct message. The hero
// must come through all of it.
TEST_F(DirectorKillsTest, ABossDeathEndsTheLevelsMonsters)
{
    // Installs the real factory, since the boss rule needs an actual game mode to work with.
    Director().Services().CreateGameMode = Rules_CreateGameMode;
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().CreateGameMode(&stage);
    WavesMode* mode = dynamic_cast<WavesMode*>(Director().GetGameMode());
    // An assertion rather than an expectation, because the mode is used through this pointer
    // below.
    ASSERT_NE(mode, nullptr);
    SOActor* spawner = AddActor("actors/rules/rock.xml", 100.0f, 100.0f);
    Director().GetSpawnQuota().RegisterSpawner(spawner);
    SOActor* boss = AddEnemy("actors/rules/boss.xml", 600.0f, 600.0f);
    SOActor* near = AddEnemy("actors/rules/imp.xml", 650.0f, 600.0f);
    // The near imp stands 50 units from the boss and this one about 778, so an effect limited to
    // the boss's surroundings would miss it.
    SOActor* far = AddEnemy("actors/rules/imp.xml", 1150.0f, 1150.0f);
    SOActor* hero = AddActor("actors/rules/hero.xml", 700.0f, 600.0f);
    // The mode has to know which actor is its boss; otherwise the death below would count as that
    // of an ordinary enemy.
    mode->SetBossActor(boss);
    Director().GetKillStreak().Reset(300);
    int streak = Director().GetKillStreak().GetCount();

    // Kill just notifies the director, so the boss is given zero hit points by hand first.
    boss->properties.hitPoints = 0.0f;
    Kill(boss);
    EXPECT_EQ(mode->GetNumberOfWaves(), 0);
    EXPECT_TRUE(Director().GetSpawnQuota().IsStopped());
    EXPECT_TRUE(near->IsDying());
    EXPECT_TRUE(far->IsDying()) << "the whole stage";
    EXPECT_FALSE(hero->IsDying());
    EXPECT_EQ(Director().GetKillStreak().GetCount(), streak) << "no streak once the boss is dead";

    // The command id lives in a global table. A value chosen here makes the queued message
    // recognisable, and the table is put back at the end of the test.
    g_commandWordIds.ids[CW_SELF_DESTRUCT] = 31;
    SOActor* late = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    // The actor may already hold messages from its creation, so the check is for growth from this
    // number.
    int before = late->GetNumberOfQueuedMessages();
    Director().OnActorCreated(late);
    // Must hold before the next check, which reads the message at index count - 1.
    ASSERT_GT(late->GetNumberOfQueuedMessages(), before);
    EXPECT_EQ(late->messages[late->GetNumberOfQueuedMessages() - 1].command, 31)
        << "later enemies self-destruct";
    SOActor* friendly = AddActor("actors/rules/hero.xml", 300.0f, 300.0f);
    before = friendly->GetNumberOfQueuedMessages();
    Director().OnActorCreated(friendly);
    // The hero may get other messages from OnActorCreated; just the self-destruct command is ruled
    // out.
    for (int i = before; i < friendly->GetNumberOfQueuedMessages(); ++i)
    {
        EXPECT_NE(friendly->messages[i].command, 31);
    }
    g_commandWordIds = CommandWordIds();
}

// The number of crabs grows with the level's crystal count: 0 still gives one crab, 3 gives two
// and 30 gives ten. In survival a crystal gives none, even with a count of 5.
TEST_F(DirectorKillsTest, ACrystalBreaksIntoCrabsOutsideSurvival)
{
    struct Case
    {
        int levelCrystals;
        bool survival;
        int crabs;
    } cases[] = {{0, false, 1}, {3, false, 2}, {30, false, 10}, {5, true, 0}};
    for (const Case& c : cases)
    {
        Director().GetLevelParameters().levelCrystalCount = c.levelCrystals;
        Director().GetLevelParameters().survival = c.survival;
        // Crabs of earlier cases may still be on the stage, so each case compares with the number
        // just before its own crystal.
        int before = CountActorsOfType("actors/monsters/crab.xml");
        SOActor* crystal = AddEnemy("actors/rules/crystal.xml", 300.0f, 300.0f);
        Kill(crystal);
        EXPECT_EQ(CountActorsOfType("actors/monsters/crab.xml") - before, c.crabs) << c.levelCrystals;
    }
    // Checked once after all four crystals. They went through OnActorKilled like enemies, yet none
    // was counted as one.
    EXPECT_EQ(Director().GetLevelState().enemiesKilled, 0) << "a crystal is no enemy";
}

TEST_F(DirectorKillsTest, TheDeathTagFollowsTheLastDamage)
{
    struct Case
    {
        int type;
        float damage;
        const char* tag;
    } cases[] = {
        {10, 0.0f, "SELF_DESTRUCT"}, {5, 50.0f, "NORMAL"}, {2, 1.0f, "FULL"},
        {1, 20.0f, "PARTIAL"},       {1, 19.9f, "NORMAL"}, {0, 0.0f, "NORMAL"},
    };
    SOActor* actor = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    for (const Case& c : cases)
    {
        // Both keys are written for every case, so the shared actor carries nothing over from the
        // case before.
        actor->keyValues.SetInteger("last_damage_type", c.type);
        actor->keyValues.SetFloat("last_damage", c.damage);
        EXPECT_STREQ(Director().ChooseDeathTag(actor), c.tag) << c.type;
    }
}

// Follows a survival score from the director's state into the byte record handed to the
// leaderboard. It then checks single offsets of that record, so a change to the layout must be
// matched here.
TEST_F(DirectorKillsTest, TheSurvivalScoreGoesToEveryPlayerWithItsRecord)
{
    // Static because the callbacks below capture nothing. Statics keep their contents between runs
    // of the test, so both lists are cleared first.
    static std::vector<std::vector<uint8_t>> records;
    static std::vector<std::string> submissions;
    records.clear();
    submissions.clear();
    DirectorServices& s = Director().Services();
    s.SubmitLeaderboardScore = [](int player, const char* category, const uint8_t* record, int size)
    {
        submissions.push_back(std::to_string(player) + " " + category);
        // The bytes are copied, because the pointer need not stay valid after the callback
        // returns.
        records.emplace_back(record, record + size);
    };
    // One perk has a serial and every other name gives 0, so the record is tested with a known and
    // an unknown perk.
    s.GetPerkSerialNumber = [](const char* id) { return strcmp(id, "vampire") == 0 ? 7 : 0; };
    s.GetLeaderboardScore = [](const char*) { return 9000; };
    s.LogPlayEvent = [](const char* text) { Events().push_back(text); };
    Director().GetLevelParameters().survival = true;
    Director().GetLevelParameters().gameType = 1;
    Player* first = AddPlayerWithActor(100.0f);
    AddPlayerWithActor(200.0f);
    first->AddPerk("vampire");
    first->AddPerk("unknown");
    // A value above 255 needs both bytes of its field: 300 is stored as 44 and 1, since 1 x 256 +
    // 44 = 300.
    Director().GetLevelState().playerStats[1].kills = 300;
    Director().SetExperience(1500.0f);
    AdvanceClock(61.5f);

    Director().SubmitSurvivalScore(1500);
    std::vector<std::string> expected = {"0 survival_2", "1 survival_2"};
    EXPECT_EQ(submissions, expected);
    // The new score of 1500 does not replace a better one; the best stays at the 9000 the
    // leaderboard service returned.
    EXPECT_EQ(Director().GetBestSurvivalScore(), 9000) << "the cached leaderboard score was better";
    EXPECT_EQ(EventCount("HighScore:Survival 1500"), 1);
    ASSERT_EQ(records.size(), 2u);
    // Each player gets a submission of his own, but the record is the same for both.
    EXPECT_EQ(records[0], records[1]);
    const std::vector<uint8_t>& r = records[0];
    ASSERT_EQ(r.size(), 188u);
    // Reads four bytes, lowest first, whatever the byte order of the machine. The score 1500 is
    // stored as 220, 5, 0, 0.
    auto u32 = [&r](int at)
    {
        return (uint32_t)r[at] | (uint32_t)r[at + 1] << 8 | (uint32_t)r[at + 2] << 16 |
               (uint32_t)r[at + 3] << 24;
    };
    EXPECT_EQ(u32(20), stage.GetTime());
    EXPECT_EQ(u32(24), 1500u);
    EXPECT_EQ(r[28], Director().GetLevel());
    // The perk list begins here with the serial of "vampire". The unknown perk leaves a 0 in the
    // next byte.
    EXPECT_EQ(r[29], 7);
    EXPECT_EQ(r[30], 0);
    EXPECT_EQ(r[61], 1);
    EXPECT_EQ(r[62], 2);
    EXPECT_EQ(r[65] | r[66] << 8, 300);
    EXPECT_GE(r[71] | r[72] << 8, 2024);
    EXPECT_GE(r[73], 1);
    EXPECT_LE(r[73], 12);
    // Everything from byte 77 up to the check value must be zero, so no stray memory ends up in a
    // record that is submitted.
    for (int i = 77; i < 184; ++i)
    {
        EXPECT_EQ(r[i], 0) << i;
    }
    // The check value fills the last four bytes, 184 to 187, of the 188. The function gets no
    // length, so it must be given a full record.
    EXPECT_EQ(u32(184), GameDirector::ComputeScoreRecordCheck(r.data()));
    // The check value sees a swap of two bytes.
    std::vector<uint8_t> swapped = r;
    // The two bytes are 220 and 5, so the swap really changes the record. A plain sum of the bytes
    // would not notice it.
    std::swap(swapped[24], swapped[25]);
    EXPECT_NE(GameDirector::ComputeScoreRecordCheck(swapped.data()),
              GameDirector::ComputeScoreRecordCheck(r.data()));
}

// OnDamageDealt changes the record in place, notes the last hit on the target and adds to the
// damage of the player behind the source. The three hits cover an owned bullet, a target that
// takes no gas damage and a hit without a source.
TEST_F(DirectorKillsTest, DamageIsScaledRecordedAndCountedForItsPlayer)
{
    Player* player = AddPlayerWithActor(100.0f);
    SOActor* hero = player->GetActor();
    SOActor* bullet = AddActor("actors/rules/gem.xml", 120.0f, 100.0f);
    // The owner leads from the bullet back to the hero, and so to the player. Without it the hit
    // could not be credited to him.
    bullet->owner.Set(hero);
    SOActor* imp = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    SOActor* rock = AddActor("actors/rules/rock.xml", 300.0f, 400.0f);
    // The hooks are a local variable installed by address, so they must be removed before the test
    // returns.
    ActorRulesHooks hooks;
    hooks.getMetaPerkLevel = [](const char* id, void*) { return strcmp(id, "damage_boost") == 0 ? 2 : 0; };
    Actors_SetRulesHooks(&hooks);

    DamageRecord record;
    record.type = 1;
    record.amount = 10.0f;
    record.target.Set(imp);
    record.source.Set(bullet);
    Director().OnDamageDealt(&record);
    EXPECT_FLOAT_EQ(record.amount, 11.0f) << "meta perk level 2: x 1.1";
    EXPECT_EQ(imp->keyValues.GetInteger("last_damage_type", -1), 1);
    // The dealer is the owner of the bullet, not the bullet itself. Its serial and type id are the
    // hero's, while last_damage_dealer_id names the type of the bullet.
    EXPECT_EQ(imp->keyValues.GetInteger("last_damage_dealer_serial", -1), (int32_t)hero->GetSerial());
    EXPECT_FLOAT_EQ(imp->keyValues.GetFloat("last_damage", 0.0f), 11.0f);
    EXPECT_STREQ(imp->keyValues.GetString("last_damage_dealer_id", ""), "actors/rules/gem.xml");
    EXPECT_STREQ(imp->keyValues.GetString("last_damage_dealer_type_id", ""), "actors/rules/hero.xml");
    EXPECT_FLOAT_EQ(Director().GetLevelState().playerStats[0].damageDealt, 11.0f);

    // Gas on a static solid target does nothing and records nothing.
    record.type = 5;
    record.amount = 10.0f;
    record.target.Set(rock);
    Director().OnDamageDealt(&record);
    EXPECT_EQ(record.amount, 0.0f);
    // The key is looked up directly, since a default value could not tell an unwritten key from
    // one that holds the default.
    EXPECT_EQ(rock->keyValues.GetKeyValue("last_damage_type"), nullptr);
    EXPECT_FLOAT_EQ(Director().GetLevelState().playerStats[0].damageDealt, 11.0f);

    // Damage from nowhere is recorded without a dealer.
    record.type = 9;
    record.amount = 5.0f;
    record.target.Set(imp);
    record.source.Set(nullptr);
    Director().OnDamageDealt(&record);
    // The imp still carried the hero's serial from the first hit. The hit without a source must
    // overwrite it with 0, or a later death would be credited to the wrong player.
    EXPECT_EQ(imp->keyValues.GetInteger("last_damage_dealer_serial", -1), 0);
    // The default "x" shows that the key exists and is empty, rather than missing.
    EXPECT_STREQ(imp->keyValues.GetString("last_damage_dealer_type_id", "x"), "");
    Actors_SetRulesHooks(nullptr);
}

// A kill goes to the player its last hit was credited to: from his own actor or from the mech he rides, also
// a shot of his hero that lands once he has climbed into the mech.
TEST_F(DirectorKillsTest, AKillAndItsExperienceGoWhereItsHitWent)
{
    // Without this row the imp would give no experience and the player no kill.
    MonsterKillTally imp;
    imp.monsterType = "imp";
    Director().GetMonsterKillTally().Add(imp);
    struct Case
    {
        int rider;  // the player in the mech, -1 for none
        int dealer; // 0 and 1: that player's hero; 2: the mech
        // The index of the player who gets damage, kill and experience, or -1 when nobody does. In
        // case {1, 1, 1} the second player rides the mech while a shot of his own hero lands, and
        // it still counts for him. In {-1, 2, -1} the mech deals the hit with no rider, so nobody
        // is credited.
        int credited;
    } cases[] = {
        {0, 2, 0}, {0, 0, 0}, {1, 2, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, 0, 0}, {-1, 2, -1},
    };
    Player* players[2] = {AddPlayerWithActor(100.0f), AddPlayerWithActor(200.0f)};
    SOActor* mech = AddActor("actors/rules/hero.xml", 300.0f, 100.0f);
    for (const Case& c : cases)
    {
        for (int i = 0; i < 2; ++i)
        {
            // Both players hold the same mech in every case, so the riding flag alone decides
            // whose hits the mech makes.
            players[i]->SetMech(mech);
            players[i]->SetRidingMech(c.rider == i);
        }
        SOActor* dealer = c.dealer == 2 ? mech : players[c.dealer]->GetActor();
        SOActor* bullet = AddActor("actors/rules/gem.xml", 120.0f, 100.0f);
        bullet->owner.Set(dealer);
        SOActor* enemy = AddEnemy("actors/rules/imp.xml", 300.0f, 300.0f);
        LevelState& state = Director().GetLevelState();
        // The level state runs on through all cases, so the numbers are cleared to let each case
        // check its own.
        for (PlayerLevelStats& stats : state.playerStats)
        {
            stats = PlayerLevelStats();
        }
        DamageRecord record;
        record.type = 1;
        record.amount = 10.0f;
        record.target.Set(enemy);
        record.source.Set(bullet);
        // The hit must come before the death: it writes the dealer's serial to the enemy, and
        // OnActorKilled reads it there. This goes through the real path instead of the Kill
        // helper, which would write the serial itself.
        Director().OnDamageDealt(&record);
        Director().OnActorKilled(enemy);
        for (int i = 0; i < 2; ++i)
        {
            const bool credited = i == c.credited;
            const std::string which = "rider " + std::to_string(c.rider) + ", dealer " +
                                      std::to_string(c.dealer) + ", player " + std::to_string(i);
            EXPECT_EQ(state.playerStats[i].damageDealt > 0.0f, credited) << which;
            EXPECT_EQ(state.playerStats[i].kills, credited ? 1 : 0) << which;
            // An imp gives 50, and the player who is not credited must stay at exactly 0.
            EXPECT_EQ(state.playerStats[i].experienceEarned, credited ? 50 : 0) << which;
        }
    }
}

// Goes from the last damage through the death tag to the animation played: FULL gives "die-gib",
// PARTIAL "die-split" and NORMAL "die-normal". The ghoul has no animation for SELF_DESTRUCT, so
// none of the others may be used in its place.
TEST_F(DirectorKillsTest, TheDeathAnimationMatchesTheDeathTag)
{
    struct Case
    {
        int type;
        float damage;
        const char* animation;
    } cases[] = {{2, 5.0f, "die-gib"}, {1, 30.0f, "die-split"}, {1, 5.0f, "die-normal"}, {10, 5.0f, nullptr}};
    for (const Case& c : cases)
    {
        SOActor* ghoul = AddEnemy("actors/rules/ghoul.xml", 300.0f, 300.0f);
        // Another animation runs first, so a death animation has to become the latest one to pass
        // the check.
        ghoul->PlayAnimation("burning");
        ghoul->keyValues.SetInteger("last_damage_type", c.type);
        ghoul->keyValues.SetFloat("last_damage", c.damage);
        Kill(ghoul);
        ActorAnimationPlayback* latest = ghoul->GetLatestAnimation();
        if (c.animation == nullptr)
        {
            // "burning" may still be the latest animation here, so the check is on the category
            // and not on a missing playback.
            EXPECT_TRUE(latest == nullptr || latest->entry == nullptr ||
                        !latest->entry->category.Equals("DEATH"))
                << "no SELF_DESTRUCT animation: none plays";
        }
        else
        {
            ASSERT_NE(latest, nullptr) << c.animation;
            ASSERT_NE(latest->entry, nullptr);
            EXPECT_TRUE(latest->entry->name.Equals(c.animation)) << latest->entry->name.CStr();
        }
    }
}
