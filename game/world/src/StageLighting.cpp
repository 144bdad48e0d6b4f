// Lighting questions: the light reaching a point from the ambient colour and the lights around it.
#include <cmath>

#include "world/StageLog.h"
#include "framework/EmberlineCore.h"
#include "world/Geometry.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageQueries.h"
#include "world/StageServices.h"
#include "cv/MathUtil.h"

namespace
{
const int kMaxLights = 512;

bool Qualifies(const SOLight* light, bool staticLights, bool dynamicLights)
{
    if (staticLights && dynamicLights)
    {
        return light->affectsStaticActors || light->affectsDynamicActors;
    }
    if (staticLights)
    {
        return light->affectsStaticActors;
    }
    return dynamicLights && light->affectsDynamicActors;
}

enum FallOff
{
    kPlain,
    kOneSided,
    kTwoSided
};

Color SumLighting(Stage* stage, const Color& ambient, const Vector3& position, const Vector3& normal,
                  FallOff rule, bool staticLights, bool dynamicLights)
{
    Color result{ambient.r, ambient.g, ambient.b, ambient.a};
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    if (database != nullptr)
    {
        StageObject** buffer = stage->AcquireQueryBuffer();
        SpatialQuery query;
        query.kindMask = 1u << SO_KIND_LIGHT;
        query.includeProjectiles = true;
        query.results = buffer;
        query.maximumResults = 2048;
        database->QuerySphere(&query, position, 0.0f);
        int count = query.resultCount < query.maximumResults ? query.resultCount : query.maximumResults;
        int kept = 0;
        for (int i = 0; i < count && kept < kMaxLights; ++i)
        {
            const SOLight* light = dynamic_cast<const SOLight*>(buffer[i]);
            if (light == nullptr ||
                sqrtf(V3DistanceSquared(light->transform.worldPosition, position)) > light->GetRadius())
            {
                continue;
            }
            ++kept;
            if (!Qualifies(light, staticLights, dynamicLights))
            {
                continue;
            }
            float f = rule == kPlain      ? light->GetAttenuation(position)
                      : rule == kOneSided ? light->GetDiffuseFactor(position, normal)
                                          : light->GetTwoSidedDiffuseFactor(position, normal);
            result.r += light->colorR * f;
            result.g += light->colorG * f;
            result.b += light->colorB * f;
        }
    }
    result.r = Clamp01(result.r);
    result.g = Clamp01(result.g);
    result.b = Clamp01(result.b);
    result.a = Clamp01(result.a);
    return result;
}
} // namespace

Color Stage::GetLightingAtPosition(const Vector3& position, bool staticLights, bool dynamicLights)
{
    return SumLighting(this, ambientLight, position, Vector3{}, kPlain, staticLights, dynamicLights);
}

Color Stage::GetLightingAtPositionWithNormal(const Vector3& position, const Vector3& normal,
                                             bool staticLights, bool dynamicLights)
{
    return SumLighting(this, ambientLight, position, normal, kOneSided, staticLights, dynamicLights);
}

Color Stage::GetLightingAtPositionTwoSided(const Vector3& position, const Vector3& normal, bool staticLights,
                                           bool dynamicLights)
{
    return SumLighting(this, ambientLight, position, normal, kTwoSided, staticLights, dynamicLights);
}

int Stage::GetLightsNearPosition(StageObject** results, const Vector3& position, float radius)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr || results == nullptr)
    {
        return 0;
    }
    StageObject** buffer = AcquireQueryBuffer();
    SpatialQuery query;
    query.kindMask = 1u << SO_KIND_LIGHT;
    query.includeProjectiles = true;
    query.results = buffer;
    query.maximumResults = 2048;
    database->QuerySphere(&query, position, radius);
    int count = query.resultCount < query.maximumResults ? query.resultCount : query.maximumResults;
    int kept = 0;
    for (int i = 0; i < count && kept < kMaxLights; ++i)
    {
        const SOLight* light = dynamic_cast<const SOLight*>(buffer[i]);
        if (light != nullptr &&
            sqrtf(V3DistanceSquared(light->transform.worldPosition, position)) <= light->GetRadius() + radius)
        {
            results[kept++] = buffer[i];
        }
    }
    return kept;
}

int Stage::GetLightsAffectingActor(StageObject** results, StageObject* actor)
{
    SpatialDatabase* database = SpatialDatabase::Of(this);
    if (database == nullptr || results == nullptr || actor == nullptr)
    {
        return 0;
    }
    SpatialQuery query;
    query.kindMask = 1u << SO_KIND_LIGHT;
    query.includeProjectiles = true;
    query.results = results;
    query.maximumResults = kMaxLights;
    database->QuerySphere(&query, actor->bounds.center, actor->bounds.radius);
    int count = query.resultCount < kMaxLights ? query.resultCount : kMaxLights;
    StageActorServices* actors = GetStageActorServices();
    bool isStatic = (actors->GetFlags(actor) & STAGE_ACTOR_STATIC) != 0;
    for (int i = 0; i < count;)
    {
        const SOLight* light = dynamic_cast<const SOLight*>(results[i]);
        bool keep = light != nullptr && (isStatic ? light->affectsStaticActors : light->affectsDynamicActors);
        if (keep)
        {
            ++i;
        }
        else
        {
            results[i] = results[count - 1];
            --count;
        }
    }
    int limit = GetEmberlineCore().GetEngineSettings().GetInteger(
        GetEngineSettingName(SETTING_MAX_LIGHTS_PER_DYNAMIC_ACTOR), 4);
    if (limit < 0)
    {
        limit = 0;
    }
    if (actors->TakesAllLights(actor) || count <= limit)
    {
        return count;
    }
    if (!isStatic && count > 10)
    {
        // So many lights on one actor cost a lot to pick from; the level's designer hears of it.
        ActorType* type = actors->GetActorType(actor);
        const char* name = type != nullptr ? actors->GetActorTypeName(type) : nullptr;
        StageDeveloperPrint("%d lights affecting actor %s.", count, name != nullptr ? name : "");
    }
    SortLightsByDistance(results, count, actor->transform.worldPosition);
    return limit;
}

void Stage::SortLightsByDistance(StageObject** lights, int count, const Vector3& position)
{
    int n = count < 16 ? count : 16;
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n; ++j)
        {
            if (V3DistanceSquared(lights[i]->transform.worldPosition, position) >
                V3DistanceSquared(lights[j]->transform.worldPosition, position))
            {
                StageObject* swap = lights[i];
                lights[i] = lights[j];
                lights[j] = swap;
            }
        }
    }
}
