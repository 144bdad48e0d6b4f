// The plane chooser on the game's own content (1280x720 headless renderer): every plane it lists can be
// pressed, by a player and by the automatic test player, which clicks only buttons it can see on screen.
#include <cstdio>
#include <cstdlib>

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
#include "screens/menus/ScreenPlanes.h"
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

class PlanesHeadlessTest : public ContentFixture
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
        ScreenPlanes_Register();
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

} // namespace

// Before, the list's aligner spread three groups over 1400 pixels around the top of the scrolling field:
// only the middle plane was on screen, so neither a player nor the automatic test player could go back to
// the first plane once on the second.
TEST_F(PlanesHeadlessTest, EveryListedPlaneIsOnScreen)
{
    ScreenManager& manager = GetScreenManager();
    Screen* screen = Screen::FindScreen("Planes");
    ASSERT_NE(screen, nullptr);
    manager.PushScreenByName("Planes", 0);
    Run(40);
    ASSERT_TRUE(manager.IsScreenInStack(screen));
    for (int plane = 0; plane < 3; ++plane)
    {
        for (const char* part : {"plane_button_%d", "plane_title_%d", "plane_desc_%d"})
        {
            char name[64];
            snprintf(name, sizeof(name), part, plane);
            SCOPED_TRACE(name);
            UIComp* comp = screen->GetComp(name);
            ASSERT_NE(comp, nullptr);
            EXPECT_TRUE(comp->IsVisible());
            EXPECT_TRUE(comp->IsInsideVisibleArea());
            UIPoint topLeft = comp->GetTopLeft();
            EXPECT_GE(topLeft.x, -0.5f);
            EXPECT_GE(topLeft.y, -0.5f);
            EXPECT_LE(topLeft.x + comp->width, kWidth + 0.5f);
            EXPECT_LE(topLeft.y + comp->height, kHeight + 0.5f);
        }
    }
    for (int i = 0; i < 20 && manager.GetTopScreen() != nullptr; ++i)
    {
        manager.PopScreen(manager.GetTopScreen(), false);
        Run(2);
    }
    EXPECT_EQ(manager.GetTopScreen(), nullptr);
}
