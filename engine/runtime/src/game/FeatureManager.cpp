// The feature manager: the build's feature words and control interfaces as the game asks for them.
#include "cv/FeatureManager.h"

#include <cstdio>
#include <cstring>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/Threading.h"
#include "cv/UnsetHook.h"

namespace
{
// A copy of the caller's table, so the caller need not keep its own. FeatureManager::Initialize
// reads it, so the hooks must be set before that.
cv_script_registry_hooks_t s_scriptHooks = {};

// Limit for each list; items after the 32nd are not looked at.
const int kMaxRequirementItems = 32;
// IsItemMet copies an item into a buffer of this size plus the terminator.
const int kMaxRequirementItemLength = 511;

bool IsWordSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

// Whole-word search: an occurrence bounded by the ends of the list or a separator.
bool ListHasWord(const char* list, const char* word)
{
    // The word must not be empty: strstr finds an empty word everywhere, and the search could then
    // step past the end of the list. ProductFeatureExists turns it away first.
    size_t length = strlen(word);
    // Searching on from found + 1 matters when a longer word contains this one. For "NEWS" in
    // "NO_NEWS,NEWS" the first hit follows '_' and is refused; the second follows ',' and ends the
    // list, so it counts.
    for (const char* found = strstr(list, word); found != nullptr; found = strstr(found + 1, word))
    {
        bool startOk = found == list || IsWordSeparator(found[-1]);
        char after = found[length];
        if (startOk && (after == 0 || IsWordSeparator(after)))
        {
            return true;
        }
    }
    return false;
}

bool IsKnownInterface(const char* id)
{
    return strcmp(id, "TOUCH") == 0 || strcmp(id, "GAMEPAD") == 0 || strcmp(id, "MOUSE") == 0 ||
           strcmp(id, "KEYBOARD") == 0;
}

bool IsDeveloperProgram()
{
    cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr && program->parameters.developer_mode != 0;
}

// One item of a requirement list: its length up to the next ',' and where the next item starts (null after
// the last one).
struct RequirementItem
{
    const char* text;
    size_t length;
    const char* next;
};

// "NEWS,!ANALYST" gives length 4 with next at "!ANALYST", then length 8 with next null. A trailing
// comma yields one more, empty item. Spaces are kept as part of the item, and text points into the
// caller's list, which must outlive it.
RequirementItem ReadItem(const char* at)
{
    const char* comma = strchr(at, ',');
    RequirementItem item;
    item.text = at;
    item.length = comma != nullptr ? (size_t)(comma - at) : strlen(at);
    item.next = comma != nullptr ? comma + 1 : nullptr;
    return item;
}

// A negated item must fail the test, a plain one pass it. An empty item is never met.
bool IsItemMet(const RequirementItem& item, const FeatureManager* manager, bool interfaces)
{
    char word[kMaxRequirementItemLength + 1];
    // The length is not checked here; AreRequirementsMet must refuse items longer than
    // kMaxRequirementItemLength before calling.
    memcpy(word, item.text, item.length);
    word[item.length] = 0;
    if (word[0] == 0)
    {
        return false;
    }
    // With features "NEWS", the item "!NEWS" is not met and "!ANALYST" is.
    bool negated = word[0] == '!';
    const char* name = negated ? word + 1 : word;
    bool present =
        interfaces ? manager->IsControlInterfaceSupported(name) : manager->ProductFeatureExists(name);
    return negated ? !present : present;
}

// Null stands both for a call without the reader function and for a reader that returns null; the
// script functions below treat the two alike.
const char* StringArgument(cv_script_call_t* call)
{
    return call->GetStringArgument != nullptr ? call->GetStringArgument(call, 0) : nullptr;
}

// A Lua call without its text answers false; a Squirrel call answers nothing.
int MissingTextAnswer(cv_script_call_t* call, bool withNull)
{
    if (call->language != CV_SCRIPT_LANGUAGE_LUA)
    {
        return 0;
    }
    if (withNull)
    {
        call->PushNull(call);
    }
    else
    {
        call->PushBool(call, false);
    }
    return 1;
}
} // namespace

void CVI_SetScriptRegistryHooks(const cv_script_registry_hooks_t* hooks)
{
    s_scriptHooks = hooks != nullptr ? *hooks : cv_script_registry_hooks_t();
}

const cv_script_registry_hooks_t* CVI_GetScriptRegistryHooks()
{
    return &s_scriptHooks;
}

FeatureManager& GetFeatureManager()
{
    static FeatureManager manager;
    return manager;
}

// Back to the state before Initialize: no features, no interfaces and the three switches on.
// Script functions already registered are left alone.
void FeatureManager::Reset()
{
    features.Clear();
    controlInterfaces.Clear();
    primaryControlInterface.Clear();
    initialized = false;
    multithreadedLoading = true;
    multithreadedSaving = true;
    scrambleProfileSaves = true;
}

bool FeatureManager::Initialize()
{
    // Must come before the ProductFeatureExists calls below, which search this list and answer
    // false while it is empty.
    features.Assign(CV_Core_CallExtension("ProgramInfo", "Features"));
    controlInterfaces.Assign(CV_Core_CallExtension("ProgramInfo", "ControlInterfaces"));
    if (controlInterfaces.IsEmpty())
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "No control_interfaces parm defined in prog.xml OR outdated CV binary. Fix it.");
    }
    primaryControlInterface.Clear();
    if (!controlInterfaces.IsEmpty())
    {
        // The first item of the list is the primary interface. One longer than 1022 characters is
        // passed over, and GetPrimaryControllerInterface then answers null.
        RequirementItem first = ReadItem(controlInterfaces.CStr());
        if (first.length <= 1022)
        {
            primaryControlInterface.Assign(first.text, (int)first.length);
        }
    }
    multithreadedLoading = !ProductFeatureExists("NO_MULTITHREADED_LOADING");
    // Uses the value set just above, so the order matters: NO_MULTITHREADED_LOADING switches off
    // both, NO_MULTITHREADED_SAVING only the saving.
    multithreadedSaving = !ProductFeatureExists("NO_MULTITHREADED_SAVING") && multithreadedLoading;
    initialized = true;

    // The Lua manager refuses registrations made off the main thread outside a synchronise block.
    CV_Threading_BeginSynchronize();
    const cv_script_registry_hooks_t* hooks = CVI_GetScriptRegistryHooks();
    if (CV_HookSet(hooks->AddLuaFunction, "cv_script_registry_hooks_t.AddLuaFunction"))
    {
        hooks->AddLuaFunction("FM_ProductFeatureExists", FM_ProductFeatureExists);
        hooks->AddLuaFunction("FM_GetProductValue", FM_GetProductValue);
        hooks->AddLuaFunction("FM_UsesPackage", FM_UsesPackage);
        hooks->AddLuaFunction("FM_GetPrimaryControllerInterface", FM_GetPrimaryControllerInterface);
        hooks->AddLuaFunction("FM_IsControlInterfaceSupported", FM_IsControlInterfaceSupported);
    }
    if (CV_HookSet(hooks->RegisterSquirrelFunction, "cv_script_registry_hooks_t.RegisterSquirrelFunction"))
    {
        hooks->RegisterSquirrelFunction("FM_ProductFeatureExists", FM_ProductFeatureExists, "bool",
                                        "const char* parameter", "Does product feature exist?");
    }
    // Pairs with the begin above; a return added between the two would leave the synchronise block
    // open.
    CV_Threading_EndSynchronize();
    return true;
}

bool FeatureManager::ProductFeatureExists(const char* word) const
{
    if (word == nullptr || word[0] == 0 || features.IsEmpty())
    {
        return false;
    }
    return ListHasWord(features.CStr(), word);
}

// Asks the extension on each call and stores nothing, so unlike the feature words it does not
// depend on Initialize.
const char* FeatureManager::GetProductValue(const char* name) const
{
    return CV_Core_CallExtension("GetProductValue", name);
}

const char* FeatureManager::GetPrimaryControllerInterface() const
{
    return primaryControlInterface.IsEmpty() ? nullptr : primaryControlInterface.CStr();
}

bool FeatureManager::IsControlInterfaceSupported(const char* id) const
{
    bool known = id != nullptr && IsKnownInterface(id);
    // Comes before the null test below, so that a developer program is warned of a null id too.
    // The names are compared with their case, so "touch" is unknown.
    if (IsDeveloperProgram() && !known)
    {
        CV_Core_Report(CV_LOG_WARNING,
                       "FeatureManager::IsControlInterfaceSupported - unknown id '%s'. Valid ids are TOUCH, "
                       "MOUSE, GAMEPAD, and KEYBOARD.",
                       id != nullptr ? id : "(null)");
    }
    if (id == nullptr || controlInterfaces.IsEmpty())
    {
        return false;
    }
    // A plain substring search, as the list holds only the four names.
    return known && strstr(controlInterfaces.CStr(), id) != nullptr;
}

// Every item read from both lists must be met. A null list asks for nothing, but an empty string
// holds one empty item and so fails.
bool FeatureManager::AreRequirementsMet(const char* requiredFeatures, const char* requiredInterfaces) const
{
    if (requiredFeatures == nullptr && requiredInterfaces == nullptr)
    {
        return true;
    }
    if (requiredFeatures != nullptr)
    {
        const char* at = requiredFeatures;
        for (int i = 0; i < kMaxRequirementItems && at != nullptr; ++i)
        {
            RequirementItem item = ReadItem(at);
            if (item.length > (size_t)kMaxRequirementItemLength)
            {
                // An overlong item ends the feature checks.
                break;
            }
            if (!IsItemMet(item, this, false))
            {
                return false;
            }
            at = item.next;
        }
    }
    if (requiredInterfaces != nullptr)
    {
        const char* at = requiredInterfaces;
        for (int i = 0; i < kMaxRequirementItems && at != nullptr; ++i)
        {
            RequirementItem item = ReadItem(at);
            // The interfaces are the last check, so stopping at an overlong item means that all
            // items before it were met.
            if (item.length > (size_t)kMaxRequirementItemLength)
            {
                return true;
            }
            if (!IsItemMet(item, this, true))
            {
                return false;
            }
            at = item.next;
        }
    }
    return true;
}

bool FeatureManager::UsesPackage(const char* name) const
{
    // An empty name would match the empty component of a bare scheme root such as "res://".
    if (name == nullptr || name[0] == 0)
    {
        return false;
    }
    // The list belongs to this function and must be freed. The loop therefore ends through "found"
    // rather than a return, which would skip the release.
    cv_string_list_t* paths = CV_File_GetSearchPaths();
    bool found = false;
    for (int i = 0; paths != nullptr && i < paths->count && !found; ++i)
    {
        const char* path = paths->items[i];
        const char* last = path != nullptr ? strrchr(path, '/') : nullptr;
        if (last == nullptr)
        {
            continue;
        }
        const char* before = last;
        while (before > path && before[-1] != '/')
        {
            --before;
        }
        if (before == path)
        {
            // Fewer than two '/'.
            continue;
        }
        size_t length = (size_t)(last - before);
        if (length > 255)
        {
            continue;
        }
        // The lengths are compared first, so that a name which merely begins like the component,
        // or the reverse, does not match.
        found = strlen(name) == length && strncmp(before, name, length) == 0;
    }
    if (paths != nullptr)
    {
        CV_Core_FreeStringList(paths);
    }
    return found;
}

const char* FeatureManager::GetPlatformString()
{
    // One buffer serves all calls: the next call overwrites the text an earlier caller still
    // points to. Longer text is cut to 127 characters.
    static char text[128];
    const char* platform = CV_Core_CallExtension("PlatformInfo", "PlatformId");
    const char* size = CV_Core_CallExtension("PlatformInfo", "ScreenSizeId");
    if (size != nullptr)
    {
        snprintf(text, sizeof(text), "%s/%s", platform != nullptr ? platform : "", size);
    }
    else
    {
        snprintf(text, sizeof(text), "%s", platform != nullptr ? platform : "");
    }
    return text;
}

bool FeatureManager::IsGamepadConnected()
{
    for (int pad = 0; pad < 4; ++pad)
    {
        // The four pads are asked at codes 800, 864, 928 and 992; the first non-zero state ends
        // the search.
        if (CV_Core_GetKeyState(800 + 64 * pad) != 0)
        {
            return true;
        }
    }
    return false;
}

int FM_ProductFeatureExists(cv_script_call_t* call)
{
    const char* word = StringArgument(call);
    if (word == nullptr)
    {
        return MissingTextAnswer(call, false);
    }
    call->PushBool(call, GetFeatureManager().ProductFeatureExists(word));
    return 1;
}

int FM_GetProductValue(cv_script_call_t* call)
{
    const char* name = StringArgument(call);
    if (name == nullptr)
    {
        return MissingTextAnswer(call, true);
    }
    call->PushString(call, GetFeatureManager().GetProductValue(name));
    return 1;
}

int FM_UsesPackage(cv_script_call_t* call)
{
    const char* name = StringArgument(call);
    if (name == nullptr)
    {
        return MissingTextAnswer(call, false);
    }
    call->PushBool(call, GetFeatureManager().UsesPackage(name));
    return 1;
}

int FM_GetPrimaryControllerInterface(cv_script_call_t* call)
{
    // The primary interface may be null, so PushString has to accept a null text.
    call->PushString(call, GetFeatureManager().GetPrimaryControllerInterface());
    return 1;
}

int FM_IsControlInterfaceSupported(cv_script_call_t* call)
{
    const char* id = StringArgument(call);
    if (id == nullptr)
    {
        return MissingTextAnswer(call, false);
    }
    call->PushBool(call, GetFeatureManager().IsControlInterfaceSupported(id));
    return 1;
}
