// The parser object: it creates, owns and frees every syntax record of one source and holds the tables the
// grammar's semantic actions work on.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/BuiltInCatalogue.h"
#include "shadertool/MessageReport.h"
#include "shadertool/Node.h"
#include "shadertool/OperatorTable.h"
#include "shadertool/StringMap.h"
#include "shadertool/StructTable.h"
#include "shadertool/Tokenizer.h"

struct ShaderDescription;

namespace ShaderTool
{

struct FunctionEntry
{
    Function* declaration = nullptr;
    bool isDefined = false;
    bool isCalled = false;
};

// Declared functions by signature; overloads of a name share the key prefix "name,".
class FunctionTable
{
  public:
    // Enters the record under its signature unless that signature is present; true when entered.
    bool Insert(Function* function, bool isDefined);
    FunctionEntry* Find(const char* signature) { return entries.Find(signature); }
    // Entries whose signature begins with name followed by ",", in iteration order.
    void CollectOverloads(const char* name, Array<FunctionEntry*>& out);
    int Count() const { return entries.Count(); }
    FunctionEntry& At(int index) { return entries.At(index).value; }
    void Clear() { entries.Clear(); }

  private:
    StringMap<FunctionEntry> entries;
};

// Declared variables, all open scopes together, with the number that belongs to each scope.
class SymbolTable
{
  public:
    SymbolTable() { scopes.Add(0); }

    void AddSymbol(Variable* variable);
    void OpenScope() { scopes.Add(0); }
    // The global scope is never closed.
    void CloseScope();
    // The earliest variable of that name, or null.
    Variable* Find(const char* name) const;
    // Forgets every variable and leaves one empty global scope.
    void Reset();

    Array<Variable*> variables;
    Array<int32_t> scopes;
};

// What the parser reads: the preprocessed text under its file name, its first line and its stage.
using ParseInput = SourceView;

class Parser
{
  public:
    explicit Parser(MessageReport* report);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Prepares the object for one source: reset, the stage's built-ins entered in the function table, the
    // placeholder made and the tokenizer pointed at the text.
    void Begin(const ShaderDescription* shaderDescription, const ParseInput& input);
    // Frees the records of the previous source; the operator table and the common built-ins stay.
    void Reset();

    // Record makers: each record is appended to nodes and owned by the parser object.
    Compound* NewCompound(int32_t code);
    Function* NewFunction(NodeClass functionClass, const char* name, int nameLength, const Token& position);
    Function* NewConstructorCall(const Type& type, int32_t constructorCode, const Token& position);
    Literal* NewLiteral(TypeKind kind, Token& constant);
    Variable* NewVariable(const Type& type, const Token& name);

    // Appends "%s(%i:%i) error: %s\n" with the tokenizer's file name and clears ok.
    void ReportError(int line, int column, const char* message);
    void ReportErrorFormat(int line, int column, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    Function* currentFunction = nullptr;
    BuiltInCatalogue catalogue;
    Variable* placeholder = nullptr;
    FunctionTable functions;
    MessageReport* report = nullptr;
    OperatorTable operators;
    Array<Node*> nodes;
    Compound* root = nullptr;
    const ShaderDescription* description = nullptr;
    StructTable structs;
    SymbolTable symbols;
    Tokenizer tokenizer;
    StringArray pendingOutputs;
    int32_t hasReturned = 0;
    int32_t stage = STAGE_VERTEX;
    bool ok = true;

    // The grammar's trace switch; constructing a parser clears it.
    static bool debugTrace;

  private:
    void FreeNodes();
};

} // namespace ShaderTool
