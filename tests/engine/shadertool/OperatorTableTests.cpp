/*
 * Checks the operator overload table from three sides: how many entries an operator's list holds,
 * in what order they stand, and which entry a lookup picks for given operand types. Operand types
 * are written as short codes that are turned into real types, and the type of the chosen entry is
 * turned back into the same notation, so expectations compare as plain strings. The tests share
 * one table that is built at the first use and then only read. The order checks matter to the
 * lookup checks, because the lookup settles on the first entry that accepts the operands.
 */
#include <gtest/gtest.h>

#include <string>

#include "shadertool/OperatorTable.h"

using namespace ShaderTool;

namespace
{

// The local static is built on the first call, and the const reference keeps one test from
// changing the table for the next.
const OperatorTable& Table()
{
    static OperatorTable table;
    return table;
}

// Short codes make the expectations readable: "f3", "fx4", "i", "u2", "b".
Type T(const char* code)
{
    std::string c(code);
    // Any first letter other than b, i or u falls through to Float, so a mistyped code gives a
    // float type and no error.
    TypeKind kind = c[0] == 'b'   ? TypeKind::Bool
                    : c[0] == 'i' ? TypeKind::Int
                    : c[0] == 'u' ? TypeKind::UInt
                                  : TypeKind::Float;
    // The length test keeps "f3" out of this branch: "fx4" has three characters with x in the
    // middle and gives '4' - '0' = 4, a 4x4 matrix.
    if (c.size() == 3 && c[1] == 'x')
    {
        return MakeMatrixType(c[2] - '0');
    }
    return MakeVectorType(kind, c.size() == 1 ? 1 : c[1] - '0');
}

// The short code of the resolved result, or "none".
std::string Resolve(int code, const char* left, const char* right, bool isAssignment = false)
{
    Type leftType = T(left);
    Type rightType = right != nullptr ? T(right) : Type();
    // A null right pointer is how the lookup is told that the operator is unary; the default Type
    // made above is then never passed on.
    int index =
        Table().FindMatch(code, leftType, right != nullptr ? &rightType : nullptr, isAssignment, false);
    if (index < 0)
    {
        return "none";
    }
    // The index counts within this operator's own list, so it must be used with the list of the
    // same code.
    return TypeToString((*Table().GetList(code))[index].result, true).CStr();
}

} // namespace

TEST(OperatorTable, EntryCountsPerOperator)
{
    const OperatorTable& table = Table();
    ASSERT_EQ(table.SlotCount(), 42);
    // The 42 numbers below add up to this total, so a new overload changes both this value and one
    // slot.
    EXPECT_EQ(table.TotalCount(), 577);
    const int expected[42] = {8, 0, 1, 11, 4,  15, 15, 15, 15, 39, 16, 27, 8, 27, 8,  14, 30, 8,  8,  27, 8,
                              8, 8, 8, 36, 16, 3,  3,  8,  3,  3,  1,  1,  0, 14, 42, 16, 8,  24, 39, 16, 16};
    for (int code = 0; code < 42; ++code)
    {
        // Slots 1 and 33 hold no entries but still have a list with count 0, so the pointer can be
        // followed for every code in the loop.
        EXPECT_EQ(table.GetList(code)->count, expected[code])
            << "operator " << code << " " << NodeKindText(code);
    }
    EXPECT_EQ(table.GetList(42), nullptr);
}

TEST(OperatorTable, UnaryEntriesHaveAVoidScalarRight)
{
    for (int code : {0, 2, 3, 4, 5, 6, 7, 8})
    {
        for (const OperatorOverload& entry : *Table().GetList(code))
        {
            EXPECT_EQ(entry.right.kind, TypeKind::Void);
            EXPECT_EQ(entry.right.components, 1);
            // The result has the operand type of the entry, not that of the argument: negating a
            // uint resolves to float because it matches a float entry.
            EXPECT_STREQ(TypeToString(entry.result, true).CStr(), TypeToString(entry.left, true).CStr());
        }
    }
}

TEST(OperatorTable, ScalarEntriesComeIntUintFloat)
{
    // For every shape the int entry precedes the uint entry, which precedes the float entry.
    for (int code : {OP_ADD, OP_SUBTRACT, OP_DIVIDE, OP_MULTIPLY, OP_ASSIGN_ADD, OP_GREATER, OP_LESS_EQUAL})
    {
        const OperatorList& list = *Table().GetList(code);
        ASSERT_GE(list.count, 3);
        EXPECT_EQ(list[0].left.kind, TypeKind::Int) << code;
        EXPECT_EQ(list[1].left.kind, TypeKind::UInt) << code;
        EXPECT_EQ(list[2].left.kind, TypeKind::Float) << code;
    }
    // The "+" list: S, G(int), G(uint), I(float), M3.
    const OperatorList& add = *Table().GetList(OP_ADD);
    // The 39 pairs are 3 scalar ones, then 9 for int, 9 for uint, 9 for float vectors and 9 for
    // matrices.
    const char* order[] = {"i,i",     "u,u",   "f,f",   "i,i2",    "i,i3",  "i,i4",  "i2,i",   "i2,i2",
                           "i3,i",    "i3,i3", "i4,i",  "i4,i4",   "u,u2",  "u,u3",  "u,u4",   "u2,u",
                           "u2,u2",   "u3,u",  "u3,u3", "u4,u",    "u4,u4", "f,f2",  "f2,f",   "f2,f2",
                           "f,f3",    "f3,f",  "f3,f3", "f,f4",    "f4,f",  "f4,f4", "f,fx2",  "fx2,f",
                           "fx2,fx2", "f,fx3", "fx3,f", "fx3,fx3", "f,fx4", "fx4,f", "fx4,fx4"};
    ASSERT_EQ(add.count, 39);
    for (int i = 0; i < 39; ++i)
    {
        std::string pair = std::string(TypeToString(add[i].left, true).CStr()) + "," +
                           TypeToString(add[i].right, true).CStr();
        EXPECT_EQ(pair, order[i]) << i;
    }
}

// Conversions run from int to uint to float and not back. For int + uint the int entry refuses the
// uint operand, and the uint entry that follows accepts both, so the result is "u".
TEST(OperatorTable, FirstMatchResolution)
{
    struct Case
    {
        int code;
        const char* left;
        const char* right; // null: unary
        const char* result;
        bool isAssignment;
    } cases[] = {
        {OP_ADD, "i", "i", "i", false},
        {OP_ADD, "i", "f", "f", false},
        {OP_ADD, "u", "i", "u", false},
        {OP_ADD, "i", "u", "u", false},
        {OP_ADD, "i2", "u", "u2", false},
        {OP_MULTIPLY, "i", "f3", "f3", false},
        {OP_UNARY_PLUS, "f", nullptr, "none", false},
        {OP_UNARY_PLUS, "u", nullptr, "none", false},
        {OP_UNARY_PLUS, "i3", nullptr, "i3", false},
        {OP_NEGATE, "u", nullptr, "f", false},
        {OP_MULTIPLY, "f3", "fx3", "f3", false},
        {OP_MULTIPLY, "fx3", "f3", "none", false},
        {OP_DIVIDE, "f", "fx2", "none", false},
        {OP_SUBTRACT, "f", "fx2", "fx2", false},
        {OP_ADD, "f", "fx2", "fx2", false},
        {OP_LESS, "f2", "f2", "none", false},
        {OP_LESS, "i", "f", "b", false},
        {OP_EQUAL, "fx4", "fx4", "b", false},
        {OP_INDEX, "fx4", "u", "f4", false},
        {OP_INDEX, "f3", "i", "f", false},
        {OP_MODULO, "f", "f", "none", false},
        {OP_MODULO, "i", "i2", "none", false},
        {OP_LEFT_SHIFT, "i", "u", "u", false},
        {OP_LOGICAL_NOT, "b", nullptr, "b", false},
        {OP_BITWISE_NOT, "f", nullptr, "none", false},
        {OP_CONDITIONAL, "b", "fx3", "fx3", false},
        // An assignment converts the value but never the target.
        {OP_ASSIGN, "f", "i", "f", true},
        {OP_ASSIGN, "i", "f", "none", true},
        {OP_ASSIGN, "u", "i", "u", true},
        {OP_ASSIGN, "i", "u", "none", true},
        {OP_ASSIGN_MULTIPLY, "f4", "fx4", "f4", true},
        {OP_ASSIGN_MULTIPLY, "fx4", "f4", "none", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Resolve(c.code, c.left, c.right, c.isAssignment), c.result)
            << c.left << " " << NodeKindText(c.code) << " " << (c.right ? c.right : "");
    }
}

TEST(OperatorTable, ArrayOperandsNeedPermissionAndEqualSizes)
{
    Type leftArray = MakeScalarType(TypeKind::Float);
    leftArray.arraySize = 4;
    Type rightArray = leftArray;
    EXPECT_LT(Table().FindMatch(OP_ASSIGN, leftArray, &rightArray, true, false), 0);
    // The two calls differ in the last argument alone, which permits array operands; without it
    // even equal arrays of 4 are refused.
    EXPECT_GE(Table().FindMatch(OP_ASSIGN, leftArray, &rightArray, true, true), 0);
    Type shorter = leftArray;
    shorter.arraySize = 2;
    EXPECT_LT(Table().FindMatch(OP_ASSIGN, leftArray, &shorter, true, true), 0);
}
