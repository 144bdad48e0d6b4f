/* The preprocessor's grammar: directives and the expressions of #if, #elif and #define. Built with a name
   prefix so that the shader language's own grammar can live in the same library. */

%define api.prefix {pp}
%define api.pure full
%param {ShaderTool::Preprocessor* pp}

%code requires {
#include "shadertool/Preprocessor.h"

// The grammar's copy of a token: plain data, since the parser's stacks are copied bytewise.
struct PpToken
{
    int32_t column;
    int32_t line;
    int32_t length;
    char text[ShaderTool::kMaxTokenLength + 1];
};
}

%code {
#include <cstring>

namespace
{

int pplex(PPSTYPE* value, ShaderTool::Preprocessor* pp);

void pperror(ShaderTool::Preprocessor* pp, const char* message)
{
    pp->SyntaxError(message);
}

ShaderTool::Token ToToken(const PpToken& from)
{
    ShaderTool::Token token;
    token.column = from.column;
    token.line = from.line;
    token.length = from.length < 0 ? 0 : from.length > ShaderTool::kMaxTokenLength ? ShaderTool::kMaxTokenLength
                                                                                    : from.length;
    memcpy(token.text, from.text, (size_t)token.length);
    token.text[token.length] = 0;
    return token;
}

using ShaderTool::PreprocessorValue;
using ShaderTool::PreprocessorValueType;

float AsFloat(const PreprocessorValue& v)
{
    return v.type == PreprocessorValueType::Float ? v.data.f : (float)v.data.i;
}

bool BothInt(const PreprocessorValue& a, const PreprocessorValue& b)
{
    return a.type == PreprocessorValueType::Int && b.type == PreprocessorValueType::Int;
}

// Two's-complement arithmetic without traps: wraps on overflow, x / 0 is 0, x / -1 is -x.
PreprocessorValue Arithmetic(char op, const PreprocessorValue& a, const PreprocessorValue& b)
{
    if (BothInt(a, b))
    {
        uint32_t x = (uint32_t)a.data.i;
        uint32_t y = (uint32_t)b.data.i;
        switch (op)
        {
        case '+':
            return PreprocessorValue::MakeInt((int32_t)(x + y));
        case '-':
            return PreprocessorValue::MakeInt((int32_t)(x - y));
        case '*':
            return PreprocessorValue::MakeInt((int32_t)(x * y));
        default:
            if (b.data.i == 0)
            {
                return PreprocessorValue::MakeInt(0);
            }
            if (b.data.i == -1)
            {
                return PreprocessorValue::MakeInt((int32_t)(0u - x));
            }
            return PreprocessorValue::MakeInt(a.data.i / b.data.i);
        }
    }
    float x = AsFloat(a);
    float y = AsFloat(b);
    switch (op)
    {
    case '+':
        return PreprocessorValue::MakeFloat(x + y);
    case '-':
        return PreprocessorValue::MakeFloat(x - y);
    case '*':
        return PreprocessorValue::MakeFloat(x * y);
    default:
        return PreprocessorValue::MakeFloat(x / y);
    }
}

enum Comparison
{
    LESS,
    GREATER,
    LESS_EQUAL,
    GREATER_EQUAL,
    EQUAL,
    NOT_EQUAL,
};

// A NaN operand makes < and > true, <=, >= and == false, != true.
PreprocessorValue Compare(Comparison op, const PreprocessorValue& a, const PreprocessorValue& b)
{
    bool result = false;
    if (BothInt(a, b))
    {
        int32_t x = a.data.i;
        int32_t y = b.data.i;
        switch (op)
        {
        case LESS: result = x < y; break;
        case GREATER: result = x > y; break;
        case LESS_EQUAL: result = x <= y; break;
        case GREATER_EQUAL: result = x >= y; break;
        case EQUAL: result = x == y; break;
        case NOT_EQUAL: result = x != y; break;
        }
        return PreprocessorValue::MakeInt(result ? 1 : 0);
    }
    float x = AsFloat(a);
    float y = AsFloat(b);
    bool unordered = x != x || y != y;
    switch (op)
    {
    case LESS: result = unordered || x < y; break;
    case GREATER: result = unordered || x > y; break;
    case LESS_EQUAL: result = !unordered && x <= y; break;
    case GREATER_EQUAL: result = !unordered && x >= y; break;
    case EQUAL: result = !unordered && x == y; break;
    case NOT_EQUAL: result = unordered || x != y; break;
    }
    return PreprocessorValue::MakeInt(result ? 1 : 0);
}

PreprocessorValue Negate(const PreprocessorValue& v)
{
    if (v.type == PreprocessorValueType::Float)
    {
        return PreprocessorValue::MakeFloat(-v.data.f);
    }
    return PreprocessorValue::MakeInt((int32_t)(0u - (uint32_t)v.data.i));
}

void AddArgument(ShaderTool::PreprocessorCall& call, const PreprocessorValue& argument)
{
    if (call.argumentCount >= 0 && call.argumentCount < 2)
    {
        call.arguments[call.argumentCount] = argument;
    }
    if (call.argumentCount < INT32_MAX)
    {
        ++call.argumentCount;
    }
}

PreprocessorValue StringArgument(const PpToken& token)
{
    PreprocessorValue value = PreprocessorValue::MakeString(token.text, token.length);
    value.column = token.column;
    value.line = token.line;
    return value;
}

} // namespace
}

%union {
    PpToken token;
    ShaderTool::PreprocessorValue value;
    ShaderTool::PreprocessorCall call;
}

%token <token> PP_HASH PP_DEFINE PP_ELIF PP_ELSE PP_ENDIF PP_IF PP_INCLUDE PP_DEFINED_OP
%token <token> PP_IDENTIFIER PP_STRING_LITERAL PP_FLOAT_CONSTANT PP_INT_CONSTANT PP_NON_PREPROCESSOR_LINE
%token <token> PP_LOGICAL_OR_OP PP_LOGICAL_AND_OP PP_EQUAL_OP PP_NOT_EQUAL_OP
%token <token> PP_LEFT_CHEVRON PP_RIGHT_CHEVRON PP_LESS_THAN_EQUAL_OP PP_GREATER_THAN_EQUAL_OP
%token <token> PP_PLUS PP_DASH PP_ASTERISK PP_SLASH PP_EXCLAMATION
%token <token> PP_LEFT_PARENTHESIS PP_RIGHT_PARENTHESIS PP_COMMA

%type <value> expression logical_or_expression logical_and_expression equality_expression
%type <value> relational_expression additive_expression multiplicative_expression unary_expression
%type <value> postfix_expression primary_expression constant function_call
%type <call> function_call_header function_call_header_with_parameters function_call_header_no_parameters

%start translation_unit

%%

translation_unit
    : %empty
    | translation_unit declaration
    ;

declaration
    : directive_declaration
    | non_preprocessor_line
    ;

non_preprocessor_line
    : PP_NON_PREPROCESSOR_LINE { pp->CopyLine(); }
    ;

directive_declaration
    : define_directive_declaration
    | elif_directive_declaration
    | else_directive_declaration
    | endif_directive_declaration
    | if_directive_declaration
    | include_declaration
    ;

define_directive_declaration
    : PP_HASH PP_DEFINE PP_IDENTIFIER
        { pp->Define(ToToken($3), nullptr, false); pp->EndDirective(); }
    | PP_HASH PP_DEFINE PP_IDENTIFIER PP_STRING_LITERAL
        {
            PreprocessorValue text = StringArgument($4);
            pp->Define(ToToken($3), &text, true);
            pp->EndDirective();
        }
    | PP_HASH PP_DEFINE PP_IDENTIFIER expression
        { pp->Define(ToToken($3), &$4, false); pp->EndDirective(); }
    ;

elif_directive_declaration
    : PP_HASH PP_ELIF expression { pp->Elif(ToToken($2), $3); pp->EndDirective(); }
    ;

else_directive_declaration
    : PP_HASH PP_ELSE { pp->Else(ToToken($2)); pp->EndDirective(); }
    ;

endif_directive_declaration
    : PP_HASH PP_ENDIF { pp->Endif(ToToken($2)); pp->EndDirective(); }
    ;

if_directive_declaration
    : PP_HASH PP_IF expression { pp->If(ToToken($2), $3); pp->EndDirective(); }
    ;

include_declaration
    : PP_HASH PP_INCLUDE PP_STRING_LITERAL { pp->Include(ToToken($2), ToToken($3).text); }
    | PP_HASH PP_INCLUDE constant { pp->IncludeMacro(ToToken($2), $3); }
    ;

expression
    : logical_or_expression
    ;

logical_or_expression
    : logical_and_expression
    | logical_or_expression PP_LOGICAL_OR_OP logical_and_expression
        { $$ = PreprocessorValue::MakeInt($1.IsNonZero() || $3.IsNonZero() ? 1 : 0); }
    ;

logical_and_expression
    : equality_expression
    | logical_and_expression PP_LOGICAL_AND_OP equality_expression
        { $$ = PreprocessorValue::MakeInt($1.IsNonZero() && $3.IsNonZero() ? 1 : 0); }
    ;

equality_expression
    : relational_expression
    | equality_expression PP_EQUAL_OP relational_expression { $$ = Compare(EQUAL, $1, $3); }
    | equality_expression PP_NOT_EQUAL_OP relational_expression { $$ = Compare(NOT_EQUAL, $1, $3); }
    ;

relational_expression
    : additive_expression
    | relational_expression PP_LEFT_CHEVRON additive_expression { $$ = Compare(LESS, $1, $3); }
    | relational_expression PP_RIGHT_CHEVRON additive_expression { $$ = Compare(GREATER, $1, $3); }
    | relational_expression PP_LESS_THAN_EQUAL_OP additive_expression { $$ = Compare(LESS_EQUAL, $1, $3); }
    | relational_expression PP_GREATER_THAN_EQUAL_OP additive_expression
        { $$ = Compare(GREATER_EQUAL, $1, $3); }
    ;

additive_expression
    : multiplicative_expression
    | additive_expression PP_PLUS multiplicative_expression { $$ = Arithmetic('+', $1, $3); }
    | additive_expression PP_DASH multiplicative_expression { $$ = Arithmetic('-', $1, $3); }
    ;

multiplicative_expression
    : unary_expression
    | multiplicative_expression PP_ASTERISK unary_expression { $$ = Arithmetic('*', $1, $3); }
    | multiplicative_expression PP_SLASH unary_expression { $$ = Arithmetic('/', $1, $3); }
    ;

unary_expression
    : postfix_expression
    | PP_DEFINED_OP PP_LEFT_PARENTHESIS PP_IDENTIFIER PP_RIGHT_PARENTHESIS { $$ = pp->Defined(ToToken($3)); }
    | PP_DASH unary_expression { $$ = Negate($2); }
    | PP_EXCLAMATION unary_expression { $$ = PreprocessorValue::MakeInt($2.IsNonZero() ? 0 : 1); }
    ;

postfix_expression
    : primary_expression
    | function_call
    ;

primary_expression
    : constant { $$ = pp->EvaluateIdentifier($1); }
    | PP_LEFT_PARENTHESIS expression PP_RIGHT_PARENTHESIS { $$ = $2; }
    ;

constant
    : PP_FLOAT_CONSTANT { $$ = ShaderTool::Preprocessor::FloatConstant(ToToken($1)); }
    | PP_IDENTIFIER { $$ = ShaderTool::Preprocessor::IdentifierConstant(ToToken($1)); }
    | PP_INT_CONSTANT { $$ = ShaderTool::Preprocessor::IntConstant(ToToken($1)); }
    ;

function_call
    : function_call_header_with_parameters PP_RIGHT_PARENTHESIS { $$ = pp->CallMacro($1); }
    | function_call_header_no_parameters PP_RIGHT_PARENTHESIS { $$ = pp->CallMacro($1); }
    ;

function_call_header_no_parameters
    : function_call_header
    ;

function_call_header_with_parameters
    : function_call_header PP_STRING_LITERAL { $$ = $1; AddArgument($$, StringArgument($2)); }
    | function_call_header logical_or_expression { $$ = $1; AddArgument($$, $2); }
    | function_call_header_with_parameters PP_COMMA PP_STRING_LITERAL
        { $$ = $1; AddArgument($$, StringArgument($3)); }
    | function_call_header_with_parameters PP_COMMA logical_or_expression { $$ = $1; AddArgument($$, $3); }
    ;

function_call_header
    : PP_IDENTIFIER PP_LEFT_PARENTHESIS
        {
            memset(&$$, 0, sizeof($$));
            $$.nameColumn = $1.column;
            $$.nameLine = $1.line;
            int length = $1.length < 0 ? 0 : $1.length > ShaderTool::kMaxTokenLength ? ShaderTool::kMaxTokenLength
                                                                                      : $1.length;
            $$.nameLength = length;
            memcpy($$.name, $1.text, (size_t)length);
            $$.name[length] = 0;
        }
    ;

%%

namespace
{

int pplex(PPSTYPE* value, ShaderTool::Preprocessor* pp)
{
    using namespace ShaderTool;
    Token token;
    token.Preset();
    int kind = pp->Lex(token);
    memset(&value->token, 0, sizeof(value->token));
    value->token.column = token.column;
    value->token.line = token.line;
    int length = token.length < 0 ? 0 : token.length > kMaxTokenLength ? kMaxTokenLength : token.length;
    value->token.length = length;
    memcpy(value->token.text, token.text, (size_t)length);
    value->token.text[length] = 0;
    switch (kind)
    {
    case CVSL_PP_DEFINE: return PP_DEFINE;
    case CVSL_PP_ELIF: return PP_ELIF;
    case CVSL_PP_ELSE: return PP_ELSE;
    case CVSL_PP_ENDIF: return PP_ENDIF;
    case CVSL_PP_IF: return PP_IF;
    case CVSL_PP_INCLUDE: return PP_INCLUDE;
    case CVSL_PP_DEFINED: return PP_DEFINED_OP;
    case CVSL_FLOAT_CONSTANT: return PP_FLOAT_CONSTANT;
    case CVSL_IDENTIFIER: return PP_IDENTIFIER;
    case CVSL_INT_CONSTANT: return PP_INT_CONSTANT;
    case CVSL_STRING_CONSTANT: return PP_STRING_LITERAL;
    case CVSL_GREATER_THAN_EQUAL_OP: return PP_GREATER_THAN_EQUAL_OP;
    case CVSL_LESS_THAN_EQUAL_OP: return PP_LESS_THAN_EQUAL_OP;
    case CVSL_EQUAL_OP: return PP_EQUAL_OP;
    case CVSL_NOT_EQUAL_OP: return PP_NOT_EQUAL_OP;
    case CVSL_LOGICAL_AND_OP: return PP_LOGICAL_AND_OP;
    case CVSL_LOGICAL_OR_OP: return PP_LOGICAL_OR_OP;
    case CVSL_ASTERISK: return PP_ASTERISK;
    case CVSL_COMMA: return PP_COMMA;
    case CVSL_DASH: return PP_DASH;
    case CVSL_EXCLAMATION: return PP_EXCLAMATION;
    case CVSL_HASH: return PP_HASH;
    case CVSL_PLUS: return PP_PLUS;
    case CVSL_SLASH: return PP_SLASH;
    case CVSL_LEFT_CHEVRON: return PP_LEFT_CHEVRON;
    case CVSL_RIGHT_CHEVRON: return PP_RIGHT_CHEVRON;
    case CVSL_LEFT_PARENTHESIS: return PP_LEFT_PARENTHESIS;
    case CVSL_RIGHT_PARENTHESIS: return PP_RIGHT_PARENTHESIS;
    case CVSL_PP_NON_PREPROCESSOR_LINE: return PP_NON_PREPROCESSOR_LINE;
    case CVSL_END_OF_TEXT: return PPEOF;
    default: return PPUNDEF;
    }
}

} // namespace

namespace ShaderTool
{

bool RunPreprocessorGrammar(Preprocessor* preprocessor)
{
    return ppparse(preprocessor) == 0;
}

} // namespace ShaderTool
