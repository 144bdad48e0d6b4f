/*
 * Checks the zwpk container, a 12-byte header followed by a zlib stream, in both directions.
 * Generated bytes are compressed, the header fields are read back by hand, and the container is
 * inflated and compared with the input. Copies of one good container are then damaged one at a
 * time to see which are stopped by the header check and which only by decompression. Python's zlib
 * serves as an independent partner, once through a stored container and once by decoding a fresh
 * one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cv/Memory.h"

namespace
{

// Repeatable input for a given seed. The compressible form cycles a 15-character text and ignores
// the seed; the other form takes the top byte of a linear congruential generator, whose low bits
// repeat too soon to pass for noise.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed, bool compressible)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = compressible ? static_cast<uint8_t>("zwpk container "[i % 15])
                                : static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Assembles the value byte by byte, lowest first, so the result depends neither on the host's byte
// order nor on alignment. The bytes 88 13 00 00 in hexadecimal give 5000.
uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void WriteU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Copies the result into a vector and frees the library's buffer, so callers own nothing by hand.
// A failure is recorded with EXPECT and returns an empty vector, because the ASSERT macros cannot
// be used in a function that returns a value.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& input)
{
    cv_byte_buffer_t* buffer = CV_Core_CompressBuffer(input.data(), static_cast<uint32_t>(input.size()));
    EXPECT_NE(buffer, nullptr);
    if (buffer == nullptr)
    {
        return {};
    }
    std::vector<uint8_t> out(buffer->data, buffer->data + buffer->size);
    CV_Core_FreeByteBuffer(buffer);
    return out;
}

} // namespace

TEST(Zwpk, RoundTripsKeepTheContainerLayout)
{
    struct Case
    {
        size_t size;
        bool compressible;
    };
    // 4 MB of noise needs more than size + 512 bytes of room: compression must still succeed.
    const Case cases[] = {{1, true}, {15, true}, {100000, true}, {70000, false}, {4u << 20, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> input = Pattern(c.size, 7, c.compressible);
        std::vector<uint8_t> container = Compress(input);
        // More than 12 bytes are required before the header fields and byte 12, the first of the
        // stream, are read below.
        ASSERT_GT(container.size(), 12u);
        EXPECT_EQ(memcmp(container.data(), "zwpk", 4), 0);
        EXPECT_EQ(ReadU32(container.data() + 4), c.size);
        // The stored compressed size counts the stream alone, without the 12 header bytes.
        EXPECT_EQ(ReadU32(container.data() + 8), container.size() - 12);
        EXPECT_EQ(container[12], 0x78); // zlib header
        EXPECT_TRUE(CV_Core_IsCompressedBuffer(container.data(), static_cast<uint32_t>(container.size())));

        cv_byte_buffer_t* back =
            CV_Core_UncompressBuffer(container.data(), static_cast<uint32_t>(container.size()));
        ASSERT_NE(back, nullptr);
        // The size must match before memcmp, which reads c.size bytes from both sides.
        ASSERT_EQ(back->size, static_cast<int32_t>(c.size));
        EXPECT_EQ(back->capacity, back->size);
        EXPECT_EQ(memcmp(back->data, input.data(), c.size), 0);
        CV_Core_FreeByteBuffer(back);
    }
}

TEST(Zwpk, NothingToCompressGivesNull)
{
    uint8_t byte = 1;
    EXPECT_EQ(CV_Core_CompressBuffer(nullptr, 10), nullptr);
    EXPECT_EQ(CV_Core_CompressBuffer(&byte, 0), nullptr);
}

TEST(Zwpk, DamagedContainersAreRejected)
{
    const std::vector<uint8_t> input = Pattern(5000, 3, true);
    const std::vector<uint8_t> good = Compress(input);
    ASSERT_FALSE(good.empty());

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // The table expects the header check to judge the magic and the compressed size, but not
        // the uncompressed size or the stream. Entries marked true must therefore be refused by
        // the decompression itself.
        bool looksCompressed; // passes the header check
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = good;
        // The stored compressed size no longer equals the container size less 12.
        b.push_back(0);
        cases.push_back({"one trailing byte", b, false});
    }
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), false});
    {
        std::vector<uint8_t> b = good;
        b[0] = 'Z';
        cases.push_back({"wrong magic", b, false});
    }
    {
        std::vector<uint8_t> b = good;
        WriteU32(b.data() + 8, ReadU32(b.data() + 8) - 1);
        cases.push_back({"compressed size off by one", b, false});
    }
    {
        std::vector<uint8_t> b = good;
        // The stream inflates to 5000 bytes, so 4999 leaves one byte too many and 5001 below
        // leaves one too few. Neither may yield a partial result.
        WriteU32(b.data() + 4, 4999);
        cases.push_back({"uncompressed size too small", b, true});
    }
    {
        std::vector<uint8_t> b = good;
        WriteU32(b.data() + 4, 5001);
        cases.push_back({"uncompressed size too large", b, true});
    }
    {
        std::vector<uint8_t> b = good;
        WriteU32(b.data() + 4, 0xFFFFFFFFu);
        cases.push_back({"absurd uncompressed size", b, true});
    }
    {
        std::vector<uint8_t> b = good;
        // Deflate expands by at most about 1032 to 1, so 200 MiB would need a stream of roughly
        // 203 KB, while this one was made from 5000 repetitive bytes.
        WriteU32(b.data() + 4, 200u << 20); // within the cap, far beyond what these bytes can inflate to
        cases.push_back({"impossible expansion", b, true});
    }
    {
        std::vector<uint8_t> b = good;
        b[b.size() / 2] ^= 0x5A;
        cases.push_back({"corrupt stream", b, true});
    }
    {
        std::vector<uint8_t> b = good;
        // A zlib stream ends with the Adler-32 of the inflated data. Flipping a bit of its last
        // byte leaves the data decodable, so only the checksum comparison can notice.
        b[b.size() - 1] ^= 0x01;
        cases.push_back({"bad checksum", b, true});
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t size = static_cast<uint32_t>(c.bytes.size());
        EXPECT_EQ(CV_Core_IsCompressedBuffer(c.bytes.data(), size), c.looksCompressed);
        EXPECT_EQ(CV_Core_UncompressBuffer(c.bytes.data(), size), nullptr);
    }
    EXPECT_FALSE(CV_Core_IsCompressedBuffer(nullptr, 100));
    EXPECT_EQ(CV_Core_UncompressBuffer(nullptr, 100), nullptr);
}

TEST(Zwpk, ReadsAContainerMadeByPython)
{
    std::ifstream file(std::string(CV_TEST_DATA_DIR) + "/zwpk/python-made.zwpk", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::string expected;
    for (int i = 0; i < 40; ++i)
    {
        expected += "Emberline zwpk fixture\n";
    }
    // All 256 byte values follow the 40 text lines, 920 + 256 = 1176 bytes in all. The zero byte
    // among them is why the contents are compared with memcmp and not as C strings.
    for (int i = 0; i < 256; ++i)
    {
        expected += static_cast<char>(i);
    }
    cv_byte_buffer_t* out = CV_Core_UncompressBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(memcmp(out->data, expected.data(), expected.size()), 0);
    CV_Core_FreeByteBuffer(out);
}

TEST(Zwpk, PythonZlibReadsOurContainer)
{
    // Tried before anything is created, so a skipped run leaves no folder behind.
    if (std::system("python3 -c 'import zlib' > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "python3 with zlib is not available";
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "cv-zwpk-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so the folder path may be built only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder(pattern);

    const std::vector<uint8_t> input = Pattern(30000, 11, false);
    const std::vector<uint8_t> container = Compress(input);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(folder / "in.zwpk", std::ios::binary)
        .write(reinterpret_cast<const char*>(container.data()),
               static_cast<std::streamsize>(container.size()));

    // Decodes the header as two little-endian 32-bit numbers, independently of the C++ helpers
    // above. A failed assert ends Python with a nonzero exit code, which the check on std::system
    // reports.
    const std::string script = "import sys, struct, zlib\n"
                               "d = open(sys.argv[1], 'rb').read()\n"
                               "assert d[:4] == b'zwpk'\n"
                               "u, c = struct.unpack('<II', d[4:12])\n"
                               "assert c == len(d) - 12\n"
                               "out = zlib.decompress(d[12:])\n"
                               "assert len(out) == u\n"
                               "open(sys.argv[2], 'wb').write(out)\n";
    std::ofstream(folder / "check.py") << script;
    const std::string command = "python3 '" + (folder / "check.py").string() + "' '" +
                                (folder / "in.zwpk").string() + "' '" + (folder / "out.bin").string() + "'";
    // EXPECT lets the test go on after a failure, so the folder is still removed at the end.
    EXPECT_EQ(std::system(command.c_str()), 0);

    std::ifstream result(folder / "out.bin", std::ios::binary);
    std::vector<uint8_t> decoded((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    EXPECT_EQ(decoded, input);
    fs::remove_all(folder);
}
