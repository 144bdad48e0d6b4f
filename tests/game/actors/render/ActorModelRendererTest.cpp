// The model renderers chosen by name: batch entries, lighting from the stage's lights, the model transform,
// the per-bone shadows of skinned actors and the preview's framing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../ActorTypeTestSupport.h"
#include "actors/render/ActorRendererModel.h"
#include "actors/types/ActorFlags.h"
#include "cv/Bitmap.h"
#include "content/Model.h"
#include "content/Skeleton.h"
#include "world/RenderQueue.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/StageRenderer.h"

using namespace actortest;

namespace
{
// A one-triangle surface per material, on the given render pass.
Model* MakeTriangleModel(int pass)
{
    Model* model = new Model();
    model->name = "triangle";
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "stone";
    // Surfaces of this material must later be found in the batch queue under this pass.
    material->pass = pass;
    model->AddMaterial(material);
    ModelSurface* surface = new ModelSurface();
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(surface->Allocate(3, 3));
    const float positions[9] = {-10, -10, 0, 10, -10, -20, -10, 10, 0};
    memcpy(surface->positions, positions, sizeof(positions));
    for (int i = 0; i < 3; ++i)
    {
        surface->indices[i] = (uint16_t)i;
        surface->colors[i] = 0xFFFFFFFFu;
        // Negative z points up, away from the ground.
        surface->normals[i * 3 + 2] = -1;
    }
    surface->material = material;
    model->AddSurface(surface);
    model->CalculateBounds();
    model->CalculateBoundingSphere();
    // Comes last, after positions, colours and normals have been written.
    model->FillVertexArrays();
    return model;
}

// Adds up surfaces and not batches, so the result does not depend on how the surfaces are grouped.
int BatchedSurfaces(ModelBatchQueue* queue, int pass)
{
    int n = 0;
    for (ModelBatch* batch : queue->passes[pass])
    {
        n += batch->surfaces.Count();
    }
    return n;
}

// Sums over all buckets, so a shadow is counted wherever in the queue it has been filed. Blob and
// bone shadows both land among the items of normal blending.
int NormalSprites(RenderQueue* queue)
{
    int n = 0;
    for (int i = 0; i < queue->GetNumberOfBuckets(CV_BLEND_MODE_NORMAL); ++i)
    {
        n += queue->GetBucket(CV_BLEND_MODE_NORMAL, i)->items.Count();
    }
    return n;
}

// The ground queue lookup is a lambda without captures and cannot reach the fixture's member, so
// the renderer is kept here as well while a test runs.
StageRenderer* g_renderer = nullptr;
} // namespace

// Draws without a screen: tests call an actor's renderer directly and then look at what it left in
// the batch queue, the ground queue or the actor's model instance.
class ModelRendererTest : public ActorStageFixture
{
  protected:
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        // A stage whose objects are filed, so that its lights can be found.
        stage.Free();
        // The services must be in place before Init, so that objects are filed in the spatial
        // database from the start.
        SetStageServices(&services);
        ASSERT_TRUE(stage.Init(8, 8, 60, 2));
        // Make looks renderers up in the global registry by name, so they are registered here
        // first.
        for (const char* name : {"Model", "ModelSkinned", "CollectibleModel"})
        {
            ActorRendererRegistry::Global().Register(ActorRenderer_CreateFrameworkRenderer(name, 1));
        }
        // Only its size is filled in. The type gets it as shadow bitmap in the one test that needs
        // shadows.
        memset(&bitmap, 0, sizeof(bitmap));
        bitmap.width = 16;
        bitmap.height = 16;
        model = MakeTriangleModel(2);
        type = Load("actors/test/crate.xml");
        type->model = model;
        renderer = new StageRenderer(&stage);
        g_renderer = renderer;
        context.renderer = renderer;
        // Differs on purpose from the model's pass of 2, so a surface filed under the context's
        // pass would be noticed.
        context.pass = 1;
        ActorRenderer_SetGroundQueueLookup([](StageRenderContext*) { return g_renderer->GetGroundQueue(); });
    }
    void TearDown() override
    {
        // The order matters: the lookup goes before the renderer it reads, and the actors go while
        // their type, model and renderer still exist. The type then lets go of the model and
        // bitmap, which belong to the fixture, and the model is freed last.
        ActorRenderer_SetGroundQueueLookup(nullptr);
        for (SOActor* actor : actors)
        {
            stage.DeleteStageObject(actor);
        }
        type->model = nullptr;
        type->shadowBitmap = nullptr;
        delete renderer;
        g_renderer = nullptr;
        ActorStageFixture::TearDown();
        SetStageServices(nullptr);
        delete model;
    }
    SOActor* Make(const char* rendererName, const Vector3& at = Vector3{100, 100, 0})
    {
        // The renderer is set on the shared type, before the actor is created from it. Making an
        // actor with another name changes the type for all, so tests finish with one kind of actor
        // before they make the next.
        type->renderer = ActorRendererRegistry::Global().Find(rendererName);
        SOActor* actor = Create(type, at, true);
        EXPECT_NE(actor, nullptr);
        actors.push_back(actor);
        return actor;
    }
    SOLight* AddLight(const Vector3& at, float radius)
    {
        // The colour has three different parts, so that a mixed-up channel shows in the lighting
        // test.
        SOLight* light =
            static_cast<SOLight*>(stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 0.5f, 0.25f, 1}, at));
        light->SetRadius(radius);
        // Filed again in the spatial database with its new reach.
        stage.SetObjectPosition(light, at);
        return light;
    }

    // The stage uses this object until TearDown takes it out again, so it has to live as long as
    // the fixture.
    SpatialDatabaseStageServices services;
    cv_bitmap_t bitmap;
    Model* model = nullptr;
    ActorType* type = nullptr;
    StageRenderer* renderer = nullptr;
    StageRenderContext context;
    // Every actor made by Make, so that TearDown can delete them.
    std::vector<SOActor*> actors;
};

TEST_F(ModelRendererTest, RenderersChosenByNameFileTheirInstanceInTheBatchQueue)
{
    struct Case
    {
        const char* name;
        int kind;
        bool hasModel;
    } cases[] = {
        {"Model", ACTOR_RENDERER_KIND_MODEL, true},
        {"CollectibleModel", ACTOR_RENDERER_KIND_MODEL, true},
        {"ModelSkinned", ACTOR_RENDERER_KIND_SKINNED_MODEL, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SOActor* actor = Make(c.name);
        ActorRenderer* r = actor->GetRenderer();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->HasModel(), c.hasModel) << "skinned models never join the combined geometry";
        ASSERT_EQ(actor->modelInstance.model, model);
        EXPECT_EQ(actor->modelInstance.surfaces[0].pass, 2) << "the surface takes its material's pass";
        // Empties what earlier cases have filed, so the counts below belong to this actor alone.
        renderer->GetModelBatches()->Clear();
        r->Draw(actor, &context);
        EXPECT_EQ(BatchedSurfaces(renderer->GetModelBatches(), 2), 1);
        EXPECT_EQ(BatchedSurfaces(renderer->GetModelBatches(), 1), 0);
        // Checks skinned actors only: for the other kinds the second half is false, so the
        // expectation holds whatever IsDeathFinished returns.
        EXPECT_FALSE(r->IsDeathFinished(actor) && c.kind == ACTOR_RENDERER_KIND_SKINNED_MODEL)
            << "a dying skinned actor stays while its instance holds a model";
    }
    // A STATIC actor of "Model" keeps world-space copies of its own; a skinned one never does.
    type->properties.flags |= ACTOR_FLAG_STATIC;
    EXPECT_TRUE(Make("Model")->modelInstance.ownCopies);
    EXPECT_FALSE(Make("ModelSkinned")->modelInstance.ownCopies);
    type->properties.flags &= ~ACTOR_FLAG_STATIC;

    // The counterpart of the check in the loop: once the instance has lost its model, nothing
    // holds a dying skinned actor back.
    SOActor* gone = Make("ModelSkinned");
    gone->GetRenderer()->DetachActor(gone);
    EXPECT_EQ(gone->modelInstance.model, nullptr);
    EXPECT_TRUE(gone->GetRenderer()->IsDeathFinished(gone));
}

TEST_F(ModelRendererTest, ShadowsOnAndOff)
{
    SOActor* rigid = Make("Model");
    RenderQueue* ground = renderer->GetGroundQueue();
    ground->Clear();
    rigid->GetRenderer()->Draw(rigid, &context);
    EXPECT_EQ(NormalSprites(ground), 0) << "no shadow bitmap, no shadow";
    // The queue is not cleared here, because the draw before left nothing in it.
    type->shadowBitmap = &bitmap;
    rigid->GetRenderer()->Draw(rigid, &context);
    EXPECT_EQ(NormalSprites(ground), 1) << "the base blob shadow";
    // Set on this actor and not on the type, so the skinned actor below is not made a prop.
    rigid->SetFlags(rigid->GetFlags() | ACTOR_FLAG_PROP);
    ground->Clear();
    rigid->GetRenderer()->Draw(rigid, &context);
    EXPECT_EQ(NormalSprites(ground), 0) << "props get no blob shadow";

    // A skinned actor: one shadow per bone, none without a pose.
    SOActor* skinned = Make("ModelSkinned");
    ground->Clear();
    renderer->GetModelBatches()->Clear();
    skinned->GetRenderer()->Draw(skinned, &context);
    EXPECT_EQ(NormalSprites(ground), 0);
    EXPECT_EQ(BatchedSurfaces(renderer->GetModelBatches(), 2), 1) << "still batched";
    Skeleton skeleton;
    skeleton.AddBone("root", nullptr, Matrix4::Identity());
    skeleton.AddBone("head", "root", Matrix4::Identity());
    skeleton.LinkBoneParents();
    SkeletonPose* pose = SkeletonPose::Create(&skeleton);
    // Up is negative z, so these bones hang 2 and 200 units above the ground. A bone shadow has
    // faded out from 50 units up, which leaves only the root's.
    float g = stage.GetGroundHeightAtPosition(100, 100);
    pose->bones[0].world.At(2, 3) = g - 2.0f;
    pose->bones[1].world.At(2, 3) = g - 200.0f;
    skinned->modelInstance.pose = pose;
    skinned->GetRenderer()->Draw(skinned, &context);
    EXPECT_EQ(NormalSprites(ground), 1) << "the bone 200 units up casts nothing";
    // The pose is the test's own and is taken from the actor before it is freed.
    skinned->modelInstance.pose = nullptr;
    delete pose;
}

TEST(ModelSkinnedShadowTest, BoneShadowsFadeWithHeightAboveAndBelowTheGround)
{
    ActorType type("bones.xml");
    type.shadowScale = 2.0f;
    type.shadowAlpha = 1.0f;
    SOActor actor;
    actor.type = &type;
    // The fade t at its highest, 0.9, times the type's shadow scale of 2, which is 1.8; the
    // expected size is 1.8 x 1.61 = 2.898.
    const float s = 0.9f * 2.0f;
    // Negative h means above the ground. Heights under 5 count as 5, so -2 and -5 both give t = 1
    // - 5 / 50 = 0.9. Below the ground the shadow goes much faster: the factor is 0.7 at 3 units,
    // and at 10 nothing is drawn.
    struct Case
    {
        float h;
        bool drawn;
        float size;
        float alpha;
    } cases[] = {
        {-2.0f, true, s * 1.61f, 0.2025f}, // at most 5 above: t = 0.9
        {-5.0f, true, s * 1.61f, 0.2025f},
        {-50.0f, false, 0.0f, 0.0f},             // t = 0 from 50 up
        {3.0f, true, s * 1.61f, 0.2025f * 0.7f}, // below the ground: faded by 0.7
        {10.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.h);
        ActorBoneShadow shadow;
        // The bone lies at 7 + h over a ground at 7, so a result that ignored the ground height
        // would not pass.
        bool drawn =
            ActorRendererModelSkinned::ComputeBoneShadow(&actor, 1.0f, 2.0f, 7.0f + c.h, 7.0f, &shadow);
        ASSERT_EQ(drawn, c.drawn);
        if (drawn)
        {
            EXPECT_NEAR(shadow.size, c.size, 1e-4f);
            // A shadow smaller than one unit is fainter in proportion to its size. Here the size
            // is 2.898, so the factor is 1.
            EXPECT_NEAR(shadow.alpha, c.alpha * std::fmin(c.size, 1.0f), 1e-4f);
            EXPECT_EQ(shadow.z, 7.0f) << "drawn on the ground";
        }
    }
    actor.type = nullptr;
}

TEST_F(ModelRendererTest, LightingComesFromTheLightsThatReachTheActor)
{
    stage.SetAmbientLight(0.2f, 0.3f, 0.4f);
    // About 22 units from the actor at 100, 100, 0, well within its radius of 100. The next light
    // is over 2600 units away and reaches 50.
    SOLight* near = AddLight(Vector3{110, 100, -20}, 100.0f);
    AddLight(Vector3{2000, 2000, -20}, 50.0f);
    // The crate is STATIC: a light only for moving actors leaves it alone.
    SOLight* notForStatic = AddLight(Vector3{90, 100, -20}, 100.0f);
    notForStatic->affectsStaticActors = false;

    SOActor* actor = Make("Model");
    actor->GetRenderer()->UpdateLighting(actor);
    EXPECT_NEAR(actor->modelInstance.ambientColor.g, 0.3f, 1e-6f);
    // One of three lights is left: the second is too far away and the third does not act on static
    // actors.
    ASSERT_EQ(actor->modelInstance.lights.Count(), 1);
    EXPECT_EQ(actor->modelInstance.lights[0]->radius, 100.0f);
    EXPECT_EQ(actor->modelInstance.lights[0]->color.g, 0.5f);
    EXPECT_EQ(actor->modelInstance.lights[0]->position[0], 110.0f);

    // A prop keeps what it had even when the lights change.
    actor->SetFlags(actor->GetFlags() | ACTOR_FLAG_PROP);
    // If the prop were lit afresh, this would leave it with no light at all, so the count of 1
    // shows that the old lighting was kept. The flag is put back for the actors below.
    near->affectsStaticActors = false;
    actor->GetRenderer()->UpdateLighting(actor);
    EXPECT_EQ(actor->modelInstance.lights.Count(), 1);
    near->affectsStaticActors = true;

    // Collectibles: full-bright with the tag, lit like any model without it.
    SOActor* plain = Make("CollectibleModel");
    plain->GetRenderer()->UpdateLighting(plain);
    EXPECT_EQ(plain->modelInstance.lights.Count(), 1);
    EXPECT_NEAR(plain->modelInstance.ambientColor.r, 0.2f, 1e-6f);
    SOActor* tagged = Make("CollectibleModel");
    // The object's tags are turned into a set, extended and written back, so the tags it already
    // has are kept.
    TagSet tags = TagSet::FromStageObjectTags(tagged->tags);
    tags.Set(TagRegistry::Global().FindOrRegister("COLLECTIBLE"));
    tagged->tags = tags.ToStageObjectTags();
    tagged->GetRenderer()->UpdateLighting(tagged);
    EXPECT_EQ(tagged->modelInstance.lights.Count(), 0);
    EXPECT_EQ(tagged->modelInstance.ambientColor.r, 1.0f);
    EXPECT_EQ(tagged->modelInstance.ambientColor.b, 1.0f);

    // A skinned actor without a pose is left alone; its update marks the lighting dirty every frame.
    SOActor* skinned = Make("ModelSkinned");
    // The near light reaches this actor too, so starting from an empty list shows whether the call
    // added anything.
    skinned->modelInstance.ClearLights();
    skinned->GetRenderer()->UpdateLighting(skinned);
    EXPECT_EQ(skinned->modelInstance.lights.Count(), 0);
    // Cleared first, so that only Update can have set it.
    skinned->lightingDirty = false;
    skinned->GetRenderer()->Update(skinned, 0.016f);
    EXPECT_TRUE(skinned->lightingDirty);
}

TEST_F(ModelRendererTest, RenderScaleActsInModelSpaceOnlyWhenItDiffersFromOne)
{
    Matrix4 world;
    world.At(0, 3) = 5.0f;
    // The two values close to 1 enclose the tolerance: a difference of 5e-7 still counts as 1,
    // while 1e-5 does not.
    struct Case
    {
        float scale;
        bool scaled;
    } cases[] = {{1.0f, false}, {1.0000005f, false}, {1.00001f, true}, {2.0f, true}};
    for (const Case& c : cases)
    {
        Matrix4 m = ActorRendererModel::ComputeInstanceMatrix(world, c.scale);
        // An exact comparison, since a scale of 1.0000005 would show in this cell if it were
        // applied.
        EXPECT_EQ(m.At(0, 0) != 1.0f, c.scaled) << c.scale;
        EXPECT_EQ(m.At(0, 3), 5.0f) << "the translation is not scaled";
    }
    // Set on the type before the actor is made, so its instance is scaled from the start.
    type->renderScale = 2.0f;
    SOActor* actor = Make("Model", Vector3{40, 50, 0});
    actor->GetRenderer()->UpdateModelTransform(actor);
    EXPECT_EQ(actor->modelInstance.transform.At(0, 0), 2.0f);
    EXPECT_EQ(actor->modelInstance.transform.At(1, 3), 50.0f);
    // A model that has been moved has to be lit again.
    EXPECT_TRUE(actor->lightingDirty);
    Vector3 extents = actor->GetRenderer()->GetBoundingExtents(actor);
    // The triangle runs from -10 to 10 in x, which is 20 wide and 40 at scale 2: the extents are
    // full widths, not halves.
    EXPECT_NEAR(extents.x, 40.0f, 1e-3f) << "the world box of the scaled instance";
}

TEST(ModelPreviewTest, ThePreviewFitsTheModelIntoThePreviewSize)
{
    // The expected scale k is the smallest of 1, size / widest side and 1.2 x size / height. For
    // the second case that is 40 / 200 = 0.2 against 48 / 20 = 2.4; for the third, 48 / 200 = 0.24
    // against 40 / 20 = 2.
    struct Case
    {
        float lo[3];
        float hi[3];
        float size;
        float k;
    } cases[] = {
        {{-10, -10, -20}, {10, 10, 0}, 40.0f, 1.0f},   // fits: never enlarged
        {{-100, -50, -20}, {100, 50, 0}, 40.0f, 0.2f}, // the widest side decides
        {{-10, -10, -200}, {10, 10, 0}, 40.0f, 0.24f}, // tall: 1.2 x size / height
        {{-10, -10, 0}, {10, 10, 0}, 40.0f, 1.0f},     // flat: no division by zero
    };
    for (const Case& c : cases)
    {
        Matrix4 m = ActorRendererModel::ComputePreviewTransform(c.lo, c.hi, c.size);
        // The length of the first column is the scale whatever way the preview is turned, as a
        // rotation keeps lengths.
        float k = std::sqrt(m.At(0, 0) * m.At(0, 0) + m.At(1, 0) * m.At(1, 0) + m.At(2, 0) * m.At(2, 0));
        EXPECT_NEAR(k, c.k, 1e-4f);
        // Meant above all for the flat model, whose height of 0 must not leave infinities or NaN
        // in any cell.
        for (float v : m.m)
        {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
    // No model, nothing drawn (and no GL needed).
    ActorRendererModel renderer("Model");
    ActorType type("empty.xml");
    renderer.DrawPreview(&type, true, 64.0f);
    renderer.DrawPreview(nullptr, false, 64.0f);
}
