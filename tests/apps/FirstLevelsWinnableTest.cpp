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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "cv/PlatformLinux.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
enum class PlayerKind
{
    Scripted,
    Auto,
    AI
};

const char* KindName(PlayerKind kind)
{
    switch (kind)
    {
    case PlayerKind::Scripted:
        return "scripted";
    case PlayerKind::Auto:
        return "auto";
    default:
        return "ai";
    }
}

struct Outcome
{
    int won = 0;
    int lost = 0;
    float seconds = 0.0f;
    int killed = 0;
    float healthLeft = 0.0f;
};

// A level that is neither won nor lost by then counts as not won.
constexpr float kStageSecondsLimit = 300.0f;

// The nearest live hostile of the hero inside the camera's reach.
SOActor* NearestMonster(SOActor* hero)
{
    Stage* stage = hero->stage;
    StageObject** results = stage->AcquireQueryBuffer();
    const Vector3 at = hero->transform.worldPosition;
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(results, &hero->GetFriendGroup(), at.x, at.y, 700.0f);
    SOActor* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(results[i]);
        if (actor == nullptr || actor == hero || !actor->IsAlive() || actor->type == nullptr ||
            strstr(actor->type->name.CStr(), "monsters/") == nullptr)
        {
            continue;
        }
        float dx = actor->transform.worldPosition.x - at.x;
        float dy = actor->transform.worldPosition.y - at.y;
        float distance = dx * dx + dy * dy;
        if (best == nullptr || distance < bestDistance)
        {
            best = actor;
            bestDistance = distance;
        }
    }
    return best;
}

// The scripted player: WASD turned one step round the compass every half second, the mouse on the nearest
// monster (or just ahead of the hero) with the button held while one is in reach.
class ScriptedPlayer
{
  public:
    explicit ScriptedPlayer(ProgramRun& run) : run(run) {}

    void Step(SOActor* hero)
    {
        static const SDL_Keycode kCompass[8][2] = {{SDLK_w, 0},      {SDLK_w, SDLK_d}, {SDLK_d, 0},
                                                   {SDLK_s, SDLK_d}, {SDLK_s, 0},      {SDLK_s, SDLK_a},
                                                   {SDLK_a, 0},      {SDLK_w, SDLK_a}};
        int heading = (int)(hero->stage->GetTime() / 500u) % 8;
        if (heading != lastHeading)
        {
            for (SDL_Keycode key : {SDLK_w, SDLK_a, SDLK_s, SDLK_d})
            {
                run.KeyUp(key);
            }
            run.KeyDown(kCompass[heading][0]);
            if (kCompass[heading][1] != 0)
            {
                run.KeyDown(kCompass[heading][1]);
            }
            lastHeading = heading;
        }
        SOActor* monster = NearestMonster(hero);
        Vector3 aim = monster != nullptr ? monster->transform.worldPosition : hero->transform.worldPosition;
        Vector3 screen = hero->stage->WorldToScreen(Vector3{aim.x, aim.y, 0.0f});
        run.MouseMove(screen.x, screen.y);
        if ((monster != nullptr) != firing)
        {
            firing = monster != nullptr;
            firing ? run.MouseDown(screen.x, screen.y) : run.MouseUp(screen.x, screen.y);
        }
    }

  private:
    ProgramRun& run;
    int lastHeading = -1;
    bool firing = false;
};

// One level played by one player with one seed, in this process; the outcome goes to `out`.
void PlayLevel(PlayerKind kind, int level, unsigned seed, int frameInterval, Outcome* out)
{
    ProgramRun run;
    ScriptedPlayer scripted(run);
    AutoPlayerInput input;
    bool started = false;
    bool playing = false;
    SOActor* hero = nullptr;
    run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started)
            {
                if (top == "MainMenu" || top == "Intro")
                {
                    ProgramRun::StartCampaignLevel(0, level);
                    // Set once the renderer has set its own at start-up.
                    CVI_PlatformSetFrameInterval(frameInterval);
                    srand(seed);
                    AIPlayer_SetRandom(nullptr);
                    if (kind == PlayerKind::AI)
                    {
                        AIPlayerManager::Get().SetEnabled(true);
                    }
                    started = true;
                }
                return true;
            }
            hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || top != "Stage")
            {
                return !playing;
            }
            if (!playing)
            {
                input.Reset(0);
                playing = true;
            }
            const LevelState& state = GameDirector::Get().GetLevelState();
            out->seconds = (float)hero->stage->GetTime() / 1000.0f;
            out->killed = state.enemiesKilled;
            out->healthLeft = hero->properties.maxHitPoints > 0.0f
                                  ? hero->GetHitPoints() / hero->properties.maxHitPoints
                                  : 0.0f;
            if (state.won || state.lost || out->seconds > kStageSecondsLimit)
            {
                out->won = state.won ? 1 : 0;
                out->lost = state.lost ? 1 : 0;
                return false;
            }
            // The automatic players complete a level that has lasted 500 s of wall-clock time; that guard is
            // for unattended play in real time, not for a run on the fixed clock, which a loaded machine
            // may stretch past it.
            const int64_t wallClock = (int64_t)time(nullptr);
            if (kind == PlayerKind::Scripted)
            {
                scripted.Step(hero);
            }
            else if (kind == PlayerKind::Auto)
            {
                input.startTime = wallClock;
                input.Update();
            }
            else if (AIPlayerManager::Get().players.Count() > 0)
            {
                static_cast<AutoPlayer*>(AIPlayerManager::Get().players[0])->inputs[0].startTime = wallClock;
            }
            return true;
        },
        (int)(kStageSecondsLimit * 60.0f / (float)frameInterval) + 3000);
    // A level the automatic players completed on their own is not a win.
    bool skipped = input.skipped;
    if (kind == PlayerKind::AI && AIPlayerManager::Get().players.Count() > 0)
    {
        skipped = static_cast<AutoPlayer*>(AIPlayerManager::Get().players[0])->inputs[0].skipped;
    }
    if (skipped)
    {
        out->won = 0;
    }
}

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
        { PlayLevel(c.kind, c.level, (unsigned)(i + 1) * 7919u, c.frameInterval, out); },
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
