// A stage light's glow and specular highlight as the game draws them in the first campaign level: soft pools
// of light that fade out to their radius, with the shipped light picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ChildRun.h"
#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/ContextImpLinux.h"
#include "world/Camera.h"
#include "world/RenderableCluster.h"
#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"

using programtest::ProgramRun;

namespace
{
// Brightness (mean of r, g, b) of the frame just drawn at the sample points: the middle of the pool, a point
// inside the light picture's square but beyond its radius, and the same beyond the square.
struct GlowSeen
{
    int pairs = 0;
    float centreOn = 0, centreOff = 0;
    float cornerOn = 0, cornerOff = 0;
    float outsideOn = 0, outsideOff = 0;
};

bool FramePatch(const std::vector<uint8_t>& frame, int width, int height, const Vector3& screen, float* out)
{
    int cx = (int)screen.x;
    int cy = height - 1 - (int)screen.y; // rows count from the bottom
    if (cx < 3 || cy < 3 || cx >= width - 3 || cy >= height - 3)
    {
        return false;
    }
    float sum = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
    {
        for (int x = cx - 2; x <= cx + 2; ++x)
        {
            const uint8_t* p = &frame[((size_t)y * width + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0f;
        }
    }
    *out = sum / 25.0f;
    return true;
}

// A white point light 150 units left of the hero that lights nothing by itself (no actor, no ground): the
// frames with its glow (glow = true) or its highlight alone take turns with frames without either.
void LookAtALight(bool glow, GlowSeen* seen)
{
    ProgramRun run;
    run.DrawInFull();
    SOLight* light = nullptr;
    cv_bitmap_t* picture = nullptr;
    std::vector<float> centre[2], corner[2], outside[2];
    bool shownLast = false;
    run.RunInLevel(
        [&](int levelFrame)
        {
            Stage* stage = GetCurrentStage();
            SOActor* hero = ProgramRun::Hero();
            StageRenderer* renderer = stage != nullptr ? stage->drawing.PeekRenderer() : nullptr;
            if (hero == nullptr || renderer == nullptr || renderer->GetCamera() == nullptr || levelFrame < 30)
            {
                return true;
            }
            const float radius = 150.0f;
            if (light == nullptr)
            {
                picture = CV_Graphics_GetBitmapWithCacheMode("lights/light-white.png", CV_CACHE_LOOKUP_ONLY);
                if (picture == nullptr || picture->width < 1)
                {
                    return false;
                }
                Vector3 at = hero->transform.worldPosition;
                at.x -= 150.0f;
                at.z = -80.0f;
                light = static_cast<SOLight*>(stage->CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, at));
                if (light == nullptr)
                {
                    return false;
                }
                light->affectsStaticActors = false;
                light->affectsDynamicActors = false;
                light->SetRadius(radius);
                stage->RefileStageObject(light);
                light->drawHilight = false;
                return true;
            }
            // The frame just drawn had the light's picture when shownLast is set.
            int width = 0, height = 0;
            SOCamera_GetScreenSize(&width, &height);
            std::vector<uint8_t> frame((size_t)width * height * 4);
            if (width <= 0 || height <= 0 || !programtest::FramesDrawnInFull() ||
                !CVI_GetContextImpLinux()->ReadPixels(0, 0, width, height, frame.data()))
            {
                return false;
            }
            // The picture's square: the glow lies at the light, 2 x radius wide; the highlight on the ground
            // at the light's mirror point, radius / 60 x the picture's width wide.
            Vector3 l = light->transform.worldPosition;
            Vector3 middle = l;
            float half = radius;
            if (!glow)
            {
                middle = RenderableClusterStageGround::ComputeHighlightPoint(
                    renderer->GetCamera()->GetPosition(), l);
                half = radius / 60.0f * (float)picture->width / 2.0f;
            }
            float c = 0, k = 0, o = 0;
            if (!FramePatch(frame, width, height,
                            stage->WorldToScreen(Vector3{middle.x + 0.15f * half, middle.y, middle.z}), &c) ||
                !FramePatch(frame, width, height,
                            stage->WorldToScreen(Vector3{middle.x - 0.85f * half, middle.y - 0.85f * half,
                                                         middle.z}),
                            &k) ||
                !FramePatch(frame, width, height,
                            stage->WorldToScreen(Vector3{middle.x - 1.3f * half, middle.y - 1.3f * half,
                                                         middle.z}),
                            &o))
            {
                return false;
            }
            if (levelFrame > 31)
            {
                int i = shownLast ? 1 : 0;
                centre[i].push_back(c);
                corner[i].push_back(k);
                outside[i].push_back(o);
            }
            shownLast = !shownLast;
            light->glowBitmap = glow && shownLast ? picture : nullptr;
            light->drawHilight = !glow && shownLast;
            return centre[0].size() < 12 || centre[1].size() < 12;
        },
        3000);
    auto median = [](std::vector<float> v)
    {
        if (v.empty())
        {
            return 0.0f;
        }
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    seen->pairs = (int)std::min(centre[0].size(), centre[1].size());
    seen->centreOff = median(centre[0]);
    seen->centreOn = median(centre[1]);
    seen->cornerOff = median(corner[0]);
    seen->cornerOn = median(corner[1]);
    seen->outsideOff = median(outside[0]);
    seen->outsideOn = median(outside[1]);
}
} // namespace

// The glow and the highlight are drawn MULTIPLY_ADD (the ground's colour times the picture's added to it):
// the pool is brighter in the middle and fades out to nothing at the radius. A picture whose fade was in its
// alpha only lit its whole square, hard-edged, whatever the distance.
TEST(ProgramLightGlow, AGlowAndAHighlightAreSoftPoolsThatEndAtTheirRadius)
{
    std::vector<GlowSeen> seen;
    std::vector<bool> ok;
    // Two runs at once: the glow, then the highlight.
    programtest::RunInChildren<GlowSeen>(
        2, [](int i, GlowSeen* out) { LookAtALight(i == 0, out); }, &seen, &ok);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "glow" : "highlight");
        ASSERT_TRUE(ok[i]);
        ASSERT_EQ(seen[i].pairs, 12);
        EXPECT_GT(seen[i].centreOn, seen[i].centreOff * 1.3f + 3.0f)
            << "no pool in the middle: " << seen[i].centreOff << " -> " << seen[i].centreOn;
        EXPECT_NEAR(seen[i].cornerOn, seen[i].cornerOff, 2.0f + 0.03f * seen[i].cornerOff)
            << "lit beyond the radius, inside the picture's square";
        EXPECT_NEAR(seen[i].outsideOn, seen[i].outsideOff, 2.0f + 0.03f * seen[i].outsideOff);
    }
}
