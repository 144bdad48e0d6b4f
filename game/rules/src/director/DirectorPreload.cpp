// What every level uses by pointer, acquired once while the loading screen runs and held for the run.
#include <cstdio>

#include "actors/types/ActorType.h"
#include "content/ParticleEffect.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"

namespace
{
// Entry order is kept in preloadedActorTypes, since PreloadResources adds one result per path,
// null results included. Inserting a path shifts the positions of those after it.
const char* const kActorTypes[] = {
    "actors/player/mech.xml",
    "actors/player/quillon-cockpit.xml",
    "actors/props/timescope.xml",
    "actors/props/cthulhu-statue.xml",
    "actors/pick-ups/battery.xml",
    "actors/pick-ups/crystal.xml",
    "actors/projectiles/fire-bullets.xml",
    "actors/projectiles/fire-bullets-gauss.xml",
    "actors/projectiles/fire-bullets-shell.xml",
    "actors/projectiles/fire-bullets-shell-short-range.xml",
    "actors/projectiles/fire-bullets-ball.xml",
    "actors/projectiles/fire-bullets-quillon.xml",
    "actors/projectiles/fire-bullets-revolver.xml",
    "actors/projectiles/gauss-projectile.xml",
    "actors/projectiles/quillon-projectile.xml",
    "actors/projectiles/lightning-ball.xml",
    "actors/projectiles/shell-projectile.xml",
    "actors/projectiles/revolver-projectile.xml",
    "actors/props/spawner.xml",
    "actors/props/crystal-sprout.xml",
    "actors/props/crystal-sprout-green.xml",
    "actors/monsters/giant-tentacle.xml",
    "actors/weapons/mech-minigun.xml",
};

// One entry is added to preloadedSounds per name, and the position stays the same even when a
// sound could not be fetched.
const char* const kSounds[] = {
    "sfx/mech/mech-powerdown",
    "sfx/mech/mech-powerup",
    "sfx/mech/mech-unmount",
    "sfx/mech/mech-hit",
    "sfx/pickup",
    "sfx/mech-piece-get",
    "sfx/big_hit",
    "sfx/scroll-bar",
    "sfx/invention_upgrade",
    "sfx/locked",
};

// The one bitmap loaded past the cache, with the flags value 4.
const char* const kUncachedBitmap = "ui/gfx/slider-red-full.png";

// The crystal that flies to the HUD's counter.
const char* const kCrystalBitmap = "ui/gfx/crystal_shard.png";

// The order must match preloadedBitmaps, because GetCrystalBitmap finds its bitmap by the position
// in this table. The two named constants have to be used here as they are: they are recognised by
// pointer, not by text, so writing the same path as a literal could break the match.
const char* const kBitmaps[] = {
    "ui/gfx/slider-full.png",
    "ui/gfx/slider-panel.png",
    "ui/gfx/boss-health-panel-full.png",
    "ui/gfx/boss-health-panel.png",
    "ui/gfx/slider-highlight.png",
    kUncachedBitmap,
    "ui/gfx/dashline.png",
    "ui/gfx/fullline.png",
    "ui/gfx/health_ring.png",
    "ui/gfx/teeth.png",
    "ui/gfx/intro/7-cthulhu.png",
    "ui/gfx/interlace_soft.png",
    "effects/gfx/pyro-cone.png",
    kCrystalBitmap,
    "effects/gfx/lightning.bms",
    "effects/gfx/altar2.jpg",
    "ui/gfx/battery.png",
    "ui/gfx/target_arrow.png",
    "ui/gfx/battery_pointer.png",
    "ui/gfx/statue_pointer.png",
    "ui/gfx/powerup_pointer.png",
    "ui/gfx/smoothwave.png",
    "abilities/icons/ability_charge.png",
    "abilities/icons/ability_charge_spent.png",
    "ui/gfx/mech-hud-frame.png",
    "ui/gfx/xp-bar.png",
    "ui/gfx/monster-counter.png",
    "controller-art/gamepad/button-a.png",
    "controller-art/gamepad/button-b.png",
    "controller-art/gamepad/button-x.png",
    "controller-art/gamepad/button-y.png",
    "effects/gfx/tele-arrow.png",
    "ui/gfx/reload_ring.png",
    "ui/gfx/health-bar.bms",
    // A second reference, held by the statue flash.
    "ui/gfx/intro/7-cthulhu.png",
    "color-grading/RGBTable-nuke.png",
    "color-grading/RGBTable-escape.png",
    "ui/gfx/lock.png",
};

// Fetched through the particle effect manager and kept in preloadedEffects in this order.
const char* const kParticleEffects[] = {
    "effects/explosion.xml",      "effects/spawn_marker.xml", "effects/loot-teleport-appear.xml",
    "effects/critical-mass.xml",  "effects/dodged.xml",       "effects/spawn-enemy.xml",
    "effects/statue-appears.xml",
};

// Loaded only by PreloadExtraResources and appended to the same array as the main actor types.
// After a normal preload these entries follow those of kActorTypes.
const char* const kExtraActorTypes[] = {
    "actors/monsters/cultist.xml",
    "actors/monsters/crab.xml",
    "actors/projectiles/laser.xml",
    "actors/projectiles/grenade.xml",
    "actors/projectiles/ion-discharge.xml",
    "actors/projectiles/epic-fire-bullets.xml",
    "actors/projectiles/fire-bullets-bfg.xml",
    "actors/projectiles/fire-bullets-laser.xml",
    "actors/projectiles/fire-bullets-grenade.xml",
    "actors/projectiles/frost-bullets.xml",
    "actors/projectiles/frost-bullets-shell.xml",
    "actors/projectiles/frost-bullets-ball.xml",
    "actors/projectiles/frost-bullets-quillon.xml",
    "actors/projectiles/frost-bullets-revolver.xml",
    "actors/projectiles/frost-bullets-bfg.xml",
    "actors/projectiles/frost-bullets-laser.xml",
    "actors/projectiles/frost-bullets-grenade.xml",
    "actors/projectiles/epic-frost-bullets.xml",
};

// Goes through the global registry, so a type preloaded here is found under the same path by later
// lookups such as the one for the giant tentacle. The callers store the result without testing it.
ActorType* LoadActorType(const char* path)
{
    return ActorTypeRegistry::Global().GetActorType(path, true);
}

// Returns null when the engine, its graphics part or the needed function is absent. The callers
// add that null to their lists, which keeps the positions in step with the name tables.
cv_bitmap_t* LoadBitmap(cv_api_t* api, const char* name)
{
    if (api == nullptr || api->graphics == nullptr)
    {
        return nullptr;
    }
    // Compares addresses, which works because kBitmaps holds this very constant. A name with equal
    // text from elsewhere, such as one built in a buffer, takes the cached path.
    if (name == kUncachedBitmap)
    {
        return api->graphics->LoadBitmap != nullptr ? api->graphics->LoadBitmap(name, 4) : nullptr;
    }
    return api->graphics->GetBitmap != nullptr ? api->graphics->GetBitmap(name) : nullptr;
}
} // namespace

// The sizes are worked out from the tables, so a new entry is counted without a change here. An
// unknown list gives 0. The numbered mech parts and their HUD bitmaps belong to none of these
// lists.
int GameDirector::GetPreloadListSize(int list)
{
    switch (list)
    {
    case PRELOAD_ACTOR_TYPES:
        return (int)(sizeof(kActorTypes) / sizeof(kActorTypes[0]));
    case PRELOAD_SOUNDS:
        return (int)(sizeof(kSounds) / sizeof(kSounds[0]));
    case PRELOAD_BITMAPS:
        return (int)(sizeof(kBitmaps) / sizeof(kBitmaps[0]));
    case PRELOAD_PARTICLE_EFFECTS:
        return (int)(sizeof(kParticleEffects) / sizeof(kParticleEffects[0]));
    case PRELOAD_EXTRA_ACTOR_TYPES:
        return (int)(sizeof(kExtraActorTypes) / sizeof(kExtraActorTypes[0]));
    default:
        return 0;
    }
}

void GameDirector::PreloadResources()
{
    if (preloaded)
    {
        return;
    }
    // Set before the loading starts, so a repeated call adds nothing twice and the positions stay
    // valid. It also means that an entry which came back null is not tried again.
    preloaded = true;
    cv_api_t* api = Framework_GetEngineApi();
    for (const char* path : kActorTypes)
    {
        preloadedActorTypes.Add(LoadActorType(path));
    }
    for (const char* name : kSounds)
    {
        cv_sound_t* sound = nullptr;
        if (api != nullptr && api->audio != nullptr && api->audio->GetSound != nullptr)
        {
            sound = api->audio->GetSound(name);
        }
        // Added even when null, so that index i always belongs to kSounds[i].
        preloadedSounds.Add(sound);
    }
    for (const char* name : kBitmaps)
    {
        preloadedBitmaps.Add(LoadBitmap(api, name));
    }
    // The names count from 1 but the arrays from 0: part 3 is at index 2 in both mechHudParts and
    // mechParts. Adding to both in the same pass keeps a part and its HUD bitmap at the same
    // index.
    for (int i = 1; i <= 6; ++i)
    {
        // Shared by both names. The longer one takes 31 characters plus the terminator, and the
        // first is used before the second overwrites it.
        char name[64];
        snprintf(name, sizeof(name), "ui/gfx/mech-hud-part-%d.png", i);
        mechHudParts.Add(LoadBitmap(api, name));
        snprintf(name, sizeof(name), "actors/pick-ups/mech-part-%d.xml", i);
        mechParts.Add(LoadActorType(name));
    }
    for (const char* name : kParticleEffects)
    {
        preloadedEffects.Add(ParticleEffectManager::GetInstance()->GetEffect(name));
    }
}

// Searches the name table for the crystal constant and returns the loaded bitmap at the same
// position. The result is null before PreloadResources has run and also when the bitmap could not
// be loaded, so callers must test it.
cv_bitmap_t* GameDirector::GetCrystalBitmap() const
{
    // Both limits are needed: the loaded array is empty before the preload, and the table must not
    // be read past its end.
    for (int i = 0; i < preloadedBitmaps.Count() && i < (int)(sizeof(kBitmaps) / sizeof(kBitmaps[0])); ++i)
    {
        if (kBitmaps[i] == kCrystalBitmap)
        {
            return preloadedBitmaps[i];
        }
    }
    return nullptr;
}

// Has its own flag and does not call or check PreloadResources. The call order decides the
// positions: run first, these types would sit in front of the main ones in preloadedActorTypes.
void GameDirector::PreloadExtraResources()
{
    if (extraPreloaded)
    {
        return;
    }
    extraPreloaded = true;
    for (const char* path : kExtraActorTypes)
    {
        preloadedActorTypes.Add(LoadActorType(path));
    }
}
