// The concrete image loaders and writers behind the ImageLoader and ImageWriter factories.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include "cv/ImageLoader.h"

// Reads a loader's source in blocks, for the run-length decoders.
class ImageBlockReader
{
  public:
    // Keeps a plain pointer, so the loader must outlive the reader. DecodeRLE meets this by
    // creating the reader on its own stack.
    explicit ImageBlockReader(ImageLoaderImplementation* owner) : loader(owner) {}
    // False when the source ends first.
    bool Read(uint8_t* out, uint32_t count);

  private:
    ImageLoaderImplementation* loader;
    // Part of the object itself, so a reader declared as a local variable takes over 2 KB of stack
    // and needs no allocation.
    uint8_t block[2048];
    // Both counters start at zero, so a new reader begins with nothing buffered.
    uint32_t filled = 0;
    uint32_t used = 0;
};

// Little-endian words of the file formats.
inline uint32_t CVI_ReadLE32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit. The bytes 78 56 34 12 (hex) give 0x12345678.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}
inline uint16_t CVI_ReadLE16(const uint8_t* bytes)
{
    // The bytes are promoted to int, which holds the largest result, 0xFFFF, so no cast is needed
    // before the shift.
    return (uint16_t)(bytes[0] | (bytes[1] << 8));
}
inline void CVI_WriteLE32(uint8_t* bytes, uint32_t value)
{
    // Each cast keeps the low 8 bits of the shifted value, so 0x01020304 is stored as 04 03 02 01
    // whatever the byte order of the machine.
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
    bytes[2] = (uint8_t)(value >> 16);
    bytes[3] = (uint8_t)(value >> 24);
}
inline void CVI_WriteLE16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}

// ---------------------------------------------------------------------------------------------------------
// TGA

class ImageLoaderTGA : public ImageLoaderImplementation
{
  public:
    using ImageLoaderImplementation::ImageLoaderImplementation;
    uint64_t GetDimensions() override;
    bool HasAlpha() override { return hasAlpha != 0; }
    bool Initialize(cv_bitmap_t* bitmap) override;
    bool ReadPixels(uint8_t** rows, bool rgba) override;

  private:
    bool ValidateHeader();
    bool DecodeRLE(uint8_t** rows, bool rgba);
    // TGA images may be stored bottom row first, so a row's number in the file need not be its
    // index in rows.
    uint8_t* DestinationRow(uint8_t** rows, uint32_t file_row) const;
    void Report(const char* message) const;

    // The fixed part of a TGA file is 18 bytes long and stores width and height as 16-bit words,
    // hence the types of the two fields below.
    uint8_t header[18] = {};
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t hasAlpha = 0;
    uint8_t topToBottom = 0;
};

class ImageWriterTGA : public ImageWriterImplementation
{
  public:
    using ImageWriterImplementation::ImageWriterImplementation;
    bool SupportsAlpha() override { return true; }
    // TGA stores its colour channels as blue, green, red, unlike the other writers declared here.
    bool UsesBGROrder() override { return true; }
    bool WritesSingleImage() override { return true; }
    bool WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality) override;

  private:
    bool Fail(const char* message);
};

// ---------------------------------------------------------------------------------------------------------
// PNG

class ImageLoaderPNG : public ImageLoaderImplementation
{
  public:
    using ImageLoaderImplementation::ImageLoaderImplementation;
    ~ImageLoaderPNG() override;
    uint64_t GetDimensions() override;
    bool HasAlpha() override;
    bool Initialize(cv_bitmap_t* bitmap) override;
    bool ReadPixels(uint8_t** rows, bool rgba) override;

  private:
    bool ReadHeader();
    bool ReadImage(uint8_t** rows, bool rgba);
    void SetTransforms(bool rgba);
    // libpng calls back through plain function pointers, so these handlers have to be static and
    // cannot use members directly.
    static void ReadData(png_structp png, png_bytep data, png_size_t length);
    // libpng does not expect its error handler to return, so control has to leave by a jump. A
    // warning handler may return, and the work goes on.
    static void OnError(png_structp png, png_const_charp message);
    static void OnWarning(png_structp png, png_const_charp message);

    png_structp png = nullptr;
    png_infop info = nullptr;
};

class ImageWriterPNG : public ImageWriterImplementation
{
  public:
    using ImageWriterImplementation::ImageWriterImplementation;
    ~ImageWriterPNG() override;
    bool SupportsAlpha() override { return true; }
    bool UsesBGROrder() override { return false; }
    bool WritesSingleImage() override { return true; }
    // ImageWriterBMS also calls this on a file it is already writing and takes the file position
    // afterwards as the end of the PNG data. The output must therefore start at the current
    // position and leave the position behind its last byte.
    bool WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality) override;

  private:
    bool CreateWriter();
    bool Encode(uint32_t width, uint32_t height, uint8_t** rows);
    static void WriteData(png_structp png, png_bytep data, png_size_t length);
    // libpng's default flush expects a C FILE, so a writer with its own output function needs its
    // own flush as well.
    static void FlushData(png_structp png);
    static void OnError(png_structp png, png_const_charp message);
    static void OnWarning(png_structp png, png_const_charp message);

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
// JPEG

class ImageLoaderJPEG : public ImageLoaderImplementation
{
  public:
    using ImageLoaderImplementation::ImageLoaderImplementation;
    ~ImageLoaderJPEG() override;
    uint64_t GetDimensions() override;
    bool HasAlpha() override { return false; }
    bool Initialize(cv_bitmap_t* bitmap) override;
    bool ReadPixels(uint8_t** rows, bool rgba) override;

  private:
    bool ReadHeader();
    bool Decode(uint8_t** rows, bool rgba);
    // libjpeg requires that this does not return to it. The jump target must be a setjmp call
    // whose function is still running.
    static void ErrorExit(j_common_ptr info);
    static void EmitMessage(j_common_ptr info, int level);
    static void InitSource(j_decompress_ptr info);
    // libjpeg calls this when its input runs out. Returning TRUE promises at least one new byte;
    // FALSE suspends decoding.
    static boolean FillInputBuffer(j_decompress_ptr info);
    // The count may be larger than what is left in the buffer, so skipping can involve refilling
    // it.
    static void SkipInputData(j_decompress_ptr info, long count);
    static void TermSource(j_decompress_ptr info);

    // libjpeg's main structure refers to its error and source managers by pointer, so they are
    // kept in the same object and live as long as it does.
    jpeg_error_mgr errors = {};
    jpeg_decompress_struct decompress = {};
    jmp_buf jump;
    jpeg_source_mgr sourceManager = {};
    uint8_t buffer[4096];
    bool created = false;
};

class ImageWriterJPEG : public ImageWriterImplementation
{
  public:
    using ImageWriterImplementation::ImageWriterImplementation;
    ~ImageWriterJPEG() override;
    bool SupportsAlpha() override { return false; }
    bool UsesBGROrder() override { return false; }
    bool WritesSingleImage() override { return true; }
    bool WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality) override;

  private:
    bool BeginCompress();
    bool Encode(uint32_t width, uint32_t height, uint8_t** rows, int quality);
    static void ErrorExit(j_common_ptr info);
    static void EmitMessage(j_common_ptr info, int level);
    static void InitDestination(j_compress_ptr info);
    // libjpeg calls this when the buffer is full, and the whole buffer has to be written then,
    // whatever the free count says.
    static boolean EmptyOutputBuffer(j_compress_ptr info);
    // Runs at the end of a successful compression, when the last, partly filled buffer still has
    // to be written.
    static void TermDestination(j_compress_ptr info);

    jpeg_error_mgr errors = {};
    jpeg_compress_struct compress = {};
    jmp_buf jump;
    jpeg_destination_mgr destination = {};
    uint8_t buffer[4096];
    bool created = false;
};

// ---------------------------------------------------------------------------------------------------------
// Bitmap sequences

class ImageLoaderBMS : public ImageLoaderImplementation
{
  public:
    using ImageLoaderImplementation::ImageLoaderImplementation;
    // No size is known before ReadPixels, as the signature is all that Initialize reads; zero
    // stands for that.
    uint64_t GetDimensions() override { return 0; }
    bool HasAlpha() override { return false; }
    bool Initialize(cv_bitmap_t* bitmap) override;
    bool ReadPixels(uint8_t** rows, bool rgba) override;

  private:
    bool ReadSignature();
    bool ReadFrameCount();
    bool ReadChunk();
    bool CreateAtlasBitmap();
    bool ReadFrame(cv_bitmap_t* frame);
    bool ReadAtlas();
    bool ReadPNGAtlas();
    bool ReadRLEAtlas();
    // pixels needs room for pixel_count * 4 bytes and may be null when pixel_count is 0.
    bool DecodeRLE(uint8_t* pixels, uint64_t pixel_count);
    bool ReadWord(uint32_t* value);
    void Report(const char* message) const;

    // The caller's bitmap, set by Initialize. The loader attaches frames and atlas to it and does
    // not free the bitmap itself.
    cv_bitmap_t* sequence = nullptr;
    // Holds the raw value from the file until ReadChunk has checked it.
    uint32_t frameCount = 0;
};

class ImageWriterBMS : public ImageWriterImplementation
{
  public:
    using ImageWriterImplementation::ImageWriterImplementation;
    bool SupportsAlpha() override { return true; }
    bool UsesBGROrder() override { return false; }
    // The one writer here that answers false: its output is a whole sequence, written through
    // WriteSequence.
    bool WritesSingleImage() override { return false; }
    bool WriteSequence(cv_bitmap_t* sequence, int quality) override;
    bool WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality) override;

  private:
    bool WriteHeader(cv_bitmap_t* sequence);
    bool WriteAtlasChunk(cv_bitmap_t* sequence);
    bool WriteFrames(cv_bitmap_t* sequence);
    // Expects an atlas that has passed HasPixels and holds 4 bytes per pixel without padding
    // between rows.
    bool WritePNGAtlas(cv_bitmap_t* atlas);
    bool WriteWord(uint32_t value);
    void Report(const char* message) const;
};
