// The stage's shared particle system: made on first use, advanced by the stage's object update, emptied when
// the stage is initialised again and released when it is freed.
#include <gtest/gtest.h>

#include "WorldQueryTestSupport.h"
#include "cv/Bitmap.h"
#include "content/ParticleSystem.h"
#include "world/StageParticles.h"

// Follows a stage's particle system from first use to release. Finding it makes nothing, getting
// it makes it once, and the stage's object update ages what it holds. The teardown releases it
// before the base fixture's own teardown runs.
class StageParticlesTest : public WorldQueryFixture
{
  protected:
    void TearDown() override
    {
        Stage_ReleaseParticleSystem(&stage);
        WorldQueryFixture::TearDown();
    }
    cv_bitmap_t bitmap{};
};

TEST_F(StageParticlesTest, OneSystemPerStageAdvancedByTheUpdateAndGoneWithTheStage)
{
    EXPECT_EQ(Stage_FindParticleSystem(&stage), nullptr) << "nothing is made before it is asked for";
    EXPECT_EQ(Stage_GetParticleSystem(nullptr), nullptr);
    ParticleSystem* particles = Stage_GetParticleSystem(&stage);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(Stage_GetParticleSystem(&stage), particles);
    Stage other;
    EXPECT_EQ(Stage_FindParticleSystem(&other), nullptr);

    ASSERT_NE(particles->SpawnBitmapParticle(1.0f, 0, &bitmap, Vector3{100, 100, 0}, Vector3{}), nullptr);
    stage.UpdateObjects(0.5f);
    EXPECT_EQ(particles->GetLiveCount(), 1);
    // The particle lives for 1.0: after 0.5 it still counts, and 0.6 more brings its age to 1.1,
    // past its life.
    stage.UpdateObjects(0.6f);
    EXPECT_EQ(particles->GetLiveCount(), 0) << "the stage's update ages its particles";

    ASSERT_NE(particles->SpawnBitmapParticle(5.0f, 0, &bitmap, Vector3{100, 100, 0}, Vector3{}), nullptr);
    stage.Free();
    EXPECT_EQ(Stage_FindParticleSystem(&stage), nullptr) << "a freed stage keeps no effects";
    // Made again after Free so that Init has a system to drop; otherwise the next check would pass
    // on an empty stage.
    Stage_GetParticleSystem(&stage);
    ASSERT_TRUE(stage.Init(40, 40, 60, 2));
    EXPECT_EQ(Stage_FindParticleSystem(&stage), nullptr) << "a new stage starts without the old effects";

    Stage_ReleaseParticleSystem(&stage);
    EXPECT_EQ(Stage_FindParticleSystem(&stage), nullptr);
    // Releasing twice must do no harm, as TearDown releases once more.
    Stage_ReleaseParticleSystem(&stage);
}
