// Every file name the shipped content and the program's code ask for exists in the content: a missing one
// shows as a blank picture, a silent sound or a "not found" line only when a player happens to reach it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
const fs::path kRepo = fs::path(CV_TEST_DATA_DIR) / ".." / "..";

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A content name resolves against the package, the language package, the content root, or (a font's strip)
// the folder of the file that names it.
bool Exists(std::string name, const fs::path& from)
{
    if (name.rfind("res://", 0) == 0)
    {
        name = name.substr(6);
    }
    for (const fs::path& base :
         {kRepo / "assets" / "data", kRepo / "assets" / "data-en", kRepo / "assets", from.parent_path()})
    {
        if (fs::exists(base / name))
        {
            return true;
        }
    }
    return false;
}

std::string Listed(const std::map<std::string, std::string>& missing)
{
    std::string lines;
    for (const auto& [name, where] : missing)
    {
        lines += "\n  " + name + " (named in " + where + ")";
    }
    return lines;
}

const char kExtensions[] = "(?:png|xml|wav|mp3|nut|qfn|model|bms|jpg)";
} // namespace

TEST(ContentReferencesTest, EveryFileTheContentNamesExists)
{
    const std::regex quoted(std::string(R"re("((?:res://)?[A-Za-z0-9_./ -]+\.)re") + kExtensions + ")\"");
    std::map<std::string, std::string> missing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRepo / "assets"))
    {
        const std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".nut")
        {
            continue;
        }
        const std::string text = ReadAll(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
        {
            const std::string name = (*it)[1].str();
            if (!Exists(name, entry.path()))
            {
                missing.emplace(name, entry.path().lexically_relative(kRepo).string());
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << Listed(missing);
}

TEST(ContentReferencesTest, EveryContentFileTheCodeNamesExists)
{
    // Names the program makes at run time rather than reads.
    const std::map<std::string, std::string> made = {
        {"actors/new.xml", "the actor type editor's name for a new type"},
        {"effects/new-untitled-effect.xml", "the particle editor's name for a new effect"},
        {"stages/start.xml", "the stage editor's stage when the profile names none"},
        {"stages/new-stage.xml", "the stage editor's name for a new stage saved without a dialog"},
    };
    // Named for what this build does not offer; a name leaves the list when its file is made.
    const std::map<std::string, std::string> notOffered = {
        {"controller-art/touch/", "touch controls: no touch screen here"},
        {"ui/gfx/virtual-gamepad-", "touch controls: no touch screen here"},
        {"localization/", "the flags of languages whose texts do not ship, which the menu does not offer"},
    };
    auto offered = [&](const std::string& name)
    {
        for (const auto& [prefix, reason] : notOffered)
        {
            (void)reason;
            if (name.rfind(prefix, 0) == 0)
            {
                return false;
            }
        }
        return true;
    };
    // Plain literals, and the pictures texts show inline (|img src='...'|).
    const std::regex literal(
        std::string(R"re((?:"|src=')((?:actors|characters|editor|ui|models|effects|stages|music|sfx|)re"
                    R"re(fonts|abilities|perks|textures|shaders|logo|localization|)re"
                    R"re(color-grading|controller-art)/[A-Za-z0-9_./-]+\.)re") +
        kExtensions + ")[\"']");
    std::map<std::string, std::string> missing;
    for (const char* folder : {"game", "tools", "apps", "engine"})
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRepo / folder))
        {
            if (entry.path().extension() != ".cpp")
            {
                continue;
            }
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);)
            {
                const size_t code = line.find_first_not_of(" \t");
                if (code == std::string::npos || line.compare(code, 2, "//") == 0 ||
                    line.find('/') == std::string::npos || line.find('.') == std::string::npos)
                {
                    continue;
                }
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                {
                    const std::string name = (*it)[1].str();
                    if (made.count(name) == 0 && offered(name) && !Exists(name, entry.path()))
                    {
                        missing.emplace(name, entry.path().lexically_relative(kRepo).string());
                    }
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << Listed(missing);
}
