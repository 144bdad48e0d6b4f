// Token kinds of the shader language and the token record the tokenizers fill.
#pragma once

#include <cstdint>

namespace ShaderTool
{

// One numbering shared by the shader tokenizer, the preprocessor's tokenizer and the grammar's token
// conversion. Kinds 1-255 are characters that start no token, as their unsigned code.
enum TokenKind : int32_t
{
    CVSL_END_OF_TEXT = 0,

    CVSL_BOOL = 256,
    CVSL_FLOAT = 257,
    CVSL_FLOAT2 = 258,
    CVSL_FLOAT2X2 = 259,
    CVSL_FLOAT3 = 260,
    CVSL_FLOAT3X3 = 261,
    CVSL_FLOAT4 = 262,
    CVSL_FLOAT4X4 = 263,
    CVSL_INT = 264,
    CVSL_INT2 = 265,
    CVSL_INT3 = 266,
    CVSL_INT4 = 267,
    CVSL_UINT = 268,
    CVSL_UINT2 = 269,
    CVSL_UINT3 = 270,
    CVSL_UINT4 = 271,
    CVSL_VOID = 272,
    CVSL_TEXTURE2D = 273,
    CVSL_TEXTURE3D = 274,
    CVSL_TEXTURECUBE = 275,
    CVSL_USER_TYPE = 276,
    CVSL_BREAK = 277,
    CVSL_CONST = 278,
    CVSL_CONTINUE = 279,
    CVSL_DISCARD = 280,
    CVSL_DO = 281,
    CVSL_ELSE = 282,
    CVSL_FOR = 283,
    CVSL_IF = 284,
    CVSL_RETURN = 285,
    CVSL_STRUCT = 286,
    CVSL_WHILE = 287,

    // Directive words, produced only by the preprocessor's tokenizer.
    CVSL_PP_DEFINE = 288,
    CVSL_PP_ELIF = 289,
    CVSL_PP_ELSE = 290,
    CVSL_PP_ENDIF = 291,
    CVSL_PP_IF = 292,
    CVSL_PP_INCLUDE = 293,

    CVSL_BOOL_CONSTANT = 294,
    CVSL_FLOAT_CONSTANT = 295,
    CVSL_IDENTIFIER = 296,
    CVSL_INT_CONSTANT = 297,
    CVSL_STRING_CONSTANT = 298,
    CVSL_UINT_CONSTANT = 299,

    CVSL_AMPERSAND = 300,
    CVSL_CARET = 301,
    CVSL_DECREASE_OP = 302,
    CVSL_INCREASE_OP = 303,
    CVSL_GREATER_THAN_EQUAL_OP = 304,
    CVSL_LEFT_SHIFT_OP = 305,
    CVSL_LESS_THAN_EQUAL_OP = 306,
    CVSL_EQUAL_OP = 307,
    CVSL_NOT_EQUAL_OP = 308,
    CVSL_LOGICAL_AND_OP = 309,
    CVSL_LOGICAL_OR_OP = 310,
    CVSL_RIGHT_SHIFT_OP = 311,
    CVSL_VERTICAL_BAR = 312,

    CVSL_ASSIGN_ADD = 313,
    CVSL_ASSIGN_AND = 314,
    CVSL_ASSIGN_DIVIDE = 315,
    CVSL_ASSIGN_LEFT_SHIFT = 316,
    CVSL_ASSIGN_MODULO = 317,
    CVSL_ASSIGN_MULTIPLY = 318,
    CVSL_ASSIGN_OR = 319,
    CVSL_ASSIGN_RIGHT_SHIFT = 320,
    CVSL_ASSIGN_SUBTRACT = 321,
    CVSL_ASSIGN_XOR = 322,

    // The preprocessor's word "defined", produced only by its tokenizer.
    CVSL_PP_DEFINED = 323,

    CVSL_ASTERISK = 324,
    CVSL_COLON = 325,
    CVSL_COMMA = 326,
    CVSL_DASH = 327,
    CVSL_EQUAL = 328,
    CVSL_EXCLAMATION = 329,
    CVSL_PERCENT = 330,
    CVSL_PERIOD = 331,
    CVSL_HASH = 332,
    CVSL_PLUS = 333,
    CVSL_QUESTION = 334,
    CVSL_SEMICOLON = 335,
    CVSL_SLASH = 336,
    CVSL_TILDE = 337,
    CVSL_LEFT_BRACE = 338,
    CVSL_LEFT_BRACKET = 339,
    CVSL_LEFT_CHEVRON = 340,
    CVSL_LEFT_PARENTHESIS = 341,
    CVSL_RIGHT_BRACE = 342,
    CVSL_RIGHT_BRACKET = 343,
    CVSL_RIGHT_CHEVRON = 344,
    CVSL_RIGHT_PARENTHESIS = 345,

    // A non-preprocessor line, produced only by the preprocessor's tokenizer.
    CVSL_PP_NON_PREPROCESSOR_LINE = 346,
    CVSL_RESERVED = 347,
    // The preset value that means no token.
    CVSL_NONE = 348,
};

constexpr int kMaxTokenLength = 128;

struct Token
{
    int32_t column = 0;
    int32_t line = 0;
    int32_t length = 0;
    char text[kMaxTokenLength + 1] = {};
    int32_t kind = CVSL_NONE;

    // What every caller does before asking for the next token.
    void Preset()
    {
        column = 0;
        line = 0;
        length = 0;
        text[0] = 0;
        kind = CVSL_NONE;
    }
};

} // namespace ShaderTool
