// Fixture of the mods tests: the framework fixture with file systems on the test data (res://) and a fresh
// user base (docs://, user://), the program id "emberline", a user-generated-content table whose items the
// test lists, and helpers that write mod folders on disk.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../game/framework/FrameworkTestSupport.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "editors/mods/ModManager.h"

namespace modstest
{
// Gives each mods test its own folder on disk and a content table it can script. A test fills
// Ugc() with items and sets the available flag, runs the mod code, then reads back the recorded
// calls. The callbacks in the table capture nothing, so they share that one static state, and
// SetUp replaces it with a fresh one. SetUp names the bundle and user directories before it starts
// the file systems, and TearDown drops the manager's and the data manager's contents before it
// shuts them down.
struct UgcState
{
    // Off by default, so a test that wants the content service has to switch it on.
    bool available = false;
    // GetItem hands out addresses inside this vector, so adding or removing items can leave
    // earlier pointers dangling.
    std::vector<cv_ugc_item_t> items;
    // One line of text per request, in the order they came, for example "refresh" or "unsubscribe
    // 12".
    std::vector<std::string> calls;
};

// The static inside an inline function is one object for the whole program, so the callbacks and
// the test see the same state.
inline UgcState& Ugc()
{
    static UgcState state;
    return state;
}

// The arguments are pasted in without escaping, so a quote, "&" or "<" in them would change the
// XML itself. The extra text goes after the INFO array but still inside the root.
inline std::string ModInfoText(const std::string& title, const std::string& version = "1.0.0",
                               const std::string& program = "emberline", const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"INFO\">\n"
           "<node id=\"title\" value=\"" +
           title +
           "\" />\n"
           "<node id=\"author\" value=\"Ann Author\" />\n"
           "<node id=\"description\" value=\"A mod that changes things\" />\n"
           "<node id=\"mod_version\" value=\"" +
           version +
           "\" />\n"
           "<node id=\"required_program_id\" value=\"" +
           program +
           "\" />\n"
           "<node id=\"required_mod_api_version\" value=\"1\" />\n"
           "<node id=\"tags\" value=\"weapons,fun\" />\n"
           "</array>\n" +
           extra + "</root>\n";
}

class ModsFixture : public fwtest::FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        const char* base = getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place,
        // which is why the pattern is copied to a writable buffer with a closing zero.
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_mods_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        // A failure here leaves SetUp with root still empty, and TearDown then has no folder to
        // delete.
        ASSERT_NE(made, nullptr);
        root = made;
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory(root.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        snprintf(Framework_GetProgram()->id, sizeof(Framework_GetProgram()->id), "%s", "emberline");
        Ugc() = UgcState();
        // Clearing the table first leaves the callbacks not set below null.
        ugc = {};
        ugc.IsAvailable = [] { return Ugc().available; };
        ugc.RefreshItems = [] { Ugc().calls.push_back("refresh"); };
        ugc.IsItemListReady = [] { return true; };
        ugc.GetItemCount = [] { return (int)Ugc().items.size(); };
        ugc.GetItem = [](int index) -> cv_ugc_item_t*
        { return index >= 0 && index < (int)Ugc().items.size() ? &Ugc().items[index] : nullptr; };
        ugc.Unsubscribe = [](const char* id) { Ugc().calls.push_back(std::string("unsubscribe ") + id); };
        ugc.BrowseItems = [] { Ugc().calls.push_back("browse"); };
        ugc.PublishItem = [](const cv_ugc_publish_desc_t* d) -> uint64_t
        {
            Ugc().calls.push_back(std::string("publish ") + (d->title ? d->title : "") + " " +
                                  std::to_string(d->visibility) + " " +
                                  std::to_string(d->subscribe_after_upload));
            // A fixed id that a test can look for after publishing.
            return 7;
        };
        api.ugc = &ugc;
        GetModManager().Reset();
    }

    void TearDown() override
    {
        GetModManager().Reset();
        // Resources are let go while the file systems are still up.
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        // An empty root must not reach the delete command. A made folder's path is longer than
        // five characters, since "/cv_mods_" and six more characters end it.
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
        FrameworkFixture::TearDown();
    }

    static std::string Native(const std::string& path)
    {
        return CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
    }

    // Writes a file given by its engine path, making its folders.
    static void Write(const std::string& path, const std::string& text)
    {
        // The fatal assertion below needs a void function and leaves only this one, so a caller
        // such as AddMod carries on after it. Binary mode keeps line ends exactly as given.
        std::string native = Native(path);
        std::string folder = native.substr(0, native.rfind('/'));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        ASSERT_FALSE(error) << folder;
        std::ofstream out(native, std::ios::binary);
        out << text;
    }

    static std::string Read(const std::string& path)
    {
        // A file that can't be opened reads as an empty string, the same as an empty file.
        std::ifstream in(Native(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A local mod folder "docs://Emberline Mods/<name>" with its info file.
    static std::string AddMod(const std::string& name, const std::string& info)
    {
        std::string folder = std::string(kModsFolder) + "/" + name;
        Write(folder + "/mod-info.xml", info);
        return folder;
    }

    std::string root;
    cv_ugc_api_t ugc = {};
};
} // namespace modstest
