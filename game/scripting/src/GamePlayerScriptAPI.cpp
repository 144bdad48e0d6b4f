// The game script API's player functions: perks and powerups, nukes from powerups, perk drops, level-up
// acknowledgement, crystals, weapons, revival of dead players, the mech and teleport switches and meta perks.
#include <cstdlib>

#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorPositions.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/missions/MissionManager.h"
#include "rules/modes/PerkOffers.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "screens/level/Hud.h"
#include "scripting/ScriptEngine.h"

using namespace stagescript;

namespace
{
// Gives null when the argument is not an integer, which lets callers treat a bad argument and an
// absent actor with one test.
SOActor* ReadActor(HSQUIRRELVM vm, SQInteger index)
{
    SQInteger handle = 0;
    return scriptargs::Integer(vm, index, &handle) ? SOActor_From(FindObjectOfKind(handle, SO_KIND_ACTOR))
                                                   : nullptr;
}

// The actor of each player that counts as dead: it has a record and an actor, and that actor is not both
// live and above 0 hit points.
Array<int> DeadPlayers()
{
    // Holds player indexes, not actor pointers, so callers look the actor up again through the
    // director. Players without a record or an actor are left out and thus count as neither dead
    // nor revivable.
    Array<int> dead;
    GameDirector& director = GameDirector::Get();
    for (int i = 0; i < director.GetNumberOfPlayers(); ++i)
    {
        Player* player = director.GetPlayer(i);
        SOActor* actor = player != nullptr ? player->GetActor(true) : nullptr;
        if (actor != nullptr && !(actor->IsLive() && actor->IsAlive()))
        {
            dead.Add(i);
        }
    }
    return dead;
}

// Brings an actor back in place rather than creating a new one: health, life state, collision and
// animations are reset on the same object. The enable flag decides whether the actor is also sent
// the "enable" command.
void Revive(SOActor* actor, bool enable)
{
    if (actor == nullptr)
    {
        return;
    }
    // Health and life state are restored together, since the dead-player test above looks at both
    // liveness and hit points.
    actor->properties.hitPoints = actor->properties.maxHitPoints;
    actor->lifeState = ACTOR_LIFE_ALIVE;
    actor->stateProgress = 0.0f;
    // The flag is OR-ed into the current set, so the actor's other flags survive.
    actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_SOLID);
    actor->poseDirty = true;
    // Old animations must stop before the loop below starts the creation ones, or this call would
    // cut those off as well.
    actor->StopAllAnimations();
    if (enable && actor->GetStage() != nullptr)
    {
        actor->GetStage()->SendCommand(actor, CommandWordTable::Global().FindIndex("enable"));
    }
    ActorType* type = actor->GetActorType();
    // Replays what the type starts on creation, each with its own delay, so the actor looks
    // freshly made. The type is tested in the loop condition, so an actor without one simply skips
    // the loop.
    for (int i = 0; type != nullptr && i < type->animations.Count(); ++i)
    {
        ActorTypeAnimation* animation = type->animations[i];
        if (animation != nullptr && animation->playOnCreate)
        {
            actor->PlayAnimationWithDelay(animation->name.CStr(), &animation->playOnCreateDelay, 1.0f);
        }
    }
}
} // namespace

namespace gamenatives
{
// Adds a perk by one of three routes, depending on what stands behind the actor: the player's
// logic, the bare player record, or a message to the actor itself. Arguments are checked before
// the actor, so a bad id is reported even when the actor is gone.
SQInteger Game_AddPerk(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* id = nullptr;
    bool duplicates = false;
    if (!scriptargs::String(vm, 3, &id))
    {
        SCRIPT_REPORT(1, "AddPerk - bad string for perk id");
        return 0;
    }
    if (!scriptargs::Bool(vm, 4, &duplicates))
    {
        SCRIPT_REPORT(1, "AddPerk - bad bool for allow_duplicates");
        return 0;
    }
    if (actor == nullptr)
    {
        return 0;
    }
    ActorPerks* perks = Actors_GetPerks(actor);
    // A perk already held ends the call here unless duplicates are allowed, so the missions are
    // not told of it either. An actor without a perk set passes, since there is nothing to compare
    // with.
    if (!duplicates && perks != nullptr && perks->HasPerk(id))
    {
        return 0;
    }
    Player* player = GameDirector::Get().FindPlayerByActor(actor);
    if (actors::Player* logic = player != nullptr ? Rules_GetPlayerLogic(player) : nullptr)
    {
        logic->AddPerk(id, true, true);
    }
    else if (player != nullptr)
    {
        player->AddPerk(id);
    }
    else
    {
        // The actor's brain adds it when it handles the message.
        Actors_SendWord(actor, CommandWordTable::Global().FindIndex("add_perk_upgrade"), id, true);
    }
    // Reached from each of the three routes, including the message route, where the perk may not
    // have been added yet.
    MissionManager::Get().OnPerkChosen(id);
    return 0;
}

// Works like the perk function but has two routes: a player without logic falls through to the
// message, as does an actor with no player. The missions are not notified.
SQInteger Game_AddPowerup(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* id = nullptr;
    SQFloat duration = 0.0f;
    bool duplicates = false;
    if (!scriptargs::String(vm, 3, &id))
    {
        SCRIPT_REPORT(1, "sqf_AddPowerup - bad string for powerup id");
        return 0;
    }
    if (!scriptargs::Float(vm, 4, &duration))
    {
        SCRIPT_REPORT(1, "sqf_AddPowerup - bad flow for duration");
        return 0;
    }
    if (!scriptargs::Bool(vm, 5, &duplicates))
    {
        SCRIPT_REPORT(1, "sqf_AddPowerup - bad bool for allow_duplicates");
        return 0;
    }
    if (actor == nullptr)
    {
        return 0;
    }
    ActorPerks* perks = Actors_GetPerks(actor);
    // Without duplicates, a powerup already held is left alone: the call neither adds a copy nor
    // passes on the new duration.
    if (!duplicates && perks != nullptr && perks->HasPowerup(id))
    {
        return 0;
    }
    Player* player = GameDirector::Get().FindPlayerByActor(actor);
    if (actors::Player* logic = player != nullptr ? Rules_GetPlayerLogic(player) : nullptr)
    {
        logic->AddPowerup(id, true, duration);
    }
    else
    {
        // The message carries no duration.
        Actors_SendWord(actor, CommandWordTable::Global().FindIndex("add_powerup_upgrade"), id, true);
    }
    return 0;
}

SQInteger Game_RemovePowerup(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* id = nullptr;
    bool all = false;
    if (!scriptargs::String(vm, 3, &id))
    {
        SCRIPT_REPORT(1, "sqf_RemovePowerup - bad string for powerup id");
        return 0;
    }
    if (!scriptargs::Bool(vm, 4, &all))
    {
        SCRIPT_REPORT(1, "sqf_RemovePowerup - bad bool for remove_duplicates");
        return 0;
    }
    ActorPerks* perks = actor != nullptr ? Actors_GetPerks(actor) : nullptr;
    if (perks == nullptr)
    {
        return 0;
    }
    // One removal happens whatever the flag says; the flag governs only the repeats below. If an
    // actor holds A, A and B and each call takes one copy, this takes the first A, the loop starts
    // with a guard of 2, takes the second A, then stops because A is gone.
    perks->RemovePowerup(actor, id);
    // Bounded by the count, so a powerup that does not leave cannot hold the loop.
    for (int guard = perks->GetNumberOfPowerups(); all && guard > 0 && perks->HasPowerup(id); --guard)
    {
        perks->RemovePowerup(actor, id);
    }
    return 0;
}

SQInteger Game_TransformAllPowerupsToNukes(HSQUIRRELVM vm)
{
    (void)vm;
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return 0;
    }
    TagSet tags;
    // The tag is registered if it is not known yet, so the query works even before any powerup
    // type has used it.
    tags.Set(TagRegistry::Global().FindOrRegister("POWERUP"));
    StageActorList* list = stage->GetActorsWithFlagsAndTags(0, tags.ToStageObjectTags());
    if (list == nullptr)
    {
        return 0;
    }
    // Looked up once before the loop, since the same type serves each pick-up.
    ActorType* nuke = ActorTypeRegistry::Global().GetActorType("actors/pick-ups/instant-nuke.xml", true);
    for (int i = 0; i < list->count; ++i)
    {
        StageObject* pickup = list->actors[i];
        // Entries that are empty or no longer live are passed over, so a pick-up already on its
        // way out does not leave a nuke behind.
        if (pickup == nullptr || !pickup->IsLive())
        {
            continue;
        }
        // The position is copied before the deletion because the pick-up must not be read
        // afterwards.
        Vector3 position = pickup->transform.worldPosition;
        stage->DeleteStageObject(pickup);
        if (nuke != nullptr)
        {
            stage->CreateActor(nuke, position, false, 0.0f);
        }
    }
    // The list came from the stage and goes back to it once the loop is done; its entries must not
    // be used after this.
    stage->ReleaseActorList(list);
    return 0;
}

SQInteger Game_DropPerk(HSQUIRRELVM vm)
{
    SQInteger amount = 0;
    if (!scriptargs::Integer(vm, 2, &amount))
    {
        SCRIPT_REPORT(1, "DropPerk - bad integer");
        // A bad amount is reported and then treated as 0, so the call ends at the marker test
        // below instead of returning here.
        amount = 0;
    }
    Stage* stage = GetCurrentStage();
    // The drops are centred on the "player_1" marker; a stage without it drops nothing.
    StageObject* marker = stage != nullptr ? stage->GetMarkerById("player_1") : nullptr;
    if (marker == nullptr || amount <= 0)
    {
        return 0;
    }
    DirectorServices& services = GameDirector::Get().Services();
    if (!CV_HookSet(services.DropPerkPickup, "DirectorServices.DropPerkPickup"))
    {
        SCRIPT_REPORT(1, "Game_DropPerk - perk pick-ups are not available.");
        return 0;
    }
    const Vector3 centre = marker->transform.worldPosition;
    // The cap keeps a huge script value from flooding the stage: a request for 5000 drops 1000.
    for (SQInteger i = 0; i < amount && i < 1000; ++i)
    {
        // Starts afresh from the centre on each pass, so one drop's spot does not shift the next
        // search.
        Vector3 position = centre;
        // Without a free spot the marker's own position serves: the drop moves it within 20 units.
        if (!FindSpawnPositionInRadius(&position, centre, false, 120.0f, 20.0f))
        {
            position = centre;
        }
        services.DropPerkPickup(stage, position);
    }
    return 0;
}

SQInteger Game_RequestNewGadgets(HSQUIRRELVM vm)
{
    (void)vm;
    PerkOffers::Get().RerollOffers();
    return 0;
}

SQInteger Game_AckLevel(HSQUIRRELVM vm)
{
    (void)vm;
    GameDirector::Get().AcknowledgeLevel();
    return 0;
}

// The amount is read from index -1, the top of the stack, which is the last argument passed,
// unlike the fixed slot 2 used by most functions here.
SQInteger Game_ChangeCrystals(HSQUIRRELVM vm)
{
    SQInteger amount = 0;
    if (!scriptargs::Integer(vm, -1, &amount))
    {
        SCRIPT_REPORT(1, "sqf_ChangeCrystals - bad int for amount");
        return 0;
    }
    // The missions hear of a gain; a charge the balance cannot pay changes nothing.
    const SQInteger limit = 1000000000;
    // The limit fits in 32 bits, so the narrowing cast below cannot change the value: a request
    // for 3000000000 becomes 1000000000, and the same holds for charges on the negative side.
    amount = amount > limit ? limit : (amount < -limit ? -limit : amount);
    MetaCrystals::Get().ChangeCrystals((int32_t)amount, true);
    // The player sees the payout (or the charge): the counter shows for a while and a crystal flies to it
    // from the middle of the screen.
    Hud& hud = Hud::Get();
    hud.ShowCrystalCount();
    // The director's preloaded crystal: held by the director, so it is loaded whenever the script runs.
    cv_bitmap_t* crystal = GameDirector::Get().GetCrystalBitmap();
    cv_program_t* program = Framework_GetProgram();
    // The bitmap and the program are needed only for the flying icon; without either, the balance
    // change and the counter above still stand.
    if (crystal != nullptr && program != nullptr)
    {
        HudFlyingIcon icon;
        icon.bitmap = crystal;
        // Half the program's size gives the middle of the screen: 1920 by 1080 starts the icon at
        // 960, 540.
        icon.start[0] = 0.5f * (float)program->parameters.width;
        icon.start[1] = 0.5f * (float)program->parameters.height;
        icon.end[0] = hud.crystalAnchor[0];
        icon.end[1] = hud.crystalAnchor[1];
        icon.elapsed = 0.0f;
        icon.duration = 0.7f;
        icon.startScale = 1.0f;
        // The icon shrinks to half size on its way to the counter.
        icon.endScale = 0.5f;
        hud.AddFlyingIcon(icon);
    }
    return 0;
}

// Hands a weapon to the player behind an actor, then runs the side effects in turn: the flying
// icon, the play event and the one-time tutorial. A missing icon or log hook skips its own step
// and leaves the later ones running.
SQInteger Game_GiveWeapon(HSQUIRRELVM vm)
{
    SOActor* actor = ReadActor(vm, 2);
    const SQChar* name = nullptr;
    if (actor == nullptr || !scriptargs::String(vm, 3, &name))
    {
        return 0;
    }
    ActorType* weapon = ActorTypeRegistry::Global().GetActorType(name, false);
    GameDirector& director = GameDirector::Get();
    Player* player = director.FindPlayerByActor(actor);
    actors::Player* logic = player != nullptr ? Rules_GetPlayerLogic(player) : nullptr;
    // Both are required before anything changes, so an unknown weapon name or an actor that no
    // player controls leaves the current weapon in place. Neither case is reported.
    if (logic == nullptr || weapon == nullptr)
    {
        return 0;
    }
    logic->SetWeapon(weapon);
    // The weapon's icon flies from the actor to the player's weapon slot.
    KeyValueStore* custom = weapon->properties.customKeyValues;
    const KeyValue* image = custom != nullptr ? custom->GetKeyValue("hud_image") : nullptr;
    Stage* stage = actor->GetStage();
    // The type test must come before the cast below, because the key's value could be of another
    // kind and static_cast does not check it.
    if (image != nullptr && image->GetType() == KEY_VALUE_TYPE_BITMAP && stage != nullptr)
    {
        Hud& hud = Hud::Get();
        // Flying icons start and end in screen coordinates, so the actor's world position is
        // converted first.
        Vector3 from = stage->WorldToScreen(actor->transform.worldPosition);
        // The slot is chosen by player index, so with several players the icon flies to the one
        // who got the weapon.
        const HudPlayerSlot& slot = hud.GetSlot(player->GetIndex());
        HudFlyingIcon icon;
        icon.bitmap = static_cast<const KeyValueBitmap*>(image)->value;
        icon.start[0] = from.x;
        icon.start[1] = from.y;
        icon.end[0] = slot.weaponAnchor[0];
        icon.end[1] = slot.weaponAnchor[1];
        icon.elapsed = 0.0f;
        icon.duration = 0.7f;
        icon.startScale = 1.0f;
        icon.endScale = 1.0f;
        hud.AddFlyingIcon(icon);
    }
    DirectorServices& services = director.Services();
    // Logging is optional: with no hook set, the event text is not even built.
    if (services.LogPlayEvent != nullptr)
    {
        String event;
        event.AssignFormat("Collected:Weapon:%s", weapon->GetName());
        services.LogPlayEvent(event.CStr());
    }
    // The weapon tutorial, once per profile.
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* shown =
        profile != nullptr ? profile->GetValue("UI_HINTS", "weapon_overlay", "show") : nullptr;
    // A profile that has never stored the hint counts as not having seen it, as does a stored "1".
    // Any other value, such as the "0" written below, skips the tutorial. Without a profile it is
    // skipped too, since there would be nowhere to record it.
    if (profile != nullptr && (shown == nullptr || String(shown) == "1"))
    {
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
        {
            // The overlay is pushed before the message is sent, because the message is addressed
            // to that screen by name.
            screens.PushScreen("TutorialOverlay", 0);
        }
        if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
        {
            screens.SendScreenMessage("TutorialOverlay", "TUTORIAL", "WEAPON");
        }
        director.AddTimeDilation("TutorialOverlay_Weapon", false, 4.0f, 0.0f);
        // Marks the hint as seen, so the next weapon given under this profile fails the test
        // above.
        profile->SetValue("UI_HINTS", "weapon_overlay", "show", "0");
    }
    return 0;
}

SQInteger Game_ReviveRandomPlayer(HSQUIRRELVM vm)
{
    (void)vm;
    Array<int> dead = DeadPlayers();
    int count = dead.Count();
    // This return also protects the shuffle and the first-element read below: a count of 0 would
    // make the remainder a division by zero.
    if (count == 0)
    {
        return 0;
    }
    // Swaps each position with a random one, then the first entry is taken. With players 0, 2 and
    // 3 dead, k ranges over 0 to 2, so any of them can end up in front; with one dead player k
    // stays 0 and that player is chosen.
    for (int j = 0; j < count; ++j)
    {
        int k = rand() % count;
        int swap = dead[j];
        dead[j] = dead[k];
        dead[k] = swap;
    }
    // Unlike the revival of all players, this passes false, so the actor gets no "enable" command.
    Revive(GameDirector::Get().GetPlayerActor(dead[0], true), false);
    return 0;
}

SQInteger Game_ReviveAllPlayers(HSQUIRRELVM vm)
{
    (void)vm;
    Array<int> dead = DeadPlayers();
    // The list is fixed before the first revival, so reviving one player does not disturb the walk
    // over the others.
    for (int i = 0; i < dead.Count(); ++i)
    {
        Revive(GameDirector::Get().GetPlayerActor(dead[i], true), true);
    }
    return 0;
}

SQInteger Game_IsAnyPlayerDead(HSQUIRRELVM vm)
{
    // Builds the same list the revival functions use, so a true answer means they would find
    // someone to revive.
    sq_pushbool(vm, DeadPlayers().Count() > 0 ? SQTrue : SQFalse);
    return 1;
}

SQInteger Game_SetMechEnabled(HSQUIRRELVM vm)
{
    bool enabled = false;
    if (!scriptargs::Bool(vm, 2, &enabled))
    {
        SCRIPT_REPORT(1, "sqf_SetMechEnabled - bad bool");
        return 0;
    }
    // The level stores the opposite sense: a script's true clears mechDisabled and false sets it.
    GameDirector::Get().GetLevelParameters().mechDisabled = !enabled;
    return 0;
}

SQInteger Game_SetTeleportEnabled(HSQUIRRELVM vm)
{
    bool enabled = false;
    if (!scriptargs::Bool(vm, 2, &enabled))
    {
        SCRIPT_REPORT(1, "sqf_SetTeleportEnabled - bad bool");
        return 0;
    }
    // Inverted in the same way, since the level keeps a lock and the script passes a permission.
    GameDirector::Get().GetLevelParameters().teleportLocked = !enabled;
    return 0;
}

SQInteger Game_IsMetaActive(HSQUIRRELVM vm)
{
    const SQChar* id = nullptr;
    if (!scriptargs::String(vm, 2, &id))
    {
        SCRIPT_REPORT(1, "sqf_IsMetaActive - bad id string");
        // A bad id pushes nothing, so the script gets null rather than false.
        return 0;
    }
    DirectorServices& services = GameDirector::Get().Services();
    // The hook is tested first and the && stops there when it is unset, so the perk then reads as
    // inactive.
    bool active = CV_HookSet(services.IsMetaPerkActive, "DirectorServices.IsMetaPerkActive") &&
                  services.IsMetaPerkActive(id);
    sq_pushbool(vm, active ? SQTrue : SQFalse);
    return 1;
}
} // namespace gamenatives
