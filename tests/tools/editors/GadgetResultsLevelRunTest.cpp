// A gadget chosen on a level-up, followed through a level of the game's own content as the program runs it:
// the level-up opens the gadget choice, the choice gives the perk to the hero, and once the level is won the
// results in the profile and the level-ended screen's perk card list it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "HeadlessScreensTestSupport.h"
#include "LevelRunTestSupport.h"
#include "actors/brains/Player.h"
#include "actors/collision/ActorPerks.h"
#include "editors/diagnostics/AutoPlayerInput.h"
#include "framework/FrameworkApi.h"
#include "framework/GameStage.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/PlayerWiring.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkScriptHooks.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/UnlockManager.h"
#include "rules/progress/Profile.h"
#include "screens/level/LevelEndedCards.h"
#include "screens/level/ScreenChooseGadget.h"
#include "screens/level/ScreenLevelEnded.h"
#include "scripting/GameScriptAPI.h"
#include "scripting/Script.h"
#include "scripting/ScriptStageServices.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "scripting/PerkScripts.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawingServices.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageMessage.h"

using namespace contenttest;
using namespace levelruntest;

namespace
{
class LevelStageServices
    : public GroundGridStageServices<StageLightingServices<ScriptStageServices<SpatialDatabaseStageServices>>>
{
};

const char* Value(const char* array, const char* node, const char* key)
{
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* value = profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
    return value != nullptr ? value : "(none)";
}

class GadgetResultsLevelRunTest : public LevelRunFixture
{
  protected:
    // The screen manager with the game's templates, the gadget choice and the level-ended screen preloaded.
    void StartScreens()
    {
        CVI_FillGraphicsApi(CVI_GetApi()->graphics);
        Framework_SetEngineApi(CVI_GetApi());
        ProfileManager::Get().LoadAllProfiles();
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        manager.SetResolution(headlesstest::kWidth, headlesstest::kHeight);
        ScreenManager_InstallHooks();
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        ScreenChooseGadget_Register();
        ScreenLevelEnded_Register();
        headlesstest::ResetScreens();
        Screen::PreloadAll(false);
    }

    void Frame()
    {
        input.Update();
        game.Update(1.0f / 30.0f);
        GetScreenManager().UpdateFrame(1.0f / 30.0f);
    }

    // 0 when the chosen gadget reached the hero, the results and the perk card; else the step that failed.
    int Run()
    {
        GetSquirrelManager().Init();
        RegisterStageScriptAPI(&GetSquirrelManager());
        RegisterGameScriptAPI(&GetSquirrelManager());
        Scripting_InstallPerkScripts();
        StartLayers(&services);
        StartScreens();
        // As the framework's start ends: the perks and the unlock catalogue that reads them.
        PerkManager::Get().LoadAll();
        UnlockManager::Get().LoadCatalogue();
        // The first chapter's first level, so that nothing of the tutorial holds the level-ups back.
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        if (profile == nullptr)
        {
            return 1;
        }
        profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_2", "completed", "1");
        profile->SetValue("CHAPTER_COMPLETED", "chapter_0", "completed", "1");
        // What the tutorial's last level granted: the first perks among them.
        UnlockManager::Get().UnlockUpTo(MetaGame::GetUnlockCount(0, 2, 0));
        MetaGame& meta = MetaGame::Get();
        meta.SetChapter(1);
        meta.StartLevel(0);
        game.LoadLevel(meta.GetLevel(0).stage.CStr());
        SOActor* hero = HeroOnGamepad();
        if (hero == nullptr)
        {
            return 2;
        }
        input.Reset(0);
        for (int i = 0; i < 30; ++i)
        {
            Frame();
        }

        // Enough experience for a level-up; the hero takes it as the level bar does.
        GameDirector& director = GameDirector::Get();
        director.AddXP(3000.0f);
        if (director.GetPendingLevelUps() < 1)
        {
            fprintf(stderr, "no level-up pending after the experience\n");
            return 3;
        }
        StageMessage levelUp;
        levelUp.command = g_commandWordIds.ids[CW_LEVEL_UP];
        director.OnStageMessage(&levelUp);
        Frame();
        ScreenChooseGadget* choice = ScreenChooseGadget_Register();
        ScreenManager& manager = GetScreenManager();
        if (!manager.IsScreenInStack(choice) || choice->offers.Count() == 0)
        {
            fprintf(
                stderr, "the gadget choice did not open (in stack %d, %d offers, preloaded %d, top %s): %s\n",
                manager.IsScreenInStack(choice) ? 1 : 0, choice->offers.Count(), choice->preloaded ? 1 : 0,
                manager.GetTopScreen() != nullptr ? manager.GetTopScreen()->GetName() : "none",
                Join(TakeProblems()).c_str());
            return 4;
        }
        // As many choices as there are level-ups; the first offer each time.
        std::string chosen;
        for (int guard = 0; guard < 20 && manager.IsScreenInStack(choice) && choice->offers.Count() > 0;
             ++guard)
        {
            chosen += (chosen.empty() ? "" : ";") + std::string(choice->offers[0].CStr());
            choice->OnClick(choice->GetComp("SelectGadget_1"));
            Frame();
        }
        actors::Player* logic = Rules_GetPlayerLogic(director.GetPlayer(0));
        std::string held = logic != nullptr ? logic->GetPerksString().CStr() : "(no player logic)";
        std::string listed = director.GetPlayer(0)->GetPerksString().CStr();
        fprintf(stderr, "chosen %s; the hero holds %s; the director lists %s\n", chosen.c_str(), held.c_str(),
                listed.c_str());
        if (held.find(chosen) == std::string::npos || listed != held)
        {
            return 5;
        }
        // The hero's actor carries the gadget once the stage has passed the message on.
        ActorPerks* heroPerks = Actors_GetPerks(director.GetPlayerActor(0, false));
        std::string first = chosen.substr(0, chosen.find(';'));
        if (heroPerks == nullptr || !heroPerks->HasPerk(first.c_str()))
        {
            fprintf(stderr, "the hero's actor does not carry %s\n", first.c_str());
            return 10;
        }

        // The level is won; the director shows the level-ended screen three seconds later.
        director.CompleteLevel();
        ScreenLevelEnded* ended = ScreenLevelEnded_Get();
        for (int i = 0; i < 200 && !manager.IsScreenInStack(ended); ++i)
        {
            Frame();
        }
        if (!manager.IsScreenInStack(ended))
        {
            fprintf(stderr, "the level-ended screen did not open\n");
            return 6;
        }
        for (int i = 0; i < 10; ++i)
        {
            Frame();
        }
        std::string written = Value("LastLevelResult", "perk_list_0", "value");
        fprintf(stderr, "results: %s\n", written.c_str());
        if (written != held)
        {
            return 7;
        }
        // The cards play in turn, a tap moving on from each shown one, until the perk card is on screen.
        for (int frame = 0; frame < 900; ++frame)
        {
            BaseDisplay* current = nullptr;
            for (BaseDisplay* card : ended->cards)
            {
                if (!card->IsFinished())
                {
                    current = card;
                    break;
                }
            }
            if (current == nullptr)
            {
                break;
            }
            auto* perks = dynamic_cast<PerkDisplay*>(current);
            if (perks != nullptr && perks->IsShown())
            {
                UIComp* marker = ended->GetComp("perks_marker");
                fprintf(stderr, "perk card shown: %s\n", perks->perkList.CStr());
                return std::string(perks->perkList.CStr()) == held && marker != nullptr && marker->IsVisible()
                           ? 0
                           : 8;
            }
            if (current->IsShown())
            {
                ended->OnClick(nullptr);
            }
            Frame();
        }
        fprintf(stderr, "the perk card was not shown among %d cards\n", ended->cards.Count());
        return 9;
    }

    LevelStageServices services;
    GameStage game;
    AutoPlayerInput input;
};
} // namespace

TEST_F(GadgetResultsLevelRunTest, AChosenGadgetReachesTheHeroTheResultsAndThePerkCard)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(Run()), ::testing::ExitedWithCode(0), "perk card shown");
}
