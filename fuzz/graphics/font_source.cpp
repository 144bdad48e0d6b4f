// Font source descriptions: arbitrary bytes as "fonts/fuzz.qfn.xml" of a temporary content folder, the
// settings and glyph lists from which a font is generated out of glyph strips made here (a 1x and a 2x
// strip of inked blocks): glyphs cut and spanned, kerning, gradients and metrics, at the display scales 1 and
// 2. A generated font is written as a .qfn and must read back with the same glyphs.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../TempContent.h"
#include "cv/DataManager.h"
#include "cv/Font.h"

namespace
{
std::string s_source;
std::string s_written;

// An uncompressed 32-bit top-left TGA strip: blocks of ink of a few widths and heights, with gaps.
void WriteStrip(const char* path, int zoom)
{
    const int widths[] = {4, 1, 1, 4, 5, 3, 3, 2};
    const int heights[] = {8, 3, 3, 8, 7, 1, 8, 4};
    const int height = 10 * zoom;
    int width = 0;
    for (int w : widths)
    {
        width += (w + 2) * zoom;
    }
    std::vector<uint8_t> bytes(18 + (size_t)width * height * 4, 0);
    bytes[2] = 2;
    bytes[12] = (uint8_t)width;
    bytes[13] = (uint8_t)(width >> 8);
    bytes[14] = (uint8_t)height;
    bytes[15] = (uint8_t)(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    int x0 = zoom;
    for (int g = 0; g < 8; ++g)
    {
        for (int y = (8 - heights[g]) * zoom; y < 8 * zoom; ++y)
        {
            for (int x = x0; x < x0 + widths[g] * zoom; ++x)
            {
                uint8_t* pixel = &bytes[18 + ((size_t)y * width + x) * 4];
                pixel[0] = (uint8_t)(40 * g);
                pixel[1] = 255;
                pixel[2] = (uint8_t)(255 - 30 * g);
                pixel[3] = (uint8_t)(y == 0 ? 3 : 255);
            }
        }
        x0 += (widths[g] + 2) * zoom;
    }
    tempcontent::Write(tempcontent::Native(path), bytes.data(), bytes.size());
}

int GlyphCount(const cv_font_t& font)
{
    return font.glyphs != nullptr ? CVI_GetGlyphCount(font.glyphs) : 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("font_source");
    WriteStrip("res://fonts/strip.tga", 1);
    WriteStrip("res://fonts/strip2x.tga", 2);
    s_source = tempcontent::Native("res://fonts/fuzz.qfn.xml");
    s_written = tempcontent::Native("user://fuzz.qfn");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
    {
        return 0;
    }
    tempcontent::Write(s_source, data, size);
    for (float scale : {1.0f, 2.0f})
    {
        cv_font_t font = {};
        font.name = const_cast<char*>("fonts/fuzz.qfn");
        font.display_scale = scale;
        const bool generated = CVI_GenerateFontFromSource(&font, scale);
        DataManager::GetEngineInstance()->ReleaseAll();
        if (generated && CVI_WriteFontFile(&font, "user://fuzz.qfn"))
        {
            std::ifstream in(s_written, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            cv_font_t again = {};
            again.name = const_cast<char*>("user://fuzz.qfn");
            again.display_scale = scale;
            if (!CVI_ReadFontFromMemory(&again, bytes.data(), bytes.size()) ||
                GlyphCount(again) < GlyphCount(font))
            {
                __builtin_trap();
            }
            CVI_FreeGlyphTable(again.glyphs);
        }
        CVI_FreeGlyphTable(font.glyphs);
    }
    return 0;
}
