// Pending-state application, render-target binding, scissor, built-in programs, white texture, the batch's
// streaming buffers and the draw submission.
#include "cv/RenderState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/BlendMode.h"
#include "cv/Core.h"
#include "cv/Display.h"
#include "cv/GLEntryPoints.h"
#include "cv/Memory.h"
#include "cv/Shader.h"
#include "cv/State.h"
#include "cv/StaticTables.h"

// Holds the drawing state the game asks for and sends it to GL shortly before a draw.
// CVI_ApplyPendingRenderState goes through targets, scissor, program, textures, samplers, blending
// and render states, using clean flags and the renderer's cache to avoid repeated GL calls. Submit
// then fills the automatic matrices, uploads changed constants and draws with the applied shader,
// so applying has to come before drawing. The batch cycles through a ring of 16 vertex buffers,
// and game buffers get their GPU objects here as well.
cv_render_state_t g_cvRenderState;
cv_batch_buffers_t g_cvBatch;

namespace
{
// Storage of the white texture. The state's whiteTexture points here only after the upload, so
// null there means it cannot be used.
cv_bitmap_t s_white;
// Bytes held by game buffers on the GPU, read and changed only under CV_LOCK_CORE_VARIABLE.
int64_t s_bufferBytes = 0;

RendererImplementation* R()
{
    return CVI_GetRenderer();
}

GL::Texture* TextureOf(const cv_bitmap_t* bitmap)
{
    return bitmap != nullptr ? bitmap->texture : nullptr;
}

// Uses the validated size while the screen reports a width or height of zero or less.
void ScreenSize(int* width, int* height)
{
    *width = g_cvDisplay.screen.width;
    *height = g_cvDisplay.screen.height;
    if (*width <= 0 || *height <= 0)
    {
        *width = g_cvDisplay.validated.width;
        *height = g_cvDisplay.validated.height;
    }
}

// The size a set draws into: its first colour target's texture, else its depth target's, else the screen.
void TargetSize(const cv_render_target_t& set, int* width, int* height)
{
    // A target that has no texture yet counts as the screen.
    const cv_bitmap_t* target = set.color[0] != nullptr ? set.color[0] : set.depth;
    if (target != nullptr && target->texture != nullptr)
    {
        *width = target->texture_width;
        *height = target->texture_height;
        return;
    }
    ScreenSize(width, height);
}

// Maps pixels with the origin at the top left to clip space with perspective. The rightmost factor
// acts first: o scales, t shifts, p projects. For a width of 640, x = 320 becomes 320 * 2 / 640 -
// 1 = 0; y = 0 becomes 1, the top edge.
Matrix4 ProjectionFor(int width, int height)
{
    const cv_render_state_t& s = g_cvRenderState;
    float n = s.projectionNear;
    float f = s.projectionFar;
    float c = s.projectionDistance;
    Matrix4 o;
    // A size of zero or less is taken as 1 to avoid dividing by zero.
    o.At(0, 0) = 2.0f / (float)(width > 0 ? width : 1);
    o.At(1, 1) = -2.0f / (float)(height > 0 ? height : 1);
    Matrix4 t;
    t.At(0, 3) = -1.0f;
    t.At(1, 3) = 1.0f;
    Matrix4 p;
    p.At(0, 0) = 9.0f * c;
    p.At(1, 1) = 9.0f * c;
    p.At(2, 2) = f / (f - n);
    p.At(2, 3) = 7.92f * c - f * n / (f - n);
    p.At(3, 2) = 1.0f;
    // Together with the row entry above, w comes out as z + 8c. At z = c that is 9c, which cancels
    // the 9c scale on x and y, so content at that depth keeps its exact pixel position.
    p.At(3, 3) = 8.0f * c;
    return p * t * o;
}

// The buffer code may call this while it holds CV_LOCK_GPU_BUFFERS, so code holding this mutex
// must not take that one, or two threads could block each other.
void AddBufferBytes(int64_t delta)
{
    CVI_LockEngineMutex(CV_LOCK_CORE_VARIABLE);
    s_bufferBytes += delta;
    CVI_UnlockEngineMutex(CV_LOCK_CORE_VARIABLE);
}

// ------------------------------------------------------------------------------------------------------
// Built-in programs.

// Splits "<TARGET>,<LEVEL>,\n<source>"; false when the header has no second field or a field of 512
// characters or more.
bool ReadHeader(const char* text, uint32_t* target, uint32_t* level, const char** source)
{
    const char* first = strchr(text, ',');
    const char* second = first != nullptr ? strchr(first + 1, ',') : nullptr;
    // The returned source starts at this newline, so the header text is not part of what gets
    // compiled.
    const char* lineEnd = strchr(text, '\n');
    // Both commas must lie on the first line. Otherwise a comma in the shader body would be read
    // as part of the header.
    if (first == nullptr || second == nullptr || lineEnd == nullptr || second > lineEnd)
    {
        return false;
    }
    size_t firstLength = (size_t)(first - text);
    size_t secondLength = (size_t)(second - first - 1);
    // Keeps one byte of the 512 free for the terminator.
    if (firstLength >= 512 || secondLength >= 512)
    {
        return false;
    }
    char field[512];
    memcpy(field, text, firstLength);
    field[firstLength] = '\0';
    *target = TargetMaskFromName(field);
    memcpy(field, first + 1, secondLength);
    field[secondLength] = '\0';
    *level = strcmp(field, "NONE") == 0 ? 0 : CompileLevelFromName(field);
    *source = lineEnd;
    return true;
}

// Entries come in (vertex, pixel) pairs up to a null entry.
const char* FindStage(const char* const* table, int stage, uint32_t targets, uint32_t level)
{
    // Stage 0 takes the text at 2 * pair and stage 1 the one after it. A null in either half ends
    // the table, and an entry with a malformed header is passed over.
    for (int pair = 0; table[2 * pair] != nullptr && table[2 * pair + 1] != nullptr; ++pair)
    {
        uint32_t target = 0;
        uint32_t entryLevel = 0;
        const char* source = nullptr;
        // The target has to be equal, not merely share a bit, and the level has to match too.
        if (ReadHeader(table[2 * pair + stage], &target, &entryLevel, &source) && target == targets &&
            entryLevel == level)
        {
            return source;
        }
    }
    return nullptr;
}

// The caller owns the copy; CVI_DestroyBuiltinProgram frees the ones stored in a shader.
char* CopyText(const char* text)
{
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    memcpy(copy, text, length + 1);
    return copy;
}

ShaderConstant MakeConstant(const char* name, int semantic, bool matrix)
{
    ShaderConstant constant;
    constant.name = name;
    constant.semantic = semantic;
    // A matrix of sixteen floats takes 64 bytes, a vector of four takes 16.
    constant.byteSize = matrix ? 64 : 16;
    constant.type =
        matrix ? ShaderTool::MakeMatrixType(4) : ShaderTool::MakeVectorType(ShaderTool::TypeKind::Float, 4);
    return constant;
}

ShaderVertexInput MakeInput(const char* name, int semantic)
{
    ShaderVertexInput input;
    input.name = name;
    input.semantic = semantic;
    return input;
}

// Returns null if the table lacks a text for either stage or if linking fails. The caller owns the
// result and releases it with CVI_DestroyBuiltinProgram.
cv_shader_t* CreateBuiltin(const char* name, const char* const* table, uint32_t targets, uint32_t level,
                           bool distanceField)
{
    const char* vertex = FindStage(table, 0, targets, level);
    const char* pixel = FindStage(table, 1, targets, level);
    if (vertex == nullptr || pixel == nullptr)
    {
        return nullptr;
    }
    ShaderDescription description;
    description.vertexInputs.Add(MakeInput("position", VERTEX_INPUT_POSITION));
    description.vertexInputs.Add(MakeInput("color", VERTEX_INPUT_COLOR));
    description.vertexInputs.Add(MakeInput("texture_coordinate", VERTEX_INPUT_TEXTURE_COORDINATE_0));
    description.vertexConstants.Add(
        MakeConstant("world_view_proj", CONSTANT_SEMANTIC_WORLD_VIEW_PROJECTION_TRANSFORM, true));
    if (distanceField)
    {
        description.pixelConstants.Add(MakeConstant("smoothing", CONSTANT_SEMANTIC_NONE, false));
        description.tags = "DISTANCE_FIELD";
    }
    // Zeroed memory leaves unset names and lists null, so the destroy function can also run on a
    // shader whose link failed.
    cv_shader_t* shader = static_cast<cv_shader_t*>(calloc(1, sizeof(cv_shader_t)));
    shader->name = CopyText(name);
    shader->resource_kind = 4;
    shader->handle = -1;
    shader->tags = distanceField ? CopyText("DISTANCE_FIELD") : nullptr;
    shader->texture_count = 1;
    shader->textures[0].name = CopyText("diffuse");
    BuildShaderConstantList(shader->vertex_constants, description.vertexConstants);
    BuildShaderConstantList(shader->pixel_constants, description.pixelConstants);
    // Position, colour and texture coordinate take 12, 4 and 8 bytes, which gives offsets 0, 12
    // and 16 in a 24-byte vertex, the size the batch buffers use. The semantics are single bits
    // that add up to the mask 7.
    static const int32_t kSemantics[3] = {1, 2, 4};
    static const int32_t kSizes[3] = {12, 4, 8};
    int32_t offset = 0;
    for (int i = 0; i < 3; ++i)
    {
        shader->vertex_inputs[i].offset = offset;
        shader->vertex_inputs[i].elementType = i == 1 ? 2 : 1;
        shader->vertex_inputs[i].semantic = kSemantics[i];
        // Component counts come out as 12 / 4 = 3, then 4 for the byte colour, then 8 / 4 = 2.
        shader->vertex_inputs[i].components = (int16_t)(i == 1 ? 4 : kSizes[i] / 4);
        offset += kSizes[i];
    }
    shader->vertex_input_count = 3;
    shader->vertex_input_mask = 7;
    shader->flags = CV_SHADER_FLAG_CONSTANTS_CLEAN;
    // The table's texts carry their own version line for the text targets; the back end adds its own.
    const char* vertexBody =
        strstr(vertex, "#version") != nullptr ? strchr(strstr(vertex, "#version"), '\n') : vertex;
    const char* pixelBody =
        strstr(pixel, "#version") != nullptr ? strchr(strstr(pixel, "#version"), '\n') : pixel;
    if (GLRenderer::LinkProgram(shader, &description, vertexBody, pixelBody))
    {
        shader->flags |= CV_SHADER_FLAG_READY;
        return shader;
    }
    CVI_DestroyBuiltinProgram(shader);
    return nullptr;
}

// ------------------------------------------------------------------------------------------------------
// Application steps.

void AttachColor(int slot, cv_bitmap_t* target, int face)
{
    cv_gl_state_cache_t& c = R()->cache;
    GL::Texture* texture = TextureOf(target);
    // The face is compared as well, because the faces of a cube texture share one texture object.
    if (c.colorAttachments[slot] == texture && c.colorAttachmentFaces[slot] == face)
    {
        return;
    }
    // The cube face targets are consecutive values, so face 2 becomes
    // GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
    GLenum textarget =
        texture != nullptr && texture->type == 3 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, textarget,
                                texture != nullptr ? texture->name : 0, 0);
    c.colorAttachments[slot] = texture;
    c.colorAttachmentFaces[slot] = face;
}

void BindFramebufferForSet(const cv_render_target_t& set)
{
    RendererImplementation* r = R();
    cv_gl_state_cache_t& c = r->cache;
    // Without a colour target the screen is bound. Its framebuffer name comes from the context
    // because it is not 0 on some platforms.
    if (set.color[0] == nullptr && set.color[1] == nullptr && set.color[2] == nullptr &&
        set.color[3] == nullptr)
    {
        CVI_BindFramebuffer(r->context != nullptr ? r->context->GetDefaultFramebuffer() : 0);
        return;
    }
    CVI_BindFramebuffer(r->engineFramebuffer);
    GLenum buffers[4];
    int attached = 0;
    for (int slot = 0; slot < 4; ++slot)
    {
        // Empty slots go through the same call with face 0, which detaches a texture left there by
        // an earlier set.
        AttachColor(slot, set.color[slot], set.color[slot] != nullptr ? set.face[slot] : 0);
        GL::Texture* texture = TextureOf(set.color[slot]);
        // Drawing changes the largest level, so the smaller ones become stale. The flag makes
        // CVI_ApplyPendingRenderState rebuild them when it next binds the texture.
        if (texture != nullptr && texture->hasMipmaps)
        {
            texture->mipmapsReady = 0;
        }
        buffers[slot] = texture != nullptr ? GL_COLOR_ATTACHMENT0 + slot : GL_NONE;
        // Ends as the highest used slot plus one. Targets in slots 0 and 2 give 3, with GL_NONE in
        // the middle entry, so output 1 is dropped and output 2 still reaches its slot.
        attached = texture != nullptr ? slot + 1 : attached;
    }
    if (g_cvGL.DrawBuffers != nullptr && r->HasCapability(CV_RENDERER_MULTIPLE_RENDER_TARGETS) &&
        attached > 0)
    {
        g_cvGL.DrawBuffers(attached, buffers);
    }
    GL::Texture* depth = TextureOf(set.depth);
    if (c.depthAttachment != depth)
    {
        GLenum textarget =
            depth != nullptr && depth->type == 3 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
        g_cvGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, textarget,
                                    depth != nullptr ? depth->name : 0, 0);
        c.depthAttachment = depth;
    }
}

// Binds the pending targets with a viewport and depth range covering them.
void ApplyPendingTargets(cv_render_state_t& s)
{
    BindFramebufferForSet(s.pendingTargets);
    int width = 0;
    int height = 0;
    TargetSize(s.pendingTargets, &width, &height);
    // GL keeps the viewport when another framebuffer is bound, so without this call a new target
    // would be drawn with the size of the old one.
    CVI_SetViewport(0, 0, width, height);
    CVI_SetDepthRange(0.0f, 1.0f);
    s.targetsClean = 1;
    // Tells CVI_SetPendingRenderTargets that its shortcut back to the previous targets no longer
    // holds.
    s.targetsAppliedSinceChange = 1;
}

// The rectangle is left, top, right, bottom, and a left of -1 turns the test off. Sizes come from
// appliedTargets, so the caller updates that first.
void ApplyScissor()
{
    cv_render_state_t& s = g_cvRenderState;
    cv_gl_state_cache_t& c = R()->cache;
    s.scissorClean = 1;
    if (s.scissor[0] == -1)
    {
        if (c.scissorEnabled)
        {
            g_cvGL.Disable(GL_SCISSOR_TEST);
            c.scissorEnabled = 0;
        }
        return;
    }
    int targetWidth = 0;
    int targetHeight = 0;
    TargetSize(s.appliedTargets, &targetWidth, &targetHeight);
    int box[4];
    // Equal edges mean an empty area. The test stays on with a box of size zero, which lets no
    // pixel through; turning it off would draw everywhere.
    if (s.scissor[0] == s.scissor[2] || s.scissor[1] == s.scissor[3])
    {
        box[0] = 0;
        box[1] = targetHeight;
        box[2] = 0;
        box[3] = 0;
        // A cached box of size zero serves whatever its origin, so the origin is not compared.
        if (!(c.scissorBoxValid && c.scissorBox[2] == 0 && c.scissorBox[3] == 0))
        {
            g_cvGL.Scissor(box[0], box[1], 0, 0);
            memcpy(c.scissorBox, box, sizeof(box));
            c.scissorBoxValid = 1;
        }
    }
    else
    {
        float x = (float)s.scissor[0];
        float y = (float)s.scissor[1];
        float w = (float)(s.scissor[2] - s.scissor[0]);
        float h = (float)(s.scissor[3] - s.scissor[1]);
        float clampWidth = 0.0f;
        float clampHeight = 0.0f;
        const cv_bitmap_t* target = s.appliedTargets.color[0];
        if (target != nullptr && target->texture != nullptr)
        {
            clampWidth = (float)target->width;
            clampHeight = (float)target->height;
        }
        else
        {
            int screenWidth = 0;
            int screenHeight = 0;
            ScreenSize(&screenWidth, &screenHeight);
            // Only the screen is scaled and zoomed; a texture target takes the coordinates as
            // given. Scaling comes before the zoom, whose offsets are in screen pixels.
            if (g_cvState.autoscale)
            {
                x = g_cvDisplay.offset_x + x * g_cvDisplay.scale_x;
                y = g_cvDisplay.offset_y + y * g_cvDisplay.scale_y;
                w *= g_cvDisplay.scale_x;
                h *= g_cvDisplay.scale_y;
            }
            float zoom = g_cvDisplay.overlay_zoom;
            if (zoom != 1.0f && zoom > 0.0f)
            {
                // A rectangle covering the whole screen is not zoomed, so the area around a zoomed
                // picture stays drawable.
                bool fullScreen =
                    x == 0.0f && y == 0.0f && w == (float)screenWidth && h == (float)screenHeight;
                if (!fullScreen)
                {
                    x = (float)g_cvDisplay.zoom_offset_x + x * zoom;
                    y = (float)g_cvDisplay.zoom_offset_y + y * zoom;
                    w *= zoom;
                    h *= zoom;
                }
            }
            // Width and height trade places when just one of the two orientations is 2 or less. A
            // native orientation of 0 counts as not exchanged.
            bool exchanged =
                g_cvDisplay.screen.native_orientation != 0 &&
                (g_cvDisplay.screen.native_orientation <= 2) != (CVI_GetReferenceOrientation() <= 2);
            clampWidth = (float)(exchanged ? screenHeight : screenWidth);
            clampHeight = (float)(exchanged ? screenWidth : screenHeight);
        }
        // Cuts off the part beyond the left edge and keeps the right edge in place: x = -10 with w
        // = 50 becomes x = 0 with w = 40.
        if (x < 0.0f)
        {
            w += x;
            x = 0.0f;
        }
        if (y < 0.0f)
        {
            h += y;
            y = 0.0f;
        }
        w = w > clampWidth ? clampWidth : w;
        h = h > clampHeight ? clampHeight : h;
        // A rectangle wholly to the left of the target ends up with a negative width, which
        // glScissor rejects as an error, so it becomes 0.
        w = w < 0.0f ? 0.0f : w;
        h = h < 0.0f ? 0.0f : h;
        // GL counts rows from the bottom of what is bound: mirror within that height.
        box[0] = (int)x;
        box[2] = (int)w;
        box[3] = (int)h;
        // In a target 480 high, y = 100 with height 50 gives 480 - 100 - 50 = 330. It uses the
        // height already cut to an integer, so box[3] has to be set before.
        box[1] = targetHeight - (int)y - box[3];
        if (!(c.scissorBoxValid && memcmp(c.scissorBox, box, sizeof(box)) == 0))
        {
            g_cvGL.Scissor(box[0], box[1], box[2], box[3]);
            memcpy(c.scissorBox, box, sizeof(box));
            c.scissorBoxValid = 1;
        }
    }
    if (!c.scissorEnabled)
    {
        g_cvGL.Enable(GL_SCISSOR_TEST);
        c.scissorEnabled = 1;
    }
}

int WrapOf(int mode)
{
    // A mode outside 1 to 3 gives 0, which is no GL wrap value.
    return mode == 1 ? GL_CLAMP_TO_EDGE : mode == 2 ? GL_REPEAT : mode == 3 ? GL_MIRRORED_REPEAT : 0;
}

// Calls GL only on a real change. The reference must be the cache field of the same capability, or
// the cache and GL drift apart.
void SetEnabled(GLenum capability, uint8_t& cached, bool on)
{
    if ((cached != 0) == on)
    {
        return;
    }
    (on ? g_cvGL.Enable : g_cvGL.Disable)(capability);
    cached = on ? 1 : 0;
}

void ApplyBlend()
{
    cv_render_state_t& s = g_cvRenderState;
    cv_gl_state_cache_t& c = R()->cache;
    s.blendClean = 1;
    // A mode outside 0 to 8 is treated as mode 1, which keeps the table lookup in range.
    int mode = s.blendMode >= 0 && s.blendMode <= 8 ? s.blendMode : 1;
    // Replacing needs no blending at all, so the factors stay as they are for the next blended
    // mode.
    if (mode == CV_BLEND_MODE_REPLACE)
    {
        SetEnabled(GL_BLEND, c.blendEnabled, false);
        return;
    }
    SetEnabled(GL_BLEND, c.blendEnabled, true);
    const uint32_t* e = CVI_BlendModeFactors[mode];
    // A table row holds source alpha, source colour, destination alpha and destination colour,
    // while GL wants both colour factors first, hence the order 1, 3, 0, 2. The equations at 4 and
    // 5 are also alpha before colour and are swapped below.
    uint32_t factors[4] = {e[1], e[3], e[0], e[2]};
    if (memcmp(factors, c.blendFactors, sizeof(factors)) != 0)
    {
        g_cvGL.BlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
        memcpy(c.blendFactors, factors, sizeof(factors));
    }
    if (e[4] != 0 && e[5] != 0 && (c.blendEquations[0] != e[5] || c.blendEquations[1] != e[4]))
    {
        g_cvGL.BlendEquationSeparate(e[5], e[4]);
        c.blendEquations[0] = e[5];
        c.blendEquations[1] = e[4];
    }
}

void ApplyRenderStates()
{
    cv_render_state_t& s = g_cvRenderState;
    cv_gl_state_cache_t& c = R()->cache;
    for (int i = 0; i < kCVRenderStateCount; ++i)
    {
        if (s.renderStateClean[i])
        {
            continue;
        }
        // Only states 0 to 4 have a GL setting here, so the loop can stop at the first unclean one
        // beyond them.
        if (i > 4)
        {
            break;
        }
        int value = s.renderStates[i];
        switch (i)
        {
        case 0:
            if ((c.colorWrites != 0) != (value != 0))
            {
                GLboolean on = value != 0 ? GL_TRUE : GL_FALSE;
                g_cvGL.ColorMask(on, on, on, on);
                c.colorWrites = on;
            }
            break;
        case 1:
            SetEnabled(GL_CULL_FACE, c.cullEnabled, value == 1 || value == 2);
            // The face is sent only while culling is on: 1 culls front faces, 2 back faces. Other
            // values switch culling off and leave the cached face alone.
            if ((value == 1 || value == 2) && c.cullFace != (uint32_t)(value == 1 ? GL_FRONT : GL_BACK))
            {
                c.cullFace = value == 1 ? GL_FRONT : GL_BACK;
                g_cvGL.CullFace(c.cullFace);
            }
            break;
        case 2:
            SetEnabled(GL_DEPTH_TEST, c.depthTest, value != 0);
            break;
        case 3:
            // The eight comparison constants follow one another from GL_NEVER, so 3 becomes
            // GL_LEQUAL and 7 GL_ALWAYS. Other values keep the current function.
            if (value >= 0 && value <= 7 && c.depthFunction != (uint32_t)(GL_NEVER + value))
            {
                c.depthFunction = GL_NEVER + value;
                g_cvGL.DepthFunc(c.depthFunction);
            }
            break;
        case 4:
            if ((c.depthWrites != 0) != (value != 0))
            {
                c.depthWrites = value != 0 ? 1 : 0;
                g_cvGL.DepthMask(c.depthWrites ? GL_TRUE : GL_FALSE);
            }
            break;
        default:
            break;
        }
    }
    memset(s.renderStateClean, 1, sizeof(s.renderStateClean));
}

// The matrices of the automatic constants.
bool AutomaticMatrix(int semantic, Matrix4* out)
{
    cv_render_state_t& s = g_cvRenderState;
    const Matrix4 identity;
    // An empty stack, with its top at -1, counts as the identity matrix.
    const Matrix4& world = s.worldTop >= 0 ? s.world[s.worldTop] : identity;
    const Matrix4& view = s.viewTop >= 0 ? s.view[s.viewTop] : identity;
    // The product is kept until worldViewValid is cleared, so code that changes the top world or
    // view matrix has to clear it. A point goes through world first, then view.
    if (!s.worldViewValid)
    {
        s.worldView = view * world;
        s.worldViewValid = 1;
    }
    switch (semantic)
    {
    case CONSTANT_SEMANTIC_WORLD_TRANSFORM:
        *out = world;
        return true;
    case CONSTANT_SEMANTIC_WORLD_VIEW_TRANSFORM:
        *out = s.worldView;
        return true;
    case CONSTANT_SEMANTIC_WORLD_VIEW_PROJECTION_TRANSFORM:
        *out = CVI_GetCurrentProjection() * s.worldView;
        return true;
    case CONSTANT_SEMANTIC_VIEW_TRANSFORM:
        *out = view;
        return true;
    case CONSTANT_SEMANTIC_VIEW_PROJECTION_TRANSFORM:
        *out = CVI_GetCurrentProjection() * view;
        return true;
    // For other semantics the caller leaves the constant as it was set.
    default:
        return false;
    }
}

void UpdateAutomaticConstants(cv_shader_t* shader, ShaderConstantList& list)
{
    for (int i = 0; i < list.entryCount; ++i)
    {
        ShaderConstantEntry& entry = list.entries[i];
        Matrix4 matrix;
        // The size is tested first, so an entry too small for sixteen floats is never written to.
        if (entry.byteSize < sizeof(matrix.m) || !AutomaticMatrix(entry.semantic, &matrix))
        {
            continue;
        }
        // Draws that share the same matrices cause no new upload. A difference marks both the
        // entry and the shader, because UploadDirtyConstants runs on the shader as a whole.
        if (memcmp(entry.value, matrix.m, sizeof(matrix.m)) != 0)
        {
            memcpy(entry.value, matrix.m, sizeof(matrix.m));
            entry.changed = 1;
            shader->flags &= (uint8_t)~CV_SHADER_FLAG_CONSTANTS_CLEAN;
        }
    }
}

// Shared last step of batch and game draws. indexCount counts indices, not primitives, and
// instances of 0 or less asks for a plain draw. Without an applied program, buffers or indices,
// nothing is drawn.
void Submit(GL::VertexBuffer* vertices, GL::IndexBuffer* indices, GLenum mode, int indexCount, int instances)
{
    cv_shader_t* shader = g_cvRenderState.appliedShader;
    if (shader == nullptr || shader->program == nullptr || vertices == nullptr || indices == nullptr ||
        indexCount <= 0)
    {
        return;
    }
    // Has to come before the upload below, which sends what these calls mark as changed.
    UpdateAutomaticConstants(shader, shader->vertex_constants);
    UpdateAutomaticConstants(shader, shader->pixel_constants);
    RendererImplementation* r = R();
    // glUniform calls act on the program in use, so it is selected before the viewport size and
    // the constants are sent.
    CVI_UseProgram(shader->program->name);
    if (shader->program->viewportLocation >= 0)
    {
        const float dimensions[4] = {(float)r->cache.viewport[2], (float)r->cache.viewport[3], 0.0f, 0.0f};
        g_cvGL.Uniform4fv(shader->program->viewportLocation, 1, dimensions);
    }
    GLRenderer::UploadDirtyConstants(shader);
    shader->flags |= CV_SHADER_FLAG_CONSTANTS_CLEAN;
    GLRenderer::BindVertexAndIndexBuffers(vertices, indices);
    GLRenderer::ApplySamplerStates();
    // A request for instances on a context that lacks them draws nothing, because the plain branch
    // is taken only when no instances were asked for.
    if (instances > 0 && g_cvGL.DrawElementsInstanced != nullptr &&
        r->HasCapability(CV_RENDERER_INSTANCED_DRAWING))
    {
        // The null argument is byte offset 0 in the bound index buffer.
        g_cvGL.DrawElementsInstanced(mode, indexCount, GL_UNSIGNED_SHORT, nullptr, instances);
    }
    else if (instances <= 0)
    {
        g_cvGL.DrawElements(mode, indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
}

// Gives buffers filled on another thread, or before the renderer was ready, their GPU objects at
// the first draw. A false result means there is nothing to draw from.
bool PrepareBuffers(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices)
{
    if (vertices == nullptr || indices == nullptr)
    {
        return false;
    }
    if (vertices->gpu == nullptr)
    {
        CVI_CreateVertexBufferObject(vertices, true);
    }
    if (indices->gpu == nullptr)
    {
        CVI_CreateIndexBufferObject(indices, true);
    }
    return vertices->gpu != nullptr && indices->gpu != nullptr;
}

bool SameSet(const cv_render_target_t& a, const cv_render_target_t& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Projections.

Matrix4 CVI_GetDefaultProjection()
{
    cv_render_state_t& s = g_cvRenderState;
    // Computed from the pending targets and kept until CVI_SetPendingRenderTargets clears the
    // flag.
    if (!s.defaultProjectionValid)
    {
        int width = 0;
        int height = 0;
        TargetSize(s.pendingTargets, &width, &height);
        s.defaultProjection = ProjectionFor(width, height);
        s.defaultProjectionValid = 1;
    }
    return s.defaultProjection;
}

// Takes the top of the projection stack, or computes one from the applied targets on each call.
// Until CVI_ApplyPendingRenderState runs, those can differ from the pending targets that the
// default projection uses.
Matrix4 CVI_GetCurrentProjection()
{
    cv_render_state_t& s = g_cvRenderState;
    if (s.projectionTop >= 0)
    {
        return s.projection[s.projectionTop];
    }
    int width = 0;
    int height = 0;
    TargetSize(s.appliedTargets, &width, &height);
    return ProjectionFor(width, height);
}

// ---------------------------------------------------------------------------------------------------------
// Built-in programs.

cv_shader_t* CVI_CreateDefaultProgram(uint32_t targets, uint32_t level)
{
    return CreateBuiltin("internal_default", CVI_BuiltinShaderSources, targets, level, false);
}

cv_shader_t* CVI_CreateDistanceFieldProgram(uint32_t targets, uint32_t level)
{
    return CreateBuiltin("internal_distance_field", CVI_BuiltinDistanceFieldShaderSources, targets, level,
                         true);
}

// Accepts null and shaders that were only partly built. It frees the shader itself too, so callers
// must drop their pointer.
void CVI_DestroyBuiltinProgram(cv_shader_t* shader)
{
    if (shader == nullptr)
    {
        return;
    }
    GLRenderer::DeleteProgram(shader);
    FreeShaderConstantList(shader->vertex_constants);
    FreeShaderConstantList(shader->pixel_constants);
    FreeShaderConstantList(shader->shared_constants);
    for (cv_shader_texture_t& texture : shader->textures)
    {
        free(texture.name);
    }
    free(shader->tags);
    free(shader->name);
    free(shader);
}

// ---------------------------------------------------------------------------------------------------------
// Start and stop.

bool CVI_InitializeRenderState()
{
    RendererImplementation* r = R();
    cv_render_state_t& s = g_cvRenderState;
    // The renderer must have chosen shaderTarget by now, since it selects the text of both
    // programs.
    s.defaultProgram = CVI_CreateDefaultProgram(r->shaderTarget, 0);
    s.distanceFieldProgram = CVI_CreateDistanceFieldProgram(r->shaderTarget, 0);
    s.whiteTexture = nullptr;
    // The white texture is made only if both programs linked, so a non-null whiteTexture, and with
    // it the return value, stands for the success of all three.
    if (s.defaultProgram != nullptr && s.distanceFieldProgram != nullptr)
    {
        memset(&s_white, 0, sizeof(s_white));
        s_white.name = CopyText("WHITE_TEXTURE");
        s_white.resource_kind = 1;
        s_white.width = 16;
        s_white.height = 16;
        s_white.depth = 1;
        s_white.pixel_width = 16;
        s_white.pixel_height = 16;
        s_white.format = CV_TEXTURE_FORMAT_RGBA8;
        s_white.type = CV_TEXTURE_TYPE_2D;
        s_white.mip_levels = 1;
        if (GLRenderer::CreateTexture(&s_white))
        {
            // 16 * 16 pixels of 4 bytes make 1024 bytes of 255, an opaque white that leaves a
            // colour unchanged when multiplied with it.
            uint8_t pixels[16 * 16 * 4];
            memset(pixels, 255, sizeof(pixels));
            GLRenderer::UploadTexture(s_white.texture, GL_RGBA8, 16, 16, 1, GL_UNSIGNED_BYTE, pixels, true);
            s_white.texture_ready = 1;
            s_white.state = CV_BITMAP_STATE_READY;
            s.whiteTexture = &s_white;
        }
    }
    cv_shader_t* defaultProgram = s.defaultProgram;
    cv_shader_t* distanceField = s.distanceFieldProgram;
    cv_bitmap_t* white = s.whiteTexture;
    memset(&s.appliedTargets, 0, sizeof(s.appliedTargets));
    s.appliedShader = nullptr;
    memset(&s.pendingTargets, 0, sizeof(s.pendingTargets));
    memset(&s.previousTargets, 0, sizeof(s.previousTargets));
    memset(s.units, 0, sizeof(s.units));
    memset(s.address, 0, sizeof(s.address));
    memset(s.filter, 0, sizeof(s.filter));
    memset(s.color, 0, sizeof(s.color));
    s.packedColor = 0;
    s.blendMode = 0;
    memset(s.renderStates, 0, sizeof(s.renderStates));
    memset(s.renderStateClean, 0, sizeof(s.renderStateClean));
    // No scissor is wanted at the start, so this part is marked clean while the groups below are
    // not.
    s.scissor[0] = -1;
    s.scissor[1] = s.scissor[2] = s.scissor[3] = 0;
    s.scissorClean = 1;
    // Cleared flags make the first CVI_ApplyPendingRenderState go through these groups.
    s.blendClean = s.targetsClean = s.targetsAppliedSinceChange = s.shaderClean = 0;
    s.addressClean = s.filtersClean = s.texturesClean = s.applied = 0;
    s.shader = defaultProgram;
    s.defaultProgram = defaultProgram;
    s.distanceFieldProgram = distanceField;
    s.whiteTexture = white;
    s.world[0] = Matrix4();
    s.view[0] = Matrix4();
    memset(&s.targets[0], 0, sizeof(s.targets[0]));
    // The world, view and target stacks start with one entry at index 0. The projection stack
    // starts empty, so CVI_GetCurrentProjection works from the target size.
    s.worldTop = 0;
    s.viewTop = 0;
    s.targetTop = 0;
    s.projectionTop = -1;
    s.defaultProjectionValid = 0;
    s.worldViewValid = 0;

    // First application of the (screen) targets.
    s.targetsClean = 0;
    ApplyPendingTargets(s);

    CVI_SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Clearing and swapping makes the first picture shown black instead of whatever the buffer
    // held.
    g_cvGL.Clear(GL_COLOR_BUFFER_BIT);
    if (r->context != nullptr)
    {
        r->context->SwapBuffers();
    }
    return s.whiteTexture != nullptr;
}

// Deletes GL objects, so the context must still be current. Pointers to them are cleared
// afterwards, and the clean flags are reset for a later start.
void CVI_ReleaseRenderState()
{
    cv_render_state_t& s = g_cvRenderState;
    CVI_ReleaseBatchBuffers();
    if (s.whiteTexture != nullptr)
    {
        GLRenderer::DeleteTexture(s_white.texture);
        free(s_white.name);
        memset(&s_white, 0, sizeof(s_white));
        s.whiteTexture = nullptr;
    }
    CVI_DestroyBuiltinProgram(s.defaultProgram);
    CVI_DestroyBuiltinProgram(s.distanceFieldProgram);
    s.defaultProgram = nullptr;
    s.distanceFieldProgram = nullptr;
    s.shader = nullptr;
    s.appliedShader = nullptr;
    s.textShader = nullptr;
    memset(s.units, 0, sizeof(s.units));
    memset(&s.pendingTargets, 0, sizeof(s.pendingTargets));
    memset(&s.previousTargets, 0, sizeof(s.previousTargets));
    memset(&s.appliedTargets, 0, sizeof(s.appliedTargets));
    // Empty stacks make AutomaticMatrix fall back to identity.
    s.worldTop = s.viewTop = s.targetTop = -1;
    s.scissor[0] = -1;
    s.blendMode = 0;
    memset(s.renderStates, 0, sizeof(s.renderStates));
    memset(s.renderStateClean, 0, sizeof(s.renderStateClean));
    s.blendClean = s.targetsClean = s.targetsAppliedSinceChange = s.scissorClean = s.shaderClean = 0;
    s.addressClean = s.filtersClean = s.texturesClean = s.applied = 0;
    g_cvBatch.vertexCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Batch buffers.

bool CVI_CreateBatchBuffers()
{
    RendererImplementation* r = R();
    cv_batch_buffers_t& b = g_cvBatch;
    memset(&b, 0, sizeof(b));
    b.primitive = 1;
    for (GL::VertexBuffer*& ring : b.ring)
    {
        // 24 bytes is the vertex size that CreateBuiltin lays out for the built-in programs.
        ring = GLRenderer::CreateVertexBuffer(7, kCVBatchVertexCapacity * 24, 1);
    }
    b.lineIndices = GLRenderer::CreateIndexBuffer(kCVBatchVertexCapacity, 4);
    // A quad takes four vertices but six indices, so every four vertices of capacity need six
    // entries.
    b.quadIndices = GLRenderer::CreateIndexBuffer(kCVBatchVertexCapacity / 4 * 6, 4);
    for (int i = 0; i < 2; ++i)
    {
        b.triangleVertices[i] = GLRenderer::CreateVertexBuffer(7, 16384 * 24, 1);
        b.triangleIndices[i] = GLRenderer::CreateIndexBuffer(16384, 1);
    }
    // One stream per listed format, each sized for a full batch with that format's own vertex
    // size.
    static const uint32_t kFormats[4] = {1, 15, 47, 111};
    for (int i = 0; i < 4; ++i)
    {
        b.formatStreams[i] = GLRenderer::CreateVertexBuffer(
            kFormats[i], kCVBatchVertexCapacity * GLRenderer::GetVertexSize(kFormats[i]), 1);
    }
    // In GL the index-buffer binding belongs to the bound vertex array, so the engine's own one is
    // bound before the index buffers are mapped.
    CVI_BindVertexArray(r->vertexArray);
    uint16_t* lines = reinterpret_cast<uint16_t*>(GLRenderer::MapIndexBuffer(b.lineIndices));
    if (lines != nullptr)
    {
        for (int i = 0; i < kCVBatchVertexCapacity; ++i)
        {
            // Line vertices are used in the order they were written. Indices have 16 bits, so the
            // capacity must not exceed 65536.
            lines[i] = (uint16_t)i;
        }
    }
    GLRenderer::UnmapIndexBuffer(b.lineIndices);
    uint16_t* quads = reinterpret_cast<uint16_t*>(GLRenderer::MapIndexBuffer(b.quadIndices));
    if (quads != nullptr)
    {
        for (int q = 0; q < kCVBatchVertexCapacity / 4; ++q)
        {
            const uint16_t base = (uint16_t)(4 * q);
            // Two triangles share the edge between the second and third vertex. For q = 1 the
            // indices are 4, 5, 6 and 5, 7, 6.
            const uint16_t pattern[6] = {base,
                                         (uint16_t)(base + 1),
                                         (uint16_t)(base + 2),
                                         (uint16_t)(base + 1),
                                         (uint16_t)(base + 3),
                                         (uint16_t)(base + 2)};
            memcpy(quads + q * 6, pattern, sizeof(pattern));
        }
    }
    GLRenderer::UnmapIndexBuffer(b.quadIndices);
    return true;
}

void CVI_ReleaseBatchBuffers()
{
    cv_batch_buffers_t& b = g_cvBatch;
    for (int i = 0; i < 16; ++i)
    {
        // Ends a GL mapping left open by CVI_MapBatchBuffer; the vertices in it are dropped
        // undrawn.
        if (b.ring[i] != nullptr && b.mapped[i] && b.ring[i]->mapped != nullptr &&
            b.ring[i]->shadow == nullptr)
        {
            CVI_BindArrayBuffer(b.ring[i]->name);
            g_cvGL.UnmapBuffer(GL_ARRAY_BUFFER);
        }
        GLRenderer::DestroyVertexBuffer(b.ring[i]);
    }
    GLRenderer::DestroyIndexBuffer(b.lineIndices);
    GLRenderer::DestroyIndexBuffer(b.quadIndices);
    for (int i = 0; i < 2; ++i)
    {
        GLRenderer::DestroyVertexBuffer(b.triangleVertices[i]);
        GLRenderer::DestroyIndexBuffer(b.triangleIndices[i]);
    }
    for (GL::VertexBuffer* stream : b.formatStreams)
    {
        GLRenderer::DestroyVertexBuffer(stream);
    }
    // Clears the freed pointers along with the counters. Later map and flush calls then return at
    // the null ring entry.
    memset(&b, 0, sizeof(b));
}

void CVI_MapBatchBuffer()
{
    cv_batch_buffers_t& b = g_cvBatch;
    GL::VertexBuffer* buffer = b.ring[b.ringIndex];
    // A second call while the buffer is mapped does nothing, so the write pointer keeps its place.
    if (buffer == nullptr || b.mapped[b.ringIndex])
    {
        return;
    }
    b.writePointer = GLRenderer::MapVertexBuffer(buffer);
    b.mapped[b.ringIndex] = 1;
}

void CVI_FlushBatch()
{
    cv_batch_buffers_t& b = g_cvBatch;
    GL::VertexBuffer* buffer = b.ring[b.ringIndex];
    if (buffer == nullptr)
    {
        return;
    }
    int n = b.vertexCount;
    // GL does not allow drawing from a buffer that is still mapped, so the data is sent before
    // Submit.
    if (b.mapped[b.ringIndex])
    {
        CVI_UploadVertexBuffer(buffer);
    }
    b.writePointer = nullptr;
    b.mapped[b.ringIndex] = 0;
    if (b.primitive == 1)
    {
        // Four vertices give 4 / 2 * 3 = 6 indices, which is one quad; twelve give 18.
        Submit(buffer, b.quadIndices, GL_TRIANGLES, n / 2 * 3, 0);
    }
    else
    {
        Submit(buffer, b.lineIndices, GL_LINES, n, 0);
    }
    // Moving to the next buffer lets the CPU write while the GPU may still read earlier ones;
    // after 15 comes 0. An empty batch moves on too, although Submit draws nothing for it.
    b.ringIndex = (b.ringIndex + 1) % 16;
    b.vertexCount = 0;
    CVI_MapBatchBuffer();
}

// ---------------------------------------------------------------------------------------------------------
// Game buffers.

void CVI_UploadVertexBuffer(GL::VertexBuffer* buffer)
{
    RendererImplementation* r = R();
    if (buffer == nullptr)
    {
        return;
    }
    // Mapped memory is preferred over the shadow copy. With neither there is nothing to send.
    uint8_t* data = buffer->mapped != nullptr ? buffer->mapped : buffer->shadow;
    if (data == nullptr)
    {
        return;
    }
    // The colour follows the 12-byte position. Without BGRA attribute support, bytes 12 and 14 are
    // exchanged in place, which turns blue-first into red-first. The stride test keeps byte 14
    // inside the vertex.
    if ((buffer->format & CV_VERTEX_COLOR) != 0 && !r->HasCapability(CV_RENDERER_BGRA_VERTEX_FORMAT) &&
        buffer->stride >= 15)
    {
        // Stops before an incomplete last vertex: with size 50 and stride 24 it handles offsets 0
        // and 24 only.
        for (int offset = 0; offset + buffer->stride <= buffer->size; offset += buffer->stride)
        {
            uint8_t red = data[offset + 14];
            data[offset + 14] = data[offset + 12];
            data[offset + 12] = red;
        }
    }
    GLRenderer::UnmapVertexBuffer(buffer);
}

// Expects gpu to be null on entry, as an object already there would be overwritten and lost.
bool CVI_CreateVertexBufferObject(cv_vertex_buffer_t* buffer, bool upload)
{
    if (buffer == nullptr || buffer->count < 0)
    {
        return false;
    }
    int size = buffer->count * GLRenderer::GetVertexSize(buffer->format);
    buffer->gpu = GLRenderer::CreateVertexBuffer(buffer->format, size, buffer->usage);
    if (buffer->gpu != nullptr)
    {
        // DestroyNow subtracts the same amount when the buffer goes.
        AddBufferBytes(size);
        if (upload && buffer->data != nullptr)
        {
            uint8_t* target = GLRenderer::MapVertexBuffer(buffer->gpu);
            if (target != nullptr)
            {
                memcpy(target, buffer->data, (size_t)size);
            }
            CVI_UploadVertexBuffer(buffer->gpu);
        }
    }
    // With upload set the private copy is freed even if creation failed, and its contents are
    // gone. Without it, a failure leaves data and flags unchanged. Clearing 3 drops both the copy
    // flag and the lock flag.
    if (upload || buffer->gpu != nullptr)
    {
        CV_Core_Free(buffer->data);
        buffer->data = nullptr;
        buffer->flags &= ~3u;
    }
    return buffer->gpu != nullptr;
}

bool CVI_CreateIndexBufferObject(cv_index_buffer_t* buffer, bool upload)
{
    if (buffer == nullptr || buffer->count < 0)
    {
        return false;
    }
    // Keeps the index-buffer binding out of whichever other vertex array was bound.
    CVI_BindVertexArray(R()->vertexArray);
    buffer->gpu = GLRenderer::CreateIndexBuffer(buffer->count, buffer->usage);
    if (buffer->gpu != nullptr)
    {
        AddBufferBytes((int64_t)buffer->count * 2);
        if (upload && buffer->data != nullptr)
        {
            uint8_t* target = GLRenderer::MapIndexBuffer(buffer->gpu);
            if (target != nullptr)
            {
                memcpy(target, buffer->data, (size_t)buffer->count * 2);
            }
            GLRenderer::UnmapIndexBuffer(buffer->gpu);
        }
    }
    if (upload || buffer->gpu != nullptr)
    {
        CV_Core_Free(buffer->data);
        buffer->data = nullptr;
        buffer->flags &= ~3u;
    }
    return buffer->gpu != nullptr;
}

int64_t CVI_GetGPUBufferBytes()
{
    // Reading a 64-bit value can take two steps on a 32-bit device, so the read is locked as well.
    CVI_LockEngineMutex(CV_LOCK_CORE_VARIABLE);
    int64_t bytes = s_bufferBytes;
    CVI_UnlockEngineMutex(CV_LOCK_CORE_VARIABLE);
    return bytes;
}

void CVI_AddGPUBufferBytes(int64_t delta)
{
    AddBufferBytes(delta);
}

void CVI_DrawIndexedTriangles(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count)
{
    if (PrepareBuffers(vertices, indices))
    {
        // count is in triangles: 10 triangles make 30 indices.
        Submit(vertices->gpu, indices->gpu, GL_TRIANGLES, count * 3, 0);
    }
}

void CVI_DrawIndexedLines(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count)
{
    if (PrepareBuffers(vertices, indices))
    {
        Submit(vertices->gpu, indices->gpu, GL_LINES, count * 2, 0);
    }
}

void CVI_DrawIndexedTrianglesInstanced(cv_vertex_buffer_t* vertices, cv_index_buffer_t* indices, int count,
                                       int instances)
{
    // Zero instances must stop here, because Submit takes 0 as a plain draw and would draw the
    // mesh once.
    if (PrepareBuffers(vertices, indices) && instances > 0)
    {
        Submit(vertices->gpu, indices->gpu, GL_TRIANGLES, count * 3, instances);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pending render targets and their application.

int CVI_SetPendingRenderTargets(const cv_render_target_t* targets, const cv_render_target_t* replaced)
{
    cv_render_state_t& s = g_cvRenderState;
    // Null targets leave the set empty, which means the screen.
    cv_render_target_t n = {};
    if (targets != nullptr)
    {
        n = *targets;
    }
    bool ready = true;
    bool colorsAgree = true;
    for (int slot = 0; slot < 4; ++slot)
    {
        if (n.color[slot] == s.pendingTargets.color[slot] && n.face[slot] == s.pendingTargets.face[slot])
        {
            continue;
        }
        colorsAgree = false;
        cv_bitmap_t* target = n.color[slot];
        if (target == nullptr)
        {
            continue;
        }
        // A colour target without a texture cannot be attached, and the whole set is then replaced
        // by the empty one below.
        if (target->texture == nullptr)
        {
            ready = false;
            continue;
        }
        // GL gives undefined results when a texture is sampled while it is drawn to, so units
        // holding the new target are emptied.
        for (cv_texture_unit_t& unit : s.units)
        {
            if (unit.texture == target->texture)
            {
                unit.texture = nullptr;
                unit.bitmap = nullptr;
                s.texturesClean = 0;
                s.applied = 0;
            }
        }
    }
    if (colorsAgree)
    {
        // The same colours and depth change nothing, and 0 tells the caller so; other paths return
        // 1.
        if (n.depth == s.pendingTargets.depth)
        {
            return 0;
        }
    }
    if (n.depth != nullptr && n.depth != s.pendingTargets.depth && n.depth->texture == nullptr)
    {
        ready = false;
    }
    bool unclean = true;
    // With A applied, asking for B and then for A again before any application finds A in
    // previousTargets, so the binding is not repeated.
    if (!s.targetsAppliedSinceChange && SameSet(n, s.previousTargets))
    {
        s.targetsClean = 1;
        unclean = false;
    }
    else
    {
        s.targetsClean = 0;
        s.previousTargets = s.pendingTargets;
    }
    if (ready)
    {
        s.pendingTargets = n;
    }
    else
    {
        memset(&s.pendingTargets, 0, sizeof(s.pendingTargets));
    }
    s.targetsAppliedSinceChange = 0;
    // The new targets may have another size, so the kept default projection is out of date.
    s.defaultProjectionValid = 0;
    if (unclean)
    {
        s.applied = 0;
    }
    // The overlay zoom applies to the screen only.
    bool fromScreen = replaced == nullptr || replaced->color[0] == nullptr;
    bool toScreen = n.color[0] == nullptr;
    // Leaving the screen saves the zoom and sets it to 1 without offsets. Going from one texture
    // target to another takes neither branch, so the saved value survives until the screen
    // returns.
    if (fromScreen && !toScreen)
    {
        s.zoomSaved = g_cvDisplay.overlay_zoom;
        g_cvDisplay.overlay_zoom = 1.0f;
        g_cvDisplay.zoom_offset_x = 0;
        g_cvDisplay.zoom_offset_y = 0;
    }
    else if (!fromScreen && toScreen)
    {
        float factor = g_cvDisplay.zoom_target_disabled ? 1.0f : s.zoomSaved;
        g_cvDisplay.overlay_zoom = factor;
        int width = 0;
        int height = 0;
        ScreenSize(&width, &height);
        bool exchanged = g_cvDisplay.screen.native_orientation != 0 &&
                         (g_cvDisplay.screen.native_orientation <= 2) != (CVI_GetReferenceOrientation() <= 2);
        float x = (float)(exchanged ? height : width);
        float y = (float)(exchanged ? width : height);
        // Centres the zoomed picture: a width of 640 and a factor of 0.5 leave (640 - 320) / 2 =
        // 160 on each side.
        g_cvDisplay.zoom_offset_x = (int)((x - x * factor) / 2.0f);
        g_cvDisplay.zoom_offset_y = (int)((y - y * factor) / 2.0f);
    }
    return 1;
}

// Brings GL and the cache up to the pending state, group by group. The shader's own textures and
// sampler modes are merged into the units first, since that can clear the flags the later groups
// test.
void CVI_ApplyPendingRenderState()
{
    RendererImplementation* r = R();
    if (r == nullptr)
    {
        return;
    }
    cv_render_state_t& s = g_cvRenderState;
    cv_gl_state_cache_t& c = r->cache;
    if (!s.targetsClean)
    {
        ApplyPendingTargets(s);
    }
    // Has to come before the scissor step, which takes the target size from appliedTargets.
    s.appliedTargets = s.pendingTargets;
    if (!s.scissorClean)
    {
        ApplyScissor();
    }
    cv_shader_t* shader = s.shader;
    if (shader != nullptr && (!s.shaderClean || !s.texturesClean || !s.addressClean || !s.filtersClean))
    {
        for (int i = 0; i < shader->texture_count && i < kCVTextureUnits; ++i)
        {
            const cv_shader_texture_t& t = shader->textures[i];
            // The texture is compared too, because a bitmap can get a new texture while its own
            // address stays the same.
            if (t.bitmap != nullptr &&
                (s.units[i].bitmap != t.bitmap || s.units[i].texture != t.bitmap->texture))
            {
                s.units[i].bitmap = t.bitmap;
                s.units[i].texture = t.bitmap->texture;
                s.texturesClean = 0;
            }
            const int32_t modes[3] = {t.addressU, t.addressV, t.addressW};
            for (int k = 0; k < 3; ++k)
            {
                // A mode of 0 means the shader does not ask for one, so the unit's setting stands.
                if (modes[k] != 0 && s.address[i][k] != modes[k])
                {
                    s.address[i][k] = modes[k];
                    s.addressClean = 0;
                }
            }
            // A filter of 3 turns on anisotropy in the sampler step below. For the shader's mip
            // filter it is lowered to 2, so this setting alone does not do that.
            const int32_t filters[3] = {t.filterMag, t.filterMin, t.filterMip == 3 ? 2 : t.filterMip};
            for (int k = 0; k < 3; ++k)
            {
                if (filters[k] != 0 && s.filter[i][k] != filters[k])
                {
                    s.filter[i][k] = filters[k];
                    s.filtersClean = 0;
                }
            }
        }
    }
    if (!s.shaderClean)
    {
        CVI_UseProgram(shader != nullptr && shader->program != nullptr ? shader->program->name : 0);
        s.appliedShader = shader;
        s.shaderClean = 1;
    }
    if (!s.texturesClean)
    {
        for (int unit = 0; unit < kCVTextureUnits; ++unit)
        {
            GL::Texture* texture = s.units[unit].texture;
            // The default program with no texture on unit 0 samples white, so untextured shapes
            // show their plain colour. The unit's own record stays empty.
            if (unit == 0 && texture == nullptr && shader != nullptr && shader == s.defaultProgram &&
                s.whiteTexture != nullptr)
            {
                texture = s.whiteTexture->texture;
            }
            if (texture == nullptr)
            {
                continue;
            }
            CVI_BindTexture(unit, texture);
            if (texture->hasMipmaps && !texture->mipmapsReady)
            {
                // glGenerateMipmap works on the texture of the active unit, so that unit is made
                // active first.
                CVI_SetActiveTextureUnit(unit);
                g_cvGL.GenerateMipmap(texture->type == 3 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
                texture->mipmapsReady = 1;
            }
        }
        s.texturesClean = 1;
    }
    if (!s.addressClean)
    {
        for (int unit = 0; unit < kCVTextureUnits; ++unit)
        {
            // Only the cache changes here; Submit calls ApplySamplerStates before it draws.
            c.samplers[unit].wrapS = WrapOf(s.address[unit][0]);
            c.samplers[unit].wrapT = WrapOf(s.address[unit][1]);
            c.samplers[unit].wrapR = WrapOf(s.address[unit][2]);
        }
        s.addressClean = 1;
    }
    if (!s.filtersClean)
    {
        for (int unit = 0; unit < kCVTextureUnits; ++unit)
        {
            const int32_t* f = s.filter[unit];
            // Filter 1 is nearest, 2 and 3 are linear, and others give 0. Both mip variants blend
            // between two levels.
            auto plain = [](int v) { return v == 1 ? GL_NEAREST : v == 2 || v == 3 ? GL_LINEAR : 0; };
            auto mip = [](int v) {
                return v == 1 ? GL_NEAREST_MIPMAP_LINEAR : v == 2 || v == 3 ? GL_LINEAR_MIPMAP_LINEAR : 0;
            };
            c.samplers[unit].magFilter = plain(f[0]);
            c.samplers[unit].minFilter = plain(f[1]);
            c.samplers[unit].mipFilter = mip(f[2]);
            bool anisotropic = f[0] == 3 || f[1] == 3 || f[2] == 3;
            // 1 means anisotropy is supported but not asked for, while 0 marks a device without
            // it.
            c.samplers[unit].anisotropy = r->HasCapability(CV_RENDERER_ANISOTROPIC_FILTERING)
                                              ? (anisotropic ? r->maxAnisotropy : 1)
                                              : 0;
        }
        s.filtersClean = 1;
    }
    if (!s.blendClean)
    {
        ApplyBlend();
    }
    // Needs no group flag, as it tests one clean flag per state.
    ApplyRenderStates();
    s.applied = 1;
    s.appliedShader = shader;
}
