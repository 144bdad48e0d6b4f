// The renderer implementation's life cycle: bring-up with one rollback of the display parameters, GL
// limits and fixed pipeline settings, shutdown, the GL state cache and the list of supported resolutions.
#include "cv/RendererImplementation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/Engine.h"
#include "cv/GLEntryPoints.h"
#include "cv/RenderState.h"
#include "cv/State.h"
#include "cv/StaticTables.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
RendererImplementation* s_renderer = nullptr;
ContextImplementation* s_context = nullptr;
// Held by value, so a caller of CVI_SetRendererResourceHooks may let go of its own struct after
// the call. Until something is installed, every pointer in it is null.
cv_renderer_resource_hooks_t s_resources = {};
bool s_ready = false;
// Counts failed attempts with the requested parameters, across passes of the loop in
// CVI_InitializeRenderer; it decides which fallback is tried next.
int s_initFailures = 0;
cv_mutex_t* s_translatorMutex = nullptr;

// Brings GL to the state the cache claims, so that a context reused after a shutdown holds no surprises.
void SyncGLToCache(const cv_gl_state_cache_t& c)
{
    (c.blendEnabled ? g_cvGL.Enable : g_cvGL.Disable)(GL_BLEND);
    g_cvGL.BlendFuncSeparate(c.blendFactors[0], c.blendFactors[1], c.blendFactors[2], c.blendFactors[3]);
    g_cvGL.BlendEquationSeparate(c.blendEquations[0], c.blendEquations[1]);
    (c.cullEnabled ? g_cvGL.Enable : g_cvGL.Disable)(GL_CULL_FACE);
    g_cvGL.CullFace(c.cullFace);
    (c.depthTest ? g_cvGL.Enable : g_cvGL.Disable)(GL_DEPTH_TEST);
    g_cvGL.DepthFunc(c.depthFunction);
    // The cache has one flag for colour writes, so the four channels are switched together.
    g_cvGL.ColorMask(c.colorWrites, c.colorWrites, c.colorWrites, c.colorWrites);
    g_cvGL.DepthMask(c.depthWrites);
    g_cvGL.Disable(GL_SCISSOR_TEST);
    g_cvGL.DepthRangef(c.depthRange[0], c.depthRange[1]);
    g_cvGL.UseProgram(0);
    // The vertex array has to be unbound before the element buffer below: the element binding is
    // part of the bound vertex array object, so the other order would strip the buffer from a
    // leftover object. The capability test reads s_renderer, so GLRenderer::Initialize must have
    // run first.
    if (g_cvGL.BindVertexArray != nullptr && s_renderer != nullptr &&
        s_renderer->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS))
    {
        g_cvGL.BindVertexArray(0);
    }
    g_cvGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    g_cvGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Counting down ends on unit 0, which leaves GL_TEXTURE0 as the active unit without a further
    // call.
    for (int unit = kCVTextureUnits - 1; unit >= 0; --unit)
    {
        g_cvGL.ActiveTexture(GL_TEXTURE0 + unit);
        g_cvGL.BindTexture(GL_TEXTURE_2D, 0);
        g_cvGL.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
}

void AddDisplayMode(void* user, int32_t width, int32_t height)
{
    // The user pointer is the displayModes array that CVI_UpdateSupportedResolutions hands to
    // EnumerateDisplayModes; the types must agree, since the cast can't check it.
    static_cast<Array<cv_display_mode_t>*>(user)->Add(cv_display_mode_t{width, height});
}

int RunDevice(cv_parameters_t* validated)
{
    return CVI_InitializeRendererDevice(s_renderer, &g_cvState, validated);
}
} // namespace

RendererImplementation::RendererImplementation()
{
    GLRenderer::InitRenderStateDefaults(this);
}

RendererImplementation* CVI_GetRenderer()
{
    return s_renderer;
}

RendererImplementation* CVI_CreateRenderer(ContextImplementation* context)
{
    // A null context means "keep the one already known": HookCreate passes null, and the context
    // given earlier through CVI_SetRendererContext is then used. Calling this again returns the
    // existing renderer and only refreshes its context.
    if (context != nullptr)
    {
        s_context = context;
    }
    if (s_renderer == nullptr)
    {
        s_renderer = new RendererImplementation();
    }
    s_renderer->context = s_context;
    return s_renderer;
}

// Frees the object alone. GL names and the context are released by CVI_ShutdownRenderer, which
// returns early without a renderer, so the shutdown has to come before this call. s_context stays
// set for a later CVI_CreateRenderer.
void CVI_DestroyRenderer()
{
    if (s_renderer == nullptr)
    {
        return;
    }
    // Released with free, so whoever fills extensions must allocate it with malloc or a relative,
    // not with new.
    free(s_renderer->extensions);
    delete s_renderer;
    s_renderer = nullptr;
    s_ready = false;
    s_initFailures = 0;
}

void CVI_SetRendererContext(ContextImplementation* context)
{
    s_context = context;
    if (s_renderer != nullptr)
    {
        s_renderer->context = context;
    }
}

void CVI_SetRendererResourceHooks(const cv_renderer_resource_hooks_t* hooks)
{
    // Passing null resets every hook to null instead of leaving the old ones in place.
    s_resources = hooks != nullptr ? *hooks : cv_renderer_resource_hooks_t();
}

const cv_renderer_resource_hooks_t* CVI_GetRendererResourceHooks()
{
    return &s_resources;
}

bool CVI_IsRendererReady()
{
    return s_renderer != nullptr && s_ready;
}

// ---------------------------------------------------------------------------------------------------------
// Life cycle.

int CVI_InitializeRendererDevice(RendererImplementation* r, void* engineState, cv_parameters_t* validated)
{
    if (r == nullptr || r->context == nullptr || validated == nullptr)
    {
        return 0;
    }
    GLRenderer::ReadVersionOverride(r);
    // A negative override stands for "none" and is handed to the context as 0.
    if (!r->context->Initialize(engineState, validated, r->versionOverride < 0 ? 0 : r->versionOverride))
    {
        return 0;
    }
    r->context->SetSwapInterval(g_cvState.vsync ? 1 : 0);
    // Only the pointer is kept, so the parameters must outlive this call; CVI_InitializeRenderer
    // passes g_cvDisplay.validated, which does.
    r->displayParameters = validated;
    if (!GLRenderer::Initialize(r))
    {
        return 0;
    }
    r->context->Reserved9(validated);

    GLint value = 0;
    g_cvGL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    // A device reporting 32768 is held to 16384; one reporting 8192 keeps 8192.
    r->maxTextureSize = std::min(value, 16384);
    // Cleared again because a failed GL query leaves its output untouched, and the texture size
    // would then be taken for the unit count.
    value = 0;
    g_cvGL.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    r->textureUnits = value;
    if (value < kCVMaxShaderBitmapInputs)
    {
        CV_Core_Log(CV_LOG_WARNING,
                    "OpenGL renderer supports %i bitmap inputs instead of CV_MAX_SHADER_BITMAP_INPUTS (%i).",
                    value, kCVMaxShaderBitmapInputs);
    }
    r->maxAnisotropy = 0;
    if (r->HasCapability(CV_RENDERER_ANISOTROPIC_FILTERING))
    {
        GLfloat anisotropy = 0.0f;
        g_cvGL.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        r->maxAnisotropy =
            CVI_AnisotropyLimit(reinterpret_cast<const char*>(g_cvGL.GetString(GL_RENDERER)), anisotropy);
    }

    // The reset must precede the viewport call: it marks the cached viewport unknown, so
    // CVI_SetViewport really reaches GL even when the size equals that of the previous device.
    CVI_ResetStateCache(&r->cache, validated->width, validated->height);
    CVI_SetViewport(0, 0, validated->width, validated->height);
    CVI_SetDepthRange(0.0f, 1.0f);
    g_cvGL.FrontFace(GL_CW);
    g_cvGL.Enable(GL_BLEND);
    // The Enable above bypasses the cache, so the flag is set by hand to keep both in step.
    r->cache.blendEnabled = 1;

    r->vertexArray = 0;
    if (r->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS))
    {
        g_cvGL.GenVertexArrays(1, &r->vertexArray);
    }
    // The context is asked because the surface's framebuffer is not name 0 on every platform.
    // CVI_ShutdownRenderer binds this name again before it deletes the engine's own.
    r->defaultFramebuffer = r->context->GetDefaultFramebuffer();
    g_cvGL.GenFramebuffers(1, &r->engineFramebuffer);
    return 1;
}

int CVI_InitializeRenderer()
{
    RendererImplementation* r = s_renderer;
    // Each pass tries the requested parameters, then one fallback. Starting from no failures, with
    // 1920x1080 fullscreen requested, 1280x720 fullscreen as the previous set and parameters the
    // device leaves unaltered, the attempts are 1920x1080, 1280x720 fullscreen, 1920x1080,
    // 1280x720 windowed, 1920x1080, and then the error.
    for (;;)
    {
        if (r == nullptr)
        {
            CV_Core_DeveloperPrint("Renderer doesn't exist, can't continue with init.");
            return 0;
        }
        if (s_ready)
        {
            CV_Core_DeveloperPrint("Renderer in ready state, shutting it down before new init.");
            CVI_ShutdownRenderer();
        }
        s_ready = false;

        // A copy, taken before the reference below overwrites the same global; it is the set a
        // failed attempt falls back to.
        cv_parameters_t previous = g_cvDisplay.validated;
        cv_parameters_t& validated = g_cvDisplay.validated;
        validated.width = g_cvDisplay.requested.width;
        validated.height = g_cvDisplay.requested.height;
        validated.windowed = g_cvDisplay.requested.windowed;
        // A fullscreen request below 640 wide or 480 high becomes windowed: 800x400 fullscreen
        // turns into 800x400 windowed.
        if (!validated.windowed && (validated.width < 640 || validated.height < 480))
        {
            validated.windowed = 1;
        }
        CV_Core_Log(CV_LOG_SYSTEM, "Initializing renderer '%s': %d x %d %s...", "OpenGL ES", validated.width,
                    validated.height, validated.windowed ? "windowed" : "fullscreen");
        if (RunDevice(&validated))
        {
            s_initFailures = 0;
            break;
        }
        int n = s_initFailures++;
        // After the second failure the fallback is forced to a window, so the comparison below has
        // to assume windowed as well. If the fallback would equal the set that just failed, trying
        // it is pointless and the error is reported at once.
        bool previousWindowed = n == 1 ? true : previous.windowed != 0;
        bool nothingToChange = previous.width == validated.width && previous.height == validated.height &&
                               previousWindowed == (validated.windowed != 0);
        if (n > 1 || nothingToChange)
        {
            CV_Core_Report(CV_LOG_ERROR,
                           "Unable to initialize the renderer.\n\nPlease try updating your display "
                           "adapter drivers and rebooting.");
            return 0;
        }
        validated = previous;
        if (n == 1)
        {
            validated.windowed = 1;
        }
        CV_Core_Log(CV_LOG_SYSTEM, "Rolling back parms..");
        if (RunDevice(&validated))
        {
            break;
        }
    }

    s_translatorMutex = CV_Threading_GetMutex("ShaderTranslator");
    if (s_resources.PrepareShaderTranslator != nullptr)
    {
        s_resources.PrepareShaderTranslator(r->shaderTarget, g_cvState.developer_mode != 0);
    }
    CV_Core_Log(CV_LOG_SYSTEM, "Renderer Initialization done.");
    // Without a fixed size the screen follows what was validated, which after a rollback is not
    // the requested size. This happens before the rebuild hooks, so they see the final dimensions.
    if (!g_cvDisplay.screen.fixed_size)
    {
        g_cvDisplay.screen.width = g_cvDisplay.validated.width;
        g_cvDisplay.screen.height = g_cvDisplay.validated.height;
    }
    if (CV_HookSet(s_resources.RebuildBitmaps, "cv_renderer_resource_hooks_t.RebuildBitmaps"))
    {
        s_resources.RebuildBitmaps();
    }
    if (CV_HookSet(s_resources.RebuildFonts, "cv_renderer_resource_hooks_t.RebuildFonts"))
    {
        s_resources.RebuildFonts();
    }
    if (CV_HookSet(s_resources.ReloadShaders, "cv_renderer_resource_hooks_t.ReloadShaders"))
    {
        s_resources.ReloadShaders();
    }
    CVI_InitializeRenderState();
    CVI_CreateBatchBuffers();
    // Set only once the render state and batch buffers exist. The three hooks above therefore run
    // while CVI_IsRendererReady still answers false, whereas ReloadExtraGlyphs below runs with a
    // ready renderer.
    s_ready = true;
    CV_Core_DeveloperPrint("Renderer ready.");
    if (s_resources.ReloadExtraGlyphs != nullptr)
    {
        s_resources.ReloadExtraGlyphs();
    }
    return 1;
}

void CVI_ShutdownRenderer()
{
    CV_Core_Log(CV_LOG_SYSTEM, "Corvid RendererImplementation Shutdown.");
    RendererImplementation* r = s_renderer;
    if (r == nullptr)
    {
        return;
    }
    // One entry point stands for the whole table. When it is null, as after a bring-up that failed
    // before loading GL, the GL deletions are skipped, but the context and the flags are still
    // dealt with.
    bool glLoaded = g_cvGL.DeleteFramebuffers != nullptr;
    // Resources, render state and GL names all go before the context's Shutdown, since GL can
    // delete them only while their context is current.
    if (glLoaded &&
        CV_HookSet(s_resources.ReleaseGPUResources, "cv_renderer_resource_hooks_t.ReleaseGPUResources"))
    {
        s_resources.ReleaseGPUResources();
    }
    if (glLoaded)
    {
        CVI_ReleaseRenderState();
    }
    if (glLoaded)
    {
        // Deleting a bound framebuffer makes GL fall back to name 0, which may differ from the
        // context's default. Binding the default first keeps GL and the cache in agreement.
        if (r->cache.framebufferValid && r->cache.framebuffer == r->engineFramebuffer &&
            r->engineFramebuffer != 0)
        {
            CVI_BindFramebuffer(r->defaultFramebuffer);
        }
        if (r->engineFramebuffer != 0)
        {
            g_cvGL.DeleteFramebuffers(1, &r->engineFramebuffer);
        }
        if (r->vertexArray != 0)
        {
            // GL reverts to vertex array 0 when the bound one is deleted, so the cache is given
            // the same value.
            if (r->cache.vertexArray == r->vertexArray)
            {
                r->cache.vertexArray = 0;
            }
            g_cvGL.DeleteVertexArrays(1, &r->vertexArray);
        }
    }
    // Zero marks "no object", so a second shutdown does not delete the same names again.
    r->engineFramebuffer = 0;
    r->vertexArray = 0;
    if (r->context != nullptr)
    {
        r->context->Shutdown();
    }
    CVI_ClearGLEntryPoints();
    s_ready = false;
    if (s_translatorMutex != nullptr)
    {
        CV_Threading_DestroyMutex(s_translatorMutex);
        s_translatorMutex = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Supported resolutions.

void CVI_UpdateSupportedResolutions(int displayIndex)
{
    RendererImplementation* r = s_renderer;
    if (r == nullptr)
    {
        return;
    }
    r->displayModes.Empty();
    if (r->context != nullptr)
    {
        r->context->EnumerateDisplayModes(displayIndex, AddDisplayMode, &r->displayModes);
    }
    // The standard sizes are added to this copy alone; displayModes keeps just what the display
    // reported.
    Array<cv_display_mode_t> modes(r->displayModes);
    for (const cv_display_mode_pair_t& standard : CVI_StandardDisplayModes)
    {
        bool listed = false;
        for (const cv_display_mode_t& mode : modes)
        {
            // Compared with the growing list, so a size that occurs twice among the standard modes
            // is added once.
            listed = listed || (mode.width == standard.width && mode.height == standard.height);
        }
        if (!listed)
        {
            modes.Add(cv_display_mode_t{standard.width, standard.height});
        }
    }
    // Widest first, then tallest: 1920x1080, 1280x1024, 1280x720.
    std::sort(modes.begin(), modes.end(),
              [](const cv_display_mode_t& a, const cv_display_mode_t& b)
              { return a.width != b.width ? a.width > b.width : a.height > b.height; });
    // The longest entry is a comma, two ints of up to 11 characters with sign, and the "x": 1 + 11
    // + 1 + 11 = 24. The extra byte holds the terminator, which also makes an empty list a valid
    // empty text.
    size_t capacity = (size_t)modes.Count() * 24 + 1;
    char* text = static_cast<char*>(calloc(capacity, 1));
    if (text == nullptr)
    {
        // The mode array is already refreshed here, but the text and modes_display_index keep
        // their earlier values.
        return;
    }
    size_t length = 0;
    for (int i = 0; i < modes.Count(); ++i)
    {
        int written = snprintf(text + length, capacity - length, "%s%ix%i", i > 0 ? "," : "", modes[i].width,
                               modes[i].height);
        if (written > 0)
        {
            // snprintf returns the length it wanted to write, so the clamp keeps the offset inside
            // the buffer and the remaining size at least 1.
            length = std::min(capacity - 1, length + (size_t)written);
        }
    }
    CVI_SetStateText(&g_cvState.supported_resolutions, text);
    free(text);
    g_cvDisplay.modes_display_index = displayIndex;
}

const char* CVI_GetSupportedResolutionsText()
{
    return g_cvState.supported_resolutions;
}

// ---------------------------------------------------------------------------------------------------------
// The host's renderer hooks.

namespace
{
bool HookCreate()
{
    return CVI_CreateRenderer(nullptr) != nullptr;
}
bool HookInitialize()
{
    return CVI_InitializeRenderer() == 1;
}
const char* HookRendererString()
{
    // Null until bring-up has finished, and again after a shutdown.
    if (!s_ready || g_cvGL.GetString == nullptr)
    {
        return nullptr;
    }
    return reinterpret_cast<const char*>(g_cvGL.GetString(GL_RENDERER));
}
} // namespace

int CVI_AnisotropyLimit(const char* rendererName, float deviceMaximum)
{
    // Mesa's software rasterizers can spend seconds to minutes on one anisotropic draw of a small voxel model
    // with an 8x8 texture, which stalls play; plain trilinear filtering there.
    if (rendererName != nullptr &&
        (strstr(rendererName, "llvmpipe") != nullptr || strstr(rendererName, "softpipe") != nullptr))
    {
        // Software rasterizers get 1 where the extension is usable and 0 where it is not, whatever
        // higher maximum they report.
        return deviceMaximum >= 1.0f ? 1 : 0;
    }
    // Written as a negated comparison so that NaN also lands here and gives 0.
    if (!(deviceMaximum >= 1.0f))
    {
        return 0;
    }
    // Capped at 4 and otherwise cut to a whole number: 16.0 gives 4, 2.5 gives 2.
    return deviceMaximum >= 4.0f ? 4 : (int)deviceMaximum;
}

void CVI_InstallRenderer()
{
    // Starts from the hooks in force, so members not assigned below keep their current functions.
    cv_renderer_hooks_t hooks = *CVI_GetRendererHooks();
    hooks.Create = HookCreate;
    hooks.Destroy = CVI_DestroyRenderer;
    hooks.Initialize = HookInitialize;
    hooks.Shutdown = CVI_ShutdownRenderer;
    hooks.IsReady = CVI_IsRendererReady;
    hooks.GetRendererString = HookRendererString;
    hooks.UpdateSupportedResolutions = CVI_UpdateSupportedResolutions;
    CVI_SetRendererHooks(&hooks);
}

// ---------------------------------------------------------------------------------------------------------
// GL state cache.

void CVI_ResetStateCache(cv_gl_state_cache_t* cache, int width, int height)
{
    // InitTargetState writes through s_renderer, so a cache that belongs to anything else is left
    // alone.
    if (s_renderer == nullptr || cache != &s_renderer->cache)
    {
        return;
    }
    GLRenderer::InitTargetState(s_renderer, width, height);
    SyncGLToCache(*cache);
    // Unknown until set: the next viewport and framebuffer calls are made.
    cache->viewportValid = 0;
    cache->framebufferValid = 0;
}

namespace
{
int s_thinDrawing = 0;
}

void CVI_SetThinDrawing(int on)
{
    // Stored even without a renderer, so the mode applies to the first viewport set later.
    s_thinDrawing = on ? 1 : 0;
    if (s_renderer == nullptr)
    {
        return;
    }
    // The viewport GL holds was cut for the other mode: hand the cached one again, in the new mode, at once
    // (the next one is only asked for when a target changes).
    cv_gl_state_cache_t& c = s_renderer->cache;
    const bool valid = c.viewportValid != 0 && g_cvGL.Viewport != nullptr;
    // Without this, CVI_SetViewport would find the same rectangle in the cache and return before
    // GL hears of the new mode.
    c.viewportValid = 0;
    if (valid)
    {
        CVI_SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    }
}

int CVI_IsThinDrawing()
{
    return s_thinDrawing;
}

void CVI_SetViewport(int x, int y, int width, int height)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.viewportValid && c.viewport[0] == x && c.viewport[1] == y && c.viewport[2] == width &&
        c.viewport[3] == height)
    {
        return;
    }
    if (s_thinDrawing)
    {
        // Width and height are cut to at most 1, and a 0 stays 0. The cache below still records
        // the full rectangle: for 1280x720 GL holds 1x1 while the cache says 1280x720, which lets
        // CVI_SetThinDrawing restore the full size.
        g_cvGL.Viewport(x, y, std::min(width, 1), std::min(height, 1));
    }
    else
    {
        g_cvGL.Viewport(x, y, width, height);
    }
    c.viewport[0] = x;
    c.viewport[1] = y;
    c.viewport[2] = width;
    c.viewport[3] = height;
    c.viewportValid = 1;
}

void CVI_SetDepthRange(float nearValue, float farValue)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    // There is no valid flag here, nor for the program and buffers below: the comparison can be
    // trusted because SyncGLToCache gave GL known values first. A direct GL call elsewhere that
    // skips the cache would break this.
    if (c.depthRange[0] == nearValue && c.depthRange[1] == farValue)
    {
        return;
    }
    g_cvGL.DepthRangef(nearValue, farValue);
    c.depthRange[0] = nearValue;
    c.depthRange[1] = farValue;
}

void CVI_BindFramebuffer(uint32_t framebuffer)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    // Name 0 is a legitimate framebuffer, so a separate flag says whether the cached name is
    // known.
    if (c.framebufferValid && c.framebuffer == framebuffer)
    {
        return;
    }
    g_cvGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    c.framebuffer = framebuffer;
    c.framebufferValid = 1;
}

void CVI_UseProgram(uint32_t program)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.program == program)
    {
        return;
    }
    g_cvGL.UseProgram(program);
    c.program = program;
}

void CVI_BindArrayBuffer(uint32_t buffer)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.arrayBuffer == buffer)
    {
        return;
    }
    g_cvGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
    c.arrayBuffer = buffer;
}

void CVI_BindElementBuffer(uint32_t buffer)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.elementBuffer == buffer)
    {
        return;
    }
    g_cvGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    c.elementBuffer = buffer;
}

void CVI_BindVertexArray(uint32_t vertexArray)
{
    RendererImplementation* r = s_renderer;
    cv_gl_state_cache_t& c = r->cache;
    // Without the capability the call does nothing, and the cached element buffer remains valid.
    if (!r->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS) || c.vertexArray == vertexArray)
    {
        return;
    }
    g_cvGL.BindVertexArray(vertexArray);
    c.vertexArray = vertexArray;
    // The element binding belongs to the vertex array object: not known for the new one.
    c.elementBuffer = 0xFFFFFFFFu;
}

void CVI_SetActiveTextureUnit(int unit)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.activeUnit == unit)
    {
        return;
    }
    g_cvGL.ActiveTexture(GL_TEXTURE0 + unit);
    c.activeUnit = unit;
}

static GLenum TargetOf(int type)
{
    // Any type other than 2 or 3 is treated as a plain 2D texture.
    return type == 3 ? GL_TEXTURE_CUBE_MAP : type == 2 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

void CVI_BindTexture(int unit, GL::Texture* texture)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    // A unit outside 0 to kCVTextureUnits - 1 is ignored silently, which also guards the array
    // index. The cache compares object pointers, not GL names.
    if (unit < 0 || unit >= kCVTextureUnits || c.boundTextures[unit] == texture)
    {
        return;
    }
    CVI_SetActiveTextureUnit(unit);
    if (texture != nullptr)
    {
        g_cvGL.BindTexture(TargetOf(texture->type), texture->name);
    }
    else if (c.boundTextures[unit] != nullptr)
    {
        // Unbinding needs the target of the texture being replaced, read from the old object. A
        // bound texture must therefore stay alive until it has been unbound or replaced here.
        g_cvGL.BindTexture(TargetOf(c.boundTextures[unit]->type), 0);
    }
    c.boundTextures[unit] = texture;
}

void CVI_SetClearColor(float r, float g, float b, float a)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    // The flag forces the first call through, since the stored colour means nothing before GL has
    // been given one; the clear depth below works the same way.
    if (c.clearColorValid && c.clearColor[0] == r && c.clearColor[1] == g && c.clearColor[2] == b &&
        c.clearColor[3] == a)
    {
        return;
    }
    g_cvGL.ClearColor(r, g, b, a);
    c.clearColor[0] = r;
    c.clearColor[1] = g;
    c.clearColor[2] = b;
    c.clearColor[3] = a;
    c.clearColorValid = 1;
}

void CVI_SetClearDepth(float depth)
{
    cv_gl_state_cache_t& c = s_renderer->cache;
    if (c.clearDepthValid && c.clearDepth == depth)
    {
        return;
    }
    g_cvGL.ClearDepthf(depth);
    c.clearDepth = depth;
    c.clearDepthValid = 1;
}
