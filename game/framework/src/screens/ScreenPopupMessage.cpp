// The popup screen and the screen manager's popup operations.
#include "framework/screens/ScreenPopupMessage.h"

#include <cstring>

#include "ScreenEngine.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"

using namespace screens;

namespace
{
// Shows one shared message popup with up to three buttons and sends the chosen button's key back
// to the screen that asked. ShowPopup turns plain strings into a record; ShowPopupMessage then
// opens it at once through OpenPopupMessage or hands a heap copy to the queue. The record has to
// be stored in the popup before the screen is pushed, because OnEnter fills the controls from it.
// A click or back action sets the reply and pops the screen, and OnLeave delivers that reply.
ScreenPopupMessage* s_popup = nullptr;

const char kPopupScreenName[] = "PopupMessage";

// Does nothing when the engine's threading table or its entry is missing, so callers need no
// check. Each return that follows it in ShowPopupMessage must call EndSynchronize first.
void BeginSynchronize()
{
    cv_api_t* api = Api();
    if (api != nullptr && api->threading != nullptr && api->threading->BeginSynchronize != nullptr)
    {
        api->threading->BeginSynchronize();
    }
}

void EndSynchronize()
{
    cv_api_t* api = Api();
    if (api != nullptr && api->threading != nullptr && api->threading->EndSynchronize != nullptr)
    {
        api->threading->EndSynchronize();
    }
}
} // namespace

ScreenPopupMessage::ScreenPopupMessage()
{
    SetName(kPopupScreenName);
}

// The popup lives until exit; one destroyed earlier (a test's) is made anew by the next Register.
ScreenPopupMessage::~ScreenPopupMessage()
{
    if (s_popup == this)
    {
        s_popup = nullptr;
    }
}

ScreenPopupMessage* ScreenPopupMessage::Register()
{
    if (s_popup == nullptr)
    {
        s_popup = new ScreenPopupMessage();
    }
    return s_popup;
}

bool ScreenPopupMessage::Preload()
{
    LoadUISet("ui");
    return true;
}

void ScreenPopupMessage::OnEnter()
{
    ScreenManager::SetCompText(GetComp("Title"), "%s", record.title.CStr());
    ScreenManager::SetCompText(GetComp("Text"), "%s", record.text.CStr());
    // The shown buttons stand centred under the text, however many there are.
    static const float kColumns[3][3] = {{0.5f}, {0.38f, 0.62f}, {0.3f, 0.5f, 0.7f}};
    // Buttons past the third get no control. With an empty list count is 0, shown stays false for
    // each k, and the row kColumns[count - 1] is not read.
    const int count = record.buttons.count < 3 ? record.buttons.count : 3;
    for (int k = 0; k < 3; ++k)
    {
        String compName = String::Format("Button_%d", k);
        UICompButton* button = GetComp<UICompButton>(compName.CStr());
        if (button == nullptr)
        {
            continue;
        }
        bool shown = k < count;
        ScreenManager::SetCompVisible(button, shown);
        if (shown)
        {
            // The reply is the untranslated key, so the asking screen can compare it whatever
            // language the caption is in.
            button->user_string = record.buttons[k].key;
            button->SetText("%s", record.buttons[k].caption.CStr());
            button->position.x = kColumns[count - 1][k];
        }
    }
}

void ScreenPopupMessage::OnLeave()
{
    // A reply needs both a key and a screen. The screen is held as a plain pointer, so it must
    // outlive the popup.
    if (!record.replyKey.IsEmpty() && record.replyScreen != nullptr)
    {
        GetScreenManager().SendScreenMessage(record.replyScreen, record.replyKey.CStr(), reply.CStr());
    }
}

void ScreenPopupMessage::OnBackAction()
{
    // Backing out answers with an empty string. The reply is set before the pop because OnLeave
    // reads it.
    reply.Clear();
    GetScreenManager().PopScreen(this, true);
}

bool ScreenPopupMessage::OnClick(UIComp* comp)
{
    if (comp != nullptr && comp->type == UICOMP_BUTTON)
    {
        reply = comp->user_string;
        GetScreenManager().PopScreen(this, true);
    }
    return true;
}

void ScreenManager::ShowPopup(const char* title, const char* text, const char* buttons, Screen* replyScreen,
                              const char* replyKey)
{
    PopupMessageRecord record;
    record.replyKey.Assign(replyKey != nullptr ? replyKey : "");
    record.title.Assign(title != nullptr ? title : "");
    record.text.Assign(text != nullptr ? text : "");
    record.replyScreen = replyScreen;
    // Null means a single OK button, while an empty string means no buttons at all.
    const char* captions = buttons != nullptr ? buttons : "OK";
    if (captions[0] != 0)
    {
        // Fields are one more than the commas: "Yes,No,Cancel" has two commas and gives three
        // buttons.
        int count = 1;
        for (const char* c = captions; *c != 0; ++c)
        {
            count += *c == ',' ? 1 : 0;
        }
        char field[512];
        for (int i = 0; i < count; ++i)
        {
            if (!UIValue_GetField(captions, i, field, sizeof(field)))
            {
                // A field that can't be read becomes a button with an empty key, so stale text
                // from the previous round is not reused.
                field[0] = 0;
            }
            PopupButton button;
            button.key.Assign(field);
            const char* translated = LocalizationManager::GetInstance()->Translate(field);
            button.caption.Assign(translated != nullptr ? translated : "");
            record.buttons.Add(button);
        }
    }
    ShowPopupMessage(record);
}

void ScreenManager::ShowPopupMessage(const PopupMessageRecord& record)
{
    // Held from the stack check through the push or the queueing, so that the state tested is
    // still the state acted on.
    BeginSynchronize();
    Screen* popup = Screen::GetScreen(kPopupScreenName);
    if (popup == nullptr)
    {
        EndSynchronize();
        return;
    }
    // Opens directly only when the popup is not in the stack and preloading is done; otherwise the
    // record goes on to the queue checks.
    if (!IsScreenInStack(popup) && allScreensPreloaded)
    {
        OpenPopupMessage(record);
        EndSynchronize();
        return;
    }
    if (popupQueue.count > kPopupQueueLimit)
    {
        UI_Log(1, "ScreenManager::ShowPopupMessage - already %d popups in queue, not queueing '%s'.",
               popupQueue.count, record.title.CStr());
        EndSynchronize();
        return;
    }
    // A repeat is dropped when title and text both match a queued record and neither is empty. Two
    // "Error" messages without text are therefore both queued. The popup on display is not
    // compared.
    if (!record.title.IsEmpty())
    {
        for (PopupMessageRecord* queued : popupQueue)
        {
            if (queued != nullptr && strcmp(queued->title.CStr(), record.title.CStr()) == 0 &&
                !queued->text.IsEmpty() && !record.text.IsEmpty() &&
                strcmp(queued->text.CStr(), record.text.CStr()) == 0)
            {
                EndSynchronize();
                return;
            }
        }
    }
    // The caller's record may be a local, as in ShowPopup, so the queue gets its own heap copy.
    QueuePopupMessage(new PopupMessageRecord(record));
    EndSynchronize();
}

void ScreenManager::OpenPopupMessage(const PopupMessageRecord& record)
{
    ScreenPopupMessage* popup = dynamic_cast<ScreenPopupMessage*>(Screen::FindScreen(kPopupScreenName));
    if (popup == nullptr)
    {
        return;
    }
    popup->record = record;
    PushScreenByName(kPopupScreenName, 0);
}
