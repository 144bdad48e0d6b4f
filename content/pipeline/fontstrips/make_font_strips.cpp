// Draws the game's bitmap-font sources: for each font a strip of white glyphs side by side in one row (PNG)
// and the source description beside it (<font>.qfn.xml) that the engine cuts the strip with. Run once by
// content/pipeline/make_font_strips.sh; the game uses the committed files and never needs this program.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct FontSpec
{
    const char* out;  // the font's name under the data package, without ".qfn"
    const char* face; // TrueType file the glyphs are drawn from
    int pixels;       // pixel size
    int spacing;      // SPACING of the description
    bool mono;        // fixed advances, no automatic kerning
    int linePadding;  // LINE_PADDING_OFFSET
};

// One character as MakeFont measures it. Without ink, as for the space, width and span stay 0 and
// alpha stays empty, and only the advance counts.
struct Glyph
{
    int code;
    std::vector<unsigned char> alpha; // width x height of the strip
    int width = 0;
    int advance = 0;
    int span = 0;
};

const int kGap = 2; // empty columns between two glyphs of the strip

// Expects rows packed without padding, four bytes a pixel, from top to bottom. Returns false when
// the file cannot be opened or libpng reports an error.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, from any of the calls below. The
    // handles and the file are set before it and not changed afterwards, so they are still valid
    // for the clean-up here.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
    {
        png_write_row(png, rgba.data() + (size_t)y * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return true;
}

bool MakeFont(FT_Library library, const std::string& fontDir, const std::string& dataDir,
              const FontSpec& spec)
{
    FT_Face face;
    if (FT_New_Face(library, (fontDir + "/" + spec.face).c_str(), 0, &face) != 0)
    {
        fprintf(stderr, "cannot open %s\n", spec.face);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)spec.pixels);
    // FreeType gives these metrics in 1/64 pixel, hence the shift by 6. The descender is negative,
    // so subtracting it adds the part below the baseline: ascent 15 and descender -4 give 15 + 4 +
    // 2 = 21 rows, the 2 being one spare row above and one below.
    const int ascent = (int)(face->size->metrics.ascender >> 6);
    const int height = ascent - (int)(face->size->metrics.descender >> 6) + 2;
    std::vector<Glyph> glyphs;
    // Printable ASCII, 32 to 126. A character that fails to load is left out of the strip and the
    // description alike, so the two stay in step.
    for (int code = 32; code < 127; ++code)
    {
        if (FT_Load_Char(face, (FT_ULong)code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        {
            continue;
        }
        // The face has a single glyph slot that the next load overwrites, so everything needed
        // later is copied into glyph within this round.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.code = code;
        glyph.advance = (int)(slot->advance.x >> 6);
        // The glyph's ink columns, placed on the common baseline.
        int first = -1;
        int last = -1;
        // A column counts as soon as one of its pixels is not zero. Ink in columns 1 to 6 gives
        // first 1, last 6 and a width of 6; blank columns between them are kept.
        for (unsigned x = 0; x < bitmap.width; ++x)
        {
            for (unsigned y = 0; y < bitmap.rows; ++y)
            {
                if (bitmap.buffer[y * bitmap.pitch + x] != 0)
                {
                    first = first < 0 ? (int)x : first;
                    last = (int)x;
                    break;
                }
            }
        }
        if (first >= 0)
        {
            glyph.width = last - first + 1;
            glyph.alpha.assign((size_t)glyph.width * height, 0);
            for (unsigned y = 0; y < bitmap.rows; ++y)
            {
                // bitmap_top is the height of the bitmap's top row above the baseline. With ascent
                // 15 and bitmap_top 11, row 0 lands on 15 - 11 + 0 + 1 = 5. Rows that fall outside
                // the strip are dropped.
                const int row = ascent - slot->bitmap_top + (int)y + 1;
                if (row < 0 || row >= height)
                {
                    continue;
                }
                for (int x = 0; x < glyph.width; ++x)
                {
                    glyph.alpha[(size_t)row * glyph.width + x] = bitmap.buffer[y * bitmap.pitch + first + x];
                }
            }
            // Separate runs of ink columns: the engine needs them as the glyph's span.
            bool inRun = false;
            for (int x = 0; x < glyph.width; ++x)
            {
                bool ink = false;
                for (int y = 0; y < height && !ink; ++y)
                {
                    ink = glyph.alpha[(size_t)y * glyph.width + x] != 0;
                }
                // A run is counted at its first ink column: the pattern ink, ink, blank, ink gives
                // 2, as for a double quote drawn as two separate strokes.
                glyph.span += ink && !inRun ? 1 : 0;
                inRun = ink;
            }
        }
        // Glyphs without ink are kept too, because the description still has to carry their
        // advance.
        glyphs.push_back(glyph);
    }
    FT_Done_Face(face);

    // The strip starts with a gap and each inked glyph adds its width and another: widths 5 and 7
    // give 2 + 7 + 9 = 18. The drawing loop below must advance x0 by the same rule, or glyphs
    // would run past the row.
    int width = kGap;
    for (const Glyph& glyph : glyphs)
    {
        width += glyph.width > 0 ? glyph.width + kGap : 0;
    }
    std::vector<unsigned char> rgba((size_t)width * height * 4, 0);
    int x0 = kGap;
    for (const Glyph& glyph : glyphs)
    {
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < glyph.width; ++x)
            {
                unsigned char* pixel = &rgba[((size_t)y * width + x0 + x) * 4];
                // The colour is white even where alpha is 0; only alpha carries the shape. The gap
                // columns stay zero, which is what separates the glyphs.
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = glyph.alpha[(size_t)y * glyph.width + x];
            }
        }
        x0 += glyph.width > 0 ? glyph.width + kGap : 0;
    }

    const std::string base = dataDir + "/" + spec.out;
    // Keeps the part after the last slash, since the description names a PNG in its own folder.
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string stem = std::string(spec.out).substr(std::string(spec.out).rfind('/') + 1);
    if (!WritePng(base + ".png", width, height, rgba))
    {
        fprintf(stderr, "cannot write %s.png\n", base.c_str());
        return false;
    }
    FILE* xml = fopen((base + ".qfn.xml").c_str(), "wb");
    if (xml == nullptr)
    {
        return false;
    }
    fprintf(xml, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"settings\">\n");
    fprintf(xml, "\t\t<node id=\"VERSION\" value=\"2\" />\n");
    fprintf(xml, "\t\t<node id=\"INPUT\" bitmap=\"%s.png\" />\n", stem.c_str());
    fprintf(xml, "\t\t<node id=\"SPACING\" value=\"%d\" />\n", spec.spacing);
    fprintf(xml, "\t\t<node id=\"LINE_PADDING_OFFSET\" value=\"%d\" />\n", spec.linePadding);
    if (spec.mono)
    {
        fprintf(xml, "\t\t<node id=\"TAGS\" value=\"DISABLE_KERN_PAIRING\" />\n");
    }
    fprintf(xml, "\t</array>\n\t<array id=\"glyphs\">\n");
    for (const Glyph& glyph : glyphs)
    {
        // Kerned fonts keep an even gap of SPACING; fixed ones keep the face's advances.
        int extra = 0;
        // SPACING is written once in the settings, so it is taken off here. An inkless glyph with
        // advance 4 and SPACING 2 gets 2 extra; a fixed-width glyph with advance 8, width 5 and
        // SPACING 0 gets 3. A glyph wider than its advance would go negative and is held at 0.
        if (glyph.width == 0)
        {
            extra = glyph.advance - spec.spacing;
        }
        else if (spec.mono)
        {
            extra = glyph.advance - glyph.width - spec.spacing;
        }
        extra = extra < 0 ? 0 : extra;
        fprintf(xml, "\t\t<node id=\"%d\"", glyph.code);
        if (glyph.width == 0)
        {
            fprintf(xml, " span=\"0\"");
        }
        else if (glyph.span != 1)
        {
            fprintf(xml, " span=\"%d\"", glyph.span);
        }
        if (extra != 0)
        {
            fprintf(xml, " spacing=\"%d\"", extra);
        }
        fprintf(xml, " />\n");
    }
    fprintf(xml, "\t</array>\n</root>\n");
    fclose(xml);
    printf("%s: %dx%d, %zu glyphs\n", base.c_str(), width, height, glyphs.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <truetype folder> <data package folder>\n", argv[0]);
        return 2;
    }
    const FontSpec specs[] = {
        {"fonts/quillon_small", "DejaVuSans-Bold.ttf", 14, 2, false, 3},
        {"fonts/quillon_medium", "DejaVuSans-Bold.ttf", 20, 2, false, 4},
        {"fonts/quillon_large", "DejaVuSans-Bold.ttf", 28, 3, false, 5},
        {"core/console", "DejaVuSansMono.ttf", 13, 0, true, 3},
        {"editor/ui/fonts/small", "DejaVuSans.ttf", 12, 2, false, 3},
        {"editor/ui/fonts/medium", "DejaVuSans.ttf", 16, 2, false, 3},
    };
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
    {
        return 1;
    }
    bool ok = true;
    for (const FontSpec& spec : specs)
    {
        // MakeFont stands left of the && so that the remaining fonts are still made after one
        // fails; ok then stays false and the program returns 1.
        ok = MakeFont(library, argv[1], argv[2], spec) && ok;
    }
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
