/*
 * Writes a parsed shader as HLSL 12 on top of the HLSL 11 translator, adding register spaces, an
 * Xbox root signature and the ray stages. BeginShader indexes the ray payloads by slot and works
 * out which payloads a function needs, directly or through its calls. The function writers read
 * that table, so that payload parameters, arguments and locals agree. Writing the bodies also sets
 * flags such as usesLoadIndices, so WriteHeader has to run after them to add the right helpers.
 * The slots point into the shader description, which must outlive the translation.
 */
#include "shadertool/HLSL12Translator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shadertool/TranslationContext.h"

namespace ShaderTool
{

namespace
{

// Load2 needs an offset that is a multiple of four, but three 16-bit indices take six bytes, so
// every second triangle starts in the middle of a word. Offset 6 is aligned down to 4: the first
// index is the high half of the first word and the other two fill the second word. Offset 12 is
// aligned already, and the last half word read goes unused.
const char kLoadIndicesHelper[] = "uint3 _loadIndices(ByteAddressBuffer buffer, uint offset)\n{\n"
                                  "\tconst uint aligned_offset = offset & ~3;\n"
                                  "\tconst uint2 packed_indices = buffer.Load2(aligned_offset);\n"
                                  "\tuint3 indices;\n\n\tif (offset == aligned_offset)\n\t{\n"
                                  "\t\tindices.x = packed_indices.x & 0xFFFF;\n"
                                  "\t\tindices.y = packed_indices.x >> 16;\n"
                                  "\t\tindices.z = packed_indices.y & 0xFFFF;\n\t}\n\telse\n\t{\n"
                                  "\t\tindices.x = packed_indices.x >> 16;\n"
                                  "\t\tindices.y = packed_indices.y & 0xFFFF;\n"
                                  "\t\tindices.z = packed_indices.y >> 16;\n\t}\n\n\treturn indices;\t\n}\n";

// The highest byte becomes x and the lowest w. The value 0xFF000080 splits into 255, 0, 0 and 128,
// which gives about (1, 0, 0, 0.502).
const char kUnpackHelper[] = "float4 _unpackUnorm4ToFloat4(uint value)\n{\n\treturn float4\n\t(\n"
                             "\t\tvalue >> 24,\n\t\t(value & 0xFF0000) >> 16,\n\t\t(value & 0xFF00) >> 8,\n"
                             "\t\tvalue & 0xFF\n\t) / 255.0f;\n}\n";

// The text ends inside an open string literal, so it is no complete macro by itself.
// BuildRootSignature closes the literal and opens a new one with each entry, and closes the last
// one at its end.
const char kRootSignatureHead[] = "#define ROOT_SIGNATURE \\\n\t\"RootFlags(\" \\\n"
                                  "\t\t\"ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT |\" \\\n"
                                  "\t\t\"DENY_DOMAIN_SHADER_ROOT_ACCESS |\" \\\n"
                                  "\t\t\"DENY_GEOMETRY_SHADER_ROOT_ACCESS |\" \\\n"
                                  "\t\t\"DENY_HULL_SHADER_ROOT_ACCESS)";

// What a ray stage's function body uses of the ray interface: whether it traces, the literal payload slots of
// its traces, the payloads it names as ray_payloads.<name>, and the user functions it calls.
struct RayUses
{
    // Set only by a trace in the body itself; a trace in a called function leaves it false.
    bool traces = false;
    std::vector<long> slots;
    std::vector<std::string> payloads;
    std::vector<std::string> calls;
};

// The number of a trace's payload slot argument, a decimal literal; -1 for anything else.
long TraceSlotNumber(const Function* call)
{
    const Node* slot = CallArgument(call, 8);
    if (slot == nullptr || slot->nodeClass != NodeClass::Literal)
    {
        return -1;
    }
    const char* text = static_cast<const Literal*>(slot)->text.CStr();
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise turn a good number into -1.
    errno = 0;
    long number = strtol(text, &end, 10);
    return end != text && errno == 0 ? number : -1;
}

// Only adds to uses, so a name or slot can occur in it more than once. The depth limit bounds the
// stack that a very deep tree can take; nodes below it are not looked at.
void CollectRayUses(const Node* node, RayUses* uses, int depth = 0)
{
    if (node == nullptr || depth > 4096)
    {
        return;
    }
    switch (node->nodeClass)
    {
    case NodeClass::Loop:
    {
        const Loop* loop = static_cast<const Loop*>(node);
        for (const Node* part : {loop->init, loop->condition, loop->step, loop->body})
        {
            CollectRayUses(part, uses, depth + 1);
        }
        return;
    }
    case NodeClass::If:
    {
        const If* branch = static_cast<const If*>(node);
        for (const Node* part : {branch->condition, branch->thenBranch, branch->elseBranch})
        {
            CollectRayUses(part, uses, depth + 1);
        }
        return;
    }
    case NodeClass::Jump:
        CollectRayUses(static_cast<const Jump*>(node)->value, uses, depth + 1);
        return;
    case NodeClass::Literal:
    case NodeClass::Variable:
        return;
    default:
        break;
    }
    // Every node class without a case above is read as an Expression, so a new class that is not
    // one needs its own case.
    const Expression* expression = static_cast<const Expression*>(node);
    if (expression->code == OP_MEMBER)
    {
        const char* object = VariableName(expression->left);
        const char* member = VariableName(expression->right);
        if (object != nullptr && member != nullptr && strcmp(object, "ray_payloads") == 0)
        {
            uses->payloads.push_back(member);
        }
    }
    if (node->nodeClass == NodeClass::FunctionCall)
    {
        const Function* call = static_cast<const Function*>(node);
        if (call->isIntrinsic && call->code == FN_TRACE)
        {
            uses->traces = true;
            uses->slots.push_back(TraceSlotNumber(call));
        }
        else if (!call->isIntrinsic)
        {
            // Only the name is kept. It is resolved after all functions have been collected, so a
            // call may come before the definition it refers to.
            uses->calls.push_back(call->name.CStr());
        }
    }
    CollectRayUses(expression->left, uses, depth + 1);
    CollectRayUses(expression->right, uses, depth + 1);
    if (node->nodeClass == NodeClass::Compound || node->nodeClass == NodeClass::FunctionCall ||
        node->nodeClass == NodeClass::FunctionDeclaration)
    {
        for (const Node* child : static_cast<const Compound*>(node)->children)
        {
            CollectRayUses(child, uses, depth + 1);
        }
    }
}

String SpaceRegister(char registerClass, int number, int space)
{
    return String::Format("register(%c%i, space%i)", registerClass, number, space);
}

} // namespace

HLSL12Translator::HLSL12Translator(MessageReport* report) : HLSL11Translator(report)
{
    // Makes the inherited WriteConstantDeclarations write a register, b1 in the pixel stage and b0
    // elsewhere. BuildRootSignature names the same numbers.
    explicitConstantBufferRegister = true;
    GetRenameEntry("floatBitsToUint") = "asuint";
    // This name and the next must match the functions defined in kLoadIndicesHelper and
    // kUnpackHelper.
    GetRenameEntry("loadIndices") = "_loadIndices";
    GetRenameEntry("unpackUnorm4ToFloat4") = "_unpackUnorm4ToFloat4";
}

void HLSL12Translator::Reset()
{
    HLSL11Translator::Reset();
    // The entries point into the previous description, which may be gone by now.
    payloadSlots.clear();
    usesLoadIndices = false;
    usesUnpack = false;
    rayDescriptionDeclared = false;
    payloadStructuresWritten = false;
    functionRayNeeds.clear();
}

bool HLSL12Translator::UsesXboxLevel() const
{
    return (compileLevels & (COMPILE_LEVEL_HLSL12_XBOX_ONE | COMPILE_LEVEL_HLSL12_XBOX_SX)) != 0;
}

void HLSL12Translator::BeginShader(const ShaderDescription* shaderDescription)
{
    HLSL11Translator::BeginShader(shaderDescription);
    if (!IsRayStage(stage) || shaderDescription == nullptr)
    {
        return;
    }
    const Array<ShaderRayPayload>& payloads = shaderDescription->rayPayloads;
    // The table is indexed by slot and not by place in the list, because a trace names its payload
    // by number: a payload with slot 1 that is listed first still goes to index 1. An index that
    // no payload claims has none, so users of the table test for null.
    payloadSlots.assign((size_t)payloads.count, PayloadSlot());
    for (const ShaderRayPayload& payload : payloads)
    {
        // The reader guarantees unique, non-negative slots; one beyond the count has no place here.
        if (payload.slot >= 0 && payload.slot < payloads.count)
        {
            payloadSlots[(size_t)payload.slot].payload = &payload;
        }
    }
    // Has to come last: it sizes its flags by payloadSlots and compares names with the payloads
    // just entered.
    CollectFunctionRayNeeds();
}

// Works in two passes. The first records what each defined function uses in its own body, the
// second spreads the payload slots from callees to callers.
void HLSL12Translator::CollectFunctionRayNeeds()
{
    functionRayNeeds.clear();
    std::vector<const Node*> pending;
    if (sourceRoot != nullptr)
    {
        pending.push_back(sourceRoot);
    }
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        if (node == nullptr)
        {
            continue;
        }
        if (node->nodeClass == NodeClass::Compound)
        {
            for (const Node* child : static_cast<const Compound*>(node)->children)
            {
                pending.push_back(child);
            }
            continue;
        }
        const Function* function = static_cast<const Function*>(node);
        if (node->nodeClass != NodeClass::FunctionDeclaration || !function->isDefined)
        {
            continue;
        }
        RayUses uses;
        CollectRayUses(FunctionBody(function), &uses);
        // Functions of the same name, such as overloads, share one entry and so the union of their
        // needs. Calls are matched by name alone, and the shared entry keeps the added parameters
        // of every overload in step with the added arguments of every call.
        FunctionRayNeeds* needs = const_cast<FunctionRayNeeds*>(FindRayNeeds(function->name.CStr()));
        if (needs == nullptr)
        {
            functionRayNeeds.emplace_back();
            // The pointer holds only until the next emplace_back, which may move the elements; it
            // is looked up again for each function.
            needs = &functionRayNeeds.back();
            needs->name = function->name.CStr();
            needs->slots.assign(payloadSlots.size(), false);
        }
        needs->traces = needs->traces || uses.traces;
        for (long number : uses.slots)
        {
            // Drops the -1 of an argument that is no literal and any number beyond the table.
            // WriteTrace reports these when it reaches the call.
            if (number >= 0 && (size_t)number < payloadSlots.size())
            {
                needs->slots[(size_t)number] = true;
            }
        }
        for (size_t i = 0; i < payloadSlots.size(); ++i)
        {
            for (const std::string& name : uses.payloads)
            {
                if (payloadSlots[i].payload != nullptr && name == payloadSlots[i].payload->name.CStr())
                {
                    needs->slots[i] = true;
                }
            }
        }
        needs->calls.insert(needs->calls.end(), uses.calls.begin(), uses.calls.end());
    }
    // A function needs the payloads of every function it calls, however deep.
    for (bool changed = true; changed;)
    {
        // Rounds repeat until one changes nothing. Flags only go from false to true, so this ends
        // even when functions call each other in a circle. If main calls shade and shade calls
        // cast, which traces with slot 2, then shade and main get slot 2 as well. The traces flag
        // is not spread, because each tracing function declares a RayDesc of its own.
        changed = false;
        for (FunctionRayNeeds& needs : functionRayNeeds)
        {
            for (const std::string& callee : needs.calls)
            {
                // Null for a function with no definition in the tree; such a call adds nothing.
                const FunctionRayNeeds* called = FindRayNeeds(callee.c_str());
                for (size_t i = 0; called != nullptr && i < needs.slots.size(); ++i)
                {
                    if (called->slots[i] && !needs.slots[i])
                    {
                        needs.slots[i] = true;
                        changed = true;
                    }
                }
            }
        }
    }
}

const HLSL12Translator::FunctionRayNeeds* HLSL12Translator::FindRayNeeds(const char* functionName) const
{
    for (const FunctionRayNeeds& needs : functionRayNeeds)
    {
        if (needs.name == functionName)
        {
            return &needs;
        }
    }
    return nullptr;
}

void HLSL12Translator::WriteHeader()
{
    if (usesLoadIndices)
    {
        header.AppendFormat("\n%s", kLoadIndicesHelper);
    }
    if (usesUnpack)
    {
        header.AppendFormat("\n%s", kUnpackHelper);
    }
}

void HLSL12Translator::BuildRootSignature(const ShaderDescription* shaderDescription)
{
    static const char kConstantFlags[] = "flags = DATA_STATIC_WHILE_SET_AT_EXECUTE";
    static const char kVisibility[] = "visibility = SHADER_VISIBILITY_";
    rootSignature = kRootSignatureHead;
    // The comma and the quote finish the literal left open by the text before; the backslash
    // carries the macro on to the next line, where the entry opens its own literal.
    auto entry = [this](const String& text) { rootSignature.AppendFormat(",\" \\\n\t\"%s", text.CStr()); };
    // A buffer without constants is not declared and gets no entry. This moves the root parameters
    // after it: the two descriptor tables are parameters 2 and 3 with both constant buffers, but 0
    // and 1 with neither.
    if (shaderDescription->vertexConstants.count > 0)
    {
        entry(String::Format("CBV(b0, %s, %sVERTEX)", kConstantFlags, kVisibility));
    }
    if (shaderDescription->pixelConstants.count > 0)
    {
        // The pixel stage always declares its constant buffer at b1, with or without vertex constants.
        entry(String::Format("CBV(b%i, %s, %sPIXEL)", 1, kConstantFlags, kVisibility));
    }
    entry(String::Format("DescriptorTable(Sampler(s0, %s, numDescriptors = %i), %sPIXEL)",
                         "flags = DESCRIPTORS_VOLATILE", 8, kVisibility));
    entry(String::Format("DescriptorTable(SRV(t0, %s, numDescriptors = %i), %sPIXEL)",
                         "flags = DESCRIPTORS_VOLATILE | DATA_STATIC_WHILE_SET_AT_EXECUTE", 8, kVisibility));
    // Closes the literal of the last entry. With no backslash before it, the line break ends the
    // macro.
    rootSignature.Append("\"\n");
}

void HLSL12Translator::WriteInterfaceDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription == nullptr)
    {
        return;
    }
    if (UsesXboxLevel())
    {
        BuildRootSignature(shaderDescription);
        // The macro goes in front of all that header holds so far, and the declarations are
        // appended after it.
        String joined(rootSignature);
        joined.Append(header.CStr(), header.Length());
        header = joined;
    }
    HLSL11Translator::WriteInterfaceDeclarations(shaderDescription);
    if (IsRayStage(stage))
    {
        if (!header.IsEmpty())
        {
            header.Append("\n");
        }
        // This takes t0 in space 0. The buffers and ray textures begin at space 1 and so stay
        // clear of it.
        header.AppendFormat("RaytracingAccelerationStructure _acceleration_structure : %s;\n",
                            SpaceRegister('t', 0, 0).CStr());
    }
}

void HLSL12Translator::WriteBufferDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->buffers.count == 0)
    {
        return;
    }
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
    for (const ShaderBufferVariable& buffer : shaderDescription->buffers)
    {
        String typeName = buffer.type.isIndexBuffer
                              ? String("ByteAddressBuffer")
                              : String::Format("Buffer<%s>", GetTypeName(buffer.type).CStr());
        // An array is declared without a size and claims all registers from t0 up in its space, so
        // each buffer gets a space of its own: slot 0 goes to space1, slot 3 to space4. Ray
        // textures use the same formula, so a buffer and a texture with equal slots would get the
        // same register.
        header.AppendFormat("%s _buf_%s%s : %s;\n", typeName.CStr(), buffer.name.CStr(),
                            buffer.type.arraySize != 0 ? "[]" : "",
                            SpaceRegister('t', 0, buffer.slot + 1).CStr());
    }
}

bool HLSL12Translator::WriteBufferName(const char* name)
{
    WriteFormat("_buf_%s", name);
    return true;
}

void HLSL12Translator::WriteImageDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->images.count == 0)
    {
        return;
    }
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
    for (int i = 0; i < shaderDescription->images.count; ++i)
    {
        const ShaderImageVariable& image = shaderDescription->images[i];
        // Images share space 0 and are numbered by their place in the list, so a change of order
        // moves their registers.
        header.AppendFormat("RWTexture%s<float4> _img_%s : %s;\n", image.type.imageDimension == 0 ? "2D" : "",
                            image.name.CStr(), SpaceRegister('u', i, 0).CStr());
    }
}

bool HLSL12Translator::WriteImageName(const char* name)
{
    WriteFormat("_img_%s", name);
    return true;
}

void HLSL12Translator::WriteRayStageTextureDeclarations(const ShaderDescription* shaderDescription)
{
    if (shaderDescription->pixelTextures.count == 0)
    {
        return;
    }
    if (!header.IsEmpty())
    {
        header.Append("\n");
    }
    for (const ShaderPixelTexture& texture : shaderDescription->pixelTextures)
    {
        const char* brackets = texture.type.arraySize != 0 ? "[]" : "";
        // Samplers are numbered apart from textures, so space 0 is free for them and the slot is
        // used as it is. Slot 2 gives s0 in space2 for the sampler and t0 in space3 for the
        // texture.
        header.AppendFormat("SamplerState _smp_%s%s : %s;\n", texture.name.CStr(), brackets,
                            SpaceRegister('s', 0, texture.slot).CStr());
        header.AppendFormat("Texture%s _tex_%s%s : %s;\n", ObjectDimensionWord(texture.type.textureDimension),
                            texture.name.CStr(), brackets, SpaceRegister('t', 0, texture.slot + 1).CStr());
    }
}

// In a ray stage these inputs are mostly system functions rather than members of a structure, so
// the whole access is replaced: input.world_ray_origin becomes WorldRayOrigin(). Names not handled
// here go on to the HLSL 11 version.
bool HLSL12Translator::WriteInputMember(const char* name)
{
    static const struct
    {
        const char* member;
        const char* text;
    } kRayInputs[] = {
        {"dispatch_id", "DispatchRaysIndex()"},
        {"dispatch_size", "DispatchRaysDimensions()"},
        {"hit_attribute", "_hit_attributes.barycentrics"},
        {"instance_custom_id", "InstanceID()"},
        {"primitive_id", "PrimitiveIndex()"},
        {"ray_length", "RayTCurrent()"},
        {"world_ray_direction", "WorldRayDirection()"},
        {"world_ray_origin", "WorldRayOrigin()"},
    };
    // InstanceIndex() exists in hit stages only; elsewhere the instance comes from SV_InstanceID.
    if (strcmp(name, "instance_id") == 0 && IsRayStage(stage))
    {
        Write("InstanceIndex()");
        return true;
    }
    for (const auto& input : kRayInputs)
    {
        if (strcmp(name, input.member) == 0)
        {
            Write(input.text);
            return true;
        }
    }
    return HLSL11Translator::WriteInputMember(name);
}

// Writes type and name with nothing after them, so the text serves both as a parameter and as a
// local. The mark it leaves keeps a payload from being declared twice in one function.
void HLSL12Translator::DeclarePayload(PayloadSlot& slot)
{
    if (slot.declared || slot.payload == nullptr)
    {
        return;
    }
    const ShaderRayPayload& payload = *slot.payload;
    // A ray payload must be a user-defined structure in HLSL, so any other type is wrapped: a
    // float4 named color is declared as _Pay_color _pay_color.
    String typeName = payload.type.kind == TypeKind::Struct ? GetTypeName(payload.type)
                                                            : String::Format("_Pay_%s", payload.name.CStr());
    WriteFormat("%s _pay_%s", typeName.CStr(), payload.name.CStr());
    slot.declared = true;
}

// Gives the slot back only if it has a payload that the current function has declared. Otherwise
// it reports the error under the name in what and returns null, and the caller writes no payload.
HLSL12Translator::PayloadSlot* HLSL12Translator::DeclaredSlot(PayloadSlot* slot, const char* what)
{
    if (slot == nullptr || slot->payload == nullptr)
    {
        ReportError("%s: payload slot is not a ray payload of the Shader XML.", what);
        return nullptr;
    }
    if (!slot->declared)
    {
        ReportError("%s: ray payload '%s' is used outside a function.", what, slot->payload->name.CStr());
        return nullptr;
    }
    return slot;
}

bool HLSL12Translator::WriteInterfaceMemberAccess(const Expression* access)
{
    const char* object = VariableName(access->left);
    if (object == nullptr || strcmp(object, "ray_payloads") != 0)
    {
        return HLSL11Translator::WriteInterfaceMemberAccess(access);
    }
    const char* member = VariableName(access->right);
    if (member == nullptr)
    {
        member = "";
    }
    for (PayloadSlot& slot : payloadSlots)
    {
        if (slot.payload == nullptr || strcmp(slot.payload->name.CStr(), member) != 0)
        {
            continue;
        }
        if (DeclaredSlot(&slot, "ray_payloads") == nullptr)
        {
            // The error is already reported; true keeps WriteExpression from writing the access
            // again as a plain member.
            return true;
        }
        WriteFormat("_pay_%s", slot.payload->name.CStr());
        // The field of the wrapper bears the name of the payload, so ray_payloads.color becomes
        // _pay_color.color for a float4 and just _pay_color for a structure.
        if (slot.payload->type.kind != TypeKind::Struct)
        {
            WriteFormat(".%s", member);
        }
        return true;
    }
    WriteFormat("_pay_%s", member);
    return true;
}

void HLSL12Translator::WriteFunctionDeclaration(const Function* function)
{
    // Each function declares its own: main its payloads, every other function takes them as parameters.
    rayDescriptionDeclared = false;
    // Without this, a payload declared by the previous function would count as declared here too
    // and its declaration would be left out.
    for (PayloadSlot& slot : payloadSlots)
    {
        slot.declared = false;
    }
    // The wrappers come before the first function, which may be a prototype naming them as parameters.
    if (!payloadStructuresWritten)
    {
        for (const PayloadSlot& slot : payloadSlots)
        {
            if (slot.payload != nullptr && IsRayStage(stage) && slot.payload->type.kind != TypeKind::Struct)
            {
                String typeName = GetTypeName(slot.payload->type);
                WriteFormat("struct _Pay_%s\n{\n\t%s %s;\n};\n\n", slot.payload->name.CStr(), typeName.CStr(),
                            slot.payload->name.CStr());
            }
        }
        payloadStructuresWritten = true;
    }
    HLSL11Translator::WriteFunctionDeclaration(function);
}

// Parameters follow the order of the slots, and WriteAddedArguments uses the same order, so the
// two pair up by position; change both loops together. The flag first tells whether a comma is
// needed.
void HLSL12Translator::WriteAddedParameters(const Function* function, bool first)
{
    const FunctionRayNeeds* needs = FindRayNeeds(function->name.CStr());
    for (size_t i = 0; needs != nullptr && i < payloadSlots.size(); ++i)
    {
        if (needs->slots[i] && payloadSlots[i].payload != nullptr)
        {
            // With inout, what a trace in the callee stores in the payload reaches the caller.
            Write(first ? "inout " : ", inout ");
            DeclarePayload(payloadSlots[i]);
            first = false;
        }
    }
}

void HLSL12Translator::WriteAddedArguments(const Function* call, bool first)
{
    const FunctionRayNeeds* needs = FindRayNeeds(call->name.CStr());
    for (size_t i = 0; needs != nullptr && i < payloadSlots.size(); ++i)
    {
        // The caller normally has the payload declared, because CollectFunctionRayNeeds added the
        // needs of the callee to its own.
        if (needs->slots[i] && DeclaredSlot(&payloadSlots[i], call->name.CStr()) != nullptr)
        {
            WriteFormat("%s_pay_%s", first ? "" : ", ", payloadSlots[i].payload->name.CStr());
            first = false;
        }
    }
}

void HLSL12Translator::WriteBodyPrologue(const Function* function)
{
    // The ray description and the payloads go at the top of the body, where every trace and every read of a
    // payload sees them (declared where first used, a trace in a nested block hid them from one after it).
    const FunctionRayNeeds* needs = FindRayNeeds(function->name.CStr());
    if (needs == nullptr)
    {
        return;
    }
    if (needs->traces)
    {
        WriteIndentation();
        Write("RayDesc _ray_description;\n");
        rayDescriptionDeclared = true;
    }
    // What main does not have as its parameter (every other function has all of them as parameters).
    for (size_t i = 0; i < payloadSlots.size(); ++i)
    {
        if (needs->slots[i] && payloadSlots[i].payload != nullptr && !payloadSlots[i].declared)
        {
            WriteIndentation();
            DeclarePayload(payloadSlots[i]);
            Write(";\n");
        }
    }
}

void HLSL12Translator::WriteEntryPoint(const Function* function)
{
    if (UsesXboxLevel())
    {
        // The macro is built under the same UsesXboxLevel test. The condition applies the
        // attribute only where the compiler defines one of the Xbox macros.
        Write("#if defined(__XBOX_ONE) || "
              "defined(__XBOX_SCARLETT)\n\n[RootSignature(ROOT_SIGNATURE)]\n\n#endif\n\n");
    }
    if (!IsRayStage(stage))
    {
        HLSL11Translator::WriteEntryPoint(function);
        return;
    }
    const char* kind = stage == SHADER_STAGE_RCHIT  ? "closesthit"
                       : stage == SHADER_STAGE_RGEN ? "raygeneration"
                                                    : "miss";
    WriteFormat("[shader(\"%s\")]\n", kind);
    Write("void main(");
    if (stage != SHADER_STAGE_RGEN)
    {
        for (PayloadSlot& slot : payloadSlots)
        {
            // A closest hit or miss shader receives a single payload, so the first input payload
            // is taken and the loop ends. In ray generation the payloads become locals in the
            // prologue instead.
            if (slot.payload != nullptr && slot.payload->isInput != 0)
            {
                Write("inout ");
                DeclarePayload(slot);
                break;
            }
        }
    }
    if (stage == SHADER_STAGE_RCHIT)
    {
        Write(", BuiltInTriangleIntersectionAttributes _hit_attributes");
    }
    Write(")\n");
    WriteIndentation();
    Write("{\n");
    ++depth;
    // Must come after the parameter list, which marks the payload passed in, and before the
    // statements that use the declarations.
    WriteBodyPrologue(function);
    WriteBodyStatements(FunctionBody(function));
    --depth;
    WriteIndentation();
    Write("}");
}

// One trace becomes five statements: four assignments to the ray description, then the TraceRay
// call. Arguments 4 to 7 fill the description, 0 to 3 are passed on, and 8 selects the payload.
void HLSL12Translator::WriteTrace(const Function* call)
{
    if (!rayDescriptionDeclared)
    {
        ReportError("trace: used outside a function.");
        return;
    }
    static const char* const kFields[] = {"Origin", "TMin", "Direction", "TMax"};
    for (int i = 0; i < 4; ++i)
    {
        WriteFormat("_ray_description.%s = ", kFields[i]);
        WriteNode(CallArgument(call, 4 + i));
        Write(";\n");
        WriteIndentation();
    }
    // The payload argument is a literal slot number.
    const long slotNumber = TraceSlotNumber(call);
    // A number outside the table is passed as null, so it is reported in the same way as a slot
    // without a payload.
    PayloadSlot* slot = DeclaredSlot(slotNumber >= 0 && (size_t)slotNumber < payloadSlots.size()
                                         ? &payloadSlots[(size_t)slotNumber]
                                         : nullptr,
                                     "trace");
    if (slot == nullptr)
    {
        return;
    }
    Write("TraceRay(_acceleration_structure");
    for (int i = 0; i < 3; ++i)
    {
        Write(", ");
        WriteNode(CallArgument(call, i));
    }
    // The 0 is TraceRay's multiplier for the geometry index. The miss shader index comes after it,
    // so argument 3 is written apart from the loop.
    Write(", 0, ");
    WriteNode(CallArgument(call, 3));
    WriteFormat(", _ray_description, _pay_%s)", slot->payload->name.CStr());
}

void HLSL12Translator::WriteFunctionCall(const Function* call)
{
    if (!call->isIntrinsic)
    {
        HLSL11Translator::WriteFunctionCall(call);
        return;
    }
    switch (call->code)
    {
    case FN_LOAD_INDICES:
        // The argument is the triangle's number: its three 16-bit indices start 6 bytes per triangle in.
        usesLoadIndices = true;
        // Triangle 3 gives offset 18, which the helper aligns down to 16. The parentheses keep an
        // argument such as i + 1 whole in the multiplication.
        Write("_loadIndices(");
        WriteNode(CallArgument(call, 0));
        Write(", (");
        WriteNode(CallArgument(call, 1));
        Write(") * 6u)");
        break;
    case FN_UNPACK_UNORM4_TO_FLOAT4:
        usesUnpack = true;
        // Goes straight to Translator because the HLSL 11 version would reject this function as
        // unsupported. The same holds for FN_FLOAT_BITS_TO_UINT.
        Translator::WriteFunctionCall(call);
        break;
    case FN_FLOAT_BITS_TO_UINT:
        Translator::WriteFunctionCall(call);
        break;
    case FN_OBJECT_SPACE_TO_WORLD:
        // The matrix has three rows of four, so the argument stands on the right as a column of
        // four: a w of 1 applies the translation, a w of 0 leaves it out.
        Write("mul(ObjectToWorld3x4(), (");
        WriteNode(CallArgument(call, 0));
        Write("))");
        break;
    case FN_STORE_IMAGE:
        WriteNode(CallArgument(call, 0));
        Write("[");
        WriteNode(CallArgument(call, 1));
        Write("] = ");
        WriteNode(CallArgument(call, 2));
        break;
    case FN_TRACE:
        WriteTrace(call);
        break;
    default:
        HLSL11Translator::WriteFunctionCall(call);
        break;
    }
}

} // namespace ShaderTool
