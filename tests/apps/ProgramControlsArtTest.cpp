// The controls as the Controls screen keeps them. Every key and button an action can be bound to has its
// picture in the content: the screen and the in-game hints show a picture for each binding, and a missing one
// left a blank button and an error box ("Failed to load bitmap ...") every time the screen opened.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompScriptable.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"
#include "options/GameOptions.h"

namespace
{
// The pictures a prompt's markup names ("|img ... src='path'|").
std::vector<std::string> PicturesOf(const std::string& prompt)
{
    std::vector<std::string> pictures;
    for (size_t at = prompt.find("src='"); at != std::string::npos; at = prompt.find("src='", at + 1))
    {
        size_t end = prompt.find('\'', at + 5);
        pictures.push_back(prompt.substr(at + 5, end - at - 5));
    }
    return pictures;
}
} // namespace

TEST(ProgramControlsArt, EveryBindableKeyAndButtonHasItsPicture)
{
    InputManager& input = GetInputManager();
    int named = 0;
    int pictured = 0;
    for (int code = 1; code < 1100; ++code)
    {
        const char* name = KeyCodeToName(code);
        // The controls screen binds what has a name, sticks' axes excepted.
        if (name == nullptr || name[0] == '\0' || strstr(name, "THUMB_X") != nullptr ||
            strstr(name, "THUMB_Y") != nullptr)
        {
            continue;
        }
        ++named;
        for (const std::string& prompt :
             {std::string(input.GetKeyPrompt(code).CStr()), std::string(input.GetKeyImage(code).CStr())})
        {
            std::vector<std::string> pictures = PicturesOf(prompt);
            if (prompt.find(".png") != std::string::npos && pictures.empty())
            {
                pictures.push_back(prompt);
            }
            for (const std::string& picture : pictures)
            {
                ++pictured;
                EXPECT_TRUE(std::filesystem::exists(std::string(CV_ASSETS_DIR) + "/data/" + picture))
                    << name << " (" << code << ") shows '" << picture << "', which the content lacks";
            }
        }
    }
    EXPECT_GT(named, 100);
    EXPECT_GT(pictured, 60);
}

// The virtual-control options the Controls screen stores are applied when a level is set up, not only while
// the player toggles them there.
TEST(ProgramControls, StoredVirtualControlOptionsApplyWhenALevelIsSetUp)
{
    programtest::ProgramRun run;
    bool stored = false;
    bool movable = true;
    bool shown = true;
    bool inLevel = false;
    run.Run(
        [&](int)
        {
            const std::string top = programtest::ProgramRun::TopScreenName();
            if (!stored)
            {
                if ((top == "MainMenu" || top == "Intro") && ProfileManager::Get().GetActiveProfile() != nullptr)
                {
                    Profile* profile = ProfileManager::Get().GetActiveProfile();
                    profile->SetValue("!INFO", GameOptions::Row(GameOption::MoveVirtualSticks).key, "value",
                                      "0");
                    profile->SetValue("!INFO", GameOptions::Row(GameOption::ShowVirtualControls).key, "value",
                                      "0");
                    // As a Controls screen of another run left them.
                    GetVirtualControls().SetMovableSticks(true);
                    programtest::ProgramRun::StartCampaignLevel(0, 0);
                    stored = true;
                }
                return true;
            }
            if (programtest::ProgramRun::Hero() == nullptr || top != "Stage")
            {
                return true;
            }
            inLevel = true;
            movable = GetVirtualControls().AreSticksMovable();
            shown = GameDirector::Get().GetShowVirtualControls();
            return false;
        },
        6000);
    ASSERT_TRUE(inLevel);
    EXPECT_FALSE(movable) << "the stored fixed sticks were not applied";
    EXPECT_FALSE(shown);
}
