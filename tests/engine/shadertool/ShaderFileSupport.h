// Shared set-up of the Shader XML and preprocessor tests: res:// is the test data folder, user:// a fresh
// temporary folder, and a counting stand-in for the graphics layer's bitmaps.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/DataManager.h"
#include "cv/File.h"
#include "shadertool/ShaderDescription.h"

namespace shadertest
{

// Bitmaps handed out by name, each with its reference count; "missing/" names cannot be had.
struct FakeBitmaps
{
    static FakeBitmaps*& Current()
    {
        static FakeBitmaps* current = nullptr;
        return current;
    }

    FakeBitmaps()
    {
        Current() = this;
        ShaderBitmapHooks hooks;
        hooks.acquire = &Acquire;
        hooks.addReference = &AddReference;
        hooks.release = &Release;
        SetShaderBitmapHooks(&hooks);
    }
    ~FakeBitmaps()
    {
        SetShaderBitmapHooks(nullptr);
        Current() = nullptr;
    }

    int References(const std::string& name) const
    {
        auto found = counts.find(name);
        return found != counts.end() ? found->second : 0;
    }
    int Total() const
    {
        int total = 0;
        for (const auto& entry : counts)
        {
            total += entry.second;
        }
        return total;
    }
    const char* NameOf(cv_bitmap_t* bitmap) const
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if ((cv_bitmap_t*)&names[i] == bitmap)
            {
                return names[i].c_str();
            }
        }
        return nullptr;
    }

    std::vector<std::string> names = std::vector<std::string>(16);
    std::map<std::string, int> counts;
    int released = 0;

  private:
    static cv_bitmap_t* Handle(const std::string& name)
    {
        FakeBitmaps* self = Current();
        for (size_t i = 0; i < self->names.size(); ++i)
        {
            if (self->names[i] == name || self->names[i].empty())
            {
                self->names[i] = name;
                return (cv_bitmap_t*)&self->names[i];
            }
        }
        return nullptr;
    }
    static cv_bitmap_t* Acquire(const char* name)
    {
        if (std::string(name).rfind("missing/", 0) == 0)
        {
            return nullptr;
        }
        ++Current()->counts[name];
        return Handle(name);
    }
    static void AddReference(cv_bitmap_t* bitmap) { ++Current()->counts[*(std::string*)bitmap]; }
    static void Release(cv_bitmap_t* bitmap)
    {
        --Current()->counts[*(std::string*)bitmap];
        ++Current()->released;
    }
};

// res:// serves the test data folder; user:// is a temporary folder removed afterwards.
class ShaderFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_shader_test_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        const char* made = mkdtemp(buffer.data());
        root = made ? made : "";
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "ShaderTests");
    }
    void TearDown() override
    {
        DataManager::GetEngineInstance()->ReleaseAll();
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
    // Writes a file under user:// and returns its engine path.
    std::string WriteUserFile(const std::string& name, const std::string& text)
    {
        std::string path = "user://" + name;
        std::string native = CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();
        std::string command = "mkdir -p '" + native.substr(0, native.rfind('/')) + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        std::ofstream out(native, std::ios::binary);
        out << text;
        return path;
    }

    std::string root;
};

} // namespace shadertest
