// GPU textures of bitmaps: creation from the bitmap's description, uploads, render-target detaching and the
// per-unit sampler state applied before each draw.
#include <cstring>
#include <vector>

#include "cv/Bitmap.h"
#include "cv/Core.h"
#include "cv/GLEntryPoints.h"
#include "cv/RenderState.h"
#include "cv/RendererImplementation.h"

namespace
{
// A power of two has a single bit set, so clearing its lowest set bit leaves zero: 8 & 7 is 0,
// while 12 & 11 is 8. The sign test comes first because zero would otherwise pass.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Doubles from 1 until the value is reached: 300 gives 512, 512 stays 512, and anything below 1
// gives 1.
int NextPowerOfTwo(int value)
{
    int result = 1;
    // The second condition stops at 1 << 30, the largest power of two an int holds; a larger value
    // gets that back instead of looping on an overflowed shift.
    while (result < value && result < (1 << 30))
    {
        result <<= 1;
    }
    return result;
}

// Without a maximum mip level the parameter is left out; everything else passes.
void SetTextureParameter(GLenum target, GLenum parameter, GLint value)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (parameter == GL_TEXTURE_MAX_LEVEL && !r->HasCapability(CV_RENDERER_MAX_MIP_LEVEL))
    {
        return;
    }
    g_cvGL.TexParameteri(target, parameter, value);
}

// OpenGL ES 2 takes unsized formats only.
void TexImage2D(GLenum target, GLint level, GLenum internalFormat, int width, int height, GLenum format,
                GLenum type, const void* data)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r->glMajor < 3)
    {
        switch (internalFormat)
        {
        case GL_RGB8:
            internalFormat = GL_RGB;
            break;
        case GL_RGBA8:
            internalFormat = GL_RGBA;
            break;
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT24:
            internalFormat = GL_DEPTH_COMPONENT;
            // GetTextureFormat pairs both of these depth formats with GL_UNSIGNED_INT, so the type
            // is replaced together with the format. On ES 2, 16 and 24 bit depth therefore end up
            // as the same request.
            type = GL_UNSIGNED_SHORT;
            break;
        case GL_DEPTH_COMPONENT32F:
            internalFormat = GL_DEPTH_COMPONENT;
            type = GL_UNSIGNED_INT;
            break;
        default:
            break;
        }
    }
    g_cvGL.TexImage2D(target, level, (GLint)internalFormat, width, height, 0, format, type, data);
}

GLenum TargetOf(int type)
{
    return type == 3 ? GL_TEXTURE_CUBE_MAP : type == 2 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

// UploadTexture uses this only to step from one cube face to the next. With a single face the
// offset is zero whatever the result. RGBA8 with unsigned bytes gives 4.
int BytesPerPixel(uint32_t internalFormat, uint32_t dataType)
{
    int bytes = internalFormat == GL_RGBA8 ? 4 : internalFormat == GL_RGB8 ? 3 : 1;
    if (dataType == GL_UNSIGNED_INT || dataType == GL_FLOAT)
    {
        bytes *= 4;
    }
    return bytes;
}

// One mip level of the texture bound to the target; level 0 also makes an immutable texture's storage.
void StoreLevel(GLenum target, GL::Texture* texture, int level, uint32_t internalFormat, int width,
                int height, int levels, uint32_t baseFormat, uint32_t dataType, const void* pixels)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r->HasCapability(CV_RENDERER_IMMUTABLE_TEXTURES) && target == GL_TEXTURE_2D)
    {
        // A texture made by CreateTexture and filled later already has its storage.
        if (!texture->immutable)
        {
            // TexStorage2D fixes format, size and level count for the texture's lifetime and may
            // run only once per texture, which the immutable flag ensures. The first call must
            // therefore already pass the full level count, or the smaller levels would have
            // nowhere to go.
            g_cvGL.TexStorage2D(GL_TEXTURE_2D, levels, internalFormat, width, height);
            texture->immutable = 1;
        }
        if (pixels != nullptr)
        {
            g_cvGL.TexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, baseFormat, dataType, pixels);
        }
        return;
    }
    // Cube faces come this way even where immutable textures are supported, because their target
    // is a face and not GL_TEXTURE_2D. Null pixels then reserve the level without filling it.
    TexImage2D(target, level, internalFormat, width, height, baseFormat, dataType, pixels);
}

// Where each target texel of a level samples the level above: the two source texels and the weight of the
// second in 1/256, as a linear filter at the texel's centre gives them (exact halving averages two texels).
struct MipTap
{
    int first;
    int second;
    // Ranges from 0 to 256 inclusive, since rounding can reach 256; the first texel gets 256 minus
    // this, so the two always add up to 256.
    uint32_t weight;
};

// Works along one axis, so HalveLevel calls it once for columns and once for rows. Halving 4 to 2
// gives taps (0, 1) and (2, 3), both with weight 128. An odd size shifts the weights: 5 to 2 gives
// (0, 1) with 192 and (3, 4) with 64.
std::vector<MipTap> MipTaps(int source, int target)
{
    std::vector<MipTap> taps((size_t)target);
    for (int i = 0; i < target; ++i)
    {
        float at = ((float)i + 0.5f) * (float)source / (float)target - 0.5f;
        // Only a target larger than the source puts a centre before the first source texel, as 1
        // to 2 does with -0.25; clamping keeps the index and the weight from going negative.
        if (at < 0.0f)
        {
            at = 0.0f;
        }
        int first = (int)at;
        // The last texel is its own neighbour, so a source one texel wide gives (0, 0) and never
        // reads past the row.
        int second = first + 1 < source ? first + 1 : source - 1;
        taps[(size_t)i] = MipTap{first, second, (uint32_t)((at - (float)first) * 256.0f + 0.5f)};
    }
    return taps;
}

// The next smaller level of RGBA8 texels, filtered on the CPU. The driver's own mipmap generation would draw
// with shaders, which a software renderer first has to compile: a long first upload at start-up.
void HalveLevel(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
                int targetHeight)
{
    const std::vector<MipTap> columns = MipTaps(sourceWidth, targetWidth);
    const std::vector<MipTap> rows = MipTaps(sourceHeight, targetHeight);
    // Rows are tightly packed at four bytes per texel, in the source as well as in the target.
    const size_t stride = (size_t)sourceWidth * 4;
    for (int y = 0; y < targetHeight; ++y)
    {
        const MipTap& row = rows[(size_t)y];
        const uint8_t* top = source + (size_t)row.first * stride;
        const uint8_t* bottom = source + (size_t)row.second * stride;
        uint8_t* out = target + (size_t)y * (size_t)targetWidth * 4;
        for (int x = 0; x < targetWidth; ++x)
        {
            const MipTap& column = columns[(size_t)x];
            const size_t left = (size_t)column.first * 4;
            const size_t right = (size_t)column.second * 4;
            for (int c = 0; c < 4; ++c)
            {
                // Blends horizontally in both source rows first and vertically afterwards. Each of
                // the four channels is filtered on its own, with the byte values taken as they are
                // stored.
                uint32_t upper = top[left + c] * (256 - column.weight) + top[right + c] * column.weight;
                uint32_t lower = bottom[left + c] * (256 - column.weight) + bottom[right + c] * column.weight;
                // The two weights scale the sum by 256 * 256, which the shift by 16 removes; 32768
                // is half of that and rounds to nearest. An even mix of 0 and 255 gives 32640 *
                // 256 + 32768 = 8388608, which shifts down to 128. The largest sum, 255 * 65536 +
                // 32768, still fits 32 bits.
                out[(size_t)x * 4 + c] =
                    (uint8_t)((upper * (256 - row.weight) + lower * row.weight + 32768) >> 16);
            }
        }
    }
}

// Levels 1 and smaller of one face, each filtered from the one above.
void StoreMipChain(GLenum target, GL::Texture* texture, uint32_t internalFormat, int width, int height,
                   int levels, uint32_t baseFormat, uint32_t dataType, const uint8_t* pixels)
{
    // The first pass reads the caller's level 0 texels directly; they must be four bytes each,
    // which UploadTexture checks before it calls this.
    const uint8_t* above = pixels;
    std::vector<uint8_t> level;
    std::vector<uint8_t> previous;
    for (int index = 1; index < levels; ++index)
    {
        // Each side halves on its own and stops at 1, so 8x2 goes to 4x1, 2x1 and 1x1.
        int levelWidth = width > 1 ? width / 2 : 1;
        int levelHeight = height > 1 ? height / 2 : 1;
        level.resize((size_t)levelWidth * (size_t)levelHeight * 4);
        HalveLevel(above, width, height, level.data(), levelWidth, levelHeight);
        StoreLevel(target, texture, index, internalFormat, levelWidth, levelHeight, levels, baseFormat,
                   dataType, level.data());
        // The level just made becomes the source of the next one, while the older buffer is handed
        // back for reuse. The pointer has to be taken again after the swap, because the next
        // resize and write go to the other buffer.
        previous.swap(level);
        above = previous.data();
        width = levelWidth;
        height = levelHeight;
    }
}
} // namespace

namespace GLRenderer
{
// Maps a bitmap format number to the three values GL wants for storage and upload. UploadTexture
// also runs it backwards, trying the numbers in turn to find the base format of an internal
// format, so a new format must be within reach of that loop too.
void GetTextureFormat(int format, uint32_t* internalFormat, uint32_t* dataType, uint32_t* baseFormat)
{
    switch (format)
    {
    case 1:
        *internalFormat = GL_DEPTH_COMPONENT16;
        *dataType = GL_UNSIGNED_INT;
        *baseFormat = GL_DEPTH_COMPONENT;
        break;
    case 2:
        *internalFormat = GL_DEPTH_COMPONENT24;
        *dataType = GL_UNSIGNED_INT;
        *baseFormat = GL_DEPTH_COMPONENT;
        break;
    case 3:
        *internalFormat = GL_DEPTH_COMPONENT32F;
        *dataType = GL_FLOAT;
        *baseFormat = GL_DEPTH_COMPONENT;
        break;
    case 4:
        *internalFormat = GL_R16F;
        *dataType = GL_FLOAT;
        *baseFormat = GL_RED;
        break;
    case 5:
        *internalFormat = GL_RGBA16F;
        *dataType = GL_FLOAT;
        *baseFormat = GL_RGBA;
        break;
    case 6:
        *internalFormat = GL_R32F;
        *dataType = GL_FLOAT;
        *baseFormat = GL_RED;
        break;
    case 7:
        *internalFormat = GL_RGBA8;
        *dataType = GL_UNSIGNED_BYTE;
        *baseFormat = GL_RGBA;
        break;
    // Any number not listed above counts as RGB8, including 8, the last one UploadTexture tries.
    default:
        *internalFormat = GL_RGB8;
        *dataType = GL_UNSIGNED_BYTE;
        *baseFormat = GL_RGB;
        break;
    }
}

// Allocates storage without texels and fills in the bitmap's texture size, texture coordinates and
// texture pointer. On false no texture has been made. The texture object is allocated here and
// released by DeleteTexture.
bool CreateTexture(cv_bitmap_t* bitmap)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0)
    {
        return false;
    }
    if (!r->HasCapability(CV_RENDERER_MAX_MIP_LEVEL))
    {
        // Written back to the bitmap, so the choices below and later readers of the bitmap see a
        // single level.
        bitmap->mip_levels = 1;
    }
    if (bitmap->type != CV_TEXTURE_TYPE_2D && bitmap->type != CV_TEXTURE_TYPE_CUBE)
    {
        return false;
    }
    GL::Texture* texture = new GL::Texture();
    g_cvGL.GenTextures(1, &texture->name);
    texture->type = bitmap->type;
    texture->hasMipmaps = bitmap->mip_levels != 1 ? 1 : 0;
    uint32_t internalFormat = 0;
    uint32_t dataType = 0;
    uint32_t baseFormat = 0;
    GetTextureFormat(bitmap->format, &internalFormat, &dataType, &baseFormat);
    int width = bitmap->width;
    int height = bitmap->height;
    if (bitmap->type == CV_TEXTURE_TYPE_2D)
    {
        // Mipmapped images are placed in a power-of-two texture, so 300x200 gets 512x256; a
        // single-level texture keeps the bitmap's exact size.
        if (bitmap->mip_levels != 1)
        {
            width = NextPowerOfTwo(width);
            height = NextPowerOfTwo(height);
        }
        texture->nonPowerOfTwo = !IsPowerOfTwo(width) || !IsPowerOfTwo(height) ? 1 : 0;
    }
    // A full chain (0 levels asked) down to one pixel.
    int levels = bitmap->mip_levels;
    if (levels == 0)
    {
        levels = 1;
        // Counts the halvings of the longer side: 512 takes nine steps to reach 1, which makes ten
        // levels with the base.
        for (int side = width > height ? width : height; side > 1; side >>= 1)
        {
            ++levels;
        }
    }
    // There are no texels yet, so mipmap creation is skipped; building levels from an empty base
    // would be wasted work.
    UploadTexture(texture, internalFormat, width, height, levels, dataType, nullptr, true);
    bitmap->texture_width = width;
    bitmap->texture_height = height;
    bitmap->uv_left = 0.0f;
    bitmap->uv_top = 1.0f;
    // The image covers only part of a padded texture. With 300x200 in 512x256, uv_right is 300 /
    // 512 = 0.586 and uv_bottom is 1 - 200 / 256 = 0.219. The v coordinate runs down from 1, which
    // puts the image in the top rows, where ReadTexturePixels looks for it.
    bitmap->uv_right = (float)bitmap->width / (float)width;
    bitmap->uv_bottom = 1.0f - (float)bitmap->height / (float)height;
    bitmap->texture = texture;
    // A single level has no smaller ones to wait for. With more levels the flag is left for a
    // later UploadTexture that does not skip mipmaps.
    if (levels == 1)
    {
        texture->mipmapsReady = 1;
    }
    return true;
}

// Stores level 0 of each face, then the smaller levels if wanted, and resets filters and wrapping.
// It works through texture unit 0 and puts back the texture that was bound there. Cube pixels must
// hold six equally sized faces back to back, positive X first.
void UploadTexture(GL::Texture* texture, uint32_t internalFormat, int width, int height, int levels,
                   uint32_t dataType, const void* pixels, bool skipMipmaps)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || texture == nullptr)
    {
        return;
    }
    cv_gl_state_cache_t& c = r->cache;
    GL::Texture* previous = c.boundTextures[0];
    if (previous != texture)
    {
        CVI_BindTexture(0, texture);
    }
    // Needed even when the texture was already bound and the bind above was skipped: another unit
    // may be active, and the GL calls below act on the active one.
    CVI_SetActiveTextureUnit(0);
    uint32_t baseFormat = GL_RGBA;
    {
        uint32_t unusedInternal = 0;
        uint32_t unusedType = 0;
        // The caller passes only the internal format, so the matching base format is found by
        // searching GetTextureFormat.
        for (int format = 1; format <= 8; ++format)
        {
            GetTextureFormat(format, &unusedInternal, &unusedType, &baseFormat);
            if (unusedInternal == internalFormat)
            {
                break;
            }
        }
    }
    GLenum target = TargetOf(texture->type);
    // RGBA8 texels get their smaller levels here; other formats leave them to the driver.
    const bool mipsHere = levels >= 2 && !skipMipmaps && pixels != nullptr && internalFormat == GL_RGBA8 &&
                          dataType == GL_UNSIGNED_BYTE;
    const int faces = texture->type == CV_TEXTURE_TYPE_CUBE ? 6 : 1;
    const size_t faceBytes = (size_t)width * (size_t)height * (size_t)BytesPerPixel(internalFormat, dataType);
    for (int face = 0; face < faces; ++face)
    {
        // Texel uploads name a single cube face, while parameters and GenerateMipmap take the
        // whole cube map, hence the separate target.
        const GLenum faceTarget =
            faces == 6 ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
        const uint8_t* data =
            pixels != nullptr ? static_cast<const uint8_t*>(pixels) + faceBytes * (size_t)face : nullptr;
        StoreLevel(faceTarget, texture, 0, internalFormat, width, height, levels, baseFormat, dataType, data);
        if (mipsHere)
        {
            StoreMipChain(faceTarget, texture, internalFormat, width, height, levels, baseFormat, dataType,
                          data);
        }
    }
    if (levels >= 2)
    {
        // Limits sampling to the levels that exist; GL's default maximum is far higher and would
        // make a shorter chain incomplete.
        SetTextureParameter(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
        if (mipsHere)
        {
            texture->mipmapsReady = 1;
        }
        else if (!skipMipmaps)
        {
            // Runs after the face loop, because a cube map needs all six base faces in place
            // before GL can derive its smaller levels.
            g_cvGL.GenerateMipmap(target);
            texture->mipmapsReady = 1;
        }
    }
    g_cvGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter reads level 0 only, even on a mipmapped texture, until ApplySamplerStates sets
    // the unit's mip filter.
    g_cvGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_cvGL.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_cvGL.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // These fields mirror the GL parameters just set. ApplySamplerStates skips a call when the
    // field already matches, so a field that differs from GL would leave a wrong setting in place.
    texture->magFilter = GL_LINEAR;
    texture->minFilter = GL_LINEAR;
    texture->mipFilter = GL_LINEAR;
    texture->wrapS = GL_CLAMP_TO_EDGE;
    texture->wrapT = GL_CLAMP_TO_EDGE;
    if (previous != texture && previous != nullptr)
    {
        CVI_BindTexture(0, previous);
    }
}

// Frees the GL texture and the object itself, after removing it from the framebuffer, the binding
// cache and the texture units. Without a renderer only the object is freed. A bitmap's own texture
// pointer is not cleared, so it must not be used afterwards.
void DeleteTexture(GL::Texture* texture)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (texture == nullptr)
    {
        return;
    }
    if (r != nullptr && g_cvGL.DeleteTextures != nullptr)
    {
        DetachRenderTarget(texture);
        for (GL::Texture*& bound : r->cache.boundTextures)
        {
            if (bound == texture)
            {
                // GL drops its bindings of a deleted texture, so the cache must forget them as
                // well. A new texture allocated at the same address would otherwise seem to be
                // bound already.
                bound = nullptr;
            }
        }
        // A unit still naming the texture would bind a deleted object at the next draw.
        for (cv_texture_unit_t& unit : g_cvRenderState.units)
        {
            if (unit.texture == texture)
            {
                unit.texture = nullptr;
                unit.bitmap = nullptr;
                g_cvRenderState.texturesClean = 0;
                g_cvRenderState.applied = 0;
            }
        }
        g_cvGL.DeleteTextures(1, &texture->name);
    }
    delete texture;
}

void DetachRenderTarget(GL::Texture* texture)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || texture == nullptr || r->engineFramebuffer == 0)
    {
        return;
    }
    cv_gl_state_cache_t& c = r->cache;
    bool attached = c.depthAttachment == texture;
    for (GL::Texture* color : c.colorAttachments)
    {
        attached = attached || color == texture;
    }
    // Leaving early keeps the framebuffer binding and the applied target set untouched for the
    // usual texture that is no render target.
    if (!attached)
    {
        return;
    }
    // Both values are read before the bind below, which may change the cache they come from.
    uint32_t previous = c.framebuffer;
    bool previousValid = c.framebufferValid != 0;
    CVI_BindFramebuffer(r->engineFramebuffer);
    // Goes through all slots without stopping at the first match, as one texture may be recorded
    // in several.
    for (int slot = 0; slot < 4; ++slot)
    {
        if (c.colorAttachments[slot] == texture)
        {
            g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, GL_TEXTURE_2D, 0, 0);
            c.colorAttachments[slot] = nullptr;
            c.colorAttachmentFaces[slot] = 0;
        }
    }
    if (c.depthAttachment == texture)
    {
        g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        c.depthAttachment = nullptr;
    }
    // The framebuffer no longer holds what was applied: the next push, even of the set just popped (which
    // would otherwise count as still bound), attaches again.
    g_cvRenderState.targetsClean = 0;
    g_cvRenderState.targetsAppliedSinceChange = 1;
    // Without a valid earlier binding there is nothing known to go back to, and the engine
    // framebuffer stays bound.
    if (previousValid)
    {
        CVI_BindFramebuffer(previous);
    }
}

// Reads the image part of a 2D texture into tightly packed RGBA rows, top row first. The buffer
// must hold width * height * 4 bytes; it is left unwritten when the result is false.
bool ReadTexturePixels(GL::Texture* texture, int textureHeight, int width, int height, uint8_t* out)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || texture == nullptr || texture->name == 0 || out == nullptr || width <= 0 ||
        height <= 0 || height > textureHeight || g_cvGL.GenFramebuffers == nullptr ||
        g_cvGL.ReadPixels == nullptr || g_cvGL.CheckFramebufferStatus == nullptr)
    {
        return false;
    }
    if (CVI_IsThinDrawing())
    {
        CV_Core_Log(CV_LOG_ERROR, "Texture pixels cannot be read back while thin drawing is on.");
        return false;
    }
    // A framebuffer of its own, so the engine framebuffer's attachments and the state cache stay as they are.
    cv_gl_state_cache_t& c = r->cache;
    GLuint framebuffer = 0;
    g_cvGL.GenFramebuffers(1, &framebuffer);
    // Called on GL directly, not through CVI_BindFramebuffer, so the cache still describes the
    // earlier binding and can be used to restore it below.
    g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
    bool complete = g_cvGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        g_cvGL.PixelStorei(GL_PACK_ALIGNMENT, 4);
        // The image fills the top rows of its texture, which GL counts from the bottom.
        g_cvGL.ReadPixels(0, textureHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        const size_t rowBytes = (size_t)width * 4;
        std::vector<uint8_t> row(rowBytes);
        // GL returns the bottom row first, so rows are swapped in place from both ends towards the
        // middle. With three rows, 0 and 2 change places and row 1 stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        {
            uint8_t* a = out + (size_t)top * rowBytes;
            uint8_t* b = out + (size_t)bottom * rowBytes;
            memcpy(row.data(), a, rowBytes);
            memcpy(a, b, rowBytes);
            memcpy(b, row.data(), rowBytes);
        }
    }
    // If the cache holds no valid binding, the context's default framebuffer is used, which is not
    // 0 on every platform.
    GLuint previous = c.framebufferValid ? c.framebuffer
                                         : (r->context != nullptr ? r->context->GetDefaultFramebuffer() : 0);
    g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, previous);
    g_cvGL.DeleteFramebuffers(1, &framebuffer);
    return complete;
}

// Brings the filter, wrap and anisotropy settings of each bound texture in line with its unit's
// sampler. GL keeps these on the texture and not on the unit, so the last applied values are
// remembered in the texture too.
void ApplySamplerStates()
{
    RendererImplementation* r = CVI_GetRenderer();
    cv_gl_state_cache_t& c = r->cache;
    bool npot = r->HasCapability(CV_RENDERER_NPOT_ADDRESSING);
    for (int unit = 0; unit < kCVTextureUnits; ++unit)
    {
        GL::Texture* texture = c.boundTextures[unit];
        if (texture == nullptr)
        {
            continue;
        }
        const cv_unit_sampler_t& s = c.samplers[unit];
        GLenum target = TargetOf(texture->type);
        auto set = [&](int32_t& cached, GLenum parameter, int32_t value)
        {
            // Zero means the sampler makes no request, and the texture keeps what it has. The
            // active unit is switched only when a value really changes, so a draw with unchanged
            // samplers makes no GL calls here.
            if (value == 0 || cached == value)
            {
                return;
            }
            CVI_SetActiveTextureUnit(unit);
            g_cvGL.TexParameteri(target, parameter, value);
            cached = value;
        };
        set(texture->magFilter, GL_TEXTURE_MAG_FILTER, s.magFilter);
        if (texture->hasMipmaps)
        {
            // One GL minification parameter: the mip setting stands in for textures with mipmaps.
            set(texture->minFilter, GL_TEXTURE_MIN_FILTER, s.mipFilter);
        }
        else
        {
            set(texture->minFilter, GL_TEXTURE_MIN_FILTER, s.minFilter);
        }
        if (s.anisotropy > 0 && texture->anisotropy != s.anisotropy &&
            r->HasCapability(CV_RENDERER_ANISOTROPIC_FILTERING))
        {
            CVI_SetActiveTextureUnit(unit);
            g_cvGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)s.anisotropy);
            texture->anisotropy = s.anisotropy;
        }
        // Without full support for other sizes, GL treats a texture that is not a power of two as
        // incomplete unless it clamps to the edge. A 300x200 texture therefore clamps there even
        // if the sampler asks for repeat.
        bool clampOnly = !npot && texture->nonPowerOfTwo;
        set(texture->wrapS, GL_TEXTURE_WRAP_S, clampOnly ? GL_CLAMP_TO_EDGE : s.wrapS);
        set(texture->wrapT, GL_TEXTURE_WRAP_T, clampOnly ? GL_CLAMP_TO_EDGE : s.wrapT);
    }
}
} // namespace GLRenderer
