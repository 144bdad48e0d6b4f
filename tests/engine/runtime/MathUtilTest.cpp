// The runtime's shared numeric helpers: Clamp, Clamp01, the V3 vector operations and Matrix4's inverses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cv/MathUtil.h"
#include "cv/Matrix4.h"
#include "cv/Vector3.h"

namespace
{
// Checks the numeric helpers against values worked out by hand and against properties that must
// hold, such as a matrix times its inverse giving the identity. The edge inputs are infinities,
// NaN, the zero vector and singular matrices. ExpectIdentity and KnownTransform serve the matrix
// tests.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void ExpectIdentity(const Matrix4& m)
{
    for (int i = 0; i < 16; ++i)
    {
        // Indices 0, 5, 10 and 15 form the diagonal, whether the storage runs by rows or by
        // columns.
        EXPECT_NEAR(m.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << "element " << i;
    }
}

// A rotation about z by 30 degrees, a non-uniform scale and a translation.
Matrix4 KnownTransform()
{
    Matrix4 m;
    float c = cosf(0.5235988f);
    float s = sinf(0.5235988f);
    // The scale factors 2, 3 and 0.5 multiply whole columns, so scaling applies before rotation.
    // Elements not assigned here keep what the default constructor gives them.
    m.At(0, 0) = 2.0f * c;
    m.At(0, 1) = -3.0f * s;
    m.At(1, 0) = 2.0f * s;
    m.At(1, 1) = 3.0f * c;
    m.At(2, 2) = 0.5f;
    m.At(0, 3) = 10.0f;
    m.At(1, 3) = -4.0f;
    m.At(2, 3) = 7.0f;
    return m;
}
} // namespace

TEST(MathUtil, ClampKeepsValuesInsideAndTakesTheNearerBound)
{
    struct Case
    {
        float value, low, high, expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f},  {-0.1f, 0.0f, 1.0f, 0.0f}, {1.1f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},  {1.0f, 0.0f, 1.0f, 1.0f},  {-kInf, -2.0f, 3.0f, -2.0f},
        {kInf, -2.0f, 3.0f, 3.0f}, {5.0f, 4.0f, 4.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Clamp(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;
        // Only the rows with the range 0 to 1 have an expected value that also fits Clamp01.
        if (c.low == 0.0f && c.high == 1.0f)
        {
            EXPECT_EQ(Clamp01(c.value), c.expected) << c.value;
        }
    }
    // Integers are clamped as integers; a NaN passes through both forms.
    EXPECT_EQ(Clamp(-3, 0, 9), 0);
    EXPECT_EQ(Clamp(12, 0, 9), 9);
    EXPECT_EQ(Clamp(4, 0, 9), 4);
    // NaN compares unequal even to itself, so isnan is needed instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Clamp(kNaN, 0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Clamp01(kNaN)));
    static_assert(Clamp01(2.0f) == 1.0f, "usable in constant expressions");
}

TEST(MathUtil, VectorOperations)
{
    Vector3 a = V3(1.0f, 2.0f, 3.0f);
    Vector3 b = V3(-2.0f, 0.5f, 4.0f);
    Vector3 cross = V3Cross(a, b);
    // The cross product is (6.5, -10, 4.5), perpendicular to both inputs: 6.5 - 20 + 13.5 = 0 for
    // a and -13 - 5 + 18 = 0 for b.
    EXPECT_FLOAT_EQ(V3Dot(cross, a), 0.0f);
    EXPECT_FLOAT_EQ(V3Dot(cross, b), 0.0f);
    EXPECT_FLOAT_EQ(V3Dot(a, b), 11.0f);
    EXPECT_FLOAT_EQ(V3DistanceSquared(a, b), 9.0f + 2.25f + 1.0f);
    EXPECT_FLOAT_EQ(V3Length(V3Normalize(b)), 1.0f);
    // A zero vector has no direction; it must come back as zero, not as NaN from a division by its
    // length.
    Vector3 zero = V3Normalize(Vector3{});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(MathUtil, InverseTimesTheMatrixIsTheIdentity)
{
    Matrix4 m = KnownTransform();
    Matrix4 inPlace = m;
    inPlace.Invert();
    ExpectIdentity(inPlace * m);
    ExpectIdentity(m * inPlace);

    Matrix4 checked;
    ASSERT_TRUE(m.TryInverse(&checked));
    for (int i = 0; i < 16; ++i)
    {
        // Exact equality, without a tolerance: both inversions must agree to the last bit.
        EXPECT_EQ(checked.m[i], inPlace.m[i]) << "element " << i;
    }
}

TEST(MathUtil, SingularMatrixIsRefusedOrNonFinite)
{
    // Row 2 is twice row 0; whole numbers keep the determinant exactly zero.
    const float rows[16] = {1, 2, 3, 4, 0, 1, 5, 2, 2, 4, 6, 8, 0, 0, 0, 1};
    Matrix4 singular;
    for (int i = 0; i < 16; ++i)
    {
        singular.m[i] = rows[i];
    }
    // Filled with known values beforehand, so that any write by the refused call shows up.
    Matrix4 out = KnownTransform();
    EXPECT_FALSE(singular.TryInverse(&out));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(out.m[i], KnownTransform().m[i]) << "left as it was, element " << i;
    }

    Matrix4 zero;
    for (float& v : zero.m)
    {
        v = 0.0f;
    }
    EXPECT_FALSE(zero.TryInverse(&out));
    zero.Invert();
    // Invert is called without a result to check, so a singular input must show as infinity or NaN
    // in the elements.
    EXPECT_FALSE(std::isfinite(zero.m[0]));
}
