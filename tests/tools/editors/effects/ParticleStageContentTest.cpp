// The particle effect editor's stage of the game's data is what the stage writer makes of the stage built
// here: a dim floor of stone cells for effects to be spawned on, with the corner markers of every stage.
#include <gtest/gtest.h>

#include "../StageContentTestSupport.h"

namespace
{
const int kStageCells = 12;
const char* const kParticleStage = "stages/particle-stage.xml";

class ParticleStageContentTest : public edtest::StageContentFixture
{
};
} // namespace

TEST_F(ParticleStageContentTest, TheParticleStageIsADimStoneFloorWrittenByTheStageWriter)
{
    // Dim, so that additive effects read well against the floor.
    RebuildStoneStage(kParticleStage, kStageCells, "Particle Stage", Color{0.45f, 0.45f, 0.5f, 1.0f},
                      Color{0.6f, 0.6f, 0.65f, 1.0f});
}
