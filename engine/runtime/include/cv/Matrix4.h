// 16 floats, row-major: m[row * 4 + column].
#pragma once

struct Matrix4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return Matrix4(); }
    float& At(int row, int column) { return m[row * 4 + column]; }
    float At(int row, int column) const { return m[row * 4 + column]; }
    Matrix4 operator*(const Matrix4& other) const
    {
        Matrix4 result;
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    sum += At(r, k) * other.At(k, c);
                }
                result.At(r, c) = sum;
            }
        }
        return result;
    }
};
