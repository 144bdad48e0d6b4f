// The light and path components: properties through UI files, sizing, the editor marker colour, the
// path's segment data, positions along it and its editing.
#include <cstring>
#include <string>

#include "../UITestSupport.h"
#include "cv/Input.h"
#include "ui/UICompLight.h"
#include "ui/UICompPath.h"

namespace
{
class UILightPathTest : public UIFixture
{
  protected:
    // The whole event is zeroed first, so payload fields that a test does not set read as 0 and
    // not as stack contents.
    static cv_event_t Event(int type)
    {
        cv_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = (uint32_t)type;
        return event;
    }
    // Returns whether the path took the key, which the tests can check or ignore.
    static bool Key(UICompPath& path, int key)
    {
        cv_event_t event = Event(CV_EVENT_KEY_DOWN);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
        return path.OnEditorInputEvent(&event);
    }
    static void Press(UICompPath& path, int x, int y)
    {
        cv_event_t event = Event(CV_EVENT_POINTER_PRESSED);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, (uint16_t)CV_INPUT_MOUSE_BUTTON_LEFT);
        path.OnEditorInputEvent(&event);
    }
    // A path at the display origin with the points given.
    static void Build(UICompPath& path, std::initializer_list<std::pair<float, float>> points)
    {
        // At the origin and scale 1, points and pointer positions use the same numbers. Points are
        // added to those already in the path, so a path that is used again must be emptied first.
        path.position.x = 0;
        path.position.y = 0;
        for (auto& p : points)
        {
            path.AddPoint(p.first, p.second);
        }
        path.UpdateScale();
        path.UpdateLayout();
        path.Refresh();
    }
};

TEST_F(UILightPathTest, LightsLoadAndSaveTheirRadiusAndResizeFromTheEditor)
{
    UISet set("ui/lights.xml");
    // The string from UIFile is a temporary that lives until the end of this statement, so its
    // c_str can be passed on but not kept.
    ASSERT_TRUE(set.LoadFromText(
        UIFile(
            "<node name=\"sun\" type=\"LIGHT\" light.radius=\"120\"/>\n<node name=\"way\" type=\"PATH\"/>\n")
            .c_str()));
    UICompLight* sun = dynamic_cast<UICompLight*>(set.GetComp("sun"));
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->radius, 120);
    EXPECT_FALSE(sun->interactive);
    EXPECT_EQ(sun->align, UIALIGN_VCENTER | UIALIGN_HCENTER);
    ASSERT_NE(dynamic_cast<UICompPath*>(set.GetComp("way")), nullptr);
    std::string text = UIWrittenText(set);
    EXPECT_NE(text.find("light.radius=\"120\""), std::string::npos);

    // The size acts as a change to the radius: 120 + 30 = 150. The 10 is not added on top, and a
    // size of 0, 0 changes nothing.
    sun->SetSize(30, 10);
    EXPECT_FLOAT_EQ(sun->radius, 150);
    sun->SetSize(0, 0);
    EXPECT_FLOAT_EQ(sun->radius, 150);
    sun->scale = 2;
    // The layout size comes from the marker and not from the radius: it stays 48 unscaled, 96 at
    // scale 2, with a radius of 150.
    sun->UpdateLayout();
    EXPECT_FLOAT_EQ(sun->width, 96);
    EXPECT_FLOAT_EQ(sun->width_before_scaling, 48);
    UIComp* copy = sun->Clone("moon");
    EXPECT_FLOAT_EQ(dynamic_cast<UICompLight*>(copy)->radius, 150);
    // Clone hands its result to the caller, who has to delete it.
    delete copy;
}

TEST_F(UILightPathTest, TheLightMarkerShowsTheHueAtFullBrightness)
{
    // In the third case 0.1 becomes 1, not the 0.5 that dividing by the largest channel would
    // give. Black has no hue and stays black.
    struct
    {
        float in[3];
        float out[3];
    } cases[] = {{{0.5f, 0.5f, 0.5f}, {1, 1, 1}},
                 {{1, 0, 0}, {1, 0, 0}},
                 {{0.2f, 0.1f, 0}, {1, 1, 0}},
                 {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& c : cases)
    {
        float out[3];
        UICompLight::MarkerColor(c.in[0], c.in[1], c.in[2], out);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(out[i], c.out[i]);
        }
    }
}

TEST_F(UILightPathTest, PositionsAlongAPathStraightAndRounded)
{
    UICompPath empty;
    Build(empty, {});
    // An empty path answers with 0 and a nearest index of -1, so neither call needs points to
    // exist.
    EXPECT_EQ(empty.GetPositionAtDistance(true, 7).x, 0.0f);
    EXPECT_EQ(empty.FindNearestPoint(0, 0, 100), -1);

    UICompPath line;
    Build(line, {{0, 0}, {10, 0}});
    // The two ends differ: a negative distance runs on backwards along the first segment, -5
    // giving x -5, while a distance past the end stops at the last point, 15 giving 10. With two
    // points there is no corner, so rounding changes nothing.
    struct
    {
        float d;
        float x;
    } cases[] = {{5, 5}, {-5, -5}, {15, 10}, {10, 10}, {0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(line.GetPositionAtDistance(false, c.d).x, c.x) << c.d;
        EXPECT_FLOAT_EQ(line.GetPositionAtDistance(true, c.d).x, c.x) << c.d;
    }

    UICompPath corner;
    Build(corner, {{0, 0}, {10, 0}, {10, 10}});
    // The bend runs from the corner to the midpoint of its neighbours: (0, 0) and (10, 10) have
    // their middle at (5, 5), and less (10, 0) that is (-5, 5). The distance adds up the straight
    // segments, 10 + 10.
    EXPECT_FLOAT_EQ(corner.points[1].bendX, -5);
    EXPECT_FLOAT_EQ(corner.points[1].bendY, 5);
    EXPECT_FLOAT_EQ(corner.points[2].distance, 20);
    // Distance 10 is exactly the corner. Rounding pulls it 0.16 of the bend inward: 10 - 0.8 and 0
    // + 0.8.
    UIPoint p = corner.GetPositionAtDistance(true, 10);
    EXPECT_NEAR(p.x, 9.2f, 1e-5f);
    EXPECT_NEAR(p.y, 0.8f, 1e-5f);
    // Scaled paths scale their answers.
    corner.scale = 2;
    // The distance stays in unscaled units and only the answer is scaled: 15 reaches y 5 on the
    // second segment, which becomes 10.
    corner.UpdateScale();
    corner.UpdateLayout();
    EXPECT_FLOAT_EQ(corner.GetPositionAtDistance(false, 15).y, 10);
}

TEST_F(UILightPathTest, TheEditorSelectsInsertsMovesAndRemovesPoints)
{
    UICompPath path;
    Build(path, {{0, 0}, {20, 0}});
    // Near a point: selected, nothing added.
    Press(path, 3, 0);
    EXPECT_EQ(path.selectedPoint, 0);
    EXPECT_EQ(path.points.size(), 2u);
    // Near a segment's middle: a point goes in between.
    Press(path, 10, 3);
    ASSERT_EQ(path.points.size(), 3u);
    EXPECT_FLOAT_EQ(path.points[1].x, 10);
    EXPECT_EQ(path.selectedPoint, 1);
    // Away from everything: appended.
    Press(path, 100, 100);
    ASSERT_EQ(path.points.size(), 4u);
    EXPECT_EQ(path.selectedPoint, 3);
    // This key moves the selected point up by one unit, from y 100 to 99.
    EXPECT_TRUE(Key(path, 38));
    EXPECT_FLOAT_EQ(path.points[3].y, 99);
    // Steps the selection back from 3 to 2. The digit '0' then picks the first point, while '9'
    // has no point among the four and leaves the selection alone.
    Key(path, 109);
    EXPECT_EQ(path.selectedPoint, 2);
    Key(path, '0');
    EXPECT_EQ(path.selectedPoint, 0);
    Key(path, '9');
    EXPECT_EQ(path.selectedPoint, 0);
    // Deletes the selected first point, so the inserted one at x 10 moves to index 0. The
    // selection is cleared and does not pass to a neighbour.
    Key(path, 46);
    EXPECT_EQ(path.points.size(), 3u);
    EXPECT_EQ(path.selectedPoint, -1);
    EXPECT_FLOAT_EQ(path.points[0].x, 10);
    // Without a selection DELETE does nothing; BACKSPACE takes the last point until none is left.
    Key(path, 46);
    EXPECT_EQ(path.points.size(), 3u);
    // Three points and five presses: the last two meet an empty path and must do nothing.
    for (int i = 0; i < 5; ++i)
    {
        Key(path, 8);
    }
    EXPECT_TRUE(path.points.empty());

    // Copies take the template's points.
    Build(path, {{1, 2}, {3, 4}});
    // The path was emptied above, so it holds just the two new points and the copy must have
    // exactly those.
    UIComp* copy = path.Clone("again");
    EXPECT_EQ(dynamic_cast<UICompPath*>(copy)->points.size(), 2u);
    delete copy;
}
} // namespace
