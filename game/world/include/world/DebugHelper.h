// A debug drawing kept on a stage (lines the game adds, timed shapes of the tools). The stage owns and
// destroys the helpers it is given.
#pragma once

#include <cstdint>

class DebugHelper
{
  public:
    virtual ~DebugHelper() = default;
    virtual void Draw() {}

    // Engine milliseconds; 0 for shapes that stay until the stage is freed.
    int32_t time = 0;
};
