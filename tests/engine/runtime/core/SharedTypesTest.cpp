/*
 * Pins down the storage rules of the shared value types: when a string is inline, keeps its heap
 * block or moves, how arrays and text buffers grow and shrink, and which hex colours parse. The
 * tests share no state. Several compare data pointers or exact capacities, so a changed growth
 * policy fails here even where the contents stay right.
 */
#include <gtest/gtest.h>

#include <string>

#include "cv/Array.h"
#include "cv/Color.h"
#include "cv/String.h"
#include "cv/TextBuffer.h"

TEST(String, LayoutAndStorageRules)
{
    String s;
    EXPECT_EQ(s.Data(), nullptr);
    s.Assign("short");
    EXPECT_TRUE(s.IsInline());
    EXPECT_EQ(s.Capacity(), 14);
    s.Assign("exactly14chars");
    EXPECT_TRUE(s.IsInline());
    s.Assign("fifteen chars!!");
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(s.Capacity(), 15);

    // Equal text keeps the block; shorter text reuses it in place.
    const char* block = s.Data();
    s.Assign("fifteen chars!!");
    EXPECT_EQ(s.Data(), block);
    s.Assign("tiny");
    EXPECT_EQ(s.Data(), block);
    EXPECT_STREQ(s.CStr(), "tiny");

    // More than 255 characters shorter moves the text.
    std::string longText(400, 'x');
    s.Assign(longText.c_str());
    block = s.Data();
    s.Assign("abc");
    EXPECT_NE(s.Data(), block);
    EXPECT_TRUE(s.IsInline());

    s.Assign(nullptr);
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_EQ(s.Length(), 0);
}

TEST(String, SelfOverlappingAssignAndAppend)
{
    String s("hello world, a longer text");
    // The source lies in the string's own buffer, so the copy has to cope with overlap while 20
    // characters move to the front.
    s.Assign(s.CStr() + 6);
    EXPECT_STREQ(s.CStr(), "world, a longer text");

    String a("ab");
    a.Append("cd");
    EXPECT_STREQ(a.CStr(), "abcd");
    EXPECT_FALSE(a.IsInline()); // appends always land on the heap
    EXPECT_EQ(a.Capacity(), 4);

    String empty;
    empty.AppendFormat("%d", 42);
    EXPECT_STREQ(empty.CStr(), "42");
}

TEST(String, FormatLongerThanStackBuffer)
{
    std::string big(5000, 'q');
    String s = String::Format("<%s>", big.c_str());
    EXPECT_EQ(s.Length(), 5002);
    EXPECT_EQ(s[0], '<');
    EXPECT_EQ(s[5001], '>');
}

TEST(String, SubstringAndReplace)
{
    String s("res://stages/level.xml");
    EXPECT_STREQ(s.Substring(6, 6).CStr(), "stages");
    // The text has 22 characters: a count past the end is cut to the 4 left from 18, and a start
    // of 22 gives an empty string.
    EXPECT_STREQ(s.Substring(18, 100).CStr(), ".xml");
    EXPECT_TRUE(s.Substring(22, 3).IsEmpty());
    s.Replace(".xml", "");
    s.Replace("stages/", "");
    EXPECT_STREQ(s.CStr(), "res://level");
}

TEST(Array, GrowthFollowsTheHouseRules)
{
    Array<int> a;
    a.Add(1);
    EXPECT_EQ(a.capacity, 32);
    for (int i = 2; i <= 33; ++i)
        a.Add(i);
    EXPECT_EQ(a.capacity, 64);

    Array<int> one;
    one.SetCapacity(1);
    one.Add(7);
    one.Add(8);
    // Growing from 1 lands on 8, not on the 2 that doubling would give.
    EXPECT_EQ(one.capacity, 8);
}

TEST(Array, ShrinkOnRemove)
{
    Array<int> a;
    a.shrinkOnRemove = true;
    a.SetCapacity(64);
    for (int i = 0; i < 17; ++i)
        a.Add(i);
    // The 16 elements left are a quarter of 64, which halves the capacity. In the second array,
    // removal down to 0 leaves it at 64.
    a.RemoveAt(0);
    EXPECT_EQ(a.count, 16);
    EXPECT_EQ(a.capacity, 32);
    EXPECT_EQ(a[0], 1);

    Array<int> b;
    b.shrinkOnRemove = true;
    b.SetCapacity(64);
    b.Add(5);
    b.RemoveAt(0);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.capacity, 64);
}

TEST(Array, AppendOwnElementWhileGrowing)
{
    Array<String> a;
    a.SetCapacity(1);
    a.Add("a text longer than fourteen");
    // The argument refers into the full array that this call must grow, so its heap text has to be
    // copied before the old storage goes.
    a.Add(a[0]);
    EXPECT_STREQ(a[1].CStr(), "a text longer than fourteen");
}

TEST(Array, SetCapacityAndCopyFrom)
{
    Array<int> a;
    for (int i = 0; i < 10; ++i)
        a.Add(i);
    // A capacity below the count is raised to the count, so no element is lost.
    a.SetCapacity(3);
    EXPECT_EQ(a.capacity, 10);
    a.SetCapacity(10);
    EXPECT_EQ(a.capacity, 10);

    Array<int> big;
    big.SetCapacity(100);
    big.CopyFrom(a);
    EXPECT_EQ(big.capacity, 100);
    EXPECT_EQ(big.count, 10);

    StringArray s;
    s.Insert(0, "first");
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.capacity, 32);
    s.Insert(0, "zero");
    EXPECT_STREQ(s[0].CStr(), "zero");
    EXPECT_STREQ(s[1].CStr(), "first");
}

TEST(Color, HexForms)
{
    struct Case
    {
        const char* text;
        bool ok;
        float r, g, b, a;
    };
    // Alpha comes last, so 80 hex gives 128 / 255. Rejected text must leave 0, 0, 0, 1, even after
    // good digits as in "#12345g".
    const Case cases[] = {
        {"#ff0000", true, 1, 0, 0, 1},   {"00ff00", true, 0, 1, 0, 1}, {"0000ff80", true, 0, 0, 1, 128 / 255.0f},
        {"#FFFFFF00", true, 1, 1, 1, 0}, {"fff", false, 0, 0, 0, 1},   {"#12345g", false, 0, 0, 0, 1},
        {"", false, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        Color color;
        EXPECT_EQ(color.FromHex(c.text), c.ok) << c.text;
        EXPECT_FLOAT_EQ(color.r, c.r) << c.text;
        EXPECT_FLOAT_EQ(color.g, c.g) << c.text;
        EXPECT_FLOAT_EQ(color.b, c.b) << c.text;
        EXPECT_FLOAT_EQ(color.a, c.a) << c.text;
    }
}

TEST(TextBuffer, GrowsByDoubling)
{
    TextBuffer t;
    for (int i = 0; i < 1000; ++i)
        t.AppendFormat("%d,", i);
    // A power of two shares no bit with the number below it, as in 4096 & 4095. The 1000 entries
    // take 3890 characters.
    EXPECT_EQ(t.Capacity() & (t.Capacity() - 1), 0u);
    EXPECT_EQ(std::string(t.CStr()).substr(0, 6), "0,1,2,");
}
