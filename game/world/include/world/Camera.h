// The stage's perspective camera: projection and orientation, the view, projection and frustum data derived
// from them, and the projections between world and screen.
#pragma once

#include "cv/Matrix4.h"
#include "cv/Vector3.h"
#include "world/Geometry.h"
#include "world/StageObject.h"

// A unit quaternion stored (w, x, y, z).
struct CameraQuaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct CameraFrustum
{
    // a, b, c, d; a point p is inside when a px + b py + c pz + d >= 0. Order: left, right, top, bottom,
    // near, far (r3 + r0, r3 - r0, r3 - r1, r3 + r1, r3 + r2, r3 - r2).
    float planes[6][4] = {};
    // The clip-space corners (+-1, +-1, +-1) in world space, x varying fastest, then y, then z (-1 first).
    Vector3 corners[8];
    // Near, far, left, right, bottom and top, four corners each.
    Vector3 faces[6][4];
};

// The current screen size in pixels, as the screen conversions and the default aspect ratio use it. The
// framework installs its screen manager's size at start-up; by default the engine's viewport size is used.
typedef void (*cv_camera_screen_size_fn)(int* width, int* height);
void SOCamera_SetScreenSizeFunction(cv_camera_screen_size_fn function);
void SOCamera_GetScreenSize(int* width, int* height);

class SOCamera : public StageObject
{
  public:
    SOCamera();
    ~SOCamera() override;

    void Reset() override;
    bool IsSerializable() const override;
    void CopyFrom(const StageObject* other) override;
    void UpdateTransform() override;
    void DrawDebug(bool selected) override;

    // Identity orientation, near 1, far 10000, field of view pi / 3 and the screen's aspect ratio.
    void SetDefaults();
    // CopyFrom, then the matrices are rebuilt at once.
    void Assign(const SOCamera* other);

    // Rebuilds the view-derived matrices and the frustum when they are invalid; answers the view matrix.
    const Matrix4& UpdateMatrices();
    void InvalidateMatrices() { matricesValid = false; }

    void SetPerspective(float nearZ, float farZ, float fieldOfView, float aspect);
    void SetAspectRatio(float aspect);
    // Rewrites only the projection's depth terms for near + offset and far + offset; the other matrices
    // keep what they had, so layers drawn with offsets stay aligned with the picking and culling.
    void SetDepthOffset(float offset);

    const Matrix4& GetProjectionMatrix() const { return projectionMatrix; }
    const Matrix4& GetViewMatrix() { return UpdateMatrices(); }
    const Matrix4& GetInverseViewMatrix();
    const Matrix4& GetViewProjectionMatrix();
    const Matrix4& GetInverseViewProjectionMatrix();
    const CameraFrustum& GetFrustum();

    // Projection then view on the renderer's stacks; PopTransforms undoes both.
    void PushTransforms();
    void PopTransforms();

    Vector3 GetRightVector();
    Vector3 GetUpVector();
    Vector3 GetForwardVector();

    void SetEulerAngles(float x, float y, float z);
    void SetEulerAngles(const Vector3& angles) { SetEulerAngles(angles.x, angles.y, angles.z); }
    Vector3 GetEulerAngles() const;
    // The object angles that SetAngles turns back into this view (the editor's fly camera).
    Vector3 GetFlyAngles() const;
    void SetOrientation(const CameraQuaternion& q);
    const CameraQuaternion& GetOrientation() const { return orientation; }

    void LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Sets the object's own angles, then looks 10 units along its world x axis with -z up.
    void SetAngles(const Vector3& angles);

    // Screen x and y in pixels of the current screen size; depth is the clip z before the division by w.
    Vector3 WorldToScreen(const Vector3& point);
    // A world point on the view ray through the pixel (on the clip plane z = -1).
    Vector3 ScreenToWorld(float screenX, float screenY);

    bool IsPointInsideFrustum(const Vector3& point);
    bool IsSphereInsideFrustum(const Vector3& centre, float radius);
    bool IsBoxInsideFrustum(const GeometryBox& box);
    GeometryBox GetFrustumBounds();

    float GetNearZ() const { return nearZ; }
    float GetFarZ() const { return farZ; }
    float GetFieldOfView() const { return fieldOfView; }
    float GetAspectRatio() const { return aspectRatio; }
    Vector3 GetPosition() const { return transform.worldPosition; }

  private:
    void BuildProjection();
    void UpdateFrustum();

    CameraQuaternion orientation;
    float nearZ = 1.0f;
    float farZ = 10000.0f;
    float fieldOfView = 1.04719755f;
    float aspectRatio = 1.0f;
    bool matricesValid = false;
    Matrix4 viewMatrix;
    Matrix4 inverseViewMatrix;
    Matrix4 projectionMatrix;
    Matrix4 viewProjectionMatrix;
    Matrix4 inverseViewProjectionMatrix;
    CameraFrustum frustum;
};
