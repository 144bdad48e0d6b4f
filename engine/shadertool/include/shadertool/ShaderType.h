// The type description every typed syntax record, operator entry and built-in carries, and its names.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "shadertool/Token.h"

namespace ShaderTool
{

enum class TypeKind : int32_t
{
    Bool = 0,
    Float = 1,
    Image = 2,
    Int = 3,
    Struct = 4,
    Texture = 5,
    UInt = 6,
    Void = 7,
    None = 8,
};

constexpr uint32_t kQualifierConst = 1;
constexpr int32_t kNoTextureDimension = 3;
constexpr int32_t kNoImageDimension = 1;

struct Type
{
    String name;
    int32_t arraySize = 0; // 0 none, n > 0 elements, -1 unsized
    TypeKind kind = TypeKind::None;
    int32_t components = 0;
    int32_t imageDimension = kNoImageDimension; // 0: 2D storage image
    int32_t matrixSize = 0;
    uint32_t qualifiers = 0;
    int32_t textureDimension = kNoTextureDimension; // 0 2D, 1 3D, 2 cube
    bool isBuffer = false;
    bool isConstant = false;
    bool isIndexBuffer = false;
};

// Plain value types: no name, no array, no qualifiers, no flags.
Type MakeScalarType(TypeKind kind);
Type MakeVectorType(TypeKind kind, int components);
Type MakeMatrixType(int size);
// Textures and images are always const.
Type MakeTextureType(int dimension);
Type MakeImageType();
Type MakeStructType(const char* name);

// True for kinds that are never complete or shapes the language cannot declare.
bool IsCompleteType(const Type& type);

// Whether a value of type actual is accepted where expected is wanted: same shape, buffer flag and name,
// and the same kind or, with conversion allowed, int to uint or float and uint to float.
bool TypesMatch(const Type& expected, const Type& actual, bool allowConversion, bool allowArrays);

// The long name ("float3", "Texture2D", a structure's name) or the short signature code ("f3", "t2", "_S").
String TypeToString(const Type& type, bool shortForm);

// What the grammar keeps for a type_specifier before it becomes a Type.
struct TypeSpecifier
{
    int32_t kind = (int32_t)TypeKind::None; // None: a name that is not a type (a named call)
    int32_t constructorCode = 116;
    int32_t textureDimension = kNoTextureDimension;
    int32_t arraySize = 0;
    int32_t components = 0;
    int32_t matrixSize = 0;
    uint32_t qualifiers = 0;
    int32_t nameLength = 0;
    char name[kMaxTokenLength + 1] = {};
};

Type TypeFromSpecifier(const TypeSpecifier& specifier);

} // namespace ShaderTool
