/*
 * Holds one set of callbacks through which behaviors reach the rest of the game, and wraps several
 * of them in functions with a fallback. A wrapper tests its hook before the call and passes the
 * stored user pointer along. Translation is the exception and goes straight to the localization
 * manager.
 */
#include "actors/behaviors/BehaviorServices.h"

#include "cv/LocalizationManager.h"
#include "cv/UnsetHook.h"

namespace
{
ActorBehaviorServices s_services;
} // namespace

void Actors_SetBehaviorServices(const ActorBehaviorServices* services)
{
    // The struct is copied, so the caller's own may go away, but whatever user points to must stay
    // valid while the hooks are in use. Null restores the defaults.
    s_services = services != nullptr ? *services : ActorBehaviorServices();
}

const ActorBehaviorServices& Actors_GetBehaviorServices()
{
    // Refers to the shared copy, so a later set shows through references already held.
    return s_services;
}

bool BehaviorRules_CanSpawnEnemies()
{
    // Spawning is allowed unless a hook says otherwise.
    return !CV_HookSet(s_services.canSpawnEnemies, "ActorBehaviorServices.canSpawnEnemies") ||
           s_services.canSpawnEnemies(s_services.user);
}

int32_t BehaviorRules_GetActiveDifficulty()
{
    return CV_HookSet(s_services.getActiveDifficulty, "ActorBehaviorServices.getActiveDifficulty")
               ? s_services.getActiveDifficulty(s_services.user)
               : 0;
}

cv_bitmap_t* BehaviorRules_GetBitmap(const char* name)
{
    if (name == nullptr || name[0] == '\0' ||
        !CV_HookSet(s_services.getBitmap, "ActorBehaviorServices.getBitmap"))
    {
        return nullptr;
    }
    return s_services.getBitmap(name, s_services.user);
}

bool BehaviorRules_FindAbility(const char* id, BehaviorAbilityDefinition* out)
{
    if (id == nullptr || id[0] == '\0' || out == nullptr ||
        !CV_HookSet(s_services.findAbility, "ActorBehaviorServices.findAbility"))
    {
        // On this path out is left unwritten, so callers must check the result before reading it.
        return false;
    }
    return s_services.findAbility(id, out, s_services.user);
}

void BehaviorRules_AddFlyingIcon(const BehaviorFlyingIcon& icon)
{
    // The HUD drops icons without a bitmap; not handing them over saves it the work.
    if (icon.bitmap != nullptr && CV_HookSet(s_services.addFlyingIcon, "ActorBehaviorServices.addFlyingIcon"))
    {
        s_services.addFlyingIcon(&icon, s_services.user);
    }
}

void BehaviorRules_AddPlayEvent(const char* text)
{
    if (text != nullptr && CV_HookSet(s_services.addPlayEvent, "ActorBehaviorServices.addPlayEvent"))
    {
        s_services.addPlayEvent(text, s_services.user);
    }
}

const char* BehaviorRules_Translate(const char* text)
{
    if (text == nullptr)
    {
        return "";
    }
    const char* translated = LocalizationManager::GetInstance()->Translate(text);
    // Falls back to the source text, so callers receive a usable string, never null.
    return translated != nullptr ? translated : text;
}
