// How the perk, powerup, elite, difficulty and game-wide modifiers change a shot, a projectile, a hit, the
// contact damage and the energy and shield regeneration. The actors call these through their rules hooks;
// nothing here keeps state.
#pragma once

class SOActor;
struct ActorDamage;
struct ProjectileShot;

// Bounces, fire and frost variants, extra and backward projectiles of one shot of the weapon.
void Rules_ApplyShotModifiers(SOActor* weapon, ProjectileShot* shot);
// Piercing, on-hit perks and powerups, damage and speed of a projectile just launched.
void Rules_ApplyProjectileModifiers(SOActor* projectile);
// The touching actor's "damage_on_touch" dealt to the other as contact damage.
void Rules_ApplyTouchDamage(SOActor* actor, SOActor* other);
// Mech energy and the player's shield, from the player's own actor, each frame.
void Rules_UpdateEnergyAndShieldRegeneration(SOActor* actor, float dt);
// Dodge, resistances, the shield and on-hit transfers of a hit about to be applied.
void Rules_ApplyDamageModifiers(ActorDamage* damage);
