// The game's own text prompt: a title, a box holding the current text, OK and Cancel. It stands in for the
// desktop's "EditValue: ..." dialog where none can be shown (no zenity or kdialog, no window), so a question
// for a name or a number works on every machine; the asker's answer arrives once the player confirms.
#pragma once

#include <functional>

#include "cv/String.h"
#include "framework/screens/Screen.h"

// Runs with the confirmed text (never when the question is cancelled).
using TextPromptAnswer = std::function<void(const char* text)>;

class ScreenTextPrompt : public Screen
{
  public:
    ScreenTextPrompt();
    ~ScreenTextPrompt() override;
    // The one prompt screen; made on the first call.
    static ScreenTextPrompt* Register();

    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char*, const char*) override {}

    // Confirms what the box holds, as OK does.
    void Confirm();

    String title;
    String text;
    TextPromptAnswer answered;

  private:
    bool confirmed = false;
    bool savedEditorMode = false;
    String answer;
};

// Asks for a text with the extension dialog `dialogName` ("EditValue: <title>" or "EditValueMultiline:
// <title>"), `current` shown to be changed. With a desktop dialog ("DialogsAvailable") the answer comes
// before this returns; otherwise the game's prompt opens on top and the answer comes when the player confirms
// it. False when the question could not be asked at all (a prompt is open already).
bool Screens_AskText(const char* dialogName, const char* current, TextPromptAnswer answered);
