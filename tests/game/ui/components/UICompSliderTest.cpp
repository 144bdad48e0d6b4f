// Sliders: sizes, arrow-key steps and clamping, dragging straight and turned, the value-change click
// through the screen manager's hook, the fill span with paddings and the marker place.
#include <cmath>
#include <vector>

#include "UITextTestSupport.h"
#include "ui/UICompSlider.h"

using uitest::FakeBitmap;

namespace
{
// Drives one slider through layout, arrow keys, drags and property texts, and reads back its
// value, sizes, fill span and marker place. A value change shows up as a call of the
// focus-and-click hook, which appends a Click to a list the tests count and clear. SetUp installs
// the hooks and resets the shared statics, so a test starts with no clicks and a held button.
// Coordinates in the drag tests hold only after MakeHorizontal has assigned the bitmaps and run
// the layout.
struct Click
{
    UIComp* comp;
    PointerState* pointer;
};
// RecordClick is a free function without access to the fixture, so its record lives at file scope
// and has to be emptied between tests.
std::vector<Click> s_clicks;
// ButtonDown reads this on each call, so a test can release the button between two drags.
bool s_buttonDown = true;

void RecordClick(UIComp* comp, PointerState* pointer)
{
    s_clicks.push_back({comp, pointer});
}
bool ButtonDown(PointerState*)
{
    return s_buttonDown;
}

// An arbitrary non-null address that serves as an identity: it is passed on and compared, and must
// not be dereferenced, as no PointerState lives there.
PointerState* const kPointer = (PointerState*)0x40;

class UISliderTest : public UIFixture
{
  protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        s_clicks.clear();
        s_buttonDown = true;
        UIHooks hooks;
        hooks.focusAndClickComponent = RecordClick;
        hooks.isPointerButtonDown = ButtonDown;
        UI_SetHooks(&hooks);
    }
    // A horizontal 120 x 20 bar with a fill of the same size, top-left at (512, 384).
    void MakeHorizontal()
    {
        slider.bmPanel = &panel.record;
        slider.bmFull = &full.record;
        // Fractions of the screen: half of 1024 by 768 gives the corner 512, 384 on which the drag
        // coordinates are built.
        slider.position = Vector3{0.5f, 0.5f, 0};
        slider.UpdateLayout();
    }
    // The default y, 394, is the middle of the 20 high bar (384 + 10). The helper expects the drag
    // to be handled, so a drag the slider should refuse has to call OnDrag directly.
    float Drag(float x, float y = 394)
    {
        EXPECT_TRUE(slider.OnDrag(kPointer, UIPoint{x, y}));
        return slider.value;
    }

    // The bitmaps are declared before the slider and so are destroyed after it; the slider holds
    // plain pointers to their records.
    FakeBitmap panel{120, 20, "panel"};
    FakeBitmap full{120, 20, "full"};
    UICompSlider slider;
};
} // namespace

TEST_F(UISliderTest, WithoutBitmapsItIsSixteenSquareAndLeavesArrowKeysAlone)
{
    EXPECT_EQ(slider.type, UICOMP_SLIDER);
    slider.UpdateLayout();
    EXPECT_EQ(slider.width, 16.0f);
    EXPECT_EQ(slider.height, 16.0f);
    // Key codes of the arrows: 37 left, 38 up, 39 right, 40 down.
    for (int key : {37, 38, 39, 40})
    {
        EXPECT_FALSE(slider.OnArrowKey(key)) << key;
    }
    EXPECT_FLOAT_EQ(slider.value, 0.5f);
    EXPECT_EQ(slider.GetMarkerPosition().x, 0.0f);
    slider.Draw();
}

TEST_F(UISliderTest, ArrowKeysStepByATenthWithinTheRange)
{
    MakeHorizontal();
    slider.value = 0;
    EXPECT_TRUE(slider.OnArrowKey(37)); // handled at the limit
    EXPECT_FLOAT_EQ(slider.value, 0.0f);
    // The step from 0 is clamped back to 0, and a value that does not change sends no click.
    EXPECT_TRUE(s_clicks.empty());
    EXPECT_FALSE(slider.OnArrowKey(38)); // up and down are not a horizontal bar's
    EXPECT_FALSE(slider.OnArrowKey(65));

    slider.value = 0.55f;
    EXPECT_TRUE(slider.OnArrowKey(39));
    // Starting off the tenths shows that a step adds 0.1 and does not snap: 0.55 becomes 0.65.
    EXPECT_NEAR(slider.value, 0.65f, 1e-6f);
    ASSERT_EQ(s_clicks.size(), 1u);
    EXPECT_EQ(s_clicks[0].comp, &slider);

    s_clicks.clear();
    slider.value = 0.5f;
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_TRUE(slider.OnArrowKey(39));
    }
    EXPECT_FLOAT_EQ(slider.value, 1.0f);
    // Five presses lead from 0.5 to 1; the other five are handled but change nothing, so they add
    // no click.
    EXPECT_EQ(s_clicks.size(), 5u);

    // Vertical: up raises the value.
    FakeBitmap tall(20, 120);
    slider.bmPanel = &tall.record;
    slider.bmFull = &tall.record;
    // The new bitmap is taller than wide, and after this layout the up and down keys belong to the
    // bar instead of left and right.
    slider.UpdateLayout();
    slider.value = 0.5f;
    EXPECT_TRUE(slider.OnArrowKey(38));
    EXPECT_NEAR(slider.value, 0.6f, 1e-6f);
    EXPECT_TRUE(slider.OnArrowKey(40));
    EXPECT_TRUE(slider.OnArrowKey(40));
    EXPECT_NEAR(slider.value, 0.4f, 1e-6f);
    EXPECT_FALSE(slider.OnArrowKey(37));
}

TEST_F(UISliderTest, DraggingFollowsThePointerBetweenThePaddingsAndClamps)
{
    // The paddings leave 120 - 10 - 10 = 100 pixels of travel, from x 522 to 622.
    slider.paddingStart = 10;
    slider.paddingEnd = 10;
    MakeHorizontal();
    EXPECT_FLOAT_EQ(Drag(572), 0.5f); // (572 - 522) / 100
    EXPECT_TRUE(s_clicks.empty());    // the same value: no click
    EXPECT_FLOAT_EQ(Drag(597), 0.75f);
    ASSERT_EQ(s_clicks.size(), 1u);
    EXPECT_EQ(s_clicks[0].pointer, kPointer);
    // (100 - 522) / 100 is far below zero and clamps to 0.
    EXPECT_FLOAT_EQ(Drag(100), 0.0f);
    EXPECT_FLOAT_EQ(Drag(2000), 1.0f);
    EXPECT_FLOAT_EQ(Drag(3000), 1.0f);
    // The three changes are to 0.75, 0 and 1; the drag to 3000 clamps to 1 again and stays silent.
    EXPECT_EQ(s_clicks.size(), 3u);

    // Released: handled, nothing changes.
    s_buttonDown = false;
    // With the button held, 572 would have given 0.5.
    EXPECT_FLOAT_EQ(Drag(572), 1.0f);
    s_buttonDown = true;

    // Turned half a circle: the bar runs the other way.
    slider.angle.z = (float)M_PI;
    // Turning mirrors the pointer about the centre at 572: 592 becomes 552, and (552 - 522) / 100
    // is 0.3.
    EXPECT_NEAR(Drag(592), 0.3f, 1e-5f); // 20 right of the centre

    // Without a fill the value stays; without a panel the drag is not the slider's.
    slider.bmFull = nullptr;
    EXPECT_NEAR(Drag(540), 0.3f, 1e-5f);
    slider.bmPanel = nullptr;
    EXPECT_FALSE(slider.OnDrag(kPointer, UIPoint{540, 394}));
}

TEST_F(UISliderTest, ABarWithNoLengthBetweenItsPaddingsKeepsItsValue)
{
    slider.paddingStart = 60;
    slider.paddingEnd = 60;
    MakeHorizontal();
    // 120 - 60 - 60 leaves no travel, so the usual division would be by zero. The value has to
    // stay at its default instead of becoming infinite, clamped to an end or not a number.
    EXPECT_FLOAT_EQ(Drag(700), 0.5f);
    EXPECT_FALSE(std::isnan(slider.value));
}

TEST_F(UISliderTest, TheFillSpansTheValueBetweenThePaddings)
{
    slider.paddingStart = 10;
    slider.paddingEnd = 10;
    MakeHorizontal();
    float x, y, left, top, right, bottom;
    slider.value = 0;
    ASSERT_TRUE(slider.GetFillSection(&x, &y, &left, &top, &right, &bottom));
    // The fill includes the start padding: 10 + 0 * 100 is 10 at the lowest value, and 10 + 1 *
    // 100 is 110 at the highest, which leaves the end padding uncovered.
    EXPECT_EQ(right - left, 10.0f);
    slider.value = 1;
    ASSERT_TRUE(slider.GetFillSection(&x, &y, &left, &top, &right, &bottom));
    EXPECT_EQ(right - left, 110.0f);
    EXPECT_EQ(bottom - top, 20.0f);
    slider.value = 0.5f;
    UIPoint marker = slider.GetMarkerPosition();
    // The marker sits at the end of the fill, 10 + 0.5 * 100, and halfway across the bar's height.
    EXPECT_FLOAT_EQ(marker.x, 60.0f);
    EXPECT_FLOAT_EQ(marker.y, 10.0f);

    // Vertical: a quarter fills the lowest quarter, drawn where it lies.
    FakeBitmap tall(20, 120);
    slider.bmPanel = &tall.record;
    slider.bmFull = &tall.record;
    slider.paddingStart = slider.paddingEnd = 0;
    slider.UpdateLayout();
    slider.value = 0.25f;
    ASSERT_TRUE(slider.GetFillSection(&x, &y, &left, &top, &right, &bottom));
    // A quarter of 120 is 30, measured up from the bottom edge: the section runs from 90 to 120.
    // Its draw offset y equals its top, otherwise the piece would appear at the upper end of the
    // bar.
    EXPECT_EQ(top, 90.0f);
    EXPECT_EQ(bottom, 120.0f);
    EXPECT_EQ(y, 90.0f);
    EXPECT_EQ(right, 20.0f);
    marker = slider.GetMarkerPosition();
    EXPECT_FLOAT_EQ(marker.x, 10.0f);
    EXPECT_FLOAT_EQ(marker.y, 90.0f);

    // Nine-patch bars draw no fill, but the marker still needs the fill bitmap to be placed.
    slider.drawMode = UISLIDER_NINEPATCH;
    EXPECT_FALSE(slider.GetFillSection(&x, &y, &left, &top, &right, &bottom));
    EXPECT_NE(slider.GetMarkerPosition().y, 0.0f);
    slider.bmFull = nullptr;
    EXPECT_EQ(slider.GetMarkerPosition().x, 0.0f);
    EXPECT_EQ(slider.GetMarkerPosition().y, 0.0f);
    slider.Draw();
}

TEST_F(UISliderTest, NinePatchSizesAndTheMarkerWidenTheBar)
{
    slider.drawMode = UISLIDER_NINEPATCH;
    slider.ninePatchMargin = 6;
    slider.SetSize(200, 0);
    // A height of 0 is raised to twice the margin, 2 * 6, so that the upper and lower patches fit.
    // The laid-out height still comes to 16.
    EXPECT_EQ(slider.ninePatchHeight, 12);
    EXPECT_EQ(slider.width, 200.0f);
    EXPECT_EQ(slider.height, 16.0f);
    FakeBitmap marker(30, 40);
    slider.bmMarker = &marker.record;
    slider.UpdateLayout();
    EXPECT_EQ(slider.height, 40.0f);
    slider.drawMode = UISLIDER_FIXED_SIZE;
    slider.SetSize(500, 500);
    // In fixed-size mode SetSize changes nothing, so the width of 200 from the nine-patch step
    // remains.
    EXPECT_EQ(slider.width, 200.0f);
    EXPECT_FALSE(slider.CanResizeWidth());
}

TEST_F(UISliderTest, PropertiesAndCopiesWithoutTheValue)
{
    const char* values[][2] = {
        {"slider.draw_mode", "NINEPATCH"}, {"slider.ninepatch_width", "90"},
        {"slider.ninepatch_height", "30"}, {"slider.ninepatch_margin", "8"},
        {"slider.value", "0.25"},          {"slider.padding_start", "4"},
        {"slider.padding_end", "6"},
    };
    ExpectPropertyTexts(slider, values);
    UICompSlider* copy = (UICompSlider*)slider.Clone("copy");
    EXPECT_EQ(copy->drawMode, UISLIDER_NINEPATCH);
    EXPECT_EQ(copy->ninePatchWidth, 90);
    EXPECT_EQ(copy->paddingEnd, 6.0f);
    // The source was set to 0.25, but the copy starts at the default: a clone takes the look of a
    // slider, not its current setting.
    EXPECT_FLOAT_EQ(copy->value, 0.5f);
    delete copy;
}
