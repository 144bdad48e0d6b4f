// Actor type files' collider arrays: arbitrary bytes as a type database, read with and without a model,
// written back and read again, bounded, queried, and cut down to a convex hull as the collider editor does.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "actors/collision/Collider.h"
#include "cv/DataManager.h"
#include "content/Model.h"

namespace
{
void Exercise(const Collider& collider)
{
    ColliderBounds bounds;
    collider.ComputeBounds(&bounds);
    bounds.TranslateScale(V3(10, 20, 30), 2.0f);
    Vector2 centre;
    centre.x = 3;
    centre.y = -4;
    Vector2 far;
    far.x = 500;
    far.y = 250;
    Vector2 push;
    Vector3 push3;
    collider.IntersectsCircle(centre, 25.0f);
    collider.IntersectsSegment(centre, far);
    collider.PushOutCircle(centre, 25.0f, &push);
    collider.PushOutSphere(V3(3, -4, -20), 25.0f, &push3);
    collider.RayTest(V3(-500, -3, -20), V3(500, 7, -25));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DMDatabase database;
    database.SetName("actors/fuzz.xml");
    if (!database.LoadFromMemory(data, size))
    {
        return 0;
    }
    Model model;
    model.boundsMin[0] = model.boundsMin[1] = model.boundsMin[2] = -10;
    model.boundsMax[0] = model.boundsMax[1] = model.boundsMax[2] = 10;
    for (const Model* m : {(const Model*)nullptr, (const Model*)&model})
    {
        Collider collider;
        collider.Read("fuzz", m, &database);
        Exercise(collider);
        DMDatabase out;
        collider.Write(&out);
        Collider again;
        again.Read("fuzz", m, &out);
        Exercise(again);
        if (m == nullptr && collider.edges.Count() <= 200)
        {
            collider.edges.SimplifyToConvexHull();
            collider.edges.Finalize();
            Exercise(collider);
        }
    }
    return 0;
}
