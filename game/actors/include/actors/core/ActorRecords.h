// The small records that pass between the stage, the actors and their brains each frame.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class SOActor;
class Stage;

// The control input a brain writes each frame; the player brains add their own control fields.
struct ActorInput
{
    Vector3 movement;
};

// One contact between two actors, handed to both brains; a brain that clears respond stops the handling.
struct ActorContact
{
    SOActor* actor = nullptr;
    SOActor* other = nullptr;
    bool respond = true;
    Vector3 point;
    // From the moving actor towards the other.
    Vector3 normal;
};

// The last damage an actor took; the damage hooks may lower the amount.
struct ActorDamage
{
    int32_t time = -10000;
    // Index into "NONE", "PROJECTILE", "EXPLOSION" ... "SELF_DESTRUCT".
    int32_t type = 0;
    float amount = 0.0f;
    ActorHandle target;
    ActorHandle source;
};

// What the HUD pass hands to a brain that draws its own HUD parts.
struct ActorHUDContext
{
    Stage* stage = nullptr;
    // The game's HUD object (the screens layer's), opaque here.
    void* hud = nullptr;
    int32_t playerIndex = -1;
};
