// Arbitrary shader text through the preprocessor for every target, with include files that nest, include
// themselves and each other, and extra definitions taken from the input's first line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/File.h"
#include "shadertool/Preprocessor.h"

using namespace ShaderTool;

namespace
{

// Expands the input for nine targets in turn with one Preprocessor, then once more with the last
// argument true. After each of the nine runs the macro count must not be below the built-in count
// and the depth must lie in 0 to 7. Setup writes four small include files into a temporary bundle
// directory for the input to include. The description and extra definitions are shared by all
// runs, while target and stage change.
void WriteFile(const std::string& path, const char* text)
{
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fputs(text, file);
        fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_fuzz_pp_XXXXXX";
    char* dir = mkdtemp(pattern.data());
    if (dir == nullptr)
    {
        return 0;
    }
    std::string root = dir;
    WriteFile(root + "/a.h", "#define A_H 1\n#include \"b.h\"\nfloat a;\n");
    // Through a.h, A_H is already 1 and this gives "float b = 1;"; included alone without A_H it
    // gives nothing.
    WriteFile(root + "/b.h", "#if defined(A_H)\nfloat b = A_H;\n#endif\n");
    // No guard stops the recursion, so the preprocessor itself has to end it.
    WriteFile(root + "/self.h", "#include \"self.h\"\n");
    WriteFile(root + "/loop.h", "#include \"./a.h\"\n#include \"loop.h\"\n");
    CVI_SetBundleDirectory(root.c_str());
    CVI_SetUserBaseDirectory((root + "/user").c_str());
    CVI_InitializeFileSystems();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 15)
    {
        return 0;
    }
    std::string input((const char*)data, size);
    // "NAME=VALUE;NAME=VALUE" on the first line, when it starts with '!'.
    StringArray extra;
    if (!input.empty() && input[0] == '!')
    {
        size_t end = input.find('\n');
        // For "!A=1;B" and a newline, line is "A=1;B", extra becomes A, 1, B and an empty value,
        // and the source starts after the newline.
        std::string line = input.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        size_t at = 0;
        // The bound includes the length, so "A=1;" adds a last pair with empty name and value.
        while (at <= line.size())
        {
            size_t semicolon = line.find(';', at);
            std::string pair =
                line.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
            size_t equals = pair.find('=');
            // Names and values alternate in one flat list, so both must be added for each pair.
            extra.Add(String(pair.substr(0, equals).c_str()));
            extra.Add(String(equals == std::string::npos ? "" : pair.substr(equals + 1).c_str()));
            if (semicolon == std::string::npos)
            {
                break;
            }
            at = semicolon + 1;
        }
        // Without a newline the whole input was definitions and the source is empty.
        input = end == std::string::npos ? std::string() : input.substr(end + 1);
    }

    ShaderDescription description;
    ShaderDefinition definition;
    definition.name = "WIDTH";
    definition.value = "0x10";
    definition.valueKind = 3;
    description.definitions.Add(definition);
    definition.name = "LABEL";
    definition.value = "label";
    definition.valueKind = 4;
    description.definitions.Add(definition);
    ShaderConstant constant;
    constant.name = "world";
    description.vertexConstants.Add(constant);

    ShaderSource source;
    source.path = "res://main.shader";
    source.code.Assign(input.data(), (int)input.size());
    source.line = 1;
    MessageReport report;
    Preprocessor preprocessor(&report);
    for (uint32_t target = 1; target <= 256; target <<= 1)
    {
        // Stages run 1, 2, 4, 3 and repeat, ending on 1 for target 256, which the final call below
        // keeps.
        source.stage = (int32_t)(target % 5);
        report.Clear();
        preprocessor.Preprocess(&description, target, source, extra, false);
        // The return value is ignored, so these limits must hold after a failed run too.
        if (preprocessor.GetMacros().count < preprocessor.GetBuiltinCount() || preprocessor.GetDepth() < 0 ||
            preprocessor.GetDepth() > 7)
        {
            __builtin_trap();
        }
    }
    report.Clear();
    preprocessor.Preprocess(&description, 2, source, extra, true);
    return 0;
}
