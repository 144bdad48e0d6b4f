// Bitmap-sequence files from memory (with their embedded PNG atlases).
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageLoader("bms", data, size);
}
