// Fit-to-screen scaling, placement through the parent chain, hit tests, culling and matrices.
#include <cmath>

#include "../UITestSupport.h"

namespace
{
// Tests that don't call UI_SetArea count on the fixture's area being 1024 x 768 with its corner at
// (0, 0): a position of 0.25 is expected at x 256.
class UIGeometryTest : public UIFixture
{
};

// A scrolling field stand-in with the touch field's scroll properties.
class FakeTouchField : public UIComp
{
  public:
    // The properties are bound to the fields below, so a test scrolls the field by writing valueY
    // or zoom directly. The type is set by hand because the scroll code under test is meant for
    // this component type.
    FakeTouchField()
    {
        type = UICOMP_TOUCHFIELD;
        AddBoolean("touchfield.clip_children", UIVALUE_SAVED, &clip);
        AddFloat("touchfield.value_x", 0, &valueX);
        AddFloat("touchfield.value_y", 0, &valueY);
        AddFloat("touchfield.zoom_factor", 0, &zoom);
    }
    bool clip = false;
    float valueX = 0;
    float valueY = 0;
    float zoom = 1;
};

class FakeTouchGrid : public UIComp
{
  public:
    FakeTouchGrid() { type = UICOMP_TOUCHGRID; }
    // Hands out the scroll position exactly as the test set it, fractions and sign included; the
    // rounding to whole steps is left to the code under test.
    UIPoint GetGridScrollPosition() override { return grid; }
    UIPoint grid;
};

// Treats the point as a column vector with w = 1: At takes the row first, and column 3 holds the
// translation. The resulting depth is dropped, so tests read it from At(2, 3) instead.
UIPoint Apply(const Matrix4& m, float x, float y, float z = 0)
{
    return UIPoint{m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 2) * z + m.At(0, 3),
                   m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 2) * z + m.At(1, 3)};
}

// Gives the component an unscaled size and the pixel size that follows from it. Set scale,
// scale_type and parent before calling this, and call it again after a scale change, as width and
// height are worked out only here. Position may change later, since it plays no part.
void Place(UIComp* comp, float w, float h)
{
    comp->width_before_scaling = w;
    comp->height_before_scaling = h;
    // Must come before the two products below, which read the totalScale it works out.
    comp->UpdateScale();
    comp->width = w * comp->totalScale;
    comp->height = h * comp->totalScale;
}
} // namespace

// The relative types compare the area with the 1024 x 768 design size, and SIZE takes the smaller
// ratio: 2436 x 1125 gives 2.38 and 1.46, so 1125 / 768. The fit types divide the area by the
// component's own 100 x 200: at 2048 x 768 the ratios are 20.48 and 3.84, where INSIDE takes the
// smaller and COVER the larger. The unknown type 99 falls back to 1.
TEST_F(UIGeometryTest, FitFactorsFollowTheScaleTypeAtOddAspectRatios)
{
    const struct
    {
        int w, h;
        int scaleType;
        float expected;
    } cases[] = {
        {1024, 768, UISCALE_RELATIVE_TO_SCREEN_SIZE, 1.0f},
        {1024, 768, UISCALE_RELATIVE_TO_SCREEN_WIDTH, 1.0f},
        {1024, 768, UISCALE_RELATIVE_TO_SCREEN_HEIGHT, 1.0f},
        {2048, 768, UISCALE_RELATIVE_TO_SCREEN_SIZE, 1.0f},
        {2048, 768, UISCALE_RELATIVE_TO_SCREEN_WIDTH, 2.0f},
        {2436, 1125, UISCALE_RELATIVE_TO_SCREEN_SIZE, 1125.0f / 768.0f},
        {512, 1536, UISCALE_RELATIVE_TO_SCREEN_SIZE, 0.5f},
        {512, 1536, UISCALE_RELATIVE_TO_SCREEN_HEIGHT, 2.0f},
        {2048, 768, UISCALE_FIT_INSIDE_SCREEN, 768.0f / 200.0f},
        {2048, 768, UISCALE_FIT_TO_COVER_SCREEN, 2048.0f / 100.0f},
        {2048, 768, UISCALE_FIT_TO_SCREEN_HEIGHT, 768.0f / 200.0f},
        {2048, 768, UISCALE_STRETCH_TO_COVER_SCREEN, 1.0f},
        {2048, 768, UISCALE_ACTUAL_SIZE, 1.0f},
        {2048, 768, 99, 1.0f},
    };
    for (const auto& c : cases)
    {
        UI_SetArea(c.w, c.h, 0, 0, 1024, 768);
        UIComp comp;
        comp.width = 100;
        comp.height = 200;
        comp.scale = 2;
        comp.scale_type = c.scaleType;
        comp.UpdateScale();
        EXPECT_FLOAT_EQ(comp.fitScale, c.expected) << c.w << "x" << c.h << " type " << c.scaleType;
        // The component's own scale of 2 multiplies the fit factor and must not leak into
        // fitScale.
        EXPECT_FLOAT_EQ(comp.totalScale, 2 * c.expected);
    }
}

TEST_F(UIGeometryTest, ACentredComponentStaysCentredAtAnyResolution)
{
    const int sizes[][2] = {{1024, 768}, {2436, 1125}, {640, 1136}, {1000, 1000}};
    for (const auto& s : sizes)
    {
        // The offset 37, 11 is there to catch code that leaves out the area's corner; with a
        // corner at (0, 0) such a mistake would pass.
        UI_SetArea(s[0], s[1], 37, 11, 1024, 768);
        UIComp comp;
        comp.position = Vector3{0.5f, 0.5f, 0};
        comp.SetPropertyValueFromString("align", "VCENTER,HCENTER");
        Place(&comp, 200, 100);
        UIPoint centre = comp.GetCenter();
        EXPECT_FLOAT_EQ(centre.x, 37 + s[0] * 0.5f);
        EXPECT_FLOAT_EQ(centre.y, 11 + s[1] * 0.5f);
        // The default scale type is expected to use the smaller ratio. For 640 x 1136 these are
        // 0.625 and 1.479, so the width is 200 * 0.625 = 125.
        float smin = std::fmin(s[0] / 1024.0f, s[1] / 768.0f);
        EXPECT_FLOAT_EQ(comp.width, 200 * smin);
    }
}

TEST_F(UIGeometryTest, ChildrenHangOnTheirParentsAnchorAndTurnWithIt)
{
    UIComp parent, child;
    parent.position = Vector3{0.25f, 0.5f, 0};
    Place(&parent, 200, 100);
    child.parent = &parent;
    child.position = Vector3{0.5f, 1.0f, 0};
    // The child's position counts in fractions of the parent's size: 0.5 * 200 = 100 right and 1.0
    // * 100 = 100 down from the parent's (256, 384).
    UIPoint p = child.GetPosition();
    EXPECT_FLOAT_EQ(p.x, 256 + 100);
    EXPECT_FLOAT_EQ(p.y, 384 + 100);

    // A quarter turn takes the offset (100, 100) to (-100, 100), so the child moves from x 356 to
    // 156 while y stays at 484. These checks use NEAR because the float sine and cosine are not
    // exact.
    parent.angle.z = (float)M_PI / 2;
    p = child.GetPosition();
    EXPECT_NEAR(p.x, 256 - 100, 1e-3);
    EXPECT_NEAR(p.y, 384 + 100, 1e-3);
    EXPECT_NEAR(child.GetTotalAngle(), M_PI / 2, 1e-6);
    // In the parent's own frame the offset is still (100, 100), as the turn is not applied there.
    UIPoint local = child.GetPositionInParentFrame(0, 0);
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 100, 1e-3);

    // Now the parent's turn affects neither the anchor nor the total angle, although the parent is
    // still rotated.
    child.inherit_angle = false;
    p = child.GetPosition();
    EXPECT_FLOAT_EQ(p.x, 356);
    EXPECT_FLOAT_EQ(p.y, 484);
    EXPECT_EQ(child.GetTotalAngle(), 0.0f);
    UIPoint unchanged = child.GetPositionInParentFrame(3, 4);
    EXPECT_EQ(unchanged.x, 3.0f);
}

TEST_F(UIGeometryTest, ScaleChainsAndDepthFollowTheParents)
{
    UIComp grand, parent, child;
    parent.parent = &grand;
    child.parent = &parent;
    grand.scale = 2;
    parent.scale = 3;
    parent.scale_multiplier = 0.5f;
    child.scale = 4;
    // Each link counts scale * scale_multiplier: 4 * (3 * 0.5) * 2 = 12. A component with
    // inherit_scale off still counts itself but ends the chain, which leaves 6 and then 4.
    EXPECT_FLOAT_EQ(child.GetScaleChain(), 4 * 1.5f * 2);
    parent.inherit_scale = false;
    EXPECT_FLOAT_EQ(child.GetScaleChain(), 4 * 1.5f);
    child.inherit_scale = false;
    EXPECT_FLOAT_EQ(child.GetScaleChain(), 4);

    grand.position.z = 0.1f;
    child.position_offset.z = 0.05f;
    // Depth is a share of the area's height. At z 0 it starts from 0.3, as the world matrix test
    // below shows, so z 0.1 gives 0.4. The child adds its own 0.05 to that, untouched by the
    // scales and by inherit_scale being off.
    EXPECT_FLOAT_EQ(grand.GetDepth(), 768 * 0.4f);
    EXPECT_FLOAT_EQ(child.GetDepth(), 768 * 0.4f + 768 * 0.05f);
}

TEST_F(UIGeometryTest, PointTestsIncludeTheEdges)
{
    UIComp comp;
    comp.position = Vector3{0.5f, 0.5f, 0};
    comp.align = UIALIGN_RIGHT | UIALIGN_BOTTOM;
    Place(&comp, 100, 50);
    // Right and bottom alignment put the position (512, 384) at the lower right corner, so the box
    // starts at 512 - 100 and 384 - 50.
    UIPoint tl = comp.GetTopLeft();
    EXPECT_FLOAT_EQ(tl.x, 412);
    EXPECT_FLOAT_EQ(tl.y, 334);
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {
        {412, 334, true},     {512, 384, true},     {512, 360, true},     {512.01f, 360, false},
        {411.9f, 360, false}, {450, 384.1f, false}, {450, 333.9f, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(comp.ContainsPoint(UIPoint{c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
    // The margin is in unscaled units: 16 at scale 2 reaches 32 pixels out.
    comp.scale = 2;
    // Half the size at twice the scale gives the same 100 x 50 pixel box, so only the margin
    // changes. x 540 is 28 pixels out and passes with the margin; 550 is 38 out and fails.
    Place(&comp, 50, 25);
    EXPECT_FALSE(comp.ContainsPoint(UIPoint{540, 360}));
    EXPECT_TRUE(comp.ContainsPointWithMargin(UIPoint{540, 360}, 16));
    EXPECT_FALSE(comp.ContainsPointWithMargin(UIPoint{550, 360}, 16));
    // The point is 28 right and 26 below, about 38 from the corner in a straight line. It still
    // counts, so the margin widens the box on each axis and does not round its corners.
    EXPECT_TRUE(comp.ContainsPointWithMargin(UIPoint{540, 410}, 16)); // diagonal
}

TEST_F(UIGeometryTest, RotatedAndScaledComponentsAreHitInTheirOwnFrame)
{
    UIComp comp;
    comp.position = Vector3{0.5f, 0.5f, 0};
    comp.align = UIALIGN_HCENTER | UIALIGN_VCENTER;
    comp.scale = 2;
    Place(&comp, 100, 10); // 200 x 20 pixels around (512, 384)
    EXPECT_TRUE(comp.ContainsPoint(UIPoint{600, 384}));
    EXPECT_FALSE(comp.ContainsPoint(UIPoint{512, 470}));
    // The box now covers x 502 to 522 and y 284 to 484, so the two points above swap their
    // results. The points at x 521 and 523 lie on either side of its new right edge.
    comp.angle.z = (float)M_PI / 2;
    EXPECT_FALSE(comp.ContainsPoint(UIPoint{600, 384}));
    EXPECT_TRUE(comp.ContainsPoint(UIPoint{512, 470}));
    EXPECT_TRUE(comp.ContainsPoint(UIPoint{521, 483.9f}));
    EXPECT_FALSE(comp.ContainsPoint(UIPoint{523, 470}));
    UIPoint centre = comp.GetCenter();
    EXPECT_NEAR(centre.x, 512, 1e-3);
    EXPECT_NEAR(centre.y, 384, 1e-3);
    // The size of the upright box around the turned one: a quarter turn swaps 200 x 20 into 20 x
    // 200.
    UIPoint extents = comp.GetRotatedExtents();
    EXPECT_NEAR(extents.x, 20, 1e-3);
    EXPECT_NEAR(extents.y, 200, 1e-3);
}

TEST_F(UIGeometryTest, ScrolledFieldsMoveTheirChildrenAndZoomHalvesTheDrawnMove)
{
    FakeTouchField field;
    field.position = Vector3{0.5f, 0.5f, 0};
    field.scale = 2;
    Place(&field, 100, 100);
    UIComp child;
    child.parent = &field;
    UIPoint before = child.GetPosition();
    // Taken before scrolling, because the zoom check below measures the drawn move against it.
    Vector3 offsetBefore = child.GetLocalOffset();
    field.valueY = 10;
    UIPoint after = child.GetPosition();
    // The scroll value is in unscaled units: 10 at field scale 2 moves the child up by 20 pixels.
    EXPECT_FLOAT_EQ(before.y - after.y, 20);
    field.zoom = 2;
    // Zoom must leave GetPosition alone. Only the local offset used for drawing changes, by 20 / 2
    // = 10.
    EXPECT_FLOAT_EQ(child.GetPosition().y, after.y);
    EXPECT_FLOAT_EQ(offsetBefore.y - child.GetLocalOffset().y, 10);
    // The returned point is not a position: x holds the scroll in pixels, 10 * 2, and y holds the
    // zoom factor. A component that is no touch field reports a scroll of 0.
    UIPoint scroll = field.GetTouchFieldScrollY();
    EXPECT_FLOAT_EQ(scroll.x, 20);
    EXPECT_FLOAT_EQ(scroll.y, 2);
    EXPECT_EQ(child.GetTouchFieldScrollY().x, 0.0f);

    FakeTouchGrid grid;
    grid.scale = 2;
    Place(&grid, 100, 100);
    UIComp cell;
    cell.parent = &grid;
    // 1.75 counts as one step, and -0.5 as none because the fraction is cut toward zero; rounding
    // down would give -1.
    grid.grid = UIPoint{1.75f, -0.5f};
    UIPoint p = cell.GetPosition();
    EXPECT_FLOAT_EQ(p.x, -2); // whole steps only, times the grid's scale
    EXPECT_FLOAT_EQ(p.y, 0);
}

TEST_F(UIGeometryTest, CullingKeepsWhatTouchesTheAreaOrLiesOffTheUIPlane)
{
    UI_SetArea(1024, 768, 100, 0, 1024, 768);
    UIComp comp;
    Place(&comp, 50, 50);
    comp.position = Vector3{0, 0, 0};
    EXPECT_TRUE(comp.IsInsideVisibleArea());
    comp.position.x = -0.2f; // 100 - 204.8: wholly left of the area
    EXPECT_FALSE(comp.IsInsideVisibleArea());
    // A component with a depth of its own is kept even when its flat box is outside, since that
    // box no longer tells where it appears.
    comp.position.z = 0.1f;
    EXPECT_TRUE(comp.IsInsideVisibleArea());
    comp.position.z = 0;
    comp.type = UICOMP_MARKER;
    EXPECT_TRUE(comp.IsInsideVisibleArea());
    comp.type = UICOMP_UNKNOWN;
    // The box spans x 50 to 100 and the area begins at 100. A shared edge counts as visible.
    comp.position.x = -50.0f / 1024.0f; // the right edge touches the area's left edge
    EXPECT_TRUE(comp.IsInsideVisibleArea());

    FakeTouchField field;
    field.position = Vector3{0.5f, 0.5f, 0};
    Place(&field, 100, 100);
    UIComp child;
    child.parent = &field;
    Place(&child, 10, 10);
    // The child's top is at 384 + 2 * 100 = 584, past the field's bottom at 484 but within the 768
    // high area. Only the clip flag decides the two results that follow.
    child.position.y = 2; // below the field, still on screen
    EXPECT_TRUE(child.IsInsideVisibleArea());
    field.clip = true;
    EXPECT_FALSE(child.IsInsideVisibleArea());
    EXPECT_EQ(child.FindClippingTouchField(), &field);
}

TEST_F(UIGeometryTest, WorldMatricesPlaceTheBoxWhereThePointTestFindsIt)
{
    // The area doubles the design size and has an offset, so scale and corner both have to find
    // their way into the matrices.
    UI_SetArea(2048, 1536, 40, 20, 1024, 768);
    UIComp parent, child;
    parent.position = Vector3{0.25f, 0.25f, 0};
    parent.angle.z = 0.3f;
    Place(&parent, 200, 100);
    child.parent = &parent;
    child.position = Vector3{0.5f, 0.5f, 0};
    child.align = UIALIGN_HCENTER | UIALIGN_VCENTER;
    child.angle.z = 0.2f;
    Place(&child, 40, 20);
    // Local (0, 0) is the box's top-left corner in unscaled units; its centre maps onto GetCenter.
    Matrix4 world = child.GetWorldMatrix();
    // The unscaled child is 40 x 20, so its middle is (20, 10). The matrix itself must apply the
    // scale of 2, the turns of parent and child and the alignment.
    UIPoint centre = Apply(world, 20, 10);
    UIPoint expected = child.GetCenter();
    EXPECT_NEAR(centre.x, expected.x, 1e-2);
    EXPECT_NEAR(centre.y, expected.y, 1e-2);
    EXPECT_NEAR(world.At(2, 3), 0.3f * 1536, 1e-3);
    // The content matrix has its origin at the same centre.
    UIPoint content = Apply(child.GetContentMatrix(), 0, 0);
    EXPECT_NEAR(content.x, expected.x, 1e-2);
    EXPECT_NEAR(content.y, expected.y, 1e-2);

    // Without inherit_angle neither the anchor nor the drawing turns with the parent.
    child.inherit_angle = false;
    // Without any turn of its own the child is upright, so local (0, 0) can be compared directly
    // with GetTopLeft.
    child.angle.z = 0;
    UIPoint corner = Apply(child.GetWorldMatrix(), 0, 0);
    UIPoint tl = child.GetTopLeft();
    EXPECT_NEAR(corner.x, tl.x, 1e-2);
    EXPECT_NEAR(corner.y, tl.y, 1e-2);
}

TEST_F(UIGeometryTest, PixelsBecomeFractionsOfTheParentOrTheArea)
{
    UIComp parent, child;
    Place(&parent, 200, 100);
    child.parent = &parent;
    // With a parent, pixels are divided by its size: 50 / 200 and 50 / 100. The parent has none
    // itself, so its pixels are divided by the 1024 x 768 area.
    UIPoint r = child.PixelsToRelative(50, 50);
    EXPECT_FLOAT_EQ(r.x, 0.25f);
    EXPECT_FLOAT_EQ(r.y, 0.5f);
    r = parent.PixelsToRelative(512, 384);
    EXPECT_FLOAT_EQ(r.x, 0.5f);
    EXPECT_FLOAT_EQ(r.y, 0.5f);
}

TEST_F(UIGeometryTest, AParentChangeKeepsTheComponentInPlaceAndRefusesLoops)
{
    UIComp a, b;
    a.position = Vector3{0.5f, 0.5f, 0};
    Place(&a, 200, 100);
    b.position = Vector3{0.75f, 0.25f, 0};
    Place(&b, 10, 10);
    UIPoint before = b.GetPosition();
    // b stands at (768, 192) and a at (512, 384). To stay put, b needs an offset of (256, -192)
    // from a, which is 1.28 and -1.92 of a's size.
    UI_ChangeComponentParent(&b, &a);
    EXPECT_EQ(b.parent, &a);
    UIPoint after = b.GetPosition();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    // b already hangs on a, so this would close a loop that a walk up the parents could never
    // leave. It is refused with the same report as naming a component its own parent, which makes
    // the count 2.
    UI_ChangeComponentParent(&a, &b);
    UI_ChangeComponentParent(&a, &a);
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(reports.Count("trying to set component itself as its parent"), 2);
}
