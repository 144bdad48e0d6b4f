// The ground grid baked into its texture and drawn as block models on the headless GL context, read back.
#include <cmath>
#include <cstring>

#include "../../engine/graphics/RendererTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "cv/ShaderTable.h"
#include "world/Camera.h"
#include "world/GroundGrid.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace
{
const uint32_t kBlackPixel = 0x000000FFu; // as read back: R, G, B, A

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

void BindTextures(ShaderEffect*, const ModelSurfaceMaterial* material)
{
    CV_Graphics_SetTextureBitmap(0, material->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap);
}

void RenderItem(ShaderEffect*, const ModelDrawItem* item)
{
    CV_Graphics_DrawVertexBuffer(item->vertexBuffer, item->indexBuffer);
}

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

// Actors whose model is the one the test names.
class ModelActorServices : public StageActorServices
{
  public:
    Model* GetActorModel(const StageObject* object) override { return object == actor ? model : nullptr; }
    const StageObject* actor = nullptr;
    Model* model = nullptr;
};

class GroundGridDrawHeadlessTest : public cvtest::RendererFixture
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
        // The 2D depth range the screen manager sets for its default depth range of 600: the bake draws at
        // 0.3 of it.
        CV_Graphics_SetProjectionDepthRange(12.5f, 180.0f, 480.0f);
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
        SetStageActorServices(&actors);
        GroundGrid_InstallStageGroundLighting();
        SetCurrentStage(&stage);
        blue = SolidBitmap("ground_blue", 0, 0, 255);
        tile.diffuse = blue;
        ASSERT_TRUE(stage.Init(28, 12, 60, 2));
        for (int y = 0; y < 12; y++)
        {
            for (int x = 0; x < 28; x++)
            {
                stage.GetCell(x, y)->tileType = &tile;
            }
        }
        grid = GroundGrid_FindForStage(&stage);
        ASSERT_NE(grid, nullptr);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            stage.Free();
            SetCurrentStage(nullptr);
            SetStageServices(nullptr);
            SetStageActorServices(nullptr);
            SetStageGroundLighting(nullptr);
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

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    GroundGridStageServices<StageServices> services;
    ModelActorServices actors;
    Stage stage;
    GroundGrid* grid = nullptr;
    cv_bitmap_t* blue = nullptr;
    GroundTileType tile;
};
} // namespace

TEST_F(GroundGridDrawHeadlessTest, BakeMakesTheTextureAndOneModelPerBlockWithCells)
{
    cv_bitmap_t frames{};
    frames.flags = 1; // an animated sequence: drawn live in pass 3, never in a block
    GroundTileType animated;
    animated.diffuse = &frames;
    stage.GetCell(3, 0)->tileType = &animated;

    grid->Bake();
    cv_bitmap_t* texture = grid->GetGroundTexture();
    ASSERT_NE(texture, nullptr);
    int maximum = CV_Graphics_GetMaximumTextureSize();
    int w = 28 * 60, h = 12 * 60;
    while (maximum > 0 && (w > maximum || h > maximum))
    {
        w /= 2;
        h /= 2;
    }
    EXPECT_EQ(texture->width, w);
    EXPECT_EQ(texture->height, h);
    // 28 cells wide: block columns of 14, 14 and an empty one; 12 down: rows of 10 and 2.
    ASSERT_EQ(grid->GetBlocksAcross(), 3);
    ASSERT_EQ(grid->GetBlocksDown(), 2);
    EXPECT_EQ(grid->GetBlockVisibleCellCount(0, 0), 139);
    EXPECT_EQ(grid->GetBlockVisibleCellCount(1, 1), 28);
    EXPECT_EQ(grid->GetBlockModel(2, 0), nullptr);
    Model* model = grid->GetBlockModel(0, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->surfaces.Count(), 1);
    EXPECT_EQ(model->surfaces[0]->vertexCount, 139 * 2 * 2 * 6);
    EXPECT_EQ(model->materials[0]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap, texture);

    // A second bake at the same size keeps the texture.
    grid->Bake();
    EXPECT_EQ(grid->GetGroundTexture(), texture);

    // The blocks a camera high above the middle sees, then none from one looking away.
    SOCamera* camera = static_cast<SOCamera*>(stage.GetMainCamera());
    ASSERT_NE(camera, nullptr);
    camera->SetPerspective(1.0f, 5000.0f, (float)M_PI / 2.0f, 1.0f);
    camera->LookAt(Vector3{840, 360, -2000}, Vector3{840, 360, 0}, Vector3{0, -1, 0});
    camera->InvalidateMatrices();
    grid->Draw(1, camera); // fills the dirty blocks' geometry
    Array<ModelDrawState*>* visible = grid->GetVisibleBlocks(camera);
    EXPECT_EQ(visible->Count(), 4);
    delete visible;
    camera->LookAt(Vector3{840, 360, -2000}, Vector3{840, 360, -4000}, Vector3{0, -1, 0});
    camera->InvalidateMatrices();
    visible = grid->GetVisibleBlocks(camera);
    EXPECT_EQ(visible->Count(), 0);
    delete visible;
}

TEST_F(GroundGridDrawHeadlessTest, BakedGroundIsDrawnWithTheTilesColourAndLight)
{
    stage.GetCell(5, 5)->flag = 0; // a hole: nothing drawn there
    stage.BakeGroundDecals();      // the whole bake on the main thread
    ASSERT_NE(grid->GetGroundTexture(), nullptr);

    SOCamera* camera = static_cast<SOCamera*>(stage.GetMainCamera());
    camera->SetPerspective(1.0f, 1000.0f, (float)M_PI / 3.0f, 1.0f);
    camera->LookAt(Vector3{330, 330, -100}, Vector3{330, 330, 0}, Vector3{0, -1, 0});
    camera->InvalidateMatrices();
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    CV_Graphics_SetRenderStateValue(4, 1); // depth writes on, so that the depth clear takes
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
    auto at = [&](float wx, float wy)
    {
        Vector3 s = camera->WorldToScreen(Vector3{wx, wy, 0});
        return Pixel((int)s.x, (int)s.y);
    };
    // Cell (4, 4): the tile's blue (through the cell's tint and the texture's filtering), fully lit.
    uint32_t lit = at(290, 290);
    EXPECT_EQ(lit >> 16, 0u);
    EXPECT_GT((int)((lit >> 8) & 0xFF), 160);
    EXPECT_EQ(at(330, 330), kBlackPixel); // the hole, cell (5, 5)

    // A darker ambient colour relights the vertices: the ground is drawn darker.
    grid->SetAmbientColor(Color{0.5f, 0.5f, 0.5f, 1.0f});
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    CV_Graphics_SetRenderStateValue(4, 1);
    HighLevelRenderer::ClearDepth(1.0f);
    stage.Render(camera);
    uint32_t darker = at(290, 290);
    EXPECT_NEAR((int)((darker >> 8) & 0xFF), (int)((lit >> 8) & 0xFF) / 2, 3);
    EXPECT_EQ(darker >> 16, 0u);
}

TEST_F(GroundGridDrawHeadlessTest, CellsUnderGroundTextureActorsAreHidden)
{
    Model model;
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->tags.Parse("FOLIAGE,GROUND_TEXTURE,");
    model.AddMaterial(material);
    StageObject* actor = stage.CreateStageObject(SO_KIND_ACTOR, Vector3{});
    ASSERT_NE(actor, nullptr);
    // Box from (59, 31) to (181, 149): cells from round(0.98) = 1 to round(3.02) = 3 across, from 1 to
    // round(2.48) = 2 down.
    actor->bounds.boxMin = Vector3{59, 31, -10};
    actor->bounds.boxMax = Vector3{181, 149, 0};
    actors.actor = actor;
    actors.model = &model;

    grid->HideCellsUnderGroundTextureActors();
    for (int y = 0; y < 4; y++)
    {
        for (int x = 0; x < 4; x++)
        {
            bool hidden = x >= 1 && x < 3 && y >= 1 && y < 2;
            EXPECT_EQ(stage.GetCell(x, y)->flag == 0, hidden) << x << "," << y;
        }
    }
    // Without the tag nothing changes.
    stage.GetCell(1, 1)->flag = 1;
    stage.GetCell(2, 1)->flag = 1;
    material->tags.Clear();
    grid->HideCellsUnderGroundTextureActors();
    EXPECT_NE(stage.GetCell(1, 1)->flag, 0);
    actors.actor = nullptr;
}
