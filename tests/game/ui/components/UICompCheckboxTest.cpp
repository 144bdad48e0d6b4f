// Check boxes: sizes from the box and the text, toggling clicks, what an inactive box draws, texts from
// templates and properties.
#include "UITextTestSupport.h"
#include "ui/UICompCheckbox.h"

using uitest::FakeBitmap;
using uitest::TestFont;
using uitest::TextRecorder;

namespace
{
// Fixture for the check box tests. The box starts without a font and with its default settings, so
// a test that measures or draws text must set the font and turn localisation off itself.
class UICheckboxTest : public UIFixture
{
  protected:
    TestFont font;
    TextRecorder recorder;
    UICompCheckbox box;
};
} // namespace

TEST_F(UICheckboxTest, SizesComeFromTheBoxAndTheText)
{
    EXPECT_EQ(box.type, UICOMP_CHECKBOX);
    // Without a bitmap the box counts as 1 x 1, which the scale of 2 doubles.
    box.scale = 2;
    box.UpdateLayout();
    EXPECT_EQ(box.width, 2.0f);
    EXPECT_EQ(box.height, 2.0f);

    FakeBitmap idle(24, 24);
    box.scale = 1;
    box.localize = false;
    box.bmIdle = &idle.record;
    box.SetFont(&font.font);
    box.SetText("%s", "abc");
    // The box, the default padding before the text and three characters of 10 add up to 66. The
    // height is the larger of 24 and 12.
    EXPECT_EQ(box.width, 24.0f + 12.0f + 30.0f);
    EXPECT_EQ(box.height, 24.0f);

    // An empty result clears the text but keeps the size until the next layout.
    box.SetText("%s", "");
    EXPECT_TRUE(box.text.IsEmpty());
    EXPECT_TRUE(box.displayText.IsEmpty());
    EXPECT_EQ(box.width, 66.0f);
    box.UpdateLayout();
    EXPECT_EQ(box.width, 24.0f);
    box.SetText("%s", "a\\nb"); // escapes stay as written
    EXPECT_STREQ(box.text.CStr(), "a\\nb");
}

TEST_F(UICheckboxTest, ClicksToggleOnlyWhenAskedTo)
{
    // Any value other than 0 counts as checked. Toggling gives only 0 or 1, so the 2 goes to 0 and
    // then to 1 and does not come back.
    box.value = 2;
    EXPECT_TRUE(box.IsChecked());
    // Without the toggle setting the click returns false and leaves the value alone.
    EXPECT_FALSE(box.OnClick());
    EXPECT_EQ(box.value, 2);
    box.SetPropertyValueFromString("checkbox.toggle_value_on_click", "true");
    EXPECT_TRUE(box.OnClick());
    EXPECT_EQ(box.value, 0);
    EXPECT_TRUE(box.OnClick());
    EXPECT_EQ(box.value, 1);
}

TEST_F(UICheckboxTest, AnInactiveBoxStillDrawsItsText)
{
    box.localize = false;
    box.SetFont(&font.font);
    box.SetText("%s", "on");
    box.active = false;
    box.Draw();
    EXPECT_EQ(recorder.Codes(), "on");
    recorder.Clear();
    // Full transparency hides the text too, which being inactive does not.
    box.alpha = 0;
    box.Draw();
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(UICheckboxTest, PropertiesAndTemplates)
{
    UICompCheckbox source;
    const char* values[][2] = {
        {"checkbox.value", "2"},
        {"checkbox.text", "Music"},
        {"checkbox.toggle_value_on_click", "true"},
        {"checkbox.padding_before_text", "8"},
        {"checkbox.text_color", "1,0.5,0,1"},
        {"checkbox.text_y_offset", "-2"},
    };
    ExpectPropertyTexts(source, values);
    // A new box is needed to read the default, because the table has already set the source to 8.
    EXPECT_STREQ(UICompCheckbox().GetPropertyValueAsString("checkbox.padding_before_text").CStr(), "12");
    EXPECT_TRUE(source.FindProperty("checkbox.font")->flags & UIVALUE_REINIT_ON_SET);
    source.localize = false;
    source.Initialize();

    UICompCheckbox* copy = (UICompCheckbox*)source.Clone("copy");
    EXPECT_STREQ(copy->text.CStr(), "Music");
    EXPECT_EQ(copy->value, 2);
    EXPECT_TRUE(copy->toggleValueOnClick);
    EXPECT_EQ(copy->paddingBeforeText, 8.0f);
    delete copy;

    // A template without text takes the text of the box that inherits it.
    UICompCheckbox plain;
    plain.localize = false;
    plain.SetText("%s", "Mine");
    UICompCheckbox empty;
    EXPECT_TRUE(plain.CopyFromTemplate(&empty));
    // The empty text of the template wins and "Mine" is lost, while a button in the same situation
    // keeps its own text.
    EXPECT_TRUE(plain.text.IsEmpty());
}
