// Every actor type and particle effect the game ships, as their editors save them: what saving writes reads
// back to the same thing (a save, reload and save again writes the same bytes), and no setting of the shipped
// file is dropped on the way.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../content/ContentTestSupport.h"
#include "cv/KeyValue.h"
#include "content/ParticleEffect.h"
#include "cv/TextBuffer.h"
#include "world/PhysicsMaterial.h"
#include "world/StageFrameworkBridge.h"

using namespace contenttest;

namespace
{
class ContentFileRoundTripTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // As the program's start: the materials and the resources key values name, before any type loads.
        World_InstallKeyValueResources();
        PhysicsMaterial::LoadAll("physics-materials.xml");
        FillActorRegistries();
        MakeStage();
        TakeProblems();
    }

    void TearDown() override
    {
        for (int kind :
             {KEY_VALUE_RESOURCE_BITMAP, KEY_VALUE_RESOURCE_SOUND, KEY_VALUE_RESOURCE_PARTICLE_EFFECT})
        {
            CVI_KeyValue_SetResourceHooks(kind, nullptr);
        }
        PhysicsMaterial::FreeAll();
        ContentFixture::TearDown();
    }

    static std::string ReadAll(const std::string& native)
    {
        std::ifstream in(native, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static std::string Text(DMDatabase* database)
    {
        TextBuffer* text = database != nullptr ? database->SaveToMemory() : nullptr;
        std::string result = text != nullptr ? std::string(text->CStr(), text->Length()) : std::string();
        delete text;
        return result;
    }

    // Settings the writer leaves out because they say what reading without them gives.
    static bool Defaulted(const char* array, const char* node, const char* key, const char* value,
                          const ActorType* type)
    {
        if (type == nullptr)
        {
            return false;
        }
        std::string where = std::string(array) + "/" + (node != nullptr ? node : "") + " " + key;
        return (where == "INFO/name value" && type->GetDefaultDisplayName() == value) ||
               where == "INFO/name id" || (strcmp(key, "wrap_mode") == 0 && strcmp(value, "PLAY_ONCE") == 0);
    }

    static std::set<std::string> Words(const char* text)
    {
        std::set<std::string> words;
        std::stringstream in(text);
        for (std::string word; std::getline(in, word, ',');)
        {
            words.insert(word);
        }
        return words;
    }

    static bool SameValue(const char* a, const char* b, const char* key)
    {
        if (strcmp(a, b) == 0)
        {
            return true;
        }
        // Tags in any order; a model's source names the container built from it.
        if (strcmp(key, "value") == 0 && Words(a) == Words(b) && Words(a).size() > 1)
        {
            return true;
        }
        std::string from = a;
        std::string to = b;
        if (from.size() > 4 && from.compare(from.size() - 4, 4, ".xml") == 0 &&
            to == from.substr(0, from.size() - 4) + ".model")
        {
            return true;
        }
        char* endA = nullptr;
        char* endB = nullptr;
        double x = strtod(a, &endA);
        double y = strtod(b, &endB);
        return endA != a && endB != b && *endA == 0 && *endB == 0 && fabs(x - y) <= 1e-4 * (1.0 + fabs(x));
    }

    // The settings of the shipped file that the written one lacks or holds with another value: "array/node
    // key=value". Nodes are matched by id, else by position among the array's nodes.
    static std::vector<std::string> Dropped(DMDatabase* shipped, DMDatabase* written, const ActorType* type)
    {
        std::vector<std::string> dropped;
        for (int a = 0; a < shipped->GetNumberOfArrays(); ++a)
        {
            DMArray* from = shipped->GetArrayByIndex(a);
            DMArray* to = written->GetArray(from->GetId());
            for (int n = 0; n < from->GetNumberOfNodes(); ++n)
            {
                DMNode* node = from->GetNodeByIndex(n);
                DMNode* match = nullptr;
                if (to != nullptr)
                {
                    match = node->GetId() != nullptr && node->GetId()[0] != 0 ? to->GetNode(node->GetId())
                                                                              : to->GetNodeByIndex(n);
                }
                for (int v = 0; v < node->GetNumberOfValues(); ++v)
                {
                    const char* key = node->GetValueKeyByIndex(v);
                    const char* value = node->GetValueByIndex(v);
                    const char* now = match != nullptr ? match->GetValue(key) : nullptr;
                    if (now == nullptr && Defaulted(from->GetId(), node->GetId(), key, value, type))
                    {
                        continue;
                    }
                    if (now == nullptr || !SameValue(value, now, key))
                    {
                        dropped.push_back(std::string(from->GetId()) + "/" +
                                          (node->GetId() != nullptr ? node->GetId() : "") + " " + key + "=" +
                                          value + (now != nullptr ? std::string(" (now ") + now + ")" : ""));
                    }
                }
            }
        }
        return dropped;
    }
};
} // namespace

TEST_F(ContentFileRoundTripTest, EveryShippedActorTypeSavesReloadsAndSavesTheSameWithoutDroppingSettings)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    int checked = 0;
    for (const std::string& path : FindData("actors/", "*.xml"))
    {
        if (path.find("animation-sets/") != std::string::npos)
        {
            continue;
        }
        SCOPED_TRACE(path);
        ActorType* type = ActorTypeRegistry::Global().GetActorType(path.c_str(), true);
        ASSERT_NE(type, nullptr);
        if (!type->IsUsable())
        {
            continue;
        }
        // The file as shipped, read on its own (the written database takes the type's name in the cache).
        std::ifstream in(DataPath(path), std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DMDatabase shipped;
        ASSERT_TRUE(shipped.LoadFromMemory(file.c_str(), file.size()));
        DMDatabase* first = type->WriteToDatabase();
        ASSERT_NE(first, nullptr);
        const std::string saved = Text(first);
        std::vector<std::string> dropped = Dropped(&shipped, first, type);
        EXPECT_TRUE(dropped.empty()) << Join(dropped);
        // As the editor's reload reads the saved file into the same record.
        type->Parse(first);
        data->ReleaseDatabase(first);
        DMDatabase* second = type->WriteToDatabase();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Text(second), saved);
        data->ReleaseDatabase(second);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(ContentFileRoundTripTest, EveryShippedParticleEffectSavesReloadsAndSavesTheSameWithoutDroppingSettings)
{
    int checked = 0;
    for (const std::string& path : FindData("effects/", "*.xml"))
    {
        SCOPED_TRACE(path);
        ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(path.c_str());
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(effect->Save("user://saved-effect.xml"));
        const std::string saved =
            ReadAll(CV_ConvertStaticPathToNativeOSPath("user://saved-effect.xml").CStr());
        std::ifstream in(DataPath(path), std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DMDatabase shipped;
        ASSERT_TRUE(shipped.LoadFromMemory(file.c_str(), file.size()));
        DMDatabase written;
        ASSERT_TRUE(written.LoadFromMemory(saved.c_str(), saved.size()));
        std::vector<std::string> dropped = Dropped(&shipped, &written, nullptr);
        EXPECT_TRUE(dropped.empty()) << Join(dropped);
        // Read back as the editor's reload reads it, and saved again.
        ParticleEffect again(path.c_str());
        again.Load(&written);
        ASSERT_TRUE(again.Save("user://saved-again.xml"));
        EXPECT_EQ(ReadAll(CV_ConvertStaticPathToNativeOSPath("user://saved-again.xml").CStr()), saved);
        ++checked;
    }
    EXPECT_GT(checked, 5);
}
