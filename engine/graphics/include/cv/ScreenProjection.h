// Projection of world points to viewport pixels through the renderer's transforms.
#pragma once

#include "cv/Matrix4.h"

struct cv_screen_point_t
{
    float x;
    float y;
};

// M = projection x view_world, p = M x (x, y, z, 1); x to the right, y downward, in viewport pixels.
// A point in the camera plane (p.w of 0) has no defined projection.
cv_screen_point_t CVI_ProjectToScreen(const Matrix4& projection, const Matrix4& view_world,
                                      float viewport_width, float viewport_height, float x, float y, float z);

// The transforms WorldToScreen projects through, with the view x world product cached until either changes.
// The renderer keeps one and updates it as its stacks are pushed and popped.
class ScreenProjection
{
  public:
    void SetProjection(const Matrix4& matrix) { projection = matrix; }
    void SetView(const Matrix4& matrix);
    void SetWorld(const Matrix4& matrix);
    const Matrix4& GetViewWorld();
    cv_screen_point_t WorldToScreen(float viewport_width, float viewport_height, float x, float y, float z);

  private:
    Matrix4 projection;
    Matrix4 view;
    Matrix4 world;
    Matrix4 viewWorld;
    bool viewWorldValid = false;
};

// The renderer's projection record, used by WorldToScreen.
ScreenProjection* CVI_GetScreenProjection();
cv_screen_point_t WorldToScreen(float viewport_width, float viewport_height, float x, float y, float z);
