// PNG through libpng: 8-bit RGBA (or BGRA) rows out of any colour type, 8-bit RGBA rows in.
// libpng returns from errors by longjmp; the frames it jumps over hold nothing that needs destroying.
#include <cstring>

#include "ImageCodecs.h"
#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/File.h"

// Decodes PNG data into caller-supplied rows of 4 bytes a pixel and encodes RGBA rows back to PNG.
// The loader checks the signature and header in Initialize, then ReadPixels sets the conversions
// and fills the rows. The writer creates a new libpng state for each WriteImage and sends its
// output through WriteBytes. In both, libpng reaches the object through the error and io pointers,
// and errors jump back to the method that last called setjmp, which returns false. The libpng
// structures stay allocated until the destructor or, for the writer, the next image.
ImageLoaderPNG::~ImageLoaderPNG()
{
    if (png != nullptr)
    {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
}

// libpng requires that this handler does not return. The jump goes to the point saved by
// ReadHeader or ReadImage, so png_error may be called only while one of them is running.
void ImageLoaderPNG::OnError(png_structp png, png_const_charp message)
{
    ImageLoaderPNG* self = (ImageLoaderPNG*)png_get_error_ptr(png);
    CV_Core_Report(2, "ImageLoaderPNG: %s - '%s'.", message, self->GetSourceName());
    png_longjmp(png, 1);
}

void ImageLoaderPNG::OnWarning(png_structp png, png_const_charp message)
{
    ImageLoaderPNG* self = (ImageLoaderPNG*)png_get_error_ptr(png);
    CV_Core_Log(1, "ImageLoaderPNG: %s - '%s'.", message, self->GetSourceName());
}

// libpng has no notion of a short read here: either all length bytes arrive or png_error ends the
// operation. A truncated PNG therefore fails, where a truncated JPEG may still decode.
void ImageLoaderPNG::ReadData(png_structp png, png_bytep data, png_size_t length)
{
    ImageLoaderPNG* self = (ImageLoaderPNG*)png_get_io_ptr(png);
    if (!self->ReadExact(data, length))
    {
        png_error(png, "failed to read source");
    }
}

// Tests the signature before creating any libpng state, so data of another kind is turned away
// cheaply. Later failures leave png and info to the destructor.
bool ImageLoaderPNG::Initialize(cv_bitmap_t* bitmap)
{
    (void)bitmap;
    uint8_t signature[8];
    if (!ReadExact(signature, sizeof(signature)) || png_sig_cmp(signature, 0, sizeof(signature)) != 0)
    {
        CV_Core_Report(2, "ImageLoaderPNG: %s - '%s'.", "invalid signature", GetSourceName());
        return false;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &ImageLoaderPNG::OnError,
                                 &ImageLoaderPNG::OnWarning);
    if (png == nullptr)
    {
        return false;
    }
    info = png_create_info_struct(png);
    if (info == nullptr)
    {
        return false;
    }
    return ReadHeader();
}

bool ImageLoaderPNG::ReadHeader()
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    // libpng refuses larger headers itself, before any row is allocated.
    png_set_user_limits(png, kCVImageMaxSide, kCVImageMaxSide);
    png_set_read_fn(png, this, &ImageLoaderPNG::ReadData);
    // Initialize has already consumed these 8 bytes; without this call libpng would look for the
    // signature in the first chunk.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    uint64_t width = png_get_image_width(png, info);
    uint64_t height = png_get_image_height(png, info);
    // The user limits bound each side on its own; this adds the limit on the total pixel count.
    if (!CVI_IsImageSizeAcceptable(width, height))
    {
        png_error(png, "image dimensions too large");
    }
    return true;
}

uint64_t ImageLoaderPNG::GetDimensions()
{
    if (png == nullptr || info == nullptr)
    {
        return 0;
    }
    return (uint64_t)png_get_image_width(png, info) | ((uint64_t)png_get_image_height(png, info) << 32);
}

// png_read_update_info rewrites the colour type in info, so the answer depends on timing. A
// palette image with tRNS reports false after Initialize and true after ReadPixels. Opaque filler
// does not count as alpha.
bool ImageLoaderPNG::HasAlpha()
{
    return png != nullptr && info != nullptr && (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
}

// Registers the conversions that turn every colour type and depth into 8-bit, four-channel pixels.
// They must be set before png_read_update_info. For example, 4-bit grey without tRNS is widened to
// 8 bits, expanded to RGB and given a filler byte of 255.
void ImageLoaderPNG::SetTransforms(bool rgba)
{
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
    {
        png_set_tRNS_to_alpha(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(png);
    }
    if (bitDepth == 16)
    {
        png_set_strip_16(png);
    }
    // Only images with neither an alpha channel nor tRNS need filler, since tRNS already produces
    // the fourth channel.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
    {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (!rgba)
    {
        png_set_bgr(png);
    }
    // Interlaced images arrive in several passes over the same rows, and png_read_image expects
    // this to be enabled before the info update.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    {
        png_set_interlace_handling(png);
    }
    // Screen gamma 2.2; a file without gAMA is taken as already matching it.
    double fileGamma = 0.45454545454545453;
    if (!png_get_gAMA(png, info, &fileGamma))
    {
        fileGamma = 0.45454545454545453;
    }
    // The screen and file values multiply to about 1 for the default, which leaves samples
    // unchanged. A file gamma of 1.0 instead lifts a mid grey of 128 to about 186.
    png_set_gamma(png, 2.2, fileGamma);
}

bool ImageLoaderPNG::ReadImage(uint8_t** rows, bool rgba)
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    SetTransforms(rgba);
    png_read_update_info(png, info);
    // The caller's rows hold exactly width * 4 bytes, so any other layout must stop here, before
    // png_read_image writes past them.
    if (png_get_rowbytes(png, info) != (png_size_t)png_get_image_width(png, info) * 4)
    {
        png_error(png, "unexpected row layout");
    }
    png_read_image(png, rows);
    return true;
}

bool ImageLoaderPNG::ReadPixels(uint8_t** rows, bool rgba)
{
    if (png == nullptr || info == nullptr || rows == nullptr)
    {
        return false;
    }
    return ReadImage(rows, rgba);
}

// ---------------------------------------------------------------------------------------------------------

ImageWriterPNG::~ImageWriterPNG()
{
    if (png != nullptr)
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
}

void ImageWriterPNG::OnError(png_structp png, png_const_charp message)
{
    ImageWriterPNG* self = (ImageWriterPNG*)png_get_error_ptr(png);
    CV_Core_Report(2, "ImageWriterPNG: %s - '%s'.", message, self->GetDestinationName());
    png_longjmp(png, 1);
}

// Returns to libpng, so a warning does not stop the write, unlike in the JPEG writer.
void ImageWriterPNG::OnWarning(png_structp png, png_const_charp message)
{
    ImageWriterPNG* self = (ImageWriterPNG*)png_get_error_ptr(png);
    CV_Core_Log(1, "ImageWriterPNG: %s - '%s'.", message, self->GetDestinationName());
}

void ImageWriterPNG::WriteData(png_structp png, png_bytep data, png_size_t length)
{
    ImageWriterPNG* self = (ImageWriterPNG*)png_get_io_ptr(png);
    if (!self->WriteBytes(data, length))
    {
        png_error(png, "failed to write source");
    }
}

void ImageWriterPNG::FlushData(png_structp png)
{
    ImageWriterPNG* self = (ImageWriterPNG*)png_get_io_ptr(png);
    CV_File_FlushFile(self->file);
}

// Discards the state of an earlier image first, because a libpng write struct serves a single file
// and may have been left part way by an error.
bool ImageWriterPNG::CreateWriter()
{
    if (png != nullptr)
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        info = nullptr;
    }
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &ImageWriterPNG::OnError,
                                  &ImageWriterPNG::OnWarning);
    if (png == nullptr)
    {
        return false;
    }
    info = png_create_info_struct(png);
    if (info == nullptr)
    {
        return false;
    }
    // The flush callback has to be given: with null, libpng uses its own, which treats the io
    // pointer as a C FILE.
    png_set_write_fn(png, this, &ImageWriterPNG::WriteData, &ImageWriterPNG::FlushData);
    return true;
}

// Rows must be RGBA with width * 4 bytes each. The header and sBIT values are only stored in info
// at first; png_write_info emits them, so they must be set before it.
bool ImageWriterPNG::Encode(uint32_t width, uint32_t height, uint8_t** rows)
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Declares all 8 bits of each channel as meaningful.
    png_color_8 significant = {};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Quality has no effect because PNG is lossless. As in the JPEG writer, a failed step abandons the
// destination so that a partial file is not kept as finished.
bool ImageWriterPNG::WriteImage(cv_bitmap_t* bitmap, uint8_t** rows, int quality)
{
    (void)quality;
    if (bitmap == nullptr || rows == nullptr || bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0)
    {
        return false;
    }
    bool written =
        CreateWriter() && Encode((uint32_t)bitmap->pixel_width, (uint32_t)bitmap->pixel_height, rows);
    if (!written)
    {
        AbandonDestination();
    }
    return written;
}
