// OpenGL ES version choice, extension list, capability bits, texture-format table and the cached GL state
// defaults.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/GLEntryPoints.h"
#include "cv/ProgramConfig.h"
#include "cv/RendererImplementation.h"
#include "cv/StaticTables.h"

namespace
{
// Works out at start-up what the current OpenGL ES context can do and records it in the renderer.
// Initialize runs the chain: query functions, version choice, shading-language line, entry points,
// extension list, capability bits, then the texture-format table. The order matters because the
// version decides how the later steps query the context, and the extension list feeds the
// capability tests. The remaining functions reset the cached copy of GL state, discard attachments
// and create renderbuffers; the cache lets drawing code skip calls whose value is already set.
const char* const kCapabilityNames[kCVRendererCapabilityCount] = {
    "Anisotropic Texture Filtering",
    "Buffer Memory Mapping",
    "Debug Callback",
    "Immutable Buffers",
    "Immutable Textures",
    "Instanced Drawing",
    "Max Mipmap Level Specification",
    "Multiple Render Target Outputs",
    "Non-Power-of-Two Texture Addressing",
    "Uniform Buffers",
    "Vertex Array Objects",
    "BGRA Vertex Attribute Format",
};

// Depends on glMajor, so it runs only after the version is final, override included.
bool ChooseShadingLanguage(RendererImplementation* r)
{
    cv_version_pair_t language = CVI_ShadingLanguageVersionFor(r->glMajor);
    r->shadingLanguageMajor = language.major;
    r->shadingLanguageMinor = language.minor;
    CV_Core_Log(CV_LOG_INFO, "Using %s Shading Language version %i.%02i.", "OpenGL ES", language.major,
                language.minor);
    int number = language.major * 100 + language.minor;
    // GLSL ES 1.00 takes a bare version number, while 3.00 needs the suffix: 1 and 0 give
    // "#version 100", 3 and 0 give "#version 300 es".
    bool es = language.major > 1 || (language.major == 1 && language.minor != 0);
    snprintf(r->versionLine, sizeof(r->versionLine), "#version %i%s", number, es ? " es" : "");
    return true;
}

// Rejects a driver below ES 2 first and only then looks at the override. On failure glMajor and
// glMinor keep their old values.
bool ChooseVersion(RendererImplementation* r)
{
    const char* version = reinterpret_cast<const char*>(g_cvGL.GetString(GL_VERSION));
    char text[16] = {};
    // The text after the "OpenGL ES " prefix, at most 15 characters of it.
    if (version != nullptr && strlen(version) > 10)
    {
        // Skipping 10 characters turns "OpenGL ES 3.0 build" into "3.0 build". A null or shorter
        // string leaves text empty, which parses as 0.0 and fails the check below.
        snprintf(text, sizeof(text), "%s", version + 10);
    }
    int major = 0;
    int minor = 0;
    GLRenderer::ParseVersion(text, &major, &minor);
    if (major < 2)
    {
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer version %i.%i is not supported.", major, minor);
        return false;
    }
    CV_Core_Log(CV_LOG_INFO, "Using %s renderer version %i.%i%s.", "OpenGL ES", major, minor, "");
    // The override is an index into the version table, and -1 stands for no override.
    if (r->versionOverride >= 0 && r->versionOverride < 2)
    {
        cv_version_pair_t forced = CVI_GLContextVersions[r->versionOverride];
        // An override can only lower the version. On a 3.2 driver a forced 2.0 is taken; on a 2.0
        // driver a forced 3.0 is ignored, since the context cannot offer it.
        if (forced.major < major || (forced.major == major && forced.minor < minor))
        {
            major = forced.major;
            minor = forced.minor;
            CV_Core_Log(CV_LOG_INFO, "Overriding renderer version to %i.%i.", major, minor);
        }
    }
    r->glMajor = major;
    r->glMinor = minor;
    return ChooseShadingLanguage(r);
}

// The extension names joined by single spaces, as a heap text.
char* ReadExtensionList(RendererImplementation* r)
{
    // ES 3 names its extensions by index. Without GetStringi the single string further down is
    // used instead.
    if (r->glMajor >= 3 && g_cvGL.GetStringi != nullptr)
    {
        GLint count = 0;
        g_cvGL.GetIntegerv(GL_NUM_EXTENSIONS, &count);
        // The first pass measures the names plus one byte each for a separator. "A" and "BC" give
        // 2 + 3 = 5, and the allocation adds one byte for the terminator.
        size_t length = 0;
        for (GLint i = 0; i < count; ++i)
        {
            const char* name = reinterpret_cast<const char*>(g_cvGL.GetStringi(GL_EXTENSIONS, (GLuint)i));
            length += (name != nullptr ? strlen(name) : 0) + 1;
        }
        char* list = static_cast<char*>(calloc(length + 1, 1));
        if (list == nullptr)
        {
            return nullptr;
        }
        size_t at = 0;
        for (GLint i = 0; i < count; ++i)
        {
            const char* name = reinterpret_cast<const char*>(g_cvGL.GetStringi(GL_EXTENSIONS, (GLuint)i));
            // The names are queried a second time, so the length is checked again: a name that
            // would not fit the measured block is left out instead of being written past its end.
            if (name == nullptr || at + strlen(name) + 1 > length)
            {
                continue;
            }
            // The separator goes in front of a name, so the list starts and ends without a space.
            if (at > 0)
            {
                list[at++] = ' ';
            }
            memcpy(list + at, name, strlen(name));
            at += strlen(name);
        }
        list[at] = '\0';
        return list;
    }
    const char* all = reinterpret_cast<const char*>(g_cvGL.GetString(GL_EXTENSIONS));
    // Copied to the heap even when empty, because InitializeCapabilities releases the list with
    // free().
    return strdup(all != nullptr ? all : "");
}

// ES 3 has these features in its core, so they are set without asking for extensions; ES 2 gets
// only what its list names. Bits are added to those already there, so the caller clears the mask
// first.
void DetectCapabilities(RendererImplementation* r)
{
    const char* list = r->extensions;
    if (r->glMajor >= 3)
    {
        r->capabilities |= CV_RENDERER_BUFFER_MAPPING | CV_RENDERER_IMMUTABLE_TEXTURES |
                           CV_RENDERER_INSTANCED_DRAWING | CV_RENDERER_MAX_MIP_LEVEL |
                           CV_RENDERER_MULTIPLE_RENDER_TARGETS | CV_RENDERER_NPOT_ADDRESSING |
                           CV_RENDERER_VERTEX_ARRAY_OBJECTS;
        // Drawing to float textures is an extension even in ES 3. Initialize copies this value
        // into the renderable flag of format 6.
        r->floatColorBuffers = GLRenderer::HasExtension(list, "GL_EXT_color_buffer_float") ? 1 : 0;
        return;
    }
    if (GLRenderer::HasExtension(list, "GL_APPLE_texture_max_level"))
    {
        r->capabilities |= CV_RENDERER_MAX_MIP_LEVEL;
    }
    if (GLRenderer::HasExtension(list, "GL_OES_texture_npot"))
    {
        r->capabilities |= CV_RENDERER_NPOT_ADDRESSING;
    }
    if (GLRenderer::HasExtension(list, "GL_OES_vertex_array_object"))
    {
        r->capabilities |= CV_RENDERER_VERTEX_ARRAY_OBJECTS;
    }
}

void LogCapabilities(const RendererImplementation* r)
{
    if (r->capabilities == 0)
    {
        CV_Core_Log(CV_LOG_INFO, "OpenGL renderer doesn't support any features.");
        return;
    }
    CV_Core_Log(CV_LOG_INFO, "OpenGL renderer supports the following features:");
    for (int bit = 0; bit < kCVRendererCapabilityCount; ++bit)
    {
        // Bit n of the mask belongs to entry n of kCapabilityNames, so the names must stay in the
        // order of the flag bits.
        if ((r->capabilities & (1u << bit)) != 0)
        {
            CV_Core_Log(CV_LOG_INFO, "%s", kCapabilityNames[bit]);
        }
    }
}

// Does nothing on ES 3. On ES 2 the suffixed vertex array functions go into the unsuffixed slots,
// so callers use the same pointers on both versions.
void LoadExtensionEntryPoints(RendererImplementation* r)
{
    if (r->glMajor >= 3)
    {
        return;
    }
    ContextImplementation* context = r->context;
    if (GLRenderer::HasExtension(r->extensions, "GL_EXT_discard_framebuffer"))
    {
        g_cvGL.DiscardFramebufferEXT = reinterpret_cast<decltype(g_cvGL.DiscardFramebufferEXT)>(
            context->GetProcAddress("glDiscardFramebufferEXT"));
    }
    if (r->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS))
    {
        g_cvGL.BindVertexArray =
            reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(context->GetProcAddress("glBindVertexArrayOES"));
        g_cvGL.DeleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSPROC>(context->GetProcAddress("glDeleteVertexArraysOES"));
        g_cvGL.GenVertexArrays =
            reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(context->GetProcAddress("glGenVertexArraysOES"));
        // Without all three the buffers set their attributes at each draw instead.
        if (g_cvGL.BindVertexArray == nullptr || g_cvGL.DeleteVertexArrays == nullptr ||
            g_cvGL.GenVertexArrays == nullptr)
        {
            r->capabilities &= ~CV_RENDERER_VERTEX_ARRAY_OBJECTS;
        }
    }
}

// Needs the GL and shading-language versions to be set. A failed load returns before the extension
// list or the capability mask is touched.
bool InitializeCapabilities(RendererImplementation* r)
{
    if (!CVI_LoadGLEntryPoints(r->context, r->glMajor))
    {
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer is missing OpenGL ES %i.%i functions.", 2, 0);
        return false;
    }
    // Drops the list of an earlier initialisation, so extensions must be null or a heap block on
    // entry.
    free(r->extensions);
    r->extensions = ReadExtensionList(r);
    if (r->glMajor < 3 && !GLRenderer::HasExtension(r->extensions, "GL_OES_depth_texture"))
    {
        CV_Core_Log(CV_LOG_WARNING, "OpenGL renderer doesn't support depth textures.");
    }
    // Detection only adds bits, so bits from an earlier context would survive without this reset.
    r->capabilities = 0;
    r->floatColorBuffers = 0;
    if (GLRenderer::HasExtension(r->extensions, "GL_EXT_texture_filter_anisotropic"))
    {
        r->capabilities |= CV_RENDERER_ANISOTROPIC_FILTERING;
    }
    DetectCapabilities(r);
    // An ES 3 context without its entry points (a broken driver) works as the GL 2 feature set.
    if (r->glMajor >= 3 && (g_cvGL.MapBufferRange == nullptr || g_cvGL.UnmapBuffer == nullptr))
    {
        r->capabilities &= ~CV_RENDERER_BUFFER_MAPPING;
    }
    if (r->glMajor >= 3 && g_cvGL.TexStorage2D == nullptr)
    {
        r->capabilities &= ~CV_RENDERER_IMMUTABLE_TEXTURES;
    }
    if (r->glMajor >= 3 && (g_cvGL.GenVertexArrays == nullptr || g_cvGL.BindVertexArray == nullptr ||
                            g_cvGL.DeleteVertexArrays == nullptr))
    {
        r->capabilities &= ~CV_RENDERER_VERTEX_ARRAY_OBJECTS;
    }
    // Language versions below 3 use shader target 1, the others target 2. The built-in programs
    // are looked up by this value.
    r->shaderTarget = r->shadingLanguageMajor < 3 ? 1u : 2u;
    LogCapabilities(r);
    LoadExtensionEntryPoints(r);
    return true;
}
} // namespace

const char* CVI_GetRendererCapabilityName(int bit)
{
    // A bit outside the table gives null, not a text.
    return bit >= 0 && bit < kCVRendererCapabilityCount ? kCapabilityNames[bit] : nullptr;
}

namespace GLRenderer
{
// Reads "major.minor" and ignores what follows. Without a dot both results are 0, so a plain "3"
// reads as 0.0.
void ParseVersion(const char* text, int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    if (text == nullptr)
    {
        return;
    }
    const char* dot = strchr(text, '.');
    if (dot == nullptr)
    {
        return;
    }
    *major = atoi(text);
    const char* start = dot + 1;
    // The minor part ends at a space or a second dot: "3.2 V1" gives 2 and "4.1.7" gives 1.
    size_t length = strcspn(start, " .");
    // digits has ten bytes, so at most nine characters fit beside the terminator. A longer run
    // gives minor 0 and keeps the major already read.
    if (length > 9)
    {
        *minor = 0;
        return;
    }
    char digits[10] = {};
    memcpy(digits, start, length);
    *minor = atoi(digits);
}

bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr || name == nullptr || name[0] == '\0')
    {
        return false;
    }
    size_t length = strlen(name);
    for (const char* at = strstr(list, name); at != nullptr; at = strstr(at + 1, name))
    {
        // Only whole names count. "GL_OES_depth_texture" occurs inside
        // "GL_OES_depth_texture_cube_map", but the next character is an underscore, so the search
        // goes on one character later.
        bool startOk = at == list || at[-1] == ' ' || at[-1] == ',';
        char after = at[length];
        bool endOk = after == '\0' || after == ' ' || after == ',';
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

// Turns the program parameter into a table index for ChooseVersion, so it has to run before
// Initialize to have an effect. A value that matches no table entry leaves -1.
void ReadVersionOverride(RendererImplementation* renderer)
{
    renderer->versionOverride = -1;
    const char* value = CVI_GetProgramParameter("opengl_version");
    if (value == nullptr)
    {
        return;
    }
    char text[16] = {};
    snprintf(text, sizeof(text), "%s", value);
    int major = 0;
    int minor = 0;
    ParseVersion(text, &major, &minor);
    for (int i = 0; i < 2; ++i)
    {
        if (CVI_GLContextVersions[i].major == major && CVI_GLContextVersions[i].minor == minor)
        {
            renderer->versionOverride = i;
        }
    }
}

// The query functions must load first, because ChooseVersion already calls GetString. The format
// table is written only after the version and the capabilities are known.
bool Initialize(RendererImplementation* renderer)
{
    if (renderer == nullptr || renderer->context == nullptr || !CVI_LoadGLQueryFunctions(renderer->context))
    {
        return false;
    }
    if (!ChooseVersion(renderer) || !InitializeCapabilities(renderer))
    {
        return false;
    }
    bool gl3 = renderer->glMajor >= 3;
    for (int format = 1; format <= 8; ++format)
    {
        renderer->formatSupported[format] = 1;
        renderer->formatRenderable[format] = 1;
    }
    // Formats 4, 5 and 6 need ES 3. Format 6 can be drawn to only with the float colour buffer
    // extension, whatever the version.
    renderer->formatSupported[4] = gl3 ? 1 : 0;
    renderer->formatSupported[5] = gl3 ? 1 : 0;
    renderer->formatSupported[6] = gl3 ? 1 : 0;
    renderer->formatRenderable[6] = renderer->floatColorBuffers;
    return true;
}

// Writes only the cache and makes no GL call. Later setters compare with these values and skip
// equal ones.
void InitRenderStateDefaults(RendererImplementation* renderer)
{
    cv_gl_state_cache_t& c = renderer->cache;
    // Zero also stands for no recorded attachments, scissor test off, and a scissor box and
    // viewport that are not yet valid.
    memset(&c, 0, sizeof(c));
    c.blendEnabled = 1;
    c.blendFactors[0] = GL_ONE;
    c.blendFactors[1] = GL_ZERO;
    c.blendFactors[2] = GL_ONE;
    c.blendFactors[3] = GL_ZERO;
    c.blendEquations[0] = GL_FUNC_ADD;
    c.blendEquations[1] = GL_FUNC_ADD;
    c.cullFace = GL_BACK;
    c.depthFunction = GL_LESS;
    c.colorWrites = 1;
    c.depthWrites = 1;
    c.depthRange[0] = 0.0f;
    c.depthRange[1] = 1.0f;
    for (cv_unit_sampler_t& unit : c.samplers)
    {
        unit.anisotropy = 1;
        unit.magFilter = GL_LINEAR;
        unit.minFilter = GL_LINEAR;
        unit.mipFilter = GL_LINEAR;
        unit.wrapS = GL_CLAMP_TO_EDGE;
        unit.wrapT = GL_CLAMP_TO_EDGE;
        unit.wrapR = GL_CLAMP_TO_EDGE;
    }
}

// Records a viewport of 0, 0, width, height in the cache without sending it to GL.
void InitTargetState(RendererImplementation* renderer, int width, int height)
{
    InitRenderStateDefaults(renderer);
    cv_gl_state_cache_t& c = renderer->cache;
    c.viewport[2] = width;
    c.viewport[3] = height;
    c.viewportValid = 1;
}

// Tells the driver which attachments need not be kept. Flag 1 is colour, 2 depth and 4 stencil, so
// 6 gives up depth and stencil. This is only a hint: with neither function loaded nothing happens.
void DiscardFramebuffer(uint32_t flags)
{
    GLenum attachments[3];
    GLsizei count = 0;
    if ((flags & 1) != 0)
    {
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    }
    if ((flags & 2) != 0)
    {
        attachments[count++] = GL_DEPTH_ATTACHMENT;
    }
    if ((flags & 4) != 0)
    {
        attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    if (count == 0)
    {
        return;
    }
    if (g_cvGL.InvalidateFramebuffer != nullptr)
    {
        g_cvGL.InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
    else if (g_cvGL.DiscardFramebufferEXT != nullptr)
    {
        g_cvGL.DiscardFramebufferEXT(GL_FRAMEBUFFER, count, attachments);
    }
}

// Leaves the new renderbuffer bound and without storage, whereas the depth version allocates its
// storage and unbinds.
void CreateColorRenderbuffer(RendererImplementation* renderer)
{
    g_cvGL.GenRenderbuffers(1, &renderer->colorRenderbuffer);
    g_cvGL.BindRenderbuffer(GL_RENDERBUFFER, renderer->colorRenderbuffer);
}

void CreateDepthRenderbuffer(RendererImplementation* renderer, int width, int height)
{
    g_cvGL.GenRenderbuffers(1, &renderer->depthRenderbuffer);
    g_cvGL.BindRenderbuffer(GL_RENDERBUFFER, renderer->depthRenderbuffer);
    g_cvGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    g_cvGL.BindRenderbuffer(GL_RENDERBUFFER, 0);
}
} // namespace GLRenderer
