// Image loaders and writers: PNG, JPEG, TGA and bitmap-sequence (BMS) files, read from engine files or memory
// and written to engine files. Messages name the file, or "MEMORY" for a memory source.
#pragma once

#include <cstdint>

struct cv_bitmap_t;
struct cv_file_t;

// Largest image a loader accepts: sides and pixel count are checked before anyone allocates pixels.
static const uint32_t kCVImageMaxSide = 16384;
static const uint64_t kCVImageMaxPixels = 1ull << 26;

// True when a width x height image stays within the limits above.
bool CVI_IsImageSizeAcceptable(uint64_t width, uint64_t height);

// A block of memory read like a file. The loader owns this record, not the memory.
struct ImageSource
{
    uint64_t position;
    const uint8_t* data;
    uint64_t size;

    // Copies min(size, what is left) bytes and advances; returns the count copied.
    uint64_t Read(void* buffer, uint64_t count);
    void Skip(uint32_t count) { position += count; }
};

class ImageLoaderImplementation
{
  public:
    // Exactly one of file and source is set; the file stays the caller's, the source record is freed here.
    ImageLoaderImplementation(cv_file_t* file, ImageSource* source);
    virtual ~ImageLoaderImplementation();
    // Width in the low 32 bits, height in the high 32 bits.
    virtual uint64_t GetDimensions() = 0;
    virtual int GetMipLevelCount() { return 0; }
    virtual bool HasAlpha() = 0;
    // Reads and checks the header.
    virtual bool Initialize(cv_bitmap_t* bitmap) = 0;
    // Decodes into the caller's rows of 32-bit pixels: red, green, blue, alpha with rgba, else blue first.
    virtual bool ReadPixels(uint8_t** rows, bool rgba) = 0;

    static uint32_t WidthOf(uint64_t dimensions) { return (uint32_t)dimensions; }
    static uint32_t HeightOf(uint64_t dimensions) { return (uint32_t)(dimensions >> 32); }

    // The file's path or "MEMORY".
    const char* GetSourceName() const;
    uint64_t Read(void* buffer, uint64_t count);
    bool ReadExact(void* buffer, uint64_t count) { return Read(buffer, count) == count; }
    void Skip(uint32_t count);
    // Bytes left to read (0 past the end).
    uint64_t GetRemainingSize() const;

  protected:
    cv_file_t* file;
    ImageSource* source;
};

namespace ImageLoader
{
// Picks the loader by extension ("bms", "jpg", "png", "tga", any case) over the file, or over (data, size)
// when file is null. False, with *loader null, for any other extension.
bool Create(ImageLoaderImplementation** loader, const char* extension, cv_file_t* file, const void* data,
            uint64_t size);
} // namespace ImageLoader

class ImageWriterImplementation
{
  public:
    explicit ImageWriterImplementation(cv_file_t* destination) : file(destination) {}
    virtual ~ImageWriterImplementation() = default;
    virtual bool SupportsAlpha() = 0;
    virtual bool UsesBGROrder() = 0;
    virtual bool WritesSingleImage() = 0;
    virtual bool WriteSequence(cv_bitmap_t* sequence, int quality);
    // rows: pixel_height rows of pixel_width pixels in the layout the writer asks for.
    virtual bool WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality);

    const char* GetDestinationName() const;
    // Writes all bytes or reports nothing and answers false.
    bool WriteBytes(const void* data, uint64_t count);
    // The destination keeps its previous contents when closed (the write failed part-way).
    void AbandonDestination();
    cv_file_t* GetFile() const { return file; }

  protected:
    cv_file_t* file;
};

namespace ImageWriter
{
// Picks the writer by the destination's extension ("bms", "png", "jpg", "tga", any case); the writer held
// in *writer is destroyed and replaced. False, with *writer null, for a name without one of them.
bool Create(ImageWriterImplementation** writer, cv_file_t* destination);
// Rows straight into the bitmap's own pixels.
bool WriteRGBARows(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality);
// Rows of a converted copy: 4 or 3 bytes a pixel by SupportsAlpha, blue first by UsesBGROrder.
bool WriteConvertedRows(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality);
// A single image through the rows the writer wants, or the whole sequence; a failed write leaves the
// destination's previous contents in place.
bool WriteBitmap(ImageWriterImplementation* writer, cv_bitmap_t* bitmap, int quality);
} // namespace ImageWriter

// Decodes an image held in memory into the bitmap's pixels (red first): pixel and drawn size and the alpha
// flag are set. Pixels it held before are freed.
bool CVI_LoadBitmapFromMemory(cv_bitmap_t* bitmap, const char* extension, const void* data, uint64_t size);
