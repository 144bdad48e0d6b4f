/*
 * Writes a parsed shader as HLSL 9 and, through overrides, as HLSL 11. While the bodies are
 * written, accesses such as constants.color become prefixed globals, and the writers note what the
 * interface must supply: extra input members, comparison textures, texture size constants.
 * WriteInterfaceDeclarations then appends the structures, constants and textures of the stage to
 * header. The bodies have to be written before it, or the extra members and comparison samplers
 * are missing. Semantics and naming that differ between the versions sit in fields that the
 * constructors set.
 */
#include "shadertool/HLSLTranslator.h"

#include <cstdarg>
#include <cstring>

#include "shadertool/TranslationContext.h"

namespace ShaderTool
{

namespace
{

// Spells the dimension as the HLSL 9 functions do, in tex2D or texCUBE. ObjectDimensionWord is for
// the HLSL 11 types, where the cube is TextureCube, so the two cannot be exchanged.
const char* UpperDimensionWord(int32_t textureDimension)
{
    switch (textureDimension)
    {
    case 0:
        return "2D";
    case 1:
        return "3D";
    case 2:
        return "CUBE";
    default:
        return "";
    }
}

} // namespace

const char* ObjectDimensionWord(int32_t textureDimension)
{
    switch (textureDimension)
    {
    case 0:
        return "2D";
    case 1:
        return "3D";
    case 2:
        return "Cube";
    default:
        return "";
    }
}

// Takes both foo and texture.foo and gives foo for either, the name under which the texture is
// declared. Any other form, such as an indexed texture, gives null, so callers must test the
// result.
const char* TextureArgumentName(const Node* node)
{
    const char* name = VariableName(node);
    if (name != nullptr)
    {
        return name;
    }
    if (node != nullptr && node->nodeClass == NodeClass::Expression &&
        static_cast<const Expression*>(node)->code == OP_MEMBER)
    {
        return VariableName(static_cast<const Expression*>(node)->right);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// HLSL 9

HLSL9Translator::HLSL9Translator(MessageReport* report) : Translator(report)
{
    bitwiseOperationsSupported = false;
    // All four start from the same stem. TranslateIntrinsic adds the dimension and the variant,
    // because the full name depends on the type of the texture argument.
    GetRenameEntry("sampleTexture") = "tex";
    GetRenameEntry("sampleTextureGrad") = "tex";
    GetRenameEntry("sampleTextureLod") = "tex";
    GetRenameEntry("sampleTextureLodOffset") = "tex";
}

void HLSL9Translator::Reset()
{
    Translator::Reset();
    // The extra members are requested by the bodies of one shader. If they were kept, the next
    // shader would declare inputs that it does not read.
    extraPixelInputMember = nullptr;
    extraInstanceIdMember = nullptr;
    extraVertexIdMember = nullptr;
    pixelTextures = nullptr;
    // A flag left set would make the next shader use the constant without a declaration.
    for (bool& declared : reciprocalDimensionDeclared)
    {
        declared = false;
    }
}

void HLSL9Translator::HeaderFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    header.AppendFormatV(format, args);
    va_end(args);
}

void HLSL9Translator::BeginShader(const ShaderDescription* shaderDescription)
{
    if (stage == SHADER_STAGE_PIXEL && shaderDescription != nullptr)
    {
        // Keeps a pointer into the description, which must stay alive while the bodies are
        // written. After a Reset it is null in the other stages, and ReciprocalDimensionConstant
        // then finds no texture.
        pixelTextures = &shaderDescription->pixelTextures;
    }
}

// For a cube texture, sampleTextureLod is put together from tex, CUBE and lod as texCUBElod. The
// offset variant gets the same name, since HLSL 9 has no such function; WriteLodSample adds the
// offset to the coordinates.
String HLSL9Translator::TranslateIntrinsic(const Function* call)
{
    String name = Translator::TranslateIntrinsic(call);
    int32_t code = call->code;
    // The range test relies on the codes from FN_SAMPLE_TEXTURE_GRAD to
    // FN_SAMPLE_TEXTURE_LOD_OFFSET following one another in the enumeration.
    if (code == FN_SAMPLE_TEXTURE || (code >= FN_SAMPLE_TEXTURE_GRAD && code <= FN_SAMPLE_TEXTURE_LOD_OFFSET))
    {
        const Type* textureType = GetNodeType(FirstArgument(call));
        name.Append(UpperDimensionWord(textureType != nullptr ? textureType->textureDimension : -1));
        if (code == FN_SAMPLE_TEXTURE_GRAD)
        {
            name.Append("grad");
        }
        else if (code == FN_SAMPLE_TEXTURE_LOD || code == FN_SAMPLE_TEXTURE_LOD_OFFSET)
        {
            name.Append("lod");
        }
    }
    return name;
}

const char* HLSL9Translator::VertexInputSemanticName(int32_t semantic)
{
    switch (semantic)
    {
    case VERTEX_INPUT_POSITION:
        return "POSITION";
    case VERTEX_INPUT_COLOR:
        return "COLOR";
    case VERTEX_INPUT_TEXTURE_COORDINATE_0:
        return "TEXCOORD0";
    case VERTEX_INPUT_NORMAL:
        return "NORMAL";
    case VERTEX_INPUT_TEXTURE_COORDINATE_1:
        return "TEXCOORD1";
    case VERTEX_INPUT_TANGENT:
        return "TANGENT";
    case VERTEX_INPUT_BITANGENT:
        return "BINORMAL";
    case VERTEX_INPUT_4_BONE_INDICES:
        return "BLENDINDICES";
    case VERTEX_INPUT_4_BONE_WEIGHTS:
        return "BLENDWEIGHT";
    default:
        return "";
    }
}

// Picks the parts by stage and appends them in the order of the calls. HLSL 11 and 12 replace
// single parts and keep this order. The ray stages get no input or output structure.
void HLSL9Translator::WriteInterfaceDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription == nullptr)
    {
        return;
    }
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
    switch (stage)
    {
    case SHADER_STAGE_RCHIT:
    case SHADER_STAGE_RGEN:
    case SHADER_STAGE_RMISS:
        WriteConstantDeclarations(shaderDescription->constants);
        WriteBufferDeclarations(shaderDescription);
        WriteImageDeclarations(shaderDescription);
        WriteRayStageTextureDeclarations(shaderDescription);
        break;
    case SHADER_STAGE_PIXEL:
        WriteVaryingStructure(shaderDescription, "PixelInput", true, false);
        WriteConstantDeclarations(shaderDescription->pixelConstants);
        WriteTextureDeclarations(shaderDescription);
        WritePixelOutputStructure(shaderDescription);
        break;
    case SHADER_STAGE_VERTEX:
        WriteVertexInputStructure(shaderDescription);
        WriteConstantDeclarations(shaderDescription->vertexConstants);
        WriteVaryingStructure(shaderDescription, "VertexOutput", false, true);
        break;
    default:
        break;
    }
}

void HLSL9Translator::WriteVertexInputStructure(const ShaderDescription* shaderDescription)
{
    header.Append("struct VertexInput\n{\n");
    for (const ShaderVertexInput& input : shaderDescription->vertexInputs)
    {
        // Bone indices are always declared as uint4, whatever type the description gives them.
        String typeName =
            input.semantic == VERTEX_INPUT_4_BONE_INDICES ? String("uint4") : GetTypeName(input.type);
        HeaderFormat("\t%s %s : %s;\n", typeName.CStr(), input.name.CStr(),
                     VertexInputSemanticName(input.semantic));
    }
    // Present only if a body has read input.instance_id. The HLSL 11 version of WriteInputMember
    // sets this member and the next; HLSL 9 reports both inputs as unsupported.
    if (extraInstanceIdMember != nullptr)
    {
        HeaderFormat("\t%s;\n", extraInstanceIdMember);
    }
    if (extraVertexIdMember != nullptr)
    {
        HeaderFormat("\t%s;\n", extraVertexIdMember);
    }
    header.Append("};\n");
}

// The same list of varyings gives the output of the vertex shader and the input of the pixel
// shader, so members and their order agree between the stages. Only the position takes its
// semantic from a different field on each side.
void HLSL9Translator::WriteVaryingStructure(const ShaderDescription* shaderDescription, const char* name,
                                            bool pixelInput, bool leadingBreak)
{
    if (leadingBreak && shaderDescription->vertexOutputs.count > 0)
    {
        header.Append("\n");
    }
    HeaderFormat("struct %s\n{\n", name);
    for (const ShaderVertexOutput& varying : shaderDescription->vertexOutputs)
    {
        String semantic;
        switch (varying.semantic)
        {
        case VERTEX_OUTPUT_COLOR:
            semantic = String::Format("%s%i", "COLOR", varying.semanticIndex);
            break;
        case VERTEX_OUTPUT_POSITION:
            semantic = pixelInput ? pixelInputPositionSemantic : vertexOutputPositionSemantic;
            break;
        case VERTEX_OUTPUT_TEXTURE_COORDINATE:
            semantic = String::Format("%s%i", "TEXCOORD", varying.semanticIndex);
            break;
        default:
            break;
        }
        String typeName = GetTypeName(varying.type);
        HeaderFormat("\t%s %s : %s;\n", typeName.CStr(), varying.name.CStr(), semantic.CStr());
    }
    // Comes after the shared members, so they keep their order whether or not the pixel shader
    // reads the facing.
    if (pixelInput && extraPixelInputMember != nullptr)
    {
        HeaderFormat("\t%s;\n", extraPixelInputMember);
    }
    header.Append("};\n");
}

void HLSL9Translator::WritePixelOutputStructure(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelOutputs.count > 0)
    {
        header.Append("\n");
    }
    header.Append("struct PixelOutput\n{\n");
    for (int i = 0; i < shaderDescription->pixelOutputs.count; ++i)
    {
        // The place in the list is the render target number: the third output gets index 2, which
        // is SV_TARGET2 in HLSL 11.
        HeaderFormat("\tfloat4 %s : %s%i;\n", shaderDescription->pixelOutputs[i].CStr(), pixelOutputSemantic,
                     i);
    }
    header.Append("};\n");
}

void HLSL9Translator::WriteConstantDeclarations(const Array<ShaderConstant>& constants)
{
    if (constants.count == 0)
    {
        return;
    }
    header.Append("\n");
    for (const ShaderConstant& constant : constants)
    {
        // The D3D 9 constant registers hold floats; integer vectors are set as float4.
        bool int4 = constant.type.kind == TypeKind::Int && constant.type.components == 4;
        String typeName = int4 ? String("float4") : GetTypeName(constant.type);
        if (constant.type.arraySize != 0)
        {
            HeaderFormat("%s _const_%s[%i];\n", typeName.CStr(), constant.name.CStr(),
                         constant.type.arraySize);
        }
        else
        {
            HeaderFormat("%s _const_%s;\n", typeName.CStr(), constant.name.CStr());
        }
    }
}

void HLSL9Translator::WriteTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count == 0)
    {
        return;
    }
    header.Append("\n");
    for (int i = 0; i < shaderDescription->pixelTextures.count; ++i)
    {
        HeaderFormat("sampler _tex_%s : register(s%i);\n", shaderDescription->pixelTextures[i].name.CStr(),
                     i);
    }
}

void HLSL9Translator::WriteFunctionDeclaration(const Function* function)
{
    // Only the definition of main becomes the entry point. A prototype of it is written like that
    // of any other function.
    if (function->isDefined && strcmp(function->name.CStr(), "main") == 0)
    {
        WriteEntryPoint(function);
        return;
    }
    Translator::WriteFunctionDeclaration(function);
}

// Puts the body of main into a function that takes the input structure and returns the output one.
// Here output is a local variable: assignments in the body fill it, and the return added at the
// end hands it over.
void HLSL9Translator::WriteEntryPoint(const Function* function)
{
    const char* outputName = stage == SHADER_STAGE_PIXEL ? "PixelOutput" : "VertexOutput";
    const char* inputName = stage == SHADER_STAGE_PIXEL ? "PixelInput" : "VertexInput";
    WriteFormat("%s main(%s input)\n", outputName, inputName);
    WriteIndentation();
    Write("{\n");
    ++depth;
    WriteIndentation();
    WriteFormat("%s output;\n", outputName);
    if (WriteBodyStatements(FunctionBody(function)))
    {
        Write("\n");
    }
    WriteIndentation();
    Write("return output;\n");
    --depth;
    WriteIndentation();
    Write("}");
}

// Returns true once the name is dealt with, by text or by an error, and false for an ordinary
// input, which is then written as a plain member. Reading the facing also requests the member that
// WriteVaryingStructure adds.
bool HLSL9Translator::WriteInputMember(const char* name)
{
    static const char* const kUnsupported[] = {
        "instance_id",        "vertex_id",    "dispatch_id", "dispatch_size",       "hit_attribute",
        "instance_custom_id", "primitive_id", "ray_length",  "world_ray_direction", "world_ray_origin",
    };
    if (strcmp(name, "face_direction") == 0)
    {
        Write("input._facing");
        extraPixelInputMember = "float _facing : VFACE";
        return true;
    }
    if (strcmp(name, "is_front_facing") == 0)
    {
        // VFACE is a float that is positive on front faces, so its sign answers the question.
        Write("(input._facing > 0.0f)");
        extraPixelInputMember = "float _facing : VFACE";
        return true;
    }
    for (const char* unsupported : kUnsupported)
    {
        if (strcmp(name, unsupported) == 0)
        {
            ReportError("'input.%s' is not supported.", name);
            return true;
        }
    }
    return false;
}

// Replaces the interface objects of the source by globals, so constants.color becomes
// _const_color. False means that nothing has been written and the caller must write a normal
// member access, as for v.xyz.
bool HLSL9Translator::WriteInterfaceMemberAccess(const Expression* access)
{
    const char* object = VariableName(access->left);
    if (object == nullptr)
    {
        return false;
    }
    const char* member = VariableName(access->right);
    if (member == nullptr)
    {
        // The strcmp calls and formats that receive the name need a string, so a missing name
        // becomes an empty one.
        member = "";
    }
    if (strcmp(object, "input") == 0)
    {
        return WriteInputMember(member);
    }
    if (strcmp(object, "buffers") == 0)
    {
        return WriteBufferName(member);
    }
    if (strcmp(object, "constants") == 0)
    {
        WriteFormat("_const_%s", member);
        return true;
    }
    if (strcmp(object, "images") == 0)
    {
        return WriteImageName(member);
    }
    if (strcmp(object, "texture") == 0)
    {
        // HLSL 11 switches this off because a source texture becomes two objects there, one with
        // the prefix _tex_ and one with _smp_. Its WriteFunctionCall writes the prefix that fits
        // each place.
        if (prefixTextureMembers)
        {
            WriteFormat("_tex_%s", member);
        }
        else
        {
            Write(member);
        }
        return true;
    }
    return false;
}

bool HLSL9Translator::IsTargetReservedWord(const char* name) const
{
    // Words of HLSL (and its effect syntax) that the source language leaves free for names.
    static const char* const kReserved[] = {
        "AppendStructuredBuffer",
        "ByteAddressBuffer",
        "ConsumeStructuredBuffer",
        "InputPatch",
        "LineStream",
        "OutputPatch",
        "PointStream",
        "RWBuffer",
        "RWByteAddressBuffer",
        "RWStructuredBuffer",
        "RWTexture1D",
        "RWTexture2D",
        "RWTexture3D",
        "SamplerComparisonState",
        "SamplerState",
        "StructuredBuffer",
        "Texture1D",
        "Texture1DArray",
        "Texture2DArray",
        "Texture2DMS",
        "Texture2DMSArray",
        "TextureCubeArray",
        "TriangleStream",
        "asm",
        "cbuffer",
        "centroid",
        "class",
        "column_major",
        "compile",
        "discard",
        "double",
        "dword",
        "export",
        "extern",
        "globallycoherent",
        "groupshared",
        "half",
        "inline",
        "interface",
        "line",
        "lineadj",
        "linear",
        "matrix",
        "min10float",
        "min12int",
        "min16float",
        "min16int",
        "min16uint",
        "namespace",
        "nointerpolation",
        "noperspective",
        "packoffset",
        "pass",
        "pixelfragment",
        "point",
        "precise",
        "register",
        "row_major",
        "sampler",
        "sampler1D",
        "sampler2D",
        "sampler3D",
        "samplerCUBE",
        "sampler_state",
        "shared",
        "snorm",
        "static",
        "string",
        "tbuffer",
        "technique",
        "technique10",
        "technique11",
        "this",
        "triangleadj",
        "typedef",
        "uniform",
        "unorm",
        "vector",
        "vertexfragment",
        "volatile",
    };
    // The comparison minds case: sampler2D is reserved and sampler2d is not.
    for (const char* word : kReserved)
    {
        if (strcmp(name, word) == 0)
        {
            return true;
        }
    }
    return false;
}

void HLSL9Translator::WriteVariableReference(const Variable* variable)
{
    // Turns a constant that was declared as float4 back into integers: an int4 constant named tile
    // is read as int4(_const_tile).
    if (variable->isShaderConstant && variable->type.kind == TypeKind::Int)
    {
        WriteFormat("int%i(_const_%s)", ComponentCount(&variable->type), variable->name.CStr());
        return;
    }
    Translator::WriteVariableReference(variable);
}

void HLSL9Translator::WriteVariableDeclaration(const Compound* declarations)
{
    // Globals would otherwise be uniforms in HLSL.
    if (!insideFunctionBody)
    {
        Write("static ");
    }
    Translator::WriteVariableDeclaration(declarations);
}

void HLSL9Translator::WriteExpression(const Expression* expression)
{
    int32_t code = expression->code;
    if (code == OP_MULTIPLY || code == OP_ASSIGN_MULTIPLY)
    {
        const Type* left = GetNodeType(expression->left);
        const Type* right = GetNodeType(expression->right);
        // The operator * works element by element in HLSL, so a matrix with a vector needs mul.
        // The operands keep their order, which decides whether the vector counts as a row or a
        // column. A matrix with a scalar fails this test and keeps the operator.
        if (left != nullptr && right != nullptr &&
            ((left->matrixSize > 0 && right->components > 1) ||
             (left->components > 1 && right->matrixSize > 0)))
        {
            // There is no assigning form of mul, so v *= m becomes v = mul(v, m).
            if (code == OP_ASSIGN_MULTIPLY)
            {
                WriteNode(expression->left);
                Write(" = ");
            }
            Write("mul(");
            WriteNode(expression->left);
            Write(", ");
            WriteNode(expression->right);
            Write(")");
            return;
        }
    }
    if (code == OP_MEMBER && WriteInterfaceMemberAccess(expression))
    {
        return;
    }
    Translator::WriteExpression(expression);
}

// The HLSL 11 translator uses this list as well, but it handles sampling calls before asking, so
// the two compare functions pass there. HLSL 12 takes the other functions in its own switch before
// they get this far.
bool HLSL9Translator::RejectUnsupportedCall(const Function* call)
{
    switch (call->code)
    {
    case FN_FLOAT_BITS_TO_UINT:
    case FN_LOAD_INDICES:
    case FN_OBJECT_SPACE_TO_WORLD:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET:
    case FN_STORE_IMAGE:
    case FN_TRACE:
    case FN_UNPACK_UNORM4_TO_FLOAT4:
        ReportError("function '%s' is not supported.", call->name.CStr());
        return true;
    default:
        return false;
    }
}

// An HLSL constructor needs exactly as many components as its type has, so float3(x) with a scalar
// x is written as the cast (float3)(x), which repeats x. When it returns false, nothing has been
// written and the caller goes on.
bool HLSL9Translator::WriteConstructorCast(const Function* call)
{
    int32_t code = call->code;
    int width = 0;
    if (code >= CTOR_FLOAT2 && code <= CTOR_FLOAT4)
    {
        // Relies on consecutive codes within a family: CTOR_FLOAT3 lies two after CTOR_FLOAT,
        // which gives a width of 3.
        width = code - CTOR_FLOAT + 1;
    }
    else if (code >= CTOR_INT2 && code <= CTOR_INT4)
    {
        width = code - CTOR_INT + 1;
    }
    else if (code >= CTOR_UINT2 && code <= CTOR_UINT4)
    {
        width = code - CTOR_UINT + 1;
    }
    if (width == 0 || CallArgumentCount(call) != 1)
    {
        return false;
    }
    const Node* argument = CallArgument(call, 0);
    // An argument of the same width, such as an int3 given to float3, makes a valid constructor
    // call and is left alone.
    if (ComponentCount(GetNodeType(argument)) == width)
    {
        return false;
    }
    String typeName = TranslateIntrinsic(call);
    WriteFormat("(%s)(", typeName.CStr());
    WriteNode(argument);
    Write(")");
    return true;
}

// Finds the texture by name and returns the constant that holds its texel size. The constant is
// numbered by the place in the list, so the third texture uses
// _const_reciprocal_texture_dimensions_2. A texture that is unknown or not among the first eight
// gives an empty string.
String HLSL9Translator::ReciprocalDimensionConstant(const char* textureName)
{
    if (pixelTextures == nullptr || textureName == nullptr)
    {
        return String();
    }
    size_t length = strlen(textureName);
    for (int i = 0; i < pixelTextures->count && i < 8; ++i)
    {
        const ShaderPixelTexture& texture = (*pixelTextures)[i];
        if ((size_t)texture.name.Length() != length || strcmp(texture.name.CStr(), textureName) != 0)
        {
            continue;
        }
        String name = String::Format("_const_reciprocal_texture_dimensions_%i", i);
        // Several samples may use the same constant, but a second declaration in header would be a
        // redefinition.
        if (!reciprocalDimensionDeclared[i])
        {
            HeaderFormat("%s %s;\n", texture.type.textureDimension == 1 ? "float3" : "float2", name.CStr());
            reciprocalDimensionDeclared[i] = true;
        }
        return name;
    }
    return String();
}

// The lod functions take one float4 with the level in w. Coordinates uv with level 3 become
// float4(uv, 0.0f, 3), where the zero fills z; three components leave no gap, and the level
// follows at once.
void HLSL9Translator::WriteLodSample(const Function* call)
{
    const Node* texture = CallArgument(call, 0);
    const Node* coordinates = CallArgument(call, 1);
    String name = TranslateIntrinsic(call);
    WriteFormat("%s(", name.CStr());
    WriteNode(texture);
    Write(", float4(");
    WriteNode(coordinates);
    if (call->code == FN_SAMPLE_TEXTURE_LOD_OFFSET)
    {
        // The offset counts texels; the binder supplies the texel size.
        String constant = ReciprocalDimensionConstant(TextureArgumentName(texture));
        WriteFormat(" + %s * ", constant.CStr());
        WriteNode(CallArgument(call, 3));
    }
    WriteFormat(", %s", ComponentCount(GetNodeType(coordinates)) == 2 ? "0.0f, " : "");
    WriteNode(CallArgument(call, 2));
    Write("))");
}

void HLSL9Translator::WriteFunctionCall(const Function* call)
{
    if (call->isIntrinsic)
    {
        if (RejectUnsupportedCall(call))
        {
            return;
        }
        if (call->code == FN_SAMPLE_TEXTURE_LOD || call->code == FN_SAMPLE_TEXTURE_LOD_OFFSET)
        {
            WriteLodSample(call);
            return;
        }
        if (WriteConstructorCast(call))
        {
            return;
        }
    }
    Translator::WriteFunctionCall(call);
}

// ---------------------------------------------------------------------------------------------------------
// HLSL 11

HLSL11Translator::HLSL11Translator(MessageReport* report) : HLSL9Translator(report)
{
    pixelInputPositionSemantic = "SV_POSITION";
    pixelOutputSemantic = "SV_TARGET";
    vertexOutputPositionSemantic = "SV_POSITION";
    bitwiseOperationsSupported = true;
    prefixTextureMembers = false;
}

HLSL11Translator::~HLSL11Translator()
{
    comparisonTextures.Free();
}

void HLSL11Translator::WriteHeader()
{
    if (target != SHADER_TARGET_HLSL11)
    {
        return;
    }
    // 3078: a loop variable reused after its loop, which the source language allows.
    String joined("#pragma warning(disable : 3078)\n\n");
    joined.Append(header.CStr(), header.Length());
    header = joined;
}

const char* HLSL11Translator::GetSampleMethodName(int32_t code)
{
    switch (code)
    {
    case FN_SAMPLE_TEXTURE:
        return "Sample";
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET:
        return "SampleCmpLevelZero";
    case FN_SAMPLE_TEXTURE_GRAD:
        return "SampleGrad";
    case FN_SAMPLE_TEXTURE_LOD:
    // The offset variants share the method of the plain ones, since the HLSL methods take the
    // offset as an optional last argument.
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
        return "SampleLevel";
    default:
        return "";
    }
}

bool HLSL11Translator::IsSamplingIntrinsic(int32_t code)
{
    // Relies on the codes from the first compare function to the last lod function being
    // consecutive.
    return code == FN_SAMPLE_TEXTURE ||
           (code >= FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO && code <= FN_SAMPLE_TEXTURE_LOD_OFFSET);
}

bool HLSL11Translator::IsComparisonTexture(const char* name) const
{
    for (const String& texture : comparisonTextures)
    {
        if (strcmp(texture.CStr(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

void HLSL11Translator::WriteFunctionCall(const Function* call)
{
    if (!call->isIntrinsic || !IsSamplingIntrinsic(call->code))
    {
        // Sampling calls never get here, so the lod writer of HLSL 9 is not needed and the rest
        // can go directly to Translator.
        if (call->isIntrinsic && RejectUnsupportedCall(call))
        {
            return;
        }
        if (call->isIntrinsic && WriteConstructorCast(call))
        {
            return;
        }
        Translator::WriteFunctionCall(call);
        return;
    }
    const Node* texture = FirstArgument(call);
    // The call sampleTexture(texture.foo, uv) becomes _tex_foo.Sample(_smp_foo, uv). The texture
    // is written twice: here as the object and again as argument 0 of the loop, where it completes
    // the name of the sampler.
    Write("_tex_");
    WriteNode(texture);
    WriteFormat(".%s(_smp_", GetSampleMethodName(call->code));
    for (int i = 0; i < CallArgumentCount(call); ++i)
    {
        if (i > 0)
        {
            Write(", ");
        }
        WriteNode(CallArgument(call, i));
    }
    Write(")");
    if (call->code == FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO ||
        call->code == FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET)
    {
        const char* name = TextureArgumentName(texture);
        // WriteTextureDeclarations must declare the sampler of such a texture as
        // SamplerComparisonState and learns of it from this list. Repeated names do no harm, since
        // the list is only searched.
        comparisonTextures.Add(String(name != nullptr ? name : ""));
    }
}

void HLSL11Translator::WriteExpression(const Expression* expression)
{
    HLSL9Translator::WriteExpression(expression);
    // HLSL 11 allows these operators in general. The levels form a bit mask, so the low level is
    // enough to cause the error even when others are requested too.
    if ((compileLevels & COMPILE_LEVEL_HLSL11_LOW) != 0 && IsBitwiseOperator(expression->code))
    {
        ReportError("bit-wise operations are not supported in level 'HLSL11_LOW'.");
    }
}

// Puts the constants into one buffer and, unlike the HLSL 9 version, leaves integer vectors their
// own type.
void HLSL11Translator::WriteConstantDeclarations(const Array<ShaderConstant>& constants)
{
    if (constants.count == 0)
    {
        return;
    }
    String registerSuffix;
    if (explicitConstantBufferRegister)
    {
        // The pixel stage uses b1 and all other stages b0, so the vertex and pixel buffers do not
        // meet in one root signature.
        registerSuffix = String::Format(" : register(b%i)", stage == SHADER_STAGE_PIXEL ? 1 : 0);
    }
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
    HeaderFormat("%s Constants%s\n{\n", constantBufferKeyword, registerSuffix.CStr());
    for (const ShaderConstant& constant : constants)
    {
        String typeName = GetTypeName(constant.type);
        if (constant.type.arraySize != 0)
        {
            HeaderFormat("\t%s _const_%s[%i];\n", typeName.CStr(), constant.name.CStr(),
                         constant.type.arraySize);
        }
        else
        {
            HeaderFormat("\t%s _const_%s;\n", typeName.CStr(), constant.name.CStr());
        }
    }
    header.Append("};\n");
}

bool HLSL11Translator::WriteInputMember(const char* name)
{
    if (strcmp(name, "face_direction") == 0 || strcmp(name, "is_front_facing") == 0)
    {
        // SV_IsFrontFace is a bool: the face direction is +1 in front and -1 behind.
        Write(name[0] == 'f' ? "(input._facing ? 1.0f : -1.0f)" : "(input._facing > 0.0f)");
        // Takes the place of the VFACE member of HLSL 9. The comparison with 0.0f works for this
        // bool too, as true converts to 1.
        extraPixelInputMember = "bool _facing : SV_IsFrontFace";
        return true;
    }
    if (strcmp(name, "instance_id") == 0)
    {
        Write("input._instance_id");
        extraInstanceIdMember = "uint _instance_id : SV_InstanceID";
        return true;
    }
    if (strcmp(name, "vertex_id") == 0)
    {
        Write("input._vertex_id");
        extraVertexIdMember = "uint _vertex_id : SV_VertexID";
        return true;
    }
    return HLSL9Translator::WriteInputMember(name);
}

void HLSL11Translator::WriteTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count > 0)
    {
        header.Append("\n");
        for (int i = 0; i < shaderDescription->pixelTextures.count; ++i)
        {
            const ShaderPixelTexture& texture = shaderDescription->pixelTextures[i];
            // A texture and its sampler share the number i, the sampler as s and the texture as t,
            // so both are bound by the place in the list.
            HeaderFormat("%s _smp_%s : register(s%i);\n",
                         IsComparisonTexture(texture.name.CStr()) ? "SamplerComparisonState" : "SamplerState",
                         texture.name.CStr(), i);
            HeaderFormat("Texture%s _tex_%s : register(t%i);\n",
                         ObjectDimensionWord(texture.type.textureDimension), texture.name.CStr(), i);
        }
    }
    // Emptied only after the loop has read it, so that comparison samplers of this shader do not
    // carry over to the next.
    comparisonTextures.Empty();
}

} // namespace ShaderTool
