// Summoning waves: monster power released over a time and turned into monsters of the level's roster at the
// spawners of the spawn budget.
#include <cmath>
#include <cstdlib>

#include "actors/types/ActorType.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/GameMode.h"
#include "rules/modes/SurvivalMode.h"
#include "rules/modes/WavesMode.h"
#include "rules/progress/MetaGame.h"

namespace
{
constexpr float kSpawnDelay = 2.0f;
} // namespace

SummoningWave::SummoningWave(int32_t total, float duration) : duration(duration), total(total) {}

void SummoningWave::Update(float dt)
{
    // The clock stands still while the pending power can pay for the chosen monster. An empty roster
    // holds nothing to pay for: its power stays pending and the wave still runs out.
    if (pending < 1 || rosterEmpty || (chosen && chosenCost > pending))
    {
        elapsed += dt;
    }
    int32_t n = GetNumberToRelease();
    if (n >= 0)
    {
        Spawn(n);
    }
}

bool SummoningWave::IsFinished() const
{
    return elapsed >= duration && released >= total;
}

int32_t SummoningWave::ReleaseForFraction(float f)
{
    int32_t n;
    if (f >= 1.0f || !(f == f))
    {
        n = total - released > 0 ? total - released : 0;
        released = total;
        return n;
    }
    int32_t target = (int32_t)(f * (float)total);
    n = target - released;
    released = target;
    return n;
}

int32_t SummoningWave::GetNumberToRelease()
{
    return ReleaseForFraction(elapsed / duration);
}

void SummoningWave::Spawn(int32_t power)
{
    pending += power > 0 ? power : 0;
    if (pending < 1)
    {
        return;
    }
    GameDirector& director = GameDirector::Get();
    SpawnQuota& quota = director.GetSpawnQuota();
    MetaGame& meta = MetaGame::Get();
    do
    {
        if (!chosen)
        {
            MonsterEntry entry = meta.PickRandomMonster();
            rosterEmpty = entry.actorType.IsEmpty();
            if (rosterEmpty)
            {
                return;
            }
            chosenType = ActorTypeRegistry::Global().GetActorType(entry.actorType.CStr(), true);
            chosenCost = entry.power;
            rosterText = entry.actorType;
            chosen = true;
        }
        if (chosenCost == 0)
        {
            return;
        }
        // Everything released: the remainder comes out even when it is smaller than the cost.
        if (pending < chosenCost && released < total)
        {
            return;
        }
        StageObject* spawner = quota.GetRandomSpawner();
        if (spawner == nullptr)
        {
            pending = 0;
            return;
        }
        String elite = meta.PickRandomElite().upgrade;
        if (meta.GetActiveDifficulty() <= 0)
        {
            // No elites on the Normal Plane.
            elite = String();
        }
        int32_t count =
            quota.SpawnAt(spawner, chosenType, pending / chosenCost + 1, elite.CStr(), kSpawnDelay);
        pending -= chosenCost * count;
        chosenType = nullptr;
        chosenCost = 0;
        chosen = false;
        rosterText = String();
        if (count == 0)
        {
            return;
        }
    } while (pending >= 1);
}

PulseSummoningWave::PulseSummoningWave(int32_t power, float duration)
    : SummoningWave(
          (int32_t)(GameDirector::Get().GetLevelParameters().creatureCountMultiplier * (float)power),
          duration)
{
}

int32_t PulseSummoningWave::GetNumberToRelease()
{
    if (duration < 1e-6f)
    {
        duration = 1e-6f;
    }
    float f = truncf(elapsed * 5.0f / duration) * 0.2f;
    return ReleaseForFraction(f);
}

GameMode* Rules_CreateGameMode(int gameType)
{
    if (gameType == 0)
    {
        return new WavesMode();
    }
    if (gameType == 1)
    {
        return new SurvivalMode();
    }
    return nullptr;
}
