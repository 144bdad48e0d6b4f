// The operand types every operator of the shader language accepts and the type it yields.
#pragma once

#include "cv/Array.h"
#include "shadertool/Node.h"
#include "shadertool/ShaderType.h"

namespace ShaderTool
{

struct OperatorOverload
{
    Type left;
    Type right; // a Void scalar for unary operators
    Type result;
};

using OperatorList = Array<OperatorOverload>;

// One list per operator code 0-41, searched in order: the first acceptable entry decides, so the order in
// which entries are added is part of the language.
class OperatorTable
{
  public:
    // Makes the 42 empty lists and fills them with the built-in overloads.
    OperatorTable();
    ~OperatorTable() { Release(); }
    OperatorTable(const OperatorTable&) = delete;
    OperatorTable& operator=(const OperatorTable&) = delete;

    // Appends {left, right, result} to the list of code; codes outside 0-41 are ignored.
    void Add(int32_t code, const Type& result, const Type& left, const Type& right);
    void AddSlot(const OperatorList& slot);
    void AddBuiltInOverloads();
    void Release();

    int SlotCount() const { return slots.count; }
    const OperatorList* GetList(int32_t code) const;
    int TotalCount() const;

    // Index of the first entry accepting the operands (right null for a unary operator), or -1. The left
    // operand converts only when isAssignment is false; array operands only with allowArrays.
    int FindMatch(int32_t code, const Type& left, const Type* right, bool isAssignment,
                  bool allowArrays) const;

    Array<OperatorList> slots;
};

} // namespace ShaderTool
