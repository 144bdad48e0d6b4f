/*
 * Turns a shader syntax tree into source text for one target by walking the tree once and
 * appending to a shared output buffer. Translate clears the per-run state, walks the root, and on
 * success puts the separately built header in front before copying the text to result. During the
 * walk, WriteNode picks a writer from the node class, and WriteStatement wraps it with the
 * indentation, semicolon and line end that the node writers leave out. The writers share depth for
 * indentation and ok for failure; an error clears ok but does not stop the walk. The free helpers
 * at the top test a node's class before casting, so callers can pass null or a node of another
 * class and get null back.
 */
#include "shadertool/Translator.h"

#include <cstdarg>
#include <cstring>

namespace ShaderTool
{

// ---------------------------------------------------------------------------------------------------------
// Node helpers

const Compound* AsCompound(const Node* node, int32_t code)
{
    if (node == nullptr || node->nodeClass != NodeClass::Compound)
    {
        return nullptr;
    }
    // The cast is unchecked, so nodeClass must be tested before it. The code is compared
    // afterwards because only a Compound has been established to carry the list code being asked
    // for.
    const Compound* compound = static_cast<const Compound*>(node);
    return compound->code == code ? compound : nullptr;
}

const Node* FirstArgument(const Function* call)
{
    const Compound* arguments = call != nullptr ? call->GetParameterList() : nullptr;
    return arguments != nullptr && arguments->children.count > 0 ? arguments->children[0] : nullptr;
}

int ComponentCount(const Type* type)
{
    // Missing types and component counts below 1 are treated as scalar, so callers get at least 1
    // and can loop over or divide by the result.
    if (type == nullptr || type->components < 1)
    {
        return 1;
    }
    return type->components;
}

const Expression* AsInitializerAssignment(const Node* node)
{
    if (node == nullptr || node->nodeClass != NodeClass::Expression)
    {
        return nullptr;
    }
    const Expression* expression = static_cast<const Expression*>(node);
    // The flag separates an initializer from a plain assignment: both carry OP_ASSIGN, but "int a
    // = 1" is accepted here and a later "a = 1" gives null.
    if (expression->code != OP_ASSIGN || (expression->flags & kNodeDeclarationAssignment) == 0)
    {
        return nullptr;
    }
    return expression;
}

const char* VariableName(const Node* node)
{
    if (node == nullptr || node->nodeClass != NodeClass::Variable)
    {
        return nullptr;
    }
    const Variable* variable = static_cast<const Variable*>(node);
    // An empty name is reported as null too, so a single null test tells the caller whether there
    // is a usable name. The returned pointer refers to the node's own string and is valid only as
    // long as that string is.
    return variable->name.IsEmpty() ? nullptr : variable->name.CStr();
}

const Node* CallArgument(const Function* call, int index)
{
    const Compound* arguments = call != nullptr ? call->GetParameterList() : nullptr;
    // Valid indices run from 0 to count - 1. A null call, a call without a parameter list and an
    // index outside that range all give null, so optional arguments can be probed without checking
    // the count first.
    return arguments != nullptr && index >= 0 && index < arguments->children.count
               ? arguments->children[index]
               : nullptr;
}

int CallArgumentCount(const Function* call)
{
    const Compound* arguments = call != nullptr ? call->GetParameterList() : nullptr;
    return arguments != nullptr ? arguments->children.count : 0;
}

bool IsOneOf(const char* name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The comparison is exact and case-sensitive. Neither name nor any of the first count
        // table entries may be null, because strcmp reads both.
        if (strcmp(name, names[i]) == 0)
        {
            return true;
        }
    }
    return false;
}

bool IsRayStage(int32_t stage)
{
    return stage == SHADER_STAGE_RCHIT || stage == SHADER_STAGE_RGEN || stage == SHADER_STAGE_RMISS;
}

bool IsBitwiseOperator(int32_t code)
{
    // The compound assignments such as OP_ASSIGN_AND are listed with the plain operators because
    // they perform the same operation; WriteExpression uses this test to reject both on targets
    // without bitwise support.
    switch (code)
    {
    case OP_BITWISE_NOT:
    case OP_ASSIGN_AND:
    case OP_ASSIGN_LEFT_SHIFT:
    case OP_ASSIGN_OR:
    case OP_ASSIGN_RIGHT_SHIFT:
    case OP_ASSIGN_XOR:
    case OP_BITWISE_AND:
    case OP_BITWISE_OR:
    case OP_BITWISE_XOR:
    case OP_LEFT_SHIFT:
    case OP_RIGHT_SHIFT:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Translator

Translator::Translator(MessageReport* report) : report(report) {}

Translator::~Translator()
{
    // The map holds raw pointers to entries allocated in GetRenameEntry, so each one is deleted
    // before the array itself is released.
    for (int i = 0; i < renameMap.count; ++i)
    {
        delete renameMap[i];
    }
    renameMap.Free();
}

// Clears what belongs to a single run. The rename map is deliberately outside this list: entries
// added before Translate are still found by TranslateIntrinsic during the run and in later runs.
void Translator::Reset()
{
    header.Clear();
    output.Clear();
    result.Clear();
    depth = 0;
    description = nullptr;
    sourceRoot = nullptr;
    target = 0;
    stage = SHADER_STAGE_INVALID;
    insideFunctionBody = false;
    ok = true;
}

bool Translator::Translate(const ShaderDescription* shaderDescription, uint32_t targetBit, uint32_t levels,
                           int32_t shaderStage, const Node* root)
{
    // Must come before the assignments below, since it resets description, target, stage and
    // sourceRoot. The description and the tree are kept as pointers, so both must stay alive while
    // the translator uses them.
    Reset();
    description = shaderDescription;
    compileLevels = levels;
    target = targetBit;
    stage = shaderStage;
    descriptionVersion = shaderDescription != nullptr ? shaderDescription->version : 0;
    sourceRoot = root;
    BeginShader(shaderDescription);
    if (root != nullptr && root->nodeClass == NodeClass::Compound)
    {
        const Compound* compound = static_cast<const Compound*>(root);
        if (compound->code == NODE_LIST)
        {
            WriteBlock(compound, true);
        }
        else
        {
            WriteCompoundByCode(compound);
        }
    }
    // The interface declarations and header are produced after the tree has been walked, so they
    // can depend on state the walk left behind. They are skipped once an error has been reported.
    if (ok)
    {
        WriteInterfaceDeclarations(shaderDescription);
        WriteHeader();
        PrependHeader();
    }
    // The text is copied on failure as well, without the header step, so a caller must test the
    // return value before treating result as a complete shader.
    result.Assign(output.CStr(), output.Length());
    return ok;
}

void Translator::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String message = String::FormatV(format, args);
    va_end(args);
    if (report != nullptr)
    {
        report->AddError(message.CStr());
    }
    // Set even when there is no report to write to, so a failure still reaches Translate's return
    // value. Control goes back to the writer, which lets one run collect several errors.
    ok = false;
}

void Translator::WriteFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    output.AppendFormatV(format, args);
    va_end(args);
}

// Finds the entry for a name, or adds one, and returns a reference to its replacement pointer so
// that the caller can assign through it. Entries are allocated one by one, so the reference stays
// valid when the map grows. Only a pointer is stored, so the assigned text must outlive its use
// here.
const char*& Translator::GetRenameEntry(const char* name)
{
    for (int i = 0; i < renameMap.count; ++i)
    {
        // A null name is looked up as the empty string, the same key that is stored for it below,
        // so repeated null lookups share one entry.
        if (strcmp(renameMap[i]->name.CStr(), name != nullptr ? name : "") == 0)
        {
            return renameMap[i]->replacement;
        }
    }
    RenameEntry* entry = new RenameEntry;
    entry->name = name != nullptr ? name : "";
    renameMap.Add(entry);
    return entry->replacement;
}

const char* Translator::FindRename(const char* name) const
{
    for (int i = 0; i < renameMap.count; ++i)
    {
        if (strcmp(renameMap[i]->name.CStr(), name != nullptr ? name : "") == 0)
        {
            return renameMap[i]->replacement;
        }
    }
    // Unlike GetRenameEntry, a lookup here adds nothing; null means that no replacement is
    // registered and the name is kept.
    return nullptr;
}

String Translator::TranslateIntrinsic(const Function* call)
{
    // Constructor calls are spelled as the target's type name instead of going through the rename
    // map. The range tests below need the codes to ascend in the order bool, float vectors, float
    // matrices, int, uint, with no gaps inside a group.
    if (call->code >= CTOR_BOOL && call->code <= CTOR_UINT4)
    {
        Type type;
        int code = call->code;
        if (code == CTOR_BOOL)
        {
            type = MakeScalarType(TypeKind::Bool);
        }
        else if (code <= CTOR_FLOAT4)
        {
            // The offset from the scalar code gives the size: CTOR_FLOAT3 is two past CTOR_FLOAT,
            // so 2 + 1 makes three components.
            type = MakeVectorType(TypeKind::Float, code - CTOR_FLOAT + 1);
        }
        else if (code <= CTOR_FLOAT4X4)
        {
            // The smallest matrix is 2x2, so the offset starts from 2: CTOR_FLOAT3X3 is one past
            // CTOR_FLOAT2X2, giving 1 + 2 = 3.
            type = MakeMatrixType(code - CTOR_FLOAT2X2 + 2);
        }
        else if (code <= CTOR_INT4)
        {
            type = MakeVectorType(TypeKind::Int, code - CTOR_INT + 1);
        }
        else
        {
            type = MakeVectorType(TypeKind::UInt, code - CTOR_UINT + 1);
        }
        return GetTypeName(type);
    }
    const char* replacement = FindRename(call->name.CStr());
    return replacement != nullptr ? String(replacement) : call->name;
}

String Translator::GetTypeName(const Type& type)
{
    return TypeToString(type, false);
}

String Translator::GetQualifiedTypeName(const Type& type)
{
    String name = GetTypeName(type);
    if ((type.qualifiers & kQualifierConst) != 0)
    {
        String qualified("const ");
        qualified.Append(name.CStr());
        return qualified;
    }
    return name;
}

void Translator::WriteIndentation()
{
    output.AppendRepeated('\t', depth);
}

void Translator::PrependHeader()
{
    // An empty header returns early so that the output does not start with a stray newline.
    if (header.IsEmpty())
    {
        return;
    }
    header.Append("\n");
    // The text is assembled in a temporary because output is both the second source and the
    // destination.
    GrowingText joined;
    joined.Append(header.CStr(), header.Length());
    joined.Append(output.CStr(), output.Length());
    output = joined;
}

void Translator::WriteCompoundByCode(const Compound* compound)
{
    switch (compound->code)
    {
    case NODE_LIST:
        WriteBlock(compound, true);
        break;
    case NODE_STRUCT_DECLARATION:
        WriteStruct(compound);
        break;
    case NODE_DECLARATION_LIST:
        WriteVariableDeclaration(compound);
        break;
    // Other list codes write nothing here; parameter lists, for example, are written by the
    // function writers themselves.
    default:
        break;
    }
}

// Writes the bare text of a node with no indentation, semicolon or line end, which lets the same
// writers serve inside expressions and loop headers. Null writes nothing, so optional children can
// be passed without a check.
void Translator::WriteNode(const Node* node)
{
    if (node == nullptr)
    {
        return;
    }
    switch (node->nodeClass)
    {
    case NodeClass::Compound:
        WriteCompoundByCode(static_cast<const Compound*>(node));
        break;
    case NodeClass::FunctionDeclaration:
        WriteFunctionDeclaration(static_cast<const Function*>(node));
        break;
    case NodeClass::FunctionCall:
        WriteFunctionCall(static_cast<const Function*>(node));
        break;
    case NodeClass::Loop:
        WriteLoop(static_cast<const Loop*>(node));
        break;
    case NodeClass::Jump:
        WriteJumpStatement(static_cast<const Jump*>(node));
        break;
    case NodeClass::Literal:
        WriteLiteral(static_cast<const Literal*>(node));
        break;
    case NodeClass::Expression:
        WriteExpression(static_cast<const Expression*>(node));
        break;
    case NodeClass::If:
        WriteIf(static_cast<const If*>(node));
        break;
    case NodeClass::Variable:
        WriteVariableReference(static_cast<const Variable*>(node));
        break;
    default:
        break;
    }
}

void Translator::WriteStatement(const Node* node, bool indent, bool endLine)
{
    if (node == nullptr)
    {
        return;
    }
    if (indent)
    {
        WriteIndentation();
    }
    WriteNode(node);
    // Loops, ifs and blocks end in a body that has already closed itself, so they get no
    // semicolon. A function gets one only as a prototype, and a list only when it is a struct or
    // variable declaration.
    bool semicolon = false;
    switch (node->nodeClass)
    {
    case NodeClass::FunctionCall:
    case NodeClass::Jump:
    case NodeClass::Literal:
    case NodeClass::Expression:
    case NodeClass::Variable:
        semicolon = true;
        break;
    case NodeClass::Compound:
    {
        int32_t code = static_cast<const Compound*>(node)->code;
        semicolon = code == NODE_STRUCT_DECLARATION || code == NODE_DECLARATION_LIST;
        break;
    }
    case NodeClass::FunctionDeclaration:
        semicolon = !static_cast<const Function*>(node)->isDefined;
        break;
    default:
        break;
    }
    if (semicolon)
    {
        output.Append(";");
    }
    if (endLine)
    {
        output.Append("\n");
    }
}

// Decides which statements WriteBlock sets apart with an empty line: those that normally cover
// several lines. An array declaration counts only when it has an initializer, since
// WriteInitializerList spreads that over several lines.
bool Translator::IsLargeStatement(const Node* node)
{
    if (node == nullptr)
    {
        return false;
    }
    switch (node->nodeClass)
    {
    case NodeClass::Compound:
    {
        const Compound* compound = static_cast<const Compound*>(node);
        if (compound->code == NODE_LIST || compound->code == NODE_STRUCT_DECLARATION)
        {
            return true;
        }
        return compound->code == NODE_DECLARATION_LIST && compound->type.arraySize != 0 &&
               compound->children.count > 0 && AsInitializerAssignment(compound->children[0]) != nullptr;
    }
    case NodeClass::FunctionDeclaration:
        return static_cast<const Function*>(node)->isDefined;
    case NodeClass::Loop:
    case NodeClass::If:
        return true;
    default:
        return false;
    }
}

// Writes the children one per line. The closing brace is left without a newline, so whoever called
// for the block decides how the line ends; WriteIf, for instance, puts its else after it.
void Translator::WriteBlock(const Compound* list, bool bracesAllowed)
{
    if (list == nullptr)
    {
        return;
    }
    bool braces = bracesAllowed && list->hasBraces;
    if (braces)
    {
        WriteIndentation();
        output.Append("{\n");
        ++depth;
    }
    for (int i = 0; i < list->children.count; ++i)
    {
        const Node* child = list->children[i];
        bool nested = AsCompound(child, NODE_LIST) != nullptr;
        bool last = i + 1 >= list->children.count;
        // A nested list writes its own indentation; its closing brace is ended by the break below, or here
        // when nothing follows it.
        WriteStatement(child, !nested, !nested || (last && static_cast<const Compound*>(child)->hasBraces));
        // One large neighbour is enough: in "a; if (b) {...} c;" an empty line appears both before
        // and after the if. For a nested list this newline is instead the one that ends its
        // closing brace line.
        if (!last && (IsLargeStatement(child) || IsLargeStatement(list->children[i + 1])))
        {
            output.Append("\n");
        }
    }
    if (braces)
    {
        --depth;
        WriteIndentation();
        output.Append("}");
    }
}

void Translator::WriteBody(const Node* body)
{
    if (body == nullptr)
    {
        return;
    }
    // A braced list indents itself at the current depth, so its brace lines up with the loop or if
    // that owns it. A single statement has to be pushed one level deeper here.
    if (body->nodeClass == NodeClass::Compound)
    {
        WriteCompoundByCode(static_cast<const Compound*>(body));
        return;
    }
    ++depth;
    // No line end is written, matching a block's closing brace, so callers can treat both kinds of
    // body alike.
    WriteStatement(body, true, false);
    --depth;
}

void Translator::WriteFunctionDeclaration(const Function* function)
{
    String returnType = GetQualifiedTypeName(function->type);
    WriteFormat("%s ", returnType.CStr());
    WriteIdentifier(function->name.CStr());
    output.Append("(");
    const Compound* parameters = function->GetParameterList();
    if (parameters != nullptr)
    {
        for (int i = 0; i < parameters->children.count; ++i)
        {
            const Node* parameter = parameters->children[i];
            const Type* type = GetNodeType(parameter);
            const char* name = parameter != nullptr && parameter->nodeClass == NodeClass::Variable
                                   ? static_cast<const Variable*>(parameter)->name.CStr()
                                   : "";
            String typeName = type != nullptr ? GetQualifiedTypeName(*type) : String();
            WriteFormat("%s%s ", i > 0 ? ", " : "", typeName.CStr());
            // The name goes through WriteIdentifier as its uses do, so a reserved word gets the
            // same prefix in the parameter list and in the body. The array size follows the name,
            // as in "float b[4]".
            WriteIdentifier(name);
            if (type != nullptr && type->arraySize != 0)
            {
                WriteFormat("[%i]", type->arraySize);
            }
        }
    }
    // The flag is true when no declared parameter was written, which tells the callee whether its
    // first addition needs a comma. Whatever is added here must be matched by WriteAddedArguments
    // at the calls.
    WriteAddedParameters(function, parameters == nullptr || parameters->children.count == 0);
    output.Append(")");
    if (function->isDefined)
    {
        // Every definition's body has braces.
        output.Append("\n");
        WriteIndentation();
        // The braces are written here and not by WriteBlock so that the prologue can sit between
        // the opening brace and the first statement of the body.
        output.Append("{\n");
        ++depth;
        WriteBodyPrologue(function);
        WriteBodyStatements(FunctionBody(function));
        --depth;
        WriteIndentation();
        output.Append("}");
    }
}

const Compound* Translator::FunctionBody(const Function* function)
{
    // Child 1 holds the body. A function with fewer children, or with something other than a
    // NODE_LIST there, gives null, which WriteBodyStatements accepts as an empty body.
    return function->children.count > 1 ? AsCompound(function->children[1], NODE_LIST) : nullptr;
}

bool Translator::WriteBodyStatements(const Compound* body)
{
    // The flag is raised only around the statements of the body, so it is still false while the
    // signature and the prologue are written. The return value tells whether the body had any
    // statements.
    insideFunctionBody = true;
    WriteBlock(body, false);
    insideFunctionBody = false;
    return body != nullptr && body->children.count > 0;
}

void Translator::WriteFunctionCall(const Function* call)
{
    if (call->isIntrinsic)
    {
        // The temporary String lives until the end of this full expression, so its CStr pointer is
        // valid for the whole WriteFormat call.
        WriteFormat("%s(", TranslateIntrinsic(call).CStr());
    }
    else
    {
        // A user function whose name the target reserves is written renamed, as at its declaration.
        WriteIdentifier(call->name.CStr());
        output.Append("(");
    }
    const Compound* arguments = call->GetParameterList();
    if (arguments != nullptr)
    {
        for (int i = 0; i < arguments->children.count; ++i)
        {
            if (i > 0)
            {
                output.Append(", ");
            }
            WriteNode(arguments->children[i]);
        }
    }
    // Intrinsics have no declaration written by this class, so only user functions receive the
    // extra arguments that pair with the added parameters.
    if (!call->isIntrinsic)
    {
        WriteAddedArguments(call, arguments == nullptr || arguments->children.count == 0);
    }
    output.Append(")");
}

void Translator::WriteLoop(const Loop* loop)
{
    switch (loop->loopKind)
    {
    case LOOP_WHILE:
        WriteWhile(loop);
        break;
    case LOOP_FOR:
        WriteFor(loop);
        break;
    case LOOP_DO_WHILE:
        output.Append("do\n");
        break;
    default:
        break;
    }
    // The body sits between the two halves of a do loop: "do" is written above and the condition
    // below, while the other kinds have their whole header written before this point.
    WriteBody(loop->body);
    if (loop->loopKind == LOOP_DO_WHILE)
    {
        WriteWhile(loop);
    }
}

void Translator::WriteWhile(const Loop* loop)
{
    if (loop->loopKind == LOOP_DO_WHILE)
    {
        output.Append("\n");
        WriteIndentation();
        output.Append("while (");
        WriteNode(loop->condition);
        // The semicolon is part of the do-while syntax and has to be written here, because
        // WriteStatement adds none for a loop.
        output.Append(");");
        return;
    }
    output.Append("while (");
    WriteNode(loop->condition);
    output.Append(")\n");
}

void Translator::WriteFor(const Loop* loop)
{
    output.Append("for (");
    // WriteNode is used for the three parts because WriteStatement would add semicolons and line
    // ends of its own. Absent parts write nothing, so a loop without any of them becomes "for (; ;
    // )".
    WriteNode(loop->init);
    output.Append("; ");
    WriteNode(loop->condition);
    output.Append("; ");
    WriteNode(loop->step);
    output.Append(")\n");
}

void Translator::WriteIf(const If* statement)
{
    output.Append("if (");
    WriteNode(statement->condition);
    output.Append(")\n");
    WriteBody(statement->thenBranch);
    const Node* elseBranch = statement->elseBranch;
    if (elseBranch == nullptr)
    {
        return;
    }
    // Ends the line that the then branch left open, so that the else starts on a line of its own
    // at the depth of the if.
    output.Append("\n");
    WriteIndentation();
    if (elseBranch->nodeClass == NodeClass::If)
    {
        output.Append("else ");
        // Calling WriteIf directly keeps a chain flat: "else if (...)" stays on one line and the
        // depth does not grow with each link.
        WriteIf(static_cast<const If*>(elseBranch));
        return;
    }
    output.Append("else\n");
    WriteBody(elseBranch);
}

void Translator::WriteJumpStatement(const Jump* jump)
{
    output.Append(NodeKindText(jump->code));
    if (jump->value != nullptr)
    {
        output.Append(" ");
        WriteNode(jump->value);
    }
}

void Translator::WriteLiteral(const Literal* literal)
{
    // The literal's stored text is copied as it is, with no conversion to a number and back, so
    // digits and suffixes are kept.
    output.Append(literal->text.CStr(), literal->text.Length());
}

void Translator::WriteVariableReference(const Variable* variable)
{
    if (variable->isShaderConstant)
    {
        // Constants take their own prefix in place of the reserved word check: "foo" becomes
        // "_const_foo". Code that declares a constant must use the same spelling.
        WriteFormat("_const_%s", variable->name.CStr());
    }
    else
    {
        WriteIdentifier(variable->name.CStr());
    }
}

void Translator::WriteIdentifier(const char* name)
{
    // Declarations and references both pass through here, so a reserved name is changed the same
    // way everywhere: "x" would become "_x". Writing a name directly to output would break that
    // match.
    if (IsTargetReservedWord(name))
    {
        output.Append("_");
    }
    output.Append(name);
}

void Translator::WriteExpression(const Expression* expression)
{
    int32_t code = expression->code;
    switch (code)
    {
    case OP_BITWISE_NOT:
    case OP_LOGICAL_NOT:
    case OP_NEGATE:
    case OP_UNARY_PLUS:
    case OP_PRE_DECREMENT:
    case OP_PRE_INCREMENT:
        output.Append(NodeKindText(code));
        WriteNode(expression->left);
        break;
    case OP_PARENTHESIS:
        // Grouping is written only where the tree has an OP_PARENTHESIS node. The binary case
        // below adds no parentheses of its own, so code that builds or rearranges expressions must
        // insert such nodes to keep the evaluation order.
        output.Append("(");
        WriteNode(expression->left);
        output.Append(")");
        break;
    case OP_POST_DECREMENT:
    case OP_POST_INCREMENT:
        WriteNode(expression->left);
        output.Append(NodeKindText(code));
        break;
    case OP_INDEX:
        WriteNode(expression->left);
        output.Append("[");
        WriteNode(expression->right);
        output.Append("]");
        break;
    case OP_MEMBER:
        WriteNode(expression->left);
        output.Append(NodeKindText(code));
        WriteNode(expression->right);
        break;
    // Binary operators and assignments share this form, including declaration initializers, so "a
    // = 1" inside a variable declaration is written by this branch.
    default:
        WriteNode(expression->left);
        WriteFormat(" %s ", NodeKindText(code));
        WriteNode(expression->right);
        break;
    }
    // The check comes after the text is written, so the output already contains the operator; the
    // error makes Translate return false.
    if (!bitwiseOperationsSupported && IsBitwiseOperator(code))
    {
        ReportError("bit-wise operations are not supported.");
    }
}

void Translator::WriteStruct(const Compound* declaration)
{
    String name = GetTypeName(declaration->type);
    WriteFormat("%sstruct %s\n", (declaration->type.qualifiers & kQualifierConst) != 0 ? "const " : "",
                name.CStr());
    WriteIndentation();
    output.Append("{\n");
    ++depth;
    for (int i = 0; i < declaration->children.count; ++i)
    {
        const Node* member = declaration->children[i];
        const Type* type = GetNodeType(member);
        const char* memberName = member != nullptr && member->nodeClass == NodeClass::Variable
                                     ? static_cast<const Variable*>(member)->name.CStr()
                                     : "";
        String typeName = type != nullptr ? GetQualifiedTypeName(*type) : String();
        WriteIndentation();
        WriteFormat("%s ", typeName.CStr());
        // Member names get the reserved word prefix too, which keeps them equal to the name
        // written after the operator in an OP_MEMBER access.
        WriteIdentifier(memberName);
        Write(";\n");
    }
    --depth;
    WriteIndentation();
    output.Append("}");
}

void Translator::WriteVariableDeclaration(const Compound* declarations)
{
    String typeName = GetQualifiedTypeName(declarations->type);
    WriteFormat("%s ", typeName.CStr());
    if (declarations->type.arraySize != 0)
    {
        WriteArrayDeclarator(declarations);
        return;
    }
    // The type is written once and the declarators follow: "int a = 1, b" comes from an assignment
    // node and a variable node. The semicolon is left to WriteStatement, so the same text also
    // fits in a for header.
    for (int i = 0; i < declarations->children.count; ++i)
    {
        if (i > 0)
        {
            output.Append(", ");
        }
        WriteNode(declarations->children[i]);
    }
}

void Translator::WriteArrayDeclarator(const Compound* declarations)
{
    if (declarations->children.count == 0)
    {
        return;
    }
    const Node* first = declarations->children[0];
    const Expression* assignment = AsInitializerAssignment(first);
    if (assignment != nullptr)
    {
        // An initialized array cannot be written as a normal assignment, because the size belongs
        // between the name and the equals sign: "a", then "[2]", then the list.
        WriteNode(assignment->left);
        WriteFormat("[%i]", declarations->type.arraySize);
        WriteInitializerList(assignment);
        return;
    }
    WriteNode(first);
    WriteFormat("[%i]", declarations->type.arraySize);
}

void Translator::WriteInitializerList(const Expression* assignment)
{
    output.Append(" =\n");
    WriteIndentation();
    output.Append("{\n");
    ++depth;
    const Compound* items = AsCompound(assignment->right, NODE_LIST);
    int count = items != nullptr ? items->children.count : 0;
    for (int i = 0; i < count; ++i)
    {
        WriteIndentation();
        WriteNode(items->children[i]);
        // The last item gets no comma, and its line is ended after the loop. For two items 1 and 2
        // the lines are "{", "1,", "2" and "}", with the items one level deeper.
        if (i + 1 < count)
        {
            output.Append(",\n");
        }
    }
    output.Append("\n");
    --depth;
    WriteIndentation();
    output.Append("}");
}

} // namespace ShaderTool
