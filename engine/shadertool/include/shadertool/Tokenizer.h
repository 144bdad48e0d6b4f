// The shader language tokenizer, its reserved-word tables and the comment remover both tokenizers use.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "shadertool/MessageReport.h"
#include "shadertool/StructTable.h"
#include "shadertool/Token.h"

namespace ShaderTool
{

// Words with their token kinds, in insertion order, looked up by exact comparison.
class ReservedWordTable
{
  public:
    struct Entry
    {
        String word;
        int32_t kind = 0;
    };

    ReservedWordTable() = default;
    ReservedWordTable(const ReservedWordTable&) = delete;
    ReservedWordTable& operator=(const ReservedWordTable&) = delete;
    ~ReservedWordTable() { Free(); }

    // The kind of the word, or -1 when the table does not hold it.
    int32_t Find(const char* word) const;
    // The kind of an existing entry, or a new entry of kind 0 appended and its kind returned.
    int32_t FindOrInsert(const char* word);
    // Appends an entry unless the word is present; returns the entry.
    Entry* Add(const char* word, int32_t kind);
    int Count() const { return entries.count; }
    const Entry& At(int index) const { return *entries[index]; }
    bool IsEmpty() const { return entries.count == 0; }
    void Free();

  private:
    int IndexOf(const char* word) const;
    Array<Entry*> entries;
};

// The global table of the shader language's keywords and reserved words.
ReservedWordTable& GetShaderReservedWords();

// Returns a copy of text with comments blanked out so that lines and columns stay put.
String StripComments(const String& text);

// What the tokenizer reads: a file name for messages, the text and the number of its first line.
struct SourceView
{
    const char* path = nullptr;
    const String* code = nullptr;
    int32_t line = 1;
    int32_t stage = 0;
};

class Tokenizer
{
  public:
    Tokenizer(MessageReport* report = nullptr, const StructTable* typeNames = nullptr,
              bool checkUnderscore = false);
    // Not virtual: owners destroy the tokenizer as the type they made.
    ~Tokenizer() = default;
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Takes the file name, the text and its first line; with stripComments the tokenizer reads its own
    // comment-free copy. The read position is left alone: callers reset first.
    virtual void SetSource(const SourceView& source, bool stripComments);
    virtual void Reset();
    // Fills a token preset by the caller; kind 0 at the end of the text and at every later call.
    virtual void NextToken(Token& token);
    virtual ReservedWordTable* GetReservedWords();

    // Fills the keyword table the first time; later calls change nothing.
    static void BuildReservedWords();

    // Splices text into the tokenizer's own copy at the read position.
    void InsertText(const char* insertText, int insertLength);

    void SetReport(MessageReport* newReport) { report = newReport; }
    void SetTypeNames(const StructTable* names) { typeNames = names; }
    void SetUnderscoreCheck(bool on) { checkUnderscore = on; }
    void SetFileName(const char* name) { fileName = name; }
    // Points the tokenizer at a text read in place, as the parser does when it begins a source.
    void SetText(const String* source, int32_t firstLine);

    const String& GetFileName() const { return fileName; }
    int32_t GetLine() const { return line; }
    int32_t GetColumn() const { return column; }
    // The column as messages count it: a tab is four columns.
    int32_t GetReportedColumn() const;
    int32_t GetTokenStartLine() const { return tokenStartLine; }
    int32_t GetTokenStartColumn() const { return tokenStartColumn; }
    int32_t GetPosition() const { return position; }
    int32_t GetTextLength() const { return textLength; }
    const String* GetText() const { return text; }

  protected:
    // Reading yields 0 at the end and then changes nothing.
    int ReadCharacter();
    // Restores the state from before the last read; nothing when that read was at the end.
    void PutBack();
    void WriteTokenStart(Token& token);
    void AppendCharacter(Token& token, int c);
    void ReportError(int errorLine, int errorColumn, const char* message);

    void ReadIdentifier(Token& token, int first);
    void ReadNumber(Token& token, int first);
    void ReadDecimal(Token& token);
    void ReadHexadecimal(Token& token, int x);
    void ReadOctal(Token& token, int c);
    void ReadFloat(Token& token, int c);
    void ReadString(Token& token);
    void ReadPunctuation(Token& token, int c);
    void ReadLineMarker();

    String fileName;
    const String* text = nullptr;
    String ownCopy;
    int32_t column = 0;
    int32_t line = 0;
    int32_t textLength = 0;
    int32_t position = 0;
    int32_t tabCount = 0;
    int32_t tokenStartColumn = 0;
    int32_t tokenStartLine = 0;
    bool checkUnderscore = false;
    bool reportFlag = false;
    MessageReport* report = nullptr;
    const StructTable* typeNames = nullptr;

  private:
    struct ReadState
    {
        int32_t position = 0;
        int32_t line = 0;
        int32_t column = 0;
        int32_t tabCount = 0;
        bool valid = false;
    };
    ReadState previous;
};

// The first token of a text as the shader language reads it.
void FirstShaderToken(const char* text, Token& token);

} // namespace ShaderTool
