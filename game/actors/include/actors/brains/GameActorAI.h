// The game's own layer between the framework's ActorAI and every game brain: the on/off switch, the line of
// sight flag, the actor's perks, powerups and elite upgrades with their script events, auras, a lifetime,
// the delayed sinking of bodies and the routing of messages to the actor's action stack.
#pragma once

#include <cstdint>

#include "actors/brains/AIAction.h"
#include "actors/collision/ActorPerks.h"
#include "actors/core/ActorAI.h"

class GameActorAI : public ActorAI
{
  public:
    enum : uint32_t
    {
        AURA_CHAMPION = 1,
        AURA_FLAMES = 2,
        AURA_STATIC = 4,
        AURA_FRENZIER = 8,
    };

    explicit GameActorAI(const char* name);
    ~GameActorAI() override;

    // Per-actor state: never shared.
    bool IsShareable() const override { return false; }
    // A new brain of the prototype's name with every own field cleared.
    ActorAI* Clone() const override;
    void Reset() override;
    // Spawn time, the type's elite upgrades and its lifetime.
    void SetupActor(SOActor* actor, float initialScale) override;
    // A static solid actor leaving a stage in play has the pathfinding grid re-evaluated around it.
    void OnActorReleased(SOActor* actor) override;
    // The difficulty perk of enemies, and the grid around static solid actors.
    void OnGameStart(SOActor* actor) override;
    // Powerups, perk scripts and the lifetime.
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    void OnHit(SOActor* actor, SOActor* hitter, const ActorContact* contact) override;
    void OnStartDying(SOActor* actor) override;
    bool OnDeath(SOActor* actor) override;
    void OnMessage(SOActor* actor, const StageMessage& message) override;
    // The rules' incoming-damage hook, then the perk scripts (no minimum-damage threshold).
    void OnDealtDamage(ActorDamage* damage) override;
    // The aura markers (nothing when there are none).
    void DrawHUD(SOActor* actor, ActorHUDContext* context) override;

    virtual void OnReloadStarted(SOActor* actor, SOActor* weapon, float reloadTime);
    virtual void OnReloadEnded(SOActor* actor, SOActor* weapon);
    virtual void OnMultikill(SOActor* actor, int32_t streakLevel);
    virtual void OnTeleport(SOActor* actor, const Vector3& from, const Vector3& to);

    // Comma-separated ids of the "elite-monsters" category, activated and added in order; unknown ids and
    // ids of 512 characters or more are skipped.
    void AddElitePerks(SOActor* actor, const char* ids);
    // FRIEND_OR_FOE actors only: the perk sum plus the game-wide modifiers applied to the actor, and the
    // aura flags from the sum's "aura" text.
    void ApplyModifiers(SOActor* actor);
    // The aura bits of the whole words CHAMPION, FLAMES, STATIC and FRENZIER (separated by spaces, commas
    // or semicolons).
    static uint32_t ParseAuraFlags(const char* text);
    // The game brain of an actor, null when its brain is not one.
    static GameActorAI* From(const SOActor* actor);
    // Lets the actor layer's perk readers find a game actor's perks (idempotent).
    static void InstallPerksLookup();

    // False after "disable": the monster and player brains stop thinking.
    bool enabled = true;
    // The flag of the last "line_of_sight_to_target".
    bool has_line_of_sight = false;
    ActorPerks perks;
    // Stage milliseconds at set-up.
    int32_t spawn_time = 0;
    // Milliseconds; 0 is unlimited.
    int32_t time_to_live = 0;
    uint32_t aura_flags = 0;
    // The actor's AI actions; cleared when the actor lets the brain go.
    AIActionStack actionStack;
};

// The action stack of the actor's game brain, null when it has none.
AIActionStack* Actors_GetActionStack(const SOActor* actor);
