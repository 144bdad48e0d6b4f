// The unlock queue: the catalogue and its display data, unlocking defaults and queue entries with their
// announcements and latest unlocks, weapon paths, meta perks with hints, levels and collection pieces,
// and the recount from the completed levels and the plane.
#include <string>
#include <vector>

#include "../PerkTestSupport.h"
#include "framework/FrameworkHooks.h"
#include "rules/progress/Profile.h"
#include "rules/progress/UnlockManager.h"

using namespace rulestest;

namespace
{
// The hook lambdas in SetUp capture nothing, so what they record has to live in static storage.
// The list therefore outlives a test, which is why SetUp empties it before the hooks are set.
std::vector<std::string>& Announced()
{
    static std::vector<std::string> announced;
    return announced;
}

// Holds one entry per call of the meta perk service: "quests" when the perk was granted, "quests
// bought" when the purchased flag was set. Repeated calls give repeated entries, so the tests can
// count them.
std::vector<std::string>& MetaReceived()
{
    static std::vector<std::string> received;
    return received;
}

class UnlockManagerTest : public PerkFixture
{
  protected:
    void SetUp() override
    {
        PerkFixture::SetUp();
        Announced().clear();
        MetaReceived().clear();
        // Joins the three parts with spaces, so an unlock of rifle is recorded as "LevelEnded
        // UNLOCKED rifle" and a test can compare the whole announcement list in order.
        GetEmberlineHooks().screens.SendScreenMessage =
            [](const char* screen, const char* key, const char* value)
        { Announced().push_back(std::string(screen) + " " + key + " " + value); };
        Unlocks().Services().OnMetaPerkReceived = [](const char* id, bool purchased)
        { MetaReceived().push_back(std::string(id) + (purchased ? " bought" : "")); };
        // The collection holds one item, quests. Its first node, bg, is the background; page and
        // seal are pieces, and seal has no bitmap, which must not stop it from being granted.
        WriteResource(
            "meta-game/collectibles/collectibles.xml",
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
            "<array id=\"DESCRIPTIONS\">\n<node id=\"quests\" title=\"Quest log\" desc=\"Daily\" />\n"
            "</array>\n<array id=\"quests\">\n<node id=\"bg\" bitmap=\"b.png\" />\n"
            "<node id=\"page\" bitmap=\"p.png\" />\n<node id=\"seal\" />\n<node bitmap=\"x.png\" />\n"
            "</array>\n</root>\n");
    }

    void TearDown() override
    {
        // The manager is a singleton shared by all tests, so its catalogue, its services and the
        // screen hooks are put back to their defaults before the base fixture takes down what it
        // built.
        Unlocks().Clear();
        Unlocks().Services() = UnlockServices();
        GetEmberlineHooks().screens = EmberlineScreenHooks();
        PerkFixture::TearDown();
    }

    static UnlockManager& Unlocks() { return UnlockManager::Get(); }

    // "id:type" per node of DEFAULT and UNLOCKS.
    void WriteQueue(const std::vector<std::string>& defaults, const std::vector<std::string>& unlocks)
    {
        // Turns "rifle:weapon" into a node with id "rifle" and type "weapon". An item without a
        // colon, such as "nova", becomes a node with no type attribute at all.
        auto nodes = [](const std::vector<std::string>& list)
        {
            std::string text;
            for (const std::string& item : list)
            {
                size_t colon = item.find(':');
                text += "<node id=\"" + item.substr(0, colon) + "\"";
                // The test for npos matters: npos + 1 wraps to 0, so without it "nova" would get
                // its whole name as its type.
                text += colon != std::string::npos ? " type=\"" + item.substr(colon + 1) + "\"" : "";
                text += " />\n";
            }
            return text;
        };
        WriteResource("unlock-queue.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array "
                                          "id=\"DEFAULT\">\n" +
                                              nodes(defaults) + "</array>\n<array id=\"UNLOCKS\">\n" +
                                              nodes(unlocks) + "</array>\n</root>\n");
        // Writing the file changes nothing in the manager by itself; the catalogue is read here,
        // so every call of WriteQueue replaces what the test unlocks from.
        Unlocks().LoadCatalogue();
    }

    // Asks the profile and not the manager, so the tests see what is really recorded as unlocked.
    bool Acknowledged(const char* id) const { return profile->IsAcknowledged("UNLOCKS", id); }
};

TEST_F(UnlockManagerTest, DefaultsAlwaysAndTheQueueUpToTheCount)
{
    WriteQueue({"pistol:weapon", "nova"}, {"rifle:weapon", "thorns:perk", "quests:meta"});
    // A count of 0 takes nothing from the queue, yet the entries of DEFAULT are still
    // acknowledged.
    Unlocks().UnlockUpTo(0);
    EXPECT_TRUE(Acknowledged("pistol") && Acknowledged("nova"));
    EXPECT_FALSE(Acknowledged("rifle"));
    EXPECT_TRUE(Announced().empty()) << "defaults arrive without announcement";

    // 5 is more than the 3 queue entries: the count may run past the end and simply unlocks them
    // all, in file order.
    Unlocks().UnlockUpTo(5);
    EXPECT_TRUE(Acknowledged("rifle") && Acknowledged("thorns") && Acknowledged("quests"));
    EXPECT_EQ(Announced(),
              (std::vector<std::string>{"LevelEnded UNLOCKED rifle", "LevelEnded UNLOCKED thorns",
                                        "LevelEnded UNLOCKED quests"}));
    // The key of a latest unlock is its type and id joined by an underscore, so weapon rifle is
    // stored under "weapon_rifle" and perk thorns under "perk_thorns".
    EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "weapon_rifle", "name"), "rifle");
    EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "weapon_rifle", "dropped"), "0");
    EXPECT_STREQ(profile->GetValue("LATEST_UNLOCKS", "perk_thorns", "type"), "perk");
    EXPECT_FALSE(profile->HasNode("LATEST_UNLOCKS", "meta_quests")) << "a meta perk is granted instead";
    EXPECT_TRUE(Unlocks().IsMetaPerkActive("quests"));

    // Again: nothing new is announced, but the missions hear of the meta entry each time.
    Unlocks().UnlockUpTo(5);
    // Still the 3 announcements of the first call. MetaReceived holds 2 entries instead, one for
    // each UnlockUpTo(5), and neither carries " bought" because the queue grants and does not
    // sell.
    EXPECT_EQ(Announced().size(), 3u);
    EXPECT_EQ(MetaReceived(), (std::vector<std::string>{"quests", "quests"}));
    EXPECT_FALSE(Unlocks().Unlock("rifle", false));
}

TEST_F(UnlockManagerTest, UnlockingOutsideTheCatalogueOrSilentlyAnnouncesNothing)
{
    WriteQueue({}, {"rifle:weapon"});
    // An id the catalogue does not know is still unlocked and Unlock returns true; it just has no
    // entry to announce. For rifle, which is known, the second argument suppresses the
    // announcement and the latest unlock.
    EXPECT_TRUE(Unlocks().Unlock("stranger", false));
    EXPECT_TRUE(Unlocks().Unlock("rifle", true));
    EXPECT_TRUE(Acknowledged("stranger") && Acknowledged("rifle"));
    EXPECT_TRUE(Announced().empty());
    EXPECT_EQ(profile->GetNumberOfNodesInArray("LATEST_UNLOCKS"), 0);
}

TEST_F(UnlockManagerTest, WeaponAndPickupPathsAskForTheirBareNames)
{
    // Set in the profile directly, with no catalogue loaded: IsUnlocked strips the folder and the
    // extension, so "actors/weapons/shotgun.xml" and "shotgun" ask for the same id.
    profile->SetAcknowledged("UNLOCKS", "shotgun", true);
    EXPECT_TRUE(Unlocks().IsUnlocked("actors/weapons/shotgun.xml"));
    EXPECT_TRUE(Unlocks().IsUnlocked("shotgun"));
    EXPECT_FALSE(Unlocks().IsUnlocked("actors/weapons/rifle.xml"));
    profile->SetAcknowledged("UNLOCKS", "blast", true);
    EXPECT_TRUE(Unlocks().IsUnlocked("actors/pick-ups/blast.xml"));
    EXPECT_FALSE(Unlocks().IsUnlocked(nullptr));
}

TEST_F(UnlockManagerTest, MetaPerksShowTheirHintOnceAndGrantTheirPieces)
{
    EXPECT_FALSE(Unlocks().IsMetaPerkActive("quests"));
    // Raises the level from 0 to 1 and returns the new level. The first raise also turns on the
    // hint, which for quests is stored as "daily_quests", and stores the item's pieces with the
    // value "2".
    EXPECT_EQ(Unlocks().RaiseMetaPerkLevel("quests"), 1);
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "daily_quests", "show"), "1");
    EXPECT_STREQ(profile->GetValue("COLLECTIBLES", "quests", "page"), "2");
    EXPECT_STREQ(profile->GetValue("COLLECTIBLES", "quests", "seal"), "2");
    EXPECT_EQ(profile->GetValue("COLLECTIBLES", "quests", "bg"), nullptr) << "the background is no piece";

    // Stands for a player who has already seen the hint. The second raise gives level 2 and must
    // leave the "0" alone, or the hint would come back with every purchase.
    profile->SetValue("UI_HINTS", "daily_quests", "show", "0");
    EXPECT_EQ(Unlocks().RaiseMetaPerkLevel("quests"), 2);
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "daily_quests", "show"), "0");
    EXPECT_EQ(Unlocks().GetMetaPerkLevel("quests"), 2);
    EXPECT_TRUE(Unlocks().IsMetaPerkActive("quests"));

    // Switched off, a bought level still keeps it active.
    Unlocks().GrantMetaPerk("quests", false);
    // Two things make a perk active: the flag in META_PERKS and a level above 0. Here the flag is
    // off and the level is 2; below, survival has the flag with level 0. Both count as active.
    EXPECT_FALSE(profile->IsAcknowledged("META_PERKS", "quests"));
    EXPECT_TRUE(Unlocks().IsMetaPerkActive("quests"));
    Unlocks().GrantMetaPerk("survival", true);
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "survival", "show"), "1");
    EXPECT_EQ(Unlocks().GetMetaPerkLevel("survival"), 0);
    EXPECT_TRUE(Unlocks().IsMetaPerkActive("survival"));
}

TEST_F(UnlockManagerTest, ProgressRecountFollowsTheHighestCompletedLevelAndPlane)
{
    std::vector<std::string> queue;
    for (int i = 0; i < 60; ++i)
    {
        queue.push_back("item" + std::to_string(i) + ":perk");
    }
    WriteQueue({}, queue);
    // Nothing won yet: the first entry is the first win's.
    Unlocks().GrantProgressUnlocks();
    EXPECT_FALSE(Acknowledged("item0"));
    EXPECT_TRUE(Announced().empty());
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
    Unlocks().GrantProgressUnlocks();
    EXPECT_TRUE(Acknowledged("item0"));
    EXPECT_FALSE(Acknowledged("item1")) << "the first level: p = 0, 1 entry";
    // The highest counted level is LEVEL_2_4: 3 tutorial levels, 10 of chapter 1 and index 4 give
    // p = 17. LEVEL_2_5 holds "true" and not "1", and LEVEL_4_9 is also set; counting either would
    // unlock item18.
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_1_2", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_2_4", "completed", "1");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_2_5", "completed", "true");
    profile->SetValue("LEVEL_COMPLETED", "LEVEL_4_9", "completed", "1");
    Unlocks().GrantProgressUnlocks();
    EXPECT_TRUE(Acknowledged("item17"));
    EXPECT_FALSE(Acknowledged("item18")) << "chapter 2 level 4: p = 17, 18 entries";

    // No further level is completed, so the plane alone lifts the count to 48 entries, item0 to
    // item47. The queue of 60 is long enough to show where the count stops.
    profile->SetValue("INFO", "highest_difficulty", "value", "1");
    Unlocks().GrantProgressUnlocks();
    EXPECT_TRUE(Acknowledged("item47"));
    EXPECT_FALSE(Acknowledged("item48")) << "plane 1: 17 + 31 entries";
}

TEST_F(UnlockManagerTest, CatalogueCarriesDisplayData)
{
    // The weapon file has a title and no description, so the catalogue must show "value not set"
    // for the missing one. The perk's texts come from what its script returns in OnMetaDataRead.
    WriteResource("actors/weapons/rifle.xml",
                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"INFO\"></array>\n"
                  "<array id=\"ATTRIBUTES\"></array>\n<array id=\"RENDERER_PARAMETERS\"></array>\n"
                  "<array id=\"AI_PARAMETERS\"></array>\n<array id=\"CUSTOM_KEY_VALUES\">\n"
                  "<node id=\"title\" type=\"STRING\" value=\"Rifle\" />\n</array>\n</root>\n");
    WriteResource(
        "perks/thorns.nut",
        "function OnMetaDataRead() { return { id = \"thorns\", name = \"Thorns\", desc = \"Hurts\" }; }");
    PerkManager::Get().LoadFolder("perks", PERK_CATEGORY_PERKS);
    // Covers the odd cases too: absent has no weapon file and shows "value not set", ghost has no
    // script and gets an empty title, and the unknown type gadget is taken as an ability with cost
    // 1.
    WriteQueue({"rifle:weapon", "absent:weapon"}, {"thorns:perk", "quests:meta", "odd:gadget", "ghost:perk"});
    ASSERT_EQ(Unlocks().GetNumberOfEntries(), 6);
    const UnlockEntry* rifle = Unlocks().FindEntry("rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->type, UNLOCK_WEAPON);
    EXPECT_TRUE(rifle->title.Equals("Rifle"));
    EXPECT_TRUE(rifle->description.Equals("value not set"));
    EXPECT_TRUE(Unlocks().FindEntry("absent")->title.Equals("value not set"));
    EXPECT_TRUE(Unlocks().FindEntry("thorns")->title.Equals("Thorns"));
    EXPECT_TRUE(Unlocks().FindEntry("thorns")->description.Equals("Hurts"));
    EXPECT_TRUE(Unlocks().FindEntry("ghost")->title.IsEmpty());
    EXPECT_TRUE(Unlocks().FindEntry("quests")->title.Equals("Quest log"));
    EXPECT_EQ(Unlocks().FindEntry("odd")->type, UNLOCK_ABILITY);
    EXPECT_EQ(Unlocks().FindEntry("odd")->cost, 1);
    EXPECT_EQ(Unlocks().FindEntry("nothing"), nullptr);

    // Without the file the catalogue is empty and nothing unlocks.
    WriteResource("unlock-queue.xml", "");
    // The database is released by name between the emptying and the reload, so that LoadCatalogue
    // does not meet a copy the data manager may still hold.
    DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("unlock-queue.xml");
    Unlocks().LoadCatalogue();
    EXPECT_EQ(Unlocks().GetNumberOfEntries(), 0);
    Unlocks().UnlockUpTo(10);
    EXPECT_EQ(profile->GetNumberOfNodesInArray("UNLOCKS"), 0);
}
} // namespace
