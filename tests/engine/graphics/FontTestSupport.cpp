/*
 * Makes font files byte by byte and fonts directly in memory for the font tests, on top of the
 * bitmap-table fixture. QfnBuilder appends to a single byte vector, so the order of calls is the
 * layout of the file: Header7 first, then one Glyph7 for each glyph its count announces.
 * FontTest::WriteFile stores such bytes under a path. TestFont needs no file: it fills a glyph
 * table with solid white boxes of known advance and frees it when destroyed.
 */
#include "FontTestSupport.h"

#include <fstream>

namespace cvtest
{
void QfnBuilder::Raw(const void* data, size_t size)
{
    const uint8_t* p = (const uint8_t*)data;
    bytes.insert(bytes.end(), p, p + size);
}

void QfnBuilder::Text(const char* text)
{
    // The ending zero is written too, so "ab" takes 3 bytes.
    Raw(text, strlen(text) + 1);
}

void QfnBuilder::I32(int32_t v)
{
    // Numbers go out in the byte order of the machine running the test.
    Raw(&v, 4);
}

void QfnBuilder::F32(float v)
{
    Raw(&v, 4);
}

void QfnBuilder::I16(int16_t v)
{
    Raw(&v, 2);
}

void QfnBuilder::U8(uint8_t v)
{
    Raw(&v, 1);
}

void QfnBuilder::Header7(const char* encoding, int baseline, int size, int line_height, int count)
{
    Text("TSN_Font_v7");
    Text(encoding);
    I32(baseline);
    I32(size);
    I32(line_height);
    F32(0.0f);
    F32(0.0f);
    F32(1.0f);
    I32(count);
}

void QfnBuilder::Glyph7(uint32_t code, float y_offset, int16_t x_offset, int16_t advance,
                        const int8_t* kerning, int16_t width, int16_t height, uint32_t rgba)
{
    I32((int32_t)code);
    F32(y_offset);
    I16(x_offset);
    I16(advance);
    // This byte tells whether a 256-byte kerning table follows; without one, the width comes next.
    U8(kerning != nullptr ? 1 : 0);
    if (kerning != nullptr)
    {
        Raw(kerning, 256);
    }
    I16(width);
    I16(height);
    // Both sizes are tested as well as the product, since two negative sizes would multiply to a
    // positive count. An 8 by 8 glyph writes 64 pixels, 256 bytes.
    for (int i = 0; width > 0 && height > 0 && i < width * height; ++i)
    {
        Raw(&rgba, 4);
    }
}

void FontTest::SetUp()
{
    BitmapTableTest::SetUp();
    CVI_ResetFontTable();
    CVI_ResetTextRendering();
}

void FontTest::TearDown()
{
    // Fonts go before the base TearDown, while the bitmap table and file systems are still up.
    CVI_ResetFontTable();
    CVI_ResetTextRendering();
    CVI_SetTextDrawHooks(nullptr);
    BitmapTableTest::TearDown();
}

void FontTest::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    cv_file_t* file = CV_File_OpenFile(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty())
    {
        CV_File_WriteFile(bytes.data(), bytes.size(), file);
    }
    CV_File_CloseFile(file);
}

std::vector<uint8_t> FontTest::ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    cv_file_t* file = CV_File_OpenFile(path.c_str(), "r");
    if (file == nullptr)
    {
        return bytes;
    }
    bytes.resize(file->size);
    CV_File_ReadFile(bytes.data(), bytes.size(), file);
    CV_File_CloseFile(file);
    return bytes;
}

TestFont::TestFont(bool utf8)
{
    font.name = (char*)"test";
    font.kind = 3;
    font.utf8 = utf8 ? 1 : 0;
    font.size = 10;
    font.line_height = 12;
    font.baseline = 9;
    font.display_scale = 1.0f;
    font.glyphs = CVI_CreateGlyphTable();
    for (uint32_t c = 'a'; c <= 'z'; ++c)
    {
        Add(c, 10, 8, 8);
        // Upper case lies 32 below lower case: 97 for 'a' becomes 65 for 'A'.
        Add(c - 32, 10, 8, 8);
    }
    Add(' ', 5, 0, 0);
    Add('|', 2, 1, 8);
}

TestFont::~TestFont()
{
    CVI_FreeGlyphTable(font.glyphs);
    CV_Core_Free(font.atlas.pixels);
    CV_Core_Free(font.atlas.name);
}

cv_glyph_t* TestFont::Add(uint32_t code, int advance, int width, int height, float y_offset)
{
    cv_glyph_t* glyph = CVI_NewGlyph();
    glyph->advance = (int16_t)advance;
    glyph->y_offset = y_offset;
    if (!font.utf8)
    {
        glyph->kerning = (int8_t*)CV_Core_Allocate(256);
        memset(glyph->kerning, 0, 256);
    }
    glyph->image.width = glyph->image.pixel_width = width;
    glyph->image.height = glyph->image.pixel_height = height;
    if (width > 0 && height > 0)
    {
        glyph->image.pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(width * height * 4));
        memset(glyph->image.pixels, 255, (size_t)width * height * 4);
    }
    // On success the table owns the glyph. A code already present is refused: the new glyph is
    // freed and the old one returned with its old size and advance.
    if (!CVI_InsertGlyph(font.glyphs, code, glyph))
    {
        CVI_FreeGlyph(glyph);
        glyph = CVI_FindGlyph(font.glyphs, code);
    }
    CVI_RebuildDirectGlyphTable(font.glyphs);
    return glyph;
}
} // namespace cvtest
