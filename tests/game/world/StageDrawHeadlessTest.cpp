// A small stage drawn through its render set into colour and depth targets on the headless GL context and
// read back: a model through the batch queue, a ground decal behind it, and a light's glow.
#include <cmath>
#include <cstring>

#include "../../engine/graphics/RendererTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/ShaderTable.h"
#include "world/Camera.h"
#include "world/RenderableCluster.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"

namespace
{
const uint32_t kRedPixel = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kGreenPixel = 0x00FF00FFu;
const uint32_t kBlackPixel = 0x000000FFu;

int g_effect;

ShaderEffect* FindEffect(ModelSurfaceMaterial*, bool, bool)
{
    return (ShaderEffect*)&g_effect;
}

uint32_t EffectFormat(const ShaderEffect*)
{
    return 7;
}

void BindEffect(ShaderEffect*)
{
    CV_Graphics_SetShader(nullptr);
}

cv_bitmap_t* g_modelTexture = nullptr;

// The model's own texture: a solid red bitmap.
void BindTextures(ShaderEffect*, const ModelSurfaceMaterial*)
{
    CV_Graphics_SetTextureBitmap(0, g_modelTexture);
}

void RenderItem(ShaderEffect*, const ModelDrawItem* item)
{
    if (item->worldTransform != nullptr)
    {
        HighLevelRenderer::PushWorldTransform(item->worldTransform);
    }
    CV_Graphics_DrawVertexBuffer(item->vertexBuffer, item->indexBuffer);
    if (item->worldTransform != nullptr)
    {
        HighLevelRenderer::PopWorldTransform();
    }
}

// Puts the model instance into the batch queue each frame, as an actor's draw does.
class ModelCluster : public RenderableCluster
{
  public:
    ModelCluster(StageRenderer* owner, ModelInstance* model) : RenderableCluster(owner), instance(model) {}
    void Update() override { renderer->GetModelBatches()->AddModelInstance(instance); }
    ModelInstance* instance;
};

cv_bitmap_t* SolidBitmap(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 4, 4, 1, 0};
    cv_bitmap_t* bitmap = CV_Graphics_CreateBitmap(name, &desc);
    if (bitmap == nullptr || bitmap->pixels == nullptr)
    {
        return bitmap;
    }
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t pixel[4] = {r, g, b, 255};
        memcpy(bitmap->pixels + i * 4, pixel, 4);
    }
    CV_Graphics_RefreshBitmap(bitmap);
    return bitmap;
}

class StageDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        StartDrawing(false);
        static const ModelServices modelServices = {&FindEffect, &EffectFormat};
        Model_SetServices(&modelServices);
        ModelDrawServices draw = {};
        draw.bindEffect = &BindEffect;
        draw.render = &RenderItem;
        draw.bindTextures = &BindTextures;
        ModelDraw_SetServices(&draw);

        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 16);
        }
        StageObjectPool::Global()->Init();
        SetStageServices(&services);
        SetCurrentStage(&stage);
        ASSERT_TRUE(stage.Init(40, 40, 60, 2));
        // Straight down onto (100, 100) from 100 above: about 1.8 units a pixel, x right and y down.
        camera = static_cast<SOCamera*>(stage.GetMainCamera());
        ASSERT_NE(camera, nullptr);
        camera->SetPerspective(1.0f, 1000.0f, (float)M_PI / 3.0f, 1.0f);
        camera->LookAt(Vector3{100, 100, -100}, Vector3{100, 100, 0}, Vector3{0, -1, 0});
        camera->InvalidateMatrices();
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            instance.Release();
            delete model;
            model = nullptr;
            stage.Free();
            SetCurrentStage(nullptr);
            SetStageServices(nullptr);
            StageObjectPool::Global()->Destroy();
            for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
            {
                StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
            }
            Model_SetServices(nullptr);
            ModelDraw_SetServices(nullptr);
            CVI_ProcessQueuedBufferWork();
            CVI_ReleaseFormatStreams();
        }
        RendererFixture::TearDown();
    }

    // A red square, 20 units wide, 20 units above the ground, right of the view's centre.
    void BuildModel()
    {
        model = new Model();
        ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
        material->name = "red";
        material->blendMode = CV_BLEND_MODE_REPLACE;
        model->AddMaterial(material);
        ModelSurface* quad = new ModelSurface();
        // Both windings, so that the face culling of the opaque pass keeps one.
        ASSERT_TRUE(quad->Allocate(4, 12));
        const float positions[12] = {100, 90, -20, 120, 90, -20, 100, 110, -20, 120, 110, -20};
        const uint16_t indices[12] = {0, 1, 2, 1, 3, 2, 2, 1, 0, 2, 3, 1};
        memcpy(quad->positions, positions, sizeof(positions));
        memcpy(quad->indices, indices, sizeof(indices));
        for (int v = 0; v < 4; ++v)
        {
            quad->colors[v] = 0xFFFFFFFFu;
            quad->normals[v * 3 + 2] = -1;
        }
        quad->material = material;
        model->AddSurface(quad);
        model->CalculateBounds();
        model->CalculateBoundingSphere();
        model->FillVertexArrays();
        instance.SetModel(model, true, true);
        instance.SetTransform(Matrix4());
        instance.SetAmbientColor({1, 1, 1, 1});
        instance.Update(true);
    }

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    // Where a world point lands on the 64 x 64 target.
    void ToPixel(float wx, float wy, float wz, int* x, int* y)
    {
        Vector3 s = camera->WorldToScreen(Vector3{wx, wy, wz});
        *x = (int)s.x;
        *y = (int)s.y;
    }

    SpatialDatabaseStageServices services;
    Stage stage;
    SOCamera* camera = nullptr;
    Model* model = nullptr;
    ModelInstance instance;
};
} // namespace

TEST_F(StageDrawHeadlessTest, ModelBeforeDecalThroughTheFourPasses)
{
    g_modelTexture = SolidBitmap("red_model", 255, 0, 0);
    cv_bitmap_t* green = SolidBitmap("green_decal", 0, 255, 0);
    ASSERT_NE(g_modelTexture, nullptr);
    ASSERT_NE(green, nullptr);
    BuildModel();
    // A 20 x 20 decal on the ground reaching under the model's left edge.
    StageObject* decal = stage.CreateDecal(green, Vector3{94, 100, 0}, Color{1, 1, 1, 1}, 0.0f, 5.0f);
    ASSERT_NE(decal, nullptr);
    stage.RefileStageObject(decal);
    StageObject* light = stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{100, 75, -5});
    ASSERT_NE(light, nullptr);
    stage.RefileStageObject(light);
    StageRenderer* renderer = stage.GetRenderer();
    renderer->AddCluster(new ModelCluster(renderer, &instance));

    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    CV_Graphics_SetRenderStateValue(4, 1);
    HighLevelRenderer::ClearDepth(1.0f);
    int before[4];
    CVI_GetRenderStackDepths(before);
    stage.Render(camera);
    int after[4];
    CVI_GetRenderStackDepths(after);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(stage.drawCounter, 1);
    EXPECT_EQ(renderer->GetVisibleObjects(SO_KIND_DECAL).Count(), 1);
    EXPECT_EQ(renderer->GetVisibleObjects(SO_KIND_LIGHT).Count(), 1);
    // The frame leaves depth test and writes off, normal blending and no culling.
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(2), 0);
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(4), 0);
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(1), 0);
    EXPECT_EQ(CV_Graphics_GetBlendMode(), CV_BLEND_MODE_NORMAL);

    int x = 0;
    int y = 0;
    // The model alone (opaque pass).
    ToPixel(115, 100, -20, &x, &y);
    EXPECT_EQ(Pixel(x, y), kRedPixel);
    // The decal alone (decal queue of the blended pass).
    ToPixel(84, 100, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), kGreenPixel);
    // Where the decal lies under the model, the depth written in the opaque pass keeps the model in front.
    ToPixel(104, 100, -20, &x, &y);
    EXPECT_EQ(Pixel(x, y), kRedPixel);
    // Nothing elsewhere.
    ToPixel(100, 125, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), kBlackPixel);
}

TEST_F(StageDrawHeadlessTest, DrawingIntoATargetLeavesTheScreenAlone)
{
    g_modelTexture = SolidBitmap("red_model", 255, 0, 0);
    ASSERT_NE(g_modelTexture, nullptr);
    BuildModel();
    StageRenderer* renderer = stage.GetRenderer();
    renderer->AddCluster(new ModelCluster(renderer, &instance));
    cv_bitmap_desc_t desc = {CV_TEXTURE_FORMAT_RGBA8, CV_TEXTURE_TYPE_2D, 1, 64, 64, 1, 1};
    cv_bitmap_t* target = CV_Graphics_CreateBitmap("stage_target", &desc);
    ASSERT_NE(target, nullptr);
    // The shared "rt_depth" of the target's size, as a frame before this one left it.
    cv_bitmap_desc_t depthDesc = {CV_TEXTURE_FORMAT_D32_FLOAT, CV_TEXTURE_TYPE_2D, 1, 64, 64, 1, 1};
    cv_bitmap_t* depth = CV_Graphics_CreateBitmap("rt_depth", &depthDesc);
    ASSERT_NE(depth, nullptr);
    CVI_ProcessRendererJobs();

    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    int before[4];
    CVI_GetRenderStackDepths(before);
    // Without a depth target a fresh one of the colour target's size is used.
    stage.RenderToTarget(camera, target, nullptr);
    int after[4];
    CVI_GetRenderStackDepths(after);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(stage.drawCounter, 1);
    int x = 0;
    int y = 0;
    ToPixel(115, 100, -20, &x, &y);
    EXPECT_EQ(Pixel(x, y), kBlackPixel);
    EXPECT_EQ(CV_Graphics_GetRenderStateValue(4), 0);
    EXPECT_EQ(CV_Graphics_GetBlendMode(), CV_BLEND_MODE_NORMAL);
    // The target holds the model: shown on the screen, it lands where the model would.
    ToPixel(112, 100, -20, &x, &y);
    const float zero = 0.0f;
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
    CV_Graphics_DrawBitmap(target, &zero, &zero);
    EXPECT_EQ(Pixel(x, y), kRedPixel);
    ToPixel(100, 125, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), kBlackPixel);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    // A missing colour target draws nothing.
    stage.RenderToTarget(camera, nullptr, nullptr);
    EXPECT_EQ(stage.drawCounter, 1);
    CV_Graphics_ReleaseBitmap(target);
    CV_Graphics_ReleaseBitmap(depth);
}

TEST_F(StageDrawHeadlessTest, InvalidStageOnlyClearsToBrown)
{
    stage.Free();
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    stage.Render(camera);
    CV_Graphics_FlushBatch();
    uint32_t pixel = context->ReadPixel(10, 10);
    EXPECT_NEAR((int)(pixel >> 24), 127, 1);
    EXPECT_NEAR((int)((pixel >> 16) & 0xFF), 76, 1);
    EXPECT_NEAR((int)((pixel >> 8) & 0xFF), 25, 1);
    EXPECT_EQ(stage.drawCounter, 0);
}
