#include "shadertool/Node.h"

namespace ShaderTool
{

namespace
{

const char* const kOperatorTexts[] = {
    "~",  "()", "!",   "-",  "+",  "--", "++",  "--",    "++",       "+",       "=",      "+=",
    "&=", "/=", "<<=", "%=", "*=", "|=", ">>=", "-=",    "^=",       "&",       "|",      "^",
    "/",  "==", ">",   ">=", "<<", "<",  "<=",  "&&",    "||",       ".",       "%",      "*",
    "!=", ">>", "[]",  "-",  "?",  ":",  "",    "break", "continue", "discard", "return",
};

const char* const kBuiltInNames[] = {
    "abs",
    "acos",
    "all",
    "any",
    "asin",
    "atan",
    "atan2",
    "floatBitsToUint",
    "ceil",
    "clamp",
    "cos",
    "cross",
    "degrees",
    "distance",
    "dot",
    "exp",
    "exp2",
    "floor",
    "frac",
    "length",
    "lerp",
    "loadIndices",
    "log",
    "log2",
    "max",
    "min",
    "normalize",
    "objectSpaceToWorld",
    "pow",
    "radians",
    "reflect",
    "rsqrt",
    "sampleTexture",
    "sampleTextureCompareLodZero",
    "sampleTextureCompareLodZeroOffset",
    "sampleTextureGrad",
    "sampleTextureLod",
    "sampleTextureLodOffset",
    "saturate",
    "sign",
    "sin",
    "smoothstep",
    "sqrt",
    "step",
    "storeImage",
    "tan",
    "trace",
    "transpose",
    "unpackUnorm4ToFloat4",
    "bool",
    "float",
    "float2",
    "float3",
    "float4",
    "float2x2",
    "float3x3",
    "float4x4",
    "int",
    "int2",
    "int3",
    "int4",
    "uint",
    "uint2",
    "uint3",
    "uint4",
};

static_assert(sizeof(kOperatorTexts) / sizeof(kOperatorTexts[0]) == JUMP_RETURN + 1);
static_assert(sizeof(kBuiltInNames) / sizeof(kBuiltInNames[0]) == CTOR_UINT4 - FN_ABS + 1);

} // namespace

const char* NodeKindText(int32_t code)
{
    if (code < 0 || code > JUMP_RETURN)
    {
        return "";
    }
    return kOperatorTexts[code];
}

const char* BuiltInName(int32_t code)
{
    if (code < FN_ABS || code > CTOR_UINT4)
    {
        return "";
    }
    return kBuiltInNames[code - FN_ABS];
}

Compound* Function::GetParameterList() const
{
    if (children.count == 0 || children[0] == nullptr || children[0]->nodeClass != NodeClass::Compound)
    {
        return nullptr;
    }
    return static_cast<Compound*>(children[0]);
}

int Function::GetParameterCount() const
{
    Compound* list = GetParameterList();
    return list != nullptr ? list->children.count : 0;
}

const Type* GetNodeType(const Node* node)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    switch (node->nodeClass)
    {
    case NodeClass::Compound:
    case NodeClass::FunctionDeclaration:
    case NodeClass::FunctionCall:
    case NodeClass::Literal:
    case NodeClass::Expression:
    case NodeClass::Variable:
        return &static_cast<const TypedNode*>(node)->type;
    default:
        return nullptr;
    }
}

String BuildFunctionSignature(const char* name, const Function& function)
{
    String signature(name != nullptr ? name : "");
    Compound* list = function.GetParameterList();
    if (list == nullptr || list->children.count == 0)
    {
        signature.Append(",");
        return signature;
    }
    for (int i = 0; i < list->children.count; ++i)
    {
        const Type* type = GetNodeType(list->children[i]);
        String code = type != nullptr ? TypeToString(*type, true) : String();
        signature.AppendFormat(",%s", code.CStr());
    }
    return signature;
}

void AssignFunctionSignature(const char* name, Function& function)
{
    function.signature = BuildFunctionSignature(name, function);
}

} // namespace ShaderTool
