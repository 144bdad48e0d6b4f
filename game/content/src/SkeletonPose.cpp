// Skeleton poses: bone values, bone-group weights and the world and skin matrices computed from them.
#include <cmath>

#include "content/Skeleton.h"

// Turns per-bone rotation, scale and position into world and skin matrices. Create sizes the pose
// to its skeleton and poses it once at the identity; SetRootTransform then walks the skeleton's
// update order, calling this function for each bone it computes. Bone values changed later reach
// the matrices only through another SetRootTransform call. Weights and locks are set separately
// and play no part in that walk.
Matrix4 SkeletonPose_LocalMatrix(const SkeletonPoseBone& bone)
{
    const float w = bone.rotation[0];
    const float x = bone.rotation[1];
    const float y = bone.rotation[2];
    const float z = bone.rotation[3];
    Matrix4 local;
    // Expects a unit quaternion, w first. With w = z = 0.7071 the top row becomes 0, -1, 0: a
    // quarter turn about z.
    local.At(0, 0) = 1.0f - 2.0f * y * y - 2.0f * z * z;
    local.At(0, 1) = 2.0f * x * y - 2.0f * w * z;
    local.At(0, 2) = 2.0f * x * z + 2.0f * w * y;
    local.At(1, 0) = 2.0f * x * y + 2.0f * w * z;
    local.At(1, 1) = 1.0f - 2.0f * x * x - 2.0f * z * z;
    local.At(1, 2) = 2.0f * y * z - 2.0f * w * x;
    local.At(2, 0) = 2.0f * x * z - 2.0f * w * y;
    local.At(2, 1) = 2.0f * y * z + 2.0f * w * x;
    local.At(2, 2) = 1.0f - 2.0f * x * x - 2.0f * y * y;
    if (bone.scale != 1.0f)
    {
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                local.At(row, column) *= bone.scale;
            }
        }
    }
    local.At(0, 3) = bone.position[0];
    local.At(1, 3) = bone.position[1];
    local.At(2, 3) = bone.position[2];
    return local;
}

SkeletonPose* SkeletonPose::Create(Skeleton* skeleton)
{
    SkeletonPose* pose = new SkeletonPose();
    pose->skeleton = skeleton;
    if (skeleton != nullptr)
    {
        int count = skeleton->bones.count;
        pose->bones.SetCapacity(count);
        for (int i = 0; i < count; ++i)
        {
            pose->bones.Add(SkeletonPoseBone());
        }
        // Parent pointers aim into the pose's own array, so they are taken only after the last
        // Add; a growing array could move its elements.
        for (int i = 0; i < count; ++i)
        {
            int parentIndex = skeleton->bones[i].parentIndex;
            pose->bones[i].parent =
                parentIndex >= 0 && parentIndex < count ? &pose->bones[parentIndex] : nullptr;
        }
    }
    pose->dirty = true;
    pose->SetRootTransform(Matrix4::Identity());
    return pose;
}

void SkeletonPose::SetRootTransform(const Matrix4& root)
{
    rootTransform = root;
    if (skeleton == nullptr)
    {
        return;
    }
    // The pose may have been re-pointed to a skeleton of another size: only bones both sides have count.
    const int count = bones.count < skeleton->bones.count ? bones.count : skeleton->bones.count;
    // Parents must precede their children in this order, because a child reads its parent's
    // finished skin matrix.
    const Array<int32_t>& order = skeleton->updateOrder;
    for (int n = 0; n < order.count; ++n)
    {
        int index = order[n];
        if (index < 0 || index >= count)
        {
            continue;
        }
        const SkeletonBone& bone = skeleton->bones[index];
        SkeletonPoseBone& poseBone = bones[index];
        // The first entry hangs from the root transform whatever its parentIndex says.
        if (n == 0)
        {
            Matrix4_MultiplyAffine(&poseBone.skin, root, bone.bind);
        }
        else
        {
            int parentIndex = bone.parentIndex;
            if (parentIndex < 0 || parentIndex >= count)
            {
                // Without a usable parent the bone keeps the matrices it had before.
                continue;
            }
            Matrix4_MultiplyAffine(&poseBone.skin, bones[parentIndex].skin, bone.bind);
        }
        // Skin serves as scratch space here: it holds parent skin * bind, which places the bone
        // before its own pose values apply. World must be taken from it before the next line
        // overwrites it with the final skin matrix.
        Matrix4_MultiplyAffine(&poseBone.world, poseBone.skin, SkeletonPose_LocalMatrix(poseBone));
        Matrix4_MultiplyAffine(&poseBone.skin, poseBone.world, bone.inverseBind);
    }
}

int SkeletonPose::GetBoneIndexByName(const char* name) const
{
    return skeleton != nullptr ? skeleton->GetBoneIndexByName(name) : -1;
}

void SkeletonPose::ResetBoneWeights()
{
    for (SkeletonPoseBone& bone : bones)
    {
        bone.weight = 1.0f;
        bone.locked = false;
    }
}

void SkeletonPose::ApplyBoneGroupWeights(const BoneGroup* group)
{
    if (group == nullptr)
    {
        return;
    }
    // Bones past the end of the group's list keep their present weight and lock.
    const int count = bones.count < group->weights.count ? bones.count : group->weights.count;
    for (int i = 0; i < count; ++i)
    {
        float weight = group->weights[i];
        bones[i].weight = weight;
        // Not-a-number fails the test and locks the bone as well.
        bones[i].locked = !(weight >= 0.001);
    }
}
