// PlayStation shader language: the HLSL 11 back end with its own semantics, constant buffer keyword and
// sampling methods, casts in all and any, and a channel swap of the vertex colour on one platform.
#pragma once

#include "cv/String.h"
#include "shadertool/HLSLTranslator.h"

namespace ShaderTool
{

class PSSLTranslator : public HLSL11Translator
{
  public:
    explicit PSSLTranslator(MessageReport* report);
    ~PSSLTranslator() override = default;

    void Reset() override;
    void BeginShader(const ShaderDescription* description) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteExpression(const Expression* expression) override;
    bool WriteInputMember(const char* name) override;
    const char* GetSampleMethodName(int32_t code) override;

  protected:
    String vertexColorInputName;
};

} // namespace ShaderTool
