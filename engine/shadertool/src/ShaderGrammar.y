/* The shader language: an LALR(1) grammar whose actions build the checked syntax tree through the
   operations of ShaderTool::Parser. The scope markers are empty rules so that their scopes open before the
   rest of their production is read. */

%require "3.0"
%define api.pure full
%define api.prefix {cvsl}
%define api.token.prefix {TOK_}
%define api.value.type {ShaderTool::GrammarValue}
%define parse.trace
%parse-param {ShaderTool::Parser* parser}
%lex-param {ShaderTool::Parser* parser}
%expect 1

%code requires {
#include "GrammarValue.h"
}

%code {
#include <cstdlib>
#include <cstring>

using namespace ShaderTool;

namespace
{

int cvsllex(ShaderTool::GrammarValue* value, ShaderTool::Parser* parser)
{
    return parser->Lex(*value);
}

void cvslerror(ShaderTool::Parser* parser, const char* message)
{
    parser->ReportError(parser->tokenizer.GetTokenStartLine(), parser->tokenizer.GetTokenStartColumn(),
                        message);
}

TypeSpecifier KeywordSpecifier(TypeKind kind, int components, int matrixSize, int32_t constructorCode)
{
    TypeSpecifier specifier;
    specifier.kind = (int32_t)kind;
    specifier.components = components;
    specifier.matrixSize = matrixSize;
    specifier.constructorCode = constructorCode;
    return specifier;
}

TypeSpecifier TextureSpecifier(int dimension)
{
    TypeSpecifier specifier;
    specifier.kind = (int32_t)TypeKind::Texture;
    specifier.textureDimension = dimension;
    return specifier;
}

TypeSpecifier NamedSpecifier(TypeKind kind, const Token& name)
{
    TypeSpecifier specifier;
    specifier.kind = (int32_t)kind;
    specifier.components = kind == TypeKind::None ? 1 : 0;
    int length = name.length < 0 ? 0 : name.length > kMaxTokenLength ? kMaxTokenLength : name.length;
    memcpy(specifier.name, name.text, (size_t)length);
    specifier.name[length] = 0;
    specifier.nameLength = length;
    return specifier;
}

// The size an array specifier gives: the literal read as the language reads integers (0x hexadecimal,
// leading 0 octal). Sizes that do not fit a positive 32-bit count become 0, which is reported.
int32_t ArraySizeOf(const Token& constant)
{
    const char* text = constant.text;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text += 2;
    }
    else if (text[0] == '0')
    {
        base = 8;
    }
    unsigned long long value = 0;
    for (; *text != 0; ++text)
    {
        int digit = *text >= '0' && *text <= '9'   ? *text - '0'
                    : *text >= 'a' && *text <= 'f' ? *text - 'a' + 10
                    : *text >= 'A' && *text <= 'F' ? *text - 'A' + 10
                                                   : 99;
        if (digit >= base)
        {
            break;
        }
        value = value * (unsigned)base + (unsigned)digit;
        if (value > 0x7fffffffull)
        {
            return 0;
        }
    }
    return (int32_t)value;
}

// The code-50 list that further declarators of a declaration join: the list itself, or the second item of
// the pair a structure defined in the declaration makes.
Compound* DeclarationListOf(Node* node)
{
    if (node == nullptr || node->nodeClass != NodeClass::Compound)
    {
        return nullptr;
    }
    Compound* compound = static_cast<Compound*>(node);
    if (compound->code == NODE_DECLARATION_LIST)
    {
        return compound;
    }
    if (compound->code == NODE_LIST && compound->children.count == 2 && compound->children[1] != nullptr &&
        compound->children[1]->nodeClass == NodeClass::Compound &&
        static_cast<Compound*>(compound->children[1])->code == NODE_DECLARATION_LIST)
    {
        return static_cast<Compound*>(compound->children[1]);
    }
    return nullptr;
}

bool IsStructDeclaration(const Node* node)
{
    return node != nullptr && node->nodeClass == NodeClass::Compound &&
           static_cast<const Compound*>(node)->code == NODE_STRUCT_DECLARATION;
}

// struct S { ... } v;: the structure's declaration record, then the declaration list.
Node* PairWithStruct(Parser* parser, Node* structDeclaration, Compound* list)
{
    Compound* pair = parser->NewCompound(NODE_LIST);
    pair->children.Add(structDeclaration);
    pair->children.Add(list);
    return pair;
}

Node* DeclareNamed(Parser* parser, const GrammarValue& typeValue, const Token& name,
                   const TypeSpecifier& specifier)
{
    Compound* list = parser->AddDeclarator(nullptr, TypeFromSpecifier(specifier), name, nullptr, nullptr);
    if (typeValue.definesStruct)
    {
        return PairWithStruct(parser, parser->NewStructDeclaration(typeValue.specifier), list);
    }
    return list;
}

Node* AddToDeclaration(Parser* parser, const GrammarValue& listValue, const Token& name, Node* initializer,
                       const Token* assignToken)
{
    TypeSpecifier specifier = listValue.specifier;
    specifier.arraySize = 0;
    Type type = TypeFromSpecifier(specifier);
    Compound* list = DeclarationListOf(listValue.node);
    if (list != nullptr)
    {
        parser->AddDeclarator(list, type, name, initializer, assignToken);
        return listValue.node;
    }
    Compound* added = parser->AddDeclarator(nullptr, type, name, initializer, assignToken);
    if (IsStructDeclaration(listValue.node))
    {
        return PairWithStruct(parser, listValue.node, added);
    }
    return added;
}

Node* Unary(Parser* parser, int32_t code, const Token& position, Node* operand)
{
    Expression* op = parser->NewExpression(code, position);
    parser->CheckOperands(op, operand, nullptr);
    return op;
}

Node* Binary(Parser* parser, int32_t code, const Token& position, Node* left, Node* right)
{
    Expression* op = parser->NewExpression(code, position);
    parser->CheckOperands(op, left, right);
    return op;
}

void AppendChild(Node* list, Node* child)
{
    if (list != nullptr && list->nodeClass == NodeClass::Compound && child != nullptr)
    {
        static_cast<Compound*>(list)->children.Add(child);
    }
}

void AppendArgument(Node* call, Node* argument)
{
    if (call != nullptr &&
        (call->nodeClass == NodeClass::FunctionCall || call->nodeClass == NodeClass::FunctionDeclaration))
    {
        AppendChild(static_cast<Function*>(call)->GetParameterList(), argument);
    }
}

Function* AsFunction(Node* node)
{
    if (node != nullptr &&
        (node->nodeClass == NodeClass::FunctionCall || node->nodeClass == NodeClass::FunctionDeclaration))
    {
        return static_cast<Function*>(node);
    }
    return nullptr;
}

Variable* NewParameter(Parser* parser, const TypeSpecifier& specifier, const Token& name)
{
    return parser->NewVariable(TypeFromSpecifier(specifier), name);
}

} // namespace
}

/* Type keywords and statement keywords. */
%token BOOL "bool" FLOAT "float" FLOAT2 "float2" FLOAT2X2 "float2x2" FLOAT3 "float3" FLOAT3X3 "float3x3"
%token FLOAT4 "float4" FLOAT4X4 "float4x4" INT "int" INT2 "int2" INT3 "int3" INT4 "int4"
%token UINT "uint" UINT2 "uint2" UINT3 "uint3" UINT4 "uint4" VOID "void"
%token TEXTURE2D "Texture2D" TEXTURE3D "Texture3D" TEXTURECUBE "TextureCube" USER_TYPE
%token BREAK "break" CONST "const" CONTINUE "continue" DISCARD "discard" DO "do" ELSE "else" FOR "for"
%token IF "if" RETURN "return" STRUCT "struct" WHILE "while"
/* Constants and names. */
%token BOOL_CONSTANT FLOAT_CONSTANT IDENTIFIER INT_CONSTANT UINT_CONSTANT
/* Operators and punctuation. */
%token AMPERSAND "&" CARET "^" DECREASE_OP "--" INCREASE_OP "++" GREATER_THAN_EQUAL_OP ">="
%token LEFT_SHIFT_OP "<<" LESS_THAN_EQUAL_OP "<=" EQUAL_OP "==" NOT_EQUAL_OP "!=" LOGICAL_AND_OP "&&"
%token LOGICAL_OR_OP "||" RIGHT_SHIFT_OP ">>" VERTICAL_BAR "|"
%token ASSIGN_ADD "+=" ASSIGN_AND "&=" ASSIGN_DIVIDE "/=" ASSIGN_LEFT_SHIFT "<<=" ASSIGN_MODULO "%="
%token ASSIGN_MULTIPLY "*=" ASSIGN_OR "|=" ASSIGN_RIGHT_SHIFT ">>=" ASSIGN_SUBTRACT "-=" ASSIGN_XOR "^="
%token ASTERISK "*" COLON ":" COMMA "," DASH "-" EQUAL "=" EXCLAMATION "!" PERCENT "%" PERIOD "."
%token PLUS "+" QUESTION "?" SEMICOLON ";" SLASH "/" TILDE "~" LEFT_BRACE "{" LEFT_BRACKET "["
%token LEFT_CHEVRON "<" LEFT_PARENTHESIS "(" RIGHT_BRACE "}" RIGHT_BRACKET "]" RIGHT_CHEVRON ">"
%token RIGHT_PARENTHESIS ")"
/* A reserved word: no rule takes it, so it ends the parse with a syntax error. */
%token RESERVED

%start translation_unit

%%

/* Expressions */

variable_identifier:
    IDENTIFIER { $$.node = parser->FindVariable($1.token); }
    ;

primary_expression:
    variable_identifier
  | INT_CONSTANT { $$.node = parser->NewLiteral(TypeKind::Int, $1.token); }
  | UINT_CONSTANT { $$.node = parser->NewLiteral(TypeKind::UInt, $1.token); }
  | FLOAT_CONSTANT { $$.node = parser->NewLiteral(TypeKind::Float, $1.token); }
  | BOOL_CONSTANT { $$.node = parser->NewLiteral(TypeKind::Bool, $1.token); }
  | "(" expression ")"
    {
        Expression* parenthesis = parser->NewExpression(OP_PARENTHESIS, $1.token);
        parenthesis->left = $2.node;
        if (const Type* inner = GetNodeType($2.node))
        {
            parenthesis->type = *inner;
        }
        $$.node = parenthesis;
    }
    ;

postfix_expression:
    primary_expression
  | postfix_expression "[" integer_expression "]"
    {
        Expression* index = parser->NewExpression(OP_INDEX, $2.token);
        parser->ResolveIndex(index, $1.node, $3.node);
        $$.node = index;
    }
  | function_call
  | postfix_expression "." IDENTIFIER
    {
        Expression* member = parser->NewExpression(OP_MEMBER, $2.token);
        parser->ResolveMember(member, $1.node, $3.token);
        $$.node = member;
    }
  | postfix_expression "++" { $$.node = Unary(parser, OP_POST_INCREMENT, $2.token, $1.node); }
  | postfix_expression "--" { $$.node = Unary(parser, OP_POST_DECREMENT, $2.token, $1.node); }
    ;

integer_expression:
    expression
    ;

function_call:
    function_call_or_method
    ;

function_call_or_method:
    function_call_generic
    {
        Function* call = AsFunction($1.node);
        $$.node = call != nullptr ? parser->ResolveCall(call) : $1.node;
    }
    ;

function_call_generic:
    function_call_header_with_parameters ")"
  | function_call_header_no_parameters ")"
    ;

function_call_header_no_parameters:
    function_call_header
    ;

function_call_header_with_parameters:
    function_call_header assignment_expression { AppendArgument($1.node, $2.node); }
  | function_call_header_with_parameters "," assignment_expression { AppendArgument($1.node, $3.node); }
    ;

function_call_header:
    function_identifier "("
    {
        const TypeSpecifier& specifier = $1.specifier;
        if (specifier.kind == (int32_t)TypeKind::None)
        {
            $$.node = parser->NewFunction(NodeClass::FunctionCall, specifier.name, specifier.nameLength,
                                          $2.token);
        }
        else
        {
            $$.node = parser->NewConstructorCall(TypeFromSpecifier(specifier), specifier.constructorCode,
                                                 $2.token);
        }
    }
    ;

function_identifier:
    type_specifier
  | IDENTIFIER { $$.specifier = NamedSpecifier(TypeKind::None, $1.token); }
    ;

unary_expression:
    postfix_expression
  | "++" unary_expression { $$.node = Unary(parser, OP_PRE_INCREMENT, $1.token, $2.node); }
  | "--" unary_expression { $$.node = Unary(parser, OP_PRE_DECREMENT, $1.token, $2.node); }
  | unary_operator unary_expression { $$.node = Unary(parser, $1.code, $1.token, $2.node); }
    ;

unary_operator:
    "+" { $$.code = OP_UNARY_PLUS; }
  | "-" { $$.code = OP_NEGATE; }
  | "!" { $$.code = OP_LOGICAL_NOT; }
  | "~" { $$.code = OP_BITWISE_NOT; }
    ;

multiplicative_expression:
    unary_expression
  | multiplicative_expression "*" unary_expression { $$.node = Binary(parser, OP_MULTIPLY, $2.token, $1.node, $3.node); }
  | multiplicative_expression "/" unary_expression { $$.node = Binary(parser, OP_DIVIDE, $2.token, $1.node, $3.node); }
  | multiplicative_expression "%" unary_expression { $$.node = Binary(parser, OP_MODULO, $2.token, $1.node, $3.node); }
    ;

additive_expression:
    multiplicative_expression
  | additive_expression "+" multiplicative_expression { $$.node = Binary(parser, OP_ADD, $2.token, $1.node, $3.node); }
  | additive_expression "-" multiplicative_expression { $$.node = Binary(parser, OP_SUBTRACT, $2.token, $1.node, $3.node); }
    ;

shift_expression:
    additive_expression
  | shift_expression "<<" additive_expression { $$.node = Binary(parser, OP_LEFT_SHIFT, $2.token, $1.node, $3.node); }
  | shift_expression ">>" additive_expression { $$.node = Binary(parser, OP_RIGHT_SHIFT, $2.token, $1.node, $3.node); }
    ;

relational_expression:
    shift_expression
  | relational_expression "<" shift_expression { $$.node = Binary(parser, OP_LESS, $2.token, $1.node, $3.node); }
  | relational_expression ">" shift_expression { $$.node = Binary(parser, OP_GREATER, $2.token, $1.node, $3.node); }
  | relational_expression "<=" shift_expression { $$.node = Binary(parser, OP_LESS_EQUAL, $2.token, $1.node, $3.node); }
  | relational_expression ">=" shift_expression { $$.node = Binary(parser, OP_GREATER_EQUAL, $2.token, $1.node, $3.node); }
    ;

equality_expression:
    relational_expression
  | equality_expression "==" relational_expression { $$.node = Binary(parser, OP_EQUAL, $2.token, $1.node, $3.node); }
  | equality_expression "!=" relational_expression { $$.node = Binary(parser, OP_NOT_EQUAL, $2.token, $1.node, $3.node); }
    ;

and_expression:
    equality_expression
  | and_expression "&" equality_expression { $$.node = Binary(parser, OP_BITWISE_AND, $2.token, $1.node, $3.node); }
    ;

exclusive_or_expression:
    and_expression
  | exclusive_or_expression "^" and_expression { $$.node = Binary(parser, OP_BITWISE_XOR, $2.token, $1.node, $3.node); }
    ;

inclusive_or_expression:
    exclusive_or_expression
  | inclusive_or_expression "|" exclusive_or_expression { $$.node = Binary(parser, OP_BITWISE_OR, $2.token, $1.node, $3.node); }
    ;

logical_and_expression:
    inclusive_or_expression
  | logical_and_expression "&&" inclusive_or_expression { $$.node = Binary(parser, OP_LOGICAL_AND, $2.token, $1.node, $3.node); }
    ;

logical_or_expression:
    logical_and_expression
  | logical_or_expression "||" logical_and_expression { $$.node = Binary(parser, OP_LOGICAL_OR, $2.token, $1.node, $3.node); }
    ;

conditional_expression:
    logical_or_expression
  | logical_or_expression "?" expression ":" assignment_expression
    {
        Node* branches = Binary(parser, OP_BRANCH, $4.token, $3.node, $5.node);
        $$.node = Binary(parser, OP_CONDITIONAL, $2.token, $1.node, branches);
    }
    ;

assignment_expression:
    conditional_expression
  | unary_expression assignment_operator assignment_expression
    {
        $$.node = Binary(parser, $2.code, $2.token, $1.node, $3.node);
    }
    ;

assignment_operator:
    "=" { $$.code = OP_ASSIGN; }
  | "*=" { $$.code = OP_ASSIGN_MULTIPLY; }
  | "/=" { $$.code = OP_ASSIGN_DIVIDE; }
  | "%=" { $$.code = OP_ASSIGN_MODULO; }
  | "+=" { $$.code = OP_ASSIGN_ADD; }
  | "-=" { $$.code = OP_ASSIGN_SUBTRACT; }
  | "<<=" { $$.code = OP_ASSIGN_LEFT_SHIFT; }
  | ">>=" { $$.code = OP_ASSIGN_RIGHT_SHIFT; }
  | "&=" { $$.code = OP_ASSIGN_AND; }
  | "^=" { $$.code = OP_ASSIGN_XOR; }
  | "|=" { $$.code = OP_ASSIGN_OR; }
    ;

expression:
    assignment_expression
    ;

/* Declarations and types */

declaration:
    function_prototype ";"
    {
        if (Function* function = AsFunction($1.node))
        {
            parser->DeclareFunction(function, false);
        }
    }
  | init_declarator_list ";"
    ;

function_prototype:
    function_declarator ")"
    ;

function_declarator:
    function_header
  | function_header_with_parameters
    ;

function_header_with_parameters:
    function_header parameter_declaration { AppendArgument($1.node, $2.node); }
  | function_header_with_parameters "," parameter_declaration { AppendArgument($1.node, $3.node); }
    ;

function_header:
    fully_specified_type IDENTIFIER "("
    {
        Function* function = parser->NewFunction(NodeClass::FunctionDeclaration, $2.token.text,
                                                 $2.token.length, $3.token);
        function->type = TypeFromSpecifier($1.specifier);
        parser->CheckSignatureType(function, true);
        $$.node = function;
    }
    ;

parameter_declarator:
    type_specifier IDENTIFIER { $$.node = NewParameter(parser, $1.specifier, $2.token); }
  | type_specifier IDENTIFIER array_specifier
    {
        TypeSpecifier specifier = $1.specifier;
        specifier.arraySize = $3.specifier.arraySize;
        $$.node = NewParameter(parser, specifier, $2.token);
    }
    ;

parameter_declaration:
    type_qualifier parameter_declarator
    {
        Variable* parameter = static_cast<Variable*>($2.node);
        parameter->type.qualifiers = $1.specifier.qualifiers;
        parser->CheckSignatureType(parameter, false);
        $$.node = parameter;
    }
  | parameter_declarator
    {
        parser->CheckSignatureType(static_cast<Variable*>($1.node), false);
    }
  | type_qualifier parameter_type_specifier
    {
        Variable* parameter = static_cast<Variable*>($2.node);
        parameter->type.qualifiers = $1.specifier.qualifiers;
        parser->CheckSignatureType(parameter, false);
        $$.node = parameter;
    }
  | parameter_type_specifier
    {
        parser->CheckSignatureType(static_cast<Variable*>($1.node), false);
    }
    ;

parameter_type_specifier:
    type_specifier
    {
        // An unnamed parameter stands at its type's keyword.
        Token name = $1.token;
        name.length = 0;
        name.text[0] = 0;
        $$.node = NewParameter(parser, $1.specifier, name);
    }
    ;

init_declarator_list:
    single_declaration
  | init_declarator_list "," IDENTIFIER
    {
        $$.node = AddToDeclaration(parser, $1, $3.token, nullptr, nullptr);
    }
  | init_declarator_list "," IDENTIFIER "=" initializer
    {
        $$.node = AddToDeclaration(parser, $1, $3.token, $5.node, &$4.token);
    }
    ;

single_declaration:
    fully_specified_type { $$.node = parser->NewStructDeclaration($1.specifier); }
  | fully_specified_type IDENTIFIER { $$.node = DeclareNamed(parser, $1, $2.token, $1.specifier); }
  | fully_specified_type IDENTIFIER array_specifier
    {
        TypeSpecifier specifier = $1.specifier;
        specifier.arraySize = $3.specifier.arraySize;
        if (specifier.arraySize == 0)
        {
            parser->ReportError($2.token.line, $2.token.column, "array size must be larger than 0.");
        }
        else if (specifier.arraySize < 0)
        {
            parser->ReportError($2.token.line, $2.token.column,
                                "array size is required when the initializer list is omitted.");
        }
        $$.node = DeclareNamed(parser, $1, $2.token, specifier);
    }
  | fully_specified_type IDENTIFIER array_specifier "=" "{" initializer_list "}"
    {
        TypeSpecifier specifier = $1.specifier;
        specifier.arraySize = $3.specifier.arraySize;
        parser->CheckArrayInitializer(specifier, static_cast<Compound*>($6.node), $2.token);
        $$.node = parser->AddDeclarator(nullptr, TypeFromSpecifier(specifier), $2.token, $6.node, &$4.token);
    }
  | fully_specified_type IDENTIFIER "=" initializer
    {
        $$.node = parser->AddDeclarator(nullptr, TypeFromSpecifier($1.specifier), $2.token, $4.node,
                                        &$3.token);
    }
    ;

fully_specified_type:
    type_specifier
  | type_qualifier type_specifier
    {
        $$ = $2;
        $$.specifier.qualifiers = $1.specifier.qualifiers;
    }
    ;

type_qualifier:
    single_type_qualifier
    ;

single_type_qualifier:
    storage_qualifier
    ;

storage_qualifier:
    "const"
    {
        $$.specifier = TypeSpecifier();
        $$.specifier.qualifiers = kQualifierConst;
    }
    ;

type_specifier:
    type_specifier_nonarray
    ;

array_specifier:
    "[" "]" { $$.specifier = TypeSpecifier(); $$.specifier.arraySize = -1; }
  | "[" INT_CONSTANT "]" { $$.specifier = TypeSpecifier(); $$.specifier.arraySize = ArraySizeOf($2.token); }
    ;

type_specifier_nonarray:
    "void" { $$.specifier = KeywordSpecifier(TypeKind::Void, 1, 0, NODE_NO_CODE); $$.definesStruct = false; }
  | "float" { $$.specifier = KeywordSpecifier(TypeKind::Float, 1, 0, CTOR_FLOAT); $$.definesStruct = false; }
  | "int" { $$.specifier = KeywordSpecifier(TypeKind::Int, 1, 0, CTOR_INT); $$.definesStruct = false; }
  | "uint" { $$.specifier = KeywordSpecifier(TypeKind::UInt, 1, 0, CTOR_UINT); $$.definesStruct = false; }
  | "bool" { $$.specifier = KeywordSpecifier(TypeKind::Bool, 1, 0, CTOR_BOOL); $$.definesStruct = false; }
  | "float2" { $$.specifier = KeywordSpecifier(TypeKind::Float, 2, 0, CTOR_FLOAT2); $$.definesStruct = false; }
  | "float3" { $$.specifier = KeywordSpecifier(TypeKind::Float, 3, 0, CTOR_FLOAT3); $$.definesStruct = false; }
  | "float4" { $$.specifier = KeywordSpecifier(TypeKind::Float, 4, 0, CTOR_FLOAT4); $$.definesStruct = false; }
  | "int2" { $$.specifier = KeywordSpecifier(TypeKind::Int, 2, 0, CTOR_INT2); $$.definesStruct = false; }
  | "int3" { $$.specifier = KeywordSpecifier(TypeKind::Int, 3, 0, CTOR_INT3); $$.definesStruct = false; }
  | "int4" { $$.specifier = KeywordSpecifier(TypeKind::Int, 4, 0, CTOR_INT4); $$.definesStruct = false; }
  | "uint2" { $$.specifier = KeywordSpecifier(TypeKind::UInt, 2, 0, CTOR_UINT2); $$.definesStruct = false; }
  | "uint3" { $$.specifier = KeywordSpecifier(TypeKind::UInt, 3, 0, CTOR_UINT3); $$.definesStruct = false; }
  | "uint4" { $$.specifier = KeywordSpecifier(TypeKind::UInt, 4, 0, CTOR_UINT4); $$.definesStruct = false; }
  | "float2x2" { $$.specifier = KeywordSpecifier(TypeKind::Float, 0, 2, CTOR_FLOAT2X2); $$.definesStruct = false; }
  | "float3x3" { $$.specifier = KeywordSpecifier(TypeKind::Float, 0, 3, CTOR_FLOAT3X3); $$.definesStruct = false; }
  | "float4x4" { $$.specifier = KeywordSpecifier(TypeKind::Float, 0, 4, CTOR_FLOAT4X4); $$.definesStruct = false; }
  | "Texture2D" { $$.specifier = TextureSpecifier(0); $$.definesStruct = false; }
  | "Texture3D" { $$.specifier = TextureSpecifier(1); $$.definesStruct = false; }
  | "TextureCube" { $$.specifier = TextureSpecifier(2); $$.definesStruct = false; }
  | struct_specifier { $$.definesStruct = true; }
  | USER_TYPE { $$.specifier = NamedSpecifier(TypeKind::Struct, $1.token); $$.definesStruct = false; }
    ;

struct_specifier:
    "struct" IDENTIFIER "{" struct_declaration_list "}"
    {
        $$.specifier = parser->DeclareStruct($2.token, $4.members);
        $$.members = nullptr;
    }
    ;

struct_declaration_list:
    struct_declaration
  | struct_declaration_list struct_declaration
    {
        if ($1.members != nullptr && $2.members != nullptr)
        {
            for (const StructMember& member : *$2.members)
            {
                $1.members->Add(member);
            }
        }
        $$.members = $1.members;
    }
    ;

struct_declaration:
    type_specifier struct_declarator_list ";"
    {
        if ($2.members != nullptr)
        {
            for (StructMember& member : *$2.members)
            {
                member.specifier = $1.specifier;
            }
        }
        $$.members = $2.members;
    }
    ;

struct_declarator_list:
    struct_declarator
  | struct_declarator_list "," struct_declarator
    {
        if ($1.members != nullptr && $3.members != nullptr)
        {
            for (const StructMember& member : *$3.members)
            {
                $1.members->Add(member);
            }
        }
        $$.members = $1.members;
    }
    ;

struct_declarator:
    IDENTIFIER
    {
        StructMember member;
        member.name = $1.token;
        $$.members = parser->NewMemberList();
        $$.members->Add(member);
    }
    ;

initializer:
    assignment_expression
    ;

initializer_list:
    initializer
    {
        Compound* list = parser->NewCompound(NODE_LIST);
        AppendChild(list, $1.node);
        $$.node = list;
    }
  | initializer_list "," initializer { AppendChild($1.node, $3.node); }
    ;

/* Statements */

declaration_statement:
    declaration
    {
        if ($1.node != nullptr && $1.node->nodeClass == NodeClass::FunctionDeclaration)
        {
            parser->ReportError($1.node->line, $1.node->column, "local function declarations are not allowed.");
        }
    }
    ;

statement:
    compound_statement
  | simple_statement
    ;

simple_statement:
    declaration_statement
  | expression_statement
  | selection_statement
  | iteration_statement
  | jump_statement
    ;

compound_statement:
    "{" "}" { $$.node = nullptr; }
  | "{" block_scope statement_list "}"
    {
        parser->symbols.CloseScope();
        static_cast<Compound*>($3.node)->hasBraces = true;
        $$.node = $3.node;
    }
    ;

block_scope:
    %empty { parser->symbols.OpenScope(); }
    ;

statement_no_new_scope:
    compound_statement_no_new_scope
  | simple_statement
    ;

statement_scoped:
    compound_statement
  | statement_scope simple_statement
    {
        parser->symbols.CloseScope();
        $$.node = $2.node;
    }
    ;

statement_scope:
    %empty { parser->symbols.OpenScope(); }
    ;

compound_statement_no_new_scope:
    "{" "}" { $$.node = parser->NewEmptyBlock(); }
  | "{" statement_list "}"
    {
        static_cast<Compound*>($2.node)->hasBraces = true;
        $$.node = $2.node;
    }
    ;

statement_list:
    statement
    {
        Compound* list = parser->NewCompound(NODE_LIST);
        AppendChild(list, $1.node);
        $$.node = list;
    }
  | statement_list statement { AppendChild($1.node, $2.node); }
    ;

expression_statement:
    ";" { $$.node = nullptr; }
  | expression ";"
    ;

selection_statement:
    "if" "(" expression ")" selection_rest_statement
    {
        parser->CheckCondition($3.node);
        $$.node = parser->NewIf($3.node, $5.node, $5.second);
    }
    ;

selection_rest_statement:
    statement_scoped "else" statement_scoped
    {
        $$.node = $1.node;
        $$.second = $3.node;
    }
  | statement_scoped { $$.second = nullptr; }
    ;

condition:
    expression
  | fully_specified_type IDENTIFIER "=" initializer
    {
        $$.node = parser->DeclareVariable(TypeFromSpecifier($1.specifier), $2.token, $4.node, &$3.token);
    }
    ;

iteration_statement:
    "while" "(" while_scope condition ")" statement_no_new_scope
    {
        parser->CheckCondition($4.node);
        $$.node = parser->NewLoop(LOOP_WHILE, nullptr, $4.node, nullptr, $6.node);
        parser->symbols.CloseScope();
    }
  | "do" statement "while" "(" expression ")" ";"
    {
        parser->CheckCondition($5.node);
        $$.node = parser->NewLoop(LOOP_DO_WHILE, nullptr, $5.node, nullptr, $2.node);
    }
  | "for" "(" for_scope for_init_statement for_rest_statement ")" statement_no_new_scope
    {
        if ($5.node != nullptr)
        {
            parser->CheckCondition($5.node);
        }
        $$.node = parser->NewLoop(LOOP_FOR, $4.node, $5.node, $5.second, $7.node);
        parser->symbols.CloseScope();
    }
    ;

while_scope:
    %empty { parser->symbols.OpenScope(); }
    ;

for_scope:
    %empty { parser->symbols.OpenScope(); }
    ;

for_init_statement:
    expression_statement
  | declaration_statement
    ;

conditionopt:
    condition
  | %empty { $$.node = nullptr; }
    ;

for_rest_statement:
    conditionopt ";" { $$.second = nullptr; }
  | conditionopt ";" expression { $$.second = $3.node; }
    ;

jump_statement:
    "continue" ";" { $$.node = parser->NewJump(JUMP_CONTINUE, $1.token, nullptr); }
  | "break" ";" { $$.node = parser->NewJump(JUMP_BREAK, $1.token, nullptr); }
  | "return" ";" { $$.node = parser->NewJump(JUMP_RETURN, $1.token, nullptr); }
  | "return" expression ";" { $$.node = parser->NewJump(JUMP_RETURN, $1.token, $2.node); }
  | "discard" ";" { $$.node = parser->NewJump(JUMP_DISCARD, $1.token, nullptr); }
    ;

/* Translation unit */

translation_unit:
    external_declaration
    {
        Compound* unit = parser->NewCompound(NODE_LIST);
        AppendChild(unit, $1.node);
        parser->root = unit;
        $$.node = unit;
    }
  | translation_unit external_declaration { AppendChild($1.node, $2.node); }
    ;

external_declaration:
    function_definition
  | declaration
    ;

function_definition:
    function_prototype function_scope compound_statement_no_new_scope
    {
        parser->EndFunctionDefinition(AsFunction($1.node), $3.node);
    }
    ;

function_scope:
    %empty
    {
        // The prototype is the symbol just below this marker.
        parser->BeginFunctionBody(AsFunction($0.node));
    }
    ;

%%

namespace ShaderTool
{

namespace
{

// Grammar token of each tokenizer kind from CVSL_BOOL on; the undefined token for kinds no rule knows.
int GrammarToken(int32_t kind)
{
    static const int kTable[] = {
        TOK_BOOL, TOK_FLOAT, TOK_FLOAT2, TOK_FLOAT2X2, TOK_FLOAT3, TOK_FLOAT3X3, TOK_FLOAT4, TOK_FLOAT4X4,
        TOK_INT, TOK_INT2, TOK_INT3, TOK_INT4, TOK_UINT, TOK_UINT2, TOK_UINT3, TOK_UINT4, TOK_VOID,
        TOK_TEXTURE2D, TOK_TEXTURE3D, TOK_TEXTURECUBE, TOK_USER_TYPE, TOK_BREAK, TOK_CONST, TOK_CONTINUE,
        TOK_DISCARD, TOK_DO, TOK_ELSE, TOK_FOR, TOK_IF, TOK_RETURN, TOK_STRUCT, TOK_WHILE,
        // 288-293: the preprocessor's directive words
        TOK_CVSLUNDEF, TOK_CVSLUNDEF, TOK_CVSLUNDEF, TOK_CVSLUNDEF, TOK_CVSLUNDEF, TOK_CVSLUNDEF,
        TOK_BOOL_CONSTANT, TOK_FLOAT_CONSTANT, TOK_IDENTIFIER, TOK_INT_CONSTANT,
        TOK_CVSLUNDEF, // strings
        TOK_UINT_CONSTANT,
        TOK_AMPERSAND, TOK_CARET, TOK_DECREASE_OP, TOK_INCREASE_OP, TOK_GREATER_THAN_EQUAL_OP,
        TOK_LEFT_SHIFT_OP, TOK_LESS_THAN_EQUAL_OP, TOK_EQUAL_OP, TOK_NOT_EQUAL_OP, TOK_LOGICAL_AND_OP,
        TOK_LOGICAL_OR_OP, TOK_RIGHT_SHIFT_OP, TOK_VERTICAL_BAR,
        TOK_ASSIGN_ADD, TOK_ASSIGN_AND, TOK_ASSIGN_DIVIDE, TOK_ASSIGN_LEFT_SHIFT, TOK_ASSIGN_MODULO,
        TOK_ASSIGN_MULTIPLY, TOK_ASSIGN_OR, TOK_ASSIGN_RIGHT_SHIFT, TOK_ASSIGN_SUBTRACT, TOK_ASSIGN_XOR,
        TOK_CVSLUNDEF, // "defined"
        TOK_ASTERISK, TOK_COLON, TOK_COMMA, TOK_DASH, TOK_EQUAL, TOK_EXCLAMATION, TOK_PERCENT, TOK_PERIOD,
        TOK_CVSLUNDEF, // "#"
        TOK_PLUS, TOK_QUESTION, TOK_SEMICOLON, TOK_SLASH, TOK_TILDE, TOK_LEFT_BRACE, TOK_LEFT_BRACKET,
        TOK_LEFT_CHEVRON, TOK_LEFT_PARENTHESIS, TOK_RIGHT_BRACE, TOK_RIGHT_BRACKET, TOK_RIGHT_CHEVRON,
        TOK_RIGHT_PARENTHESIS,
        TOK_CVSLUNDEF, // non-preprocessor lines
        TOK_RESERVED,
    };
    static_assert(sizeof(kTable) / sizeof(kTable[0]) == CVSL_RESERVED - CVSL_BOOL + 1);
    if (kind == CVSL_END_OF_TEXT)
    {
        return TOK_YYEOF;
    }
    if (kind < CVSL_BOOL || kind > CVSL_RESERVED)
    {
        return TOK_CVSLUNDEF;
    }
    return kTable[kind - CVSL_BOOL];
}

} // namespace

int Parser::Lex(GrammarValue& value)
{
    value.token.Preset();
    tokenizer.NextToken(value.token);
    return GrammarToken(value.token.kind);
}

int Parser::Parse()
{
    cvsldebug = debugTrace ? 1 : 0;
    return cvslparse(this);
}

} // namespace ShaderTool
