// Path values: point and path texts, attribute stores per point, copies that share nothing.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/KeyValuePath.h"
#include "cv/KeyValueStore.h"

namespace
{
PathPoint Point(float x, float y, float z)
{
    PathPoint point;
    point.position = Vector3{x, y, z};
    return point;
}

// Coordinates are cast to int, which cuts towards zero, so 1.6 reads "1" here although
// GetValueAsString would round it. The bracket holds the number of values and appears when the
// point has a store: "(1 2 3)[0]" means an empty store and "(1 2 3)" none.
std::string Describe(const KeyValuePath& path)
{
    std::string text;
    for (const PathPoint& point : path.points)
    {
        text += "(" + std::to_string((int)point.position.x) + " " + std::to_string((int)point.position.y) +
                " " + std::to_string((int)point.position.z) + ")";
        if (point.values != nullptr)
        {
            text += std::string("[") + std::to_string(point.values->GetNumberOfKeyValues()) + "]";
        }
    }
    return text;
}
} // namespace

TEST(KeyValuePath, WritesRoundedPointsJoinedBySemicolons)
{
    Array<PathPoint> points;
    // Rounding goes to the nearest whole number: 1.4 gives 1 and 2.6 gives 3, where cutting would
    // give 2.
    points.Add(Point(1.4f, 2.6f, -3.0f));
    points.Add(Point(10, 20, 30));
    KeyValuePath path("route", points);
    EXPECT_STREQ(path.GetValueAsString().CStr(), "1,3,-3;10,20,30");
    KeyValuePath empty("none");
    EXPECT_STREQ(empty.GetValueAsString().CStr(), "");
    EXPECT_STREQ(empty.GetTypeName(), "PATH");
}

TEST(KeyValuePath, AttributesAgainstFixture)
{
    KeyValueStore* first = new KeyValueStore();
    // The semicolon in this text is also the separator between points, so it has to be escaped in
    // the store text or the path would split inside the first point.
    first->SetString("say", "hi; there");
    first->SetInteger("wait", 2);
    Array<PathPoint> points;
    PathPoint a = Point(1, 2, 3);
    a.values = first;
    points.Add(a);
    points.Add(Point(-4, 5, 0));
    // A point with an empty store is written without a store text.
    PathPoint c = Point(0, 0, 0);
    c.values = new KeyValueStore();
    points.Add(c);
    KeyValuePath path("route", points);
    // The source points and their stores are gone before the path is written, so the comparison
    // below needs the path to hold stores of its own.
    ClearPathPoints(&points);

    std::string expected = ReadBytes(FixturePath("keyvalue/path.txt"));
    EXPECT_EQ(std::string(path.GetValueAsString().CStr()), expected);

    KeyValuePath back("back");
    back.SetValueFromString(expected.c_str());
    // The third point comes back without a bracket: its empty store left no text, so none is
    // created on reading.
    EXPECT_EQ(Describe(back), "(1 2 3)[2](-4 5 0)(0 0 0)");
    EXPECT_STREQ(back.points[0].values->GetString("say", nullptr), "hi; there");
    EXPECT_STREQ(back.GetValueAsString().CStr(), expected.c_str());
}

TEST(KeyValuePath, ReadingTexts)
{
    // Point texts longer than any fixed work buffer; each field stays below the store's field limit.
    std::string block(1500, 'x');
    std::string longPoint = "7,8,9,{";
    for (int i = 0; i < 4; ++i)
    {
        // &Q& stands for a quote in the store text. The comma goes before each record but the
        // first, and the names run from s0 to s3.
        longPoint +=
            std::string(i ? "," : "") + "{STRING,&Q&s" + std::to_string(i) + "&Q&,&Q&" + block + "&Q&}";
    }
    longPoint += "}";
    // The points field is what Describe gives after reading, and broken tells whether a report is
    // expected. Missing coordinates become 0, and a trailing semicolon adds one more point. "{x"
    // and "{}" are not taken as store texts, so no store is created and nothing is reported; "{ }"
    // is taken as one, which leaves an empty store and a report.
    struct Case
    {
        std::string text;
        std::string points;
        bool broken;
    } cases[] = {
        {"", "", false},
        {"1,2", "(1 2 0)", false},
        {"5", "(5 0 0)", false},
        {"1,2,3;", "(1 2 3)(0 0 0)", false},
        {";;", "(0 0 0)(0 0 0)(0 0 0)", false},
        {"1.6,2,3;-1,-2,-3", "(1 2 3)(-1 -2 -3)", false},
        {"1,2,3,4", "(1 2 3)", false},
        {"1,2,3,{x", "(1 2 3)", false},
        {"1,2,3,{}", "(1 2 3)", false},
        {"1,2,3,{ }", "(1 2 3)[0]", true},
        // A broken store keeps the position and the values read before the broken record.
        {"1,2,3,{{INTEGER,&Q&a&Q&,&Q&1&Q&},{INTEGER,&Q&b c&Q&,&Q&2&Q&}}", "(1 2 3)[1]", true},
        {longPoint + ";1,1,1", "(7 8 9)[4](1 1 1)", false},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a report of one text from counting for the next.
        ReportCapture reports;
        KeyValuePath path("p");
        path.SetValueFromString(c.text.c_str());
        EXPECT_EQ(Describe(path), c.points) << c.text.substr(0, 40);
        EXPECT_EQ(reports.Contains("Broken key value store string representation"), c.broken) << c.text;
    }
    KeyValuePath path("p");
    path.SetValueFromString(longPoint.c_str());
    // Guards the purpose of the case: four blocks of 1500 characters give more than 6000, so
    // shrinking them below 4096 would fail here.
    ASSERT_GT(longPoint.size(), 4096u);
    EXPECT_EQ(path.points[0].values->GetKeyValueString("s3")->value.Length(), 1500);
    // Null empties the path instead of leaving the earlier points in place.
    path.SetValueFromString(nullptr);
    EXPECT_EQ(path.points.count, 0);
}

TEST(KeyValuePath, CopiesShareNoStores)
{
    KeyValuePath path("route");
    path.SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    path.SetValueFromString("1,2,3,{{INTEGER,&Q&a&Q&,&Q&1&Q&}};4,5,6");
    // The caller owns the clone. It comes back as the base type, and the cast below is valid
    // because a path clones to a path.
    std::unique_ptr<KeyValue> clone(path.Clone());
    KeyValuePath* copy = static_cast<KeyValuePath*>(clone.get());
    EXPECT_TRUE(copy->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
    EXPECT_STREQ(copy->GetName(), "route");
    ASSERT_EQ(copy->points.count, 2);
    EXPECT_NE(copy->points[0].values, path.points[0].values);

    // Clearing the copy frees its stores. If the two paths shared one, the reads of the original
    // below would touch freed memory.
    ClearPathPoints(&copy->points);
    EXPECT_EQ(copy->points.count, 0);
    ASSERT_NE(path.points[0].values, nullptr);
    EXPECT_EQ(path.points[0].values->GetInteger("a", 0), 1);
    EXPECT_STREQ(path.GetValueAsString().CStr(), "1,2,3,{{INTEGER,&Q&a&Q&,&Q&1&Q&}};4,5,6");

    // Setting the path again frees the old stores first.
    path.SetValueFromString("9,9,9");
    EXPECT_EQ(Describe(path), "(9 9 9)");
}

TEST(KeyValuePath, PointOperations)
{
    PathPoint point = Point(1, 1, 1);
    // Empty and null texts leave the point as it was, unlike SetValueFromString on a path, where
    // null removes the points.
    PathPoint::FromString(&point, "");
    PathPoint::FromString(&point, nullptr);
    EXPECT_EQ(point.position.x, 1.0f);

    PathPoint::FromString(&point, "2,3,4,{{FLOAT,&Q&f&Q&,&Q&0.5&Q&}}");
    ASSERT_NE(point.values, nullptr);
    // Kept to show that later reads fill this same object, so a pointer to the store stays usable
    // across them.
    KeyValueStore* store = point.values;
    // A new store text replaces the values in the same store; a point text without one keeps them.
    PathPoint::FromString(&point, "2,3,4,{{INTEGER,&Q&i&Q&,&Q&3&Q&}}");
    EXPECT_EQ(point.values, store);
    EXPECT_EQ(store->GetKeyValue("f"), nullptr);
    PathPoint::FromString(&point, "5,6,7");
    EXPECT_EQ(point.values, store);
    EXPECT_EQ(point.position.z, 7.0f);
    EXPECT_STREQ(point.ToString().CStr(), "5,6,7,{{INTEGER,&Q&i&Q&,&Q&3&Q&}}");

    // Freeing also sets the pointer to null, which makes the second call harmless. The position
    // stays, so the point still writes "5,6,7".
    PathPoint::FreeValues(&point);
    EXPECT_EQ(point.values, nullptr);
    PathPoint::FreeValues(&point);
    EXPECT_STREQ(point.ToString().CStr(), "5,6,7");
    ClearPathPoints(nullptr);
}
