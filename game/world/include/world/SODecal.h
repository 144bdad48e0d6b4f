// Decals: flat textured quads or texts laid on the ground, or quads stuck onto another stage object with
// their own orientation (bullet marks, blood).
#pragma once

#include <cstdint>

#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageObject.h"

class ModelInstance;
class RenderQueue;
struct cv_bitmap_t;
struct cv_font_t;

enum SODecalKind : int32_t
{
    SO_DECAL_BITMAP = 0,
    SO_DECAL_TEXT = 1,
};

class SODecal : public StageObject
{
  public:
    static constexpr float kDefaultRadius = 32.0f;

    SODecal();
    ~SODecal() override;

    void Reset() override;
    // Releases and frees the owned model instance.
    void Release() override;
    // Written to a stage file only when the object is serializable and the decal is saved.
    bool IsSerializable() const override;
    void CopyFrom(const StageObject* other) override;
    // Rebuilds the quad: oriented in the parent's frame when parented, else flat on the ground.
    void UpdateTransform() override;
    void UpdateBounds() override;
    void Draw(StageRenderContext* context) override;

    void SetFont(const char* fontName);
    // Kind text; the radius is half the unwrapped, unscaled text width.
    void SetText(cv_font_t* textFont, const char* value);
    void BuildFlatQuad(cv_bitmap_t* newBitmap, const Vector3& position, const float* rgba, bool isLit,
                       float angle, float scale);
    void BuildOrientedQuad(cv_bitmap_t* newBitmap, const Vector3& position, const Vector3& newNormal,
                           const Vector3& newRight, const float* rgba, bool isLit, float scale);
    // The right vector from the normal and the object's own angle.
    static Vector3 DeriveRightVector(const Vector3& normal, float angle);
    // A copy of the quad moved through the matrix, queued with the bitmap and blend mode.
    void QueueRenderItem(RenderQueue* queue, const Matrix4& matrix) const;
    // The quad as two triangles (2, 1, 0) and (1, 2, 3), through the parent when parented.
    bool IntersectSegment(const Vector3& from, const Vector3& to, Vector3* hitPoint) const;
    // Draws the decal (pass 0 of the ground bake, the editor).
    void DrawDecal() const;

    const cv_quad_t& GetQuad() const { return quad; }
    uint32_t GetPackedColor() const { return quad.v[0].color; }
    const char* GetText() const { return text.CStr(); }

    int32_t decalKind = SO_DECAL_BITMAP;
    cv_bitmap_t* bitmap = nullptr;
    cv_font_t* font = nullptr;
    int32_t blendMode = 1;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t lit = 0;
    bool saved = true;
    // Drawn into the stage's ground texture already.
    bool baked = false;
    int32_t sortLayer = 1;
    float radius = kDefaultRadius;
    Vector3 normal{1.0f, 0.0f, 0.0f};
    Vector3 rightVector{0.0f, 1.0f, 0.0f};
    ModelInstance* modelInstance = nullptr;

  private:
    void PackQuadColor(const Vector3& lightPosition, const Vector3* lightNormal);
    void GetSize(float* width, float* height) const;

    String text;
    cv_quad_t quad{};
};

// The distance between two actors' edges: centre distance minus both bounding radii.
float SOActor_GetDistanceToActor(const StageObject* a, const StageObject* b, float* radiusSum,
                                 float* radiusB);
