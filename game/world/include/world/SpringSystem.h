// A small mass-and-spring simulation owned by every stage: point masses fall under a gravity vector, bounce
// on the ground and are pulled together or pushed apart by springs of a rest length and stiffness.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Vector3.h"

struct SpringPoint
{
    uint8_t active = 1;
    // Stage space: z points down, the ground is z 0.
    Vector3 position;
    Vector3 velocity;
    // Set to the gravity at the start of each step; a per-step increment of the velocity.
    Vector3 acceleration;
    // The share of a spring correction the point takes.
    float weight = 1.0f;
    float reserved = 0.0f;
};

struct Spring
{
    uint8_t active = 1;
    int32_t pointA = 0;
    int32_t pointB = 0;
    float restLength = 0.0f;
    float stiffness = 0.0f;
};

class SpringSystem
{
  public:
    // Gravity, then the springs' position corrections, then integration.
    void Step(float timeDelta);
    void ApplySprings(float timeDelta);
    void Integrate(float timeDelta);
    // Points as small squares at their depth, active springs as lines in the current colour. A point with
    // a non-finite coordinate is put back at the origin.
    void DrawDebug();

    // The index of the new point.
    int AddPoint(const Vector3& position, float weight);
    // The index of the new spring; -1 (nothing added) when a point index is not a point of the system.
    int AddSpring(int pointA, int pointB, float restLength, float stiffness);
    // Deactivated records keep their indices, so springs keep naming the right points.
    void SetPointActive(int index, bool active);
    void SetSpringActive(int index, bool active);
    void Clear();

    int GetNumberOfPoints() const { return points.Count(); }
    int GetNumberOfSprings() const { return springs.Count(); }
    // Null outside the arrays.
    SpringPoint* GetPoint(int index)
    {
        return index >= 0 && index < points.Count() ? &points[index] : nullptr;
    }
    Spring* GetSpring(int index) { return index >= 0 && index < springs.Count() ? &springs[index] : nullptr; }

    Array<SpringPoint> points;
    Array<Spring> springs;
    Vector3 gravity;
};
