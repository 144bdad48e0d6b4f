// TGA files: true-colour images, uncompressed (type 2) or run-length coded (type 10), 24 or 32 bits.
#include <cstring>

#include "ImageCodecs.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"

namespace
{
// Converts between TGA byte streams and rows of 4-byte pixels; the enum values are byte offsets
// into the file header. Initialize must succeed before ReadPixels, since it fills the header, size
// and row order that decoding shares, and ValidateHeader limits them to what decoding handles.
// ReadPixels takes raw rows itself or hands run-length data to DecodeRLE, and both place rows
// through DestinationRow. The writer stands apart and emits an 18-byte header followed by
// uncompressed 32-bit rows.
enum
{
    kIdLength = 0,
    kImageType = 2,
    kWidth = 12,
    kHeight = 14,
    kPixelDepth = 16,
    kDescriptor = 17,
};
} // namespace

void ImageLoaderTGA::Report(const char* message) const
{
    CV_Core_Report(2, "ImageLoaderTGA: %s - '%s'.", message, GetSourceName());
}

uint64_t ImageLoaderTGA::GetDimensions()
{
    // Width sits in the low 32 bits and height in the high 32, so 640x480 comes back as (480 <<
    // 32) | 640.
    return (uint64_t)width | ((uint64_t)height << 32);
}

bool ImageLoaderTGA::Initialize(cv_bitmap_t* bitmap)
{
    (void)bitmap;
    if (!ReadExact(header, sizeof(header)))
    {
        Report("failed to read the header");
        return false;
    }
    // Fields are little-endian whatever the host.
    width = CVI_ReadLE16(header + kWidth);
    height = CVI_ReadLE16(header + kHeight);
    hasAlpha = header[kPixelDepth] == 32;
    // With bit 0x20 set the file's first row is the top one; with it clear the file starts at the
    // bottom.
    topToBottom = (header[kDescriptor] & 0x20) != 0;
    return ValidateHeader();
}

bool ImageLoaderTGA::ValidateHeader()
{
    char message[64];
    uint8_t type = header[kImageType];
    if (type != 2 && type != 10)
    {
        snprintf(message, sizeof(message), "unsupported image type (%hu)", (unsigned short)type);
        Report(message);
        return false;
    }
    uint8_t depth = header[kPixelDepth];
    if (depth != 24 && depth != 32)
    {
        snprintf(message, sizeof(message), "unsupported pixel depth (%hhu)", depth);
        Report(message);
        return false;
    }
    if (!CVI_IsImageSizeAcceptable(width, height))
    {
        snprintf(message, sizeof(message), "image dimensions too large (%ux%u)", (unsigned)width,
                 (unsigned)height);
        Report(message);
        return false;
    }
    return true;
}

// Maps a row's position in the file to the caller's top-first rows. In a bottom-up file of height
// 4, file row 0 lands in rows[3] and file row 3 in rows[0]. file_row must stay below height, or
// the subtraction wraps.
uint8_t* ImageLoaderTGA::DestinationRow(uint8_t** rows, uint32_t file_row) const
{
    return rows[topToBottom ? file_row : height - 1u - file_row];
}

bool ImageLoaderTGA::ReadPixels(uint8_t** rows, bool rgba)
{
    if (rows == nullptr)
    {
        return false;
    }
    // The optional ID field lies between the header and the pixels; left unread, it would be
    // decoded as image data.
    Skip(header[kIdLength]);
    if (header[kImageType] == 10)
    {
        return DecodeRLE(rows, rgba);
    }
    uint32_t bytesPerPixel = header[kPixelDepth] / 8u;
    // Holds one packed 24-bit row, so a width that passed ValidateHeader must not exceed
    // kCVImageMaxSide.
    uint8_t line[kCVImageMaxSide * 3];
    for (uint32_t i = 0; i < height; ++i)
    {
        uint8_t* row = DestinationRow(rows, i);
        if (bytesPerPixel == 4)
        {
            // These pixels already have four bytes, so they are read straight into the caller's
            // row and swapped there if needed.
            if (!ReadExact(row, (uint64_t)width * 4))
            {
                Report("failed to read image data row");
                return false;
            }
            if (rgba)
            {
                for (uint32_t x = 0; x < width; ++x)
                {
                    uint8_t blue = row[x * 4];
                    row[x * 4] = row[x * 4 + 2];
                    row[x * 4 + 2] = blue;
                }
            }
            continue;
        }
        if (!ReadExact(line, (uint64_t)width * 3))
        {
            Report("failed to read image data row");
            return false;
        }
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t* in = line + x * 3;
            uint8_t* out = row + x * 4;
            out[0] = rgba ? in[2] : in[0];
            out[1] = in[1];
            out[2] = rgba ? in[0] : in[2];
            out[3] = 255;
        }
    }
    return true;
}

// Packets may run across rows; each pixel goes straight to its place in the caller's rows.
bool ImageLoaderTGA::DecodeRLE(uint8_t** rows, bool rgba)
{
    const char* kMismatch =
        "failed to read image data, the size of the data does not match the image dimensions";
    uint32_t bytesPerPixel = header[kPixelDepth] / 8u;
    // If either side is 0 the total is 0, and the loop with its division by width never runs.
    uint64_t total = (uint64_t)width * height;
    uint64_t done = 0;
    ImageBlockReader reader(this);
    uint8_t packet[128 * 4];
    while (done < total)
    {
        uint8_t head = 0;
        if (!reader.Read(&head, 1))
        {
            Report(kMismatch);
            return false;
        }
        // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats one
        // pixel 4 times, 0x02 brings 3 separate pixels. The largest count, 128, just fits packet
        // at 4 bytes a pixel.
        uint32_t count = (head & 0x7Fu) + 1u;
        // done never passes total, so the subtraction cannot wrap. A packet reaching beyond the
        // last pixel is refused before any of it is stored.
        if (count > total - done)
        {
            Report(kMismatch);
            return false;
        }
        bool repeated = (head & 0x80) != 0;
        if (!reader.Read(packet, (repeated ? 1u : count) * bytesPerPixel))
        {
            Report(kMismatch);
            return false;
        }
        for (uint32_t k = 0; k < count; ++k, ++done)
        {
            const uint8_t* in = packet + (repeated ? 0u : k) * bytesPerPixel;
            // With width 10, done = 23 is file row 2, column 3, which is byte 12 of that row.
            uint8_t* out = DestinationRow(rows, (uint32_t)(done / width)) + (done % width) * 4;
            out[0] = rgba ? in[2] : in[0];
            out[1] = in[1];
            out[2] = rgba ? in[0] : in[2];
            out[3] = bytesPerPixel == 4 ? in[3] : 255;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

bool ImageWriterTGA::Fail(const char* message)
{
    CV_Core_Report(2, "ImageWriterTGA: %s - '%s'.", message, GetDestinationName());
    AbandonDestination();
    // The constant false lets a caller report, abandon the output and return in one statement.
    return false;
}

bool ImageWriterTGA::WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality)
{
    (void)quality;
    if (bitmap == nullptr || rows == nullptr)
    {
        return false;
    }
    uint32_t width = (uint32_t)bitmap->pixel_width;
    uint32_t height = (uint32_t)bitmap->pixel_height;
    // The header's 16-bit sides would silently wrap.
    if (bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        return Fail("image dimensions do not fit the format");
    }
    uint8_t header[18] = {};
    header[kImageType] = 2;
    CVI_WriteLE16(header + kWidth, (uint16_t)width);
    CVI_WriteLE16(header + kHeight, (uint16_t)height);
    header[kPixelDepth] = 32;
    // 0x28 joins 8 alpha bits (0x08) with top-row-first order (0x20), which is why the rows below
    // go out unflipped.
    header[kDescriptor] = 0x28;
    if (!WriteBytes(header, sizeof(header)))
    {
        return Fail("failed to write the header");
    }
    for (uint32_t i = 0; i < height; ++i)
    {
        // Pixels are written unchanged, so each row must already hold width * 4 bytes in blue,
        // green, red, alpha order.
        if (!WriteBytes(rows[i], (uint64_t)width * 4))
        {
            return Fail("failed to write image data row");
        }
    }
    return true;
}
