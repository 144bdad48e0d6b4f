// Fixture of the level run tests: the layers' start-up as the program does it before a level (hooks, stage
// services, registries, tiles, director, input, the world's actor passes and camera), and the hero of a
// loaded level handed to player 0's gamepad. The runs happen in a child process: the start-up fills tables
// and framework listeners for good, and the other tests of this binary must not meet them.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "../../content/ContentTestSupport.h"
#include "actors/ActorServices.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorStageGameHooks.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/InputServices.h"
#include "rules/director/GameDirector.h"
#include "rules/director/DirectorWiring.h"
#include "rules/RulesServices.h"
#include "rules/modes/PerkWiring.h"
#include "rules/progress/ProgressHooks.h"
#include "screens/level/HudInstall.h"
#include "ui/input/InputManager.h"
#include "world/GroundGrid.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageGameHooks.h"
#include "world/StageServices.h"
#include "world/WorldServices.h"

namespace levelruntest
{
inline void ReleaseControls()
{
    for (int index = 1; index < CV_INPUT_INDEX_COUNT; ++index)
    {
        CV_Core_SetKeyState(index, 0);
        CV_Core_SetAxisValue(index, 0.0f);
    }
}

class LevelRunFixture : public contenttest::ContentFixture
{
  protected:
    // The layers' start-up up to a director ready for players, the stage served by `services`.
    void StartLayers(StageServices* services)
    {
        // The layers' services in the program's order: world, actors, rules (input and camera among them),
        // the players' input sources, then the HUD behind the director's and the actors' hooks.
        World_InstallServices();
        SetStageServices(services);
        Actors_InstallServices();
        Rules_InstallServices();
        Framework_InstallInputServices();
        Hud_InstallGameHooks();
        FillActorRegistries();
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        GroundTileType::LoadGroundTileTypes();
        MakeStage();
        TilesetManager::Get().LoadTilesets();
        GameDirector& director = GameDirector::Get();
        director.Initialize();
        director.PreloadResources();
        ReleaseControls();

        director.Reset();
        director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    }

    // The loaded level's hero on player 0's gamepad (null, with the reports, when the level brought none).
    SOActor* HeroOnGamepad()
    {
        SOActor* hero = GameDirector::Get().GetPlayerActor(0, false);
        if (hero == nullptr)
        {
            fprintf(stderr, "no hero: %s\n", Join(TakeProblems()).c_str());
            return nullptr;
        }
        GetInputManager().SetupPlayers(1);
        GetInputManager().AssignPlayerSources(0, CONTROL_SCHEME_GAMEPAD, 0, CONTROL_SCHEME_UNDECIDED, 0);
        srand(11);
        return hero;
    }
};
} // namespace levelruntest
