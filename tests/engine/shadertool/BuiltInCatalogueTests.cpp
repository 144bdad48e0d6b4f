/*
 * Pins down the shader tool's table of built-in functions: which overloads exist, their order,
 * their codes and their types. A signature is the name followed by short parameter types, so
 * "lerp,f3,f3,f" takes two three-component vectors and a scalar. Building a catalogue fills its
 * permanent list, while the stage list stays empty until the built-ins of one shader stage are
 * added. The tests turn either list into strings and compare or search those. Sizes, order and
 * some numeric ids are fixed here, so a new built-in means changing several of these expectations
 * together.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shadertool/BuiltInCatalogue.h"
#include "shadertool/CatalogueNames.h"

using namespace ShaderTool;

namespace
{

// Keeps the order of the list, so position i in the result is record i in the catalogue. Tests
// rely on this when they use a string's index to fetch the record.
std::vector<std::string> Signatures(const Array<Function>& list)
{
    std::vector<std::string> out;
    for (const Function& f : list)
    {
        out.push_back(f.signature.CStr());
    }
    return out;
}

// Returns the first exact match or -1, so the tests read 0 and up as present and below 0 as
// absent. It does not match prefixes: "float4,f" does not find "float4,f4".
int IndexOf(const std::vector<std::string>& list, const std::string& value)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == value)
        {
            return (int)i;
        }
    }
    return -1;
}

} // namespace

TEST(BuiltInCatalogue, PermanentListSizeAndUniqueSignatures)
{
    BuiltInCatalogue catalogue;
    // 241 is the 88 constructors counted below plus 153 other functions. It is also the sum of the
    // per-name counts in the registration order test.
    ASSERT_EQ(catalogue.permanentList.count, 241);
    EXPECT_EQ(catalogue.stageList.count, 0);
    int constructors = 0;
    std::set<std::string> seen;
    for (const Function& f : catalogue.permanentList)
    {
        EXPECT_EQ(f.nodeClass, NodeClass::FunctionDeclaration);
        EXPECT_TRUE(f.isIntrinsic);
        EXPECT_TRUE(f.isDefined);
        EXPECT_STREQ(f.name.CStr(), BuiltInName(f.code));
        // The insert reports false for a signature already in the set. Overloads share a name, so
        // the parameter part has to tell them apart.
        EXPECT_TRUE(seen.insert(f.signature.CStr()).second) << f.signature.CStr();
        // Relies on constructor codes being the highest ids, from CTOR_BOOL upwards. A plain
        // function given a code above that would be counted here.
        constructors += f.code >= CTOR_BOOL ? 1 : 0;
        for (Node* parameter : f.GetParameterList()->children)
        {
            // Parameters of built-ins carry a type but no name. The child list holds base nodes,
            // so the cast depends on each child being a variable.
            EXPECT_TRUE(static_cast<Variable*>(parameter)->name.IsEmpty());
        }
    }
    EXPECT_EQ(constructors, 88);
}

TEST(BuiltInCatalogue, RegistrationOrder)
{
    BuiltInCatalogue catalogue;
    // Names in registration order, each once.
    std::vector<std::string> names;
    std::vector<int> perName;
    for (const Function& f : catalogue.permanentList)
    {
        // A new entry opens whenever the name differs from the one before. Overloads of one name
        // must therefore stand together: a name that came back later would be listed twice and
        // fail the comparison.
        if (names.empty() || names.back() != f.name.CStr())
        {
            names.push_back(f.name.CStr());
            perName.push_back(0);
        }
        ++perName.back();
    }
    // Constructors come first, by base type and then by size, and the other functions follow in
    // alphabetical order.
    const std::vector<std::string> expectedNames = {"bool",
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
                                                    "abs",
                                                    "acos",
                                                    "all",
                                                    "any",
                                                    "asin",
                                                    "atan",
                                                    "atan2",
                                                    "ceil",
                                                    "clamp",
                                                    "cos",
                                                    "cross",
                                                    "degrees",
                                                    "distance",
                                                    "dot",
                                                    "exp",
                                                    "exp2",
                                                    "floatBitsToUint",
                                                    "floor",
                                                    "frac",
                                                    "length",
                                                    "lerp",
                                                    "log",
                                                    "log2",
                                                    "max",
                                                    "min",
                                                    "normalize",
                                                    "pow",
                                                    "radians",
                                                    "reflect",
                                                    "rsqrt",
                                                    "saturate",
                                                    "sign",
                                                    "sin",
                                                    "smoothstep",
                                                    "sqrt",
                                                    "step",
                                                    "tan",
                                                    "transpose",
                                                    "unpackUnorm4ToFloat4"};
    EXPECT_EQ(names, expectedNames);
    // Runs parallel to the names above. The first 16 numbers belong to the constructors and add up
    // to 88; the 7, for example, belongs to lerp.
    const std::vector<int> expectedCounts = {4, 4, 5, 6, 9, 5, 4, 3, 4, 5, 6, 9, 4, 5, 6, 9, 4, 4, 6,
                                             6, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 1, 4, 4, 4, 7, 4,
                                             4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 1};
    EXPECT_EQ(perName, expectedCounts);

    std::vector<std::string> all = Signatures(catalogue.permanentList);
    // The nine forms are the single scalar, the whole f4 and the seven ordered ways to make four
    // components from smaller parts, such as f2,f,f or f,f3.
    const std::vector<std::string> float4 = {"float4,f",      "float4,f,f,f,f", "float4,f,f,f2",
                                             "float4,f,f2,f", "float4,f,f3",    "float4,f2,f,f",
                                             "float4,f2,f2",  "float4,f3,f",    "float4,f4"};
    int first = IndexOf(all, "float4,f");
    ASSERT_GE(first, 0);
    EXPECT_EQ(std::vector<std::string>(all.begin() + first, all.begin() + first + 9), float4);
    // One scalar form, and for each of the three vector sizes a form with a scalar weight and one
    // with a vector weight: 1 + 3 * 2 = 7.
    const std::vector<std::string> lerp = {"lerp,f,f,f",    "lerp,f2,f2,f", "lerp,f2,f2,f2", "lerp,f3,f3,f",
                                           "lerp,f3,f3,f3", "lerp,f4,f4,f", "lerp,f4,f4,f4"};
    first = IndexOf(all, "lerp,f,f,f");
    ASSERT_GE(first, 0);
    EXPECT_EQ(std::vector<std::string>(all.begin() + first, all.begin() + first + 7), lerp);
    // Scalar constructors take bool, int, uint, float in that order.
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
              (std::vector<std::string>{"bool,b", "bool,i", "bool,u", "bool,f"}));
    EXPECT_EQ(all.back(), "unpackUnorm4ToFloat4,u");
}

TEST(BuiltInCatalogue, SignatureExamples)
{
    BuiltInCatalogue catalogue;
    std::vector<std::string> all = Signatures(catalogue.permanentList);
    // Builds the longest signature in the examples: the matrix name followed by sixteen scalar
    // parameters, one for each element.
    std::string sixteen = "float4x4";
    for (int i = 0; i < 16; ++i)
    {
        sixteen += ",f";
    }
    for (const std::string& s :
         {sixteen, std::string("float3x3,f3,f3,f3"), std::string("float4x4,f4,f4,f4,f4"),
          std::string("float3,f,f2"), std::string("float2x2,fx4"), std::string("abs,f2"),
          std::string("transpose,fx3"), std::string("lerp,f3,f3,f"), std::string("cross,f3,f3"),
          std::string("floatBitsToUint,f"), std::string("length,f"), std::string("distance,f,f"),
          std::string("dot,f,f"), std::string("all,i2"), std::string("any,f4")})
    {
        EXPECT_GE(IndexOf(all, s), 0) << s;
    }
    // Near misses that must stay out: a larger matrix from a smaller one, abs and min on integers,
    // a two-component cross, all on unsigned or scalar values, and a vector converted from another
    // integer type.
    for (const char* absent :
         {"float3x3,fx2", "abs,i", "cross,f2,f2", "all,u2", "all,f", "min,i,i", "uint2,i2"})
    {
        EXPECT_LT(IndexOf(all, absent), 0) << absent;
    }
    // Return types follow the table.
    const Function& dot = catalogue.permanentList[IndexOf(all, "dot,f3,f3")];
    // With false the type is written by its full name. With true it gives the short form used in
    // signatures, such as f3.
    EXPECT_STREQ(TypeToString(dot.type, false).CStr(), "float");
    const Function& all2 = catalogue.permanentList[IndexOf(all, "all,f2")];
    EXPECT_STREQ(TypeToString(all2.type, false).CStr(), "bool");
    // All overloads of a name share one code, so the code alone does not say which parameter types
    // were chosen.
    EXPECT_EQ(all2.code, FN_ALL);
}

TEST(BuiltInCatalogue, StageIntrinsics)
{
    // The ten sampling functions that the pixel stage and the three ray stages have in common. The
    // vertex stage gets none of them.
    const std::vector<std::string> common = {"sampleTextureCompareLodZero,t2,f2,f",
                                             "sampleTextureCompareLodZeroOffset,t2,f2,f,i2",
                                             "sampleTextureGrad,t2,f2,f2,f2",
                                             "sampleTextureGrad,t3,f3,f3,f3",
                                             "sampleTextureGrad,tc,f3,f3,f3",
                                             "sampleTextureLod,t2,f2,f",
                                             "sampleTextureLod,t3,f3,f",
                                             "sampleTextureLod,tc,f3,f",
                                             "sampleTextureLodOffset,t2,f2,f,i2",
                                             "sampleTextureLodOffset,t3,f3,f,i3"};
    // The first list is passed by value, so adding to it leaves the shared list as it was for the
    // later cases.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string loadIndices = "loadIndices,b_u3,u";
    const std::string trace = "trace,u,u,u,u,f3,f,f3,f,u";
    // The expected lists are compared element by element, so they fix the order of registration
    // too. The pixel stage puts its own functions before the common ones, while closest hit and
    // ray generation put theirs after.
    struct Case
    {
        int stage;
        std::vector<std::string> signatures;
    } cases[] = {
        {STAGE_VERTEX, {}},
        {STAGE_PIXEL, join({"sampleTexture,t2,f2", "sampleTexture,t3,f3", "sampleTexture,tc,f3"}, common)},
        {STAGE_CLOSEST_HIT, join(common, {"objectSpaceToWorld,f4", loadIndices, trace})},
        {STAGE_RAY_GENERATION, join(common, {loadIndices, trace, "storeImage,im2,u2,f4"})},
        {STAGE_MISS, common},
        {STAGE_INVALID, {}},
        {5, {}},
        {-1, {}},
    };
    BuiltInCatalogue catalogue;
    std::vector<std::string> permanent = Signatures(catalogue.permanentList);
    for (const Case& c : cases)
    {
        // Empties the list before each stage, so that the comparison sees the functions of this
        // stage alone. An unknown stage such as 5 or -1 must then leave it empty.
        BuiltInCatalogue::ClearList(catalogue.stageList);
        catalogue.AddStageBuiltIns(c.stage);
        std::vector<std::string> got = Signatures(catalogue.stageList);
        EXPECT_EQ(got, c.signatures) << "stage " << c.stage;
        for (const Function& f : catalogue.stageList)
        {
            EXPECT_STREQ(f.name.CStr(), BuiltInName(f.code));
            // No signature may be in both lists, or a call could match two records.
            EXPECT_LT(IndexOf(permanent, f.signature.CStr()), 0) << f.signature.CStr();
        }
    }
    // Eight rounds of clearing and adding must not have touched the permanent list.
    EXPECT_EQ(catalogue.permanentList.count, 241);
}

TEST(BuiltInCatalogue, StageResourceTypes)
{
    BuiltInCatalogue catalogue;
    catalogue.AddStageBuiltIns(STAGE_RAY_GENERATION);
    std::vector<std::string> got = Signatures(catalogue.stageList);
    const Function& load = catalogue.stageList[IndexOf(got, "loadIndices,b_u3,u")];
    // A function keeps its parameters as children of a list node. Child 0 is the first one, here
    // the buffer.
    const Type& buffer = static_cast<Variable*>(load.GetParameterList()->children[0])->type;
    EXPECT_TRUE(buffer.isBuffer);
    EXPECT_FALSE(buffer.isIndexBuffer); // the INDEX mark is the caller's, checked after resolution
    EXPECT_EQ(load.code, FN_LOAD_INDICES);
    const Function& store = catalogue.stageList[IndexOf(got, "storeImage,im2,u2,f4")];
    const Type& image = static_cast<Variable*>(store.GetParameterList()->children[0])->type;
    EXPECT_EQ(image.qualifiers, kQualifierConst);
    // The field is 0 for the image that the signature prints as im2, so it must not be read as a
    // number of dimensions.
    EXPECT_EQ(image.imageDimension, 0);
    EXPECT_EQ(store.type.kind, TypeKind::Void);
    // A void type still has a component count of 1, so code that multiplies by the count does not
    // get zero.
    EXPECT_EQ(store.type.components, 1);
    // For ray generation the common functions come first, so record 0 is a sampling function and
    // its first parameter is the texture.
    const Function& lod = catalogue.stageList[0];
    EXPECT_EQ(static_cast<Variable*>(lod.GetParameterList()->children[0])->type.qualifiers, kQualifierConst);
}

TEST(BuiltInCatalogue, GrowthMovesRecordsButNotTheirParameters)
{
    BuiltInCatalogue catalogue;
    Array<Function> list;
    std::vector<Node*> parameters;
    for (int i = 0; i < 32; ++i)
    {
        // The pointer refers to storage inside the list and is good until the list grows. It is
        // therefore used within this round and not kept, whereas the parameter node's address is.
        Function* f = catalogue.CreateFunction("f", NODE_USER_FUNCTION, list);
        AddBuiltinOverload("f", MakeScalarType(TypeKind::Float), f,
                           MakeVectorType(TypeKind::Float, 1 + i % 4));
        parameters.push_back(f->GetParameterList()->children[0]);
    }
    EXPECT_EQ(list.capacity, 32);
    // Kept for comparing addresses only. Once the list has grown, the record may no longer be read
    // through it.
    Function* before = &list[0];
    // Record 33 does not fit in 32 places, so the list doubles to 64 and its records move.
    catalogue.CreateFunction("g", NODE_USER_FUNCTION, list);
    EXPECT_EQ(list.capacity, 64);
    EXPECT_NE(&list[0], before);
    for (int i = 0; i < 32; ++i)
    {
        // Parameter nodes are allocated apart from the records, so a moved record still leads to
        // the same nodes. Code may hold on to such a node across growth, but not to the function
        // record.
        EXPECT_EQ(list[i].GetParameterList()->children[0], parameters[i]);
    }
    // Record 5 was given 1 + 5 % 4 = 2 components, hence f2.
    EXPECT_STREQ(list[5].signature.CStr(), "f,f2");
    BuiltInCatalogue::ClearList(list);
    EXPECT_EQ(list.count, 0);
}

TEST(BuiltInCatalogue, CatalogueNamesAreTheSameTypes)
{
    // The spellings DataType, BaseType and BuiltInId must be usable wherever the catalogue's own
    // type names are. Much of this test is done by the compiler.
    DataType type = MakeVectorType(BaseType::Float, 3);
    EXPECT_STREQ(TypeToString(type, true).CStr(), "f3");
    BuiltInId id = FN_TRACE;
    // The numbers themselves are fixed, so an id inserted in a way that shifts the later ones
    // shows up here.
    EXPECT_EQ(id, 97);
    EXPECT_EQ(FN_LOAD_INDICES, 72);
    EXPECT_EQ(CTOR_UINT4, 115);
    // No cast leads to the second spelling, so this line does not compile if the two names stand
    // for unrelated classes.
    BuiltinCatalogue* same = static_cast<BuiltInCatalogue*>(nullptr);
    EXPECT_EQ(same, nullptr);
}
