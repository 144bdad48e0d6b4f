// A profile's monster trophies count every kill once, whatever the mode it was made in: a campaign level's
// kills, then Quick Play's from the main menu and its Retry. Each summary's trophies start from the kills the
// profile holds and add the level's own, and the profile keeps the sum.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// The profile lookup and the tally search both use this word, so the stored count and the
// summary's count are about the same monster.
constexpr const char* kMonster = "dagon";

// The profile keeps the count as text. No active profile and no entry for this monster both read
// as 0, so a fresh profile starts the sums at 0.
int StoredKills()
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* kills = profile != nullptr ? profile->GetValue("KILLCOUNT", kMonster, "kills") : nullptr;
    return kills != nullptr ? atoi(kills) : 0;
}

// Answers null when the director's tally has no entry for the monster, which the summary step
// notes as -1 to keep it apart from a count of 0.
const MonsterKillTally* Tally()
{
    for (const MonsterKillTally& tally : GameDirector::Get().GetMonsterKillTally())
    {
        if (tally.monsterType.Equals(kMonster))
        {
            return &tally;
        }
    }
    return nullptr;
}

// The profile's kills when a level began; what its summary's trophies start from and add, and the
// level's kills of every kind.
struct Seen
{
    // -1 marks a value not noted yet; real counts start at 0, so a missed note cannot pass for
    // one.
    int storedAtStart = -1;
    int before = -1;
    int thisLevel = -1;
    int levelKills = -1;
};

// In a level: `count` monsters set beside the hero and killed by him.
void KillBesideTheHero(programtest::ScriptedRun& script, int count, Seen* seen)
{
    // This only queues steps, which run later inside run.Run, so `seen` must outlive the whole
    // script. A step that answers false is tried again on a later frame.
    script.Do(
        "the hero in the level",
        [seen]
        {
            if (ProgramRun::TopScreenName() != "Stage" || ProgramRun::Hero() == nullptr)
            {
                return false;
            }
            // Read before the first kill below, since the summary's starting count is compared
            // with it.
            seen->storedAtStart = StoredKills();
            return true;
        },
        3000);
    script.Wait(20);
    script.Do("monsters killed by the hero",
              [count]
              {
                  SOActor* hero = ProgramRun::Hero();
                  ActorType* type = ActorTypeRegistry::Global().GetActorType("actors/monsters/dagon.xml", true);
                  if (hero == nullptr || type == nullptr)
                  {
                      return false;
                  }
                  for (int i = 0; i < count; ++i)
                  {
                      Vector3 at = hero->transform.worldPosition;
                      // The monsters stand in a row to the hero's right: 200, 260 and 320 units
                      // away for a count of three.
                      at.x += 200.0f + 60.0f * (float)i;
                      StageObject* monster = hero->stage->CreateActor(type, at, true, 0.0f);
                      if (monster == nullptr)
                      {
                          return false;
                      }
                      // The hero is passed as the one dealing the damage, which makes the kill
                      // his; his own falls later in the test pass null there.
                      hero->stage->DealDamage(hero, monster, 0, 1.0e6f);
                  }
                  return true;
              });
    script.Wait(30);
}

// The level's summary as it comes, noted; then the button named is pressed once the cards have run.
void NoteTheSummary(ProgramRun& run, programtest::ScriptedRun& script, Seen* seen, const std::string& button)
{
    script.Do(
        "the summary",
        [=]
        {
            if (ProgramRun::TopScreenName() != "LevelEnded")
            {
                return false;
            }
            const MonsterKillTally* tally = Tally();
            seen->before = tally != nullptr ? tally->killsBefore : -1;
            // The tally covers this monster alone, while enemiesKilled below covers every kind and
            // so serves as its upper limit.
            seen->thisLevel = tally != nullptr ? tally->killsThisLevel : -1;
            seen->levelKills = GameDirector::Get().GetLevelState().enemiesKilled;
            return true;
        },
        3000);
    // The step's lambda is called after this function has returned, so the frame count lives on
    // the heap and is shared with it.
    auto frames = std::make_shared<int>(0);
    script.Do(
        "the cards run to the buttons",
        [&run, frames, button]
        {
            float x = 0.0f;
            float y = 0.0f;
            // The named button alone is not enough: while a "Next" button is still found, cards
            // remain to be run through.
            if (programtest::TopAtRest() && ProgramRun::FindTopComp(button.c_str(), &x, &y) &&
                ProgramRun::FindTopButtonByText("Next", &x, &y) == false)
            {
                return true;
            }
            // Return is pressed on every 20th waiting frame (20, 40, 60 and so on), leaving the
            // screen time to react between presses.
            if (++*frames % 20 == 0)
            {
                run.KeyDown(SDLK_RETURN);
                run.KeyUp(SDLK_RETURN);
            }
            return false;
        },
        3000);
    script.Click(button);
}
} // namespace

// Three levels are played on one profile: a campaign level won, Quick Play lost, and its Retry
// lost. Everything up to run.Run only queues steps, so the Seen records hold their -1 values until
// then and are compared after it returns.
TEST(ProgramTrophyCounts, EveryModeCountsEachKillOnceInTheProfile)
{
    ProgramRun run;
    programtest::ScriptedRun script(run);
    script.ReachMainMenu();
    script.StartALevelPastTheTutorial();
    Seen campaign;
    KillBesideTheHero(script, 3, &campaign);
    // The comma discards what CompleteLevel gives and answers true, so the step is done after one
    // call.
    script.Do("the level won", [] { return GameDirector::Get().CompleteLevel(), true; });
    NoteTheSummary(run, script, &campaign, "ok");
    script.Do(
        "off the summary", [] { return ProgramRun::TopScreenName() != "LevelEnded" && programtest::TopAtRest(); },
        3000);
    // To the main menu (Esc on the map, through anything a won level shows on the way), then Quick Play.
    auto frames = std::make_shared<int>(0);
    script.Do(
        "the main menu",
        [&run, frames]
        {
            if (ProgramRun::TopScreenName() == "MainMenu" && programtest::TopAtRest())
            {
                return true;
            }
            // The count moves only while the top screen is at rest, so Esc is pressed on every
            // 30th such frame and not in the middle of a transition.
            if (programtest::TopAtRest() && ++*frames % 30 == 0)
            {
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
            }
            return false;
        },
        3000);
    script.Click("QuickPlay");
    Seen quickPlay;
    KillBesideTheHero(script, 2, &quickPlay);
    script.Do("the hero falls",
              []
              {
                  SOActor* hero = ProgramRun::Hero();
                  // Without a hero the step waits; with one, the comma makes it answer true after
                  // a single blow.
                  return hero != nullptr && (hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f), true);
              });
    NoteTheSummary(run, script, &quickPlay, "retry");
    Seen retry;
    KillBesideTheHero(script, 1, &retry);
    script.Do("the hero falls again",
              []
              {
                  SOActor* hero = ProgramRun::Hero();
                  return hero != nullptr && (hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f), true);
              });
    NoteTheSummary(run, script, &retry, "ok");
    // The final count is read only once the last summary has been left and the next screen is at
    // rest.
    script.Do(
        "off the summary", [] { return ProgramRun::TopScreenName() != "LevelEnded" && programtest::TopAtRest(); },
        3000);
    int atEnd = -1;
    script.Do("the kills stored at the end", [&] { return atEnd = StoredKills(), true; });
    // The lambda calls the script by reference, so Finished() and `failed` below describe the same
    // object that ran.
    const int code = run.Run([&](int frame) { return script(frame); }, 20000);

    // Checked first, so a step that failed is reported by its text before the general message
    // about an unfinished run.
    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ")";
    struct Played
    {
        const char* name;
        const Seen& seen;
        int mine;
    };
    const Played played[] = {{"the campaign level", campaign, 3}, {"Quick Play", quickPlay, 2}, {"its Retry", retry, 1}};
    for (const Played& level : played)
    {
        EXPECT_EQ(level.seen.before, level.seen.storedAtStart)
            << level.name << ": the trophies did not start from the profile's kills";
        // A lower limit and not an equality: the level may count more of these monsters than the
        // test set down itself.
        EXPECT_GE(level.seen.thisLevel, level.mine) << level.name;
        EXPECT_LE(level.seen.thisLevel, level.seen.levelKills)
            << level.name << ": the trophies counted more kills than the level had";
    }
    // Each level must start from the previous start plus that level's kills. From 10 stored kills,
    // with 3, 2 and 1 made, the starts are 10, 13 and 15 and the end is 16; counting the
    // campaign's kills twice would give 16 at Quick Play's start, and losing them 10.
    EXPECT_EQ(quickPlay.storedAtStart, campaign.storedAtStart + campaign.thisLevel);
    EXPECT_EQ(retry.storedAtStart, quickPlay.storedAtStart + quickPlay.thisLevel);
    EXPECT_EQ(atEnd, retry.storedAtStart + retry.thisLevel);
}
