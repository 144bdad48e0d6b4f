/*
 * Turns a shader XML file or text into a checked description of its inputs, outputs, constants,
 * textures, buffers, ray payloads and sources. Load and LoadFromText set the database and call
 * ReadDescription, which runs the readers array by array and then the checks that need several
 * arrays at once. The list readers report problems through Error, and after a first failure they
 * go on checking nodes but store no more of them. Order matters, because later steps use the
 * version, the definitions and the stage mask gathered by earlier ones. Entries are added to one
 * shared description, so Reset has to come before a second load.
 */
#include "shadertool/ShaderXML.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/DataLog.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/State.h"
#include "shadertool/Tokenizer.h"

namespace ShaderTool
{

namespace
{

// A bitmap name as the bitmap loader finds it: the file itself, or with one of the image extensions added.
// A name without a scheme is a content file.
bool SourceFileExists(const char* name)
{
    String path = strstr(name, "://") != nullptr ? String(name) : String::Format("res://%s", name);
    if (CV_File_FileExists(path.CStr()))
    {
        return true;
    }
    for (const char* extension : {"jpg", "png", "tga", "bms"})
    {
        if (CV_File_FileExists(String::Format("%s.%s", path.CStr(), extension).CStr()))
        {
            return true;
        }
    }
    return false;
}

const char* const kDefinitionWord = "definition / general constant";

struct NamedCode
{
    const char* name;
    int32_t code;
};

// Finds a name by exact, case-sensitive comparison. A null name gives the caller's missing value
// and an unknown one gives -1. Codes in a table must therefore not be negative, as callers take a
// result below zero as an error. The count has to fit the table, because nothing else bounds the
// loop.
int32_t LookUpCode(const NamedCode* table, size_t count, const char* name, int32_t missing)
{
    if (name == nullptr)
    {
        return missing;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (strcmp(table[i].name, name) == 0)
        {
            return table[i].code;
        }
    }
    return -1;
}

// The type-name table of vertex outputs, constants, buffers and ray payloads (without the UINT names).
Type TypeFromTableName(const char* name)
{
    // A vector row has a component count and matrix size 0, a matrix row has 0 components and its
    // size in the last column. ReadConstants uses the component count to tell 64-byte elements
    // from 16-byte ones, so a new row has to keep this split.
    static const struct
    {
        const char* name;
        TypeKind kind;
        int components;
        int matrix;
    } kTypes[] = {
        {"BOOL", TypeKind::Bool, 1, 0},      {"FLOAT", TypeKind::Float, 1, 0},
        {"FLOAT2", TypeKind::Float, 2, 0},   {"FLOAT3", TypeKind::Float, 3, 0},
        {"FLOAT4", TypeKind::Float, 4, 0},   {"FLOAT2X2", TypeKind::Float, 0, 2},
        {"FLOAT3X3", TypeKind::Float, 0, 3}, {"FLOAT4X4", TypeKind::Float, 0, 4},
        {"INT", TypeKind::Int, 1, 0},        {"INT2", TypeKind::Int, 2, 0},
        {"INT3", TypeKind::Int, 3, 0},       {"INT4", TypeKind::Int, 4, 0},
    };
    Type type;
    if (name == nullptr)
    {
        return type;
    }
    for (const auto& entry : kTypes)
    {
        if (strcmp(entry.name, name) == 0)
        {
            type.kind = entry.kind;
            type.components = entry.components;
            type.matrixSize = entry.matrix;
            return type;
        }
    }
    // An unknown name is not reported here. The caller gets the untouched default Type and has to
    // test it, by IsCompleteType or by its kind.
    return type;
}

// "UINT" to "UINT4": the component count, 0 for any other text.
int UIntComponents(const char* name)
{
    if (name == nullptr || strncmp(name, "UINT", 4) != 0)
    {
        return 0;
    }
    if (name[4] == 0)
    {
        return 1;
    }
    // The test of name[5] makes the match exact: "UINT3" gives 3, while "UINT3X" and "UINT5" give
    // 0. It is reached only when name[4] is a digit, so it does not read past the end of the text.
    if (name[4] >= '2' && name[4] <= '4' && name[5] == 0)
    {
        return name[4] - '0';
    }
    return 0;
}

// Decimal, octal or hexadecimal digits making up the whole text, as a literal of the language is written.
bool IsIntegerLiteral(const char* text)
{
    if (text == nullptr || text[0] < '0' || text[0] > '9')
    {
        return false;
    }
    const char* c = text;
    // Letters count as digits only after the prefix, so "0x1F" passes and "1F" fails. A sign is
    // refused as well. ReadConstants takes text that fails here as the name of a definition.
    bool hex = c[0] == '0' && (c[1] == 'x' || c[1] == 'X');
    if (hex)
    {
        c += 2;
        if (*c == 0)
        {
            return false;
        }
    }
    for (; *c; ++c)
    {
        bool digit = *c >= '0' && *c <= '9';
        bool letter = (*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F');
        if (!digit && !(hex && letter))
        {
            return false;
        }
    }
    return true;
}

// Cuts a trailing "[]" off the text; true when there was one.
bool CutArrayMark(std::string& text)
{
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "[]") == 0)
    {
        // "FLOAT4[]" becomes "FLOAT4", which the type table can match, and the caller uses the
        // result to mark the type as an array. One pair is cut, so "FLOAT4[][]" still ends in "[]"
        // and matches no name.
        text.resize(text.size() - 2);
        return true;
    }
    return false;
}

bool IsRayTracingStage(int32_t stage)
{
    return stage == SHADER_STAGE_RCHIT || stage == SHADER_STAGE_RGEN || stage == SHADER_STAGE_RMISS;
}

// Inside a comment: a "-->" follows and no "<!--" comes before it.
bool InsideComment(const std::string& text, size_t at)
{
    // The search only looks forward. In "<!-- <node/> -->" it meets "-->" first when started at
    // the node, so the node is inside. For a node outside, either no "-->" follows or the "<!--"
    // of the next comment comes before it.
    size_t close = text.find("-->", at);
    if (close == std::string::npos)
    {
        return false;
    }
    size_t open = text.find("<!--", at);
    return !(open != std::string::npos && open < close);
}

size_t SkipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    {
        ++at;
    }
    return at;
}

// Moves the cursor past the word only when the text has it there; a failed try leaves the cursor
// alone. The cursor must not lie beyond the end of the text, where compare throws. Exactly at the
// end is allowed and gives false.
bool Expect(const std::string& text, size_t& at, const char* word)
{
    size_t length = strlen(word);
    if (text.compare(at, length, word) != 0)
    {
        return false;
    }
    at += length;
    return true;
}

// Succeeds only when all bytes arrived; an empty file succeeds with empty text and without a read.
// The size limit lets callers cast the length to int, as ReadSourceFile does. After a short read
// out still has its full length, so its content must not be used when the result is false.
bool ReadWholeFile(const char* filePath, std::string& out)
{
    cv_file_t* file = CV_File_OpenFile(filePath, "r");
    if (file == nullptr)
    {
        return false;
    }
    uint64_t size = file->size;
    // Sources are text: a size beyond what a String holds is not one.
    if (size > (uint64_t)INT32_MAX - 1)
    {
        CV_File_CloseFile(file);
        return false;
    }
    out.assign((size_t)size, '\0');
    uint64_t got = size > 0 ? CV_File_ReadFile(out.data(), size, file) : 0;
    CV_File_CloseFile(file);
    return got == size;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Shared conversions

uint32_t ParseTargetList(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    // The complement form is recognised only for a single name, not for an item in a list. An
    // unknown name has to return 0 before the flip, or it would turn into all targets.
    if (strchr(text, ',') == nullptr && text[0] == '~')
    {
        uint32_t mask = TargetMaskFromName(text + 1);
        return mask == 0 ? 0 : (mask ^ SHADER_TARGET_ALL);
    }
    uint32_t result = 0;
    const char* item = text;
    for (;;)
    {
        const char* comma = strchr(item, ',');
        size_t length = comma != nullptr ? (size_t)(comma - item) : strlen(item);
        // The buffer holds 16 bytes with the closing zero, so an item may have at most 15
        // characters. A longer one fails the whole list.
        if (length >= 16)
        {
            return 0;
        }
        char name[16];
        memcpy(name, item, length);
        name[length] = 0;
        uint32_t mask = TargetMaskFromName(name);
        // One unknown name rejects the list instead of being left out. Zero is the failure value,
        // and both ReadInfo and ReadSourceArray report a zero mask as invalid targets.
        if (mask == 0)
        {
            return 0;
        }
        result |= mask;
        if (comma == nullptr)
        {
            break;
        }
        item = comma + 1;
    }
    return result;
}

// The first token alone decides the kind; whatever follows it in the text is not looked at.
// ReadConstants depends on the result, since it takes a count only from a definition of the
// integer kind.
int32_t DefinitionValueKind(const char* text)
{
    Token token;
    FirstShaderToken(text, token);
    switch (token.kind)
    {
    case CVSL_BOOL_CONSTANT:
        return SHADER_VALUE_BOOL;
    case CVSL_FLOAT_CONSTANT:
        return SHADER_VALUE_FLOAT;
    case CVSL_INT_CONSTANT:
        return SHADER_VALUE_INT;
    default:
        return SHADER_VALUE_OTHER;
    }
}

// Reads an optional sign and then a number: hexadecimal after 0x, octal after a leading 0,
// otherwise decimal. "0x1F" gives 1 * 16 + 15 = 31 and "017" gives 1 * 8 + 7 = 15. Reading stops
// at the first character that is not a digit of the base, so "12abc" gives 12. Null, or text
// without digits, gives 0.
int32_t ConvertIntegerLiteral(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    const char* c = text;
    while (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f' || *c == '\v')
    {
        ++c;
    }
    bool negative = false;
    if (*c == '+' || *c == '-')
    {
        negative = *c == '-';
        ++c;
    }
    // Unsigned arithmetic wraps instead of overflowing, so a literal that is too large keeps its
    // low 32 bits. "4294967295" comes out as -1, which ReadConstants then refuses as a count.
    uint32_t value = 0;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X'))
    {
        for (c += 2;; ++c)
        {
            int digit = (*c >= '0' && *c <= '9')   ? *c - '0'
                        : (*c >= 'a' && *c <= 'f') ? *c - 'a' + 10
                        : (*c >= 'A' && *c <= 'F') ? *c - 'A' + 10
                                                   : -1;
            if (digit < 0)
            {
                break;
            }
            value = value * 16u + (uint32_t)digit;
        }
    }
    else if (c[0] == '0')
    {
        for (; *c >= '0' && *c <= '7'; ++c)
        {
            value = value * 8u + (uint32_t)(*c - '0');
        }
    }
    else
    {
        for (; *c >= '0' && *c <= '9'; ++c)
        {
            value = value * 10u + (uint32_t)(*c - '0');
        }
    }
    if (negative)
    {
        // Negated while still unsigned, so that "-2147483648" does not cause a signed overflow.
        value = 0u - value;
    }
    return (int32_t)value;
}

// ---------------------------------------------------------------------------------------------------------
// ShaderXMLHolder

void ShaderXMLHolder::Error(const char* format, ...)
{
    // Without a report the message is dropped, so a caller has to go by return values and not by
    // whether a message was added.
    if (report == nullptr)
    {
        return;
    }
    va_list args;
    va_start(args, format);
    String message = String::FormatV(format, args);
    va_end(args);
    report->AddError(message.CStr());
}

// A clash with an earlier entry of the same list, the slot reported before the name.
bool ShaderXMLHolder::ReportClash(const char* kind, const char* name, bool slotUsed, bool duplicate)
{
    if (slotUsed)
    {
        Error("%s '%s' has already used slot.", kind, name);
        return true;
    }
    if (duplicate)
    {
        Error("%s with name '%s' already exists.", kind, name);
        return true;
    }
    return false;
}

// Clears what a load adds to. The readers append to description, and ReadInfo sets
// rayTracingGroupSet but does not clear it. Without a reset, a second load would report names from
// the first as duplicates and could still count as having a ray tracing group. The path and the
// database are left alone; Load replaces them.
void ShaderXMLHolder::Reset()
{
    description.Clear();
    directory.Clear();
    cdataLines.Empty();
    rayTracingGroupSet = 0;
}

// The user pointer is the holder that ReadDatabase passed along with the hook. Messages are stored
// and not reported at once, because ReadDescription passes them on only when the file turns out to
// have no "info" array. Severities below 1 are ignored.
void ShaderXMLHolder::HearReader(int severity, const char* text, void* user)
{
    if (severity >= 1 && text != nullptr)
    {
        static_cast<ShaderXMLHolder*>(user)->readerMessages.Add(String(text));
    }
}

DMDatabase* ShaderXMLHolder::ReadDatabase(DataManager* manager, const char* filePath)
{
    // Messages from an earlier file go first, or ReadDescription could give them as the reason for
    // this one.
    readerMessages.Free();
    CVI_Data_SetThreadReportHook(&ShaderXMLHolder::HearReader, this);
    DMDatabase* loaded = manager->GetDatabase(filePath);
    // The hook carries a pointer to this object, so it is taken off as soon as the read is over.
    // Left in place, it could call into a holder that no longer exists.
    CVI_Data_SetThreadReportHook(nullptr, nullptr);
    return loaded;
}

// The database comes from the data manager and is only borrowed here, so it is not deleted, and it
// must stay registered for as long as ReadSources may still be called. With descriptionOnly the
// code of the sources is left out for such a later call. The file time is filled in only after a
// successful read, and only when the file information can be had.
bool ShaderXMLHolder::Load(const char* filePath, bool reloadFromDisk, bool descriptionOnly)
{
    // Cleared first, so that a failed load does not leave the database of an earlier file behind
    // for ReadSources.
    database = nullptr;
    DataManager* manager = DataManager::GetEngineInstance();
    if (filePath == nullptr || manager == nullptr)
    {
        Error("file does not exist.");
        return false;
    }
    if (reloadFromDisk)
    {
        manager->ReleaseDatabaseByName(filePath);
    }
    DMDatabase* loaded = ReadDatabase(manager, filePath);
    // The manager registers an empty database for a file it could not read; a miss is not worth caching.
    if (loaded == nullptr || (loaded->GetNumberOfArrays() == 0 && !CV_File_FileExists(filePath)))
    {
        if (loaded != nullptr)
        {
            manager->ReleaseDatabaseByName(filePath);
        }
        Error("file does not exist.");
        return false;
    }
    const char* slash = strrchr(filePath, '/');
    directory.Clear();
    if (slash != nullptr && slash != filePath)
    {
        directory.Assign(filePath, (int)(slash - filePath));
        directory.Append("/");
    }
    // Has to be set before ReadDescription: ScanCdataLines opens the file again by this path, and
    // sources written as CDATA take it as their own path.
    path = filePath;
    database = loaded;

    bool ok = ReadDescription(descriptionOnly);
    if (ok)
    {
        cv_file_info_t info;
        memset(&info, 0, sizeof(info));
        if (CV_File_GetFileInfo(filePath, &info))
        {
            description.fileTime = info.modified;
        }
    }
    return ok;
}

// The database is created and deleted here. Path and directory keep their values, as the text has
// none of its own. Since the database pointer is null again afterwards, ReadSources cannot follow
// this call; a caller that wants the code has to pass descriptionOnly as false. Null text, or text
// that does not load, fails without a message from here.
bool ShaderXMLHolder::LoadFromText(const char* text, bool descriptionOnly)
{
    if (text == nullptr)
    {
        return false;
    }
    DMDatabase* temporary = new DMDatabase(DM_VARIANT_ENGINE);
    if (!temporary->LoadFromMemory(text, strlen(text)))
    {
        delete temporary;
        return false;
    }
    database = temporary;
    bool ok = ReadDescription(descriptionOnly);
    database = nullptr;
    delete temporary;
    return ok;
}

// The second step after a Load with descriptionOnly: it reads the sources again, this time with
// their code, from the database that Load left in place. The checks at the end of ReadDescription
// are not repeated.
bool ShaderXMLHolder::ReadSources()
{
    return ReadSourceArray(true);
}

// The order follows from what each step needs. ReadInfo sets the version, which picks the name of
// the definitions array. Definitions come before the constants, whose counts may name one. The
// sources fill the stage mask, so the checks across arrays come last. The first step that fails
// ends the read, and the description may then hold only part of the file.
bool ShaderXMLHolder::ReadDescription(bool descriptionOnly)
{
    if (database == nullptr || database->GetArray("info") == nullptr)
    {
        // What the reader said about the file tells why; the reader's cache keeps no messages, so a file
        // read before says only this.
        description.version = 0;
        for (const String& message : readerMessages)
        {
            Error("%s", message.CStr());
        }
        Error("file is not a Shader XML file.");
        return false;
    }
    if (!ReadInfo())
    {
        return false;
    }
    if (!ReadDefinitions(database, true))
    {
        return false;
    }
    if (!ReadVertexInputs() || !ReadConstants("vertex_constants", description.vertexConstants) ||
        !ReadVertexOutputs() || !ReadConstants("pixel_constants", description.pixelConstants) ||
        !ReadPixelTextures() || !ReadPixelOutputs())
    {
        return false;
    }
    // Up to version 0x20003 the "constants" array holds the definitions, which ReadDefinitions has
    // already taken. From 0x20004 on those are in "definitions", and "constants" holds shader
    // constants. The two version tests have to stay in step, or the array would be read twice or
    // not at all.
    if (description.version > 0x20003 && !ReadConstants("constants", description.constants))
    {
        return false;
    }
    if (!ReadBuffers() || !ReadImages() || !ReadRayPayloads())
    {
        return false;
    }
    if (!ReadSourceArray(!descriptionOnly))
    {
        return false;
    }
    return CheckPixelTextures() && CheckInputPayload() && CheckGeneralConstants();
}

bool ShaderXMLHolder::ReadInfo()
{
    DMArray* info = database->GetArray("info");
    const char* major = info->GetNodeValue("version", "value");
    const char* revision = info->GetNodeValue("revision", "value");
    // The major version goes into the upper 16 bits and the revision into the lower, so versions
    // compare as plain numbers: version 2 with revision 4 gives 0x20004. A missing value counts as
    // 0, which makes a file without a version too old for the test below.
    uint32_t version = ((uint32_t)atoi(major != nullptr ? major : "0") << 16) |
                       (uint32_t)atoi(revision != nullptr ? revision : "0");
    description.version = version;
    if (version < 0x20002u)
    {
        Error("file is of invalid version.");
        return false;
    }
    const char* tags = info->GetNodeValue("tags", "value");
    description.tags = tags != nullptr ? tags : "";

    bool ok = true;
    // A target node has priority, and the feature level is read only when there is none. An empty
    // target stands for all targets, as does having neither node. An error here does not return at
    // once, so the ray tracing group is still read.
    if (info->GetNode("target") != nullptr)
    {
        const char* target = info->GetNodeValue("target", "value");
        if (target == nullptr || target[0] == 0)
        {
            description.targetMask = SHADER_TARGET_ALL;
        }
        else
        {
            description.targetMask = ParseTargetList(target);
            if (description.targetMask == 0)
            {
                Error("info array has invalid target(s).");
                ok = false;
            }
        }
    }
    else if (info->GetNode("feature_level") != nullptr)
    {
        const char* level = info->GetNodeValue("feature_level", "value");
        switch (atoi(level != nullptr ? level : "0"))
        {
        case 1:
            description.targetMask = SHADER_TARGET_ALL;
            break;
        case 2:
            description.targetMask = 506;
            break;
        case 3:
            description.targetMask = 320;
            break;
        default:
            Error("info array has invalid feature level.");
            ok = false;
            break;
        }
    }
    else
    {
        description.targetMask = SHADER_TARGET_ALL;
    }

    // That the node exists is recorded apart from its number, because a missing or unreadable
    // value gives 0. ReadSourceArray goes by the flag, not by the number, when it requires or
    // forbids a group.
    if (info->GetNode("ray_tracing_group") != nullptr)
    {
        const char* group = info->GetNodeValue("ray_tracing_group", "value");
        description.rayTracingGroup = atoi(group != nullptr ? group : "0");
        rayTracingGroupSet = 1;
    }
    else
    {
        description.rayTracingGroup = -1;
    }
    return ok;
}

// The name is filled in on failure too, as "?" or as the refused id, because callers go on to
// check other attributes and put the name into their messages.
bool ShaderXMLHolder::CheckIdentifier(const DMNode* node, const char* word, String& name)
{
    const char* id = node->GetValue("id");
    if (id == nullptr)
    {
        Error("%s does not have 'id' attribute.", word);
        name = "?";
        return false;
    }
    name = id;
    if (id[0] == '_')
    {
        Error("%s id starts with an underscore.", word);
        return false;
    }
    return true;
}

// A node with a file attribute and no id pulls in the definitions of another file. That inner call
// has allowFiles off, so includes go one level deep and cannot loop. Entries take effect in node
// order, included ones at the place of their node. A missing array is fine in the main file, but
// an included file has to have it. After a failure the remaining nodes are still checked for id
// and value, but nothing is added and no further file is opened.
bool ShaderXMLHolder::ReadDefinitions(DMDatabase* from, bool allowFiles)
{
    // The version of the main file picks the array name for included files as well, whatever
    // version those state.
    const char* arrayName = description.version >= 0x20004 ? "definitions" : "constants";
    DMArray* array = from->GetArray(arrayName);
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        const char* id = node->GetValue("id");
        const char* file = node->GetValue("file");
        ShaderDefinition definition;
        bool ok = true;
        if (id == nullptr && file != nullptr)
        {
            if (failed)
            {
                continue;
            }
            if (!allowFiles)
            {
                Error("definition / general constant files are not allowed outside Shader XMLs.");
                failed = true;
                continue;
            }
            String filePath = ConcatStrings(directory, file);
            if (!CV_File_FileExists(filePath.CStr()))
            {
                Error("definition / general constant file path '%s' does not exist.", filePath.CStr());
                failed = true;
                continue;
            }
            DataManager* manager = DataManager::GetEngineInstance();
            // Dropping the registered copy makes an edited include show up at the next load.
            // Outside developer mode a copy that is already registered may be used.
            if (g_cvState.developer_mode)
            {
                manager->ReleaseDatabaseByName(filePath.CStr());
            }
            DMDatabase* included = manager->GetDatabase(filePath.CStr());
            if (included == nullptr || included->GetArray(arrayName) == nullptr ||
                !ReadDefinitions(included, false))
            {
                failed = true;
            }
            continue;
        }
        if (id == nullptr)
        {
            Error("%s does not have 'id' attribute.", kDefinitionWord);
            definition.name = "?";
            ok = false;
        }
        else
        {
            definition.name = id;
            if (id[0] == '_')
            {
                Error("%s id starts with an underscore.", kDefinitionWord);
                ok = false;
            }
        }
        const char* value = node->GetValue("value");
        if (value == nullptr)
        {
            Error("definition / general constant '%s' does not have 'value' attribute.",
                  definition.name.CStr());
            definition.valueKind = SHADER_VALUE_NONE;
            ok = false;
        }
        else
        {
            definition.value = value;
            definition.valueKind = DefinitionValueKind(value);
        }
        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        // Replacing in place keeps each name once in the list, and ReadConstants relies on that
        // when it stops at the first match. If A is "1" and later "2.0", one entry stays, with the
        // text "2.0" and the kind read from it. The pointer leads into the list, so nothing may be
        // added while it is in use.
        ShaderDefinition* existing = nullptr;
        for (ShaderDefinition& earlier : description.definitions)
        {
            if (earlier.name.Length() == definition.name.Length() && earlier.name == definition.name)
            {
                existing = &earlier;
                break;
            }
        }
        if (existing != nullptr)
        {
            // The new text decides how the value reads; keeping the old kind would misread it.
            existing->value = definition.value;
            existing->valueKind = definition.valueKind;
        }
        else
        {
            description.definitions.Add(definition);
        }
    }
    return !failed;
}

// The XML gives only a name and a semantic, and the type follows from the semantic: POSITION is a
// float vector of 4, NORMAL one of 3. The semantics of all nodes together have to form one of the
// accepted vertex formats.
bool ShaderXMLHolder::ReadVertexInputs()
{
    DMArray* array = database->GetArray("vertex_input");
    if (array == nullptr)
    {
        return true;
    }
    static const struct
    {
        const char* name;
        int32_t bit;
        TypeKind kind;
        int components;
    } kSemantics[] = {
        {"POSITION", VERTEX_INPUT_POSITION, TypeKind::Float, 4},
        {"COLOR", VERTEX_INPUT_COLOR, TypeKind::Float, 4},
        {"TEXTURE_COORDINATE_0", VERTEX_INPUT_TEXTURE_COORDINATE_0, TypeKind::Float, 2},
        {"NORMAL", VERTEX_INPUT_NORMAL, TypeKind::Float, 3},
        {"TEXTURE_COORDINATE_1", VERTEX_INPUT_TEXTURE_COORDINATE_1, TypeKind::Float, 2},
        {"TANGENT", VERTEX_INPUT_TANGENT, TypeKind::Float, 3},
        {"BITANGENT", VERTEX_INPUT_BITANGENT, TypeKind::Float, 3},
        {"4_BONE_INDICES", VERTEX_INPUT_4_BONE_INDICES, TypeKind::Int, 4},
        {"4_BONE_WEIGHTS", VERTEX_INPUT_4_BONE_WEIGHTS, TypeKind::Float, 4},
    };
    bool failed = false;
    // The limit equals the number of rows in kSemantics. With failed set before the loop, the
    // nodes are still checked for their messages, but none is stored.
    if (array->GetNumberOfNodes() >= 10)
    {
        Error("too many vertex input variables, the maximum is %i.", 9);
        failed = true;
    }
    uint32_t format = 0;
    for (DMNode* node : array->nodes)
    {
        ShaderVertexInput input;
        bool ok = CheckIdentifier(node, "vertex input variable", input.name);
        const char* semantic = node->GetValue("semantic");
        bool known = false;
        if (semantic != nullptr)
        {
            for (const auto& entry : kSemantics)
            {
                if (strcmp(entry.name, semantic) == 0)
                {
                    input.semantic = entry.bit;
                    input.type = MakeVectorType(entry.kind, entry.components);
                    input.type.qualifiers = kQualifierConst;
                    known = true;
                    break;
                }
            }
        }
        if (!known)
        {
            Error("vertex input variable '%s' has invalid semantic.", input.name.CStr());
            input.semantic = 0;
            ok = false;
        }
        // Gathered before the node is given up, so a node with a bad id but a known semantic does
        // not bring up the format message as well. An unknown semantic adds nothing.
        format |= (uint32_t)input.semantic;
        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool duplicate = false;
        for (const ShaderVertexInput& earlier : description.vertexInputs)
        {
            duplicate = duplicate || earlier.name == input.name;
        }
        if (ReportClash("vertex input", input.name.CStr(), false, duplicate))
        {
            failed = true;
            continue;
        }
        description.vertexInputs.Add(input);
    }
    static const uint32_t kFormats[] = {1, 7, 15, 47, 111, 385, 399, 495};
    bool validFormat = false;
    for (uint32_t valid : kFormats)
    {
        validFormat = validFormat || format == valid;
    }
    // The combined bits must equal one listed value exactly, so the order of the nodes does not
    // matter but the combination does. An array without nodes fails, whereas a file without the
    // array was accepted at the top. This message can follow those about single nodes.
    if (!validFormat || array->GetNumberOfNodes() == 0)
    {
        Error("vertex input format is invalid.");
        return false;
    }
    return !failed;
}

// Serves three arrays of the same layout: vertex, pixel and general constants. Duplicate names are
// looked for only in the list passed in, so the same name may stand in both the vertex and the
// pixel constants.
bool ShaderXMLHolder::ReadConstants(const char* arrayName, Array<ShaderConstant>& into)
{
    DMArray* array = database->GetArray(arrayName);
    if (array == nullptr)
    {
        return true;
    }
    static const NamedCode kSemantics[] = {
        {"WORLD_TRANSFORM", CONSTANT_SEMANTIC_WORLD_TRANSFORM},
        {"WORLD_VIEW_TRANSFORM", CONSTANT_SEMANTIC_WORLD_VIEW_TRANSFORM},
        {"WORLD_VIEW_PROJECTION_TRANSFORM", CONSTANT_SEMANTIC_WORLD_VIEW_PROJECTION_TRANSFORM},
        {"VIEW_TRANSFORM", CONSTANT_SEMANTIC_VIEW_TRANSFORM},
        {"VIEW_PROJECTION_TRANSFORM", CONSTANT_SEMANTIC_VIEW_PROJECTION_TRANSFORM},
    };
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        ShaderConstant constant;
        bool ok = true;
        const char* id = node->GetValue("id");
        if (id == nullptr)
        {
            Error("constant variable (%s) does not have 'id' attribute.", arrayName);
            constant.name = "?";
            ok = false;
        }
        else
        {
            constant.name = id;
            if (id[0] == '_')
            {
                Error("constant variable (%s) id starts with an underscore.", arrayName);
                ok = false;
            }
        }
        // Points into constant.name, so that string must not be changed from here on.
        const char* name = constant.name.CStr();

        // Without a count attribute the constant is a single value. The text is a literal or the
        // name of a definition read earlier. An unknown name, or a definition that is not an
        // integer, leaves 0, which the range check below refuses.
        int32_t count = 1;
        const char* countText = node->GetValue("count");
        if (countText != nullptr)
        {
            if (IsIntegerLiteral(countText))
            {
                count = ConvertIntegerLiteral(countText);
            }
            else
            {
                count = 0;
                for (const ShaderDefinition& definition : description.definitions)
                {
                    if (definition.name == countText)
                    {
                        if (definition.valueKind == SHADER_VALUE_INT)
                        {
                            count = ConvertIntegerLiteral(definition.value.CStr());
                        }
                        break;
                    }
                }
            }
        }
        // The renderer keeps a constant's size in 16 bits: a larger one could not be copied whole.
        int64_t elementBytes = TypeFromTableName(node->GetValue("type")).components < 2 ? 64 : 16;
        // At 16 bytes for a four-component vector, 4095 elements make 65520 bytes and pass, while
        // 4096 make 65536 and fail. A matrix counts as 64 bytes whatever its size, so 1023 is its
        // limit. The product is made in 64 bits, as a large count would overflow 32.
        if (count < 1 || (int64_t)count * elementBytes > 65535)
        {
            Error("constant variable (%s) '%s' has invalid count.", arrayName, name);
            ok = false;
        }

        constant.type = TypeFromTableName(node->GetValue("type"));
        constant.type.qualifiers = kQualifierConst;
        // Array size 0 means not an array, so a count of 1 gives the same type as no count.
        constant.type.arraySize = count == 1 ? 0 : count;
        const Type& type = constant.type;
        // Only matrices and four-component vectors pass, in line with the 64 and 16 bytes used for
        // sizes here. FLOAT4, INT4 and FLOAT3X3 are accepted, FLOAT3 and BOOL are not.
        bool vectorOrMatrix = type.matrixSize != 0 || type.components == 4;
        if ((type.kind != TypeKind::Float && type.kind != TypeKind::Int) || !vectorOrMatrix)
        {
            Error("constant variable (%s) '%s' has invalid type.", arrayName, name);
            ok = false;
        }

        const char* semantic = node->GetValue("semantic");
        constant.semantic = CONSTANT_SEMANTIC_NONE;
        if (semantic != nullptr)
        {
            int32_t code = LookUpCode(kSemantics, sizeof(kSemantics) / sizeof(kSemantics[0]), semantic, -1);
            if (code < 0)
            {
                Error("constant variable (%s) '%s' has invalid semantic.", arrayName, name);
                constant.semantic = CONSTANT_SEMANTIC_INVALID;
                ok = false;
            }
            else
            {
                constant.semantic = code;
            }
        }

        // A FLOAT4X4 with count 3 gives 64 * 3 = 192. This also runs for a constant already
        // refused for its count, which is why the size is worked out in 64 bits and capped before
        // the cast.
        int64_t size = type.components < 2 ? 64 : 16;
        if (type.arraySize != 0)
        {
            size *= type.arraySize;
        }
        constant.byteSize = size > INT32_MAX ? INT32_MAX : (int32_t)size;

        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool duplicate = false;
        for (const ShaderConstant& earlier : into)
        {
            duplicate = duplicate || earlier.name == constant.name;
        }
        if (ReportClash("shader constant", name, false, duplicate))
        {
            failed = true;
            continue;
        }
        into.Add(constant);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadVertexOutputs()
{
    DMArray* array = database->GetArray("vertex_output");
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    bool positionSeen = false;
    for (DMNode* node : array->nodes)
    {
        ShaderVertexOutput output;
        bool ok = CheckIdentifier(node, "vertex output variable", output.name);
        output.type = TypeFromTableName(node->GetValue("type"));
        if (!IsCompleteType(output.type))
        {
            Error("vertex output variable '%s' has invalid type.", output.name.CStr());
            ok = false;
        }
        const char* semantic = node->GetValue("semantic");
        if (semantic != nullptr && strcmp(semantic, "COLOR") == 0)
        {
            output.semantic = VERTEX_OUTPUT_COLOR;
        }
        else if (semantic != nullptr && strcmp(semantic, "POSITION") == 0)
        {
            output.semantic = VERTEX_OUTPUT_POSITION;
        }
        else
        {
            // Any other text, and a missing semantic too, counts as a texture coordinate and is
            // not an error.
            output.semantic = VERTEX_OUTPUT_TEXTURE_COORDINATE;
        }
        if (output.semantic == VERTEX_OUTPUT_POSITION)
        {
            if (positionSeen)
            {
                Error("multiple vertex output variables with semantic 'POSITION' exist.");
                ok = false;
            }
            // Set even when the node fails for another reason, so that a second position is still
            // reported.
            positionSeen = true;
        }
        if (!ok)
        {
            failed = true;
            continue;
        }
        // The index is the number of stored outputs with the same semantic. For one COLOR output
        // followed by two without a semantic, the indices are 0, 0 and 1. The node order in the
        // file therefore sets the numbering, and moving a node can change it.
        int32_t index = 0;
        for (const ShaderVertexOutput& earlier : description.vertexOutputs)
        {
            index += earlier.semantic == output.semantic ? 1 : 0;
        }
        output.semanticIndex = index;
        if (failed)
        {
            continue;
        }
        bool duplicate = false;
        for (const ShaderVertexOutput& earlier : description.vertexOutputs)
        {
            duplicate = duplicate || earlier.name == output.name;
        }
        if (ReportClash("vertex output", output.name.CStr(), false, duplicate))
        {
            failed = true;
            continue;
        }
        description.vertexOutputs.Add(output);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadPixelTextures()
{
    DMArray* array = database->GetArray("pixel_textures");
    if (array == nullptr)
    {
        return true;
    }
    static const NamedCode kAddress[] = {{"CLAMP", 1}, {"WRAP", 2}, {"MIRROR", 3}};
    static const NamedCode kFilter[] = {{"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}};
    static const NamedCode kDimensions[] = {{"2D", 0}, {"3D", 1}, {"CUBE", 2}};
    bool failed = false;
    if (array->GetNumberOfNodes() >= 9)
    {
        Error("too many pixel texture variables, the maximum is %i.", 8);
        failed = true;
    }
    for (DMNode* node : array->nodes)
    {
        ShaderPixelTexture texture;
        bool ok = CheckIdentifier(node, "pixel texture variable", texture.name);
        const char* name = texture.name.CStr();

        const char* slot = node->GetValue("slot");
        texture.slot = slot != nullptr ? atoi(slot) : -1;
        // A texture without a slot gets -1 and passes here; whether it needs one depends on the
        // stages and is settled in CheckPixelTextures. A slot that is written must not be
        // negative, so "-1" in the file is refused.
        if (texture.slot < -1 || (slot != nullptr && texture.slot < 0))
        {
            Error("pixel texture variable '%s' has invalid slot.", name);
            ok = false;
        }

        const char* typeText = node->GetValue("type");
        std::string typeName = typeText != nullptr ? typeText : "";
        // The mark comes off before the lookup: "CUBE[]" is looked up as "CUBE", which gives
        // dimension 2, and the array size becomes -1. That value stands for an array whose size is
        // not given.
        bool isArray = CutArrayMark(typeName);
        int32_t dimension = typeText != nullptr ? LookUpCode(kDimensions, 3, typeName.c_str(), -1) : -1;
        texture.type = MakeTextureType(dimension < 0 ? kNoTextureDimension : dimension);
        texture.type.arraySize = isArray ? -1 : 0;
        if (dimension < 0)
        {
            Error("pixel texture variable '%s' has invalid type.", name);
            ok = false;
        }

        // Ties each attribute to the field it fills and to the kind of names it accepts. An absent
        // attribute stores 0, which no name in the two lists has, so it can be told from a chosen
        // mode. The first bad value ends the loop, so a texture reports at most one bad mode.
        struct
        {
            const char* attribute;
            int32_t* field;
            bool filter;
        } modes[] = {
            {"address_u", &texture.addressU, false},  {"address_v", &texture.addressV, false},
            {"address_w", &texture.addressW, false},  {"filter_mag", &texture.filterMag, true},
            {"filter_min", &texture.filterMin, true}, {"filter_mip", &texture.filterMip, true},
        };
        for (const auto& mode : modes)
        {
            const char* value = node->GetValue(mode.attribute);
            if (value == nullptr)
            {
                *mode.field = 0;
                continue;
            }
            // The 3 is the length of both kFilter and kAddress. A name added to either list is not
            // found until this number follows.
            int32_t code = LookUpCode(mode.filter ? kFilter : kAddress, 3, value, -1);
            if (code < 0)
            {
                Error(mode.filter ? "pixel texture variable '%s' has invalid filter mode."
                                  : "pixel texture variable '%s' has invalid address mode.",
                      name);
                ok = false;
                break;
            }
            *mode.field = code;
        }

        const char* source = node->GetValue("source");
        if (source != nullptr)
        {
            const ShaderBitmapHooks& hooks = GetShaderBitmapHooks();
            cv_bitmap_t* bitmap = hooks.acquire != nullptr ? hooks.acquire(source) : nullptr;
            texture.AdoptSource(bitmap);
            // Without a graphics layer (the command-line tool) no bitmap is loaded; the file must exist.
            const bool found = hooks.acquire != nullptr ? bitmap != nullptr : SourceFileExists(source);
            if (!found)
            {
                Error("pixel texture variable '%s' has invalid source.", name);
                ok = false;
            }
        }

        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool slotUsed = false;
        bool duplicate = false;
        for (const ShaderPixelTexture& earlier : description.pixelTextures)
        {
            // Slot -1 is left out of the comparison, or two textures without a slot would clash.
            slotUsed = slotUsed || (texture.slot >= 0 && earlier.slot == texture.slot);
            duplicate = duplicate || earlier.name == texture.name;
        }
        if (ReportClash("pixel texture", name, slotUsed, duplicate))
        {
            failed = true;
            continue;
        }
        description.pixelTextures.Add(texture);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadPixelOutputs()
{
    DMArray* array = database->GetArray("pixel_output");
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        String name;
        // The id is all there is to check, so the node can be left at once instead of going on to
        // other attributes.
        if (!CheckIdentifier(node, "pixel output variable", name))
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        if (ReportClash("pixel output", name.CStr(), false, description.pixelOutputs.IndexOf(name) >= 0))
        {
            failed = true;
            continue;
        }
        description.pixelOutputs.Add(name);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadBuffers()
{
    DMArray* array = database->GetArray("buffers");
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        ShaderBufferVariable buffer;
        bool ok = CheckIdentifier(node, "buffer variable", buffer.name);
        const char* name = buffer.name.CStr();
        const char* slot = node->GetValue("slot");
        buffer.slot = slot != nullptr ? atoi(slot) : -1;
        // Unlike a pixel texture, a buffer must state its slot. The slot has to be unique among
        // the buffers; textures and ray payloads are not compared with it.
        if (slot == nullptr || buffer.slot < 0)
        {
            Error("buffer variable '%s' has invalid slot.", name);
            ok = false;
        }

        const char* typeText = node->GetValue("type");
        std::string typeName = typeText != nullptr ? typeText : "";
        bool isArray = CutArrayMark(typeName);
        // The names are tried in order: the common table, then INDEX, the UINT names and IMAGE2D.
        // The buffer mark is set before the completeness test, so a table type is tested in the
        // form in which it is stored.
        Type type = TypeFromTableName(typeName.c_str());
        type.isBuffer = true;
        if (!IsCompleteType(type))
        {
            int components = UIntComponents(typeName.c_str());
            if (typeName == "INDEX")
            {
                // An index buffer reads as unsigned triples. The flag is what tells it from a
                // UINT3 buffer, which has the same kind and component count.
                type = MakeVectorType(TypeKind::UInt, 3);
                type.isBuffer = true;
                type.isIndexBuffer = true;
            }
            else if (components > 0)
            {
                type = MakeVectorType(TypeKind::UInt, components);
                type.isBuffer = true;
            }
            else if (typeName == "IMAGE2D")
            {
                // Starts again from a fresh Type, which drops the buffer mark set above. Here "[]"
                // asks for the const qualifier and not for an array, so isArray is cleared to keep
                // the array size below from being set.
                type = Type();
                type.kind = TypeKind::Float;
                type.qualifiers = isArray ? kQualifierConst : 0;
                isArray = false;
            }
            else
            {
                type = Type();
            }
        }
        if (isArray)
        {
            type.arraySize = -1;
        }
        buffer.type = type;
        if (typeText == nullptr || !IsCompleteType(buffer.type))
        {
            Error("buffer variable '%s' has invalid type.", name);
            ok = false;
        }

        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool slotUsed = false;
        bool duplicate = false;
        for (const ShaderBufferVariable& earlier : description.buffers)
        {
            slotUsed = slotUsed || earlier.slot == buffer.slot;
            duplicate = duplicate || earlier.name == buffer.name;
        }
        if (ReportClash("buffer", name, slotUsed, duplicate))
        {
            failed = true;
            continue;
        }
        description.buffers.Add(buffer);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadImages()
{
    DMArray* array = database->GetArray("images");
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        ShaderImageVariable image;
        bool ok = CheckIdentifier(node, "image variable", image.name);
        const char* type = node->GetValue("type");
        image.type = MakeImageType();
        if (type == nullptr || strcmp(type, "2D") != 0)
        {
            // MakeImageType gives a type that would pass IsCompleteType, so the dimension is taken
            // away again for an image that is not "2D".
            image.type.imageDimension = kNoImageDimension;
            Error("image variable '%s' has invalid type.", image.name.CStr());
            ok = false;
        }
        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool duplicate = false;
        for (const ShaderImageVariable& earlier : description.images)
        {
            duplicate = duplicate || earlier.name == image.name;
        }
        if (ReportClash("image", image.name.CStr(), false, duplicate))
        {
            failed = true;
            continue;
        }
        description.images.Add(image);
    }
    return !failed;
}

bool ShaderXMLHolder::ReadRayPayloads()
{
    DMArray* array = database->GetArray("ray_payloads");
    if (array == nullptr)
    {
        return true;
    }
    bool failed = false;
    for (DMNode* node : array->nodes)
    {
        ShaderRayPayload payload;
        bool ok = CheckIdentifier(node, "ray payload variable", payload.name);
        const char* name = payload.name.CStr();
        const char* slot = node->GetValue("slot");
        payload.slot = slot != nullptr ? atoi(slot) : -1;
        if (slot == nullptr || payload.slot < 0)
        {
            Error("ray payload variable '%s' has invalid slot.", name);
            ok = false;
        }
        const char* typeText = node->GetValue("type");
        bool badStruct = false;
        // The text is tried as a table type, then as a UINT name, and otherwise becomes the name
        // of a struct. "FLOAT3" gives a float vector, "HitInfo" a struct called HitInfo; whether
        // shader code declares that struct is not checked here. With missing or empty text the
        // kind stays None and the payload is refused below.
        if (typeText != nullptr && typeText[0] != 0)
        {
            payload.type = TypeFromTableName(typeText);
            if (!IsCompleteType(payload.type))
            {
                int components = UIntComponents(typeText);
                if (components > 0)
                {
                    payload.type = MakeVectorType(TypeKind::UInt, components);
                }
                else
                {
                    payload.type = MakeStructType(typeText);
                    // A struct name is held to the same rule as the ids: no leading underscore.
                    badStruct = typeText[0] == '_';
                }
            }
        }
        if (payload.type.kind == TypeKind::None || badStruct)
        {
            Error("ray payload variable '%s' has invalid type.", name);
            ok = false;
        }
        const char* input = node->GetValue("input");
        // The spellings are compared exactly, so other text, "True" included, means the payload is
        // not the input. How many inputs there may be is checked in CheckInputPayload, when the
        // stages are known too.
        payload.isInput = input != nullptr && (strcmp(input, "1") == 0 || strcmp(input, "true") == 0 ||
                                               strcmp(input, "TRUE") == 0);
        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        bool slotUsed = false;
        bool duplicate = false;
        for (const ShaderRayPayload& earlier : description.rayPayloads)
        {
            slotUsed = slotUsed || earlier.slot == payload.slot;
            duplicate = duplicate || earlier.name == payload.name;
        }
        if (ReportClash("ray payload", name, slotUsed, duplicate))
        {
            failed = true;
            continue;
        }
        description.rayPayloads.Add(payload);
    }
    return !failed;
}

// Compares a new source with those already stored, so node order matters. A source for all targets
// may be followed by one of the same stage for fewer targets, but in the reverse order the two
// overlap and the second is refused. A ray tracing stage allows no other source beside it, not
// even one of its own stage for different targets.
bool ShaderXMLHolder::CheckSource(const ShaderSource& source)
{
    for (const ShaderSource& earlier : description.sources)
    {
        if (earlier.stage == source.stage)
        {
            if (earlier.targets == SHADER_TARGET_ALL)
            {
                if (source.targets == SHADER_TARGET_ALL)
                {
                    Error("multiple %s shader sources target all targets.", ShaderStageName(source.stage));
                    return false;
                }
            }
            else if ((earlier.targets & source.targets) != 0)
            {
                Error("multiple %s shader sources target the same target.", ShaderStageName(source.stage));
                return false;
            }
        }
        if (IsRayTracingStage(source.stage) || IsRayTracingStage(earlier.stage))
        {
            Error("incompatible shader types '%s' and '%s' in the same Shader XML.",
                  ShaderStageName(source.stage), ShaderStageName(earlier.stage));
            return false;
        }
    }
    return true;
}

bool ShaderXMLHolder::ReadSourceFile(const String& filePath, String& code)
{
    std::string bytes;
    if (!ReadWholeFile(filePath.CStr(), bytes))
    {
        Error("failed to open or read shader source file '%s'.", filePath.CStr());
        return false;
    }
    code.Assign(bytes.data(), (int)bytes.size());
    return true;
}

// Finds the line where the CDATA of each source node starts, so that a source knows its place in
// the XML file. It scans the raw text instead of the database. Each node that is not commented out
// adds one entry in file order, because ReadSourceArray looks entries up by node index; skipping a
// node would shift all later ones. When the file or the array is not found, no entry is added.
void ShaderXMLHolder::ScanCdataLines()
{
    std::string text;
    if (path.IsEmpty() || !ReadWholeFile(path.CStr(), text))
    {
        return;
    }
    size_t match = std::string::npos;
    for (size_t at = text.find("<array"); at != std::string::npos; at = text.find("<array", at + 1))
    {
        // The 6 is the length of "<array". The id has to be the first attribute and in double
        // quotes, though blanks may stand around the equals sign. A tag that does not fit, or that
        // lies in a comment, is passed over and the search goes on.
        size_t cursor = SkipBlanks(text, at + 6);
        if (!Expect(text, cursor, "id"))
        {
            continue;
        }
        cursor = SkipBlanks(text, cursor);
        if (!Expect(text, cursor, "="))
        {
            continue;
        }
        cursor = SkipBlanks(text, cursor);
        if (!Expect(text, cursor, "\"sources\"") || InsideComment(text, at))
        {
            continue;
        }
        match = at;
        break;
    }
    if (match == std::string::npos)
    {
        return;
    }
    size_t first = text.find("<node", match);
    if (first == std::string::npos)
    {
        return;
    }
    size_t end = text.find("</array", first);
    if (end == std::string::npos)
    {
        return;
    }
    // Lines count from 1. The count carries on from one CDATA mark to the next, with origin as the
    // place where it stopped, so no stretch is counted twice. Marks after 11 and 30 line feeds
    // give the entries 12 and 31.
    int32_t counter = 1;
    size_t origin = 0;
    for (size_t node = first; node != std::string::npos && node <= end; node = text.find("<node", node + 1))
    {
        if (InsideComment(text, node))
        {
            continue;
        }
        size_t cdata = text.find("<![CDATA[", node);
        size_t close = text.find("/>", node);
        if (close == std::string::npos)
        {
            close = text.find("</node", node);
        }
        // The mark found may belong to a later node, so it counts only when it comes before the
        // end of this one. A node with a file attribute that closes with "/>" ends before the next
        // mark and gets the placeholder 1.
        if (cdata != std::string::npos && close != std::string::npos && cdata <= close)
        {
            for (size_t i = origin; i < cdata; ++i)
            {
                counter += text[i] == '\n' ? 1 : 0;
            }
            origin = cdata;
            cdataLines.Add(counter);
        }
        else
        {
            cdataLines.Add(1);
        }
    }
}

// Without code, only the stage and targets of the nodes are read, no source file is opened and a
// missing array is accepted. With code, the array is required and each node must give its text by
// exactly one of file and CDATA.
bool ShaderXMLHolder::ReadSourceArray(bool withCode)
{
    static const NamedCode kStages[] = {
        {"vertex", SHADER_STAGE_VERTEX}, {"pixel", SHADER_STAGE_PIXEL}, {"rchit", SHADER_STAGE_RCHIT},
        {"rgen", SHADER_STAGE_RGEN},     {"rmiss", SHADER_STAGE_RMISS},
    };
    // ReadSources can arrive here with no database set. That case is reported like a missing
    // array.
    DMArray* array = database != nullptr ? database->GetArray("sources") : nullptr;
    if (array == nullptr)
    {
        if (withCode)
        {
            Error("required array '%s' does not exist.", "sources");
            return false;
        }
        return true;
    }
    if (withCode && array->GetNumberOfNodes() > 0)
    {
        ScanCdataLines();
    }
    // Emptied so that ReadSources replaces the entries a description-only load has stored.
    // Otherwise CheckSource would find each source clashing with its own earlier entry.
    description.sources.Empty();
    bool failed = false;
    for (int i = 0; i < array->GetNumberOfNodes(); ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        ShaderSource source;
        bool ok = true;
        if (withCode)
        {
            source.line = i < cdataLines.count ? cdataLines[i] : 1;
        }
        const char* type = node->GetValue("type");
        int32_t stage = type != nullptr ? LookUpCode(kStages, 5, type, -1) : -1;
        if (stage < 0)
        {
            Error("shader source %i has invalid type.", i + 1);
            source.stage = SHADER_STAGE_INVALID;
            ok = false;
        }
        else
        {
            source.stage = stage;
            // The two sides must agree: a ray tracing stage without a group is refused, and so is
            // a vertex or pixel stage with one.
            if ((rayTracingGroupSet != 0) != IsRayTracingStage(stage))
            {
                Error("'ray_tracing_group' must be set in 'info' array for ray tracing shaders, and must not "
                      "be "
                      "set for non ray tracing shaders.");
                ok = false;
            }
            // One bit per stage code, set even when the node fails on another point. The checks at
            // the end of ReadDescription go by this mask.
            description.stageMask |= 1u << stage;
        }
        const char* target = node->GetValue("target");
        source.targets = target != nullptr ? ParseTargetList(target) : SHADER_TARGET_ALL;
        if (source.targets == 0)
        {
            Error("shader source %i has invalid target(s).", i + 1);
            ok = false;
        }
        if (withCode)
        {
            const char* file = node->GetValue("file");
            const char* cdata = node->GetValue("CDATA");
            if (file != nullptr && cdata != nullptr)
            {
                Error("shader source %i defines both file and CDATA.", i + 1);
                ok = false;
            }
            else if (file == nullptr && cdata == nullptr)
            {
                Error("shader source %i does not define source code.", i + 1);
                ok = false;
            }
            else if (file != nullptr)
            {
                source.path = ConcatStrings(directory, file);
                // The read stands before ok in the expression, so the file is still tried, and a
                // failure reported, when the node already has an error.
                ok = ReadSourceFile(source.path, source.code) && ok;
            }
            else
            {
                source.path = path;
                // Blank lines before the code move its first line down; blanks on the code's line stay.
                const char* start = cdata;
                int32_t lineFeeds = 0;
                const char* c = cdata;
                for (; *c != 0; ++c)
                {
                    unsigned char byte = (unsigned char)*c;
                    if (byte >= 0x21 && byte <= 0x7F)
                    {
                        break;
                    }
                    if (byte == '\n')
                    {
                        ++lineFeeds;
                        start = c + 1;
                    }
                }
                source.line += lineFeeds;
                source.code = start;
            }
        }
        if (!ok)
        {
            failed = true;
            continue;
        }
        if (failed)
        {
            continue;
        }
        // Runs before the source is added, so it is not compared with itself.
        if (!CheckSource(source))
        {
            failed = true;
            continue;
        }
        description.sources.Add(source);
    }
    return !failed;
}

// The rule depends on the stages, so this has to run after the sources are read. With a pixel
// stage the slot is optional but array types are refused; without one, arrays are allowed but a
// slot is required. The loop does not stop at the first bad texture, so one load reports them all.
bool ShaderXMLHolder::CheckPixelTextures()
{
    if (description.sources.count == 0 || description.pixelTextures.count == 0)
    {
        return true;
    }
    bool ok = true;
    bool pixel = (description.stageMask & (1u << SHADER_STAGE_PIXEL)) != 0;
    for (const ShaderPixelTexture& texture : description.pixelTextures)
    {
        if (pixel && texture.type.arraySize != 0)
        {
            Error(
                "the type of pixel texture variable '%s' is array, which is not supported with pixel shaders",
                texture.name.CStr());
            ok = false;
        }
        else if (!pixel && texture.slot < 0)
        {
            Error("pixel texture variable '%s' does not have slot specified (required for ray tracing "
                  "shaders).",
                  texture.name.CStr());
            ok = false;
        }
    }
    return ok;
}

// At most one payload may be the input, whatever the stages are. The stages named in the second
// message need exactly one, while a file with other stages may do without. A description without
// sources has an empty stage mask, so only the upper limit applies to it.
bool ShaderXMLHolder::CheckInputPayload()
{
    int inputs = 0;
    for (const ShaderRayPayload& payload : description.rayPayloads)
    {
        inputs += payload.isInput ? 1 : 0;
    }
    if (inputs > 1)
    {
        Error("only one input ray payload variable may be defined.");
        return false;
    }
    // The mask is a literal, so it has to follow if the stage codes that ReadSourceArray shifts
    // into stageMask change. CheckGeneralConstants uses the same one.
    if (inputs == 0 && (description.stageMask & 0x14) != 0)
    {
        Error("an input ray payload variable must be defined for '%s' and '%s' shaders.", "rchit", "rmiss");
        return false;
    }
    return true;
}

// Looks at the general constants only; vertex and pixel constants do not count here.
// ReadDescription fills that list from version 0x20004 on, so older files pass.
bool ShaderXMLHolder::CheckGeneralConstants()
{
    if ((description.stageMask & 0x14) != 0 && description.constants.count > 0)
    {
        Error("constants are not allowed in '%s' and '%s' shaders.", "rchit", "rmiss");
        return false;
    }
    return true;
}

} // namespace ShaderTool
