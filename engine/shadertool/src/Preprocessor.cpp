/*
 * Turns shader source with directives into plain text for one target. Preprocess clears the last
 * run, fills the macro table, runs the grammar and then replaces macro names in the collected
 * output. The grammar takes its tokens from the tokenizer, and the directive methods share the
 * macro table, the stack of conditions and the output. Ordinary lines are copied from the
 * tokenizer's current position, so that must happen before the next token is read. Includes are
 * spliced into the tokenizer's text, with line markers to keep file names and line numbers right.
 */
#include "shadertool/Preprocessor.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/File.h"
#include "shadertool/ShaderXML.h"

namespace ShaderTool
{

bool RunPreprocessorGrammar(Preprocessor* preprocessor);

namespace
{

// Included files may not nest deeper than this; real shaders stay far below it.
constexpr int kMaxIncludeDepth = 64;

bool IsWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns a value so that the call can initialise a function static and thereby run once.
bool FillPreprocessorReservedWords(ReservedWordTable& table)
{
    table.Add("define", CVSL_PP_DEFINE);
    table.Add("elif", CVSL_PP_ELIF);
    table.Add("else", CVSL_PP_ELSE);
    table.Add("endif", CVSL_PP_ENDIF);
    table.Add("if", CVSL_PP_IF);
    table.Add("include", CVSL_PP_INCLUDE);
    table.Add("defined", CVSL_PP_DEFINED);
    return true;
}

// Removes every "name/../" step, repeated until none is left.
String NormalizeIncludePath(const char* path)
{
    std::string text = path != nullptr ? path : "";
    // Each removal restarts the search from the front, since it can bring an earlier name next to
    // another step: a/b/../../c becomes a/../c and then c.
    for (;;)
    {
        bool changed = false;
        size_t from = 0;
        for (;;)
        {
            size_t dots = text.find("/../", from);
            if (dots == std::string::npos)
            {
                break;
            }
            // Finds the name before the step. In a/b/../c.h dots is 3 and start becomes 2, so 5
            // characters, b/../, are erased and a/c.h is left. The test for 0 keeps dots - 1 from
            // wrapping round.
            size_t start = text.rfind('/', dots == 0 ? 0 : dots - 1);
            start = (start == std::string::npos || dots == 0) ? 0 : start + 1;
            std::string name = text.substr(start, dots - start);
            // Some steps have no name to cancel and stay: at the very front, after an empty name,
            // after another .. and after a first segment with a colon. The search goes on behind
            // them, so the loop still ends.
            if (dots == 0 || name.empty() || name == ".." ||
                (start == 0 && name.find(':') != std::string::npos))
            {
                from = dots + 1;
                continue;
            }
            text.erase(start, dots + 4 - start);
            changed = true;
            break;
        }
        if (!changed)
        {
            break;
        }
    }
    return String(text.data(), (int)text.size());
}

// One spelling per file for the recursion test: "./" steps and doubled slashes do not make another file.
String IncludeKey(const String& path)
{
    std::string text(path.CStr(), (size_t)path.Length());
    // The part up to :// is set aside, or its double slash would be collapsed like the others.
    size_t scheme = text.find("://");
    size_t begin = scheme == std::string::npos ? 0 : scheme + 3;
    std::string out = text.substr(0, begin);
    std::string rest = text.substr(begin);
    std::string segment;
    std::string joined;
    size_t i = 0;
    // The bound includes rest.size() so that the text after the last slash is handled too. The
    // path ./a//b/./c.h gives a/b/c.h.
    while (i <= rest.size())
    {
        size_t slash = rest.find('/', i);
        if (slash == std::string::npos)
        {
            slash = rest.size();
        }
        segment = rest.substr(i, slash - i);
        if (!segment.empty() && segment != ".")
        {
            if (!joined.empty())
            {
                joined += '/';
            }
            joined += segment;
        }
        i = slash + 1;
    }
    out += joined;
    // Has to come after the single dots are gone: a/./../b must first become a/../b, or the step
    // would cancel the dot and not the name a.
    String normalized = NormalizeIncludePath(out.c_str());
    return normalized;
}

// Writes a value as it will stand in the output. Floats get six decimals, so 0.5 becomes 0.500000.
// Strings come without quotes, which SubstituteMacros adds for literals.
void AppendValueText(String& into, const PreprocessorValue& value)
{
    switch (value.type)
    {
    case PreprocessorValueType::Int:
        into.AppendFormat("%i", value.data.i);
        break;
    case PreprocessorValueType::Float:
        into.AppendFormat("%f", (double)value.data.f);
        break;
    default:
        into.Append(value.data.s.text, value.data.s.length);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Values

PreprocessorValue PreprocessorValue::MakeInt(int32_t value)
{
    PreprocessorValue v;
    memset(&v, 0, sizeof(v));
    v.type = PreprocessorValueType::Int;
    v.data.i = value;
    return v;
}

PreprocessorValue PreprocessorValue::MakeFloat(float value)
{
    PreprocessorValue v;
    memset(&v, 0, sizeof(v));
    v.type = PreprocessorValueType::Float;
    v.data.f = value;
    return v;
}

// Cuts text longer than kMaxPreprocessorString and takes null or a negative length as empty. The
// buffer must hold one byte more than the maximum, for the terminator.
PreprocessorValue PreprocessorValue::MakeString(const char* text, int length)
{
    PreprocessorValue v;
    memset(&v, 0, sizeof(v));
    v.type = PreprocessorValueType::String;
    if (text == nullptr || length < 0)
    {
        length = 0;
    }
    if (length > kMaxPreprocessorString)
    {
        length = kMaxPreprocessorString;
    }
    if (length > 0)
    {
        memcpy(v.data.s.text, text, (size_t)length);
    }
    v.data.s.text[length] = 0;
    v.data.s.length = length;
    return v;
}

// A string counts as false whatever its text, so a name has to be resolved to a number before it
// can serve as a condition.
bool PreprocessorValue::IsNonZero() const
{
    if (type == PreprocessorValueType::Float)
    {
        return data.f != 0.0f;
    }
    if (type == PreprocessorValueType::Int)
    {
        return data.i != 0;
    }
    return false;
}

// The first token alone decides; text behind it has no influence. AddExtraDefinitions takes
// SHADER_VALUE_NONE to mean a quoted string or the name of a macro.
int32_t ClassifyValueText(const char* text)
{
    Token token;
    FirstShaderToken(text, token);
    switch (token.kind)
    {
    case CVSL_INT_CONSTANT:
        return SHADER_VALUE_INT;
    case CVSL_FLOAT_CONSTANT:
        return SHADER_VALUE_FLOAT;
    case CVSL_BOOL_CONSTANT:
        return SHADER_VALUE_BOOL;
    default:
        return SHADER_VALUE_NONE;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The tokenizer

ReservedWordTable& GetPreprocessorReservedWords()
{
    static ReservedWordTable table;
    // Fills the table on the first call only. The table has to be declared above it, as the fill
    // needs it constructed.
    static const bool built = FillPreprocessorReservedWords(table);
    (void)built;
    return table;
}

PreprocessorTokenizer::PreprocessorTokenizer(MessageReport* report) : Tokenizer(report, nullptr, false) {}

void PreprocessorTokenizer::SetSource(const SourceView& source, bool stripComments)
{
    Tokenizer::SetSource(source, stripComments);
    GetPreprocessorReservedWords();
}

void PreprocessorTokenizer::Reset()
{
    Tokenizer::Reset();
    lineMode = 0;
}

ReservedWordTable* PreprocessorTokenizer::GetReservedWords()
{
    return &GetPreprocessorReservedWords();
}

// lineMode tells where reading stands: 0 at the start of a line, 1 inside a directive, 2 at an
// ordinary line that was announced but not yet skipped. The line #if A gives a hash in mode 0,
// then if and A in mode 1. A line of code gives a single CVSL_PP_NON_PREPROCESSOR_LINE and sets
// mode 2.
void PreprocessorTokenizer::NextToken(Token& token)
{
    reportFlag = true;
    for (;;)
    {
        WriteTokenStart(token);
        if (lineMode == 0)
        {
            const int32_t startPosition = position;
            const int32_t startLine = line;
            const int32_t startColumn = column;
            const int32_t startTabs = tabCount;
            int c = ReadCharacter();
            while (c == ' ' || c == '\t')
            {
                c = ReadCharacter();
            }
            if (c == 0)
            {
                lineMode = 1;
                token.kind = CVSL_END_OF_TEXT;
                return;
            }
            if (c == '#')
            {
                // Put back and read again so that the token starts at the # and not at the blanks
                // before it.
                PutBack();
                WriteTokenStart(token);
                ReadCharacter();
                lineMode = 1;
                AppendCharacter(token, c);
                token.kind = CVSL_HASH;
                return;
            }
            // Stays -1 unless the line is a marker. Otherwise it keeps the line number that
            // ReadLineMarker has set, which the rewind below would lose.
            int32_t markerLine = -1;
            if (c == '@' && ReadCharacter() == 'f')
            {
                ReadLineMarker();
                markerLine = line;
            }
            // The line is copied whole by the grammar's action, from its first character.
            position = startPosition;
            line = startLine;
            column = startColumn;
            tabCount = startTabs;
            if (markerLine >= 0)
            {
                // Reading the marker line again ends on the line the marker names.
                line = markerLine > INT32_MIN ? markerLine - 1 : markerLine;
                column = 1;
                tabCount = 0;
            }
            // The position is back at the line's first character, where CopyLine starts. Blank
            // lines come this way too and so reach the output.
            lineMode = 2;
            token.kind = CVSL_PP_NON_PREPROCESSOR_LINE;
            return;
        }
        if (lineMode == 1)
        {
            int c = ReadCharacter();
            while (c == ' ' || c == '\t')
            {
                c = ReadCharacter();
            }
            // The end of a directive yields no token of its own; the loop simply goes on with the
            // next line.
            if (c == '\n')
            {
                lineMode = 0;
                continue;
            }
            PutBack();
            WriteTokenStart(token);
            c = ReadCharacter();
            if (c == '"')
            {
                ReadString(token);
            }
            else if (c >= '0' && c <= '9')
            {
                ReadNumber(token, c);
            }
            else if (c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            {
                ReadIdentifier(token, c);
            }
            else
            {
                ReadPunctuation(token, c);
            }
            return;
        }
        // Mode 2 skips the line that CopyLine has dealt with, including its newline, and then
        // starts again in mode 0.
        int c = ReadCharacter();
        while (c != '\n' && c != 0)
        {
            c = ReadCharacter();
        }
        if (c == 0)
        {
            token.kind = CVSL_END_OF_TEXT;
            return;
        }
        lineMode = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The preprocessor

Preprocessor::Preprocessor(MessageReport* report) : report(report), tokenizer(report)
{
    lastToken.Preset();
    DefineBuiltinMacros();
    // Macros added up to here survive Reset, which cuts the table back to this count; later ones
    // belong to a single run.
    builtinCount = macros.count;
    // Level 0 is the code outside any if. It has to be active, as If looks at the level above its
    // own.
    conditions[0] = 1;
}

// Does not look for an equal name. FindMacro returns the first match and SubstituteMacros follows
// the table order, so the earlier of two equal names takes effect.
void Preprocessor::AppendMacro(const char* name, const PreprocessorValue& value, bool isStringLiteral)
{
    Macro macro;
    macro.name = name;
    macro.value = value;
    macro.isStringLiteral = isStringLiteral;
    macros.Add(macro);
}

void Preprocessor::DefineBuiltinMacros()
{
    // Held as text, because a float value would be written with six decimals and without the
    // suffix.
    AppendMacro("_HALF_PI", PreprocessorValue::MakeString("1.5707963268f", 13), false);
    AppendMacro("_PI", PreprocessorValue::MakeString("3.1415926536f", 13), false);
    AppendMacro("_TWO_PI", PreprocessorValue::MakeString("6.2831853072f", 13), false);
    static const char* const kTargets[] = {"ESSL20", "ESSL30", "GLSL21", "GLSL31", "HLSL9",
                                           "HLSL11", "HLSL12", "PSSL",   "SPIRV"};
    for (int i = 0; i < 9; ++i)
    {
        AppendMacro(String::Format("_TARGET_%s", kTargets[i]).CStr(), PreprocessorValue::MakeInt(1 << i),
                    false);
    }
    // Groups have their own numbering: HLSL is 1 << 2, or 4, the same number as GLSL21. PSSL and
    // SPIRV are already in the table as targets and lookups find those entries first, so
    // _TARGET_SPIRV evaluates to 256 and not to 16.
    static const char* const kGroups[] = {"ESSL", "GLSL", "HLSL", "PSSL", "SPIRV"};
    for (int i = 0; i < 5; ++i)
    {
        AppendMacro(String::Format("_TARGET_%s", kGroups[i]).CStr(), PreprocessorValue::MakeInt(1 << i),
                    false);
    }
}

// With a null source it only clears, leaving the tokenizer without new text.
void Preprocessor::Reset(const ShaderDescription* newDescription, const ShaderSource* source)
{
    while (macros.count > builtinCount)
    {
        macros.RemoveLast();
    }
    output.Clear();
    tokenizer.Reset();
    depth = 0;
    for (int32_t& condition : conditions)
    {
        condition = 0;
    }
    conditions[0] = 1;
    description = newDescription;
    lastToken.Preset();
    openIncludes.Empty();
    sourceKey.Clear();
    newestFileTime = 0;
    if (source == nullptr)
    {
        return;
    }
    SourceView view;
    view.path = source->path.CStr();
    view.code = &source->code;
    view.line = source->line;
    view.stage = source->stage;
    tokenizer.SetSource(view, true);
    // The main source is not pushed on openIncludes, so its key is kept apart for the recursion
    // test in Include.
    sourceKey = IncludeKey(source->path);
    if (trackFileTimes)
    {
        // Starts with the time of the description and is raised by the source file here and by
        // each included file in ReadIncludeFile, so it ends as the newest of them.
        newestFileTime = description != nullptr ? (int32_t)description->fileTime : 0;
        cv_file_info_t info;
        memset(&info, 0, sizeof(info));
        if (!source->path.IsEmpty() && CV_File_GetFileInfo(source->path.CStr(), &info) &&
            (int32_t)info.modified > newestFileTime)
        {
            newestFileTime = (int32_t)info.modified;
        }
    }
}

// Reset comes first, since it sets the description that DefineTargetMacros reads and drops the
// macros of the last run. The extra definitions come last, because a value may name a macro
// already in the table. With listOnly nothing is parsed and the output stays empty.
bool Preprocessor::Preprocess(const ShaderDescription* newDescription, uint32_t target,
                              const ShaderSource& source, const StringArray& extraDefinitions, bool listOnly)
{
    Reset(newDescription, &source);
    DefineTargetMacros(target, source.stage);
    AddExtraDefinitions(extraDefinitions);
    if (listOnly)
    {
        ListMacros();
        return true;
    }
    bool parsed = Parse();
    // The directive methods report an error and carry on, so a parse that reaches its end is not
    // enough; the report has to be asked as well.
    if (!parsed || (report != nullptr && report->hasErrors))
    {
        return false;
    }
    if (depth > 0)
    {
        ReportAt(tokenizer.GetLine(), tokenizer.GetReportedColumn(), "expected endif directive.");
    }
    SubstituteMacros();
    return true;
}

void Preprocessor::DefineTargetMacros(uint32_t target, int32_t stage)
{
    const char* name = TargetNameFromMask(target);
    String targetText = String::Format("_TARGET_%s", name ? name : "");
    // Stored as a name and not as a literal, so that ResolveAlias can follow it. With the name
    // HLSL11 the value is _TARGET_HLSL11, which is 1 << 5, and a test of _TARGET == _TARGET_HLSL11
    // compares 32 with 32.
    AppendMacro("_TARGET", PreprocessorValue::MakeString(targetText.CStr(), targetText.Length()), false);
    const char* group = "";
    switch (target)
    {
    case SHADER_TARGET_ESSL20:
    case SHADER_TARGET_ESSL30:
        group = "ESSL";
        break;
    case SHADER_TARGET_GLSL21:
    case SHADER_TARGET_GLSL31:
        group = "GLSL";
        break;
    case SHADER_TARGET_HLSL9:
    case SHADER_TARGET_HLSL11:
    case SHADER_TARGET_HLSL12:
        group = "HLSL";
        break;
    case SHADER_TARGET_PSSL:
        group = "PSSL";
        break;
    case SHADER_TARGET_SPIRV:
        group = "SPIRV";
        break;
    default:
        break;
    }
    String groupText = String::Format("_TARGET_%s", group);
    // Works through an alias as _TARGET does, here to the group's name, so several targets can be
    // tested at once.
    AppendMacro("_TARGET_GROUP", PreprocessorValue::MakeString(groupText.CStr(), groupText.Length()), false);
    bool vUp = target == SHADER_TARGET_ESSL20 || target == SHADER_TARGET_ESSL30 ||
               target == SHADER_TARGET_GLSL21 || target == SHADER_TARGET_GLSL31;
    // Defined for every target, as 1 or 0, so a shader has to test the value and not whether the
    // name is defined.
    AppendMacro("_TEXTURE_COORDINATE_AXIS_V_POINTS_UP", PreprocessorValue::MakeInt(vUp ? 1 : 0), false);
    if (description != nullptr)
    {
        for (const ShaderDefinition& definition : description->definitions)
        {
            AddShaderDefinition(definition);
        }
    }
    // In other stages this method leaves the names undefined. Apart from the zero, the values are
    // single bits and can be combined with |.
    if (stage == SHADER_STAGE_RCHIT || stage == SHADER_STAGE_RGEN)
    {
        static const struct
        {
            const char* name;
            int32_t value;
        } kRayFlags[] = {
            {"RAY_FLAGS_NONE", 0},
            {"RAY_FLAGS_OPAQUE", 1},
            {"RAY_FLAGS_NO_OPAQUE", 2},
            {"RAY_FLAGS_TERMINATE_ON_FIRST_HIT", 4},
            {"RAY_FLAGS_SKIP_CLOSEST_HIT_SHADER", 8},
            {"RAY_FLAGS_CULL_BACK_FACING_TRIANGLES", 16},
            {"RAY_FLAGS_CULL_FRONT_FACING_TRIANGLES", 32},
            {"RAY_FLAGS_CULL_OPAQUE", 64},
            {"RAY_FLAGS_CULL_NO_OPAQUE", 128},
        };
        for (const auto& flag : kRayFlags)
        {
            AppendMacro(flag.name, PreprocessorValue::MakeInt(flag.value), false);
        }
    }
}

void Preprocessor::AddShaderDefinition(const ShaderDefinition& definition)
{
    const char* value = definition.value.CStr();
    switch (definition.valueKind)
    {
    case SHADER_VALUE_BOOL:
    {
        // The boolean words mean 1 and 0, as in the shader code itself.
        Token token;
        FirstShaderToken(value, token);
        AppendMacro(definition.name.CStr(),
                    PreprocessorValue::MakeInt(strcmp(token.text, "true") == 0 ? 1 : 0), false);
        break;
    }
    case SHADER_VALUE_INT:
        AppendMacro(definition.name.CStr(), PreprocessorValue::MakeInt(ConvertIntegerLiteral(value)), false);
        break;
    // The last argument marks a string literal: it is put in quotes on substitution and not
    // followed as an alias.
    case SHADER_VALUE_OTHER:
        AppendMacro(definition.name.CStr(), PreprocessorValue::MakeString(value, definition.value.Length()),
                    true);
        break;
    // Floats and all kinds not listed above end here. strtod stops at the first character it
    // cannot use, so 0.5f gives 0.5 and text without a number gives 0.
    default:
        AppendMacro(definition.name.CStr(), PreprocessorValue::MakeFloat((float)strtod(value, nullptr)),
                    false);
        break;
    }
}

// The array holds names and values in turn, so A, 1, B, 2 makes two macros. A name left over at
// the end is ignored. A bad pair is reported and skipped, and the pairs after it are still read.
void Preprocessor::AddExtraDefinitions(const StringArray& extraDefinitions)
{
    for (int32_t i = 0; i + 1 < extraDefinitions.count; i += 2)
    {
        const String& name = extraDefinitions[i];
        const String& value = extraDefinitions[i + 1];
        const char* text = value.CStr();
        int length = value.Length();
        bool valid = !name.IsEmpty() && name[0] != '_';
        for (int k = 0; valid && k < name.Length(); ++k)
        {
            valid = IsWordCharacter(name[k]);
        }
        PreprocessorValue macroValue = PreprocessorValue::MakeInt(0);
        bool literal = false;
        if (valid)
        {
            switch (ClassifyValueText(text))
            {
            case SHADER_VALUE_INT:
                macroValue = PreprocessorValue::MakeInt(ConvertIntegerLiteral(text));
                break;
            case SHADER_VALUE_FLOAT:
                macroValue = PreprocessorValue::MakeFloat((float)strtod(text, nullptr));
                break;
            case SHADER_VALUE_BOOL:
            {
                Token token;
                FirstShaderToken(text, token);
                macroValue = PreprocessorValue::MakeInt(strcmp(token.text, "true") == 0 ? 1 : 0);
                break;
            }
            default:
                if (length > 0 && text[0] == '"')
                {
                    // The length test keeps a lone quote from serving as both ends. For "abc" the
                    // length is 5, and the 3 characters between the quotes are stored.
                    if (length >= 2 && text[length - 1] == '"')
                    {
                        macroValue = PreprocessorValue::MakeString(text + 1, length - 2);
                        literal = true;
                    }
                    else
                    {
                        valid = false;
                    }
                }
                else if (length > 0 && text[0] == '_')
                {
                    valid = false;
                }
                else
                {
                    for (int k = 0; valid && k < length; ++k)
                    {
                        valid = IsWordCharacter(text[k]);
                    }
                    if (valid)
                    {
                        // The value is copied at this moment, so a macro defined later does not
                        // change it. An unknown word gives 0.
                        const Macro* existing = FindMacro(text);
                        macroValue = existing != nullptr ? existing->value : PreprocessorValue::MakeInt(0);
                    }
                }
                break;
            }
        }
        if (!valid)
        {
            if (report != nullptr)
            {
                String message = String::Format(
                    "invalid additional preprocessor definition '%s=%s' specified.", name.CStr(), text);
                report->AddError(message.CStr());
            }
            continue;
        }
        AppendMacro(name.CStr(), macroValue, literal);
    }
}

void Preprocessor::ListMacros()
{
    // The longest name sets the padding, so that all values line up in one column.
    int width = 0;
    for (const Macro& macro : macros)
    {
        width = macro.name.Length() > width ? macro.name.Length() : width;
    }
    for (const Macro& macro : macros)
    {
        String value;
        AppendValueText(value, macro.value);
        String line = String::Format("%-*s %s", width, macro.name.CStr(), value.CStr());
        if (report != nullptr)
        {
            report->AddInfo(line.CStr());
        }
    }
}

bool Preprocessor::Parse()
{
    return RunPreprocessorGrammar(this);
}

// Without a report the message is dropped. The file name is that of the tokenizer's current file,
// so an error inside an include names the included file.
void Preprocessor::ReportAt(int line, int column, const char* message)
{
    if (report != nullptr)
    {
        report->AddSourceError(tokenizer.GetFileName().CStr(), line, column, message);
    }
}

// Keeps a copy of each token, from which SyntaxError takes its position and SpliceInclude the line
// to return to.
int Preprocessor::Lex(Token& token)
{
    token.Preset();
    tokenizer.NextToken(token);
    lastToken = token;
    return token.kind;
}

void Preprocessor::SyntaxError(const char* message)
{
    ReportAt(lastToken.line, lastToken.column, message);
}

// Does not move the tokenizer; the next call of NextToken skips the same line. In an inactive
// branch an empty line takes its place. Active line markers are copied too, and SubstituteMacros
// later leaves them alone.
void Preprocessor::CopyLine()
{
    if (!IsActive())
    {
        output.Append("\n");
        return;
    }
    const String* text = tokenizer.GetText();
    int32_t from = tokenizer.GetPosition();
    int32_t length = tokenizer.GetTextLength();
    if (text == nullptr || from < 0 || from >= length)
    {
        return;
    }
    const char* data = text->CStr();
    const void* newline = memchr(data + from, '\n', (size_t)(length - from));
    // Takes the newline along; a last line without one is copied up to the end of the text.
    int32_t to = newline != nullptr ? (int32_t)((const char*)newline - data) + 1 : length;
    output.Append(data + from, to - from);
}

// Returns a pointer into the table, so the callers copy the value out before the table can change.
const Macro* Preprocessor::FindMacro(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const Macro& macro : macros)
    {
        if (strcmp(macro.name.CStr(), name) == 0)
        {
            return &macro;
        }
    }
    return nullptr;
}

// Follows names stored as strings until it reaches a number or a string literal. An undefined name
// and a loop both give null, but only the loop is reported.
const Macro* Preprocessor::ResolveAlias(const Macro* macro, int line, int column)
{
    // A chain longer than the table must come round to a macro it has passed: the aliases form a loop.
    int32_t steps = 0;
    while (macro != nullptr && macro->value.type == PreprocessorValueType::String && !macro->isStringLiteral)
    {
        if (++steps > macros.count)
        {
            String message = String::Format("macro '%s' expands into itself.", macro->name.CStr());
            ReportAt(line, column, message.CStr());
            return nullptr;
        }
        macro = FindMacro(macro->value.data.s.text);
    }
    return macro;
}

// The underscore is checked before the branch, so it is reported even in skipped code, while a
// redefinition is reported only in active code. Names from the description and the extra
// definitions count as defined already.
void Preprocessor::Define(const Token& name, const PreprocessorValue* value, bool isStringLiteral)
{
    if (name.text[0] == '_')
    {
        ReportAt(name.line, name.column, "identifiers must not start with an underscore.");
        return;
    }
    if (!IsActive())
    {
        return;
    }
    if (FindMacro(name.text) != nullptr)
    {
        String message = String::Format("redefinition of '%s'.", name.text);
        ReportAt(name.line, name.column, message.CStr());
        return;
    }
    // A define without a value stores 0: defined then gives 1, but the name itself is false in a
    // condition.
    PreprocessorValue stored = value != nullptr ? *value : PreprocessorValue::MakeInt(0);
    if (!isStringLiteral && stored.type == PreprocessorValueType::String)
    {
        stored = PreprocessorValue::MakeInt(0);
    }
    AppendMacro(name.text, stored, isStringLiteral);
}

// A level is 0 while no branch has been taken, 1 in the active branch and 2 once the taken branch
// is over. For if 0, elif 1, elif 1, else it runs through 0, 1, 2, 2, so only the second branch is
// active.
void Preprocessor::If(const Token& keyword, const PreprocessorValue& value)
{
    // Level 0 and seven nested levels are the limit, so 7 is the highest index used in conditions.
    if (depth >= 7)
    {
        ReportAt(keyword.line, keyword.column, "too many nested if directives.");
        return;
    }
    int32_t parent = conditions[depth];
    ++depth;
    conditions[depth] = (parent == 1 && value.IsNonZero()) ? 1 : 0;
}

void Preprocessor::Elif(const Token& keyword, const PreprocessorValue& value)
{
    if (depth == 0)
    {
        ReportAt(keyword.line, keyword.column, "unexpected elif directive.");
        return;
    }
    // Under an inactive parent the level keeps its 0 whatever the value is, so nothing inside a
    // skipped branch can become active.
    if (conditions[depth - 1] != 1)
    {
        return;
    }
    if (conditions[depth] == 1)
    {
        conditions[depth] = 2;
    }
    else if (conditions[depth] == 0 && value.IsNonZero())
    {
        conditions[depth] = 1;
    }
}

void Preprocessor::Else(const Token& keyword)
{
    if (depth == 0)
    {
        ReportAt(keyword.line, keyword.column, "unexpected else directive.");
        return;
    }
    if (conditions[depth - 1] == 1)
    {
        // Only a level still at 0 has had no branch taken; 1 and 2 both mean that else is passed
        // over.
        conditions[depth] = conditions[depth] == 0 ? 1 : 2;
    }
}

void Preprocessor::Endif(const Token& keyword)
{
    if (depth == 0)
    {
        ReportAt(keyword.line, keyword.column, "unexpected endif directive.");
        return;
    }
    conditions[depth] = 0;
    --depth;
}

// Looks for the file relative to the one being read: from shaders/lit/main the name ../common
// becomes shaders/lit/../common and then shaders/common. A current file without a directory leaves
// the name as written.
void Preprocessor::Include(const Token& keyword, const char* name)
{
    if (!IsActive())
    {
        output.Append("\n");
        return;
    }
    const String& current = tokenizer.GetFileName();
    const char* slash = strrchr(current.CStr(), '/');
    String joined;
    if (slash != nullptr && slash != current.CStr())
    {
        joined.Assign(current.CStr(), (int)(slash - current.CStr()));
        joined.Append("/");
        joined.Append(name);
    }
    else
    {
        joined = name;
    }
    String path = NormalizeIncludePath(joined.CStr());

    // Files whose text has been read past are closed; what remains is the chain of open includes.
    int32_t at = tokenizer.GetPosition();
    // Ends get smaller from the outermost include to the innermost, so it is enough to test the
    // last entry.
    while (openIncludes.count > 0 && openIncludes[openIncludes.count - 1].end <= at)
    {
        openIncludes.RemoveLast();
    }
    String key = IncludeKey(path);
    bool recursive = !key.IsEmpty() && key == sourceKey;
    for (const OpenInclude& open : openIncludes)
    {
        recursive = recursive || open.key == key;
    }
    // Stays empty after each error below. The markers and the entry are added all the same, so
    // parsing goes on in the including file with the right line number.
    String text;
    if (recursive)
    {
        String message = String::Format("include file '%s' includes itself.", path.CStr());
        ReportAt(keyword.line, keyword.column, message.CStr());
    }
    else if (openIncludes.count >= kMaxIncludeDepth)
    {
        ReportAt(keyword.line, keyword.column, "include files are nested too deeply.");
    }
    else
    {
        text = ReadIncludeFile(path.CStr(), keyword);
    }
    // The inserted text is longer than the file because of the markers, so the growth is measured
    // here.
    int32_t before = tokenizer.GetTextLength();
    SpliceInclude(path.CStr(), text);
    int32_t inserted = tokenizer.GetTextLength() - before;
    // Files still open end behind the insertion point and move with it. With 40 characters
    // inserted at position 100, an end of 250 becomes 290 and the new entry ends at 140.
    for (OpenInclude& open : openIncludes)
    {
        open.end += inserted;
    }
    OpenInclude entry;
    entry.key = key;
    entry.end = at + inserted;
    openIncludes.Add(entry);
}

// Resolves the name itself and not through EvaluateIdentifier, which refuses string literals, the
// one kind of value wanted here.
void Preprocessor::IncludeMacro(const Token& keyword, const PreprocessorValue& constant)
{
    if (!IsActive())
    {
        output.Append("\n");
        return;
    }
    PreprocessorValue value = constant;
    if (constant.type == PreprocessorValueType::String)
    {
        const Macro* macro = ResolveAlias(FindMacro(constant.data.s.text), constant.line, constant.column);
        value = macro != nullptr ? macro->value : PreprocessorValue::MakeInt(0);
    }
    // ResolveAlias stops only at numbers and literals, so a string at this point is a literal and
    // its text is the path.
    if (value.type == PreprocessorValueType::String)
    {
        Include(keyword, value.data.s.text);
        return;
    }
    ReportAt(keyword.line, keyword.column, "expression must evaluate to a string literal.");
}

// Returns empty text on failure, after reporting it at the include directive. Sizes from INT32_MAX
// up are refused, as the text's length is an int from here on.
String Preprocessor::ReadIncludeFile(const char* path, const Token& keyword)
{
    cv_file_t* file = CV_File_OpenFile(path, "r");
    if (file == nullptr)
    {
        ReportAt(keyword.line, keyword.column, "include file was not found.");
        return String();
    }
    uint64_t size = file->size;
    std::string bytes;
    bool ok = size < (uint64_t)INT32_MAX;
    if (ok)
    {
        bytes.assign((size_t)size, '\0');
        ok = (size == 0 || CV_File_ReadFile(bytes.data(), size, file) == size);
    }
    CV_File_CloseFile(file);
    if (!ok)
    {
        ReportAt(keyword.line, keyword.column, "include file could not be read.");
        return String();
    }
    if (trackFileTimes)
    {
        cv_file_info_t info;
        memset(&info, 0, sizeof(info));
        if (CV_File_GetFileInfo(path, &info) && (int32_t)info.modified > newestFileTime)
        {
            newestFileTime = (int32_t)info.modified;
        }
    }
    // Comments are stripped here because this text enters the tokenizer through InsertText; for
    // the main source SetSource is told to do it.
    return StripComments(String(bytes.data(), (int)bytes.size()));
}

void Preprocessor::SpliceInclude(const char* path, const String& text)
{
    // The newline in front ends the directive's line, since a marker is recognised only as the
    // first thing on a line.
    String spliced = String::Format("\n@f \"%s\" 1\n", path);
    spliced.Append(text.CStr(), text.Length());
    int32_t next = lastToken.line < INT32_MAX ? lastToken.line + 1 : INT32_MAX;
    // The newline in front serves files that do not end in one. There is none at the end, as the
    // rest of the directive's own line follows and its newline closes the marker.
    spliced.AppendFormat("\n@f \"%s\" %i", tokenizer.GetFileName().CStr(), next);
    tokenizer.InsertText(spliced.CStr(), spliced.Length());
}

PreprocessorValue Preprocessor::IntConstant(const Token& token)
{
    PreprocessorValue value = PreprocessorValue::MakeInt(ConvertIntegerLiteral(token.text));
    value.column = token.column;
    value.line = token.line;
    return value;
}

PreprocessorValue Preprocessor::FloatConstant(const Token& token)
{
    PreprocessorValue value = PreprocessorValue::MakeFloat((float)strtod(token.text, nullptr));
    value.column = token.column;
    value.line = token.line;
    return value;
}

// Keeps the name unresolved, together with its position. CallMacro and IncludeMacro need the name
// itself, while EvaluateIdentifier turns it into a number and reports errors at that position.
PreprocessorValue Preprocessor::IdentifierConstant(const Token& token)
{
    PreprocessorValue value = PreprocessorValue::MakeString(token.text, token.length);
    value.column = token.column;
    value.line = token.line;
    return value;
}

// Numbers pass through unchanged, and an undefined name gives 0, as in the C preprocessor.
PreprocessorValue Preprocessor::EvaluateIdentifier(const PreprocessorValue& value)
{
    if (value.type != PreprocessorValueType::String)
    {
        return value;
    }
    const Macro* macro = ResolveAlias(FindMacro(value.data.s.text), value.line, value.column);
    if (macro == nullptr)
    {
        return PreprocessorValue::MakeInt(0);
    }
    if (macro->value.type == PreprocessorValueType::String)
    {
        ReportAt(value.line, value.column, "expression evaluating to a string literal is not allowed.");
        return PreprocessorValue::MakeInt(0);
    }
    return macro->value;
}

// Looks at the name alone, so a macro with the value 0 still counts as defined.
PreprocessorValue Preprocessor::Defined(const Token& name)
{
    return PreprocessorValue::MakeInt(FindMacro(name.text) != nullptr ? 1 : 0);
}

// Knows a single function-like macro, whose two arguments are names taken as written:
// _IS_ARRAY_NODE_DEFINED(buffers, lights) asks whether the description has a buffer called lights.
// Errors are reported and give 0.
PreprocessorValue Preprocessor::CallMacro(const PreprocessorCall& call)
{
    if (strcmp(call.name, "_IS_ARRAY_NODE_DEFINED") != 0)
    {
        String message = String::Format("undeclared function-like macro '%s'.", call.name);
        ReportAt(call.nameLine, call.nameColumn, message.CStr());
        return PreprocessorValue::MakeInt(0);
    }
    if (call.argumentCount != 2 || call.arguments[0].type != PreprocessorValueType::String ||
        call.arguments[1].type != PreprocessorValueType::String)
    {
        ReportAt(call.nameLine, call.nameColumn, "invalid arguments.");
        return PreprocessorValue::MakeInt(0);
    }
    bool found = IsArrayNodeDefined(call.arguments[0].data.s.text, call.arguments[1].data.s.text, call);
    return PreprocessorValue::MakeInt(found ? 1 : 0);
}

bool Preprocessor::IsArrayNodeDefined(const char* arrayName, const char* nodeName,
                                      const PreprocessorCall& call)
{
    auto search = [&](const auto& array)
    {
        for (const auto& element : array)
        {
            if (strcmp(element.name.CStr(), nodeName) == 0)
            {
                return true;
            }
        }
        return false;
    };
    // Takes the place of a null description, so that known array names give false while an unknown
    // one is still reported.
    static const ShaderDescription kEmpty;
    const ShaderDescription& d = description != nullptr ? *description : kEmpty;
    if (strcmp(arrayName, "buffers") == 0)
    {
        return search(d.buffers);
    }
    if (strcmp(arrayName, "constants") == 0)
    {
        return search(d.constants);
    }
    if (strcmp(arrayName, "definitions") == 0)
    {
        return search(d.definitions);
    }
    if (strcmp(arrayName, "pixel_constants") == 0)
    {
        return search(d.pixelConstants);
    }
    // This array holds plain names, not elements with a name member, so search does not fit it.
    if (strcmp(arrayName, "pixel_output") == 0)
    {
        for (const String& name : d.pixelOutputs)
        {
            if (strcmp(name.CStr(), nodeName) == 0)
            {
                return true;
            }
        }
        return false;
    }
    if (strcmp(arrayName, "pixel_textures") == 0)
    {
        return search(d.pixelTextures);
    }
    if (strcmp(arrayName, "vertex_constants") == 0)
    {
        return search(d.vertexConstants);
    }
    if (strcmp(arrayName, "vertex_input") == 0)
    {
        return search(d.vertexInputs);
    }
    if (strcmp(arrayName, "vertex_output") == 0)
    {
        return search(d.vertexOutputs);
    }
    ReportAt(call.nameLine, call.nameColumn, "invalid array name.");
    return false;
}

// Makes one pass over the output for each macro, in table order. Text inserted for one macro can
// therefore be replaced by a later one, but is not searched again for the same or an earlier one.
void Preprocessor::SubstituteMacros()
{
    for (const Macro& macro : macros)
    {
        int nameLength = macro.name.Length();
        if (nameLength == 0 || output.IsEmpty())
        {
            continue;
        }
        String value;
        if (macro.isStringLiteral && macro.value.type == PreprocessorValueType::String)
        {
            value.AppendFormat("\"%s\"", macro.value.data.s.text);
        }
        else
        {
            AppendValueText(value, macro.value);
        }
        const char* name = macro.name.CStr();
        const char* text = output.CStr();
        const int32_t length = output.Length();
        std::string result;
        bool changed = false;
        int32_t lineStart = 0;
        while (lineStart < length)
        {
            const void* newline = memchr(text + lineStart, '\n', (size_t)(length - lineStart));
            int32_t lineEnd = newline != nullptr ? (int32_t)((const char*)newline - text) + 1 : length;
            int32_t first = lineStart;
            while (first < lineEnd && (text[first] == ' ' || text[first] == '\t'))
            {
                ++first;
            }
            // Line markers carry file names and numbers for the tokenizer: never rewritten.
            bool marker = first + 1 < lineEnd && text[first] == '@' && text[first + 1] == 'f';
            // Text before this index is already in result. The rest of the line, or a whole marker
            // line, is appended after the search.
            int32_t copied = lineStart;
            if (!marker)
            {
                int32_t at = lineStart;
                while (at + nameLength <= lineEnd)
                {
                    const void* hit = memchr(text + at, name[0], (size_t)(lineEnd - at));
                    if (hit == nullptr)
                    {
                        break;
                    }
                    int32_t found = (int32_t)((const char*)hit - text);
                    if (found + nameLength > lineEnd || memcmp(text + found, name, (size_t)nameLength) != 0)
                    {
                        at = found + 1;
                        continue;
                    }
                    // Replaces whole words only: _PI inside _TWO_PI is left alone because an O
                    // stands before it. The neighbours are read from the old text, not from
                    // result.
                    bool before = found > 0 && IsWordCharacter(text[found - 1]);
                    bool after = found + nameLength < length && IsWordCharacter(text[found + nameLength]);
                    if (before || after)
                    {
                        at = found + 1;
                        continue;
                    }
                    result.append(text + copied, (size_t)(found - copied));
                    result.append(value.CStr(), (size_t)value.Length());
                    copied = found + nameLength;
                    at = copied;
                    changed = true;
                }
            }
            result.append(text + copied, (size_t)(lineEnd - copied));
            lineStart = lineEnd;
        }
        // text points into output, so output may be replaced only when the pass is over.
        if (changed)
        {
            output.Assign(result.data(), (int)result.size());
        }
    }
}

} // namespace ShaderTool
