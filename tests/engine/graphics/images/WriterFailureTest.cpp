// Writers that meet a full disk: each reports the short write, fails, and the old file stays in place.
#include <csignal>
#include <sys/resource.h>

#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
class WriterFailureTest : public ImageTest
{
  protected:
    // Files of this process cannot grow beyond the limit while it is set; writes past it come back short.
    void LimitFileSize(rlim_t bytes)
    {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        limited = true;
    }

    void RestoreFileSize()
    {
        if (limited)
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            signal(SIGXFSZ, previousHandler);
            limited = false;
        }
    }

    void TearDown() override
    {
        RestoreFileSize();
        ImageTest::TearDown();
    }

    rlimit saved = {};
    void (*previousHandler)(int) = SIG_DFL;
    bool limited = false;
};

TEST_F(WriterFailureTest, ShortWritesFailAndKeepThePreviousFile)
{
    struct Case
    {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"user://full.tga", "ImageWriterTGA: failed to write image data row - 'user://full.tga'."},
        {"user://full.png", "ImageWriterPNG: failed to write source - 'user://full.png'."},
        {"user://full.jpg",
         "ImageWriterJPEG: Output file write error --- out of disk space? - 'user://full.jpg'."},
        {"user://full.bms", "ImageWriterBMS: failed to write to destination - 'user://full.bms'."},
    };
    // Busy pixels compress poorly, so every format needs far more than the limit.
    cv_bitmap_t* bitmap = MakeBitmap(256, 256);
    cv_bitmap_t sequence = {};
    sequence.atlas = bitmap;
    for (const Case& c : cases)
    {
        WriteRaw(c.path, "previous");
    }
    LimitFileSize(16 * 1024);
    for (const Case& c : cases)
    {
        bool isSequence = strstr(c.path, ".bms") != nullptr;
        EXPECT_FALSE(WriteBitmapFile(c.path, isSequence ? &sequence : bitmap, 100)) << c.path;
        EXPECT_EQ(CountLines(c.message), 1) << c.path << "\n" << AllLines();
    }
    RestoreFileSize();
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReadBack(c.path), "previous") << c.path;
    }
    FreeBitmap(bitmap);
}
} // namespace
