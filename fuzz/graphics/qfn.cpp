// .qfn font files from memory: every version's layout, with the counts and sizes checked against the data.
#include <cstring>

#include "cv/Font.h"
#include "cv/Memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cv_font_t font = {};
    font.name = (char*)"fuzz.qfn";
    font.display_scale = 1.0f;
    if (CVI_ReadFontFromMemory(&font, data, size))
    {
        // Walk what was read the way layout does.
        for (int i = 0; i < CVI_GetGlyphCount(font.glyphs); ++i)
        {
            uint32_t code = 0;
            cv_glyph_t* glyph = CVI_GetGlyphByIndex(font.glyphs, i, &code);
            if (CV_Graphics_GetFontGlyph(&font, code) == nullptr || glyph->kerning == nullptr)
            {
                __builtin_trap();
            }
            const cv_bitmap_t& image = glyph->image;
            if (image.pixels != nullptr)
            {
                volatile uint8_t last = image.pixels[(size_t)image.width * image.height * 4 - 1];
                (void)last;
            }
        }
        CVI_FreeGlyphTable(font.glyphs);
    }
    return 0;
}
