// The game started on a user folder whose profile was damaged: the file is kept aside under a "damaged"
// name before the fresh profile takes its place, and the log says it was damaged, not that it was missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ProgramRun.h"

using programtest::ProgramRun;

namespace
{
bool ReachMenus(int)
{
    std::string top = ProgramRun::TopScreenName();
    return top != "MainMenu" && top != "Intro";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(DamagedProfileProgram, AGarbageProfileIsKeptAsideAndReportedAsDamaged)
{
    ProgramRun run;
    ASSERT_EQ(run.Run(ReachMenus), 0);
    // The first start wrote the profile of slot 0.
    std::filesystem::path profile;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.UserBase()))
    {
        if (entry.path().filename() == "0.xml" && entry.path().parent_path().filename() == "profiles")
        {
            profile = entry.path();
        }
    }
    ASSERT_FALSE(profile.empty()) << "no profiles/0.xml under " << run.UserBase();
    static const char kGarbage[] = "\x01\x02 not a profile \xff\xfe";
    const std::string garbage(kGarbage, sizeof(kGarbage) - 1);
    {
        std::ofstream out(profile, std::ios::binary | std::ios::trunc);
        out << garbage;
    }

    ASSERT_EQ(run.Run(ReachMenus), 0);
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(profile.parent_path()))
    {
        if (entry.path().filename().string().rfind("0.xml.damaged-", 0) == 0)
        {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), garbage);
    // The fresh profile stands in the slot again.
    EXPECT_NE(ReadFile(profile), garbage);
    std::vector<std::string> lines = run.LogLines();
    auto has = [&](const char* text)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Profile file 'user://profiles/0.xml' is damaged; it is kept as "
                    "'user://profiles/0.xml.damaged-"));
    EXPECT_FALSE(has("'user://profiles/0.xml' not found"));
}
