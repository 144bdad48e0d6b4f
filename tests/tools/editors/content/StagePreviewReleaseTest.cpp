// The preview's private stage gives back what the world keeps per stage: the game's start builds a pathfinder
// and the effects make a particle system for it, and neither may outlive the stage.
#include "ContentEditorsTestSupport.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "world/StageParticles.h"

using namespace edtest;

namespace
{
class StagePreviewReleaseTest : public ContentEditorsFixture
{
  protected:
    void SetUp() override
    {
        ContentEditorsFixture::SetUp();
        preview.Init();
        Attach(owner);
    }
    void TearDown() override
    {
        preview.Release();
        ContentEditorsFixture::TearDown();
    }

    // As the framework's listener and the particle effects do on the preview stage.
    static void UseWorldRecords(Stage* stage)
    {
        Stage_RebuildPathfinding(stage);
        ASSERT_NE(Stage_GetPathfinding(stage), nullptr);
        ASSERT_NE(Stage_GetParticleSystem(stage), nullptr);
        ASSERT_NE(Stage_FindParticleSystem(stage), nullptr);
    }

    StagePreview preview;
    ScreenActorTypeEditor owner;
};
} // namespace

TEST_F(StagePreviewReleaseTest, ANewPreviewAndTheReleaseFreeTheOldStagesWorldRecords)
{
    ActorType* spider = Load("actors/test/big-spider.xml");
    preview.Create(kActorTypePreviewStage, spider, &owner);
    ASSERT_NE(preview.stage, nullptr);
    Stage* first = preview.stage;
    UseWorldRecords(first);

    // Showing another type makes a new stage in place of the first.
    preview.Create(kActorTypePreviewStage, spider, &owner);
    ASSERT_NE(preview.stage, nullptr);
    EXPECT_EQ(Stage_FindParticleSystem(first), nullptr) << "the replaced stage's particles went with it";
    Stage* second = preview.stage;
    UseWorldRecords(second);

    preview.Release();
    EXPECT_EQ(preview.stage, nullptr);
    EXPECT_EQ(Stage_FindParticleSystem(second), nullptr);
    // A pathfinder asked for at a freed stage's address is a fresh one, never the old stage's grid.
    Pathfinding* fresh = Stage_GetPathfinding(second);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetGrid(), nullptr);
    Stage_ReleasePathfinding(second);
}
