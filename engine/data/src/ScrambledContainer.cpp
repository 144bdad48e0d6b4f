// Scrambled save container: signature, payload size, checksum, then the payload shifted by position and key.
#include "cv/ScrambledContainer.h"

#include <cstdlib>
#include <cstring>

// Packs a save payload behind a 22-byte header and unpacks it again, subtracting each byte's
// position and a repeating key byte on the way in and adding them on the way out. Both directions
// sum the shifted bytes, so a mismatch is found before the payload is handed over. Header offsets
// are fixed: signature and zero byte at 0, size at 14, checksum at 18.
const char kScrambleSignature[kScrambleSignatureLength + 1] = CV_SCRAMBLE_SIGNATURE;
// The key is the signature's characters taken as byte values.
const uint8_t kScrambleKey[kScrambleKeyLength] = {'C', 'V', '_', 'S', 'A', 'V', 'E',
                                                  '_', 'D', 'A', 'T', 'A', '1'};

static_assert(sizeof(CV_SCRAMBLE_SIGNATURE) == kScrambleSignatureLength + 1, "13 characters and a zero byte");

namespace
{
// Low byte first, whatever the machine's own order.
void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = (uint8_t)value;
    out[1] = (uint8_t)(value >> 8);
    out[2] = (uint8_t)(value >> 16);
    out[3] = (uint8_t)(value >> 24);
}

uint32_t GetU32(const uint8_t* in)
{
    return (uint32_t)in[0] | ((uint32_t)in[1] << 8) | ((uint32_t)in[2] << 16) | ((uint32_t)in[3] << 24);
}
} // namespace

bool IsScrambledContainer(const void* data, uint64_t length)
{
    // More than 21 bytes means the whole header is present.
    return data != nullptr && length > 21 &&
           memcmp(data, kScrambleSignature, kScrambleSignatureLength + 1) == 0;
}

uint8_t* ScrambleContainer(const void* plain, uint32_t size)
{
    if (plain == nullptr && size > 0)
    {
        return nullptr;
    }
    uint8_t* out = (uint8_t*)malloc((size_t)size + kScrambleHeaderSize);
    if (out == nullptr)
    {
        return nullptr;
    }
    const uint8_t* in = (const uint8_t*)plain;
    uint32_t checksum = 0;
    for (uint32_t i = 0; i < size; ++i)
    {
        // The result wraps within a byte: 'A' (65) at position 0 with key byte 67 gives -2, stored
        // as 254.
        uint8_t s = (uint8_t)(in[i] - (uint8_t)i - kScrambleKey[i % kScrambleKeyLength]);
        out[kScrambleHeaderSize + i] = s;
        // The byte counts as signed and the sum wraps at 32 bits; the reading side must do the
        // same.
        checksum += i * (uint32_t)(int32_t)(int8_t)s;
    }
    memcpy(out, kScrambleSignature, kScrambleSignatureLength + 1);
    PutU32(out + 14, size);
    PutU32(out + 18, checksum);
    return out;
}

uint8_t* UnscrambleContainer(const void* data, uint64_t length, uint32_t* size)
{
    if (size != nullptr)
    {
        *size = 0;
    }
    if (data == nullptr || length <= 21)
    {
        return nullptr;
    }
    const uint8_t* in = (const uint8_t*)data;
    if (memcmp(in, kScrambleSignature, kScrambleSignatureLength + 1) != 0)
    {
        return nullptr;
    }
    uint32_t n = GetU32(in + 14);
    // Added in 64 bits so that a huge size cannot wrap; extra bytes at the end are refused too.
    if ((uint64_t)n + kScrambleHeaderSize != length)
    {
        return nullptr;
    }
    // One spare byte so that readers can terminate the text.
    uint8_t* out = (uint8_t*)malloc((size_t)n + 1);
    if (out == nullptr)
    {
        return nullptr;
    }
    uint32_t checksum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t s = in[kScrambleHeaderSize + i];
        out[i] = (uint8_t)(s + (uint8_t)i + kScrambleKey[i % kScrambleKeyLength]);
        checksum += i * (uint32_t)(int32_t)(int8_t)s;
    }
    out[n] = 0;
    // On a mismatch the output is freed and the size stays 0.
    if (checksum != GetU32(in + 18))
    {
        free(out);
        return nullptr;
    }
    if (size != nullptr)
    {
        *size = n;
    }
    // The caller frees the result.
    return out;
}
