// Timed supply drops: weapons and boosters the loot list picks at a steady rhythm, and the mech parts that
// the mech, the kill streak and energy pick-ups call for.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class ActorType;
class SOActor;

class SupplyManager
{
  public:
    static constexpr int kMechPartCount = 6;

    // The level's "supply_timer" (20 in survival), stretched on the Aether and Eldritch planes; 0 switches
    // the timed drops off.
    void SetInterval(float seconds);
    void Update(float dt);
    // One weapon or booster at a free spot near the position (radius > 0) or anywhere; the pick-up or null.
    SOActor* DropSupplyItem(const Vector3* position, bool weaponAllowed, float radius);
    // Mech parts at free spots, handed out in turn.
    void DropSupplies(int count);

    bool IsDisabled() const { return disabled; }
    int32_t GetInterval() const { return interval; }
    int32_t GetLastDropTime() const { return lastDropTime; }
    int32_t GetNextSupply() const { return nextSupply; }
    // The drop rhythm's speed factor from the players' "supply_speed_increase".
    float GetSpeedFactor() const;
    // The name of mech part i (0-based), "actors/pick-ups/mech-part-<i + 1>.xml".
    static const char* GetMechPartName(int index);

  private:
    bool disabled = false;
    int32_t lastDropTime = 0;
    int32_t interval = 30000;
    int32_t nextSupply = 0;
};
