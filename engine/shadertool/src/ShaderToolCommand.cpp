/*
 * Implements the command line tool, from parsing arguments to translating Shader XML files and
 * printing the results. Arguments are first turned into one options object; then the output
 * directory is made, the file systems are started and a single translation context handles the XML
 * paths one after another. A failed XML does not stop the ones after it, but it does show in the
 * exit code. The context has to be gone before the engine's data and the file systems are torn
 * down.
 */
#include "shadertool/ShaderToolCommand.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <filesystem>

#include "cv/DataManager.h"
#include "cv/File.h"
#include "shadertool/ShaderDescription.h"
#include "shadertool/ShaderXML.h"
#include "shadertool/TranslationContext.h"

namespace ShaderTool
{

namespace
{

// Comma-separated compile level names; 0 when any is unknown.
uint32_t ParseLevelList(const char* text)
{
    // "HLSL11_LOW,PSSL_AGC" gives 2 | 64 = 66. Names are not trimmed, and an empty item, as after
    // a trailing comma, matches no level and so rejects the whole list.
    uint32_t mask = 0;
    const char* cursor = text;
    while (true)
    {
        const char* comma = strchr(cursor, ',');
        size_t length = comma != nullptr ? (size_t)(comma - cursor) : strlen(cursor);
        String name(cursor, (int)length);
        uint32_t level = CompileLevelFromName(name.CStr());
        if (level == 0)
        {
            return 0;
        }
        mask |= level;
        if (comma == nullptr)
        {
            return mask;
        }
        cursor = comma + 1;
    }
}

// Accepts a decimal number from 0 to INT32_MAX and leaves the value untouched on failure.
bool ParseTimeStamp(const char* text, int32_t& value)
{
    if (text == nullptr || text[0] == 0)
    {
        return false;
    }
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    // Anything left after the digits fails, so "12x" is refused. Text without a number fails as
    // well, since strtol then leaves the end at the start of the text.
    if (*end != 0 || parsed < 0 || parsed > INT32_MAX)
    {
        return false;
    }
    value = (int32_t)parsed;
    return true;
}

std::string WorkingDirectory()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    // The error code overload does not throw for a failed lookup. With "." as the root, relative
    // XML paths still work, but absolute ones cannot match it and are refused later.
    return error ? std::string(".") : path.string();
}

// The path of a Shader XML below the root, or empty when it lies outside it.
std::string RelativeToRoot(const std::string& root, const char* path)
{
    std::string text(path);
    // A relative path is taken as already being relative to the root, not to the working
    // directory.
    if (text.empty() || text[0] != '/')
    {
        return text;
    }
    std::string prefix = root;
    if (prefix.empty() || prefix.back() != '/')
    {
        // The closing slash makes the match end at a directory name: root "/a/b" turns
        // "/a/b/x.xml" into "x.xml", but does not match "/a/bc/x.xml". The comparison is plain
        // text, so links and ".." are not resolved.
        prefix += '/';
    }
    if (text.compare(0, prefix.size(), prefix) == 0)
    {
        return text.substr(prefix.size());
    }
    return std::string();
}

// Every target's text of every stage, compiled targets included; the target is named when there are
// several.
void WriteTargetTexts(const Array<TargetText>& texts, FILE* out)
{
    bool severalTargets = false;
    for (const TargetText& text : texts)
    {
        // The first text is read only inside the loop, so an empty list never touches it.
        severalTargets = severalTargets || text.target != texts[0].target;
    }
    for (const TargetText& text : texts)
    {
        const TargetInfo* info = FindTargetInfo(text.target);
        // A target without an entry in the target table falls back to the heading with just the
        // stage.
        if (severalTargets && info != nullptr)
        {
            fprintf(out, "// %s %s\n", ShaderStageName(text.stage), info->name);
        }
        else
        {
            fprintf(out, "// %s\n", ShaderStageName(text.stage));
        }
        fwrite(text.text.CStr(), 1, (size_t)text.text.Length(), out);
        fputs("\n", out);
    }
}

} // namespace

// Printed to the output stream for help and to the error stream after a bad command line. Nothing
// ties it to the parser, so a new option has to be added in both places.
const char* CommandUsage()
{
    return "usage: shadertool [options] <Shader XML>...\n"
           "  -t, --targets <list>   targets to translate for, separated by commas: ESSL20, ESSL30, GLSL21,\n"
           "                         GLSL31, HLSL9, HLSL11, HLSL12, PSSL, SPIRV or the groups ESSL, GLSL,\n"
           "                         HLSL, ALL (default ALL)\n"
           "  -o, --output <dir>     write one file per source and stage under this directory, with the\n"
           "                         target's name in it when there are several targets\n"
           "                         (default: print every target's code)\n"
           "  -r, --root <dir>       source root: Shader XML paths are relative to it and output file names\n"
           "                         leave it out (default: the working directory)\n"
           "  -D <name>[=<value>]    extra preprocessor definition (value 1 when none is given)\n"
           "  -l, --levels <list>    compile levels, separated by commas (HLSL11_DEFAULT ... PSSL_AGC, ALL)\n"
           "  -c, --compile          compile the compiled targets after translating them\n"
           "  -E, --preprocess       write the preprocessed text instead of a translation\n"
           "      --list-macros      list the preprocessor's macro table (implies --preprocess)\n"
           "  -p, --previous <time>  time stamp of an earlier translation: skip sources not changed since\n"
           "  -v, --verbose          print the whole report also when the translation succeeds\n"
           "  -h, --help             show this text\n";
}

// Fills the options from left to right and stops at the first error, leaving what was set so far.
// A repeated list or directory option replaces the earlier one, while definitions and XML paths
// add up.
bool ParseCommandLine(int argc, const char* const* argv, CommandOptions& options, String& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i] != nullptr ? argv[i] : "";
        // Fetches an option's value and moves the loop index past it, so the value is not parsed
        // again as an argument. The next argument is taken whatever it looks like: "-o -v" names a
        // directory "-v".
        auto value = [&](const char* name) -> const char*
        {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
            {
                error.AssignFormat("option '%s' needs a value.", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0)
        {
            options.help = true;
        }
        else if (strcmp(argument, "-t") == 0 || strcmp(argument, "--targets") == 0)
        {
            const char* text = value(argument);
            if (text == nullptr)
            {
                return false;
            }
            options.targets = ParseTargetList(text);
            // Zero is the mark of a list that could not be parsed, so it can't double as "no
            // targets".
            if (options.targets == 0)
            {
                error.AssignFormat("invalid target list '%s'.", text);
                return false;
            }
        }
        else if (strcmp(argument, "-o") == 0 || strcmp(argument, "--output") == 0)
        {
            const char* text = value(argument);
            if (text == nullptr)
            {
                return false;
            }
            options.outputDirectory = text;
        }
        else if (strcmp(argument, "-r") == 0 || strcmp(argument, "--root") == 0)
        {
            const char* text = value(argument);
            if (text == nullptr)
            {
                return false;
            }
            options.rootDirectory = text;
        }
        else if (strncmp(argument, "-D", 2) == 0)
        {
            // Both "-DNAME" and "-D NAME" are accepted; only the second form uses up another
            // argument.
            const char* text = argument[2] != 0 ? argument + 2 : value("-D");
            if (text == nullptr)
            {
                return false;
            }
            // Splits at the first equals sign, so "A=b=c" defines A as "b=c", and "A=" defines it
            // as empty instead of 1.
            const char* equals = strchr(text, '=');
            String name = equals != nullptr ? String(text, (int)(equals - text)) : String(text);
            if (name.IsEmpty())
            {
                error.AssignFormat("invalid definition '%s'.", text);
                return false;
            }
            // Names and values alternate in one flat list: "-DA=2 -DB" stores A, 2, B, 1. The two
            // adds must stay together to keep the pairs aligned.
            options.definitions.Add(name);
            options.definitions.Add(String(equals != nullptr ? equals + 1 : "1"));
        }
        else if (strcmp(argument, "-l") == 0 || strcmp(argument, "--levels") == 0)
        {
            const char* text = value(argument);
            if (text == nullptr)
            {
                return false;
            }
            options.compileLevels = ParseLevelList(text);
            if (options.compileLevels == 0)
            {
                error.AssignFormat("invalid compile level list '%s'.", text);
                return false;
            }
        }
        else if (strcmp(argument, "-c") == 0 || strcmp(argument, "--compile") == 0)
        {
            options.compile = true;
        }
        else if (strcmp(argument, "-E") == 0 || strcmp(argument, "--preprocess") == 0)
        {
            options.preprocessOnly = true;
        }
        else if (strcmp(argument, "--list-macros") == 0)
        {
            options.listMacros = true;
            // The macro list is made in preprocess mode, so this option switches that on too.
            options.preprocessOnly = true;
        }
        else if (strcmp(argument, "-p") == 0 || strcmp(argument, "--previous") == 0)
        {
            const char* text = value(argument);
            if (text == nullptr)
            {
                return false;
            }
            if (!ParseTimeStamp(text, options.previousTimeStamp))
            {
                error.AssignFormat("invalid time stamp '%s'.", text);
                return false;
            }
            // Giving any valid time stamp, even 0, turns tracking on, which is why this is a
            // separate flag and not a test of the number.
            options.trackTimeStamps = true;
        }
        else if (strcmp(argument, "-v") == 0 || strcmp(argument, "--verbose") == 0)
        {
            options.verbose = true;
        }
        else if (argument[0] == '-' && argument[1] != 0)
        {
            // Reached only after the known options have failed to match. A lone "-" is not treated
            // as an option and ends up among the paths.
            error.AssignFormat("unknown option '%s'.", argument);
            return false;
        }
        else
        {
            options.shaderXMLPaths.Add(String(argument));
        }
    }
    // Checked after the loop, so help works without a path wherever it stands on the line.
    if (!options.help && options.shaderXMLPaths.count == 0)
    {
        error = "no Shader XML given.";
        return false;
    }
    return true;
}

// Returns 0 on success, 1 when at least one XML was refused or failed to translate, and 2 when the
// command line or output directory is unusable. The early returns come before the file systems
// start, so they have nothing to undo.
int RunCommandLine(int argc, const char* const* argv, FILE* out, FILE* err)
{
    CommandOptions options;
    String error;
    if (!ParseCommandLine(argc, argv, options, error))
    {
        fprintf(err, "shadertool: %s\n%s", error.CStr(), CommandUsage());
        return 2;
    }
    if (options.help)
    {
        fputs(CommandUsage(), out);
        return 0;
    }

    std::string root = options.rootDirectory.IsEmpty() ? WorkingDirectory() : options.rootDirectory.CStr();
    std::string output = options.outputDirectory.CStr();
    if (!output.empty())
    {
        std::error_code made;
        std::filesystem::create_directories(output, made);
        // An error code alone is not fatal; the run stops only if the path is not a directory
        // afterwards.
        if (made && !std::filesystem::is_directory(output))
        {
            fprintf(err, "shadertool: cannot create the output directory '%s'.\n", output.c_str());
            return 2;
        }
    }
    // res:// serves the source root; user:// the output directory.
    CVI_SetBundleDirectory(root.c_str());
    CVI_SetUserBaseDirectory(output.empty() ? nullptr : output.c_str());
    CVI_InitializeFileSystems();

    int exitCode = 0;
    {
        // The inner block ends the context's lifetime before the engine data is released and the
        // file systems shut down.
        TranslationContext context;
        // An empty output path goes with printing the code instead of writing files.
        context.Initialize(options.targets, output.empty() ? "" : "user://", options.trackTimeStamps);
        for (const String& argument : options.shaderXMLPaths)
        {
            std::string relative = RelativeToRoot(root, argument.CStr());
            if (relative.empty())
            {
                fprintf(err, "shadertool: '%s' is not inside the source root '%s'.\n", argument.CStr(),
                        root.c_str());
                exitCode = 1;
                // The remaining XML files are still handled, and the exit code keeps the failure.
                continue;
            }
            std::string path = "res://" + relative;
            TranslationRequest request;
            request.sourceRoot = "res://";
            request.definitions.Assign(options.definitions);
            request.compileLevels = options.compileLevels;
            request.targets = options.targets;
            request.previousTimeStamp = options.previousTimeStamp;
            request.compile = options.compile;
            request.listMacros = options.listMacros;
            request.preprocessOnly = options.preprocessOnly;
            // Texts are kept only when they will be printed below. With a macro list the report is
            // printed instead.
            request.keepTargetTexts = output.empty() && !options.listMacros;
            context.Reset();
            bool ok = context.Translate(path.c_str(), request, false);
            const MessageReport& report = context.GetReport();
            if (!ok || options.verbose || options.listMacros)
            {
                // Goes to the error stream on failure. On success it shares the output stream with
                // the code and comes before it.
                fputs(report.text.CStr(), ok ? out : err);
            }
            if (ok && output.empty() && !options.listMacros)
            {
                WriteTargetTexts(context.GetTargetTexts(), out);
            }
            if (options.trackTimeStamps)
            {
                // Printed for failed translations too. The number is in the form that --previous
                // accepts on a later run.
                fprintf(out, "%s: newest time stamp %i\n", argument.CStr(), context.GetNewestTimeStamp());
            }
            if (!ok)
            {
                exitCode = 1;
            }
        }
        context.Reset();
    }
    // Undoes the setup in reverse: engine data first, then the file systems, and last the two
    // directories they were started with.
    DataManager::GetEngineInstance()->ReleaseAll();
    CVI_ShutdownFileSystems();
    CVI_SetUserBaseDirectory(nullptr);
    CVI_SetBundleDirectory(nullptr);
    return exitCode;
}

} // namespace ShaderTool
