// The automatic test player's start puts it on a profile of its own: the first marked profile of the slots
// in order, else a new marked profile in the highest free slot, never a player's; then the player is started
// and the profiles are saved.
#include <string>
#include <vector>

#include "../../../game/rules/RulesTestSupport.h"
#include "editors/diagnostics/AIPlayer.h"

using namespace rulestest;

namespace
{
std::string AIProfileXml()
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"AI_PLAYER\">\n\t\t<node "
           "id=\"is_ai_player_profile\"/>\n\t</array>\n</root>\n";
}

class CountingPlayer : public AIPlayer
{
  public:
    void Start() override { ++starts; }
    int starts = 0;
};

class AIPlayerStartTest : public ProfileFixture
{
  protected:
    void TearDown() override
    {
        AIPlayerManager::Get().Clear();
        ProfileFixture::TearDown();
    }
};
} // namespace

TEST_F(AIPlayerStartTest, ThePlayerEndsOnItsOwnMarkedProfileAndNeverOnAPlayersOne)
{
    struct Case
    {
        std::vector<int> plain;
        std::vector<int> marked;
        const char* active;
        int expected; // -1: not started
    } cases[] = {
        {{0}, {2}, "0", 2},          // the first marked slot
        {{0, 1}, {}, "1", 3},        // none marked: a marked one made in slot 3
        {{}, {1, 2}, "2", 2},        // already on one
        {{0, 3}, {}, "0", 2},        // slot 3 is a player's: the highest free slot
        {{0}, {1, 2}, "0", 1},       // the visit stops at the first
        {{0, 1, 2, 3}, {}, "0", -1}, // no slot of its own: the player stays off
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Manager().Shutdown();
        DataManager::GetFrameworkInstance()->ReleaseAll();
        std::string command = "rm -rf '" + Native("user://profiles") + "'";
        ASSERT_EQ(system(command.c_str()), 0);
        for (int slot : c.plain)
        {
            WriteUserFile(SlotPath(slot), ProfileXml("plain"));
        }
        for (int slot : c.marked)
        {
            WriteUserFile(SlotPath(slot), AIProfileXml());
        }
        WriteUserFile("user://profiles/index.xml", IndexXml(c.active));
        Manager().LoadAllProfiles();
        CountingPlayer player;
        AIPlayerManager::Get().Clear();
        AIPlayerManager::Get().SetEnabled(true);
        AIPlayerManager::Get().AddPlayer(&player);
        AIPlayerManager::Get().Start();
        ASSERT_NE(Manager().GetActiveProfile(), nullptr);
        for (int slot : c.plain)
        {
            EXPECT_FALSE(Manager().GetProfile(slot)->HasNode("AI_PLAYER", "is_ai_player_profile")) << slot;
        }
        if (c.expected < 0)
        {
            EXPECT_EQ(Manager().GetActiveProfile()->GetSlot(), atoi(c.active));
            EXPECT_EQ(player.starts, 0);
            EXPECT_FALSE(AIPlayerManager::Get().IsEnabled());
        }
        else
        {
            EXPECT_EQ(Manager().GetActiveProfile()->GetSlot(), c.expected);
            EXPECT_TRUE(Manager().GetActiveProfile()->HasNode("AI_PLAYER", "is_ai_player_profile"));
            EXPECT_EQ(player.starts, 1);
            EXPECT_TRUE(UserFileExists(SlotPath(c.expected)));
        }
        AIPlayerManager::Get().Clear();
    }
}
