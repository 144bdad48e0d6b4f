// Skeletal animations: the XML and container readers, binding to skeletons and sampling into poses.
#include "content/SkeletonAnimation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SkeletonServices.h"
#include "cv/DataContainer.h"
#include "cv/DataManager.h"
#include "content/Skeleton.h"

using namespace skeleton_services;

namespace
{
// Loads bone animations from XML or binary containers and samples them into poses. Both loaders
// fill the same names, rate, duration and frames, with each key numbered by its position in
// boneNames. BindToSkeleton then rewrites those numbers to bone indices of one skeleton, which
// must happen before sampling, because the pose uses them directly. To sample, ChooseFrames turns
// a time into two frames and a fraction, and ApplyAnimation overwrites the unlocked bones with the
// result while BlendAnimation moves them toward it by a weight. The binding lives in the shared
// animation, so it serves one skeleton's bone order at a time.
void Lerp3(const float* a, const float* b, float s, float* out)
{
    for (int i = 0; i < 3; ++i)
    {
        out[i] = a[i] * (1.0f - s) + b[i] * s;
    }
}

// Spherical along the shorter arc; nearly equal rotations fall back to linear weights. Not renormalised.
void Slerp(const float* a, const float* b, float s, float* out)
{
    // For unit quaternions the dot product is the cosine of the angle between them. Its sign tells
    // whether b lies on the far side, which the negated weight below makes up for.
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float angle = acosf(fabsf(d));
    float sine = sinf(angle);
    float ka = 1.0f - s;
    float kb = s;
    // Rounding can push the dot product just above 1, where acosf gives not-a-number. The
    // comparison is then false and the linear weights stay. At 90 degrees and s = 0.5 both weights
    // are 0.7071, which keeps unit length where 0.5 each would not.
    if (sine > 0.000001f)
    {
        ka = sinf(angle * (1.0f - s)) / sine;
        kb = sinf(angle * s) / sine;
    }
    if (d < 0.0f)
    {
        // q and -q are the same rotation, so flipping b's weight takes the shorter way round
        // without changing the target.
        kb = -kb;
    }
    for (int i = 0; i < 4; ++i)
    {
        out[i] = a[i] * ka + b[i] * kb;
    }
}

// The key's boneIndex isn't copied, as the caller has already used it to pick the pose bone.
void CopyKey(SkeletonPoseBone& bone, const BoneKey& key)
{
    memcpy(bone.position, key.position, sizeof(bone.position));
    memcpy(bone.rotation, key.rotation, sizeof(bone.rotation));
    bone.scale = key.scale;
}

// Little-endian reads over one segment's payload; nothing is read past its end.
struct SegmentReader
{
    // The reader only points at the segment's bytes, so the container must stay open while it is
    // in use.
    const uint8_t* data;
    uint32_t size;
    uint32_t position = 0;

    // Every read checks before it advances, so position never passes size and this subtraction
    // can't wrap.
    uint32_t Left() const { return size - position; }

    // Up to a 0 byte or the end; at most 2047 characters are kept.
    void ReadText(String* out)
    {
        uint32_t start = position;
        while (position < size && data[position] != 0)
        {
            ++position;
        }
        uint32_t length = position - start;
        // A null out skips the text, which ReadContainer uses to step over field labels.
        if (out != nullptr)
        {
            // Only the stored copy is shortened; position has already passed the whole text, so
            // the next field still starts in the right place.
            out->Assign((const char*)data + start, (int)(length > 2047 ? 2047 : length));
        }
        if (position < size)
        {
            ++position; // the terminator
        }
    }

    bool ReadU32(uint32_t* out)
    {
        // A short read leaves both position and *out unchanged.
        if (Left() < 4)
        {
            return false;
        }
        // Built byte by byte, so neither alignment nor the machine's byte order matters. The bytes
        // 1, 2, 0, 0 give 1 + 2 * 256 = 513.
        const uint8_t* p = data + position;
        *out = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        position += 4;
        return true;
    }

    bool ReadFloat(float* out)
    {
        uint32_t bits = 0;
        if (!ReadU32(&bits))
        {
            return false;
        }
        // Copying the bits avoids reading an integer through a float pointer, which C++ doesn't
        // allow.
        memcpy(out, &bits, sizeof(bits));
        return true;
    }

    bool ReadByte(uint8_t* out)
    {
        if (Left() < 1)
        {
            return false;
        }
        *out = data[position++];
        return true;
    }
};

SegmentReader ReaderOf(const DataContainerSegment* segment)
{
    // A segment without data gets size 0, so number reads fail instead of following a null
    // pointer.
    SegmentReader reader{segment->data, segment->data != nullptr ? segment->dataSize : 0};
    return reader;
}

// The fallback is the value of the bone before it in the same frame, not of the same bone in the
// frame before.
float ReadKeyValue(const DMNode* node, const char* key, float previous)
{
    const char* value = node->GetValue(key);
    return value != nullptr ? (float)atof(value) : previous;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

BoneKey BoneKey::Interpolate(const BoneKey& a, const BoneKey& b, float s)
{
    BoneKey out;
    // The index comes from a alone, so both keys are expected to belong to the same bone.
    out.boneIndex = a.boneIndex;
    Lerp3(a.position, b.position, s, out.position);
    Slerp(a.rotation, b.rotation, s, out.rotation);
    out.scale = a.scale + (b.scale - a.scale) * s;
    return out;
}

void SkeletonPoseBone::SetInterpolated(const float* positionA, const float* rotationA, float scaleA,
                                       const float* positionB, const float* rotationB, float scaleB, float s)
{
    Lerp3(positionA, positionB, s, position);
    Slerp(rotationA, rotationB, s, rotation);
    scale = scaleA + (scaleB - scaleA) * s;
}

// Treats the pose's current value as the start and s as the share of the new one: scale 1 blended
// toward 3 by 0.25 gives 1.5. Each call builds on the last, so the order of blends affects the
// result.
void SkeletonPoseBone::BlendToward(const float* positionB, const float* rotationB, float scaleB, float s)
{
    float positionA[3];
    float rotationA[4];
    memcpy(positionA, position, sizeof(positionA));
    memcpy(rotationA, rotation, sizeof(rotationA));
    SetInterpolated(positionA, rotationA, scale, positionB, rotationB, scaleB, s);
}

// ---------------------------------------------------------------------------------------------------------

SkeletonAnimation::SkeletonAnimation(const char* path)
{
    fileName.Assign(path);
}

// Pairs with the new in LoadFromFile; null is harmless.
void SkeletonAnimation::Delete(SkeletonAnimation* animation)
{
    delete animation;
}

// The caller always gets an object to free, even when loading fails. It may then be empty or hold
// whatever was read before the error, so a non-null result doesn't prove success.
SkeletonAnimation* SkeletonAnimation::LoadFromFile(const char* path)
{
    SkeletonAnimation* animation = new SkeletonAnimation(path);
    const char* text = path != nullptr ? path : "";
    const char* slash = strrchr(text, '/');
    // Searching from the last slash keeps a dot in a folder name from counting: "a.b/walk" has no
    // extension. The match is case-sensitive, so "XML" is reported as unknown.
    const char* dot = strrchr(slash != nullptr ? slash : text, '.');
    const char* extension = dot != nullptr ? dot + 1 : nullptr;
    if (extension != nullptr && strcmp(extension, "xml") == 0)
    {
        DataManager* manager = DataManager::GetFrameworkInstance();
        DMDatabase* database = manager->GetDatabase(text);
        animation->LoadFromDatabase(database);
        if (IsDeveloperMode())
        {
            manager->ReleaseDatabase(database);
        }
    }
    else if (extension != nullptr && strcmp(extension, "anim") == 0)
    {
        animation->LoadFromContainer(text);
    }
    else
    {
        Report("Unknown animation format in file '%s'.", text);
    }
    return animation;
}

// A null database returns silently, while a missing INFO or BONES array is reported and leaves no
// frames loaded.
void SkeletonAnimation::LoadFromDatabase(const DMDatabase* database)
{
    if (database == nullptr)
    {
        return;
    }
    const DMArray* info = database->GetArray("INFO");
    if (info == nullptr)
    {
        Report("SkeletonAnimation::LoadFromDatabase array INFO not found.");
        return;
    }
    animationName.Assign(info->GetNodeValue("animation_name", "value"));
    const char* fps = info->GetNodeValue("frames_per_second", "value");
    framesPerSecond = fps != nullptr ? (float)atof(fps) : 30.0f;
    skeletonName.Assign(info->GetNodeValue("skeleton", "value"));

    const DMArray* boneArray = database->GetArray("BONES");
    if (boneArray == nullptr)
    {
        Report("SkeletonAnimation::LoadFromDatabase array BONES not found.");
        return;
    }
    boneNames.SetCapacity(boneNames.count + boneArray->GetNumberOfNodes());
    for (int n = 0; n < boneArray->GetNumberOfNodes(); ++n)
    {
        // Node order matters here: the k-th name belongs to the k-th key of every frame.
        boneNames.Add(String(boneArray->GetNodeByIndex(n)->GetId()));
    }

    int frameArrays = 0;
    for (int a = 0; a < database->GetNumberOfArrays(); ++a)
    {
        const char* id = database->GetArrayByIndex(a)->GetId();
        if (id != nullptr && strncmp(id, "FRAME_", 6) == 0)
        {
            ++frameArrays;
        }
    }
    // 60 frame arrays at 30 frames per second give 2 seconds. Arrays without nodes count here but
    // add no frame below, so frames.count can be smaller than duration suggests.
    duration = (float)frameArrays / framesPerSecond;
    frames.SetCapacity(frameArrays);
    for (int a = 0; a < database->GetNumberOfArrays(); ++a)
    {
        const DMArray* array = database->GetArrayByIndex(a);
        const char* id = array->GetId();
        // Frames are stored in the order of the database's arrays; the text after "FRAME_" isn't
        // read as a number.
        if (id == nullptr || strncmp(id, "FRAME_", 6) != 0 || array->GetNumberOfNodes() == 0)
        {
            continue;
        }
        frames.Add(AnimationFrame());
        // This reference stays good through the inner loop because nothing is added to frames
        // until the next array.
        Array<BoneKey>& keys = frames[frames.count - 1].keys;
        keys.SetCapacity(array->GetNumberOfNodes());
        // Declared inside the loop, so values omitted from a frame's first key come from a fresh
        // BoneKey and not from the preceding frame.
        BoneKey previous;
        for (int k = 0; k < array->GetNumberOfNodes(); ++k)
        {
            const DMNode* node = array->GetNodeByIndex(k);
            BoneKey key;
            // This is a position in boneNames until BindToSkeleton replaces it with a skeleton
            // index.
            key.boneIndex = k;
            key.position[0] = ReadKeyValue(node, "px", previous.position[0]);
            key.position[1] = ReadKeyValue(node, "py", previous.position[1]);
            key.position[2] = ReadKeyValue(node, "pz", previous.position[2]);
            key.rotation[0] = ReadKeyValue(node, "qw", previous.rotation[0]);
            key.rotation[1] = ReadKeyValue(node, "qx", previous.rotation[1]);
            key.rotation[2] = ReadKeyValue(node, "qy", previous.rotation[2]);
            key.rotation[3] = ReadKeyValue(node, "qz", previous.rotation[3]);
            key.scale = ReadKeyValue(node, "s", previous.scale);
            keys.Add(key);
            previous = key;
        }
    }
}

bool SkeletonAnimation::LoadFromContainer(const char* path)
{
    uint32_t start = GetTime();
    DataContainer container;
    if (!container.Open(path))
    {
        Report("Animation file '%s' not found.", path != nullptr ? path : "");
        return false;
    }
    bool ok = ReadContainer(container, path);
    // ReadContainer returns from many places, so closing here covers success and failure alike.
    container.Close();
    if (ok)
    {
        DeveloperPrint("Loading animation '%s' took %d msecs.", path, (int)(GetTime() - start));
    }
    return ok;
}

// Reads the segments strictly in sequence, so each field must be consumed even when its value
// isn't needed. On failure, names and complete frames read so far stay in the object, and the
// caller has to go by the result.
bool SkeletonAnimation::ReadContainer(const DataContainer& container, const char* path)
{
    const char* name = path != nullptr ? path : "";
    const DataContainerSegment* infoSegment = container.GetSegment("INFO");
    const DataContainerSegment* boneSegment = container.GetSegment("BONES");
    const DataContainerSegment* frameSegment = container.GetSegment("FRAMES");
    // A missing segment fails without a report, unlike most of the later errors.
    if (infoSegment == nullptr || boneSegment == nullptr || frameSegment == nullptr)
    {
        return false;
    }

    SegmentReader info = ReaderOf(infoSegment);
    String key;
    info.ReadText(&key);
    if (!(key == "version"))
    {
        return false;
    }
    uint32_t version = 0;
    if (!info.ReadU32(&version))
    {
        Report("Animation '%s' info is corrupted. Not loading.", name);
        return false;
    }
    if (version != 1)
    {
        Report("Unexpected anim container version number (%d instead of expected %d) in '%s'.", (int)version,
               1, name);
        return false;
    }
    // INFO alternates labels and values. After the version, the labels are skipped without being
    // compared, so only their order counts.
    info.ReadText(nullptr);
    info.ReadText(&animationName);
    info.ReadText(nullptr);
    // The rate is a whole number here, whereas the XML reader also accepts fractions.
    uint32_t fps = 0;
    if (!info.ReadU32(&fps))
    {
        Report("Animation '%s' info is corrupted. Not loading.", name);
        return false;
    }
    framesPerSecond = (float)fps;
    info.ReadText(nullptr);
    info.ReadText(&skeletonName);

    // Every name takes at least one byte, so a count beyond the bytes left is a broken segment.
    SegmentReader boneReader = ReaderOf(boneSegment);
    uint32_t boneCountBits = 0;
    // Rejecting values that are negative as a signed number makes the conversion to int below
    // exact.
    if (!boneReader.ReadU32(&boneCountBits) || (int32_t)boneCountBits < 0 ||
        boneCountBits > boneReader.Left())
    {
        Report("Animation '%s' bone names are corrupted. Not loading.", name);
        return false;
    }
    const int boneCount = (int)boneCountBits;
    boneNames.SetCapacity(boneNames.count + boneCount);
    for (int i = 0; i < boneCount; ++i)
    {
        String boneName;
        boneReader.ReadText(&boneName);
        boneNames.Add(boneName);
    }

    SegmentReader frameReader = ReaderOf(frameSegment);
    frameReader.ReadText(&key);
    if (!(key == "compression_method"))
    {
        Report("Expecting string 'compression_method' in animation container '%s'.", name);
        return false;
    }
    String method;
    frameReader.ReadText(&method);
    bool compressed = false;
    if (method == "COMPRESSED_DELTA")
    {
        compressed = true;
    }
    else if (!(method == "UNCOMPRESSED"))
    {
        Report("Unexpected anim container compression_method in '%s'.", name);
        return false;
    }
    uint32_t frameCount = 0;
    // The smallest size of a frame: a 4-byte number, then per bone one flag byte or eight 4-byte
    // floats. For 20 bones that is 24 bytes compressed or 644 uncompressed. It is never 0, so the
    // division below is defined, and 64 bits keep the product from overflowing.
    const uint64_t frameBytes = 4 + (uint64_t)boneCount * (compressed ? 1 : 32);
    if (!frameReader.ReadU32(&frameCount))
    {
        Report("Animation '%s' frames are corrupted. Not loading.", name);
        return false;
    }
    // Room only for the frames the bytes left can hold; a count beyond them fails at the first short frame.
    const uint64_t fitting = frameReader.Left() / frameBytes;
    // With 6440 bytes left and 644 per frame, even a count in the billions reserves only 10
    // frames.
    frames.SetCapacity(frames.count + (int)(frameCount < fitting ? frameCount : fitting));
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        uint32_t number = 0;
        // Frame numbers must run 0, 1, 2 and so on, which catches a stream that has slipped out of
        // step.
        if (!frameReader.ReadU32(&number) || number != i)
        {
            Report("Animation '%s' frames are corrupted. Not loading.", name);
            return false;
        }
        frames.Add(AnimationFrame());
        Array<BoneKey>& keys = frames[frames.count - 1].keys;
        keys.SetCapacity(boneCount);
        BoneKey running; // each frame's deltas start from the identity
        bool broken = false;
        for (int k = 0; k < boneCount && !broken; ++k)
        {
            // The order of this table is the file's order, and the flag bits index it: bits 0 to 2
            // are position, 3 to 6 rotation, 7 scale. The pointers lead into running, so a field
            // that isn't read keeps the preceding bone's value.
            float* fields[8] = {&running.position[0], &running.position[1], &running.position[2],
                                &running.rotation[0], &running.rotation[1], &running.rotation[2],
                                &running.rotation[3], &running.scale};
            // Uncompressed data has no flag byte, so all bits stay set and all eight floats are
            // read. A compressed flag of 0x81 reads only position[0] and scale, 9 bytes with the
            // flag itself.
            uint8_t flags = 0xFF;
            if (compressed && !frameReader.ReadByte(&flags))
            {
                broken = true;
                break;
            }
            for (int bit = 0; bit < 8; ++bit)
            {
                if ((flags & (1u << bit)) != 0 && !frameReader.ReadFloat(fields[bit]))
                {
                    broken = true;
                    break;
                }
            }
            running.boneIndex = k;
            keys.Add(running);
        }
        if (broken)
        {
            // Removing the half-read frame means each frame from this reader holds exactly
            // boneCount keys.
            frames.RemoveLast();
            Report("Animation '%s' frames are corrupted. Not loading.", name);
            return false;
        }
    }
    // Any short frame has returned by now, so frameCount equals the number of frames added.
    duration = (float)frameCount / framesPerSecond;
    return true;
}

void SkeletonAnimation::BindToSkeleton(Skeleton* skeleton)
{
    // Nothing to bind leaves an earlier binding as it was.
    if (skeleton == nullptr || skeleton->bones.count == 0 || boneNames.count == 0)
    {
        return;
    }
    Array<int32_t> mapping;
    mapping.SetCapacity(boneNames.count);
    for (const String& boneName : boneNames)
    {
        // Names the skeleton lacks become -1, which sampling skips. Names "hip", "hand" against
        // bones "root", "hip" give the mapping 1, -1.
        mapping.Add(boneName.IsEmpty() ? -1 : skeleton->GetBoneIndexByName(boneName.CStr()));
    }
    for (AnimationFrame& frame : frames)
    {
        for (int k = 0; k < frame.keys.count; ++k)
        {
            // The lookup uses the key's position k and not its current index, so an animation can
            // be bound again to another skeleton.
            frame.keys[k].boneIndex = k < mapping.count ? mapping[k] : -1;
        }
    }
    boundSkeleton = skeleton;
}

bool SkeletonAnimation::IsBoundToSkeleton(const Skeleton* skeleton) const
{
    // Compares pointers only. If the same skeleton's bones are reordered, this still returns true
    // and BindToSkeleton has to be called again. Null is false even while nothing is bound.
    return skeleton != nullptr && skeleton == boundSkeleton;
}

int SkeletonAnimation::WrapModeFromString(const char* text)
{
    if (text != nullptr && strcmp(text, "LOOP") == 0)
    {
        return ANIMATION_WRAP_LOOP;
    }
    if (text != nullptr && strcmp(text, "PLAY_ONCE") == 0)
    {
        return ANIMATION_WRAP_PLAY_ONCE;
    }
    // Unknown or null text is reported and plays once, so the result is always a usable mode.
    Report("Unknown wrap mode '%s'.", text != nullptr ? text : "");
    return ANIMATION_WRAP_PLAY_ONCE;
}

const char* SkeletonAnimation::WrapModeToString(int wrapMode)
{
    return wrapMode == ANIMATION_WRAP_LOOP ? "LOOP" : "PLAY_ONCE";
}

// Outputs are written only when the result is true. Looping blends the last frame into the first;
// any other mode holds the last frame.
bool SkeletonAnimation::ChooseFrames(int wrapMode, float time, int* i0, int* i1, float* fraction) const
{
    const int n = frames.count;
    if (n == 0)
    {
        return false;
    }
    // Doubles and range checks keep odd rates and times (zero, negative, huge, not a number) away from
    // undefined conversions.
    const double f = framesPerSecond;
    const double t = time;
    const double ft = f * t;
    // An infinite product selects the last frame if positive and frame 0 if negative; not-a-number
    // also gives 0.
    const double whole = std::isfinite(ft) ? std::trunc(ft) : (ft > 0.0 ? (double)(n - 1) : 0.0);
    int first = 0;
    int second = 0;
    double u = 0.0;
    if (wrapMode == ANIMATION_WRAP_LOOP)
    {
        // fmod keeps the sign of its first argument, so with 10 frames a whole value of -1 stays
        // -1 and becomes 9 below.
        double wrapped = std::fmod(whole, (double)n);
        if (wrapped < 0.0)
        {
            wrapped += n;
        }
        first = (int)wrapped;
        if (first >= n)
        {
            first = 0;
        }
        second = (first + 1) % n;
        // u is the time inside the current pass. With 10 frames at 10 per second and t = 1.25,
        // whole is 12, first is 2, second is 3, u is 0.25 and the fraction is 10 * 0.25 - 2 = 0.5.
        u = std::fmod(t, (double)duration);
        if (u < 0.0)
        {
            u += duration;
        }
    }
    else
    {
        double clamped = whole < 0.0 ? 0.0 : (whole > n - 1 ? (double)(n - 1) : whole);
        first = (int)clamped;
        // On the last frame second equals first, so the fraction stays 0 and the pose is held.
        second = first + 1 < n ? first + 1 : n - 1;
        u = t < 0.0 ? 0.0 : (t < duration ? t : (double)duration);
    }
    float a = 0.0f;
    if (first != second)
    {
        // Rounding, or a duration that counts empty XML frames, could reach outside the two frames.
        double value = f * u - first;
        // The comparisons are arranged so that not-a-number ends up as 0.
        a = value > 0.0 ? (value < 1.0 ? (float)value : 1.0f) : 0.0f;
    }
    *i0 = first;
    *i1 = second;
    *fraction = a;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Sampling into poses: no allocation and no name lookups; unbound or locked bones are skipped.

void SkeletonPose::ApplyAnimation(const SkeletonAnimation* animation, int wrapMode, float time)
{
    // Set before any check, so the pose is marked even when no frame could be sampled.
    dirty = true;
    int i0 = 0;
    int i1 = 0;
    float a = 0.0f;
    if (animation == nullptr || !animation->ChooseFrames(wrapMode, time, &i0, &i1, &a))
    {
        return;
    }
    const Array<BoneKey>& keys0 = animation->frames[i0].keys;
    const Array<BoneKey>& keys1 = animation->frames[i1].keys;
    for (int k = 0; k < keys0.count; ++k)
    {
        const BoneKey& key = keys0[k];
        // Indices refer to the bound skeleton, so a pose with fewer bones must be guarded against
        // here. Skipped bones keep the values they had.
        if (key.boneIndex < 0 || key.boneIndex >= bones.count || bones[key.boneIndex].locked)
        {
            continue;
        }
        SkeletonPoseBone& bone = bones[key.boneIndex];
        // A shorter second frame (XML frames may differ in length) holds the first frame's key.
        if (i0 == i1 || k >= keys1.count)
        {
            CopyKey(bone, key);
        }
        else
        {
            const BoneKey& next = keys1[k];
            bone.SetInterpolated(key.position, key.rotation, key.scale, next.position, next.rotation,
                                 next.scale, a);
        }
    }
}

void SkeletonPose::BlendAnimation(const SkeletonAnimation* animation, int wrapMode, float time, float weight)
{
    if (animation == nullptr || animation->frames.count == 0)
    {
        return;
    }
    // Full weight replaces the pose outright, leaving no trace of its earlier values.
    if (weight >= 1.0f)
    {
        ApplyAnimation(animation, wrapMode, time);
        return;
    }
    // Written as a negation so that a weight that isn't a number also returns, before dirty is
    // set.
    if (!(weight > 0.0f))
    {
        return;
    }
    dirty = true;
    int i0 = 0;
    int i1 = 0;
    float a = 0.0f;
    if (!animation->ChooseFrames(wrapMode, time, &i0, &i1, &a))
    {
        return;
    }
    const Array<BoneKey>& keys0 = animation->frames[i0].keys;
    const Array<BoneKey>& keys1 = animation->frames[i1].keys;
    for (int k = 0; k < keys0.count; ++k)
    {
        const BoneKey& key = keys0[k];
        if (key.boneIndex < 0 || key.boneIndex >= bones.count || bones[key.boneIndex].locked)
        {
            continue;
        }
        SkeletonPoseBone& bone = bones[key.boneIndex];
        if (i0 == i1 || k >= keys1.count)
        {
            // With only one usable key there is nothing to mix between frames, so the key itself
            // is the blend target.
            bone.BlendToward(key.position, key.rotation, key.scale, weight);
        }
        else
        {
            // Two separate mixes: first between the frames by a, then from the current pose toward
            // that sample by weight. The sample is a temporary because the pose bone still holds
            // the value to blend from.
            BoneKey sample = BoneKey::Interpolate(key, keys1[k], a);
            bone.BlendToward(sample.position, sample.rotation, sample.scale, weight);
        }
    }
}
