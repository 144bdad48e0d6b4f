// A script's drawing calls through the real graphics sub-table on the headless GL context, read back: the
// colour, alpha and rectangles it asks for land on screen, and a call with a bad argument draws nothing.
#include <cstdlib>

#include "../../engine/graphics/GLTestContext.cpp"
#include "../../engine/graphics/RendererTestSupport.cpp"
#include "SquirrelTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "scripting/ScriptEngine.h"
#include "scripting/SquirrelManager.h"

namespace
{
class ScriptDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(false);
        api = *CVI_GetApi();
        CVI_FillGraphicsApi(&graphics);
        api.graphics = &graphics;
        Scripting_SetEngineApi(&api);
        ASSERT_TRUE(manager.Init());
        CV_Graphics_ClearRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            manager.Shutdown();
            g_cvBatch.vertexCount = 0;
            CVI_ReleaseFormatStreams();
        }
        Scripting_SetEngineApi(nullptr);
        RendererFixture::TearDown();
    }

    // R, G, B of a pixel in engine coordinates (y downward), after the batch is drawn.
    void ExpectPixel(int x, int y, int r, int g, int b)
    {
        CV_Graphics_FlushBatch();
        const uint32_t p = context->ReadPixel(x, context->height - 1 - y);
        EXPECT_LE(std::abs((int)(p >> 24) - r), 3) << x << "," << y;
        EXPECT_LE(std::abs((int)((p >> 16) & 0xFF) - g), 3) << x << "," << y;
        EXPECT_LE(std::abs((int)((p >> 8) & 0xFF) - b), 3) << x << "," << y;
    }

    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    SquirrelManager manager;
};

TEST_F(ScriptDrawHeadlessTest, RectanglesInTheScriptsColourAndAlpha)
{
    manager.ExecString(manager.GetMainVM(), "function OnDraw() {\n"
                                            "  CV_SetBlend(CV_BLEND_NORMAL);\n"
                                            "  CV_SetColor(0, 1, 0); CV_SetAlpha(1);\n"
                                            "  CV_DrawRect(0, 0, 32, 32);\n"
                                            "  CV_SetColor(0, 0, 1); CV_SetAlpha(0.5);\n"
                                            "  CV_DrawRect(32, 0, 32, 32);\n"
                                            "  CV_SetAlpha(1);\n"
                                            "  CV_DrawRect(0, 32, \"wide\", 32);\n"
                                            "}\n");
    manager.CallFunction(manager.GetMainVM(), "OnDraw");
    ExpectPixel(10, 10, 0, 255, 0);
    ExpectPixel(48, 10, 128, 0, 128);
    ExpectPixel(10, 48, 255, 0, 0);
    EXPECT_EQ(sq_gettop(manager.GetMainVM()), 1);
}
} // namespace
