// The planes screen lists the planes reached with their descriptions and hands the choice to the world map;
// co-op selection gathers one to four players by pad and touch and starts once all joined have accepted.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "cv/Input.h"
#include "screens/menus/ScreenCharacterSelectionCoop.h"
#include "screens/menus/ScreenPlanes.h"
#include "ui/input/InputManager.h"

using namespace menutest;

namespace
{
// Drives the planes screen without its real layout: SetUp gives it bare template components, and
// each test calls OnEnter, which copies them once per plane under names ending in the plane's
// number, such as plane_title_2.
class ScreenPlanesTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        map = StandIn("WorldMap");
        screen = ScreenPlanes_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Planes.xml");
        screen->uiSet->screen = screen;
        screen->UpdateLocalizations();
        list = AddComp(screen, "planes_aligner", UICOMP_ALIGNER);
        // The screen finds its templates by these names. With the list above they make ten
        // components, a total the test with a missing template relies on.
        for (const auto& [name, type] :
             std::vector<std::pair<const char*, int>>{{"plane_group_aligner", UICOMP_ALIGNER},
                                                      {"plane_button", UICOMP_BUTTON},
                                                      {"plane_title", UICOMP_TEXTBOX},
                                                      {"plane_signs", UICOMP_TEXTBOX},
                                                      {"plane_dummy_marker", UICOMP_MARKER},
                                                      {"plane_desc", UICOMP_TEXTBOX},
                                                      {"slider", UICOMP_SLIDER},
                                                      {"selected_plane_indicator", UICOMP_MARKER},
                                                      {"fader", UICOMP_BUTTON}})
        {
            AddComp(screen, name, type);
        }
        Manager().PushScreen(map, 0);
    }

    void TearDown() override
    {
        // The manager is emptied before the screen is destroyed, so it holds no pointer to a
        // screen that is gone.
        Reset();
        ScreenPlanes_Destroy();
        MenuFixture::TearDown();
    }

    // The groups of an earlier entry wait in the manager's delete queue, which the reset only forgets.
    void Reset()
    {
        for (UIComp* comp : Manager().deleteQueue)
        {
            delete comp;
        }
        // The entries now point to freed components, so the queue is emptied before the manager's
        // own reset runs.
        Manager().deleteQueue.count = 0;
        GetScreenManager().ResetState();
    }

    // Fills the plane number into the format and returns that component's text. A component that
    // does not exist gives "(missing)", which cannot be mistaken for an empty text.
    std::string Text(const char* format, int plane)
    {
        UIComp* comp = screen->GetComp(String::Format(format, plane).CStr());
        return comp != nullptr ? ScreenManager::GetCompText(comp).CStr() : "(missing)";
    }

    // Must be called before OnEnter, which builds the list from this value. Planes count from 0,
    // so a highest plane of 5 lists six; three are listed even when the value is lower or not set.
    void SetHighest(int plane)
    {
        profile->SetValueFormat("INFO", "highest_difficulty", "value", "%d", plane);
    }

    ScreenPlanes* screen = nullptr;
    sctest::LogScreen* map = nullptr;
    UIComp* list = nullptr;
};

TEST_F(ScreenPlanesTest, ANewProfileListsThreePlanes)
{
    screen->OnEnter();
    EXPECT_EQ(Text("plane_title_%d", 0), "Normal");
    EXPECT_EQ(Text("plane_title_%d", 1), "Aether");
    EXPECT_EQ(Text("plane_title_%d", 2), "Eldritch");
    EXPECT_EQ(screen->GetComp("plane_button_3"), nullptr);
    EXPECT_FALSE(screen->GetComp("slider")->visible);
    EXPECT_EQ(Text("plane_desc_%d", 0),
              "1 |img src='ui/gfx/crystal_shard.png' scale=0.3| per Level\nNo Elite monsters");
    // The monster figures grow evenly by plane: plane 1 has +120% damage and +20% health, plane 2
    // twice that.
    EXPECT_EQ(Text("plane_desc_%d", 2), "6 |img src='ui/gfx/crystal_shard.png' scale=0.3| per Level\n"
                                        "+400% Quest Rewards\n+240% Monster Damage\n+40% Monster Health");
    EXPECT_EQ(Text("plane_signs_%d", 1), "0/31|img src='ui/gfx/elder_sign.png' scale=0.3|");
    // The groups hang in the list; the templates stay hidden.
    EXPECT_EQ(screen->GetComp("plane_group_aligner_1")->parent, list);
    EXPECT_EQ(screen->GetComp("plane_title_1")->parent, screen->GetComp("plane_group_aligner_1"));
    EXPECT_FALSE(screen->GetComp("plane_title")->visible);
    // A copy has to be visible although the template it was made from is hidden.
    EXPECT_TRUE(screen->GetComp("plane_button_1")->visible);
}

TEST_F(ScreenPlanesTest, TheHighestPlaneSetsTheListAndSignsAreCounted)
{
    SetHighest(5);
    // Both keys begin with LEVEL_4, so they count for plane 4 and give the 2 in front of the slash
    // below.
    profile->SetValue("ELDER_SIGNS", "LEVEL_4_1_3", "elder_sign", "1");
    profile->SetValue("ELDER_SIGNS", "LEVEL_4_2_0", "elder_sign", "1");
    // Set before OnEnter, because entering is what hangs the indicator on the active plane's
    // button.
    MetaGame::Get().SetActiveDifficulty(4);
    screen->OnEnter();
    const char* titles[] = {"Normal",       "Aether",        "Eldritch",
                            "Dreamlands I", "Dreamlands II", "Dreamlands III"};
    for (int plane = 0; plane < 6; ++plane)
    {
        EXPECT_EQ(Text("plane_title_%d", plane), titles[plane]);
    }
    EXPECT_EQ(screen->GetComp("plane_title_6"), nullptr);
    EXPECT_TRUE(screen->GetComp("slider")->visible);
    EXPECT_EQ(Text("plane_signs_%d", 4), "2/31|img src='ui/gfx/elder_sign.png' scale=0.3|");
    // The indicator sits on the active plane's button.
    EXPECT_EQ(screen->GetComp("selected_plane_indicator")->parent, screen->GetComp("plane_button_4"));

    // Entering again builds the list anew instead of adding a second one.
    SetHighest(1);
    // Highest plane 1 still lists planes 0 to 2. The copies for planes 3 to 5 from the first entry
    // must no longer be found by name.
    screen->OnEnter();
    EXPECT_EQ(screen->GetComp("plane_title_3"), nullptr);
    EXPECT_NE(screen->GetComp("plane_title_2"), nullptr);
}

TEST_F(ScreenPlanesTest, ChoosingAPlaneTellsTheWorldMap)
{
    screen->OnEnter();
    Manager().PushScreen(screen, 0);
    Manager().Update(0.0f);
    // The plane is read from the digits after the last '_' of the button's name, here 2. The
    // message is looked for only after the manager has been updated.
    EXPECT_TRUE(screen->OnClick(screen->GetComp("plane_button_2")));
    Manager().Update(0.0f);
    EXPECT_EQ(sctest::Count("message WorldMap change_plane=2"), 1);
    EXPECT_TRUE(screen->leaving);

    // A name without a number after its last '_' chooses nothing.
    Reset();
    // Drops the message of the first choice, so the count below covers only the second click.
    sctest::Log().clear();
    Manager().PushScreen(screen, 0);
    // Nothing follows the last '_'. Reading that as 0 would choose the first plane, which is why
    // the log is searched for change_plane=0.
    screen->OnClick(AddComp(screen, "plane_button_", UICOMP_BUTTON));
    Manager().Update(0.0f);
    EXPECT_EQ(sctest::Count("message WorldMap change_plane=0"), 0);
    EXPECT_FALSE(screen->leaving);
    // The fader closes the screen without a choice.
    screen->OnClick(screen->GetComp("fader"));
    EXPECT_TRUE(screen->leaving);
}

TEST_F(ScreenPlanesTest, WithoutTheTemplatesTheListStaysEmpty)
{
    screen->uiSet->DeleteComp(screen->GetComp("plane_desc"));
    screen->OnEnter();
    EXPECT_EQ(screen->GetComp("plane_title_0"), nullptr);
    // Ten components from SetUp less the deleted one. One missing template stops the whole list,
    // so no partly built group is left behind.
    EXPECT_EQ(screen->uiSet->GetNumComps(), 9);
}

// Drives the co-op screen through raw pad events and taps on its components. A slot's device is a
// pad number, kTouchDevice, or -1 when empty; joining fills it, and a separate accept locks it.
class ScreenCoopTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        screen = ScreenCharacterSelectionCoop_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/CharacterSelectionCoop.xml");
        screen->uiSet->screen = screen;
        // Component names count from 1 but the slots array from 0, so Join_1 belongs to slots[0].
        for (int n = 1; n <= 4; ++n)
        {
            for (const char* format : {"Label_%d", "Join_%d", "Accept_%d", "Leave_%d", "AcceptButton_%d",
                                       "LeaveButton_%d", "Player_%d"})
            {
                AddComp(screen, String::Format(format, n).CStr(), UICOMP_BUTTON);
            }
        }
        GameDirector::Get().DeletePlayers();
        Manager().PushScreen(screen, 0);
        screen->OnEnter();
    }

    void TearDown() override
    {
        GetScreenManager().ResetState();
        ScreenCharacterSelectionCoop_Destroy();
        GameDirector::Get().DeletePlayers();
        // Starting a game sets the input manager up for four players; this puts it back to one for
        // the tests that follow.
        GetInputManager().SetupPlayers(1);
        MenuFixture::TearDown();
    }

    // Sends a key press straight to the screen. Each pad has a block of 64 key indices starting at
    // 800, so button 26 on pad 2 is 800 + 128 + 26 = 954.
    void Pad(int pad, int button)
    {
        cv_event_t event = {};
        event.type = CV_EVENT_KEY_DOWN;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, 800 + 64 * pad + button);
        screen->OnInputEvent(&event);
    }
    // The first press joins; a second press by the same pad accepts.
    void A(int pad) { Pad(pad, 26); }
    void Y(int pad) { Pad(pad, 29); }
    void Tap(const char* format, int n)
    {
        screen->OnClick(screen->GetComp(String::Format(format, n).CStr()));
    }
    bool Shown(const char* format, int n)
    {
        return screen->GetComp(String::Format(format, n).CStr())->visible;
    }
    // Stays 0 while players join and accept, since the director's players are made only at the
    // start.
    int Players() { return GameDirector::Get().GetNumberOfPlayers(); }

    ScreenCharacterSelectionCoop* screen = nullptr;
};

TEST_F(ScreenCoopTest, OnePlayerAloneDoesNotStart)
{
    A(0);
    EXPECT_EQ(screen->slots[0].device, 0);
    EXPECT_FALSE(Shown("Join_%d", 1));
    EXPECT_TRUE(Shown("Accept_%d", 1));
    // A pad player is shown the Accept label, while the AcceptButton component appears only for
    // the touch player.
    EXPECT_FALSE(Shown("AcceptButton_%d", 1));
    A(0);
    EXPECT_TRUE(screen->slots[0].accepted);
    EXPECT_FALSE(Shown("Accept_%d", 1));
    // Everyone who joined has accepted, but a start needs at least two players.
    EXPECT_FALSE(HasEvent("switch WorldMap"));
    EXPECT_EQ(Players(), 0);

    // A second player joins; the set is complete only on the accept.
    A(1);
    EXPECT_FALSE(HasEvent("switch WorldMap"));
    A(1);
    EXPECT_TRUE(HasEvent("switch WorldMap"));
    ASSERT_EQ(Players(), 2);
    // Four input players are set up even though only two take part.
    EXPECT_EQ(GetInputManager().GetNumberOfPlayers(), 4);
    EXPECT_EQ(GetInputManager().GetPlayerSources(1)[0].kind, CONTROL_SCHEME_GAMEPAD);
    EXPECT_EQ(GetInputManager().GetPlayerSources(1)[0].device, 1);
}

TEST_F(ScreenCoopTest, PlayersAreDenseWhileFilesAndColoursFollowTheSlots)
{
    // A pad takes the slot of its own number when that is free, so slots 0 and 1 stay empty here.
    A(2);
    A(3);
    EXPECT_EQ(screen->slots[2].device, 2);
    EXPECT_EQ(screen->slots[3].device, 3);
    A(2);
    A(3);
    ASSERT_EQ(Players(), 2);
    // Player 0 sits in slot 2, and the file number is the slot plus one, hence 3. Colours use the
    // slot index itself, while input sources follow the player index.
    EXPECT_STREQ(GameDirector::Get().GetPlayer(0)->characterFile.CStr(), "characters/quillon-coop-3.xml");
    EXPECT_STREQ(GameDirector::Get().GetPlayer(1)->characterFile.CStr(), "characters/quillon-coop-4.xml");
    EXPECT_EQ(GameDirector::Get().GetPlayer(0)->colour.r, GameDirector::Get().GetPlayerColour(2).r);
    EXPECT_EQ(GameDirector::Get().GetPlayer(1)->colour.g, GameDirector::Get().GetPlayerColour(3).g);
    EXPECT_EQ(GetInputManager().GetPlayerSources(0)[0].device, 2);
    // The campaign starts over on the first plane.
    EXPECT_EQ(MetaGame::Get().GetActiveDifficulty(), 0);
}

TEST_F(ScreenCoopTest, JoiningAndLeaving)
{
    // The touch player taps slot 2; a second tap elsewhere changes nothing while it holds a slot.
    Tap("Player_%d", 2);
    EXPECT_EQ(screen->slots[1].device, ScreenCharacterSelectionCoop::kTouchDevice);
    EXPECT_TRUE(Shown("AcceptButton_%d", 2));
    EXPECT_FALSE(Shown("Accept_%d", 2));
    Tap("Player_%d", 4);
    EXPECT_EQ(screen->slots[3].device, -1);
    // Pad 1's own slot is taken: it goes to the first empty one; the same pad twice accepts, not joins.
    A(1);
    EXPECT_EQ(screen->slots[0].device, 1);
    A(1);
    EXPECT_TRUE(screen->slots[0].accepted);
    EXPECT_EQ(screen->FindSlot(1), 0);
    // An accepted player cannot leave, by Y or by a button.
    Y(1);
    EXPECT_EQ(screen->slots[0].device, 1);
    // The touch player leaves, the last one not accepted; its slot shows Join again.
    Tap("LeaveButton_%d", 2);
    EXPECT_EQ(screen->slots[1].device, -1);
    EXPECT_TRUE(Shown("Join_%d", 2));
    EXPECT_FALSE(Shown("LeaveButton_%d", 2));
    // The touch player joins through its Accept button and accepts with the next.
    Tap("AcceptButton_%d", 1);
    EXPECT_EQ(screen->FindSlot(ScreenCharacterSelectionCoop::kTouchDevice), 1);
    Tap("AcceptButton_%d", 2);
    EXPECT_TRUE(HasEvent("switch WorldMap"));
    EXPECT_EQ(GetInputManager().GetPlayerSources(1)[0].kind, CONTROL_SCHEME_WASDMOUSE);
    // An accepted player stays in the slot even after the start.
    Tap("LeaveButton_%d", 2);
    EXPECT_EQ(screen->FindSlot(ScreenCharacterSelectionCoop::kTouchDevice), 1);
}

TEST_F(ScreenCoopTest, AFifthDeviceFindsNoSlotAndEnteringEmptiesThem)
{
    for (int pad = 0; pad < 4; ++pad)
    {
        A(pad);
    }
    Tap("Player_%d", 1);
    // FindSlot returns -1 for a device that holds no slot.
    EXPECT_EQ(screen->FindSlot(ScreenCharacterSelectionCoop::kTouchDevice), -1);
    // Pad 3 has joined but not accepted, so it can still leave, and its slot is the only one open
    // to the touch player.
    Y(3);
    EXPECT_EQ(screen->slots[3].device, -1);
    Tap("Player_%d", 1);
    EXPECT_EQ(screen->slots[3].device, ScreenCharacterSelectionCoop::kTouchDevice);
    // A keyboard key is no pad button; B goes back.
    Pad(0, 27);
    EXPECT_TRUE(screen->leaving);
    screen->OnEnter();
    for (const CoopSlot& slot : screen->slots)
    {
        EXPECT_EQ(slot.device, -1);
    }
    EXPECT_TRUE(Shown("Join_%d", 4));
    EXPECT_FALSE(screen->GetComp("Join_1")->can_be_accessed_with_gamepads);
    EXPECT_EQ(Players(), 0);
}
} // namespace

namespace
{
// A translation that asks for other arguments than the source's is shown as it stands, never formatted.
TEST_F(ScreenPlanesTest, TranslationsCannotReadArgumentsThatAreNotThere)
{
    // The source text passes one number, so a translation starting with %s would read it as a
    // string pointer. The whole text is therefore shown raw.
    screen->texts[ScreenPlanes::TEXT_CRYSTALS_PER_LEVEL] = "%s crystals %d";
    screen->texts[ScreenPlanes::TEXT_QUEST_REWARDS] = "%s%n rewards";
    // This one asks for a single float, as the source does, so it is formatted: %% gives a percent
    // sign and %.0f gives 120, making "%120% harder".
    screen->texts[ScreenPlanes::TEXT_MONSTER_DAMAGE] = "%%%.0f%% harder";
    EXPECT_EQ(std::string(screen->GetPlaneDescription(1).CStr()),
              "%s crystals %d\n%s%n rewards\n%120% harder\n+20% Monster Health");
}
} // namespace
