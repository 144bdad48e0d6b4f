// Statement records and the checks on functions, returns, initializer lists, intrinsic arguments and the
// entry point.
#include "shadertool/Parser.h"

namespace ShaderTool
{

namespace
{

const Type& TypeOrNone(const Node* node)
{
    static const Type kNone;
    const Type* type = GetNodeType(node);
    return type != nullptr ? *type : kNone;
}

bool SameElementType(const Type& list, const Type& item)
{
    return list.kind == item.kind && list.components == item.components &&
           list.matrixSize == item.matrixSize && list.textureDimension == item.textureDimension &&
           list.isBuffer == item.isBuffer && list.name == item.name && item.arraySize == 0;
}

} // namespace

void Parser::CheckCondition(Node* condition)
{
    if (condition == nullptr)
    {
        return;
    }
    TypeKind kind = TypeOrNone(condition).kind;
    if (kind != TypeKind::Bool && kind != TypeKind::Int && kind != TypeKind::UInt)
    {
        ReportError(condition->line, condition->column, "expression must be a boolean expression.");
    }
}

Node* Parser::NewIf(Node* condition, Node* thenBranch, Node* elseBranch)
{
    If* record = new If;
    nodes.Add(record);
    record->condition = condition;
    record->thenBranch = thenBranch != nullptr ? thenBranch : NewEmptyBlock();
    record->elseBranch = elseBranch;
    return record;
}

Loop* Parser::NewLoop(int32_t loopKind, Node* init, Node* condition, Node* step, Node* body)
{
    Loop* record = new Loop;
    nodes.Add(record);
    record->loopKind = loopKind;
    record->init = init;
    record->condition = condition;
    record->step = step;
    record->body = body != nullptr ? body : NewEmptyBlock();
    return record;
}

Jump* Parser::NewJump(int32_t code, const Token& keyword, Node* value)
{
    Jump* record = new Jump;
    nodes.Add(record);
    record->code = code;
    record->value = value;
    record->line = keyword.line;
    record->column = keyword.column;
    if (code == JUMP_RETURN)
    {
        CheckReturn(record);
    }
    else if (code == JUMP_DISCARD && stage != STAGE_PIXEL)
    {
        ReportErrorFormat(keyword.line, keyword.column, "expression is only allowed in %s shader.", "pixel");
    }
    return record;
}

void Parser::CheckReturn(Jump* jump)
{
    ++hasReturned;
    if (currentFunction == nullptr)
    {
        return;
    }
    if (currentFunction->name == "main")
    {
        ReportError(jump->line, jump->column, "returning from main() is not allowed.");
    }
    const Type& functionType = currentFunction->type;
    if (jump->value == nullptr)
    {
        if (functionType.kind != TypeKind::Void)
        {
            ReportError(jump->line, jump->column, "return value type does not match the function type.");
        }
        return;
    }
    const Type& valueType = TypeOrNone(jump->value);
    if (!TypesMatch(functionType, valueType, true, false))
    {
        ReportError(jump->line, jump->column, "return value type does not match the function type.");
        return;
    }
    if (functionType.kind != valueType.kind)
    {
        jump->value = Convert(jump->value, functionType);
    }
}

void Parser::EndFunction()
{
    if (currentFunction != nullptr && hasReturned == 0 && currentFunction->type.kind != TypeKind::Void)
    {
        ReportErrorFormat(currentFunction->line, currentFunction->column,
                          "function '%s' must return a value.", currentFunction->name.CStr());
    }
    currentFunction = nullptr;
    hasReturned = 0;
}

void Parser::CheckArrayInitializer(TypeSpecifier& specifier, Compound* list, const Token& name)
{
    int itemCount = list != nullptr ? list->children.count : 0;
    if (specifier.arraySize == -1)
    {
        specifier.arraySize = itemCount;
    }
    if (specifier.arraySize == 0)
    {
        ReportError(name.line, name.column, "array size must be larger than 0.");
        return;
    }
    if (specifier.arraySize != itemCount)
    {
        ReportError(name.line, name.column,
                    "array size does not match with the number of items in the initializer list.");
        return;
    }
    if (list != nullptr)
    {
        list->type = TypeFromSpecifier(specifier);
        CheckInitializerList(list);
    }
}

void Parser::CheckInitializerList(Compound* list)
{
    if (list == nullptr)
    {
        return;
    }
    bool allConstant = true;
    for (int i = 0; i < list->children.count; ++i)
    {
        Node* item = list->children[i];
        const Type& itemType = TypeOrNone(item);
        if (!SameElementType(list->type, itemType))
        {
            ReportError(
                item != nullptr ? item->line : 0, item != nullptr ? item->column : 0,
                "member in initializer list does not match the list type. NOTE: implicit conversion is "
                "not allowed.");
        }
        allConstant = allConstant && itemType.isConstant;
    }
    if (allConstant)
    {
        list->type.isConstant = true;
    }
}

void Parser::CheckIntrinsicArguments(Function* call)
{
    if (call == nullptr)
    {
        return;
    }
    const Compound* arguments = call->GetParameterList();
    int count = arguments != nullptr ? arguments->children.count : 0;
    if (call->code == FN_TRACE)
    {
        const Node* last = count > 0 ? arguments->children[count - 1] : nullptr;
        if (last == nullptr || last->nodeClass != NodeClass::Literal)
        {
            ReportError(call->line, call->column, "the last argument of trace() must be a literal.");
        }
    }
    else if (call->code == FN_LOAD_INDICES)
    {
        const Node* first = count > 0 ? arguments->children[0] : nullptr;
        if (!TypeOrNone(first).isIndexBuffer)
        {
            ReportError(call->line, call->column,
                        "the first argument of loadIndices() must be a buffer of type 'INDEX'.");
        }
    }
}

void Parser::CheckEntryPoint()
{
    if (functions.Find("main,") == nullptr)
    {
        ReportError(0, 0, "main() has no definition.");
    }
    Array<Function*> undefined;
    functions.FindCalledUndefined(undefined);
    for (Function* declaration : undefined)
    {
        ReportErrorFormat(declaration->line, declaration->column,
                          "function '%s' is referenced but has no definition.", declaration->name.CStr());
    }
}

void Parser::CheckPendingOutputs()
{
    for (int i = 0; i < pendingOutputs.count; ++i)
    {
        ReportErrorFormat(0, 0, "vertex shader output '%s' is not set.", pendingOutputs[i].CStr());
    }
}

void Parser::RunPostParseChecks()
{
    CheckEntryPoint();
    CheckPendingOutputs();
}

} // namespace ShaderTool
