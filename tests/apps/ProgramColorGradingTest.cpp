// Colour grading, as a build with the feature word COLOR_GRADING shows it to a player who has turned
// post-processing on: the level is drawn through its colour-grading table. The same frame of the level is read
// ungraded (the grading switched off for one frame) and graded. The level's own table, the identity, leaves
// the picture as it was; the table of a harder plane tints it; a mod's table of one solid colour makes the
// whole arena that colour. One case per process (ctest runs each in its own).
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "UiWalk.h"
#include "actors/core/SOActor.h"
#include "cv/ContextImpLinux.h"
#include "cv/KeyValueStore.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/Camera.h"
#include "options/GameOptions.h"

using programtest::ProgramRun;

namespace
{
// The stage's middle, clear of the HUD at the screen's edges.
constexpr int kBoxX = 340;
constexpr int kBoxY = 180;
constexpr int kBoxW = 600;
constexpr int kBoxH = 360;

struct Picture
{
    bool read = false;
    std::vector<uint8_t> pixels;
    // The mean of red minus green, 0..255 per channel.
    double redOverGreen = 0.0;
    // The mean of each channel.
    double mean[3] = {0.0, 0.0, 0.0};
    // The share of pixels whose green stands at least 60 above their red and their blue.
    double greenShare = 0.0;
    // The share of pixels of the most common colour (in steps of 16 a channel).
    double plainShare = 1.0;
};

Picture ReadMiddle()
{
    Picture picture;
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    picture.pixels.resize((size_t)kBoxW * kBoxH * 4);
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels(kBoxX, height - kBoxY - kBoxH, kBoxW, kBoxH,
                                              picture.pixels.data()))
    {
        return picture;
    }
    picture.read = true;
    std::vector<int> counts(4096, 0);
    int most = 0;
    double sum = 0.0;
    for (size_t i = 0; i < picture.pixels.size(); i += 4)
    {
        const uint8_t* p = &picture.pixels[i];
        sum += (double)p[0] - (double)p[1];
        for (int c = 0; c < 3; ++c)
        {
            picture.mean[c] += p[c];
        }
        picture.greenShare += (p[1] >= p[0] + 60 && p[1] >= p[2] + 60) ? 1.0 : 0.0;
        int colour = p[0] >> 4 | (p[1] >> 4) << 4 | (p[2] >> 4) << 8;
        most = std::max(most, ++counts[colour]);
    }
    const double count = (double)kBoxW * kBoxH;
    picture.redOverGreen = sum / count;
    picture.greenShare /= count;
    for (double& channel : picture.mean)
    {
        channel /= count;
    }
    picture.plainShare = most / count;
    return picture;
}

// The mean difference per channel of two pictures of the same box.
double MeanDifference(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
        {
            sum += std::fabs((double)a.pixels[i + c] - (double)b.pixels[i + c]);
        }
    }
    return sum / (3.0 * kBoxW * kBoxH);
}

struct Seen
{
    std::string table;
    Picture ungraded;
    Picture graded;
};

// A mod, ticked as the Mods screen leaves it, whose table for the planes from the third on (odd ones) is one
// solid colour.
void WriteSolidTableMod(const std::string& userBase, uint8_t r, uint8_t g, uint8_t b)
{
    const std::string mod = userBase + "/documents/Emberline Mods/solid-grading";
    ASSERT_EQ(system(("mkdir -p '" + mod + "/color-grading'").c_str()), 0);
    std::ofstream(mod + "/mod-info.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"INFO\">\n"
           "\t\t<node id=\"title\" value=\"Solid Grading\" />\n"
           "\t\t<node id=\"required_program_id\" value=\"emberline\" />\n"
           "\t\t<node id=\"required_mod_api_version\" value=\"1\" />\n\t</array>\n</root>\n";
    std::ofstream(userBase + "/documents/Emberline Mods/active-mods.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"MODS\"><node "
           "id=\"docs://Emberline Mods/solid-grading\" enabled=\"true\" /></array></root>\n";
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 256;
    image.height = 16;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels((size_t)256 * 16 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3)
    {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    const std::string table = mod + "/color-grading/RGBTable-red.png";
    ASSERT_TRUE(png_image_write_to_file(&image, table.c_str(), 0, pixels.data(), 0, nullptr)) << table;
}

// The first level of the first chapter on a plane of the campaign, with the Graphics page's post-processing
// on; the hero stands still while the two pictures are taken. prepare runs on the fresh user folder before
// the start.
Seen PlayGraded(int plane, const std::function<void(const std::string& userBase)>& prepare = nullptr)
{
    ProgramRun run({"--features", "COLOR_GRADING"});
    run.DrawInFull();
    if (prepare)
    {
        prepare(run.UserBase());
    }
    Seen seen;
    bool started = false;
    int levelFrame = 0;
    int rest = 0;
    run.Run(
        [&](int frame)
        {
            const std::string top = ProgramRun::TopScreenName();
            rest = programtest::TopAtRest() ? rest + 1 : 0;
            if (!started)
            {
                if (top == "Intro" || top == "QuillonGameIntro" ||
                    ((top == "WelcomeTester" || top == "WhatsNew") && rest > 10))
                {
                    if (frame % 30 == 0)
                    {
                        run.KeyDown(SDLK_ESCAPE);
                        run.KeyUp(SDLK_ESCAPE);
                    }
                    return true;
                }
                Profile* profile = ProfileManager::Get().GetActiveProfile();
                if (top == "MainMenu" && rest > 10 && profile != nullptr)
                {
                    profile->SetValue("!INFO", GameOptions::Row(GameOption::PostProcessing).key, "value",
                                      "1");
                    profile->SetValue("UI_HINTS", "progress_overlay", "show", "0");
                    MetaGame::Get().SetActiveDifficulty(plane);
                    ProgramRun::StartCampaignLevel(1, 0);
                    started = true;
                }
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || top != "Stage" || rest < 30)
            {
                return frame < 6000;
            }
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
            ++levelFrame;
            if (levelFrame == 1)
            {
                seen.table = GameDirector::Get().GetColorGradingTable().CStr();
                settings.SetBoolean("draw_post_processing_color_grading", false);
            }
            else if (levelFrame == 2)
            {
                seen.ungraded = ReadMiddle();
                settings.SetBoolean("draw_post_processing_color_grading", true);
            }
            else if (levelFrame == 3)
            {
                seen.graded = ReadMiddle();
                return false;
            }
            return true;
        },
        6000);
    return seen;
}
} // namespace

TEST(ProgramColorGrading, TheLevelsOwnTableLeavesTheArenaAsDrawn)
{
    Seen seen = PlayGraded(0);
    ASSERT_TRUE(seen.ungraded.read && seen.graded.read) << "the level was not reached";
    EXPECT_EQ(seen.table, "color-grading/RGBTable16x1.png");
    EXPECT_LT(seen.ungraded.plainShare, 0.9) << "the arena is not drawn even ungraded";
    EXPECT_LT(seen.graded.plainShare, 0.9) << "graded, the arena is one plain field";
    EXPECT_LT(MeanDifference(seen.ungraded, seen.graded), 12.0) << "the identity table changed the picture";
}

TEST(ProgramColorGrading, AHarderPlanesTableTintsTheArena)
{
    Seen seen = PlayGraded(3);
    ASSERT_TRUE(seen.ungraded.read && seen.graded.read) << "the level was not reached";
    EXPECT_EQ(seen.table, "color-grading/RGBTable-red.png");
    EXPECT_LT(seen.graded.plainShare, 0.9) << "graded, the arena is one plain field";
    EXPECT_GT(seen.graded.redOverGreen, seen.ungraded.redOverGreen + 20.0) << "the red table did not tint it";
}

TEST(ProgramColorGrading, AModsSolidTableColoursTheWholeArena)
{
    Seen seen = PlayGraded(3, [](const std::string& userBase) { WriteSolidTableMod(userBase, 20, 200, 40); });
    ASSERT_TRUE(seen.ungraded.read && seen.graded.read) << "the level was not reached";
    EXPECT_EQ(seen.table, "color-grading/RGBTable-red.png");
    EXPECT_LT(seen.ungraded.plainShare, 0.9) << "the arena is not drawn even ungraded";
    EXPECT_LT(seen.ungraded.greenShare, 0.2);
    // The screen's grain and edges still go over the graded picture, which is otherwise the table's colour.
    EXPECT_GT(seen.graded.greenShare, 0.95) << "mean " << seen.graded.mean[0] << ", " << seen.graded.mean[1]
                                            << ", " << seen.graded.mean[2];
}
