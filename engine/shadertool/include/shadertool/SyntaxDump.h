// A readable listing of a syntax tree, one record per line, indented by depth: what tests compare and what
// a developer reads when a translation looks wrong.
#pragma once

#include "cv/String.h"
#include "shadertool/Node.h"

namespace ShaderTool
{

// "float3[2] const constant": the long name ("none" for none), "[n]" or "[]" for arrays, then the
// qualifier and flags that are set.
String DescribeType(const Type& type);

// The tree below record; an absent record is written as "(none)".
String DumpSyntaxTree(const Node* record);

} // namespace ShaderTool
