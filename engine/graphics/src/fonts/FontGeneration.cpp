// Font generation from a source description (an XML database) and a glyph strip image: glyphs cut from the
// strip, automatic kerning, colour gradients and the font metrics.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/Memory.h"

namespace
{
const char* kSettingsMessage = "Array 'settings' is missing or has bad parms - see specifications.";
const char* kGlyphsMessage = "Array 'glyphs' is missing or has bad parms - see specifications.";

// A number, or two numbers with '/' between them (the first divided by the second).
float ParseRatio(const char* text)
{
    // atof stops at the '/', so "1/2" gives 1 and 2 and returns 0.5. A divisor that is 0 or no
    // number gives 0 instead of a division by zero.
    const char* slash = strchr(text, '/');
    const float first = (float)atof(text);
    if (slash == nullptr)
    {
        return first;
    }
    const float second = (float)atof(slash + 1);
    return second != 0.0f ? first / second : 0.0f;
}

// Finds word only as a whole entry of a list separated by blanks, commas or semicolons. In
// "NO_KERN KERN" the search for KERN rejects the first hit because '_' stands before it, goes on
// one character later and accepts the second.
bool HasWord(const char* words, const char* word)
{
    if (words == nullptr)
    {
        return false;
    }
    const size_t length = strlen(word);
    for (const char* at = strstr(words, word); at != nullptr; at = strstr(at + 1, word))
    {
        const bool startOk = at == words || strchr(" ,;", at[-1]) != nullptr;
        const bool endOk = at[length] == 0 || strchr(" ,;", at[length]) != nullptr;
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

// Rounds halves away from zero.
int RoundAway(float value)
{
    // The cast drops the fraction, so 2.5 becomes 3.0 and then 3, and -2.5 becomes -3; a plain
    // +0.5 would turn -2.5 into -2.
    return (int)(value < 0.0f ? value - 0.5f : value + 0.5f);
}

const char* Setting(DMArray* settings, const char* id, const char* key)
{
    return settings != nullptr ? settings->GetNodeValue(id, key) : nullptr;
}

float SettingFloat(DMArray* settings, const char* id, float fallback)
{
    const char* value = Setting(settings, id, "value");
    return value != nullptr && value[0] != 0 ? (float)atof(value) : fallback;
}

// A number of the description as a whole number of pixels (or a version): values beyond any font are held at
// the bounds, so that the arithmetic on them stays defined; nothing that is not a number counts 0.
int ClampedInt(float value)
{
    const float limit = 65536.0f;
    if (value != value)
    {
        return 0;
    }
    return (int)(value < -limit ? -limit : (value > limit ? limit : value));
}

// A view of pixels owned elsewhere, four bytes each with alpha last and no padding between rows.
// Alpha does not check x and y; callers stay within the sides.
struct Image
{
    int width;
    int height;
    const uint8_t* pixels;
    uint8_t Alpha(int x, int y) const { return pixels[((size_t)y * width + x) * 4 + 3]; }
};

bool ColumnHasInk(const Image& image, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
    {
        if (image.Alpha(x, y) != 0)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// "INPUT@2x" gives 2, "INPUT@1/2x" gives 0.5 and a plain "INPUT" gives 1. With nothing behind the
// '@' the result is 0, which CVI_GenerateFontFromSource refuses if that input is selected.
float CVI_ParseFontInputScale(const char* input_id)
{
    if (input_id == nullptr || strncmp(input_id, "INPUT@", 6) != 0)
    {
        return 1.0f;
    }
    std::string text;
    for (const char* c = input_id + 6; *c != 0; ++c)
    {
        if (*c != 'x' && *c != 'X')
        {
            text += *c;
        }
    }
    return ParseRatio(text.c_str());
}

const char* CVI_SelectFontBitmapInput(DMArray* settings, float wanted)
{
    const char* candidate = nullptr;
    float candidateScale = 0.0f;
    for (int i = 0; settings != nullptr && i < settings->GetNumberOfNodes(); ++i)
    {
        const char* id = settings->GetNodeByIndex(i)->GetId();
        if (id == nullptr || strncmp(id, "INPUT", 5) != 0)
        {
            continue;
        }
        const float scale = CVI_ParseFontInputScale(id);
        if (fabsf(scale - wanted) < 0.01f)
        {
            return id;
        }
        if (candidate == nullptr || (candidateScale < wanted && scale > candidateScale))
        {
            candidate = id;
            candidateScale = scale;
        }
    }
    CV_Core_DeveloperPrint("Selecting bitmap input '%s' for scale %.2fx (closest match).",
                           candidate != nullptr ? candidate : "", (double)wanted);
    return candidate;
}

// Tries the name as given, then in the description's directory, then under ../build/. If none
// exists the name comes back unchanged after a warning, so the caller still has to handle a
// failing load.
static std::string CVI_LocateFontSourceFile(const char* name, const std::string& directory)
{
    if (CV_File_FileExists(name))
    {
        return name;
    }
    std::string joined = directory;
    if (!joined.empty() && joined.back() != '/')
    {
        joined += '/';
    }
    joined += name;
    if (CV_File_FileExists(joined.c_str()))
    {
        return joined;
    }
    std::string build = std::string("../build/") + name;
    if (CV_File_FileExists(build.c_str()))
    {
        return build;
    }
    CV_Core_Report(CV_LOG_WARNING, "Unable to find font source file %s.", name);
    return name;
}

// "#FF8000" gives 1, about 0.5, 0 and alpha 1. Digits beyond the sixth do not change the result.
// With fewer than six, color is left untouched, which lets CVI_ApplyFontGradient keep its
// defaults.
bool ColorFromHexString(float color[4], const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    if (*text == '#')
    {
        ++text;
    }
    int digits = 0;
    while (digits < 8 && isxdigit((unsigned char)text[digits]))
    {
        ++digits;
    }
    if (digits < 6)
    {
        return false;
    }
    for (int c = 0; c < 3; ++c)
    {
        char pair[3] = {text[c * 2], text[c * 2 + 1], 0};
        color[c] = (float)strtol(pair, nullptr, 16) / 255.0f;
    }
    color[3] = 1.0f;
    return true;
}

// Cuts the strip from left to right. Glyph nodes and runs of inked columns are matched purely by
// order, so the description has to list the glyphs as they stand in the picture. The font's table
// must already hold a glyph for an id, or its node is passed over. The source bitmap is changed on
// the way, and on false the glyphs cut so far stay in the font.
bool CVI_ExtractGlyphsFromBitmap(cv_font_t* font, cv_bitmap_t* source, DMArray* glyphs, int spacing,
                                 float scale)
{
    const char* fontName = font->name != nullptr ? font->name : "unknown";
    if (source->pixels == nullptr || source->pixel_width <= 0 || source->pixel_height <= 0)
    {
        return false;
    }
    source->flags |= CV_BITMAP_FLAG_ALPHA;
    CVI_FillTransparentEdgeColors(source);
    const Image image = {source->pixel_width, source->pixel_height, source->pixels};
    const int W = image.width;
    int top = -1;
    int bottom = -1;
    // Finds the first and last row with ink in the whole strip. Rows are visited downwards, so top
    // is set once and bottom is overwritten until the last inked row. Column tests can then stay
    // within these rows.
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            if (image.Alpha(x, y) != 0)
            {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    if (top < 0)
    {
        CV_Core_Report(CV_LOG_WARNING, "No pixels found in font '%s' input bitmap.", fontName);
        return false;
    }
    auto ink = [&](int x) { return ColumnHasInk(image, x, top, bottom); };
    const int count = glyphs->GetNumberOfNodes();
    // First column not yet given to a glyph. It moves forward only when a block is taken, so a
    // node skipped below leaves its block to the next node.
    int cursor = 0;
    for (int n = 0; n < count; ++n)
    {
        DMNode* node = glyphs->GetNodeByIndex(n);
        const char* idText = node->GetValue("id");
        if (idText == nullptr || idText[0] == 0)
        {
            CV_Core_Report(CV_LOG_WARNING, "No id defined for glyph #%d in font '%s'", n, fontName);
            continue;
        }
        const int id = atoi(idText);
        if (id < 32 || id > 255)
        {
            CV_Core_Report(CV_LOG_WARNING, "Font '%s' Glyph #%d index %d is out of bounds", fontName, n, id);
            continue;
        }
        const char* spacingText = node->GetValue("spacing");
        const float spacingValue = spacingText != nullptr ? (float)atof(spacingText) : 0.0f;
        // Rounds the scaled spacing to whole pixels; a spacing of at least 1 never shrinks to
        // nothing. A spacing of 1 at scale 0.25 gives floor(0.75), which is 0, and is raised to 1.
        int s = ClampedInt(floorf(spacingValue * scale + 0.5f));
        if (spacingValue >= 1.0f && s < 1)
        {
            s = 1;
        }
        const char* spanText = node->GetValue("span");
        // The number of separate ink runs that make up the glyph: a double quote drawn as two
        // strokes needs 2. At 0 or less the glyph has no picture, takes nothing from the strip and
        // only advances.
        const int span = spanText != nullptr ? atoi(spanText) : 1;
        cv_glyph_t* glyph = CVI_FindGlyph(font->glyphs, (uint32_t)id);
        if (glyph == nullptr)
        {
            continue;
        }
        CV_Core_Free(glyph->image.pixels);
        memset(&glyph->image, 0, sizeof(glyph->image));
        if (span <= 0)
        {
            glyph->x_offset = 0;
            glyph->advance = (int16_t)(spacing + s);
            continue;
        }
        if (cursor >= W)
        {
            CV_Core_Report(CV_LOG_WARNING,
                           "Input bitmap for '%s' contains %d glyphs LESS than the XML definition file!",
                           fontName, count - n);
            return false;
        }
        int start = cursor;
        while (start < W && !ink(start))
        {
            ++start;
        }
        if (start >= W)
        {
            start = W - 1;
        }
        int x = start;
        // Each round skips a gap and then a run of ink. With ink in columns 3 to 4 and 7 to 8 and
        // a span of 2, start is 3 and x ends at 9, so the glyph is 6 columns wide with the gap
        // inside.
        for (int k = 0; k < span; ++k)
        {
            while (x < W && !ink(x))
            {
                ++x;
            }
            while (x < W && ink(x))
            {
                ++x;
            }
        }
        const int end = x;
        cursor = end;
        // Both start just outside the rows, which means not found yet; each loop ends as soon as
        // its value moves inside. If neither moves, last stays below first and the check after
        // them fails.
        int first = bottom + 1;
        int last = top - 1;
        for (int y = top; y <= bottom && first > bottom; ++y)
        {
            for (int c = start; c < end; ++c)
            {
                if (image.Alpha(c, y) != 0)
                {
                    first = y;
                    break;
                }
            }
        }
        for (int y = bottom; y >= top && last < top; --y)
        {
            for (int c = start; c < end; ++c)
            {
                if (image.Alpha(c, y) != 0)
                {
                    last = y;
                    break;
                }
            }
        }
        if (last < first)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "Sanity check failed for glyph (%d/%d): glyph_end_y <= glyph_start_y (%d <= %d). X0=%d "
                "X1=%d. Hint: check the (\") character on different inputs.",
                n + 1, count, last + 1, first, start, end);
            return false;
        }
        const int width = end - start;
        const int height = last - first + 1;
        uint8_t* pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(width * height * 4));
        if (pixels == nullptr)
        {
            return false;
        }
        for (int row = 0; row < height; ++row)
        {
            memcpy(pixels + (size_t)row * width * 4, image.pixels + ((size_t)(first + row) * W + start) * 4,
                   (size_t)width * 4);
        }
        glyph->image.pixels = pixels;
        glyph->image.width = glyph->image.pixel_width = width;
        glyph->image.height = glyph->image.pixel_height = height;
        glyph->image.flags = CV_BITMAP_FLAG_ALPHA;
        glyph->x_offset = 0;
        glyph->advance = (int16_t)(spacing + s + width);
        // Counted from the strip's first inked row, not from the picture's edge: with top 4 and
        // first 10 the offset is 6, and empty rows above the strip have no effect.
        glyph->y_offset = (float)(first - top);
    }
    int unused = 0;
    for (int x = cursor; x < W;)
    {
        while (x < W && !ink(x))
        {
            ++x;
        }
        if (x >= W)
        {
            break;
        }
        ++unused;
        while (x < W && ink(x))
        {
            ++x;
        }
    }
    if (unused > 0)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "Input bitmap for '%s' has %d unused pixel blocks - all glyphs may not have been read "
                       "properly! Hint: check the (\") character on different inputs.",
                       fontName, unused);
    }
    return true;
}

// Returns how far right can move towards left, as 0 or a negative number of pixels. In each row
// the free columns at the facing edges are added, and the smallest sum decides: 3 free columns on
// one side and 1 on the other in the tightest row give -4. The move stays below the width of the
// narrower picture, and a missing picture gives 0.
int CVI_MeasureKernDistance(const cv_glyph_t* left, const cv_glyph_t* right, int safe_zone, float threshold)
{
    const cv_bitmap_t& L = left->image;
    const cv_bitmap_t& R = right->image;
    if (L.pixels == nullptr || R.pixels == nullptr || L.width <= 0 || L.height <= 0 || R.width <= 0 ||
        R.height <= 0)
    {
        return 0;
    }
    const int k = (L.width < R.width ? L.width : R.width) - 1;
    const int rows = L.height > R.height ? L.height : R.height;
    const float top = left->y_offset < right->y_offset ? left->y_offset : right->y_offset;
    // Puts both pictures on common rows starting at the higher glyph. The window covers safe_zone
    // rows above and below the current one. With y offsets 2 and 5 and a safe zone of 2, firstL is
    // -2 and firstR is -5, so the right window at first covers rows -5 to -1 and lies above that
    // picture.
    const int firstL = RoundAway(top) - RoundAway(left->y_offset) - safe_zone;
    const int firstR = RoundAway(top) - RoundAway(right->y_offset) - safe_zone;
    auto isInk = [threshold](const cv_bitmap_t& image, int x, int y)
    { return (float)image.pixels[((size_t)y * image.width + x) * 4 + 3] / 255.0f >= threshold; };
    // Columns counted inward from one edge before one with ink in the row window; k when there is none.
    auto gap = [&](const cv_bitmap_t& image, int from, bool fromRight)
    {
        // Only the window's rows inside the image are looked at: a wide safe zone costs no more than the
        // image.
        const int first = from > 0 ? from : 0;
        const int last = from + 2 * safe_zone < image.height - 1 ? from + 2 * safe_zone : image.height - 1;
        for (int c = 0; c < image.width; ++c)
        {
            const int x = fromRight ? image.width - 1 - c : c;
            for (int y = first; y <= last; ++y)
            {
                if (isInk(image, x, y))
                {
                    return c;
                }
            }
        }
        return k;
    };
    // A row where either side has no ink sums to at least k and cannot lower d.
    int d = k;
    for (int i = 0; i < rows; ++i)
    {
        const int sum = gap(L, firstL + i, true) + gap(R, firstR + i, false);
        d = sum < d ? sum : d;
    }
    return -d;
}

// Measures each ordered pair and stores it in the right glyph, indexed by the left glyph's code,
// so that table has room only for left codes up to 255. Glyphs without a table are passed over on
// either side.
void CVI_DetermineKernPairs(cv_font_t* font, int padding, int safe_zone, float threshold)
{
    const int count = CVI_GetGlyphCount(font->glyphs);
    for (int r = 0; r < count; ++r)
    {
        uint32_t rightCode = 0;
        cv_glyph_t* right = CVI_GetGlyphByIndex(font->glyphs, r, &rightCode);
        if (right->kerning == nullptr)
        {
            continue;
        }
        for (int l = 0; l < count; ++l)
        {
            uint32_t leftCode = 0;
            cv_glyph_t* left = CVI_GetGlyphByIndex(font->glyphs, l, &leftCode);
            if (left->kerning == nullptr || leftCode > 255)
            {
                continue;
            }
            // Space, hyphen, underscore and non-breaking space are not measured; pairs with them
            // get the padding alone.
            auto neutral = [](uint32_t c) { return c == 32 || c == 45 || c == 95 || c == 160; };
            const int value = neutral(leftCode) || neutral(rightCode)
                                  ? 0
                                  : CVI_MeasureKernDistance(left, right, safe_zone, threshold);
            const int total = value + padding;
            if (total > 120 || total < -120)
            {
                CV_Core_Report(
                    CV_LOG_WARNING,
                    "Sanity check fail: CVI_DetermineKernPairs for chars 0x%x and 0x%x has too large "
                    "padding (%d) and kern_padding (%d) total. Total needs to fit into 8-bit signed int "
                    "in selected qfn format!",
                    leftCode, rightCode, value, padding);
            }
            right->kerning[leftCode] = (int8_t)total;
        }
    }
}

void CVI_ApplyFontGradient(cv_font_t* font, DMNode* effect)
{
    float top[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float bottom[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ColorFromHexString(top, effect->GetValue("color_top"));
    ColorFromHexString(bottom, effect->GetValue("color_bottom"));
    const int count = CVI_GetGlyphCount(font->glyphs);
    for (int g = 0; g < count; ++g)
    {
        cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, g, nullptr);
        cv_bitmap_t& image = glyph->image;
        if (image.pixels == nullptr || image.owner != nullptr)
        {
            continue;
        }
        for (int y = 0; y < image.height; ++y)
        {
            // The share is taken from the font size, not the picture height, so pixels at the same
            // height of the line get the same colour in the glyphs it paints. The size must
            // therefore be set before this runs.
            const float f = font->size != 0 ? (glyph->y_offset + (float)y) / (float)font->size : 0.0f;
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c)
            {
                rgb[c] = (uint8_t)(int)(255.0f * ((1.0f - f) * bottom[c] + f * top[c]));
            }
            for (int x = 0; x < image.width; ++x)
            {
                // Memory order is red first.
                uint8_t* pixel = image.pixels + ((size_t)y * image.width + x) * 4;
                pixel[0] = rgb[0];
                pixel[1] = rgb[1];
                pixel[2] = rgb[2]; // the alpha is kept: the colours' alpha is always 1
            }
        }
    }
}

// Builds the font in stages that depend on each other: cut the glyphs, clean the pixels and create
// kerning tables, measure pairs, compute the metrics, apply effects and kerning exceptions, and
// scale the metrics last. font->display_scale has to be set by the caller, as it also serves as a
// divisor.
bool CVI_GenerateFontFromSource(cv_font_t* font, float scale)
{
    if (font == nullptr || font->name == nullptr)
    {
        return false;
    }
    const std::string path = std::string(font->name) + ".xml";
    const size_t slash = path.rfind('/');
    const std::string directory = slash != std::string::npos ? path.substr(0, slash) : std::string();
    CV_Core_DeveloperPrint("Attempting to generate font from source '%s'", path.c_str());
    DataManager* manager = DataManager::GetEngineInstance();
    DMDatabase* database = manager->GetDatabase(path.c_str());
    // Every failure from here on has to leave through this, since it gives the database back. A
    // null reason means that the cause has already been reported.
    auto fail = [&](const char* why)
    {
        if (why != nullptr)
        {
            CV_Core_Report(CV_LOG_WARNING, "Failed to generate font from source '%s': %s", path.c_str(), why);
        }
        if (database != nullptr)
        {
            manager->ReleaseDatabase(database);
        }
        return false;
    };
    if (database == nullptr || database->GetNumberOfArrays() == 0)
    {
        return fail("Font database not found or doesn't contain any arrays.");
    }
    DMArray* settings = database->GetArray("settings");
    if (settings == nullptr)
    {
        return fail(kSettingsMessage);
    }
    const int version = ClampedInt(SettingFloat(settings, "VERSION", 1.0f));
    if (version <= 0)
    {
        return fail("Font database is of invalid version.");
    }
    const char* tags = Setting(settings, "TAGS", "value");
    int spacing = ClampedInt(SettingFloat(settings, "SPACING", 0.0f));
    const float threshold = SettingFloat(settings, "AUTO_KERN_THRESHOLD", 0.75f);
    int safeZone = ClampedInt(SettingFloat(settings, "Y_SAFEZONE", 2.0f) * scale);
    // At least one row above and below is compared: the default of 2 at scale 0.25 gives 0.5, is
    // cut to 0 and raised to 1.
    safeZone = safeZone < 1 ? 1 : safeZone;
    const int linePadding = ClampedInt(SettingFloat(settings, "LINE_PADDING_OFFSET", 0.0f));
    const float heightMultiplier = SettingFloat(settings, "FONT_HEIGHT_MULTIPLIER", 1.0f);
    const float yOffsetSetting = SettingFloat(settings, "Y_OFFSET", 0.0f);
    float R = scale;
    const char* output = Setting(settings, "OUTPUT", "scale");
    if (output != nullptr && output[0] != 0)
    {
        R = ParseRatio(output) * scale;
        if (R < 0.001f || R > 10.0f)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "CVI_GenerateFontFromSource: scale factor %g for font %s is invalid. Use values > 0 and "
                "< 10.",
                (double)R, font->name);
            R = 1.0f;
        }
        // A fraction of 0.6 or more rounds up, and a spacing of at least 1 does not vanish: 3 at R
        // 0.5 gives 1.9 and then 1, while 2 at 0.25 gives 0.9, then 0, and is held at 1.
        const int scaled = (int)(R * (float)spacing + 0.4f);
        spacing = scaled == 0 && spacing >= 1 ? 1 : scaled;
    }

    const char* bitmapName = Setting(settings, "INPUT", "bitmap");
    const char* ttfName = Setting(settings, "INPUT", "ttf");
    // From here on the old glyphs are gone: a later failure leaves the font with the new table,
    // which may be empty or partly filled.
    CVI_FreeGlyphTable(font->glyphs);
    font->glyphs = CVI_CreateGlyphTable();
    font->utf8 = 0;
    font->flags &= (uint8_t)~CV_FONT_FLAG_DISTANCE_FIELD;
    if (bitmapName != nullptr && ttfName == nullptr)
    {
        const char* inputId = CVI_SelectFontBitmapInput(settings, R);
        if (inputId == nullptr)
        {
            return fail(kSettingsMessage);
        }
        // An input drawn at 2 for an output of 0.5 has to shrink to 0.25. An input scale of 0
        // gives infinity or NaN here; the range check below is written as a negation so that NaN
        // is refused as well.
        float adjusted = R / CVI_ParseFontInputScale(inputId);
        if (fabsf(adjusted - 1.0f) < 0.01f)
        {
            adjusted = 1.0f;
        }
        // An input scale of 0, below 0 or far from the output's could only be resized to nothing or to no
        // size a picture can have.
        if (!(adjusted > 0.0f && adjusted <= 64.0f))
        {
            CV_Core_Report(CV_LOG_WARNING,
                           "Font input '%s' has a scale the output scale %g cannot be made from.", inputId,
                           (double)R);
            return fail(kSettingsMessage);
        }
        CV_Core_DeveloperPrint("Adjusted scale with %s is %g.", inputId, (double)adjusted);
        const char* inputBitmap = Setting(settings, inputId, "bitmap");
        if (inputBitmap == nullptr)
        {
            return fail(kSettingsMessage);
        }
        const std::string located = CVI_LocateFontSourceFile(inputBitmap, directory);
        cv_bitmap_t source = {};
        size_t nameLength = located.size() + 1;
        source.name = (char*)CV_Core_Allocate((uint32_t)nameLength);
        memcpy(source.name, located.c_str(), nameLength);
        source.state = CV_BITMAP_STATE_CREATED;
        source.pack_mode = CV_PACK_NO_PADDING;
        auto freeSource = [&]()
        {
            CVI_FreeBitmapPixels(&source);
            CVI_FreeBitmapSequence(&source, true);
            // The sequence keeps the names of '!' bitmaps (the engine's own); this name is ours.
            CV_Core_Free(source.loader_data);
            source.loader_data = nullptr;
            CV_Core_Free(source.name);
            source.name = nullptr;
        };
        if (!CVI_LoadBitmapPixels(&source) || source.pixels == nullptr)
        {
            CV_Core_Report(CV_LOG_WARNING, "Unable to open image file '%s'. Make sure the file '%s' exist.",
                           inputId, located.c_str());
            freeSource();
            return fail(kSettingsMessage);
        }
        if (fabsf(adjusted - 1.0f) >= 1e-6f)
        {
            cv_bitmap_t resized = {};
            if (CV_Bitmaps_Resize(&resized, &source, (int)(adjusted * (float)source.pixel_width),
                                  (int)(adjusted * (float)source.pixel_height)) != 0)
            {
                // The resized pixels change hands: source owns them from now on, so resized must
                // not free them.
                CV_Core_Free(source.pixels);
                source.pixels = resized.pixels;
                source.width = source.pixel_width = resized.pixel_width;
                source.height = source.pixel_height = resized.pixel_height;
            }
            else
            {
                CV_Core_Free(resized.pixels);
            }
        }
        // CVI_ExtractGlyphsFromBitmap only fills glyphs it finds, so each of the 256 codes gets
        // one first. Codes the description does not name keep an unfilled glyph.
        for (uint32_t code = 0; code < 256; ++code)
        {
            CVI_InsertGlyph(font->glyphs, code, CVI_NewGlyph());
        }
        DMArray* glyphs = database->GetArray("glyphs");
        const bool extracted =
            glyphs != nullptr && CVI_ExtractGlyphsFromBitmap(font, &source, glyphs, spacing, scale);
        // The glyphs hold copies of their pixels, so the strip can go whether or not the cutting
        // worked.
        freeSource();
        if (!extracted)
        {
            return fail(kGlyphsMessage);
        }
    }
    else
    {
        CV_Core_DeveloperPrint("Using TTF source font '%s'.", ttfName != nullptr ? ttfName : "");
        const char* strings = Setting(settings, "INPUT", "strings");
        if (strings != nullptr)
        {
            CV_Core_DeveloperPrint("Using input strings from '%s'.", strings);
            std::string stringsPath = strncmp(strings, "../", 3) == 0 ? directory + "/" + strings : strings;
            if (!CV_File_FileExists(stringsPath.c_str()))
            {
                CV_Core_Report(CV_LOG_WARNING, "Unable to locate file '%s' in file system.",
                               stringsPath.c_str());
                CV_Core_Report(CV_LOG_ERROR, "Unable to find font language strings xml source file %s",
                               stringsPath.c_str());
            }
            CV_Core_Report(CV_LOG_WARNING, "CVI_CreateFontGlyphsArrayFromStrings not available.");
        }
        DMNode* df = settings->GetNode("DISTANCE_FIELD");
        if (df != nullptr)
        {
            const char* size = df->GetValue("size_px");
            const char* spread = df->GetValue("spread");
            const char* smoothing = df->GetValue("smoothing");
            const float smoothingValue = smoothing != nullptr ? (float)atof(smoothing) : 0.25f;
            if (version < 2)
            {
                return fail("Distance field support requires font database version 2 or later.");
            }
            if (size == nullptr || atoi(size) < 1)
            {
                return fail("Distance field size_px must be greater than 0.");
            }
            if (spread == nullptr || atof(spread) == 0.0)
            {
                return fail("Distance field spread is invalid.");
            }
            if (smoothingValue < 0.0f)
            {
                return fail("Distance field smoothing is invalid.");
            }
            font->flags |= CV_FONT_FLAG_DISTANCE_FIELD;
            font->df_smoothing = smoothingValue;
            font->df_spread = (float)atof(spread);
        }
        CV_Core_Report(CV_LOG_WARNING, "CVI_CreateFontGlyphBitmapsFromTTF not available.");
        return fail(nullptr);
    }

    // Pixel clean-up and kerning tables.
    const bool distanceField = (font->flags & CV_FONT_FLAG_DISTANCE_FIELD) != 0;
    const int count = CVI_GetGlyphCount(font->glyphs);
    for (int g = 0; g < count; ++g)
    {
        cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, g, nullptr);
        cv_bitmap_t& image = glyph->image;
        if (image.pixels != nullptr)
        {
            CVI_FillTransparentEdgeColors(&image);
            // Alpha of 1 to 4 out of 255 is cleared without changing the picture's size. This
            // comes before the pairs are measured, so with a threshold above 0 such faint pixels
            // do not count as ink there.
            for (int p = 0; p < image.width * image.height; ++p)
            {
                if (image.pixels[p * 4 + 3] <= 4)
                {
                    image.pixels[p * 4 + 3] = 0;
                }
            }
        }
        if (!font->utf8)
        {
            glyph->kerning = (int8_t*)CV_Core_Allocate(256);
            if (glyph->kerning != nullptr)
            {
                memset(glyph->kerning, 0, 256);
            }
        }
    }
    if (!HasWord(tags, "DISABLE_KERN_PAIRING"))
    {
        CVI_DetermineKernPairs(font, 0, safeZone, threshold);
    }

    // Metrics.
    bool any = false;
    float m = 0.0f;
    for (int g = 0; g < count; ++g)
    {
        const cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, g, nullptr);
        if (glyph->image.pixels != nullptr)
        {
            m = !any || glyph->y_offset < m ? glyph->y_offset : m;
            any = true;
        }
    }
    // Without a distance field, rows that are empty above all glyphs are taken off except for two:
    // a smallest offset of 6 gives a margin of 4, one of 1 gives 0.
    const float margin = distanceField ? m : (m >= 2.0f ? m - 2.0f : 0.0f);
    const float yo = (float)ClampedInt(yOffsetSetting * scale) / font->display_scale;
    int size = 0;
    int tallest = 0;
    for (int g = 0; g < count; ++g)
    {
        cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, g, nullptr);
        glyph->y_offset += yo;
        if (glyph->image.pixels != nullptr)
        {
            glyph->y_offset -= margin;
            const int extent = glyph->image.height + (int)ceilf(glyph->y_offset);
            size = extent > size ? extent : size;
            tallest = glyph->image.height > tallest ? glyph->image.height : tallest;
        }
    }
    if (version == 1)
    {
        size = tallest;
    }
    else
    {
        // Takes back the shift by yo and the two rows kept by the margin, so size spans only the
        // glyphs. With yo 0, a smallest offset of 6 and a glyph 20 high there, the offset becomes
        // 2, the extent 22 and the size 20.
        size -= (int)yo + (distanceField ? 0 : 2);
    }
    size = ClampedInt(heightMultiplier * (float)size) + (distanceField ? 1 : 0);
    // Stored unscaled for now because CVI_ApplyFontGradient divides by it; the display scale
    // follows at the end.
    font->size = size;

    DMArray* effects = database->GetArray("effects");
    for (int e = 0; effects != nullptr && e < effects->GetNumberOfNodes(); ++e)
    {
        CVI_ApplyFontGradient(font, effects->GetNodeByIndex(e));
    }
    // Undoes automatic kerning for tagged glyphs, so it has to run after CVI_DetermineKernPairs.
    // Each tagged glyph is cleared in both roles: its own table for when it stands on the right,
    // and its entry in the other tables for when it stands on the left.
    DMArray* glyphNodes = database->GetArray("glyphs");
    for (int n = 0; glyphNodes != nullptr && n < glyphNodes->GetNumberOfNodes(); ++n)
    {
        DMNode* node = glyphNodes->GetNodeByIndex(n);
        const char* idText = node->GetValue("id");
        if (idText == nullptr || !HasWord(node->GetValue("tags"), "DISABLE_AUTOKERN"))
        {
            continue;
        }
        const int tagged = atoi(idText);
        cv_glyph_t* taggedGlyph = CVI_FindGlyph(font->glyphs, (uint32_t)tagged);
        if (taggedGlyph == nullptr || tagged < 0 || tagged > 255)
        {
            continue;
        }
        for (int g = 0; g < count; ++g)
        {
            uint32_t code = 0;
            cv_glyph_t* glyph = CVI_GetGlyphByIndex(font->glyphs, g, &code);
            if (taggedGlyph->kerning != nullptr && code < 256)
            {
                taggedGlyph->kerning[code] = 0;
            }
            if (glyph->kerning != nullptr)
            {
                glyph->kerning[tagged] = 0;
            }
        }
    }

    // A baseline the font already has moves with the glyphs: 18 with a margin of 4 becomes 18 - 4
    // + 3 = 17. Without one it is put at nine tenths of the size, 18 for a size of 20.
    if (font->baseline != 0)
    {
        font->baseline = font->baseline - RoundAway(margin) + (distanceField ? 2 : 3);
    }
    else
    {
        font->baseline = RoundAway(0.9f * (float)size);
    }
    // The display scale comes last and the results are cut to whole numbers. Line height and size
    // both use the unscaled local size: 20 with a padding of 3 at display scale 2 gives 46 and 40.
    font->baseline = (int)(font->display_scale * (float)font->baseline);
    font->line_height = (int)(font->display_scale * (float)(size + linePadding));
    font->size = (int)(font->display_scale * (float)size);
    CVI_RebuildDirectGlyphTable(font->glyphs);
    manager->ReleaseDatabase(database);
    return true;
}
