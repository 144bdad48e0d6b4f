/*
 * Takes a Shader XML description to translated text and compiled code for each requested target.
 * Translate loads the description if needed, narrows the targets, checks them and lists the
 * matching sources as tasks. Each task is preprocessed and parsed, then passed target by target
 * through a translator, StoreOutput and, where the target calls for it, Compile. There is one
 * parser and one preprocessor, so a task has to finish its targets before the next begins. Work
 * reports into pending, and FlushMessages moves that into accumulated; results per stage collect
 * in stageCode.
 */
#include "shadertool/TranslationContext.h"

#include <cstdint>
#include <cstring>

#include "cv/File.h"
#include "shadertool/GLSLTranslator.h"
#include "shadertool/HLSL12Translator.h"
#include "shadertool/HLSLTranslator.h"
#include "shadertool/PSSLTranslator.h"
#include "shadertool/SPIRVTranslator.h"

namespace ShaderTool
{

namespace
{

// Entry i has to describe the target with bit 1u << i, because translators and capabilities are
// indexed by that i in some places and by TargetIndex in others. The number after the bit selects
// the slot in compilers; the flag tells whether the result is compiled code or the text itself.
const TargetInfo kTargets[kTargetCount] = {
    {"ESSL20", SHADER_TARGET_ESSL20, 0, false}, {"ESSL30", SHADER_TARGET_ESSL30, 0, false},
    {"GLSL21", SHADER_TARGET_GLSL21, 0, false}, {"GLSL31", SHADER_TARGET_GLSL31, 0, false},
    {"HLSL9", SHADER_TARGET_HLSL9, 1, false},   {"HLSL11", SHADER_TARGET_HLSL11, 1, true},
    {"HLSL12", SHADER_TARGET_HLSL12, 2, true},  {"PSSL", SHADER_TARGET_PSSL, 3, true},
    {"SPIRV", SHADER_TARGET_SPIRV, 0, true},
};

// Ties each compile level to the one target it applies to, so that Compile can pass over the
// levels of other targets.
const struct
{
    const char* name;
    uint32_t level;
    uint32_t target;
} kCompileLevels[] = {
    {"HLSL11_DEFAULT", COMPILE_LEVEL_HLSL11_DEFAULT, SHADER_TARGET_HLSL11},
    {"HLSL11_LOW", COMPILE_LEVEL_HLSL11_LOW, SHADER_TARGET_HLSL11},
    {"HLSL12_DEFAULT", COMPILE_LEVEL_HLSL12_DEFAULT, SHADER_TARGET_HLSL12},
    {"HLSL12_XBOX_ONE", COMPILE_LEVEL_HLSL12_XBOX_ONE, SHADER_TARGET_HLSL12},
    {"HLSL12_XBOX_SX", COMPILE_LEVEL_HLSL12_XBOX_SX, SHADER_TARGET_HLSL12},
    {"PSSL_GNM", COMPILE_LEVEL_PSSL_GNM, SHADER_TARGET_PSSL},
    {"PSSL_AGC", COMPILE_LEVEL_PSSL_AGC, SHADER_TARGET_PSSL},
};

// Finds a single target only; a mask with two bits set matches no entry and gives -1.
int TargetIndex(uint32_t bit)
{
    for (int i = 0; i < kTargetCount; ++i)
    {
        if (kTargets[i].bit == bit)
        {
            return i;
        }
    }
    return -1;
}

// Never returns null, so the result can go straight into a message.
const char* TargetName(uint32_t bit)
{
    const TargetInfo* info = FindTargetInfo(bit);
    return info != nullptr ? info->name : "?";
}

// Makes room for length more bytes: an owned buffer grows to twice what it then needs.
bool Reserve(ByteBuffer& buffer, int64_t length)
{
    // The sum is made in 64 bits, and the limit of half of INT32_MAX keeps the doubled capacity
    // below within int32_t.
    int64_t needed = (int64_t)buffer.size + length;
    if (buffer.size < 0 || needed > INT32_MAX / 2)
    {
        return false;
    }
    if (needed <= buffer.capacity && (buffer.data != nullptr || needed == 0))
    {
        return true;
    }
    // An external buffer is neither freed nor replaced here, so it fails once it is full.
    if (buffer.external)
    {
        return false;
    }
    // With 10 bytes used and 6 more wanted, 16 are needed and 32 are allocated, which keeps
    // repeated appends from copying each time.
    int32_t capacity = (int32_t)(needed * 2);
    uint8_t* block = new uint8_t[(size_t)capacity];
    if (buffer.size > 0 && buffer.data != nullptr)
    {
        memcpy(block, buffer.data, (size_t)buffer.size);
    }
    // The old block goes only after its bytes have been copied.
    delete[] buffer.data;
    buffer.data = block;
    buffer.capacity = capacity;
    return true;
}

} // namespace

// Gives null for an unknown bit or for a mask of several targets.
const TargetInfo* FindTargetInfo(uint32_t bit)
{
    int index = TargetIndex(bit);
    return index >= 0 ? &kTargets[index] : nullptr;
}

const char* CompileLevelName(uint32_t level)
{
    for (const auto& entry : kCompileLevels)
    {
        if (entry.level == level)
        {
            return entry.name;
        }
    }
    return nullptr;
}

// Returns 0 for an unknown level, which matches no target bit.
uint32_t CompileLevelTarget(uint32_t level)
{
    for (const auto& entry : kCompileLevels)
    {
        if (entry.level == level)
        {
            return entry.target;
        }
    }
    return 0;
}

// The closing zero is counted in the size, so texts appended in turn stay separate: "ab" adds 3
// bytes. A null text adds a lone zero. On failure the buffer's contents and size are unchanged.
bool AppendTerminatedString(ByteBuffer& buffer, const char* text)
{
    size_t length = text != nullptr ? strlen(text) : 0;
    if (length > (size_t)INT32_MAX / 2 || !Reserve(buffer, (int64_t)length + 1))
    {
        return false;
    }
    if (length > 0)
    {
        memcpy(buffer.data + buffer.size, text, length);
    }
    buffer.data[buffer.size + (int32_t)length] = 0;
    buffer.size += (int32_t)length + 1;
    return true;
}

// Appending nothing succeeds, even with a null pointer; a negative length, or null with a positive
// length, fails.
bool AppendBytes(ByteBuffer& buffer, const uint8_t* bytes, int32_t length)
{
    if (length <= 0 || bytes == nullptr)
    {
        return length == 0;
    }
    if (!Reserve(buffer, length))
    {
        return false;
    }
    memcpy(buffer.data + buffer.size, bytes, (size_t)length);
    buffer.size += length;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Construction

TranslationContext::TranslationContext() : parser(&pending), preprocessor(&pending)
{
    // The holder reports into the same place as the parser and preprocessor, so one flush collects
    // the messages of them all.
    holder.report = &pending;
    TargetCapabilities* table = CreateTargetCapabilityTable();
    for (int i = 0; i < kTargetCount; ++i)
    {
        // Has to keep the table's order, because CheckTargetCapabilities pairs entry i with bit 1u
        // << i.
        capabilities.Add(table[i]);
    }
    delete[] table;
}

// The context owns its translators and compilers. Deleting an empty slot does nothing.
TranslationContext::~TranslationContext()
{
    for (Translator*& translator : translators)
    {
        delete translator;
        translator = nullptr;
    }
    for (ShaderCompiler*& compiler : compilers)
    {
        delete compiler;
        compiler = nullptr;
    }
}

// Can be called again: translators that exist are kept and those missing from the mask's targets
// are added. An empty directory means that StoreOutput writes no files.
bool TranslationContext::Initialize(uint32_t targetMask, const char* directory, bool trackTimeStamps)
{
    for (int i = 0; i < kTargetCount; ++i)
    {
        uint32_t bit = 1u << i;
        if ((targetMask & bit) != 0 && translators[i] == nullptr)
        {
            translators[i] = CreateTranslator(bit);
        }
    }
    outputDirectory = directory != nullptr ? directory : "";
    if (!outputDirectory.IsEmpty())
    {
        char last = outputDirectory[outputDirectory.Length() - 1];
        // The base name is appended directly later on, so "out" has to become "out/".
        if (last != '/' && last != '\\')
        {
            outputDirectory.Append("/");
        }
    }
    // The two flags go together, since ParseSource can only judge a source's age if the
    // preprocessor tracks file times.
    preprocessor.trackFileTimes = trackTimeStamps;
    checkUpToDate = trackTimeStamps;
    return true;
}

// Gives null for anything but a single known target. The caller owns the result, which reports
// into pending.
Translator* TranslationContext::CreateTranslator(uint32_t target)
{
    switch (target)
    {
    case SHADER_TARGET_ESSL20:
        return new ESSL20Translator(&pending);
    case SHADER_TARGET_ESSL30:
        return new ESSL30Translator(&pending);
    case SHADER_TARGET_GLSL21:
        return new GLSL21Translator(&pending);
    case SHADER_TARGET_GLSL31:
        return new GLSL31Translator(&pending);
    case SHADER_TARGET_HLSL9:
        return new HLSL9Translator(&pending);
    case SHADER_TARGET_HLSL11:
        return new HLSL11Translator(&pending);
    case SHADER_TARGET_HLSL12:
        return new HLSL12Translator(&pending);
    case SHADER_TARGET_PSSL:
        return new PSSLTranslator(&pending);
    case SHADER_TARGET_SPIRV:
        return new SPIRVTranslator(&pending);
    default:
        return nullptr;
    }
}

// Prepares for another Shader XML but keeps the translators, the compilers and the output
// directory. Translate does not empty stageCode itself, so without this call new code is appended
// to that of the previous run.
void TranslationContext::Reset()
{
    outputBaseName.Clear();
    pending.Clear();
    accumulated.Clear();
    for (Translator* translator : translators)
    {
        if (translator != nullptr)
        {
            translator->Reset();
        }
    }
    parser.Reset();
    preprocessor.Reset(nullptr, nullptr);
    for (ByteBuffer& buffer : stageCode.stages)
    {
        buffer.Free();
    }
    stageCode.stageBits = 0;
    // The tasks point into the holder's description and so go before the holder is reset.
    sourceTasks.Empty();
    holder.Reset();
    holder.path.Clear();
    for (uint32_t& mask : stageSpecificTargets)
    {
        mask = 0;
    }
    newestTimeStamp = 0;
}

// Moves pending into accumulated, under a heading if the title is not empty. Error flags are
// joined with OR, so an error from an earlier flush is not lost.
void TranslationContext::FlushMessages(const char* title)
{
    if (title != nullptr && title[0] != 0)
    {
        accumulated.text.AppendFormat("%s:\n", title);
        accumulated.hasText = true;
    }
    accumulated.text.Append(pending.text.CStr(), pending.text.Length());
    accumulated.hasText = accumulated.hasText || pending.hasText;
    accumulated.hasErrors = accumulated.hasErrors || pending.hasErrors;
    pending.Clear();
}

// Messages of the load wait in pending until FlushMessages is called.
bool TranslationContext::LoadShaderXML(const char* path, bool reloadFromDisk, bool descriptionOnly)
{
    return holder.Load(path, reloadFromDisk, descriptionOnly);
}

bool TranslationContext::LoadShaderXMLFromText(const char* text, bool descriptionOnly)
{
    return holder.LoadFromText(text, descriptionOnly);
}

bool TranslationContext::ReadShaderXMLSources()
{
    return holder.ReadSources();
}

// Writes straight to accumulated, so pending has to be flushed first if the closing line is to
// come last.
void TranslationContext::AppendFinal(const char* text)
{
    accumulated.AddInfo(text);
}

// ---------------------------------------------------------------------------------------------------------
// Translate

bool TranslationContext::Translate(const char* shaderXMLPath, const TranslationRequest& request, bool reload)
{
    const char* path = shaderXMLPath != nullptr ? shaderXMLPath : "";
    accumulated.text.AppendFormat("Translating Shader XML '%s'...\n", path);
    accumulated.hasText = true;

    // Kept texts belong to one run only, unlike stageCode, which is left as it is.
    targetTexts.Free();
    bool result = true;
    if (!request.descriptionLoaded)
    {
        // A caller that has loaded the description itself sets descriptionLoaded, and path then
        // serves for the messages and the output name.
        bool loaded = LoadShaderXML(path, reload, false);
        FlushMessages(loaded ? "" : "Failed to read the Shader XML");
        result = loaded;
    }
    if (result)
    {
        // Only a description loaded by the caller gets here without one: the reader refuses such a file.
        if (holder.description.version == 0)
        {
            accumulated.AddError("File is not a Shader XML file.");
            AppendFinal("\nTranslation FAILED");
            return false;
        }
        // The request is copied into members because the steps below read its settings from there.
        sourceRoot = request.sourceRoot;
        definitions.Assign(request.definitions);
        compileLevels = request.compileLevels;
        targets = request.targets;
        previousTimeStamp = request.previousTimeStamp;
        compile = request.compile;
        compilerOption = request.compilerOption;
        listMacros = request.listMacros;
        // A listing parses nothing, so there is no tree to translate.
        preprocessOnly = request.preprocessOnly || request.listMacros;
        descriptionLoaded = request.descriptionLoaded;
        keepTargetTexts = request.keepTargetTexts;

        // Only targets that are both requested and named by the Shader XML remain. Having none
        // left counts as success, with a message that the work was skipped.
        targets &= holder.description.targetMask;
        if (targets == 0)
        {
            AppendFinal("No translation targets match the targets specified in the Shader XML.\n\n"
                        "Translation SKIPPED");
            return true;
        }
        result = CheckTargetCapabilities() && CollectSources();
        if (result)
        {
            outputBaseName = GetOutputBaseName(path);
            result = TranslateSources();
            // The first pass leaves out sources whose files have not changed. If all were left
            // out, nothing needs doing; if only some were, the second pass translates those too,
            // so that the output is complete. With an unchanged vertex and a changed pixel source,
            // the first pass does the pixel source and the second the vertex source.
            if (result && checkUpToDate)
            {
                int upToDateCount = 0;
                for (SourceTask& task : sourceTasks)
                {
                    if (task.upToDate)
                    {
                        // The first pass cleared this flag while finding out the age, but never
                        // parsed the source.
                        task.needsParse = true;
                        ++upToDateCount;
                    }
                    // Turns the flag into "skip in the second pass": sources already translated
                    // are passed over and the others get their turn.
                    task.upToDate = !task.upToDate;
                }
                if (upToDateCount > 0 && upToDateCount < sourceTasks.count)
                {
                    pending.AddInfo("Changes or target dependent code was detected, translating up-to-date "
                                    "shader sources...");
                    // Has to be off, or the second pass would find the same sources up to date and
                    // leave them out again.
                    checkUpToDate = false;
                    result = TranslateSources();
                    checkUpToDate = true;
                }
            }
        }
    }
    FlushMessages("");
    AppendFinal(result ? "\nTranslation SUCCEEDED" : "\nTranslation FAILED");
    return result;
}

bool TranslationContext::CheckTargetCapabilities()
{
    bool result = true;
    for (int i = 0; i < kTargetCount; ++i)
    {
        uint32_t bit = 1u << i;
        if ((targets & bit) != 0)
        {
            // The check stands before && so that it also runs after a failure and each target gets
            // its messages.
            result = CheckTargetCapability(bit, capabilities[i]) && result;
        }
    }
    return result;
}

// Compares what the description uses with what the target offers and reports into accumulated
// directly. Buffers, pixel outputs and ray tracing are all tested; for textures the first
// offending one ends the check, so a long list does not repeat the message.
bool TranslationContext::CheckTargetCapability(uint32_t target, const TargetCapabilities& capability)
{
    const ShaderDescription& description = holder.description;
    const char* name = TargetName(target);
    bool result = true;
    if (!capability.buffers && description.buffers.count > 0)
    {
        accumulated.AddError(String::Format("target '%s' does not support buffers.", name).CStr());
        result = false;
    }
    // One pixel output is fine for any target; only a second one needs the capability.
    if (!capability.multiplePixelOutputs && description.pixelOutputs.count > 1)
    {
        accumulated.AddError(
            String::Format("target '%s' does not support multiple pixel outputs.", name).CStr());
        result = false;
    }
    if (!capability.rayTracing && description.rayTracingGroup != -1)
    {
        accumulated.AddError(String::Format("target '%s' does not support ray tracing.", name).CStr());
        result = false;
    }
    if (capability.textures3D && capability.textureArrays)
    {
        return result;
    }
    for (const ShaderPixelTexture& texture : description.pixelTextures)
    {
        bool isArray = texture.type.arraySize != 0;
        bool is3D = texture.type.textureDimension == 1;
        if (!capability.textures3D && is3D)
        {
            accumulated.AddError(String::Format("target '%s' does not support 3D textures.", name).CStr());
            return false;
        }
        if (!capability.textureArrays && isArray)
        {
            accumulated.AddError(String::Format("target '%s' does not support texture arrays.", name).CStr());
            return false;
        }
    }
    return result;
}

// Builds one task for each source that serves a remaining target, and notes per stage which
// targets have a source of their own.
bool TranslationContext::CollectSources()
{
    // Tasks point into the description; nothing of an earlier translation may survive.
    sourceTasks.Empty();
    for (uint32_t& mask : stageSpecificTargets)
    {
        mask = 0;
    }
    uint32_t unions[SHADER_STAGE_COUNT] = {};
    const Array<ShaderSource>& sources = holder.description.sources;
    for (int i = 0; i < sources.count; ++i)
    {
        const ShaderSource& source = sources[i];
        if ((source.targets & targets) == 0)
        {
            continue;
        }
        SourceTask task;
        task.source = &source;
        // The position in the Shader XML, counted from 1 and including sources that are passed
        // over, so messages name the right one.
        task.number = i + 1;
        sourceTasks.Add(task);
        // A stage out of range still gets its task but must not index the arrays below.
        if (source.stage < 0 || source.stage >= SHADER_STAGE_COUNT)
        {
            continue;
        }
        unions[source.stage] |= source.targets;
        if (source.targets != SHADER_TARGET_ALL)
        {
            // TranslateSource uses this to keep the general source away from these targets. With
            // one pixel source for all targets and another for HLSL11, the general one is not
            // translated for HLSL11.
            stageSpecificTargets[source.stage] |= source.targets;
        }
    }
    // Vertex and pixel sources have to cover the same targets, whatever number of sources that
    // takes. A vertex source for all targets beside a pixel source for HLSL11 alone fails; a
    // shader with neither stage passes, as both masks are 0.
    if (unions[SHADER_STAGE_VERTEX] != unions[SHADER_STAGE_PIXEL])
    {
        pending.AddError("some targets do not have both vertex and pixel shader source specified.");
        return false;
    }
    return true;
}

// Removes the source root and the extension: with root "shaders/", "shaders/fx/glow.xml" becomes
// "fx/glow".
String TranslationContext::GetOutputBaseName(const char* shaderXMLPath) const
{
    const char* path = shaderXMLPath != nullptr ? shaderXMLPath : "";
    size_t rootLength = (size_t)sourceRoot.Length();
    // A root that is no prefix of the path is left out of nothing.
    if (rootLength > 0 && strncmp(path, sourceRoot.CStr(), rootLength) == 0)
    {
        path += rootLength;
    }
    int length = (int)strlen(path);
    for (int i = length - 1; i >= 0; --i)
    {
        // Stops at the last folder, so a dot in a folder name is not taken for an extension.
        if (path[i] == '/')
        {
            break;
        }
        if (path[i] == '.')
        {
            length = i;
            break;
        }
    }
    return String(path, length);
}

bool TranslationContext::TranslateSources()
{
    bool result = true;
    for (SourceTask& task : sourceTasks)
    {
        // In the second pass of Translate these are the sources already done in the first.
        if (task.upToDate)
        {
            continue;
        }
        pending.text.AppendFormat("Translating %s shader code of shader source %i...\n",
                                  ShaderStageName(task.source->stage), task.number);
        pending.hasText = true;
        // The call stands first so that a failed source does not keep the others from being
        // translated.
        result = TranslateSource(task) && result;
    }
    return result;
}

// Goes through the targets of one source. The source is parsed for the first of them and the tree
// then serves the rest, except when macros are listed.
bool TranslationContext::TranslateSource(SourceTask& task)
{
    const ShaderSource& source = *task.source;
    uint32_t applicable = source.targets & targets;
    if (source.targets == SHADER_TARGET_ALL && source.stage >= 0 && source.stage < SHADER_STAGE_COUNT)
    {
        // A source written for a target replaces the general source of its stage there.
        applicable &= ~stageSpecificTargets[source.stage];
    }
    bool result = true;
    for (int i = 0; i < kTargetCount; ++i)
    {
        uint32_t bit = 1u << i;
        if ((applicable & bit) == 0)
        {
            continue;
        }
        if (TranslateForTarget(task, bit))
        {
            // The age of the files holds for all targets, so one finding ends the loop.
            if (task.upToDate)
            {
                pending.AddInfo("Shader source is up to date, skipping translation...");
                return result;
            }
            continue;
        }
        // Tells two failures apart. If the parse went well, only this target failed and the others
        // can still succeed; needsParse is still set when listing macros, where each target is
        // handled afresh. Otherwise the source itself could not be parsed, and further targets
        // would fail on it too.
        if (task.parsedOk || task.needsParse)
        {
            result = false;
            continue;
        }
        pending.AddError("parsing the source failed, skipping rest of the targets...");
        return false;
    }
    return result;
}

// Parses if still needed, translates, stores the text and compiles it. True with task.upToDate set
// means that nothing was produced.
bool TranslationContext::TranslateForTarget(SourceTask& task, uint32_t target)
{
    const TargetInfo* info = FindTargetInfo(target);
    if (info == nullptr)
    {
        return false;
    }
    pending.text.AppendFormat("Translating for target '%s'...\n", info->name);
    pending.hasText = true;
    if (task.needsParse)
    {
        task.parsedOk = ParseSource(task, target);
    }
    if (task.upToDate)
    {
        return true;
    }
    if (!task.parsedOk)
    {
        return false;
    }
    if (!preprocessOnly)
    {
        Translator* translator = translators[TargetIndex(target)];
        // The slot is empty if the target was not in the mask given to Initialize.
        if (translator == nullptr)
        {
            pending.AddError(
                String::Format("target '%s' is not available in this program.", info->name).CStr());
            return false;
        }
        if (!translator->Translate(&holder.description, target, compileLevels, task.source->stage,
                                   parser.root))
        {
            return false;
        }
    }
    bool result = StoreOutput(task, target, info->compiled);
    // The translator cannot be null here, since the block above has returned in that case.
    // Compiling goes ahead even if storing failed, so its messages appear as well.
    if (compile && !preprocessOnly && info->compiled)
    {
        result = Compile(task, target, translators[TargetIndex(target)]->GetOutput()) && result;
    }
    return result;
}

// Preprocesses the source and, unless only that is wanted, parses it into parser.root, which
// TranslateForTarget hands to the translator.
bool TranslationContext::ParseSource(SourceTask& task, uint32_t target)
{
    const ShaderSource& source = *task.source;
    // Errors of earlier sources or targets in the pending report are not this source's: the preprocessor and
    // the parse judge by the report's error flag.
    struct ErrorScope
    {
        MessageReport& report;
        bool earlier;
        explicit ErrorScope(MessageReport& report) : report(report), earlier(report.hasErrors)
        {
            report.hasErrors = false;
        }
        // Runs on each return below and puts the earlier error back, so that the run as a whole
        // still counts as failed.
        ~ErrorScope() { report.hasErrors = report.hasErrors || earlier; }
    } scope(pending);
    StringArray extraDefinitions;
    // The preprocessor gets a copy, so the context's own list stays as the request gave it.
    extraDefinitions.Assign(definitions);
    bool preprocessed =
        preprocessor.Preprocess(&holder.description, target, source, extraDefinitions, listMacros);
    if (listMacros)
    {
        // Returns before needsParse is cleared, so the macros are listed again for each target.
        return preprocessed;
    }
    // Cleared even if preprocessing failed, which lets TranslateSource see that another try is
    // pointless.
    task.needsParse = false;
    if (!preprocessed)
    {
        return false;
    }
    if (checkUpToDate)
    {
        int32_t time = preprocessor.GetNewestFileTime();
        if (time > newestTimeStamp)
        {
            newestTimeStamp = time;
        }
        // With a previous stamp of 500, a newest file time of 480 is up to date and 510 is not. A
        // time below 1 never counts as up to date, so such a source is translated.
        if (time >= 1 && time <= previousTimeStamp)
        {
            task.upToDate = true;
            return true;
        }
    }
    if (preprocessOnly)
    {
        return true;
    }
    ParseInput input;
    input.path = source.path.CStr();
    // Points into the preprocessor's output, which has to stay unchanged until the parse is over.
    input.code = &preprocessor.GetOutput();
    input.line = source.line;
    input.stage = source.stage;
    parser.Begin(&holder.description, input);
    parser.DeclareStageInterface(&holder.description);
    // Both tests are needed: an error may be reported although Parse itself returns 0. The checks
    // that follow run only on a tree that passed.
    bool valid = parser.Parse() == 0 && !pending.hasErrors;
    if (valid)
    {
        parser.RunPostParseChecks();
        // A source without main() or with an unset output is not translated.
        valid = !pending.hasErrors;
    }
    parser.ok = valid;
    return valid;
}

// Passes one target's text to up to three places: stageCode, the list of kept texts and a file.
bool TranslationContext::StoreOutput(const SourceTask& task, uint32_t target, bool compiled)
{
    const String& text =
        preprocessOnly ? preprocessor.GetOutput() : translators[TargetIndex(target)]->GetOutput();
    int32_t stage = task.source->stage;
    // Text goes into stageCode only for targets that are not compiled; for the others
    // CompileForLevel adds the compiled bytes.
    if (!compiled && stage >= 0 && stage < SHADER_STAGE_COUNT)
    {
        if (!AppendTerminatedString(stageCode.stages[stage], text.CStr()))
        {
            pending.AddError(
                String::Format("could not store the %s shader code.", ShaderStageName(stage)).CStr());
            return false;
        }
        stageCode.stageBits |= 1u << stage;
    }
    if (keepTargetTexts)
    {
        TargetText kept;
        kept.target = target;
        kept.stage = stage;
        kept.text = text;
        targetTexts.Add(kept);
    }
    if (outputDirectory.IsEmpty())
    {
        return true;
    }
    // Several targets share the folder, so each file carries its target's name.
    const bool severalTargets = (targets & (targets - 1)) != 0;
    String path = severalTargets ? String::Format("%s%s.%s.%s", outputDirectory.CStr(), outputBaseName.CStr(),
                                                  TargetName(target), ShaderStageName(stage))
                                 : String::Format("%s%s.%s", outputDirectory.CStr(), outputBaseName.CStr(),
                                                  ShaderStageName(stage));
    return WriteOutputFile(path.CStr(), text);
}

// Creates or overwrites a file and reports a failure to open it or to write it in full.
bool TranslationContext::WriteOutputFile(const char* path, const String& text)
{
    // Output files mirror the Shader XML's folders; make them where a scheme allows it.
    const char* slash = strrchr(path, '/');
    const char* scheme = strstr(path, "://");
    if (scheme != nullptr && slash != nullptr && slash > scheme + 2)
    {
        String directory(path, (int)(slash - path));
        if (!CV_File_FileExists(directory.CStr()))
        {
            // The result is not tested, because a folder that could not be made shows up when the
            // file is opened.
            CV_File_CreateDirectory(directory.CStr());
        }
    }
    cv_file_t* file = CV_File_OpenFile(path, "w");
    if (file == nullptr)
    {
        pending.AddError(String::Format("could not open output file '%s'.", path).CStr());
        return false;
    }
    uint64_t written = CV_File_WriteFile(text.CStr(), (uint64_t)text.Length(), file);
    // Closed before the count is checked, so the file is released on failure too.
    CV_File_CloseFile(file);
    if (written < (uint64_t)text.Length())
    {
        pending.AddError(String::Format("could not write to output file '%s'.", path).CStr());
        return false;
    }
    return true;
}

// Compiles once for each requested level that belongs to this target, in rising bit order, and
// appends each result to the same stage.
bool TranslationContext::Compile(const SourceTask& task, uint32_t target, const String& text)
{
    const TargetInfo* info = FindTargetInfo(target);
    ShaderCompiler* compiler = info != nullptr ? compilers[info->compilerFamily] : nullptr;
    if (compiler == nullptr)
    {
        pending.AddError(
            String::Format("target '%s' does not have a compiler set up. If this occurred at runtime, "
                           "most likely the target does not support runtime compilation.",
                           TargetName(target))
                .CStr());
        return false;
    }
    bool result = true;
    bool anyLevel = false;
    for (int i = 0; i < 32; ++i)
    {
        uint32_t level = 1u << i;
        if ((compileLevels & level) != 0 && CompileLevelTarget(level) == target)
        {
            anyLevel = true;
            result = CompileForLevel(compiler, task, target, level, text) && result;
        }
    }
    // No level for this target was requested, so it is compiled once with level 0. If only
    // HLSL11_LOW is set, HLSL11 is compiled for that level and PSSL in this way.
    if (!anyLevel)
    {
        result = CompileForLevel(compiler, task, target, 0, text);
    }
    return result;
}

bool TranslationContext::CompileForLevel(ShaderCompiler* compiler, const SourceTask& task, uint32_t target,
                                         uint32_t level, const String& text)
{
    if (level == 0)
    {
        pending.AddInfo("Compiling...");
    }
    else
    {
        // The name is found in the table, because Compile passes on only 0 or a level that
        // CompileLevelTarget knows.
        pending.text.AppendFormat("Compiling for level '%s'...\n", CompileLevelName(level));
        pending.hasText = true;
    }
    CompileResult compiled;
    int32_t stage = task.source->stage;
    bool result = compiler->Compile(target, level, stage, text.CStr(), compilerOption, compiled);
    if (result && stage >= 0 && stage < SHADER_STAGE_COUNT)
    {
        // The bytes are added behind those of earlier targets and levels of the stage. The stage's
        // bit is set only once they are stored.
        if (AppendBytes(stageCode.stages[stage], compiled.code.data, compiled.code.size))
        {
            stageCode.stageBits |= 1u << stage;
        }
        else
        {
            result = false;
        }
    }
    // Both buffers are freed whether or not compiling succeeded; stageCode holds its own copy of
    // the code.
    compiled.code.Free();
    compiled.secondary.Free();
    return result;
}

} // namespace ShaderTool
