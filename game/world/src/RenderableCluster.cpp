// The render set's clusters: ground with blob shadows, highlights and glows; actors; particle emitters;
// dynamic shadow maps of directional lights; debug views.
#include "world/RenderableCluster.h"

#include <cmath>
#include <cstdio>

#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/MathUtil.h"
#include "cv/ShaderEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"
#include "world/Camera.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/StageDrawing.h"
#include "world/Stage.h"
#include "world/StageQueries.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "cv/UnsetHook.h"

namespace
{
enum
{
    kStateDepthTest = 2,
    kStateDepthWrites = 4,
};

// Light colors may go beyond 1, so they are clamped before use. Alpha is fixed at 1.
void SetLightColor(const SOLight* light)
{
    const float rgba[4] = {Clamp01(light->colorR), Clamp01(light->colorG), Clamp01(light->colorB), 1.0f};
    CV_Graphics_SetColorRGBA(rgba);
}

// The offset has to be set before the projection matrix is fetched, so that the matrix pushed can
// take it into account. Each call needs a matching pop of the projection.
void PushCamera(SOCamera* camera, float offset)
{
    camera->SetDepthOffset(offset);
    HighLevelRenderer::PushProjectionTransform(&camera->GetProjectionMatrix());
}

void PopCamera(SOCamera* camera)
{
    // Goes back to zero, not to the offset that was there before, so nested pairs would lose the
    // outer offset.
    camera->SetDepthOffset(0.0f);
    HighLevelRenderer::PopProjectionTransform();
}

cv_bitmap_t* EngineLightBitmap()
{
    return CV_Graphics_GetBitmapWithCacheMode("lights/light-white.png", CV_CACHE_LOOKUP_ONLY);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

Vector3 RenderableClusterStageGround::ComputeHighlightPoint(const Vector3& camera, const Vector3& light)
{
    // Finds where a mirror lying in the plane z = 0 would show the light to the camera, by
    // weighting the two positions by height. Camera (0, 0, -300) and light (100, 0, -100) give s =
    // -400 and t = 0.25, so x = 75: 75 across from the camera and 25 from the light, the same 3 to
    // 1 as their heights.
    float s = camera.z + light.z;
    // Heights that cancel out would divide by zero. When both are 0, t becomes 0 and the result is
    // the point at the light's own x and y.
    if (fabsf(s) < 0.000001f)
    {
        s = 0.001f;
    }
    float t = light.z / s;
    return Vector3{camera.x * t + light.x * (1.0f - t), camera.y * t + light.y * (1.0f - t), 0.0f};
}

// Pass 1 draws the listener's ground layer and then the ground. Pass 3 draws the ground again,
// followed by blob shadows and highlights. Other passes do nothing.
void RenderableClusterStageGround::Render(int pass)
{
    SOCamera* camera = renderer->GetCamera();
    Stage* stage = renderer->GetStage();
    if ((pass != 1 && pass != 3) || camera == nullptr)
    {
        return;
    }
    PushCamera(camera, -0.5f);
    if (pass == 1)
    {
        if (EmberlineListener* listener = GetEmberlineCore().GetActiveListener())
        {
            listener->DrawGroundLayer();
        }
    }
    const StageRendererHooks& hooks = StageRenderer_GetHooks();
    if (StageRenderer_IsSettingOn(SETTING_DRAW_GROUND_GRID, true))
    {
        // The hook replaces the built-in ground lighting and is not an addition to it.
        if (hooks.drawGround != nullptr)
        {
            hooks.drawGround(stage, camera, pass);
        }
        else
        {
            GetStageGroundLighting()->Draw(stage, camera, pass);
        }
    }
    PopCamera(camera);
    if (pass != 3)
    {
        return;
    }

    // Shadows and highlights lie on the ground just drawn with offset -0.5. A different offset
    // keeps these nearly coplanar surfaces from competing for the same depth.
    PushCamera(camera, 0.25f);
    if (StageRenderer_IsSettingOn(SETTING_DRAW_SHADOWS, true))
    {
        // Comes before the highlights, so that they add their light on top of the shadows.
        renderer->GetShadowQueue()->Flush();
    }
    // May be null when the bitmap is not in the cache; the highlights are then skipped while the
    // rest of the pass carries on.
    cv_bitmap_t* lightBitmap = EngineLightBitmap();
    if (StageRenderer_IsSettingOn(SETTING_DRAW_SPECULAR_HIGHLIGHTS, true) && lightBitmap != nullptr &&
        lightBitmap->width >= 1)
    {
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_MULTIPLY_ADD);
        const float one = 1.0f;
        CV_Graphics_SetAlpha(&one);
        Vector3 eye = camera->GetPosition();
        for (StageObject* object : renderer->GetVisibleObjects(SO_KIND_LIGHT))
        {
            SOLight* light = dynamic_cast<SOLight*>(object);
            if (light == nullptr || !light->drawHilight)
            {
                continue;
            }
            Vector3 at = light->transform.worldPosition;
            Vector3 point = ComputeHighlightPoint(eye, at);
            float scale = light->GetRadius() / 60.0f;
            // Tested at the highlight, which can lie well away from the light. The radius is the
            // full drawn width, enough to cover a square bitmap at any angle: light radius 120
            // gives scale 2, so a 64 pixel bitmap is drawn 128 wide and tested with radius 128.
            if (!camera->IsSphereInsideFrustum(point, scale * (float)lightBitmap->width))
            {
                continue;
            }
            // Without a stage the ground is taken to be at z 0.
            float depth = stage != nullptr ? stage->GetGroundHeightAtPosition(at.x, at.y) - 0.25f : -0.25f;
            CV_Graphics_SetDepth(&depth);
            SetLightColor(light);
            float angle = light->transform.GetWorldAngle();
            CV_Graphics_DrawBitmapRS(lightBitmap, &point.x, &point.y, &angle, &scale);
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    // Needed outside the block as well: with highlights off, the shadow flush can leave the blend
    // mode of its last bucket behind.
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    PopCamera(camera);
}

// Draws at the light's own position and height, unlike the highlights in Render, though one
// setting governs both. No camera is pushed here, so the caller's current projection applies.
void RenderableClusterStageGround::DrawLightGlows()
{
    if (!StageRenderer_IsSettingOn(SETTING_DRAW_SPECULAR_HIGHLIGHTS, true))
    {
        return;
    }
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_MULTIPLY_ADD);
    const float one = 1.0f;
    CV_Graphics_SetAlpha(&one);
    for (StageObject* object : renderer->GetVisibleObjects(SO_KIND_LIGHT))
    {
        SOLight* light = dynamic_cast<SOLight*>(object);
        if (light == nullptr || light->glowBitmap == nullptr || light->glowBitmap->width < 1)
        {
            continue;
        }
        Vector3 at = light->transform.worldPosition;
        CV_Graphics_SetDepth(&at.z);
        CV_Graphics_SetAlpha(&one);
        SetLightColor(light);
        float angle = light->transform.GetWorldAngle();
        // Stretches the bitmap to the light's diameter: radius 100 with a bitmap 256 wide gives
        // 200 / 256, about 0.78.
        float scale = 2.0f * light->GetRadius() / (float)light->glowBitmap->width;
        CV_Graphics_DrawBitmapRS(light->glowBitmap, &at.x, &at.y, &angle, &scale);
    }
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
}

// ---------------------------------------------------------------------------------------------------------

void RenderableClusterStageActors::Update()
{
    bool drawStatic = StageRenderer_IsSettingOn(SETTING_DRAW_STATIC_ACTORS, true);
    bool drawDynamic = StageRenderer_IsSettingOn(SETTING_DRAW_DYNAMIC_ACTORS, true);
    StageActorServices* actors = GetStageActorServices();
    const Array<StageObject*>& list = renderer->GetVisibleObjects(SO_KIND_ACTOR);
    for (int i = 0; i < list.Count(); ++i)
    {
        bool isStatic = (actors->GetFlags(list[i]) & STAGE_ACTOR_STATIC) != 0;
        // Two separate settings apply, so switching one off hides only its own group of actors.
        if (isStatic ? drawStatic : drawDynamic)
        {
            list[i]->Draw(renderer->GetContext());
        }
    }
}

void RenderableClusterStageParticleEmitters::Update()
{
    const Array<StageObject*>& list = renderer->GetVisibleObjects(SO_KIND_PARTICLE_EMITTER);
    for (int i = 0; i < list.Count(); ++i)
    {
        list[i]->Draw(renderer->GetContext());
    }
    const StageRendererHooks& hooks = StageRenderer_GetHooks();
    // Runs once per update after the emitters, even when no emitter is visible, because the hook
    // receives the whole stage.
    if (CV_HookSet(hooks.drawParticleSystem, "StageRendererHooks.drawParticleSystem"))
    {
        hooks.drawParticleSystem(renderer->GetStage(), renderer->GetContext());
    }
}

// ---------------------------------------------------------------------------------------------------------

Matrix4 RenderableClusterShadows::BuildLightProjection(float radius)
{
    Matrix4 p;
    const float f = 0.41421354f;
    float depth = radius - 10.0f;
    if (fabsf(depth) < 0.000001f)
    {
        // A light reaching no farther than the near plane would divide by zero.
        depth = 0.000001f;
    }
    // Maps depth so that distance 10 lands on 0 and the light's radius on 1 once divided by w,
    // which the last row sets to z. With radius 110 the third row is 1.1 and -11: z = 10 gives 0,
    // and z = 110 gives 110 / 110 = 1. The second row flips y.
    const float values[16] = {f, 0, 0, 0, 0, -f, 0, 0, 0, 0, radius / depth, -10.0f * radius / depth,
                              0, 0, 1, 0};
    for (int i = 0; i < 16; ++i)
    {
        p.m[i] = values[i];
    }
    return p;
}

// Off unless the setting is turned on. Each light goes through both its stages before the next one
// starts, which is what lets them share one depth buffer.
void RenderableClusterShadows::Render(int pass)
{
    if (pass != 3 || !StageRenderer_IsSettingOn(SETTING_DRAW_DYNAMIC_SHADOWS_TEST, false) ||
        renderer->GetCamera() == nullptr)
    {
        return;
    }
    const Array<StageObject*>& lights = renderer->GetVisibleObjects(SO_KIND_LIGHT);
    for (int i = 0; i < lights.Count(); ++i)
    {
        SOLight* light = dynamic_cast<SOLight*>(lights[i]);
        if (light != nullptr && light->castShadows && light->lightType == SO_LIGHT_TYPE_DIRECTIONAL)
        {
            RenderLight(light);
        }
    }
}

// Works in two stages. The first draws ground blocks and actors from the light into its own shadow
// map; the second draws them again from the main camera with the "SHADOW_TEST" tag, with that map
// bound for lookup.
void RenderableClusterShadows::RenderLight(SOLight* light)
{
    char name[32];
    // The address makes the name unique among living lights. Prefix, at most 16 hex digits and
    // terminator fit in 32 characters.
    snprintf(name, sizeof(name), "light_%llx", (unsigned long long)(uintptr_t)light);
    // Created on first use and kept on the light, so later frames reuse it. If creation fails, the
    // function returns before touching any render state and tries again on the next call.
    if (light->shadowTarget == nullptr)
    {
        cv_bitmap_desc_t desc{};
        desc.type = CV_TEXTURE_TYPE_2D;
        desc.depth = 1;
        desc.mip_levels = 1;
        desc.format = 6;
        desc.width = 4096;
        desc.height = 4096;
        desc.render_target = 1;
        light->shadowTarget = CV_Graphics_CreateBitmap(name, &desc);
        if (light->shadowTarget == nullptr)
        {
            return;
        }
    }
    cv_bitmap_t* map = light->shadowTarget;
    // Must be set explicitly for every light, since the second stage of the previous one ends with
    // depth writes off.
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 1);
    cv_bitmap_t* shared = renderer->GetSharedShadowDepthBuffer();
    // Color and depth targets are used together and need equal sizes. One buffer serves successive
    // lights and is replaced only when the map size differs.
    if (shared == nullptr || shared->width != map->width || shared->height != map->height)
    {
        if (shared != nullptr)
        {
            CV_Graphics_ReleaseBitmap(shared);
        }
        cv_bitmap_desc_t desc{};
        desc.type = CV_TEXTURE_TYPE_2D;
        desc.depth = 1;
        desc.mip_levels = 1;
        desc.format = 3;
        desc.width = map->width;
        desc.height = map->height;
        desc.render_target = 1;
        shared = CV_Graphics_CreateBitmap("stage_renderer_shared_depth_buffer", &desc);
        // Stored back on the renderer, both so the next light finds it and so the pointer just
        // released is not used again.
        renderer->SetSharedShadowDepthBuffer(shared);
    }
    CV_Graphics_PushRenderTargetEx(map, shared);
    Matrix4 projection = BuildLightProjection(light->GetRadius());
    Matrix4 identity;
    Matrix4 view = light->transform.worldMatrix;
    HighLevelRenderer::PushProjectionTransform(&projection);
    HighLevelRenderer::PushWorldTransform(&identity);
    HighLevelRenderer::PushViewTransform(&view);
    // 1.0 is the depth BuildLightProjection gives to a point at the light's radius, so nearer
    // surfaces can replace it.
    HighLevelRenderer::ClearDepth(1.0f);
    CV_Graphics_ClearRGB(1.0f, 1.0f, 1.0f);
    const float one = 1.0f;
    const float zero = 0.0f;
    CV_Graphics_SetColor(&one, &zero, &zero);
    CV_Graphics_SetAlpha(&one);
    // Kept for the second stage, after these matrices have been popped. The view applies first,
    // then the projection.
    Matrix4 lightViewProjection = projection * view;

    const StageRendererHooks& hooks = StageRenderer_GetHooks();
    Stage* stage = renderer->GetStage();
    SOCamera* camera = renderer->GetCamera();
    if (CV_HookSet(hooks.drawGroundBlocksWithTags, "StageRendererHooks.drawGroundBlocksWithTags"))
    {
        hooks.drawGroundBlocksWithTags(stage, camera, "SHADOW_GENERATION");
    }
    SpatialDatabase* database = SpatialDatabase::Of(stage);
    // Reported here because the condition below tests the pointer directly, without going through
    // CV_HookSet.
    if (hooks.drawActorWithShadowTag == nullptr)
    {
        CV_Core_ReportUnsetHook("StageRendererHooks.drawActorWithShadowTag");
    }
    if (database != nullptr && hooks.drawActorWithShadowTag != nullptr)
    {
        // Serves only to pick the actors; the drawing itself uses the matrices pushed above. Its
        // far distance is 1.25 times the radius, 500 for a light of 400, so the search reaches
        // somewhat past the light's range.
        SOCamera lightCamera;
        lightCamera.transform = light->transform;
        // The copied transform still names the light's parent, and this temporary camera should
        // not be attached to it.
        lightCamera.transform.parent = nullptr;
        lightCamera.SetDefaults();
        lightCamera.SetPerspective(10.0f, 1.25f * light->GetRadius(), 3.5342917f, 1.0f);
        lightCamera.SetAspectRatio(1.0f);
        // Needs a slot for every kind because the query indexes it by kind, though the mask lets
        // only actors in.
        Array<StageObject*> lists[SO_KIND_COUNT];
        SpatialQuery query;
        query.kindMask = 1u << SO_KIND_ACTOR;
        query.includeProjectiles = true;
        query.kindLists = lists;
        database->QueryFrustum(&query, &lightCamera);
        for (StageObject* actor : lists[SO_KIND_ACTOR])
        {
            hooks.drawActorWithShadowTag(actor, "SHADOW_GENERATION", nullptr);
        }
    }
    // These pops mirror the pushes in reverse. An early return added between them would leave the
    // light's matrices and target active for later drawing.
    HighLevelRenderer::PopViewTransform();
    HighLevelRenderer::PopWorldTransform();
    HighLevelRenderer::PopProjectionTransform();
    HighLevelRenderer::PopRenderTargets();
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);

    // The shadow test over what the main camera sees.
    PushCamera(camera, 0.05f);
    camera->SetDepthOffset(0.0f);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    // Bound only after the map has stopped being the render target, since a texture must not be
    // read and written in the same draw.
    ShaderEffectManager::Get()->globalTextures[1] = map;
    // The surfaces are already in the picture, so this second drawing tests against their depth
    // without changing it.
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 0);
    if (CV_HookSet(hooks.drawGroundBlocksWithTags, "StageRendererHooks.drawGroundBlocksWithTags"))
    {
        hooks.drawGroundBlocksWithTags(stage, camera, "SHADOW_TEST");
    }
    if (CV_HookSet(hooks.drawActorWithShadowTag, "StageRendererHooks.drawActorWithShadowTag"))
    {
        for (StageObject* actor : renderer->GetVisibleObjects(SO_KIND_ACTOR))
        {
            // The matrix lets the test find a point's place in the shadow map. The first stage
            // passes null, as it has nothing to look up.
            hooks.drawActorWithShadowTag(actor, "SHADOW_TEST", &lightViewProjection);
        }
    }
    // Pairs with PushCamera. PopCamera is not needed, since the depth offset was already zeroed.
    HighLevelRenderer::PopProjectionTransform();
    CV_Graphics_SetRenderStateValue(kStateDepthWrites, 0);
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
}

// ---------------------------------------------------------------------------------------------------------

void RenderableClusterDebug::Render(int pass)
{
    SOCamera* camera = renderer->GetCamera();
    Stage* stage = renderer->GetStage();
    // The views below all default to off and run only in the last pass that the ground cluster
    // also uses, on top of the finished ground.
    if (pass != 3 || camera == nullptr)
    {
        return;
    }
    const StageRendererHooks& hooks = StageRenderer_GetHooks();
    const float one = 1.0f;
    const float zero = 0.0f;
    if (StageRenderer_IsSettingOn(SETTING_DRAW_VELOCITY_VECTORS, false) && hooks.getActorVelocity != nullptr)
    {
        // Lets the lines show through whatever stands in front of them; testing is turned back on
        // after the loop.
        CV_Graphics_SetRenderStateValue(kStateDepthTest, 0);
        CV_Graphics_SetColor(&one, &one, &one);
        CV_Graphics_SetAlpha(&one);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        CV_Graphics_SetDepth(&zero);
        for (StageObject* actor : renderer->GetVisibleObjects(SO_KIND_ACTOR))
        {
            PushCamera(camera, 0.05f);
            camera->SetDepthOffset(0.0f);
            Vector3 p = actor->transform.worldPosition;
            Vector3 v = hooks.getActorVelocity(actor);
            CV_Graphics_SetDepth(&p.z);
            CV_Graphics_SetColor(&zero, &one, &zero);
            // The line covers a tenth of the velocity, so (300, 0) draws 30 units to the right.
            // The z part is ignored, and the whole line lies at the actor's height.
            float x1 = p.x + 0.1f * v.x;
            float y1 = p.y + 0.1f * v.y;
            CV_Graphics_DrawLine(&p.x, &p.y, &x1, &y1);
            HighLevelRenderer::PopProjectionTransform();
        }
        CV_Graphics_SetDepth(&zero);
        CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
    }
    // Reported only while the setting is on, so a program that never uses this view hears nothing
    // about the hook.
    if (StageRenderer_IsSettingOn(SETTING_DRAW_VELOCITY_VECTORS, false) && hooks.getActorVelocity == nullptr)
    {
        CV_Core_ReportUnsetHook("StageRendererHooks.getActorVelocity");
    }
    if (StageRenderer_IsSettingOn(SETTING_DRAW_COLLIDERS, false))
    {
        if (hooks.drawActorCollider == nullptr)
        {
            CV_Core_ReportUnsetHook("StageRendererHooks.drawActorCollider");
        }
        CV_Graphics_SetRenderStateValue(kStateDepthTest, 0);
        CV_Graphics_SetRenderStateValue(kStateDepthWrites, 0);
        CV_Graphics_SetColor(&one, &one, &one);
        CV_Graphics_SetAlpha(&one);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        CV_Graphics_SetDepth(&zero);
        PushCamera(camera, 0.5f);
        if (CV_HookSet(hooks.drawActorCollider, "StageRendererHooks.drawActorCollider"))
        {
            for (StageObject* actor : renderer->GetVisibleObjects(SO_KIND_ACTOR))
            {
                if (camera->IsSphereInsideFrustum(actor->bounds.center, actor->bounds.radius))
                {
                    // The collider hook gets only the actor, so its placement comes from the world
                    // matrix pushed around the call.
                    HighLevelRenderer::PushWorldTransform(&actor->transform.worldMatrix);
                    hooks.drawActorCollider(actor);
                    HighLevelRenderer::PopWorldTransform();
                }
            }
        }
        if (CV_HookSet(hooks.drawMarkerCollider, "StageRendererHooks.drawMarkerCollider"))
        {
            // Markers skip the frustum test made for actors, and the visible list is the only
            // filter.
            for (StageObject* marker : renderer->GetVisibleObjects(SO_KIND_MARKER))
            {
                HighLevelRenderer::PushWorldTransform(&marker->transform.worldMatrix);
                hooks.drawMarkerCollider(marker);
                HighLevelRenderer::PopWorldTransform();
            }
        }
        PopCamera(camera);
        CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
    }
    if (StageRenderer_IsSettingOn(SETTING_DRAW_STAGE_OBJECT_BOUNDS, false) && stage != nullptr)
    {
        const int32_t align = 0;
        CV_Graphics_SetDepth(&zero);
        CV_Graphics_SetTextTransform(&one, &one, &zero);
        CV_Graphics_SetTextAlign(&align);
        CV_Graphics_SetAlpha(&one);
        CV_Graphics_SetColor(&one, &one, &one);
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
        // Unlike the two views above, boxes are depth tested, so geometry in front hides them.
        CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
        int count = stage->GetNumberOfStageObjects();
        for (int i = 0; i < count; ++i)
        {
            StageObject* object = stage->GetStageObjectByIndex(i);
            // Walks all stage objects and not the visible lists, so it has to cope with null
            // entries and do its own culling.
            if (object == nullptr ||
                !camera->IsSphereInsideFrustum(object->bounds.center, object->bounds.radius))
            {
                continue;
            }
            CV_Graphics_SetColor(&one, &one, &one);
            CV_Graphics_SetDepth(&object->bounds.center.z);
            const float boxMin[3] = {object->bounds.boxMin.x, object->bounds.boxMin.y,
                                     object->bounds.boxMin.z};
            const float boxMax[3] = {object->bounds.boxMax.x, object->bounds.boxMax.y,
                                     object->bounds.boxMax.z};
            // The bounds are already in world space, the same space the frustum test uses, so no
            // world transform is pushed.
            DrawBoxEdges(boxMin, boxMax);
        }
        // Drawing that follows would otherwise inherit the height of the last box.
        CV_Graphics_SetDepth(&zero);
    }
    CV_Graphics_SetRenderStateValue(kStateDepthTest, 1);
}
