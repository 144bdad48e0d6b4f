// Screenshots: RGBA8 pixels to a PNG file through libpng.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/PlatformLinux.h"

namespace
{
// Largest side accepted: keeps the row table and the file within reason.
const int32_t kMaxSide = 16384;

// libpng reports errors by longjmp; nothing in this frame needs destroying, so the jump is safe.
bool WritePNGStream(FILE* file, int32_t width, int32_t height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
    {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in any libpng call below lands here with a nonzero value, so both structs are freed
    // on that path too. The rows and the file stay with the caller, which releases them whatever
    // the result.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool CVI_PlatformWritePNG(const char* path, int32_t width, int32_t height, const uint8_t* rgba, bool flip)
{
    // The size limits come before any arithmetic, so the row table and the stride are computed
    // from positive, bounded values.
    if (path == nullptr || path[0] == 0 || rgba == nullptr || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide)
    {
        CVI_PlatformLog(1, "Screenshot not written: bad picture (%dx%d) or path.", width, height);
        return false;
    }
    png_bytep* rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * static_cast<size_t>(height)));
    if (rows == nullptr)
    {
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
    {
        // Flipping only reorders the row pointers and copies no pixels: with height 3, output rows
        // 0, 1, 2 read source rows 2, 1, 0.
        int32_t source = flip ? height - 1 - y : y;
        rows[y] = const_cast<png_bytep>(rgba + stride * static_cast<size_t>(source));
    }

    // Written beside the target and renamed, so that a reader never sees half a file.
    char temporary[4096];
    int written = snprintf(temporary, sizeof(temporary), "%s.tmp", path);
    // snprintf returns the length it wanted, so a result of 4096 or more means the name was cut;
    // the longest path that fits is 4091 bytes plus ".tmp".
    if (written <= 0 || written >= static_cast<int>(sizeof(temporary)))
    {
        free(rows);
        CVI_PlatformLog(1, "Screenshot not written: path too long.");
        return false;
    }
    FILE* file = fopen(temporary, "wb");
    if (file == nullptr)
    {
        free(rows);
        CVI_PlatformLog(1, "Screenshot not written: cannot open '%s'.", temporary);
        return false;
    }
    bool ok = WritePNGStream(file, width, height, rows);
    free(rows);
    // The call stands before "&& ok" so that the flush and the close run even after a failed
    // write. Buffered data can still fail to reach the disk here, so both results count.
    ok = (fflush(file) == 0) && ok;
    ok = (fclose(file) == 0) && ok;
    // The rename comes after the close, when all data has been handed over, and replaces an
    // existing file at path in one step.
    if (ok && rename(temporary, path) != 0)
    {
        ok = false;
    }
    if (!ok)
    {
        // A failed attempt leaves no partial .tmp file behind, and an earlier screenshot at path
        // stays untouched.
        remove(temporary);
        CVI_PlatformLog(1, "Screenshot not written to '%s'.", path);
        return false;
    }
    CVI_PlatformLog(3, "Screenshot written to '%s' (%dx%d).", path, width, height);
    return true;
}
