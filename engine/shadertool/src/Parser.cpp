#include "shadertool/Parser.h"

#include <cstdarg>
#include <cstring>

namespace ShaderTool
{

bool Parser::debugTrace = false;

// ---------------------------------------------------------------------------------------------------------
// FunctionTable

bool FunctionTable::Insert(Function* function, bool isDefined)
{
    if (function == nullptr)
    {
        return false;
    }
    FunctionEntry entry;
    entry.declaration = function;
    entry.isDefined = isDefined;
    bool inserted = false;
    entries.Insert(function->signature.CStr(), entry, &inserted);
    return inserted;
}

void FunctionTable::CollectOverloads(const char* name, Array<FunctionEntry*>& out)
{
    if (name == nullptr)
    {
        return;
    }
    size_t length = strlen(name);
    for (int i = 0; i < entries.Count(); ++i)
    {
        const String& key = entries.At(i).key;
        // The first character rules out nearly every entry before the comparison; calls resolve often.
        if ((size_t)key.Length() > length && (length == 0 || key[0] == name[0]) &&
            strncmp(key.CStr(), name, length) == 0 && key[(int)length] == ',')
        {
            out.Add(&entries.At(i).value);
        }
    }
}

void FunctionTable::FindCalledUndefined(Array<Function*>& out)
{
    for (int i = 0; i < entries.Count(); ++i)
    {
        const FunctionEntry& entry = entries.At(i).value;
        if (entry.isCalled && !entry.isDefined && entry.declaration != nullptr)
        {
            out.Add(entry.declaration);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// SymbolTable

void SymbolTable::AddSymbol(Variable* variable)
{
    if (scopes.count == 0)
    {
        scopes.Add(0);
    }
    variables.Add(variable);
    ++scopes[scopes.count - 1];
}

void SymbolTable::CloseScope()
{
    if (scopes.count <= 1)
    {
        return;
    }
    int32_t owned = scopes[scopes.count - 1];
    for (int32_t i = 0; i < owned && variables.count > 0; ++i)
    {
        variables.RemoveLast();
    }
    scopes.RemoveLast();
}

Variable* SymbolTable::Find(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < variables.count; ++i)
    {
        if (variables[i] != nullptr && strcmp(variables[i]->name.CStr(), name) == 0)
        {
            return variables[i];
        }
    }
    return nullptr;
}

void SymbolTable::Reset()
{
    variables.Empty();
    scopes.Empty();
    scopes.Add(0);
}

// ---------------------------------------------------------------------------------------------------------
// Parser

Parser::Parser(MessageReport* report) : report(report), tokenizer(report, &structs, true)
{
    debugTrace = false;
}

Parser::~Parser()
{
    FreeNodes();
    FreeMemberLists();
}

void Parser::FreeMemberLists()
{
    for (int i = 0; i < memberLists.count; ++i)
    {
        delete memberLists[i];
    }
    memberLists.Free();
}

void Parser::FreeNodes()
{
    for (int i = 0; i < nodes.count; ++i)
    {
        delete nodes[i];
    }
    nodes.Free();
}

void Parser::Reset()
{
    currentFunction = nullptr;
    BuiltInCatalogue::ClearList(catalogue.stageList);
    placeholder = nullptr;
    functions.Clear();
    symbols.Reset();
    root = nullptr;
    description = nullptr;
    FreeNodes();
    FreeMemberLists();
    stageInterface.Clear();
    structs.Clear();
    tokenizer.Reset();
    pendingOutputs.Empty();
    hasReturned = 0;
    ok = true;
}

void Parser::Begin(const ShaderDescription* shaderDescription, const ParseInput& input)
{
    Reset();
    catalogue.AddStageBuiltIns(input.stage);
    // Both lists are complete, so the record pointers stay put while the table holds them.
    for (int i = 0; i < catalogue.permanentList.count; ++i)
    {
        functions.Insert(&catalogue.permanentList[i], false);
    }
    for (int i = 0; i < catalogue.stageList.count; ++i)
    {
        functions.Insert(&catalogue.stageList[i], false);
    }

    Type placeholderType = MakeScalarType(TypeKind::Int);
    placeholderType.qualifiers = kQualifierConst;
    Token name;
    name.Preset();
    strcpy(name.text, "_dummy");
    name.length = 6;
    placeholder = NewVariable(placeholderType, name);

    description = shaderDescription;
    Tokenizer::BuildReservedWords();
    tokenizer.SetFileName(input.path);
    tokenizer.SetText(input.code, input.line);
    stage = input.stage;
}

Compound* Parser::NewCompound(int32_t code)
{
    Compound* record = new Compound;
    record->code = code;
    nodes.Add(record);
    return record;
}

Function* Parser::NewFunction(NodeClass functionClass, const char* name, int nameLength,
                              const Token& position)
{
    Function* record = new Function(
        functionClass == NodeClass::FunctionCall ? NodeClass::FunctionCall : NodeClass::FunctionDeclaration);
    record->code = NODE_USER_FUNCTION;
    if (name != nullptr)
    {
        record->name.Assign(name, nameLength < 0 ? (int)strlen(name) : nameLength);
    }
    record->line = position.line;
    record->column = position.column;
    nodes.Add(record);
    record->children.Add(NewCompound(NODE_LIST));
    return record;
}

Function* Parser::NewConstructorCall(const Type& type, int32_t constructorCode, const Token& position)
{
    Function* record = new Function(NodeClass::FunctionCall);
    record->code = constructorCode;
    record->name = TypeToString(type, false);
    record->isIntrinsic = true;
    record->line = position.line;
    record->column = position.column;
    nodes.Add(record);
    record->children.Add(NewCompound(NODE_LIST));
    return record;
}

Literal* Parser::NewLiteral(TypeKind kind, Token& constant)
{
    Literal* record = new Literal;
    record->type = MakeScalarType(kind);
    record->type.isConstant = true;
    int length = constant.length < 0                 ? 0
                 : constant.length > kMaxTokenLength ? kMaxTokenLength
                                                     : constant.length;
    record->text.Assign(constant.text, length);
    if (kind == TypeKind::Float && length > 0)
    {
        char last = constant.text[length - 1];
        if (last != 'f' && last != 'F')
        {
            record->text.Append("f");
            if (length < kMaxTokenLength)
            {
                constant.text[length] = 'f';
                constant.text[length + 1] = 0;
                constant.length = length + 1;
            }
        }
    }
    record->line = constant.line;
    record->column = constant.column;
    nodes.Add(record);
    return record;
}

Variable* Parser::NewVariable(const Type& type, const Token& name)
{
    Variable* record = new Variable;
    record->type = type;
    record->name.Assign(name.text, name.length);
    record->line = name.line;
    record->column = name.column;
    nodes.Add(record);
    return record;
}

Expression* Parser::NewExpression(int32_t code, const Token& position)
{
    Expression* record = new Expression;
    record->code = code;
    record->line = position.line;
    record->column = position.column;
    nodes.Add(record);
    return record;
}

Compound* Parser::NewEmptyBlock()
{
    Compound* block = NewCompound(NODE_LIST);
    block->hasBraces = true;
    return block;
}

StructMemberList* Parser::NewMemberList()
{
    StructMemberList* list = new StructMemberList;
    memberLists.Add(list);
    return list;
}

void Parser::ReportError(int line, int column, const char* message)
{
    if (report != nullptr)
    {
        report->AddSourceError(tokenizer.GetFileName().CStr(), line, column, message);
    }
    ok = false;
}

void Parser::ReportErrorFormat(int line, int column, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String message = String::FormatV(format, args);
    va_end(args);
    ReportError(line, column, message.CStr());
}

} // namespace ShaderTool
