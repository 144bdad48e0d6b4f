// Survival runs played through the whole program by the plain players of LevelPlay.h (the automatic player
// input and the scripted player, each with the health of the hero's character), from a fresh profile as the
// leaderboards' Play starts them, on the arenas their seeds draw. Run from the optimised build (test.sh).
//   CV_SURVIVAL_SEEDS=N   seeds per player (default 2)
//   CV_SURVIVAL_FPS=N     frames a second of the level clock (default 30, as the campaign sample plays)
//   CV_SURVIVAL_JOBS=N    plays at once (default all of them, at most one less than the cores)
//   CV_SURVIVAL_PLAYERS=auto,scripted
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "LevelPlay.h"

using programtest::KindName;
using programtest::LevelToPlay;
using programtest::Outcome;
using programtest::PlayerKind;

namespace
{
int EnvInt(const char* name, int fallback)
{
    const char* text = getenv(name);
    return text != nullptr && atoi(text) > 0 ? atoi(text) : fallback;
}

struct Play
{
    PlayerKind kind;
    int seed;
};
} // namespace

// A plain player lasts a fair while in survival, and not for ever: no run ends in its first twenty seconds
// (the opening waves are no wall: every run ended in 8 to 13 s when survival's waves were unscaled, the opening
// one 2000 power); the automatic player's input lives a minute or more on the level clock on the mean of its
// seeds, the scripted player, who only circles and fires, half a minute or more; and every run is lost within
// the five minutes a play may last (the waves grow faster and the monsters stronger).
TEST(SurvivalLasts, PlainPlayersLastAFairWhile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "whole survival runs are played by the optimised build (test.sh)";
#endif
    int seeds = EnvInt("CV_SURVIVAL_SEEDS", 2);
    int fps = EnvInt("CV_SURVIVAL_FPS", 30);
    std::vector<Play> plays;
    const char* players = getenv("CV_SURVIVAL_PLAYERS");
    for (PlayerKind kind : {PlayerKind::Auto, PlayerKind::Scripted})
    {
        if (players != nullptr && players[0] != '\0' && strstr(players, KindName(kind)) == nullptr)
        {
            continue;
        }
        for (int seed = 1; seed <= seeds; ++seed)
        {
            plays.push_back(Play{kind, seed});
        }
    }
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    int jobs = cores - 1 < (long)plays.size() ? (int)(cores > 1 ? cores - 1 : 1) : (int)plays.size();
    std::vector<Outcome> outcomes;
    std::vector<bool> handedOver;
    programtest::RunInChildrenAtMost<Outcome>((int)plays.size(), EnvInt("CV_SURVIVAL_JOBS", jobs),
                                              [&](int i, Outcome* out)
                                              {
                                                  LevelToPlay level;
                                                  level.survival = true;
                                                  programtest::PlayLevel(plays[i].kind, level,
                                                                         (unsigned)plays[i].seed * 7919u,
                                                                         fps < 60 ? 60 / fps : 1, out);
                                              },
                                              &outcomes, &handedOver);
    float seconds[2] = {0.0f, 0.0f};
    int counted[2] = {0, 0};
    for (size_t i = 0; i < plays.size(); ++i)
    {
        const Play& play = plays[i];
        SCOPED_TRACE(std::string(KindName(play.kind)) + " player, seed " + std::to_string(play.seed));
        ASSERT_TRUE(handedOver[i]) << "the play ended without a result";
        const Outcome& outcome = outcomes[i];
        printf("survival on %s, %s player, seed %d: %s at %d:%02d, %d kills, %d level-ups, %d perks taken, %d empty choices\n",
               outcome.title, KindName(play.kind), play.seed, outcome.lost ? "lost" : "not over",
               (int)outcome.seconds / 60, (int)outcome.seconds % 60, outcome.killed, outcome.levelUps,
               outcome.perksTaken, outcome.choicesLeftEmpty);
        EXPECT_EQ(outcome.won, 0) << "survival is never won";
        EXPECT_GE(outcome.seconds, 20.0f) << "on " << outcome.title;
        int k = play.kind == PlayerKind::Auto ? 0 : 1;
        seconds[k] += outcome.seconds;
        counted[k]++;
        EXPECT_TRUE(outcome.lost) << "on " << outcome.title << ": still alive after "
                                  << programtest::kStageSecondsLimit << " s";
    }
    if (counted[0] > 0)
    {
        EXPECT_GE(seconds[0] / (float)counted[0], 60.0f) << "the automatic player's mean run";
    }
    if (counted[1] > 0)
    {
        EXPECT_GE(seconds[1] / (float)counted[1], 30.0f) << "the scripted player's mean run";
    }
}
