// Developer reload of the bitmaps and fonts in use whose files changed ("Cache" "ReloadResources").
#include <cstring>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/OverlayDrawing.h"
#include "cv/State.h"

namespace
{
bool InUse(const char* name, int reference_count)
{
    return name != nullptr && name[0] != '!' && reference_count >= 1;
}

// Gives back the reference a reload held. Without reference counting a release frees at once, so the hold
// is only taken back.
void GiveBack(cv_bitmap_t* bitmap)
{
    if (CVI_GetBitmapTableSettings()->reference_counting)
    {
        CV_Graphics_ReleaseBitmap(bitmap);
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    --bitmap->reference_count;
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
}

void GiveBack(cv_font_t* font)
{
    if (CVI_GetBitmapTableSettings()->reference_counting)
    {
        CV_Graphics_ReleaseFont(font);
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_FONT);
    --font->reference_count;
    CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
}

// The bitmaps and fonts to reload are picked under their table's lock and held by one reference while they
// reload, since loader threads release (and free the names of) table entries at any time.
void ReloadBitmaps()
{
    const uint32_t start = CV_Core_GetTime();
    std::vector<cv_bitmap_t*> held;
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        cv_bitmap_t* bitmap = CVI_GetBitmapSlot(i);
        // Bitmaps keep no file time, so every file-backed one in use is read again.
        if (bitmap == nullptr || !InUse(bitmap->name, bitmap->reference_count) ||
            (bitmap->flags & CV_BITMAP_FLAG_RELOADABLE) == 0)
        {
            continue;
        }
        ++bitmap->reference_count;
        held.push_back(bitmap);
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
    for (cv_bitmap_t* bitmap : held)
    {
        CV_Core_DeveloperPrint("Reloading bitmap '%s'...", bitmap->name);
        const int mode = bitmap->cache_mode;
        CV_Graphics_SetBitmapCacheMode(bitmap, 0);
        CV_Graphics_SetBitmapCacheMode(bitmap, mode);
        GiveBack(bitmap);
    }
    if (!held.empty())
    {
        CV_Core_DeveloperPrint("Reloaded %d changed bitmaps in %d msecs.", (int)held.size(),
                               (int)(CV_Core_GetTime() - start));
    }
}

void ReloadFonts()
{
    const uint32_t start = CV_Core_GetTime();
    std::vector<cv_font_t*> held;
    CVI_LockEngineMutex(CV_LOCK_GET_FONT);
    for (int i = 0; i < kCVFontTableSize; ++i)
    {
        cv_font_t* font = CVI_GetFontSlot(i);
        if (font == nullptr || !InUse(font->name, font->reference_count))
        {
            continue;
        }
        ++font->reference_count;
        held.push_back(font);
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
    int reloaded = 0;
    for (cv_font_t* font : held)
    {
        cv_file_info_t info = {};
        const bool known =
            font->file_time != 0 && g_cvState.developer_mode && CV_File_GetFileInfo(font->name, &info);
        if (!known || info.modified != font->file_time)
        {
            CV_Core_DeveloperPrint("Reloading font '%s'...", font->name);
            CV_Graphics_RefreshFont(font);
            // The new time, so that the next reload leaves the font alone until it changes again.
            if (known)
            {
                font->file_time = info.modified;
            }
            ++reloaded;
        }
        GiveBack(font);
    }
    if (reloaded > 0)
    {
        CV_Core_DeveloperPrint("Reloading %d changed fonts in %d msecs.", reloaded,
                               (int)(CV_Core_GetTime() - start));
    }
}
} // namespace

void CVI_ReloadChangedGraphics()
{
    ReloadBitmaps();
    ReloadFonts();
}
