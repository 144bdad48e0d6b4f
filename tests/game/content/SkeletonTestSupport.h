// Helpers of the skeleton and animation tests: message capture, res:// on the test data and user:// in a
// fresh temporary folder, skeletons from XML text and animation containers built byte by byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cv/DataContainer.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/Skeleton.h"
#include "content/SkeletonAnimation.h"

namespace skeletontest
{
// Gives each skeleton test its own file-system setup and message lists, and offers functions that
// build test input in memory. On the XML side BoneNode makes single nodes, SkeletonXML wraps them
// in a document and LoadSkeleton parses that into a Skeleton the caller owns. On the binary side
// the Put functions append raw values, the segment functions combine them, and ContainerBytes
// packs the segments into a file image. The hook and the directories set here are shared by the
// process, so TearDown has to undo them before the next fixture starts.
class SkeletonFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The hook goes in first, so messages raised during the rest of the setup are caught too.
        Skeleton_SetReportHook(&SkeletonFixture::Hook, this);
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_skeleton_test_XXXXXX";
        // mkdtemp writes the final name over the six X's, so it needs a writable buffer that ends
        // in a zero byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        // A failure here leaves SetUp at once and GoogleTest skips the test body, but TearDown
        // still runs, with root empty.
        ASSERT_NE(made, nullptr);
        root = made;
        // Both base directories are set before the file systems start, and the search path is
        // added once they are running.
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory(root.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        // Paths without a scheme, such as the bone-group files, are looked up in the game's content.
        CV_File_AddSearchPath("res://", true);
    }

    void TearDown() override
    {
        // The hook holds a raw pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        Skeleton_SetReportHook(nullptr, nullptr);
        CV_File_RemoveSearchPath("res://");
        // Data held by the shared manager is released while the file systems still exist, so
        // nothing loaded for one test is carried into the next.
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        // If no temporary folder was made, root is empty and nothing is removed. The length test
        // also keeps a bare "/tmp", four characters long, from being deleted.
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }

    // Writes a file into user:// and answers its engine path.
    std::string WriteUserFile(const std::string& name, const std::string& bytes)
    {
        std::string path = "user://" + name;
        // Binary mode keeps the bytes as given. The stream closes when the function returns, so
        // the file is complete before the caller opens it.
        std::ofstream out(CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr(), std::ios::binary);
        out << bytes;
        return path;
    }

    bool Reported(const std::string& text) const
    {
        // Only a whole, identical message counts; part of one is not enough.
        for (const std::string& r : reports)
        {
            if (r == text)
            {
                return true;
            }
        }
        return false;
    }

    std::string AllReports() const
    {
        std::string all;
        for (const std::string& r : reports)
        {
            all += r + "\n";
        }
        return all;
    }

    std::vector<std::string> reports;
    std::vector<std::string> prints;
    std::string root;

  private:
    // A static function can serve as a plain callback, and the user pointer brings the fixture
    // back. Negative severities go to prints and the rest, zero included, to reports; the text is
    // copied into a string.
    static void Hook(int severity, const char* text, void* user)
    {
        SkeletonFixture* self = (SkeletonFixture*)user;
        (severity < 0 ? self->prints : self->reports).push_back(text);
    }
};

// A database parsed from XML text; the caller deletes it.
inline DMDatabase* DatabaseFromText(const std::string& text)
{
    DMDatabase* database = new DMDatabase();
    // An ASSERT cannot be used in a function that returns a value, so bad XML marks the test as
    // failed and the database is still returned.
    EXPECT_TRUE(database->LoadFromMemory(text.data(), text.size()));
    return database;
}

// One bone node: name, parent ("" for none) and a bind matrix given as rotation about z (degrees) and a
// translation.
inline std::string BoneNode(const std::string& name, const std::string& parent, float degreesZ, float x,
                            float y, float z)
{
    float c = 1.0f;
    float s = 0.0f;
    // Only exactly 90 turns the bone, and any other angle gives no rotation. Writing 0 and 1
    // directly avoids the rounding that a cosine of 90 degrees would bring.
    if (degreesZ == 90.0f)
    {
        c = 0.0f;
        s = 1.0f;
    }
    float m[12] = {c, -s, 0, x, s, c, 0, y, 0, 0, 1, z};
    std::string node = "<node id=\"" + name + "\"";
    if (!parent.empty())
    {
        node += " parent=\"" + parent + "\"";
    }
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            char cell[64];
            // Attribute names count from 1, row first, so the x translation at index 3 becomes m14
            // and z at index 11 becomes m34.
            snprintf(cell, sizeof(cell), " m%d%d=\"%g\"", row + 1, column + 1, m[row * 4 + column]);
            node += cell;
        }
    }
    return node + " m44=\"1\" />\n";
}

inline std::string SkeletonXML(const std::string& nodes)
{
    return "<?xml version=\"1.0\"?>\n<root>\n<array id=\"SKELETON\">\n" + nodes + "</array>\n</root>\n";
}

// root, hip (z 1), spine (z 3), arm (1, 0, 3; turned 90 degrees about z), hand (2, 0, 3), leg (0, 0, 0).
inline std::string BipedNodes()
{
    return BoneNode("root", "", 0, 0, 0, 0) + BoneNode("hip", "root", 0, 0, 0, 1) +
           BoneNode("spine", "hip", 0, 0, 0, 3) + BoneNode("arm", "spine", 90, 1, 0, 3) +
           BoneNode("hand", "arm", 0, 2, 0, 3) + BoneNode("leg", "hip", 0, 0, 0, 0);
}

inline Skeleton* LoadSkeleton(const char* name, const std::string& nodes)
{
    DMDatabase* database = DatabaseFromText(SkeletonXML(nodes));
    Skeleton* skeleton = new Skeleton(name);
    skeleton->LoadFromArray(database->GetArray("SKELETON"));
    // The XML is deleted before the skeleton is used, so the skeleton must keep no pointers into
    // it.
    delete database;
    return skeleton;
}

// ---------------------------------------------------------------------------------------------------------
// Animation containers.

inline void PutText(std::string& out, const std::string& text)
{
    out += text;
    out.push_back(0);
}

inline void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        // The lowest byte goes first whatever the machine's own order: 258 becomes 2, 1, 0, 0.
        out.push_back((char)(value >> (8 * i)));
    }
}

inline void PutFloat(std::string& out, float value)
{
    // Copying the bits through memcpy reads the float as an integer without breaking the aliasing
    // rules.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

inline std::string InfoSegment(uint32_t fps, const std::string& name = "walk", uint32_t version = 1,
                               const std::string& skeleton = "biped")
{
    std::string out;
    PutText(out, "version");
    PutU32(out, version);
    PutText(out, "animation_name");
    PutText(out, name);
    PutText(out, "frames_per_second");
    PutU32(out, fps);
    PutText(out, "skeleton");
    PutText(out, skeleton);
    return out;
}

inline std::string BonesSegment(const std::vector<std::string>& names)
{
    std::string out;
    PutU32(out, (uint32_t)names.size());
    for (const std::string& name : names)
    {
        PutText(out, name);
    }
    return out;
}

// Values per key: px, py, pz, qw, qx, qy, qz, s.
typedef std::vector<std::vector<std::vector<float>>> KeyFrames;

inline std::string FramesSegment(const KeyFrames& frames, bool compressed)
{
    std::string out;
    PutText(out, "compression_method");
    PutText(out, compressed ? "COMPRESSED_DELTA" : "UNCOMPRESSED");
    PutU32(out, (uint32_t)frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
    {
        PutU32(out, (uint32_t)i);
        // The comparison values start afresh with each frame, at no movement, no rotation and
        // scale 1, and then run on from key to key inside it. A first key that only has pz 1 gives
        // flags 4 and one float, 5 bytes instead of 32; an equal second key is a single 0 byte.
        float running[8] = {0, 0, 0, 1, 0, 0, 0, 1};
        for (const std::vector<float>& key : frames[i])
        {
            if (!compressed)
            {
                for (float v : key)
                {
                    PutFloat(out, v);
                }
                continue;
            }
            uint8_t flags = 0;
            for (int bit = 0; bit < 8; ++bit)
            {
                // Comparing bytes and not values means that -0 differs from 0 and is written out,
                // while a NaN with the same bits counts as unchanged.
                if (memcmp(&key[bit], &running[bit], 4) != 0)
                {
                    flags |= (uint8_t)(1u << bit);
                }
            }
            // The flags come before the values because they tell the reader which of the eight
            // follow.
            out.push_back((char)flags);
            for (int bit = 0; bit < 8; ++bit)
            {
                if (flags & (1u << bit))
                {
                    PutFloat(out, key[bit]);
                    running[bit] = key[bit];
                }
            }
        }
    }
    return out;
}

struct SegmentBytes
{
    std::string name;
    std::string bytes;
};

// The container file's bytes, written through the data layer's own writer.
inline std::string ContainerBytes(const std::vector<SegmentBytes>& segments)
{
    DataContainer container;
    for (const SegmentBytes& segment : segments)
    {
        container.AddSegment(segment.name.c_str(), segment.bytes.data(), (uint32_t)segment.bytes.size(),
                             true);
    }
    uint64_t size = 0;
    uint8_t* bytes = container.SaveToMemory(&size);
    // The size is passed along because the data contains zero bytes, which would end a plain C
    // string early. The buffer belongs to the caller and is freed below.
    std::string out((const char*)bytes, size);
    free(bytes);
    return out;
}
} // namespace skeletontest
