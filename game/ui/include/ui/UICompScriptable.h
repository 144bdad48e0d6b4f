// A component whose behaviour and drawing come from its own script: the script runs in a private VM and its
// hook functions are called on update, draw, click, keys, entering and leaving the screen, and changes of
// its free-form custom properties.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"

enum
{
    UISCRIPT_ON_ENTER = 0,
    UISCRIPT_ON_LEAVE,
    UISCRIPT_ON_CLICK,
    UISCRIPT_ON_KEY_DOWN,
    UISCRIPT_ON_UPDATE,
    UISCRIPT_ON_DRAW,
    UISCRIPT_ON_CUSTOM_PROPERTY_SET,
    UISCRIPT_ON_UPDATE_LOCALIZATIONS,
    UISCRIPT_ON_DRAW_SELECTOR,
    UISCRIPT_HOOK_COUNT,
};

struct UICustomProperty
{
    String key;
    String value;
};

// The engine's name of an input code ("RETURN", "GAMEPAD_1_BUTTON_B"); "UNKNOWN" for codes without one.
const char* KeyCodeToName(int code);

class UICompScriptable : public UIComp
{
  public:
    UICompScriptable();
    ~UICompScriptable() override;

    void LoadScript(const char* path);
    void SetCustomProperty(const char* key, const char* value);
    // The custom value; null for a key never set.
    const char* GetCustomProperty(const char* key) const;
    bool HasHook(int hook) const { return hook >= 0 && hook < UISCRIPT_HOOK_COUNT && hooks[hook]; }
    virtual void DrawSelector(float selectorAlpha);

    void SetPropertyValueFromString(const char* propertyName, const char* text) override;
    String GetPropertyValueAsString(const char* propertyName) override;
    UIComp* Clone(const char* newName) override;
    bool CanResizeWidth() override { return true; }
    bool CanResizeHeight() override { return true; }
    void SetSize(float w, float h) override;
    void Update(float dt) override;
    void Draw() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    void Initialize() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    bool OnClick() override;
    bool OnKeyDown(int key) override;
    void UpdateLayout() override;
    void UpdateLocalization() override;

    bool hooks[UISCRIPT_HOOK_COUNT] = {};
    HSQUIRRELVM vm = nullptr;
    String script;
    float areaWidth = 32;
    float areaHeight = 32;
    Array<UICustomProperty*> customProperties;

  private:
    void ReleaseScript();
    void StoreCustomProperty(const char* key, const char* value);
    // Runs the hook with this component recorded as its set's current script component.
    void CallAsCurrent(int hook, const char* function, const char* text);
};
