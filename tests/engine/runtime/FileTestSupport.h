// Shared set-up of the file tests: a fresh bundle and user base under a temporary folder, captured log lines,
// and PAK archives built by the independent tool tests/data/tools/make_pak.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/Memory.h"
#include "cv/State.h"

namespace cvtest
{

// Gives each file test its own folder tree and helpers that work on it from two sides. WriteText,
// ReadText and Exists go straight to the disk, while ReadAll and WriteAll go through the engine's
// file functions, so a test can write on one side and check on the other. FileTest points the
// engine's bundle and user bases into the tree, remembers where the log history stood, and removes
// the tree after shutting the file systems down.
inline std::string MakeTempDirectory()
{
    const char* root = getenv("TMPDIR");
    std::string pattern = std::string(root && root[0] ? root : "/tmp") + "/cv-file-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline void RemoveTree(const std::string& path)
{
    // The length check refuses an empty path from a failed set-up as well as "/tmp" and "/tmp/",
    // which have four and five characters.
    if (path.size() > 5)
    {
        std::string command = "rm -rf '" + path + "'";
        (void)system(command.c_str());
    }
}

inline void MakeDirectories(const std::string& path)
{
    std::string command = "mkdir -p '" + path + "'";
    // A fatal assertion returns from this function only; the caller carries on, with the test
    // already marked as failed.
    ASSERT_EQ(system(command.c_str()), 0);
}

inline void WriteText(const std::string& path, const std::string& text)
{
    // For "/a/b/c.txt" the folder "/a/b" is created first; a name without a slash needs none.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
    {
        MakeDirectories(path.substr(0, slash));
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Builds an archive from a JSON layout (see make_pak.py) with the independent Python tool.
inline bool MakePak(const std::string& out, const std::string& json_layout)
{
    // The layout sits beside the archive, so writing it also creates the archive's folder. It is
    // removed whether or not the tool succeeds.
    std::string layoutPath = out + ".json";
    WriteText(layoutPath, json_layout);
    std::string command =
        "python3 '" CV_TEST_DATA_DIR "/tools/make_pak.py' --json '" + layoutPath + "' '" + out + "'";
    bool ok = system(command.c_str()) == 0;
    remove(layoutPath.c_str());
    return ok;
}

inline std::vector<std::string> ToVector(cv_string_list_t* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count; ++i)
    {
        items.emplace_back(list->items[i]);
    }
    // The strings have been copied into items by now; the list must not be read after this call.
    CV_Core_FreeStringList(list);
    return items;
}

// Reads a whole file through the file sub-table; "<null>" when it does not open.
inline std::string ReadAll(const char* path)
{
    cv_file_t* file = CV_File_OpenFile(path, "rb");
    if (file == nullptr)
    {
        return "<null>";
    }
    std::string text;
    char buffer[256];
    for (;;)
    {
        // A read may return fewer bytes than asked for, and only zero ends the loop. With full
        // reads, a 600-byte file arrives as 256, 256 and 88 bytes. An empty file gives an empty
        // string, which differs from the "<null>" of a failed open.
        uint64_t got = CV_File_ReadFile(buffer, sizeof(buffer), file);
        if (got == 0)
        {
            break;
        }
        text.append(buffer, (size_t)got);
    }
    CV_File_CloseFile(file);
    return text;
}

inline bool WriteAll(const char* path, const std::string& text, const char* mode = "wb")
{
    cv_file_t* file = CV_File_OpenFile(path, mode);
    if (file == nullptr)
    {
        return false;
    }
    uint64_t written = CV_File_WriteFile(text.data(), text.size(), file);
    CV_File_CloseFile(file);
    // A short write counts as failure, and the file is closed either way.
    return written == text.size();
}

// A bundle folder served as res:// and a user base, both fresh; log lines are recorded for inspection.
class FileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = MakeTempDirectory();
        ASSERT_FALSE(root.empty());
        bundle = root + "/bundle";
        user = root + "/user";
        // Only the bundle folder is created here; the user folder is just a path at this point.
        MakeDirectories(bundle);
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory(user.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        cv_console_t* console = CVI_GetConsole();
        console->enabled = 1;
        // Kept so that TearDown can restore the level, whatever the test sets.
        savedVerbose = g_cvState.logging_verbose_level;
        g_cvState.logging_verbose_level = 0;
        // Taken last, so lines logged by the initialisation above are not counted.
        firstLine = console->history.Count();
    }

    void TearDown() override
    {
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        g_cvState.logging_verbose_level = savedVerbose;
        CVI_FreeLogHistory(CVI_GetConsole());
        RemoveTree(root);
    }

    // Log lines recorded since set-up that contain the text.
    int CountLines(const std::string& text)
    {
        cv_console_t* console = CVI_GetConsole();
        int count = 0;
        // If the history held three lines after set-up, the scan starts at index 3. A line counts
        // once, however often it contains the text.
        for (int i = firstLine; i < console->history.Count(); ++i)
        {
            const char* line = console->history[i].text;
            if (line != nullptr && strstr(line, text.c_str()) != nullptr)
            {
                ++count;
            }
        }
        return count;
    }

    std::string root;
    std::string bundle;
    std::string user;
    int32_t savedVerbose = 0;
    int firstLine = 0;
};

} // namespace cvtest
