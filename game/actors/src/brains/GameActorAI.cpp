/*
 * Forms the shared base of the game's brains: it ties an actor's perks, modifiers, lifetime and
 * action stack to the events of the actor framework. SetupActor records the spawn time and adds
 * elite perks, and OnThink later runs the perks and ends actors whose time is up. Most changes
 * arrive through OnMessage, which adds or removes perks and then rebuilds the modifiers if the
 * message's flag asks for it. ApplyModifiers merges the perks' modifiers with the global ones and
 * writes the result to the actor. Solid or static actors also invalidate the pathfinding around
 * them when they appear or go.
 */
#include "actors/brains/GameActorAI.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"
#include "options/GameOptions.h"

namespace
{
// Longer ids name no definition (and a longer elite piece counts as empty).
const size_t kMaximumPerkIdLength = 511;
const size_t kMaximumElitePieceLength = 1022;
const int32_t kDefaultDecayDelay = 2000;

// Installed as the perks lookup, so code that knows just the actor can reach the perks held by its
// brain. Actors with another kind of brain give null.
ActorPerks* LookUpPerks(SOActor* actor)
{
    GameActorAI* ai = GameActorAI::From(actor);
    return ai != nullptr ? &ai->perks : nullptr;
}

bool IsAuraSeparator(char c)
{
    return c == ' ' || c == ',' || c == ';';
}

// Every occurrence is tried, so a word glued into a longer one earlier does not hide a later whole one.
bool HasWholeWord(const char* text, const char* word)
{
    // For "FLAMESX,FLAMES" and the word FLAMES, the first hit fails because X follows it, and the
    // second passes.
    size_t length = strlen(word);
    for (const char* at = strstr(text, word); at != nullptr; at = strstr(at + 1, word))
    {
        bool startOk = at == text || IsAuraSeparator(at[-1]);
        char after = at[length];
        bool endOk = after == 0 || IsAuraSeparator(after);
        if (startOk && endOk)
        {
            return true;
        }
    }
    return false;
}

// Calls fn with each comma-separated piece (copied, so the callee may keep a C string).
template <class F> void ForEachPiece(const char* text, size_t maximumLength, F fn)
{
    if (text == nullptr)
    {
        return;
    }
    const char* start = text;
    while (true)
    {
        const char* end = strchr(start, ',');
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        String piece;
        // An overlong piece is not cut short but passed on as an empty string. Empty pieces are
        // passed on as well: "A,,B" calls fn with "A", "" and "B", so the callee has to cope with
        // them.
        if (length <= maximumLength)
        {
            piece = String(start, (int)length);
        }
        fn(piece);
        if (end == nullptr)
        {
            break;
        }
        start = end + 1;
    }
}

Pathfinding* RunningPathfinding(Stage* stage)
{
    return stage != nullptr ? Stage_GetPathfinding(stage) : nullptr;
}
} // namespace

GameActorAI::GameActorAI(const char* name) : ActorAI(name)
{
    InstallPerksLookup();
}

GameActorAI::~GameActorAI() = default;

void GameActorAI::InstallPerksLookup()
{
    // Runs for each brain constructed, which does no harm because it is the same function every
    // time.
    Actors_SetPerksLookup(&LookUpPerks);
}

GameActorAI* GameActorAI::From(const SOActor* actor)
{
    // The cast also yields null when the actor has no brain or one that does not derive from
    // GameActorAI.
    return actor != nullptr ? dynamic_cast<GameActorAI*>(actor->ai) : nullptr;
}

AIActionStack* Actors_GetActionStack(const SOActor* actor)
{
    GameActorAI* ai = GameActorAI::From(actor);
    // Points into the brain, so it must not be kept longer than the brain lives.
    return ai != nullptr ? &ai->actionStack : nullptr;
}

ActorAI* GameActorAI::Clone() const
{
    // Built from the name alone: perks, actions and times are not carried over to the new brain.
    return new GameActorAI(name.CStr());
}

void GameActorAI::Reset()
{
    enabled = true;
    has_line_of_sight = false;
}

void GameActorAI::SetupActor(SOActor* actor, float initialScale)
{
    (void)initialScale;
    if (actor == nullptr)
    {
        return;
    }
    // Set before the early return below, because OnThink measures the lifetime from it even when
    // the actor has no custom values.
    spawn_time = Actors_Now(actor);
    KeyValueStore* custom = actor->properties.customKeyValues;
    if (custom == nullptr)
    {
        return;
    }
    if (KeyValueString* elite = custom->GetKeyValueString("elite_perks"))
    {
        // The loop walks its own copy, so it does not depend on the entry staying unchanged while
        // perks activate.
        String ids = elite->value;
        ForEachPiece(ids.CStr(), kMaximumElitePieceLength,
                     [&](const String& piece)
                     {
                         AddElitePerks(actor, piece.CStr());
                         ApplyModifiers(actor);
                     });
    }
    if (KeyValueInteger* lifetime = custom->GetKeyValueInteger("time_to_live"))
    {
        // Copied to the actor's live key values, which OnThink reads on every call, so a later
        // change there takes effect.
        actor->keyValues.SetInteger("time_to_live", lifetime->value);
    }
}

void GameActorAI::OnActorReleased(SOActor* actor)
{
    if (actor == nullptr || !actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID))
    {
        return;
    }
    Stage* stage = actor->stage;
    // Before the game has started, a release leaves the pathfinding alone.
    if (stage == nullptr || !stage->gameStarted)
    {
        return;
    }
    if (Pathfinding* pathfinding = RunningPathfinding(stage))
    {
        const Vector3& h = actor->colliderBounds.half_extents;
        // The radius covers the corner of the footprint plus one cell: half extents of 30 and 40
        // with a cell size of 20 give 50 + 20 = 70.
        float radius = sqrtf(h.x * h.x + h.y * h.y) + (float)stage->GetCellSize();
        pathfinding->InvalidateArea(actor->transform.worldPosition, true, radius);
    }
}

void GameActorAI::OnGameStart(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    if (!actor->HasFlags(ACTOR_FLAG_PROJECTILE) && !Actors_HasTag(actor, "STATUE"))
    {
        ActorFriendGroup enemies;
        const FriendGroup* group = FindFriendGroup("ENEMIES");
        if (group != nullptr)
        {
            enemies.Set(group);
            if (enemies.IsFriendOf(actor))
            {
                // Sent as a message rather than added directly, so it takes the add_perk_upgrade
                // path in OnMessage; the true flag makes that path apply the modifiers as well.
                Actors_SendWord(actor, g_commandWords.add_perk_upgrade, "DIFFICULTY_PERK", true);
            }
        }
    }
    if (actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID) && !actor->HasFlags(ACTOR_FLAG_WALL))
    {
        if (Pathfinding* pathfinding = RunningPathfinding(actor->stage))
        {
            pathfinding->InvalidateArea(actor->bounds.center, false, actor->bounds.radius);
        }
    }
}

void GameActorAI::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)input, (void)timeScale;
    if (actor == nullptr)
    {
        return;
    }
    perks.Update(actor, dt);
    perks.Think(actor, dt);
    time_to_live = actor->keyValues.GetInteger("time_to_live", 0);
    // A lifetime below 1 means no limit, and the EPIC tag exempts an actor from any limit.
    if (time_to_live < 1 || Actors_HasTag(actor, "EPIC"))
    {
        return;
    }
    // Spawned at 1000 with a lifetime of 10000, an actor has 4500 ms left at time 6500.
    int32_t remaining = spawn_time + time_to_live - Actors_Now(actor);
    bool prop = actor->HasFlags(ACTOR_FLAG_PROP);
    // Props are not told to self-destruct here, even when their time is over.
    if (remaining < 0 && !prop)
    {
        Actors_SendCommand(actor, g_commandWords.self_destruct);
    }
    // Blinking is confined to the last five seconds.
    if (remaining > 4999)
    {
        return;
    }
    if (!prop && Actors_HasTag(actor, "COLLECTIBLE"))
    {
        // Hidden for the first 100 ms of each 200 ms period, and for good once the time is over.
        int32_t r = remaining % 200;
        uint32_t flags = actor->GetFlags();
        // With 4700 ms left r is 100 and the actor shows; with 4650 it is 50 and the actor hides.
        // Past the end r is zero or negative, as % keeps the sign, so it stays hidden.
        actor->SetFlags(r <= 99 ? flags | ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR
                                : flags & ~(uint32_t)ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR);
    }
}

void GameActorAI::OnHit(SOActor* actor, SOActor* hitter, const ActorContact* contact)
{
    (void)contact;
    perks.OnHit(actor, hitter);
}

void GameActorAI::OnStartDying(SOActor* actor)
{
    perks.OnStartDying(actor);
}

bool GameActorAI::OnDeath(SOActor* actor)
{
    perks.OnDeath(actor);
    return false;
}

void GameActorAI::OnReloadStarted(SOActor* actor, SOActor* weapon, float reloadTime)
{
    perks.OnReloadStarted(actor, weapon, reloadTime);
}

void GameActorAI::OnReloadEnded(SOActor* actor, SOActor* weapon)
{
    perks.OnReloadEnded(actor, weapon);
}

void GameActorAI::OnMultikill(SOActor* actor, int32_t streakLevel)
{
    perks.OnMultikill(actor, streakLevel);
}

void GameActorAI::OnTeleport(SOActor* actor, const Vector3& from, const Vector3& to)
{
    perks.OnTeleport(actor, from, to);
}

void GameActorAI::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor == nullptr)
    {
        return;
    }
    const CommandWords& w = g_commandWords;
    uint16_t word = message.command;
    // Handled first and returned from, so neither the base class nor the action stack sees this
    // command.
    if (word == w.death_slide_body_underground)
    {
        double delay = GameOptions::DecayDelay((double)kDefaultDecayDelay);
        if (!std::isfinite(delay))
        {
            delay = 0.0;
        }
        double due = (double)message.time + delay;
        // Clamped while still a double, because converting a value outside the int32_t range is
        // undefined. A message at 5000 with a delay of 2000 gives 7000.
        due = due < -2147483648.0 ? -2147483648.0 : due > 2147483647.0 ? 2147483647.0 : due;
        actor->properties.dyingCommand = word;
        actor->properties.dyingTime = (int32_t)due;
        // An actor that is already dying gets the new command and time but is not started again.
        if (!actor->IsDying())
        {
            actor->StartDying();
        }
        return;
    }
    ActorAI::OnMessage(actor, message);
    if (word == w.disable)
    {
        enabled = false;
    }
    else if (word == w.enable)
    {
        enabled = true;
    }
    else if (word == w.line_of_sight_to_target)
    {
        has_line_of_sight = message.flag;
    }
    else if (actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) && actor->IsLive() && actor->IsAlive())
    {
        const char* text = message.text.CStr();
        if (word == w.apply_modifiers)
        {
            ApplyModifiers(actor);
        }
        else if (word == w.add_elite_upgrade)
        {
            AddElitePerks(actor, text);
            // The flag lets a sender add several upgrades and pay for one rebuild with the last of
            // them.
            if (message.flag)
            {
                ApplyModifiers(actor);
            }
        }
        else if (word == w.add_powerup_upgrade)
        {
            if (PerkDefinition* definition = ActorRules_FindPerk(text, 1))
            {
                definition->Activate(actor);
                // The amount is the number of seconds already used up: at time 60000 an amount of
                // 2.5 sets the start to 57500.
                double start = (double)Actors_Now(actor) - 1000.0 * (double)message.amount;
                start = start < -2147483648.0 ? -2147483648.0 : start > 2147483647.0 ? 2147483647.0 : start;
                perks.AddPowerup(definition, (int32_t)start, definition->duration);
            }
            if (message.flag)
            {
                ApplyModifiers(actor);
            }
        }
        else if (word == w.add_perk_upgrade)
        {
            if (PerkDefinition* definition = ActorRules_FindPerk(text, 0))
            {
                // A MECH still receives the perk in its list, but the perk's activation is
                // skipped.
                if (!Actors_HasTag(actor, "MECH"))
                {
                    definition->Activate(actor);
                }
                perks.AddPerk(definition);
            }
            if (message.flag)
            {
                ApplyModifiers(actor);
            }
        }
        else if (word == w.add_weapon)
        {
            const ActorRulesHooks& hooks = Actors_GetRulesHooks();
            if (CV_HookSet(hooks.setPlayerWeapon, "ActorRulesHooks.setPlayerWeapon") && text[0] != 0)
            {
                if (ActorType* weapon = ActorTypeRegistry::Global().GetActorType(text, true))
                {
                    hooks.setPlayerWeapon(actor, weapon, hooks.user);
                }
            }
        }
        else if (word == w.add_ability)
        {
            const ActorRulesHooks& hooks = Actors_GetRulesHooks();
            if (CV_HookSet(hooks.setPlayerAbility, "ActorRulesHooks.setPlayerAbility"))
            {
                hooks.setPlayerAbility(actor, text, hooks.user);
            }
        }
        else if (word == w.remove_perk_upgrade)
        {
            perks.RemovePerk(actor, text);
            if (message.flag)
            {
                ApplyModifiers(actor);
            }
        }
        else if (word == w.remove_powerups)
        {
            perks.ClearPowerups(actor);
            if (message.flag)
            {
                ApplyModifiers(actor);
            }
        }
    }
    // Reached by every command except the early-returning one above, whether or not a branch
    // handled it.
    actionStack.SendMessage(actor, message);
}

void GameActorAI::OnDealtDamage(ActorDamage* damage)
{
    if (damage == nullptr)
    {
        return;
    }
    // The rules go first, so the perks see the damage after it was modified.
    ActorRules_ModifyIncomingDamage(damage);
    perks.OnDealtDamage(damage);
}

void GameActorAI::DrawHUD(SOActor* actor, ActorHUDContext* context)
{
    const ActorRulesHooks& hooks = Actors_GetRulesHooks();
    if (aura_flags != 0 && CV_HookSet(hooks.drawActorMarkers, "ActorRulesHooks.drawActorMarkers"))
    {
        hooks.drawActorMarkers(context != nullptr ? context->hud : nullptr, actor, aura_flags, hooks.user);
    }
}

// Adds and activates the listed perks but leaves the actor's modifiers as they were; the callers
// run ApplyModifiers afterwards.
void GameActorAI::AddElitePerks(SOActor* actor, const char* ids)
{
    if (ids == nullptr || ids[0] == 0)
    {
        return;
    }
    ForEachPiece(ids, kMaximumPerkIdLength,
                 [&](const String& id)
                 {
                     if (id.IsEmpty())
                     {
                         return;
                     }
                     if (PerkDefinition* definition = ActorRules_FindPerk(id.CStr(), 2))
                     {
                         definition->Activate(actor);
                         perks.AddPerk(definition);
                     }
                 });
}

void GameActorAI::ApplyModifiers(SOActor* actor)
{
    if (actor == nullptr || !actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
    {
        return;
    }
    // Works on a copy, so that accumulating the global modifiers does not build up in the perks'
    // own set.
    ModifierSet combined;
    combined.CopyFrom(perks.GetModifiers());
    if (const ModifierSet* global = ActorRules_GetGlobalModifiers())
    {
        combined.Accumulate(global);
    }
    ModifierSet_ApplyToActor(&combined, actor);
    // Without an aura entry, aura_flags keeps its present value.
    if (const char* aura = combined.GetString("aura", nullptr))
    {
        aura_flags = ParseAuraFlags(aura);
    }
}

uint32_t GameActorAI::ParseAuraFlags(const char* text)
{
    uint32_t flags = 0;
    if (text == nullptr)
    {
        return flags;
    }
    static const struct
    {
        const char* word;
        uint32_t bit;
    } kWords[] = {{"CHAMPION", AURA_CHAMPION},
                  {"FLAMES", AURA_FLAMES},
                  {"STATIC", AURA_STATIC},
                  {"FRENZIER", AURA_FRENZIER}};
    for (const auto& entry : kWords)
    {
        // Matching is case-sensitive and unknown words are ignored. "FLAMES;STATIC" sets both
        // bits, in whichever order the words come.
        if (HasWholeWord(text, entry.word))
        {
            flags |= entry.bit;
        }
    }
    return flags;
}
