#include "shadertool/MessageReport.h"

namespace ShaderTool
{

void MessageReport::AddInfo(const char* message)
{
    text.AppendFormat("%s\n", message ? message : "");
    hasText = true;
}

void MessageReport::AddError(const char* message)
{
    text.AppendFormat("Error: %s\n", message ? message : "");
    hasText = true;
    hasErrors = true;
}

void MessageReport::AddSourceError(const char* fileName, int line, int column, const char* message)
{
    text.AppendFormat("%s(%i:%i) error: %s\n", fileName ? fileName : "", line, column,
                      message ? message : "");
    hasText = true;
    hasErrors = true;
}

void MessageReport::Clear()
{
    text.Clear();
    hasText = false;
    hasErrors = false;
}

} // namespace ShaderTool
