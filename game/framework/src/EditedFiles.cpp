/*
 * Finds files that exist but cannot be read, words the question whether to keep or replace them,
 * and sets a damaged one aside under another name. The problem text is the link between the steps:
 * EditedFile_IsUnreadable collects it from the reader's report, and the question and the set-aside
 * cause both quote it. The remaining functions work on folders: they pick the applied mod out of
 * the search paths and create the folders a path needs.
 */
#include "framework/EditedFiles.h"

#include <cstring>

#include "cv/Core.h"
#include "cv/DataLog.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/UserFiles.h"

namespace
{
const char* const kModsRoot = "docs://Emberline Mods/";

struct HeardProblem
{
    String text;
};

// Called by the reader on this thread, with `user` pointing at the HeardProblem of the running
// check. Only the first report of severity 0 or higher is kept, since later ones would overwrite
// the cause with its consequences.
void HearProblem(int severity, const char* text, void* user)
{
    HeardProblem* heard = static_cast<HeardProblem*>(user);
    if (severity >= 0 && heard->text.IsEmpty() && text != nullptr)
    {
        // The reader's words up to the file and the line; the character and the excerpt after them are its
        // own business.
        const char* end = strstr(text, " Unexpected character");
        end = end != nullptr ? end : strchr(text, '\n');
        heard->text.Assign(text, end != nullptr ? (int)(end - text) : (int)strlen(text));
    }
}

bool ReadsAsXML(const char* path)
{
    DMDatabase database;
    return database.Load(path);
}
} // namespace

const char* const kEditedFileKeepButton = "Keep File";
const char* const kEditedFileReplaceButton = "Replace It";
// A popup replies with the caption as written here, so this list must spell the two constants
// above exactly.
const char* const kEditedFileButtons = "Keep File,Replace It";
const char* const kEditedFileQuestionTitle = "File cannot be read";

// A missing file or an empty path counts as not unreadable, because there is nothing to lose by
// saving over it. `problem` is written only when the result is true.
bool EditedFile_IsUnreadable(const char* path, String* problem, edited_file_reader_t reads)
{
    if (path == nullptr || path[0] == 0 || !CV_File_FileExists(path))
    {
        return false;
    }
    HeardProblem heard;
    // The tool says what is wrong in its own words: the reader raises no popup of its own.
    CVI_Data_SetThreadReportHook(&HearProblem, &heard, true);
    const bool readable = (reads != nullptr ? reads : &ReadsAsXML)(path);
    // The hook points at the local `heard`, so it has to be removed before this function returns.
    CVI_Data_SetThreadReportHook(nullptr, nullptr);
    if (readable)
    {
        return false;
    }
    if (problem != nullptr)
    {
        *problem = heard.text.IsEmpty() ? String("it cannot be read") : heard.text;
    }
    return true;
}

String EditedFile_ReplaceQuestion(const char* what, const char* path, const String& problem)
{
    return String::Format("%s '%s' cannot be read:\n%s\n\nKeep File leaves it as it is (mend it, then Reload). "
                          "Replace It keeps it as '<file>.damaged-<date>' and saves what the editor shows.",
                          what != nullptr ? what : "File", path != nullptr ? path : "", problem.CStr());
}

bool EditedFile_SetAside(const char* path, const String& problem, String* keptAs)
{
    String cause = String::Format("could not be read (%s)", problem.CStr());
    return CV_File_SetUserFileAside(path, "File", cause.CStr(), " and the editor's values are saved in its place",
                                    keptAs);
}

String EditedFile_AppliedModFolder()
{
    String folder;
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    const size_t rootLength = strlen(kModsRoot);
    for (int i = 0; paths != nullptr && i < paths->count && folder.IsEmpty(); ++i)
    {
        const char* path = paths->items[i];
        if (path != nullptr && strncmp(path, kModsRoot, rootLength) == 0 && path[rootLength] != 0)
        {
            folder.Assign(path);
        }
    }
    if (paths != nullptr)
    {
        CV_Core_FreeStringList(paths);
    }
    while (folder.Length() > 0 && folder[folder.Length() - 1] == '/')
    {
        folder = folder.Substring(0, folder.Length() - 1);
    }
    return folder;
}

void EditedFile_CreateFoldersFor(const char* path)
{
    const char* root = path != nullptr ? strstr(path, "://") : nullptr;
    const char* start = root != nullptr ? root + 3 : path;
    for (const char* slash = start != nullptr ? strchr(start, '/') : nullptr; slash != nullptr;
         slash = strchr(slash + 1, '/'))
    {
        CV_File_CreateDirectory(String(path, (int)(slash - path)).CStr());
    }
}
