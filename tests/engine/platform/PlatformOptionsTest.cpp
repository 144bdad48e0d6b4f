/*
 * Command lines are parsed into an options struct and compared field by field, including the
 * command line text that the parser builds again from what it read. Refused input must return
 * false with a reason that names the option. The last test builds a small folder tree on disk and
 * checks that the content folder is found from the executable's place first and from the working
 * folder after that.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "PlatformTestSupport.h"

namespace
{
// The parser expects the program's name in front, as main receives it, so one is added here. The
// list is taken by value, which lets the tests pass literals and leaves their own lists unchanged.
bool Parse(std::vector<const char*> arguments, cv_platform_options_t* options, String* error)
{
    arguments.insert(arguments.begin(), "emberline");
    return CVI_PlatformParseOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}
} // namespace

TEST(PlatformOptions, EveryOptionInBothForms)
{
    cv_platform_options_t options;
    String error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "120", "--screenshot", "out/first.png", "--res=/data/assets",
                       "--user-base", "/tmp/u", "--features", "GAMEPADS,NO_SOUND", "--launch-uri=ember://x"},
                      &options, &error))
        << error.CStr();
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.frames, 120);
    EXPECT_STREQ(options.screenshot.CStr(), "out/first.png");
    EXPECT_STREQ(options.resDir.CStr(), "/data/assets");
    EXPECT_STREQ(options.userBase.CStr(), "/tmp/u");
    EXPECT_STREQ(options.features.CStr(), "GAMEPADS,NO_SOUND");
    EXPECT_STREQ(options.launchUri.CStr(), "ember://x");
    // The text is rebuilt and not copied: "--res=/data/assets" comes back as "--res /data/assets",
    // so both forms end up the same.
    EXPECT_STREQ(options.commandLine.CStr(),
                 "--headless --frames 120 --screenshot out/first.png --res /data/assets --user-base /tmp/u "
                 "--features GAMEPADS,NO_SOUND --launch-uri ember://x");

    // The same struct is passed again on purpose. Its 120 frames and its screenshot path must give
    // way to the defaults, so a parse may not build on earlier values.
    ASSERT_TRUE(Parse({}, &options, &error));
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.screenshot.IsEmpty());
    EXPECT_FALSE(options.developer);
    EXPECT_FALSE(options.editContent);
    ASSERT_TRUE(Parse({"-h"}, &options, &error));
    EXPECT_TRUE(options.help);
    // Developer mode on its own, and as part of saving into the content folder.
    ASSERT_TRUE(Parse({"--developer"}, &options, &error));
    EXPECT_TRUE(options.developer);
    EXPECT_FALSE(options.editContent);
    ASSERT_TRUE(Parse({"--edit-content"}, &options, &error));
    EXPECT_TRUE(options.developer);
    EXPECT_TRUE(options.editContent);
    EXPECT_NE(std::string(CVI_PlatformUsage()).find("--developer"), std::string::npos);
    // An empty feature list is allowed; an argument with a space is quoted in the command line.
    ASSERT_TRUE(Parse({"--features", "", "--launch-uri", "a b"}, &options, &error));
    EXPECT_STREQ(options.commandLine.CStr(), "--features \"\" --launch-uri \"a b\"");
}

TEST(PlatformOptions, BadCommandLinesAreRefusedWithAReason)
{
    // The entry of twenty nines is too large for any integer type in common use and must be
    // refused, not wrapped; its reason leaves out the ending that quotes the value. An empty
    // screenshot or resource path counts as no value, while an empty feature list is accepted.
    const struct
    {
        std::vector<const char*> arguments;
        const char* reason;
    } cases[] = {
        {{"--fullscreen"}, "Unknown option '--fullscreen'."},
        {{"headless"}, "Unknown option 'headless'."},
        {{"--frames"}, "Option '--frames' needs a value."},
        {{"--frames", "0"}, "Option '--frames' needs a whole number from 1, not '0'."},
        {{"--frames", "-5"}, "Option '--frames' needs a whole number from 1, not '-5'."},
        {{"--frames=12abc"}, "Option '--frames' needs a whole number from 1, not '12abc'."},
        {{"--frames", "99999999999999999999"}, "Option '--frames' needs a whole number from 1"},
        {{"--screenshot", ""}, "Option '--screenshot' needs a value."},
        {{"--res="}, "Option '--res' needs a value."},
        {{"--headless=yes"}, "Option '--headless' takes no value."},
    };
    for (const auto& c : cases)
    {
        cv_platform_options_t options;
        String error;
        EXPECT_FALSE(Parse(c.arguments, &options, &error)) << c.reason;
        // Finding the reason at position 0 makes it a required beginning, so the message may go on
        // after it.
        EXPECT_EQ(error.Find(c.reason), 0) << error.CStr();
    }
    EXPECT_FALSE(CVI_PlatformParseOptions(1, nullptr, nullptr, nullptr));
}

TEST(PlatformOptions, ContentFolderIsFoundFromTheExecutableThenTheWorkingFolder)
{
    TempDir root;
    const std::string repo = root.File("repo");
    const std::string bin = repo + "/build/release/apps";
    // The quotes keep a temporary path with spaces in one piece for the shell.
    ASSERT_EQ(
        system(("mkdir -p '" + bin + "' '" + repo + "/assets' '" + root.path + "/elsewhere/deep'").c_str()),
        0);
    const std::string exe = bin + "/emberline";
    FILE* file = fopen(exe.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);

    String found;
    // The working folder is the root, so the result has to come from climbing up from the
    // executable: from build/release/apps three levels to the repository, where assets lies.
    ASSERT_TRUE(CVI_PlatformFindResourceDirectory(exe.c_str(), "/", &found));
    EXPECT_EQ(std::string(found.CStr()), repo + "/assets");

    // An executable outside any repository: the working folder decides.
    const std::string lone = root.File("elsewhere/deep/emberline");
    file = fopen(lone.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    // Nothing above the lone executable holds the content folder, so the search turns to the
    // working folder and finds it one level above build.
    ASSERT_TRUE(CVI_PlatformFindResourceDirectory(lone.c_str(), (repo + "/build").c_str(), &found));
    EXPECT_EQ(std::string(found.CStr()), repo + "/assets");

    EXPECT_FALSE(CVI_PlatformFindResourceDirectory(lone.c_str(), root.File("elsewhere").c_str(), &found));
    // Null for both places is refused like a search without a result.
    EXPECT_FALSE(CVI_PlatformFindResourceDirectory(nullptr, nullptr, &found));
}
