// What the parser needs of a shader's description to declare the names a source uses without declaring
// them: the stage's inputs, outputs, constants, textures, buffers, images and ray payloads.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/ShaderType.h"

struct ShaderDescription;

namespace ShaderTool
{

struct InterfaceEntry
{
    String name;
    Type type;
};

using InterfaceEntryList = Array<InterfaceEntry>;

// Versions are major << 16 | revision; above 2.2 the constants live in one structure.
constexpr uint32_t kShaderVersion2_2 = 0x20002;

struct StageInterface
{
    uint32_t version = kShaderVersion2_2;
    InterfaceEntryList vertexInputs;
    InterfaceEntryList vertexOutputs;
    StringArray pixelOutputs;
    InterfaceEntryList pixelTextures;
    InterfaceEntryList buffers;
    InterfaceEntryList images;
    InterfaceEntryList rayPayloads;
    InterfaceEntryList vertexConstants;
    InterfaceEntryList pixelConstants;
    InterfaceEntryList constants;

    void Clear();
    // Takes the entries of a Shader XML description; a null description gives an empty interface.
    void Assign(const ShaderDescription* description);
};

} // namespace ShaderTool
