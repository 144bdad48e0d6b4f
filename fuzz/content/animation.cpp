// Animation files from memory: the first byte chooses the container form (even) or the XML form (odd, which
// may also carry a SKELETON array). Whatever loads is bound and sampled at awkward times under both wrap
// modes.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cv/DataContainer.h"
#include "cv/DataManager.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"

namespace
{
void Sample(SkeletonAnimation& animation, Skeleton& skeleton)
{
    animation.BindToSkeleton(&skeleton);
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    const float times[] = {0.0f, 0.49f, 1.0f, 2.5f, -0.25f, 1e9f, NAN, INFINITY};
    for (int wrap = 0; wrap < 2; ++wrap)
    {
        for (float t : times)
        {
            pose->ApplyAnimation(&animation, wrap, t);
            pose->BlendAnimation(&animation, wrap, t, 0.5f);
        }
    }
    Matrix4 root;
    root.At(0, 3) = 1.0f;
    pose->SetRootTransform(root);
    for (const BoneGroup* group : skeleton.boneGroups)
    {
        pose->ApplyBoneGroupWeights(group);
    }
    delete pose;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    SkeletonAnimation animation("fuzz");
    Skeleton fixed("fixed");
    Matrix4 bind;
    fixed.AddBone("root", nullptr, bind);
    bind.At(2, 3) = 1.0f;
    fixed.AddBone("hip", "root", bind);
    fixed.AddBone("spine", "hip", bind);
    fixed.LinkBoneParents();

    if ((data[0] & 1) == 0)
    {
        DataContainer container;
        if (container.OpenMemory(data + 1, size - 1, "fuzz"))
        {
            animation.ReadContainer(container, "fuzz");
        }
        Sample(animation, fixed);
        return 0;
    }

    DMDatabase database;
    database.LoadFromMemory(data + 1, size - 1);
    animation.LoadFromDatabase(&database);
    Sample(animation, fixed);
    if (const DMArray* array = database.GetArray("SKELETON"))
    {
        Skeleton skeleton("fuzzed");
        skeleton.LoadFromArray(array);
        Sample(animation, skeleton);
    }
    return 0;
}
