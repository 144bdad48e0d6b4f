// Bitmap sequences: numbered frame images, bitmap-sequence files, and the generation of a missing sequence
// file from the numbered frames found beside it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/ImageLoader.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"

namespace
{
// Fills a bitmap's frame records either from numbered image files or from a single sequence file.
// CVI_LoadBitmapSequence is the entry: for kind 1 it reads the sequence file and, when that fails,
// packs the numbered frames found beside it into a new file and reads that; for other kinds it
// loads the numbered frames directly. The steps share one loader, whose source and current bitmap
// are switched for a while during the work, so each step that switches them puts them back before
// the next one relies on them.
const uint32_t kLastFrameNumber = 999;
// First frames are looked for under the numbers 0 to 119 only; once one is found, the scan for the
// rest may run on to 999.
const uint32_t kFrameFileSearch = 120;

void LoaderMessage(int level, bool report, const char* reason, const char* source)
{
    if (report)
    {
        CV_Core_Report(level, "BitmapLoader: %s - '%s'.", reason, source);
    }
    else
    {
        CV_Core_Log(level, "BitmapLoader: %s - '%s'.", reason, source);
    }
}

// The source with its one '*' as a four-digit number; '%' is kept literal. Empty when there is not exactly
// one '*'.
std::string FramePattern(const char* source)
{
    // The result is later used as a printf format, so "walk*.png" becomes "walk%.4u.png" and a '%'
    // in a path must be doubled to come out as itself.
    std::string pattern;
    int stars = 0;
    for (const char* c = source; *c != 0; ++c)
    {
        if (*c == '*')
        {
            pattern += "%.4u";
            ++stars;
        }
        else if (*c == '%')
        {
            pattern += "%%";
        }
        else
        {
            pattern += *c;
        }
    }
    // With two stars the format would read a second number that FrameName does not pass, so such
    // sources are refused together with those that have no star.
    return stars == 1 ? pattern : std::string();
}

// The pattern must hold one unsigned conversion and no other, as FramePattern builds it.
// "walk%.4u.png" with 7 gives "walk0007.png"; names are cut at 599 characters.
std::string FrameName(const std::string& pattern, uint32_t number)
{
    char buffer[600];
    snprintf(buffer, sizeof(buffer), pattern.c_str(), number);
    return buffer;
}

// The copy includes the terminating zero and belongs to the caller; it is null when the allocation
// fails.
char* CopyText(const char* text)
{
    size_t length = strlen(text) + 1;
    char* copy = (char*)CV_Core_Allocate((uint32_t)length);
    if (copy != nullptr)
    {
        memcpy(copy, text, length);
    }
    return copy;
}

// Compares four bytes per pixel and allows a small difference in each. Only the size of the first
// frame is read, so the caller must have checked that both sizes match.
bool FramesEqual(const cv_bitmap_t* a, const cv_bitmap_t* b)
{
    if (a->pixel_height == 0 || a->pixel_width == 0)
    {
        return true;
    }
    if (a->pixels == nullptr || b->pixels == nullptr)
    {
        // Frames without pixels equal each other, but not a frame that has some.
        return a->pixels == b->pixels;
    }
    const size_t bytes = (size_t)a->pixel_width * a->pixel_height * 4;
    for (size_t k = 0; k < bytes; ++k)
    {
        const int difference = (int)a->pixels[k] - (int)b->pixels[k];
        // A byte of 200 matches 203 but not 204. Because of this tolerance, two frames can both
        // match a third without matching each other.
        if (difference > 3 || difference < -3)
        {
            return false;
        }
    }
    return true;
}
} // namespace

// Takes the printf form of the pattern, not the form with '*'. The numbers found are written in
// ascending order, at most capacity of them, and their count is returned.
int CVI_FindFrameNumbers(const char* pattern, uint32_t first_number, uint32_t* numbers, int capacity)
{
    std::string format(pattern != nullptr ? pattern : "");
    int found = 0;
    int misses = 0;
    for (uint32_t n = first_number; n <= kLastFrameNumber && found < capacity; ++n)
    {
        if (CV_File_FileExists(FrameName(format, n).c_str()))
        {
            numbers[found++] = n;
            misses = 0;
            continue;
        }
        // Gaps before the first hit do not count, so a sequence may start at any number up to 999.
        if (found == 0)
        {
            continue;
        }
        ++misses;
        // A lone frame ends the scan after 6 misses in a row, two or more frames after 101. With 0
        // found, a next frame 7 is not reached; with 0 and 1 found, 102 is still reached but 103
        // is not.
        if ((found == 1 && misses >= 6) || (found >= 2 && misses >= 101))
        {
            break;
        }
    }
    return found;
}

// Succeeds as soon as one numbered file exists and the frame array can be allocated; an image that
// fails to open does not change the result.
bool CVI_LoadNumberedFrames(BitmapLoader* loader, int load_mode, uint32_t first_number)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    const std::string pattern = FramePattern(loader->source.CStr());
    if (pattern.empty())
    {
        return false;
    }
    // One entry for each number from 0 to 999, so the capacity cannot cut a sequence short.
    std::vector<uint32_t> numbers(kLastFrameNumber + 1);
    const int count =
        CVI_FindFrameNumbers(pattern.c_str(), first_number, numbers.data(), (int)numbers.size());
    if (count == 0)
    {
        return false;
    }
    // The old frames must go before the pointer is overwritten, or their memory would be lost.
    if (bitmap->frames != nullptr || bitmap->atlas != nullptr)
    {
        CVI_FreeBitmapSequence(bitmap, false);
    }
    const uint32_t bytes = (uint32_t)count * (uint32_t)sizeof(cv_bitmap_t);
    bitmap->frames = (cv_bitmap_t*)CV_Core_Allocate(bytes);
    if (bitmap->frames == nullptr)
    {
        return false;
    }
    // A frame whose image does not open stays zeroed apart from its state, so its size and pixel
    // pointer can still be tested.
    memset(bitmap->frames, 0, bytes);
    bitmap->frame_count = count;
    for (int i = 0; i < count; ++i)
    {
        cv_bitmap_t* frame = &bitmap->frames[i];
        const std::string name = FrameName(pattern, numbers[(size_t)i]);
        if (CVI_OpenImageFile(loader, name.c_str(), frame))
        {
            frame->name = CopyText(name.c_str());
            frame->name_hash = CVI_HashBitmapName(frame->name);
            frame->resource_kind = 1;
            frame->depth = 1;
            frame->format = CV_TEXTURE_FORMAT_RGBA8;
            frame->type = CV_TEXTURE_TYPE_2D;
            frame->mip_levels = 1;
            // This is the position in the array, not the number in the file name: files 0003 and
            // 0005 become frames 0 and 1.
            frame->current_frame = i;
            if ((load_mode & CV_LOAD_BUILD_TEXTURE) != 0)
            {
                CVI_CreateBitmapTexture(loader, false, false);
            }
            else
            {
                CVI_ReadBitmapPixels(loader);
            }
        }
        frame->state = CV_BITMAP_STATE_READY;
        loader->CloseImage();
    }
    // The loop worked on single frames through the loader, so it is pointed back at the record
    // that owns them.
    loader->bitmap = bitmap;
    return true;
}

// Takes one factor from the first frame and applies it to all, which keeps their relative sizes.
// With a first height of 200 and a manifest "h" of 100, a frame of 65 by 200 becomes 32 by 100, as
// fractions are dropped. The pixel sizes stay as they were.
void CVI_ScaleFramesToManifest(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    if (bitmap->frames == nullptr || bitmap->frame_count <= 0 || bitmap->frames[0].height <= 0)
    {
        return;
    }
    // The sequence reader gives the record no size of its own: without a manifest height nothing is scaled.
    int height = bitmap->frames[0].height;
    void* node = bitmap->name != nullptr ? CVI_FindPackageImage(bitmap->name) : nullptr;
    const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
    const char* h = node != nullptr && db != nullptr ? db->GetValue(node, "h") : nullptr;
    // Text that is not a number reads as 0 and is ignored, which leaves the factor at 1.
    if (h != nullptr && atoi(h) > 0)
    {
        height = atoi(h);
    }
    const float scale = (float)height / (float)bitmap->frames[0].height;
    for (int i = 0; i < bitmap->frame_count; ++i)
    {
        cv_bitmap_t* frame = &bitmap->frames[i];
        frame->width = (int32_t)((float)frame->width * scale);
        frame->height = (int32_t)((float)frame->height * scale);
    }
}

// Reads the sequence file named by the loader's source into its bitmap. The generation flag only
// chooses between a logged warning and a reported error; generating is left to the caller.
bool CVI_LoadBMSFile(BitmapLoader* loader, int load_mode, bool generation_allowed)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    const char* source = loader->source.CStr();
    bool loaded = CVI_OpenImageFile(loader, source, bitmap);
    if (loaded)
    {
        uint8_t* unused = nullptr;
        // A read that reports success but leaves no frames is counted as a failure.
        loaded =
            loader->loader->ReadPixels(&unused, true) && bitmap->frames != nullptr && bitmap->frame_count > 0;
    }
    loader->CloseImage();
    loader->bitmap = bitmap;
    if (loaded)
    {
        CVI_ScaleFramesToManifest(loader);
        if ((load_mode & CV_LOAD_BUILD_TEXTURE) != 0)
        {
            loaded = CVI_CreateBitmapTextures(loader, true, false);
        }
        // This comes after the textures are built because they are made from the pixels; it also
        // runs when building them failed.
        if ((load_mode & CV_LOAD_KEEP_PIXELS) == 0)
        {
            CVI_FreeBitmapPixels(bitmap);
        }
    }
    if (!loaded)
    {
        if (generation_allowed)
        {
            LoaderMessage(CV_LOG_WARNING, false, "failed to load a BMS file, attempting to generate it",
                          source);
        }
        else
        {
            LoaderMessage(CV_LOG_ERROR, true, "failed to load a BMS file", source);
        }
    }
    return loaded;
}

// Turns a sequence file name into a '*' pattern for CVI_LoadNumberedFrames. For "walk.bms" it
// tries walk0000.jpg, walk0000.png, walk0000.tga, then walk-0000.jpg and so on, and moves to 0001
// only after all nine names failed.
bool CVI_FindFrameFiles(BitmapLoader* loader, String* pattern, uint32_t* first_number)
{
    const char* source = loader->source.CStr();
    // Drops the last four characters as the extension without looking at them; shorter sources are
    // refused.
    const int baseLength = loader->source.Length() - 4;
    if (baseLength < 0)
    {
        return false;
    }
    static const char* const kSeparators[3] = {"", "-", "_"};
    static const char* const kExtensions[3] = {"jpg", "png", "tga"};
    for (uint32_t i = 0; i < kFrameFileSearch; ++i)
    {
        for (const char* separator : kSeparators)
        {
            for (const char* extension : kExtensions)
            {
                String name = String::Format("%.*s%s%.4u.%s", baseLength, source, separator, i, extension);
                if (!CV_File_FileExists(name.CStr()))
                {
                    continue;
                }
                String resolved = FindFileInSearchPaths(name.CStr());
                if (resolved.IsEmpty())
                {
                    resolved = name;
                }
                // The resolved name ends in four digits, '.' and a three-letter extension.
                const int keep = (resolved.Length() > 512 ? 512 : resolved.Length()) - 8;
                // Taking off 8 characters turns "data/walk-0003.png", 18 long, into "data/walk-",
                // to which '*' and the extension are added.
                if (keep < 0)
                {
                    return false;
                }
                *pattern = String::Format("%.*s*.%s", keep, resolved.CStr(), extension);
                *first_number = i;
                return true;
            }
        }
    }
    return false;
}

// Each frame claims only the next later frame that equals it, so equal frames 0, 1 and 2 form a
// chain: 1 points to 0 and 2 points to 1. An owner therefore has a lower index than its frame.
void CVI_LinkDuplicateFrames(cv_bitmap_t* bitmap)
{
    for (int i = 0; bitmap->frames != nullptr && i + 1 < bitmap->frame_count; ++i)
    {
        cv_bitmap_t* first = &bitmap->frames[i];
        for (int j = i + 1; j < bitmap->frame_count; ++j)
        {
            cv_bitmap_t* later = &bitmap->frames[j];
            if (later->pixel_width != first->pixel_width || later->pixel_height != first->pixel_height)
            {
                continue;
            }
            if (FramesEqual(first, later))
            {
                later->owner = first;
                break;
            }
        }
    }
}

// Success means that the file was written. The record is left holding the material used for
// packing, so the caller resets it and loads the new file.
bool CVI_GenerateBMSFile(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    String pattern;
    uint32_t first = 0;
    if (!CVI_FindFrameFiles(loader, &pattern, &first))
    {
        return false;
    }
    // A copy is needed because the loader's source is replaced by the pattern for the next call
    // and restored after it, whether that call worked or not.
    const String source = loader->source;
    loader->source = pattern;
    // Pixels are kept and no textures are made, since both the comparison of frames and the
    // packing work on pixels.
    bool generated = CVI_LoadNumberedFrames(loader, CV_LOAD_KEEP_PIXELS, first);
    loader->source = source;
    loader->bitmap = bitmap;
    if (generated)
    {
        CVI_LinkDuplicateFrames(bitmap);
        generated = CVI_PackSequenceAtlas(loader);
    }
    if (generated)
    {
        // A chain of equal frames draws the place of its first frame.
        for (int i = 0; i < bitmap->frame_count; ++i)
        {
            cv_bitmap_t* frame = &bitmap->frames[i];
            if (frame->owner != nullptr)
            {
                // Going upwards matters here: frame 1 has taken the place of frame 0 before frame
                // 2 copies it from frame 1.
                frame->uv_left = frame->owner->uv_left;
                frame->uv_top = frame->owner->uv_top;
                frame->uv_right = frame->owner->uv_right;
                frame->uv_bottom = frame->owner->uv_bottom;
            }
        }
        const char* patternText = pattern.CStr();
        const char* slash = strrchr(patternText, '/');
        const char* sourceSlash = strrchr(source.CStr(), '/');
        const char* fileName = sourceSlash != nullptr ? sourceSlash + 1 : source.CStr();
        // The file goes to the folder of the frames under the name of the source: frames
        // "data/anim/walk*.png" and source "anim/walk.bms" give "data/anim/walk.bms".
        String path = slash != nullptr
                          ? String::Format("%.*s/%s", (int)(slash - patternText), patternText, fileName)
                          : String(fileName);
        generated = CVI_WriteImageFile(path.CStr(), bitmap, 100);
    }
    if (!generated)
    {
        CV_Core_Log(CV_LOG_ERROR, "BitmapLoader: %s - '%s'.", "failed to generate a BMS file", source.CStr());
    }
    return generated;
}

bool CVI_LoadBitmapSequence(BitmapLoader* loader, int kind, int load_mode)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    bool loaded = false;
    if (kind == 1)
    {
        // A file that does not exist skips the load and its warning, and goes straight to
        // generation.
        loaded = CV_File_FileExists(loader->source.CStr()) && CVI_LoadBMSFile(loader, load_mode, true);
        if (!loaded && CVI_GenerateBMSFile(loader))
        {
            // Generation left its own frames in the record, so it is reset before the file is read
            // into it. The second load passes false, which makes a further failure final.
            CVI_ResetBitmapPixels(loader);
            loaded = CVI_LoadBMSFile(loader, load_mode, false);
        }
    }
    else
    {
        loaded = CVI_LoadNumberedFrames(loader, load_mode, 0);
    }
    if (loaded)
    {
        CV_Graphics_SetBitmapFrame(bitmap, 0);
    }
    // The record and its frames become ready after a failure too, so only the return value tells
    // whether the load worked.
    bitmap->state = CV_BITMAP_STATE_READY;
    for (int i = 0; bitmap->frames != nullptr && i < bitmap->frame_count; ++i)
    {
        bitmap->frames[i].state = CV_BITMAP_STATE_READY;
    }
    return loaded;
}
