#include "shadertool/PSSLTranslator.h"

#include <cstring>

namespace ShaderTool
{

PSSLTranslator::PSSLTranslator(MessageReport* report) : HLSL11Translator(report)
{
    pixelInputPositionSemantic = "S_POSITION";
    pixelOutputSemantic = "S_TARGET_OUTPUT";
    vertexOutputPositionSemantic = "S_POSITION";
    constantBufferKeyword = "ConstantBuffer";
}

void PSSLTranslator::Reset()
{
    HLSL11Translator::Reset();
    vertexColorInputName.Clear();
}

void PSSLTranslator::BeginShader(const ShaderDescription* shaderDescription)
{
    if (stage == SHADER_STAGE_VERTEX && shaderDescription != nullptr)
    {
        for (const ShaderVertexInput& input : shaderDescription->vertexInputs)
        {
            if (input.semantic == VERTEX_INPUT_COLOR)
            {
                vertexColorInputName = input.name;
                break;
            }
        }
        return;
    }
    HLSL11Translator::BeginShader(shaderDescription);
}

const char* PSSLTranslator::GetSampleMethodName(int32_t code)
{
    switch (code)
    {
    case FN_SAMPLE_TEXTURE:
        return "Sample";
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET:
        return "SampleCmpLOD0";
    case FN_SAMPLE_TEXTURE_GRAD:
        return "SampleGradient";
    case FN_SAMPLE_TEXTURE_LOD:
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
        return "SampleLOD";
    default:
        return "";
    }
}

void PSSLTranslator::WriteFunctionCall(const Function* call)
{
    if (call->isIntrinsic && (call->code == FN_ALL || call->code == FN_ANY))
    {
        // The test functions take boolean vectors.
        const Node* argument = FirstArgument(call);
        String name = TranslateIntrinsic(call);
        WriteFormat("%s((bool%i)(", name.CStr(), ComponentCount(GetNodeType(argument)));
        WriteNode(argument);
        Write("))");
        return;
    }
    HLSL11Translator::WriteFunctionCall(call);
}

void PSSLTranslator::WriteExpression(const Expression* expression)
{
    // No compile level restricts bit-wise operators here.
    HLSL9Translator::WriteExpression(expression);
}

bool PSSLTranslator::WriteInputMember(const char* name)
{
    if (stage == SHADER_STAGE_VERTEX && !vertexColorInputName.IsEmpty() &&
        strcmp(name, vertexColorInputName.CStr()) == 0)
    {
        WriteFormat("input.%s\n\n#if defined(__PROSPERO__)\n\n", name);
        WriteIndentation();
        Write(".bgra\n\n#endif\n\n");
        WriteIndentation();
        return true;
    }
    if (strcmp(name, "face_direction") == 0 || strcmp(name, "is_front_facing") == 0)
    {
        Write(name[0] == 'f' ? "input._facing" : "(input._facing > 0.0f)");
        extraPixelInputMember = "float _facing : S_FRONT_FACE";
        return true;
    }
    if (strcmp(name, "instance_id") == 0)
    {
        Write("input._instance_id");
        extraInstanceIdMember = "uint _instance_id : S_INSTANCE_ID";
        return true;
    }
    if (strcmp(name, "vertex_id") == 0)
    {
        Write("input._vertex_id");
        extraVertexIdMember = "uint _vertex_id : S_VERTEX_ID";
        return true;
    }
    return HLSL11Translator::WriteInputMember(name);
}

} // namespace ShaderTool
