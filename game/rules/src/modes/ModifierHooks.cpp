/*
 * Turns the modifiers an actor carries into changes to shots, projectiles, touch contact,
 * regeneration and incoming damage. The factors are read so that 1 means no bonus, and results are
 * written in place. Custom key-values carry state between the steps: the projectile step stores
 * lists of on-hit ids that the damage step later hands to the target, while regeneration and
 * damage share "shield_left" and "shield_timer".
 */
#include "rules/modes/ModifierHooks.h"

#include <cstdlib>
#include <cstring>

#include "actors/brains/BrainSupport.h"
#include "actors/brains/Player.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorRecords.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/weapons/ProjectileLauncher.h"
#include "rules/director/GameDirector.h"
#include "rules/director/PlayerWiring.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

namespace
{
float Multiplier(const char* name, SOActor* actor)
{
    return GetModifierMultiplier(name, actor, true);
}

float RandomFraction()
{
    return (float)rand() / 2147483647.0f;
}

ActorType* LoadType(const char* path)
{
    return ActorTypeRegistry::Global().GetActorType(path, true);
}

const char* TypeName(const ActorType* type)
{
    // A missing type becomes a real string, because ChooseVariant passes the result straight to
    // strcmp, which must not get null.
    return type != nullptr ? type->GetName() : "";
}

struct Variant
{
    const char* from;
    const char* to;
};

const Variant kFireVariants[] = {
    {"actors/projectiles/shell-projectile.xml", "actors/projectiles/fire-bullets-shell.xml"},
    {"actors/projectiles/quillon-projectile.xml", "actors/projectiles/fire-bullets-quillon.xml"},
    {"actors/projectiles/lightning-ball.xml", "actors/projectiles/fire-bullets-ball.xml"},
    {"actors/projectiles/revolver-projectile.xml", "actors/projectiles/fire-bullets-revolver.xml"},
    {"actors/projectiles/gauss-projectile.xml", "actors/projectiles/fire-bullets-gauss.xml"},
    {"actors/projectiles/ion-discharge.xml", "actors/projectiles/fire-bullets-bfg.xml"},
    {"actors/projectiles/grenade.xml", "actors/projectiles/fire-bullets-grenade.xml"},
    {"actors/projectiles/laser.xml", "actors/projectiles/fire-bullets-laser.xml"},
};

// The gauss projectile has no frost variant of its own.
const Variant kFrostVariants[] = {
    {"actors/projectiles/shell-projectile.xml", "actors/projectiles/frost-bullets-shell.xml"},
    {"actors/projectiles/quillon-projectile.xml", "actors/projectiles/frost-bullets-quillon.xml"},
    {"actors/projectiles/lightning-ball.xml", "actors/projectiles/frost-bullets-ball.xml"},
    {"actors/projectiles/revolver-projectile.xml", "actors/projectiles/frost-bullets-revolver.xml"},
    {"actors/projectiles/ion-discharge.xml", "actors/projectiles/frost-bullets-bfg.xml"},
    {"actors/projectiles/grenade.xml", "actors/projectiles/frost-bullets-grenade.xml"},
    {"actors/projectiles/laser.xml", "actors/projectiles/frost-bullets-laser.xml"},
};

// The length is deduced from the array, so the fire and frost tables can differ in size. The
// comparison is exact, case included, and a projectile without a row gets the generic fallback.
template <size_t N>
const char* ChooseVariant(const Variant (&table)[N], const char* current, const char* fallback)
{
    for (const Variant& variant : table)
    {
        if (strcmp(variant.from, current) == 0)
        {
            return variant.to;
        }
    }
    return fallback;
}

// The run-time text of a projectile: the shooter's string modifier, then the projectile's own parameter.
void JoinOnHitIds(SOActor* projectile, SOActor* shooter, const char* modifier, const char* parameter,
                  KeyValueStore* store)
{
    String text = GetModifierString(modifier, shooter);
    if (!text.IsEmpty())
    {
        // The comma goes in even if the projectile adds nothing: "a" alone becomes "a,", and
        // TransferOnHit skips the empty part.
        text.Append(",");
    }
    const char* own = nullptr;
    if (projectile->GetAI() != nullptr)
    {
        own = projectile->GetAI()->parameters.GetString(parameter, nullptr);
    }
    // The AI's parameters win; the run-time store is asked only when they hold no such entry.
    if (own == nullptr)
    {
        own = store->GetString(parameter, nullptr);
    }
    text.Append(own != nullptr ? own : "");
    // Stored under the modifier's name, the key Rules_ApplyDamageModifiers reads back from the
    // projectile.
    store->SetString(modifier, text.CStr());
}

// Creates the store on first use, so callers get a non-null one, and later calls return the same
// store, which lets values last between updates. The actor must not be null.
KeyValueStore* RunTimeStore(SOActor* actor)
{
    if (actor->properties.customKeyValues == nullptr)
    {
        actor->properties.customKeyValues = new KeyValueStore();
    }
    return actor->properties.customKeyValues;
}

// The player's own actor stands in for the mech it rides.
SOActor* ShieldHolder(SOActor* actor)
{
    Player* player = GameDirector::Get().FindPlayerByActor(actor);
    if (player != nullptr && player->GetActor(false) != nullptr)
    {
        return player->GetActor(false);
    }
    return actor;
}

const char* TypedResistanceKey(int32_t type)
{
    switch (type)
    {
    case 1:
        return "projectile_resistance_increase";
    case 2:
        return "explosion_resistance_increase";
    case 3:
        return "melee_resistance_increase";
    case 4:
        return "fire_resistance_increase";
    case 5:
        return "gas_resistance_increase";
    case 6:
        return "laser_resistance_increase";
    case 7:
        return "electric_resistance_increase";
    case 9:
        return "misc_resistance_increase";
    // Types without a key of their own, such as 0 or 8, meet the general resistance alone.
    default:
        return nullptr;
    }
}

// The dodge effect of a player, at most once per 200 ms of the stage clock.
void PlayDodgeEffect(SOActor* target)
{
    static int64_t lastTimes[4] = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    GameDirector& director = GameDirector::Get();
    int index = director.GetPlayerIndexOfActor(target);
    Stage* stage = target->stage;
    if (index < 0 || index > 3 || stage == nullptr)
    {
        return;
    }
    int64_t now = (int64_t)stage->GetTime();
    // INT64_MIN marks a player who has had no effect yet and is tested first, because subtracting
    // it would overflow. The array outlives a stage, so a clock that has gone back lets the effect
    // play. After an effect at 1000, one at 1150 is dropped and one at 1200 plays.
    if (lastTimes[index] != INT64_MIN && now >= lastTimes[index] && now - lastTimes[index] < 200)
    {
        return;
    }
    lastTimes[index] = now;
    DirectorServices& services = director.Services();
    if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
    {
        services.EmitEffect(stage, "effects/dodged.xml", target->transform.worldPosition, 0.0f);
    }
}

// Hands the comma-separated ids to the target, skipping those it holds already.
void TransferOnHit(SOActor* target, const char* ids, bool powerups)
{
    if (ids == nullptr || ids[0] == 0)
    {
        return;
    }
    ActorPerks* perks = Actors_GetPerks(target);
    actors::Player* player = Rules_GetPlayerLogic(GameDirector::Get().FindPlayerByActor(target));
    auto give = [&](const String& id)
    {
        bool held = perks != nullptr && (powerups ? perks->HasPowerup(id.CStr()) : perks->HasPerk(id.CStr()));
        if (held)
        {
            return;
        }
        if (powerups)
        {
            // A player's logic object takes the upgrade directly; another actor is sent a command
            // word with the id.
            if (player != nullptr)
            {
                player->AddPowerup(id.CStr(), true, 0.0f);
            }
            else
            {
                Actors_SendWord(target, g_commandWords.add_powerup_upgrade, id.CStr(), true);
            }
        }
        else if (player != nullptr)
        {
            player->AddPerk(id.CStr(), true, true);
        }
        else
        {
            Actors_SendWord(target, g_commandWords.add_perk_upgrade, id.CStr(), true);
        }
    };
    const char* at = ids;
    while (true)
    {
        const char* end = strchr(at, ',');
        int length = end != nullptr ? (int)(end - at) : (int)strlen(at);
        // Empty parts are skipped, so "a,,b," gives a and b.
        if (length > 0)
        {
            give(String(at, length));
        }
        if (end == nullptr)
        {
            break;
        }
        at = end + 1;
    }
}
} // namespace

void Rules_ApplyShotModifiers(SOActor* weapon, ProjectileShot* shot)
{
    if (shot == nullptr)
    {
        return;
    }
    SOActor* shooter = SOActor_GetRootOwner(weapon);
    int bounces = (int)(Multiplier("bounces_increase", shooter) - 1.0f);
    // The modifier sets a floor: a factor of 3 grants 2 bounces, and a shot that already has 5
    // keeps 5.
    shot->maxBounces = shot->maxBounces > bounces ? shot->maxBounces : bounces;

    bool epicWeapon = weapon != nullptr && Actors_HasTag(weapon, "EPIC");
    // The part above 1 is the chance: a factor of 1.25 passes while the drawn fraction is at most
    // 0.25, about one shot in four.
    if (Multiplier("fire_bullets", shooter) >= RandomFraction() + 1.0f)
    {
        const char* path = epicWeapon ? "actors/projectiles/epic-fire-bullets.xml"
                                      : ChooseVariant(kFireVariants, TypeName(shot->projectileType),
                                                      "actors/projectiles/fire-bullets.xml");
        shot->projectileType = LoadType(path);
    }
    // Tested after fire on the type as it now is, so frost wins when both trigger.
    if (Multiplier("frost_bullets", shooter) >= RandomFraction() + 1.0f)
    {
        const char* path = epicWeapon ? "actors/projectiles/epic-frost-bullets.xml"
                                      : ChooseVariant(kFrostVariants, TypeName(shot->projectileType),
                                                      "actors/projectiles/frost-bullets.xml");
        shot->projectileType = LoadType(path);
    }

    float p = Multiplier("projectiles_per_shot_increase", shooter) - 1.0f;
    int n = shot->projectilesPerShot;
    // The cast drops partial projectiles: a share of 0.5 adds none to a single projectile but 2 to
    // a shot of 4.
    int extra = (int)(p * (float)n);
    float backfire = Multiplier("backfire", shooter);
    if (extra >= 1)
    {
        // The added share raises the shot's total by 30% and is spread over all projectiles.
        shot->damageMultiplier = (float)n * (1.0f + 0.3f * p) / ((float)(extra + n - 1) + backfire);
    }
    shot->projectilesPerShot = n + extra;
    // Several projectiles with almost no spread would share one line. Six of them get 0.3 * 6 =
    // 1.8, or accuracySpread if that is larger; a shot with a spread of its own keeps it.
    if (shot->projectilesPerShot > 1 && shot->projectileSpread < 0.01f)
    {
        float spread = 0.3f * (float)shot->projectilesPerShot;
        shot->projectileSpread = spread > shot->accuracySpread ? spread : shot->accuracySpread;
    }
    // Counts from the raised number: 6 projectiles and a backfire factor of 1.5 give 3.
    shot->backwardProjectiles = (int)((backfire - 1.0f) * (float)shot->projectilesPerShot);
}

// Meant to run once per projectile: damage, velocity, top speed and acceleration are multiplied in
// place, so a second call would apply the factors again.
void Rules_ApplyProjectileModifiers(SOActor* projectile)
{
    if (projectile == nullptr)
    {
        return;
    }
    SOActor* shooter = SOActor_GetRootOwner(projectile);
    KeyValueStore* store = RunTimeStore(projectile);
    if (Multiplier("piercing_chance_increase", shooter) > RandomFraction() + 1.0f)
    {
        store->SetBoolean("pierce_destructible_actors", true);
    }
    JoinOnHitIds(projectile, shooter, "bullet_hit_perk", "on_hit_perk", store);
    JoinOnHitIds(projectile, shooter, "bullet_hit_powerup", "on_hit_powerup", store);
    if (Actors_HasTag(projectile, "ABILITY_PROJECTILE"))
    {
        projectile->properties.damage *= Multiplier("special_ability_damage_increase", shooter);
    }
    else
    {
        projectile->properties.damage *= Multiplier("weapon_damage_increase", shooter);
    }
    float speed = Multiplier("projectile_speed_increase", shooter);
    projectile->velocity = Vector3{projectile->velocity.x * speed, projectile->velocity.y * speed,
                                   projectile->velocity.z * speed};
    projectile->properties.maxMoveSpeed *= speed;
    projectile->properties.moveAcceleration *= speed;
}

void Rules_ApplyTouchDamage(SOActor* actor, SOActor* other)
{
    if (actor == nullptr || other == nullptr || actor->stage == nullptr)
    {
        return;
    }
    // The part above 1 is an absolute amount, not a share: a factor of 6 deals 5.
    float damage = Multiplier("damage_on_touch", actor) - 1.0f;
    if (damage > 0.0f)
    {
        actor->stage->DealDamage(actor, other, 8, damage);
    }
}

void Rules_UpdateEnergyAndShieldRegeneration(SOActor* actor, float dt)
{
    if (actor == nullptr)
    {
        return;
    }
    MechManager& mech = GameDirector::Get().GetMechManager();
    mech.SetEnergy(true, mech.GetEnergy() + (Multiplier("energy_regeneration_increase", actor) - 1.0f) * dt);
    // Energy follows the modifiers of the actor passed in, but the shield lives on the player's
    // own actor. Rules_ApplyDamageModifiers resolves the holder the same way, so both work on the
    // same two values.
    SOActor* own = ShieldHolder(actor);
    float cap = Multiplier("shield_max", own) - 1.0f;
    float speed = Multiplier("shield_regeneration_speed", own);
    KeyValueStore* store = RunTimeStore(own);
    float left = store->GetFloat("shield_left", 0.0f);
    float timer = store->GetFloat("shield_timer", 0.0f);
    // The shield refills from two seconds after the last hit.
    if (timer > 2.0f)
    {
        left += (speed - 1.0f) * dt;
        // This also trims a charge that exceeds a lowered "shield_max"; with no bonus the cap is
        // 0.
        left = left < cap ? left : cap;
    }
    else
    {
        timer += dt;
    }
    store->SetFloat("shield_left", left);
    store->SetFloat("shield_timer", timer);
}

void Rules_ApplyDamageModifiers(ActorDamage* damage)
{
    if (damage == nullptr)
    {
        return;
    }
    SOActor* target = damage->target.Get<SOActor>();
    SOActor* attacker = damage->source.Get<SOActor>();
    if (target == nullptr)
    {
        return;
    }
    // Here the part above 1 counts in percentage points: a factor of 21 leaves 20 to compare with
    // a draw between 0 and 100.
    if (Multiplier("dodge_chance_increase", target) - 1.0f > (float)rand() * 100.0f / 2147483647.0f &&
        Actors_HasTag(target, "PLAYER"))
    {
        damage->amount = 0.0f;
        PlayDodgeEffect(target);
    }

    float general = Multiplier("damage_resistance_increase", target);
    float factor = 2.0f - general;
    if (const char* typed = TypedResistanceKey(damage->type))
    {
        // The two bonuses add up: factors of 1.2 and 1.1 leave 3 - 2.3 = 0.7 of the damage, where
        // the general one alone leaves 0.8.
        factor = 3.0f - (general + Multiplier(typed, target));
    }
    damage->amount *= factor;

    SOActor* holder = ShieldHolder(target);
    KeyValueStore* store = RunTimeStore(holder);
    float left = store->GetFloat("shield_left", 0.0f);
    // The shield pays first. With 30 left, a hit of 50 empties it and 20 goes through; with 50
    // left, a hit of 30 leaves 20 and nothing goes through.
    float absorbed = left - damage->amount;
    store->SetFloat("shield_left", absorbed > 0.0f ? absorbed : 0.0f);
    float through = damage->amount - left;
    damage->amount = through > 0.0f ? through : 0.0f;
    // The refill wait starts over even when the shield took the whole hit.
    store->SetFloat("shield_timer", 0.0f);

    // On-hit ids pass on only if some damage got through, so a dodged or fully absorbed hit gives
    // none.
    if (damage->amount > 0.0f && attacker != nullptr && attacker->HasFlags(ACTOR_FLAG_PROJECTILE) &&
        target->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) && attacker->properties.customKeyValues != nullptr)
    {
        KeyValueStore* hits = attacker->properties.customKeyValues;
        // Both lists are copied before the first transfer, so the loop does not walk the store's
        // own text while upgrades are handed out.
        String powerups(hits->GetString("bullet_hit_powerup", ""));
        String perks(hits->GetString("bullet_hit_perk", ""));
        TransferOnHit(target, powerups.CStr(), true);
        TransferOnHit(target, perks.CStr(), false);
    }
}
