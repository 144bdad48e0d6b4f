/*
 * Checks which ids the built-in command words receive and how the table behaves on lookup, on
 * repeated interning and when empty. The fixture interns the built-ins into a new table before
 * each of its tests, so those tests start with ids 0 to 71 taken. Id 0 belongs to "null" and is
 * also the answer for an unknown word, so a result of 0 cannot tell the two apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "actors/types/CommandWordTable.h"

namespace
{
struct BuiltInTable : public ::testing::Test
{
    void SetUp() override { CommandWords_InternBuiltIns(table, record); }
    CommandWordTable table;
    CommandWords record;
};
} // namespace

TEST_F(BuiltInTable, FixedOrderOfTheBuiltInWords)
{
    EXPECT_EQ(table.GetCount(), kBuiltInCommandWordCount);
    const struct
    {
        const char* word;
        uint16_t id;
    } cases[] = {
        {"null", 0},       {"fire", 1},         {"death_start", 4},     {"death_slide_body_underground", 16},
        {"use_spell", 17}, {"player_died", 24}, {"teleport", 35},       {"reload_end", 40},
        {"enable", 49},    {"start_dig", 54},   {"weapon_changed", 65}, {"weapon_lock_toggle", 71},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(table.FindIndex(c.word), c.id) << c.word;
        EXPECT_STREQ(table.GetName(c.id), c.word);
    }
    EXPECT_EQ(record.null, 0);
    EXPECT_EQ(record.fire, 1);
    EXPECT_EQ(record.death_slide_body_underground, 16);
    EXPECT_EQ(record.weapon_lock_toggle, 71);
    // Every id of the record names its own word.
    EXPECT_STREQ(table.GetName(record.ranged_attack_start), "ranged_attack_start");
    EXPECT_STREQ(table.GetName(record.tentacle_attack_end), "tentacle_attack_end");
}

TEST_F(BuiltInTable, UnknownWordsAreNoCommand)
{
    EXPECT_EQ(table.FindIndex("never_interned"), 0);
    EXPECT_EQ(table.FindIndex(""), 0);
    EXPECT_EQ(table.FindIndex(nullptr), 0);
    EXPECT_EQ(table.FindIndex("Fire"), 0) << "words are case-sensitive";
    EXPECT_EQ(table.GetName(72), nullptr);
    EXPECT_EQ(table.GetCount(), kBuiltInCommandWordCount) << "lookups never add";
}

TEST_F(BuiltInTable, InterningAgain)
{
    EXPECT_EQ(table.Intern("teleport"), 35);
    EXPECT_EQ(table.GetCount(), 72);
    // The lookup finds "null" at id 0, which Intern takes as not found, so both calls append a new
    // entry. They use up 72 and 73, which is why my_word gets 74.
    EXPECT_EQ(table.Intern("null"), 72) << "null is never found by Intern";
    EXPECT_EQ(table.Intern("null"), 73);
    EXPECT_EQ(table.FindIndex("null"), 0);
    EXPECT_EQ(table.Intern("my_word"), 74);
    EXPECT_EQ(table.Intern("my_word"), 74);
    EXPECT_EQ(table.FindIndex("my_word"), 74);
}

TEST(CommandWordTableTest, EmptyTable)
{
    CommandWordTable table;
    EXPECT_EQ(table.FindIndex("fire"), 0);
    EXPECT_EQ(table.GetName(0), nullptr);
    EXPECT_EQ(table.Intern("fire"), 0) << "the first word of an empty table takes id 0";
    // A null word still takes a slot here, so the append of "fire" below lands on id 2.
    EXPECT_EQ(table.Intern(nullptr), 1);
    EXPECT_EQ(table.FindIndex("fire"), 0);
    EXPECT_EQ(table.Intern("fire"), 2) << "a match at id 0 appends";
}
