// The player and the mech: per-frame upkeep, mounting, leaving with its blast, placement and moving the
// powerups between the hero and the mech.
#include <cmath>

#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorPositions.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "content/ParticleEffect.h"
#include "cv/UnsetHook.h"
#include "world/Stage.h"
#include "world/StageMessage.h"

namespace actors
{
namespace
{
// Needed to mount; a charge of exactly 30 is enough.
constexpr float kMechMinimumCharge = 30.0f;
constexpr float kLeaveBlastRadius = 300.0f;
constexpr float kLeaveBlastDamage = 300.0f;
constexpr float kLeaveThrowSpeed = 500.0f;
constexpr int32_t kDamageExplosion = 2;

void SetTag(SOActor* actor, const char* name, bool on)
{
    uint32_t tag = TagRegistry::Global().FindOrRegister(name);
    // 0 is not taken as a tag, and the upper limit keeps the word index below 8.
    if (tag == 0 || tag >= 256)
    {
        return;
    }
    if (on)
    {
        actor->tags.Set(tag);
    }
    else
    {
        // Tag 70 lies in word 70 >> 5 = 2 at bit 70 & 31 = 6; the mask leaves the other 31 bits of
        // the word alone.
        actor->tags.words[tag >> 5] &= ~(1u << (tag & 31));
    }
}

// Visible, solid and destructible, or hidden, non-solid and indestructible.
void SetPresent(SOActor* actor, bool present)
{
    // Starts from the present flags, so everything but these three survives the switch.
    uint32_t flags = actor->GetFlags();
    if (present)
    {
        flags &= ~(ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_INDESTRUCTIBLE);
        flags |= ACTOR_FLAG_SOLID;
    }
    else
    {
        flags &= ~ACTOR_FLAG_SOLID;
        flags |= ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_INDESTRUCTIBLE;
    }
    actor->SetFlags(flags);
}

// A battery level decides first, then game mode 1, and only then the caller's category. A stage
// under test from the editor keeps its music.
void PlayLevelMusic(const char* fallback, Stage* stage)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    if (!CV_HookSet(services.playMusicCategory, "PlayerServices.playMusicCategory") ||
        (stage != nullptr && stage->testingFromEditor))
    {
        return;
    }
    const char* category = fallback;
    if (PlayerRules_IsBatteryLevel())
    {
        category = "WARDENCLYFFE";
    }
    else if (PlayerRules_GetGameMode() == 1)
    {
        category = "SURVIVAL";
    }
    services.playMusicCategory(category, services.user);
}

bool IsPointFree(Stage* stage, const Vector3& point, float radius)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    uint32_t mechDestructible = TagRegistry::Global().FindOrRegister("MECH_DESTRUCTIBLE");
    // A plain null test, because an absent hook has a fallback here: the stage's own sweep.
    if (services.isPointFreeOfObstacles != nullptr)
    {
        return services.isPointFreeOfObstacles(stage, point, mechDestructible, radius, services.user);
    }
    // Start and end are the same point, so the sweep tests a circle that stands still.
    return stage->IsCircleSweepClear(point.x, point.y, point.x, point.y, false, nullptr,
                                     (int)mechDestructible, radius, point.z);
}
} // namespace

// Regeneration goes to the hero even during a ride, since the handle is read directly and not
// through GetActor(true).
void Player::Update(Stage* stage, float dt)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    if (CV_HookSet(services.updatePlayerRegeneration, "PlayerServices.updatePlayerRegeneration"))
    {
        if (SOActor* own = actor.Get<SOActor>())
        {
            services.updatePlayerRegeneration(own, dt, services.user);
        }
    }
    (void)stage;
    if (ridingMech && PlayerRules_GetMechActor() != nullptr &&
        CV_HookSet(services.updateMech, "PlayerServices.updateMech"))
    {
        // False from updateMech ends the ride. Once the level has ended the player stays in the
        // mech.
        if (!services.updateMech(dt, services.user) && !PlayerRules_HasLevelEnded())
        {
            DismountMech();
        }
    }
}

// Tries the hero's own position, then a ring around it, and takes the first point that fits.
// placement is written only on success, so the caller's value survives a failure.
bool Player::FindMechPlacement(SOActor* mech, SOActor* own, Vector3* placement) const
{
    if (mech == nullptr || own == nullptr || own->stage == nullptr || placement == nullptr)
    {
        return false;
    }
    Stage* stage = own->stage;
    float radius = mech->bounds.radius;
    Vector3 origin = own->transform.worldPosition;
    // No teleport check here, as the hero already stands at this point; only the mech's larger or
    // smaller radius has to fit.
    if (IsPointFree(stage, origin, radius))
    {
        *placement = origin;
        return true;
    }
    const PlayerServices& services = Actors_GetPlayerServices();
    for (int i = 0; i < 20; ++i)
    {
        // Twenty steps of pi / 10, or 18 degrees, make one full turn at distance 120. Step 0 lies
        // at x + 120 and step 5, at 90 degrees, at y + 120.
        float angle = (float)i * 3.14159265f / 10.0f;
        Vector3 candidate{origin.x + cosf(angle) * 120.0f, origin.y + sinf(angle) * 120.0f, origin.z};
        if (!IsPointFree(stage, candidate, radius))
        {
            continue;
        }
        bool valid = services.isTeleportDestinationValid != nullptr
                         ? services.isTeleportDestinationValid(own, candidate.x, candidate.y, services.user)
                         : IsTeleportDestinationValid(own, candidate.x, candidate.y, 0.0f);
        if (!valid)
        {
            continue;
        }
        *placement = candidate;
        return true;
    }
    return false;
}

// Sends each powerup to the other body first and clears the source last, because the loop reads
// the source's list. The messages go through the source's stage, so both actors should stand in
// it.
void Player::TransferPowerups(SOActor* from, SOActor* to)
{
    if (from == nullptr || to == nullptr || from->stage == nullptr)
    {
        return;
    }
    Stage* stage = from->stage;
    int32_t now = (int32_t)stage->GetTime();
    if (ActorPerks* perks = Actors_GetPerks(from))
    {
        for (int i = 0; i < perks->GetNumberOfPowerups(); ++i)
        {
            const PowerupEntry* entry = perks->GetPowerup(i);
            if (entry == nullptr || entry->definition == nullptr)
            {
                continue;
            }
            // Seconds already used, so that the powerup keeps its end time.
            StageMessage message;
            message.command = g_commandWords.add_powerup_upgrade;
            message.text = entry->definition->id;
            // Times are in milliseconds: started at 2000 and moved at 5000 gives 3 seconds used.
            message.amount = (float)(now - entry->start_ms) / 1000.0f;
            stage->SendMessage(to, message);
        }
    }
    stage->SendCommand(from, g_commandWords.remove_powerups);
}

// Every condition is tested before the first change, so a refused mount leaves hero, mech and
// powerups as they were.
void Player::MountMech(bool music)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    SOActor* own = actor.Get<SOActor>();
    SOActor* mech = PlayerRules_GetMechActor();
    bool hasRider = CV_HookSet(services.mechHasRider, "PlayerServices.mechHasRider") &&
                    services.mechHasRider(services.user);
    if (hasRider || PlayerRules_IsMechDisabled() || own == nullptr || mech == nullptr ||
        own->stage == nullptr || PlayerRules_GetMechCharge() < kMechMinimumCharge)
    {
        return;
    }
    Stage* stage = own->stage;
    // Found or not is its own answer: any point, negative coordinates too, can be a free spot.
    Vector3 placement = own->transform.worldPosition;
    // After the end of the level the search is skipped and the mech appears at the hero's
    // position, fitting or not.
    if (!PlayerRules_HasLevelEnded() && !FindMechPlacement(mech, own, &placement))
    {
        return;
    }
    TransferPowerups(own, mech);
    SetPresent(mech, true);
    stage->SetObjectPosition(mech, placement);
    // The hero is hidden, stopped, untagged and disabled but stays in the stage, which lets
    // DismountMech bring the same actor back with its perks.
    SetPresent(own, false);
    own->velocity = Vector3();
    SetTag(own, "PLAYER", false);
    stage->SendCommand(own, g_commandWords.disable);
    // Set before RefreshHudValues below, which asks GetActor(true) and must get the mech.
    ridingMech = true;

    ParticleEffect* appear =
        ParticleEffectManager::GetInstance()->GetEffect("effects/loot-teleport-appear.xml");
    if (appear != nullptr)
    {
        ParticleEmitInfo info;
        info.target = CV_HookSet(services.getStageParticles, "PlayerServices.getStageParticles")
                          ? services.getStageParticles(stage, services.user)
                          : nullptr;
        info.position[0] = mech->transform.worldPosition.x;
        info.position[1] = mech->transform.worldPosition.y;
        info.position[2] = mech->transform.worldPosition.z;
        info.owner = mech;
        ParticleEffectManager::GetInstance()->EmitEffect(appear, info);
    }
    // The aim and the angle are carried over so that the mech starts out facing as the hero did.
    mech->properties.aimAngle = own->properties.aimAngle;
    mech->properties.aimPoint = own->properties.aimPoint;
    stage->SetObjectAngle(mech, own->transform.GetAngle());
    if (CV_HookSet(services.setMechRider, "PlayerServices.setMechRider"))
    {
        services.setMechRider(index, music, services.user);
    }
    mech->PlayAnimation("mount");
    if (music)
    {
        PlayLevelMusic("MECH_BATTLE", stage);
    }
    RefreshHudValues();
}

// Swaps the bodies back, throws the hero out along the mech's aim, deals the blast and then
// settles the charge. It does nothing unless the player is riding and both actors exist.
void Player::DismountMech()
{
    SOActor* own = actor.Get<SOActor>();
    SOActor* mech = PlayerRules_GetMechActor();
    if (!ridingMech || own == nullptr || mech == nullptr || own->stage == nullptr)
    {
        return;
    }
    const PlayerServices& services = Actors_GetPlayerServices();
    Stage* stage = own->stage;
    TransferPowerups(mech, own);
    SetPresent(mech, false);
    SetTag(mech, "PLAYER", false);
    SetPresent(own, true);
    SetTag(own, "PLAYER", true);

    float aim = mech->properties.aimAngle;
    // The angle is in radians and the speed has a fixed size: an aim of 0 gives (500, 0, 0).
    own->velocity = Vector3{kLeaveThrowSpeed * cosf(aim), kLeaveThrowSpeed * sinf(aim), 0.0f};
    stage->SetObjectPosition(own, mech->transform.worldPosition);
    stage->SendCommand(own, g_commandWords.enable);
    // Cleared before AddPowerup and RefreshHudValues at the end, so that both reach the hero and
    // not the emptied mech.
    ridingMech = false;
    mech->PlayAnimation("die");

    // The blast of the emptied mech: each hostile creature in its sight is hurt once.
    Vector3 centre = own->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &own->GetFriendGroup(), centre.x, centre.y,
                                                           kLeaveBlastRadius);
    // Handles and not pointers, because damage to one victim may remove another; the second loop
    // then gets null and skips it.
    Array<ActorHandle> victims;
    // The rider stands inside the mech: it must not hide the creatures from the mech's sight.
    uint32_t ownFlags = own->GetFlags();
    // Changed only for the sight tests. The loop below must not return early, or the hero would
    // stay non-solid.
    own->SetFlags(ownFlags & ~ACTOR_FLAG_SOLID);
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(found[i]);
        if (other == nullptr || other == own || other == mech || !other->IsLive() || !other->IsAlive())
        {
            continue;
        }
        // A victim must carry the friend-or-foe flag and be neither indestructible nor a
        // projectile.
        uint32_t flags = other->GetFlags();
        if ((flags & ACTOR_FLAG_FRIEND_OR_FOE) == 0 ||
            (flags & (ACTOR_FLAG_INDESTRUCTIBLE | ACTOR_FLAG_PROJECTILE)) != 0)
        {
            continue;
        }
        if (!stage->HasLineOfSight(mech, other, 0, 0.0f))
        {
            continue;
        }
        victims.Add(ActorHandle(other));
    }
    own->SetFlags(ownFlags);
    // The query buffer is shared: the damage hooks may query again.
    for (const ActorHandle& victim : victims)
    {
        if (SOActor* other = victim.Get<SOActor>())
        {
            // The hero is passed as the dealer. The amount is 300 at any distance within the
            // radius.
            stage->DealDamage(own, other, kDamageExplosion, kLeaveBlastDamage);
        }
    }
    if (CV_HookSet(services.addImpactToEnemies, "PlayerServices.addImpactToEnemies"))
    {
        services.addImpactToEnemies(mech, kLeaveBlastRadius, services.user);
    }

    // Leaving costs 100 however long the ride was. A charge of 100 passes 0 on and 40 passes -60,
    // as the value is not limited here.
    PlayerRules_SetMechCharge(false, PlayerRules_GetMechCharge() - 100.0f);
    if (CV_HookSet(services.dropSupplies, "PlayerServices.dropSupplies"))
    {
        services.dropSupplies(1, services.user);
    }
    if (CV_HookSet(services.releaseMechRider, "PlayerServices.releaseMechRider"))
    {
        services.releaseMechRider(services.user);
    }
    PlayLevelMusic("BATTLE", stage);
    // A duration of 0 asks for the shield's full time.
    AddPowerup("effect_short_shield", true, 0.0f);
    RefreshHudValues();
}
} // namespace actors
