/*
 * Writes small RGBA pictures through CVI_PlatformWritePNG and judges the result by what is on
 * disk. Good pictures are decoded again with ReadPNG and compared byte for byte; refused ones must
 * return false, leave no file and log a line. Every test works in its own TempDir, so the file
 * names cannot meet.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "PlatformTestSupport.h"

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    // A failing stat of any kind counts as absent, not only a missing file.
    return stat(path.c_str(), &info) == 0;
}
} // namespace

TEST(PlatformPNG, WrittenPixelsReadBackWithLibpng)
{
    TempDir dir;
    // 3 x 2: row 0 red, green, blue; row 1 white, black, half-transparent grey.
    const std::vector<uint8_t> rgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                       255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 64};
    for (bool flip : {false, true})
    {
        std::string path = dir.File(flip ? "flipped.png" : "plain.png");
        ASSERT_TRUE(CVI_PlatformWritePNG(path.c_str(), 3, 2, rgba.data(), flip));
        EXPECT_FALSE(Exists(path + ".tmp"));
        int width = 0;
        int height = 0;
        std::vector<uint8_t> read;
        ASSERT_TRUE(ReadPNG(path, &width, &height, &read));
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        // Flipped pictures (GL's bottom-up rows) come out with their rows exchanged.
        std::vector<uint8_t> expected = rgba;
        if (flip)
        {
            // One row is 3 pixels * 4 bytes = 12 bytes, so bytes 12 to 23 come first and bytes 0
            // to 11 follow.
            expected.assign(rgba.begin() + 12, rgba.end());
            expected.insert(expected.end(), rgba.begin(), rgba.begin() + 12);
        }
        EXPECT_EQ(read, expected);
    }
}

TEST(PlatformPNG, BadPicturesAndPathsWriteNothing)
{
    TempDir dir;
    LogCapture log;
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    std::string path = dir.File("bad.png");
    EXPECT_FALSE(CVI_PlatformWritePNG(path.c_str(), 0, 1, pixel.data(), false));
    EXPECT_FALSE(CVI_PlatformWritePNG(path.c_str(), 1, -3, pixel.data(), false));
    // The buffer holds a single pixel, so this width has to be refused before the pixels are read.
    EXPECT_FALSE(CVI_PlatformWritePNG(path.c_str(), 20000, 1, pixel.data(), false));
    EXPECT_FALSE(CVI_PlatformWritePNG(path.c_str(), 1, 1, nullptr, false));
    EXPECT_FALSE(CVI_PlatformWritePNG(nullptr, 1, 1, pixel.data(), false));
    EXPECT_FALSE(CVI_PlatformWritePNG("", 1, 1, pixel.data(), false));
    EXPECT_FALSE(Exists(path));
    // A folder that does not exist: nothing is left behind, not even the temporary file.
    std::string missing = dir.File("no/such/folder/shot.png");
    EXPECT_FALSE(CVI_PlatformWritePNG(missing.c_str(), 1, 1, pixel.data(), false));
    EXPECT_FALSE(Exists(missing + ".tmp"));
    // Six calls with bad arguments and one with a missing folder make seven refusals.
    EXPECT_GE(log.Count("Screenshot not written"), 7);
}

TEST(PlatformPNG, ReplacesAnExistingFileWhole)
{
    TempDir dir;
    std::string path = dir.File("shot.png");
    const std::vector<uint8_t> big(16 * 16 * 4, 200);
    const std::vector<uint8_t> small = {9, 8, 7, 6};
    ASSERT_TRUE(CVI_PlatformWritePNG(path.c_str(), 16, 16, big.data(), false));
    // Same path again: decoding must now give 1 x 1 and these four bytes, nothing of the 16 x 16
    // picture.
    ASSERT_TRUE(CVI_PlatformWritePNG(path.c_str(), 1, 1, small.data(), false));
    int width = 0;
    int height = 0;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadPNG(path, &width, &height, &read));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(read, small);
}
