// The framework core's entry points to the shared editor screens: popups, the value selector and the
// colour picker. The screens themselves belong to the tools; they are reached by name.
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"

void EmberlineCore::ShowPopup(const char* title, const char* text, const char* buttons, Screen* replyScreen,
                              const char* replyKey)
{
    GetScreenManager().ShowPopup(title, text, buttons, replyScreen, replyKey);
}

void EmberlineCore::OpenValueSelector(const char* title, Screen* replyScreen, const char* replyKey,
                                      const Array<String>& values, const char* currentValue,
                                      bool enableSelectNone)
{
    ScreenManager& manager = GetScreenManager();
    Screen* selector = Screen::FindScreen("EditorValueSelector");
    if (selector == nullptr)
    {
        return;
    }
    EditorValueSelectorRequest request;
    request.title = title;
    request.replyScreen = replyScreen != nullptr ? replyScreen : manager.PeekScreen(0);
    request.replyKey = replyKey;
    request.values = &values;
    request.currentValue = currentValue;
    request.enableSelectNone = enableSelectNone;
    // The selector fills its components, so it needs its UI set before the request.
    Screen::EnsurePreloaded(selector);
    manager.SendScreenObjectMessage(selector, "OpenValueSelector", &request);
    manager.PushScreen(selector, 0);
}

void EmberlineCore::OpenColorPicker(const char* title, const char* replyKey, const Color& initial)
{
    ScreenManager& manager = GetScreenManager();
    Screen* picker = Screen::FindScreen("ColorPicker");
    if (picker == nullptr)
    {
        return;
    }
    EditorColorPickerRequest request;
    request.title = title;
    request.replyKey = replyKey;
    request.color = initial;
    Screen::EnsurePreloaded(picker);
    manager.SendScreenObjectMessage(picker, "OpenColorPicker", &request);
    manager.PushScreen(picker, 0);
}
