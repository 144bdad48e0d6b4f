// The game's own text prompt and the question that picks between it and the desktop's dialog.
#include "framework/screens/ScreenTextPrompt.h"

#include <cstring>

#include "ScreenEngine.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompEditbox.h"
#include "ui/UIContext.h"

using namespace screens;

namespace
{
ScreenTextPrompt* s_prompt = nullptr;

const char kPromptScreenName[] = "TextPrompt";

// The title a dialog name carries after its kind.
const char* TitleOf(const char* dialogName)
{
    for (const char* kind : {"EditValueMultiline: ", "EditValue: "})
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
    manager.editorMode = false;
    ScreenManager::SetCompText(GetComp("Title"), "%s", title.CStr());
    UICompEditbox* box = GetComp<UICompEditbox>("Value");
    if (box != nullptr)
    {
        box->SetText("%s", text.CStr());
        box->caret = box->text.Length();
        manager.FocusComp(box);
    }
}

void ScreenTextPrompt::OnLeave()
{
    GetScreenManager().editorMode = savedEditorMode;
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
    answer = ScreenManager::GetCompText(GetComp("Value"));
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
        if (key == 13)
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
    prompt->text.Assign(shown);
    prompt->answered = std::move(answered);
    Screen::EnsurePreloaded(prompt);
    manager.PushScreen(prompt, 0);
    return true;
}
