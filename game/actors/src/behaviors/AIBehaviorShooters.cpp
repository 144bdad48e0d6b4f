/*
 * Holds three separate behaviours that work on timers in stage milliseconds. The spinner turns an
 * angle and fires pairs of opposite shots straight from its update. The shooter gathers line of
 * sight and reload state from messages, and its update reads that state to start or end an attack.
 * The timed spawner's update only sends its own actor a start message, and the handler of that
 * message creates the new actor.
 */
#include "actors/behaviors/AIBehaviorShooters.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"
#include "cv/KeyValueStore.h"
#include "world/Stage.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

void SendWord(SOActor* actor, uint16_t word)
{
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    StageMessage message;
    message.command = word;
    stage->SendMessage(actor, message);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// SpinnerProjectile.

void AIBehaviorSpinnerProjectile::Reset()
{
    spinAngle = 0.0f;
}

void AIBehaviorSpinnerProjectile::DeclareParameters()
{
    DeclareParameterActorType(&parameters, "projectile_type",
                              Weapons_FindActorType("actors/projectiles/quillon-projectile.xml"));
    DeclareParameterFloat(&parameters, "rps", 1.0f);
    DeclareParameterFloat(&parameters, "shooting_interval", 0.1f);
}

void AIBehaviorSpinnerProjectile::OnGameStart(SOActor* actor)
{
    // Only makes sure the actor has the value; the spinner itself fires without a weapon index.
    GetOrAddActorInteger(actor, "ranged_command_index", 2);
    // Starting from the current time makes the first pair of shots wait a full interval.
    lastShotTime = Actors_Now(actor);
    rps = parameters.GetFloat("rps", 1.0f);
    shootingInterval = parameters.GetFloat("shooting_interval", 0.1f);
    projectileType = parameters.GetActorType("projectile_type", nullptr);
}

void AIBehaviorSpinnerProjectile::Update(SOActor* actor, float dt)
{
    if (actor == nullptr)
    {
        return;
    }
    // rps counts whole turns per unit of dt: with rps 1, a dt of 0.25 adds a quarter turn, about
    // 1.57 radians. The angle also advances on updates that fire nothing.
    spinAngle += dt * 2.0f * kPi * rps;
    int64_t now = Actors_Now(actor);
    if (!((float)now > (float)lastShotTime + shootingInterval * 1000.0f))
    {
        return;
    }
    // The timer restarts before the type is checked, so a spinner without a projectile type still
    // waits out each interval.
    lastShotTime = (int32_t)now;
    if (projectileType == nullptr)
    {
        return;
    }
    ProjectileShot shot;
    shot.projectileType = projectileType;
    shot.projectileSpeed = projectileType->properties.maxMoveSpeed;
    shot.accuracySpread = 0.0f;
    shot.boneName.Assign("");
    shot.angleOffset = spinAngle;
    launcher.Fire(actor, shot);
    // The actor may have stopped being live during the first shot, so this is checked before the
    // opposite one is fired half a turn away.
    if (!actor->IsLive())
    {
        return;
    }
    shot.angleOffset = spinAngle + kPi;
    launcher.Fire(actor, shot);
}

// ---------------------------------------------------------------------------------------------------------
// ShooterAttack.

void AIBehaviorShooterAttack::Reset()
{
    attackInterval = 2000;
    lastAttackTime = 0;
    preferredRange = 300.0f;
    attacking = false;
    hasLineOfSight = false;
    reloading = false;
}

void AIBehaviorShooterAttack::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "preferred_attack_range", 300.0f);
    DeclareParameterInteger(&parameters, "attack_interval", 2000);
}

void AIBehaviorShooterAttack::OnGameStart(SOActor* actor)
{
    // The current members are passed as fallbacks, so the values from Reset hold when a parameter
    // has none.
    preferredRange = parameters.GetFloat("preferred_attack_range", preferredRange);
    attackInterval = parameters.GetInteger("attack_interval", attackInterval);
    // Monsters created together still shoot at different moments.
    int64_t span = (int64_t)attackInterval + 1;
    // Places the last attack up to one interval ahead of now. With 2000, span is 2001 and jitter
    // runs from 0 to 2000, so the first attack comes roughly 2000 to 4000 ms after the start.
    // Testing span avoids a modulo by zero when the interval is -1.
    int64_t jitter = span > 0 ? (int64_t)rand() % span : 0;
    lastAttackTime = (int32_t)(Actors_Now(actor) + jitter);
}

bool AIBehaviorShooterAttack::CanShoot(SOActor* actor) const
{
    SOActor* target = Actors_GetTarget(actor);
    if (target == nullptr || !hasLineOfSight || reloading)
    {
        return false;
    }
    const Vector3& a = actor->transform.worldPosition;
    const Vector3& t = target->transform.worldPosition;
    float toTarget = atan2f(t.y - a.y, t.x - a.x);
    // The difference needs its own wrap because two close directions can lie on either side of the
    // seam: 3.1 minus -3.1 gives 6.2, although the directions are only about 0.08 radians apart.
    // The aim may be off by less than 45 degrees either way.
    float off = WrapAngle(WrapAngle(actor->properties.aimAngle) - WrapAngle(toTarget));
    return fabsf(off) < kPi / 4.0f && Actors_GetDistanceToActor(actor, target) < preferredRange;
}

void AIBehaviorShooterAttack::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    // An actor whose time is almost stopped neither starts nor ends an attack; its state waits
    // until time runs again.
    if (actor == nullptr || stage == nullptr || actor->timeScale < 0.000001f)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    int64_t now = stage->GetTime();
    if (CanShoot(actor))
    {
        // While the actor can shoot but the interval is still running, nothing changes and
        // attacking stays set.
        if (now > (int64_t)lastAttackTime + attackInterval)
        {
            lastAttackTime = (int32_t)now;
            attacking = true;
            SendWord(actor, w.ranged_attack);
            actor->PlayAnimationWithDelay("ranged_attack", nullptr,
                                          GetModifierMultiplier("weapon_fire_rate_increase", actor, true));
        }
    }
    else if (attacking)
    {
        // Clearing the flag sends the end word once per attack instead of on each update without a
        // shot.
        attacking = false;
        SendWord(actor, w.ranged_attack_end);
        actor->StopAnimation("ranged_attack", 0.2f);
    }
}

void AIBehaviorShooterAttack::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    if (message.command == w.dealt_damage)
    {
        if (attacking)
        {
            SendWord(actor, w.ranged_attack_end);
            attacking = false;
        }
        // Stopped even when no attack was marked as running. lastAttackTime is left alone, so the
        // next attack still waits for the normal interval.
        actor->StopAnimation("ranged_attack", 0.2f);
    }
    else if (message.command == w.line_of_sight_to_target)
    {
        hasLineOfSight = message.flag;
    }
    else if (message.command == w.reload_end)
    {
        reloading = false;
    }
    else if (message.command == w.reload_start)
    {
        // A reload ends through a delayed message the actor sends to itself, with message.amount
        // as the delay. If an end with the same parameter is already waiting, a repeated start is
        // ignored and cannot prolong the reload.
        if (stage->FindDelayedMessage(actor, w.reload_end, message.parameter) == nullptr)
        {
            reloading = true;
            StageMessage end;
            end.command = w.reload_end;
            end.parameter = message.parameter;
            stage->SendDelayedMessage(actor, actor, end, message.amount);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// SpawnOnTimer.

void AIBehaviorSpawnOnTimer::Reset()
{
    spawnInterval = parameters.GetFloat("spawn_interval", 5.0f);
    actorType = parameters.GetActorType("actor_type", nullptr);
    // Counting from zero means the first spawn is due once the stage clock passes the interval,
    // 5000 ms by default. An actor that appears later than that spawns on its first update.
    lastSpawnTime = 0;
}

void AIBehaviorSpawnOnTimer::DeclareParameters()
{
    DeclareParameterActorType(&parameters, "actor_type", Weapons_FindActorType("actors/monsters/piggy.xml"));
    DeclareParameterFloat(&parameters, "spawn_interval", 5.0f);
}

void AIBehaviorSpawnOnTimer::Update(SOActor* actor, float dt)
{
    (void)dt;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    float now = (float)stage->GetTime();
    if (!(now > (float)lastSpawnTime + spawnInterval * 1000.0f))
    {
        return;
    }
    lastSpawnTime = (int32_t)stage->GetTime();
    if (actorType == nullptr)
    {
        return;
    }
    StageMessage message;
    message.command = g_commandWords.start_spawn_enemy;
    String name =
        actorType->displayName.IsEmpty() ? actorType->GetDefaultDisplayName() : actorType->displayName;
    message.text.Assign(name.CStr());
    stage->SendMessage(actor, message);
}

void AIBehaviorSpawnOnTimer::OnMessage(SOActor* actor, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(actor);
    // A zero command is refused first, so it cannot match a command word that is itself zero. The
    // text of the message is not used here: what gets created is the actor's own actorType, at its
    // own position and angle.
    if (actor == nullptr || stage == nullptr || message.command == 0 ||
        message.command != g_commandWords.start_spawn_enemy || actorType == nullptr)
    {
        return;
    }
    stage->CreateActor(actorType, actor->transform.worldPosition, false, actor->transform.GetWorldAngle());
}
