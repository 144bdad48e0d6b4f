// Skeleton files: arbitrary bytes as one database holding the bones (array "SKELETON", else the first), built
// into a skeleton, and the same bytes as its bone-group file ("BoneGroup_<name>" arrays) in a temporary
// content folder, read by the skeleton's own load; the pose is set and weighted by every group.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../ManagedDatabase.h"
#include "../TempContent.h"
#include "content/Skeleton.h"

namespace
{
const char kGroups[] = "models/fuzz.bonegroups.xml";
std::string s_groups;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("skeleton");
    s_groups = tempcontent::Native((std::string("res://") + kGroups).c_str());
    return 0;
}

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
    tempcontent::Write(s_groups, data, size);
    skeleton.LoadBoneGroups(kGroups);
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
    ReleaseManagedDatabases();
    return 0;
}
