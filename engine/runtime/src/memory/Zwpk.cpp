// The compressed byte-buffer container: "zwpk", u32 uncompressed size, u32 compressed size, zlib stream.
#include <climits>
#include <cstring>
#include <zlib.h>

#include "cv/Memory.h"

namespace
{

// Four bytes without a terminator, so they are copied and compared by length, not as a string.
const uint8_t kMagic[4] = {'z', 'w', 'p', 'k'};

// Deflate expands at most about 1032:1; a container declaring more cannot be genuine.
const uint64_t kMaxInflateRatio = 1032;

// Writes the low byte first whatever the byte order of the machine, and needs no alignment:
// 0x12345678 becomes 78 56 34 12.
void PutU32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

// Returns a new buffer to be released with CV_Core_FreeByteBuffer, or null for empty input or any
// failure.
cv_byte_buffer_t* CV_Core_CompressBuffer(const void* data, uint32_t size)
{
    if (data == nullptr || size == 0)
    {
        return nullptr;
    }
    // Room for the worst case zlib can produce, so incompressible input never fails.
    uLong bound = compressBound(static_cast<uLong>(size));
    // The bound plus the header must fit the int that CV_Core_CreateByteBuffer takes.
    if (bound > static_cast<uLong>(INT_MAX) - CV_ZWPK_HEADER_SIZE)
    {
        return nullptr;
    }
    cv_byte_buffer_t* buffer = CV_Core_CreateByteBuffer(static_cast<int>(bound) + CV_ZWPK_HEADER_SIZE);
    if (buffer == nullptr || buffer->data == nullptr)
    {
        CV_Core_FreeByteBuffer(buffer);
        return nullptr;
    }
    memcpy(buffer->data, kMagic, 4);
    // On entry this is the room behind the header; compress2 replaces it with the length it really
    // wrote.
    uLongf compressedSize = bound;
    if (compress2(buffer->data + CV_ZWPK_HEADER_SIZE, &compressedSize, static_cast<const Bytef*>(data),
                  static_cast<uLong>(size), 9) != Z_OK)
    {
        CV_Core_FreeByteBuffer(buffer);
        return nullptr;
    }
    PutU32(buffer->data + 4, size);
    PutU32(buffer->data + 8, static_cast<uint32_t>(compressedSize));
    // Only size shrinks to the bytes in use; capacity still tells the worst-case allocation.
    buffer->size = static_cast<int32_t>(compressedSize) + CV_ZWPK_HEADER_SIZE;
    return buffer;
}

// The stored compressed size must match the remaining bytes exactly, so a cut-off container or one
// with extra bytes behind it is refused. The length test comes first, as the header reads and the
// subtraction rely on it.
bool CV_Core_IsCompressedBuffer(const void* data, uint32_t size)
{
    if (data == nullptr || size <= CV_ZWPK_HEADER_SIZE)
    {
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return memcmp(bytes, kMagic, 4) == 0 && GetU32(bytes + 8) == size - CV_ZWPK_HEADER_SIZE;
}

cv_byte_buffer_t* CV_Core_UncompressBuffer(const void* data, uint32_t size)
{
    if (!CV_Core_IsCompressedBuffer(data, size))
    {
        return nullptr;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // This figure is only a claim until it passes the limits below: a stream of 10 bytes may
    // declare at most 10320. The product is formed in 64 bits so that it cannot wrap.
    const uint32_t uncompressedSize = GetU32(bytes + 4);
    const uint32_t compressedSize = size - CV_ZWPK_HEADER_SIZE;
    // The size comes from outside: check it before it decides an allocation.
    if (uncompressedSize > CV_ZWPK_MAX_UNCOMPRESSED_SIZE ||
        static_cast<uint64_t>(uncompressedSize) > static_cast<uint64_t>(compressedSize) * kMaxInflateRatio)
    {
        return nullptr;
    }
    cv_byte_buffer_t* buffer = CV_Core_CreateByteBuffer(static_cast<int>(uncompressedSize));
    // Null data is expected when the declared size is zero, so it counts as a failure only for a
    // larger size.
    if (buffer == nullptr || (uncompressedSize > 0 && buffer->data == nullptr))
    {
        CV_Core_FreeByteBuffer(buffer);
        return nullptr;
    }
    // Gives zlib a valid one-byte target when the declared size is zero. A stream that then yields
    // a byte fails the length test below.
    Bytef scratch = 0;
    Bytef* target = uncompressedSize > 0 ? buffer->data : &scratch;
    uLongf produced = uncompressedSize > 0 ? static_cast<uLongf>(uncompressedSize) : 1;
    int result =
        uncompress(target, &produced, bytes + CV_ZWPK_HEADER_SIZE, static_cast<uLong>(compressedSize));
    // A stream shorter than declared still returns Z_OK, so the produced length has to be compared
    // too.
    if (result != Z_OK || produced != static_cast<uLongf>(uncompressedSize))
    {
        CV_Core_FreeByteBuffer(buffer);
        return nullptr;
    }
    return buffer;
}
