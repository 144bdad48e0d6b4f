// The shader translator's command line: Shader XML files in, translated stage sources out.
#include <cstdio>

#include "shadertool/ShaderToolCommand.h"

int main(int argc, char** argv)
{
    return ShaderTool::RunCommandLine(argc, argv, stdout, stderr);
}
