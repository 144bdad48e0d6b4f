// The program leaves some hook slots empty on purpose, each for a reason: the behaviour the slot would carry
// still happens by another path. Each test here shows that for one slot, in the running program (the
// ProgramWiring test names it beside the slot's reason).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "cv/FeatureManager.h"
#include "cv/LocalizationManager.h"
#include "content/ModelManager.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"
#include "ui/UICompButton.h"

using programtest::ProgramRun;

// ScreenManagerServices.productFeatureExists: unset, the HUD asks the feature manager, as the menus do.
TEST(ProgramOptionalSlots, TheHudAnswersProductFeaturesFromTheFeatureManager)
{
    ProgramRun run({"--features", "SMALL_UI"});
    bool reached = false;
    bool small = false;
    bool hidden = true;
    run.RunInLevel(
        [&](int)
        {
            HudGame* game = Hud::Get().GetGame();
            if (game == nullptr)
            {
                return true;
            }
            reached = true;
            small = game->ProductFeatureExists("SMALL_UI");
            hidden = game->ProductFeatureExists("HIDE_COOP");
            return false;
        },
        3000);
    ASSERT_TRUE(reached) << "no HUD in the level";
    EXPECT_TRUE(small) << "the HUD does not see a feature word the program was started with";
    EXPECT_FALSE(hidden);
}

// A language chosen while the menus run: the preloaded screens show the new language's texts from the next
// frame on, the labels of their UI files included (not only what code sets again).
TEST(ProgramOptionalSlots, ALanguageChangeRetranslatesThePreloadedScreens)
{
    // The shipped content with a second language beside English.
    char pattern[] = "/tmp/emberline-lang-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string content = pattern;
    for (const char* entry : {"data", "data-en", "prog.xml"})
    {
        std::string link = content + "/" + entry;
        ASSERT_EQ(symlink((std::string(CV_ASSETS_DIR) + "/" + entry).c_str(), link.c_str()), 0);
    }
    ASSERT_EQ(system(("mkdir -p '" + content + "/data-xx'").c_str()), 0);
    {
        std::ifstream in(std::string(CV_ASSETS_DIR) + "/data-en/language.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "<node id=\"Quick Play\" to=\"Quick Play\"/>";
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "<node id=\"Quick Play\" to=\"Partie rapide\"/>");
        std::ofstream out(content + "/data-xx/language.xml");
        out << text;
    }
    // An English-speaking player's machine: the texts are translated from the start.
    setenv("LANG", "en_US.UTF-8", 1);
    ProgramRun run({"--res", content});
    std::string before;
    std::string after;
    int changedAt = -1;
    int changed = 0;
    std::string translated;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            if (!programtest::TopIs("MainMenu"))
            {
                return true;
            }
            Screen* menu = GetScreenManager().PeekScreen(0);
            UICompButton* button = menu->GetComp<UICompButton>("QuickPlay");
            if (button == nullptr)
            {
                return false;
            }
            if (changedAt < 0)
            {
                before = button->displayText.CStr();
                changed = LocalizationManager::GetInstance()->ChangeLanguage("xx");
                changedAt = frame;
                return true;
            }
            if (frame < changedAt + 3)
            {
                return true;
            }
            after = button->displayText.CStr();
            translated = LocalizationManager::GetInstance()->Translate("Quick Play");
            return false;
        },
        3000);
    system(("rm -rf '" + content + "'").c_str());
    ASSERT_GE(changedAt, 0) << "the main menu never showed";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(translated, "Partie rapide");
    EXPECT_EQ(before, "Quick Play");
    EXPECT_EQ(after, "Partie rapide") << "the main menu kept the old language";
}

// cv_game_manager_hooks_t.FreeAllModels: the game manager's shutdown frees every model once the screens and
// stages are gone.
TEST(ProgramFilledSlots, TheModelsAreFreedAtShutdown)
{
    ProgramRun run;
    int loaded = 0;
    ASSERT_EQ(run.RunInLevel(
                  [&](int frame)
                  {
                      loaded = ModelManager::GetInstance()->GetNumberOfModels();
                      return frame < 30;
                  },
                  3000),
              0);
    EXPECT_GT(loaded, 0) << "the level drew no model";
    EXPECT_EQ(ModelManager::GetInstance()->GetNumberOfModels(), 0) << "models are left at exit";
}

// ScreenManagerServices.openPopupMessage and freePopupMessage: unset, the screen manager's own popup screen
// asks, and its answer comes back: the Profiles screen's delete question, cancelled, deletes nothing.
TEST(ProgramOptionalSlots, ThePopupScreenAsksAndTheAnswerComesBack)
{
    ProgramRun run;
    programtest::Script script(run);
    bool asked = false;
    bool kept = false;
    script.WaitFor("MainMenu");
    script.Click("MainMenu", "Profiles");
    // A second profile, so that the first may be deleted.
    script.Click("Profiles", "SelectSlot_1");
    script.Click("MainMenu", "Profiles");
    script.Click("Profiles", "DeleteSlot_0");
    script.Add(
        [&](int)
        {
            asked = programtest::TopIs("PopupMessage");
            return asked;
        });
    script.Click("PopupMessage", "Cancel");
    script.WaitFor("Profiles");
    script.Do([&] { kept = ProfileManager::Get().GetProfile(0) != nullptr; });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 3000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(kept) << "Cancel deleted the profile";
}

// ScreenManagerServices.isControlInterfaceSupported: unset, the screen manager takes the build's control
// interfaces from the feature manager (a mouse, pads and keys; no touch screen here).
TEST(ProgramOptionalSlots, TheScreenManagerTakesTheControlInterfacesFromTheFeatureManager)
{
    ProgramRun run;
    bool seen = false;
    bool asked[4] = {};
    bool taken[4] = {};
    run.Run(
        [&](int frame)
        {
            if (ProgramRun::TopScreenName() != "MainMenu" && ProgramRun::TopScreenName() != "Intro")
            {
                return frame < 3000;
            }
            FeatureManager& features = GetFeatureManager();
            const ScreenManager& screens = GetScreenManager();
            const char* names[4] = {"TOUCH", "MOUSE", "GAMEPAD", "KEYBOARD"};
            const bool flags[4] = {screens.touchSupported, screens.mouseSupported, screens.gamepadSupported,
                                   screens.keyboardSupported};
            for (int i = 0; i < 4; ++i)
            {
                asked[i] = features.IsControlInterfaceSupported(names[i]);
                taken[i] = flags[i];
            }
            seen = true;
            return false;
        },
        3000);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(asked[0]);
    EXPECT_TRUE(asked[1] && asked[2] && asked[3]) << "the build's control interfaces are not mouse, pad and keys";
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(taken[i], asked[i]) << "interface " << i;
    }
}
