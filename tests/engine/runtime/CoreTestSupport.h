// Fixture helpers for the core tests: a fresh engine state with the log pointed at a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cv/Core.h"
#include "cv/Features.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace cvtest
{
// Sets the engine up for one test and takes it down again. CoreFixture brings threading, mutexes
// and state up in that order, points the log at a new temporary folder, and undoes it all in
// TearDown, deleting the folder last. The engine state is global, so a test sees only what SetUp
// and OpenLog put there. The free functions make and delete the folder and copy log lines into
// plain strings for comparison.
inline std::string MakeTempDirectory()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_core_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp rewrites the trailing X characters in place and needs a writable, null-terminated
    // buffer; the range copy above leaves the terminator out.
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

inline void RemoveDirectory(const std::string& path)
{
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the empty path of a failed
    // mkdtemp can arrive here.
    if (!path.empty())
    {
        std::string command = "rm -rf '" + path + "'";
        (void)!system(command.c_str());
    }
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> HistoryTexts()
{
    std::vector<std::string> texts;
    for (const cv_log_line_t& line : CVI_GetConsole()->history)
    {
        // A null text becomes an empty entry, so indices still match the history.
        texts.push_back(line.text != nullptr ? line.text : "");
    }
    return texts;
}

// Engine state as after pre-initialisation with the given switches; the log writes into a fresh folder.
class CoreFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_ResetState();
        CVI_InitializeApi(CVI_GetApi());
        directory = MakeTempDirectory();
        ASSERT_FALSE(directory.empty());
        CVI_SetLogDirectory(directory.c_str());
        CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
        snprintf(CVI_GetConfiguredProgram()->id, sizeof(CVI_GetConfiguredProgram()->id), "%s", "test");
    }

    void TearDown() override
    {
        CVI_FreeLogHistory(CVI_GetConsole());
        CVI_SetLogDirectory(nullptr);
        CVI_SetMessageBoxHandler(nullptr);
        CVI_DestroyPopupQueue();
        CVI_ResetShownPopups();
        CVI_ResetShutdownSignal();
        CVI_ResetState();
        // The mutexes go after the calls above and before threading, the reverse of SetUp.
        CVI_DestroyEngineMutexes();
        CVI_ShutdownThreading();
        RemoveDirectory(directory);
    }

    // Opens the log with the console switch on.
    void OpenLog(bool developerMode, int verboseLevel, bool toFile = true)
    {
        g_cvState.console = 1;
        g_cvState.logging = toFile ? 1 : 0;
        g_cvState.developer_mode = developerMode ? 1 : 0;
        g_cvState.logging_verbose_level = verboseLevel;
        CVI_OpenLog(CVI_GetConsole());
    }

    std::string LogFilePath() const
    {
        return std::string(CVI_GetLogNativePath(CVI_GetConsole()->log_file_path).CStr());
    }

    std::string directory;
};
} // namespace cvtest
