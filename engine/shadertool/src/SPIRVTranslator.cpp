/*
 * Turns a parsed shader into GLSL for Vulkan, with explicit set, binding and location numbers and
 * the GL_NV_ray_tracing forms for ray stages. Declarations are appended to the header string,
 * while the function and expression writers emit into the body. The two halves meet through name
 * prefixes such as _in_, _vary_, _tex_ and _buf_: a prefix changed in a declaration must change in
 * the matching writer too. Expressions and calls not handled here go on to GLSL31Translator or
 * Translator. Reset has to run between shaders, because the flag for written payload declarations
 * outlives a single one.
 */
#include "shadertool/SPIRVTranslator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ShaderTool
{

namespace
{

// Accepts null and nodes of any class, so callers can pass a call argument unchecked; anything
// other than a member access gives null.
const Expression* AsMemberAccess(const Node* node)
{
    if (node == nullptr || node->nodeClass != NodeClass::Expression)
    {
        return nullptr;
    }
    const Expression* expression = static_cast<const Expression*>(node);
    return expression->code == OP_MEMBER ? expression : nullptr;
}

} // namespace

SPIRVTranslator::SPIRVTranslator(MessageReport* report) : GLSL31Translator(report)
{
    // WriteFunctionCall sends this intrinsic to Translator, where the call is written under its
    // renamed GLSL name.
    GetRenameEntry("unpackUnorm4ToFloat4") = "unpackUnorm4x8";
}

void SPIRVTranslator::Reset()
{
    GLSL31Translator::Reset();
    // Left set, this flag would make the next shader lose its payload declarations, and the _pay_
    // names in its body would refer to nothing.
    payloadDeclarationsWritten = false;
}

// The qualifier is left without a trailing space, so the caller supplies the separator. With a
// format, set 0 and binding 2 give "layout(set = 0, binding = 2, rgba8)"; a null format drops the
// last part.
String SPIRVTranslator::SetBinding(int set, int binding, const char* format)
{
    String text = String::Format("layout(set = %i, binding = %i", set, binding);
    if (format != nullptr)
    {
        text.AppendFormat(", %s", format);
    }
    text.Append(")");
    return text;
}

String SPIRVTranslator::Location(int location)
{
    return String::Format("layout(location = %i)", location);
}

void SPIRVTranslator::BeginShader(const ShaderDescription* shaderDescription)
{
    // Ray stages return before the base prologue, so whatever they need at the top of the shader
    // must be added here.
    if (IsRayStage(stage))
    {
        AddExtension("GL_NV_ray_tracing");
        return;
    }
    GLSL31Translator::BeginShader(shaderDescription);
}

void SPIRVTranslator::WriteInterfaceDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription == nullptr)
    {
        return;
    }
    GLSL31Translator::WriteInterfaceDeclarations(shaderDescription);
    if (!IsRayStage(stage))
    {
        return;
    }
    BeginDeclarationGroup();
    // Set 0, binding 1 is reserved for this. Constants outside a push block use binding 0 and
    // images start at binding 2, so moving one means checking the others. WriteFunctionCall names
    // the variable literally in traceNV.
    header.AppendFormat("%s uniform accelerationStructureNV _acceleration_structure;\n",
                        SetBinding(0, 1).CStr());
    if (stage == SHADER_STAGE_RCHIT)
    {
        // Triangle hits carry two barycentrics, the type the source reads input.hit_attribute as.
        header.Append("hitAttributeNV vec2 _hit_attribute;\n");
    }
}

// Writes one block named Uniforms, either as push constants or as a uniform buffer. The choice
// depends on which of the description's arrays was passed in and on its push offset.
void SPIRVTranslator::WriteConstantDeclarations(const Array<ShaderConstant>& constants)
{
    if (constants.count == 0)
    {
        return;
    }
    // -1 means the constants are not pushed and go into a uniform buffer. It also stays -1 when
    // there is no description or the array is none of its three.
    int32_t offset = -1;
    if (description != nullptr)
    {
        // The arrays are told apart by address, not content, so the caller must pass the
        // description's own array; a copy would match none of them and end up in a uniform buffer.
        if (&constants == &description->vertexConstants)
        {
            offset = description->vertexConstantsPushOffset;
        }
        else if (&constants == &description->pixelConstants)
        {
            offset = description->pixelConstantsPushOffset;
        }
        else if (&constants == &description->constants)
        {
            offset = description->constantsPushOffset;
        }
    }
    BeginDeclarationGroup();
    // In the buffer case the pixel stage takes set 1 and other stages set 0, so vertex and pixel
    // constants can be bound side by side.
    String head =
        offset != -1 ? String("layout(push_constant)") : SetBinding(stage == SHADER_STAGE_PIXEL ? 1 : 0, 0);
    header.AppendFormat("%s uniform Uniforms\n{\n", head.CStr());
    // An offset of 64 puts "layout(offset = 64) " on the first member, and GLSL lays out the later
    // members after it. At offset 0 the default layout already fits, so no qualifier is written.
    String prefix = offset != -1 && offset != 0 ? String::Format("layout(offset = %i) ", offset) : String();
    for (int i = 0; i < constants.count; ++i)
    {
        const ShaderConstant& constant = constants[i];
        String typeName = GetTypeName(constant.type);
        const char* memberPrefix = i == 0 ? prefix.CStr() : "";
        if (constant.type.arraySize != 0)
        {
            header.AppendFormat("\t%s%s _const_%s[%i];\n", memberPrefix, typeName.CStr(),
                                constant.name.CStr(), constant.type.arraySize);
        }
        else
        {
            header.AppendFormat("\t%s%s _const_%s;\n", memberPrefix, typeName.CStr(), constant.name.CStr());
        }
    }
    header.Append("};\n");
}

// The location is the input's index in the description, so reordering the vertex inputs changes
// the locations the pipeline has to supply.
void SPIRVTranslator::WriteVertexInputDeclarations(const ShaderDescription* shaderDescription)
{
    for (int i = 0; i < shaderDescription->vertexInputs.count; ++i)
    {
        const ShaderVertexInput& input = shaderDescription->vertexInputs[i];
        // The type from the description is overridden for bone indices; WriteInputMember converts
        // them back when the source reads them as something else, so the two must change together.
        String typeName =
            input.semantic == VERTEX_INPUT_4_BONE_INDICES ? String("uvec4") : GetTypeName(input.type);
        header.AppendFormat("%s in %s _in_%s;\n", Location(i).CStr(), typeName.CStr(), input.name.CStr());
    }
}

// Serves both the vertex outputs and the pixel inputs. Walking the same vertexOutputs list on both
// sides is what makes locations, types and flat qualifiers agree between the stages.
void SPIRVTranslator::WriteVaryingDeclarations(const ShaderDescription* shaderDescription,
                                               const char* keyword)
{
    for (int i = 0; i < shaderDescription->vertexOutputs.count; ++i)
    {
        const ShaderVertexOutput& varying = shaderDescription->vertexOutputs[i];
        // Position travels through the built-ins, yet its index is still used up: with position,
        // uv and color in that order, uv gets location 1 and color location 2. Gaps are harmless
        // because both stages skip alike.
        if (varying.semantic == VERTEX_OUTPUT_POSITION)
        {
            continue;
        }
        String typeName = GetTypeName(varying.type);
        // Integers cannot be interpolated: they are flat on both sides.
        const bool integer = varying.type.kind == TypeKind::Int || varying.type.kind == TypeKind::UInt;
        header.AppendFormat("%s %s%s %s _vary_%s;\n", Location(i).CStr(), integer ? "flat " : "", keyword,
                            typeName.CStr(), varying.name.CStr());
    }
}

void SPIRVTranslator::WriteVertexOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->vertexOutputs.count > 0)
    {
        BeginDeclarationGroup();
    }
    WriteVaryingDeclarations(shaderDescription, "out");
}

void SPIRVTranslator::WritePixelInputDeclarations(const ShaderDescription* shaderDescription)
{
    WriteVaryingDeclarations(shaderDescription, "in");
}

void SPIRVTranslator::WritePixelOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelOutputs.count > 0)
    {
        BeginDeclarationGroup();
    }
    for (int i = 0; i < shaderDescription->pixelOutputs.count; ++i)
    {
        // Each output is a vec4 whose location is its place in the list, which selects the color
        // attachment it is written to.
        header.AppendFormat("%s out vec4 _out_%s;\n", Location(i).CStr(),
                            shaderDescription->pixelOutputs[i].CStr());
    }
}

void SPIRVTranslator::WriteTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (int i = 0; i < shaderDescription->pixelTextures.count; ++i)
    {
        const ShaderPixelTexture& texture = shaderDescription->pixelTextures[i];
        // Sampler and texture are separate objects that share the binding number i, in sets 2 and
        // 3. WriteSample joins them again by their common name.
        header.AppendFormat("%s uniform sampler _smp_%s;\n", SetBinding(2, i).CStr(), texture.name.CStr());
        header.AppendFormat("%s uniform texture%s _tex_%s;\n", SetBinding(3, i).CStr(),
                            DimensionWord(texture.type.textureDimension), texture.name.CStr());
    }
}

// Ray stages get one combined sampler per texture in set 2, bound by the texture's own slot and
// not by list position. Arrays are declared unsized, so the element count isn't fixed in the
// shader.
void SPIRVTranslator::WriteRayStageTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (const ShaderPixelTexture& texture : shaderDescription->pixelTextures)
    {
        header.AppendFormat("%s uniform sampler%s _tex_%s%s;\n", SetBinding(2, texture.slot).CStr(),
                            DimensionWord(texture.type.textureDimension), texture.name.CStr(),
                            texture.type.arraySize != 0 ? "[]" : "");
    }
}

void SPIRVTranslator::WriteImageDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->images.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (int i = 0; i < shaderDescription->images.count; ++i)
    {
        const ShaderImageVariable& image = shaderDescription->images[i];
        // Bindings 0 and 1 of set 0 belong to the constants and the acceleration structure, so the
        // third image lands on binding 4.
        header.AppendFormat("%s uniform image%s _img_%s;\n", SetBinding(0, i + 2, "rgba8").CStr(),
                            image.type.imageDimension == 0 ? "2D" : "", image.name.CStr());
    }
}

void SPIRVTranslator::WriteBufferDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->buffers.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (int i = 0; i < shaderDescription->buffers.count; ++i)
    {
        const ShaderBufferVariable& buffer = shaderDescription->buffers[i];
        if (i > 0)
        {
            header.Append("\n");
        }
        String elementType;
        if (buffer.type.isIndexBuffer)
        {
            // Index buffers hold 16-bit elements whatever their declared type says, and a 16-bit
            // type inside a buffer block needs the storage extension.
            elementType = "uint16_t";
            AddExtension("GL_EXT_shader_16bit_storage");
        }
        else
        {
            elementType = GetTypeName(buffer.type);
        }
        String instance(buffer.name);
        if (buffer.type.arraySize != 0)
        {
            // An array of buffers becomes an unsized array of blocks, a different thing from the
            // unsized data member inside each block. Accesses must therefore index the block first
            // and then data.
            instance.Append("[]");
            AddExtension("GL_EXT_nonuniform_qualifier");
        }
        // The block name is numbered by list position to keep it unique, while the binding comes
        // from the slot. The body refers to the instance name alone.
        header.AppendFormat("%s buffer Buffer%i\n{\n\t%s data[];\n} _buf_%s;\n",
                            SetBinding(1, buffer.slot).CStr(), i, elementType.CStr(), instance.CStr());
    }
}

bool SPIRVTranslator::WriteBufferName(const char* name)
{
    WriteFormat("_buf_%s", name);
    return true;
}

bool SPIRVTranslator::WriteImageName(const char* name)
{
    WriteFormat("_img_%s", name);
    return true;
}

void SPIRVTranslator::WriteFunctionDeclaration(const Function* function)
{
    // Payloads go into the body just before the first function that has a definition, after
    // everything already written there. Prototypes don't trigger them.
    if (function->isDefined && !payloadDeclarationsWritten && description != nullptr)
    {
        for (const ShaderRayPayload& payload : description->rayPayloads)
        {
            String typeName = GetTypeName(payload.type);
            WriteFormat("%s %s %s _pay_%s;\n", Location(payload.slot).CStr(),
                        payload.isInput != 0 ? "rayPayloadInNV" : "rayPayloadNV", typeName.CStr(),
                        payload.name.CStr());
        }
        if (description->rayPayloads.count > 0)
        {
            Write("\n");
        }
        // Set even when the list is empty, so the check is made once per shader.
        payloadDeclarationsWritten = true;
    }
    Translator::WriteFunctionDeclaration(function);
}

// Maps a read of an input member to its GLSL name. Built-ins are tried first, so a varying or
// vertex input that shares a name in the table is hidden by the built-in.
bool SPIRVTranslator::WriteInputMember(const char* name, const Type& type)
{
    static const struct
    {
        const char* member;
        const char* text;
    } kBuiltIns[] = {
        {"dispatch_id", "gl_LaunchIDNV"},
        {"dispatch_size", "gl_LaunchSizeNV"},
        {"face_direction", "(gl_FrontFacing ? 1.0f : -1.0f)"},
        {"hit_attribute", "_hit_attribute"},
        {"instance_custom_id", "gl_InstanceCustomIndexNV"},
        {"is_front_facing", "gl_FrontFacing"},
        {"primitive_id", "gl_PrimitiveID"},
        {"ray_length", "gl_RayTmaxNV"},
        {"vertex_id", "gl_VertexIndex"},
        {"world_ray_direction", "gl_WorldRayDirectionNV"},
        {"world_ray_origin", "gl_WorldRayOriginNV"},
    };
    // Vulkan's vertex stage counts instances in gl_InstanceIndex; in hit stages gl_InstanceID is the
    // instance.
    if (strcmp(name, "instance_id") == 0)
    {
        Write(IsRayStage(stage) ? "gl_InstanceID" : "gl_InstanceIndex");
        return true;
    }
    for (const auto& builtIn : kBuiltIns)
    {
        if (strcmp(name, builtIn.member) == 0)
        {
            Write(builtIn.text);
            return true;
        }
    }
    if (stage == SHADER_STAGE_PIXEL)
    {
        // The position output has no _vary_ declaration, so reading it in the pixel stage has to
        // go to gl_FragCoord.
        if (strcmp(name, positionOutputName.CStr()) == 0)
        {
            Write("gl_FragCoord");
        }
        else
        {
            WriteFormat("_vary_%s", name);
        }
        return true;
    }
    // Bone indices are declared uvec4 whatever the source calls them; other integer reads convert back.
    const ShaderVertexInput* input = nullptr;
    if (stage == SHADER_STAGE_VERTEX && description != nullptr)
    {
        for (const ShaderVertexInput& candidate : description->vertexInputs)
        {
            if (strcmp(candidate.name.CStr(), name) == 0)
            {
                input = &candidate;
            }
        }
    }
    // A read as unsigned needs no conversion and falls through to the plain name; any other kind
    // is wrapped in a constructor of the type being read.
    if (input != nullptr && input->semantic == VERTEX_INPUT_4_BONE_INDICES && type.kind != TypeKind::UInt)
    {
        String typeName = GetTypeName(type);
        WriteFormat("%s(_in_%s)", typeName.CStr(), name);
        return true;
    }
    WriteFormat("_in_%s", name);
    return true;
}

// Writes accesses to interface objects and returns false for the rest, which tells WriteExpression
// to write an ordinary member access.
bool SPIRVTranslator::WriteInterfaceMemberAccess(const Expression* access)
{
    const char* object = VariableName(access->left);
    // Payloads are handled before the base class is asked, and the result is the variable that
    // WriteFunctionDeclaration declared.
    if (object != nullptr && strcmp(object, "ray_payloads") == 0)
    {
        const char* member = VariableName(access->right);
        WriteFormat("_pay_%s", member != nullptr ? member : "");
        return true;
    }
    if (!GLSL31Translator::WriteInterfaceMemberAccess(access))
    {
        return false;
    }
    // The elements of a buffer sit in the block's data member, so element 3 of a single buffer
    // becomes _buf_name.data[3]. For an array of buffers the block index must come first, so
    // WriteExpression adds the suffix later.
    if (access->type.isBuffer && access->type.arraySize == 0)
    {
        Write(".data");
    }
    return true;
}

void SPIRVTranslator::WriteExpression(const Expression* expression)
{
    if (expression->code == OP_MEMBER && WriteInterfaceMemberAccess(expression))
    {
        return;
    }
    Translator::WriteExpression(expression);
    // Completes the array case: after _buf_name[m] is written, .data follows, and a further index
    // [v] gives _buf_name[m].data[v]. The test on the left type keeps the suffix off indexing into
    // anything but an array of buffers.
    if (expression->code == OP_INDEX)
    {
        const Type* left = GetNodeType(expression->left);
        if (left != nullptr && left->isBuffer && left->arraySize != 0)
        {
            Write(".data");
        }
    }
}

void SPIRVTranslator::WriteSample(const Function* call)
{
    String name = TranslateIntrinsic(call);
    WriteFormat("%s(", name.CStr());
    const Node* texture = CallArgument(call, 0);
    // A texture that isn't a member access, such as a function parameter, has no name from which
    // to find its sampler, so it is written unchanged.
    const Expression* member = AsMemberAccess(texture);
    // Ray stages declare combined samplers, so only the pixel stage pairs a texture with its sampler.
    if (member != nullptr && !IsRayStage(stage))
    {
        const Type* type = GetNodeType(texture);
        const char* textureName = VariableName(member->right);
        // Vulkan GLSL samples through a combined value built at the call, for example
        // sampler2D(_tex_albedo, _smp_albedo). The dimension word must match the one used in the
        // texture's declaration.
        WriteFormat("sampler%s(", DimensionWord(type != nullptr ? type->textureDimension : -1));
        WriteNode(texture);
        WriteFormat(", _smp_%s)", textureName != nullptr ? textureName : "");
    }
    else
    {
        WriteNode(texture);
    }
    for (int i = 1; i < CallArgumentCount(call); ++i)
    {
        Write(", ");
        WriteNode(CallArgument(call, i));
    }
    Write(")");
}

// Writes the slot as a plain decimal, or reports an error and writes nothing. Null, a non-literal
// and a number that can't be parsed all end in the same error.
void SPIRVTranslator::WritePayloadLocation(const Node* slot)
{
    // The source passes the slot as a literal uint, the payload location of traceNV is an int constant; it
    // must name a payload the Shader XML declares, or traceNV writes to a location nothing backs.
    long number = -1;
    if (slot != nullptr && slot->nodeClass == NodeClass::Literal)
    {
        const char* text = static_cast<const Literal*>(slot)->text.CStr();
        char* end = nullptr;
        // strtol leaves errno alone on success, so an old value has to be cleared for the range
        // check below to mean anything.
        errno = 0;
        number = strtol(text, &end, 10);
        // "1u" stops at the suffix and is accepted as 1. "0x1" stops at x and "1.0" at the point,
        // so both are refused, as are empty text and values too large for a long.
        if (end == text || errno != 0 || (*end != 0 && *end != 'u' && *end != 'U'))
        {
            number = -1;
        }
    }
    bool declared = false;
    // A negative number skips the loop, leaving declared false, so parse failures and unknown
    // slots share one error path.
    for (int i = 0; number >= 0 && description != nullptr && i < description->rayPayloads.count; ++i)
    {
        declared = declared || description->rayPayloads[i].slot == number;
    }
    if (!declared)
    {
        ReportError("trace: payload slot is not a ray payload of the Shader XML.");
        return;
    }
    WriteFormat("%ld", number);
}

void SPIRVTranslator::WriteFunctionCall(const Function* call)
{
    if (!call->isIntrinsic)
    {
        GLSL31Translator::WriteFunctionCall(call);
        return;
    }
    switch (call->code)
    {
    case FN_FLOAT_BITS_TO_UINT:
    case FN_UNPACK_UNORM4_TO_FLOAT4:
        // Goes straight to Translator, bypassing the GLSL31Translator handling of these two calls.
        Translator::WriteFunctionCall(call);
        break;
    case FN_LOAD_INDICES:
    {
        const Node* buffer = CallArgument(call, 0);
        const Node* index = CallArgument(call, 1);
        // The argument is the triangle's number: its three indices are elements 3i, 3i + 1 and 3i + 2.
        Write("uvec3(");
        for (int i = 0; i <= 2; ++i)
        {
            Write(i > 0 ? ", " : "");
            WriteNode(buffer);
            // The parentheses keep an argument such as a + b whole before the multiplication.
            // Buffer and index are each written three times, so an index expression with side
            // effects would run them three times.
            Write("[(");
            WriteNode(index);
            WriteFormat(") * 3u + %iu]", i);
        }
        Write(")");
        break;
    }
    case FN_OBJECT_SPACE_TO_WORLD:
        // gl_ObjectToWorldNV has four columns and three rows, so the argument must be a vec4 and
        // the result is a vec3. Its w decides whether the translation applies: 1 for points, 0 for
        // directions.
        Write("(gl_ObjectToWorldNV * (");
        WriteNode(CallArgument(call, 0));
        Write("))");
        break;
    case FN_SAMPLE_TEXTURE:
    case FN_SAMPLE_TEXTURE_GRAD:
    case FN_SAMPLE_TEXTURE_LOD:
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
        WriteSample(call);
        break;
    case FN_STORE_IMAGE:
        Write("imageStore(");
        WriteNode(CallArgument(call, 0));
        // imageStore takes signed integer coordinates, so the conversion lets the source pass
        // unsigned ones.
        Write(", ivec2(");
        WriteNode(CallArgument(call, 1));
        Write("), ");
        WriteNode(CallArgument(call, 2));
        Write(")");
        break;
    case FN_TRACE:
        Write("traceNV(_acceleration_structure");
        // traceNV takes eleven arguments and the source call nine. The acceleration structure
        // comes first, and a shader binding table stride of 0 is inserted after the third source
        // argument, ahead of the miss index. The ninth source argument is the payload slot, which
        // is checked and written separately.
        for (int i = 0; i < CallArgumentCount(call) && i < 8; ++i)
        {
            Write(i == 3 ? ", 0, " : ", ");
            WriteNode(CallArgument(call, i));
        }
        Write(", ");
        WritePayloadLocation(CallArgument(call, 8));
        Write(")");
        break;
    default:
        GLSL31Translator::WriteFunctionCall(call);
        break;
    }
}

} // namespace ShaderTool
