// JPEG decoding (baseline, progressive, grayscale, cut-off files) and the writer's quality and layout.
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
// Exercises JPEG reading and writing against pictures whose pixels can be computed. Smooth gives
// the expected colour; MakeSmoothBitmap feeds it to the engine's writer and EncodeWithLibrary
// feeds it straight to libjpeg, so the loader is also tried on files the engine didn't write.
// FindFrame reads the kind of compression from the raw bytes, and ExpectSmooth compares decoded
// pixels within a tolerance because the coding is lossy. Failure tests cut or patch encoded files
// and count the log lines.
class JPEGTest : public ImageTest
{
};

// A smooth picture that survives lossy coding within a few levels.
uint8_t Smooth(uint32_t x, uint32_t y, int channel)
{
    // Red grows with x and green with y, 4 levels a pixel. At 63 the value is 252; at 64 it would
    // wrap to 0 and create a hard edge that lossy coding blurs, so pictures compared with this
    // formula must stay within 64 by 64.
    return (uint8_t)(channel == 0 ? x * 4 : channel == 1 ? y * 4 : 128);
}

// Only the three colour bytes are replaced; alpha stays as MakeBitmap left it. The caller releases
// the result with FreeBitmap.
cv_bitmap_t* MakeSmoothBitmap(int width, int height)
{
    cv_bitmap_t* bitmap = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = bitmap->pixels + (y * width + x) * 4;
            for (int c = 0; c < 3; ++c)
            {
                p[c] = Smooth((uint32_t)x, (uint32_t)y, c);
            }
        }
    }
    return bitmap;
}

// Encodes with the library directly, as another program would.
std::string EncodeWithLibrary(uint32_t width, uint32_t height, int components, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so nothing here checks for
    // failures.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and enlarges it as
    // needed, storing the results in these two variables.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, which is therefore set before. Quality and
    // progression come after, because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
    {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(width * components);
    // jpeg_write_scanlines advances next_scanline, so it serves as both the loop counter and the y
    // of the row being filled.
    while (info.next_scanline < height)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            for (int c = 0; c < components; ++c)
            {
                // The gray picture depends on x alone, so all its rows are equal.
                row[x * components + c] =
                    components == 3 ? Smooth(x, info.next_scanline, c) : (uint8_t)(x * 4);
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied only after jpeg_finish_compress, which flushes the last data and sets
    // the final size. The buffer came from malloc inside the library; jpeg_destroy_compress
    // doesn't release it, hence the free below.
    std::string bytes((const char*)buffer, size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

// The first start-of-frame marker: its kind (0xC0 baseline, 0xC2 progressive) and component count.
bool FindFrame(const std::string& bytes, int* kind, int* components)
{
    // The scan skips the 2-byte start marker and tries each offset. From the 0xFF on, a frame
    // header holds marker (2), length (2), precision (1), height (2), width (2) and then the
    // component count at offset 9, which sets the loop bound. On false the outputs are untouched.
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
    {
        uint8_t m = (uint8_t)bytes[i + 1];
        if ((uint8_t)bytes[i] == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2))
        {
            *kind = m;
            *components = (uint8_t)bytes[i + 9];
            return true;
        }
    }
    return false;
}

void ExpectSmooth(const Decoded& decoded, bool rgba, int tolerance)
{
    for (uint32_t y = 0; y < decoded.height; ++y)
    {
        for (uint32_t x = 0; x < decoded.width; ++x)
        {
            const uint8_t* p = decoded.At(x, y);
            // In BGR order red sits at index 2 and blue at 0; green and alpha keep their places.
            EXPECT_NEAR(p[rgba ? 0 : 2], Smooth(x, y, 0), tolerance) << x << "," << y;
            EXPECT_NEAR(p[1], Smooth(x, y, 1), tolerance) << x << "," << y;
            EXPECT_NEAR(p[rgba ? 2 : 0], Smooth(x, y, 2), tolerance) << x << "," << y;
            // A failed ASSERT leaves only this helper, not the calling test, but it stops a wrong
            // picture from flooding the log.
            ASSERT_EQ(p[3], 255);
        }
    }
}

TEST_F(JPEGTest, WrittenFileIsBaselineRGBAndReadsBack)
{
    cv_bitmap_t* bitmap = MakeSmoothBitmap(40, 24);
    ASSERT_TRUE(WriteBitmapFile("user://q90.jpg", bitmap, 90));
    std::string bytes = ReadBack("user://q90.jpg");
    int kind = 0;
    int components = 0;
    ASSERT_TRUE(FindFrame(bytes, &kind, &components));
    EXPECT_EQ(kind, 0xC0);
    EXPECT_EQ(components, 3);
    for (bool rgba : {true, false})
    {
        Decoded decoded;
        ASSERT_TRUE(DecodeFile("user://q90.jpg", &decoded, rgba)) << AllLines();
        EXPECT_EQ(decoded.width, 40u);
        EXPECT_EQ(decoded.height, 24u);
        EXPECT_FALSE(decoded.alpha);
        ExpectSmooth(decoded, rgba, 6);
    }
    FreeBitmap(bitmap);
}

TEST_F(JPEGTest, QualityTradesSizeForFidelity)
{
    cv_bitmap_t* bitmap = MakeBitmap(64, 64); // busy pixels: quality shows in the size
    ASSERT_TRUE(WriteBitmapFile("user://low.jpg", bitmap, 10));
    ASSERT_TRUE(WriteBitmapFile("user://high.jpg", bitmap, 98));
    // The margin is a factor of two, not merely smaller, so a quality value with hardly any effect
    // fails too.
    EXPECT_LT(ReadBack("user://low.jpg").size() * 2, ReadBack("user://high.jpg").size());
    Decoded low;
    Decoded high;
    ASSERT_TRUE(DecodeFile("user://low.jpg", &low));
    ASSERT_TRUE(DecodeFile("user://high.jpg", &high));
    double lowError = 0;
    double highError = 0;
    // The step of 4 visits one pixel at a time and the inner loop leaves out alpha, which JPEG
    // doesn't store. The byte differences are computed as int, so they can be negative before abs.
    for (size_t i = 0; i < 64 * 64 * 4; i += 4)
    {
        for (int c = 0; c < 3; ++c)
        {
            lowError += std::abs(low.pixels[i + c] - bitmap->pixels[i + c]);
            highError += std::abs(high.pixels[i + c] - bitmap->pixels[i + c]);
        }
    }
    EXPECT_LT(highError, lowError);
    FreeBitmap(bitmap);
}

TEST_F(JPEGTest, ProgressiveAndGrayscaleFilesFromAnotherEncoderDecode)
{
    std::string progressive = EncodeWithLibrary(48, 40, 3, true);
    int kind = 0;
    int components = 0;
    ASSERT_TRUE(FindFrame(progressive, &kind, &components));
    // Confirms that the input really is progressive; otherwise the decode below would prove
    // nothing about that mode.
    ASSERT_EQ(kind, 0xC2);
    Decoded decoded;
    ASSERT_TRUE(DecodeMemory("jpg", progressive, &decoded)) << AllLines();
    EXPECT_EQ(decoded.width, 48u);
    EXPECT_EQ(decoded.height, 40u);
    ExpectSmooth(decoded, true, 6);

    Decoded gray;
    ASSERT_TRUE(DecodeMemory("jpg", EncodeWithLibrary(16, 8, 1, false), &gray));
    for (uint32_t x = 0; x < 16; ++x)
    {
        // Any row would do, as the rows are equal. At x = 15 the expected level is 60, and the
        // single gray value must be copied to all three colours.
        const uint8_t* p = gray.At(x, 3);
        EXPECT_NEAR(p[0], x * 4, 4);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(JPEGTest, CutOffFileLoadsWithAWarning)
{
    std::string bytes = EncodeWithLibrary(64, 64, 3, false);
    // The file is encoded as baseline, which stores the picture from top to bottom, so the first
    // half of the bytes still holds the upper rows. A progressive file would spread each row over
    // several scans.
    std::string cut = bytes.substr(0, bytes.size() / 2);
    Decoded decoded;
    ASSERT_TRUE(DecodeMemory("jpg", cut, &decoded)) << AllLines();
    EXPECT_EQ(decoded.height, 64u);
    EXPECT_EQ(CountLines("[WARNING] ImageLoaderJPEG: Premature end of JPEG file - 'MEMORY'."), 1)
        << AllLines();
    // The decoded top half is the picture; every row was written by the decoder.
    EXPECT_NEAR(decoded.At(10, 2)[0], Smooth(10, 2, 0), 6);
    for (uint32_t y = 0; y < 64; ++y)
    {
        EXPECT_EQ(decoded.At(63, y)[3], 255) << y;
    }
}

TEST_F(JPEGTest, BrokenFilesFailWithAReport)
{
    std::string good = EncodeWithLibrary(8, 8, 3, false);
    std::string huge = good;
    // The frame header's height and width become 60000.
    size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Height is at offsets 5 and 6 and width at 7 and 8 from the marker, high byte first: 0xEA60 =
    // 234 * 256 + 96 = 60000. The rest of the file stays valid, so only the size can be the reason
    // for refusal.
    huge[sof + 5] = huge[sof + 7] = (char)0xEA;
    huge[sof + 6] = huge[sof + 8] = (char)0x60;
    const std::string cases[] = {"", "\xFF\xD8", "not a jpeg", good.substr(0, 20), huge};
    for (const std::string& bytes : cases)
    {
        // The prefix is shared by the cases, so the count is taken before each one: a broken file
        // must produce exactly one popup, neither silence nor a second report.
        int before = CountLines("[POPUP] ImageLoaderJPEG:");
        Decoded decoded;
        EXPECT_FALSE(DecodeMemory("jpg", bytes, &decoded)) << bytes.size();
        EXPECT_EQ(CountLines("[POPUP] ImageLoaderJPEG:"), before + 1) << bytes.size() << "\n" << AllLines();
    }
    EXPECT_EQ(CountLines("ImageLoaderJPEG: image dimensions too large - 'MEMORY'."), 1);
}
} // namespace
