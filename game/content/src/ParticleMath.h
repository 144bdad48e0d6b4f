// Small vector helpers of the particle code.
#pragma once

#include <cmath>

#include "cv/Matrix4.h"
#include "cv/Vector3.h"

namespace PMath
{
inline Vector3 Add(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 Scale(const Vector3& a, float s)
{
    return Vector3{a.x * s, a.y * s, a.z * s};
}
inline float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vector3& a)
{
    return sqrtf(Dot(a, a));
}
// A zero vector stays as it is.
inline Vector3 Normalize(const Vector3& a)
{
    float l = Length(a);
    return l > 0 ? Scale(a, 1.0f / l) : a;
}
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
