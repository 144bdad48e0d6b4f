// Runs one shader source through the parser as the translation driver does: begin, declare the stage
// interface, parse, and the post-parse checks only after a clean parse.
#pragma once

#include <string>

#include "shadertool/Parser.h"
#include "shadertool/StageInterface.h"
#include "shadertool/SyntaxDump.h"

namespace ShaderToolTest
{

inline ShaderTool::InterfaceEntry Entry(const char* name, const ShaderTool::Type& type)
{
    ShaderTool::InterfaceEntry entry;
    entry.name = name;
    entry.type = type;
    return entry;
}

inline ShaderTool::Type ConstType(ShaderTool::Type type)
{
    type.qualifiers = ShaderTool::kQualifierConst;
    return type;
}

// A small description for every stage: positions and colours in and out, a colour pixel output, a texture,
// buffers (plain, INDEX, and an array of INDEX buffers), an image, a ray payload and constants.
inline ShaderTool::StageInterface TestInterface()
{
    using namespace ShaderTool;
    StageInterface stage;
    stage.version = 0x20004;
    stage.vertexInputs.Add(Entry("position", ConstType(MakeVectorType(TypeKind::Float, 4))));
    stage.vertexInputs.Add(Entry("color", ConstType(MakeVectorType(TypeKind::Float, 4))));
    stage.vertexOutputs.Add(Entry("position", MakeVectorType(TypeKind::Float, 4)));
    stage.vertexOutputs.Add(Entry("color", MakeVectorType(TypeKind::Float, 4)));
    stage.pixelOutputs.Add(String("color"));
    stage.pixelTextures.Add(Entry("albedo", MakeTextureType(0)));
    Type vertices = ConstType(MakeVectorType(TypeKind::Float, 4));
    vertices.isBuffer = true;
    stage.buffers.Add(Entry("vertices", vertices));
    Type indices = ConstType(MakeVectorType(TypeKind::UInt, 3));
    indices.isBuffer = true;
    indices.isIndexBuffer = true;
    stage.buffers.Add(Entry("indices", indices));
    Type triangles = ConstType(MakeVectorType(TypeKind::UInt, 3));
    triangles.isBuffer = true;
    stage.buffers.Add(Entry("triangles", triangles));
    // An array of INDEX buffers, one per mesh.
    Type meshIndices = indices;
    meshIndices.arraySize = -1;
    stage.buffers.Add(Entry("mesh_indices", meshIndices));
    stage.images.Add(Entry("target", MakeImageType()));
    stage.rayPayloads.Add(Entry("radiance", MakeVectorType(TypeKind::Float, 4)));
    stage.vertexConstants.Add(Entry("world", ConstType(MakeMatrixType(4))));
    stage.pixelConstants.Add(Entry("tint", ConstType(MakeVectorType(TypeKind::Float, 4))));
    stage.constants.Add(Entry("time", ConstType(MakeVectorType(TypeKind::Float, 4))));
    return stage;
}

struct ParseRun
{
    ShaderTool::MessageReport report;
    ShaderTool::Parser parser{&report};
    String code;
    int result = -1;

    // The file name in messages is "test.shader".
    int Run(const std::string& text, int stage, const ShaderTool::StageInterface& stageInterface,
            int firstLine = 1)
    {
        code = String(text.c_str(), (int)text.size());
        ShaderTool::ParseInput input;
        input.path = "test.shader";
        input.code = &code;
        input.line = firstLine;
        input.stage = stage;
        parser.Begin(nullptr, input);
        parser.DeclareStageInterface(stageInterface);
        result = parser.Parse();
        if (result == 0 && !report.hasErrors)
        {
            parser.RunPostParseChecks();
        }
        return result;
    }

    int Run(const std::string& text, int stage = ShaderTool::STAGE_PIXEL)
    {
        return Run(text, stage, TestInterface());
    }

    std::string Messages() const { return report.text.CStr(); }
    std::string Dump() const { return ShaderTool::DumpSyntaxTree(parser.root).CStr(); }
};

} // namespace ShaderToolTest
