// Every screen the game reaches by name exists: the names pushed or switched to by the shipped event
// scripts, by the game's code and by the automatic test player each have a class or a UI file in "ui", and
// the screens without a class of their own also have their event script beside it and are registered by name.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/screens/Screen.h"
#include "screens/menus/TemplateScreens.h"

namespace fs = std::filesystem;

namespace
{
fs::path DataRoot()
{
    return fs::path(CV_TEST_DATA_DIR) / ".." / ".." / "assets" / "data";
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names the shipped Squirrel scripts push or switch to (a switch may list several, comma-separated).
std::set<std::string> ScriptedNames()
{
    std::set<std::string> names;
    const std::regex call(R"re(UI_(PushScreen|SwitchScreen)\s*\(\s*"([^"]*)")re");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(DataRoot()))
    {
        if (entry.path().extension() != ".nut")
        {
            continue;
        }
        const std::string text = ReadAll(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        {
            std::stringstream list((*it)[2].str());
            for (std::string name; std::getline(list, name, ',');)
            {
                names.insert(name);
            }
        }
    }
    return names;
}

// The text literals that open the argument list of every call of `call` (given with its parenthesis).
std::vector<std::string> Literals(const std::string& text, const std::string& call)
{
    std::vector<std::string> out;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1))
    {
        size_t open = at + call.size();
        while (open < text.size() && (text[open] == ' ' || text[open] == '\n'))
        {
            ++open;
        }
        const size_t close =
            open < text.size() && text[open] == '"' ? text.find('"', open + 1) : std::string::npos;
        if (close != std::string::npos)
        {
            out.push_back(text.substr(open + 1, close - open - 1));
        }
    }
    return out;
}

bool HasFile(const std::string& name, const char* extension)
{
    return fs::is_regular_file(DataRoot() / "ui" / (name + extension));
}
} // namespace

TEST(ScreenNamesContentTest, EveryScriptedScreenNameHasItsUIFile)
{
    const std::set<std::string> names = ScriptedNames();
    // The world map's panel and the new notes are among them.
    EXPECT_EQ(names.count("Monsterpedia"), 1u);
    EXPECT_EQ(names.count("Planes"), 1u);
    for (const std::string& name : names)
    {
        EXPECT_TRUE(HasFile(name, ".xml")) << name;
    }
}

TEST(ScreenNamesContentTest, ScreensPushedByTheProgramsCodeHaveAClassOrAUIFile)
{
    // The names the game, the program and the tools push or switch to, and the names their screen classes
    // give themselves.
    const fs::path repo = fs::path(CV_TEST_DATA_DIR) / ".." / "..";
    std::set<std::string> pushed;
    std::set<std::string> classes;
    for (const char* folder : {"game", "apps", "tools"})
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(repo / folder))
        {
            if (entry.path().extension() != ".cpp")
            {
                continue;
            }
            const std::string text = ReadAll(entry.path());
            for (const char* call : {"PushScreenByName(", "PushScreen(", "SwitchScreen("})
            {
                for (const std::string& list : Literals(text, call))
                {
                    std::stringstream names(list);
                    for (std::string name; std::getline(names, name, ',');)
                    {
                        pushed.insert(name);
                    }
                }
            }
            for (const std::string& name : Literals(text, "SetName("))
            {
                classes.insert(name);
            }
        }
    }
    // The screens the automatic test player's navigation table expects to meet.
    const std::string file = ReadAll(DataRoot() / "ai-player.xml");
    const size_t from = file.find("<array id=\"navigation\">");
    ASSERT_NE(from, std::string::npos);
    const std::string player = file.substr(from, file.find("</array>", from) - from);
    const std::regex rule(R"re(<node id="([^"]+)")re");
    for (std::sregex_iterator it(player.begin(), player.end(), rule), end; it != end; ++it)
    {
        pushed.insert((*it)[1].str());
    }
    EXPECT_EQ(pushed.count("Timeline"), 1u);
    EXPECT_EQ(pushed.count("SurvivalNote"), 1u);
    EXPECT_EQ(pushed.count("DifficultyInfo"), 1u);
    // Screens the code asks for that no class and no UI file make yet; a name leaves this list when its
    // screen is built.
    const std::set<std::string> notYetMade = {"ModdingTools"};
    std::set<std::string> missing;
    for (const std::string& name : pushed)
    {
        if (classes.count(name) == 0 && !HasFile(name, ".xml"))
        {
            missing.insert(name);
        }
    }
    EXPECT_EQ(missing, notYetMade);
}

TEST(ScreenNamesContentTest, ScreensWithoutAClassAreMadeFromTheirFilesByName)
{
    int count = 0;
    const char* const* names = TemplateScreens_GetNames(&count);
    ASSERT_EQ(count, 7);
    std::set<std::string> before;
    for (int i = 0; i < count; ++i)
    {
        if (Screen::FindScreen(names[i]) != nullptr)
        {
            before.insert(names[i]);
        }
    }
    EXPECT_EQ(TemplateScreens_Register(), count - (int)before.size());
    // A second start-up makes nothing twice.
    EXPECT_EQ(TemplateScreens_Register(), 0);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(HasFile(names[i], ".xml"));
        EXPECT_TRUE(HasFile(names[i], ".nut"));
        EXPECT_NE(Screen::FindScreen(names[i]), nullptr);
    }
    // The screens are the process's: later tests meet only those they make.
    for (int i = 0; i < count; ++i)
    {
        if (before.count(names[i]) == 0)
        {
            delete Screen::FindScreen(names[i]);
        }
    }
}

TEST(ScreenNamesContentTest, EncyclopediaHasARowPerMonsterWithTheTextsOfItsFile)
{
    const std::string book = ReadAll(DataRoot() / "monsterpedia.xml");
    const std::string ui = ReadAll(DataRoot() / "ui" / "Monsterpedia.xml");
    ASSERT_FALSE(book.empty());
    const std::regex monster(
        R"re(<array id="([^"]+)">[\s\S]*?"title" value="([^"]*)"[\s\S]*?"desc" value="([^"]*)")re");
    int rows = 0;
    for (std::sregex_iterator it(book.begin(), book.end(), monster), end; it != end; ++it, ++rows)
    {
        SCOPED_TRACE((*it)[1].str());
        EXPECT_NE(ui.find("name=\"show_" + (*it)[1].str() + "\""), std::string::npos);
        EXPECT_NE(ui.find("textbox.text=\"" + (*it)[2].str() + "\""), std::string::npos);
        EXPECT_NE(ui.find("textbox.text=\"" + (*it)[3].str() + "\""), std::string::npos);
    }
    EXPECT_GT(rows, 0);
    EXPECT_NE(ui.find("name=\"Close\""), std::string::npos);
}
