/*
 * Maps target, compile level and stage names to masks and back, and gives shader descriptions,
 * their textures, stage code and constant lists their copy, clear and free behaviour. Copy
 * constructors here delegate to the assignment operators, which release or replace what the target
 * held before. Texture copies share a bitmap through reference counting, done with one
 * process-wide pair of hooks, whereas stage code copies duplicate their bytes unless the buffer is
 * external. Constant lists are plain structs whose memory is built and released by a matching pair
 * of functions.
 */
#include "shadertool/ShaderDescription.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

// Shared by every texture's reference counting. Swapping the hooks while textures hold bitmaps
// would release a reference through different functions than those that took it.
ShaderBitmapHooks g_bitmapHooks;

struct NameMask
{
    const char* name;
    uint32_t mask;
};

// The nine single-bit targets must come first and stay nine, because TargetNameFromMask searches
// just that part. The groups after them are sums of those bits: ESSL is 1 + 2 = 3, GLSL is 4 + 8 =
// 12, HLSL is 16 + 32 + 64 = 112.
const NameMask kTargetNames[] = {
    {"ESSL20", 1},  {"ESSL30", 2},  {"GLSL21", 4}, {"GLSL31", 8},  {"HLSL9", 16},
    {"HLSL11", 32}, {"HLSL12", 64}, {"PSSL", 128}, {"SPIRV", 256}, {"ESSL", 3},
    {"GLSL", 12},   {"HLSL", 112},  {"ALL", 511},
};

const NameMask kCompileLevelNames[] = {
    {"HLSL11_DEFAULT", 1},  {"HLSL11_LOW", 2}, {"HLSL12_DEFAULT", 4}, {"HLSL12_XBOX_ONE", 8},
    {"HLSL12_XBOX_SX", 16}, {"PSSL_GNM", 32},  {"PSSL_AGC", 64},      {"ALL", 127},
};

// The comparison is exact and case-sensitive. Since 0 is the answer for a null or unknown name, no
// table entry may have the mask 0.
uint32_t MaskFromTable(const NameMask* table, size_t count, const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (strcmp(table[i].name, name) == 0)
        {
            return table[i].mask;
        }
    }
    return 0;
}

// Drops what the target owned, then copies. An owned buffer gets its own block, while an external
// one shares the pointer, so that memory must outlive both buffers.
void CopyBuffer(ByteBuffer& to, const ByteBuffer& from)
{
    if (!to.external)
    {
        delete[] to.data;
    }
    to.data = nullptr;
    to.size = from.size;
    // Spare room is not carried over. An external buffer with size 40 and capacity 100 yields a
    // copy with capacity 40, so a non-empty append to the copy is refused instead of writing into
    // the shared block.
    to.capacity = from.size;
    to.external = from.external;
    to.word = from.word;
    to.byte = from.byte;
    if (from.external)
    {
        to.data = from.data;
    }
    else if (from.size > 0 && from.data != nullptr)
    {
        to.data = new uint8_t[(size_t)from.size];
        memcpy(to.data, from.data, (size_t)from.size);
    }
    else
    {
        // Without bytes to copy, the size is forced to 0 so that it never describes a null
        // pointer.
        to.size = 0;
        to.capacity = 0;
    }
}

} // namespace

uint32_t TargetMaskFromName(const char* name)
{
    return MaskFromTable(kTargetNames, sizeof(kTargetNames) / sizeof(kTargetNames[0]), name);
}

// Accepts one target bit only: 4 gives "GLSL21", while a group mask such as 12 gives null.
const char* TargetNameFromMask(uint32_t mask)
{
    for (int i = 0; i < 9; ++i)
    {
        if (kTargetNames[i].mask == mask)
        {
            return kTargetNames[i].name;
        }
    }
    return nullptr;
}

uint32_t CompileLevelFromName(const char* name)
{
    return MaskFromTable(kCompileLevelNames, sizeof(kCompileLevelNames) / sizeof(kCompileLevelNames[0]),
                         name);
}

const char* ShaderStageName(int32_t stage)
{
    static const char* const kNames[] = {"vertex", "pixel", "rchit", "rgen", "rmiss"};
    return stage >= 0 && stage < SHADER_STAGE_COUNT ? kNames[stage] : "?";
}

// Entry i describes the target whose bit is 1 << i, so i = 2 stands for mask 4. The table comes
// from new[] and belongs to the caller.
ShaderTool::TargetCapabilities* CreateTargetCapabilityTable()
{
    ShaderTool::TargetCapabilities* table = new ShaderTool::TargetCapabilities[9];
    for (int i = 0; i < 9; ++i)
    {
        uint32_t bit = 1u << i;
        ShaderTool::TargetCapabilities& entry = table[i];
        bool full = bit == SHADER_TARGET_HLSL12 || bit == SHADER_TARGET_SPIRV;
        // Built on top of the full set, so a target with every capability also gets multiple
        // outputs and, through the same flag, 3D textures.
        bool outputs = full || bit == SHADER_TARGET_ESSL30 || bit == SHADER_TARGET_GLSL31 ||
                       bit == SHADER_TARGET_HLSL9 || bit == SHADER_TARGET_HLSL11 || bit == SHADER_TARGET_PSSL;
        entry.buffers = full;
        entry.multiplePixelOutputs = outputs;
        entry.rayTracing = full;
        entry.textures3D = outputs || bit == SHADER_TARGET_GLSL21;
        entry.textureArrays = full;
    }
    return table;
}

// ---------------------------------------------------------------------------------------------------------
// Bitmap hooks and texture references

void SetShaderBitmapHooks(const ShaderBitmapHooks* hooks)
{
    // The struct is copied, so the caller's need not stay alive. Null puts back a
    // default-constructed set.
    g_bitmapHooks = hooks != nullptr ? *hooks : ShaderBitmapHooks();
}

const ShaderBitmapHooks& GetShaderBitmapHooks()
{
    return g_bitmapHooks;
}

// Assignment releases the old source, so this relies on the members' default values being in place
// before the body runs.
ShaderPixelTexture::ShaderPixelTexture(const ShaderPixelTexture& other)
{
    *this = other;
}

ShaderPixelTexture& ShaderPixelTexture::operator=(const ShaderPixelTexture& other)
{
    if (this == &other)
    {
        return *this;
    }
    // The new reference is taken before the old one goes, so assigning a texture of the same bitmap is safe.
    if (other.source != nullptr && g_bitmapHooks.addReference != nullptr)
    {
        g_bitmapHooks.addReference(other.source);
    }
    AdoptSource(other.source);
    name = other.name;
    type = other.type;
    addressU = other.addressU;
    addressV = other.addressV;
    addressW = other.addressW;
    filterMag = other.filterMag;
    filterMin = other.filterMin;
    filterMip = other.filterMip;
    slot = other.slot;
    return *this;
}

ShaderPixelTexture::~ShaderPixelTexture()
{
    ResetSource();
}

// Takes over the caller's reference without adding one, which is why assignment adds its own
// first. The member is changed before the old bitmap is released, so the release hook never sees
// this texture still pointing at it.
void ShaderPixelTexture::AdoptSource(cv_bitmap_t* bitmap)
{
    cv_bitmap_t* old = source;
    source = bitmap;
    if (old != nullptr && g_bitmapHooks.release != nullptr)
    {
        g_bitmapHooks.release(old);
    }
}

// ---------------------------------------------------------------------------------------------------------
// ShaderDescription

ShaderDescription::ShaderDescription(const ShaderDescription& other)
{
    *this = other;
}

ShaderDescription& ShaderDescription::operator=(const ShaderDescription& other)
{
    if (this == &other)
    {
        return *this;
    }
    buffers.CopyFrom(other.buffers);
    constants.CopyFrom(other.constants);
    constantsPushOffset = other.constantsPushOffset;
    definitions.CopyFrom(other.definitions);
    images.CopyFrom(other.images);
    pixelConstants.CopyFrom(other.pixelConstants);
    pixelConstantsPushOffset = other.pixelConstantsPushOffset;
    pixelOutputs.CopyFrom(other.pixelOutputs);
    pixelTextures.CopyFrom(other.pixelTextures);
    rayPayloads.CopyFrom(other.rayPayloads);
    sources.CopyFrom(other.sources);
    vertexConstants.CopyFrom(other.vertexConstants);
    vertexConstantsPushOffset = other.vertexConstantsPushOffset;
    vertexInputs.CopyFrom(other.vertexInputs);
    vertexOutputs.CopyFrom(other.vertexOutputs);
    tags = other.tags;
    rayTracingGroup = other.rayTracingGroup;
    stageMask = other.stageMask;
    targetMask = other.targetMask;
    fileTime = other.fileTime;
    version = other.version;
    return *this;
}

// Brings the description back to a blank state for reuse. Most lists are emptied, but the three
// constant lists give up their storage.
void ShaderDescription::Clear()
{
    buffers.Empty();
    definitions.Empty();
    images.Empty();
    pixelOutputs.Empty();
    // Kept elements would otherwise hold their bitmaps until the slot is reused.
    for (int32_t i = 0; i < pixelTextures.capacity; ++i)
    {
        pixelTextures.data[i].ResetSource();
    }
    pixelTextures.Empty();
    rayPayloads.Empty();
    sources.Empty();
    vertexInputs.Empty();
    vertexOutputs.Empty();
    constants.Free();
    constants.shrinkOnRemove = false;
    pixelConstants.Free();
    pixelConstants.shrinkOnRemove = false;
    vertexConstants.Free();
    vertexConstants.shrinkOnRemove = false;
    tags.Clear();
    rayTracingGroup = -1;
    stageMask = 0;
    targetMask = 0;
    fileTime = 0;
    version = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Stage code

bool ByteBuffer::AppendString(const char* text)
{
    // Null text counts as an empty append and succeeds.
    if (text == nullptr)
    {
        return true;
    }
    size_t length = strlen(text);
    // Subtracting the size from the limit, rather than adding the length to the size, keeps the
    // test itself from overflowing.
    if (length > (size_t)(INT32_MAX - 1) - (size_t)size)
    {
        return false;
    }
    int32_t needed = size + (int32_t)length;
    if (needed > capacity)
    {
        // External memory is not ours to replace, so an append works only while it fits in the
        // existing capacity. On failure the buffer is unchanged.
        if (external)
        {
            return false;
        }
        int64_t grown = (int64_t)capacity * 2;
        // Doubles the capacity unless that is too small or too large. With capacity 100 and size
        // 90, adding 20 bytes gives 200; adding 150 needs 240, so exactly 240 is allocated.
        int32_t newCapacity = grown > needed && grown < INT32_MAX ? (int32_t)grown : needed;
        uint8_t* block = new uint8_t[(size_t)newCapacity];
        if (size > 0)
        {
            memcpy(block, data, (size_t)size);
        }
        // The old block goes before the new text is copied, so the text must not point into this
        // buffer.
        delete[] data;
        data = block;
        capacity = newCapacity;
    }
    if (length > 0)
    {
        memcpy(data + size, text, length);
    }
    // No terminating zero is stored, so readers must go by the size.
    size = needed;
    return true;
}

// Leaves an empty, non-external buffer, so later appends allocate memory of their own.
void ByteBuffer::Free()
{
    if (!external)
    {
        delete[] data;
    }
    data = nullptr;
    size = 0;
    capacity = 0;
    external = false;
}

ShaderStageCode::ShaderStageCode(const ShaderStageCode& other)
{
    *this = other;
}

ShaderStageCode& ShaderStageCode::operator=(const ShaderStageCode& other)
{
    if (this == &other)
    {
        return *this;
    }
    for (int i = 0; i < SHADER_STAGE_COUNT; ++i)
    {
        CopyBuffer(stages[i], other.stages[i]);
    }
    stageBits = other.stageBits;
    return *this;
}

ShaderStageCode::~ShaderStageCode()
{
    for (ByteBuffer& buffer : stages)
    {
        buffer.Free();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Constant lists

void BuildShaderConstantList(ShaderConstantList& list, const Array<ShaderConstant>& constants)
{
    // With no constants the existing list is left as it is, not emptied.
    if (constants.count <= 0)
    {
        return;
    }
    int64_t total = list.totalBytes > 0 ? list.totalBytes : 0;
    for (const ShaderConstant& constant : constants)
    {
        total += constant.byteSize > 0 ? constant.byteSize : 0;
    }
    if (total > INT32_MAX)
    {
        return;
    }
    FreeShaderConstantList(list);
    list.entryCount = constants.count;
    list.entries = new ShaderConstantEntry[(size_t)constants.count];
    list.totalBytes = (int32_t)total;
    // One byte is allocated when there are no value bytes, so the pointer is never null for a
    // built list.
    list.values = new uint8_t[(size_t)total > 0 ? (size_t)total : 1];
    memset(list.values, 0, (size_t)total);
    int64_t offset = 0;
    for (int32_t i = 0; i < constants.count; ++i)
    {
        const ShaderConstant& constant = constants[i];
        ShaderConstantEntry& entry = list.entries[i];
        const char* name = constant.name.CStr();
        size_t nameLength = strlen(name);
        entry.name = new char[nameLength + 1];
        memcpy(entry.name, name, nameLength + 1);
        // Values point into one shared block, packed without padding: sizes 16, 64 and 4 start at
        // offsets 0, 16 and 80. They must never be deleted one by one.
        entry.value = list.values + offset;
        // An array size of 0 or 1 both mean a single element.
        int32_t elements = constant.type.arraySize > 1 ? constant.type.arraySize : 1;
        entry.elementCount = (uint16_t)elements;
        entry.semantic = constant.semantic;
        entry.byteSize = (uint16_t)constant.byteSize;
        const ShaderTool::Type& type = constant.type;
        if (type.kind == ShaderTool::TypeKind::Float && type.components == 4)
        {
            entry.valueKind = 1;
        }
        else if (type.kind == ShaderTool::TypeKind::Int && type.components == 4)
        {
            entry.valueKind = 3;
        }
        else if (type.matrixSize == 4)
        {
            entry.valueKind = 2;
        }
        else
        {
            entry.valueKind = 0;
        }
        entry.changed = 1;
        offset += constant.byteSize > 0 ? constant.byteSize : 0;
    }
}

// Names are separate allocations and go one at a time, while the values go as one block. Pointers
// and counts are zeroed, so a second call does nothing.
void FreeShaderConstantList(ShaderConstantList& list)
{
    if (list.entries != nullptr)
    {
        for (int32_t i = 0; i < list.entryCount; ++i)
        {
            delete[] list.entries[i].name;
        }
        delete[] list.entries;
    }
    delete[] list.values;
    list.entries = nullptr;
    list.values = nullptr;
    list.entryCount = 0;
    list.totalBytes = 0;
}

// Builds a new string and leaves the operand alone; a null second part adds nothing.
String ConcatStrings(const String& a, const char* b)
{
    String joined(a.CStr(), a.Length());
    if (b != nullptr)
    {
        joined.Append(b);
    }
    return joined;
}

String ConcatStrings(const String& a, const String& b)
{
    String joined(a.CStr(), a.Length());
    joined.Append(b.CStr(), b.Length());
    return joined;
}
