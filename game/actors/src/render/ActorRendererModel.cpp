/*
 * Turns an actor's state into what its model instance needs for drawing: surfaces, transform,
 * tint, lights and bone pose. Attaching binds the type's model to the instance, updates refresh
 * lighting or pose, and drawing adds the shadow and then hands the instance to the stage
 * renderer's batch queue. The skinned variant applies its animation layers and transform before
 * running the shared lighting or posing code, and it casts one shadow per bone. The collectible
 * variant differs only in lighting. Previews bypass the queue and draw at once with a temporary
 * state. Light records are shared by all actors, so their addresses must stay stable.
 */
#include "actors/render/ActorRendererModel.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "actors/collision/Collider.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/TagRegistry.h"
#include "cv/Clock.h"
#include "cv/HighLevelRenderer.h"
#include "cv/MathUtil.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "content/Skeleton.h"
#include "world/RenderQueue.h"
#include "world/SOLight.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"

namespace
{
// Capacity of the stack array in GatherLights and the upper limit for the count read back from it.
const int kMaxLights = 512;

// Model instances keep pointers to their lights, so each stage light has one lasting record here.
std::unordered_map<const SOLight*, ModelLight>& LightRecords()
{
    // References to unordered_map elements survive rehashing, so the addresses handed out by
    // LightRecordOf stay valid as more lights are added. A vector here would leave instances with
    // dangling pointers whenever it grew.
    static std::unordered_map<const SOLight*, ModelLight> records;
    return records;
}

// Rewrites the whole record from the light's current values on each call, so instances that
// already hold the pointer see the new values too. A light that is neither directional nor spot
// becomes a point light.
const ModelLight* LightRecordOf(const SOLight* light)
{
    // The index operator creates the record the first time a light is seen and returns the same
    // one afterwards.
    ModelLight& r = LightRecords()[light];
    r.type = light->lightType == SO_LIGHT_TYPE_DIRECTIONAL ? ModelLight::TYPE_DIRECTIONAL
             : light->lightType == SO_LIGHT_TYPE_SPOT      ? ModelLight::TYPE_SPOT
                                                           : ModelLight::TYPE_POINT;
    r.position[0] = light->transform.worldPosition.x;
    r.position[1] = light->transform.worldPosition.y;
    r.position[2] = light->transform.worldPosition.z;
    r.radius = light->GetRadius();
    r.color = Color{light->colorR, light->colorG, light->colorB, light->colorA};
    r.intensity = light->intensity;
    r.direction[0] = light->direction.x;
    r.direction[1] = light->direction.y;
    r.direction[2] = light->direction.z;
    r.spotLength = light->spotValue;
    r.castsShadows = light->castShadows;
    return &r;
}

// Full sizes of the model's own box carried through a matrix.
Vector3 TransformedBoxSize(const Model* model, const Matrix4& m)
{
    float half[3];
    for (int i = 0; i < 3; ++i)
    {
        half[i] = 0.5f * (model->boundsMax[i] - model->boundsMin[i]);
    }
    float out[3];
    for (int row = 0; row < 3; ++row)
    {
        out[row] = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            out[row] += std::fabs(m.At(row, i)) * half[i];
        }
    }
    return Vector3{2.0f * out[0], 2.0f * out[1], 2.0f * out[2]};
}

// Unlike the size, the centre needs the signed entries and the translation column, since it is a
// point and not an extent.
Vector3 TransformedBoxCentre(const Model* model, const Matrix4& m)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
    {
        c[i] = 0.5f * (model->boundsMin[i] + model->boundsMax[i]);
    }
    Vector3 r;
    r.x = m.At(0, 0) * c[0] + m.At(0, 1) * c[1] + m.At(0, 2) * c[2] + m.At(0, 3);
    r.y = m.At(1, 0) * c[0] + m.At(1, 1) * c[1] + m.At(1, 2) * c[2] + m.At(1, 3);
    r.z = m.At(2, 0) * c[0] + m.At(2, 1) * c[1] + m.At(2, 2) * c[2] + m.At(2, 3);
    return r;
}

// The actor's colour tints its model: the copies' vertex colours, or the lit shader's lights.
void ApplyTint(SOActor* actor)
{
    const Color& tint = actor->properties.color;
    const Color& now = actor->modelInstance.colorMultiplier;
    // The multiplier is set only when a channel really differs, so an unchanged tint costs four
    // compares.
    if (tint.r != now.r || tint.g != now.g || tint.b != now.b || tint.a != now.a)
    {
        actor->modelInstance.SetColorMultiplier(tint);
    }
}

// Null at either link means there is no batch queue, and callers then skip adding the model.
ModelBatchQueue* BatchQueueOf(StageRenderContext* pass)
{
    return pass != nullptr && pass->renderer != nullptr ? pass->renderer->GetModelBatches() : nullptr;
}

// Draws a model directly under the current world transform with the preview's lighting.
void DrawPreviewModel(Model* model, const ModelInstanceLightSetup& lighting, const Matrix4* poseRoot)
{
    // Stays null for an unskinned model, in which case poseRoot is ignored and the delete below
    // does nothing.
    SkeletonPose* pose = nullptr;
    if (model->IsSkinned())
    {
        pose = SkeletonPose::Create(model->skeleton);
        if (pose != nullptr)
        {
            pose->SetRootTransform(poseRoot != nullptr ? *poseRoot : Matrix4::Identity());
        }
    }
    ModelDrawState state;
    state.Init(model, pose);
    // The lighting is filled in after Init and before the surfaces and shader effects are chosen,
    // so those steps run on a complete state.
    state.lighting = lighting;
    state.UpdateSurfaces();
    state.SelectShaderEffects(true);
    Model_Draw(model, &state);
    // The pose belongs to this function and may be freed only once Model_Draw has returned,
    // because state was initialised with it.
    delete pose;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

float ActorRendererModel::GetBoundingRadius(const SOActor* actor) const
{
    return actor->modelInstance.sphereRadius;
}

Vector3 ActorRendererModel::GetBoundingExtents(const SOActor* actor) const
{
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
    actor->modelInstance.GetBoundingBox(lo, hi);
    return Vector3{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

// With no model there is no box to take the middle of, so the actor's own position stands in.
Vector3 ActorRendererModel::GetBoundingCenter(const SOActor* actor) const
{
    if (actor->modelInstance.model == nullptr)
    {
        return actor->transform.worldPosition;
    }
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
    actor->modelInstance.GetBoundingBox(lo, hi);
    return Vector3{0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2])};
}

void ActorRendererModel::Draw(SOActor* actor, StageRenderContext* pass)
{
    // The qualified name calls the base shadow directly, without virtual dispatch, so a DrawShadow
    // override in a subclass has no effect through this Draw.
    ActorRenderer::DrawShadow(actor, pass);
    if (ModelBatchQueue* queue = BatchQueueOf(pass))
    {
        // The queue receives the address of the actor's own instance.
        queue->AddModelInstance(&actor->modelInstance);
    }
}

// Scale sits on the right of the product, so it acts in model space before the world matrix and
// leaves the actor's position alone. With renderScale 2 and a world translation of 10 along x,
// model point x = 1 lands at 12, not 22.
Matrix4 ActorRendererModel::ComputeInstanceMatrix(const Matrix4& world, float renderScale)
{
    // A scale within a millionth of 1 skips the multiplication and returns the world matrix
    // unchanged.
    if (std::fabs(renderScale - 1.0f) < 0.000001f)
    {
        return world;
    }
    // Only three diagonal entries are written, which relies on a new Matrix4 starting as identity.
    Matrix4 scale;
    scale.At(0, 0) = renderScale;
    scale.At(1, 1) = renderScale;
    scale.At(2, 2) = renderScale;
    return world * scale;
}

void ActorRendererModel::UpdateModelTransform(SOActor* actor)
{
    if (actor->modelInstance.model == nullptr)
    {
        return;
    }
    // A moved actor may be reached by different lights, so its lighting is marked for renewal
    // along with the transform.
    actor->MarkLightingDirty();
    actor->modelInstance.SetTransform(
        ComputeInstanceMatrix(actor->transform.worldMatrix, actor->renderScale));
    actor->modelInstance.Invalidate();
}

// Resets the instance for a new round of lights. The result tells the caller whether to gather:
// false means the actor has no stage or is a prop, and then its existing ambient and lights are
// left untouched.
bool ActorRendererModel::BeginStageLighting(SOActor* actor)
{
    Stage* stage = actor->GetStage();
    if (stage == nullptr || (actor->GetFlags() & ACTOR_FLAG_PROP) != 0)
    {
        return false;
    }
    actor->modelInstance.SetAmbientColor(stage->ambientLight);
    // Without this, lights from earlier updates would stay on the instance and GatherLights would
    // add to them.
    actor->modelInstance.ClearLights();
    return true;
}

// Expects BeginStageLighting to have returned true, because the stage pointer is used here without
// a check.
void ActorRendererModel::GatherLights(SOActor* actor)
{
    Stage* stage = actor->GetStage();
    StageObject* lights[kMaxLights];
    int count = stage->GetLightsAffectingActor(lights, actor);
    count = count < 0 ? 0 : (count > kMaxLights ? kMaxLights : count);
    Vector3 centre = actor->bounds.center;
    float radius = actor->bounds.radius;
    for (int i = 0; i < count; ++i)
    {
        // The stage returns plain stage objects; one that is not an SOLight casts to null and is
        // skipped. The rest must reach the actor's bounding sphere and also accept this particular
        // actor.
        const SOLight* light = dynamic_cast<const SOLight*>(lights[i]);
        if (light != nullptr && light->AffectsSphere(centre, radius) && light->AffectsActor(actor))
        {
            actor->modelInstance.AddLight(LightRecordOf(light));
        }
    }
}

void ActorRendererModel::UpdateLighting(SOActor* actor)
{
    ApplyTint(actor);
    if (BeginStageLighting(actor))
    {
        GatherLights(actor);
    }
    // A prop keeps the lights it had but its copies still follow its transform.
    actor->modelInstance.Update(true);
}

// SetModel is called for a null model as well, so the instance is told about it, and shadow
// receiving defaults to true when the actor has no type.
void ActorRendererModel::BindModel(SOActor* actor, bool asStatic)
{
    const ActorType* type = actor->type;
    Model* model = type != nullptr ? type->GetDrawnModel() : nullptr;
    actor->modelInstance.SetModel(model, asStatic, type != nullptr ? type->receivesShadow : true);
    if (model == nullptr)
    {
        return;
    }
    // Stops at the shorter of the two surface lists so neither is read past its end.
    for (int i = 0; i < actor->modelInstance.surfaces.Count() && i < model->surfaces.Count(); ++i)
    {
        const ModelSurfaceMaterial* material = model->surfaces[i]->material;
        // A surface without a material falls back to pass 1.
        actor->modelInstance.surfaces[i].pass = material != nullptr ? material->pass : 1;
    }
}

void ActorRendererModel::AttachActor(SOActor* actor)
{
    BindModel(actor, (actor->GetFlags() & ACTOR_FLAG_STATIC) != 0);
}

void ActorRendererModel::DetachActor(SOActor* actor)
{
    actor->modelInstance.Release();
}

// The product applies right to left: move, tilt 36 degrees about y, turn 90 degrees about z, then
// scale. Because scaling comes last, the s / 4 offset along x shrinks with the model.
Matrix4 ActorRendererModel::ComputePreviewTransform(const float* boxMin, const float* boxMax, float s)
{
    float sx = boxMax[0] - boxMin[0];
    float sy = boxMax[1] - boxMin[1];
    float sz = boxMax[2] - boxMin[2];
    // A flat or empty box leaves the other axes to decide the size.
    float fx = sx > 0.0f ? s / sx : 1.0f;
    float fy = sy > 0.0f ? s / sy : 1.0f;
    float fz = sz > 0.0f ? 1.2f * s / sz : 1.0f;
    // Takes the tightest fit but never enlarges, as the first part is capped at 1. For a 100 x 200
    // x 50 box and s = 50, fx is 0.5, fy 0.25 and fz 1.2, so k is 0.25.
    float k = std::fmin(Clamp(std::fmin(fx, fy), 0.0f, 1.0f), fz);
    Matrix4 scale;
    scale.At(0, 0) = k;
    scale.At(1, 1) = k;
    scale.At(2, 2) = k;
    Matrix4 rz;
    rz.At(0, 0) = 0.0f, rz.At(0, 1) = -1.0f;
    rz.At(1, 0) = 1.0f, rz.At(1, 1) = 0.0f;
    Matrix4 ry;
    ry.At(0, 0) = 0.809017f, ry.At(0, 2) = 0.587785f;
    ry.At(2, 0) = -0.587785f, ry.At(2, 2) = 0.809017f;
    Matrix4 t;
    // Puts the box's middle at s / 4 in x and at 0 in y, and its highest z at 0. A box spanning z
    // from -10 to 40 ends up from -50 to 0.
    t.At(0, 3) = s / 4.0f - (boxMin[0] + boxMax[0]) / 2.0f;
    t.At(1, 3) = -(boxMin[1] + boxMax[1]) / 2.0f;
    t.At(2, 3) = -boxMax[2];
    return scale * rz * ry * t;
}

void ActorRendererModel::DrawPreview(ActorType* type, bool drawCollider, float previewSize)
{
    Model* model = type != nullptr ? type->GetDrawnModel() : nullptr;
    // Leaving here is fine only because nothing has been pushed or changed yet; past this point
    // the world transform has to be popped.
    if (model == nullptr)
    {
        return;
    }
    Matrix4 world = ComputePreviewTransform(model->boundsMin, model->boundsMax, previewSize);
    HighLevelRenderer::PushWorldTransform(&world);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    CV_Graphics_SetRenderStateValue(1, 2);
    CV_Graphics_SetRenderStateValue(2, 1);
    CV_Graphics_SetRenderStateValue(4, 1);
    HighLevelRenderer::ClearDepth(1.0f);

    // One light circling once every 5 seconds, carried into model space.
    float a = (float)(CV_Core_GetTime() % 5000u) * 2.0f * 3.14159265f / 5000.0f;
    // The light is positioned in the preview's space, so the inverse of the model's world matrix
    // brings it into the model's own space.
    Matrix4 inverse = world;
    inverse.Invert();
    float p[3] = {5000.0f * std::cos(a), 5000.0f * std::sin(a), -5000.0f};
    float lp[3];
    for (int r = 0; r < 3; ++r)
    {
        lp[r] =
            inverse.At(r, 0) * p[0] + inverse.At(r, 1) * p[1] + inverse.At(r, 2) * p[2] + inverse.At(r, 3);
    }
    ModelInstanceLightSetup lighting;
    lighting.baseColor = Color{0.75f, 0.75f, 0.75f, 1.0f};
    lighting.colorMultiplier = type->properties.color;
    float* light = lighting.lights[0];
    light[0] = lp[0], light[1] = lp[1], light[2] = lp[2], light[3] = 30000.0f;
    light[4] = 1.0f, light[5] = 1.0f, light[6] = 1.0f, light[7] = 1.0f;
    lighting.lightCount = 1;

    DrawPreviewModel(model, lighting, nullptr);
    for (const ActorTypeProp* prop : type->props)
    {
        // A prop needs both a model and a matching bone; without a skeleton the index is -1. The
        // skip happens before the two pushes, which keeps the transform stack balanced.
        Model* propModel = prop->actorType != nullptr ? prop->actorType->model : nullptr;
        int bone = model->skeleton != nullptr ? model->skeleton->GetBoneIndexByName(prop->boneId.CStr()) : -1;
        if (propModel == nullptr || bone < 0)
        {
            continue;
        }
        // The bone's bind matrix goes on before the mount matrix, so the mount is relative to the
        // bone. The combined transform is then read back as the pose root for a skinned prop.
        HighLevelRenderer::PushWorldTransform(&model->skeleton->bones[bone].bind);
        HighLevelRenderer::PushWorldTransform(&prop->mountMatrix);
        Matrix4 root = CV_Graphics_PeekWorldTransform();
        DrawPreviewModel(propModel, lighting, &root);
        HighLevelRenderer::PopWorldTransform();
        HighLevelRenderer::PopWorldTransform();
    }
    if (drawCollider)
    {
        // Drawn before the final pop so the collider shares the model's preview transform.
        type->collider.DrawDebug(Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
    HighLevelRenderer::PopWorldTransform();
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    CV_Graphics_SetRenderStateValue(1, 0);
    CV_Graphics_SetRenderStateValue(4, 0);
}

// Poses the bones only; tint and lights are not touched.
void ActorRendererModel::UpdatePose(SOActor* actor)
{
    actor->modelInstance.PoseBones();
}

// ---------------------------------------------------------------------------------------------------------

void ActorRendererCollectibleModel::UpdateLighting(SOActor* actor)
{
    ApplyTint(actor);
    if (BeginStageLighting(actor))
    {
        if (TagSet::FromStageObjectTags(actor->tags).TestByName("COLLECTIBLE"))
        {
            // Replaces the stage ambient that was just set with full white. The lights have
            // already been cleared and none are gathered, so a collectible looks the same wherever
            // it lies in the stage.
            actor->modelInstance.SetAmbientColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
        }
        else
        {
            GatherLights(actor);
        }
    }
    actor->modelInstance.Update(true);
}

// ---------------------------------------------------------------------------------------------------------

float ActorRendererModelSkinned::GetBoundingRadius(const SOActor* actor) const
{
    return 1.3f * actor->modelInstance.sphereRadius;
}

// The box comes from the model's fixed bounds and not from the current pose, so 1.3 leaves room
// for limbs that reach outside it. A side of 10 is reported as 13.
Vector3 ActorRendererModelSkinned::GetBoundingExtents(const SOActor* actor) const
{
    const Model* model = actor->modelInstance.model;
    if (model == nullptr)
    {
        return Vector3{0.0f, 0.0f, 0.0f};
    }
    Vector3 size = TransformedBoxSize(model, actor->transform.worldMatrix);
    return Vector3{1.3f * size.x, 1.3f * size.y, 1.3f * size.z};
}

Vector3 ActorRendererModelSkinned::GetBoundingCenter(const SOActor* actor) const
{
    const Model* model = actor->modelInstance.model;
    if (model == nullptr)
    {
        return actor->transform.worldPosition;
    }
    return TransformedBoxCentre(model, actor->transform.worldMatrix);
}

// Marks lighting dirty on each update whether or not the actor moved, since an animation can
// change the pose while the transform stays still.
void ActorRendererModelSkinned::Update(SOActor* actor, float dt)
{
    (void)dt;
    actor->MarkLightingDirty();
}

// Height runs along negative z, so h is negative above the ground. At h = -25, t is 0.5, the size
// factor 1.05 and alpha a sixteenth of shadowAlpha. The shadow is written only when the result is
// true, and the actor's type must not be null.
bool ActorRendererModelSkinned::ComputeBoneShadow(const SOActor* actor, float boneX, float boneY, float boneZ,
                                                  float ground, ActorBoneShadow* shadow)
{
    const ActorType* type = actor->type;
    float s = 0.9f * actor->transform.GetWorldScale();
    float h = boneZ - ground;
    // Anything from 5 units above the ground downward gives 0.9, falling to 0 at 50 units above.
    float t = Clamp(Clamp(h, -1000.0f, -5.0f) * 0.02f + 1.0f, 0.0f, 1.0f);
    float size = s * type->shadowScale * (t * t + 0.8f);
    float a = Clamp(type->shadowAlpha * 0.25f * t * t, 0.0f, 0.5f);
    // A bone below the ground fades over 10 units: at h = 5 half the alpha is left.
    if (h > 0.0f)
    {
        a *= Clamp(1.0f - 0.1f * h, 0.0f, 1.0f);
    }
    // With shadowAlpha 1 this drops bones more than about 40 units up, which saves queueing
    // sprites that would hardly show.
    if (a < 0.01f)
    {
        return false;
    }
    shadow->x = boneX;
    shadow->y = boneY;
    shadow->z = ground;
    shadow->size = size;
    // Shadows smaller than 1 are also fainter: a size of 0.5 halves the alpha.
    shadow->alpha = a * Clamp(size, 0.0f, 1.0f);
    return true;
}

void ActorRendererModelSkinned::DrawShadow(SOActor* actor, StageRenderContext* pass)
{
    const ActorType* type = actor->type;
    SkeletonPose* pose = actor->modelInstance.pose;
    Stage* stage = actor->GetStage();
    if (pose == nullptr || type == nullptr || type->shadowBitmap == nullptr || stage == nullptr)
    {
        return;
    }
    RenderQueue* queue = GetGroundQueue(pass);
    if (queue == nullptr)
    {
        return;
    }
    Vector3 at = actor->transform.worldPosition;
    // Ground height is sampled once, under the actor, and shared by all bones, so their shadows
    // lie in one plane even on a slope.
    float g = stage->GetGroundHeightAtPosition(at.x, at.y);
    float angle = actor->transform.GetWorldAngle() + type->shadowAngle;
    for (const SkeletonPoseBone& bone : pose->bones)
    {
        ActorBoneShadow shadow;
        if (ComputeBoneShadow(actor, bone.world.At(0, 3), bone.world.At(1, 3), bone.world.At(2, 3), g,
                              &shadow))
        {
            const float rgba[4] = {1.0f, 1.0f, 1.0f, shadow.alpha};
            queue->AddSprite(type->shadowBitmap, shadow.x, shadow.y, shadow.z, angle, shadow.size,
                             CV_BLEND_MODE_NORMAL, rgba);
        }
    }
}

void ActorRendererModelSkinned::Draw(SOActor* actor, StageRenderContext* pass)
{
    DrawShadow(actor, pass);
    if (ModelBatchQueue* queue = BatchQueueOf(pass))
    {
        queue->AddModelInstance(&actor->modelInstance);
    }
}

// Finds the last layer that hides everything below it and applies poses from there up, in array
// order. If layer 2 of four is started, at full weight and full body, only layers 2 and 3 are
// applied.
void ActorRendererModelSkinned::ApplyAnimationLayers(SOActor* actor)
{
    Array<ActorAnimationPlayback>& layers = actor->animations;
    int n = layers.Count();
    if (n == 0)
    {
        return;
    }
    int32_t now = layers[0].Now();
    // A controller decides for itself whether its layer has started; otherwise the first layer's
    // clock is compared with the start time. A layer without an entry never counts as started.
    auto started = [now](const ActorAnimationPlayback& p)
    {
        if (p.entry == nullptr)
        {
            return false;
        }
        return p.entry->controller != nullptr ? p.entry->controller->HasStarted(p) : now >= p.start;
    };
    // Layer 0 is the base by default, which is why the search begins at 1.
    int first = 0;
    for (int i = 1; i < n; ++i)
    {
        ActorAnimationPlayback& p = layers[i];
        ActorAnimationController* controller = p.entry != nullptr ? p.entry->controller : nullptr;
        if (started(p) && p.weight >= 1.0f && controller != nullptr && controller->IsFullBody(p))
        {
            first = i;
        }
    }
    for (int i = first; i < n; ++i)
    {
        ActorAnimationPlayback& p = layers[i];
        // The entry can be used without a null check because started has already rejected a null
        // one.
        if (started(p) && p.entry->controller != nullptr)
        {
            p.entry->controller->ApplyPose(p);
        }
    }
}

// Shared first step of UpdateLighting and UpdatePose. False means there is no usable skeleton
// pose, and both callers then do nothing more.
bool ActorRendererModelSkinned::PoseModel(SOActor* actor)
{
    SkeletonPose* pose = actor->modelInstance.pose;
    if (pose == nullptr || pose->skeleton == nullptr)
    {
        return false;
    }
    // The layers are the costly part and run only for a dirty pose, while the transform is passed
    // on each time.
    if (actor->poseDirty)
    {
        ApplyAnimationLayers(actor);
    }
    actor->modelInstance.SetTransform(actor->transform.worldMatrix);
    return true;
}

void ActorRendererModelSkinned::UpdateLighting(SOActor* actor)
{
    // The layers and transform must be in place before the base class updates the instance, or it
    // would work from the old ones.
    if (PoseModel(actor))
    {
        ActorRendererModel::UpdateLighting(actor);
    }
}

void ActorRendererModelSkinned::UpdatePose(SOActor* actor)
{
    if (PoseModel(actor))
    {
        ActorRendererModel::UpdatePose(actor);
    }
}

void ActorRendererModelSkinned::AttachActor(SOActor* actor)
{
    // Passes false even for an actor flagged static, because its bones can still move.
    BindModel(actor, false);
}

bool ActorRendererModelSkinned::IsDeathFinished(SOActor* actor)
{
    // While a model is bound the death does not count as finished.
    return actor->modelInstance.model == nullptr;
}

// ---------------------------------------------------------------------------------------------------------
