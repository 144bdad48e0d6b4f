// Shader XML texts for the driver and translator tests: a small sprite-like interface, sources given inline,
// written under user:// and translated through a translation context.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ShaderFileSupport.h"
#include "shadertool/TranslationContext.h"

namespace shadertest
{

struct XMLSource
{
    XMLSource(std::string type, std::string code, std::string target = "", std::string file = "")
        : type(std::move(type)), code(std::move(code)), target(std::move(target)), file(std::move(file))
    {
    }

    std::string type;
    std::string code;
    std::string target; // empty: all targets
    std::string file;   // instead of code
};

// info (version 2.4, the given target list), the given arrays, then the sources.
inline std::string MakeShaderXML(const std::string& arrays, const std::vector<XMLSource>& sources,
                                 const std::string& targets = "")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"info\">\n"
                       "<node id=\"version\" value=\"2\"/>\n<node id=\"revision\" value=\"4\"/>\n";
    if (!targets.empty())
    {
        text += "<node id=\"target\" value=\"" + targets + "\"/>\n";
    }
    text += "</array>\n" + arrays + "<array id=\"sources\">\n";
    for (const XMLSource& source : sources)
    {
        text += "<node type=\"" + source.type + "\"";
        if (!source.target.empty())
        {
            text += " target=\"" + source.target + "\"";
        }
        if (!source.file.empty())
        {
            text += " file=\"" + source.file + "\"/>\n";
        }
        else
        {
            text += "><![CDATA[" + source.code + "]]></node>\n";
        }
    }
    return text + "</array>\n</root>\n";
}

// Position, colour and uv in; position and colour out; one pixel output, a 2D texture and a tint constant.
inline std::string SpriteArrays()
{
    return "<array id=\"vertex_input\">\n<node id=\"position\" semantic=\"POSITION\"/>\n"
           "<node id=\"color\" semantic=\"COLOR\"/>\n<node id=\"uv\" semantic=\"TEXTURE_COORDINATE_0\"/>\n"
           "</array>\n"
           "<array id=\"vertex_output\">\n<node id=\"position\" type=\"FLOAT4\" semantic=\"POSITION\"/>\n"
           "<node id=\"color\" type=\"FLOAT4\" semantic=\"COLOR\"/>\n</array>\n"
           "<array id=\"pixel_constants\">\n<node id=\"tint\" type=\"FLOAT4\"/>\n</array>\n"
           "<array id=\"pixel_textures\">\n<node id=\"albedo\" type=\"2D\"/>\n</array>\n"
           "<array id=\"pixel_output\">\n<node id=\"color\"/>\n</array>\n";
}

inline const char* PassThroughVertex()
{
    return "void main()\n{\n\toutput.position = input.position;\n\toutput.color = input.color;\n}\n";
}

inline const char* PlainPixel()
{
    return "void main()\n{\n\toutput.color = input.color;\n}\n";
}

// Every zero-terminated text of a stage's code buffer, in order.
inline std::vector<std::string> StageTexts(const ShaderTool::TranslationContext& context, int stage)
{
    std::vector<std::string> texts;
    const ByteBuffer& buffer = context.GetStageCode().stages[stage];
    int start = 0;
    for (int i = 0; i < buffer.size; ++i)
    {
        if (buffer.data[i] == 0)
        {
            texts.emplace_back((const char*)buffer.data + start, (size_t)(i - start));
            start = i + 1;
        }
    }
    return texts;
}

class TranslationTest : public ShaderFileTest
{
  protected:
    // Writes the Shader XML as user://<name> and translates it for the targets.
    bool TranslateText(const std::string& xml, uint32_t targets, const char* outputDirectory = "",
                       const char* name = "shader.xml")
    {
        std::string path = WriteUserFile(name, xml);
        context.Initialize(targets, outputDirectory, false);
        ShaderTool::TranslationRequest request;
        request.sourceRoot = "user://";
        request.targets = targets;
        return context.Translate(path.c_str(), request, true);
    }

    std::string Report() const { return context.GetReport().text.CStr(); }
    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        {
            ++count;
        }
        return count;
    }

    ShaderTool::TranslationContext context;
};

} // namespace shadertest
