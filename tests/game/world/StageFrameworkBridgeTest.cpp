/*
 * Drives a whole stage life through the hook table the world installs in the framework: pools,
 * creation, init, queries, camera, messages, free and shutdown. A listener registered with the
 * core under its name records what comes back the other way. The steps depend on each other, since
 * the hooks must be installed before the table is read and the pools set up before a stage is
 * made.
 */
#include <gtest/gtest.h>

#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "framework/FrameworkHooks.h"
#include "world/Camera.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"
#include "world/StageFrameworkBridge.h"

namespace
{
class CountingListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "StageBridgeTest"; }
    void OnStageInit(Stage* stage) override { inits.push_back(stage); }
    void OnStageFree(Stage* stage) override { frees.push_back(stage); }
    void OnStageMessage(StageMessage* message) override { commands.push_back(message->command); }

    std::vector<Stage*> inits;
    std::vector<Stage*> frees;
    std::vector<uint16_t> commands;
};
} // namespace

TEST(StageFrameworkBridgeTest, TheFrameworkRunsTheStageThroughItsHooks)
{
    CountingListener* listener = new CountingListener();
    GetEmberlineCore().AddListener(listener);
    GetEmberlineCore().SetActiveListener("StageBridgeTest");
    World_InstallFrameworkHooks();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    ASSERT_NE(world.CreateStage, nullptr);
    EXPECT_NE(world.LoadTilesets, nullptr) << "the core hands its tile set loading to the world";
    EXPECT_NE(world.LoadGroundTileTypes, nullptr) << "and its ground tile types, which stages need";

    world.InitializeStageObjectPools();
    Stage* stage = world.CreateStage();
    world.SetCurrentStage(stage);
    EXPECT_EQ(world.GetCurrentStage(), stage);
    world.InitStage(stage, 16, 10, 60.0f, 2);
    ASSERT_EQ(listener->inits.size(), 1u);
    EXPECT_EQ(listener->inits[0], stage);
    float width = 0, depth = 0;
    world.GetStageSize(stage, &width, &depth);
    // 16 by 10 tiles of 60 units give 960 by 600.
    EXPECT_FLOAT_EQ(width, 960);
    EXPECT_FLOAT_EQ(depth, 600);
    EXPECT_EQ(world.GetStageTime(stage), 0u);
    EXPECT_FALSE(world.IsStageEditorOpen(stage));

    world.SetCameraPosition(stage, 10, 20, -500);
    EXPECT_FLOAT_EQ(stage->GetMainCamera()->transform.worldPosition.z, -500);
    ASSERT_NE(dynamic_cast<SOCamera*>(stage->GetMainCamera()), nullptr);

    StageMessage message;
    message.command = 24;
    // Sent on the stage itself, yet it must arrive at the framework's listener, which shows that
    // the bridge passes stage messages on.
    stage->SendMessageToListener(message);
    ASSERT_EQ(listener->commands.size(), 1u);
    EXPECT_EQ(listener->commands[0], 24);

    world.FreeStage(stage);
    EXPECT_EQ(listener->frees.size(), 2u) << "Init starts with a free of its own";
    world.DestroyStage(stage);
    // The stage was made current by hand above; destroying it must clear that pointer too.
    EXPECT_EQ(world.GetCurrentStage(), nullptr);
    // Made just before the shutdown, so that a count of 0 afterwards shows the shutdown freed it.
    GroundTileType::Create("ground-tiles/test");
    world.ShutdownStageObjectPools();
    EXPECT_EQ(GroundTileType::GetNumberOfTypes(), 0) << "the ground tile types go at the world's shutdown";
    SetActiveStageListener(nullptr);
}
