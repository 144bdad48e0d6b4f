// The level-up perk choice: the three messages of the perk offers fill the screen, choosing gives the perk to
// the listed players and spends a level-up, and rerolls store the thrown-away ids and count down to none.
#include <gtest/gtest.h>

#include <set>

#include "../MenuTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "cv/Input.h"
#include "framework/FrameworkHooks.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkOffers.h"
#include "screens/level/ScreenChooseGadget.h"
#include "ui/UICompImage.h"

using namespace menutest;

namespace
{
class ScreenChooseGadgetTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        savedScreens = GetEmberlineHooks().screens;
        // The perk offers reach the screen through the screen manager, as in the game.
        GetEmberlineHooks().screens.SendScreenMessage =
            [](const char* screen, const char* key, const char* value)
        {
            Event(std::string("message ") + screen + " " + key + "=" + value);
            GetScreenManager().SendScreenMessage(Screen::FindScreen(screen), key, value);
        };
        GetEmberlineHooks().screens.IsScreenInStack = [](const char* name)
        { return GetScreenManager().IsScreenInStackByName(name); };
        GetEmberlineHooks().screens.PushScreen = [](const char* name, int depth)
        { GetScreenManager().PushScreenByName(name, depth); };

        // Every perk is unlocked; earlier tests' perks and services are gone.
        savedPlayerServices = Actors_GetPlayerServices();
        PlayerServices services = savedPlayerServices;
        services.isUnlocked = nullptr;
        Actors_SetPlayerServices(&services);
        PerkManager::Get().Clear();
        for (const char* id : {"a", "b", "c", "d", "e", "f", "g"})
        {
            ScriptedPerkDefinition* perk = new ScriptedPerkDefinition();
            perk->id.Assign(id);
            PerkManager::Get().AddPerk(perk, PERK_CATEGORY_PERKS);
        }
        GameDirector& director = GameDirector::Get();
        for (int i = 0; i < 3; ++i)
        {
            Player* player = director.AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
            actors[i].handle = 7 + 2 * i;
            player->SetActor(&actors[i]);
        }

        screen = ScreenChooseGadget_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/ChooseGadget.xml");
        screen->uiSet->screen = screen;
        for (int i = 1; i <= 3; ++i)
        {
            AddComp(screen, ("SelectGadget_" + std::to_string(i)).c_str(), UICOMP_BUTTON);
            AddComp(screen, ("gadget_name_" + std::to_string(i)).c_str(), UICOMP_TEXTBOX);
            AddComp(screen, ("gadget_desc_" + std::to_string(i)).c_str(), UICOMP_TEXTBOX);
            AddComp(screen, ("gadget_icon_" + std::to_string(i)).c_str(), UICOMP_IMAGE);
        }
        for (const char* name : {"Reroll", "rerolls_left", "levels"})
        {
            AddComp(screen, name, strcmp(name, "Reroll") == 0 ? UICOMP_BUTTON : UICOMP_TEXTBOX);
        }
        below = StandIn("Stage");
        // Input reaches the top screen once the screens are all preloaded.
        Manager().allScreensPreloaded = true;
        Manager().PushScreen(below, 0);
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenChooseGadget_Destroy();
        PerkManager::Get().Clear();
        Actors_SetPlayerServices(&savedPlayerServices);
        GetEmberlineHooks().screens = savedScreens;
        MenuFixture::TearDown();
    }

    void Open(const char* levels, const char* players, const char* gadgets)
    {
        Manager().SendScreenMessage(screen, "levels", levels);
        Manager().SendScreenMessage(screen, "player", players);
        Manager().SendScreenMessage(screen, "gadgets", gadgets);
        Manager().PushScreen(screen, 0);
        Manager().Update(0.0f);
        Manager().Update(1.0f);
    }

    std::string Text(const char* name) const
    {
        return ScreenManager::GetCompText(screen->GetComp(name)).CStr();
    }
    bool Visible(const char* name) const { return screen->GetComp(name)->visible; }

    std::vector<std::string> Offers() const
    {
        std::vector<std::string> ids;
        for (const String& id : screen->offers)
        {
            ids.push_back(id.CStr());
        }
        return ids;
    }

    static std::vector<std::string> PerksOf(int index)
    {
        std::vector<std::string> ids;
        for (const String& id : GameDirector::Get().GetPlayer(index)->GetPerks())
        {
            ids.push_back(id.CStr());
        }
        return ids;
    }

    EmberlineScreenHooks savedScreens;
    PlayerServices savedPlayerServices;
    ScreenChooseGadget* screen = nullptr;
    sctest::LogScreen* below = nullptr;
    SOActor actors[3];
};
} // namespace

TEST_F(ScreenChooseGadgetTest, TheThreeMessagesFillTheScreen)
{
    Open("2", "7;9", "a;b");
    EXPECT_EQ(screen->levels, 2);
    ASSERT_EQ(screen->playerHandles.Count(), 2);
    EXPECT_EQ(screen->playerHandles[1], 9u);
    EXPECT_EQ(Offers(), (std::vector<std::string>{"a", "b"}));
    // A perk without a name shows its id; the third card is hidden.
    EXPECT_EQ(Text("gadget_name_1"), "a");
    EXPECT_EQ(Text("gadget_name_2"), "b");
    EXPECT_TRUE(Visible("SelectGadget_2"));
    EXPECT_FALSE(Visible("SelectGadget_3"));
    EXPECT_FALSE(Visible("gadget_icon_3"));
    EXPECT_TRUE(Visible("levels"));
    EXPECT_EQ(Text("levels"), "Level-ups to spend: 2");
    // No rerolls in the profile: no reroll button.
    EXPECT_FALSE(Visible("Reroll"));

    // Outside input: empty items skipped, at most three offers, no negative level count.
    struct Case
    {
        const char* key;
        const char* value;
        std::vector<std::string> offers;
        int levels;
    } const cases[] = {{"gadgets", ";;c;;d;e;f", {"c", "d", "e"}, 2},
                       {"gadgets", "", {}, 2},
                       {"levels", "-3", {}, 0},
                       {"levels", "lots", {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Manager().SendScreenMessage(screen, c.key, c.value);
        EXPECT_EQ(Offers(), c.offers);
        EXPECT_EQ(screen->levels, c.levels);
    }
    EXPECT_FALSE(Visible("SelectGadget_1"));
}

TEST_F(ScreenChooseGadgetTest, ChoosingGivesThePerkToTheListedPlayersAndSpendsALevelUp)
{
    // Two level-ups for the players with the handles 7 and 11; the one with 9 is not in this choice.
    Open("2", "7;11", "a;b;c");
    EXPECT_TRUE(screen->OnClick(screen->GetComp("SelectGadget_2")));
    EXPECT_EQ(PerksOf(0), std::vector<std::string>{"b"});
    EXPECT_TRUE(PerksOf(1).empty());
    EXPECT_EQ(PerksOf(2), std::vector<std::string>{"b"});
    // One more to spend: the screen stays with fresh offers from the perk offers.
    EXPECT_EQ(screen->levels, 1);
    EXPECT_FALSE(screen->leaving);
    ASSERT_EQ(Offers().size(), 3u);
    EXPECT_FALSE(Visible("levels"));

    // The last one: key 1 takes the first offer and the screen goes.
    std::string first = Offers()[0];
    Send(KeyEvent(CV_EVENT_KEY_DOWN, '1'));
    EXPECT_EQ(PerksOf(0), (std::vector<std::string>{"b", first}));
    EXPECT_EQ(screen->levels, 0);
    EXPECT_TRUE(screen->leaving);
    // No such offer: nothing is given.
    EXPECT_FALSE(screen->Choose(5));
    EXPECT_FALSE(screen->Choose(-1));
}

TEST_F(ScreenChooseGadgetTest, RerollsStoreTheThrownIdsAndCountDown)
{
    profile->SetValue("INFO", "rerolls_left", "value", "2");
    Open("1", "7", "a;b;c");
    EXPECT_TRUE(Visible("Reroll"));
    EXPECT_EQ(Text("rerolls_left"), "Rerolls left: 2");

    Events().clear();
    EXPECT_TRUE(screen->OnClick(screen->GetComp("Reroll")));
    EXPECT_EQ(Value(profile, "INFO", "last_rerolled_perk_0", "value"), "a");
    EXPECT_EQ(Value(profile, "INFO", "last_rerolled_perk_1", "value"), "b");
    EXPECT_EQ(Value(profile, "INFO", "last_rerolled_perk_2", "value"), "c");
    EXPECT_EQ(Value(profile, "INFO", "rerolls_left", "value"), "1");
    EXPECT_EQ(Text("rerolls_left"), "Rerolls left: 1");
    // New offers without the thrown-away ones.
    std::vector<std::string> offers = Offers();
    ASSERT_EQ(offers.size(), 3u);
    for (const std::string& id : offers)
    {
        EXPECT_TRUE(id != "a" && id != "b" && id != "c") << id;
    }

    // The pad's Y rerolls the last time; then the button goes and rerolls do nothing.
    Send(KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_Y));
    EXPECT_EQ(Value(profile, "INFO", "rerolls_left", "value"), "0");
    EXPECT_EQ(Value(profile, "INFO", "last_rerolled_perk_0", "value"), offers[0]);
    EXPECT_FALSE(Visible("Reroll"));
    offers = Offers();
    Events().clear();
    EXPECT_FALSE(screen->Reroll());
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 'R'));
    EXPECT_EQ(Offers(), offers);
    EXPECT_EQ(Value(profile, "INFO", "rerolls_left", "value"), "0");
    for (const std::string& event : Events())
    {
        EXPECT_EQ(event.find("message ChooseGadget"), std::string::npos) << event;
    }
}

TEST_F(ScreenChooseGadgetTest, TheLevelUpOfferOpensTheScreenWithItsMessages)
{
    Manager().Update(0.0f);
    PerkOffers::Get().OfferLevelUpChoice();
    Manager().Update(0.0f);
    Manager().Update(1.0f);
    EXPECT_EQ(Manager().GetTopScreen(), screen);
    EXPECT_EQ(screen->playerHandles.Count(), 3);
    EXPECT_EQ(Offers().size(), 3u);
    std::vector<std::string> offers = Offers();
    std::set<std::string> distinct(offers.begin(), offers.end());
    EXPECT_EQ(distinct.size(), 3u);
}
