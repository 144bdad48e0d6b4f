// A font whose .qfn is missing from the content is made from its source (.qfn.xml) at the start, once, and the
// menus draw their texts with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "UiWalk.h"
#include "cv/Font.h"

using programtest::ProgramRun;

TEST(ProgramFontSource, AFontWithoutItsQfnIsMadeFromItsSourceOnceAndTheMenuDrawsWithIt)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/emberline-nofont-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const fs::path content = fs::path(made) / "assets";
    std::error_code error;
    fs::copy(CV_ASSETS_DIR, content, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(fs::remove(content / "data/fonts/quillon_medium.qfn"));
    ASSERT_TRUE(fs::exists(content / "data/fonts/quillon_medium.qfn.xml"));

    // The generator's report lines are the developer log's.
    ProgramRun run({"--developer", "--res", content.string()});
    run.DrawInFull();
    int fontSize = 0;
    int textPixels = -1;
    int rest = 0;
    run.Run(
        [&](int)
        {
            programtest::SkipIntro();
            rest = ProgramRun::TopScreenName() == "MainMenu" && programtest::TopAtRest() ? rest + 1 : 0;
            if (rest < 10)
            {
                return true;
            }
            cv_font_t* font = CV_Graphics_GetFont("fonts/quillon_medium.qfn");
            fontSize = font != nullptr ? font->size : 0;
            CV_Graphics_ReleaseFont(font);
            float x = 0.0f;
            float y = 0.0f;
            // The button's caption, drawn in that font.
            if (ProgramRun::FindTopButtonByText("Play", &x, &y))
            {
                textPixels = programtest::BrightPixels(x - 40.0f, y - 12.0f, 80.0f, 24.0f, 200);
            }
            return false;
        },
        8000);
    int generated = 0;
    for (const std::string& line : run.LogLines())
    {
        generated += line.find("Attempting to generate font from source 'fonts/quillon_medium.qfn.xml'") !=
                     std::string::npos;
    }
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(fontSize, 19) << "the size the shipped .qfn has";
    EXPECT_GT(textPixels, 30) << "the Play button's caption";
    fs::remove_all(made);
}
