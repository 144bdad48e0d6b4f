/*
 * Builds, checks, compares and prints the Type values that describe shader variables. The Make
 * functions set only the fields their kind uses and leave the rest at the defaults of Type, and
 * IsCompleteType refuses combinations that do not belong together, such as a texture with
 * components. TypesMatch compares two values field by field, TypeToString turns one into text, and
 * TypeFromSpecifier builds one from a TypeSpecifier. The functions keep no state between calls, so
 * they need no set order.
 */
#include "shadertool/ShaderType.h"

#include <cstring>

namespace ShaderTool
{

Type MakeScalarType(TypeKind kind)
{
    return MakeVectorType(kind, 1);
}

Type MakeVectorType(TypeKind kind, int components)
{
    Type type;
    type.kind = kind;
    type.components = components;
    return type;
}

Type MakeMatrixType(int size)
{
    Type type;
    type.kind = TypeKind::Float;
    type.matrixSize = size;
    return type;
}

Type MakeTextureType(int dimension)
{
    Type type;
    type.kind = TypeKind::Texture;
    type.textureDimension = dimension;
    type.qualifiers = kQualifierConst;
    return type;
}

Type MakeImageType()
{
    Type type;
    type.kind = TypeKind::Image;
    type.imageDimension = 0;
    type.qualifiers = kQualifierConst;
    return type;
}

Type MakeStructType(const char* name)
{
    Type type;
    type.kind = TypeKind::Struct;
    type.name = name;
    return type;
}

bool IsCompleteType(const Type& type)
{
    switch (type.kind)
    {
    case TypeKind::Bool:
    case TypeKind::Float:
    case TypeKind::Int:
    case TypeKind::UInt:
        // A matrix is complete only as float: a bool or integer kind with a matrix size is
        // refused.
        if (type.matrixSize != 0 && type.kind != TypeKind::Float)
        {
            return false;
        }
        return type.name.IsEmpty();
    case TypeKind::Void:
        return type.arraySize == 0 && type.components <= 1 && type.matrixSize == 0 && !type.isBuffer &&
               type.name.IsEmpty();
    case TypeKind::Image:
    case TypeKind::Struct:
    case TypeKind::Texture:
        if (type.components != 0 || type.matrixSize != 0 || type.isBuffer)
        {
            return false;
        }
        if (type.kind == TypeKind::Texture && type.textureDimension == kNoTextureDimension)
        {
            return false;
        }
        if (type.kind == TypeKind::Image && type.imageDimension == kNoImageDimension)
        {
            return false;
        }
        // Of these three kinds only a struct may carry a name.
        return type.kind == TypeKind::Struct || type.name.IsEmpty();
    default:
        return false;
    }
}

// The check runs one way, from actual to expected. Components, matrix size and texture dimension
// must be equal, so a conversion changes the scalar kind but not the shape. With allowConversion,
// int or uint is accepted where float is expected, and int where uint is expected; a float given
// for an int is refused. Qualifiers are not compared.
bool TypesMatch(const Type& expected, const Type& actual, bool allowConversion, bool allowArrays)
{
    if (expected.components != actual.components || expected.matrixSize != actual.matrixSize ||
        expected.textureDimension != actual.textureDimension)
    {
        return false;
    }
    if (actual.arraySize != 0 && !allowArrays)
    {
        return false;
    }
    if (expected.isBuffer != actual.isBuffer)
    {
        return false;
    }
    if ((!expected.name.IsEmpty() || !actual.name.IsEmpty()) && !(expected.name == actual.name))
    {
        return false;
    }
    if (expected.kind == actual.kind)
    {
        return true;
    }
    if (!allowConversion)
    {
        return false;
    }
    if (expected.kind == TypeKind::Float && (actual.kind == TypeKind::Int || actual.kind == TypeKind::UInt))
    {
        return true;
    }
    return expected.kind == TypeKind::UInt && actual.kind == TypeKind::Int;
}

// A component count of 1 adds no digit, and components take priority over a matrix size. A float
// vector of 3 reads "f3" or "float3", a 4x4 matrix "fx4" or "float4x4". Buffer and array marks
// appear only in the short form, where a buffer of uint vectors of 3 starts with "b_u3".
String TypeToString(const Type& type, bool shortForm)
{
    String text;
    switch (type.kind)
    {
    case TypeKind::Bool:
        text = shortForm ? "b" : "bool";
        break;
    case TypeKind::Float:
        text = shortForm ? "f" : "float";
        break;
    case TypeKind::Int:
        text = shortForm ? "i" : "int";
        break;
    case TypeKind::UInt:
        text = shortForm ? "u" : "uint";
        break;
    case TypeKind::Void:
        text = shortForm ? "v" : "void";
        break;
    case TypeKind::Struct:
        if (shortForm)
        {
            text = "_";
            text.Append(type.name.CStr());
        }
        else
        {
            text = type.name;
        }
        break;
    case TypeKind::Texture:
        if (type.textureDimension == 0)
        {
            text = shortForm ? "t2" : "Texture2D";
        }
        else if (type.textureDimension == 1)
        {
            text = shortForm ? "t3" : "Texture3D";
        }
        else if (type.textureDimension == 2)
        {
            text = shortForm ? "tc" : "TextureCube";
        }
        break;
    case TypeKind::Image:
        if (type.imageDimension == 0)
        {
            text = shortForm ? "im2" : "Image2D";
        }
        break;
    default:
        break;
    }
    if (type.components >= 2)
    {
        text.AppendFormat("%i", type.components);
    }
    else if (type.matrixSize >= 1)
    {
        if (shortForm)
        {
            text.AppendFormat("x%i", type.matrixSize);
        }
        else
        {
            text.AppendFormat("%ix%i", type.matrixSize, type.matrixSize);
        }
    }
    if (shortForm)
    {
        if (type.isBuffer)
        {
            String buffer("b_");
            buffer.Append(text.CStr());
            text = buffer;
        }
        if (type.arraySize != 0)
        {
            text.AppendFormat("[%i", type.arraySize);
        }
    }
    return text;
}

Type TypeFromSpecifier(const TypeSpecifier& specifier)
{
    Type type;
    if (specifier.kind == (int32_t)TypeKind::Texture)
    {
        type.kind = TypeKind::Texture;
        type.textureDimension = specifier.textureDimension;
        type.qualifiers = kQualifierConst;
        return type;
    }
    type.arraySize = specifier.arraySize;
    type.qualifiers = specifier.qualifiers;
    if (specifier.kind == (int32_t)TypeKind::Struct)
    {
        type.kind = TypeKind::Struct;
        int length = specifier.nameLength;
        // A length outside 0 to kMaxTokenLength is not used. The name is measured instead, and the
        // bound stops the scan even when no zero byte ends it.
        if (length < 0 || length > kMaxTokenLength)
        {
            length = (int)strnlen(specifier.name, kMaxTokenLength);
        }
        type.name.Assign(specifier.name, length);
        return type;
    }
    // A matrix size overrides the kind in the specifier, since a matrix is float.
    if (specifier.matrixSize >= 1)
    {
        type.kind = TypeKind::Float;
        type.matrixSize = specifier.matrixSize;
        return type;
    }
    // The number is checked before the cast, so an unknown kind becomes None. This relies on None
    // being the last enumerator a specifier may hold.
    type.kind = (specifier.kind >= 0 && specifier.kind <= (int32_t)TypeKind::None) ? (TypeKind)specifier.kind
                                                                                   : TypeKind::None;
    type.components = specifier.components;
    return type;
}

} // namespace ShaderTool
