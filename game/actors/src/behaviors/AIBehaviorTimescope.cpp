/*
 * Runs a usable device with three spinning parts that a player activates once for energy.
 * OnGameStart finds the bones and chooses between full spin and a slow idle turn, OnMessage
 * handles the activation, and Update turns the parts and drives effects, sounds and the ready
 * animation. The acceleration doubles as the state: zero means waiting for activation, above zero
 * means running. The number of activated devices is kept on the stage, so the devices there share
 * it.
 */
#include "actors/behaviors/AIBehaviorTimescope.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/behaviors/BehaviorServices.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "content/ParticleEffect.h"
#include "content/Skeleton.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
const char* const kParts[] = {"fork", "ring-outer", "ring-inner"};
// Speed of each part relative to spinSpeed, in the order of kParts; at the top speed of 20 they
// turn at 14, 20 and 25 radians per second.
const float kPartFactors[] = {0.7f, 1.0f, 1.25f};
} // namespace

// Converts to 65536 steps per turn, so the mask drops whole turns and also brings negative angles
// into range. The result lies between -pi and pi: 4.0 becomes about -2.283. The angle is rounded
// to a step on the way.
float AIBehaviorTimescope::WrapPartAngle(float angle)
{
    int32_t steps = (int32_t)(angle * 10430.378350470453f);
    float wrapped = (float)(steps & 0xffff) * 0.00009587379924285257f;
    return wrapped > kPi ? wrapped - 2.0f * kPi : wrapped;
}

void AIBehaviorTimescope::Reset()
{
    partBones.Empty();
    partAngles.Empty();
    partSpeeds[0] = partSpeeds[1] = partSpeeds[2] = 0.0f;
    centreEffect = nullptr;
    effectTimer = 0.0f;
    soundTimer = 0.0f;
    spinSpeed = 0.0f;
    spinAcceleration = 0.0f;
}

void AIBehaviorTimescope::DeclareParameters()
{
    DeclareParameterBoolean(&parameters, "always_spin", true);
}

void AIBehaviorTimescope::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // Emptied first so that another start does not append a second set of parts.
    partBones.Empty();
    partAngles.Empty();
    SkeletonPose* pose = actor->modelInstance.pose;
    if (pose != nullptr && pose->skeleton != nullptr)
    {
        for (const char* part : kParts)
        {
            // An entry is added even if the bone is not found, which keeps the indices in line
            // with kPartFactors; Update skips negative ones.
            partBones.Add(pose->GetBoneIndexByName(part));
            // A random starting angle keeps the parts of several devices from lining up.
            partAngles.Add(2.0f * kPi * Actors_RandomFraction());
        }
    }
    // An actor without the key gets false and so waits for activation; a value that is already
    // there is kept.
    if (actor->keyValues.GetKeyValue("always_spin") == nullptr)
    {
        KeyValueBoolean* value = actor->keyValues.SetBoolean("always_spin", false);
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
    partSpeeds[0] = partSpeeds[1] = partSpeeds[2] = 0.0f;
    effectTimer = 0.0f;
    centreEffect = ParticleEffectManager::GetInstance()->GetEffect("effects/timescope-center.xml");
    if (actor->keyValues.GetBoolean("always_spin", false))
    {
        // Already the limit that Update enforces, so the acceleration adds no speed here. Being
        // above zero, it enables the centre effect and suppresses the ready animation.
        spinSpeed = 20.0f;
        spinAcceleration = 3.0f;
    }
    else
    {
        // Turns slowly and never speeds up until activated.
        spinSpeed = 0.79999995f;
        spinAcceleration = 0.0f;
    }
}

void AIBehaviorTimescope::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0 ||
        message.command != g_commandWords.use || !Actors_HasTag(actor, "USABLE"))
    {
        return;
    }
    // The player's "use" names the player as its sender; a message's object handle names the user too.
    SOActor* user = SOActor_From(message.handle.Get());
    if (!Actors_IsLive(user))
    {
        user = SOActor_From(message.sender.Get());
    }
    if (!Actors_IsLive(user))
    {
        return;
    }
    // Activation costs 4 energy; with fewer collected the scope stays unused.
    if (PlayerRules_GetEnergyCount() < 4)
    {
        return;
    }
    const ActorBehaviorServices& services = Actors_GetBehaviorServices();
    actor->PlayAnimation("activation");
    // Without this hook no energy is deducted, but the activation still goes ahead.
    if (CV_HookSet(services.spendEnergyPoints, "ActorBehaviorServices.spendEnergyPoints"))
    {
        services.spendEnergyPoints(4, services.user);
    }
    // Tags are bits in 32-bit words: index 37 is bit 5 of word 1. With USABLE cleared, the check
    // at the top rejects further use, so the device is activated and paid for once.
    uint32_t usable = Actors_TagIndex("USABLE");
    if (usable < 256)
    {
        actor->tags.words[usable >> 5] &= ~(1u << (usable & 31));
    }
    // Starts the run-up: from 0.8 to the limit of 20 takes about 19 seconds.
    spinAcceleration = 1.0f;

    int32_t activated = stage->keyValues.GetInteger("timescopes_activated", 0) + 1;
    stage->keyValues.SetInteger("timescopes_activated", activated);
    // The translated pattern is data: its "%d" is filled by hand rather than handed to printf.
    String pattern = BehaviorRules_Translate("%d/4 Time Scopes activated.");
    const char* slot = strstr(pattern.CStr(), "%d");
    // Keeps the text before the "%d"; the number and the rest follow, so a count of 2 gives "2/4
    // Time Scopes activated." A translation without "%d" is shown as it is.
    String text = slot != nullptr ? String(pattern.CStr(), (int)(slot - pattern.CStr())) : pattern;
    if (slot != nullptr)
    {
        text.AppendFormat("%d%s", activated, slot + 2);
    }
    if (CV_HookSet(services.showHudMessage, "ActorBehaviorServices.showHudMessage"))
    {
        services.showHudMessage(text.CStr(), 4, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f, services.user);
    }

    if (actors::Player* player = PlayerRules_FindPlayerByActor(user))
    {
        PlayerPerkInfo speed;
        if (PlayerRules_FindPerk("speed", PLAYER_PERK_CATEGORY_POWERUPS, &speed) && speed.icon != nullptr)
        {
            // icon.anchor points into this buffer, which lives only until the end of this block.
            char anchor[64];
            snprintf(anchor, sizeof(anchor), "player_%d_powerups", player->GetIndex());
            BehaviorFlyingIcon icon;
            Vector3 screen = stage->WorldToScreen(actor->transform.worldPosition);
            icon.actor = user;
            icon.startX = screen.x;
            icon.startY = screen.y;
            icon.anchor = anchor;
            icon.bitmap = speed.icon;
            icon.duration = 0.7f;
            BehaviorRules_AddFlyingIcon(icon);
        }
        // Given even when no icon was found to fly to the HUD.
        player->AddPowerup("speed", true, 0.0f);
    }
    if (CV_HookSet(services.removeTooltip, "ActorBehaviorServices.removeTooltip"))
    {
        services.removeTooltip(actor, services.user);
    }
}

void AIBehaviorTimescope::Update(SOActor* actor, float dt)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    spinSpeed = fminf(spinSpeed + spinAcceleration * dt, 20.0f);
    for (int k = 0; k < 3; ++k)
    {
        partSpeeds[k] = kPartFactors[k] * spinSpeed;
    }
    SkeletonPose* pose = actor->modelInstance.pose;
    // Without a skeleton the arrays are empty and nothing turns, though the speed, effects and
    // sounds below carry on.
    for (int k = 0; k < partAngles.Count() && k < 3; ++k)
    {
        partAngles[k] = WrapPartAngle(partAngles[k] + partSpeeds[k] * dt);
        int32_t bone = k < partBones.Count() ? partBones[k] : -1;
        if (bone >= 0 && pose != nullptr && bone < pose->bones.Count())
        {
            float* q = pose->bones[bone].rotation;
            // A quaternion with its scalar part first, turning by the negative angle about y.
            q[0] = cosf(partAngles[k] / 2.0f);
            q[1] = 0.0f;
            q[2] = -sinf(partAngles[k] / 2.0f);
            q[3] = 0.0f;
            pose->dirty = true;
        }
    }
    Vector3 emission = actor->transform.worldPosition;
    if (actor->modelInstance.model != nullptr)
    {
        // Comes after the bones were turned, so that the box is computed from the new pose.
        actor->modelInstance.Invalidate();
        actor->modelInstance.Update(false);
        float boxMin[3];
        float boxMax[3];
        actor->modelInstance.GetBoundingBox(boxMin, boxMax);
        // Centre of the box in x and y, and 76 percent of its lowest z: a minimum of -100 gives
        // -76. Without a model the actor's position is used.
        emission = Vector3{0.5f * (boxMin[0] + boxMax[0]), 0.5f * (boxMin[1] + boxMax[1]), 0.76f * boxMin[2]};
    }

    effectTimer += dt;
    // While the device is idle the timer runs on without a reset, so the first effect usually
    // appears right after activation.
    if (effectTimer > 0.15f && spinAcceleration > 0.01f)
    {
        if (centreEffect != nullptr)
        {
            ParticleEmitInfo info;
            info.target = SOActor_GetStageParticleSystem(stage);
            info.position[0] = emission.x;
            info.position[1] = emission.y;
            info.position[2] = emission.z;
            ParticleEffectManager::GetInstance()->EmitEffect(centreEffect, info);
        }
        effectTimer = 0.0f;
    }

    soundTimer += dt;
    // One sound for every half turn of the part with factor 1: about 0.16 seconds apart at speed
    // 20 and 3.9 at speed 0.8. The first test prevents a division by zero.
    if (spinSpeed > 0.0f && soundTimer > kPi / spinSpeed)
    {
        stage->PlaySoundAtPosition("sfx/timescope-woosh", actor->transform.worldPosition, 5, nullptr, 1.0f,
                                   1.0f);
        soundTimer = 0.0f;
    }

    ActorAnimationPlayback* ready = actor->FindPlayingAnimationByCategory("ready_for_activation");
    bool started = ready != nullptr && ready->GetElapsedSeconds() >= 0.0f;
    if (PlayerRules_GetEnergyCount() >= 4)
    {
        // Plays only while waiting: once the acceleration is above zero, energy no longer triggers
        // it.
        if (!started && spinAcceleration < 0.000001f)
        {
            actor->PlayAnimation("ready_for_activation");
        }
    }
    else if (started && ready->entry != nullptr)
    {
        // Energy can be spent elsewhere, so the invitation ends as soon as fewer than 4 are left.
        actor->StopAnimation(ready->entry->name.CStr(), 0.1f);
    }
}
