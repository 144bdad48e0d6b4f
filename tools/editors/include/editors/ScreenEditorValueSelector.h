// Picks one text of a list given by the caller, with a filter field; the chosen text (or no value, for the
// select-none choice) is answered to the reply screen.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "editors/EditorCommon.h"
#include "framework/screens/Screen.h"

class ScreenEditorValueSelector : public Screen
{
  public:
    ScreenEditorValueSelector();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    bool OnClick(UIComp* comp) override;
    // Escape does what the "Cancel" button does.
    void OnBackAction() override;
    bool OnInputEvent(cv_event_t* event) override;
    // "OpenValueSelector" with an EditorValueSelectorRequest (EmberlineCore::OpenValueSelector).
    void OnScreenObjectMessage(const char* key, void* object) override;

    void FillList();
    // Sends the selected line to the reply screen (or prints the failure) and pops the selector.
    void Choose();
    void SelectNone();
    void Cancel();

    Array<String> values;
    Screen* replyScreen = nullptr;
    String replyKey;
    String currentValue;
    bool enableSelectNone = false;
    String filter;
    EditorDoublePress press;
};
