// The spawn budget: the registered spawners and the places reserved against the level's living-enemy and
// shooter caps while spawns are under way.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/KeyValue.h"

class ActorType;
class StageObject;

class SpawnQuota
{
  public:
    // All fields 0.
    void Clear();
    // Level set-up: the spawner list emptied (keeping its storage), nothing reserved, not stopped.
    void ResetForLevel();

    // A null object is ignored; a spawner registered twice is listed twice.
    void RegisterSpawner(StageObject* object);
    // The first entry whose live object is the one given.
    void UnregisterSpawner(StageObject* object);
    int GetNumberOfSpawners() const { return spawners.Count(); }
    // The object of entry rand() mod count; null when the list is empty or that object is gone.
    StageObject* GetRandomSpawner() const;

    // Places granted (0..n) against the caps; the caller releases them once the monsters are counted as
    // living, or when it gives up.
    int32_t Reserve(int32_t n, bool shooter);
    void Release(int32_t n, bool shooter);
    // Reserves and starts the spawn at a marker (monsters at once) or a spawner actor (a delayed
    // "start_spawn_enemy" message); the number granted.
    int32_t SpawnAt(StageObject* spawner, ActorType* type, int32_t n, const char* name, float delay);
    // Once per level: every registered spawner actor is disabled.
    void StopSpawners();
    bool IsStopped() const { return stopped; }
    int32_t GetReserved() const { return reserved; }
    int32_t GetReservedShooters() const { return reservedShooters; }

  private:
    Array<StageObjectHandle> spawners;
    int32_t spare = 0;
    bool stopped = false;
    int32_t reserved = 0;
    int32_t reservedShooters = 0;
};
