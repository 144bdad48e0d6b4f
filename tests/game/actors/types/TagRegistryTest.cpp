/*
 * Checks how tag names become indices and how a 256-bit set stores, combines, parses and prints
 * those indices. The registry gives each new name the next free index, and index 0 is both the
 * reserved "NULL" entry and the answer for a name it cannot take. Parsing registers names as it
 * meets them and sets their bits, and formatting needs the same registry to turn the bits back
 * into text. Tests that expect fixed indices therefore use their own registry and depend on the
 * order in which names are first seen.
 */
#include <gtest/gtest.h>

#include <string>

#include "../ActorsTestSupport.h"
#include "actors/types/TagRegistry.h"

TEST(TagRegistryTest, FreshRegistryHoldsOnlyNull)
{
    TagRegistry r;
    EXPECT_EQ(r.GetCount(), 1u);
    EXPECT_STREQ(r.GetName(0), "NULL");
    EXPECT_EQ(r.GetName(1), nullptr);
    EXPECT_EQ(r.FindOrRegister(nullptr), 0u);
    EXPECT_EQ(r.FindOrRegister("NULL"), 0u);
}

TEST(TagRegistryTest, RegistersOnceAndKeepsCase)
{
    ActorMessages messages;
    TagRegistry r;
    EXPECT_EQ(r.FindOrRegister("PLAYER"), 1u);
    EXPECT_EQ(r.FindOrRegister("PLAYER"), 1u);
    EXPECT_EQ(r.FindOrRegister("player"), 2u);
    EXPECT_EQ(r.GetCount(), 3u);
    EXPECT_EQ(messages.Count("Registering tag #1: 'PLAYER'"), 1);
    EXPECT_TRUE(messages.Has("Registering tag #2: 'player'", -1));
}

TEST(TagRegistryTest, NameBeyondCapacityReadsAsNull)
{
    TagRegistry r;
    // Index 0 is already taken by "NULL", so 255 further names fill the registry to its 256
    // entries.
    for (int i = 1; i < 256; ++i)
    {
        EXPECT_EQ(r.FindOrRegister(("T" + std::to_string(i)).c_str()), (uint32_t)i);
    }
    EXPECT_EQ(r.GetCount(), 256u);
    ActorMessages messages;
    EXPECT_EQ(r.FindOrRegister("ONE_TOO_MANY"), 0u);
    EXPECT_EQ(r.GetCount(), 256u);
    EXPECT_TRUE(messages.lines.empty()) << "a refused name is not logged";
    // Known names still resolve.
    EXPECT_EQ(r.FindOrRegister("T255"), 255u);

    TagSet s;
    // The refused name resolves to index 0, so parsing sets bit 0 instead of skipping the item.
    s.Parse("ONE_TOO_MANY", r);
    EXPECT_TRUE(s.Test(0));
    s.Unset(0);
    EXPECT_TRUE(s.IsEmpty());
    s.Parse("ONE_TOO_MANY", r);
    // Bit 0 is the sole bit set, and Format leaves it out, so the text is empty although the set
    // is not.
    EXPECT_EQ(std::string(s.Format(r).CStr()), "");
    TagSet t;
    EXPECT_TRUE(t.TestByName("ANOTHER", r) == false);
    t.Set(0);
    EXPECT_TRUE(t.TestByName("ANOTHER", r)) << "a refused name tests bit 0";
    EXPECT_TRUE(t.TestByName(nullptr, r));
}

TEST(TagSetTest, BitsAcrossAllWords)
{
    TagSet s;
    const uint32_t bits[] = {0, 31, 32, 63, 64, 127, 128, 200, 255};
    for (uint32_t b : bits)
    {
        s.Set(b);
    }
    for (uint32_t b : bits)
    {
        EXPECT_TRUE(s.Test(b)) << b;
    }
    EXPECT_FALSE(s.Test(1));
    EXPECT_FALSE(s.Test(254));
    // Each word holds 32 bits: 255 = 7 * 32 + 31 is the top bit of word 7, and 200 = 6 * 32 + 8 is
    // bit 8 of word 6.
    EXPECT_EQ(s.words[7], 0x80000000u);
    EXPECT_EQ(s.words[6], 1u << 8);
    s.Unset(255);
    EXPECT_FALSE(s.Test(255));
    EXPECT_TRUE(s.Test(200));
    s.SetOnly(254);
    EXPECT_TRUE(s.Test(254));
    for (uint32_t b : bits)
    {
        EXPECT_FALSE(s.Test(b)) << b;
    }
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(TagSetTest, UnionDifferenceContainmentEquality)
{
    TagSet a, b;
    a.Set(3);
    a.Set(100);
    a.Set(255);
    b.Set(100);
    b.Set(250);

    TagSet u = a;
    u.Add(b);
    EXPECT_TRUE(u.ContainsAll(a));
    EXPECT_TRUE(u.ContainsAll(b));
    EXPECT_FALSE(a.ContainsAll(b));
    EXPECT_TRUE(a.ContainsAll(TagSet())) << "the empty set is contained in every set";
    EXPECT_TRUE(TagSet().ContainsAll(TagSet()));

    TagSet d = u;
    d.Remove(b);
    EXPECT_TRUE(d.Test(3));
    EXPECT_TRUE(d.Test(255));
    EXPECT_FALSE(d.Test(100));
    EXPECT_FALSE(d.Test(250));

    TagSet e = a;
    EXPECT_TRUE(e.Equals(a));
    e.Set(254); // only the last word differs
    EXPECT_FALSE(e.Equals(a));
    e.Unset(254);
    e.Set(0); // only the first word differs
    EXPECT_FALSE(e == a);
}

TEST(TagSetTest, ParseAndFormatRoundTrip)
{
    TagRegistry r;
    TagSet s;
    s.Parse("PLAYER,FLYING", r);
    EXPECT_EQ(std::string(s.Format(r).CStr()), "PLAYER,FLYING");
    TagSet back;
    back.Parse(s.Format(r).CStr(), r);
    EXPECT_TRUE(back.Equals(s));

    TagSet kept = s;
    s.Parse(nullptr, r);
    s.Parse("", r);
    EXPECT_TRUE(s.Equals(kept)) << "null and empty text change nothing";
    s.Parse("BOSS", r);
    EXPECT_TRUE(s.Test(1) && s.Test(2) && s.Test(3)) << "parsing never clears";
    EXPECT_EQ(std::string(TagSet().Format(r).CStr()), "");
}

TEST(TagSetTest, EmptyItemsTakeOneIndexOfTheirOwn)
{
    TagRegistry r;
    TagSet s;
    s.Parse("A,,B", r);
    // The empty item between the commas is registered under the empty string and takes index 2, so
    // B gets 3.
    EXPECT_EQ(r.GetCount(), 4u); // NULL, A, "", B
    EXPECT_STREQ(r.GetName(2), "");
    EXPECT_TRUE(s.Test(1) && s.Test(2) && s.Test(3));
    EXPECT_EQ(std::string(s.Format(r).CStr()), "A,,B");

    TagSet t;
    t.Parse("C,", r); // a trailing comma makes an empty last item
    EXPECT_EQ(r.GetCount(), 5u);
    EXPECT_TRUE(t.Test(4) && t.Test(2));
    // Names come out in index order, not in the order parsed: the empty name has index 2 and C has
    // 4, so the comma comes first.
    EXPECT_EQ(std::string(t.Format(r).CStr()), ",C");

    TagSet blank;
    blank.Parse(" A", r);
    EXPECT_EQ(r.FindOrRegister(" A"), 5u) << "no white space is trimmed";
}

TEST(TagSetTest, OverlongItemSetsBitZero)
{
    TagRegistry r;
    // These lengths sit on both sides of the limit: 511 characters are stored whole, while 512 are
    // not registered and set bit 0.
    std::string longName(512, 'X');
    std::string fits(511, 'Y');
    TagSet s;
    s.Parse((longName + "," + fits).c_str(), r);
    EXPECT_TRUE(s.Test(0));
    EXPECT_TRUE(s.Test(1));
    EXPECT_EQ(r.GetCount(), 2u);
    EXPECT_EQ(std::string(r.GetName(1)), fits);
}

TEST(TagSetTest, FormatIgnoresBitsAtOrAboveCount)
{
    TagRegistry r;
    r.FindOrRegister("ONE");
    TagSet s;
    // With two entries in the registry, bit 1 has a name, bit 9 lies past the count and bit 0 is
    // the reserved entry, so "ONE" alone is printed.
    s.Set(1);
    s.Set(9);
    s.Set(0);
    EXPECT_EQ(std::string(s.Format(r).CStr()), "ONE");
}

TEST(TagSetTest, SameBitsAsAStageObjectCarries)
{
    TagSet s;
    s.Set(1);
    s.Set(130);
    s.Set(255);
    StageObjectTags tags = s.ToStageObjectTags();
    EXPECT_TRUE(tags.Test(1) && tags.Test(130) && tags.Test(255));
    EXPECT_FALSE(tags.Test(0));
    EXPECT_TRUE(TagSet::FromStageObjectTags(tags).Equals(s));
}
