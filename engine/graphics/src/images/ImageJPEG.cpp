// JPEG through libjpeg (IJG 62 interface): RGB scanlines out to 32-bit pixels, RGB rows in.
// libjpeg returns from errors by longjmp to the jump point each operation saves; the frames it jumps over
// hold nothing that needs destroying.
#include <cstring>

#include "ImageCodecs.h"

#include <jerror.h>
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/File.h"

namespace
{
// Decoder working memory beyond the pixels themselves (progressive coefficient buffers).
const long kMaxDecoderMemory = 512L * 1024 * 1024;
} // namespace

// The created flag is set right after jpeg_create_decompress returns, so a loader that never got
// that far skips the destroy call. The failure paths leave cleanup to this point: ErrorExit jumps
// out of libjpeg without freeing anything, and destroying the decompressor releases all its pools,
// including the scanline buffer from Decode.
ImageLoaderJPEG::~ImageLoaderJPEG()
{
    if (created)
    {
        jpeg_destroy_decompress(&decompress);
    }
}

// libjpeg requires that this handler does not return. The jump lands in whichever of Initialize,
// ReadHeader or Decode last called setjmp, and that method then returns false. Its frame must
// still be active, so a new method that can raise libjpeg errors has to save its own jump point
// first.
void ImageLoaderJPEG::ErrorExit(j_common_ptr info)
{
    ImageLoaderJPEG* self = (ImageLoaderJPEG*)info->client_data;
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    CV_Core_Report(2, "ImageLoaderJPEG: %s - '%s'.", message, self->GetSourceName());
    longjmp(self->jump, 1);
}

// Positive levels are trace output and are dropped, level 0 is logged with 0, and negative levels
// are corrupt-data warnings, which are counted and logged with 1. Unlike ErrorExit this returns,
// so decoding carries on and a damaged image can still load.
void ImageLoaderJPEG::EmitMessage(j_common_ptr info, int level)
{
    if (level > 0)
    {
        return;
    }
    ImageLoaderJPEG* self = (ImageLoaderJPEG*)info->client_data;
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    if (level < 0)
    {
        info->err->num_warnings++;
    }
    CV_Core_Log(level < 0 ? 1 : 0, "ImageLoaderJPEG: %s - '%s'.", message, self->GetSourceName());
}

// Nothing to prepare: Initialize leaves the source with zero bytes, so libjpeg's first request for
// data goes to FillInputBuffer.
void ImageLoaderJPEG::InitSource(j_decompress_ptr info)
{
    (void)info;
}

void ImageLoaderJPEG::TermSource(j_decompress_ptr info)
{
    (void)info;
}

// Always returns TRUE, because FALSE tells libjpeg to suspend, and the callers here have no way to
// resume. A short read is fine, since only the bytes that arrived are announced.
boolean ImageLoaderJPEG::FillInputBuffer(j_decompress_ptr info)
{
    ImageLoaderJPEG* self = (ImageLoaderJPEG*)info->client_data;
    uint64_t got = self->Read(self->buffer, sizeof(self->buffer));
    // The warning goes through EmitMessage, which returns, so a truncated file does not fail at
    // this point. Further calls past the end supply the same two bytes again.
    if (got == 0)
    {
        // End the image so that decoding finishes with what arrived.
        WARNMS(info, JWRN_JPEG_EOF);
        self->buffer[0] = 0xFF;
        self->buffer[1] = JPEG_EOI;
        got = 2;
    }
    info->src->next_input_byte = self->buffer;
    info->src->bytes_in_buffer = (size_t)got;
    return TRUE;
}

// Drops buffered bytes first and moves the underlying source only for the remainder. With 10 bytes
// buffered and a count of 25, the 10 are discarded, the source skips 15 and the buffer is refilled
// from there.
void ImageLoaderJPEG::SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
    {
        return;
    }
    jpeg_source_mgr* source = info->src;
    if ((size_t)count <= source->bytes_in_buffer)
    {
        source->next_input_byte += count;
        source->bytes_in_buffer -= (size_t)count;
        return;
    }
    ImageLoaderJPEG* self = (ImageLoaderJPEG*)info->client_data;
    long rest = count - (long)source->bytes_in_buffer;
    source->bytes_in_buffer = 0;
    while (rest > 0)
    {
        // Where long has 64 bits the remainder can exceed the 32-bit argument of Skip, so it goes
        // in bounded steps.
        uint32_t step = rest > 0x40000000L ? 0x40000000u : (uint32_t)rest;
        self->Skip(step);
        rest -= step;
    }
    FillInputBuffer(info);
}

bool ImageLoaderJPEG::Initialize(cv_bitmap_t* bitmap)
{
    (void)bitmap;
    // The error manager goes in before jpeg_create_decompress, which keeps that pointer but clears
    // the other settings. The memory limit and the source must therefore be set after it.
    decompress.err = jpeg_std_error(&errors);
    errors.error_exit = &ImageLoaderJPEG::ErrorExit;
    errors.emit_message = &ImageLoaderJPEG::EmitMessage;
    if (setjmp(jump))
    {
        return false;
    }
    jpeg_create_decompress(&decompress);
    created = true;
    decompress.client_data = this;
    decompress.mem->max_memory_to_use = kMaxDecoderMemory;
    sourceManager.init_source = &ImageLoaderJPEG::InitSource;
    sourceManager.fill_input_buffer = &ImageLoaderJPEG::FillInputBuffer;
    sourceManager.skip_input_data = &ImageLoaderJPEG::SkipInputData;
    sourceManager.resync_to_restart = jpeg_resync_to_restart;
    sourceManager.term_source = &ImageLoaderJPEG::TermSource;
    sourceManager.next_input_byte = nullptr;
    sourceManager.bytes_in_buffer = 0;
    decompress.src = &sourceManager;
    return ReadHeader();
}

// Saves its own jump point, then parses up to the start of the image data. Passing TRUE makes a
// stream that holds only tables an error instead of a success without an image.
bool ImageLoaderJPEG::ReadHeader()
{
    if (setjmp(jump))
    {
        return false;
    }
    if (jpeg_read_header(&decompress, TRUE) != JPEG_HEADER_OK)
    {
        return false;
    }
    // Fills output_width and output_height now. Otherwise they would be set only by
    // jpeg_start_decompress, too late for a caller that sizes its rows from GetDimensions.
    jpeg_calc_output_dimensions(&decompress);
    if (!CVI_IsImageSizeAcceptable(decompress.output_width, decompress.output_height))
    {
        CV_Core_Report(2, "ImageLoaderJPEG: %s - '%s'.", "image dimensions too large", GetSourceName());
        return false;
    }
    return true;
}

uint64_t ImageLoaderJPEG::GetDimensions()
{
    if (!created)
    {
        return 0;
    }
    // Width sits in the low 32 bits and height in the high 32: 640 by 480 gives 640 + 480 * 2^32.
    return (uint64_t)decompress.output_width | ((uint64_t)decompress.output_height << 32);
}

// Needs a successful ReadHeader, and output_height row pointers with room for output_width * 4
// bytes each. After an error, the rows decoded so far stay written although the result is false.
bool ImageLoaderJPEG::Decode(uint8_t** rows, bool rgba)
{
    if (setjmp(jump))
    {
        return false;
    }
    // Set after the header, because jpeg_read_header chooses a default output space. Greyscale is
    // expanded to RGB by libjpeg; a conversion it lacks, such as CMYK to RGB, ends in ErrorExit.
    decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompress);
    if (decompress.output_components != 3)
    {
        ERREXIT(&decompress, JERR_CONVERSION_NOTIMPL);
    }
    // Image-pool memory is released by jpeg_finish_decompress, or by the destructor after an
    // error, so it is not freed by hand.
    JSAMPARRAY scanline = (*decompress.mem->alloc_sarray)((j_common_ptr)&decompress, JPOOL_IMAGE,
                                                          decompress.output_width * 3, 1);
    while (decompress.output_scanline < decompress.output_height)
    {
        uint8_t* row = rows[decompress.output_scanline];
        // The source never suspends, so getting no row is an error; ignoring it could repeat this
        // loop without progress.
        if (jpeg_read_scanlines(&decompress, scanline, 1) != 1)
        {
            ERREXIT(&decompress, JERR_INPUT_EMPTY);
        }
        const uint8_t* in = scanline[0];
        for (JDIMENSION x = 0; x < decompress.output_width; ++x, in += 3, row += 4)
        {
            // An RGB sample of 10, 20, 30 becomes 10, 20, 30, 255 with rgba set and 30, 20, 10,
            // 255 without.
            row[0] = rgba ? in[0] : in[2];
            row[1] = in[1];
            row[2] = rgba ? in[2] : in[0];
            row[3] = 255;
        }
    }
    jpeg_finish_decompress(&decompress);
    return true;
}

bool ImageLoaderJPEG::ReadPixels(uint8_t** rows, bool rgba)
{
    if (!created || rows == nullptr)
    {
        return false;
    }
    return Decode(rows, rgba);
}

// ---------------------------------------------------------------------------------------------------------

ImageWriterJPEG::~ImageWriterJPEG()
{
    if (created)
    {
        jpeg_destroy_compress(&compress);
    }
}

void ImageWriterJPEG::ErrorExit(j_common_ptr info)
{
    ImageWriterJPEG* self = (ImageWriterJPEG*)info->client_data;
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    CV_Core_Report(2, "ImageWriterJPEG: %s - '%s'.", message, self->GetDestinationName());
    longjmp(self->jump, 1);
}

// Stricter than the loader's version: level 0 and negative levels both end the operation through
// the jump, and only trace output returns to libjpeg.
void ImageWriterJPEG::EmitMessage(j_common_ptr info, int level)
{
    if (level > 0)
    {
        return;
    }
    ImageWriterJPEG* self = (ImageWriterJPEG*)info->client_data;
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    CV_Core_Log(level < 0 ? 1 : 0, "ImageWriterJPEG: %s - '%s'.", message, self->GetDestinationName());
    // A file written past a warning is not trusted.
    longjmp(self->jump, 1);
}

void ImageWriterJPEG::InitDestination(j_compress_ptr info)
{
    ImageWriterJPEG* self = (ImageWriterJPEG*)info->client_data;
    info->dest->next_output_byte = self->buffer;
    info->dest->free_in_buffer = sizeof(self->buffer);
}

// libjpeg calls this when the buffer is full and expects the entire buffer to be written, whatever
// free_in_buffer says at that moment. Both fields must be reset before returning.
boolean ImageWriterJPEG::EmptyOutputBuffer(j_compress_ptr info)
{
    ImageWriterJPEG* self = (ImageWriterJPEG*)info->client_data;
    if (!self->WriteBytes(self->buffer, sizeof(self->buffer)))
    {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    info->dest->next_output_byte = self->buffer;
    info->dest->free_in_buffer = sizeof(self->buffer);
    return TRUE;
}

// Called by jpeg_finish_compress to write the partly filled tail: the buffer size less the free
// bytes. An exactly empty buffer gives count 0, which WriteBytes accepts.
void ImageWriterJPEG::TermDestination(j_compress_ptr info)
{
    ImageWriterJPEG* self = (ImageWriterJPEG*)info->client_data;
    size_t count = sizeof(self->buffer) - info->dest->free_in_buffer;
    if (!self->WriteBytes(self->buffer, count))
    {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    CV_File_FlushFile(self->file);
}

// Builds a fresh compressor for each image, destroying the previous one, so a writer can be used
// again even after an error left the old one half way.
bool ImageWriterJPEG::BeginCompress()
{
    if (created)
    {
        jpeg_destroy_compress(&compress);
        created = false;
    }
    compress.err = jpeg_std_error(&errors);
    errors.error_exit = &ImageWriterJPEG::ErrorExit;
    errors.emit_message = &ImageWriterJPEG::EmitMessage;
    if (setjmp(jump))
    {
        return false;
    }
    jpeg_create_compress(&compress);
    created = true;
    compress.client_data = this;
    destination.init_destination = &ImageWriterJPEG::InitDestination;
    destination.empty_output_buffer = &ImageWriterJPEG::EmptyOutputBuffer;
    destination.term_destination = &ImageWriterJPEG::TermDestination;
    compress.dest = &destination;
    return true;
}

// Rows must be packed RGB, 3 bytes a pixel. The input colour space has to be known before
// jpeg_set_defaults, which derives the file's colour space from it, and the quality follows
// because the defaults would overwrite it.
bool ImageWriterJPEG::Encode(uint32_t width, uint32_t height, uint8_t** rows, int quality)
{
    if (setjmp(jump))
    {
        return false;
    }
    compress.image_width = width;
    compress.image_height = height;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height)
    {
        // next_scanline is advanced by jpeg_write_scanlines, so it serves as both loop counter and
        // row index.
        JSAMPROW row = rows[compress.next_scanline];
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    return true;
}

bool ImageWriterJPEG::WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality)
{
    if (bitmap == nullptr || rows == nullptr || bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0)
    {
        return false;
    }
    // The short circuit keeps Encode away from a compressor that was not created. A failure in
    // either step abandons the destination, so no partial image is kept as a finished one.
    bool written = BeginCompress() &&
                   Encode((uint32_t)bitmap->pixel_width, (uint32_t)bitmap->pixel_height, rows, quality);
    if (!written)
    {
        AbandonDestination();
    }
    return written;
}
