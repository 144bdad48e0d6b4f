// The director's players carry the actor layer's player logic: each director record made at AddPlayer
// holds an actors::Player that spawns the actor, keeps the weapon, perks and HUD values and rides the mech.
// Installing also answers the actor layer's player services from the director, the profile and the music.
#pragma once

namespace actors
{
class Player;
}
class Player;

// The actor layer's player of a director record, null for records made elsewhere.
actors::Player* Rules_GetPlayerLogic(Player* player);
// Fills the director's player services that are still empty and the actor layer's player services.
void Rules_InstallPlayerServices();
