// A level whose content cannot be loaded (its stage file, the HUD's UI file, a monster of its waves, which the
// game loads at start, or the hero's actor type) is not played as an empty arena or without its HUD: its loading ends with one message
// naming the file and the player is back on the world map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "UserDataSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenPopupMessage.h"

using programtest::ProgramRun;

namespace
{
// One damaged file and the exact notice its failed load must show. `name` becomes the end of the
// test's name, so it has to be unique among the cases and hold only letters, digits or
// underscores.
struct Case
{
    const char* name;
    const char* file; // below the content folder's data/
    const char* message;
};

class DamagedLevelContent : public testing::TestWithParam<Case>
{
};

TEST_P(DamagedLevelContent, TheLoadingEndsWithTheFileNamedAndTheWorldMapComesBack)
{
    const Case c = GetParam();
    // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds the
    // folder's real path, which the copy and the final removal both use.
    char pattern[] = "/tmp/emberline-content-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path content = std::filesystem::path(pattern) / "assets";
    // The damage is done to a full copy, so the content folder that other tests read stays whole.
    std::filesystem::copy(CV_ASSETS_DIR, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path damaged = content / "data" / c.file;
    ASSERT_TRUE(std::filesystem::exists(damaged)) << damaged;
    std::string bytes = userdata::ReadBytes(damaged.string());
    // Only the first half is kept (1001 bytes become 500): the file is still there but breaks off
    // midway, which is a different case from a missing file.
    userdata::WriteBytes(damaged.string(), bytes.substr(0, bytes.size() / 2));

    ProgramRun run({"--res", content.string()});
    bool started = false;
    bool enteredStage = false;
    int notices = 0;
    bool onTop = false;
    std::string text;
    // 0 means the world map has not come back yet; otherwise the frame at which it was first seen
    // after the notice.
    int doneAt = 0;
    EXPECT_EQ(run.Run(
                  [&](int frame)
                  {
                      if (!started)
                      {
                          std::string top = ProgramRun::TopScreenName();
                          if (top == "MainMenu" || top == "Intro")
                          {
                              ProgramRun::StartCampaignLevel(0, 0);
                              started = true;
                          }
                          return true;
                      }
                      // Stays true once set, so even one frame with the stage in the stack fails
                      // the test.
                      enteredStage = enteredStage || ProgramRun::IsScreenInStack("Stage");
                      bool popup = ProgramRun::TopScreenName() == "PopupMessage";
                      // Only the frame in which the popup comes to the top counts: one that stays
                      // up for 40 frames is one notice, and one that comes back later is a second.
                      if (popup && !onTop)
                      {
                          auto* screen = dynamic_cast<ScreenPopupMessage*>(Screen::FindScreen("PopupMessage"));
                          text = screen != nullptr ? screen->record.text.CStr() : "";
                          // rfind from position 0 matches only at the start, so other popups are
                          // not counted, though they still replace `text`.
                          notices += text.rfind("Level cannot be loaded: ", 0) == 0 ? 1 : 0;
                      }
                      onTop = popup;
                      // The map counts only after a notice, so one already in the stack earlier is
                      // not taken for the return.
                      if (notices > 0 && doneAt == 0 && ProgramRun::IsScreenInStack("WorldMap"))
                      {
                          doneAt = frame;
                      }
                      // Goes on for 60 frames after the return (back at 200, the run ends at 260),
                      // so a late second notice or a late stage is still caught.
                      return doneAt == 0 || frame - doneAt < 60;
                  },
                  3000),
              0);
    std::filesystem::remove_all(pattern);
    EXPECT_FALSE(enteredStage) << "the level was played without its content";
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(text, c.message);
    EXPECT_NE(doneAt, 0) << "the world map did not come back";
}

// With the empty prefix, a case runs under the plain suite name and ends in its `name`, such as
// `/StageFile`.
INSTANTIATE_TEST_SUITE_P(, DamagedLevelContent,
                         testing::Values(Case{"StageFile", "stages/eldritch-land-tutorial.xml",
                                              "Level cannot be loaded: 'stages/eldritch-land-tutorial.xml' is not a "
                                              "readable stage file."},
                                         Case{"MonsterFile", "actors/monsters/dagon.xml",
                                              "Level cannot be loaded: 'actors/monsters/dagon.xml' is not a "
                                              "readable actor type file."},
                                         Case{"HeroFile", "actors/player/quillon.xml",
                                              "Level cannot be loaded: 'actors/player/quillon.xml' is not a "
                                              "readable actor type file."},
                                         Case{"HudFile", "ui/Stage.xml",
                                              "Level cannot be loaded: 'ui/Stage.xml' holds no HUD (it cannot be "
                                              "read)."}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
} // namespace
