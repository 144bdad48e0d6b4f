// Text layout without GL: mark-up, line breaks, wrap widths, justification, alignment, kerning, UTF-8
// ideographs and the measured sizes, with glyph quads caught by a recorder instead of the batch.
#include <cmath>
#include <string>

#include "../FontTestSupport.h"
#include "cv/Core.h"

using cvtest::FontTest;
using cvtest::TestFont;

namespace
{
struct Recorded
{
    std::vector<cv_text_quad_t> quads;
    std::vector<std::vector<float>> colors;
};
// The draw hooks are plain function pointers with no context argument, so the recorder has to be a
// global.
Recorded s_recorded;

void RecordQuad(const cv_text_quad_t* quad)
{
    s_recorded.quads.push_back(*quad);
}

void RecordColor(const float rgb[3])
{
    s_recorded.colors.push_back({rgb[0], rgb[1], rgb[2]});
}

std::string Codes()
{
    std::string codes;
    for (const cv_text_quad_t& q : s_recorded.quads)
    {
        codes += (char)q.code;
    }
    return codes;
}

class TextLayoutTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The record outlives each test object, so quads and colours of the test before are
        // dropped here.
        s_recorded = Recorded();
        cv_text_draw_hooks_t hooks = {};
        hooks.AddQuad = RecordQuad;
        hooks.SetColor = RecordColor;
        CVI_SetTextDrawHooks(&hooks);
    }
    // Clears the quads but not the colours, which pile up over several draws until a test clears
    // them. Text goes through "%s", so a percent sign in it would be drawn and not read as a
    // format.
    float Draw(cv_font_t* font, const char* text, float x = 0.0f, float y = 0.0f)
    {
        s_recorded.quads.clear();
        return CV_Graphics_DrawText(font, &x, &y, "%s", text);
    }
    void Wrap(float width) { CV_Graphics_SetTextWrapWidth(&width); }
};
} // namespace

TEST_F(TextLayoutTest, MarkupTagsAndBars)
{
    TestFont test;
    // With markup on, "||" stands for one drawn bar and a tag with no closing bar swallows the
    // rest, so "a|unclosed b" leaves only "a". With markup off, bars are ordinary characters.
    struct Case
    {
        const char* text;
        bool markupDisabled;
        const char* drawn;
    } cases[] = {
        {"a||b", false, "a|b"},           {"a|b", true, "a|b"},         {"a||b", true, "a||b"},
        {"a|ff0000|b", false, "ab"},      {"a|unclosed b", false, "a"}, {"|img src='none'|ab", false, "ab"},
        {"|shader='NULL'|a", false, "a"},
    };
    for (const Case& c : cases)
    {
        CV_Graphics_SetTextMarkupDisabled(c.markupDisabled);
        Draw(&test.font, c.text);
        EXPECT_EQ(Codes(), c.drawn) << c.text;
    }
    CV_Graphics_SetTextMarkupDisabled(false);
    // Draw keeps colours, and the table above holds a colour tag, so the count of one below needs
    // an empty list.
    s_recorded.colors.clear();
    Draw(&test.font, "a|#00FF80|b");
    ASSERT_EQ(s_recorded.colors.size(), 1u);
    EXPECT_FLOAT_EQ(s_recorded.colors[0][0], 0.0f);
    EXPECT_FLOAT_EQ(s_recorded.colors[0][1], 1.0f);
    EXPECT_FLOAT_EQ(s_recorded.colors[0][2], 128.0f / 255.0f);
    // Tags take no width; "||" measures one bar.
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "a|ff0000|b"), 20.0f);
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "a||b"), 22.0f);
}

TEST_F(TextLayoutTest, WrapWidthsAndHardBreaks)
{
    TestFont test;
    Wrap(0.0f);
    // A width of 0 given through the public call is stored as the no-wrap value, unlike the 0
    // passed straight to CVI_BreakTextLines further down.
    EXPECT_EQ(CVI_GetTextState()->wrap_width, kCVTextNoWrap);
    std::string longText;
    for (int i = 0; i < 200; ++i)
    {
        longText += "aaaa ";
    }
    longText += "a";
    float w = 0.0f;
    float h = 0.0f;
    CV_Graphics_GetTextSize(&test.font, &w, &h, "%s", longText.c_str());
    EXPECT_EQ(h, 12.0f); // never breaks
    // Each word is four advances of 10 and a space of 5, so 200 of them and the last letter make
    // 9010.
    EXPECT_EQ(w, 200.0f * 45.0f + 10.0f);

    // A line breaks once its width, the space and the next word together reach the wrap width,
    // equality included. The expected width is that of the widest line without the space it broke
    // at: wrapped at 46, "aa aa" gives 45 and the second line only 20.
    struct Case
    {
        float wrap;
        const char* text;
        int lines;
        float width;
    } cases[] = {
        {35.0f, "aa aa aa", 3, 20.0f}, // 20 + 5 + 20 reaches 35
        {45.0f, "aa aa aa", 3, 20.0f}, // 20 + 5 + 20 = 45 reaches 45
        {46.0f, "aa aa aa", 2, 45.0f}, // 45 + 5 + 20 = 70 reaches 46
        {71.0f, "aa aa aa", 1, 70.0f},
        {64000.0f, "ab\n\n\ncd", 4, 20.0f}, // three newlines: two empty lines between
        {64000.0f, "ab\n", 1, 20.0f},
        {64000.0f, "\n", 1, 0.0f},
        {35.0f, "aaaaaaaa", 1, 80.0f}, // one long word stays whole
    };
    for (const Case& c : cases)
    {
        Wrap(c.wrap);
        CV_Graphics_GetTextSize(&test.font, &w, &h, "%s", c.text);
        EXPECT_EQ(h, 12.0f * (float)c.lines) << c.text << " wrap " << c.wrap;
        EXPECT_EQ(w, c.width) << c.text << " wrap " << c.wrap;
    }

    cv_text_line_t lines[8];
    ASSERT_EQ(CVI_BreakTextLines(&test.font, 64000, "ab\n\n\ncd", lines, 8), 4);
    EXPECT_EQ(lines[0].start, 0);
    // Ends are exclusive: the line is bytes 0 and 1, and the newlines at 2, 3 and 4 put "cd" at 5.
    EXPECT_EQ(lines[0].end, 2);
    EXPECT_EQ(lines[1].end - lines[1].start, 0);
    EXPECT_EQ(lines[2].end - lines[2].start, 0);
    EXPECT_EQ(lines[3].start, 5);
    EXPECT_EQ(lines[3].width, 20.0f);
    // A worker thread's wrap width of 0 puts every word on a line of its own.
    EXPECT_EQ(CVI_BreakTextLines(&test.font, 0, "ab cd ef", lines, 8), 3);
    EXPECT_EQ(CVI_BreakTextLines(&test.font, 64000, "ab cd ef", lines, 2), 1);
}

TEST_F(TextLayoutTest, LineCountIsCappedAt1024)
{
    TestFont test;
    std::string text;
    for (int i = 0; i < 1500; ++i)
    {
        text += "a\n";
    }
    // Uncapped, 1500 lines would measure 18000; the cap gives 12288.
    EXPECT_EQ(CV_Graphics_GetTextHeight(&test.font, "%s", text.c_str()), 12.0f * 1024.0f);
}

TEST_F(TextLayoutTest, FixedWidthJustifiesEveryLineButTheLast)
{
    TestFont test;
    Wrap(200.0f);
    CV_Graphics_SetTextFixedWidth(true);
    // Four words and three spaces take 175; the fifth would bring the line to 220, past 200. So 16
    // glyphs are spread over the first line and 4 make up the second.
    const char* text = "aaaa aaaa aaaa aaaa aaaa";
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "%s", text), 200.0f);
    Draw(&test.font, text);
    ASSERT_EQ(s_recorded.quads.size(), 20u);
    // The last glyph of the first line ends where the advance would reach 200 (image 8 of advance 10).
    EXPECT_NEAR(s_recorded.quads[15].x[1], 198.0f, 1e-3f);
    EXPECT_EQ(s_recorded.quads[16].x[0], 0.0f);
    EXPECT_EQ(s_recorded.quads[16].y[0] - s_recorded.quads[15].y[0], 12.0f);
    // A single line is not justified.
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "aa aa"), 45.0f);
}

TEST_F(TextLayoutTest, CenteredLinesAndBlock)
{
    TestFont test;
    int32_t center = CV_ALIGN_CENTER;
    CV_Graphics_SetTextAlign(&center);
    EXPECT_EQ(CV_Graphics_GetTextAlign(), CV_ALIGN_CENTER);
    Draw(&test.font, "aa\naaaa", 100.0f, 50.0f);
    ASSERT_EQ(s_recorded.quads.size(), 6u);
    EXPECT_EQ(s_recorded.quads[0].x[0], 90.0f);
    EXPECT_EQ(s_recorded.quads[2].x[0], 80.0f);
    // Block of 24 centred on y; one-byte bitmap text sits 2 pixels higher; glyph images 2 below the line top.
    EXPECT_EQ(s_recorded.quads[0].y[0], 50.0f - 12.0f - 2.0f + 2.0f);
    EXPECT_EQ(s_recorded.quads[2].y[0], s_recorded.quads[0].y[0] + 12.0f);

    // Right and horizontal centring are both set and right wins: the 20-wide line starts at 100 -
    // 20 = 80. Bottom puts the 12-high block above y.
    int32_t right = CV_ALIGN_RIGHT | CV_ALIGN_BOTTOM | CV_ALIGN_HCENTER;
    CV_Graphics_SetTextAlign(&right);
    Draw(&test.font, "aa", 100.0f, 50.0f);
    EXPECT_EQ(s_recorded.quads[0].x[0], 80.0f);
    EXPECT_EQ(s_recorded.quads[0].y[0], 50.0f - 12.0f - 2.0f + 2.0f);
}

TEST_F(TextLayoutTest, BitmapTextSitsTwoScaledPixelsAboveDistanceFieldText)
{
    TestFont test;
    const float scale = 1.0f;
    const float tall = 3.0f;
    CV_Graphics_SetTextTransform(&scale, &tall, nullptr);
    Draw(&test.font, "a", 0.0f, 100.0f);
    const float bitmapTop = s_recorded.quads[0].y[0];
    // Only the flag changes between the two draws, so the difference in height is the lift alone:
    // 2 pixels times the scale of 3, or 6.
    test.font.flags |= CV_FONT_FLAG_DISTANCE_FIELD;
    Draw(&test.font, "a", 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(s_recorded.quads[0].y[0] - bitmapTop, 2.0f * tall);
    // Under the vertical scale the glyph is three times as tall.
    EXPECT_FLOAT_EQ(s_recorded.quads[0].y[2] - s_recorded.quads[0].y[0], 24.0f);
}

TEST_F(TextLayoutTest, KerningSpacingAndScaleInMeasurement)
{
    TestFont test;
    // Kerning sits on the second glyph of a pair, indexed by the character before it, so "ab"
    // shrinks to 10 - 3 + 10 = 17 while "ba" stays 20.
    CVI_FindGlyph(test.font.glyphs, 'b')->kerning['a'] = -3;
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "ab"), 17.0f);
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "ba"), 20.0f);
    Draw(&test.font, "ab");
    EXPECT_EQ(s_recorded.quads[1].x[0], 7.0f);

    const float spacing = 1.0f;
    CV_Graphics_SetTextCharacterSpacing(&spacing);
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, "ba"), 21.0f); // no spacing after the last character
    const float zero = 0.0f;
    CV_Graphics_SetTextCharacterSpacing(&zero);

    const float two = 2.0f;
    const float lineSpacing = 4.0f;
    CV_Graphics_SetTextTransform(&two, &two, nullptr);
    CV_Graphics_SetTextLineSpacing(&lineSpacing);
    float w = 0.0f;
    float h = 0.0f;
    CV_Graphics_GetTextSize(&test.font, &w, &h, "ba\nb");
    EXPECT_EQ(w, 40.0f);
    // Two lines of 12 at scale 2 make 48 and the line spacing adds 8, so 56.
    EXPECT_EQ(h, 2.0f * (12.0f + 12.0f) + 2.0f * 4.0f);
    const float tiny = 0.0f;
    CV_Graphics_SetTextTransform(&tiny, nullptr, nullptr);
    // A scale of 0 is raised to a tiny positive value.
    EXPECT_EQ(CVI_GetTextState()->x_scale, 1e-6f);

    // w and h still hold 40 and 56 here, so the zeros show that a null font writes both outputs.
    CV_Graphics_GetTextSize(nullptr, &w, &h, "ab");
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    CV_Graphics_GetTextSize(&test.font, nullptr, nullptr, "ab");
    EXPECT_EQ(CV_Graphics_GetTextWidth(&test.font, ""), 0.0f);
}

TEST_F(TextLayoutTest, Utf8IdeographsWrapBetweenThemselvesButNotBeforeFullStops)
{
    TestFont test(true);
    for (uint32_t code : {0x4E00u, 0x4E8Cu, 0x4E09u, 0x56DBu, 0x3002u, 0xFF0Cu})
    {
        test.Add(code, 10, 8, 8);
    }
    // Three ideographs take 30 and a fourth glyph brings the line to 40, beyond 35. Whether it
    // moves down then depends on the character: another ideograph does, the closing punctuation
    // does not.
    Wrap(35.0f);
    // One two three four and a full stop: the fourth does not fit and starts the next line.
    EXPECT_EQ(
        CV_Graphics_GetTextHeight(&test.font, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE3\x80\x82"),
        24.0f);
    Draw(&test.font, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE3\x80\x82");
    ASSERT_EQ(s_recorded.quads.size(), 5u);
    EXPECT_EQ(s_recorded.quads[3].x[0], 0.0f);
    EXPECT_EQ(s_recorded.quads[4].x[0], 10.0f);
    // The full stop and the full-width comma stay at the end of a full line.
    EXPECT_EQ(CV_Graphics_GetTextHeight(&test.font, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE3\x80\x82"),
              12.0f);
    EXPECT_EQ(CV_Graphics_GetTextHeight(&test.font, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xEF\xBC\x8C"),
              12.0f);
    // UTF-8 text is not lifted by 2 pixels, and an unknown code point adds nothing.
    Wrap(64000.0f);
    Draw(&test.font,
         "a\xF0\x9F\x98\x80"
         "a",
         0.0f, 10.0f);
    ASSERT_EQ(s_recorded.quads.size(), 2u);
    EXPECT_EQ(s_recorded.quads[0].y[0], 12.0f);
    EXPECT_EQ(s_recorded.quads[1].x[0], 10.0f);
    // A sequence cut short by the end ends the text.
    uint32_t codes[8];
    EXPECT_EQ(CVI_ConvertUTF8ToUTF32("a\xE4\xB8", codes, 8), 1);
    EXPECT_EQ(CVI_ConvertUTF8ToUTF32("\xE4\xB8\x80", codes, 8), 1);
    EXPECT_EQ(codes[0], 0x4E00u);
}

TEST_F(TextLayoutTest, TagColoursAreReadSafely)
{
    // The 9s show below that the refused text leaves color[0] untouched.
    float color[4] = {9, 9, 9, 9};
    bool alpha = true;
    const char* shortText = "ff00";
    EXPECT_FALSE(CVI_ParseTagColor(shortText, shortText + 4, color, &alpha));
    EXPECT_EQ(color[0], 9.0f);
    const char* full = "#10203040";
    EXPECT_TRUE(CVI_ParseTagColor(full, full + 9, color, &alpha));
    EXPECT_TRUE(alpha);
    EXPECT_FLOAT_EQ(color[0], 16.0f / 255.0f);
    EXPECT_FLOAT_EQ(color[3], 64.0f / 255.0f);
    const char* odd = "zz20g0";
    // Each pair of digits is one channel: "zz" gives 0 and "20" gives 32. Six digits carry no
    // alpha, which must overwrite the true left by the eight-digit text.
    EXPECT_TRUE(CVI_ParseTagColor(odd, odd + 6, color, &alpha));
    EXPECT_FALSE(alpha);
    EXPECT_FLOAT_EQ(color[0], 0.0f); // other characters count as 0
    EXPECT_FLOAT_EQ(color[1], 32.0f / 255.0f);

    cv_text_tag_t tag;
    const char* text = "img src='' scale=2 angle=90 offset=3 color=ff8080";
    EXPECT_EQ(CVI_ParseTextTag(nullptr, text, text + strlen(text), &tag), nullptr);
    EXPECT_FLOAT_EQ(tag.scale, 2.0f);
    // Angles are written in degrees and stored in radians.
    EXPECT_FLOAT_EQ(tag.angle, (float)(M_PI / 2.0));
    EXPECT_EQ(tag.offset, 3);
    EXPECT_TRUE(tag.hasColor);
    EXPECT_FLOAT_EQ(tag.color[1], 128.0f / 255.0f);
}

namespace
{
std::string g_askedBitmap;
cv_bitmap_t* RecordBitmapName(const char* name)
{
    g_askedBitmap = name != nullptr ? name : "";
    return nullptr;
}
} // namespace

TEST_F(TextLayoutTest, ImageTagNamesItsFileWithoutTheQuotes)
{
    cv_api_t* api = CVI_GetApi();
    ASSERT_NE(api, nullptr);
    cv_graphics_api_t* saved = api->graphics;
    cv_graphics_api_t table = saved != nullptr ? *saved : cv_graphics_api_t{};
    table.GetBitmap = &RecordBitmapName;
    // table lives on the stack, so the saved pointer must go back before the test returns. The
    // loop uses EXPECT rather than ASSERT, so a failing case still reaches that line.
    api->graphics = &table;
    // A name may hold spaces, src may stand among other keys, and without a closing quote the name
    // runs to the end of the tag.
    const struct
    {
        const char* text;
        const char* name;
    } cases[] = {
        {"img src='ui/gfx/icon.png'", "ui/gfx/icon.png"},
        {"img scale=0.5 src='ui/gfx/monster counter.png' angle=0", "ui/gfx/monster counter.png"},
        {"img src='unclosed.png", "unclosed.png"},
    };
    for (const auto& c : cases)
    {
        // Stays "?" if the parser asks for no bitmap, which tells that apart from an empty name.
        g_askedBitmap = "?";
        cv_text_tag_t tag;
        CVI_ParseTextTag(nullptr, c.text, c.text + strlen(c.text), &tag);
        EXPECT_EQ(g_askedBitmap, c.name) << c.text;
    }
    api->graphics = saved;
}
