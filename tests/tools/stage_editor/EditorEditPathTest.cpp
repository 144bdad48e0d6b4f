// Path editing: reading and writing the path text, picking the segment near a screen point, inserting into
// a segment or appending, removing points (also on empty paths), dragging all points and snapping one.
#include <gtest/gtest.h>

#include <string>

#include "cv/KeyValueStore.h"
#include "stage_editor/EditorEditPath.h"

namespace
{
// Checks the path text and point list of EditorPathPoints on plain coordinates, without a stage,
// then sends path text through the message handler of ScreenStageEditorEditPath. Most edits are
// judged by the text that ToText gives back, so a mismatch there can come from the edit or from
// the writer. The tests share no state, but within a test the steps build on the points left by
// the ones before, so their order matters.
TEST(EditorPathPointsTest, TextGivesOnePointPerPart)
{
    EditorPathPoints path;
    path.SetFromText("0,0,0;60,0,0;60,60,0");
    ASSERT_EQ(path.points.Count(), 3);
    EXPECT_FLOAT_EQ(path.points[2].position.y, 60.0f);
    EXPECT_EQ(std::string(path.ToText().CStr()), "0,0,0;60,0,0;60,60,0");

    // A closing ";" repeats the last position without values.
    path.SetFromText("10,20,0;30,40,5;");
    ASSERT_EQ(path.points.Count(), 3);
    EXPECT_FLOAT_EQ(path.points[2].position.x, 30.0f);
    EXPECT_FLOAT_EQ(path.points[2].position.z, 5.0f);
    EXPECT_EQ(path.points[2].values, nullptr);

    // The path still holds three points on the first pass, so a count of zero shows that
    // SetFromText drops the old points, and the later pass shows that null text is accepted.
    for (const char* empty : {"", static_cast<const char*>(nullptr)})
    {
        path.SetFromText(empty);
        EXPECT_EQ(path.points.Count(), 0);
        EXPECT_TRUE(path.ToText().IsEmpty());
    }
}

TEST(EditorPathPointsTest, PointValuesTravelWithTheText)
{
    EditorPathPoints path;
    path.SetFromText("0,0,0;60,0,0");
    // A point without pairs has a null values pointer, as points[0] shows below, so a store has to
    // be created before a pair can be set.
    path.points[1].values = new KeyValueStore();
    path.points[1].values->SetString("speed", "fast");
    // The copy in a std::string keeps the text valid after this statement, whatever ToText
    // returns.
    std::string text = path.ToText().CStr();
    EditorPathPoints copy;
    copy.SetFromText(text.c_str());
    ASSERT_EQ(copy.points.Count(), 2);
    ASSERT_NE(copy.points[1].values, nullptr);
    EXPECT_STREQ(copy.points[1].values->GetString("speed", ""), "fast");
    EXPECT_EQ(copy.points[0].values, nullptr);
}

TEST(EditorPathPointsTest, SegmentsArePickedWithinSixPixels)
{
    Array<Vector3> screen;
    screen.Add(Vector3{0, 0, 0});
    screen.Add(Vector3{100, 0, 0});
    screen.Add(Vector3{100, 100, 0});
    struct Case
    {
        float x, y;
        int segment;
    };
    // The limit is strict: 5.9 pixels hits and 6 misses. Beyond an end the distance runs to the
    // end point, so (-5, 0) is 5 away and hits, while (-7, 0) is 7 away and misses.
    for (Case c : {Case{50, 3, 0}, Case{50, 5.9f, 0}, Case{50, 6, -1}, Case{-5, 0, 0}, Case{-7, 0, -1},
                   Case{103, 50, 1}, Case{100, 105, 1}, Case{300, 300, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(EditorPathPoints::FindSegmentNear(screen, c.x, c.y), c.segment);
    }
    Array<Vector3> single;
    single.Add(Vector3{});
    EXPECT_EQ(EditorPathPoints::FindSegmentNear(single, 0, 0), -1);
    // Both ends on one pixel: the distance to it.
    single.Add(Vector3{});
    EXPECT_EQ(EditorPathPoints::FindSegmentNear(single, 3, 0), 0);
}

TEST(EditorPathPointsTest, InsertRemoveAndMovePoints)
{
    EditorPathPoints path;
    // Removing from an empty path, by a negative index or by index 0, must change nothing.
    path.RemoveLast();
    path.RemoveAt(-1);
    path.RemoveAt(0);
    EXPECT_EQ(path.points.Count(), 0);
    // The result is the index of the new point. A segment of -1 appends; segment 0 puts the point
    // after its first end, at index 1.
    EXPECT_EQ(path.InsertPoint(Vector3{0, 0, 0}, -1), 0);
    EXPECT_EQ(path.InsertPoint(Vector3{100, 0, 0}, -1), 1);
    // Into the first segment.
    EXPECT_EQ(path.InsertPoint(Vector3{50, 0, 0}, 0), 1);
    // A segment past the end appends.
    EXPECT_EQ(path.InsertPoint(Vector3{200, 0, 0}, 7), 3);
    EXPECT_EQ(std::string(path.ToText().CStr()), "0,0,0;50,0,0;100,0,0;200,0,0");
    path.points[1].values = new KeyValueStore();
    path.RemoveAt(1);
    path.RemoveLast();
    EXPECT_EQ(std::string(path.ToText().CStr()), "0,0,0;100,0,0");

    path.MoveAll(10, -20);
    EXPECT_EQ(std::string(path.ToText().CStr()), "10,-20,0;110,-20,0");

    struct Case
    {
        float x, y, step, wantX, wantY;
    };
    // Each axis rounds to the nearest multiple of step, with halves going away from zero: 95 / 60
    // is 1.58, giving 120; 95 / 30 is 3.17, giving 90; 30 and -30 at step 60 give 60 and -60. A
    // step of 0 leaves the position unsnapped.
    for (Case c : {Case{95, -95, 60, 120, -120}, Case{95, -95, 30, 90, -90}, Case{29, 31, 0, 29, 31},
                   Case{30, -30, 60, 60, -60}})
    {
        path.MovePoint(0, c.x, c.y, c.step);
        EXPECT_FLOAT_EQ(path.points[0].position.x, c.wantX);
        EXPECT_FLOAT_EQ(path.points[0].position.y, c.wantY);
    }
    path.MovePoint(5, 1, 1, 0);
    EXPECT_EQ(path.points.Count(), 2);
}

TEST(EditorEditPathScreenTest, MessagesSetTheReturnKeyAndThePath)
{
    ScreenStageEditorEditPath screen;
    EXPECT_STREQ(screen.returnKey.CStr(), "EditPath");
    screen.OnScreenMessage("ReturnMessageKey", "EditKeyValuePath");
    EXPECT_STREQ(screen.returnKey.CStr(), "EditKeyValuePath");
    screen.OnScreenMessage("Value", "0,0,0;60,0,0;60,60,0");
    EXPECT_EQ(screen.path.points.Count(), 3);
    EXPECT_EQ(screen.index, -1);
    screen.OnLeave();
    EXPECT_EQ(screen.path.points.Count(), 0);
}
} // namespace
