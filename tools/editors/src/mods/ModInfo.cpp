/*
 * Reads a mod's description file into a ModInfo, judges whether the mod is ready to publish, and
 * packs it into the C record that the upload service takes. Control runs from ReadFromFolder to
 * Read, which fills the text fields and works out source_folder; Validate and
 * BuildPublishDescription then work from those fields, so a successful read has to come first.
 * source_folder keeps its closing '/', and the code that uses it appends file names directly. The
 * record from BuildPublishDescription owns its strings and goes back through
 * FreePublishDescription.
 */
#include "editors/mods/ModInfo.h"

#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "framework/FrameworkApi.h"

const char* const kModsFolder = "docs://Emberline Mods";
const char* const kActiveModsFile = "docs://Emberline Mods/active-mods.xml";
const char* const kModInfoFileName = "mod-info.xml";

namespace
{
// The characters the file layer accepts in a path.
const char kPathCharacters[] = " ()-./0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// Null stands for an empty text, but strdup also gives null when memory runs out.
// BuildPublishDescription tells the two apart by looking at the source text again. The copy is
// released with free().
char* CopyOrNull(const String& text)
{
    return text.IsEmpty() ? nullptr : strdup(text.CStr());
}

bool EndsWith(const char* text, const char* suffix)
{
    size_t n = strlen(text);
    size_t m = strlen(suffix);
    // The length test comes first because text + n - m would point before the start of a text
    // shorter than the suffix. For "a/b.xml" and ".xml", n is 7 and m is 4, so the comparison
    // starts at index 3.
    return n >= m && strcmp(text + n - m, suffix) == 0;
}
} // namespace

bool ModInfo::Read(const char* path)
{
    if (path == nullptr || path[0] == 0)
    {
        return false;
    }
    // The whole file is parsed in memory: a mod gets no say in how much we allocate.
    cv_file_t* file = CV_File_OpenFile(path, "rb");
    if (file == nullptr)
    {
        CV_Core_Log(CV_LOG_WARNING, "Mod info file '%s' not found.", path);
        return false;
    }
    // The file is opened here just for its size and closed again; the database below loads it by
    // path.
    uint64_t size = file->size;
    CV_File_CloseFile(file);
    if (size > (uint64_t)kModInfoMaxBytes)
    {
        CV_Core_Log(CV_LOG_WARNING, "Mod info file '%s' is too large (%llu bytes).", path,
                    (unsigned long long)size);
        return false;
    }
    DMDatabase database;
    database.Load(path);
    DMArray* info = database.GetArray("INFO");
    // Up to this point no field has been touched, so a failed Read leaves the object as the
    // previous successful one filled it. A missing array or node further down does not fail the
    // read.
    if (info == nullptr)
    {
        return false;
    }
    title = info->GetNodeValue("title", "value");
    author = info->GetNodeValue("author", "value");
    description = info->GetNodeValue("description", "value");
    mod_version = info->GetNodeValue("mod_version", "value");
    required_program_id = info->GetNodeValue("required_program_id", "value");
    required_mod_api_version = info->GetNodeValue("required_mod_api_version", "value");
    tags = info->GetNodeValue("tags", "value");
    if (EndsWith(path, kModInfoFileName))
    {
        source_folder.Assign(path, (int)(strlen(path) - strlen(kModInfoFileName)));
    }
    else
    {
        const char* slash = strrchr(path, '/');
        source_folder.Assign(path, slash != nullptr ? (int)(slash - path) + 1 : 0);
    }
    // Cleared first, so that a stage from an earlier Read does not survive when this file has no
    // PLAY array or names a stage that is refused. A refused stage is logged but does not fail the
    // read.
    launch_stage.Clear();
    if (DMArray* play = database.GetArray("PLAY"))
    {
        const char* stage = play->GetNodeValue("launch_stage", "value");
        if (IsSafeLaunchStage(stage))
        {
            launch_stage = stage;
        }
        else if (stage != nullptr && stage[0] != 0)
        {
            CV_Core_Log(CV_LOG_WARNING,
                        "Mod '%s': launch stage '%s' is not a stage file inside the mod folder.", path,
                        stage);
        }
    }
    return true;
}

bool ModInfo::ReadFromFolder(const char* folderPath)
{
    if (folderPath == nullptr)
    {
        return false;
    }
    String path(folderPath);
    // Drops one closing slash before adding its own, so a bare folder and a source_folder ending
    // in '/' both lead to the same file path. This lets the screens hand source_folder straight
    // back in to reread a mod.
    if (path.Length() > 0 && path[path.Length() - 1] == '/')
    {
        path = path.Substring(0, path.Length() - 1);
    }
    path.Append("/");
    path.Append(kModInfoFileName);
    return Read(path.CStr());
}

bool ModInfo::IsThreePartVersion(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    int dots = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        dots += *c == '.' ? 1 : 0;
    }
    // Exactly two dots mean the three rounds below each find a part. For "1.10.0" the parts have
    // lengths 1, 2 and 1, and the last one ends at the terminator because strchr finds no further
    // dot.
    if (dots != 2)
    {
        return false;
    }
    const char* part = text;
    for (int i = 0; i < 3; ++i)
    {
        const char* end = strchr(part, '.');
        size_t length = end != nullptr ? (size_t)(end - part) : strlen(part);
        if (length < 512)
        {
            for (size_t k = 0; k < length; ++k)
            {
                if (part[k] < '0' || part[k] > '9')
                {
                    return false;
                }
            }
        }
        part += length + (end != nullptr ? 1 : 0);
    }
    return true;
}

bool ModInfo::IsSafeLaunchStage(const char* text)
{
    // The stage is a relative path below the mod folder. An absolute path, a doubled slash and
    // ".." anywhere, even inside a name such as "a..b.xml", are refused, as is a text longer than
    // 200 characters. Null and empty are refused too, so Read may pass a missing node's value
    // without a test.
    if (text == nullptr || text[0] == 0 || strlen(text) > 200 || text[0] == '/' ||
        strstr(text, "..") != nullptr || strstr(text, "//") != nullptr || !EndsWith(text, ".xml"))
    {
        return false;
    }
    for (const char* c = text; *c != 0; ++c)
    {
        if (strchr(kPathCharacters, *c) == nullptr)
        {
            return false;
        }
    }
    return true;
}

// Runs every check instead of stopping at the first, so the user sees all that is left to do in
// one go. Each failed check adds one line starting with '-', and an empty report means that the
// mod passed.
String ModInfo::Validate() const
{
    String report;
    if (!required_mod_api_version.Equals("1"))
    {
        report.AppendFormat("-Required_mod_api_version should be set to '%s'.\n", "1");
    }
    cv_program_t* program = Framework_GetProgram();
    const char* programId = program != nullptr ? program->id : "";
    if (!required_program_id.Equals(programId))
    {
        report.AppendFormat("-Required_program_id value should be set to '%s'.\n", programId);
    }
    if (!IsThreePartVersion(mod_version.CStr()))
    {
        report.Append(
            "-mod_version value should be set to three part version string (MAJOR.MINOR.PATCH) like "
            "1.0.0.\n");
    }
    // No slash between the two parts, because source_folder already ends in one. Both file checks
    // look at the disk at the time of the call, so the same ModInfo can give a different report
    // later.
    if (!CV_File_FileExists(String::Format("%s%s", source_folder.CStr(), kModInfoFileName).CStr()))
    {
        report.Append("-Missing /mod-info.xml file.\n");
    }
    if (!CV_File_FileExists(String::Format("%spreview.jpg", source_folder.CStr()).CStr()))
    {
        report.Append("-Missing /preview.jpg file.\n");
    }
    if (title.Length() < 2)
    {
        report.Append("-Title needs to be at least 2 charactes.\n");
    }
    if (description.Length() < 8)
    {
        report.Append("-Description is too short. At least 8 characters required.\n");
    }
    if (author.Length() < 2)
    {
        report.Append("-Author string is too short. Need to have at least 2 characters.\n");
    }
    if (source_folder.Length() < 5)
    {
        report.Append("-Source path is not valid.\n");
    }
    return report;
}

// The caller owns the result and releases it with FreePublishDescription; null means that memory
// ran out. Title and description become empty strings when they are empty, while the other texts
// become null.
cv_ugc_publish_desc_t* ModInfo::BuildPublishDescription() const
{
    cv_ugc_publish_desc_t* description_record =
        static_cast<cv_ugc_publish_desc_t*>(calloc(1, sizeof(cv_ugc_publish_desc_t)));
    if (description_record == nullptr)
    {
        return nullptr;
    }
    description_record->id = CopyOrNull(id);
    description_record->title = strdup(title.CStr());
    description_record->description = strdup(description.CStr());
    description_record->tags = CopyOrNull(tags);
    description_record->folder = CopyOrNull(folder);
    description_record->source_folder = CopyOrNull(source_folder);
    // 2 is the value ScreenPublishMod uses for its PRIVATE choice, so a record whose visibility
    // nobody sets stays private.
    description_record->visibility = 2;
    description_record->subscribe_after_upload = 0;
    description_record->reserved = 0;
    // A text that could not be copied leaves no description to publish.
    if (description_record->title == nullptr || description_record->description == nullptr ||
        (description_record->id == nullptr) != id.IsEmpty() ||
        (description_record->tags == nullptr) != tags.IsEmpty() ||
        (description_record->folder == nullptr) != folder.IsEmpty() ||
        (description_record->source_folder == nullptr) != source_folder.IsEmpty())
    {
        // A null is right only where the source text is empty. Empty tags give null and pass,
        // while tags "fun" with a null copy end here. calloc zeroed the record, so freeing a
        // partly filled one is well defined.
        FreePublishDescription(description_record);
        return nullptr;
    }
    return description_record;
}

// Counterpart of BuildPublishDescription for both complete and partly filled records. free()
// ignores null, so the optional texts need no test.
void ModInfo::FreePublishDescription(cv_ugc_publish_desc_t* description_record)
{
    if (description_record == nullptr)
    {
        return;
    }
    free(description_record->id);
    free(description_record->title);
    free(description_record->description);
    free(description_record->tags);
    free(description_record->folder);
    free(description_record->source_folder);
    free(description_record);
}
