// The shader table: lookups by name, loading through pre-translated code or the translation context,
// program builds (queued from other threads), constants, textures, tags and user values.
#include "cv/ShaderTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "cv/Array.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/HighLevelRenderer.h"
#include "cv/String.h"
#include "cv/Threading.h"
#include "shadertool/TranslationContext.h"

namespace
{
// Holds shader records in a fixed table and takes each from a name to a linked GL program.
// CV_Graphics_GetShader claims a record, then CVI_LoadShader reads its XML, takes stage code from
// files or the translation context, fills the record's lists and builds it. Programs are linked at
// once on the main thread when the renderer is ready; otherwise a request is queued for
// CVI_ProcessQueuedShaderLoads. Separate locks cover the table, the queue and the shared context.
// Constant setters write into the record and flag it, and CV_SHADER_FLAG_READY tells whether its
// program can be used.
cv_shader_t s_table[kCVShaderTableSize];
// One past the highest slot in use. Slots are given up only by a full table reset, so the used
// ones stay contiguous from 0.
int s_highWater = 0;
ShaderTool::TranslationContext* s_context = nullptr;
// Shaders with a queued build. This list and s_pending change together under
// CV_LOCK_RESOURCE_QUEUE, and a shader leaves it only when its link has been tried or the table is
// reset.
Array<cv_shader_t*> s_waiting;
Array<ShaderProgramRequest*> s_pending;

// Holds an engine mutex for the life of a scope, so early returns release it too.
struct EngineLock
{
    explicit EngineLock(int index) : index(index) { CVI_LockEngineMutex(index); }
    ~EngineLock() { CVI_UnlockEngineMutex(index); }
    int index;
};

// Created on first use without a lock of its own, so it must be called with the "ShaderTranslator"
// mutex held, as CVI_LoadShader does.
ShaderTool::TranslationContext* Context()
{
    if (s_context == nullptr)
    {
        // Lives until program exit: loads from several threads share it under "ShaderTranslator".
        s_context = new ShaderTool::TranslationContext();
        s_context->Initialize(SHADER_TARGET_ESSL20 | SHADER_TARGET_ESSL30, nullptr, false);
    }
    return s_context;
}

// The copy comes from malloc and must be released with free, as FreeLists does. Null stays null.
char* CopyText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != nullptr)
    {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

uint32_t Target()
{
    RendererImplementation* r = CVI_GetRenderer();
    return r != nullptr ? r->shaderTarget : (uint32_t)SHADER_TARGET_ESSL20;
}

bool BinaryTarget(uint32_t target)
{
    // Compares the whole value, so a mask with several bits, such as 96, is not binary. The answer
    // decides the "bin/" folder and whether a terminator is added.
    return target == 32 || target == 64 || target == 128 || target == 256;
}

// Releases what FillLists allocated and leaves the record empty, so a second call does nothing
// more. Name, handle, flags, time stamp and program are not touched.
void FreeLists(cv_shader_t* shader)
{
    FreeShaderConstantList(shader->pixel_constants);
    FreeShaderConstantList(shader->shared_constants);
    FreeShaderConstantList(shader->vertex_constants);
    for (cv_shader_texture_t& texture : shader->textures)
    {
        free(texture.name);
        texture = cv_shader_texture_t();
    }
    shader->texture_count = 0;
    free(shader->tags);
    shader->tags = nullptr;
    shader->vertex_input_count = 0;
    shader->vertex_input_mask = 0;
    memset(shader->vertex_inputs, 0, sizeof(shader->vertex_inputs));
}

// Expects empty lists: tags and texture names are overwritten without being freed, so a record
// that was filled before must go through FreeLists first.
void FillLists(cv_shader_t* shader, const ShaderDescription& description)
{
    if (!description.tags.IsEmpty())
    {
        shader->tags = CopyText(description.tags.CStr());
    }
    int32_t offset = 0;
    int count = 0;
    for (const ShaderVertexInput& input : description.vertexInputs)
    {
        // Inputs beyond the ninth are dropped.
        if (count >= 9)
        {
            break;
        }
        cv_shader_vertex_input_t& record = shader->vertex_inputs[count++];
        int size = 0;
        int components = 0;
        int type = 1;
        // Sizes are in bytes and offsets are packed in declaration order. Position, texture
        // coordinate 0 and colour, for example, get offsets 0, 12 and 20. Colour and bone indices
        // put four components in four bytes, hence the other element type.
        switch (input.semantic)
        {
        case VERTEX_INPUT_POSITION:
        case VERTEX_INPUT_NORMAL:
        case VERTEX_INPUT_TANGENT:
        case VERTEX_INPUT_BITANGENT:
            size = 12;
            components = 3;
            break;
        case VERTEX_INPUT_TEXTURE_COORDINATE_0:
        case VERTEX_INPUT_TEXTURE_COORDINATE_1:
            size = 8;
            components = 2;
            break;
        case VERTEX_INPUT_4_BONE_WEIGHTS:
            size = 16;
            components = 4;
            break;
        case VERTEX_INPUT_COLOR:
        case VERTEX_INPUT_4_BONE_INDICES:
            size = 4;
            components = 4;
            type = 2;
            break;
        // An unknown semantic still takes a record, with no components, and does not move the
        // offset.
        default:
            break;
        }
        record.offset = offset;
        record.elementType = type;
        record.semantic = input.semantic;
        record.components = (int16_t)components;
        offset += size;
        shader->vertex_input_mask |= input.semantic;
    }
    shader->vertex_input_count = (int16_t)count;
    BuildShaderConstantList(shader->pixel_constants, description.pixelConstants);
    BuildShaderConstantList(shader->shared_constants, description.constants);
    BuildShaderConstantList(shader->vertex_constants, description.vertexConstants);
    shader->flags |= CV_SHADER_FLAG_CONSTANTS_CLEAN;
    int textures = 0;
    for (const ShaderPixelTexture& texture : description.pixelTextures)
    {
        // Textures beyond the array are dropped, and texture_count matches what was stored.
        if (textures >= kCVMaxShaderBitmapInputs)
        {
            break;
        }
        cv_shader_texture_t& record = shader->textures[textures++];
        record.name = CopyText(texture.name.CStr() != nullptr ? texture.name.CStr() : "");
        record.bitmap = texture.source;
        record.addressU = texture.addressU;
        record.addressV = texture.addressV;
        record.addressW = texture.addressW;
        record.filterMag = texture.filterMag;
        record.filterMin = texture.filterMin;
        record.filterMip = texture.filterMip;
    }
    shader->texture_count = (int16_t)textures;
}

// Code after a "#version" line the text may carry: the back end writes its own.
const char* Body(const ByteBuffer& buffer)
{
    const char* text = reinterpret_cast<const char*>(buffer.data);
    if (text == nullptr)
    {
        return "";
    }
    const char* version = strstr(text, "#version");
    if (version == nullptr)
    {
        return text;
    }
    const char* end = strchr(version, '\n');
    return end != nullptr ? end + 1 : "";
}

// Creates the GL program, so it has to run where GL may be used: Build checks that first, and
// queued requests reach it through CVI_ProcessQueuedShaderLoads. The ready flag follows the
// outcome, so a failed relink also makes a working shader unready.
bool LinkNow(cv_shader_t* shader, const ShaderDescription& description, const ShaderStageCode& code)
{
    if (GLRenderer::LinkProgram(shader, &description, Body(code.stages[SHADER_STAGE_VERTEX]),
                                Body(code.stages[SHADER_STAGE_PIXEL])))
    {
        shader->flags |= CV_SHADER_FLAG_READY;
        return true;
    }
    CV_Core_Report(CV_LOG_ERROR, "Failed to load shader '%s' in renderer.", shader->name);
    shader->flags &= (uint8_t)~CV_SHADER_FLAG_READY;
    return false;
}

// True means linked or queued, so a caller that needs the program still has to ask
// CV_Graphics_IsShaderReady.
bool Build(cv_shader_t* shader, const ShaderDescription& description, const ShaderStageCode& code)
{
    const uint32_t raster = (1u << SHADER_STAGE_VERTEX) | (1u << SHADER_STAGE_PIXEL);
    const uint32_t ray = (1u << SHADER_STAGE_RGEN) | (1u << SHADER_STAGE_RMISS);
    // Either a full vertex and pixel pair or a full ray pair gets past this test; half of a pair
    // counts as not generated. The next test then turns the ray pair away with its own message.
    if ((code.stageBits & raster) != raster && (code.stageBits & ray) != ray)
    {
        CV_Core_Report(
            CV_LOG_ERROR,
            "Shader '%s' does not have required code generated, maybe it is not targeted for '%s'?",
            shader->name, TargetNameFromMask(Target()));
        return false;
    }
    if ((code.stageBits & raster) != raster)
    {
        // Ray-tracing programs have no GL back end here.
        CV_Core_Report(CV_LOG_ERROR, "Failed to load shader '%s' in renderer.", shader->name);
        return false;
    }
    if (CV_Threading_IsMainThread() && CVI_IsRendererReady())
    {
        return LinkNow(shader, description, code);
    }
    EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
    // A shader that is already waiting keeps its first request and gets no second one.
    if (s_waiting.IndexOf(shader) < 0)
    {
        s_waiting.Add(shader);
        ShaderProgramRequest* request = new ShaderProgramRequest();
        request->shader = shader;
        // The request stores its own code and description, because the caller's may belong to the
        // translation context, which CVI_LoadShader resets soon after.
        request->code = code;
        request->description = description;
        s_pending.Add(request);
    }
    return true;
}

// Reads every stage file of the pre-translated code. 1 read, 0 a file is missing, -1 a short read.
int ReadPretranslated(const char* name, const ShaderDescription& description, ShaderStageCode* code)
{
    // The name must begin with "shaders/", which the caller checks, since that many characters are
    // skipped without a test.
    const uint32_t target = Target();
    const bool binary = BinaryTarget(target);
    String stem(name + strlen("shaders/"));
    const char* dot = strrchr(stem.CStr(), '.');
    const char* slash = strrchr(stem.CStr(), '/');
    // Only a dot after the last slash starts an extension: "effects/glow.xml" becomes
    // "effects/glow", while "v1.2/glow" keeps its dot.
    if (dot != nullptr && (slash == nullptr || dot > slash))
    {
        stem = String(stem.CStr(), (int)(dot - stem.CStr()));
    }
    // For a text target named T, "shaders/effects/glow.xml" gives "shaders/T/effects/glow.", and
    // the stage name completes it below.
    String base = String::Format("%s%s/%s%s%s.", "shaders/", TargetNameFromMask(target), binary ? "bin/" : "",
                                 stem.CStr(), "");
    for (const ShaderSource& source : description.sources)
    {
        if (source.stage < 0 || source.stage >= SHADER_STAGE_COUNT)
        {
            return 0;
        }
        String path = String::Format("%s%s", base.CStr(), ShaderStageName(source.stage));
        cv_file_t* file = CV_File_OpenFile(path.CStr(), "rb");
        if (file == nullptr)
        {
            // Stages read so far stay in the caller's structure, but it is used only when the
            // result is 1, so one missing file sends the whole shader to translation.
            return 0;
        }
        const uint64_t size = file->size;
        ByteBuffer& buffer = code->stages[source.stage];
        // Frees earlier code for the stage, in case the description lists the same stage twice.
        buffer.Free();
        // Stage code is text of modest size: anything beyond 64 MB is not shader code.
        uint8_t* data = size < (64u << 20) ? new (std::nothrow) uint8_t[(size_t)size + 1] : nullptr;
        // A refused size or a failed allocation counts as nothing read and ends in the same error
        // below as a short file.
        uint64_t read = data != nullptr ? CV_File_ReadFile(data, size, file) : 0;
        CV_File_CloseFile(file);
        if (data == nullptr || read < size)
        {
            delete[] data;
            CV_Core_Report(CV_LOG_ERROR, "Failed to load shader: Failed to read shader code file '%s'.",
                           path.CStr());
            return -1;
        }
        if (!binary)
        {
            // The extra byte allocated above holds this terminator, which Body and the GL back
            // end's text handling need.
            data[size] = 0;
        }
        buffer.data = data;
        // Text code counts its terminator, as translated code does, so that copies keep it.
        buffer.size = (int32_t)size + (binary ? 0 : 1);
        // A text file of 100 bytes ends with size 101 and capacity 101, a binary one with size 100
        // and capacity 101.
        buffer.capacity = (int32_t)size + 1;
        code->stageBits |= 1u << source.stage;
    }
    return 1;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Table and loader.

cv_shader_t* CVI_LookUpShader(const char* name, bool* found)
{
    // Names that begin with '!' are refused by CVI_LoadShader, so a null name gets a record that
    // never loads.
    const char* key = name != nullptr ? name : "!NONE";
    // Held over both search and claim, so two threads asking for the same new name cannot each
    // take a slot.
    EngineLock lock(CV_LOCK_GET_SHADER);
    int slot = 0;
    // A null name marks the end of the used slots, which is why records must not be emptied in the
    // middle of the table.
    for (; slot < kCVShaderTableSize && s_table[slot].name != nullptr; ++slot)
    {
        if (strcmp(s_table[slot].name, key) == 0)
        {
            *found = true;
            return &s_table[slot];
        }
    }
    *found = false;
    CV_Core_DeveloperPrint("Caching shader '%s'...", key);
    if (slot >= kCVShaderTableSize)
    {
        CV_Core_Report(CV_LOG_WARNING, "Failed to load shader '%s': Corvid is out of free shaders.", key);
        return nullptr;
    }
    s_highWater = slot + 1 > s_highWater ? slot + 1 : s_highWater;
    cv_shader_t* shader = &s_table[slot];
    *shader = cv_shader_t();
    shader->name = CopyText(key);
    shader->resource_kind = 4;
    shader->handle = slot;
    return shader;
}

int CVI_GetShaderCount()
{
    return s_highWater;
}

// With fill false the record keeps its lists and constant values, and only the program is built
// again. With force true the stored time stamp is ignored. CV_SHADER_LOADED also covers a build
// that is only queued.
int CVI_LoadShader(cv_shader_t* shader, bool fill, bool force)
{
    if (shader == nullptr || shader->name == nullptr || shader->name[0] == '!')
    {
        return CV_SHADER_FAILED;
    }
    cv_mutex_t* mutex = CV_Threading_GetMutex("ShaderTranslator");
    // The context holds one shader's description and code at a time, so the mutex stays locked
    // until Build has finished with them.
    CV_Threading_LockMutex(mutex);
    ShaderTool::TranslationContext* context = Context();
    String error;
    bool built = false;
    ShaderStageCode pretranslated;
    const ShaderStageCode* code = nullptr;
    const ShaderDescription* description = nullptr;
    if (!context->LoadShaderXML(shader->name, force, true))
    {
        error =
            ConcatStrings(String("Failed to read the Shader XML\n"), context->GetPendingReport().text.CStr());
    }
    else
    {
        // Ready-made code is tried only for names under "shaders/". Both a missing file (0) and a
        // short read (-1) fall through to translation.
        int pre = strncmp(shader->name, "shaders/", 8) == 0
                      ? ReadPretranslated(shader->name, context->GetDescription(), &pretranslated)
                      : 0;
        if (pre > 0)
        {
            code = &pretranslated;
            description = &context->GetDescription();
        }
        else
        {
            ShaderTool::TranslationRequest request;
            request.targets = Target();
            // Zero stands for no earlier translation to compare with.
            request.previousTimeStamp = force ? 0 : shader->source_stamp;
            request.descriptionLoaded = true;
            if (!context->ReadShaderXMLSources())
            {
                error = ConcatStrings(String("Failed to read Shader XML sources\n"),
                                      context->GetPendingReport().text.CStr());
            }
            else if (!context->Translate(shader->name, request, force))
            {
                error = context->GetReport().text.CStr();
            }
            else
            {
                shader->source_stamp = context->GetNewestTimeStamp();
                code = &context->GetStageCode();
                description = &context->GetDescription();
            }
        }
    }
    if (code != nullptr)
    {
        if (fill)
        {
            FillLists(shader, *description);
        }
        built = Build(shader, *description, *code);
    }
    // The code and description pointers may refer into the context and must not be used after
    // this. The error text is already held in a String of its own.
    context->Reset();
    CV_Threading_UnlockMutex(mutex);
    if (!error.IsEmpty())
    {
        String text = String::Format("Failed to translate shader '%s':\n%s", shader->name, error.CStr());
        // Shown after the mutex is released, so other threads can go on loading while the user
        // decides.
        int answer = CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_CANCEL_TRY_CONTINUE, text.CStr(), 0);
        return answer == CV_POPUP_TRY_AGAIN ? CV_SHADER_RETRY : CV_SHADER_FAILED;
    }
    return built ? CV_SHADER_LOADED : CV_SHADER_FAILED;
}

// A name is loaded once: later calls return the same record even if that load failed, and
// CV_Graphics_RefreshShader is the way to try again. Another thread may get the record while it is
// still loading, so readiness has to be asked separately.
cv_shader_t* CV_Graphics_GetShader(const char* name)
{
    bool found = false;
    cv_shader_t* shader = CVI_LookUpShader(name, &found);
    if (shader == nullptr || found)
    {
        return shader;
    }
    int result = CVI_LoadShader(shader, true, false);
    while (result != CV_SHADER_LOADED)
    {
        // Runs for failure as well as for a retry, so a shader that did not load offers no
        // constants, textures or tags.
        FreeLists(shader);
        shader->source_stamp = 0;
        if (result != CV_SHADER_RETRY)
        {
            break;
        }
        // Forced, so that a source file edited while the popup was open is read again.
        result = CVI_LoadShader(shader, true, true);
    }
    return shader;
}

// Loads the shader again into the same record, so pointers to the record stay good. Value pointers
// fetched from it earlier belong to the old lists and must be fetched again.
bool CV_Graphics_RefreshShader(cv_shader_t* shader)
{
    if (shader == nullptr)
    {
        return false;
    }
    CVI_FlushBatchIfHolding();
    // A shallow copy that takes over the old program and lists; the record is then reset without
    // freeing them, so each has one owner.
    cv_shader_t old = *shader;
    {
        // CVI_LookUpShader compares names under this lock and must not see the moment when the
        // name is null.
        EngineLock lock(CV_LOCK_GET_SHADER);
        char* name = shader->name;
        int32_t handle = shader->handle;
        *shader = cv_shader_t();
        shader->name = name;
        shader->resource_kind = 4;
        shader->handle = handle;
        shader->source_stamp = old.source_stamp;
    }
    int result;
    for (;;)
    {
        result = CVI_LoadShader(shader, true, true);
        if (result != CV_SHADER_RETRY)
        {
            break;
        }
        FreeLists(shader);
    }
    // The old program goes with the old lists whatever the outcome: a failed record is simply not ready.
    old.name = nullptr;
    GLRenderer::DeleteProgram(&old);
    FreeLists(&old);
    // The record's address has not changed, so CV_Graphics_SetShader would see no difference; the
    // flags have to be cleared here for the new program to be applied.
    if (g_cvRenderState.shader == shader)
    {
        g_cvRenderState.shaderClean = 0;
        g_cvRenderState.applied = 0;
    }
    return result == CV_SHADER_LOADED;
}

bool CV_Graphics_IsShaderReady(cv_shader_t* shader)
{
    if (shader == nullptr)
    {
        return false;
    }
    // The main thread answers at once, since waiting would stop it from serving the queue. Other
    // threads block here until the queued build has been tried.
    if (!CV_Threading_IsMainThread())
    {
        for (;;)
        {
            bool waiting;
            {
                // The lock is released before each sleep, because CVI_ProcessQueuedShaderLoads
                // needs it to take the shader off the list.
                EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
                waiting = s_waiting.IndexOf(shader) >= 0;
            }
            if (!waiting)
            {
                break;
            }
            CV_Threading_SleepMilliseconds(1);
        }
    }
    return (shader->flags & CV_SHADER_FLAG_READY) != 0;
}

void CV_Graphics_SetShader(cv_shader_t* shader)
{
    cv_render_state_t& s = g_cvRenderState;
    // An unready shader is ignored and the current one stays. Null is accepted and selects the
    // default program.
    if (shader != nullptr && (shader->flags & CV_SHADER_FLAG_READY) == 0)
    {
        return;
    }
    cv_shader_t* next = shader != nullptr ? shader : s.defaultProgram;
    if (s.shader != next)
    {
        s.shader = next;
        s.shaderClean = 0;
        s.applied = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Constants, textures, tags.

namespace
{
int IndexIn(const ShaderConstantList& list, const char* name)
{
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < list.entryCount; ++i)
    {
        if (list.entries[i].name != nullptr && strcmp(list.entries[i].name, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

void* ValueIn(const ShaderConstantList& list, int index)
{
    return index >= 0 && index < list.entryCount ? list.entries[index].value : nullptr;
}

// Copies as many bytes as the entry holds, so the value must be at least that long; the size
// argument of the public setters is unnamed and unused. An index out of range, such as -1 from a
// failed lookup, changes nothing.
void SetIn(cv_shader_t* shader, ShaderConstantList& list, int index, const void* value)
{
    if (shader == nullptr || value == nullptr || (shader->flags & CV_SHADER_FLAG_READY) == 0)
    {
        return;
    }
    // Held draws must go out with the old value, so the flush comes before the copy.
    CVI_FlushBatchIfHolding();
    if (index < 0 || index >= list.entryCount)
    {
        return;
    }
    ShaderConstantEntry& entry = list.entries[index];
    // An equal value leaves the flags alone, which avoids marking constants for a needless update.
    if (entry.value == nullptr || memcmp(entry.value, value, entry.byteSize) == 0)
    {
        return;
    }
    memcpy(entry.value, value, entry.byteSize);
    // Both marks are needed: this one names the entry, and the cleared flag below says that the
    // shader has some changed entry.
    entry.changed = 1;
    shader->flags &= (uint8_t)~CV_SHADER_FLAG_CONSTANTS_CLEAN;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}
} // namespace

// The lookup compares names one by one, so a caller that sets a constant often should keep the
// index. The pixel and vertex variants search their own lists, and an index from one means nothing
// in another.
int CV_Graphics_GetShaderConstantIndex(cv_shader_t* shader, const char* name)
{
    return shader != nullptr ? IndexIn(shader->shared_constants, name) : -1;
}

int CV_Graphics_GetShaderPixelConstantIndex(cv_shader_t* shader, const char* name)
{
    return shader != nullptr ? IndexIn(shader->pixel_constants, name) : -1;
}

int CV_Graphics_GetShaderVertexConstantIndex(cv_shader_t* shader, const char* name)
{
    return shader != nullptr ? IndexIn(shader->vertex_constants, name) : -1;
}

// Points at the stored value itself, or is null for an index out of range. Writing through it
// bypasses the flush and the change marks of the setter.
void* CV_Graphics_GetShaderConstant(cv_shader_t* shader, int index)
{
    return shader != nullptr ? ValueIn(shader->shared_constants, index) : nullptr;
}

void* CV_Graphics_GetShaderPixelConstant(cv_shader_t* shader, int index)
{
    return shader != nullptr ? ValueIn(shader->pixel_constants, index) : nullptr;
}

void* CV_Graphics_GetShaderVertexConstant(cv_shader_t* shader, int index)
{
    return shader != nullptr ? ValueIn(shader->vertex_constants, index) : nullptr;
}

void CV_Graphics_SetShaderConstant(cv_shader_t* shader, int index, int, const void* value)
{
    if (shader != nullptr)
    {
        SetIn(shader, shader->shared_constants, index, value);
    }
}

void CV_Graphics_SetShaderPixelConstant(cv_shader_t* shader, int index, int, const void* value)
{
    if (shader != nullptr)
    {
        SetIn(shader, shader->pixel_constants, index, value);
    }
}

void CV_Graphics_SetShaderVertexConstant(cv_shader_t* shader, int index, int, const void* value)
{
    if (shader != nullptr)
    {
        SetIn(shader, shader->vertex_constants, index, value);
    }
}

int CV_Graphics_GetShaderTextureIndex(cv_shader_t* shader, const char* name)
{
    if (shader == nullptr || name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < shader->texture_count && i < kCVMaxShaderBitmapInputs; ++i)
    {
        if (shader->textures[i].name != nullptr && strcmp(shader->textures[i].name, name) == 0)
        {
            return i;
        }
    }
    return -1;
}

const char* CV_Graphics_GetShaderTags(cv_shader_t* shader)
{
    return shader != nullptr ? shader->tags : nullptr;
}

// Matches whole tags, with case, between spaces, commas, semicolons or the ends of the text.
bool CV_Graphics_ShaderHasTag(cv_shader_t* shader, const char* tag)
{
    if (shader == nullptr || tag == nullptr || tag[0] == 0 || shader->tags == nullptr)
    {
        return false;
    }
    const size_t length = strlen(tag);
    // The search goes on after a partial match: in "unlit, lit" the tag "lit" is first found
    // inside "unlit", refused because of the 'n' before it, and then accepted at the end.
    for (const char* at = strstr(shader->tags, tag); at != nullptr; at = strstr(at + 1, tag))
    {
        // The start test comes first, so the character before the text is never read.
        bool starts = at == shader->tags || IsSeparator(at[-1]);
        bool ends = at[length] == 0 || IsSeparator(at[length]);
        if (starts && ends)
        {
            return true;
        }
    }
    return false;
}

// Looked up in the engine's data by shader name, not in the record, so it does not depend on the
// shader being loaded or ready.
const char* CV_Graphics_GetShaderUserValue(cv_shader_t* shader, const char* key)
{
    if (shader == nullptr || shader->name == nullptr || key == nullptr)
    {
        return nullptr;
    }
    return DataManager::GetEngineInstance()->GetValue(shader->name, "user", key, "value");
}

// ---------------------------------------------------------------------------------------------------------
// Frame work and renderer life cycle.

void CVI_ProcessQueuedShaderLoads()
{
    Array<ShaderProgramRequest*> copy;
    {
        EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
        // Only the list is copied under the lock; linking runs without it, so other threads can
        // queue builds meanwhile.
        copy = s_pending;
    }
    for (ShaderProgramRequest* request : copy)
    {
        if (request->shader != nullptr)
        {
            LinkNow(request->shader, request->description, request->code);
        }
        // Taken after the link, so a thread waiting in CV_Graphics_IsShaderReady sees the shader
        // leave the list only once its ready flag is settled.
        EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
        s_pending.shrinkOnRemove = true;
        int index = s_pending.IndexOf(request);
        if (index >= 0)
        {
            s_pending.RemoveAt(index);
        }
        s_waiting.shrinkOnRemove = true;
        int waiting = s_waiting.IndexOf(request->shader);
        if (waiting >= 0)
        {
            s_waiting.RemoveAt(waiting);
        }
        // Comes last because the request's shader pointer is still needed for the second removal.
        delete request;
    }
}

// Includes a request that is being linked at the moment, as it is removed only afterwards.
int CVI_GetQueuedShaderLoadCount()
{
    EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
    return s_pending.Count();
}

void CVI_ReloadShaders()
{
    for (int i = 0; i < s_highWater; ++i)
    {
        cv_shader_t* shader = &s_table[i];
        size_t length = shader->name != nullptr ? strlen(shader->name) : 0;
        // The length test keeps the pointer from going before the start of a short name. Records
        // with other names, such as "!NONE", are passed over.
        if (length >= 4 && strcmp(shader->name + length - 4, ".xml") == 0)
        {
            // Unfilled and forced: the lists and the constant values set so far survive, and only
            // the program is new.
            CVI_LoadShader(shader, false, true);
        }
    }
}

// Drops the GL programs but keeps records and lists, so shader pointers stay good and
// CVI_ReloadShaders can build them again. With the ready flag cleared, CV_Graphics_SetShader
// ignores these shaders until then.
void CVI_ReleaseShaderPrograms()
{
    for (int i = 0; i < s_highWater; ++i)
    {
        GLRenderer::DeleteProgram(&s_table[i]);
        s_table[i].flags &= (uint8_t)~CV_SHADER_FLAG_READY;
    }
}

// Empties the table completely; pointers from CV_Graphics_GetShader then refer to blank records.
void CVI_ResetShaderTable()
{
    {
        // Requests go first, because they point at records that are cleared below. Emptying the
        // waiting list also lets go any thread that polls it.
        EngineLock lock(CV_LOCK_RESOURCE_QUEUE);
        for (ShaderProgramRequest* request : s_pending)
        {
            delete request;
        }
        s_pending.Empty();
        s_waiting.Empty();
    }
    for (int i = 0; i < s_highWater; ++i)
    {
        cv_shader_t* shader = &s_table[i];
        GLRenderer::DeleteProgram(shader);
        FreeLists(shader);
        // The name is freed here because FreeLists leaves it alone; resetting the record then
        // makes it null, which marks the slot as empty for the next lookup.
        free(shader->name);
        *shader = cv_shader_t();
    }
    s_highWater = 0;
}

// Sets only the shader entries of the table of function pointers and leaves the others as they
// were.
void CVI_FillShaderApi(cv_graphics_api_t* g)
{
    g->GetShader = CV_Graphics_GetShader;
    g->GetShaderConstant = CV_Graphics_GetShaderConstant;
    g->GetShaderConstantIndex = CV_Graphics_GetShaderConstantIndex;
    g->GetShaderPixelConstant = CV_Graphics_GetShaderPixelConstant;
    g->GetShaderPixelConstantIndex = CV_Graphics_GetShaderPixelConstantIndex;
    g->GetShaderTags = CV_Graphics_GetShaderTags;
    g->GetShaderUserValue = CV_Graphics_GetShaderUserValue;
    g->GetShaderVertexConstant = CV_Graphics_GetShaderVertexConstant;
    g->GetShaderVertexConstantIndex = CV_Graphics_GetShaderVertexConstantIndex;
    g->GetShaderTextureIndex = CV_Graphics_GetShaderTextureIndex;
    g->IsShaderReady = CV_Graphics_IsShaderReady;
    g->RefreshShader = CV_Graphics_RefreshShader;
    g->SetShader = CV_Graphics_SetShader;
    g->SetShaderConstant = CV_Graphics_SetShaderConstant;
    g->SetShaderPixelConstant = CV_Graphics_SetShaderPixelConstant;
    g->SetShaderVertexConstant = CV_Graphics_SetShaderVertexConstant;
    g->ShaderHasTag = CV_Graphics_ShaderHasTag;
}
