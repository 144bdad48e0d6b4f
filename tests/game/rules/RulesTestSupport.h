// Fixture of the profile tests: the engine's core state with the log in memory, a fresh res:// and user://
// under a temporary folder, the game's root table with a cloud store kept in memory, and the profile
// manager emptied before and after every test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../../engine/runtime/CoreTestSupport.h"
#include "cv/AudioManager.h"
#include "cv/DataManager.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/ProgramModule.h"
#include "options/GameOptions.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/ProgressHooks.h"

namespace rulestest
{
// The cloud key-value store of the tests.
struct FakeCloud
{
    // The availability callback reads this flag at each call, so a test can switch the cloud off
    // halfway through.
    bool available = true;
    std::map<std::string, std::string> data;
};

// The store is static because the callbacks in the C table cannot capture the fixture. SetUp
// assigns a new FakeCloud, so no data passes from one test to the next.
inline FakeCloud& Cloud()
{
    static FakeCloud cloud;
    return cloud;
}

// Counts what the profile manager tells its listener.
class RecordingListener : public ProfileChangeListener
{
  public:
    void OnActiveProfileChanged() override
    {
        ++changed;
        calls.push_back("changed");
    }
    void OnProfileCreated() override
    {
        ++created;
        calls.push_back("created");
    }
    int changed = 0;
    int created = 0;
    // Keeps the order across both callbacks, which the two counters alone cannot show.
    std::vector<std::string> calls;
};

class ProfileFixture : public cvtest::CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The thread count before the profile manager does any work. TearDown waits for the count
        // to come back down to it.
        liveThreads = CVI_GetLiveThreadCount();
        OpenLog(true, 0, false);
        std::string bundle = directory + "/bundle";
        // mkdir also fails when the folder already exists, so this asks for a fresh directory. On
        // failure SetUp ends here and the test body is skipped, but TearDown still runs.
        ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory((directory + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");

        Cloud() = FakeCloud();
        // The table is copied so that its cloud pointer can be replaced without touching the
        // engine's own table.
        api = *CVI_GetApi();
        cloud.IsAvailable = [] { return Cloud().available; };
        // The size is passed on explicitly, so zero bytes inside the data survive and an empty
        // value still makes an entry.
        cloud.WriteData = [](const char* key, const void* data, uint32_t size)
        { Cloud().data[key] = std::string(static_cast<const char*>(data), size); };
        // A missing key gives null, while a stored empty value gives a buffer of size 0. Each hit
        // creates a new buffer for the caller.
        cloud.ReadData = [](const char* key) -> cv_byte_buffer_t*
        {
            auto found = Cloud().data.find(key);
            if (found == Cloud().data.end())
            {
                return nullptr;
            }
            cv_byte_buffer_t* buffer = CVI_GetApi()->CreateByteBuffer((int)found->second.size());
            memcpy(buffer->data, found->second.data(), found->second.size());
            buffer->size = (int32_t)found->second.size();
            return buffer;
        };
        // erase returns the number of entries removed, so the result is true just when the key was
        // present.
        cloud.RemoveData = [](const char* key) { return Cloud().data.erase(key) > 0; };
        api.cloud = &cloud;
        Framework_SetEngineApi(&api);
        program = GetProgramDescriptor();

        AudioManager::Get()->effectVolume = 0.75f;
        AudioManager::Get()->musicVolume = 0.75f;
        // The manager is shared by all tests of the process, so it is shut down before the
        // switches change under it.
        Manager().Shutdown();
        ProfileSwitches switches;
        switches.threadedWrites = false;
        switches.scramble = false;
        Manager().SetSwitches(switches);
        // The stored options read and write the active profile, as the game's rules set them up.
        Rules_InstallProfileValues();
    }

    void TearDown() override
    {
        Manager().Shutdown();
        // A job thread ends just after its count drops; the threading state goes only once it has.
        for (int i = 0; i < 200 && CVI_GetLiveThreadCount() > liveThreads; ++i)
        {
            // At most 200 rounds of 10 ms, about two seconds. After that tear-down goes on even if
            // the count has not fallen.
            CV_Threading_SleepMilliseconds(10);
        }
        Manager().SetSwitches(ProfileSwitches());
        Options_ProfileValueHooks() = ProfileValueHooks();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_SetScriptRegistryHooks(nullptr);
        GetEmberlineHooks() = EmberlineHooks();
        // The installed table is a member of this fixture, so the framework must drop the pointer
        // before the fixture is destroyed.
        Framework_SetEngineApi(nullptr);
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        CoreFixture::TearDown();
    }

    static ProfileManager& Manager() { return ProfileManager::Get(); }

    // Starts from the current switches, so the scramble setting stays as it was.
    void SetThreaded(bool threaded)
    {
        ProfileSwitches switches = Manager().GetSwitches();
        switches.threadedWrites = threaded;
        Manager().SetSwitches(switches);
    }

    // The place of a user:// file on the disk.
    static std::string Native(const std::string& path)
    {
        // Returned as std::string, so the text is copied before the temporary path object is
        // destroyed.
        return CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
    }

    // Creates the missing parent folders first: for ".../profiles/0.xml" the folder is
    // ".../profiles". An existing file is replaced. A failed assertion leaves this helper but does
    // not stop the calling test.
    static void WriteUserFile(const std::string& path, const std::string& bytes)
    {
        std::string native = Native(path);
        std::string folder = native.substr(0, native.rfind('/'));
        std::string command = "mkdir -p '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        std::ofstream out(native, std::ios::binary);
        out << bytes;
    }

    // A missing file and an empty one both give an empty string; UserFileExists tells them apart.
    static std::string ReadUserFile(const std::string& path)
    {
        std::ifstream in(Native(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool UserFileExists(const std::string& path)
    {
        struct stat status;
        return stat(Native(path).c_str(), &status) == 0;
    }

    // A profile file holding one value: INFO/marker/value.
    static std::string ProfileXml(const std::string& marker, int timeActive = 5)
    {
        // The time goes under "!INFO" and the marker under "INFO", two separate arrays. The marker
        // is pasted in unescaped, so it must be plain text without XML special characters.
        return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"!INFO\">\n\t\t<node "
               "id=\"time_active\" value=\"" +
               std::to_string(timeActive) +
               "\"/>\n\t</array>\n\t<array id=\"INFO\">\n\t\t<node id=\"marker\" value=\"" + marker +
               "\"/>\n\t</array>\n</root>\n";
    }

    // The index is a string rather than a number, so a test can also write an index that is not a
    // valid number.
    static std::string IndexXml(const std::string& activeIndex)
    {
        return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"!STATE\">\n\t\t<node "
               "id=\"ACTIVE_PROFILE\" index=\"" +
               activeIndex + "\"/>\n\t</array>\n</root>\n";
    }

    static std::string SlotPath(int slot) { return "user://profiles/" + std::to_string(slot) + ".xml"; }

    // Counts the log lines that contain the text; a line holding it twice still counts once.
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : cvtest::HistoryTexts())
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Both tables start zeroed, so a cloud function that SetUp does not fill in is a null pointer.
    // They are members because the framework keeps using them by address during the test.
    cv_api_t api = {};
    cv_cloud_api_t cloud = {};
    cv_program_t* program = nullptr;
    int liveThreads = 0;
};
} // namespace rulestest
