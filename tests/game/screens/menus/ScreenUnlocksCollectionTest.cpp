// The unlocks screen (the queue's entries listed by kind, locked slots, details only for unlocked entries)
// and the collection screen (prices, purchases with crystals, refused purchases, the progress texts).
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "../MenuTestSupport.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/UnlockManager.h"
#include "screens/menus/ScreenCollection.h"
#include "screens/menus/ScreenUnlocks.h"
#include "ui/UICompButton.h"
#include "ui/UICompTextbox.h"

using namespace menutest;

namespace
{
// Tests the collection and unlocks screens, together with the price function behind the purchases.
// Content comes from small XML files written into the fixture's bundle folder, and they must be
// there before the screen is registered and set up. Progress comes from the profile, and the tests
// change it there or by buying. In the collection, Select picks the item that Purchase charges for
// and raises by a level; the results show in the texts, the crystal balance and the event log. The
// unlocks screen builds its lists in OnEnter and empties them in OnLeave.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string Text(Screen* screen, const char* name)
{
    return ScreenManager::GetCompText(screen->GetComp(name)).CStr();
}

TEST(CollectionPriceTest, PricesAreMultiplesOfFiveRisingWithTheLevel)
{
    // Each row is cost, current level and expected price. Rounding can go below the cost, as 7 at
    // level 0 gives 5, and the price grows faster than the level: 100 becomes 230 at level 1, more
    // than double. A free item stays free at level 4.
    const int cases[][3] = {{100, 0, 100}, {100, 1, 230}, {100, 2, 375}, {100, 3, 530},
                            {7, 0, 5},     {7, 1, 15},    {7, 2, 25},    {0, 4, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ScreenCollection::Price(c[0], c[1]), c[2]) << c[0] << " at level " << c[1];
    }
}

// Costs and levels come from the content and the profile: a price never leaves the int range (the product
// once overflowed) and never pays crystals out.
TEST(CollectionPriceTest, PricesStayBetweenZeroAndTheLargestPriceForAnyCostAndLevel)
{
    // This is 2^31 - 128, a little under INT_MAX and itself a multiple of five, so even the upper
    // limit keeps to the rounding of the other prices.
    const int largest = 2147483520;
    // The first row passes through unchanged, which shows that the limit touches only results that
    // are too large. Negative costs end at 0. A level of -5 gives the largest price, so a damaged
    // level in a profile does not make the item cheap.
    const int cases[][3] = {{2000000000, 0, 2000000000},
                            {2000000000, 1, largest},
                            {INT_MAX, INT_MAX, largest},
                            {100, 2000000000, largest},
                            {100, -5, largest},
                            {100, -1, 0},
                            {-100, 0, 0},
                            {INT_MIN, 3, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ScreenCollection::Price(c[0], c[1]), c[2]) << c[0] << " at level " << c[1];
    }
}

class ScreenCollectionTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        std::string folder = directory + "/bundle/meta-game/collectibles";
        // The folder must not exist yet, or mkdir fails. A fatal failure in SetUp makes GoogleTest
        // skip the test body, so no test runs with a null screen.
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        // One entry of each kind: three levels, hidden, levels -1 for no limit, and levels 0 for
        // an item made of pieces, which are listed in the array named after its id. The hidden
        // entry takes no place in the list, so Select(0) is health_boost, Select(1) crystal_pack
        // and Select(2) mech.
        WriteFile(
            folder + "/collectibles.xml",
            "<?xml version=\"1.0\"?>\n<root>\n<array id=\"DESCRIPTIONS\">\n"
            "<node id=\"health_boost\" title=\"Vigour\" desc=\"More health\" cost=\"100\" levels=\"3\"/>\n"
            "<node id=\"secret\" title=\"Secret\" cost=\"5\" levels=\"1\" hidden=\"true\"/>\n"
            "<node id=\"crystal_pack\" title=\"Pack\" cost=\"7\" levels=\"-1\"/>\n"
            "<node id=\"mech\" title=\"Mech\" levels=\"0\"/>\n"
            "</array>\n<array id=\"mech\">\n<node id=\"bg\" bitmap=\"bg.png\"/>\n"
            "<node id=\"arm\" bitmap=\"arm.png\"/>\n<node id=\"leg\" bitmap=\"leg.png\"/>\n"
            "</array>\n</root>\n");
        screen = ScreenCollection_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Collection.xml");
        screen->uiSet->screen = screen;
        for (const char* name : {"item_title", "item_description", "item_level", "currency"})
        {
            AddComp(screen, name, UICOMP_TEXTBOX);
        }
        AddComp(screen, "item_purchase", UICOMP_BUTTON);
        AddComp(screen, "button_purchase", UICOMP_BUTTON);
        AddComp(screen, "collectible_icon", UICOMP_IMAGE);
        AddComp(screen, "collectible_icon_0", UICOMP_BUTTON);
        AddComp(screen, "collectible_icon_1", UICOMP_BUTTON);
        AddComp(screen, "collectible_icon_2", UICOMP_BUTTON);
        DirectorServices& director = GameDirector::Get().Services();
        // Puts play events into the same list as the sounds, where HasEvent finds them.
        director.LogPlayEvent = [](const char* text) { Event(std::string("play ") + text); };
        SetCrystals(500);
        screen->UpdateLocalizations();
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenCollection_Destroy();
        MenuFixture::TearDown();
    }

    // MetaCrystals keeps its own balance, so writing the profile value is not enough: without the
    // reload, purchases would still be checked against the old amount.
    void SetCrystals(int amount)
    {
        profile->SetValueFormat("INFO", "aether_crystals", "value", "%d", amount);
        MetaCrystals::Get().ReloadCrystals();
    }

    ScreenCollection* screen = nullptr;
};

TEST_F(ScreenCollectionTest, HiddenCollectiblesStayOffAndPiecesAreCounted)
{
    // The list is already filled here, before OnEnter has been called.
    ASSERT_EQ(screen->list.Count(), 3);
    EXPECT_EQ(screen->list[0].id, String("health_boost"));
    EXPECT_EQ(screen->list[1].id, String("crystal_pack"));
    EXPECT_EQ(screen->list[2].pieces.Count(), 3);
    // Owning a piece twice still counts as one piece, so the text below reads 1/2.
    profile->SetValue("COLLECTIBLES", "mech", "arm", "2");
    screen->OnEnter();
    screen->Select(2);
    // The background layer is not a piece; the node's own id is one of its values.
    EXPECT_EQ(Text(screen, "item_level"), "Pieces collected: 1/2");
    profile->SetValue("COLLECTIBLES", "mech", "leg", "1");
    // The text is built when an item is selected, so the same item is selected again to show the
    // new piece.
    screen->Select(2);
    EXPECT_EQ(Text(screen, "item_level"), "Pieces collected: 2/2");
    EXPECT_FALSE(screen->GetComp("item_purchase")->visible);
}

TEST_F(ScreenCollectionTest, LevelsAreBoughtUntilTheTopLevel)
{
    // The three levels cost 100 + 230 + 375 = 705, which leaves 1295. The next price would be 530,
    // so the refusal at the end comes from the top level and not from a lack of crystals.
    SetCrystals(2000);
    screen->OnEnter();
    EXPECT_EQ(Text(screen, "item_level"), "Level 0/3");
    EXPECT_EQ(Text(screen, "item_purchase"), "100 |img src='ui/gfx/crystal_shard.png'|");
    for (int expected : {1, 2, 3})
    {
        screen->OnClick(screen->GetComp("button_purchase"));
        EXPECT_EQ(UnlockManager::Get().GetMetaPerkLevel("health_boost"), expected);
    }
    EXPECT_EQ(MetaCrystals::Get().GetAetherCrystals(), 2000 - 100 - 230 - 375);
    // The event names the level reached by the purchase, not the one before it.
    EXPECT_TRUE(HasEvent("play Purchased:Meta:health_boost:level_3"));
    EXPECT_EQ(CountEvents("sound sfx/invention_upgrade"), 3);
    EXPECT_EQ(Text(screen, "item_level"), "Level 3/3");
    EXPECT_FALSE(screen->GetComp("item_purchase")->visible);
    EXPECT_FALSE(screen->GetComp("button_purchase")->active);
    EXPECT_TRUE(screen->refreshPending);

    // At the top level a purchase is refused and costs nothing.
    screen->OnClick(screen->GetComp("button_purchase"));
    EXPECT_EQ(UnlockManager::Get().GetMetaPerkLevel("health_boost"), 3);
    EXPECT_EQ(MetaCrystals::Get().GetAetherCrystals(), 1295);
    EXPECT_EQ(CountEvents("sound sfx/locked"), 1);
}

TEST_F(ScreenCollectionTest, NotEnoughCrystalsRefusesThePurchase)
{
    // One crystal short of the price of 100 for the first level.
    SetCrystals(99);
    screen->OnEnter();
    EXPECT_FALSE(screen->GetComp("button_purchase")->active);
    EXPECT_FALSE(screen->GetComp("item_purchase")->active);
    // Called directly, past the inactive button, so the refusal has to come from Purchase itself.
    screen->Purchase();
    EXPECT_EQ(UnlockManager::Get().GetMetaPerkLevel("health_boost"), 0);
    EXPECT_EQ(MetaCrystals::Get().GetAetherCrystals(), 99);
    EXPECT_TRUE(HasEvent("sound sfx/locked"));
    // Only a purchase that went through asks for a refresh; the refused one leaves the flag alone.
    EXPECT_FALSE(screen->refreshPending);
    // The grid button of an item the player cannot afford is dim.
    UICompButton* icon = static_cast<UICompButton*>(screen->GetComp("collectible_icon_0"));
    EXPECT_FLOAT_EQ(icon->iconColor.a, 0.2f);
    // The hint looks at the whole list, not at the selected item: 99 crystals do not pay for
    // health_boost, but crystal_pack costs 5, so the hint is set. With 0 crystals nothing can be
    // bought and it is cleared.
    screen->OnScreenMessage("UpdatePurchaseable", "");
    EXPECT_EQ(Value(profile, "UI_HINTS", "collection", "show"), "1");
    SetCrystals(0);
    screen->OnScreenMessage("UpdatePurchaseable", "");
    EXPECT_EQ(Value(profile, "UI_HINTS", "collection", "show"), "0");
}

TEST_F(ScreenCollectionTest, UnlimitedItemsCanBeBoughtAgainAndAgain)
{
    screen->OnEnter();
    screen->Select(1);
    // Without a top level the price still rises with each purchase: 5, 15, 25 and 35, together 80
    // of the 500 crystals.
    for (int i = 0; i < 4; ++i)
    {
        screen->Purchase();
    }
    EXPECT_EQ(UnlockManager::Get().GetMetaPerkLevel("crystal_pack"), 4);
    EXPECT_EQ(MetaCrystals::Get().GetAetherCrystals(), 500 - 5 - 15 - 25 - 35);
    EXPECT_FALSE(screen->GetComp("item_purchase")->visible);
    EXPECT_TRUE(screen->GetComp("button_purchase")->active);
    // Clicks on grid buttons select, then buy, as the selector moved there already.
    screen->OnClick(screen->GetComp("collectible_icon_0"));
    // The clicked button is number 0, yet crystal_pack, item 1, gains the level: the click buys
    // the current selection, not the item of the button.
    EXPECT_EQ(UnlockManager::Get().GetMetaPerkLevel("crystal_pack"), 5);
}

// ---------------------------------------------------------------------------------------------------------
// Unlocks.

class ScreenUnlocksTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // Each entry after the first two tests one rule of the walk: a perk that does not exist, a
        // type that belongs to neither weapons nor abilities, a missing type, and an empty id that
        // ends the list. The weapon "late" stands behind that end and must not appear.
        WriteFile(
            directory + "/bundle/unlock-queue.xml",
            "<?xml version=\"1.0\"?>\n<root>\n<array id=\"DEFAULT\">\n</array>\n<array id=\"UNLOCKS\">\n"
            "<node id=\"n1\" type=\"ability\"/>\n<node id=\"pistol\" type=\"weapon\"/>\n"
            "<node id=\"no_such_perk\" type=\"perk\"/>\n<node id=\"mech\" type=\"meta\"/>\n"
            "<node id=\"n9\"/>\n<node id=\"\" type=\"weapon\"/>\n<node id=\"late\" type=\"weapon\"/>\n"
            "</array>\n</root>\n");
        saved = ScreenUnlocks_Services();
        // Knows the ability n1 only and returns false for any other id, leaving the info
        // untouched.
        ScreenUnlocks_Services().GetAbility = [](const char* id, UnlockAbilityInfo* info)
        {
            if (strcmp(id, "n1") != 0)
            {
                return false;
            }
            info->name = "Nova";
            info->description = "Blasts";
            info->activations = 3;
            info->cooldown = 2.5f;
            return true;
        };
        screen = ScreenUnlocks_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Unlocks.xml");
        screen->uiSet->screen = screen;
        for (const char* name : {"unlock_name", "unlock_description", "unlock_description2", "unlock_flavor"})
        {
            AddComp(screen, name, UICOMP_TEXTBOX);
        }
        // More buttons than any list here fills, so the tests can check that the spare ones are
        // hidden.
        for (int i = 0; i < 16; ++i)
        {
            AddComp(screen, String::Format("unlock_%d", i).CStr(), UICOMP_BUTTON);
        }
        screen->UpdateLocalizations();
    }

    void TearDown() override
    {
        ScreenUnlocks_Services() = saved;
        GetScreenManager().ResetState();
        ScreenUnlocks_Destroy();
        MenuFixture::TearDown();
    }

    ScreenUnlocks* screen = nullptr;
    UnlocksScreenServices saved;
};

TEST_F(ScreenUnlocksTest, NothingUnlockedListsTheQueueAndShowsNoDetails)
{
    screen->OnEnter();
    // The walk ends at the empty id; the hero's own weapon comes last.
    ASSERT_EQ(screen->weapons.Count(), 2);
    // The queue holds bare ids; the screen builds the path of the weapon's file from them.
    EXPECT_EQ(screen->weapons[0].path, String("actors/weapons/pistol.xml"));
    EXPECT_EQ(screen->weapons[1].path, String("actors/weapons/death-ray-gun.xml"));
    EXPECT_EQ(screen->abilities.Count(), 1);
    // The unknown perk is dropped instead of being listed as a locked slot.
    EXPECT_EQ(screen->perks.Count(), 0);
    EXPECT_EQ(screen->category, ScreenUnlocks::CATEGORY_WEAPONS);
    EXPECT_FALSE(screen->weapons[0].unlocked);
    EXPECT_FALSE(screen->weapons[1].unlocked);
    // The first weapon is listed but locked, so its name is withheld.
    EXPECT_EQ(Text(screen, "unlock_name"), "");
    // A slot per weapon; the slots past them would be blank buttons and stay hidden.
    EXPECT_TRUE(screen->GetComp("unlock_1")->visible);
    EXPECT_FALSE(screen->GetComp("unlock_2")->visible);
    EXPECT_FALSE(screen->GetComp("unlock_13")->visible);
    EXPECT_FALSE(screen->GetComp("unlock_14")->visible);
    screen->OnClick(screen->GetComp("show_abilities"));
    // The ability n1 can be found by the service but is still locked, so its name stays empty as
    // well.
    screen->SelectCategory(ScreenUnlocks::CATEGORY_ABILITIES);
    EXPECT_EQ(Text(screen, "unlock_name"), "");
}

TEST_F(ScreenUnlocksTest, UnlockedEntriesShowTheirDetails)
{
    // An entry counts as unlocked once its id is acknowledged under UNLOCKS in the profile.
    // OnEnter reads this while building the lists, so it is set before.
    profile->SetAcknowledged("UNLOCKS", "pistol", true);
    profile->SetAcknowledged("UNLOCKS", "n1", true);
    screen->OnEnter();
    EXPECT_TRUE(screen->weapons[0].unlocked);
    // No weapon behaviours in the type: one shot and a second's reload.
    EXPECT_EQ(Text(screen, "unlock_description2"), "DPS: 0\nClip Size: 1\nReload Time: 1.000 seconds");
    screen->SelectCategory(ScreenUnlocks::CATEGORY_ABILITIES);
    EXPECT_EQ(Text(screen, "unlock_name"), "Nova");
    // The charges are the activations given by the service, 3, and the cooldown of 2.5 is shown
    // with one decimal.
    EXPECT_EQ(Text(screen, "unlock_description2"), "Charges: 3\nCooldown: 2.5 seconds");
    // The slot of a locked or missing entry changes nothing.
    screen->OnClick(screen->GetComp("unlock_5"));
    EXPECT_EQ(Text(screen, "unlock_name"), "Nova");
    screen->OnLeave();
    EXPECT_EQ(screen->weapons.Count(), 0);
}

TEST(UnlocksSlotNameTest, TheNumberFollowsTheFirstUnderscore)
{
    EXPECT_EQ(ScreenUnlocks::SlotIndexOf("unlock_12"), 12);
    EXPECT_EQ(ScreenUnlocks::SlotIndexOf("unlock_3_x"), 3);
    // Has an underscore but no digits behind it, so it names no slot.
    EXPECT_EQ(ScreenUnlocks::SlotIndexOf("show_weapons"), -1);
}
} // namespace
