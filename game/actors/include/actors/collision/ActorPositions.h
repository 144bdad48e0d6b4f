// Places on the stage and steering along paths: whether a living player can reach and stand on a point,
// whether a point is free of solid actors, random free positions on the stage or in a disc, the direction
// toward a path's next waypoint with or without a sweep test, and breaking mech-destructible obstacles.
#pragma once

#include <cstdint>

#include "actors/collision/ColliderEdges.h"
#include "cv/Array.h"
#include "cv/Vector3.h"
#include "world/DebugHelper.h"

class SOActor;

// Waypoints of a path: the last element is the next waypoint.
typedef Array<Vector2> ActorWaypointList;

// The actor is a player's (tag PLAYER or MECH), the player's search reaches the point and a circle of the
// actor's radius stands there at height -20. A radius of 0 or less means the actor's own.
bool IsTeleportDestinationValid(SOActor* actor, float x, float y, float radius);
// True when some living player could teleport there; false without players.
bool IsReachableByAnyPlayer(float x, float y);
// No SOLID (with staticOnly also STATIC) actor without the excluded tag (0: none) touches the circle of
// radius r at the point within its collider's height range.
bool IsPointFreeOfObstacles(const Vector3& point, bool staticOnly, uint32_t excludedTag, float radius);
// A reachable free point of the stage along a Halton sequence that continues across calls; after 50
// rejected attempts the keep-away distances no longer apply. False (out unchanged) after 100 attempts.
bool FindRandomFreeStagePosition(Vector3* out, bool staticOnly, bool keepFromCollectibles,
                                 bool keepFromPlayers, float radius);
// A reachable free point within the disc of discRadius around the centre (its z kept); false after 1000
// attempts.
bool FindSpawnPositionInRadius(Vector3* out, const Vector3& centre, bool staticOnly, float discRadius,
                               float clearance);
// The unit direction to the next waypoint, dropping one reached within 45 units; zero when none is left.
Vector3 GetPathDirection(SOActor* actor, ActorWaypointList* list);
// The unit direction to the next waypoint leaning toward the actor's facing by facingWeight. A waypoint
// reached within 60 units is dropped, unless (with an out flag) the sweep to the one after it is blocked;
// the flag reports that sweep. Zero when no waypoint is left.
Vector3 FollowPath(SOActor* actor, ActorWaypointList* list, bool* clear, float facingWeight);
// "self_destruct" to every MECH_DESTRUCTIBLE actor whose bounding box comes within the radius of the point
// offset from the actor.
void DestroyObstaclesAround(SOActor* actor, float dx, float dy, float radius);
// Replaces the current stage's debug helpers by white lines along the path (the developer's view of what an
// actor follows): from the actor (at its height) to the next waypoint, then between neighbouring waypoints
// from the last to the first at height 0. Without an actor only the latter.
void ShowPathDebugLines(const ActorWaypointList& path, SOActor* actor);

// A white line of the stage's debug drawing.
class DebugHelperLine : public DebugHelper
{
  public:
    DebugHelperLine(const Vector3& from, const Vector3& to);
    void Draw() override;

    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        uint32_t unused[2];
    };
    int32_t header = 0;
    float headerValues[5] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    Vertex vertices[2];
};

// The Halton sequence's radical inverse of n in base 2 or 3.
float ActorPositions_RadicalInverse(uint32_t n, uint32_t base);
// Forgets the counters of FindRandomFreeStagePosition (tests): the next call seeds them again.
void ActorPositions_ResetSequence();
