// Text as fonts lay it out (the texts of language files, UI files and stage text decals): the first byte
// picks the font (one-byte or UTF-8, with kerning), the alignment, the wrap width, spacing and mark-up on or
// off; the rest is the text with its mark-up (colour bars, |img ...| tags naming pictures of a temporary
// content folder, line breaks). It is drawn into a recorder, measured, broken into lines and checked for
// glyphs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../TempContent.h"
#include "cv/Font.h"
#include "cv/Memory.h"

namespace
{
int s_quads = 0;

void CountQuad(const cv_text_quad_t*)
{
    ++s_quads;
}

void NoColor(const float[3]) {}

void NoAlpha(float) {}

void NoImage(cv_bitmap_t*, float, float, float, float) {}

void AddGlyph(cv_font_t& font, uint32_t code, int advance, int width, int height)
{
    cv_glyph_t* glyph = CVI_NewGlyph();
    glyph->advance = (int16_t)advance;
    glyph->y_offset = (float)(10 - height);
    if (!font.utf8)
    {
        glyph->kerning = (int8_t*)CV_Core_Allocate(256);
        memset(glyph->kerning, 0, 256);
        glyph->kerning['A'] = -2;
        glyph->kerning['T'] = -1;
    }
    glyph->image.width = glyph->image.pixel_width = width;
    glyph->image.height = glyph->image.pixel_height = height;
    if (width > 0 && height > 0)
    {
        glyph->image.pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(width * height * 4));
        memset(glyph->image.pixels, 255, (size_t)width * height * 4);
    }
    if (!CVI_InsertGlyph(font.glyphs, code, glyph))
    {
        CVI_FreeGlyph(glyph);
    }
}

void MakeFont(cv_font_t& font, bool utf8)
{
    font.name = const_cast<char*>(utf8 ? "fuzz-utf8" : "fuzz");
    font.kind = 3;
    font.utf8 = utf8 ? 1 : 0;
    font.size = 10;
    font.line_height = 12;
    font.baseline = 9;
    font.display_scale = 1.0f;
    font.glyphs = CVI_CreateGlyphTable();
    for (uint32_t code = 33; code < 127; ++code)
    {
        AddGlyph(font, code, 6 + (int)(code % 5), 5, 2 + (int)(code % 8));
    }
    AddGlyph(font, ' ', 4, 0, 0);
    if (utf8)
    {
        for (uint32_t code : {0xE9u, 0x4E2Du, 0x6587u, 0x1F600u})
        {
            AddGlyph(font, code, 12, 10, 10);
        }
    }
    CVI_RebuildDirectGlyphTable(font.glyphs);
}

cv_font_t s_fonts[2] = {};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("text_markup");
    // A picture the image tags can name; the others are missing.
    const uint8_t tga[18 + 4 * 4] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    tempcontent::Write(tempcontent::Native("res://ui/gfx/dot.tga"), tga, sizeof(tga));
    MakeFont(s_fonts[0], false);
    MakeFont(s_fonts[1], true);
    cv_text_draw_hooks_t hooks = {};
    hooks.AddQuad = CountQuad;
    hooks.SetColor = NoColor;
    hooks.SetAlpha = NoAlpha;
    hooks.DrawImage = NoImage;
    CVI_SetTextDrawHooks(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
    {
        return 0;
    }
    const uint8_t options = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    cv_font_t* font = &s_fonts[options & 1];

    CVI_ResetTextRendering();
    const int32_t align = (options >> 1) & 15;
    CV_Graphics_SetTextAlign(&align);
    if ((options & 0x20) != 0)
    {
        const float wrap = (float)(20 + (options >> 6) * 60);
        CV_Graphics_SetTextWrapWidth(&wrap);
    }
    const float spacing = (options & 0x40) != 0 ? 1.5f : 0.0f;
    CV_Graphics_SetTextCharacterSpacing(&spacing);
    CV_Graphics_SetTextLineSpacing(&spacing);
    CV_Graphics_SetTextFixedWidth((options & 0x80) != 0 && (options & 0x20) == 0);
    CV_Graphics_SetTextMarkupDisabled((options & 0x18) == 0x18);

    s_quads = 0;
    const float x = 100.0f, y = 50.0f;
    CV_Graphics_DrawText(font, &x, &y, "%s", text.c_str());
    float width = 0.0f, height = 0.0f;
    CV_Graphics_GetTextSize(font, &width, &height, "%s", text.c_str());
    CVI_MeasureText(font, text.c_str(), &width, &height);
    std::vector<cv_text_line_t> lines(64);
    const int count = CVI_BreakTextLines(font, 40 + options, text.c_str(), lines.data(), (int)lines.size());
    if (count < 0 || count > (int)lines.size())
    {
        __builtin_trap();
    }
    CVI_MeasureWord(font, text.c_str(), spacing);
    CV_Graphics_FontHasGlyphsForText(font, text.c_str());
    CVI_ResetTextRendering();
    return 0;
}
