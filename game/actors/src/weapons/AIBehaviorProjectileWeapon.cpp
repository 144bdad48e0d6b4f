/*
 * Fires projectiles in a self-repeating chain of messages and keeps track of the clip.
 * ranged_attack_start schedules the first ranged_attack, each ranged_attack tries to fire and
 * schedules the next, and ranged_attack_end or a reload breaks the chain. Pending messages sit on
 * the root owner, and a weapon index tells which weapon they are for. Settings are read at game
 * start into a shot record, which is copied for each shot so that perks can alter it. The clip
 * count lives in the weapon and is mirrored into the root owner's values.
 */
#include "actors/weapons/AIBehaviorProjectileWeapon.h"

#include "actors/brains/BrainSupport.h"
#include "actors/brains/GameActorAI.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "actors/weapons/LoopingSoundList.h"
#include "actors/weapons/WeaponSounds.h"
#include "cv/KeyValueStore.h"
#include "world/Stage.h"

namespace
{
constexpr float kFireLoopFade = 0.3f;

StageMessage Word(uint16_t command, int32_t parameter)
{
    StageMessage message;
    message.command = command;
    message.parameter = parameter;
    return message;
}

// A pending record brought forward keeps the object's list in due order.
void Reorder(Array<StageDelayedMessage*>& list, StageDelayedMessage* record)
{
    int at = -1;
    for (int i = 0; i < list.Count(); ++i)
    {
        if (list[i] == record)
        {
            at = i;
            break;
        }
    }
    // Moves the record only toward the front, and only past strictly later ones. With due times
    // 100, 200 and 300, cutting the last to 150 gives 100, 150, 200. If the record was not found,
    // at is -1 and nothing moves.
    while (at > 0 && list[at - 1]->dueTime > record->dueTime)
    {
        list[at] = list[at - 1];
        list[at - 1] = record;
        --at;
    }
}
} // namespace

KeyValueSound* Weapons_DeclareParameterSound(KeyValueStore* store, const char* name)
{
    KeyValueSound* value = store != nullptr ? store->SetSound(name, nullptr) : nullptr;
    if (value != nullptr)
    {
        value->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    }
    return value;
}

cv_sound_t* Weapons_GetSound(const KeyValueStore& store, const char* name)
{
    KeyValueSound* value = store.GetKeyValueSound(name);
    return value != nullptr ? value->value : nullptr;
}

ActorType* Weapons_FindActorType(const char* path)
{
    return ActorTypeRegistry::Global().FindOrCreate(path);
}

void AIBehaviorProjectileWeapon::Reset()
{
    // With an interval of 0 ranged_attack_start is refused, so the weapon can't start firing until
    // game start loads its settings.
    shot.shotInterval = 0.0f;
    lastShotTime = 0;
    clipLeft = 0;
    reloading = false;
    // Forgetting the owner makes the next BindOwner publish the clip values again.
    boundOwner = ActorHandle();
    reloadSound = nullptr;
    startSound = nullptr;
    loopSound = nullptr;
    endSound = nullptr;
    loopSoundId = 0;
    soundAllowed = true;
}

void AIBehaviorProjectileWeapon::DeclareParameters()
{
    DeclareParameterActorType(&parameters, "projectile_actor",
                              Weapons_FindActorType("actors/projectiles/quillon-projectile.xml"));
    // A size of 0 means no clip: Fire then neither checks nor takes ammo.
    DeclareParameterInteger(&parameters, "clip_size", 0);
    DeclareParameterInteger(&parameters, "ammo_cost_per_shot", 1);
    DeclareParameterString(&parameters, "bone_name", "muzzle");
    DeclareParameterFloat(&parameters, "shot_interval", 0.2f);
    DeclareParameterFloat(&parameters, "projectile_speed", 500.0f);
    DeclareParameterInteger(&parameters, "projectiles_per_shot", 1);
    DeclareParameterFloat(&parameters, "accuracy_spread", 0.15f);
    DeclareParameterFloat(&parameters, "projectile_spread", 0.0f);
    DeclareParameterBoolean(&parameters, "always_shoot_towards_target", false);
    DeclareParameterFloat(&parameters, "reload_time", 0.5f);
    Weapons_DeclareParameterSound(&parameters, "reload_snd");
    Weapons_DeclareParameterSound(&parameters, "start_snd");
    Weapons_DeclareParameterSound(&parameters, "loop_snd");
    Weapons_DeclareParameterSound(&parameters, "end_snd");
}

int32_t AIBehaviorProjectileWeapon::GetWeaponIndex(SOActor* weapon)
{
    return GetOrAddActorInteger(weapon, "ranged_command_index", 0);
}

// Modifiers are looked up on the root owner, not the weapon. A multiplier of 0.8 turns 0.5 seconds
// into 0.4.
float AIBehaviorProjectileWeapon::ApplyReloadTimeModifier(SOActor* weapon, float reloadTime)
{
    return reloadTime * GetModifierMultiplier("reload_time_increase", SOActor_GetRootOwner(weapon), true);
}

void AIBehaviorProjectileWeapon::OnGameStart(SOActor* weapon)
{
    if (weapon == nullptr)
    {
        return;
    }
    GetWeaponIndex(weapon);
    const KeyValueStore& p = parameters;
    // Starting from a fresh record lets each read below fall back on the record's own default, not
    // on a value from an earlier start.
    shot = ProjectileShot();
    shot.projectileType = p.GetActorType("projectile_actor", shot.projectileType);
    shot.shotInterval = p.GetFloat("shot_interval", shot.shotInterval);
    shot.accuracySpread = p.GetFloat("accuracy_spread", shot.accuracySpread);
    shot.projectileSpread = p.GetFloat("projectile_spread", shot.projectileSpread);
    shot.projectileSpeed = p.GetFloat("projectile_speed", shot.projectileSpeed);
    shot.reloadTime = p.GetFloat("reload_time", shot.reloadTime);
    shot.projectilesPerShot = p.GetInteger("projectiles_per_shot", shot.projectilesPerShot);
    shot.clipSize = p.GetInteger("clip_size", shot.clipSize);
    shot.ammoCostPerShot = p.GetInteger("ammo_cost_per_shot", shot.ammoCostPerShot);
    shot.alwaysShootTowardsTarget =
        p.GetBoolean("always_shoot_towards_target", shot.alwaysShootTowardsTarget);
    reloadSound = Weapons_GetSound(p, "reload_snd");
    startSound = Weapons_GetSound(p, "start_snd");
    loopSound = Weapons_GetSound(p, "loop_snd");
    endSound = Weapons_GetSound(p, "end_snd");
    shot.boneName.Assign(p.GetString("bone_name", "muzzle"));
    clipLeft = shot.clipSize;
    BindOwner(weapon);
}

// Writes only to the owner already bound; a new owner gets its first value from BindOwner.
void AIBehaviorProjectileWeapon::PublishClipLeft(SOActor* root)
{
    if (root != nullptr && boundOwner.Matches(root))
    {
        root->keyValues.SetInteger("clip_left", clipLeft);
    }
}

// Does its work only when the root owner has changed, so it can run on each update and notice a
// weapon that changes hands.
void AIBehaviorProjectileWeapon::BindOwner(SOActor* weapon)
{
    SOActor* root = SOActor_GetRootOwner(weapon);
    if (root == nullptr || boundOwner.Matches(root))
    {
        return;
    }
    boundOwner = ActorHandle(root);
    GetOrAddActorInteger(root, "clip_left", 0);
    root->keyValues.SetInteger("clip_left", clipLeft);
    GetOrAddActorInteger(root, "clip_size", 0);
    root->keyValues.SetInteger("clip_size", shot.clipSize);
    uint32_t oneHanded = Actors_TagIndex("ONE_HANDED");
    // The owner's tag follows the weapon both ways, so binding a weapon without the tag clears it
    // from the owner.
    if (weapon->tags.Test(oneHanded))
    {
        root->tags.Set(oneHanded);
    }
    else if (oneHanded < 256)
    {
        // The index splits into a word and a bit: 37 is word 1, bit 5. The check above keeps the
        // word inside the 256-bit set.
        root->tags.words[oneHanded >> 5] &= ~(1u << (oneHanded & 31));
    }
}

void AIBehaviorProjectileWeapon::Update(SOActor* weapon, float dt)
{
    BindOwner(weapon);
    launcher.Update(dt);
}

// A rate bonus divides the interval: with a multiplier of 2, 0.2 seconds becomes 0.1.
float AIBehaviorProjectileWeapon::FireInterval(SOActor* root) const
{
    return shot.shotInterval / GetModifierMultiplier("weapon_fire_rate_increase", root, true);
}

void AIBehaviorProjectileWeapon::StartLoopSound(SOActor* weapon)
{
    // A nonzero id marks a loop already running, so calling this for each shot doesn't stack
    // sounds.
    if (loopSoundId == 0 && soundAllowed)
    {
        loopSoundId = LoopingSoundList::Global().Start(weapon, startSound, loopSound, endSound);
    }
}

void AIBehaviorProjectileWeapon::StopLoopSound()
{
    LoopingSoundList::Global().Stop(loopSoundId);
    loopSoundId = 0;
}

void AIBehaviorProjectileWeapon::OnMessage(SOActor* weapon, const StageMessage& message)
{
    Stage* stage = Actors_GetStage(weapon);
    if (weapon == nullptr || stage == nullptr || message.command == 0)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    SOActor* root = SOActor_GetRootOwner(weapon);
    bool mine = message.parameter == GetWeaponIndex(weapon);
    uint32_t now = stage->GetTime();
    uint16_t word = message.command;

    if (word == w.dealt_damage && reloading && Actors_HasTag(root, "PLAYER"))
    {
        // Every hit taken shortens the rest of a player's reload by a tenth of its full length.
        StageDelayedMessage* pending = stage->FindDelayedMessage(root, w.reload_end, 0);
        if (pending != nullptr && pending->dueTime > now)
        {
            float start = (float)pending->startTime;
            float due = (float)pending->dueTime;
            // The tenth is taken from the span between the start and the current due time. From
            // 1000 to 3000 the first hit gives 2800, the second 2620.
            float earlier = due - 0.1f * (due - start);
            pending->dueTime = (uint32_t)(earlier > start ? earlier : start);
            // The due time was changed in place, so the list has to be put back in order.
            Reorder(root->delayedMessages, pending);
        }
    }

    if (word == w.ranged_attack_start && mine)
    {
        if (reloading || !(shot.shotInterval > 0.0f))
        {
            return;
        }
        // Restarting fire can't beat the fire rate. Last shot at 10000, interval 0.2 seconds, now
        // 10050: the next shot is due at 10200, a delay of 0.15 seconds.
        float next = (float)lastShotTime + FireInterval(root) * 1000.0f;
        float delay = next > (float)now ? (next - (float)now) / 1000.0f : 0.0f;
        // Drops a shot still pending, or two chains would run side by side.
        stage->RemoveDelayedMessageWithValue(root, w.ranged_attack, message.parameter);
        StageMessage attack = Word(w.ranged_attack, GetWeaponIndex(weapon));
        attack.flag = message.flag;
        stage->SendDelayedMessage(root, weapon, attack, delay);
        StartLoopSound(weapon);
        weapon->StopAnimation("fire_loop", kFireLoopFade);
        weapon->PlayAnimation("fire_loop");
    }
    else if (word == w.ranged_attack_end && mine)
    {
        if (!reloading)
        {
            stage->RemoveDelayedMessageWithValue(root, w.ranged_attack, message.parameter);
        }
        StopLoopSound();
        weapon->StopAnimation("fire_loop", kFireLoopFade);
    }
    else if (word == w.ranged_attack && mine)
    {
        if (reloading)
        {
            // The automatic chain ends here: nothing is scheduled during a reload.
            return;
        }
        StartLoopSound(weapon);
        Fire(weapon);
        // The weapon may no longer be live after firing, and then no further shot is scheduled.
        if (shot.shotInterval > 0.0f && weapon->IsLive())
        {
            stage->RemoveDelayedMessageWithValue(root, w.ranged_attack, message.parameter);
            StageMessage attack = Word(w.ranged_attack, GetWeaponIndex(weapon));
            attack.flag = message.flag;
            stage->SendDelayedMessage(root, weapon, attack, FireInterval(root));
        }
    }
    else if (word == w.reload && mine)
    {
        if (reloading || clipLeft >= shot.clipSize)
        {
            return;
        }
        StageMessage start = Word(w.reload_start, 0);
        start.amount = ApplyReloadTimeModifier(weapon, shot.reloadTime);
        stage->SendMessage(root, start);
    }
    else if (word == w.reload_start && mine)
    {
        // Only the first reload_start has these effects; a repeat finds the flag set.
        if (!reloading)
        {
            StopLoopSound();
            weapon->StopAnimation("fire_loop", kFireLoopFade);
            if (GameActorAI* brain = GameActorAI::From(root))
            {
                brain->OnReloadStarted(root, weapon, message.amount);
            }
            if (reloadSound != nullptr)
            {
                WeaponSounds_PlayAtActor(reloadSound, weapon, WEAPON_SOUND_CATEGORY_RELOAD);
            }
        }
        reloading = true;
    }
    else if (word == w.reload_end && mine)
    {
        clipLeft = shot.clipSize;
        PublishClipLeft(root);
        if (GameActorAI* brain = GameActorAI::From(root))
        {
            brain->OnReloadEnded(root, weapon);
        }
        // Lowered after the brain's hook, so an attack that reaches the weapon during the hook is
        // still refused.
        reloading = false;
    }
    else if (word == w.death_start || word == w.self_destruct || word == w.disable)
    {
        reloading = false;
        StopLoopSound();
        // Keeps the firing loop silent until enable or Reset, even if attack messages still come
        // in.
        soundAllowed = false;
    }
    else if (word == w.enable)
    {
        soundAllowed = true;
    }
}

void AIBehaviorProjectileWeapon::Fire(SOActor* weapon)
{
    Stage* stage = Actors_GetStage(weapon);
    if (weapon == nullptr || stage == nullptr)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    SOActor* root = SOActor_GetRootOwner(weapon);
    if (root != nullptr)
    {
        Matrix4 muzzle = weapon->GetBoneTransform(shot.boneName.CStr());
        Vector3 end{muzzle.At(0, 3), muzzle.At(1, 3), muzzle.At(2, 3)};
        // Same height as the muzzle, so the test runs level from the owner's axis out to the
        // barrel's end.
        Vector3 start{root->transform.worldPosition.x, root->transform.worldPosition.y, end.z};
        // The barrel must not reach through a wall or prop.
        const uint32_t passable =
            ACTOR_FLAG_FRIEND_OR_FOE | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR | ACTOR_FLAG_PROJECTILE;
        if (!stage->IsSegmentClearIgnoringActor(start, end, root, passable))
        {
            // Leaves before the shot time and the clip are touched, so a blocked shot costs
            // nothing; held fire tries again an interval later.
            return;
        }
    }
    lastShotTime = (int32_t)stage->GetTime();
    if (shot.clipSize >= 1)
    {
        StageMessage start = Word(w.reload_start, GetWeaponIndex(weapon));
        start.amount = ApplyReloadTimeModifier(weapon, shot.reloadTime);
        // Too little ammo for a full shot: ask for a reload and fire nothing. A clip of 7 at cost
        // 2 runs 7, 5, 3, 1 and ends here, never reaching the equal case below.
        if (clipLeft < shot.ammoCostPerShot)
        {
            stage->SendMessage(root, start);
            return;
        }
        if (clipLeft == shot.ammoCostPerShot)
        {
            // The last shot of the clip: the reload follows one shot interval later.
            stage->SendDelayedMessage(root, weapon, start, shot.shotInterval);
        }
    }
    // Perks change only this copy, so their effect doesn't pile up from shot to shot.
    ProjectileShot copy = shot;
    ActorRules_ApplyPerksToShot(weapon, &copy);
    launcher.Fire(weapon, copy);
    // The launch may have left the weapon no longer live, so this is checked before the weapon is
    // used again.
    if (!weapon->IsLive())
    {
        return;
    }
    weapon->PlayAnimation("weapon_fired");
    if (root != nullptr && root != weapon)
    {
        root->PlayAnimation(Actors_HasTag(weapon, "ONE_HANDED") ? "primary_recoil_1handed"
                                                                : "primary_recoil_2handed");
    }
    if (copy.clipSize >= 1)
    {
        clipLeft -= copy.ammoCostPerShot;
    }
    PublishClipLeft(root);
}
