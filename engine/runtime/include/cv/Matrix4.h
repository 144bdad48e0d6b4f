// 16 floats, row-major: m[row * 4 + column].
#pragma once

// Stores a 4x4 float matrix by value and offers its product and its inverse. Both inversion
// methods call Cofactors, which fills a local array with the adjugate and returns the determinant,
// then scale that array by the reciprocal. They differ in where the result goes and in how a zero
// determinant is handled.
struct Matrix4
{
    // The ones sit at indices 0, 5, 10 and 15, the diagonal, so a default-constructed matrix is
    // the identity; Identity() relies on this.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return Matrix4(); }
    // Row and column must each be 0..3 and are not checked: At(1, 2) is m[6], while At(0, 4) would
    // land on m[4], the start of the next row.
    float& At(int row, int column) { return m[row * 4 + column]; }
    float At(int row, int column) const { return m[row * 4 + column]; }
    Matrix4 operator*(const Matrix4& other) const
    {
        // A separate result keeps both operands intact while they are still being read, so a = a *
        // b works.
        Matrix4 result;
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    // Row r of this matrix meets column c of other, so swapping the operands
                    // generally changes the result.
                    sum += At(r, k) * other.At(k, c);
                }
                result.At(r, c) = sum;
            }
        }
        return result;
    }
    // In place, by cofactors and 1 / determinant; a singular matrix gives non-finite values (callers that
    // cannot rule one out use TryInverse).
    void Invert()
    {
        // Cofactors reads m throughout, so its output goes to a local array first. For the
        // diagonal 2, 4, 5, 1, inv[0] is 20 and the determinant 40, giving m[0] = 20 / 40 = 0.5.
        float inv[16];
        float scale = 1.0f / Cofactors(m, inv);
        for (int i = 0; i < 16; ++i)
        {
            m[i] = inv[i] * scale;
        }
    }
    // The inverse into *out, as Invert computes it; false for a singular matrix (zero determinant), leaving
    // *out as it was.
    bool TryInverse(Matrix4* out) const
    {
        float inv[16];
        float det = Cofactors(m, inv);
        // Only an exact zero is refused; a very small determinant still goes on to the division.
        if (det == 0.0f)
        {
            return false;
        }
        float scale = 1.0f / det;
        for (int i = 0; i < 16; ++i)
        {
            // The source is no longer read here, so out may point to this same matrix.
            out->m[i] = inv[i] * scale;
        }
        return true;
    }

  private:
    // The transposed cofactor matrix (the adjugate) of a into inv; returns the determinant.
    static float Cofactors(const float* a, float* inv)
    {
        // inv must not overlap a, since later entries still read all of a.
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Expands along the first row of a, whose cofactors were stored as the first column of
        // inv.
        return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    }
};
