/*
 * Lists files from one or more folders, lets the user filter, preview and pick one, and sends the
 * result to the screen below; in naming mode the filter box holds the name to save to instead.
 * Messages set the folders, wildcard, mode and reply key, and must come before OnEnter, which runs
 * the search and fills the list. Choosing stores the answer and pops the screen, and OnLeave sends
 * it and resets the settings that apply to one visit. Update keeps list, Select button and actor
 * preview in step with the text and selection.
 */
#include "editors/ScreenFilePicker.h"

#include <cstring>

#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "actors/types/ActorType.h"
#include "editors/content/StagePreview.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

namespace
{
// Compares the last three characters, so the endings must be exactly three long and are given
// without a dot. Text of three characters or fewer, or null, does not match, which also keeps the
// pointer arithmetic inside the string. The comparison is case-sensitive.
bool EndsWithOneOf(const char* text, const char* const* endings, int count)
{
    const size_t length = text != nullptr ? strlen(text) : 0;
    if (length <= 3)
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (strcmp(text + length - 3, endings[i]) == 0)
        {
            return true;
        }
    }
    return false;
}

const char* const kImageEndings[] = {"png", "jpg", "tga", "bms"};
const char* const kSoundEndings[] = {"wav", "mp3", "ogg"};
} // namespace

ScreenFilePicker::ScreenFilePicker()
{
    SetName("FilePicker");
}

bool ScreenFilePicker::Preload()
{
    Editor_PreloadScreen(this, 4.0f);
    recurseSubdirectories = false;
    searchWildcard.Assign("*.*");
    previewChannel = 0;
    press = EditorDoublePress();
    enableSelectNone = false;
    return true;
}

void ScreenFilePicker::OnScreenMessage(const char* key, const char* value)
{
    if (Editor_Is(key, "ReturnMessageKey"))
    {
        replyKey.Assign(value);
    }
    else if (Editor_Is(key, "SearchFolder"))
    {
        searchFolder.Assign(value);
        // A scheme's root ("docs://") keeps its slashes.
        const int length = searchFolder.Length();
        // One trailing slash is dropped, so "actors/" becomes "actors". The folder is also the key
        // under which its filter is remembered, and both spellings then share one entry.
        if (length > 0 && searchFolder[length - 1] == '/' &&
            !(length >= 3 && strcmp(searchFolder.CStr() + length - 3, "://") == 0))
        {
            searchFolder = searchFolder.Substring(0, searchFolder.Length() - 1);
        }
    }
    else if (Editor_Is(key, "SearchWildcard"))
    {
        searchWildcard.Assign(value);
    }
    else if (Editor_Is(key, "RecurseSubdirectories"))
    {
        recurseSubdirectories = Editor_IsTrueText(value);
    }
    else if (Editor_Is(key, "SaveFileName"))
    {
        // The arrival of this message alone switches to naming mode, even with a null name;
        // OnLeave switches it off again.
        naming = true;
        saveFileName.Assign(value != nullptr ? value : "");
    }
    else if (Editor_Is(key, "SaveRootFolder"))
    {
        saveRootFolder.Assign(value != nullptr ? value : "");
    }
    else if (Editor_Is(key, "EnableSelectNone"))
    {
        enableSelectNone = Editor_IsTrueText(value);
    }
}

// folderFilters is a flat list of pairs, folder at even and filter at odd positions, which is why
// the loop steps by two and checks i + 1. Null means the folder has no remembered filter. The
// returned text belongs to the list, so use it before the list changes.
const char* ScreenFilePicker::GetFolderFilter(const char* folder) const
{
    for (int i = 0; i + 1 < folderFilters.Count(); i += 2)
    {
        if (folderFilters[i].Equals(folder != nullptr ? folder : ""))
        {
            return folderFilters[i + 1].CStr();
        }
    }
    return nullptr;
}

void ScreenFilePicker::SearchFiles()
{
    files.Free();
    const char* wildcard = searchWildcard.CStr();
    // A wildcard that names an image or sound type gets one "!NONE" entry ahead of the files. The
    // break keeps it to one when several extensions match, and "*.*" adds none.
    for (const char* extension : {".png", ".jpg", ".tga", ".bms", ".wav", ".mp3", ".ogg"})
    {
        if (strstr(wildcard, extension) != nullptr)
        {
            files.Add(String("!NONE"));
            break;
        }
    }
    auto searchOne = [this, wildcard](const char* folder)
    {
        cv_string_list_t* found = CV_File_FindFiles(folder, wildcard, recurseSubdirectories);
        if (found == nullptr)
        {
            return;
        }
        for (int i = 0; i < found->count; ++i)
        {
            if (found->items[i] != nullptr)
            {
                files.Add(String(found->items[i]));
            }
        }
        // The names were put into files above, so the list that CV_File_FindFiles returned can be
        // freed here; the early return has nothing to free.
        CV_Core_FreeStringList(found);
    };
    if (searchFolder.IsEmpty())
    {
        searchOne("");
        return;
    }
    // searchFolder may hold several folders separated by semicolons: "stages;mods" is searched as
    // "stages" and then "mods", with results in that order. A piece of 512 characters or more
    // would not fit the buffer with its terminator and is skipped. An empty piece, as after a
    // trailing semicolon, searches "".
    const char* piece = searchFolder.CStr();
    while (true)
    {
        const char* end = strchr(piece, ';');
        const size_t length = end != nullptr ? (size_t)(end - piece) : strlen(piece);
        if (length < 512)
        {
            char folder[512];
            memcpy(folder, piece, length);
            folder[length] = 0;
            searchOne(folder);
        }
        if (end == nullptr)
        {
            break;
        }
        piece = end + 1;
    }
}

void ScreenFilePicker::FillList()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("FileList") : nullptr;
    if (list != nullptr)
    {
        UIListboxLine* selected = list->GetSelectedLine();
        // The selected text is kept in its own String because its line is about to be removed; it
        // is used to find the same file again after the refill.
        String remembered(selected != nullptr && selected->text != nullptr ? selected->text : "");
        list->RemoveAllLines();
        for (const String& file : files)
        {
            if (Editor_MatchesFilter(file.CStr(), filter.CStr()))
            {
                list->AddLine(nullptr, "%s", file.CStr());
            }
        }
        list->SelectLineByText(remembered.CStr());
        // A single remaining match is selected by itself, so typing until one file is left and
        // pressing Enter picks it.
        if (list->lines.Count() == 1)
        {
            list->selectedLine = 0;
        }
        list->ScrollToSelectedLine();
        ScreenManager::SetCompText(GetComp("NumberOfFiles"), "%d files", list->lines.Count());
    }
}

void ScreenFilePicker::OnEnter()
{
    ScreenManager::SetCompVisible(uiSet != nullptr ? GetComp("SelectNone") : nullptr, enableSelectNone);
    answer.Clear();
    const char* kept = GetFolderFilter(searchFolder.CStr());
    // In naming mode the filter starts empty while the box holds the proposed name. The next
    // Update sees that the two differ and narrows the list to that name. Otherwise the filter last
    // used for this folder is restored, and it has to be set before FillList.
    filter.Assign(naming ? "" : (kept != nullptr ? kept : ""));
    UIComp* filterBox = uiSet != nullptr ? GetComp("Filter") : nullptr;
    ScreenManager::SetCompText(filterBox, "%s", naming ? saveFileName.CStr() : filter.CStr());
    ScreenManager::SetCompText(uiSet != nullptr ? GetComp("Title") : nullptr, "%s",
                               naming ? "Save As" : "Select File");
    SearchFiles();
    FillList();
    if (filterBox != nullptr)
    {
        GetScreenManager().FocusComp(filterBox);
    }
    ScreenManager::SetCompText(uiSet != nullptr ? GetComp("SearchFolder") : nullptr, "%s / %s",
                               searchFolder.CStr(), searchWildcard.CStr());
    cancelled = false;
}

// The pointer belongs to the selected line, so don't keep it across a refill of the list. Null
// means no list or no selection.
const char* ScreenFilePicker::GetSelectedText()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("FileList") : nullptr;
    UIListboxLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    return line != nullptr ? line->text : nullptr;
}

bool ScreenFilePicker::IsImageSelected()
{
    return EndsWithOneOf(GetSelectedText(), kImageEndings, 4);
}

// Takes an .xml file below a folder called exactly "actors", at the start or deeper:
// "actors/tree.xml" and "mods/actors/tree.xml" match, "myactors/tree.xml" does not.
bool ScreenFilePicker::IsActorTypeSelected()
{
    const char* text = GetSelectedText();
    const size_t length = text != nullptr ? strlen(text) : 0;
    return length > 4 && strcmp(text + length - 4, ".xml") == 0 &&
           (strncmp(text, "actors/", 7) == 0 || strstr(text, "/actors/") != nullptr);
}

ScreenFilePicker::~ScreenFilePicker()
{
    ReleaseActorPreview();
}

// Release comes before delete, and the pointer is cleared, so the destructor, Update and OnLeave
// can all call this whether or not a preview exists.
void ScreenFilePicker::ReleaseActorPreview()
{
    if (actorPreview != nullptr)
    {
        actorPreview->Release();
        delete actorPreview;
        actorPreview = nullptr;
    }
    previewedActorType.Clear();
}

void ScreenFilePicker::PreviewActorType()
{
    const char* text = GetSelectedText();
    ActorType* type = IsActorTypeSelected() ? ActorTypeRegistry::Global().GetActorType(text, true) : nullptr;
    if (type == nullptr)
    {
        return;
    }
    // The preview stage is built on the first request and then reused for further actor types
    // while it exists.
    if (actorPreview == nullptr)
    {
        actorPreview = new StagePreview();
        actorPreview->Init();
        actorPreview->Create(kActorTypePreviewStage, type, this);
    }
    else
    {
        actorPreview->ShowActorType(type);
    }
    // Update compares this text with the selected line and drops the preview once they differ, so
    // it must be set for each type shown.
    previewedActorType.Assign(text);
}

void ScreenFilePicker::Update(float dt)
{
    if (naming)
    {
        // The box holds a file name, spaces and all; the list shows what it matches.
        String typed = ScreenManager::GetCompText(uiSet != nullptr ? GetComp("Filter") : nullptr);
        // The text is compared directly here, since the list has to be refilled only when the
        // typed name changes.
        if (!typed.Equals(filter.CStr()))
        {
            filter = typed;
            FillList();
        }
    }
    else if (Editor_UpdateFilterFromBox(uiSet != nullptr ? GetComp("Filter") : nullptr, filter))
    {
        FillList();
    }
    const char* selected = GetSelectedText();
    ScreenManager::SetCompActive(uiSet != nullptr ? GetComp("Select") : nullptr,
                                 naming ? !GetSaveFileName().IsEmpty()
                                        : selected != nullptr && selected[0] != 0);
    // The preview belongs to the line it was asked for.
    if (actorPreview != nullptr && (selected == nullptr || !previewedActorType.Equals(selected)))
    {
        ReleaseActorPreview();
    }
    if (actorPreview != nullptr)
    {
        actorPreview->Update(dt);
    }
    press.Tick(dt);
}

void ScreenFilePicker::Draw()
{
    DrawComponents();
    ScreenManager::SetCompVisible(uiSet != nullptr ? GetComp("PreviewPanel") : nullptr,
                                  IsImageSelected() || actorPreview != nullptr);
    Editor_ResetDrawState();
}

void ScreenFilePicker::OnDrawComponent(UIComp* comp)
{
    // An actor preview takes precedence over a bitmap; the image path below is reached only
    // without one.
    if (comp != nullptr && actorPreview != nullptr && Editor_Is(comp->name.CStr(), "Preview"))
    {
        actorPreview->DrawToComponent(comp);
        return;
    }
    if (comp == nullptr || !Editor_Is(comp->name.CStr(), "Preview") || !IsImageSelected())
    {
        return;
    }
    cv_bitmap_t* bitmap = CV_Graphics_GetBitmap(GetSelectedText());
    if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0)
    {
        return;
    }
    // Takes the smaller of the two ratios so the whole bitmap fits, and never enlarges. A 400x100
    // bitmap in a 200x100 component gives 0.5 and 1.0, so 0.5; a 50x50 one gives 4 and 2, which is
    // capped to 1.
    float scale = comp->width / (float)bitmap->width;
    const float vertical = comp->height / (float)bitmap->height;
    scale = vertical < scale ? vertical : scale;
    scale = scale > 1.0f ? 1.0f : scale;
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t noAlign = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&noAlign);
    const float alpha = comp->GetEffectiveAlpha();
    CV_Graphics_SetAlpha(&alpha);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    UIPoint centre = comp->GetPosition();
    if (bitmap->frame_count > 1 && bitmap->frame_rate > 0.0f)
    {
        const int n = bitmap->frame_count;
        const float f = bitmap->frame_rate;
        // Length of one pass in milliseconds: 8 frames at 10 per second give 800. At 200 ms into
        // the pass p is 200 * 0.001 * 10 / 8 = 0.25, which selects frame 2 and puts the marker a
        // quarter along the bar. A pass that rounds down to 0 ms would divide by zero in the
        // modulo, hence the check on loop.
        const uint32_t loop = (uint32_t)((float)n * 1000.0f / f);
        const uint32_t now = CV_Core_GetTime();
        const float p = loop > 0 ? (float)(now % loop) * 0.001f * f / (float)n : 0.0f;
        int frame = (int)(p * (float)n);
        // Rounding can bring p up to 1, which would give a frame one past the last.
        frame = frame >= n ? n - 1 : frame;
        CV_Graphics_SetBitmapFrame(bitmap, frame);
        UIPoint topLeft = comp->GetTopLeft();
        const float barY = topLeft.y + comp->height - 4.0f;
        const float grey = 0.5f;
        const float barHeight = 4.0f;
        CV_Graphics_SetColor(&grey, &grey, &grey);
        CV_Graphics_DrawRect(&topLeft.x, &barY, &comp->width, &barHeight);
        // Back to white, because the marker and the bitmap drawn afterwards would otherwise take
        // the bar's grey.
        CV_Graphics_SetColor(&one, &one, &one);
        const float markX = topLeft.x + p * comp->width;
        const float markWidth = 2.0f;
        CV_Graphics_DrawRect(&markX, &barY, &markWidth, &barHeight);
    }
    CV_Graphics_DrawBitmapRS(bitmap, &centre.x, &centre.y, &zero, &scale);
}

// Music and the previous preview fade out before the file type is checked, so asking for a preview
// of a file that is not a sound still silences the last one. With nothing selected it returns
// earlier and leaves the sound running.
void ScreenFilePicker::PreviewSound()
{
    const char* text = GetSelectedText();
    if (text == nullptr || text[0] == 0)
    {
        return;
    }
    AudioManager* audio = AudioManager::Get();
    if (audio != nullptr)
    {
        audio->StopMusic(0.5f);
    }
    CV_Audio_StopChannelWithFadeOut(previewChannel, 0.5f);
    if (!EndsWithOneOf(text, kSoundEndings, 3))
    {
        return;
    }
    String name = Editor_RemoveSoundExtensions(text);
    cv_sound_t* sound = CV_Audio_GetSound(name.CStr());
    if (audio == nullptr)
    {
        return;
    }
    // Names containing "music/" go through the music player, which StopMusic ends; other sounds
    // keep their channel in previewChannel, so that the next preview or OnLeave can fade them out.
    if (strstr(name.CStr(), "music/") != nullptr)
    {
        audio->PlayMusic(sound, 1.0f);
    }
    else
    {
        previewChannel = audio->PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
}

String ScreenFilePicker::GetSaveFileName()
{
    String typed = ScreenManager::GetCompText(uiSet != nullptr ? GetComp("Filter") : nullptr);
    if (typed.IsEmpty() || strstr(typed.CStr(), "://") != nullptr)
    {
        return typed;
    }
    // A leading slash is skipped before looking for another, so "/a.xml" does not count as having
    // folders.
    const bool hasFolders = strchr(typed.CStr() + (typed[0] == '/'), '/') != nullptr;
    const char* folder = hasFolders && !saveRootFolder.IsEmpty() ? saveRootFolder.CStr() : searchFolder.CStr();
    const size_t length = strlen(folder);
    // An empty folder counts as ending in a slash, so no separator is put in front of the name.
    const bool slash = length == 0 || folder[length - 1] == '/';
    return String::Format("%s%s%s", folder, slash ? "" : "/", typed.CStr() + (slash && typed[0] == '/'));
}

// Only stores the answer and closes the screen; OnLeave does the sending, so the answer must be
// set before the pop. False means that nothing was chosen or no reply key is set, and the picker
// stays open.
bool ScreenFilePicker::Choose()
{
    if (naming)
    {
        answer = GetSaveFileName();
        if (answer.IsEmpty() || replyKey.IsEmpty())
        {
            return false;
        }
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    const char* text = GetSelectedText();
    if (text == nullptr || text[0] == 0 || replyKey.IsEmpty())
    {
        return false;
    }
    // Sounds are reported without their extension, the same form PreviewSound uses to look them
    // up.
    answer = Editor_RemoveSoundExtensions(text);
    GetScreenManager().PopScreen(this, true);
    return true;
}

bool ScreenFilePicker::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* name = comp->name.CStr();
    if (Editor_Is(name, "Preview") || Editor_Is(name, "PlayPreview"))
    {
        // Both are called for whatever is selected: the first plays only sound files and the
        // second shows only actor types.
        PreviewSound();
        PreviewActorType();
    }
    else if (Editor_Is(name, "Cancel") || Editor_Is(name, "fader"))
    {
        cancelled = true;
        GetScreenManager().PopScreen(this, true);
    }
    else if (Editor_Is(name, "Select"))
    {
        Choose();
    }
    else if (Editor_Is(name, "SelectNone"))
    {
        // An empty answer without the cancelled flag is what makes OnLeave send null when
        // enableSelectNone is on.
        answer.Clear();
        GetScreenManager().PopScreen(this, true);
    }
    else
    {
        return false;
    }
    return true;
}

void ScreenFilePicker::OnBackAction()
{
    cancelled = true;
    GetScreenManager().PopScreen(this, true);
}

bool ScreenFilePicker::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr || uiSet == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    UICompListbox* list = GetComp<UICompListbox>("FileList");
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        UIComp* filterBox = GetComp("Filter");
        if (filterBox != nullptr)
        {
            manager.FocusComp(filterBox);
        }
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 13)
        {
            // The keys are Enter (13), which chooses, and space (32), which previews; the rest go
            // on to the list.
            Choose();
        }
        else if (key == 32)
        {
            PreviewSound();
            PreviewActorType();
        }
        else if (list != nullptr)
        {
            list->OnKeyDown(key);
        }
    }
    else if (event->type == CV_EVENT_POINTER_PRESSED && Editor_PressListLine(this, list, press, event))
    {
        Choose();
    }
    else if (event->type == CV_EVENT_POINTER_PRESSED && naming && GetSelectedText() != nullptr)
    {
        // An existing file of the list is the name to save to; its folders come with it.
        const char* line = GetSelectedText();
        // Strips the search folder and the slashes after it: with "stages" the line
        // "stages/sub/a.xml" puts "sub/a.xml" in the box. A line that does not start with the
        // folder is used whole.
        const char* name = strncmp(line, searchFolder.CStr(), searchFolder.Length()) == 0
                               ? line + searchFolder.Length()
                               : line;
        while (*name == '/')
        {
            ++name;
        }
        ScreenManager::SetCompText(GetComp("Filter"), "%s", name);
    }
    return true;
}

void ScreenFilePicker::OnLeave()
{
    bool stored = false;
    // Updates the pair for this folder or appends a new one, always folder first and then filter,
    // the layout GetFolderFilter reads.
    for (int i = 0; i + 1 < folderFilters.Count(); i += 2)
    {
        if (folderFilters[i].Equals(searchFolder.CStr()))
        {
            folderFilters[i + 1] = filter;
            stored = true;
            break;
        }
    }
    if (!stored)
    {
        folderFilters.Add(searchFolder);
        folderFilters.Add(filter);
    }
    CV_Audio_StopChannelWithFadeOut(previewChannel, 0.5f);
    ReleaseActorPreview();
    // A cancelled visit sends nothing. An empty answer is sent as null, and only if choosing none
    // was allowed, so this must run before enableSelectNone is reset below.
    if (!cancelled && (!answer.IsEmpty() || enableSelectNone))
    {
        Editor_SendToScreenBelow(replyKey.CStr(), answer.IsEmpty() ? nullptr : answer.CStr());
        // The key serves one reply; Choose refuses to close the screen until a new
        // ReturnMessageKey has arrived.
        replyKey.Clear();
    }
    // These belong to one visit and would otherwise carry over to the next caller. The folder,
    // wildcard and recursion setting stay until a message replaces them.
    enableSelectNone = false;
    naming = false;
    saveRootFolder.Clear();
}
