// Skeleton files: arbitrary bytes as one database holding the bones (array "SKELETON", else the first) and
// the bone groups ("BoneGroup_<name>" arrays), built into a skeleton whose pose is set and weighted by every
// group.
#include <cstddef>
#include <cstdint>

#include "cv/DataManager.h"
#include "cv/Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("models/fuzz.skeleton.xml");
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    const DMArray* bones = database.GetArray("SKELETON");
    if (bones == nullptr && database.GetNumberOfArrays() > 0)
    {
        bones = database.GetArrayByIndex(0);
    }
    Skeleton skeleton("fuzz");
    skeleton.LoadFromArray(bones);
    skeleton.LoadBoneGroupsFromDatabase(&database);
    skeleton.GetRootBone();
    for (int i = 0; i < skeleton.bones.count && i < 64; ++i)
    {
        skeleton.GetBoneIndexByName(skeleton.bones[i].name.CStr());
    }
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    Matrix4 root;
    root.At(0, 3) = 1.0f;
    pose->SetRootTransform(root);
    for (const BoneGroup* group : skeleton.boneGroups)
    {
        pose->ApplyBoneGroupWeights(group);
        skeleton.GetBoneGroup(group->name.CStr());
    }
    delete pose;
    return 0;
}
