// The game started as the executable starts it, in the test process: its first start reaches the intro or the
// main menu, and stopping it shuts the engine down cleanly. (One run per process: the layers install their
// hooks once.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

using programtest::ProgramRun;

namespace
{
// Missing-strings files below a folder.
std::vector<std::string> MissingStringsFiles(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        if (it->path().filename().string().rfind("language-new-strings-", 0) == 0)
        {
            found.push_back(it->path().string());
        }
    }
    return found;
}
} // namespace

// With a locale from the environment the game (in developer mode, as shipped) also lists its untranslated
// texts for the translators: in the user folder, never in the content folder.
TEST(ProgramRun, FirstStartReachesTheMenusAndShutsDownCleanly)
{
    const char* oldLocale = getenv("LC_ALL");
    std::string keptLocale = oldLocale != nullptr ? oldLocale : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    std::vector<std::string> contentBefore = MissingStringsFiles(CV_ASSETS_DIR);
    ProgramRun run;
    std::string reached;
    int code = run.Run(
        [&](int)
        {
            std::string top = ProgramRun::TopScreenName();
            if (top == "MainMenu" || top == "Intro")
            {
                reached = top;
                return false;
            }
            return true;
        });
    if (oldLocale != nullptr)
    {
        setenv("LC_ALL", keptLocale.c_str(), 1);
    }
    else
    {
        unsetenv("LC_ALL");
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MissingStringsFiles(CV_ASSETS_DIR), contentBefore);
    std::vector<std::string> written = MissingStringsFiles(run.UserBase());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("language-new-strings-en.xml"), std::string::npos) << written[0];
    EXPECT_FALSE(reached.empty()) << "the game never left its loading screen";
    std::vector<std::string> lines = run.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("Shutdown successful") != std::string::npos; }));
}

TEST(ProgramRun, TheFirstLevelStartsWithItsHero)
{
    ProgramRun run;
    bool started = false;
    int heroFrame = 0;
    run.Run(
        [&](int frame)
        {
            std::string top = ProgramRun::TopScreenName();
            if (!started && (top == "MainMenu" || top == "Intro"))
            {
                ProgramRun::StartCampaignLevel(0, 0);
                started = true;
            }
            if (started && ProgramRun::Hero() != nullptr && ProgramRun::IsScreenInStack("Stage"))
            {
                heroFrame = frame;
                return false;
            }
            return true;
        });
    EXPECT_TRUE(started);
    EXPECT_GT(heroFrame, 0) << "the level never brought its hero";
}
