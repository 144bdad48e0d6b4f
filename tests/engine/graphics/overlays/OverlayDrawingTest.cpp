// The developer overlays and the console drawn for real on the headless context and read back: they appear
// when toggled, and not outside developer mode.
#include <cstdlib>

#include "../RendererTestSupport.h"
#include "cv/Console.h"
#include "cv/DeveloperOverlays.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/OverlayDrawing.h"

using cvtest::RendererFixture;

// The engine host's overlay hook set, as the frame reads it.
const cv_overlay_hooks_t* CVI_GetOverlayHooks();

namespace
{
const int kF6 = 117;

class OverlayDrawingTest : public RendererFixture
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
        CVI_ResetDeveloperOverlays();
        CVI_InstallOverlayDrawing();
        CV_Graphics_ClearRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    }

    void TearDown() override
    {
        CV_Core_SetKeyState(kF6, 0);
        if (!IsSkipped())
        {
            g_cvBatch.vertexCount = 0;
            CVI_ReleaseFormatStreams();
        }
        CVI_ResetDeveloperOverlays();
        CVI_SetOverlayDrawHooks(nullptr);
        CVI_SetConsoleDrawHooks(nullptr);
        CVI_SetOverlayZoomHooks(nullptr, nullptr);
        CVI_SetOverlayHooks(nullptr);
        CVI_GetConsoleState()->openness = 0.0f;
        CVI_GetConsole()->open = 0;
        RendererFixture::TearDown();
    }

    // Bytes R, G, B of a pixel in engine coordinates (y downward), after the batch is drawn.
    void Pixel(int x, int y, int rgb[3])
    {
        CV_Graphics_FlushBatch();
        const uint32_t p = context->ReadPixel(x, context->height - 1 - y);
        rgb[0] = (int)(p >> 24);
        rgb[1] = (int)((p >> 16) & 0xFF);
        rgb[2] = (int)((p >> 8) & 0xFF);
    }

    // One more overlay frame on a freshly cleared red screen.
    void Redraw()
    {
        CV_Graphics_FlushBatch();
        CV_Graphics_ClearRGBA(1.0f, 0.0f, 0.0f, 1.0f);
        CVI_DrawDeveloperOverlays(0.05f);
    }

    void ExpectPixel(int x, int y, int r, int g, int b)
    {
        int rgb[3];
        Pixel(x, y, rgb);
        EXPECT_LE(std::abs(rgb[0] - r), 3) << x << "," << y;
        EXPECT_LE(std::abs(rgb[1] - g), 3) << x << "," << y;
        EXPECT_LE(std::abs(rgb[2] - b), 3) << x << "," << y;
    }
};

TEST_F(OverlayDrawingTest, InformationPanelAppearsWithItsKeyInDeveloperModeOnly)
{
    g_cvState.developer_mode = 0;
    CV_Core_SetKeyState(kF6, CV_KEY_DOWN);
    CVI_DrawDeveloperOverlays(0.016f);
    ExpectPixel(20, 20, 255, 0, 0);

    g_cvState.developer_mode = 1;
    CV_Core_SetKeyState(kF6, 0);
    CVI_DrawDeveloperOverlays(0.016f);
    ExpectPixel(20, 20, 255, 0, 0);

    // Black at 0.8 over the red screen, 210 pixels high: the whole 64-pixel screen.
    CV_Core_SetKeyState(kF6, CV_KEY_DOWN);
    CVI_DrawDeveloperOverlays(0.016f);
    ExpectPixel(20, 20, 51, 0, 0);
    ExpectPixel(60, 60, 51, 0, 0);
}

TEST_F(OverlayDrawingTest, ConsolePanelSlidesDownOverTheProgram)
{
    g_cvState.developer_mode = 1;
    cv_console_t* console = CVI_GetConsole();
    ASSERT_TRUE(console->enabled);
    console->open = 1;
    // A quarter second opens it fully: the panel covers the top 80 % (51 of 64 rows) in (0.2, 0.3, 0.5)
    // at 0.6 over red, with a white lower edge.
    for (int frame = 0; frame < 5; ++frame)
    {
        CVI_DrawDeveloperOverlays(0.05f);
    }
    ASSERT_FLOAT_EQ(CVI_GetConsoleState()->openness, 1.0f);
    Redraw();
    ExpectPixel(20, 30, 133, 46, 77);
    ExpectPixel(20, 52, 255, 255, 255);
    ExpectPixel(20, 60, 255, 0, 0);

    // Closed: nothing more is drawn once it has slid away.
    console->open = 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        CVI_DrawDeveloperOverlays(0.05f);
    }
    Redraw();
    ExpectPixel(20, 30, 255, 0, 0);
}
TEST_F(OverlayDrawingTest, OverlayZoomDrawsTheProgramThroughItsTargets)
{
    CVI_InstallDeveloperOverlays();
    const cv_overlay_hooks_t* hooks = CVI_GetOverlayHooks();
    ASSERT_NE(hooks->BeginOverlayZoom, nullptr);
    ASSERT_NE(hooks->EndOverlayZoom, nullptr);
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(hooks->BeginOverlayZoom());
        CV_Graphics_ClearRGBA(0.0f, 0.0f, 1.0f, 1.0f);
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        CV_Graphics_SetColorRGBA(green);
        const float x = 0.0f;
        const float size = 32.0f;
        CV_Graphics_DrawRect(&x, &x, &size, &size);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        CV_Graphics_SetColorRGBA(white);
        hooks->EndOverlayZoom();
        // The program's picture comes back from the colour target onto the screen.
        ExpectPixel(10, 10, 0, 255, 0);
        ExpectPixel(50, 50, 0, 0, 255);
    }
}
} // namespace
