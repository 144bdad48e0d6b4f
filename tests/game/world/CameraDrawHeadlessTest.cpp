// Debug drawing under a stage camera on the headless GL context, read back: springs in white, another
// camera's frustum in yellow, and the camera's transform pushes balanced.
#include <cmath>

#include "../../engine/graphics/GLTestContext.cpp"
#include "../../engine/graphics/RendererTestSupport.cpp"
#include "cv/HighLevelRenderer.h"
#include "world/Camera.h"
#include "world/SpringSystem.h"

namespace
{
const uint32_t kWhitePixel = 0xFFFFFFFFu; // as read back: R, G, B, A
const uint32_t kYellowPixel = 0xCCCC00FFu;
const uint32_t kBlackPixel = 0x000000FFu;

class CameraDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const int defaults[5] = {1, 0, 0, 3, 1}; // no culling, no depth test
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(1);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
        CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
        // Straight down onto the ground from 100 above, world x to the right and y down the screen.
        camera.SetPerspective(1.0f, 1000.0f, (float)M_PI / 3.0f, 1.0f);
        camera.LookAt(V3(0, 0, -100), V3(0, 0, 0), V3(0, -1, 0));
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            CVI_ReleaseFormatStreams();
        }
        RendererFixture::TearDown();
    }

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    int CountPixels(uint32_t value)
    {
        CV_Graphics_FlushBatch();
        int count = 0;
        for (int y = 0; y < context->height; ++y)
        {
            for (int x = 0; x < context->width; ++x)
            {
                count += context->ReadPixel(x, y) == value ? 1 : 0;
            }
        }
        return count;
    }

    SOCamera camera;
};
} // namespace

TEST_F(CameraDrawHeadlessTest, SpringsDrawUnderTheCamera)
{
    SpringSystem springs;
    int a = springs.AddPoint(V3(-20, 0, 0), 1.0f);
    int b = springs.AddPoint(V3(20, 0, 0), 1.0f);
    int lost = springs.AddPoint(V3(NAN, 4, 0), 1.0f);
    springs.AddSpring(a, b, 40.0f, 1.0f);

    int before[4];
    CVI_GetRenderStackDepths(before);
    camera.PushTransforms();
    springs.DrawDebug();
    camera.PopTransforms();
    int after[4];
    CVI_GetRenderStackDepths(after);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(after[i], before[i]) << i;
    }

    // The spring's ends land where the camera projects them; the line between them is white.
    Vector3 left = camera.WorldToScreen(springs.GetPoint(a)->position);
    Vector3 right = camera.WorldToScreen(springs.GetPoint(b)->position);
    EXPECT_NEAR(left.y, 32.0f, 0.01f);
    EXPECT_NEAR(right.x - 32.0f, 32.0f - left.x, 0.01f);
    bool lineFound = false;
    for (int y = 30; y <= 33; ++y)
    {
        lineFound = lineFound || Pixel(32, y) == kWhitePixel;
    }
    EXPECT_TRUE(lineFound);
    EXPECT_EQ(Pixel(32, 10), kBlackPixel);
    EXPECT_EQ(Pixel((int)left.x - 4, 32), kBlackPixel);
    // A point gone non-finite is put back at the origin.
    EXPECT_EQ(springs.GetPoint(lost)->position.x, 0.0f);
    EXPECT_EQ(springs.GetPoint(lost)->position.y, 0.0f);
}

TEST_F(CameraDrawHeadlessTest, FrustumOfAnotherCameraInYellow)
{
    SOCamera other;
    other.SetPerspective(10.0f, 40.0f, (float)M_PI / 2.0f, 1.0f);
    other.LookAt(V3(-20, 0, 0), V3(20, 0, 0), V3(0, 0, -1));
    camera.PushTransforms();
    other.DrawDebug(true);
    camera.PopTransforms();
    EXPECT_GT(CountPixels(kYellowPixel), 20);
    EXPECT_EQ(CountPixels(kWhitePixel), 0);
}
