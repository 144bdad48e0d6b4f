// The base of every shader back end: walks the syntax records of one parsed source and writes the text of a
// target language, one target and one stage at a time. Back ends override where their language differs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/MessageReport.h"
#include "shadertool/Node.h"
#include "shadertool/ShaderDescription.h"

namespace ShaderTool
{

class Translator
{
  public:
    explicit Translator(MessageReport* report);
    virtual ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Writes one source; the output then holds the header and the body. False when any writer reported an
    // error (the output then holds a partial body and no header).
    bool Translate(const ShaderDescription* description, uint32_t target, uint32_t compileLevels,
                   int32_t stage, const Node* root);

    virtual void Reset();
    virtual String TranslateIntrinsic(const Function* call);
    virtual String GetTypeName(const Type& type);
    virtual void WriteHeader() {}
    virtual void BeginShader(const ShaderDescription*) {}
    // Parameters a back end adds after a user function's own (first: it has none of its own), the arguments
    // it adds to a call of one, and what it declares at the top of a function body.
    virtual void WriteAddedParameters(const Function*, bool /*first*/) {}
    virtual void WriteAddedArguments(const Function*, bool /*first*/) {}
    virtual void WriteBodyPrologue(const Function*) {}
    virtual void WriteInitializerList(const Expression* assignment);
    virtual void WriteFunctionCall(const Function* call);
    virtual void WriteFunctionDeclaration(const Function* function);
    virtual void WriteLoop(const Loop* loop);
    virtual void WriteJumpStatement(const Jump* jump);
    virtual void WriteLiteral(const Literal* literal);
    virtual void WriteExpression(const Expression* expression);
    virtual void WriteIf(const If* statement);
    virtual void WriteInterfaceDeclarations(const ShaderDescription*) {}
    virtual void WriteStruct(const Compound* declaration);
    virtual void WriteVariableReference(const Variable* variable);
    virtual void WriteFor(const Loop* loop);
    virtual void WriteVariableDeclaration(const Compound* declarations);
    virtual void WriteArrayDeclarator(const Compound* declarations);
    virtual void WriteWhile(const Loop* loop);

    // The rename map's replacement slot for a function name, added (null) when missing.
    const char*& GetRenameEntry(const char* name);
    // The replacement for a name, or null when the map has none.
    const char* FindRename(const char* name) const;

    void WriteNode(const Node* node);
    void WriteBlock(const Compound* list, bool bracesAllowed);
    // The statement list of a defined function, null when it has none.
    static const Compound* FunctionBody(const Function* function);
    // Writes a function's statements inside braces the caller has opened; true when there were any.
    bool WriteBodyStatements(const Compound* body);
    void WriteStatement(const Node* node, bool indent, bool endLine);
    void WriteIndentation();
    void PrependHeader();
    String GetQualifiedTypeName(const Type& type);

    // Appends "Error: %s\n" to the report and clears ok; the walk goes on.
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The translated text of the last Translate call.
    const String& GetOutput() const { return result; }
    bool IsOk() const { return ok; }

  protected:
    struct RenameEntry
    {
        String name;
        const char* replacement = nullptr;
    };

    void Write(const char* text) { output.Append(text); }
    // A user's variable, parameter or member name; one the target language reserves gets an underscore in
    // front (source names never start with one, so it meets no other name).
    void WriteIdentifier(const char* name);
    virtual bool IsTargetReservedWord(const char*) const { return false; }
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A loop body or branch: a Compound by its code, anything else one level deeper as a statement.
    void WriteBody(const Node* body);
    void WriteCompoundByCode(const Compound* compound);
    static bool IsLargeStatement(const Node* node);

    Array<RenameEntry*> renameMap;
    String header;
    MessageReport* report = nullptr;
    GrowingText output;
    String result;
    int32_t depth = 0;
    const ShaderDescription* description = nullptr;
    // The syntax tree being written, for back ends that look at the whole source first.
    const Node* sourceRoot = nullptr;
    uint32_t compileLevels = 0;
    uint32_t target = 0;
    int32_t stage = SHADER_STAGE_INVALID;
    uint32_t descriptionVersion = 0;
    bool bitwiseOperationsSupported = false;
    bool insideFunctionBody = false;
    bool ok = true;
};

// Node helpers shared by the back ends.
const Compound* AsCompound(const Node* node, int32_t code);
// The first argument of a call, or null.
const Node* FirstArgument(const Function* call);
// Components of a value type: 1 for a scalar, the vector's count otherwise.
int ComponentCount(const Type* type);
// A declaration's initializer assignment (code 10 with the declaration mark), or null.
const Expression* AsInitializerAssignment(const Node* node);
// The name of a named variable node, or null.
const char* VariableName(const Node* node);
// Argument number index of a call, or null past the end.
const Node* CallArgument(const Function* call, int index);
int CallArgumentCount(const Function* call);
bool IsOneOf(const char* name, const char* const* names, size_t count);
bool IsRayStage(int32_t stage);
// Operators a back end without integer bit operations cannot express.
bool IsBitwiseOperator(int32_t code);

} // namespace ShaderTool
