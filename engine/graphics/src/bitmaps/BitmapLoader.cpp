// The bitmap loader: finds a record's image source, reads its pixels through the image loaders, builds its
// texture on the main thread (other threads queue it), downloads images into cache://, and writes images.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/File.h"
#include "cv/GLEntryPoints.h"
#include "cv/Http.h"
#include "cv/ImageLoader.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/RendererImplementation.h"
#include "cv/Threading.h"

namespace
{
// The kind tells what the pointer is: a cv_bitmap_t, a font, or a GL::Texture waiting to be
// deleted.
struct QueuedResource
{
    void* pointer;
    int kind;
};

// Shared between threads; each access holds CV_LOCK_RESOURCE_QUEUE.
std::vector<QueuedResource> s_queue;
// While this is null, font entries are taken off the queue and dropped.
void (*s_fontUploader)(void* font) = nullptr;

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

bool IsReloadable(const cv_bitmap_t* bitmap)
{
    return (bitmap->flags & CV_BITMAP_FLAG_RELOADABLE) != 0;
}

// The text after the last '.' of the path's last part, or null.
const char* ExtensionOf(const char* path)
{
    for (const char* c = path + strlen(path); c > path; --c)
    {
        if (c[-1] == '/')
        {
            return nullptr;
        }
        if (c[-1] == '.')
        {
            return c;
        }
    }
    return nullptr;
}

// The comparison is case-sensitive.
bool EndsWith(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    size_t suffixLength = strlen(suffix);
    return length >= suffixLength && strcmp(text + length - suffixLength, suffix) == 0;
}

// Opens the image, then either builds the texture directly from the file or just reads the pixels,
// depending on CV_LOAD_BUILD_TEXTURE. The file is closed again on both routes.
bool LoadSingleImage(BitmapLoader* loader, int loadMode)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    if (!CVI_OpenImageFile(loader, loader->source.CStr(), bitmap))
    {
        return false;
    }
    // Must follow the opening, which sets width and height from the file and would overwrite the
    // manifest's values.
    CVI_ApplyManifestEntry(bitmap);
    bool loaded = (loadMode & CV_LOAD_BUILD_TEXTURE) != 0
                      ? CVI_CreateBitmapTextures(loader, false, (loadMode & CV_LOAD_KEEP_PIXELS) != 0)
                      : CVI_ReadBitmapPixels(loader);
    // The state becomes ready whatever the read returned, so CVI_LoadBitmapSource does nothing
    // more for this record until it is back in the created state.
    bitmap->state = CV_BITMAP_STATE_READY;
    loader->CloseImage();
    return loaded;
}

// A cache name ending in an image extension; a '.' elsewhere (the host's) does not count, so that a URL
// without one still finds its typed copy.
bool HasImageExtension(const char* name)
{
    const char* extension = ExtensionOf(name);
    if (extension == nullptr)
    {
        return false;
    }
    std::string lower(extension);
    // Lowercased first, so "PNG" counts too. The cast avoids passing a negative char to tolower,
    // which is undefined.
    for (char& c : lower)
    {
        c = (char)tolower((unsigned char)c);
    }
    return lower == "jpg" || lower == "png" || lower == "tga" || lower == "bms";
}

// Looks for a cached copy under the plain name or, without an image extension, under each known
// one. On success cacheName holds the name that really exists, which the caller then opens.
bool CacheFileExists(String* cacheName)
{
    if (HasImageExtension(cacheName->CStr()))
    {
        return CV_File_FileExists(cacheName->CStr());
    }
    for (const char* suffix : {".jpg", ".png", ".tga", ".bms"})
    {
        String candidate = String::Format("%s%s", cacheName->CStr(), suffix);
        if (CV_File_FileExists(candidate.CStr()))
        {
            *cacheName = candidate;
            return true;
        }
    }
    return false;
}

// Fetches the URL and stores the body under the cache name, appending an extension taken from the
// response headers if the name has none. Returns true just when the whole body was written.
bool DownloadToCache(const char* url, String* cacheName)
{
    cv_byte_buffer_t header = {};
    cv_byte_buffer_t body = {};
    const int status =
        CVI_HTTPRequest(CV_HTTP_GET, url, "application/octet-stream", nullptr, 0, &header, &body, nullptr);
    bool cached = false;
    if (status == 200)
    {
        // Built from pointer and size, so the header data needs no terminator.
        std::string headers(header.data != nullptr ? (const char*)header.data : "",
                            header.data != nullptr ? (size_t)header.size : 0);
        bool typed = true;
        if (!HasImageExtension(cacheName->CStr()))
        {
            const char* suffix = nullptr;
            if (headers.find("Content-Type") != std::string::npos)
            {
                // The whole header text is searched for the type, not the one field, and nothing
                // but JPEG and PNG is recognised.
                suffix = headers.find("image/jpeg") != std::string::npos  ? ".jpg"
                         : headers.find("image/png") != std::string::npos ? ".png"
                                                                          : nullptr;
            }
            if (suffix == nullptr)
            {
                String reason = String::Format("failed to determine image type from HTTP header\n\n%s\n\n",
                                               headers.c_str());
                LoaderMessage(CV_LOG_WARNING, false, reason.CStr(), url);
                // Without a known type nothing is stored: the extension later chooses the image
                // loader.
                typed = false;
            }
            else
            {
                // CacheFileExists tries this suffix next time, so the URL is not downloaded again.
                cacheName->Append(suffix);
            }
        }
        if (typed)
        {
            cv_file_t* file = CV_File_OpenFile(cacheName->CStr(), "wb");
            uint64_t written = 0;
            if (file != nullptr)
            {
                written = body.size > 0 ? CV_File_WriteFile(body.data, (uint64_t)body.size, file) : 0;
                CV_File_CloseFile(file);
                if (written != (uint64_t)body.size)
                {
                    // A partial file must not stay, since the next load would find it and take it
                    // for the complete image.
                    CV_File_DeleteFile(cacheName->CStr());
                }
            }
            if (file == nullptr || written != (uint64_t)body.size)
            {
                LoaderMessage(CV_LOG_WARNING, false, "failed to write downloaded content to cache", url);
            }
            else
            {
                cached = true;
            }
        }
    }
    else
    {
        String reason = String::Format("failed to download (%i)", status);
        LoaderMessage(CV_LOG_ERROR, true, reason.CStr(), url);
    }
    // Both buffers are released here on every route, including failed requests.
    free(header.data);
    free(body.data);
    return cached;
}

// Turns a URL into a local file and then loads it like any other image. A copy already in the
// cache is used without asking the server.
bool LoadFromURL(BitmapLoader* loader, int loadMode)
{
    const char* url = loader->source.CStr();
    // For local paths '*' stands for a numbered or multi-file sequence handled elsewhere; a URL
    // cannot be expanded that way.
    if (strchr(url, '*') != nullptr)
    {
        LoaderMessage(CV_LOG_ERROR, true, "invalid character '*' in source path", url);
        return false;
    }
    String cacheName = CVI_MakeCachePath(url, false);
    if (!CacheFileExists(&cacheName) && !DownloadToCache(url, &cacheName))
    {
        return false;
    }
    // From here on the source is the cache file, which is what LoadSingleImage opens.
    loader->source = cacheName;
    CVI_ResetBitmapPixels(loader);
    return LoadSingleImage(loader, loadMode);
}

// A renderer object alone is not enough: the GL entry points must have been loaded as well.
bool GLAvailable()
{
    return CVI_GetRenderer() != nullptr && g_cvGL.GenTextures != nullptr;
}

// A tiled texture's border repeats the opposite edge, so that a repeating texture filters across its seam.
void FillPaddingTiled(BitmapLoader* loader, uint8_t* upload)
{
    const uint32_t w = loader->textureWidth;
    const uint32_t h = loader->textureHeight;
    const size_t stride = (size_t)w * 4;
    // From a height of 4 on, the two border rows and the two source rows are distinct. With h =
    // 102, row 0 receives row 100 and row 101 receives row 1.
    if (loader->paddingY != 0 && h >= 4)
    {
        memcpy(upload, upload + (h - 2) * stride, stride);
        memcpy(upload + (h - 1) * stride, upload + stride, stride);
    }
    if (loader->paddingX != 0 && w >= 4)
    {
        // Runs over the border rows too, so each corner ends up with the diagonally opposite image
        // corner.
        for (uint32_t y = 0; y < h; ++y)
        {
            uint8_t* row = upload + y * stride;
            memcpy(row, row + (w - 2) * 4, 4);
            memcpy(row + (w - 1) * 4, row + 4, 4);
        }
    }
}

// Makes the GL texture from the finished buffer and hands it to the bitmap. The buffer stays the
// caller's, who frees it right after the call.
bool UploadTexture(BitmapLoader* loader, uint8_t* buffer, int levels)
{
    if (!GLAvailable())
    {
        return false;
    }
    cv_bitmap_t* bitmap = loader->bitmap;
    GL::Texture* texture = new GL::Texture();
    g_cvGL.GenTextures(1, &texture->name);
    texture->type = bitmap->type != 0 ? bitmap->type : CV_TEXTURE_TYPE_2D;
    texture->hasMipmaps = levels > 1 ? 1 : 0;
    const uint32_t w = loader->textureWidth;
    const uint32_t h = loader->textureHeight;
    texture->nonPowerOfTwo = ((w & (w - 1)) != 0 || (h & (h - 1)) != 0) ? 1 : 0;
    // A cube map arrives as six faces stacked in one image, so 64 x 384 uploads as faces 64 high.
    const int faceHeight = texture->type == CV_TEXTURE_TYPE_CUBE ? (int)h / 6 : (int)h;
    GLRenderer::UploadTexture(texture, GL_RGBA8, (int)w, faceHeight, levels, GL_UNSIGNED_BYTE, buffer, false);
    bitmap->texture = texture;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The loader record.

BitmapLoader::~BitmapLoader()
{
    // Lets every early return in the loading functions leave without closing the image by hand.
    CloseImage();
}

// The image loader was created on the file, so it is deleted before the file closes. Both pointers
// are cleared, which makes repeated calls harmless.
void BitmapLoader::CloseImage()
{
    delete loader;
    loader = nullptr;
    if (file != nullptr)
    {
        CV_File_CloseFile(file);
        file = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Loading by cache mode.

bool CVI_LoadBitmapWithMode(cv_bitmap_t* bitmap, int mode)
{
    // Brings the record in line with the mode bits: what is no longer wanted is freed, and what is
    // wanted and absent is loaded. Freeing pixels and reading them again is limited to reloadable
    // bitmaps.
    const bool reloadable = IsReloadable(bitmap);
    if ((mode & CV_CACHE_PIXELS) == 0 && reloadable)
    {
        CVI_FreeBitmapPixels(bitmap);
    }
    if ((mode & CV_CACHE_TEXTURE) == 0)
    {
        // A texture still waiting for the frame would be built from pixels that are gone by then.
        CVI_ForgetQueuedResource(bitmap);
        if (bitmap->texture_ready)
        {
            CVI_DestroyBitmapTextures(bitmap);
        }
        // What goes on from here is a reloadable bitmap that should have pixels but no texture.
        if ((mode & (CV_CACHE_PIXELS | CV_CACHE_TEXTURE)) == 0 || !reloadable)
        {
            return true;
        }
    }
    else if (!reloadable)
    {
        if (bitmap->texture_ready)
        {
            return true;
        }
        // A render target has no pixels to build from: its texture is made empty.
        if ((bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0)
        {
            bool made = CVI_CreateRenderTargetTexture(bitmap);
            bitmap->state = CV_BITMAP_STATE_READY;
            return made;
        }
        // A bitmap that cannot be reloaded from its source takes this separate route instead of
        // the file loading below.
        return CVI_LoadBitmapData(bitmap);
    }
    // Pixels are the default because a thread other than the main one cannot build the texture; it
    // reads them and leaves the upload to the queue.
    int loadMode = CV_LOAD_KEEP_PIXELS;
    const bool wantsTexture = (mode & CV_CACHE_TEXTURE) != 0;
    if (wantsTexture && CV_Threading_IsMainThread())
    {
        // On the main thread the texture is built at once, and a CPU copy is kept just when
        // CV_CACHE_PIXELS asks for it.
        loadMode = (mode & CV_CACHE_PIXELS) != 0 ? CV_LOAD_KEEP_PIXELS | CV_LOAD_BUILD_TEXTURE
                                                 : CV_LOAD_BUILD_TEXTURE;
    }
    BitmapLoader loader;
    const bool loaded = CVI_LoadBitmapSource(&loader, bitmap, loadMode);
    // The pixels are in memory now, and the main thread picks the bitmap up in
    // CVI_ProcessRendererJobs.
    if (loaded && wantsTexture && (loadMode & CV_LOAD_BUILD_TEXTURE) == 0)
    {
        CVI_QueueBitmapTexture(bitmap);
    }
    return loaded;
}

// Reads pixels without building or queueing a texture, so it makes no use of GL and does not
// depend on the calling thread.
bool CVI_LoadBitmapPixels(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return false;
    }
    BitmapLoader loader;
    return CVI_LoadBitmapSource(&loader, bitmap, CV_LOAD_KEEP_PIXELS);
}

// Turns a bitmap name into the path to load. The order of the tests matters: a name with an
// extension is taken as it stands, without checking that the file exists.
bool CVI_ResolveBitmapSource(const char* name, String* source)
{
    if (ExtensionOf(name) != nullptr)
    {
        *source = name;
        return true;
    }
    if (strncmp(name, "http://", 7) == 0)
    {
        *source = name;
        return true;
    }
    if (strncmp(name, "https://", 8) == 0)
    {
        LoaderMessage(CV_LOG_ERROR, true, "HTTPS paths are not supported", name);
        return false;
    }
    // The first existing file wins, so "hero.jpg" is chosen even if "hero.png" is there as well.
    for (const char* extension : {"jpg", "png", "tga", "bms"})
    {
        String candidate = String::Format("%s.%s", name, extension);
        if (CV_File_FileExists(candidate.CStr()))
        {
            *source = candidate;
            return true;
        }
    }
    LoaderMessage(CV_LOG_ERROR, true, "source file does not exist", name);
    return false;
}

// Loads a record that is still in the created state and picks the route by the form of its source.
// The loader must outlive the call, as it holds the open file and the texture layout.
bool CVI_LoadBitmapSource(BitmapLoader* loader, cv_bitmap_t* bitmap, int load_mode)
{
    // Records without a source name, with a name starting with '!', or past the created state
    // count as success with nothing done.
    if (bitmap->name == nullptr || bitmap->name[0] == '!' || bitmap->state != CV_BITMAP_STATE_CREATED)
    {
        return true;
    }
    // Set before any work, so that a second call for the same record returns at the test above.
    bitmap->state = CV_BITMAP_STATE_LOADING;
    loader->bitmap = bitmap;
    if (!CVI_ResolveBitmapSource(bitmap->name, &loader->source))
    {
        return false;
    }
    CVI_ResetBitmapPixels(loader);
    CV_Core_Free(bitmap->loader_data);
    // The resolved path is stored with its terminator. A failed allocation leaves loader_data null
    // and loading goes on.
    size_t length = (size_t)loader->source.Length() + 1;
    bitmap->loader_data = CV_Core_Allocate((uint32_t)length);
    if (bitmap->loader_data != nullptr)
    {
        memcpy(bitmap->loader_data, loader->source.CStr(), length);
    }
    const char* source = loader->source.CStr();
    // The sequence test comes before the URL test. A URL containing '*' is passed by the next test
    // and refused with a message in LoadFromURL.
    if (EndsWith(source, ".bms"))
    {
        return CVI_LoadBitmapSequence(loader, 1, load_mode);
    }
    if (strchr(source, '*') != nullptr && strncmp(source, "http://", 7) != 0)
    {
        return CVI_LoadBitmapSequence(loader, 2, load_mode);
    }
    if (strncmp(source, "http://", 7) == 0)
    {
        return LoadFromURL(loader, load_mode);
    }
    return LoadSingleImage(loader, load_mode);
}

// Clears pixels and any earlier atlas or frames before a new load. An existing atlas record is
// kept and reused rather than freed.
void CVI_ResetBitmapPixels(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    CVI_FreeBitmapPixels(bitmap);
    if (bitmap->atlas != nullptr)
    {
        // The frames share the atlas texture: it goes once, while the frames still know it is the atlas's.
        CVI_DestroyBitmapTextures(bitmap);
        cv_bitmap_t* atlas = bitmap->atlas;
        // Detached for the moment, because CVI_FreeBitmapSequence would otherwise free the atlas
        // record along with the frames.
        bitmap->atlas = nullptr;
        // Passing false keeps the bitmap's name and source path, which the load in progress still
        // needs.
        CVI_FreeBitmapSequence(bitmap, false);
        CV_Core_Free(atlas->pixels);
        CV_Core_Free(atlas->name);
        CVI_ResetAtlasRecord(atlas);
        // Undoes the defaults the reset just filled in; packing sets them again if the next load
        // needs an atlas.
        atlas->pack_mode = 0;
        atlas->depth = 0;
        atlas->format = 0;
        atlas->type = 0;
        atlas->mip_levels = 0;
        bitmap->atlas = atlas;
    }
}

// Lets the package manifest override the logical size and the pack mode. The pixel size stays that
// of the file, so a 512-pixel image may be given a width of 256 without changing any buffer.
void CVI_ApplyManifestEntry(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr || bitmap->name == nullptr)
    {
        return;
    }
    const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
    void* node = CVI_FindPackageImage(bitmap->name);
    if (db == nullptr || node == nullptr)
    {
        return;
    }
    const char* w = db->GetValue(node, "w");
    const char* h = db->GetValue(node, "h");
    const char* pack = db->GetValue(node, "pack_mode");
    // A missing or empty value leaves the field as the file set it.
    if (w != nullptr && w[0] != 0)
    {
        bitmap->width = atoi(w);
    }
    if (h != nullptr && h[0] != 0)
    {
        bitmap->height = atoi(h);
    }
    if (pack != nullptr && pack[0] != 0)
    {
        // An unrecognised word leaves the choice to the loader.
        bitmap->pack_mode = strcmp(pack, "NO_PADDING") == 0         ? CV_PACK_NO_PADDING
                            : strcmp(pack, "PAD_EXPAND") == 0       ? CV_PACK_PAD_EXPAND
                            : strcmp(pack, "PAD_EXPAND_TILED") == 0 ? CV_PACK_PAD_EXPAND_TILED
                                                                    : CV_PACK_DECIDED_BY_LOADER;
    }
}

// Opens the file, creates the image loader that fits its extension and fills in the record's size,
// alpha flag and mip count. No pixels are stored in the record yet; each failure closes whatever
// was opened.
bool CVI_OpenImageFile(BitmapLoader* loader, const char* source, cv_bitmap_t* bitmap)
{
    // A loader record can be used for several files in turn, so the previous one is released
    // first.
    loader->CloseImage();
    loader->file = CV_File_OpenFile(source, "rb");
    if (loader->file == nullptr)
    {
        CV_Core_Log(CV_LOG_ERROR, "ImageLoader: failed to open file '%s'.", source);
        return false;
    }
    // The path of the opened file is preferred to the requested one when choosing the image
    // loader.
    const char* extension = ExtensionOf(loader->file->path != nullptr ? loader->file->path : source);
    if (!ImageLoader::Create(&loader->loader, extension, loader->file, nullptr, 0))
    {
        loader->CloseImage();
        return false;
    }
    // A default, set before Initialize so that a rate written there is kept.
    bitmap->frame_rate = 30.0f;
    if (!loader->loader->Initialize(bitmap))
    {
        CV_Core_Log(CV_LOG_ERROR, "ImageLoader: failed to initialize '%s' loader - '%s'.",
                    extension != nullptr ? extension : "", source);
        loader->CloseImage();
        return false;
    }
    const uint64_t dimensions = loader->loader->GetDimensions();
    bitmap->width = bitmap->pixel_width = (int32_t)ImageLoaderImplementation::WidthOf(dimensions);
    bitmap->height = bitmap->pixel_height = (int32_t)ImageLoaderImplementation::HeightOf(dimensions);
    // The alpha bit alone is replaced; the render target, reloadable and other flags survive.
    bitmap->flags = (uint16_t)((bitmap->flags & ~CV_BITMAP_FLAG_ALPHA) |
                               (loader->loader->HasAlpha() ? CV_BITMAP_FLAG_ALPHA : 0));
    const int levels = loader->loader->GetMipLevelCount();
    // Zero means the format gives no count, and the record keeps the one it had.
    if (levels != 0)
    {
        bitmap->mip_levels = (uint16_t)levels;
    }
    loader->bitmap = bitmap;
    return true;
}

// Reads the opened image into one tightly packed block of four bytes per pixel, reached through a
// table of row pointers.
bool CVI_ReadBitmapPixels(BitmapLoader* loader)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    // The size is checked before it is multiplied, since the allocation size is cut to 32 bits.
    if (loader->loader == nullptr || bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0 ||
        !CVI_IsImageSizeAcceptable((uint64_t)bitmap->pixel_width, (uint64_t)bitmap->pixel_height))
    {
        return false;
    }
    const size_t stride = (size_t)bitmap->pixel_width * 4;
    uint8_t* pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(stride * bitmap->pixel_height));
    if (pixels == nullptr)
    {
        return false;
    }
    std::vector<uint8_t*> rows((size_t)bitmap->pixel_height);
    for (int i = 0; i < bitmap->pixel_height; ++i)
    {
        rows[(size_t)i] = pixels + (size_t)i * stride;
    }
    if (!loader->loader->ReadPixels(rows.data(), true))
    {
        // Old pixels are replaced after a complete read, so a failure leaves the record with what
        // it had.
        CV_Core_Free(pixels);
        return false;
    }
    CV_Core_Free(bitmap->pixels);
    bitmap->pixels = pixels;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Textures.

bool CVI_CreateBitmapTextures(BitmapLoader* loader, bool from_memory, bool keep_pixels)
{
    // Builds one texture for a plain bitmap. For a sequence it builds the atlas or the single
    // frames, and then fills in the frames that share an image.
    cv_bitmap_t* bitmap = loader->bitmap;
    if (bitmap->frames == nullptr || bitmap->frame_count <= 0)
    {
        return CVI_CreateBitmapTexture(loader, from_memory, keep_pixels);
    }
    bool built = true;
    // The atlas has to come first because the frames below copy its texture pointer and size.
    if (bitmap->atlas != nullptr)
    {
        BitmapLoader atlasLoader;
        atlasLoader.bitmap = bitmap->atlas;
        atlasLoader.source = loader->source;
        // The call stands left of the &&, so it runs whatever came before and one failure does not
        // stop the rest.
        built = CVI_CreateBitmapTexture(&atlasLoader, true, true) && built;
        bitmap->atlas->state = CV_BITMAP_STATE_READY;
    }
    for (int i = 0; i < bitmap->frame_count; ++i)
    {
        cv_bitmap_t* frame = &bitmap->frames[i];
        if (frame->owner != nullptr)
        {
            // The values are copied as they are at this moment, so an owner must stand earlier in
            // the array than the frames that borrow from it.
            const cv_bitmap_t* owner = frame->owner;
            frame->texture_ready = owner->texture_ready;
            frame->uv_left = owner->uv_left;
            frame->uv_top = owner->uv_top;
            frame->uv_right = owner->uv_right;
            frame->uv_bottom = owner->uv_bottom;
            frame->texture_width = owner->texture_width;
            frame->texture_height = owner->texture_height;
            frame->texture = owner->texture;
        }
        else if (bitmap->atlas != nullptr)
        {
            // The UVs are not touched, as packing already set them to this frame's rectangle. The
            // texture is shared, so deleting it for each frame would delete it repeatedly.
            frame->texture = bitmap->atlas->texture;
            frame->texture_width = bitmap->atlas->texture_width;
            frame->texture_height = bitmap->atlas->texture_height;
            frame->texture_ready = bitmap->atlas->texture_ready;
        }
        else
        {
            BitmapLoader frameLoader;
            frameLoader.bitmap = frame;
            frameLoader.source = loader->source;
            built = CVI_CreateBitmapTexture(&frameLoader, true, true) && built;
            frame->state = CV_BITMAP_STATE_READY;
        }
    }
    return built;
}

// Lays the image out in a temporary buffer with its border, uploads it and records the UVs of the
// real image area. With from_memory the pixels come from the record, otherwise straight from the
// open image loader.
bool CVI_CreateBitmapTexture(BitmapLoader* loader, bool from_memory, bool keep_pixels)
{
    cv_bitmap_t* bitmap = loader->bitmap;
    const char* source = loader->source.CStr();
    if (from_memory && bitmap->pixels == nullptr)
    {
        LoaderMessage(CV_LOG_ERROR, true, "pixel data does not exist", source);
        return false;
    }
    if (bitmap->texture_ready)
    {
        LoaderMessage(CV_LOG_WARNING, false, "bitmap is already loaded in renderer", source);
        // Pixels asked for on top of the texture are still read.
        if (!from_memory && keep_pixels && bitmap->pixels == nullptr)
        {
            return CVI_ReadBitmapPixels(loader);
        }
        return true;
    }
    if (bitmap->pixel_width <= 0 || bitmap->pixel_height <= 0 ||
        !CVI_IsImageSizeAcceptable((uint64_t)bitmap->pixel_width, (uint64_t)bitmap->pixel_height))
    {
        LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
        return false;
    }
    RendererImplementation* renderer = CVI_GetRenderer();
    if (renderer != nullptr && g_cvGL.GenTextures != nullptr &&
        !renderer->HasCapability(CV_RENDERER_MAX_MIP_LEVEL))
    {
        // Must come before the size is chosen, because a mip count other than 1 makes
        // CVI_ChooseTextureSize round up to powers of two.
        bitmap->mip_levels = 1;
    }
    if (bitmap->type == CV_TEXTURE_TYPE_CUBE)
    {
        // Six square faces stacked top to bottom, uploaded face by face: no border, no resizing.
        if (bitmap->pixel_height != bitmap->pixel_width * 6)
        {
            LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
            return false;
        }
        loader->textureWidth = (uint32_t)bitmap->pixel_width;
        loader->textureHeight = (uint32_t)bitmap->pixel_height;
        loader->paddingX = loader->paddingY = 0;
        bitmap->mip_levels = 1;
    }
    else if (bitmap->type != CV_TEXTURE_TYPE_2D && bitmap->type != 0)
    {
        // The renderer builds 2D and cube textures only.
        LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
        return false;
    }
    else
    {
        CVI_ChooseTextureSize(loader);
    }
    const uint32_t tw = loader->textureWidth;
    const uint32_t th = loader->textureHeight;

    int levels = 1;
    // Both sides must reach 17 pixels; anything smaller gets a single level.
    if (bitmap->mip_levels != 1 && tw >= 17 && th >= 17)
    {
        const uint32_t larger = tw > th ? tw : th;
        levels = 1;
        // Counts the halvings down to 1: a larger side of 256 gives 9 levels.
        for (uint32_t side = larger; side > 1; side >>= 1)
        {
            ++levels;
        }
        levels = levels > 15 ? 15 : levels;
        // A stored count of 0 asks for the full chain, and a smaller request is respected: 4 stays
        // 4 when 9 are possible.
        bitmap->mip_levels =
            (uint16_t)(bitmap->mip_levels == 0 || levels < bitmap->mip_levels ? levels : bitmap->mip_levels);
        levels = bitmap->mip_levels;
    }
    else
    {
        bitmap->mip_levels = 1;
    }

    // Checked again because border and rounding may have made the texture larger than the image
    // tested above.
    if (!CVI_IsImageSizeAcceptable(tw, th))
    {
        LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
        return false;
    }
    const size_t textureStride = (size_t)tw * 4;
    uint8_t* buffer = (uint8_t*)CV_Core_Allocate((uint32_t)(textureStride * th));
    if (buffer == nullptr)
    {
        LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
        return false;
    }
    const int ph = bitmap->pixel_height;
    const size_t rowBytes = (size_t)bitmap->pixel_width * 4;
    // The row pointers lead into the padded buffer, so the image is written in place. For a
    // 100-wide image in a 102-wide texture the stride is 408 and the first row starts at byte 412.
    std::vector<uint8_t*> rows((size_t)ph);
    for (int i = 0; i < ph; ++i)
    {
        rows[(size_t)i] = buffer + (loader->paddingY + (size_t)i) * textureStride + loader->paddingX * 4;
    }
    bool ok = true;
    if (from_memory)
    {
        for (int i = 0; i < ph; ++i)
        {
            memcpy(rows[(size_t)i], bitmap->pixels + (size_t)i * rowBytes, rowBytes);
        }
    }
    else
    {
        ok = loader->loader != nullptr && loader->loader->ReadPixels(rows.data(), true);
        if (ok && keep_pixels)
        {
            // The CPU copy is taken without the border, and before the border is filled. If the
            // allocation fails the texture is still built and just the copy is absent.
            uint8_t* pixels = (uint8_t*)CV_Core_Allocate((uint32_t)(rowBytes * ph));
            if (pixels != nullptr)
            {
                for (int i = 0; i < ph; ++i)
                {
                    memcpy(pixels + (size_t)i * rowBytes, rows[(size_t)i], rowBytes);
                }
                CV_Core_Free(bitmap->pixels);
                bitmap->pixels = pixels;
            }
        }
    }
    if (ok && (loader->paddingX != 0 || loader->paddingY != 0))
    {
        // The remaining mode is the tiled one, whose border comes from the opposite edge instead
        // of the nearest.
        if (bitmap->pack_mode == CV_PACK_PAD_EXPAND || bitmap->pack_mode == CV_PACK_DECIDED_BY_LOADER)
        {
            CVI_FillPadding(loader, buffer);
        }
        else
        {
            FillPaddingTiled(loader, buffer);
        }
    }
    if (ok)
    {
        bitmap->texture_width = (int32_t)tw;
        bitmap->texture_height = (int32_t)th;
        // The UVs leave the border out: 100 pixels in a texture of 102 run from 1/102 to 101/102.
        bitmap->uv_left = (float)loader->paddingX / (float)tw;
        bitmap->uv_top = (float)loader->paddingY / (float)th;
        bitmap->uv_right = (float)(loader->paddingX + bitmap->pixel_width) / (float)tw;
        bitmap->uv_bottom = (float)(loader->paddingY + bitmap->pixel_height) / (float)th;
        bitmap->texture_ready = 1;
        ok = UploadTexture(loader, buffer, levels);
        // The upload fails when GL is not available; the record must then not claim a texture it
        // lacks.
        if (!ok)
        {
            bitmap->texture_ready = 0;
            bitmap->texture = nullptr;
        }
    }
    CV_Core_Free(buffer);
    if (!ok)
    {
        LoaderMessage(CV_LOG_ERROR, true, "failed to load bitmap to renderer", source);
    }
    return ok;
}

// Removes one bitmap's texture from any thread. The record is cleared at once even when the
// deletion itself has to wait for the main thread.
void CVI_DestroyBitmapTexture(cv_bitmap_t* bitmap)
{
    if (bitmap == nullptr)
    {
        return;
    }
    GL::Texture* texture = bitmap->texture;
    if (texture != nullptr)
    {
        if (CV_Threading_IsMainThread())
        {
            GLRenderer::DeleteTexture(texture);
        }
        else
        {
            // GL calls belong to the main thread, so the texture alone is queued and the bitmap
            // may be freed before the deletion happens.
            CVI_QueueResource(texture, CV_RESOURCE_DESTROY_TEXTURE);
        }
    }
    bitmap->texture_ready = 0;
    bitmap->uv_left = bitmap->uv_top = bitmap->uv_right = bitmap->uv_bottom = 0.0f;
    bitmap->texture_width = bitmap->texture_height = 0;
    bitmap->texture = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Freeing.

void CVI_FreeBitmapPixels(cv_bitmap_t* bitmap)
{
    // Frees the CPU pixels of the bitmap, its atlas and its frames, while records, names and
    // textures stay.
    if (bitmap == nullptr)
    {
        return;
    }
    if (bitmap->atlas != nullptr)
    {
        CV_Core_Free(bitmap->atlas->pixels);
        bitmap->atlas->pixels = nullptr;
    }
    for (int i = 0; bitmap->frames != nullptr && i < bitmap->frame_count; ++i)
    {
        cv_bitmap_t* frame = &bitmap->frames[i];
        // The bitmap may point at the pixels of one of its frames. The alias is cleared before the
        // frame's block goes, or the final free would release the same block twice.
        if (frame->pixels == bitmap->pixels)
        {
            bitmap->pixels = nullptr;
        }
        CV_Core_Free(frame->pixels);
        frame->pixels = nullptr;
    }
    CV_Core_Free(bitmap->pixels);
    bitmap->pixels = nullptr;
}

// Frees the atlas and all frames with what they own, and with with_names also the bitmap's own
// name and source path. Bitmaps whose name starts with '!' are left untouched.
void CVI_FreeBitmapSequence(cv_bitmap_t* bitmap, bool with_names)
{
    if (bitmap == nullptr || bitmap->name == nullptr || bitmap->name[0] == '!')
    {
        return;
    }
    if (bitmap->atlas != nullptr || bitmap->frames != nullptr)
    {
        // Nothing on the GPU may outlive the records that point at it.
        CVI_DestroyBitmapTextures(bitmap);
    }
    if (bitmap->atlas != nullptr)
    {
        CV_Core_Free(bitmap->atlas->pixels);
        CV_Core_Free(bitmap->atlas->name);
        CV_Core_Free(bitmap->atlas);
        bitmap->atlas = nullptr;
    }
    if (bitmap->frames != nullptr)
    {
        for (int i = 0; i < bitmap->frame_count; ++i)
        {
            cv_bitmap_t* frame = &bitmap->frames[i];
            // The same alias as in CVI_FreeBitmapPixels: without this the bitmap would keep a
            // pointer to freed memory.
            if (frame->pixels == bitmap->pixels)
            {
                bitmap->pixels = nullptr;
            }
            CV_Core_Free(frame->pixels);
            CV_Core_Free(frame->loader_data);
            CV_Core_Free(frame->name);
        }
        CV_Core_Free(bitmap->frames);
        bitmap->frames = nullptr;
    }
    // Kept in step with the null frames pointer, since code here loops up to this count.
    bitmap->frame_count = 0;
    if (with_names)
    {
        CV_Core_Free(bitmap->loader_data);
        bitmap->loader_data = nullptr;
        CV_Core_Free(bitmap->name);
        bitmap->name = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writing.

bool CVI_WriteImageFile(const char* path, cv_bitmap_t* bitmap, int quality)
{
    cv_file_t* file = CV_File_OpenFile(path, "wb");
    if (file == nullptr)
    {
        CV_Core_Log(CV_LOG_ERROR, "ImageWriter: failed to open file '%s'.", path != nullptr ? path : "");
        return false;
    }
    ImageWriterImplementation* writer = nullptr;
    // Writing is attempted only if a writer was made. If not, the pointer is still null and
    // deleting it does nothing.
    bool written = ImageWriter::Create(&writer, file) && ImageWriter::WriteBitmap(writer, bitmap, quality);
    // The writer works on the file, so it goes before the file is closed.
    delete writer;
    CV_File_CloseFile(file);
    return written;
}

// ---------------------------------------------------------------------------------------------------------
// Pixel operations.

int CVI_FillTransparentEdgeColors(cv_bitmap_t* bitmap)
{
    // Gives fully transparent pixels the colour of a visible neighbour, so that filtering does not
    // pull a hidden colour into the edge. Returns the number of pixels changed, 0 for a bitmap
    // without pixels or alpha.
    if (bitmap == nullptr || bitmap->pixels == nullptr || (bitmap->flags & CV_BITMAP_FLAG_ALPHA) == 0 ||
        bitmap->pixel_height < 1)
    {
        return 0;
    }
    const int w = bitmap->pixel_width;
    const int h = bitmap->pixel_height;
    uint8_t* pixels = bitmap->pixels;
    int changed = 0;
    // Left, below, right, above; the first visible neighbour in this order wins.
    static const int kOffsets[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Editing in place is sound because alpha stays 0: a pixel coloured here never counts
            // as visible, so the colour spreads by one pixel and no further.
            uint8_t* pixel = pixels + ((size_t)y * w + x) * 4;
            if (pixel[3] != 0)
            {
                continue;
            }
            for (const auto& offset : kOffsets)
            {
                const int nx = x + offset[0];
                const int ny = y + offset[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                {
                    continue;
                }
                const uint8_t* neighbour = pixels + ((size_t)ny * w + nx) * 4;
                if (neighbour[3] == 0)
                {
                    continue;
                }
                // Pixels that already match are not counted, so a second run over the same bitmap
                // returns 0.
                if (memcmp(pixel, neighbour, 3) != 0)
                {
                    memcpy(pixel, neighbour, 3);
                    ++changed;
                }
                break;
            }
        }
    }
    return changed;
}

// Blends the four pixels around the point with fixed-point weights and returns four bytes in the
// memory order of the pixels. Without pixels the result is 0.
uint32_t CVI_SampleBitmapBilinear(const cv_bitmap_t* bitmap, float u, float v)
{
    const int w = bitmap->width;
    const int h = bitmap->height;
    if (bitmap->pixels == nullptr || w <= 0 || h <= 0)
    {
        return 0;
    }
    // There is no half-pixel shift: u = 0.5 on a width of 4 gives x = 2.0, which takes pixel 2
    // alone.
    const float x = u * (float)w;
    const float y = v * (float)h;
    // floorf rather than a plain cast, so that coordinates below zero round down and the fraction
    // stays positive.
    const int x0 = (int)floorf(x);
    const int y0 = (int)floorf(y);
    const uint32_t fx = (uint32_t)((x - (float)x0) * 2048.0f);
    const uint32_t fy = (uint32_t)((y - (float)y0) * 2048.0f);
    // Each fraction has 2048 steps, so the four weights sum to 2048 * 2048 = 1 << 22, and the
    // shift by 22 below divides by that sum.
    const uint32_t weights[4] = {(2048 - fx) * (2048 - fy), fx * (2048 - fy), (2048 - fx) * fy, fx * fy};
    const bool alpha = (bitmap->flags & CV_BITMAP_FLAG_ALPHA) != 0;
    uint64_t sums[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
    {
        // Bit 0 of k selects the right column and bit 1 the lower row, matching the order of the
        // weights.
        int sx = x0 + (k & 1);
        int sy = y0 + (k >> 1);
        bool clamped = false;
        if (sx < 0 || sx >= w)
        {
            sx = sx < 0 ? 0 : w - 1;
            clamped = true;
        }
        if (sy < 0 || sy >= h)
        {
            sy = sy < 0 ? 0 : h - 1;
            clamped = true;
        }
        const uint8_t* pixel = bitmap->pixels + ((size_t)sy * w + sx) * 4;
        for (int c = 0; c < 3; ++c)
        {
            sums[c] += (uint64_t)pixel[c] * weights[k];
        }
        // Samples outside an image with alpha repeat the edge colour but add no opacity, so the
        // rim fades out. An opaque image keeps its edge alpha.
        sums[3] += (alpha && clamped) ? 0 : (uint64_t)pixel[3] * weights[k];
    }
    uint8_t out[4];
    for (int c = 0; c < 4; ++c)
    {
        out[c] = sums[c] >= (255ull << 22) ? 255 : (uint8_t)(sums[c] >> 22);
    }
    uint32_t packed;
    memcpy(&packed, out, 4);
    return packed;
}

// ---------------------------------------------------------------------------------------------------------
// The resource queue.

void CVI_QueueResource(void* pointer, int kind)
{
    // Adds work for the main thread and may be called from any thread. Null pointers are ignored.
    if (pointer == nullptr)
    {
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
    bool queued = false;
    for (const QueuedResource& entry : s_queue)
    {
        // A pointer is queued once at most, whatever its kind, and the entry already waiting keeps
        // its place and kind.
        queued = queued || entry.pointer == pointer;
    }
    if (!queued)
    {
        s_queue.push_back(QueuedResource{pointer, kind});
    }
    CVI_UnlockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
}

void CVI_QueueBitmapTexture(cv_bitmap_t* bitmap)
{
    CVI_QueueResource(bitmap, CV_RESOURCE_BITMAP_TEXTURE);
}

// Withdraws a waiting job when its record no longer wants it. CVI_LoadBitmapWithMode uses it on
// giving up a texture.
void CVI_ForgetQueuedResource(void* pointer)
{
    CVI_LockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
    for (size_t i = 0; i < s_queue.size(); ++i)
    {
        // Deletions stay in the queue, since dropping one would leak the GL texture. One match is
        // enough because pointers are not queued twice.
        if (s_queue[i].pointer == pointer && s_queue[i].kind != CV_RESOURCE_DESTROY_TEXTURE)
        {
            s_queue.erase(s_queue.begin() + (long)i);
            break;
        }
    }
    CVI_UnlockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
}

// The number is a snapshot; other threads may change the queue as soon as the lock is released.
int CVI_GetQueuedResourceCount()
{
    CVI_LockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
    const int count = (int)s_queue.size();
    CVI_UnlockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
    return count;
}

// The font code supplies its upload function here, so that the queue can handle fonts without
// knowing their type.
void CVI_SetFontAtlasUploader(void (*upload)(void* font))
{
    s_fontUploader = upload;
}

// Works off the queue in order on the main thread. At most kCVRendererJobsPerFrame entries are
// handled per call, which spreads a long queue over several frames.
void CVI_ProcessRendererJobs()
{
    if (!CV_Threading_IsMainThread())
    {
        return;
    }
    for (int done = 0; done < kCVRendererJobsPerFrame; ++done)
    {
        CVI_LockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
        if (s_queue.empty())
        {
            CVI_UnlockEngineMutex(CV_LOCK_RESOURCE_QUEUE);
            return;
        }
        // The entry is copied and removed under the lock, and the work is done after releasing it.
        // Other threads can queue meanwhile, and the job may use the queue functions itself.
        const QueuedResource entry = s_queue.front();
        s_queue.erase(s_queue.begin());
        CVI_UnlockEngineMutex(CV_LOCK_RESOURCE_QUEUE);

        if (entry.kind == CV_RESOURCE_BITMAP_TEXTURE)
        {
            cv_bitmap_t* bitmap = static_cast<cv_bitmap_t*>(entry.pointer);
            // Paired with CVI_GiveBackBitmap below; all use of the record has to stay between the
            // two calls.
            CVI_TakeBitmap(bitmap);
            // The bitmap may have lost its name or gained its texture while it waited, and then
            // nothing is left to do.
            if (bitmap->name != nullptr && !bitmap->texture_ready)
            {
                if ((bitmap->flags & CV_BITMAP_FLAG_RENDER_TARGET) != 0)
                {
                    CVI_CreateRenderTargetTexture(bitmap);
                }
                else
                {
                    CVI_LoadBitmapData(bitmap);
                    if (bitmap->frames != nullptr && bitmap->frame_count > 0)
                    {
                        // The frames have textures only now, so the current frame is selected
                        // again.
                        CV_Graphics_SetBitmapFrame(bitmap, bitmap->current_frame);
                    }
                }
            }
            CVI_GiveBackBitmap(bitmap);
        }
        else if (entry.kind == CV_RESOURCE_FONT_ATLAS)
        {
            if (s_fontUploader != nullptr)
            {
                s_fontUploader(entry.pointer);
            }
        }
        else
        {
            // Every kind not handled above lands here and is treated as a texture to delete, so a
            // new kind needs its own branch before this one.
            GLRenderer::DeleteTexture(static_cast<GL::Texture*>(entry.pointer));
        }
    }
}

namespace
{
// The hook that was installed before FrameWork; it may be null, and FrameWork passes control on to
// it.
void (*s_previousFrameWork)() = nullptr;

// Texture jobs first: buffer and shader work queued after them may draw with those textures.
void FrameWork()
{
    CVI_ProcessRendererJobs();
    if (s_previousFrameWork != nullptr)
    {
        s_previousFrameWork();
    }
}
} // namespace

// Puts FrameWork in front of the renderer's existing queue hook.
void CVI_InstallBitmapFrameWork()
{
    // A copy of the whole table is changed and set again, so the other hooks stay as they were.
    cv_renderer_hooks_t hooks = *CVI_GetRendererHooks();
    // Installing twice would make FrameWork its own predecessor, and it would then call itself
    // without end.
    if (hooks.ProcessQueuedWork == FrameWork)
    {
        return;
    }
    s_previousFrameWork = hooks.ProcessQueuedWork;
    hooks.ProcessQueuedWork = FrameWork;
    CVI_SetRendererHooks(&hooks);
}
