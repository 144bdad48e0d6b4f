// Skeletons from XML arrays, parent links and hierarchy checks, bone groups and pose matrices.
#include <cmath>
#include <memory>

#include "SkeletonTestSupport.h"

using namespace skeletontest;

namespace
{
// Builds small skeletons from XML text and checks the bones, bone groups and poses that come out
// of them. Tests get their skeletons from LoadSkeleton, and messages raised on the way land in the
// fixture's reports; where messages are expected the whole list is compared, so order and count
// matter as well as wording. Pose tests change a bone's local rotation, scale or position and then
// call SetRootTransform before reading the world and skin matrices. A skeleton is declared before
// the pose that points at it, so the pose is destroyed first.
class SkeletonTest : public SkeletonFixture
{
};

void ExpectTranslation(const Matrix4& m, float x, float y, float z)
{
    EXPECT_NEAR(m.At(0, 3), x, 1e-5f);
    EXPECT_NEAR(m.At(1, 3), y, 1e-5f);
    EXPECT_NEAR(m.At(2, 3), z, 1e-5f);
}

// Taking the rows as a reference to a 3x3 array keeps the dimensions in the type, so a table of
// another size does not compile. The bottom row is compared exactly, because affine matrices carry
// 0, 0, 0, 1 there without any rounding.
void ExpectLinear(const Matrix4& m, const float (&rows)[3][3])
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(m.At(r, c), rows[r][c], 1e-5f) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(m.At(3, 0), 0.0f);
    EXPECT_EQ(m.At(3, 1), 0.0f);
    EXPECT_EQ(m.At(3, 2), 0.0f);
    EXPECT_EQ(m.At(3, 3), 1.0f);
}

// Sets only the translation column and relies on a new Matrix4 being the identity.
Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    m.At(2, 3) = z;
    return m;
}

const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// The columns are the images of the axes: column 0 is (0, 1, 0), so a point at (1, 0, 0) turns to
// (0, 1, 0).
const float kQuarterTurnZ[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
} // namespace

TEST_F(SkeletonTest, LoadsBonesLinksParentsAndMeasuresLengths)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("biped", BipedNodes()));
    ASSERT_EQ(skeleton->GetNumberOfBones(), 6);
    EXPECT_TRUE(reports.empty()) << AllReports();

    // The three tables run in node order, which is also the bone index. A length is the distance
    // between the bind positions of a bone and its parent: the spine at z 3 under the hip at z 1
    // gives 2, and the root, having no parent, gives 0.
    const char* names[] = {"root", "hip", "spine", "arm", "hand", "leg"};
    const int parents[] = {-1, 0, 1, 2, 3, 1};
    const float lengths[] = {0, 1, 2, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
    {
        const SkeletonBone& bone = skeleton->bones[i];
        EXPECT_STREQ(bone.name.CStr(), names[i]);
        EXPECT_EQ(bone.parentIndex, parents[i]) << names[i];
        // The parent pointer is the address of an element in the skeleton's own bones array, so it
        // holds only while that array stays where it is.
        EXPECT_EQ(bone.parent, parents[i] < 0 ? nullptr : &skeleton->bones[parents[i]]);
        EXPECT_FLOAT_EQ(bone.length, lengths[i]) << names[i];
        EXPECT_EQ(skeleton->GetBoneIndexByName(names[i]), i);
    }
    // Children are stored as bone indices in file order: the hip has the spine (2) and the leg
    // (5), while the arm and hand hang further down.
    ASSERT_EQ(skeleton->bones[1].children.count, 2);
    EXPECT_EQ(skeleton->bones[1].children[0], 2);
    EXPECT_EQ(skeleton->bones[1].children[1], 5);
    EXPECT_EQ(skeleton->GetRootBone(), &skeleton->bones[0]);
    EXPECT_EQ(skeleton->GetBoneIndexByName(nullptr), -1);
    EXPECT_EQ(skeleton->GetBoneIndexByName("tail"), -1);

    // The turned arm: bind and its inverse multiply to the identity, and the translation sits in m14..m34.
    const SkeletonBone& arm = skeleton->bones[3];
    ExpectTranslation(arm.bind, 1, 0, 3);
    ExpectLinear(arm.bind, kQuarterTurnZ);
    Matrix4 product;
    Matrix4_MultiplyAffine(&product, arm.bind, arm.inverseBind);
    ExpectLinear(product, kIdentity);
    ExpectTranslation(product, 0, 0, 0);
    // The inverse translation is the bind translation turned back and negated: (1, 0, 3) turned
    // back a quarter is (0, -1, 3), negated (0, 1, -3).
    ExpectTranslation(arm.inverseBind, 0, 1, -3);
}

TEST_F(SkeletonTest, SkeletonIdIsTheNameHash)
{
    Skeleton skeleton("ab");
    // The hash starts at 0 and multiplies by 37 before adding each character, so "ab" gives 97 *
    // 37 + 98 = 3687. A null name leaves the starting 0.
    EXPECT_EQ(skeleton.id, (uint32_t)('a' * 37 + 'b'));
    EXPECT_EQ(Skeleton(nullptr).id, 0u);
}

TEST_F(SkeletonTest, BrokenHierarchiesAreReported)
{
    struct Case
    {
        const char* what;
        std::string nodes;
        int bones;
        std::vector<std::string> expected;
    };
    // Messages from the hierarchy check carry this context, whereas messages from linking parents
    // carry the skeleton's own name, 'odd'. The difference shows which of the two steps produced a
    // line.
    const std::string context = "Skeleton 'Skeleton::LoadFromArray'";
    const std::string notRooted =
        "doesn't have 'root' bone as its topmost parent. Hierarchy needs to start with "
        "'root' bone.";
    // Linking reports every bad parent before the hierarchy check runs, and the check ends at its
    // first failure. With two lost bones that makes three messages: two for the links and one for
    // 'lost', none for 'alsolost'.
    std::vector<Case> cases = {
        {"duplicate id keeps the first",
         BoneNode("root", "", 0, 0, 0, 0) + BoneNode("hip", "root", 0, 0, 0, 1) +
             BoneNode("hip", "root", 0, 5, 5, 5),
         2,
         {"Skeleton has multiple bones with same id 'hip'."}},
        {"unknown parent becomes a second top bone; validation stops at the first",
         BoneNode("root", "", 0, 0, 0, 0) + BoneNode("lost", "nope", 0, 0, 0, 1) +
             BoneNode("alsolost", "nope", 0, 0, 0, 1),
         3,
         {"Skeleton 'odd' bone 'lost' has unknown parent bone 'nope'.",
          "Skeleton 'odd' bone 'alsolost' has unknown parent bone 'nope'.",
          context + " bone 'lost' " + notRooted}},
        {"no nodes", "", 0, {context + " is missing root bone."}},
        {"unnamed bone",
         BoneNode("root", "", 0, 0, 0, 0) + BoneNode("", "root", 0, 0, 0, 1),
         2,
         {context + " bone #1 needs to have a name."}},
        {"parents in a loop are cut at the first bone of the loop",
         BoneNode("root", "", 0, 0, 0, 0) + BoneNode("a", "b", 0, 0, 0, 1) + BoneNode("b", "a", 0, 0, 0, 2),
         3,
         {"Skeleton 'odd' bone 'a' has parent bone 'b' below itself.", context + " bone 'a' " + notRooted}},
        {"own parent",
         BoneNode("root", "", 0, 0, 0, 0) + BoneNode("self", "self", 0, 0, 0, 1),
         2,
         {"Skeleton 'odd' bone 'self' has parent bone 'self' below itself.",
          context + " bone 'self' " + notRooted}},
    };
    for (const Case& c : cases)
    {
        // The list belongs to the fixture and grows through the whole test, so without this each
        // case would also see the messages of the cases before it.
        reports.clear();
        std::unique_ptr<Skeleton> skeleton(LoadSkeleton("odd", c.nodes));
        EXPECT_EQ(skeleton->GetNumberOfBones(), c.bones) << c.what;
        EXPECT_EQ(reports, c.expected) << c.what;
        // Every pose of a broken skeleton still computes without running round.
        std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
        EXPECT_EQ(pose->bones.count, c.bones);
    }
}

TEST_F(SkeletonTest, LoopedParentsLeaveATreeBehind)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("loop", BoneNode("root", "", 0, 0, 0, 0) +
                                                                BoneNode("a", "b", 0, 0, 0, 1) +
                                                                BoneNode("b", "a", 0, 0, 0, 2)));
    // Cutting the link at 'a' turns it into a second top bone, while 'b' keeps 'a' as its parent.
    // The child lists match what is left, so a walk down from bone 1 reaches bone 2 and ends.
    EXPECT_EQ(skeleton->bones[1].parentIndex, -1);
    EXPECT_EQ(skeleton->bones[2].parentIndex, 1);
    ASSERT_EQ(skeleton->bones[1].children.count, 1);
    EXPECT_EQ(skeleton->bones[1].children[0], 2);
    EXPECT_EQ(skeleton->bones[2].children.count, 0);
}

TEST_F(SkeletonTest, BoneGroupsLoadFromTheSkeletonFolder)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("test_biped", BipedNodes()));
    skeleton->LoadBoneGroups("models/skeletons/test_biped.xml");
    ASSERT_EQ(skeleton->boneGroups.count, 4) << AllReports();

    struct Expected
    {
        const char* name;
        BoneInitialState state;
        std::vector<float> weights; // root, hip, spine, arm, hand, leg
    };
    // Weights are listed in bone order. The two small weights of 'Odd' lie on either side of the
    // lock limit that the next test checks.
    const Expected expected[] = {
        {"TorsoOnly", BONE_INITIAL_STATE_LOCK_ALL_BONES, {0, 0, 1, 1, 0.5f, 0}},
        {"NoState", BONE_INITIAL_STATE_NONE, {1, 1, 1, 1, 1, 0}},
        {"Unlocked", BONE_INITIAL_STATE_UNLOCK_ALL_BONES, {1, 0.75f, 0.125f, 0.125f, 0.125f, 0.75f}},
        {"Odd", BONE_INITIAL_STATE_NONE, {1, 0.0005f, 0.001f, 1, 1, 1}},
    };
    for (int g = 0; g < 4; ++g)
    {
        const BoneGroup* group = skeleton->boneGroups[g];
        EXPECT_STREQ(group->name.CStr(), expected[g].name);
        EXPECT_EQ(group->initialState, expected[g].state) << expected[g].name;
        // This comparison is exact, so a weight read from the file has to become the very float
        // that the literal gives, 0.0005f included.
        EXPECT_EQ(std::vector<float>(group->weights.begin(), group->weights.end()), expected[g].weights)
            << expected[g].name;
    }
    // The lookup answers the stored group itself and not a copy, so a change made through the
    // pointer changes the skeleton's group.
    EXPECT_EQ(skeleton->GetBoneGroup("Unlocked"), skeleton->boneGroups[2]);
    EXPECT_EQ(skeleton->GetBoneGroup("Missing"), nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "Unknown bone initial state 'SOMETIMES' in 'models/skeletons/test_biped.xml'.",
                           "Bone group 'Odd' bone 'tail' not found in skeleton 'test_biped'."}));

    // Loading again replaces the groups; a missing file leaves none and says nothing.
    reports.clear();
    skeleton->LoadBoneGroups("models/skeletons/missing.xml");
    EXPECT_EQ(skeleton->boneGroups.count, 0);
    EXPECT_TRUE(reports.empty()) << AllReports();
}

TEST_F(SkeletonTest, BoneGroupWeightsLockBonesBelowTheThreshold)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("test_biped", BipedNodes()));
    skeleton->LoadBoneGroups("models/skeletons/test_biped.xml");
    ASSERT_EQ(skeleton->boneGroups.count, 4);
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));

    // Applying a group copies its weights into the pose and locks by them. The limit is above
    // 0.0005, and 0.001 is already enough to stay unlocked.
    pose->ApplyBoneGroupWeights(skeleton->GetBoneGroup("Odd"));
    EXPECT_FLOAT_EQ(pose->bones[1].weight, 0.0005f);
    EXPECT_TRUE(pose->bones[1].locked);  // 0.0005
    EXPECT_FALSE(pose->bones[2].locked); // 0.001
    EXPECT_FALSE(pose->bones[0].locked);

    // A second group replaces the locks of the first: the root, free under 'Odd', is now locked by
    // its weight 0, and the spine is free. The hand's 0.5 does not lock it.
    pose->ApplyBoneGroupWeights(skeleton->GetBoneGroup("TorsoOnly"));
    const bool locked[] = {true, true, false, false, false, true};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(pose->bones[i].locked, locked[i]) << i;
    }

    BoneGroup* group = skeleton->GetBoneGroup("NoState");
    // Every ordered comparison with NaN is false. A test of the form "weight below the limit"
    // would leave this bone unlocked, so the lock has to be the default that only a large enough
    // weight lifts.
    group->weights[3] = NAN;
    pose->ApplyBoneGroupWeights(group);
    EXPECT_TRUE(pose->bones[3].locked);

    pose->ResetBoneWeights();
    for (const SkeletonPoseBone& bone : pose->bones)
    {
        EXPECT_EQ(bone.weight, 1.0f);
        EXPECT_FALSE(bone.locked);
    }
}

TEST_F(SkeletonTest, SetBoneWeightRecursesOnlyWhenAsked)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("biped", BipedNodes()));
    BoneGroup group;
    // A group made by hand needs its skeleton, through which the children are found, and one
    // weight for each bone before SetBoneWeight is used.
    group.skeleton = skeleton.get();
    for (int i = 0; i < 6; ++i)
    {
        group.weights.Add(1.0f);
    }
    group.SetBoneWeight(1, false, 0.5f);
    EXPECT_EQ(std::vector<float>(group.weights.begin(), group.weights.end()),
              (std::vector<float>{1, 0.5f, 1, 1, 1, 1}));
    // Starting at the spine reaches the arm and hand, bones 3 and 4. The leg is the hip's child
    // and not the spine's, so it keeps 1.
    group.SetBoneWeight(2, true, 0.25f);
    EXPECT_EQ(std::vector<float>(group.weights.begin(), group.weights.end()),
              (std::vector<float>{1, 0.5f, 0.25f, 0.25f, 0.25f, 1}));
    // With six bones the last index is 5, so 6 is the first one outside.
    group.SetBoneWeight(6, true, 0.0f); // outside the skeleton: nothing
    group.SetBoneWeight(-1, true, 0.0f);
    EXPECT_EQ(group.weights[5], 1.0f);
}

TEST_F(SkeletonTest, FreshPoseIsTheBindPose)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("biped", BipedNodes()));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    ASSERT_EQ(pose->bones.count, 6);
    EXPECT_TRUE(pose->dirty);
    for (int i = 0; i < 6; ++i)
    {
        const SkeletonPoseBone& bone = pose->bones[i];
        // A skin matrix is the world matrix times the inverse bind matrix, so an unmoved pose
        // gives the identity for every bone.
        ExpectLinear(bone.skin, kIdentity);
        ExpectTranslation(bone.skin, 0, 0, 0);
        // The world matrix of an untouched bone is its bind matrix.
        for (int k = 0; k < 16; ++k)
        {
            EXPECT_NEAR(bone.world.m[k], skeleton->bones[i].bind.m[k], 1e-6f);
        }
        EXPECT_EQ(bone.weight, 1.0f);
        EXPECT_EQ(bone.scale, 1.0f);
        // Rotations are quaternions with w first, so no rotation is 1 at index 0.
        EXPECT_EQ(bone.rotation[0], 1.0f);
        EXPECT_FALSE(bone.locked);
    }
    EXPECT_EQ(pose->bones[0].parent, nullptr);
    // Pose bones point at their parents within the pose, not at the skeleton's bones.
    EXPECT_EQ(pose->bones[4].parent, &pose->bones[3]);
    EXPECT_EQ(pose->GetBoneIndexByName("hand"), 4);

    // A null skeleton still gives a pose object, with no bones in it.
    std::unique_ptr<SkeletonPose> empty(SkeletonPose::Create(nullptr));
    EXPECT_EQ(empty->bones.count, 0);
}

TEST_F(SkeletonTest, PoseMatricesFollowTheHierarchy)
{
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("biped", BipedNodes()));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    const Matrix4 root = Translation(10, 0, 0);

    // A quarter turn of the spine about z carries the arm and hand round the spine's axis.
    const float half = sqrtf(0.5f);
    // With w and z both the cosine and sine of 45 degrees, the quaternion turns by twice that, 90
    // degrees about z.
    pose->bones[2].rotation[0] = half;
    pose->bones[2].rotation[3] = half;
    // Writing to the bone fields changes no matrix; this call works out the world and skin
    // matrices from them.
    pose->SetRootTransform(root);
    ExpectTranslation(pose->bones[0].world, 10, 0, 0);
    ExpectTranslation(pose->bones[2].world, 10, 0, 3);
    ExpectLinear(pose->bones[2].world, kQuarterTurnZ);
    // The arm lies (1, 0, 0) from the spine, which turns to (0, 1, 0); added to the spine at (10,
    // 0, 3) this gives (10, 1, 3). The hand, twice as far out, lands at y 2.
    ExpectTranslation(pose->bones[3].world, 10, 1, 3);
    ExpectTranslation(pose->bones[4].world, 10, 2, 3);
    ExpectLinear(pose->bones[4].world, kQuarterTurnZ);
    for (int i : {2, 3, 4})
    {
        ExpectLinear(pose->bones[i].skin, kQuarterTurnZ);
        // The spine's bind point is on the z axis, which the turn leaves in place, so only the
        // root's 10 remains as translation.
        ExpectTranslation(pose->bones[i].skin, 10, 0, 0);
    }
    ExpectLinear(pose->bones[5].skin, kIdentity);
    ExpectTranslation(pose->bones[5].skin, 10, 0, 0);

    // Scale 2 on the spine: arm at 3 + 2 x (1, 0, 0) from the spine's bind point, twice as large.
    pose->bones[2].rotation[0] = 1;
    pose->bones[2].rotation[3] = 0;
    pose->bones[2].scale = 2;
    pose->SetRootTransform(root);
    ExpectTranslation(pose->bones[3].world, 12, 0, 3);
    const float doubledTurn[3][3] = {{0, -2, 0}, {2, 0, 0}, {0, 0, 2}};
    ExpectLinear(pose->bones[3].world, doubledTurn);
    // The spine's world matrix puts it at z 3 and doubles, while its inverse bind moves by -3: 3 +
    // 2 * -3 = -3.
    ExpectTranslation(pose->bones[2].skin, 10, 0, -3);

    // A moved hip moves everything below it.
    pose->bones[2].scale = 1;
    // The position is an offset from the bind place, not a replacement for it: the hip bound at
    // (0, 0, 1) goes to y 1 and keeps its z.
    pose->bones[1].position[1] = 1;
    pose->SetRootTransform(root);
    ExpectTranslation(pose->bones[1].world, 10, 1, 1);
    ExpectTranslation(pose->bones[2].world, 10, 1, 3);
    ExpectTranslation(pose->bones[5].world, 10, 1, 0);
    ExpectTranslation(pose->bones[0].world, 10, 0, 0);
}

TEST_F(SkeletonTest, LocalMatrixScalesTheRotationAndKeepsThePosition)
{
    SkeletonPoseBone bone;
    const float half = sqrtf(0.5f);
    bone.rotation[0] = half;
    bone.rotation[3] = half;
    bone.scale = 3;
    bone.position[0] = 4;
    bone.position[1] = 5;
    bone.position[2] = 6;
    Matrix4 local = SkeletonPose_LocalMatrix(bone);
    const float expected[3][3] = {{0, -3, 0}, {3, 0, 0}, {0, 0, 3}};
    ExpectLinear(local, expected);
    // The scale of 3 multiplies the rotation's cells but not the translation, so the position
    // comes through as it was set.
    ExpectTranslation(local, 4, 5, 6);
}

TEST_F(SkeletonTest, PosePointedAtALargerSkeletonStaysInsideItsBones)
{
    std::unique_ptr<Skeleton> small(LoadSkeleton("small", BoneNode("root", "", 0, 0, 0, 0)));
    std::unique_ptr<Skeleton> large(LoadSkeleton("biped", BipedNodes()));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(small.get()));
    // The pose still has its one bone while the skeleton now has six. The update has to stop at
    // the pose's own count, or it would write past its array.
    pose->skeleton = large.get();
    pose->SetRootTransform(Translation(1, 2, 3));
    ASSERT_EQ(pose->bones.count, 1);
    ExpectTranslation(pose->bones[0].world, 1, 2, 3);
}
