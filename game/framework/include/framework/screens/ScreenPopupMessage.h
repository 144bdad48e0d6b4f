// Popup messages: one modal screen "PopupMessage" with a title, a text and up to three buttons, whose
// answer goes back to a screen as a screen message. Popups that arrive while one is shown, or before all
// screens are preloaded, wait in the screen manager's queue.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

struct PopupButton
{
    String key;     // the caption as the caller wrote it: the reply value
    String caption; // its translation
};

// One popup; copies are deep.
struct PopupMessageRecord
{
    String replyKey; // empty: no reply
    String title;
    String text;
    Screen* replyScreen = nullptr; // null: no reply
    Array<PopupButton> buttons;
};

class ScreenPopupMessage : public Screen
{
  public:
    ScreenPopupMessage();
    ~ScreenPopupMessage() override;
    // The one popup screen; made on the first call (the game's start-up makes it before preloading).
    static ScreenPopupMessage* Register();

    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char*, const char*) override {}

    PopupMessageRecord record;
    String reply;
};

// More popups than this waiting already: the next is dropped.
const int kPopupQueueLimit = 16;
