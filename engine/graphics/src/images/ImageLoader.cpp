// Loader and writer factories, the memory source and the shared reading and writing helpers.
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "ImageCodecs.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/Memory.h"

// Picks an image codec by file extension, feeds it bytes from a file or a memory block, and moves
// pixels between codec rows and a cv_bitmap_t. Loading runs from ImageLoader::Create through
// Initialize, GetDimensions and ReadPixels, with CVI_LoadBitmapFromMemory as the complete example.
// Writing runs from ImageWriter::Create to WriteBitmap, which asks the writer which layout it
// takes and hands over matching rows. The base classes share the reading, skipping, writing and
// abandoning helpers that the codecs call.
bool CVI_IsImageSizeAcceptable(uint64_t width, uint64_t height)
{
    // The sides are tested first, so the product is not reached with huge values: 2^32 by 2^32
    // would wrap to 0 and pass the pixel limit. Zero sides are accepted here, so callers that need
    // pixels test for them separately.
    return width <= kCVImageMaxSide && height <= kCVImageMaxSide && width * height <= kCVImageMaxPixels;
}

// Copies at most what is left and returns that amount. With size 100 and position 90, a request
// for 20 copies 10, and the next one returns 0.
uint64_t ImageSource::Read(void* buffer, uint64_t count)
{
    // A skip may have carried the position past the end.
    if (position >= size)
    {
        return 0;
    }
    uint64_t available = size - position;
    uint64_t copied = count < available ? count : available;
    if (copied > 0)
    {
        memcpy(buffer, data + position, (size_t)copied);
        position += copied;
    }
    return copied;
}

// ---------------------------------------------------------------------------------------------------------
// Loaders

ImageLoaderImplementation::ImageLoaderImplementation(cv_file_t* open_file, ImageSource* memory_source)
    : file(open_file), source(memory_source)
{
}

// The loader owns the memory source object, but neither the bytes it points to nor the file is
// released here.
ImageLoaderImplementation::~ImageLoaderImplementation()
{
    delete source;
}

const char* ImageLoaderImplementation::GetSourceName() const
{
    if (file != nullptr && file->path != nullptr)
    {
        return file->path;
    }
    return "MEMORY";
}

// The memory source takes precedence over the file. ImageLoader::Create supplies one whenever the
// file is null, so a loader made there has something to read from.
uint64_t ImageLoaderImplementation::Read(void* buffer, uint64_t count)
{
    if (source != nullptr)
    {
        return source->Read(buffer, count);
    }
    return CV_File_ReadFile(buffer, count, file);
}

void ImageLoaderImplementation::Skip(uint32_t count)
{
    if (source != nullptr)
    {
        source->Skip(count);
    }
    else if (file != nullptr && count > 0)
    {
        // Larger skips go in steps that fit the seek's signed offset.
        while (count > 0)
        {
            // A count of 0xFFFFFFFF takes three steps of 0x40000000 and a last one of 0x3FFFFFFF.
            uint32_t step = count > 0x40000000u ? 0x40000000u : count;
            CV_File_SeekFile(file, (int32_t)step, 1);
            count -= step;
        }
    }
}

// Gives 0 instead of a wrapped, huge unsigned number when a skip has moved the position past the
// end.
uint64_t ImageLoaderImplementation::GetRemainingSize() const
{
    if (source != nullptr)
    {
        return source->position < source->size ? source->size - source->position : 0;
    }
    if (file == nullptr)
    {
        return 0;
    }
    uint64_t position = CV_File_GetFilePosition(file);
    return position < file->size ? file->size - position : 0;
}

// Serves small reads from a block to save calls to the loader. Because it reads ahead, the
// loader's own position is usually beyond the bytes handed out, so direct reads must not be mixed
// in. On false, out may already hold part of the data.
bool ImageBlockReader::Read(uint8_t* out, uint32_t count)
{
    while (count > 0)
    {
        if (used == filled)
        {
            filled = (uint32_t)loader->Read(block, sizeof(block));
            used = 0;
            if (filled == 0)
            {
                return false;
            }
        }
        // With 3 bytes left in the block and 5 wanted, this takes 3, refills, then takes 2.
        uint32_t take = filled - used < count ? filled - used : count;
        memcpy(out, block + used, take);
        used += take;
        out += take;
        count -= take;
    }
    return true;
}

// Any pointer already in *loader is overwritten without being deleted, unlike in
// ImageWriter::Create. The extension comes without a dot and matches in any letter case. With a
// file given, data and size are ignored; without one, the bytes are used in place and must outlive
// the loader.
bool ImageLoader::Create(ImageLoaderImplementation** loader, const char* extension, cv_file_t* file,
                         const void* data, uint64_t size)
{
    if (loader == nullptr)
    {
        return false;
    }
    *loader = nullptr;
    int kind = -1;
    // The index found here selects the case in the switch below, so the two must change together.
    // The writer's table has a different order.
    static const char* const kExtensions[] = {"bms", "jpg", "png", "tga"};
    for (int i = 0; extension != nullptr && i < 4; ++i)
    {
        if (strcasecmp(extension, kExtensions[i]) == 0)
        {
            kind = i;
            break;
        }
    }
    if (kind < 0)
    {
        const char* name = file != nullptr && file->path != nullptr ? file->path : "MEMORY";
        CV_Core_Report(2, "ImageLoader: unsupported file format '%s' - '%s'.",
                       extension != nullptr ? extension : "(null)", name);
        return false;
    }
    ImageSource* source = nullptr;
    if (file == nullptr)
    {
        // Null data becomes an empty source, so the codec sees an immediate end of data instead of
        // a null pointer.
        source = new (std::nothrow) ImageSource{0, (const uint8_t*)data, data != nullptr ? size : 0};
        if (source == nullptr)
        {
            return false;
        }
    }
    switch (kind)
    {
    case 0:
        *loader = new (std::nothrow) ImageLoaderBMS(file, source);
        break;
    case 1:
        *loader = new (std::nothrow) ImageLoaderJPEG(file, source);
        break;
    case 2:
        *loader = new (std::nothrow) ImageLoaderPNG(file, source);
        break;
    default:
        *loader = new (std::nothrow) ImageLoaderTGA(file, source);
        break;
    }
    if (*loader == nullptr)
    {
        // No loader exists to take over the source, so it is freed here.
        delete source;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Writers

bool ImageWriterImplementation::WriteSequence(cv_bitmap_t* sequence, int quality)
{
    (void)sequence;
    (void)quality;
    // The default refuses: a writer overrides WriteSequence, WriteImage or both, and
    // WritesSingleImage tells WriteBitmap which to call.
    return false;
}

bool ImageWriterImplementation::WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality)
{
    (void)bitmap;
    (void)rows;
    (void)quality;
    return false;
}

const char* ImageWriterImplementation::GetDestinationName() const
{
    return file != nullptr && file->path != nullptr ? file->path : "";
}

bool ImageWriterImplementation::WriteBytes(const void* data, uint64_t count)
{
    if (file == nullptr)
    {
        return false;
    }
    // A short write counts as failure. Zero bytes succeed without touching the file, which lets
    // codecs flush an empty buffer.
    return count == 0 || CV_File_WriteFile(data, count, file) == count;
}

void ImageWriterImplementation::AbandonDestination()
{
    if (file != nullptr && file->file != nullptr)
    {
        file->file->Abandon();
    }
}

// Deletes whatever *writer holds first, so the caller must pass in null or a writer it owns, never
// an uninitialized pointer. The pointer is null after a failure.
bool ImageWriter::Create(ImageWriterImplementation** writer, cv_file_t* destination)
{
    if (writer == nullptr)
    {
        return false;
    }
    delete *writer;
    *writer = nullptr;
    const char* name = destination != nullptr && destination->path != nullptr ? destination->path : "";
    // Only a '.' in the last path part starts an extension.
    const char* extension = nullptr;
    // Walks back from the end, looking at the character before c. "dir/pic.PNG" yields "PNG",
    // while "a.b/pic" stops at the slash with no extension.
    for (const char* c = name + strlen(name); c > name; --c)
    {
        if (c[-1] == '/')
        {
            break;
        }
        if (c[-1] == '.')
        {
            extension = c;
            break;
        }
    }
    int kind = -1;
    // The order matches the switch below, not the loader's table.
    static const char* const kExtensions[] = {"bms", "png", "jpg", "tga"};
    for (int i = 0; extension != nullptr && i < 4; ++i)
    {
        if (strcasecmp(extension, kExtensions[i]) == 0)
        {
            kind = i;
            break;
        }
    }
    if (kind < 0 || destination == nullptr)
    {
        CV_Core_Report(2, "ImageWriter: unsupported file format '%s' - '%s'.",
                       extension != nullptr ? extension : "(null)", name);
        return false;
    }
    switch (kind)
    {
    case 0:
        *writer = new (std::nothrow) ImageWriterBMS(destination);
        break;
    case 1:
        *writer = new (std::nothrow) ImageWriterPNG(destination);
        break;
    case 2:
        *writer = new (std::nothrow) ImageWriterJPEG(destination);
        break;
    default:
        *writer = new (std::nothrow) ImageWriterTGA(destination);
        break;
    }
    return *writer != nullptr;
}

namespace
{
// The pixel block's own size: the drawn size may differ (a manifest can scale it).
bool HasWritablePixels(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr && bitmap->pixels != nullptr && bitmap->pixel_width > 0 &&
           bitmap->pixel_height > 0 &&
           CVI_IsImageSizeAcceptable((uint64_t)bitmap->pixel_width, (uint64_t)bitmap->pixel_height);
}
} // namespace

// For formats that take RGBA as stored: the rows point straight into the bitmap, so nothing is
// copied and only the pointer array is freed.
bool ImageWriter::WriteRGBARows(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality)
{
    if (writer == nullptr || !HasWritablePixels(bitmap))
    {
        return false;
    }
    uint32_t height = (uint32_t)bitmap->pixel_height;
    size_t stride = (size_t)bitmap->pixel_width * 4;
    uint8_t** rows = (uint8_t**)CV_Core_Allocate((uint32_t)(sizeof(uint8_t*) * height));
    if (rows == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < height; ++i)
    {
        rows[i] = bitmap->pixels + i * stride;
    }
    bool written = writer->WriteImage(bitmap, rows, quality);
    CV_Core_Free(rows);
    return written;
}

// For formats that need another channel order or no alpha. It builds a packed copy with 3 or 4
// bytes a pixel and leaves the bitmap untouched.
bool ImageWriter::WriteConvertedRows(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality)
{
    if (writer == nullptr || !HasWritablePixels(bitmap))
    {
        return false;
    }
    bool alpha = writer->SupportsAlpha();
    bool bgr = writer->UsesBGROrder();
    uint32_t width = (uint32_t)bitmap->pixel_width;
    uint32_t height = (uint32_t)bitmap->pixel_height;
    uint32_t channels = alpha ? 4 : 3;
    size_t stride = (size_t)width * channels;
    uint8_t* converted = (uint8_t*)CV_Core_Allocate((uint32_t)(stride * height));
    uint8_t** rows = (uint8_t**)CV_Core_Allocate((uint32_t)(sizeof(uint8_t*) * height));
    if (converted == nullptr || rows == nullptr)
    {
        CV_Core_Free(converted);
        CV_Core_Free(rows);
        return false;
    }
    const uint8_t* in = bitmap->pixels;
    uint8_t* out = converted;
    for (uint64_t i = 0; i < (uint64_t)width * height; ++i, in += 4, out += channels)
    {
        // A pixel of 10, 20, 30, 40 becomes 30, 20, 10 for a BGR writer without alpha, and 30, 20,
        // 10, 40 with it.
        out[0] = bgr ? in[2] : in[0];
        out[1] = in[1];
        out[2] = bgr ? in[0] : in[2];
        if (alpha)
        {
            out[3] = in[3];
        }
    }
    for (uint32_t i = 0; i < height; ++i)
    {
        rows[i] = converted + i * stride;
    }
    bool written = writer->WriteImage(bitmap, rows, quality);
    CV_Core_Free(rows);
    CV_Core_Free(converted);
    return written;
}

// Sequence writers get the whole bitmap and fetch their own pixels; the others get rows in the
// layout they report.
bool ImageWriter::WriteBitmap(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality)
{
    if (writer == nullptr || bitmap == nullptr)
    {
        return false;
    }
    bool written;
    if (!writer->WritesSingleImage())
    {
        written = writer->WriteSequence(bitmap, quality);
    }
    else if (writer->SupportsAlpha() && !writer->UsesBGROrder())
    {
        written = WriteRGBARows(writer, bitmap, quality);
    }
    else
    {
        written = WriteConvertedRows(writer, bitmap, quality);
    }
    // Also covers failures before the codec runs, such as missing pixels. The JPEG and PNG writers
    // abandon on their own too, so one failure can reach AbandonDestination twice.
    if (!written)
    {
        writer->AbandonDestination();
    }
    return written;
}

// ---------------------------------------------------------------------------------------------------------

bool CVI_LoadBitmapFromMemory(cv_bitmap_t* bitmap, const char* extension, const void* data, uint64_t size)
{
    if (bitmap == nullptr)
    {
        return false;
    }
    ImageLoaderImplementation* loader = nullptr;
    if (!ImageLoader::Create(&loader, extension, nullptr, data, size))
    {
        return false;
    }
    bool loaded = false;
    if (loader->Initialize(bitmap))
    {
        uint64_t dimensions = loader->GetDimensions();
        uint32_t width = ImageLoaderImplementation::WidthOf(dimensions);
        uint32_t height = ImageLoaderImplementation::HeightOf(dimensions);
        size_t stride = (size_t)width * 4;
        uint8_t* pixels = nullptr;
        uint8_t** rows = nullptr;
        // With a zero or excessive size both pointers stay null, so decoding is skipped and the
        // result is false.
        if (width > 0 && height > 0 && CVI_IsImageSizeAcceptable(width, height))
        {
            pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(stride * height));
            rows = (uint8_t**)CV_Core_Allocate((uint32_t)(sizeof(uint8_t*) * height));
        }
        if (pixels != nullptr && rows != nullptr)
        {
            for (uint32_t i = 0; i < height; ++i)
            {
                rows[i] = pixels + i * stride;
            }
            loaded = loader->ReadPixels(rows, true);
        }
        CV_Core_Free(rows);
        if (loaded)
        {
            // The old pixels are released only once the new ones are complete, so a failed decode
            // keeps the bitmap's previous block. The bitmap then owns the new block, and both its
            // drawn and pixel sizes are replaced.
            CV_Core_Free(bitmap->pixels);
            bitmap->pixels = pixels;
            bitmap->pixel_width = bitmap->width = (int32_t)width;
            bitmap->pixel_height = bitmap->height = (int32_t)height;
            // Asked after ReadPixels on purpose: the PNG loader's answer can change once its
            // transforms have been applied.
            if (loader->HasAlpha())
            {
                bitmap->flags |= CV_BITMAP_FLAG_ALPHA;
            }
            else
            {
                bitmap->flags &= (uint16_t)~CV_BITMAP_FLAG_ALPHA;
            }
        }
        else
        {
            CV_Core_Free(pixels);
        }
    }
    delete loader;
    return loaded;
}
