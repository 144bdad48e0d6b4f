// Shared helpers of the bitmap record.
#include "cv/Bitmap.h"

int32_t CVI_HashBitmapName(const char* name)
{
    uint32_t hash = 0;
    for (const char* c = name; c != nullptr && *c != 0; ++c)
    {
        hash = hash * 37u + (uint8_t)*c;
    }
    return (int32_t)hash;
}
