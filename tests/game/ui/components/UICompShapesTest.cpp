// Layout, sizing, copies and animation of the rectangle, marker and image components.
#include <vector>

#include "../UITestSupport.h"
#include "cv/Bitmap.h"
#include "ui/UICompImage.h"
#include "ui/UICompMarker.h"
#include "ui/UICompRectangle.h"

namespace
{
class UIShapesTest : public UIFixture
{
};

// A bitmap record as the bitmap table would hand it out, with frames when count > 0.
struct FakeBitmap
{
    explicit FakeBitmap(int w, int h, int frameCount = 0, float rate = 30)
    {
        // The record points at this object's own name, and at its frames when it has any, so a
        // FakeBitmap must stay where it is. A copy's record would still point into the original.
        record.name = name;
        record.width = w;
        record.height = h;
        record.uv_left = 0;
        record.uv_right = 1;
        record.uv_top = 1;
        record.uv_bottom = 0;
        // The vector holds at least one element, but without a frame count the record gets a null
        // frames pointer and so describes a still picture.
        frames.resize(frameCount > 0 ? frameCount : 1);
        for (int i = 0; i < frameCount; ++i)
        {
            // Evenly numbered frames. The nonlinear test overwrites these numbers to leave gaps.
            frames[i].current_frame = i;
        }
        record.frames = frameCount > 0 ? frames.data() : nullptr;
        record.frame_count = frameCount;
        record.frame_rate = rate;
    }
    char name[16] = "fake";
    cv_bitmap_t record = {};
    std::vector<cv_bitmap_t> frames;
};
} // namespace

TEST_F(UIShapesTest, RectanglesMeasureTheirSizeAndSixteenForAZeroSide)
{
    UICompRectangle rect;
    EXPECT_EQ(rect.type, UICOMP_RECTANGLE);
    EXPECT_FALSE(rect.interactive);
    rect.rectangleHeight = 30;
    rect.UpdateLayout();
    EXPECT_EQ(rect.width, 16.0f);
    EXPECT_EQ(rect.height, 30.0f);
    EXPECT_EQ(rect.width_before_scaling, 0.0f);

    rect.scale = 2;
    rect.SetSize(10, 10);
    EXPECT_EQ(rect.width, 20.0f);
    EXPECT_EQ(rect.height, 20.0f);
    EXPECT_EQ(rect.width_before_scaling, 10.0f);
    // Sides that are zero or negative are ignored, so both keep the earlier 10.
    rect.SetSize(0, -5);
    EXPECT_EQ(rect.rectangleWidth, 10.0f);
    EXPECT_EQ(rect.rectangleHeight, 10.0f);
    EXPECT_TRUE(rect.CanResizeWidth());
}

TEST_F(UIShapesTest, AStretchedRectangleCoversTheAreaAfterAResolutionChange)
{
    UICompRectangle rect;
    rect.SetPropertyValueFromString("scale_type", "STRETCH_TO_COVER_SCREEN");
    // The size asked for does not matter in this scale type: the width is that of the screen area.
    rect.SetSize(1, 1);
    EXPECT_EQ(rect.width, 1024.0f);
    UI_SetArea(2436, 1125, 0, 0, 1024, 768);
    // Changing the area does not resize the component by itself; the layout has to run again.
    rect.UpdateLayout();
    EXPECT_EQ(rect.width, 2436.0f);
    EXPECT_EQ(rect.height, 1125.0f);
    EXPECT_EQ(rect.width_before_scaling, 2436.0f);
}

TEST_F(UIShapesTest, RectangleCopiesTakeTheTemplatesSizeAndLinks)
{
    UICompRectangle source;
    UIComp parent;
    source.SetSize(40, 20);
    source.color = Color{1, 0, 0, 1};
    source.parent = &parent;
    UIComp* copy = source.Clone("copy");
    ASSERT_EQ(copy->type, UICOMP_RECTANGLE);
    EXPECT_EQ(((UICompRectangle*)copy)->rectangleWidth, 40.0f);
    EXPECT_EQ(copy->color.r, 1.0f);
    EXPECT_EQ(copy->parent, &parent);
    // The copy takes over the source's inherit link, which is null here, and does not point to the
    // source itself.
    EXPECT_EQ(copy->inherit, nullptr); // the source's own template
    EXPECT_TRUE(reports.lines.empty());
    delete copy;
}

TEST_F(UIShapesTest, RectanglesResizeToTheCursorAroundTheirAnchor)
{
    UICompRectangle rect;
    // Half of the 1024 by 768 area puts the anchor at 512, 384. The cursor is 50 to the right and
    // 20 below. With horizontal centring the rectangle grows to both sides, so its width is 2 * 50
    // = 100, while the height is the plain distance, 20.
    rect.position = Vector3{0.5f, 0.5f, 0};
    rect.align = UIALIGN_HCENTER;
    UI_GetContext()->cursorX = 562;
    UI_GetContext()->cursorY = 404;
    rect.ResizeToCursor();
    EXPECT_EQ(rect.rectangleWidth, 100.0f);
    EXPECT_EQ(rect.rectangleHeight, 20.0f);
}

TEST_F(UIShapesTest, MarkersMeasureTheirAreaAndAreNeverCulled)
{
    UICompMarker marker;
    EXPECT_FALSE(marker.UsesTransformMatrix());
    marker.scale = 0.5f;
    marker.UpdateLayout();
    EXPECT_EQ(marker.width, 32.0f);
    EXPECT_EQ(marker.width_before_scaling, 64.0f);
    // The negative height is ignored and the default of 64 stays.
    marker.SetSize(200, -1);
    EXPECT_EQ(marker.areaWidth, 200.0f);
    EXPECT_EQ(marker.areaHeight, 64.0f);
    // The marker now starts left of the screen and must still count as visible.
    marker.position.x = -5;
    EXPECT_TRUE(marker.IsInsideVisibleArea());

    UI_GetContext()->cursorX = 100;
    UI_GetContext()->cursorY = 50;
    marker.position = Vector3{0, 0, 0};
    marker.align = UIALIGN_VCENTER;
    // The scale of 0.5 is undone when the cursor distance becomes a size. The width is 100 / 0.5 =
    // 200. The height is centred, so it is 2 * 50 / 0.5 = 200.
    marker.ResizeToCursor();
    EXPECT_EQ(marker.areaWidth, 200.0f);
    EXPECT_EQ(marker.areaHeight, 200.0f);

    marker.enablesScissorRectangle = true;
    UIComp* copy = marker.Clone("m2");
    EXPECT_TRUE(((UICompMarker*)copy)->enablesScissorRectangle);
    EXPECT_EQ(((UICompMarker*)copy)->areaWidth, 200.0f);
    delete copy;
}

TEST_F(UIShapesTest, ImagesSizeFromTheirBitmapUnlessForced)
{
    UICompImage image;
    EXPECT_EQ(image.type, UICOMP_IMAGE);
    image.UpdateLayout();
    EXPECT_EQ(image.width, 16.0f);
    EXPECT_EQ(image.height, 16.0f);

    // A bitmap with one side missing: the width is 40 * 2 = 80, and the zero height counts as 16,
    // which gives 32.
    FakeBitmap bitmap(40, 0);
    image.bitmap = &bitmap.record;
    image.scale = 2;
    image.UpdateLayout();
    EXPECT_EQ(image.width, 80.0f);
    EXPECT_EQ(image.height, 32.0f);

    image.SetSize(-1, 50);
    // A negative size is stored as 0, meaning not forced, so the width follows the bitmap again
    // and can't be resized, while the forced height can.
    EXPECT_EQ(image.forceWidth, 0);
    EXPECT_EQ(image.forceHeight, 50);
    EXPECT_FALSE(image.CanResizeWidth());
    EXPECT_TRUE(image.CanResizeHeight());
    image.UpdateLayout();
    EXPECT_EQ(image.height, 100.0f);
    // bitmap is declared after image and is destroyed first, so the image lets go of the record
    // before that.
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, FittedImagesKeepTheirSizeOverRepeatedLayouts)
{
    UI_SetArea(1000, 500, 0, 0, 1024, 768);
    FakeBitmap bitmap(100, 100);
    UICompImage image;
    image.bitmap = &bitmap.record;
    image.scale_type = UISCALE_FIT_INSIDE_SCREEN;
    // The fit factor is the smaller of 1000 / 100 and 500 / 100, so 5, and both sides become 500.
    // Running the layout three times shows that it starts from the bitmap each time; starting from
    // the last result would multiply the size again.
    for (int i = 0; i < 3; ++i)
    {
        image.UpdateLayout();
        EXPECT_FLOAT_EQ(image.width, 500.0f);
        EXPECT_FLOAT_EQ(image.height, 500.0f);
    }
    image.scale_type = UISCALE_STRETCH_TO_COVER_SCREEN;
    image.scale = 2;
    image.UpdateLayout();
    EXPECT_EQ(image.width, 1000.0f);
    // The stretched width is 1000 whatever the scale, so the size before scaling is worked back as
    // 1000 / 2 = 500.
    EXPECT_EQ(image.width_before_scaling, 500.0f);
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, LoopingSequencesShowTheirFramesThenHoldTheLast)
{
    FakeBitmap bitmap(8, 8, 40);
    UICompImage image;
    image.bitmap = &bitmap.record;
    image.animLoopTime = 2;
    image.animPauseTime = 1;
    const struct
    {
        float dt;
        int frame;
    } steps[] = {{1.0f, 20}, {1.0f, 39}, {0.5f, 39}, {0.5f, 39}, {0.25f, 5}};
    for (const auto& s : steps)
    {
        image.Update(s.dt);
        EXPECT_EQ(image.animFrame, s.frame) << "key " << image.animKey;
    }
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, PingPongRunsForwardThenBack)
{
    FakeBitmap bitmap(8, 8, 10);
    UICompImage image;
    image.bitmap = &bitmap.record;
    image.animMode = UIIMAGE_PINGPONG;
    // The loop time covers both directions, 2 seconds each. Key 1 gives 1 / 2 * 10 = 5 on the way
    // out, key 3 has 1 second left and gives 5 again, and key 3.9 has 0.1 left, which rounds down
    // to frame 0.
    image.animLoopTime = 4;
    image.Update(1.0f);
    EXPECT_EQ(image.animFrame, 5);
    image.Update(2.0f);
    EXPECT_EQ(image.animFrame, 5);
    image.Update(0.9f);
    EXPECT_EQ(image.animFrame, 0);
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, AZeroLoopTimeFreezesOnTheFirstFrameAndStaticKeepsItsFrame)
{
    FakeBitmap bitmap(8, 8, 10);
    UICompImage image;
    image.bitmap = &bitmap.record;
    const int modes[] = {UIIMAGE_LOOP_FOREVER, UIIMAGE_PINGPONG, UIIMAGE_LOOP_FOREVER_NONLINEAR,
                         UIIMAGE_LOOP_ONCE};
    for (int mode : modes)
    {
        image.animMode = mode;
        // The nonlinear mode works out its own loop time from frame numbers and rate, so a zero
        // rate takes the place of the zero loop time there.
        image.animLoopTime = mode == UIIMAGE_LOOP_FOREVER_NONLINEAR ? 1.0f : 0.0f;
        bitmap.record.frame_rate = mode == UIIMAGE_LOOP_FOREVER_NONLINEAR ? 0.0f : 30.0f;
        // Starts away from 0, so that a mode which leaves the frame alone would fail the check.
        image.animFrame = 7;
        image.Update(0.3f);
        EXPECT_EQ(image.animFrame, 0) << "mode " << mode;
    }
    image.animMode = UIIMAGE_STATIC;
    image.animFrame = 7;
    image.Update(0.3f);
    EXPECT_EQ(image.animFrame, 7);
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, NonlinearSequencesFollowTheirFrameNumbers)
{
    FakeBitmap bitmap(8, 8, 4, 10); // frames 0, 2, 5, 9 at 10 per second: one pass is 1 second
    const int numbers[] = {0, 2, 5, 9};
    for (int i = 0; i < 4; ++i)
    {
        // animFrame is an index into frames, while the timing follows these numbers. Index i is
        // shown when the target lies above its number and not above the next one: target 4 lies
        // between 2 and 5, so index 1.
        bitmap.frames[i].current_frame = numbers[i];
    }
    UICompImage image;
    image.bitmap = &bitmap.record;
    image.animMode = UIIMAGE_LOOP_FOREVER_NONLINEAR;
    image.Update(0.1f); // target 1: between frames 0 and 2
    EXPECT_EQ(image.animFrame, 0);
    // Update filled this in: the last number, 9, plus one makes 10 frames at 10 per second.
    EXPECT_FLOAT_EQ(image.animLoopTime, 1.0f);
    image.Update(0.3f); // target 4
    EXPECT_EQ(image.animFrame, 1);
    image.Update(0.45f); // target 8
    EXPECT_EQ(image.animFrame, 2);
    image.Update(0.1f); // target 9: frame 5 lies below it and frame 9 reaches it
    EXPECT_EQ(image.animFrame, 2);
    // Set directly so that the next step lands exactly on the loop time of 1, which still counts
    // as the end of this pass and does not wrap to the start.
    image.animKey = 0.5f;
    image.Update(0.5f); // target 10: no pair holds it, the last frame
    EXPECT_EQ(image.animFrame, 3);
    image.bitmap = nullptr;
}

TEST_F(UIShapesTest, ImageTemplatesShareTheirBitmapAndClonesTheirAnimation)
{
    FakeBitmap bitmap(30, 10);
    UICompImage source;
    source.bitmap = &bitmap.record;
    source.animMode = UIIMAGE_PINGPONG;
    source.animLoopTime = 3;
    source.forceWidth = 12;
    UIComp* copy = source.Clone("copy");
    UICompImage* image = (UICompImage*)copy;
    EXPECT_EQ(image->bitmap, &bitmap.record);
    EXPECT_EQ(image->animMode, UIIMAGE_PINGPONG);
    EXPECT_EQ(image->animLoopTime, 3.0f);
    EXPECT_EQ(image->forceWidth, 12);
    // Cloning shares the pointer without changing the count in the record.
    EXPECT_EQ(bitmap.record.reference_count, 0);
    // The record is a local of this test, so both images drop it before either is destroyed.
    image->bitmap = nullptr;
    source.bitmap = nullptr;
    delete copy;
}

TEST_F(UIShapesTest, TheFactoryAndFilesMakeTheClasses)
{
    UISet set("ui/shapes.xml");
    ASSERT_TRUE(set.LoadFromText(UIFile("<node name=\"r\" type=\"RECTANGLE\" rectangle.width=\"10\" "
                                        "rectangle.height=\"5\"/>\n"
                                        "<node name=\"m\" type=\"MARKER\" marker.area_width=\"8\"/>\n"
                                        "<node name=\"i\" type=\"IMAGE\" image.force_width=\"7\" "
                                        "image.anim_mode=\"STATIC\" image.anim_key=\"2\"/>\n")
                                     .c_str()));
    // The test runs no UpdateLayout, so loading the file has already laid the components out.
    EXPECT_EQ(set.GetComp("r")->width, 10.0f);
    EXPECT_EQ(set.GetComp("m")->width, 8.0f);
    EXPECT_EQ(set.GetComp("i")->width, 7.0f);
    EXPECT_EQ(((UICompImage*)set.GetComp("i"))->animKey, 2.0f);
    std::string written = UIWrittenText(set);
    EXPECT_NE(written.find("image.anim_mode=\"STATIC\""), std::string::npos);
    // anim_key is read from a file, as the 2 above shows, but is not written back.
    EXPECT_EQ(written.find("anim_key"), std::string::npos);
    EXPECT_TRUE(reports.lines.empty());
}
