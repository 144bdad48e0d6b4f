// Level set-up points the camera at the stage's "fixed_camera_position" marker (the last one wins) instead of
// the players.
#include "../RulesStageSupport.h"
#include "world/CameraManager.h"

using namespace rulestest;

namespace
{
StageObject* s_player = nullptr;

class FixedCameraMarkerTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // One living player stands in at (600, 600).
        s_player = AddMarker("player", 600.0f, 600.0f);
        CameraManagerServices services;
        services.getPlayerActors = [](StageObject** actors, int maximum)
        {
            if (maximum < 1)
            {
                return 0;
            }
            actors[0] = s_player;
            return 1;
        };
        CameraManager_SetServices(&services);
    }

    void TearDown() override
    {
        CameraManager_SetServices(nullptr);
        s_player = nullptr;
        LevelFixture::TearDown();
    }
};
} // namespace

TEST_F(FixedCameraMarkerTest, TheLastFixedCameraMarkerIsWhereTheCameraLooks)
{
    AddMarker("fixed_camera_position", 300.0f, 600.0f);
    AddMarker("fixed_camera_position", 700.0f, 650.0f);
    Director().SetupLevel(&stage);
    Vector3 target = Director().GetCamera().GetTargetPosition();
    EXPECT_FLOAT_EQ(target.x, 700.0f);
    EXPECT_FLOAT_EQ(target.y, 650.0f);

    // The camera follows the marker, not the player.
    StageObject* markers[4];
    ASSERT_EQ(stage.GetMarkersById(markers, 4, "fixed_camera_position"), 2);
    stage.SetObjectPosition(markers[1], Vector3{500.0f, 600.0f, 0.0f});
    stage.SetObjectPosition(s_player, Vector3{100.0f, 600.0f, 0.0f});
    Director().GetCamera().Update(&stage, true, 0.0f);
    EXPECT_FLOAT_EQ(Director().GetCamera().GetTargetPosition().x, 500.0f);
}

// Also after a level whose stage had the marker: its stage objects are gone with the pool.
TEST_F(FixedCameraMarkerTest, WithoutTheMarkerTheCameraFollowsThePlayers)
{
    AddMarker("fixed_camera", 300.0f, 600.0f);
    Director().SetupLevel(&stage);
    EXPECT_FLOAT_EQ(Director().GetCamera().GetTargetPosition().x, 600.0f);
}
