// Sets a colour with four sliders, shows it with its hexadecimal code and answers it as text
// "r,g,b,a" to the screen beneath the picker.
#pragma once

#include "cv/Color.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"

class ScreenColorPicker : public Screen
{
  public:
    ScreenColorPicker();
    bool Preload() override;
    void Draw() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }
    void OnScreenMessage(const char* key, const char* value) override;
    // "OpenColorPicker" with an EditorColorPickerRequest.
    void OnScreenObjectMessage(const char* key, void* object) override;

    // Sliders, preview and hex code from `color`.
    void ShowColor();
    // "%.2x%.2x%.2x%.2x", each channel times 255 truncated (channels limited to 0..1 first).
    static String FormatHex(const Color& color);
    // "%.2f,%.2f,%.2f,%.2f".
    static String FormatAnswer(const Color& color);
    // The "InitialColor" rule: a part missing for want of a comma is 1, an empty part after a final comma
    // is 0 and so is every later part, a part of 512 characters or more is 1; null gives 1 for all.
    static Color ParseColor(const char* text);

    Color color = {1.0f, 1.0f, 1.0f, 1.0f};
    String replyKey;
    String answer;
    bool cancelled = false;
};
