// A short run of the survival level on the game's own content, the hero driven only by an automatic player
// input: its gamepad sticks and buttons go through the input manager's bindings to the player behaviour,
// as a person's would.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "../LevelRunTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorStageGameHooks.h"
#include "cv/Input.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/modes/PerkWiring.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "rules/progress/ProgressHooks.h"
#include "screens/level/HudInstall.h"
#include "ui/input/InputManager.h"
#include "world/CameraManager.h"
#include "world/GroundGrid.h"
#include "world/Pathfinding.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawingServices.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"
#include "world/StageParticles.h"

using namespace contenttest;
using namespace levelruntest;

namespace
{
class LevelStageServices : public GroundGridStageServices<StageLightingServices<SpatialDatabaseStageServices>>
{
};

// The level runs in a child process (see LevelRunFixture).
class AutoPlayerLevelRunTest : public LevelRunFixture
{
  protected:
    // The child's whole run; its exit code says how it went.
    int RunLevel()
    {
        StartLayers(&services);
        GameDirector& director = GameDirector::Get();
        MetaGame::Get().PlaySurvival();
        GameStage game;
        game.LoadLevel("stages/eldritch-land.xml");
        SOActor* hero = HeroOnGamepad();
        if (hero == nullptr)
        {
            return 2;
        }

        AutoPlayerInput input;
        input.Reset(0);
        // What walks is the body the player drives: the mech while the hero rides it (survival starts in it,
        // and its energy outlasts this run), else the hero.
        SOActor* body = director.GetPlayerActor(0, true);
        const Vector3 start = body != nullptr ? body->transform.worldPosition : hero->transform.worldPosition;
        // The hero is kept standing: the opening wave's crowd would end the walk by chance of its kind.
        const float health = hero->properties.hitPoints;
        float farthest = 0.0f;
        int framesWithPath = 0;
        for (int frame = 0; frame < 600 && director.GetPlayerActor(0, false) == hero; ++frame)
        {
            input.Update();
            framesWithPath += input.path.Count() > 0 ? 1 : 0;
            game.Update(1.0f / 60.0f);
            hero->properties.hitPoints = health;
            body = director.GetPlayerActor(0, true);
            const Vector3 at = body != nullptr ? body->transform.worldPosition : hero->transform.worldPosition;
            farthest = std::max(farthest, std::hypot(at.x - start.x, at.y - start.y));
        }
        fprintf(stderr, "frames with a path %d, farthest %.0f\n", framesWithPath, farthest);
        // The way is planned on the arena's pathfinder and the stick walks the hero along it.
        if (framesWithPath <= 300 || farthest <= 150.0f || input.skipped)
        {
            return 1;
        }
        return 0;
    }

    LevelStageServices services;
};
} // namespace

TEST_F(AutoPlayerLevelRunTest, TheAutomaticInputWalksTheHeroThroughTheArenaOnItsGamepad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(RunLevel()), ::testing::ExitedWithCode(0), "frames with a path");
}
