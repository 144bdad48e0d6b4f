// The game's own "ai-player.xml": read at start-up from the game's data, every navigation rule names a
// screen of the game, every component it forwards to is in that screen's UI file, every key it presses is
// a key name of the engine, and the forward rules name buttons the game's screens have. The game's own
// automatic player presses buttons that the shipped UI files have.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../content/ContentTestSupport.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayer.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
class RulesScreen : public Screen
{
  public:
    explicit RulesScreen(const char* screenName) { SetName(screenName); }
    ~RulesScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

// Screens the game registers without a UI file of their own name.
const std::set<std::string> kScreensWithoutUIFile = {"Profiles"};

class AIPlayerRulesContentTest : public ContentFixture
{
  protected:
    void TearDown() override
    {
        AIPlayerManager::Get().Clear();
        if (!IsSkipped())
        {
            DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("ai-player.xml");
        }
        ContentFixture::TearDown();
    }

    // The game's templates, as its screens load on them.
    static UISet* LoadTemplates()
    {
        ScreenManager& screens = GetScreenManager();
        screens.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        return screens.GetUISetForScreen("ui/templates.xml", nullptr);
    }

    static void FreeTemplates(UISet* templates)
    {
        GetScreenManager().templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        delete templates;
    }
};
} // namespace

TEST_F(AIPlayerRulesContentTest, TheShippedRulesNameRealScreensComponentsAndKeys)
{
    UISet* templates = LoadTemplates();
    ASSERT_NE(templates, nullptr);
    std::vector<std::unique_ptr<RulesScreen>> loaded;
    AIPlayerManager& manager = AIPlayerManager::Get();
    manager.Initialize();
    ASSERT_NE(manager.navigationRules, nullptr);
    ASSERT_NE(manager.forwardRules, nullptr);
    ASSERT_GT(manager.navigationRules->GetNumberOfNodes(), 10);
    std::set<std::string> forwardNames;
    for (int i = 0; i < manager.forwardRules->GetNumberOfNodes(); ++i)
    {
        forwardNames.insert(manager.forwardRules->GetNodeByIndex(i)->GetId());
    }
    std::set<std::string> forwardSeen;
    for (int i = 0; i < manager.navigationRules->GetNumberOfNodes(); ++i)
    {
        const DMNode* rule = manager.navigationRules->GetNodeByIndex(i);
        const std::string screenName = rule->GetId();
        SCOPED_TRACE(screenName);
        const char* probability = rule->GetValue("probability");
        if (probability != nullptr)
        {
            EXPECT_GE(atoi(probability), 0);
            EXPECT_LE(atoi(probability), 100);
        }
        bool acts = false;
        for (int v = 0; v < rule->GetNumberOfValues(); ++v)
        {
            std::string key = rule->GetValueKeyByIndex(v);
            if (key.rfind("press_button_", 0) == 0)
            {
                EXPECT_GT(CVI_KeyCodeFromName(rule->GetValueByIndex(v)), 0) << key;
                acts = true;
            }
        }
        const char* forward = rule->GetValue("forward");
        if (kScreensWithoutUIFile.count(screenName) != 0)
        {
            EXPECT_EQ(forward, nullptr) << "nothing to click on a screen without components";
            EXPECT_TRUE(acts);
            continue;
        }
        loaded.push_back(std::make_unique<RulesScreen>(screenName.c_str()));
        RulesScreen* screen = loaded.back().get();
        ASSERT_TRUE(screen->LoadUISet("ui")) << "a screen of the game has its UI file";
        if (forward != nullptr)
        {
            UIComp* comp = screen->GetComp(forward);
            ASSERT_NE(comp, nullptr) << forward;
            EXPECT_TRUE(comp->type == UICOMP_BUTTON || comp->type == UICOMP_CHECKBOX ||
                        comp->type == UICOMP_IMAGE)
                << forward;
            acts = true;
        }
        EXPECT_TRUE(acts) << "a rule clicks or presses something";
        for (const std::string& name : forwardNames)
        {
            if (screen->GetComp(name.c_str()) != nullptr)
            {
                forwardSeen.insert(name);
            }
        }
    }
    EXPECT_EQ(forwardSeen, forwardNames) << "every forward rule is found on some screen";
    loaded.clear();
    FreeTemplates(templates);
}

// Where the game ships a screen's UI file, the button the automatic player chooses on it is there by that
// exact name (the lookup is case-sensitive); screens it answers at random are left to their own tests.
TEST_F(AIPlayerRulesContentTest, TheAutoPlayersFixedChoicesAreButtonsOfTheShippedScreens)
{
    UISet* templates = LoadTemplates();
    ASSERT_NE(templates, nullptr);
    const char* const fixed[] = {"Loading",         "MainMenu",       "Collection",    "CollectibleShowcase",
                                 "FeatureUnlocked", "QuestCompleted", "WelcomeTester", "FeedbackForm",
                                 "DifficultyInfo",  "SurvivalNote",   "Monsterpedia",  "Quests"};
    AutoPlayer player;
    int checked = 0;
    for (const char* name : fixed)
    {
        SCOPED_TRACE(name);
        std::string file = std::string("ui/") + name + ".xml";
        if (!CV_File_FileExists(file.c_str()))
        {
            continue;
        }
        RulesScreen screen(name);
        ASSERT_TRUE(screen.LoadUISet("ui"));
        const char* chosen = player.ChooseComponent(&screen);
        ASSERT_NE(chosen, nullptr);
        UIComp* comp = screen.GetComp(chosen);
        ASSERT_NE(comp, nullptr) << chosen;
        EXPECT_EQ(comp->type, UICOMP_BUTTON) << chosen;
        ++checked;
    }
    EXPECT_GE(checked, 4) << "the loading, main menu, collection and quests screens ship";
    FreeTemplates(templates);
}

// On the shipped world map the automatic player finds its panel buttons: every name it picks over many draws
// is a button of the map, and with survival shown it reaches the planes button ("button_1"), play, survival,
// the quests, the monster list, the collection and the level buttons; with nothing to play it still moves on.
TEST_F(AIPlayerRulesContentTest, TheAutoPlayersWorldMapChoicesAreButtonsOfTheShippedMap)
{
    UISet* templates = LoadTemplates();
    ASSERT_NE(templates, nullptr);
    RulesScreen map("WorldMap");
    ASSERT_TRUE(map.LoadUISet("ui"));
    for (const char* name : {"button_1", "play_shortcut", "survival_shortcut", "collection", "monsterpedia",
                             "daily_quests", "unlocks"})
    {
        UIComp* comp = map.GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        EXPECT_EQ(comp->type, UICOMP_BUTTON) << name;
        EXPECT_EQ(comp->parent, map.GetComp("bottom_panel")) << name;
    }
    // As the screen leaves them with the survival and quests perks active.
    map.GetComp("survival_shortcut")->SetVisible(true);
    map.GetComp("daily_quests")->SetVisible(true);

    AutoPlayer player;
    srand(7);
    std::set<std::string> chosen;
    bool level = false;
    for (int draw = 0; draw < 3000; ++draw)
    {
        const char* name = player.ChooseComponent(&map);
        ASSERT_NE(name, nullptr);
        UIComp* comp = map.GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        EXPECT_EQ(comp->type, UICOMP_BUTTON) << name;
        EXPECT_TRUE(comp->IsVisible()) << name;
        if (strstr(name, "_level_") != nullptr)
        {
            level = true;
        }
        else
        {
            chosen.insert(name);
        }
    }
    EXPECT_TRUE(level);
    EXPECT_EQ(chosen, (std::set<std::string>{"button_1", "play_shortcut", "survival_shortcut", "daily_quests",
                                             "monsterpedia", "collection"}));

    // Nothing to play: the planes button or a level, never the hidden play button.
    map.GetComp("play_shortcut")->SetVisible(false);
    for (int draw = 0; draw < 200; ++draw)
    {
        const char* name = player.ChooseComponent(&map);
        ASSERT_NE(name, nullptr);
        EXPECT_STRNE(name, "play_shortcut");
    }
    FreeTemplates(templates);
}
