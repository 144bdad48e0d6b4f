// The shader filter: properties through UI files, its layout over the screen or its own rectangle, and when
// it asks for the screen picture.
#include <string>

#include "../UITestSupport.h"
#include "ui/UICompShaderFilter.h"

namespace
{
class UIShaderFilterTest : public UIFixture
{
};

TEST_F(UIShaderFilterTest, PropertiesLoadAndSaveThroughAUIFile)
{
    UISet set("ui/pause.xml");
    ASSERT_TRUE(
        set.LoadFromText(UIFile("<node name=\"dim\" type=\"SHADERFILTER\" shaderfilter.covers_screen=\"0\" "
                                "shaderfilter.rectangle_width=\"300\" shaderfilter.fader.enabled=\"1\" "
                                "shaderfilter.blur.num_passes=\"3\" shaderfilter.hsb.enabled=\"1\" "
                                "shaderfilter.hsb.saturation=\"0.25\"/>\n")
                             .c_str()));
    UICompShaderFilter* dim = dynamic_cast<UICompShaderFilter*>(set.GetComp("dim"));
    ASSERT_NE(dim, nullptr);
    EXPECT_FALSE(dim->coversScreen);
    EXPECT_FLOAT_EQ(dim->rectangleWidth, 300);
    EXPECT_TRUE(dim->faderEnabled);
    EXPECT_EQ(dim->blurPasses, 3);
    EXPECT_TRUE(dim->colorShiftEnabled);
    EXPECT_FLOAT_EQ(dim->saturation, 0.25f);
    // The file does not mention the blur amount, so this is the component's default, untouched by
    // loading the other properties.
    EXPECT_FLOAT_EQ(dim->blurAmount, 1.13f);
    EXPECT_FALSE(dim->interactive);
    std::string text = UIWrittenText(set);
    // The file said "0" for covers_screen, but saving writes the flag as "false": flags are read
    // in one form and written in another.
    for (const char* part : {"shaderfilter.covers_screen=\"false\"", "shaderfilter.blur.num_passes=\"3\"",
                             "shaderfilter.hsb.saturation=\"0.25\""})
    {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // The clone belongs to the caller, hence the delete at the end.
    UIComp* copy = dim->Clone("dim2");
    UICompShaderFilter* filter = dynamic_cast<UICompShaderFilter*>(copy);
    ASSERT_NE(filter, nullptr);
    EXPECT_FLOAT_EQ(filter->saturation, 0.25f);
    EXPECT_TRUE(filter->faderEnabled);
    delete copy;
}

TEST_F(UIShaderFilterTest, TheLayoutKeepsAtLeastOnePixelAndFollowsTheScreen)
{
    UICompShaderFilter filter;
    filter.coversScreen = false;
    filter.SetSize(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(filter.rectangleWidth, 1);
    EXPECT_FLOAT_EQ(filter.rectangleHeight, 1);
    filter.scale = 2;
    // SetSize takes the size before scaling: 40 wide at scale 2 gives a width of 80, while
    // height_before_scaling stays 30.
    filter.SetSize(40, 30);
    EXPECT_FLOAT_EQ(filter.width, 80);
    EXPECT_FLOAT_EQ(filter.height_before_scaling, 30);

    // Sizes that are not numbers count as one pixel.
    filter.SetPropertyValueFromString("shaderfilter.rectangle_width", "nan");
    filter.UpdateLayout();
    EXPECT_FLOAT_EQ(filter.rectangleWidth, 1);

    filter.coversScreen = true;
    filter.UpdateLayout();
    EXPECT_FLOAT_EQ(filter.width, 1024);
    // Scale is still 2, so the rectangle is stored as 1024 / 2 = 512 and scaling it gives the full
    // screen width again.
    EXPECT_FLOAT_EQ(filter.rectangleWidth, 512);
    // The new area takes effect at the next UpdateLayout, which measures the screen afresh.
    UI_SetArea(1280, 720, 0, 0, 1024, 768);
    filter.UpdateLayout();
    EXPECT_FLOAT_EQ(filter.width, 1280);
    EXPECT_FLOAT_EQ(filter.height, 720);
}

// A filter's own render target is named from its whole address, so filters whose addresses differ only above
// bit 31 get targets of their own.
TEST_F(UIShaderFilterTest, RenderTargetNamesKeepEveryBitOfTheAddress)
{
    // The second and third addresses share their low 32 bits, 12345678, and differ above them. A
    // name cut to 32 bits would give both filters one target. The digits are lower-case hex
    // without leading zeros.
    const struct
    {
        uintptr_t address;
        const char* name;
    } cases[] = {
        {0x1234u, "MEM_1234"},
        {(uintptr_t)0x7f0012345678ull, "MEM_7f0012345678"},
        {(uintptr_t)0x100012345678ull, "MEM_100012345678"},
        {(uintptr_t)0xffffffffffffffffull, "MEM_ffffffffffffffff"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(UICompShaderFilter::RenderTargetName((const void*)c.address).CStr(), c.name);
    }
    // The temporary strings live until the end of the whole expression, so both CStr pointers are
    // still valid during the comparison.
    EXPECT_STRNE(UICompShaderFilter::RenderTargetName((const void*)cases[1].address).CStr(),
                 UICompShaderFilter::RenderTargetName((const void*)cases[2].address).CStr());
}

TEST_F(UIShaderFilterTest, OnlyAVisibleBlurOrColourShiftAsksForTheScreenPicture)
{
    UICompShaderFilter filter;
    // A new filter already wants the picture, because its blur is on from the start.
    EXPECT_TRUE(filter.NeedsScreenRenderTarget());
    // Nearly transparent counts as invisible, even though the blur is still enabled.
    filter.alpha = 0.001f;
    EXPECT_FALSE(filter.NeedsScreenRenderTarget());
    filter.alpha = 1;
    filter.blurEnabled = false;
    EXPECT_FALSE(filter.NeedsScreenRenderTarget());
    // The colour shift is enough by itself; the blur stays off here.
    filter.colorShiftEnabled = true;
    EXPECT_TRUE(filter.NeedsScreenRenderTarget());
}
} // namespace
