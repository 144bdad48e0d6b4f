// Fixture of the tests that rebuild the editors' stages of the game's data: a floor of stone cells with the
// spawn point and spawner markers that every stage of the game's data carries in its corners, written by the
// stage writer and compared with the committed file. With CV_CONTENT_OUT naming a folder the rebuilt file is
// left there under its data path (content/pipeline/make_content.sh copies such files into assets/data).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../../content/ContentTestSupport.h"
#include "cv/Color.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"

namespace edtest
{
class StageContentFixture : public contenttest::ContentFixture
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

    // Builds a cells x cells stone floor of 60-unit cells lit by `light`, tinted `tint`, with the player's
    // start in the first corner and spawners in the two far ones, writes it under user://gen/<dataPath>
    // (and CV_CONTENT_OUT when set), then expects it to read back as the committed file at dataPath.
    void RebuildStoneStage(const char* dataPath, int cells, const char* name, const Color& light,
                           const Color& tint)
    {
        MakeStage();
        GroundTileType::LoadGroundTileTypes();
        GroundTileType* stone = GroundTileType::GetById("ground-tiles/stone");
        ASSERT_NE(stone, nullptr);
        ASSERT_TRUE(stage.Init(cells, cells, 60, 2));
        stage.name = name;
        stage.SetAmbientLight(light.r, light.g, light.b);
        for (int y = 0; y < cells; ++y)
        {
            for (int x = 0; x < cells; ++x)
            {
                stage.SetCell(x, y, stone, 0.0f, 1.0f, tint);
            }
        }
        const float far = 60.0f * (cells - 1);
        const struct
        {
            const char* name;
            float x, y;
        } markers[] = {{"player_1", 60, 60}, {"spawn_enemies", far, 60}, {"spawn_enemies", far, far}};
        for (const auto& m : markers)
        {
            StageObject* marker = stage.CreateMarker(Vector3{m.x, m.y, 0.0f}, 60.0f);
            ASSERT_NE(marker, nullptr);
            marker->SetName(m.name);
        }
        StageFile_SetCreator("emberline", "0.1.0");
        CV_File_CreateDirectory("user://gen");
        CV_File_CreateDirectory("user://gen/stages");
        const std::string written = std::string("user://gen/") + dataPath;
        const bool writtenOk = StageWriter(&stage).WriteStageFile(written.c_str());
        StageFile_SetCreator("emberline", "1.0");
        ASSERT_TRUE(writtenOk);

        const char* out = getenv("CV_CONTENT_OUT");
        if (out != nullptr && out[0] != 0)
        {
            const std::string target = std::string(out) + "/" + dataPath;
            mkdir((std::string(out) + "/stages").c_str(), 0755);
            std::ofstream(target, std::ios::binary)
                << contenttest::ReadBytes(CV_ConvertStaticPathToNativeOSPath(written.c_str()).CStr());
        }

        const std::string rebuilt = Summary(written.c_str());
        const std::string committed = Summary(dataPath);
        const std::string size = std::to_string(cells) + "x" + std::to_string(cells) + " 60";
        EXPECT_EQ(rebuilt.substr(0, size.size()), size);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(rebuilt, committed)
            << dataPath << " differs from the stage built here: run content/pipeline/make_content.sh";
    }
};
} // namespace edtest
