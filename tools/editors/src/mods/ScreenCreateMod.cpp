/*
 * Runs three screens that lead a local mod from creation to upload: one picks or creates it, one
 * shows and validates it, and one carries out the upload. Each screen holds its own ModInfo; the
 * first sends the second a folder to read, and the second copies its whole ModInfo into the third
 * before opening it. Paths that arrive as messages are checked to lie in a local mod folder before
 * they are read. The instances are made once and live for the whole run, so state left from an
 * earlier visit has to be reset on entry.
 */
#include "editors/EditorCommon.h"
#include "editors/mods/ScreenCreateMod.h"

#include <cstring>

#include "editors/content/ContentEditorsCommon.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "editors/mods/ModManager.h"
#include "framework/EmberlineCore.h"
#include "framework/OnScreenConsole.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompImage.h"

const char* const kModdingWebsite = "https://emberline.example/modding";

namespace
{
// Through the engine table, so that the platform's extensions answer.
const char* CallExtension(const char* name, const char* parameter)
{
    // Null covers both a missing engine table and an extension that gave no answer, so the caller
    // needs just one test.
    cv_api_t* api = Framework_GetEngineApi();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

ScreenCreateMod* s_create = nullptr;
ScreenPublishMod* s_publish = nullptr;
ScreenPublishingMod* s_publishing = nullptr;

// A path inside a local mod folder (a "mod-info.xml" or the folder itself with its "/").
bool IsInLocalModFolder(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    const char* slash = strrchr(path, '/');
    if (slash == nullptr)
    {
        return false;
    }
    String folder(path, (int)(slash - path));
    if (!ModManager::IsValidLocalModFolder(folder.CStr()))
    {
        CV_Core_Log(CV_LOG_WARNING, "'%s' is not inside a mod folder of '%s'.", path, kModsFolder);
        return false;
    }
    return true;
}

const char* const kNoUploadService = "Publishing is not available: this build has no mod upload service.";

// What stands in the way of publishing, said before Publish is pressed: the missing service, and what the
// mod still lacks (its preview image, say); empty for a mod that can be published.
String PublishNote(const ModInfo& mod)
{
    String note = ModsUGC_IsAvailable() ? String() : String(kNoUploadService);
    // With no mod chosen yet there is nothing to validate, and the note is limited to the service.
    // Validate looks at files on disk, so a preview image added while the screen is open
    // disappears from the list the next time the fields are shown.
    String missing = mod.source_folder.IsEmpty() ? String() : mod.Validate();
    if (!missing.IsEmpty())
    {
        note.AppendFormat("%sTo publish, the mod needs:\n%s", note.IsEmpty() ? "" : "\n", missing.CStr());
    }
    return note;
}

// Shared by the create and publish screens, whose components carry the same names. The length test
// for Publish matches Validate, which refuses a source_folder shorter than 5 characters.
void ShowCommonFields(Screen* screen, const ModInfo& mod)
{
    // The texts come from the mod's file, so they are passed as arguments to "%s"; used as the
    // format itself, a '%' in a title would be taken for a placeholder.
    ScreenManager::SetCompText(screen->GetComp("ModFolder"), "%s", mod.source_folder.CStr());
    ScreenManager::SetCompText(screen->GetComp("ModTitle"), "%s", mod.title.CStr());
    ScreenManager::SetCompText(screen->GetComp("ModAuthor"), "%s", mod.author.CStr());
    ScreenManager::SetCompText(screen->GetComp("ModDesc"), "%s", mod.description.CStr());
    // Without an upload service nothing can be published: the button says so by staying off, and the
    // publish screen's note tells why.
    ScreenManager::SetCompActive(screen->GetComp("Publish"), mod.source_folder.Length() > 4 && ModsUGC_IsAvailable());
    ScreenManager::SetCompText(screen->GetComp("PublishNote"), "%s", PublishNote(mod).CStr());
}

// The folder name a mod's title gives: lower-case letters and digits, every other run of characters one '-'
// ("Ember Crabs!" gives "ember-crabs"); "my-mod" when nothing is left.
String FolderNameForTitle(const char* title)
{
    String name;
    bool dash = false;
    // The limit is tested before a character is added, and a step can add a dash too. From 47
    // characters, a pending dash and a letter bring the name to 49, which is the longest possible.
    for (const char* c = title != nullptr ? title : ""; *c != 0 && name.Length() < 48; ++c)
    {
        char ch = *c;
        if (ch >= 'A' && ch <= 'Z')
        {
            ch = (char)(ch - 'A' + 'a');
        }
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
        {
            // A dash is only noted when another character is met and written once a letter or
            // digit follows. That merges runs and leaves none at either end: "  Big -- Crab!"
            // gives "big-crab". Bytes outside ASCII count as other characters as well.
            if (dash && name.Length() > 0)
            {
                name.Append("-");
            }
            char text[2] = {ch, 0};
            name.Append(text);
            dash = false;
        }
        else
        {
            dash = true;
        }
    }
    return name.IsEmpty() ? String("my-mod") : name;
}

// A title as an XML attribute value.
String XmlAttribute(const char* text)
{
    String escaped;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
    {
        // Covers what would end or break a double-quoted attribute; a single quote may stay as it
        // is. "Crab & Co" becomes "Crab &amp; Co". The input is taken as plain text, so a text
        // that is already escaped would be escaped twice.
        switch (*c)
        {
        case '"':
            escaped.Append("&quot;");
            break;
        case '<':
            escaped.Append("&lt;");
            break;
        case '>':
            escaped.Append("&gt;");
            break;
        case '&':
            escaped.Append("&amp;");
            break;
        default:
        {
            char one[2] = {*c, 0};
            escaped.Append(one);
        }
        }
    }
    return escaped;
}

// Starts a mod titled `title` in the first free folder its title names ("ember-crabs", "ember-crabs-2" ...)
// with a mod-info.xml the game accepts; the new folder's mod-info.xml path, or empty when nothing could be
// written.
String CreateFirstMod(const char* title)
{
    CV_File_CreateDirectory(kModsFolder);
    const String base = FolderNameForTitle(title);
    String folder;
    // Tries the plain name and then the suffixes -2 to -99. When all 99 are taken, folder stays
    // empty and the function gives up.
    for (int n = 1; n < 100 && folder.IsEmpty(); ++n)
    {
        String candidate = n == 1 ? String::Format("%s/%s", kModsFolder, base.CStr())
                                  : String::Format("%s/%s-%d", kModsFolder, base.CStr(), n);
        cv_file_info_t info{};
        // Any existing entry makes the name taken, so a new mod does not write into a folder that
        // is already there.
        if (!CV_File_GetFileInfo(candidate.CStr(), &info))
        {
            folder = candidate;
        }
    }
    if (folder.IsEmpty() || !CV_File_CreateDirectory(folder.CStr()))
    {
        return String();
    }
    cv_program_t* program = Framework_GetProgram();
    // The values are chosen to meet Validate's rules for the version, the API version and the
    // program id. The author is left empty and no preview image is made, so Validate still reports
    // those two until the user adds them.
    String text = String::Format(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"INFO\">\n"
        "\t\t<node id=\"title\" value=\"%s\"/>\n\t\t<node id=\"author\" value=\"\"/>\n"
        "\t\t<node id=\"description\" value=\"Files here replace the game's files of the same path under "
        "data/.\"/>\n\t\t<node id=\"mod_version\" value=\"1.0.0\"/>\n"
        "\t\t<node id=\"required_program_id\" value=\"%s\"/>\n"
        "\t\t<node id=\"required_mod_api_version\" value=\"1\"/>\n\t\t<node id=\"tags\" value=\"\"/>\n"
        "\t</array>\n</root>\n",
        XmlAttribute(title != nullptr && title[0] != 0 ? title : "My Mod").CStr(),
        program != nullptr && program->id != nullptr ? program->id : "");
    String path = String::Format("%s/%s", folder.CStr(), kModInfoFileName);
    cv_file_t* file = CV_File_OpenFile(path.CStr(), "w");
    if (file == nullptr)
    {
        return String();
    }
    // A short write counts as a failure, so the caller does not go on with a cut-off XML file. The
    // file is closed before its existence is checked.
    bool written = CV_File_WriteFile(text.CStr(), (uint64_t)text.Length(), file) == (uint64_t)text.Length();
    CV_File_CloseFile(file);
    return written && CV_File_FileExists(path.CStr()) ? path : String();
}

void OpenNativePath(const char* path)
{
    ContentEditor_OpenInFileManager(path);
}
} // namespace

ScreenCreateMod* GetScreenCreateMod()
{
    return s_create;
}

ScreenPublishMod* GetScreenPublishMod()
{
    return s_publish;
}

ScreenPublishingMod* GetScreenPublishingMod()
{
    return s_publishing;
}

// ---------------------------------------------------------------------------------------------------------

ScreenCreateMod::ScreenCreateMod()
{
    SetName("CreateMod");
}

bool ScreenCreateMod::Preload()
{
    Editor_PreloadScreen(this);
    return true;
}

void ScreenCreateMod::ShowFields()
{
    ShowCommonFields(this, mod);
}

void ScreenCreateMod::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenPublishMod::Draw()
{
    Editor_DrawCoveringScreen(this);
}

void ScreenCreateMod::OnEnter()
{
    ShowFields();
}

// Shows the fields again on every update, so changes made by the title prompt, a message or
// Refresh appear without a call of their own. This also repeats Validate's file checks each time.
void ScreenCreateMod::Update(float)
{
    Editor_UpdateHidesScreensBelow(this);
    ShowFields();
}

// Dispatches on the component's name and returns true for a name it knows, even when the action
// had nothing to do, such as Publish with no mod chosen. Unknown names return false.
bool ScreenCreateMod::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "SelectFolder") == 0)
    {
        GetEmberlineCore().OpenFilePicker("SelectedFolder", kModsFolder, kModInfoFileName, true, false);
    }
    else if (strcmp(name, "NewMod") == 0)
    {
        // The title is asked first; the folder is named after it.
        Screens_AskText("EditValue: New mod's title", "My Mod",
                        [this](const char* title) { CreateNewMod(title); });
    }
    else if (strcmp(name, "Publish") == 0)
    {
        // The publish screen for the mod shown here, as the Mods screen's Publish opens it.
        if (mod.source_folder.Length() > 4)
        {
            ScreenManager& manager = GetScreenManager();
            // Sent before the push, because the publish screen's OnEnter looks up an existing item
            // by the title of the mod that this message makes it read. The value is source_folder
            // with its closing slash, which IsInLocalModFolder needs.
            manager.SendScreenMessage(Screen::GetScreen("PublishMod"), "ModFolder", mod.source_folder.CStr());
            manager.PushScreenByName("PublishMod", 0);
        }
    }
    else if (strcmp(name, "Refresh") == 0)
    {
        // The mod is read again only if its folder still passes the check; with no mod chosen the
        // path is empty and nothing happens. The next update shows the new values.
        if (IsInLocalModFolder(mod.source_folder.CStr()))
        {
            mod.ReadFromFolder(mod.source_folder.CStr());
        }
    }
    else if (strcmp(name, "OpenMyDocuments") == 0)
    {
        // The folder may not exist before the first mod is made, so it is created before the file
        // manager is asked to show it.
        CV_File_CreateDirectory(kModsFolder);
        OpenNativePath(kModsFolder);
    }
    else if (strcmp(name, "OpenWebsite") == 0)
    {
        // Said on screen either way: a browser may not be there to answer.
        bool opened = CallExtension("OpenURL", kModdingWebsite) != nullptr;
        String text = opened ? String::Format("Opened '%s' in the web browser.", kModdingWebsite)
                             : String::Format("'%s' could not be opened: no web browser answered (xdg-open).",
                                              kModdingWebsite);
        GetEmberlineCore().GetConsole().AddLine(opened ? 0 : 1, text.CStr());
        if (!opened)
        {
            GetEmberlineCore().ShowPopup("Modding Website", text.CStr(), "OK", nullptr, nullptr);
        }
    }
    else if (strcmp(name, "Back") == 0)
    {
        GetScreenManager().PopScreen(this, true);
    }
    else
    {
        return false;
    }
    return true;
}

void ScreenCreateMod::CreateNewMod(const char* title)
{
    // An empty path is the sole sign of failure, and the mod shown so far is then kept.
    String path = CreateFirstMod(title);
    if (path.IsEmpty())
    {
        GetEmberlineCore().ShowPopup("New Mod", "Could not create a mod folder in the documents folder.", "OK",
                                     nullptr, nullptr);
        return;
    }
    // Read back from disk, so the screen shows what the file really holds. This also sets
    // source_folder, which the popup below names.
    mod.Read(path.CStr());
    GetModManager().Load();
    GetEmberlineCore().ShowPopup(
        "New Mod",
        String::Format("Created '%s'.\n\nActivate it in Mods and press Apply Mods: the tools then save content "
                       "files into it. Its mod-info.xml holds its title, author and description.",
                       mod.source_folder.CStr())
            .CStr(),
        "OK", nullptr, nullptr);
}

// Receives the file chosen in the picker that SelectFolder opened; the key has to match the one
// given there. A path outside the mods folder is logged and leaves the current mod in place.
void ScreenCreateMod::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "SelectedFolder") == 0)
    {
        if (IsInLocalModFolder(value))
        {
            mod.Read(value);
        }
        ShowFields();
    }
}

// ---------------------------------------------------------------------------------------------------------

ScreenPublishMod::ScreenPublishMod()
{
    SetName("PublishMod");
}

bool ScreenPublishMod::Preload()
{
    Editor_PreloadScreen(this);
    if (UICompDropDownList* list = GetComp<UICompDropDownList>("Visibility"))
    {
        // Cleared first, so that a repeated preload does not list the choices twice. The ids added
        // here are the ones that Publish compares with.
        list->RemoveAllLines();
        list->AddLine("PUBLIC", "Public");
        list->AddLine("FRIENDS_ONLY", "Friends Only");
        list->AddLine("PRIVATE", "Private");
    }
    return true;
}

void ScreenPublishMod::Update(float)
{
    Editor_UpdateHidesScreensBelow(this);
}

// Unlike the create screen, this one does not show its fields on every update, so OnEnter,
// messages and Refresh each have to call it after changing the mod.
void ScreenPublishMod::ShowFields()
{
    ShowCommonFields(this, mod);
    ScreenManager::SetCompText(GetComp("ModId"), "%s%s", mod.id.CStr(),
                               mod.id.IsEmpty() ? "(No id yet, publish as new item)"
                                                : " (Update existing item)");
    UIComp* preview = GetComp("ModPreview");
    // The type is tested before the cast, because a layout could use the same name for another
    // kind of component.
    if (preview != nullptr && preview->type == UICOMP_IMAGE)
    {
        // A mod without its preview image shows none; Validate says the image is missing.
        String image = String::Format("%spreview.jpg", mod.source_folder.CStr());
        static_cast<UICompImage*>(preview)->SetBitmap(CV_File_FileExists(image.CStr()) ? image.CStr() : "!NONE");
    }
}

// Decides between a new item and an update by looking for a service item with exactly the mod's
// title. The first match wins. A mod whose title was changed no longer matches and is offered as a
// new item.
void ScreenPublishMod::OnEnter()
{
    String found;
    if (!mod.title.IsEmpty())
    {
        int count = ModsUGC_GetItemCount();
        for (int i = 0; i < count; ++i)
        {
            cv_ugc_item_t* item = ModsUGC_GetItem(i);
            if (item != nullptr && item->name != nullptr && mod.title.Equals(item->name))
            {
                found = item->id;
                break;
            }
        }
    }
    // Assigned even when nothing was found. Reading another mod does not touch id, so an id from
    // an earlier visit would otherwise direct the upload to the wrong item.
    mod.id = found;
    ScreenManager::SetCompText(GetComp("Publish"), "%s", found.IsEmpty() ? "Publish" : "Update Item");
    ShowFields();
}

void ScreenPublishMod::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "ModFolder") == 0)
    {
        // A refused folder leaves the mod of the earlier visit on the screen; the fields are shown
        // again in either case.
        if (IsInLocalModFolder(value))
        {
            mod.ReadFromFolder(value);
        }
        ShowFields();
    }
}

void ScreenPublishMod::ShowValidation()
{
    String report = mod.Validate();
    GetEmberlineCore().ShowPopup("Mod validation Result", report.IsEmpty() ? "OK" : report.CStr(), "OK",
                                 nullptr, nullptr);
}

// Validates once more, collects the user's choices into the mod and hands a copy to the publishing
// screen. Nothing is uploaded here; that screen's Update starts the upload. An invalid mod gets
// the report and the screen stays.
void ScreenPublishMod::Publish()
{
    CV_Core_DeveloperPrint("Publishing mod '%s'...", mod.title.CStr());
    if (!mod.IsValid())
    {
        ShowValidation();
        return;
    }
    // The numbers are 0 for public, 1 for friends only and 2 for private. With no list or no
    // selected line, the mod keeps the visibility it had.
    if (UICompDropDownList* list = GetComp<UICompDropDownList>("Visibility"))
    {
        if (DropDownLine* line = list->GetSelectedLine())
        {
            if (line->id.Equals("PUBLIC"))
            {
                mod.visibility = 0;
            }
            else if (line->id.Equals("FRIENDS_ONLY"))
            {
                mod.visibility = 1;
            }
            else if (line->id.Equals("PRIVATE"))
            {
                mod.visibility = 2;
            }
        }
    }
    mod.subscribe_after_upload = ScreenManager::IsChecked(GetComp("SubscribeAfterUpload")) ? 1 : 0;
    if (s_publishing != nullptr)
    {
        // Copied before the push and after the choices are set. The upload works on its own copy,
        // so what happens to this screen's mod later does not reach it.
        s_publishing->mod = mod;
    }
    GetScreenManager().PushScreenByName("PublishingMod", 0);
}

bool ScreenPublishMod::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "Refresh") == 0)
    {
        // Rereading does not change id, so the link to an existing item found in OnEnter stays as
        // it was, even if the title in the file has changed.
        if (IsInLocalModFolder(mod.source_folder.CStr()))
        {
            mod.ReadFromFolder(mod.source_folder.CStr());
        }
        ShowFields();
    }
    else if (strcmp(name, "OpenModFolder") == 0)
    {
        OpenNativePath(mod.source_folder.CStr());
    }
    else if (strcmp(name, "Validate") == 0)
    {
        ShowValidation();
    }
    else if (strcmp(name, "Publish") == 0)
    {
        Publish();
    }
    else if (strcmp(name, "Back") == 0)
    {
        GetScreenManager().PopScreen(this, true);
    }
    else
    {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------

ScreenPublishingMod::ScreenPublishingMod()
{
    SetName("PublishingMod");
}

bool ScreenPublishingMod::Preload()
{
    Editor_PreloadScreen(this);
    return true;
}

// The same instance serves every upload, so timers and flags start over here. Without that, a
// finished flag from the last upload would close the screen and keep the new one from starting.
void ScreenPublishingMod::OnEnter()
{
    elapsed = 0;
    upload_started = false;
    finished = false;
    finish_timer = 0;
    request = 0;
    ScreenManager::SetCompText(GetComp("Text"), "%s", "Publishing to Steam Workshop...");
    // A counter instead of a flag, so several users can ask for the indicator at once. OnLeave
    // takes this request back.
    ++GetScreenManager().loadingIndicatorRequests;
}

void ScreenPublishingMod::OnLeave()
{
    ScreenManager& manager = GetScreenManager();
    // The guard keeps the count from going below zero if something else has already reset it.
    if (manager.loadingIndicatorRequests > 0)
    {
        --manager.loadingIndicatorRequests;
    }
}

// Drives the upload through three stages: a delay, one upload request, and a short pause before
// the screen closes itself. The result does not come from here but through OnInputEvent, which
// calls Finish.
void ScreenPublishingMod::Update(float dt)
{
    elapsed += dt;
    // On the way in, the fade is complete at alpha 1. The upload waits for that and for more than
    // 2 seconds, so the screen is fully visible and the user has had time to cancel before the
    // call is made.
    bool faded = leaving ? alpha <= 0.0f : alpha >= 1.0f;
    if (!upload_started && !finished && elapsed > 2.0f && faded)
    {
        // Set before any work, so neither a failure below nor a later update can start a second
        // upload. From here on the cancel key is ignored.
        upload_started = true;
        ScreenManager::SetCompText(GetComp("Text"), "%s", "Uploading...");
        cv_ugc_publish_desc_t* description = describe(mod);
        if (description == nullptr)
        {
            Finish("Publishing failed.", "Publishing failed: the mod's publish description could not be made.");
            return;
        }
        // The choices made on the publish screen replace whatever the record holds in these two
        // fields.
        description->visibility = mod.visibility;
        description->subscribe_after_upload = mod.subscribe_after_upload;
        request = ModsUGC_PublishItem(description);
        // The record is freed as soon as the request has been made, so nothing may use it after
        // this call.
        ModInfo::FreePublishDescription(description);
        // No request means no upload service: no result will ever arrive.
        if (request == 0)
        {
            Finish("Publishing is not available.", kNoUploadService);
        }
    }
    if (finished && !leaving)
    {
        finish_timer += dt;
        // The result text stays for more than 1.5 seconds after Finish. The test on leaving above
        // keeps the screen from being popped again while it fades out.
        if (finish_timer > 1.5f)
        {
            GetScreenManager().PopScreen(this, true);
        }
    }
}

// The shared end of success, failure and cancelling. It shows the result both on the screen and in
// a popup, then sets the flag that makes Update count down to closing. It does not pop the screen
// itself.
void ScreenPublishingMod::Finish(const char* text, const char* popupText)
{
    ScreenManager::SetCompText(GetComp("Text"), "%s", text);
    GetEmberlineCore().ShowPopup("Publish Result", popupText, "OK", nullptr, nullptr);
    finished = true;
}

// Every path returns true. Once finished, events are ignored, so a late result cannot open a
// second popup or restart the ending.
bool ScreenPublishingMod::OnInputEvent(cv_event_t* event)
{
    if (finished || event == nullptr)
    {
        return true;
    }
    if (upload_started)
    {
        // Results count only after the upload was started. The number read from the event selects
        // the outcome, 0 for success and 1 for failure.
        if (event->type == 42)
        {
            int32_t result = CV_EventGet<int32_t>(event, 4);
            if (result == 0)
            {
                Finish("Item uploaded to Steam Workshop successfully",
                       "Item uploaded to Steam Workshop successfully");
            }
            else if (result == 1)
            {
                Finish("Failed to uploaded to Steam Workshop...", "Failed to uploaded to Steam Workshop.");
            }
        }
    }
    else if (event->type == CV_EVENT_KEY_DOWN && CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX) == 27)
    {
        // Reached only while the upload has not started. Finish sets finished, which also stops
        // Update from starting it afterwards.
        Finish("Cancelled before started!", "User cancelled upload.");
    }
    return true;
}

bool ScreenPublishingMod::OnClick(UIComp* comp)
{
    if (comp != nullptr && comp->name.Equals("Back"))
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------

void Mods_CreatePublishScreens()
{
    // One pointer stands for all three, since they are created together. Until this has run, the
    // getters above return null, and so would a second set replace screens that others may already
    // hold if the test were missing.
    if (s_create == nullptr)
    {
        s_create = new ScreenCreateMod();
        s_publish = new ScreenPublishMod();
        s_publishing = new ScreenPublishingMod();
    }
}

// Goes through the Back component, so the back action and a click on the button end in the same
// branch of OnClick.
void ScreenCreateMod::OnBackAction()
{
    Editor_ClickComp(this, "Back");
}

void ScreenPublishMod::OnBackAction()
{
    Editor_ClickComp(this, "Back");
}
