// Point, directional and spot lights placed on a stage; the lighting queries, the ground's light grid and
// the renderer read them.
#pragma once

#include <cstdint>

#include "cv/Vector3.h"
#include "world/StageObject.h"

struct cv_bitmap_t;

enum SOLightType : int32_t
{
    SO_LIGHT_TYPE_UNKNOWN = 0,
    SO_LIGHT_TYPE_POINT = 1,
    SO_LIGHT_TYPE_DIRECTIONAL = 2,
    SO_LIGHT_TYPE_SPOT = 3,
};

class SOLight : public StageObject
{
  public:
    static constexpr float kDefaultRadius = 200.0f;

    SOLight();
    ~SOLight() override;

    void Reset() override;
    void CopyFrom(const StageObject* other) override;
    // The direction follows the world z axis, then the bounds.
    void UpdateTransform() override;
    void UpdateBounds() override;

    // "POINT", "DIRECTIONAL", "SPOT"; anything else (or null) is type 0.
    void SetTypeFromName(const char* typeName);
    // "UNKNOWN" outside 1..3.
    static const char* GetLightTypeName(int32_t type);
    const char* GetLightTypeName() const { return GetLightTypeName(lightType); }

    // Stores the radius and its square, then the bounds.
    void SetRadius(float value);
    float GetRadius() const { return radius; }
    float GetRadiusSquared() const { return radiusSquared; }
    void SetColor(float r, float g, float b);

    bool AffectsSphere(const Vector3& centre, float sphereRadius) const;
    // affects_static_actors for a STATIC actor, affects_dynamic_actors for any other.
    bool AffectsActor(const StageObject* actor) const;
    // Plain fall-off: clamp((r - d) / r, 0, 1).
    float GetAttenuation(const Vector3& point) const;
    // One-sided fall-off along the surface normal.
    float GetDiffuseFactor(const Vector3& point, const Vector3& normal) const;
    float GetTwoSidedDiffuseFactor(const Vector3& point, const Vector3& normal) const;

    int32_t lightType = SO_LIGHT_TYPE_POINT;
    float intensity = 1.0f;
    // What lighting, the renderer and the stage file use.
    float colorR = 1.0f, colorG = 1.0f, colorB = 1.0f, colorA = 1.0f;
    // Kept beside the colour since creation; nothing lights with it.
    float baseColorR = 1.0f, baseColorG = 1.0f, baseColorB = 1.0f, baseColorA = 1.0f;
    bool castShadows = false;
    bool drawHilight = true;
    Vector3 direction{1.0f, 0.0f, 0.0f};
    // The reach of a SPOT light along its direction.
    float spotValue = 36.0f;
    // Radians; set by the editor's templates, not copied.
    float coneAngleSpread = 3.14159265f;
    // Dynamic lights stay out of the baked ground lighting.
    bool dynamic = false;
    int32_t stateA = 0;
    int32_t stateB = 0;
    bool affectsStaticActors = true;
    bool affectsDynamicActors = true;
    cv_bitmap_t* glowBitmap = nullptr;
    // The renderer's shadow map; not copied.
    cv_bitmap_t* shadowTarget = nullptr;

  private:
    float DistanceTo(const Vector3& point) const;

    float radius = kDefaultRadius;
    float radiusSquared = kDefaultRadius * kDefaultRadius;
};
