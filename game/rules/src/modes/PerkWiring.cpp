/*
 * Connects the perk, loot and unlock managers to the layers that need them, through tables of
 * function pointers. Rules_InstallPerks fills the tables of the actors, the players, the behaviors
 * and the director, then adds a listener for the work that has to wait for the framework or a
 * stage. Except for the behavior services, a slot is filled only while it is null, so a function
 * installed earlier stays in force. The functions look up the managers and script hooks when they
 * are called, not when they are installed.
 */
#include "rules/modes/PerkWiring.h"

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/types/ActorType.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/LootManager.h"
#include "rules/modes/ModifierHooks.h"
#include "rules/modes/PerkManager.h"
#include "rules/modes/PerkOffers.h"
#include "rules/modes/PerkScriptHooks.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/UnlockManager.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
// Loads the perks and then the unlock catalogue once the framework is ready, and resets the loot
// at the start of each stage.
class PerksListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Perks"; }
    void OnFrameworkInitialized() override
    {
        // The difficulty perk, built at run time, may be there before the scripts are.
        PerkManager& perks = PerkManager::Get();
        // A plain count would be misleading, since a perk built at run time makes it non-zero.
        // Only a scripted perk proves that the scripts are loaded, and the search stops at the
        // first one.
        bool scripted = false;
        for (int i = 0; i < perks.GetCount(PERK_CATEGORY_PERKS) && !scripted; ++i)
        {
            scripted = Perk_AsScripted(perks.GetByIndex(PERK_CATEGORY_PERKS, i)) != nullptr;
        }
        if (!scripted)
        {
            perks.LoadAll();
        }
        // The catalogue reads the perks' names and icons.
        UnlockManager::Get().LoadCatalogue();
    }
    void OnStageInit(Stage*) override { LootManager::Get().Reset(); }
};

void InstallActorHooks()
{
    // Works on a copy of the present table: the empty slots are filled, the others are kept, and
    // the whole table is set again at the end.
    ActorRulesHooks hooks = Actors_GetRulesHooks();
    if (hooks.findPerk == nullptr)
    {
        hooks.findPerk = [](const char* id, int category, void*)
        { return PerkManager::Get().FindPerk(id, category); };
    }
    if (hooks.addPerk == nullptr)
    {
        // Whatever definition the actor layer passes in is filed under the perks category; the
        // hook has no parameter for another.
        hooks.addPerk = [](PerkDefinition* definition, void*)
        { PerkManager::Get().AddPerk(definition, PERK_CATEGORY_PERKS); };
    }
    if (hooks.activatePerk == nullptr)
    {
        hooks.activatePerk = [](PerkDefinition* definition, SOActor* actor, void*)
        {
            // Definitions built at run time are not scripted and have nothing to run, so they are
            // passed over here and in the deactivation below.
            if (ScriptedPerkDefinition* scripted = Perk_AsScripted(definition))
            {
                scripted->ActivateOnActor(actor);
            }
        };
    }
    if (hooks.deactivatePerk == nullptr)
    {
        hooks.deactivatePerk = [](PerkDefinition* definition, SOActor* actor, void*)
        {
            if (ScriptedPerkDefinition* scripted = Perk_AsScripted(definition))
            {
                scripted->DeactivateOnActor(actor);
            }
        };
    }
    if (hooks.scriptFunctionExists == nullptr)
    {
        hooks.scriptFunctionExists = [](void* machine, const char* name, void*)
        {
            // The script hooks are fetched at each call, so they may be installed or replaced
            // after this wiring. A null machine answers false before the hook is even looked at.
            const PerkScriptHooks& scripts = Rules_GetPerkScriptHooks();
            return machine != nullptr &&
                   CV_HookSet(scripts.functionExists, "PerkScriptHooks.functionExists") &&
                   scripts.functionExists(machine, name);
        };
    }
    if (hooks.callScriptFunction == nullptr)
    {
        hooks.callScriptFunction =
            [](void* machine, const char* name, const ActorScriptArgument* arguments, int count, void*)
        {
            const PerkScriptHooks& scripts = Rules_GetPerkScriptHooks();
            // The same two conditions as in the existence test; if either fails, the call is
            // dropped and the caller is not told.
            if (machine != nullptr && CV_HookSet(scripts.callFunction, "PerkScriptHooks.callFunction"))
            {
                scripts.callFunction(machine, name, arguments, count);
            }
        };
    }
    if (hooks.applyPerksToShot == nullptr)
    {
        hooks.applyPerksToShot = [](SOActor* weapon, ProjectileShot* shot, void*)
        { Rules_ApplyShotModifiers(weapon, shot); };
    }
    if (hooks.applyPerksToProjectile == nullptr)
    {
        hooks.applyPerksToProjectile = [](SOActor* projectile, void*)
        { Rules_ApplyProjectileModifiers(projectile); };
    }
    if (hooks.modifyIncomingDamage == nullptr)
    {
        hooks.modifyIncomingDamage = [](ActorDamage* damage, void*) { Rules_ApplyDamageModifiers(damage); };
    }
    Actors_SetRulesHooks(&hooks);
}

void InstallPlayerServices()
{
    // Filled by the same copy, complete and set again steps as the actor hooks.
    PlayerServices services = Actors_GetPlayerServices();
    if (services.findPerk == nullptr)
    {
        services.findPerk = [](const char* id, int32_t category, PlayerPerkInfo* info, void*)
        {
            PerkDefinition* definition = PerkManager::Get().FindPerk(id, category);
            // An unknown id returns false and leaves info as the caller had it.
            if (definition == nullptr)
            {
                return false;
            }
            // A null info is allowed and turns the call into a plain test for existence.
            if (info != nullptr)
            {
                const ScriptedPerkDefinition* scripted = Perk_AsScripted(definition);
                info->duration = definition->duration;
                // A perk that is not scripted, such as the mech's shield, reports no epic flag and
                // a null icon; its duration is still filled in.
                info->epic = scripted != nullptr && scripted->epic;
                info->icon = scripted != nullptr ? scripted->icon : nullptr;
            }
            return true;
        };
    }
    if (services.updatePlayerRegeneration == nullptr)
    {
        services.updatePlayerRegeneration = [](SOActor* actor, float dt, void*)
        { Rules_UpdateEnergyAndShieldRegeneration(actor, dt); };
    }
    Actors_SetPlayerServices(&services);
}

// The pick-ups' perk names and the statues' perk drops.
void InstallBehaviorServices()
{
    ActorBehaviorServices services = Actors_GetBehaviorServices();
    // Unlike the other tables, both slots here are assigned without a test, so they replace
    // whatever was installed before.
    services.getPerkName = [](const char* id, void*) -> const char*
    {
        const ScriptedPerkDefinition* scripted =
            Perk_AsScripted(PerkManager::Get().FindPerk(id, PERK_CATEGORY_PERKS));
        if (scripted == nullptr)
        {
            return nullptr;
        }
        for (const StringMapEntry& entry : scripted->ReadMetaData())
        {
            // An empty name is treated like a missing one. The result is then null, which callers
            // have to expect, as they do for an unknown or unscripted perk.
            if (entry.key.Equals("name") && !entry.value.IsEmpty())
            {
                return entry.value.CStr();
            }
        }
        return nullptr;
    };
    services.dropPerkPickup = [](bool exact, const Vector3& position, void*)
    {
        Stage* stage = GameDirector::Get().GetStage();
        // Without a stage there is nowhere to put the pick-up, so the request is dropped.
        if (stage != nullptr)
        {
            LootManager::Get().DropPerkPickup(stage, exact, position.x, position.y, position.z);
        }
    };
    Actors_SetBehaviorServices(&services);
}

void InstallDirectorServices()
{
    // This is a reference to the director's own table, so each assignment takes effect at once and
    // no setter follows.
    DirectorServices& services = GameDirector::Get().Services();
    if (services.DrawRandomPerk == nullptr)
    {
        // Both flags are off: a perk dropped this way is never epic, and the draw neither favors
        // nor counts the latest unlocks.
        services.DrawRandomPerk = [] { return PerkOffers::Get().DrawRandomPerk(false, false); };
    }
    if (services.OfferLevelUpChoice == nullptr)
    {
        services.OfferLevelUpChoice = [] { PerkOffers::Get().OfferLevelUpChoice(); };
    }
    if (services.GetPerkSerialNumber == nullptr)
    {
        services.GetPerkSerialNumber = [](const char* id)
        {
            const ScriptedPerkDefinition* scripted =
                Perk_AsScripted(PerkManager::Get().FindPerk(id, PERK_CATEGORY_PERKS));
            // Zero stands for both an unknown id and a perk that is not scripted.
            return scripted != nullptr ? (int)scripted->serialNumber : 0;
        };
    }
    if (services.ChooseLootDrop == nullptr)
    {
        services.ChooseLootDrop = [](bool weaponAllowed, bool weaponForced, ActorType* common)
        { return LootManager::Get().ChooseDrop(weaponAllowed, weaponForced, common); };
    }
    if (services.GetLootTier == nullptr)
    {
        services.GetLootTier = [](ActorType* type) { return (int)LootManager::Get().FindEntry(type).tier; };
    }
    if (services.GetHighestLootTier == nullptr)
    {
        services.GetHighestLootTier = [] { return (int)LootManager::Get().GetHighestTier(); };
    }
    if (services.GetLootRank == nullptr)
    {
        // Turns a type name into the tier of its loot entry. A null name, an unregistered type and
        // a type without an entry all give -1, which keeps them apart from an entry of tier 0.
        services.GetLootRank = [](const char* name)
        {
            ActorType* type = name != nullptr ? ActorTypeRegistry::Global().Find(name) : nullptr;
            for (const LootEntry& entry : LootManager::Get().GetEntries())
            {
                // The null test keeps an unknown name from matching an entry that has no type.
                if (type != nullptr && entry.type == type)
                {
                    return (int)entry.tier;
                }
            }
            return -1;
        };
    }
    if (services.SpawnPickup == nullptr)
    {
        services.SpawnPickup = [](Stage* stage, ActorType* type, const Vector3& position, float ttl)
        { return LootManager::Get().SpawnPickup(stage, type, position.x, position.y, position.z, ttl); };
    }
    if (services.GetStartPerkCount == nullptr)
    {
        // The number of perks at the start equals the level of this meta perk, one for one.
        services.GetStartPerkCount = [] { return (int)UnlockManager::Get().GetMetaPerkLevel("start_perk"); };
    }
    // The mech takes half the damage of projectiles.
    if (services.RegisterMechShieldPerk == nullptr)
    {
        services.RegisterMechShieldPerk = []
        {
            PerkManager& perks = PerkManager::Get();
            // Makes repeated calls harmless: without it, each call would allocate and add another
            // definition under the same id.
            if (perks.HasPerk("MECH_BALLISTIC_SHIELD", PERK_CATEGORY_PERKS))
            {
                return;
            }
            ModifierSet modifiers;
            modifiers.SetFloat("projectile_resistance_increase", 0.5f);
            // Being a plain definition and not a scripted one, the shield is left out when
            // PerkOffers builds its pool, so players are never offered it.
            PerkDefinition* shield = new PerkDefinition();
            shield->InitFromKeyValues("MECH_BALLISTIC_SHIELD", &modifiers);
            perks.AddPerk(shield, PERK_CATEGORY_PERKS);
        };
    }
    if (services.DropPerkPickup == nullptr)
    {
        // Passes false for exact, whereas the behavior service above lets its caller choose.
        services.DropPerkPickup = [](Stage* stage, const Vector3& position)
        { LootManager::Get().DropPerkPickup(stage, false, position.x, position.y, position.z); };
    }
}
} // namespace

// Meant to run once per start, because each call adds one more listener. What the first two
// installers put into a shared slot is kept by those that follow, since they fill only null ones.
void Rules_InstallPerks()
{
    Rules_InstallUnlocks();
    Rules_InstallCrystals();
    InstallActorHooks();
    InstallPlayerServices();
    InstallBehaviorServices();
    InstallDirectorServices();
    // The core deletes its listeners at shutdown: each start gets its own.
    GetEmberlineCore().AddListener(new PerksListener());
}
