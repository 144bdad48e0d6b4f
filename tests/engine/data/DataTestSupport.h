// Helpers of the data tests: report capture and a fresh temporary directory per test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/DataLog.h"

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
        path = made ? made : "";
    }
    ~TempDir()
    {
        if (!path.empty())
        {
            std::string command = "rm -rf '" + path + "'";
            int result = system(command.c_str());
            (void)result;
        }
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string FixturePath(const std::string& relative) { return std::string(CV_TEST_DATA_DIR) + "/" + relative; }
