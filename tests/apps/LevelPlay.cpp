#include "LevelPlay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "ProgramRun.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/PlatformLinux.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "ui/input/InputManager.h"
#include "cv/Input.h"
#include "world/Stage.h"

namespace programtest
{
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

namespace
{

// For a trace: the rounds in flight (at what height) and every hostile monster on the stage, with its place,
// health, distance from the hero and life state, and what last hurt the hero.
void PrintMonsterCensus(SOActor* hero, unsigned seed)
{
    Stage* stage = hero->stage;
    StageObject** results = stage->AcquireQueryBuffer();
    const Vector3 at = hero->transform.worldPosition;
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(results, &hero->GetFriendGroup(), at.x, at.y, 100000.0f);
    const LevelState& state = GameDirector::Get().GetLevelState();
    printf("s%u census t %.1f hero at %.0f,%.0f hp %.0f living %d world %dx%d last hurt by %s type %d amount %.1f "
           "at %.1f\n",
           seed, stage->GetTime() / 1000.0f, at.x, at.y, hero->GetHitPoints(), state.livingEnemies,
           stage->GetWorldWidth(), stage->GetWorldHeight(),
           hero->lastDamage.source.Get() != nullptr && hero->lastDamage.source.Get()->type != nullptr
               ? hero->lastDamage.source.Get()->type->name.CStr()
               : "-",
           hero->lastDamage.type, hero->lastDamage.amount, hero->lastDamage.time / 1000.0f);
    int all = stage->QueryActorsInRadius(results, at.x, at.y, 100000.0f);
    for (int i = 0; i < all; ++i)
    {
        SOActor* shot = SOActor_From(results[i]);
        if (shot != nullptr && shot->type != nullptr && strstr(shot->type->name.CStr(), "projectiles/") != nullptr)
        {
            printf("s%u  shot %s at %.0f,%.0f,%.1f hero z %.1f\n", seed, shot->type->name.CStr(),
                   shot->transform.worldPosition.x, shot->transform.worldPosition.y, shot->transform.worldPosition.z,
                   at.z);
        }
    }
    count =
        stage->QueryActorsInRadiusNotInFriendGroup(results, &hero->GetFriendGroup(), at.x, at.y, 100000.0f);
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(results[i]);
        if (actor == nullptr || actor == hero || actor->type == nullptr ||
            strstr(actor->type->name.CStr(), "monsters/") == nullptr)
        {
            continue;
        }
        float dx = actor->transform.worldPosition.x - at.x;
        float dy = actor->transform.worldPosition.y - at.y;
        printf("s%u  %s at %.0f,%.0f,%.0f hp %.0f/%.0f dist %.0f flags %x life %d alive %d\n", seed,
               actor->type->name.CStr(),
               actor->transform.worldPosition.x, actor->transform.worldPosition.y,
               actor->transform.worldPosition.z, actor->GetHitPoints(), actor->properties.maxHitPoints, sqrtf(dx * dx + dy * dy), actor->GetFlags(), actor->lifeState,
               actor->IsAlive());
    }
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

// The level a player plays just before this one on the same plane, as (chapter, level); false for the first.
bool PreviousLevel(int chapter, int level, int* previousChapter, int* previousLevel)
{
    if (level > 0)
    {
        *previousChapter = chapter;
        *previousLevel = level - 1;
        return true;
    }
    if (chapter <= MetaGame::CHAPTER_TUTORIAL)
    {
        return false;
    }
    *previousChapter = chapter - 1;
    *previousLevel = chapter - 1 == MetaGame::CHAPTER_TUTORIAL ? MetaGame::LAST_TUTORIAL_LEVEL
                                                               : MetaGame::LAST_CHAPTER_LEVEL;
    return true;
}

// The profile as a player has it who won every level before this one: the unlocks those wins gave and the
// plane reached.
void SetUpProgress(const LevelToPlay& level)
{
    int count = 0;
    if (level.plane > 0)
    {
        // Every plane after the first is reached through the last chapter's level.
        count = MetaGame::GetUnlockCount(MetaGame::FINAL_CHAPTER, 0, 0);
    }
    int chapter = 0;
    int previous = 0;
    if (PreviousLevel(level.chapter, level.level, &chapter, &previous))
    {
        int here = MetaGame::GetUnlockCount(chapter, previous, level.plane);
        count = here > count ? here : count;
    }
    if (count > 0)
    {
        UnlockManager::Get().UnlockUpTo(count);
    }
}

void CopyText(char* to, size_t size, const char* from)
{
    snprintf(to, size, "%s", from != nullptr ? from : "");
}
} // namespace

void PlayLevel(PlayerKind kind, const LevelToPlay& level, unsigned seed, int frameInterval, Outcome* out)
{
    if (getenv("CV_CAMPAIGN_TRACE") != nullptr)
    {
        // Whole lines, so that the traces of plays run at once interleave line by line.
        setvbuf(stdout, nullptr, _IOLBF, 0);
    }
    ProgramRun run({"--features", "NO_MULTITHREADED_LOADING"});
    ScriptedPlayer scripted(run);
    AutoPlayerInput input;
    bool started = false;
    bool playing = false;
    bool clockStarted = false;
    uint32_t lastTrace = ~0u;
    std::string lastTop;
    SOActor* hero = nullptr;
    run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (getenv("CV_CAMPAIGN_TRACE") != nullptr && top != lastTop)
            {
                printf("s%u screen %s\n", seed, top.c_str());
                lastTop = top;
            }
            if (!started && level.quickPlay)
            {
                float x = 0.0f;
                float y = 0.0f;
                if (top == "MainMenu" && ProgramRun::TopScreenReady() && ProgramRun::FindTopComp("QuickPlay", &x, &y))
                {
                    if (kind == PlayerKind::AI)
                    {
                        AIPlayerManager::Get().SetEnabled(true);
                    }
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    run.MouseUp(x, y);
                    CopyText(out->title, sizeof(out->title), "Quick Play");
                    CVI_PlatformSetFrameInterval(frameInterval);
                    srand(seed);
                    AIPlayer_SetRandom(nullptr);
                    started = true;
                }
                else if (top == "Intro" && ProgramRun::TopScreenReady())
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                }
                return true;
            }
            if (!started)
            {
                if (top == "MainMenu" || top == "Intro")
                {
                    // First, as it may move the game onto a profile of its own.
                    if (kind == PlayerKind::AI)
                    {
                        AIPlayerManager::Get().SetEnabled(true);
                    }
                    if (level.progressed)
                    {
                        SetUpProgress(level);
                    }
                    MetaGame::Get().SetActiveDifficulty(level.plane);
                    if (level.survival)
                    {
                        // The seed draws the arena.
                        srand(seed);
                        GameDirector::Get().PlaySurvival();
                    }
                    else
                    {
                        ProgramRun::StartCampaignLevel(level.chapter, level.level);
                        CopyText(out->title, sizeof(out->title),
                                 MetaGame::Get().GetLevel(level.level).title.CStr());
                    }
                    // Set once the renderer has set its own at start-up.
                    CVI_PlatformSetFrameInterval(frameInterval);
                    srand(seed);
                    AIPlayer_SetRandom(nullptr);
                    started = true;
                }
                return true;
            }
            // The level-up choice pauses the level until a perk is taken; the automatic player's input only
            // asks for it, so this player takes the first offer with the mouse, as a player clicks it.
            float px = 0.0f;
            float py = 0.0f;
            if (kind == PlayerKind::Auto && top == "ChooseGadget" && ProgramRun::TopScreenReady() &&
                ProgramRun::FindTopComp("SelectGadget_1", &px, &py))
            {
                run.MouseMove(px, py);
                run.MouseDown(px, py);
                run.MouseUp(px, py);
                out->perksTaken++;
                return true;
            }
            if (kind == PlayerKind::Auto && top == "ChooseGadget" && ProgramRun::TopScreenReady())
            {
                // No perk is offered (a fresh profile has unlocked none): the player leaves the choice with
                // the back key, and the level-ups stay unspent.
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                out->choicesLeftEmpty++;
                return true;
            }
            hero = ProgramRun::Hero();
            // A tutorial overlay may lie over the level; the player's input goes to it as a player's would.
            if (hero == nullptr || hero->stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
            {
                return !playing;
            }
            if (!playing)
            {
                input.Reset(0);
                playing = true;
                Player* player = GameDirector::Get().GetPlayer(0);
                actors::Player* logic = player != nullptr ? Rules_GetPlayerLogic(player) : nullptr;
                ActorType* weapon = logic != nullptr ? logic->GetWeaponType() : nullptr;
                CopyText(out->weapon, sizeof(out->weapon), weapon != nullptr ? weapon->name.CStr() : "");
                if (level.survival)
                {
                    CopyText(out->title, sizeof(out->title), hero->stage->name.CStr());
                }
            }
            if (!clockStarted && hero->stage->GetTime() > 0u)
            {
                // Again once the level clock runs: the stage loads on a worker thread that draws from the
                // same generator as the loading screens, in an order (and over a number of frames) that the
                // machine's load decides. From here on a seed plays the same level every time.
                srand(seed);
                clockStarted = true;
            }
            const LevelState& state = GameDirector::Get().GetLevelState();
            out->seconds = (float)hero->stage->GetTime() / 1000.0f;
            out->killed = state.enemiesKilled;
            out->levelUps = (int)GameDirector::Get().XPToLevel(GameDirector::Get().GetExperience());
            const ActorType* heroType = hero->GetActorType();
            out->healthScale = heroType != nullptr && heroType->properties.maxHitPoints > 0.0f
                                   ? hero->properties.maxHitPoints / heroType->properties.maxHitPoints
                                   : 0.0f;
            out->healthLeft = hero->properties.maxHitPoints > 0.0f
                                  ? hero->GetHitPoints() / hero->properties.maxHitPoints
                                  : 0.0f;
            if (state.won || state.lost || out->seconds > kStageSecondsLimit)
            {
                if (getenv("CV_CAMPAIGN_TRACE") != nullptr)
                {
                    // What the hero died of, and what stood round him.
                    PrintMonsterCensus(hero, seed);
                }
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
            if (getenv("CV_CAMPAIGN_TRACE") != nullptr && hero->stage->GetTime() / 500u != lastTrace)
            {
                lastTrace = hero->stage->GetTime() / 500u;
                if (lastTrace % 20u == 0u)
                {
                    PrintMonsterCensus(hero, seed);
                }
                AutoPlayerInput* driving = &input;
                if (kind == PlayerKind::AI && AIPlayerManager::Get().players.Count() > 0)
                {
                    driving = &static_cast<AutoPlayer*>(AIPlayerManager::Get().players[0])->inputs[0];
                }
                SOActor* aimed = driving->target.Get();
                if (aimed != nullptr && aimed->type != nullptr)
                {
                    printf("s%u aim t %.1f %s at %.0f,%.0f hp %.0f hero %.0f,%.0f facing %.2f\n",
                           seed, hero->stage->GetTime() / 1000.0f, aimed->type->name.CStr(),
                           aimed->transform.worldPosition.x, aimed->transform.worldPosition.y,
                           aimed->GetHitPoints(), hero->transform.worldPosition.x,
                           hero->transform.worldPosition.y, hero->transform.GetWorldAngle());
                }
                Player* player = GameDirector::Get().GetPlayer(0);
                SOActor* body = GameDirector::Get().GetPlayerActor(0, true);
                InputManager& in = GetInputManager();
                int fire = in.GetFirstBinding(0, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_FIRE);
                // The body the player drives (the mech while he rides it): its place, its legs' heading and
                // its aim, which its guns follow.
                printf("s%u t %.1f riding %d body %s at %.0f,%.0f facing %.2f aim %.2f hp %.0f/%.0f hero hp %.0f "
                       "energy %.1f target %d fire %d held %d pressed %d scheme %d pad %d kills %d\n",
                       seed, hero->stage->GetTime() / 1000.0f, player != nullptr && player->IsRidingMech(),
                       body != nullptr && body->type != nullptr ? body->type->name.CStr() : "-",
                       body != nullptr ? body->transform.worldPosition.x : 0.0f,
                       body != nullptr ? body->transform.worldPosition.y : 0.0f,
                       body != nullptr ? body->transform.GetWorldAngle() : 0.0f,
                       body != nullptr ? body->properties.aimAngle : 0.0f,
                       body != nullptr ? body->GetHitPoints() : 0.0f,
                       body != nullptr ? body->properties.maxHitPoints : 0.0f, hero->GetHitPoints(),
                       GameDirector::Get().GetMechManager().GetEnergy(), input.target.Get() != nullptr, fire,
                       fire != 0 ? (int)CV_Core_GetKeyState(fire) : -1,
                       in.IsActionPressed(0, INPUT_ACTION_FIRE), in.GetPlayerScheme(0),
                       in.GetPlayerGamepadIndex(0), GameDirector::Get().GetLevelState().enemiesKilled);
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
} // namespace programtest
