/*
 * Holds the settings that the UI code shares: the layout area and its scales, the table of host
 * hooks, the script runner and the report hook. Setters write to file-level statics and getters
 * hand out pointers or references to them, so a reference taken earlier also sees later changes.
 * Messages are formatted once, offered to the report hook and then passed on to the core.
 * Requirement checks go to a hook if there is one, otherwise comma lists are split and tested word
 * by word. The script helpers at the end reach Squirrel through its root table and put the stack
 * top back when done.
 */
#include "ui/UIContext.h"

#include <cstdarg>
#include <cstring>

#include "cv/Core.h"
#include "cv/State.h"
#include "squirrel.h"

namespace
{
UIContext s_context;
UIHooks s_hooks;
UIScriptRunner* s_scriptRunner = nullptr;
cv_ui_report_hook_t s_reportHook = nullptr;
void* s_reportUser = nullptr;
String s_controlInterfaces;
// Kept apart from the string so that an empty list set on purpose still replaces the one in
// g_cvState; passing null switches back to that one.
bool s_controlInterfacesSet = false;

// Zero counts as a delimiter so that the last word of a list can match.
bool IsWordDelimiter(char c)
{
    return c == 0 || c == ' ' || c == ',' || c == ';';
}
} // namespace

UIContext* UI_GetContext()
{
    return &s_context;
}

void UI_SetArea(int width, int height, float offsetX, float offsetY, int referenceWidth, int referenceHeight)
{
    // Sizes are raised to at least 16 and a reference below 1 falls back to the clamped size, so
    // the divisions below have no zero divisor and the fallback gives a scale of 1. For 1280x720
    // with a reference of 640x480, scaleX is 2, scaleY and minScale are 1.5 and depthRange is 720.
    s_context.width = width < 16 ? 16 : width;
    s_context.height = height < 16 ? 16 : height;
    s_context.offsetX = offsetX;
    s_context.offsetY = offsetY;
    s_context.referenceWidth = referenceWidth < 1 ? s_context.width : referenceWidth;
    s_context.referenceHeight = referenceHeight < 1 ? s_context.height : referenceHeight;
    s_context.depthRange = (float)(s_context.width < s_context.height ? s_context.width : s_context.height);
    s_context.scaleX = (float)s_context.width / (float)s_context.referenceWidth;
    s_context.scaleY = (float)s_context.height / (float)s_context.referenceHeight;
    s_context.minScale = s_context.scaleX < s_context.scaleY ? s_context.scaleX : s_context.scaleY;
}

void UI_SetScriptRunner(UIScriptRunner* runner)
{
    s_scriptRunner = runner;
}

UIScriptRunner* UI_GetScriptRunner()
{
    return s_scriptRunner;
}

void UI_SetHooks(const UIHooks* hooks)
{
    // The table is copied, so the caller's struct need not outlive the call. Null puts back a
    // default-constructed table.
    s_hooks = hooks != nullptr ? *hooks : UIHooks();
}

const UIHooks& UI_GetHooks()
{
    return s_hooks;
}

namespace
{
struct SetDeletedListener
{
    cv_ui_set_deleted_hook_t hook;
    void* user;
};
// Plain storage: listeners may come and go during static destruction.
SetDeletedListener s_setListeners[8];
int s_setListenerCount = 0;
} // namespace

void UI_AddSetDeletedListener(cv_ui_set_deleted_hook_t hook, void* user)
{
    if (hook == nullptr)
    {
        return;
    }
    // A listener is identified by hook and user together. A repeated pair is ignored, so one
    // removal is enough to undo any number of adds.
    for (int i = 0; i < s_setListenerCount; ++i)
    {
        if (s_setListeners[i].hook == hook && s_setListeners[i].user == user)
        {
            return;
        }
    }
    if (s_setListenerCount >= 8)
    {
        UI_Report(1, "UI_AddSetDeletedListener: too many listeners");
        return;
    }
    s_setListeners[s_setListenerCount++] = {hook, user};
}

void UI_RemoveSetDeletedListener(cv_ui_set_deleted_hook_t hook, void* user)
{
    for (int i = 0; i < s_setListenerCount; ++i)
    {
        if (s_setListeners[i].hook == hook && s_setListeners[i].user == user)
        {
            // The last entry fills the gap, so the order of listeners is not kept.
            s_setListeners[i] = s_setListeners[--s_setListenerCount];
            return;
        }
    }
}

void UI_NotifySetDeleted(UISet* set)
{
    // A listener may remove itself while it is told.
    for (int i = s_setListenerCount - 1; i >= 0; --i)
    {
        // When listener i removes itself, the entry moved into its place comes from the end and
        // has already been told, so going down to i - 1 skips nobody. The count is read again
        // because one listener may remove several and leave i past the end.
        if (i < s_setListenerCount)
        {
            s_setListeners[i].hook(set, s_setListeners[i].user);
        }
    }
}

void UI_SetReportHook(cv_ui_report_hook_t hook, void* user)
{
    s_reportHook = hook;
    s_reportUser = user;
}

int UI_Report(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String text = String::FormatV(format, args);
    va_end(args);
    if (s_reportHook != nullptr)
    {
        s_reportHook(severity, text.CStr(), s_reportUser);
    }
    // The finished text goes through "%s" so that a percent sign in it is not taken for a format.
    return CV_Core_Report(severity, "%s", text.CStr());
}

void UI_Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String text = String::FormatV(format, args);
    va_end(args);
    if (s_reportHook != nullptr)
    {
        s_reportHook(level, text.CStr(), s_reportUser);
    }
    CV_Core_Log(level, "%s", text.CStr());
}

void UI_DeveloperPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    String text = String::FormatV(format, args);
    va_end(args);
    if (s_reportHook != nullptr)
    {
        // This function has no level parameter, so the hook gets -1 in its place.
        s_reportHook(-1, text.CStr(), s_reportUser);
    }
    CV_Core_DeveloperPrint("%s", text.CStr());
}

// Finds a whole word, not a part of one. In "touchpad,touch" the word "touch" is first met at 0,
// where 'p' follows and the hit is refused, then at 9, between a comma and the end, where it
// counts.
bool UI_ListHasWord(const char* list, const char* word)
{
    if (list == nullptr || word == nullptr || word[0] == 0)
    {
        return false;
    }
    size_t length = strlen(word);
    for (const char* p = strstr(list, word); p != nullptr; p = strstr(p + 1, word))
    {
        if ((p == list || IsWordDelimiter(p[-1])) && IsWordDelimiter(p[length]))
        {
            return true;
        }
    }
    return false;
}

void UI_SetControlInterfaces(const char* list)
{
    s_controlInterfaces.Assign(list);
    s_controlInterfacesSet = list != nullptr;
}

namespace
{
// Every comma-separated item of the list must hold; test answers whether a word is enabled.
bool ItemsHold(const char* list, bool (*test)(const char* word))
{
    if (list == nullptr)
    {
        return true;
    }
    const char* p = list;
    // The walk ends after 32 items or at an item of 512 characters or more; what lies beyond has
    // no say in the result.
    for (int item = 0; item < 32 && *p != 0; ++item)
    {
        const char* end = strchr(p, ',');
        size_t length = end != nullptr ? (size_t)(end - p) : strlen(p);
        if (length >= 512)
        {
            break;
        }
        char word[512];
        memcpy(word, p, length);
        word[length] = 0;
        char* start = word;
        while (*start == ' ')
        {
            ++start;
        }
        size_t n = strlen(start);
        while (n > 0 && start[n - 1] == ' ')
        {
            start[--n] = 0;
        }
        bool negated = start[0] == '!';
        const char* name = negated ? start + 1 : start;
        // An item fails when the test answers the opposite of what it asks for: "!touch" fails if
        // touch is enabled, "touch" fails if it is not. An item that is blank after trimming is
        // passed over.
        if (name[0] != 0 && test(name) == negated)
        {
            return false;
        }
        if (end == nullptr)
        {
            break;
        }
        p = end + 1;
    }
    return true;
}

bool FeatureEnabled(const char* word)
{
    return CV_Core_IsFeatureEnabled(word);
}

bool ControlInterfacePresent(const char* word)
{
    const char* list =
        s_controlInterfacesSet ? s_controlInterfaces.CStr() : g_cvState.control_interfaces.CStr();
    return UI_ListHasWord(list, word);
}
} // namespace

bool UI_AreRequirementsMet(const char* features, const char* controlInterfaces)
{
    // A hook replaces both list checks completely; its answer is final.
    if (s_hooks.areRequirementsMet != nullptr)
    {
        return s_hooks.areRequirementsMet(features, controlInterfaces);
    }
    return ItemsHold(features, FeatureEnabled) && ItemsHold(controlInterfaces, ControlInterfacePresent);
}

void UIScriptRunner::SetRootString(HSQUIRRELVM vm, const char* key, const char* value)
{
    if (vm == nullptr || key == nullptr)
    {
        return;
    }
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, key, -1);
    sq_pushstring(vm, value != nullptr ? value : "", -1);
    // The key and value are on top, so the table is at -3. The call takes both off the stack and
    // overwrites a slot of the same name; restoring the top then removes the table.
    sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
}

namespace
{
// Pushes the root function and the root table as "this"; false (stack restored) when there is none.
bool PushRootFunction(HSQUIRRELVM vm, const char* name, SQInteger top)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    // sq_get replaces the key with the function it found. The root table under it stays on the
    // stack, so callers must restore the top they saved.
    if (SQ_FAILED(sq_get(vm, -2)))
    {
        sq_settop(vm, top);
        return false;
    }
    sq_pushroottable(vm);
    return true;
}
} // namespace

void UIScriptRunner::CallFunctionWithFloat(HSQUIRRELVM vm, const char* name, float value)
{
    if (vm == nullptr || name == nullptr)
    {
        return;
    }
    SQInteger top = sq_gettop(vm);
    if (PushRootFunction(vm, name, top))
    {
        sq_pushfloat(vm, value);
        // The parameter count includes the root table pushed as "this", hence 2 for one argument
        // and 3 for two.
        sq_call(vm, 2, SQFalse, SQTrue);
    }
    // sq_call leaves the function itself on the stack, and this removes it together with the root
    // table, whether or not the call succeeded.
    sq_settop(vm, top);
}

void UIScriptRunner::CallFunctionWithStrings(HSQUIRRELVM vm, const char* name, const char* a, const char* b)
{
    if (vm == nullptr || name == nullptr)
    {
        return;
    }
    SQInteger top = sq_gettop(vm);
    if (PushRootFunction(vm, name, top))
    {
        sq_pushstring(vm, a != nullptr ? a : "", -1);
        sq_pushstring(vm, b != nullptr ? b : "", -1);
        sq_call(vm, 3, SQFalse, SQTrue);
    }
    sq_settop(vm, top);
}
