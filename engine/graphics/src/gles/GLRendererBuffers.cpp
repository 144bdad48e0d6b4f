// Vertex layouts, vertex and index buffers, and shader programs linked by the translator's naming rules.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/GLEntryPoints.h"
#include "cv/RendererImplementation.h"
#include "cv/Shader.h"

namespace
{
// Turns vertex format masks into attribute layouts, manages vertex and index buffers, and builds
// shader programs whose inputs use the same attribute locations as those layouts. One component
// table drives both sides, so a buffer and a program agree without querying each other. Buffers
// are filled through map and unmap, either directly in GL memory or through a CPU shadow copy when
// mapping is unavailable. Binding goes through the renderer's cache, which must be kept in step
// wherever GL is called directly or an object is deleted. Linking also records uniform locations,
// which the constant upload later uses by index.
struct ComponentLayout
{
    uint32_t bit;
    // Used both for the attribute pointers and for glBindAttribLocation before linking, so a
    // change here moves both sides together.
    int32_t location;
    uint32_t type;
    int32_t count;
    // With 1, a byte of 255 reaches the shader as 1.0, as for colors. Bone indices use 0, so a
    // byte of 7 arrives as 7.0.
    uint8_t normalized;
    // Must equal count times the size of type, since the next component's offset is built from it:
    // three floats take 12 bytes.
    int32_t bytes;
};

// In layout order, which is not the bit order: the second texture coordinate precedes the normal.
const ComponentLayout kComponents[] = {
    {CV_VERTEX_POSITION, 0, GL_FLOAT, 3, 0, 12},
    {CV_VERTEX_COLOR, 1, GL_UNSIGNED_BYTE, 4, 1, 4},
    {CV_VERTEX_TEXTURE_COORDINATE_0, 2, GL_FLOAT, 2, 0, 8},
    {CV_VERTEX_TEXTURE_COORDINATE_1, 3, GL_FLOAT, 2, 0, 8},
    {CV_VERTEX_NORMAL, 4, GL_FLOAT, 3, 0, 12},
    {CV_VERTEX_TANGENT, 5, GL_FLOAT, 3, 0, 12},
    {CV_VERTEX_BITANGENT, 6, GL_FLOAT, 3, 0, 12},
    {CV_VERTEX_4_BONE_INDICES, 7, GL_UNSIGNED_BYTE, 4, 0, 4},
    {CV_VERTEX_4_BONE_WEIGHTS, 8, GL_FLOAT, 4, 0, 16},
};

// Only bit 4 is tested: usage 6 gives static, usage 3 gives dynamic.
GLenum UsageOf(int usage)
{
    return (usage & 4) != 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
}

// The vertex buffer must already be bound to GL_ARRAY_BUFFER, because GL captures that binding
// with each pointer.
void SetAttributePointers(const Array<GL::VertexAttribute>& attributes, int stride)
{
    for (const GL::VertexAttribute& a : attributes)
    {
        // With a buffer bound, GL reads the pointer argument as a byte offset into it, hence the
        // cast from an integer.
        g_cvGL.VertexAttribPointer((GLuint)a.location, a.count, a.type, a.normalized, stride,
                                   reinterpret_cast<const void*>((uintptr_t)a.offset));
        g_cvGL.EnableVertexAttribArray((GLuint)a.location);
    }
}

// Hands the caller a heap string to release with free(), whichever branch produced it. It can be
// null if strdup runs out of memory, so callers check before printing.
void ReadInfoLog(uint32_t object, bool program, char** out)
{
    GLint length = 0;
    (program ? g_cvGL.GetProgramiv : g_cvGL.GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
    {
        *out = strdup("no log available.");
        return;
    }
    // The extra zeroed byte keeps the log terminated whatever GL writes within length.
    char* log = static_cast<char*>(calloc((size_t)length + 1, 1));
    if (log == nullptr)
    {
        *out = strdup("no log available.");
        return;
    }
    GLsizei written = 0;
    if (program)
    {
        g_cvGL.GetProgramInfoLog(object, length, &written, log);
    }
    else
    {
        g_cvGL.GetShaderInfoLog(object, length, &written, log);
    }
    *out = log;
}

// Adds one location per list entry, including -1 for names the linked program does not use, so
// that index i in the array always matches entry i in the list. UploadList relies on this.
void LookUpConstantLocations(uint32_t program, const ShaderConstantList& list, Array<int32_t>* locations)
{
    locations->Empty();
    for (int i = 0; i < list.entryCount; ++i)
    {
        char name[300];
        // The prefix takes 7 of the 299 usable characters, so names longer than 292 are cut.
        snprintf(name, sizeof(name), "_const_%s",
                 list.entries[i].name != nullptr ? list.entries[i].name : "");
        locations->Add(g_cvGL.GetUniformLocation(program, name));
    }
}

// Runs once after linking, since sampler units are stored in the program object and persist across
// later binds.
void BindProgramSamplers(cv_shader_t* shader)
{
    GL::Program* program = shader->program;
    // glUniform1i writes to the current program, so this one is made current for the duration and
    // the former one is restored at the end.
    uint32_t previous = CVI_GetRenderer()->cache.program;
    CVI_UseProgram(program->name);
    LookUpConstantLocations(program->name, shader->vertex_constants, &program->vertexLocations);
    LookUpConstantLocations(program->name, shader->pixel_constants, &program->pixelLocations);
    for (int i = 0; i < shader->texture_count && i < kCVMaxShaderBitmapInputs; ++i)
    {
        const char* textureName = shader->textures[i].name;
        if (textureName == nullptr || textureName[0] == '\0')
        {
            // Skipping does not shift the others: the unit comes from the array index, not from a
            // running count.
            continue;
        }
        char name[300];
        snprintf(name, sizeof(name), "_tex_%s", textureName);
        GLint location = g_cvGL.GetUniformLocation(program->name, name);
        if (location >= 0)
        {
            // Texture i samples from unit i, so the third entry reads unit 2. Code that binds
            // textures has to follow the same numbering.
            g_cvGL.Uniform1i(location, i);
        }
    }
    CVI_UseProgram(previous);
}

// Writes to whichever program is current, so the program the locations came from must be in use
// before the call.
void UploadList(const ShaderConstantList& list, const Array<int32_t>& locations)
{
    for (int i = 0; i < list.entryCount && i < locations.Count(); ++i)
    {
        ShaderConstantEntry& entry = list.entries[i];
        // A constant the program does not use has location -1 and is passed over with its changed
        // mark intact.
        if (locations[i] < 0 || !entry.changed)
        {
            continue;
        }
        const float* values = reinterpret_cast<const float*>(entry.value);
        // A count of zero stands for a single value that is not an array.
        int elements = entry.elementCount > 0 ? entry.elementCount : 1;
        switch (entry.valueKind)
        {
        case 2:
            // GL_FALSE means no transpose, so the values must already be in column order; OpenGL
            // ES 2 accepts nothing else here.
            g_cvGL.UniformMatrix4fv(locations[i], elements, GL_FALSE, values);
            break;
        case 3:
            g_cvGL.Uniform4iv(locations[i], elements, reinterpret_cast<const GLint*>(entry.value));
            break;
        default:
            // Scalars and short vectors travel as whole float4 registers, as the translator packs them.
            if (entry.byteSize >= 16)
            {
                // A byteSize of 48 uploads three vec4 registers. The count comes from the byte
                // size here, not from elements.
                g_cvGL.Uniform4fv(locations[i], entry.byteSize / 16, values);
            }
            break;
        }
        // The entries are reached through a pointer, so this mark is cleared in the shader's own
        // data and the next call skips the value until it changes again.
        entry.changed = 0;
    }
}
} // namespace

namespace GLRenderer
{
// Matches one component bit exactly. A mask with several bits set, or an unknown one, gives -1.
int AttributeLocation(uint32_t component)
{
    for (const ComponentLayout& c : kComponents)
    {
        if (c.bit == component)
        {
            return c.location;
        }
    }
    return -1;
}

// Packs the components present in format without padding, in table order, and returns the stride
// in bytes. Position, color and the first texture coordinate get offsets 0, 12 and 16 and a stride
// of 24. Passing null for attributes computes the size alone; an empty format returns 0.
int BuildVertexLayout(uint32_t format, Array<GL::VertexAttribute>* attributes)
{
    RendererImplementation* r = CVI_GetRenderer();
    // Works without a renderer too, in which case colors are laid out as plain four-component
    // values.
    bool bgra = r != nullptr && r->HasCapability(CV_RENDERER_BGRA_VERTEX_FORMAT);
    if (attributes != nullptr)
    {
        attributes->Empty();
    }
    int offset = 0;
    for (const ComponentLayout& c : kComponents)
    {
        if ((format & c.bit) == 0)
        {
            continue;
        }
        if (attributes != nullptr)
        {
            GL::VertexAttribute a;
            a.location = c.location;
            a.offset = offset;
            a.type = c.type;
            // GL takes GL_BGRA_EXT in place of the component count to swap red and blue on fetch.
            // That requires normalized unsigned bytes, which the color row provides, and the size
            // in memory stays 4 bytes.
            a.count = c.bit == CV_VERTEX_COLOR && bgra ? GL_BGRA_EXT : c.count;
            a.normalized = c.normalized;
            attributes->Add(a);
        }
        offset += c.bytes;
    }
    return offset;
}

int GetVertexSize(uint32_t format)
{
    return BuildVertexLayout(format, nullptr);
}

// Returns null without a renderer or for a negative size. The caller owns the result and releases
// it with DestroyVertexBuffer.
GL::VertexBuffer* CreateVertexBuffer(uint32_t format, int size, int usage)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || size < 0)
    {
        return nullptr;
    }
    GL::VertexBuffer* buffer = new GL::VertexBuffer();
    buffer->format = format;
    buffer->size = size;
    Array<GL::VertexAttribute> attributes;
    buffer->stride = BuildVertexLayout(format, &attributes);
    bool vao = r->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS);
    if (vao)
    {
        g_cvGL.GenVertexArrays(1, &buffer->vertexArray);
    }
    else
    {
        // Without vertex array objects nothing in GL remembers the layout per buffer, so it is
        // kept here and applied again on each bind.
        buffer->attributes = attributes;
    }
    g_cvGL.GenBuffers(1, &buffer->name);
    CVI_BindArrayBuffer(buffer->name);
    // Null data reserves the storage only; the contents come later through map and unmap.
    g_cvGL.BufferData(GL_ARRAY_BUFFER, size, nullptr, UsageOf(usage));
    if (!r->HasCapability(CV_RENDERER_BUFFER_MAPPING))
    {
        // At least one byte is allocated, so that an empty buffer still gets a shadow. Map and
        // unmap choose their path by whether this pointer is null.
        buffer->shadow = static_cast<uint8_t*>(calloc((size_t)size > 0 ? (size_t)size : 1, 1));
    }
    if (vao)
    {
        CVI_BindVertexArray(buffer->vertexArray);
        // The object records the array buffer bound while the pointers are set.
        g_cvGL.BindBuffer(GL_ARRAY_BUFFER, buffer->name);
        // The direct glBindBuffer call above bypasses the cache, so the cached name is set by
        // hand.
        r->cache.arrayBuffer = buffer->name;
        SetAttributePointers(attributes, buffer->stride);
    }
    return buffer;
}

// Indices are 16 bits wide, so a count of 300 reserves 600 bytes. Null is returned without a
// renderer or for a negative count.
GL::IndexBuffer* CreateIndexBuffer(int count, int usage)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || count < 0)
    {
        return nullptr;
    }
    GL::IndexBuffer* buffer = new GL::IndexBuffer();
    buffer->size = count * 2;
    // Keeps the element binding out of another buffer's vertex array object.
    CVI_BindVertexArray(r->vertexArray);
    g_cvGL.GenBuffers(1, &buffer->name);
    CVI_BindElementBuffer(buffer->name);
    g_cvGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, buffer->size, nullptr, UsageOf(usage));
    if (!r->HasCapability(CV_RENDERER_BUFFER_MAPPING))
    {
        // Same one-byte minimum as for vertex buffers, for the same reason.
        buffer->shadow =
            static_cast<uint8_t*>(calloc((size_t)buffer->size > 0 ? (size_t)buffer->size : 1, 1));
    }
    return buffer;
}

// Accepts null. The CPU side is freed even when the renderer or the GL entry points are already
// gone, so buffers may outlive the context.
void DestroyVertexBuffer(GL::VertexBuffer* buffer)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (buffer == nullptr)
    {
        return;
    }
    if (r != nullptr && g_cvGL.DeleteBuffers != nullptr)
    {
        if (r->cache.arrayBuffer == buffer->name)
        {
            // GL resets the binding to 0 when a bound buffer is deleted, and the cache has to
            // follow.
            r->cache.arrayBuffer = 0;
        }
        if (buffer->vertexArray != 0)
        {
            if (r->cache.vertexArray == buffer->vertexArray)
            {
                // Moves off the object before deleting it, so that the cache never keeps a name GL
                // may hand out again.
                CVI_BindVertexArray(r->vertexArray);
            }
            g_cvGL.DeleteVertexArrays(1, &buffer->vertexArray);
        }
        g_cvGL.DeleteBuffers(1, &buffer->name);
    }
    free(buffer->shadow);
    delete buffer;
}

void DestroyIndexBuffer(GL::IndexBuffer* buffer)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (buffer == nullptr)
    {
        return;
    }
    if (r != nullptr && g_cvGL.DeleteBuffers != nullptr)
    {
        if (r->cache.elementBuffer == buffer->name)
        {
            // Removes the deleted name from the cache, since a new buffer may receive the same
            // name.
            r->cache.elementBuffer = 0xFFFFFFFFu;
        }
        g_cvGL.DeleteBuffers(1, &buffer->name);
    }
    free(buffer->shadow);
    delete buffer;
}

// Returns memory to write the whole buffer into, or null if mapping fails. The pointer is valid
// until UnmapVertexBuffer, which makes the data visible to GL.
uint8_t* MapVertexBuffer(GL::VertexBuffer* buffer)
{
    RendererImplementation* r = CVI_GetRenderer();
    // If there is neither a shadow nor mapping support, this returns null and does not call
    // MapBufferRange.
    if (buffer->shadow != nullptr || !r->HasCapability(CV_RENDERER_BUFFER_MAPPING))
    {
        buffer->mapped = buffer->shadow;
        return buffer->mapped;
    }
    CVI_BindArrayBuffer(buffer->name);
    // The invalidate flag lets GL discard the old contents, so callers must write everything they
    // need. Only the shadow path still holds the earlier data.
    buffer->mapped = static_cast<uint8_t*>(g_cvGL.MapBufferRange(
        GL_ARRAY_BUFFER, 0, buffer->size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    return buffer->mapped;
}

uint8_t* MapIndexBuffer(GL::IndexBuffer* buffer)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (buffer->shadow != nullptr || !r->HasCapability(CV_RENDERER_BUFFER_MAPPING))
    {
        buffer->mapped = buffer->shadow;
        return buffer->mapped;
    }
    // The element binding belongs to the bound vertex array object. Switching to the renderer's
    // own object first keeps this bind from replacing the index buffer of some vertex buffer.
    CVI_BindVertexArray(r->vertexArray);
    CVI_BindElementBuffer(buffer->name);
    buffer->mapped = static_cast<uint8_t*>(g_cvGL.MapBufferRange(
        GL_ELEMENT_ARRAY_BUFFER, 0, buffer->size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT));
    return buffer->mapped;
}

bool UnmapVertexBuffer(GL::VertexBuffer* buffer)
{
    // Unmapping acts on the current binding, not on a named buffer, and other buffers may have
    // been bound since the map call.
    CVI_BindArrayBuffer(buffer->name);
    buffer->mapped = nullptr;
    if (buffer->shadow != nullptr)
    {
        // Uploads the full size, however little the caller changed. The shadow is kept for the
        // next map.
        g_cvGL.BufferSubData(GL_ARRAY_BUFFER, 0, buffer->size, buffer->shadow);
        return true;
    }
    // GL_FALSE means the contents were lost while mapped, so after a false return the buffer has
    // to be filled again.
    if (g_cvGL.UnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE)
    {
        CV_Core_Log(CV_LOG_WARNING, "OpenGL renderer failed to unmap buffer memory.");
        return false;
    }
    return true;
}

bool UnmapIndexBuffer(GL::IndexBuffer* buffer)
{
    RendererImplementation* r = CVI_GetRenderer();
    // The same vertex array object as in MapIndexBuffer, so the bind below does not touch a vertex
    // buffer's recorded element buffer.
    CVI_BindVertexArray(r->vertexArray);
    CVI_BindElementBuffer(buffer->name);
    buffer->mapped = nullptr;
    if (buffer->shadow != nullptr)
    {
        g_cvGL.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, buffer->size, buffer->shadow);
        return true;
    }
    if (g_cvGL.UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_FALSE)
    {
        CV_Core_Log(CV_LOG_WARNING, "OpenGL renderer failed to unmap buffer memory.");
        return false;
    }
    return true;
}

// Prepares both buffers for an indexed draw. If either is null, the earlier bindings stay in
// place.
void BindVertexAndIndexBuffers(GL::VertexBuffer* vertices, GL::IndexBuffer* indices)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (vertices == nullptr || indices == nullptr)
    {
        return;
    }
    if (r->HasCapability(CV_RENDERER_VERTEX_ARRAY_OBJECTS))
    {
        CVI_BindVertexArray(vertices->vertexArray);
        // Each vertex array object stores its own element binding, so the vertex buffer remembers
        // which index buffer it was last paired with. Drawing the same pair again skips the GL
        // call.
        if (vertices->boundElementBuffer != indices->name)
        {
            g_cvGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
            vertices->boundElementBuffer = indices->name;
        }
        // Set even when the bind was skipped, because switching the vertex array object has
        // already changed the effective element binding.
        r->cache.elementBuffer = indices->name;
        return;
    }
    // The array buffer has to come first, as the pointers set next refer to it.
    CVI_BindArrayBuffer(vertices->name);
    SetAttributePointers(vertices->attributes, vertices->stride);
    CVI_BindElementBuffer(indices->name);
}

// On success the caller owns the shader object. On failure the name is 0 and there is nothing to
// delete.
bool CompileShader(uint32_t stage, const char* source, uint32_t* shaderName)
{
    RendererImplementation* r = CVI_GetRenderer();
    const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    *shaderName = g_cvGL.CreateShader(stage);
    if (*shaderName == 0)
    {
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer failed to create a %s shader.", stageName);
        return false;
    }
    const char* uniformBuffers =
        r->HasCapability(CV_RENDERER_UNIFORM_BUFFERS) ? "#define _GLSL_UNIFORM_BUFFER\n\n" : "";
    // The 2 counts the newlines after the version line. A 15-character version line, no define and
    // 100 characters of source give 117, and the allocation adds one for the terminator.
    size_t length =
        strlen(r->versionLine) + 2 + strlen(uniformBuffers) + strlen(source != nullptr ? source : "");
    char* text = static_cast<char*>(malloc(length + 1));
    if (text == nullptr)
    {
        g_cvGL.DeleteShader(*shaderName);
        *shaderName = 0;
        return false;
    }
    // GLSL wants the version directive ahead of everything else, so the define can only go after
    // it.
    snprintf(text, length + 1, "%s\n\n%s%s", r->versionLine, uniformBuffers, source != nullptr ? source : "");
    const GLchar* sources[1] = {text};
    g_cvGL.ShaderSource(*shaderName, 1, sources, nullptr);
    // glShaderSource copies the text, so it can be released before compiling.
    free(text);
    g_cvGL.CompileShader(*shaderName);
    GLint status = 0;
    g_cvGL.GetShaderiv(*shaderName, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE)
    {
        char* log = nullptr;
        ReadInfoLog(*shaderName, false, &log);
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer failed to compile the %s shader:\n%s", stageName,
                    log != nullptr ? log : "");
        free(log);
        g_cvGL.DeleteShader(*shaderName);
        *shaderName = 0;
        return false;
    }
    return true;
}

// Builds a complete new program before touching the shader's current one, so a failed compile or
// link returns false and leaves the earlier program usable.
bool LinkProgram(cv_shader_t* shader, const ShaderDescription* description, const char* vertexSource,
                 const char* fragmentSource)
{
    RendererImplementation* r = CVI_GetRenderer();
    if (r == nullptr || shader == nullptr || description == nullptr)
    {
        return false;
    }
    uint32_t vertex = 0;
    uint32_t fragment = 0;
    if (!CompileShader(GL_VERTEX_SHADER, vertexSource, &vertex))
    {
        return false;
    }
    if (!CompileShader(GL_FRAGMENT_SHADER, fragmentSource, &fragment))
    {
        g_cvGL.DeleteShader(vertex);
        return false;
    }
    GLuint program = g_cvGL.CreateProgram();
    if (program == 0)
    {
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer failed to create a program.");
        g_cvGL.DeleteShader(vertex);
        g_cvGL.DeleteShader(fragment);
        return false;
    }
    g_cvGL.AttachShader(program, vertex);
    g_cvGL.AttachShader(program, fragment);
    // Attribute bindings take effect at link time only, so they must be set before LinkProgram is
    // called.
    for (const ShaderVertexInput& input : description->vertexInputs)
    {
        int location = AttributeLocation((uint32_t)input.semantic);
        if (location < 0)
        {
            continue; // GL takes no location -1
        }
        char name[300];
        snprintf(name, sizeof(name), "_in_%s", input.name.CStr());
        g_cvGL.BindAttribLocation(program, (GLuint)location, name);
    }
    // Pixel outputs declare their own locations in the translated code: nothing to bind here.
    g_cvGL.LinkProgram(program);
    GLint linked = 0;
    g_cvGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        char* log = nullptr;
        ReadInfoLog(program, true, &log);
        CV_Core_Log(CV_LOG_ERROR, "OpenGL renderer failed to link a program:\n%s", log != nullptr ? log : "");
        free(log);
    }
    // Detaches in batches of up to 10 until none remain. A shader that is still attached would
    // only be marked by DeleteShader and live on with the program.
    for (;;)
    {
        GLuint attached[10];
        GLsizei count = 0;
        g_cvGL.GetAttachedShaders(program, 10, &count, attached);
        if (count <= 0)
        {
            break;
        }
        for (GLsizei i = 0; i < count; ++i)
        {
            g_cvGL.DetachShader(program, attached[i]);
        }
    }
    g_cvGL.DeleteShader(vertex);
    g_cvGL.DeleteShader(fragment);
    // Checked after the cleanup, so both outcomes release the two shader objects.
    if (linked == GL_FALSE)
    {
        g_cvGL.DeleteProgram(program);
        return false;
    }
    // From here on the link has succeeded and the old program can go. This also clears it from the
    // cache, so the sampler setup below does not restore a deleted name.
    DeleteProgram(shader);
    GL::Program* record = new GL::Program();
    record->name = program;
    // Searches for the exact declaration text, so a change in how the translator spells or spaces
    // it would leave the location unset.
    if (vertexSource != nullptr &&
        strstr(vertexSource, "uniform vec4 _const_viewport_dimensions;") != nullptr)
    {
        record->viewportLocation = g_cvGL.GetUniformLocation(program, "_const_viewport_dimensions");
    }
    shader->program = record;
    // Reads shader->program, so the record must be stored first.
    BindProgramSamplers(shader);
    return true;
}

// Safe to call repeatedly, as the pointer is cleared. The record is freed even if GL is already
// gone.
void DeleteProgram(cv_shader_t* shader)
{
    if (shader == nullptr || shader->program == nullptr)
    {
        return;
    }
    RendererImplementation* r = CVI_GetRenderer();
    if (r != nullptr && g_cvGL.DeleteProgram != nullptr)
    {
        if (r->cache.program == shader->program->name)
        {
            // GL puts off deleting a program that is in use, so it is released first.
            CVI_UseProgram(0);
        }
        g_cvGL.DeleteProgram(shader->program->name);
    }
    delete shader->program;
    shader->program = nullptr;
}

// Sends changed constants for both stages. The shader's program must already be current, and the
// clean flag is only read here, not set.
void UploadDirtyConstants(cv_shader_t* shader)
{
    if (shader == nullptr || shader->program == nullptr ||
        (shader->flags & CV_SHADER_FLAG_CONSTANTS_CLEAN) != 0)
    {
        return;
    }
    UploadList(shader->vertex_constants, shader->program->vertexLocations);
    UploadList(shader->pixel_constants, shader->program->pixelLocations);
}
} // namespace GLRenderer
