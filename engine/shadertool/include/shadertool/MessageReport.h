// The report into which every step of the shader compiler writes its lines.
#pragma once

#include "shadertool/GrowingText.h"

namespace ShaderTool
{

struct MessageReport
{
    GrowingText text;
    bool hasText = false;
    bool hasErrors = false;

    // "%s\n": an informational line.
    void AddInfo(const char* message);
    // "Error: %s\n": an error of the driver, the translators or the Shader XML reader.
    void AddError(const char* message);
    // "%s(%i:%i) error: %s\n": an error of the tokenizer, preprocessor or parser at a source position.
    void AddSourceError(const char* fileName, int line, int column, const char* message);
    void Clear();
};

} // namespace ShaderTool
