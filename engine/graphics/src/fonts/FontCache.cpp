// The font table: fonts by name with reference counts, glyph tables, and the atlas of each font.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/RendererImplementation.h"
#include "cv/State.h"
#include "cv/Threading.h"

// Owns its glyphs. codes[i] belongs to glyphs[i], and map holds the same pointers keyed by code,
// so the three must change together, as in CVI_InsertGlyph. direct is a lookup copy for codes
// below kCVFontDirectGlyphs; inserts do not update it, so CVI_RebuildDirectGlyphTable has to run
// after them.
struct cv_glyph_table_t
{
    std::vector<uint32_t> codes; // insertion order, the order files are written in
    std::vector<cv_glyph_t*> glyphs;
    std::unordered_map<uint32_t, cv_glyph_t*> map;
    cv_glyph_t* direct[kCVFontDirectGlyphs];
};

namespace
{
// A slot with a null name is free. Slots do not move, but after a release the same address may
// come to stand for another font.
cv_font_t s_fonts[kCVFontTableSize];
// One past the highest slot used so far. Releasing a font does not lower it; the freed slot lies
// below it and is reused before the table grows.
int s_fontCount = 0;

// Atlas builds of one font run one at a time.
std::mutex s_busyMutex;
// One condition serves all fonts, so a change wakes all waiters and each tests the busy flag of
// its own font.
std::condition_variable s_busyChanged;

// Overflow wraps, which is defined for unsigned values. "ab" gives 97 * 37 + 98 = 3687; null and
// empty text both give 0. Different names can share a hash, so CVI_GetOrLoadFont confirms a match
// with strcmp.
uint32_t HashName(const char* name)
{
    uint32_t h = 0;
    for (const char* c = name; c != nullptr && *c != 0; ++c)
    {
        h = h * 37u + (uint8_t)*c;
    }
    return h;
}

// The caller owns the copy and frees it with CV_Core_Free. The result is null when the allocation
// fails, and text must not be null.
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

bool Verbose()
{
    return CVI_GetBitmapTableSettings()->verbose;
}

// Gives CVI_UploadFontAtlas the void pointer signature that CVI_SetFontAtlasUploader is handed.
void UploadQueuedFont(void* font)
{
    CVI_UploadFontAtlas((cv_font_t*)font);
}

void DescribeGlyphImages(cv_font_t* font)
{
    cv_glyph_table_t* table = font->glyphs;
    for (size_t i = 0; table != nullptr && i < table->glyphs.size(); ++i)
    {
        cv_bitmap_t* image = &table->glyphs[i]->image;
        image->format = CV_TEXTURE_FORMAT_RGBA8;
        image->type = CV_TEXTURE_TYPE_2D;
        image->depth = 1;
        image->mip_levels = 1;
    }
}

// A copy shares its owner's texture block (place in the atlas and texture).
void SyncSharedImages(cv_glyph_table_t* table)
{
    for (cv_glyph_t* glyph : table->glyphs)
    {
        const cv_bitmap_t* owner = glyph->image.owner;
        if (owner != nullptr)
        {
            glyph->image.texture_ready = owner->texture_ready;
            glyph->image.uv_left = owner->uv_left;
            glyph->image.uv_top = owner->uv_top;
            glyph->image.uv_right = owner->uv_right;
            glyph->image.uv_bottom = owner->uv_bottom;
            glyph->image.texture_width = owner->texture_width;
            glyph->image.texture_height = owner->texture_height;
            glyph->image.texture = owner->texture;
        }
    }
}

cv_glyph_t* CopyGlyph(const cv_glyph_t* source)
{
    cv_glyph_t* copy = CVI_NewGlyph();
    if (copy == nullptr)
    {
        return nullptr;
    }
    *copy = *source;
    // The struct copy above brought over the source's kerning pointer. Clearing it first means
    // that a failed allocation leaves null, not a block that two glyphs would both free.
    copy->kerning = nullptr;
    if (source->kerning != nullptr)
    {
        copy->kerning = (int8_t*)CV_Core_Allocate(256);
        if (copy->kerning != nullptr)
        {
            memcpy(copy->kerning, source->kerning, 256);
        }
    }
    // The owner is the root image: a copy of a copy points at the first glyph, so SyncSharedImages
    // needs a single step. A set owner also tells CVI_FreeGlyph to leave the shared pixels alone.
    if (source->image.pixels != nullptr)
    {
        copy->image.owner =
            source->image.owner != nullptr ? source->image.owner : (cv_bitmap_t*)&source->image;
    }
    return copy;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Glyph table.

cv_glyph_table_t* CVI_CreateGlyphTable()
{
    cv_glyph_table_t* table = new cv_glyph_table_t;
    // new leaves this array uninitialised, and CV_Graphics_GetFontGlyph returns its entries
    // without a further check.
    memset(table->direct, 0, sizeof(table->direct));
    return table;
}

cv_glyph_t* CVI_NewGlyph()
{
    cv_glyph_t* glyph = (cv_glyph_t*)CV_Core_Allocate(sizeof(cv_glyph_t));
    if (glyph != nullptr)
    {
        // Zeroed memory means null pixels, owner and kerning: an empty glyph, which the atlas
        // build skips.
        memset(glyph, 0, sizeof(cv_glyph_t));
    }
    return glyph;
}

void CVI_FreeGlyph(cv_glyph_t* glyph)
{
    if (glyph == nullptr)
    {
        return;
    }
    // A copy's pixels belong to its owner and would otherwise be freed twice.
    if (glyph->image.owner == nullptr)
    {
        CV_Core_Free(glyph->image.pixels);
    }
    CV_Core_Free(glyph->kerning);
    CV_Core_Free(glyph);
}

void CVI_FreeGlyphTable(cv_glyph_table_t* table)
{
    if (table == nullptr)
    {
        return;
    }
    // Owners and copies can be freed in either order, since CVI_FreeGlyph compares the owner
    // pointer with null and does not follow it.
    for (cv_glyph_t* glyph : table->glyphs)
    {
        CVI_FreeGlyph(glyph);
    }
    delete table;
}

int CVI_GetGlyphCount(const cv_glyph_table_t* table)
{
    return table != nullptr ? (int)table->glyphs.size() : 0;
}

// The index follows insertion order, not code order. A bad index returns null and leaves code
// unwritten.
cv_glyph_t* CVI_GetGlyphByIndex(const cv_glyph_table_t* table, int index, uint32_t* code)
{
    if (table == nullptr || index < 0 || index >= (int)table->glyphs.size())
    {
        return nullptr;
    }
    if (code != nullptr)
    {
        *code = table->codes[(size_t)index];
    }
    return table->glyphs[(size_t)index];
}

cv_glyph_t* CVI_FindGlyph(const cv_glyph_table_t* table, uint32_t code)
{
    if (table == nullptr)
    {
        return nullptr;
    }
    auto found = table->map.find(code);
    return found != table->map.end() ? found->second : nullptr;
}

// On success the table owns the glyph. On false, for a null argument or a code already present,
// the table is unchanged and the caller still has to free the glyph.
bool CVI_InsertGlyph(cv_glyph_table_t* table, uint32_t code, cv_glyph_t* glyph)
{
    if (table == nullptr || glyph == nullptr || !table->map.emplace(code, glyph).second)
    {
        return false;
    }
    table->codes.push_back(code);
    table->glyphs.push_back(glyph);
    return true;
}

// Run this after a batch of inserts. Until then CV_Graphics_GetFontGlyph returns null for a new
// low code, because it does not fall back to the map.
void CVI_RebuildDirectGlyphTable(cv_glyph_table_t* table)
{
    if (table == nullptr)
    {
        return;
    }
    memset(table->direct, 0, sizeof(table->direct));
    for (size_t i = 0; i < table->codes.size(); ++i)
    {
        if (table->codes[i] < (uint32_t)kCVFontDirectGlyphs)
        {
            table->direct[table->codes[i]] = table->glyphs[i];
        }
    }
}

// Code 160 gets a copy of the space, code 32, unless the font has its own. direct is left as it
// is, so the caller rebuilds it afterwards.
void CVI_AddNonBreakingSpaceGlyph(cv_glyph_table_t* table)
{
    cv_glyph_t* space = CVI_FindGlyph(table, 32);
    if (space == nullptr || CVI_FindGlyph(table, 160) != nullptr)
    {
        return;
    }
    cv_glyph_t* copy = CopyGlyph(space);
    if (copy != nullptr && !CVI_InsertGlyph(table, 160, copy))
    {
        CVI_FreeGlyph(copy);
    }
}

cv_glyph_t* CV_Graphics_GetFontGlyph(cv_font_t* font, uint32_t code_point)
{
    if (font == nullptr || font->glyphs == nullptr)
    {
        return nullptr;
    }
    if (code_point < (uint32_t)kCVFontDirectGlyphs)
    {
        return font->glyphs->direct[code_point];
    }
    return CVI_FindGlyph(font->glyphs, code_point);
}

// ---------------------------------------------------------------------------------------------------------
// The table.

cv_font_t* CVI_GetFontSlot(int index)
{
    // The bound is the table size, not s_fontCount, so the slot returned may be an unused one with
    // a null name.
    return index >= 0 && index < kCVFontTableSize ? &s_fonts[index] : nullptr;
}

// Call with CV_LOCK_GET_FONT held, as CVI_GetOrLoadFont does, or two threads could take the same
// slot. The lowest free slot is taken first, and a full table gives null.
cv_font_t* CVI_AllocateFontSlot(const char* name)
{
    int index = -1;
    for (int i = 0; i < s_fontCount; ++i)
    {
        if (s_fonts[i].name == nullptr)
        {
            index = i;
            break;
        }
    }
    if (index < 0)
    {
        if (s_fontCount >= kCVFontTableSize)
        {
            CV_Core_Report(CV_LOG_WARNING, "Out of free fonts.");
            return nullptr;
        }
        index = s_fontCount++;
    }
    cv_font_t* font = &s_fonts[index];
    memset(font, 0, sizeof(cv_font_t));
    font->name = CopyText(name != nullptr ? name : "");
    font->name_hash = HashName(name);
    font->display_scale = 1.0f;
    font->kind = 3;
    font->slot = (uint32_t)index;
    font->reference_count = 1;
    return font;
}

// Finds or claims the slot under CV_LOCK_GET_FONT, then reads the glyphs and builds the atlas
// outside it, so file work does not hold up other lookups. A null name matches no slot and takes a
// new one each time.
cv_font_t* CVI_GetOrLoadFont(const char* name, int mode)
{
    const uint32_t hash = HashName(name);
    const char* modeName = mode == CV_FONT_MODE_LOAD ? "Load" : "Get";
    CVI_LockEngineMutex(CV_LOCK_GET_FONT);
    for (int i = 0; name != nullptr && i < s_fontCount; ++i)
    {
        cv_font_t* font = &s_fonts[i];
        if (font->name == nullptr || font->name_hash != hash || strcmp(font->name, name) != 0)
        {
            continue;
        }
        // A Load counts each time; a Get does not count on a font that a Get created. So Get, Get,
        // Load on a new name gives counts of 1, 1 and 2. Names starting with '!' are not counted
        // again once they are in the table.
        if (name[0] != '!' && (mode == CV_FONT_MODE_LOAD || (font->flags & CV_FONT_FLAG_GET_FONT) == 0))
        {
            ++font->reference_count;
            if (Verbose())
            {
                CV_Core_DeveloperPrint("'%s' ref count++ (%s): now %d", name, modeName,
                                       font->reference_count);
            }
        }
        CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
        return font;
    }
    cv_font_t* font = CVI_AllocateFontSlot(name);
    if (font == nullptr)
    {
        CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
        return nullptr;
    }
    if (Verbose())
    {
        CV_Core_DeveloperPrint("'%s' ref count = 1 (LoadFont)", font->name);
    }
    if (mode == CV_FONT_MODE_GET)
    {
        font->flags |= CV_FONT_FLAG_GET_FONT;
    }
    // Others see the slot as taken from here on; its glyphs come after the lock.
    font->busy = 1;
    CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);

    // File information answers only for the schemes it can list (and plain names through the search paths).
    const int scheme = CVI_GetSchemeIndex(font->name);
    const bool hasInfo = scheme == CV_SCHEME_PLAIN || scheme == CV_SCHEME_RES || scheme == CV_SCHEME_CACHE ||
                         scheme == CV_SCHEME_DOCS || scheme == CV_SCHEME_UGC;
    if (g_cvState.developer_mode && hasInfo)
    {
        cv_file_info_t info = {};
        if (CV_File_GetFileInfo(font->name, &info))
        {
            font->file_time = info.modified;
        }
    }
    CV_Core_DeveloperPrint("..caching font '%s' ", font->name);
    font->cache_mode = (uint8_t)CVI_GetBitmapTableSettings()->default_cache_mode;
    {
        std::lock_guard<std::mutex> lock(s_busyMutex);
        // CVI_RecreateFontAtlas below waits for busy to reach 0, so it has to be cleared by now or
        // this thread would wait for itself.
        font->busy = 0;
    }
    s_busyChanged.notify_all();
    // A failed load still returns the font. It keeps its slot, name and reference with size 0, so
    // CV_Graphics_RefreshFont can try again later.
    if (!CVI_LoadFont(font))
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Graphics_RefreshFont: failed to load font '%s'.", font->name);
    }
    CVI_RecreateFontAtlas(font);
    return font;
}

cv_font_t* CV_Graphics_GetFont(const char* name)
{
    return CVI_GetOrLoadFont(name, CV_FONT_MODE_GET);
}

cv_font_t* CV_Graphics_LoadFont(const char* name)
{
    return CVI_GetOrLoadFont(name, CV_FONT_MODE_LOAD);
}

// The first pass reads the font; if that fails, it makes the glyphs from the source and saves
// them, and the second pass reads the saved file back. The second pass does not generate again, so
// an unreadable file cannot cause an endless loop. On failure the font has no glyphs and size 0.
bool CVI_LoadFont(cv_font_t* font)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        // The old glyphs go first, so glyph pointers taken earlier from this font are invalid
        // after a load or refresh.
        CVI_FreeGlyphTable(font->glyphs);
        font->glyphs = nullptr;
        bool loaded = false;
        if (strstr(font->name, "!NONE") != nullptr)
        {
            font->glyphs = CVI_CreateGlyphTable();
            // Codes 0 to 255 each get an empty glyph, so lookups succeed while there are no pixels
            // to pack.
            for (uint32_t code = 0; code < 256; ++code)
            {
                CVI_InsertGlyph(font->glyphs, code, CVI_NewGlyph());
            }
            CVI_RebuildDirectGlyphTable(font->glyphs);
            loaded = true;
        }
        else if (strstr(font->name, ".qfn") != nullptr && CVI_ReadFontFile(font))
        {
            loaded = true;
        }
        if (loaded)
        {
            CVI_ApplyFontDisplayHeight(font);
            CV_Core_DeveloperPrint("Font size %dpx.", font->size);
            DescribeGlyphImages(font);
            return true;
        }
        if (pass == 0 && CVI_GenerateFontFromSource(font, 1.0f))
        {
            const char* target = CVI_ResolvePath(font->name, false);
            if (CV_Graphics_SaveFont(font, target != nullptr ? target : font->name))
            {
                continue;
            }
            // Nowhere to write it (res:// is read-only): the glyphs just made serve this run, as a read
            // of the file would have given them.
            CVI_AddNonBreakingSpaceGlyph(font->glyphs);
            // Runs after the insert above, so that code 160 reaches direct if it is within range.
            CVI_RebuildDirectGlyphTable(font->glyphs);
            CVI_ApplyFontDisplayHeight(font);
            CV_Core_DeveloperPrint("Font size %dpx.", font->size);
            DescribeGlyphImages(font);
            return true;
        }
        break;
    }
    CVI_FreeGlyphTable(font->glyphs);
    font->glyphs = nullptr;
    font->size = 0;
    CV_Core_DeveloperPrint("Failed: bad or unfound font file '%s'", font->name);
    return false;
}

void CV_Graphics_RefreshFont(cv_font_t* font)
{
    if (font == nullptr || font->name == nullptr)
    {
        return;
    }
    if (!CVI_LoadFont(font))
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Graphics_RefreshFont: failed to load font '%s'.", font->name);
    }
    CVI_RecreateFontAtlas(font);
}

// Rescales the metrics to the height "h" of the package entry: size 40 and h 20 give scale 0.5, so
// a line height of 48 becomes 24 and a baseline of 37 becomes 18, the fraction being cut off.
// Distance field fonts, a missing entry and an h of 1 or less leave the metrics alone.
void CVI_ApplyFontDisplayHeight(cv_font_t* font)
{
    if (font->size < 2 || (font->flags & CV_FONT_FLAG_DISTANCE_FIELD) != 0)
    {
        return;
    }
    const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
    void* node = CVI_FindPackageImage(font->name);
    if (db == nullptr || node == nullptr)
    {
        return;
    }
    const char* value = db->GetValue(node, "h");
    const int h = value != nullptr ? atoi(value) : 0;
    if (h <= 1)
    {
        return;
    }
    // Worked out before size is overwritten. The check at the top has ruled out a size of 0.
    const float scale = (float)h / (float)font->size;
    font->display_scale = scale;
    font->size = h;
    font->line_height = (int32_t)((float)font->line_height * scale);
    font->baseline = (int32_t)((float)font->baseline * scale);
}

// ---------------------------------------------------------------------------------------------------------
// Atlas.

bool CVI_RecreateFontAtlas(cv_font_t* font)
{
    if (font == nullptr)
    {
        return false;
    }
    {
        // The wait and the claim share one lock, so two threads cannot both see 0 and start on the
        // same font. The flag stays set through packing and upload, and CVI_FONTS_ReleaseFont
        // waits for it too.
        std::unique_lock<std::mutex> lock(s_busyMutex);
        s_busyChanged.wait(lock, [font] { return font->busy == 0; });
        font->busy = 1;
    }
    cv_glyph_table_t* table = font->glyphs;
    if (font->size > 0 && table != nullptr)
    {
        std::vector<cv_bitmap_t*> images;
        for (cv_glyph_t* glyph : table->glyphs)
        {
            // Empty glyphs have nothing to pack, and copies take their place in the atlas from the
            // owner through SyncSharedImages.
            if (glyph->image.pixels == nullptr || glyph->image.owner != nullptr)
            {
                continue;
            }
            if ((int)images.size() == kCVFontAtlasGlyphLimit)
            {
                CV_Core_Report(CV_LOG_WARNING,
                               "CVI_RecreateFontAtlas too many glyphs (%d) in font '%s' for bitmap buffer. "
                               "Ignoring some of them.",
                               (int)table->glyphs.size(), font->name);
                break;
            }
            images.push_back(&glyph->image);
        }
        if (font->atlas.texture != nullptr)
        {
            CVI_DestroyBitmapTexture(&font->atlas);
        }
        for (cv_bitmap_t* image : images)
        {
            // CVI_UploadFontAtlas hands the new texture to images whose texture is null. With an
            // old pointer left here, the image would be passed over and still refer to the
            // destroyed texture.
            image->texture = nullptr;
            image->texture_ready = 0;
        }
        bool packed = false;
        if (!images.empty())
        {
            packed = CVI_PackBitmaps(&font->atlas, images.data(), (int)images.size(), 0, 0);
        }
        else
        {
            // Freed before the record is reset, while its pointers can still be read.
            CV_Core_Free(font->atlas.pixels);
            CV_Core_Free(font->atlas.name);
            CVI_ResetAtlasRecord(&font->atlas);
        }
        if (packed)
        {
            font->atlas.state = CV_BITMAP_STATE_LOADING;
            font->atlas.flags |= CV_BITMAP_FLAG_ALPHA;
            // On another thread this just queues the font, and the glyph uvs are finished when the
            // upload runs on the main thread.
            CVI_UploadFontAtlas(font);
        }
        // Fills in missing lowercase letters with copies of the capitals: 'a' is 97 and takes the
        // glyph at 65. Letters the font already has, or whose capital is missing, are skipped. The
        // copies are made after packing because they use their owner's place in the atlas.
        if (packed && !font->utf8)
        {
            bool added = false;
            for (uint32_t c = 'a'; c <= 'z'; ++c)
            {
                cv_glyph_t* upper = CVI_FindGlyph(table, c - 32);
                if (CVI_FindGlyph(table, c) != nullptr || upper == nullptr)
                {
                    continue;
                }
                cv_glyph_t* copy = CopyGlyph(upper);
                if (copy != nullptr && CVI_InsertGlyph(table, c, copy))
                {
                    added = true;
                    for (cv_glyph_t* glyph : table->glyphs)
                    {
                        if (glyph->kerning != nullptr)
                        {
                            // Kerning is indexed by character code, so each glyph needs the
                            // capital's value repeated at the lowercase code. The new copy is
                            // already in the table and is covered too.
                            glyph->kerning[c] = glyph->kerning[c - 32];
                        }
                    }
                }
                else
                {
                    CVI_FreeGlyph(copy);
                }
            }
            if (added)
            {
                CVI_RebuildDirectGlyphTable(table);
            }
        }
        // Also reaches copies made before packing, such as the one for code 160, which need their
        // owner's new place.
        SyncSharedImages(table);
    }
    {
        std::lock_guard<std::mutex> lock(s_busyMutex);
        font->busy = 0;
    }
    s_busyChanged.notify_all();
    // Tells whether the font has a size, not whether packing or the upload worked.
    return font->size > 0;
}

// A call from another thread queues the font, and UploadQueuedFont brings it back here. Returning
// early when the texture is ready keeps the uvs from being scaled twice.
void CVI_UploadFontAtlas(cv_font_t* font)
{
    if (font == nullptr || font->atlas.pixels == nullptr)
    {
        return;
    }
    if (!CV_Threading_IsMainThread())
    {
        CVI_QueueResource(font, CV_RESOURCE_FONT_ATLAS);
        return;
    }
    // Without a renderer there is nothing to upload to; its start builds every atlas.
    if (!CVI_IsRendererReady() || font->atlas.texture_ready)
    {
        return;
    }
    BitmapLoader loader;
    loader.bitmap = &font->atlas;
    loader.source = font->name;
    font->atlas.pack_mode = CV_PACK_NO_PADDING;
    if (CVI_CreateBitmapTexture(&loader, true, true))
    {
        font->atlas.state = CV_BITMAP_STATE_READY;
        // Glyph uvs are in atlas pixels; the texture may be larger than the atlas.
        const float sx = (float)font->atlas.pixel_width / (float)font->atlas.texture_width;
        // Each scale is the share of the texture that the atlas fills: 384 pixels in a texture of
        // 512 give 0.75, and a uv of 0.5 becomes 0.375.
        const float sy = (float)font->atlas.pixel_height / (float)font->atlas.texture_height;
        for (cv_glyph_t* glyph : font->glyphs->glyphs)
        {
            cv_bitmap_t* image = &glyph->image;
            // The null texture test lets an image be scaled once per build. An image whose
            // uv_right is 0 has no area to scale and gets no texture.
            if (image->owner == nullptr && image->pixels != nullptr && image->texture == nullptr &&
                image->uv_right > 0.0f)
            {
                image->uv_left *= sx;
                image->uv_right *= sx;
                image->uv_top *= sy;
                image->uv_bottom *= sy;
                image->texture = font->atlas.texture;
                image->texture_width = font->atlas.texture_width;
                image->texture_height = font->atlas.texture_height;
                image->texture_ready = 1;
            }
        }
        // The loop passed over the copies, so they now take the scaled values from their owners.
        SyncSharedImages(font->glyphs);
    }
}

void CVI_RebuildFontAtlases()
{
    for (int i = 0; i < s_fontCount; ++i)
    {
        if (s_fonts[i].name != nullptr)
        {
            CVI_RecreateFontAtlas(&s_fonts[i]);
        }
    }
}

// Drops the textures but keeps the glyph pixels, so CVI_RebuildFontAtlases can pack and upload
// them again.
void CVI_ReleaseFontAtlasTextures()
{
    for (int i = 0; i < s_fontCount; ++i)
    {
        cv_font_t* font = &s_fonts[i];
        if (font->name == nullptr)
        {
            continue;
        }
        if (font->atlas.texture != nullptr)
        {
            CVI_DestroyBitmapTexture(&font->atlas);
        }
        for (int g = 0; font->glyphs != nullptr && g < (int)font->glyphs->glyphs.size(); ++g)
        {
            // Copies are cleared as well, since each glyph holds its own texture pointer.
            cv_bitmap_t* image = &font->glyphs->glyphs[(size_t)g]->image;
            image->texture = nullptr;
            image->texture_ready = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Release.

void CVI_FONTS_ReleaseFont(cv_font_t* font)
{
    if (font == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "Trying to release null font in CVI_FONTS_ReleaseFont.");
        return;
    }
    CV_Core_Log(CV_LOG_INFO, "Releasing font '%s'...", font->name != nullptr ? font->name : "");
    {
        std::unique_lock<std::mutex> lock(s_busyMutex);
        // Freeing the glyphs during an atlas build would take them away while the build still
        // reads them.
        s_busyChanged.wait(lock, [font] { return font->busy == 0; });
    }
    // Taken off the queue before anything is freed, so that no pending upload is left for a
    // released font.
    CVI_ForgetQueuedResource(font);
    CVI_FreeGlyphTable(font->glyphs);
    font->glyphs = nullptr;
    if (font->atlas.texture != nullptr)
    {
        CVI_DestroyBitmapTexture(&font->atlas);
    }
    CV_Core_Free(font->atlas.pixels);
    CV_Core_Free(font->atlas.name);
    memset(&font->atlas, 0, sizeof(font->atlas));
    CV_Core_Free(font->name);
    // Marks the slot as free for CVI_AllocateFontSlot, which clears the remaining fields when it
    // claims the slot again.
    font->name = nullptr;
    font->size = 0;
}

void CV_Graphics_ReleaseFont(cv_font_t* font)
{
    if (font == nullptr)
    {
        CV_Core_Report(CV_LOG_WARNING, "CV_Graphics_ReleaseFont: font is null.");
        return;
    }
    CVI_LockEngineMutex(CV_LOCK_GET_FONT);
    if (font->name == nullptr)
    {
        // A freed slot: nothing left to release.
        CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
        CV_Core_Report(CV_LOG_WARNING, "CV_Graphics_ReleaseFont: font is null.");
        return;
    }
    // Without reference counting a single release frees the font, however many times it was
    // loaded.
    if (!CVI_GetBitmapTableSettings()->reference_counting)
    {
        CVI_FONTS_ReleaseFont(font);
        CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
        return;
    }
    --font->reference_count;
    if (Verbose())
    {
        CV_Core_DeveloperPrint("CV_Graphics_ReleaseFont '%s' ref count--, now %d.", font->name,
                               font->reference_count);
    }
    // This just warns: the font is still freed below when the count is 0.
    if ((font->flags & CV_FONT_FLAG_GET_FONT) != 0 && font->reference_count == 0)
    {
        CV_Core_Report(
            CV_LOG_WARNING,
            "CV_Graphics_ReleaseFont: font '%s' has been released too many times: ref counting will "
            "get messed up. NOTE: font has been accessed using GetFont() which increses ref count by "
            "1 once.",
            font->name);
    }
    // A count below zero is reset and frees nothing. A font loaded twice goes from 2 to 1 to 0 and
    // is freed at 0.
    if (font->reference_count < 0)
    {
        font->reference_count = 0;
        CV_Core_Report(CV_LOG_WARNING,
                       "CV_Graphics_ReleaseFont: reference count of font '%s' is less than zero.",
                       font->name);
    }
    else if (font->reference_count == 0)
    {
        CV_Core_DeveloperPrint("CV_Graphics_ReleaseFont: hibernating Font '%s'.", font->name);
        CVI_FONTS_ReleaseFont(font);
    }
    CVI_UnlockEngineMutex(CV_LOCK_GET_FONT);
}

// Fonts are released while their names are still set, and the table is zeroed after that. Font
// pointers handed out before this call then point at empty slots.
void CVI_ResetFontTable()
{
    for (int i = 0; i < s_fontCount; ++i)
    {
        if (s_fonts[i].name != nullptr)
        {
            CVI_FONTS_ReleaseFont(&s_fonts[i]);
        }
    }
    memset(s_fonts, 0, sizeof(s_fonts));
    s_fontCount = 0;
    // Registered here so that atlases queued by other threads have a function to upload them.
    CVI_SetFontAtlasUploader(UploadQueuedFont);
}
