/*
 * Picks targets for actors and drives obstacles, walls and a simple walker. On each think the
 * walker asks for a direction, which runs the target search and stores its result on the actor,
 * then blends that direction with avoidance into a movement input. A released obstacle invalidates
 * its area of the pathfinding, a turning obstacle takes its angle from the stage clock, and a
 * dying wall replaces the caps around its cell. What changes lives on the actors, the stage and
 * the tilesets; cloning a brain here carries over just its name and parameters.
 */
#include "actors/brains/ActorAIObstacle.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/brains/BrainSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/Tileset.h"

namespace
{
const float kPi = 3.14159265358979f;
const int kCellHits = 64;

// Shared tail of the Clone methods below. The parameters are cleared before the copy so that
// nothing the constructor put there survives, and the pointer passed in is returned, so the new
// brain goes straight to the caller of Clone.
template <class T> T* CloneWithBase(const ActorAI* source, T* clone)
{
    clone->name = source->name;
    clone->parameters.Clear();
    clone->parameters.CopyFrom(&source->parameters);
    return clone;
}

bool IsDestroyedCap(ActorType* type)
{
    for (ActorType* cap : WallTile_GetAllDestroyedCaps())
    {
        if (cap == type)
        {
            return true;
        }
    }
    return false;
}

// 16-bit angle units, wrapped into -pi .. pi.
float Quantise(float angle)
{
    return WrapAngle(angle);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Targets

SOActor* ActorAI_FindTarget(SOActor* actor, int filterKind, uint32_t flags)
{
    (void)filterKind, (void)flags;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    // A held target is kept until it starts dying, even if a nearer one turns up or it leaves the
    // aggro radius. A dying one is dropped before the searches below, so the actor ends without a
    // target if they fail.
    if (SOActor* current = actor->properties.target.Get<SOActor>())
    {
        if (!current->IsDying())
        {
            return current;
        }
        Actors_SetTarget(actor, nullptr);
    }
    if (SOActor* closest = SOActor_From(stage->FindClosestActor(actor, false, actor->properties.aggroRadius)))
    {
        Actors_SetTarget(actor, closest);
        return closest;
    }
    // Last resort is to borrow the target of a friend of the same actor type within twice the
    // friend avoidance radius, so a radius of 50 searches 100. The first friend in query order
    // that has a target wins, not the nearest.
    const Vector3& p = actor->transform.worldPosition;
    StageObject** found = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusInFriendGroup(found, &actor->GetFriendGroup(), p.x, p.y,
                                                        2.0f * actor->properties.friendAvoidanceRadius);
    for (int i = 0; i < count; ++i)
    {
        SOActor* other = SOActor_From(found[i]);
        if (other == nullptr || other == actor || other->GetActorType() != actor->GetActorType())
        {
            continue;
        }
        if (SOActor* theirs = other->properties.target.Get<SOActor>())
        {
            Actors_SetTarget(actor, theirs);
            return theirs;
        }
    }
    return nullptr;
}

// Goes through ActorAI_FindTarget, so asking for a direction can change the actor's stored target.
// The result is a flat unit vector: an offset of 3, 4 gives 0.6, 0.8. It is zero without a target
// and also when both stand on the same spot, which avoids dividing by zero.
Vector3 ActorAI_GetDirectionToTarget(SOActor* actor, int filterKind)
{
    SOActor* target = ActorAI_FindTarget(actor, filterKind, 0);
    if (target == nullptr)
    {
        return Vector3();
    }
    float dx = target->transform.worldPosition.x - actor->transform.worldPosition.x;
    float dy = target->transform.worldPosition.y - actor->transform.worldPosition.y;
    float length = sqrtf(dx * dx + dy * dy);
    return length > 0.0f ? Vector3{dx / length, dy / length, 0.0f} : Vector3();
}

// ---------------------------------------------------------------------------------------------------------
// Obstacles

ActorAI* ActorAIObstacle::Clone() const
{
    return CloneWithBase(this, new ActorAIObstacle(name.CStr()));
}

void ActorAIObstacle::OnActorReleased(SOActor* actor)
{
    if (actor == nullptr || actor->HasFlags(ACTOR_FLAG_PROP))
    {
        return;
    }
    Stage* stage = actor->stage;
    if (stage == nullptr || !stage->gameStarted)
    {
        return;
    }
    if (Pathfinding* pathfinding = Stage_GetPathfinding(stage))
    {
        // The area is the actor's bounds grown by one cell, so a radius of 50 with cells of 40
        // invalidates 90. Nothing is invalidated for props or before the game has started.
        pathfinding->InvalidateArea(actor->bounds.center, true,
                                    actor->bounds.radius + (float)stage->GetCellSize());
    }
}

ActorAI* ActorAIObstacleInvisibleWall::Clone() const
{
    return CloneWithBase(this, new ActorAIObstacleInvisibleWall(name.CStr()));
}

// Only objects flagged friend or foe are stopped. ActorAISimple sets that flag in SetupActor, so
// its walkers collide here, while an object without the flag passes through.
bool ActorAIObstacleInvisibleWall::CollidesWith(SOActor* actor, SOActor* other)
{
    (void)actor;
    return other != nullptr && other->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE);
}

ActorAI* ActorAIRotatingObstacle::Clone() const
{
    return CloneWithBase(this, new ActorAIRotatingObstacle(name.CStr()));
}

// One turn takes 3000 ms, so 750 gives a quarter turn, pi/2. The remainder is taken in integers
// before the conversion to float, which keeps the angle precise however long the stage has run.
// Using the clock instead of dt also keeps rotating obstacles in step with one another.
float ActorAIRotatingObstacle::AngleAt(uint32_t stageTimeMs)
{
    return (float)(stageTimeMs % 3000u) * (1.0f / 3000.0f) * 2.0f * kPi;
}

void ActorAIRotatingObstacle::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)input, (void)dt, (void)timeScale;
    Stage* stage = Actors_GetStage(actor);
    if (actor == nullptr || stage == nullptr)
    {
        return;
    }
    actor->transform.angles.z = AngleAt(stage->GetTime());
    stage->SetObjectPosition(actor, actor->transform.position);
}

void ActorAIRotatingObstacle::OnCollision(SOActor* actor, ActorContact* contact)
{
    (void)actor;
    if (contact == nullptr || contact->actor == nullptr)
    {
        return;
    }
    // The push runs against the contact normal and adds to the velocity already there. A normal of
    // 0, 1, 0 adds -1000 on y.
    contact->actor->AddVelocity(
        Vector3{-1000.0f * contact->normal.x, -1000.0f * contact->normal.y, -1000.0f * contact->normal.z});
}

// ---------------------------------------------------------------------------------------------------------
// Walls

ActorAI* ActorAIWall::Clone() const
{
    return CloneWithBase(this, new ActorAIWall(name.CStr()));
}

void ActorAIWall::SetupActor(SOActor* actor, float initialScale)
{
    (void)initialScale;
    if (actor != nullptr)
    {
        actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_WALL | ACTOR_FLAG_STAYS_ON_GROUND);
    }
}

int ActorAIWall::CellOf(float world, int tileSize)
{
    if (tileSize <= 0 || !std::isfinite(world) || fabsf(world) > 1.0e9f)
    {
        return 0;
    }
    return (int)lroundf(world) / tileSize;
}

bool ActorAIWall::AnglesMatch(float a, float b)
{
    return fabsf(Quantise(Quantise(a) - Quantise(b))) < 0.01f;
}

// For each of the four sides this removes destroyed caps that no longer have a wall to close, then
// puts a new cap in this cell if a live wall remains there. It returns false on every path,
// whether or not caps changed.
bool ActorAIWall::OnDeath(SOActor* actor)
{
    Stage* stage = Actors_GetStage(actor);
    ActorType* type = actor != nullptr ? actor->GetActorType() : nullptr;
    if (stage == nullptr || type == nullptr)
    {
        return false;
    }
    TilesetManager& tilesets = TilesetManager::Get();
    WallTileAssembler* assembler = tilesets.FindTilesetForActorType(type);
    if (assembler == nullptr)
    {
        ActorsReport(1, "Actor type '%s' is not associated with any wall tile assembler.", type->GetName());
        return false;
    }
    // A destroyed cap that dies itself must not place further caps.
    if (IsDestroyedCap(type))
    {
        return false;
    }
    int tile = assembler->tileSize > 0 ? assembler->tileSize : 60;
    int cx = CellOf(actor->transform.worldPosition.x, tile);
    int cy = CellOf(actor->transform.worldPosition.y, tile);
    bool isCap = actor->HasFlags(ACTOR_FLAG_WALL_CAP);
    float ownAngle = actor->transform.GetWorldAngle();
    static const int kDirections[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& direction : kDirections)
    {
        int dx = direction[0];
        int dy = direction[1];
        // The arguments are x then y, so right gives pi/2, up 0, left -pi/2 and down pi. New caps
        // are created at -b.
        float b = atan2f((float)dx, (float)dy);
        // Caps left without a wall to cap go.
        int ox = cx + dx;
        int oy = cy + dy;
        // This is the angle the neighbouring cell gave its cap when it fell against this wall. For
        // the right side b is pi/2 and the match is pi/2; seen from that neighbour this wall lies
        // left, where b is -pi/2 and its cap was created at -b, again pi/2.
        float match = kPi - b;
        if (isCap)
        {
            // A dying cap searches just the cell a quarter turn from its own angle, whichever
            // direction the loop is on. An angle of 0 leads to the cell at y + 1 and a match of
            // pi.
            ox = cx + (int)lroundf(cosf(ownAngle + kPi / 2.0f));
            oy = cy + (int)lroundf(sinf(ownAngle + kPi / 2.0f));
            match = ownAngle + kPi;
        }
        StageObject* dead[kCellHits];
        int deadCount = tilesets.GetDeadActorsAtCell(dead, tile, ox, oy);
        for (int i = 0; i < deadCount && i < kCellHits; ++i)
        {
            SOActor* cap = SOActor_From(dead[i]);
            if (cap != nullptr && cap != actor && IsDestroyedCap(cap->GetActorType()) &&
                AnglesMatch(cap->transform.GetWorldAngle(), match))
            {
                stage->DeleteStageObject(cap);
            }
        }
        // The live wall beside this one.
        StageObject* live[kCellHits];
        int liveCount = tilesets.GetActorsAtCell(live, tile, cx + dx, cy + dy);
        SOActor* neighbour = nullptr;
        for (int i = 0; i < liveCount && i < kCellHits; ++i)
        {
            SOActor* candidate = SOActor_From(live[i]);
            if (candidate == nullptr || candidate == actor || !candidate->HasFlags(ACTOR_FLAG_WALL) ||
                candidate->HasFlags(ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR))
            {
                continue;
            }
            if (!tilesets.BelongsToTilesetCategory(candidate->GetActorType(), assembler->category.CStr()))
            {
                continue;
            }
            // A cap counts as a neighbour only at the angle that faces this cell; plain walls
            // count at any angle. If several candidates qualify, the last one listed is kept.
            if (candidate->HasFlags(ACTOR_FLAG_WALL_CAP) &&
                !AnglesMatch(candidate->transform.GetWorldAngle(), kPi - b))
            {
                continue;
            }
            neighbour = candidate;
        }
        // The count check also protects the remainder below from a division by zero.
        if (neighbour == nullptr || assembler->destroyedCaps.Count() == 0)
        {
            continue;
        }
        ActorType* capType = assembler->destroyedCaps[rand() % assembler->destroyedCaps.Count()];
        SOActor* cap = SOActor_From(
            stage->CreateActor(capType, Vector3{(float)(cx * tile), (float)(cy * tile), 0.0f}, true, -b));
        if (cap == nullptr)
        {
            continue;
        }
        // The new cap has no hit points but cannot be destroyed, and it is owned by the wall it
        // closes.
        cap->SetFlags(cap->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
        cap->properties.hitPoints = 0.0f;
        cap->owner.Set(neighbour);
        // Filed with the level's other static models (the combined model compiles again when next drawn).
        if (StageRenderer* renderer = stage->GetRenderer())
        {
            renderer->AddToCombinedModels(cap);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// The simple walker

ActorAI* ActorAISimple::Clone() const
{
    return CloneWithBase(this, new ActorAISimple(name.CStr()));
}

void ActorAISimple::SetupActor(SOActor* actor, float initialScale)
{
    (void)initialScale;
    if (actor != nullptr)
    {
        actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE |
                        ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES | ACTOR_FLAG_STAYS_ON_GROUND);
    }
}

void ActorAISimple::OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale)
{
    (void)dt, (void)timeScale;
    if (actor == nullptr || input == nullptr)
    {
        return;
    }
    Vector3 toTarget = ActorAI_GetDirectionToTarget(actor, 0);
    Vector3 friends = ComputeFriendAvoidance(actor, nullptr);
    Vector3 statics = ComputeStaticAvoidance(actor, nullptr);
    // The target direction has length 1, so alone it yields half of full movement. Static
    // avoidance has full weight and friend avoidance a tenth, so obstacles can outweigh the chase.
    float x = 0.5f * toTarget.x + 0.1f * friends.x + statics.x;
    float y = 0.5f * toTarget.y + 0.1f * friends.y + statics.y;
    float length = sqrtf(x * x + y * y);
    // Only sums longer than 1 are scaled down: 0.5, 2 becomes about 0.24, 0.97. Shorter ones keep
    // their length, so weak pulls still give slow movement.
    if (length > 1.0f)
    {
        x /= length;
        y /= length;
    }
    *input = ActorInput();
    input->movement = Vector3{x, y, 0.0f};
}
