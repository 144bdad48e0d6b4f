// Text drawn on the headless context through the 2D batch and read back: glyph places, colour tags, kerning,
// scaled text and the atlas texture of a font.
#include <cmath>

#include "../FontTestSupport.h"
#include "../RendererTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "cv/ShaderTable.h"

using cvtest::RendererFixture;
using cvtest::TestFont;

namespace
{
const uint32_t kRed = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kGreen = 0x00FF00FFu;
const uint32_t kBlack = 0x000000FFu;

class FontDrawTest : public RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(true);
        CV_Graphics_ClearRGBA(0.0f, 0.0f, 0.0f, 1.0f);
        CVI_ResetTextRendering();
        CVI_SetDefaultTextDrawHooks();
        test = std::make_unique<TestFont>();
        ASSERT_TRUE(CVI_RecreateFontAtlas(&test->font));
        ASSERT_EQ(test->font.atlas.state, CV_BITMAP_STATE_READY);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            g_cvBatch.vertexCount = 0;
            CVI_DestroyBitmapTexture(&test->font.atlas);
            CVI_ReleaseFormatStreams();
        }
        test.reset();
        CVI_SetTextDrawHooks(nullptr);
        RendererFixture::TearDown();
    }

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    void Red()
    {
        const float rgba[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        CV_Graphics_SetColorRGBA(rgba);
    }

    std::unique_ptr<TestFont> test;
};
} // namespace

TEST_F(FontDrawTest, GlyphsLandWhereLayoutPutsThem)
{
    Red();
    const float x = 10.0f;
    const float y = 20.0f;
    // One-byte text is lifted by 2; the glyph images hang 2 below the line top: 'a' covers 10..17 x 20..27.
    EXPECT_EQ(CV_Graphics_DrawText(&test->font, &x, &y, "a%s", "|00ff00|b"), 20.0f);
    EXPECT_EQ(Pixel(10, 20), kRed);
    EXPECT_EQ(Pixel(17, 27), kRed);
    EXPECT_EQ(Pixel(18, 24), kBlack); // between the glyphs
    EXPECT_EQ(Pixel(9, 24), kBlack);
    EXPECT_EQ(Pixel(13, 19), kBlack);
    EXPECT_EQ(Pixel(20, 20), kGreen); // 'b' after the colour tag
    EXPECT_EQ(Pixel(27, 27), kGreen);
    // The colour stays in force after the text.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    CV_Graphics_GetColor(&r, &g, &b, &a);
    EXPECT_EQ(g, 1.0f);
}

TEST_F(FontDrawTest, KerningAndScaleMoveThePixels)
{
    CVI_FindGlyph(test->font.glyphs, 'b')->kerning['a'] = -4;
    Red();
    const float x = 10.0f;
    const float y = 20.0f;
    CV_Graphics_DrawText(&test->font, &x, &y, "ab");
    EXPECT_EQ(Pixel(16, 24), kRed); // 'b' starts at 16
    EXPECT_EQ(Pixel(24, 24), kBlack);

    const float two = 2.0f;
    CV_Graphics_SetTextTransform(&two, &two, nullptr);
    const float y2 = 40.0f;
    // Twice the size: 'a' covers 10..25 x (40 - 4 + 4)..55.
    EXPECT_EQ(CV_Graphics_DrawText(&test->font, &x, &y2, "a"), 20.0f);
    EXPECT_EQ(Pixel(11, 41), kRed);
    EXPECT_EQ(Pixel(24, 54), kRed);
    EXPECT_EQ(Pixel(27, 46), kBlack);
    EXPECT_EQ(Pixel(16, 57), kBlack);
    EXPECT_EQ(Pixel(16, 38), kBlack);
}

TEST_F(FontDrawTest, DistanceFieldTextUsesItsProgramAndSmoothing)
{
    cv_shader_t* program = g_cvRenderState.distanceFieldProgram;
    if (program == nullptr || CV_Graphics_GetShaderPixelConstant(program, 0) == nullptr)
    {
        GTEST_SKIP() << "no distance-field program with a pixel constant";
    }
    test->font.flags |= CV_FONT_FLAG_DISTANCE_FIELD;
    test->font.df_spread = 4.0f;
    test->font.df_smoothing = 0.25f;
    cv_shader_t* before = g_cvRenderState.shader;
    const float x = 10.0f;
    const float y = 20.0f;
    CV_Graphics_DrawText(&test->font, &x, &y, "a");
    // One screen pixel diagonally is sqrt(2) pixels long.
    const float* constant = (const float*)CV_Graphics_GetShaderPixelConstant(program, 0);
    EXPECT_NEAR(constant[0], 0.25f / (std::sqrt(2.0f) * 0.714f * 4.0f), 1e-4f);
    EXPECT_EQ(g_cvRenderState.shader, before);
}
