// The game's own text prompt and the question that picks between it and the desktop's dialog.
#include "framework/screens/ScreenTextPrompt.h"

#include <cstring>

#include "ScreenEngine.h"
#include "UIEditorSupport.h"
#include "cv/Input.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompEditbox.h"
#include "ui/UIContext.h"

using namespace screens;

const char kFileAnswerKey[] = "AskFileAnswer";

namespace
{
ScreenTextPrompt* s_prompt = nullptr;

const char kPromptScreenName[] = "TextPrompt";
const char kPickerScreenName[] = "FilePicker";

// The one file question the game's picker answers.
struct FileQuestion
{
    bool open = false;
    bool savedEditorMode = false;
    UIComp* savedSelected = nullptr;
    FileAnswer answered;
};
FileQuestion s_fileQuestion;

const char kMultilineKind[] = "EditValueMultiline: ";

// Where the prompt's parts stand (position.y) for one line and, taller, for several.
struct Placement
{
    const char* comp;
    float oneLine;
    float lines;
};
const Placement kPlacements[] = {{"Title", 0.37f, 0.2f}, {"OK", 0.61f, 0.8f}, {"Cancel", 0.61f, 0.8f}};
const float kFrameHeight[] = {260.0f, 500.0f};

// The title a dialog name carries after its kind.
const char* TitleOf(const char* dialogName)
{
    for (const char* kind : {kMultilineKind, "EditValue: "})
    {
        if (strncmp(dialogName, kind, strlen(kind)) == 0)
        {
            return dialogName + strlen(kind);
        }
    }
    return dialogName;
}
} // namespace

ScreenTextPrompt::ScreenTextPrompt()
{
    SetName(kPromptScreenName);
}

ScreenTextPrompt::~ScreenTextPrompt()
{
    if (s_prompt == this)
    {
        s_prompt = nullptr;
    }
}

ScreenTextPrompt* ScreenTextPrompt::Register()
{
    if (s_prompt == nullptr)
    {
        s_prompt = new ScreenTextPrompt();
    }
    return s_prompt;
}

bool ScreenTextPrompt::Preload()
{
    LoadUISet("ui");
    return true;
}

void ScreenTextPrompt::OnEnter()
{
    confirmed = false;
    answer.Clear();
    ScreenManager& manager = GetScreenManager();
    // The UI editor takes every input while it is on; the prompt needs the keys until it is answered.
    savedEditorMode = manager.editorMode;
    savedSelected = manager.editorSelected;
    manager.editorMode = false;
    ScreenManager::SetCompText(GetComp("Title"), "%s", title.CStr());
    // Several lines: Enter breaks the line in a taller box, and only OK answers.
    for (const Placement& placement : kPlacements)
    {
        UIComp* comp = GetComp(placement.comp);
        if (comp != nullptr)
        {
            comp->position.y = multiline ? placement.lines : placement.oneLine;
        }
    }
    UIComp* frame = GetComp("frame");
    if (frame != nullptr)
    {
        frame->SetSize(frame->width_before_scaling, kFrameHeight[multiline ? 1 : 0]);
    }
    ScreenManager::SetCompVisible(GetComp("Value"), !multiline);
    ScreenManager::SetCompVisible(GetComp("Lines"), multiline);
    UICompEditbox* box = GetComp<UICompEditbox>(BoxName());
    if (box != nullptr)
    {
        box->SetText("%s", text.CStr());
        box->caret = box->text.Length();
        manager.FocusComp(box);
    }
}

void ScreenTextPrompt::OnLeave()
{
    // Taken before the call: the answer may ask the next question.
    TextPromptAnswer reply = std::move(answered);
    answered = nullptr;
    if (confirmed && reply)
    {
        String given(answer);
        reply(given.CStr());
    }
}

void ScreenTextPrompt::Confirm()
{
    if (leaving)
    {
        return;
    }
    answer = ScreenManager::GetCompText(GetComp(BoxName()));
    confirmed = true;
    GetScreenManager().PopScreen(this, true);
}

void ScreenTextPrompt::OnBackAction()
{
    confirmed = false;
    GetScreenManager().PopScreen(this, true);
}

bool ScreenTextPrompt::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return false;
    }
    if (comp->name.Equals("OK"))
    {
        Confirm();
    }
    else if (comp->name.Equals("Cancel"))
    {
        OnBackAction();
    }
    return true;
}

bool ScreenTextPrompt::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN)
    {
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 13 && !multiline)
        {
            Confirm();
        }
        else if (key == 27)
        {
            OnBackAction();
        }
    }
    return true;
}

bool Screens_AskText(const char* dialogName, const char* current, TextPromptAnswer answered)
{
    const char* name = dialogName != nullptr ? dialogName : "EditValue: ";
    const char* shown = current != nullptr ? current : "";
    if (CallExtension("DialogsAvailable", nullptr) != nullptr)
    {
        const char* typed = CallExtension(name, shown);
        if (typed != nullptr && answered)
        {
            // The platform's buffer serves the next dialog: the answer is copied first.
            String given(typed);
            answered(given.CStr());
        }
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    ScreenTextPrompt* prompt = ScreenTextPrompt::Register();
    if (manager.IsScreenInStack(prompt))
    {
        UI_Log(1, "'%s' not asked: a text prompt is open already.", name);
        return false;
    }
    prompt->title.Assign(TitleOf(name));
    prompt->multiline = strncmp(name, kMultilineKind, strlen(kMultilineKind)) == 0;
    prompt->text.Assign(shown);
    prompt->answered = std::move(answered);
    Screen::EnsurePreloaded(prompt);
    manager.PushScreen(prompt, 0);
    return true;
}

bool Screens_AskFile(const char* filters, const char* folder, const char* wildcard, FileAnswer answered)
{
    if (CallExtension("DialogsAvailable", nullptr) != nullptr)
    {
        const char* chosen = CallExtension("OpenFileDialog", filters != nullptr ? filters : "");
        if (chosen == nullptr)
        {
            return true;
        }
        // The platform's buffer serves the next dialog: the answer is copied first.
        String path(chosen);
        UI_Log(0, "Selected '%s'", path.CStr());
        String relative;
        if (!uieditor::RelativeToSearchPath(path.CStr(), &relative))
        {
            UI_Report(1, "The file needs to be located under one of added CV search paths.\nThis isn't: '%s'",
                      path.CStr());
            return true;
        }
        if (answered)
        {
            answered(relative.CStr());
        }
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    Screen* picker = Screen::FindScreen(kPickerScreenName);
    if (picker == nullptr || s_fileQuestion.open || manager.IsScreenInStack(picker))
    {
        UI_Log(1, "File not asked: %s.",
               picker == nullptr ? "the game has no file picker" : "a picker is open already");
        return false;
    }
    s_fileQuestion.open = true;
    s_fileQuestion.answered = std::move(answered);
    // The UI editor takes every input while it is on; the picker needs it until it leaves.
    s_fileQuestion.savedEditorMode = manager.editorMode;
    s_fileQuestion.savedSelected = manager.editorSelected;
    manager.editorMode = false;
    Screen::EnsurePreloaded(picker);
    GetEmberlineCore().OpenFilePicker(kFileAnswerKey, folder != nullptr ? folder : "",
                                      wildcard != nullptr ? wildcard : "*.*", true, false);
    if (!manager.IsScreenInStack(picker))
    {
        UI_Log(1, "File not asked: the file picker did not open.");
        manager.editorMode = s_fileQuestion.savedEditorMode;
        s_fileQuestion = FileQuestion();
        return false;
    }
    return true;
}

bool Screens_TakeFileAnswer(const char* key, const char* value)
{
    if (key == nullptr || strcmp(key, kFileAnswerKey) != 0)
    {
        return false;
    }
    // Taken before the call: the answer may ask the next question once the picker has left.
    FileAnswer reply = std::move(s_fileQuestion.answered);
    s_fileQuestion.answered = nullptr;
    if (s_fileQuestion.open && reply && value != nullptr)
    {
        String given(value);
        reply(given.CStr());
    }
    return true;
}

void Screens_OnScreenLeft(Screen* screen)
{
    // A press on the prompt or picker selected its button for the editor: the selection is given back.
    ScreenManager& manager = GetScreenManager();
    if (screen != nullptr && screen == s_prompt)
    {
        manager.editorMode = s_prompt->savedEditorMode;
        manager.editorSelected = s_prompt->savedSelected;
        return;
    }
    if (!s_fileQuestion.open || screen == nullptr || strcmp(screen->GetName(), kPickerScreenName) != 0)
    {
        return;
    }
    manager.editorMode = s_fileQuestion.savedEditorMode;
    manager.editorSelected = s_fileQuestion.savedSelected;
    s_fileQuestion = FileQuestion();
}
