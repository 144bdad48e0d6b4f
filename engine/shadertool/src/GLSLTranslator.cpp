/*
 * Translates a parsed shader tree into GLSL text for several dialects. GLSL21Translator rewrites
 * names, calls, types and interface accesses, and the other classes override just the places where
 * their dialect differs, handing the rest back to it or to Translator. Function bodies and
 * declarations go to separate buffers, output and header. Writing a body collects facts, such as
 * needed extensions or a use of the viewport size, which the header methods read later, so bodies
 * must be translated before declarations. WriteHeader comes last because it puts its lines in
 * front of everything already in header.
 */
#include "shadertool/GLSLTranslator.h"

#include <cstring>

namespace ShaderTool
{

namespace
{

bool IsVertexOrPixel(int32_t stage)
{
    return stage == SHADER_STAGE_VERTEX || stage == SHADER_STAGE_PIXEL;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// GLSL21

GLSL21Translator::GLSL21Translator(MessageReport* report) : Translator(report)
{
    // These entries give the target spelling of each intrinsic. The four sampling functions share
    // the stem "texture", because TranslateIntrinsic completes it with the dimension and a suffix.
    // A derived constructor runs after this one and may overwrite an entry.
    GetRenameEntry("atan2") = "atan";
    GetRenameEntry("frac") = "fract";
    GetRenameEntry("lerp") = "mix";
    GetRenameEntry("rsqrt") = "inversesqrt";
    GetRenameEntry("sampleTexture") = "texture";
    GetRenameEntry("sampleTextureGrad") = "texture";
    GetRenameEntry("sampleTextureLod") = "texture";
    GetRenameEntry("sampleTextureLodOffset") = "texture";
}

GLSL21Translator::~GLSL21Translator()
{
    extensions.Free();
}

void GLSL21Translator::Reset()
{
    // The state below belongs to a single shader. A leftover extension, position name or viewport
    // flag would put wrong lines or wrong names into the next one translated with the same object.
    Translator::Reset();
    positionOutputName.Clear();
    extensions.Empty();
    usesViewportDimensions = false;
}

// Yields the part of a sampler or texture function name that depends on the dimension, as in
// sampler2D or textureCube. An unknown value, including the -1 passed for a missing type, gives an
// empty word instead of failing.
const char* GLSL21Translator::DimensionWord(int32_t textureDimension)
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

// Keeps the list free of duplicates by comparing text, so a shader with ten gradient samples still
// gets one #extension line. The array holds the pointer and not a copy, so the name must outlive
// the translation, as a string literal does.
void GLSL21Translator::AddExtension(const char* name)
{
    for (const char* extension : extensions)
    {
        if (strcmp(extension, name) == 0)
        {
            return;
        }
    }
    extensions.Add(name);
}

// Builds GLSL 1.20 style sampling names, where the dimension is part of the function name. A
// sampleTextureLod call on a 2D texture goes from "texture" to "texture2D" and ends as
// "texture2DLod". Other intrinsics keep the name that Translator gives them.
String GLSL21Translator::TranslateIntrinsic(const Function* call)
{
    String name = Translator::TranslateIntrinsic(call);
    int32_t code = call->code;
    // The range test relies on the gradient, lod and lod offset codes being ordered that way in
    // the enumeration. Moving one of them out of that span would drop its dimension and suffix.
    if (code == FN_SAMPLE_TEXTURE || (code >= FN_SAMPLE_TEXTURE_GRAD && code <= FN_SAMPLE_TEXTURE_LOD_OFFSET))
    {
        const Type* textureType = GetNodeType(FirstArgument(call));
        name.Append(DimensionWord(textureType != nullptr ? textureType->textureDimension : -1));
        if (code == FN_SAMPLE_TEXTURE_GRAD)
        {
            name.Append("Grad");
        }
        else if (code == FN_SAMPLE_TEXTURE_LOD)
        {
            name.Append("Lod");
        }
        else if (code == FN_SAMPLE_TEXTURE_LOD_OFFSET)
        {
            name.Append("LodOffset");
        }
    }
    return name;
}

// Maps scalar, vector and matrix types to GLSL names: a Float with 3 components becomes vec3, and
// one with matrixSize 4 becomes mat4. The array size is not part of the result, so callers that
// declare arrays append it themselves. Kinds not handled here fall through to Translator.
String GLSL21Translator::GetTypeName(const Type& type)
{
    switch (type.kind)
    {
    case TypeKind::Float:
        if (type.components >= 2 && type.components <= 4)
        {
            return String::Format("vec%i", type.components);
        }
        if (type.matrixSize != 0)
        {
            return String::Format("mat%i", type.matrixSize);
        }
        return String("float");
    case TypeKind::Int:
        if (type.components >= 2 && type.components <= 4)
        {
            return String::Format("ivec%i", type.components);
        }
        return String("int");
    case TypeKind::UInt:
        if (target != SHADER_TARGET_SPIRV)
        {
            // Reporting does not stop the translation. A usable name is still returned, so the
            // caller can go on and further errors can surface in the same run.
            ReportError("unsigned integers are not supported.");
        }
        if (type.components >= 2 && type.components <= 4)
        {
            return String::Format("uvec%i", type.components);
        }
        return String("uint");
    default:
        return Translator::GetTypeName(type);
    }
}

// Puts the #extension lines ahead of the finished declarations, because GLSL wants them before any
// other non-preprocessor text. It must run after the bodies, since AddExtension is called while
// those are written. Without extensions the header stays as it is.
void GLSL21Translator::WriteHeader()
{
    if (extensions.count == 0)
    {
        return;
    }
    String lines;
    for (const char* extension : extensions)
    {
        lines.AppendFormat("#extension %s : require\n", extension);
    }
    lines.Append("\n");
    lines.Append(header.CStr(), header.Length());
    header = lines;
}

// Remembers the name of the vertex output that carries the position, so that later accesses to it
// can become gl_Position or a gl_FragCoord expression. The first output with that semantic wins.
// In other stages the name stays empty, which the users of it test for.
void GLSL21Translator::BeginShader(const ShaderDescription* shaderDescription)
{
    if (!IsVertexOrPixel(stage) || shaderDescription == nullptr)
    {
        return;
    }
    for (const ShaderVertexOutput& vertexOutput : shaderDescription->vertexOutputs)
    {
        if (vertexOutput.semantic == VERTEX_OUTPUT_POSITION)
        {
            positionOutputName = vertexOutput.name;
            return;
        }
    }
}

// Writes the initial value of an array as a constructor call, such as " = float[]" followed by the
// items in parentheses, one per line. The text starts with the equals sign because the declared
// name is already written, and the closing semicolon is left to the caller.
void GLSL21Translator::WriteInitializerList(const Expression* assignment)
{
    String typeName = GetTypeName(assignment->type);
    WriteFormat(" = %s[]\n", typeName.CStr());
    WriteIndentation();
    Write("(\n");
    ++depth;
    const Compound* items = AsCompound(assignment->right, NODE_LIST);
    int count = items != nullptr ? items->children.count : 0;
    for (int i = 0; i < count; ++i)
    {
        WriteIndentation();
        WriteNode(items->children[i]);
        // GLSL does not accept a trailing comma in a constructor, so the last item gets none.
        if (i + 1 < count)
        {
            Write(",\n");
        }
    }
    Write("\n");
    --depth;
    WriteIndentation();
    Write(")");
}

// GLSL defines all and any for boolean vectors only, so the argument is wrapped in a conversion:
// any(v) with a three-component v becomes any(bvec3(v)).
void GLSL21Translator::WriteBoolVectorCall(const Function* call)
{
    String name = Translator::TranslateIntrinsic(call);
    const Node* argument = FirstArgument(call);
    WriteFormat("%s(bvec%i(", name.CStr(), ComponentCount(GetNodeType(argument)));
    WriteNode(argument);
    Write("))");
}

// GLSL has no saturate, so the call becomes clamp(x, 0.0f, 1.0f). The bounds are built as literal
// nodes and not written as plain text, so that a dialect's own WriteLiteral can shape them;
// ESSL20Translator drops the suffix there.
void GLSL21Translator::WriteSaturate(const Function* call)
{
    Literal zero;
    zero.type = MakeScalarType(TypeKind::Float);
    zero.text = "0.0f";
    Literal one;
    one.type = MakeScalarType(TypeKind::Float);
    one.text = "1.0f";
    Write("clamp(");
    WriteNode(FirstArgument(call));
    Write(", ");
    WriteNode(&zero);
    Write(", ");
    WriteNode(&one);
    Write(")");
}

// Tells whether an identifier would clash with the target language. It checks the gl_ prefix
// first, then the families of opaque types, then the fixed word list. An empty or null name is
// never reserved.
bool GLSL21Translator::IsTargetReservedWord(const char* name) const
{
    static const char* const kReserved[] = {
        "active",    "asm",           "atomic_uint", "attribute",  "bvec2",   "bvec3",    "bvec4",
        "buffer",    "case",          "cast",        "centroid",   "class",   "coherent", "common",
        "const",     "default",       "dmat2",       "dmat2x2",    "dmat2x3", "dmat2x4",  "dmat3",
        "dmat3x2",   "dmat3x3",       "dmat3x4",     "dmat4",      "dmat4x2", "dmat4x3",  "dmat4x4",
        "double",    "dvec2",         "dvec3",       "dvec4",      "enum",    "extern",   "external",
        "filter",    "fixed",         "flat",        "fvec2",      "fvec3",   "fvec4",    "goto",
        "half",      "highp",         "hvec2",       "hvec3",      "hvec4",   "inline",   "interface",
        "invariant", "ivec2",         "ivec3",       "ivec4",      "layout",  "long",     "lowp",
        "mat2",      "mat2x2",        "mat2x3",      "mat2x4",     "mat3",    "mat3x2",   "mat3x3",
        "mat3x4",    "mat4",          "mat4x2",      "mat4x3",     "mat4x4",  "mediump",  "namespace",
        "noinline",  "noperspective", "packed",      "partition",  "patch",   "precise",  "precision",
        "public",    "readonly",      "resource",    "restrict",   "sample",  "shared",   "short",
        "sizeof",    "smooth",        "static",      "subroutine", "superp",  "switch",   "template",
        "this",      "typedef",       "uint",        "uniform",    "union",   "unsigned", "using",
        "uvec2",     "uvec3",         "uvec4",       "varying",    "vec2",    "vec3",     "vec4",
        "volatile",  "writeonly",
    };
    if (name == nullptr || name[0] == 0)
    {
        return false;
    }
    if (strncmp(name, "gl_", 3) == 0)
    {
        return true;
    }
    // The opaque types: sampler2D, isamplerCube, image2D, uimage3D, subpassInput ...
    static const char* const kOpaquePrefixes[] = {
        "sampler",      "isampler",      "usampler",      "image",   "iimage",   "uimage",
        "subpassInput", "isubpassInput", "usubpassInput", "texture", "itexture", "utexture"};
    for (const char* prefix : kOpaquePrefixes)
    {
        const size_t length = strlen(prefix);
        // A prefix counts only when the name ends there or goes on with a digit or a capital
        // letter. So "texture", "sampler2D" and "imageCube" are reserved, while "textures" and
        // "image_scale" remain usable as identifiers.
        if (strncmp(name, prefix, length) == 0 &&
            (name[length] == 0 || (name[length] >= '0' && name[length] <= '9') ||
             (name[length] >= 'A' && name[length] <= 'Z')))
        {
            return true;
        }
    }
    for (const char* word : kReserved)
    {
        if (strcmp(name, word) == 0)
        {
            return true;
        }
    }
    return false;
}

// Sorts calls into those that need a rewritten form, those the dialect cannot express and those
// Translator can write as they are. An unsupported call leaves an error in the report and no text
// in the output.
void GLSL21Translator::WriteFunctionCall(const Function* call)
{
    switch (call->code)
    {
    case FN_ALL:
    case FN_ANY:
        WriteBoolVectorCall(call);
        return;
    case FN_FLOAT_BITS_TO_UINT:
    case FN_LOAD_INDICES:
    case FN_OBJECT_SPACE_TO_WORLD:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO:
    case FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET:
    case FN_STORE_IMAGE:
    case FN_TRACE:
    case FN_UNPACK_UNORM4_TO_FLOAT4:
        ReportError("function '%s' is not supported.", call->name.CStr());
        return;
    case FN_SAMPLE_TEXTURE_GRAD:
    case FN_SAMPLE_TEXTURE_LOD:
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
        // The Grad, Lod and LodOffset variants of the texture functions come from this extension
        // when used in GLSL 1.20 code. Recording it here is what makes WriteHeader emit the
        // matching #extension line.
        AddExtension("GL_EXT_gpu_shader4");
        Translator::WriteFunctionCall(call);
        return;
    case FN_SATURATE:
        WriteSaturate(call);
        return;
    default:
        Translator::WriteFunctionCall(call);
        return;
    }
}

// GLSL 1.20 has no integer % operator, so the operands are converted to float, passed to mod and
// converted back. With an ivec2 a and an int b, a % b becomes ivec2(mod(vec2(a), float(b))).
void GLSL21Translator::WriteModulo(const Expression* expression)
{
    const Type* leftType = GetNodeType(expression->left);
    const Type* rightType = GetNodeType(expression->right);
    int leftCount = ComponentCount(leftType);
    int rightCount = ComponentCount(rightType);
    // The compound form a %= b is spelled out as a = int(mod(float(a), float(b))), so the left
    // operand appears twice in the output.
    if (expression->code == OP_ASSIGN_MODULO)
    {
        WriteNode(expression->left);
        Write(" = ");
    }
    String result = leftCount == 1 ? String("int") : String::Format("ivec%i", leftCount);
    String leftConversion = leftCount == 1 ? String("float") : String::Format("vec%i", leftCount);
    String rightConversion = rightCount == 1 ? String("float") : String::Format("vec%i", rightCount);
    WriteFormat("%s(mod(%s(", result.CStr(), leftConversion.CStr());
    WriteNode(expression->left);
    WriteFormat("), %s(", rightConversion.CStr());
    WriteNode(expression->right);
    Write(")))");
}

// Gives interface accesses and modulo their special forms first. When WriteInterfaceMemberAccess
// returns false nothing has been written yet, so the plain member access can still be produced by
// Translator.
void GLSL21Translator::WriteExpression(const Expression* expression)
{
    if (expression->code == OP_MEMBER && WriteInterfaceMemberAccess(expression))
    {
        return;
    }
    if (expression->code == OP_MODULO || expression->code == OP_ASSIGN_MODULO)
    {
        WriteModulo(expression);
        return;
    }
    Translator::WriteExpression(expression);
}

// Turns accesses such as input.uv or constants.color into flat global names, since the interface
// objects do not exist in the GLSL output. A true result means the access is dealt with, either by
// text or by a reported error; false means the left side is not an interface object or the stage
// has no form for it.
bool GLSL21Translator::WriteInterfaceMemberAccess(const Expression* access)
{
    const char* object = VariableName(access->left);
    if (object == nullptr)
    {
        return false;
    }
    const char* member = VariableName(access->right);
    if (member == nullptr)
    {
        member = "";
    }
    if (strcmp(object, "input") == 0)
    {
        return WriteInputMember(member, access->type);
    }
    if (strcmp(object, "output") == 0)
    {
        return WriteOutputMemberAccess(member);
    }
    if (strcmp(object, "buffers") == 0)
    {
        return WriteBufferName(member);
    }
    if (strcmp(object, "constants") == 0)
    {
        return WriteConstantName(member);
    }
    if (strcmp(object, "images") == 0)
    {
        return WriteImageName(member);
    }
    if (strcmp(object, "texture") == 0)
    {
        return WriteTextureName(member);
    }
    return false;
}

bool GLSL21Translator::WriteConstantName(const char* name)
{
    // The prefix must match the one used in WriteConstantDeclarations. It also keeps a constant
    // apart from an input or texture of the same name.
    WriteFormat("_const_%s", name);
    return true;
}

bool GLSL21Translator::WriteTextureName(const char* name)
{
    WriteFormat("_tex_%s", name);
    return true;
}

// Resolves built-in names before looking at the stage, so they never turn into an attribute or
// varying. Errors also return true; a false result would make WriteExpression write the access a
// second time in its plain form.
bool GLSL21Translator::WriteInputMember(const char* name, const Type& type)
{
    static const char* const kUnsupported[] = {
        "dispatch_id", "dispatch_size", "hit_attribute",       "instance_custom_id", "primitive_id",
        "ray_length",  "vertex_id",     "world_ray_direction", "world_ray_origin",
    };
    if (strcmp(name, "face_direction") == 0)
    {
        Write("(gl_FrontFacing ? 1.0f : -1.0f)");
        return true;
    }
    if (strcmp(name, "instance_id") == 0)
    {
        // GLSL 1.20 has no instance counter (it came with 1.40).
        if (target == SHADER_TARGET_GLSL21)
        {
            ReportError("'input.instance_id' is not supported.");
            return true;
        }
        Write("gl_InstanceID");
        return true;
    }
    if (strcmp(name, "is_front_facing") == 0)
    {
        Write("gl_FrontFacing");
        return true;
    }
    if (IsOneOf(name, kUnsupported, sizeof(kUnsupported) / sizeof(kUnsupported[0])))
    {
        ReportError("'input.%s' is not supported.", name);
        return true;
    }
    if (stage == SHADER_STAGE_VERTEX)
    {
        // Non-float vertex inputs are declared as float attributes, so every read converts back.
        // An integer input "bones" with four components is read as ivec4(_in_bones).
        if (type.kind == TypeKind::Float)
        {
            WriteFormat("_in_%s", name);
        }
        else
        {
            String typeName = GetTypeName(type);
            WriteFormat("%s(_in_%s)", typeName.CStr(), name);
        }
        return true;
    }
    if (stage == SHADER_STAGE_PIXEL)
    {
        if (!positionOutputName.IsEmpty() && strcmp(name, positionOutputName.CStr()) == 0)
        {
            // gl_FragCoord counts y from the bottom, while this expression counts from the top:
            // with a viewport height of 720, a fragment at y 0.5 yields 719.5. Setting the flag
            // afterwards makes WriteConstantDeclarations declare the uniform that is read here.
            WriteFormat("vec4(gl_FragCoord.x, _const_%s.y - gl_FragCoord.y, gl_FragCoord.zw)",
                        "viewport_dimensions");
            usesViewportDimensions = true;
        }
        else if (const ShaderVertexOutput* integer = FindIntegerVarying(name))
        {
            // Rounded, not truncated: an interpolated 3 may arrive as 2.9999.
            String typeName = GetTypeName(integer->type);
            // floor with the added 0.5 also rounds negative values to the nearest integer: -2.9999
            // becomes floor(-2.4999), which is -3.
            WriteFormat("%s(floor(_vary_%s + 0.5))", typeName.CStr(), name);
        }
        else
        {
            WriteFormat("_vary_%s", name);
        }
        return true;
    }
    return false;
}

// Chooses the target variable of an output access. A vertex output that travels as a float is
// redirected to its integer copy _vout_, which WriteFunctionDeclaration copies out at the end of
// main.
bool GLSL21Translator::WriteOutputMemberAccess(const char* name)
{
    if (stage == SHADER_STAGE_VERTEX)
    {
        if (!positionOutputName.IsEmpty() && strcmp(name, positionOutputName.CStr()) == 0)
        {
            Write("gl_Position");
        }
        else if (FindIntegerVarying(name) != nullptr)
        {
            WriteFormat("_vout_%s", name);
        }
        else
        {
            WriteFormat("_vary_%s", name);
        }
        return true;
    }
    if (stage == SHADER_STAGE_PIXEL)
    {
        // The member name is ignored, because this dialect writes its pixel result to the one
        // built-in color variable.
        Write("gl_FragColor");
        return true;
    }
    return false;
}

// Separates groups of declarations with a blank line, but adds none at the very top. Callers first
// check that they have something to declare, otherwise stray blank lines would pile up.
void GLSL21Translator::BeginDeclarationGroup()
{
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
}

// Appends the declarations for the current stage to header. The bodies must have been written
// already, because usesViewportDimensions is set by them. Each stage takes its own constant list,
// and the three ray stages share one.
void GLSL21Translator::WriteInterfaceDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription == nullptr)
    {
        return;
    }
    switch (stage)
    {
    case SHADER_STAGE_VERTEX:
        WriteVertexInputDeclarations(shaderDescription);
        WriteConstantDeclarations(shaderDescription->vertexConstants);
        WriteVertexOutputDeclarations(shaderDescription);
        break;
    case SHADER_STAGE_PIXEL:
        WritePixelInputDeclarations(shaderDescription);
        WriteConstantDeclarations(shaderDescription->pixelConstants);
        WriteTextureDeclarations(shaderDescription);
        WritePixelOutputDeclarations(shaderDescription);
        break;
    case SHADER_STAGE_RCHIT:
    case SHADER_STAGE_RGEN:
    case SHADER_STAGE_RMISS:
        WriteConstantDeclarations(shaderDescription->constants);
        WriteBufferDeclarations(shaderDescription);
        WriteImageDeclarations(shaderDescription);
        WriteRayStageTextureDeclarations(shaderDescription);
        break;
    default:
        break;
    }
}

void GLSL21Translator::WriteVertexInputDeclarations(const ShaderDescription* shaderDescription)
{
    for (const ShaderVertexInput& input : shaderDescription->vertexInputs)
    {
        // GLSL 1.20 and ESSL 1.00 attributes cannot be integers, so an input with four integer
        // components is declared as vec4. WriteInputMember converts it back on each read.
        String typeName = input.type.kind == TypeKind::Float
                              ? GetTypeName(input.type)
                              : GetTypeName(MakeVectorType(TypeKind::Float, ComponentCount(&input.type)));
        header.AppendFormat("attribute %s _in_%s;\n", typeName.CStr(), input.name.CStr());
    }
}

// Declares the values passed from the vertex to the pixel stage. Both stages run through the same
// vertexOutputs list, so names and types agree on both sides, which linking requires. The position
// is skipped, as it travels through gl_Position and gl_FragCoord.
void GLSL21Translator::WriteVaryings(const ShaderDescription* shaderDescription, const char* keyword)
{
    for (const ShaderVertexOutput& vertexOutput : shaderDescription->vertexOutputs)
    {
        if (vertexOutput.semantic == VERTEX_OUTPUT_POSITION)
        {
            continue;
        }
        String typeName = GetTypeName(vertexOutput.type);
        // Integers cannot be interpolated: GLSL wants them flat on both sides.
        const bool integer =
            vertexOutput.type.kind == TypeKind::Int || vertexOutput.type.kind == TypeKind::UInt;
        if (integer && CarriesIntegerVaryingsAsFloats())
        {
            // Varyings of GLSL 1.20 and ESSL 1.00 are floats only: the value travels as a float, the vertex
            // stage works on an integer copy (copied out at the end of main) and the pixel stage rounds.
            String floatName =
                GetTypeName(MakeVectorType(TypeKind::Float, ComponentCount(&vertexOutput.type)));
            header.AppendFormat("%s %s _vary_%s;\n", keyword, floatName.CStr(), vertexOutput.name.CStr());
            if (stage == SHADER_STAGE_VERTEX)
            {
                // The copy is a global variable and not a local of main, so helper functions that
                // write the output reach it too.
                header.AppendFormat("%s _vout_%s;\n", typeName.CStr(), vertexOutput.name.CStr());
            }
            continue;
        }
        // The old "varying" keyword takes no flat qualifier in these dialects, so flat is added
        // just for the "in" and "out" forms.
        header.AppendFormat("%s%s %s _vary_%s;\n", integer && strcmp(keyword, "varying") != 0 ? "flat " : "",
                            keyword, typeName.CStr(), vertexOutput.name.CStr());
    }
}

bool GLSL21Translator::CarriesIntegerVaryingsAsFloats() const
{
    return target == SHADER_TARGET_GLSL21 || target == SHADER_TARGET_ESSL20;
}

// Finds a varying that has to travel as a float. For targets with real integer varyings it returns
// null for every name, which switches off the _vout_ copies and the rounding in one place. The
// pointer refers into the shader description and is valid as long as that is.
const ShaderVertexOutput* GLSL21Translator::FindIntegerVarying(const char* name) const
{
    if (description == nullptr || !CarriesIntegerVaryingsAsFloats())
    {
        return nullptr;
    }
    for (const ShaderVertexOutput& vertexOutput : description->vertexOutputs)
    {
        if (vertexOutput.semantic != VERTEX_OUTPUT_POSITION &&
            (vertexOutput.type.kind == TypeKind::Int || vertexOutput.type.kind == TypeKind::UInt) &&
            strcmp(vertexOutput.name.CStr(), name) == 0)
        {
            return &vertexOutput;
        }
    }
    return nullptr;
}

// Adds the copy-out of integer varyings to the vertex main. A vertex output "id" of type int ends
// as "_vary_id = float(_vout_id);" after the body statements. Every other function, and a main
// without such outputs, goes through Translator unchanged.
void GLSL21Translator::WriteFunctionDeclaration(const Function* function)
{
    bool copiesOut = false;
    if (stage == SHADER_STAGE_VERTEX && function->isDefined && strcmp(function->name.CStr(), "main") == 0 &&
        description != nullptr)
    {
        for (const ShaderVertexOutput& vertexOutput : description->vertexOutputs)
        {
            copiesOut = copiesOut || FindIntegerVarying(vertexOutput.name.CStr()) != nullptr;
        }
    }
    if (!copiesOut)
    {
        Translator::WriteFunctionDeclaration(function);
        return;
    }
    // main cannot return early (the reader refuses it), so its end is the one place to copy out.
    Write("void main()\n");
    WriteIndentation();
    Write("{\n");
    ++depth;
    if (WriteBodyStatements(FunctionBody(function)))
    {
        Write("\n");
    }
    for (const ShaderVertexOutput& vertexOutput : description->vertexOutputs)
    {
        if (FindIntegerVarying(vertexOutput.name.CStr()) == nullptr)
        {
            continue;
        }
        String floatName = GetTypeName(MakeVectorType(TypeKind::Float, ComponentCount(&vertexOutput.type)));
        WriteIndentation();
        WriteFormat("_vary_%s = %s(_vout_%s);\n", vertexOutput.name.CStr(), floatName.CStr(),
                    vertexOutput.name.CStr());
    }
    --depth;
    WriteIndentation();
    Write("}");
}

// Lets the callers avoid opening a declaration group when the position is the sole vertex output.
static bool HasVaryings(const ShaderDescription* shaderDescription)
{
    for (const ShaderVertexOutput& vertexOutput : shaderDescription->vertexOutputs)
    {
        if (vertexOutput.semantic != VERTEX_OUTPUT_POSITION)
        {
            return true;
        }
    }
    return false;
}

void GLSL21Translator::WriteVertexOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (HasVaryings(shaderDescription))
    {
        BeginDeclarationGroup();
        WriteVaryings(shaderDescription, "varying");
    }
}

void GLSL21Translator::WritePixelInputDeclarations(const ShaderDescription* shaderDescription)
{
    WriteVaryings(shaderDescription, "varying");
}

// Writes one uniform per constant, with the size in brackets for arrays: a float constant
// "weights" of size 8 gives "uniform float _const_weights[8];". An arraySize of 0 marks a plain
// value.
void GLSL21Translator::WriteConstantDeclarations(const Array<ShaderConstant>& constants)
{
    // The viewport uniform is declared even without constants: the position input of the pixel stage
    // reads it.
    if (constants.count == 0 && !usesViewportDimensions)
    {
        return;
    }
    BeginDeclarationGroup();
    for (const ShaderConstant& constant : constants)
    {
        String typeName = GetTypeName(constant.type);
        if (constant.type.arraySize != 0)
        {
            header.AppendFormat("uniform %s _const_%s[%i];\n", typeName.CStr(), constant.name.CStr(),
                                constant.type.arraySize);
        }
        else
        {
            header.AppendFormat("uniform %s _const_%s;\n", typeName.CStr(), constant.name.CStr());
        }
    }
    if (usesViewportDimensions)
    {
        header.Append("uniform vec4 _const_viewport_dimensions;\n");
    }
}

void GLSL21Translator::WriteTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (const ShaderPixelTexture& texture : shaderDescription->pixelTextures)
    {
        header.AppendFormat("uniform sampler%s _tex_%s;\n", DimensionWord(texture.type.textureDimension),
                            texture.name.CStr());
    }
}

// Nothing to declare here, because gl_FragColor is built in. Dialects with named pixel outputs
// override this.
void GLSL21Translator::WritePixelOutputDeclarations(const ShaderDescription*) {}

// ---------------------------------------------------------------------------------------------------------
// ESSL20

void ESSL20Translator::WriteHeader()
{
    if (stage != SHADER_STAGE_PIXEL)
    {
        return;
    }
    String lines("#if defined(GL_FRAGMENT_PRECISION_HIGH)\n\nprecision highp float;\n\n#else\n\n"
                 "precision mediump float;\n\n#endif\n\n");
    lines.Append(header.CStr(), header.Length());
    header = lines;
}

// ESSL 1.00 has no array constructors, so the initial values become separate assignments. A
// two-item array w continues as "; w[0] = a; w[1] = b", each on its own line. The first semicolon
// closes the declaration, and the last assignment is left open for the caller to close.
void ESSL20Translator::WriteInitializerList(const Expression* assignment)
{
    // Assignments are statements and may stand only inside a function, so an initialized global
    // array has no equivalent.
    if (!insideFunctionBody)
    {
        ReportError("array declarations in global scope are not supported.");
        return;
    }
    const char* name = VariableName(assignment->left);
    const Compound* items = AsCompound(assignment->right, NODE_LIST);
    int count = items != nullptr ? items->children.count : 0;
    for (int i = 0; i < count; ++i)
    {
        Write(";\n");
        WriteIndentation();
        WriteFormat("%s[%i] = ", name != nullptr ? name : "", i);
        WriteNode(items->children[i]);
    }
}

// Refuses the functions that ESSL 1.00 lacks before GLSL21Translator can accept them. That also
// keeps the desktop extension out of the list, which this class's WriteHeader does not write.
void ESSL20Translator::WriteFunctionCall(const Function* call)
{
    switch (call->code)
    {
    case FN_SAMPLE_TEXTURE_GRAD:
    case FN_SAMPLE_TEXTURE_LOD:
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
    case FN_TRANSPOSE:
        ReportError("function '%s' is not supported.", call->name.CStr());
        return;
    default:
        GLSL21Translator::WriteFunctionCall(call);
        return;
    }
}

void ESSL20Translator::WriteLiteral(const Literal* literal)
{
    // ESSL 1.00 has no float suffix; every float literal carries one.
    if (literal->type.kind == TypeKind::Float && literal->text.Length() > 0)
    {
        // Dropping the last character turns "0.5f" into "0.5". The length test above keeps an
        // empty text from producing a length of -1.
        output.Append(literal->text.CStr(), literal->text.Length() - 1);
        return;
    }
    Translator::WriteLiteral(literal);
}

// Handles the two names whose base version does not fit ESSL 1.00. The face direction is written
// as plain text and bypasses WriteLiteral, so it has to be spelled without suffixes here.
bool ESSL20Translator::WriteInputMember(const char* name, const Type& type)
{
    if (strcmp(name, "face_direction") == 0)
    {
        Write("(gl_FrontFacing ? 1.0 : -1.0)");
        return true;
    }
    if (strcmp(name, "instance_id") == 0)
    {
        ReportError("'input.instance_id' is not supported.");
        return true;
    }
    return GLSL21Translator::WriteInputMember(name, type);
}

// ---------------------------------------------------------------------------------------------------------
// GLSL31

GLSL31Translator::GLSL31Translator(MessageReport* report) : GLSL21Translator(report)
{
    bitwiseOperationsSupported = true;
    GetRenameEntry("sampleTextureGrad") = "textureGrad";
    GetRenameEntry("sampleTextureLod") = "textureLod";
    GetRenameEntry("sampleTextureLodOffset") = "textureLodOffset";
}

// Goes straight to Translator, past the GLSL 1.20 naming. Here texture functions are overloaded on
// the sampler type, so adding a dimension would give names that do not exist, such as "texture2D"
// followed by further suffixes.
String GLSL31Translator::TranslateIntrinsic(const Function* call)
{
    return Translator::TranslateIntrinsic(call);
}

// The Grad, Lod and LodOffset functions are part of the language here, so they skip the base
// version, which would request GL_EXT_gpu_shader4. The remaining calls keep the base handling,
// including its unsupported list and the saturate rewrite.
void GLSL31Translator::WriteFunctionCall(const Function* call)
{
    switch (call->code)
    {
    case FN_SAMPLE_TEXTURE_GRAD:
    case FN_SAMPLE_TEXTURE_LOD:
    case FN_SAMPLE_TEXTURE_LOD_OFFSET:
        Translator::WriteFunctionCall(call);
        return;
    default:
        GLSL21Translator::WriteFunctionCall(call);
        return;
    }
}

// Skips the base version because integer % exists in this dialect and needs no detour through mod.
// Interface accesses must therefore be handled here again.
void GLSL31Translator::WriteExpression(const Expression* expression)
{
    if (expression->code == OP_MEMBER && WriteInterfaceMemberAccess(expression))
    {
        return;
    }
    Translator::WriteExpression(expression);
}

bool GLSL31Translator::WriteInputMember(const char* name, const Type& type)
{
    // Must be tested before the base method runs, as that one lists vertex_id among the
    // unsupported inputs.
    if (strcmp(name, "vertex_id") == 0)
    {
        Write("gl_VertexID");
        return true;
    }
    return GLSL21Translator::WriteInputMember(name, type);
}

// Pixel outputs are named variables here, so the member name matters, and it must match a
// declaration from WritePixelOutputDeclarations. Vertex outputs follow the base rules.
bool GLSL31Translator::WriteOutputMemberAccess(const char* name)
{
    if (stage == SHADER_STAGE_PIXEL)
    {
        WriteFormat("_out_%s", name);
        return true;
    }
    return GLSL21Translator::WriteOutputMemberAccess(name);
}

void GLSL31Translator::WriteVertexInputDeclarations(const ShaderDescription* shaderDescription)
{
    for (const ShaderVertexInput& input : shaderDescription->vertexInputs)
    {
        String typeName = input.type.kind == TypeKind::Float
                              ? GetTypeName(input.type)
                              : GetTypeName(MakeVectorType(TypeKind::Float, ComponentCount(&input.type)));
        header.AppendFormat("in %s _in_%s;\n", typeName.CStr(), input.name.CStr());
    }
}

void GLSL31Translator::WriteVertexOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (HasVaryings(shaderDescription))
    {
        BeginDeclarationGroup();
        WriteVaryings(shaderDescription, "out");
    }
}

void GLSL31Translator::WritePixelInputDeclarations(const ShaderDescription* shaderDescription)
{
    WriteVaryings(shaderDescription, "in");
}

void GLSL31Translator::WritePixelOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelOutputs.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (const String& name : shaderDescription->pixelOutputs)
    {
        header.AppendFormat("out vec4 _out_%s;\n", name.CStr());
    }
}

// ---------------------------------------------------------------------------------------------------------
// ESSL30

void ESSL30Translator::WriteHeader()
{
    if (stage != SHADER_STAGE_PIXEL)
    {
        return;
    }
    String lines("precision highp float;\nprecision lowp sampler3D;\n\n");
    lines.Append(header.CStr(), header.Length());
    header = lines;
}

// ESSL 3.00 requires explicit locations once there is more than one output. The location is the
// index in pixelOutputs, so the order of that list decides which color attachment an output
// reaches: the first goes to 0, the second to 1.
void ESSL30Translator::WritePixelOutputDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelOutputs.count == 0)
    {
        return;
    }
    BeginDeclarationGroup();
    for (int i = 0; i < shaderDescription->pixelOutputs.count; ++i)
    {
        header.AppendFormat("layout(location = %i) out vec4 _out_%s;\n", i,
                            shaderDescription->pixelOutputs[i].CStr());
    }
}

} // namespace ShaderTool
