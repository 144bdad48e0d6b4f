// Static shadows on models: in a level, a shadow-casting point light set beyond a static solid actor lights
// the model of a static actor behind it less than the same light without shadows does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "content/ModelInstance.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// The brightness the light adds over the whole model (every surface with its own copies).
long LightOn(ModelInstance& instance, const ModelLight& light)
{
    Array<const ModelLight*> kept = instance.lights;
    instance.ClearLights();
    instance.AddLight(&light);
    instance.UpdateVertexLighting();
    long sum = 0;
    for (int s = 0; s < instance.surfaces.Count(); ++s)
    {
        if (!instance.surfaces[s].ownCopies || instance.surfaces[s].surface == nullptr)
        {
            continue;
        }
        for (int v = 0; v < instance.surfaces[s].surface->vertexCount; ++v)
        {
            uint32_t c = instance.GetVertexColor(s, v);
            sum += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255);
        }
    }
    instance.ClearLights();
    for (const ModelLight* light : kept)
    {
        instance.AddLight(light);
    }
    instance.Invalidate();
    return sum;
}

bool IsStaticSolid(const SOActor* actor)
{
    return actor->HasFlags(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID);
}
} // namespace

// SOActor at a place: the static solid one with a model nearest it.
SOActor* StaticModelNear(Stage* stage, float x, float y)
{
    std::vector<StageObject*> found(2048);
    int n = stage->QueryActorsInRadius(found.data(), x, y, 40.0f);
    SOActor* nearest = nullptr;
    float best = 1e9f;
    for (int i = 0; i < n; ++i)
    {
        SOActor* actor = SOActor_From(found[i]);
        if (actor == nullptr || actor->type == nullptr || actor->modelInstance.model == nullptr ||
            actor->modelInstance.pose != nullptr || !IsStaticSolid(actor))
        {
            continue;
        }
        float dx = actor->transform.worldPosition.x - x;
        float dy = actor->transform.worldPosition.y - y;
        if (dx * dx + dy * dy < best)
        {
            best = dx * dx + dy * dy;
            nearest = actor;
        }
    }
    return nearest;
}

// The first arena's outer wall at (60, 300) has an inner wall at (240, 300) in front of it. A shadow-casting
// point light beyond the inner wall lights the outer wall's face less once the walls' type casts shadows; of
// a type that casts none (the shipped walls), the light falls as without shadows.
TEST(ProgramStaticShadows, AStaticSolidActorKeepsAShadowCastingLightOffTheModelBehindIt)
{
    ProgramRun run;
    bool found = false;
    long open = -1;
    long shadowed = -1;
    long throughNonCasters = -1;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame < 10)
            {
                return true;
            }
            Stage* stage = GameDirector::Get().GetStage();
            SOActor* outer = StaticModelNear(stage, 60.0f, 300.0f);
            SOActor* inner = StaticModelNear(stage, 240.0f, 300.0f);
            found = outer != nullptr && inner != nullptr && outer != inner && outer->type == inner->type &&
                    outer->modelInstance.shadowedLighting;
            if (!found)
            {
                return false;
            }
            ModelLight light;
            light.type = ModelLight::TYPE_POINT;
            light.position[0] = 420.0f;
            light.position[1] = 300.0f;
            light.position[2] = outer->modelInstance.sphereCenter[2];
            light.radius = 900.0f;
            light.castsShadows = true;
            ActorType* walls = outer->type;
            const bool casts = walls->castsShadow;
            walls->castsShadow = false;
            throughNonCasters = LightOn(outer->modelInstance, light);
            // As a modder's wall type would have it.
            walls->castsShadow = true;
            shadowed = LightOn(outer->modelInstance, light);
            walls->castsShadow = casts;
            light.castsShadows = false;
            open = LightOn(outer->modelInstance, light);
            return false;
        },
        6000);
    ASSERT_TRUE(found) << "the first arena's walls at (60, 300) and (240, 300) are not there";
    EXPECT_GT(open, 0);
    EXPECT_EQ(throughNonCasters, open) << "walls of a type that casts no shadows kept the light off";
    EXPECT_LT(shadowed, open) << "the inner wall does not keep the light off the outer wall behind it";
}
