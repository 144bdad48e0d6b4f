// A stage with a real spatial index and stand-in actors whose colliders are upright cylinders, for the
// tests of queries, lighting, decals and emitters.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "world/Camera.h"
#include "world/Geometry.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageQueries.h"
#include "world/StageServices.h"

// An actor with a cylinder collider from z = 0 up to z = -height, radius as its horizontal radius.
class QueryActor : public StageObject
{
  public:
    QueryActor() { kind = SO_KIND_ACTOR; }
    void Reset() override
    {
        StageObject::Reset();
        flags = 0;
        group = 0;
        radius = 20.0f;
        height = 40.0f;
        colliderKind = 3;
        dying = false;
        blind = false;
    }
    void UpdateBounds() override
    {
        const Vector3& p = transform.worldPosition;
        bounds.center = Vector3{p.x, p.y, p.z - height * 0.5f};
        float half = height * 0.5f;
        bounds.radius = sqrtf(radius * radius + half * half);
        bounds.boxMin = Vector3{p.x - radius, p.y - radius, p.z - height};
        bounds.boxMax = Vector3{p.x + radius, p.y + radius, p.z};
    }

    uint32_t flags = 0;
    int group = 0;
    float radius = 20.0f;
    float height = 40.0f;
    int colliderKind = 3;
    bool dying = false;
    // Its AI never sees anyone.
    bool blind = false;
};

// Friend groups are ints: two actors are friends when their numbers match.
class QueryActorServices : public StageActorServices
{
  public:
    static QueryActor* A(const StageObject* o) { return (QueryActor*)static_cast<const QueryActor*>(o); }

    bool HasActorType(const StageObject*) override { return true; }
    uint32_t GetFlags(const StageObject* actor) override { return A(actor)->flags; }
    void SetFlags(StageObject* actor, uint32_t flags) override { A(actor)->flags = flags; }
    bool IsDying(const StageObject* actor) override { return A(actor)->dying; }
    const ActorFriendGroup* GetFriendGroup(const StageObject* actor) override
    {
        return reinterpret_cast<const ActorFriendGroup*>(&A(actor)->group);
    }
    bool IsFriendOf(const ActorFriendGroup* group, const StageObject* actor) override
    {
        return group != nullptr && *reinterpret_cast<const int*>(group) == A(actor)->group;
    }
    bool AIHasLineOfSight(StageObject* actor, StageObject*) override { return !A(actor)->blind; }
    int GetColliderKind(const StageObject* actor) override { return A(actor)->colliderKind; }
    bool ActorColliderIntersectsSegment(const StageObject* actor, const Vector3& a, const Vector3& b) override
    {
        ++segmentTests;
        GeometryPoint2D p, q, c;
        p.x = a.x, p.y = a.y, q.x = b.x, q.y = b.y;
        return SegmentIntersectsCircle(p, q, c, A(actor)->radius);
    }
    bool ActorColliderIntersectsCircle(const StageObject* actor, const Vector3& centre, float radius) override
    {
        circleTests.push_back(centre);
        return sqrtf(centre.x * centre.x + centre.y * centre.y) <= radius + A(actor)->radius && !circlesPass;
    }
    bool RayCastActor(const StageObject* actor, const Vector3& start, const Vector3& end, Vector3* point,
                      Vector3* normal) override
    {
        const Matrix4& toLocal = actor->transform.inverseWorldMatrix;
        auto local = [&](const Vector3& p)
        {
            return Vector3{
                toLocal.At(0, 0) * p.x + toLocal.At(0, 1) * p.y + toLocal.At(0, 2) * p.z + toLocal.At(0, 3),
                toLocal.At(1, 0) * p.x + toLocal.At(1, 1) * p.y + toLocal.At(1, 2) * p.z + toLocal.At(1, 3),
                toLocal.At(2, 0) * p.x + toLocal.At(2, 1) * p.y + toLocal.At(2, 2) * p.z + toLocal.At(2, 3)};
        };
        Vector3 hit;
        Vector3 n;
        if (!SegmentIntersectsCylinder(local(start), local(end), A(actor)->height, A(actor)->radius, &hit,
                                       &n))
        {
            return false;
        }
        const Vector3& p = actor->transform.worldPosition;
        *point = Vector3{hit.x + p.x, hit.y + p.y, hit.z + p.z};
        *normal = V3Scale(n, 3.0f);
        return true;
    }
    float GetHorizontalRadius(const StageObject* actor) override { return A(actor)->radius; }
    float GetHalfHeight(const StageObject* actor) override { return A(actor)->height * 0.5f; }

    int segmentTests = 0;
    std::vector<Vector3> circleTests;
    // Circle tests report no contact (to count the positions a sweep visits).
    bool circlesPass = false;
};

class QueryStageServices : public SpatialDatabaseStageServices
{
  public:
    float GetGroundHeight(Stage*, float, float) override { return groundHeight; }
    float groundHeight = 0.0f;
};

inline int QueryTestScreenWidth()
{
    return 800;
}

inline void QueryTestScreenSize(int* width, int* height)
{
    *width = 800;
    *height = 600;
}

class WorldQueryFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SOCamera_SetScreenSizeFunction(&QueryTestScreenSize);
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<QueryActor>);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, PoolSize(kind));
        }
        StageObjectPool::Global()->Init();
        SetStageActorServices(&actors);
        SetStageServices(&services);
        SetCurrentStage(&stage);
        // 40 x 40 cells of 60 units.
        ASSERT_TRUE(stage.Init(40, 40, 60, 2));
    }
    void TearDown() override
    {
        SetActiveStageListener(nullptr);
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        SOCamera_SetScreenSizeFunction(nullptr);
    }
    virtual int PoolSize(uint32_t kind) { return kind == SO_KIND_CAMERA ? 8 : 64; }

    // An actor filed in the index at the position (z 0 unless given).
    QueryActor* Actor(float x, float y, uint32_t flags, float radius = 20.0f, float z = 0.0f)
    {
        StageObject* object = stage.CreateStageObject(SO_KIND_ACTOR, Vector3{x, y, z});
        if (object == nullptr)
        {
            return nullptr;
        }
        QueryActor* actor = static_cast<QueryActor*>(object);
        actor->flags = flags;
        actor->radius = radius;
        stage.SetObjectPosition(actor, Vector3{x, y, z});
        return actor;
    }
    // The main camera straight above (x, y) looking down, north up.
    void LookDownAt(float x, float y)
    {
        SOCamera* camera = static_cast<SOCamera*>(stage.GetMainCamera());
        camera->LookAt(Vector3{x, y, -1000.0f}, Vector3{x, y, 0.0f}, Vector3{0.0f, -1.0f, 0.0f});
        camera->InvalidateMatrices();
    }

    QueryActorServices actors;
    QueryStageServices services;
    Stage stage;
};
