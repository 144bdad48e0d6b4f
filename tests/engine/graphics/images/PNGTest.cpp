// PNG decoding of every colour type to 8-bit four-channel rows, the writer, and rejected files.
#include <cmath>

#include <zlib.h>

#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
// Compares decoded PNG files with values from formulas, then checks the written format and the
// failure reports. Fixtures cover the colour types, and the expected result is four 8-bit channels
// in RGBA or BGRA order. Broken inputs are made by damaging a good fixture at known offsets or by
// building a bare header with HeaderOnly. Those tests drive the loader by hand, Create, then
// Initialize, then ReadPixels, to pin down which step fails.
class PNGTest : public ImageTest
{
};

TEST_F(PNGTest, RGBAAndInterlacedFollowTheFormulaInBothOrders)
{
    for (const char* name : {"rgba.png", "interlaced.png"})
    {
        for (bool rgba : {true, false})
        {
            Decoded decoded;
            ASSERT_TRUE(DecodeMemory("png", ReadFixture(name), &decoded, rgba)) << name << AllLines();
            EXPECT_TRUE(decoded.alpha);
            for (uint32_t y = 0; y < decoded.height; ++y)
            {
                for (uint32_t x = 0; x < decoded.width; ++x)
                {
                    uint8_t e[4];
                    ExpectedPixel((int)x, (int)y, e);
                    const uint8_t* p = decoded.At(x, y);
                    ASSERT_EQ(p[0], rgba ? e[0] : e[2]) << name << " " << x << "," << y;
                    ASSERT_EQ(p[1], e[1]);
                    ASSERT_EQ(p[2], rgba ? e[2] : e[0]);
                    ASSERT_EQ(p[3], e[3]);
                }
            }
        }
    }
}

TEST_F(PNGTest, OtherColourTypesBecomeFourChannels)
{
    // 16-bit RGB is cut to its high bytes and gets alpha 255.
    Decoded rgb16;
    ASSERT_TRUE(DecodeMemory("png", ReadFixture("rgb16.png"), &rgb16));
    EXPECT_FALSE(rgb16.alpha);
    for (uint32_t y = 0; y < 3; ++y)
    {
        for (uint32_t x = 0; x < 4; ++x)
        {
            uint8_t e[4];
            ExpectedPixel((int)x, (int)y, e);
            const uint8_t* p = rgb16.At(x, y);
            EXPECT_EQ(p[0], e[0]);
            EXPECT_EQ(p[1], e[1]);
            EXPECT_EQ(p[2], e[2]);
            EXPECT_EQ(p[3], 255);
        }
    }

    // Gray with a transparent gray value: that value gets alpha 0, the colour type itself has no alpha.
    Decoded gray;
    ASSERT_TRUE(DecodeMemory("png", ReadFixture("gray_trns.png"), &gray));
    EXPECT_FALSE(gray.alpha);
    for (uint32_t y = 0; y < 2; ++y)
    {
        for (uint32_t x = 0; x < 6; ++x)
        {
            const uint8_t* p = gray.At(x, y);
            // The fixture's transparent value 77 sits where x + y is a multiple of 3. Pixel (2, 1)
            // is 77 with alpha 0, while (3, 1) is 3 * 40 + 1 = 121 and opaque. The formula for the
            // other pixels never yields 77 here, so the two kinds can't be confused.
            bool transparent = (x + y) % 3 == 0;
            uint8_t value = transparent ? 77 : (uint8_t)((x * 40 + y) & 255);
            EXPECT_EQ(p[0], value);
            EXPECT_EQ(p[1], value);
            EXPECT_EQ(p[2], value);
            EXPECT_EQ(p[3], transparent ? 0 : 255) << x << "," << y;
        }
    }

    // 2-bit gray expands to full 8-bit levels.
    Decoded gray2;
    ASSERT_TRUE(DecodeMemory("png", ReadFixture("gray2.png"), &gray2));
    for (uint32_t x = 0; x < 5; ++x)
    {
        // Two bits give levels 0 to 3, and 3 * 85 = 255 fills the range. Row 1 should read 85,
        // 170, 255, 0, 85; a plain shift to the high bits would give 192 for the brightest.
        EXPECT_EQ(gray2.At(x, 1)[0], ((x + 1) & 3) * 85);
        EXPECT_EQ(gray2.At(x, 1)[3], 255);
    }

    // Palette entries with their transparency; an entry past the tRNS list is opaque.
    Decoded palette;
    ASSERT_TRUE(DecodeMemory("png", ReadFixture("palette_trns.png"), &palette, false));
    // The entries are listed blue first because this decode asks for BGRA. The third one has alpha
    // 0 but must keep its blue: colour isn't cleared or multiplied by alpha.
    const uint8_t bgra[4][4] = {{0, 0, 255, 128}, {0, 255, 0, 255}, {255, 0, 0, 0}, {30, 20, 10, 255}};
    for (uint32_t y = 0; y < 2; ++y)
    {
        for (uint32_t x = 0; x < 4; ++x)
        {
            // Row 0 uses entries 0, 1, 2, 3 and row 1 uses 2, 3, 0, 1, so a row mix-up shows as
            // well.
            EXPECT_EQ(memcmp(palette.At(x, y), bgra[(x + 2 * y) & 3], 4), 0) << x << "," << y;
        }
    }
}

TEST_F(PNGTest, GammaIsCorrectedOnlyWhenTheFileGivesIt)
{
    // rgb16.png has no gAMA chunk: exact values above. A linear file is brightened for a 2.2 screen.
    Decoded decoded;
    ASSERT_TRUE(DecodeMemory("png", ReadFixture("gray_gamma1.png"), &decoded));
    // A stored 128 comes to about 186. The tolerance of 1.5 allows for rounding in the library's
    // tables, yet an uncorrected 128 is far outside it.
    double expected = 255.0 * std::pow(128.0 / 255.0, 1.0 / 2.2);
    EXPECT_NEAR(decoded.At(0, 0)[0], expected, 1.5);
    EXPECT_EQ(decoded.At(1, 1)[3], 255);
}

TEST_F(PNGTest, WrittenFileIsEightBitRGBAAndReadsBack)
{
    cv_bitmap_t* bitmap = MakeBitmap(33, 17);
    ASSERT_TRUE(WriteBitmapFile("user://out.png", bitmap, 0));
    std::string bytes = ReadBack("user://out.png");
    // The 8-byte signature and the header chunk (4 length, 4 type, 13 data, 4 CRC) make 33 bytes,
    // which keeps the fixed offsets below in range. The header data starts at 16, so bit depth is
    // at 24, colour type at 25 and interlacing at 28.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ((uint8_t)bytes[24], 8); // bit depth
    EXPECT_EQ((uint8_t)bytes[25], 6); // RGB with alpha
    EXPECT_EQ((uint8_t)bytes[28], 0); // not interlaced
    EXPECT_NE(bytes.find("sBIT"), std::string::npos);
    Decoded decoded;
    ASSERT_TRUE(DecodeFile("user://out.png", &decoded));
    ASSERT_EQ(decoded.width, 33u);
    ASSERT_EQ(decoded.height, 17u);
    // PNG is lossless, so all 2244 bytes must match exactly, alpha included.
    EXPECT_EQ(memcmp(decoded.pixels.data(), bitmap->pixels, 33 * 17 * 4), 0);
    FreeBitmap(bitmap);
}

TEST_F(PNGTest, BrokenFilesFailWithAReport)
{
    std::string good = ReadFixture("rgba.png");
    std::string badCrc = good;
    badCrc[29] ^= 0x55; // inside the IHDR's CRC
    std::string badData = good;
    size_t idat = good.find("IDAT");
    // The chunk data starts 4 bytes after the type name, so this hits the third byte of the
    // stream, just past the 2-byte zlib header.
    badData[idat + 6] ^= 0xFF; // inside the zlib stream
    struct Case
    {
        std::string bytes;
        bool initializes;
        const char* message;
    };
    // The flag says where the damage must surface. Signature and header faults stop Initialize; a
    // file cut or damaged inside the image data passes it and fails in ReadPixels. The last row
    // gives only the prefix, leaving the exact wording open.
    const Case cases[] = {
        {"GIF89a not a png at all", false, "ImageLoaderPNG: invalid signature - 'MEMORY'."},
        {good.substr(0, 5), false, "ImageLoaderPNG: invalid signature - 'MEMORY'."},
        {good.substr(0, 20), false, "ImageLoaderPNG: failed to read source - 'MEMORY'."},
        {badCrc, false, "ImageLoaderPNG: IHDR: CRC error - 'MEMORY'."},
        {good.substr(0, idat + 10), true, "ImageLoaderPNG: failed to read source - 'MEMORY'."},
        {badData, true, "ImageLoaderPNG:"},
    };
    for (const Case& c : cases)
    {
        // Several cases share a message, so the comparison is with the count just before this
        // case.
        int before = CountLines(c.message);
        ImageLoaderImplementation* loader = nullptr;
        ASSERT_TRUE(ImageLoader::Create(&loader, "png", nullptr, c.bytes.data(), c.bytes.size()));
        cv_bitmap_t bitmap = {};
        bool initialized = loader->Initialize(&bitmap);
        EXPECT_EQ(initialized, c.initializes) << c.message;
        if (initialized)
        {
            // Sized for the 5 by 4 fixture at 4 bytes a pixel: 80 bytes in rows of 20. A case
            // built from a larger image would overrun it.
            std::vector<uint8_t> pixels(5 * 4 * 4);
            uint8_t* rows[4];
            for (int i = 0; i < 4; ++i)
            {
                rows[i] = pixels.data() + i * 20;
            }
            EXPECT_FALSE(loader->ReadPixels(rows, true)) << c.message;
        }
        EXPECT_GT(CountLines(c.message), before) << c.message << "\n" << AllLines();
        delete loader;
    }
}

// A signature, a header chunk with a correct CRC and the start of an image data chunk.
std::string HeaderOnly(uint32_t width, uint32_t height)
{
    std::string chunk = "IHDR";
    for (uint32_t v : {width, height})
    {
        // PNG numbers are stored high byte first: 100000 = 0x000186A0 becomes 00 01 86 A0.
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            chunk += (char)((v >> shift) & 255);
        }
    }
    // The explicit length keeps the zero bytes; built from the literal alone, the string would end
    // at the first of them. The values are 8 bits, RGB with alpha, and zeros for compression,
    // filter and interlacing.
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    // The CRC covers the chunk's type and data but not its length, so the length is put in front
    // only afterwards. A wrong CRC would make the file fail before its size is judged.
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)chunk.data(), (uInt)chunk.size());
    std::string file = "\x89PNG\r\n\x1a\n";
    file += std::string("\x00\x00\x00\x0d", 4) + chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        file += (char)((crc >> shift) & 255);
    }
    // read_info stops at the first image data chunk.
    return file + std::string("\x00\x00\x00\x00IDAT", 8);
}

TEST_F(PNGTest, OversizedImagesAreRefusedAtTheHeader)
{
    // The first two sizes are extreme in one direction. The third has shorter sides but a large
    // area: 16384 * 16384 * 4 = 1073741824 bytes.
    for (auto size :
         {std::make_pair(100000u, 1u), std::make_pair(1u, 20000u), std::make_pair(16384u, 16384u)})
    {
        std::string bytes = HeaderOnly(size.first, size.second);
        ImageLoaderImplementation* loader = nullptr;
        ASSERT_TRUE(ImageLoader::Create(&loader, "png", nullptr, bytes.data(), bytes.size()));
        cv_bitmap_t bitmap = {};
        EXPECT_FALSE(loader->Initialize(&bitmap)) << size.first << "x" << size.second;
        delete loader;
    }
    // Each of the three sizes raises one popup, but only one of them is worded this way.
    EXPECT_EQ(CountLines("ImageLoaderPNG: image dimensions too large - 'MEMORY'."), 1) << AllLines();
    EXPECT_EQ(CountLines("[POPUP] ImageLoaderPNG:"), 3);
}
} // namespace
