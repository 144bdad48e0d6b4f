// Lights: types, colour, radius, bounds and the fall-off rules.
#include "world/SOLight.h"

#include <cmath>
#include <cstring>

#include "world/StageServices.h"
#include "cv/MathUtil.h"

namespace
{
// Holds a light's settings and answers how strongly it reaches a point, a sphere or an actor.
// UpdateTransform takes the direction and bounds from the world matrix, while the fall-off methods
// measure from the world position and fade linearly to nothing at radius. The radius and its
// square are stored together, so changes should go through SetRadius, which also refreshes the
// bounds.
const uint32_t kActorFlagStatic = 1u << 0;
} // namespace

SOLight::SOLight()
{
    kind = SO_KIND_LIGHT;
}

SOLight::~SOLight() = default;

void SOLight::Reset()
{
    StageObject::Reset();
    lightType = SO_LIGHT_TYPE_POINT;
    intensity = 1.0f;
    colorR = colorG = colorB = colorA = 1.0f;
    baseColorR = baseColorG = baseColorB = baseColorA = 1.0f;
    castShadows = false;
    drawHilight = true;
    direction = Vector3{1.0f, 0.0f, 0.0f};
    spotValue = 36.0f;
    coneAngleSpread = 3.14159265f;
    dynamic = false;
    stateA = 0;
    stateB = 0;
    affectsStaticActors = true;
    affectsDynamicActors = true;
    glowBitmap = nullptr;
    shadowTarget = nullptr;
    radius = kDefaultRadius;
    radiusSquared = kDefaultRadius * kDefaultRadius;
    transform.angles = Vector3{};
    transform.scale = 1.0f;
    // Comes last because it reads the radius and transform set above.
    UpdateBounds();
}

void SOLight::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOLight* light = dynamic_cast<const SOLight*>(other);
    // A null source or one that is not a light leaves the light's own fields untouched.
    if (light == nullptr || light == this)
    {
        return;
    }
    lightType = light->lightType;
    intensity = light->intensity;
    colorR = light->colorR;
    colorG = light->colorG;
    colorB = light->colorB;
    colorA = light->colorA;
    baseColorR = light->baseColorR;
    baseColorG = light->baseColorG;
    baseColorB = light->baseColorB;
    baseColorA = light->baseColorA;
    castShadows = light->castShadows;
    drawHilight = light->drawHilight;
    direction = light->direction;
    spotValue = light->spotValue;
    dynamic = light->dynamic;
    stateA = light->stateA;
    stateB = light->stateB;
    affectsStaticActors = light->affectsStaticActors;
    affectsDynamicActors = light->affectsDynamicActors;
    radius = light->radius;
    // The square travels with the radius so the two stay in step. The bounds are not recomputed in
    // this body.
    radiusSquared = light->radiusSquared;
    glowBitmap = light->glowBitmap;
}

// Matches whole names with exact case. Null is tested first because strcmp may not be given it.
// The names are those GetLightTypeName returns, so a type survives being written out and read
// back, with "UNKNOWN" landing in the last branch.
void SOLight::SetTypeFromName(const char* typeName)
{
    if (typeName == nullptr)
    {
        lightType = SO_LIGHT_TYPE_UNKNOWN;
    }
    else if (strcmp(typeName, "POINT") == 0)
    {
        lightType = SO_LIGHT_TYPE_POINT;
    }
    else if (strcmp(typeName, "DIRECTIONAL") == 0)
    {
        lightType = SO_LIGHT_TYPE_DIRECTIONAL;
    }
    else if (strcmp(typeName, "SPOT") == 0)
    {
        lightType = SO_LIGHT_TYPE_SPOT;
    }
    else
    {
        lightType = SO_LIGHT_TYPE_UNKNOWN;
    }
}

const char* SOLight::GetLightTypeName(int32_t type)
{
    switch (type)
    {
    case SO_LIGHT_TYPE_POINT:
        return "POINT";
    case SO_LIGHT_TYPE_DIRECTIONAL:
        return "DIRECTIONAL";
    case SO_LIGHT_TYPE_SPOT:
        return "SPOT";
    default:
        return "UNKNOWN";
    }
}

void SOLight::SetRadius(float value)
{
    radius = value;
    radiusSquared = value * value;
    UpdateBounds();
}

// Leaves the base colour and the alpha as they were.
void SOLight::SetColor(float r, float g, float b)
{
    colorR = r;
    colorG = g;
    colorB = b;
}

void SOLight::UpdateTransform()
{
    StageObject::UpdateTransform();
    const Matrix4& m = transform.worldMatrix;
    // The third column is where the matrix sends the local z axis. It is not normalised, so its
    // length follows the matrix's scale.
    direction = Vector3{m.At(0, 2), m.At(1, 2), m.At(2, 2)};
    UpdateBounds();
}

void SOLight::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    // A radius of 10 at world scale 2 gives a bounding radius of 20.
    float r = radius * transform.GetWorldScale();
    bounds.center = p;
    bounds.radius = r;
    bounds.boxMin = Vector3{p.x - r, p.y - r, p.z - r};
    bounds.boxMax = Vector3{p.x + r, p.y + r, p.z + r};
}

float SOLight::DistanceTo(const Vector3& point) const
{
    const Vector3& p = transform.worldPosition;
    float dx = p.x - point.x;
    float dy = p.y - point.y;
    float dz = p.z - point.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// A directional light reaches everything, and an unknown type reaches nothing. A spot is tested as
// a full sphere, without regard to its cone. The comparison is strict: a light of radius 10 and a
// sphere of radius 2 do not meet at distance 12, but do at 11.9.
bool SOLight::AffectsSphere(const Vector3& centre, float sphereRadius) const
{
    switch (lightType)
    {
    case SO_LIGHT_TYPE_DIRECTIONAL:
        return true;
    case SO_LIGHT_TYPE_POINT:
    case SO_LIGHT_TYPE_SPOT:
        return DistanceTo(centre) < sphereRadius + radius;
    default:
        return false;
    }
}

// Judges only by whether the actor is static, not by distance; AffectsSphere covers reach. The
// actor services must be in place before this is called.
bool SOLight::AffectsActor(const StageObject* actor) const
{
    if (actor == nullptr)
    {
        return false;
    }
    bool isStatic = (GetStageActorServices()->GetFlags(actor) & kActorFlagStatic) != 0;
    return isStatic ? affectsStaticActors : affectsDynamicActors;
}

float SOLight::GetAttenuation(const Vector3& point) const
{
    // A zero radius reaches nothing (and must not divide by zero).
    if (!(radius > 0.0f))
    {
        return 0.0f;
    }
    // With radius 10, a point 4 away gets 0.6. Past the radius the value turns negative and is
    // clamped to 0.
    return Clamp01((radius - DistanceTo(point)) / radius);
}

// Multiplies the linear fall-off by the cosine between the normal and the direction to the light,
// so the normal must have unit length. With radius 10 and distance 4, a surface facing the light
// gets 0.6, and one tilted 60 degrees gets 0.3.
float SOLight::GetDiffuseFactor(const Vector3& point, const Vector3& normal) const
{
    const Vector3& p = transform.worldPosition;
    Vector3 v{p.x - point.x, p.y - point.y, p.z - point.z};
    float e = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(radius > 0.0f) || !(e > 0.0f))
    {
        // At the light's own position there is no direction to divide out, so the point counts as
        // fully lit. A radius that is not positive gives 0.
        return e > 0.0f ? 0.0f : (radius > 0.0f ? 1.0f : 0.0f);
    }
    float facing = (normal.x * v.x + normal.y * v.y + normal.z * v.z) / e;
    // Must be cut off before the product: at radius 10 and distance 15, a facing of -1 times -5
    // would otherwise come out as 0.5 and light a surface out of range.
    facing = facing > 0.0f ? facing : 0.0f;
    return Clamp01(facing * (radius - e) / radius);
}

float SOLight::GetTwoSidedDiffuseFactor(const Vector3& point, const Vector3& normal) const
{
    const Vector3& p = transform.worldPosition;
    Vector3 v{p.x - point.x, p.y - point.y, p.z - point.z};
    float e = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(radius > 0.0f) || !(e > 0.0f))
    {
        return e > 0.0f ? 0.0f : (radius > 0.0f ? 1.0f : 0.0f);
    }
    // The absolute value lights both faces alike, so a light behind the surface counts as much as
    // one in front.
    float facing = fabsf(normal.x * v.x + normal.y * v.y + normal.z * v.z) / e;
    return Clamp01(facing * (radius - e) / radius);
}
