// The editors menu, from which a developer enters the content tools, and the editor popup that answers the
// caption of the pressed button.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenEditors : public Screen
{
  public:
    ScreenEditors();
    bool Preload() override;
    void Update(float dt) override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Back" button does.
    void OnBackAction() override;
    void OnScreenMessage(const char* key, const char* value) override;

    // Resets the current stage to an empty 20 by 16 stage and opens the stage editor in restart mode.
    static void OpenStageEditorOnNewStage();
    // Loads the stage file into the current stage and opens the stage editor on it.
    static void OpenStageEditorOnFile(const char* fileName);
};

class ScreenEditorPopup : public Screen
{
  public:
    ScreenEditorPopup();
    bool Preload() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    // The other way to fill the popup before pushing it: "Buttons", "ReplyScreen" (a screen name) and
    // "ReplyKey".
    void OnScreenMessage(const char* key, const char* value) override;

    // Comma-separated captions; a comma at the very end counts an empty last caption.
    static int CountCaptions(const char* captions);
    // The i-th caption (empty past the end; a caption of 1023 characters or more gives an empty text).
    static String GetCaption(const char* captions, int index);

    String buttons;
    Screen* replyScreen = nullptr;
    String replyKey;
    String answer;
};
