// Skeleton loading, parent linking, hierarchy checks and bone groups.
#include "content/Skeleton.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SkeletonServices.h"
#include "cv/DataManager.h"

using namespace skeleton_services;

// Holds a skeleton's bones, links them into a tree and manages the per-bone weights of its groups.
// LoadFromArray adds bones by name, then LinkBoneParents turns parent names into indices, pointers
// and child lists and rebuilds updateOrder, and ValidateHierarchy reports what is still wrong.
// Bone groups come last, because LoadBoneGroups looks bones up by name, sizes the weights from the
// current bone count and walks the child lists for recursive entries. The skeleton owns its
// groups, and each group points back to it. The matrix product here treats both inputs as affine.
void Matrix4_MultiplyAffine(Matrix4* r, const Matrix4& a, const Matrix4& b)
{
    // The result is built in a local matrix, so r may be the same object as a or b.
    Matrix4 out;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = a.At(row, 0) * b.At(0, column) + a.At(row, 1) * b.At(1, column) +
                        a.At(row, 2) * b.At(2, column);
            // The bottom row of b is taken to be 0 0 0 1, so a's own offset enters only the last
            // column. With no rotation, an x offset of 5 in a and 2 in b gives 7.
            if (column == 3)
            {
                sum += a.At(row, 3);
            }
            out.At(row, column) = sum;
        }
    }
    out.At(3, 0) = 0.0f;
    out.At(3, 1) = 0.0f;
    out.At(3, 2) = 0.0f;
    out.At(3, 3) = 1.0f;
    *r = out;
}

// ---------------------------------------------------------------------------------------------------------

void BoneGroup::SetBoneWeight(int boneIndex, bool recursive, float weight)
{
    // A failed name lookup returns -1, which ends here without touching a weight.
    if (boneIndex < 0 || boneIndex >= weights.count)
    {
        return;
    }
    weights[boneIndex] = weight;
    // weights was sized when the group was loaded and bones may have changed since, so the index
    // is checked against both arrays.
    if (!recursive || skeleton == nullptr || boneIndex >= skeleton->bones.count)
    {
        return;
    }
    // Linked hierarchies are trees, so an explicit stack visits each bone once without deep recursion.
    Array<int32_t> pending;
    pending.Add(boneIndex);
    while (pending.count > 0)
    {
        int index = pending[pending.count - 1];
        pending.RemoveLast();
        const Array<int32_t>& children = skeleton->bones[index].children;
        for (int i = children.count - 1; i >= 0; --i)
        {
            int child = children[i];
            // A child without a weight slot is skipped together with everything below it.
            if (child >= 0 && child < weights.count && child < skeleton->bones.count)
            {
                weights[child] = weight;
                pending.Add(child);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

Skeleton::Skeleton(const char* skeletonName)
{
    // The id is a 32-bit hash of the name's bytes that wraps on overflow. For "ab" it is 97 * 37 +
    // 98 = 3687, and a null or empty name gives 0.
    name.Assign(skeletonName);
    uint32_t hash = 0;
    // Reading the bytes as unsigned gives characters above 127 the same hash whether or not plain
    // char is signed.
    for (const unsigned char* p = (const unsigned char*)(skeletonName ? skeletonName : ""); *p != 0; ++p)
    {
        hash = hash * 37u + *p;
    }
    id = hash;
}

Skeleton::~Skeleton()
{
    DeleteBoneGroups();
}

// Pointers handed out by GetBoneGroup are dangling after this call, which LoadBoneGroups also
// makes before each load.
void Skeleton::DeleteBoneGroups()
{
    for (BoneGroup* group : boneGroups)
    {
        delete group;
    }
    boneGroups.Free();
}

// The returned pointer holds only until the next bone is added. Child lists and updateOrder don't
// include the new bone before LinkBoneParents runs.
SkeletonBone* Skeleton::AddBone(const char* boneName, const char* parentName, const Matrix4& bind)
{
    SkeletonBone bone;
    bone.name.Assign(boneName);
    // Only the parent's name is stored, so a child may be added before its parent.
    bone.parentName.Assign(parentName);
    bone.bind = bind;
    bone.inverseBind = bind;
    bone.inverseBind.Invert();
    bones.Add(bone);
    // The block may have moved: parent pointers are only valid again after LinkBoneParents.
    return &bones[bones.count - 1];
}

void Skeleton::LoadFromArray(const DMArray* array)
{
    if (array != nullptr)
    {
        bones.SetCapacity(array->GetNumberOfNodes());
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            const char* nodeId = node->GetId();
            // The first bone with a given id is kept and later ones are dropped, which keeps name
            // lookups unambiguous.
            if (GetBoneIndexByName(nodeId ? nodeId : "") >= 0)
            {
                Report("Skeleton has multiple bones with same id '%s'.", nodeId ? nodeId : "");
                continue;
            }
            Matrix4 bind;
            for (int row = 1; row <= 4; ++row)
            {
                for (int column = 1; column <= 4; ++column)
                {
                    char cell[16];
                    // Cell names count from 1 while the matrix counts from 0: "m14" lands in At(0,
                    // 3), the x offset that LinkBoneParents uses for the bone length.
                    snprintf(cell, sizeof(cell), "m%d%d", row, column);
                    const char* value = node->GetValue(cell);
                    // A missing cell becomes 0 and not its identity value, so the data has to
                    // spell out the ones on the diagonal.
                    bind.At(row - 1, column - 1) = value != nullptr ? (float)atof(value) : 0.0f;
                }
            }
            AddBone(nodeId, node->GetValue("parent"), bind);
        }
    }
    // Linking and validation run for a null array too, so an empty skeleton is still reported.
    LinkBoneParents();
    ValidateHierarchy("Skeleton::LoadFromArray");
}

// Works in passes: clear the old links, resolve names to indices, cut loops, then fill pointers
// and child lists. The last pass must follow the cutting, or a cut bone would still be listed as a
// child. Call this again after adding bones.
void Skeleton::LinkBoneParents()
{
    for (SkeletonBone& bone : bones)
    {
        bone.children.Empty();
        bone.parent = nullptr;
        bone.parentIndex = -1;
    }
    for (int i = 0; i < bones.count; ++i)
    {
        SkeletonBone& bone = bones[i];
        if (bone.parentName.IsEmpty())
        {
            continue;
        }
        int found = -1;
        for (int j = 0; j < bones.count; ++j)
        {
            if (bones[j].name.Length() == bone.parentName.Length() && bones[j].name == bone.parentName)
            {
                // The search doesn't stop at a match, so among equal names the highest index
                // becomes the parent.
                found = j;
            }
        }
        if (found < 0)
        {
            Report("Skeleton '%s' bone '%s' has unknown parent bone '%s'.", name.CStr(), bone.name.CStr(),
                   bone.parentName.CStr());
            continue;
        }
        const Matrix4& a = bone.bind;
        const Matrix4& b = bones[found].bind;
        float dx = a.At(0, 3) - b.At(0, 3);
        float dy = a.At(1, 3) - b.At(1, 3);
        float dz = a.At(2, 3) - b.At(2, 3);
        bone.parentIndex = found;
        // Length is the distance between the two bind positions, which assumes both are in the
        // same space. A bone at (3, 4, 0) with its parent at the origin gets 5.
        bone.length = sqrtf(dx * dx + dy * dy + dz * dz);
    }
    // A bone that is its own ancestor would send every walk up or down the tree round for ever: the first
    // bone of such a loop loses its parent and becomes a top-level bone, which validation then reports.
    for (int i = 0; i < bones.count; ++i)
    {
        int walker = bones[i].parentIndex;
        // The step limit ends walks that run into a loop not containing bone i. With parents 0 to
        // 1, 1 to 2 and 2 to 1, the walk from 0 never returns to 0; the loop is cut when i is 1,
        // and bone 2 keeps bone 1 as its parent.
        for (int steps = 0; walker >= 0 && steps <= bones.count; ++steps)
        {
            if (walker == i)
            {
                Report("Skeleton '%s' bone '%s' has parent bone '%s' below itself.", name.CStr(),
                       bones[i].name.CStr(), bones[i].parentName.CStr());
                bones[i].parentIndex = -1;
                bones[i].length = 0.0f;
                break;
            }
            walker = bones[walker].parentIndex;
        }
    }
    for (int i = 0; i < bones.count; ++i)
    {
        int parentIndex = bones[i].parentIndex;
        if (parentIndex >= 0)
        {
            // Taking addresses is fine here because no bone is added during this pass.
            bones[i].parent = &bones[parentIndex];
            bones[parentIndex].children.Add(i);
        }
    }
    BuildUpdateOrder();
}

int Skeleton::TopmostAncestor(int index) const
{
    if (index < 0 || index >= bones.count)
    {
        return -1;
    }
    // The step limit makes the walk end even if the parent indices form a loop.
    for (int steps = 0; steps < bones.count; ++steps)
    {
        int parentIndex = bones[index].parentIndex;
        if (parentIndex < 0 || parentIndex >= bones.count)
        {
            break;
        }
        index = parentIndex;
    }
    return index;
}

// Lists the tree that holds bone 0, parents before their children, so a pass over updateOrder
// finds each parent already handled. Bones in other trees are left out.
void Skeleton::BuildUpdateOrder()
{
    updateOrder.Empty();
    int root = GetRootBoneIndex();
    if (root < 0)
    {
        return;
    }
    updateOrder.SetCapacity(bones.count);
    Array<uint8_t> seen;
    seen.SetCapacity(bones.count);
    for (int i = 0; i < bones.count; ++i)
    {
        seen.Add(0);
    }
    Array<int32_t> pending;
    pending.Add(root);
    while (pending.count > 0)
    {
        int index = pending[pending.count - 1];
        pending.RemoveLast();
        if (seen[index] != 0)
        {
            continue;
        }
        seen[index] = 1;
        updateOrder.Add(index);
        const Array<int32_t>& children = bones[index].children;
        // Children are pushed in reverse so that they pop in list order. If 0 has children 1 and
        // 3, and 1 has child 2, the order is 0, 1, 2, 3.
        for (int i = children.count - 1; i >= 0; --i)
        {
            if (children[i] >= 0 && children[i] < bones.count)
            {
                pending.Add(children[i]);
            }
        }
    }
}

// This only reports and changes nothing. It stops at the first bone outside the root's tree, so
// later problems may go unmentioned.
void Skeleton::ValidateHierarchy(const char* context)
{
    if (bones.count == 0)
    {
        Report("Skeleton '%s' is missing root bone.", context ? context : "");
        return;
    }
    int root = GetRootBoneIndex();
    for (int i = 0; i < bones.count; ++i)
    {
        if (bones[i].name.IsEmpty())
        {
            Report("Skeleton '%s' bone #%d needs to have a name.", context ? context : "", i);
        }
        if (i != root && TopmostAncestor(i) != root)
        {
            Report(
                "Skeleton '%s' bone '%s' doesn't have 'root' bone as its topmost parent. Hierarchy needs to "
                "start with 'root' bone.",
                context ? context : "", bones[i].name.CStr());
            return;
        }
    }
}

// The root is whatever lies at the top above bone 0, whatever its name or index; an empty skeleton
// gives -1.
int Skeleton::GetRootBoneIndex() const
{
    return bones.count > 0 ? TopmostAncestor(0) : -1;
}

SkeletonBone* Skeleton::GetRootBone()
{
    int root = GetRootBoneIndex();
    return root >= 0 ? &bones[root] : nullptr;
}

int Skeleton::GetBoneIndexByName(const char* boneName) const
{
    if (boneName == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < bones.count; ++i)
    {
        if (bones[i].name == boneName)
        {
            return i;
        }
    }
    return -1;
}

BoneGroup* Skeleton::GetBoneGroup(const char* groupName) const
{
    for (BoneGroup* group : boneGroups)
    {
        if (groupName != nullptr && group->name == groupName)
        {
            return group;
        }
    }
    return nullptr;
}

// Existing groups are dropped first, so a missing file leaves the skeleton with none. Bones must
// be loaded and linked before this call.
void Skeleton::LoadBoneGroups(const char* path)
{
    DeleteBoneGroups();
    if (path == nullptr || !FileExists(path))
    {
        return;
    }
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(path);
    if (database == nullptr)
    {
        return;
    }
    static const char kPrefix[] = "BoneGroup_";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    for (int a = 0; a < database->GetNumberOfArrays(); ++a)
    {
        const DMArray* array = database->GetArrayByIndex(a);
        const char* arrayId = array != nullptr ? array->GetId() : nullptr;
        if (arrayId == nullptr || strncmp(arrayId, kPrefix, prefixLength) != 0)
        {
            continue;
        }
        BoneGroup* group = new BoneGroup();
        // The group name is the rest of the id: "BoneGroup_Upper" becomes "Upper".
        group->name.Assign(arrayId + prefixLength);
        group->skeleton = this;
        boneGroups.Add(group);

        const char* state = array->GetValue("initial_state");
        if (state != nullptr)
        {
            if (strcmp(state, "UNLOCK_ALL_BONES") == 0)
            {
                group->initialState = BONE_INITIAL_STATE_UNLOCK_ALL_BONES;
            }
            else if (strcmp(state, "LOCK_ALL_BONES") == 0)
            {
                group->initialState = BONE_INITIAL_STATE_LOCK_ALL_BONES;
            }
            else
            {
                Report("Unknown bone initial state '%s' in '%s'.", state, database->GetName());
            }
        }
        // Every bone needs a starting weight before the nodes are applied, since SetBoneWeight
        // only writes to slots that exist.
        float initial = group->initialState == BONE_INITIAL_STATE_LOCK_ALL_BONES ? 0.0f : 1.0f;
        group->weights.SetCapacity(bones.count);
        for (int i = 0; i < bones.count; ++i)
        {
            group->weights.Add(initial);
        }

        // Nodes apply in order and later ones overwrite earlier ones. A recursive 0.5 on an arm
        // followed by 1.0 on its hand leaves the hand at 1.0; the other way round, the hand ends
        // at 0.5.
        for (int n = 0; n < array->GetNumberOfNodes(); ++n)
        {
            const DMNode* node = array->GetNodeByIndex(n);
            const char* boneName = node->GetId();
            int boneIndex = GetBoneIndexByName(boneName);
            if (boneIndex < 0)
            {
                Report("Bone group '%s' bone '%s' not found in skeleton '%s'.", group->name.CStr(),
                       boneName ? boneName : "", name.CStr());
                continue;
            }
            const char* factor = node->GetValue("blend_factor");
            const char* recursive = node->GetValue("recursive");
            bool isRecursive =
                recursive != nullptr && (strcmp(recursive, "1") == 0 || strcmp(recursive, "true") == 0 ||
                                         strcmp(recursive, "TRUE") == 0);
            group->SetBoneWeight(boneIndex, isRecursive, factor != nullptr ? (float)atof(factor) : 1.0f);
        }
    }
    if (IsDeveloperMode())
    {
        // The release waits until the last array has been read, as the loop above works on
        // pointers into the database.
        manager->ReleaseDatabase(database);
    }
}
