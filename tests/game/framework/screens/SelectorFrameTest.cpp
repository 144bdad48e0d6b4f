// Selection frames: the default frame's corners, glow and "bm_selector", the game's bracket frame that
// replaces it, and the frame following the selector cursor and fading after it.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "../ScreenTestSupport.h"
#include "cv/Bitmap.h"
#include "framework/screens/BracketUICompSelector.h"
#include "ui/UICompButton.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompImage.h"
#include "ui/UICompScriptable.h"
#include "ui/UICompSlider.h"

using namespace sctest;

namespace
{
const float kPi = 3.14159265358979f;

// One recorded bitmap draw. The graphics calls pass pointers to their values, so the numbers are
// copied here while those pointers are still valid.
struct Drawn
{
    std::string bitmap;
    float x, y, angle, scale;
};

struct Recorder
{
    std::vector<Drawn> draws;
    int lines = 0;
    int pushes = 0;
    int pops = 0;
    std::vector<int> blends;
    // Only the last alpha and depth are kept. They start at -1, a value the tests do not expect,
    // so a frame that sets neither cannot pass by accident.
    float alpha = -1;
    float depth = -1;
    bool cornerFile = false;
    cv_bitmap_t corner = {};
    cv_bitmap_t bracket = {};
};

// The graphics functions are plain function pointers and their lambdas cannot capture anything, so
// they reach the recording through this one static object.
Recorder& R()
{
    static Recorder recorder;
    return recorder;
}

// Makes a bitmap that counts as loaded without any image behind it. The name is stored as a
// pointer, not copied, so it has to outlive the bitmap; the callers pass string literals.
void Prepare(cv_bitmap_t* bitmap, const char* name, int w, int h)
{
    bitmap->name = const_cast<char*>(name);
    bitmap->width = w;
    bitmap->height = h;
    bitmap->state = CV_BITMAP_STATE_READY;
}

class SelectorFrameTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The recorder outlives each test, so it is reset here. The reset blanks its two bitmaps
        // as well, and they have to be prepared again afterwards.
        R() = Recorder();
        Prepare(&R().corner, "ui/gfx/selector-corner.png", 8, 8);
        Prepare(&R().bracket, "ui/gfx/bracket.png", 12, 12);
        Prepare(&box, "ui/box.png", 32, 20);
        graphics.DrawBitmapRS = [](cv_bitmap_t* b, const float* x, const float* y, const float* a,
                                   const float* s) {
            R().draws.push_back({b->name, *x, *y, *a, *s});
        };
        graphics.DrawLine = [](const float*, const float*, const float*, const float*) { ++R().lines; };
        graphics.PushWorldTransform = [](const Matrix4*) { ++R().pushes; };
        graphics.PopWorldTransform = []() { ++R().pops; };
        graphics.SetBlendMode = [](int mode) { R().blends.push_back(mode); };
        graphics.SetAlpha = [](const float* a) { R().alpha = *a; };
        graphics.SetDepth = [](const float* d) { R().depth = *d; };
        // Knows two names and gives null for others. The box bitmap is not among them, so tests
        // assign it to components directly.
        graphics.GetBitmap = [](const char* name) -> cv_bitmap_t*
        {
            std::string n = name;
            return n == "ui/gfx/bracket.png"           ? &R().bracket
                   : n == "ui/gfx/selector-corner.png" ? &R().corner
                                                       : nullptr;
        };
        // The corner file exists only when a test sets the flag, which lets one fixture cover the
        // default frame both with and without its corner art.
        file.FileExists = [](const char* path)
        { return R().cornerFile && std::string(path) == "ui/gfx/selector-corner.png"; };
        api.file = &file;
    }

    // Creates a component whose size is the same before and after scaling, and records it so that
    // the destructor deletes it. Tests must not delete it themselves.
    template <typename T> T* Comp(float w, float h)
    {
        T* comp = new T();
        comp->width = comp->width_before_scaling = w;
        comp->height = comp->height_before_scaling = h;
        comps.push_back(comp);
        return comp;
    }

    // The components go first, while the fixture's box bitmap that some of them point to still
    // exists.
    ~SelectorFrameTest() override
    {
        for (UIComp* comp : comps)
        {
            delete comp;
        }
    }

    // Each frame has to undo the transform it pushed and leave the depth at 0.3 of the range.
    // Otherwise whatever is drawn after it would be shifted or sorted wrongly.
    void ExpectBalanced()
    {
        EXPECT_EQ(R().pushes, R().pops);
        EXPECT_FLOAT_EQ(R().depth, 0.3f * Manager().depthRange);
    }

    cv_bitmap_t box = {};
    std::vector<UIComp*> comps;
};
} // namespace

TEST_F(SelectorFrameTest, DefaultFrameGlowsWithTheHighlightBitmapInItsLayer)
{
    UICompCheckbox* check = Comp<UICompCheckbox>(120, 40);
    check->bmIdle = &box;
    UICompSelector selector("Default");
    // The selector is called once per layer. In layer 0 it must not even push a transform, or one
    // component would get its frame twice.
    selector.Draw(check, 0, 1.0f);
    EXPECT_EQ(R().pushes, 0);
    EXPECT_TRUE(R().draws.empty());

    Manager().secondCycle = 0.25f;
    selector.Draw(check, 1, 0.5f);
    ASSERT_EQ(R().draws.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Around the box bitmap's centre, circling once a second.
        float a = (float)i + 2.0f * kPi * 0.25f;
        EXPECT_EQ(R().draws[i].bitmap, "ui/box.png");
        // The centre of the 32 x 20 bitmap is (16, 10) and the radius is 3. A cycle of 0.25 is a
        // quarter turn, so the copy with i = 0 lies at (16, 13); the others follow one radian
        // apart.
        EXPECT_NEAR(R().draws[i].x, 16.0f + 3.0f * cosf(a), 1e-4f);
        EXPECT_NEAR(R().draws[i].y, 10.0f + 3.0f * sinf(a), 1e-4f);
        EXPECT_FLOAT_EQ(R().draws[i].scale, 1.037f);
    }
    // The glow uses a fifth of the alpha passed in, here 0.1. The blend mode is switched for the
    // copies and then put back to 1.
    EXPECT_FLOAT_EQ(R().alpha, 0.5f * 0.2f);
    EXPECT_EQ(R().blends, (std::vector<int>{1, 2, 1}));
    ExpectBalanced();

    // Without the corner file and without a highlight bitmap nothing is drawn.
    R() = Recorder();
    UICompImage* image = Comp<UICompImage>(50, 50);
    selector.Draw(image, 1, 1.0f);
    EXPECT_TRUE(R().draws.empty());
    EXPECT_EQ(R().lines, 0);
    // The reset put the recorded depth back to -1, so this holds only if the frame sets the depth
    // even when it has nothing to draw.
    ExpectBalanced();
}

TEST_F(SelectorFrameTest, CornerBitmapsShrinkWithTheHover)
{
    R().cornerFile = true;
    UICompSelector selector("Default");
    UICompImage* image = Comp<UICompImage>(100, 50);
    struct Case
    {
        float hover;
        float k;
    };
    // The corners sit at k times the half size from the centre. For 100 x 50 without hover k is
    // 1.1, so the first corner lies at (-5, -2.5), outside the component; at full hover it closes
    // in to (0, 0).
    for (Case c : {Case{0.0f, 1.1f}, Case{1.0f, 1.0f}})
    {
        R().draws.clear();
        image->hoverAmount = c.hover;
        selector.Draw(image, 1, 1.0f);
        ASSERT_EQ(R().draws.size(), 4u);
        const float expected[4][3] = {{50 - c.k * 50, 25 - c.k * 25, 0},
                                      {50 + c.k * 50, 25 - c.k * 25, kPi / 2},
                                      {50 + c.k * 50, 25 + c.k * 25, -kPi},
                                      {50 - c.k * 50, 25 + c.k * 25, -kPi / 2}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(R().draws[i].bitmap, "ui/gfx/selector-corner.png");
            EXPECT_NEAR(R().draws[i].x, expected[i][0], 1e-4f);
            EXPECT_NEAR(R().draws[i].y, expected[i][1], 1e-4f);
            EXPECT_NEAR(R().draws[i].angle, expected[i][2], 1e-5f);
            EXPECT_FLOAT_EQ(R().draws[i].scale, c.k);
        }
    }
    ExpectBalanced();

    // A corner bitmap still loading gives an outline.
    R().draws.clear();
    R().corner.state = CV_BITMAP_STATE_LOADING;
    selector.Draw(image, 1, 1.0f);
    EXPECT_TRUE(R().draws.empty());
    // One line per side stands in for the corners until the bitmap is ready, so the selection
    // stays visible while it loads.
    EXPECT_EQ(R().lines, 4);
}

TEST_F(SelectorFrameTest, AComponentsOwnSelectorBitmapAndTheSliderKnob)
{
    UICompSelector selector("Default");
    UICompImage* image = Comp<UICompImage>(60, 30);
    image->bm_selector = &box;
    selector.Draw(image, 1, 0.5f);
    // A component's own bitmap replaces the glow and the corners: one draw at the centre of 60 x
    // 30, unscaled and with the full alpha passed in.
    ASSERT_EQ(R().draws.size(), 1u);
    EXPECT_FLOAT_EQ(R().draws[0].x, 30.0f);
    EXPECT_FLOAT_EQ(R().draws[0].y, 15.0f);
    EXPECT_FLOAT_EQ(R().draws[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(R().alpha, 0.5f);
    EXPECT_EQ(R().blends, (std::vector<int>{1, 2, 1}));
    image->bm_selector = nullptr;

    R().draws.clear();
    UICompSlider* slider = Comp<UICompSlider>(200, 20);
    slider->bmMarker = &box;
    slider->bm_selector = &R().bracket;
    // A slider is marked at its knob, not at its centre. The position is taken from the slider
    // itself, so the check follows any change to how the knob is placed.
    UIPoint knob = slider->GetMarkerPosition();
    selector.Draw(slider, 1, 1.0f);
    ASSERT_EQ(R().draws.size(), 1u);
    EXPECT_FLOAT_EQ(R().draws[0].x, knob.x);
    EXPECT_FLOAT_EQ(R().draws[0].y, knob.y);
    slider->bm_selector = nullptr;
}

TEST_F(SelectorFrameTest, BracketsMarkComponentsWithTheirMainBitmap)
{
    BracketUICompSelector selector("bracket");
    // The constructor looks its bitmap up by name, so it must run after the graphics functions
    // have been replaced in SetUp.
    EXPECT_EQ(selector.bracket, &R().bracket);
    UICompButton* bare = Comp<UICompButton>(80, 40);
    UICompImage* image = Comp<UICompImage>(80, 40);
    image->bm_selector = &box;
    // Brackets need the component's main bitmap. The button has none, and the image's own selector
    // bitmap does not count, so both draw nothing but still leave the transforms balanced.
    selector.Draw(bare, 1, 1.0f);
    selector.Draw(image, 1, 1.0f);
    EXPECT_TRUE(R().draws.empty());
    ExpectBalanced();

    UICompButton* button = Comp<UICompButton>(80, 40);
    button->bmIdle = &box;
    button->scale = 2.0f;
    Manager().secondCycle = 0.0f;
    selector.Draw(button, 0, 1.0f);
    EXPECT_TRUE(R().draws.empty());
    selector.Draw(button, 1, 1.0f);
    ASSERT_EQ(R().draws.size(), 4u);
    float d = BracketUICompSelector::GetInset(0.0f);
    // The corners go clockwise from the top left, each turned a quarter further than the one
    // before. The positions are in the component's unscaled 80 x 40 units, while the draw scale is
    // 1 / 2 to cancel the button's scale of 2.
    const float expected[4][3] = {
        {d, d, kPi}, {80 - d, d, 1.5f * kPi}, {80 - d, 40 - d, 2 * kPi}, {d, 40 - d, kPi / 2}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(R().draws[i].bitmap, "ui/gfx/bracket.png");
        EXPECT_NEAR(R().draws[i].x, expected[i][0], 1e-4f);
        EXPECT_NEAR(R().draws[i].y, expected[i][1], 1e-4f);
        EXPECT_NEAR(R().draws[i].angle, expected[i][2], 1e-5f);
        // The bracket keeps its own pixel size on a scaled component.
        EXPECT_FLOAT_EQ(R().draws[i].scale, 0.5f);
    }
    ExpectBalanced();

    // The inset pulses between 8.8 and 10.4 pixels once a second.
    float low = 100;
    float high = 0;
    // Samples a whole cycle in a thousand steps, close enough to meet both extremes within the
    // tolerance. The start values lie outside the range, so the first sample replaces both.
    for (int i = 0; i < 1000; ++i)
    {
        float inset = BracketUICompSelector::GetInset((float)i / 1000.0f);
        low = fminf(low, inset);
        high = fmaxf(high, inset);
    }
    EXPECT_NEAR(low, 8.8f, 1e-3f);
    EXPECT_NEAR(high, 10.4f, 1e-3f);
}

namespace
{
// Keeps each alpha its selection is asked to draw with, which shows both that the selector handed
// over the drawing and what it passed on.
class SelectingScriptable : public UICompScriptable
{
  public:
    void DrawSelector(float selectorAlpha) override { seen.push_back(selectorAlpha); }
    std::vector<float> seen;
};
} // namespace

TEST_F(SelectorFrameTest, ScriptableComponentsDrawTheirOwnSelection)
{
    SelectingScriptable* scriptable = Comp<SelectingScriptable>(40, 40);
    scriptable->bm_selector = &box;
    scriptable->selectorLayer = 1;
    BracketUICompSelector bracket("bracket");
    bracket.Draw(scriptable, 1, 0.75f);
    UICompSelector plain("Default");
    plain.Draw(scriptable, 1, 0.5f);
    // Both selectors pass their alpha on unchanged and draw no frame of their own, even though a
    // selector bitmap is set on the component.
    EXPECT_EQ(scriptable->seen, (std::vector<float>{0.75f, 0.5f}));
    EXPECT_TRUE(R().draws.empty());
    EXPECT_EQ(R().pushes, R().pops);
}

TEST_F(SelectorFrameTest, TheGameInstallsTheBracketInPlaceOfTheDefault)
{
    EXPECT_EQ(Manager().selector->name, "Default");
    ASSERT_NE(GetEmberlineHooks().screens.InstallSelector, nullptr);
    GetEmberlineHooks().screens.InstallSelector();
    ASSERT_NE(Manager().selector, nullptr);
    EXPECT_EQ(Manager().selector->name, "bracket");
    // The cast is unchecked and relies on the hook having installed a bracket selector, which the
    // name above confirms. The bitmap is the recorder's, so it was fetched by name at
    // installation.
    EXPECT_EQ(static_cast<BracketUICompSelector*>(Manager().selector)->bracket, &R().bracket);
}

namespace
{
// Records the alpha of every frame drawn.
class AlphaSelector : public UICompSelector
{
  public:
    AlphaSelector() : UICompSelector("alphas") {}
    // Notes a frame only in the component's own layer, as the real frames do, so that one
    // selection gives one line in the log.
    void Draw(UIComp* comp, int layer, float alpha) override
    {
        if (layer == comp->selectorLayer)
        {
            Note(std::string("frame ") + comp->name.CStr() + " " + fwtest::Format(alpha));
        }
    }
};
} // namespace

TEST_F(SelectorFrameTest, TheFrameFollowsTheSelectorAndFadesAfterIt)
{
    LogScreen* screen = Shown("Menu");
    LogComp* first = screen->Add("First", 0.2f, 0.5f);
    LogComp* second = screen->Add("Second", 0.7f, 0.5f);
    first->ownerScreen = second->ownerScreen = screen;
    first->hoverAmount = second->hoverAmount = 1.0f;
    Manager().SetSelector(new AlphaSelector());
    Manager().selectorAlpha = 1.0f;
    // The selector cursor is the second pointer, so the count has to be 2 for it to be looked at;
    // the first one is left as it is.
    Manager().pointerCount = 2;
    PointerState& cursor = Manager().pointers[1];
    cursor.active = true;
    cursor.isSelector = true;
    cursor.timeOnComp = 1.0f;
    cursor.hoveredComp = first;
    Manager().uiTimeMs = 10000;
    Log().clear();
    // Drawing the frame under the cursor also records when it was last shown. The fade below
    // starts from this time, 10000 ms.
    Manager().DrawComponentSelector(first, 1);
    Manager().DrawComponentSelector(second, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"frame First 1"}));

    // The cursor moves on: the frame it left fades out over 0.3 s.
    cursor.hoveredComp = second;
    Manager().uiTimeMs = 10150;
    Log().clear();
    Manager().DrawComponentSelector(first, 1);
    Manager().DrawComponentSelector(second, 1);
    // 150 of 300 ms have passed since the first frame was last under the cursor, which leaves half
    // its alpha. The new one starts at full strength, so for a moment both are drawn.
    EXPECT_EQ(Log(), (std::vector<std::string>{"frame First 0.5", "frame Second 1"}));
    // 400 ms is past the end of the fade, so the frame is left out altogether and not drawn with
    // an alpha of 0 or below.
    Manager().uiTimeMs = 10400;
    Log().clear();
    Manager().DrawComponentSelector(first, 1);
    EXPECT_TRUE(Log().empty());
}
