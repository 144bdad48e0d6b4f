// Static shadows on models: a shadow-casting point light is kept off a model vertex by the ground (a vertex
// below it) or by a static solid actor whose type casts shadows standing between the vertex and the light.
#include "actors/render/ActorModelShadows.h"

#include <cmath>
#include <cstdint>

#include "actors/collision/Collider.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "content/ModelInstance.h"
#include "world/Geometry.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace
{
constexpr uint32_t kStaticSolid = STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID;
constexpr int kMaxOccluders = 2048;
// Vertices this far below the ground plane (z grows downwards) are tested against the ground.
constexpr float kBelowGround = 5.0f;
// An occluder nearer than this to the vertex never shadows it (its own surroundings).
constexpr float kNearOccluder = 50.0f;
// The segment tested against an occluder's collider starts this far from the vertex toward the light.
constexpr float kSegmentStart = 10.0f;

// The occluders of one instance under one light, found once for all the vertices of a surface: a lighting
// pass asks vertex after vertex of a surface's copy, in order, on whichever thread updates the instance. A
// vertex that does not follow the one before starts a new pass, which looks again (the static actors or
// their types may have changed since).
struct Occluders
{
    uintptr_t lastVertex = 0;
    const ModelInstance* instance = nullptr;
    const ModelLight* light = nullptr;
    float lightPosition[3] = {0, 0, 0};
    float instancePosition[3] = {0, 0, 0};
    Stage* stage = nullptr;
    int count = 0;
    ActorHandle actors[kMaxOccluders];
};

thread_local Occluders* t_occluders = nullptr;

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

Vector3 Translation(const ModelInstance* instance)
{
    const Matrix4& m = instance->transform;
    return Vector3{m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

Vector3 TransformPoint(const Matrix4& m, const Vector3& p)
{
    return Vector3{m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
                   m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
                   m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3)};
}

bool SameKey(const Occluders& o, const ModelInstance* instance, const ModelLight* light, const Vector3& at)
{
    return o.instance == instance && o.light == light && o.lightPosition[0] == light->position[0] &&
           o.lightPosition[1] == light->position[1] && o.lightPosition[2] == light->position[2] &&
           o.instancePosition[0] == at.x && o.instancePosition[1] == at.y && o.instancePosition[2] == at.z &&
           o.stage == GetCurrentStage();
}

void FindOccluders(Occluders& o, const ModelInstance* instance, const ModelLight* light, const Vector3& at)
{
    o.instance = instance;
    o.light = light;
    for (int i = 0; i < 3; ++i)
    {
        o.lightPosition[i] = light->position[i];
    }
    o.instancePosition[0] = at.x;
    o.instancePosition[1] = at.y;
    o.instancePosition[2] = at.z;
    o.stage = GetCurrentStage();
    o.count = 0;
    if (o.stage == nullptr)
    {
        return;
    }
    const Vector3 l{light->position[0], light->position[1], light->position[2]};
    const Vector3 centre{instance->sphereCenter[0], instance->sphereCenter[1], instance->sphereCenter[2]};
    const float reach = 0.5f * Length(l.x - centre.x, l.y - centre.y, l.z - centre.z);
    StageObject* found[kMaxOccluders];
    int n = o.stage->QueryActorsInRadiusWithFlags(found, STAGE_ACTOR_STATIC, 0.5f * (l.x + at.x),
                                                  0.5f * (l.y + at.y), reach);
    n = n < kMaxOccluders ? n : kMaxOccluders;
    float boxMin[3];
    float boxMax[3];
    instance->GetBoundingBox(boxMin, boxMax);
    const float diagonal = Length(boxMax[0] - boxMin[0], boxMax[1] - boxMin[1], boxMax[2] - boxMin[2]);
    StageActorServices* services = GetStageActorServices();
    for (int i = 0; i < n; ++i)
    {
        const SOActor* actor = SOActor_From(found[i]);
        if (actor == nullptr || (services->GetFlags(found[i]) & kStaticSolid) != kStaticSolid ||
            &actor->modelInstance == instance || actor->type == nullptr || !actor->type->castsShadow)
        {
            continue;
        }
        const float radius = (diagonal + found[i]->bounds.radius) * 1.1f;
        if (SegmentTouchesSphere(found[i]->bounds.center, l, at, radius))
        {
            o.actors[o.count++] = ActorHandle(found[i]);
        }
    }
}

// A vertex below the ground is in its shadow when the light's ray to it comes through a ground cell.
bool GroundShadows(Stage* stage, const Vector3& l, const Vector3& v)
{
    if (!(v.z > kBelowGround) || !(l.z < v.z))
    {
        return false;
    }
    const float t = -l.z / (v.z - l.z);
    const float x = l.x + t * (v.x - l.x);
    const float y = l.y + t * (v.y - l.y);
    if (!stage->IsPositionInside(x, y))
    {
        return false;
    }
    StageCellTile* cell = stage->GetCellAtPosition(x, y);
    return cell != nullptr && cell->tileType != nullptr;
}

bool OccluderShadows(StageObject* object, const Vector3& l, const Vector3& v)
{
    const SOActor* actor = SOActor_From(object);
    const ColliderBounds& circle = actor->colliderBounds;
    if (!SegmentIntersectsCircle(GeometryPoint2D{v.x, v.y}, GeometryPoint2D{l.x, l.y},
                                 GeometryPoint2D{circle.centre.x, circle.centre.y}, circle.radius_xy))
    {
        return false;
    }
    StageActorServices* services = GetStageActorServices();
    if (services->GetColliderKind(object) == COLLIDER_KIND_SPHERE)
    {
        return true;
    }
    const Vector3& at = object->transform.worldPosition;
    const float dx = at.x - v.x;
    const float dy = at.y - v.y;
    if (std::sqrt(dx * dx + dy * dy) < kNearOccluder)
    {
        return false;
    }
    const float length = Length(l.x - v.x, l.y - v.y, l.z - v.z);
    if (!(length > kSegmentStart))
    {
        return false;
    }
    const float step = kSegmentStart / length;
    const Vector3 start{v.x + (l.x - v.x) * step, v.y + (l.y - v.y) * step, v.z + (l.z - v.z) * step};
    const Matrix4& toLocal = object->transform.inverseWorldMatrix;
    return services->ActorColliderIntersectsSegment(object, TransformPoint(toLocal, start),
                                                    TransformPoint(toLocal, l));
}

bool IsVertexShadowed(const ModelInstance* instance, const ModelLight* light, const float* vertex)
{
    if (instance == nullptr || light == nullptr || vertex == nullptr)
    {
        return false;
    }
    if (t_occluders == nullptr)
    {
        // One per thread that lights models, for the program's life.
        t_occluders = new Occluders();
    }
    Occluders& o = *t_occluders;
    const Vector3 at = Translation(instance);
    const uintptr_t address = reinterpret_cast<uintptr_t>(vertex);
    if (address <= o.lastVertex || !SameKey(o, instance, light, at))
    {
        FindOccluders(o, instance, light, at);
    }
    o.lastVertex = address;
    if (o.stage == nullptr)
    {
        return false;
    }
    const Vector3 l{light->position[0], light->position[1], light->position[2]};
    const Vector3 v{vertex[0], vertex[1], vertex[2]};
    if (GroundShadows(o.stage, l, v))
    {
        return true;
    }
    for (int i = 0; i < o.count; ++i)
    {
        StageObject* occluder = o.actors[i].GetActorObject();
        if (occluder != nullptr && OccluderShadows(occluder, l, v))
        {
            return true;
        }
    }
    return false;
}
} // namespace

void Actors_InstallModelShadows()
{
    ModelDrawServices draw = ModelDraw_Services();
    draw.isVertexShadowed = &IsVertexShadowed;
    ModelDraw_SetServices(&draw);
}
