// Reader of the XML subset used by database and localisation files: a stream of tag and text records.
#pragma once

#include <cstdint>

#include "cv/TextBuffer.h"

#include "cv/DataManager.h"

// One tag or one piece of text; valid until the next XMLReader::NextElement. Texts point into the reader.
struct XMLElement
{
    const char* name = nullptr; // null for a text record
    int32_t attributeCount = 0;
    bool closing = false; // end tag or self-closing tag
    bool cdata = false;   // text record cut from a CDATA section
    const char** attributeNames = nullptr;
    const char** attributeValues = nullptr;

    const char* GetAttribute(const char* key) const;
};

class XMLReader
{
  public:
    explicit XMLReader(DMVariant variant = DM_VARIANT_FRAMEWORK);
    ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool OpenFile(const char* path);
    bool OpenMemory(const void* data, uint64_t size);
    bool CheckHeader();
    XMLElement* NextElement();
    bool IsAtEnd() const { return position >= length; }
    bool IsValid() const { return valid; }
    void Close();

    const char* GetFileName() const { return fileName ? fileName : ""; }
    DMVariant GetVariant() const { return variant; }
    int GetBlockSize() const { return blockSize; }
    int GetAttributeSlots() const { return attributeSlots; }

  private:
    bool TakeText(char* text, uint64_t size);
    char* ReadBlock(bool* isCdata);
    uint64_t CutPlainTag(uint64_t at, int* count);
    bool ParseAttributes(char* cursor);
    void Error(const char* reason, int character);
    void ErrorAt(const char* reason, int character, uint64_t at);
    void ErrorIn(const char* reason, int character, uint64_t at, const char* from);
    bool IsNameCharacter(unsigned char c, bool first) const;

    DMVariant variant;
    int blockSize;
    int attributeSlots;
    char* fileName = nullptr;
    char* text = nullptr;
    uint64_t length = 0;
    uint64_t position = 0;
    char* block = nullptr;
    bool valid = false;
    const char** names = nullptr;
    const char** values = nullptr;
    XMLElement element;
    // Attributes CutPlainTag split already (0: none), and whether its tag closes itself.
    int plainAttributes = 0;
    bool plainClosing = false;
};

// Decodes &quot;, &apos;, &lt;, &gt; and then &amp; in place (one level).
void DecodeXMLEntities(char* text);
// Appends the text as an attribute value the reader gives back unchanged: backslash and control characters
// as backslash sequences, the five XML entities for '"', '\'', '<', '>' and '&'.
void XMLAppendEscapedAttributeValue(TextBuffer& out, const char* text);
// The whole text reaches the file (through a temporary sibling that replaces it) or the old file stays;
// true only when the file holds every byte. The optional flag tells whether the file could be opened.
bool XMLWriteFileAtomic(const char* path, const void* data, uint64_t size, bool* opened = nullptr);
// A new text (free() it) with backslash sequences resolved; null for null.
char* UnescapeText(const char* text);
