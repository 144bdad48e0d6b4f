// The actor type preview stage of the game's data is what the stage writer makes of the stage built here: a
// lit floor of stone cells for one actor to stand on, with the corner markers of every stage.
#include <gtest/gtest.h>

#include "../StageContentTestSupport.h"
#include "editors/content/StagePreview.h"

namespace
{
const int kPreviewCells = 10;

class PreviewStageContentTest : public edtest::StageContentFixture
{
};
} // namespace

TEST_F(PreviewStageContentTest, ThePreviewStageIsAStoneFloorWrittenByTheStageWriter)
{
    RebuildStoneStage(kActorTypePreviewStage, kPreviewCells, "Actor Type Preview",
                      Color{0.9f, 0.9f, 0.95f, 1.0f}, Color{1.0f, 1.0f, 1.0f, 1.0f});
}
