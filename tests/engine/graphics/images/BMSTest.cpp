// Bitmap-sequence files: frame records and RLE or PNG atlases read, signature and chunk rejects, truncated
// files, and the writer's layout and round trip.
#include "../ImageTestSupport.h"

using namespace cvtest;

namespace
{
// Feeds bitmap-sequence bytes to the "bms" loader from memory or from an open file, then checks
// the frames, the shared atlas and the log. Word, Head and Frame assemble files piece by piece, so
// a reject case can break one part and leave the rest valid. Load fills the fixture's sequence,
// which Reset and TearDown free; loops over several inputs call Reset between loads because the
// loader reuses what the sequence already holds. The last tests go through WriteBitmapFile and
// check the stored bytes, the read-back values and a refused write.
class BMSTest : public ImageTest
{
  protected:
    void TearDown() override
    {
        FreeBitmapData(&sequence);
        ImageTest::TearDown();
    }

    // Initialize and ReadPixels over memory or an open file, as the bitmap loader runs them.
    bool Load(const std::string& bytes, cv_file_t* file = nullptr)
    {
        ImageLoaderImplementation* loader = nullptr;
        if (!ImageLoader::Create(&loader, "bms", file, bytes.data(), bytes.size()))
        {
            return false;
        }
        // ReadPixels runs only if Initialize succeeded. The dimension and alpha checks below hold
        // for failed loads too, as the loader reports neither for a sequence.
        bool loaded = loader->Initialize(&sequence) && loader->ReadPixels(nullptr, true);
        EXPECT_EQ(loader->GetDimensions(), 0u);
        EXPECT_FALSE(loader->HasAlpha());
        delete loader;
        return loaded;
    }

    void Reset()
    {
        // Freeing comes before clearing, since clearing first would lose the pointers to the
        // frames and atlas.
        FreeBitmapData(&sequence);
        sequence = cv_bitmap_t{};
    }

    cv_bitmap_t sequence = {};
};

std::string Word(uint32_t value)
{
    std::string w(4, '\0');
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first whatever the host's byte order: 1000 becomes E8 03 00 00.
        w[i] = (char)((value >> (8 * i)) & 255);
    }
    return w;
}

std::string Head(uint32_t frames, const std::string& chunk = std::string("ATLAS\0\0\0", 8))
{
    // The explicit lengths keep the embedded zeros, which a plain literal would lose. The head is
    // 13 + 4 + 4 + 8 + 4 = 33 bytes.
    return std::string("CV_Bm_Seq_v1\0", 13) + Word(frames) + "RGBA" + chunk + Word(0);
}

std::string Frame(uint32_t w, uint32_t h)
{
    // One record is 32 bytes: four words and 16 more bytes, all zero apart from the size.
    return Word(w) + Word(h) + Word(0) + Word(0) + std::string(16, '\0');
}

const uint8_t kP[4] = {10, 20, 30, 40};
const uint8_t kQ[4] = {50, 60, 70, 80};

void ExpectFixtureFrames(const cv_bitmap_t& sequence)
{
    // An ASSERT here leaves just this helper and the calling test goes on, so callers assert the
    // atlas pointer themselves.
    ASSERT_EQ(sequence.frame_count, 2);
    ASSERT_NE(sequence.frames, nullptr);
    const cv_bitmap_t& first = sequence.frames[0];
    EXPECT_EQ(first.pixel_width, 2);
    EXPECT_EQ(first.pixel_height, 1);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 1);
    // The stored frame numbers are 3 and 7, which shows that they come from the file and not from
    // the array index.
    EXPECT_EQ(first.current_frame, 3);
    EXPECT_EQ(first.frame_info, 0xDEADBEEFu);
    EXPECT_EQ(first.uv_left, 0.0f);
    EXPECT_EQ(first.uv_top, 1.0f);
    EXPECT_EQ(first.uv_right, 0.5f);
    EXPECT_EQ(first.uv_bottom, 0.5f);
    const cv_bitmap_t& second = sequence.frames[1];
    EXPECT_EQ(second.current_frame, 7);
    EXPECT_EQ(second.frame_info, 11u);
    EXPECT_EQ(second.uv_left, 0.5f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sequence.frames[i].format, CV_TEXTURE_FORMAT_RGBA8);
        EXPECT_EQ(sequence.frames[i].type, CV_TEXTURE_TYPE_2D);
        EXPECT_EQ(sequence.frames[i].mip_levels, 1);
        // Frames point at the sequence's one atlas rather than at copies.
        EXPECT_EQ(sequence.frames[i].atlas, sequence.atlas);
    }
}

TEST_F(BMSTest, RLEAtlasFixture)
{
    ASSERT_TRUE(Load(ReadFixture("two_frames_rle.bms"))) << AllLines();
    ExpectFixtureFrames(sequence);
    cv_bitmap_t* atlas = sequence.atlas;
    ASSERT_NE(atlas, nullptr);
    // The atlas is named after its source, and a load without a file uses MEMORY.
    EXPECT_STREQ(atlas->name, "atlas:MEMORY");
    EXPECT_EQ(atlas->name_hash, CVI_HashBitmapName("atlas:MEMORY"));
    EXPECT_EQ(atlas->reference_count, 1);
    EXPECT_EQ(atlas->format, CV_TEXTURE_FORMAT_RGBA8);
    EXPECT_EQ(atlas->state, CV_BITMAP_STATE_READY);
    EXPECT_EQ(atlas->pixel_width, 2);
    EXPECT_EQ(atlas->height, 2);
    EXPECT_TRUE(atlas->flags & CV_BITMAP_FLAG_ALPHA);
    EXPECT_EQ(sequence.frame_rate, 30.0f);
    // Runs (3, p), (0, q), (1, q).
    EXPECT_EQ(memcmp(atlas->pixels, kP, 4), 0);
    // Three p pixels fill bytes 0 to 11, the zero-length run adds nothing, and the single q lands
    // at byte 12.
    EXPECT_EQ(memcmp(atlas->pixels + 8, kP, 4), 0);
    EXPECT_EQ(memcmp(atlas->pixels + 12, kQ, 4), 0);
}

TEST_F(BMSTest, PNGAtlasFixtureFromAFile)
{
    WriteRaw("user://walk.bms", ReadFixture("two_frames_png.bms"));
    cv_file_t* file = CV_File_OpenFile("user://walk.bms", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Load("", file)) << AllLines();
    // The test opened the file, so it closes it once the loader is gone.
    CV_File_CloseFile(file);
    ExpectFixtureFrames(sequence);
    ASSERT_NE(sequence.atlas, nullptr);
    EXPECT_STREQ(sequence.atlas->name, "atlas:user://walk.bms");
    // The size is asserted before the loop, which indexes 3 x 2 pixels; the last offset is (1 * 3
    // + 2) * 4 = 20.
    ASSERT_EQ(sequence.atlas->pixel_width, 3);
    ASSERT_EQ(sequence.atlas->pixel_height, 2);
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            uint8_t e[4];
            ExpectedPixel(x, y, e);
            EXPECT_EQ(memcmp(sequence.atlas->pixels + (y * 3 + x) * 4, e, 4), 0);
        }
    }
}

TEST_F(BMSTest, SignatureRejects)
{
    std::string good = ReadFixture("two_frames_rle.bms");
    std::string nonZero = good;
    // Byte 12 is the zero that ends the signature, and it is compared like the other bytes.
    nonZero[12] = '!';
    std::string otherVersion = good;
    otherVersion[11] = '2';
    struct Case
    {
        std::string bytes;
        const char* message;
    };
    // Cutting at 12 bytes leaves the signature one byte short, which counts as a read failure and
    // not as a wrong signature.
    const Case cases[] = {
        {nonZero, "ImageLoaderBMS: invalid signature - 'MEMORY'."},
        {otherVersion, "ImageLoaderBMS: invalid signature - 'MEMORY'."},
        {good.substr(0, 12), "ImageLoaderBMS: failed to read source - 'MEMORY'."},
        {"", "ImageLoaderBMS: failed to read source - 'MEMORY'."},
    };
    for (const Case& c : cases)
    {
        // Cases share messages and the log keeps growing, so each one checks for an increase of
        // exactly one line.
        int before = CountLines(c.message);
        ImageLoaderImplementation* loader = nullptr;
        ASSERT_TRUE(ImageLoader::Create(&loader, "bms", nullptr, c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(loader->Initialize(&sequence));
        EXPECT_EQ(CountLines(c.message), before + 1) << c.message;
        delete loader;
    }
}

TEST_F(BMSTest, UnknownChunkFillsNoFrames)
{
    // Both frame records are complete, so the chunk name is the sole reason to refuse the file.
    std::string bytes = Head(2, std::string("ATLAX\0\0\0", 8)) + Frame(1, 1) + Frame(1, 1);
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(CountLines("[WARNING] ImageLoaderBMS: unknown chunk 'ATLAX' - 'MEMORY'."), 1) << AllLines();
    EXPECT_EQ(sequence.frames, nullptr);
    // The header's count of 2 must not reach the sequence when no frame array was filled.
    EXPECT_EQ(sequence.frame_count, 0);
}

TEST_F(BMSTest, AtlasRejects)
{
    // The first six cases share this valid start and differ in the atlas data after it. The tag's
    // zero is appended separately because adding a literal stops at its terminator.
    std::string frames = Head(1) + Frame(2, 2);
    std::string p(reinterpret_cast<const char*>(kP), 4);
    struct Case
    {
        std::string bytes;
        const char* message; // null: no message
    };
    // The first run claims 5 pixels where 2 x 2 leaves room for 4. A run covers at most 255
    // pixels, so 4096 * 4096 = 16777216 pixels need 65794 runs. "short" has 5 of the promised 1000
    // bytes, while "12345" has its full length and gets as far as the PNG loader. A count of 1000
    // frames would need 32000 bytes of records, but 32 follow.
    const Case cases[] = {
        // A run longer than the pixels still missing.
        {frames + "RLE" + '\0' + Word(2) + Word(2) + '\x05' + p, nullptr},
        {frames + "JPG" + '\0', "ImageLoaderBMS: unknown atlas format 'JPG' - 'MEMORY'."},
        {frames + "RLE" + '\0' + Word(100000) + Word(100000),
         "ImageLoaderBMS: atlas dimensions too large (100000x100000) - 'MEMORY'."},
        // 4096 x 4096 pixels need at least 65794 runs: refused before the pixels are allocated.
        {frames + "RLE" + '\0' + Word(4096) + Word(4096) + '\xFF' + p,
         "ImageLoaderBMS: failed to read source - 'MEMORY'."},
        {frames + "PNG" + '\0' + Word(1000) + "short", "ImageLoaderBMS: failed to read source - 'MEMORY'."},
        {frames + "PNG" + '\0' + Word(5) + "12345", "ImageLoaderPNG: invalid signature - 'MEMORY'."},
        {Head(0xFFFFFFFFu) + Frame(1, 1), "ImageLoaderBMS: invalid frame count (4294967295) - 'MEMORY'."},
        {Head(1000) + Frame(1, 1), "ImageLoaderBMS: failed to read source - 'MEMORY'."},
    };
    for (const Case& c : cases)
    {
        Reset();
        int before = CountLines("[POPUP]");
        int messages = c.message != nullptr ? CountLines(c.message) : 0;
        EXPECT_FALSE(Load(c.bytes)) << (c.message ? c.message : "long run");
        if (c.message == nullptr)
        {
            // The overlong run must fail silently, without a popup of any kind.
            EXPECT_EQ(CountLines("[POPUP]"), before);
        }
        else
        {
            EXPECT_EQ(CountLines(c.message), messages + 1) << c.message << "\n" << AllLines();
        }
        // Some cases fail before an atlas exists and others after; if there is one, it must not
        // keep partly filled pixels.
        if (sequence.atlas != nullptr)
        {
            EXPECT_EQ(sequence.atlas->pixels, nullptr);
        }
    }
}

TEST_F(BMSTest, EveryTruncationFailsCleanly)
{
    for (const char* name : {"two_frames_rle.bms", "two_frames_png.bms"})
    {
        std::string bytes = ReadFixture(name);
        // The full size is left out because the complete file loads. Every shorter length must
        // fail, so no byte at the end of either fixture is optional.
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            Reset();
            EXPECT_FALSE(Load(bytes.substr(0, size))) << name << " cut at " << size;
        }
    }
}

TEST_F(BMSTest, LongerFrameArrayIsKept)
{
    // The array is handed to the sequence and released with it in TearDown, so it comes from the
    // engine's allocator. It is zeroed because the loader gets to see its old contents.
    cv_bitmap_t* frames = (cv_bitmap_t*)CV_Core_Allocate(5 * sizeof(cv_bitmap_t));
    memset(frames, 0, 5 * sizeof(cv_bitmap_t));
    sequence.frames = frames;
    sequence.frame_count = 5;
    ASSERT_TRUE(Load(ReadFixture("two_frames_rle.bms")));
    // The same pointer proves that the five-element array was reused; just the count drops to the
    // 2 frames in the file.
    EXPECT_EQ(sequence.frames, frames);
    EXPECT_EQ(sequence.frame_count, 2);
}

TEST_F(BMSTest, WrittenSequenceHasTheLayoutAndReadsBackExactly)
{
    cv_bitmap_t written = {};
    written.atlas = MakeBitmap(6, 3);
    written.frame_count = 3;
    written.frames = (cv_bitmap_t*)CV_Core_Allocate(3 * sizeof(cv_bitmap_t));
    memset(written.frames, 0, 3 * sizeof(cv_bitmap_t));
    // One third has no exact float value, so the exact comparison at the end also shows that
    // coordinates survive without rounding.
    const float uv[2][4] = {{0.0f, 1.0f, 0.5f, 0.0f}, {0.5f, 1.0f, 1.0f, 1.0f / 3.0f}};
    for (int i = 0; i < 3; ++i)
    {
        cv_bitmap_t& f = written.frames[i];
        f.pixel_width = 3 - i;
        f.pixel_height = 3 + i;
        f.width = 99; // the drawn size is not stored
        f.current_frame = 10 + i;
        f.frame_info = 0xA0000000u + (uint32_t)i;
        // The third frame starts with the first one's row; its left edge is changed below so that
        // it differs from its owner's.
        const float* r = uv[i == 2 ? 0 : i];
        f.uv_left = r[0];
        f.uv_top = r[1];
        f.uv_right = r[2];
        f.uv_bottom = r[3];
    }
    // The third frame is linked to the first: it stores the first one's place, whatever its own says.
    written.frames[2].owner = &written.frames[0];
    written.frames[2].uv_left = 0.75f;

    ASSERT_TRUE(WriteBitmapFile("user://seq.bms", &written, 100)) << AllLines();
    std::string bytes = ReadBack("user://seq.bms");
    // 33 bytes of head, three 32-byte records and the 4-byte atlas tag put the PNG length at byte
    // 133 and the PNG data at 137.
    const size_t lengthAt = 37 + 32 * 3;
    // Guards the direct indexing below against a file that is too short.
    ASSERT_GT(bytes.size(), lengthAt + 4);
    EXPECT_EQ(bytes.substr(0, 13), std::string("CV_Bm_Seq_v1\0", 13));
    EXPECT_EQ(bytes.substr(13, 4), Word(3));
    EXPECT_EQ(bytes.substr(17, 16), "RGBA" + std::string("ATLAS\0\0\0", 8) + Word(0));
    EXPECT_EQ(bytes.substr(lengthAt - 4, 4), std::string("PNG\0", 4));
    // char may be signed: without the uint8_t casts a byte such as 0x80 would extend its sign into
    // the higher bits. The top byte is widened to uint32_t so that its shift cannot reach an int's
    // sign bit.
    uint32_t length = (uint8_t)bytes[lengthAt] | (uint8_t)bytes[lengthAt + 1] << 8 |
                      (uint8_t)bytes[lengthAt + 2] << 16 | (uint32_t)(uint8_t)bytes[lengthAt + 3] << 24;
    // The file ends exactly where the PNG data ends, with nothing after it.
    EXPECT_EQ(bytes.size(), lengthAt + 4 + length);
    // A PNG starts with one non-text byte, so its letters begin one past the start of the data.
    EXPECT_EQ(bytes.substr(lengthAt + 5, 3), "PNG");

    cv_file_t* file = CV_File_OpenFile("user://seq.bms", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Load("", file)) << AllLines();
    CV_File_CloseFile(file);
    ASSERT_EQ(sequence.frame_count, 3);
    for (int i = 0; i < 3; ++i)
    {
        const cv_bitmap_t& in = written.frames[i];
        const cv_bitmap_t& out = sequence.frames[i];
        // For the third frame the expected place is its owner's: uv_left must read back as 0.0,
        // not 0.75.
        const cv_bitmap_t& place = in.owner != nullptr ? *in.owner : in;
        EXPECT_EQ(out.pixel_width, in.pixel_width);
        EXPECT_EQ(out.pixel_height, in.pixel_height);
        // The drawn width is rebuilt from the pixel width, so the 99 set above does not come back.
        EXPECT_EQ(out.width, in.pixel_width);
        EXPECT_EQ(out.current_frame, in.current_frame);
        EXPECT_EQ(out.frame_info, in.frame_info);
        EXPECT_EQ(out.uv_left, place.uv_left);
        EXPECT_EQ(out.uv_top, place.uv_top);
        EXPECT_EQ(out.uv_right, place.uv_right);
        EXPECT_EQ(out.uv_bottom, place.uv_bottom);
    }
    ASSERT_NE(sequence.atlas, nullptr);
    ASSERT_EQ(sequence.atlas->pixel_width, 6);
    // PNG is lossless, so all 72 bytes must match.
    EXPECT_EQ(memcmp(sequence.atlas->pixels, written.atlas->pixels, 6 * 3 * 4), 0);

    // The written sequence is local and TearDown does not see it. The owner link points into the
    // frame array, so it needs no release of its own.
    FreeBitmap(written.atlas);
    CV_Core_Free(written.frames);
}

TEST_F(BMSTest, SequenceWithoutAtlasPixelsKeepsThePreviousFile)
{
    WriteRaw("user://old.bms", "previous");
    cv_bitmap_t empty = {};
    // The empty sequence has a null atlas, so the write is refused, and the old file must still
    // hold its contents rather than being truncated first.
    EXPECT_FALSE(WriteBitmapFile("user://old.bms", &empty, 100));
    EXPECT_EQ(ReadBack("user://old.bms"), "previous");
}
} // namespace
