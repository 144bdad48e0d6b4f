// The binary content of assets/data is made by our own engine from the committed sources: each font from
// its description and glyph strip, each model container from its XML model, and the first arena's stage
// file from the code below through the stage writer. These tests rebuild all of it under user:// and hold
// it against the committed files (fonts and models byte for byte, the stage by what the reader makes of
// it). With CV_CONTENT_OUT naming a folder they also leave the rebuilt files there under their data paths,
// which is how content/pipeline/make_content.sh refreshes assets/data.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ContentTestSupport.h"
#include "content/Model.h"
#include "world/StageDefinition.h"
#include "world/StageServices.h"

using namespace contenttest;

namespace
{
// The first arena: the survival stage, a floor of stone cells ringed by stone walls on the tile points,
// four pillars, the first player's spawn point in the middle and the wave spawners' markers near the
// corners.
const char* const kArenaStage = "stages/eldritch-land.xml";
// The tutorial levels' copy of it: the same arena with the stage script that brings their waves (a tutorial
// level has none of its own) and marks the tutorial done.
const char* const kTutorialStage = "stages/eldritch-land-tutorial.xml";
const char* const kTutorialScript = "stages/tutorial.nut";

// The stage writer reads the script's name from the stage services.
class TutorialScriptServices : public StageServices
{
  public:
    const char* GetStageScriptFileName(Stage*) override { return kTutorialScript; }
};
const int kArenaWidth = 20;
const int kArenaHeight = 14;
const int kCellSize = 60;

struct ArenaMarker
{
    const char* name;
    int x;
    int y;
    float angle;
};
const ArenaMarker kArenaMarkers[] = {
    {"player_1", 600, 420, 0.0f},
    {"spawn_enemies", 180, 180, 0.785398f},
    {"spawn_enemies", 1020, 180, 2.356194f},
    {"spawn_enemies", 1020, 660, -2.356194f},
    {"spawn_enemies", 180, 660, -0.785398f},
};
// The pillars stand in pairs by the short walls, off the spawners' way to the middle, so that the middle
// stays open ground: a giant tentacle arrives only where nothing solid is within 200 units and moves only to
// spots 180 units clear.
const int kPillars[][2] = {{4, 5}, {4, 9}, {16, 5}, {16, 9}};

// Makes every folder along a native path's parent.
void MakeParents(const std::string& file)
{
    for (size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1))
    {
        mkdir(file.substr(0, at).c_str(), 0755);
    }
}

std::string UserNative(const std::string& path)
{
    return CV_ConvertStaticPathToNativeOSPath(("user://" + path).c_str()).CStr();
}

// Leaves a rebuilt file in the CV_CONTENT_OUT folder when one is named.
void Export(const std::string& dataPath, const std::string& bytes)
{
    const char* out = getenv("CV_CONTENT_OUT");
    if (out == nullptr || out[0] == 0)
    {
        return;
    }
    const std::string target = std::string(out) + "/" + dataPath;
    MakeParents(target);
    WriteBytes(target, bytes);
}

class ContentBuildTest : public ContentFixture
{
  protected:
    // Cells, markers and actors of a stage file as the reader leaves them, one sorted line each.
    std::vector<std::string> StageSummary(const char* path)
    {
        std::vector<std::string> lines;
        stage.Load(path);
        char line[512];
        for (int y = 0; y < stage.GetHeight(); ++y)
        {
            for (int x = 0; x < stage.GetWidth(); ++x)
            {
                GroundTileType* type =
                    stage.GetCell(x, y) != nullptr ? stage.GetCell(x, y)->tileType : nullptr;
                snprintf(line, sizeof(line), "cell %d %d %s", x, y, type != nullptr ? type->id.CStr() : "-");
                lines.push_back(line);
            }
        }
        for (uint32_t kind : {(uint32_t)SO_KIND_MARKER, (uint32_t)SO_KIND_ACTOR})
        {
            for (int i = 0; i < stage.GetNumberOfObjectsOfKind(kind); ++i)
            {
                StageObject* object = stage.GetObjectOfKind(kind, i);
                float x = 0.0f;
                float y = 0.0f;
                object->transform.GetWorldPositionXY(&x, &y);
                const char* type = "";
                if (kind == SO_KIND_ACTOR)
                {
                    ActorType* actorType = GetStageActorServices()->GetActorType(object);
                    type = actorType != nullptr ? GetStageActorServices()->GetActorTypeName(actorType) : "?";
                }
                snprintf(line, sizeof(line), "%s %s %s %.0f %.0f %.2f",
                         kind == SO_KIND_MARKER ? "marker" : "actor", object->name.CStr(), type, x, y,
                         object->transform.GetWorldAngle());
                lines.push_back(line);
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};
} // namespace

TEST_F(ContentBuildTest, FontsAreWhatTheEngineGeneratesFromTheirSources)
{
    const std::vector<std::string> sources = FindData("", "*.qfn.xml");
    ASSERT_GE(sources.size(), 5u);
    for (const std::string& source : sources)
    {
        SCOPED_TRACE(source);
        const std::string font = source.substr(0, source.size() - 4);
        const std::string folder = font.substr(0, font.rfind('/') + 1);
        // The description and the strips beside it, copied where the engine may write the .qfn.
        MakeParents(UserNative("gen/" + font));
        WriteBytes(UserNative("gen/" + source), ReadBytes(DataPath(source)));
        for (const std::string& strip : FindData(folder.c_str(), "*.png"))
        {
            WriteBytes(UserNative("gen/" + strip), ReadBytes(DataPath(strip)));
        }
        const std::string generated = "user://gen/" + font;
        cv_font_t* made = CV_Graphics_LoadFont(generated.c_str());
        ASSERT_NE(made, nullptr);
        EXPECT_GT(made->size, 0);
        EXPECT_EQ(Join(TakeProblems()), "");
        CV_Graphics_ReleaseFont(made);

        const std::string bytes = ReadBytes(UserNative("gen/" + font));
        ASSERT_GT(bytes.size(), 12u);
        Export(font, bytes);
        EXPECT_TRUE(bytes == ReadBytes(DataPath(font)))
            << font << " differs from what its source makes now: run content/pipeline/make_content.sh";
    }
}

TEST_F(ContentBuildTest, ModelContainersAreWhatTheXMLModelsSaveAs)
{
    const std::vector<std::string> models = FindData("models/", "*.xml");
    ASSERT_GE(models.size(), 5u);
    for (const std::string& source : models)
    {
        SCOPED_TRACE(source);
        const std::string container = source.substr(0, source.size() - 4) + ".model";
        Model model;
        ASSERT_TRUE(model.LoadFromXML(source.c_str()));
        MakeParents(UserNative("gen/" + container));
        ASSERT_TRUE(model.SaveToContainer(("user://gen/" + container).c_str()));
        EXPECT_EQ(Join(TakeProblems()), "");

        const std::string bytes = ReadBytes(UserNative("gen/" + container));
        ASSERT_GT(bytes.size(), 0u);
        Export(container, bytes);
        EXPECT_TRUE(bytes == ReadBytes(DataPath(container)))
            << container << " differs from what its XML model saves as now: run content/pipeline/make_content.sh";
    }
}

TEST_F(ContentBuildTest, TheFirstArenaIsWrittenByTheStageWriter)
{
    FillActorRegistries();
    MakeStage();
    GroundTileType::LoadGroundTileTypes();
    TilesetManager::Get().LoadTilesets();
    GroundTileType* stone = GroundTileType::GetById("ground-tiles/stone");
    ASSERT_NE(stone, nullptr);
    WallTileAssembler* walls = GetWallTileAssemblerByTilesetId("stone");
    ASSERT_NE(walls, nullptr);
    ActorType* wall = walls->GetDefaultOutput();
    ASSERT_NE(wall, nullptr);

    ASSERT_TRUE(stage.Init(kArenaWidth, kArenaHeight, kCellSize, 2));
    stage.name = "Eldritch Land";
    stage.SetAmbientLight(0.85f, 0.85f, 0.95f);
    for (int y = 0; y < kArenaHeight; ++y)
    {
        for (int x = 0; x < kArenaWidth; ++x)
        {
            stage.SetCell(x, y, stone, 0.0f, 1.0f, Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
    }
    // The ring stands on the tile points one cell in from the edge.
    TilesetManager& tiles = TilesetManager::Get();
    for (int x = 1; x < kArenaWidth; ++x)
    {
        EXPECT_NE(tiles.CreateWallActorAtCell(kCellSize, x, 1, wall, 1.0f, 0.0f), nullptr);
        EXPECT_NE(tiles.CreateWallActorAtCell(kCellSize, x, kArenaHeight - 1, wall, 1.0f, 0.0f), nullptr);
    }
    for (int y = 2; y < kArenaHeight - 1; ++y)
    {
        EXPECT_NE(tiles.CreateWallActorAtCell(kCellSize, 1, y, wall, 1.0f, 0.0f), nullptr);
        EXPECT_NE(tiles.CreateWallActorAtCell(kCellSize, kArenaWidth - 1, y, wall, 1.0f, 0.0f), nullptr);
    }
    for (const int* pillar : kPillars)
    {
        EXPECT_NE(tiles.CreateWallActorAtCell(kCellSize, pillar[0], pillar[1], wall, 1.0f, 0.0f), nullptr);
    }
    for (const ArenaMarker& m : kArenaMarkers)
    {
        StageObject* marker = stage.CreateMarker(Vector3{(float)m.x, (float)m.y, 0.0f}, 60.0f);
        ASSERT_NE(marker, nullptr);
        marker->SetName(m.name);
        marker->transform.SetAngle(m.angle);
        marker->UpdateTransform();
    }
    const int walls_made = 2 * (kArenaWidth - 1) + 2 * (kArenaHeight - 3) + 4;
    EXPECT_EQ(stage.GetNumberOfActors(), walls_made);

    // As the game's start-up names the writer: prog.xml's program id and version.
    StageFile_SetCreator("emberline", "0.1.0");
    CV_File_CreateDirectory("user://gen/stages");
    const std::string written = std::string("user://gen/") + kArenaStage;
    const bool writtenOk = StageWriter(&stage).WriteStageFile(written.c_str());
    StageFile_SetCreator("emberline", "1.0"); // the writer's own default again
    ASSERT_TRUE(writtenOk);
    EXPECT_EQ(Join(TakeProblems()), "");
    const std::string bytes = ReadBytes(UserNative(std::string("gen/") + kArenaStage));
    Export(kArenaStage, bytes);
    TutorialScriptServices scriptServices;
    SetStageServices(&scriptServices);
    StageFile_SetCreator("emberline", "0.1.0");
    const std::string tutorialWritten = std::string("user://gen/") + kTutorialStage;
    const bool tutorialOk = StageWriter(&stage).WriteStageFile(tutorialWritten.c_str());
    StageFile_SetCreator("emberline", "1.0");
    SetStageServices(nullptr);
    ASSERT_TRUE(tutorialOk);
    Export(kTutorialStage, ReadBytes(UserNative(std::string("gen/") + kTutorialStage)));

    const std::vector<std::string> rebuilt = StageSummary(written.c_str());
    const std::vector<std::string> committed = StageSummary(kArenaStage);
    EXPECT_EQ(rebuilt.size(), (size_t)(kArenaWidth * kArenaHeight + walls_made + 5));
    EXPECT_TRUE(rebuilt == committed)
        << kArenaStage << " differs from the arena built here: run content/pipeline/make_content.sh";
    // The tutorial copy: the same arena, naming its script.
    EXPECT_TRUE(StageSummary(kTutorialStage) == committed)
        << kTutorialStage << " differs from the arena built here: run content/pipeline/make_content.sh";
    EXPECT_NE(ReadBytes(DataPath(kTutorialStage)).find("<node id=\"script\" value=\"stages/tutorial.nut\""),
              std::string::npos);
    EXPECT_TRUE(CV_File_FileExists(kTutorialScript));
}
