// A model drawn through the graphics layer's material effects on the headless context: the draw state finds
// the lit material by its declarations and the tagged one by the material's tag words, and the lights of the
// state reach the program.
#include <cstring>

#include "../../engine/graphics/RendererTestSupport.h"
#include "ModelTestSupport.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/GeometryBuffers.h"
#include "cv/HighLevelRenderer.h"
#include "content/ModelShaderEffects.h"
#include "cv/ShaderTable.h"

namespace
{
class ModelShaderEffectsTest : public cvtest::RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The test effect files lie in tests/data/effects/shaders.
        CVI_SetBundleDirectory((std::string(CV_TEST_DATA_DIR) + "/effects").c_str());
        CVI_InitializeFileSystems();
        CV_File_AddSearchPath("res://", false);
        g_cvDisplay.screen.width = context->width;
        g_cvDisplay.screen.height = context->height;
        Start();
        const int defaults[5] = {1, 0, 0, 3, 1};
        for (int i = 0; i < 5; ++i)
        {
            CV_Graphics_SetRenderStateValue(i, defaults[i]);
        }
        CV_Graphics_SetBlendMode(CV_BLEND_MODE_REPLACE);
        CVI_ResetDrawingDefaults();
        CVI_MapBatchBuffer();
        ModelShaderEffects_Install();
    }

    void TearDown() override
    {
        ModelShaderEffects_Uninstall();
        delete model;
        model = nullptr;
        if (!IsSkipped())
        {
            ShaderEffectManager::Get()->Shutdown();
            for (ShaderEffect* effect : created)
            {
                delete effect;
            }
            CVI_ProcessQueuedBufferWork();
            CVI_ReleaseFormatStreams();
            CVI_ResetShaderTable();
            DataManager::GetEngineInstance()->ReleaseAll();
            CV_File_RemoveSearchPath("res://");
            CVI_ShutdownFileSystems();
            CVI_SetBundleDirectory(nullptr);
        }
        RendererFixture::TearDown();
    }

    ShaderEffect* Add(const char* name, const char* file)
    {
        ShaderEffect* effect = new ShaderEffectModelSurfaceMaterial(name, file);
        created.push_back(effect);
        ShaderEffectManager::Get()->AddEffect(effect);
        return effect;
    }

    uint32_t Pixel(int x, int y)
    {
        CV_Graphics_FlushBatch();
        return context->ReadPixel(x, context->height - 1 - y);
    }

    Model* model = nullptr;
    std::vector<ShaderEffect*> created;
};

TEST_F(ModelShaderEffectsTest, DrawStatesDrawThroughTheirMaterialEffects)
{
    ShaderEffect* lit = Add("lit", "shaders/matprobe-points15.xml");
    ShaderEffect* tagged = Add("tagged", "shaders/matprobe-tagged.xml");
    ASSERT_TRUE(CV_Graphics_IsShaderReady(lit->shader));
    ASSERT_TRUE(CV_Graphics_IsShaderReady(tagged->shader));

    model = new Model();
    ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
    material->name = "metal";
    model->AddMaterial(material);
    const float w = (float)context->width, h = (float)context->height;
    ModelSurface* quad = MakeSurface({0, 0, 0.5f, w, 0, 0.5f, 0, h, 0.5f, w, h, 0.5f}, {0, 1, 2, 1, 3, 2});
    quad->material = material;
    model->AddSurface(quad);
    model->CalculateBounds();
    model->FillVertexArrays();
    // Loading resolves each material's default effect: the lit program here.
    model->ResolveShaderEffects();
    EXPECT_EQ(material->defaultEffect, lit);

    ModelDrawState state;
    state.Init(model, nullptr);
    state.UpdateSurfaces();
    state.lighting.baseColor = {0.2f, 0.0f, 0.0f, 1.0f};
    const float lights[2][8] = {{1, 2, 3, 0.5f, 0, 0.5f, 0, 0}, {4, 5, 6, 1.0f, 0, 0, 0, 0}};
    memcpy(state.lighting.lights, lights, sizeof(lights));
    state.lighting.lightCount = 2;

    // Lit: the program with point lights; the vertex buffer follows its format.
    state.SelectShaderEffects(true);
    ASSERT_EQ(state.items[0].effect, lit);
    ASSERT_NE(state.items[0].vertexBuffer, nullptr);
    EXPECT_EQ(state.items[0].vertexBuffer->format, (uint32_t)lit->shader->vertex_input_mask);
    CV_Graphics_ClearRGB(0.0f, 0.0f, 1.0f);
    state.Draw();
    uint32_t pixel = Pixel(10, 10);
    EXPECT_NEAR((int)(pixel >> 24), 51, 2);
    EXPECT_NEAR((int)((pixel >> 16) & 255), 128, 2);
    EXPECT_NEAR((int)((pixel >> 8) & 255), 0, 2);

    // Unlit: only the tagged program serves plain surfaces, and only with its tag added for the search.
    state.SelectShaderEffects(false);
    EXPECT_EQ(state.items[0].effect, nullptr);
    MaterialTags shiny;
    shiny.Add("SHINY");
    state.SelectShaderEffectsWithTags(false, shiny);
    ASSERT_EQ(state.items[0].effect, tagged);
    EXPECT_FALSE(material->tags.Has("SHINY"));
    // The glow colour is the item's second colour.
    state.items[0].secondColor = {0.0f, 0.0f, 1.0f, 1.0f};
    CV_Graphics_ClearRGB(0.0f, 0.0f, 0.0f);
    state.Draw();
    EXPECT_EQ(Pixel(10, 10), 0x0000FFFFu);
}
} // namespace
