// World points projected to viewport pixels.
#include <cmath>

#include <gtest/gtest.h>

#include "cv/ScreenProjection.h"

namespace
{
// A right-handed perspective looking down -z, rows applied to column vectors.
Matrix4 Perspective(float fov_y, float aspect, float near_plane, float far_plane)
{
    // The code relies on a default Matrix4 being the identity, so entries not assigned here keep
    // the identity's values.
    Matrix4 m;
    float f = 1.0f / std::tan(fov_y / 2.0f);
    m.m[0] = f / aspect;
    m.m[5] = f;
    m.m[10] = (far_plane + near_plane) / (near_plane - far_plane);
    m.m[11] = 2.0f * far_plane * near_plane / (near_plane - far_plane);
    // Row 3, column 2: w becomes -z, so the later divide by w uses the distance in front of the
    // camera.
    m.m[14] = -1.0f;
    // Clears the identity's 1 in this corner, which would otherwise add 1 to w.
    m.m[15] = 0.0f;
    return m;
}

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    m.At(2, 3) = z;
    return m;
}

TEST(ScreenProjectionTest, IdentityMapsClipSpaceToPixels)
{
    Matrix4 identity;
    struct Case
    {
        float x, y;
        float sx, sy;
    };
    // Pixels are (x + 1) / 2 * 800 and (1 - y) / 2 * 600, y growing downwards: (0.5, 0.5) gives
    // 600 and 150.
    const Case cases[] = {{0, 0, 400, 300}, {-1, 1, 0, 0}, {1, -1, 800, 600}, {0.5f, 0.5f, 600, 150}};
    for (const Case& c : cases)
    {
        cv_screen_point_t p = CVI_ProjectToScreen(identity, identity, 800, 600, c.x, c.y, 0.3f);
        EXPECT_FLOAT_EQ(p.x, c.sx);
        EXPECT_FLOAT_EQ(p.y, c.sy);
    }
}

TEST(ScreenProjectionTest, CameraAxisProjectsToTheCentreAtAnyDepth)
{
    ScreenProjection projection;
    projection.SetProjection(Perspective(1.0f, 4.0f / 3.0f, 0.1f, 100.0f));
    // The camera sits at (2, 3, 10): the view moves the world by the opposite.
    projection.SetView(Translation(-2, -3, -10));
    // With the camera at z = 10 these are distances 1, 10 and 60.
    for (float z : {9.0f, 0.0f, -50.0f})
    {
        cv_screen_point_t p = projection.WorldToScreen(1024, 768, 2, 3, z);
        EXPECT_NEAR(p.x, 512.0f, 1e-3f) << z;
        EXPECT_NEAR(p.y, 384.0f, 1e-3f) << z;
    }
    // A point one unit right and up at distance d lands at f / (aspect d) and f / d of the half extents.
    float f = 1.0f / std::tan(0.5f);
    // The view turns (3, 4, 5) into (1, 1, -5), so d is 5; f is about 1.83, giving roughly x =
    // 652.6 and y = 243.4.
    cv_screen_point_t p = projection.WorldToScreen(1024, 768, 3, 4, 5);
    EXPECT_NEAR(p.x, (1.0f + f / (4.0f / 3.0f) / 5.0f) * 512.0f, 1e-2f);
    EXPECT_NEAR(p.y, (1.0f - f / 5.0f) * 384.0f, 1e-2f);
}

TEST(ScreenProjectionTest, WorldChangesInvalidateTheCachedProduct)
{
    ScreenProjection projection;
    // Projecting once before any change fills the cache, so a setter that failed to invalidate it
    // would show up below.
    cv_screen_point_t before = projection.WorldToScreen(100, 100, 0, 0, 0);
    EXPECT_FLOAT_EQ(before.x, 50.0f);
    projection.SetWorld(Translation(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(projection.WorldToScreen(100, 100, 0, 0, 0).x, 75.0f);
    projection.SetView(Translation(0, 0.5f, 0));
    cv_screen_point_t after = projection.WorldToScreen(100, 100, 0, 0, 0);
    EXPECT_FLOAT_EQ(after.x, 75.0f);
    // The world shift must survive SetView: x stays at 75 while y becomes (1 - 0.5) / 2 * 100 =
    // 25.
    EXPECT_FLOAT_EQ(after.y, 25.0f);
    EXPECT_FLOAT_EQ(projection.GetViewWorld().At(1, 3), 0.5f);
}

TEST(ScreenProjectionTest, GlobalProjectionServesWorldToScreen)
{
    ScreenProjection* shared = CVI_GetScreenProjection();
    shared->SetProjection(Matrix4());
    shared->SetView(Matrix4());
    shared->SetWorld(Translation(-0.5f, 0, 0));
    cv_screen_point_t p = WorldToScreen(200, 100, 0, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 50.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);
    // The shared projection outlives this test, so its world matrix goes back to the identity for
    // later users.
    shared->SetWorld(Matrix4());
}
} // namespace
