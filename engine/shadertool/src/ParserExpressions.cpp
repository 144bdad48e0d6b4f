// Semantic actions for expressions: lookup, members and swizzles, indexing, operators, calls and the implicit
// conversions they write into the tree.
#include <cstdint>
#include <cstring>

#include "shadertool/Parser.h"

namespace ShaderTool
{

namespace
{

constexpr int kMaxMemberNameLength = 127;

bool IsArithmeticAssignment(int32_t code)
{
    switch (code)
    {
    case OP_ASSIGN:
    case OP_ASSIGN_ADD:
    case OP_ASSIGN_DIVIDE:
    case OP_ASSIGN_MODULO:
    case OP_ASSIGN_MULTIPLY:
    case OP_ASSIGN_SUBTRACT:
        return true;
    default:
        return false;
    }
}

// Operators that write their operand although they are resolved like plain operators: they need a
// modifiable l-value just as much as an assignment does.
bool WritesOperand(int32_t code)
{
    switch (code)
    {
    case OP_POST_DECREMENT:
    case OP_POST_INCREMENT:
    case OP_PRE_DECREMENT:
    case OP_PRE_INCREMENT:
    case OP_ASSIGN_AND:
    case OP_ASSIGN_LEFT_SHIFT:
    case OP_ASSIGN_OR:
    case OP_ASSIGN_RIGHT_SHIFT:
    case OP_ASSIGN_XOR:
        return true;
    default:
        return false;
    }
}

int SwizzleIndex(char c, int* set)
{
    const char* const sets[2] = {"xyzw", "rgba"};
    for (int s = 0; s < 2; ++s)
    {
        const char* found = c != 0 ? strchr(sets[s], c) : nullptr;
        if (found != nullptr)
        {
            *set = s;
            return (int)(found - sets[s]) + 1;
        }
    }
    return 0;
}

const Type& TypeOrNone(const Node* node)
{
    static const Type kNone;
    const Type* type = GetNodeType(node);
    return type != nullptr ? *type : kNone;
}

bool IsIntegerKind(TypeKind kind)
{
    return kind == TypeKind::Int || kind == TypeKind::UInt;
}

// The integer value of a literal's text as the language reads it: "0x" hexadecimal, a leading "0" octal,
// a suffix ignored, wrapped to 32 bits.
int32_t LiteralIntegerValue(const char* text)
{
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text += 2;
    }
    else if (text[0] == '0')
    {
        base = 8;
    }
    uint32_t value = 0;
    for (; *text != 0; ++text)
    {
        unsigned digit = *text >= '0' && *text <= '9'   ? (unsigned)(*text - '0')
                         : *text >= 'a' && *text <= 'f' ? (unsigned)(*text - 'a' + 10)
                         : *text >= 'A' && *text <= 'F' ? (unsigned)(*text - 'A' + 10)
                                                        : 99u;
        if (digit >= base)
        {
            break;
        }
        value = value * base + digit;
    }
    return (int32_t)value;
}

} // namespace

Variable* Parser::FindVariable(const Token& name)
{
    Variable* variable = symbols.Find(name.text);
    if (variable != nullptr)
    {
        return variable;
    }
    ReportErrorFormat(name.line, name.column, "undeclared identifier '%s'.", name.text);
    Token empty;
    empty.Preset();
    return NewVariable(Type(), empty);
}

const Type* Parser::FindStructMember(const char* structName, const char* memberName) const
{
    return structs.FindMember(structName, memberName);
}

Type Parser::GetMemberType(const Node* object, const char* name, bool* repeatsComponent)
{
    Type result;
    if (repeatsComponent != nullptr)
    {
        *repeatsComponent = false;
    }
    const Type& objectType = TypeOrNone(object);
    if (objectType.kind == TypeKind::Struct)
    {
        if (const Type* member = FindStructMember(objectType.name.CStr(), name))
        {
            result = *member;
        }
    }
    else if (objectType.components >= 2)
    {
        int length = (int)strnlen(name, 5);
        int set = -1;
        int highest = 0;
        bool valid = length >= 1 && length <= 4;
        bool repeats = false;
        for (int i = 0; valid && i < length; ++i)
        {
            int letterSet = -1;
            int index = SwizzleIndex(name[i], &letterSet);
            if (index == 0 || (set >= 0 && letterSet != set))
            {
                valid = false;
                break;
            }
            set = letterSet;
            highest = index > highest ? index : highest;
            for (int j = 0; j < i; ++j)
            {
                repeats = repeats || name[j] == name[i];
            }
        }
        if (valid && highest <= objectType.components)
        {
            result.kind = objectType.kind;
            result.components = length;
            result.qualifiers = objectType.qualifiers;
            if (repeatsComponent != nullptr)
            {
                *repeatsComponent = repeats;
            }
        }
    }
    if (objectType.isConstant)
    {
        result.isConstant = true;
    }
    return result;
}

void Parser::ResolveMember(Expression* member, Node* object, const Token& name)
{
    if (member == nullptr || object == nullptr)
    {
        return;
    }
    bool repeats = false;
    Type type = GetMemberType(object, name.text, &repeats);
    member->type = type;
    if (IsCompleteType(type))
    {
        member->left = object;
        Token memberName;
        memberName.Preset();
        if (name.length <= kMaxMemberNameLength)
        {
            memcpy(memberName.text, name.text, (size_t)name.length + 1);
            memberName.length = name.length;
        }
        member->right = NewVariable(type, memberName);
        if (repeats)
        {
            member->flags |= kNodeRepeatsComponent;
        }
        return;
    }
    member->left = placeholder;
    member->right = placeholder;
    if (type.kind != TypeKind::None)
    {
        String objectName = TypeToString(TypeOrNone(object), false);
        ReportErrorFormat(member->line, member->column, "'%s' has no member '%s'.", objectName.CStr(),
                          name.text);
    }
}

void Parser::ResolveIndex(Expression* index, Node* base, Node* subscript)
{
    if (index == nullptr || base == nullptr || subscript == nullptr)
    {
        return;
    }
    const Type& baseType = TypeOrNone(base);
    if (baseType.isBuffer)
    {
        ResolveBufferIndex(index, base, subscript);
    }
    else if (baseType.arraySize != 0)
    {
        index->left = base;
        index->right = subscript;
        index->type = baseType;
        index->type.arraySize = 0;
    }
    else
    {
        ResolveOperator(index, base, subscript, false, false);
    }
}

void Parser::ResolveBufferIndex(Expression* index, Node* buffer, Node* subscript)
{
    if (index == nullptr)
    {
        return;
    }
    const Type bufferType = TypeOrNone(buffer);
    index->left = buffer;
    index->right = subscript;
    Type type;
    type.kind = bufferType.kind;
    type.components = bufferType.components;
    type.qualifiers = bufferType.qualifiers;
    type.isBuffer = bufferType.arraySize != 0;
    if (bufferType.isIndexBuffer)
    {
        if (bufferType.arraySize != 0)
        {
            type.isIndexBuffer = true;
        }
        else
        {
            ReportError(index->line, index->column,
                        "buffers of type 'INDEX' must be accessed via loadIndices() only.");
        }
    }
    index->type = type;
}

bool Parser::IsModifiableLValue(const Node* target) const
{
    const Type* type = GetNodeType(target);
    if (type == nullptr || !IsCompleteType(*type))
    {
        return false;
    }
    const Node* node = target;
    while (node != nullptr && node->nodeClass != NodeClass::Variable)
    {
        if (node->nodeClass != NodeClass::Expression)
        {
            return false;
        }
        const Expression* expression = static_cast<const Expression*>(node);
        if (expression->code == OP_MEMBER)
        {
            if (TypeOrNone(expression->left).components >= 2 &&
                (expression->flags & kNodeRepeatsComponent) != 0)
            {
                return false;
            }
        }
        else if (expression->code != OP_PARENTHESIS && expression->code != OP_INDEX)
        {
            return false;
        }
        node = expression->left;
    }
    if (node == nullptr)
    {
        return false;
    }
    return (type->qualifiers & kQualifierConst) == 0;
}

void Parser::CheckOperands(Expression* op, Node* left, Node* right)
{
    if (op == nullptr || left == nullptr)
    {
        return;
    }
    int32_t code = op->code;
    if (!IsArithmeticAssignment(code))
    {
        if (WritesOperand(code) && !IsModifiableLValue(left))
        {
            ReportError(op->line, op->column, "expression must be a modifiable l-value.");
            op->left = nullptr;
            op->right = nullptr;
            op->type = Type();
            return;
        }
        ResolveOperator(op, left, right, false, false);
        return;
    }
    if (pendingOutputs.count > 0)
    {
        MarkOutputWritten(left, right);
    }
    if ((op->flags & kNodeDeclarationAssignment) != 0)
    {
        if (code == OP_ASSIGN && TryStructAssignment(op, left, right))
        {
            return;
        }
        ResolveOperator(op, left, right, true, true);
        return;
    }
    if (!IsModifiableLValue(left))
    {
        ReportError(op->line, op->column, "expression must be a modifiable l-value.");
        op->left = nullptr;
        op->right = nullptr;
        op->type = Type();
        return;
    }
    if (code == OP_ASSIGN && TryStructAssignment(op, left, right))
    {
        return;
    }
    ResolveOperator(op, left, right, true, false);
}

bool Parser::TryStructAssignment(Expression* op, Node* left, Node* right)
{
    const Type& leftType = TypeOrNone(left);
    const Type& rightType = TypeOrNone(right);
    if (right == nullptr || leftType.kind != TypeKind::Struct || rightType.kind != TypeKind::Struct)
    {
        return false;
    }
    if (leftType.components != rightType.components || leftType.matrixSize != rightType.matrixSize ||
        leftType.textureDimension != rightType.textureDimension || leftType.isBuffer != rightType.isBuffer ||
        rightType.arraySize != 0 || !(leftType.name == rightType.name))
    {
        return false;
    }
    op->left = left;
    op->right = right;
    op->type = leftType;
    return true;
}

void Parser::ResolveOperator(Expression* op, Node* left, Node* right, bool isAssignment, bool allowArrays)
{
    if (op == nullptr)
    {
        return;
    }
    // Copies: coercing an operand may rewrite a literal's type in place.
    const Type leftType = TypeOrNone(left);
    const Type rightType = right != nullptr ? TypeOrNone(right) : MakeScalarType(TypeKind::Void);
    int match = operators.FindMatch(op->code, leftType, right != nullptr ? &rightType : nullptr, isAssignment,
                                    allowArrays);
    const OperatorList* list = operators.GetList(op->code);
    if (match < 0 || list == nullptr)
    {
        ReportErrorFormat(op->line, op->column, "no operator '%s' matches the operands.",
                          NodeKindText(op->code));
        op->left = nullptr;
        op->right = nullptr;
        op->type = Type();
        return;
    }
    const OperatorOverload entry = (*list)[match];
    op->left = Coerce(entry.left, left);
    op->right = right != nullptr ? Coerce(entry.right, right) : nullptr;
    op->type = entry.result;
    op->type.arraySize = leftType.arraySize;
    op->type.qualifiers = leftType.qualifiers;
    op->type.isConstant = leftType.isConstant && (rightType.isConstant || rightType.kind == TypeKind::Void);
}

Node* Parser::Coerce(const Type& expected, Node* operand)
{
    if (operand == nullptr)
    {
        return nullptr;
    }
    TypeKind kind = TypeOrNone(operand).kind;
    if ((expected.kind == TypeKind::Float && IsIntegerKind(kind)) ||
        (expected.kind == TypeKind::UInt && kind == TypeKind::Int))
    {
        return Convert(operand, expected);
    }
    return operand;
}

Node* Parser::Convert(Node* operand, const Type& target)
{
    if (operand == nullptr || target.kind == TypeKind::UInt)
    {
        return operand;
    }
    if (operand->nodeClass != NodeClass::Literal)
    {
        int32_t code =
            target.components >= 1 && target.components <= 4 ? CTOR_BOOL + target.components : NODE_NO_CODE;
        Token position;
        position.Preset();
        position.line = operand->line;
        position.column = operand->column;
        Function* call = NewConstructorCall(target, code, position);
        call->GetParameterList()->children.Add(operand);
        return call;
    }
    Literal* literal = static_cast<Literal*>(operand);
    float value = (float)LiteralIntegerValue(literal->text.CStr());
    literal->text = String::Format("%ff", (double)value);
    literal->type = target;
    literal->type.isConstant = true;
    return literal;
}

void Parser::MarkOutputWritten(Node* target, Node* /*value*/)
{
    Node* node = target;
    Expression* applied = nullptr;
    while (node != nullptr && node->nodeClass == NodeClass::Expression)
    {
        applied = static_cast<Expression*>(node);
        node = applied->left;
    }
    if (node == nullptr || node->nodeClass != NodeClass::Variable ||
        !(static_cast<Variable*>(node)->name == "output"))
    {
        return;
    }
    if (applied == nullptr || applied->code != OP_MEMBER || applied->right == nullptr ||
        applied->right->nodeClass != NodeClass::Variable)
    {
        return;
    }
    const String& name = static_cast<Variable*>(applied->right)->name;
    for (int i = 0; i < pendingOutputs.count; ++i)
    {
        if (pendingOutputs[i] == name)
        {
            pendingOutputs.RemoveAt(i);
            return;
        }
    }
}

FunctionEntry* Parser::FindOverload(Function* call, bool* anyCandidate)
{
    Array<FunctionEntry*> candidates;
    functions.CollectOverloads(call->name.CStr(), candidates);
    if (anyCandidate != nullptr)
    {
        *anyCandidate = candidates.count > 0;
    }
    const Compound* arguments = call->GetParameterList();
    int argumentCount = arguments != nullptr ? arguments->children.count : 0;
    for (FunctionEntry* candidate : candidates)
    {
        const Function* declaration = candidate->declaration;
        const Compound* parameters = declaration != nullptr ? declaration->GetParameterList() : nullptr;
        int parameterCount = parameters != nullptr ? parameters->children.count : 0;
        if (declaration == nullptr || parameterCount != argumentCount)
        {
            continue;
        }
        bool accepted = true;
        for (int i = 0; accepted && i < argumentCount; ++i)
        {
            accepted = TypesMatch(TypeOrNone(parameters->children[i]), TypeOrNone(arguments->children[i]),
                                  true, true);
        }
        if (accepted)
        {
            return candidate;
        }
    }
    return nullptr;
}

Function* Parser::ResolveCall(Function* call)
{
    if (call == nullptr)
    {
        return nullptr;
    }
    bool anyCandidate = false;
    FunctionEntry* entry = FindOverload(call, &anyCandidate);
    if (entry == nullptr)
    {
        ReportErrorFormat(call->line, call->column,
                          anyCandidate ? "no instance of function '%s' matches the argument list."
                                       : "undeclared function '%s'.",
                          call->name.CStr());
        return call;
    }
    Function* declaration = entry->declaration;
    if (declaration->isIntrinsic)
    {
        call->code = declaration->code;
        call->isIntrinsic = true;
    }
    else
    {
        entry->isCalled = true;
    }
    call->type = declaration->type;
    ConvertArguments(call, declaration->GetParameterList());
    return call;
}

void Parser::ConvertArguments(Function* call, const Compound* parameters)
{
    Compound* arguments = call->GetParameterList();
    if (call->code >= CTOR_BOOL && call->code <= CTOR_INT4)
    {
        bool allConstant = true;
        for (int i = 0; arguments != nullptr && i < arguments->children.count; ++i)
        {
            allConstant = allConstant && TypeOrNone(arguments->children[i]).isConstant;
        }
        if (allConstant)
        {
            call->type.isConstant = true;
        }
    }
    else if (arguments != nullptr && parameters != nullptr)
    {
        for (int i = 0; i < arguments->children.count && i < parameters->children.count; ++i)
        {
            const Type parameterType = TypeOrNone(parameters->children[i]);
            TypeKind argumentKind = TypeOrNone(arguments->children[i]).kind;
            if ((parameterType.kind == TypeKind::Float && IsIntegerKind(argumentKind)) ||
                (parameterType.kind == TypeKind::UInt && argumentKind == TypeKind::Int))
            {
                arguments->children[i] = Convert(arguments->children[i], parameterType);
            }
        }
    }
    CheckIntrinsicArguments(call);
}

} // namespace ShaderTool
