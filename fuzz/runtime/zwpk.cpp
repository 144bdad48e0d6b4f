// The compressed byte-buffer container as it comes from files and the network.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cv/Memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
    {
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(size);
    const bool looks = CV_Core_IsCompressedBuffer(data, length);
    cv_byte_buffer_t* out = CV_Core_UncompressBuffer(data, length);
    if (out != nullptr)
    {
        // Only a container that passes the header check may inflate, and to exactly the declared size.
        uint32_t declared = 0;
        for (int i = 0; i < 4; ++i)
        {
            declared |= static_cast<uint32_t>(data[4 + i]) << (8 * i);
        }
        if (!looks || static_cast<uint32_t>(out->size) != declared || out->capacity != out->size)
        {
            __builtin_trap();
        }
        // What came out goes back in and round-trips.
        if (out->size > 0)
        {
            cv_byte_buffer_t* again = CV_Core_CompressBuffer(out->data, static_cast<uint32_t>(out->size));
            cv_byte_buffer_t* back =
                again != nullptr ? CV_Core_UncompressBuffer(again->data, static_cast<uint32_t>(again->size))
                                 : nullptr;
            if (back == nullptr || back->size != out->size || memcmp(back->data, out->data, out->size) != 0)
            {
                __builtin_trap();
            }
            CV_Core_FreeByteBuffer(back);
            CV_Core_FreeByteBuffer(again);
        }
        CV_Core_FreeByteBuffer(out);
    }
    return 0;
}
