// Semantic actions for declarations: structures, functions, parameters, variables and their initializers.
#include <cstring>

#include "shadertool/Parser.h"

namespace ShaderTool
{

namespace
{

// Names the stage interface gives its variables; no variable may take one.
const char* const kInterfaceNames[] = {"buffers", "constants",    "images", "input",
                                       "output",  "ray_payloads", "texture"};

} // namespace

Token Parser::NameToken(const char* name)
{
    Token token;
    token.Preset();
    int length = (int)strnlen(name, kMaxTokenLength + 1);
    if (length > kMaxTokenLength)
    {
        ReportErrorFormat(0, 0, "name '%.*s...' is too long (maximum is %i characters).", 32, name,
                          kMaxTokenLength);
        length = kMaxTokenLength;
    }
    memcpy(token.text, name, (size_t)length);
    token.text[length] = 0;
    token.length = length;
    return token;
}

TypeSpecifier Parser::DeclareStruct(const Token& name, StructMemberList* members)
{
    StructMembers table;
    if (members != nullptr)
    {
        for (int i = 0; i < members->count; ++i)
        {
            const StructMember& member = (*members)[i];
            for (int j = 0; j < i; ++j)
            {
                if (strcmp((*members)[j].name.text, member.name.text) == 0)
                {
                    ReportErrorFormat(member.name.line, member.name.column,
                                      "struct '%s' already has member '%s'.", name.text, member.name.text);
                    break;
                }
            }
            table.Insert(member.name.text, TypeFromSpecifier(member.specifier));
        }
        members->Free();
    }

    if (structs.Contains(name.text))
    {
        ReportErrorFormat(name.line, name.column, "struct '%s' already has a declaration.", name.text);
    }
    else
    {
        *structs.Add(name.text) = table;
    }

    TypeSpecifier specifier;
    specifier.kind = (int32_t)TypeKind::Struct;
    int length = name.length < 0 ? 0 : name.length > kMaxTokenLength ? kMaxTokenLength : name.length;
    memcpy(specifier.name, name.text, (size_t)length);
    specifier.name[length] = 0;
    specifier.nameLength = length;
    return specifier;
}

Compound* Parser::NewStructDeclaration(const TypeSpecifier& specifier)
{
    Compound* record = NewCompound(NODE_STRUCT_DECLARATION);
    record->type = TypeFromSpecifier(specifier);

    // A bare type specifier has no record of its own: report at the token after it.
    int line = tokenizer.GetTokenStartLine();
    int column = tokenizer.GetTokenStartColumn();
    const StructMembers* members =
        specifier.nameLength > 0 ? structs.Find(record->type.name.CStr()) : nullptr;
    if (members == nullptr)
    {
        ReportError(line, column, "invalid declaration.");
        return record;
    }
    if (specifier.qualifiers != 0)
    {
        ReportError(line, column, "qualifiers are not allowed in struct declarations.");
        return record;
    }
    if (currentFunction != nullptr)
    {
        ReportError(line, column, "structs must be declared in global scope.");
        return record;
    }
    for (int i = 0; i < members->Count(); ++i)
    {
        const StructMembers::Entry& member = members->At(i);
        record->children.Add(NewVariable(member.value, NameToken(member.key.CStr())));
    }
    return record;
}

void Parser::DeclareFunction(Function* function, bool isDefinition)
{
    if (function == nullptr)
    {
        return;
    }
    if (isDefinition)
    {
        function->isDefined = true;
    }
    AssignFunctionSignature(function->name.CStr(), *function);

    if (function->name == "main" &&
        (!isDefinition || function->type.kind != TypeKind::Void || !(function->signature == "main,")))
    {
        ReportError(function->line, function->column,
                    "main() must be defined only and can not have overloads.");
    }

    FunctionEntry* entry = functions.Find(function->signature.CStr());
    if (entry == nullptr)
    {
        functions.Insert(function, isDefinition);
        return;
    }
    if (isDefinition)
    {
        if (entry->isDefined)
        {
            ReportErrorFormat(function->line, function->column, "function '%s' already has a definition.",
                              function->name.CStr());
        }
        entry->isDefined = true;
    }
    else
    {
        ReportErrorFormat(function->line, function->column, "function '%s' already has a declaration.",
                          function->name.CStr());
    }
}

void Parser::CheckSignatureType(TypedNode* record, bool isReturnType)
{
    if (record == nullptr)
    {
        return;
    }
    const Type& type = record->type;
    if (type.kind == TypeKind::Texture || (!isReturnType && type.kind == TypeKind::Void))
    {
        ReportError(record->line, record->column, "invalid type specifier.");
    }
    if ((type.qualifiers & kQualifierConst) != 0)
    {
        ReportError(record->line, record->column, "'const' is not allowed in function declarations.");
    }
    if (!isReturnType && record->nodeClass == NodeClass::Variable &&
        static_cast<Variable*>(record)->name == "texture")
    {
        ReportErrorFormat(record->line, record->column,
                          "parameter can not have the same name as built-in variable '%s'.", "texture");
    }
}

void Parser::CheckVariableName(const Type& type, const Token& name)
{
    if (type.kind == TypeKind::Texture || type.kind == TypeKind::Void)
    {
        ReportError(name.line, name.column, "invalid type specifier.");
    }
    for (const char* reserved : kInterfaceNames)
    {
        if (strcmp(name.text, reserved) == 0)
        {
            ReportErrorFormat(name.line, name.column,
                              "variable can not have the same name as built-in variable '%s'.", reserved);
            break;
        }
    }
}

void Parser::CheckInitializer(Type& type, const Token& name, Node* initializer)
{
    const Type* initializerType = GetNodeType(initializer);
    bool isConstantInitializer = initializerType != nullptr && initializerType->isConstant;
    if ((type.qualifiers & kQualifierConst) == 0)
    {
        if (currentFunction == nullptr && initializer != nullptr && !isConstantInitializer)
        {
            ReportError(name.line, name.column,
                        "initializer of a global variable must be a constant expression.");
        }
        return;
    }
    if (initializer == nullptr)
    {
        ReportError(name.line, name.column, "'const' variable must be initialized.");
        return;
    }
    if (isConstantInitializer)
    {
        if (type.arraySize == 0)
        {
            type.isConstant = true;
        }
        else
        {
            ReportError(name.line, name.column, "'const' is not allowed in array declarations.");
        }
        return;
    }
    ReportError(initializer->line, initializer->column,
                "initializer of 'const' variable must be a constant expression.");
}

bool Parser::AddSymbol(Variable* variable)
{
    if (variable == nullptr || variable->name.IsEmpty())
    {
        return false;
    }
    if (symbols.Find(variable->name.CStr()) != nullptr)
    {
        ReportErrorFormat(variable->line, variable->column, "symbol '%s' already has a declaration.",
                          variable->name.CStr());
        return false;
    }
    symbols.AddSymbol(variable);
    return true;
}

Node* Parser::DeclareVariable(const Type& type, const Token& name, Node* initializer,
                              const Token* assignToken)
{
    Type declared = type;
    CheckVariableName(declared, name);
    CheckInitializer(declared, name, initializer);
    Variable* variable = NewVariable(declared, name);
    AddSymbol(variable);
    if (initializer == nullptr)
    {
        return variable;
    }
    Expression* assignment = NewExpression(OP_ASSIGN, assignToken != nullptr ? *assignToken : name);
    assignment->flags |= kNodeDeclarationAssignment;
    CheckOperands(assignment, variable, initializer);
    return assignment;
}

Compound* Parser::AddDeclarator(Compound* list, const Type& type, const Token& name, Node* initializer,
                                const Token* assignToken)
{
    Node* result = DeclareVariable(type, name, initializer, assignToken);
    if (list == nullptr)
    {
        list = NewCompound(NODE_DECLARATION_LIST);
        if (const Type* resultType = GetNodeType(result))
        {
            list->type = *resultType;
        }
    }
    list->children.Add(result);
    return list;
}

void Parser::BeginFunctionBody(Function* function)
{
    if (function == nullptr)
    {
        return;
    }
    DeclareFunction(function, true);
    currentFunction = function;
    symbols.OpenScope();
    if (Compound* parameters = function->GetParameterList())
    {
        for (int i = 0; i < parameters->children.count; ++i)
        {
            Node* parameter = parameters->children[i];
            if (parameter != nullptr && parameter->nodeClass == NodeClass::Variable)
            {
                AddSymbol(static_cast<Variable*>(parameter));
            }
        }
    }
    if (function->name == "main")
    {
        Token position;
        position.Preset();
        position.line = function->line;
        position.column = function->column;
        DeclareMainInterface(position);
    }
    hasReturned = 0;
}

void Parser::EndFunctionDefinition(Function* function, Node* body)
{
    if (function != nullptr)
    {
        function->children.Add(body != nullptr ? body : NewEmptyBlock());
    }
    EndFunction();
    symbols.CloseScope();
}

} // namespace ShaderTool
