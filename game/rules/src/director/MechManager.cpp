/*
 * Runs the rideable mech of a level, from its creation through riding to its shutdown. Setup
 * builds the actor and parks it with Eject; Mount hands it to a player, and Update drains its
 * charge, crushes tagged actors it overlaps and returns false once the charge is gone. The mech
 * and its low-energy emitter sit behind handles that may yield null, so they are tested before
 * use, and a rider of -1 means nobody is aboard. Rules_InstallMechServices exposes the director's
 * manager to the player code through callbacks.
 */
#include "rules/director/MechManager.h"

#include <cmath>
#include <cstring>

#include "../modes/ModeSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "content/ParticleEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "world/SOLight.h"
#include "world/SOParticleEmitter.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
uint16_t Command(int word)
{
    return g_commandWordIds.ids[word];
}

// Perks are added and removed by message, with the command word deciding which; the perk id
// travels as the text.
void SendPerkMessage(Stage* stage, SOActor* target, int word, const char* id)
{
    StageMessage message;
    message.command = Command(word);
    message.text = id;
    message.flag = true;
    stage->SendMessage(target, message);
}

// Edge to edge: the distance of the positions less both bounding radii.
float EdgeDistance(const SOActor* a, const SOActor* b)
{
    Vector3 pa = a->transform.worldPosition;
    Vector3 pb = b->transform.worldPosition;
    float dx = pa.x - pb.x;
    float dy = pa.y - pb.y;
    float dz = pa.z - pb.z;
    // Zero or less means the bounding spheres touch or overlap: centres 5 apart with radii 2 and 4
    // give -1.
    return sqrtf(dx * dx + dy * dy + dz * dz) - a->bounds.radius - b->bounds.radius;
}
} // namespace

SOActor* MechManager::GetMechActor() const
{
    return mech.Get();
}

// Without a mech this returns a default-constructed vector, so a caller that needs to know whether
// a mech exists must ask GetMechActor.
Vector3 MechManager::GetPosition() const
{
    SOActor* actor = mech.Get();
    return actor != nullptr ? actor->transform.worldPosition : Vector3();
}

void MechManager::PlaySound(const char* name)
{
    SOActor* actor = mech.Get();
    if (actor != nullptr && actor->GetStage() != nullptr)
    {
        actor->GetStage()->PlaySoundAtPosition(name, actor->transform.worldPosition, 0, actor, 1.0f, 1.0f);
    }
}

// Tells the pathfinding which circle around the mech has changed. Call it after the flags are
// changed; the callers here pass 0 for a parked mech and 1 for a mounted one.
void MechManager::Invalidate(int flag)
{
    SOActor* actor = mech.Get();
    DirectorServices& services = GameDirector::Get().Services();
    if (actor != nullptr &&
        CV_HookSet(services.InvalidatePathfinding, "DirectorServices.InvalidatePathfinding"))
    {
        services.InvalidatePathfinding(actor->GetStage(), actor->transform.worldPosition, flag,
                                       actor->bounds.radius);
    }
}

// Replaces any earlier mech with a fresh, parked and uncharged one. Returns null when there is no
// stage, or when the actor type or actor can't be had; the state is already reset by then and the
// handle yields no mech.
SOActor* MechManager::Setup(Stage* stage, Player* player)
{
    rider = -1;
    energy = 0.0f;
    // God mode's charge was the level's it was given in.
    maxEnergy = kDefaultMaxEnergy;
    spare = 0;
    // Read once per Setup; Update turns this level into a slower drain.
    armour = ActorRules_GetMetaPerkLevel("mech_armor");
    if (SOActor* old = mech.Get())
    {
        if (old->GetStage() != nullptr)
        {
            old->GetStage()->DeleteStageObject(old);
        }
    }
    mech.Set(nullptr);
    if (stage == nullptr)
    {
        return nullptr;
    }
    // Used when the stage has no player_1 marker.
    Vector3 position = {100.0f, 100.0f, 0.0f};
    float angle = 0.0f;
    if (StageObject* marker = stage->GetMarkerById("player_1"))
    {
        position = marker->transform.worldPosition;
        angle = marker->transform.GetWorldAngle();
    }
    ActorType* type = ActorTypeRegistry::Global().GetActorType("actors/player/mech.xml", true);
    SOActor* actor =
        type != nullptr ? SOActor_From(stage->CreateActor(type, position, true, angle)) : nullptr;
    mech.Set(actor);
    if (actor == nullptr)
    {
        return nullptr;
    }
    cv_program_t* program = Framework_GetProgram();
    if (program != nullptr && program->parameters.developer_mode)
    {
        StageObject* light =
            stage->CreateLight(3, Color{1.0f, 1.0f, 1.0f, 1.0f}, Vector3{0.0f, 0.0f, -200.0f});
        if (SOLight* lamp = dynamic_cast<SOLight*>(light))
        {
            lamp->SetRadius(300.0f);
            lamp->SetParent(actor);
        }
    }
    actors::Player* logic = Rules_GetPlayerLogic(player);
    if (logic != nullptr)
    {
        // The two arrays run in step with mechWeapons: slot 0 goes to the right hand, slot 1 to
        // the left. An empty name leaves that hand bare. ResetWeaponCommands finds the weapons
        // again by these ids.
        const char* bones[2] = {"hand.R", "hand.L"};
        const char* ids[2] = {"weapon-R", "weapon-L"};
        for (int i = 0; i < 2; ++i)
        {
            const String& name = logic->character.mechWeapons[i];
            ActorType* weapon =
                name.IsEmpty() ? nullptr : ActorTypeRegistry::Global().GetActorType(name.CStr(), true);
            if (weapon != nullptr)
            {
                actor->AddPropWithId(ids[i], bones[i], weapon);
            }
        }
    }
    ResetWeaponCommands();
    stage->SendCommand(actor, Command(CW_APPLY_MODIFIERS));
    // Parks the new mech. The rider is still -1 here, so Eject sets the flags and sends the
    // disable command but skips the unmount sound and shutdown animation.
    Eject();
    // Created after Eject, which switches off whatever emitter the handle held before, so the new
    // one is disabled by hand below. Update enables it when the charge runs low.
    StageObject* emitter = stage->CreateParticleEmitter(Vector3());
    lowEnergyEmitter.Set(emitter);
    if (SOParticleEmitter* particles = dynamic_cast<SOParticleEmitter*>(emitter))
    {
        particles->SetEffectAndInterval(
            ParticleEffectManager::GetInstance()->GetEffect("effects/critical-mass.xml"), 0.3f);
        particles->Simulate(0.6f);
        particles->SetEnabled(false);
    }
    else if (emitter != nullptr)
    {
        emitter->SetEnabled(false);
    }
    DirectorServices& services = GameDirector::Get().Services();
    if (CV_HookSet(services.RegisterMechShieldPerk, "DirectorServices.RegisterMechShieldPerk"))
    {
        services.RegisterMechShieldPerk();
    }
    // The MECH_ prefix matters: RemoveRiderPerks spares ids that start with it, so the shield
    // outlasts changes of rider. The registration hook runs first so that the perk can be known by
    // the time it is added.
    SendPerkMessage(stage, actor, CW_ADD_PERK_UPGRADE, "MECH_BALLISTIC_SHIELD");
    uint32_t flags = actor->GetFlags();
    flags &= ~(uint32_t)ACTOR_FLAG_SOLID;
    flags |= ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR;
    actor->SetFlags(flags);
    // Repeats the call made inside Eject, because the flags have changed since.
    Invalidate(0);
    return actor;
}

void MechManager::ResetWeaponCommands()
{
    SOActor* actor = mech.Get();
    if (actor == nullptr)
    {
        return;
    }
    for (const char* id : {"weapon-R", "weapon-L"})
    {
        ActorPropMount* mount = actor->GetPropWithId(id);
        if (mount != nullptr && mount->prop != nullptr)
        {
            mount->prop->keyValues.SetInteger("ranged_command_index", 0);
        }
    }
}

// Advances the mech by one frame and returns whether charge is left. Running dry does not eject
// the rider here; the caller has to act on false, since further calls at zero would play the
// power-down sound again.
bool MechManager::Update(Stage* stage, float dt)
{
    const PlayerInputServices& input = Actors_GetPlayerInputServices();
    if (CV_HookSet(input.getPlayerScheme, "PlayerInputServices.getPlayerScheme") && rider >= 0)
    {
        int32_t scheme = input.getPlayerScheme(rider, input.user);
        // Switching between, say, gamepad and keyboard mid-ride puts both weapons back to ranged
        // command 0.
        if (scheme != riderScheme)
        {
            riderScheme = scheme;
            ResetWeaponCommands();
        }
    }
    // The exponential is 0.9 to the power of armour: level 0 drains at the full rate, level 2 at
    // 0.81 of it.
    energy += dt * -kDrainPerSecond * exp2f((float)armour * log2f(0.9f));
    SOActor* actor = mech.Get();
    if (energy > 0.0f)
    {
        // The emitter is moved on each low-charge update because it is not attached to the mech;
        // this is what makes it follow.
        if (energy < 10.0f && actor != nullptr)
        {
            if (StageObject* emitter = lowEnergyEmitter.Get())
            {
                emitter->SetEnabled(true);
                if (emitter->GetStage() != nullptr)
                {
                    emitter->GetStage()->SetObjectPosition(emitter, actor->transform.worldPosition);
                }
            }
        }
        Stage* on = actor != nullptr ? actor->GetStage() : stage;
        if (actor != nullptr && on != nullptr)
        {
            GameDirector& director = GameDirector::Get();
            Vector3 p = actor->transform.worldPosition;
            float radius = actor->bounds.radius * actor->transform.GetWorldScale();
            StageObject** found = on->AcquireQueryBuffer();
            int count = on->QueryActorsInRadiusWithFlags(found, ACTOR_FLAG_STATIC | ACTOR_FLAG_SEETHROUGH,
                                                         p.x, p.y, radius);
            // Victims are gathered first and killed in a second loop, so no kill happens while the
            // query buffer is still being read.
            Array<SOActor*> crushed;
            for (int i = 0; i < count; ++i)
            {
                SOActor* other = SOActor_From(found[i]);
                if (other == nullptr || other == actor || !director.HasTag(other, TAG_MECH_DESTRUCTIBLE) ||
                    EdgeDistance(actor, other) > 0.0f)
                {
                    continue;
                }
                // A part mounted on an owner takes the owner down with it.
                SOActor* owner = SOActor_From(other->GetParent());
                crushed.Add(owner != nullptr ? owner : other);
            }
            for (SOActor* victim : crushed)
            {
                on->KillActor(victim);
            }
        }
    }
    // Tested after the crushing, which is skipped in the frame the charge runs out. Clamping to
    // zero keeps the overshoot of the last drain out of later reads.
    if (energy <= 0.0f)
    {
        PlaySound("sfx/mech/mech-powerdown");
        if (actor != nullptr && actor->GetStage() != nullptr)
        {
            actor->GetStage()->SendCommand(actor, Command(CW_DISABLE));
        }
        energy = 0.0f;
    }
    return energy > 0.0f;
}

// Seats a player in the mech. The rider is recorded even if there is no mech on a stage, in which
// case nothing else happens. With report set, the missions are told as well.
void MechManager::Mount(int playerIndex, bool report)
{
    rider = playerIndex;
    SOActor* actor = mech.Get();
    if (actor == nullptr || actor->GetStage() == nullptr)
    {
        return;
    }
    Stage* stage = actor->GetStage();
    GameDirector& director = GameDirector::Get();
    // The tag makes the mech count as a player for as long as it is ridden; Eject clears it again.
    int player = director.GetTagId(TAG_PLAYER);
    if (player > 0)
    {
        actor->tags.Set((uint32_t)player);
    }
    actor->SetFlags(actor->GetFlags() & ~(uint32_t)(ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE));
    Invalidate(1);
    // Eject removes the cockpit by this same "player" id.
    actor->AddPropWithId("player", "chest",
                         ActorTypeRegistry::Global().GetActorType("actors/player/quillon-cockpit.xml", true));
    PlaySound("sfx/mech/mech-powerup");
    actor->StopAnimation("shutdown", 0.3f);
    Player* record = director.GetPlayer(playerIndex);
    StageMessage message;
    message.command = Command(CW_INITIALIZE_PLAYER);
    // The mech's brain receives the rider's own logic object, or null if the player has none.
    message.data = Rules_GetPlayerLogic(record);
    stage->SendMessage(actor, message);
    // Clearing before copying keeps perks of an earlier rider from staying on or piling up.
    RemoveRiderPerks();
    CopyRiderPerks(playerIndex);
    SOActor* own = record != nullptr ? record->GetActor() : nullptr;
    stage->SendCommand(actor, Command(CW_RELOAD_END));
    if (own != nullptr)
    {
        stage->SendCommand(own, Command(CW_RELOAD_END));
    }
    stage->SendCommand(actor, Command(CW_ENABLE));
    DirectorServices& services = director.Services();
    if (report && CV_HookSet(services.MissionsMechUsed, "DirectorServices.MissionsMechUsed"))
    {
        services.MissionsMechUsed();
    }
}

// Parks the mech, whether or not anyone is aboard. Setup relies on this to put a new mech into its
// resting state.
void MechManager::Eject()
{
    spare = 0;
    SOActor* actor = mech.Get();
    if (actor == nullptr || actor->GetStage() == nullptr)
    {
        rider = -1;
        return;
    }
    Stage* stage = actor->GetStage();
    RemoveRiderPerks();
    int player = GameDirector::Get().GetTagId(TAG_PLAYER);
    if (player > 0)
    {
        // Tags are packed 32 to a word: id 37 is bit 5 of word 1.
        actor->tags.words[player >> 5] &= ~(1u << (player & 31));
    }
    actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_STATIC | ACTOR_FLAG_INDESTRUCTIBLE);
    Invalidate(0);
    actor->velocity = Vector3();
    // Must come before the rider is reset below, as it tells a real dismount from the parking of
    // an empty mech.
    if (rider >= 0)
    {
        actor->RemovePropWithId("player");
        PlaySound("sfx/mech/mech-unmount");
        actor->PlayAnimation("shutdown");
    }
    stage->SendCommand(actor, Command(CW_DISABLE));
    if (StageObject* emitter = lowEnergyEmitter.Get())
    {
        emitter->SetEnabled(false);
    }
    rider = -1;
}

void MechManager::RemoveRiderPerks()
{
    SOActor* actor = mech.Get();
    ActorPerks* perks = Actors_GetPerks(actor);
    if (actor == nullptr || perks == nullptr || actor->GetStage() == nullptr)
    {
        return;
    }
    // A copy: the messages change the list.
    Array<String> ids;
    for (int i = 0; i < perks->GetNumberOfPerks(); ++i)
    {
        PerkDefinition* definition = perks->GetPerk(i);
        // Only ids without the MECH_ prefix are treated as the rider's.
        if (definition != nullptr && strncmp(definition->id.CStr(), "MECH_", 5) != 0)
        {
            ids.Add(definition->id);
        }
    }
    for (const String& id : ids)
    {
        SendPerkMessage(actor->GetStage(), actor, CW_REMOVE_PERK_UPGRADE, id.CStr());
    }
}

// Gives the mech each perk the player's own actor holds at this moment; perks gained later are not
// carried over by this call.
void MechManager::CopyRiderPerks(int playerIndex)
{
    SOActor* actor = mech.Get();
    Player* player = GameDirector::Get().GetPlayer(playerIndex);
    SOActor* own = player != nullptr ? player->GetActor() : nullptr;
    ActorPerks* perks = Actors_GetPerks(own);
    if (actor == nullptr || perks == nullptr || actor->GetStage() == nullptr)
    {
        return;
    }
    Array<String> ids;
    for (int i = 0; i < perks->GetNumberOfPerks(); ++i)
    {
        if (PerkDefinition* definition = perks->GetPerk(i))
        {
            ids.Add(definition->id);
        }
    }
    for (const String& id : ids)
    {
        SendPerkMessage(actor->GetStage(), actor, CW_ADD_PERK_UPGRADE, id.CStr());
    }
}

// Stores the charge, held between 0 and maxEnergy, and announces the mech when the charge crosses
// kChargedEnergy from below.
void MechManager::SetEnergy(bool notify, float value)
{
    GameDirector& director = GameDirector::Get();
    // Compares with the old energy, so it must run before the assignment. Further gains above the
    // threshold announce nothing until the charge has dropped below it.
    if (value >= kChargedEnergy && energy < kChargedEnergy)
    {
        Profile* profile = ProfileManager::Get().GetActiveProfile();
        const char* seen =
            profile != nullptr ? profile->GetValue("UI_HINTS", "mech_overlay", "show") : nullptr;
        DirectorServices& services = director.Services();
        bool mechPerk = CV_HookSet(services.IsMetaPerkActive, "DirectorServices.IsMetaPerkActive") &&
                        services.IsMetaPerkActive("mech");
        DirectorHudHooks& hud = director.HudHooks();
        // The text waits until the mech tutorial has been seen, which ShowPartTutorial marks by
        // storing "0". Without a profile, seen stays null and no text appears. The ready effect
        // below ignores these conditions.
        if (seen != nullptr && strcmp(seen, "1") != 0 && notify && mechPerk &&
            !director.GetLevelParameters().mechDisabled && !director.GetLevelState().won &&
            CV_HookSet(hud.ShowMessage, "DirectorHudHooks.ShowMessage"))
        {
            hud.ShowMessage(modes::Translate("Mech Ready!"), 7, Color{1.0f, 1.0f, 1.0f, 1.0f}, 4.0f);
        }
        if (hud.ShowMechReadyEffect != nullptr)
        {
            hud.ShowMechReadyEffect();
        }
    }
    energy = value < 0.0f ? 0.0f : (value > maxEnergy ? maxEnergy : value);
    // NaN fails both comparisons of the clamp and would pass through; it is the one value unequal
    // to itself, so it ends as 0.
    if (!(energy == energy))
    {
        energy = 0.0f;
    }
}

// Shows the energy tutorial while the charge is short of full and the mech tutorial otherwise,
// each until its own profile key says it was shown.
void MechManager::ShowPartTutorial()
{
    bool energyTutorial = energy < maxEnergy - 0.000001f;
    const char* key = energyTutorial ? "energy_overlay" : "mech_overlay";
    Profile* profile = ProfileManager::Get().GetActiveProfile();
    const char* show = profile != nullptr ? profile->GetValue("UI_HINTS", key, "show") : nullptr;
    // A missing entry counts as not yet shown. Without a profile nothing is shown, as there would
    // be nowhere to record it.
    if (profile == nullptr || (show != nullptr && strcmp(show, "1") != 0))
    {
        return;
    }
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    if (CV_HookSet(screens.PushScreen, "EmberlineScreenHooks.PushScreen"))
    {
        screens.PushScreen("TutorialOverlay", 0);
    }
    if (CV_HookSet(screens.SendScreenMessage, "EmberlineScreenHooks.SendScreenMessage"))
    {
        screens.SendScreenMessage("TutorialOverlay", "TUTORIAL", energyTutorial ? "ENERGY" : "MECH");
    }
    GameDirector::Get().AddTimeDilation(energyTutorial ? "TutorialOverlay_Energy" : "TutorialOverlay_Mech",
                                        false, 4.0f, 0.0f);
    profile->SetValue("UI_HINTS", key, "show", "0");
}

// Starts from the services already installed and changes just the mech entries, so the others
// survive. The callbacks capture nothing and look the director up on each call.
void Rules_InstallMechServices()
{
    PlayerServices services = Actors_GetPlayerServices();
    services.getMechActor = [](void*) { return GameDirector::Get().GetMechManager().GetMechActor(); };
    services.getMechCharge = [](void*) { return GameDirector::Get().GetMechManager().GetEnergy(); };
    services.getMechChargeCapacity = [](void*)
    { return GameDirector::Get().GetMechManager().GetMaxEnergy(); };
    services.setMechCharge = [](bool notify, float value, void*)
    { GameDirector::Get().GetMechManager().SetEnergy(notify, value); };
    services.mechHasRider = [](void*) { return GameDirector::Get().GetMechManager().GetRider() >= 0; };
    // A mount with music is the player's own action, which the missions hear of; the start ride is not.
    services.setMechRider = [](int32_t index, bool music, void*)
    { GameDirector::Get().GetMechManager().Mount(index, music); };
    services.releaseMechRider = [](void*) { GameDirector::Get().GetMechManager().Eject(); };
    services.updateMech = [](float dt, void*)
    {
        GameDirector& director = GameDirector::Get();
        return director.GetMechManager().Update(director.GetStage(), dt);
    };
    // An explosion service that is already installed is kept; this one is a fallback and ignores
    // calls without parameters.
    if (services.createExplosion == nullptr)
    {
        services.createExplosion =
            [](SOActor* owner, const Vector3& position, const ExplosionParameters* parameters, void*)
        {
            if (parameters != nullptr)
            {
                GameDirector::Get().GetExplosionManager().CreateExplosion(owner, position, *parameters);
            }
        };
    }
    Actors_SetPlayerServices(&services);
    ExplosionManager::SetParticleTarget(SOActor_GetStageParticleSystem);
}
