// Rectangle, marker and image components drawn through their world matrices on the headless GL context
// and read back.
#include <cstring>
#include <memory>
#include <vector>

#include "../../../engine/graphics/GLTestContext.cpp"
#include "../../../engine/graphics/RendererTestSupport.cpp"
#include "../UITestSupport.h"
#include "cv/Bitmap.h"
#include "cv/GLEntryPoints.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderTable.h"
#include "ui/UICompImage.h"
#include "ui/UICompLight.h"
#include "ui/UICompMarker.h"
#include "ui/UICompPath.h"
#include "ui/UICompRectangle.h"
#include "ui/UICompWarpGrid.h"

namespace
{
// Draws UI components on a GL context and judges them mostly by the colour of single pixels. SetUp
// starts drawing, fits the UI area to the context, sets the projection and clears to black;
// DrawComp then submits one component and Pixel flushes and reads back. MakeBitmap supplies
// textures that the fixture owns until TearDown. The UI area, blend mode, drawing depth and editor
// flag are shared state, so whatever changes one of them has to put it back.
const uint32_t kRedPixel = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kGreenPixel = 0x00FF00FFu;
const uint32_t kBlackPixel = 0x000000FFu;

class UIDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // A skip inside the base SetUp returns from that function only, so this one has to stop by
        // itself before it touches the context.
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(true);
        UI_SetArea(context->width, context->height, 0, 0, context->width, context->height);
        UI_SetHooks(nullptr);
        // The screen manager's UI projection: the UI plane at 0.3 of the depth range.
        float d = UI_GetContext()->depthRange;
        CV_Graphics_SetProjectionDepthRange(0.02f * d + 0.5f, 0.3f * d, 0.8f * d);
        CV_Graphics_ClearRGB(0, 0, 0);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            for (auto& bitmap : bitmaps)
            {
                // The textures have to go while the context still exists, before the base TearDown
                // runs.
                GLRenderer::DeleteTexture(bitmap->texture);
            }
            CVI_ReleaseFormatStreams();
        }
        bitmaps.clear();
        UI_SetArea(1024, 768, 0, 0, 1024, 768);
        RendererFixture::TearDown();
    }

    // A ready bitmap whose left half is red and right half green.
    cv_bitmap_t* MakeBitmap(int width, int height)
    {
        // Each bitmap has its own allocation, so the returned pointer stays valid when the vector
        // grows.
        bitmaps.push_back(std::make_unique<cv_bitmap_t>());
        cv_bitmap_t* bitmap = bitmaps.back().get();
        memset(bitmap, 0, sizeof(*bitmap));
        bitmap->width = width;
        bitmap->height = height;
        bitmap->depth = 1;
        bitmap->format = CV_TEXTURE_FORMAT_RGBA8;
        bitmap->type = CV_TEXTURE_TYPE_2D;
        bitmap->mip_levels = 1;
        EXPECT_TRUE(GLRenderer::CreateTexture(bitmap));
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = &pixels[((size_t)y * width + x) * 4];
                // For a width of 32, columns 0 to 15 are red and 16 to 31 green. The rows are all
                // alike, so pixels tell left from right but not top from bottom.
                p[0] = x < width / 2 ? 255 : 0;
                p[1] = x < width / 2 ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        }
        GLRenderer::UploadTexture(bitmap->texture, GL_RGBA8, width, height, 1, GL_UNSIGNED_BYTE,
                                  pixels.data(), true);
        bitmap->state = CV_BITMAP_STATE_READY;
        bitmap->texture_ready = 1;
        bitmap->uv_left = 0;
        bitmap->uv_right = 1;
        bitmap->uv_top = 1;
        bitmap->uv_bottom = 0;
        return bitmap;
    }

    // Draws the component as a screen does: through its world matrix at drawing depth 0.
    static void DrawComp(UIComp* comp)
    {
        if (!comp->UsesTransformMatrix())
        {
            comp->Draw();
            return;
        }
        Matrix4 world = comp->GetWorldMatrix();
        HighLevelRenderer::PushWorldTransform(&world);
        float zero = 0.0f;
        CV_Graphics_SetDepth(&zero);
        comp->Draw();
        HighLevelRenderer::PopWorldTransform();
        // Puts back the UI plane that SetUp gave the projection; otherwise a component drawn next
        // without a matrix would inherit depth 0.
        float plane = 0.3f * UI_GetContext()->depthRange;
        CV_Graphics_SetDepth(&plane);
    }

    uint32_t Pixel(int x, int y)
    {
        // Drawing is batched, so without the flush the read could miss what was just submitted.
        CV_Graphics_FlushBatch();
        // Callers count y from the top and ReadPixel from the bottom: y 0 becomes row height - 1.
        return context->ReadPixel(x, context->height - 1 - y);
    }

    std::vector<std::unique_ptr<cv_bitmap_t>> bitmaps;
};
} // namespace

TEST_F(UIDrawHeadlessTest, RectanglesFillTheirBoxInTheirColour)
{
    UICompRectangle rect;
    rect.position = Vector3{0.25f, 0.25f, 0};
    rect.color = Color{1, 0, 0, 1};
    rect.scale = 2;
    rect.SetSize(8, 8); // 16 x 16 pixels from (16, 16)
    DrawComp(&rect);
    // The box spans 16 to 32 on both axes, so 20 and 30 lie inside, 34 and 12 outside. The samples
    // keep off the edges, where rounding could decide the colour.
    EXPECT_EQ(Pixel(20, 20), kRedPixel);
    EXPECT_EQ(Pixel(30, 30), kRedPixel);
    EXPECT_EQ(Pixel(34, 34), kBlackPixel);
    EXPECT_EQ(Pixel(12, 20), kBlackPixel);
}

TEST_F(UIDrawHeadlessTest, NothingIsDrawnWithoutAlphaOrWithAZeroSide)
{
    UIComp parent;
    // The rectangle's own colour is opaque white; only the parent's alpha hides it.
    parent.alpha = 0;
    UICompRectangle faded;
    faded.parent = &parent;
    faded.color = Color{1, 1, 1, 1};
    faded.SetSize(64, 64);
    DrawComp(&faded);
    UICompRectangle flat;
    flat.color = Color{1, 1, 1, 1};
    flat.SetSize(64, 0);
    DrawComp(&flat);
    EXPECT_EQ(Pixel(8, 8), kBlackPixel);
}

TEST_F(UIDrawHeadlessTest, MultiplyingBlendModesPremultiplyTheColour)
{
    UICompRectangle rect;
    rect.color = Color{1, 0.5f, 0, 0.5f};
    rect.blend_mode = 5; // MULTIPLY
    rect.SetSize(4, 4);
    DrawComp(&rect);
    // Reads the colour state instead of a pixel: red 1 x 0.5 and green 0.5 x 0.5 are
    // premultiplied, while alpha stays 0.5.
    float r, g, b, a;
    CV_Graphics_GetColor(&r, &g, &b, &a);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(g, 0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    CV_Graphics_SetBlendMode(1);
}

TEST_F(UIDrawHeadlessTest, AMarkerPairClipsTheComponentsBetweenThem)
{
    UICompMarker open;
    open.enablesScissorRectangle = true;
    open.SetSize(32, 32);
    UICompRectangle rect;
    rect.color = Color{0, 1, 0, 1};
    rect.SetSize(64, 64);
    UICompMarker close;
    close.disablesScissorRectangle = true;
    DrawComp(&open);
    DrawComp(&rect);
    DrawComp(&close);
    // -1 means an empty scissor stack: the closing marker popped what the opening one pushed. Of
    // the 64 x 64 rectangle only the first 32 x 32 may show, hence black at 40 to the right and
    // below.
    EXPECT_EQ(g_cvFrontEnd.scissorTop, -1);
    EXPECT_EQ(Pixel(8, 8), kGreenPixel);
    EXPECT_EQ(Pixel(40, 8), kBlackPixel);
    EXPECT_EQ(Pixel(8, 40), kBlackPixel);

    UICompMarker both; // pushes and pops in the same draw
    both.enablesScissorRectangle = true;
    both.disablesScissorRectangle = true;
    DrawComp(&both);
    EXPECT_EQ(g_cvFrontEnd.scissorTop, -1);
}

TEST_F(UIDrawHeadlessTest, MirroredImagesDrawFlippedAndLeaveTheBitmapAsItWas)
{
    cv_bitmap_t* bitmap = MakeBitmap(32, 32);
    UICompImage image;
    image.bitmap = bitmap;
    image.UpdateLayout();
    DrawComp(&image);
    EXPECT_EQ(Pixel(4, 16), kRedPixel);
    EXPECT_EQ(Pixel(28, 16), kGreenPixel);

    CV_Graphics_ClearRGB(0, 0, 0);
    image.draw_mode = UIDRAW_MIRRORED_HORIZONTAL;
    DrawComp(&image);
    EXPECT_EQ(Pixel(4, 16), kGreenPixel);
    EXPECT_EQ(Pixel(28, 16), kRedPixel);
    // The bitmap is only pointed to and other components could draw it too, so a mirrored draw
    // must not leave its coordinates swapped.
    EXPECT_EQ(bitmap->uv_left, 0.0f);
    EXPECT_EQ(bitmap->uv_right, 1.0f);

    // A forced size draws one stretched quad.
    CV_Graphics_ClearRGB(0, 0, 0);
    image.forceWidth = 64;
    image.position.y = 0.5f;
    DrawComp(&image);
    // The draw mode is still mirrored, yet red is on the left again: the stretched quad is not
    // flipped. At 64 wide the colours meet at x 32, so 20 is red, where an unstretched, unflipped
    // image would be green.
    EXPECT_EQ(Pixel(20, 40), kRedPixel);
    EXPECT_EQ(Pixel(44, 40), kGreenPixel);
    image.bitmap = nullptr;
}

TEST_F(UIDrawHeadlessTest, AnUnwarpedGridDrawsItsBitmapCellByCell)
{
    cv_bitmap_t* bitmap = MakeBitmap(32, 32);
    UICompWarpGrid grid;
    grid.bitmap = bitmap;
    grid.warpType = UIWARP_HEAT_HAZE;
    // Zero power leaves the haze's vertices at their base positions, so the bitmap must appear
    // undistorted.
    grid.warpPower = 0;
    ASSERT_TRUE(grid.AllocateGridVertices(4, 4));
    grid.UpdateLayout();
    DrawComp(&grid);
    EXPECT_EQ(Pixel(4, 16), kRedPixel);
    EXPECT_EQ(Pixel(28, 16), kGreenPixel);
    EXPECT_EQ(Pixel(40, 16), kBlackPixel);
    // A grid of one column draws nothing.
    CV_Graphics_ClearRGB(0, 0, 0);
    // The allocation itself succeeds, but cells need two neighbouring columns and 1 - 1 leaves
    // none.
    ASSERT_TRUE(grid.AllocateGridVertices(1, 4));
    DrawComp(&grid);
    EXPECT_EQ(Pixel(4, 16), kBlackPixel);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(UIDrawHeadlessTest, LightsAndPathsShowOnlyInTheEditor)
{
    UICompLight light;
    light.position = Vector3{0.25f, 0.25f, 0};
    light.color = Color{1, 0, 0, 1};
    light.UpdateLayout();
    UICompPath path;
    path.AddPoint(0, 40);
    path.AddPoint(60, 40);
    path.Refresh();
    DrawComp(&light);
    DrawComp(&path);
    UIPoint c = light.GetCenter();
    // This read has to come before editor mode is switched on, as it shows that the first two
    // draws left the pixel black.
    EXPECT_EQ(Pixel((int)c.x, (int)c.y), kBlackPixel);
    UI_GetContext()->editorMode = true;
    DrawComp(&light);
    DrawComp(&path);
    UI_GetContext()->editorMode = false;
    EXPECT_EQ(Pixel((int)c.x, (int)c.y), kRedPixel);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
}
