// Bitmap-sequence files: a signature, the frame records and the atlas as an embedded PNG stream or as
// run-length coded pixels. Words are little-endian.
#include <cstdio>
#include <cstring>

#include "ImageCodecs.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Memory.h"

namespace
{
// Twelve characters plus the terminating zero, so 13 bytes are written and compared. A file that
// starts with "CV_Bm_Seq_v12" is refused, because its thirteenth byte is '2' instead of zero.
const char kSignature[13] = "CV_Bm_Seq_v1";
const uint8_t kAtlasTag[8] = {'A', 'T', 'L', 'A', 'S', 0, 0, 0};
// Four 32-bit words at offsets 0 to 12, then four 32-bit floats at 16 to 28. ReadFrame and
// WriteFrames must keep to the same layout.
const uint32_t kFrameRecordSize = 32;
// A sequence is an animation of at most a few hundred frames; the cap keeps the record array bounded.
const uint32_t kMaxFrameCount = 65536;
// Bytes of one run: a count and one pixel.
const uint32_t kRunSize = 5;

// The signs are tested before the casts, since a negative width would become a huge unsigned
// value. WritePNGAtlas relies on this check when it casts the size and builds row pointers into
// the pixels.
bool HasPixels(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->pixels != nullptr && bitmap->pixel_width > 0 &&
           bitmap->pixel_height > 0 &&
           CVI_IsImageSizeAcceptable((uint64_t)bitmap->pixel_width, (uint64_t)bitmap->pixel_height);
}
} // namespace

void ImageLoaderBMS::Report(const char* message) const
{
    CV_Core_Report(2, "ImageLoaderBMS: %s - '%s'.", message, GetSourceName());
}

// Reports its own failure, so callers just return false. *value is left unchanged in that case.
bool ImageLoaderBMS::ReadWord(uint32_t* value)
{
    uint8_t bytes[4];
    if (!ReadExact(bytes, 4))
    {
        Report("failed to read source");
        return false;
    }
    *value = CVI_ReadLE32(bytes);
    return true;
}

// Reads no further than the signature; ReadPixels carries on from the byte after it. The pointer
// is kept, so the bitmap must still exist when ReadPixels runs.
bool ImageLoaderBMS::Initialize(cv_bitmap_t* bitmap)
{
    sequence = bitmap;
    if (sequence == nullptr)
    {
        return false;
    }
    return ReadSignature();
}

bool ImageLoaderBMS::ReadSignature()
{
    char signature[sizeof(kSignature)];
    if (!ReadExact(signature, sizeof(signature)))
    {
        Report("failed to read source");
        return false;
    }
    if (memcmp(signature, kSignature, sizeof(kSignature)) != 0)
    {
        Report("invalid signature");
        return false;
    }
    return true;
}

// Takes the count as stored. ReadChunk checks its range before anything is allocated or indexed
// with it.
bool ImageLoaderBMS::ReadFrameCount()
{
    if (!ReadWord(&frameCount))
    {
        return false;
    }
    // The pixel-format tag is always "RGBA".
    Skip(4);
    return true;
}

// Accepts a single kind of chunk, then makes sure sequence->frames has room for frameCount
// records. It must run after ReadFrameCount and before the frame loop in ReadPixels.
bool ImageLoaderBMS::ReadChunk()
{
    uint8_t tag[8];
    if (!ReadExact(tag, sizeof(tag)))
    {
        Report("failed to read source");
        return false;
    }
    // The loader has no use for the word after the tag; WriteAtlasChunk stores 0 there.
    Skip(4);
    if (memcmp(tag, kAtlasTag, sizeof(tag)) != 0)
    {
        // The tag need not end in a zero, so it is copied into a buffer with a ninth byte that
        // stays zero.
        char text[9] = {};
        memcpy(text, tag, 8);
        CV_Core_Log(1, "ImageLoaderBMS: unknown chunk '%s' - '%s'.", text, GetSourceName());
        return false;
    }
    // Checked before the records are allocated: a count the data cannot hold is a truncated file.
    if (frameCount > kMaxFrameCount)
    {
        char message[64];
        snprintf(message, sizeof(message), "invalid frame count (%u)", frameCount);
        Report(message);
        return false;
    }
    // Besides the records, the 4-byte atlas format tag has to fit: 3 frames need 3 * 32 + 4 = 100
    // remaining bytes.
    if ((uint64_t)frameCount * kFrameRecordSize + 4 > GetRemainingSize())
    {
        Report("failed to read source");
        return false;
    }
    // An array that already has room is kept, such as 8 records for a file with 5 frames. A
    // negative count, a short array or a missing one leads to a new zeroed array.
    if (sequence->frame_count < 0 || (uint32_t)sequence->frame_count < frameCount ||
        sequence->frames == nullptr)
    {
        cv_bitmap_t* frames = nullptr;
        if (frameCount > 0)
        {
            // The frame cap keeps this product within 32 bits as long as cv_bitmap_t is smaller
            // than 65536 bytes.
            uint32_t bytes = frameCount * (uint32_t)sizeof(cv_bitmap_t);
            frames = (cv_bitmap_t*)CV_Core_Allocate(bytes);
            if (frames == nullptr)
            {
                return false;
            }
            memset(frames, 0, bytes);
        }
        // The old array is released after the new one exists, so a failed allocation leaves the
        // sequence as it was.
        CV_Core_Free(sequence->frames);
        sequence->frames = frames;
    }
    sequence->frame_count = (int32_t)frameCount;
    return true;
}

// The atlas is attached to the sequence as the last step; if the name cannot be allocated, the
// half-built bitmap is freed here and sequence->atlas stays null.
bool ImageLoaderBMS::CreateAtlasBitmap()
{
    cv_bitmap_t* atlas = (cv_bitmap_t*)CV_Core_Allocate(sizeof(cv_bitmap_t));
    if (atlas == nullptr)
    {
        return false;
    }
    memset(atlas, 0, sizeof(cv_bitmap_t));
    const char* source = GetSourceName();
    // The 1 is for the terminating zero: a source called "run.bms" gives 6 + 7 + 1 = 14 bytes for
    // "atlas:run.bms".
    size_t length = strlen("atlas:") + strlen(source) + 1;
    atlas->name = (char*)CV_Core_Allocate((uint32_t)length);
    if (atlas->name == nullptr)
    {
        CV_Core_Free(atlas);
        return false;
    }
    snprintf(atlas->name, length, "atlas:%s", source);
    atlas->name_hash = CVI_HashBitmapName(atlas->name);
    atlas->reference_count = 1;
    atlas->format = CV_TEXTURE_FORMAT_RGBA8;
    atlas->type = CV_TEXTURE_TYPE_2D;
    atlas->mip_levels = 1;
    atlas->state = CV_BITMAP_STATE_READY;
    sequence->atlas = atlas;
    return true;
}

bool ImageLoaderBMS::ReadFrame(cv_bitmap_t* frame)
{
    uint8_t record[kFrameRecordSize];
    if (!ReadExact(record, sizeof(record)))
    {
        Report("failed to read source");
        return false;
    }
    frame->pixel_width = (int32_t)CVI_ReadLE32(record);
    frame->pixel_height = (int32_t)CVI_ReadLE32(record + 4);
    frame->current_frame = (int32_t)CVI_ReadLE32(record + 8);
    frame->frame_info = CVI_ReadLE32(record + 12);
    float* uv[4] = {&frame->uv_left, &frame->uv_top, &frame->uv_right, &frame->uv_bottom};
    for (int i = 0; i < 4; ++i)
    {
        // The file holds the bit pattern of a float, so the bits are copied instead of converted:
        // 0x3F800000 becomes 1.0.
        uint32_t bits = CVI_ReadLE32(record + 16 + i * 4);
        memcpy(uv[i], &bits, sizeof(bits));
    }
    frame->width = frame->pixel_width;
    frame->height = frame->pixel_height;
    return true;
}

// Fills the sequence given to Initialize rather than the caller's rows. A failure part of the way
// through leaves the frames and the atlas attached to the sequence; nothing is rolled back here.
bool ImageLoaderBMS::ReadPixels(uint8_t** rows, bool rgba)
{
    (void)rows;
    (void)rgba;
    if (sequence == nullptr || !ReadFrameCount() || !ReadChunk())
    {
        return false;
    }
    // The atlas has to exist before the loop, because each frame stores its pointer. An atlas the
    // sequence already has is reused.
    if (sequence->atlas == nullptr && !CreateAtlasBitmap())
    {
        return false;
    }
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        cv_bitmap_t* frame = &sequence->frames[i];
        frame->format = CV_TEXTURE_FORMAT_RGBA8;
        frame->type = CV_TEXTURE_TYPE_2D;
        frame->mip_levels = 1;
        frame->atlas = sequence->atlas;
        if (!ReadFrame(frame))
        {
            return false;
        }
    }
    return ReadAtlas();
}

bool ImageLoaderBMS::ReadAtlas()
{
    uint8_t tag[4];
    if (!ReadExact(tag, sizeof(tag)))
    {
        Report("failed to read source");
        return false;
    }
    // Comparing four bytes includes the terminating zero of the literal, so "PNGX" does not match.
    if (memcmp(tag, "PNG", 4) == 0)
    {
        return ReadPNGAtlas();
    }
    if (memcmp(tag, "RLE", 4) == 0)
    {
        return ReadRLEAtlas();
    }
    char text[5] = {};
    memcpy(text, tag, 4);
    char message[64];
    snprintf(message, sizeof(message), "unknown atlas format '%s'", text);
    Report(message);
    return false;
}

bool ImageLoaderBMS::ReadPNGAtlas()
{
    uint32_t length = 0;
    if (!ReadWord(&length))
    {
        return false;
    }
    // Checked before the allocation, so a damaged length cannot ask for more memory than the
    // source has bytes left.
    if (length == 0 || length > GetRemainingSize())
    {
        Report("failed to read source");
        return false;
    }
    uint8_t* stream = (uint8_t*)CV_Core_Allocate(length);
    if (stream == nullptr)
    {
        return false;
    }
    bool loaded = false;
    if (!ReadExact(stream, length))
    {
        Report("failed to read source");
    }
    else
    {
        loaded = CVI_LoadBitmapFromMemory(sequence->atlas, "png", stream, length);
    }
    // Reached after a failed read as well as after the decode, so the temporary stream is released
    // on both paths.
    CV_Core_Free(stream);
    return loaded;
}

bool ImageLoaderBMS::ReadRLEAtlas()
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadWord(&width) || !ReadWord(&height))
    {
        return false;
    }
    if (!CVI_IsImageSizeAcceptable(width, height))
    {
        char message[64];
        snprintf(message, sizeof(message), "atlas dimensions too large (%ux%u)", width, height);
        Report(message);
        return false;
    }
    // Widened before multiplying so the product cannot wrap. For the size check below, 16 x 16
    // gives 256 pixels, thus (256 + 254) / 255 = 2 runs, or at least 10 bytes.
    uint64_t pixelCount = (uint64_t)width * height;
    // Each run yields at most 255 pixels: fewer bytes than that cannot complete the atlas.
    if ((pixelCount + 254) / 255 * kRunSize > GetRemainingSize())
    {
        Report("failed to read source");
        return false;
    }
    cv_bitmap_t* atlas = sequence->atlas;
    uint8_t* pixels = nullptr;
    // With no pixels the pointer stays null, and DecodeRLE succeeds at once without touching it.
    if (pixelCount > 0)
    {
        pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(pixelCount * 4));
        if (pixels == nullptr)
        {
            return false;
        }
    }
    CV_Core_Free(atlas->pixels);
    atlas->pixels = pixels;
    atlas->pixel_width = (int32_t)width;
    atlas->pixel_height = (int32_t)height;
    if (!DecodeRLE(pixels, pixelCount))
    {
        // A partly decoded image must not stay on the atlas, so the buffer is dropped and the
        // pixel size returns to zero.
        CV_Core_Free(atlas->pixels);
        atlas->pixels = nullptr;
        atlas->pixel_width = 0;
        atlas->pixel_height = 0;
        return false;
    }
    atlas->width = (int32_t)width;
    atlas->height = (int32_t)height;
    atlas->flags |= CV_BITMAP_FLAG_ALPHA;
    sequence->frame_rate = 30.0f;
    return true;
}

// Treats the atlas as one linear array of 4-byte pixels, so a run may continue from the end of one
// row into the next.
bool ImageLoaderBMS::DecodeRLE(uint8_t* pixels, uint64_t pixel_count)
{
    uint64_t done = 0;
    ImageBlockReader reader(this);
    while (done < pixel_count)
    {
        uint8_t run[kRunSize];
        if (!reader.Read(run, kRunSize))
        {
            Report("failed to read source");
            return false;
        }
        uint32_t count = run[0];
        // Tested before copying, so a run cannot write past the buffer: a count of 3 with 2 pixels
        // left fails. A count of 0 adds no pixel but still consumes its 5 bytes.
        if (count > pixel_count - done)
        {
            return false;
        }
        // With done at 5, the run 3, 10, 20, 30, 40 stores the pixel 10, 20, 30, 40 at byte
        // offsets 20, 24 and 28 and leaves done at 8.
        for (uint32_t k = 0; k < count; ++k, ++done)
        {
            memcpy(pixels + done * 4, run + 1, 4);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

void ImageWriterBMS::Report(const char* message) const
{
    CV_Core_Report(2, "ImageWriterBMS: %s - '%s'.", message, GetDestinationName());
}

// A sequence needs its frame records as well as pixels, so a single image is refused;
// WriteSequence does the writing.
bool ImageWriterBMS::WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality)
{
    (void)bitmap;
    (void)rows;
    (void)quality;
    return false;
}

// Unlike the loader's ReadWord, this reports nothing; the callers do.
bool ImageWriterBMS::WriteWord(uint32_t value)
{
    uint8_t bytes[4];
    CVI_WriteLE32(bytes, value);
    return WriteBytes(bytes, sizeof(bytes));
}

bool ImageWriterBMS::WriteSequence(cv_bitmap_t* sequence, int quality)
{
    (void)quality;
    if (sequence == nullptr)
    {
        return false;
    }
    // Validated before the first byte is written. The frames array is required just when
    // frame_count is above zero.
    if (sequence->frame_count < 0 || (sequence->frame_count > 0 && sequence->frames == nullptr) ||
        !HasPixels(sequence->atlas))
    {
        Report("sequence has no frames or no atlas pixels");
        AbandonDestination();
        return false;
    }
    if (!WriteHeader(sequence) || !WriteAtlasChunk(sequence))
    {
        AbandonDestination();
        return false;
    }
    return true;
}

// Writes 13 + 4 + 4 = 21 bytes in the order ReadSignature and ReadFrameCount consume them.
bool ImageWriterBMS::WriteHeader(cv_bitmap_t* sequence)
{
    if (!WriteBytes(kSignature, sizeof(kSignature)) || !WriteWord((uint32_t)sequence->frame_count) ||
        !WriteBytes("RGBA", 4))
    {
        Report("failed to write to destination");
        return false;
    }
    return true;
}

bool ImageWriterBMS::WriteAtlasChunk(cv_bitmap_t* sequence)
{
    if (!WriteBytes(kAtlasTag, sizeof(kAtlasTag)) || !WriteWord(0))
    {
        Report("failed to write to destination");
        return false;
    }
    // The records must come first, since the loader reads frameCount of them before it looks for
    // the atlas format tag.
    return WriteFrames(sequence) && WritePNGAtlas(sequence->atlas);
}

bool ImageWriterBMS::WriteFrames(cv_bitmap_t* sequence)
{
    for (int32_t i = 0; i < sequence->frame_count; ++i)
    {
        const cv_bitmap_t* frame = &sequence->frames[i];
        // A frame linked to an earlier equal one draws the place that one was packed into.
        const cv_bitmap_t* packed = frame->owner != nullptr ? frame->owner : frame;
        uint8_t record[kFrameRecordSize];
        CVI_WriteLE32(record, (uint32_t)frame->pixel_width);
        CVI_WriteLE32(record + 4, (uint32_t)frame->pixel_height);
        CVI_WriteLE32(record + 8, (uint32_t)frame->current_frame);
        CVI_WriteLE32(record + 12, frame->frame_info);
        // Only the texture coordinates come from the packed frame; size, frame number and info
        // above are the frame's own.
        const float uv[4] = {packed->uv_left, packed->uv_top, packed->uv_right, packed->uv_bottom};
        for (int k = 0; k < 4; ++k)
        {
            uint32_t bits;
            memcpy(&bits, &uv[k], sizeof(bits));
            CVI_WriteLE32(record + 16 + k * 4, bits);
        }
        if (!WriteBytes(record, sizeof(record)))
        {
            Report("failed to write to destination");
            return false;
        }
    }
    return true;
}

bool ImageWriterBMS::WritePNGAtlas(cv_bitmap_t* atlas)
{
    if (!WriteBytes("PNG", 4))
    {
        Report("failed to write to destination");
        return false;
    }
    // The PNG size is unknown until it is encoded, so a zero word holds its place and is
    // overwritten afterwards.
    uint64_t lengthPosition = CV_File_GetFilePosition(file);
    if (!WriteWord(0))
    {
        Report("failed to write to destination");
        return false;
    }
    uint32_t height = (uint32_t)atlas->pixel_height;
    size_t stride = (size_t)atlas->pixel_width * 4;
    uint8_t** rows = (uint8_t**)CV_Core_Allocate((uint32_t)(sizeof(uint8_t*) * height));
    if (rows == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < height; ++i)
    {
        rows[i] = atlas->pixels + i * stride;
    }
    ImageWriterPNG png(file);
    bool encoded = png.WriteImage(atlas, rows, 100);
    CV_Core_Free(rows);
    if (!encoded)
    {
        Report("failed to write to destination");
        return false;
    }
    uint64_t endPosition = CV_File_GetFilePosition(file);
    // The seeks below take 32-bit signed offsets, so a larger end position is refused before the
    // casts.
    if (endPosition < lengthPosition + 4 || endPosition > 0x7FFFFFFFu)
    {
        Report("failed to write to destination");
        return false;
    }
    CV_File_SeekFile(file, (int32_t)lengthPosition, 0);
    // The length excludes its own 4 bytes: a word at position 101 and an end at 1105 give 1105 -
    // 101 - 4 = 1000.
    bool lengthWritten = WriteWord((uint32_t)(endPosition - lengthPosition - 4));
    // Moves back behind the PNG data, even if the length could not be written, so the position
    // does not stay in the middle of the file.
    CV_File_SeekFile(file, (int32_t)endPosition, 0);
    if (!lengthWritten)
    {
        Report("failed to write to destination");
        return false;
    }
    return true;
}
