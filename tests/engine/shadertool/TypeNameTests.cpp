/*
 * Pins down the strings by which the shader tool names types, functions and node codes, and the
 * rules for forming and judging types. The short type codes are the base: a function's signature
 * is its name followed by the codes of its parameters, and the parser's function table finds
 * entries by that signature. A changed code therefore alters overload matching as well as the
 * text. The small helpers build types that the Make functions do not give directly, including
 * invalid ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "shadertool/BuiltInCatalogue.h"
#include "shadertool/Node.h"
#include "shadertool/Parser.h"
#include "shadertool/ShaderType.h"

using namespace ShaderTool;

namespace
{

// Works on its own copy of the type and overwrites any array size it had; 0 means no array.
Type Buffer(Type type, int arraySize = 0)
{
    type.isBuffer = true;
    type.arraySize = arraySize;
    return type;
}

// The trailing underscore keeps the helper apart from the Array container used further down. The
// size is taken unchecked, so -1 can be passed too.
Type Array_(Type type, int arraySize)
{
    type.arraySize = arraySize;
    return type;
}

// MakeImageType() takes no dimension, so it is set afterwards. This also allows dimension 1, which
// has no name and is not a complete type.
Type Image(int dimension)
{
    Type type = MakeImageType();
    type.imageDimension = dimension;
    return type;
}

} // namespace

// The short code is built from left to right: "b_" for a buffer, the kind letter with its size or
// "_" and the structure's name, then "[" and the array size without a closing bracket. A float4
// buffer of 4 thus reads "b_" + "f4" + "[4". Types without a valid form give empty text in both
// columns.
TEST(TypeToString, LongAndShortForms)
{
    struct Case
    {
        Type type;
        const char* longName;
        const char* shortCode;
    } cases[] = {
        {MakeScalarType(TypeKind::Bool), "bool", "b"},
        {MakeScalarType(TypeKind::Float), "float", "f"},
        {MakeScalarType(TypeKind::Int), "int", "i"},
        {MakeScalarType(TypeKind::UInt), "uint", "u"},
        {MakeScalarType(TypeKind::Void), "void", "v"},
        {MakeVectorType(TypeKind::Float, 3), "float3", "f3"},
        {MakeVectorType(TypeKind::Bool, 3), "bool3", "b3"},
        {MakeVectorType(TypeKind::UInt, 2), "uint2", "u2"},
        {MakeMatrixType(2), "float2x2", "fx2"},
        {MakeMatrixType(3), "float3x3", "fx3"},
        {MakeMatrixType(4), "float4x4", "fx4"},
        {MakeTextureType(0), "Texture2D", "t2"},
        {MakeTextureType(1), "Texture3D", "t3"},
        {MakeTextureType(2), "TextureCube", "tc"},
        {MakeTextureType(3), "", ""},
        {Image(0), "Image2D", "im2"},
        {Image(1), "", ""},
        {MakeStructType("Light"), "Light", "_Light"},
        {Type(), "", ""},
        // The long form never shows buffers or arrays.
        {Buffer(MakeVectorType(TypeKind::Float, 4)), "float4", "b_f4"},
        {Buffer(MakeVectorType(TypeKind::Float, 4), 4), "float4", "b_f4[4"},
        {Buffer(MakeVectorType(TypeKind::UInt, 3)), "uint3", "b_u3"},
        {Array_(MakeVectorType(TypeKind::Float, 4), 3), "float4", "f4[3"},
        {Array_(MakeScalarType(TypeKind::Float), -1), "float", "f[-1"},
        {Array_(MakeStructType("S"), 2), "S", "_S[2"},
    };
    for (const Case& c : cases)
    {
        // Each check prints the row's other form on failure, which identifies the row.
        EXPECT_STREQ(TypeToString(c.type, false).CStr(), c.longName) << c.shortCode;
        EXPECT_STREQ(TypeToString(c.type, true).CStr(), c.shortCode) << c.longName;
    }
    // The index-buffer mark does not enter the code.
    Type index = Buffer(MakeVectorType(TypeKind::UInt, 3));
    index.isIndexBuffer = true;
    // As a result, two overloads that differ only in this mark would get the same signature.
    EXPECT_STREQ(TypeToString(index, true).CStr(), "b_u3");
}

// Each parameter adds a comma and its short code. Without parameters one comma still follows the
// name, so main gives "main,".
TEST(FunctionSignature, NameAndParameterCodes)
{
    struct Case
    {
        const char* name;
        Array<Type> parameters;
        const char* signature;
    };
    auto types = [](std::initializer_list<Type> list)
    {
        Array<Type> out;
        for (const Type& t : list)
        {
            out.Add(t);
        }
        return out;
    };
    Case cases[] = {
        {"main", types({}), "main,"},
        {"lerp",
         types({MakeVectorType(TypeKind::Float, 3), MakeVectorType(TypeKind::Float, 3),
                MakeScalarType(TypeKind::Float)}),
         "lerp,f3,f3,f"},
        {"sampleTexture", types({MakeTextureType(0), MakeVectorType(TypeKind::Float, 2)}),
         "sampleTexture,t2,f2"},
        {"f", types({MakeStructType("S"), Array_(MakeScalarType(TypeKind::Float), 4)}), "f,_S,f[4"},
        {"g", types({Buffer(MakeVectorType(TypeKind::Float, 4))}), "g,b_f4"},
        {"transpose", types({MakeMatrixType(3)}), "transpose,fx3"},
    };
    for (Case& c : cases)
    {
        // A fresh list per case keeps the records of different cases apart.
        Array<Function> list;
        BuiltInCatalogue catalogue;
        Function* record = catalogue.CreateFunction(c.name, NODE_USER_FUNCTION, list);
        for (const Type& t : c.parameters)
        {
            AppendBuiltinParameter(*record, t);
        }
        // Must come after the parameters are appended, because the signature is put together from
        // them. It is stored in the record, while BuildFunctionSignature below returns the same
        // text.
        AssignFunctionSignature(c.name, *record);
        EXPECT_STREQ(record->signature.CStr(), c.signature);
        EXPECT_STREQ(BuildFunctionSignature(c.name, *record).CStr(), c.signature);
        BuiltInCatalogue::ClearList(list);
    }
}

// Parameters may be given as a bare kind or as a full type, mixed in one call. The signature is
// filled in by the call itself, and the type passed ahead of the record does not show up in it.
TEST(FunctionSignature, BuildersTakeKindCodesAndFullTypes)
{
    Array<Function> list;
    BuiltInCatalogue catalogue;
    Function* record = catalogue.CreateFunction("h", NODE_USER_FUNCTION, list);
    AddBuiltinOverload("h", MakeScalarType(TypeKind::Float), record, TypeKind::Float,
                       MakeVectorType(TypeKind::Float, 3), TypeKind::UInt);
    EXPECT_STREQ(record->signature.CStr(), "h,f,f3,u");
    ASSERT_EQ(record->GetParameterCount(), 3);
    for (Node* parameter : record->GetParameterList()->children)
    {
        // Has to hold before the cast below, which does not check the node's class.
        ASSERT_EQ(parameter->nodeClass, NodeClass::Variable);
        EXPECT_TRUE(static_cast<Variable*>(parameter)->name.IsEmpty());
    }
    BuiltInCatalogue::ClearList(list);
}

// The return type is not part of the signature, so float f(float) and int f(float) compete for the
// key "f,f", while the structure parameter gives "f,_S" and a separate entry.
TEST(FunctionSignature, SameParametersDifferentReturnIsARedeclaration)
{
    MessageReport report;
    Parser parser(&report);
    Token position;
    position.Preset();
    Function* first = parser.NewFunction(NodeClass::FunctionDeclaration, "f", 1, position);
    first->type = MakeScalarType(TypeKind::Float);
    AppendBuiltinParameter(*first, MakeScalarType(TypeKind::Float));
    Function* second = parser.NewFunction(NodeClass::FunctionDeclaration, "f", 1, position);
    second->type = MakeScalarType(TypeKind::Int);
    AppendBuiltinParameter(*second, MakeScalarType(TypeKind::Float));
    Function* other = parser.NewFunction(NodeClass::FunctionDeclaration, "f", 1, position);
    AppendBuiltinParameter(*other, MakeStructType("S"));
    for (Function* f : {first, second, other})
    {
        AssignFunctionSignature("f", *f);
    }
    EXPECT_STREQ(second->signature.CStr(), "f,f");
    EXPECT_TRUE(parser.functions.Insert(first, true));
    // The key is already taken, so the insertion is refused and the first declaration stays in
    // place.
    EXPECT_FALSE(parser.functions.Insert(second, false));
    EXPECT_TRUE(parser.functions.Insert(other, false));
    FunctionEntry* entry = parser.functions.Find("f,f");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->declaration, first);
    // Set by the first insertion; the refused one, which passed false, did not clear it.
    EXPECT_TRUE(entry->isDefined);
    // The parameter Variables were made outside the node list; free them here.
    for (Function* f : {first, second, other})
    {
        for (Node* p : f->GetParameterList()->children)
        {
            delete p;
        }
        // The deleted parameters must also leave the list, or it would keep pointers to freed
        // memory.
        f->GetParameterList()->children.Empty();
    }
}

// Fills specifiers by hand and checks which fields survive. Textures become const and lose their
// array size, whereas structures keep theirs.
TEST(TypeFromSpecifier, Shapes)
{
    TypeSpecifier texture;
    texture.kind = (int32_t)TypeKind::Texture;
    texture.textureDimension = 2;
    texture.arraySize = 3;
    Type t = TypeFromSpecifier(texture);
    EXPECT_EQ(t.kind, TypeKind::Texture);
    EXPECT_EQ(t.qualifiers, kQualifierConst);
    EXPECT_EQ(t.arraySize, 0);
    EXPECT_STREQ(TypeToString(t, true).CStr(), "tc");

    TypeSpecifier structure;
    structure.kind = (int32_t)TypeKind::Struct;
    strcpy(structure.name, "Light");
    // The length is stored beside the characters and has to match the text copied above.
    structure.nameLength = 5;
    structure.arraySize = 2;
    structure.components = 3; // ignored for structures
    Type s = TypeFromSpecifier(structure);
    EXPECT_STREQ(TypeToString(s, true).CStr(), "_Light[2");
    EXPECT_EQ(s.components, 0);

    TypeSpecifier matrix;
    matrix.kind = (int32_t)TypeKind::Int; // a matrix is always float
    matrix.matrixSize = 3;
    matrix.qualifiers = kQualifierConst;
    Type m = TypeFromSpecifier(matrix);
    EXPECT_STREQ(TypeToString(m, false).CStr(), "float3x3");
    EXPECT_EQ(m.qualifiers, kQualifierConst);

    TypeSpecifier vector;
    vector.kind = (int32_t)TypeKind::UInt;
    vector.components = 4;
    Type v = TypeFromSpecifier(vector);
    EXPECT_STREQ(TypeToString(v, true).CStr(), "u4");
    // Types that are neither texture nor image carry special values here, since 0 is a real
    // dimension: it stands for Texture2D and Image2D.
    EXPECT_EQ(v.textureDimension, kNoTextureDimension);
    EXPECT_EQ(v.imageDimension, kNoImageDimension);
}

// Checks valid types next to near misses: void is complete but an array of void is not, and a
// structure is complete but a buffer of it is not.
TEST(CompleteType, Rules)
{
    EXPECT_FALSE(IsCompleteType(Type()));
    EXPECT_TRUE(IsCompleteType(MakeVectorType(TypeKind::Float, 3)));
    EXPECT_TRUE(IsCompleteType(Array_(MakeMatrixType(4), 2)));
    // Put together by hand, because MakeMatrixType takes only a size and yields a float matrix.
    Type intMatrix = MakeScalarType(TypeKind::Int);
    intMatrix.matrixSize = 2;
    EXPECT_FALSE(IsCompleteType(intMatrix));
    EXPECT_TRUE(IsCompleteType(MakeScalarType(TypeKind::Void)));
    EXPECT_FALSE(IsCompleteType(Array_(MakeScalarType(TypeKind::Void), 2)));
    EXPECT_TRUE(IsCompleteType(MakeTextureType(0)));
    EXPECT_FALSE(IsCompleteType(MakeTextureType(3)));
    EXPECT_TRUE(IsCompleteType(MakeImageType()));
    EXPECT_FALSE(IsCompleteType(Image(1)));
    EXPECT_TRUE(IsCompleteType(MakeStructType("S")));
    EXPECT_FALSE(IsCompleteType(Buffer(MakeStructType("S"))));
}

// Codes without a text, even the out-of-range -1, give an empty string and not null, so the result
// can be printed without a check. The function and constructor names come from BuiltInName
// instead.
TEST(NodeKindText, OperatorAndJumpTexts)
{
    EXPECT_STREQ(NodeKindText(OP_BITWISE_NOT), "~");
    EXPECT_STREQ(NodeKindText(OP_ASSIGN_OR), "|=");
    EXPECT_STREQ(NodeKindText(OP_LOGICAL_OR), "||");
    EXPECT_STREQ(NodeKindText(OP_INDEX), "[]");
    EXPECT_STREQ(NodeKindText(OP_BRANCH), ":");
    EXPECT_STREQ(NodeKindText(NODE_UNUSED), "");
    EXPECT_STREQ(NodeKindText(JUMP_DISCARD), "discard");
    EXPECT_STREQ(NodeKindText(NODE_LIST), "");
    EXPECT_STREQ(NodeKindText(-1), "");
    EXPECT_STREQ(BuiltInName(FN_FLOAT_BITS_TO_UINT), "floatBitsToUint");
    EXPECT_STREQ(BuiltInName(FN_UNPACK_UNORM4_TO_FLOAT4), "unpackUnorm4ToFloat4");
    EXPECT_STREQ(BuiltInName(CTOR_FLOAT4X4), "float4x4");
    EXPECT_STREQ(BuiltInName(NODE_NO_CODE), "");
}
