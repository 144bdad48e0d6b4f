#include "actors/core/ActorStageServices.h"

#include "actors/collision/Collider.h"
#include "actors/types/CommandWordTable.h"

Collider* ActorStageServices::CreateCollider()
{
    return new Collider();
}

void ActorStageServices::DestroyCollider(Collider* collider)
{
    delete collider;
}

void ActorStageServices::CopyCollider(Collider* destination, const Collider* source)
{
    if (destination != nullptr && source != nullptr && destination != source)
    {
        *destination = *source;
    }
}

void ActorStageServices::InitCylinderCollider(Collider* collider, float radius, float height)
{
    if (collider != nullptr)
    {
        collider->InitCylinder(Vector3(), radius, height);
    }
}

void ActorStageServices::GetColliderBounds(const Collider* collider, Vector3* centre, float* radius)
{
    ColliderBounds bounds;
    if (collider != nullptr)
    {
        collider->ComputeBounds(&bounds);
    }
    *centre = bounds.centre;
    *radius = bounds.radius;
}

bool ActorStageServices::ColliderIntersectsCircle(const Collider* collider, const Vector3& centre,
                                                  float radius)
{
    if (collider == nullptr)
    {
        return false;
    }
    Vector2 c;
    c.x = centre.x;
    c.y = centre.y;
    return collider->IntersectsCircle(c, radius);
}

void ActorStageServices::DrawColliderDebug(const Collider* collider, const Color& color)
{
    if (collider != nullptr)
    {
        collider->DrawDebug(color);
    }
}

uint16_t ActorStageServices::GetDeathSlideCommand()
{
    // Before the built-in words are interned the word still has its fixed id.
    uint16_t id = g_commandWords.death_slide_body_underground;
    return id != 0 ? id : 16;
}

ActorStageServices* Actors_GetStageServices()
{
    static ActorStageServices services;
    return &services;
}

void Actors_InstallStageServices()
{
    SetStageActorServices(Actors_GetStageServices());
}
