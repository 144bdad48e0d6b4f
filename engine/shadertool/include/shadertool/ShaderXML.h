// The Shader XML reader: turns a Shader XML database into a ShaderDescription, checking every rule of the
// format and reporting each violation to the message report.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/MessageReport.h"
#include "shadertool/ShaderDescription.h"

class DataManager;
class DMArray;
class DMDatabase;
class DMNode;

namespace ShaderTool
{

// Parses a target list ("ESSL20,HLSL", "~SPIRV"); 0 when the list is invalid.
uint32_t ParseTargetList(const char* text);

// The value kind of a definition's text from its first token: 0 Bool, 1 Float, 3 Int, 4 anything else.
int32_t DefinitionValueKind(const char* text);

// An integer literal of the shader language ("16", "0x10", "020") as the language reads it, wrapping at 32
// bits; the leading digits only, 0 when there are none.
int32_t ConvertIntegerLiteral(const char* text);

class ShaderXMLHolder
{
  public:
    ShaderXMLHolder() = default;
    ShaderXMLHolder(const ShaderXMLHolder&) = delete;
    ShaderXMLHolder& operator=(const ShaderXMLHolder&) = delete;

    // Reads the file at path (with its scheme). reloadFromDisk drops the data manager's cached database
    // first; descriptionOnly reads the sources' types and targets without their code.
    bool Load(const char* path, bool reloadFromDisk, bool descriptionOnly);
    // Reads a Shader XML held in memory; directory and path stay those of the last file load.
    bool LoadFromText(const char* text, bool descriptionOnly);
    // Reads the sources with their code from the database of the last file load.
    bool ReadSources();
    // Empties the description, directory, line table and ray-tracing flag for the next Shader XML.
    void Reset();

    MessageReport* report = nullptr;
    ShaderDescription description;
    String directory;
    String path;
    Array<int32_t> cdataLines;
    DMDatabase* database = nullptr;
    uint8_t rayTracingGroupSet = 0;

  private:
    // The data layer's warnings and errors while it reads the file, for the report of a file that turns out
    // not to be a Shader XML.
    static void HearReader(int severity, const char* text, void* user);
    DMDatabase* ReadDatabase(DataManager* manager, const char* filePath);
    Array<String> readerMessages;

    bool ReadDescription(bool descriptionOnly);
    bool ReadInfo();
    bool ReadDefinitions(DMDatabase* from, bool allowFiles);
    bool ReadVertexInputs();
    bool ReadConstants(const char* arrayName, Array<ShaderConstant>& into);
    bool ReadVertexOutputs();
    bool ReadPixelTextures();
    bool ReadPixelOutputs();
    bool ReadBuffers();
    bool ReadImages();
    bool ReadRayPayloads();
    bool ReadSourceArray(bool withCode);
    bool CheckPixelTextures();
    bool CheckInputPayload();
    bool CheckGeneralConstants();

    bool CheckIdentifier(const DMNode* node, const char* word, String& name);
    bool CheckSource(const ShaderSource& source);
    bool ReadSourceFile(const String& filePath, String& code);
    void ScanCdataLines();
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReportClash(const char* kind, const char* name, bool slotUsed, bool duplicate);
};

} // namespace ShaderTool
