// Direct3D 12 HLSL with the ray-tracing stages: explicit registers and spaces, buffers, writable images,
// payloads, TraceRay calls, two helper functions added on demand and, for the Xbox levels, a root signature.
#pragma once

#include <string>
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
    void WriteAddedParameters(const Function* function, bool first) override;
    void WriteAddedArguments(const Function* call, bool first) override;
    void WriteBodyPrologue(const Function* function) override;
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

    // What the functions of one name (all its overloads) need of the ray interface: whether their bodies
    // trace, and the payload slots they or the functions they call use. Payloads are locals of main (or its
    // parameter) and reach every other function as inout parameters, so a value a trace in one function
    // stores is the value another reads, as with the global payloads of the other targets.
    struct FunctionRayNeeds
    {
        std::string name;
        bool traces = false;
        std::vector<bool> slots;
        std::vector<std::string> calls;
    };

    bool UsesXboxLevel() const;
    void BuildRootSignature(const ShaderDescription* description);
    void CollectFunctionRayNeeds();
    const FunctionRayNeeds* FindRayNeeds(const char* functionName) const;
    // "%s _pay_%s" (type, name) for a payload the function has not declared yet; sets the declared flag.
    void DeclarePayload(PayloadSlot& slot);
    // The slot entry of a payload a trace or an access names, declared in the current function; null (and
    // an error) when there is none.
    PayloadSlot* DeclaredSlot(PayloadSlot* slot, const char* what);
    void WriteTrace(const Function* call);

    std::vector<PayloadSlot> payloadSlots;
    std::vector<FunctionRayNeeds> functionRayNeeds;
    String rootSignature;
    bool usesLoadIndices = false;
    bool usesUnpack = false;
    bool rayDescriptionDeclared = false;
    bool payloadStructuresWritten = false;
};

} // namespace ShaderTool
