// One model instance drawn through the batch queue on the headless GL context and read back: its own
// world-space copies, lit by the ambient colour, land where the transform puts them.
#include <cstring>

#include "../../engine/graphics/GLTestContext.cpp"
#include "../../engine/graphics/RendererTestSupport.cpp"
#include "ModelTestSupport.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelInstance.h"
#include "cv/ShaderTable.h"

namespace
{
const uint32_t kRedPixel = 0xFF0000FFu; // as read back: R, G, B, A
const uint32_t kBlackPixel = 0x000000FFu;

// Just the address of this int matters. FindEffect hands it out as a non-null handle, and
// BindEffect and Render ignore the handle they are given, so nothing reads through the cast
// pointer.
int g_effect; // the one stand-in effect: the renderer's default program

ShaderEffect* FindEffect(ModelSurfaceMaterial*, bool, bool)
{
    return (ShaderEffect*)&g_effect;
}

// Format 7 sets bits 1, 2 and 4: position, colour and the first texture coordinate. The first test
// expects this number in the instance's vertex buffer.
uint32_t EffectFormat(const ShaderEffect*)
{
    return 7;
}

void BindEffect(ShaderEffect*)
{
    CV_Graphics_SetShader(nullptr);
}

void Render(ShaderEffect*, const ModelDrawItem* item)
{
    // A surface with its own world-space copies has no transform here, and pushing one would move
    // its vertices twice. The pop repeats the same test so that the stack stays balanced.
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

class ModelDrawHeadlessTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it touches the context.
        if (IsSkipped())
        {
            return;
        }
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const int defaults[5] = {1, 0, 0, 3, 1}; // the frame defaults: no culling, no depth test
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(1);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
        // Static, so the table outlives SetUp; the test body runs after SetUp has returned.
        static const ModelServices model = {&FindEffect, &EffectFormat};
        Model_SetServices(&model);
        ModelDrawServices draw = {};
        draw.bindEffect = &BindEffect;
        draw.render = &Render;
        ModelDraw_SetServices(&draw);
    }

    void TearDown() override
    {
        // The instance lets go of the model's surfaces before the model is deleted. After a
        // skipped SetUp the model is still null, and deleting null does nothing.
        instance.Release();
        delete model;
        model = nullptr;
        Model_SetServices(nullptr);
        ModelDraw_SetServices(nullptr);
        if (!IsSkipped())
        {
            // Buffer work queued by the releases above has to run before the base TearDown. A
            // skipped test never got as far as Start(), so it has none.
            CVI_ProcessQueuedBufferWork();
            CVI_ReleaseFormatStreams();
        }
        RendererFixture::TearDown();
    }

    uint32_t Pixel(int x, int y)
    {
        // Draws may still be waiting in the batch, so they are flushed before reading. GL counts
        // rows from the bottom while the tests count from the top: y = 8 reads row height - 9.
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    ModelMessages messages;
    Model* model = nullptr;
    ModelInstance instance;
};
} // namespace

TEST_F(ModelDrawHeadlessTest, InstanceCopiesDrawLitAtTheirTransform)
{
    model = new Model();
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "red";
    material->blendMode = CV_BLEND_MODE_REPLACE;
    model->AddMaterial(material);
    // A 16 x 16 quad at z 0.5. Its two triangles share the edge between corners 1 and 2 and wind
    // the same way.
    ModelSurface* quad =
        MakeSurface({0, 0, 0.5f, 16, 0, 0.5f, 0, 16, 0.5f, 16, 16, 0.5f}, {0, 1, 2, 1, 3, 2});
    quad->material = material;
    model->AddSurface(quad);
    model->CalculateBounds();
    model->CalculateBoundingSphere();
    model->FillVertexArrays();

    instance.SetModel(model, true, true);
    Matrix4 move;
    // Elements 3 and 7 hold the x and y translation. The quad then covers 32 to 48 on both axes,
    // so (40, 40) is its middle, while (8, 8) would be hit only if the transform were lost.
    move.m[3] = 32;
    move.m[7] = 32;
    instance.SetTransform(move);
    instance.SetAmbientColor({1, 0, 0, 1});
    instance.Update(true);
    EXPECT_TRUE(instance.upToDate);
    ASSERT_NE(instance.surfaces[0].vertexBuffer, nullptr);
    EXPECT_EQ(instance.surfaces[0].vertexBuffer->format, 7u);

    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    ModelBatchQueue queue;
    queue.AddModelInstance(&instance);
    queue.DrawPass(1);
    EXPECT_EQ(Pixel(40, 40), kRedPixel);
    EXPECT_EQ(Pixel(8, 8), kBlackPixel);

    // A changed colour is written into the existing buffer.
    cv_vertex_buffer_t* before = instance.surfaces[0].vertexBuffer;
    instance.SetAmbientColor({0, 0, 1, 1});
    instance.Update(true);
    EXPECT_EQ(instance.surfaces[0].vertexBuffer, before);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    // The queue is drawn again without adding the instance a second time, so its entry has to
    // survive the first pass. The clear in between keeps the old red out of the result.
    queue.DrawPass(1);
    EXPECT_EQ(Pixel(40, 40), 0x0000FFFFu);
}

TEST_F(ModelDrawHeadlessTest, CombinedModelDrawsItsMembersInOneCall)
{
    model = new Model();
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "wall";
    model->AddMaterial(material);
    ModelSurface* quad =
        MakeSurface({0, 0, 0.5f, 16, 0, 0.5f, 0, 16, 0.5f, 16, 16, 0.5f}, {0, 1, 2, 1, 3, 2});
    quad->material = material;
    model->AddSurface(quad);
    model->CalculateBounds();
    model->CalculateBoundingSphere();
    model->FillVertexArrays();

    ModelInstance second;
    instance.SetModel(model, true, true);
    second.SetModel(model, true, true);
    Matrix4 move;
    // The second quad covers y 40 to 56 and the first y 0 to 16. Row 30 lies in the gap and has to
    // stay black.
    move.m[7] = 40;
    second.SetTransform(move);
    instance.SetAmbientColor({1, 0, 0, 1});
    second.SetAmbientColor({1, 0, 0, 1});
    CombinedModelList list;
    int renderer = 0;
    const float at[3] = {0, 0, 0};
    ASSERT_NE(list.Add(&renderer, &instance, at), nullptr);
    // The same renderer key and the same position lead to the existing group, so both instances
    // share one draw.
    ASSERT_EQ(list.Add(&renderer, &second, at), list.groups[0]);
    list.CompileAll();
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    list.DrawPass(1, 5); // no member was prepared in draw 5
    EXPECT_EQ(Pixel(8, 8), kBlackPixel);
    // The stamp set by hand matches the draw number passed to DrawPass, which is what lets the
    // group through this time.
    list.groups[0]->drawnStamp = 5;
    list.DrawPass(1, 5);
    EXPECT_EQ(Pixel(8, 8), kRedPixel);
    EXPECT_EQ(Pixel(8, 48), kRedPixel);
    EXPECT_EQ(Pixel(8, 30), kBlackPixel);
    // The list is emptied while both instances are still bound. The local instance is then
    // released here, because TearDown knows only the fixture's own and deletes the model they
    // share.
    list.Clear();
    second.Release();
}

TEST_F(ModelDrawHeadlessTest, BoxEdgesOutlineTheBox)
{
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    // Half coordinates run through pixel centres, so the edges fill row 4 and column 40 exactly.
    // Both corners have the same z, which makes the box flat, and its inside at (20, 20) stays
    // black.
    const float lo[3] = {4.5f, 4.5f, 0.5f};
    const float hi[3] = {40.5f, 40.5f, 0.5f};
    DrawBoxEdges(lo, hi);
    EXPECT_EQ(Pixel(20, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(40, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(20, 20), kBlackPixel);
}
