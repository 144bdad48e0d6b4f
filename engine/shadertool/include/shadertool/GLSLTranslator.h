// The OpenGL family of back ends: desktop GLSL 2.1 and 3.1 style, OpenGL ES 2.0 and 3.0. The stage
// interface ("input", "output", "constants", "texture") becomes globals with fixed prefixes that the renderer
// finds by name.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/Translator.h"

namespace ShaderTool
{

// attribute/varying, gl_FragColor, no bit-wise operators.
class GLSL21Translator : public Translator
{
  public:
    explicit GLSL21Translator(MessageReport* report);
    ~GLSL21Translator() override;

    void Reset() override;
    String TranslateIntrinsic(const Function* call) override;
    String GetTypeName(const Type& type) override;
    void WriteHeader() override;
    void BeginShader(const ShaderDescription* description) override;
    void WriteInitializerList(const Expression* assignment) override;
    void WriteFunctionCall(const Function* call) override;
    // main of a vertex stage with integer outputs on a float-only varying target copies them out at its end.
    void WriteFunctionDeclaration(const Function* function) override;
    // Keywords and reserved words of GLSL and ESSL (and the "gl_" prefix) that the source language leaves
    // free for names: such a user name is written with a leading '_'.
    bool IsTargetReservedWord(const char* name) const override;
    void WriteExpression(const Expression* expression) override;
    void WriteInterfaceDeclarations(const ShaderDescription* description) override;

    virtual void WriteBufferDeclarations(const ShaderDescription*) {}
    virtual bool WriteBufferName(const char*) { return false; }
    virtual void WriteRayStageTextureDeclarations(const ShaderDescription*) {}
    virtual void WriteConstantDeclarations(const Array<ShaderConstant>& constants);
    virtual bool WriteConstantName(const char* name);
    virtual void WriteImageDeclarations(const ShaderDescription*) {}
    virtual bool WriteImageName(const char*) { return false; }
    virtual bool WriteInputMember(const char* name, const Type& type);
    virtual bool WriteInterfaceMemberAccess(const Expression* access);
    virtual bool WriteOutputMemberAccess(const char* name);
    virtual void WritePixelInputDeclarations(const ShaderDescription* description);
    virtual void WritePixelOutputDeclarations(const ShaderDescription* description);
    virtual void WriteTextureDeclarations(const ShaderDescription* description);
    virtual bool WriteTextureName(const char* name);
    virtual void WriteVertexInputDeclarations(const ShaderDescription* description);
    virtual void WriteVertexOutputDeclarations(const ShaderDescription* description);

    const String& GetPositionOutputName() const { return positionOutputName; }
    const Array<const char*>& GetExtensions() const { return extensions; }
    bool UsesViewportDimensions() const { return usesViewportDimensions; }

  protected:
    void AddExtension(const char* name);
    void WriteBoolVectorCall(const Function* call);
    void WriteSaturate(const Function* call);
    void WriteModulo(const Expression* expression);
    // The word of a sampler or sampling function: "2D", "3D", "Cube" or nothing.
    static const char* DimensionWord(int32_t textureDimension);
    // An empty line between groups of declarations once the header holds text.
    void BeginDeclarationGroup();
    void WriteVaryings(const ShaderDescription* description, const char* keyword);
    // GLSL 1.20 and ESSL 1.00 have float varyings only.
    bool CarriesIntegerVaryingsAsFloats() const;
    // The integer vertex output of that name on such a target, or null.
    const ShaderVertexOutput* FindIntegerVarying(const char* name) const;

    String positionOutputName;
    Array<const char*> extensions;
    bool usesViewportDimensions = false;
};

// OpenGL ES 2.0: precision block, no array constructors, no float suffixes, fewer built-ins.
class ESSL20Translator : public GLSL21Translator
{
  public:
    explicit ESSL20Translator(MessageReport* report) : GLSL21Translator(report) {}

    void WriteHeader() override;
    void WriteInitializerList(const Expression* assignment) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteLiteral(const Literal* literal) override;
    bool WriteInputMember(const char* name, const Type& type) override;
};

// in/out, numbered pixel outputs, bit-wise operators.
class GLSL31Translator : public GLSL21Translator
{
  public:
    explicit GLSL31Translator(MessageReport* report);

    String TranslateIntrinsic(const Function* call) override;
    void WriteFunctionCall(const Function* call) override;
    void WriteExpression(const Expression* expression) override;
    bool WriteInputMember(const char* name, const Type& type) override;
    bool WriteOutputMemberAccess(const char* name) override;
    void WritePixelInputDeclarations(const ShaderDescription* description) override;
    void WritePixelOutputDeclarations(const ShaderDescription* description) override;
    void WriteVertexInputDeclarations(const ShaderDescription* description) override;
    void WriteVertexOutputDeclarations(const ShaderDescription* description) override;
};

// OpenGL ES 3.0: precision lines and explicit output locations.
class ESSL30Translator : public GLSL31Translator
{
  public:
    explicit ESSL30Translator(MessageReport* report) : GLSL31Translator(report) {}

    void WriteHeader() override;
    void WritePixelOutputDeclarations(const ShaderDescription* description) override;
};

} // namespace ShaderTool
