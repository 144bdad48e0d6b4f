// Shared body of the image loader targets: decode from memory the way the bitmap loader does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cv/Bitmap.h"
#include "cv/ImageLoader.h"
#include "cv/Memory.h"

// Pictures beyond this are refused here only to keep each run fast; the loaders' own limits are larger.
static const uint64_t kFuzzMaxPixels = 1u << 20;

inline void FreeSequenceData(cv_bitmap_t* bitmap)
{
    CV_Core_Free(bitmap->pixels);
    CV_Core_Free(bitmap->frames);
    if (bitmap->atlas != nullptr)
    {
        CV_Core_Free(bitmap->atlas->pixels);
        CV_Core_Free(bitmap->atlas->name);
        CV_Core_Free(bitmap->atlas);
    }
}

inline int FuzzImageLoader(const char* extension, const uint8_t* data, size_t size)
{
    ImageLoaderImplementation* loader = nullptr;
    if (!ImageLoader::Create(&loader, extension, nullptr, data, size))
    {
        return 0;
    }
    cv_bitmap_t bitmap = {};
    if (loader->Initialize(&bitmap))
    {
        uint64_t dimensions = loader->GetDimensions();
        uint64_t width = ImageLoaderImplementation::WidthOf(dimensions);
        uint64_t height = ImageLoaderImplementation::HeightOf(dimensions);
        if (width * height <= kFuzzMaxPixels)
        {
            uint8_t* pixels = (uint8_t*)malloc(width * height * 4 + 1);
            uint8_t** rows = (uint8_t**)malloc(sizeof(uint8_t*) * (height + 1));
            for (uint64_t i = 0; i < height; ++i)
            {
                rows[i] = pixels + i * width * 4;
            }
            // The byte order follows the size so that both layouts are exercised.
            loader->ReadPixels(rows, (size & 1) != 0);
            free(rows);
            free(pixels);
        }
    }
    delete loader;
    FreeSequenceData(&bitmap);
    return 0;
}
