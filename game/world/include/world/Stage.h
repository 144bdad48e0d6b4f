// The stage: a grid of square cells and the stage objects placed on it.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Vector3.h"
#include "world/StageObject.h"

class Stage
{
  public:
    Stage();
    ~Stage();

    // Stores position, angle and scale (scale at least 0.00001), refreshes the matrices of the object and
    // its children and re-files them.
    void SetObjectTransform(StageObject* object, const Vector3& position, float angle, float scale);
    void SetObjectPosition(StageObject* object, const Vector3& position);
};
