// Command messages queued on actors, at once or after a delay.
#pragma once

#include <cstdint>

#include "cv/KeyValue.h"
#include "cv/String.h"

// Every field zero or empty except those the command needs.
struct StageMessage
{
    // The actor event id (a command word).
    uint16_t command = 0;
    // Stage time in milliseconds; stamped when the message is queued on an actor.
    uint32_t time = 0;
    // A further object whose meaning the command defines.
    StageObjectHandle handle;
    StageObjectHandle sender;
    String text;
    bool flag = false;
    // An index the sender chooses; delayed messages can be found and removed by it.
    int32_t parameter = 0;
    float amount = 0.0f;
    void* data = nullptr;
};

// A message kept on an object until the stage clock has passed its due time.
struct StageDelayedMessage
{
    uint32_t startTime = 0;
    uint32_t dueTime = 0;
    StageObjectHandle target;
    StageMessage message;
};
