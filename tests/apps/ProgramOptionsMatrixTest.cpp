// Every option of the Options pages (gameplay, graphics, display, controls, sound), one at a time and in a
// few combinations, and the feature words the game tests: with each, a level is entered, its stage is drawn
// (its pixels, not the clear colour under the HUD), the hero walks on the key bound to "right" and fires on
// the mouse, and the level is won or lost and left through its summary back to the map. One case per process
// (ctest runs each in its own).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "cv/AudioManager.h"
#include "cv/ContextImpLinux.h"
#include "cv/Engine.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/input/InputManager.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "options/GameOptions.h"

using programtest::ProgramRun;

namespace
{
// The controls' keyboard kind.
constexpr int kKeyboard = 0;

struct OptionCase
{
    const char* name;
    // Options of the table with their stored texts, as the Options pages write them.
    std::vector<std::pair<GameOption, const char*>> profile;
    // Global values (the display page's).
    std::vector<std::pair<const char*, const char*>> global;
    // Feature words, given as one quoted --features word.
    const char* features = nullptr;
    // Movement "right" bound to this engine key code (0 keeps the default).
    int rightKey = 0;
    // Lose the level (else it is won).
    bool lose = false;
    // The sound page's effect and music volumes (negative keeps them).
    float volume = -1.0f;
    // Bloom's glow chain takes a software renderer a quarter of a second a frame: it stays on for the
    // drawing check only.
    bool bloomForTheDrawingOnly = false;
};

std::ostream& operator<<(std::ostream& out, const OptionCase& c)
{
    return out << c.name;
}

// The engine's key codes the cases bind, as SDL keys.
SDL_Keycode SdlKeyOf(int code)
{
    static const std::map<int, SDL_Keycode> keys = {
        {'D', SDLK_d}, {'L', SDLK_l}, {39, SDLK_RIGHT}, {'6', SDLK_6}, {'F', SDLK_f}};
    auto found = keys.find(code);
    return found != keys.end() ? found->second : SDLK_d;
}

const std::vector<OptionCase> kCases = {
    {"defaults", {}, {}},
    // Gameplay.
    {"no_gore", {{GameOption::ShowGore, "0"}}, {}},
    {"no_screen_shake", {{GameOption::ScreenShake, "0"}}, {}, nullptr, 0, true},
    {"fallen_fade_zero", {{GameOption::DecayDelay, "0"}}, {}},
    {"most_enemies", {{GameOption::MaxEnemies, "900"}}, {}, nullptr, 0, true},
    {"camera_near", {{GameOption::CameraDistance, "0.6"}}, {}},
    {"camera_far", {{GameOption::CameraDistance, "1.6"}}, {}, nullptr, 0, true},
    // Graphics.
    {"post_processing", {{GameOption::PostProcessing, "1"}}, {}},
    {"bloom", {{GameOption::Bloom, "1"}}, {}, nullptr, 0, true, -1.0f, true},
    {"fxaa", {{GameOption::Fxaa, "1"}}, {}},
    {"post_processing_bloom_fxaa",
     {{GameOption::PostProcessing, "1"}, {GameOption::Bloom, "1"}, {GameOption::Fxaa, "1"}},
     {},
     nullptr,
     0,
     false,
     -1.0f,
     true},
    {"post_processing_fxaa",
     {{GameOption::PostProcessing, "1"}, {GameOption::Fxaa, "1"}},
     {},
     nullptr,
     0,
     true},
    {"resolution_detail_25", {{GameOption::ResolutionDetail, "25"}}, {}},
    {"particles_low", {{GameOption::ParticleDetailLevel, "2"}}, {}, nullptr, 0, true},
    {"uhq_textures_30fps", {{GameOption::UltraTextures, "1"}, {GameOption::ThirtyFpsMode, "1"}}, {}},
    // Display: a windowed start of the desktop's size.
    {"windowed",
     {},
     {{"WINDOWED", "1"}, {"DISPLAY_WIDTH", "1280"}, {"DISPLAY_HEIGHT", "720"}},
     nullptr,
     0,
     true},
    // Controls.
    {"arrow_keys", {}, {}, nullptr, 39},
    {"letter_key", {{GameOption::WeaponLock, "1"}}, {}, nullptr, 'L', true},
    {"controls_options",
     {{GameOption::TeleportToAimDirection, "1"},
      {GameOption::GamepadAutofire, "1"},
      {GameOption::MoveVirtualSticks, "0"},
      {GameOption::ShowVirtualControls, "0"},
      {GameOption::VirtualTeleportButton, "1"},
      {GameOption::VirtualAbilityButton, "1"}},
     {}},
    // Sound.
    {"silent", {}, {}, nullptr, 0, true, 0.0f},
    {"loud", {}, {}, nullptr, 0, false, 1.0f},
};

// The feature words the game's screens, HUD and rules test, alone and with options. With VIRTUAL_CONTROLS
// (a touch screen turns it on) the keyboard and mouse still play beside the on-screen controls.
const std::vector<OptionCase> kFeatureCases = {
    // Feature words the game's screens, HUD and rules test.
    {"virtual_controls", {}, {}, "VIRTUAL_CONTROLS"},
    {"small_ui", {}, {}, "SMALL_UI", 0, true},
    {"hide_coop_notched", {}, {}, "HIDE_COOP NOTCHED_DISPLAY"},
    {"resource_optimization", {}, {}, "RESOURCE_OPTIMIZATION", 0, true},
    {"mobile_performance", {{GameOption::ThirtyFpsMode, "1"}}, {}, "MOBILE_PERFORMANCE_OPTIONS"},
    {"perks_and_slowdown", {}, {}, "AUTOMATIC_PERKS LEVEL_UP_SLOWDOWN", 0, true},
    {"interfaces", {}, {}, "GAMEPAD_INTERFACE TOUCH_GAMEPAD MOUSE_INTERFACE HIDE_UI_SELECTOR_UNTIL_INPUT"},
    {"services",
     {},
     {},
     "NEWS TEST_NEWS TESTER_VERSION USE_CLOUD NO_EXTERNAL_LINKS NO_ACHIEVEMENT_SYNCING_ON_AUTHENTICATION "
     "SEND_ACHIEVEMENTS_MULTIPLE_TIMES HIDE_ACHIEVEMENT_NOTIFICATIONS",
     0,
     true},
    {"loading_and_saving",
     {},
     {},
     "NO_MULTITHREADED_LOADING NO_MULTITHREADED_SAVING NO_INGAME_SAVE NO_RESTART SKIP_MODEL_OPTIMIZATION "
     "NORMAL_SPEED DYNAMIC_LANGUAGE DISPLAY_OPTIONS_NO_RESOLUTION CONSOLE_CONTROLS GRAB_SPLASH"},
    // A few together.
    {"combined_graphics_controls_features",
     {{GameOption::PostProcessing, "1"},
      {GameOption::Bloom, "1"},
      {GameOption::ShowGore, "0"},
      {GameOption::CameraDistance, "1.4"}},
     {},
     "SMALL_UI VIRTUAL_CONTROLS",
     39,
     true,
     0.3f,
     true},
    {"combined_low_end",
     {{GameOption::ResolutionDetail, "50"},
      {GameOption::ParticleDetailLevel, "2"},
      {GameOption::MaxEnemies, "60"}},
     {},
     "RESOURCE_OPTIMIZATION HIDE_COOP",
     'F'},
};

struct Seen
{
    int level = 0;
    // Of the stage's middle: the share of pixels of its most common colour (1 when all are one colour).
    float plainShare = -1.0f;
    float walked = 0.0f;
    bool fired = false;
    bool ended = false;
    bool endedAsWanted = false;
    bool left = false;
    std::string stoppedAt;
};

// The share of the most common colour (in coarse steps) in a box of the frame just drawn; -1 when it cannot be
// read.
float PlainShare(int x, int y, int w, int h)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels(x, height - y - h, w, h, pixels.data()))
    {
        return -1.0f;
    }
    std::map<uint32_t, int> counts;
    int most = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // Sixteen levels a channel: the screen's noise overlay shifts a cleared screen by a few steps.
        uint32_t colour = pixels[i] >> 4 | (pixels[i + 1] >> 4) << 4 | (pixels[i + 2] >> 4) << 8;
        most = std::max(most, ++counts[colour]);
    }
    return (float)most / (float)(w * h);
}

SOActor* ShotOf(SOActor* hero)
{
    Stage* stage = hero->stage;
    for (int i = 0; i < stage->GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage->GetActorByIndex(i));
        if (actor == nullptr || !actor->IsLive() || !actor->HasFlags(ACTOR_FLAG_PROJECTILE))
        {
            continue;
        }
        // The launcher is the hero or a prop he carries (his gun).
        StageObject* owner = actor->owner.Get();
        if (owner == hero)
        {
            return actor;
        }
        for (int j = 0; j < hero->GetNumberOfChildActors(); ++j)
        {
            if (owner == hero->GetChildActor(j))
            {
                return actor;
            }
        }
    }
    return nullptr;
}

void SetUp(const OptionCase& c)
{
    if (Profile* profile = ProfileManager::Get().GetActiveProfile())
    {
        for (const auto& [option, value] : c.profile)
        {
            GameOptions::SetText(option, value);
        }
        // The once-only hint on the level's progress stops the stage for a while when the sixth monster
        // comes, which at 30 frames a second falls inside the walk: this player has seen it.
        profile->SetValue("UI_HINTS", "progress_overlay", "show", "0");
    }
    for (const auto& [key, value] : c.global)
    {
        ProfileManager::Get().SetGlobalValue(key, value);
    }
    if (c.volume >= 0.0f)
    {
        AudioManager::Get()->SetEffectVolume(c.volume);
        AudioManager::Get()->SetMusicVolume(c.volume, 0.0f);
    }
    if (c.rightKey != 0)
    {
        GetInputManager().BindKeyToAction(kKeyboard, INPUT_ACTION_RIGHT, c.rightKey);
        GetInputManager().SaveSettings();
    }
    ProfileManager::Get().SaveAllProfiles();
}

Seen Play(const OptionCase& c)
{
    std::vector<std::string> args;
    if (c.features != nullptr)
    {
        args = {"--features", c.features};
    }
    ProgramRun run(args);
    run.DrawInFull();
    Seen seen;
    bool started = false;
    int levelFrame = 0;
    int endedFrames = 0;
    Vector3 start;
    SDL_Keycode right = SDLK_d;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    programtest::HeldClick click;
    int rest = 0;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (click.Step(run, frame, &rest))
            {
                return true;
            }
            if (!started)
            {
                // The first start's intro is skipped as a player skips it.
                // So is the tester's welcome over the menu (and What's New under it).
                if (top == "Intro" || top == "QuillonGameIntro" ||
                    ((top == "WelcomeTester" || top == "WhatsNew") && rest > 10))
                {
                    if (frame % 30 == 0)
                    {
                        run.KeyDown(SDLK_ESCAPE);
                        run.KeyUp(SDLK_ESCAPE);
                    }
                    return true;
                }
                if (top == "MainMenu" && rest > 10 && ProfileManager::Get().GetActiveProfile() != nullptr)
                {
                    SetUp(c);
                    // The first level of the first chapter: no tutorial, and its summary leads to the map.
                    ProgramRun::StartCampaignLevel(1, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (seen.level == 0)
            {
                if (hero == nullptr || hero->stage == nullptr || top != "Stage" || rest < 30)
                {
                    return true;
                }
                seen.level = 1;
                start = hero->transform.worldPosition;
                int code = GetInputManager().GetBinding(INPUT_ACTION_RIGHT, kKeyboard, 0);
                right = SdlKeyOf(code);
            }
            if (seen.level == 1)
            {
                ++levelFrame;
                if (hero == nullptr || hero->stage == nullptr)
                {
                    seen.stoppedAt = "the hero went away";
                    return false;
                }
                hero->properties.hitPoints = hero->properties.maxHitPoints;
                if (levelFrame == 1)
                {
                    // The stage's middle, clear of the HUD at the screen's edges.
                    seen.plainShare = PlainShare(340, 180, 600, 360);
                    if (c.bloomForTheDrawingOnly)
                    {
                        GetEmberlineCore().GetEngineSettings().SetBoolean("draw_bloom_filter", false);
                    }
                    run.KeyDown(right);
                }
                if (levelFrame == 90)
                {
                    run.KeyUp(right);
                    seen.walked = hero->transform.worldPosition.x - start.x;
                    Vector3 at = hero->transform.worldPosition;
                    Vector3 aim = hero->stage->WorldToScreen(Vector3{at.x + 200.0f, at.y, 0.0f});
                    mouseX = aim.x;
                    mouseY = aim.y;
                    run.MouseMove(mouseX, mouseY);
                    run.MouseDown(mouseX, mouseY);
                }
                if (levelFrame > 90 && !seen.fired)
                {
                    seen.fired = ShotOf(hero) != nullptr;
                }
                if (levelFrame == 150)
                {
                    run.MouseUp(mouseX, mouseY);
                    if (c.lose)
                    {
                        hero->stage->DealDamage(nullptr, hero, 0, 1.0e6f);
                    }
                    else
                    {
                        GameDirector::Get().CompleteLevel();
                    }
                    seen.level = 2;
                }
                return true;
            }
            LevelState& state = GameDirector::Get().GetLevelState();
            if (top == "LevelEnded")
            {
                if (!seen.ended)
                {
                    seen.ended = true;
                    seen.endedAsWanted = c.lose ? state.lost && !state.won : state.won && !state.lost;
                }
                float x = 0.0f;
                float y = 0.0f;
                // Esc shows the summary's buttons at once; its "ok" leaves.
                if (++endedFrames % 60 == 0 && !programtest::ControlCentre("ok", &x, &y))
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                }
                else if (rest > 10 && programtest::ControlCentre("ok", &x, &y))
                {
                    click.Begin(run, x, y, frame);
                }
                return endedFrames < 2400;
            }
            if (seen.ended && (top == "WorldMap" || top == "MainMenu"))
            {
                seen.left = true;
                return false;
            }
            return true;
        },
        9000);
    if (seen.stoppedAt.empty() && !seen.left)
    {
        seen.stoppedAt = "top screen '" + ProgramRun::TopScreenName() + "'";
    }
    return seen;
}

class ProgramOptionsMatrix : public ::testing::TestWithParam<OptionCase>
{
};
} // namespace

TEST_P(ProgramOptionsMatrix, TheLevelIsDrawnPlayedAndLeft)
{
    const OptionCase& c = GetParam();
    Seen seen = Play(c);
    ASSERT_EQ(seen.level, 2) << "the level was not entered or not played through; " << seen.stoppedAt;
    EXPECT_GE(seen.plainShare, 0.0f) << "the frame could not be read";
    // A cleared screen under the HUD is one colour; the arena's ground, walls and light are many.
    EXPECT_LT(seen.plainShare, 0.5f) << "the stage was not drawn";
    EXPECT_GT(seen.walked, 40.0f) << "the hero did not walk";
    EXPECT_TRUE(seen.fired) << "the hero did not fire";
    EXPECT_TRUE(seen.ended) << "the level did not end";
    EXPECT_TRUE(seen.endedAsWanted) << (c.lose ? "the level was not lost" : "the level was not won");
    EXPECT_TRUE(seen.left) << "the summary was not left; " << seen.stoppedAt;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramOptionsMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(FeatureWords, ProgramOptionsMatrix, ::testing::ValuesIn(kFeatureCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });
