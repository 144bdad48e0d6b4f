// The binary container from memory; a container that opens is written again and opens with the same segments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cv/DataContainer.h"

// Saves an opened container, reopens the result and compares segment counts, sizes and bytes by
// index, trapping on a difference; input that does not open is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataContainer container;
    if (!container.OpenMemory(data, size, "fuzz"))
    {
        return 0;
    }
    uint64_t written = 0;
    uint8_t* bytes = container.SaveToMemory(&written);
    DataContainer again;
    if (bytes == nullptr || !again.OpenMemory(bytes, written, "again") ||
        again.GetNumberOfSegments() != container.GetNumberOfSegments())
    {
        __builtin_trap();
    }
    for (int i = 0; i < container.GetNumberOfSegments(); ++i)
    {
        DataContainerSegment* a = container.GetSegmentByIndex(i);
        DataContainerSegment* b = again.GetSegmentByIndex(i);
        // Sizes are compared first, so memcmp stays within both segments, and it is not called for
        // empty ones, whose data may be null.
        if (a->dataSize != b->dataSize || (a->dataSize > 0 && memcmp(a->data, b->data, a->dataSize) != 0))
        {
            __builtin_trap();
        }
    }
    // The saved buffer is released here with free.
    free(bytes);
    return 0;
}
