// The OpenGL ES device: the renderer implementation record, its life cycle, the GL version and capability
// choice, textures with their sampler state, vertex and index buffers, vertex layouts and shader programs.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/ContextImplementation.h"
#include "cv/cv_api.h"

struct cv_bitmap_t;
struct cv_shader_t;
struct ShaderDescription;

// Capability bits, in the order they are logged.
enum : uint32_t
{
    CV_RENDERER_ANISOTROPIC_FILTERING = 0x001,
    CV_RENDERER_BUFFER_MAPPING = 0x002,
    CV_RENDERER_DEBUG_CALLBACK = 0x004,
    CV_RENDERER_IMMUTABLE_BUFFERS = 0x008,
    CV_RENDERER_IMMUTABLE_TEXTURES = 0x010,
    CV_RENDERER_INSTANCED_DRAWING = 0x020,
    CV_RENDERER_MAX_MIP_LEVEL = 0x040,
    CV_RENDERER_MULTIPLE_RENDER_TARGETS = 0x080,
    CV_RENDERER_NPOT_ADDRESSING = 0x100,
    CV_RENDERER_UNIFORM_BUFFERS = 0x200,
    CV_RENDERER_VERTEX_ARRAY_OBJECTS = 0x400,
    CV_RENDERER_BGRA_VERTEX_FORMAT = 0x800,
};
const int kCVRendererCapabilityCount = 12;
// "Anisotropic Texture Filtering" ... "BGRA Vertex Attribute Format"; null outside 0..11.
const char* CVI_GetRendererCapabilityName(int bit);

// Vertex components (cv_vertex_format_t bits).
enum : uint32_t
{
    CV_VERTEX_POSITION = 1,
    CV_VERTEX_COLOR = 2,
    CV_VERTEX_TEXTURE_COORDINATE_0 = 4,
    CV_VERTEX_NORMAL = 8,
    CV_VERTEX_TEXTURE_COORDINATE_1 = 16,
    CV_VERTEX_TANGENT = 32,
    CV_VERTEX_BITANGENT = 64,
    CV_VERTEX_4_BONE_INDICES = 128,
    CV_VERTEX_4_BONE_WEIGHTS = 256,
};

const int kCVMaxShaderBitmapInputs = 8;
const int kCVTextureUnits = 8;

namespace GL
{
// The GPU texture of a bitmap; sampler values are those last set on the GL object.
class Texture
{
  public:
    virtual ~Texture() {}
    uint32_t name = 0;
    int32_t anisotropy = 1;
    int32_t magFilter = 0x2601; // GL_LINEAR
    int32_t minFilter = 0x2601;
    int32_t mipFilter = 0x2601;
    int32_t wrapS = 0x812F; // GL_CLAMP_TO_EDGE
    int32_t wrapT = 0x812F;
    int32_t wrapR = 0x812F;
    int32_t type = 0; // 1 2D, 2 3D, 3 cube
    uint8_t mipmapsReady = 0;
    uint8_t hasMipmaps = 0;
    uint8_t nonPowerOfTwo = 0;
    // Storage made with glTexStorage2D: it cannot be allocated again, only written.
    uint8_t immutable = 0;
};

// A linked program and the GL locations of its shader's constants.
struct Program
{
    uint32_t name = 0;
    int32_t viewportLocation = -1;
    Array<int32_t> vertexLocations;
    Array<int32_t> pixelLocations;
};

struct VertexAttribute
{
    int32_t location;
    int32_t offset;
    uint32_t type;
    int32_t count;
    uint8_t normalized;
};

struct VertexBuffer
{
    uint8_t* shadow = nullptr; // CPU copy when buffers cannot be mapped
    int32_t size = 0;
    uint32_t name = 0;
    Array<VertexAttribute> attributes; // only without vertex array objects
    uint32_t boundElementBuffer = 0;   // recorded in the vertex array object
    int32_t stride = 0;
    uint32_t vertexArray = 0;
    uint32_t format = 0;
    uint8_t* mapped = nullptr; // write pointer while mapped
};

struct IndexBuffer
{
    uint8_t* shadow = nullptr;
    int32_t size = 0;
    uint32_t name = 0;
    uint8_t* mapped = nullptr;
};
} // namespace GL

// Per texture unit: the sampler values the next draw gives the bound texture (GL enums, 0 leaves as is).
struct cv_unit_sampler_t
{
    int32_t anisotropy;
    int32_t magFilter;
    int32_t minFilter;
    int32_t mipFilter;
    int32_t wrapS;
    int32_t wrapT;
    int32_t wrapR;
};

// GL state as the renderer last set it; calls that would set the same value are skipped.
struct cv_gl_state_cache_t
{
    int32_t viewport[4];
    uint8_t viewportValid;
    float depthRange[2];
    int32_t scissorBox[4];
    uint8_t scissorBoxValid;
    uint8_t scissorEnabled;
    uint8_t blendEnabled;
    uint32_t blendFactors[4]; // colour source, colour destination, alpha source, alpha destination
    uint32_t blendEquations[2];
    uint8_t colorWrites;
    uint8_t depthWrites;
    uint8_t cullEnabled;
    uint32_t cullFace;
    uint8_t depthTest;
    uint32_t depthFunction;
    float clearColor[4];
    uint8_t clearColorValid;
    float clearDepth;
    uint8_t clearDepthValid;
    uint32_t program;
    uint32_t arrayBuffer;
    uint32_t elementBuffer;
    uint32_t vertexArray;
    uint32_t framebuffer;
    uint8_t framebufferValid;
    GL::Texture* colorAttachments[4];
    int32_t colorAttachmentFaces[4];
    GL::Texture* depthAttachment;
    GL::Texture* boundTextures[kCVTextureUnits];
    int32_t activeUnit;
    cv_unit_sampler_t samplers[kCVTextureUnits];
};

class RendererImplementation
{
  public:
    RendererImplementation();

    ContextImplementation* context = nullptr;
    const cv_parameters_t* displayParameters = nullptr;

    // Shader target (1 ESSL20, 2 ESSL30), shading-language and GL versions, capability bits.
    uint32_t shaderTarget = 1;
    int32_t shadingLanguageMajor = 0;
    int32_t shadingLanguageMinor = 0;
    int32_t glMajor = 0;
    int32_t glMinor = 0;
    uint32_t capabilities = 0;
    uint8_t floatColorBuffers = 0;
    char versionLine[32] = {};
    char* extensions = nullptr; // heap text, space separated
    // Per texture format 1..8: usable as a render target, usable at all.
    uint8_t formatRenderable[9] = {};
    uint8_t formatSupported[9] = {};
    int32_t versionOverride = -1; // -1 none, 0 force 3.0, 1 force 2.0

    int32_t maxTextureSize = 0;
    int32_t textureUnits = 0;
    int32_t maxAnisotropy = 0;
    uint32_t engineFramebuffer = 0;
    uint32_t defaultFramebuffer = 0;
    uint32_t vertexArray = 0;
    uint32_t colorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;

    cv_gl_state_cache_t cache;
    Array<cv_display_mode_t> displayModes;

    bool HasCapability(uint32_t bit) const { return (capabilities & bit) != 0; }
};

// The one renderer, null until created.
RendererImplementation* CVI_GetRenderer();
// Creates the record when there is none; the context is the platform's (it may be given later).
RendererImplementation* CVI_CreateRenderer(ContextImplementation* context);
void CVI_DestroyRenderer();
// The platform's GL context the renderer brings up and talks to.
void CVI_SetRendererContext(ContextImplementation* context);

// Life cycle (main thread). 1 when ready.
int CVI_InitializeRenderer();
void CVI_ShutdownRenderer();
int CVI_InitializeRendererDevice(RendererImplementation* renderer, void* engineState,
                                 cv_parameters_t* validated);
bool CVI_IsRendererReady();
// The maximum anisotropy the renderer uses: the device's (GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) capped at 4,
// 1 on software rasterizers, 0 for a device value below 1.
int CVI_AnisotropyLimit(const char* rendererName, float deviceMaximum);
void CVI_UpdateSupportedResolutions(int displayIndex);
// The supported-resolutions text (null until built) and the display index it was built for.
const char* CVI_GetSupportedResolutionsText();
// Makes the renderer the engine's renderer implementation (the host's renderer hooks) and fills the
// graphics sub-table slots the back end answers.
void CVI_InstallRenderer();

// Work of the layers above the back end that the renderer's start and stop run: rebuilding bitmap textures,
// font atlases and shaders after an init, releasing their GPU objects at shutdown, the shader translator.
struct cv_renderer_resource_hooks_t
{
    void (*RebuildBitmaps)();
    void (*RebuildFonts)();
    void (*ReloadShaders)();
    void (*ReloadExtraGlyphs)();
    void (*ReleaseGPUResources)();
    void (*PrepareShaderTranslator)(uint32_t targets, bool developerMode);
};
void CVI_SetRendererResourceHooks(const cv_renderer_resource_hooks_t* hooks);
const cv_renderer_resource_hooks_t* CVI_GetRendererResourceHooks();

// GL state cache.
void CVI_ResetStateCache(cv_gl_state_cache_t* cache, int width, int height);
void CVI_SetViewport(int x, int y, int width, int height);
// Thin drawing, a test aid for runs of the whole program: while it is on, every viewport handed to GL is 1x1
// at its origin, while the state cache keeps the viewport asked for. Every draw call is still made and the
// program's code runs as it does for a player, but next to nothing is rasterised (a software rasteriser
// spends most of a test's time there). The picture is meaningless, so reading pixels back fails while it is
// on; so are pictures drawn into textures meanwhile, even once it is off. Switching hands the cached
// viewport to GL again, in the new mode. Never on outside tests.
void CVI_SetThinDrawing(int on);
int CVI_IsThinDrawing();
void CVI_SetDepthRange(float nearValue, float farValue);
void CVI_BindFramebuffer(uint32_t framebuffer);
void CVI_UseProgram(uint32_t program);
void CVI_BindArrayBuffer(uint32_t buffer);
void CVI_BindElementBuffer(uint32_t buffer);
void CVI_BindVertexArray(uint32_t vertexArray);
void CVI_SetActiveTextureUnit(int unit);
void CVI_BindTexture(int unit, GL::Texture* texture);
void CVI_SetClearColor(float r, float g, float b, float a);
void CVI_SetClearDepth(float depth);

namespace GLRenderer
{
// Version, capabilities and entry points.
void ReadVersionOverride(RendererImplementation* renderer);
bool Initialize(RendererImplementation* renderer);
// Parses "major.minor" (after any prefix the caller skipped): the minor stops at the end, a space or '.';
// a minor part longer than 9 characters counts 0; no '.' gives 0.0.
void ParseVersion(const char* text, int* major, int* minor);
// Whole-word test in a list separated by spaces or commas.
bool HasExtension(const char* list, const char* name);
void InitRenderStateDefaults(RendererImplementation* renderer);
void InitTargetState(RendererImplementation* renderer, int width, int height);
void DiscardFramebuffer(uint32_t flags);
void CreateColorRenderbuffer(RendererImplementation* renderer);
void CreateDepthRenderbuffer(RendererImplementation* renderer, int width, int height);

// Textures and sampler state.
bool CreateTexture(cv_bitmap_t* bitmap);
void UploadTexture(GL::Texture* texture, uint32_t internalFormat, int width, int height, int levels,
                   uint32_t dataType, const void* pixels, bool skipMipmaps);
void DeleteTexture(GL::Texture* texture);
void DetachRenderTarget(GL::Texture* texture);
// Reads a 2D RGBA8 or RGB8 texture's top width x height pixels as RGBA8, rows from the top; false when the
// GPU cannot be read (no renderer, incomplete framebuffer).
bool ReadTexturePixels(GL::Texture* texture, int textureHeight, int width, int height, uint8_t* out);
void ApplySamplerStates();
// Internal format, data type and base format of a texture format code.
void GetTextureFormat(int format, uint32_t* internalFormat, uint32_t* dataType, uint32_t* baseFormat);

// Buffers, layouts and programs.
int BuildVertexLayout(uint32_t format, Array<GL::VertexAttribute>* attributes);
int GetVertexSize(uint32_t format);
GL::VertexBuffer* CreateVertexBuffer(uint32_t format, int size, int usage);
GL::IndexBuffer* CreateIndexBuffer(int count, int usage);
void DestroyVertexBuffer(GL::VertexBuffer* buffer);
void DestroyIndexBuffer(GL::IndexBuffer* buffer);
// Writable memory of the whole buffer (mapped with invalidation, or its CPU copy).
uint8_t* MapVertexBuffer(GL::VertexBuffer* buffer);
uint8_t* MapIndexBuffer(GL::IndexBuffer* buffer);
// Ends the mapping or sends the CPU copy; false when an unmap failed (logged, the data is used anyway).
bool UnmapVertexBuffer(GL::VertexBuffer* buffer);
bool UnmapIndexBuffer(GL::IndexBuffer* buffer);
void BindVertexAndIndexBuffers(GL::VertexBuffer* vertices, GL::IndexBuffer* indices);
bool CompileShader(uint32_t stage, const char* source, uint32_t* shaderName);
bool LinkProgram(cv_shader_t* shader, const ShaderDescription* description, const char* vertexSource,
                 const char* fragmentSource);
void DeleteProgram(cv_shader_t* shader);
void UploadDirtyConstants(cv_shader_t* shader);
// The attribute location of a vertex component bit; -1 for anything else.
int AttributeLocation(uint32_t component);
} // namespace GLRenderer
