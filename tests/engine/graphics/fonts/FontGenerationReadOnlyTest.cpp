// A font generated from its source where the .qfn cannot be written (res:// is read-only, as for every
// font of the game's packages) is still used for the run instead of being dropped.
#include "../FontTestSupport.h"

using cvtest::FontTest;

namespace
{
class FontGenerationReadOnlyTest : public FontTest
{
  protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // res:// on the test data, where tests/data/fonts holds strip.qfn.xml and strip.png.
        CV_File_RemoveSearchPath("res://");
        CVI_ShutdownFileSystems();
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", false);
    }
};
} // namespace

TEST_F(FontGenerationReadOnlyTest, AFontGeneratedWhereItCannotBeSavedServesTheRun)
{
    for (const char* name : {"res://fonts/strip.qfn", "fonts/strip.qfn"})
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(CV_File_FileExists(name));
        cv_font_t* font = CV_Graphics_LoadFont(name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(CountLines(std::string("Failed to save font '") + name + "'"), 1) << AllLines();
        EXPECT_EQ(CountLines("Failed: bad or unfound font file"), 0);
        // The same metrics and glyphs as the file would have given.
        EXPECT_EQ(font->size, 8);
        EXPECT_EQ(font->line_height, 10);
        EXPECT_EQ(CV_Graphics_GetFontGlyph(font, '"')->image.width, 3);
        EXPECT_LT(CV_Graphics_GetFontGlyph(font, 'T')->kerning['L'], 0);
        EXPECT_EQ(CV_Graphics_GetFontGlyph(font, ' ')->advance, 4);
        EXPECT_GT(CV_Graphics_GetTextWidth(font, "AT"), 0.0f);
        EXPECT_FALSE(CV_File_FileExists(name));
        CV_Graphics_ReleaseFont(font);
        firstLine = CVI_GetConsole()->history.Count();
    }
}
