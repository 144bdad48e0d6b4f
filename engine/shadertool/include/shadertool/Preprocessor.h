// The shader preprocessor: #define, #if/#elif/#else/#endif and #include over the text of one shader source,
// then whole-word macro substitution; and its line-mode tokenizer.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/MessageReport.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/Tokenizer.h"

namespace ShaderTool
{

constexpr int kMaxPreprocessorString = 127;

enum class PreprocessorValueType : int32_t
{
    Float = 0,
    Int = 1,
    String = 2,
};

// The value of a macro and of every expression. Plain data: the grammar's stack copies it bytewise.
struct PreprocessorValue
{
    union
    {
        float f;
        int32_t i;
        struct
        {
            int32_t length;
            char text[kMaxPreprocessorString + 1];
        } s;
    } data;
    int32_t column;
    int32_t line;
    PreprocessorValueType type;

    static PreprocessorValue MakeInt(int32_t value);
    static PreprocessorValue MakeFloat(float value);
    // Longer texts are cut to 127 characters.
    static PreprocessorValue MakeString(const char* text, int length);
    bool IsNonZero() const;
};

// A function-like macro call while it is parsed: the first two arguments are kept, all are counted.
struct PreprocessorCall
{
    int32_t argumentCount;
    PreprocessorValue arguments[2];
    int32_t nameColumn;
    int32_t nameLine;
    int32_t nameLength;
    char name[kMaxTokenLength + 1];
};

struct Macro
{
    String name;
    PreprocessorValue value = PreprocessorValue::MakeInt(0);
    bool isStringLiteral = false;
};

// The preprocessor's reserved words: define, elif, else, endif, if, include, defined.
ReservedWordTable& GetPreprocessorReservedWords();

// Reads a source line by line: 0 at the start of a line, 1 inside a directive, 2 inside another line.
class PreprocessorTokenizer : public Tokenizer
{
  public:
    explicit PreprocessorTokenizer(MessageReport* report = nullptr);

    void SetSource(const SourceView& source, bool stripComments) override;
    void Reset() override;
    void NextToken(Token& token) override;
    ReservedWordTable* GetReservedWords() override;

    int32_t GetLineMode() const { return lineMode; }

  private:
    int32_t lineMode = 0;
};

// 3 integer literal, 1 floating-point literal, 0 boolean literal, 8 anything else, by the first token.
int32_t ClassifyValueText(const char* text);

class Preprocessor
{
  public:
    explicit Preprocessor(MessageReport* report);
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    // Preprocesses one source for one target (a single target bit); extraDefinitions holds names and values
    // alternately. With listOnly the macro table is written to the report instead.
    bool Preprocess(const ShaderDescription* description, uint32_t target, const ShaderSource& source,
                    const StringArray& extraDefinitions, bool listOnly);

    const String& GetOutput() const { return output; }
    int32_t GetNewestFileTime() const { return newestFileTime; }
    const Array<Macro>& GetMacros() const { return macros; }
    int32_t GetBuiltinCount() const { return builtinCount; }
    int32_t GetDepth() const { return depth; }

    bool trackFileTimes = false;

    // Drops the run's macros and output and restarts the condition state; the built-in macros stay.
    void Reset(const ShaderDescription* newDescription, const ShaderSource* source);

    // --- Used by the grammar's actions ---------------------------------------------------------------------
    int Lex(Token& token);
    void SyntaxError(const char* message);
    void CopyLine();
    void Define(const Token& name, const PreprocessorValue* value, bool isStringLiteral);
    void If(const Token& keyword, const PreprocessorValue& value);
    void Elif(const Token& keyword, const PreprocessorValue& value);
    void Else(const Token& keyword);
    void Endif(const Token& keyword);
    void EndDirective() { output.Append("\n"); }
    void Include(const Token& keyword, const char* name);
    void IncludeMacro(const Token& keyword, const PreprocessorValue& constant);
    PreprocessorValue EvaluateIdentifier(const PreprocessorValue& value);
    PreprocessorValue CallMacro(const PreprocessorCall& call);
    PreprocessorValue Defined(const Token& name);
    // Numbers from literal tokens, as the shader language reads them.
    static PreprocessorValue IntConstant(const Token& token);
    static PreprocessorValue FloatConstant(const Token& token);
    static PreprocessorValue IdentifierConstant(const Token& token);

  private:
    struct OpenInclude
    {
        String key;
        int32_t end = 0; // read position where the included text and its closing marker end
    };

    void DefineBuiltinMacros();
    void DefineTargetMacros(uint32_t target, int32_t stage);
    void AddShaderDefinition(const ShaderDefinition& definition);
    void AddExtraDefinitions(const StringArray& extraDefinitions);
    void ListMacros();
    bool Parse();
    void SubstituteMacros();
    String ReadIncludeFile(const char* path, const Token& keyword);
    void SpliceInclude(const char* path, const String& text);
    bool IsArrayNodeDefined(const char* arrayName, const char* nodeName, const PreprocessorCall& call);
    const Macro* FindMacro(const char* name) const;
    // Follows alias macros to the value they end at; null after reporting a cycle.
    const Macro* ResolveAlias(const Macro* macro, int line, int column);
    void AppendMacro(const char* name, const PreprocessorValue& value, bool isStringLiteral);
    void ReportAt(int line, int column, const char* message);
    bool IsActive() const { return conditions[depth] == 1; }

    const ShaderDescription* description = nullptr;
    Array<Macro> macros;
    MessageReport* report = nullptr;
    String output;
    PreprocessorTokenizer tokenizer;
    int32_t builtinCount = 0;
    int32_t depth = 0;
    int32_t conditions[8] = {};
    int32_t newestFileTime = 0;
    Token lastToken;
    Array<OpenInclude> openIncludes;
    String sourceKey;
};

} // namespace ShaderTool
