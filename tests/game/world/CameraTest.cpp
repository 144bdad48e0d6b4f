/*
 * Checks SOCamera against numbers worked out by hand: lens defaults, orientation, screen
 * conversion, frustum tests, depth offset, copying and which cameras get saved. The fixture
 * installs TestScreenSize, which reports two globals, so a camera built inside a test sees a
 * screen size that the test controls. A test that changes the globals has to do so before it
 * constructs the camera meant to see them. Height runs along negative z from the ground at z = 0,
 * and pixel rows count downward. The last test also needs the stage object pool, which it sets up
 * and takes down itself.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"

namespace
{
// AspectFromTheScreen leaves both sizes at 0, so SetUp restores them before each test. Otherwise
// expectations such as the screen centre at (400, 300) would depend on test order.
int g_screenWidth = 800;
int g_screenHeight = 600;

void TestScreenSize(int* width, int* height)
{
    *width = g_screenWidth;
    *height = g_screenHeight;
}

// Every camera test runs against a known screen size.
class CameraTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_screenWidth = 800;
        g_screenHeight = 600;
        SOCamera_SetScreenSizeFunction(&TestScreenSize);
    }
    // Unhooks the callback so that later tests in the same program do not go on reading these
    // globals.
    void TearDown() override { SOCamera_SetScreenSizeFunction(nullptr); }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Multiplies rows 2 and 3 of the view-projection matrix by the column vector (p, 1) and divides
// depth by w. Here w is the distance along the view direction, so p must not lie in the plane
// through the eye, where w is 0.
float ClipDepth(SOCamera& camera, const Vector3& p)
{
    const Matrix4& m = camera.GetViewProjectionMatrix();
    float z = m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    float w = m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3);
    return z / w;
}

// A game-like camera: high above the ground (negative z) looking down at a slant.
void PlaceGameCamera(SOCamera& camera)
{
    camera.LookAt(V3(500, 900, -800), V3(500, 400, 0), V3(0, 0, -1));
}
} // namespace

TEST_F(CameraTest, DefaultsAndDepthRange)
{
    SOCamera camera;
    EXPECT_FLOAT_EQ(camera.GetNearZ(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetFarZ(), 10000.0f);
    EXPECT_NEAR(camera.GetFieldOfView(), M_PI / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(camera.GetAspectRatio(), 800.0f / 600.0f);
    const Matrix4& p = camera.GetProjectionMatrix();
    // 1 / tan(30 degrees) is sqrt(3), and dividing by the aspect 1.333 gives about 1.299 for x.
    // The y entry does not depend on the aspect; its negative sign flips y.
    EXPECT_NEAR(p.At(0, 0), sqrtf(3.0f) / (800.0f / 600.0f), 1e-5);
    EXPECT_NEAR(p.At(1, 1), -sqrtf(3.0f), 1e-5);
    // These are far / (far - near) and -near * far / (far - near), with near = 1. Depth at
    // distance z is then 10000 / 9999 * (1 - 1 / z), which is 0 at z = 1 and 1 at z = 10000.
    EXPECT_NEAR(p.At(2, 2), 10000.0f / 9999.0f, 1e-6);
    EXPECT_NEAR(p.At(2, 3), -10000.0f / 9999.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.At(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(p.At(3, 3), 0.0f);

    // The default view looks along +z.
    ExpectNear(camera.GetForwardVector(), V3(0, 0, 1), 1e-6f);
    EXPECT_NEAR(ClipDepth(camera, V3(0, 0, 1)), 0.0f, 1e-6);
    EXPECT_NEAR(ClipDepth(camera, V3(0, 0, 10000)), 1.0f, 1e-6);
    EXPECT_EQ(camera.GetKind(), (uint32_t)SO_KIND_CAMERA);
}

TEST_F(CameraTest, AspectFromTheScreen)
{
    struct Case
    {
        int width, height;
        float aspect;
    };
    // Dividing by a height of 0 would give infinity, or NaN for 0 x 0. Both cases must fall back
    // to 1 so that the projection stays finite.
    const Case cases[] = {{800, 600, 800.0f / 600.0f}, {600, 800, 0.75f}, {800, 0, 1.0f}, {0, 0, 1.0f}};
    for (const Case& c : cases)
    {
        g_screenWidth = c.width;
        g_screenHeight = c.height;
        SOCamera camera;
        EXPECT_FLOAT_EQ(camera.GetAspectRatio(), c.aspect) << c.width << "x" << c.height;
        EXPECT_TRUE(std::isfinite(camera.GetProjectionMatrix().At(0, 0)));
    }
}

TEST_F(CameraTest, EulerAnglesRoundTripAwayFromThePoles)
{
    // Each z angle stays strictly between -pi/2 and pi/2, with 1.4 the closest. At those ends x
    // and y turn about the same axis and the triple cannot be recovered. The x and y angles may
    // pass pi/2, as -2.5 and 2.8 do.
    const Vector3 cases[] = {V3(0, 0, 0),         V3(0.3f, 0, 0),        V3(0, 0.4f, 0),
                             V3(0, 0, 0.5f),      V3(0.3f, -0.7f, 1.1f), V3(-2.5f, 1.0f, -0.9f),
                             V3(1.2f, 2.8f, 1.4f)};
    for (const Vector3& angles : cases)
    {
        SOCamera camera;
        camera.SetEulerAngles(angles);
        const CameraQuaternion& q = camera.GetOrientation();
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5);
        ExpectNear(camera.GetEulerAngles(), angles, 1e-4f);
    }
}

TEST_F(CameraTest, EulerAnglesAtThePole)
{
    SOCamera camera;
    CameraQuaternion q;
    q.w = q.x = q.y = q.z = 0.5f; // qy qx + w qz = 0.5 exactly
    camera.SetOrientation(q);
    Vector3 angles = camera.GetEulerAngles();
    EXPECT_NEAR(angles.x, -M_PI / 2.0, 1e-6);
    // The y angle is expected to be negative zero. EXPECT_EQ treats -0 and 0 as equal, hence the
    // separate sign check.
    EXPECT_EQ(angles.y, 0.0f);
    EXPECT_TRUE(std::signbit(angles.y));
    EXPECT_NEAR(angles.z, -M_PI / 2.0, 1e-6);

    // w is still 0.5, so the sum becomes -0.25 - 0.2500005 = -0.5000005. An arcsine of twice that
    // would be NaN, so values slightly past the pole must be handled as the pole itself.
    q.x = -0.5f;
    q.y = 0.5f;
    q.z = -0.500001f; // just past the other pole
    camera.SetOrientation(q);
    angles = camera.GetEulerAngles();
    EXPECT_NEAR(angles.x, 2.0 * atan2(-0.5, 0.5), 1e-6);
    EXPECT_TRUE(std::signbit(angles.y));
    EXPECT_NEAR(angles.z, M_PI / 2.0, 1e-6);
}

TEST_F(CameraTest, LookAtPlacesAndTurnsTheCamera)
{
    SOCamera camera;
    PlaceGameCamera(camera);
    ExpectNear(camera.GetPosition(), V3(500, 900, -800), 1e-3f);
    Vector3 forward = V3Normalize(V3(0, -500, 800));
    ExpectNear(camera.GetForwardVector(), forward, 1e-5f);
    // Right and up are orthogonal to forward; up leans toward the given -z.
    EXPECT_NEAR(V3Dot(camera.GetRightVector(), forward), 0.0f, 1e-5);
    EXPECT_NEAR(V3Dot(camera.GetUpVector(), forward), 0.0f, 1e-5);
    // Taking the forward part out of (0, 0, -1) leaves about (0, -0.45, -0.28), which normalises
    // to (0, -0.85, -0.53).
    EXPECT_LT(camera.GetUpVector().z, 0.0f);
    ExpectNear(camera.GetRightVector(), V3(1, 0, 0), 1e-5f);
    // The target projects to the screen centre.
    Vector3 screen = camera.WorldToScreen(V3(500, 400, 0));
    EXPECT_NEAR(screen.x, 400.0f, 1e-2);
    EXPECT_NEAR(screen.y, 300.0f, 1e-2);
}

TEST_F(CameraTest, LookAtWithUpAlongTheViewDirection)
{
    SOCamera camera;
    // Up is parallel to the view direction, so their cross product is zero and cannot be
    // normalised. Bending up to (0, -0.5, 1) leaves (0, -0.5, 0) at right angles to the view,
    // which gives a usable up of -y.
    camera.LookAt(V3(0, 0, -100), V3(0, 0, 0), V3(0, 0, 1));
    const CameraQuaternion& q = camera.GetOrientation();
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5);
    ExpectNear(camera.GetForwardVector(), V3(0, 0, 1), 1e-5f);
    // The up vector was bent by -0.5 in y: the camera's up is -y.
    ExpectNear(camera.GetUpVector(), V3(0, -1, 0), 1e-5f);
}

TEST_F(CameraTest, ScreenConversionsAtTheCorners)
{
    SOCamera camera;
    PlaceGameCamera(camera);
    const float corners[][2] = {{0, 0}, {800, 0}, {0, 600}, {800, 600}, {400, 300}, {123, 456}};
    for (const auto& corner : corners)
    {
        Vector3 world = camera.ScreenToWorld(corner[0], corner[1]);
        Vector3 back = camera.WorldToScreen(world);
        EXPECT_NEAR(back.x, corner[0], 0.25f) << corner[0] << "," << corner[1];
        EXPECT_NEAR(back.y, corner[1], 0.25f) << corner[0] << "," << corner[1];
    }
    // The top-left pixel lies on the frustum corner (-1, +1, -1).
    const CameraFrustum& frustum = camera.GetFrustum();
    // Pixel rows grow downward, so pixel (0, 0) belongs to y = +1. Corner 1 is the opposite one,
    // (+1, -1), and the two checks together pin the direction of both axes.
    ExpectNear(camera.ScreenToWorld(0, 0), frustum.corners[2], 1e-3f, "top left");
    ExpectNear(camera.ScreenToWorld(800, 600), frustum.corners[1], 1e-3f, "bottom right");
    // The ground point seen in a corner stays on the ray from the eye through that pixel.
    Vector3 nearPoint = camera.ScreenToWorld(800, 0);
    Vector3 ray = V3Normalize(V3Sub(nearPoint, camera.GetPosition()));
    // The eye is at z = -800, so scaling the ray by 800 / ray.z ends on the ground at z = 0. This
    // needs ray.z > 0, which holds here even for the top edge of the screen.
    Vector3 ground = V3Add(camera.GetPosition(), V3Scale(ray, 800.0f / ray.z));
    Vector3 screen = camera.WorldToScreen(ground);
    EXPECT_NEAR(screen.x, 800.0f, 0.25f);
    EXPECT_NEAR(screen.y, 0.0f, 0.25f);
    EXPECT_GT(screen.z, 0.0f);
}

TEST_F(CameraTest, FrustumEdges)
{
    SOCamera camera;
    camera.SetPerspective(10, 1000, (float)M_PI / 2.0f, 1.0f); // 90 degrees: the side planes are x = +-z
    camera.LookAt(V3(0, 0, 0), V3(0, 0, 1), V3(0, -1, 0));
    struct Case
    {
        const char* what;
        Vector3 centre;
        float radius;
        bool inside;
    };
    // A point lies (x - z) / sqrt(2) outside the right plane. For (105, 0, 100) that is 3.5, less
    // than the radius 5, so the sphere reaches in; for (110, 0, 100) it is 7.1 and the sphere is
    // out.
    const Case cases[] = {
        {"on the axis", V3(0, 0, 100), 0, true},
        {"just inside the right plane", V3(99.9f, 0, 100), 0, true},
        {"just outside the right plane", V3(100.5f, 0, 100), 0, false},
        {"outside but reaching in", V3(105, 0, 100), 5, true},
        {"outside beyond its radius", V3(110, 0, 100), 5, false},
        {"behind the camera", V3(0, 0, -5), 0, false},
        {"beyond the far plane", V3(0, 0, 1001), 0, false},
        {"just before the far plane", V3(0, 0, 999.9f), 0, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(camera.IsSphereInsideFrustum(c.centre, c.radius), c.inside) << c.what;
        if (c.radius == 0)
        {
            EXPECT_EQ(camera.IsPointInsideFrustum(c.centre), c.inside) << c.what;
        }
    }
    // Planes are normalised.
    for (const float* plane : camera.GetFrustum().planes)
    {
        // Comparing a plane distance with a radius in world units only works when the normal has
        // length 1.
        EXPECT_NEAR(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2], 1.0f, 1e-5);
    }
    // The box test uses the whole diagonal as radius.
    GeometryBox box;
    box.minimum = V3(1100, -5, 100);
    box.maximum = V3(1110, 5, 110);
    EXPECT_FALSE(camera.IsBoxInsideFrustum(box));
    // The centre (115, 0, 105) is 10 / sqrt(2), about 7.1, outside the right plane, which is less
    // than the diagonal of 17.3. The test leans toward keeping a box, so true does not prove that
    // part of it is visible.
    box.minimum = V3(110, -5, 100);
    box.maximum = V3(120, 5, 110);
    EXPECT_TRUE(camera.IsBoxInsideFrustum(box)); // 10 beyond the plane, diagonal about 17

    GeometryBox bounds = camera.GetFrustumBounds();
    for (const Vector3& corner : camera.GetFrustum().corners)
    {
        EXPECT_GE(corner.x, bounds.minimum.x);
        EXPECT_LE(corner.x, bounds.maximum.x);
        EXPECT_GE(corner.z, bounds.minimum.z);
        EXPECT_LE(corner.z, bounds.maximum.z);
    }
    // At 90 degrees and aspect 1 the half width at the far plane is 1000 * tan(45 degrees) = 1000.
    EXPECT_NEAR(bounds.maximum.z, 1000.0f, 0.1f);
    EXPECT_NEAR(bounds.maximum.x, 1000.0f, 0.1f);
    EXPECT_NEAR(bounds.minimum.x, -1000.0f, 0.1f);
}

TEST_F(CameraTest, DepthOffsetRewritesOnlyTheProjection)
{
    SOCamera camera;
    PlaceGameCamera(camera);
    // Both matrices are copied by value, so SetDepthOffset cannot change what the comparisons
    // below use.
    Matrix4 viewProjection = camera.GetViewProjectionMatrix();
    Matrix4 projection = camera.GetProjectionMatrix();
    camera.SetDepthOffset(0.25f);
    const Matrix4& p = camera.GetProjectionMatrix();
    // The offset is added to far and near in the numerators, while far - near stays 9999. The
    // factor 1.25 in the next entry is near + offset.
    EXPECT_FLOAT_EQ(p.At(2, 2), (10000.0f + 0.25f) / 9999.0f);
    EXPECT_FLOAT_EQ(p.At(2, 3), -(10000.0f + 0.25f) * 1.25f / 9999.0f);
    EXPECT_FLOAT_EQ(p.At(0, 0), projection.At(0, 0));
    EXPECT_FLOAT_EQ(p.At(1, 1), projection.At(1, 1));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(camera.GetViewProjectionMatrix().m[i], viewProjection.m[i]) << i;
    }
    // A new offset replaces the previous one instead of adding to it, so 0 brings back the
    // original projection.
    camera.SetDepthOffset(0.0f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().m[i], projection.m[i]) << i;
    }
}

TEST_F(CameraTest, FlyAnglesRestoreTheView)
{
    const Vector3 targets[] = {V3(500, 400, 0), V3(900, 900, 0), V3(100, 950, -700)};
    for (const Vector3& target : targets)
    {
        SOCamera camera;
        camera.LookAt(V3(500, 900, -800), target, V3(0, 0, -1));
        // The angles carry no position, so that is set separately on the restored camera.
        // Comparing forward alone would miss a roll, which is why up is compared too.
        Vector3 angles = camera.GetFlyAngles();
        SOCamera restored;
        restored.transform.position = V3(500, 900, -800);
        restored.SetAngles(angles);
        ExpectNear(restored.GetForwardVector(), camera.GetForwardVector(), 1e-4f);
        ExpectNear(restored.GetUpVector(), camera.GetUpVector(), 1e-4f);
    }
}

TEST_F(CameraTest, AssignCopiesTheLens)
{
    SOCamera source;
    // These values differ from the defaults, and aspect 2 also from the 4:3 screen, so anything
    // Assign leaves out shows up. The field of view is covered by the matrix comparison.
    source.SetPerspective(100, 5000, 0.5235988f, 2.0f);
    PlaceGameCamera(source);
    SOCamera copy;
    copy.Assign(&source);
    EXPECT_FLOAT_EQ(copy.GetNearZ(), 100.0f);
    EXPECT_FLOAT_EQ(copy.GetFarZ(), 5000.0f);
    EXPECT_FLOAT_EQ(copy.GetAspectRatio(), 2.0f);
    ExpectNear(copy.GetForwardVector(), source.GetForwardVector(), 1e-6f);
    ExpectNear(copy.GetPosition(), source.GetPosition(), 1e-3f);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(copy.GetViewProjectionMatrix().m[i], source.GetViewProjectionMatrix().m[i]) << i;
    }
    copy.Reset();
    EXPECT_FLOAT_EQ(copy.GetNearZ(), 1.0f);
    ExpectNear(copy.GetForwardVector(), V3(0, 0, 1), 1e-6f);
}

TEST_F(CameraTest, OnlyCamerasOtherThanTheMainCameraAreSaved)
{
    // The camera class is registered before the stage asks for cameras. Teardown runs in reverse:
    // the inner block ends the stage's lifetime while the pool still exists, and the class is
    // unregistered last.
    StageObjectPool::SetKindClass(SO_KIND_CAMERA, &MakeStageObjectBlock<SOCamera>);
    StageObjectPool::Global()->Init();
    {
        Stage stage;
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        StageObject* main = stage.GetMainCamera();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->IsType(SO_KIND_CAMERA));
        EXPECT_FALSE(main->IsSerializable());
        StageObject* second = stage.CreateCamera(V3(10, 20, -300));
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->IsSerializable());
        // A camera on a stage takes its position from the object's transform.
        ExpectNear(static_cast<SOCamera*>(second)->GetPosition(), V3(10, 20, -300), 1e-4f);
        stage.Free();
    }
    StageObjectPool::Global()->Destroy();
    StageObjectPool::SetKindClass(SO_KIND_CAMERA, nullptr);
}
