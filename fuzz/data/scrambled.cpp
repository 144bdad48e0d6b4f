// The scrambled save container: any input is checked safely, and scrambling any input gives it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cv/ScrambledContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t plainSize = 0;
    uint8_t* plain = UnscrambleContainer(data, size, &plainSize);
    // A successful unscramble must account for the whole input, payload plus header. The sum is
    // done in 64 bits so that a plainSize near the 32-bit limit cannot wrap round to a matching
    // value.
    if (plain != nullptr && (uint64_t)plainSize + kScrambleHeaderSize != size)
    {
        __builtin_trap();
    }
    free(plain);

    uint8_t* container = ScrambleContainer(data, (uint32_t)size);
    if (container == nullptr)
    {
        return 0;
    }
    uint8_t* back = UnscrambleContainer(container, size + kScrambleHeaderSize, &plainSize);
    // An empty input must still come back as a non-null buffer with plainSize 0; memcmp is then
    // skipped, since data may be null.
    if (back == nullptr || plainSize != size || (size > 0 && memcmp(back, data, size) != 0))
    {
        __builtin_trap();
    }
    free(back);
    free(container);
    return 0;
}
