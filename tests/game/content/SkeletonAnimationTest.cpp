// Skeleton animations: both container encodings and the XML form, rejected files, binding and sampling.
#include <cmath>
#include <memory>

#include "SkeletonTestSupport.h"
#include "cv/Core.h"

using namespace skeletontest;

namespace
{
// Most tests here go through a file on disk, so they cover the whole path from bytes to keys; the
// sampling tests build their animations in memory instead.
class AnimationTest : public SkeletonFixture
{
  protected:
    // The extension in the name picks the reader: ".anim" is read as a container and ".xml" as the
    // XML form. The caller owns the result. A load that fails still hands back an animation
    // holding defaults, so tests judge success by the reports and the contents, not by null.
    std::unique_ptr<SkeletonAnimation> Load(const std::string& name, const std::string& bytes)
    {
        return std::unique_ptr<SkeletonAnimation>(
            SkeletonAnimation::LoadFromFile(WriteUserFile(name, bytes).c_str()));
    }
};

// The order is position, then rotation with w first, then scale. KeyValues must list the
// components in the same order, or the comparisons would pair up different ones.
std::vector<float> Key(float px, float py, float pz, float qw, float qx, float qy, float qz, float s)
{
    return {px, py, pz, qw, qx, qy, qz, s};
}

// Flattening lets one EXPECT_EQ compare a whole key bit for bit in value, without tolerance. The
// bone index is left out, so tests that care about it check it separately.
std::vector<float> KeyValues(const BoneKey& key)
{
    return {key.position[0], key.position[1], key.position[2], key.rotation[0],
            key.rotation[1], key.rotation[2], key.rotation[3], key.scale};
}

// Four frames of three bones with repeated and changing components.
KeyFrames WalkFrames()
{
    KeyFrames frames;
    for (int i = 0; i < 4; ++i)
    {
        float f = (float)i;
        // Root never moves, and spine differs from hip only in scale, so a delta encoder has much
        // to leave out. In frame 2, hip is (2, 0.5, -2), rotation (0.7, 0.2, 0, 0.7), scale 1, and
        // spine repeats it with scale 1.5. The rotations are not of unit length, so exact
        // read-back also proves that loading does not normalize them.
        frames.push_back({Key(0, 0, 0, 1, 0, 0, 0, 1), Key(f, 0.5f, -f, 0.7f, 0.1f * f, 0, 0.7f, 1),
                          Key(f, 0.5f, -f, 0.7f, 0.1f * f, 0, 0.7f, 1.5f)});
    }
    return frames;
}

// The flag changes the FRAMES segment only. Both variants describe the same animation, which lets
// one set of expectations serve for the two encodings.
std::string WalkContainer(bool compressed)
{
    return ContainerBytes({{"INFO", InfoSegment(24)},
                           {"BONES", BonesSegment({"root", "hip", "spine"})},
                           {"FRAMES", FramesSegment(WalkFrames(), compressed)}});
}

// n frames whose bone 0 moves along x by one unit per frame; bound to the bones by position.
std::unique_ptr<SkeletonAnimation> Ramp(int n, float fps)
{
    std::unique_ptr<SkeletonAnimation> animation(new SkeletonAnimation("ramp"));
    animation->framesPerSecond = fps;
    // Keeps the duration in step with the frame count: 30 frames at 30 per second last 1 second,
    // and 2 frames at 10 per second last 0.2. Tests that want a mismatch overwrite the fields
    // afterwards.
    animation->duration = n / fps;
    animation->boneNames.Add(String("root"));
    for (int i = 0; i < n; ++i)
    {
        AnimationFrame frame;
        BoneKey key;
        // The other components keep the defaults of BoneKey, so sampling a ramp gives an x that
        // directly tells which frames were mixed and by how much.
        key.position[0] = (float)i;
        frame.keys.Add(key);
        animation->frames.Add(frame);
    }
    return animation;
}
} // namespace

TEST_F(AnimationTest, ContainerEncodingsReadBackTheSameKeys)
{
    // Both rounds write the same file name, so the second one also replaces the file of the first.
    for (bool compressed : {false, true})
    {
        std::unique_ptr<SkeletonAnimation> animation = Load("walk.anim", WalkContainer(compressed));
        EXPECT_TRUE(reports.empty()) << AllReports();
        EXPECT_STREQ(animation->fileName.CStr(), "user://walk.anim");
        EXPECT_STREQ(animation->animationName.CStr(), "walk");
        EXPECT_STREQ(animation->skeletonName.CStr(), "biped");
        EXPECT_EQ(animation->framesPerSecond, 24.0f);
        // Four frames at 24 per second last about 0.167 seconds: the duration counts frames, not
        // the three gaps between them.
        EXPECT_FLOAT_EQ(animation->duration, 4.0f / 24.0f);
        ASSERT_EQ(animation->boneNames.count, 3);
        EXPECT_STREQ(animation->boneNames[2].CStr(), "spine");
        ASSERT_EQ(animation->GetNumberOfFrames(), 4);
        KeyFrames expected = WalkFrames();
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(animation->frames[i].keys.count, 3);
            for (int k = 0; k < 3; ++k)
            {
                // Before any binding, a key's bone index is its position within the frame.
                EXPECT_EQ(animation->frames[i].keys[k].boneIndex, k);
                EXPECT_EQ(KeyValues(animation->frames[i].keys[k]), expected[i][k])
                    << (compressed ? "delta" : "plain") << " frame " << i << " key " << k;
            }
        }
        // A load prints exactly one line. The time it took varies, so only the start of the line
        // is compared: rfind with position 0 can match nowhere but at the beginning.
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].rfind("Loading animation 'user://walk.anim' took ", 0), 0u) << prints[0];
        // Without this the second round would find two lines and fail the size check.
        prints.clear();
    }
    // Deltas store only the components that change within a frame.
    EXPECT_LT(FramesSegment(WalkFrames(), true).size(), FramesSegment(WalkFrames(), false).size() * 2 / 3);
}

// Covers the smallest possible delta frame, where no component is stored and each value has to
// come from the starting key.
TEST_F(AnimationTest, DeltaFrameOfEmptyFlagsIsTheBindPose)
{
    std::string frames;
    PutText(frames, "compression_method");
    PutText(frames, "COMPRESSED_DELTA");
    // The frame count, followed by the number of the only frame, 0.
    PutU32(frames, 1);
    PutU32(frames, 0);
    // One flag byte for each of the three bones. With no bit set, no component values follow, so
    // the segment ends here.
    frames += std::string(3, '\0');
    std::unique_ptr<SkeletonAnimation> animation =
        Load("still.anim",
             ContainerBytes(
                 {{"INFO", InfoSegment(30)}, {"BONES", BonesSegment({"a", "b", "c"})}, {"FRAMES", frames}}));
    ASSERT_EQ(animation->GetNumberOfFrames(), 1);
    for (const BoneKey& key : animation->frames[0].keys)
    {
        // Position 0, rotation w 1 and scale 1: the first key of a delta frame starts from these
        // values, and later keys repeat the one before them.
        EXPECT_EQ(KeyValues(key), Key(0, 0, 0, 1, 0, 0, 0, 1));
    }
}

// Feeds the container reader one broken file after another and checks three things for each: the
// refusal, the exact reports and how many frames were read before the fault.
TEST_F(AnimationTest, BrokenContainersAreRejected)
{
    const std::string info = InfoSegment(30);
    const std::string bones = BonesSegment({"root", "hip", "spine"});
    const std::string frames = FramesSegment(WalkFrames(), false);
    const std::string deltaFrames = FramesSegment(WalkFrames(), true);

    std::string outOfSequence = frames;
    // Frame 2's number: past the header texts, the count and two frames of 4 + 3 x 32 bytes.
    size_t header = strlen("compression_method") + 1 + strlen("UNCOMPRESSED") + 1 + 4;
    // The header takes 19 + 13 + 4 = 36 bytes, so this hits byte 236, inside the number of frame
    // 2. Any value that makes the number differ from 2 will do. Frames 0 and 1 come before it,
    // hence the two frames kept.
    outOfSequence[header + 2 * 100] = 7;

    // Announces the largest 32-bit count with no frame bytes behind it. The reader has to notice
    // the missing data instead of relying on the count.
    std::string hugeFrames;
    PutText(hugeFrames, "compression_method");
    PutText(hugeFrames, "COMPRESSED_DELTA");
    PutU32(hugeFrames, 0xFFFFFFFFu);
    std::string hugeBones;
    // The largest positive 32-bit integer. It passes a test for negative counts, so only a
    // comparison with the bytes present can refuse it.
    PutU32(hugeBones, 0x7FFFFFFFu);
    std::string negativeBones;
    // The same bits read as a signed 32-bit integer are -1.
    PutU32(negativeBones, 0xFFFFFFFFu);
    std::string wrongKey;
    PutText(wrongKey, "compression");
    PutText(wrongKey, "UNCOMPRESSED");
    std::string wrongMethod;
    PutText(wrongMethod, "compression_method");
    PutText(wrongMethod, "ZIP");
    // The number is 1, which is the accepted version, so only the text in front of it can be what
    // fails the load.
    std::string noVersion;
    PutText(noVersion, "Version");
    PutU32(noVersion, 1);

    struct Case
    {
        const char* what;
        std::vector<SegmentBytes> segments;
        // The complete list of reports in order. An empty list means that the file is refused
        // without a word.
        std::vector<std::string> expected;
        // Frames read before the fault stay in the animation. Cutting one byte off the fourth
        // frame, for example, leaves three.
        int framesKept;
    };
    const std::string corrupted = "Animation 'user://bad.anim' frames are corrupted. Not loading.";
    // Each case changes or drops a single segment and keeps the others valid, so the refusal can
    // be traced to that segment.
    std::vector<Case> cases = {
        {"INFO without version text", {{"INFO", noVersion}, {"BONES", bones}, {"FRAMES", frames}}, {}, 0},
        {"empty INFO", {{"INFO", ""}, {"BONES", bones}, {"FRAMES", frames}}, {}, 0},
        {"version 2",
         {{"INFO", InfoSegment(30, "walk", 2)}, {"BONES", bones}, {"FRAMES", frames}},
         {"Unexpected anim container version number (2 instead of expected 1) in 'user://bad.anim'."},
         0},
        {"version cut off",
         {{"INFO", info.substr(0, 10)}, {"BONES", bones}, {"FRAMES", frames}},
         {"Animation 'user://bad.anim' info is corrupted. Not loading."},
         0},
        {"no FRAMES segment", {{"INFO", info}, {"BONES", bones}}, {}, 0},
        {"no BONES segment", {{"INFO", info}, {"FRAMES", frames}}, {}, 0},
        {"more bone names than bytes",
         {{"INFO", info}, {"BONES", hugeBones}, {"FRAMES", frames}},
         {"Animation 'user://bad.anim' bone names are corrupted. Not loading."},
         0},
        {"negative bone count",
         {{"INFO", info}, {"BONES", negativeBones}, {"FRAMES", frames}},
         {"Animation 'user://bad.anim' bone names are corrupted. Not loading."},
         0},
        {"no compression key",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", wrongKey}},
         {"Expecting string 'compression_method' in animation container 'user://bad.anim'."},
         0},
        {"unknown method",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", wrongMethod}},
         {"Unexpected anim container compression_method in 'user://bad.anim'."},
         0},
        {"frame out of sequence",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", outOfSequence}},
         {corrupted},
         2},
        {"last frame cut short",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", frames.substr(0, frames.size() - 1)}},
         {corrupted},
         3},
        {"last delta frame cut short",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", deltaFrames.substr(0, deltaFrames.size() - 1)}},
         {corrupted},
         3},
        {"more frames than bytes",
         {{"INFO", info}, {"BONES", bones}, {"FRAMES", hugeFrames}},
         {corrupted},
         0},
    };
    for (const Case& c : cases)
    {
        // The reports are compared as a whole list, so those of the previous case must be gone.
        reports.clear();
        std::string path = WriteUserFile("bad.anim", ContainerBytes(c.segments));
        // Calls the container reader on an animation of its own because LoadFromFile returns the
        // animation and would hide the true or false result.
        SkeletonAnimation animation(path.c_str());
        EXPECT_FALSE(animation.LoadFromContainer(path.c_str())) << c.what;
        EXPECT_EQ(reports, c.expected) << c.what;
        EXPECT_EQ(animation.GetNumberOfFrames(), c.framesKept) << c.what;
        // The duration is only set by a file read to its end.
        EXPECT_EQ(animation.duration, 1.0f) << c.what;
    }
}

TEST_F(AnimationTest, MissingFilesAndUnknownFormatsAreReported)
{
    // A missing file still yields an animation, just one without frames, so callers get no null to
    // test for.
    std::unique_ptr<SkeletonAnimation> missing(SkeletonAnimation::LoadFromFile("user://nothing.anim"));
    EXPECT_EQ(missing->GetNumberOfFrames(), 0);
    std::unique_ptr<SkeletonAnimation> unknown(SkeletonAnimation::LoadFromFile("user://walk.bvh"));
    // The only dot is in the directory name. It must not be taken for the start of an extension.
    std::unique_ptr<SkeletonAnimation> none(SkeletonAnimation::LoadFromFile("user://some.dir/walk"));
    // Extensions are matched by case: ".XML" is not ".xml".
    std::unique_ptr<SkeletonAnimation> upper(SkeletonAnimation::LoadFromFile("user://walk.XML"));
    EXPECT_EQ(reports, (std::vector<std::string>{"Animation file 'user://nothing.anim' not found.",
                                                 "Unknown animation format in file 'user://walk.bvh'.",
                                                 "Unknown animation format in file 'user://some.dir/walk'.",
                                                 "Unknown animation format in file 'user://walk.XML'."}));
    // An animation of unknown format keeps the defaults of 30 frames per second and 1 second,
    // along with the path it was asked for.
    EXPECT_EQ(unknown->framesPerSecond, 30.0f);
    EXPECT_EQ(unknown->duration, 1.0f);
    EXPECT_STREQ(unknown->fileName.CStr(), "user://walk.bvh");
}

// Checks how the XML form fills gaps: a value absent from a node is taken from the node before it
// in the same frame, and the first node starts from the identity key.
TEST_F(AnimationTest, XMLFormRepeatsMissingValuesWithinAFrame)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<root>\n"
                      "<array id=\"INFO\">\n"
                      " <node id=\"animation_name\" value=\"wave\" />\n"
                      " <node id=\"frames_per_second\" value=\"12.5\" />\n"
                      " <node id=\"skeleton\" value=\"biped\" />\n"
                      "</array>\n"
                      "<array id=\"BONES\"><node id=\"root\" /><node id=\"arm\" /></array>\n"
                      "<array id=\"FRAME_0\">\n"
                      " <node px=\"1\" qw=\"0.5\" s=\"2\" />\n"
                      " <node py=\"3\" />\n"
                      " <node id=\"third\" />\n"
                      "</array>\n"
                      "<array id=\"FRAME_1\"></array>\n"
                      "<array id=\"FRAMES_NOTE\"><node px=\"9\" /></array>\n"
                      "<array id=\"FRAME_2\"><node pz=\"-1\" /></array>\n"
                      "</root>\n";
    std::unique_ptr<SkeletonAnimation> animation = Load("wave.xml", xml);
    EXPECT_TRUE(reports.empty()) << AllReports();
    EXPECT_STREQ(animation->animationName.CStr(), "wave");
    EXPECT_STREQ(animation->skeletonName.CStr(), "biped");
    EXPECT_EQ(animation->framesPerSecond, 12.5f);
    // Three FRAME_ arrays count toward the duration; the empty one adds no frame.
    EXPECT_FLOAT_EQ(animation->duration, 3 / 12.5f);
    ASSERT_EQ(animation->GetNumberOfFrames(), 2);
    // The frame has three keys although BONES names only two bones; the surplus key is loaded all
    // the same.
    ASSERT_EQ(animation->frames[0].keys.count, 3);
    EXPECT_EQ(KeyValues(animation->frames[0].keys[0]), Key(1, 0, 0, 0.5f, 0, 0, 0, 2));
    // This node gives only py. Its x of 1, qw of 0.5 and scale of 2 come from the node before it.
    EXPECT_EQ(KeyValues(animation->frames[0].keys[1]), Key(1, 3, 0, 0.5f, 0, 0, 0, 2));
    EXPECT_EQ(KeyValues(animation->frames[0].keys[2]), Key(1, 3, 0, 0.5f, 0, 0, 0, 2));
    EXPECT_EQ(animation->frames[0].keys[2].boneIndex, 2);
    // Values do not carry over between frames: x is back at 0 and the scale at 1, although frame 0
    // ended with 1 and 2.
    EXPECT_EQ(KeyValues(animation->frames[1].keys[0]),
              Key(0, 0, -1, 1, 0, 0, 0, 1)); // FRAMES_NOTE is no frame

    // A frame may hold more keys than there are bone names: those bind to no bone.
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("biped", BipedNodes()));
    animation->BindToSkeleton(skeleton.get());
    EXPECT_EQ(animation->frames[0].keys[0].boneIndex, 0);
    // The index is now the bone's place in the skeleton: "arm" is second in the animation but has
    // index 3 in the biped.
    EXPECT_EQ(animation->frames[0].keys[1].boneIndex, 3);
    EXPECT_EQ(animation->frames[0].keys[2].boneIndex, -1);
}

// Each file lacks one of the two required arrays and yields one report naming it.
TEST_F(AnimationTest, XMLFormNeedsInfoAndBones)
{
    std::unique_ptr<SkeletonAnimation> noInfo =
        Load("a.xml", "<?xml version=\"1.0\"?>\n<root>\n<array id=\"BONES\">\n</array>\n</root>\n");
    std::unique_ptr<SkeletonAnimation> noBones =
        Load("b.xml", "<?xml version=\"1.0\"?>\n<root>\n<array id=\"INFO\">\n</array>\n</root>\n");
    EXPECT_EQ(reports,
              (std::vector<std::string>{"SkeletonAnimation::LoadFromDatabase array INFO not found.",
                                        "SkeletonAnimation::LoadFromDatabase array BONES not found."}));
    EXPECT_EQ(noBones->framesPerSecond, 30.0f); // missing frames_per_second
}

TEST_F(AnimationTest, WrapModesByName)
{
    EXPECT_EQ(SkeletonAnimation::WrapModeFromString("LOOP"), ANIMATION_WRAP_LOOP);
    EXPECT_EQ(SkeletonAnimation::WrapModeFromString("PLAY_ONCE"), ANIMATION_WRAP_PLAY_ONCE);
    // Has to come before the bad names below, which add reports.
    EXPECT_TRUE(reports.empty());
    // Names are matched by case. An unknown name is reported and falls back to playing once, and
    // so does null, which is reported as an empty name.
    EXPECT_EQ(SkeletonAnimation::WrapModeFromString("loop"), ANIMATION_WRAP_PLAY_ONCE);
    EXPECT_EQ(SkeletonAnimation::WrapModeFromString(nullptr), ANIMATION_WRAP_PLAY_ONCE);
    EXPECT_EQ(reports, (std::vector<std::string>{"Unknown wrap mode 'loop'.", "Unknown wrap mode ''."}));
    EXPECT_STREQ(SkeletonAnimation::WrapModeToString(0), "LOOP");
    EXPECT_STREQ(SkeletonAnimation::WrapModeToString(1), "PLAY_ONCE");
    // Numbers outside the known modes also map to PLAY_ONCE, here without a check for a report.
    EXPECT_STREQ(SkeletonAnimation::WrapModeToString(7), "PLAY_ONCE");
}

TEST_F(AnimationTest, SamplingAtAndBetweenFrames)
{
    // 30 frames at 30 per second: one second long, bone 0 at x = frame number.
    std::unique_ptr<SkeletonAnimation> animation = Ramp(30, 30);
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("one", BoneNode("root", "", 0, 0, 0, 0)));
    animation->BindToSkeleton(skeleton.get());
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    struct Case
    {
        int wrap;
        float time;
        float x;
        // True where the time falls on a frame or a frame is held. The stored value must then come
        // out unchanged, without any rounding from mixing.
        bool exact;
    };
    // Time times rate gives the place in the ramp. 0.51 s is 15.3, so frames 15 and 16 are mixed
    // by 0.3. Looping takes 1.51 s back to 0.51. At 0.99 s the place is 29.7, and the loop mixes
    // 29 with 0 by 0.7, which gives 29 x 0.3 = 8.7. Playing once clamps instead: before the start
    // gives frame 0, past the last frame gives 29.
    const Case cases[] = {
        {ANIMATION_WRAP_LOOP, 0.5f, 15, true},       {ANIMATION_WRAP_LOOP, 0.51f, 15.3f, false},
        {ANIMATION_WRAP_LOOP, 1.0f, 0, true},        {ANIMATION_WRAP_LOOP, 1.51f, 15.3f, false},
        {ANIMATION_WRAP_LOOP, 0.99f, 8.7f, false}, // between the last frame and frame 0
        {ANIMATION_WRAP_PLAY_ONCE, 0.5f, 15, true},  {ANIMATION_WRAP_PLAY_ONCE, 0.51f, 15.3f, false},
        {ANIMATION_WRAP_PLAY_ONCE, 0.98f, 29, true}, // the last frame is held, never mixed with frame 0
        {ANIMATION_WRAP_PLAY_ONCE, 1.0f, 29, true},  {ANIMATION_WRAP_PLAY_ONCE, 7.0f, 29, true},
        {ANIMATION_WRAP_PLAY_ONCE, -2.0f, 0, true},
    };
    for (const Case& c : cases)
    {
        // A value no ramp contains, so a bone that was not written cannot pass. Clearing the dirty
        // flag likewise proves that this very call sets it.
        pose->bones[0].position[0] = -100;
        pose->dirty = false;
        pose->ApplyAnimation(animation.get(), c.wrap, c.time);
        EXPECT_TRUE(pose->dirty);
        if (c.exact)
        {
            EXPECT_EQ(pose->bones[0].position[0], c.x) << c.wrap << " at " << c.time;
        }
        else
        {
            // Taking whole loops off the time and multiplying by the rate both round, so mixed
            // values need a tolerance.
            EXPECT_NEAR(pose->bones[0].position[0], c.x, 1e-3f) << c.wrap << " at " << c.time;
        }
    }

    int i0 = -1;
    int i1 = -1;
    float a = -1;
    // Asks for the frame choice itself, which the pose only shows as a mixed result. The outputs
    // start at -1 so that untouched ones are noticed.
    ASSERT_TRUE(animation->ChooseFrames(ANIMATION_WRAP_LOOP, 1.51f, &i0, &i1, &a));
    EXPECT_EQ(i0, 15);
    EXPECT_EQ(i1, 16);
    EXPECT_NEAR(a, 0.3f, 1e-4f);
}

// With one frame there is no second one to mix with, so neither the time nor the wrap mode may
// have any effect.
TEST_F(AnimationTest, OneFrameIsCopiedOutrightUnderEitherMode)
{
    std::unique_ptr<SkeletonAnimation> animation = Ramp(1, 30);
    // 0.6 and 0.8 make a unit rotation. Exact equality below holds only if the key is copied,
    // since interpolating it with itself might round.
    animation->frames[0].keys[0].rotation[0] = 0.6f;
    animation->frames[0].keys[0].rotation[3] = 0.8f;
    animation->frames[0].keys[0].scale = 3;
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("one", BoneNode("root", "", 0, 0, 0, 0)));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    for (int wrap : {0, 1})
    {
        for (float t : {0.0f, 0.4f, 13.0f})
        {
            // Resets the bone for each time, or values left by the previous pass would satisfy the
            // checks.
            pose->bones[0] = SkeletonPoseBone();
            pose->ApplyAnimation(animation.get(), wrap, t);
            EXPECT_EQ(pose->bones[0].rotation[0], 0.6f);
            EXPECT_EQ(pose->bones[0].rotation[3], 0.8f);
            EXPECT_EQ(pose->bones[0].scale, 3.0f);
        }
    }
}

TEST_F(AnimationTest, SlerpTakesTheShorterArc)
{
    BoneKey a;
    BoneKey b;
    // A quarter turn has a half angle of 45 degrees, whose cosine and sine are both sqrt(0.5).
    const float half = sqrtf(0.5f);
    b.rotation[0] = half; // a quarter turn about z
    b.rotation[3] = half;
    b.position[0] = 4;
    b.scale = 3;
    BoneKey middle = BoneKey::Interpolate(a, b, 0.5f);
    // Half of the quarter turn is 45 degrees, stored as the cosine and sine of 22.5 degrees: about
    // 0.924 and 0.383. Position and scale are mixed linearly: 0 to 4 and 1 to 3 both give 2.
    EXPECT_NEAR(middle.rotation[0], cosf((float)M_PI / 8), 1e-6f);
    EXPECT_NEAR(middle.rotation[3], sinf((float)M_PI / 8), 1e-6f);
    EXPECT_FLOAT_EQ(middle.position[0], 2);
    EXPECT_FLOAT_EQ(middle.scale, 2);

    // The same turn stored negated ends up at the same place.
    BoneKey negated = b;
    // A quaternion and its negation stand for the same rotation. Without a sign flip the path
    // would run the long way round and its middle would be about (0.383, -0.924) in w and z.
    for (float& q : negated.rotation)
    {
        q = -q;
    }
    BoneKey viaNegated = BoneKey::Interpolate(a, negated, 0.5f);
    EXPECT_NEAR(viaNegated.rotation[0], middle.rotation[0], 1e-6f);
    EXPECT_NEAR(viaNegated.rotation[3], middle.rotation[3], 1e-6f);

    // A rotation and its own negation: the first for every fraction.
    BoneKey c;
    c.rotation[0] = 0.6f;
    c.rotation[2] = 0.8f;
    BoneKey minusC = c;
    for (float& q : minusC.rotation)
    {
        q = -q;
    }
    // Once the sign is flipped the two are equal and the angle between them is 0. The usual slerp
    // formula divides by the sine of that angle, so this case needs another path to avoid NaN.
    for (float s : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        BoneKey r = BoneKey::Interpolate(c, minusC, s);
        EXPECT_NEAR(r.rotation[0], 0.6f, 1e-6f) << s;
        EXPECT_NEAR(r.rotation[2], 0.8f, 1e-6f) << s;
    }
}

// Follows one animation through binding to a skeleton that lacks a bone, sampling, locking,
// binding to another skeleton and attempts to bind to nothing.
TEST_F(AnimationTest, BindingSkipsMissingBonesAndLockedBones)
{
    std::unique_ptr<SkeletonAnimation> animation = Load("walk.anim", WalkContainer(false));
    // The skeleton lacks "hip": its keys are skipped and its bone keeps its values.
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("partial", BoneNode("spine", "", 0, 0, 0, 0) +
                                                                   BoneNode("root", "spine", 0, 0, 0, 0) +
                                                                   BoneNode("extra", "spine", 0, 0, 0, 0)));
    EXPECT_FALSE(animation->IsBoundToSkeleton(skeleton.get()));
    animation->BindToSkeleton(skeleton.get());
    EXPECT_TRUE(animation->IsBoundToSkeleton(skeleton.get()));
    EXPECT_FALSE(animation->IsBoundToSkeleton(nullptr));
    // The skeleton lists spine, root, extra while the animation lists root, hip, spine, so the
    // keys map to 1, -1 and 0. Matching goes by name, not by order.
    EXPECT_EQ(animation->frames[3].keys[0].boneIndex, 1);
    EXPECT_EQ(animation->frames[3].keys[1].boneIndex, -1);
    EXPECT_EQ(animation->frames[3].keys[2].boneIndex, 0);

    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    // No key drives "extra", so this value has to survive the sampling.
    pose->bones[2].position[0] = 42;
    // Ten seconds is far past the end of four frames at 24 per second, so playing once holds frame
    // 3.
    pose->ApplyAnimation(animation.get(), ANIMATION_WRAP_PLAY_ONCE, 10);
    EXPECT_EQ(pose->bones[0].position[0], 3.0f); // spine from frame 3
    EXPECT_EQ(pose->bones[0].scale, 1.5f);
    EXPECT_EQ(pose->bones[1].position[0], 0.0f); // root
    EXPECT_EQ(pose->bones[2].position[0], 42.0f);

    // A locked bone is left alone by sampling and blending alike.
    pose->bones[0].locked = true;
    pose->bones[0].position[0] = -5;
    // 0.06 s at 24 per second is place 1.44, so an unlocked spine would move to x = 1.44 here.
    pose->ApplyAnimation(animation.get(), ANIMATION_WRAP_LOOP, 0.06f);
    pose->BlendAnimation(animation.get(), ANIMATION_WRAP_LOOP, 0.06f, 0.5f);
    EXPECT_EQ(pose->bones[0].position[0], -5.0f);

    // Binding to another skeleton maps the keys afresh by position.
    std::unique_ptr<Skeleton> biped(LoadSkeleton("biped", BipedNodes()));
    animation->BindToSkeleton(biped.get());
    EXPECT_FALSE(animation->IsBoundToSkeleton(skeleton.get()));
    EXPECT_EQ(animation->frames[3].keys[0].boneIndex, 0);
    // This key had index -1 under the previous skeleton. It can be found again only because
    // binding starts from the key's position and bone name, not from the old index.
    EXPECT_EQ(animation->frames[3].keys[1].boneIndex, 1);
    EXPECT_EQ(animation->frames[3].keys[2].boneIndex, 2);

    // Nothing to bind with: the old binding stays.
    animation->BindToSkeleton(nullptr);
    // A skeleton without bones counts as nothing to bind with, just like null.
    Skeleton empty("empty");
    animation->BindToSkeleton(&empty);
    EXPECT_TRUE(animation->IsBoundToSkeleton(biped.get()));
}

TEST_F(AnimationTest, BlendingMovesTowardTheSampleByTheWeight)
{
    std::unique_ptr<SkeletonAnimation> animation = Ramp(30, 30);
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("one", BoneNode("root", "", 0, 0, 0, 0)));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    struct Case
    {
        float weight;
        float startX;
        float time;
        float x;
        bool dirty;
    };
    // The result is start + (sample - start) x weight: 4 + 0.25 x (15.3 - 4) = 6.825. A weight
    // above 1 counts as 1, since 3 would otherwise overshoot to 37. Zero, negative and NaN weights
    // leave both the bone and the dirty flag alone.
    const Case cases[] = {
        {0.5f, 0, 0.5f, 7.5f, true},                                // halfway to frame 15
        {0.25f, 4, 0.51f, 6.825f, true},                            // a quarter of the way from 4 to 15.3
        {1.0f, 4, 0.51f, 15.3f, true},                              // a full weight applies
        {3.0f, 4, 0.5f, 15, true},       {0.0f, 4, 0.5f, 4, false}, // no weight changes nothing
        {-1.0f, 4, 0.5f, 4, false},      {NAN, 4, 0.5f, 4, false},
    };
    for (const Case& c : cases)
    {
        pose->bones[0].position[0] = c.startX;
        // Cleared for each case, because the cases without weight expect it to stay false.
        pose->dirty = false;
        pose->BlendAnimation(animation.get(), ANIMATION_WRAP_LOOP, c.time, c.weight);
        EXPECT_NEAR(pose->bones[0].position[0], c.x, 1e-4f) << c.weight;
        EXPECT_EQ(pose->dirty, c.dirty) << c.weight;
    }

    // Blending toward a turn by half goes half the arc.
    animation->frames[15].keys[0].rotation[0] = sqrtf(0.5f);
    animation->frames[15].keys[0].rotation[3] = sqrtf(0.5f);
    pose->bones[0] = SkeletonPoseBone();
    pose->BlendAnimation(animation.get(), ANIMATION_WRAP_PLAY_ONCE, 0.5f, 0.5f);
    EXPECT_NEAR(pose->bones[0].rotation[0], cosf((float)M_PI / 8), 1e-6f);
    EXPECT_NEAR(pose->bones[0].rotation[3], sinf((float)M_PI / 8), 1e-6f);
}

// With no frames there is nothing to sample. Blending then returns without touching the pose,
// while applying still sets the dirty flag and keeps the bone values.
TEST_F(AnimationTest, EmptyAnimationsChangeNothingButMarkThePose)
{
    SkeletonAnimation animation("none");
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("one", BoneNode("root", "", 0, 0, 0, 0)));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    pose->bones[0].position[0] = 2;
    pose->dirty = false;
    pose->BlendAnimation(&animation, ANIMATION_WRAP_LOOP, 0.2f, 0.5f);
    EXPECT_FALSE(pose->dirty);
    pose->ApplyAnimation(&animation, ANIMATION_WRAP_LOOP, 0.2f);
    EXPECT_TRUE(pose->dirty);
    EXPECT_EQ(pose->bones[0].position[0], 2.0f);
}

TEST_F(AnimationTest, ShorterNextFrameHoldsTheKey)
{
    // XML frames may differ in length: a key the next frame lacks is taken from the current frame alone.
    std::unique_ptr<SkeletonAnimation> animation = Ramp(2, 10);
    BoneKey second;
    // The index is set by hand and the test does not bind: the ramp names one bone only, so
    // binding would give this second key the index -1.
    second.boneIndex = 1;
    second.position[1] = 8;
    // Only frame 0 gets the second key; frame 1 keeps a single one.
    animation->frames[0].keys.Add(second);
    std::unique_ptr<Skeleton> skeleton(
        LoadSkeleton("two", BoneNode("root", "", 0, 0, 0, 0) + BoneNode("arm", "root", 0, 0, 0, 0)));
    std::unique_ptr<SkeletonPose> pose(SkeletonPose::Create(skeleton.get()));
    // 0.05 s at 10 per second is halfway between the frames. The first bone is mixed to 0.5, while
    // the second has no partner in frame 1 and must stay at exactly 8.
    pose->ApplyAnimation(animation.get(), ANIMATION_WRAP_LOOP, 0.05f);
    EXPECT_NEAR(pose->bones[0].position[0], 0.5f, 1e-5f);
    EXPECT_EQ(pose->bones[1].position[1], 8.0f);
    pose->bones[1].position[1] = 0;
    pose->BlendAnimation(animation.get(), ANIMATION_WRAP_LOOP, 0.05f, 0.5f);
    // The held key still takes part in blending: half the way from 0 to 8.
    EXPECT_EQ(pose->bones[1].position[1], 4.0f);
}

TEST_F(AnimationTest, OddRatesAndTimesStayInsideTheFrames)
{
    // Rates and times from files or callers that make no sense must still pick real frames.
    struct Case
    {
        float fps;
        float duration;
        float time;
    };
    // A rate of 0 gives an infinite duration, and 1e30 s times the rate is far beyond what an int
    // can hold, so the place must be limited before it becomes an index. In the last case 0.4 s
    // asks for frame 12 of three, although the duration allows it.
    const Case cases[] =
        {
            {0, INFINITY, 0.5f}, {-30, -0.1f, 0.5f}, {NAN, NAN, 1},      {30, 0.1f, 1e30f},
            {30, 0.1f, -1e30f},  {30, 0.1f, NAN},    {1e30f, 3e-30f, 1}, {30, 0.1f, -0.04f},
            {30, 1.0f, 0.4f}, // a duration that counts empty XML frames beyond the three real ones
        };
    for (const Case& c : cases)
    {
        // The ramp is built with a sensible rate and the odd values are put in afterwards, so its
        // own division plays no part.
        std::unique_ptr<SkeletonAnimation> animation = Ramp(3, 30);
        animation->framesPerSecond = c.fps;
        animation->duration = c.duration;
        for (int wrap : {0, 1})
        {
            int i0 = -1;
            int i1 = -1;
            float a = -1;
            ASSERT_TRUE(animation->ChooseFrames(wrap, c.time, &i0, &i1, &a));
            EXPECT_TRUE(i0 >= 0 && i0 < 3 && i1 >= 0 && i1 < 3) << c.fps << " " << c.time;
            // Both comparisons are false for NaN, so a NaN fraction fails here as well.
            EXPECT_TRUE(a >= 0 && a <= 1) << c.fps << " " << c.time << " " << a;
        }
    }
}

// Loads an animation and a skeleton's bone groups with developer mode off and then on, and counts
// the databases the manager still holds.
TEST_F(AnimationTest, DeveloperModeReadsEditedFilesAfresh)
{
    // The current program is global. It must be put back at the end, or it would go on pointing at
    // the local descriptor. The checks in between use EXPECT rather than ASSERT, because a failing
    // ASSERT would return before that.
    cv_program_t* previous = CVI_GetCurrentProgram();
    cv_program_t descriptor = {};
    cv_program_t* program = &descriptor;
    CVI_SetCurrentProgram(program);
    DataManager* manager = DataManager::GetFrameworkInstance();
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<root>\n<array id=\"INFO\">\n</array>\n<array id=\"BONES\">\n"
        "<node id=\"root\" />\n</array>\n</root>\n";
    std::string path = WriteUserFile("edit.xml", xml);
    std::unique_ptr<Skeleton> skeleton(LoadSkeleton("test_biped", BipedNodes()));
    for (uint8_t mode : {0, 1})
    {
        // Empties the manager, so the count below covers the loads of this round only.
        manager->ReleaseAll();
        program->parameters.developer_mode = mode;
        std::unique_ptr<SkeletonAnimation> animation(SkeletonAnimation::LoadFromFile(path.c_str()));
        skeleton->LoadBoneGroups("models/skeletons/test_biped.xml");
        EXPECT_EQ(animation->boneNames.count, 1);
        // The count is 4 in the second round too: loading the groups again replaces them and does
        // not append.
        EXPECT_EQ(skeleton->boneGroups.count, 4);
        // Outside developer mode the data manager keeps both databases for the next load.
        EXPECT_EQ(manager->GetNumberOfDatabases(), mode != 0 ? 0 : 2) << (int)mode;
    }
    // Has to run before the descriptor goes out of scope.
    CVI_SetCurrentProgram(previous);
}
