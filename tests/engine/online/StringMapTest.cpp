// The analytics event value list: appending, growth, capacity changes and copies.
#include <gtest/gtest.h>

#include "cv/StringMap.h"

namespace
{
// Flattens the list to "key=value" texts, so that one vector comparison checks count, order and
// content at once. An entry whose key and value are both empty shows as "=".
std::vector<std::string> Pairs(const StringMap& map)
{
    std::vector<std::string> pairs;
    for (const StringMapEntry& entry : map)
    {
        pairs.push_back(std::string(entry.key.CStr()) + "=" + entry.value.CStr());
    }
    return pairs;
}
} // namespace

TEST(StringMapTest, GrowsFromThirtyTwoByDoublingAndKeepsOrder)
{
    StringMap map;
    map.Add("level", "3");
    EXPECT_EQ(map.capacity, 32);
    // The first Add made room for 32 entries at once. The loop adds 31 more, which fills the block
    // exactly without growing it.
    for (int i = 1; i < 32; ++i)
    {
        map.Add(("k" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    }
    EXPECT_EQ(map.capacity, 32);
    // Entry 33 is the first that no longer fits, so the capacity doubles from 32 to 64.
    map.Add("k32", "32");
    EXPECT_EQ(map.capacity, 64);
    EXPECT_EQ(map.count, 33);
    EXPECT_STREQ(map[0].key.CStr(), "level");
    EXPECT_STREQ(map[32].value.CStr(), "32");
}

TEST(StringMapTest, RepeatedKeysAreKeptAndLookupsAppendMissingKeys)
{
    StringMap map;
    map.Add("time", "10");
    map.Add("time", "20");
    EXPECT_EQ(Pairs(map), (std::vector<std::string>{"time=10", "time=20"}));
    EXPECT_STREQ(map.GetValue("time").CStr(), "10");
    // Looking up a missing key appends it, and the result refers to the stored value, so Assign
    // writes into the list itself.
    map.GetValue("level").Assign("7");
    EXPECT_EQ(Pairs(map), (std::vector<std::string>{"time=10", "time=20", "level=7"}));
    map.Add(nullptr, nullptr);
    EXPECT_EQ(Pairs(map).back(), "=");
}

TEST(StringMapTest, AssignCopiesEntriesAndAnEmptyListKeepsTheBlock)
{
    StringMap source;
    source.Add("a", "1");
    source.Add("b", "a text longer than the in-line buffer of a string");
    StringMap copy;
    copy.Assign(source);
    // Changing the source after the copy shows that the copy holds texts of its own.
    source[1].value.Assign("changed");
    EXPECT_EQ(Pairs(copy),
              (std::vector<std::string>{"a=1", "b=a text longer than the in-line buffer of a string"}));

    StringMap empty;
    copy.Assign(empty);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.capacity, 32);
    EXPECT_NE(copy.data, nullptr);

    copy.SetCapacity(8);
    EXPECT_EQ(copy.capacity, 8);
    copy.Add("x", "y");
    copy.SetCapacity(0); // never below the count
    EXPECT_EQ(copy.capacity, 1);
    EXPECT_EQ(Pairs(copy), (std::vector<std::string>{"x=y"}));
}

TEST(StringMapTest, AddingAnEntryOfTheFullListItselfCopiesTheRightTexts)
{
    StringMap map;
    for (int i = 0; i < 32; ++i)
    {
        map.Add(("key number " + std::to_string(i) + " with a long text").c_str(), std::to_string(i).c_str());
    }
    ASSERT_EQ(map.count, map.capacity);
    // The list is full, so this Add must replace the block its argument lies in. The entry's texts
    // have to stay readable until they are copied.
    map.Add(map[5]);
    EXPECT_EQ(map.capacity, 64);
    EXPECT_STREQ(map[32].key.CStr(), "key number 5 with a long text");
    EXPECT_STREQ(map[32].value.CStr(), "5");

    StringMap one;
    one.Add("only", "1");
    one.SetCapacity(1);
    one.Add(one[0]); // growing from one element goes to 8
    EXPECT_EQ(one.capacity, 8);
    EXPECT_EQ(Pairs(one), (std::vector<std::string>{"only=1", "only=1"}));
}
