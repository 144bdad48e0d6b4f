// The game's own text prompt: a title, a box holding the current text (one line, or several where Enter
// breaks the line), OK and Cancel. It stands in for the desktop's "EditValue: ..." dialog where none can be
// shown (no zenity or kdialog, no window), so a question for a name or a number works on every machine; the
// asker's answer arrives once the player confirms.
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
    // The box the text is typed into: "Lines" for a multi-line question, else "Value".
    const char* BoxName() const { return multiline ? "Lines" : "Value"; }

    String title;
    String text;
    // "EditValueMultiline: ..." asks for several lines.
    bool multiline = false;
    TextPromptAnswer answered;
    // The UI editor's state before the prompt; back once the prompt has left the stack.
    bool savedEditorMode = false;
    UIComp* savedSelected = nullptr;

  private:
    bool confirmed = false;
    String answer;
};

// Asks for a text with the extension dialog `dialogName` ("EditValue: <title>" or "EditValueMultiline:
// <title>"), `current` shown to be changed. With a desktop dialog ("DialogsAvailable") the answer comes
// before this returns; otherwise the game's prompt opens on top and the answer comes when the player confirms
// it. False when the question could not be asked at all (a prompt is open already).
bool Screens_AskText(const char* dialogName, const char* current, TextPromptAnswer answered);

// Runs with the chosen file named as the game opens it (relative to a search path); never on cancel.
using FileAnswer = std::function<void(const char* path)>;

// The reply key the game's file picker answers a Screens_AskFile question under; the screen manager hands
// that reply to the asker instead of the screen below the picker (for the UI editor, the edited screen).
extern const char kFileAnswerKey[];

// Asks for a file: with a desktop dialog ("DialogsAvailable") through "OpenFileDialog" with `filters`, the
// answer before this returns (a file under no search path is reported and not answered); otherwise the
// game's file picker opens over the top screen on the files of `folder` (and its subfolders) matching
// `wildcard`, the UI editor off until the picker leaves. False when a question is open already.
bool Screens_AskFile(const char* filters, const char* folder, const char* wildcard, FileAnswer answered);
// For the screen manager: true when a message is the picker's answer to the open question (then the asker
// has it); and, once a prompt or the question's picker has left the stack (chosen or cancelled), the UI
// editor back as it was.
bool Screens_TakeFileAnswer(const char* key, const char* value);
void Screens_OnScreenLeft(Screen* screen);
