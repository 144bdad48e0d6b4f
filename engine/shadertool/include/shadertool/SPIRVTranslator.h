// Vulkan-style GLSL, the text a GLSL-to-SPIR-V compiler reads: explicit sets, bindings and locations,
// separate samplers and textures, storage buffers and images, and the ray-tracing stages.
#pragma once

#include "shadertool/GLSLTranslator.h"

namespace ShaderTool
{

// Writers not overridden here keep the behaviour of GLSL31Translator, so a change there also
// reaches this target.
class SPIRVTranslator : public GLSL31Translator
{
  public:
    explicit SPIRVTranslator(MessageReport* report);

    void Reset() override;
    void BeginShader(const ShaderDescription* description) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteFunctionDeclaration(const Function* function) override;
    void WriteExpression(const Expression* expression) override;
    void WriteInterfaceDeclarations(const ShaderDescription* description) override;
    void WriteBufferDeclarations(const ShaderDescription* description) override;
    bool WriteBufferName(const char* name) override;
    void WriteRayStageTextureDeclarations(const ShaderDescription* description) override;
    void WriteConstantDeclarations(const Array<ShaderConstant>& constants) override;
    void WriteImageDeclarations(const ShaderDescription* description) override;
    bool WriteImageName(const char* name) override;
    bool WriteInputMember(const char* name, const Type& type) override;
    bool WriteInterfaceMemberAccess(const Expression* access) override;
    void WritePixelInputDeclarations(const ShaderDescription* description) override;
    void WritePixelOutputDeclarations(const ShaderDescription* description) override;
    void WriteTextureDeclarations(const ShaderDescription* description) override;
    void WriteVertexInputDeclarations(const ShaderDescription* description) override;
    void WriteVertexOutputDeclarations(const ShaderDescription* description) override;

  protected:
    // Vulkan GLSL identifies a resource by set and binding together, so one binding number may
    // recur in another set. The format may be left out, as only storage images take one.
    static String SetBinding(int set, int binding, const char* format = nullptr);
    static String Location(int location);
    // Vulkan GLSL joins a separate texture and sampler where they are sampled, as in
    // texture(sampler2D(t, s), uv).
    void WriteSample(const Function* call);
    // GLSL ray tracing calls name their payload by a constant location number, not by the
    // variable.
    void WritePayloadLocation(const Node* slot);
    // Vulkan matches stage outputs to inputs by location, not by name, so both sides must number
    // the varyings alike.
    void WriteVaryingDeclarations(const ShaderDescription* description, const char* keyword);

    // Keeps its value between calls until it is assigned again.
    bool payloadDeclarationsWritten = false;
};

} // namespace ShaderTool
