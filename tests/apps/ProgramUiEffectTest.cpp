// A UI shader effect in the shipped menus: the main menu's Play button is drawn through the "glint" effect, a
// band of light that sweeps across it, while its neighbour without an effect stays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "cv/ContextImpLinux.h"
#include "cv/ShaderEffectUI.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"
#include "world/Camera.h"

using programtest::ProgramRun;
using programtest::SkipIntro;

namespace
{

// The mean brightness (0..765) of a strip of the frame just drawn, left of a button's centre, where its face
// has no text.
double StripBrightness(float x, float y)
{
    const int w = 60;
    const int h = 12;
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels((int)x - 115, height - (int)y - h / 2, w, h, pixels.data()))
    {
        return -1.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    }
    return sum / (w * h);
}
} // namespace

TEST(ProgramUiEffect, ThePlayButtonGlintsThroughItsUiEffectAndItsNeighbourDoesNot)
{
    ProgramRun run;
    run.DrawInFull();
    bool effect = false;
    std::vector<double> play;
    std::vector<double> coop;
    int from = -1;
    int64_t startMs = -1;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            Screen* top = GetScreenManager().PeekScreen(0);
            if (from < 0)
            {
                if (top == nullptr || strcmp(top->GetName(), "MainMenu") != 0 || top->alpha < 1.0f ||
                    !ProgramRun::TopScreenReady())
                {
                    return frame < 4000;
                }
                UIComp* button = top->GetComp("Play");
                effect = button != nullptr && button->shader_effect != nullptr &&
                         button->shader_effect->kind == SHADER_EFFECT_KIND_UI &&
                         strcmp(button->shader_effect->name.CStr(), "glint") == 0;
                // The mouse out of the way, so that nothing hovers.
                run.MouseMove(5.0f, 700.0f);
                from = frame + 30;
                return true;
            }
            if (frame < from)
            {
                return true;
            }
            float px = 0;
            float py = 0;
            float cx = 0;
            float cy = 0;
            if (ProgramRun::FindTopComp("Play", &px, &py) && ProgramRun::FindTopComp("PlayCoop", &cx, &cy))
            {
                play.push_back(StripBrightness(px, py));
                coop.push_back(StripBrightness(cx, cy));
            }
            // Three and a half seconds of the UI clock: the band passes every two and a half.
            if (startMs < 0)
            {
                startMs = GetScreenManager().uiTimeMs;
            }
            return GetScreenManager().uiTimeMs - startMs < 3500 && (int)play.size() < 600;
        },
        5000);
    EXPECT_TRUE(effect);
    ASSERT_GT(play.size(), 20u);
    auto spread = [](const std::vector<double>& values)
    {
        auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    };
    EXPECT_GE(*std::min_element(play.begin(), play.end()), 0.0);
    // The band lights the button's face by far more than a frame's noise; the plain button stays put.
    EXPECT_GT(spread(play), 60.0) << "play " << spread(play) << " coop " << spread(coop);
    EXPECT_LT(spread(coop), 10.0) << "coop " << spread(coop);
}
