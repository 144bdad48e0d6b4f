// The value the shader grammar keeps for every symbol on its stack. It is copied whole on every shift and
// reduction, so it must stay trivially copyable: the generated parser moves its stacks with memcpy.
#pragma once

#include <type_traits>

#include "shadertool/Parser.h"

namespace ShaderTool
{

struct GrammarValue
{
    Token token; // the token the value stands for, and so its position
    TypeSpecifier specifier;
    Node* node;
    Node* second; // the else branch of an if, the step of a for
    StructMemberList* members;
    int32_t code;       // operator codes
    bool definesStruct; // the type specifier is a structure defined right here
};

static_assert(std::is_trivially_copyable_v<GrammarValue>, "the parser stacks are moved with memcpy");

} // namespace ShaderTool
