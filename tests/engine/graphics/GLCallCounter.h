// Counts the renderer's GL calls by putting counting functions into the entry-point table.
#pragma once

#include "cv/GLEntryPoints.h"

namespace cvtest
{
struct GLCallCounter
{
    // Wraps the state-changing entry points; Restore puts the originals back.
    void Install();
    void Restore();
    int Calls() const;
    void Reset();
    // Index counts of the DrawElements calls since the last Reset.
    int drawCount = 0;
    int lastDrawIndices = 0;
    int texParameterCalls = 0;
    int uniformCalls = 0;
    bool installed = false;
};
} // namespace cvtest
