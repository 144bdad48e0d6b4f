// Transform tools on a small stage: snapping of moved positions, copy and paste through the clipboard,
// duplication with children, and re-parenting that keeps objects in place (and its refusals).
#include <cmath>
#include <cstring>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/TextBuffer.h"
#include "stage_editor/EditorCamera.h"
#include "stage_editor/EditorTransformTools.h"

namespace
{
using namespace EditorTransformTools;

constexpr float kHalfPi = 1.5707964f;

TEST(EditorTransformSnapTest, MovesSnapByModeAndStep)
{
    struct Case
    {
        float x, y;
        int mode, step;
        float wantX, wantY;
    };
    // Mode 7 snaps both axes, 8 x alone, 9 y alone, and mode 10 or a step of 0 leaves the position
    // as it is. Halves round away from zero: -90 / 60 = -1.5 goes to -120, while -89 goes to -60.
    // At 1e9 the nearest multiple of 30 differs by 10, less than the gap between floats there, so
    // the value stays equal.
    for (Case c :
         {Case{95, 95, 7, 60, 120, 120}, Case{-95, -95, 7, 60, -120, -120}, Case{-95, 10, 8, 60, -120, 10},
          Case{95, 10, 8, 60, 120, 10}, Case{10, -95, 9, 60, 10, -120}, Case{-90, 10, 8, 60, -120, 10},
          Case{-89, 10, 8, 60, -60, 10}, Case{10, 90, 9, 60, 10, 120}, Case{30, -30, 7, 60, 60, -60},
          Case{95, 95, 10, 60, 95, 95}, Case{95, 95, 7, 0, 95, 95}, Case{0, 0, 7, 60, 0, 0},
          Case{1e9f, -1e9f, 7, 30, 1e9f, -1e9f}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.mode << " step " << c.step);
        Vector3 snapped = SnapMovedPosition(Vector3{c.x, c.y, 7.0f}, c.mode, c.step);
        EXPECT_FLOAT_EQ(snapped.x, c.wantX);
        EXPECT_FLOAT_EQ(snapped.y, c.wantY);
        // Height passes through untouched; 7 is no multiple of the steps used, so snapping it
        // would show.
        EXPECT_FLOAT_EQ(snapped.z, 7.0f);
    }
    EXPECT_EQ(SnapStep(60, false), 60);
    EXPECT_EQ(SnapStep(60, true), 30);
    // The half step is a whole number and drops the remainder: 61 / 2 = 30.
    EXPECT_EQ(SnapStep(61, true), 30);
}

// Fixture with a 60-unit grid and helpers that build named markers. Names matter because clones
// and pasted objects are new pointers, and the tests recognise them by name.
class EditorTransformToolsTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(20, 16, 60, 2));
    }
    StageObject* Marker(const char* name, const Vector3& p)
    {
        StageObject* m = stage.CreateMarker(p, 10.0f);
        m->SetName(name);
        return m;
    }
    // The position is set after the parent, so it is relative to that parent: {10, 0, 0} under a
    // parent at x 100 lies at x 110 in the world.
    StageObject* Child(StageObject* parent, const char* name, const Vector3& local)
    {
        StageObject* c = Marker(name, Vector3{});
        c->SetParent(parent);
        stage.SetObjectPosition(c, local);
        return c;
    }
    // The matrix is rebuilt before reading, because worldPosition may lag behind a changed
    // position or parent.
    static Vector3 World(StageObject* o)
    {
        o->transform.UpdateWorldMatrix();
        return o->transform.worldPosition;
    }

    EditorSelection selection;
};

TEST_F(EditorTransformToolsTest, APastedGroupLandsCentredOnTheTargetKeepingItsFields)
{
    StageClipboard clipboard;
    // Pasting before anything was copied reports false.
    EXPECT_FALSE(clipboard.Paste(&stage, 0, 0));

    Array<StageObject*> copied;
    copied.Add(Marker("a", Vector3{80, 100, 0}));
    copied.Add(Marker("b", Vector3{120, 100, 0}));
    copied.Add(Marker("c", Vector3{100, 130, 0}));
    clipboard.Copy(&stage, copied);
    // The centre is the mean of the positions, not the middle of their bounds: y is (100 + 100 +
    // 130) / 3 = 110, where the bounds would give 115.
    EXPECT_FLOAT_EQ(clipboard.centreX, 100.0f) << clipboard.text->CStr();
    EXPECT_FLOAT_EQ(clipboard.centreY, 110.0f);
    int before = stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER);
    ASSERT_TRUE(clipboard.Paste(&stage, 500, 300));
    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), before + 3);
    float sumX = 0, sumY = 0;
    bool keptKey = false;
    // The pasted markers are looked up behind the existing ones, from index before onwards.
    for (int i = before; i < before + 3; ++i)
    {
        StageObject* o = stage.GetObjectOfKind(SO_KIND_MARKER, i);
        Vector3 w = World(o);
        sumX += w.x;
        sumY += w.y;
        // Marker a sat 20 left of and 10 below the centre, so it belongs at 480, 290. The result
        // is gathered over the loop so that the order of pasting does not matter.
        keptKey = keptKey || (strcmp(o->GetName(), "a") == 0 && fabsf(w.x - 480.0f) < 0.01f &&
                              fabsf(w.y - 290.0f) < 0.01f);
    }
    EXPECT_NEAR(sumX / 3, 500.0f, 0.01f);
    EXPECT_NEAR(sumY / 3, 300.0f, 0.01f);
    EXPECT_TRUE(keptKey) << clipboard.text->CStr();

    // An empty copy replaces the old one and pastes nothing.
    clipboard.Copy(&stage, Array<StageObject*>());
    clipboard.Paste(&stage, 0, 0);
    // The count still holds the three from the first paste; leftovers of the old copy would raise
    // it to before + 6.
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), before + 3);
}

TEST_F(EditorTransformToolsTest, DuplicatingAParentClonesItsChildrenAndSelectsTheNewParentOnly)
{
    EXPECT_EQ(DuplicateSelected(&stage, &selection, Vector3{}), 0);
    StageObject* parent = Marker("parent", Vector3{100, 100, 5});
    StageObject* a = Child(parent, "a", Vector3{10, 0, 0});
    Child(parent, "b", Vector3{0, 10, 0});
    selection.Add(parent);
    // A selected child goes with its parent rather than on its own.
    selection.Add(a);
    // Two objects are selected but one is counted, since a is cloned through its parent. Cloning
    // it separately as well would give a second, stray copy.
    ASSERT_EQ(DuplicateSelected(&stage, &selection, Vector3{300, 200, 0}), 1);
    ASSERT_EQ(selection.Count(), 1);
    StageObject* clone = selection.Get(0);
    ASSERT_NE(clone, parent);
    EXPECT_STREQ(clone->GetName(), "parent");
    EXPECT_EQ(clone->GetParent(), nullptr);
    Vector3 w = World(clone);
    EXPECT_FLOAT_EQ(w.x, 300.0f);
    EXPECT_FLOAT_EQ(w.y, 200.0f);
    // The target sets x and y while the clone keeps the source's height, 5, although the target's
    // z is 0.
    EXPECT_FLOAT_EQ(w.z, 5.0f);
    ASSERT_EQ(clone->GetNumberOfChildren(), 2);
    EXPECT_STREQ(clone->GetChild(0)->GetName(), "a");
    // Children keep their local offsets and their order, so moving the cloned parent carries them
    // along.
    EXPECT_FLOAT_EQ(clone->GetChild(0)->transform.position.x, 10.0f);
    EXPECT_FLOAT_EQ(clone->GetChild(1)->transform.position.y, 10.0f);
    // The cloned children hang from the clone; the source parent must not gain any.
    EXPECT_EQ(parent->GetNumberOfChildren(), 2);
}

TEST_F(EditorTransformToolsTest, ReparentingKeepsWorldPlaceTurnAndSize)
{
    StageObject* parent = Marker("parent", Vector3{100, 0, 0});
    // The parent is turned and scaled so that each part of the conversion shows. The object is 50
    // above it in the world; undoing the quarter turn and the scale of 2 makes that 25 along the
    // parent's own x, with angle -pi/2 and scale 0.5.
    stage.SetObjectTransform(parent, Vector3{100, 0, 0}, kHalfPi, 2.0f);
    StageObject* object = Marker("object", Vector3{100, 50, 0});
    selection.Add(object);
    SetParentOfSelected(&stage, &selection, parent);
    ASSERT_EQ(object->GetParent(), parent);
    EXPECT_NEAR(object->transform.angles.z, -kHalfPi, 1e-5f);
    EXPECT_NEAR(object->transform.scale, 0.5f, 1e-5f);
    Vector3 w = World(object);
    EXPECT_NEAR(w.x, 100.0f, 1e-3f);
    EXPECT_NEAR(w.y, 50.0f, 1e-3f);

    // None detaches, still in place.
    SetParentOfSelected(&stage, &selection, nullptr);
    EXPECT_EQ(object->GetParent(), nullptr);
    // Without a parent the local values are the world values, so they can be compared directly.
    EXPECT_NEAR(object->transform.position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(object->transform.position.y, 50.0f, 1e-3f);
    EXPECT_NEAR(object->transform.angles.z, 0.0f, 1e-5f);
    EXPECT_NEAR(object->transform.scale, 1.0f, 1e-5f);
}

TEST_F(EditorTransformToolsTest, ALoopingParentIsRefusedAndTheObjectStaysInPlace)
{
    StageObject* top = Marker("top", Vector3{100, 100, 0});
    StageObject* child = Child(top, "child", Vector3{20, 0, 0});
    selection.Add(top);
    // The object itself and its own child cannot become its parent.
    for (StageObject* parent : {top, child})
    {
        // Accepting either parent would close a loop in the hierarchy. Both attempts use the same
        // objects, so the first refusal has to leave everything as it was for the second.
        SetParentOfSelected(&stage, &selection, parent);
        EXPECT_EQ(top->GetParent(), nullptr);
        Vector3 w = World(top);
        EXPECT_NEAR(w.x, 100.0f, 1e-3f);
        EXPECT_NEAR(w.y, 100.0f, 1e-3f);
        // The refusal must not detach the child from top either.
        EXPECT_EQ(child->GetParent(), top);
    }
}
} // namespace
