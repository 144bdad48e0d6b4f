/*
 * Moves a set of weighted points under gravity while springs pull linked pairs towards a rest
 * length, and can draw the result. Step sets each point's acceleration, lets the springs shift
 * positions directly, then integrates velocity and bounces points off the ground plane at z = 0,
 * where positive z is below ground. Springs refer to points by index, so both points must be added
 * before the spring that joins them. Drawing uses the same two arrays and may rewrite a point
 * whose position is no longer finite.
 */
#include "world/SpringSystem.h"

#include <cmath>

#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "world/Geometry.h"

namespace
{
uint32_t PackColor(float r, float g, float b, float a)
{
    // Scales 0..1 to 0..255 and drops the fraction, so 0.5 gives 127. The bytes are packed as
    // ARGB: r 1, g 0.5, b 0, a 1 becomes 0xFFFF7F00.
    auto channel = [](float value) { return (uint32_t)(uint8_t)(int)(value * 255.0f); };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

void SpringSystem::Step(float timeDelta)
{
    for (SpringPoint& point : points)
    {
        point.acceleration = gravity;
    }
    ApplySprings(timeDelta);
    Integrate(timeDelta);
}

void SpringSystem::ApplySprings(float timeDelta)
{
    // Springs are solved one after another, so a later spring already sees the positions that
    // earlier ones moved.
    for (const Spring& spring : springs)
    {
        if (!spring.active || spring.pointA < 0 || spring.pointA >= points.Count() || spring.pointB < 0 ||
            spring.pointB >= points.Count())
        {
            continue;
        }
        SpringPoint& a = points[spring.pointA];
        SpringPoint& b = points[spring.pointB];
        // Taken before either end moves, so both ends are corrected from the same difference.
        Vector3 difference = V3Sub(a.position, b.position);
        float distance = V3Length(difference);
        bool apart = distance >= 0.01f;
        float length = apart ? distance : 1.0f;
        // The direction below is not normalized, so dividing by length here does that job. With
        // stiffness 10, timeDelta 0.02, rest length 50 and length 60, k is 10 * 0.01 * -10 / 60 =
        // -0.0167; times the 60 long difference this moves a point of weight 1 by 1 unit towards
        // the other end.
        float k = spring.stiffness * (0.5f * timeDelta) * (spring.restLength - length) / length;
        // Coincident points are pushed apart along x.
        Vector3 direction = apart ? difference : V3(1.0f, 0.0f, 0.0f);
        if (a.active)
        {
            a.position = V3Add(a.position, V3Scale(direction, k * a.weight));
        }
        if (b.active)
        {
            b.position = V3Sub(b.position, V3Scale(direction, k * b.weight));
        }
    }
}

void SpringSystem::Integrate(float timeDelta)
{
    for (SpringPoint& point : points)
    {
        if (!point.active)
        {
            continue;
        }
        Vector3 velocity = V3Add(point.velocity, point.acceleration);
        // Moves by the mean of the old and new velocity: going from 0 to 10 with timeDelta 0.02
        // shifts the point by 0.1.
        point.position = V3Add(point.position, V3Scale(V3Add(point.velocity, velocity), timeDelta * 0.5f));
        if (point.position.z > 0.0f)
        {
            // Below the ground: back onto it with a damped bounce.
            point.position.z = 0.0f;
            velocity.z *= -0.5f;
            velocity.x *= 0.5f;
            velocity.y *= 0.5f;
        }
        point.velocity = velocity;
    }
}

void SpringSystem::DrawDebug()
{
    const float one = 1.0f;
    const float zero = 0.0f;
    const int32_t align = 0;
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(1);
    const float size = 3.0f;
    for (SpringPoint& point : points)
    {
        if (!IsFinite(point.position))
        {
            // Written back to the simulation, not just to the drawing. The spring loop below
            // relies on it, since it reads the same positions without a check of its own.
            point.position = Vector3{};
        }
        CV_Graphics_SetDepth(&point.position.z);
        float x = point.position.x - 1.5f;
        float y = point.position.y - 1.5f;
        CV_Graphics_DrawRect(&x, &y, &size, &size);
    }
    float r, g, b, a;
    CV_Graphics_GetColor(&r, &g, &b, &a);
    const uint32_t color = PackColor(r, g, b, a);
    for (const Spring& spring : springs)
    {
        if (!spring.active || spring.pointA < 0 || spring.pointA >= points.Count() || spring.pointB < 0 ||
            spring.pointB >= points.Count())
        {
            continue;
        }
        const Vector3& from = points[spring.pointA].position;
        const Vector3& to = points[spring.pointB].position;
        cv_vertex_2d_t line[2] = {{from.x, from.y, from.z, color, 0.5f, 0.5f},
                                  {to.x, to.y, to.z, color, 0.5f, 0.5f}};
        CV_Graphics_DrawLineVertices(line);
    }
}

int SpringSystem::AddPoint(const Vector3& position, float weight)
{
    SpringPoint point;
    point.position = position;
    point.weight = weight;
    points.Add(point);
    return points.Count() - 1;
}

int SpringSystem::AddSpring(int pointA, int pointB, float restLength, float stiffness)
{
    // Indices are checked against the points present now; -1 reports a refusal and nothing is
    // added.
    if (pointA < 0 || pointA >= points.Count() || pointB < 0 || pointB >= points.Count())
    {
        return -1;
    }
    Spring spring;
    spring.pointA = pointA;
    spring.pointB = pointB;
    spring.restLength = restLength;
    spring.stiffness = stiffness;
    springs.Add(spring);
    return springs.Count() - 1;
}

void SpringSystem::SetPointActive(int index, bool active)
{
    if (SpringPoint* point = GetPoint(index))
    {
        point->active = active ? 1 : 0;
    }
}

void SpringSystem::SetSpringActive(int index, bool active)
{
    if (Spring* spring = GetSpring(index))
    {
        spring->active = active ? 1 : 0;
    }
}

void SpringSystem::Clear()
{
    // Both arrays go together, because a spring left behind would hold indices into points that no
    // longer exist.
    points.Free();
    springs.Free();
}
