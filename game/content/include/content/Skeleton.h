// Skeletons of skinned models, their bone groups, and the animated poses computed from them.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Matrix4.h"
#include "cv/String.h"

class DMArray;
class Skeleton;
class SkeletonAnimation;

// Called with the severity (-1 for developer prints) and the text of every message of the skeleton and
// animation code; tools and tests watch loads through it.
typedef void (*cv_skeleton_report_hook_t)(int severity, const char* text, void* user);
void Skeleton_SetReportHook(cv_skeleton_report_hook_t hook, void* user);

// r = a x b as affine transforms (b applied first); the bottom row becomes 0, 0, 0, 1. r may be a or b.
void Matrix4_MultiplyAffine(Matrix4* r, const Matrix4& a, const Matrix4& b);

struct SkeletonBone
{
    String name;
    String parentName;
    SkeletonBone* parent = nullptr;
    int32_t parentIndex = -1;
    Array<int32_t> children;
    float length = 0.0f;
    Matrix4 bind;
    Matrix4 inverseBind;
};

enum BoneInitialState
{
    BONE_INITIAL_STATE_NONE = 0,
    BONE_INITIAL_STATE_LOCK_ALL_BONES = 1,
    BONE_INITIAL_STATE_UNLOCK_ALL_BONES = 2,
};

// A named per-bone weight mask applied to a pose before an animation is blended into it.
class BoneGroup
{
  public:
    // Sets the weight of the bone and, when recursive, of every bone below it.
    void SetBoneWeight(int boneIndex, bool recursive, float weight);

    String name;
    Array<float> weights;
    BoneInitialState initialState = BONE_INITIAL_STATE_NONE;
    Skeleton* skeleton = nullptr; // the owner, whose children lists the recursion follows
};

class Skeleton
{
  public:
    explicit Skeleton(const char* name = nullptr);
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Appends one bone per node (id = name, "parent", m11 .. m44), then links and validates.
    void LoadFromArray(const DMArray* array);
    // Appends a bone without parent link and with its inverse bind matrix; LinkBoneParents must follow.
    SkeletonBone* AddBone(const char* name, const char* parentName, const Matrix4& bind);
    void LinkBoneParents();
    void ValidateHierarchy(const char* context);
    void LoadBoneGroups(const char* path);
    void DeleteBoneGroups();

    // Topmost ancestor of bone 0, or -1 without bones.
    int GetRootBoneIndex() const;
    SkeletonBone* GetRootBone();
    int GetBoneIndexByName(const char* name) const;
    BoneGroup* GetBoneGroup(const char* name) const;
    int GetNumberOfBones() const { return bones.count; }

    String name;
    uint32_t id = 0; // h = h x 37 + byte over the name
    Array<SkeletonBone> bones;
    Array<BoneGroup*> boneGroups;
    // Bones of the root's tree, parents before children (depth first); rebuilt by LinkBoneParents.
    Array<int32_t> updateOrder;

  private:
    int TopmostAncestor(int index) const;
    void BuildUpdateOrder();
};

struct SkeletonPoseBone
{
    SkeletonPoseBone* parent = nullptr;
    Matrix4 skin;
    Matrix4 world;
    float weight = 1.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z
    float scale = 1.0f;
    bool locked = false;

    // This bone becomes the interpolation of two transforms (position, rotation, scale) at s.
    void SetInterpolated(const float* positionA, const float* rotationA, float scaleA, const float* positionB,
                         const float* rotationB, float scaleB, float s);
    // Moves this bone's values toward a transform by s.
    void BlendToward(const float* positionB, const float* rotationB, float scaleB, float s);
};

class SkeletonPose
{
  public:
    // A pose in the bind pose; the caller owns it (delete). A null skeleton gives a pose without bones.
    static SkeletonPose* Create(Skeleton* skeleton);
    SkeletonPose() = default;
    // Bones point at their parents inside the pose, so a copy would point into the original.
    SkeletonPose(const SkeletonPose&) = delete;
    SkeletonPose& operator=(const SkeletonPose&) = delete;

    void SetRootTransform(const Matrix4& root);
    int GetBoneIndexByName(const char* name) const;
    void ResetBoneWeights();
    void ApplyBoneGroupWeights(const BoneGroup* group);

    // Sampling, in SkeletonAnimation.cpp; wrap mode 0 LOOP, 1 PLAY_ONCE.
    void ApplyAnimation(const SkeletonAnimation* animation, int wrapMode, float time);
    void BlendAnimation(const SkeletonAnimation* animation, int wrapMode, float time, float weight);

    Array<SkeletonPoseBone> bones;
    Skeleton* skeleton = nullptr;
    Matrix4 rootTransform;
    bool dirty = false;
};

// The bone's local transform: rotation (w, x, y, z) times scale, translated by position.
Matrix4 SkeletonPose_LocalMatrix(const SkeletonPoseBone& bone);
