/*
 * Turns a syntax tree into indented text, one line per node, with children two spaces deeper than
 * their parent. DumpSyntaxTree starts a Dumper at depth 0, and Write picks the output by
 * nodeClass, recursing into children directly or through the per-class helpers. Everything lands
 * in one shared text buffer, so call order is output order: a node's line has to be ended by
 * Position before its first child is written. DescribeType supplies the type text on those lines
 * and can also be used on its own.
 */
#include "shadertool/SyntaxDump.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace ShaderTool
{

namespace
{

// Text grows in a std::string: the engine's String reallocates on every append.
class Dumper
{
  public:
    std::string text;

    // The attribute counts the implicit this as argument 1, so the format is argument 2 and the
    // variadic values start at 3.
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        va_list args;
        va_start(args, format);
        int written = vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (written < 0)
        {
            return;
        }
        // vsnprintf returns the full length without the terminator, even when it had to cut the
        // text. 511 characters still fit the 512-byte buffer; 512 do not and take the slower path
        // below.
        if ((size_t)written < sizeof(buffer))
        {
            text.append(buffer, (size_t)written);
            return;
        }
        // The first vsnprintf call used up the argument list, so it has to be started again before
        // a second formatting pass can read it.
        va_start(args, format);
        String longText = String::FormatV(format, args);
        va_end(args);
        text.append(longText.CStr(), (size_t)longText.Length());
    }
    void Append(const char* part) { text.append(part); }

    // Writes a node and its whole subtree. The indent and label come before the null test, so an
    // absent child still shows up as a line such as "condition: (none)". Each static_cast below
    // relies on nodeClass matching the real type of the node.
    void Write(const Node* record, int depth, const char* label)
    {
        Indent(depth);
        if (label != nullptr)
        {
            AppendFormat("%s: ", label);
        }
        if (record == nullptr)
        {
            Append("(none)\n");
            return;
        }
        switch (record->nodeClass)
        {
        case NodeClass::Compound:
            WriteCompound(static_cast<const Compound*>(record), depth);
            break;
        case NodeClass::FunctionDeclaration:
        case NodeClass::FunctionCall:
            WriteFunction(static_cast<const Function*>(record), depth);
            break;
        case NodeClass::Expression:
            WriteExpression(static_cast<const Expression*>(record), depth);
            break;
        case NodeClass::Literal:
        {
            const Literal* literal = static_cast<const Literal*>(record);
            // The strings returned by DescribeType are temporaries that live until the end of the
            // full statement, so their CStr pointers are valid for this call but must not be kept
            // in a variable.
            AppendFormat("Literal %s : %s", literal->text.CStr(), DescribeType(literal->type).CStr());
            Position(record);
            break;
        }
        case NodeClass::Variable:
        {
            const Variable* variable = static_cast<const Variable*>(record);
            AppendFormat("Variable %s : %s%s", variable->name.IsEmpty() ? "(unnamed)" : variable->name.CStr(),
                         DescribeType(variable->type).CStr(),
                         variable->isShaderConstant ? " shader-constant" : "");
            Position(record);
            break;
        }
        case NodeClass::If:
        {
            const If* branch = static_cast<const If*>(record);
            Append("If");
            Position(record);
            Write(branch->condition, depth + 1, "condition");
            Write(branch->thenBranch, depth + 1, "then");
            // A missing else is left out entirely, whereas a missing condition or then branch is
            // printed as "(none)".
            if (branch->elseBranch != nullptr)
            {
                Write(branch->elseBranch, depth + 1, "else");
            }
            break;
        }
        case NodeClass::Loop:
        {
            const Loop* loop = static_cast<const Loop*>(record);
            // Indexed by loopKind, so the order must follow the loop constants: 0 is do-while, 1
            // is for, 2 is while. The range test on the next line keeps other values from reading
            // outside the table and prints "?" for them.
            const char* kinds[] = {"do-while", "for", "while"};
            AppendFormat("Loop %s", loop->loopKind >= 0 && loop->loopKind <= 2 ? kinds[loop->loopKind] : "?");
            Position(record);
            if (loop->loopKind == LOOP_FOR)
            {
                Write(loop->init, depth + 1, "init");
            }
            // The condition precedes the body for every kind of loop, including do-while, so the
            // order here is not execution order.
            Write(loop->condition, depth + 1, "condition");
            if (loop->loopKind == LOOP_FOR)
            {
                Write(loop->step, depth + 1, "step");
            }
            Write(loop->body, depth + 1, "body");
            break;
        }
        case NodeClass::Jump:
        {
            const Jump* jump = static_cast<const Jump*>(record);
            AppendFormat("Jump %s", NodeKindText(jump->code));
            Position(record);
            if (jump->value != nullptr)
            {
                Write(jump->value, depth + 1, nullptr);
            }
            break;
        }
        }
    }

  private:
    void Indent(int depth)
    {
        for (int i = 0; i < depth; ++i)
        {
            Append("  ");
        }
    }

    // Finishes a node's line with its position and flag words, for example " @12:5 declaration".
    // It adds the newline, so anything belonging to the node's own line must be appended earlier.
    void Position(const Node* record)
    {
        AppendFormat(" @%i:%i", record->line, record->column);
        if ((record->flags & kNodeRepeatsComponent) != 0)
        {
            Append(" repeats-component");
        }
        if ((record->flags & kNodeDeclarationAssignment) != 0)
        {
            Append(" declaration");
        }
        Append("\n");
    }

    void WriteChildren(const Compound* compound, int depth)
    {
        for (int i = 0; i < compound->children.count; ++i)
        {
            Write(compound->children[i], depth + 1, nullptr);
        }
    }

    void WriteCompound(const Compound* compound, int depth)
    {
        switch (compound->code)
        {
        case NODE_LIST:
            Append(compound->hasBraces ? "Block" : "List");
            break;
        case NODE_STRUCT_DECLARATION:
            AppendFormat("Struct %s", DescribeType(compound->type).CStr());
            break;
        case NODE_DECLARATION_LIST:
            AppendFormat("Declarations %s", DescribeType(compound->type).CStr());
            break;
        default:
            AppendFormat("Compound %i", compound->code);
            break;
        }
        // Struct and declaration lines already carry their type, so only a plain list adds it
        // here, and only when it has one.
        if (compound->code == NODE_LIST && compound->type.kind != TypeKind::None)
        {
            AppendFormat(" : %s", DescribeType(compound->type).CStr());
        }
        Position(compound);
        WriteChildren(compound, depth);
    }

    void WriteFunction(const Function* function, int depth)
    {
        bool isCall = function->nodeClass == NodeClass::FunctionCall;
        AppendFormat("%s %s", isCall ? "Call" : "Function", function->name.CStr());
        if (function->code != NODE_USER_FUNCTION)
        {
            AppendFormat(" code=%i", function->code);
        }
        AppendFormat(" : %s", DescribeType(function->type).CStr());
        if (!function->signature.IsEmpty())
        {
            AppendFormat(" signature=%s", function->signature.CStr());
        }
        if (function->isIntrinsic)
        {
            Append(" intrinsic");
        }
        if (function->isDefined)
        {
            Append(" defined");
        }
        Position(function);
        // Parameters are written straight under the function, without a line for the list that
        // holds them.
        const Compound* list = function->GetParameterList();
        if (list != nullptr)
        {
            WriteChildren(list, depth);
        }
        // Starts at 1 so that child 0 is not printed as a body. A function with no further
        // children gets no "body" line.
        for (int i = 1; i < function->children.count; ++i)
        {
            Write(function->children[i], depth + 1, "body");
        }
    }

    void WriteExpression(const Expression* expression, int depth)
    {
        // Member access is folded into one line: the right operand contributes only its name and
        // is not written as a child, leaving the object on the left as the single child.
        if (expression->code == OP_MEMBER)
        {
            const char* member =
                expression->right != nullptr && expression->right->nodeClass == NodeClass::Variable
                    ? static_cast<const Variable*>(expression->right)->name.CStr()
                    : "?";
            AppendFormat("Member .%s : %s", member, DescribeType(expression->type).CStr());
            Position(expression);
            Write(expression->left, depth + 1, nullptr);
            return;
        }
        AppendFormat("Operator %s : %s", NodeKindText(expression->code),
                     DescribeType(expression->type).CStr());
        Position(expression);
        Write(expression->left, depth + 1, nullptr);
        // Depends on the operator codes being ordered with the unary ones up to OP_PRE_INCREMENT.
        // A unary operator without a right operand prints nothing for it, while a binary one
        // prints "(none)" to show the gap.
        bool unary = expression->code <= OP_PRE_INCREMENT;
        if (!unary || expression->right != nullptr)
        {
            Write(expression->right, depth + 1, nullptr);
        }
    }
};

} // namespace

// Builds the type name followed by suffixes in a fixed order: array, const, constant, buffer,
// index. An empty name becomes "none", so the text after a colon is never blank.
String DescribeType(const Type& type)
{
    String text = TypeToString(type, false);
    if (text.IsEmpty())
    {
        text = "none";
    }
    // A positive size is printed, a negative one means an array without a stated size, and 0 adds
    // nothing: 4 gives "[4]", -1 gives "[]".
    if (type.arraySize > 0)
    {
        text.AppendFormat("[%i]", type.arraySize);
    }
    else if (type.arraySize < 0)
    {
        text.Append("[]");
    }
    if ((type.qualifiers & kQualifierConst) != 0)
    {
        text.Append(" const");
    }
    if (type.isConstant)
    {
        text.Append(" constant");
    }
    if (type.isBuffer)
    {
        text.Append(" buffer");
    }
    if (type.isIndexBuffer)
    {
        text.Append(" index");
    }
    return text;
}

// A null root is accepted and yields the single line "(none)". The result is copied out of the
// Dumper, which is gone once this returns.
String DumpSyntaxTree(const Node* record)
{
    Dumper dumper;
    dumper.Write(record, 0, nullptr);
    return String(dumper.text.c_str(), (int)dumper.text.size());
}

} // namespace ShaderTool
