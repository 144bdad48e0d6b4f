// Direct3D 12 HLSL with the ray-tracing stages: explicit registers and spaces, buffers, writable images,
// payloads, TraceRay calls, two helper functions added on demand and, for the Xbox levels, a root signature.
#pragma once

#include <vector>

#include "cv/String.h"
#include "shadertool/HLSLTranslator.h"

namespace ShaderTool
{

class HLSL12Translator : public HLSL11Translator
{
  public:
    explicit HLSL12Translator(MessageReport* report);
    ~HLSL12Translator() override = default;

    void Reset() override;
    void WriteHeader() override;
    void BeginShader(const ShaderDescription* description) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteFunctionDeclaration(const Function* function) override;
    void WriteInterfaceDeclarations(const ShaderDescription* description) override;
    void WriteBufferDeclarations(const ShaderDescription* description) override;
    bool WriteBufferName(const char* name) override;
    void WriteRayStageTextureDeclarations(const ShaderDescription* description) override;
    void WriteImageDeclarations(const ShaderDescription* description) override;
    bool WriteImageName(const char* name) override;
    bool WriteInputMember(const char* name) override;
    void WriteEntryPoint(const Function* function) override;
    bool WriteInterfaceMemberAccess(const Expression* access) override;

    const String& GetRootSignature() const { return rootSignature; }

  protected:
    struct PayloadSlot
    {
        const ShaderRayPayload* payload = nullptr;
        bool declared = false;
    };

    bool UsesXboxLevel() const;
    void BuildRootSignature(const ShaderDescription* description);
    // "%s _pay_%s" once per payload; the local form ends the statement and indents for the next.
    void DeclarePayload(PayloadSlot& slot, bool local);
    void WriteTrace(const Function* call);

    std::vector<PayloadSlot> payloadSlots;
    String rootSignature;
    bool usesLoadIndices = false;
    bool usesUnpack = false;
    bool rayDescriptionDeclared = false;
    bool payloadStructuresWritten = false;
};

} // namespace ShaderTool
