// Fixture of the font tests: the bitmap-table fixture (threads, locks, user:// in a fresh folder, captured
// log lines) with the font table emptied around each test, a .qfn byte builder, and in-memory fonts.
#pragma once

#include <string>
#include <vector>

#include "BitmapTestSupport.h"
#include "cv/Font.h"

namespace cvtest
{
// Writes .qfn bytes field by field, so that files can be cut, bent and made absurd.
struct QfnBuilder
{
    std::vector<uint8_t> bytes;
    void Raw(const void* data, size_t size);
    void Text(const char* text); // with its zero
    void I32(int32_t v);
    void F32(float v);
    void I16(int16_t v);
    void U8(uint8_t v);
    // Version 7 header up to and including the glyph count.
    void Header7(const char* encoding, int baseline, int size, int line_height, int count);
    // One version-7 glyph; pixels are width*height RGBA words of the given value.
    void Glyph7(uint32_t code, float y_offset, int16_t x_offset, int16_t advance, const int8_t* kerning,
                int16_t width, int16_t height, uint32_t rgba);
};

class FontTest : public BitmapTableTest
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the bytes to the path under user://.
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> ReadFile(const std::string& path);
};

// A one-byte font outside the table: 'a'..'z' and 'A'..'Z' 10 pixels wide (advance 10, image 8x8 at
// y offset 2), space advance 5, '|' advance 2; size 10, line height 12.
struct TestFont
{
    cv_font_t font = {};
    explicit TestFont(bool utf8 = false);
    ~TestFont();
    cv_glyph_t* Add(uint32_t code, int advance, int width, int height, float y_offset = 2.0f);
};
} // namespace cvtest
