// The automatic input of one player slot on a small stage: the gamepad sticks and buttons it sets for the
// player's bindings, walking straight ahead without a path, the level skipped after 500 seconds (once),
// the first melee expiry only scheduling, the debug lines that show the planned path, and the target kept or
// chosen only while it is alive.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "../../../game/actors/BrainTestSupport.h"
#include "cv/Core.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"
#include "ui/input/InputManager.h"
#include "world/Camera.h"

using namespace braintest;

namespace
{
std::vector<cv_vertex_2d_t>& DrawnLines()
{
    static std::vector<cv_vertex_2d_t> lines;
    return lines;
}
} // namespace

class AutoPlayerInputTest : public BrainFixture
{
  protected:
    void SetUp() override
    {
        BrainFixture::SetUp();
        // The automatic input reads the clock and writes keys and axes through the engine's function table:
        // filled here, not left to whichever test happened to run before in the same process.
        CVI_InitializeApi(&api);
        Framework_SetEngineApi(&api);
        AIPlayer_SetRandom([] { return 0; });
        GameDirector& director = GameDirector::Get();
        director.DeletePlayers();
        hero = Hero(240, 240);
        Player* player = director.AddPlayer("characters/test.xml", GameDirector::kHeroColour);
        ASSERT_NE(player, nullptr);
        player->SetActor(hero);
        InputManager& input = GetInputManager();
        input.SetupPlayers(1);
        input.AssignPlayerSources(0, CONTROL_SCHEME_GAMEPAD, 0, CONTROL_SCHEME_UNDECIDED, 0);
        fire = input.GetFirstBinding(0, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_FIRE);
        melee = input.GetFirstBinding(0, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_MELEE);
        levelUp = input.GetFirstBinding(0, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_LEVEL_UP);
        ReleaseAll();
    }
    void TearDown() override
    {
        ReleaseAll();
        GameDirector::Get().DeletePlayers();
        GameDirector::Get().GetLevelState() = LevelState();
        GetInputManager().SetupPlayers(0);
        AIPlayer_SetRandom(nullptr);
        AIPlayerManager::Get().Clear();
        AutoPlayerInput_SetDropPathRequest(false);
        Framework_SetEngineApi(nullptr);
        BrainFixture::TearDown();
    }
    static void ReleaseAll()
    {
        for (int index = 1; index < CV_INPUT_INDEX_COUNT; ++index)
        {
            CV_Core_SetKeyState(index, 0);
            CV_Core_SetAxisValue(index, 0.0f);
        }
    }
    static bool Held(int code) { return code > 0 && (CV_Core_GetKeyState(code) & 1) != 0; }

    cv_api_t api{};
    SOActor* hero = nullptr;
    int fire = 0;
    int melee = 0;
    int levelUp = 0;
};

TEST_F(AutoPlayerInputTest, WithNothingInRangeThePlayerWalksAheadAimsThatWayAndHoldsNoFire)
{
    ASSERT_GT(fire, 0) << "the gamepad has a default fire binding";
    CV_Core_SetKeyState(fire, 1);
    AutoPlayerInput input;
    input.Reset(0);
    Run(0.2f);
    input.Update();
    // No pathfinder on this stage: no path to anywhere, so straight ahead along the facing (angle 0).
    EXPECT_FLOAT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X), 1.0f);
    EXPECT_NEAR(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_Y), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_RIGHT_THUMB_X), 1.0f);
    EXPECT_FALSE(Held(fire)) << "fire is released every frame without a target";
    // The first expiries: melee only scheduled, level-up pressed once.
    EXPECT_FALSE(Held(melee));
    EXPECT_GT(input.nextMelee, 0);
    EXPECT_TRUE(Held(levelUp));
    EXPECT_TRUE(AutoPlayerInput_IsDropPathRequested());
    input.Update();
    EXPECT_FALSE(Held(levelUp)) << "held for one frame";
    // A slot without a player, an inactive slot and a player without a gamepad move nothing.
    ReleaseAll();
    AutoPlayerInput idle;
    idle.Reset(-1);
    idle.Update();
    AutoPlayerInput other;
    other.Reset(0);
    other.active = false;
    other.Update();
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X), 0.0f);
    GetInputManager().AssignPlayerSources(0, CONTROL_SCHEME_WASDMOUSE, 0, CONTROL_SCHEME_UNDECIDED, 0);
    AutoPlayerInput keyboard;
    keyboard.Reset(0);
    keyboard.Update();
    for (int pad = 0; pad < 4; ++pad)
    {
        EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X + 64 * pad), 0.0f);
    }
}

TEST_F(AutoPlayerInputTest, ALevelLongerThan500SecondsIsCompletedOnceAndTheSlotGoesIdle)
{
    AutoPlayerInput input;
    input.Reset(0);
    int64_t start = input.startTime;
    EXPECT_GT(start, 0);
    input.Update();
    EXPECT_FALSE(input.skipped);
    input.startTime = start - 501;
    input.Update();
    EXPECT_TRUE(input.skipped);
    EXPECT_TRUE(GameDirector::Get().GetLevelState().won);
    ReleaseAll();
    input.Update();
    EXPECT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X), 0.0f) << "idle after the skip";
    input.Reset(0);
    EXPECT_FALSE(input.skipped);
}

TEST_F(AutoPlayerInputTest, PathLinesAreRebuiltOnEveryStepWhileThePlayerIsEnabled)
{
    ActorWaypointList path;
    for (float x : {600.0f, 450.0f, 300.0f})
    {
        Vector2 point;
        point.x = x;
        point.y = 120.0f;
        path.Add(point);
    }
    stage.AddDebugShape(new DebugHelper());
    ShowPathDebugLines(path, hero);
    ASSERT_EQ(stage.GetNumberOfDebugShapes(), 3) << "every helper of the stage is replaced";
    DebugHelperLine* first = dynamic_cast<DebugHelperLine*>(stage.GetDebugShape(0));
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->vertices[0].x, hero->transform.worldPosition.x);
    EXPECT_FLOAT_EQ(first->vertices[0].z, hero->transform.worldPosition.z);
    EXPECT_FLOAT_EQ(first->vertices[1].x, 300.0f);
    EXPECT_EQ(first->vertices[1].color, 0xffffffffu);
    DebugHelperLine* last = dynamic_cast<DebugHelperLine*>(stage.GetDebugShape(2));
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->vertices[0].x, 450.0f);
    EXPECT_FLOAT_EQ(last->vertices[1].x, 600.0f);
    EXPECT_FLOAT_EQ(last->vertices[1].z, 0.0f);
    ShowPathDebugLines(path, nullptr);
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 2);
    ShowPathDebugLines(ActorWaypointList(), hero);
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 0);

    // A step draws them only while the AI player is enabled.
    AutoPlayerInput input;
    input.Reset(0);
    input.path = path;
    input.Update();
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), 0);
    AIPlayerManager::Get().enabled = true;
    input.Update();
    EXPECT_EQ(stage.GetNumberOfDebugShapes(), input.path.Count() + 0);

    // A line draws its two white vertices.
    cv_api_t api = *Framework_GetEngineApi();
    cv_graphics_api_t graphics = *api.graphics;
    graphics.DrawLineVertices = [](const cv_vertex_2d_t* vertices)
    { DrawnLines().assign(vertices, vertices + 2); };
    graphics.SetTextTransform = nullptr;
    graphics.SetTextAlign = nullptr;
    graphics.SetAlpha = nullptr;
    graphics.SetColor = nullptr;
    graphics.SetBlendMode = nullptr;
    api.graphics = &graphics;
    cv_api_t* saved = Framework_GetEngineApi();
    Framework_SetEngineApi(&api);
    DebugHelperLine line(Vector3{1, 2, 3}, Vector3{4, 5, 0});
    line.Draw();
    Framework_SetEngineApi(saved == CVI_GetApi() ? nullptr : saved);
    ASSERT_EQ(DrawnLines().size(), 2u);
    EXPECT_FLOAT_EQ(DrawnLines()[0].z, 3.0f);
    EXPECT_FLOAT_EQ(DrawnLines()[1].y, 5.0f);
    EXPECT_EQ(DrawnLines()[1].color, 0xffffffffu);
}

TEST_F(AutoPlayerInputTest, AHostileInSightIsAimedAtAndFiredOnAndALaterMeleeExpiryStrikesIt)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(stage.GetMainCamera());
    ASSERT_NE(camera, nullptr);
    camera->LookAt(Vector3{240, 240, -1500}, Vector3{240, 240, 0}, Vector3{0, -1, 0});
    camera->UpdateMatrices();
    SOActor* monster = Monster(400, 240);
    ASSERT_TRUE(monster->HasFlags(0x20));
    AutoPlayerInput input;
    input.Reset(0);
    Run(0.2f);
    input.Update();
    ASSERT_EQ(input.target.Get(), monster);
    const Vector3 to{monster->transform.worldPosition.x - hero->transform.worldPosition.x,
                     monster->transform.worldPosition.y - hero->transform.worldPosition.y, 0.0f};
    EXPECT_GT(to.x, 100.0f);
    EXPECT_FLOAT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_RIGHT_THUMB_X), to.x) << "aimed at the monster";
    EXPECT_FLOAT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_RIGHT_THUMB_Y), to.y);
    EXPECT_TRUE(Held(fire));
    EXPECT_FALSE(Held(melee));
    // A later expiry of the melee timer pushes away from the target and strikes.
    input.nextMelee = 1;
    input.Update();
    EXPECT_TRUE(Held(melee));
    EXPECT_FLOAT_EQ(CV_Core_GetAxisValue(CV_INPUT_GAMEPAD_LEFT_THUMB_X), -to.x);
    EXPECT_EQ(input.path.Count(), 0);
    input.Update();
    EXPECT_FALSE(Held(melee)) << "for one frame";
}

// Only a target still alive is kept or chosen: a monster in its death, or one whose hit points are gone
// before the stage has begun its death, gives way at once (not a second later, at the next search) to the
// nearest living one, and with none left the fire is released.
TEST_F(AutoPlayerInputTest, ADyingOrDeadMonsterIsNeitherKeptNorChosenAsTheTarget)
{
    SOCamera* camera = dynamic_cast<SOCamera*>(stage.GetMainCamera());
    ASSERT_NE(camera, nullptr);
    camera->LookAt(Vector3{240, 240, -1500}, Vector3{240, 240, 0}, Vector3{0, -1, 0});
    camera->UpdateMatrices();
    enum class End
    {
        Dying,
        NoHitPoints,
    };
    for (End end : {End::Dying, End::NoHitPoints})
    {
        SCOPED_TRACE(end == End::Dying ? "dying" : "no hit points");
        SOActor* near = Monster(320, 240);
        SOActor* far = Monster(420, 240);
        AutoPlayerInput input;
        input.Reset(0);
        Run(0.2f);
        input.Update();
        ASSERT_EQ(input.target.Get(), near);
        ASSERT_GT(input.nextTargetSearch, (int32_t)stage.GetTime()) << "the next search is a second off";

        if (end == End::Dying)
        {
            stage.KillActor(near);
            ASSERT_TRUE(near->IsDying());
        }
        else
        {
            near->properties.hitPoints = 0.0f;
        }
        ASSERT_TRUE(near->IsLive()) << "still on the stage";
        input.Update();
        EXPECT_EQ(input.target.Get(), far) << "the living monster behind it";
        EXPECT_TRUE(Held(fire));

        // The living one ends as well: nothing is left to aim at, though both bodies still stand.
        far->properties.hitPoints = 0.0f;
        input.Update();
        EXPECT_EQ(input.target.Get(), nullptr);
        EXPECT_FALSE(Held(fire));
        stage.DeleteStageObject(near);
        stage.DeleteStageObject(far);
    }
}
