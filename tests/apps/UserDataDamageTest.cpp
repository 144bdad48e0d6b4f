// The game started on a user folder where one of the player's files is cut, garbage, empty, a folder or a
// file the game may not read: the file is renamed aside with the date and the log names it (or, unreadable,
// it is left as it is and the log says nothing is saved to it), and every other file keeps what it held.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "ProgramRun.h"
#include "ScriptedRun.h"
#include "UserDataSupport.h"

using programtest::ProgramRun;
using namespace userdata;

namespace
{
enum Damage
{
    CUT,
    GARBAGE,
    EMPTY,
    FOLDER,
    UNREADABLE,
};
const char* const kDamageNames[] = {"Cut", "Garbage", "Empty", "Folder", "Unreadable"};

struct Case
{
    int kind;
    Damage damage;
};

bool ReachMenus(int)
{
    std::string top = ProgramRun::TopScreenName();
    return top != "MainMenu" && top != "Intro";
}

bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

class UserDataDamage : public testing::TestWithParam<Case>
{
};

TEST_P(UserDataDamage, TheFileIsKeptAsideOrLeftAndTheOthersKeepTheirData)
{
    const Case c = GetParam();
    const std::vector<FileKind> kinds = Kinds();
    const FileKind& kind = kinds[c.kind];
    ProgramRun run;
    const std::string base = run.UserBase();
    MakeUserFolder(base);
    const std::string path = base + "/" + kind.relative;
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string user = std::string("user://") + kind.relative;

    std::string damaged;
    switch (c.damage)
    {
    case CUT:
        damaged = kind.bytes.substr(0, kind.bytes.size() / 2);
        break;
    case GARBAGE:
    {
        std::mt19937 random(20261227);
        for (size_t i = 0; i < kind.bytes.size(); ++i)
        {
            damaged += (char)(random() & 0xff);
        }
        break;
    }
    case EMPTY:
    case UNREADABLE:
        damaged = c.damage == EMPTY ? "" : kind.bytes;
        break;
    case FOLDER:
        break;
    }
    if (c.damage == FOLDER)
    {
        unlink(path.c_str());
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        WriteBytes(path + "/inside.txt", "the player's own");
    }
    else
    {
        WriteBytes(path, damaged);
    }
    PermissionChecks checks;
    if (c.damage == UNREADABLE)
    {
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
        if (!checks.Enforce())
        {
            GTEST_SKIP() << "running as root, and the capabilities that skip permission checks cannot be "
                            "dropped here";
        }
    }

    // The notices shown on the way to the menus, each closed with its OK as a player would.
    std::vector<std::string> notices;
    EXPECT_EQ(run.Run(
                  [&](int frame)
                  {
                      std::string text = programtest::TopPopupText();
                      if (!text.empty() && ProgramRun::TopScreenReady())
                      {
                          if (notices.empty() || notices.back() != text)
                          {
                              notices.push_back(text);
                          }
                          float x = 0.0f;
                          float y = 0.0f;
                          if (frame % 10 == 0 && ProgramRun::FindTopButtonByText("OK", &x, &y))
                          {
                              run.MouseMove(x, y);
                              run.MouseDown(x, y);
                              run.MouseUp(x, y);
                          }
                          return true;
                      }
                      return ReachMenus(frame);
                  },
                  3000),
              0);
    checks.Restore();
    // A profile that could not be used is told to the player of a player's build, once, with where its file
    // is; the other files' notices stay in the log.
    const int toldOfThisFile = (int)std::count_if(notices.begin(), notices.end(),
                                                   [&](const std::string& text)
                                                   { return text.find("Profile file '" + path + "'") == 0; });
    EXPECT_EQ(toldOfThisFile, std::string(kind.name) == "Profile" ? 1 : 0) << testing::PrintToString(notices);
    if (std::string(kind.name) == "Profile" && c.damage != UNREADABLE && toldOfThisFile == 1)
    {
        EXPECT_TRUE(Has(notices, "it is kept as '" + path + ".damaged-")) << testing::PrintToString(notices);
    }
    EXPECT_FALSE(Has(notices, "Trying to set null profile")) << "no internal line is shown to the player";

    std::vector<std::string> lines = run.LogLines();
    std::vector<std::string> aside = Siblings(folder, name + ".damaged-");
    if (c.damage == UNREADABLE)
    {
        EXPECT_TRUE(aside.empty());
        chmod(path.c_str(), 0644);
        EXPECT_EQ(ReadBytes(path), kind.bytes) << "an unreadable file is never written over";
        EXPECT_TRUE(Has(lines, std::string(kind.kind) + " '" + user +
                                   "' cannot be read (Permission denied); it is left as it is and nothing is "
                                   "saved to it in this run."));
    }
    else
    {
        ASSERT_EQ(aside.size(), 1u);
        const std::string kept = folder + "/" + aside[0];
        if (c.damage == FOLDER)
        {
            EXPECT_EQ(ReadBytes(kept + "/inside.txt"), "the player's own");
            EXPECT_TRUE(Has(lines, std::string(kind.kind) + " '" + user + "' is a folder, not a file; it is kept as '" +
                                       user + ".damaged-"));
        }
        else
        {
            EXPECT_EQ(ReadBytes(kept), damaged) << "the copy holds the file as it was";
            EXPECT_TRUE(Has(lines, std::string(kind.kind) + " '" + user + "' "));
            EXPECT_TRUE(Has(lines, "; it is kept as '" + user + ".damaged-"));
        }
        // Records read before the damage go on in a new file written at once, not only in the copy.
        // (The half file holds the first achievement's name and progress.)
        if (c.damage == CUT && std::string(kind.name) == "Achievements")
        {
            EXPECT_EQ(ReadPlain(path).rfind("emberline.FIRST_STEPS\t100\t", 0), 0u)
                << "the records read are saved anew: [" << ReadPlain(path) << "]";
        }
        // What stands in its place now (if anything) is no longer the damaged file.
        struct stat status;
        if (stat(path.c_str(), &status) == 0)
        {
            EXPECT_TRUE(S_ISREG(status.st_mode));
        }
    }
    EXPECT_FALSE(Has(lines, "' not found"));
    EXPECT_FALSE(Has(lines, "could not be kept aside"));
    // No other file lost anything nor was set aside.
    for (int other = 0; other < (int)kinds.size(); ++other)
    {
        if (other == c.kind)
        {
            continue;
        }
        const std::string otherPath = base + "/" + kinds[other].relative;
        EXPECT_NE(ReadPlain(otherPath).find(kinds[other].keeps), std::string::npos)
            << kinds[other].name << " lost what it held";
        const std::string otherFolder = otherPath.substr(0, otherPath.rfind('/'));
        EXPECT_TRUE(Siblings(otherFolder, otherPath.substr(otherPath.rfind('/') + 1) + ".damaged-").empty())
            << kinds[other].name;
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (int kind = 0; kind < (int)Kinds().size(); ++kind)
    {
        for (Damage damage : {CUT, GARBAGE, EMPTY, FOLDER, UNREADABLE})
        {
            cases.push_back({kind, damage});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, UserDataDamage, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info)
                         { return std::string(Kinds()[info.param.kind].name) + kDamageNames[info.param.damage]; });
} // namespace
