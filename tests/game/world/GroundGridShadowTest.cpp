// Shadowed lights on the ground: static solid actors whose type casts shadows block the light.
#include "WorldQueryTestSupport.h"
#include "world/GroundGrid.h"
#include "world/SOLight.h"

namespace
{
bool AllCastShadows(const StageObject*)
{
    return true;
}

class GroundGridShadowTest : public WorldQueryFixture
{
  protected:
    void TearDown() override
    {
        GroundGrid_SetShadowCasterQuery(nullptr);
        GroundGrid_FreeForStage(&stage);
        WorldQueryFixture::TearDown();
    }

    // Red of the points behind and in front of the actor after a fresh relight.
    void Light(uint32_t* behind, uint32_t* front)
    {
        GroundGrid* grid = GroundGrid_FindForStage(&stage);
        grid->SetAmbientColor(Color{0, 0, 0, 1});
        SOLight light;
        light.transform.worldPosition = Vector3{600, 600, -100};
        light.SetRadius(300);
        light.castShadows = true;
        grid->ApplyLight(&light);
        *behind = (grid->GetVertex(20, 23)->color >> 16) & 0xFF; // (600, 690)
        *front = (grid->GetVertex(20, 18)->color >> 16) & 0xFF;  // (600, 540)
    }
};
} // namespace

TEST_F(GroundGridShadowTest, StaticSolidCastersShadeThePointsBehindThem)
{
    ASSERT_TRUE(GroundGrid_ForStage(&stage)->Init(&stage, 2));
    ASSERT_NE(Actor(600, 660, STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID), nullptr);
    ASSERT_NE(Actor(300, 300, STAGE_ACTOR_SOLID), nullptr); // not static: never an occluder

    uint32_t openBehind, openFront;
    Light(&openBehind, &openFront); // no caster query: nothing occludes
    EXPECT_GT(openBehind, 0u);

    GroundGrid_SetShadowCasterQuery(&AllCastShadows);
    uint32_t behind, front;
    Light(&behind, &front);
    // The point itself is hidden; its lit neighbours still give it a soft edge.
    GroundGridPoint* hidden = GroundGrid_FindForStage(&stage)->GetPoint(20, 23);
    EXPECT_EQ(hidden->lit, 0);
    EXPECT_LT(hidden->lightShare, 1.0f);
    EXPECT_LT(behind, openBehind);
    EXPECT_EQ(front, openFront);
    EXPECT_GT(actors.segmentTests, 0);
}
