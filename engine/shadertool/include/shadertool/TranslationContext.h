// The shader compiler's driver: one Shader XML through the preprocessor, the parser and its checks, and the
// translator of every requested target, collecting each stage's code and writing output files.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/MessageReport.h"
#include "shadertool/Parser.h"
#include "shadertool/Preprocessor.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderXML.h"
#include "shadertool/Translator.h"

namespace ShaderTool
{

constexpr int kTargetCount = 9;

enum CompileLevel : uint32_t
{
    COMPILE_LEVEL_HLSL11_DEFAULT = 1,
    COMPILE_LEVEL_HLSL11_LOW = 2,
    COMPILE_LEVEL_HLSL12_DEFAULT = 4,
    COMPILE_LEVEL_HLSL12_XBOX_ONE = 8,
    COMPILE_LEVEL_HLSL12_XBOX_SX = 16,
    COMPILE_LEVEL_PSSL_GNM = 32,
    COMPILE_LEVEL_PSSL_AGC = 64,
};

// One row of the target table: compiler family and whether the stage code is a compiled binary.
struct TargetInfo
{
    const char* name;
    uint32_t bit;
    int32_t compilerFamily;
    bool compiled;
};

// The row of a single target bit, or null.
const TargetInfo* FindTargetInfo(uint32_t bit);
// The name of a single compile level bit ("HLSL11_DEFAULT" ...), or null.
const char* CompileLevelName(uint32_t level);
// The target bit a single compile level belongs to, or 0.
uint32_t CompileLevelTarget(uint32_t level);

// Appends the text and its terminating zero; a null text appends one zero byte. An owned buffer grows to
// twice what it needs; an external one never grows, and false means nothing was appended.
bool AppendTerminatedString(ByteBuffer& buffer, const char* text);
// Appends bytes without a terminator, growing an owned buffer as above.
bool AppendBytes(ByteBuffer& buffer, const uint8_t* bytes, int32_t length);

struct TranslationRequest
{
    String sourceRoot;
    StringArray definitions; // names and values alternately
    uint32_t compileLevels = 0;
    uint32_t targets = 0;
    int32_t previousTimeStamp = 0;
    bool compile = false;
    bool compilerOption = false;
    bool listMacros = false;
    bool preprocessOnly = false;
    bool descriptionLoaded = false;
    // Keeps every target's text of every stage, compiled targets included (the stage code has text targets
    // only), for a caller that shows them.
    bool keepTargetTexts = false;
};

// One target's text of one stage.
struct TargetText
{
    uint32_t target = 0;
    int32_t stage = 0;
    String text;
};

struct SourceTask
{
    const ShaderSource* source = nullptr;
    int32_t number = 0;
    bool upToDate = false;
    bool parsedOk = true;
    bool needsParse = true;
};

struct CompileResult
{
    ByteBuffer code;
    ByteBuffer secondary;
    String message;
};

// A compiler of one family for the compiled targets. None exists in this program.
class ShaderCompiler
{
  public:
    virtual ~ShaderCompiler() = default;
    virtual bool Compile(uint32_t target, uint32_t level, int32_t stage, const char* text,
                         bool compilerOption, CompileResult& result) = 0;
};

class TranslationContext
{
  public:
    TranslationContext();
    ~TranslationContext();
    TranslationContext(const TranslationContext&) = delete;
    TranslationContext& operator=(const TranslationContext&) = delete;

    // Creates the translators of the mask's targets (slots never empty), sets the output directory (a slash
    // appended when missing) and the time-stamp tracking.
    bool Initialize(uint32_t targets, const char* outputDirectory, bool trackTimeStamps);
    // A new translator of the target's class, or null for a target without a back end.
    Translator* CreateTranslator(uint32_t target);

    // True on success or when the translation is skipped.
    bool Translate(const char* shaderXMLPath, const TranslationRequest& request, bool reload);
    // Returns the context to its state after Initialize.
    void Reset();
    void FlushMessages(const char* title);

    bool LoadShaderXML(const char* path, bool reloadFromDisk, bool descriptionOnly);
    bool LoadShaderXMLFromText(const char* text, bool descriptionOnly);
    bool ReadShaderXMLSources();

    // The output base name of a path for the current source root.
    String GetOutputBaseName(const char* shaderXMLPath) const;

    const MessageReport& GetReport() const { return accumulated; }
    const MessageReport& GetPendingReport() const { return pending; }
    const ShaderStageCode& GetStageCode() const { return stageCode; }
    // The texts of the last Translate call when the request kept them, in translation order.
    const Array<TargetText>& GetTargetTexts() const { return targetTexts; }
    int32_t GetNewestTimeStamp() const { return newestTimeStamp; }
    const ShaderDescription& GetDescription() const { return holder.description; }
    const String& GetOutputDirectory() const { return outputDirectory; }
    const String& GetOutputBaseNameField() const { return outputBaseName; }
    Translator* GetTranslator(int index) const
    {
        return index >= 0 && index < kTargetCount ? translators[index] : nullptr;
    }
    const TargetCapabilities& GetCapabilities(int index) const { return capabilities[index]; }
    const Array<SourceTask>& GetSourceTasks() const { return sourceTasks; }
    uint32_t GetStageSpecificTargets(int stage) const
    {
        return stage >= 0 && stage < SHADER_STAGE_COUNT ? stageSpecificTargets[stage] : 0;
    }
    bool IsCheckingUpToDate() const { return checkUpToDate; }

  private:
    bool CheckTargetCapabilities();
    bool CheckTargetCapability(uint32_t target, const TargetCapabilities& capability);
    bool CollectSources();
    bool TranslateSources();
    bool TranslateSource(SourceTask& task);
    bool TranslateForTarget(SourceTask& task, uint32_t target);
    bool ParseSource(SourceTask& task, uint32_t target);
    bool StoreOutput(const SourceTask& task, uint32_t target, bool compiled);
    bool WriteOutputFile(const char* path, const String& text);
    bool Compile(const SourceTask& task, uint32_t target, const String& text);
    bool CompileForLevel(ShaderCompiler* compiler, const SourceTask& task, uint32_t target, uint32_t level,
                         const String& text);
    void AppendFinal(const char* text);

    String outputBaseName;
    ShaderCompiler* compilers[kTargetCount] = {};
    MessageReport pending;
    MessageReport accumulated;
    String outputDirectory;
    Parser parser;
    Preprocessor preprocessor;
    ShaderStageCode stageCode;
    ShaderXMLHolder holder;
    Array<SourceTask> sourceTasks;
    Translator* translators[kTargetCount] = {};
    Array<TargetCapabilities> capabilities;
    String sourceRoot;
    StringArray definitions;
    uint32_t compileLevels = 0;
    uint32_t targets = 0;
    int32_t previousTimeStamp = 0;
    bool compile = false;
    bool compilerOption = false;
    bool listMacros = false;
    bool preprocessOnly = false;
    bool descriptionLoaded = false;
    bool keepTargetTexts = false;
    Array<TargetText> targetTexts;
    uint32_t stageSpecificTargets[SHADER_STAGE_COUNT] = {};
    int32_t newestTimeStamp = 0;
    bool checkUpToDate = false;
};

} // namespace ShaderTool
