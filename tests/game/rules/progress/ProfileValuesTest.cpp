// Reading and writing a profile by array, node and key: defaults, the dirty mark, counters, the index
// accessors and queries.
#include "../RulesTestSupport.h"

using namespace rulestest;

namespace
{
// Exercises the accessors of a profile that SetUp loads and seeds with a value, a counter and an
// acknowledged unlock. Values are addressed by array, node and key and come back as text, and
// counters are kept as text too. The dirty mark is cleared after seeding, so a mark seen later
// comes from the test's own calls. One test uses a profile built without the manager, and the last
// sends values through a save and a new load.
class ProfileValuesTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Manager().LoadAllProfiles();
        profile = Manager().GetActiveProfile();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(profile, nullptr);
        profile->SetValue("INFO", "aether_crystals", "value", "120");
        // The key "int" is where AddStat finds its counter, so the dirty-mark test starts counting
        // from 7.
        profile->SetValue("STATS", "map_enters", "int", "7");
        profile->SetAcknowledged("UNLOCKS", "shotgun", true);
        // Seeding sets the mark, as new values do; left set, it would fail the check that lookups
        // do not dirty the profile.
        profile->SetDirty(false);
    }

    Profile* profile = nullptr;
};

TEST_F(ProfileValuesTest, MissingValuesGiveTheirDefaults)
{
    // The node, the array and the key are wrong in turn while the other two exist, so a miss at
    // any level gives null; a null array name does the same.
    EXPECT_EQ(profile->GetValue("INFO", "nothing", "value"), nullptr);
    EXPECT_EQ(profile->GetValue("NOWHERE", "aether_crystals", "value"), nullptr);
    EXPECT_EQ(profile->GetValue("INFO", "aether_crystals", "other"), nullptr);
    EXPECT_EQ(profile->GetValue(nullptr, "aether_crystals", "value"), nullptr);
    // Counters and counts answer 0 instead of null, so a stat that was never written reads like
    // one that stands at 0.
    EXPECT_EQ(profile->GetStat("never"), 0);
    EXPECT_EQ(profile->GetNumberOfNodesInArray("NOWHERE"), 0);
    EXPECT_EQ(profile->GetNumberOfValuesInArrayNode("INFO", "nothing"), 0);
    EXPECT_FALSE(profile->IsAcknowledged("UNLOCKS", "rifle"));
    EXPECT_FALSE(profile->HasNode("INFO", "nothing"));
    // Looking for something absent must not create it, since that would count as a change.
    EXPECT_FALSE(profile->IsDirty());
}

TEST_F(ProfileValuesTest, OnlyChangesMarkTheProfileDirty)
{
    struct Step
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so a step reaches the
        // profile through its argument alone.
        void (*apply)(Profile*);
        bool dirty;
    };
    // The steps share one profile and their order matters. The first seven change nothing, so the
    // seeded 120 and 7 still hold when later rows replace them: adding 0 gives 7, then adding 3
    // gives 10. The removals come last because they take away what earlier rows need.
    const Step steps[] = {
        {"same text", [](Profile* p) { p->SetValue("INFO", "aether_crystals", "value", "120"); }, false},
        {"null text", [](Profile* p) { p->SetValue("INFO", "aether_crystals", "value", nullptr); }, false},
        {"null node", [](Profile* p) { p->SetValue("INFO", nullptr, "value", "1"); }, false},
        {"acknowledged again", [](Profile* p) { p->SetAcknowledged("UNLOCKS", "shotgun", true); }, false},
        {"stat by 0", [](Profile* p) { EXPECT_EQ(p->AddStat("map_enters", 0), 7); }, false},
        {"same formatted",
         [](Profile* p) { p->SetValueFormat("INFO", "aether_crystals", "value", "%d", 120); }, false},
        {"remove from missing array", [](Profile* p) { EXPECT_FALSE(p->RemoveNode("NOWHERE", "x")); }, false},
        {"new text", [](Profile* p) { p->SetValue("INFO", "aether_crystals", "value", "121"); }, true},
        {"new array", [](Profile* p) { p->SetValue("EPIC", "fire", "seen", "1"); }, true},
        {"tag", [](Profile* p) { p->SetTag("ACHIEVEMENTS", "first_blood"); }, true},
        {"stat", [](Profile* p) { EXPECT_EQ(p->AddStat("map_enters", 3), 10); }, true},
        {"unacknowledge", [](Profile* p) { p->SetAcknowledged("UNLOCKS", "shotgun", false); }, true},
        {"remove value", [](Profile* p) { EXPECT_TRUE(p->RemoveValue("INFO", "aether_crystals", "value")); },
         true},
        {"remove array", [](Profile* p) { EXPECT_TRUE(p->RemoveArray("INFO")); }, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Cleared for every step, or the mark of one change would carry over into the next result.
        profile->SetDirty(false);
        step.apply(profile);
        EXPECT_EQ(profile->IsDirty(), step.dirty);
    }
    EXPECT_STREQ(profile->GetValue("STATS", "map_enters", "int"), "10");
    EXPECT_STREQ(profile->GetValue("ACHIEVEMENTS", "first_blood", "tag"), "1");
    EXPECT_FALSE(profile->IsAcknowledged("UNLOCKS", "shotgun"));
    // Taking back an acknowledgement leaves the node in place, so HasNode alone does not tell
    // whether something is acknowledged.
    EXPECT_TRUE(profile->HasNode("UNLOCKS", "shotgun"));
    EXPECT_EQ(profile->GetNumberOfNodesInArray("INFO"), 0);
}

TEST_F(ProfileValuesTest, NodesAndAttributesByIndex)
{
    profile->SetValue("KILLCOUNT", "zombie", "kills", "12");
    profile->SetValue("KILLCOUNT", "zombie", "kill_level", "2");
    profile->SetValue("KILLCOUNT", "ghoul", "kills", "3");
    EXPECT_EQ(profile->GetNumberOfNodesInArray("KILLCOUNT"), 2);
    // Nodes keep the order in which they were first written: zombie is 0 and ghoul is 1. With two
    // nodes, 2 is just past the end and gives null, as -1 does.
    EXPECT_STREQ(profile->GetArrayNodeIdByIndex("KILLCOUNT", 1), "ghoul");
    EXPECT_STREQ(profile->GetArrayNodeValueByIndex("KILLCOUNT", 0, "kill_level"), "2");
    EXPECT_EQ(profile->GetArrayNodeIdByIndex("KILLCOUNT", 2), nullptr);
    EXPECT_EQ(profile->GetArrayNodeIdByIndex("KILLCOUNT", -1), nullptr);
    // The node's id is its first attribute.
    EXPECT_EQ(profile->GetNumberOfValuesInArrayNode("KILLCOUNT", "zombie"), 3);
    EXPECT_STREQ(profile->GetNodeKeyByIndex("KILLCOUNT", "zombie", 1), "kills");
    // With the id at 0 and kills at 1, index 2 is kill_level, whose value is also 2. Index 3 is
    // past the end.
    EXPECT_STREQ(profile->GetNodeValueByIndex("KILLCOUNT", "zombie", 2), "2");
    EXPECT_EQ(profile->GetNodeKeyByIndex("KILLCOUNT", "zombie", 3), nullptr);
    EXPECT_EQ(profile->GetNodeValueByIndex("KILLCOUNT", "lich", 0), nullptr);
    EXPECT_TRUE(profile->RemoveNode("KILLCOUNT", "zombie"));
    EXPECT_EQ(profile->GetNumberOfNodesInArray("KILLCOUNT"), 1);
}

TEST_F(ProfileValuesTest, Queries)
{
    struct Query
    {
        const char* text;
        const char* value;
        // Text that the query must add to the log once; null means the log is not checked for that
        // row.
        const char* report;
    };
    // Has the right four parts, so nothing but the 130-character part can get it refused. It is a
    // named string because the table keeps its c_str() pointer, which must stay valid until the
    // loop ends.
    const std::string longPart = "$profile." + std::string(130, 'x') + ".node.value";
    const Query queries[] = {
        {"$profile.INFO.aether_crystals.value", "120", nullptr},
        {"$profile.INFO.missing.value", nullptr, nullptr},
        {"$profle.INFO.aether_crystals.value", nullptr, "first part '$profle' is not '$profile'."},
        {"$profile.INFO", nullptr, "is not properly formatted ($profile.cat.node.value)"},
        {longPart.c_str(), nullptr, "is not properly formatted"},
        {"profile.INFO.aether_crystals.value", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Query& q : queries)
    {
        SCOPED_TRACE(q.text != nullptr ? q.text : "null");
        // The message for the short query also contains the text looked for in the long one, so
        // the log already holds a match by then; the difference is checked, not the total.
        int before = q.report != nullptr ? CountLines(q.report) : 0;
        const char* value = profile->QueryValue(q.text);
        if (q.value == nullptr)
        {
            EXPECT_EQ(value, nullptr);
        }
        else
        {
            EXPECT_STREQ(value, q.value);
        }
        if (q.report != nullptr)
        {
            EXPECT_EQ(CountLines(q.report), before + 1);
        }
    }
}

TEST_F(ProfileValuesTest, AProfileWithoutDatabaseDoesNothing)
{
    // Constructed directly with slot 2, so no load has given it a database. Writes are dropped
    // without setting the mark, and reads find nothing.
    Profile empty(2);
    empty.SetValue("INFO", "a", "value", "1");
    empty.SetAcknowledged("INFO", "a", true);
    // The result is 0 and not 4: an amount that could not be stored is not reported as counted.
    EXPECT_EQ(empty.AddStat("kills", 4), 0);
    EXPECT_FALSE(empty.IsDirty());
    EXPECT_EQ(empty.GetValue("INFO", "a", "value"), nullptr);
    EXPECT_FALSE(empty.RemoveArray("INFO"));
    // The query is well formed, so the null comes from the absent database and not from the
    // parser.
    EXPECT_EQ(empty.QueryValue("$profile.INFO.a.value"), nullptr);
    // The path follows from the slot number alone: slot 2 gives 2.xml, database or not.
    EXPECT_STREQ(empty.GetPath(), "user://profiles/2.xml");
}

TEST_F(ProfileValuesTest, ValuesSurviveASaveAndALoad)
{
    profile->SetValueFormat("CRYSTALS_COLLECTED", "LEVEL_1_2", "crystals_collected", "%d", 42);
    // Ampersand, quotes and angle brackets have a meaning in XML, so this value comes back
    // unchanged only if saving escapes them and loading turns them back.
    profile->SetValue("SOCIAL_DATA", "LOCATION", "value", "Fjord & \"Bay\" <north>");
    Manager().SaveAllProfiles();
    Manager().LoadAllProfiles();
    // Fetched again because the member still points to the profile that was active before this
    // load.
    Profile* loaded = Manager().GetActiveProfile();
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetValue("CRYSTALS_COLLECTED", "LEVEL_1_2", "crystals_collected"), "42");
    EXPECT_STREQ(loaded->GetValue("SOCIAL_DATA", "LOCATION", "value"), "Fjord & \"Bay\" <north>");
    // Set in SetUp before the mark was cleared, so the save has to carry more than the changes
    // made since.
    EXPECT_TRUE(loaded->IsAcknowledged("UNLOCKS", "shotgun"));
}
} // namespace
