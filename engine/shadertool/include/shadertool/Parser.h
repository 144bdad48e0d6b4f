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
#include "shadertool/StageInterface.h"
#include "shadertool/StructTable.h"
#include "shadertool/Tokenizer.h"

struct ShaderDescription;

namespace ShaderTool
{

struct GrammarValue;

// One member of a structure being declared, as the grammar gathers it.
struct StructMember
{
    Token name;
    TypeSpecifier specifier;
};

using StructMemberList = Array<StructMember>;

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
    // Declarations of the entries that were called but never defined, in table order.
    void FindCalledUndefined(Array<Function*>& out);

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
    bool IsGlobalScope() const { return scopes.count <= 1; }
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
    // A name made outside the tokenizer (stage interface, struct members) as a token; a name longer than a
    // token keeps is reported and cut to that length.
    Token NameToken(const char* name);
    Expression* NewExpression(int32_t code, const Token& position);
    // A list (code 48) with hasBraces: what an absent branch or loop body becomes.
    Compound* NewEmptyBlock();
    StructMemberList* NewMemberList();

    // Reads the whole source: 0 accepted, 1 syntax error, 2 stack exhausted ("memory exhausted").
    int Parse();
    // The grammar's token function: the next token of the tokenizer in value.token, its grammar kind
    // returned.
    int Lex(GrammarValue& value);

    // Stage interface, declared between Begin and Parse.
    void DeclareStageInterface(const ShaderDescription* description);
    void DeclareStageInterface(const StageInterface& stageInterface);
    void DeclareInterfaceStructs();
    void DeclareVertexInterface();
    void DeclarePixelInterface();
    void DeclareClosestHitInterface();
    void DeclareRayGenerationInterface();
    void DeclareMissInterface();
    void DeclareRayResources();
    void DeclareStageConstants(const InterfaceEntryList& constants);
    Variable* NewShaderConstant(const InterfaceEntry& entry);
    Variable* DeclareInterfaceVariable(const char* name, const char* structName);
    // The main() rule: input, output and, in ray stages, ray_payloads in main's scope.
    void DeclareMainInterface(const Token& position);

    // Declarations.
    TypeSpecifier DeclareStruct(const Token& name, StructMemberList* members);
    Compound* NewStructDeclaration(const TypeSpecifier& specifier);
    void DeclareFunction(Function* function, bool isDefinition);
    void CheckSignatureType(TypedNode* record, bool isReturnType);
    Node* DeclareVariable(const Type& type, const Token& name, Node* initializer, const Token* assignToken);
    Compound* AddDeclarator(Compound* list, const Type& type, const Token& name, Node* initializer,
                            const Token* assignToken);
    void CheckVariableName(const Type& type, const Token& name);
    void CheckInitializer(Type& type, const Token& name, Node* initializer);
    bool AddSymbol(Variable* variable);
    // Marker 5: a definition begins its body.
    void BeginFunctionBody(Function* function);
    void EndFunctionDefinition(Function* function, Node* body);

    // Expressions.
    Variable* FindVariable(const Token& name);
    void ResolveMember(Expression* member, Node* object, const Token& name);
    Type GetMemberType(const Node* object, const char* name, bool* repeatsComponent);
    const Type* FindStructMember(const char* structName, const char* memberName) const;
    void ResolveBufferIndex(Expression* index, Node* buffer, Node* subscript);
    void ResolveIndex(Expression* index, Node* base, Node* subscript);
    void CheckOperands(Expression* op, Node* left, Node* right);
    void ResolveOperator(Expression* op, Node* left, Node* right, bool isAssignment, bool allowArrays);
    bool TryStructAssignment(Expression* op, Node* left, Node* right);
    bool IsModifiableLValue(const Node* target) const;
    void MarkOutputWritten(Node* target, Node* value);
    Function* ResolveCall(Function* call);
    FunctionEntry* FindOverload(Function* call, bool* anyCandidate);
    void ConvertArguments(Function* call, const Compound* parameters);
    Node* Coerce(const Type& expected, Node* operand);
    Node* Convert(Node* operand, const Type& target);

    // Statements.
    void CheckCondition(Node* condition);
    Node* NewIf(Node* condition, Node* thenBranch, Node* elseBranch);
    Loop* NewLoop(int32_t loopKind, Node* init, Node* condition, Node* step, Node* body);
    Jump* NewJump(int32_t code, const Token& keyword, Node* value);

    // Function, return, initializer and entry-point checks.
    void CheckReturn(Jump* jump);
    void EndFunction();
    void CheckArrayInitializer(TypeSpecifier& specifier, Compound* list, const Token& name);
    void CheckInitializerList(Compound* list);
    void CheckIntrinsicArguments(Function* call);
    void CheckEntryPoint();
    void CheckPendingOutputs();
    // Both post-parse checks, in order.
    void RunPostParseChecks();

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
    // The description entries of the source being parsed; main's body reads its ray payloads.
    StageInterface stageInterface;
    // Member lists gathered by the grammar; freed on reset, so a parse stopped mid-structure leaks nothing.
    Array<StructMemberList*> memberLists;

    // The grammar's trace switch; constructing a parser clears it.
    static bool debugTrace;

  private:
    void FreeNodes();
    void FreeMemberLists();
};

} // namespace ShaderTool
