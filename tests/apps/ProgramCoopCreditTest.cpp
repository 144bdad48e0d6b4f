// A co-op level fought by both players, player 1 on the keyboard and mouse (in the mech the level seats him
// in), player 2 on a gamepad: on foot, then in the mech once player 1's ride ran down and player 2 climbed in
// with the pad's use button. Each player's kills and experience count from the actor he fights with, and the
// summary's co-op chart shows both players' XP and Kills bars, each in his own colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UiWalk.h"
#include "actors/brains/Player.h"
#include "actors/core/SOActor.h"
#include "cv/ContextImpLinux.h"
#include "framework/screens/Screen.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "screens/level/LevelEndedCards.h"
#include "screens/level/ScreenLevelEnded.h"
#include "world/Camera.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// Both players fight: player 1 aims the mouse at the monster nearest his actor with the button held, player 2
// the right stick with the right trigger held. The monsters are not what this is about: the heroes (and the
// mech) outlive them.
class TwoFighters
{
  public:
    TwoFighters(ProgramRun& run, int pad) : run(run), pad(pad) {}

    void Step()
    {
        for (int i = 0; i < 2; ++i)
        {
            for (SOActor* actor : {GameDirector::Get().GetPlayerActor(i, false), Steered(i)})
            {
                if (actor != nullptr && actor->IsAlive())
                {
                    actor->properties.hitPoints = actor->properties.maxHitPoints;
                }
            }
        }
        SOActor* first = Steered(0);
        SOActor* monster = first != nullptr ? programtest::NearestMonster(first) : nullptr;
        if (monster != nullptr)
        {
            Vector3 screen = first->stage->WorldToScreen(monster->transform.worldPosition);
            run.MouseMove(screen.x, screen.y);
        }
        if ((monster != nullptr) != mouseHeld)
        {
            mouseHeld = monster != nullptr;
            mouseHeld ? run.MouseDown(640.0f, 360.0f) : run.MouseUp(640.0f, 360.0f);
        }
        SOActor* second = Steered(1);
        monster = second != nullptr ? programtest::NearestMonster(second) : nullptr;
        if (monster != nullptr)
        {
            Vector3 from = second->stage->WorldToScreen(second->transform.worldPosition);
            Vector3 to = second->stage->WorldToScreen(monster->transform.worldPosition);
            float dx = to.x - from.x;
            float dy = to.y - from.y;
            float length = sqrtf(dx * dx + dy * dy);
            if (length > 1.0f)
            {
                run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, dx / length);
                run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, dy / length);
            }
        }
        run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, monster != nullptr ? 1.0f : 0.0f);
    }

    void Stop()
    {
        if (mouseHeld)
        {
            run.MouseUp(640.0f, 360.0f);
            mouseHeld = false;
        }
        run.GamepadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }

    // The actor the player steers: his hero, or the mech while he rides it.
    static SOActor* Steered(int index)
    {
        actors::Player* logic = Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(index));
        return logic != nullptr ? logic->GetActor(true) : nullptr;
    }

  private:
    ProgramRun& run;
    int pad;
    bool mouseHeld = false;
};

// The mean colour of a box of the frame just drawn (screen pixels, top-left x, y); false when it cannot be
// read.
bool MeanColour(float x, float y, int size, float rgb[3])
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)size * size * 4);
    // Rows count from the bottom.
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels((int)x, height - (int)y - size, size, size, pixels.data()))
    {
        return false;
    }
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
        {
            rgb[c] += pixels[i + c] / (float)(size * size);
        }
    }
    return true;
}

// The strongest of a colour's red, green and blue.
int Strongest(const float rgb[3])
{
    return rgb[0] >= rgb[1] && rgb[0] >= rgb[2] ? 0 : (rgb[1] >= rgb[2] ? 1 : 2);
}

bool Riding(int index)
{
    actors::Player* logic = Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(index));
    return logic != nullptr && logic->IsRidingMech();
}

const PlayerLevelStats& Stats(int index)
{
    return GameDirector::Get().GetLevelState().playerStats[index];
}
} // namespace

TEST(ProgramCoop, EachPlayersKillsAndExperienceCountFromWhatHeFightsWithAndTheChartShowsBoth)
{
    ProgramRun run;
    run.DrawInFull();
    const int pad = run.AttachGamepad();
    ASSERT_GE(pad, 0) << "no virtual gamepad";
    programtest::ScriptedRun script(run);
    TwoFighters fighters(run, pad);
    script.ReachMainMenu();
    // A player past the tutorial: the co-op map's first level of the first chapter has the mech.
    script.Do("past the tutorial",
              []
              {
                  Profile* profile = ProfileManager::Get().GetActiveProfile();
                  if (profile == nullptr)
                  {
                      return false;
                  }
                  for (const char* key : {"LEVEL_0_0", "LEVEL_0_1", "LEVEL_0_2"})
                  {
                      profile->SetValue("LEVEL_COMPLETED", key, "completed", "1");
                  }
                  profile->SetValue("CHAPTER_COMPLETED", "chapter_0", "completed", "1");
                  return true;
              });
    script.JoinCoopWithTheMouseAndAPad(pad);
    script.MoveTheMouseOverTheMap();
    // The unlocks the tutorial's wins give (the mech among them).
    script.Do("the tutorial's unlocks", [] { return UnlockManager::Get().GrantProgressUnlocks(), true; });
    script.ClickAt("the map's Play",
                   [](float* x, float* y) { return programtest::ControlCentre("play_shortcut", x, y); });
    bool firstRodeAtStart = false;
    script.Do(
        "the level with two heroes",
        [&]
        {
            GameDirector& director = GameDirector::Get();
            if (ProgramRun::TopScreenName() != "Stage" || director.GetNumberOfPlayers() != 2 ||
                director.GetPlayerActor(0, false) == nullptr || director.GetPlayerActor(1, false) == nullptr)
            {
                return false;
            }
            firstRodeAtStart = Riding(0);
            return true;
        },
        3000);
    // A tip over the level is clicked away as a player does; otherwise both fight.
    auto fight = [&](std::function<bool()> done)
    {
        auto frames = std::make_shared<int>(0);
        return [&, done, frames]
        {
            ++*frames;
            if (ProgramRun::TopScreenName() != "Stage")
            {
                fighters.Stop();
                if (*frames % 30 == 0 && programtest::TopAtRest())
                {
                    run.MouseMove(640.0f, 360.0f);
                    run.MouseDown(640.0f, 360.0f);
                    run.MouseUp(640.0f, 360.0f);
                }
                return false;
            }
            fighters.Step();
            return done();
        };
    };
    // On foot, player 2 scores; player 1 from the mech.
    script.Do("both fight", fight([] { return Stats(0).kills > 0 && Stats(1).kills > 0; }), 7200);
    PlayerLevelStats onFoot[2];
    script.Do("the mech runs down",
              [&]
              {
                  fighters.Stop();
                  onFoot[0] = Stats(0);
                  onFoot[1] = Stats(1);
                  GameDirector::Get().GetMechManager().SetEnergy(false, 0.0f);
                  return true;
              });
    script.Do(
        "player 1 on foot", [] { return !Riding(0); }, 600);
    // Charged again, as its parts found in the level charge it; player 2 climbs in with the pad's use button
    // (A).
    script.Do("the mech charged",
              []
              {
                  MechManager& mech = GameDirector::Get().GetMechManager();
                  mech.SetEnergy(false, mech.GetMaxEnergy());
                  return true;
              });
    script.Wait(10);
    script.Do("pad A down", [&] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, true), true; });
    script.Wait(6);
    script.Do("pad A up", [&] { return run.GamepadButton(pad, SDL_CONTROLLER_BUTTON_A, false), true; });
    script.Do(
        "player 2 in the mech", [] { return Riding(1); }, 600);
    PlayerLevelStats beforeRide[2];
    script.Do("before the ride",
              [&]
              {
                  beforeRide[0] = Stats(0);
                  beforeRide[1] = Stats(1);
                  return true;
              });
    auto rideFrames = std::make_shared<int>(0);
    script.Do("player 2 fights from the mech",
              fight(
                  [&, rideFrames]
                  {
                      // A kill counted for him, or his ride over (the mech's charge runs down within a
                      // minute).
                      return Stats(1).kills > beforeRide[1].kills || ++*rideFrames > 3600 || !Riding(1);
                  }),
              7200);
    PlayerLevelStats afterRide[2];
    script.Do("after the ride",
              [&]
              {
                  fighters.Stop();
                  afterRide[0] = Stats(0);
                  afterRide[1] = Stats(1);
                  return true;
              });
    script.EveryHeroFallsToTheSummary();
    // The summary clicked on, card by card, until its co-op chart has faded in; then the colour at the foot
    // of each player's XP bar, and his own.
    float fractions[2][2] = {{-1.0f, -1.0f}, {-1.0f, -1.0f}};
    float barColours[2][3] = {};
    float playerColours[2][3] = {};
    bool barsRead = false;
    auto clicks = std::make_shared<int>(0);
    script.Do(
        "the summary's co-op chart",
        [&, clicks]
        {
            Screen* screen = Screen::FindScreen("LevelEnded");
            auto* summary = dynamic_cast<ScreenLevelEnded*>(screen);
            UIComp* marker = summary != nullptr ? summary->GetComp("stats_marker") : nullptr;
            if (ProgramRun::TopScreenName() != "LevelEnded" || marker == nullptr)
            {
                return false;
            }
            if (marker->IsVisible() && marker->GetEffectiveAlpha() > 0.99f)
            {
                for (BaseDisplay* card : summary->cards)
                {
                    if (auto* chart = dynamic_cast<CoopStatsDisplay*>(card))
                    {
                        for (int p = 0; p < 2; ++p)
                        {
                            fractions[p][0] = chart->GetFraction(CoopStatsDisplay::CATEGORY_XP, p);
                            fractions[p][1] = chart->GetFraction(CoopStatsDisplay::CATEGORY_KILLS, p);
                        }
                        const UIPoint corner = marker->GetTopLeft();
                        const float scale = marker->GetScale() > 0.0f ? marker->GetScale() : 1.0f;
                        barsRead = true;
                        for (int p = 0; p < 2; ++p)
                        {
                            const float x = corner.x + 0.25f * marker->width +
                                            0.05f * marker->width * (float)p + 7.0f * scale;
                            const float y = corner.y + marker->height - 10.0f * scale;
                            barsRead = MeanColour(x, y, 6, barColours[p]) && barsRead;
                            const Color& colour = GameDirector::Get().GetPlayer(p)->colour;
                            playerColours[p][0] = colour.r;
                            playerColours[p][1] = colour.g;
                            playerColours[p][2] = colour.b;
                        }
                    }
                }
                return true;
            }
            if (++*clicks % 40 == 0 && programtest::TopAtRest())
            {
                run.MouseMove(640.0f, 360.0f);
                run.MouseDown(640.0f, 360.0f);
                run.MouseUp(640.0f, 360.0f);
            }
            return false;
        },
        6000);
    const int code = run.Run([&](int frame) { return script(frame); }, 40000);

    ASSERT_EQ(script.failed, "");
    ASSERT_TRUE(script.Finished()) << "the run ended (code " << code << ") on "
                                   << ProgramRun::TopScreenName();
    printf("on foot: kills %d / %d, xp %d / %d; player 2's ride: kills +%d, xp +%d, damage +%.0f\n",
           onFoot[0].kills, onFoot[1].kills, onFoot[0].experienceEarned, onFoot[1].experienceEarned,
           afterRide[1].kills - beforeRide[1].kills,
           afterRide[1].experienceEarned - beforeRide[1].experienceEarned,
           afterRide[1].damageDealt - beforeRide[1].damageDealt);
    EXPECT_TRUE(firstRodeAtStart) << "the level did not seat player 1 in the mech";
    // The mech's hits and kills are player 2's while he rides it.
    EXPECT_GT(afterRide[1].damageDealt, beforeRide[1].damageDealt) << "the mech's hits went to nobody";
    EXPECT_GT(afterRide[1].kills, beforeRide[1].kills) << "the mech's kills went to nobody";
    EXPECT_GT(afterRide[1].experienceEarned, beforeRide[1].experienceEarned);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_GT(fractions[p][0], 0.0f) << "no XP bar for player " << p + 1;
        EXPECT_GT(fractions[p][1], 0.0f) << "no Kills bar for player " << p + 1;
    }
    // Each player's bars are drawn in his colour (the bar picture is grey; an orange one made player 1's blue
    // bars green).
    ASSERT_TRUE(barsRead);
    for (int p = 0; p < 2; ++p)
    {
        printf("player %d: bar %.0f %.0f %.0f, colour %.2f %.2f %.2f\n", p + 1, barColours[p][0],
               barColours[p][1], barColours[p][2], playerColours[p][0], playerColours[p][1],
               playerColours[p][2]);
        EXPECT_GT(barColours[p][0] + barColours[p][1] + barColours[p][2], 30.0f)
            << "no bar drawn for player " << p + 1;
        EXPECT_EQ(Strongest(barColours[p]), Strongest(playerColours[p])) << "player " << p + 1 << "'s bar";
    }
}
