/*
 * Exercises the services that the actor layer offers the stage: making, copying and measuring
 * colliders, giving markers their collider, and reading hit points from a stage object. The first
 * and last tests call a local ActorStageServices directly, while the marker test goes through the
 * globally installed one and has to clear that global state before it ends.
 */
#include <gtest/gtest.h>

#include "actors/collision/Collider.h"
#include "actors/core/ActorStageServices.h"
#include "actors/core/SOActor.h"
#include "actors/types/CommandWordTable.h"
#include "cv/KeyValue.h"
#include "world/SOMarker.h"
#include "world/StageObjectPool.h"

TEST(ActorStageServicesTest, CollidersForTheStage)
{
    ActorStageServices services;
    Collider* c = services.CreateCollider();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, COLLIDER_KIND_NULL);
    services.InitCylinderCollider(c, 20, 10);
    EXPECT_EQ(c->kind, COLLIDER_KIND_CYLINDER);
    // The height of 10 is split around the origin, so the lower end sits at -10 / 2 = -5.
    EXPECT_EQ(c->min_z, -5.0f);

    Vector3 centre;
    float radius = 0;
    services.GetColliderBounds(c, &centre, &radius);
    // The sphere must reach the cylinder's rim, not just its side: radius 20 and half height 5
    // give about 20.6.
    EXPECT_FLOAT_EQ(radius, std::sqrt(20.0f * 20.0f + 5.0f * 5.0f));
    EXPECT_EQ(centre.z, -5.0f);
    // The radii add up to 20 + 5 = 25, so a distance of exactly 25 still counts as touching and 26
    // does not.
    EXPECT_TRUE(services.ColliderIntersectsCircle(c, Vector3{25, 0, -500}, 5)) << "a 2D test: z is ignored";
    EXPECT_FALSE(services.ColliderIntersectsCircle(c, Vector3{26, 0, 0}, 5));
    EXPECT_FALSE(services.ColliderIntersectsCircle(nullptr, Vector3{}, 5));

    Collider* copy = services.CreateCollider();
    c->InitBox(Vector3{}, Vector3{10, 10, 10});
    services.CopyCollider(copy, c);
    EXPECT_EQ(copy->kind, COLLIDER_KIND_MESH);
    EXPECT_EQ(copy->edges.Count(), 4);
    EXPECT_NE(copy->edges.items.data, c->edges.items.data) << "the copy owns its edges";
    services.DestroyCollider(copy);
    services.DestroyCollider(c);

    EXPECT_EQ(services.GetDeathSlideCommand(), 16);
}

TEST(ActorStageServicesTest, MarkersGetTheirColliderFromTheActorLayer)
{
    Actors_InstallStageServices();
    {
        SOMarker marker;
        marker.Reset(); // as the pool hands it out
        Collider* first = marker.GetCollider();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->radius_xy, SOMarker::kDefaultRadius);
        marker.SetCylinder(25.0f);
        Collider* c = marker.GetCollider();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, COLLIDER_KIND_CYLINDER);
        EXPECT_EQ(c->radius_xy, 25.0f);
    }
    // Installing filled process-wide slots, so each is emptied for the tests that follow. The
    // marker's scope closes first, which lets its destructor run while the services are still in
    // place.
    SetStageActorServices(nullptr);
    SetActiveStageListener(nullptr);
    StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_ACTOR_TYPE, nullptr);
}

TEST(ActorStageServicesTest, HitPointsComeFromTheActor)
{
    ActorStageServices services;
    SOActor actor;
    actor.properties.hitPoints = 0.0f;
    EXPECT_EQ(services.GetHitPoints(&actor), 0.0f) << "a dead actor counts as dead";
    actor.properties.hitPoints = 7.5f;
    EXPECT_EQ(services.GetHitPoints(&actor), 7.5f);

    SOMarker marker;
    EXPECT_GT(services.GetHitPoints(&marker), 0.0f) << "what is not an actor stays alive";
}
