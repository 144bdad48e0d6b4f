// .qfn files and the font table: round trips, damaged and absurd files, legacy versions, reference counts,
// placeholders, the non-breaking space and the lower-case fill.
#include <thread>

#include "../FontTestSupport.h"

using cvtest::FontTest;
using cvtest::QfnBuilder;

namespace
{
// The glyph 'A' of SmallFont takes its kerning from this table. It is refilled with the same
// values on each call, so the kerning numbers expected further down can be worked out from the
// formula there.
int8_t s_kerning[256];

// Two glyphs with images ('A' with kerning, 'B' without) and a space.
QfnBuilder SmallFont()
{
    // The entries cycle through -3..3: entry 0 is -3, entry 10 is 10 % 7 - 3 = 0, entry 65 ('A')
    // is -1 and entry 97 ('a') is 3. The last two differ, so the lower-case test can tell that
    // loading made them equal.
    for (int i = 0; i < 256; ++i)
    {
        s_kerning[i] = (int8_t)(i % 7 - 3);
    }
    QfnBuilder b;
    // Baseline 9, size 12, line height 14, then the number of glyph records, which has to match
    // the Glyph7 calls below.
    b.Header7("LATIN-1", 9, 12, 14, 3);
    // After the code come y offset, x offset, advance, kerning, image width and height, and the
    // pixel value. Its lowest byte is red, so 0x80402010 reads back as red 0x10 and alpha 0x80.
    b.Glyph7('A', 1.5f, -1, 9, s_kerning, 3, 2, 0x80402010u);
    b.Glyph7('B', 2.0f, 0, 8, nullptr, 2, 2, 0xff000000u);
    b.Glyph7(' ', 0.0f, 0, 4, nullptr, 0, 0, 0);
    return b;
}
} // namespace

// Loads a built file, saves it and loads the copy under a second name, since loading the first
// name again would return the font already in the table. The two are then compared glyph by glyph.
TEST_F(FontTest, SavedFontReadsBackWithTheSameGlyphsAndHeader)
{
    WriteFile("user://small.qfn", SmallFont().bytes);
    cv_font_t* font = CV_Graphics_LoadFont("user://small.qfn");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 12);
    EXPECT_EQ(font->baseline, 9);
    EXPECT_EQ(font->line_height, 14);
    EXPECT_EQ(font->utf8, 0);
    ASSERT_TRUE(CV_Graphics_SaveFont(font, "user://copy.qfn"));

    cv_font_t* copy = CV_Graphics_LoadFont("user://copy.qfn");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size, 12);
    EXPECT_EQ(copy->line_height, 14);
    // 65, 66 and 32 are stored in the file; 160, 97 and 98 are filled in by the loader from the
    // space, 'A' and 'B'. The filled-in glyphs have to survive the round trip as well.
    for (uint32_t code : {65u, 66u, 32u, 160u, 97u, 98u})
    {
        const cv_glyph_t* a = CV_Graphics_GetFontGlyph(font, code);
        const cv_glyph_t* b = CV_Graphics_GetFontGlyph(copy, code);
        ASSERT_NE(a, nullptr) << code;
        ASSERT_NE(b, nullptr) << code;
        EXPECT_EQ(a->y_offset, b->y_offset);
        EXPECT_EQ(a->x_offset, b->x_offset);
        EXPECT_EQ(a->advance, b->advance);
        EXPECT_EQ(a->image.width, b->image.width);
        EXPECT_EQ(a->image.height, b->image.height);
        ASSERT_NE(b->kerning, nullptr);
        EXPECT_EQ(memcmp(a->kerning, b->kerning, 256), 0) << code;
        // The space has no image, so its pixels may be null and must not reach memcmp.
        if (a->image.pixels != nullptr)
        {
            EXPECT_EQ(memcmp(a->image.pixels, b->image.pixels, (size_t)a->image.width * a->image.height * 4),
                      0);
        }
    }
    const cv_glyph_t* glyph = CV_Graphics_GetFontGlyph(copy, 'A');
    EXPECT_EQ(glyph->y_offset, 1.5f);
    EXPECT_EQ(glyph->x_offset, -1);
    EXPECT_EQ(glyph->kerning[10], 0);
    EXPECT_EQ(glyph->image.pixels[0], 0x10); // red first
    EXPECT_EQ(glyph->image.pixels[3], 0x80);
    // 'B' had no kerning table: read back zeroed, written with the kerning byte set.
    const cv_glyph_t* b = CV_Graphics_GetFontGlyph(copy, 'B');
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(b->kerning[i], 0);
    }
    std::vector<uint8_t> written = ReadFile("user://copy.qfn");
    // Stops the test before the reads at offsets 0 and 12 could run past a short file. Both
    // strings end at the zero byte stored in the file: the signature takes 11 bytes plus its zero,
    // which puts the encoding name at 12.
    ASSERT_GT(written.size(), 40u);
    EXPECT_EQ(std::string((const char*)written.data()), "TSN_Font_v7");
    EXPECT_EQ(std::string((const char*)written.data() + 12), "LATIN-1");
}

// A font that cannot be read is still returned as a non-null entry of size 0, without glyphs and
// measuring 0 wide. A caller therefore recognises the failure by the size, not by the pointer.
TEST_F(FontTest, DamagedFilesLeaveAFontOfSizeZero)
{
    const std::vector<uint8_t> good = SmallFont().bytes;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall in different parts of the file: 0 is an empty file, 5 ends inside the
    // signature, 11 keeps the version digit but loses the zero after it, 20 ends right after the
    // encoding name (12 + 8), and the last one lacks a single byte.
    for (size_t cut : {0ul, 5ul, 11ul, 20ul, 30ul, 44ul, 50ul, good.size() - 1})
    {
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + (long)cut)});
    }
    std::vector<uint8_t> badSignature = good;
    // Byte 10 is the version digit, the last character of "TSN_Font_v7".
    badSignature[10] = 'x';
    cases.push_back({"version not a number", badSignature});
    std::vector<uint8_t> later = good;
    later[10] = '9';
    cases.push_back({"unknown version", later});
    QfnBuilder absurdCount;
    absurdCount.Header7("UTF-8", 1, 10, 10, 0x7fffffff);
    cases.push_back({"absurd glyph count", absurdCount.bytes});
    QfnBuilder negativeCount;
    negativeCount.Header7("UTF-8", 1, 10, 10, -5);
    cases.push_back({"negative glyph count", negativeCount.bytes});
    QfnBuilder absurdImage;
    absurdImage.Header7("UTF-8", 1, 10, 10, 1);
    absurdImage.Glyph7('x', 0, 0, 1, nullptr, 0, 0, 0);
    // A glyph without an image ends in its width and height, two bytes each. They are cut off and
    // replaced by 32767 x 32767, which at 4 bytes a pixel claims 4294705156 bytes, more than a
    // signed 32-bit size can hold.
    absurdImage.bytes.resize(absurdImage.bytes.size() - 4);
    absurdImage.I16(32767);
    absurdImage.I16(32767);
    cases.push_back({"image larger than the file", absurdImage.bytes});
    QfnBuilder longName;
    longName.Text("TSN_Font_v7");
    // Exactly 200 letters are copied, without the string's closing zero, so the name runs to the
    // end of the file.
    longName.Raw(std::string(200, 'E').c_str(), 200);
    cases.push_back({"endless encoding name", longName.bytes});

    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::string path = "user://bad" + std::to_string(i) + ".qfn";
        WriteFile(path, cases[i].bytes);
        cv_font_t* font = CV_Graphics_LoadFont(path.c_str());
        ASSERT_NE(font, nullptr) << cases[i].what;
        EXPECT_EQ(font->size, 0) << cases[i].what;
        EXPECT_EQ(CV_Graphics_GetFontGlyph(font, 'A'), nullptr) << cases[i].what;
        EXPECT_EQ(CV_Graphics_GetTextWidth(font, "AB"), 0.0f) << cases[i].what;
        // Gives the table slot back before the next case loads its own path.
        CV_Graphics_ReleaseFont(font);
    }
    // These are lower bounds: several kinds of damage share the header message, while the load
    // failure has to be reported at least once per case.
    EXPECT_GE(CountLines("has invalid header"), 2);
    EXPECT_GE(CountLines("failed to load font"), (int)cases.size());
}

// The first ten bytes are overwritten and the digit '7' at index 10 stays, so the file is still
// read as version 7.
TEST_F(FontTest, OnlyTheEleventhByteOfTheSignatureCounts)
{
    std::vector<uint8_t> bytes = SmallFont().bytes;
    memcpy(bytes.data(), "XXXXXXXXXX", 10);
    WriteFile("user://odd.qfn", bytes);
    cv_font_t* font = CV_Graphics_LoadFont("user://odd.qfn");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 12);
    EXPECT_NE(CV_Graphics_GetFontGlyph(font, 'A'), nullptr);
}

TEST_F(FontTest, LegacyVersionsReadTheirOwnLayouts)
{
    // Version 2: y offset, x offset, advance, sides, blue-first pixels; advance becomes width + 1.
    // Version 4: adds the kerning table and a second advance after the sides.
    for (int version : {2, 4, 5})
    {
        // The file is put together by hand: signature with version digit and zero, encoding name,
        // three numbers of which the second is the size, a block of 256 bytes, then 256 glyph
        // records.
        QfnBuilder b;
        b.Raw("TSN_Font_v", 10);
        b.U8((uint8_t)('0' + version));
        b.U8(0);
        b.Text("LATIN-1");
        b.I32(8);
        b.I32(10);
        b.I32(11);
        b.Raw(std::string(256, '\0').data(), 256);
        // The records carry no character code; their position is the code. A record must therefore
        // be written for all 256 codes, even though 'Q' alone has an image.
        for (int code = 0; code < 256; ++code)
        {
            const bool drawn = code == 'Q';
            b.I16(3);
            b.I16(1);
            // The advance of 6 that follows never shows up in the result: version 2 replaces it by
            // width + 1, and the later versions tested here take the 7 written after the sides.
            b.I16(6);
            if (version >= 4)
            {
                std::vector<int8_t> kerning(256, 0);
                kerning['Q'] = drawn ? -2 : 0;
                b.Raw(kerning.data(), 256);
            }
            b.I16(drawn ? 2 : 0);
            b.I16(drawn ? 1 : 0);
            if (version >= 3)
            {
                b.I16(7);
            }
            if (drawn)
            {
                // One row of two pixels. Read blue first, the bytes 1, 2, 3, 4 give red 3 and blue
                // 1; read red first they give red 1 and blue 3.
                const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
                b.Raw(pixels, 8);
            }
        }
        std::string path = "user://legacy" + std::to_string(version) + ".qfn";
        WriteFile(path, b.bytes);
        cv_font_t* font = CV_Graphics_LoadFont(path.c_str());
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->size, 10) << version;
        const cv_glyph_t* q = CV_Graphics_GetFontGlyph(font, 'Q');
        ASSERT_NE(q, nullptr);
        // In version 2 'Q' is 2 wide and gets 2 + 1 = 3, while 'z' has no image and gets 0 + 1 =
        // 1.
        EXPECT_EQ(q->advance, version == 2 ? 3 : 7) << version;
        EXPECT_EQ(CV_Graphics_GetFontGlyph(font, 'z')->advance, version == 2 ? 1 : 7) << version;
        EXPECT_EQ(q->y_offset, 3.0f);
        EXPECT_EQ(q->kerning['Q'], version >= 4 ? -2 : 0);
        // Versions up to 4 store blue first; memory is red first.
        EXPECT_EQ(q->image.pixels[0], version <= 4 ? 3 : 1) << version;
        EXPECT_EQ(q->image.pixels[2], version <= 4 ? 1 : 3) << version;
    }
}

// GetFont takes one reference per font however often it is called, LoadFont takes one per call,
// and the "!NONE" placeholder stays at 1 whatever is called.
TEST_F(FontTest, GetCountsOnceLoadCountsEveryCallPlaceholdersNever)
{
    WriteFile("user://small.qfn", SmallFont().bytes);
    cv_font_t* got = CV_Graphics_GetFont("user://small.qfn");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(CV_Graphics_GetFont("user://small.qfn"), got);
    EXPECT_EQ(got->reference_count, 1);
    EXPECT_EQ(CV_Graphics_LoadFont("user://small.qfn"), got);
    EXPECT_EQ(got->reference_count, 2);

    // No such file was written, yet the entry is counted like any other: LoadFont makes it 1 and
    // the first GetFont adds its single reference, giving 2.
    cv_font_t* loaded = CV_Graphics_LoadFont("user://other.qfn");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CV_Graphics_GetFont("user://other.qfn"), loaded);
    EXPECT_EQ(loaded->reference_count, 2);

    cv_font_t* none = CV_Graphics_LoadFont("!NONE");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(CV_Graphics_LoadFont("!NONE"), none);
    EXPECT_EQ(CV_Graphics_GetFont("!NONE"), none);
    EXPECT_EQ(none->reference_count, 1);
    EXPECT_EQ(none->size, 0);
    EXPECT_EQ(CVI_GetGlyphCount(none->glyphs), 256);
    CV_Graphics_ReleaseFont(none);
    // The name can still be read after the release because the pointer leads to a slot of the font
    // table, which outlives the font. A null name marks the slot as free.
    EXPECT_EQ(none->name, nullptr);

    // The GetFont count reaching zero is reported, and the font is freed all the same.
    CV_Graphics_ReleaseFont(got);
    // Drops the count from 1 to 0. The remaining reference was the one held by GetFont, which
    // callers are not expected to release, hence the message.
    CV_Graphics_ReleaseFont(got);
    EXPECT_EQ(CountLines("has been released too many times"), 1);
    EXPECT_EQ(got->name, nullptr);
    // A freed slot is taken again first.
    cv_font_t* again = CV_Graphics_LoadFont("user://small.qfn");
    EXPECT_EQ(again, got);
    EXPECT_EQ(again->reference_count, 1);
}

// None of these files exist. Fonts that failed to load take up slots too, and a full table is the
// case where LoadFont returns null instead of a font of size 0.
TEST_F(FontTest, TheTableHoldsThirtyTwoFonts)
{
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        std::string name = "user://f" + std::to_string(i) + ".qfn";
        ASSERT_NE(CV_Graphics_LoadFont(name.c_str()), nullptr) << i;
    }
    EXPECT_EQ(CV_Graphics_LoadFont("user://one-more.qfn"), nullptr);
    EXPECT_EQ(CountLines("Out of free fonts."), 1);
    CV_Graphics_ReleaseFont(CVI_GetFontSlot(5));
    EXPECT_EQ(CV_Graphics_LoadFont("user://one-more.qfn"), CVI_GetFontSlot(5));
}

TEST_F(FontTest, NonBreakingSpaceAndLowerCaseAreFilledIn)
{
    WriteFile("user://small.qfn", SmallFont().bytes);
    cv_font_t* font = CV_Graphics_LoadFont("user://small.qfn");
    ASSERT_NE(font, nullptr);
    const cv_glyph_t* nbsp = CV_Graphics_GetFontGlyph(font, 160);
    ASSERT_NE(nbsp, nullptr);
    EXPECT_EQ(nbsp->advance, 4);
    const cv_glyph_t* upper = CV_Graphics_GetFontGlyph(font, 'A');
    const cv_glyph_t* lower = CV_Graphics_GetFontGlyph(font, 'a');
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->advance, upper->advance);
    EXPECT_EQ(lower->image.pixels, upper->image.pixels); // shared, freed once
    EXPECT_EQ(lower->image.uv_left, upper->image.uv_left);
    // Unlike the pixels, the kerning table is a separate one for each of the two glyphs.
    EXPECT_NE(lower->kerning, upper->kerning);
    // Kerning after 'a' equals kerning after 'A' in every table.
    EXPECT_EQ(upper->kerning['a'], upper->kerning['A']);
    EXPECT_EQ(lower->kerning['a'], lower->kerning['A']);
    // The file has no 'C' to make a 'c' from, so the glyph stays missing.
    EXPECT_EQ(CV_Graphics_GetFontGlyph(font, 'c'), nullptr);
    // The atlas holds the two images once each.
    EXPECT_GT(font->atlas.width, 0);
    // Packing the atlas anew has to update both glyphs that share an image, or the lower-case one
    // would keep its old place in the texture.
    ASSERT_TRUE(CVI_RecreateFontAtlas(font));
    EXPECT_EQ(lower->image.uv_left, upper->image.uv_left);
    // A colour tag between bars needs no glyphs, whereas "||" stands for a bar to be drawn and
    // needs one. An unclosed tag hides the rest of the text, so its letters are not looked up.
    EXPECT_TRUE(CV_Graphics_FontHasGlyphsForText(font, "AaB b|ff0000|A"));
    EXPECT_FALSE(CV_Graphics_FontHasGlyphsForText(font, "A||")); // the font has no '|'

    EXPECT_FALSE(CV_Graphics_FontHasGlyphsForText(font, "Abc"));
    EXPECT_TRUE(CV_Graphics_FontHasGlyphsForText(font, "A|unclosed c"));
    // Without a font no text can be drawn, but a null text asks for no glyphs and passes.
    EXPECT_FALSE(CV_Graphics_FontHasGlyphsForText(nullptr, "A"));
    EXPECT_TRUE(CV_Graphics_FontHasGlyphsForText(font, nullptr));
}

TEST_F(FontTest, ReleasingANullFontIsReported)
{
    CV_Graphics_ReleaseFont(nullptr);
    EXPECT_EQ(CountLines("CV_Graphics_ReleaseFont: font is null."), 1);
    cv_font_t* font = CV_Graphics_LoadFont("user://missing.qfn");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 0);
    EXPECT_EQ(CountLines("failed to load font 'user://missing.qfn'"), 1);
}

TEST_F(FontTest, ManifestHeightScalesTheFontForDisplay)
{
    WriteFile("user://small.qfn", SmallFont().bytes);
    // The height of 24 against the file's size of 12 gives a display scale of 2, which turns line
    // height 14 into 28 and baseline 9 into 18.
    const std::string manifest = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"images\">\n"
                                 "<node id=\"user://small.qfn\" h=\"24\"/>\n</array>\n</root>\n";
    WriteFile("user://manifest-fonts.xml", std::vector<uint8_t>(manifest.begin(), manifest.end()));
    CVI_AddManifest("user://manifest-fonts.xml");
    cv_font_t* font = CV_Graphics_LoadFont("user://small.qfn");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->display_scale, 2.0f);
    EXPECT_EQ(font->size, 24);
    EXPECT_EQ(font->line_height, 28);
    EXPECT_EQ(font->baseline, 18);
    // Glyph geometry stays in file pixels and is scaled when measured.
    EXPECT_EQ(CV_Graphics_GetFontGlyph(font, 'A')->advance, 9);
    // 'A' kerns by its entry 0 (-3) at the line start.
    EXPECT_EQ(CV_Graphics_GetTextWidth(font, "AB"), 2.0f * (9.0f - 3.0f + 8.0f));
    EXPECT_EQ(CV_Graphics_GetTextHeight(font, "A\nB"), 28.0f + 28.0f);
}

// A font loaded off the main thread has its atlas laid out at once, but the texture waits in a
// queue until the renderer jobs run.
TEST_F(FontTest, AnotherThreadQueuesTheAtlasForTheFrame)
{
    WriteFile("user://small.qfn", SmallFont().bytes);
    cv_font_t* font = nullptr;
    cv_text_state_t foreign = {};
    std::thread worker(
        [&]
        {
            font = CV_Graphics_LoadFont("user://small.qfn");
            // Copied by value inside the worker, because the text state belongs to that thread and
            // the checks run after it has ended.
            foreign = *CVI_GetTextState();
        });
    worker.join();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->atlas.width, 0);
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 1);
    // A thread of its own starts with wrap width 0 and unit scales.
    EXPECT_EQ(foreign.wrap_width, 0.0f);
    EXPECT_EQ(foreign.x_scale, 1.0f);
    CVI_ProcessRendererJobs();
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 0);
    // Releasing a font drops its waiting entry.
    std::thread again([&] { CV_Graphics_RefreshFont(font); });
    again.join();
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 1);
    // An entry left in the queue would lead the next frame to the atlas of a font that is already
    // freed.
    CV_Graphics_ReleaseFont(font);
    EXPECT_EQ(CVI_GetQueuedResourceCount(), 0);
}
