// The select stage object sub-screen: the user points at one stage object (or none) and the screen below
// receives its handle under the return key.
#pragma once

#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "stage_editor/EditorCamera.h"

class StageObject;

class ScreenStageEditorSelectStageObject : public Screen
{
  public:
    ScreenStageEditorSelectStageObject();
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // The chosen object's handle as "%d", "0" for none.
    static String FormatAnswer(const StageObject* object);
    void SendAnswer();

    StageObject* chosen = nullptr;
    String returnKey = String("SelectedStageObject");
    // Every kind can be hovered.
    EditorSelection hover;
    EditorCamera camera;
};
