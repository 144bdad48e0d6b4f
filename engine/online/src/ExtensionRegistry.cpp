// The extension module registry: modules newest first, one resolved implementation per service, and the
// engine host's hooks that run them at start-up, every frame and at shutdown.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "OnlineInternal.h"
#include "cv/Core.h"
#include "cv/Engine.h"
#include "cv/OnlineServices.h"

namespace
{
// Decides which registered module supplies each online service and drives the chosen
// implementations for the engine host. CVI_OnlineInstall gives the host four factories and a hook
// table; a factory wraps one entry of s_modules in a record whose function pointers lead back to
// that module. Resolving then fills s_current, used for lookup by type, and s_resolved, used for
// the initialise, update and shutdown passes. Both hold borrowed pointers into the modules, so
// modules must be able to name their implementations before resolving and the pointers must be
// dropped once the modules are deleted.
Array<ExtensionModule*> s_modules;
// Filled in the order of kRules, which is therefore also the order of initialisation, update and
// shutdown.
Array<BaseImplementation*> s_resolved;
// Indexed directly by the IMPLEMENTATION_ constant, so a new constant of 9 or more needs a larger
// array here and a new bound in CVI_GetImplementation.
BaseImplementation* s_current[9];

// One row per service that can be resolved. A type without a row stays null in s_current even when
// a module offers it.
struct ServiceRule
{
    int type;
    const char* gate; // feature word that must be on, or null
    // Used as a printf format with the module's name as its one argument, so it must hold exactly
    // one %s.
    const char* line;
    bool system; // CV_Core_Log level 3 instead of a developer print
};

// Row order matters: cloud comes first, so it is initialised before the services resolved after
// it.
const ServiceRule kRules[] = {
    {IMPLEMENTATION_CLOUD, nullptr, "Using Cloud implementation from module '%s'", true},
    {IMPLEMENTATION_LEADERBOARDS, "LEADERBOARDS", "Using Leaderboards implementation from module '%s'",
     false},
    {IMPLEMENTATION_ACHIEVEMENT, "ACHIEVEMENTS", "Using Achievements implementation from module '%s'", false},
    {IMPLEMENTATION_STATISTIC, nullptr, "Using Statistic implementation from module '%s'", false},
    {IMPLEMENTATION_SOCIAL, nullptr, "Using Social implementation from module '%s'", false},
    {IMPLEMENTATION_UGC, nullptr, "Using UGC implementation from module '%s'", false},
    {IMPLEMENTATION_NOTIFICATION, nullptr, "Using Notification implementation from module '%s'", false},
};

// Host adapters: one engine record per registered module.
ExtensionModule* ModuleOf(cv_extension_module_t* record)
{
    // The user field is set by MakeRecord and is the only link from the host's record to the
    // module.
    return static_cast<ExtensionModule*>(record->user);
}

const char* AdapterGetName(cv_extension_module_t* record)
{
    return ModuleOf(record)->GetName();
}
bool AdapterInitialize(cv_extension_module_t* record, cv_api_t* api)
{
    return ModuleOf(record)->Initialize(api);
}
bool AdapterIsPausing(cv_extension_module_t* record)
{
    return ModuleOf(record)->IsPausingProgram();
}
void AdapterUpdate(cv_extension_module_t* record, float dt)
{
    ModuleOf(record)->Update(dt);
}
void AdapterShutdown(cv_extension_module_t* record)
{
    ModuleOf(record)->Shutdown();
}
// Ends the life of both the module and its record, so the host must not use the record afterwards.
// The module leaves s_modules before it is deleted, which keeps later walks over the registry from
// meeting a dead pointer.
void AdapterDestroy(cv_extension_module_t* record)
{
    ExtensionModule* module = ModuleOf(record);
    const int index = s_modules.IndexOf(module);
    if (index >= 0)
    {
        s_modules.RemoveAt(index);
    }
    delete module;
    delete record;
    if (s_modules.count == 0)
    {
        // The implementations went with their modules: no pointer may outlive them.
        CVI_ClearImplementations();
    }
}

// Wraps the module at this position for the host, which gives the record back through Destroy.
// Null means that the position is empty.
cv_extension_module_t* MakeRecord(int index)
{
    // The first factory fills an empty registry with the built-in modules, so Factory<0> has to
    // run before the others: on an empty registry, Factory<1> would find nothing to wrap.
    if (index == 0 && s_modules.count == 0)
    {
        CVI_RegisterBuiltInExtensionModules();
    }
    if (index >= s_modules.count)
    {
        return nullptr;
    }
    cv_extension_module_t* record = new cv_extension_module_t();
    record->GetName = AdapterGetName;
    record->Initialize = AdapterInitialize;
    record->IsPausingProgram = AdapterIsPausing;
    record->Update = AdapterUpdate;
    record->Shutdown = AdapterShutdown;
    record->Destroy = AdapterDestroy;
    // The record keeps the module pointer, not the index, so later insertions and removals do not
    // make it point at another module.
    record->user = s_modules[index];
    return record;
}

// The host keeps its modules in the order its factories made them: the registry's order. Four places: the
// built-in modules and room for two more.
template <int N> cv_extension_module_t* Factory()
{
    return MakeRecord(N);
}

// Resolving must come first, because initialisation walks the list that resolving builds.
void HookResolve()
{
    CVI_ResolveImplementations();
    CVI_InitializeImplementations();
}
void HookUpdate(float)
{
    CVI_UpdateImplementations();
}
void HookShutdown()
{
    CVI_ShutdownImplementations();
}
} // namespace

const char* CVI_GetImplementationTypeName(int type)
{
    switch (type)
    {
    case IMPLEMENTATION_NULL:
        return "Null";
    case IMPLEMENTATION_CLOUD:
        return "Cloud";
    case IMPLEMENTATION_LEADERBOARDS:
        return "Leaderboards";
    case IMPLEMENTATION_ACHIEVEMENT:
        return "Achievement";
    case IMPLEMENTATION_SOCIAL:
        return "Social";
    case IMPLEMENTATION_UGC:
        return "UGC";
    case IMPLEMENTATION_NOTIFICATION:
        return "Notification";
    case IMPLEMENTATION_STATISTIC:
        return "Statistic";
    default:
        return "Unknown";
    }
}

// Text for log lines; a filter other than 0 or 1 reads "ERROR".
const char* CVI_GetLeaderboardFilterName(int filter)
{
    return filter == 0 ? "GLOBAL" : filter == 1 ? "FRIENDS" : "ERROR";
}

// Takes over the module: AdapterDestroy deletes it, so it must come from new.
void CVI_RegisterExtensionModule(ExtensionModule* module)
{
    if (module == nullptr || s_modules.IndexOf(module) >= 0)
    {
        // Twice in the registry would be twice shut down and deleted.
        return;
    }
    CV_Core_DeveloperPrint("Registering extension module '%s'.", module->GetName());
    // Inserting at the front gives later modules precedence. With A registered and then B, the
    // list is B, A, and B supplies a service that both offer.
    s_modules.Insert(0, module);
}

const Array<ExtensionModule*>& CVI_GetRegisteredExtensionModules()
{
    return s_modules;
}

// Rebuilds both tables from nothing, so it can run again after the set of modules or features has
// changed. It only selects; CVI_InitializeImplementations does the starting.
void CVI_ResolveImplementations()
{
    CV_Core_Log(CV_LOG_SYSTEM, "Resolving implementations inside extensions modules...");
    s_resolved.Empty();
    for (const ServiceRule& rule : kRules)
    {
        // Cleared before the gate is tested, so a service whose feature is now off does not keep
        // its earlier implementation.
        s_current[rule.type] = nullptr;
        if (rule.gate != nullptr && !CV_Core_IsFeatureEnabled(rule.gate))
        {
            continue;
        }
        for (ExtensionModule* module : s_modules)
        {
            BaseImplementation* implementation = module->GetImplementation(rule.type);
            if (implementation == nullptr)
            {
                continue;
            }
            if (rule.system)
            {
                CV_Core_Log(CV_LOG_SYSTEM, rule.line, module->GetName());
            }
            else
            {
                CV_Core_DeveloperPrint(rule.line, module->GetName());
            }
            s_current[rule.type] = implementation;
            s_resolved.Add(implementation);
            // The first module that answers wins, and older modules are not asked for this
            // service.
            break;
        }
    }
}

void CVI_InitializeImplementations()
{
    CV_Core_Log(CV_LOG_SYSTEM, "Initializing resolved implementations inside extensions modules...");
    for (BaseImplementation* implementation : s_resolved)
    {
        CV_Core_Log(CV_LOG_SYSTEM, "Initializing %s implementation '%s'...",
                    CVI_GetImplementationTypeName(implementation->GetType()), implementation->GetName());
        // A failed initialisation keeps the implementation resolved.
        implementation->Initialize();
    }
    // Registration waits until the loop above has initialised every resolved implementation,
    // including the notification one.
    NotificationImplementation* notification = CVI_GetNotificationImplementation();
    if (notification != nullptr && CV_Core_IsFeatureEnabled("REGISTER_FOR_LOCAL_NOTIFICATIONS_ON_LAUNCH"))
    {
        notification->RegisterForNotifications();
    }
}

void CVI_UpdateImplementations()
{
    for (BaseImplementation* implementation : s_resolved)
    {
        implementation->Update();
    }
}

// Runs in the same order as initialisation, not in reverse, and leaves the pointers resolved.
void CVI_ShutdownImplementations()
{
    for (BaseImplementation* implementation : s_resolved)
    {
        implementation->Shutdown();
    }
}

const Array<BaseImplementation*>& CVI_GetResolvedImplementations()
{
    return s_resolved;
}

BaseImplementation* CVI_GetImplementation(int type)
{
    // The range test covers callers that pass a number from outside; the typed getters below index
    // with constants and need none.
    return type >= 0 && type < 9 ? s_current[type] : nullptr;
}

CloudImplementation* CVI_GetCloudImplementation()
{
    // The cast is unchecked, here and in the getters below: a module must answer GetImplementation
    // with an object of the class that belongs to the requested type. Null means that no module
    // supplies the service.
    return static_cast<CloudImplementation*>(s_current[IMPLEMENTATION_CLOUD]);
}
LeaderboardsImplementation* CVI_GetLeaderboardsImplementation()
{
    return static_cast<LeaderboardsImplementation*>(s_current[IMPLEMENTATION_LEADERBOARDS]);
}
AchievementImplementation* CVI_GetAchievementImplementation()
{
    return static_cast<AchievementImplementation*>(s_current[IMPLEMENTATION_ACHIEVEMENT]);
}
StatisticImplementation* CVI_GetStatisticImplementation()
{
    return static_cast<StatisticImplementation*>(s_current[IMPLEMENTATION_STATISTIC]);
}
SocialImplementation* CVI_GetSocialImplementation()
{
    return static_cast<SocialImplementation*>(s_current[IMPLEMENTATION_SOCIAL]);
}
UGCImplementation* CVI_GetUGCImplementation()
{
    return static_cast<UGCImplementation*>(s_current[IMPLEMENTATION_UGC]);
}
NotificationImplementation* CVI_GetNotificationImplementation()
{
    return static_cast<NotificationImplementation*>(s_current[IMPLEMENTATION_NOTIFICATION]);
}

// Forgets the implementations without deleting them, since their modules own them.
void CVI_ClearImplementations()
{
    memset(s_current, 0, sizeof(s_current));
    s_resolved.Empty();
}

namespace
{
// A notification's delay: decimal digits only, at most an unsigned 32-bit value (a sign, a blank or a
// fraction is no delay).
bool ReadDelaySeconds(const char* text, uint32_t* seconds)
{
    uint64_t value = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c < '0' || *c > '9')
        {
            return false;
        }
        value = value * 10 + (uint64_t)(*c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow: it is at most 4294967295
        // before the next step, which gives 42949672959 at most. The text "4294967296" is refused
        // at its last digit.
        if (value > UINT32_MAX)
        {
            return false;
        }
    }
    *seconds = (uint32_t)value;
    return true;
}
} // namespace

// Handles the two notification commands itself, then offers the call to the modules whether or not
// it was handled. The result is the first non-null answer, newest module first, so a handled
// command still gives null when no module answers.
const char* CVI_ExtensionLocalNotifications(const char* name, const char* parameter)
{
    NotificationImplementation* notification = CVI_GetNotificationImplementation();
    if (notification != nullptr && name != nullptr)
    {
        if (strcmp(name, "SetLocalNotification") == 0)
        {
            char fields[4][1024]; // per call: the dispatcher may be reached from several threads
            const char* values[4] = {nullptr, nullptr, nullptr, nullptr};
            for (int k = 0; k < 4 && parameter != nullptr; ++k)
            {
                // A missing field, or one longer than 1023 characters, stays null. For "a;b;c;90"
                // the four values are "a", "b", "c" and "90".
                if (CVI_ListField(parameter, ';', k, 1023, fields[k]))
                {
                    values[k] = fields[k];
                }
            }
            // Five seconds apply when the fourth field is missing, empty or too long; "a;b;c;0"
            // does ask for a delay of 0.
            uint32_t seconds = 5;
            if (values[3] != nullptr && values[3][0] != 0 && !ReadDelaySeconds(values[3], &seconds))
            {
                CV_Core_Log(CV_LOG_ERROR,
                            "SetLocalNotification: the delay '%s' is not a whole number of seconds from 0 to "
                            "4294967295; the notification is not set.",
                            values[3]);
            }
            else
            {
                notification->SetLocalNotification(values[0], values[1], values[2], seconds);
            }
        }
        else if (strcmp(name, "RemoveAllLocalNotifications") == 0)
        {
            notification->RemoveAllLocalNotifications();
        }
    }
    for (ExtensionModule* module : s_modules)
    {
        const char* answer = module->CallFunction(name, parameter);
        if (answer != nullptr)
        {
            return answer;
        }
    }
    return nullptr;
}

// Connects this registry to the engine host.
void CVI_OnlineInstall()
{
    CVI_AddApiFiller(CVI_OnlineFillApi);
    // Clearing first keeps a repeated install from adding the four factories twice.
    CVI_ClearExtensionModuleFactories();
    CVI_AddExtensionModuleFactory(Factory<0>);
    CVI_AddExtensionModuleFactory(Factory<1>);
    CVI_AddExtensionModuleFactory(Factory<2>);
    CVI_AddExtensionModuleFactory(Factory<3>);
    // Zeroed, so a hook that is not assigned below is null instead of garbage.
    cv_service_hooks_t hooks = {};
    hooks.ResolveServices = HookResolve;
    hooks.UpdateServices = HookUpdate;
    hooks.ShutdownServices = HookShutdown;
    hooks.CallGameCenter = CVI_ExtensionGameCenter;
    hooks.CallLocalNotifications = CVI_ExtensionLocalNotifications;
    hooks.CallTestExtension = CVI_ExtensionGameCustomDialogSend;
    CVI_SetServiceHooks(&hooks);
}
