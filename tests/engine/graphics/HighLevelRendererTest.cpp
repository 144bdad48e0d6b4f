// The front end on the headless context: stack rules and their refusals, the pending-state rule with the
// 2D batch read back as pixels, triangle draws and geometry-buffer draws.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "GLCallCounter.h"
#include "RendererTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Engine.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Memory.h"
#include "cv/ShaderTable.h"

using cvtest::GLCallCounter;
using cvtest::RendererFixture;

namespace
{
// Not the byte order of vertex colours, which hold alpha, red, green, blue from the top.
// 0xFF0000FF is a red pixel here but opaque blue in a vertex.
const uint32_t kRedPixel = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kGreenPixel = 0x00FF00FFu;
const uint32_t kBluePixel = 0x0000FFFFu;
const uint32_t kBlackPixel = 0x000000FFu;

// Starts drawing on the headless context and owns the bitmaps and the call counter a test uses.
// LoggedSince looks only at console lines added after firstLine.
class FrontEndTest : public RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // GoogleTest still runs TearDown after a skip in SetUp, so both functions test for it
        // before they touch the renderer.
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(true);
        firstLine = CVI_GetConsole()->history.Count();
    }

    void TearDown() override
    {
        // Comes first so that the clean-up runs on the real entry points and no wrapper outlives
        // the counter, which is a member of this object. It does nothing if the test never
        // installed it.
        counter.Restore();
        if (!IsSkipped())
        {
            // Throws away quads still queued, whose textures are deleted just below.
            g_cvBatch.vertexCount = 0;
            for (auto& bitmap : bitmaps)
            {
                GLRenderer::DeleteTexture(bitmap->texture);
            }
            CVI_ReleaseFormatStreams();
        }
        bitmaps.clear();
        RendererFixture::TearDown();
    }

    // A ready bitmap whose texture holds one colour (bytes R, G, B, A).
    cv_bitmap_t* MakeBitmap(int width, int height, uint32_t rgba)
    {
        // The vector holds pointers, so a bitmap's address stays the same when later calls make
        // the vector grow; tests keep these raw pointers.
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
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // 0x00FF00FF becomes the bytes 00 FF 00 FF, an opaque green texel.
            pixels[i] = (uint8_t)(rgba >> 24);
            pixels[i + 1] = (uint8_t)(rgba >> 16);
            pixels[i + 2] = (uint8_t)(rgba >> 8);
            pixels[i + 3] = (uint8_t)rgba;
        }
        GLRenderer::UploadTexture(bitmap->texture, GL_RGBA8, width, height, 1, GL_UNSIGNED_BYTE,
                                  pixels.data(), true);
        // Draws pass over a bitmap whose state is not ready, as AlphaRulesOfTheQuadDraws checks
        // with the loading state.
        bitmap->state = CV_BITMAP_STATE_READY;
        bitmap->texture_ready = 1;
        return bitmap;
    }

    // A pixel of the screen in engine coordinates (y downward), after the batch is drawn.
    uint32_t Pixel(int x, int y)
    {
        // Draw calls may only have queued their quads, so without this the read could come before
        // the drawing.
        CV_Graphics_FlushBatch();
        // GL counts rows from the bottom: with a height of 64, engine row 5 is GL row 58.
        return context->ReadPixel(x, context->height - 1 - y);
    }

    void SetColor(float r, float g, float b, float a = 1.0f)
    {
        const float rgba[4] = {r, g, b, a};
        CV_Graphics_SetColorRGBA(rgba);
    }

    void Rect(float x, float y, float w, float h) { CV_Graphics_DrawRect(&x, &y, &w, &h); }

    bool LoggedSince(const char* text) { return Logged(text, (size_t)firstLine); }

    int firstLine = 0;
    std::vector<std::unique_ptr<cv_bitmap_t>> bitmaps;
    GLCallCounter counter;
};

// ---------------------------------------------------------------------------------------------------------
// Stacks.

TEST_F(FrontEndTest, WorldStackTakesThirtyOnePushesAndKeepsItsBottom)
{
    // World pushes multiply, so the top's scale tells how many took effect: 31 doublings over the
    // identity at the bottom give 2^31, which a float holds exactly.
    Matrix4 scale;
    scale.At(0, 0) = 2.0f;
    for (int i = 0; i < 31; ++i)
    {
        HighLevelRenderer::PushWorldTransform(&scale);
    }
    EXPECT_FALSE(LoggedSince("Attempting to push to full stack."));
    const float top = CV_Graphics_PeekWorldTransform().At(0, 0);
    EXPECT_FLOAT_EQ(top, std::pow(2.0f, 31.0f));
    // The stack now holds 32 entries. Had this push been taken, the top would be the identity with
    // scale 1, so an unchanged 2^31 proves the refusal.
    HighLevelRenderer::PushWorldTransform(nullptr);
    EXPECT_TRUE(LoggedSince("HighLevelRenderer::PushWorldTransform(): Attempting to push to full stack."));
    EXPECT_FLOAT_EQ(CV_Graphics_PeekWorldTransform().At(0, 0), top);
    for (int i = 0; i < 31; ++i)
    {
        HighLevelRenderer::PopWorldTransform();
    }
    // One pop more than there were accepted pushes: it is reported and the bottom entry stays,
    // which is why depths[0] is 1 and not 0.
    HighLevelRenderer::PopWorldTransform();
    EXPECT_TRUE(LoggedSince("HighLevelRenderer::PopWorldTransform(): Attempting to pop from empty stack."));
    EXPECT_FLOAT_EQ(CV_Graphics_PeekWorldTransform().At(0, 0), 1.0f);
    int depths[4];
    CVI_GetRenderStackDepths(depths);
    EXPECT_EQ(depths[0], 1);
}

TEST_F(FrontEndTest, WorldPushMultipliesAndAPushWithoutMatrixIsTheIdentity)
{
    Matrix4 move;
    move.At(0, 3) = 5.0f;
    HighLevelRenderer::PushWorldTransform(&move);
    HighLevelRenderer::PushWorldTransform(&move);
    // Translation sits in column 3, and two moves of 5 add up to 10.
    EXPECT_FLOAT_EQ(CV_Graphics_PeekWorldTransform().At(0, 3), 10.0f);
    // A push without a matrix does not multiply: the 10 is gone until this entry is popped.
    HighLevelRenderer::PushWorldTransform(nullptr);
    EXPECT_FLOAT_EQ(CV_Graphics_PeekWorldTransform().At(0, 3), 0.0f);
    // The view stack stores what it is given and yields the camera position.
    Matrix4 view;
    // With no rotation the camera stands at the negated translation: -3 gives 3 and 4 gives -4.
    view.At(0, 3) = -3.0f;
    view.At(2, 3) = 4.0f;
    HighLevelRenderer::PushViewTransform(&view);
    const float* position = CV_Graphics_GetViewPosition();
    EXPECT_FLOAT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(position[2], -4.0f);
    HighLevelRenderer::PopViewTransform();
    EXPECT_FLOAT_EQ(CV_Graphics_GetViewPosition()[0], 0.0f);
}

TEST_F(FrontEndTest, RenderTargetPushOnAFullStackStillMovesProjectionAndWorld)
{
    cv_bitmap_t* target = MakeBitmap(16, 16, 0);
    // The target stack starts with one entry and the projection stack with none, so 31 pushes give
    // depths of 32 and 31.
    for (int i = 0; i < 31; ++i)
    {
        CV_Graphics_PushRenderTarget(target);
    }
    int depths[4];
    CVI_GetRenderStackDepths(depths);
    EXPECT_EQ(depths[3], 32);
    EXPECT_EQ(depths[2], 31);
    // The target stack refuses this push, yet the projection depth still goes from 31 to 32. The
    // world depth reads 32, the most that stack takes.
    CV_Graphics_PushRenderTarget(target);
    EXPECT_TRUE(LoggedSince("HighLevelRenderer::PushRenderTargets(): Attempting to push to full stack."));
    CVI_GetRenderStackDepths(depths);
    EXPECT_EQ(depths[3], 32);
    EXPECT_EQ(depths[2], 32);
    EXPECT_EQ(depths[0], 32);
    EXPECT_EQ(CV_Graphics_PeekRenderTarget(), target);
    int width = 0;
    int height = 0;
    CV_Graphics_GetViewportSize(&width, &height);
    EXPECT_EQ(width, 16);
    // As many pops as push calls, the refused one included, bring the stacks back to 1, 0 and 1.
    // Callers can therefore pair pushes and pops without asking whether a push was taken.
    for (int i = 0; i < 32; ++i)
    {
        HighLevelRenderer::PopRenderTargets();
    }
    CVI_GetRenderStackDepths(depths);
    EXPECT_EQ(depths[3], 1);
    EXPECT_EQ(depths[2], 0);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(CV_Graphics_PeekRenderTarget(), nullptr);
    CV_Graphics_GetViewportSize(&width, &height);
    EXPECT_EQ(width, context->width);
}

TEST_F(FrontEndTest, RenderTargetPushDrawsIntoTheTarget)
{
    cv_bitmap_t* target = MakeBitmap(16, 16, 0);
    CV_Graphics_PushRenderTarget(target);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
    SetColor(1.0f, 0.0f, 0.0f);
    Rect(0.0f, 0.0f, 8.0f, 8.0f);
    // ReadPixel does not flush, so the queued rectangle has to be drawn by hand before the reads.
    CV_Graphics_FlushBatch();
    // Rows of the target as GL counts them, from the bottom.
    EXPECT_EQ(context->ReadPixel(13, 15 - 13), kBluePixel);
    // The target has 16 rows, so engine row 2 is GL row 13. Pixel can't be used here because it
    // flips with the screen's height.
    EXPECT_EQ(context->ReadPixel(2, 15 - 2), kRedPixel);
    HighLevelRenderer::PopRenderTargets();
    CV_Graphics_ClearRGB(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Pixel(40, 40), kGreenPixel);
}

// A target whose texture is made again between two pushes (a render target released and taken again by a
// new stage, with nothing drawn to the screen in between) is attached again: the framebuffer is complete and
// the second clear lands in the new texture.
TEST_F(FrontEndTest, RenderTargetPushedAgainAfterItsTextureWasMadeAgainDrawsIntoTheNewTexture)
{
    cv_bitmap_t* target = MakeBitmap(16, 16, 0);
    CV_Graphics_PushRenderTarget(target);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
    HighLevelRenderer::PopRenderTargets();
    // The bitmap stays the same object and only its texture is replaced, so a check that compares
    // bitmap pointers would not notice the change.
    GLRenderer::DeleteTexture(target->texture);
    target->texture = nullptr;
    target->texture_ready = 0;
    ASSERT_TRUE(GLRenderer::CreateTexture(target));
    target->texture_ready = 1;
    // glGetError hands out one recorded error at a time; emptying them here ties the later check
    // to the second push and clear.
    while (g_cvGL.GetError() != GL_NO_ERROR)
    {
    }
    CV_Graphics_PushRenderTarget(target);
    CV_Graphics_ClearRGB(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(g_cvGL.CheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(context->ReadPixel(5, 5), kRedPixel);
    HighLevelRenderer::PopRenderTargets();
}

// Copying a render target to pixels reads its picture back from the GPU, rows from the top, with draws still
// in the batch included: directly while it is the target, and through a refresh after it was popped (the
// path of the screen grab and the stage editor's camera preview).
TEST_F(FrontEndTest, RenderTargetPixelsAreReadBackFromTheGPU)
{
    for (bool refreshAfterPop : {false, true})
    {
        SCOPED_TRACE(refreshAfterPop);
        cv_bitmap_t* target = MakeBitmap(16, 8, 0);
        target->flags |= CV_BITMAP_FLAG_RENDER_TARGET;
        // The bitmap lives until TearDown but this array only for one pass of the loop, so the
        // name is set back to null at the end.
        char name[] = "readback";
        target->name = name;
        target->pixel_width = 16;
        target->pixel_height = 8;
        CV_Graphics_PushRenderTarget(target);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
        SetColor(1.0f, 0.0f, 0.0f);
        // A 4x2 rectangle in the corner of a 16x8 target: swapped axes or upside-down rows would
        // change at least one of the pixels checked below.
        Rect(0.0f, 0.0f, 4.0f, 2.0f);
        if (refreshAfterPop)
        {
            // The rectangle is still queued at this pop, so the refresh gives the right picture
            // only if the quad reached the target first.
            HighLevelRenderer::PopRenderTargets();
            CV_Graphics_RefreshBitmap(target);
        }
        else
        {
            EXPECT_EQ(CV_Graphics_CopyBitmapRenderTargetDataToPixels(target), 1);
            HighLevelRenderer::PopRenderTargets();
        }
        ASSERT_NE(target->pixels, nullptr);
        auto at = [&](int x, int y)
        {
            // Rows are 16 pixels of 4 bytes without padding: (3, 1) starts at byte (16 + 3) * 4 =
            // 76.
            const uint8_t* p = target->pixels + ((size_t)y * 16 + x) * 4;
            return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
        };
        EXPECT_EQ(at(0, 0), kRedPixel);
        EXPECT_EQ(at(3, 1), kRedPixel);
        // The first pixels outside the rectangle, to its right and below it, pin down its exact
        // size.
        EXPECT_EQ(at(4, 0), kBluePixel);
        EXPECT_EQ(at(0, 2), kBluePixel);
        EXPECT_EQ(at(15, 7), kBluePixel);
        CV_Core_Free(target->pixels);
        target->pixels = nullptr;
        target->name = nullptr;
    }
}

TEST_F(FrontEndTest, ScissorPushesClipAndIntersect)
{
    // Arguments are position and size, while the stored values are edges: -10 to 20, cut at the
    // screen's border, is kept as 0, 0, 20, 20.
    CV_Graphics_PushScissorRectangle(-10, -10, 30, 30);
    EXPECT_EQ(std::vector<int>(g_cvRenderState.scissor, g_cvRenderState.scissor + 4),
              (std::vector<int>{0, 0, 20, 20}));
    // This one spans 10 to 40, and its overlap with the entry below, 0 to 20, is 10 to 20.
    CV_Graphics_PushScissorRectangle(10, 10, 30, 30);
    EXPECT_EQ(std::vector<int>(g_cvRenderState.scissor, g_cvRenderState.scissor + 4),
              (std::vector<int>{10, 10, 20, 20}));
    // 40 to 45 does not meet 10 to 20; the empty overlap is stored as four zeros, which differs
    // from having no scissor at all.
    CV_Graphics_PushScissorRectangle(40, 40, 5, 5);
    EXPECT_EQ(std::vector<int>(g_cvRenderState.scissor, g_cvRenderState.scissor + 4),
              (std::vector<int>{0, 0, 0, 0}));
    HighLevelRenderer::PopScissorRectangle();
    HighLevelRenderer::PopScissorRectangle();
    EXPECT_EQ(std::vector<int>(g_cvRenderState.scissor, g_cvRenderState.scissor + 4),
              (std::vector<int>{0, 0, 20, 20}));
    HighLevelRenderer::PopScissorRectangle();
    // With the stack empty, the first value is -1, the mark for no scissor.
    EXPECT_EQ(g_cvRenderState.scissor[0], -1);
    HighLevelRenderer::PopScissorRectangle();
    EXPECT_TRUE(LoggedSince("HighLevelRenderer::PopScissorRectangle(): Attempting to pop from empty stack."));

    // A clear obeys the scissor.
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    CV_Graphics_PushScissorRectangle(0, 0, 8, 8);
    CV_Graphics_ClearRGB(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Pixel(2, 2), kRedPixel);
    EXPECT_EQ(Pixel(20, 20), kBlackPixel);
    HighLevelRenderer::PopScissorRectangle();
}

TEST_F(FrontEndTest, ProjectionDepthRangeRefusesBadBoundsAndPeekGivesTheDefault)
{
    const Matrix4 before = CV_Graphics_PeekProjectionTransform();
    const float nan = std::nanf("");
    const float cases[][3] = {
        {0.5f, 0.5f, 0.5f}, {nan, 0.5f, 1.0f}, {0.1f, 0.5f, INFINITY}, {2.0f, 0.5f, 1.0f}};
    // The refused bounds are an empty range, a NaN, an infinite value and a first bound above the
    // last. After each of them the matrix must be the same bit for bit.
    for (const auto& c : cases)
    {
        CV_Graphics_SetProjectionDepthRange(c[0], c[1], c[2]);
        EXPECT_EQ(memcmp(CV_Graphics_PeekProjectionTransform().m, before.m, sizeof(before.m)), 0);
    }
    EXPECT_EQ(memcmp(before.m, CVI_GetDefaultProjection().m, sizeof(before.m)), 0);
    // A vertex at the projection distance lands on its pixel.
    const Matrix4& p = before;
    const float x = 16.0f, y = 8.0f, z = 0.5f;
    // Clip x is divided by w and mapped from -1..1 to pixels: on a width of 64, x = 16 corresponds
    // to -0.5, and (-0.5 * 0.5 + 0.5) * 64 gives 16 again.
    float cx = p.At(0, 0) * x + p.At(0, 1) * y + p.At(0, 2) * z + p.At(0, 3);
    float cw = p.At(3, 0) * x + p.At(3, 1) * y + p.At(3, 2) * z + p.At(3, 3);
    EXPECT_NEAR((cx / cw * 0.5f + 0.5f) * (float)context->width, x, 1e-3f);
    // Gives the stack an entry of its own; the valid bounds that follow must then change the
    // matrix that the peek returns.
    HighLevelRenderer::PushProjectionTransform(nullptr);
    CV_Graphics_SetProjectionDepthRange(0.2f, 1.0f, 4.0f);
    EXPECT_NE(memcmp(CV_Graphics_PeekProjectionTransform().m, before.m, sizeof(before.m)), 0);
    HighLevelRenderer::PopProjectionTransform();
    HighLevelRenderer::PopProjectionTransform();
    EXPECT_TRUE(
        LoggedSince("HighLevelRenderer::PopProjectionTransform(): Attempting to pop from empty stack."));
}

TEST_F(FrontEndTest, ShaderStackFallsBackToTheDefaultProgram)
{
    // Serves here simply as a program other than the default one.
    cv_shader_t* builtin = g_cvRenderState.distanceFieldProgram;
    HighLevelRenderer::PushShader(builtin);
    EXPECT_EQ(g_cvRenderState.shader, builtin);
    // A null push is an entry of its own that selects the default program, so it needs its own pop
    // before builtin shows again.
    HighLevelRenderer::PushShader(nullptr);
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
    HighLevelRenderer::PopShader();
    EXPECT_EQ(g_cvRenderState.shader, builtin);
    HighLevelRenderer::PopShader();
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
    HighLevelRenderer::PopShader();
    EXPECT_TRUE(LoggedSince("HighLevelRenderer::PopShader(): Attempting to pop from empty stack."));
}

TEST_F(FrontEndTest, ClearDepthWithDepthWritesOffReportsAndKeepsTheBuffer)
{
    CV_Graphics_SetRenderStateValue(4, 0);
    HighLevelRenderer::ClearDepth(1.0f);
    EXPECT_TRUE(LoggedSince(
        "HighLevelRenderer::ClearDepth(): depth writes are disabled, not clearing at this call."));
    CV_Graphics_SetRenderStateValue(4, 1);
    // Moves the mark past the message provoked above, which the next check would otherwise find
    // again.
    firstLine = CVI_GetConsole()->history.Count();
    HighLevelRenderer::ClearDepth(1.0f);
    EXPECT_FALSE(LoggedSince("ClearDepth"));
}

// ---------------------------------------------------------------------------------------------------------
// Drawing state and the batch.

TEST_F(FrontEndTest, RectanglesAndBitmapsReachTheScreen)
{
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    SetColor(1.0f, 0.0f, 0.0f);
    Rect(0.0f, 0.0f, 10.0f, 10.0f);
    // The colour multiplies the texture, so white shows the bitmap as it is; the black set further
    // down turns the same pixels black.
    SetColor(1.0f, 1.0f, 1.0f);
    cv_bitmap_t* green = MakeBitmap(8, 8, 0x00FF00FFu);
    const float x = 20.0f, y = 30.0f;
    CV_Graphics_DrawBitmap(green, &x, &y);
    EXPECT_EQ(Pixel(5, 5), kRedPixel);
    EXPECT_EQ(Pixel(24, 34), kGreenPixel);
    EXPECT_EQ(Pixel(24, 44), kBlackPixel);
    EXPECT_EQ(Pixel(12, 5), kBlackPixel);
    // A line of the current colour.
    SetColor(0.0f, 0.0f, 1.0f);
    // 60.5 is the middle of pixel row 60, which keeps the line off the border between two rows.
    const float x0 = 0.0f, y0 = 60.5f, x1 = 64.0f, y1 = 60.5f;
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
    EXPECT_EQ(Pixel(30, 60), kBluePixel);
    // Colour tints the texture.
    SetColor(0.0f, 0.0f, 0.0f);
    CV_Graphics_DrawBitmap(green, &x, &y);
    EXPECT_EQ(Pixel(24, 34), kBlackPixel);
}

TEST_F(FrontEndTest, NinetyFiveQuadsMakeOneDrawAndTheNinetySixthASecond)
{
    cv_bitmap_t* bitmap = MakeBitmap(4, 4, 0xFFFFFFFFu);
    const float x = 1.0f, y = 1.0f;
    counter.Install();
    counter.Reset();
    for (int i = 0; i < 95; ++i)
    {
        CV_Graphics_DrawBitmap(bitmap, &x, &y);
    }
    // Nothing may be drawn yet: 95 quads still fit into the batch.
    EXPECT_EQ(counter.drawCount, 0);
    // The 96th quad first sends off the 95 waiting, 95 * 6 = 570 indices for two triangles a quad,
    // and then waits alone, which is why the flush below draws 6.
    CV_Graphics_DrawBitmap(bitmap, &x, &y);
    EXPECT_EQ(counter.drawCount, 1);
    EXPECT_EQ(counter.lastDrawIndices, 95 * 6);
    CV_Graphics_FlushBatch();
    EXPECT_EQ(counter.drawCount, 2);
    EXPECT_EQ(counter.lastDrawIndices, 6);
}

TEST_F(FrontEndTest, StateChangesAndLinesEndTheBatch)
{
    cv_bitmap_t* a = MakeBitmap(4, 4, 0xFFFFFFFFu);
    cv_bitmap_t* b = MakeBitmap(4, 4, 0xFF0000FFu);
    const float x = 1.0f, y = 1.0f, x1 = 9.0f;
    counter.Install();
    struct Case
    {
        const char* name;
        int draws;
    };
    // Alternating bitmaps: one quad per batch.
    counter.Reset();
    // Order on the screen matters, so the two quads of bitmap a are not gathered around b: three
    // batches for two textures.
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_DrawBitmap(b, &x, &y);
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_FlushBatch();
    EXPECT_EQ(counter.drawCount, 3);
    // A line between two quads: three draws.
    counter.Reset();
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_DrawLine(&x, &y, &x1, &y);
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_FlushBatch();
    EXPECT_EQ(counter.drawCount, 3);
    // A repeated state costs nothing, a render-state setter always ends the batch.
    counter.Reset();
    CV_Graphics_DrawBitmap(a, &x, &y);
    // The mode is in force already, so the quads before and after this call share a draw.
    CV_Graphics_SetBlendMode(1);
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_SetRenderStateValue(1, 2);
    CV_Graphics_DrawBitmap(a, &x, &y);
    // Same value again, yet the batch ends. The three draws hold two quads, one quad and one quad.
    CV_Graphics_SetRenderStateValue(1, 2);
    CV_Graphics_DrawBitmap(a, &x, &y);
    CV_Graphics_FlushBatch();
    EXPECT_EQ(counter.drawCount, 3);
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(1), 2);
}

TEST_F(FrontEndTest, AlphaRulesOfTheQuadDraws)
{
    cv_bitmap_t* bitmap = MakeBitmap(4, 4, 0xFFFFFFFFu);
    const float zero = 0.0f;
    CV_Graphics_SetAlpha(&zero);
    Rect(0.0f, 0.0f, 4.0f, 4.0f);
    const float x = 8.0f, y = 8.0f;
    CV_Graphics_DrawBitmap(bitmap, &x, &y);
    // At alpha 0 both the rectangle and the plain bitmap draw leave before they queue anything.
    EXPECT_EQ(g_cvBatch.vertexCount, 0);
    const float angle = 0.0f, scale = 1.0f;
    // This draw has no such shortcut: its four vertices are queued even though alpha is still 0.
    CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
    EXPECT_EQ(g_cvBatch.vertexCount, 4);
    // A bitmap that is not ready draws nothing.
    bitmap->state = CV_BITMAP_STATE_LOADING;
    CV_Graphics_DrawBitmapRS(bitmap, &x, &y, &angle, &scale);
    EXPECT_EQ(g_cvBatch.vertexCount, 4);

    const struct
    {
        float in, stored;
        uint32_t byte;
    } cases[] = {{1.5f, 1.0f, 255u}, {-1.0f, 0.0f, 0u}, {0.5f, 0.5f, 127u}};
    // Alpha is clamped before it is stored, and the packed byte is cut off, not rounded: 0.5 * 255
    // = 127.5 becomes 127. It sits in the top byte of packedColor.
    for (const auto& c : cases)
    {
        CV_Graphics_SetAlpha(&c.in);
        EXPECT_FLOAT_EQ(CV_Graphics_GetAlpha(), c.stored);
        EXPECT_EQ(g_cvRenderState.packedColor >> 24, c.byte);
    }
}

// Colour components are clamped to 0..1 before packing (truncated to bytes inside it); NaN packs as 0.
TEST_F(FrontEndTest, PackedColourIsClampedAndNaNIsZero)
{
    const float nan = std::nanf("");
    const struct
    {
        float value;
        uint32_t byte;
    } cases[] = {{1.2f, 255u}, {1.0f, 255u}, {1e9f, 255u},
                 {0.5f, 127u}, {0.0f, 0u},   {-0.3f, 0u},
                 {-1e9f, 0u},  {nan, 0u},    {std::numeric_limits<float>::infinity(), 255u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The value goes into red and alpha while green is 0 and blue 1, so 0.5 must pack to
        // 0x7F7F00FF.
        const float rgba[4] = {c.value, 0.0f, 1.0f, c.value};
        CV_Graphics_SetColorRGBA(rgba);
        EXPECT_EQ(g_cvRenderState.packedColor, c.byte << 24 | c.byte << 16 | 0xFFu);
        const float one = 1.0f;
        // The three-component setter is checked through green, which lies in bits 8 to 15.
        CV_Graphics_SetColor(&one, &c.value, &one);
        EXPECT_EQ((g_cvRenderState.packedColor >> 8) & 0xFFu, c.byte);
    }
}

TEST_F(FrontEndTest, BitmapQuadSectionAndLineVertices)
{
    cv_bitmap_t* bitmap = MakeBitmap(16, 16, 0xFFFFFFFFu);
    // The picture takes up part of its texture, with v falling from 1 at the top to 0.5 at the
    // bottom, so section coordinates have to be scaled into this range.
    bitmap->uv_left = 0.0f;
    bitmap->uv_right = 0.5f;
    bitmap->uv_top = 1.0f;
    bitmap->uv_bottom = 0.5f;
    const float x = 10.0f, y = 20.0f, l = 4.0f, t = 8.0f, r = 12.0f, b = 16.0f;
    // The 8x8 section drawn at (10, 20) ends at (18, 28). Its left edge maps to 4 / 16 * 0.5 =
    // 0.125, its right to 12 / 16 * 0.5 = 0.375, and its top to 1 - 8 / 16 * 0.5 = 0.75.
    CV_Graphics_DrawBitmapSection(bitmap, &x, &y, &l, &t, &r, &b);
    // Points at the first vertex of the waiting batch: v[0] to v[3] are the section's quad and
    // v[4] to v[7] the line's. A flush in between would make these indices wrong.
    const cv_vertex_2d_t* v = reinterpret_cast<const cv_vertex_2d_t*>(g_cvBatch.writePointer);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v[3].x, 18.0f);
    EXPECT_FLOAT_EQ(v[3].y, 28.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.125f);
    EXPECT_FLOAT_EQ(v[3].u, 0.375f);
    EXPECT_FLOAT_EQ(v[0].v, 0.75f);
    EXPECT_FLOAT_EQ(v[3].v, 0.5f);

    const float from[2] = {0.0f, 0.0f}, to[2] = {10.0f, 0.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f}, blue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    // Widths 2 and 4 reach half to either side of the line, hence y = 1 at the start and y = -2 at
    // the end. Each end carries its own colour, and blue's alpha of 0.5 packs to 0x7F.
    CV_Graphics_DrawBitmapLine(bitmap, from, to, red, blue, 2.0f, 4.0f);
    EXPECT_EQ(v[4].color, 0xFFFF0000u);
    EXPECT_EQ(v[6].color, 0x7F0000FFu);
    EXPECT_FLOAT_EQ(v[4].y, 1.0f);
    EXPECT_FLOAT_EQ(v[7].y, -2.0f);
    // Points closer than 1e-6 draw nothing.
    CV_Graphics_DrawBitmapLine(bitmap, from, from, red, blue, 2.0f, 4.0f);
    EXPECT_EQ(g_cvBatch.vertexCount, 8);
}

TEST_F(FrontEndTest, TextureUnitsAndFiltersMarkOnlyRealChanges)
{
    cv_bitmap_t* bitmap = MakeBitmap(4, 4, 0xFFFFFFFFu);
    // Leaves the state marked as applied, so that the first real change below is seen to clear the
    // mark.
    CV_Graphics_FlushBatch();
    CV_Graphics_SetTextureBitmap(1, bitmap);
    EXPECT_FALSE(g_cvRenderState.applied);
    CV_Graphics_FlushBatch();
    // The same bitmap again, and the address modes and filters already in force, must leave the
    // mark alone.
    CV_Graphics_SetTextureBitmap(1, bitmap);
    CV_Graphics_SetTextureAddressMode(1, 0, 0, 0);
    CV_Graphics_SetTextureUnitFilter(1, 0, 0, 0);
    EXPECT_TRUE(g_cvRenderState.applied);
    CV_Graphics_SetTextureFilter(3);
    EXPECT_EQ(CV_Graphics_GetTextureFilter(), 3);
    EXPECT_EQ(g_cvRenderState.filter[0][2], 2);
    // A bitmap without a texture is replaced by the white one, while a null bitmap empties the
    // unit.
    cv_bitmap_t noTexture = {};
    CV_Graphics_SetTextureBitmap(2, &noTexture);
    EXPECT_EQ(g_cvRenderState.units[2].bitmap, g_cvRenderState.whiteTexture);
    CV_Graphics_SetTextureBitmap(2, nullptr);
    EXPECT_EQ(g_cvRenderState.units[2].texture, nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Triangles and geometry buffers.

TEST_F(FrontEndTest, DrawTrianglesLimitsAndPixels)
{
    // One more than the limit of 16384, so the same arrays serve for the refused and the accepted
    // calls.
    std::vector<cv_vertex_2d_t> many(16385);
    std::vector<uint16_t> indices(16385, 0);
    counter.Install();
    counter.Reset();
    // A call over the limit is refused whole, not cut down: drawCount is still 0 after both
    // attempts.
    BatchRenderer::DrawTriangles(nullptr, many.data(), 16385, indices.data(), 3);
    EXPECT_TRUE(LoggedSince("BatchRenderer::DrawTriangles(): too many vertices (16385, max 16384)"));
    BatchRenderer::DrawTriangles(nullptr, many.data(), 3, indices.data(), 16385);
    EXPECT_TRUE(LoggedSince("BatchRenderer::DrawTriangles(): too many indices (16385, max 16384)"));
    EXPECT_EQ(counter.drawCount, 0);
    // Exactly the limit is accepted. The indices are all 0, so the triangle has no area, but the
    // call is still counted.
    BatchRenderer::DrawTriangles(nullptr, many.data(), 16384, indices.data(), 3);
    EXPECT_EQ(counter.drawCount, 1);
    counter.Restore();

    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    const uint32_t red = 0xFFFF0000u;
    // At depth 0.5, the default projection distance, x and y are screen pixels, so this quad fills
    // the upper-left 32x32.
    const cv_vertex_2d_t quad[4] = {{0, 0, 0.5f, red, 0, 0},
                                    {32, 0, 0.5f, red, 0, 0},
                                    {0, 32, 0.5f, red, 0, 0},
                                    {32, 32, 0.5f, red, 0, 0}};
    const uint16_t order[6] = {0, 1, 2, 1, 3, 2};
    BatchRenderer::DrawTriangles(nullptr, quad, 4, order, 6);
    EXPECT_EQ(Pixel(10, 10), kRedPixel);
    EXPECT_EQ(Pixel(40, 40), kBlackPixel);
    // Again, through the other buffer pair, with a texture.
    cv_bitmap_t* green = MakeBitmap(4, 4, 0x00FF00FFu);
    cv_vertex_2d_t white[4];
    memcpy(white, quad, sizeof(white));
    for (cv_vertex_2d_t& vertex : white)
    {
        // White vertices let the green of the texture through unchanged, and the shift by 32 keeps
        // this quad clear of the red one, which must survive.
        vertex.color = 0xFFFFFFFFu;
        vertex.x += 32.0f;
        vertex.y += 32.0f;
        vertex.u = vertex.v = 0.5f;
    }
    BatchRenderer::DrawTriangles(green, white, 4, order, 6);
    EXPECT_EQ(Pixel(40, 40), kGreenPixel);
    EXPECT_EQ(Pixel(10, 10), kRedPixel);
}

TEST_F(FrontEndTest, GeometryBuffersDrawWholeRangesAndInstances)
{
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    const uint32_t blue = 0xFF0000FFu;
    const cv_vertex_2d_t quad[4] = {{0, 0, 0.5f, blue, 0.5f, 0.5f},
                                    {64, 0, 0.5f, blue, 0.5f, 0.5f},
                                    {0, 64, 0.5f, blue, 0.5f, 0.5f},
                                    {64, 64, 0.5f, blue, 0.5f, 0.5f}};
    // Seven indices are two triangles and one left over.
    const uint16_t order[7] = {0, 1, 2, 1, 3, 2, 0};
    const cv_vertex_format_t format = {7};
    cv_vertex_buffer_t* vertices = CV_Graphics_CreateVertexBuffer(&format, quad, 4, 4);
    cv_index_buffer_t* indices = CV_Graphics_CreateIndexBuffer(order, 7, 4);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    counter.Install();
    counter.Reset();
    const int seven = 7;
    // The count of 7 is rounded down to whole triangles, so 6 indices reach GL.
    CV_Graphics_DrawVertexBufferRange(vertices, indices, 0, &seven);
    EXPECT_EQ(counter.lastDrawIndices, 6);
    // Without an index buffer nothing is drawn, and the count stays at 1.
    CV_Graphics_DrawVertexBuffer(vertices, nullptr);
    EXPECT_EQ(counter.drawCount, 1);
    CV_Graphics_DrawVertexBuffer(vertices, indices);
    EXPECT_EQ(counter.drawCount, 2);
    counter.Restore();
    EXPECT_EQ(Pixel(50, 10), kBluePixel);
    CV_Graphics_DrawVertexBufferEx(vertices, indices, 2);
    CVI_DestroyVertexBuffer(vertices);
    CVI_DestroyIndexBuffer(indices);
    // The byte total covers vertex and index buffers together, so it returns to 0 only if both
    // were given back.
    EXPECT_EQ(CVI_GetGPUBufferBytes(), 0);
}

TEST_F(FrontEndTest, TrianglesInAnyFormatShareOneStreamForUnlistedFormats)
{
    struct PositionOnly
    {
        float x, y, z;
    };
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GLRenderer::GetVertexSize(495), 80);
    const cv_vertex_2d_t quad[4] = {{0, 0, 0.5f, 0xFFFFFFFFu, 0.5f, 0.5f},
                                    {16, 0, 0.5f, 0xFFFFFFFFu, 0.5f, 0.5f},
                                    {0, 16, 0.5f, 0xFFFFFFFFu, 0.5f, 0.5f},
                                    {16, 16, 0.5f, 0xFFFFFFFFu, 0.5f, 0.5f}};
    const uint16_t order[6] = {0, 1, 2, 1, 3, 2};
    const cv_vertex_format_t sprite = {7};
    CV_Graphics_DrawTrianglesWithVertexFormat(&sprite, quad, 4, order, 6);
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
    // An index past the vertices is refused rather than read outside the stream.
    counter.Install();
    counter.Reset();
    // Index 9 points past the 4 vertices passed; one bad index refuses the whole call.
    const uint16_t bad[3] = {0, 1, 9};
    CV_Graphics_DrawTrianglesWithVertexFormat(&sprite, quad, 4, bad, 3);
    EXPECT_EQ(counter.drawCount, 0);
    const PositionOnly points[3] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}};
    const cv_vertex_format_t positions = {1};
    // Vertices of three floats and nothing else. Only the number of draws is checked, not the
    // pixels.
    CV_Graphics_DrawTrianglesWithVertexFormat(&positions, points, 3, order, 3);
    EXPECT_EQ(counter.drawCount, 1);
}

TEST_F(FrontEndTest, FilledSubTableAnswersTheFrontEnd)
{
    cv_graphics_api_t graphics = {};
    CVI_FillGraphicsApi(&graphics);
    EXPECT_EQ(graphics.ClearRGB, &CV_Graphics_ClearRGB);
    EXPECT_EQ(graphics.PushWorldTransform, &HighLevelRenderer::PushWorldTransform);
    EXPECT_EQ(graphics.DrawTriangles, &BatchRenderer::DrawTriangles);
    EXPECT_EQ(graphics.GetShader, &CV_Graphics_GetShader);
    EXPECT_NE(graphics.GetBitmap, nullptr);
    EXPECT_NE(graphics.GetFont, nullptr);
    // Two names in the table lead to one function.
    EXPECT_EQ(graphics.SetRenderStateEnabled, graphics.SetRenderStateValue);
    // Reserved slot 40 is the context's slot-4 answer, not a placeholder.
    ASSERT_NE(graphics.Reserved40, nullptr);
    EXPECT_EQ(graphics.Reserved40(), context->Reserved4());
    EXPECT_FALSE(LoggedSince("not available."));
    // Given out of order on purpose: the list comes back sorted by width and then by height, so
    // 800x480 stands before 800x600.
    context->modes = {{800, 600}, {640, 480}, {800, 480}};
    EXPECT_STREQ(CV_Graphics_GetSupportedDisplayModes(), "640x480,800x480,800x600");
    // The context is shared by the whole process, so these modes would otherwise stay for later
    // tests. An empty list gives null, not an empty string.
    context->modes.clear();
    EXPECT_EQ(CV_Graphics_GetSupportedDisplayModes(), nullptr);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The engine frame on the installed renderer.

namespace
{
// The Draw callback gets nothing but a float, so the test tells it how many pushes to make through
// this variable.
int s_framePushes = 0;

// Draws through the API table as a program would, and leaves its pushes without pops so that the
// frame has something to report.
void FrameDraw(float)
{
    cv_graphics_api_t* g = CVI_GetApi()->graphics;
    g->ClearRGB(0.0f, 0.0f, 1.0f);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    g->SetColorRGBA(red);
    const float x = 0.0f, y = 0.0f, w = 10.0f, h = 10.0f;
    g->DrawRect(&x, &y, &w, &h);
    for (int i = 0; i < s_framePushes; ++i)
    {
        g->PushWorldTransform(nullptr);
    }
}

// Adds the installed graphics API and a small program to the front-end fixture, so that a test can
// run whole engine frames.
class EngineFrameTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        CVI_InstallGraphics();
        CVI_InitializeGraphicsApi(CVI_GetApi());
        CVI_CreateRendererImplementation();
        memset(&program, 0, sizeof(program));
        program.interface_version = CV_INTERFACE_VERSION;
        program.Draw = FrameDraw;
        CVI_SetCurrentProgram(&program);
        // Marks engine and program as started without running their start-up. The step is supplied
        // by the test, which sets frame_step itself.
        memset(&g_cvRun, 0, sizeof(g_cvRun));
        g_cvRun.engine_initialized = 1;
        g_cvRun.program_initialized = 1;
        g_cvRun.platform_supplies_step = 1;
        program.parameters.width = context->width;
        program.parameters.height = context->height;
        s_framePushes = 0;
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The program is a member of this object and the hooks are global, so both are taken
            // out before the base class clears the renderer away.
            CVI_SetCurrentProgram(nullptr);
            CVI_DestroyRendererImplementation();
            CVI_SetRendererHooks(nullptr);
            CVI_SetGraphicsApiFiller(nullptr);
            CVI_SetRenderTargetHooks(nullptr, nullptr);
            memset(&g_cvRun, 0, sizeof(g_cvRun));
        }
        FrontEndTest::TearDown();
    }

    cv_program_t program;
};

TEST_F(EngineFrameTest, TheFrameDrawsThroughTheBatchAndReportsUnbalancedPushes)
{
    EXPECT_EQ(CVI_GetApi()->graphics->ClearRGB, &CV_Graphics_ClearRGB);
    g_cvRun.frame_step = 0.016f;
    CVI_RunFrame();
    EXPECT_FALSE(LoggedSince("has made too many"));
    EXPECT_FALSE(LoggedSince("not available"));
    // The frame's end submitted the rectangle the program queued.
    EXPECT_EQ(context->ReadPixel(2, context->height - 1 - 2), kRedPixel);
    // These reads avoid Pixel on purpose: it flushes the batch and would hide a frame that ended
    // without drawing its queue.
    EXPECT_EQ(context->ReadPixel(40, context->height - 1 - 40), kBluePixel);
    int depths[4];
    CVI_GetRenderStackDepths(depths);
    EXPECT_EQ(depths[0], 1);

    // One push without a pop must be reported for the world stack and not for the view stack.
    s_framePushes = 1;
    CVI_RunFrame();
    EXPECT_TRUE(LoggedSince("cv_program_t::Draw() has made too many world transform pushes."));
    EXPECT_FALSE(LoggedSince("too many view transform pushes."));
    // After the draw the depth is the projection distance and the colour white again.
    EXPECT_FLOAT_EQ(CV_Graphics_GetDepth(), g_cvRenderState.projectionDistance);
    // The program left the colour red, so white here shows that the frame resets it.
    EXPECT_EQ(g_cvRenderState.packedColor, 0xFFFFFFFFu);
}
} // namespace
