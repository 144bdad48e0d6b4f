// Perspective camera: view and projection matrices, frustum, Euler and look-at orientations, screen
// conversions.
#include "world/Camera.h"

#include <cmath>

#include "cv/HighLevelRenderer.h"
#include "cv/ScreenProjection.h"
#include "world/Stage.h"

namespace
{
// Turns a world position, a quaternion and lens values into cached matrices, and answers
// visibility and screen queries from them. Setters such as SetPerspective and SetOrientation store
// their input, clear matricesValid and call UpdateMatrices, which derives the view, both inverses,
// the view-projection and the frustum in one pass. Getters and queries call it as well, and it
// returns at once while the flag is set. The projection is built separately by BuildProjection,
// which has to run before UpdateMatrices multiplies it in. Matrices act on column vectors, and the
// camera looks along its own +z with +y pointing down the screen.
cv_camera_screen_size_fn g_screenSizeFunction = nullptr;

void Transform4(const Matrix4& m, const float v[4], float out[4])
{
    for (int r = 0; r < 4; ++r)
    {
        out[r] = m.At(r, 0) * v[0] + m.At(r, 1) * v[1] + m.At(r, 2) * v[2] + m.At(r, 3) * v[3];
    }
}

// Treats the point as having w = 1 and divides by the resulting w, which must not be zero. It
// serves the inverse view-projection, where the divide takes clip coordinates back to world space.
Vector3 ProjectHomogeneous(const Matrix4& m, float x, float y, float z)
{
    const float v[4] = {x, y, z, 1.0f};
    float p[4];
    Transform4(m, v, p);
    return V3(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

Matrix4 Inverse(const Matrix4& m)
{
    // Invert works in place, so a copy is inverted and the caller's matrix stays as it was.
    Matrix4 result = m;
    result.Invert();
    return result;
}

// The quaternion of a rotation matrix acting on column vectors.
CameraQuaternion QuaternionFromMatrix(const float r[3][3])
{
    CameraQuaternion q;
    float trace = r[0][0] + r[1][1] + r[2][2];
    // The four branches each take the root of the component that is safely away from zero and
    // divide the others by it. A half turn about x has the diagonal 1, -1, -1 and trace -1, so it
    // lands in the next branch: s = sqrt(4) = 2, q.x = 1, and w comes out as 0 without a division
    // by zero.
    if (trace >= 0.0f)
    {
        float s = sqrtf(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (r[2][1] - r[1][2]) * s;
        q.y = (r[0][2] - r[2][0]) * s;
        q.z = (r[1][0] - r[0][1]) * s;
    }
    else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2])
    {
        float s = sqrtf(1.0f + r[0][0] - r[1][1] - r[2][2]);
        q.x = s * 0.5f;
        s = 0.5f / s;
        q.w = (r[2][1] - r[1][2]) * s;
        q.y = (r[0][1] + r[1][0]) * s;
        q.z = (r[0][2] + r[2][0]) * s;
    }
    else if (r[1][1] >= r[2][2])
    {
        float s = sqrtf(1.0f + r[1][1] - r[0][0] - r[2][2]);
        q.y = s * 0.5f;
        s = 0.5f / s;
        q.w = (r[0][2] - r[2][0]) * s;
        q.x = (r[0][1] + r[1][0]) * s;
        q.z = (r[1][2] + r[2][1]) * s;
    }
    else
    {
        float s = sqrtf(1.0f + r[2][2] - r[0][0] - r[1][1]);
        q.z = s * 0.5f;
        s = 0.5f / s;
        q.w = (r[1][0] - r[0][1]) * s;
        q.x = (r[0][2] + r[2][0]) * s;
        q.y = (r[1][2] + r[2][1]) * s;
    }
    return q;
}

float DefaultAspectRatio()
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    // A zero height, as before a window exists, gives a square aspect instead of a division by
    // zero.
    return height != 0 ? (float)width / (float)height : 1.0f;
}
} // namespace

void SOCamera_SetScreenSizeFunction(cv_camera_screen_size_fn function)
{
    g_screenSizeFunction = function;
}

// Both pointers must be valid, as they are written before either source is asked. The zeros remain
// if a callback leaves them alone, and callers here test for a zero size.
void SOCamera_GetScreenSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (g_screenSizeFunction != nullptr)
    {
        g_screenSizeFunction(width, height);
    }
    else
    {
        CV_Graphics_GetViewportSize(width, height);
    }
}

SOCamera::SOCamera()
{
    kind = SO_KIND_CAMERA;
    SetDefaults();
}

SOCamera::~SOCamera() = default;

void SOCamera::Reset()
{
    // The base goes first because SetDefaults ends in UpdateMatrices, which reads the transform's
    // world position.
    StageObject::Reset();
    SetDefaults();
}

bool SOCamera::IsSerializable() const
{
    // Only the camera that is its stage's main camera is left out; one without a stage, or a
    // secondary one, is serializable.
    return stage == nullptr || stage->GetMainCamera() != this;
}

void SOCamera::SetDefaults()
{
    orientation = CameraQuaternion();
    nearZ = 1.0f;
    farZ = 10000.0f;
    // 60 degrees in radians, measured vertically: BuildProjection divides only the horizontal
    // scale by the aspect ratio.
    fieldOfView = 1.04719755f;
    aspectRatio = DefaultAspectRatio();
    viewMatrix = Matrix4();
    inverseViewMatrix = Matrix4();
    viewProjectionMatrix = Matrix4();
    inverseViewProjectionMatrix = Matrix4();
    // Has to precede UpdateMatrices, which multiplies projectionMatrix into the view-projection
    // but never builds it.
    BuildProjection();
    matricesValid = false;
    UpdateMatrices();
}

// Copies the base part from any object and the lens and orientation only from another camera. The
// derived matrices are merely marked stale here and get rebuilt at the next query; Assign rebuilds
// them at once.
void SOCamera::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    if (other == nullptr || !other->IsType(SO_KIND_CAMERA))
    {
        return;
    }
    const SOCamera* camera = static_cast<const SOCamera*>(other);
    orientation = camera->orientation;
    nearZ = camera->nearZ;
    farZ = camera->farZ;
    fieldOfView = camera->fieldOfView;
    aspectRatio = camera->aspectRatio;
    // Copied instead of rebuilt from the lens values, so a depth offset set on the other camera
    // comes along.
    projectionMatrix = camera->projectionMatrix;
    matricesValid = false;
}

void SOCamera::Assign(const SOCamera* other)
{
    CopyFrom(other);
    UpdateMatrices();
}

void SOCamera::UpdateTransform()
{
    // The base call comes first so that the view below is built from the new world position.
    StageObject::UpdateTransform();
    matricesValid = false;
    UpdateMatrices();
}

// Rebuilds the derived matrices and the frustum if they are stale and returns the view matrix.
// Code that changes the orientation, position or projection must clear matricesValid, or the old
// results are served.
const Matrix4& SOCamera::UpdateMatrices()
{
    if (matricesValid)
    {
        return viewMatrix;
    }
    const Vector3 position = transform.worldPosition;
    // Only the last column is written, so this relies on a default Matrix4 being the identity.
    Matrix4 translation;
    translation.At(0, 3) = -position.x;
    translation.At(1, 3) = -position.y;
    translation.At(2, 3) = -position.z;

    // The rotation of the conjugate orientation: world axes into camera axes.
    const float w = orientation.w, x = orientation.x, y = orientation.y, z = orientation.z;
    Matrix4 rotation;
    rotation.At(0, 0) = 1.0f - 2.0f * y * y - 2.0f * z * z;
    rotation.At(0, 1) = 2.0f * x * y + 2.0f * w * z;
    rotation.At(0, 2) = 2.0f * x * z - 2.0f * w * y;
    rotation.At(1, 0) = 2.0f * x * y - 2.0f * w * z;
    rotation.At(1, 1) = 1.0f - 2.0f * x * x - 2.0f * z * z;
    rotation.At(1, 2) = 2.0f * y * z + 2.0f * w * x;
    rotation.At(2, 0) = 2.0f * x * z + 2.0f * w * y;
    rotation.At(2, 1) = 2.0f * y * z - 2.0f * w * x;
    rotation.At(2, 2) = 1.0f - 2.0f * x * x - 2.0f * y * y;

    // The right-hand factor applies first: a point is moved relative to the camera, then turned
    // into its axes.
    viewMatrix = rotation * translation;
    inverseViewMatrix = Inverse(viewMatrix);
    viewProjectionMatrix = projectionMatrix * viewMatrix;
    inverseViewProjectionMatrix = Inverse(viewProjectionMatrix);
    // Needs the view-projection and its inverse from the lines above. It reads the fields
    // directly, since the getters would call back into this method while the flag is still false.
    UpdateFrustum();
    matricesValid = true;
    return viewMatrix;
}

const Matrix4& SOCamera::GetInverseViewMatrix()
{
    UpdateMatrices();
    return inverseViewMatrix;
}

const Matrix4& SOCamera::GetViewProjectionMatrix()
{
    UpdateMatrices();
    return viewProjectionMatrix;
}

const Matrix4& SOCamera::GetInverseViewProjectionMatrix()
{
    UpdateMatrices();
    return inverseViewProjectionMatrix;
}

const CameraFrustum& SOCamera::GetFrustum()
{
    UpdateMatrices();
    return frustum;
}

// Maps view depth nearZ to 0 and farZ to 1 after the divide by w, which row 3 sets to the view
// depth. The near and far distances must differ and the aspect ratio must not be zero.
void SOCamera::BuildProjection()
{
    float t = tanf(fieldOfView * 0.5f);
    projectionMatrix = Matrix4();
    projectionMatrix.At(0, 0) = 1.0f / t / aspectRatio;
    // Negative because the camera's y axis points down the screen while clip y points up.
    projectionMatrix.At(1, 1) = -1.0f / t;
    projectionMatrix.At(2, 2) = farZ / (farZ - nearZ);
    projectionMatrix.At(2, 3) = -nearZ * farZ / (farZ - nearZ);
    projectionMatrix.At(3, 2) = 1.0f;
    projectionMatrix.At(3, 3) = 0.0f;
}

void SOCamera::SetPerspective(float newNear, float newFar, float newFieldOfView, float aspect)
{
    nearZ = newNear;
    farZ = newFar;
    fieldOfView = newFieldOfView;
    aspectRatio = aspect;
    BuildProjection();
    matricesValid = false;
    UpdateMatrices();
}

void SOCamera::SetAspectRatio(float aspect)
{
    SetPerspective(nearZ, farZ, fieldOfView, aspect);
}

// Shifts the depth mapping without moving the geometry: depth 0 falls at nearZ + offset and 1 at
// farZ + offset, the range staying the same. The offset lasts until the next BuildProjection,
// which SetPerspective and SetAspectRatio trigger.
void SOCamera::SetDepthOffset(float offset)
{
    BuildProjection();
    float range = farZ - nearZ;
    projectionMatrix.At(2, 2) = (farZ + offset) / range;
    projectionMatrix.At(2, 3) = -(farZ + offset) * (nearZ + offset) / range;
}

void SOCamera::UpdateFrustum()
{
    const Matrix4& m = viewProjectionMatrix;
    // Each pair is a matrix row and a sign. A point satisfies a plane when w plus or minus that
    // clip coordinate is not negative, so the normals point into the frustum.
    const float signs[6][2] = {{0, 1}, {0, -1}, {1, -1}, {1, 1}, {2, 1}, {2, -1}};
    for (int i = 0; i < 6; ++i)
    {
        int row = (int)signs[i][0];
        float sign = signs[i][1];
        float* plane = frustum.planes[i];
        for (int c = 0; c < 4; ++c)
        {
            plane[c] = m.At(3, c) + sign * m.At(row, c);
        }
        float length = sqrtf(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Unit normals make the plane equation a true distance, which IsSphereInsideFrustum
        // compares with a radius. A degenerate plane is left unscaled to avoid dividing by almost
        // nothing.
        if (length >= 1e-6f)
        {
            for (int c = 0; c < 4; ++c)
            {
                plane[c] /= length;
            }
        }
    }
    for (int i = 0; i < 8; ++i)
    {
        // The bits of the index choose the signs of x, y and z: corner 5 is binary 101, so x = 1,
        // y = -1, z = 1.
        float x = (i & 1) ? 1.0f : -1.0f;
        float y = (i & 2) ? 1.0f : -1.0f;
        float z = (i & 4) ? 1.0f : -1.0f;
        frustum.corners[i] = ProjectHomogeneous(inverseViewProjectionMatrix, x, y, z);
    }
    // Corners are listed around each quad, hence 0, 1, 3, 2: going from 1 to 2 would cut across
    // the diagonal, and DrawDebug joins neighbours in this order.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                             {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
        {
            frustum.faces[f][k] = frustum.corners[faces[f][k]];
        }
    }
}

// Each call needs a matching PopTransforms, which pops in the reverse order.
void SOCamera::PushTransforms()
{
    HighLevelRenderer::PushProjectionTransform(&projectionMatrix);
    const Matrix4& view = UpdateMatrices();
    HighLevelRenderer::PushViewTransform(&view);
}

void SOCamera::PopTransforms()
{
    HighLevelRenderer::PopViewTransform();
    HighLevelRenderer::PopProjectionTransform();
}

Vector3 SOCamera::GetRightVector()
{
    // The columns of the inverse view are the camera's axes in world space; column 0 is right.
    const Matrix4& m = GetInverseViewMatrix();
    return V3(m.At(0, 0), m.At(1, 0), m.At(2, 0));
}

Vector3 SOCamera::GetUpVector()
{
    const Matrix4& m = GetInverseViewMatrix();
    // Negated because column 1 points down the screen.
    return V3(-m.At(0, 1), -m.At(1, 1), -m.At(2, 1));
}

Vector3 SOCamera::GetForwardVector()
{
    const Matrix4& m = GetInverseViewMatrix();
    return V3(m.At(0, 2), m.At(1, 2), m.At(2, 2));
}

// Expects a unit quaternion: UpdateMatrices uses it without normalising.
void SOCamera::SetOrientation(const CameraQuaternion& q)
{
    orientation = q;
    matricesValid = false;
    UpdateMatrices();
}

// The angles, in radians, do not turn about the axes they are named after: x turns about the
// camera's y axis, y about its x axis and z about its z axis, each with the sign reversed. For
// instance (0, -pi/2, 0) gives hy = pi/4 and the quaternion w = q.x = 0.707.
void SOCamera::SetEulerAngles(float x, float y, float z)
{
    float hx = -x * 0.5f;
    float hy = -y * 0.5f;
    float hz = -z * 0.5f;
    float cx = cosf(hx), sx = sinf(hx);
    float cy = cosf(hy), sy = sinf(hy);
    float cz = cosf(hz), sz = sinf(hz);
    CameraQuaternion q;
    q.w = cz * cx * cy - sz * sx * sy;
    q.x = cz * cx * sy + sz * sx * cy;
    q.y = cz * sx * cy + sz * cx * sy;
    q.z = sz * cx * cy - cz * sx * sy;
    SetOrientation(q);
}

Vector3 SOCamera::GetEulerAngles() const
{
    const double w = orientation.w, qx = orientation.x, qy = orientation.y, qz = orientation.z;
    const double s = qy * qx + w * qz;
    if (s > 0.499999999999)
    {
        // With z at -pi/2 the other two turns share one axis and only their sum survives. It is
        // all given to x, so x = 0.3 and y = 0.2 come back as 0.5 and zero.
        return V3((float)(-2.0 * atan2(qx, w)), -0.0f, (float)(-M_PI / 2.0));
    }
    if (s < -0.500000000001)
    {
        return V3((float)(2.0 * atan2(qx, w)), -0.0f, (float)(M_PI / 2.0));
    }
    double x = -atan2(2.0 * (w * qy - qz * qx), 1.0 - 2.0 * (qy * qy + qz * qz));
    double y = -atan2(2.0 * (w * qx - qy * qz), 1.0 - 2.0 * (qx * qx + qz * qz));
    double z = -asin(2.0 * (qx * qy + w * qz));
    return V3((float)x, (float)y, (float)z);
}

Vector3 SOCamera::GetFlyAngles() const
{
    const float w = orientation.w, qx = orientation.x, qy = orientation.y, qz = orientation.z;
    // e3, e1, e2 and e4 are the x, y, z and w of the orientation multiplied by a fixed 120 degree
    // turn about the (1, 1, 1) diagonal, which swaps the axes round. Angles are then read from
    // that product, so the identity orientation yields (0, pi/2, 0).
    float e1 = (qx + qy - w - qz) * 0.5f;
    float e2 = (qy + qz - w - qx) * 0.5f;
    float e3 = (qx + qz - w - qy) * 0.5f;
    float e4 = (w + qx + qy + qz) * 0.5f;
    float u = 2.0f * e1 * e2 + 2.0f * e3 * e4;
    float v = 1.0f - 2.0f * e1 * e1 - 2.0f * e3 * e3;
    return V3(-atan2f(u, v), -atan2f(2.0f * e1 * e4 - 2.0f * e3 * e2, sqrtf(u * u + v * v)),
              atan2f(2.0f * e2 * e4 + 2.0f * e3 * e1, 1.0f - 2.0f * e1 * e1 - 2.0f * e2 * e2));
}

// Moves the camera to eye and turns it so that its forward vector points at target. The two points
// must differ, since their difference is normalised.
void SOCamera::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    if (stage != nullptr)
    {
        stage->SetObjectPosition(this, eye);
    }
    else
    {
        transform.position = eye;
        StageObject::UpdateTransform();
    }
    Vector3 f = V3Normalize(V3Sub(target, eye));
    Vector3 u = V3Normalize(up);
    // An up vector equal to the forward one has no cross product, so it is bent first. With both
    // at (0, 0, 1), u becomes (0, -0.447, 0.894), s is (-1, 0, 0), and the result is the identity
    // orientation.
    if (V3Length(V3Sub(u, f)) < 1e-4f)
    {
        u.y -= 0.5f;
        u = V3Normalize(u);
    }
    Vector3 s = V3Normalize(V3Cross(u, f));
    Vector3 t = V3Cross(s, f);
    // The view rotation has the rows -s, s x f and f; the orientation is its transpose (camera axes in world
    // space as columns), so the forward vector comes out as f.
    const float columns[3][3] = {{-s.x, t.x, f.x}, {-s.y, t.y, f.y}, {-s.z, t.z, f.z}};
    orientation = QuaternionFromMatrix(columns);
    matricesValid = false;
    UpdateMatrices();
}

// Points the camera along the transform's world x axis, with its negative z axis as up. The
// distance of 10 has no effect on the result, because LookAt normalises the direction.
void SOCamera::SetAngles(const Vector3& angles)
{
    transform.angles = angles;
    UpdateTransform();
    // A copy, because LookAt takes references and writes to the transform while using them.
    Vector3 position = transform.worldPosition;
    Vector3 xAxis = transform.GetWorldRightVector();
    Vector3 zAxis =
        V3(transform.worldMatrix.At(0, 2), transform.worldMatrix.At(1, 2), transform.worldMatrix.At(2, 2));
    LookAt(position, V3Add(position, V3Scale(xAxis, 10.0f)), V3Scale(zAxis, -1.0f));
}

Vector3 SOCamera::WorldToScreen(const Vector3& point)
{
    UpdateMatrices();
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    cv_screen_point_t screen = CVI_ProjectToScreen(viewProjectionMatrix, Matrix4(), (float)width,
                                                   (float)height, point.x, point.y, point.z);
    const float v[4] = {point.x, point.y, point.z, 1.0f};
    float clip[4];
    Transform4(viewProjectionMatrix, v, clip);
    // The z returned is clip depth before the divide by w, so it grows with distance from the near
    // plane, where it is 0.
    return V3(screen.x, screen.y, clip[2]);
}

Vector3 SOCamera::ScreenToWorld(float screenX, float screenY)
{
    UpdateMatrices();
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    // Pixels to clip range: at a width of 1920, screenX 960 gives 0, and screenY 0 gives +1, the
    // top. A zero dimension falls back to the centre.
    float u = width != 0 ? 2.0f * screenX / (float)width - 1.0f : 0.0f;
    float v = height != 0 ? 1.0f - 2.0f * screenY / (float)height : 0.0f;
    // Uses the same depth as frustum corners 0 to 3, so the point lies on their quad.
    return ProjectHomogeneous(inverseViewProjectionMatrix, u, v, -1.0f);
}

bool SOCamera::IsPointInsideFrustum(const Vector3& point)
{
    return IsSphereInsideFrustum(point, 0.0f);
}

bool SOCamera::IsSphereInsideFrustum(const Vector3& centre, float radius)
{
    UpdateMatrices();
    for (const float* plane : frustum.planes)
    {
        // Rejects only when the sphere is wholly behind one plane: with radius 5, a distance of -4
        // still passes. A sphere just beyond an edge can pass all six tests, so true means
        // possibly visible.
        if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius)
        {
            return false;
        }
    }
    return true;
}

bool SOCamera::IsBoxInsideFrustum(const GeometryBox& box)
{
    Vector3 centre = V3Scale(V3Add(box.minimum, box.maximum), 0.5f);
    // The radius is the full diagonal, twice what encloses the box: a 2 x 3 x 6 box is tested with
    // 7, not 3.5. The test therefore leans toward keeping boxes near the edge.
    return IsSphereInsideFrustum(centre, V3Length(V3Sub(box.maximum, box.minimum)));
}

GeometryBox SOCamera::GetFrustumBounds()
{
    UpdateMatrices();
    GeometryBox box;
    // Starting from a real corner keeps the origin out of the bounds when the frustum is far from
    // it.
    box.minimum = frustum.corners[0];
    box.maximum = frustum.corners[0];
    for (const Vector3& c : frustum.corners)
    {
        box.minimum = V3(fminf(box.minimum.x, c.x), fminf(box.minimum.y, c.y), fminf(box.minimum.z, c.z));
        box.maximum = V3(fmaxf(box.maximum.x, c.x), fmaxf(box.maximum.y, c.y), fmaxf(box.maximum.z, c.z));
    }
    return box;
}

void SOCamera::DrawDebug(bool selected)
{
    (void)selected;
    UpdateMatrices();
    const uint32_t color = 0xFFCCCC00u;
    for (const auto& face : frustum.faces)
    {
        for (int k = 0; k < 4; ++k)
        {
            const Vector3& a = face[k];
            // The mask wraps index 4 to 0 and closes the quad.
            const Vector3& b = face[(k + 1) & 3];
            cv_vertex_2d_t line[2] = {{a.x, a.y, a.z, color, 0.5f, 0.5f}, {b.x, b.y, b.z, color, 0.5f, 0.5f}};
            CV_Graphics_DrawLineVertices(line);
        }
    }
}
