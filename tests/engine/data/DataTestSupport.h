// Helpers of the data tests: report capture and a fresh temporary directory per test.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/DataLog.h"
#include "cv/File.h"

// Collects every report of the data layer while it lives.
class ReportCapture
{
  public:
    ReportCapture() { CVI_Data_SetReportHook(&ReportCapture::Hook, this); }
    ~ReportCapture() { CVI_Data_SetReportHook(nullptr, nullptr); }

    std::vector<std::string> reports; // severity >= 0
    std::vector<std::string> prints;  // developer prints

    bool Contains(const std::string& part) const
    {
        for (const std::string& r : reports)
        {
            if (r.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& r : reports)
        {
            all += r + "\n";
        }
        return all;
    }

  private:
    static void Hook(int severity, const char* text, void* user)
    {
        ReportCapture* self = (ReportCapture*)user;
        (severity < 0 ? self->prints : self->reports).push_back(text);
    }
};

// A fresh bundle (res://) and user base (user://, docs:// ...) under a temporary folder for one test.
class TempDir
{
  public:
    TempDir()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_data_test_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        root = made ? made : "";
        std::string bundle = root + "/bundle";
        std::string command = "mkdir -p '" + bundle + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
    }
    ~TempDir()
    {
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            int result = system(command.c_str());
            (void)result;
        }
    }
    // The engine path of a file in the user folder.
    std::string File(const std::string& name) const { return "user://" + name; }
    // Its place on the disk, for writing test input and checking what was written.
    std::string Native(const std::string& name) const
    {
        return CV_ConvertStaticPathToNativeOSPath(File(name).c_str()).CStr();
    }
    std::string root;
};

// Engine paths (with a scheme) are turned into their place on the disk.
inline std::string NativePath(const std::string& path)
{
    if (path.find("://") == std::string::npos)
    {
        return path;
    }
    return CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(NativePath(path), std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names in the folder that holds the file.
inline std::vector<std::string> SiblingNames(const std::string& path)
{
    std::string native = NativePath(path);
    std::vector<std::string> names;
    if (DIR* dir = opendir(native.substr(0, native.rfind('/')).c_str()))
    {
        while (struct dirent* item = readdir(dir))
        {
            if (item->d_name[0] != '.')
            {
                names.emplace_back(item->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

inline std::string FixturePath(const std::string& relative)
{
    return std::string(CV_TEST_DATA_DIR) + "/" + relative;
}
