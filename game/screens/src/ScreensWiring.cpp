#include "screens/ScreensWiring.h"

#include "framework/ScreenIntro.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "screens/level/HudInstall.h"
#include "screens/level/ScreenChooseGadget.h"
#include "screens/level/ScreenLevelEnded.h"
#include "screens/level/ScreenPauseMenu.h"
#include "screens/level/ScreenStage.h"
#include "screens/level/ScreenTutorialOverlay.h"
#include "screens/menus/MissionScreenWiring.h"
#include "screens/menus/NewsFeed.h"
#include "screens/menus/ScreenAchievements.h"
#include "screens/menus/ScreenCharacterSelectionCoop.h"
#include "screens/menus/ScreenCollection.h"
#include "screens/menus/ScreenCredits.h"
#include "screens/menus/ScreenLeaderboards.h"
#include "screens/menus/ScreenLoading.h"
#include "screens/menus/ScreenMainMenu.h"
#include "screens/menus/ScreenPlanes.h"
#include "screens/menus/ScreenProfiles.h"
#include "screens/menus/ScreenQuests.h"
#include "screens/menus/ScreenUnlocks.h"
#include "screens/menus/ScreenWhatsNew.h"
#include "screens/menus/ScreenWorldMap.h"
#include "screens/menus/TemplateScreens.h"
#include "screens/options/ScreenControls.h"
#include "screens/options/ScreenDisplayOptions.h"
#include "screens/options/ScreenGameplay.h"
#include "screens/options/ScreenPerformance.h"

void Screens_InstallHooks()
{
    ScreenPopupMessage::Register();
    ScreenTextPrompt::Register();
    // The first screen: its loader thread starts the framework and preloads the screens.
    ScreenLoading_Register();
    // The loading screen goes on to the main menu; the campaign is played from the world map.
    ScreenMainMenu_Register();
    // The intro the loading screen shows at the first start and the main menu's Play opens.
    ScreenIntro_Register();
    ScreenWorldMap_Register();
    // The notes and the monster encyclopedia the map pushes by name: UI files and event scripts only.
    TemplateScreens_Register();
    ScreenPlanes_Register();
    ScreenCharacterSelectionCoop_Register();
    ScreenCredits_Register();
    // The platform's achievements dashboard.
    ScreenAchievements_Register();
    ScreenGameplay_Register();
    ScreenPerformance_Register();
    ScreenDisplayOptions_Register();
    ScreenKeepDisplaySettings_Register();
    ScreenControls_Register();
    ScreenStage_Register();
    // The summary after a level; it becomes the director's level-ended view.
    ScreenLevelEnded_Register();
    ScreenTutorialOverlay_Register();
    // The pause menu over the level and the level-up perk choice.
    ScreenPauseMenu_Register();
    ScreenChooseGadget_Register();
    ScreenQuests_Register();
    ScreenProfiles_Register();
    // Leaderboards (they take the online answers the achievements leave), the news feed and what's new.
    ScreenLeaderboards_Register();
    ScreenVexlorNews_Register();
    ScreenWhatsNew_Register();
    // The unlocks and the collection.
    ScreenUnlocks_Register();
    ScreenCollection_Register();

    // The quest screens and the banner steps behind the missions; the HUD goes behind the director's and the
    // actors' HUD hooks once those layers have theirs in.
    MissionScreens_InstallServices();
    Hud_InstallGameHooks();
}
