// The developer keys of a running level, pressed through the shell's key mapping into the program: the
// camera's distance and tilt keys, and the game listener's cheats (god mode, a level of experience, the
// virtual controls, a sweep line under the mouse, four co-op heroes).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "ScriptedRun.h"
#include "actors/core/SOActor.h"
#include "editors/diagnostics/AIPlayer.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/input/InputManager.h"
#include "world/CameraManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
struct Press
{
    const char* what;
    SDL_Keycode key;
    int heldFrames;
    // Before the press, and after it once the frames have run.
    std::function<void()> before;
    std::function<void()> after;
};
} // namespace

TEST(ProgramDeveloperKeys, CameraAndListenerKeysWorkInALevel)
{
    ProgramRun run({"--developer"});
    GameDirector& director = GameDirector::Get();
    float distance = 0.0f;
    float pitch = 0.0f;
    float experience = 0.0f;
    float level = 0.0f;
    int shapes = 0;
    bool virtualBefore = true;
    std::vector<std::string> results;
    auto record = [&](const std::string& line) { results.push_back(line); };

    const std::vector<Press> presses = {
        {"farther", SDLK_KP_PLUS, 30, [&] { distance = director.GetCamera().GetCurrentDistance(); },
         [&]
         {
             if (!(director.GetCamera().GetCurrentDistance() > distance + 100.0f))
             {
                 record("the number pad's plus leaves the camera where it was");
             }
         }},
        {"nearer", SDLK_KP_MINUS, 30, [&] { distance = director.GetCamera().GetCurrentDistance(); },
         [&]
         {
             if (!(director.GetCamera().GetCurrentDistance() < distance - 100.0f))
             {
                 record("the number pad's minus leaves the camera where it was");
             }
         }},
        {"tilt", SDLK_PAGEUP, 30, [&] { pitch = director.GetCamera().pitch; },
         [&]
         {
             if (!(director.GetCamera().pitch > pitch + 0.05f))
             {
                 record("page up leaves the camera's pitch");
             }
         }},
        {"god mode", SDLK_7, 1, [] {},
         [&]
         {
             Player* player = director.GetPlayer(0);
             bool hasPerk = false;
             for (int i = 0; player != nullptr && i < player->GetPerks().Count(); ++i)
             {
                 hasPerk = hasPerk || player->GetPerks()[i] == "GOD_MODE";
             }
             if (!hasPerk || director.GetMechManager().GetMaxEnergy() != 10000.0f)
             {
                 record("'7' gives no god mode");
             }
         }},
        {"virtual controls", SDLK_t, 1, [&] { virtualBefore = GetInputManager().IsUsingVirtualControls(); },
         [&]
         {
             if (GetInputManager().IsUsingVirtualControls() == virtualBefore)
             {
                 record("'T' leaves the virtual controls as they were");
             }
         }},
        {"virtual controls back", SDLK_t, 1, [] {},
         [&]
         {
             if (GetInputManager().IsUsingVirtualControls() != virtualBefore)
             {
                 record("a second 'T' does not switch the virtual controls back");
             }
         }},
        {"sweep", SDLK_b, 1,
         [&]
         {
             Stage* stage = director.GetStage();
             // Inside the ring, the 200-unit line clear of its walls.
             Vector3 screen = stage->WorldToScreen(Vector3{450.0f, 450.0f, 0.0f});
             // The shell follows the mouse while a button is down.
             run.MouseDown(screen.x, screen.y);
             run.MouseUp(screen.x, screen.y);
             shapes = stage->GetNumberOfDebugShapes();
         },
         [&]
         {
             if (director.GetStage()->GetNumberOfDebugShapes() != shapes + 1)
             {
                 record("'B' draws no sweep line in the open ring");
             }
         }},
        {"co-op", SDLK_0, 1, [] {},
         [&]
         {
             int spawned = 0;
             for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
             {
                 spawned += director.GetPlayerActor(i, false) != nullptr ? 1 : 0;
             }
             if (director.GetNumberOfPlayers() != 4 || spawned != 4 ||
                 GetInputManager().GetNumberOfPlayers() != 4)
             {
                 record("'0' does not start four co-op heroes");
             }
         }},
        // Last: a new level puts its overlay on top of the level.
        {"experience", SDLK_6, 1,
         [&]
         {
             experience = director.GetExperience();
             level = director.XPToLevel(experience);
         },
         [&]
         {
             if (!(director.XPToLevel(director.GetExperience()) >= std::floor(level) + 1.0f))
             {
                 record("'6' adds no level of experience");
             }
         }},
    };

    enum Phase
    {
        MENUS,
        MAP,
        SETTLING,
        PRESSING
    };
    Phase phase = MENUS;
    int since = 0;
    size_t next = 0;
    run.Run(
        [&](int)
        {
            ++since;
            switch (phase)
            {
            case MENUS:
                if (ProgramRun::TopScreenName() == "MainMenu" || ProgramRun::TopScreenName() == "Intro")
                {
                    // A player who has won the first level: the map's recount grants its unlock, the mech.
                    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
                    {
                        profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
                    }
                    GetScreenManager().PushScreenByName("WorldMap", 0);
                    phase = MAP;
                    since = 0;
                }
                return true;
            case MAP:
                // Salt Marsh: the hero starts in the open middle of a ring of walls.
                if (since > 10)
                {
                    ProgramRun::StartCampaignLevel(2, 1);
                    phase = SETTLING;
                    since = 0;
                }
                return true;
            case SETTLING:
                if (ProgramRun::Hero() == nullptr || ProgramRun::TopScreenName() != "Stage" || since < 60)
                {
                    since = ProgramRun::Hero() == nullptr ? 0 : since;
                    return true;
                }
                phase = PRESSING;
                since = 0;
                return true;
            case PRESSING:
            {
                const Press& press = presses[next];
                // A tutorial overlay (the mech's energy, shown when it first changes) takes the keys while it
                // is up: the next key waits until it has gone.
                if (since <= 4 && ProgramRun::TopScreenName() != "Stage")
                {
                    since = 0;
                    return true;
                }
                // A few frames between the state read and the key, for a mouse move to arrive.
                if (since == 1)
                {
                    press.before();
                }
                if (since == 4)
                {
                    run.KeyDown(press.key);
                }
                if (since == 4 + press.heldFrames)
                {
                    run.KeyUp(press.key);
                }
                if (since == 13 + press.heldFrames)
                {
                    press.after();
                    since = 0;
                    ++next;
                }
                return next < presses.size();
            }
            }
            return false;
        },
        12000);
    EXPECT_EQ(next, presses.size()) << "the level never took every key";
    for (const std::string& line : results)
    {
        ADD_FAILURE() << line;
    }
}

namespace
{
// Ctrl held around a key, as a user presses a chord.
void Chord(ProgramRun& run, programtest::ScriptedRun& script, SDL_Keycode key)
{
    script.Do("ctrl down", [&run] { return run.KeyDown(SDLK_LCTRL), true; });
    script.Key(key);
    script.Do("ctrl up", [&run] { return run.KeyUp(SDLK_LCTRL), true; });
    script.Wait(5);
}

int LinesWith(const std::vector<std::string>& lines, const char* text)
{
    int n = 0;
    for (const std::string& line : lines)
    {
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}
} // namespace

// Ctrl+A and Ctrl+S typed into a text field (selecting its text, say) are the field's: neither switches the
// automatic player on nor takes screenshots. On a screen without one both developer keys act.
TEST(ProgramDeveloperKeys, KeysTypedIntoATextFieldAreNoDeveloperKeys)
{
    ProgramRun run({"--developer"});
    programtest::ScriptedRun script(run);
    bool playerInTheField = true;
    std::string topAfterTheField;
    bool playerOnTheMenu = false;
    script.ReachMainMenu();
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("DatabaseSearcher");
    script.WaitTop("DatabaseSearcher");
    script.Click("Filter");
    script.Type("chapter");
    Chord(run, script, SDLK_a);
    Chord(run, script, SDLK_s);
    script.Wait(20);
    script.Do("the field's keys",
              [&]
              {
                  playerInTheField = AIPlayerManager::Get().IsEnabled();
                  topAfterTheField = ProgramRun::TopScreenName();
                  return true;
              });
    script.Key(SDLK_ESCAPE);
    script.WaitTop("Editors");
    script.Key(SDLK_ESCAPE);
    script.WaitTop("MainMenu");
    Chord(run, script, SDLK_s);
    script.Wait(20);
    Chord(run, script, SDLK_a);
    script.Do("the menu's keys", [&] { return playerOnTheMenu = AIPlayerManager::Get().IsEnabled(), true; });
    // Off again before it clicks anything.
    Chord(run, script, SDLK_a);
    run.Run(std::ref(script), 30000);
    ASSERT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    const std::vector<std::string> lines = run.LogLines();
    EXPECT_FALSE(playerInTheField) << "Ctrl+A in the text field switched the automatic player on";
    EXPECT_EQ(topAfterTheField, "DatabaseSearcher");
    EXPECT_TRUE(playerOnTheMenu) << "Ctrl+A on the main menu left the automatic player off";
    EXPECT_EQ(LinesWith(lines, "AI Player is now ENABLED"), 1);
    // The one report is the main menu's Ctrl+S.
    EXPECT_EQ(LinesWith(lines, "[POPUP] Screenshot sizes can be defined"), 1);
}

namespace
{
struct GodModeSeen
{
    bool perk = false;
    float maxEnergy = 0.0f;
    float maxHitPoints = 0.0f;
};

GodModeSeen LookAtGodMode()
{
    GodModeSeen seen;
    GameDirector& director = GameDirector::Get();
    Player* player = director.GetPlayer(0);
    for (int i = 0; player != nullptr && i < player->GetPerks().Count(); ++i)
    {
        seen.perk = seen.perk || player->GetPerks()[i] == "GOD_MODE";
    }
    seen.maxEnergy = director.GetMechManager().GetMaxEnergy();
    SOActor* hero = director.GetPlayerActor(0, false);
    seen.maxHitPoints = hero != nullptr ? hero->properties.maxHitPoints : 0.0f;
    return seen;
}
} // namespace

// God mode ('7') is the level's: the restarted level has the hero and the mech of a level without it, as
// the next level has, rather than the mech's ten thousand of energy from then on.
TEST(ProgramDeveloperKeys, GodModeEndsWithItsLevel)
{
    ProgramRun run({"--developer"});
    programtest::Script script(run);
    GodModeSeen before;
    GodModeSeen given;
    GodModeSeen restarted;
    int settled = 0;
    auto settle = [&settled](int)
    {
        settled = ProgramRun::Hero() != nullptr && programtest::TopIs("Stage") ? settled + 1 : 0;
        if (settled < 60)
        {
            return false;
        }
        settled = 0;
        return true;
    };
    script.Add(
        [](int)
        {
            if (!programtest::TopIs("MainMenu"))
            {
                return false;
            }
            // A player who has won the first level, so that the level has its mech.
            ProfileManager::Get().GetActiveProfile()->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
            GetScreenManager().PushScreenByName("WorldMap", 0);
            return true;
        });
    script.WaitFor("WorldMap");
    script.Do([] { ProgramRun::StartCampaignLevel(1, 0); });
    script.Add(settle);
    script.Do([&] { before = LookAtGodMode(); });
    script.Do([&] { run.KeyDown(SDLK_7); });
    script.Do([&] { run.KeyUp(SDLK_7); });
    script.Add([](int) { return GameDirector::Get().GetMechManager().GetMaxEnergy() > 30.0f; });
    script.Do([&] { given = LookAtGodMode(); });
    script.BackTo("PauseMenu");
    script.Click("PauseMenu", "Restart");
    script.WaitFor("LoadingStage");
    script.Add(settle);
    script.Do([&] { restarted = LookAtGodMode(); });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done()) << "the level was not restarted; clicks: " << script.clicks.size();
    EXPECT_FALSE(before.perk);
    EXPECT_TRUE(given.perk);
    EXPECT_EQ(given.maxEnergy, 10000.0f);
    EXPECT_FALSE(restarted.perk) << "the restarted level's hero is still in god mode";
    EXPECT_EQ(restarted.maxEnergy, before.maxEnergy) << "the mech keeps god mode's energy";
    EXPECT_EQ(restarted.maxHitPoints, before.maxHitPoints);
}
