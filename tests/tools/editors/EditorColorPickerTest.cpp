// The colour picker shows its colour on the sliders, the preview and the hexadecimal code, reads the
// sliders every frame, reads a starting colour from text, and answers "r,g,b,a" or nothing when cancelled.
#include <gtest/gtest.h>

#include "EditorScreensTestSupport.h"
#include "editors/ScreenColorPicker.h"

using namespace edtest;

namespace
{
// Gives the picker a component for each name the tests look up, and puts an asking screen under
// it. A test opens the picker through the core or by messages, acts on it, lets it fade out, then
// reads what the asker received as "key=value" lines.
class EditorColorPickerTest : public EditorScreenFixture
{
  protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        picker = Editor<ScreenColorPicker>("ColorPicker");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a
        // null picker.
        ASSERT_NE(picker, nullptr);
        GiveComps(picker, {{"SliderRed", "SLIDER"},
                           {"SliderGreen", "SLIDER"},
                           {"SliderBlue", "SLIDER"},
                           {"SliderAlpha", "SLIDER"},
                           {"PreviewColor", "RECTANGLE"},
                           {"HexCode", "TEXTBOX"},
                           {"Title", "TEXTBOX"}});
        asker = new ReplyScreen("Asker");
        owned.push_back(asker);
        asker->preloaded = true;
        Show(asker);
    }

    // Reads the text on the screen, which has a leading "#" that FormatHex does not produce.
    std::string Hex() { return ScreenManager::GetCompText(picker->GetComp("HexCode")).CStr(); }

    ScreenColorPicker* picker = nullptr;
    ReplyScreen* asker = nullptr;
};

TEST_F(EditorColorPickerTest, ChannelsGiveTheHexCodeAndTheAnswerText)
{
    struct Case
    {
        Color color;
        const char* hex;
        const char* answer;
    };
    // Hex channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7f and 0.999 * 255 = 254.7 gives
    // fe. The answer rounds to two decimals, so 0.999 becomes 1.00. Out-of-range channels are
    // clamped in the hex code (1.5 to ff, -0.5 to 00) but pass unchanged into the answer.
    for (Case c : {Case{{1, 0.5f, 0, 1}, "ff7f00ff", "1.00,0.50,0.00,1.00"},
                   Case{{0, 0, 0, 0}, "00000000", "0.00,0.00,0.00,0.00"},
                   Case{{0.999f, 0.004f, 0.5f, 0.25f}, "fe017f3f", "1.00,0.00,0.50,0.25"},
                   Case{{1.5f, -0.5f, 1, 1}, "ff00ffff", "1.50,-0.50,1.00,1.00"}})
    {
        EXPECT_STREQ(ScreenColorPicker::FormatHex(c.color).CStr(), c.hex);
        EXPECT_STREQ(ScreenColorPicker::FormatAnswer(c.color).CStr(), c.answer);
    }
}

TEST_F(EditorColorPickerTest, StartingColoursAreReadPartByPart)
{
    struct Case
    {
        const char* text;
        float r, g, b, a;
    };
    // Six hundred digits are far beyond the range of a float. Red must come out as 1, and the part
    // after the comma must still be read.
    const std::string huge = std::string(600, '5') + ",0.5";
    // Parts that the text never reaches stay 1, so "0.2" changes red alone. After a trailing comma
    // the rest is 0, alpha included: "1," gives 1, 0, 0, 0. A part that is no number reads as 0,
    // and null text gives opaque white.
    for (Case c : {Case{"0.2", 0.2f, 1, 1, 1}, Case{"0.1,0.2,0.3,0.4", 0.1f, 0.2f, 0.3f, 0.4f},
                   Case{"0.5,0.5,", 0.5f, 0.5f, 0, 0}, Case{"1,", 1, 0, 0, 0}, Case{nullptr, 1, 1, 1, 1},
                   Case{"x,y", 0, 0, 1, 1}, Case{huge.c_str(), 1, 0.5f, 1, 1}})
    {
        // A std::string must not be built from null, hence the check. The cut to 20 characters
        // keeps the long case readable in a failure message.
        SCOPED_TRACE(c.text != nullptr ? std::string(c.text).substr(0, 20) : "(null)");
        Color color = ScreenColorPicker::ParseColor(c.text);
        EXPECT_FLOAT_EQ(color.r, c.r);
        EXPECT_FLOAT_EQ(color.g, c.g);
        EXPECT_FLOAT_EQ(color.b, c.b);
        EXPECT_FLOAT_EQ(color.a, c.a);
    }
}

TEST_F(EditorColorPickerTest, OpenedByTheCoreItShowsTheColourAndAnswersIt)
{
    GetEmberlineCore().OpenColorPicker("Tint", "SelectedColor", Color{1, 0.5f, 0, 1});
    Manager().Update(0.0f);
    Manager().Update(1.0f);
    ASSERT_EQ(Manager().GetTopScreen(), picker);
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("Title")).CStr(), "Tint");
    EXPECT_EQ(Hex(), "#ff7f00ff");
    EXPECT_FLOAT_EQ(ScreenManager::GetSliderValue(picker->GetComp("SliderGreen")), 0.5f);
    EXPECT_FLOAT_EQ(picker->GetComp("PreviewColor")->color.g, 0.5f);
    // A bare component with a name is enough, because the picker tells its buttons apart by name.
    UIComp select;
    select.name = "Select";
    picker->OnClick(&select);
    RunFadeOut();
    EXPECT_EQ(asker->messages, (std::vector<std::string>{"SelectedColor=1.00,0.50,0.00,1.00"}));
    // The key is emptied once the answer is out, so it cannot carry over into a later opening.
    EXPECT_TRUE(picker->replyKey.IsEmpty());
}

TEST_F(EditorColorPickerTest, AMovedSliderShowsAtOnce)
{
    // The colour and the key are set before the screen is shown, this time by messages instead of
    // through the core.
    picker->OnScreenMessage("InitialColor", "0,0,0,1");
    picker->OnScreenMessage("ReturnMessageKey", "Tint");
    Show(picker);
    // No click or input event goes with the new value. The single Update below has to find it on
    // the slider and refresh both code and preview.
    ScreenManager::SetSliderValue(picker->GetComp("SliderBlue"), 1.0f);
    picker->Update(0.016f);
    EXPECT_EQ(Hex(), "#0000ffff");
    EXPECT_FLOAT_EQ(picker->GetComp("PreviewColor")->color.b, 1.0f);
}

TEST_F(EditorColorPickerTest, CancelFaderAndBackAnswerNothing)
{
    // The empty name stands for the back action, which has no component to click.
    for (const char* name : {"Cancel", "fader", ""})
    {
        // A key is set in each round, so the asker's silence comes from cancelling and not from a
        // missing key.
        picker->OnScreenMessage("ReturnMessageKey", "Tint");
        Show(picker);
        if (name[0] != 0)
        {
            UIComp comp;
            comp.name = name;
            picker->OnClick(&comp);
        }
        else
        {
            picker->OnBackAction();
        }
        RunFadeOut();
    }
    EXPECT_TRUE(asker->messages.empty());
}
} // namespace
