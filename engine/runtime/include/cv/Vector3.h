// A point or direction in 3D and its operations; Vector3 itself stays a plain record.
#pragma once

#include <cmath>

// The members default to zero, so a plain declaration is the origin; the operations below are free
// functions that take vectors by reference and return new ones.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vector3 V3(float x, float y, float z)
{
    Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
inline Vector3 V3Add(const Vector3& a, const Vector3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 V3Sub(const Vector3& a, const Vector3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 V3Scale(const Vector3& a, float s)
{
    return V3(a.x * s, a.y * s, a.z * s);
}
inline float V3Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Order matters: X cross Y gives +Z and Y cross X gives -Z; parallel inputs give zero.
inline Vector3 V3Cross(const Vector3& a, const Vector3& b)
{
    return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float V3LengthSquared(const Vector3& a)
{
    return V3Dot(a, a);
}
inline float V3Length(const Vector3& a)
{
    return sqrtf(V3Dot(a, a));
}
// No square root: compare with a squared radius, 25 for a distance of 5.
inline float V3DistanceSquared(const Vector3& a, const Vector3& b)
{
    return V3LengthSquared(V3Sub(a, b));
}
// A zero vector stays as it is.
inline Vector3 V3Normalize(const Vector3& a)
{
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    float length = V3Length(a);
    return length > 0.0f ? V3Scale(a, 1.0f / length) : a;
}
