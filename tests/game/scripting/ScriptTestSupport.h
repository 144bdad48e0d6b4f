// Fixture of the script tests: an engine table whose report, log, developer print and autocompletion
// slots are captured, res:// on the test data and user:// in a fresh temporary folder.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/Core.h"
#include "cv/File.h"
#include "scripting/ScriptEngine.h"

namespace scripttest
{
// Records what the scripting code sends to the engine and gives the script tests a clean
// environment. ScriptFixture puts the capture functions into its own engine table and hands that
// table to the scripting code; they write into one shared record, which the tests read through
// Reports and AllReports. SetUp empties the record, fills the table and starts the file systems on
// the test folders, and TearDown undoes this and deletes the temporary folder.
struct Captured
{
    std::vector<std::pair<int, std::string>> reports;
    std::vector<std::pair<int, std::string>> logs;
    std::vector<std::string> prints;
    std::vector<std::pair<std::string, std::string>> words; // autocompletion word, help ("<null>" for none)
    // An input and not a record: a test sets it, and the captured engine table answers with it.
    bool developerMode = false;
};

// The static of an inline function is one object for the whole program, so test files that include
// this header share the record.
inline Captured& Capture()
{
    static Captured captured;
    return captured;
}

inline std::string FormatV(const char* format, va_list args)
{
    // Longer text is cut to 4095 characters and the closing zero.
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    return text;
}

// The table slot is a plain function pointer and cannot carry a fixture, which is why the record
// is reached through Capture().
inline int CaptureReport(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Capture().reports.emplace_back(severity, FormatV(format, args));
    va_end(args);
    return 0;
}

inline int CaptureLog(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Capture().logs.emplace_back(level, FormatV(format, args));
    va_end(args);
    return 0;
}

inline int CapturePrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Capture().prints.push_back(FormatV(format, args));
    va_end(args);
    return 0;
}

inline void CaptureWord(const char* word, const char* help)
{
    // A std::string must not be built from null, and the marker also keeps null apart from an
    // empty text.
    Capture().words.emplace_back(word ? word : "<null>", help ? help : "<null>");
}

inline bool CaptureDeveloperMode()
{
    return Capture().developerMode;
}

class ScriptFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Capture() = Captured();
        // Fills the table with its defaults first; done after the lines below, it would overwrite
        // the capture functions.
        CVI_InitializeApi(&api);
        api.Report = CaptureReport;
        api.Log = CaptureLog;
        api.DeveloperPrint = CapturePrint;
        api.RegisterAutocompletion = CaptureWord;
        api.IsDeveloperModeEnabled = CaptureDeveloperMode;
        Scripting_SetEngineApi(&api);

        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_script_test_XXXXXX";
        // mkdtemp writes the folder's name over the X's, so it needs a writable buffer that ends
        // in zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        ASSERT_NE(made, nullptr);
        root = made;
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory(root.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
    }

    void TearDown() override
    {
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        // The table is a member of this fixture and ends with it, so the scripting code must let
        // go of it here.
        Scripting_SetEngineApi(nullptr);
        // TearDown also runs when SetUp stopped at a failed mkdtemp, and root is then empty. The
        // length check keeps the recursive delete away from that and from short paths such as
        // "/tmp".
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }

    // Writes a script into user:// and answers its engine path.
    std::string WriteUserFile(const std::string& name, const std::string& text)
    {
        std::string path = "user://" + name;
        // The stream closes when the function returns, so the file is complete before the caller
        // loads it.
        std::ofstream out(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        out << text;
        return path;
    }

    static std::vector<std::pair<int, std::string>>& Reports() { return Capture().reports; }
    // Gives one line per report, such as "[1] text", and "" when there were none.
    static std::string AllReports()
    {
        std::string all;
        for (const auto& report : Capture().reports)
        {
            all += "[" + std::to_string(report.first) + "] " + report.second + "\n";
        }
        return all;
    }
    // Empties the record but keeps developer mode, so a test can clear in between without losing
    // its setting.
    static void ClearCaptured()
    {
        bool developer = Capture().developerMode;
        Capture() = Captured();
        Capture().developerMode = developer;
    }

    cv_api_t api = {};
    std::string root;
};
} // namespace scripttest
