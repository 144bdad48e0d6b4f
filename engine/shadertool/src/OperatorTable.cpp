#include "shadertool/OperatorTable.h"

#include <initializer_list>

namespace ShaderTool
{

namespace
{

Type Scalar(TypeKind kind)
{
    return MakeScalarType(kind);
}

Type Vector(TypeKind kind, int n)
{
    return MakeVectorType(kind, n);
}

Type VoidScalar()
{
    return MakeScalarType(TypeKind::Void);
}

// The 16 value types in assignment order.
Array<Type> ValueTypes()
{
    Array<Type> types;
    types.Add(Scalar(TypeKind::Bool));
    types.Add(Scalar(TypeKind::Int));
    types.Add(Scalar(TypeKind::UInt));
    types.Add(Scalar(TypeKind::Float));
    for (TypeKind kind : {TypeKind::Int, TypeKind::UInt, TypeKind::Float})
    {
        for (int n = 2; n <= 4; ++n)
        {
            types.Add(Vector(kind, n));
        }
    }
    for (int n = 2; n <= 4; ++n)
    {
        types.Add(MakeMatrixType(n));
    }
    return types;
}

// int, uint, int2-4, uint2-4: the operands of the bitwise operators.
Array<Type> IntegerTypes()
{
    Array<Type> types;
    types.Add(Scalar(TypeKind::Int));
    types.Add(Scalar(TypeKind::UInt));
    for (TypeKind kind : {TypeKind::Int, TypeKind::UInt})
    {
        for (int n = 2; n <= 4; ++n)
        {
            types.Add(Vector(kind, n));
        }
    }
    return types;
}

class Builder
{
  public:
    explicit Builder(OperatorTable& table) : table(table) {}

    void Binary(int code, const Type& left, const Type& right, const Type& result)
    {
        table.Add(code, result, left, right);
    }
    // The result is the non-scalar operand's type.
    void Binary(int code, const Type& left, const Type& right)
    {
        bool leftScalar = left.components == 1 && left.matrixSize == 0;
        table.Add(code, leftScalar ? right : left, left, right);
    }
    void Unary(int code, const Type& operand) { table.Add(code, operand, operand, VoidScalar()); }

    void S(int code)
    {
        for (TypeKind kind : {TypeKind::Int, TypeKind::UInt, TypeKind::Float})
        {
            Binary(code, Scalar(kind), Scalar(kind));
        }
    }
    void G(int code, TypeKind b)
    {
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, Scalar(b), Vector(b, n));
        }
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, Vector(b, n), Scalar(b));
            Binary(code, Vector(b, n), Vector(b, n));
        }
    }
    void I(int code, TypeKind b)
    {
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, Scalar(b), Vector(b, n));
            Binary(code, Vector(b, n), Scalar(b));
            Binary(code, Vector(b, n), Vector(b, n));
        }
    }
    void V(int code, TypeKind b)
    {
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, Vector(b, n), Scalar(b));
            Binary(code, Vector(b, n), Vector(b, n));
        }
    }
    void M3(int code)
    {
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, Scalar(TypeKind::Float), MakeMatrixType(n));
            Binary(code, MakeMatrixType(n), Scalar(TypeKind::Float));
            Binary(code, MakeMatrixType(n), MakeMatrixType(n));
        }
    }
    void M2(int code)
    {
        for (int n = 2; n <= 4; ++n)
        {
            Binary(code, MakeMatrixType(n), Scalar(TypeKind::Float));
            Binary(code, MakeMatrixType(n), MakeMatrixType(n));
        }
    }
    void Bitwise(int code)
    {
        for (const Type& type : IntegerTypes())
        {
            Binary(code, type, type, type);
        }
    }
    void SameTypePairs(int code, bool toBool)
    {
        for (const Type& type : ValueTypes())
        {
            Binary(code, type, type, toBool ? Scalar(TypeKind::Bool) : type);
        }
    }
    void ScalarComparison(int code)
    {
        for (TypeKind kind : {TypeKind::Int, TypeKind::UInt, TypeKind::Float})
        {
            Binary(code, Scalar(kind), Scalar(kind), Scalar(TypeKind::Bool));
        }
    }
    // Increment and decrement forms.
    void Step(int code)
    {
        Unary(code, Scalar(TypeKind::Int));
        Unary(code, Scalar(TypeKind::UInt));
        Unary(code, Scalar(TypeKind::Float));
        for (TypeKind kind : {TypeKind::Int, TypeKind::UInt, TypeKind::Float})
        {
            for (int n = 2; n <= 4; ++n)
            {
                Unary(code, Vector(kind, n));
            }
        }
        for (int n = 2; n <= 4; ++n)
        {
            Unary(code, MakeMatrixType(n));
        }
    }

  private:
    OperatorTable& table;
};

} // namespace

OperatorTable::OperatorTable()
{
    slots.SetCapacity(kOperatorCodeCount);
    OperatorList empty;
    for (int i = 0; i < kOperatorCodeCount; ++i)
    {
        AddSlot(empty);
    }
    AddBuiltInOverloads();
}

void OperatorTable::AddSlot(const OperatorList& slot)
{
    slots.Add(slot);
}

void OperatorTable::Add(int32_t code, const Type& result, const Type& left, const Type& right)
{
    if (code < 0 || code >= slots.count)
    {
        return;
    }
    OperatorOverload entry;
    entry.left = left;
    entry.right = right;
    entry.result = result;
    slots[code].Add(entry);
}

void OperatorTable::Release()
{
    for (int i = 0; i < slots.count; ++i)
    {
        slots[i].Free();
    }
    slots.Free();
}

const OperatorList* OperatorTable::GetList(int32_t code) const
{
    if (code < 0 || code >= slots.count)
    {
        return nullptr;
    }
    return &slots[code];
}

int OperatorTable::TotalCount() const
{
    int total = 0;
    for (int i = 0; i < slots.count; ++i)
    {
        total += slots[i].count;
    }
    return total;
}

int OperatorTable::FindMatch(int32_t code, const Type& left, const Type* right, bool isAssignment,
                             bool allowArrays) const
{
    const OperatorList* list = GetList(code);
    if (list == nullptr)
    {
        return -1;
    }
    Type voidRight = VoidScalar();
    const Type& rightType = right != nullptr ? *right : voidRight;
    if (rightType.arraySize != 0 && !allowArrays)
    {
        return -1;
    }
    for (int i = 0; i < list->count; ++i)
    {
        const OperatorOverload& entry = (*list)[i];
        if (!TypesMatch(entry.left, left, !isAssignment, allowArrays))
        {
            continue;
        }
        const Type& expected = entry.right;
        if (expected.components != rightType.components || expected.matrixSize != rightType.matrixSize ||
            expected.textureDimension != rightType.textureDimension ||
            expected.isBuffer != rightType.isBuffer)
        {
            continue;
        }
        if ((!expected.name.IsEmpty() || !rightType.name.IsEmpty()) && !(expected.name == rightType.name))
        {
            continue;
        }
        bool kindOk = expected.kind == rightType.kind ||
                      (expected.kind == TypeKind::Float &&
                       (rightType.kind == TypeKind::Int || rightType.kind == TypeKind::UInt)) ||
                      (expected.kind == TypeKind::UInt && rightType.kind == TypeKind::Int);
        if (!kindOk || left.arraySize != rightType.arraySize)
        {
            continue;
        }
        return i;
    }
    return -1;
}

void OperatorTable::AddBuiltInOverloads()
{
    Builder b(*this);
    const TypeKind kInt = TypeKind::Int;
    const TypeKind kUInt = TypeKind::UInt;
    const TypeKind kFloat = TypeKind::Float;

    // 0 "~"
    for (const Type& type : IntegerTypes())
    {
        b.Unary(OP_BITWISE_NOT, type);
    }
    // 2 "!"
    b.Unary(OP_LOGICAL_NOT, Scalar(TypeKind::Bool));
    // 5 to 8: the increments and decrements
    for (int code = OP_POST_DECREMENT; code <= OP_PRE_INCREMENT; ++code)
    {
        b.Step(code);
    }
    // 9 "+"
    b.S(OP_ADD);
    b.G(OP_ADD, kInt);
    b.G(OP_ADD, kUInt);
    b.I(OP_ADD, kFloat);
    b.M3(OP_ADD);
    // 10 "="
    b.SameTypePairs(OP_ASSIGN, false);
    // 11 "+=", 13 "/=", 19 "-=" share one shape; 16 "*=" adds the row vector times matrix.
    for (int code = OP_ASSIGN_ADD; code <= OP_ASSIGN_XOR; ++code)
    {
        switch (code)
        {
        case OP_ASSIGN_ADD:
        case OP_ASSIGN_DIVIDE:
        case OP_ASSIGN_SUBTRACT:
            b.S(code);
            b.V(code, kInt);
            b.V(code, kUInt);
            b.V(code, kFloat);
            b.M2(code);
            break;
        case OP_ASSIGN_MULTIPLY:
            b.S(code);
            b.V(code, kInt);
            b.V(code, kUInt);
            for (int n = 2; n <= 4; ++n)
            {
                b.Binary(code, Vector(kFloat, n), Scalar(kFloat));
                b.Binary(code, Vector(kFloat, n), Vector(kFloat, n));
                b.Binary(code, Vector(kFloat, n), MakeMatrixType(n), Vector(kFloat, n));
            }
            b.M2(code);
            break;
        case OP_ASSIGN_MODULO:
            b.Binary(code, Scalar(kInt), Scalar(kInt));
            b.Binary(code, Scalar(kUInt), Scalar(kUInt));
            b.V(code, kInt);
            b.V(code, kUInt);
            break;
        default: // &=, <<=, |=, >>=, ^=
            b.Bitwise(code);
            break;
        }
    }
    // 21 "&", 22 "|", 23 "^"
    b.Bitwise(OP_BITWISE_AND);
    b.Bitwise(OP_BITWISE_OR);
    b.Bitwise(OP_BITWISE_XOR);
    // 24 "/": no scalar divided by a matrix
    b.S(OP_DIVIDE);
    b.I(OP_DIVIDE, kInt);
    b.I(OP_DIVIDE, kUInt);
    b.I(OP_DIVIDE, kFloat);
    b.M2(OP_DIVIDE);
    // 25 "=="
    b.SameTypePairs(OP_EQUAL, true);
    // 26 ">", 27 ">="
    b.ScalarComparison(OP_GREATER);
    b.ScalarComparison(OP_GREATER_EQUAL);
    // 28 "<<"
    b.Bitwise(OP_LEFT_SHIFT);
    // 29 "<", 30 "<="
    b.ScalarComparison(OP_LESS);
    b.ScalarComparison(OP_LESS_EQUAL);
    // 31 "&&", 32 "||"
    b.Binary(OP_LOGICAL_AND, Scalar(TypeKind::Bool), Scalar(TypeKind::Bool), Scalar(TypeKind::Bool));
    b.Binary(OP_LOGICAL_OR, Scalar(TypeKind::Bool), Scalar(TypeKind::Bool), Scalar(TypeKind::Bool));
    // 34 "%"
    b.Binary(OP_MODULO, Scalar(kInt), Scalar(kInt));
    b.Binary(OP_MODULO, Scalar(kUInt), Scalar(kUInt));
    b.V(OP_MODULO, kInt);
    b.V(OP_MODULO, kUInt);
    // 35 "*": the only vector-matrix product has the row vector on the left
    b.S(OP_MULTIPLY);
    b.G(OP_MULTIPLY, kInt);
    b.G(OP_MULTIPLY, kUInt);
    for (int n = 2; n <= 4; ++n)
    {
        b.Binary(OP_MULTIPLY, Scalar(kFloat), Vector(kFloat, n));
        b.Binary(OP_MULTIPLY, Vector(kFloat, n), Scalar(kFloat));
        b.Binary(OP_MULTIPLY, Vector(kFloat, n), Vector(kFloat, n));
        b.Binary(OP_MULTIPLY, Vector(kFloat, n), MakeMatrixType(n), Vector(kFloat, n));
    }
    b.M3(OP_MULTIPLY);
    // 3 "-" (unary): no uint type
    b.Unary(OP_NEGATE, Scalar(kInt));
    b.Unary(OP_NEGATE, Scalar(kFloat));
    for (TypeKind kind : {kInt, kFloat})
    {
        for (int n = 2; n <= 4; ++n)
        {
            b.Unary(OP_NEGATE, Vector(kind, n));
        }
    }
    for (int n = 2; n <= 4; ++n)
    {
        b.Unary(OP_NEGATE, MakeMatrixType(n));
    }
    // 36 "!="
    b.SameTypePairs(OP_NOT_EQUAL, true);
    // 4 "+" (unary): int types only
    b.Unary(OP_UNARY_PLUS, Scalar(kInt));
    for (int n = 2; n <= 4; ++n)
    {
        b.Unary(OP_UNARY_PLUS, Vector(kInt, n));
    }
    // 37 ">>"
    b.Bitwise(OP_RIGHT_SHIFT);
    // 38 "[]": a matrix subscript yields a row vector
    for (TypeKind kind : {kInt, kUInt, kFloat})
    {
        for (int n = 2; n <= 4; ++n)
        {
            b.Binary(OP_INDEX, Vector(kind, n), Scalar(kInt), Scalar(kind));
            b.Binary(OP_INDEX, Vector(kind, n), Scalar(kUInt), Scalar(kind));
        }
    }
    for (int n = 2; n <= 4; ++n)
    {
        b.Binary(OP_INDEX, MakeMatrixType(n), Scalar(kInt), Vector(kFloat, n));
        b.Binary(OP_INDEX, MakeMatrixType(n), Scalar(kUInt), Vector(kFloat, n));
    }
    // 39 "-"
    b.S(OP_SUBTRACT);
    b.I(OP_SUBTRACT, kInt);
    b.I(OP_SUBTRACT, kUInt);
    b.I(OP_SUBTRACT, kFloat);
    b.M3(OP_SUBTRACT);
    // 40 "?": the condition with each value type
    for (const Type& type : ValueTypes())
    {
        b.Binary(OP_CONDITIONAL, Scalar(TypeKind::Bool), type, type);
    }
    // 41 ":"
    b.SameTypePairs(OP_BRANCH, false);
}

} // namespace ShaderTool
