// The Direct3D family of back ends: HLSL 9 style (tex-prefixed sampling, loose constants, sampler registers)
// and HLSL 11 style (sampler and texture objects, a constant buffer, system-value semantics). The entry
// function becomes main(input) returning an output structure.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/Translator.h"

namespace ShaderTool
{

class HLSL9Translator : public Translator
{
  public:
    explicit HLSL9Translator(MessageReport* report);
    ~HLSL9Translator() override = default;

    void Reset() override;
    String TranslateIntrinsic(const Function* call) override;
    void BeginShader(const ShaderDescription* description) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteFunctionDeclaration(const Function* function) override;
    void WriteExpression(const Expression* expression) override;
    void WriteInterfaceDeclarations(const ShaderDescription* description) override;
    void WriteVariableReference(const Variable* variable) override;
    bool IsTargetReservedWord(const char* name) const override;
    void WriteVariableDeclaration(const Compound* declarations) override;

    virtual void WriteBufferDeclarations(const ShaderDescription*) {}
    virtual bool WriteBufferName(const char*) { return false; }
    virtual void WriteRayStageTextureDeclarations(const ShaderDescription*) {}
    virtual void WriteConstantDeclarations(const Array<ShaderConstant>& constants);
    virtual void WriteImageDeclarations(const ShaderDescription*) {}
    virtual bool WriteImageName(const char*) { return false; }
    virtual bool WriteInputMember(const char* name);
    virtual void WriteEntryPoint(const Function* function);
    virtual bool WriteInterfaceMemberAccess(const Expression* access);
    virtual void WriteTextureDeclarations(const ShaderDescription* description);

    static const char* VertexInputSemanticName(int32_t semantic);

  protected:
    // Writes "function '%s' is not supported." for the intrinsics no HLSL target has; true when it did.
    bool RejectUnsupportedCall(const Function* call);
    // The cast form of a one-argument vector constructor of another width; true when it wrote it.
    bool WriteConstructorCast(const Function* call);
    void WriteLodSample(const Function* call);
    // The reciprocal-dimension constant of a pixel texture, declared in the header once per translation.
    String ReciprocalDimensionConstant(const char* textureName);
    void WriteVertexInputStructure(const ShaderDescription* description);
    void WriteVaryingStructure(const ShaderDescription* description, const char* name, bool pixelInput,
                               bool leadingBreak);
    void WritePixelOutputStructure(const ShaderDescription* description);
    void HeaderFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* extraPixelInputMember = nullptr;
    const char* extraInstanceIdMember = nullptr;
    const char* extraVertexIdMember = nullptr;
    const char* pixelInputPositionSemantic = "VPOS";
    const char* pixelOutputSemantic = "COLOR";
    const char* vertexOutputPositionSemantic = "POSITION";
    const Array<ShaderPixelTexture>* pixelTextures = nullptr;
    bool reciprocalDimensionDeclared[8] = {};
    // HLSL 9 names textures with their prefix where they are read; HLSL 11 writes the bare name and lets the
    // sampling method call add the prefixes.
    bool prefixTextureMembers = true;
};

class HLSL11Translator : public HLSL9Translator
{
  public:
    explicit HLSL11Translator(MessageReport* report);
    ~HLSL11Translator() override;

    void WriteHeader() override;
    void WriteFunctionCall(const Function* call) override;
    void WriteExpression(const Expression* expression) override;
    void WriteConstantDeclarations(const Array<ShaderConstant>& constants) override;
    bool WriteInputMember(const char* name) override;
    void WriteTextureDeclarations(const ShaderDescription* description) override;

    virtual const char* GetSampleMethodName(int32_t code);

    const Array<String>& GetComparisonTextures() const { return comparisonTextures; }

  protected:
    static bool IsSamplingIntrinsic(int32_t code);
    bool IsComparisonTexture(const char* name) const;

    const char* constantBufferKeyword = "cbuffer";
    Array<String> comparisonTextures;
    bool explicitConstantBufferRegister = false;
};

// Node helper of the HLSL family: the name a texture argument refers to (a variable's own name, or the
// member of an interface access such as texture.albedo); null for anything else.
const char* TextureArgumentName(const Node* node);
// Texture object type suffix of a dimension: 2D, 3D or Cube.
const char* ObjectDimensionWord(int32_t textureDimension);

} // namespace ShaderTool
