// The smaller arenas of the campaign and the prefabs the statues and the waves paste are made by our own
// stage writer from the tables below. Each test rebuilds its files under user:// and holds them against the
// committed ones by what the reader makes of them; with CV_CONTENT_OUT naming a folder the rebuilt files are
// left there under their data paths (content/pipeline/make_content.sh copies them into assets/data).
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/ParticleEffect.h"
#include "ContentTestSupport.h"
#include "world/StageDefinition.h"

using namespace contenttest;

namespace
{
const int kCellSize = 60;
const float kPi = 3.14159265f;

struct PlacedMarker
{
    const char* name;
    int x;
    int y;
};

struct PlacedActor
{
    const char* type;
    int x;
    int y;
};

struct WallRun
{
    int x0;
    int y0;
    int x1;
    int y1;
};

struct ArenaPlan
{
    const char* path;
    const char* name;
    int width;
    int height;
    const char* ground;
    const char* accent; // a second ground tile on the checkered middle, or null
    const char* tileset;
    std::vector<WallRun> walls; // inclusive runs of tile points, besides the ring
    std::vector<PlacedMarker> markers;
    std::vector<PlacedActor> actors;
};

// Spawners near the corners, crystal sprouts and statues on free floor away from the player's start.
std::vector<ArenaPlan> Arenas()
{
    return {
        {"stages/sunken-court.xml",
         "Sunken Court",
         16,
         12,
         "ground-tiles/sand",
         nullptr,
         "ruins",
         {{5, 4, 5, 5}, {10, 4, 10, 5}, {5, 8, 5, 8}, {10, 8, 10, 8}},
         {{"player_1", 480, 390},
          {"spawn_enemies", 170, 170},
          {"spawn_enemies", 790, 170},
          {"spawn_enemies", 790, 550},
          {"spawn_enemies", 170, 550},
          {"crystal_spawn", 240, 390},
          {"crystal_spawn", 720, 390},
          {"crystal_spawn", 480, 180},
          {"statue_spawn", 300, 600},
          {"statue_spawn", 660, 600}},
         {}},
        {"stages/moss-gate.xml",
         "Moss Gate",
         18,
         12,
         "ground-tiles/moss",
         "ground-tiles/stone",
         "stone",
         // A wall across the middle with a gate in it.
         {{2, 6, 7, 6}, {11, 6, 16, 6}},
         {{"player_1", 540, 540},
          {"spawn_enemies", 180, 170},
          {"spawn_enemies", 900, 170},
          {"spawn_enemies", 540, 170},
          {"crystal_spawn", 240, 540},
          {"crystal_spawn", 840, 540},
          {"crystal_spawn", 300, 260},
          {"crystal_spawn", 780, 260},
          {"statue_spawn", 540, 300}},
         {}},
        {"stages/ruined-ring.xml",
         "Ruined Ring",
         16,
         16,
         "ground-tiles/stone",
         "ground-tiles/moss",
         "ruins",
         // Four broken arcs around the centre, each a tile short at one end: arcs meeting only at a tile's
         // corner leave no way out for the hero (nor in for the monsters), and the time scope stands outside.
         {{6, 5, 8, 5}, {7, 10, 9, 10}, {5, 7, 5, 9}, {10, 6, 10, 8}},
         {{"player_1", 480, 480},
          {"spawn_enemies", 170, 170},
          {"spawn_enemies", 790, 170},
          {"spawn_enemies", 790, 790},
          {"spawn_enemies", 170, 790},
          {"crystal_spawn", 480, 180},
          {"crystal_spawn", 480, 780},
          {"crystal_spawn", 180, 480},
          {"crystal_spawn", 780, 480},
          {"statue_spawn", 250, 250},
          {"statue_spawn", 710, 710}},
         // The time scope by the north-east gap, and the four batteries that buy its use inside the ring.
         {{"actors/props/timescope.xml", 710, 250},
          {"actors/pick-ups/battery.xml", 400, 400},
          {"actors/pick-ups/battery.xml", 560, 400},
          {"actors/pick-ups/battery.xml", 400, 560},
          {"actors/pick-ups/battery.xml", 560, 560}}},
    };
}

struct PrefabPlan
{
    const char* path;
    std::vector<std::pair<const char*, int>> groups; // actor type, how many around the centre
};

// The statue's waves and its last stage, and the altar the waves mode pastes at a statue marker. There are
// no bullfish or shoggoths among the monsters yet: crabs and the tentacles stand in for them.
std::vector<PrefabPlan> Prefabs()
{
    return {
        {"stages/prefabs/cthulhu-altar.xml", {{"actors/props/cthulhu-statue.xml", 1}}},
        {"stages/prefabs/3-dagons.xml", {{"actors/monsters/dagon.xml", 3}}},
        {"stages/prefabs/5-dagons.xml", {{"actors/monsters/dagon.xml", 5}}},
        {"stages/prefabs/7-dagons.xml", {{"actors/monsters/dagon.xml", 7}}},
        {"stages/prefabs/bullfish-4-dagons.xml",
         {{"actors/monsters/crab.xml", 2}, {"actors/monsters/dagon.xml", 4}}},
        {"stages/prefabs/3-bullfish.xml", {{"actors/monsters/crab.xml", 3}}},
        {"stages/prefabs/shoggoths.xml",
         {{"actors/monsters/giant-tentacle.xml", 2}, {"actors/monsters/cultist.xml", 3}}},
    };
}

const int kPrefabCells = 6;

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

class ArenaBuildTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        FillActorRegistries();
        // As the program: the prefabs' effects get their bitmaps (no sounds in this test).
        ParticleEffect_InstallEngineLoaders([](const char*) -> void* { return nullptr; });
        MakeStage();
        GroundTileType::LoadGroundTileTypes();
        TilesetManager::Get().LoadTilesets();
        TakeProblems();
    }

    // Cells, markers and actors as the reader leaves them, one sorted line each.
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

    // Writes the stage under user://gen/, leaves it for make_content.sh and compares it with the committed
    // one.
    void WriteAndCompare(const char* path)
    {
        StageFile_SetCreator("emberline", "0.1.0");
        MakeParents(UserNative(std::string("gen/") + path));
        const std::string written = std::string("user://gen/") + path;
        const bool writtenOk = StageWriter(&stage).WriteStageFile(written.c_str());
        StageFile_SetCreator("emberline", "1.0");
        ASSERT_TRUE(writtenOk);
        EXPECT_EQ(Join(TakeProblems()), "");
        Export(path, ReadBytes(UserNative(std::string("gen/") + path)));
        const std::vector<std::string> rebuilt = StageSummary(written.c_str());
        const std::vector<std::string> committed = StageSummary(path);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_TRUE(rebuilt == committed)
            << path << " differs from the one built here: run content/pipeline/make_content.sh";
    }
};
} // namespace

TEST_F(ArenaBuildTest, TheSmallerArenasAreWrittenByTheStageWriter)
{
    for (const ArenaPlan& plan : Arenas())
    {
        SCOPED_TRACE(plan.path);
        GroundTileType* ground = GroundTileType::GetById(plan.ground);
        ASSERT_NE(ground, nullptr);
        GroundTileType* accent = plan.accent != nullptr ? GroundTileType::GetById(plan.accent) : nullptr;
        WallTileAssembler* walls = GetWallTileAssemblerByTilesetId(plan.tileset);
        ASSERT_NE(walls, nullptr);
        ActorType* wall = walls->GetDefaultOutput();
        ASSERT_NE(wall, nullptr);

        ASSERT_TRUE(stage.Init(plan.width, plan.height, kCellSize, 2));
        stage.name = plan.name;
        stage.SetAmbientLight(0.85f, 0.85f, 0.9f);
        for (int y = 0; y < plan.height; ++y)
        {
            for (int x = 0; x < plan.width; ++x)
            {
                const bool middle = x >= plan.width / 3 && x < plan.width - plan.width / 3 &&
                                    y >= plan.height / 3 && y < plan.height - plan.height / 3;
                GroundTileType* type = accent != nullptr && middle && (x + y) % 2 == 0 ? accent : ground;
                stage.SetCell(x, y, type, 0.0f, 1.0f, Color{1.0f, 1.0f, 1.0f, 1.0f});
            }
        }
        TilesetManager& tiles = TilesetManager::Get();
        int made = 0;
        for (int x = 1; x < plan.width; ++x)
        {
            made += tiles.CreateWallActorAtCell(kCellSize, x, 1, wall, 1.0f, 0.0f) != nullptr ? 1 : 0;
            made += tiles.CreateWallActorAtCell(kCellSize, x, plan.height - 1, wall, 1.0f, 0.0f) != nullptr
                        ? 1
                        : 0;
        }
        for (int y = 2; y < plan.height - 1; ++y)
        {
            made += tiles.CreateWallActorAtCell(kCellSize, 1, y, wall, 1.0f, 0.0f) != nullptr ? 1 : 0;
            made += tiles.CreateWallActorAtCell(kCellSize, plan.width - 1, y, wall, 1.0f, 0.0f) != nullptr
                        ? 1
                        : 0;
        }
        for (const WallRun& run : plan.walls)
        {
            for (int y = run.y0; y <= run.y1; ++y)
            {
                for (int x = run.x0; x <= run.x1; ++x)
                {
                    made += tiles.CreateWallActorAtCell(kCellSize, x, y, wall, 1.0f, 0.0f) != nullptr ? 1 : 0;
                }
            }
        }
        for (const PlacedActor& placed : plan.actors)
        {
            ActorType* type = ActorTypeRegistry::Global().GetActorType(placed.type, true);
            ASSERT_NE(type, nullptr) << placed.type;
            ASSERT_NE(stage.CreateActor(type, Vector3{(float)placed.x, (float)placed.y, 0.0f}, true, 0.0f),
                      nullptr);
            ++made;
        }
        EXPECT_EQ(stage.GetNumberOfActors(), made);
        const float cx = plan.width * kCellSize / 2.0f;
        const float cy = plan.height * kCellSize / 2.0f;
        for (const PlacedMarker& m : plan.markers)
        {
            StageObject* marker = stage.CreateMarker(Vector3{(float)m.x, (float)m.y, 0.0f}, 60.0f);
            ASSERT_NE(marker, nullptr);
            marker->SetName(m.name);
            // Spawners face the middle of the arena.
            const float angle = strcmp(m.name, "spawn_enemies") == 0 ? atan2f(cy - m.y, cx - m.x) : 0.0f;
            marker->transform.SetAngle(roundf(angle * 4.0f / kPi) * kPi / 4.0f);
            marker->UpdateTransform();
        }
        WriteAndCompare(plan.path);
    }
}

TEST_F(ArenaBuildTest, PrefabsAreWrittenByTheStageWriter)
{
    for (const PrefabPlan& plan : Prefabs())
    {
        SCOPED_TRACE(plan.path);
        ASSERT_TRUE(stage.Init(kPrefabCells, kPrefabCells, kCellSize, 2));
        const float centre = kPrefabCells * kCellSize / 2.0f;
        int total = 0;
        for (const auto& group : plan.groups)
        {
            total += group.second;
        }
        int placed = 0;
        for (const auto& group : plan.groups)
        {
            ActorType* type = ActorTypeRegistry::Global().GetActorType(group.first, true);
            ASSERT_NE(type, nullptr) << group.first;
            for (int i = 0; i < group.second; ++i, ++placed)
            {
                // One alone stands in the middle; a group stands on a ring, facing out.
                const float angle = 2.0f * kPi * (float)placed / (float)total;
                const float radius = total == 1 ? 0.0f : 110.0f;
                const Vector3 at(roundf(centre + radius * cosf(angle)), roundf(centre + radius * sinf(angle)),
                                 0.0f);
                ASSERT_NE(stage.CreateActor(type, at, true, total == 1 ? 0.0f : angle), nullptr);
            }
        }
        EXPECT_EQ(stage.GetNumberOfActors(), total);
        WriteAndCompare(plan.path);
    }
}

