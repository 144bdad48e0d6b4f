// Text boxes: measuring, wrapping and fitting at edge widths, mark-up, the drop shadow, localised and
// mapped texts and the developer report of dynamic texts.
#include <filesystem>

#include "../../../engine/data/DataTestSupport.h"
#include "UITextTestSupport.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "cv/State.h"
#include "ui/UICompTextbox.h"

using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
// Sets texts on a text box and checks two results: the size that the layout computes, and the
// glyph quads that Draw sends to the recorder. The text passes through escapes, mapped ids and
// translation before it is measured, so text holds the source and displayText what is shown. The
// plain tests switch localisation off to keep the two alike; the derived fixture further down
// supplies a German table and a control interface. The expected numbers come from the metrics of
// the test font.
class UITextboxTest : public UIFixture
{
  protected:
    // A textbox in the test font with the text (set through SetText), localisation off.
    void Prepare(UICompTextbox& box, const char* text)
    {
        // Switched off before SetText, so that the text is measured as given and not as a
        // translation.
        box.localize = false;
        box.SetFont(&font.font);
        // SetText takes a format string; passing the text as an argument keeps its own percent
        // signs literal.
        box.SetText("%s", text);
    }

    TestFont font;
    TextRecorder recorder;
};
} // namespace

TEST_F(UITextboxTest, WithoutFontOrTextTheBoxIsSixteenSquareAndDrawsNothing)
{
    UICompTextbox box;
    EXPECT_EQ(box.type, UICOMP_TEXTBOX);
    EXPECT_FALSE(box.active);
    EXPECT_FALSE(box.IsInteractive());
    box.localize = false;
    box.scale = 2;
    box.SetText("%s", "abc"); // no font yet
    box.UpdateLayout();
    // The empty box is 16 units wide before scaling, so a scale of 2 gives 32.
    EXPECT_EQ(box.width, 32.0f);
    EXPECT_EQ(box.height, 32.0f);
    box.Draw();
    EXPECT_TRUE(recorder.quads.empty());

    box.SetFont(&font.font);
    // Setting the font lays the box out again with the text it already has: three letters of 10,
    // times the scale of 2.
    EXPECT_EQ(box.width, 60.0f);
    box.SetText("%s", "");
    EXPECT_EQ(box.width, 32.0f);
    box.Draw();
    EXPECT_TRUE(recorder.quads.empty());

    // A placeholder font counts as none.
    TestFont placeholder("!NONE");
    box.SetFont(&placeholder.font);
    box.SetText("%s", "abc");
    EXPECT_FALSE(box.HasFont());
    EXPECT_EQ(box.width, 32.0f);
}

TEST_F(UITextboxTest, WidthsWrapsAndMarkUp)
{
    // In the test font a letter advances by 10, a blank by 5 and a bar by 2, and a line is 12
    // high. So "ab cd" is 4 * 10 + 5 = 45 wide, and "a||b" is 2 * 10 + 2 = 22.
    struct Case
    {
        const char* text;
        int textboxWidth;
        float width;
        int lines;
    } cases[] = {
        {"abc", 0, 30, 1},        // no wrap width: as wide as the text
        {"ab cd", 0, 45, 1},      // nothing wraps without a width
        {"ab cd", 25, 25, 2},     // the box has the set width and two lines
        {"abcdefgh", 30, 30, 1},  // a word longer than the width stays one line
        {"a|ff0000|b", 0, 20, 1}, // colour tags take no room
        {"a||b", 0, 22, 1},       // a doubled bar is one bar
    };
    for (const Case& c : cases)
    {
        UICompTextbox box;
        // Set before Prepare, because the layout run by SetText already needs the wrap width.
        box.textboxWidth = c.textboxWidth;
        Prepare(box, c.text);
        EXPECT_EQ(box.width, c.width) << c.text;
        EXPECT_EQ(box.width_before_scaling, c.width) << c.text;
        EXPECT_EQ(box.height, (float)(12 * c.lines)) << c.text << " at " << c.textboxWidth;
    }
}

TEST_F(UITextboxTest, FitInsideShrinksOnlyTextsWiderThanTheBox)
{
    UICompTextbox box;
    box.fitInside = true;
    box.textboxWidth = 100;
    Prepare(box, "abc");
    // The box keeps its set width even though the text takes only 30 of it.
    EXPECT_EQ(box.width, 100.0f);
    box.Draw();
    EXPECT_EQ(recorder.Codes(), "abc");
    EXPECT_NEAR(recorder.MaxX() - recorder.MinX(), 28.0f, 0.01f); // scale 1: three glyphs, the last 8 wide

    recorder.Clear();
    box.SetText("%s", "abcdefghijklmnopqrst"); // 200 wide in a 100 box: half size
    EXPECT_EQ(box.width, 100.0f);
    // The height stays that of a full line, although the glyphs are drawn at half size.
    EXPECT_EQ(box.height, 12.0f);
    box.Draw();
    EXPECT_EQ(recorder.quads.size(), 20u);
    EXPECT_LE(recorder.MaxX(), 100.0f + 0.01f);
    // Unscaled, the last image ends 2 short of the 200 advance, at 198, and half of that is 99.
    EXPECT_NEAR(recorder.MaxX() - recorder.MinX(), 99.0f, 0.01f);

    // The editor's 'M' toggles fitting; every key-down is taken.
    cv_event_t key = {};
    key.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&key, CV_EVENT_AT_KEY_INDEX, 77);
    EXPECT_TRUE(box.OnEditorInputEvent(&key));
    EXPECT_FALSE(box.fitInside);
    CV_EventSet<int32_t>(&key, CV_EVENT_AT_KEY_INDEX, 65);
    EXPECT_TRUE(box.OnEditorInputEvent(&key));
    EXPECT_FALSE(box.fitInside);
    key.type = CV_EVENT_KEY_UP;
    // Releasing a key is left to others, so a press of M toggles once and not twice.
    EXPECT_FALSE(box.OnEditorInputEvent(&key));
}

TEST_F(UITextboxTest, AlignmentMovesTheTextOriginInsideTheBox)
{
    UICompTextbox box;
    box.textboxWidth = 100;
    box.textAlign = UIALIGN_RIGHT;
    Prepare(box, "ab");
    box.Draw();
    // Right-aligned at the box's right edge: the last glyph ends 2 pixels short of it (advance 10, image 8).
    EXPECT_NEAR(recorder.MaxX(), 98.0f, 0.01f);
    recorder.Clear();
    box.textAlign = UIALIGN_HCENTER;
    box.Draw();
    // The text is 20 wide, so (100 - 20) / 2 = 40 is left on either side.
    EXPECT_NEAR(recorder.MinX(), 40.0f, 0.01f);
}

TEST_F(UITextboxTest, AShadowIsDrawnFirstAtItsAlphaAndOnlyForARealOffset)
{
    UICompTextbox box;
    Prepare(box, "ab");
    box.shadowOffset[1] = 0.0005f;
    box.Draw();
    // An offset this small counts as none: the two quads are the letters, with no shadow pass
    // beneath them.
    EXPECT_EQ(recorder.quads.size(), 2u);

    recorder.Clear();
    box.alpha = 0.5f;
    box.shadowOffset[0] = 3;
    box.shadowOffset[1] = 4;
    box.shadowAlpha = 0.5f;
    box.color = Color{1, 1, 1, 1};
    box.Draw();
    // Two shadow quads come first, then the two letters. The order matters, because later quads
    // cover earlier ones.
    ASSERT_EQ(recorder.quads.size(), 4u);
    // The shadow's own alpha multiplies that of the box: 0.5 * 0.5. The letters in quads 2 and 3
    // use the box's 0.5 alone.
    EXPECT_FLOAT_EQ(recorder.quads[0].alpha, 0.25f);
    EXPECT_FLOAT_EQ(recorder.quads[0].red, 0.0f);
    EXPECT_FLOAT_EQ(recorder.quads[2].alpha, 0.5f);
    EXPECT_FLOAT_EQ(recorder.quads[2].red, 1.0f);
    EXPECT_FLOAT_EQ(recorder.quads[0].quad.x[0] - recorder.quads[2].quad.x[0], 3.0f);

    recorder.Clear();
    box.alpha = 0;
    box.Draw();
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(UITextboxTest, SetSizeSetsAWrapWidthOfAtLeastTen)
{
    UICompTextbox box;
    box.textboxWidth = 40;
    Prepare(box, "ab cd");
    box.SetSize(3, 99);
    // The height argument is ignored, since the number of lines decides it, and a width below 10
    // is raised to 10.
    EXPECT_EQ(box.textboxWidth, 10);
    box.SetSize(0, 5);
    EXPECT_EQ(box.textboxWidth, 10);
    box.SetSize(60.7f, 0);
    // The fraction is cut off, not rounded: 60.7 gives 60. The 45 wide text then fits on one line
    // again.
    EXPECT_EQ(box.textboxWidth, 60);
    EXPECT_EQ(box.width, 60.0f);
    EXPECT_EQ(box.height, 12.0f);
    EXPECT_STREQ(box.text.CStr(), "ab cd");
}

TEST_F(UITextboxTest, TextsResolveEscapesAndAreCutAtTheBuffer)
{
    UICompTextbox box;
    Prepare(box, "a\\nb");
    // The literal holds a backslash and an n; SetText turns the pair into a real line break, hence
    // two lines of 12.
    EXPECT_STREQ(box.text.CStr(), "a\nb");
    EXPECT_EQ(box.height, 24.0f);
    std::string longText(3000, 'a');
    box.SetText("%s", longText.c_str());
    // 2048 bytes less the terminating zero.
    EXPECT_EQ(box.text.Length(), 2047);
    box.SetText(nullptr);
    // A null format leaves the previous text in place and does not clear it.
    EXPECT_EQ(box.text.Length(), 2047);
}

TEST_F(UITextboxTest, PropertiesAndTemplates)
{
    UICompTextbox source;
    source.SetFont(&font.font);
    const char* values[][2] = {
        {"textbox.fit_inside_textbox", "true"},
        {"textbox.textbox_width", "120"},
        {"textbox.text", "Hello"},
        {"textbox.mapped_text_id", "PLAY"},
        {"textbox.dynamic_text", "true"},
        {"textbox.text_align", "VCENTER,HCENTER"},
        {"textbox.shadow_alpha", "0.25"},
        {"textbox.shadow_offset", "2,-3"},
    };
    ExpectPropertyTexts(source, values);
    EXPECT_EQ(source.FindProperty("textbox.text")->flags, UIVALUE_SAVED | UIVALUE_REINIT_ON_SET);
    // With an id still set, a text given to the copy would be looked up as a mapped id; cleared,
    // "Hello" is carried over as it is.
    source.mappedTextId.Clear();
    source.localize = false;

    UICompTextbox* copy = (UICompTextbox*)source.Clone("copy");
    EXPECT_EQ(copy->type, UICOMP_TEXTBOX);
    EXPECT_EQ(copy->font, &font.font);
    EXPECT_STREQ(copy->text.CStr(), "Hello");
    EXPECT_EQ(copy->textboxWidth, 120);
    EXPECT_EQ(copy->textAlign, UIALIGN_VCENTER | UIALIGN_HCENTER);
    EXPECT_EQ(copy->shadowOffset[1], -3.0f);
    EXPECT_TRUE(copy->fitInside);
    EXPECT_TRUE(copy->mappedTextId.IsEmpty());
    EXPECT_EQ(copy->width, 120.0f);
    delete copy;
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// The control interface that the localisation hook reports, at file scope because the hook is a
// free function.
const char* s_interface = nullptr;
const char* PrimaryInterface(void*)
{
    return s_interface;
}

// The global translation table in German over a fresh bundle with the language folders and mapped texts.
class UITextboxLocalisedTest : public UITextboxTest
{
  protected:
    void SetUp() override
    {
        UITextboxTest::SetUp();
        namespace fs = std::filesystem;
        std::string bundle = temp.root + "/bundle";
        std::string fixtures = std::string(CV_TEST_DATA_DIR) + "/localisation/";
        fs::copy(fixtures + "data-de", bundle + "/data-de");
        fs::copy(fixtures + "data-fr", bundle + "/data-fr");
        fs::copy(fixtures + "localized-texts.xml", bundle + "/data-de/localized-texts.xml");
        // Remembered for TearDown, because the program installed below is a member and ends with
        // the fixture.
        previous = CVI_GetCurrentProgram();
        program = cv_program_t();
        program.parameters.locale = "de";
        CVI_SetCurrentProgram(&program);
        s_interface = "TOUCH";
        cv_localization_hooks_t hooks = {&PrimaryInterface, nullptr, nullptr};
        // The hooks are in place before Initialize and the language changes, so the interface can
        // be asked for from the start.
        LocalizationManager::GetInstance()->SetHooks(&hooks);
        LocalizationManager* localization = LocalizationManager::GetInstance();
        localization->Initialize();
        // The one table keeps its language between tests: a detour reads the German files of this bundle.
        localization->ChangeLanguage("fr");
        localization->ChangeLanguage("de");
        // Developer mode is global state that a test here switches, so its value is saved for
        // TearDown.
        savedDeveloper = g_cvState.developer_mode;
    }
    void TearDown() override
    {
        g_cvState.developer_mode = savedDeveloper;
        LocalizationManager* localization = LocalizationManager::GetInstance();
        localization->Shutdown();
        cv_localization_hooks_t none = {};
        localization->SetHooks(&none);
        // Later tests in this process see a table without language again.
        program.parameters.locale = nullptr;
        // Runs while this program is still current, so that it reads the locale just set to null.
        // The earlier program is put back after that, before the member it replaces is destroyed.
        localization->Initialize();
        CVI_SetCurrentProgram(previous);
        UITextboxTest::TearDown();
    }

    TempDir temp;
    cv_program_t program;
    cv_program_t* previous = nullptr;
    uint8_t savedDeveloper = 0;
};
} // namespace

TEST_F(UITextboxLocalisedTest, DisplayTextsFollowTheLanguage)
{
    UICompTextbox box;
    box.SetFont(&font.font);
    box.SetText("%s", "Hello");
    EXPECT_STREQ(box.text.CStr(), "Hello");
    EXPECT_STREQ(box.displayText.CStr(), "Hallo");
    // Measured on the shown "Hallo", five letters of 10.
    EXPECT_EQ(box.width, 50.0f);
    box.localize = false;
    // Clearing the flag alone does not change the shown text; it is worked out again here.
    box.UpdateLocalization();
    EXPECT_STREQ(box.displayText.CStr(), "Hello");
}

TEST_F(UITextboxLocalisedTest, MappedIdsShowTheTextOfTheControlInterface)
{
    UICompTextbox box;
    box.SetFont(&font.font);
    // Any non-empty id makes SetText treat its argument as an id to look up, not as text to show.
    box.mappedTextId = "any";
    box.SetText("%s", "TAP");
    EXPECT_STREQ(box.text.CStr(), "Tap to start");
    EXPECT_TRUE(box.dynamicText);
    box.SetText("%s", "PLAY");
    EXPECT_STREQ(box.text.CStr(), "Hello");
    // Two lookups follow each other: PLAY maps to "Hello" for the touch interface, and that is
    // translated to "Hallo".
    EXPECT_STREQ(box.displayText.CStr(), "Hallo");
}

TEST_F(UITextboxLocalisedTest, DynamicTextsOfFileComponentsAreReportedInDeveloperModeOnly)
{
    const char* line = "Setting dynamic text 'Quit' for localizable component '/label'";
    UICompTextbox box;
    box.name = "label";
    box.SetFont(&font.font);
    // Marks the component as one that came from a file; without the mark, as checked at the end,
    // no report is made.
    box.loaded = true;
    g_cvState.developer_mode = 1;
    box.SetText("%s", "Quit");
    EXPECT_EQ(reports.Count(line), 1);
    box.SetText("%s", "Quit"); // the same text again
    EXPECT_EQ(reports.Count(line), 1);
    // Moves away from "Quit" so that setting it again is a real change; otherwise the unchanged
    // text would already explain a missing report. The later steps do the same.
    box.SetText("%s", "Other");
    UI_GetContext()->editorMode = true;
    box.SetText("%s", "Quit");
    UI_GetContext()->editorMode = false;
    EXPECT_EQ(reports.Count(line), 1);
    // The remaining checks lift one condition at a time, first developer mode and then the loaded
    // mark, and the count has to stay at 1.
    g_cvState.developer_mode = 0;
    box.SetText("%s", "Other");
    box.SetText("%s", "Quit");
    EXPECT_EQ(reports.Count(line), 1);
    g_cvState.developer_mode = 1;
    box.loaded = false;
    box.SetText("%s", "Other");
    box.SetText("%s", "Quit");
    EXPECT_EQ(reports.Count(line), 1);
}
