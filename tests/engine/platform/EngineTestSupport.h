// Helpers of the engine start-up and configuration tests: a content folder with prog.xml in a temporary
// folder, read through the data layer as the game reads it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/PlatformEngine.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace cvtest
{
inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// An XML database with the arrays given as their inner text.
inline std::string Database(const std::string& parameters, const std::string& variants)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    if (!parameters.empty())
    {
        text += "<array id=\"PARAMETERS\">\n" + parameters + "</array>\n";
    }
    if (!variants.empty())
    {
        text += "<array id=\"VARIANTS\">\n" + variants + "</array>\n";
    }
    return text + "</root>\n";
}

inline std::vector<std::string> LogTexts()
{
    std::vector<std::string> texts;
    for (const cv_log_line_t& line : CVI_GetConsole()->history)
    {
        texts.push_back(line.text != nullptr ? line.text : "");
    }
    return texts;
}

inline int CountLogLines(const std::string& text)
{
    int count = 0;
    for (const std::string& line : LogTexts())
    {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}
} // namespace cvtest
