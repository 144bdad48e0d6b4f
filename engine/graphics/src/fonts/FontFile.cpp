// The .qfn font file: reader (versions 1 to 7) and writer (version 7).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/Memory.h"

namespace
{
// Files beyond this are refused before anything is read.
const uint64_t kMaxFontFileSize = 256ull << 20;

// A bounded little-endian cursor: every read checks what is left first.
struct Reader
{
    const uint8_t* data;
    uint64_t size;
    uint64_t position = 0;

    // No read moves position past size, so the unsigned subtraction cannot wrap. Code that sets
    // position directly must keep that true.
    uint64_t Left() const { return size - position; }
    // Copies count bytes and moves on, or returns false with both the output and the position
    // untouched. The typed reads below all end up here, so this is the one bounds check they
    // share.
    bool Bytes(void* out, uint64_t count)
    {
        if (count > Left())
        {
            return false;
        }
        // An empty vector may hand over a null data pointer, and memcpy must not be given one even
        // for 0 bytes.
        if (count == 0)
        {
            return true;
        }
        memcpy(out, data + position, (size_t)count);
        position += count;
        return true;
    }
    bool U8(uint8_t* out) { return Bytes(out, 1); }
    bool U32(uint32_t* out)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
        {
            return false;
        }
        *out = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
        return true;
    }
    bool I32(int32_t* out) { return U32((uint32_t*)out); }
    bool F32(float* out)
    {
        uint32_t bits;
        if (!U32(&bits))
        {
            return false;
        }
        memcpy(out, &bits, 4);
        return true;
    }
    bool I16(int16_t* out)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
        {
            return false;
        }
        *out = (int16_t)(uint16_t)(b[0] | b[1] << 8);
        return true;
    }
    // Up to and including the zero byte, at most 32 bytes; the text is cut at 31 characters.
    bool Name(char out[33])
    {
        // Clearing all 33 bytes leaves a zero behind the up to 32 stored ones, so the text is
        // ended even when the loop runs out without meeting a zero byte.
        memset(out, 0, 33);
        for (int i = 0; i < 32; ++i)
        {
            uint8_t c;
            if (!U8(&c))
            {
                return false;
            }
            if (c == 0)
            {
                return true;
            }
            out[i] = (char)c;
        }
        return true;
    }
};

struct Writer
{
    std::vector<uint8_t> bytes;
    void Raw(const void* data, size_t count)
    {
        const uint8_t* p = (const uint8_t*)data;
        bytes.insert(bytes.end(), p, p + count);
    }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        Raw(b, 4);
    }
    void F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    void I16(int16_t v)
    {
        const uint8_t b[2] = {(uint8_t)(uint16_t)v, (uint8_t)((uint16_t)v >> 8)};
        Raw(b, 2);
    }
};

void SwapRedBlue(uint8_t* pixels, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        uint8_t t = pixels[i * 4];
        pixels[i * 4] = pixels[i * 4 + 2];
        pixels[i * 4 + 2] = t;
    }
}

// Pixels of a glyph image, only when both sides are positive.
bool ReadPixels(Reader* in, cv_glyph_t* glyph, int16_t width, int16_t height, bool blueFirst)
{
    if (width <= 0 || height <= 0)
    {
        // Negative sides describe nothing drawable.
        glyph->image.width = glyph->image.pixel_width = width > 0 ? width : 0;
        glyph->image.height = glyph->image.pixel_height = height > 0 ? height : 0;
        return true;
    }
    // Widening comes before multiplying. The largest image, 32767 by 32767, takes 4,294,705,156
    // bytes, which still fits the 32-bit size given to CV_Core_Allocate.
    const uint64_t bytes = (uint64_t)width * (uint64_t)height * 4;
    if (bytes > in->Left())
    {
        return false;
    }
    uint8_t* pixels = (uint8_t*)CV_Core_Allocate((uint32_t)bytes);
    if (pixels == nullptr || !in->Bytes(pixels, bytes))
    {
        CV_Core_Free(pixels);
        return false;
    }
    // Memory pixels are red first throughout the graphics layer.
    if (blueFirst)
    {
        SwapRedBlue(pixels, bytes / 4);
    }
    glyph->image.pixels = pixels;
    glyph->image.width = glyph->image.pixel_width = width;
    glyph->image.height = glyph->image.pixel_height = height;
    glyph->image.flags |= CV_BITMAP_FLAG_ALPHA;
    return true;
}

bool ReadImage(Reader* in, cv_glyph_t* glyph, bool blueFirst)
{
    int16_t width;
    int16_t height;
    return in->I16(&width) && in->I16(&height) && ReadPixels(in, glyph, width, height, blueFirst);
}

// Each glyph gets a zeroed table of 256 entries even when the file has none, so a glyph that was
// read has a kerning table. On a short read the table already hangs on the glyph, and the callers
// pass that glyph to CVI_FreeGlyph.
bool ReadKerning(Reader* in, cv_glyph_t* glyph, bool present)
{
    glyph->kerning = (int8_t*)CV_Core_Allocate(256);
    if (glyph->kerning == nullptr)
    {
        return false;
    }
    memset(glyph->kerning, 0, 256);
    return !present || in->Bytes(glyph->kerning, 256);
}

// Takes the glyph over: it is either in the table or freed afterwards, so the callers do not touch
// it again.
void AddGlyph(cv_glyph_table_t* table, uint32_t code, cv_glyph_t* glyph)
{
    // The first glyph of a code wins.
    if (!CVI_InsertGlyph(table, code, glyph))
    {
        CVI_FreeGlyph(glyph);
    }
}

// Versions 1 to 5 store exactly 256 glyphs with neither a count nor codes; the position in the
// file is the code. Fields go directly into the font, and CVI_ReadFontFromMemory deals with a
// failure halfway.
bool ReadLegacy(cv_font_t* font, Reader* in, int version, cv_glyph_table_t* table)
{
    char encoding[33];
    if (!in->Name(encoding))
    {
        return false;
    }
    font->utf8 = strcmp(encoding, "UTF-8") == 0;
    uint8_t ignored[256];
    if (!in->I32(&font->baseline) || !in->I32(&font->size) || !in->I32(&font->line_height) ||
        !in->Bytes(ignored, 256))
    {
        return false;
    }
    for (uint32_t code = 0; code < 256; ++code)
    {
        cv_glyph_t* glyph = CVI_NewGlyph();
        if (glyph == nullptr)
        {
            return false;
        }
        int16_t yOffset = 0;
        int16_t advance = 0;
        // The && chain reads the fields in file order and stops at the first that fails. The x
        // offset is there from version 2 on, the kerning table from version 4 on.
        bool ok = in->I16(&yOffset) && (version < 2 || in->I16(&glyph->x_offset)) && in->I16(&advance) &&
                  ReadKerning(in, glyph, version >= 4);
        int16_t width = 0;
        int16_t height = 0;
        // From version 3 on a second advance follows the sides and replaces the first. Pixels are
        // stored blue first up to version 4, red first in version 5.
        ok = ok && in->I16(&width) && in->I16(&height) && (version < 3 || in->I16(&advance)) &&
             ReadPixels(in, glyph, width, height, version <= 4);
        if (!ok)
        {
            CVI_FreeGlyph(glyph);
            return false;
        }
        glyph->y_offset = (float)yOffset;
        // Versions 1 and 2 ignore the stored advance and use the width plus one: a glyph 9 pixels
        // wide advances by 10.
        glyph->advance = version <= 2 ? (int16_t)(width + 1) : advance;
        AddGlyph(table, code, glyph);
    }
    return true;
}

// Versions 6 and 7 store a count and then one record per glyph with its own code, so codes above
// 255 are possible. CVI_WriteFontFile has to write the version 7 fields in this same order.
bool ReadCurrent(cv_font_t* font, Reader* in, int version, cv_glyph_table_t* table)
{
    char encoding[33];
    if (!in->Name(encoding))
    {
        return false;
    }
    font->utf8 = strcmp(encoding, "UTF-8") == 0;
    if (!in->I32(&font->baseline) || !in->I32(&font->size) || !in->I32(&font->line_height))
    {
        return false;
    }
    if (version == 7)
    {
        if (!in->F32(&font->df_spread) || !in->F32(&font->df_smoothing) || !in->F32(&font->display_scale))
        {
            return false;
        }
        if (font->df_spread > 0.0f)
        {
            font->flags |= CV_FONT_FLAG_DISTANCE_FIELD;
        }
    }
    int32_t count;
    if (!in->I32(&count))
    {
        return false;
    }
    // The fixed part of a record in version 7: code 4, y offset 4, x offset 2, advance 2, kerning
    // mark 1 and two sides of 2 make 17 bytes. Version 6 has a 2-byte y offset, hence 15.
    const uint64_t smallest = version == 7 ? 17 : 15;
    // Ten version 7 glyphs need at least 170 bytes, so a count beyond the data is refused before
    // the loop allocates anything. In 64 bits the product cannot overflow.
    if (count < 0 || (uint64_t)count * smallest > in->Left())
    {
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        cv_glyph_t* glyph = CVI_NewGlyph();
        if (glyph == nullptr)
        {
            return false;
        }
        uint32_t code = 0;
        uint8_t hasKerning = 0;
        bool ok = in->U32(&code);
        if (ok && version == 7)
        {
            ok = in->F32(&glyph->y_offset);
        }
        else if (ok)
        {
            int16_t y;
            ok = in->I16(&y);
            glyph->y_offset = (float)y;
        }
        ok = ok && in->I16(&glyph->x_offset) && in->I16(&glyph->advance) && in->U8(&hasKerning) &&
             ReadKerning(in, glyph, hasKerning == 1) && ReadImage(in, glyph, false);
        if (!ok)
        {
            CVI_FreeGlyph(glyph);
            return false;
        }
        AddGlyph(table, code, glyph);
    }
    return true;
}
} // namespace

bool CVI_ReadFontFromMemory(cv_font_t* font, const uint8_t* data, uint64_t size)
{
    Reader in{data, size};
    char header[32] = {};
    if (!in.Bytes(header, size < 11 ? size : 11) || size < 11)
    {
        CV_Core_Report(CV_LOG_WARNING, "Font '%s' has invalid header ('%s')", font->name, header);
        return false;
    }
    // Eleven bytes were read, so index 10 is the last one and the version is a single digit:
    // "TSN_Font_v7" gives 7. A character that is no digit gives 0 and is refused below.
    const int version = atoi(header + 10);
    // Only versions this reader knows are read; a later one is a bad header too.
    if (version <= 0 || version > 7)
    {
        CV_Core_Report(CV_LOG_WARNING, "Font '%s' has invalid header ('%s')", font->name, header);
        return false;
    }
    uint8_t zero;
    cv_glyph_table_t* table = CVI_CreateGlyphTable();
    // The readers write straight into the font, so these values are set aside and put back when
    // the data turns out to be damaged.
    const int32_t baseline = font->baseline;
    const int32_t fontSize = font->size;
    const int32_t lineHeight = font->line_height;
    const float displayScale = font->display_scale;
    const uint8_t flags = font->flags;
    bool ok = in.U8(&zero) &&
              (version <= 5 ? ReadLegacy(font, &in, version, table) : ReadCurrent(font, &in, version, table));
    if (!ok)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "Font '%s' is damaged: it ends or its counts reach beyond its %llu bytes.", font->name,
                       (unsigned long long)size);
        CVI_FreeGlyphTable(table);
        font->baseline = baseline;
        font->size = fontSize;
        font->line_height = lineHeight;
        font->display_scale = displayScale;
        font->flags = flags;
        return false;
    }
    CVI_AddNonBreakingSpaceGlyph(table);
    CVI_RebuildDirectGlyphTable(table);
    // The old glyphs go only after the new table is complete, so a damaged file leaves the font
    // with the glyphs it had.
    CVI_FreeGlyphTable(font->glyphs);
    font->glyphs = table;
    return true;
}

bool CVI_ReadFontFile(cv_font_t* font)
{
    cv_file_t* file = CV_File_OpenFile(font->name, "r");
    if (file == nullptr)
    {
        CV_Core_DeveloperPrint("Font '%s' file not found.", font->name);
        return false;
    }
    const uint64_t size = file->size;
    if (size > kMaxFontFileSize)
    {
        CV_File_CloseFile(file);
        CV_Core_Report(CV_LOG_WARNING, "Font '%s' has invalid header ('%s')", font->name, "too large");
        return false;
    }
    std::vector<uint8_t> data((size_t)size);
    // The count actually read is passed on, so a short read is treated like a cut-off file, and an
    // empty file fails as a bad header.
    const uint64_t read = size > 0 ? CV_File_ReadFile(data.data(), size, file) : 0;
    CV_File_CloseFile(file);
    return CVI_ReadFontFromMemory(font, data.data(), read);
}

bool CV_Graphics_SaveFont(cv_font_t* font, const char* file_name)
{
    if (font == nullptr)
    {
        return false;
    }
    CV_Core_DeveloperPrint("..saving font '%s'..", file_name != nullptr ? file_name : "");
    return CVI_WriteFontFile(font, file_name);
}

// Collects the whole file in memory and opens the target only then; CV_Graphics_SaveFont is the
// entry that guards against a null font. The layout is the one ReadCurrent takes for version 7.
bool CVI_WriteFontFile(cv_font_t* font, const char* file_name)
{
    Writer out;
    // The counts include the closing zero: 11 characters make 12 bytes here, and
    // CVI_ReadFontFromMemory and Name expect that extra byte.
    out.Raw("TSN_Font_v7", 12);
    if (font->utf8)
    {
        out.Raw("UTF-8", 6);
    }
    else
    {
        out.Raw("LATIN-1", 8);
    }
    out.U32((uint32_t)font->baseline);
    out.U32((uint32_t)font->size);
    out.U32((uint32_t)font->line_height);
    out.F32(font->df_spread);
    out.F32(font->df_smoothing);
    out.F32(font->display_scale);
    const int count = CVI_GetGlyphCount(font->glyphs);
    out.U32((uint32_t)count);
    for (int i = 0; i < count; ++i)
    {
        uint32_t code = 0;
        const cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, i, &code);
        out.U32(code);
        out.F32(glyph->y_offset);
        out.I16(glyph->x_offset);
        out.I16(glyph->advance);
        const uint8_t hasKerning = glyph->kerning != nullptr ? 1 : 0;
        out.Raw(&hasKerning, 1);
        if (hasKerning)
        {
            out.Raw(glyph->kerning, 256);
        }
        const cv_bitmap_t& image = glyph->image;
        // Sides that promise pixels the glyph does not have would make the file unreadable.
        const bool pixels = image.pixels != nullptr && image.width > 0 && image.height > 0;
        out.I16(pixels ? (int16_t)image.width : 0);
        out.I16(pixels ? (int16_t)image.height : 0);
        if (pixels)
        {
            out.Raw(image.pixels, (size_t)image.width * (size_t)image.height * 4);
        }
    }
    cv_file_t* file = file_name != nullptr ? CV_File_OpenFile(file_name, "w") : nullptr;
    if (file == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "Failed to save font '%s'", file_name != nullptr ? file_name : "");
        return false;
    }
    const uint64_t written = CV_File_WriteFile(out.bytes.data(), out.bytes.size(), file);
    CV_File_CloseFile(file);
    return written == out.bytes.size();
}
