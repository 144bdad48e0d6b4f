// XML reader: cuts the text into tag and text blocks and turns each block into an element record in place.
#include "cv/XMLReader.h"

#include <cstdlib>
#include <cstring>

#include "DataIO.h"
#include "cv/ScrambledContainer.h"

namespace
{
// Turns XML text into one element record at a time. Opening a source takes over or copies its
// bytes, and CheckHeader moves past the header line. After that NextElement asks ReadBlock for the
// next tag, text or CDATA piece and splits it in place, with CutPlainTag as a shortcut for simply
// written tags and ParseAttributes for the rest. The record, its strings and the block are reused,
// so they hold only until the next call. An error moves the position to the end, which stops the
// reading.
bool IsSpace(int c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Characters that need a rule of their own in text between tags (kText) or inside a tag (kTag); runs of the
// others are copied in one go.
enum : uint8_t
{
    // Separate bits, so that one table entry can belong to both classes.
    kText = 1,
    kTag = 2,
};

// One byte of flags for each character value, filled at compile time, so that testing a character
// is a lookup and a mask.
struct CharacterClasses
{
    uint8_t of[256] = {};

    constexpr CharacterClasses()
    {
        for (const char* c = "<>!\""; *c != 0; ++c)
        {
            // The cast keeps characters above 127 from becoming negative indexes.
            of[(unsigned char)*c] = kText | kTag;
        }
        // These matter only inside a tag: '=' and whitespace shape the attributes, and '-' may
        // complete the start of a comment. Between tags "a = b" is copied in one go.
        for (const char* c = "=- \t\n\r"; *c != 0; ++c)
        {
            of[(unsigned char)*c] = kTag;
        }
    }
};

constexpr CharacterClasses kClasses;

// The end of the run of characters from `start` that have none of the given classes.
uint64_t PlainRunEnd(const char* text, uint64_t start, uint64_t length, uint8_t classes)
{
    // Returns start itself when the first character already belongs to one of the classes.
    uint64_t end = start;
    while (end < length && (kClasses.of[(unsigned char)text[end]] & classes) == 0)
    {
        ++end;
    }
    return end;
}

// Replaces every occurrence of pattern by one character, left to right, in place.
void ReplaceAll(char* text, const char* pattern, char replacement)
{
    // Most values hold no entity at all.
    char* first = strchr(text, pattern[0]);
    if (first == nullptr)
    {
        return;
    }
    // The output cannot overtake the input because a pattern shrinks to one character: "a&lt;b"
    // becomes "a<b". A replacement is not looked at again within the same call.
    size_t patternLength = strlen(pattern);
    char* out = first;
    const char* in = first;
    while (*in != 0)
    {
        if (*in == pattern[0] && strncmp(in, pattern, patternLength) == 0)
        {
            *out++ = replacement;
            in += patternLength;
        }
        else
        {
            *out++ = *in++;
        }
    }
    *out = 0;
}

// A double quote ends a value unless an odd number of backslashes stands before it (each pair is one
// escaped backslash).
bool IsEscapedQuote(const char* start, const char* quote)
{
    // Walks back over the backslashes, but not past the start of the value. One backslash before
    // the quote means it is escaped; two are an escaped backslash, and the quote ends the value.
    const char* run = quote;
    while (run > start && run[-1] == '\\')
    {
        --run;
    }
    return (quote - run) % 2 == 1;
}
} // namespace

// Cuts a tag as the rules of ReadBlock would, for the tags of well-formed files: names, whitespace between
// attributes, name="value" without backslashes. Anything else (comments, CDATA, escapes, spaces around '=', a
// tag that would fill the block, an error) is left to those rules. The block holds "<" and count is 1; gives
// the position after the tag (count set, block ended by a zero), or 0 with count as it was. When every
// attribute stands as name="value" with a valid name, they are also split as ParseAttributes would split
// them and plainAttributes tells how many there are.
uint64_t XMLReader::CutPlainTag(uint64_t at, int* count)
{
    // Locals: the compiler cannot tell the block's bytes from the members.
    const char* const text = this->text;
    char* const block = this->block;
    const uint64_t length = this->length;
    const char** const names = this->names;
    const char** const values = this->values;
    const int capacity = blockSize - 1;
    // Below the capacity by two, because an empty value writes three characters (=, ", ") after a
    // single check of n. The ending zero has its own byte beyond the capacity.
    const uint64_t limit = capacity > 2 ? (uint64_t)capacity - 2 : 0;
    uint64_t n = (uint64_t)*count;
    uint64_t i = at;
    // Where the word being cut starts in the block, and whether the attributes stay in the plain form.
    uint64_t word = 1;
    uint64_t firstWord = 0;
    bool plain = true;
    int attributes = 0;
    uint64_t ampersands = 0;
    for (;;)
    {
        // Out of text or room. Returning 0 leaves count and the position untouched, so ReadBlock
        // can go over the same tag again with its full rules.
        if (i >= length || n >= limit)
        {
            return 0;
        }
        char c = text[i];
        switch (c)
        {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            if (block[n - 1] == '<')
            {
                return 0;
            }
            // A run of whitespace becomes a single space, which the later checks rely on when they
            // look one or two characters back.
            if (block[n - 1] != ' ')
            {
                block[n++] = ' ';
            }
            word = n;
            // Remembers where the first word after the tag's name begins.
            firstWord = firstWord == 0 ? n : firstWord;
            ++i;
            break;
        case '=':
        {
            // Only the exact form name=" is taken here; a space before '=' or an unquoted value
            // goes to the slower rules.
            if (block[n - 1] == ' ' || block[n - 1] == '<' || i + 1 >= length || text[i + 1] != '"')
            {
                return 0;
            }
            // Values are short: one loop copies a value and finds what needs decoding.
            uint64_t start = i + 2;
            uint64_t end = start;
            // The value is written two characters further on, leaving room for the '=' and the
            // quote that are filled in afterwards.
            uint64_t to = n + 2;
            bool ampersand = false;
            for (; end < length && text[end] != '"'; ++end)
            {
                char v = text[end];
                if (v == '\\' || to + 1 >= limit)
                {
                    return 0;
                }
                ampersand = ampersand || v == '&';
                block[to++] = v;
            }
            // A character has to follow the closing quote, since it decides whether the value
            // ended properly.
            if (end + 1 >= length)
            {
                return 0;
            }
            char next = text[end + 1];
            if (next != '/' && next != '>' && !IsSpace(next))
            {
                return 0;
            }
            if (plain)
            {
                // The first name follows the tag's name, each other one the value before it (checked below).
                plain = word > 1 && (attributes > 0 || word == firstWord) && attributes < attributeSlots - 1;
                for (uint64_t k = word; plain && k < n; ++k)
                {
                    plain = IsNameCharacter((unsigned char)block[k], k == word);
                }
                if (plain)
                {
                    // Both pointers lead into the block; the zeros that end the strings are set
                    // only once the whole tag is known to be plain.
                    names[attributes] = block + word;
                    values[attributes] = block + n + 2;
                    if (ampersand)
                    {
                        // Attributes from index 63 on share the last bit. That costs at most a
                        // needless decoding pass, which leaves a value without entities unchanged.
                        ampersands |= 1ull << (attributes < 63 ? attributes : 63);
                    }
                    ++attributes;
                }
            }
            block[n] = '=';
            block[n + 1] = '"';
            n = to;
            block[n++] = '"';
            i = end + 1;
            word = n;
            break;
        }
        case '>':
        {
            if (block[n - 1] == '<')
            {
                return 0;
            }
            bool closing = false;
            // The space before "/>" is dropped, so <a b="1" /> ends up as <a b="1"/> and the
            // closing quote has a fixed distance from the end.
            if (n >= 2 && block[n - 2] == ' ' && block[n - 1] == '/')
            {
                block[n - 2] = '/';
                block[n - 1] = '>';
                closing = true;
            }
            else if (block[n - 1] == ' ')
            {
                block[n - 1] = '>';
            }
            else
            {
                closing = block[n - 1] == '/';
                block[n++] = '>';
            }
            block[n] = 0;
            *count = (int)n;
            if (plain && attributes > 0)
            {
                // Each value ends where the next name starts (after '" '), the last before the tag's end.
                uint64_t close = closing ? n - 3 : n - 2;
                plain = block[close] == '"';
                for (int k = 0; plain && k + 1 < attributes; ++k)
                {
                    // Nothing may stand between a value and the next name except one space; a bare
                    // word there sends the tag to ParseAttributes.
                    plain = names[k + 1][-1] == ' ' && names[k + 1][-2] == '"';
                }
                if (plain)
                {
                    for (int k = 0; k < attributes; ++k)
                    {
                        ((char*)values[k])[-2] = 0;
                        // The zero replaces the closing quote, which stands two characters before
                        // the next name.
                        char* end = k + 1 < attributes ? (char*)names[k + 1] - 2 : block + close;
                        *end = 0;
                        if ((ampersands & (1ull << (k < 63 ? k : 63))) != 0)
                        {
                            // Decoding only shortens a value within its own space, so the pointers
                            // to later names and values stay right.
                            DecodeXMLEntities((char*)values[k]);
                        }
                    }
                    // Tells NextElement that names and values are already split. ReadBlock resets
                    // it to 0 at the start of a block.
                    plainAttributes = attributes;
                    plainClosing = closing;
                }
            }
            return i + 1;
        }
        // Comments, CDATA, declarations and misplaced characters belong to the full rules.
        case '<':
        case '!':
        case '"':
            return 0;
        default:
            // A run of name characters.
            do
            {
                // The first character is copied without a test, so that a '-' moves the loop
                // forward too.
                block[n++] = text[i++];
            } while (i < length && n < limit && (kClasses.of[(unsigned char)text[i]] & kTag) == 0 &&
                     text[i] != '-');
            break;
        }
    }
}

// Compares names exactly, case included, and the first of several equal names wins. Null means the
// attribute is absent, while an empty value gives an empty string.
const char* XMLElement::GetAttribute(const char* key) const
{
    if (key == nullptr)
    {
        return nullptr;
    }
    for (int i = 0; i < attributeCount; ++i)
    {
        if (strcmp(attributeNames[i], key) == 0)
        {
            return attributeValues[i];
        }
    }
    return nullptr;
}

XMLReader::XMLReader(DMVariant variant) : variant(variant)
{
    // The block size bounds a tag or a stretch of text. CDATA is not bound by it, because it stays
    // in the text.
    blockSize = variant == DM_VARIANT_ENGINE ? 16384 : 32768;
    attributeSlots = variant == DM_VARIANT_ENGINE ? 512 : 1024;
    // A failed allocation is not noticed here; OpenFile and OpenMemory check the three pointers
    // and refuse to open.
    block = (char*)malloc((size_t)blockSize);
    names = (const char**)calloc((size_t)attributeSlots, sizeof(const char*));
    values = (const char**)calloc((size_t)attributeSlots, sizeof(const char*));
    // The record points at the reader's own arrays, so filling names and values fills the element.
    element.attributeNames = names;
    element.attributeValues = values;
}

XMLReader::~XMLReader()
{
    free(text);
    free(block);
    free(fileName);
    free(names);
    free(values);
}

void XMLReader::Close()
{
    // Only the name is dropped. The text stays until another source is opened or the reader is
    // destroyed.
    free(fileName);
    fileName = nullptr;
}

bool XMLReader::TakeText(char* newText, uint64_t size)
{
    // Takes ownership of the new text even if the header turns out bad; it is then freed by the
    // next opening or the destructor.
    free(text);
    text = newText;
    length = size;
    position = 0;
    return CheckHeader();
}

bool XMLReader::OpenFile(const char* path)
{
    free(fileName);
    fileName = nullptr;
    if (path == nullptr || path[0] == 0 || block == nullptr || names == nullptr || values == nullptr)
    {
        return false;
    }
    // The previous text goes before the file is read, so after a failed opening NextElement has
    // nothing left to return.
    free(text);
    text = nullptr;
    length = 0;
    position = 0;
    fileName = DataCopyText(path);
    // Set before the header check, which only ever clears it.
    valid = true;

    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!DataReadFile(path, &data, &size))
    {
        valid = false;
        return false;
    }
    // Recognised by its signature, so callers open scrambled and plain files in the same way.
    if (IsScrambledContainer(data, size))
    {
        uint32_t plainSize = 0;
        uint8_t* plain = UnscrambleContainer(data, size, &plainSize);
        // The scrambled bytes are no longer needed whether or not unpacking worked.
        free(data);
        if (plain == nullptr)
        {
            valid = false;
            return false;
        }
        data = plain;
        size = plainSize;
    }
    return TakeText((char*)data, size);
}

bool XMLReader::OpenMemory(const void* data, uint64_t size)
{
    if (data == nullptr || size < 4 || block == nullptr || names == nullptr || values == nullptr)
    {
        return false;
    }
    // A private copy, because the reader writes zeros into its text. If this fails, the document
    // opened before is still intact.
    char* copy = (char*)malloc((size_t)size + 1);
    if (copy == nullptr)
    {
        return false;
    }
    memcpy(copy, data, (size_t)size);
    // The zero lets error messages print the rest of the text as a string.
    copy[size] = 0;
    free(fileName);
    fileName = DataCopyText("FromMem");
    valid = true;
    return TakeText(copy, size);
}

bool XMLReader::CheckHeader()
{
    uint64_t i = 0;
    // The UTF-8 byte order mark is skipped for the engine variant only; otherwise its first byte,
    // 0xEF, is reported as an unexpected character.
    if (variant == DM_VARIANT_ENGINE && length >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB &&
        (uint8_t)text[2] == 0xBF)
    {
        i = 3;
    }
    while (i + 1 < length && IsSpace(text[i]))
    {
        ++i;
    }
    if (i < length && !IsSpace(text[i]))
    {
        unsigned char c = (unsigned char)text[i];
        if (c != '<')
        {
            if (variant == DM_VARIANT_ENGINE)
            {
                DataReport(
                    1,
                    "First non-whitespace char in XML document needs to be '<'. First char in '%s' is #%d "
                    "'%c'.",
                    GetFileName(), (int)c, c);
            }
            else
            {
                DataReport(
                    1,
                    "First non-whitespace char in XML document needs to be '<'. First char in '%s' is #%d "
                    "'%c'. Note: UTF8 BOM is not supported.\n",
                    GetFileName(), (int)c, c);
            }
            valid = false;
            return false;
        }
        // Starts two characters on, behind "<?", and looks for the first "?>". Reading begins
        // right after it, so the header line does not show up as an element.
        for (uint64_t j = i + 2; j + 1 < length; ++j)
        {
            if (text[j] == '?' && text[j + 1] == '>')
            {
                position = j + 2;
                return true;
            }
        }
    }
    // Reached when the text is empty, holds only whitespace or has no "?>".
    DataReport(1, "XML document needs to start with line like <?xml versions=... ?>. File '%s' doesn't.",
               GetFileName());
    valid = false;
    return false;
}

void XMLReader::ErrorAt(const char* reason, int character, uint64_t at)
{
    // At or past the end there is nothing to quote, so the excerpt is empty.
    ErrorIn(reason, character, at, at < length ? text + at : "");
}

// The excerpt has its own pointer because attribute errors concern the block, while the line
// number comes from a position in the text.
void XMLReader::ErrorIn(const char* reason, int character, uint64_t at, const char* from)
{
    if (at > length)
    {
        at = length;
    }
    // Lines are counted from the start of the text only when an error occurs, so normal reading
    // does not pay for it.
    int line = 1;
    for (uint64_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
        }
    }
    // At most 254 characters are quoted, with one byte kept for the zero.
    char excerpt[255];
    size_t n = 0;
    for (const char* c = from; *c != 0 && n < sizeof(excerpt) - 1; ++c)
    {
        excerpt[n++] = *c;
    }
    excerpt[n] = 0;
    unsigned char c = (unsigned char)character;
    DataReport(1, "Parsing error (%s) around line %d in XML '%s'. Unexpected character '%c' (%x) at:\n'%s'",
               reason, line, GetFileName(), c != 0 ? c : ' ', (unsigned)c, excerpt);
    // Either of these makes the next NextElement return null, so parsing does not resume after an
    // error.
    valid = false;
    position = length;
}

void XMLReader::Error(const char* reason, int character)
{
    // The main loop has already moved past the character it is complaining about, hence the step
    // back.
    ErrorAt(reason, character, position > 0 ? position - 1 : 0);
}

// Returns the next piece ended by a zero: a tag or text in the block, or CDATA inside the text
// itself. Null means the end or an error, which the error functions have then marked.
char* XMLReader::ReadBlock(bool* isCdata)
{
    *isCdata = false;
    plainAttributes = 0;
    const int capacity = blockSize - 1;
    int count = 0;
    bool inTag = false;
    bool inQuotes = false;
    while (position < length)
    {
        // Once the block ends in '-' with four characters or more, it may hold "<!--", so the next
        // character has to pass the comment test below instead of being copied in a run.
        if (!inQuotes && (!inTag || count < 4 || block[count - 1] != '-'))
        {
            // Plain characters: appended as one by one, which in a tag drops what does not fit and between
            // tags stops at the first that does not.
            uint64_t start = position;
            uint64_t end = PlainRunEnd(text, start, length, inTag ? kTag : kText);
            if (end > start)
            {
                uint64_t room = (uint64_t)(capacity - count);
                uint64_t run = end - start;
                if (!inTag && run > room)
                {
                    // Placed behind the first character that did not fit, so that the error counts
                    // lines up to there.
                    position = start + room + 1;
                    Error("buffer overrun", ' ');
                    return nullptr;
                }
                size_t n = (size_t)(run < room ? run : room);
                memcpy(block + count, text + start, n);
                count += (int)n;
                position = end;
                continue;
            }
        }

        char ch = text[position++];

        // A CDATA section is taken whole from the text; quoted values may hold its opening freely.
        if (ch == '!' && !inQuotes && length - position >= 7 && memcmp(text + position, "[CDATA[", 7) == 0)
        {
            // Seven characters for "[CDATA[". A '<' already in the block is simply abandoned,
            // since the returned pointer leads into the text.
            char* start = text + position + 7;
            char* end = nullptr;
            for (uint64_t i = position + 7; i + 2 < length; ++i)
            {
                if (text[i] == ']' && text[i + 1] == ']' && text[i + 2] == '>')
                {
                    end = text + i;
                    break;
                }
            }
            if (end == nullptr)
            {
                Error("'![CDATA[' does not end with ']]>' pattern.", ' ');
                return nullptr;
            }
            *end = 0;
            // Past the three characters of "]]>". The content is given out as it stands, without
            // decoding.
            position = (uint64_t)(end - text) + 3;
            *isCdata = true;
            return start;
        }

        if (inQuotes)
        {
            // Plain characters of a value go straight into the block, as far as it has room.
            uint64_t start = position - 1;
            const char* quote = (const char*)memchr(text + start, '"', (size_t)(length - start));
            uint64_t end = quote != nullptr ? (uint64_t)(quote - text) : length;
            uint64_t room = (uint64_t)(capacity - count);
            size_t n = (size_t)(end - start < room ? end - start : room);
            memcpy(block + count, text + start, n);
            count += (int)n;
            if (quote == nullptr)
            {
                // A value with no closing quote runs to the end of the text; the loop then ends
                // and null is returned.
                position = length;
                continue;
            }
            position = end + 1;
            ch = '"';
            // Tested on the copied value, before the quote itself is appended. An escaped quote is
            // stored like any other character and the value goes on.
            if (!IsEscapedQuote(block, block + count))
            {
                char next = position < length ? text[position] : 0;
                // Catches a forgotten space as in a="1"b="2", which is reported at the b.
                if (next != '/' && next != '>' && next != '?' && !IsSpace(next))
                {
                    ErrorAt("Unexpected character after value definition.", next, position);
                    return nullptr;
                }
                inQuotes = false;
            }
            if (count < capacity)
            {
                block[count++] = ch;
            }
            continue;
        }

        if (ch == '"')
        {
            if (!inTag && count >= capacity)
            {
                Error("buffer overrun", ' ');
                return nullptr;
            }
            if (count < capacity)
            {
                block[count++] = ch;
            }
            // Quotes count between tags as well, so a '<' inside them does not start a tag.
            inQuotes = true;
            continue;
        }

        if (inTag)
        {
            if (IsSpace(ch))
            {
                // Whitespace is dropped after '<', after '=' and after another space, and any
                // other run becomes one space.
                if (count == 0 || block[count - 1] == ' ' || block[count - 1] == '<' ||
                    block[count - 1] == '=')
                {
                    continue;
                }
                ch = ' ';
            }
            if (count > 0 && block[count - 1] == '<')
            {
                if (ch == '>')
                {
                    Error("not expecting '<' yet", '>');
                    return nullptr;
                }
                if (ch == '<')
                {
                    Error("not expecting another '<'", '<');
                    return nullptr;
                }
            }
            bool ends = false;
            if (ch == '>')
            {
                // The same tidy endings as in CutPlainTag, so NextElement sees one form whichever
                // way a tag was cut.
                if (count >= 2 && block[count - 2] == ' ' && block[count - 1] == '/')
                {
                    block[count - 2] = '/';
                    block[count - 1] = '>';
                    block[count] = 0;
                    return block;
                }
                if (count >= 1 && block[count - 1] == ' ')
                {
                    block[count - 1] = '>';
                    block[count] = 0;
                    return block;
                }
                ends = true;
            }
            // Seen one character late, when the character after "<!--" has been read.
            if (count >= 4 && memcmp(block + count - 4, "<!--", 4) == 0)
            {
                // Takes the opening back out of the block and goes on behind "-->", so a comment
                // yields no element of its own.
                count -= 4;
                // The search starts at the last '-' of "<!--", which stands just before ch.
                uint64_t i = position - 2;
                bool closed = false;
                while (i < length)
                {
                    if (i + 2 < length && text[i] == '-' && text[i + 1] == '-' && text[i + 2] == '>')
                    {
                        position = i + 3;
                        closed = true;
                        break;
                    }
                    // Comments cannot be nested; a second opening usually means the first was left
                    // unclosed.
                    if (i + 2 < length && text[i] == '<' && text[i + 1] == '!' && text[i + 2] == '-')
                    {
                        ErrorAt("New comment block start within a comment block.", '<', i);
                        return nullptr;
                    }
                    ++i;
                }
                if (!closed)
                {
                    ErrorAt("Comment block not ended properly.", ' ', length);
                    return nullptr;
                }
                continue;
            }
            // With whitespace after '=' dropped above, this turns b = "1" into b="1", the form
            // that ParseAttributes expects.
            if (ch == '=' && count > 0 && block[count - 1] == ' ')
            {
                --count;
            }
            if (count < capacity)
            {
                block[count++] = ch;
            }
            if (ends)
            {
                block[count] = 0;
                return block;
            }
            continue;
        }

        // Outside a tag.
        if (ch == '<')
        {
            // Text in front of a tag is returned only if it has a visible character, so
            // indentation and line ends produce no elements.
            bool hasText = false;
            for (int i = 0; i < count; ++i)
            {
                if (!IsSpace(block[i]))
                {
                    hasText = true;
                    break;
                }
            }
            if (hasText)
            {
                // Steps back so that the next call meets the '<' again and starts the tag.
                --position;
                block[count] = 0;
                return block;
            }
            count = 0;
            inTag = true;
            block[count++] = ch;
            // On 0 count is still 1 and the position unchanged, so the loop reads the same tag by
            // the full rules.
            uint64_t after = CutPlainTag(position, &count);
            if (after != 0)
            {
                position = after;
                return block;
            }
            continue;
        }
        if (ch == '>')
        {
            Error("not expecting '>'", '>');
            return nullptr;
        }
        if (count >= capacity)
        {
            Error("buffer overrun", ' ');
            return nullptr;
        }
        block[count++] = ch;
    }
    // The text ran out before a tag was finished or before another one ended the text in front of
    // it.
    return nullptr;
}

bool XMLReader::IsNameCharacter(unsigned char c, bool first) const
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
    {
        return true;
    }
    if (c >= '0' && c <= '9')
    {
        // Digits may not lead a name: "x1" is accepted and "1x" is not.
        return !first;
    }
    if (variant == DM_VARIANT_ENGINE)
    {
        // The engine variant also accepts '-' and ':' in names, and the marks listed here may
        // stand first.
        return c == '-' || c == '.' || c == ':' || c == '_';
    }
    return c == '_' || c == '.';
}

XMLElement* XMLReader::NextElement()
{
    if (!valid || text == nullptr || position >= length)
    {
        return nullptr;
    }
    bool isCdata = false;
    char* cut = ReadBlock(&isCdata);
    if (cut == nullptr)
    {
        return nullptr;
    }
    // The record is reused, so whatever the previous element left has to be cleared.
    element.name = nullptr;
    element.attributeCount = 0;
    element.closing = false;
    element.cdata = false;

    // Text, CDATA and declarations such as <!DOCTYPE> become an element with a null name and one
    // attribute that holds the content. Callers must test the name before comparing it.
    if (isCdata || cut[0] != '<' || cut[1] == '!')
    {
        element.cdata = isCdata;
        names[0] = (isCdata && variant == DM_VARIANT_ENGINE) ? "CDATA" : "DATA";
        values[0] = cut;
        element.attributeCount = 1;
        return &element;
    }

    char* name = cut + 1;
    if (*name == '/')
    {
        // The flag covers an end tag like </a> as well as a self-closed <a/>.
        element.closing = true;
        ++name;
    }
    element.name = name;
    char* p = name;
    while (*p != 0 && *p != ' ' && *p != '>')
    {
        ++p;
    }
    // No space behind the name means no attributes. In <a/> the slash still hangs on the name and
    // is cut off.
    if (*p != ' ')
    {
        if (*p == '>' && p > name && p[-1] == '/')
        {
            element.closing = true;
            p[-1] = 0;
        }
        *p = 0;
        return &element;
    }
    *p = 0;
    // The names and values are split already. If the tag ends exactly at the end of the text,
    // ParseAttributes takes over and gives null, just as it does for the tags it splits itself.
    if (plainAttributes > 0 && position < length)
    {
        element.attributeCount = plainAttributes;
        element.closing = element.closing || plainClosing;
        return &element;
    }
    return ParseAttributes(p + 1) ? &element : nullptr;
}

// Splits the attributes inside the block by writing zeros over '=' and the closing quote. False
// ends the reading.
bool XMLReader::ParseAttributes(char* cursor)
{
    // Messages name the line where the tag ends.
    const uint64_t tagLine = position > 0 ? position - 1 : 0;
    for (;;)
    {
        if (position >= length)
        {
            return false;
        }
        char* nameStart = cursor;
        char* equals = strchr(cursor, '=');
        if (equals == nullptr)
        {
            ErrorIn("Reading next block (case #1)", 0, tagLine, nameStart);
            return false;
        }
        // Reaches everything up to the '=', so a stray word or space in front of the name is
        // reported as well.
        for (char* c = nameStart; c < equals; ++c)
        {
            if (!IsNameCharacter((unsigned char)*c, c == nameStart))
            {
                ErrorIn("Reading next block (case #1)", 0, tagLine, nameStart);
                return false;
            }
        }
        *equals = 0;
        char* valueStart = equals + 1;
        if (*valueStart != '"')
        {
            ErrorIn(
                "Expecting \" character to start value definition (all values must be defined name=\"value\" "
                "with quotes).",
                (unsigned char)*valueStart, tagLine, valueStart);
            ErrorIn("Reading next block (case #2)", 0, tagLine, valueStart);
            return false;
        }
        ++valueStart;
        char* end = valueStart;
        bool backslash = false;
        bool ampersand = false;
        // Only an unescaped quote stops this. The two flags save the decoding passes for values
        // that do not need them.
        while (*end != 0 && !(*end == '"' && !IsEscapedQuote(valueStart, end)))
        {
            backslash = backslash || *end == '\\';
            ampersand = ampersand || *end == '&';
            ++end;
        }
        bool complete = true;
        char* next = end;
        if (*end == '"')
        {
            next = end + 1;
            if (*next == '/')
            {
                element.closing = true;
            }
            // The tag is done when nothing but '>' or "/>" follows the value; otherwise another
            // attribute is expected.
            complete = *next == 0 || *next == '>' || (*next == '/' && next[1] == '>') || next[1] == 0;
        }
        *end = 0;

        // Backslash sequences, then the entities; most values hold neither.
        char* out = backslash ? valueStart : end;
        // Decoded in place: the output is never ahead of the input, as two characters turn into
        // one or none.
        for (char* in = valueStart; backslash && *in != 0; ++in)
        {
            if (*in != '\\')
            {
                *out++ = *in;
                continue;
            }
            char e = in[1];
            if (e == 0)
            {
                break;
            }
            ++in;
            switch (e)
            {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            // For an unknown sequence both the backslash and its letter are dropped, unlike in
            // UnescapeText, which keeps the letter.
            default:
                break;
            }
        }
        *out = 0;
        if (ampersand)
        {
            DecodeXMLEntities(valueStart);
        }

        int slot = element.attributeCount;
        // With 512 slots, index 511 is reported but still stored; later attributes are reported
        // and left out, and parsing goes on.
        if (slot >= attributeSlots - 1)
        {
            DataReport(1, "Too many blocks (%d limit) in object '%s' in xml '%s'.", attributeSlots,
                       element.name ? element.name : "null", GetFileName());
        }
        if (slot < attributeSlots)
        {
            names[slot] = nameStart;
            values[slot] = valueStart;
            element.attributeCount = slot + 1;
        }
        if (complete)
        {
            return true;
        }
        // The next attribute starts after the space behind the value.
        cursor = *next == ' ' ? next + 1 : next + 1;
    }
}

void DecodeXMLEntities(char* text)
{
    if (text == nullptr)
    {
        return;
    }
    ReplaceAll(text, "&quot;", '"');
    ReplaceAll(text, "&apos;", '\'');
    ReplaceAll(text, "&lt;", '<');
    ReplaceAll(text, "&gt;", '>');
    // The ampersand has to come last: "&amp;lt;" then ends as the text "&lt;", whereas decoding it
    // first would produce "<".
    ReplaceAll(text, "&amp;", '&');
}

// Returns a new string that the caller frees, or null for a null text or when memory runs out.
char* UnescapeText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t length = strlen(text);
    // Each sequence shrinks, so the source length plus the zero is enough.
    char* out = (char*)malloc(length + 1);
    if (out == nullptr)
    {
        return nullptr;
    }
    size_t n = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // A lone backslash at the very end has no letter to join and is kept.
        if (text[i] != '\\' || i + 1 == length)
        {
            out[n++] = text[i];
            continue;
        }
        char e = text[++i];
        switch (e)
        {
        case 'b':
            out[n++] = 8;
            break;
        case 'n':
            out[n++] = '\n';
            break;
        case 'r':
            out[n++] = '\r';
            break;
        case 't':
            out[n++] = '\t';
            break;
        default:
            // An unknown letter loses only its backslash; this also covers \" and \\.
            out[n++] = e;
            break;
        }
    }
    out[n] = 0;
    return out;
}

// Writes a value so that ParseAttributes reads the same text back: backslashes and line characters
// as sequences, markup characters as entities.
void XMLAppendEscapedAttributeValue(TextBuffer& out, const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    // Start of the stretch not yet written. Unchanged characters are appended together: "a<b" goes
    // out as "a", "&lt;" and "b".
    const char* run = text;
    for (const char* c = text; *c != 0; ++c)
    {
        const char* replacement = nullptr;
        switch (*c)
        {
        case '\\':
            replacement = "\\\\";
            break;
        case '"':
            replacement = "&quot;";
            break;
        case '\'':
            replacement = "&apos;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '\n':
            replacement = "\\n";
            break;
        case '\r':
            replacement = "\\r";
            break;
        case '\t':
            replacement = "\\t";
            break;
        default:
            break;
        }
        if (replacement != nullptr)
        {
            out.Append(run, (size_t)(c - run));
            out.Append(replacement);
            run = c + 1;
        }
    }
    // The remainder reaches to the ending zero, so it needs no length; after a replaced last
    // character it is empty.
    out.Append(run);
}

// Splits the write result in two: opened is false only when the file could not be opened, so a
// true there with a false return means that a later step failed.
bool XMLWriteFileAtomic(const char* path, const void* data, uint64_t size, bool* opened)
{
    DataWriteResult result = DataWriteFileAtomic(path, data, size);
    if (opened != nullptr)
    {
        *opened = result != DATA_WRITE_OPEN_FAILED;
    }
    return result == DATA_WRITE_OK;
}
