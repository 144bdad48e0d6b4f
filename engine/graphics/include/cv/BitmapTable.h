// The engine's bitmap table: bitmaps by name with reference counts and cache modes, created bitmaps and
// render targets, bitmap operations, the bitmap loader with its main-thread resource queue, texture padding,
// atlas packing and bitmap sequences.
#pragma once

#include <cstdint>

#include "cv/Bitmap.h"
#include "cv/String.h"
#include "cv/cv_api.h"

class ImageLoaderImplementation;

const int kCVBitmapTableSize = 3072;
const int kCVMaxBitmapReferenceCount = 4096;
// Queued texture work carried out by one frame at most.
const int kCVRendererJobsPerFrame = 16;

// Cache modes: bit 1 keeps the pixels, bit 2 a texture; 16 only looks up.
enum
{
    CV_CACHE_NOTHING = 0,
    CV_CACHE_PIXELS = 2,
    CV_CACHE_TEXTURE = 4,
    CV_CACHE_LOOKUP_ONLY = 16,
};

// Pack modes of cv_bitmap_t::pack_mode.
enum
{
    CV_PACK_PAD_EXPAND = 0,
    CV_PACK_PAD_EXPAND_TILED = 1,
    CV_PACK_DECIDED_BY_LOADER = 2,
    CV_PACK_NO_PADDING = 3,
};

// Load-mode bits passed down one load.
enum
{
    CV_LOAD_KEEP_PIXELS = 1,
    CV_LOAD_BUILD_TEXTURE = 2,
};

// Resource-queue kinds.
enum
{
    CV_RESOURCE_BITMAP_TEXTURE = 0,
    CV_RESOURCE_FONT_ATLAS = 1,
    CV_RESOURCE_DESTROY_TEXTURE = 2,
};

// ---------------------------------------------------------------------------------------------------------
// The graphics sub-table's bitmap slots.

cv_bitmap_t* CV_Graphics_CreateBitmap(const char* name, const cv_bitmap_desc_t* desc);
cv_bitmap_t* CV_Graphics_GetBitmap(const char* name);
cv_bitmap_t* CV_Graphics_GetBitmapWithCacheMode(const char* name, int mode);
cv_bitmap_t* CV_Graphics_LoadBitmap(const char* name, int mode);
cv_bitmap_t* CV_Graphics_GetBitmapFromHandle(const int* handle);
int CV_Graphics_GetBitmapHandleCount();
void CV_Graphics_IncreaseBitmapReferenceCount(cv_bitmap_t* bitmap, const int* amount);
void CV_Graphics_SetBitmapCacheMode(cv_bitmap_t* bitmap, int mode);
void CV_Graphics_ReleaseBitmap(cv_bitmap_t* bitmap);
void CV_Graphics_RemoveBitmapHandle(cv_bitmap_t* bitmap);
int CV_Graphics_GetMaximumTextureSize();
bool CV_Graphics_IsFormatSupported(const cv_bitmap_desc_t* desc);
void CV_Graphics_ResizeBitmap(cv_bitmap_t* bitmap, int width, int height);
void CV_Graphics_RefreshBitmap(cv_bitmap_t* bitmap);
int CV_Graphics_CopyBitmapRenderTargetDataToPixels(cv_bitmap_t* bitmap);
int CV_Graphics_SaveBitmap(cv_bitmap_t* bitmap, const char* file_name, int quality);
void CV_Graphics_SetBitmapFrame(cv_bitmap_t* bitmap, int frame);
void CV_Graphics_SetBitmapSourceRectangle(cv_bitmap_t* bitmap, int x, int y, int w, int h);

// Fills the bitmap slots of the graphics sub-table (the others are left as they are).
void CVI_FillBitmapApi(cv_graphics_api_t* graphics);

// ---------------------------------------------------------------------------------------------------------
// The table.

// Table-wide switches from the feature words (DISABLE_REFERENCE_COUNTING, PRINT_REFERENCE_COUNT_CHANGES,
// UNLIMITED_MEMORY); the defaults are cache mode 4 and pack mode 2.
struct cv_bitmap_table_settings_t
{
    bool reference_counting;
    bool verbose;
    bool unlimited_memory;
    int default_cache_mode;
    int default_pack_mode;
};
cv_bitmap_table_settings_t* CVI_GetBitmapTableSettings();
void CVI_InitializeBitmapTable();
// Frees every record and empties the resource queue (shutdown, tests).
void CVI_ResetBitmapTable();
// The record of a slot, used or free; null outside the table.
cv_bitmap_t* CVI_GetBitmapSlot(int index);

// The render-target set in force, as the render stacks answer it: 0 not bound, 1 a colour target, 2 the
// depth target; and the call that unbinds all targets. Unset: never bound.
typedef int (*cv_render_target_query_t)(const cv_bitmap_t* bitmap);
void CVI_SetRenderTargetHooks(cv_render_target_query_t bound_as, void (*unbind_all)());
int CVI_GetRenderTargetBinding(const cv_bitmap_t* bitmap);
void CVI_UnbindAllRenderTargets();

// Exclusive use of one record's data.
void CVI_TakeBitmap(cv_bitmap_t* bitmap);
void CVI_GiveBackBitmap(cv_bitmap_t* bitmap);

// Builds a render target's texture with the format fallbacks (queued off the main thread).
bool CVI_CreateRenderTargetTexture(cv_bitmap_t* bitmap);
// The texture steps of a full release: atlas, frames' own textures, the record's texture.
void CVI_DestroyBitmapTextures(cv_bitmap_t* bitmap);
// Renderer start and stop: textures of every counted bitmap built again, and all of them released.
void CVI_RebuildBitmaps();
void CVI_ReleaseBitmapTextures();

// ---------------------------------------------------------------------------------------------------------
// Bitmap operations.

int CV_Bitmaps_Resize(cv_bitmap_t* target, cv_bitmap_t* source, int width, int height);
String CVI_MakeCachePath(const char* name, bool full);
bool CVI_LoadBitmapData(cv_bitmap_t* bitmap);

// ---------------------------------------------------------------------------------------------------------
// The loader.

// The working record of one load.
struct BitmapLoader
{
    cv_bitmap_t* bitmap = nullptr;
    uint8_t** rows = nullptr;
    uint32_t rowStride = 0;
    cv_file_t* file = nullptr;
    ImageLoaderImplementation* loader = nullptr;
    String source;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    uint32_t paddingX = 0;
    uint32_t paddingY = 0;

    BitmapLoader() = default;
    ~BitmapLoader();
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;
    // Closes the file and deletes the image loader.
    void CloseImage();
};

bool CVI_LoadBitmapWithMode(cv_bitmap_t* bitmap, int mode);
bool CVI_LoadBitmapPixels(cv_bitmap_t* bitmap);
bool CVI_LoadBitmapSource(BitmapLoader* loader, cv_bitmap_t* bitmap, int load_mode);
bool CVI_ResolveBitmapSource(const char* name, String* source);
bool CVI_CreateBitmapTextures(BitmapLoader* loader, bool from_memory, bool keep_pixels);
bool CVI_CreateBitmapTexture(BitmapLoader* loader, bool from_memory, bool keep_pixels);
bool CVI_OpenImageFile(BitmapLoader* loader, const char* source, cv_bitmap_t* bitmap);
bool CVI_ReadBitmapPixels(BitmapLoader* loader);
void CVI_ResetBitmapPixels(BitmapLoader* loader);
void CVI_ApplyManifestEntry(cv_bitmap_t* bitmap);
// Frees the pixels of the record, its frames and its atlas (a block shared with a frame once).
void CVI_FreeBitmapPixels(cv_bitmap_t* bitmap);
void CVI_FreeBitmapSequence(cv_bitmap_t* bitmap, bool with_names);
bool CVI_WriteImageFile(const char* path, cv_bitmap_t* bitmap, int quality);
int CVI_FillTransparentEdgeColors(cv_bitmap_t* bitmap);
uint32_t CVI_SampleBitmapBilinear(const cv_bitmap_t* bitmap, float u, float v);

// The resource queue (lock RESOURCE_QUEUE) and the frame's share of it.
void CVI_QueueBitmapTexture(cv_bitmap_t* bitmap);
void CVI_QueueResource(void* pointer, int kind);
// Drops a bitmap's or font's waiting entry (the record is being freed).
void CVI_ForgetQueuedResource(void* pointer);
void CVI_DestroyBitmapTexture(cv_bitmap_t* bitmap);
int CVI_GetQueuedResourceCount();
// Runs at most 16 queued entries from the front (main thread).
void CVI_ProcessRendererJobs();
// Kind 1 entries go to the font layer's atlas upload.
void CVI_SetFontAtlasUploader(void (*upload)(void* font));
// Chains the queue into the frame's hook for graphics work of other threads.
void CVI_InstallBitmapFrameWork();

// ---------------------------------------------------------------------------------------------------------
// Texture padding and atlas packing.

void CVI_ChooseTextureSize(BitmapLoader* loader);
void CVI_ChoosePadding(BitmapLoader* loader, bool power_of_two);
// upload: the texture buffer of textureWidth x textureHeight pixels.
void CVI_FillPadding(BitmapLoader* loader, uint8_t* upload);
bool CVI_PackBitmaps(cv_bitmap_t* atlas, cv_bitmap_t** bitmaps, int count, int max_width, int max_height);
bool CVI_PackSequenceAtlas(BitmapLoader* loader);
// Zeroes the record into an empty "atlas" record (no pixels).
void CVI_ResetAtlasRecord(cv_bitmap_t* atlas);

// ---------------------------------------------------------------------------------------------------------
// Bitmap sequences.

bool CVI_LoadBitmapSequence(BitmapLoader* loader, int kind, int load_mode);
bool CVI_LoadNumberedFrames(BitmapLoader* loader, int load_mode, uint32_t first_number);
// Existing frame numbers of a "%.4u" pattern from the first number on.
int CVI_FindFrameNumbers(const char* pattern, uint32_t first_number, uint32_t* numbers, int capacity);
bool CVI_LoadBMSFile(BitmapLoader* loader, int load_mode, bool generation_allowed);
void CVI_ScaleFramesToManifest(BitmapLoader* loader);
bool CVI_GenerateBMSFile(BitmapLoader* loader);
bool CVI_FindFrameFiles(BitmapLoader* loader, String* pattern, uint32_t* first_number);
void CVI_LinkDuplicateFrames(cv_bitmap_t* bitmap);
