// The game's monsters and the hero's abilities in a running level: each monster type placed near the hero
// comes for him, hurts him, falls to his shots and gives its experience; the giant tentacle strikes what
// stands before it, moves near the hero and comes by itself on harder levels; statues bring cultists and a
// broken crystal crabs; nova burns the monsters around the hero and repulse throws them back.
#include <algorithm>
#include <cmath>
#include <string>

#include "PlayedLevelTestSupport.h"

using namespace playedlevel;

namespace
{
// Plays short scenes in a running level and measures what comes of them. Each scene starts a
// level, spawns actors around the hero, works his controls through ThePad() and steps the game
// with Run, which takes a number of frames and, if given, a condition that ends it early.
// Baselines such as health, charges or distance are taken before the action, and the checks
// compare against them. Scenes gather failures through Fail and Check and hand back Result(), or
// 90 when the level did not start. Spawned monsters are kept with their serial, because Alive
// needs both to tell whether that same actor still stands.
struct MonsterCase
{
    const char* type;
    // Compared as a whole number with the hero's own earnings and, times 0.8, with the game's
    // total.
    float experience;
    // Walks to the hero (the giant tentacle stands where it is).
    bool walks;
};

// Each row becomes a test of its own, named after the file in its path, so two rows must not share
// a file name.
const MonsterCase kMonsters[] = {
    {"actors/monsters/dagon.xml", 100.0f, true},
    {"actors/monsters/crab.xml", 60.0f, true},
    {"actors/monsters/cultist.xml", 150.0f, true},
    {"actors/monsters/giant-tentacle.xml", 500.0f, false},
};

// Counts living actors of one type, the radius itself included. Callers pass 1e9 to take in the
// whole stage.
int CountOfType(Stage& stage, const char* type, const Vector3& around, float radius)
{
    int count = 0;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor != nullptr && actor->IsLive() && actor->IsAlive() && actor->type != nullptr &&
            actor->type->name.Equals(type) && Distance(actor->transform.worldPosition, around) <= radius)
        {
            ++count;
        }
    }
    return count;
}

class MonsterLevelRunTest : public PlayedLevelFixture
{
  protected:
    // The monster comes (or stands facing the hero), hurts him, and dies to his blaster.
    int Monster(const MonsterCase& monster)
    {
        SOActor* hero = StartLevel();
        if (hero == nullptr)
        {
            return 90;
        }
        GameDirector& director = GameDirector::Get();
        // A walker starts far enough off to show that it approaches, while the tentacle stays put
        // and so has to have the hero within reach from the start.
        const float start = monster.walks ? 350.0f : 90.0f;
        // The tentacle faces the hero, who stands on its strike line.
        SOActor* actor = Spawn(monster.type, Beside(start, 0.0f), 3.14159265f);
        if (actor == nullptr)
        {
            return Result();
        }
        const uint32_t serial = actor->GetSerial();
        // Serves twice: as the mark below which the hero counts as hurt, and later as the value he
        // is refilled to.
        const float health = hero->GetHitPoints();
        float closest = start;
        float pushed = 0.0f;
        const Vector3 stand = hero->transform.worldPosition;
        // At most 240 frames, eight seconds at 30 frames a second, ending at the hero's first loss
        // of health.
        Run(240,
            [&]
            {
                closest = std::min(closest,
                                   Distance(actor->transform.worldPosition, hero->transform.worldPosition));
                pushed = std::max(pushed, Distance(hero->transform.worldPosition, stand));
                return hero->GetHitPoints() < health;
            });
        // A walker from 350 must have been nearer than 200 at some moment. The closest approach
        // counts, not the last position. Written as a negated comparison, the test also fails if
        // the distance is not a number.
        if (monster.walks && !(closest < start - 150.0f))
        {
            Fail("%s comes no nearer than %g from %g", monster.type, closest, start);
        }
        if (!(hero->GetHitPoints() < health))
        {
            Fail("%s does not hurt the hero within eight seconds (closest %g)", monster.type, closest);
        }
        if (!monster.walks)
        {
            // Its strike throws the hero aside.
            Run(15,
                [&]
                {
                    // Returning false lets all 15 frames run, since the throw goes on after the
                    // hit that ended the first run. The maximum carries over from that run, so a
                    // push already seen there counts too.
                    pushed = std::max(pushed, Distance(hero->transform.worldPosition, stand));
                    return false;
                });
            if (!(pushed > 10.0f))
            {
                Fail("%s's strike moves the hero %g", monster.type, pushed);
            }
        }
        // The kill has to happen in the next run, or the experience and kill counts would be taken
        // after the fact.
        Check(Alive(actor, serial), "the monster lives until the hero fires");

        // The hero, kept standing, fires at it until it falls.
        const float experience = director.GetExperience();
        // The checks use differences from these values, so whatever the level had already counted
        // does not matter.
        const int kills = director.GetLevelState().playerStats[0].kills;
        const int32_t earned = director.GetLevelState().playerStats[0].experienceEarned;
        ThePad().target = actor;
        ThePad().fire = true;
        Run(900,
            [&]
            {
                // Refilled on each frame, because the monster goes on attacking for up to 30
                // seconds and a dead hero could not finish it.
                hero->properties.hitPoints = health;
                return !Alive(actor, serial);
            });
        // A fresh pad releases the trigger and drops the target, which points at an actor that may
        // be gone by now.
        ThePad() = Pad();
        // Without a kill the checks below would only report the same failure again, so the scene
        // ends here. The monster's hit points are read only while it lives.
        if (Alive(actor, serial))
        {
            Fail("%s still stands after 30 s of the hero's shots (%g hit points left)", monster.type,
                 actor->GetHitPoints());
            return Result();
        }
        // The hero is credited the monster's experience; the game's total is scaled by the difficulty (0.8 at
        // the lowest).
        const PlayerLevelStats& stats = director.GetLevelState().playerStats[0];
        // The hero's own figure is not scaled: a crab must give exactly 60 here.
        if (stats.experienceEarned - earned != (int32_t)monster.experience)
        {
            Fail("killing %s earns the hero %d experience, not %g", monster.type,
                 stats.experienceEarned - earned, monster.experience);
        }
        const float gained = director.GetExperience() - experience;
        // The same crab adds 0.8 * 60 = 48 to the game's total. The small margin absorbs float
        // rounding.
        if (std::fabs(gained - 0.8f * monster.experience) > 0.01f)
        {
            Fail("killing %s adds %g to the game's experience, not %g", monster.type, gained,
                 0.8f * monster.experience);
        }
        // Exactly one more, so a kill counted twice fails as well.
        Check(stats.kills == kills + 1, "the kill is the hero's");
        return Result();
    }

    // Nova: every monster close around the hero is hurt or killed, and one of its charges is spent.
    int Nova()
    {
        if (StartLevel() == nullptr)
        {
            return 90;
        }
        actors::Player* logic = Logic();
        const char* nova = "abilities/nova.nut";
        // This scene relies on the ability the hero starts with and sets none itself, so a
        // different default would make the rest meaningless.
        Check(logic->abilityId.Equals(nova), "the hero's own ability is nova");
        const int charges = logic->GetAbilityActivationsLeft(nova);
        if (charges != 3)
        {
            Fail("nova starts with %d charges, not its 3", charges);
        }
        std::vector<std::pair<SOActor*, uint32_t>> around;
        for (int i = 0; i < 3; ++i)
        {
            // 2.0943951 radians is a third of a turn, so the dagons ring the hero at 0, 120 and
            // 240 degrees: about (110, 0), (-55, 95) and (-55, -95) from him. A nova that reached
            // only one side would miss some of them.
            float angle = 2.0943951f * (float)i;
            if (SOActor* dagon =
                    Spawn("actors/monsters/dagon.xml", Beside(110 * cosf(angle), 110 * sinf(angle))))
            {
                around.push_back({dagon, dagon->GetSerial()});
            }
        }
        // The control for the range: at 700 units this dagon must come through unhurt.
        SOActor* far = Spawn("actors/monsters/dagon.xml", Beside(0, 700));
        const uint32_t farSerial = far != nullptr ? far->GetSerial() : 0;
        Run(2);
        // One press, held for three frames and released. The charge check at the end expects it to
        // cost a single charge.
        ThePad().ability = true;
        Run(3);
        ThePad().ability = false;
        Run(15);
        for (auto& [dagon, serial] : around)
        {
            // Alive is asked first, so hit points are read only from a dagon that still stands. A
            // kill counts as being hurt.
            bool hurt = !Alive(dagon, serial) || dagon->GetHitPoints() < dagon->properties.maxHitPoints;
            if (!hurt)
            {
                Fail("a dagon %g from the hero is untouched by nova",
                     Distance(dagon->transform.worldPosition, Hero()->transform.worldPosition));
            }
        }
        // It must be both alive and at full health. If it could not be spawned there is nothing to
        // compare, and the check passes.
        Check(far == nullptr ||
                  (Alive(far, farSerial) && far->GetHitPoints() >= far->properties.maxHitPoints),
              "a dagon far away is spared");
        // From 3 charges, exactly 2 must be left.
        if (logic->GetAbilityActivationsLeft(nova) != charges - 1)
        {
            Fail("nova's charges go from %d to %d", charges, logic->GetAbilityActivationsLeft(nova));
        }
        return Result();
    }

    // Repulse: the monsters next to the hero are thrown away from him and jolted.
    int Repulse()
    {
        if (StartLevel() == nullptr)
        {
            return 90;
        }
        actors::Player* logic = Logic();
        const char* repulse = "abilities/repulse.nut";
        // The hero starts with nova, so repulse has to be given to him before its charges are
        // read.
        logic->SetAbility(repulse);
        const int charges = logic->GetAbilityActivationsLeft(repulse);
        std::vector<std::pair<SOActor*, uint32_t>> around;
        std::vector<float> before;
        for (int i = 0; i < 3; ++i)
        {
            // The extra 0.5 radians turns the ring by about 29 degrees, so the first dagon stands
            // near (61, 34) from the hero instead of straight along an axis.
            float angle = 2.0943951f * (float)i + 0.5f;
            if (SOActor* dagon =
                    Spawn("actors/monsters/dagon.xml", Beside(70 * cosf(angle), 70 * sinf(angle))))
            {
                around.push_back({dagon, dagon->GetSerial()});
            }
        }
        Run(2);
        for (auto& [dagon, serial] : around)
        {
            // Measured after two frames of play, just before the press, so any step the dagons
            // took since spawning is not counted as part of the throw. Entries match those of the
            // spawned list by index.
            before.push_back(Distance(dagon->transform.worldPosition, Hero()->transform.worldPosition));
        }
        ThePad().ability = true;
        Run(2);
        ThePad().ability = false;
        // The peak distance is tracked because the dagons walk back towards the hero once thrown,
        // and a single reading at the end could miss the throw. Starting from the earlier
        // distances keeps the peak from falling below them.
        std::vector<float> farthest = before;
        Run(12,
            [&]
            {
                for (size_t i = 0; i < around.size(); ++i)
                {
                    farthest[i] = std::max(farthest[i], Distance(around[i].first->transform.worldPosition,
                                                                 Hero()->transform.worldPosition));
                }
                return false;
            });
        for (size_t i = 0; i < around.size(); ++i)
        {
            SOActor* dagon = around[i].first;
            // A dagon that stood 70 units away must get beyond 130 at some moment.
            if (!(farthest[i] > before[i] + 60.0f))
            {
                Fail("repulse moves a dagon from %g to at most %g from the hero", before[i], farthest[i]);
            }
            // A dagon killed by the jolt passes too.
            Check(!Alive(dagon, around[i].second) || dagon->GetHitPoints() < dagon->properties.maxHitPoints,
                  "repulse's jolt hurts the dagons it throws");
        }
        if (logic->GetAbilityActivationsLeft(repulse) != charges - 1)
        {
            Fail("repulse's charges go from %d to %d", charges, logic->GetAbilityActivationsLeft(repulse));
        }
        return Result();
    }

    // The giant tentacle, told to move, comes up near the hero; on a harder level one comes by itself.
    int TentacleComes()
    {
        // Both need open ground: a spot 360 units wide free of walls (400 for the arrival). The open particle
        // stage has it everywhere; the first arena only in its middle (MixedWavesLevelRunTest).
        SOActor* hero = StartLevel(true, "stages/particle-stage.xml");
        if (hero == nullptr)
        {
            return 90;
        }
        const char* type = "actors/monsters/giant-tentacle.xml";
        SOActor* tentacle = Spawn(type, Vector3{80.0f, 80.0f, 0.0f});
        if (tentacle != nullptr)
        {
            // A relocation tries five random spots and may miss them all: told again, it comes.
            float distance = Distance(tentacle->transform.worldPosition, hero->transform.worldPosition);
            // Repeats until the tentacle stands between 59 and 601 units from the hero, for at
            // most five orders. With five random spots tried per order, that is up to 25 spots,
            // which makes a miss by sheer bad luck unlikely.
            for (int attempt = 0; attempt < 5 && !(distance >= 59.0f && distance <= 601.0f); ++attempt)
            {
                Run(2);
                // Stage commands are sent by index, so the word is looked up by name in the global
                // table.
                stage.SendCommand(tentacle, CommandWordTable::Global().FindIndex("relocate"));
                Run(2);
                distance = Distance(tentacle->transform.worldPosition, hero->transform.worldPosition);
            }
            if (!(distance >= 59.0f && distance <= 601.0f))
            {
                Fail("the relocated tentacle stands %g from the hero", distance);
            }
            // Removed, and given 30 frames to go, so that it is not mistaken for the one that
            // should come by itself.
            stage.KillActor(tentacle);
            Run(30);
        }
        // Taken over the whole stage, so a tentacle that is still there is part of the baseline
        // and only a new one can raise the count.
        const int before = CountOfType(stage, type, hero->transform.worldPosition, 1e9f);
        GameDirector::Get().GetLevelParameters().difficulty = 2;
        // Zero puts the next arrival at a time already reached, so the six seconds below are not
        // spent waiting for it.
        GameDirector::Get().GetLevelState().nextTentacleTime = 0;
        Run(180, [&] { return CountOfType(stage, type, hero->transform.worldPosition, 1e9f) > before; });
        // The run ends on a new tentacle anywhere, but this check is stricter: from a baseline of
        // 0, at least one must stand within 801 units of the hero.
        if (CountOfType(stage, type, hero->transform.worldPosition, 801.0f) <= before)
        {
            Fail("no giant tentacle comes near the hero in six seconds at difficulty 2 (stage clock %d ms)",
                 (int)stage.GetTime());
        }
        return Result();
    }

    // A statue raises cultists around itself by the difficulty, and they come for the hero.
    int StatueCultists()
    {
        SOActor* hero = StartLevel();
        if (hero == nullptr)
        {
            return 90;
        }
        // Set before the statue is spawned, because the number of cultists it raises depends on
        // the difficulty.
        MetaGame::Get().SetActiveDifficulty(3);
        const char* cultist = "actors/monsters/cultist.xml";
        const Vector3 at = Beside(-300, 0);
        Spawn("actors/props/cthulhu-statue.xml", at);
        Run(2);
        std::vector<std::pair<SOActor*, float>> raised;
        // Goes through the whole stage rather than the statue's surroundings, so a cultist raised
        // in the wrong place is found and fails the 320 unit check instead of being overlooked.
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (actor != nullptr && actor->IsLive() && actor->type != nullptr &&
                actor->type->name.Equals(cultist))
            {
                // The starting distance is kept with the actor, to be compared after the cultists
                // have had time to walk.
                raised.push_back(
                    {actor, Distance(actor->transform.worldPosition, hero->transform.worldPosition)});
                Check(Distance(actor->transform.worldPosition, at) <= 320.0f,
                      "a cultist stands by the statue");
            }
        }
        // The count is exact: too many cultists fail just as too few do.
        if (raised.size() != 2)
        {
            Fail("a statue at difficulty 3 raises %d cultists, not 2", (int)raised.size());
        }
        Run(90);
        for (auto& [actor, first] : raised)
        {
            float now = Distance(actor->transform.worldPosition, hero->transform.worldPosition);
            // Each must have gained more than 60 units in those 90 frames. One that began 300 from
            // the hero has to be nearer than 240.
            if (!(now < first - 60.0f))
            {
                Fail("a cultist %g from the hero is still %g from him three seconds on", first, now);
            }
        }
        return Result();
    }

    // Outside survival a broken crystal sprout lets crabs out.
    int CrystalCrabs()
    {
        SOActor* hero = StartLevel();
        if (hero == nullptr)
        {
            return 90;
        }
        // Both values are set before the sprout can break. The expected single crab holds for a
        // level outside survival with no crystals collected.
        GameDirector::Get().GetLevelParameters().survival = false;
        GameDirector::Get().GetLevelParameters().levelCrystalCount = 0;
        const char* crab = "actors/monsters/crab.xml";
        SOActor* sprout = Spawn("actors/props/crystal-sprout.xml", Beside(200, 0));
        if (sprout == nullptr)
        {
            return Result();
        }
        const uint32_t serial = sprout->GetSerial();
        Run(2);
        ThePad().target = sprout;
        ThePad().fire = true;
        // Up to 300 frames, ten seconds at the same rate, ending as soon as the sprout breaks.
        Run(300, [&] { return !Alive(sprout, serial); });
        // Drops the target, which still points at the broken sprout, and stops the fire that could
        // hit the crab.
        ThePad() = Pad();
        Check(!Alive(sprout, serial), "the hero's shots break the crystal sprout");
        // Counted right after the break and over the whole stage, so it does not matter how far
        // from the sprout a crab appears.
        const int crabs = CountOfType(stage, crab, hero->transform.worldPosition, 1e9f);
        if (crabs != 1)
        {
            Fail("a broken crystal with no crystals collected lets %d crabs out, not 1", crabs);
        }
        return Result();
    }
};

// Adds the table row as a parameter on a class of its own, so the scenes that take no monster stay
// plain tests and run once instead of once per row.
class EachMonster : public MonsterLevelRunTest, public ::testing::WithParamInterface<MonsterCase>
{
};
} // namespace

TEST_P(EachMonster, ComesHurtsTheHeroAndFallsToHisShotsForItsExperience)
{
    PLAYED_LEVEL_RUN(Monster(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(MonsterLevelRunTest, EachMonster, ::testing::ValuesIn(kMonsters),
                         [](const ::testing::TestParamInfo<MonsterCase>& info)
                         {
                             // Test names may hold only letters, digits and underscores, so the
                             // folder, the extension and the hyphens go:
                             // "actors/monsters/giant-tentacle.xml" becomes "gianttentacle". The
                             // path must contain a slash, as strrchr would otherwise return null.
                             std::string name = strrchr(info.param.type, '/') + 1;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(MonsterLevelRunTest, NovaHurtsTheMonstersAroundTheHero)
{
    PLAYED_LEVEL_RUN(Nova());
}

TEST_F(MonsterLevelRunTest, RepulseThrowsTheMonstersAroundTheHeroAway)
{
    PLAYED_LEVEL_RUN(Repulse());
}

TEST_F(MonsterLevelRunTest, TheGiantTentacleMovesNearTheHeroAndComesByItselfOnHarderLevels)
{
    PLAYED_LEVEL_RUN(TentacleComes());
}

TEST_F(MonsterLevelRunTest, AStatueRaisesCultistsByTheDifficulty)
{
    PLAYED_LEVEL_RUN(StatueCultists());
}

TEST_F(MonsterLevelRunTest, ABrokenCrystalLetsCrabsOut)
{
    PLAYED_LEVEL_RUN(CrystalCrabs());
}
