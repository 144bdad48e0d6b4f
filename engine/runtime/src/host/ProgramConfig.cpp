// prog.xml and developer.xml: identity texts, feature words, packages, resolutions and developer switches,
// read once at pre-initialisation into the engine state and the configured descriptor.
#include "cv/ProgramConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/Features.h"
#include "cv/File.h"
#include "cv/Log.h"
#include "cv/State.h"
#include "cv/UnsetHook.h"

namespace
{
// Turns the settings in prog.xml, developer.xml and the command line into g_cvState and the
// configured program descriptor, and answers later lookups of single parameters.
// CVI_ReadProgramConfiguration drives the work: command line first, then the content folder check,
// the APPLICATION node, the DEVELOPER node and finally the variant of the running platform, so
// that a later source overrides an earlier one. XML is reached through a table of functions that
// CVI_SetConfigDatabaseApi must install beforehand; without it the lookups give null and the
// reading fails. Failures that stop the start are kept as one text for CVI_GetStartUpError, while
// lesser problems are gathered as notices until CVI_LogConfigurationNotices writes them out.
const char* const kProgXml = "res://prog.xml";
const char* const kDeveloperXml = "res://developer.xml";

// Holds a copy of the installed function table. It counts only while s_databaseApiSet is true, so
// code here goes through Db() rather than reading it directly.
cv_config_database_api_t s_databaseApi;
bool s_databaseApiSet = false;
// The text of the latest start-up failure, empty when there was none. CVI_FailStartUp replaces it,
// so a second failure hides the first.
String s_startUpError;
// Said on stderr when found, logged once the log is open.
String s_configurationNotices;

// The content folder as the user named it, for messages.
String ContentFolderName()
{
    String folder(CVI_GetBundleDirectory());
    // One closing slash is dropped, so "/data/game/" is shown as "/data/game". The length test
    // keeps the root folder "/" from becoming an empty name.
    if (folder.Length() > 1 && folder.CStr()[folder.Length() - 1] == '/')
    {
        folder.Assign(folder.CStr(), folder.Length() - 1);
    }
    return folder;
}

// The content folder must be a readable folder before anything is looked up in it.
bool CheckContentFolder()
{
    String folder = ContentFolderName();
    // An empty name leaves nothing to test and counts as passed; the search for prog.xml then
    // decides whether the start goes on.
    if (folder.IsEmpty())
    {
        return true;
    }
    struct stat info;
    if (stat(folder.CStr(), &info) != 0)
    {
        // ENOTDIR means that a part of the path before the last is a file, so the folder cannot
        // exist either. Other errors, such as a refused permission on a parent, get the system's
        // own wording.
        if (errno == ENOENT || errno == ENOTDIR)
        {
            CVI_FailStartUp("The content folder '%s' does not exist.", folder.CStr());
        }
        else
        {
            CVI_FailStartUp("The content folder '%s' cannot be opened: %s.", folder.CStr(), strerror(errno));
        }
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        CVI_FailStartUp("The content folder '%s' is not a folder.", folder.CStr());
        return false;
    }
    // Reading a folder's list and reaching the files in it are separate rights: R_OK covers the
    // first and X_OK the second, and both are asked for.
    if (access(folder.CStr(), R_OK | X_OK) != 0)
    {
        CVI_FailStartUp("The content folder '%s' cannot be read: %s.", folder.CStr(), strerror(errno));
        return false;
    }
    return true;
}

// One platform's name, as used for variant ids in prog.xml, with the standard formats that
// ReadAudioPackage builds package names from.
struct PlatformRow
{
    const char* name;
    const char* music;
    const char* sfx;
};

// The row number is the platform id, so rows must keep their places: 3 is IOS and 24 is PS5. Ids
// 0, 4 and 6 have no platform and hold UNKNOWN rows to keep the later ones aligned. A new row also
// needs the upper bound of 24 raised in the three getters that read this table.
const PlatformRow kPlatforms[25] = {
    {"UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"WINDOWS", "OGG_44100", "OGG_44100"},
    {"MAC", "OGG_44100", "OGG_44100"},
    {"IOS", "MP3_44100", "WAV_22050"},
    {"UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"ANDROID", "MP3_44100", "WAV_22050_MONO"},
    {"UNKNOWN", "UNKNOWN", "UNKNOWN"},
    {"WEBOS", "MP3_22050_STEREO", "WAV_22050_MONO"},
    {"QNX", "MP3_22050_STEREO", "WAV_22050_MONO"},
    {"PS3", "MP3_44100", "MP3_44100"},
    {"PS_VITA", "OGG_44100", "WAV_22050_MONO"},
    {"PS4", "MP3_44100", "MP3_44100"},
    {"LINUX", "OGG_44100", "OGG_44100"},
    {"WINDOWS_RT", "OGG_44100", "OGG_44100"},
    {"WINDOWS_PHONE", "MP3_22050_STEREO", "WAV_22050_MONO"},
    {"FLASH", "MP3_44100", "MP3_44100"},
    {"TIZEN", "MP3_22050_STEREO", "WAV_22050_MONO"},
    {"XBOX_ONE", "OGG_44100", "OGG_44100"},
    {"APPLE_TV", "MP3_44100", "WAV_22050"},
    {"ANDROID_TV", "MP3_44100", "WAV_22050_MONO"},
    {"SWITCH", "ADPCM", "ADPCM"},
    {"WINDOWS_GAME_CORE", "OGG_44100", "OGG_44100"},
    {"XBOX_ONE_GAME_CORE", "OGG_44100", "OGG_44100"},
    {"XBOX_SERIES_X", "OGG_44100", "OGG_44100"},
    {"PS5", "MP3_44100", "MP3_44100"},
};

// Longer prefixes first where one name begins another.
const struct
{
    // Compared with the start of a name only, which lets a variant id such as "ANDROID/SMALL"
    // match as well as the bare "ANDROID".
    const char* prefix;
    // Must equal the row number of the same platform in kPlatforms, since the getters index that
    // table with it.
    int id;
} kPlatformPrefixes[] = {
    {"ANDROID_TV", 19},
    {"ANDROID", 5},
    {"APPLE_TV", 18},
    {"FLASH", 15},
    {"IOS", 3},
    {"LINUX", 12},
    {"MAC", 2},
    {"PS3", 9},
    {"PS4", 11},
    {"PS5", 24},
    {"PS_VITA", 10},
    {"QNX", 8},
    {"SWITCH", 20},
    {"TIZEN", 16},
    {"WEBOS", 7},
    {"WINDOWS_GAME_CORE", 21},
    {"WINDOWS_PHONE", 14},
    {"WINDOWS_RT", 13},
    {"WINDOWS", 1},
    {"XBOX_ONE_GAME_CORE", 22},
    {"XBOX_ONE", 17},
    {"XBOX_SERIES_X", 23},
};

// Resolution lists that stand in for "*" on iOS. Each landscape list holds the sizes of its
// portrait list with width and height exchanged, in the same order, so a new size belongs in both.
const char* const kLargePortrait = "2048x2732,1668x2388,1668x2224,1536x2048,768x1024";
const char* const kLargeLandscape = "2732x2048,2388x1668,2224x1668,2048x1536,1024x768";
const char* const kSmallPortrait =
    "1242x2688,1125x2436,1242x2208,1125x2001,828x1792,750x1334,640x1136,640x960,320x480";
const char* const kSmallLandscape =
    "2688x1242,2436x1125,2208x1242,2001x1125,1792x828,1334x750,1136x640,960x640,480x320";

// Gives null until a function table is installed. The helpers below test for that, which lets
// their calls be nested without a check at each step.
const cv_config_database_api_t* Db()
{
    return s_databaseApiSet ? &s_databaseApi : nullptr;
}

// Null can mean that no table is installed, that the table has no Load function, or that Load
// itself gave null. A result other than null therefore proves that Db() is not null, which callers
// rely on when they use Db() without a test.
void* LoadDatabase(const char* path)
{
    const cv_config_database_api_t* db = Db();
    return db != nullptr && db->Load != nullptr ? db->Load(path) : nullptr;
}

// A null database passes through as null, so FindNode(FindArray(database, ...), ...) may be
// written in one go: a missing array simply ends as a missing node.
void* FindArray(void* database, const char* id)
{
    const cv_config_database_api_t* db = Db();
    return database != nullptr && db != nullptr ? db->GetArray(database, id) : nullptr;
}

void* FindNode(void* array, const char* id)
{
    const cv_config_database_api_t* db = Db();
    return array != nullptr && db != nullptr ? db->GetNode(array, id) : nullptr;
}

// Null means that the key was not found or that there was no node to look in. Callers keep the
// earlier setting on null, while an empty text is a value of its own that most settings accept.
const char* Value(void* node, const char* key)
{
    const cv_config_database_api_t* db = Db();
    return node != nullptr && db != nullptr ? db->GetValue(node, key) : nullptr;
}

// A descriptor text field: a longer value is cut so that the field always ends with its terminator.
void CopyField(char* field, size_t size, const char* value)
{
    // snprintf writes at most size - 1 characters and then the terminator, and a null value
    // empties the field. Callers that want to keep the old text must test for null first.
    snprintf(field, size, "%s", value != nullptr ? value : "");
}

void MessageBox(int severity, const char* text)
{
    CVI_ShowPopup(severity, CV_POPUP_BUTTONS_OK, text, 0);
}

// Noted on stderr now and in the log once it is open (the log's settings are still being read).
void NoteConfigurationProblem(const String& text)
{
    // The text goes out at once so that it is not lost if the start fails before the log opens.
    // The copy kept for the log puts a line break between notices but none before the first.
    fprintf(stderr, "%s\n", text.CStr());
    s_configurationNotices.AppendFormat("%s%s", s_configurationNotices.IsEmpty() ? "" : "\n", text.CStr());
}

// The DEVELOPER node of developer.xml, or null: a file that cannot be used says why, and prog.xml's node
// stands.
void* ReadDeveloperFile(const String& folder)
{
    void* database = LoadDatabase(kDeveloperXml);
    // The report is taken directly after the load, before another load can replace it. Db() can be
    // used here because prog.xml was already loaded through the same table.
    const char* report = Db()->GetLastLoadReport != nullptr ? Db()->GetLastLoadReport() : nullptr;
    void* developer = FindNode(FindArray(database, "PARAMETERS"), "DEVELOPER");
    if (developer != nullptr)
    {
        return developer;
    }
    String why;
    // Separates a file that gave no arrays, which is a parsing matter, from a well-formed file
    // that merely lacks the expected node. The notice names the right one of the two.
    if (database == nullptr || Db()->GetArrayCount(database) == 0)
    {
        // The parser's report names the line; only its first line, the rest quotes the text.
        String first(report != nullptr ? report : "");
        const char* end = strchr(first.CStr(), '\n');
        if (end != nullptr)
        {
            first.Assign(first.CStr(), (int)(end - first.CStr()));
        }
        why = first.IsEmpty() ? String("it is not a valid XML database")
                              : String::Format("it is not a valid XML database (%s)", first.CStr());
    }
    else
    {
        why.Assign("it has no DEVELOPER node in a PARAMETERS array");
    }
    NoteConfigurationProblem(String::Format(
        "developer.xml in the content folder '%s' was not read: %s. prog.xml's DEVELOPER settings are used.",
        folder.CStr(), why.CStr()));
    // Null sends the caller on to prog.xml's DEVELOPER node, so a broken developer.xml costs its
    // settings but never stops the start.
    return nullptr;
}

// Registers each item of a manifest list under res://.
void RegisterManifests(const char* list)
{
    if (list == nullptr)
    {
        return;
    }
    cv_tokenizer_t tokenizer;
    CVI_TokenizerInit(&tokenizer, list, ',', nullptr);
    // The items are counted here as commas plus one, so "a.xml,b.xml" and "a.xml,b.xml," both give
    // 2.
    int count = 1;
    for (const char* c = list; *c != 0; ++c)
    {
        // A comma that ends the text starts no further item.
        if (*c == ',' && c[1] != 0)
        {
            ++count;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const char* item = CVI_TokenizerGetField(&tokenizer, i);
        if (item == nullptr || strlen(item) > 511)
        {
            continue;
        }
        char path[600];
        snprintf(path, sizeof(path), "res://%s", item);
        CVI_AddManifest(path);
    }
}

void ReadResolutions(void* variant, cv_program_t* program)
{
    const char* value = Value(variant, "resolutions");
    // A variant without the parameter means the same as "*". Outside iOS the text is passed on as
    // it stands.
    String text(value != nullptr ? value : "*");
    if (g_cvDevice.platform_id == CV_PLATFORM_IOS)
    {
        // A list of explicit sizes on iOS brings a warning but is still used as written; just a
        // text that starts with "*" is replaced by the built-in lists.
        if (text.IsEmpty() || text[0] != '*')
        {
            MessageBox(CV_LOG_WARNING, "Replace prog.xml VARIANT IOS/* resolutions parameter with \"*\" or "
                                       "remove completely.");
        }
        else
        {
            // The orientation comes from the reference resolution, so both nodes'
            // reference_resolution must be read before this runs. A size of 768x1024 counts as
            // portrait, while equal sides count as landscape.
            bool portrait = program->parameters.reference_width < program->parameters.reference_height;
            if (g_cvDevice.screen_size_class == CV_SCREEN_SIZE_LARGE)
            {
                // A screen class that is neither large nor small matches neither branch and keeps
                // the "*".
                text.Assign(portrait ? kLargePortrait : kLargeLandscape);
            }
            else if (g_cvDevice.screen_size_class == CV_SCREEN_SIZE_SMALL)
            {
                text.Assign(portrait ? kSmallPortrait : kSmallLandscape);
            }
        }
    }
    CVI_SetStateText(&g_cvState.supported_resolutions, text.CStr());
    CV_Core_DeveloperPrint("Supported resolutions: '%s'.", text.CStr());
}

// The music or sound-effect package of the variant.
void ReadAudioPackage(void* variant, const char* key, const char* standard, const char* prefix,
                      const char* kindText, String* package)
{
    const char* platform = CVI_GetPlatformName(g_cvDevice.platform_id);
    const char* value = Value(variant, key);
    // A value in prog.xml is deprecated but still obeyed: after the warning it names the package,
    // and whether that package file exists is not tested on this path.
    if (value != nullptr)
    {
        char message[2048];
        // The two messages differ in their advice. A value equal to the standard can just be
        // removed, while another one must move to addon_packages or the program would change its
        // package.
        if (strcmp(value, standard) == 0)
        {
            snprintf(message, sizeof(message),
                     "prog.xml:%s defines deprecated '%s' parameter '%s'. Just remove it.\n\nThis platform "
                     "always uses %s '%s'.\n\nSee CORVID/docs/audio-formats-per-platform.txt for more info.",
                     platform, key, value, kindText, standard);
        }
        else
        {
            snprintf(message, sizeof(message),
                     "prog.xml:%s defines deprecated '%s' parameter '%s' but the value differs from platform "
                     "standard ('%s'). To fix the issue:\n1) Remove '%s' from prog.xml for this variant, "
                     "and\n2) Add %s%s to addon_packages.\n\nSee CORVID/docs/audio-formats-per-platform.txt "
                     "for more info.",
                     platform, key, value, standard, key, prefix, value);
        }
        MessageBox(CV_LOG_WARNING, message);
        const char* format = value;
        // The marker is not part of the package name, so "@open:OGG_44100" with the prefix
        // "data-music-" gives "data-music-OGG_44100".
        if (strncmp(format, "@open:", 6) == 0)
        {
            format += 6;
        }
        char name[512];
        snprintf(name, sizeof(name), "%s%s", prefix, format);
        package->Assign(name);
        return;
    }
    char name[512];
    snprintf(name, sizeof(name), "%s%s", prefix, standard);
    char path[600];
    snprintf(path, sizeof(path), "res://%s.pak", name);
    if (CV_File_FileExists(path))
    {
        package->Assign(name);
    }
    else
    {
        package->Clear();
    }
}

// The value after an option of the command line: the next word, or the whole text between quotes (the shell
// quotes a value of several words). False when the option or its value is missing, or the value is longer
// than a field may be.
bool CommandLineValue(const char* line, const char* option, String* value)
{
    const char* at = strstr(line, option);
    if (at == nullptr)
    {
        return false;
    }
    at += strlen(option);
    // The option must be followed by a space. This refuses an option that ends the line and a
    // longer word that merely begins alike, such as "--features2".
    if (*at != ' ')
    {
        return false;
    }
    while (*at == ' ')
    {
        ++at;
    }
    const char* end = nullptr;
    // A quoted value runs to the next quote and may hold spaces, an unquoted one to the next
    // space. If the closing mark is missing, the rest of the line is the value.
    if (*at == '"')
    {
        ++at;
        end = strchr(at, '"');
        if (end == nullptr)
        {
            end = at + strlen(at);
        }
    }
    else
    {
        end = strchr(at, ' ');
        if (end == nullptr)
        {
            end = at + strlen(at);
        }
    }
    // The limit is tested before the assignment, so a refused value leaves the caller's text
    // unchanged.
    if (end - at > 511)
    {
        return false;
    }
    value->Assign(at, (int)(end - at));
    return true;
}

void ReadCommandLine()
{
    const char* line = g_cvState.command_line;
    if (line == nullptr)
    {
        return;
    }
    String value;
    // This looser test lets the command-line list be set even when CommandLineValue refuses the
    // value; the list is then stored with no words from it.
    if (strstr(line, "--features") != nullptr)
    {
        cv_feature_lists_t lists;
        if (CommandLineValue(line, "--features", &value))
        {
            // Words of a quoted list may stand apart by spaces or semicolons: the list keeps them one a piece.
            String words;
            // Becomes true at any run of separators and adds a comma only when the next word
            // starts. "A; B,,C" therefore turns into "A,B,C", with no empty items and no comma at
            // either end.
            bool separated = true;
            for (int i = 0; i < value.Length(); ++i)
            {
                char c = value[i];
                if (c == ' ' || c == '\t' || c == ';' || c == ',')
                {
                    separated = true;
                    continue;
                }
                if (separated && !words.IsEmpty())
                {
                    words.Append(",");
                }
                separated = false;
                words.Append(&c, 1);
            }
            CVI_AddFeatureWords(&lists, words.CStr(), CV_FEATURE_LEVEL_COMMAND_LINE);
        }
        CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, lists.command_line.CStr());
    }
    if (CommandLineValue(line, "--launch-uri", &value))
    {
        g_cvState.launch_uri.Assign(value.CStr());
    }
}

// Reads the settings shared by all platforms. It must run before ReadVariant, which overwrites
// many of the same fields, and a key that is absent leaves what the descriptor or state already
// held.
void ReadApplication(void* application, cv_program_t* program)
{
    const char* value = Value(application, "program_id");
    if (value != nullptr)
    {
        CopyField(program->id, sizeof(program->id), value);
    }
    value = Value(application, "name");
    if (value != nullptr)
    {
        CopyField(program->title, sizeof(program->title), value);
    }
    value = Value(application, "user_dir_name");
    if (value == nullptr || value[0] == 0)
    {
        // With no folder name given, the title serves as one, so this must come after "name" was
        // read. The copy is closed with a terminator by hand because the title may have been set
        // elsewhere and CopyField reads up to a terminator.
        char title[sizeof(program->title)];
        memcpy(title, program->title, sizeof(title));
        title[sizeof(title) - 1] = 0;
        CopyField(program->user_dir_name, sizeof(program->user_dir_name), title);
    }
    else
    {
        CopyField(program->user_dir_name, sizeof(program->user_dir_name), value);
    }
    value = Value(application, "developer");
    if (value != nullptr)
    {
        CopyField(program->developer_name, sizeof(program->developer_name), value);
    }
    value = Value(application, "version");
    if (value != nullptr)
    {
        CopyField(program->version, sizeof(program->version), value);
    }
    value = Value(application, "locale");
    if (value != nullptr)
    {
        CVI_SetStateText(&g_cvState.locale, value);
        // The descriptor takes the locale from the state after the state was set, so that both
        // refer to the same text. Setting one without the other would let them part.
        program->parameters.locale = g_cvState.locale;
    }
    value = Value(application, "fps_limit");
    uint32_t limit = 0;
    // The limit is stored only when the text was accepted, which leaves the current frame time in
    // place after a refused rate.
    if (value != nullptr && CVI_FrameTimeLimitFromFps(value, &limit))
    {
        program->parameters.frame_time_limit = limit;
    }
    value = Value(application, "control_interfaces");
    if (value != nullptr)
    {
        g_cvState.control_interfaces.Assign(value);
    }
    value = Value(application, "reference_resolution");
    if (value != nullptr)
    {
        CVI_ParseSize(value, &program->parameters.reference_width, &program->parameters.reference_height);
    }
    value = Value(application, "packages");
    if (value != nullptr)
    {
        g_cvState.packages.Assign(value);
    }
    // Manifests add up: those of the variant are registered later beside these and do not replace
    // them.
    RegisterManifests(Value(application, "manifest"));
}

// Applies the developer switches. Feature words are only gathered into the caller's lists here;
// they take effect when the caller hands the finished list to CVI_SetFeatureList.
void ReadDeveloper(void* developer, cv_feature_lists_t* lists)
{
    const char* value = Value(developer, "logging");
    // The present setting is passed in as the fallback, so a missing or empty "logging" changes
    // nothing.
    g_cvState.logging = CVI_ParseConfigBoolean(value, g_cvState.logging != 0) ? 1 : 0;
    value = Value(developer, "logging_verbose_level");
    if (value != nullptr)
    {
        g_cvState.logging_verbose_level = CVI_ParseLogLevel(value);
    }
    value = Value(developer, "console");
    g_cvState.console = CVI_ParseConfigBoolean(value, g_cvState.console != 0) ? 1 : 0;
    CVI_AddFeatureWords(lists, Value(developer, "features"), CV_FEATURE_LEVEL_DEVELOPER);
    value = Value(developer, "console_toggle_key");
    if (value != nullptr)
    {
        g_cvState.console_toggle_key = CVI_KeyCodeFromName(value);
    }
}

// Warns about repeated variant ids and outdated names and changes no setting. It runs in developer
// mode only, and it uses Db() untested because the array handed in came from that same table.
void CheckVariants(void* variants)
{
    const cv_config_database_api_t* db = Db();
    int count = db->GetNodeCount(variants);
    for (int i = 0; i < count; ++i)
    {
        void* node = db->GetNodeByIndex(variants, i);
        const char* id = db->GetNodeId(node);
        // A node without an id is left out of the comparison, but its keys are still checked
        // further down.
        for (int j = 0; j < count && id != nullptr; ++j)
        {
            const char* other = j != i ? db->GetNodeId(db->GetNodeByIndex(variants, j)) : nullptr;
            if (other != nullptr && strcmp(id, other) == 0)
            {
                CV_Core_Report(CV_LOG_WARNING,
                               "There are multiple VARIANTS with id '%s' in prog.xml. There can be only one.",
                               id);
            }
        }
        if (id != nullptr && strcmp(id, "METRO") == 0)
        {
            MessageBox(CV_LOG_WARNING,
                       "Deprecated variant id METRO found in prog.xml. Replace it with WINDOWS_RT.");
        }
        int values = db->GetValueCount(node);
        for (int v = 0; v < values; ++v)
        {
            const char* key = db->GetValueKey(node, v);
            if (key == nullptr)
            {
                continue;
            }
            if (strcmp(key, "program_library") == 0 || strcmp(key, "music_format") == 0 ||
                strcmp(key, "sound_fx_format") == 0)
            {
                char message[128];
                snprintf(message, sizeof(message), "Deprecated parm '%s' in prog.xml. Remove it.", key);
                MessageBox(CV_LOG_WARNING, message);
            }
        }
    }
}

// Applies the settings of the chosen platform over those of ReadApplication. Steps inside depend
// on each other: the reference resolution must be known before ReadResolutions, and the name is
// also the fallback for the folder name.
void ReadVariant(void* variant, cv_program_t* program)
{
    const char* name = Value(variant, "name");
    if (name != nullptr)
    {
        CopyField(program->title, sizeof(program->title), name);
    }
    const char* value = Value(variant, "user_dir_name");
    if (value != nullptr && value[0] != 0)
    {
        CopyField(program->user_dir_name, sizeof(program->user_dir_name), value);
    }
    else if (name != nullptr)
    {
        // A variant's own name also renames the user folder unless the variant gives one itself.
        // This holds even if APPLICATION had set user_dir_name, so adding a name to a variant
        // moves where that platform's user folder is.
        CopyField(program->user_dir_name, sizeof(program->user_dir_name), name);
    }
    value = Value(variant, "developer");
    if (value != nullptr)
    {
        CopyField(program->developer_name, sizeof(program->developer_name), value);
    }
    value = Value(variant, "version");
    if (value != nullptr)
    {
        CopyField(program->version, sizeof(program->version), value);
    }
    value = Value(variant, "renderer_implementation");
    if (value != nullptr && value[0] != 0)
    {
        CV_Core_Report(CV_LOG_ERROR,
                       "Deprecated 'renderer_implementation' definition in prog.xml. Remove it.");
    }

    CVI_CreateRendererImplementation();

    value = Value(variant, "input_implementations");
    if (value != nullptr && value[0] != 0)
    {
        String text(value);
        // The file ending is optional in prog.xml: "pad" becomes "pad.dll", and a text that
        // already contains ".dll" stays as it is.
        if (text.Find(".dll") < 0)
        {
            text.Append(".dll");
        }
        CVI_SetStateText(&g_cvState.input_implementations, text.CStr());
    }
    else
    {
        if (value != nullptr)
        {
            CVI_SetStateText(&g_cvState.input_implementations, ".dll");
        }
        const char* single = Value(variant, "input_implementation");
        if (single != nullptr && single[0] != 0)
        {
            CV_Core_Report(CV_LOG_WARNING, "In prog.xml parameter input_implementation is not in use: use "
                                           "input_implementations instead (note the s).");
        }
    }

    value = Value(variant, "reference_resolution");
    if (value != nullptr)
    {
        CVI_ParseSize(value, &program->parameters.reference_width, &program->parameters.reference_height);
    }
    value = Value(variant, "locale");
    if (value != nullptr)
    {
        String locale(value);
        // "auto" asks the platform for its language through the GetLanguage extension. The answer
        // is put in lower case, so "en-US" becomes "en-us". Without the extension or an answer the
        // locale remains the word "auto".
        if (locale.Equals("auto"))
        {
            cv_api_t* api = CVI_GetApi();
            const char* answer =
                api->CallExtension != nullptr ? api->CallExtension("GetLanguage", nullptr) : nullptr;
            if (answer != nullptr)
            {
                locale.Assign(answer);
                String lowered;
                for (int i = 0; i < locale.Length(); ++i)
                {
                    // The cast to unsigned char is needed because tolower is undefined for
                    // negative values other than EOF, which a plain char above 127 may give.
                    char c = (char)tolower((unsigned char)locale[i]);
                    lowered.Append(&c, 1);
                }
                locale = lowered;
            }
        }
        CVI_SetStateText(&g_cvState.locale, locale.CStr());
        program->parameters.locale = g_cvState.locale;
    }

    ReadResolutions(variant, program);

    cv_feature_lists_t lists;
    CVI_AddFeatureWords(&lists, Value(variant, "features"), CV_FEATURE_LEVEL_VARIANT);
    // Words that describe the device join those of the variant in one list, and the list is set
    // once, after both are in.
    CVI_AddFeatureWords(&lists, CVI_GetDeviceFeatureWords(), CV_FEATURE_LEVEL_VARIANT);
    CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, lists.variant.CStr());
    value = Value(variant, "control_interfaces");
    if (value != nullptr)
    {
        g_cvState.control_interfaces.Assign(value);
    }

    ReadAudioPackage(variant, "music_format", CVI_GetPlatformMusicFormat(g_cvDevice.platform_id),
                     "data-music-", "music format", &g_cvState.music_package);
    ReadAudioPackage(variant, "sound_fx_format", CVI_GetPlatformSoundEffectFormat(g_cvDevice.platform_id),
                     "data-sfx-", "sound effect format", &g_cvState.sfx_package);

    value = Value(variant, "packages");
    if (value != nullptr)
    {
        g_cvState.packages.Assign(value);
    }
    value = Value(variant, "base_package_height");
    if (value != nullptr)
    {
        g_cvState.base_package_height = atoi(value);
    }
    value = Value(variant, "addon_packages");
    if (value != nullptr)
    {
        g_cvState.addon_packages.Assign(value);
    }
    value = Value(variant, "gfx_packages");
    if (value != nullptr)
    {
        g_cvState.gfx_packages.Assign(value);
    }
    value = Value(variant, "sound_implementation");
    if (value != nullptr && value[0] != 0)
    {
        MessageBox(CV_LOG_WARNING, "Deprecated 'sound_implementation' definition in prog.xml. Remove it.");
    }
    RegisterManifests(Value(variant, "manifest"));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

void CVI_SetConfigDatabaseApi(const cv_config_database_api_t* api)
{
    // Null uninstalls the table: Db() gives null from then on, and lookups through the helpers
    // find nothing.
    s_databaseApiSet = api != nullptr;
    if (api != nullptr)
    {
        // The table is copied, so the caller need not keep its own alive, and later changes to
        // that one have no effect here.
        s_databaseApi = *api;
    }
}

const cv_config_database_api_t* CVI_GetConfigDatabaseApi()
{
    return Db();
}

const char* CVI_GetPlatformName(int id)
{
    // The range test keeps the index inside the 25 rows; id 0 and ids outside the table give
    // "UNKNOWN".
    return id >= 1 && id <= 24 ? kPlatforms[id].name : "UNKNOWN";
}

const char* CVI_GetPlatformMusicFormat(int id)
{
    return id >= 1 && id <= 24 ? kPlatforms[id].music : "UNKNOWN";
}

const char* CVI_GetPlatformSoundEffectFormat(int id)
{
    return id >= 1 && id <= 24 ? kPlatforms[id].sfx : "UNKNOWN";
}

int CVI_PlatformIdFromName(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    // The first match wins, so the order of the table decides. "WINDOWS_RT/LARGE" gives 13 because
    // WINDOWS_RT stands before WINDOWS, and with the two exchanged it would give 1.
    for (const auto& entry : kPlatformPrefixes)
    {
        if (strncmp(name, entry.prefix, strlen(entry.prefix)) == 0)
        {
            return entry.id;
        }
    }
    // Zero is the UNKNOWN row, so an unmatched name can still be passed to the getters above.
    return 0;
}

// The words returned here form the second half of a variant id such as "IOS/LARGE", so changing
// one would leave existing prog.xml variants unmatched.
const char* CVI_GetScreenSizeName(int size_class)
{
    switch (size_class)
    {
    case CV_SCREEN_SIZE_SMALL:
        return "SMALL";
    case CV_SCREEN_SIZE_MEDIUM:
        return "MEDIUM";
    case CV_SCREEN_SIZE_LARGE:
        return "LARGE";
    default:
        return "UNKNOWN";
    }
}

bool CVI_ParseConfigBoolean(const char* value, bool current)
{
    if (value == nullptr || value[0] == 0)
    {
        return current;
    }
    // Only the first character counts, and case matters: "true" and "1" are true, while "True",
    // "yes" and "on" are false.
    return value[0] == 't' || value[0] == '1';
}

int CVI_ParseLogLevel(const char* value)
{
    if (value == nullptr)
    {
        return 0;
    }
    // The position in this array is the level returned, from 0 for INFO to 3 for SYSTEM.
    const char* const names[4] = {"INFO", "WARNING", "ERROR", "SYSTEM"};
    for (int level = 0; level < 4; ++level)
    {
        // The name may stand anywhere in the text, and the lowest level found wins:
        // "ERROR,WARNING" gives 1. A text with none of the names gives 0, like INFO.
        if (strstr(value, names[level]) != nullptr)
        {
            return level;
        }
    }
    return 0;
}

void CVI_ParseSize(const char* value, int32_t* width, int32_t* height)
{
    // With a null argument neither output is touched, unlike a text that cannot be read, which
    // writes zeros.
    if (value == nullptr || width == nullptr || height == nullptr)
    {
        return;
    }
    const char* x = strchr(value, 'x');
    // "1024x768" has its x at position 4, so the width is 1024 and the rest gives 768. Without an
    // x the whole text is the width and the height becomes 0.
    size_t firstLength = x != nullptr ? (size_t)(x - value) : strlen(value);
    char part[512];
    // A part of more than 511 characters would not fit the buffer with its terminator and counts
    // as 0.
    if (firstLength > 511)
    {
        *width = 0;
    }
    else
    {
        memcpy(part, value, firstLength);
        part[firstLength] = 0;
        *width = atoi(part);
    }
    if (x == nullptr)
    {
        *height = 0;
        return;
    }
    const char* second = x + 1;
    // A second x ends the height, so "640x480x32" gives 640 and 480.
    const char* end = strchr(second, 'x');
    size_t secondLength = end != nullptr ? (size_t)(end - second) : strlen(second);
    if (secondLength > 511)
    {
        *height = 0;
        return;
    }
    memcpy(part, second, secondLength);
    part[secondLength] = 0;
    *height = atoi(part);
}

bool CVI_FrameTimeLimitFromFps(const char* value, uint32_t* milliseconds)
{
    if (value == nullptr || milliseconds == nullptr)
    {
        return false;
    }
    // atof gives 0 for a text that is no number, and 0 is accepted below: it leads to 1000 / 2, a
    // frame time of 500 ms.
    double fps = atof(value);
    // A negative rate would divide by zero at -2 and wrap to a huge wait elsewhere (and "nan" is no number at
    // all): keep the current limit.
    if (!(fps >= 0.0))
    {
        CV_Core_Report(CV_LOG_WARNING, "prog.xml: fps_limit '%s' is below 0 and is ignored.", value);
        return false;
    }
    *milliseconds = (uint32_t)(1000.0 / (fps + 2.0));
    // The rate is raised by 2 before dividing and the fraction is dropped: 60 gives 1000 / 62, so
    // 16 ms, and 30 gives 1000 / 32, so 31 ms. Rates above 998 come out as 0.
    return true;
}

const char* CVI_GetStartUpError()
{
    // The pointer leads into the stored text, so it should be used or copied before the next
    // failure or clearing changes that text.
    return s_startUpError.CStr();
}

void CVI_ClearStartUpError()
{
    s_startUpError.Clear();
}

void CVI_LogConfigurationNotices()
{
    if (!s_configurationNotices.IsEmpty())
    {
        CV_Core_Log(CV_LOG_WARNING, "%s", s_configurationNotices.CStr());
    }
    // Cleared after logging so that a second call does not repeat the notices.
    s_configurationNotices.Clear();
}

// Records a failure for CVI_GetStartUpError and shows it as a popup. It does not stop the program:
// the caller must return false itself. Texts longer than 2047 characters are cut.
void CVI_FailStartUp(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_startUpError.Assign(text);
    CVI_ShowPopup(CV_LOG_ERROR, CV_POPUP_BUTTONS_OK, text, CV_POPUP_FLAG_FORCE);
}

// Reads the whole configuration in a fixed order and returns false when the start cannot go on. By
// then part of the state may already be set, as nothing is rolled back on failure.
bool CVI_ReadProgramConfiguration()
{
    cv_program_t* program = CVI_GetConfiguredProgram();

    // The command line comes first so that a NO_POPUPS given there is known before the checks
    // below can show a popup.
    ReadCommandLine();
    if (CVI_HasFeature("NO_POPUPS"))
    {
        g_cvState.no_popups = 1;
        const cv_platform_services_t* platform = CVI_GetPlatformServices();
        if (CV_HookSet(platform->SetPopupsSuppressed, "cv_platform_services_t.SetPopupsSuppressed"))
        {
            platform->SetPopupsSuppressed(true);
        }
    }
    g_cvState.byte_order_mark = 1234;

    // Drops the text of an earlier attempt, so that what CVI_GetStartUpError gives afterwards
    // belongs to this one.
    CVI_ClearStartUpError();
    if (!CheckContentFolder())
    {
        return false;
    }
    String folder = ContentFolderName();
    if (!CV_File_FileExists(kProgXml))
    {
        CVI_FailStartUp("Cannot find prog.xml. It should be located in res://. The content folder is '%s'.",
                        folder.CStr());
        return false;
    }
    void* database = LoadDatabase(kProgXml);
    // A text the parser makes nothing of gives no arrays at all.
    if (database == nullptr || Db()->GetArrayCount == nullptr || Db()->GetArrayCount(database) == 0)
    {
        CVI_FailStartUp("prog.xml in the content folder '%s' cannot be read: it is not a valid XML database.",
                        folder.CStr());
        return false;
    }
    // Tested before any setting is taken from the file, so a prog.xml without its main node fails
    // with a clear message and leaves the descriptor as it was.
    if (FindNode(FindArray(database, "PARAMETERS"), "APPLICATION") == nullptr)
    {
        CVI_FailStartUp("prog.xml in the content folder '%s' has no APPLICATION node in a PARAMETERS array.",
                        folder.CStr());
        return false;
    }
    const cv_config_database_api_t* db = Db();

    char variantKey[64];
    // Gives a key such as "IOS/LARGE". The longest name, XBOX_ONE_GAME_CORE with UNKNOWN, makes 26
    // characters and fits easily.
    snprintf(variantKey, sizeof(variantKey), "%s/%s", CVI_GetPlatformName(g_cvDevice.platform_id),
             CVI_GetScreenSizeName(g_cvDevice.screen_size_class));

    cv_feature_lists_t lists;
    void* parameters = FindArray(database, "PARAMETERS");
    void* developer = nullptr;
    if (parameters != nullptr)
    {
        void* application = FindNode(parameters, "APPLICATION");
        if (application != nullptr)
        {
            ReadApplication(application, program);
        }

        // developer.xml replaces prog.xml's DEVELOPER node as a whole.
        if (CV_File_FileExists(kDeveloperXml))
        {
            developer = ReadDeveloperFile(folder);
        }
        // Reached both when there is no developer.xml and when it could not be used; prog.xml's
        // node serves in either case.
        if (developer == nullptr)
        {
            developer = FindNode(parameters, "DEVELOPER");
        }
        if (developer != nullptr)
        {
            // The mode must be settled here, because the feature words, the check of the variants
            // and the developer packages below all depend on it.
            g_cvState.developer_mode =
                CVI_ParseConfigBoolean(Value(developer, "developer_mode"), g_cvState.developer_mode != 0) ? 1
                                                                                                          : 0;
        }
        // The shipped configuration is a player's; a developer starts the program asking for the tools.
        if (CVI_IsDeveloperModeRequested())
        {
            g_cvState.developer_mode = 1;
        }
        if (g_cvState.developer_mode)
        {
            lists.check_application = true;
            CVI_AddFeatureWords(&lists, "DEVELOPER_MODE", CV_FEATURE_LEVEL_APPLICATION);
        }
        if (application != nullptr)
        {
            CVI_AddFeatureWords(&lists, Value(application, "features"), CV_FEATURE_LEVEL_APPLICATION);
        }
        if (developer != nullptr)
        {
            ReadDeveloper(developer, &lists);
        }
    }
    // Set once, after APPLICATION and DEVELOPER have both added their words, and before the
    // variant is read.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, lists.application.CStr());

    void* variants = FindArray(database, "VARIANTS");
    if (variants != nullptr)
    {
        if (g_cvState.developer_mode)
        {
            CheckVariants(variants);
        }
        // The most exact id is tried first: "IOS/LARGE", then plain "IOS". Only one node is used,
        // so settings in the plain node do not fill gaps in the exact one.
        void* variant = FindNode(variants, variantKey);
        if (variant == nullptr)
        {
            variant = FindNode(variants, CVI_GetPlatformName(g_cvDevice.platform_id));
        }
        if (variant == nullptr)
        {
            CV_Core_Report(CV_LOG_ERROR,
                           "No build variant found for current platform id '%s'.\n\nUse force_variant to use "
                           "another platform for development purposes.",
                           CVI_GetPlatformName(g_cvDevice.platform_id));
            CVI_ExitProcess(-1);
            return false;
        }
        // Keeps the id that was really found, with or without the screen size, because
        // CVI_GetProgramParameter looks the variant up again by it.
        g_cvState.variant_id.Assign(db->GetNodeId(variant));
        ReadVariant(variant, program);
    }

    // Developer packages need both a DEVELOPER node and developer mode, so in an ordinary player's
    // run the entry may remain in the file without being loaded.
    if (developer != nullptr && g_cvState.developer_mode)
    {
        const char* value = Value(developer, "developer_packages");
        if (value != nullptr)
        {
            g_cvState.developer_packages.Assign(value);
        }
    }
    return true;
}

// Looks a parameter up in the variant chosen at start and then in APPLICATION, so the variant's
// value wins. An empty value in the variant counts as found and hides the one in APPLICATION.
const char* CVI_GetProgramParameter(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    const cv_config_database_api_t* db = Db();
    // The database is requested through Load on each call, as no handle is kept from the start-up
    // reading.
    void* database = LoadDatabase(kProgXml);
    if (database == nullptr || db->GetArrayCount(database) == 0)
    {
        return nullptr;
    }
    void* variants = FindArray(database, "VARIANTS");
    if (variants == nullptr)
    {
        return nullptr;
    }
    void* variant =
        g_cvState.variant_id.IsEmpty() ? nullptr : FindNode(variants, g_cvState.variant_id.CStr());
    // A missing variant is reported but does not end the lookup: APPLICATION is still asked below.
    if (variant == nullptr)
    {
        CV_Core_Report(CV_LOG_ERROR, "Missing platform variant '%s' in '%s'.", g_cvState.variant_id.CStr(),
                       kProgXml);
    }
    else
    {
        const char* value = Value(variant, name);
        if (value != nullptr)
        {
            return value;
        }
    }
    return Value(FindNode(FindArray(database, "PARAMETERS"), "APPLICATION"), name);
}

const char* CV_Core_GetProgramParameter(const char* name)
{
    return CVI_GetProgramParameter(name);
}

// Reports nodes with equal ids in an array, then equal keys within each node. It only warns and
// does not settle which of the duplicates a lookup will find.
void CVI_CheckDuplicateIds(void* array)
{
    const cv_config_database_api_t* db = Db();
    if (db == nullptr || array == nullptr)
    {
        return;
    }
    const char* arrayName = db->GetArrayId(array);
    int count = db->GetNodeCount(array);
    for (int i = 0; i < count; ++i)
    {
        const char* a = db->GetNodeId(db->GetNodeByIndex(array, i));
        // Starting at i + 1 compares each pair once and never a node with itself. Three nodes with
        // one id still give three warnings, one for each pair.
        for (int j = i + 1; j < count && a != nullptr; ++j)
        {
            const char* b = db->GetNodeId(db->GetNodeByIndex(array, j));
            if (b != nullptr && strcmp(a, b) == 0)
            {
                CV_Core_Report(CV_LOG_WARNING, "Array '%s' contains two nodes with id '%s'.",
                               arrayName != nullptr ? arrayName : "null", a);
            }
        }
    }
    for (int i = 0; i < count; ++i)
    {
        void* node = db->GetNodeByIndex(array, i);
        const char* id = db->GetNodeId(node);
        int values = db->GetValueCount(node);
        for (int a = 0; a < values; ++a)
        {
            const char* keyA = db->GetValueKey(node, a);
            // Uses the same pairing for the keys of one node; a null key is passed over, since
            // strcmp cannot take it.
            for (int b = a + 1; b < values && keyA != nullptr; ++b)
            {
                const char* keyB = db->GetValueKey(node, b);
                if (keyB != nullptr && strcmp(keyA, keyB) == 0)
                {
                    CV_Core_Report(CV_LOG_WARNING, "Node '%s' contains duplicate parameters with id '%s'.",
                                   id != nullptr ? id : "null", keyA);
                }
            }
        }
    }
}
