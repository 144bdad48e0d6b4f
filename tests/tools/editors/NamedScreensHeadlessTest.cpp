// The screens without a class of their own, opened as the world map opens them: pushed by name on the game's
// own content (1280x720 headless renderer, the game's templates and texts), they run and draw frames, report
// no warning or error, show their texts and keep every visible text and button inside the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "../../game/screens/ContentTestSupport.h"
#include "cv/Engine.h"
#include "cv/HighLevelRenderer.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"
#include "screens/menus/TemplateScreens.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
const int kWidth = 1280;
const int kHeight = 720;

class NamedScreensHeadlessTest : public ContentFixture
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
        ScreenManager_InstallHooks();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        int count = 0;
        const char* const* names = TemplateScreens_GetNames(&count);
        for (int i = 0; i < count; ++i)
        {
            if (Screen::FindScreen(names[i]) == nullptr)
            {
                made.push_back(names[i]);
            }
        }
        TemplateScreens_Register();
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
            // The screens made here go again: later tests meet only the program's own.
            for (const std::string& name : made)
            {
                delete Screen::FindScreen(name.c_str());
            }
            UI_GetContext()->templateSet = nullptr;
            Framework_SetEngineApi(nullptr);
            ProfileManager::Get().WaitForSaving();
            ProfileManager::Get().Shutdown();
        }
        ContentFixture::TearDown();
        GLTestContext::Get()->width = savedSize[0];
        GLTestContext::Get()->height = savedSize[1];
    }

    // The screens are the program's singletons: loaded afresh here, unloaded again for the next test.
    static void ResetScreens()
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

    static void Run(int frames)
    {
        ScreenManager& manager = GetScreenManager();
        const cv_renderer_hooks_t* renderer = CVI_GetRendererHooks();
        for (int i = 0; i < frames; ++i)
        {
            CV_Graphics_ClearRGBA(0.0f, 0.0f, 0.0f, 1.0f);
            manager.UpdateFrame(1.0f / 30.0f);
            manager.Draw(1.0f / 30.0f);
            if (renderer != nullptr && renderer->ProcessQueuedWork != nullptr)
            {
                renderer->ProcessQueuedWork();
            }
            CV_Graphics_FlushBatch();
        }
    }

    int savedSize[2] = {64, 64};
    std::vector<std::string> made;
};

// Warnings and errors, without the engine functions a test process has no device for and the game listener
// the rules layer adds at the program's start.
std::vector<std::string> Faults(const std::vector<std::string>& problems)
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

// Visible texts and buttons that reach outside the screen (half a pixel of slack for rounding), and the
// number of visible ones that show a text.
std::vector<std::string> OffScreen(Screen* screen, int* shown)
{
    std::vector<std::string> out;
    *shown = 0;
    for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if ((comp->type != UICOMP_TEXTBOX && comp->type != UICOMP_BUTTON) || !comp->IsVisible() ||
            !comp->IsInsideVisibleArea() || ScreenManager::GetCompText(comp).IsEmpty())
        {
            continue;
        }
        ++*shown;
        UIPoint topLeft = comp->GetTopLeft();
        if (topLeft.x < -0.5f || topLeft.y < -0.5f || topLeft.x + comp->width > kWidth + 0.5f ||
            topLeft.y + comp->height > kHeight + 0.5f)
        {
            char line[256];
            snprintf(line, sizeof(line), "%s at %.0f,%.0f size %.0fx%.0f", comp->name.CStr(), topLeft.x,
                     topLeft.y, comp->width, comp->height);
            out.push_back(line);
        }
    }
    return out;
}
} // namespace

TEST_F(NamedScreensHeadlessTest, EveryNamedScreenOpensWithoutAReportAndKeepsItsTextsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    struct Case
    {
        const char* name;
        const char* button; // the control the automatic test player presses
        int texts;          // at least this many visible texts and labelled buttons
    };
    const Case cases[] = {{"SurvivalNote", "button_2", 4},
                          {"DifficultyInfo", "button_2", 4},
                          {"Monsterpedia", "Close", 10},
                          {"WelcomeTester", "button_1", 3},
                          {"ExitConfirm", "button_2", 4}};
    int count = 0;
    TemplateScreens_GetNames(&count);
    EXPECT_EQ(count, (int)(sizeof(cases) / sizeof(cases[0])));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Screen* screen = Screen::FindScreen(c.name);
        ASSERT_NE(screen, nullptr);
        manager.PushScreenByName(c.name, 0);
        Run(40);
        EXPECT_TRUE(manager.IsScreenInStack(screen));
        ASSERT_NE(screen->uiSet, nullptr);
        EXPECT_NE(screen->uiSet->GetComp(c.button), nullptr);
        int shown = 0;
        const std::vector<std::string> off = OffScreen(screen, &shown);
        EXPECT_TRUE(off.empty()) << Join(off);
        EXPECT_GE(shown, c.texts);
        for (int i = 0; i < 20 && manager.GetTopScreen() != nullptr; ++i)
        {
            manager.PopScreen(manager.GetTopScreen(), false);
            Run(2);
        }
        EXPECT_EQ(manager.GetTopScreen(), nullptr);
        EXPECT_EQ(Join(Faults(TakeProblems())), "");
    }
}
