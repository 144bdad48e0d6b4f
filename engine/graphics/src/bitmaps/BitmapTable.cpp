// The engine-wide bitmap table: lookups by name with reference counts, cache modes, created bitmaps and
// render targets, releases and the exclusive use of a record's data.
#include "cv/BitmapTable.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "cv/Core.h"
#include "cv/ImageLoader.h"
#include "cv/GLEntryPoints.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/RendererImplementation.h"
#include "cv/Threading.h"

namespace
{
// Keeps the bitmap records in one fixed array and hands out pointers into it. Lookup and
// CV_Graphics_CreateBitmap find or claim a slot by name under the engine mutex, while a record's
// data is changed by whoever holds its busy flag. CV_Graphics_SetBitmapCacheMode loads or drops
// the data, and CV_Graphics_ReleaseBitmap counts down to it: at zero, a reloadable bitmap or
// render target gives up its data but keeps its slot, and other bitmaps are freed. A slot is free
// exactly when its name is null, and its index is the bitmap's handle.
cv_bitmap_t s_bitmaps[kCVBitmapTableSize];
// One past the highest slot claimed since the last reset. It does not shrink when bitmaps are
// freed, so slots below it may be empty.
int s_highWater = 0;
cv_bitmap_table_settings_t s_settings = {true, false, false, 4, 2};

// One mutex and one condition serve the busy flags of all records. The mutex is held only while a
// flag changes, not during the work on a record.
std::mutex s_busyMutex;
std::condition_variable s_busyChanged;

// Both hooks may be null; bitmaps then count as unbound and unbinding does nothing.
cv_render_target_query_t s_boundAs = nullptr;
void (*s_unbindAll)() = nullptr;

// Names that start with '!' stand for no file: they are not counted, loaded through a cache mode
// or released.
bool IsPlaceholder(const char* name)
{
    return name != nullptr && name[0] == '!';
}

// The copy becomes the record's own name, which FreeRecord gives back; null when the allocation
// fails.
char* CopyName(const char* name)
{
    size_t length = strlen(name) + 1;
    char* copy = (char*)CV_Core_Allocate((uint32_t)length);
    if (copy != nullptr)
    {
        memcpy(copy, name, length);
    }
    return copy;
}

// The format must take a string and then an integer, in that order.
void Verbose(const char* format, const char* name, int value)
{
    if (s_settings.verbose)
    {
        CV_Core_DeveloperPrint(format, name, value);
    }
}

// The type marker "_2D.", "_3D." or "_CUBE." of a name; the last one wins.
int TypeFromName(const char* name)
{
    int type = CV_TEXTURE_TYPE_2D;
    // Each marker needs its dot, so "sky_2D_CUBE.png" is a cube map: "_2D" is followed by '_' and
    // does not count. Names without a marker are 2D.
    for (const char* c = strchr(name, '_'); c != nullptr; c = strchr(c + 1, '_'))
    {
        if (strncmp(c + 1, "2D.", 3) == 0)
        {
            type = CV_TEXTURE_TYPE_2D;
        }
        else if (strncmp(c + 1, "3D.", 3) == 0)
        {
            type = CV_TEXTURE_TYPE_3D;
        }
        else if (strncmp(c + 1, "CUBE.", 5) == 0)
        {
            type = CV_TEXTURE_TYPE_CUBE;
        }
    }
    return type;
}

// Clearing the lowest set bit leaves zero only for powers of two: 8 & 7 is 0, but 6 & 5 is 4. Zero
// itself is excluded by the first test.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Checks type, depth and cube size and reports the first rule broken. It changes nothing in the
// record, so callers decide what a false result means.
bool Validate(cv_bitmap_t* bitmap)
{
    const bool depthFormat = bitmap->format >= 1 && bitmap->format <= 3;
    if (bitmap->type == CV_TEXTURE_TYPE_2D)
    {
        if (bitmap->depth != 1)
        {
            CV_Core_Report(CV_LOG_ERROR, "Bitmap '%s' must have depth of 1.", bitmap->name);
            return false;
        }
        return true;
    }
    if (depthFormat)
    {
        CV_Core_Report(CV_LOG_ERROR,
                       "Depth formats (CV_TEXTURE_FORMAT_D*_FLOAT) are supported with 2D textures only.");
        return false;
    }
    if (bitmap->type == CV_TEXTURE_TYPE_3D)
    {
        return true;
    }
    if (bitmap->depth != 1)
    {
        CV_Core_Report(CV_LOG_ERROR, "Bitmap '%s' must have depth of 1.", bitmap->name);
        return false;
    }
    if (bitmap->type == CV_TEXTURE_TYPE_CUBE)
    {
        const bool renderTarget = (bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0;
        // A cube map that is not a render target stacks its six faces vertically, so 64 by 384
        // gives a face of 64. A render target states the size of one face directly.
        const int face = renderTarget ? bitmap->height : bitmap->height / 6;
        if (face != bitmap->width)
        {
            CV_Core_Report(CV_LOG_ERROR, "The width and height of cube map '%s' do not match.", bitmap->name);
            return false;
        }
        if (!IsPowerOfTwo(face))
        {
            CV_Core_Report(CV_LOG_ERROR, "Cube map '%s' must have power of two dimensions.", bitmap->name);
            return false;
        }
    }
    return true;
}

// A renderer object alone is not enough; the GL functions must have been loaded as well.
bool GLAvailable()
{
    return CVI_GetRenderer() != nullptr && g_cvGL.GenTextures != nullptr;
}

int BoundAs(const cv_bitmap_t* bitmap)
{
    return CVI_GetRenderTargetBinding(bitmap);
}

void UnbindAll()
{
    CVI_UnbindAllRenderTargets();
}

// A bound colour target unbinds every target; either kind is reported. True when it was bound.
bool CheckBoundTarget(cv_bitmap_t* bitmap, const char* operation, const char* suffix)
{
    const int bound = BoundAs(bitmap);
    if (bound == 0)
    {
        return false;
    }
    if (bound == 1)
    {
        UnbindAll();
    }
    CV_Core_Report(CV_LOG_WARNING, "%s: Bitmap '%s' is set as a render target%s", operation, bitmap->name,
                   suffix);
    return true;
}

// Frees everything of a record and empties its slot; busy is held by the caller.
void FreeRecord(cv_bitmap_t* bitmap)
{
    CVI_ForgetQueuedResource(bitmap);
    // Textures go before the sequence because destroying them walks the frames and the atlas,
    // which the sequence step gives up.
    CVI_DestroyBitmapTextures(bitmap);
    CVI_FreeBitmapPixels(bitmap);
    CVI_FreeBitmapSequence(bitmap, true);
    // Placeholders keep their names through the sequence step.
    CV_Core_Free(bitmap->loader_data);
    bitmap->loader_data = nullptr;
    CV_Core_Free(bitmap->name);
    // From here on the searches take the slot for free.
    bitmap->name = nullptr;
    bitmap->state = CV_BITMAP_STATE_RELEASED;
}

// Clears a slot on release and again when it is claimed. The busy flag is kept because its holder
// still has to give it back, and clearing it here would let a waiting thread in too early.
void FinishFree(cv_bitmap_t* bitmap)
{
    // The record's slot is free now: everything but the busy flag goes.
    const uint8_t busy = bitmap->busy;
    memset(bitmap, 0, sizeof(cv_bitmap_t));
    bitmap->busy = busy;
}

// The shared body of the Get and Load calls. It returns the record of that name or claims a slot
// for it; null means that a lookup-only search missed, the table is full or the name could not be
// copied.
cv_bitmap_t* Lookup(const char* name, int mode, bool load)
{
    if (name == nullptr || name[0] == 0)
    {
        name = "!NONE";
    }
    // Leading slashes are dropped one at a time, each with a warning, so "/a.png" and "a.png"
    // share one record.
    while (*name == '/')
    {
        CV_Core_Report(CV_LOG_WARNING, "Bitmap '%s' name path starting with '/' is not allowed.", name);
        ++name;
    }
    const int32_t hash = CVI_HashBitmapName(name);
    const bool placeholder = IsPlaceholder(name);

    // The lock covers both the search and the claim of a slot; otherwise two threads could add the
    // same name twice.
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        cv_bitmap_t* bitmap = &s_bitmaps[i];
        // The hash rejects most records cheaply, and the string comparison settles names that
        // share a hash.
        if (bitmap->name == nullptr || bitmap->name_hash != hash || strcmp(bitmap->name, name) != 0)
        {
            continue;
        }
        // These two modes return the record as it is, without counting a reference or loading.
        if (mode == CV_CACHE_LOOKUP_ONLY || mode == CV_CACHE_NOTHING)
        {
            CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
            return bitmap;
        }
        if (!placeholder)
        {
            if (load)
            {
                // Load counts each call, Get at most once per record, which the COUNTED flag
                // remembers. After a first Get creates the record with 1, a second raises it to 2
                // and sets the flag, and a third leaves it at 2.
                ++bitmap->reference_count;
                Verbose("'%s' ref count++ (LoadBitmap): now %d", name, bitmap->reference_count);
                if (bitmap->reference_count > kCVMaxBitmapReferenceCount)
                {
                    bitmap->reference_count = kCVMaxBitmapReferenceCount;
                    CV_Core_Report(CV_LOG_WARNING,
                                   "Bitmap '%s' reference count suspiciously high: capping at %d.", name,
                                   kCVMaxBitmapReferenceCount);
                }
            }
            else if ((bitmap->flags & CV_BITMAP_FLAG_COUNTED) == 0)
            {
                ++bitmap->reference_count;
                bitmap->flags |= CV_BITMAP_FLAG_COUNTED;
                Verbose("'%s' ref count++ (GetBitmap): now %d", name, bitmap->reference_count);
            }
        }
        // The lock is dropped before the cache mode is set, because that waits for the busy flag
        // and may load a file.
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        if (!load || (bitmap->flags & CV_BITMAP_FLAG_RELOADABLE) != 0)
        {
            // The old mode is or-ed in so that a request can add to what is cached but not take
            // away: asking for the texture of a bitmap that keeps pixels leaves it with both.
            CV_Graphics_SetBitmapCacheMode(bitmap, mode | bitmap->cache_mode);
        }
        return bitmap;
    }
    if (mode == CV_CACHE_LOOKUP_ONLY)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        return nullptr;
    }
    CV_Core_DeveloperPrint("..caching bitmap '%s'", name);
    int slot = 0;
    while (slot < kCVBitmapTableSize && s_bitmaps[slot].name != nullptr)
    {
        ++slot;
    }
    if (slot == kCVBitmapTableSize)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        CV_Core_Report(CV_LOG_WARNING, " ! Corvid out of free bitmaps.");
        return nullptr;
    }
    cv_bitmap_t* bitmap = &s_bitmaps[slot];
    // The name is copied before the slot is touched, so a failed allocation leaves the slot free.
    char* copy = CopyName(name);
    if (copy == nullptr)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        return nullptr;
    }
    if (slot >= s_highWater)
    {
        s_highWater = slot + 1;
    }
    FinishFree(bitmap);
    bitmap->name = copy;
    bitmap->name_hash = hash;
    bitmap->resource_kind = 1;
    bitmap->state = CV_BITMAP_STATE_CREATED;
    bitmap->handle = slot;
    bitmap->flags = CV_BITMAP_FLAG_RELOADABLE;
    bitmap->reference_count = 1;
    bitmap->format = CV_TEXTURE_FORMAT_RGBA8;
    bitmap->mip_levels = strstr(name, "textures/") != nullptr ? 0 : 1;
    bitmap->type = TypeFromName(name);
    // The flag is taken while the engine lock is still held. Another thread that finds the new
    // name then waits for the flag before it can load into the record.
    CVI_TakeBitmap(bitmap);
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
    bitmap->cache_mode = 0;
    bitmap->pack_mode = s_settings.default_pack_mode;
    if (mode == CV_CACHE_NOTHING)
    {
        // The record gets a name and a handle but no reference and no data; a later call with
        // another mode loads it.
        bitmap->reference_count = 0;
        Verbose("'%s' ref count = %d (CACHE_NOTHING)", name, 0);
        CVI_GiveBackBitmap(bitmap);
        return bitmap;
    }
    Verbose("'%s' ref count = %d", name, 1);
    // The flag must be given back first, since setting the cache mode takes it again and would
    // wait forever on this thread.
    CVI_GiveBackBitmap(bitmap);
    CV_Graphics_SetBitmapCacheMode(bitmap, mode);
    bitmap->depth = 1;
    if (Validate(bitmap) && bitmap->frames != nullptr && bitmap->frame_count > 0)
    {
        CV_Graphics_SetBitmapFrame(bitmap, 0);
    }
    return bitmap;
}

// The fallbacks of a render target's format, best first.
int FormatCandidates(int format, int candidates[3])
{
    // Writes only as many entries as it returns. A request for D32 may end as 3, 2 or 1, one for
    // D24 as 2 or 1.
    switch (format)
    {
    case CV_TEXTURE_FORMAT_D32_FLOAT:
        candidates[0] = 3;
        candidates[1] = 2;
        candidates[2] = 1;
        return 3;
    case CV_TEXTURE_FORMAT_D24_FLOAT:
        candidates[0] = 2;
        candidates[1] = 1;
        return 2;
    case CV_TEXTURE_FORMAT_R32_FLOAT:
        candidates[0] = 6;
        candidates[1] = 4;
        return 2;
    default:
        // With a single candidate the caller skips the renderer's support tables and lets the
        // creation itself decide.
        candidates[0] = format;
        return 1;
    }
}

// Formats outside 1 to 7 share entry 8, so the renderer's tables need at least nine entries.
int FormatIndex(int format)
{
    return format >= 1 && format <= 7 ? format : 8;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Table.

cv_bitmap_table_settings_t* CVI_GetBitmapTableSettings()
{
    // Hands out the live settings, so a change through the pointer acts on the next call that
    // reads them.
    return &s_settings;
}

// Reads the feature switches into the settings and leaves the records alone. The counting switch
// is inverted: naming it turns counting off.
void CVI_InitializeBitmapTable()
{
    s_settings.reference_counting = !CVI_HasFeature("DISABLE_REFERENCE_COUNTING");
    s_settings.verbose = CVI_HasFeature("PRINT_REFERENCE_COUNT_CHANGES");
    s_settings.unlimited_memory = CVI_HasFeature("UNLIMITED_MEMORY");
    if (s_settings.unlimited_memory)
    {
        CV_Core_Log(CV_LOG_INFO, "Virtually unlimited memory mode active.");
    }
    s_settings.default_cache_mode = 4;
    s_settings.default_pack_mode = 2;
}

// Frees each named record whatever its count and clears all slots, busy flags included. It takes
// neither the engine lock nor the busy flags, so no other thread may be using the table.
void CVI_ResetBitmapTable()
{
    for (int i = 0; i < kCVBitmapTableSize; ++i)
    {
        cv_bitmap_t* bitmap = &s_bitmaps[i];
        if (bitmap->name != nullptr)
        {
            FreeRecord(bitmap);
        }
        memset(bitmap, 0, sizeof(cv_bitmap_t));
    }
    s_highWater = 0;
    // Jobs queued for the renderer are run until none are left, but only on the main thread; on
    // another thread they stay queued.
    while (CVI_GetQueuedResourceCount() > 0 && CV_Threading_IsMainThread())
    {
        CVI_ProcessRendererJobs();
    }
    s_settings = {true, false, false, 4, 2};
}

// Checks only the range, so the slot returned may be empty, unlike with
// CV_Graphics_GetBitmapFromHandle.
cv_bitmap_t* CVI_GetBitmapSlot(int index)
{
    return index >= 0 && index < kCVBitmapTableSize ? &s_bitmaps[index] : nullptr;
}

// The query must return 0 for an unbound bitmap and 1 for one bound as a colour target, since
// CheckBoundTarget unbinds only on 1.
void CVI_SetRenderTargetHooks(cv_render_target_query_t bound_as, void (*unbind_all)())
{
    s_boundAs = bound_as;
    s_unbindAll = unbind_all;
}

int CVI_GetRenderTargetBinding(const cv_bitmap_t* bitmap)
{
    return s_boundAs != nullptr && bitmap != nullptr ? s_boundAs(bitmap) : 0;
}

void CVI_UnbindAllRenderTargets()
{
    if (s_unbindAll != nullptr)
    {
        s_unbindAll();
    }
}

// Waits until no one holds the record. The flag does not nest: a thread that takes it twice waits
// forever. Several callers wait here with the engine mutex held, so a holder of the flag must not
// ask for that mutex.
void CVI_TakeBitmap(cv_bitmap_t* bitmap)
{
    std::unique_lock<std::mutex> lock(s_busyMutex);
    s_busyChanged.wait(lock, [bitmap] { return bitmap->busy == 0; });
    bitmap->busy = 1;
}

void CVI_GiveBackBitmap(cv_bitmap_t* bitmap)
{
    {
        std::lock_guard<std::mutex> lock(s_busyMutex);
        bitmap->busy = 0;
    }
    // Waiters for different records share the condition, so waking just one could pick a thread
    // whose record is still busy.
    s_busyChanged.notify_all();
}

// ---------------------------------------------------------------------------------------------------------
// Lookups and creation.

cv_bitmap_t* CV_Graphics_GetBitmap(const char* name)
{
    return Lookup(name, s_settings.default_cache_mode, false);
}

cv_bitmap_t* CV_Graphics_GetBitmapWithCacheMode(const char* name, int mode)
{
    return Lookup(name, mode, false);
}

cv_bitmap_t* CV_Graphics_LoadBitmap(const char* name, int mode)
{
    return Lookup(name, mode, true);
}

cv_bitmap_t* CV_Graphics_GetBitmapFromHandle(const int* handle)
{
    // The upper limit is the highest slot used, and a handle whose bitmap was freed gives null
    // until the slot is claimed again, when it finds the new bitmap.
    if (handle == nullptr || *handle < 0 || *handle >= s_highWater || s_bitmaps[*handle].name == nullptr)
    {
        return nullptr;
    }
    return &s_bitmaps[*handle];
}

int CV_Graphics_GetBitmapHandleCount()
{
    // This is a limit for walking the handles, not the number of live bitmaps: with slots 0 and 2
    // in use and 1 freed it returns 3.
    return s_highWater;
}

int CV_Graphics_GetMaximumTextureSize()
{
    RendererImplementation* renderer = CVI_GetRenderer();
    // Before there is a renderer, 2048 is assumed here, while CV_Graphics_CreateBitmap does not
    // clamp at all in that case.
    return renderer != nullptr ? renderer->maxTextureSize : 2048;
}

// False without a renderer, as the answer comes from its tables. A render target needs its format
// to be both supported and renderable.
bool CV_Graphics_IsFormatSupported(const cv_bitmap_desc_t* desc)
{
    RendererImplementation* renderer = CVI_GetRenderer();
    if (desc == nullptr || renderer == nullptr)
    {
        return false;
    }
    const int index = FormatIndex(desc->format);
    return renderer->formatSupported[index] != 0 &&
           (desc->render_target == 0 || renderer->formatRenderable[index] != 0);
}

// Makes the texture, trying the fallback formats in order. The callers in the table hold the busy
// flag, since the record's format and texture are written here.
bool CVI_CreateRenderTargetTexture(cv_bitmap_t* bitmap)
{
    if (!CV_Threading_IsMainThread())
    {
        // GL work belongs to the main thread, so other threads only queue it; true then means
        // queued, not created.
        CVI_QueueBitmapTexture(bitmap);
        return true;
    }
    if (bitmap->texture_ready)
    {
        return true;
    }
    if (!GLAvailable())
    {
        return false;
    }
    RendererImplementation* renderer = CVI_GetRenderer();
    int candidates[3];
    const int count = FormatCandidates(bitmap->format, candidates);
    const bool renderTarget = (bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = FormatIndex(candidates[i]);
        // Unsupported candidates are skipped only when there are several to choose from.
        if (count > 1 && (renderer->formatSupported[index] == 0 ||
                          (renderTarget && renderer->formatRenderable[index] == 0)))
        {
            continue;
        }
        // The record takes the format being tried, so a D32 target may afterwards hold 2 or 1.
        // Code that compares formats later sees that value, not the one asked for.
        bitmap->format = candidates[i];
        if (GLRenderer::CreateTexture(bitmap))
        {
            bitmap->texture_ready = 1;
            return true;
        }
    }
    return false;
}

// Returns the existing record of that name with one more reference, or claims a slot and sets it
// up from the description. Null means no description, a full table or a name that could not be
// copied.
cv_bitmap_t* CV_Graphics_CreateBitmap(const char* name, const cv_bitmap_desc_t* desc)
{
    if (desc == nullptr)
    {
        return nullptr;
    }
    if (name == nullptr)
    {
        name = "";
    }
    int width = desc->width;
    int height = desc->height;
    const int maximum = CVI_GetRenderer() != nullptr ? CVI_GetRenderer()->maxTextureSize : 0;
    if (maximum != 0)
    {
        if (width > maximum || height > maximum)
        {
            CV_Core_Report(
                CV_LOG_WARNING,
                "%s: bitmap '%s' has too large dimension(s) (%i, %i), each dimension is clamped to %i.",
                "CV_Graphics_CreateBitmap", name, width, height, maximum);
        }
        // With a maximum of 4096, a width of 5000 becomes 4096 and one of 0 becomes 1. Without a
        // renderer the maximum is 0 and the sizes stay as given.
        width = width < 1 ? 1 : width > maximum ? maximum : width;
        height = height < 1 ? 1 : height > maximum ? maximum : height;
    }
    const int32_t hash = CVI_HashBitmapName(name);
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    int freeSlot = -1;
    for (int i = 0; i < s_highWater; ++i)
    {
        cv_bitmap_t* bitmap = &s_bitmaps[i];
        if (bitmap->name == nullptr)
        {
            // The same pass remembers the first gap, so a new name needs no second search.
            freeSlot = freeSlot < 0 ? i : freeSlot;
            continue;
        }
        if (bitmap->name_hash != hash || strcmp(bitmap->name, name) != 0)
        {
            continue;
        }
        ++bitmap->reference_count;
        if (bitmap->reference_count > kCVMaxBitmapReferenceCount)
        {
            bitmap->reference_count = kCVMaxBitmapReferenceCount;
        }
        Verbose("'%s' ref count++: now %d", name, bitmap->reference_count);
        // Resizing and taking the busy flag come after the unlock, so that other lookups are not
        // held up by them.
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        if (bitmap->width != width || bitmap->height != height)
        {
            CV_Graphics_ResizeBitmap(bitmap, width, height);
        }
        if ((bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0)
        {
            CVI_TakeBitmap(bitmap);
            // A target that differs is only reported; it keeps its own parameters and is still
            // returned.
            if (bitmap->format != desc->format || bitmap->type != desc->type ||
                bitmap->mip_levels != desc->mip_levels || desc->render_target == 0)
            {
                CV_Core_Report(
                    CV_LOG_WARNING,
                    "CV_Graphics_CreateBitmap(): render target '%s' already exists and has different "
                    "parameters than the parameters passed to the function.",
                    name);
            }
            else if (bitmap->reference_count == 1)
            {
                // A count of 1 after the increase means it was 0 before: the target had given up
                // its data, so its texture is made again.
                if (!bitmap->texture_ready)
                {
                    CVI_CreateRenderTargetTexture(bitmap);
                }
                bitmap->cache_mode = CV_CACHE_TEXTURE;
                bitmap->state = CV_BITMAP_STATE_READY;
            }
            CVI_GiveBackBitmap(bitmap);
        }
        return bitmap;
    }
    CV_Core_DeveloperPrint("..creating bitmap '%s' (%dx%d)", name, width, height);
    // A gap is reused before the table grows by one slot.
    int slot = freeSlot >= 0 ? freeSlot : s_highWater;
    if (slot >= kCVBitmapTableSize)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        CV_Core_Report(CV_LOG_WARNING, "Failed to create bitmap '%s': Corvid is out of free bitmaps.", name);
        return nullptr;
    }
    char* copy = CopyName(name);
    if (copy == nullptr)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        return nullptr;
    }
    if (slot >= s_highWater)
    {
        s_highWater = slot + 1;
    }
    cv_bitmap_t* bitmap = &s_bitmaps[slot];
    FinishFree(bitmap);
    bitmap->name = copy;
    bitmap->name_hash = hash;
    bitmap->resource_kind = 1;
    bitmap->state = CV_BITMAP_STATE_CREATED;
    bitmap->handle = slot;
    bitmap->reference_count = 1;
    Verbose("'%s' ref count = %d", name, 1);
    // As in Lookup, the flag is taken before the lock goes, so a thread that finds the name cannot
    // change the record while it is being set up.
    CVI_TakeBitmap(bitmap);
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);

    const bool renderTarget = desc->render_target != 0;
    bitmap->cache_mode = renderTarget ? CV_CACHE_TEXTURE : CV_CACHE_PIXELS | CV_CACHE_TEXTURE;
    bitmap->width = bitmap->pixel_width = width;
    bitmap->height = bitmap->pixel_height = height;
    bitmap->depth = desc->depth;
    bitmap->format = desc->format;
    bitmap->type = desc->type;
    bitmap->mip_levels = desc->mip_levels;
    // Neither kind is marked reloadable, since there is no file to read it from again. A plain
    // created bitmap is therefore freed when its last reference goes.
    bitmap->flags = renderTarget ? CV_BITMAP_FLAG_RENDER_TARGET : 0;
    bitmap->pack_mode = CV_PACK_NO_PADDING;
    // A description that breaks the rules still yields a record, but one without texture or pixels
    // that stays in the created state.
    if (Validate(bitmap))
    {
        if (renderTarget)
        {
            CVI_CreateRenderTargetTexture(bitmap);
            bitmap->state = CV_BITMAP_STATE_READY;
        }
        else if (width > 0 && height > 0 && (uint64_t)width * (uint64_t)height <= kCVImageMaxPixels)
        {
            // The pixel count was checked in 64 bits above, because a product of two 32-bit sizes
            // could wrap and pass the limit.
            bitmap->pixels = (uint8_t*)CV_Core_Allocate((uint32_t)width * (uint32_t)height * 4);
            if (bitmap->pixels != nullptr)
            {
                bitmap->state = CV_BITMAP_STATE_READY;
            }
        }
    }
    CVI_GiveBackBitmap(bitmap);
    return bitmap;
}

// ---------------------------------------------------------------------------------------------------------
// Cache modes and counts.

void CV_Graphics_SetBitmapCacheMode(cv_bitmap_t* bitmap, int mode)
{
    // Asking for the mode already set does nothing, which is why CVI_RebuildBitmaps changes the
    // stored mode first. Frames that borrow from an owner are left to that owner.
    if (bitmap == nullptr || bitmap->name == nullptr || IsPlaceholder(bitmap->name) ||
        bitmap->owner != nullptr || mode == CV_CACHE_LOOKUP_ONLY || mode == bitmap->cache_mode)
    {
        return;
    }
    // Without a file or a target to rebuild from, the pixels in memory are the only source; once
    // they are gone the mode cannot change.
    if ((bitmap->flags & (CV_BITMAP_FLAG_RELOADABLE | CV_BITMAP_FLAG_RENDER_TARGET)) == 0 &&
        bitmap->pixels == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "Bitmap '%s' not reloadable, can't change cache mode.", bitmap->name);
        return;
    }
    CVI_TakeBitmap(bitmap);
    if (s_settings.reference_counting && bitmap->reference_count < 1)
    {
        bitmap->cache_mode = (uint8_t)mode;
    }
    // In unlimited mode the table takes a reference of its own, once per record. A bitmap with
    // count 1 goes to 2, so its user's release ends at 1 and the data stays cached.
    if (s_settings.unlimited_memory && (mode & (CV_CACHE_PIXELS | CV_CACHE_TEXTURE)) != 0 &&
        (bitmap->flags & CV_BITMAP_FLAG_COUNTED) == 0)
    {
        bitmap->flags |= CV_BITMAP_FLAG_COUNTED;
        ++bitmap->reference_count;
    }
    // Loading repeats for as long as the popup is answered with try again. With any other answer
    // the call goes on as if loaded.
    for (;;)
    {
        bitmap->state = CV_BITMAP_STATE_CREATED;
        if (CVI_LoadBitmapWithMode(bitmap, mode))
        {
            break;
        }
        String text = String::Format("Failed to load bitmap '%s'.", bitmap->name);
        if (CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_CANCEL_TRY_CONTINUE, text.CStr(), 0) !=
            CV_POPUP_TRY_AGAIN)
        {
            break;
        }
    }
    if (mode == CV_CACHE_NOTHING)
    {
        CVI_FreeBitmapSequence(bitmap, false);
        bitmap->state = CV_BITMAP_STATE_CREATED;
    }
    // The mode is stored after a failed load too, so the next request for the same mode returns at
    // once and does not show the popup again.
    bitmap->cache_mode = (uint8_t)mode;
    CVI_GiveBackBitmap(bitmap);
}

// Adds several references at once and brings the data back if the bitmap had given it up. A null
// or zero amount does nothing.
void CV_Graphics_IncreaseBitmapReferenceCount(cv_bitmap_t* bitmap, const int* amount)
{
    if (bitmap == nullptr || amount == nullptr || *amount == 0)
    {
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    const int before = bitmap->reference_count;
    const bool reloadable = (bitmap->flags & CV_BITMAP_FLAG_RELOADABLE) != 0;
    const bool renderTarget = (bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0;
    if (before == 0 && !reloadable && !renderTarget)
    {
        CV_Core_Report(
            CV_LOG_ERROR,
            "Trying to increase bitmap '%s' reference count from 0 to 1. You need to load or create "
            "bitmap first to set reference count to 1.",
            bitmap->name);
    }
    // The sum is made as an int and capped before it is narrowed to 16 bits; a large amount would
    // otherwise wrap.
    int count = before + *amount;
    bitmap->reference_count =
        (int16_t)(count > kCVMaxBitmapReferenceCount ? kCVMaxBitmapReferenceCount : count);
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
    if (reloadable)
    {
        // A reloadable record without a cache mode gets its texture back. One that still has a
        // mode passes that same mode and returns at once.
        CV_Graphics_SetBitmapCacheMode(bitmap, bitmap->cache_mode != 0 ? (int)bitmap->cache_mode
                                                                       : (int)CV_CACHE_TEXTURE);
    }
    else if (renderTarget && before == 0)
    {
        // The texture of a target is made again only when the count rises from 0; at higher counts
        // it is still in place.
        CVI_TakeBitmap(bitmap);
        CVI_CreateRenderTargetTexture(bitmap);
        bitmap->cache_mode = CV_CACHE_TEXTURE;
        bitmap->state = CV_BITMAP_STATE_READY;
        CVI_GiveBackBitmap(bitmap);
    }
}

// Takes one reference away and, at zero, either drops the data or frees the record. Placeholders
// are ignored.
void CV_Graphics_ReleaseBitmap(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap->name == nullptr || IsPlaceholder(bitmap->name))
    {
        return;
    }
    CheckBoundTarget(bitmap, "CV_Graphics_ReleaseBitmap", "");
    const bool quiet = CVI_HasFeature("DISABLE_REFERENCE_COUNT_ERROR_POPUPS");
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    if (s_settings.reference_counting)
    {
        --bitmap->reference_count;
        if (s_settings.verbose)
        {
            CV_Core_DeveloperPrint("CV_Graphics_ReleaseBitmap: '%s' ref count--: now %d", bitmap->name,
                                   bitmap->reference_count);
        }
        // At zero the reference that GetBitmap took has been released as well. This is only a
        // warning, and the data is still given up below.
        if ((bitmap->flags & CV_BITMAP_FLAG_COUNTED) != 0 && bitmap->reference_count == 0)
        {
            if (!quiet)
            {
                CV_Core_Report(CV_LOG_WARNING,
                               "Releasing bitmap '%s' too many times: ref counting will get messed up. NOTE: "
                               "bitmap has been accessed using GetBitmap which increses ref count by 1 once.",
                               bitmap->name);
            }
        }
        else if (bitmap->reference_count > 0)
        {
            CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
            return;
        }
        else if (bitmap->reference_count < 0)
        {
            // A release too many is put back to 0 and stops here, so the data is not given up
            // twice and the next load counts from 0.
            bitmap->reference_count = 0;
            CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
            if (!quiet)
            {
                CV_Core_Report(CV_LOG_WARNING, "Bitmap '%s' reference count less than zero.", bitmap->name);
            }
            return;
        }
        // These can be restored from their file or made again, so the slot, name and handle stay
        // and pointers held elsewhere remain usable.
        if ((bitmap->flags & (CV_BITMAP_FLAG_RELOADABLE | CV_BITMAP_FLAG_RENDER_TARGET)) != 0)
        {
            CV_Core_DeveloperPrint("Hibernating bitmap '%s'..", bitmap->name);
            CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
            CV_Graphics_SetBitmapCacheMode(bitmap, CV_CACHE_NOTHING);
            return;
        }
    }
    CV_Core_DeveloperPrint("Releasing bitmap '%s'..", bitmap->name);
    // Reached when counting is off or the bitmap cannot be restored. The record is really freed
    // from here on, textures included, which only the main thread may do.
    if (!CV_Threading_IsMainThread())
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        CV_Core_Report(
            CV_LOG_ERROR,
            "CV_Graphics_ReleaseBitmap '%s' without reference counting is not possible from non-main "
            "thread.",
            bitmap->name);
        return;
    }
    if (bitmap->state == CV_BITMAP_STATE_RELEASED)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
        CV_Core_Log(CV_LOG_WARNING, "Trying to release null bitmap.");
        return;
    }
    // The flag is taken with the engine lock held and given back only after the slot is cleared,
    // so no lookup can claim the slot halfway through.
    CVI_TakeBitmap(bitmap);
    FreeRecord(bitmap);
    FinishFree(bitmap);
    CVI_GiveBackBitmap(bitmap);
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
}

// Frees the record whatever its count or kind. The slot can then go to another name, so pointers
// and handles kept from before may find a different bitmap.
void CV_Graphics_RemoveBitmapHandle(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return;
    }
    if (bitmap->name != nullptr)
    {
        CheckBoundTarget(bitmap, "CV_Graphics_RemoveBitmapHandle", "");
    }
    CV_Core_DeveloperPrint("Removing bitmap '%s' handle permanently.",
                           bitmap->name != nullptr ? bitmap->name : "null");
    CVI_LockEngineMutex(CV_LOCK_GET_BITMAP);
    CVI_TakeBitmap(bitmap);
    // The one reference that GetBitmap takes is expected to be left: a flagged record should stand
    // at 1, others at 0. A different count is logged but does not stop the removal.
    const int counted = (bitmap->flags & CV_BITMAP_FLAG_COUNTED) != 0 ? 1 : 0;
    if (bitmap->reference_count != counted)
    {
        CV_Core_Log(CV_LOG_WARNING,
                    "CV_Graphics_RemoveBitmapHandle: bitmap '%s' is not fully release before this call.",
                    bitmap->name != nullptr ? bitmap->name : "null");
    }
    FreeRecord(bitmap);
    FinishFree(bitmap);
    CVI_GiveBackBitmap(bitmap);
    CVI_UnlockEngineMutex(CV_LOCK_GET_BITMAP);
}

// ---------------------------------------------------------------------------------------------------------
// Textures of the whole table.

void CVI_DestroyBitmapTextures(cv_bitmap_t* bitmap)
{
    // With an atlas, the frames only refer to its texture, so it is destroyed once here and the
    // frames below just forget theirs.
    if (bitmap->atlas != nullptr && bitmap->atlas->texture != nullptr)
    {
        CVI_DestroyBitmapTexture(bitmap->atlas);
    }
    if (bitmap->frames != nullptr && bitmap->frame_count > 0)
    {
        for (int i = 0; i < bitmap->frame_count; ++i)
        {
            cv_bitmap_t* frame = &bitmap->frames[i];
            // A frame that has an owner or lies in an atlas shares its texture; destroying it here
            // as well would delete the same texture twice.
            const bool own = frame->owner == nullptr && bitmap->atlas == nullptr && frame->texture != nullptr;
            if (own)
            {
                CVI_DestroyBitmapTexture(frame);
            }
            else
            {
                frame->texture_ready = 0;
                frame->texture = nullptr;
            }
        }
        // The record's block was a copy of a frame's.
        bitmap->texture_ready = 0;
        bitmap->texture = nullptr;
        return;
    }
    // Reached only by bitmaps without frames, whose texture is their own.
    if (bitmap->texture != nullptr || bitmap->texture_ready)
    {
        CVI_DestroyBitmapTexture(bitmap);
    }
}

// Makes the textures anew for the bitmaps in use. Those with no references are skipped while
// counting is on, as they are restored when next asked for.
void CVI_RebuildBitmaps()
{
    for (int i = 0; i < s_highWater; ++i)
    {
        cv_bitmap_t* bitmap = &s_bitmaps[i];
        if (bitmap->name == nullptr || IsPlaceholder(bitmap->name) ||
            (s_settings.reference_counting && bitmap->reference_count == 0))
        {
            continue;
        }
        if ((bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0)
        {
            CVI_TakeBitmap(bitmap);
            // The fields are cleared because creation returns early for a texture marked ready.
            bitmap->texture_ready = 0;
            bitmap->texture = nullptr;
            CVI_CreateRenderTargetTexture(bitmap);
            // The flag is given back before the event is sent, so that the program's handler can
            // use the bitmap without waiting on its own thread.
            CVI_GiveBackBitmap(bitmap);
            // The program redraws what the target held.
            cv_program_t* program = CVI_GetCurrentProgram();
            if (program != nullptr && program->Event != nullptr)
            {
                cv_event_t event;
                CV_Core_InitInputEvent(&event, CV_EVENT_REFRESH);
                CV_EventSet<cv_bitmap_t*>(&event, CV_EVENT_AT_POINTER_1, bitmap);
                program->Event(&event);
            }
            continue;
        }
        const int mode = bitmap->cache_mode;
        // A value that differs from the stored mode gets past the check for an unchanged mode and
        // forces a full reload.
        bitmap->cache_mode = 255;
        CV_Graphics_SetBitmapCacheMode(bitmap, mode);
        CV_Graphics_SetBitmapFrame(bitmap, 0);
    }
}

// Drops only the textures. Names, counts and cache modes stay, and CVI_RebuildBitmaps works from
// them to bring the textures back.
void CVI_ReleaseBitmapTextures()
{
    for (int i = 0; i < s_highWater; ++i)
    {
        cv_bitmap_t* bitmap = &s_bitmaps[i];
        if (bitmap->name == nullptr)
        {
            continue;
        }
        CVI_TakeBitmap(bitmap);
        CVI_DestroyBitmapTextures(bitmap);
        CVI_GiveBackBitmap(bitmap);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The sub-table.

void CVI_FillBitmapApi(cv_graphics_api_t* graphics)
{
    if (graphics == nullptr)
    {
        return;
    }
    // Only the bitmap entries are set; the other members of the structure keep what they held.
    graphics->CreateBitmap = CV_Graphics_CreateBitmap;
    graphics->CopyBitmapRenderTargetDataToPixels = CV_Graphics_CopyBitmapRenderTargetDataToPixels;
    graphics->GetBitmap = CV_Graphics_GetBitmap;
    graphics->GetBitmapFromHandle = CV_Graphics_GetBitmapFromHandle;
    graphics->GetBitmapWithCacheMode = CV_Graphics_GetBitmapWithCacheMode;
    graphics->GetMaximumTextureSize = CV_Graphics_GetMaximumTextureSize;
    graphics->GetBitmapHandleCount = CV_Graphics_GetBitmapHandleCount;
    graphics->IncreaseBitmapReferenceCount = CV_Graphics_IncreaseBitmapReferenceCount;
    graphics->IsFormatSupported = CV_Graphics_IsFormatSupported;
    graphics->LoadBitmap = CV_Graphics_LoadBitmap;
    graphics->RefreshBitmap = CV_Graphics_RefreshBitmap;
    graphics->ReleaseBitmap = CV_Graphics_ReleaseBitmap;
    graphics->RemoveBitmapHandle = CV_Graphics_RemoveBitmapHandle;
    graphics->ResizeBitmap = CV_Graphics_ResizeBitmap;
    graphics->SaveBitmap = CV_Graphics_SaveBitmap;
    graphics->SetBitmapCacheMode = CV_Graphics_SetBitmapCacheMode;
    graphics->SetBitmapFrame = CV_Graphics_SetBitmapFrame;
    graphics->SetBitmapSourceRectangle = CV_Graphics_SetBitmapSourceRectangle;
}
