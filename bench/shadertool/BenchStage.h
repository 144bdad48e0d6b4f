// The stage interface the shader benchmarks parse against: one colour varying and one pixel output.
#pragma once

#include "shadertool/StageInterface.h"

inline ShaderTool::StageInterface BenchPixelInterface()
{
    using namespace ShaderTool;
    StageInterface stage;
    stage.version = 0x20004;
    InterfaceEntry color;
    color.name = "color";
    color.type = MakeVectorType(TypeKind::Float, 4);
    stage.vertexOutputs.Add(color);
    stage.pixelOutputs.Add(String("color"));
    return stage;
}
