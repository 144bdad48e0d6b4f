// The first chapter's levels, played through the whole program on the shipped content by three players: a
// plain scripted one on the keyboard and mouse (walks in a circle, holds fire at the nearest monster), the
// automatic player input alone on player 0, and the AI player as its manager runs it. Each seed runs in a
// child process, since the engine runs once per process. Headless frames advance a fixed clock, so a level
// runs faster than real time under the game's own rules; still too slow under the sanitizers, so test.sh
// plays them with an optimised build. A case may play at a lower frame rate (a window on a slow machine):
// each frame then lasts several display refreshes, as the shell paces a window.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "LevelPlay.h"

using programtest::KindName;
using programtest::Outcome;
using programtest::PlayerKind;

namespace
{
struct Case
{
    PlayerKind kind;
    int level;
    int seeds;
    // Most seeds must win; otherwise the figures are only reported.
    bool mustWin;
    // Display refreshes (of 60 a second) per frame: 3 plays at 20 frames a second.
    int frameInterval = 1;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << KindName(c.kind) << " player on level " << c.level + 1;
    if (c.frameInterval > 1)
    {
        *out << " at " << 60 / c.frameInterval << " fps";
    }
}

class FirstLevelsWinnable : public ::testing::TestWithParam<Case>
{
};

TEST_P(FirstLevelsWinnable, MostSeedsWin)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "whole levels are played by the optimised build (test.sh)";
#endif
    const Case& c = GetParam();
    int wins = 0;
    float shortestWin = 1e9f;
    float longestWin = 0.0f;
    // The seeds play at once, each in a child process with an engine of its own.
    std::vector<Outcome> outcomes;
    std::vector<bool> handedOver;
    programtest::RunInChildren<Outcome>(
        c.seeds,
        [&](int i, Outcome* out)
        {
            programtest::LevelToPlay level;
            level.level = c.level;
            programtest::PlayLevel(c.kind, level, (unsigned)(i + 1) * 7919u, c.frameInterval, out);
        },
        &outcomes, &handedOver);
    for (int seed = 1; seed <= c.seeds; ++seed)
    {
        const Outcome& outcome = outcomes[seed - 1];
        printf("%s player, level %d at %d fps, seed %d: %s after %.0f s, %d killed, health left %.0f%%\n",
               KindName(c.kind), c.level + 1, 60 / c.frameInterval, seed,
               outcome.won ? "won" : (outcome.lost ? "lost" : "unfinished"), outcome.seconds, outcome.killed,
               100.0f * outcome.healthLeft);
        if (outcome.won)
        {
            wins++;
            shortestWin = std::fmin(shortestWin, outcome.seconds);
            longestWin = std::fmax(longestWin, outcome.seconds);
        }
    }
    printf("%s player, level %d: %d of %d won\n", KindName(c.kind), c.level + 1, wins, c.seeds);
    if (c.mustWin)
    {
        EXPECT_GT(2 * wins, c.seeds) << "most seeds should win";
    }
    if (c.level == 0 && wins > 0)
    {
        // The first level teaches: it lasts one to three minutes.
        EXPECT_GE(shortestWin, 60.0f);
        EXPECT_LE(longestWin, 180.0f);
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name =
        std::string(KindName(info.param.kind)) + "_level_" + std::to_string(info.param.level + 1);
    if (info.param.frameInterval > 1)
    {
        name += "_at_" + std::to_string(60 / info.param.frameInterval) + "_fps";
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Chapter1, FirstLevelsWinnable,
    // The cases that only report their figures play two seeds, to keep the test run short.
    ::testing::Values(Case{PlayerKind::Scripted, 0, 3, true}, Case{PlayerKind::Scripted, 1, 2, false},
                      Case{PlayerKind::Scripted, 2, 2, false}, Case{PlayerKind::Auto, 0, 2, false},
                      Case{PlayerKind::Auto, 1, 2, false}, Case{PlayerKind::Auto, 2, 2, false},
                      Case{PlayerKind::AI, 0, 3, true}, Case{PlayerKind::AI, 1, 3, true},
                      Case{PlayerKind::AI, 2, 3, true}, Case{PlayerKind::Scripted, 0, 3, true, 3}),
    CaseName);
} // namespace
