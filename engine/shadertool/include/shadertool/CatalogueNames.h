// The built-in catalogue and operator table are also known by the names below; they are the same types.
#pragma once

#include "shadertool/BuiltInCatalogue.h"
#include "shadertool/Parser.h"
#include "shadertool/ShaderType.h"

namespace ShaderTool
{

// DataType.baseType / vectorSize are Type.kind / components; BuiltInId is the NodeKind numbering.
using DataType = Type;
using BaseType = TypeKind;
using BuiltInId = NodeKind;
using BuiltinCatalogue = BuiltInCatalogue;
using FunctionMap = FunctionTable;

} // namespace ShaderTool
