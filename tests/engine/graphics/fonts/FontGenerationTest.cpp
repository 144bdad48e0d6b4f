// Font generation from a source description and a glyph strip (tests/data/fonts, made by make_fonts.py):
// cutting, spans, unused and missing blocks, input choice by scale, kerning, gradients and metrics.
#include <fstream>
#include <sstream>

#include "../FontTestSupport.h"

using cvtest::FontTest;

namespace
{
// Reads a file of the test data unchanged, in binary mode. A file that cannot be opened gives an
// empty vector, so the mistake shows up later, when the font is loaded.
std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/fonts/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The ids are character codes: A, double quote, L, T, B, dash and space. They are matched in this
// order with the pixel blocks of the strip from left to right. A span of 2 joins two blocks into
// one glyph, a span of 0 takes none, so the seven entries use 1 + 2 + 1 + 1 + 1 + 1 + 0 = 7
// blocks.
const char* kGlyphs = R"(
	<array id="glyphs">
		<node id="65" />
		<node id="34" span="2" />
		<node id="76" spacing="2" />
		<node id="84" />
		<node id="66" tags="DISABLE_AUTOKERN" />
		<node id="45" />
		<node id="32" span="0" spacing="3" />
	</array>)";

// Wraps the settings nodes and the glyph list into a full description. Both are inserted as they
// are and must be well-formed XML; an empty glyph list leaves the array out altogether.
std::string Description(const std::string& settings, const std::string& glyphs = kGlyphs)
{
    return "<?xml version=\"1.0\"?>\n<root>\n<array id=\"settings\">\n" + settings + "\n</array>\n" + glyphs +
           "\n</root>\n";
}

// Places the strips where the descriptions expect them; the tests then write a description and
// load the font beside it, which triggers the generation.
class FontGenerationTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        CV_File_CreateDirectory("user://gen");
        for (const char* image :
             {"strip.png", "strip_extra.png", "strip_short.png", "strip_gap.png", "strip2x.png"})
        {
            WriteFile(std::string("user://gen/") + image, Fixture(image));
        }
    }
};
} // namespace

// Follows one font through the whole chain: description and strip, generated glyphs, saved .qfn,
// and a second load from that file alone.
TEST_F(FontGenerationTest, StripBecomesAFontFileThatIsReadBack)
{
    // The source of a font is found under the font's own name with ".xml" added. There is no
    // strip.qfn yet, so the load has to generate it.
    WriteFile("user://gen/strip.qfn.xml", Fixture("strip.qfn.xml"));
    cv_font_t* font = CV_Graphics_LoadFont("user://gen/strip.qfn");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->size, 8) << AllLines(); // version 1: the tallest glyph
    EXPECT_EQ(font->line_height, 10);       // LINE_PADDING_OFFSET 2
    EXPECT_EQ(font->baseline, 7);           // 0.9 * 8 rounded
    EXPECT_EQ(CountLines("Attempting to generate font from source 'user://gen/strip.qfn.xml'"), 1);
    EXPECT_FALSE(ReadFile("user://gen/strip.qfn").empty());

    // The advances are written as 1 + the glyph's own spacing + its width: 'L' has 1 + 2 + 4 = 7,
    // and the space, which has no image, has 1 + 3 = 4. The y offset is the distance of the ink
    // from the line top, 4 for the dash.
    struct Expect
    {
        uint32_t code;
        int width, height, advance;
        float y;
    } expected[] = {
        {'A', 4, 8, 1 + 4, 0.0f},     {'"', 3, 3, 1 + 3, 0.0f}, // both strokes and the gap
        {'L', 4, 8, 1 + 2 + 4, 0.0f}, {'T', 5, 8, 1 + 5, 0.0f}, {'B', 3, 7, 1 + 3, 1.0f},
        {'-', 3, 1, 1 + 3, 4.0f},     {' ', 0, 0, 1 + 3, 0.0f},
    };
    for (const Expect& e : expected)
    {
        const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(font, e.code);
        ASSERT_NE(glyph, nullptr) << (char)e.code;
        EXPECT_EQ(glyph->image.width, e.width) << (char)e.code;
        EXPECT_EQ(glyph->image.height, e.height) << (char)e.code;
        EXPECT_EQ(glyph->advance, e.advance) << (char)e.code;
        EXPECT_EQ(glyph->y_offset, e.y) << (char)e.code;
    }
    // The gradient runs from the bottom colour at the line top to the top colour at the size.
    const cv_glyph_t* a = CV_Graphics_GetFontGlyph(font, 'A');
    EXPECT_EQ(a->image.pixels[0], 0);
    EXPECT_EQ(a->image.pixels[2], 255);
    EXPECT_EQ(a->image.pixels[3], 255);
    // First pixel of row 4: 4 rows of 4 pixels of 4 bytes. It lies halfway down the size of 8,
    // where 255 * 4 / 8 = 127.5 is cut to 127 in both red and blue.
    const uint8_t* middle = a->image.pixels + 4 * 4 * 4;
    EXPECT_EQ(middle[0], 127);
    EXPECT_EQ(middle[2], 127);
    // The pixel of alpha 4 became transparent.
    const cv_glyph_t* b = CV_Graphics_GetFontGlyph(font, 'B');
    // Top row of 'B', third pixel; the second one beside it keeps its full alpha.
    EXPECT_EQ(b->image.pixels[2 * 4 + 3], 0);
    EXPECT_EQ(b->image.pixels[1 * 4 + 3], 255);

    // Kerning: L then T moves together; pairs with the dash or space never; B is tagged off.
    const cv_glyph_t* t = CV_Graphics_GetFontGlyph(font, 'T');
    // The table belongs to the right-hand glyph and is indexed by the character before it, so this
    // is the shift of a 'T' that follows an 'L'.
    EXPECT_LT(t->kerning['L'], 0);
    EXPECT_GE(t->kerning['L'], -(4 - 1)); // never below the smaller width minus 1
    EXPECT_EQ(CV_Graphics_GetFontGlyph(font, '-')->kerning['L'], 0);
    EXPECT_EQ(t->kerning['-'], 0);
    EXPECT_EQ(t->kerning[' '], 0);
    // The tag on 'B' works in both directions, with 'B' as the right-hand glyph here and as the
    // left-hand one in the next line.
    EXPECT_EQ(b->kerning['L'], 0);
    EXPECT_EQ(t->kerning['B'], 0);

    // Kept as a plain number, because the release below frees the table it is read from.
    const int kernLT = t->kerning['L'];
    // The written file alone gives the same font.
    CV_Graphics_ReleaseFont(font);
    // With the description gone and the loaded data released, the second load has nothing but the
    // saved .qfn to work from. The message count at the end is still the 1 of the first load;
    // another generation would make it 2.
    ASSERT_TRUE(CV_File_DeleteFile("user://gen/strip.qfn.xml"));
    DataManager::GetEngineInstance()->ReleaseAll();
    cv_font_t* again = CV_Graphics_LoadFont("user://gen/strip.qfn");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size, 8);
    EXPECT_EQ(CV_Graphics_GetFontGlyph(again, 'T')->kerning['L'], kernLT);
    EXPECT_EQ(CV_Graphics_GetFontGlyph(again, '"')->image.width, 3);
    EXPECT_EQ(CountLines("Attempting to generate"), 1);
}

// Surplus blocks in a strip are reported and the font is still made; missing blocks make the
// generation fail and leave a font of size 0. The table after that goes through the other
// failures, each with its own message.
TEST_F(FontGenerationTest, BlocksBeyondAndShortOfTheGlyphList)
{
    WriteFile("user://gen/extra.qfn.xml",
              Bytes(Description(R"(<node id="INPUT" bitmap="strip_extra.png" />)")));
    cv_font_t* extra = CV_Graphics_LoadFont("user://gen/extra.qfn");
    ASSERT_NE(extra, nullptr);
    EXPECT_GT(extra->size, 0);
    EXPECT_EQ(CountLines("has 2 unused pixel blocks"), 1);

    WriteFile("user://gen/short.qfn.xml",
              Bytes(Description(R"(<node id="INPUT" bitmap="strip_short.png" />)")));
    cv_font_t* shortFont = CV_Graphics_LoadFont("user://gen/short.qfn");
    ASSERT_NE(shortFont, nullptr);
    EXPECT_EQ(shortFont->size, 0);
    EXPECT_EQ(CountLines("contains 5 glyphs LESS than the XML definition file!"), 1);
    EXPECT_EQ(CountLines("Failed: bad or unfound font file 'user://gen/short.qfn'"), 1);

    struct Case
    {
        const char* name;
        std::string description;
        const char* message;
    } cases[] = {
        {"noarrays", "<?xml version=\"1.0\"?>\n<root></root>", "doesn't contain any arrays"},
        {"nosettings", "<?xml version=\"1.0\"?>\n<root><array id=\"glyphs\"><node id=\"65\"/></array></root>",
         "Array 'settings' is missing"},
        {"version", Description(R"(<node id="VERSION" value="0" />)"), "is of invalid version"},
        {"noimage", Description(R"(<node id="INPUT" bitmap="none.png" />)"), "Unable to open image file"},
        {"noglyphs", Description(R"(<node id="INPUT" bitmap="strip.png" />)", ""),
         "Array 'glyphs' is missing"},
        {"gap", Description(R"(<node id="INPUT" bitmap="strip_gap.png" />)"),
         "Sanity check failed for glyph (3/7)"},
        {"ttf", Description(R"(<node id="INPUT" ttf="x.ttf" />)"),
         "CVI_CreateFontGlyphBitmapsFromTTF not available"},
        {"distance",
         Description(R"(<node id="INPUT" ttf="x.ttf" /><node id="DISTANCE_FIELD" size_px="0" spread="4" />)"),
         "Distance field support requires font database version 2"},
    };
    // The file name comes from the case name, so no case finds a font or a .qfn of another one.
    for (const Case& c : cases)
    {
        std::string path = std::string("user://gen/") + c.name + ".qfn";
        WriteFile(path + ".xml", Bytes(c.description));
        // Moves the start of the counted console lines to the present end, so that CountLines sees
        // the messages of this case alone.
        firstLine = CVI_GetConsole()->history.Count();
        cv_font_t* font = CV_Graphics_LoadFont(path.c_str());
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_EQ(font->size, 0) << c.name;
        EXPECT_EQ(CountLines(c.message), 1) << c.name << "\n" << AllLines();
    }
}

// Numbers of a description far beyond any font are held at their bounds: the font is still made from the
// strip (conversions of such numbers were undefined, and a huge safe zone took hours of kerning), and an
// input scale that is not a number is refused with a message.
TEST_F(FontGenerationTest, NumbersBeyondAnyFontStillGiveAFontOrAClearFailure)
{
    // A valid input that by itself gives a font. The cases add extreme settings to it, so a
    // failure can be traced to the added number.
    const std::string input = R"(<node id="INPUT" bitmap="strip.png" />)";
    struct Case
    {
        const char* name;
        std::string settings;
        // True where the font must come out despite the number, false where the load must end in a
        // font of size 0 with the message checked below.
        bool generated;
    } cases[] = {
        {"version", input + R"(<node id="VERSION" value="1e20" />)", true},
        {"spacing", input + R"(<node id="SPACING" value="-3e9" />)", true},
        {"safezone", input + R"(<node id="Y_SAFEZONE" value="1e9" />)", true},
        {"padding", input + R"(<node id="LINE_PADDING_OFFSET" value="1e30" />)", true},
        {"height",
         input + R"(<node id="VERSION" value="2" /><node id="FONT_HEIGHT_MULTIPLIER" value="1e30" />)", true},
        {"offset", input + R"(<node id="VERSION" value="2" /><node id="Y_OFFSET" value="-1e30" />)", true},
        {"inputscale",
         R"(<node id="INPUT@nan" bitmap="strip.png" />)" + input + R"(<node id="OUTPUT" scale="2" />)",
         false},
    };
    for (const Case& c : cases)
    {
        const std::string path = std::string("user://gen/") + c.name + ".qfn";
        WriteFile(path + ".xml", Bytes(Description(c.settings)));
        firstLine = CVI_GetConsole()->history.Count();
        cv_font_t* font = CV_Graphics_LoadFont(path.c_str());
        ASSERT_NE(font, nullptr) << c.name;
        if (c.generated)
        {
            ASSERT_NE(CV_Graphics_GetFontGlyph(font, 'A'), nullptr) << c.name << "\n" << AllLines();
            // The settings may change the metrics but not the cutting: 'A' is still 4 pixels wide,
            // as in the strip.
            EXPECT_EQ(CV_Graphics_GetFontGlyph(font, 'A')->image.width, 4) << c.name;
        }
        else
        {
            EXPECT_EQ(font->size, 0) << c.name;
            EXPECT_EQ(
                CountLines("Font input 'INPUT@nan' has a scale the output scale 2 cannot be made from."), 1)
                << AllLines();
        }
    }
}

// The input's scale is read from its id, and the bitmap is then resized by output scale / input
// scale.
TEST_F(FontGenerationTest, InputIsChosenByTheOutputScale)
{
    const std::string inputs =
        R"(<node id="INPUT" bitmap="strip.png" /><node id="INPUT@2x" bitmap="strip2x.png" />)";
    WriteFile("user://gen/two.qfn.xml", Bytes(Description(inputs + R"(<node id="OUTPUT" scale="2" />)")));
    cv_font_t* two = CV_Graphics_LoadFont("user://gen/two.qfn");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(CountLines("Adjusted scale with INPUT@2x is 1."), 1);
    // Twice the width of 4 and the size of 8 that the plain strip gives.
    EXPECT_EQ(CV_Graphics_GetFontGlyph(two, 'A')->image.width, 8); // the 2x strip as it is
    EXPECT_EQ(two->size, 16);

    // The output scale may be a fraction. 3/2 lies 0.5 away from both inputs and the 2x strip is
    // taken, so the image is shrunk by 1.5 / 2 = 0.75 instead of being enlarged.
    WriteFile("user://gen/half.qfn.xml", Bytes(Description(inputs + R"(<node id="OUTPUT" scale="3/2" />)")));
    cv_font_t* half = CV_Graphics_LoadFont("user://gen/half.qfn");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(CountLines("Selecting bitmap input 'INPUT@2x' for scale 1.50x (closest match)."), 1);
    EXPECT_EQ(CountLines("Adjusted scale with INPUT@2x is 0.75."), 1);

    // An id without a suffix counts as 1, the x may stand before or after the number in either
    // case, and fractions are allowed. The suffix is ignored when the id does not begin with
    // INPUT, as "OTHER@2x" shows.
    struct Scale
    {
        const char* id;
        float scale;
    } scales[] = {
        {"INPUT", 1.0f}, {"INPUT@2x", 2.0f}, {"INPUT@1/2", 0.5f}, {"INPUT@X3", 3.0f}, {"OTHER@2x", 1.0f}};
    for (const Scale& s : scales)
    {
        EXPECT_FLOAT_EQ(CVI_ParseFontInputScale(s.id), s.scale) << s.id;
    }
}

TEST_F(FontGenerationTest, KernDistanceAndColours)
{
    cvtest::TestFont test;
    // Two 3x3 glyphs: ink only in the left column of the left glyph and the right column of the right one.
    cv_glyph_t* left = test.Add(200, 3, 3, 3, 0.0f);
    cv_glyph_t* right = test.Add(201, 3, 3, 3, 0.0f);
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            // Writes the alpha byte only, which is what decides whether a pixel counts as ink.
            left->image.pixels[(y * 3 + x) * 4 + 3] = x == 0 ? 255 : 0;
            right->image.pixels[(y * 3 + x) * 4 + 3] = x == 2 ? 255 : 0;
        }
    }
    // The negative result is the number of pixels the right glyph can move left. The free space is
    // 2 + 2 = 4, but the smaller width minus 1 allows no more than 2. In the swapped order the ink
    // columns meet, so nothing can move.
    EXPECT_EQ(CVI_MeasureKernDistance(left, right, 1, 0.75f), -2); // gaps 2 + 2, capped by k = 2
    EXPECT_EQ(CVI_MeasureKernDistance(right, left, 1, 0.75f), 0);
    // Ink below the threshold does not count.
    for (int y = 0; y < 3; ++y)
    {
        // 100 / 255 is about 0.39, under the threshold of 0.75, so the left glyph now counts as
        // having no ink. Both orders then reach the cap of 2.
        left->image.pixels[(y * 3 + 0) * 4 + 3] = 100;
    }
    EXPECT_EQ(CVI_MeasureKernDistance(left, right, 1, 0.75f), -2);
    EXPECT_EQ(CVI_MeasureKernDistance(right, left, 1, 0.75f), -2);
    // A glyph without an image gives no distance at all, unlike one whose pixels are merely too
    // faint.
    cv_glyph_t* empty = test.Add(202, 3, 0, 0);
    EXPECT_EQ(CVI_MeasureKernDistance(left, empty, 1, 0.75f), 0);

    // Starts at a value that none of the strings produce, so an untouched component can be told
    // from a written one. A string of the wrong length is refused and leaves the colour as it was.
    float color[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_FALSE(ColorFromHexString(color, "ff00"));
    EXPECT_EQ(color[0], 0.5f);
    // The leading '#' is optional and the digits may be in either case. The last pair, 80, would
    // give an alpha of about 0.5, but 1 is stored.
    EXPECT_TRUE(ColorFromHexString(color, "#FF000080"));
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[3], 1.0f); // the alpha is always replaced
    EXPECT_TRUE(ColorFromHexString(color, "00ff00"));
    EXPECT_EQ(color[1], 1.0f);
}
