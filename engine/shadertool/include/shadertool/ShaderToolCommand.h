// The shader translator's command line: translates Shader XML files for the requested targets offline,
// writing one file per source and stage or printing the stage code.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cv/Array.h"
#include "cv/String.h"

namespace ShaderTool
{

struct CommandOptions
{
    uint32_t targets = 511;
    uint32_t compileLevels = 0;
    String outputDirectory; // native; empty prints the code
    String rootDirectory;   // native; empty is the working directory
    StringArray definitions;
    StringArray shaderXMLPaths;
    int32_t previousTimeStamp = 0;
    bool trackTimeStamps = false;
    bool compile = false;
    bool preprocessOnly = false;
    bool listMacros = false;
    bool verbose = false;
    bool help = false;
};

const char* CommandUsage();
// False with a message for an unknown option, a bad value or no Shader XML.
bool ParseCommandLine(int argc, const char* const* argv, CommandOptions& options, String& error);
// Exit code: 0 every Shader XML translated (or skipped), 1 a translation failed, 2 bad usage.
int RunCommandLine(int argc, const char* const* argv, FILE* out, FILE* err);

} // namespace ShaderTool
