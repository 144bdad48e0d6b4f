// The particle code's transforms of points by a matrix and of vectors by a quaternion; the plain vector
// operations are cv/Vector3.h's.
#pragma once

#include <cmath>

#include "cv/Matrix4.h"
#include "cv/Vector3.h"

namespace PMath
{
inline Vector3 Transform(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                   m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                   m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}
// Rotation of a vector by a unit quaternion (w, x, y, z).
inline Vector3 Rotate(const float* q, const Vector3& v)
{
    float w = q[0], x = q[1], y = q[2], z = q[3];
    return Vector3{
        (w * w + x * x - y * y - z * z) * v.x + 2 * (x * y - w * z) * v.y + 2 * (x * z + w * y) * v.z,
        2 * (x * y + w * z) * v.x + (w * w - x * x + y * y - z * z) * v.y + 2 * (y * z - w * x) * v.z,
        2 * (x * z - w * y) * v.x + 2 * (y * z + w * x) * v.y + (w * w - x * x - y * y + z * z) * v.z};
}
} // namespace PMath
