// The UI script functions: Squirrel natives through which screen scripts read and change components, move
// screens on the stack, send screen messages, read the UI clock and localise texts, numbers and times.
#pragma once

#include "cv/String.h"
#include "squirrel.h"

class UIComp;
class UISet;
class Screen;

// One documented native as the script manager's registry takes it.
struct UIScriptFunction
{
    const char* name;
    SQFUNCTION function;
    const char* returnType;
    const char* parameters;
    const char* help;
};

// What the natives need of the layers above the framework; every member may be null.
struct UIScriptHooks
{
    // The script manager's documented-function registry; null: the functions are not registered.
    void (*registerFunction)(const char* name, SQFUNCTION function, const char* returnType,
                             const char* parameters, const char* help);
    // The script manager's main VM (autoexec.nut and console input); null: none.
    HSQUIRRELVM (*getMainVM)();
};
UIScriptHooks& UIScript_Hooks();

// The 27 functions in their registration order.
int UIScript_GetFunctionCount();
const UIScriptFunction* UIScript_GetFunction(int index);

// The UI set whose event script runs in the VM: its owner pointer, when that is a set the screens know
// (a screen's set or the template set); null otherwise.
UISet* UIScript_GetCallingSet(HSQUIRRELVM vm);
// The screen owning the calling set; null without one (main VM, template set).
Screen* UIScript_GetCallingScreen(HSQUIRRELVM vm);
// The animation key of the UI clock for a cycle in seconds (0 up to just below 1).
float UIScript_GetAnimationKey(int64_t uiTimeMs, float cycleSeconds);
