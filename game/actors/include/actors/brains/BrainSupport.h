// Small questions the game's brains and behaviours ask of actors again and again: tags by name, whether an
// actor is alive on a stage, its target, and the damage type names.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"

class SOActor;
class Stage;
struct StageMessage;

enum ActorDamageType : int32_t
{
    DAMAGE_TYPE_NONE = 0,
    DAMAGE_TYPE_PROJECTILE = 1,
    DAMAGE_TYPE_EXPLOSION = 2,
    DAMAGE_TYPE_MELEE = 3,
    DAMAGE_TYPE_FIRE = 4,
    DAMAGE_TYPE_GAS = 5,
    DAMAGE_TYPE_LASER = 6,
    DAMAGE_TYPE_ELECTRIC = 7,
    DAMAGE_TYPE_DASH = 8,
    DAMAGE_TYPE_MISC = 9,
    DAMAGE_TYPE_SELF_DESTRUCT = 10,
    DAMAGE_TYPE_COUNT = 11,
};

// "NONE" .. "SELF_DESTRUCT"; "" outside 0..10.
const char* Actors_GetDamageTypeName(int32_t type);

// The index of a tag name in the global registry (registered when new), cached per name by the callers.
uint32_t Actors_TagIndex(const char* name);
// Whether the actor carries the tag of that name; false for null.
bool Actors_HasTag(const SOActor* actor, const char* name);
// Placed on a stage (serial non-zero) with hit points above 0.
bool Actors_IsLive(const SOActor* actor);
// The actor's target while it is a live actor, else null (the handle is left as it is).
SOActor* Actors_GetTarget(const SOActor* actor);
void Actors_SetTarget(SOActor* actor, SOActor* target);
// The actor's stage, else the current one.
Stage* Actors_GetStage(const SOActor* actor);
// The stage clock in milliseconds (0 without a stage).
int32_t Actors_Now(const SOActor* actor);
// A message of one word (with an optional text and flag) queued on the actor through its stage.
void Actors_SendCommand(SOActor* actor, uint16_t command);
void Actors_SendWord(SOActor* actor, uint16_t command, const char* text, bool flag);
// The actor's world position.
Vector3 Actors_GetPosition(const SOActor* actor);
// SOActor::GetDistanceToActor: centre distance minus both bounding radii.
float Actors_GetDistanceToActor(const SOActor* a, const SOActor* b);
// rand() / (2^31 - 1): 0 .. 1.
float Actors_RandomFraction();
