// Syntax records of one shader source, the code enumeration they share, and function signatures.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/ShaderType.h"

namespace ShaderTool
{

enum class NodeClass : int32_t
{
    Compound = 0,
    FunctionDeclaration = 1,
    FunctionCall = 2,
    Loop = 3,
    Jump = 4,
    Literal = 5,
    Expression = 6,
    If = 7,
    Variable = 8,
};

// One numbering for operators (0-41, the operator table's lists), jumps, compound codes, intrinsic functions
// (51-99) and constructors (100-115).
enum NodeKind : int32_t
{
    OP_BITWISE_NOT = 0,
    OP_PARENTHESIS = 1,
    OP_LOGICAL_NOT = 2,
    OP_NEGATE = 3,
    OP_UNARY_PLUS = 4,
    OP_POST_DECREMENT = 5,
    OP_POST_INCREMENT = 6,
    OP_PRE_DECREMENT = 7,
    OP_PRE_INCREMENT = 8,
    OP_ADD = 9,
    OP_ASSIGN = 10,
    OP_ASSIGN_ADD = 11,
    OP_ASSIGN_AND = 12,
    OP_ASSIGN_DIVIDE = 13,
    OP_ASSIGN_LEFT_SHIFT = 14,
    OP_ASSIGN_MODULO = 15,
    OP_ASSIGN_MULTIPLY = 16,
    OP_ASSIGN_OR = 17,
    OP_ASSIGN_RIGHT_SHIFT = 18,
    OP_ASSIGN_SUBTRACT = 19,
    OP_ASSIGN_XOR = 20,
    OP_BITWISE_AND = 21,
    OP_BITWISE_OR = 22,
    OP_BITWISE_XOR = 23,
    OP_DIVIDE = 24,
    OP_EQUAL = 25,
    OP_GREATER = 26,
    OP_GREATER_EQUAL = 27,
    OP_LEFT_SHIFT = 28,
    OP_LESS = 29,
    OP_LESS_EQUAL = 30,
    OP_LOGICAL_AND = 31,
    OP_LOGICAL_OR = 32,
    OP_MEMBER = 33,
    OP_MODULO = 34,
    OP_MULTIPLY = 35,
    OP_NOT_EQUAL = 36,
    OP_RIGHT_SHIFT = 37,
    OP_INDEX = 38,
    OP_SUBTRACT = 39,
    OP_CONDITIONAL = 40,
    OP_BRANCH = 41,
    NODE_UNUSED = 42,
    JUMP_BREAK = 43,
    JUMP_CONTINUE = 44,
    JUMP_DISCARD = 45,
    JUMP_RETURN = 46,
    NODE_USER_FUNCTION = 47,
    NODE_LIST = 48,
    NODE_STRUCT_DECLARATION = 49,
    NODE_DECLARATION_LIST = 50,

    FN_ABS = 51,
    FN_ACOS = 52,
    FN_ALL = 53,
    FN_ANY = 54,
    FN_ASIN = 55,
    FN_ATAN = 56,
    FN_ATAN2 = 57,
    FN_FLOAT_BITS_TO_UINT = 58,
    FN_CEIL = 59,
    FN_CLAMP = 60,
    FN_COS = 61,
    FN_CROSS = 62,
    FN_DEGREES = 63,
    FN_DISTANCE = 64,
    FN_DOT = 65,
    FN_EXP = 66,
    FN_EXP2 = 67,
    FN_FLOOR = 68,
    FN_FRAC = 69,
    FN_LENGTH = 70,
    FN_LERP = 71,
    FN_LOAD_INDICES = 72,
    FN_LOG = 73,
    FN_LOG2 = 74,
    FN_MAX = 75,
    FN_MIN = 76,
    FN_NORMALIZE = 77,
    FN_OBJECT_SPACE_TO_WORLD = 78,
    FN_POW = 79,
    FN_RADIANS = 80,
    FN_REFLECT = 81,
    FN_RSQRT = 82,
    FN_SAMPLE_TEXTURE = 83,
    FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO = 84,
    FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET = 85,
    FN_SAMPLE_TEXTURE_GRAD = 86,
    FN_SAMPLE_TEXTURE_LOD = 87,
    FN_SAMPLE_TEXTURE_LOD_OFFSET = 88,
    FN_SATURATE = 89,
    FN_SIGN = 90,
    FN_SIN = 91,
    FN_SMOOTHSTEP = 92,
    FN_SQRT = 93,
    FN_STEP = 94,
    FN_STORE_IMAGE = 95,
    FN_TAN = 96,
    FN_TRACE = 97,
    FN_TRANSPOSE = 98,
    FN_UNPACK_UNORM4_TO_FLOAT4 = 99,

    CTOR_BOOL = 100,
    CTOR_FLOAT = 101,
    CTOR_FLOAT2 = 102,
    CTOR_FLOAT3 = 103,
    CTOR_FLOAT4 = 104,
    CTOR_FLOAT2X2 = 105,
    CTOR_FLOAT3X3 = 106,
    CTOR_FLOAT4X4 = 107,
    CTOR_INT = 108,
    CTOR_INT2 = 109,
    CTOR_INT3 = 110,
    CTOR_INT4 = 111,
    CTOR_UINT = 112,
    CTOR_UINT2 = 113,
    CTOR_UINT3 = 114,
    CTOR_UINT4 = 115,
    NODE_NO_CODE = 116,
};

constexpr int kOperatorCodeCount = 42;

// What messages and translators print for a code: operator and jump texts up to 46, else empty.
const char* NodeKindText(int32_t code);
// The name of an intrinsic (51-99) or constructor (100-115); empty for any other code.
const char* BuiltInName(int32_t code);

constexpr uint32_t kNodeRepeatsComponent = 1; // a swizzle naming a component twice
constexpr uint32_t kNodeDeclarationAssignment = 2;

struct Node
{
    uint32_t flags = 0;
    int32_t column = 0;
    int32_t line = 0;
    NodeClass nodeClass;

    explicit Node(NodeClass nodeClass) : nodeClass(nodeClass) {}
    virtual ~Node() = default;
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;
};

struct TypedNode : Node
{
    Type type;

    explicit TypedNode(NodeClass nodeClass) : Node(nodeClass) {}
};

struct Expression : TypedNode
{
    Node* left = nullptr;
    Node* right = nullptr;
    int32_t code = NODE_NO_CODE;

    Expression() : TypedNode(NodeClass::Expression) {}

  protected:
    explicit Expression(NodeClass nodeClass) : TypedNode(nodeClass) {}
};

struct Compound : Expression
{
    // Not owned: every record belongs to the parser's node list (or a built-in to the catalogue).
    Array<Node*> children;
    String name;
    bool hasBraces = false;

    Compound() : Expression(NodeClass::Compound) {}

  protected:
    explicit Compound(NodeClass nodeClass) : Expression(nodeClass) {}
};

struct Function : Compound
{
    String signature;
    bool isIntrinsic = false;
    bool isDefined = false;

    Function() : Compound(NodeClass::FunctionDeclaration) {}
    explicit Function(NodeClass nodeClass) : Compound(nodeClass) {}

    // children[0]: the parameter or argument list, when there is one.
    Compound* GetParameterList() const;
    int GetParameterCount() const;
};

struct Literal : TypedNode
{
    String text;

    Literal() : TypedNode(NodeClass::Literal) {}
};

struct Variable : TypedNode
{
    String name;
    bool isShaderConstant = false;

    Variable() : TypedNode(NodeClass::Variable) {}
};

enum LoopKind : int32_t
{
    LOOP_DO_WHILE = 0,
    LOOP_FOR = 1,
    LOOP_WHILE = 2,
};

struct Loop : Node
{
    Node* body = nullptr;
    Node* init = nullptr;
    Node* step = nullptr;
    Node* condition = nullptr;
    int32_t loopKind = LOOP_WHILE;

    Loop() : Node(NodeClass::Loop) {}
};

struct If : Node
{
    Node* condition = nullptr;
    Node* elseBranch = nullptr;
    Node* thenBranch = nullptr;

    If() : Node(NodeClass::If) {}
};

struct Jump : Node
{
    Node* value = nullptr;
    int32_t code = JUMP_RETURN;

    Jump() : Node(NodeClass::Jump) {}
};

// The type of a typed record (Compound, Function, Literal, Expression, Variable), or null.
const Type* GetNodeType(const Node* node);

// name + ",%s" per parameter's short type code, or name + "," without parameters.
String BuildFunctionSignature(const char* name, const Function& function);
void AssignFunctionSignature(const char* name, Function& function);

} // namespace ShaderTool
