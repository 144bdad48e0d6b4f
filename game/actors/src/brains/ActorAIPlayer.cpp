#include "actors/brains/ActorAIPlayer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/behaviors/AIBehaviorPlayer.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "cv/BitmapTable.h"
#include "cv/Clock.h"
#include "cv/HighLevelRenderer.h"
#include "cv/UnsetHook.h"
#include "framework/FrameworkHooks.h"
#include "world/Geometry.h"
#include "world/Stage.h"
#include "world/StageMessage.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kMechChargeMax = 30.0f;
constexpr int32_t kFlashMs = 200;
// Shorter than the 200 ms flash, so under steady hits the flash starts again from about a quarter
// of its strength instead of fading out first.
constexpr int32_t kFlashRestartMs = 150;
// Sizes the array in DrawHUD and caps the count in ComputeTeleportArrows, which relies on the
// caller having that much room.
constexpr int kMaxArrows = 8;

// Packs the channels as alpha, red, green, blue with alpha forced opaque. Each is clamped to
// 0..255 and truncated, so 1, 0.5, 0 becomes 0xFFFF7F00.
uint32_t ColourWord(const Color& c)
{
    auto channel = [](float v)
    {
        float scaled = v * 255.0f;
        return (uint32_t)(scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled));
    };
    return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

bool IsTutorialOverlayOnTop()
{
    const EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    const char* top = CV_HookSet(screens.GetTopScreenName, "EmberlineScreenHooks.GetTopScreenName")
                          ? screens.GetTopScreenName()
                          : nullptr;
    return top != nullptr && strcmp(top, "TutorialOverlay") == 0;
}
} // namespace

ActorAIPlayer::ActorAIPlayer(const char* name) : ActorAIBehavioral(name) {}

ActorAIPlayer::~ActorAIPlayer()
{
    // The bitmap is loaded on first draw and is not passed on by CopyPlayerStateTo, so each brain
    // releases just the one it loaded itself.
    if (arrowBitmap != nullptr)
    {
        CV_Graphics_ReleaseBitmap(arrowBitmap);
    }
}

// Used by Clone here and in the co-op variant. The Player object is shared with the clone, not
// duplicated, and the arrow bitmap is left out so that the clone loads its own.
void ActorAIPlayer::CopyPlayerStateTo(ActorAIPlayer* clone) const
{
    CopyBehavioralStateTo(clone);
    clone->player = player;
    clone->healthRing = healthRing;
    clone->mechChargeRing = mechChargeRing;
    clone->shieldRing = shieldRing;
    clone->playerIndex = playerIndex;
    clone->dashHits = dashHits;
    clone->lastDamageTime = lastDamageTime;
    clone->teleportArrowAngle = teleportArrowAngle;
    clone->mechArmorLevel = mechArmorLevel;
}

ActorAI* ActorAIPlayer::Clone() const
{
    ActorAIPlayer* clone = new ActorAIPlayer(name.CStr());
    CopyPlayerStateTo(clone);
    return clone;
}

void ActorAIPlayer::Reset()
{
    ActorAIBehavioral::Reset();
    // The Player is only dropped, not deleted; the brain does not own it. Until the next
    // initialize_player message the index of -1 means no player.
    player = nullptr;
    playerIndex = -1;
    dashHits.Empty();
    lastDamageTime = 0;
    teleportArrowAngle = 0.0f;
    mechArmorLevel = 0;
}

void ActorAIPlayer::OnGameStart(SOActor* actor)
{
    ActorAIBehavioral::OnGameStart(actor);
    if (actor != nullptr)
    {
        // Puts an action that does nothing on update onto the stack; its use is to clear the
        // model's glow when death starts.
        actionStack.Push(actor, new PlayerDefaultAction());
    }
    healthRing.thickness = 20.0f;
    healthRing.radius = 60.0f;
    mechChargeRing.thickness = 30.0f;
    mechChargeRing.radius = 90.0f;
    shieldRing.thickness = 20.0f;
    shieldRing.radius = 90.0f;
    // Read once per game start and cached, so OnDealtDamage works with the level held at that
    // moment.
    mechArmorLevel = ActorRules_GetMetaPerkLevel("mech_armor");
}

// Alone, or without a Player, the rings run from red when empty to green when full. With several
// players a ring keeps its owner's colour at any fill, so the rings can be told apart. Needs
// player to be set first, as OnMessage does.
void ActorAIPlayer::SetRingColours()
{
    if (PlayerRules_GetNumberOfPlayers() <= 1 || player == nullptr)
    {
        healthRing.colourEmpty = mechChargeRing.colourEmpty = 0xFFFF0000u;
        healthRing.colourFull = mechChargeRing.colourFull = 0xFF00FF00u;
    }
    else
    {
        uint32_t colour = ColourWord(player->colour);
        healthRing.colourEmpty = healthRing.colourFull = colour;
        mechChargeRing.colourEmpty = mechChargeRing.colourFull = colour;
    }
    shieldRing.colourEmpty = shieldRing.colourFull = 0xFF1966CCu;
}

// Fades in a straight line from just under 50 to 0: 100 ms after the hit it is 25, at 200 ms it is
// 0. A hit time of 0 means no hit, and a hit in the current millisecond does not show yet.
float ActorAIPlayer::ComputeFlashLevel(int32_t lastDamage, int32_t now)
{
    if (lastDamage >= 1 && lastDamage < now && now - lastDamage < kFlashMs)
    {
        return 50.0f - 0.25f * (float)(now - lastDamage);
    }
    return 0.0f;
}

void ActorAIPlayer::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    if (actor == nullptr || IsTutorialOverlayOnTop() || !enabled)
    {
        return;
    }
    // A freshly created actor of a player riding a mech does not think for its first 0.75 age
    // units.
    if (actor->age < 0.75f && player != nullptr && player->IsRidingMech())
    {
        return;
    }
    ActorAIBehavioral::OnThink(actor, input, dt, timeScale);
    // A behaviour or script may have taken the actor away.
    if (!actor->IsLive())
    {
        return;
    }

    // The rings follow the actor the Player reports, which need not be the one thinking here.
    if (SOActor* own = player != nullptr ? player->GetActor(false) : nullptr)
    {
        healthRing.Update(dt, own->properties.hitPoints, own->properties.maxHitPoints);
        mechChargeRing.Update(dt, PlayerRules_GetMechCharge(), kMechChargeMax);
        // The modifier is a multiplier around 1, so 1.5 means a shield capacity of 0.5, in the
        // same units as shield_left. Without a shield the ring is not updated at all.
        float capacity = GetModifierMultiplier("shield_max", own, false) - 1.0f;
        if (capacity > 0.000001f)
        {
            KeyValueStore* custom = own->properties.customKeyValues;
            float left = custom != nullptr ? custom->GetFloat("shield_left", 0.0f) : 0.0f;
            shieldRing.Update(dt, left, capacity);
        }
        teleportArrowAngle = TurnAngleTowards(teleportArrowAngle, player->GetTeleportAngle(), 40.0f * dt);
    }

    // The aim turns before the actions update, so the actions run against this frame's aim.
    TurnAimTowardsPoint(actor, actor->properties.aimPoint.x, actor->properties.aimPoint.y, dt,
                        actor->properties.aimTurnPast);
    actionStack.Update(actor, input, dt);
    // Checked a second time because an action can also take the actor away, and the model is
    // touched below.
    if (!actor->IsLive())
    {
        return;
    }

    // Without a stage the time is 0, which ComputeFlashLevel answers with no flash.
    int32_t now = actor->stage != nullptr ? (int32_t)actor->stage->GetTime() : 0;
    float level = ComputeFlashLevel(lastDamageTime, now);
    Color colour{level, level, level, 0.0f};
    if (GetModifierMultiplier("color_flicker", actor, false) > 1.0f)
    {
        const PlayerServices& services = Actors_GetPlayerServices();
        float g = CV_HookSet(services.getScreenCyclePhase, "PlayerServices.getScreenCyclePhase")
                      ? services.getScreenCyclePhase(services.user)
                      : 0.0f;
        // The flicker replaces the damage flash. The three sines are about a third of pi apart and
        // swing between -2 and 2, running five full cycles while the phase goes from 0 to 1.
        colour = Color{2.0f * sinf(10.0f * kPi * g), 2.0f * sinf(10.0f * kPi * g + 0.33f * kPi),
                       2.0f * sinf(10.0f * kPi * g + 0.66f * kPi), 1.0f};
    }
    actor->modelInstance.SetAdditiveColor(colour);
}

void ActorAIPlayer::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    (void)dt;
    if (actor == nullptr || input == nullptr)
    {
        return;
    }
    float x = input->movement.x;
    float y = input->movement.y;
    // Almost no movement keeps the old angle; without this a standing player would snap to 0,
    // because atan2f of two zeros is 0.
    if (sqrtf(x * x + y * y) > 0.01f)
    {
        actor->transform.angles.z = atan2f(y, x);
    }
}

Vector3 ActorAIPlayer::ComputeAcceleration(SOActor* actor, const ActorInput* input)
{
    if (!enabled)
    {
        return Vector3();
    }
    return ActorAI::ComputeAcceleration(actor, input);
}

// Handles what a ridden mech runs into. Tagged destructibles die at any speed, while creatures
// take dash damage only when the mech is faster than it can walk, and once until the next teleport
// message or Reset.
void ActorAIPlayer::OnCollision(SOActor* actor, ActorContact* contact)
{
    ActorAIBehavioral::OnCollision(actor, contact);
    if (contact == nullptr || player == nullptr || !player->IsRidingMech())
    {
        return;
    }
    SOActor* mover = contact->actor;
    SOActor* touched = contact->other;
    // Only the ridden mech's own moves dash into creatures.
    if (mover == nullptr || touched == nullptr || mover != actor || mover->stage == nullptr)
    {
        return;
    }
    Stage* stage = mover->stage;
    if (Actors_HasTag(touched, "MECH_DESTRUCTIBLE"))
    {
        // The part touched may belong to a larger object; its damage receiver is killed in its
        // place when there is one.
        SOActor* victim = touched->damageReceiver.Get<SOActor>();
        stage->KillActor(victim != nullptr ? victim : touched);
        return;
    }
    if (!touched->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        return;
    }
    const Vector3& v = mover->velocity;
    float speed = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    // With a top speed of 300 the mech must exceed 330. Written as a negation so that a speed that
    // is not a number also deals no damage.
    if (!(speed > 1.1f * mover->properties.maxMoveSpeed))
    {
        return;
    }
    for (const ActorHandle& hit : dashHits)
    {
        if (hit.Matches(touched))
        {
            return;
        }
    }
    // Contacts can repeat over many frames of one dash, so without this entry the same creature
    // would be hurt each time.
    dashHits.Add(ActorHandle(touched));
    stage->DealDamage(mover, touched, DAMAGE_TYPE_DASH, mover->properties.damage);
}

void ActorAIPlayer::OnStartDying(SOActor* actor)
{
    ActorAIBehavioral::OnStartDying(actor);
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    StageMessage message;
    message.command = g_commandWords.player_died;
    message.parameter = playerIndex;
    message.sender.Set(actor);
    stage->SendMessageToListener(message);
}

void ActorAIPlayer::OnMessage(SOActor* actor, const StageMessage& message)
{
    ActorAIBehavioral::OnMessage(actor, message);
    // Zero is turned away before the comparisons, so a command word that is itself zero cannot
    // match by accident.
    if (actor == nullptr || message.command == 0)
    {
        return;
    }
    const PlayerServices& services = Actors_GetPlayerServices();
    uint16_t command = message.command;
    if (command == g_commandWords.initialize_player)
    {
        // The cast is unchecked, so the sender has to supply an actors::Player or null. The player
        // is stored before the ring colours are set because they depend on it.
        player = static_cast<actors::Player*>(message.data);
        playerIndex = player != nullptr ? player->GetIndex() : -1;
        SetRingColours();
    }
    else if (command == g_commandWords.teleport)
    {
        if (CV_HookSet(services.setPlayerTeleported, "PlayerServices.setPlayerTeleported"))
        {
            services.setPlayerTeleported(services.user);
        }
        // A teleport begins a new dash, so creatures struck earlier can be hurt again.
        dashHits.Empty();
    }
    else if (command == g_commandWords.mech_landing)
    {
        bool preview = CV_HookSet(services.isPreviewStage, "PlayerServices.isPreviewStage") &&
                       services.isPreviewStage(actor->stage, services.user);
        if (!preview && CV_HookSet(services.createExplosion, "PlayerServices.createExplosion"))
        {
            // Instant, hurting neither players, the owner nor its friends, with a short shake.
            ExplosionParameters explosion;
            explosion.radius = 200.0f;
            explosion.damage = 200.0f;
            explosion.pushbackForce = 200.0f;
            explosion.hurtsPlayers = false;
            explosion.hurtsOwner = false;
            explosion.hurtsFriends = false;
            explosion.shakeCamera = true;
            explosion.shakeDuration = 0.3f;
            explosion.shakeFrequency = 10.0f;
            services.createExplosion(actor, actor->transform.worldPosition, &explosion, services.user);
        }
    }
    else if (command == g_commandWords.mech_take_off)
    {
        if (player == nullptr || PlayerRules_IsMechDisabled())
        {
            return;
        }
        // Fills the charge to capacity before mounting.
        PlayerRules_SetMechCharge(false, PlayerRules_GetMechChargeCapacity());
        if (!player->IsRidingMech())
        {
            player->MountMech(false);
        }
        // Ends a flash still running, since a hit time of 0 yields level 0.
        lastDamageTime = 0;
        // Asked for after mounting, because the actor to animate, turn and disable may no longer
        // be the one that received the message.
        SOActor* ridden = player->GetActor(true);
        if (ridden != nullptr && ridden->stage != nullptr)
        {
            ridden->PlayAnimation("take_off");
            ridden->stage->SetObjectAngle(ridden, kPi / 2.0f);
            ridden->stage->SendCommand(ridden, g_commandWords.disable);
        }
    }
}

// Treats the damage as taken by this player: it starts the flash and vibrates the controller. On a
// mech the hit drains charge and the amount is then set to 0, so code reading the damage
// afterwards finds nothing left to apply.
void ActorAIPlayer::OnDealtDamage(ActorDamage* damage)
{
    ActorAIBehavioral::OnDealtDamage(damage);
    if (damage == nullptr)
    {
        return;
    }
    SOActor* target = damage->target.Get<SOActor>();
    int32_t now = Actors_Now(target);
    // Hits within 150 ms do not restart the flash.
    if (now - lastDamageTime > kFlashRestartMs)
    {
        lastDamageTime = now;
    }
    if (player == nullptr)
    {
        return;
    }
    PlayerInput_Vibrate(playerIndex, 1, 1.0f, 0.3f);
    if (player->IsRidingMech())
    {
        if (target != nullptr && target->stage != nullptr)
        {
            target->stage->PlaySoundAtPosition("sfx/mech/mech-hit", target->transform.worldPosition, 0,
                                               target, 1.0f, 1.0f);
        }
        // An eighth of the damage is lost as charge, less 10 percent per armor level, compounded.
        // Damage of 80 at level 2 costs 10 * 0.81 = 8.1. The charge stops at 0.
        float lost = damage->amount / 8.0f * powf(0.9f, (float)mechArmorLevel);
        float charge = PlayerRules_GetMechCharge() - lost;
        PlayerRules_SetMechCharge(false, charge > 0.0f ? charge : 0.0f);
        damage->amount = 0.0f;
    }
}

int ActorAIPlayer::ComputeTeleportArrows(float maxCharges, float cooldownRatio, float x, float y, float angle,
                                         float base, int32_t arrowWidth, uint32_t t, TeleportArrow* arrows)
{
    // A value that is not a number draws nothing rather than the most arrows.
    if (!(maxCharges >= 1.0f))
    {
        return 0;
    }
    // Limited before the conversion, so a huge value cannot overflow the int. Fractions are
    // dropped: 3.7 charges give 3 arrows.
    int n = (int)(maxCharges < (float)kMaxArrows ? maxCharges : (float)kMaxArrows);
    if (n <= 0)
    {
        return 0;
    }
    // The ratio counts whole recharged charges, so 2.4 lights two arrows. Below 1, or not a
    // number, lights none.
    int ready = cooldownRatio >= 1.0f ? (int)fminf(truncf(cooldownRatio), (float)n) : 0;
    ready = ready < 0 ? 0 : (ready > n ? n : ready);
    // The same 0.8 is the draw scale in DrawHUD; change both together or the spacing no longer
    // fits the arrows. A width of 50 gives 40, so with a base of 40 the first arrow sits at 62 and
    // the second at 84.
    int32_t w = (int32_t)truncf((float)arrowWidth * 0.8f);
    float c = cosf(angle);
    float s = sinf(angle);
    for (int i = 1; i <= n; ++i)
    {
        TeleportArrow& arrow = arrows[i - 1];
        float distance = base + 0.55f * (float)w * (float)i;
        arrow.x = x + c * distance;
        arrow.y = y + s * distance;
        arrow.angle = angle;
        // The pulse repeats every 500 ms and is staggered over the arrows: with four of them the
        // offsets are 0, 125, 250 and 375. Signed 64-bit arithmetic lets a small time go below
        // zero, so time 100 with offset 125 gives -25, which the next line lifts to 475.
        int64_t phase = ((int64_t)t - (int64_t)(500 * (i - 1) / n)) % 500;
        phase = phase < 0 ? phase + 500 : phase;
        // Dividing by 1000 uses just the first half of the sine, so the pulse rises from 0 to 1 at
        // phase 250 and falls back without going negative. Ready arrows therefore tint between 0.7
        // and 0.8.
        arrow.pulse = sinf(2.0f * kPi * (float)phase / 1000.0f);
        arrow.ready = i <= ready;
        arrow.tintAlpha = arrow.ready ? 0.7f + 0.1f * arrow.pulse : 0.075f + 0.025f * arrow.pulse;
        arrow.whiteAlpha = arrow.ready ? 0.3f + 0.1f * arrow.pulse : 0.075f + 0.025f * arrow.pulse;
    }
    return n;
}

void ActorAIPlayer::DrawHUD(SOActor* actor, ActorHUDContext* context)
{
    if (actor == nullptr || !enabled || player == nullptr || player->GetActor(true) == nullptr)
    {
        return;
    }
    const PlayerServices& services = Actors_GetPlayerServices();
    void* hud = context != nullptr ? context->hud : nullptr;
    // The depth is shared renderer state, saved here and put back at the end. The early return
    // above comes before any change to it.
    float savedDepth = CV_Graphics_GetDepth();
    float depth = -60.0f;
    CV_Graphics_SetDepth(&depth);
    bool drewReload = CV_HookSet(services.drawReloadRing, "PlayerServices.drawReloadRing") &&
                      services.drawReloadRing(actor, hud, services.user);
    // A reload ring takes the place of the aim cursor and ability charges, and auto aim hides them
    // too.
    if (!drewReload && !player->autoAim)
    {
        if (CV_HookSet(services.drawAimCursor, "PlayerServices.drawAimCursor"))
        {
            services.drawAimCursor(actor, hud, services.user);
        }
        if (CV_HookSet(services.drawAbilityCharges, "PlayerServices.drawAbilityCharges"))
        {
            services.drawAbilityCharges(actor, hud, services.user);
        }
    }

    const Vector3& p = actor->transform.worldPosition;
    bool mech = Actors_HasTag(actor, "MECH");
    CircularIndicator& ring = mech ? mechChargeRing : healthRing;
    ring.Draw(p.x, p.y, nullptr, true, -10.0f, 1.0f, 1.0f);
    // Kept outside the other ring, which has radius 90 for the mech charge and 60 for health. This
    // overrides the radius from OnGameStart.
    shieldRing.radius = mech ? 120.0f : 90.0f;
    shieldRing.Draw(p.x, p.y, nullptr, true, -10.0f, 1.0f, 1.0f);

    if (!PlayerRules_IsTeleportDisabled())
    {
        // Loaded on first use. If loading fails, no arrows are drawn and the next draw tries
        // again.
        if (arrowBitmap == nullptr)
        {
            arrowBitmap = CV_Graphics_LoadBitmap("effects/gfx/tele-arrow.png", 4);
        }
        TeleportArrow arrows[kMaxArrows];
        int n = arrowBitmap != nullptr ? ComputeTeleportArrows(player->GetTeleportMaxCharges(),
                                                               player->GetTeleportCooldownRatio(), p.x, p.y,
                                                               teleportArrowAngle, mech ? 60.0f : 40.0f,
                                                               arrowBitmap->width, CV_Core_GetTime(), arrows)
                                       : 0;
        float arrowDepth = -10.0f;
        float scale = 0.8f;
        CV_Graphics_SetDepth(&arrowDepth);
        // The arrows are drawn twice, in the player's colour and then in white with another blend
        // mode, each pass with its own alpha.
        for (int pass = 0; pass < 2 && n > 0; ++pass)
        {
            // The reference keeps the chosen colour alive for the whole pass, so the channel
            // addresses handed over below stay valid.
            const Color& tint = pass == 0 ? player->colour : Color{1.0f, 1.0f, 1.0f, 1.0f};
            CV_Graphics_SetBlendMode(pass == 0 ? 1 : 2);
            CV_Graphics_SetColor(&tint.r, &tint.g, &tint.b);
            for (int i = 0; i < n; ++i)
            {
                float alpha = pass == 0 ? arrows[i].tintAlpha : arrows[i].whiteAlpha;
                CV_Graphics_SetAlpha(&alpha);
                CV_Graphics_DrawBitmapRS(arrowBitmap, &arrows[i].x, &arrows[i].y, &arrows[i].angle, &scale);
            }
        }
    }
    CV_Graphics_SetDepth(&savedDepth);
}

void PlayerDefaultAction::Update(SOActor* actor, ActorInput* input, float dt)
{
    (void)actor, (void)input, (void)dt;
}

void PlayerDefaultAction::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor != nullptr && message.command != 0 && message.command == g_commandWords.death_start)
    {
        // Removes a flash or flicker in progress so that it does not stay on the model while it
        // dies.
        actor->modelInstance.SetAdditiveColor(Color{0.0f, 0.0f, 0.0f, 0.0f});
    }
}

// Copies only the behavioural state; there is no Player, ring or dash list to carry over.
ActorAI* ActorAIPlayerClone::Clone() const
{
    ActorAIPlayerClone* clone = new ActorAIPlayerClone(name.CStr());
    CopyBehavioralStateTo(clone);
    return clone;
}

void ActorAIPlayerClone::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // Covers a full circle when rand() runs up to 2147483647: 1073741824 gives pi. Aim and body
    // then start at the same angle.
    float angle = (float)((double)rand() * 2.0 * 3.14159265358979 / 2147483648.0);
    actor->properties.aimAngle = angle;
    if (actor->stage != nullptr)
    {
        actor->stage->SetObjectAngle(actor, angle);
    }
}

void ActorAIPlayerClone::UpdateFacing(SOActor* actor, ActorInput* input, float dt)
{
    (void)input;
    if (actor == nullptr || !actor->IsLive() || !actor->IsAlive())
    {
        return;
    }
    // Starting from the current aim means that without a visible target the clone holds its
    // direction. With one, it turns by at most what turnSpeed * dt allows, so it can lag behind a
    // fast target.
    desired_angle = actor->properties.aimAngle;
    SOActor* target = Actors_GetTarget(actor);
    if (target != nullptr && has_line_of_sight)
    {
        Vector3 d = V3Sub(target->transform.worldPosition, actor->transform.worldPosition);
        desired_angle = atan2f(d.y, d.x);
    }
    actor->properties.aimAngle =
        TurnAngleTowards(actor->properties.aimAngle, desired_angle, actor->properties.turnSpeed * dt);
}

namespace
{
// One set of hooks shared by all co-op brains. It has to stay the same while such brains exist,
// because their input objects are handed back to whichever hooks are installed at that time.
PlayerAutoInputServices s_autoInput;
}

void Actors_SetPlayerAutoInputServices(const PlayerAutoInputServices* services)
{
    // The struct is copied, so the caller need not keep it, though whatever user points to must
    // stay valid. Null puts back the defaults.
    s_autoInput = services != nullptr ? *services : PlayerAutoInputServices();
}

const PlayerAutoInputServices& Actors_GetPlayerAutoInputServices()
{
    return s_autoInput;
}

ActorAIPlayerAutoCoop::ActorAIPlayerAutoCoop(const char* name) : ActorAIPlayer(name)
{
    // Without a create hook the pointer stays null, and the other methods then skip their input
    // calls.
    autoInput = CV_HookSet(s_autoInput.create, "PlayerAutoInputServices.create")
                    ? s_autoInput.create(s_autoInput.user)
                    : nullptr;
}

ActorAIPlayerAutoCoop::~ActorAIPlayerAutoCoop()
{
    if (autoInput != nullptr && CV_HookSet(s_autoInput.destroy, "PlayerAutoInputServices.destroy"))
    {
        s_autoInput.destroy(autoInput, s_autoInput.user);
    }
}

ActorAI* ActorAIPlayerAutoCoop::Clone() const
{
    ActorAIPlayerAutoCoop* clone = new ActorAIPlayerAutoCoop(name.CStr());
    CopyPlayerStateTo(clone);
    clone->autoInputPlayerIndex = autoInputPlayerIndex;
    if (autoInput != nullptr && CV_HookSet(s_autoInput.clone, "PlayerAutoInputServices.clone"))
    {
        // The constructor has already created an input object for the clone, so that one is
        // destroyed before the copy takes its place. Without a clone hook the clone keeps its
        // fresh object.
        if (clone->autoInput != nullptr && CV_HookSet(s_autoInput.destroy, "PlayerAutoInputServices.destroy"))
        {
            s_autoInput.destroy(clone->autoInput, s_autoInput.user);
        }
        clone->autoInput = s_autoInput.clone(autoInput, s_autoInput.user);
    }
    return clone;
}

void ActorAIPlayerAutoCoop::Reset()
{
    ActorAIPlayer::Reset();
    autoInputPlayerIndex = -1;
    if (autoInput != nullptr && CV_HookSet(s_autoInput.reset, "PlayerAutoInputServices.reset"))
    {
        s_autoInput.reset(autoInput, -1, s_autoInput.user);
    }
}

void ActorAIPlayerAutoCoop::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    if (autoInput != nullptr && CV_HookSet(s_autoInput.update, "PlayerAutoInputServices.update"))
    {
        // Runs before the base think so that this frame's input is ready for it. It also runs
        // while the tutorial overlay or a disabled brain makes the base return early.
        s_autoInput.update(autoInput, actor, dt, s_autoInput.user);
    }
    ActorAIPlayer::OnThink(actor, input, dt, timeScale);
}

void ActorAIPlayerAutoCoop::OnMessage(SOActor* actor, const StageMessage& message)
{
    ActorAIPlayer::OnMessage(actor, message);
    if (message.command == 0)
    {
        return;
    }
    if (message.command == g_commandWords.initialize_player)
    {
        const actors::Player* carried = static_cast<const actors::Player*>(message.data);
        // Set again because the base handler returns early for a null actor, which would leave the
        // old index in place.
        playerIndex = carried != nullptr ? carried->GetIndex() : -1;
        autoInputPlayerIndex = playerIndex;
        if (autoInput != nullptr && CV_HookSet(s_autoInput.reset, "PlayerAutoInputServices.reset"))
        {
            // Resets the input object for the new index, or for -1 when no player was carried.
            s_autoInput.reset(autoInput, playerIndex, s_autoInput.user);
        }
    }
    else if (message.command == g_commandWords.teleport)
    {
        if (autoInput != nullptr &&
            CV_HookSet(s_autoInput.clearPendingPoints, "PlayerAutoInputServices.clearPendingPoints"))
        {
            // Points queued before the teleport are dropped, after the base has handled the same
            // message.
            s_autoInput.clearPendingPoints(autoInput, s_autoInput.user);
        }
    }
}
