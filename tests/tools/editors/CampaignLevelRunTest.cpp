// The campaign's first level as the main menu's Play starts it, on the game's own content and with the stage
// scripts the program runs: the hero is driven by the automatic player input; the tutorial level's script
// must bring monsters onto the arena, and the level must be won once they are beaten.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "LevelRunTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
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
#include "scripting/GameScriptAPI.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"

using namespace contenttest;
using namespace levelruntest;

namespace
{
class LevelStageServices
    : public GroundGridStageServices<StageLightingServices<ScriptStageServices<SpatialDatabaseStageServices>>>
{
};

class CampaignLevelRunTest : public LevelRunFixture
{
  protected:
    // The campaign's first level as Play starts it, with the automatic player input on player 0's gamepad.
    SOActor* StartFirstLevel()
    {
        // Stage scripts run in the game's Squirrel manager with the game's script functions, as in the
        // program.
        GetSquirrelManager().Init();
        RegisterGameScriptAPI(&GetSquirrelManager());
        StartLayers(&services);
        MetaGame& meta = MetaGame::Get();
        meta.SetChapter(0);
        meta.StartLevel(0);
        game.LoadLevel(meta.GetLevel(0).stage.CStr());
        SOActor* hero = HeroOnGamepad();
        if (hero == nullptr)
        {
            return nullptr;
        }
        input.Reset(0);
        return hero;
    }

    int RunLevel()
    {
        SOActor* hero = StartFirstLevel();
        if (hero == nullptr)
        {
            return 2;
        }
        GameDirector& director = GameDirector::Get();
        const LevelDefinition& level = MetaGame::Get().GetLevel(0);
        // The player's part stands in for a good player: the hero does not fall, and every monster is beaten
        // a second after it appears.
        const float heroHealth = hero->properties.hitPoints;
        const int selfDestruct = CommandWordTable::Global().FindIndex("self_destruct");
        // Pooled objects come back for new monsters: one is known by its place and its serial.
        std::map<std::pair<StageObject*, uint32_t>, int> monsters;
        int frame = 0;
        for (; frame < 4500 && !director.GetLevelState().won && !director.GetLevelState().lost; ++frame)
        {
            input.Update();
            game.Update(1.0f / 30.0f);
            hero->properties.hitPoints = heroHealth;
            for (int i = 0; i < stage.GetNumberOfStageObjects(); ++i)
            {
                StageObject* object = stage.GetStageObjectByIndex(i);
                SOActor* actor = SOActor_From(object);
                if (actor == nullptr || actor->type == nullptr ||
                    strstr(actor->type->name.CStr(), "monsters/") == nullptr ||
                    actor->properties.hitPoints <= 0.0f)
                {
                    continue;
                }
                int& seen = monsters[{object, object->serial}];
                if (++seen == 30)
                {
                    stage.SendCommand(object, selfDestruct);
                }
            }
        }
        const LevelState& state = director.GetLevelState();
        fprintf(stderr, "stage %s: %d monsters, %d killed, won %d after %d frames\n", level.stage.CStr(),
                (int)monsters.size(), state.enemiesKilled, state.won ? 1 : 0, frame);
        if (monsters.empty())
        {
            return 1;
        }
        return state.won ? 0 : 3;
    }

    // The same level without the monsters' self-destruction: the automatic player has to shoot them itself.
    // The hero is kept standing so that the run lasts; the draw's pose update turns the weapon to the aim.
    int PlayLevelShooting(int frames)
    {
        SOActor* hero = StartFirstLevel();
        if (hero == nullptr)
        {
            return 2;
        }
        GameDirector& director = GameDirector::Get();
        const float heroHealth = hero->properties.hitPoints;
        int frame = 0;
        for (; frame < frames && !director.GetLevelState().won && !director.GetLevelState().lost; ++frame)
        {
            input.Update();
            game.Update(1.0f / 30.0f);
            hero->properties.hitPoints = heroHealth;
            // As the stage's drawing does each frame: the hero's pose takes its aim, and the weapon on it
            // turns.
            if (SOActor* actor = director.GetPlayerActor(0, true))
            {
                actor->MarkLightingDirty();
                actor->PrepareDraw();
            }
        }
        const LevelState& state = director.GetLevelState();
        fprintf(stderr, "shooting: %d killed, won %d after %d frames\n", state.enemiesKilled,
                state.won ? 1 : 0, frame);
        return state.enemiesKilled >= 3 ? 0 : 3;
    }

    LevelStageServices services;
    GameStage game;
    AutoPlayerInput input;
};
} // namespace

TEST_F(CampaignLevelRunTest, TheFirstTutorialLevelBringsItsMonstersAndIsWonOnceTheyAreBeaten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(RunLevel()), ::testing::ExitedWithCode(0), "monsters");
}

TEST_F(CampaignLevelRunTest, TheAutomaticPlayersShotsKillMonsters)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(PlayLevelShooting(1800)), ::testing::ExitedWithCode(0), "shooting");
}
