// Fixture of the headless screen tests: the game's own content on a 1280x720 headless renderer, the screen
// manager with the game's templates, the screens a test registers loaded afresh and unloaded again, and the
// checks a player would make on an open screen (no report, every visible text and button on screen).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../../content/ContentTestSupport.h"
#include "cv/Engine.h"
#include "cv/HighLevelRenderer.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace headlesstest
{
const int kWidth = 1280;
const int kHeight = 720;

// The screens are the program's singletons: each test loads them afresh, and leaves them unloaded for the
// next.
inline void ResetScreens()
{
    Screen* screen = Screen::GetFirstScreen();
    for (int i = 0; screen != nullptr && i < Screen::GetScreenCount(); ++i, screen = screen->next)
    {
        delete screen->uiSet;
        screen->uiSet = nullptr;
        screen->preloaded = false;
        screen->preloadFailed = false;
        screen->inStack = false;
        screen->leaving = false;
        screen->alpha = 0;
        screen->enterDone = false;
        screen->leaveDone = false;
        screen->fullyShown = false;
    }
}

class HeadlessScreensFixture : public contenttest::ContentFixture
{
  protected:
    void SetUp() override
    {
        GLTestContext* gl = GLTestContext::Get();
        savedSize[0] = gl->width;
        savedSize[1] = gl->height;
        gl->width = kWidth;
        gl->height = kHeight;
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The screens draw through the engine's table: the real graphics functions in it.
        CVI_FillGraphicsApi(CVI_GetApi()->graphics);
        FillActorRegistries();
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        MakeStage();
        Framework_SetEngineApi(CVI_GetApi());
        ProfileManager::Get().LoadAllProfiles();
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        manager.SetResolution(kWidth, kHeight);
        // The components ask the screen manager, as in the program, whether their screen is entered: a
        // picture swapped on an entered screen gives its old reference back.
        ScreenManager_InstallHooks();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        RegisterScreens();
        ResetScreens();
        Screen::PreloadAll(false);
        TakeProblems();
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            ScreenManager& manager = GetScreenManager();
            manager.ShutdownScreens();
            manager.ResetState();
            ResetScreens();
            ForgetScreens();
            UI_GetContext()->templateSet = nullptr;
            Framework_SetEngineApi(nullptr);
            // The profiles go with the databases the fixture releases: later tests must not meet them.
            ProfileManager::Get().WaitForSaving();
            ProfileManager::Get().Shutdown();
        }
        ContentFixture::TearDown();
        GLTestContext::Get()->width = savedSize[0];
        GLTestContext::Get()->height = savedSize[1];
    }

    // The screens the test opens, registered once the templates are in.
    virtual void RegisterScreens() = 0;
    // Runs after the screens are unloaded, for a test that made screens of its own.
    virtual void ForgetScreens() {}

    static void Run(int frames)
    {
        ScreenManager& manager = GetScreenManager();
        const cv_renderer_hooks_t* renderer = CVI_GetRendererHooks();
        for (int i = 0; i < frames; ++i)
        {
            CV_Graphics_ClearRGBA(0.0f, 0.0f, 0.0f, 1.0f);
            manager.UpdateFrame(1.0f / 30.0f);
            manager.Draw(1.0f / 30.0f);
            // As the frame ends: texture uploads and buffer work, then the batch goes out.
            if (renderer != nullptr && renderer->ProcessQueuedWork != nullptr)
            {
                renderer->ProcessQueuedWork();
            }
            CV_Graphics_FlushBatch();
        }
    }

    // A screen leaves over a few frames; what it opened on the way goes too.
    static void PopAll()
    {
        ScreenManager& manager = GetScreenManager();
        for (int i = 0; i < 20 && manager.GetTopScreen() != nullptr; ++i)
        {
            manager.PopScreen(manager.GetTopScreen(), false);
            Run(2);
        }
    }

    int savedSize[2] = {64, 64};
};

// Warnings and errors, without the lines of the engine functions a test process has no device for and the
// one of the game listener the rules layer adds at the program's start.
inline std::vector<std::string> Faults(const std::vector<std::string>& problems)
{
    std::vector<std::string> faults;
    for (const std::string& line : problems)
    {
        if (line.find(": not available") == std::string::npos &&
            line.find("Unknown listener 'Qrv'.") == std::string::npos)
        {
            faults.push_back(line);
        }
    }
    return faults;
}

// Whether a component hangs under a scrolling field ("TF"), whose lines run through the screen's edges.
inline bool Scrolls(const UIComp* comp)
{
    for (const UIComp* up = comp->parent; up != nullptr; up = up->parent)
    {
        if (up->name == "TF")
        {
            return true;
        }
    }
    return false;
}

// Whether a component reaches outside the screen (half a pixel of slack for rounding).
inline bool OutsideScreen(UIComp* comp)
{
    UIPoint topLeft = comp->GetTopLeft();
    return topLeft.x < -0.5f || topLeft.y < -0.5f || topLeft.x + comp->width > kWidth + 0.5f ||
           topLeft.y + comp->height > kHeight + 0.5f;
}

// Visible texts and buttons that reach outside the screen; `shown` (if given) counts the visible ones that
// show a text. With `skipScrolling` those under a scrolling field are left out.
inline std::vector<std::string> OffScreen(Screen* screen, int* shown = nullptr, bool skipScrolling = false)
{
    std::vector<std::string> out;
    if (shown != nullptr)
    {
        *shown = 0;
    }
    for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if ((comp->type != UICOMP_TEXTBOX && comp->type != UICOMP_BUTTON) || !comp->IsVisible() ||
            !comp->IsInsideVisibleArea() || ScreenManager::GetCompText(comp).IsEmpty() ||
            (skipScrolling && Scrolls(comp)))
        {
            continue;
        }
        if (shown != nullptr)
        {
            ++*shown;
        }
        if (OutsideScreen(comp))
        {
            UIPoint topLeft = comp->GetTopLeft();
            char line[256];
            snprintf(line, sizeof(line), "%s at %.0f,%.0f size %.0fx%.0f", comp->name.CStr(), topLeft.x,
                     topLeft.y, comp->width, comp->height);
            out.push_back(line);
        }
    }
    return out;
}
} // namespace headlesstest
