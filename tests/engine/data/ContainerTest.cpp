// The scrambled save container and the binary container: round trips and rejects.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "cv/DataContainer.h"
#include "cv/DataManager.h"
#include "cv/ScrambledContainer.h"
#include "cv/XMLReader.h"

namespace
{
std::string Scramble(const std::string& plain)
{
    // The result is a malloc buffer that the caller frees. It holds the header followed by as many
    // bytes as the plain text has, so its length is computed here rather than returned.
    uint8_t* out = ScrambleContainer(plain.data(), (uint32_t)plain.size());
    std::string container((const char*)out, plain.size() + kScrambleHeaderSize);
    free(out);
    return container;
}

bool Unscramble(const std::string& container, std::string* plain)
{
    // Starts at a value other than zero, so the check below proves that a refusal really writes 0
    // to the size.
    uint32_t size = 99;
    uint8_t* out = UnscrambleContainer(container.data(), container.size(), &size);
    if (out == nullptr)
    {
        EXPECT_EQ(size, 0u);
        return false;
    }
    plain->assign((const char*)out, size);
    free(out);
    return true;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. The string must already reach to at + 4.
void PutU32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
    {
        s[at + i] = (char)(v >> (8 * i));
    }
}

std::string U32(uint32_t v)
{
    std::string s(4, 0);
    PutU32(s, 0, v);
    return s;
}

// Tags are stored with their closing zero, so "VERSION" takes 8 bytes. The explicit length keeps
// that zero in the string.
std::string Tag(const char* text)
{
    return std::string(text, strlen(text) + 1);
}

// The first number counts the name, its zero and the data, but not the four bytes of the data size
// between them. For "A" with "xyz" it is 1 + 1 + 3 = 5, and the whole segment takes 33 bytes.
std::string Segment(const std::string& name, const std::string& data)
{
    return Tag("SEGMENT") + U32((uint32_t)(name.size() + 1 + data.size())) + name + std::string(1, 0) +
           U32((uint32_t)data.size()) + data + Tag("SEGMENT_END");
}

// A file size of 0 means that no size is claimed, and it is what the writer itself stores. Any
// tests that want the size compared pass a real one. Without segments the header takes 43 bytes
// and the end tag 14.
std::string Container(const std::string& segments, uint32_t fileSize = 0)
{
    return Tag("VEXLOR_CONTAINER") + Tag("VERSION") + U32(1) + Tag("FILE_SIZE") + U32(fileSize) + segments +
           Tag("CONTAINER_END");
}
} // namespace

TEST(ScrambledContainer, SignatureIsFixed)
{
    EXPECT_STREQ(kScrambleSignature, "CV_SAVE_DATA1");
    EXPECT_EQ(memcmp(kScrambleKey, kScrambleSignature, kScrambleKeyLength), 0);
    // A known container: profiles already written depend on these exact bytes.
    std::string container = Scramble("ab");
    ASSERT_EQ(container.size(), 24u);
    EXPECT_EQ(container.substr(0, 14), std::string("CV_SAVE_DATA1\0", 14));
    EXPECT_EQ((uint8_t)container[22], (uint8_t)('a' - 0 - 'C'));
    EXPECT_EQ((uint8_t)container[23], (uint8_t)('b' - 1 - 'V'));
    // Each byte is lowered by its position and by the key character there, so 'b' at position 1
    // gives 98 - 1 - 86 = 11. The checksum sits at offset 18, after the 14 signature bytes and the
    // 4 size bytes. Position 0 adds nothing to it, so for "ab" it is just 11.
    int8_t s1 = (int8_t)('b' - 1 - 'V');
    EXPECT_EQ(container.substr(18, 4), U32((uint32_t)(int32_t)s1));
}

TEST(ScrambledContainer, RoundTrips)
{
    std::string binary;
    for (int i = 0; i < 1000; ++i)
    {
        // Since 7 is odd, the step runs through all 256 byte values before it repeats, zero
        // included. This shows that the length comes from the header and not from a closing zero.
        binary += (char)(i * 7 + 3);
    }
    for (const std::string& plain :
         {std::string(), std::string("x"), std::string("<?xml?>\n<root/>"), binary})
    {
        std::string container = Scramble(plain);
        EXPECT_EQ(container.size(), plain.size() + 22);
        std::string back;
        ASSERT_TRUE(Unscramble(container, &back)) << plain.size();
        EXPECT_EQ(back, plain);
    }
}

TEST(ScrambledContainer, Rejects)
{
    const std::string plain = "<?xml version=\"1.0\"?>\n<root>\n</root>\n";
    const std::string good = Scramble(plain);
    std::string back;

    // Starts at 1 because a change to the first payload byte isn't noticed, as shown below. The
    // payload follows the 22 header bytes, hence the offset.
    for (size_t i = 1; i < plain.size(); ++i)
    {
        std::string changed = good;
        changed[22 + i] ^= 0x10;
        EXPECT_FALSE(Unscramble(changed, &back)) << i;
    }
    // Position 0 weighs nothing in the checksum: only the first byte changes.
    std::string first = good;
    first[22] ^= 0x10;
    ASSERT_TRUE(Unscramble(first, &back));
    EXPECT_EQ(back.substr(1), plain.substr(1));
    EXPECT_NE(back[0], plain[0]);

    std::string wrongSize = good;
    // Offset 14 holds the plain size. It has to agree with the bytes that follow the header, so
    // one more than the true size is refused even though the payload is intact.
    PutU32(wrongSize, 14, (uint32_t)plain.size() + 1);
    std::string wrongSignature = good;
    wrongSignature[3] = 'x';
    std::string noZero = good;
    // Byte 13 is the closing zero of the signature and is compared like its letters.
    noZero[13] = 'x';
    // Covers a container one byte short, one byte long, each damaged header field, a text one byte
    // shorter than the header, and an empty one.
    for (const std::string& bad : {good.substr(0, good.size() - 1), good + "x", wrongSize, wrongSignature,
                                   noZero, good.substr(0, 21), std::string()})
    {
        EXPECT_FALSE(Unscramble(bad, &back)) << bad.size();
    }
    EXPECT_EQ(UnscrambleContainer(nullptr, 100, nullptr), nullptr);
}

TEST(ScrambledContainer, ReaderUnwrapsFilesOnly)
{
    TempDir dir;
    const std::string xml = "<?xml version=\"1.0\"?>\n<root/>\n";
    std::string path = dir.File("profile.xml");
    WriteBytes(path, Scramble(xml));
    XMLReader reader;
    ASSERT_TRUE(reader.OpenFile(path.c_str()));
    XMLElement* e = reader.NextElement();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "root");

    // A damaged container makes the file fail to open.
    std::string damaged = Scramble(xml);
    // Index 30 is payload byte 8, which counts in the checksum. Changing byte 22 instead would go
    // unnoticed by the checksum.
    damaged[30] ^= 1;
    WriteBytes(path, damaged);
    ReportCapture capture;
    EXPECT_FALSE(reader.OpenFile(path.c_str()));
    DMDatabase database;
    EXPECT_FALSE(database.Load(path.c_str()));
    EXPECT_EQ(capture.reports.back(), "XML database file '" + path + "' is damaged!");

    // 21 bytes that begin with the signature are no container: read as text, which has no '<' first.
    WriteBytes(path, std::string(kScrambleSignature, 14) + "1234567");
    EXPECT_FALSE(reader.OpenFile(path.c_str()));
    EXPECT_TRUE(
        capture.Contains("First non-whitespace char in XML document needs to be '<'. First char in '" + path +
                         "' is #67 'C'."));

    // Memory texts are never unscrambled.
    std::string container = Scramble(xml);
    // The scrambled bytes are parsed as they are. They begin with the 'C' of the signature where
    // XML needs '<', so opening fails.
    EXPECT_FALSE(reader.OpenMemory(container.data(), container.size()));
}

TEST(DataContainer, RoundTripThroughFile)
{
    TempDir dir;
    std::string path = dir.File("model.bin");
    const uint8_t borrowed[3] = {1, 2, 3};
    std::string big(100000, 'z');
    {
        DataContainer out;
        out.AddSegment("INFO", "abc", 3, true);
        out.AddSegment("", "e", 1, true);
        // With false as last argument the segment keeps the caller's pointer, so the bytes must
        // stay alive and unchanged until the container has been saved or closed.
        out.AddSegment("SURFACE_0_POSITIONS", borrowed, sizeof(borrowed), false);
        out.AddSegment("INFO", "second", 6, true);
        out.AddSegment("BIG", big.data(), (uint32_t)big.size(), true);
        out.AddSegment("NONE", nullptr, 0, false);
        EXPECT_EQ(out.GetSegment("SURFACE_0_POSITIONS")->data, borrowed); // refers to the caller's bytes
        ASSERT_TRUE(out.Save(path.c_str()));
        EXPECT_FALSE(out.Save(path.c_str())); // the file stays open until Close
        out.Close();
    }
    DataContainer in;
    ASSERT_TRUE(in.Open(path.c_str()));
    ASSERT_EQ(in.GetNumberOfSegments(), 6);
    // Two segments are called "INFO". A lookup by name gives the first one added; the second can
    // only be reached by index.
    DataContainerSegment* info = in.GetSegment("INFO");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string((const char*)info->data, info->dataSize), "abc");
    EXPECT_EQ(info->payloadCount, 3u + 4u + 1u);
    // A segment with an empty name was written, yet a lookup by empty name finds nothing. It is
    // reached by its index instead, as below.
    EXPECT_EQ(in.GetSegment(""), nullptr);
    EXPECT_EQ(in.GetSegment(nullptr), nullptr);
    EXPECT_EQ(in.GetSegmentByIndex(1)->dataSize, 1u);
    DataContainerSegment* positions = in.GetSegment("SURFACE_0_POSITIONS");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(memcmp(positions->data, borrowed, 3), 0);
    EXPECT_EQ(std::string((const char*)in.GetSegment("BIG")->data, big.size()), big);
    EXPECT_EQ(in.GetSegment("NONE")->dataSize, 0u);
    in.Close();
    EXPECT_EQ(in.GetNumberOfSegments(), 0);
}

// A failed open leaves the container empty and closed, also when the file cannot be read at all.
TEST(DataContainer, FailedOpenLeavesItEmpty)
{
    TempDir dir;
    DataContainer container;
    // Gives the container something to lose: opening drops the segments it held before, even when
    // the new file turns out to be missing.
    container.AddSegment("A", "x", 1, true);
    EXPECT_FALSE(container.Open(dir.File("missing.bin").c_str()));
    EXPECT_EQ(container.GetNumberOfSegments(), 0);
    EXPECT_EQ(container.GetSegment("A"), nullptr);
    EXPECT_FALSE(container.IsOpen());
}

TEST(DataContainer, EmptyContainerLayout)
{
    DataContainer empty;
    uint64_t size = 0;
    uint8_t* bytes = empty.SaveToMemory(&size);
    // The sum of the fixed parts: 17 for the container tag, 8 and 4 for the version, 10 and 4 for
    // the file size, and 14 for the end tag.
    ASSERT_EQ(size, 57u);
    EXPECT_EQ(std::string((const char*)bytes, size), Container(""));
    // SaveToMemory hands over a malloc buffer, which the caller has to free.
    free(bytes);
    EXPECT_TRUE(empty.OpenMemory(Container("").data(), 57, "mem"));
}

// Segments are written in order, an empty name as a single zero byte, the payload count as name + 1 + data.
TEST(DataContainer, SegmentLayout)
{
    DataContainer container;
    container.AddSegment("", "e", 1, true);
    container.AddSegment("INFO", "abc", 3, false);
    uint64_t size = 0;
    uint8_t* bytes = container.SaveToMemory(&size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string((const char*)bytes, size), Container(Segment("", "e") + Segment("INFO", "abc")));
    free(bytes);
    container.Close();
}

TEST(DataContainer, Rejects)
{
    const std::string seg = Segment("A", "xyz");
    const std::string good = Container(seg);
    // Drops the 14 bytes of the end tag, so that cases can put another ending after a complete
    // segment.
    std::string lastEnd = good.substr(0, good.size() - 14);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* report; // null: refused without a message
    } cases[] = {
        {"too short", good.substr(0, 16), nullptr},
        {"other tag", "VEXLOR_CONTAINEX" + good.substr(16), nullptr},
        {"version 2",
         Tag("VEXLOR_CONTAINER") + Tag("VERSION") + U32(2) + Tag("FILE_SIZE") + U32(0) + seg +
             Tag("CONTAINER_END"),
         nullptr},
        {"no version", Tag("VEXLOR_CONTAINER") + Tag("VERZION") + U32(1) + good.substr(29),
         "Expected block 'VERSION', found 'VERZION' instead."},
        {"no file size",
         Tag("VEXLOR_CONTAINER") + Tag("VERSION") + U32(1) + Tag("FILESIZE") + U32(0) + seg +
             Tag("CONTAINER_END"),
         "Expected block 'FILE_SIZE', found 'FILESIZE' instead."},
        {"size off by one", Container(seg, (uint32_t)good.size() + 1), nullptr},
        {"stray block", Container(Tag("SEGMENTS")),
         "Unexpected string 'SEGMENTS' found instead of 'SEGMENT'."},
        {"no segment end", Container(Tag("SEGMENT") + U32(5) + Tag("A") + U32(3) + "xyz" + Tag("SEGMENT_ND")),
         "Unexpected string 'SEGMENT_ND' found instead of 'SEGMENT_END'."},
        {"end of file after segment", lastEnd + "CO", nullptr},
        // Mended: a segment larger than the bytes left is refused before anything is allocated.
        {"segment too large", Container(Tag("SEGMENT") + U32(5) + Tag("A") + U32(0x7FFFFFFF) + "xyz"),
         nullptr},
        {"cut in a size", good.substr(0, 43 + 8 + 2), nullptr},
        {"missing end", lastEnd + "XYZ", "Unexpected string 'XYZ' found instead of 'SEGMENT'."},
    };
    // Offsets in the cases follow the layout. 29 skips the container tag and the version block (17
    // + 8 + 4), and 43 + 8 + 2 stops halfway through the payload count of the first segment.
    // Whatever point the parser reached, the container must end up empty and closed.
    for (const Case& c : cases)
    {
        // A new capture for each case, so that the count of one report belongs to that case alone.
        ReportCapture capture;
        DataContainer container;
        EXPECT_FALSE(container.OpenMemory(c.bytes.data(), c.bytes.size(), "mem")) << c.name;
        EXPECT_EQ(container.GetNumberOfSegments(), 0) << c.name;
        EXPECT_FALSE(container.IsOpen()) << c.name;
        // Cases with a null report skip this comparison. The messages for the size mismatch and
        // for the cut end are compared after the loop.
        if (c.report != nullptr)
        {
            ASSERT_EQ(capture.reports.size(), 1u) << c.name;
            EXPECT_EQ(capture.reports[0], c.report) << c.name;
        }
    }

    ReportCapture capture;
    DataContainer container;
    // The good container is 57 + 33 = 90 bytes long and claims 91, so the message reads "90 !=
    // 91".
    std::string wrongSize = Container(seg, (uint32_t)good.size() + 1);
    EXPECT_FALSE(container.OpenMemory(wrongSize.data(), wrongSize.size(), "mem"));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "File size doesn't match the size reported in file. " +
                                      std::to_string(good.size()) + " != " + std::to_string(good.size() + 1) +
                                      ".");
    std::string rightSize = Container(seg, (uint32_t)good.size());
    EXPECT_TRUE(container.OpenMemory(rightSize.data(), rightSize.size(), "mem"));
    container.Close();
    // Two stray bytes after the last segment are reported as an unexpected end of file, while the
    // three of the "missing end" case are reported as a wrong string.
    std::string cut = lastEnd + "CO";
    EXPECT_FALSE(container.OpenMemory(cut.data(), cut.size(), "mem"));
    EXPECT_EQ(capture.reports.back(), "Unexpected end of file in 'mem'.");
}

TEST(DataContainer, ShortWriteFails)
{
    TempDir dir;
    std::string path = dir.File("model.bin");
    DataContainer container;
    container.AddSegment("A", "x", 1, true);
    EXPECT_FALSE(container.Save("user://missing/folder/model.bin"));
    // Succeeds on the same container right after the refused save, so a failed save doesn't leave
    // it open.
    EXPECT_TRUE(container.Save(path.c_str()));
    // Remembers the file as the first save wrote it, to compare with it after the failed save.
    std::string before = ReadBytes(path);
    container.Close();

    std::string big(1 << 20, 'q');
    container.AddSegment("BIG", big.data(), (uint32_t)big.size(), false);
    // Going over the file size limit raises this signal, which ends the process by default. Once
    // it is ignored, the write call fails with an error instead, and that is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, so it can be raised again below. At 64 KiB it stops the 1
    // MiB segment partway through.
    limited.rlim_cur = 65536;
    setrlimit(RLIMIT_FSIZE, &limited);
    ReportCapture capture;
    bool saved = container.Save(path.c_str());
    // The limit holds for the whole process, so it is put back before any check can write output
    // or leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(capture.Contains("DataContainer::Save: writing '" + path + "' failed")) << capture.All();
    // The earlier file survives byte for byte. A save must therefore not touch the target until
    // all the new bytes have been written.
    EXPECT_EQ(ReadBytes(path), before);
    container.Close();
}

// A container made by an independent script (Python) from the same rule opens to its text.
TEST(ScrambledContainer, OpensIndependentlyMadeContainer)
{
    std::string container = ReadBytes(FixturePath("scrambled/python_made.bin"));
    ASSERT_FALSE(container.empty());
    std::string plain;
    ASSERT_TRUE(Unscramble(container, &plain));
    EXPECT_EQ(plain, "<?xml version=\"1.0\"?>\n<root/>\n");
    // Scrambling has no random part, so the same text must give back exactly the bytes of the
    // fixture.
    EXPECT_EQ(Scramble(plain), container);
}
