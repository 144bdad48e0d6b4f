// Fixture of the tests that put one thing of the game (a pick-up, an ability, a monster, the mech) beside
// the hero of a running survival level and watch it as a player would: the layers and the game's scripts
// wired as the program wires them, the waves and the supply drops stopped so that only the thing under test
// acts, and the hero's gamepad driven by the test frame by frame. Each run happens in a child process (see
// LevelRunFixture); its checks print what failed and the exit code counts them.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "LevelRunTestSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "framework/EmberlineCore.h"
#include "framework/GameStage.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/LootManager.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "rules/progress/MetaGame.h"
#include "scripting/AbilityManager.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/Script.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "scripting/PerkScripts.h"
#include "world/GroundGrid.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawingServices.h"

namespace playedlevel
{
// What the test's hand does on the gamepad this frame.
struct Pad
{
    float moveX = 0.0f;
    float moveY = 0.0f;
    // Aimed at while set; the hero fires at it while fire is held.
    SOActor* target = nullptr;
    bool fire = false;
    bool ability = false;
    bool use = false;
};

inline Pad& ThePad()
{
    static Pad pad;
    return pad;
}

inline SOActor* Hero()
{
    return GameDirector::Get().GetPlayerActor(0, false);
}

inline float Distance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline void InstallPadInput()
{
    PlayerInputServices input;
    input.getMoveDirection = [](int32_t player, float* x, float* y, void*)
    {
        *x = player == 0 ? ThePad().moveX : 0.0f;
        *y = player == 0 ? ThePad().moveY : 0.0f;
    };
    input.getAimDirection = [](int32_t player, float* x, float* y, void*)
    {
        SOActor* target = player == 0 ? ThePad().target : nullptr;
        SOActor* hero = GameDirector::Get().GetPlayerActor(0, true);
        *x = 0.0f;
        *y = 0.0f;
        if (target == nullptr || hero == nullptr)
        {
            return false;
        }
        const Vector3& to = target->transform.worldPosition;
        const Vector3& from = hero->transform.worldPosition;
        float length = Distance(to, from);
        *x = length > 0.0f ? (to.x - from.x) / length : 1.0f;
        *y = length > 0.0f ? (to.y - from.y) / length : 0.0f;
        return true;
    };
    input.getPlayerScheme = [](int32_t, void*) { return (int32_t)PLAYER_SCHEME_GAMEPAD; };
    input.isActionPressed = [](int32_t player, int32_t action, void*)
    {
        const Pad& pad = ThePad();
        return player == 0 &&
               ((action == PLAYER_ACTION_FIRE && pad.fire) ||
                (action == PLAYER_ACTION_ABILITY && pad.ability) || (action == PLAYER_ACTION_USE && pad.use));
    };
    Actors_SetPlayerInputServices(&input);
}

class LevelStageServices
    : public GroundGridStageServices<StageLightingServices<ScriptStageServices<SpatialDatabaseStageServices>>>
{
};

class PlayedLevelFixture : public levelruntest::LevelRunFixture
{
  protected:
    // The survival arena with the hero on foot (or seated in the mech), no waves and no supply drops.
    SOActor* StartLevel(bool onFoot = true, const char* stageFile = "stages/eldritch-land.xml")
    {
        GetSquirrelManager().Init();
        // The stage's functions, then the game's, as the program registers them.
        RegisterStageScriptAPI(&GetSquirrelManager());
        RegisterGameScriptAPI(&GetSquirrelManager());
        Scripting_InstallPerkScripts();
        Scripting_InstallAbilityServices(&GetSquirrelManager());
        StartLayers(&services);
        if (PerkManager::Get().GetCount(0) == 0)
        {
            PerkManager::Get().LoadAll();
        }
        GameDirector& director = GameDirector::Get();
        MetaGame::Get().PlaySurvival();
        director.GetLevelParameters().mechDisabled = onFoot;
        game.LoadLevel(stageFile);
        KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
        settings.SetBoolean("update_game_mode", false);
        settings.SetBoolean("update_supply_manager", false);
        director.GetLevelParameters().difficulty = 0;
        SOActor* hero = HeroOnGamepad();
        ThePad() = Pad();
        InstallPadInput();
        if (hero != nullptr)
        {
            heroStart = hero->transform.worldPosition;
            // The touchdown's slow-down passes before the test's thing comes.
            Run(60);
        }
        return hero;
    }

    // Frames of 1/30 s, with a check after each that may end the run early by answering true.
    int Run(int frames, const std::function<bool()>& each = nullptr)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            game.Update(1.0f / 30.0f);
            // As the stage's drawing does each frame: the hero's pose takes his aim, and the gun in his hands
            // turns with it.
            if (SOActor* actor = GameDirector::Get().GetPlayerActor(0, true))
            {
                actor->MarkLightingDirty();
                actor->PrepareDraw();
            }
            if (each && each())
            {
                return frame + 1;
            }
        }
        return frames;
    }

    SOActor* Spawn(const char* typeName, const Vector3& at, float angle = 0.0f)
    {
        ActorType* type = ActorTypeRegistry::Global().GetActorType(typeName, true);
        SOActor* actor = type != nullptr ? SOActor_From(stage.CreateActor(type, at, false, angle)) : nullptr;
        if (actor == nullptr)
        {
            Fail("could not create %s", typeName);
        }
        return actor;
    }

    // A point beside the hero's start, on the open floor around player_1.
    Vector3 Beside(float dx, float dy) const
    {
        return Vector3{heroStart.x + dx, heroStart.y + dy, heroStart.z};
    }

    // Whether an actor seen earlier is still the same living thing (pooled objects come back for others).
    static bool Alive(SOActor* actor, uint32_t serial)
    {
        return actor != nullptr && actor->GetSerial() == serial && actor->IsLive() && actor->IsAlive();
    }

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            Fail("%s", what);
        }
    }

    template <typename... Args> void Fail(const char* format, Args... args)
    {
        ++failures;
        fprintf(stderr, "FAILED: ");
        fprintf(stderr, format, args...);
        fprintf(stderr, "\n");
    }

    // The failures counted; with any, the warnings and errors the run logged follow them.
    int Result()
    {
        if (failures > 0)
        {
            fprintf(stderr, "reports of the run:\n%s", Join(TakeProblems()).c_str());
        }
        return failures < 100 ? failures : 99;
    }

    actors::Player* Logic() { return Rules_GetPlayerLogic(GameDirector::Get().GetPlayer(0)); }

    LevelStageServices services;
    GameStage game;
    Vector3 heroStart;
    int failures = 0;
};
} // namespace playedlevel

// Runs the body in a child process; its exit code is the number of failed checks.
#define PLAYED_LEVEL_RUN(body)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                      \
        EXPECT_EXIT(_exit((body)), ::testing::ExitedWithCode(0), "");                                        \
    } while (0)
