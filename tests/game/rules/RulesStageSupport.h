// Fixture of the level tests: a real stage whose pool holds SOActors, the actor types of
// tests/data/actors/rules, the director cleared with its tags registered, one roster monster, and
// recording neighbours for the director's services.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../actors/ActorTypeTestSupport.h"
#include "cv/DataManager.h"
#include "framework/EmberlineCore.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/PerkManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace rulestest
{
// The log is a function-local static, so service callbacks that capture nothing can still write to
// it. It outlives a single test, so SetUp has to clear it.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// Whole strings are compared, so counting "supplies" does not find an entry "supplies weapon".
inline int EventCount(const std::string& text)
{
    int n = 0;
    for (const std::string& e : Events())
    {
        n += e == text ? 1 : 0;
    }
    return n;
}

class LevelFixture : public actortest::ActorTypeFixture
{
  protected:
    void SetUp() override
    {
        // Types another fixture asked for under its own res:// would answer from the registry.
        ActorTypeRegistry::Global().Clear();
        ActorTypeFixture::SetUp();
        Actors_InstallStageServices();
        // Kind 0 is skipped. The sizes are set before Init builds the pool, and TearDown restores
        // them after Destroy, because they are static and would otherwise reach the next test.
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 256);
        }
        StageObjectPool::Global()->Init();
        // Both globals receive the address of a fixture member, so TearDown must set them back to
        // null before the fixture object goes.
        SetStageServices(&services);
        SetCurrentStage(&stage);
        ASSERT_TRUE(stage.Init(20, 20, 60, 2));
        stage.fileName = "stages/test/level.xml";

        Events().clear();
        DeviceTierSettings::Get().DetectFromModel(nullptr);
        Director().Clear();
        // The director is one object for the whole process. Fresh services and hooks remove
        // callbacks an earlier test installed, before Initialize runs.
        Director().Services() = DirectorServices();
        Director().HudHooks() = DirectorHudHooks();
        Director().Initialize();
        MetaGame::Get().GetLevelMonsters().Empty();
        MetaGame::Get().SetActiveDifficulty(0);
        // This is a reference to the director's own state, so later changes reach it directly. The
        // enemy limit is set after Reset so that Reset cannot overwrite it.
        LevelState& state = Director().GetLevelState();
        state.Reset();
        state.maxEnemies = 60;
        Director().GetLevelParameters() = LevelParameters();
        Director().GetSpawnQuota().ResetForLevel();
        // The director works on this stage.
        Director().OnLevelStarted(&stage);
        // The effect recorder goes in after OnLevelStarted, so an effect requested during set-up
        // leaves no entry in the log.
        DirectorServices& s = Director().Services();
        s.EmitEffect = [](Stage*, const char* name, const Vector3&, float)
        { Events().push_back(std::string("effect ") + name); };
    }

    // Tear-down runs from the users to what they use: the director lets go first, then the stage
    // is freed, then the pool is destroyed, and the base fixture comes last.
    void TearDown() override
    {
        Director().Clear();
        Director().Services() = DirectorServices();
        Director().HudHooks() = DirectorHudHooks();
        MetaGame::Get().GetLevelMonsters().Empty();
        // Initialize loaded the playlist; its database goes with the data manager.
        MusicManager::Get().Reset();
        // Engine settings are not part of the fixture, so the flag is put back to true whatever
        // the test left there.
        GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", true);
        SetActiveStageListener(nullptr);
        stage.Free();
        // The difficulty perk a level set-up registered goes with the level.
        delete PerkManager::Get().RemovePerk("DIFFICULTY_PERK", PERK_CATEGORY_PERKS);
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        ActorTypeFixture::TearDown();
    }

    static GameDirector& Director() { return GameDirector::Get(); }

    // The old roster is emptied first, which leaves the given type as its sole entry.
    static void SetRoster(const char* type, int power)
    {
        MonsterEntry entry;
        entry.actorType = type;
        entry.power = power;
        entry.probability = 1;
        MetaGame::Get().GetLevelMonsters().Empty();
        MetaGame::Get().GetLevelMonsters().Add(entry);
    }

    StageObject* AddMarker(const char* id, float x, float y, float angle = 0.0f)
    {
        StageObject* marker = stage.CreateMarker(Vector3{x, y, 0.0f}, 10.0f);
        marker->SetName(id);
        stage.SetObjectAngle(marker, angle);
        return marker;
    }

    SOActor* AddActor(const char* type, float x, float y)
    {
        return SOActor_From(stage.CreateActor(Load(type), Vector3{x, y, 0.0f}, false, 0.0f));
    }

    // Types are matched by name, so the argument must be the exact path the type was loaded under.
    // Entries without an actor or a type add nothing.
    int CountActorsOfType(const char* type) const
    {
        int n = 0;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            n += actor != nullptr && actor->GetActorType() != nullptr &&
                 actor->GetActorType()->name.Equals(type);
        }
        return n;
    }

    // A living enemy as the director counts it at its game start.
    SOActor* AddEnemy(const char* type, float x, float y)
    {
        SOActor* actor = AddActor(type, x, y);
        // This call raises the living counts. An actor made with AddActor alone stays uncounted,
        // and some tests rely on that difference.
        Director().OnActorGameStart(actor);
        return actor;
    }

    void AdvanceClock(float seconds) { stage.AdvanceClock(seconds); }

    // Members are destroyed in reverse order, so the stage goes before the services declared ahead
    // of it.
    SpatialDatabaseStageServices services;
    Stage stage;
};
} // namespace rulestest
