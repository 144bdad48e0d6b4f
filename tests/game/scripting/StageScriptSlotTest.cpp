// The stage's game script through the stage services: loaded by name, its hooks called by the stage with
// dt and actor handles, freed with the stage, and nothing at all for a stage without one.
#include <string>

#include "StageScriptTestSupport.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/StageScriptAPI.h"

using namespace scripttest;

namespace
{
class StageScriptSlotTest : public StageServicesScriptFixture
{
  protected:
    std::string Log() { return stage.keyValues.GetString("log", ""); }
};

TEST_F(StageScriptSlotTest, TheStageCallsTheHooksOfItsScript)
{
    std::string path =
        WriteUserFile("game.nut", "noted <- \"\";\n"
                                  "function Note(t) { noted += t; Stage_SetKeyValue(\"log\", noted); }\n"
                                  "function OnGameStart() { Note(\"start;\"); }\n"
                                  "function OnUpdate(dt) { Note(\"update \" + dt + \";\"); }\n"
                                  "function OnActorBirth(h) { Note(\"birth \" + h + \";\"); }\n"
                                  "function OnActorDeath(h) { Note(\"death \" + h + \";\"); }\n");
    int live = manager.GetLiveVMCount();
    stage.SetStageScript(path.c_str());
    EXPECT_EQ(manager.GetLiveVMCount(), live + 1);
    EXPECT_STREQ(stage.GetStageScriptFileName(), path.c_str());

    StageObject* object = NewObject(SO_KIND_MARKER);
    stage.RunScriptGameStart();
    stage.RunScriptUpdate(0.5f);
    stage.RunScriptActorBirth(object);
    stage.RunScriptActorDeath(object);
    stage.RunScriptActorBirth(nullptr);
    std::string h = HandleOf(object);
    EXPECT_EQ(Log(), "start;update 0.5;birth " + h + ";death " + h + ";");

    // Free releases the VM and keeps the name; Init loads none.
    stage.Free();
    EXPECT_EQ(manager.GetLiveVMCount(), live);
    EXPECT_STREQ(stage.GetStageScriptFileName(), path.c_str());
    ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    EXPECT_EQ(stage.GetStageScriptFileName(), nullptr);
}

TEST_F(StageScriptSlotTest, StagesWithoutAScriptOrServicesDoNothing)
{
    // No script named: no VM is made and the hooks are silent.
    int live = manager.GetLiveVMCount();
    stage.RunScriptGameStart();
    stage.RunScriptUpdate(0.1f);
    EXPECT_EQ(manager.GetLiveVMCount(), live);
    EXPECT_EQ(stage.GetStageScriptFileName(), nullptr);

    // The world's own defaults answer nothing.
    SetStageServices(nullptr);
    stage.SetStageScript("user://whatever.nut");
    stage.RunScriptGameStart();
    stage.RunScriptActorDeath(NewObject());
    EXPECT_EQ(stage.GetStageScriptFileName(), nullptr);
    EXPECT_EQ(manager.GetLiveVMCount(), live);
    SetStageServices(&services);
}
} // namespace
