// The UI script functions. Arguments are read with typed getters after a check of the stack's height, so a
// missing or mistyped argument ends a function silently with a null result; only unknown properties,
// missing "selector_on_enter" components and naming errors are reported.
#include "framework/screens/UIScriptFunctions.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "ScreenEngine.h"
#include "cv/LocalizationManager.h"
#include "cv/Memory.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompScriptable.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"
#include "cv/UnsetHook.h"

using namespace screens;

namespace
{
// Lets Squirrel scripts drive the screens: each native function reads its arguments from the VM
// stack, finds the screen or component it concerns and passes the work to the screen manager, a
// component or the localization manager. Functions that act on "the calling" screen find it
// through the VM's foreign pointer, which is matched against the known UI sets. The table near the
// end ties script names to functions, and RegisterUIScriptFunctions hands its rows to the hook
// kept here, so the hooks must be filled before that call. A function returns 1 when it leaves a
// result on top of the stack and 0 for a null result.
UIScriptHooks s_hooks = {};

ScreenManager& M()
{
    return GetScreenManager();
}

// Squirrel puts the call's "this" at index 1, so script arguments start at 2: a call with one
// argument has a top of 2, and index 3 counts as missing.
bool HasArgument(HSQUIRRELVM vm, SQInteger index)
{
    return vm != nullptr && sq_gettop(vm) >= index;
}

// A missing argument and an explicit null are treated alike, which is how the optional parameters
// are told apart from mistyped ones.
bool IsNullArgument(HSQUIRRELVM vm, SQInteger index)
{
    return !HasArgument(vm, index) || sq_gettype(vm, index) == OT_NULL;
}

// The type is tested first, so numbers are not turned into text. The pointer belongs to the VM's
// string and is not to be freed or kept after the call; on failure the output is left untouched.
bool GetString(HSQUIRRELVM vm, SQInteger index, const char** out)
{
    const SQChar* text = nullptr;
    if (!HasArgument(vm, index) || sq_gettype(vm, index) != OT_STRING ||
        SQ_FAILED(sq_getstring(vm, index, &text)))
    {
        return false;
    }
    *out = text;
    return true;
}

// The height test comes first so that the stack is not read above its top. Squirrel converts a
// float here, so 2.7 is read as 2.
bool GetInteger(HSQUIRRELVM vm, SQInteger index, SQInteger* out)
{
    return HasArgument(vm, index) && SQ_SUCCEEDED(sq_getinteger(vm, index, out));
}

bool GetFloat(HSQUIRRELVM vm, SQInteger index, float* out)
{
    SQFloat value = 0;
    if (!HasArgument(vm, index) || SQ_FAILED(sq_getfloat(vm, index, &value)))
    {
        return false;
    }
    *out = (float)value;
    return true;
}

// Only a real boolean is accepted: a script passing 1 instead of true gets false back from here,
// and the calling function ends without effect.
bool GetBool(HSQUIRRELVM vm, SQInteger index, bool* out)
{
    SQBool value = SQFalse;
    if (!HasArgument(vm, index) || SQ_FAILED(sq_getbool(vm, index, &value)))
    {
        return false;
    }
    *out = value != SQFalse;
    return true;
}

// SQInteger can be wider than int. A script value of 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
int ClampToInt(SQInteger value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : (int)value;
}

// Pushes exactly one value in both cases, text or null, and returns 1 so that a script function
// can return the call directly.
SQInteger PushString(HSQUIRRELVM vm, const char* text)
{
    if (text == nullptr)
    {
        sq_pushnull(vm);
    }
    else
    {
        // The length -1 makes Squirrel measure the text up to its terminator. The VM makes its own
        // copy, so the caller's text need not outlive the call.
        sq_pushstring(vm, text, -1);
    }
    return 1;
}

// The calling screen's component of that name; null without a calling set or component.
UIComp* CallingComp(HSQUIRRELVM vm, const char* compName)
{
    UISet* set = UIScript_GetCallingSet(vm);
    return set != nullptr ? set->GetComp(compName) : nullptr;
}

// Gives an empty text in place of null, so the result can go straight into strcmp and "%s".
const char* SetFileName(const UISet* set)
{
    return set != nullptr && set->fileName != nullptr ? set->fileName : "";
}

// Only a warning for developers: the lookup that follows still runs with the full name, colon
// included.
void ReportColonName(const char* function, const char* compName)
{
    if (Framework_IsDeveloperMode() && strchr(compName, ':') != nullptr)
    {
        UI_Report(1, "%s component name is '%s'. name:property notation is not supported anymore.", function,
                  compName);
    }
}

const char kCustomPrefix[] = "scriptable.custom.";
// The terminator is not counted, which leaves 18. Skipping that many characters turns
// "scriptable.custom.color" into the bare key "color".
const size_t kCustomPrefixLength = sizeof(kCustomPrefix) - 1;

SQInteger UI_AddTemplatesFromFile(HSQUIRRELVM vm)
{
    const char* file = nullptr;
    if (!GetString(vm, 2, &file))
    {
        return 0;
    }
    if (M().templateSet != nullptr)
    {
        M().templateSet->LoadFromFile(file);
    }
    return 0;
}

SQInteger UI_SetDefaultEventScript(HSQUIRRELVM vm)
{
    const char* file = nullptr;
    if (GetString(vm, 2, &file))
    {
        // The manager and the UI context each hold their own copy of the name, so both are set
        // together to keep them the same.
        M().defaultEventScript.Assign(file);
        UI_GetContext()->defaultEventScript.Assign(file);
    }
    return 0;
}

// Names each screen after its file's path below the folder: with the folder "ui/screens", the file
// "ui/screens/menu/main.xml" gives the screen "menu/main". Files that do not fit are skipped one
// by one and do not end the run.
SQInteger UI_CreateScreensFromFolder(HSQUIRRELVM vm)
{
    const char* folder = nullptr;
    if (!GetString(vm, 2, &folder))
    {
        return 0;
    }
    cv_api_t* api = Api();
    if (api == nullptr || api->file == nullptr || api->file->FindFiles == nullptr)
    {
        return 0;
    }
    cv_string_list_t* list = api->file->FindFiles(folder, "*.xml", false);
    if (list == nullptr)
    {
        return 0;
    }
    size_t folderLength = strlen(folder);
    for (int i = 0; i < list->count; ++i)
    {
        const char* path = list->items != nullptr ? list->items[i] : nullptr;
        if (path == nullptr)
        {
            continue;
        }
        // The name is cut out by the folder's length, which is only right when the path begins
        // with exactly that text.
        if (strncmp(path, folder, folderLength) != 0)
        {
            UI_DeveloperPrint("File '%s' does not reside in folder '%s'", path, folder);
            continue;
        }
        size_t length = strlen(path);
        // The length test keeps the pointer for the last four characters from falling before the
        // start of a short path.
        if (length < 4 || strcmp(path + length - 4, ".xml") != 0)
        {
            continue;
        }
        const char* rest = path + folderLength;
        // Accepts the folder written with or without its closing slash; otherwise the screen name
        // could begin with one.
        if (*rest == '/')
        {
            ++rest;
        }
        String screenName(rest);
        screenName.Replace(".xml", "");
        Screen* existing = Screen::FindScreen(screenName.CStr());
        if (existing != nullptr && existing->uiSet != nullptr &&
            strcmp(SetFileName(existing->uiSet), path) != 0)
        {
            // The clash is only reported. The creating call below is still made with the same name
            // and path.
            UI_Report(
                1,
                "UI_CreateScreensFromFolder: Screen '%s' already exists with other UI definition than '%s'",
                screenName.CStr(), path);
        }
        M().CreateScreenFromTemplate(screenName.CStr(), path);
    }
    // The list came from the engine's file interface and goes back through it. Inside the loop
    // unfit files use continue, not return, so that this point is reached.
    if (api->FreeStringList != nullptr)
    {
        api->FreeStringList(list);
    }
    return 0;
}

// Looks among the component's own properties first, then among the free text properties of a
// scriptable component, and reports the name if neither has it. The value to set starts at stack
// index 4.
SQInteger UI_SetProperty(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    const char* property = nullptr;
    if (!GetString(vm, 2, &compName) || !GetString(vm, 3, &property))
    {
        return 0;
    }
    ReportColonName("UI_SetProperty", compName);
    UISet* set = UIScript_GetCallingSet(vm);
    UIComp* comp = set != nullptr ? set->GetComp(compName) : nullptr;
    if (comp == nullptr)
    {
        return 0;
    }
    for (int i = 0; i < comp->GetNumProperties(); ++i)
    {
        UIValue* value = comp->GetPropertyByIndex(i);
        if (value == nullptr || value->name == nullptr || strcmp(value->name, property) != 0)
        {
            continue;
        }
        // A value may read several arguments (a colour reads four): those not given read as null.
        SQInteger top = sq_gettop(vm);
        // The value may take up indices 4 to 7. A script giving a single number has a top of 4, so
        // three nulls are pushed.
        for (SQInteger k = top; k < 7; ++k)
        {
            sq_pushnull(vm);
        }
        bool read = value->ReadFromScript(vm, 4);
        // Takes the padding off again, along with anything the read left behind, so the stack is
        // as the script call made it.
        sq_settop(vm, top);
        // The component is set up again only after a successful read, and only for values flagged
        // as needing it.
        if (read && (value->flags & UIVALUE_REINIT_ON_SET) != 0)
        {
            comp->Initialize();
        }
        // The first property of that name ends the search even when its value could not be read,
        // so a mistyped value is not reported as an unknown property.
        return 0;
    }
    // Both the class and the type tag must fit. A component that derives from UICompScriptable but
    // carries another type falls through to the report below.
    UICompScriptable* scriptable = dynamic_cast<UICompScriptable*>(comp);
    if (scriptable != nullptr && comp->type == UICOMP_SCRIPTABLE &&
        strncmp(property, kCustomPrefix, kCustomPrefixLength) == 0)
    {
        const char* text = nullptr;
        // Custom properties hold text only; a number or boolean leaves the old value in place
        // without a message.
        if (GetString(vm, 4, &text))
        {
            scriptable->SetCustomProperty(property + kCustomPrefixLength, text);
        }
        return 0;
    }
    UI_Report(1, "UI_SetProperty('%s', '%s', ...) unknown property in UI '%s'.", compName, property,
              SetFileName(set));
    return 0;
}

// Searches in the same order as UI_SetProperty, so a name that can be set there is found here in
// the same place.
SQInteger UI_GetProperty(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    const char* property = nullptr;
    if (!GetString(vm, 2, &compName) || !GetString(vm, 3, &property))
    {
        return 0;
    }
    ReportColonName("UI_GetProperty", compName);
    UISet* set = UIScript_GetCallingSet(vm);
    UIComp* comp = set != nullptr ? set->GetComp(compName) : nullptr;
    if (comp == nullptr)
    {
        return 0;
    }
    for (int i = 0; i < comp->GetNumProperties(); ++i)
    {
        UIValue* value = comp->GetPropertyByIndex(i);
        if (value == nullptr || value->name == nullptr || strcmp(value->name, property) != 0)
        {
            continue;
        }
        SQInteger top = sq_gettop(vm);
        if (!value->PushToScript(vm))
        {
            // A failed push may have left something on the stack; the old height is restored
            // before null is returned.
            sq_settop(vm, top);
            return 0;
        }
        return 1;
    }
    UICompScriptable* scriptable = dynamic_cast<UICompScriptable*>(comp);
    if (scriptable != nullptr && comp->type == UICOMP_SCRIPTABLE &&
        strncmp(property, kCustomPrefix, kCustomPrefixLength) == 0)
    {
        // A key never set gives null.
        return PushString(vm, scriptable->GetCustomProperty(property + kCustomPrefixLength));
    }
    UI_Report(1, "UI_GetProperty('%s', '%s') unknown property in UI '%s'.", compName, property,
              SetFileName(set));
    return 0;
}

SQInteger UI_SetVisible(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    bool visible = false;
    if (!GetString(vm, 2, &compName) || !GetBool(vm, 3, &visible))
    {
        return 0;
    }
    ScreenManager::SetCompVisible(CallingComp(vm, compName), visible);
    return 0;
}

SQInteger UI_SetVisibleWithAnimation(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    bool visible = false;
    if (!GetString(vm, 2, &compName) || !GetBool(vm, 3, &visible))
    {
        return 0;
    }
    ScreenManager::SetCompVisibleWithAnimation(CallingComp(vm, compName), visible);
    return 0;
}

// Returns a new array of three floats, x, y and depth in that order, or null when the calling set
// has no such component.
SQInteger UI_GetComponentPositionOnScreen(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    if (!GetString(vm, 2, &compName))
    {
        return 0;
    }
    UIComp* comp = CallingComp(vm, compName);
    if (comp == nullptr)
    {
        return 0;
    }
    UIPoint position = comp->GetPosition();
    float depth = comp->GetDepth();
    sq_newarray(vm, 0);
    const float values[3] = {position.x, position.y, depth};
    for (float v : values)
    {
        sq_pushfloat(vm, v);
        // The append takes the float off the top and adds it to the array just below it, at -2.
        // After the loop the array alone is left on top as the result.
        sq_arrayappend(vm, -2);
    }
    return 1;
}

SQInteger UI_AddDropDownListLine(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    const char* id = nullptr;
    const char* text = nullptr;
    if (!GetString(vm, 2, &compName) || !GetString(vm, 3, &id) || !GetString(vm, 4, &text))
    {
        return 0;
    }
    UIComp* comp = CallingComp(vm, compName);
    UICompDropDownList* list = dynamic_cast<UICompDropDownList*>(comp);
    // The cast gives null both for a missing component and for one of another class, so the type
    // is read only once a component is known to exist.
    if (list != nullptr && comp->type == UICOMP_DROPDOWNLIST)
    {
        list->AddLine(id, text);
    }
    return 0;
}

SQInteger UI_RemoveAllDropDownListLines(HSQUIRRELVM vm)
{
    const char* compName = nullptr;
    if (!GetString(vm, 2, &compName))
    {
        return 0;
    }
    UIComp* comp = CallingComp(vm, compName);
    UICompDropDownList* list = dynamic_cast<UICompDropDownList*>(comp);
    if (list != nullptr && comp->type == UICOMP_DROPDOWNLIST)
    {
        list->RemoveAllLines();
    }
    return 0;
}

SQInteger UI_SendScreenMessage(HSQUIRRELVM vm)
{
    const char* screenName = nullptr;
    const char* key = nullptr;
    const char* value = nullptr;
    if (!GetString(vm, 2, &screenName) || !GetString(vm, 3, &key) || !GetString(vm, 4, &value))
    {
        return 0;
    }
    M().SendScreenMessage(Screen::GetScreen(screenName), key, value);
    return 0;
}

SQInteger UI_PushScreen(HSQUIRRELVM vm)
{
    const char* screenName = nullptr;
    if (GetString(vm, 2, &screenName))
    {
        M().PushScreenByName(screenName, 0);
    }
    return 0;
}

SQInteger UI_PeekScreen(HSQUIRRELVM vm)
{
    SQInteger depth = 0;
    // Depth stays 0, the top of the stack, when the argument is missing or null. Something given
    // that is not a number ends the call with null instead.
    if (!IsNullArgument(vm, 2) && !GetInteger(vm, 2, &depth))
    {
        return 0;
    }
    Screen* screen = M().PeekScreen(ClampToInt(depth));
    if (screen == nullptr)
    {
        return 0;
    }
    return PushString(vm, screen->GetName());
}

// Chooses the screen from the first source that applies: the name given, the screen whose script
// is calling, or, for the main VM, the top of the stack. When none of them yields one, PopScreen
// is still called, with null.
SQInteger UI_PopScreen(HSQUIRRELVM vm)
{
    Screen* screen = nullptr;
    if (!IsNullArgument(vm, 2))
    {
        const char* screenName = nullptr;
        if (!GetString(vm, 2, &screenName))
        {
            // A mistyped name must not fall back to the calling screen, or a script error would
            // pop the wrong one.
            return 0;
        }
        screen = Screen::GetScreen(screenName);
    }
    else if (sq_getforeignptr(vm) != nullptr)
    {
        // A foreign pointer that matches no known set gives null here; the main VM branch is not
        // tried after it.
        screen = UIScript_GetCallingScreen(vm);
    }
    else if (CV_HookSet(s_hooks.getMainVM, "UIScriptHooks.getMainVM") && s_hooks.getMainVM() == vm)
    {
        // The main VM reaches this branch only without a foreign pointer, so it has no calling
        // screen of its own. Going through the UI set means that a top screen without one gives
        // null.
        Screen* top = M().GetTopScreen();
        screen = top != nullptr && top->uiSet != nullptr ? top->uiSet->screen : nullptr;
    }
    M().PopScreen(screen, true);
    return 0;
}

SQInteger UI_SwitchScreen(HSQUIRRELVM vm)
{
    const char* names = nullptr;
    if (GetString(vm, 2, &names))
    {
        M().SwitchScreen(names);
    }
    return 0;
}

SQInteger UI_ListScreens(HSQUIRRELVM)
{
    ScreenManager& m = M();
    UI_DeveloperPrint("Screen stack:");
    for (int i = 0; i < m.stack.count; ++i)
    {
        UI_DeveloperPrint("%d. '%s'", i, m.stack[i]->GetName());
    }
    return 0;
}

SQInteger UI_IsScreenInStack(HSQUIRRELVM vm)
{
    const char* screenName = nullptr;
    if (!GetString(vm, 2, &screenName))
    {
        return 0;
    }
    sq_pushbool(vm, M().IsScreenInStackByName(screenName) ? SQTrue : SQFalse);
    return 1;
}

// Uses the named screen, or the calling one when the argument is missing or null. A mistyped name
// gives null rather than the calling screen's value.
SQInteger UI_GetScreenTransitionPhase(HSQUIRRELVM vm)
{
    Screen* screen = nullptr;
    if (!IsNullArgument(vm, 2))
    {
        const char* screenName = nullptr;
        if (!GetString(vm, 2, &screenName))
        {
            return 0;
        }
        screen = Screen::GetScreen(screenName);
    }
    else
    {
        screen = UIScript_GetCallingScreen(vm);
    }
    if (screen == nullptr)
    {
        return 0;
    }
    // The screen's current alpha serves as the phase; no separate progress value is read.
    sq_pushfloat(vm, screen->alpha);
    return 1;
}

SQInteger UI_SetActiveScreenProperty(HSQUIRRELVM vm)
{
    const char* property = nullptr;
    if (!GetString(vm, 2, &property))
    {
        return 0;
    }
    Screen* screen = UIScript_GetCallingScreen(vm);
    if (screen == nullptr)
    {
        return 0;
    }
    if (strcmp(property, "selector_on_enter") == 0)
    {
        const char* compName = nullptr;
        if (!GetString(vm, 3, &compName))
        {
            return 0;
        }
        // The result is stored before it is checked, so an unknown name also clears an earlier
        // selection.
        screen->initialSelectedComp = screen->GetComp(compName);
        if (screen->initialSelectedComp == nullptr)
        {
            UI_Report(1, "Component '%s' not found in screen '%s'", compName, screen->GetName());
        }
        return 0;
    }
    // Both durations share the same reading and limit; this flag only picks which of the two
    // speeds is written.
    bool enter = strcmp(property, "enter_duration") == 0;
    if (enter || strcmp(property, "leave_duration") == 0)
    {
        float duration = 0;
        if (!GetFloat(vm, 3, &duration))
        {
            return 0;
        }
        // Also catches NaN, which would otherwise stop the fade for good.
        if (!(duration >= 0.001f))
        {
            // The speed stored below is the inverse of the duration, so 0.25 seconds gives 4. This
            // floor avoids a division by zero and limits the speed to about 1000; negative
            // durations end up here too.
            duration = 0.001f;
        }
        (enter ? screen->fadeInSpeed : screen->fadeOutSpeed) = 1.0f / duration;
    }
    // Property names other than the three above arrive here with nothing changed and no message.
    return 0;
}

SQInteger UI_GetActiveScreenName(HSQUIRRELVM vm)
{
    Screen* screen = UIScript_GetCallingScreen(vm);
    if (screen == nullptr)
    {
        return 0;
    }
    return PushString(vm, screen->GetName());
}

SQInteger UI_GetNumberOfScreensInStack(HSQUIRRELVM vm)
{
    sq_pushinteger(vm, M().stack.count);
    return 1;
}

SQInteger UI_GetAnimationKeyWithCycleLength(HSQUIRRELVM vm)
{
    float cycle = 0;
    if (!GetFloat(vm, 2, &cycle))
    {
        return 0;
    }
    // The key is computed from the manager's shared UI clock and not from the time of the first
    // call, so animations with the same cycle length run in step.
    sq_pushfloat(vm, UIScript_GetAnimationKey(M().uiTimeMs, cycle));
    return 1;
}

SQInteger UI_IsIntervalElapsed(HSQUIRRELVM vm)
{
    float seconds = 0;
    if (!GetFloat(vm, 2, &seconds))
    {
        return 0;
    }
    // An interval beyond the 32-bit milliseconds of the clock (or NaN) never elapses.
    bool inRange = fabsf(seconds) < 2.0e6f;
    // The limit of 2000000 seconds is 2000000000 milliseconds, just under the 32-bit maximum of
    // 2147483647. The range is tested first, so the manager is not asked about a value outside it.
    sq_pushbool(vm, inRange && M().IsIntervalElapsed(seconds) ? SQTrue : SQFalse);
    return 1;
}

SQInteger LocalizeText(HSQUIRRELVM vm)
{
    const char* text = nullptr;
    if (!GetString(vm, 2, &text))
    {
        return 0;
    }
    // The translated text is copied into the VM at once, so the manager's pointer only has to stay
    // valid until the push is done.
    return PushString(vm, LocalizationManager::GetInstance()->Translate(text));
}

SQInteger LocalizeTextMapped(HSQUIRRELVM vm)
{
    const char* id = nullptr;
    if (!GetString(vm, 2, &id))
    {
        return 0;
    }
    return PushString(vm, LocalizationManager::GetInstance()->TranslateMapped(id));
}

SQInteger LocalizeNumber(HSQUIRRELVM vm)
{
    SQInteger number = 0;
    if (!GetInteger(vm, 2, &number))
    {
        return 0;
    }
    // The manager formats an int, so larger script integers are shown as the nearest limit.
    return PushString(vm, LocalizationManager::GetInstance()->FormatInteger(ClampToInt(number)));
}

SQInteger LocalizeTime(HSQUIRRELVM vm)
{
    SQInteger milliseconds = 0;
    if (!GetInteger(vm, 2, &milliseconds))
    {
        return 0;
    }
    // The clamp caps the time at 2147483647 milliseconds, a little under 25 days.
    return PushString(vm, LocalizationManager::GetInstance()->FormatTime(ClampToInt(milliseconds)));
}

// One row per script function: its name, the native function, then the return, parameter and help
// texts. A function without a row is not registered. The texts only describe: arguments are
// checked by the functions themselves, so a changed signature must be updated in both places.
const UIScriptFunction s_functions[] = {
    {"UI_AddTemplatesFromFile", UI_AddTemplatesFromFile, "", "string", "Adds templates from given xml file."},
    {"UI_SetDefaultEventScript", UI_SetDefaultEventScript, "", "string",
     "Sets default event script to be used when no script is found."},
    {"UI_CreateScreensFromFolder", UI_CreateScreensFromFolder, "", "string folder",
     "Creates Screens from all xml files inside given folder. Must be called before screens have been "
     "initialized (during ui/autoexec.nut)."},
    {"UI_SetProperty", UI_SetProperty, "", "string component_name,string property,<value>",
     "Sets UI component property. Parameter <value> depends on property type (float, string, integer, and so "
     "on)."},
    {"UI_GetProperty", UI_GetProperty, "", "string component_name,string property",
     "Returns the UI component property or null if component or property is not found."},
    {"UI_SetVisible", UI_SetVisible, "", "string component_name,boolean visible",
     "Sets UI component visible instantly."},
    {"UI_SetVisibleWithAnimation", UI_SetVisibleWithAnimation, "", "string component_name,boolean visible",
     "Sets UI component visible with fading in/out animation."},
    {"UI_GetComponentPositionOnScreen", UI_GetComponentPositionOnScreen, "array[x,y,z]",
     "string component_name", "Returns component position on screen."},
    {"UI_AddDropDownListLine", UI_AddDropDownListLine, "", "string component_name,string id,string text",
     "Adds given drop down list component line."},
    {"UI_RemoveAllDropDownListLines", UI_RemoveAllDropDownListLines, "", "string component_name",
     "Removes all drop down list lines."},
    {"UI_SendScreenMessage", UI_SendScreenMessage, "", "string target_screen,string key,string value",
     "Sends given key-value message to given screen."},
    {"UI_PushScreen", UI_PushScreen, "", "string screen_name", "Pushes screen on top of the screen stack."},
    {"UI_PeekScreen", UI_PeekScreen, "", "(integer at_stack_depth)",
     "Returns the name of the screen at given stack depth (depth 0 being the top). If no parameter is given, "
     "top screen is returned instead."},
    {"UI_PopScreen", UI_PopScreen, "", "(string screen_name)",
     "Pops the given screen from screen stack. If no parameter or null is given, the calling screen is "
     "popped "
     "instead."},
    {"UI_SwitchScreen", UI_SwitchScreen, "", "string screen_name",
     "Switches the screen stack to given comma separated screen list."},
    {"UI_ListScreens", UI_ListScreens, "", "", "Prints screen stack to console."},
    {"UI_IsScreenInStack", UI_IsScreenInStack, "", "string screen_name",
     "Returns true if the given screen is in the screen stack."},
    {"UI_GetScreenTransitionPhase", UI_GetScreenTransitionPhase, "float", "",
     "Returns the transition phase (float between 0 and 1) for given screen. If no parameter or null is "
     "given, "
     "uses the calling screen instead."},
    {"UI_SetActiveScreenProperty", UI_SetActiveScreenProperty, "", "string property_id,<value>",
     "Sets active screen property. Supported properties: selector_on_enter (string value), enter_duration "
     "(float value), leave_duration (float value)."},
    {"UI_GetActiveScreenName", UI_GetActiveScreenName, "", "", "Returns the name of the active screen."},
    {"UI_GetNumberOfScreensInStack", UI_GetNumberOfScreensInStack, "", "",
     "Returns the number of screens currently in screen stack."},
    {"UI_GetAnimationKeyWithCycleLength", UI_GetAnimationKeyWithCycleLength, "", "float cycle_length",
     "Returns animation key looping between 0 and 1 every cycle_length seconds."},
    {"UI_IsIntervalElapsed", UI_IsIntervalElapsed, "", "float interval_secs",
     "Returns true if given interval has elapsed since last call."},
    {"LocalizeText", LocalizeText, "string", "string text", "Returns given text localized."},
    {"LocalizeTextMapped", LocalizeTextMapped, "string", "string text_id",
     "Returns given mapped text localized to currently selected language. Mapping file is "
     "localized-texts.xml by default."},
    {"LocalizeNumber", LocalizeNumber, "string", "integer number",
     "Returns given number localized to currently selected language. For example in US the number 10000 "
     "would "
     "become '100,000'."},
    {"LocalizeTime", LocalizeTime, "string", "integer time_msecs",
     "Returns given time (in msecs) localized to format such as HH:MM:SS.MS"},
};
// Taken from the table itself, so adding a row needs no other change.
const int kFunctionCount = (int)(sizeof(s_functions) / sizeof(s_functions[0]));
} // namespace

// Returned by reference so that another layer can fill the members in place. They are tested with
// CV_HookSet before each use in this code.
UIScriptHooks& UIScript_Hooks()
{
    return s_hooks;
}

int UIScript_GetFunctionCount()
{
    return kFunctionCount;
}

// An index outside the table gives null, so a caller can walk from 0 to the count or simply until
// null.
const UIScriptFunction* UIScript_GetFunction(int index)
{
    return index >= 0 && index < kFunctionCount ? &s_functions[index] : nullptr;
}

// Finds the set by comparing addresses only; the foreign pointer itself is not followed, as it may
// point to something of another type. The template set is tried first, then the set of each screen
// in the list.
UISet* UIScript_GetCallingSet(HSQUIRRELVM vm)
{
    void* owner = vm != nullptr ? sq_getforeignptr(vm) : nullptr;
    if (owner == nullptr)
    {
        return nullptr;
    }
    // Other VMs (stage scripts) may keep pointers of their own there: only a known set is taken.
    ScreenManager& m = M();
    // The pointer is known not to be null here, so a missing template set cannot match by
    // accident; the same holds for screens without a set in the loop below.
    if (owner == m.templateSet)
    {
        return m.templateSet;
    }
    Screen* head = Screen::GetFirstScreen();
    Screen* s = head;
    while (s != nullptr)
    {
        if (s->uiSet == owner)
        {
            return s->uiSet;
        }
        s = s->next;
        // The screen list may be a ring, so coming back to its head ends the walk, as does a null
        // link.
        if (s == head)
        {
            break;
        }
    }
    return nullptr;
}

// Follows the set's own link to its screen and passes it on as it is, so callers test the result
// for null.
Screen* UIScript_GetCallingScreen(HSQUIRRELVM vm)
{
    UISet* set = UIScript_GetCallingSet(vm);
    return set != nullptr ? set->screen : nullptr;
}

float UIScript_GetAnimationKey(int64_t uiTimeMs, float cycleSeconds)
{
    // No cycle at all (or none a clock can hold) gives no animation rather than an endless key.
    if (cycleSeconds == 0.0f || !(fabsf(cycleSeconds) < 1.0e12f))
    {
        // NaN arrives here as well, because the negated comparison is true for it.
        return 0.0f;
    }
    // The limit above keeps the product at or below about 1e15, which fits into 64 bits;
    // converting a larger float could be undefined.
    int64_t cycleMs = (int64_t)(cycleSeconds * 1000.0f);
    // A cycle shorter than a millisecond, such as 0.0005 seconds, is cut to 0, and a remainder by
    // 0 must not be taken.
    int64_t clock = cycleMs != 0 ? uiTimeMs % cycleMs : uiTimeMs;
    return (float)((double)clock * 0.001 / (double)cycleSeconds);
}

// Hands each table row to the registering hook, inside the engine's synchronized section where the
// engine offers one.
void ScreenManager::RegisterUIScriptFunctions()
{
    cv_api_t* api = Api();
    cv_threading_api_t* threading = api != nullptr ? api->threading : nullptr;
    if (threading != nullptr && threading->BeginSynchronize != nullptr)
    {
        threading->BeginSynchronize();
    }
    // Without a hook nothing is registered, but control still runs on to the end of the section,
    // so that a section once begun is also ended.
    if (CV_HookSet(s_hooks.registerFunction, "UIScriptHooks.registerFunction"))
    {
        for (const UIScriptFunction& f : s_functions)
        {
            s_hooks.registerFunction(f.name, f.function, f.returnType, f.parameters, f.help);
        }
    }
    if (threading != nullptr && threading->EndSynchronize != nullptr)
    {
        threading->EndSynchronize();
    }
}
