// TGA files: uncompressed and run-length, 24 and 32 bits, both row orders; header checks; the writer.
#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
// Tests TGA reading and writing with fixtures and with files assembled in memory. Header builds
// the 18-byte header byte by byte, both as input for the failure cases and as the exact
// expectation for the writer's output. ExpectFormula checks decoded pixels against ExpectedPixel
// whatever the row order or packing of the source. The failure tests match log lines, which differ
// between uncompressed and run-length data.
class TGATest : public ImageTest
{
};

// An 18-byte header followed by the given bytes.
std::string Header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                   uint8_t id_length = 0)
{
    // Fields not set below stay 0, which means no colour map and an origin of 0, 0. Width and
    // height are stored low byte first, so 10 becomes 0A 00.
    std::string h(18, '\0');
    h[0] = (char)id_length;
    h[2] = (char)type;
    h[12] = (char)(width & 255);
    h[13] = (char)(width >> 8);
    h[14] = (char)(height & 255);
    h[15] = (char)(height >> 8);
    h[16] = (char)depth;
    h[17] = (char)descriptor;
    return h;
}

// Pass opaque for 24-bit files: they carry no alpha, so 255 is expected in place of the formula's
// value.
void ExpectFormula(const Decoded& decoded, bool opaque, bool rgba)
{
    for (uint32_t y = 0; y < decoded.height; ++y)
    {
        for (uint32_t x = 0; x < decoded.width; ++x)
        {
            uint8_t e[4];
            ExpectedPixel((int)x, (int)y, e);
            const uint8_t* p = decoded.At(x, y);
            EXPECT_EQ(p[0], rgba ? e[0] : e[2]) << x << "," << y;
            EXPECT_EQ(p[1], e[1]) << x << "," << y;
            EXPECT_EQ(p[2], rgba ? e[2] : e[0]) << x << "," << y;
            EXPECT_EQ(p[3], opaque ? 255 : e[3]) << x << "," << y;
        }
    }
}

TEST_F(TGATest, FixturesDecodeInBothByteOrders)
{
    struct Case
    {
        const char* name;
        uint32_t width;
        uint32_t height;
        bool alpha;
    };
    // Bottom-up with a 5-byte image ID, top-down, run-length across rows in both depths.
    const Case cases[] = {{"bottom_up_24_id5.tga", 3, 2, false},
                          {"top_down_32.tga", 4, 3, true},
                          {"top_down_32_rle.tga", 5, 3, true},
                          {"bottom_up_24_rle.tga", 4, 4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool rgba : {true, false})
        {
            Decoded decoded;
            ASSERT_TRUE(DecodeMemory("tga", ReadFixture(c.name), &decoded, rgba)) << AllLines();
            EXPECT_EQ(decoded.width, c.width);
            EXPECT_EQ(decoded.height, c.height);
            EXPECT_EQ(decoded.alpha, c.alpha);
            ExpectFormula(decoded, !c.alpha, rgba);
        }
        // The same through an engine file: skips seek and run-length data is read in blocks.
        std::string path = std::string("user://") + c.name;
        // The file keeps the fixture's name, because DecodeFile is given only a path and the .tga
        // ending has to select the loader.
        WriteRaw(path, ReadFixture(c.name));
        Decoded fromFile;
        ASSERT_TRUE(DecodeFile(path, &fromFile)) << AllLines();
        ExpectFormula(fromFile, !c.alpha, true);
    }
}

TEST_F(TGATest, WrittenFileHasTheFixedHeaderAndReadsBack)
{
    cv_bitmap_t* bitmap = MakeBitmap(7, 5);
    ASSERT_TRUE(WriteBitmapFile("user://out.tga", bitmap, 100));
    std::string bytes = ReadBack("user://out.tga");
    ASSERT_EQ(bytes.size(), 18u + 7 * 5 * 4);
    // Type 2 is uncompressed true colour. The descriptor 0x28 is 0x20 for top-down rows plus 0x08
    // for eight alpha bits.
    EXPECT_EQ(bytes.substr(0, 18), Header(2, 7, 5, 32, 0x28));
    Decoded decoded;
    ASSERT_TRUE(DecodeFile("user://out.tga", &decoded));
    EXPECT_TRUE(decoded.alpha);
    ExpectFormula(decoded, false, true);
    FreeBitmap(bitmap);
}

TEST_F(TGATest, HeaderChecks)
{
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    // The 17-byte case is one byte short of a header. The largest size would need 65535 * 65535 *
    // 4 = 17179344900 bytes, more than 32 bits can count, so a wrapped product could look small
    // enough. Every message is unique in this table, so a count of one is enough.
    const Case cases[] = {
        {Header(1, 2, 2, 24, 0), "ImageLoaderTGA: unsupported image type (1) - 'MEMORY'."},
        {Header(3, 2, 2, 8, 0), "ImageLoaderTGA: unsupported image type (3) - 'MEMORY'."},
        {Header(2, 2, 2, 16, 0), "ImageLoaderTGA: unsupported pixel depth (16) - 'MEMORY'."},
        {Header(2, 2, 2, 24, 0).substr(0, 17), "ImageLoaderTGA: failed to read the header - 'MEMORY'."},
        {Header(2, 65535, 65535, 32, 0), "ImageLoaderTGA: image dimensions too large (65535x65535)"},
    };
    for (const Case& c : cases)
    {
        Decoded decoded;
        EXPECT_FALSE(DecodeMemory("tga", c.bytes, &decoded));
        EXPECT_EQ(CountLines(c.message), 1) << c.message << "\n" << AllLines();
    }
}

TEST_F(TGATest, TruncatedAndOverlongDataFail)
{
    // Uncompressed data is reported by row, run-length data as a mismatch with the image size.
    const char* kRow = "ImageLoaderTGA: failed to read image data row - 'MEMORY'.";
    const char* kSize = "ImageLoaderTGA: failed to read image data, the size of the data does not match the "
                        "image dimensions - 'MEMORY'.";
    std::string full = ReadFixture("top_down_32.tga");
    std::string rle = ReadFixture("top_down_32_rle.tga");
    // 100-pixel images: a raw packet of 128, and a repeat packet of 128 after 98 pixels.
    std::string packets = Header(10, 10, 10, 24, 0x20);
    packets += '\x7F' + std::string(128 * 3, '\x01'); // would exceed 100 at once
    std::string nearEnd = Header(10, 10, 10, 24, 0x20);
    // The high bit marks a repeat packet and the low seven bits hold the count less one: 97 + 1 =
    // 98. This packet fits into the 100 pixels, so the error must come from the running total: 98
    // + 128 = 226.
    nearEnd += (char)(0x80 | 97) + std::string(3, '\x01'); // 98 pixels
    nearEnd += '\xFF' + std::string(3, '\x02');            // 128 more: too many
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    // The uncompressed cases lack one byte or the whole fourth row (36 of 48 bytes). The
    // run-length ones end too early, hold too many pixels, or have no packets at all.
    const Case cases[] = {
        {full.substr(0, full.size() - 1), kRow},
        {Header(2, 4, 4, 24, 0) + std::string(4 * 3 * 3, 'x'), kRow},
        {rle.substr(0, rle.size() - 2), kSize},
        {packets, kSize},
        {nearEnd, kSize},
        {Header(10, 3, 1, 32, 0), kSize},
    };
    for (const Case& c : cases)
    {
        // Both messages occur in several cases, so each case must add exactly one to the count.
        int before = CountLines(c.message);
        Decoded decoded;
        EXPECT_FALSE(DecodeMemory("tga", c.bytes, &decoded));
        EXPECT_EQ(CountLines(c.message), before + 1) << c.message;
    }
}

TEST_F(TGATest, FailedWriteKeepsThePreviousFile)
{
    WriteRaw("user://keep.tga", "previous");
    cv_bitmap_t* bitmap = MakeBitmap(2, 2);
    CV_Core_Free(bitmap->pixels);
    // Clearing the pointer also keeps FreeBitmap from being handed the block released above.
    bitmap->pixels = nullptr; // nothing to write
    EXPECT_FALSE(WriteBitmapFile("user://keep.tga", bitmap, 0));
    // The old contents must survive in full, so a failed write may neither empty the file nor
    // leave a bare header in it.
    EXPECT_EQ(ReadBack("user://keep.tga"), "previous");
    FreeBitmap(bitmap);
}
} // namespace
