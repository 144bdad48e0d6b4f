// Fixture of the framework tests: the engine's core state with the log kept in memory, an engine table
// whose graphics, file and statistic slots record what the framework asks of them, and a hook table reset
// for every test.
#pragma once

#include <string>
#include <vector>

#include "../../engine/runtime/CoreTestSupport.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/ProgramModule.h"

namespace fwtest
{
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void Call(const std::string& text)
{
    Calls().push_back(text);
}

inline int CountCalls(const std::string& prefix)
{
    int count = 0;
    for (const std::string& call : Calls())
    {
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Index of the first call that starts with the prefix; -1 when none.
inline int IndexOf(const std::string& prefix)
{
    for (size_t i = 0; i < Calls().size(); ++i)
    {
        if (Calls()[i].rfind(prefix, 0) == 0)
        {
            return (int)i;
        }
    }
    return -1;
}

// Files the recording file table lists for FindFiles.
inline std::vector<std::string>& ListedFiles()
{
    static std::vector<std::string> files;
    return files;
}

inline std::string Format(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", (double)value);
    return text;
}

class FrameworkFixture : public cvtest::CoreFixture
{
  protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        OpenLog(false, 0, false);
        Calls().clear();
        ListedFiles().clear();
        GetEmberlineHooks() = EmberlineHooks();
        program = GetProgramDescriptor();

        api = *CVI_GetApi();
        graphics = *api.graphics;
        graphics.SetRenderStateEnabled = [](int index, int value)
        { Call("SetRenderStateEnabled " + std::to_string(index) + " " + std::to_string(value)); };
        graphics.ClearDepth = [](float depth) { Call("ClearDepth " + Format(depth)); };
        graphics.ClearRGB = [](float r, float g, float b)
        { Call("ClearRGB " + Format(r) + " " + Format(g) + " " + Format(b)); };
        graphics.LoadBitmap = [](const char* name, int mode)
        {
            Call(std::string("LoadBitmap ") + name + " " + std::to_string(mode));
            return reinterpret_cast<cv_bitmap_t*>(0x10);
        };
        graphics.LoadFont = [](const char* name)
        {
            Call(std::string("LoadFont ") + name);
            return reinterpret_cast<cv_font_t*>(0x20);
        };
        graphics.RefreshFont = [](cv_font_t*) { Call("RefreshFont"); };
        graphics.GetFont = [](const char* name)
        {
            Call(std::string("GetFont ") + name);
            return reinterpret_cast<cv_font_t*>(0x30);
        };
        api.graphics = &graphics;
        file = *api.file;
        file.FindFiles = [](const char* path, const char* patterns, bool recursive)
        {
            Call(std::string("FindFiles ") + path + " " + patterns + (recursive ? " recursive" : ""));
            cv_string_list_t* list = static_cast<cv_string_list_t*>(malloc(sizeof(cv_string_list_t)));
            list->count = (int32_t)ListedFiles().size();
            list->items = static_cast<char**>(malloc(sizeof(char*) * (ListedFiles().size() + 1)));
            for (size_t i = 0; i < ListedFiles().size(); ++i)
            {
                list->items[i] = strdup(ListedFiles()[i].c_str());
            }
            return list;
        };
        file.AddSearchPath = [](const char* path, bool first)
        { Call(std::string("AddSearchPath ") + path + (first ? " first" : "")); };
        api.file = &file;
        api.FreeStringList = [](cv_string_list_t* list)
        {
            for (int i = 0; i < list->count; ++i)
            {
                free(list->items[i]);
            }
            free(list->items);
            free(list);
        };
        statistic.SendEvent = [](int, int, const String* name, const AnalyticsEventParameters*)
        { Call(std::string("SendEvent ") + name->CStr()); };
        api.statistic = &statistic;
        api.CallExtension = [](const char* name, const char* parameter) -> const char*
        {
            Call(std::string("CallExtension ") + name + " " + (parameter != nullptr ? parameter : "null"));
            return CV_Core_CallExtension(name, parameter);
        };
        Framework_SetEngineApi(&api);
    }

    void TearDown() override
    {
        GetEmberlineHooks() = EmberlineHooks();
        Framework_SetEngineApi(nullptr);
        GetProgramDescriptor();
        CoreFixture::TearDown();
    }

    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : cvtest::HistoryTexts())
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    cv_program_t* program = nullptr;
    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    cv_file_api_t file = {};
    cv_statistic_api_t statistic = {};
};
} // namespace fwtest
