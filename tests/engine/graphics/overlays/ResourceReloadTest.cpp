// Developer reload of changed resources: a file-backed bitmap in use is read again with the file's new
// pixels; one no longer in use is left alone.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "../BitmapTestSupport.h"
#include "cv/Core.h"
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
    const int references = bitmap->reference_count;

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
    // The reference the reload held while it worked is given back.
    EXPECT_EQ(bitmap->reference_count, references);
}

// The developer usage report (F4) and reload (F5) walk the bitmap and font tables under the tables' locks,
// since loader threads release entries and free their names meanwhile: while another thread holds a table's
// lock, the walk cannot end.
TEST_F(ResourceReloadTest, UsageReportAndReloadWaitForTheTableLocks)
{
    const struct
    {
        int lock;
        std::function<void()> walk;
    } cases[] = {
        {CV_LOCK_GET_BITMAP, [] { CVI_ListBitmapUsage(nullptr); }},
        {CV_LOCK_GET_FONT, [] { CVI_ListFontUsage(nullptr); }},
        {CV_LOCK_GET_BITMAP, [] { CVI_ReloadChangedGraphics(); }},
        {CV_LOCK_GET_FONT, [] { CVI_ReloadChangedGraphics(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lock);
        std::atomic<int> phase{0};
        std::atomic<bool> released{false};
        bool endedAfterRelease = false;
        std::thread holder(
            [&]
            {
                CVI_LockEngineMutex(c.lock);
                phase = 1;
                while (phase.load() != 2)
                {
                    std::this_thread::yield();
                }
                released = true;
                CVI_UnlockEngineMutex(c.lock);
            });
        while (phase.load() != 1)
        {
            std::this_thread::yield();
        }
        std::thread walker(
            [&]
            {
                c.walk();
                endedAfterRelease = released.load();
            });
        // Time for a walk that ignores the lock to end; a walk that takes it waits whatever the time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        phase = 2;
        holder.join();
        walker.join();
        EXPECT_TRUE(endedAfterRelease);
    }
}
} // namespace
