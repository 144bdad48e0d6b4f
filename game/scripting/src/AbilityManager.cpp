/*
 * Turns each script file in the abilities folder into a definition kept in one process-wide list,
 * and gives every ability in use a VM of its own made from that definition's script. The
 * definitions are loaded at the first request that needs them, through callbacks that the install
 * function puts into the actor behaviour, unlock and Unlocks screen services. An instance is
 * created, initialized with its actor's handle, updated and asked whether it is finished, then
 * destroyed, which runs the script's last hook before the VM goes. The callbacks share the list
 * and the manager given at install.
 */
#include "scripting/AbilityManager.h"

#include <cstdlib>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/core/SOActor.h"
#include "cv/Audio.h"
#include "cv/BitmapTable.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "cv/StringMap.h"
#include "rules/progress/UnlockManager.h"
#include "screens/menus/ScreenUnlocks.h"
#include "scripting/SquirrelManager.h"

namespace
{
// A function-local static is built on first use, so it exists even for a caller that runs during
// static initialization. The vector holds plain pointers, so only Clear deletes the abilities.
std::vector<Ability*>& Abilities()
{
    static std::vector<Ability*> abilities;
    return abilities;
}

bool loaded = false;

// The result points into the map's own text, so it is good only while that map lives. Null tells a
// missing key apart from one with an empty value.
const char* Find(const StringMap& map, const char* key)
{
    for (int32_t i = 0; i < map.Count(); ++i)
    {
        if (std::strcmp(map[i].key.CStr(), key) == 0)
        {
            return map[i].value.CStr();
        }
    }
    return nullptr;
}

const char* Text(const StringMap& map, const char* key)
{
    const char* value = Find(map, key);
    return value != nullptr ? value : "";
}
} // namespace

// Every value arrives as text. A missing numeric key reads as an empty text, which atof and atoi
// turn into 0; atoi also stops at the first non-digit, so "3.9" activations would count as 3.
Ability::Ability(const char* path, SquirrelManager* manager) : script(manager)
{
    script.Load(path);
    StringMap meta = script.ReadMetaData();
    id = Text(meta, "id");
    name = Text(meta, "name");
    description = Text(meta, "description");
    activationCost = (float)std::atof(Text(meta, "activation_cost"));
    // Uses Find rather than Text, so that without the key no sound is looked up at all.
    if (const char* sound = Find(meta, "activation_sound"))
    {
        activationSoundName = sound;
        activationSound = CV_Audio_GetSound(sound);
    }
    activationsBeforeCooldown = std::atoi(Text(meta, "activations_before_cooldown"));
    numberOfActivations = std::atoi(Text(meta, "number_of_activations"));
    cooldownTime = (float)std::atof(Text(meta, "cooldown_time"));
    costPerSecond = (float)std::atof(Text(meta, "cost_per_second"));
    iconName = Text(meta, "icon");
    // The comparison is exact: "1", "true" and "TRUE" hide the ability, while "True", "yes" or a
    // missing key leave it visible.
    const char* hiddenText = Text(meta, "hidden");
    hidden = std::strcmp(hiddenText, "1") == 0 || std::strcmp(hiddenText, "true") == 0 ||
             std::strcmp(hiddenText, "TRUE") == 0;
}

cv_bitmap_t* Ability::GetIcon()
{
    // The flag is set before the load and not derived from the result, so an icon that fails to
    // load is tried once and not again at each request.
    if (!iconLoaded)
    {
        iconLoaded = true;
        icon = CV_Graphics_LoadBitmap(iconName.CStr(), 4);
    }
    return icon;
}

void AbilityManager::Load(SquirrelManager* manager)
{
    // Clear must come before the flag is set, because it resets the flag. Setting it before the
    // search means that an empty or missing folder also counts as loaded, and EnsureLoaded does
    // not search the disk again on each call.
    Clear();
    loaded = true;
    cv_string_list_t* files = CV_File_FindFiles("abilities", "*.nut", false);
    if (files == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < files->count; ++i)
    {
        if (files->items[i] != nullptr)
        {
            Abilities().push_back(new Ability(files->items[i], manager));
        }
    }
    CV_Core_FreeStringList(files);
}

// Deletes the definitions, so pointers got from GetAbility or GetAbilities must not be used after
// this or after a new Load. The next service call then loads the list again.
void AbilityManager::Clear()
{
    for (Ability* ability : Abilities())
    {
        delete ability;
    }
    Abilities().clear();
    loaded = false;
}

bool AbilityManager::IsLoaded()
{
    return loaded;
}

const std::vector<Ability*>& AbilityManager::GetAbilities()
{
    return Abilities();
}

// A linear search in load order: when two files give the same id, the first one loaded is found
// and the other is reachable only by its index.
Ability* AbilityManager::GetAbility(const char* id)
{
    if (id == nullptr)
    {
        return nullptr;
    }
    for (Ability* ability : Abilities())
    {
        if (std::strcmp(ability->id.CStr(), id) == 0)
        {
            return ability;
        }
    }
    return nullptr;
}

AbilityInstance::~AbilityInstance()
{
    ReleaseVM();
}

// VMs are called and released through the same manager, so the fallback has to give the same
// answer for the instance's whole life.
SquirrelManager* AbilityInstance::Manager() const
{
    return manager != nullptr ? manager : &GetSquirrelManager();
}

void AbilityInstance::ReleaseVM()
{
    if (vm != nullptr)
    {
        Manager()->ReleaseVM(vm);
        vm = nullptr;
    }
}

bool AbilityInstance::Initialize(int32_t soHandle, const char* abilityId)
{
    ability = AbilityManager::GetAbility(abilityId);
    if (ability == nullptr)
    {
        return false;
    }
    // An instance may be initialized again; the VM of its earlier use is released here, before the
    // pointer to it is overwritten. That use gets no OnDestroy call.
    ReleaseVM();
    vm = ability->script.CreateInstanceVM(true);
    if (vm == nullptr)
    {
        return false;
    }
    // A script switched off for spending its budget starts no ability.
    return Manager()->CallFunctionWithIntegersReturningBool(vm, "OnInitialize", soHandle, soHandle) &&
           !SquirrelManager::HasFailed(vm);
}

void AbilityInstance::Update(float dt)
{
    if (vm != nullptr)
    {
        Manager()->CallFunctionWithFloat(vm, "OnUpdate", dt);
    }
}

// Without a VM the answer is false. A result other than the boolean true, such as the integer 1,
// also counts as not finished, so the ability goes on.
bool AbilityInstance::IsFinished()
{
    // A switched-off script can never say so: its ability ends.
    return vm != nullptr &&
           (SquirrelManager::HasFailed(vm) || Manager()->CallFunctionReturningBool(vm, "IsFinished"));
}

void AbilityInstance::OnTriggerDown()
{
    if (vm != nullptr)
    {
        Manager()->CallFunction(vm, "OnTriggerDown");
    }
}

void AbilityInstance::OnTriggerUp()
{
    if (vm != nullptr)
    {
        Manager()->CallFunction(vm, "OnTriggerUp");
    }
}

// The hook needs a live VM, so it runs before the release. ReleaseVM clears the pointer, so a
// second Destroy or the destructor finds nothing left to do.
void AbilityInstance::Destroy()
{
    if (vm != nullptr)
    {
        Manager()->CallFunction(vm, "OnDestroy");
        ReleaseVM();
    }
}

namespace
{
// The service callbacks capture nothing, so this is how the installed manager reaches them.
SquirrelManager* g_instanceManager = nullptr;

// Definitions are read on first use when the game has not loaded them yet.
void EnsureLoaded()
{
    if (!AbilityManager::IsLoaded())
    {
        AbilityManager::Load(g_instanceManager);
    }
}

void Fill(Ability* ability, BehaviorAbilityDefinition* out)
{
    out->id = ability->id.CStr();
    out->activationCost = ability->activationCost;
    out->costPerSecond = ability->costPerSecond;
    out->activationsBeforeCooldown = ability->activationsBeforeCooldown;
    out->cooldownTime = ability->cooldownTime;
    out->activationSound = ability->activationSoundName.CStr();
    out->icon = ability->GetIcon();
    out->hidden = ability->hidden;
    out->numberOfActivations = ability->numberOfActivations;
}
} // namespace

void Scripting_InstallAbilityServices(SquirrelManager* manager)
{
    g_instanceManager = manager;
    // Starts from the services already in place and replaces only the ability entries, so the
    // callbacks others have set survive the install.
    ActorBehaviorServices services = Actors_GetBehaviorServices();
    services.getNumberOfAbilities = [](void*) -> int32_t
    {
        EnsureLoaded();
        return (int32_t)AbilityManager::GetAbilities().size();
    };
    services.getAbility = [](int32_t index, BehaviorAbilityDefinition* out, void*) -> bool
    {
        EnsureLoaded();
        const std::vector<Ability*>& all = AbilityManager::GetAbilities();
        // The negative test comes first because the cast would turn -1 into a huge size.
        if (index < 0 || (size_t)index >= all.size() || out == nullptr)
        {
            return false;
        }
        Fill(all[(size_t)index], out);
        return true;
    };
    services.findAbility = [](const char* id, BehaviorAbilityDefinition* out, void*) -> bool
    {
        EnsureLoaded();
        Ability* ability = AbilityManager::GetAbility(id);
        if (ability == nullptr || out == nullptr)
        {
            return false;
        }
        Fill(ability, out);
        return true;
    };
    services.createAbilityInstance = [](SOActor* actor, const char* id, void*) -> void*
    {
        EnsureLoaded();
        if (actor == nullptr)
        {
            return nullptr;
        }
        AbilityInstance* instance = new AbilityInstance(g_instanceManager);
        if (!instance->Initialize((int32_t)actor->GetHandle(), id))
        {
            // A refused use is not used further; its VM goes without OnDestroy.
            delete instance;
            return nullptr;
        }
        return instance;
    };
    services.destroyAbilityInstance = [](void* instance, void*)
    {
        // The void pointer must be one that createAbilityInstance returned. Deleting alone would
        // release the VM without giving the script its OnDestroy call.
        AbilityInstance* ability = static_cast<AbilityInstance*>(instance);
        if (ability != nullptr)
        {
            ability->Destroy();
            delete ability;
        }
    };
    services.updateAbilityInstance = [](void* instance, float dt, void*)
    {
        if (instance != nullptr)
        {
            static_cast<AbilityInstance*>(instance)->Update(dt);
        }
    };
    // A null instance counts as finished, unlike an instance without a VM, so a caller whose
    // creation was refused does not wait for it.
    services.isAbilityInstanceFinished = [](void* instance, void*)
    { return instance == nullptr || static_cast<AbilityInstance*>(instance)->IsFinished(); };
    services.abilityTriggerDown = [](void* instance, void*)
    {
        if (instance != nullptr)
        {
            static_cast<AbilityInstance*>(instance)->OnTriggerDown();
        }
    };
    services.abilityTriggerUp = [](void* instance, void*)
    {
        if (instance != nullptr)
        {
            static_cast<AbilityInstance*>(instance)->OnTriggerUp();
        }
    };
    Actors_SetBehaviorServices(&services);

    // The unlock catalogue, its cards and the Unlocks screen show the abilities' own texts and icons.
    UnlockManager::Get().Services().GetAbilityInfo =
        [](const char* id, String* title, String* description, cv_bitmap_t** icon)
    {
        EnsureLoaded();
        Ability* ability = AbilityManager::GetAbility(id);
        // An unknown id leaves the three outputs as the caller had them. The outputs are not
        // tested for null here, so the caller must pass all of them.
        if (ability == nullptr)
        {
            return false;
        }
        title->Assign(ability->name.CStr());
        description->Assign(ability->description.CStr());
        *icon = ability->GetIcon();
        return true;
    };
    ScreenUnlocks_Services().GetAbility = [](const char* id, UnlockAbilityInfo* info)
    {
        EnsureLoaded();
        Ability* ability = AbilityManager::GetAbility(id);
        if (ability == nullptr || info == nullptr)
        {
            return false;
        }
        info->id.Assign(ability->id.CStr());
        info->name.Assign(ability->name.CStr());
        info->description.Assign(ability->description.CStr());
        info->icon = ability->GetIcon();
        info->activations = ability->numberOfActivations;
        info->cooldown = ability->cooldownTime;
        return true;
    };
}
