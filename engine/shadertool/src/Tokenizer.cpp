/*
 * Splits shader source text into tokens, one for each call of NextToken. Once a text is set,
 * NextToken reads one character and hands over to the reader for that sort of token, which appends
 * to the token's text and settles its kind. Most readers go one character too far to find a
 * token's end and give it back through PutBack, which can undo a single step. ReadCharacter keeps
 * line, column and tab count in step with the position, so errors can name a place. Reserved words
 * sit in one shared table; a line marker in the text replaces the file name and line.
 */
#include "shadertool/Tokenizer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ShaderTool
{

namespace
{

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHexDigit(int c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIdentifierCharacter(int c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// Returns true so that GetShaderReservedWords can run the fill from a static initialiser. Words of
// kind CVSL_RESERVED are listed in order to be refused: ReadIdentifier reports an error when it
// meets one.
bool FillShaderReservedWords(ReservedWordTable& table)
{
    static const struct
    {
        const char* word;
        int32_t kind;
    } kWords[] = {
        {"bool", CVSL_BOOL},
        {"float", CVSL_FLOAT},
        {"float2", CVSL_FLOAT2},
        {"float2x2", CVSL_FLOAT2X2},
        {"float3", CVSL_FLOAT3},
        {"float3x3", CVSL_FLOAT3X3},
        {"float4", CVSL_FLOAT4},
        {"float4x4", CVSL_FLOAT4X4},
        {"int", CVSL_INT},
        {"int2", CVSL_INT2},
        {"int3", CVSL_INT3},
        {"int4", CVSL_INT4},
        {"uint", CVSL_UINT},
        {"uint2", CVSL_UINT2},
        {"uint3", CVSL_UINT3},
        {"uint4", CVSL_UINT4},
        {"void", CVSL_VOID},
        {"break", CVSL_BREAK},
        {"const", CVSL_CONST},
        {"continue", CVSL_CONTINUE},
        {"discard", CVSL_DISCARD},
        {"do", CVSL_DO},
        {"else", CVSL_ELSE},
        {"false", CVSL_BOOL_CONSTANT},
        {"for", CVSL_FOR},
        {"if", CVSL_IF},
        {"return", CVSL_RETURN},
        {"struct", CVSL_STRUCT},
        {"true", CVSL_BOOL_CONSTANT},
        {"while", CVSL_WHILE},
        {"bool2", CVSL_RESERVED},
        {"bool3", CVSL_RESERVED},
        {"bool4", CVSL_RESERVED},
        {"Buffer", CVSL_RESERVED},
        {"case", CVSL_RESERVED},
        {"default", CVSL_RESERVED},
        {"Image2D", CVSL_RESERVED},
        {"in", CVSL_RESERVED},
        {"inout", CVSL_RESERVED},
        {"out", CVSL_RESERVED},
        {"sample", CVSL_RESERVED},
        {"switch", CVSL_RESERVED},
        {"Texture2D", CVSL_RESERVED},
        {"Texture3D", CVSL_RESERVED},
        {"TextureCube", CVSL_RESERVED},
        {"triangle", CVSL_RESERVED},
        {"viewport_dimensions", CVSL_RESERVED},
    };
    for (const auto& word : kWords)
    {
        table.Add(word.word, word.kind);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// ReservedWordTable

int ReservedWordTable::IndexOf(const char* word) const
{
    // The search is linear and case-sensitive, so "Float" does not match "float". A null word
    // matches nothing.
    if (word == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < entries.count; ++i)
    {
        if (strcmp(entries[i]->word.CStr(), word) == 0)
        {
            return i;
        }
    }
    return -1;
}

// Gives -1 for an unknown word, so a stored kind has to be zero or more for ReadIdentifier to
// notice it.
int32_t ReservedWordTable::Find(const char* word) const
{
    int index = IndexOf(word);
    return index >= 0 ? entries[index]->kind : -1;
}

// A word already present keeps its kind and that kind is returned; a new word goes in with kind 0.
int32_t ReservedWordTable::FindOrInsert(const char* word)
{
    return Add(word, 0)->kind;
}

// The first kind stored for a word wins: adding it again returns the old entry untouched. The
// array holds pointers, so an entry stays at its address while others are added, until Free
// deletes it.
ReservedWordTable::Entry* ReservedWordTable::Add(const char* word, int32_t kind)
{
    int index = IndexOf(word);
    if (index >= 0)
    {
        return entries[index];
    }
    Entry* entry = new Entry;
    entry->word = word;
    entry->kind = kind;
    entries.Add(entry);
    return entry;
}

// The array holds only pointers, so each entry is deleted before the array goes. Pointers handed
// out by Add are dead afterwards.
void ReservedWordTable::Free()
{
    for (int i = 0; i < entries.count; ++i)
    {
        delete entries[i];
    }
    entries.Free();
}

ReservedWordTable& GetShaderReservedWords()
{
    // Built on first use; the local static makes that safe even if two threads get here together.
    static ReservedWordTable table;
    static const bool built = FillShaderReservedWords(table);
    (void)built;
    return table;
}

// ---------------------------------------------------------------------------------------------------------
// Comment removal

String StripComments(const String& source)
{
    const char* s = source.CStr();
    int n = source.Length();
    std::string out;
    // The result cannot outgrow the source, since each step writes at most as many characters as
    // it reads.
    out.reserve((size_t)n);
    int i = 0;
    while (i < n)
    {
        char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '/')
        {
            out += "  ";
            i += 2;
            // Stops at the newline without taking it; the main loop copies it, which keeps later
            // line numbers right.
            while (i < n && s[i] != '\n')
            {
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*')
        {
            out += "  ";
            i += 2;
            while (i < n)
            {
                if (s[i] == '*' && i + 1 < n && s[i + 1] == '/')
                {
                    out += "  ";
                    i += 2;
                    break;
                }
                char inside = s[i];
                // Tabs and newlines survive because ReadCharacter counts them for the reported
                // column and line.
                if (inside == '\t' || inside == '\n')
                {
                    out += inside;
                }
                else if (inside != '\r')
                {
                    out += ' ';
                }
                ++i;
            }
            continue;
        }
        // Carriage returns are dropped because NextToken does not skip them as blanks and would
        // hand each one out as a token.
        if (c != '\r')
        {
            out += c;
        }
        ++i;
    }
    return String(out.data(), (int)out.size());
}

// ---------------------------------------------------------------------------------------------------------
// Tokenizer

Tokenizer::Tokenizer(MessageReport* report, const StructTable* typeNames, bool checkUnderscore)
    : checkUnderscore(checkUnderscore), reportFlag(true), report(report), typeNames(typeNames)
{
}

// Forces the shared table to be built before the first token is read; later calls find it ready.
void Tokenizer::BuildReservedWords()
{
    GetShaderReservedWords();
}

ReservedWordTable* Tokenizer::GetReservedWords()
{
    return &GetShaderReservedWords();
}

// Sets file name, line, column and text but not the read position, so a tokenizer that has already
// read something needs Reset first, as FirstShaderToken does.
void Tokenizer::SetSource(const SourceView& source, bool stripComments)
{
    BuildReservedWords();
    fileName = source.path;
    column = 1;
    line = source.line;
    if (stripComments && source.code != nullptr)
    {
        // The stripped text is kept in ownCopy, which leaves the caller's string unchanged.
        ownCopy = StripComments(*source.code);
        text = &ownCopy;
    }
    else
    {
        // Read in place: the caller's string has to outlive the reading, unless InsertText
        // replaces it with a copy.
        text = source.code;
    }
    // A missing text counts as length 0, so the first ReadCharacter already reports the end.
    textLength = text != nullptr ? text->Length() : 0;
}

// Starts at the beginning of another text and keeps the current file name. The string is not
// copied here, so it must stay alive while it is being read.
void Tokenizer::SetText(const String* source, int32_t firstLine)
{
    text = source;
    column = 1;
    line = firstLine;
    textLength = text != nullptr ? text->Length() : 0;
    position = 0;
    tabCount = 0;
    previous.valid = false;
}

// Leaves no text set: ReadCharacter returns 0 until SetSource or SetText follows. The file name
// and ownCopy are kept.
void Tokenizer::Reset()
{
    text = nullptr;
    column = 0;
    line = 0;
    textLength = 0;
    position = 0;
    tabCount = 0;
    tokenStartColumn = 0;
    tokenStartLine = 0;
    previous.valid = false;
}

// Counts a tab as four columns: one is already in column, three are added here. After two tabs
// column is 3 and tabCount is 2, so 3 + 3 * 2 = 9 is reported. The sum is made in 64 bits and
// capped so that a huge line cannot overflow it.
int32_t Tokenizer::GetReportedColumn() const
{
    int64_t reported = (int64_t)column + 3 * (int64_t)tabCount;
    return reported > INT32_MAX ? INT32_MAX : (int32_t)reported;
}

// Returns the next character and moves on, or 0 at the end of the text. The state before the step
// is saved for PutBack.
int Tokenizer::ReadCharacter()
{
    // The current length is tested besides the noted one, so a string that has become shorter
    // since it was set is not read past its end. Clearing the saved step makes PutBack do nothing
    // at the end, so readers may call it without a test.
    if (text == nullptr || position < 0 || position >= textLength || position >= text->Length())
    {
        previous.valid = false;
        return 0;
    }
    previous.position = position;
    previous.line = line;
    previous.column = column;
    previous.tabCount = tabCount;
    previous.valid = true;
    // The cast keeps bytes above 127 positive, so none is mistaken for a negative value.
    int c = (unsigned char)text->Data()[position];
    ++position;
    if (column < INT32_MAX)
    {
        ++column;
    }
    // The newline itself still belongs to the old line; the counters describe the character that
    // comes next.
    if (c == '\n')
    {
        column = 1;
        if (line < INT32_MAX)
        {
            ++line;
        }
        tabCount = 0;
    }
    else if (c == '\t' && tabCount < INT32_MAX)
    {
        ++tabCount;
    }
    return c;
}

// Undoes the last ReadCharacter, including a line change. Only one step is saved, so a second call
// in a row does nothing.
void Tokenizer::PutBack()
{
    if (!previous.valid)
    {
        return;
    }
    position = previous.position;
    line = previous.line;
    column = previous.column;
    tabCount = previous.tabCount;
    previous.valid = false;
}

// Records the place both in the token and in the members, as the number readers report errors from
// the members.
void Tokenizer::WriteTokenStart(Token& token)
{
    tokenStartColumn = GetReportedColumn();
    tokenStartLine = line;
    token.column = tokenStartColumn;
    token.line = tokenStartLine;
}

// A tokenizer made without a report stays silent, which FirstShaderToken uses.
void Tokenizer::ReportError(int errorLine, int errorColumn, const char* message)
{
    if (report != nullptr)
    {
        report->AddSourceError(fileName.CStr(), errorLine, errorColumn, message);
    }
}

// Keeps the text zero-terminated after each character, so token.text needs room for
// kMaxTokenLength + 1 characters. Characters beyond the limit are dropped while the reader goes on
// to the token's real end.
void Tokenizer::AppendCharacter(Token& token, int c)
{
    if (token.length < 0)
    {
        token.length = 0;
    }
    if (token.length < kMaxTokenLength)
    {
        token.text[token.length] = (char)c;
        ++token.length;
        token.text[token.length] = 0;
        return;
    }
    if (reportFlag)
    {
        String message = String::Format("too many characters in token (maximum is %i).", kMaxTokenLength);
        ReportError(token.line, token.column, message.CStr());
        // One message per token is enough; NextToken sets the flag again.
        reportFlag = false;
    }
}

// Expects a token that has been preset, because the readers append to its text and do not clear
// it. At the end of the text the kind is CVSL_END_OF_TEXT.
void Tokenizer::NextToken(Token& token)
{
    reportFlag = true;
    for (;;)
    {
        // Written anew on each round, so that the place is that of the token and not of the blanks
        // before it.
        WriteTokenStart(token);
        int c = ReadCharacter();
        if (c == ' ' || c == '\t' || c == '\n')
        {
            continue;
        }
        if (c == '@')
        {
            // An at sign and the character after it are skipped; "@f" begins a line marker.
            if (ReadCharacter() == 'f')
            {
                ReadLineMarker();
            }
            continue;
        }
        if (c == '"')
        {
            ReadString(token);
        }
        else if (IsDigit(c))
        {
            ReadNumber(token, c);
        }
        else if (IsLetter(c) || c == '_')
        {
            ReadIdentifier(token, c);
        }
        else if (c == 0)
        {
            token.kind = CVSL_END_OF_TEXT;
        }
        else
        {
            ReadPunctuation(token, c);
        }
        return;
    }
}

// Reads to the first character that cannot belong to a name, then looks the name up: reserved
// words come first, then the known type names, and whatever is left is a plain identifier.
void Tokenizer::ReadIdentifier(Token& token, int first)
{
    AppendCharacter(token, first);
    for (;;)
    {
        int c = ReadCharacter();
        if (!IsIdentifierCharacter(c))
        {
            PutBack();
            break;
        }
        AppendCharacter(token, c);
    }
    ReservedWordTable* words = GetReservedWords();
    int32_t kind = words != nullptr ? words->Find(token.text) : -1;
    if (kind >= 0)
    {
        // A refused word still gets its kind, so the caller receives a token as well as the error.
        token.kind = kind;
        if (kind == CVSL_RESERVED)
        {
            String message = String::Format("'%s' is a reserved word.", token.text);
            ReportError(token.line, token.column, message.CStr());
        }
        return;
    }
    token.kind = (typeNames != nullptr && typeNames->Contains(token.text)) ? CVSL_USER_TYPE : CVSL_IDENTIFIER;
    // Reached by type names as well as identifiers, but not by reserved words, which have returned
    // above.
    if (checkUnderscore && token.text[0] == '_')
    {
        ReportError(token.line, token.column, "identifiers must not start with an underscore.");
    }
}

// A leading 0 decides the notation: "0x1F" is hexadecimal and "017" octal. A lone "0" and "0.5"
// also go through ReadOctal, which passes the latter on to ReadFloat.
void Tokenizer::ReadNumber(Token& token, int first)
{
    AppendCharacter(token, first);
    if (first != '0')
    {
        ReadDecimal(token);
        return;
    }
    int c = ReadCharacter();
    if (c == 'x' || c == 'X')
    {
        ReadHexadecimal(token, c);
        return;
    }
    ReadOctal(token, c);
}

// The character after the digits decides the kind: "12" is int, "12u" is uint, and "12.5" or
// "12e3" moves on to ReadFloat with the point or the e not yet appended.
void Tokenizer::ReadDecimal(Token& token)
{
    int c = ReadCharacter();
    while (IsDigit(c))
    {
        AppendCharacter(token, c);
        c = ReadCharacter();
    }
    if (c == '.' || c == 'e' || c == 'E')
    {
        ReadFloat(token, c);
        return;
    }
    if (c == 'u' || c == 'U')
    {
        AppendCharacter(token, c);
        token.kind = CVSL_UINT_CONSTANT;
        return;
    }
    PutBack();
    token.kind = CVSL_INT_CONSTANT;
}

// Here e and f are digits, so "0x1e" remains an integer and there is no way into ReadFloat. The
// prefix stays in the token's text.
void Tokenizer::ReadHexadecimal(Token& token, int x)
{
    AppendCharacter(token, x);
    int c = ReadCharacter();
    while (IsHexDigit(c))
    {
        AppendCharacter(token, c);
        c = ReadCharacter();
    }
    if (c == 'u' || c == 'U')
    {
        AppendCharacter(token, c);
        token.kind = CVSL_UINT_CONSTANT;
        return;
    }
    PutBack();
    token.kind = CVSL_INT_CONSTANT;
}

// Takes the character after the leading 0, already read by ReadNumber. The error for 8 or 9 waits
// until the next character has shown that no float follows.
void Tokenizer::ReadOctal(Token& token, int c)
{
    while (c >= '0' && c <= '7')
    {
        AppendCharacter(token, c);
        c = ReadCharacter();
    }
    if (c == '\t' || c == '\n')
    {
        PutBack();
        token.kind = CVSL_INT_CONSTANT;
        return;
    }
    bool badDigit = false;
    while (c == '8' || c == '9')
    {
        badDigit = true;
        AppendCharacter(token, c);
        c = ReadCharacter();
    }
    // 08.5 and 09e1 are floating-point literals, not bad octal ones.
    if (c == '.' || c == 'e' || c == 'E')
    {
        ReadFloat(token, c);
        return;
    }
    // The token is still finished as an integer: "08u" gives the error and a CVSL_UINT_CONSTANT.
    if (badDigit)
    {
        ReportError(tokenStartLine, tokenStartColumn, "unexpected digit in octal literal.");
    }
    if (c == 'u' || c == 'U')
    {
        AppendCharacter(token, c);
        token.kind = CVSL_UINT_CONSTANT;
        return;
    }
    PutBack();
    token.kind = CVSL_INT_CONSTANT;
}

// Entered with c as the point or the exponent letter, the digits before it being in the token
// already. For "1.5e-3f" the token holds "1" on entry; the point and 5, then e, the minus and 3,
// and last the f are appended. The kind is set first so that each way out leaves it in place.
void Tokenizer::ReadFloat(Token& token, int c)
{
    token.kind = CVSL_FLOAT_CONSTANT;
    if (c == '.')
    {
        AppendCharacter(token, c);
        c = ReadCharacter();
        // Digits after the point are optional, so "1." is a complete literal.
        while (IsDigit(c))
        {
            AppendCharacter(token, c);
            c = ReadCharacter();
        }
        if (c == '\t' || c == '\n')
        {
            PutBack();
            return;
        }
    }
    if (c == 'e' || c == 'E')
    {
        AppendCharacter(token, c);
        c = ReadCharacter();
        if (c == '+' || c == '-')
        {
            AppendCharacter(token, c);
            c = ReadCharacter();
        }
        if (IsDigit(c))
        {
            while (IsDigit(c))
            {
                AppendCharacter(token, c);
                c = ReadCharacter();
            }
            if (c == '\t' || c == '\n')
            {
                PutBack();
                return;
            }
        }
        else
        {
            // An exponent without digits, as in "1e+;", is reported, yet the token stays a float
            // and reading goes on behind it.
            ReportError(tokenStartLine, tokenStartColumn, "unexpected character in floating point literal.");
        }
    }
    if (c == 'f' || c == 'F')
    {
        AppendCharacter(token, c);
        return;
    }
    PutBack();
}

// Called after the opening quote; neither quote enters the text. A backslash has no special role,
// so a quote after it ends the string.
void Tokenizer::ReadString(Token& token)
{
    for (;;)
    {
        int c = ReadCharacter();
        if (c == '"')
        {
            token.kind = CVSL_STRING_CONSTANT;
            return;
        }
        // An unterminated string keeps the preset kind.
        if (c == '\n' || c == 0)
        {
            return;
        }
        AppendCharacter(token, c);
    }
}

// Picks the longest operator that matches, trying the next character with follows before settling
// for the shorter kind.
void Tokenizer::ReadPunctuation(Token& token, int c)
{
    if (c == 0)
    {
        token.kind = CVSL_END_OF_TEXT;
        return;
    }
    if (c == '.')
    {
        int next = ReadCharacter();
        // Only a look ahead: ReadFloat reads the digit again itself, so it has to be put back
        // first. Thus ".5" is a float and ".x" begins with a period.
        PutBack();
        if (IsDigit(next))
        {
            ReadFloat(token, c);
            return;
        }
        AppendCharacter(token, c);
        token.kind = CVSL_PERIOD;
        return;
    }
    AppendCharacter(token, c);
    // Takes the next character when it continues the operator, else puts it back.
    auto follows = [&](int expected)
    {
        int next = ReadCharacter();
        if (next == expected)
        {
            AppendCharacter(token, next);
            return true;
        }
        PutBack();
        return false;
    };
    switch (c)
    {
    case '!':
        token.kind = follows('=') ? CVSL_NOT_EQUAL_OP : CVSL_EXCLAMATION;
        return;
    case '=':
        token.kind = follows('=') ? CVSL_EQUAL_OP : CVSL_EQUAL;
        return;
    case '%':
        token.kind = follows('=') ? CVSL_ASSIGN_MODULO : CVSL_PERCENT;
        return;
    case '*':
        token.kind = follows('=') ? CVSL_ASSIGN_MULTIPLY : CVSL_ASTERISK;
        return;
    case '/':
        token.kind = follows('=') ? CVSL_ASSIGN_DIVIDE : CVSL_SLASH;
        return;
    case '^':
        token.kind = follows('=') ? CVSL_ASSIGN_XOR : CVSL_CARET;
        return;
    case '&':
        // Each failed try puts its character back, so the second one tests the same character: for
        // "&=" the first sees '=' and returns it, and the second takes it.
        token.kind = follows('&') ? CVSL_LOGICAL_AND_OP : follows('=') ? CVSL_ASSIGN_AND : CVSL_AMPERSAND;
        return;
    case '|':
        token.kind = follows('|') ? CVSL_LOGICAL_OR_OP : follows('=') ? CVSL_ASSIGN_OR : CVSL_VERTICAL_BAR;
        return;
    case '+':
        token.kind = follows('+') ? CVSL_INCREASE_OP : follows('=') ? CVSL_ASSIGN_ADD : CVSL_PLUS;
        return;
    case '-':
        token.kind = follows('-') ? CVSL_DECREASE_OP : follows('=') ? CVSL_ASSIGN_SUBTRACT : CVSL_DASH;
        return;
    case '<':
        // Up to three characters: "<<=" passes both tests, "<<" only the first, and "<=" fails the
        // first and matches in the else branch.
        if (follows('<'))
        {
            token.kind = follows('=') ? CVSL_ASSIGN_LEFT_SHIFT : CVSL_LEFT_SHIFT_OP;
        }
        else
        {
            token.kind = follows('=') ? CVSL_LESS_THAN_EQUAL_OP : CVSL_LEFT_CHEVRON;
        }
        return;
    case '>':
        if (follows('>'))
        {
            token.kind = follows('=') ? CVSL_ASSIGN_RIGHT_SHIFT : CVSL_RIGHT_SHIFT_OP;
        }
        else
        {
            token.kind = follows('=') ? CVSL_GREATER_THAN_EQUAL_OP : CVSL_RIGHT_CHEVRON;
        }
        return;
    case '#':
        token.kind = CVSL_HASH;
        return;
    case '(':
        token.kind = CVSL_LEFT_PARENTHESIS;
        return;
    case ')':
        token.kind = CVSL_RIGHT_PARENTHESIS;
        return;
    case ',':
        token.kind = CVSL_COMMA;
        return;
    case ':':
        token.kind = CVSL_COLON;
        return;
    case ';':
        token.kind = CVSL_SEMICOLON;
        return;
    case '?':
        token.kind = CVSL_QUESTION;
        return;
    case '[':
        token.kind = CVSL_LEFT_BRACKET;
        return;
    case ']':
        token.kind = CVSL_RIGHT_BRACKET;
        return;
    case '{':
        token.kind = CVSL_LEFT_BRACE;
        return;
    case '}':
        token.kind = CVSL_RIGHT_BRACE;
        return;
    case '~':
        token.kind = CVSL_TILDE;
        return;
    default:
        // Any other character becomes a token whose kind is its own byte value, for example 36 for
        // a dollar sign.
        token.kind = (unsigned char)c;
        return;
    }
}

void Tokenizer::ReadLineMarker()
{
    // The marker's name and number go into a token of its own that is never returned.
    Token marker;
    marker.Preset();
    ReadCharacter(); // the blank
    ReadCharacter(); // the opening quote
    ReadString(marker);
    fileName.Assign(marker.text, marker.length);
    ReadCharacter(); // the blank

    Token number;
    number.Preset();
    int c = ReadCharacter();
    int64_t value = 0;
    bool leading = true;
    if (c != '\n' && c != 0)
    {
        AppendCharacter(number, c);
        // A number that does not begin with a digit counts as 0; digits after it are read but not
        // used.
        leading = IsDigit(c);
        if (leading)
        {
            value = c - '0';
        }
        c = ReadCharacter();
        while (IsDigit(c))
        {
            AppendCharacter(number, c);
            // Clamped: a marker is outside input and its number may be any length.
            if (leading && value < INT32_MAX)
            {
                value = value * 10 + (c - '0');
                if (value > INT32_MAX)
                {
                    value = INT32_MAX;
                }
            }
            c = ReadCharacter();
        }
    }
    // Something other than a newline follows the number: the rest of the line is skipped and the
    // line count starts one higher, so 12 becomes 13.
    if (c != '\n')
    {
        while (c != '\n' && c != 0)
        {
            c = ReadCharacter();
        }
        value = value < INT32_MAX ? value + 1 : INT32_MAX;
    }
    // Overwrites what ReadCharacter counted while the marker was being read.
    line = (int32_t)value;
    column = 1;
    tabCount = 0;
    // A step back now would restore the place from before the marker.
    previous.valid = false;
}

// Puts text in at the read position, so it is read next and the old remainder follows: inserting
// "X" into "ab" at position 1 gives "aXb", with X next. Line and column stay as they are. A null
// text or a negative length inserts nothing.
void Tokenizer::InsertText(const char* insertText, int insertLength)
{
    if (insertText == nullptr || insertLength < 0)
    {
        insertLength = 0;
    }
    if (text != &ownCopy)
    {
        // Reading in place: the splice needs a copy the tokenizer owns.
        String copy = text != nullptr ? String(text->CStr(), textLength) : String();
        ownCopy = copy;
        text = &ownCopy;
    }
    // Both parts are cut here, so the position is first limited to the range of the text.
    int32_t split = position < 0 ? 0 : position > ownCopy.Length() ? ownCopy.Length() : position;
    int64_t total = (int64_t)ownCopy.Length() + insertLength;
    if (total > INT32_MAX - 1)
    {
        ReportError(line, GetReportedColumn(), "inserted text is too long.");
        return;
    }
    std::string joined;
    joined.reserve((size_t)total);
    joined.append(ownCopy.CStr(), (size_t)split);
    if (insertLength > 0)
    {
        joined.append(insertText, (size_t)insertLength);
    }
    // The whole result is joined before ownCopy is assigned, since both parts are still read from
    // it.
    joined.append(ownCopy.CStr() + split, (size_t)(ownCopy.Length() - split));
    ownCopy.Assign(joined.data(), (int)joined.size());
    textLength = ownCopy.Length();
    previous.valid = false;
}

// Reads a single token without reporting errors. No type names are known here, so a user type
// comes back as CVSL_IDENTIFIER. A null text is treated as empty.
void FirstShaderToken(const char* text, Token& token)
{
    String value(text != nullptr ? text : "");
    Tokenizer tokenizer(nullptr, nullptr, false);
    // Sets the read position to 0, which SetSource does not do.
    tokenizer.Reset();
    SourceView view;
    view.path = "";
    view.code = &value;
    view.line = 1;
    tokenizer.SetSource(view, false);
    token.Preset();
    tokenizer.NextToken(token);
}

} // namespace ShaderTool
