// Developer reload of changed resources: a file-backed bitmap in use is read again with the file's new
// pixels; one no longer in use is left alone.
#include "BitmapTestSupport.h"
#include "cv/OverlayDrawing.h"

using cvtest::BitmapTableTest;

namespace
{
class ResourceReloadTest : public BitmapTableTest
{
};

TEST_F(ResourceReloadTest, BitmapsInUseAreReadAgain)
{
    WriteImage("user://reload.png", 4, 4, 1);
    WriteImage("user://unused.png", 4, 4, 1);
    cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap("user://reload.png", CV_CACHE_PIXELS);
    cv_bitmap_t* unused = CV_Graphics_LoadBitmap("user://unused.png", CV_CACHE_PIXELS);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(unused, nullptr);
    ASSERT_NE(bitmap->flags & CV_BITMAP_FLAG_RELOADABLE, 0);
    CV_Graphics_ReleaseBitmap(unused);

    WriteImage("user://reload.png", 4, 4, 3);
    CVI_ReloadChangedGraphics();
    ASSERT_NE(bitmap->pixels, nullptr);
    uint8_t expected[4];
    cvtest::BitmapFixturePixel(3, 0, 0, expected);
    EXPECT_EQ(bitmap->pixels[0], expected[0]);
    EXPECT_EQ(bitmap->pixels[2], expected[2]);
    EXPECT_EQ(CountLines("Reloading bitmap 'user://reload.png'..."), 1);
    EXPECT_EQ(CountLines("Reloading bitmap 'user://unused.png'..."), 0);
    EXPECT_EQ(CountLines("Reloaded 1 changed bitmaps in "), 1);
}
} // namespace
