// The image and post-processing effects drawn on the headless context and read back: the blur's spread and
// work targets, high-pass and hue-saturation-brightness of known colours, colour grading through an identity
// table, bloom of dark and bright pictures, and the choice of the colour-grading variant.
#include <cmath>

#include "ShaderEffectTestSupport.h"
#include "cv/BlendMode.h"
#include "cv/KeyValueStore.h"
#include "cv/ShaderEffectImage.h"

using cvtest::ShaderEffectFixture;

namespace
{
// The hook lambdas in SetUp capture nothing and reach the running test through these two globals.
// g_settings points into the fixture object, so it is valid only while that test lives; SetUp
// renews both.
KeyValueStore* g_settings = nullptr;
const char* g_features = "";

class ShaderEffectImageTest : public ShaderEffectFixture
{
  protected:
    void SetUp() override
    {
        ShaderEffectFixture::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // code below would go on to create effects with no usable context.
        if (IsSkipped())
        {
            return;
        }
        g_settings = &settings;
        g_features = "";
        ShaderEffectHooks hooks = {};
        hooks.getEngineSettings = []() { return g_settings; };
        // This is a substring search, so g_features may hold several words, and a word contained
        // in a longer one also counts as present.
        hooks.productFeatureExists = [](const char* word) { return strstr(g_features, word) != nullptr; };
        // The hooks are in place before the manager is initialised, so whatever it asks during
        // set-up is answered with this test's settings and features.
        ShaderEffect_SetHooks(&hooks);
        manager = ShaderEffectManager::Get();
        manager->Initialize();
    }

    // Draws a bitmap plainly to the screen's top-left corner.
    void Show(cv_bitmap_t* bitmap)
    {
        // Shader and blend mode are left changed for the caller. Replace mode copies the bitmap
        // without mixing it with the screen, and the clear removes what an earlier picture left
        // outside its area.
        CV_Graphics_SetShader(nullptr);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        const float zero = 0.0f;
        CV_Graphics_DrawBitmap(bitmap, &zero, &zero);
    }

    static void White()
    {
        // The draw colour stays set between draws, so tests call this before drawing a picture
        // whose exact pixel values they compare.
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        CV_Graphics_SetColorRGBA(one);
    }

    // Red channel of the screen pixel.
    int Red(int x, int y) { return Channel(ScreenPixel(x, y), 0); }

    // g_settings points to this member, so a key set here is seen by the effects the next time
    // they ask the hook.
    KeyValueStore settings;
    ShaderEffectManager* manager = nullptr;
};

TEST_F(ShaderEffectImageTest, KernelWeightsAndOffsets)
{
    ShaderEffectGaussianBlur blur;
    float offsets[16][4];
    float weights[16][4];
    // weightScale acts on every tap except the centre. The weights add up to 1 unscaled; at 1.5
    // the centre stays 0.187 and the other 0.813 becomes 1.219, a sum of about 1.406.
    for (float scale : {1.0f, 1.5f})
    {
        blur.weightScale = scale;
        blur.offsetScale = 2.0f;
        blur.ComputeKernel(true, 0.01f, 0.5f, offsets, weights);
        float sum = 0.0f;
        for (int i = 0; i < 16; ++i)
        {
            sum += weights[i][0];
            // A horizontal kernel fills only the first component and a vertical one only the
            // second, so one pair of arrays serves both directions.
            EXPECT_EQ(offsets[i][1], 0.0f);
            EXPECT_EQ(weights[i][1], 0.0f);
        }
        EXPECT_FLOAT_EQ(weights[0][0], 0.18703534f);
        EXPECT_FLOAT_EQ(weights[1][0], scale * 0.2359038f);
        EXPECT_NEAR(sum, 0.18703534f + scale * (1.0f - 0.18703534f), 1e-5f);
    }
    // Half-texel steps alternating sides; the last entry carries no tap.
    EXPECT_FLOAT_EQ(offsets[1][0], 0.5f * 0.02f);
    EXPECT_FLOAT_EQ(offsets[2][0], -1.5f * 0.02f);
    EXPECT_FLOAT_EQ(offsets[14][0], -13.5f * 0.02f);
    EXPECT_EQ(offsets[15][0], 0.0f);
    EXPECT_EQ(weights[15][0], 0.0f);
    blur.ComputeKernel(false, 0.01f, 0.5f, offsets, weights);
    EXPECT_EQ(offsets[1][0], 0.0f);
    // The vertical kernel uses the second size: half a texel of 0.5 times offsetScale 2 gives 0.5.
    EXPECT_FLOAT_EQ(offsets[1][1], 0.5f);
}

TEST_F(ShaderEffectImageTest, BlurSpreadsABrightPixelEvenlyIntoWorkTargets)
{
    ShaderEffectGaussianBlur* blur = manager->gaussianBlur;
    cv_bitmap_t* source = FilledTarget("dot", 32, 32, 0.0f, 0.0f, 0.0f);
    CV_Graphics_PushRenderTarget(source);
    White();
    const float x = 16.0f, y = 16.0f, one = 1.0f;
    CV_Graphics_DrawRect(&x, &y, &one, &one);
    HighLevelRenderer::PopRenderTargets();

    // Where the dot lands on screen.
    Show(source);
    // The dot is looked for on the screen, so the test does not depend on how target rows map to
    // screen rows. Starting from -1 makes the assertions below fail if no bright pixel is found.
    int cx = -1, cy = -1;
    for (int j = 0; j < 32; ++j)
    {
        for (int i = 0; i < 32; ++i)
        {
            if (Red(i, j) > 200)
            {
                cx = i;
                cy = j;
            }
        }
    }
    // The profile reads up to 6 pixels to either side of the dot, so 8 keeps those reads inside
    // the screen.
    ASSERT_GE(cx, 8);
    ASSERT_GE(cy, 8);

    int profile[2][32] = {};
    for (int passes : {1, 2})
    {
        blur->passCount = passes;
        // The blur takes its two work targets from this index on, here 1 and 2, and returns the
        // second. Without the reset the second round would not be sure to end in target 2.
        manager->nextRenderTarget = 1;
        cv_bitmap_t* result = blur->Blur(source);
        // The second of the pair taken for the call, reporting the source's size.
        EXPECT_EQ(result, manager->generalUsageRenderTargets[2]);
        EXPECT_EQ(result->width, 32);
        EXPECT_EQ(result->height, 32);
        // The work texture is at least 16 texels larger than the source in each direction, 32 + 16
        // = 48, while width and height still report the source. The larger example below follows
        // the same sum: 100 + 16 and 50 + 16.
        EXPECT_GE(result->texture_width, 48);
        EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
        Show(result);
        const int centre = Red(cx, cy);
        // The dot was drawn at full brightness, so a centre under 200 shows that its light was
        // spread and not merely copied.
        EXPECT_LT(centre, 200);
        for (int d = 1; d <= 6; ++d)
        {
            profile[passes - 1][d] = Red(cx + d, cy);
            // Taps alternate sides a half texel off, so the sides agree within a few levels.
            EXPECT_NEAR(Red(cx + d, cy), Red(cx - d, cy), 4) << d;
            EXPECT_NEAR(Red(cx, cy + d), Red(cx, cy - d), 4) << d;
            EXPECT_NEAR(Red(cx + d, cy), Red(cx, cy + d), 4) << d;
            // Brightness must never rise with distance. At d = 1 the comparison uses centre
            // itself, because element 0 of the profile is filled only after this loop.
            EXPECT_LE(profile[passes - 1][d], d == 1 ? centre : profile[passes - 1][d - 1]);
        }
        EXPECT_GT(profile[passes - 1][2], 0);
        // The spread is limited: 15 pixels from the dot nothing may be left, for one pass or two.
        EXPECT_EQ(Red(cx + 15, cy), 0);
        profile[passes - 1][0] = centre;
    }
    // Two passes spread further: a lower, flatter peak.
    EXPECT_LT(profile[1][0], profile[0][0]);
    EXPECT_LT(profile[1][0] - profile[1][3], profile[0][0] - profile[0][3]);

    // A 100 x 50 source: targets of at least 116 x 66, the result reports 100 x 50.
    cv_bitmap_t* wide = FilledTarget("wide", 100, 50, 0.5f, 0.5f, 0.5f);
    blur->passCount = 1;
    cv_bitmap_t* result = blur->Blur(wide);
    EXPECT_GE(result->texture_width, 116);
    EXPECT_GE(result->texture_height, 66);
    EXPECT_EQ(result->width, 100);
    EXPECT_EQ(result->height, 50);
    // The texture is larger than the picture, so the right edge is cut to 100 texels of its width.
    // Drawing the result then shows the picture without the unused margin.
    EXPECT_FLOAT_EQ(result->uv_right, 100.0f / (float)result->texture_width);

    // No passes: the source itself.
    blur->passCount = 0;
    // With no passes the caller gets its own bitmap back, so the result of Blur is not always a
    // work target that may be overwritten.
    EXPECT_EQ(blur->Blur(wide), wide);
    EXPECT_EQ(blur->Blur(nullptr), nullptr);
}

TEST_F(ShaderEffectImageTest, HighPassAndColourShiftOfKnownColours)
{
    // High-pass of a flat picture is flat: 0.5 cubed everywhere.
    cv_bitmap_t* grey = FilledTarget("grey", 16, 16, 0.5f, 0.5f, 0.5f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    White();
    DrawBitmapWithPassEffect(manager->highPass, grey, 0.0f, 0.0f, 1.0f);
    // The pass effect leaves its program set, where the blur goes back to the default one. Code
    // that draws plainly afterwards has to reset the shader, as this test does before the colour
    // cases.
    EXPECT_EQ(g_cvRenderState.shader, manager->highPass->shader);
    for (int i : {0, 7, 15})
    {
        // 0.5 cubed is 0.125, and 0.125 x 255 is about 32.
        EXPECT_NEAR(Red(i, i), 32, 2) << i;
        EXPECT_EQ(Red(i, 15 - i), Red(i, i));
    }
    EXPECT_EQ(Red(20, 20), 0);
    // Without a bitmap only the uniforms and the program are set.
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    manager->highPass->exponent = 1.0f;
    DrawBitmapWithPassEffect(manager->highPass, nullptr, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Red(4, 4), 0);
    // The effect belongs to the manager, so the exponent is put back to 3, the value behind the
    // cube checked above.
    manager->highPass->exponent = 3.0f;
    CV_Graphics_SetShader(nullptr);

    // The first three values are hue in turns, saturation and brightness. Hue 1 is a full turn and
    // equals 0, so the defaults keep the colour. Without saturation red becomes its luminance,
    // 0.299 x 255 = 76. In the last row 0.5 x 4 = 2 is cut to 1 and 0.25 x 4 is exactly 1, giving
    // 255, 255, 0.
    const struct
    {
        float color[3];
        float values[4];
        int expected[3];
    } cases[] = {
        {{1, 0, 0}, {1, 1, 1, 0}, {255, 0, 0}},          // defaults change nothing
        {{1, 0, 0}, {1.0f / 3, 1, 1, 0}, {0, 255, 0}},   // a third of a turn: red to green
        {{0, 0, 1}, {2.0f / 3, 1, 1, 0}, {0, 255, 0}},   // two thirds: blue to green
        {{1, 0, 0}, {1, 0, 1, 0}, {76, 76, 76}},         // no saturation: the luminance
        {{1, 1, 1}, {1, 1, 0.5f, 0}, {128, 128, 128}},   // half brightness
        {{0.5f, 0.25f, 0}, {0, 1, 4, 0}, {255, 255, 0}}, // brightened beyond white saturates
    };
    ShaderEffectHueSaturationBrightness* hsb = manager->hueSaturationBrightness;
    for (const auto& c : cases)
    {
        cv_bitmap_t* picture = FilledTarget("picture", 16, 16, c.color[0], c.color[1], c.color[2]);
        for (int i = 0; i < 4; ++i)
        {
            // All four values are written for each case, so nothing carries over from the row
            // before on this shared effect.
            hsb->values[i] = c.values[i];
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        White();
        hsb->Draw(picture, 0.0f, 0.0f, 16.0f, 16.0f);
        const uint32_t pixel = ScreenPixel(8, 8);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(Channel(pixel, k), c.expected[k], 3) << c.values[0] << " " << c.values[1] << " " << k;
        }
        // Draw leaves the effect's program set; resetting it lets the next picture be filled
        // without the colour shift.
        CV_Graphics_SetShader(nullptr);
    }
}

TEST_F(ShaderEffectImageTest, ColourGradingVariantsFollowTheSettings)
{
    // Without the "use_fxaa" key nothing is chosen.
    PostProcessingEffects::Create();
    PostProcessingEffects* p = PostProcessingEffects::Get();
    // Create makes the variants, but the choice between them depends on the "use_fxaa" key being
    // present at all. Code that uses current therefore has to allow for null.
    EXPECT_EQ(p->current, nullptr);
    EXPECT_EQ(p->colorGrading, nullptr);
    ASSERT_NE(p->bloom, nullptr);
    EXPECT_EQ(manager->FindEffect("PostProcessingBloom"), p->bloom);
    settings.SetBoolean("use_fxaa", true);
    // The selection is not updated when a setting changes; SelectCurrent has to be called again
    // each time, as it is throughout this test.
    PostProcessingEffects::SelectCurrent();
    EXPECT_EQ(p->current, p->fxaaOnly);
    // Post-processing asked for without COLOR_GRADING: the plain effects, so the stage is still drawn.
    settings.SetBoolean("draw_post_processing_color_grading", true);
    PostProcessingEffects::SelectCurrent();
    // colorGrading is null without the feature word, so the setting alone must not select it:
    // current stays on an effect that exists.
    EXPECT_EQ(p->current, p->fxaaOnly);
    settings.SetBoolean("use_fxaa", false);
    PostProcessingEffects::SelectCurrent();
    EXPECT_EQ(p->current, p->plain);
    settings.SetBoolean("use_fxaa", true);

    g_features = "COLOR_GRADING";
    // The feature word decides what Create builds, so the effects are created again after it
    // changes, and p is fetched again instead of keeping the earlier pointer.
    PostProcessingEffects::Create();
    p = PostProcessingEffects::Get();
    ASSERT_NE(p->colorGrading, nullptr);
    const struct
    {
        bool fxaa;
        bool grading;
        // Two settings select among four effects. The FXAA setting still counts when grading is
        // off, as the last two rows show.
        ShaderEffectPostProcessingColorGrading* expected;
    } cases[] = {{true, true, p->colorGradingFXAA},
                 {false, true, p->colorGrading},
                 {true, false, p->fxaaOnly},
                 {false, false, p->plain}};
    for (const auto& c : cases)
    {
        settings.SetBoolean("use_fxaa", c.fxaa);
        settings.SetBoolean("draw_post_processing_color_grading", c.grading);
        PostProcessingEffects::SelectCurrent();
        EXPECT_EQ(p->current, c.expected) << c.fxaa << c.grading;
    }
    for (ShaderEffectPostProcessingColorGrading* variant :
         {p->colorGradingFXAA, p->colorGrading, p->fxaaOnly, p->plain})
    {
        EXPECT_TRUE(CV_Graphics_IsShaderReady(variant->shader)) << variant->shaderFile.CStr();
        // All four variants carry the same name, so only the shader file or the pointer tells them
        // apart.
        EXPECT_STREQ(variant->name.CStr(), "PostProcessingColorGrading");
    }
    EXPECT_GE(p->colorGrading->parametersConstant, 0);
    // -1 means that the program has no such uniform, which is expected for a variant that does no
    // grading.
    EXPECT_EQ(p->plain->parametersConstant, -1);

    // A variant whose file is missing draws with the default program.
    ShaderEffectPostProcessingColorGrading missing("shaders/none.xml");
    EXPECT_EQ(missing.parametersConstant, -1);
    cv_bitmap_t* picture = FilledTarget("picture", 16, 16, 0.0f, 1.0f, 0.0f);
    // Another program is set on purpose, so finding the default one afterwards shows that Draw
    // switched to it and did not just leave the state alone.
    CV_Graphics_SetShader(p->colorGrading->shader);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    White();
    ShaderEffectPostProcessingColorGrading::Draw(&missing, picture, 0.0f, 0.0f, 16.0f, 16.0f);
    EXPECT_EQ(g_cvRenderState.shader, g_cvRenderState.defaultProgram);
    // Screen pixels are packed with red in the highest byte and alpha in the lowest, so this is
    // opaque green.
    EXPECT_EQ(ScreenPixel(8, 8), 0x00FF00FFu);
}

TEST_F(ShaderEffectImageTest, IdentityGradingKeepsPixelsAndTheEscapeTableShiftsThem)
{
    g_features = "COLOR_GRADING";
    settings.SetBoolean("use_fxaa", true);
    settings.SetBoolean("draw_post_processing_color_grading", true);
    PostProcessingEffects::Create();
    PostProcessingEffects* p = PostProcessingEffects::Get();
    cv_bitmap_t* identity = CV_Graphics_LoadBitmap("color-grading/RGBTable16x1.png", CV_CACHE_TEXTURE);
    cv_bitmap_t* escape = CV_Graphics_LoadBitmap("color-grading/RGBTable-escape.png", CV_CACHE_TEXTURE);
    ASSERT_NE(identity, nullptr);
    // The table is a strip of 16 squares, each 16 texels wide: 16 x 16 = 256.
    ASSERT_EQ(identity->width, 256);
    const float colors[][3] = {
        {0.2f, 0.6f, 0.9f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.03f, 0.97f, 0.4f}};
    for (ShaderEffectPostProcessingColorGrading* variant : {p->colorGradingFXAA, p->colorGrading})
    {
        variant->firstTable = identity;
        variant->secondTable = escape;
        for (const auto& color : colors)
        {
            cv_bitmap_t* picture = FilledTarget("graded", 16, 16, color[0], color[1], color[2]);
            CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
            CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
            White();
            // secondParameter mixes the two tables: at 0 only firstTable counts, at 1 only
            // secondTable.
            variant->secondParameter = 0.0f;
            ShaderEffectPostProcessingColorGrading::Draw(variant, picture, 0.0f, 0.0f, 16.0f, 16.0f);
            const uint32_t kept = ScreenPixel(8, 8);
            for (int k = 0; k < 3; ++k)
            {
                // An identity table returns its input within rounding and filtering: 0.2 x 255 +
                // 0.5 is cut to 51, with three levels allowed either way. The pictures are of one
                // flat colour, so the FXAA variant finds no edges to smooth and meets the same
                // limit.
                EXPECT_NEAR(Channel(kept, k), (int)(color[k] * 255.0f + 0.5f), 3) << k;
            }
            // Fully slowed time: the escape table's cold grey.
            variant->secondParameter = 1.0f;
            ShaderEffectPostProcessingColorGrading::Draw(variant, picture, 0.0f, 0.0f, 16.0f, 16.0f);
            const uint32_t shifted = ScreenPixel(8, 8);
            // Grey input is left out, because a table that turns colours grey may move it by less
            // than the 20 levels asked for below.
            if (color[0] != color[1])
            {
                EXPECT_GT(std::abs(Channel(shifted, 0) - Channel(kept, 0)) +
                              std::abs(Channel(shifted, 1) - Channel(kept, 1)),
                          20);
            }
        }
    }
    CV_Graphics_SetShader(nullptr);
    CV_Graphics_ReleaseBitmap(identity);
    CV_Graphics_ReleaseBitmap(escape);
}

TEST_F(ShaderEffectImageTest, BloomLightsOnlyAroundBrightParts)
{
    PostProcessingEffects::Create();
    ShaderEffectPostProcessingBloom* bloom = PostProcessingEffects::Get()->bloom;
    ASSERT_TRUE(CV_Graphics_IsShaderReady(bloom->shader));
    // 0.2 x 255 = 51 is the level the later checks expect wherever no glow is added.
    cv_bitmap_t* picture = FilledTarget("stage", 64, 64, 0.2f, 0.2f, 0.2f);

    auto draw = [&]()
    {
        // Bloom's Draw ends with replace mode set, as the check below confirms, so the normal mode
        // has to be set again for every call.
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        White();
        ShaderEffectPostProcessingBloom::Draw(bloom, picture, picture, 0.0f, 0.0f, 64.0f, 64.0f);
        EXPECT_EQ(CV_Graphics_GetBlendMode(), CV_BLEND_MODE_REPLACE);
    };
    // A dark picture passes unchanged: the high-pass keeps nothing of it.
    draw();
    for (int i : {2, 20, 32, 61})
    {
        EXPECT_NEAR(Red(i, i), 51, 2) << i;
    }
    // The glow levels of a 64 x 64 picture: 16 x 16 and 8 x 8 on units 1 and 2.
    EXPECT_STREQ(g_cvRenderState.units[1].bitmap->name, "GLOW_0_25");
    EXPECT_EQ(g_cvRenderState.units[1].bitmap->width, 16);
    EXPECT_STREQ(g_cvRenderState.units[2].bitmap->name, "GLOW_0_125");
    EXPECT_EQ(g_cvRenderState.units[2].bitmap->width, 8);

    // A white square glows into its surroundings; the far corner stays as it was.
    CV_Graphics_PushRenderTarget(picture);
    // The bloom program may still be set from the draw before; without this reset the square would
    // be drawn through it.
    CV_Graphics_SetShader(nullptr);
    White();
    // The square covers 28 to 35 on both axes, the exact middle of 64 pixels, so it lands on the
    // same place even if rows are counted from the other end.
    const float x = 28.0f, y = 28.0f, size = 8.0f;
    CV_Graphics_DrawRect(&x, &y, &size, &size);
    HighLevelRenderer::PopRenderTargets();
    draw();
    EXPECT_EQ(Red(32, 32), 255);
    // Both points are outside the square, 5 pixels past its last row and 4 before its first
    // column. Anything above 51 there can only be glow, and 8 levels more rules out rounding.
    EXPECT_GT(Red(32, 40), 51 + 8);
    EXPECT_GT(Red(24, 32), 51 + 8);
    EXPECT_NEAR(Red(1, 1), 51, 3);

    // The shorter chain of MOBILE_PERFORMANCE_OPTIONS: a quarter and an eighth.
    g_features = "MOBILE_PERFORMANCE_OPTIONS";
    draw();
    EXPECT_EQ(g_cvRenderState.units[1].bitmap->width, 16);
    EXPECT_EQ(g_cvRenderState.units[2].bitmap->width, 8);
    EXPECT_GT(Red(32, 40), 51 + 8);
    CV_Graphics_SetShader(nullptr);
}

TEST_F(ShaderEffectImageTest, InsetQuadsCutTexelsFromEveryEdge)
{
    // Bands of 32 texels across 128: blue, red, green, white.
    cv_bitmap_t* bands = FilledTarget("bands", 128, 16, 0.0f, 0.0f, 1.0f);
    CV_Graphics_PushRenderTarget(bands);
    CV_Graphics_SetShader(nullptr);
    // The picture was filled blue, so only three bands are drawn over it, starting at 32, 64 and
    // 96; the first 32 texels keep the fill.
    const float colors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 3; ++i)
    {
        CV_Graphics_SetColorRGBA(colors[i]);
        const float x = 32.0f * (float)(i + 1), y = 0.0f, w = 32.0f, h = 16.0f;
        CV_Graphics_DrawRect(&x, &y, &w, &h);
    }
    HighLevelRenderer::PopRenderTargets();

    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    White();
    // Inset 0 maps the whole bitmap; inset 32 the u range 0.25..0.75, the two middle bands.
    DrawInsetQuad(bands, 0.0f, 0.0f, 64.0f, 8.0f, 0.0f);
    // An inset of 32 texels out of 128 cuts a quarter from each side. The two bands left are 32
    // pixels wide each, so red runs to 31 and green starts at 32.
    DrawInsetQuad(bands, 0.0f, 16.0f, 64.0f, 8.0f, 32.0f);
    // The points keep clear of the band edges, where filtering could mix two colours and an exact
    // comparison would fail. Each band has one colour from top to bottom, so these checks depend
    // on the horizontal mapping only.
    const struct
    {
        int x, y;
        uint32_t pixel;
    } cases[] = {{4, 4, 0x0000FFFFu},  {20, 4, 0xFF0000FFu},  {44, 4, 0x00FF00FFu},  {60, 4, 0xFFFFFFFFu},
                 {4, 20, 0xFF0000FFu}, {28, 20, 0xFF0000FFu}, {36, 20, 0x00FF00FFu}, {60, 20, 0x00FF00FFu}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ScreenPixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
    }
}
} // namespace
