// What some AI behaviours need of the actor type that lists them: an animation whose event sends a command word
// the behaviour waits for. Without it the behaviour does nothing (a teleport that never jumps), so the tools
// say so.
#pragma once

#include "cv/String.h"

class ActorType;

struct AIBehaviorNeed
{
    const char* behavior;
    const char* animation;
    // Sent by an event of that animation.
    const char* commandWord;
};

// Every need, in the order the modding guide's behaviour table lists them; the list ends with a null behaviour.
const AIBehaviorNeed* AIBehavior_GetNeeds();

// One line per need of the type's behaviours that the type's animations do not meet, empty when none:
// "MonsterTeleport needs an animation 'teleport_start' whose event sends the command word 'teleport'."
String ActorType_DescribeUnmetBehaviorNeeds(const ActorType& type);
