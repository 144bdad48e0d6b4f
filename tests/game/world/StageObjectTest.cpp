/*
 * Checks what stage objects have in common: kind names and ids, transforms, parenting, and copying
 * or cloning. Most of it turns on whether local or world coordinates survive a change of parent,
 * and on which fields are settings that a copy takes over and which are identity that stays with
 * the object. The copy tests first set the source's fields to unusual values, so that a copied
 * field can be told from one left alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StageTestSupport.h"
#include "world/Camera.h"

namespace
{
// Leaves room for the rounding of float sines, cosines and matrix products.
void ExpectNear(const Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// Treats p as a point: the fourth column, the translation, is added in full. The bottom row is
// ignored, so this fits only matrices without perspective.
Vector3 Apply(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}
} // namespace

TEST(StageObjectKindTest, NamesAndIds)
{
    const char* names[] = {"LIGHT", "MARKER", "ACTOR", "SOUND_SOURCE", "DECAL", "PARTICLE_EMITTER", "CAMERA"};
    EXPECT_EQ(StageObject::GetNumberOfTypes(), 7);
    for (int i = 0; i < 7; ++i)
    {
        uint32_t id = StageObject::GetTypeIdByIndex(i);
        // Ids follow the order of the names and start at 1, leaving 0 for no kind.
        EXPECT_EQ(id, (uint32_t)i + 1);
        EXPECT_STREQ(StageObject::GetTypeName(id), names[i]);
        EXPECT_EQ(StageObject::GetTypeIdByName(names[i]), id);
    }
    EXPECT_STREQ(StageObject::GetTypeName(0), "UNKNOWN");
    EXPECT_STREQ(StageObject::GetTypeName(8), "UNKNOWN");
    EXPECT_EQ(StageObject::GetTypeIdByName(nullptr), 0u);
    // The lookup is case-sensitive, and the "UNKNOWN" given for bad ids is not itself a name that
    // can be looked up.
    EXPECT_EQ(StageObject::GetTypeIdByName("light"), 0u);
    EXPECT_EQ(StageObject::GetTypeIdByName("UNKNOWN"), 0u);
}

TEST(StageObjectTransformTest, MatricesDirectionsAndChains)
{
    StageObjectTransform t;
    t.UpdateWorldMatrix();
    // An untouched transform looks along negative z, with x to the right and y up.
    ExpectNear(t.GetWorldForwardVector(), 0, 0, -1);
    ExpectNear(t.GetWorldRightVector(), 1, 0, 0);
    ExpectNear(t.GetWorldUpVector(), 0, 1, 0);

    t.angles.z = (float)M_PI / 2;
    t.UpdateWorldMatrix();
    // A positive quarter turn about z takes the x axis to the y axis.
    ExpectNear(Apply(t.worldMatrix, Vector3{1, 0, 0}), 0, 1, 0);

    StageObjectTransform parent;
    parent.angles.z = 1.0f;
    parent.scale = 2.0f;
    parent.position = Vector3{100, 50, -10};
    StageObjectTransform child;
    child.parent = &parent;
    child.angles.z = 0.5f;
    child.scale = 3.0f;
    child.position = Vector3{10, 0, 0};
    // The parent's own update is never called here, so the child's has to work out the parent's
    // part as well.
    child.UpdateWorldMatrix();
    // Angles add up, 1.0 + 0.5, and scales multiply, 2 * 3.
    EXPECT_FLOAT_EQ(child.GetWorldAngle(), 1.5f);
    EXPECT_FLOAT_EQ(child.GetWorldScale(), 6.0f);
    // The child's origin sits 10 units along the parent's turned and doubled x axis.
    ExpectNear(child.worldPosition, 100 + 20 * cosf(1.0f), 50 + 20 * sinf(1.0f), -10);
    // The stored inverse undoes the world matrix.
    Vector3 p{3, -7, 11};
    ExpectNear(Apply(child.inverseWorldMatrix, Apply(child.worldMatrix, p)), 3, -7, 11);

    StageObjectTransform copy = child;
    EXPECT_TRUE(copy.Equals(child));
    // Equals has no tolerance: even a ten-millionth of a radian counts as a difference.
    copy.angles.x = 1e-7f;
    EXPECT_FALSE(copy.Equals(child));
}

TEST(StageObjectTransformTest, XAndYAnglesTurnOppositeToZ)
{
    // A quarter turn about x takes y to negative z, and one about y takes x to positive z. Both
    // are the reverse of the right-handed turn that z angles make.
    Matrix4 rx = StageObjectTransform::BuildLocalMatrix(Vector3{}, Vector3{(float)M_PI / 2, 0, 0}, 1);
    ExpectNear(Apply(rx, Vector3{0, 1, 0}), 0, 0, -1);
    Matrix4 ry = StageObjectTransform::BuildLocalMatrix(Vector3{}, Vector3{0, (float)M_PI / 2, 0}, 1);
    ExpectNear(Apply(ry, Vector3{1, 0, 0}), 0, 0, 1);
    Matrix4 s = StageObjectTransform::BuildLocalMatrix(Vector3{1, 2, 3}, Vector3{}, 2);
    // The scale comes before the move: 1 * 2 + 1, 1 * 2 + 2 and 1 * 2 + 3.
    ExpectNear(Apply(s, Vector3{1, 1, 1}), 3, 4, 5);
}

class StageObjectParentTest : public StageFixture
{
};

TEST_F(StageObjectParentTest, RefusedParentsLeaveEverythingUnchanged)
{
    StageObject* u = stage.CreateParticleEmitter(Vector3{10, 0, 0});
    StageObject* v = stage.CreateParticleEmitter(Vector3{20, 0, 0});
    StageObject* w = stage.CreateParticleEmitter(Vector3{30, 0, 0});
    // Builds the chain u, v, w, with u at the top. Each refused call below must leave it as it is.
    v->SetParent(u);
    w->SetParent(v);

    StageMessages messages;
    u->SetParent(u);
    EXPECT_EQ(u->GetParent(), nullptr);
    EXPECT_TRUE(messages.Has("StageObject::SetParent Trying to parent object " +
                                 std::to_string(u->GetHandle()) + " to itself. Not doing that.",
                             1));
    // u is already above w through v, so this is refused even though it would make no loop.
    w->SetParent(u);
    EXPECT_EQ(w->GetParent(), v);
    EXPECT_EQ(messages.Count("to its ancestor. Not doing that."), 1);
    // w is below u, so accepting this would close a loop that any walk up the parents would never
    // leave.
    u->SetParent(w);
    EXPECT_EQ(u->GetParent(), nullptr);
    EXPECT_TRUE(messages.Has("StageObject::SetParent New parent is ancestor of this stage object (ref #" +
                                 std::to_string(u->GetHandle()) +
                                 "). Not setting reference as it would result in circular reference loop.",
                             1));
    EXPECT_EQ(messages.Reports(), 3);
    EXPECT_EQ(u->GetNumberOfChildren(), 1);
    EXPECT_EQ(v->GetNumberOfChildren(), 1);

    // Once w is detached, u is no longer its ancestor and the same request is accepted.
    w->SetParent(nullptr);
    w->SetParent(u);
    EXPECT_EQ(w->GetParent(), u);
    EXPECT_EQ(u->GetNumberOfChildren(), 2);
    // Children are listed in the order they were attached, v and then w.
    EXPECT_EQ(u->GetChild(1), w);
    EXPECT_EQ(v->GetNumberOfChildren(), 0);
    EXPECT_EQ(u->CountChildrenOfKind(SO_KIND_PARTICLE_EMITTER), 2);
    EXPECT_EQ(u->CountChildrenOfKind(SO_KIND_LIGHT), 0);
}

// Attaching keeps the local position, so the child moves in the world; detaching keeps the world
// position, so the local one is rewritten.
TEST_F(StageObjectParentTest, SetParentKeepsLocalUnparentKeepsWorld)
{
    StageObject* parent = stage.CreateParticleEmitter(Vector3{100, 100, 0});
    stage.SetObjectAngle(parent, 0.75f);
    StageObject* child = stage.CreateParticleEmitter(Vector3{10, 0, -5});
    stage.SetObjectAngle(child, 0.25f);

    child->SetParent(parent);
    ExpectNear(child->transform.position, 10, 0, -5);
    // The local offset of 10 along x is turned by the parent's 0.75 and added to its 100, 100.
    ExpectNear(child->transform.worldPosition, 100 + 10 * cosf(0.75f), 100 + 10 * sinf(0.75f), -5);
    EXPECT_TRUE(child->IsInSpatialDatabase());

    // Read while still attached, because Unparent changes the local values these are compared
    // with. The heading is 0.75 + 0.25 = 1.0.
    Vector3 world = child->transform.worldPosition;
    float heading = child->transform.GetWorldAngle();
    child->Unparent();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(parent->GetNumberOfChildren(), 0);
    ExpectNear(child->transform.worldPosition, world.x, world.y, world.z);
    ExpectNear(child->transform.position, world.x, world.y, world.z);
    EXPECT_NEAR(child->transform.GetAngle(), heading, 1e-5f);
}

// Unlike Unparent, Release does not keep the children in place: their local coordinates become
// their world ones.
TEST_F(StageObjectParentTest, ReleaseDetachesChildrenAtTheirLocalCoordinates)
{
    StageObject* parent = stage.CreateParticleEmitter(Vector3{500, 500, 0});
    StageObject* first = stage.CreateParticleEmitter(Vector3{1, 2, 3});
    StageObject* second = stage.CreateParticleEmitter(Vector3{4, 5, 6});
    first->SetParent(parent);
    second->SetParent(parent);
    parent->keyValues.SetInteger("kept", 7);
    // A separate object to set Reset against Release: Reset leaves the key values, while Release
    // below clears them.
    StageObject loose;
    loose.keyValues.SetInteger("kept", 7);
    loose.Reset();
    EXPECT_EQ(loose.keyValues.GetInteger("kept", 0), 7) << "Reset keeps key values";

    parent->Release();
    EXPECT_EQ(parent->keyValues.GetNumberOfKeyValues(), 0);
    EXPECT_EQ(parent->GetNumberOfChildren(), 0);
    for (StageObject* child : {first, second})
    {
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_EQ(child->transform.parent, nullptr);
        ExpectNear(child->transform.worldPosition, child->transform.position.x, child->transform.position.y,
                   child->transform.position.z);
    }
    // While attached it stood at 504, 505, 6; on release it jumps to its local 4, 5, 6.
    ExpectNear(second->transform.worldPosition, 4, 5, 6);
}

TEST_F(StageObjectParentTest, ABackupOutsideTheStageTakesTheIdAndStartedStateAndNeverTheChildren)
{
    StageObject* source = stage.CreateCamera(Vector3{7, 8, -600});
    StageObject* child = stage.CreateMarker(Vector3{1, 1, 0}, 10.0f);
    child->SetParent(source);
    // These three are changed from what a new camera has, so the backup shows which of them
    // CopyFrom takes.
    source->SetSerializable(false);
    source->SetDeletable(false);
    source->gameStarted = true;
    {
        // Kept in an inner block so that its destructor runs before the last checks on the source
        // and the child.
        SOCamera backup;
        backup.CopyFrom(source);
        EXPECT_EQ(backup.GetSerial(), source->GetSerial());
        EXPECT_TRUE(backup.gameStarted);
        EXPECT_TRUE(backup.IsDeletable()) << "the deletable flag stays the backup's own";
        EXPECT_FALSE(backup.serializable);
        // The backup is never entered in a stage, so it has no handle and no stage, although it
        // carries the source's serial.
        EXPECT_EQ(backup.GetHandle(), 0u);
        EXPECT_EQ(backup.GetStage(), nullptr);
        EXPECT_EQ(backup.GetNumberOfChildren(), 0) << "children stay the source's own";
        // Copied back onto a placed camera, the backup leaves that camera's identity alone.
        StageObject* placed = stage.CreateCamera(Vector3{});
        uint32_t serial = placed->GetSerial();
        bool started = placed->gameStarted;
        placed->CopyFrom(&backup);
        // An object placed in a stage keeps its serial, while the backup outside took the
        // source's. The same CopyFrom tells the two cases apart.
        EXPECT_EQ(placed->GetSerial(), serial);
        EXPECT_EQ(placed->gameStarted, started);
        EXPECT_TRUE(placed->IsDeletable());
        EXPECT_FALSE(placed->serializable);
        // The source's position has come through the backup, so the settings survive the round
        // trip.
        EXPECT_FLOAT_EQ(placed->transform.position.z, -600.0f);
        EXPECT_EQ(placed->GetStage(), &stage) << "its own stage";
    }
    // Destroying the backup left the source and its child as they were.
    ASSERT_EQ(source->GetNumberOfChildren(), 1);
    EXPECT_EQ(source->GetChild(0), child);
    EXPECT_EQ(child->GetParent(), source);
    // Makes the camera an ordinary deletable object again before the fixture tears down.
    source->SetDeletable(true);
}

TEST_F(StageObjectParentTest, ClonesOfTheMainCameraAndOfASwitchedOffEmitterAreOrdinaryObjects)
{
    // Init makes the main camera, the one object here that starts out not deletable.
    ASSERT_TRUE(stage.Init(8, 6, 60, 2));
    StageObject* main = stage.GetMainCamera();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(main->IsDeletable());
    StageObject* off = stage.CreateParticleEmitter(Vector3{100, 100, 0});
    off->SetEnabled(false);
    // A planted time, so that a copied value would show up in the clone.
    off->creationTime = 1;

    StageObject* cameraClone = stage.CloneStageObject(main, Vector3{200, 200, -900});
    StageObject* emitterClone = stage.CloneStageObject(off, Vector3{300, 300, 0});
    ASSERT_NE(cameraClone, nullptr);
    ASSERT_NE(emitterClone, nullptr);
    EXPECT_TRUE(emitterClone->IsEnabled()) << "a clone starts enabled";
    EXPECT_NE(emitterClone->creationTime, 1u) << "a clone is made now";
    EXPECT_TRUE(cameraClone->IsDeletable());
    // Counted after both clones are made, so the drop of one is the camera clone alone.
    const int before = stage.GetNumberOfStageObjects();
    stage.DeleteStageObject(cameraClone);
    EXPECT_EQ(stage.GetNumberOfStageObjects(), before - 1) << "the clone of the main camera can be deleted";
    EXPECT_FALSE(main->IsDeletable()) << "the main camera itself still cannot";
}

TEST_F(StageObjectParentTest, CopyFromTakesSettingsButNotIdentity)
{
    StageObject* parent = stage.CreateParticleEmitter(Vector3{50, 50, 0});
    StageObject* source = stage.CreateParticleEmitter(Vector3{7, 8, 9});
    source->SetParent(parent);
    source->SetName("source");
    source->timeScale = 0.5f;
    source->tags.Set(3);
    source->SetSerializable(false);
    source->SetDeletable(false);
    source->SetEnabled(false);
    source->keyValues.SetFloat("speed", 2.5f);
    source->creationTime = 1234;
    StageObject* copy = stage.CreateParticleEmitter(Vector3{});
    copy->creationTime = 99;
    // Must be gone after the copy: the source's key values replace the copy's instead of being
    // merged in.
    copy->keyValues.SetInteger("only_in_the_copy", 1);
    // Noted before the copy, to show that a placed object keeps both.
    const uint32_t serial = copy->GetSerial();
    const bool started = copy->gameStarted;

    copy->CopyFrom(source);
    EXPECT_STREQ(copy->GetName(), "source");
    EXPECT_FLOAT_EQ(copy->timeScale, 0.5f);
    EXPECT_TRUE(copy->tags.Test(3));
    // The serializable flag comes as it is; the id, the started state, the stage, the handle, the creation
    // time and the enabled and deletable flags stay the placed copy's own.
    EXPECT_FALSE(copy->IsSerializable());
    EXPECT_TRUE(copy->IsDeletable());
    EXPECT_TRUE(copy->IsEnabled());
    EXPECT_EQ(copy->creationTime, 99u);
    EXPECT_EQ(copy->GetSerial(), serial);
    EXPECT_EQ(copy->gameStarted, started);
    EXPECT_EQ(copy->GetStage(), &stage);
    EXPECT_EQ(copy->GetNumberOfChildren(), 0);
    EXPECT_FLOAT_EQ(copy->keyValues.GetFloat("speed", 0), 2.5f);
    EXPECT_EQ(copy->keyValues.GetNumberOfKeyValues(), 1) << "only the source's values";
    // The parent counts as a setting, so the copy becomes a second child of the same parent.
    EXPECT_EQ(copy->GetParent(), parent);
    EXPECT_NE(copy->GetHandle(), source->GetHandle());
    // The local 7, 8, 9 under a parent at 50, 50, 0.
    ExpectNear(copy->transform.worldPosition, 57, 58, 9);
    source->SetDeletable(true);
}
