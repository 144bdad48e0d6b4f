// Feeds arbitrary shader text through the tokenizer, with and without comment removal and splicing.
#include <cstddef>
#include <cstdint>

#include "shadertool/Tokenizer.h"

using namespace ShaderTool;

namespace
{

// Runs one source through a fresh tokenizer until the text ends, trapping on a malformed token or
// when the call budget runs out. The entry point makes two passes, the second with comment removal
// and a splice after the first identifier, then checks StripComments by itself.
void TokenizeAll(const String& source, bool stripComments, bool splice)
{
    StructTable structs;
    structs.Add("Light");
    MessageReport report;
    Tokenizer tokenizer(&report, &structs, true);
    tokenizer.Reset();
    SourceView view;
    view.path = "fuzz";
    view.code = &source;
    view.line = 1;
    tokenizer.SetSource(view, stripComments);
    // Every call consumes at least one character or ends the text, so this bound is never reached.
    int64_t guard = (int64_t)source.Length() * 2 + 16;
    bool spliced = false;
    while (guard-- > 0)
    {
        Token token;
        token.Preset();
        tokenizer.NextToken(token);
        // The range test comes first, so the terminator is read at an index from 0 to
        // kMaxTokenLength.
        if (token.length < 0 || token.length > kMaxTokenLength || token.text[token.length] != 0)
        {
            __builtin_trap();
        }
        if (splice && !spliced && token.kind == CVSL_IDENTIFIER)
        {
            static const char kInsert[] = "\n@f \"inc\" 1\nx = 1.5e;\n@f \"fuzz\" 3";
            tokenizer.InsertText(kInsert, (int)sizeof(kInsert) - 1);
            spliced = true;
            // The spliced text lengthens the work, so the budget grows too: 34 bytes with the
            // terminator add 68 calls.
            guard += (int64_t)sizeof(kInsert) * 2;
        }
        // Kind 0 before the end of the text does not stop the loop.
        if (token.kind == 0 && tokenizer.GetPosition() >= tokenizer.GetTextLength())
        {
            return;
        }
    }
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
    {
        return 0;
    }
    String source((const char*)data, (int)size);
    TokenizeAll(source, false, false);
    TokenizeAll(source, true, true);
    String stripped = StripComments(source);
    if (stripped.Length() > source.Length())
    {
        __builtin_trap();
    }
    return 0;
}
