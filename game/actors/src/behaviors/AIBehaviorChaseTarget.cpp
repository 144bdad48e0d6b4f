/*
 * Steers an actor towards its target, either along a planned path or around the target's side. The
 * chase first walks a scripted starting path if there is one, then replans at intervals and blends
 * the path with a direct pull on the target when it is in sight. It can also choose a route
 * through walls and reports by real_path whether the current way is walkable. Flanking adds a
 * sideways push whose side changes over time. Both learn about sight only through the
 * line_of_sight_to_target message.
 */
#include "actors/behaviors/AIBehaviorChaseTarget.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "actors/brains/BrainSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/AIParameters.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "cv/KeyValuePath.h"
#include "cv/MathUtil.h"
#include "world/Geometry.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"

namespace
{
const char* kSpeedupPerk = "STARTING_PATH_SPEEDUP";

float RandomSide()
{
    return Actors_RandomFraction() - 0.5f >= 0.0f ? 1.0f : -1.0f;
}

// The grid's waypoints (next last) as the path's points.
void TakeWaypoints(ActorWaypointList* list, const Array<Vector3>& points)
{
    list->Empty();
    for (const Vector3& p : points)
    {
        list->Add(Vector2{p.x, p.y});
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// ChaseTarget

AIBehaviorChaseTarget::AIBehaviorChaseTarget()
    : AIBehaviorWithState("ChaseTarget", FLAG_STEERING | FLAG_MESSAGES)
{
}

void AIBehaviorChaseTarget::DeclareParameters()
{
    DeclareParameterFloat(&parameters, "preferred_minimum_distance", 0.0f);
    DeclareParameterBoolean(&parameters, "allow_wall_breaking", false);
}

void AIBehaviorChaseTarget::Reset()
{
    path.Empty();
    next_path_time = 0;
    reaction_time = 0;
    line_of_sight = false;
    direct_steering[0] = direct_steering[1] = 0.0f;
    preferred_minimum_distance = 0.0f;
    walking_path = true;
    allow_wall_breaking = false;
    starting_path.Empty();
    last_real_path_flag = true;
    next_real_path_time = 0;
    last_target_position = Vector3();
}

void AIBehaviorChaseTarget::OnGameStart(SOActor* actor)
{
    preferred_minimum_distance = parameters.GetFloat("preferred_minimum_distance", 0.0f);
    allow_wall_breaking = parameters.GetBoolean("allow_wall_breaking", false);
    if (actor == nullptr)
    {
        return;
    }
    reaction_time = (int32_t)(actor->randomPhase * 250.0f);
    if (actor->properties.customKeyValues != nullptr)
    {
        if (KeyValueFloat* reaction = actor->properties.customKeyValues->GetKeyValueFloat("reaction_time"))
        {
            float total = reaction->value + (float)reaction_time;
            // The sum is limited before the cast because converting a float beyond the int32_t
            // range is undefined. A randomPhase of 0.4 and a custom value of 300 give 400 ms.
            total = total < -2.0e9f ? -2.0e9f : total > 2.0e9f ? 2.0e9f : total;
            reaction_time = (int32_t)total;
        }
    }
    KeyValuePath* scripted = actor->keyValues.GetKeyValuePath("starting_path");
    if (scripted == nullptr)
    {
        return;
    }
    // Copied back to front, since paths here keep their next point last: the first scripted point
    // ends up at the end of the array.
    for (int i = scripted->points.Count() - 1; i >= 0; --i)
    {
        const Vector3& p = scripted->points[i].position;
        starting_path.Add(Vector2{p.x, p.y});
    }
    // The perk is defined once and shared; a later actor with a starting path finds it and only
    // sends itself the upgrade.
    if (ActorRules_FindPerk(kSpeedupPerk, 0) == nullptr)
    {
        ModifierSet speedup;
        speedup.SetFloat("speed_increase", 0.75f);
        PerkDefinition* definition = new PerkDefinition();
        definition->InitFromKeyValues(kSpeedupPerk, &speedup);
        ActorRules_AddPerk(definition);
    }
    Actors_SendWord(actor, g_commandWords.add_perk_upgrade, kSpeedupPerk, true);
}

void AIBehaviorChaseTarget::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    if (message.command == g_commandWords.line_of_sight_to_target)
    {
        line_of_sight = message.flag;
        if (!line_of_sight)
        {
            direct_steering[0] = direct_steering[1] = 0.0f;
        }
    }
}

// At least 250 ms must pass after next_path_time. While a path is left, a second delay applies
// that grows with distance: at distance 800, randomPhase 0.5 and reaction_time 300 it is 0.8 * 250
// * 0.5 + 300 = 400 ms. An empty path skips this second delay.
bool AIBehaviorChaseTarget::IsReplanDue(int32_t now, float edgeDistance, float randomPhase) const
{
    if (now <= next_path_time + 250)
    {
        return false;
    }
    if (path.Count() > 0)
    {
        float far = Clamp(edgeDistance / 1000.0f, 0.0f, 1.0f);
        int32_t delay = (int32_t)(far * 250.0f * randomPhase + (float)reaction_time);
        if (now <= next_path_time + delay)
        {
            return false;
        }
    }
    return true;
}

Vector3 AIBehaviorChaseTarget::GetSteering(SOActor* actor)
{
    if (actor == nullptr)
    {
        return Vector3();
    }
    if (starting_path.Count() > 0)
    {
        Vector3 p = FollowPath(actor, &starting_path, nullptr, 0.5f);
        if (starting_path.Count() == 0)
        {
            Actors_SendWord(actor, g_commandWords.remove_perk_upgrade, kSpeedupPerk, true);
            // With the key gone, another OnGameStart does not load the finished path again.
            actor->keyValues.Remove("starting_path");
        }
        return p;
    }
    SOActor* target = Actors_GetTarget(actor);
    if (target == nullptr)
    {
        return Vector3();
    }
    const Vector3& tp = target->transform.worldPosition;
    const Vector3& ap = actor->transform.worldPosition;
    if (V3DistanceSquared(tp, last_target_position) > 3600.0f)
    {
        // The target jumped (a teleport): plan again at once.
        next_path_time = 0;
        direct_steering[0] = direct_steering[1] = 0.0f;
        path.Empty();
    }
    last_target_position = tp;
    float dx = tp.x - ap.x;
    float dy = tp.y - ap.y;
    if (Actors_HasTag(target, "PLAYER_CLONE"))
    {
        return sqrtf(dx * dx + dy * dy) > 60.0f ? Vector3{dx, dy, 0.0f} : Vector3();
    }
    int player = ActorRules_GetPlayerIndexOfActor(target);
    if (player < 0 || !Actors_HasTag(target, "PLAYER"))
    {
        return Vector3();
    }
    float m = Actors_GetDistanceToActor(actor, target);
    int32_t now = Actors_Now(actor);
    Stage* stage = Actors_GetStage(actor);
    Pathfinding* pathfinding = stage != nullptr ? Stage_GetPathfinding(stage) : nullptr;
    if (pathfinding != nullptr && IsReplanDue(now, m, actor->randomPhase))
    {
        // The random 0 to 50 ms spreads the costly path searches of many actors over different
        // ticks.
        next_path_time = now + rand() % 51;
        bool breaking = false;
        if (allow_wall_breaking)
        {
            float walk = pathfinding->GetPathDistanceForActor(actor, target, player);
            float fly = pathfinding->GetPathDistance(ap, tp, player, true);
            // Walls are worth breaking once walking is at least 10 percent longer: for a direct
            // route of 500 the limit is 550, so a walk of 600 goes through the walls.
            float limit = 1.1f * fly;
            if (Pathfinding::EdgeValidator* validator = pathfinding->GetEdgeValidator())
            {
                float flyingRadius = 0.0f;
                float testHeight = 0.0f;
                bool lowHeight = false;
                validator->GetMovementClass(validator->GetWallBreakingClass(), &flyingRadius, &testHeight,
                                            &lowHeight);
                if (actor->colliderBounds.radius_xy > flyingRadius)
                {
                    // An actor wider than the wall-breaking class allows gets a limit that no
                    // ordinary walking distance reaches, so it stays on foot.
                    limit = FLT_MAX;
                }
            }
            breaking = walk >= limit;
        }
        if (m > 30.0f || !line_of_sight)
        {
            if (breaking)
            {
                TakeWaypoints(&path, pathfinding->GetPath(ap, tp, player, true));
                walking_path = false;
            }
            else
            {
                TakeWaypoints(&path, pathfinding->GetPathForActor(actor, target, player, 5));
                walking_path = true;
            }
        }
    }
    direct_steering[0] = direct_steering[1] = 0.0f;
    float k = -1.0f;
    if (line_of_sight && walking_path)
    {
        // The direct pull grows as the target gets nearer: 0.5 at distance 1200, and the full 2
        // from 300 down. Out of sight or on a wall-breaking path k stays at -1 while waypoints
        // remain, so the path alone steers.
        k = path.Count() > 0 ? Clamp(m > 0.0f ? 600.0f / m : 2.0f, 0.0f, 2.0f) : 2.0f;
    }
    else if (path.Count() == 0)
    {
        k = 2.0f;
    }
    if (k >= 0.0f)
    {
        Vector3 u = V3Normalize(Vector3{dx, dy, 0.0f});
        direct_steering[0] = u.x * k;
        direct_steering[1] = u.y * k;
    }
    bool clear = true;
    Vector3 p = FollowPath(actor, &path, walking_path ? &clear : nullptr, 0.5f);
    Vector3 v{2.0f * p.x + direct_steering[0], 2.0f * p.y + direct_steering[1], 2.0f * p.z};
    if (allow_wall_breaking)
    {
        bool walkable = walking_path && clear;
        // A change is reported at once and an unchanged state again every 200 to 300 ms. This
        // comes before the minimum distance test, so an actor that holds its distance still
        // reports.
        if (walkable != last_real_path_flag || now > next_real_path_time)
        {
            next_real_path_time = now + rand() % 101 + 200;
            last_real_path_flag = walkable;
            // The stage's messages carry no vector; the breaker reads only the flag.
            Actors_SendWord(actor, g_commandWords.real_path, nullptr, walkable);
        }
    }
    if (m < preferred_minimum_distance && line_of_sight)
    {
        return Vector3();
    }
    Vector3 u = V3Normalize(v);
    // The path's share is added after normalizing, so the result can be longer than 1.
    return Vector3{u.x + 0.2f * p.x, u.y + 0.2f * p.y, u.z + 0.2f * p.z};
}

// ---------------------------------------------------------------------------------------------------------
// Flanking

AIBehaviorFlanking::AIBehaviorFlanking() : AIBehaviorWithState("Flanking", FLAG_STEERING | FLAG_MESSAGES) {}

void AIBehaviorFlanking::Reset()
{
    line_of_sight = false;
    side = RandomSide();
    phase_timer = 0.0f;
    phase_length = 3.0f;
}

void AIBehaviorFlanking::OnGameStart(SOActor* actor)
{
    (void)actor;
    line_of_sight = false;
    side = RandomSide();
}

void AIBehaviorFlanking::Update(SOActor* actor, float dt)
{
    (void)actor;
    phase_timer -= dt;
    // The timer runs through zero down to -phase_length, so a side lasts for the sum of both
    // values, 4 to 8 in all. Losing sight sets the timer to 0, which leaves just phase_length to
    // go.
    if (phase_timer < -phase_length)
    {
        phase_timer = 3.0f + 2.0f * Actors_RandomFraction();
        phase_length = 1.0f + 2.0f * Actors_RandomFraction();
        float r = Actors_RandomFraction();
        // The sign flips each time and the size leans towards 1: r of 0.5 turns a side of 1 into
        // -0.75.
        side = side > 0.0f ? -(1.0f - r * r) : (1.0f - r * r);
    }
}

void AIBehaviorFlanking::OnMessage(SOActor* actor, const StageMessage& message)
{
    (void)actor;
    if (message.command == g_commandWords.line_of_sight_to_target)
    {
        line_of_sight = message.flag;
        if (!line_of_sight)
        {
            phase_timer = 0.0f;
        }
    }
}

Vector3 AIBehaviorFlanking::GetSteering(SOActor* actor)
{
    SOActor* target = Actors_GetTarget(actor);
    if (!line_of_sight || target == nullptr)
    {
        return Vector3();
    }
    Vector3 d = V3Sub(target->transform.worldPosition, actor->transform.worldPosition);
    float distance = V3Length(d);
    if (distance >= 1000.0f)
    {
        return Vector3();
    }
    float k = side * 500.0f;
    // Adds the direction to the target and its perpendicular times k. With side 1 and d of (100,
    // 0) this is (100, 50000), almost purely sideways; only a side close to 0 leads noticeably
    // towards the target.
    Vector3 w = V3Normalize(Vector3{d.x - k * d.y, d.y + k * d.x, d.z});
    Vector3 v = V3Normalize(target->velocity);
    // No push is given when it would run against the target's own movement. Otherwise it fades
    // with distance, 0.6 at 400, and reaches 0 at the cutoff of 1000, so steering does not jump
    // there.
    float weight = V3Dot(w, v) < -0.1f ? 0.0f : 1.0f - 0.001f * distance;
    return Vector3{weight * w.x, weight * w.y, 0.0f};
}
