/*
 * Chooses and maintains an actor's target in two ways. SeekEnemies goes after players and their
 * clones, spreading the actors over the players, while SeekMonsters looks for hostile actors that
 * are not players and favours those near the line its root owner is aiming along. Both validate
 * the target on every active update but test line of sight only on a timer of about half a second
 * or more, and both send a message just when that result changes.
 */
#include "actors/behaviors/AIBehaviorSeekTarget.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/FriendGroups.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/CommandWordTable.h"
#include "world/Stage.h"

namespace
{
const float kPi = 3.14159265358979f;

// Sends "line_of_sight_to_target" when the test's result changed.
void ReportLineOfSight(SOActor* actor, bool* stored, bool seen)
{
    if (seen != *stored)
    {
        *stored = seen;
        // Reset sets the stored result to false, so a target that is hidden from the start causes
        // no message; the first one comes when it is seen.
        Actors_SendWord(actor, g_commandWords.line_of_sight_to_target, nullptr, seen);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// SeekEnemies

AIBehaviorSeekEnemies::AIBehaviorSeekEnemies() : AIBehavior("SeekEnemies", FLAG_MESSAGES) {}

void AIBehaviorSeekEnemies::Reset()
{
    // The random 0 to 100 spreads the checks of actors reset together. As Update waits for 500
    // past this value, the first check falls a little over 400 to 500 later on the same clock.
    next_check_time = Actors_Now(nullptr) - rand() % 101;
    line_of_sight = false;
}

AIBehavior* AIBehaviorSeekEnemies::Clone() const
{
    return new AIBehaviorSeekEnemies();
}

// Gives each actor a repeatable first choice of player, so a crowd does not all pick the same one.
// Serial 7 with phase 0.6 and 4 players: 0.6 * 4 is cut to 2, the sum is 9, and 9 % 4 gives player
// 1.
int AIBehaviorSeekEnemies::ComputeStartPlayer(uint32_t serial, float randomPhase, int playerCount)
{
    if (playerCount <= 1)
    {
        return 0;
    }
    uint32_t sum = serial + (uint32_t)(int32_t)(randomPhase * (float)playerCount);
    return (int)(sum % (uint32_t)playerCount);
}

void AIBehaviorSeekEnemies::Update(SOActor* actor, float dt)
{
    (void)dt;
    // An actor that carries a starting_path key is left alone until the key is gone.
    if (actor == nullptr || actor->keyValues.GetKeyValue("starting_path") != nullptr)
    {
        return;
    }
    SOActor* target = Actors_GetTarget(actor);
    if (target == nullptr || (!Actors_HasTag(target, "PLAYER") && !Actors_HasTag(target, "PLAYER_CLONE")))
    {
        target = nullptr;
        Actors_SetTarget(actor, nullptr);
    }
    if (target == nullptr)
    {
        int n = ActorRules_GetNumberOfPlayers();
        if (n < 1)
        {
            return;
        }
        int start = ComputeStartPlayer(actor->GetSerial(), actor->randomPhase, n);
        SOActor* chosen = nullptr;
        // Tries every player once, wrapping round: with 3 players and start 2 the order is 2, 0,
        // 1.
        for (int probe = 0; probe < n && chosen == nullptr; ++probe)
        {
            SOActor* candidate = ActorRules_GetPlayerActiveActor((start + probe) % n);
            if (Actors_IsLive(candidate))
            {
                chosen = candidate;
            }
        }
        if (chosen == nullptr)
        {
            // Even a dead player is chased for a frame; the next frame drops it again.
            chosen = ActorRules_GetPlayerActiveActor(start);
        }
        if (chosen == nullptr)
        {
            return;
        }
        Actors_SetTarget(actor, chosen);
        target = chosen;
    }
    int32_t now = Actors_Now(actor);
    if (now <= next_check_time + 500)
    {
        return;
    }
    // Together with the 500 in the test above, checks come a little over 500 to 1000 apart, at a
    // new random distance each time.
    next_check_time = now + rand() % 501;
    Stage* stage = Actors_GetStage(actor);
    if (stage == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, 100.0f);
    for (int i = 0; i < count; ++i)
    {
        SOActor* clone = SOActor_From(found[i]);
        if (Actors_IsLive(clone) && Actors_HasTag(clone, "PLAYER_CLONE") &&
            Actors_GetDistanceToActor(actor, clone) < 100.0f)
        {
            // The first live clone within 100 units replaces the player as target. It stays the
            // target on later updates because the PLAYER_CLONE tag passes the test at the top.
            Actors_SetTarget(actor, clone);
            target = clone;
            break;
        }
    }
    bool seen = stage->HasLineOfSight(actor, target, ACTOR_FLAG_FRIEND_OR_FOE, -25.0f);
    ReportLineOfSight(actor, &line_of_sight, seen);
}

// ---------------------------------------------------------------------------------------------------------
// SeekMonsters

AIBehaviorSeekMonsters::AIBehaviorSeekMonsters() : AIBehaviorWithState("SeekMonsters", FLAG_MESSAGES) {}

void AIBehaviorSeekMonsters::DeclareParameters()
{
    // Reset repeats these defaults when it reads the values, so change both places together.
    DeclareParameterFloat(&parameters, "radius", 500.0f);
    DeclareParameterBoolean(&parameters, "select_nearest", true);
    DeclareParameterBoolean(&parameters, "seek_continuously", true);
}

void AIBehaviorSeekMonsters::Reset()
{
    next_check_time = Actors_Now(nullptr) - rand() % 101;
    line_of_sight = false;
    // The parameters are copied into fields here, so a later change to them has no effect until
    // the next Reset.
    radius = parameters.GetFloat("radius", 500.0f);
    select_nearest = parameters.GetBoolean("select_nearest", true);
    seek_continuously = parameters.GetBoolean("seek_continuously", true);
}

// Lower is better: the distance, stretched by how far the candidate lies off the root owner's aim.
// At 100 units it scores 100 dead ahead, about 162 at a right angle and about 347 directly behind.
// Without a root owner the result is FLT_MAX, which no normal radius accepts.
float AIBehaviorSeekMonsters::ScoreTarget(SOActor* actor, SOActor* candidate)
{
    SOActor* owner = SOActor_GetRootOwner(actor);
    if (owner == nullptr || candidate == nullptr)
    {
        return FLT_MAX;
    }
    float dx = candidate->transform.worldPosition.x - actor->transform.worldPosition.x;
    float dy = candidate->transform.worldPosition.y - actor->transform.worldPosition.y;
    float delta = fabsf(WrapAngle(owner->properties.aimAngle - atan2f(dy, dx)));
    delta = delta > kPi ? kPi : delta;
    return sqrtf(dx * dx + dy * dy) * (1.0f + delta * delta / 4.0f);
}

SOActor* AIBehaviorSeekMonsters::FindTarget(SOActor* actor, bool lineOfSightRequired, float searchRadius)
{
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    const FriendGroup* projectiles = FindFriendGroup("PROJECTILES");
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y, searchRadius);
    Array<SOActor*> candidates;
    for (int i = 0; i < count; ++i)
    {
        SOActor* c = SOActor_From(found[i]);
        if (c == nullptr || !c->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE) || c->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE))
        {
            continue;
        }
        if (projectiles != nullptr && c->GetFriendGroup().group_id == projectiles->group_id)
        {
            continue;
        }
        if (!Actors_IsLive(c) || Actors_HasTag(c, "MECH") || Actors_HasTag(c, "PLAYER"))
        {
            continue;
        }
        candidates.Add(c);
    }
    if (candidates.Count() == 0)
    {
        return nullptr;
    }
    // In this mode the pick is random among the candidates; neither the score nor
    // lineOfSightRequired plays a part.
    if (!select_nearest)
    {
        int n = candidates.Count();
        for (int j = 0; j < n; ++j)
        {
            int k = rand() % n;
            SOActor* swap = candidates[j];
            candidates[j] = candidates[k];
            candidates[k] = swap;
        }
        return candidates[0];
    }
    SOActor* best = nullptr;
    float bestScore = FLT_MAX;
    for (SOActor* c : candidates)
    {
        float score = ScoreTarget(actor, c);
        // The radius limits the score, not the bare distance, so with 500 a candidate directly
        // behind is accepted only up to about 144 units. The negated comparison also turns away a
        // NaN score, and on a tie the earlier candidate stays.
        if (score > searchRadius || !(score < bestScore))
        {
            continue;
        }
        // Tested last, so sight is checked only for candidates that would become the new best. An
        // actor without ai counts as seeing nothing.
        if (lineOfSightRequired &&
            (actor->ai == nullptr || !actor->ai->HasLineOfSight(actor, c, ACTOR_FLAG_FRIEND_OR_FOE)))
        {
            continue;
        }
        best = c;
        bestScore = score;
    }
    return best;
}

void AIBehaviorSeekMonsters::Update(SOActor* actor, float dt)
{
    (void)dt;
    if (actor == nullptr || !seek_continuously)
    {
        return;
    }
    SOActor* target = Actors_GetTarget(actor);
    // The score depends on the owner's aim, so turning away can lose a target that has not moved:
    // at 300 units it scores 300 ahead but about 1040 behind, beyond a radius of 500.
    if (target == nullptr || ScoreTarget(actor, target) > radius ||
        target->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE))
    {
        Actors_SetTarget(actor, nullptr);
        target = FindTarget(actor, false, radius);
        if (!Actors_IsLive(target))
        {
            return;
        }
        Actors_SetTarget(actor, target);
    }
    int32_t now = Actors_Now(actor);
    if (now > next_check_time + 500)
    {
        next_check_time = now;
        Stage* stage = Actors_GetStage(actor);
        if (stage != nullptr)
        {
            ReportLineOfSight(actor, &line_of_sight,
                              stage->HasLineOfSight(actor, target, ACTOR_FLAG_FRIEND_OR_FOE, 1.0f));
        }
    }
}

// Seeks once on request, even when seek_continuously is off. The flag asks for line of sight, and
// a search that finds nothing clears the current target.
void AIBehaviorSeekMonsters::OnMessage(SOActor* actor, const StageMessage& message)
{
    if (actor != nullptr && message.command == g_commandWords.seek_target)
    {
        Actors_SetTarget(actor, FindTarget(actor, message.flag, radius));
    }
}
