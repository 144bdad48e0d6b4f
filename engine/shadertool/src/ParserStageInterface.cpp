// The names a shader source uses without declaring them: the interface structures of its stage, the global
// interface variables and, when main's body begins, input, output and the ray payloads.
#include <cstring>

#include "shadertool/Parser.h"
#include "shadertool/ShaderDescription.h"

namespace ShaderTool
{

namespace
{

const char* const kBuffers = "_Buffers";
const char* const kImages = "_Images";
const char* const kInput = "_Input";
const char* const kOutput = "_Output";
const char* const kTexture = "_Texture";
const char* const kConstants = "_Constants";
const char* const kRayPayloads = "_RayPayloads";

// Replaces the whole qualifier field, so const is the only qualifier such a member carries.
Type ReadOnly(Type type)
{
    type.qualifiers = kQualifierConst;
    return type;
}

} // namespace

void StageInterface::Clear()
{
    version = kShaderVersion2_2;
    vertexInputs.Free();
    vertexOutputs.Free();
    pixelOutputs.Free();
    pixelTextures.Free();
    buffers.Free();
    images.Free();
    rayPayloads.Free();
    vertexConstants.Free();
    pixelConstants.Free();
    constants.Free();
}

namespace
{

template <typename Element> void AssignEntries(InterfaceEntryList& list, const Array<Element>& elements)
{
    list.Free();
    for (const Element& element : elements)
    {
        InterfaceEntry entry;
        entry.name = element.name;
        entry.type = element.type;
        list.Add(entry);
    }
}

} // namespace

// A null description is accepted and leaves the cleared interface: no entries and version 2_2. For
// a pixel shader this still ends in an error, as DeclarePixelInterface demands an output.
void StageInterface::Assign(const ShaderDescription* description)
{
    Clear();
    if (description == nullptr)
    {
        return;
    }
    version = description->version;
    AssignEntries(vertexInputs, description->vertexInputs);
    AssignEntries(vertexOutputs, description->vertexOutputs);
    // Pixel outputs are bare names without a type, so AssignEntries does not fit them.
    // DeclarePixelInterface gives each one a float vector of four components.
    pixelOutputs.Assign(description->pixelOutputs);
    AssignEntries(pixelTextures, description->pixelTextures);
    AssignEntries(buffers, description->buffers);
    AssignEntries(images, description->images);
    AssignEntries(rayPayloads, description->rayPayloads);
    AssignEntries(vertexConstants, description->vertexConstants);
    AssignEntries(pixelConstants, description->pixelConstants);
    AssignEntries(constants, description->constants);
}

// The type refers to the structure by name, so the variable can be declared while the structure
// still has no members.
Variable* Parser::DeclareInterfaceVariable(const char* name, const char* structName)
{
    Variable* variable = NewVariable(MakeStructType(structName), NameToken(name));
    symbols.AddSymbol(variable);
    return variable;
}

// Must run before the stage functions, which look these structures up with Find and insert through
// the result without a null test. The variables input and output are left to DeclareMainInterface,
// although their structures exist from here on.
void Parser::DeclareInterfaceStructs()
{
    for (const char* name : {kBuffers, kImages, kInput, kOutput, kTexture})
    {
        structs.Add(name);
    }
    DeclareInterfaceVariable("buffers", kBuffers);
    DeclareInterfaceVariable("images", kImages);
    DeclareInterfaceVariable("texture", kTexture);
    // _Constants exists only above version 2_2. DeclareStageInterface later uses its presence as
    // the test for adding the constants list.
    if (stageInterface.version > kShaderVersion2_2)
    {
        structs.Add(kConstants);
        DeclareInterfaceVariable("constants", kConstants);
    }
}

Variable* Parser::NewShaderConstant(const InterfaceEntry& entry)
{
    Variable* variable = NewVariable(entry.type, NameToken(entry.name.CStr()));
    variable->isShaderConstant = true;
    symbols.AddSymbol(variable);
    return variable;
}

// Above version 2_2 the constants become members of _Constants; otherwise each becomes a global
// variable. An entry named tint is thus reached as constants.tint in the first case and as plain
// tint in the second.
void Parser::DeclareStageConstants(const InterfaceEntryList& constants)
{
    if (stageInterface.version > kShaderVersion2_2)
    {
        StructMembers* members = structs.Find(kConstants);
        for (int i = 0; members != nullptr && i < constants.count; ++i)
        {
            members->Insert(constants[i].name.CStr(), constants[i].type);
        }
        return;
    }
    for (int i = 0; i < constants.count; ++i)
    {
        NewShaderConstant(constants[i]);
    }
}

void Parser::DeclareVertexInterface()
{
    StructMembers* input = structs.Find(kInput);
    for (const InterfaceEntry& entry : stageInterface.vertexInputs)
    {
        input->Insert(entry.name.CStr(), entry.type);
    }
    input->Insert("instance_id", ReadOnly(MakeScalarType(TypeKind::Int)));
    input->Insert("vertex_id", ReadOnly(MakeScalarType(TypeKind::Int)));
    StructMembers* output = structs.Find(kOutput);
    for (const InterfaceEntry& entry : stageInterface.vertexOutputs)
    {
        // An output is recorded twice, as a member and by name in pendingOutputs; the other stage
        // functions here add nothing to that list.
        output->Insert(entry.name.CStr(), entry.type);
        pendingOutputs.Add(entry.name);
    }
    DeclareStageConstants(stageInterface.vertexConstants);
}

// The input is built from the vertex stage's output list, which keeps both stages in step. A
// missing pixel output is reported at 0, 0, as no place in the source belongs to it, and the
// constants are declared all the same.
void Parser::DeclarePixelInterface()
{
    StructMembers* input = structs.Find(kInput);
    for (const InterfaceEntry& entry : stageInterface.vertexOutputs)
    {
        input->Insert(entry.name.CStr(), entry.type);
    }
    input->Insert("face_direction", ReadOnly(MakeScalarType(TypeKind::Float)));
    input->Insert("is_front_facing", ReadOnly(MakeScalarType(TypeKind::Bool)));
    if (stageInterface.pixelOutputs.count == 0)
    {
        ReportError(0, 0, "at least one pixel output variable must be declared.");
    }
    else
    {
        StructMembers* output = structs.Find(kOutput);
        for (const String& name : stageInterface.pixelOutputs)
        {
            output->Insert(name.CStr(), MakeVectorType(TypeKind::Float, 4));
        }
    }
    DeclareStageConstants(stageInterface.pixelConstants);
}

// Closest hit has all the members of a miss shader plus those of the hit, so a change to
// DeclareMissInterface reaches both stages.
void Parser::DeclareClosestHitInterface()
{
    StructMembers* input = structs.Find(kInput);
    input->Insert("hit_attribute", ReadOnly(MakeVectorType(TypeKind::Float, 2)));
    input->Insert("instance_custom_id", ReadOnly(MakeScalarType(TypeKind::UInt)));
    input->Insert("primitive_id", ReadOnly(MakeScalarType(TypeKind::UInt)));
    DeclareMissInterface();
}

void Parser::DeclareRayGenerationInterface()
{
    StructMembers* input = structs.Find(kInput);
    input->Insert("dispatch_id", ReadOnly(MakeVectorType(TypeKind::UInt, 3)));
    input->Insert("dispatch_size", ReadOnly(MakeVectorType(TypeKind::UInt, 3)));
}

void Parser::DeclareMissInterface()
{
    StructMembers* input = structs.Find(kInput);
    input->Insert("ray_length", ReadOnly(MakeScalarType(TypeKind::Float)));
    input->Insert("world_ray_direction", ReadOnly(MakeVectorType(TypeKind::Float, 3)));
    input->Insert("world_ray_origin", ReadOnly(MakeVectorType(TypeKind::Float, 3)));
}

void Parser::DeclareRayResources()
{
    StructMembers* buffers = structs.Find(kBuffers);
    for (const InterfaceEntry& entry : stageInterface.buffers)
    {
        buffers->Insert(entry.name.CStr(), entry.type);
    }
    StructMembers* images = structs.Find(kImages);
    for (const InterfaceEntry& entry : stageInterface.images)
    {
        images->Insert(entry.name.CStr(), entry.type);
    }
}

void Parser::DeclareStageInterface(const ShaderDescription* shaderDescription)
{
    StageInterface source;
    source.Assign(shaderDescription);
    DeclareStageInterface(source);
}

// Keeps a copy in stageInterface, because DeclareMainInterface needs the ray payloads when main is
// reached. The structures have to be declared first, as all later steps insert into them.
void Parser::DeclareStageInterface(const StageInterface& source)
{
    stageInterface = source;
    DeclareInterfaceStructs();
    switch (stage)
    {
    case STAGE_VERTEX:
        DeclareVertexInterface();
        break;
    case STAGE_PIXEL:
        DeclarePixelInterface();
        break;
    case STAGE_CLOSEST_HIT:
        DeclareClosestHitInterface();
        break;
    case STAGE_RAY_GENERATION:
        DeclareRayGenerationInterface();
        break;
    case STAGE_MISS:
        DeclareMissInterface();
        break;
    default:
        break;
    }
    // This range test and the next depend on the order of the stage enumerators: pixel to miss get
    // textures, closest hit to miss also get buffers and images. A new enumerator placed inside a
    // range joins it.
    if (stage >= STAGE_PIXEL && stage <= STAGE_MISS)
    {
        StructMembers* textures = structs.Find(kTexture);
        for (const InterfaceEntry& entry : stageInterface.pixelTextures)
        {
            textures->Insert(entry.name.CStr(), entry.type);
        }
    }
    if (stage >= STAGE_CLOSEST_HIT && stage <= STAGE_MISS)
    {
        DeclareRayResources();
    }
    // Without _Constants the list is not declared at all. With it, these members join the stage's
    // own constants in one structure.
    if (StructMembers* constants = structs.Find(kConstants))
    {
        for (const InterfaceEntry& entry : stageInterface.constants)
        {
            constants->Insert(entry.name.CStr(), entry.type);
        }
    }
}

// Ray payloads wait until main because their types may be structures that the shader source
// declares itself, and those have to be known for the check below.
void Parser::DeclareMainInterface(const Token& position)
{
    DeclareInterfaceVariable("input", kInput);
    DeclareInterfaceVariable("output", kOutput);
    if (stage < STAGE_CLOSEST_HIT || stage > STAGE_MISS)
    {
        return;
    }
    StructMembers payloads;
    for (const InterfaceEntry& entry : stageInterface.rayPayloads)
    {
        // Only structure types are checked; a plain float payload passes. A payload of an unknown
        // structure is reported and left out, and the remaining ones are still declared.
        if (entry.type.kind == TypeKind::Struct && !structs.Contains(entry.type.name.CStr()))
        {
            ReportErrorFormat(position.line, position.column,
                              "can not declare ray payload variable '%s' as its type '%s' is invalid.",
                              entry.name.CStr(), entry.type.name.CStr());
            continue;
        }
        payloads.Insert(entry.name.CStr(), entry.type);
    }
    if (!structs.Contains(kRayPayloads))
    {
        *structs.Add(kRayPayloads) = payloads;
    }
    DeclareInterfaceVariable("ray_payloads", kRayPayloads);
}

} // namespace ShaderTool
