// The next-stage task with the default stage services: it activates the stage game, which loads the file
// into the current stage and starts its game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkHooks.h"
#include "framework/GameStage.h"
#include "world/EmberlineTaskLoadNextStage.h"
#include "world/StageServices.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
Stage* const kStage = reinterpret_cast<Stage*>(0x4000);
} // namespace

TEST(NextStageTask, DefaultServicesLoadTheFileThroughTheStageGame)
{
    SetStageServices(nullptr);
    EmberlineWorldHooks saved = GetEmberlineHooks().world;
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    Calls().clear();
    world.GetCurrentStage = [] { return kStage; };
    world.LoadStage = [](Stage* stage, const char* file)
    { Calls().push_back(std::string(stage == kStage ? "load " : "load elsewhere ") + file); };
    world.StartStageGame = [](Stage* stage)
    { Calls().push_back(stage == kStage ? "start" : "start elsewhere"); };

    EmberlineTaskLoadNextStage task("stages/eldritch-land.xml");
    task.Process();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load stages/eldritch-land.xml", "start"}));
    ASSERT_NE(GameImplementation_GetActive(), nullptr);
    EXPECT_STREQ(GameImplementation_GetActive()->GetName(), "Stage");

    GetEmberlineHooks().world = saved;
}
