// The simulated controls of one automatically played player slot: it walks (to the nearest collectible, a
// random spot, or a statue while riding the mech), aims and fires at the nearest visible hostile actor,
// boards the mech when close, and presses ability, melee and level-up on random timers, only through the
// player's gamepad sticks and buttons (or the mouse cursor for aiming without a gamepad). Main thread only.
#pragma once

#include <cstdint>

#include "actors/collision/ActorPositions.h"
#include "cv/Array.h"
#include "world/DebugHelper.h"
#include "world/StageObjectPool.h"

class SOActor;
class Stage;

class AutoPlayerInput
{
  public:
    // Active, not skipped, path and handles cleared, timers 0, the index stored, the start time now.
    void Reset(int32_t index);
    // One step for the slot's player.
    void Update();
    // The walking direction along the path, planning a new one when it is used up.
    Vector2 ComputeMoveDirection(SOActor* actor);
    void ApplyMove(float x, float y);
    void ApplyAim(SOActor* actor, float x, float y);
    SOActor* FindTarget(SOActor* actor, bool keepStatue, bool wide);
    SOActor* FindCollectible(SOActor* actor);

    // The planned way; the next waypoint is the last element.
    ActorWaypointList path;
    ActorHandle target;
    int32_t nextTargetSearch = 0;
    ActorHandle collectible;
    int32_t nextCollectibleSearch = 0;
    int32_t nextAbility = 0;
    int32_t nextMelee = 0;
    int32_t nextLevelUp = 0;
    bool active = false;
    bool skipped = false;
    int32_t playerIndex = -1;
    // Seconds since the epoch at the last reset.
    int64_t startTime = 0;

  private:
    int32_t Now(SOActor* actor) const;
    void SetButton(int code, bool held);
};

// Set when a player levels up; the auto player empties its slots' paths and clears it.
bool AutoPlayerInput_IsDropPathRequested();
void AutoPlayerInput_SetDropPathRequest(bool requested);
