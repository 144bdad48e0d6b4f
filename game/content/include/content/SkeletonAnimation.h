// Skeletal animations: frames of bone keys read from XML or from the binary animation container, bound to a
// skeleton by bone name and sampled into poses (SkeletonPose::ApplyAnimation and BlendAnimation).
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"

class DataContainer;
class DMDatabase;
class Skeleton;

enum SkeletonAnimationWrapMode
{
    ANIMATION_WRAP_LOOP = 0,
    ANIMATION_WRAP_PLAY_ONCE = 1,
};

struct BoneKey
{
    int32_t boneIndex = 0; // the key's position after loading, the skeleton's bone (or -1) after binding
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z
    float scale = 1.0f;

    // The transform between a and b at s (position and scale linear, rotation spherical, not renormalised).
    static BoneKey Interpolate(const BoneKey& a, const BoneKey& b, float s);
};

struct AnimationFrame
{
    Array<BoneKey> keys;
};

class SkeletonAnimation
{
  public:
    explicit SkeletonAnimation(const char* path = nullptr);
    ~SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation&) = delete;
    SkeletonAnimation& operator=(const SkeletonAnimation&) = delete;

    // Reads ".xml" or ".anim" by extension; the animation comes back even when reading failed (no frames).
    static SkeletonAnimation* LoadFromFile(const char* path);
    static void Delete(SkeletonAnimation* animation);

    void LoadFromDatabase(const DMDatabase* database);
    bool LoadFromContainer(const char* path);
    // The container form from an opened container; path names the file in messages.
    bool ReadContainer(const DataContainer& container, const char* path);

    void BindToSkeleton(Skeleton* skeleton);
    bool IsBoundToSkeleton(const Skeleton* skeleton) const;

    static int WrapModeFromString(const char* text);
    static const char* WrapModeToString(int wrapMode);

    // The frames and the fraction between them for a time (i0 == i1 when one frame is taken outright);
    // false without frames.
    bool ChooseFrames(int wrapMode, float time, int* i0, int* i1, float* fraction) const;

    int GetNumberOfFrames() const { return frames.count; }

    String fileName;
    String animationName;
    float duration = 1.0f;
    float framesPerSecond = 30.0f;
    String skeletonName;
    Skeleton* boundSkeleton = nullptr;
    Array<String> boneNames;
    Array<AnimationFrame> frames;
};
