/*
 * Opens and saves stages for the editor, picks their script and music, and turns the paths that
 * dialogs return into the names a stage stores. Opening goes either through the game's picker,
 * which only gets started here, or through a desktop dialog, whose answer is applied at once.
 * Saving works out a target path, redirects shipped stages into the applied mod, checks that an
 * existing file can be read, and then writes. Save results are reported on the on-screen console.
 */
#include "stage_editor/StageEditorFiles.h"

#include <cstdio>
#include <cstring>

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/DataManager.h"
#include "framework/EditedFiles.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "world/Stage.h"

namespace
{
// Returns a pointer into text, not a copy, so the result lives only as long as the argument does.
// Text without the prefix comes back unchanged.
const char* SkipPrefix(const char* text, const char* prefix)
{
    size_t length = strlen(prefix);
    return strncmp(text, prefix, length) == 0 ? text + length : text;
}

void SwitchMusicTo(const char* track)
{
    AudioManager* audio = AudioManager::Get();
    if (audio != nullptr)
    {
        audio->SwitchMusic(CV_Audio_GetSound(track), 0.0f, 1.0f);
    }
}

// SHIFT asks the desktop's dialog; without one (no zenity or kdialog, no window) the game's picker serves.
bool UsesOwnPicker(bool shift)
{
    return !shift || CV_Core_CallExtension("DialogsAvailable", nullptr) == nullptr;
}
} // namespace

namespace StageEditorFiles
{
String StripDataPrefix(const char* path)
{
    return String(SkipPrefix(path != nullptr ? path : "", "res://data/"));
}

String MusicTrackFromPath(const char* path)
{
    const char* text = SkipPrefix(path != nullptr ? path : "", "res://data/");
    text = SkipPrefix(text, "res://data-src/");
    const char* dot = strrchr(text, '.');
    const char* slash = strrchr(text, '/');
    // The dot must lie after the last slash to count as an extension: "music/theme.ogg" gives
    // "music/theme", but "music/v1.2/theme" stays whole.
    if (dot != nullptr && (slash == nullptr || dot > slash))
    {
        return String(text, (int)(dot - text));
    }
    return String(text);
}

String SaveAsFileName(const char* answer)
{
    String name(answer != nullptr ? answer : "");
    if (strstr(name.CStr(), ".xml") == nullptr)
    {
        name.Append(".xml");
    }
    return name;
}

String CameraPreviewFileName(const char* path)
{
    String name(path != nullptr ? path : "");
    int n = name.Length();
    // The length test keeps the pointer arithmetic inside the string. The comparison is
    // case-sensitive, so "shot.png" is kept while "shot" becomes "shot.jpg".
    bool image =
        n >= 4 && (strcmp(name.CStr() + n - 4, ".png") == 0 || strcmp(name.CStr() + n - 4, ".jpg") == 0);
    if (!image)
    {
        CV_Core_DeveloperPrint("Assuming jpg file extension.");
        name.Append(".jpg");
    }
    return name;
}

// Takes the part between the first and second underscore, or up to the end when there is no
// second: "Brush_grass_3" and "Brush_grass" both give "grass". A null name, one without an
// underscore, or a part of 512 characters or more gives an empty string.
String GroundBrushNameFromButton(const char* componentName)
{
    const char* start = componentName != nullptr ? strchr(componentName, '_') : nullptr;
    if (start == nullptr)
    {
        return String();
    }
    ++start;
    const char* end = strchr(start, '_');
    size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
    return length < 512 ? String(start, (int)length) : String();
}

// With the game's picker, true means only that the picker was opened; the stage is not touched
// yet. With the desktop dialog, true means a file was chosen and passed to the stage, and false
// covers a cancelled dialog or a null stage.
bool OpenLoadStageDialog(Stage* stage, bool shift)
{
    if (UsesOwnPicker(shift))
    {
        GetEmberlineCore().OpenFilePicker("FilePickerLoadStage", StageFolders(), "*.xml;*.nut", true, false);
        return true;
    }
    const char* answer = CV_Core_CallExtension("OpenFileDialog", "Stage definitions (*.xml, *.nut)");
    if (answer == nullptr || answer[0] == 0 || stage == nullptr)
    {
        return false;
    }
    stage->Load(StripDataPrefix(answer).CStr());
    return true;
}

bool OpenStageScriptDialog(Stage* stage, bool shift)
{
    if (UsesOwnPicker(shift))
    {
        GetEmberlineCore().OpenFilePicker("FilePickerStageScript", "scripts/stage-scripts", "*.nut", true,
                                          false);
        return true;
    }
    const char* answer = CV_Core_CallExtension("OpenFileDialog", "Squirrel scripts (*.nut)");
    if (answer == nullptr || answer[0] == 0 || stage == nullptr)
    {
        return false;
    }
    stage->SetStageScript(StripDataPrefix(answer).CStr());
    return true;
}

bool OpenMusicTrackDialog(Stage* stage, bool shift)
{
    if (UsesOwnPicker(shift))
    {
        GetEmberlineCore().OpenFilePicker("FilePickerMusicTrack", "music", "*.*", true, false);
        return true;
    }
    const char* answer = CV_Core_CallExtension("OpenFileDialog", "WAV files");
    if (answer == nullptr || answer[0] == 0 || stage == nullptr)
    {
        return false;
    }
    // The track is stored without folder prefix or extension, and that same stored name is then
    // used to look up the sound, so the editor plays what the stage refers to.
    stage->musicTrack = MusicTrackFromPath(answer);
    SwitchMusicTo(stage->musicTrack.CStr());
    return true;
}

const char* const kSaveStageAsKey = "SaveStageAsFile";

namespace
{
// Where a stage saved in the documents folder goes when no mod is applied; Open lists it.
const char* const kDocumentsStages = "docs://stages";

String AppliedModFolder()
{
    return EditedFile_AppliedModFolder();
}

void CreateFoldersFor(const char* path)
{
    EditedFile_CreateFoldersFor(path);
}

// A stage's name below the data folder ("stages/a.xml") from a file name of any form.
String RelativeStageName(const char* fileName)
{
    const char* name = fileName != nullptr ? fileName : "";
    if (strncmp(name, "res://", 6) == 0)
    {
        name += 6;
    }
    if (strncmp(name, "data/", 5) == 0)
    {
        name += 5;
    }
    return String(strstr(name, "://") != nullptr ? "" : name);
}
} // namespace

const char* StageFolders()
{
    return "stages;docs://stages";
}

// False does not always mean failure: when one of the game's pickers is opened, nothing has been
// written yet. Only the desktop dialog path saves before returning.
bool SaveStageAs(Stage* stage)
{
    if (stage != nullptr && CV_Core_CallExtension("DialogsAvailable", nullptr) == nullptr)
    {
        const char* suggested = stage->fileName.IsEmpty() ? "stages/new-stage.xml" : stage->fileName.CStr();
        String mod = AppliedModFolder();
        if (CVI_IsContentWritable())
        {
            GetEmberlineCore().OpenSaveAsPicker(kSaveStageAsKey, "*.xml", suggested);
            return false;
        }
        // Into the applied mod's stages, else the documents folder's: both are listed by Open.
        String folder = mod.IsEmpty() ? String(kDocumentsStages) : String::Format("%s/stages", mod.CStr());
        // Other calls pass the path of a file, so the trailing slash marks the last part of this
        // one as a folder too.
        CreateFoldersFor(String::Format("%s/", folder.CStr()).CStr());
        // The picker gets its folder separately, so only the last part is suggested:
        // "stages/new-stage.xml" becomes "new-stage.xml".
        const char* slash = strrchr(suggested, '/');
        ScreenManager& manager = GetScreenManager();
        manager.SendScreenMessage(Screen::FindScreen("FilePicker"), "SaveFileName",
                                  slash != nullptr ? slash + 1 : suggested);
        GetEmberlineCore().OpenFilePicker(kSaveStageAsKey, folder.CStr(), "*.xml", false, false);
        return false;
    }
    const char* answer = CV_Core_CallExtension("SaveFileDialog", "Stage definitions xml");
    CV_Core_DeveloperPrint("Selected '%s'\n", answer != nullptr ? answer : "(null)");
    return SaveStageTo(stage, answer);
}

bool SaveStageTo(Stage* stage, const char* answer)
{
    if (answer == nullptr || answer[0] == 0 || stage == nullptr)
    {
        GetEmberlineCore().GetConsole().AddLine(1, "Stage NOT saved: no file name was chosen.");
        return false;
    }
    String path = SaveAsFileName(answer);
    CreateFoldersFor(path.CStr());
    // The stage writer has said on screen why it could not write; a second box would only lie over it.
    if (!stage->SaveToFile(path.CStr()))
    {
        GetEmberlineCore().GetConsole().Printf(1, "Stage NOT saved: '%s' cannot be written.", path.CStr());
        return false;
    }
    // The stage takes the new name only after the write succeeded, so a failed attempt does not
    // assign it here.
    stage->fileName = path;
    GetEmberlineCore().GetConsole().Printf(0, "Stage saved to '%s'.", path.CStr());
    return true;
}

namespace
{
// A stage file reads when its XML parses; a script stage is the script's own business.
bool StageFileReads(const char* path)
{
    size_t length = strlen(path);
    DMDatabase database;
    // Only paths ending in ".xml" reach the Load; shorter or differently named ones count as
    // readable without being opened.
    return length < 4 || strcmp(path + length - 4, ".xml") != 0 || database.Load(path);
}
} // namespace

const char* const kReplaceUnreadableStageKey = "ReplaceUnreadableStage";

// Returns true only when the file was written during this call. A stage without a name is passed
// to SaveStageAs, and an unreadable target ends the call with a question unless replaceUnreadable
// is set.
bool SaveStage(Stage* stage, bool editingRunningStage, bool replaceUnreadable)
{
    if (stage == nullptr)
    {
        return false;
    }
    if (editingRunningStage)
    {
        GetScreenManager().ShowPopup("Saving disabled",
                                     "You're editing paused stage. Saving is disabled in this mode.", nullptr,
                                     nullptr, nullptr);
        return false;
    }
    if (stage->fileName.IsEmpty())
    {
        return SaveStageAs(stage);
    }
    String target;
    // A name with a scheme is already a full path; a bare one such as "stages/a.xml" has to be
    // found in the search paths first.
    if (strstr(stage->fileName.CStr(), "://") != nullptr)
    {
        target = stage->fileName;
    }
    else
    {
        target = FindFileInSearchPaths(stage->fileName.CStr());
    }
    // A shipped stage goes into the applied mod under the same name, as the other tools save content.
    String relative = RelativeStageName(target.CStr());
    String mod = AppliedModFolder();
    if (!CVI_IsContentWritable() && strncmp(target.CStr(), "res://", 6) == 0 && !mod.IsEmpty() &&
        !relative.IsEmpty())
    {
        target = String::Format("%s/%s", mod.CStr(), relative.CStr());
        CreateFoldersFor(target.CStr());
    }
    // A file there that cannot be read is written over only when the author says so, and kept aside first.
    String problem;
    // This runs after the redirect, so the file tested is the one about to be overwritten, not the
    // shipped one.
    if (EditedFile_IsUnreadable(target.CStr(), &problem, &StageFileReads))
    {
        if (!replaceUnreadable)
        {
            GetEmberlineCore().GetConsole().Printf(1, "Stage NOT saved: '%s' cannot be read.", target.CStr());
            GetScreenManager().ShowPopup(kEditedFileQuestionTitle,
                                         EditedFile_ReplaceQuestion("Stage file", target.CStr(), problem).CStr(),
                                         kEditedFileButtons, Screen::FindScreen("StageEditor"),
                                         kReplaceUnreadableStageKey);
            return false;
        }
        // If the unreadable file cannot be kept aside the save stops, since writing would destroy
        // its only copy here.
        if (!EditedFile_SetAside(target.CStr(), problem))
        {
            GetEmberlineCore().GetConsole().Printf(1, "Stage NOT saved: '%s' cannot be read or kept aside.",
                                                   target.CStr());
            return false;
        }
    }
    // An empty target short-circuits to a failed save, so SaveToFile is not called without a path;
    // the report below then names stage->fileName instead.
    bool saved = !target.IsEmpty() && stage->SaveToFile(target.CStr());
    char line[600];
    snprintf(line, sizeof(line), "Saving stage '%s'...", stage->name.CStr());
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    console.AddLine(line);
    if (!saved)
    {
        // The content folder is read-only: without this the author would take the notice for a save.
        const char* where = target.IsEmpty() ? stage->fileName.CStr() : target.CStr();
        // A write that was tried has said why on screen already.
        if (target.IsEmpty())
        {
            CV_Core_Report(1, "Stage '%s' could not be saved to '%s'.", stage->name.CStr(), where);
        }
        console.Printf(1, "Stage NOT saved: '%s' cannot be written.", where);
    }
    else
    {
        console.Printf(0, "Stage saved to '%s'.", target.CStr());
    }
    return saved;
}
} // namespace StageEditorFiles
