// The game script API's level flow: waves, the boss countdown and boss, goals, the tutorial end, the
// difficulty, pausing, restarting and forfeiting the level, jumps between levels and into survival.
#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/GameMode.h"
#include "rules/modes/WavesMode.h"
#include "rules/progress/MetaGame.h"
#include "cv/UnsetHook.h"

using namespace stagescript;

namespace
{
// Answers false when the engine interface or its feature query is absent, so callers can ask at
// any time without testing either first.
bool IsStageEditorEnabled()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr && api->IsFeatureEnabled != nullptr && api->IsFeatureEnabled("STAGE_EDITOR");
}

// Restarts the stage in the stage editor (mode 1) when the program has one.
void BackToStageEditor()
{
    if (IsStageEditorEnabled())
    {
        GetEmberlineCore().OpenStageEditor(1);
    }
}
} // namespace

namespace gamenatives
{
// Squirrel passes the call's environment object in stack slot 1, so script arguments start at slot
// 2. Returning 0 tells the VM that no value was pushed, and the script gets null.
SQInteger Game_AddMonsterWave(HSQUIRRELVM vm)
{
    SQInteger power = 0;
    SQFloat length = 0.0f;
    if (!scriptargs::Integer(vm, 2, &power))
    {
        SCRIPT_REPORT(1, "sqf_AddMonsterWave - bad power");
        return 0;
    }
    if (!scriptargs::Float(vm, 3, &length))
    {
        SCRIPT_REPORT(1, "sqf_AddMonsterWave - bad wave_length");
        return 0;
    }
    // Without a running game mode the wave is dropped silently; the reports above cover bad
    // arguments only.
    if (GameDirector::Get().GetGameMode() != nullptr)
    {
        WavesMode::AddPulseSummoningWave((int)power, length);
    }
    return 0;
}

SQInteger Game_SetBossTimer(HSQUIRRELVM vm)
{
    SQFloat seconds = 0.0f;
    GameMode* mode = GameDirector::Get().GetGameMode();
    // The argument is read first, yet both conditions must hold; a bad number or an absent mode
    // leaves the timer as it was, with no report.
    if (scriptargs::Float(vm, 2, &seconds) && mode != nullptr)
    {
        mode->SetBossTimer(seconds);
    }
    return 0;
}

SQInteger Game_SetBossActor(HSQUIRRELVM vm)
{
    SQInteger handle = 0;
    GameMode* mode = GameDirector::Get().GetGameMode();
    if (!scriptargs::Integer(vm, 2, &handle) || mode == nullptr)
    {
        return 0;
    }
    StageObject* boss = FindObject(handle);
    // The lookup result is handed over even when null, so a handle that matches no object reaches
    // the mode as a null boss. Only the visual update below needs a real object.
    mode->SetBossActor(boss);
    if (boss != nullptr)
    {
        boss->UpdateVisuals(1.0f);
    }
    return 0;
}

SQInteger Game_SetGameGoal(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (scriptargs::String(vm, 2, &name))
    {
        GameDirector::Get().AddGameGoal(name);
    }
    return 0;
}

SQInteger Game_CompleteGameGoal(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (scriptargs::String(vm, 2, &name))
    {
        GameDirector::Get().RemoveGameGoal(name);
    }
    return 0;
}

SQInteger Game_SetTutorialLevelCompleted(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector::Get().GetLevelState().tutorialGoalDone = true;
    return 0;
}

SQInteger Game_SetMetaDifficulty(HSQUIRRELVM vm)
{
    SQFloat value = 0.0f;
    if (!scriptargs::Float(vm, 2, &value))
    {
        SCRIPT_REPORT(1, "sqf_SetMetaDifficulty - bad value");
        return 0;
    }
    // The meta-game keeps whole planes.
    MetaGame::Get().SetActiveDifficulty((int)value);
    return 0;
}

SQInteger Game_SetPaused(HSQUIRRELVM vm)
{
    bool paused = false;
    if (!scriptargs::Bool(vm, 2, &paused))
    {
        SCRIPT_REPORT(1, "sqf_SetPaused - bad bool");
        return 0;
    }
    if (Stage* stage = GetCurrentStage())
    {
        stage->SetPaused(paused);
    }
    return 0;
}

SQInteger Game_Restart(HSQUIRRELVM vm)
{
    (void)vm;
    // The pause comes before the branch below, so it applies both to a return to the editor and to
    // a normal restart.
    if (Stage* stage = GetCurrentStage())
    {
        stage->SetPaused(true);
    }
    GameDirector& director = GameDirector::Get();
    if (director.GetLevelState().editorTestPlay)
    {
        BackToStageEditor();
        return 0;
    }
    // By session kind: survival again, or the current campaign level.
    director.Restart();
    return 0;
}

SQInteger Game_EndGame(HSQUIRRELVM vm)
{
    (void)vm;
    Stage* stage = GetCurrentStage();
    // A test run started from the editor goes back there and leaves the win and loss state
    // untouched.
    if (stage != nullptr && stage->testingFromEditor)
    {
        BackToStageEditor();
        return 0;
    }
    LevelState& state = GameDirector::Get().GetLevelState();
    // Clearing the win first keeps the level from being marked won and lost at once.
    state.won = false;
    state.lost = true;
    // Just below the 3 s of the failure sequence: the forfeit takes effect on the next update.
    state.endTimer = 2.9999990463256836f;
    return 0;
}

SQInteger Meta_JumpToNextLevel(HSQUIRRELVM vm)
{
    (void)vm;
    MetaGame& meta = MetaGame::Get();
    int next = meta.GetCurrentLevel() + 1;
    // Level numbers count from 0, so the last one is the count minus 1. With 10 levels, leaving
    // level 8 starts 9, while leaving level 9 gives 10, fails this test and goes on to the world
    // map.
    if (next < meta.GetLevelCount())
    {
        GameDirector::Get().StartLevel(next);
        return 0;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.SwitchScreen, "EmberlineScreenHooks.SwitchScreen"))
    {
        screens.SwitchScreen("WorldMap");
    }
    return 0;
}

SQInteger Meta_JumpToLevel(HSQUIRRELVM vm)
{
    SQInteger level = 0;
    if (!scriptargs::Integer(vm, 2, &level))
    {
        SCRIPT_REPORT(1, "sqf_JumpToLevel - bad integer");
        return 0;
    }
    MetaGame::Get().StartLevel((int)level);
    return 0;
}

SQInteger Meta_PlaySurvival(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector::Get().PlaySurvival();
    return 0;
}

SQInteger Stage_IsTestingStageFromEditor(HSQUIRRELVM vm)
{
    Stage* stage = GetCurrentStage();
    // The null test runs before the field is read, so with no stage the script gets false.
    // Returning 1 hands the pushed value to the script.
    sq_pushbool(vm, stage != nullptr && stage->testingFromEditor ? SQTrue : SQFalse);
    return 1;
}
} // namespace gamenatives
