/*
 * Turns one player's device input into an actor's aim, movement direction and command messages.
 * Update settles the aim first and then polls the buttons, which mostly send messages to the actor
 * itself; OnMessage handles some of those same commands when they arrive, such as use and the
 * weapon lock toggle. Polling waits until player is set, which the initialize_player and use
 * messages do. The latches join the two halves: polling sets them so that a held button sends
 * once, and messages such as reload_end, disable and weapon_changed read or clear them to decide
 * whether a held trigger starts again.
 */
#include "actors/behaviors/AIBehaviorPlayer.h"

#include <cmath>
#include <cstdlib>

#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "world/Stage.h"
#include "world/StageMessage.h"
#include "options/GameOptions.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958f;
constexpr float kAimDistance = 100.0f;
constexpr float kAimPlaneZ = -60.0f;
constexpr int32_t kTargetResetMs = 750;
constexpr int32_t kWalkAimDelayMs = 500;
constexpr float kUseRadius = 90.0f;
constexpr int32_t kUseEnergyCost = 4;

bool IsThirdPersonMode()
{
    return GetEmberlineCore().GetEngineSettings().GetBoolean("third_person_mode", false);
}

// The actor's target, or the closest hostile one in its aggro radius (in sight), else a friend's target.
SOActor* FindTarget(SOActor* actor)
{
    SOActor* current = actor->properties.target.Get<SOActor>();
    if (current != nullptr && !current->IsDying())
    {
        return current;
    }
    // Cleared before the search, so when nothing is found the actor is left without a target
    // instead of keeping a dying one.
    actor->properties.target = ActorHandle();
    Stage* stage = actor->stage;
    if (stage == nullptr)
    {
        return nullptr;
    }
    if (SOActor* found = SOActor_From(stage->FindClosestActor(actor, true, actor->properties.aggroRadius)))
    {
        actor->properties.target = ActorHandle(found);
        return found;
    }
    const Vector3& p = actor->transform.worldPosition;
    StageObject** friends = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusInFriendGroup(friends, &actor->GetFriendGroup(), p.x, p.y,
                                                        2.0f * actor->properties.friendAvoidanceRadius);
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(friends[i]);
        // Targets are borrowed only from friends of the same actor type.
        if (other == nullptr || other == actor || other->GetActorType() != actor->GetActorType())
        {
            continue;
        }
        if (SOActor* theirs = other->properties.target.Get<SOActor>())
        {
            // The friend's target is taken as it is; the check at the top of the next call drops
            // it if it is dying.
            actor->properties.target = ActorHandle(theirs);
            return theirs;
        }
    }
    return nullptr;
}

// Sends to the actor with the actor as its own sender, so actor->stage must be set. For the attack
// commands, value picks the weapon: 0 is the fire button and 1 the ability.
void Send(SOActor* actor, uint16_t command, int32_t value, bool flag, const char* text)
{
    StageMessage message;
    message.command = command;
    message.parameter = value;
    message.flag = flag;
    message.sender.Set(actor);
    if (text != nullptr)
    {
        message.text.Assign(text);
    }
    actor->stage->SendMessage(actor, message);
}

bool HasTag(SOActor* actor, const char* name)
{
    return actor->tags.Test(TagRegistry::Global().FindOrRegister(name));
}

// Where the shots of the actor's fire button leave (its props with a "muzzle" bone and the fire button's
// command index 0; the mech has two) and their heading, averaged. False without one.
bool FindPrimaryMuzzle(SOActor* actor, Vector3* at, float* heading)
{
    Vector3 sum;
    float forwardX = 0.0f, forwardY = 0.0f;
    int count = 0;
    for (int i = 0; i < actor->GetNumberOfChildActors(); ++i)
    {
        SOActor* prop = actor->GetChildActor(i);
        if (prop == nullptr || !prop->IsLive() || prop->GetBoneIndex("muzzle") < 0)
        {
            continue;
        }
        const KeyValueInteger* index = prop->keyValues.GetKeyValueInteger("ranged_command_index");
        // A prop without the key counts as index 0, so it still takes part in the average.
        if (index != nullptr && index->value != 0)
        {
            continue;
        }
        Matrix4 muzzle = prop->GetBoneTransform("muzzle");
        // Column 3 of the bone matrix serves as the position and column 1 as the forward
        // direction.
        sum.x += muzzle.At(0, 3);
        sum.y += muzzle.At(1, 3);
        sum.z += muzzle.At(2, 3);
        forwardX += muzzle.At(0, 1);
        forwardY += muzzle.At(1, 1);
        ++count;
    }
    // Guards the division below, and also rejects muzzles whose headings cancel out: (1, 0) and
    // (-1, 0) add up to a zero vector, which has no angle.
    if (count == 0 || forwardX * forwardX + forwardY * forwardY < 1e-6f)
    {
        return false;
    }
    *at = Vector3{sum.x / (float)count, sum.y / (float)count, sum.z / (float)count};
    *heading = atan2f(forwardY, forwardX);
    return true;
}

// How far past the cursor's aim point the aim must turn for the shots to go through what the cursor
// shows. They fly level from the muzzle, beside, ahead of and below the aim point: what they meet under the
// cursor lies on its view ray at the muzzle's height, and their line must cross it there. Far away that is
// a small turn; next to the actor a large one.
float CursorAimTurnPast(SOActor* actor, float sx, float sy, const Vector3& aimPoint)
{
    Vector3 muzzle;
    float heading = 0.0f;
    if (!FindPrimaryMuzzle(actor, &muzzle, &heading))
    {
        return 0.0f;
    }
    const Vector3& p = actor->transform.worldPosition;
    Vector3 through = actor->stage->ScreenToWorldXY(sx, sy, muzzle.z);
    // Taken square to the aim, which the gun follows once posed: a frame's later sub-steps still read the
    // pose of its start while the body turns under it, so the muzzle's own heading is not relied on.
    float aimAngle = actor->properties.aimAngle;
    // Signed sideways offset of the muzzle from the actor, positive to the left of the aim. With
    // aimAngle 0 and a muzzle 10 units along +y from the actor, this gives 10.
    float lateral = -(muzzle.x - p.x) * sinf(aimAngle) + (muzzle.y - p.y) * cosf(aimAngle);
    float aim = AimAngleThroughPoint(p.x, p.y, through.x, through.y, lateral, 0.0f);
    // Only the difference from the plain angle to the cursor's point is returned, since aimPoint
    // itself stays where the cursor shows it.
    float past = WrapAngle(aim - atan2f(aimPoint.y - p.y, aimPoint.x - p.x));
    return std::isfinite(past) ? past : 0.0f;
}
} // namespace

// Leaves the behaviour idle: without a player neither steering nor polling does anything, and the
// teleport angle is not written until OnGameStart has fetched its value again.
void AIBehaviorPlayer::Reset()
{
    lastAimDirection[0] = lastAimDirection[1] = 0.0f;
    player = nullptr;
    weaponLockLatch = teleportLatch = useLatch = fireLatch = abilityLatch = levelUpLatch = false;
    teleportAngleValue = nullptr;
    lastAimTime = 0;
    lastTargetResetTime = 0;
}

void AIBehaviorPlayer::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // The key must exist before the next line looks it up, because GetSteering writes through that
    // pointer from then on.
    GetOrAddActorFloat(actor, "teleport_angle", -1.0f);
    teleportAngleValue = actor->keyValues.GetKeyValueFloat("teleport_angle");
}

// Returns the move direction in world axes, or zero without a player. It also refreshes the
// actor's teleport angle as a side effect, including when UpdateAim calls it for the walking
// direction.
Vector3 AIBehaviorPlayer::GetSteering(SOActor* actor)
{
    if (player == nullptr || actor == nullptr)
    {
        return Vector3();
    }
    float mx, my;
    PlayerInput_GetMoveDirection(player->GetIndex(), &mx, &my);
    float aim = actor->properties.aimAngle;
    // In third person the stick is relative to the aim, so it is rotated by the aim angle. With an
    // aim of a quarter turn, stick (1, 0) becomes (0, 1), which is straight along the aim.
    if (IsThirdPersonMode())
    {
        float c = cosf(aim);
        float s = sinf(aim);
        float x = mx * c - my * s;
        float y = mx * s + my * c;
        mx = x;
        my = y;
    }
    if (teleportAngleValue != nullptr)
    {
        bool still = fabsf(mx) < 1e-6f && fabsf(my) < 1e-6f;
        // The teleport follows the aim when the player stands still or has chosen that option,
        // otherwise the movement. With virtual controls and no movement neither branch runs, so
        // the last angle stays.
        if (!PlayerInput_IsUsingVirtualControls() && (still || GameOptions::TeleportToAimDirection()))
        {
            teleportAngleValue->value = WrapAngle(aim) + kTwoPi;
        }
        else if (!still)
        {
            float angle = atan2f(my, mx);
            // Brings negative angles into the positive range: moving along (0, -1) gives -1.571,
            // stored as 4.712.
            teleportAngleValue->value = angle < 0.0f ? angle + kTwoPi : angle;
        }
    }
    return Vector3{mx, my, 0.0f};
}

void AIBehaviorPlayer::Update(SOActor* actor, float dt)
{
    (void)dt;
    if (player == nullptr || actor == nullptr || actor->stage == nullptr)
    {
        return;
    }
    // Aim goes first, so attacks and teleports started by the buttons already find this frame's
    // aim point.
    UpdateAim(actor, (int32_t)actor->stage->GetTime());
    UpdateButtons(actor);
}

// Picks the aim point by priority: aim stick, then mouse, then touch help. If none of them gives a
// direction, the point stays kAimDistance ahead along the current aim angle, so the actor keeps
// facing the same way.
void AIBehaviorPlayer::UpdateAim(SOActor* actor, int32_t now)
{
    int32_t index = player->GetIndex();
    float ax, ay;
    bool aiming = PlayerInput_GetAimDirection(index, &ax, &ay);
    if (aiming)
    {
        lastAimDirection[0] = ax;
        lastAimDirection[1] = ay;
        lastAimTime = now;
    }
    float sx = 0.0f, sy = 0.0f;
    bool mouse = !aiming && PlayerInput_GetMouseAimPoint(index, &sx, &sy);
    bool touch = PlayerInput_GetPlayerScheme(index) == PLAYER_SCHEME_TOUCH;
    const Vector3 position = actor->transform.worldPosition;
    float theta = actor->properties.aimAngle;
    Vector3 point{position.x + cosf(theta) * kAimDistance, position.y + sinf(theta) * kAimDistance,
                  position.z};

    // Cleared on every call, so a turn worked out for the mouse does not linger once the player
    // aims by other means.
    actor->properties.aimTurnPast = 0.0f;
    if (mouse)
    {
        point = actor->stage->ScreenToWorldXY(sx, sy, kAimPlaneZ);
        actor->properties.aimTurnPast = CursorAimTurnPast(actor, sx, sy, point);
    }
    else if (aiming)
    {
        // Aiming by hand switches automatic aim off. On touch it comes back at the bottom of this
        // method, once the AIM control is released; until then the zero dead zone lets small
        // deflections count.
        player->autoAim = false;
        PlayerInput_SetStickDeadZone("AIM", 0.0f);
        actor->properties.target = ActorHandle();
        float length =
            sqrtf(lastAimDirection[0] * lastAimDirection[0] + lastAimDirection[1] * lastAimDirection[1]);
        // A stick that reports aiming with a zero vector keeps the facing aim.
        if (length > 1e-6f)
        {
            point.x = position.x + lastAimDirection[0] / length * kAimDistance;
            point.y = position.y + lastAimDirection[1] / length * kAimDistance;
        }
    }
    else if (touch)
    {
        // Forgets the target from time to time so that FindTarget chooses afresh and a closer
        // enemy can take over. After a reset at 1000 the next one comes at 1751 or later.
        if (now - lastTargetResetTime > kTargetResetMs)
        {
            lastTargetResetTime = now;
            actor->properties.target = ActorHandle();
        }
        SOActor* target = FindTarget(actor);
        bool pressed = PlayerInput_IsControlPressed("AIM");
        Vector3 walk = GetSteering(actor);
        float walkLength = sqrtf(walk.x * walk.x + walk.y * walk.y);
        if (target != nullptr && pressed && player->autoAim)
        {
            float dx = target->transform.worldPosition.x - position.x;
            float dy = target->transform.worldPosition.y - position.y;
            float length = sqrtf(dx * dx + dy * dy);
            // Shifts the aimed spot 60 units to the left of the line to the target. A target at
            // offset (80, 0) becomes (80, 60), so the length is taken again as 100 and the
            // direction is (0.8, 0.6).
            if (player->IsRidingMech() && length > 1e-6f)
            {
                // The mech's guns sit off its centre line.
                float ox = -dy / length * 60.0f;
                float oy = dx / length * 60.0f;
                dx += ox;
                dy += oy;
                length = sqrtf(dx * dx + dy * dy);
            }
            // A target exactly on the actor's position gives no direction, so the point stays
            // straight ahead.
            if (length > 1e-6f)
            {
                point.x = position.x + dx / length * kAimDistance;
                point.y = position.y + dy / length * kAimDistance;
            }
            // Written here already, ahead of the common assignment below, because the turning and
            // posing that follow happen before that line is reached.
            actor->properties.aimPoint = Vector3{point.x, point.y, position.z};
            TurnAimTowardsPoint(actor, point.x, point.y, 3.0f);
            actor->UpdateVisuals(0.0f);
            actor->MarkLightingDirty();
            // Turned to the target now; this is not the frame's drawing, which still poses him afterwards.
            bool drawn = actor->drawPrepared;
            actor->PrepareDraw();
            actor->drawPrepared = drawn;
        }
        else if (walkLength > 0.01f && now - lastAimTime > kWalkAimDelayMs)
        {
            // Without automatic aim the actor faces where it walks, but only once half a second
            // has passed since the stick last aimed. The walk vector is not normalised, so (0.5,
            // 0) puts the point 50 units away rather than 100.
            point.x = position.x + walk.x * kAimDistance;
            point.y = position.y + walk.y * kAimDistance;
        }
    }
    // The mouse point keeps the height of the plane it was projected on; the others lie level with
    // the actor.
    if (!mouse)
    {
        point.z = position.z;
    }
    actor->properties.aimPoint = point;
    if (touch && !PlayerInput_IsControlPressed("AIM"))
    {
        // A short tap inside the dead zone then asks for automatic aim.
        player->autoAim = true;
        PlayerInput_SetStickDeadZone("AIM", 0.8f);
    }
}

// Sends one message per press: the latch is set with the message and cleared on release. While the
// actor's time scale is about zero, presses are neither sent nor latched, so a button still held
// afterwards acts then. Releases are handled even while frozen, so a running attack still gets its
// end message.
void AIBehaviorPlayer::UpdateButtons(SOActor* actor)
{
    int32_t index = player->GetIndex();
    bool frozen = actor->timeScale <= 1e-6f;

    bool teleport = PlayerInput_IsActionPressed(index, PLAYER_ACTION_TELEPORT);
    if (!teleport)
    {
        teleportLatch = false;
    }
    else if (!teleportLatch && !frozen && !PlayerRules_IsTeleportDisabled())
    {
        teleportLatch = true;
        actor->stage->SendCommand(actor, g_commandWords.teleport_start);
    }

    bool use = PlayerInput_IsActionPressed(index, PLAYER_ACTION_USE);
    if (!use)
    {
        useLatch = false;
    }
    else if (!useLatch && !frozen)
    {
        useLatch = true;
        Send(actor, g_commandWords.use, 0, false, nullptr);
    }

    bool reload = PlayerInput_IsActionPressed(index, PLAYER_ACTION_RELOAD);
    if (!reload)
    {
        weaponLockLatch = false;
    }
    else if (!frozen)
    {
        // The reload action only toggles the weapon lock here. With the option off the latch is
        // kept clear, so switching it on while the button is held toggles at once.
        if (!GameOptions::WeaponLock())
        {
            weaponLockLatch = false;
        }
        else if (!weaponLockLatch)
        {
            weaponLockLatch = true;
            Send(actor, g_commandWords.weapon_lock_toggle, 0, false, nullptr);
        }
    }

    bool firing = PlayerInput_IsActionPressed(index, PLAYER_ACTION_FIRE);
    // With autofire on, a gamepad's aim stick doubles as the trigger: aiming starts the attack and
    // letting go ends it.
    if (!firing && PlayerInput_GetPlayerScheme(index) == PLAYER_SCHEME_GAMEPAD &&
        GameOptions::GamepadAutofire())
    {
        float ax, ay;
        firing = PlayerInput_GetAimDirection(index, &ax, &ay);
    }
    if (firing && !fireLatch && !frozen)
    {
        fireLatch = true;
        Send(actor, g_commandWords.ranged_attack_start, 0, true, nullptr);
    }
    else if (!firing && fireLatch)
    {
        fireLatch = false;
        Send(actor, g_commandWords.ranged_attack_end, 0, false, nullptr);
    }

    bool levelUp = PlayerInput_IsActionPressed(index, PLAYER_ACTION_LEVEL_UP);
    if (!levelUp)
    {
        levelUpLatch = false;
    }
    else if (!levelUpLatch && !frozen)
    {
        levelUpLatch = true;
        StageMessage message;
        message.command = g_commandWords.level_up;
        message.sender.Set(actor);
        // Unlike the other buttons, this one goes to the stage's listener and not to the actor.
        actor->stage->SendMessageToListener(message);
    }

    bool ability = PlayerInput_IsActionPressed(index, PLAYER_ACTION_ABILITY);
    // Riding blocks the ability, and mounting with the button held ends it through the branch
    // below. If the button is still down after dismounting, the ability starts again.
    bool riding = player->IsRidingMech();
    if (ability && !riding && !abilityLatch && !frozen)
    {
        abilityLatch = true;
        const char* text = nullptr;
        if (PlayerRules_GetNumberOfAbilities() > 0)
        {
            const char* hints = Options_GetProfileValue("UI_HINTS", "ability", "value");
            // Counts the stored number down by one per ability use and stops at zero: "3" is
            // written back as "2", while "0" or a missing value is written as "0".
            int n = hints != nullptr ? atoi(hints) : 0;
            if (n > 0)
            {
                --n;
            }
            String written = String::Format("%d", n);
            Options_SetProfileValue("UI_HINTS", "ability", "value", written.CStr());
            text = player->abilityId.CStr();
        }
        Send(actor, g_commandWords.ranged_attack_start, 1, false, text);
    }
    else if ((!ability || riding) && abilityLatch)
    {
        abilityLatch = false;
        Send(actor, g_commandWords.ranged_attack_end, 1, false, nullptr);
    }
}

void AIBehaviorPlayer::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr || actor->stage == nullptr)
    {
        return;
    }
    Stage* stage = actor->stage;
    uint16_t command = message.command;
    // Dropped before the comparisons, so a zero command cannot match a command word that is itself
    // zero.
    if (command == 0)
    {
        return;
    }
    if (command == g_commandWords.initialize_player)
    {
        // The sender must put an actors::Player in message.data, as the cast is unchecked. The
        // pointer is kept and used every update.
        player = static_cast<actors::Player*>(message.data);
    }
    else if (command == g_commandWords.weapon_lock_toggle)
    {
        if (player != nullptr)
        {
            player->weaponLock = !player->weaponLock;
        }
    }
    else if (command == g_commandWords.use)
    {
        // Looks the player up again and replaces the stored pointer, so a failed lookup also stops
        // polling until another message sets it.
        player = PlayerRules_FindPlayerByActor(actor);
        if (player == nullptr)
        {
            return;
        }
        // With enough energy, the first usable actor in range receives the use message and the
        // mech is left alone. With 3 energy the search is skipped and the mech is handled
        // directly. Actors tagged PLAYER are passed over, since the message would run this same
        // branch on them.
        if (PlayerRules_GetEnergyCount() >= kUseEnergyCost)
        {
            const Vector3& p = actor->transform.worldPosition;
            StageObject** found = stage->AcquireQueryBuffer();
            int count = stage->QueryActorsInRadius(found, p.x, p.y, kUseRadius);
            for (int i = 0; i < count; ++i)
            {
                SOActor* other = SOActor_From(found[i]);
                if (other != nullptr && HasTag(other, "USABLE") && !HasTag(other, "PLAYER"))
                {
                    StageMessage use;
                    use.command = g_commandWords.use;
                    use.sender.Set(actor);
                    stage->SendMessage(other, use);
                    return;
                }
            }
        }
        if (!player->IsRidingMech())
        {
            player->MountMech(true);
        }
        else if (Framework_IsDeveloperMode())
        {
            player->DismountMech();
        }
    }
    else if (command == g_commandWords.reload_start)
    {
        // Allows one pending reload_end per weapon: another reload_start for the same parameter is
        // ignored until it arrives, so it does not prolong the reload. message.amount is the
        // delay.
        if (stage->FindDelayedMessage(actor, g_commandWords.reload_end, message.parameter) == nullptr)
        {
            StageMessage end;
            end.command = g_commandWords.reload_end;
            end.parameter = message.parameter;
            stage->SendDelayedMessage(actor, actor, end, message.amount);
        }
    }
    else if (command == g_commandWords.reload_end)
    {
        // The held button keeps firing after a reload.
        if (message.parameter == 1 && abilityLatch)
        {
            // The latch is still set from the original press, so UpdateButtons would not send a
            // new start by itself.
            Send(actor, g_commandWords.ranged_attack_start, 1, false,
                 player != nullptr ? player->abilityId.CStr() : nullptr);
        }
        else if (message.parameter == 0 && fireLatch)
        {
            Send(actor, g_commandWords.ranged_attack_start, 0, true, nullptr);
        }
    }
    else if (command == g_commandWords.disable)
    {
        // Both attacks are ended whatever the latches held, so nothing started by another route
        // keeps running.
        useLatch = fireLatch = abilityLatch = false;
        actor->velocity = Vector3();
        stage->SendCommand(actor, g_commandWords.beam_end);
        Send(actor, g_commandWords.ranged_attack_end, 0, false, nullptr);
        Send(actor, g_commandWords.ranged_attack_end, 1, false, nullptr);
    }
    else if (command == g_commandWords.enable)
    {
        // A use button held through the disabled time does not fire.
        useLatch = player != nullptr && PlayerInput_IsActionPressed(player->GetIndex(), PLAYER_ACTION_USE);
        // No attack is in force after the disabled time: a trigger held through it starts again on the
        // next frame instead of waiting for a release that the latch would need.
        fireLatch = abilityLatch = false;
    }
    else if (command == g_commandWords.dealt_damage)
    {
        actor->PlayAnimation("hit");
    }
    else if (command == g_commandWords.weapon_changed)
    {
        // With the latch clear, a trigger still held sends a fresh ranged_attack_start on the next
        // update, this time for the new weapon.
        fireLatch = false;
    }
}
