// Buttons: natural sizes in both draw modes, the dynamic text scale, the blended states, what is drawn in
// each state, properties and copies, and the bitmap references taken on entering a screen.
#include "UITextTestSupport.h"
#include "cv/BitmapTable.h"
#include "cv/File.h"
#include "cv/Threading.h"
#include "ui/UICompButton.h"

using uitest::FakeBitmap;
using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
// Fixture for the button tests. Each test starts with a fresh button that has localisation off and
// uses the test font, whose characters are 10 wide and 12 high at scale 1. The sizes expected
// below follow from that: "abc" measures 30 x 12. The recorder collects the text quads of every
// draw until it is cleared.
class UIButtonTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        button.localize = false;
        button.font = &font.font;
    }

    // The button keeps a pointer into this font. Members are destroyed in reverse order, so with
    // the button declared last the font outlives it.
    TestFont font;
    TextRecorder recorder;
    UICompButton button;
};
} // namespace

// All rows run on the same button, so each one sets both bitmaps and the text again. The text
// comes last because SetText is the call that computes the size here. With an icon and no idle
// bitmap, each side takes the larger value: max(20, 30) wide and max(40, 12) high.
TEST_F(UIButtonTest, NaturalSizes)
{
    FakeBitmap idle(64, 32);
    FakeBitmap icon(20, 40);
    // The name marks it as a placeholder. If it counted as a real idle bitmap, the button would be
    // 1 x 1 instead of the size of its text.
    FakeBitmap placeholder(1, 1, "!NONE");
    struct Case
    {
        const char* what;
        cv_bitmap_t* idle;
        cv_bitmap_t* icon;
        const char* text;
        float w, h;
    } cases[] = {
        {"text only", nullptr, nullptr, "abc", 30, 12},
        {"idle bitmap is never widened by text", &idle.record, nullptr, "abcdefghij", 64, 32},
        {"icon without idle bitmap, text widens", nullptr, &icon.record, "abc", 30, 40},
        {"a placeholder is no bitmap", &placeholder.record, nullptr, "abc", 30, 12},
        {"nothing at all", nullptr, nullptr, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        button.bmIdle = c.idle;
        button.bmIcon = c.icon;
        button.SetText("%s", c.text);
        EXPECT_EQ(button.width, c.w) << c.what;
        EXPECT_EQ(button.height, c.h) << c.what;
        // The scale is still 1 in this loop, so the size before scaling equals the final size.
        EXPECT_EQ(button.width_before_scaling, c.w) << c.what;
    }
    // Writing the fields changes no size by itself; UpdateLayout applies them. The idle width of
    // 64 times the scale of 2 gives 128.
    button.bmIdle = &idle.record;
    button.scale = 2;
    button.UpdateLayout();
    EXPECT_EQ(button.width, 128.0f);
}

// In nine-patch mode the stored integer size decides the button's size, and neither side may be
// smaller than both margins together. A width of 10 with margins of 12 is therefore raised to 2 x
// 12 = 24, and the height ends up at the same minimum.
TEST_F(UIButtonTest, NinePatchSizesKeepTheMarginsAndMayFollowTheText)
{
    button.drawMode = UIBUTTON_NINEPATCH;
    button.ninePatchMargin = 12;
    button.ninePatchWidth = 10;
    button.UpdateLayout();
    EXPECT_EQ(button.ninePatchWidth, 24);
    EXPECT_EQ(button.ninePatchHeight, 24);
    EXPECT_EQ(button.width, 24.0f);
    EXPECT_TRUE(button.CanResizeWidth());

    // The fraction is cut off, not rounded, so 150.9 is stored as 150. The height of 0 falls under
    // the minimum and becomes 24 again.
    button.SetSize(150.9f, 0);
    EXPECT_EQ(button.ninePatchWidth, 150);
    EXPECT_EQ(button.ninePatchHeight, 24);
    EXPECT_EQ(button.width, 150.0f);

    // From here the text decides the width and replaces the 150 set above, which shows that the
    // button may shrink as well as grow.
    button.adjustNinePatchWidth = true;
    button.SetText("%s", "abc");
    EXPECT_EQ(button.ninePatchWidth, 110); // 30 + 2 x 40 padding
    EXPECT_EQ(button.width, 110.0f);
}

TEST_F(UIButtonTest, FixedSizeButtonsIgnoreSetSizeAndANullTextKeepsTheSize)
{
    button.SetText("%s", "abcd");
    EXPECT_FALSE(button.CanResizeWidth());
    button.SetSize(300, 300);
    EXPECT_EQ(button.width, 40.0f);
    // Null clears both the source text and the displayed text but triggers no new size: the 40
    // belongs to the four characters that were there before.
    button.SetText(nullptr);
    EXPECT_TRUE(button.text.IsEmpty());
    EXPECT_TRUE(button.displayText.IsEmpty());
    EXPECT_EQ(button.width, 40.0f);
    // The argument holds a backslash and the letter t as two characters. The button turns them
    // into one real tab, whereas the check box keeps such escapes as they are.
    button.SetText("a\\tb");
    EXPECT_STREQ(button.text.CStr(), "a\tb");
}

// The scale is the textbox width divided by the text width, clamped to the two limits. With a text
// 100 wide, 80 gives 0.8, 20 gives 0.2 and is raised to 0.5, and 200 gives 2 and is lowered to
// 1.5.
TEST_F(UIButtonTest, DynamicTextScaleFitsTheTextboxWidthWithinItsLimits)
{
    struct Case
    {
        // The first row tells "off" from "clamped": 1.5 / 100 would be raised to the lower limit
        // of 0.5, but the expected scale is 1.
        float textboxWidth, low, high, expected;
    } cases[] = {
        {1.5f, 0.5f, 1.0f, 1.0f}, // below 2: off
        {50, 0.5f, 1.0f, 0.5f},   // a text twice as wide
        {80, 0.5f, 1.0f, 0.8f},   //
        {20, 0.5f, 1.0f, 0.5f},   // the lower limit
        {200, 0.5f, 1.5f, 1.5f},  // the upper limit
    };
    for (const Case& c : cases)
    {
        button.textboxWidth = c.textboxWidth;
        button.dynamicTextScaleLimits[0] = c.low;
        button.dynamicTextScaleLimits[1] = c.high;
        // The width and the limits must be in place before this call, because it is the one that
        // recomputes the scale.
        button.SetText("%s", "abcdefghij"); // 100 wide
        EXPECT_FLOAT_EQ(button.dynamicTextScale, c.expected) << c.textboxWidth;
    }
}

// The state starts from idle, or from disabled when the button is inactive, and moves towards
// "over" by the hover amount. Half hovered gives 1.0 + (1.2 - 1.0) x 0.5 = 1.1. A press without
// hover changes nothing, and a full hover hides the disabled look completely.
TEST_F(UIButtonTest, StatesBlendScalesAndColours)
{
    button.scales[UIBUTTON_IDLE] = 1.0f;
    button.scales[UIBUTTON_OVER] = 1.2f;
    button.scales[UIBUTTON_PRESSED] = 0.8f;
    button.scales[UIBUTTON_DISABLED] = 0.5f;
    button.bitmapColors[UIBUTTON_IDLE] = Color{1, 0, 0, 1};
    button.bitmapColors[UIBUTTON_OVER] = Color{0, 1, 0, 1};
    button.bitmapColors[UIBUTTON_PRESSED] = Color{0, 0, 1, 0.5f};
    button.bitmapColors[UIBUTTON_DISABLED] = Color{0.5f, 0.5f, 0.5f, 1};
    struct Case
    {
        const char* state;
        bool active;
        float hover, press;
        float scale;
        Color bitmap;
    } cases[] = {
        {"normal", true, 0, 0, 1.0f, {1, 0, 0, 1}},
        {"half hovered", true, 0.5f, 0, 1.1f, {0.5f, 0.5f, 0, 1}},
        {"hovered", true, 1, 0, 1.2f, {0, 1, 0, 1}},
        {"pressed", true, 1, 1, 0.8f, {0, 0, 1, 0.5f}},
        {"pressed without hover counts as normal", true, 0, 1, 1.0f, {1, 0, 0, 1}},
        {"disabled", false, 0, 0, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
        {"disabled and hovered", false, 1, 0, 1.2f, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        button.active = c.active;
        button.hoverAmount = c.hover;
        button.pressAmount = c.press;
        EXPECT_FLOAT_EQ(button.GetStateScale(), c.scale) << c.state;
        Color text, bitmap;
        // The caller passes the active flag for the colours, while GetStateScale takes no
        // argument. That is why the two can disagree in the parent case below.
        button.GetStateColors(button.IsActive(), &text, &bitmap);
        EXPECT_FLOAT_EQ(bitmap.r, c.bitmap.r) << c.state;
        EXPECT_FLOAT_EQ(bitmap.g, c.bitmap.g) << c.state;
        EXPECT_FLOAT_EQ(bitmap.b, c.bitmap.b) << c.state;
        EXPECT_FLOAT_EQ(bitmap.a, c.bitmap.a) << c.state;
    }
    // A disabled parent disables the colours, but the scale follows the button's own flag.
    UIComp parent;
    button.parent = &parent;
    button.active = true;
    button.hoverAmount = 0;
    parent.active = false;
    Color text, bitmap;
    button.GetStateColors(button.IsActive(), &text, &bitmap);
    // Red 0.5 is the disabled colour, where idle would give 1. The scale stays at the idle 1.0,
    // not the disabled 0.5.
    EXPECT_FLOAT_EQ(bitmap.r, 0.5f);
    EXPECT_FLOAT_EQ(button.GetStateScale(), 1.0f);
    // The parent is a local of this test and the button belongs to the fixture, so the pointer
    // must be cleared before the parent goes out of scope.
    button.parent = nullptr;
}

// The steps share one button and one recorder. Each step clears the recorder first and puts back
// the fields it changed, or the next step would see leftovers.
TEST_F(UIButtonTest, WhatIsDrawnInEachState)
{
    FakeBitmap idle(100, 20);
    button.bmIdle = &idle.record;
    button.SetText("%s", "ab");
    button.Draw();
    EXPECT_EQ(recorder.Codes(), "ab");

    // Inactive without a disabled bitmap: no base bitmap, but the text.
    recorder.Clear();
    button.active = false;
    button.Draw();
    EXPECT_EQ(recorder.Codes(), "ab");
    button.active = true;

    // An invisible idle colour hides everything, unless the content comes first.
    recorder.Clear();
    // Only the bitmap colour becomes transparent; the text colour is untouched, yet the text
    // disappears with it.
    button.bitmapColors[UIBUTTON_IDLE].a = 0;
    button.Draw();
    EXPECT_TRUE(recorder.quads.empty());
    button.drawContentFirst = true;
    button.Draw();
    EXPECT_EQ(recorder.Codes(), "ab");
    button.drawContentFirst = false;
    button.bitmapColors[UIBUTTON_IDLE].a = 1;

    // Text colour and alpha of the blended state.
    recorder.Clear();
    // With a hover amount of 1 the blend is exactly the "over" colour, so the recorded values can
    // be compared directly with the ones set here.
    button.textColors[UIBUTTON_OVER] = Color{0, 0, 0, 0.5f};
    button.hoverAmount = 1;
    button.Draw();
    // Two characters make two quads. The assertion ends the test before the indexing below could
    // read an empty list.
    ASSERT_EQ(recorder.quads.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.quads[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(recorder.quads[0].red, 0.0f);
}

TEST_F(UIButtonTest, TextWiderThanTheAllowedShareOfTheButtonIsScaledDown)
{
    FakeBitmap idle(100, 20);
    button.bmIdle = &idle.record;
    // Clears the default centring in both directions.
    button.textAlign = 0;
    button.SetText("%s", "ab");
    button.Draw();
    // Two characters advance 20, but their quads span only 18, so the drawn extent is 2 less than
    // the measured width.
    EXPECT_NEAR(recorder.MaxX() - recorder.MinX(), 18.0f, 0.01f); // scale 1

    recorder.Clear();
    button.SetText("%s", "abcdefghijklmnopqrst"); // 200 wide; 95 allowed
    button.Draw();
    // The default share is 95 percent, so a button 100 wide allows 95 and the scale is 95 / 200 =
    // 0.475. The 2 missing from the drawn extent shrink by the same factor: 198 x 0.475 = 94.05.
    EXPECT_NEAR(recorder.MaxX() - recorder.MinX(), 200.0f * 0.475f - 2.0f * 0.475f, 0.01f);
}

TEST_F(UIButtonTest, PropertiesAndCopies)
{
    UICompButton source;
    // The defaults have to be read before the table below is applied, since that changes the same
    // object.
    EXPECT_STREQ(source.GetPropertyValueAsString("button.text_align").CStr(), "VCENTER,HCENTER");
    EXPECT_STREQ(source.GetPropertyValueAsString("button.draw_mode").CStr(), "FIXED_SIZE");
    EXPECT_STREQ(source.GetPropertyValueAsString("button.ninepatch_text_padding").CStr(), "40");
    EXPECT_STREQ(source.GetPropertyValueAsString("button.max_text_width_percentage").CStr(), "95");
    EXPECT_STREQ(source.GetPropertyValueAsString("button.save_icon_bitmaps_to_ui_xml").CStr(), "true");
    const char* values[][2] = {
        {"button.text", "Go"},
        {"button.textbox_width", "120"},
        {"button.text_color_over", "1,0,0,1"},
        {"button.bitmap_color_disabled", "0,1,0,0.5"},
        {"button.max_text_width_percentage", "80"},
        {"button.scale_pressed", "0.9"},
        {"button.text_scale_over", "1.1"},
        {"button.text_scale_disabled", "0.7"},
        {"button.dynamic_text_scale_limits", "0.5,2"},
        {"button.text_offset", "3,-4"},
        {"button.text_align", "RIGHT,BOTTOM"},
        {"button.icon_color", "0,0,1,1"},
        {"button.icon_offset", "-6,7"},
        {"button.icon_scale", "0.5"},
        {"button.save_icon_bitmaps_to_ui_xml", "false"},
        {"button.draw_mode", "NINEPATCH"},
        {"button.ninepatch_width", "90"},
        {"button.ninepatch_height", "30"},
        {"button.ninepatch_margin", "8"},
        {"button.adjust_ninepatch_width_based_on_text_length", "true"},
        {"button.ninepatch_text_padding", "12"},
        {"button.draw_content_first", "true"},
    };
    // The source keeps the table's values after this call, and the checks on the copy depend on
    // them.
    ExpectPropertyTexts(source, values, true);
    // These properties feed the button's size, as the size tests above show, so setting one must
    // initialise the button again. The "over" bitmap is expected to go without the flag.
    for (const char* reinit :
         {"button.text", "button.bm_idle", "button.ninepatch_width", "button.ninepatch_height"})
    {
        EXPECT_TRUE(source.FindProperty(reinit)->flags & UIVALUE_REINIT_ON_SET) << reinit;
    }
    EXPECT_FALSE(source.FindProperty("button.bm_over")->flags & UIVALUE_REINIT_ON_SET);

    source.localize = false;
    source.control_mask = UIPLAYER_2;
    source.Initialize();
    // The clone is a new object that belongs to the test, which deletes it after the checks.
    UICompButton* copy = (UICompButton*)source.Clone("copy");
    EXPECT_EQ(copy->type, UICOMP_BUTTON);
    EXPECT_STREQ(copy->text.CStr(), "Go");
    EXPECT_EQ(copy->drawMode, UIBUTTON_NINEPATCH);
    EXPECT_EQ(copy->ninePatchMargin, 8);
    // The source holds 12 from the table; 40 is the default of a new button.
    EXPECT_EQ(copy->ninePatchTextPadding, 40); // not copied
    EXPECT_EQ(copy->control_mask, UIPLAYER_2);
    EXPECT_FLOAT_EQ(copy->textScales[UIBUTTON_DISABLED], 0.7f);
    EXPECT_FLOAT_EQ(copy->iconOffset[1], 7.0f);
    EXPECT_TRUE(copy->drawContentFirst);
    EXPECT_FALSE(copy->saveIconBitmaps);
    delete copy;

    // A template without text leaves the button its own.
    UICompButton plain;
    plain.localize = false;
    plain.SetText("%s", "Mine");
    UICompButton empty;
    EXPECT_TRUE(plain.CopyFromTemplate(&empty));
    EXPECT_STREQ(plain.text.CStr(), "Mine");
    UIComp other;
    // A template of another component type is refused, and the return value reports it.
    EXPECT_FALSE(plain.CopyFromTemplate(&other));
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
using UIButtonBitmapTest = UIBitmapSetFixture;
} // namespace

// Mode 2 takes one reference on each bitmap and mode 3 gives one back. The calls add up: two of
// mode 2 bring the count to 2, and it takes two of mode 3 to return to 0.
TEST_F(UIButtonBitmapTest, EnteringAScreenTakesEachBitmapOnceAndLeavingGivesItBack)
{
    UICompButton* button = new UICompButton();
    button->name = "b";
    set->AddComp(button);
    button->SetPropertyValueFromString("button.bm_idle", "ui/idle");
    button->SetPropertyValueFromString("button.bm_icon", "ui/icon");
    cv_bitmap_t* idle = button->bmIdle;
    cv_bitmap_t* icon = button->bmIcon;
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(icon, nullptr);
    // Setting the property finds the bitmap but takes no reference on it.
    EXPECT_EQ(idle->reference_count, 0);
    button->ApplyCacheMode(2);
    button->ApplyCacheMode(2);
    EXPECT_EQ(idle->reference_count, 2);
    EXPECT_EQ(icon->reference_count, 2);
    button->ApplyCacheMode(3);
    EXPECT_EQ(idle->reference_count, 1);
    EXPECT_EQ(icon->reference_count, 1);
    button->ApplyCacheMode(3);
    EXPECT_EQ(idle->reference_count, 0);

    // Setters swap references while the screen is shown.
    set->entered = true;
    button->ApplyCacheMode(2);
    // The count was 1 from the call above, so dropping the icon brings it to 0 at once, without
    // waiting for mode 3.
    button->SetIconBitmap(nullptr);
    EXPECT_EQ(button->bmIcon, nullptr);
    EXPECT_EQ(icon->reference_count, 0);
    // Unlike the icon, a null idle bitmap is replaced by the placeholder, so the pointer stays
    // usable.
    button->SetBitmapIdle(nullptr);
    ASSERT_NE(button->bmIdle, nullptr);
    EXPECT_STREQ(button->bmIdle->name, "!NONE");
    EXPECT_EQ(idle->reference_count, 0);
    // Balances the mode 2 call made after the screen was marked as entered; by now the idle slot
    // holds the placeholder.
    button->ApplyCacheMode(3);
    set->entered = false;
}
