/*
 * Gives the content editors their common steps for saving files, asking the user, and moving
 * values between text boxes and fields. Pickers, popups, notices and extension calls go through
 * one replaceable table of functions, reached with ContentEditors_Requests. For a save, an editor
 * can get a path from ContentEditor_SaveTarget, check it with ContentEditor_MayWriteOver, write
 * the file, and tell the user the outcome with ContentEditor_ReportSave. Questions do not block:
 * the answer reaches the asking screen later, under a fixed message key.
 */
#include "editors/content/ContentEditorsCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/KeyValue.h"
#include "cv/ProgramConfig.h"
#include "editors/content/ActorTypeEditors.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompEditbox.h"
#include "ui/UISet.h"

const Color kEditedTint{0.2f, 1.0f, 0.3f, 1.0f};

namespace
{
Screen* ScreenByName(const char* name)
{
    return name != nullptr ? Screen::GetScreen(name) : nullptr;
}

// The core and the screen manager are fetched inside the functions, at the time of a request, and
// not while the table is filled. That matters because g_requests is set up during static
// initialization, before main runs.
ContentEditorRequests DefaultRequests()
{
    ContentEditorRequests r{};
    r.openFilePicker = [](const char* key, const char* folder, const char* wildcard, bool recurse, bool none)
    { GetEmberlineCore().OpenFilePicker(key, folder, wildcard, recurse, none); };
    r.openSaveAsPicker = [](const char* key, const char* wildcard, const char* suggested)
    { GetEmberlineCore().OpenSaveAsPicker(key, wildcard, suggested); };
    r.openValueSelector = [](const char* title, Screen* reply, const char* key, const Array<String>& values,
                             const char* current, bool none)
    { GetEmberlineCore().OpenValueSelector(title, reply, key, values, current, none); };
    r.openColorPicker = [](const char* title, const char* key, const Color& color)
    { GetEmberlineCore().OpenColorPicker(title, key, color); };
    r.showPopup = [](const char* title, const char* text, const char* buttons, Screen* reply, const char* key)
    { GetEmberlineCore().ShowPopup(title, text, buttons, reply, key); };
    r.callExtension = [](const char* name, const char* parameter)
    { return CV_Core_CallExtension(name, parameter); };
    r.pushScreen = [](const char* name, int depth) { GetScreenManager().PushScreenByName(name, depth); };
    r.popScreen = [](Screen* screen) { GetScreenManager().PopScreen(screen, true); };
    r.isScreenInStack = [](const char* name) { return GetScreenManager().IsScreenInStackByName(name); };
    r.sendMessage = [](const char* name, const char* key, const char* value)
    {
        // A message to a screen that cannot be found is dropped without a notice.
        Screen* screen = ScreenByName(name);
        if (screen != nullptr)
        {
            GetScreenManager().SendScreenMessage(screen, key, value);
        }
    };
    r.sendObjectMessage = [](const char* name, const char* key, void* object)
    {
        Screen* screen = ScreenByName(name);
        if (screen != nullptr)
        {
            GetScreenManager().SendScreenObjectMessage(screen, key, object);
        }
    };
    r.notice = [](const char* text) { GetEmberlineCore().GetConsole().AddLine(0, text, 2.0f); };
    return r;
}

ContentEditorRequests g_requests = DefaultRequests();
} // namespace

// Hands out the table itself and not a copy, so an entry replaced through this reference applies
// to all later requests until ContentEditors_ResetRequests restores the defaults.
ContentEditorRequests& ContentEditors_Requests()
{
    return g_requests;
}

void ContentEditors_ResetRequests()
{
    g_requests = DefaultRequests();
}

String ContentEditor_SaveTarget(const char* relativePath)
{
    if (relativePath == nullptr || relativePath[0] == 0)
    {
        return String();
    }
    String found = FindFileInSearchPaths(relativePath);
    if (!found.IsEmpty() && strncmp(found.CStr(), "res://", 6) != 0)
    {
        return found;
    }
    return Editor_ContentSavePath(relativePath);
}

// The screen passed to ContentEditor_ReportSave as offerSaveAs gets the popup's answer under this
// key.
const char* const kContentEditorNotSavedKey = "NotSavedAnswer";

// Success gives a short notice; failure gives a notice and a popup. An empty path means that there
// was no place to write to, so the read-only text is shown in place of a path. With offerSaveAs
// set, the popup offers Save As and that screen has to act on the answer.
void ContentEditor_ReportSave(const char* what, const char* path, bool saved, Screen* offerSaveAs)
{
    ContentEditorRequests& requests = ContentEditors_Requests();
    const char* name = what != nullptr ? what : "";
    if (saved)
    {
        requests.notice(String::Format("%s saved to '%s'.", name, path != nullptr ? path : "").CStr());
        return;
    }
    requests.notice(String::Format("%s NOT saved.", name).CStr());
    String text = path != nullptr && path[0] != 0
                      ? String::Format("%s could not be written to '%s'.", name, path)
                      : String::Format("%s could not be saved.\n\n%s", name, kEditorContentReadOnlyText);
    if (offerSaveAs != nullptr)
    {
        text.Append("\n\nSave As writes a copy into the documents folder.");
        requests.showPopup("Not saved", text.CStr(), "Save As,Cancel", offerSaveAs,
                           kContentEditorNotSavedKey);
        return;
    }
    requests.showPopup("Not saved", text.CStr(), "OK", nullptr, nullptr);
}

const char* const kContentEditorReplaceKey = "ReplaceUnreadableAnswer";

// Returns true if the caller may write the file now. An unreadable file takes two calls: the
// first, with replace false, asks the user and returns false; once the answer arrives under
// kContentEditorReplaceKey, the caller calls again with replace true. A file that is not
// unreadable passes at once.
bool ContentEditor_MayWriteOver(const char* what, const char* path, bool replace, Screen* asking,
                                edited_file_reader_t reads)
{
    String problem;
    if (!EditedFile_IsUnreadable(path, &problem, reads))
    {
        return true;
    }
    ContentEditorRequests& requests = ContentEditors_Requests();
    const char* name = what != nullptr ? what : "";
    if (replace)
    {
        // The old file has to be set aside before the write is allowed. If that fails, the save is
        // refused, as writing would destroy the one copy of what the user had.
        if (EditedFile_SetAside(path, problem))
        {
            return true;
        }
        requests.notice(String::Format("%s NOT saved.", name).CStr());
        requests.showPopup("Not saved",
                           String::Format("%s: '%s' cannot be read and could not be kept aside, so it is not "
                                          "written over.",
                                          name, path)
                               .CStr(),
                           "OK", nullptr, nullptr);
        return false;
    }
    requests.notice(String::Format("%s NOT saved: '%s' cannot be read.", name, path).CStr());
    // With no screen to receive an answer a question would lead nowhere, so the popup just informs
    // and the file stays as it is.
    if (asking == nullptr)
    {
        requests.showPopup(kEditedFileQuestionTitle,
                           String::Format("%s '%s' cannot be read:\n\n%s\n\nIt is not written over: mend it in "
                                          "a text editor first.",
                                          name, path, problem.CStr())
                               .CStr(),
                           "OK", nullptr, nullptr);
        return false;
    }
    requests.showPopup(kEditedFileQuestionTitle, EditedFile_ReplaceQuestion(name, path, problem).CStr(),
                       kEditedFileButtons, asking, kContentEditorReplaceKey);
    return false;
}

// Meant for loading: it tells the user that the editor's contents do not match the file, and
// returns true if it did so. It stops nothing; the question at save time comes from
// ContentEditor_MayWriteOver.
bool ContentEditor_WarnIfUnreadable(const char* what, const char* path, edited_file_reader_t reads)
{
    String problem;
    if (!EditedFile_IsUnreadable(path, &problem, reads))
    {
        return false;
    }
    String text = String::Format("%s '%s' cannot be read:\n%s\n\nWhat the editor shows is not what the file "
                                 "holds. Save asks before it writes over the file.",
                                 what != nullptr ? what : "File", path, problem.CStr());
    ContentEditors_Requests().showPopup(kEditedFileQuestionTitle, text.CStr(), "OK", nullptr, nullptr);
    return true;
}

// The answer comes in one of two ways. With system dialogs available, the result of the dialog is
// returned directly; otherwise the built-in picker opens, null is returned, and the path arrives
// later under replyKey. Null therefore means that there is no path yet, not that the save failed.
const char* ContentEditor_AskSavePath(const char* dialogFilter, const char* replyKey, const char* wildcard,
                                      const char* suggestedName)
{
    ContentEditorRequests& requests = ContentEditors_Requests();
    if (requests.callExtension("DialogsAvailable", nullptr) != nullptr)
    {
        return requests.callExtension("SaveFileDialog", dialogFilter);
    }
    requests.openSaveAsPicker(replyKey, wildcard, suggestedName);
    return nullptr;
}

void ContentEditor_OpenInFileManager(const char* enginePath)
{
    ContentEditorRequests& requests = ContentEditors_Requests();
    const char* native = requests.callExtension("GetNativeOSPath", enginePath);
    if (native != nullptr && requests.callExtension("OpenURL", native) != nullptr)
    {
        requests.notice(String::Format("Opened '%s'.", native).CStr());
        return;
    }
    // Two failures are told apart: a native path that nothing would open, and an engine path that
    // has no native counterpart.
    String text =
        native != nullptr
            ? String::Format("'%s' could not be opened: no file manager answered (xdg-open).", native)
            : String::Format("'%s' has no folder on this machine.", enginePath != nullptr ? enginePath : "");
    requests.notice(text.CStr());
    requests.showPopup("Not opened", text.CStr(), "OK", nullptr, nullptr);
}

void ContentEditor_MarkEdited(UIComp* comp)
{
    Editor_MarkEditbox(comp, true);
}

void ContentEditor_ClearEditedTints(Screen* screen)
{
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return;
    }
    for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if (comp != nullptr && comp->type == UICOMP_EDITBOX)
        {
            Editor_MarkEditbox(comp, false);
        }
    }
}

// Returns false when there is no text to use, so the caller can leave its field alone. The text
// pointer may be null to ask just that.
bool ContentEditor_GetText(Screen* screen, const char* name, String* text)
{
    UIComp* comp = screen != nullptr ? screen->GetComp(name) : nullptr;
    if (comp == nullptr)
    {
        return false;
    }
    if (comp->type == UICOMP_EDITBOX)
    {
        // A box cleared whole holds no text (its field keeps its value); one emptied by hand holds "".
        const String& boxText = static_cast<UICompEditbox*>(comp)->text;
        if (boxText.Data() == nullptr)
        {
            return false;
        }
        if (text != nullptr)
        {
            text->Assign(boxText.CStr(), boxText.Length());
        }
        return true;
    }
    String value = ScreenManager::GetCompText(comp);
    if (text != nullptr)
    {
        text->Assign(value.CStr());
    }
    return true;
}

// Leaves the value alone if the box is missing or was cleared whole. A box emptied by hand does
// hold text, "", which reads as 0.
void ContentEditor_ReadFloat(Screen* screen, const char* name, float* value)
{
    String text;
    if (ContentEditor_GetText(screen, name, &text))
    {
        *value = (float)atof(text.CStr());
    }
}

// Unlike ContentEditor_ReadFloat this always writes the value: a missing or wholly cleared box
// gives noTextValue.
void ContentEditor_ReadFloatOr(Screen* screen, const char* name, float* value, float noTextValue)
{
    String text;
    *value = ContentEditor_GetText(screen, name, &text) ? (float)atof(text.CStr()) : noTextValue;
}

void ContentEditor_SetText(Screen* screen, const char* name, const char* format, ...)
{
    UIComp* comp = screen != nullptr ? screen->GetComp(name) : nullptr;
    if (comp == nullptr)
    {
        return;
    }
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Text longer than 2047 characters is cut to fit the buffer. The result is then passed as an
    // argument to "%s", so percent signs in it are not expanded a second time.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    ScreenManager::SetCompText(comp, "%s", buffer);
}

// Reads up to four numbers separated by commas. A part that is missing, empty or longer than 127
// characters keeps its default of 1, so "0.5,,0.25" gives 0.5, 1, 0.25, 1 and null gives opaque
// white. Parts after the fourth are ignored.
Color ParseColorComponents(const char* text)
{
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const char* p = text;
    for (int i = 0; i < 4 && p != nullptr; ++i)
    {
        const char* end = strchr(p, ',');
        size_t length = end != nullptr ? (size_t)(end - p) : strlen(p);
        if (length > 0 && length <= 127)
        {
            char part[128];
            memcpy(part, p, length);
            part[length] = 0;
            values[i] = (float)atof(part);
        }
        p = end != nullptr ? end + 1 : nullptr;
    }
    return Color{values[0], values[1], values[2], values[3]};
}

bool ContentEditor_EndsWith(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr)
    {
        return false;
    }
    size_t a = strlen(text), b = strlen(suffix);
    // The length test comes first, as a suffix longer than the text would put the pointer before
    // its start. For "a.xml" and ".xml" the comparison starts at 5 - 4 = 1.
    return a >= b && strcmp(text + a - b, suffix) == 0;
}

// Sets a boolean setting and returns its old value, so a caller can restore it by passing the
// result back in. If the setting is missing or not a boolean, the given value is returned and
// nothing changes.
bool ContentEditor_SwapBooleanSetting(int setting, bool value)
{
    KeyValue* kv = GetEmberlineCore().GetSetting(setting);
    if (kv == nullptr || kv->GetType() != KEY_VALUE_TYPE_BOOLEAN)
    {
        return value;
    }
    KeyValueBoolean* flag = static_cast<KeyValueBoolean*>(kv);
    bool old = flag->value;
    flag->value = value;
    return old;
}

void ActorTypeToolScreen::OnBackAction()
{
    // Escape goes the way of the screen's Back button, which asks about unsaved changes where there are any.
    if (uiSet != nullptr && GetComp("Back") != nullptr)
    {
        Editor_ClickComp(this, "Back");
        return;
    }
    // With no Back button to click, the screen is popped directly.
    ContentEditors_Requests().popScreen(this);
}

// Returns true if the click was on Back or the fader and the screen was popped. It does not ask
// about unsaved changes, so a screen that has them must ask before calling this.
bool ActorTypeToolScreen::LeaveOnBackClick(const String& name)
{
    if (!name.Equals("Back") && !name.Equals("fader"))
    {
        return false;
    }
    ContentEditors_Requests().popScreen(this);
    return true;
}

// Returns true if the message was meant for this method, even when its value is empty; in that
// case the current actor type is kept.
bool ActorTypeSubEditor::TakeActorType(const char* key, const char* value)
{
    if (key == nullptr || strcmp(key, "SetActorType") != 0)
    {
        return false;
    }
    if (value != nullptr && value[0] != 0)
    {
        actor_type = ActorTypeRegistry::Global().GetActorType(value, true);
    }
    return true;
}
