// The level's pilotable mech: created parked at level set-up, mounted and ejected by the players' logic,
// drained while ridden, crushing small obstacles it walks into, and announced when it is charged.
#pragma once

#include <cstdint>

#include "cv/KeyValue.h"
#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class Player;
class SOActor;
class Stage;

class MechManager
{
  public:
    static constexpr float kChargedEnergy = 30.0f;
    // A full charge; god mode raises it for its level.
    static constexpr float kDefaultMaxEnergy = 30.0f;
    // Energy lost per second of scaled time at armour 0.
    static constexpr float kDrainPerSecond = 2.4f;

    // Creates the mech parked at the marker "player_1" with the weapons of the player's character; the mech
    // actor or null.
    SOActor* Setup(Stage* stage, Player* player);
    // While ridden: drains the energy and crushes what the mech walks into; false once the energy is gone.
    bool Update(Stage* stage, float dt);
    void Mount(int playerIndex, bool report);
    void Eject();
    // Clamped to 0 .. max energy; reaching the charge from below with notify announces it.
    void SetEnergy(bool notify, float value);
    // The stage command "mech_part_tutorial": the energy tutorial while the mech is not full, else the
    // mech's.
    void ShowPartTutorial();

    SOActor* GetMechActor() const;
    Vector3 GetPosition() const;
    float GetEnergy() const { return energy; }
    float GetMaxEnergy() const { return maxEnergy; }
    void SetMaxEnergy(float value) { maxEnergy = value; }
    bool IsCharged() const { return energy >= kChargedEnergy; }
    int32_t GetRider() const { return rider; }
    int32_t GetArmour() const { return armour; }
    StageObject* GetLowEnergyEmitter() const { return lowEnergyEmitter.Get(); }

    // Both arm weapons' "ranged_command_index" back to 0.
    void ResetWeaponCommands();
    // Removes the perks a rider left on the mech (ids not beginning with "MECH_").
    void RemoveRiderPerks();
    // The rider's own actor's perks onto the mech.
    void CopyRiderPerks(int playerIndex);

  private:
    void Invalidate(int flag);
    void PlaySound(const char* name);

    ActorHandle mech;
    float energy = 0.0f;
    float maxEnergy = kDefaultMaxEnergy;
    int32_t rider = -1;
    int32_t armour = 0;
    int32_t riderScheme = 4;
    int32_t spare = 0;
    StageObjectHandle lowEnergyEmitter;
};

// The actor layer's player services of the mech answered by the director's mech manager.
void Rules_InstallMechServices();
