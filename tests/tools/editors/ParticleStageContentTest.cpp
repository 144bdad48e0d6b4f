// The particle effect editor's stage of the game's data is what the stage writer makes of the stage built
// here: a dim floor of stone cells for effects to be spawned on, with the spawn point and spawner markers
// that every stage of the game's data carries in its corners. With CV_CONTENT_OUT naming a folder the rebuilt
// file is left there under its data path (scripts/make_content.sh copies such files into assets/data).
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../game/screens/ContentTestSupport.h"
#include "actors/core/ActorStageServices.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace
{
const int kStageCells = 12;
const char* const kParticleStage = "stages/particle-stage.xml";

class ParticleStageContentTest : public contenttest::ContentFixture
{
  protected:
    // Size, ambient light and every cell's tile type of a stage file as the reader leaves it.
    std::string Summary(const char* path)
    {
        stage.Load(path);
        std::string text = std::to_string(stage.GetWidth()) + "x" + std::to_string(stage.GetHeight()) + " " +
                           std::to_string(stage.GetCellSize());
        char light[64];
        snprintf(light, sizeof(light), " light %.2f %.2f %.2f", stage.ambientLight.r, stage.ambientLight.g,
                 stage.ambientLight.b);
        text += light;
        for (int i = 0; i < stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER); ++i)
        {
            StageObject* marker = stage.GetObjectOfKind(SO_KIND_MARKER, i);
            char line[128];
            snprintf(line, sizeof(line), " %s@%.0f,%.0f", marker->name.CStr(), marker->transform.position.x,
                     marker->transform.position.y);
            text += line;
        }
        for (int y = 0; y < stage.GetHeight(); ++y)
        {
            for (int x = 0; x < stage.GetWidth(); ++x)
            {
                GroundTileType* type = stage.GetCell(x, y)->tileType;
                text += std::string(" ") + (type != nullptr ? type->id.CStr() : "-");
            }
        }
        return text;
    }
};
} // namespace

TEST_F(ParticleStageContentTest, TheParticleStageIsADimStoneFloorWrittenByTheStageWriter)
{
    MakeStage();
    GroundTileType::LoadGroundTileTypes();
    GroundTileType* stone = GroundTileType::GetById("ground-tiles/stone");
    ASSERT_NE(stone, nullptr);
    ASSERT_TRUE(stage.Init(kStageCells, kStageCells, 60, 2));
    stage.name = "Particle Stage";
    // Dim, so that additive effects read well against the floor.
    stage.SetAmbientLight(0.45f, 0.45f, 0.5f);
    for (int y = 0; y < kStageCells; ++y)
    {
        for (int x = 0; x < kStageCells; ++x)
        {
            stage.SetCell(x, y, stone, 0.0f, 1.0f, Color{0.6f, 0.6f, 0.65f, 1.0f});
        }
    }
    const struct
    {
        const char* name;
        float x, y;
    } markers[] = {{"player_1", 60, 60}, {"spawn_enemies", 660, 60}, {"spawn_enemies", 660, 660}};
    for (const auto& m : markers)
    {
        StageObject* marker = stage.CreateMarker(Vector3(m.x, m.y, 0.0f), 60.0f);
        ASSERT_NE(marker, nullptr);
        marker->SetName(m.name);
    }
    StageFile_SetCreator("emberline", "0.1.0");
    CV_File_CreateDirectory("user://gen");
    CV_File_CreateDirectory("user://gen/stages");
    const std::string written = std::string("user://gen/") + kParticleStage;
    const bool writtenOk = StageWriter(&stage).WriteStageFile(written.c_str());
    StageFile_SetCreator("emberline", "1.0");
    ASSERT_TRUE(writtenOk);

    const char* out = getenv("CV_CONTENT_OUT");
    if (out != nullptr && out[0] != 0)
    {
        const std::string target = std::string(out) + "/" + kParticleStage;
        mkdir((std::string(out) + "/stages").c_str(), 0755);
        std::ofstream(target, std::ios::binary)
            << contenttest::ReadBytes(CV_ConvertStaticPathToNativeOSPath(written.c_str()).CStr());
    }

    const std::string rebuilt = Summary(written.c_str());
    const std::string committed = Summary(kParticleStage);
    EXPECT_EQ(rebuilt.substr(0, 8), "12x12 60");
    EXPECT_EQ(Join(TakeProblems()), "");
    EXPECT_EQ(rebuilt, committed) << kParticleStage
                                  << " differs from the stage built here: run scripts/make_content.sh";
}
