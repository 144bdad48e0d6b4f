// The actor flag word: bit names as actor type files and scripts write them.
#pragma once

#include <cstdint>

#include "cv/String.h"

enum ActorFlag : uint32_t
{
    ACTOR_FLAG_STATIC = 1u << 0,
    ACTOR_FLAG_PERMANENT = 1u << 1,
    ACTOR_FLAG_SOLID = 1u << 2,
    ACTOR_FLAG_SEETHROUGH = 1u << 3,
    ACTOR_FLAG_PROJECTILE = 1u << 4,
    ACTOR_FLAG_FRIEND_OR_FOE = 1u << 5,
    ACTOR_FLAG_AFFECTED_BY_GRAVITY = 1u << 6,
    ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES = 1u << 7,
    ACTOR_FLAG_INDESTRUCTIBLE = 1u << 9,
    ACTOR_FLAG_PROP = 1u << 10,
    ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR = 1u << 11,
    ACTOR_FLAG_WALL = 1u << 12,
    ACTOR_FLAG_WALL_CAP = 1u << 13,
    ACTOR_FLAG_DOOR = 1u << 14,
    ACTOR_FLAG_STAYS_ON_GROUND = 1u << 15,
    ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS = 1u << 17,
};

// The name of a bit, null for bits without one.
const char* GetActorFlagName(int bit);
// Comma-separated names (exact); unknown and over-long items set nothing; null or empty text gives 0.
uint32_t ParseActorFlags(const char* text);
// The names of the set bits 0..29 joined by ",".
String FormatActorFlags(uint32_t flags);
