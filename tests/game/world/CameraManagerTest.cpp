// The game camera: the distance option, shakes and their strengths, the shake's motion, the focus course,
// the spread of several players and the stage bounds.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "WorldQueryTestSupport.h"
#include "options/GameOptions.h"
#include "world/CameraManager.h"

namespace
{
// The stand-in profile's options, by key.
std::map<std::string, std::string> g_options;
std::vector<StageObject*> g_players;
std::vector<float> g_vibrations;
int g_pauses = 0;
int g_resumes = 0;

class CameraManagerTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        WorldQueryFixture::SetUp();
        g_options.clear();
        g_players.clear();
        g_vibrations.clear();
        g_pauses = 0;
        g_resumes = 0;
        ProfileValueHooks& values = Options_ProfileValueHooks();
        values.getProfileValue = [](const char*, const char* node, const char*) -> const char*
        {
            auto found = g_options.find(node);
            return found != g_options.end() ? found->second.c_str() : nullptr;
        };
        values.setProfileValue = [](const char*, const char* node, const char*, const char* value)
        { g_options[node] = value; };
        CameraManagerServices services;
        services.getPlayerActors = [](StageObject** actors, int maximum)
        {
            int count = 0;
            for (StageObject* actor : g_players)
            {
                if (count < maximum)
                {
                    actors[count++] = actor;
                }
            }
            return count;
        };
        services.isActorAlive = [](StageObject* actor) { return actor->IsLive(); };
        services.vibrate = [](float strength, float) { g_vibrations.push_back(strength); };
        services.pauseLoopingSounds = [] { ++g_pauses; };
        services.resumeLoopingSounds = [] { ++g_resumes; };
        CameraManager_SetServices(&services);
    }
    void TearDown() override
    {
        CameraManager_SetServices(nullptr);
        Options_ProfileValueHooks() = ProfileValueHooks();
        WorldQueryFixture::TearDown();
    }

    CameraManager manager;
};
} // namespace

TEST_F(CameraManagerTest, DistanceOptionClamped)
{
    struct Case
    {
        const char* option;
        float distance;
    };
    const Case cases[] = {{"3000", 2000.0f}, {"100", 650.0f}, {"900", 900.0f}, {nullptr, 1500.0f}};
    for (const Case& c : cases)
    {
        g_options.clear();
        if (c.option != nullptr)
        {
            GameOptions::SetText(GameOption::CameraDistance, c.option);
        }
        manager.AddCamShake(10, 10, 1);
        manager.Reset();
        EXPECT_FLOAT_EQ(manager.GetCameraDistance(), c.distance) << (c.option ? c.option : "absent");
        EXPECT_FLOAT_EQ(manager.GetCurrentDistance(), c.distance);
        EXPECT_EQ(manager.GetNumberOfEffects(), 0);
    }
}

TEST_F(CameraManagerTest, ShakesShareTheirStrengthAndAlwaysVibrate)
{
    manager.AddCamShake(30, 10, 0.5f);
    manager.AddCamShake(30, 10, 0.5f);
    manager.AddCamShake(30, 10, 0.5f);
    ASSERT_EQ(manager.GetNumberOfEffects(), 3);
    const float expected[3] = {30.0f, 15.0f, 10.0f};
    for (int i = 0; i < 3; ++i)
    {
        auto* shake = static_cast<CameraManager::CamShake*>(manager.GetEffect(i));
        EXPECT_FLOAT_EQ(shake->amplitude[0], expected[i]);
        EXPECT_FLOAT_EQ(shake->amplitude[2], expected[i]);
        EXPECT_GE(shake->phase[1], 0.0f);
        EXPECT_LT(shake->phase[1], 1.0f);
    }
    GameOptions::SetScreenShake(false);
    manager.AddCamShake(100, 10, 0.5f);
    EXPECT_EQ(manager.GetNumberOfEffects(), 3);
    ASSERT_EQ(g_vibrations.size(), 4u);
    EXPECT_FLOAT_EQ(g_vibrations[0], 1.0f);
    EXPECT_FLOAT_EQ(g_vibrations[3], 1.0f);
}

TEST(CameraShake, FadesOverItsDuration)
{
    CameraManager::CamShake shake;
    shake.duration = 1.0f;
    for (int a = 0; a < 3; ++a)
    {
        shake.amplitude[a] = 2.0f;
        shake.frequency[a] = 1.0f;
    }
    shake.phase[1] = 0.25f;
    shake.Update(0.25f);
    // sin(pi / 2) x 2 x (1 - 0.25); the y axis starts a quarter turn later.
    EXPECT_NEAR(shake.offset.x, 1.5f, 1e-5f);
    EXPECT_NEAR(shake.offset.y, 0.0f, 1e-5f);
    EXPECT_FALSE(shake.IsFinished());
    shake.Update(0.75f);
    EXPECT_NEAR(shake.offset.x, 0.0f, 1e-5f);
    EXPECT_TRUE(shake.IsFinished());
}

TEST_F(CameraManagerTest, FocusGoesInHoldsAndComesBack)
{
    QueryActor* player = Actor(1200, 1200, 0);
    QueryActor* arrival = Actor(1800, 1200, 0);
    g_players.push_back(player);
    manager.Reset();
    manager.Update(&stage, true, 0.0f);
    manager.FocusOnActor(arrival);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_MOVING_IN);
    EXPECT_NEAR(manager.GetFocusDuration(), 1.2f, 1e-5f);
    EXPECT_EQ(g_pauses, 1);
    // A second focus while one runs is ignored.
    manager.FocusOnActor(player);
    EXPECT_NEAR(manager.GetFocusDuration(), 1.2f, 1e-5f);

    manager.Update(&stage, false, 0.6f);
    EXPECT_TRUE(stage.IsPaused());
    EXPECT_NEAR(manager.GetDesiredTarget().x, 1500.0f, 1.0f);
    manager.Update(&stage, false, 0.61f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_HOLDING);
    manager.Update(&stage, false, 1.0f);
    EXPECT_NEAR(manager.GetDesiredTarget().x, 1800.0f, 1e-3f);
    manager.Update(&stage, false, 1.01f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_MOVING_BACK);
    // Back in 0.33 x 1.2 = 0.396 s.
    manager.Update(&stage, false, 0.39f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_MOVING_BACK);
    manager.Update(&stage, false, 0.01f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_ENDING);
    manager.Update(&stage, false, 0.01f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_IDLE);
    EXPECT_FALSE(stage.IsPaused());
    EXPECT_EQ(g_resumes, 1);
}

TEST_F(CameraManagerTest, WithNoLivingPlayerOnlyARunningFocusLetsThePausedStageRunAgain)
{
    QueryActor* player = Actor(1200, 1200, 0);
    QueryActor* arrival = Actor(1800, 1200, 0);
    g_players.push_back(player);
    manager.Reset();
    manager.Update(&stage, true, 0.0f);
    // The hero fell (the director gives no living player) and the level's end paused the stage: the
    // camera leaves it paused.
    g_players.clear();
    stage.SetPaused(true);
    for (int i = 0; i < 5; ++i)
    {
        manager.Update(&stage, false, 0.1f);
    }
    EXPECT_TRUE(stage.IsPaused());
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_IDLE);
    EXPECT_EQ(g_resumes, 0);

    // A focus that runs when the last player falls ends, and lets the stage run on the update after.
    stage.SetPaused(false);
    g_players.push_back(player);
    manager.FocusOnActor(arrival);
    manager.Update(&stage, false, 0.1f);
    EXPECT_TRUE(stage.IsPaused());
    g_players.clear();
    manager.Update(&stage, false, 0.1f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_ENDING);
    manager.Update(&stage, false, 0.1f);
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_IDLE);
    EXPECT_FALSE(stage.IsPaused());
    EXPECT_EQ(g_resumes, 1);
}

TEST_F(CameraManagerTest, TwoPlayersWidenTheViewAtMostAThousandUnitsASecond)
{
    g_players.push_back(Actor(700, 1200, 0));
    g_players.push_back(Actor(1700, 1200, 0));
    manager.Reset();
    manager.Update(&stage, true, 0.1f);
    EXPECT_NEAR(manager.GetSpreadDistance(), 100.0f, 1e-3f);
    for (int i = 0; i < 30; ++i)
    {
        manager.Update(&stage, false, 0.1f);
    }
    EXPECT_NEAR(manager.GetSpreadDistance(), 1400.0f, 1.0f);
    // Straight above the middle, spread + 0.7 x 1500 up.
    Vector3 camera = stage.GetMainCamera()->transform.worldPosition;
    EXPECT_NEAR(camera.x, 1200.0f, 1e-2f);
    EXPECT_NEAR(camera.z, -(manager.GetSpreadDistance() + 1050.0f), 1e-1f);
}

TEST_F(CameraManagerTest, StageBoundsHoldTheTargetUnlessTheStageIsNarrow)
{
    g_players.push_back(Actor(330, 330, 0));
    manager.Reset();
    manager.Update(&stage, true, 0.0f);
    EXPECT_NEAR(manager.GetTargetPosition().x, 420.0f, 1e-3f);
    EXPECT_NEAR(manager.GetTargetPosition().y, 350.0f, 1e-3f);

    // 13 cells of 60 (780 units) are narrower than 840: x stays.
    ASSERT_TRUE(stage.Init(13, 40, 60, 2));
    g_players.clear();
    g_players.push_back(Actor(330, 330, 0));
    manager.Reset();
    manager.Update(&stage, true, 0.0f);
    EXPECT_NEAR(manager.GetTargetPosition().x, 330.0f, 1e-3f);
    EXPECT_NEAR(manager.GetTargetPosition().y, 350.0f, 1e-3f);
}

float g_moveX = 0.0f;
float g_moveY = 0.0f;

// Against every wall and in every corner the bounds give way before the hero would leave the middle of the
// view (where the HUD covers nothing): the pitched view reaches only about 270 units toward the camera, less
// than the bounds' 350. Checked at the level's start (snapped) and after a walk into the wall, where the
// lead looks ahead and the smoothing trails behind.
TEST_F(CameraManagerTest, TheHeroStaysInTheMiddleOfTheViewAgainstEveryWall)
{
    SOCamera_SetScreenSizeFunction(
        [](int* width, int* height)
        {
            *width = 1280;
            *height = 720;
        });
    CameraManagerServices services = CameraManager_GetServices();
    services.getMoveDirection = [](float* x, float* y)
    {
        *x = g_moveX;
        *y = g_moveY;
    };
    CameraManager_SetServices(&services);
    const float far = 2400.0f - 20.0f;
    const float cases[][2] = {{1200, 20}, {1200, far}, {20, 1200}, {far, 1200},
                              {20, 20},   {far, far},  {20, far},  {far, 20}};
    for (bool walk : {false, true})
    {
        for (const auto& at : cases)
        {
            g_players.clear();
            QueryActor* hero = Actor(walk ? 1200.0f : at[0], walk ? 1200.0f : at[1], 0);
            g_players.push_back(hero);
            manager.Reset();
            manager.Update(&stage, true, 0.0f);
            if (walk)
            {
                // 250 units a second toward the wall, facing it, at 30 frames a second, then a second
                // standing there.
                float dx = at[0] - 1200.0f;
                float dy = at[1] - 1200.0f;
                float length = sqrtf(dx * dx + dy * dy);
                g_moveX = dx / length;
                g_moveY = dy / length;
                hero->transform.SetAngle(atan2f(dy, dx));
                int frames = (int)(length / 250.0f * 30.0f) + 30;
                for (int f = 1; f <= frames; ++f)
                {
                    float t = fminf((float)f / 30.0f * 250.0f / length, 1.0f);
                    stage.SetObjectPosition(hero, Vector3{1200.0f + dx * t, 1200.0f + dy * t, 0.0f});
                    manager.Update(&stage, false, 1.0f / 30.0f);
                }
                g_moveX = g_moveY = 0.0f;
            }
            SCOPED_TRACE(testing::Message() << (walk ? "walked to " : "at ") << at[0] << ", " << at[1]);
            // The feet stand in the middle half of the screen (a pixel's rounding aside); the head of a
            // hero 46 units tall stays on it.
            Vector3 feet = stage.WorldToScreen(Vector3{at[0], at[1], 0.0f});
            EXPECT_GT(feet.x, 320.0f - 2.0f);
            EXPECT_LT(feet.x, 960.0f + 2.0f);
            EXPECT_GT(feet.y, 180.0f - 2.0f);
            EXPECT_LT(feet.y, 540.0f + 2.0f);
            Vector3 head = stage.WorldToScreen(Vector3{at[0], at[1], -46.0f});
            EXPECT_GT(head.y, 32.0f);
            EXPECT_LT(head.y, 720.0f - 32.0f);
            stage.DeleteStageObject(hero);
        }
    }
    SOCamera_SetScreenSizeFunction(nullptr);
}

TEST_F(CameraManagerTest, NoLivingPlayerLeavesTheCamera)
{
    Vector3 before = stage.GetMainCamera()->transform.worldPosition;
    manager.Reset();
    manager.Update(&stage, false, 0.1f);
    // No focus ran, so none ends (an ending focus would let a paused stage run again).
    EXPECT_EQ(manager.GetFocusState(), CameraManager::FOCUS_IDLE);
    Vector3 after = stage.GetMainCamera()->transform.worldPosition;
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.z, before.z);
}
