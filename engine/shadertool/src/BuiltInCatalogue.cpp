/*
 * Builds the overload records of the shader language's type constructors and intrinsic functions.
 * The constructor fills permanentList with what does not depend on a stage, while AddStageBuiltIns
 * appends the texture, ray and image functions of one stage to stageList. Each overload is its own
 * Function record: CreateFunction makes it with an empty parameter list, then its return type,
 * parameters and signature are filled in. The parameter nodes are raw allocations that ClearList
 * deletes, and the destructor runs it on both lists.
 */
#include "shadertool/BuiltInCatalogue.h"

#include <initializer_list>

namespace ShaderTool
{

namespace
{

const TypeKind kBool = TypeKind::Bool;
const TypeKind kFloat = TypeKind::Float;
const TypeKind kInt = TypeKind::Int;
const TypeKind kUInt = TypeKind::UInt;

Type Vec(TypeKind kind, int n)
{
    return MakeVectorType(kind, n);
}

Type Float(int n = 1)
{
    return MakeVectorType(kFloat, n);
}

Type VoidType()
{
    return MakeScalarType(TypeKind::Void);
}

// A uint3 marked as a buffer, the first parameter of FN_LOAD_INDICES.
Type IndexBufferType()
{
    Type type = MakeVectorType(kUInt, 3);
    type.isBuffer = true;
    return type;
}

} // namespace

void AppendBuiltinParameter(Function& record, const Type& type)
{
    // A record without a parameter list is left unchanged and nothing is allocated.
    Compound* list = record.GetParameterList();
    if (list == nullptr)
    {
        return;
    }
    // The parameter has a type but no name. ClearList deletes it through the parameter list.
    Variable* parameter = new Variable;
    parameter->type = type;
    list->children.Add(parameter);
}

// Lets an overload be listed with a bare kind such as kFloat beside full types such as Float(2).
void AppendBuiltinParameter(Function& record, TypeKind scalarKind)
{
    AppendBuiltinParameter(record, MakeScalarType(scalarKind));
}

BuiltInCatalogue::BuiltInCatalogue()
{
    // Constructors of the scalar types accept every scalar.
    auto scalarConstructor = [this](int32_t id, TypeKind kind)
    {
        // Four one-parameter records per constructor, the conversion from its own type included.
        for (TypeKind from : {kBool, kInt, kUInt, kFloat})
        {
            AddBuiltinOverload(BuiltInName(id), MakeScalarType(kind),
                               CreateFunction(BuiltInName(id), id, permanentList), from);
        }
    };
    // Vector constructors: one scalar, components in every split adding up to the size, or one vector of the
    // same or a larger size, all of the vector's own base type.
    auto vectorConstructor = [this](int32_t id, TypeKind b, int n)
    {
        const char* name = BuiltInName(id);
        Type result = Vec(b, n);
        // Gives a fresh record per call, as each overload needs its own parameter list.
        auto make = [&]() { return CreateFunction(name, id, permanentList); };
        AddBuiltinOverload(name, result, make(), b);
        // The split into single components: float3 from three floats. For n == 2 this is the only
        // split besides the whole vector.
        AddRepeated(name, id, result, MakeScalarType(b), n);
        if (n == 3)
        {
            // With 1+1+1 above and the whole vector below, 1+2 and 2+1 complete the splits of
            // three.
            AddBuiltinOverload(name, result, make(), b, Vec(b, 2));
            AddBuiltinOverload(name, result, make(), Vec(b, 2), b);
        }
        else if (n == 4)
        {
            // Four splits in eight ordered ways: these six, 1+1+1+1 above and the single float4
            // below.
            AddBuiltinOverload(name, result, make(), b, b, Vec(b, 2));
            AddBuiltinOverload(name, result, make(), b, Vec(b, 2), b);
            AddBuiltinOverload(name, result, make(), b, Vec(b, 3));
            AddBuiltinOverload(name, result, make(), Vec(b, 2), b, b);
            AddBuiltinOverload(name, result, make(), Vec(b, 2), Vec(b, 2));
            AddBuiltinOverload(name, result, make(), Vec(b, 3), b);
        }
        // float2 takes a float2, float3 or float4, while float4 takes only a float4. A smaller
        // vector alone matches no overload.
        for (int m = n; m <= 4; ++m)
        {
            AddBuiltinOverload(name, result, make(), Vec(b, m));
        }
    };
    auto matrixConstructor = [this](int32_t id, int n)
    {
        const char* name = BuiltInName(id);
        Type result = MakeMatrixType(n);
        // float3x3 takes nine floats, three float3, or one float3x3 or float4x4. Unlike the
        // vectors, a matrix has no overload for a single scalar.
        AddRepeated(name, id, result, Float(), n * n);
        AddRepeated(name, id, result, Float(n), n);
        for (int m = n; m <= 4; ++m)
        {
            AddBuiltinOverload(name, result, CreateFunction(name, id, permanentList), MakeMatrixType(m));
        }
    };

    scalarConstructor(CTOR_BOOL, kBool);
    scalarConstructor(CTOR_FLOAT, kFloat);
    vectorConstructor(CTOR_FLOAT2, kFloat, 2);
    vectorConstructor(CTOR_FLOAT3, kFloat, 3);
    vectorConstructor(CTOR_FLOAT4, kFloat, 4);
    matrixConstructor(CTOR_FLOAT2X2, 2);
    matrixConstructor(CTOR_FLOAT3X3, 3);
    matrixConstructor(CTOR_FLOAT4X4, 4);
    scalarConstructor(CTOR_INT, kInt);
    vectorConstructor(CTOR_INT2, kInt, 2);
    vectorConstructor(CTOR_INT3, kInt, 3);
    vectorConstructor(CTOR_INT4, kInt, 4);
    scalarConstructor(CTOR_UINT, kUInt);
    vectorConstructor(CTOR_UINT2, kUInt, 2);
    vectorConstructor(CTOR_UINT3, kUInt, 3);
    vectorConstructor(CTOR_UINT4, kUInt, 4);

    // General intrinsics, float, float2, float3, float4 in turn unless stated.
    auto unary = [this](int32_t id)
    {
        for (int n = 1; n <= 4; ++n)
        {
            AddRepeated(BuiltInName(id), id, Float(n), Float(n), 1);
        }
    };
    // All parameters and the result share one size: FN_CLAMP gets (float, float, float) up to
    // (float4, float4, float4), with no mix of scalar and vector.
    auto repeated = [this](int32_t id, int count)
    {
        for (int n = 1; n <= 4; ++n)
        {
            AddRepeated(BuiltInName(id), id, Float(n), Float(n), count);
        }
    };
    // The parameters grow from float to float4 but the result stays one float, so FN_DOT of two
    // float3 gives a float.
    auto toFloat = [this](int32_t id, int count)
    {
        for (int n = 1; n <= 4; ++n)
        {
            AddRepeated(BuiltInName(id), id, Float(), Float(n), count);
        }
    };
    auto reduce = [this](int32_t id)
    {
        // Six overloads: int2 to int4, then float2 to float4, each giving one bool. Scalars, bool
        // and uint vectors are left out.
        for (TypeKind kind : {kInt, kFloat})
        {
            for (int n = 2; n <= 4; ++n)
            {
                AddRepeated(BuiltInName(id), id, MakeScalarType(kBool), Vec(kind, n), 1);
            }
        }
    };

    unary(FN_ABS);
    unary(FN_ACOS);
    reduce(FN_ALL);
    reduce(FN_ANY);
    unary(FN_ASIN);
    unary(FN_ATAN);
    repeated(FN_ATAN2, 2);
    unary(FN_CEIL);
    repeated(FN_CLAMP, 3);
    unary(FN_COS);
    AddRepeated(BuiltInName(FN_CROSS), FN_CROSS, Float(3), Float(3), 2);
    unary(FN_DEGREES);
    toFloat(FN_DISTANCE, 2);
    toFloat(FN_DOT, 2);
    unary(FN_EXP);
    unary(FN_EXP2);
    AddRepeated(BuiltInName(FN_FLOAT_BITS_TO_UINT), FN_FLOAT_BITS_TO_UINT, MakeScalarType(kUInt), Float(), 1);
    unary(FN_FLOOR);
    unary(FN_FRAC);
    toFloat(FN_LENGTH, 1);
    // The scalar form stands outside the loop: at size 1 the two forms registered there would have
    // the same parameters, (float, float, float), and so be duplicates.
    AddRepeated(BuiltInName(FN_LERP), FN_LERP, Float(), Float(), 3);
    for (int n = 2; n <= 4; ++n)
    {
        const char* name = BuiltInName(FN_LERP);
        // One scalar weight for all components; the next overload takes a weight per component.
        AddBuiltinOverload(name, Float(n), CreateFunction(name, FN_LERP, permanentList), Float(n), Float(n),
                           kFloat);
        AddRepeated(name, FN_LERP, Float(n), Float(n), 3);
    }
    unary(FN_LOG);
    unary(FN_LOG2);
    repeated(FN_MAX, 2);
    repeated(FN_MIN, 2);
    unary(FN_NORMALIZE);
    repeated(FN_POW, 2);
    unary(FN_RADIANS);
    repeated(FN_REFLECT, 2);
    unary(FN_RSQRT);
    unary(FN_SATURATE);
    unary(FN_SIGN);
    unary(FN_SIN);
    repeated(FN_SMOOTHSTEP, 3);
    unary(FN_SQRT);
    repeated(FN_STEP, 2);
    unary(FN_TAN);
    // Matrices are square, so the result has the parameter's type.
    for (int n = 2; n <= 4; ++n)
    {
        AddRepeated(BuiltInName(FN_TRANSPOSE), FN_TRANSPOSE, MakeMatrixType(n), MakeMatrixType(n), 1);
    }
    AddRepeated(BuiltInName(FN_UNPACK_UNORM4_TO_FLOAT4), FN_UNPACK_UNORM4_TO_FLOAT4, Float(4),
                MakeScalarType(kUInt), 1);
}

BuiltInCatalogue::~BuiltInCatalogue()
{
    ClearList(stageList);
    ClearList(permanentList);
}

// Appends a record with an empty parameter list and returns the list's own copy, not the local
// one, which ends with this call. Finish with the pointer before adding another record to the same
// list, as AddRepeated does.
Function* BuiltInCatalogue::CreateFunction(const char* name, int32_t id, Array<Function>& list)
{
    Function record;
    record.name = name;
    record.code = id;
    record.isIntrinsic = true;
    // Counts as defined although the record holds no statements.
    record.isDefined = true;
    // The parameter list must exist before parameters are added, or AppendBuiltinParameter drops
    // them.
    Compound* parameters = new Compound;
    parameters->code = NODE_LIST;
    record.children.Add(parameters);
    list.Add(record);
    return &list[list.count - 1];
}

// Adds one overload with count parameters of the same type. It writes to permanentList only, so
// stage functions go through AddBuiltinOverload with a record from stageList instead.
void BuiltInCatalogue::AddRepeated(const char* name, int32_t id, const Type& returnType,
                                   const Type& parameterType, int count)
{
    Function* record = CreateFunction(name, id, permanentList);
    record->type = returnType;
    for (int i = 0; i < count; ++i)
    {
        AppendBuiltinParameter(*record, parameterType);
    }
    // Comes last, when the record has its return type and all its parameters.
    AssignFunctionSignature(name, *record);
}

// Frees from the inside out: the parameters, then the list node that holds their pointers, then
// the records. Pointers to records from this list must not be used afterwards.
void BuiltInCatalogue::ClearList(Array<Function>& list)
{
    for (int i = 0; i < list.count; ++i)
    {
        Function& record = list[i];
        Compound* parameters = record.GetParameterList();
        if (parameters != nullptr)
        {
            for (int p = 0; p < parameters->children.count; ++p)
            {
                delete parameters->children[p];
            }
            delete parameters;
        }
        // No stale pointers stay behind in the reusable slot.
        record.children.Empty();
    }
    list.Empty();
}

// Only appends: records already in stageList stay, so a second call for the same stage adds its
// overloads again.
void BuiltInCatalogue::AddStageBuiltIns(int32_t stage)
{
    Array<Function>& list = stageList;
    auto make = [&](int32_t id) { return CreateFunction(BuiltInName(id), id, list); };
    // The three texture kinds differ in coordinates: t2 is sampled with a float2, t3 and tc with a
    // float3.
    const Type t2 = MakeTextureType(0);
    const Type t3 = MakeTextureType(1);
    const Type tc = MakeTextureType(2);

    // Sampling without a level relies on screen-space derivatives to choose one, so only the pixel
    // stage gets it.
    auto sampleTexture = [&]()
    {
        const char* name = BuiltInName(FN_SAMPLE_TEXTURE);
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE), t2, Float(2));
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE), t3, Float(3));
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE), tc, Float(3));
    };
    // Each function here fixes its level by name, by a level parameter or by explicit gradients,
    // so it also works in the ray stages, where no derivatives exist.
    auto commonBlock = [&]()
    {
        const char* name = BuiltInName(FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO);
        // A comparison gives one float instead of a float4, and exists for t2 only.
        AddBuiltinOverload(name, Float(), make(FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO), t2, Float(2), kFloat);
        name = BuiltInName(FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET);
        AddBuiltinOverload(name, Float(), make(FN_SAMPLE_TEXTURE_COMPARE_LOD_ZERO_OFFSET), t2, Float(2),
                           kFloat, Vec(kInt, 2));
        name = BuiltInName(FN_SAMPLE_TEXTURE_GRAD);
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_GRAD), t2, Float(2), Float(2), Float(2));
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_GRAD), t3, Float(3), Float(3), Float(3));
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_GRAD), tc, Float(3), Float(3), Float(3));
        name = BuiltInName(FN_SAMPLE_TEXTURE_LOD);
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_LOD), t2, Float(2), kFloat);
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_LOD), t3, Float(3), kFloat);
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_LOD), tc, Float(3), kFloat);
        name = BuiltInName(FN_SAMPLE_TEXTURE_LOD_OFFSET);
        // The offset has one int per texture axis: int2 for t2, int3 for t3. There is no overload
        // for tc.
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_LOD_OFFSET), t2, Float(2), kFloat,
                           Vec(kInt, 2));
        AddBuiltinOverload(name, Float(4), make(FN_SAMPLE_TEXTURE_LOD_OFFSET), t3, Float(3), kFloat,
                           Vec(kInt, 3));
    };
    auto objectSpaceToWorld = [&]()
    {
        AddBuiltinOverload(BuiltInName(FN_OBJECT_SPACE_TO_WORLD), Float(3), make(FN_OBJECT_SPACE_TO_WORLD),
                           Float(4));
    };
    auto loadIndices = [&]()
    {
        // Takes the index buffer and one uint, and gives three indices as a uint3.
        AddBuiltinOverload(BuiltInName(FN_LOAD_INDICES), Vec(kUInt, 3), make(FN_LOAD_INDICES),
                           IndexBufferType(), kUInt);
    };
    auto trace = [&]()
    {
        // Ray flags, instance mask, hit-group contribution, miss index, origin, tmin, direction, tmax,
        // payload.
        AddBuiltinOverload(BuiltInName(FN_TRACE), VoidType(), make(FN_TRACE), kUInt, kUInt, kUInt, kUInt,
                           Float(3), kFloat, Float(3), kFloat, kUInt);
    };
    auto storeImage = [&]()
    {
        // Takes the image, a uint2 position and the float4 to store; it returns nothing.
        AddBuiltinOverload(BuiltInName(FN_STORE_IMAGE), VoidType(), make(FN_STORE_IMAGE), MakeImageType(),
                           Vec(kUInt, 2), Float(4));
    };

    // Tracing is open to ray generation and closest hit but not to miss. Only closest hit gets the
    // object-to-world transform, and only ray generation can store to an image.
    switch (stage)
    {
    case STAGE_PIXEL:
        sampleTexture();
        commonBlock();
        break;
    case STAGE_CLOSEST_HIT:
        commonBlock();
        objectSpaceToWorld();
        loadIndices();
        trace();
        break;
    case STAGE_RAY_GENERATION:
        commonBlock();
        loadIndices();
        trace();
        storeImage();
        break;
    case STAGE_MISS:
        commonBlock();
        break;
    default: // the vertex stage and invalid kinds have none
        break;
    }
}

} // namespace ShaderTool
