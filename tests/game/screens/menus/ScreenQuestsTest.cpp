// The quests screen: rows in two columns, the countdown and the daily step, replace clicks and the hint.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "screens/menus/ScreenQuests.h"

using namespace menutest;

namespace
{
// Tests the quests screen with callbacks in place of a quest manager; they read and write one
// shared record, which the tests change to set a quest count or a countdown. Pushing the screen or
// sending it UpdateScreen makes it rebuild its rows, which the tests then look up by name. When
// the countdown has run out, Update calls UpdateDailyQuests, whose callback adds a quest and sends
// UpdateScreen, so the screen is entered again from inside its own Update. The record and the
// services outlive a test, so SetUp resets the one and TearDown restores the other.
struct QuestsState
{
    int quests = 0;
    float seconds = 90.0f;
    int dailySteps = 0;
    std::vector<int> replaced;
};

// The callbacks capture nothing, so this single instance is how they reach the test's data.
QuestsState& Q()
{
    static QuestsState state;
    return state;
}

class ScreenQuestsTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Q() = QuestsState();
        // A copy, taken before the reference below is used to overwrite the services; TearDown
        // writes it back.
        saved = ScreenQuests_Services();
        QuestsScreenServices& services = ScreenQuests_Services();
        services = QuestsScreenServices();
        services.GetNumberOfQuests = [] { return Q().quests; };
        services.GetQuest = [](int index, QuestRow* row)
        {
            row->name = String::Format("Quest %d", index);
            row->description = "Kill things";
            row->progressText = "1/5";
            row->reward = 3;
            return true;
        };
        services.GetSecondsUntilNextQuest = [] { return Q().seconds; };
        services.UpdateDailyQuests = []
        {
            // The countdown is raised to an hour along with the new quest; left below zero, the
            // step would be due again on the next Update.
            Q().dailySteps++;
            Q().quests++;
            Q().seconds = 3600.0f;
            // The manager tells the screen about the new quest.
            GetScreenManager().SendScreenMessage(Screen::FindScreen("Quests"), "UpdateScreen", "");
        };
        // Only records the index. The quest count stays as it was, so a replace click must leave
        // the number of rows unchanged.
        services.ReplaceQuest = [](int index) { Q().replaced.push_back(index); };
        screen = ScreenQuests_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/Quests.xml");
        screen->uiSet->screen = screen;
        screen->UpdateLocalizations();
        // Row components such as group_3 or title_3 are missing here on purpose: the screen has to
        // create them itself.
        const std::pair<const char*, int> comps[] = {
            {"ItemMarker", UICOMP_MARKER},         {"ItemFrame", UICOMP_NINEPATCH},
            {"ItemTitle", UICOMP_TEXTBOX},         {"ItemDescription", UICOMP_TEXTBOX},
            {"ItemProgress", UICOMP_TEXTBOX},      {"ItemReward", UICOMP_TEXTBOX},
            {"ItemImageFrame", UICOMP_NINEPATCH},  {"ItemImage", UICOMP_IMAGE},
            {"ItemButton", UICOMP_BUTTON},         {"ItemAligner", UICOMP_ALIGNER},
            {"ItemAligner2", UICOMP_ALIGNER},      {"next_quest_timer", UICOMP_TEXTBOX},
            {"developer_add_quest", UICOMP_BUTTON}};
        for (const auto& comp : comps)
        {
            AddComp(screen, comp.first, comp.second);
        }
    }

    void TearDown() override
    {
        // Components removed by a rebuild wait in this queue for a frame that the test never runs,
        // so they are freed here. The count is then zeroed to keep ResetState from meeting freed
        // pointers.
        for (UIComp* comp : Manager().deleteQueue)
        {
            delete comp;
        }
        Manager().deleteQueue.count = 0;
        GetScreenManager().ResetState();
        ScreenQuests_Destroy();
        ScreenQuests_Services() = saved;
        MenuFixture::TearDown();
    }

    // Counts upwards from group_0 to the first missing number, so a result of 6 means that group_0
    // to group_5 exist and group_6 does not.
    int Rows() const
    {
        int n = 0;
        while (screen->GetComp(String::Format("group_%d", n).CStr()) != nullptr)
        {
            n++;
        }
        return n;
    }

    ScreenQuests* screen = nullptr;
    QuestsScreenServices saved = {};
};

TEST_F(ScreenQuestsTest, RowsFillTwoColumnsAndTheCountdownHidesAtSix)
{
    profile->SetValue("UI_HINTS", "daily_quests", "show", "1");
    Manager().PushScreen(screen, 0);
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(screen->GetComp("next_quest_timer")->visible);
    // Opening the screen counts as having seen the hint and clears the flag set above.
    EXPECT_EQ(Value(profile, "UI_HINTS", "daily_quests", "show"), "0");
    EXPECT_FALSE(screen->GetComp("ItemMarker")->visible);

    Q().quests = 6;
    Manager().SendScreenMessage(screen, "UpdateScreen", "");
    EXPECT_EQ(Rows(), 6);
    EXPECT_FALSE(screen->GetComp("next_quest_timer")->visible);
    for (int i = 0; i < 6; ++i)
    {
        UIComp* group = screen->GetComp(String::Format("group_%d", i).CStr());
        // Even rows go to the first column and odd rows to the second: row 3 hangs under
        // ItemAligner2.
        EXPECT_EQ(group->parent, screen->GetComp(i % 2 == 0 ? "ItemAligner" : "ItemAligner2")) << i;
        // Rows are made at run time and must not be written into the screen's UI file.
        EXPECT_FALSE(group->save_to_ui_xml);
    }
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("title_3")), "Quest 3");
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("progress_3")), "1/5");
    // The quest's reward of 3 is a difficulty, not an amount; MetaGame turns it into the number of
    // crystals shown.
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("reward_0")),
              String::Format("%d |img scale=0.4 src='ui/gfx/crystal_shard.png'|",
                             MetaGame::Get().GetMissionRewardForDifficulty(3)));
    EXPECT_FALSE(screen->GetComp("replace_0")->visible);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("replace_0")), "Replace");
}

TEST_F(ScreenQuestsTest, TheDueDailyQuestArrivesAsARow)
{
    Q().quests = 1;
    Manager().PushScreen(screen, 0);
    screen->Update(0.1f);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("next_quest_timer")), "01:30 until next quest");
    // Below zero means the quest is due. The row count then goes from 1 to 2 with no message from
    // the test, as the callback sends it.
    Q().seconds = -1.0f;
    screen->Update(0.1f);
    EXPECT_EQ(Q().dailySteps, 1);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("next_quest_timer")), "01:00:00 until next quest");
    // The UI editor stops the countdown and the daily step.
    Q().seconds = -1.0f;
    // The countdown is due again here, so only this flag can hold the step back.
    Manager().resizeMode = true;
    screen->Update(0.1f);
    Manager().resizeMode = false;
    EXPECT_EQ(Q().dailySteps, 1);
}

TEST_F(ScreenQuestsTest, ReplaceClicksByRowNumber)
{
    Q().quests = 2;
    Manager().PushScreen(screen, 0);
    EXPECT_TRUE(screen->OnClick(screen->GetComp("replace_1")));
    EXPECT_EQ(Q().replaced, std::vector<int>{1});
    EXPECT_EQ(Rows(), 2);
    struct Case
    {
        const char* name;
        int index;
    };
    // Digits must follow "replace_" directly and end at the first other character: "replace_12_x"
    // gives 12. No digits, a minus sign or a missing underscore gives -1.
    const Case cases[] = {{"replace_0", 0},  {"replace_12_x", 12}, {"replace_", -1},
                          {"replace_x", -1}, {"replace_-3", -1},   {"replace", -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScreenQuests::ReplaceIndex(c.name), c.index) << c.name;
    }
    // A number of 1100 digits fits no int; it must be refused, not wrapped into some valid row.
    EXPECT_EQ(ScreenQuests::ReplaceIndex(("replace_" + std::string(1100, '1')).c_str()), -1);
    screen->OnBackAction();
    EXPECT_TRUE(screen->leaving);
}
} // namespace
