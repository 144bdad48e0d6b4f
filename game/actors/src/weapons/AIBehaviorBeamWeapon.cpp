/*
 * Runs a weapon that holds one continuous beam actor and pays for it with energy over time.
 * Messages start and stop the beam and move the weapon through its reload, while each update
 * drains energy, copies it to the root owner's values and asks for a reload once it runs out. The
 * reload is not timed here: its length goes out in the reload_start message, and the weapon stays
 * in that state until reload_end arrives. Game start must come first, because it loads the
 * settings and fills the energy.
 */
#include "actors/weapons/AIBehaviorBeamWeapon.h"

#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"
#include "actors/weapons/LoopingSoundList.h"
#include "actors/weapons/WeaponSounds.h"
#include "cv/KeyValueStore.h"
#include "world/Stage.h"

void AIBehaviorBeamWeapon::Reset()
{
    reloading = false;
    reloadSound = nullptr;
    startSound = nullptr;
    loopSound = nullptr;
    endSound = nullptr;
    loopSoundId = 0;
}

void AIBehaviorBeamWeapon::DeclareParameters()
{
    DeclareParameterActorType(&parameters, "beam_actor",
                              Weapons_FindActorType("actors/projectiles/beam.xml"));
    DeclareParameterInteger(&parameters, "energy_max", 3000);
    DeclareParameterFloat(&parameters, "reload_time", 0.5f);
    Weapons_DeclareParameterSound(&parameters, "reload_snd");
    Weapons_DeclareParameterSound(&parameters, "start_snd");
    Weapons_DeclareParameterSound(&parameters, "loop_snd");
    Weapons_DeclareParameterSound(&parameters, "end_snd");
}

void AIBehaviorBeamWeapon::OnGameStart(SOActor* weapon)
{
    if (weapon == nullptr)
    {
        return;
    }
    // Called for its side effect: the weapon gets an index of 0 if it has none yet.
    AIBehaviorProjectileWeapon::GetWeaponIndex(weapon);
    beamType = parameters.GetActorType("beam_actor", nullptr);
    energyMax = parameters.GetInteger("energy_max", 0);
    reloadTime = parameters.GetFloat("reload_time", 0.0f);
    reloadSound = Weapons_GetSound(parameters, "reload_snd");
    startSound = Weapons_GetSound(parameters, "start_snd");
    loopSound = Weapons_GetSound(parameters, "loop_snd");
    endSound = Weapons_GetSound(parameters, "end_snd");
    // Must come before BindOwner, which publishes this value to the owner.
    energyLeft = energyMax;
    BindOwner(weapon);
}

void AIBehaviorBeamWeapon::BindOwner(SOActor* weapon)
{
    SOActor* root = SOActor_GetRootOwner(weapon);
    if (root == nullptr)
    {
        return;
    }
    // The maximum is written only when the owner changes, the remaining energy on each call.
    if (!boundOwner.Matches(root))
    {
        boundOwner = ActorHandle(root);
        GetOrAddActorInteger(root, "energy_max", 0);
        root->keyValues.SetInteger("energy_max", energyMax);
    }
    GetOrAddActorInteger(root, "energy_left", 0);
    root->keyValues.SetInteger("energy_left", energyLeft);
}

void AIBehaviorBeamWeapon::StartBeam(SOActor* weapon)
{
    Stage* stage = Actors_GetStage(weapon);
    // A maximum of 0 or less means unlimited energy, so such a weapon may fire with nothing left.
    // A live beam blocks a second one, so a repeated start message changes nothing.
    if (weapon == nullptr || stage == nullptr || reloading || !(energyLeft > 0 || energyMax <= 0) ||
        beam.Get() != nullptr)
    {
        return;
    }
    SOActor* created = SOActor_From(stage->CreateActor(beamType, weapon->transform.worldPosition, false,
                                                       weapon->transform.GetWorldAngle()));
    if (created == nullptr)
    {
        return;
    }
    created->owner.Set(weapon);
    created->properties.friendGroup = weapon->properties.friendGroup;
    beam = ActorHandle(created);
    loopSoundId = LoopingSoundList::Global().Start(weapon, startSound, loopSound, endSound);
    stage->SendCommand(created, g_commandWords.seek_target);
}

// Tells the beam actor to shut down and drops the handle at once, without waiting for the actor to
// vanish. From then on Update drains nothing and StartBeam may create a new beam.
void AIBehaviorBeamWeapon::StopBeam(SOActor* weapon)
{
    Stage* stage = Actors_GetStage(weapon);
    if (SOActor* live = beam.Get())
    {
        if (stage != nullptr)
        {
            stage->SendCommand(live, g_commandWords.beam_shutdown);
        }
    }
    LoopingSoundList::Global().Stop(loopSoundId);
    loopSoundId = 0;
    beam = ActorHandle();
}

void AIBehaviorBeamWeapon::Update(SOActor* weapon, float dt)
{
    Stage* stage = Actors_GetStage(weapon);
    if (weapon == nullptr || stage == nullptr)
    {
        return;
    }
    if (energyMax >= 1)
    {
        if (beam.Get() != nullptr)
        {
            // Drains 1000 units a second, so 3000 lasts about three seconds. The cast drops the
            // fraction: 3000 at a dt of 0.0165 goes to 2983, not 2983.5.
            energyLeft = (int32_t)((float)energyLeft - 1000.0f * dt);
        }
        if (energyLeft <= 0)
        {
            StopBeam(weapon);
        }
    }
    BindOwner(weapon);
    if (!reloading && energyMax >= 1 && energyLeft <= 0)
    {
        // Asked again every update until the reload has started.
        SOActor* root = SOActor_GetRootOwner(weapon);
        // The root gets the message only if it is the weapon itself or its immediate parent; a
        // weapon nested deeper is messaged directly.
        bool direct = root == weapon;
        for (int i = 0; !direct && root != nullptr && i < root->GetNumberOfChildActors(); ++i)
        {
            direct = root->GetChildActor(i) == weapon;
        }
        StageMessage start;
        start.command = g_commandWords.reload_start;
        start.parameter = AIBehaviorProjectileWeapon::GetWeaponIndex(weapon);
        start.amount = AIBehaviorProjectileWeapon::ApplyReloadTimeModifier(weapon, reloadTime);
        stage->SendMessage(direct ? root : weapon, start);
    }
}

void AIBehaviorBeamWeapon::OnMessage(SOActor* weapon, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(weapon);
    if (weapon == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    bool mine = message.parameter == AIBehaviorProjectileWeapon::GetWeaponIndex(weapon);
    uint16_t word = message.command;
    if (word == w.ranged_attack_start && mine)
    {
        StartBeam(weapon);
    }
    else if ((word == w.ranged_attack_end && mine) || word == w.death_start)
    {
        // Death stops the beam whatever index the message carries.
        StopBeam(weapon);
    }
    else if (word == w.reload && mine)
    {
        if (!reloading && energyLeft < energyMax)
        {
            // Stopped first, so that no beam goes on draining energy through the reload.
            StopBeam(weapon);
            StageMessage start;
            start.command = w.reload_start;
            start.parameter = message.parameter;
            start.amount = AIBehaviorProjectileWeapon::ApplyReloadTimeModifier(weapon, reloadTime);
            stage->SendMessage(SOActor_GetRootOwner(weapon), start);
        }
    }
    else if (word == w.reload_start && mine)
    {
        // A repeated reload_start stays silent, as the flag is already up.
        if (!reloading && reloadSound != nullptr)
        {
            WeaponSounds_PlayAtActor(reloadSound, weapon, WEAPON_SOUND_CATEGORY_RELOAD);
        }
        reloading = true;
    }
    else if (word == w.reload_end && mine)
    {
        // With no reload under way the message is ignored, so a stray one can't refill the energy.
        if (reloading)
        {
            energyLeft = parameters.GetInteger("energy_max", 0);
            reloading = false;
        }
    }
}
