// The game's menu screens as a player opens them: each is pushed by its name on the game's own content
// (1280x720 headless renderer, the game's templates and texts), runs and draws frames through the screen
// manager, reports no warning or error, and keeps every visible text and button inside the screen.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../../game/screens/ContentTestSupport.h"
#include "editors/EditorsRegistration.h"
#include "cv/BitmapTable.h"
#include "cv/Engine.h"
#include "cv/HighLevelRenderer.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "rules/progress/ProfileManager.h"
#include "screens/level/ScreenChooseGadget.h"
#include "screens/level/ScreenPauseMenu.h"
#include "screens/menus/ScreenCollection.h"
#include "screens/menus/ScreenCredits.h"
#include "screens/menus/ScreenMainMenu.h"
#include "screens/menus/ScreenProfiles.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenUnlocks.h"
#include "screens/options/ScreenControls.h"
#include "screens/options/ScreenDisplayOptions.h"
#include "screens/options/ScreenGameplay.h"
#include "screens/options/ScreenPerformance.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
const int kWidth = 1280;
const int kHeight = 720;

class GameMenusHeadlessTest : public ContentFixture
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
        ScreenPopupMessage::Register();
        ScreenMainMenu_Register();
        ScreenCredits_Register();
        ScreenGameplay_Register();
        ScreenPerformance_Register();
        ScreenDisplayOptions_Register();
        ScreenKeepDisplaySettings_Register();
        ScreenControls_Register();
        ScreenProfiles_Register();
        ScreenQuests_Register();
        ScreenCollection_Register();
        ScreenUnlocks_Register();
        ScreenPauseMenu_Register();
        ScreenChooseGadget_Register();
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
            // As the frame ends: texture uploads and buffer work, then the batch goes out.
            if (renderer != nullptr && renderer->ProcessQueuedWork != nullptr)
            {
                renderer->ProcessQueuedWork();
            }
            CV_Graphics_FlushBatch();
        }
    }

    int savedSize[2] = {64, 64};
};

// Warnings and errors, without the lines of the engine functions a test process has no device for and the
// one of the game listener the rules layer adds at the program's start.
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

// Whether a component hangs under the credits' scrolling field, whose lines run through the screen's edges.
bool Scrolls(const UIComp* comp)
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

// Visible texts and buttons that reach outside the screen (half a pixel of slack for rounding).
std::vector<std::string> OffScreen(Screen* screen)
{
    std::vector<std::string> out;
    for (int i = 0; screen->uiSet != nullptr && i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if ((comp->type != UICOMP_TEXTBOX && comp->type != UICOMP_BUTTON) || !comp->IsVisible() ||
            !comp->IsInsideVisibleArea() || ScreenManager::GetCompText(comp).IsEmpty() || Scrolls(comp))
        {
            continue;
        }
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

TEST_F(GameMenusHeadlessTest, EveryMenuOpensWithoutAReportAndKeepsItsTextsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    const char* const screens[] = {"MainMenu",   "Credits",        "Gameplay",  "Performance",
                                   "Controls",   "DisplayOptions", "Profiles",  "Quests",
                                   "Collection", "Unlocks",        "PauseMenu", "ChooseGadget"};
    // The pictures the slot screens swap in and out: a visit gives back every reference it took.
    const char* const pictures[] = {"ui/gfx/empty.png", "perks/icons/empty.png",
                                    "abilities/icons/locked-icon.png", "perks/icons/locked-icon.png"};
    auto references = [&pictures]()
    {
        std::vector<int> counts;
        for (const char* picture : pictures)
        {
            cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(picture, CV_CACHE_LOOKUP_ONLY);
            counts.push_back(bitmap != nullptr ? bitmap->reference_count : -1);
        }
        return counts;
    };
    for (const char* name : screens)
    {
        SCOPED_TRACE(name);
        Screen* screen = Screen::FindScreen(name);
        ASSERT_NE(screen, nullptr);
        const std::vector<int> before = references();
        manager.PushScreenByName(name, 0);
        Run(40);
        EXPECT_TRUE(manager.IsScreenInStack(screen));
        const std::vector<std::string> off = OffScreen(screen);
        EXPECT_TRUE(off.empty()) << Join(off);
        // A screen leaves over a few frames; what it opened on the way goes too.
        for (int i = 0; i < 20 && manager.GetTopScreen() != nullptr; ++i)
        {
            manager.PopScreen(manager.GetTopScreen(), false);
            Run(2);
        }
        EXPECT_EQ(manager.GetTopScreen(), nullptr);
        EXPECT_EQ(references(), before);
        EXPECT_EQ(Join(Faults(TakeProblems())), "");
    }
}
