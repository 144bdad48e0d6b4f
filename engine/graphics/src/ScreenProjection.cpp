// World points to viewport pixels.
#include "cv/ScreenProjection.h"

// Turns world points into pixel positions by multiplying with projection, view and world and
// dividing by the fourth component. ScreenProjection holds the matrices and rebuilds its
// view-world product only after SetView or SetWorld; the free WorldToScreen uses the one shared
// instance.
cv_screen_point_t CVI_ProjectToScreen(const Matrix4& projection, const Matrix4& view_world,
                                      float viewport_width, float viewport_height, float x, float y, float z)
{
    Matrix4 m = projection * view_world;
    const float v[4] = {x, y, z, 1.0f};
    float p[4];
    for (int r = 0; r < 4; ++r)
    {
        p[r] = m.At(r, 0) * v[0] + m.At(r, 1) * v[1] + m.At(r, 2) * v[2] + m.At(r, 3) * v[3];
    }
    cv_screen_point_t point;
    // With a viewport of 800 by 600, p[0] and p[1] of 1 and p[3] of 2 give x 600 and y 150. The y
    // term is subtracted because pixel rows count downwards.
    point.x = (p[0] * 0.5f / p[3] + 0.5f) * viewport_width;
    point.y = (0.5f - p[1] * 0.5f / p[3]) * viewport_height;
    return point;
}

void ScreenProjection::SetView(const Matrix4& matrix)
{
    view = matrix;
    viewWorldValid = false;
}

void ScreenProjection::SetWorld(const Matrix4& matrix)
{
    world = matrix;
    viewWorldValid = false;
}

const Matrix4& ScreenProjection::GetViewWorld()
{
    if (!viewWorldValid)
    {
        viewWorld = view * world;
        viewWorldValid = true;
    }
    return viewWorld;
}

cv_screen_point_t ScreenProjection::WorldToScreen(float viewport_width, float viewport_height, float x,
                                                  float y, float z)
{
    return CVI_ProjectToScreen(projection, GetViewWorld(), viewport_width, viewport_height, x, y, z);
}

ScreenProjection* CVI_GetScreenProjection()
{
    static ScreenProjection projection;
    return &projection;
}

cv_screen_point_t WorldToScreen(float viewport_width, float viewport_height, float x, float y, float z)
{
    return CVI_GetScreenProjection()->WorldToScreen(viewport_width, viewport_height, x, y, z);
}
