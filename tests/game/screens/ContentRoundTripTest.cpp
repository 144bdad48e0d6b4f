// Every shipped model (its XML and its container), stage, actor type and particle effect saves, loads back
// and saves again to the same bytes: what the editors write is what they read.
#include <fstream>
#include <iterator>
#include <sstream>

#include "../../content/ContentTestSupport.h"
#include "content/Model.h"
#include "content/ParticleEffect.h"

using namespace contenttest;

namespace
{
class ContentRoundTripTest : public ContentFixture
{
  protected:
    static std::string ReadFile(const std::string& path)
    {
        // Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an
        // empty string, and two of those would compare equal, which is why the tests also expect
        // the first save not to be empty.
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A user:// file of the round trip, in a folder of the kind's own.
    static std::string Scratch(const char* kind, int step, const std::string& source)
    {
        std::string flat = source;
        for (char& c : flat)
        {
            c = c == '/' ? '_' : c;
        }
        std::string folder = std::string("user://round-trip/") + kind;
        CV_File_CreateDirectory(folder.c_str());
        return folder + "/" + std::to_string(step) + "-" + flat;
    }

    static std::string DatabaseText(DMDatabase* database)
    {
        // The buffer from SaveToMemory is deleted here once its bytes are copied by length. A null
        // database or buffer gives an empty string, which the caller's check for non-empty text
        // catches.
        TextBuffer* text = database != nullptr ? database->SaveToMemory() : nullptr;
        std::string bytes = text != nullptr ? std::string(text->CStr(), text->Length()) : std::string();
        delete text;
        return bytes;
    }
};
} // namespace

TEST_F(ContentRoundTripTest, ModelsSaveLoadAndSaveTheSameBytes)
{
    const std::vector<std::string> sources = FindData("models/", "*.xml");
    // Without a lower bound, a search that finds nothing would skip the loop and pass.
    ASSERT_GE(sources.size(), 5u);
    for (const std::string& source : sources)
    {
        SCOPED_TRACE(source);
        Model first;
        ASSERT_TRUE(first.LoadFromXML(source.c_str()));
        const std::string once = Scratch("xml", 1, source);
        const std::string twice = Scratch("xml", 2, source);
        ASSERT_TRUE(first.SaveToXML(once.c_str()));
        // A fresh object, so data left in the first one can't stand in for something the saved
        // file lost.
        Model second;
        ASSERT_TRUE(second.LoadFromXML(once.c_str()));
        ASSERT_TRUE(second.SaveToXML(twice.c_str()));
        EXPECT_FALSE(ReadFile(once).empty());
        EXPECT_EQ(ReadFile(once), ReadFile(twice));

        // The container beside it, which the game loads.
        const std::string container = source.substr(0, source.size() - 4) + ".model";
        Model fromContainer;
        ASSERT_TRUE(fromContainer.LoadFromContainer(container.c_str()));
        const std::string packed = Scratch("model", 1, container);
        const std::string again = Scratch("model", 2, container);
        ASSERT_TRUE(fromContainer.SaveToContainer(packed.c_str()));
        Model reread;
        ASSERT_TRUE(reread.LoadFromContainer(packed.c_str()));
        ASSERT_TRUE(reread.SaveToContainer(again.c_str()));
        EXPECT_FALSE(ReadFile(packed).empty());
        EXPECT_EQ(ReadFile(packed), ReadFile(again));
        // Compared with the shipped container's count, so triangles dropped by the first save show
        // up even though both saves would then agree.
        EXPECT_EQ(reread.GetNumberOfTriangles(), fromContainer.GetNumberOfTriangles());
    }
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ContentRoundTripTest, StagesSaveLoadAndSaveTheSameBytes)
{
    FillActorRegistries();
    GroundTileType::LoadGroundTileTypes();
    MakeStage();
    TilesetManager::Get().LoadTilesets();
    // Discards what the set-up reported, so the check at the end speaks only for the stages.
    TakeProblems();
    const std::vector<std::string> files = FindData("stages/", "*.xml");
    ASSERT_GE(files.size(), 5u);
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        stage.Load(path.c_str());
        const std::string once = Scratch("stage", 1, path);
        const std::string twice = Scratch("stage", 2, path);
        ASSERT_TRUE(stage.SaveToFile(once.c_str()));
        // The same stage object is loaded again, so anything Load leaves behind from the round
        // before would make the second save differ.
        stage.Load(once.c_str());
        ASSERT_TRUE(stage.SaveToFile(twice.c_str()));
        EXPECT_FALSE(ReadFile(once).empty());
        EXPECT_EQ(ReadFile(once), ReadFile(twice));
    }
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ContentRoundTripTest, ActorTypesSaveLoadAndSaveTheSameBytes)
{
    FillActorRegistries();
    const std::vector<std::string> files = FindData("actors/", "*.xml");
    ASSERT_GE(files.size(), 10u);
    DataManager* data = DataManager::GetFrameworkInstance();
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        ActorType* shipped = ActorTypeRegistry::Global().GetActorType(path.c_str(), true);
        ASSERT_NE(shipped, nullptr);
        ASSERT_TRUE(shipped->IsUsable());
        DMDatabase* written = shipped->WriteToDatabase();
        const std::string once = DatabaseText(written);
        // The text is copied out before its database is released.
        data->ReleaseDatabase(written);

        // A record of its own (the registry's stays as it is), read from the written text.
        const std::string scratch = Scratch("actor", 1, path);
        DMDatabase* reread = data->CreateDatabase(scratch.c_str());
        // The scratch path only names the database here; its content comes from the text in
        // memory.
        ASSERT_TRUE(reread->LoadFromMemory(once.data(), once.size()));
        ActorType copy(path.c_str());
        copy.Parse(reread);
        data->ReleaseDatabase(reread);
        DMDatabase* again = copy.WriteToDatabase();
        const std::string twice = DatabaseText(again);
        data->ReleaseDatabase(again);
        EXPECT_FALSE(once.empty());
        EXPECT_EQ(once, twice);
    }
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ContentRoundTripTest, ParticleEffectsSaveLoadAndSaveTheSameBytes)
{
    ParticleEffectManager::GetInstance()->Shutdown();
    ParticleEffect_InstallEngineLoaders(nullptr);
    const std::vector<std::string> files = FindData("effects/", "*.xml");
    ASSERT_GE(files.size(), 5u);
    DataManager* data = DataManager::GetFrameworkInstance();
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        ParticleEffect* shipped = ParticleEffectManager::GetInstance()->GetEffect(name.c_str());
        ASSERT_NE(shipped, nullptr);
        const std::string once = Scratch("effect", 1, name);
        const std::string twice = Scratch("effect", 2, name);
        ASSERT_TRUE(shipped->Save(once.c_str()));
        // Built apart from the manager, so the second save comes from the file just written and
        // not from the effect the manager already holds.
        ParticleEffect copy(name.c_str());
        DMDatabase* database = data->GetDatabase(once.c_str());
        ASSERT_NE(database, nullptr);
        copy.Load(database);
        data->ReleaseDatabase(database);
        ASSERT_TRUE(copy.Save(twice.c_str()));
        EXPECT_FALSE(ReadFile(once).empty());
        EXPECT_EQ(ReadFile(once), ReadFile(twice));
    }
    ParticleEffectManager::GetInstance()->Shutdown();
    EXPECT_EQ(Join(TakeProblems()), "");
}
