// The stage furniture's brains and the simplest walker, registered with the framework's own brains: static
// obstacles that open the pathfinding grid when they go, invisible walls that stop only creatures, rotating
// blades that throw actors back, wall pieces that leave end caps behind, and a walker that heads for its
// target while avoiding friends and static objects. One object serves every actor of a type.
#pragma once

#include "actors/core/ActorAI.h"

class ActorAIObstacle : public ActorAI
{
  public:
    explicit ActorAIObstacle(const char* name = "Obstacle") : ActorAI(name) {}
    ActorAI* Clone() const override;
    void SetupActor(SOActor* actor, float initialScale) override { (void)actor, (void)initialScale; }
    // Re-evaluates the grid where the obstacle stood (queued), unless it is a prop or play has not started.
    void OnActorReleased(SOActor* actor) override;
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override
    {
        (void)actor, (void)input, (void)dt, (void)timeScale;
    }
};

class ActorAIObstacleInvisibleWall : public ActorAI
{
  public:
    explicit ActorAIObstacleInvisibleWall(const char* name = "ObstacleInvisibleWall") : ActorAI(name) {}
    ActorAI* Clone() const override;
    // Blocks exactly the combatants (FRIEND_OR_FOE).
    bool CollidesWith(SOActor* actor, SOActor* other) override;
};

class ActorAIRotatingObstacle : public ActorAIObstacle
{
  public:
    explicit ActorAIRotatingObstacle(const char* name = "RotatingObstacle") : ActorAIObstacle(name) {}
    ActorAI* Clone() const override;
    // One turn every 3 s of stage time, in step with every other rotating obstacle.
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
    // Throws the actor that ran into it back at 1000 units per second.
    void OnCollision(SOActor* actor, ActorContact* contact) override;

    static float AngleAt(uint32_t stageTimeMs);
};

class ActorAIWall : public ActorAIObstacle
{
  public:
    explicit ActorAIWall(const char* name = "Wall") : ActorAIObstacle(name) {}
    ActorAI* Clone() const override;
    // WALL and STAYS_ON_GROUND.
    void SetupActor(SOActor* actor, float initialScale) override;
    // Removes the caps that faced this piece and leaves caps facing its live neighbours.
    bool OnDeath(SOActor* actor) override;

    // The tile of a world coordinate: rounded to a whole number (halves away from zero), then divided with
    // the remainder dropped.
    static int CellOf(float world, int tileSize);
    // |difference| of two angles at 16-bit resolution, wrapped, within 0.01 rad.
    static bool AnglesMatch(float a, float b);
};

class ActorAISimple : public ActorAI
{
  public:
    explicit ActorAISimple(const char* name = "Simple") : ActorAI(name) {}
    ActorAI* Clone() const override;
    // SOLID, FRIEND_OR_FOE, COLLIDE_AGAINST_STATIC_EDGES and STAYS_ON_GROUND.
    void SetupActor(SOActor* actor, float initialScale) override;
    void OnActorReleased(SOActor* actor) override { (void)actor; }
    // Toward the target, away from friends and static actors, at most length 1.
    void OnThink(SOActor* actor, ActorInput* input, float dt, float timeScale) override;
};

// The actor's target while it lives and is not dying; else the closest hostile combatant within its aggro
// radius; else the target of a friend of the same type within twice its friend avoidance radius.
SOActor* ActorAI_FindTarget(SOActor* actor, int filterKind, uint32_t flags);
// The unit direction (x, y) toward that target, zero without one.
Vector3 ActorAI_GetDirectionToTarget(SOActor* actor, int filterKind);
